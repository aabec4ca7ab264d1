// Add Indexer as a user takes it in qorhost with the project's add-in: in a
// class of a real Free Pascal unit, Ctrl+Alt+I opens the indexer dialog
// with the templates of the shared Indexers folder; its OK writes the array
// property, its accessors with the template's code, the template's field
// and its constructor and destructor code, and the unit compiles with fpc.
// Without templates the dialog refuses OK and Cancel leaves the unit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/stores/ProductFolders.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/ide/RoadUnit.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kArrayTemplate =
    "//Qo#:description=Dynamic array\n"
    "//Qo#:getter=Result := FRoadItems[Index];\n"
    "//Qo#:setter=FRoadItems[Index] := Value;\n"
    "//Qo#:ctor=SetLength(FRoadItems, 16);\n"
    "//Qo#:dtor=FRoadItems := nil;\n"
    "type\n"
    "  TDynamicArrayTemplate = class\n"
    "  private\n"
    "    FRoadItems: array of Integer;\n"
    "  end;\n";

class IndexerDialogRoadTest : public PascalParserTest {
 protected:
  ProgramResult RunQorhost(const std::string& script) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }
  void InstallTemplate() {
    const std::string folder = ToUtf8(SharedDataDir()) + "Indexers";
    std::filesystem::create_directories(folder);
    WriteBytes(folder + "/DynamicArray.pas", kArrayTemplate);
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(IndexerDialogRoadTest, AnIndexerFromATemplateInAClassOfAFreePascalUnitCompiles) {
  std::vector<std::string> candidates;
  if (const std::string missing = FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  InstallTemplate();
  TempDir dir;
  SampleUnit unit;
  // The first sample unit with a plain top-level class that has a constructor.
  std::string text;
  String className;
  int row = 0;
  for (size_t next = 0; className.empty() && NextCompilingSampleUnit(candidates, next, dir, unit);) {
    text = ToUtf8(unit.text);
    if (!text.empty() && text.back() != '\n') text += '\n';
    for (TClassItem* cls : TopLevelClassesLastFirst(Parse(FromUtf8(text)), TCodeItems{ckClass})) {
      if (!cls->GenericNameText().empty() || cls->Name().find(u'<') != String::npos) continue;
      if (cls->ClassKind() != clClass) continue;
      // A class with a constructor of its own, which takes the template's
      // code (a new one could hide an inherited constructor the unit calls).
      bool constructor = false;
      for (int i = 0; i < cls->GetChildCount(); ++i) {
        const auto* method = dynamic_cast<const TMethodItem*>(cls->GetChild(i));
        if (method != nullptr && method->MethodKind() == mkConstructor && method->LineNr() >= 0) constructor = true;
      }
      if (!constructor) continue;
      className = String(cls->Name());
      row = cls->LineNr() + 1;
      break;
    }
  }
  ASSERT_FALSE(className.empty()) << "no sample unit with a class compiles";
  const std::string hostName = std::filesystem::path(unit.name).stem().string() + ".pas";
  WriteBytes(work_.File(hostName), text);
  const ProgramResult run =
      RunQorhost("open " + hostName + "\n" + CaretOnFirstCharacterStep(text, row) +
                 "elapse 1000\neditorfocus\npress Ctrl+Alt+I\nchoose ImplementationCombo Dynamic array\n"
                 "focus NameEdit\nkey Ctrl+A\ntype NameEdit RoadItems\nclick OKBtn\nprint shown\nprint buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string& edited = run.out;
  EXPECT_NE(edited.find("property RoadItems[Index: Integer]: Integer read GetRoadItems write"), std::string::npos)
      << edited;
  EXPECT_NE(edited.find("FRoadItems: array of Integer;"), std::string::npos) << edited;
  EXPECT_NE(edited.find("Result := FRoadItems[Index];"), std::string::npos) << edited;
  EXPECT_NE(edited.find("SetLength(FRoadItems, 16);"), std::string::npos) << edited;
  EXPECT_NE(edited.find("FRoadItems := nil;"), std::string::npos) << edited;
  const EditedUnitResult compiled = CompileEditedUnit(unit.folder, unit.name, text, edited, unit.includeDir);
  if (!compiled.notChecked.empty()) QOR_SKIP_MISSING() << unit.name << ": " << compiled.notChecked;
  EXPECT_FALSE(compiled.ppu.empty()) << unit.name << " " << ToUtf8(className) << "\n" << compiled.output << edited;
}

// The defaults of Add Indexer with a template, then Undo Last.
TEST_F(IndexerDialogRoadTest, TheDefaultIndexerWithATemplateAndUndoLast) {
  InstallTemplate();
  WriteBytes(work_.File("road.pas"), kRoadUnit);
  const ProgramResult run = RunQorhost(
      "open road.pas\ncaret 8 3\nelapse 1000\neditorfocus\npress Ctrl+Alt+I\n"
      "choose ImplementationCombo Dynamic array\nclick OKBtn\nprint buffer\neditorfocus\npress Ctrl+Alt+Z\n"
      "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string unit = kRoadUnit;
  ASSERT_GT(run.out.size(), unit.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - unit.size()), unit) << "Undo Last did not restore the bytes";
  const std::string edited = run.out.substr(0, run.out.size() - unit.size());
  EXPECT_NE(edited.find("    function GetItems(Index: Integer): Integer;\n    procedure SetItems(Index: Integer; const "
                        "Value: Integer);\n"),
            std::string::npos)
      << edited;
  EXPECT_NE(edited.find("    property Items[Index: Integer]: Integer read GetItems write SetItems; default;\n  end;\n"),
            std::string::npos)
      << edited;
  EXPECT_NE(edited.find("function TRoad.GetItems(Index: Integer): Integer;\nbegin\n  Result := FRoadItems[Index];\n"
                        "end;\n"),
            std::string::npos)
      << edited;
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  std::string output;
  EXPECT_FALSE(CompileUnitText(work_.File("fpc"), "road.pas", edited, work_.Path(), &output).empty())
      << output << edited;
}

TEST_F(IndexerDialogRoadTest, WithoutTemplatesOkIsRefusedAndCancelLeavesTheUnit) {
  WriteBytes(work_.File("road.pas"), kRoadUnit);
  const ProgramResult run = RunQorhost(
      "open road.pas\ncaret 8 3\nelapse 1000\neditorfocus\npress Ctrl+Alt+I\nclick OKBtn\n"
      "expect No indexer implementation selected.\nclick CancelBtn\nprint buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_EQ(run.out, kRoadUnit);
}

}  // namespace
}  // namespace qor::test

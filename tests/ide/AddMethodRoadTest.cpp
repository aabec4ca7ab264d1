// "Add Method" as a user takes it in qorhost with the project's add-in:
// open a unit, put the caret in a class, press Ctrl+Alt+M, fill the method
// dialog (name, kind, result type, parameters, visibility) and press OK; the
// declaration and the implementation land in the edit buffer, and "Undo
// Last" (Ctrl+Alt+Z) gives back the buffer's bytes as they were.
//
// On real code: every top-level class of 30 Free Pascal units gets a public
// procedure with two parameters and a private function with a default
// parameter, each added in a qorhost run of its own; after each addition
// Undo Last must restore the unit byte for byte, and the unit with all the
// additions must still compile with fpc in its own mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/ide/RoadUnit.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

// The method dialog's steps for the two methods of the road. The dialog
// opens with the parameter wizard shown (its field then takes no typing);
// the first dialog hides it, and the dialog keeps it hidden for the rest of
// the session and for the later sessions of the same settings.
constexpr const char* kOpenMethodDialogSteps =
    "editorfocus\n"
    "press Ctrl+Alt+M\n";
constexpr const char* kHideParamWizardStep = "click ParamWizard.ToggleWizardBtn\n";
constexpr const char* kProcedureDialogSteps =
    "type NameEdit DoRoadWork\n"
    "click ProcedureRadio\n"
    "type ParametersEdit A: Integer; const B: string\n"
    "choose VisibilitySelector public\n"
    "click OKBtn\n";
constexpr const char* kFunctionDialogSteps =
    "type NameEdit RoadValue\n"
    "click FunctionRadio\n"
    "type TypeEdit Integer\n"
    "type ParametersEdit X: Integer = 5\n"
    "choose VisibilitySelector private\n"
    "click OKBtn\n";
const std::string kAddProcedureSteps =
    std::string(kOpenMethodDialogSteps) + kHideParamWizardStep + kProcedureDialogSteps;
const std::string kAddFunctionSteps = std::string(kOpenMethodDialogSteps) + kHideParamWizardStep + kFunctionDialogSteps;
// The function as the session's second dialog: the wizard is hidden already.
const std::string kAddSecondFunctionSteps = std::string(kOpenMethodDialogSteps) + kFunctionDialogSteps;
// The procedure in a later session: the stored form state hides the wizard.
const std::string kAddLaterProcedureSteps = std::string(kOpenMethodDialogSteps) + kProcedureDialogSteps;
constexpr const char* kUndoLastSteps =
    "editorfocus\n"
    "press Ctrl+Alt+Z\n";

// A new function's body leaves its result to the user ("Result := ;"): the
// user's completion, "Result := X;", in every such line. Answers how many.
int CompleteResults(std::string& text) {
  int count = 0;
  for (size_t at = text.find("Result := ;\n"); at != std::string::npos; at = text.find("Result := ;\n", at)) {
    text.replace(at, 12, "Result := X;\n");
    ++count;
  }
  return count;
}

class AddMethodRoadTest : public PascalParserTest {
 protected:
  // Runs the script in a qorhost with the project's add-in; work_ is its
  // folder.
  ProgramResult RunQorhost(const std::string& script) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }

  // Adds one method to the class whose header is on the 1-based row of the
  // unit text (written as name into the folder): the edited text, printed
  // by the host, then the text after Undo Last. Empty on a failed run.
  struct AddResult {
    std::string edited;
    std::string undone;
    std::string failure;
  };
  AddResult AddThroughQorhost(const std::string& name, const std::string& text, int row, const std::string& steps) {
    AddResult result;
    WriteBytes(work_.File(name), text);
    // The caret on the first character of the header (the class's name).
    const ProgramResult run =
        RunQorhost("open " + name + "\n" + CaretOnFirstCharacterStep(text, row) + "elapse 1000\n" + steps +
                   "print buffer\n" + kUndoLastSteps + "print buffer\n");
    if (run.status != 0) {
      result.failure = run.err;
      return result;
    }
    // The second print is the text before the addition: the first is the rest.
    if (run.out.size() <= text.size() || run.out.compare(run.out.size() - text.size(), text.size(), text) != 0) {
      result.failure = "Undo Last did not restore the bytes; the host printed:\n" + run.out;
      return result;
    }
    result.edited = run.out.substr(0, run.out.size() - text.size());
    result.undone = text;
    return result;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(AddMethodRoadTest, BothMethodsLandInTheBufferInOneSessionAndUndoLastGivesBackTheBytes) {
  WriteBytes(work_.File("road.pas"), kRoadUnit);
  const ProgramResult run =
      RunQorhost(std::string("open road.pas\ncaret 8 3\nelapse 1000\n") + kAddProcedureSteps + "elapse 1000\n" +
                 kAddSecondFunctionSteps + "print buffer\n" + kUndoLastSteps + "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string edited =
      "unit Road;\n"
      "\n"
      "{$mode delphi}\n"
      "\n"
      "interface\n"
      "\n"
      "type\n"
      "  TRoad = class\n"
      "  private\n"
      "    FLength: Integer;\n"
      "    function RoadValue(X: Integer = 5): Integer;\n"
      "  public\n"
      "    procedure DoRoadWork(A: Integer; const B: string);\n"
      "    procedure Open;\n"
      "  end;\n";
  ASSERT_EQ(run.out.substr(0, edited.size()), edited) << run.out;
  const std::string both = run.out.substr(0, run.out.find("end.\n") + 5);
  const std::string undone = run.out.substr(both.size());
  // The implementations, with their bodies.
  EXPECT_NE(both.find("\nprocedure TRoad.DoRoadWork(A: Integer; const B: string);\nbegin\n"), std::string::npos)
      << both;
  EXPECT_NE(both.find("\nfunction TRoad.RoadValue(X: Integer = 5): Integer;\nbegin\n"), std::string::npos) << both;
  // Undo Last takes back the function alone.
  EXPECT_EQ(undone.find("RoadValue"), std::string::npos) << undone;
  EXPECT_NE(undone.find("procedure DoRoadWork(A: Integer; const B: string);"), std::string::npos) << undone;
  // What fpc says about the edited unit, once the user has given the
  // function's result.
  std::string completed = both;
  ASSERT_EQ(CompleteResults(completed), 1);
  std::string output;
  EXPECT_NE(CompileUnitText(work_.File("fpc"), "road.pas", completed, work_.Path(), &output), "")
      << output << completed;
}

// The Qor popup menu (Shift+Ctrl+Alt+X) holds the commands by their groups:
// its "Add/Add Method" opens the method dialog as Ctrl+Alt+M does. A popup
// step that finds no item lists what the menu had: every command group
// and its commands, the shortcut-less ones too.
TEST_F(AddMethodRoadTest, ThePopupMenusAddMethodAddsTheMethodAsTheShortcutDoes) {
  WriteBytes(work_.File("road.pas"), kRoadUnit);
  const ProgramResult run = RunQorhost(std::string("open road.pas\ncaret 8 3\nelapse 1000\neditorfocus\n") +
                                       "press Shift+Ctrl+Alt+X\npopup Add/Add Method\n" + kHideParamWizardStep +
                                       kProcedureDialogSteps + "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  public\n    procedure DoRoadWork(A: Integer; const B: string);\n    procedure Open;\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nprocedure TRoad.DoRoadWork(A: Integer; const B: string);\nbegin\n"), std::string::npos)
      << run.out;

  const ProgramResult listed =
      RunQorhost("open road.pas\ncaret 8 3\nelapse 1000\neditorfocus\npress Shift+Ctrl+Alt+X\npopup Nothing\n");
  ASSERT_EQ(listed.status, 1) << listed.out;
  for (const char* item : {"Edit Entity...", "Add/Add Method", "Add/Add Field", "Clipboard/Paste Entity",
                           "Navigate and Move/Move Entity Down", "Surround with/Surround with Parentheses",
                           "Sorting/Default sort class", "Tools/Use...", "Text Tools/Duplicate Lines"})
    EXPECT_NE(listed.err.find(std::string(item) + ","), std::string::npos) << item << "\n" << listed.err;
}

// Ctrl+Alt+M in a C# class takes the C# road: the C# method dialog opens
// on the default method, and its OK adds the method to the class.
TEST_F(AddMethodRoadTest, InACSharpClassTheShortcutOpensTheCSharpMethodDialogAndAddsItsMethod) {
  const std::string text =
      "namespace Road\n"
      "{\n"
      "  public class Lane\n"
      "  {\n"
      "    private int width;\n"
      "    public void Open() { }\n"
      "  }\n"
      "}\n";
  WriteBytes(work_.File("Lane.cs"), text);
  const ProgramResult run = RunQorhost("open Lane.cs\ncaret 5 5\nelapse 1000\n" + std::string(kOpenMethodDialogSteps) +
                                       "click OKBtn\nprint shown\nprint buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  // Nothing but the dialog was shown.
  EXPECT_EQ(run.out.rfind("namespace Road\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("    public void NewMethod() {\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    public void Open() { }\n  }\n}\n"), std::string::npos) << run.out;
}

TEST_F(AddMethodRoadTest, TheNewBodysToDoNamesTheMethodAndTheDefaultSnippetGivesTheBody) {
  // The function's dialog with the implementation snippet chosen as it is
  // by default: "Default method body", whose code is the default body
  // (here the result line), the to-do comment after it.
  const std::string functionSteps = std::string(kOpenMethodDialogSteps) +
                                    "type NameEdit RoadValue\n"
                                    "click FunctionRadio\n"
                                    "type TypeEdit Integer\n"
                                    "type ParametersEdit X: Integer = 5\n"
                                    "choose ImplementationCombo Default method body\n"
                                    "click OKBtn\n";
  WriteBytes(work_.File("road.pas"), kRoadUnit);
  const ProgramResult run = RunQorhost(std::string("open road.pas\n") + "caret 8 3\nelapse 1000\n" +
                                       kAddProcedureSteps + "elapse 1000\n" + functionSteps + "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("<!"), std::string::npos) << run.out;
  // The procedure has no default code: the to-do comment alone.
  EXPECT_NE(run.out.find("\nprocedure TRoad.DoRoadWork(A: Integer; const B: string);\nbegin\n"
                         "  // TODO -cQo: TRoad.DoRoadWork default body inserted\nend;\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nfunction TRoad.RoadValue(X: Integer = 5): Integer;\nbegin\n  Result := ;\n"
                         "  // TODO -cQo: TRoad.RoadValue default body inserted\nend;\n"),
            std::string::npos)
      << run.out;
}

TEST_F(AddMethodRoadTest, UndoLastAfterOneAdditionRestoresTheUnitByteForByte) {
  const AddResult added = AddThroughQorhost("road.pas", kRoadUnit, 8, kAddProcedureSteps);
  ASSERT_TRUE(added.failure.empty()) << added.failure;
  EXPECT_NE(added.edited, kRoadUnit);
  EXPECT_NE(added.edited.find("    procedure DoRoadWork(A: Integer; const B: string);\n    procedure Open;\n"),
            std::string::npos)
      << added.edited;
}

// The units: the sample's candidates (the fcl packages' sources in sorted
// order, FpcSampleCandidates) that read as units, compile alone as they
// stand and declare at least one top-level class that is not generic; the
// first 30 of them whose edit can be checked (see CompileEditedUnit).
constexpr size_t kRoadUnits = test::SampleSize(30);

TEST_F(AddMethodRoadTest, EveryClassOfThirtyFreePascalUnitsGetsBothMethodsAndEachUndoLastRestoresTheBytes) {
  std::vector<std::string> candidates;
  if (const std::string missing = FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  TempDir dir;
  size_t units = 0;
  size_t classes = 0;
  std::map<std::string, int> skipped;
  std::vector<std::string> names;
  bool wizardHidden = false;
  SampleUnit unit;
  for (size_t next = 0; units < kRoadUnits && NextCompilingSampleUnit(candidates, next, dir, unit);) {
    std::string text = ToUtf8(unit.text);
    if (!text.empty() && text.back() != '\n') text += '\n';
    // The class names with their header rows, last first: an addition to
    // one class keeps the rows of those above it.
    std::vector<std::pair<String, int>> targets;
    for (TClassItem* cls : TopLevelClassesLastFirst(Parse(FromUtf8(text)), TCodeItems{ckClass})) {
      if (!cls->GenericNameText().empty() || cls->Name().find(u'<') != String::npos) continue;
      targets.emplace_back(cls->Name(), cls->LineNr() + 1);
    }
    if (targets.empty()) {
      ++skipped["no class"];
      continue;
    }
    // The add-in's Pascal files are .pas, .dpr, .dpk and .inc: a .pp unit
    // is opened as a .pas copy.
    const std::string hostName = std::filesystem::path(unit.name).stem().string() + ".pas";
    std::string current = text;
    bool failed = false;
    for (const auto& [className, row] : targets) {
      for (const bool procedure : {true, false}) {
        // Only the first dialog of the test finds the wizard shown: every
        // later run starts with the state the first one stored.
        const std::string& steps = !wizardHidden ? (procedure ? kAddProcedureSteps : kAddFunctionSteps)
                                   : procedure   ? kAddLaterProcedureSteps
                                                 : kAddSecondFunctionSteps;
        const AddResult added = AddThroughQorhost(hostName, current, row, steps);
        EXPECT_TRUE(added.failure.empty()) << unit.name << " " << ToUtf8(className) << ": " << added.failure;
        if (!added.failure.empty()) {
          failed = true;
          break;
        }
        wizardHidden = true;
        current = added.edited;
      }
      if (failed) break;
    }
    if (failed) {
      ++units;
      continue;
    }
    // Each class holds both new methods as the host's model reads them.
    TModuleItem& model = Parse(FromUtf8(current));
    for (const auto& [className, row] : targets) {
      auto* cls = dynamic_cast<TClassItem*>(model.FindChild(className, TCodeItems{ckClass}));
      ASSERT_NE(cls, nullptr) << unit.name << " " << ToUtf8(className);
      auto* procedure = dynamic_cast<TMethodItem*>(cls->FindChild(u"DoRoadWork", TCodeItems{ckMethod}));
      auto* function = dynamic_cast<TMethodItem*>(cls->FindChild(u"RoadValue", TCodeItems{ckMethod}));
      ASSERT_NE(procedure, nullptr) << unit.name << " " << ToUtf8(className) << "\n" << current;
      ASSERT_NE(function, nullptr) << unit.name << " " << ToUtf8(className) << "\n" << current;
      EXPECT_EQ(procedure->Visibility(), scPublic) << unit.name << " " << ToUtf8(className);
      EXPECT_EQ(function->Visibility(), scPrivate) << unit.name << " " << ToUtf8(className);
    }
    std::string completed = current;
    EXPECT_EQ(CompleteResults(completed), static_cast<int>(targets.size())) << unit.name;
    const EditedUnitResult edited = CompileEditedUnit(unit.folder, unit.name, text, completed, unit.includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not checked: " + edited.notChecked];
      continue;
    }
    EXPECT_FALSE(edited.ppu.empty()) << unit.name << " no longer compiles after Add Method\n"
                                     << edited.output << "\n"
                                     << completed;
    ++units;
    classes += targets.size();
    names.push_back(unit.name);
  }
  EXPECT_EQ(units, kRoadUnits) << "too few sample units compile";
  std::string list;
  for (const std::string& name : names) list += " " + name;
  std::cout << "[ road ] " << units << " units, " << classes << " classes:" << list << CountsText(skipped) << "\n";
}

}  // namespace
}  // namespace qor::test

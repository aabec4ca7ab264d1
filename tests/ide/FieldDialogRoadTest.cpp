// Add Field as a user takes it in qorhost with the project's add-in: the key
// and the action open the field dialog, its OK writes the field, Cancel
// leaves the unit as it was; the edited Pascal unit compiles with fpc and a
// log4net class with a new C# field still compiles with mcs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/editing/Log4netBuild.h"
#include "tests/ide/RoadUnit.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

class FieldDialogRoadTest : public ::testing::Test {
 protected:
  ProgramResult RunQorhost(const std::string& script) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }
  // The printed buffer: what the run printed from the unit's first line.
  static std::string Buffer(const std::string& out) {
    const size_t at = out.find("unit Road;\n");
    return at == std::string::npos ? std::string() : out.substr(at);
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(FieldDialogRoadTest, AddFieldOpensTheFieldDialogAndItsOkWritesTheField) {
  struct Case {
    const char* open;    // the key or the action
    const char* dialog;  // the steps in the field dialog
    const char* added;   // what the class holds afterwards
  };
  const Case cases[] = {
      {"press Ctrl+Alt+F", "focus NameEdit\nkey Ctrl+A\ntype NameEdit FWidth:\nkey Ctrl+A\ntype TypeEdit Double\n",
       "  private\n    FLength: Integer;\n    FWidth: Double;\n"},
      {"action QorAddFieldAction", "", "  private\n    FField: Integer;\n    FLength: Integer;\n"},
      {"press Ctrl+Alt+F", "focus NameEdit\nkey Ctrl+A\ntype NameEdit FCount\nchoose VisibilitySelector public\n",
       "  public\n    FCount: Integer;\n    procedure Open;\n"},
  };
  const bool haveFpc = !FindProgram("fpc").empty();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open + std::string(" ") + c.dialog);
    WriteBytes(work_.File("road.pas"), kRoadUnit);
    const ProgramResult run = RunQorhost(std::string("open road.pas\ncaret 8 3\nelapse 1000\neditorfocus\n") + c.open +
                                         "\n" + c.dialog + "click OKBtn\nprint shown\nprint buffer\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // Nothing but the unit was shown.
    EXPECT_EQ(run.out.find("unit Road;\n"), 0u) << run.out;
    const std::string edited = Buffer(run.out);
    EXPECT_NE(edited.find(c.added), std::string::npos) << edited;
    if (haveFpc) {
      std::string output;
      EXPECT_FALSE(CompileUnitText(work_.File("fpc"), "road.pas", edited, work_.Path(), &output).empty())
          << output << edited;
    }
  }
  if (!haveFpc) QOR_SKIP_MISSING() << "fpc is not installed";
}

TEST_F(FieldDialogRoadTest, CancelLeavesTheUnitAsItWas) {
  WriteBytes(work_.File("road.pas"), kRoadUnit);
  const ProgramResult run = RunQorhost(
      "open road.pas\ncaret 8 3\nelapse 1000\neditorfocus\npress Ctrl+Alt+F\ntype NameEdit FGone\nclick CancelBtn\n"
      "print shown\nprint buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_EQ(run.out, kRoadUnit);
}

TEST_F(FieldDialogRoadTest, AFieldAddedToALog4netClassCompilesWithMcs) {
  std::string mcs;
  std::string missing;
  const std::filesystem::path src = Log4netSources(mcs, missing);
  if (src.empty()) QOR_SKIP_MISSING() << missing;
  const std::filesystem::path target = src / "Util" / "CyclicBuffer.cs";
  WriteBytes(work_.File("CyclicBuffer.cs"), ReadBytes(target.string()));
  // The caret on the class's first field.
  const ProgramResult run = RunQorhost(
      "open CyclicBuffer.cs\n"
      "caret 347 3\n"
      "elapse 1000\n"
      "editorfocus\n"
      "press Ctrl+Alt+F\n"
      "focus NameEdit\n"
      "key Ctrl+A\n"
      "type NameEdit m_capacity\n"
      "click ReadOnlyBox\n"
      "type InitializerEdit 16\n"
      "click OKBtn\n"
      "print shown\n"
      "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string edited = run.out;
  EXPECT_NE(edited.find("\t\tprivate readonly int m_capacity = 16;\n"), std::string::npos) << edited;

  TempDir out;
  const std::string editedPath = out.File("CyclicBuffer.cs");
  WriteBytes(editedPath, edited);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cs") continue;
    files.push_back(entry.path() == target ? editedPath : entry.path().string());
  }
  const ProgramResult compiled = CompileLog4net(mcs, files, out.File("log4net.dll"));
  EXPECT_EQ(compiled.status, 0) << compiled.out << compiled.err;
}

}  // namespace
}  // namespace qor::test

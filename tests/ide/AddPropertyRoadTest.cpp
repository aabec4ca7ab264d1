// "Add Property", "Add Event", "Add Delegate" and "Add Class"
// as a user takes them in qorhost with the project's add-in: open a unit,
// put the caret in a class, press the command's shortcut (or take it from the
// Qor popup menu).
// Add Property opens the property dialog, whose OK takes the defaults; the
// others' dialogs are not built yet: the editor factory's stand-in tells the
// user that the default properties are used, and the defaults are written.
// "Undo Last" (Ctrl+Alt+Z) gives back the buffer's bytes as they were.
// (Add Indexer and its dialog: IndexerDialogRoadTest.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "tests/ide/RoadUnit.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;
constexpr const char* kStandIn = "No editor found for this entity. Default properties will be used.";

class AddPropertyRoadTest : public testing::Test {
 protected:
  // Runs steps on road.pas (the caret in TRoad) in a qorhost with the
  // project's add-in: the stand-in's message is expected (unless the steps
  // answer a dialog), then the buffer is printed, taken back with Undo Last
  // and printed again.
  ProgramResult Run(const std::string& steps, bool standIn = true) {
    WriteBytes(work_.File("road.pas"), kRoadUnit);
    std::string script = "folder " + work_.Path() + "\n";
    script += "open road.pas\ncaret 8 3\nelapse 1000\neditorfocus\n";
    script += steps;
    if (standIn) script += std::string("expect ") + kStandIn + "\n";
    script += "print buffer\neditorfocus\npress Ctrl+Alt+Z\nprint buffer\n";
    WriteBytes(scriptPath_, script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }
  // The edited text (the undone one must be the unit as it was).
  static std::string Edited(const ProgramResult& run) {
    const std::string unit = kRoadUnit;
    EXPECT_GT(run.out.size(), unit.size()) << run.out;
    if (run.out.size() <= unit.size()) return std::string();
    EXPECT_EQ(run.out.substr(run.out.size() - unit.size()), unit) << "Undo Last did not restore the bytes";
    return run.out.substr(0, run.out.size() - unit.size());
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(AddPropertyRoadTest, TheShortcutsAddTheDefaultMembersAndTypes) {
  struct Case {
    const char* steps;
    const char* expected;
    bool standIn = true;
  } cases[] = {
      // The add-in's default for new properties is a write method.
      {"press Ctrl+Alt+P\nclick OKBtn\n",
       "  private\n    FLength: Integer;\n    FNewProperty: Integer;\n    procedure SetNewProperty(const Value: "
       "Integer);\n"
       "  public\n    procedure Open;\n"
       "    property NewProperty: Integer read FNewProperty write SetNewProperty;\n  end;\n",
       false},
      {"press Ctrl+Alt+E\nclick OKBtn\n",
       "    FOnEvent: TNotifyEvent;\n  public\n    procedure Open;\n  published\n"
       "    property OnEvent: TNotifyEvent read FOnEvent write FOnEvent;\n  end;\n",
       false},
      {"press Ctrl+Alt+D\nclick OKBtn\n",
       "type\n  TNewEvent = procedure(Sender: TObject) of object;\n\n  TRoad = class\n", false},
      // The class at the caret lends the new one its name, made unique.
      {"press Shift+Ctrl+Alt+X\npopup Add/Add Class\nclick OKBtn\n",
       "type\n  TRoad1 = class(TObject)\n  end;\n\n  TRoad = class\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    const ProgramResult run = Run(c.steps, c.standIn);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string edited = Edited(run);
    EXPECT_NE(edited.find(c.expected), std::string::npos) << edited;
  }
}

}  // namespace
}  // namespace qor::test

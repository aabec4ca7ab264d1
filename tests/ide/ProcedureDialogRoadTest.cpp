// "Add Procedure" as a user takes it in qorhost with the project's add-in:
// the command opens the routine dialog, its OK writes the routine (the
// declaration in the interface for a public one, the implementation with its
// body), its Cancel and its refusals leave the unit alone. On real code: a
// public function added to Free Pascal units of the sample, each unit
// compiled with fpc afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/ide/RoadUnit.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

// The command from the action list, with the caret on the first line.
constexpr const char* kOpenDialog =
    "caret 1 1\n"
    "elapse 1000\n"
    "editorfocus\n"
    "action QorAddProcedureAction\n";
// The dialog opens with the parameter wizard shown; hidden, the parameters
// field takes the typed list, and the dialog keeps it hidden for the later
// sessions of the same settings.
constexpr const char* kHideParamWizardStep = "click ParamWizard.ToggleWizardBtn\n";
constexpr const char* kFunctionSteps =
    "type NameEdit RoadValue\n"
    "type TypeEdit Integer\n"
    "type ParametersEdit X: Integer\n"
    "choose VisibilityGroup public\n"
    "click OKBtn\n";

class ProcedureDialogRoadTest : public PascalParserTest {
 protected:
  ProgramResult RunQorhost(const std::string& script) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }
  static std::string Buffer(const std::string& out) {
    const size_t at = out.find("unit ");
    return at == std::string::npos ? std::string() : out.substr(at);
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(ProcedureDialogRoadTest, TheDialogsRoutineLandsInTheUnitAndCancelOrARefusalChangesNothing) {
  struct Case {
    const char* name;
    const char* steps;
    const char* shown;   // "" for none
    const char* before;  // "" for the unit unchanged
    const char* after;
  };
  const Case cases[] = {
      {"a public function", kFunctionSteps, "", "  end;\n\nimplementation\n",
       "  end;\n\nfunction RoadValue(X: Integer): Integer;\n\nimplementation\n"},
      {"a private procedure", "type NameEdit Reset\nchoose VisibilityGroup private\nclick OKBtn\n", "",
       "implementation\n\n",
       "implementation\n\nprocedure Reset;\nbegin\n  // TODO -cQo: Reset default body inserted\nend;\n\nprocedure "
       "TRoad.Open;\n"},
      {"cancelled", "type NameEdit Reset\nclick CancelBtn\n", "", "", ""},
      {"refused, then cancelled",
       "click ForwardBox\nchoose VisibilityGroup public\nclick OKBtn\n"
       "expect Forward declarations in interface not supported\nclick CancelBtn\n",
       "Forward declarations in interface not supported\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(work_.File("road.pas"), kRoadUnit);
    std::string script = "open road.pas\n";
    script += kOpenDialog;
    // The first dialog of the settings hides the wizard.
    if (&c == &cases[0]) script += kHideParamWizardStep;
    script += c.steps;
    script += "print shown\nprint buffer\n";
    const ProgramResult run = RunQorhost(script);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out.substr(0, run.out.find("unit Road;")), c.shown);
    const std::string buffer = Buffer(run.out);
    if (*c.before == '\0') {
      EXPECT_EQ(buffer, kRoadUnit);
      continue;
    }
    // The unit up to the changed text, then the change.
    const std::string unit = kRoadUnit;
    const std::string before = c.before;
    const std::string after = c.after;
    const std::string expected = unit.substr(0, unit.rfind(before)) + after;
    EXPECT_EQ(buffer.substr(0, expected.size()), expected) << buffer;
  }
}

// Edit Entity on a routine opens the same dialog on it: OK without a change
// leaves the unit as it was, an external routine without a library too.
TEST_F(ProcedureDialogRoadTest, EditingARoutineWithoutAChangeKeepsTheUnit) {
  const std::string unit =
      "unit Linked;\n"
      "\n"
      "{$mode delphi}\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Linked(A: Integer); cdecl; external;\n"
      "function Twice(A: Integer): Integer;\n"
      "\n"
      "implementation\n"
      "\n"
      "function Twice(A: Integer): Integer;\n"
      "begin\n"
      "  Result := A * 2;\n"
      "end;\n"
      "\n"
      "end.\n";
  for (const char* caret : {"caret 7 12\n", "caret 8 12\n"}) {
    SCOPED_TRACE(caret);
    WriteBytes(work_.File("linked.pas"), unit);
    std::string script = "open linked.pas\n";
    script += caret;
    script += "elapse 1000\neditorfocus\npress Ctrl+E\nclick OKBtn\nprint shown\nprint buffer\n";
    const ProgramResult run = RunQorhost(script);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out, unit);
  }
}

TEST_F(ProcedureDialogRoadTest, APublicFunctionAddedToFreePascalUnitsCompiles) {
  std::vector<std::string> candidates;
  if (const std::string missing = FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  constexpr int kUnits = 3;
  TempDir dir;
  int checked = 0;
  bool wizardHidden = false;
  SampleUnit unit;
  for (size_t next = 0; checked < kUnits && NextCompilingSampleUnit(candidates, next, dir, unit);) {
    std::string text = ToUtf8(unit.text);
    if (!text.empty() && text.back() != '\n') text += '\n';
    const std::string hostName = std::filesystem::path(unit.name).stem().string() + ".pas";
    WriteBytes(work_.File(hostName), text);
    std::string script = "open " + hostName + "\n" + kOpenDialog;
    if (!wizardHidden) script += kHideParamWizardStep;
    script += kFunctionSteps;
    script += "print buffer\n";
    const ProgramResult run = RunQorhost(script);
    ASSERT_EQ(run.status, 0) << unit.name << "\n" << run.err;
    wizardHidden = true;
    std::string edited = run.out;
    // The declaration in the interface, the implementation with the
    // result left to the user, which the user then gives.
    const size_t impl = edited.find("\nimplementation");
    ASSERT_NE(impl, std::string::npos) << edited;
    EXPECT_NE(edited.rfind("\nfunction RoadValue(X: Integer): Integer;\n", impl), std::string::npos) << edited;
    const size_t body = edited.find("\nfunction RoadValue(X: Integer): Integer;\nbegin\n", impl);
    ASSERT_NE(body, std::string::npos) << unit.name << "\n" << edited;
    const size_t completion = edited.find("  Result := ;\nend;\n", body);
    ASSERT_NE(completion, std::string::npos) << unit.name << "\n" << edited;
    edited.replace(completion, 13, "  Result := X;");
    const EditedUnitResult result = CompileEditedUnit(unit.folder, unit.name, text, edited, unit.includeDir);
    if (!result.notChecked.empty()) continue;
    EXPECT_FALSE(result.ppu.empty()) << unit.name << " no longer compiles\n" << result.output << "\n" << edited;
    ++checked;
  }
  EXPECT_EQ(checked, kUnits) << "too few sample units compile";
}

}  // namespace
}  // namespace qor::test

// The entity dialogs of the member commands as a user meets them in qorhost
// with the project's add-in: the questions of the method dialog's OK check,
// its documentation page, its state from one session to the next, and a
// file the user may not write (Add Field: FieldDialogRoadTest.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/ide/RoadUnit.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

// Opens road.pas with the caret in the class and the method dialog open.
constexpr const char* kOpenDialog =
    "open road.pas\n"
    "caret 8 3\n"
    "elapse 1000\n"
    "editorfocus\n"
    "press Ctrl+Alt+M\n";

constexpr const char* kReadOnlyConfirmation = "Edit buffer is marked read only. Set to read/write to allow editing?";

class MethodDialogRoadTest : public PascalParserTest {
 protected:
  // Runs the script in a qorhost with the project's add-in, in work_ with
  // road.pas as it was written; all runs of a test share the settings.
  ProgramResult RunQorhost(const std::string& script) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }
  void WriteRoad(const std::string& text = kRoadUnit) {
    chmod(work_.File("road.pas").c_str(), 0644);
    WriteBytes(work_.File("road.pas"), text);
  }
  // The printed buffer: what the run printed from the unit's first line.
  static std::string Buffer(const std::string& out) {
    const size_t at = out.find("unit Road;\n");
    return at == std::string::npos ? std::string() : out.substr(at);
  }
  // The texts the dialogs showed ("print shown" before "print buffer").
  static std::string Shown(const std::string& out) {
    const size_t at = out.find("unit Road;\n");
    return out.substr(0, at == std::string::npos ? out.size() : at);
  }
  // fpc's verdict on an edited road unit: "" when it compiled.
  std::string FpcRefusal(const std::string& text) {
    std::string output;
    if (CompileUnitText(work_.File("fpc"), "road.pas", text, work_.Path(), &output).empty()) return output + text;
    return std::string();
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

// A second method named Open: the duplicate check's question or the
// overload question, each answer as the check says.
TEST_F(MethodDialogRoadTest, ASecondMethodOfTheNameAsksBeforeTheDialogCloses) {
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  struct Case {
    const char* parameters;  // typed into ParametersEdit; "" types nothing
    const char* answer;
    const char* question;
    // The class's public section after the run; "" for the unit unchanged.
    const char* declarations;
  };
  const std::string overload =
      "A procedure named Open with a different parameter list\r\nalready exists. Mark (existing) methods as overload?";
  const std::string identical = "A procedure named Open with identical parameter signature already exists. Continue?";
  const Case cases[] = {
      {"A: Integer", "Yes", overload.c_str(),
       "    procedure Open; overload;\n    procedure Open(A: Integer); overload;\n  end;\n"},
      {"A: Integer", "No", overload.c_str(), "    procedure Open;\n    procedure Open(A: Integer);\n  end;\n"},
      // Cancel keeps the dialog open with what was typed: its Cancel then
      // leaves the unit as it was.
      {"A: Integer", "Cancel", overload.c_str(), ""},
      {"", "Cancel", identical.c_str(), ""},
  };
  // The first dialog hides the parameter wizard; the later ones find it
  // hidden (the runs share the settings).
  bool wizardShown = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameters) + " " + c.answer);
    WriteRoad();
    std::string script = std::string(kOpenDialog) + (wizardShown ? "click ParamWizard.ToggleWizardBtn\n" : "") +
                         "type NameEdit Open\n"
                         "click ProcedureRadio\n";
    wizardShown = false;
    if (*c.parameters != '\0') script += std::string("type ParametersEdit ") + c.parameters + "\n";
    script += "click OKBtn\n";
    script += std::string("answer ") + c.answer + "\n";
    if (*c.declarations == '\0') script += "click CancelBtn\n";
    script += "print shown\nprint buffer\n";
    const ProgramResult run = RunQorhost(script);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(Shown(run.out).find(c.question), std::string::npos) << run.out;
    const std::string buffer = Buffer(run.out);
    if (*c.declarations == '\0') {
      EXPECT_EQ(buffer, kRoadUnit);
      continue;
    }
    EXPECT_NE(buffer.find(std::string("  public\n") + c.declarations), std::string::npos) << buffer;
    if (std::string(c.answer) == "Yes") {
      EXPECT_EQ(FpcRefusal(buffer), "");
    }
  }
}

// What the user writes on the documentation page lands above the new
// declaration as comment lines, and the unit still compiles.
TEST_F(MethodDialogRoadTest, TheDocumentationPageIsWrittenAboveTheNewMethod) {
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  WriteRoad();
  const ProgramResult run = RunQorhost(std::string(kOpenDialog) +
                                       "click ParamWizard.ToggleWizardBtn\n"
                                       "type NameEdit Close\n"
                                       "click ProcedureRadio\n"
                                       "type ParametersEdit Force: Boolean\n"
                                       "choose PageControl Documentation\n"
                                       "type DocFrame.DocMemo Closes the road.\\n\\n  Not {twice} *) }.\\n\n"
                                       "click OKBtn\n"
                                       "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string buffer = Buffer(run.out);
  EXPECT_NE(buffer.find("  public\n"
                        "    /// Closes the road.\n"
                        "    ///\n"
                        "    ///   Not {twice} *) }.\n"
                        "    procedure Close(Force: Boolean);\n"
                        "    procedure Open;\n"),
            std::string::npos)
      << buffer;
  // The model takes the comment for the method's prolog.
  auto* road = dynamic_cast<TClassItem*>(Parse(FromUtf8(buffer)).FindChild(u"TRoad", TCodeItems{ckClass}));
  ASSERT_NE(road, nullptr);
  auto* close = dynamic_cast<TMethodItem*>(road->FindChild(u"Close", TCodeItems{ckMethod}));
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->HasProlog());
  EXPECT_EQ(close->PrologLine(), close->LineNr() - 3);
  EXPECT_EQ(FpcRefusal(buffer), "");

  // A page left empty adds no line.
  WriteRoad();
  const ProgramResult plain = RunQorhost(std::string(kOpenDialog) +
                                         "type NameEdit Close\n"
                                         "click ProcedureRadio\n"
                                         "choose PageControl Documentation\n"
                                         "click OKBtn\n"
                                         "print buffer\n");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(Buffer(plain.out).find("    FLength: Integer;\n  public\n    procedure Close;\n"), std::string::npos)
      << plain.out;
}

// The parameter wizard hidden or shown stays so for the next session of the
// same settings.
TEST_F(MethodDialogRoadTest, TheDialogsStateOutlivesTheSession) {
  const std::string fill =
      "type NameEdit Close\n"
      "click ProcedureRadio\n"
      "type ParametersEdit Force: Boolean\n"
      "click OKBtn\n"
      "print buffer\n";
  WriteRoad();
  // The first session hides the wizard to type the parameters as text.
  ProgramResult run = RunQorhost(std::string(kOpenDialog) + "click ParamWizard.ToggleWizardBtn\n" + fill);
  ASSERT_EQ(run.status, 0) << run.err;
  // The next one finds it hidden: the parameters field takes the text.
  WriteRoad();
  run = RunQorhost(std::string(kOpenDialog) + fill);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(Buffer(run.out).find("    procedure Close(Force: Boolean);\n"), std::string::npos) << run.out;
  // Shown again (and the dialog cancelled), the wizard is there next time:
  // the field is locked while the wizard's rows are the parameters.
  WriteRoad();
  run = RunQorhost(std::string(kOpenDialog) + "click ParamWizard.ToggleWizardBtn\nclick CancelBtn\n");
  ASSERT_EQ(run.status, 0) << run.err;
  run = RunQorhost(std::string(kOpenDialog) + fill);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("ParametersEdit is disabled"), std::string::npos) << run.err;
}

// A file the user may not write opens read only: a command that would edit
// it asks first; Cancel leaves it as it is, OK lets the edit go on. Saving
// over the file stays refused.
TEST_F(MethodDialogRoadTest, AReadOnlyFileIsEditedOnlyAfterTheConfirmation) {
  WriteRoad();
  ASSERT_EQ(chmod(work_.File("road.pas").c_str(), 0444), 0);
  const ProgramResult cancelled = RunQorhost(std::string(kOpenDialog) + "answer Cancel\nprint shown\nprint buffer\n");
  ASSERT_EQ(cancelled.status, 0) << cancelled.err;
  EXPECT_EQ(Shown(cancelled.out), std::string(kReadOnlyConfirmation) + "\n");
  EXPECT_EQ(Buffer(cancelled.out), kRoadUnit);

  const ProgramResult confirmed = RunQorhost(std::string(kOpenDialog) +
                                             "answer OK\n"
                                             "type NameEdit Close\n"
                                             "click ProcedureRadio\n"
                                             "click OKBtn\n"
                                             "print shown\n"
                                             "print buffer\n"
                                             "save\n");
  EXPECT_EQ(Shown(confirmed.out), std::string(kReadOnlyConfirmation) + "\n");
  EXPECT_NE(Buffer(confirmed.out).find("    procedure Close;\n    procedure Open;\n"), std::string::npos)
      << confirmed.out;
  EXPECT_NE(confirmed.err.find("save: the file could not be saved"), std::string::npos) << confirmed.err;
  EXPECT_EQ(ReadBytes(work_.File("road.pas")), kRoadUnit);
}

}  // namespace
}  // namespace qor::test

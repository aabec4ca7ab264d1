// The stand-alone parameter wizard driven as a user would: the modes of the
// data, the texts it refuses to load, OK's check, the renames it reports,
// and the always-shown wizard.
#include "entityeditors/small/ParamWizardDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/edits/TypeNames.h"
#include "entityeditors/small/SmallDialogs.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// The members home_, loop_ and app_ are built before the constructor body runs and destroyed after
// the destructor body, so the Init and Done calls both run while the home scope, main loop and
// application exist.
class ParamWizardDialogTest : public ::testing::Test {
 protected:
  ParamWizardDialogTest() {
    InitEditorFactory();
    InitSourceLanguages();
    // Drops form states kept from an earlier test in the same process, which could otherwise reach
    // the form opened here.
    FormStateStore().States().Clear();
    InitEntityEditors();
    RegisterSmallEntityEditors();
  }
  ~ParamWizardDialogTest() override {
    // Takes the set-up down in reverse order, the entity editors before the languages and the
    // editor factory.
    DoneEntityEditors();
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
};

// One run: the data's text, language, mode and proposed name and type, the
// steps, the answer, the boxes shown, the text and the renames after.
struct WizardCase {
  // Goes into SCOPED_TRACE, so a failure names its row of the table.
  const char* title;
  const Char* text;
  TSourceLanguageKind language;
  uint8_t mode;
  const Char* proposedName;
  const Char* proposedType;
  // The script for TScriptedDriver, one command per line. It is empty where loading fails, since
  // there only the error box appears.
  const char* steps;
  bool ok;
  // Texts of the message boxes in the order they appear. An empty list means that no box may
  // appear.
  std::vector<const char*> boxes;
  const char* textAfter;
  // One "old=new" line per rename, each ended by CR LF, or "" when nothing is to be propagated.
  const char* renames;
};

// In the swap case the first row A is named B and the second row B is named A. The first OK brings
// up the cyclic box, which "answer OK" closes, and the second OK succeeds with the text "B, A:
// Integer" but no renames. A proposed name already taken gets a number: Count beside an existing
// Count becomes Count1.
const WizardCase kCases[] = {
    {"just OK",
     u"A: Integer; B: string",
     TSourceLanguageKind::lanPascal,
     0,
     u"",
     u"",
     "click OKBtn\n",
     true,
     {},
     "A: Integer; B: string",
     ""},
    {"a parameter added",
     u"A: Integer",
     TSourceLanguageKind::lanPascal,
     TParamWizardData::kModeDetect,
     u"Count",
     u"Word",
     "click OKBtn\n",
     true,
     {},
     "A: Integer; Count: Word",
     ""},
    {"a parameter added whose name exists",
     u"Count: Integer",
     TSourceLanguageKind::lanPascal,
     TParamWizardData::kModeDetect,
     u"Count",
     u"Word",
     "click OKBtn\n",
     true,
     {},
     "Count: Integer; Count1: Word",
     ""},
    {"a parameter renamed",
     u"A: Integer; B: string",
     TSourceLanguageKind::lanPascal,
     TParamWizardData::kModePropose,
     u"B",
     u"",
     "type ParamWizard.NameEdit Caption\nclick OKBtn\n",
     true,
     {},
     "A: Integer; Caption: string",
     "B=Caption\r\n"},
    {"a swap is refused once",
     u"A: Integer; B: Integer",
     TSourceLanguageKind::lanPascal,
     TParamWizardData::kModePropose,
     u"A",
     u"",
     "type ParamWizard.NameEdit B\nfocus ParamWizard.ParamList\nkey Down\ntype ParamWizard.NameEdit A\n"
     "click OKBtn\nanswer OK\nclick OKBtn\n",
     true,
     {"Cannot handle cyclic renamed parameter names\r\nDisabled Propagating Renamed Parameter in Code"},
     "B, A: Integer",
     ""},
    {"Cancel",
     u"A: Integer",
     TSourceLanguageKind::lanPascal,
     TParamWizardData::kModeDetect,
     u"Count",
     u"Word",
     "click CancelBtn\n",
     false,
     {},
     "A: Integer",
     ""},
    {"attributes cannot be reformatted",
     u"const [Ref] A: Integer",
     TSourceLanguageKind::lanPascal,
     0,
     u"",
     u"",
     "",
     false,
     {"Cannot run wizard: Unsupported syntax in parameter list.\r\nconst [Ref] A: Integer"},
     "const [Ref] A: Integer",
     ""},
    {"a text that does not parse",
     u"1A: Integer",
     TSourceLanguageKind::lanPascal,
     0,
     u"",
     u"",
     "",
     false,
     {"Cannot run wizard: Unsupported syntax in parameter list.\r\n1A: Integer"},
     "1A: Integer",
     ""},
    {"C#",
     u"int a",
     TSourceLanguageKind::lanCSharp,
     TParamWizardData::kModeDetect,
     u"b",
     u"string",
     "click OKBtn\n",
     true,
     {},
     "int a, string b",
     ""},
};

TEST_F(ParamWizardDialogTest, TheModesTheLoadErrorsAndOk) {
  for (const WizardCase& c : kCases) {
    SCOPED_TRACE(c.title);
    TParamWizardData data(c.text, c.language);
    data.Mode = c.mode;
    data.ProposedName = c.proposedName;
    data.ProposedType = c.proposedType;
    // Created before Edit(), so that the steps are ready when the dialog runs, and kept in scope
    // so that its boxes can be read afterwards.
    TScriptedDriver driver(FromUtf8(c.steps));
    EXPECT_EQ(data.Edit(), c.ok);
    std::vector<String> boxes;
    for (const TDialogRequest& box : driver.Boxes()) boxes.push_back(box.text);
    std::vector<String> expected;
    for (const char* box : c.boxes) expected.push_back(FromUtf8(box));
    // Compares whole lists, so an unexpected box fails the case just as a missing one does.
    EXPECT_EQ(boxes, expected);
    // After Cancel or a load error this must still be the text the data was made with.
    EXPECT_EQ(data.ParamsText, FromUtf8(c.textAfter));
    EXPECT_EQ(data.Renames.Text(), FromUtf8(c.renames));
  }
}

TEST_F(ParamWizardDialogTest, TheWizardIsAlwaysShown) {
  // Created without an owner, so the unique_ptr is the one that deletes the form.
  std::unique_ptr<TQoParamWizardForm> form(CreateForm<TQoParamWizardForm>(nullptr));
  EXPECT_EQ(form->Caption(), u"Parameter Wizard");
  EXPECT_TRUE(form->Wizard()->WizardVisible());
  EXPECT_FALSE(form->Wizard()->ToggleButton()->Visible());
  TAction* toggle = form->Wizard()->FindActionNamed(u"ToggleWizardAction");
  // An assertion that ends the test here, because the next check dereferences the action.
  ASSERT_NE(toggle, nullptr);
  // Hiding the button is not enough: with a shortcut left on the action, the keyboard could still
  // hide the wizard.
  EXPECT_EQ(toggle->ShortCut(), scNone);
}

}  // namespace
}  // namespace qor

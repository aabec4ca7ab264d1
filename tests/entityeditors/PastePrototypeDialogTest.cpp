// The "Paste Prototype" dialog driven as a user would: the visibilities it
// offers per language, the dependent boxes and the option bits it writes.
#include "entityeditors/small/PastePrototypeDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/small/SmallDialogs.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class PastePrototypeDialogTest : public ::testing::Test {
 protected:
  // The members are constructed before this body runs, so the home scope, main loop and
  // application exist already when the editors register. Old form states are cleared so that a
  // stored one cannot change what the dialog shows.
  PastePrototypeDialogTest() {
    InitEditorFactory();
    InitSourceLanguages();
    FormStateStore().States().Clear();
    InitEntityEditors();
    RegisterSmallEntityEditors();
  }
  // Undoes the set-up in reverse order, while the application and home scope members are still
  // alive.
  ~PastePrototypeDialogTest() override {
    DoneEntityEditors();
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
};

TEST_F(PastePrototypeDialogTest, EachLanguageOffersItsVisibilitiesAfterUnchanged) {
  // Both lists start with <unchanged> and default; Pascal adds seven visibilities and C# five.
  // Items().Text() ends each item with CR LF, the last one too, hence the closing \r\n.
  const std::pair<TSourceLanguageKind, const Char*> cases[] = {
      {TSourceLanguageKind::lanPascal,
       u"<unchanged>\r\ndefault\r\nstrict private\r\nprivate\r\nstrict protected\r\nprotected\r\npublic\r\n"
       u"published\r\nautomated\r\n"},
      {TSourceLanguageKind::lanCSharp,
       u"<unchanged>\r\ndefault\r\nprivate\r\ninternal\r\nprotected\r\nprotected internal\r\npublic\r\n"}};
  for (const auto& [language, items] : cases) {
    SCOPED_TRACE(static_cast<int>(language));
    TPastePrototypeSettings settings(false);
    settings.Language = language;
    std::unique_ptr<TQorPastePrototypeForm> form(CreateForm<TQorPastePrototypeForm>(nullptr));
    form->LoadItem(settings);
    EXPECT_EQ(form->Caption(), u"Paste Prototype");
    EXPECT_EQ(form->VisibilityCombo()->Items().Text(), items);
    EXPECT_EQ(form->VisibilityCombo()->ItemIndex(), 0);
  }
}

// One run: the language, the steps, and the options and visibility written.
struct PasteCase {
  const char* title;
  TSourceLanguageKind language;
  const char* steps;
  bool ok;
  // The bits add up: Clear implementation gives 2 and Add inherited adds 4, so checking Add
  // inherited alone writes 2 + 4 = 6. A chosen visibility sets 1, and the two overrides together
  // give 8 + 16 = 24.
  uint8_t options;
  // Not the index in the list: internal stands at 3 in the C# box, yet 2 is written.
  uint8_t visibility;
};

const PasteCase kCases[] = {
    {"nothing set", TSourceLanguageKind::lanPascal, "click OKBtn\n", true, 0, 0},
    {"Add inherited checks Clear implementation", TSourceLanguageKind::lanPascal,
     "click AddInheritedBox\nclick OKBtn\n", true, 6, 0},
    {"unchecking Clear implementation unchecks Add inherited", TSourceLanguageKind::lanPascal,
     "click AddInheritedBox\nclick ClearImplementationBox\nclick OKBtn\n", true, 0, 0},
    {"Clear implementation alone", TSourceLanguageKind::lanPascal, "click ClearImplementationBox\nclick OKBtn\n", true,
     2, 0},
    {"the overrides", TSourceLanguageKind::lanPascal, "click OverrideBox\nclick PropertyOverrideBox\nclick OKBtn\n",
     true, 24, 0},
    {"a Pascal visibility", TSourceLanguageKind::lanPascal, "choose VisibilityCombo protected\nclick OKBtn\n", true, 1,
     scProtected},
    {"a C# visibility", TSourceLanguageKind::lanCSharp, "choose VisibilityCombo internal\nclick OKBtn\n", true, 1, 2},
    {"Cancel", TSourceLanguageKind::lanPascal, "click AddInheritedBox\nclick CancelBtn\n", false, 99, 99},
};

TEST_F(PastePrototypeDialogTest, OkWritesTheOptionBits) {
  for (const PasteCase& c : kCases) {
    SCOPED_TRACE(c.title);
    TPastePrototypeSettings settings(false);
    settings.Language = c.language;
    // 99 is a value no confirmed row expects, so OK must overwrite both fields, and after Cancel
    // the same 99 shows that neither was touched.
    settings.Options = 99;
    settings.Visibility = 99;
    // The driver has to exist before Edit() runs the dialog, since its steps are played while
    // Edit() is waiting.
    TScriptedDriver driver(FromUtf8(c.steps));
    EXPECT_EQ(settings.Edit(), c.ok);
    EXPECT_EQ(settings.Options, c.options);
    EXPECT_EQ(settings.Visibility, c.visibility);
  }
}

}  // namespace
}  // namespace qor

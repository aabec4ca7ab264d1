// The field-to-property options dialog driven as a user would: what each
// language offers, the defaults it remembers per language (also after
// Cancel), and the record it leaves behind whatever the answer.
#include "entityeditors/small/FieldToPropertyDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Fixture for a dialog that remembers its defaults in the form state. Each test starts with the
// source languages registered and an empty state store, and clears the store again at its end, so
// a default ticked in one test can't reach the next. The home, loop and application members are
// built before the constructor body runs and outlive the destructor body, so both bodies can rely
// on them.
class FieldToPropertyDialogTest : public ::testing::Test {
 protected:
  FieldToPropertyDialogTest() {
    InitSourceLanguages();
    FormStateStore().States().Clear();
  }
  ~FieldToPropertyDialogTest() override {
    FormStateStore().States().Clear();
    DoneSourceLanguages();
  }

  // Sets only the inputs: language, class kind and the two visibilities. The accesses and the
  // IntelliReplace flag stay untouched, so what a test later finds in them came from the dialog.
  static TFieldToPropertyOptions Options(uint8_t languageKind) {
    TFieldToPropertyOptions options;
    options.LanguageKind = languageKind;
    options.ClassKind = clClass;
    options.FieldVisibility = scPrivate;
    options.PropertyVisibility = scPublic;
    return options;
  }

  // The custom lines the form state holds now.
  static String StoredState() {
    TFormState* state = FormStateStore().States().Find(u"TFieldToPropertyOptionsForm");
    return state != nullptr ? state->CustomState : String(u"<none>");
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
};

TEST_F(FieldToPropertyDialogTest, EachLanguageOffersItsAccessesAndVisibilities) {
  struct Case {
    uint8_t languageKind;
    bool fieldEnabled;
    TRWAccessEx read;
    TRWAccessEx write;
    const Char* visibilities;
  };
  // Kind 1 is Pascal and kind 2 is C#. The expected visibility texts end every entry, the last one
  // too, with CR LF, because they are compared with the list's whole Text.
  const Case cases[] = {
      {1, true, rwField, rwField,
       u"default\r\nstrict private\r\nprivate\r\nstrict protected\r\nprotected\r\npublic\r\npublished\r\n"
       u"automated\r\n"},
      {2, false, rwMethod, rwMethod,
       u"default\r\nprivate\r\ninternal\r\nprotected\r\nprotected internal\r\npublic\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languageKind);
    std::unique_ptr<TFieldToPropertyOptionsForm> form(CreateForm<TFieldToPropertyOptionsForm>(nullptr));
    TFieldToPropertyOptions options = Options(c.languageKind);
    // Execute is modal, so the driver with its script has to exist before the call; nothing else
    // would press OK.
    TScriptedDriver driver(u"click OKBtn\n");
    EXPECT_TRUE(form->Execute(options));
    EXPECT_EQ(form->Caption(), u"Convert Field(s) to Property");
    // Reading can't be set to none in either language, while writing can: the dialog allows a
    // read-only property but not a write-only one.
    EXPECT_FALSE(form->ReadRadio(rwNone)->Enabled());
    EXPECT_TRUE(form->WriteRadio(rwNone)->Enabled());
    EXPECT_EQ(form->ReadRadio(rwField)->Enabled(), c.fieldEnabled);
    EXPECT_EQ(form->WriteRadio(rwField)->Enabled(), c.fieldEnabled);
    EXPECT_EQ(options.ReadAccess, c.read);
    EXPECT_EQ(options.WriteAccess, c.write);
    EXPECT_EQ(options.PropertyVisibility, scPublic);
    EXPECT_EQ(options.FieldVisibility, scPrivate);
    EXPECT_TRUE(form->IntelliReplaceBox()->Checked());  // nothing stored: true
    EXPECT_EQ(form->PropVisibilitySelector()->Items().Text(), c.visibilities);
    EXPECT_EQ(form->FieldVisibilitySelector()->Items().Text(), c.visibilities);
  }
}

// One session of conversions: each run's language, steps, answer and the
// accesses and box it leaves in the record.
struct ConversionStep {
  uint8_t languageKind;
  const char* steps;
  // The expected answer only. The accesses and the flag are compared for a cancelled run as well,
  // since the dialog fills the record either way.
  bool ok;
  TRWAccessEx read;
  TRWAccessEx write;
  bool intelliReplace;
};

struct ConversionCase {
  const char* name;
  // The runs share one form state and depend on their order: a later run shows what an earlier one
  // stored.
  std::vector<ConversionStep> runs;
};

// In the second case Pascal stores rwMethod for reading, rwField for writing and a cleared box.
// The C# run that follows still gets its own rwMethod for both, yet its box is cleared too,
// because that flag is kept once for both languages.
const ConversionCase kCases[] = {
    {"a choice without Make default is not remembered",
     {{1, "click ReadMethodRadio\nclick WriteNoneRadio\nclick OKBtn\n", true, rwMethod, rwNone, true},
      {1, "click OKBtn\n", true, rwField, rwField, true}}},
    {"Make default in Pascal leaves C# alone",
     {{1, "click ReadMethodRadio\nclick IntelliReplaceRenamedFieldBox\nclick DefaultBox\nclick OKBtn\n", true, rwMethod,
       rwField, false},
      {1, "click OKBtn\n", true, rwMethod, rwField, false},
      {2, "click OKBtn\n", true, rwMethod, rwMethod, false}}},
    {"Cancel still stores the defaults",
     {{1, "click WriteMethodRadio\nclick DefaultBox\nclick CancelBtn\n", false, rwField, rwMethod, true},
      {1, "click OKBtn\n", true, rwField, rwMethod, true}}},
    {"Make default in C#",
     {{2, "click WriteNoneRadio\nclick DefaultBox\nclick OKBtn\n", true, rwMethod, rwNone, true},
      {2, "click OKBtn\n", true, rwMethod, rwNone, true},
      {1, "click OKBtn\n", true, rwField, rwField, true}}},
};

TEST_F(FieldToPropertyDialogTest, TheDefaultsAreRememberedPerLanguage) {
  for (const ConversionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FormStateStore().States().Clear();
    int index = 0;
    for (const ConversionStep& run : c.runs) {
      SCOPED_TRACE(index++);
      // A fresh record for each run, so a remembered choice can only arrive through the stored
      // state.
      TFieldToPropertyOptions options = Options(run.languageKind);
      TScriptedDriver driver(FromUtf8(run.steps));
      EXPECT_EQ(ShowFieldToPropertyOptions(options), run.ok);
      EXPECT_EQ(options.ReadAccess, run.read);
      EXPECT_EQ(options.WriteAccess, run.write);
      EXPECT_EQ(options.IntelliReplaceField, run.intelliReplace);
    }
  }
}

TEST_F(FieldToPropertyDialogTest, TheStoredLinesNameTheAccesses) {
  TFieldToPropertyOptions options = Options(1);
  TScriptedDriver driver(u"click ReadMethodRadio\nclick DefaultBox\nclick OKBtn\n");
  EXPECT_TRUE(ShowFieldToPropertyOptions(options));
  // Only the Pascal read access was changed, but the lines for both languages are written, C# with
  // its built-in rwMethod. The IntelliReplace line has no language prefix.
  EXPECT_EQ(StoredState(),
            u"IntelliReplaceField=True\r\npascal-read=rwMethod\r\npascal-write=rwField\r\ncsharp-read=rwMethod\r\n"
            u"csharp-write=rwMethod\r\n");
  // An unknown name keeps the default; rwCustom shows as None.
  FormStateStore()
      .FindOrAdd(*std::unique_ptr<TFieldToPropertyOptionsForm>(CreateForm<TFieldToPropertyOptionsForm>(nullptr)))
      ->CustomState = u"pascal-read=rwSomething\r\npascal-write=rwCustom\r\nIntelliReplaceField=False\r\n";
  TFieldToPropertyOptions next = Options(1);
  TScriptedDriver second(u"click OKBtn\n");
  EXPECT_TRUE(ShowFieldToPropertyOptions(next));
  // The replaced state no longer holds the rwMethod stored above, so the unreadable name falls
  // back to the built-in rwField. The flag line now stands last instead of first, so lines are
  // found by name and not by position.
  EXPECT_EQ(next.ReadAccess, rwField);
  EXPECT_EQ(next.WriteAccess, rwNone);
  EXPECT_FALSE(next.IntelliReplaceField);
}

}  // namespace
}  // namespace qor

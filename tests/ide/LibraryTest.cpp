// What the library's start fills in: the options dialog's caption and the
// documentation entries, present whether the documents exist or not; the
// editing options classes of the languages, taken out again at the end; the
// explorer's filter handler, whose hooks live from the start to the end;
// the offer of the previous version's settings.
#include <typeinfo>
#include <utility>

#include <gtest/gtest.h>

#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/ModuleEditorOptions.h"
#include "explorer/filters/FilterHandler.h"
#include "foundation/core/UserQuestions.h"
#include "ide/addin/Library.h"
#include "ide/settings/SettingsStore.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

TEST(LibraryTest, TheCaptionAndTheThreeDocumentationEntriesNameTheLibrarysFolder) {
  InitializeLibrary();
  const String folder = SettingsDataFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(OptionsDialogCaption(), u"Qor Lumen properties");
  EXPECT_EQ(DocumentationEntries(), (std::vector<String>{u"User Manual=" + folder + u"qormanual.pdf",
                                                         u"Features Jumpstart=" + folder + u"qor_featurestart.htm",
                                                         u"Jumpstart=" + folder + u"qorjumpstart.html"}));
  EXPECT_FALSE(FileExists(folder + u"qormanual.pdf"));
  FinalizeLibrary();
  EXPECT_TRUE(DocumentationEntries().empty());
}

TEST(LibraryTest, TheStartRegistersTheEditingOptionsOfPascalAndCSharpAndTheEndUndoesIt) {
  // Objects made before the start would keep their class.
  FreeEditorOptions();
  InitializeLibrary();
  EXPECT_NE(dynamic_cast<TQorPascalEditorOptions*>(&EditorOptionsFor(TSourceLanguageKind::lanPascal)), nullptr);
  EXPECT_NE(dynamic_cast<TCSharpEditorOptions*>(&EditorOptionsFor(TSourceLanguageKind::lanCSharp)), nullptr);
  FinalizeLibrary();
  FreeEditorOptions();
  const TModuleEditorOptions& pascal = EditorOptionsFor(TSourceLanguageKind::lanPascal);
  const TModuleEditorOptions& csharp = EditorOptionsFor(TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(typeid(pascal), typeid(TModuleEditorOptions));
  EXPECT_EQ(typeid(csharp), typeid(TModuleEditorOptions));
  FreeEditorOptions();
}

TEST(LibraryTest, TheFilterHandlersHooksLiveFromTheStartToTheEnd) {
  // Two checked radio items of one group: checking one unchecks the other,
  // unless the filter handler's hook keeps the group as it is.
  TMenuItem parent(nullptr);
  auto* first = new TMenuItem(nullptr);
  auto* second = new TMenuItem(nullptr);
  for (TMenuItem* item : {first, second}) {
    item->SetGroupIndex(1);
    item->SetRadioItem(true);
    parent.Add(item);
  }
  const auto checkBoth = [&] {
    first->SetChecked(true);
    second->SetChecked(true);
    return std::make_pair(first->Checked(), second->Checked());
  };
  ASSERT_EQ(FilterHandler(), nullptr);
  InitializeLibrary();
  EXPECT_NE(FilterHandler(), nullptr);
  EXPECT_EQ(checkBoth(), std::make_pair(true, true));
  FinalizeLibrary();
  EXPECT_EQ(FilterHandler(), nullptr);
  second->SetChecked(false);
  EXPECT_EQ(checkBoth(), std::make_pair(false, true));
}

const String kOldSettingsKey = u"\\Software\\Torvanelle\\Ravon\\12.0";
const String kNewSettingsKey = u"\\Software\\Orvel Software\\Qor\\13.0";

void WriteOldSetting() {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kOldSettingsKey + u"\\Explorer", true));
  reg.WriteString(u"Layout", u"tabs");
}

// The copied value, or what is missing.
String NewSetting() {
  TRegistry reg(TRootKey::CurrentUser, true);
  if (!reg.OpenKeyReadOnly(kNewSettingsKey + u"\\Explorer")) return u"<no key>";
  if (!reg.ValueExists(u"Layout")) return u"<no value>";
  return reg.ReadString(u"Layout");
}

TEST(LibraryTest, TheStartOffersThePreviousVersionsSettingsAndCopiesThemOnlyOnYes) {
  struct Case {
    TModalResult answer;
    String expected;
  } cases[] = {{mrYes, u"tabs"}, {mrNo, u"<no key>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << static_cast<int>(c.answer));
    test::HomeScope home;
    FlushRegistryCache();
    WriteOldSetting();
    std::vector<String> questions;
    {
      QuestionHandlerScope handler([&](TDialogRequest& request) {
        questions.push_back(request.caption + u": " + request.text);
        return c.answer;
      });
      InitializeLibrary();
      FinalizeLibrary();
    }
    EXPECT_EQ(questions, (std::vector<String>{u"Qor Lumen: Use Lumen v12 settings?"}));
    EXPECT_EQ(NewSetting(), c.expected);
    FlushRegistryCache();
  }
}

TEST(LibraryTest, WithNoQuestionHandlerTheOfferIsAMessageBoxAndTheHandlerIsLeftUninstalled) {
  test::HomeScope home;
  FlushRegistryCache();
  WriteOldSetting();
  {
    TScriptedDriver driver(u"expect Use Lumen v12 settings?\nanswer No\n");
    InitializeLibrary();
    FinalizeLibrary();
    ASSERT_EQ(driver.Boxes().size(), 1u);
    EXPECT_EQ(driver.Boxes()[0].caption, u"Qor Lumen");
    EXPECT_EQ(NewSetting(), u"<no key>");
    // Asked again at the next start, since the new key is still missing.
    // The start does not leave the dialogs' handler installed: a later
    // question is answered silently, without a box.
    driver.AnswerNextBox(mrYes);
    InitializeLibrary();
    FinalizeLibrary();
    ASSERT_EQ(driver.Boxes().size(), 2u);
    EXPECT_EQ(NewSetting(), u"tabs");
    EXPECT_EQ(AskUser(u"Anything?", TMsgDlgType::mtConfirmation, mbYesNo), mrNo);
    EXPECT_EQ(driver.Boxes().size(), 2u);
  }
  FlushRegistryCache();
}

}  // namespace
}  // namespace qor::test

// The data module's start reads the C# sorting order: a first start writes
// the file with the defaults, a later one reads its values back, and the
// question about missing entries is shown through the dialog service.
#include "ide/commands/RavonDataModule.h"

#include <gtest/gtest.h>

#include <string>

#include "codemodel/base/SourceLanguageKind.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "foundation/core/UserQuestions.h"
#include "ide/settings/RavonOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// The body of the constructor runs after the members are built and the body of the destructor
// before they are destroyed, so the reset, the flush and the freeing of the options all happen
// while home_ is still in place.
class RavonDataModuleTest : public ::testing::Test {
 protected:
  RavonDataModuleTest() { ResetCSSortOrder(); }
  ~RavonDataModuleTest() override {
    ResetCSSortOrder();
    FlushRegistryCache();
    FreeRavonOptions();
  }

  HomeScope home_;
  ManualClock clock_;
  // The loop keeps the address of clock_, so clock_ has to stay declared before it.
  TMainLoop loop_{&clock_};
  TApplication application_;
};

TEST_F(RavonDataModuleTest, TheStartReadsTheCSharpSortingOrderAndAsksThroughTheDialogService) {
  const String file = CSSortOrderFileName();
  ASSERT_FALSE(file.empty());
  // If the file were there already, finding it after the first start would not show that the
  // module wrote it.
  ASSERT_FALSE(FileExists(file));
  {
    // No answers are scripted, and the count of zero shows that a first start with no file asks
    // nothing.
    ScriptedDialogs dialogs;
    TRavonDataModule module;
    EXPECT_EQ(dialogs.Count(), 0);
  }
  ASSERT_TRUE(FileExists(file));
  std::string text = ReadBytes(ToUtf8(file));
  const size_t event = text.find("Event=12,Alpha\r\n");
  ASSERT_NE(event, std::string::npos);
  // The 16 characters are the whole entry, 14 of text plus the line break, so no blank line stays
  // behind and Event is truly absent.
  text.erase(event, 16);
  const size_t method = text.find("Method=9,Alpha");
  ASSERT_NE(method, std::string::npos);
  // The 14 characters of the old entry make way for rank 20, which differs from the 9 written by
  // default, so a 20 found later can come only from the file.
  text.replace(method, 14, "Method=20,Alpha");
  WriteBytes(ToUtf8(file), text);
  // Without this reset the order of the first start could still be in memory, and the checks below
  // would say nothing about the edited file.
  ResetCSSortOrder();
  {
    // The one scripted answer is OK, which applies the incomplete order instead of restoring the
    // setting.
    ScriptedDialogs dialogs{mrOk};
    // A silent handler does not keep the start-up question from the user.
    QuestionHandlerScope silent{TQuestionHandler()};
    TRavonDataModule module;
    ASSERT_EQ(dialogs.Count(), 1);
    // Method is not in the list although its rank changed: an entry counts as missing when its key
    // is absent, not when its value is unusual.
    EXPECT_EQ(dialogs.Texts()[0], u"Error reading C# sorting order definition from\r\n" + file +
                                      u"\r\nThe following entities are missing:\r\nEvent\r\nApply order anyway? "
                                      u"Cancel to restore setting.");
    // After OK the ranks of the file hold: Method has the edited 20, and Event, which had no line,
    // gets the rank for missing kinds.
    EXPECT_EQ(CSKindOrderOf(csikMethod), 20);
    EXPECT_EQ(CSKindOrderOf(csikEvent), kMissingCSRank);
  }
  // Written back with the key present.
  EXPECT_NE(ReadBytes(ToUtf8(file)).find("Event=1234,Alpha"), std::string::npos);
}

// True as soon as one listed hook is set. The list is kept by hand, so a hook added to the struct
// must be added here too, or the checks before and after the module's life will not notice it.
bool AnyHookInstalled(const TModuleEditorHooks& h) {
  return h.ChooseSurroundTemplate || h.EditMultiLineSurround || h.ChooseAttributes || h.ExpandMacros ||
         h.ExpandClassTemplate || h.SnippetCode || h.SearchIdentifier || h.ReverseAssignment || h.MousePosition ||
         h.MakeHistoryItem || h.EditCreationalWizard || h.EditLocalVarData || h.EditFieldToPropertyOptions ||
         h.ExecuteRenameLocalDialog || h.ExecuteOperatorsDialog;
}

TEST_F(RavonDataModuleTest, TheModuleEditorHooksAnswerFromTheAddinsSubsystemsWhileTheModuleLives) {
  // A hook left over from an earlier test would make the same check at the end meaningless.
  ASSERT_FALSE(AnyHookInstalled(ModuleEditorHooks()));
  {
    TRavonDataModule module;
    const TModuleEditorHooks& hooks = ModuleEditorHooks();
    ASSERT_TRUE(hooks.ExpandMacros);
    TStringList macros;
    macros.Add(u"Location=TRoad.Open");
    // The name between the marks is looked up in the list, so Location gives TRoad.Open. The
    // result ends in a line break that the input does not have.
    EXPECT_EQ(hooks.ExpandMacros(u"// TODO -cQo: <!Location!> default body inserted", macros),
              u"// TODO -cQo: TRoad.Open default body inserted\r\n");
    // The predefined snippets of the stores the module started.
    ASSERT_TRUE(hooks.SnippetCode);
    String code;
    EXPECT_TRUE(
        hooks.SnippetCode(TSourceLanguageKind::lanPascal, u"method-implementation", u"Default method body", code));
    EXPECT_EQ(code, u"<!DefaultMethodBody!>");
    EXPECT_TRUE(hooks.SnippetCode(TSourceLanguageKind::lanPascal, u"property-getter", u"Read Code", code));
    EXPECT_EQ(code, u"Result := <!FieldName!>;");
    // The type and the name are the same as in the Pascal call above; the language alone selects
    // the other template.
    EXPECT_TRUE(hooks.SnippetCode(TSourceLanguageKind::lanCSharp, u"property-getter", u"Read Code", code));
    EXPECT_EQ(code, u"return <!FieldName!>;");
    // A marker value: a failed lookup must answer false and also leave the output argument alone.
    // The first call has an unknown name, the second an unknown type.
    code = u"unchanged";
    EXPECT_FALSE(hooks.SnippetCode(TSourceLanguageKind::lanPascal, u"method-implementation", u"No such one", code));
    EXPECT_FALSE(hooks.SnippetCode(TSourceLanguageKind::lanPascal, u"no-such-type", u"Default method body", code));
    EXPECT_EQ(code, u"unchanged");
    ASSERT_TRUE(hooks.MousePosition);
    // The cursor is put at a known place, with X and Y different, so that swapped coordinates
    // would show.
    Screen()->SetCursorPos(TPoint{321, 123});
    TPoint point;
    EXPECT_TRUE(hooks.MousePosition(point));
    EXPECT_EQ(point.X, 321);
    EXPECT_EQ(point.Y, 123);
    ASSERT_TRUE(hooks.MakeHistoryItem);
    // With a null second argument the hook answers null instead of an item.
    EXPECT_EQ(hooks.MakeHistoryItem(u"road.pas", nullptr), nullptr);
    // From here on the hooks are checked only for being installed; they are not called.
    EXPECT_TRUE(hooks.ChooseSurroundTemplate);
    EXPECT_TRUE(hooks.ChooseAttributes);
    EXPECT_TRUE(hooks.EditMultiLineSurround);
    EXPECT_TRUE(hooks.ExpandClassTemplate);
    EXPECT_TRUE(hooks.SearchIdentifier);
  }
  // The end of the module leaves nothing installed.
  EXPECT_FALSE(AnyHookInstalled(ModuleEditorHooks()));
}

// The C# dialogs the module editors reach through hooks: the Change
// Modifiers dialog and the not-implemented notice, installed while the
// module lives.
TEST_F(RavonDataModuleTest, TheCSharpDialogHooksShowTheDialogsWhileTheModuleLives) {
  ASSERT_FALSE(CSharpEditorHooks().ShowNotImplemented);
  {
    TRavonDataModule module;
    ASSERT_TRUE(CSharpEditorHooks().EditModifiers);
    // Both sets go in and come back changed, so they start with a value that the dialog's result
    // must replace.
    TCSModifiers modifiers{csStatic};
    TCSModifiers mask{csStatic};
    {
      // The steps must be queued before the call that opens the dialog. The block ends this driver
      // before the next one is made, and no pending steps means that both the choice and the click
      // found their controls.
      TScriptedDriver driver(u"choose VisibilityCombo public\nclick OKBtn\n");
      EXPECT_TRUE(CSharpEditorHooks().EditModifiers(clClass, modifiers, mask));
      EXPECT_EQ(driver.PendingSteps(), 0);
    }
    // Static is gone from both sets: the modifiers hold the chosen visibility, and the mask names
    // the whole access group as what was edited.
    EXPECT_EQ(modifiers, TCSModifiers{csPublic});
    EXPECT_EQ(mask, kCSAccessModifiers);
    ASSERT_TRUE(CSharpEditorHooks().ShowNotImplemented);
    TScriptedDriver driver(u"click OKBtn\n");
    CSharpEditorHooks().ShowNotImplemented(u"Rename");
    EXPECT_EQ(driver.PendingSteps(), 0);
    ASSERT_EQ(driver.ShownTexts().size(), 1u);
    // A search for the text at position 0 only tests the beginning, so whatever follows the first
    // sentence of the notice is left open.
    EXPECT_EQ(driver.ShownTexts()[0].rfind(u"Rename\r\nThis C# operation is not supported in this version.", 0), 0u);
  }
  EXPECT_FALSE(CSharpEditorHooks().ShowNotImplemented);
  EXPECT_FALSE(CSharpEditorHooks().EditModifiers);
}

// The module fills hooks that are empty and leaves a set one alone. At its end the state from
// before returns, both the set hook and the empty ones.
TEST_F(RavonDataModuleTest, AHookInstalledBeforeTheModuleStaysAndTheOnesBeforeComeBackAtItsEnd) {
  TModuleEditorHooks doubles;
  doubles.ExpandMacros = [](const String&, const TStrings&) { return String(u"double"); };
  // The scope is declared outside the module's block, so the double is in place before the module
  // starts and still there after it ends.
  TModuleEditorHooksScope scope(doubles);
  {
    TRavonDataModule module;
    EXPECT_EQ(ModuleEditorHooks().ExpandMacros(u"<!x!>", TStringList()), u"double");
    EXPECT_TRUE(ModuleEditorHooks().SnippetCode);
  }
  EXPECT_EQ(ModuleEditorHooks().ExpandMacros(u"<!x!>", TStringList()), u"double");
  EXPECT_FALSE(ModuleEditorHooks().SnippetCode);
  EXPECT_FALSE(ModuleEditorHooks().MousePosition);
}

}  // namespace
}  // namespace qor::test

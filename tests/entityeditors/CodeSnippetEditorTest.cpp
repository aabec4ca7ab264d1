// The code snippet editors driven as a user would: the control rules of the
// snippet dialog, its OK checks and what it writes back, and the tree of
// the type dialog with its commands, whose changes reach the bound combos
// at once and the snippet file at the next save.
#include "entityeditors/snippets/CodeSnippetEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entityeditors/snippets/CodeSnippetsFrame.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "wizards/snippets/QorCodeSnippets.h"

namespace qor {
namespace {

// A combo as the snippet binding sees one.
class TListCombo final : public TSnippetCombo {
 public:
  // Replaces the list and leaves index_ alone, so a selection changes only through SetItemIndex or
  // the field itself.
  void SetItems(const std::vector<String>& items) override { items_ = items; }
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  String Item(int index) const override { return items_.at(static_cast<size_t>(index)); }
  int ItemIndex() const override { return index_; }
  void SetItemIndex(int index) override { index_ = index; }
  void SetDropDownList(int) override {}
  std::vector<String> items_;
  int index_ = -1;
};

// Runs each test on a fresh set of snippet stores and on one Pascal snippet type, kept in type_.
// The type is found through its store, so it is looked up again in every SetUp.
class CodeSnippetEditorTest : public testing::Test {
 protected:
  // The editors are registered before the snippets are set up, and TearDown goes the other way
  // round. Home, main loop and application are members, so they are still there when TearDown
  // runs.
  void SetUp() override {
    InitEditorFactory();
    FormStateStore().States().Clear();
    RegisterCodeSnippetEditors();
    InitCodeSnippets();
    InitQorCodeSnippets();
    // Store 1 is the Pascal one and store 2 the C# one, as the option pages at the end of this
    // file show.
    type_ = CodeSnippetStores()->StoreFor(1).FindSnippetType(kMethodImplementationSnippets);
    ASSERT_NE(type_, nullptr);
  }
  void TearDown() override {
    DoneCodeSnippets();
    DoneEntityEditors();
    DoneEditorFactory();
  }
  // Gives the texts of the message boxes in the order they came up, so a test can compare the
  // whole sequence, including that there was none.
  std::vector<String> Boxes(const TScriptedDriver& driver) const {
    std::vector<String> boxes;
    for (const TDialogRequest& box : driver.Boxes()) boxes.push_back(box.text);
    return boxes;
  }
  // Creates the snippet through the dialog, so it passes the same checks as a user's. Name and
  // code become part of a script and are subject to its escapes, and the driver must be there
  // before AddNew opens the dialog.
  TCodeSnippet& Custom(StringView name, StringView code) {
    TScriptedDriver driver(u"type NameEdit " + String(name) + u"\ntype CodeMemo " + String(code) + u"\nclick OKBtn\n");
    TCodeSnippet* snippet = type_->AddNew();
    EXPECT_NE(snippet, nullptr);
    return *snippet;
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  TCodeSnippetType* type_ = nullptr;
};

// One row of the rules: the stored state and the Override box go in, and the state that results
// from both comes out with what each control then allows.
struct ControlsCase {
  TCodeSnippetState stored;
  bool checked;
  TCodeSnippetState effective;
  bool nameReadOnly, overrideEnabled, codeReadOnly, macrosEnabled, okEnabled;
};

TEST_F(CodeSnippetEditorTest, TheControlsFollowTheEffectiveState) {
  // For a custom snippet the box has no say, so its two rows agree. A predefined one has OK
  // disabled until the box is checked; then its code opens up while the name stays read-only.
  const ControlsCase cases[] = {
      {cssCustom, false, cssCustom, false, false, false, true, true},
      {cssCustom, true, cssCustom, false, false, false, true, true},
      {cssPredefined, false, cssPredefined, true, true, true, false, false},
      {cssPredefined, true, cssOverride, true, true, false, true, true},
      {cssOverride, true, cssOverride, true, true, false, true, true},
      // An override can be turned back: OK stays available.
      {cssOverride, false, cssPredefined, true, true, true, false, true},
  };
  for (const ControlsCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + (c.checked ? " checked" : " unchecked"));
    // The rules are a function of two values and need no form, so every combination can be tried
    // directly.
    const TCodeSnippetControls s = CodeSnippetControls(c.stored, c.checked);
    EXPECT_EQ(s.effective, c.effective);
    EXPECT_EQ(s.nameReadOnly, c.nameReadOnly);
    EXPECT_EQ(s.overrideEnabled, c.overrideEnabled);
    EXPECT_EQ(s.codeReadOnly, c.codeReadOnly);
    EXPECT_EQ(s.macrosEnabled, c.macrosEnabled);
    EXPECT_EQ(s.okEnabled, c.okEnabled);
  }
}

TEST_F(CodeSnippetEditorTest, APredefinedSnippetIsEditedOnlyOnceOverridden) {
  TCodeSnippet* snippet = type_->FindSnippet(u"Call inherited / base method");
  ASSERT_NE(snippet, nullptr);
  {
    // The block ends the life of this form and its driver before the second driver below is
    // created.
    TQoCodeSnippetForm form(nullptr);
    form.LoadItem(*snippet);
    EXPECT_TRUE(form.CodeMemo()->ReadOnly());
    EXPECT_TRUE(form.NameEdit()->ReadOnly());
    EXPECT_FALSE(form.OkBtn()->Enabled());
    EXPECT_FALSE(form.MacrosBtn()->Enabled());
    EXPECT_EQ(form.TypeEdit()->Text(), u"method-implementation");
    // Setting the box from code must update the other controls at once, with no dialog running.
    form.OverrideBox()->SetChecked(true);
    EXPECT_FALSE(form.CodeMemo()->ReadOnly());
    EXPECT_TRUE(form.OkBtn()->Enabled());
    EXPECT_TRUE(form.MacrosBtn()->Enabled());
    TScriptedDriver driver(u"click CancelBtn\n");
    EXPECT_FALSE(form.ExecuteItem());
    // The box was checked when Cancel came, yet the snippet is unchanged: the override reaches it
    // with OK and not before.
    EXPECT_EQ(snippet->State(), cssPredefined);
  }
  // Ctrl+A selects the predefined code so that the typed text replaces it instead of joining it.
  TScriptedDriver driver(u"click OverrideBox\nfocus CodeMemo\nkey Ctrl+A\ntype CodeMemo inherited;\nclick OKBtn\n");
  EXPECT_TRUE(snippet->Edit());
  EXPECT_EQ(snippet->State(), cssOverride);
  EXPECT_EQ(snippet->Code(), u"inherited;");
  EXPECT_TRUE(Boxes(driver).empty());
}

TEST_F(CodeSnippetEditorTest, TurningAnOverrideBackKeepsTheCodeUntilRestart) {
  TCodeSnippet* snippet = type_->FindSnippet(u"Call inherited / base method");
  ASSERT_NE(snippet, nullptr);
  // The override is set up directly on the snippet, so the driver records nothing but the box of
  // the one edit that follows.
  snippet->SetCode(u"inherited Changed;");
  snippet->SetState(cssOverride);
  TScriptedDriver driver(u"click OverrideBox\nclick OKBtn\n");
  EXPECT_TRUE(snippet->Edit());
  EXPECT_EQ(Boxes(driver), (std::vector<String>{kPredefinedRestoredAfterRestart}));
  EXPECT_EQ(snippet->State(), cssPredefined);
  // State and code part ways here: the snippet counts as predefined again while it still carries
  // the changed code, which is what the message box tells the user.
  EXPECT_EQ(snippet->Code(), u"inherited Changed;");
}

// One way through OK: the script, whether a snippet results and the boxes expected in their order.
struct OkCase {
  const char* title;
  const char* steps;
  bool ok;
  std::vector<const Char*> boxes;
};

TEST_F(CodeSnippetEditorTest, OkChecksTheNameTheEmptyCodeAndTheIndentation) {
  // Gives the row with a taken name something to collide with. That row types it in small letters,
  // so the comparison has to ignore case.
  Custom(u"Taken", u"Exit;");
  // In these steps \s stands for a blank and \n for a line break. The first row wraps Log in
  // blanks, which must be trimmed from the stored name. A lone line break still counts as empty
  // code. Two lines indented with blanks bring up one warning, not two. After a refusal the dialog
  // is still open, so those scripts need a click on Cancel.
  const OkCase cases[] = {
      {"a name and code", "type NameEdit \\sLog\\s\ntype CodeMemo Log;\nclick OKBtn\n", true, {}},
      {"no name",
       "type CodeMemo Log;\nclick OKBtn\nanswer OK\nclick CancelBtn\n",
       false,
       {u"Unnamed code snippet not allowed"}},
      {"a name taken",
       "type NameEdit taken\ntype CodeMemo Log;\nclick OKBtn\nanswer OK\nclick CancelBtn\n",
       false,
       {u"A code snippet named \"taken\" already exists"}},
      {"empty code accepted",
       "type NameEdit Log\ntype CodeMemo \\n\nclick OKBtn\nanswer OK\n",
       true,
       {kEmptyCodeFragment}},
      {"empty code refused",
       "type NameEdit Log\nclick OKBtn\nanswer Cancel\nclick CancelBtn\n",
       false,
       {kEmptyCodeFragment}},
      {"blank indentation, asked once",
       "type NameEdit Log\ntype CodeMemo begin\\n  A;\\n\\s\\sB;\\nend;\nclick OKBtn\nanswer OK\n",
       true,
       {kUseTabsWarning}},
      {"blank indentation refused",
       "type NameEdit Log\ntype CodeMemo \\sA;\nclick OKBtn\nanswer Cancel\nclick CancelBtn\n",
       false,
       {kUseTabsWarning}},
  };
  for (const OkCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Counted anew for each row, so the check states the change made by that row: one more after
    // OK, none after a refusal.
    const int count = type_->SnippetCount();
    TScriptedDriver driver(FromUtf8(c.steps));
    TCodeSnippet* snippet = type_->AddNew();
    EXPECT_EQ(snippet != nullptr, c.ok);
    EXPECT_EQ(type_->SnippetCount(), count + (c.ok ? 1 : 0));
    std::vector<String> expected(c.boxes.begin(), c.boxes.end());
    EXPECT_EQ(Boxes(driver), expected);
    if (snippet) {
      EXPECT_EQ(snippet->Name(), u"Log");
      EXPECT_EQ(snippet->State(), cssCustom);
      // Rows that succeed all create Log, so each has to remove it again or the next would be
      // refused for a name already taken.
      type_->DeleteSnippet(snippet);
    }
  }
}

TEST_F(CodeSnippetEditorTest, TheMacrosButtonInsertsTheTagAtTheCaret) {
  // Typing leaves the caret behind Log( and the chosen macro goes in there, which gives
  // Log(<!MemberName!> with no closing bracket.
  TScriptedDriver driver(u"type NameEdit Trace\ntype CodeMemo Log(\nclick MacrosBtn\npopup MemberName\nclick OKBtn\n");
  TCodeSnippet* snippet = type_->AddNew();
  ASSERT_NE(snippet, nullptr);
  EXPECT_EQ(snippet->Code(), u"Log(<!MemberName!>");
  ASSERT_EQ(driver.Popups().size(), 1u);
  EXPECT_EQ(driver.Popups().front().items.front(), u"Classname");
  EXPECT_EQ(driver.Popups().front().items.back(), u"Cancel");
}

TEST_F(CodeSnippetEditorTest, TheTypeDialogsCommandsChangeTheStoreAndTheCombosAtOnce) {
  TListCombo combo;
  // Attaching fills the combo at once, so the count taken next already includes the existing
  // snippets.
  CodeSnippetStores()->StoreFor(1).AttachCombo(kMethodImplementationSnippets, combo);
  const int before = combo.ItemCount();
  // One script serves two dialogs: Insert and Ctrl+D in the tree each open the snippet dialog, the
  // lines after them fill it in, and its OK leads back to the tree. Ctrl+Up then moves the
  // duplicate, which is the snippet selected at that point.
  TScriptedDriver driver(
      u"key Insert\n"
      u"type NameEdit Trace\ntype CodeMemo Trace;\nclick OKBtn\n"
      u"key Ctrl+D\n"
      u"type NameEdit Trace twice\nclick OKBtn\n"
      u"key Ctrl+Up\n"
      u"click CloseBtn\n");
  EXPECT_TRUE(type_->Edit());
  ASSERT_EQ(combo.ItemCount(), before + 2);
  // The duplicate moved up before the snippet it copies.
  ASSERT_EQ(type_->SnippetCount(), 4);
  EXPECT_EQ(type_->Snippet(2)->Name(), u"Trace twice");
  // The script typed no code for the duplicate, so this text was copied from the original.
  EXPECT_EQ(type_->Snippet(2)->Code(), u"Trace;");
  EXPECT_EQ(type_->Snippet(3)->Name(), u"Trace");
  // The combo has one entry ahead of the snippets, so snippet 2 is found at index 3.
  EXPECT_EQ(combo.Item(3), u"Trace twice");
  // Closing the type dialog changes the store in memory and marks it, but does not write the file.
  EXPECT_TRUE(CodeSnippetStores()->StoreFor(1).Modified());
  // The next save writes them.
  CodeSnippetStores()->SaveAll();
  const std::string file = test::ReadBytes(ToUtf8(CodeSnippetStores()->StoreFor(1).FileName()));
  EXPECT_NE(file.find("name=\"Trace twice\" code=\"Trace;\" state=\"custom\""), std::string::npos) << file;
}

TEST_F(CodeSnippetEditorTest, TheFrameRenamesAndDeletesCustomSnippetsOnly) {
  TCodeSnippet& custom = Custom(u"Trace", u"Trace;");
  TQoCodeSnippetTypeForm form(nullptr);
  form.LoadItem(*type_);
  TQoCodeSnippetsFrame& frame = *form.Frame();
  EXPECT_EQ(frame.Tree()->Items().RootCount(), 1);
  // Four nodes: the type itself as root, the two predefined snippets and the custom one.
  EXPECT_EQ(frame.Tree()->Items().Count(), 4);

  frame.SelectSnippet(type_->FindSnippet(u"Default method body"));
  frame.UpdateActions();
  EXPECT_FALSE(frame.RenameAction()->Enabled());
  EXPECT_FALSE(frame.DeleteAction()->Enabled());
  // This snippet is the first of its type, so there is nothing above it to move past, whereas the
  // custom one further down is the last and cannot move down.
  EXPECT_FALSE(frame.MoveUpAction()->Enabled());
  EXPECT_TRUE(frame.MoveDownAction()->Enabled());
  // The tree itself must refuse the edit too, since it can be started without going through the
  // rename action.
  EXPECT_FALSE(frame.Tree()->StartEdit(frame.Tree()->Selected()));

  frame.SelectSnippet(&custom);
  EXPECT_TRUE(frame.RenameAction()->Enabled());
  EXPECT_FALSE(frame.MoveDownAction()->Enabled());
  frame.RenameSnippet();
  ASSERT_TRUE(frame.Tree()->IsEditing());
  // While the node is edited the shortcuts step aside.
  EXPECT_EQ(frame.DeleteAction()->ShortCut(), scNone);
  // A name taken is refused with its message and the edit stays open.
  frame.Tree()->EndEdit(u"Default method body");
  EXPECT_TRUE(frame.Tree()->IsEditing());
  EXPECT_EQ(frame.Tree()->EditText(), u"Default method body");
  // The refusal travels as an exception that the application handles, so it is looked up there and
  // not caught around EndEdit.
  ASSERT_FALSE(app_.HandledExceptions().empty());
  EXPECT_EQ(app_.HandledExceptions().back(), u"A code snippet named \"Default method body\" already exists");
  frame.Tree()->EndEdit(u"Trace all");
  EXPECT_FALSE(frame.Tree()->IsEditing());
  EXPECT_EQ(custom.Name(), u"Trace all");
  // With the edit closed the shortcut must come back, or the Delete key would stay dead in the
  // tree.
  EXPECT_EQ(frame.DeleteAction()->ShortCut(), VK_DELETE);
  EXPECT_EQ(frame.Tree()->Selected()->Text(), u"Trace all");

  frame.DeleteSnippet();
  // The reference custom must not be used after the deletion, so the check looks the snippet up by
  // name. The tree falls from four nodes to three.
  EXPECT_EQ(type_->FindSnippet(u"Trace all"), nullptr);
  EXPECT_EQ(frame.Tree()->Items().Count(), 3);
}

TEST_F(CodeSnippetEditorTest, TheOptionPagesShowEveryTypeOfTheirLanguage) {
  // The number selects the language whose types the page lists. No dialog is opened; the trees are
  // read straight after construction.
  TCodeSnippetsOptionsPage pascal(nullptr, 1);
  TCodeSnippetsOptionsPage csharp(nullptr, 2);
  EXPECT_EQ(pascal.Caption(), kCodeSnippetsCaption);
  EXPECT_EQ(pascal.Category(), u"Pascal");
  EXPECT_EQ(csharp.Category(), u"C#");
  std::vector<String> types;
  for (int i = 0; i < pascal.Frame()->Tree()->Items().RootCount(); ++i)
    types.push_back(pascal.Frame()->Tree()->Items().Root(i)->Text());
  EXPECT_EQ(types, (std::vector<String>{u"property-getter", u"property-setter", u"method-implementation"}));
  // Root(1) is the second type in the C# tree, and its first child is that type's first snippet.
  EXPECT_EQ(csharp.Frame()->Tree()->Items().Root(1)->GetFirstChild()->Text(), u"Write Code");
}

}  // namespace
}  // namespace qor

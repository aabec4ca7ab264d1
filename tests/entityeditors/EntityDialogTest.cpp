/*
 * Checks how Edit on an item finds an editor by its kind number, runs a dialog and copies the
 * entries back. The tests register small editor classes built on the shared and per-call
 * templates, queue user steps in a scripted driver and then call Edit, so the driver has to exist
 * before that call. Load, validation and save meet in one test dialog, whose counters show which
 * steps ran and how many forms are alive. The factory, the form states, the shared form and the
 * list of opened kinds outlast a single edit, so the fixture sets up and clears such state around
 * each test.
 */
#include "entityeditors/dialogs/EntityDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// An editable with one name, edited by kind 900.
class TNamed : public TEditable {
  QOR_PERSISTENT_CLASS(TNamed)

 public:
  uint16_t EditorId() const override { return ekParameterWizard; }
  String name = u"Original";
};

// Has the same kind as TNamed but is another class: the factory finds the same editor for it, and
// the cast to TNamed then has to fail.
class TOther : public TEditable {
  QOR_PERSISTENT_CLASS(TOther)

 public:
  uint16_t EditorId() const override { return ekParameterWizard; }
};

// A dialog with a name edit that refuses names with a blank, and an
// options check box whose state is kept as "ShowOptions".
class TNameDialog : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TNameDialog)

 public:
  explicit TNameDialog(TComponent* owner) : TEntityDialog(owner) {
    SetName(u"NameDialog");
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    SetBounds(0, 0, 300, 200);
    nameEdit = Make<TEdit>(this, this, u"NameEdit", 8, 8, 200, 21);
    nameEdit->SetTabStop(true);
    // Counts changes made under the loading flag and ignores the ones typed by a user, so a test
    // can tell the two apart.
    nameEdit->OnChange = [this](TObject*) {
      if (Loading()) ++changesWhileLoading;
    };
    options = Make<TCheckBox>(this, this, u"OptionsBox", 8, 40, 200, 17);
    auto* ok = Make<TButton>(this, this, u"OkButton", 8, 120, 75, 25);
    ok->SetModalResult(mrOk);
    // The default button answers Enter, which lets a script confirm with a key instead of a click.
    ok->SetDefault(true);
    auto* cancel = Make<TButton>(this, this, u"CancelButton", 90, 120, 75, 25);
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    ++created;
  }
  ~TNameDialog() override { --created; }

  TEdit* nameEdit;
  TCheckBox* options;
  int changesWhileLoading = 0;
  int updates = 0;
  // The number of dialogs alive now, not of all ever made: the destructor takes one off, so 0
  // means that none is left.
  static inline int created = 0;

 protected:
  void LoadFromItem(TEditable& item) override { nameEdit->SetText(CastEditable<TNamed>(item).name); }
  // Refuses by throwing. This runs before SaveToItem, so a refused name never reaches the item:
  // "Ne w" has a blank at index 2 and throws, "NewName" has none and passes.
  void ValidateEntries() override {
    if (nameEdit->Text().find(u' ') != String::npos) {
      throw EQoToolsException(u"\"" + nameEdit->Text() + u"\" is not a valid identifier");
    }
  }
  void SaveToItem(TEditable& item) override { CastEditable<TNamed>(item).name = nameEdit->Text(); }
  void UpdateControls() override { ++updates; }
  void ApplyCustomState(const TStrings& state) override {
    // CustomStateFlag reads a missing key as true, so the box starts checked when nothing was
    // stored.
    options->SetChecked(CustomStateFlag(state, kShowOptionsStateKey));
  }
  // Writes the key that ApplyCustomState reads, for example "ShowOptions=False"; the two must stay
  // in step or the box loses its state.
  void CollectCustomState(TStrings& state) const override {
    state.Add(String(kShowOptionsStateKey) + u"=" + (options->Checked() ? u"True" : u"False"));
  }
};

class TNameEditor : public TSharedDialogEditor<TNamed, TNameDialog> {
 public:
  // The record handed to the factory, which finds it by the kind. Tests compare the address of
  // this static, so it identifies the class.
  static constexpr TQoEditorClass kClass{u"TNameEditor", ekParameterWizard, &ConstructEditor<TNameEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

class TPerCallNameEditor : public TPerCallDialogEditor<TNamed, TNameDialog> {
 public:
  static constexpr TQoEditorClass kClass{u"TPerCallNameEditor", ekParameterWizard,
                                         &ConstructEditor<TPerCallNameEditor>};
  using TPerCallDialogEditor::TPerCallDialogEditor;
};

// Editors that only record which kind was asked for.
std::vector<uint16_t> g_opened;
// Each kind gives a separate class with its own kClass, so two kinds can be registered side by
// side.
template <uint16_t Kind>
class TRecordingEditor : public TQoEditor {
 public:
  static constexpr TQoEditorClass kClass{u"TRecordingEditor", Kind, &ConstructEditor<TRecordingEditor>};
  // The cast is made for its check alone: an item that is no TMethodItem is refused here.
  explicit TRecordingEditor(TEditable& editable) : TQoEditor(editable) { CastEditable<TMethodItem>(editable); }
  bool Execute() override {
    g_opened.push_back(Kind);
    return false;
  }
};

class EntityDialogTest : public ::testing::Test {
 protected:
  // The factory comes first because editors are registered in it. Clearing the form states keeps a
  // stored size or check box from steering the next test.
  EntityDialogTest() {
    InitEditorFactory();
    InitSourceLanguages();
    FormStateStore().States().Clear();
  }
  // Editors are taken out while the factory still exists, so it is shut down last.
  ~EntityDialogTest() override {
    DoneEntityEditors();
    DoneSourceLanguages();
    DoneEditorFactory();
    g_opened.clear();
  }
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
};

TEST_F(EntityDialogTest, AKindWithoutEditorShowsTheDefaultMessageAndConfirms) {
  ScriptedDialogs dialogs;
  // Turns questions into dialogs, which ScriptedDialogs can record; the former handler is put back
  // at the end.
  TQuestionHandler previous = SetQuestionHandler(RouteQuestionsToDialogs());
  TModuleItem module;
  EXPECT_EQ(module.EditorId(), ekModule);
  // With no editor for the kind, Edit shows a message and still returns true, as after OK.
  EXPECT_TRUE(module.Edit());
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_EQ(dialogs.Shown()[0].text, kNoEditorFound);
  EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtInformation);
  SetQuestionHandler(previous);
}

TEST_F(EntityDialogTest, ASecondClassForAKindIsIgnored) {
  RegisterEntityEditor(TNameEditor::kClass);
  RegisterEntityEditor(TPerCallNameEditor::kClass);
  int index = -1;
  // Both records carry the same kind; the lookup returns the one registered first.
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekParameterWizard, index), &TNameEditor::kClass);
  // Shut-down takes out what this folder registered.
  DoneEntityEditors();
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekParameterWizard, index), nullptr);
}

TEST_F(EntityDialogTest, ARefusedOkKeepsTheDialogOpenAndCancelLeavesTheItem) {
  RegisterEntityEditor(TNameEditor::kClass);
  TNamed item;
  // The OK click makes the rule throw, the expect step takes up the message, and only Cancel ends
  // the dialog.
  TScriptedDriver driver(
      u"type NameEdit Ne w\n"
      u"click OkButton\n"
      u"expect \"Ne w\" is not a valid identifier\n"
      u"click CancelButton\n");
  EXPECT_FALSE(item.Edit());
  EXPECT_EQ(item.name, u"Original");
  // Peek returns null when there is no form, whereas Get makes one.
  TNameDialog* form = TNameEditor::SharedForm().Peek();
  ASSERT_NE(form, nullptr);
  // The dialog stayed open with what was typed, and forgot the item.
  EXPECT_EQ(form->nameEdit->Text(), u"Ne w");
  // The shared form outlives the local item, so a pointer kept here would dangle.
  EXPECT_EQ(form->Item(), nullptr);
  EXPECT_EQ(form->ModalResult(), mrNone);
  EXPECT_EQ(app_.HandledExceptions(), (std::vector<String>{u"\"Ne w\" is not a valid identifier"}));
}

TEST_F(EntityDialogTest, OkCopiesBackOnlyAfterEveryRulePassed) {
  RegisterEntityEditor(TNameEditor::kClass);
  TNamed item;
  // The first Enter is refused because of the blank. Ctrl+A selects the old text so that "NewName"
  // replaces it, and the second Enter confirms.
  TScriptedDriver driver(
      u"type NameEdit Ne w\n"
      u"key Enter\n"
      u"key Ctrl+A\n"
      u"type NameEdit NewName\n"
      u"key Enter\n");
  EXPECT_TRUE(item.Edit());
  EXPECT_EQ(item.name, u"NewName");
  TNameDialog* form = TNameEditor::SharedForm().Peek();
  // Loading ran the change handler under the loading flag, then one update.
  EXPECT_EQ(form->updates, 1);
  EXPECT_EQ(form->changesWhileLoading, 1);
  EXPECT_FALSE(form->Loading());
}

TEST_F(EntityDialogTest, TheSharedDialogKeepsItsSizeAndFoldedGroups) {
  RegisterEntityEditor(TNameEditor::kClass);
  TNamed item;
  {
    TScriptedDriver driver(u"click OptionsBox\nclick CancelButton\n");
    TNameDialog& form = TNameEditor::SharedForm().Get();
    EXPECT_TRUE(form.options->Checked());  // no stored state: every key true
    // Sizes the form before it is shown; the width of 420 and height of 260 have to survive the
    // edit.
    form.SetBounds(100, 120, 420, 260);
    EXPECT_FALSE(item.Edit());
  }
  TNameDialog* first = TNameEditor::SharedForm().Peek();
  // Cancel drops the entries for the item, but the state of the dialog itself stays.
  EXPECT_FALSE(first->options->Checked());
  // Showing centred it on the screen, keeping the size.
  TRect closed = first->BoundsRect();
  EXPECT_EQ(closed.Width(), 420);
  EXPECT_EQ(closed.Height(), 260);
  // The same form comes back for the next edit.
  {
    TScriptedDriver driver(u"click CancelButton\n");
    EXPECT_FALSE(item.Edit());
  }
  EXPECT_EQ(TNameEditor::SharedForm().Peek(), first);
  // A new form (after the shared forms were freed) restores size and state.
  FreeSharedEntityForms();
  EXPECT_EQ(TNameEditor::SharedForm().Peek(), nullptr);
  EXPECT_EQ(TNameDialog::created, 0);
  TNameDialog& second = TNameEditor::SharedForm().Get();
  // Compares with the copied rectangle, since first points to a freed form by now.
  EXPECT_EQ(second.BoundsRect(), closed);
  EXPECT_EQ(second.Position(), TPosition::poDesigned);
  EXPECT_FALSE(second.options->Checked());
  // A form its owner freed is not reused.
  delete &second;
  EXPECT_EQ(TNameEditor::SharedForm().Peek(), nullptr);
}

TEST_F(EntityDialogTest, APerCallDialogIsFreedAfterEachEdit) {
  RegisterEntityEditor(TPerCallNameEditor::kClass);
  TNamed item;
  // The \s step text types a blank, so the name becomes "Per call" and OK is refused.
  TScriptedDriver driver(u"type NameEdit Per\\scall\nclick OkButton\nclick CancelButton\n");
  EXPECT_FALSE(item.Edit());
  EXPECT_EQ(TNameDialog::created, 0);
  EXPECT_EQ(item.name, u"Original");
}

TEST_F(EntityDialogTest, AnEditableOfAnotherClassIsAnInvalidCast) {
  RegisterEntityEditor(TNameEditor::kClass);
  ScriptedDialogs dialogs;
  TOther other;
  // The exception leaves Edit before a dialog is shown or a shared form is made.
  EXPECT_THROW(other.Edit(), EInvalidCast);
  EXPECT_EQ(dialogs.Count(), 0);
  EXPECT_EQ(TNameEditor::SharedForm().Peek(), nullptr);
}

TEST_F(EntityDialogTest, AMethodOpensTheDialogOfItsModulesLanguage) {
  RegisterEntityEditor(TRecordingEditor<ekMethod>::kClass);
  RegisterEntityEditor(TRecordingEditor<ekCSMethod>::kClass);
  // The method's module decides the language, so the same Edit call leads to ekCSMethod for C# and
  // to ekMethod for Pascal.
  for (TSourceLanguageKind language : {TSourceLanguageKind::lanCSharp, TSourceLanguageKind::lanPascal}) {
    TModuleItem module;
    module.SetLanguageKind(language);
    auto* method = module.Add<TMethodItem>();
    method->SetName(u"Run");
    EXPECT_FALSE(method->Edit());
  }
  EXPECT_EQ(g_opened, (std::vector<uint16_t>{ekCSMethod, ekMethod}));
}

TEST_F(EntityDialogTest, CustomStateFlags) {
  struct Case {
    const Char* lines;
    bool expected;
  } cases[] = {
      {u"", true},
      {u"ShowOptions=False", false},
      {u"showoptions=false", false},
      {u"ShowOptions=True", true},
      {u"ShowOptions=maybe", true},
      {u"Implementation=False", true},
  };
  // Key and value are compared without regard to case, and "False" is the one value here that
  // gives false. A missing key, "maybe" or a False under another key all give true.
  for (const Case& c : cases) {
    TStringList state;
    state.SetText(c.lines);
    EXPECT_EQ(TEntityDialog::CustomStateFlag(state, kShowOptionsStateKey), c.expected) << ToUtf8(c.lines);
  }
}

}  // namespace
}  // namespace qor

/*
 * Drives the method editor dialog with scripts of user steps and checks what it writes back to a
 * method item. A test makes an item with NewItem, sets its starting values and hands it to Run,
 * which installs a driver, calls Edit and keeps the shown texts and popups. The form is shared
 * between edits, so Form() after a run gives the controls as the last edit left them. Tests that
 * type a parameter list first call HideParamWizard or click the wizard's toggle, because the
 * parameters combo is locked while the wizard shows. A few tests load an item straight into the
 * form and never show it.
 */
#include "entityeditors/dialogs/MethodEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"
#include "wizards/snippets/CodeSnippets.h"
#include "wizards/snippets/QorCodeSnippets.h"

namespace qor {
namespace {

// Brings texts to UTF-8 so that they compare with narrow literals and print readably when a check
// fails.
std::string U8(StringView s) { return ToUtf8(s); }

class MethodEditorTest : public ::testing::Test {
 protected:
  // Puts the process-wide state at a known start: language mode, snippets, form states and combo
  // history would otherwise carry over from an earlier test. The factory is there before
  // InitEntityEditors runs, as that call registers editors in it. The module is Pascal and holds
  // one class, TRoad, the default owner of new items.
  MethodEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    InitCodeSnippets();
    InitQorCodeSnippets();
    FormStateStore().States().Clear();
    InitEntityEditors();
    ClearParametersComboHistory();
    module_.SetLanguageKind(TSourceLanguageKind::lanPascal);
    owner_ = module_.Add<TClassItem>();
    owner_->SetName(u"TRoad");
  }
  ~MethodEditorTest() override {
    // The items go first, while the module, the editors and the languages they were used with
    // still exist. The language mode is then set back because several tests change it.
    items_.clear();
    DoneEntityEditors();
    DoneCodeSnippets();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // The state a user leaves who hid the parameter wizard to type the list.
  void HideParamWizard() {
    auto* state = new TFormState;
    state->Key = u"TQoMethodEditorForm";
    // The other keys are left out on purpose: a key that is missing reads as true, so the
    // remaining groups stay open.
    state->CustomState = u"ParamWizard=False\r\n";
    state->Width = 600;
    state->Height = 560;
    FormStateStore().States().Add(state);
  }

  // A new method of owner as the module editor's Add Method fills it.
  TMethodInfoItem& NewItem(TMethodInfoMode mode = mimNew, TCodeItem* owner = nullptr) {
    // The mode steers the dialog: mimEdit stands for a method that exists already, and
    // mimExtracted brings up the controls for extraction. Without an owner the item goes to TRoad.
    auto* item = (owner != nullptr ? owner : owner_)->Add<TMethodInfoItem>(false, mode);
    item->SetName(u"NewMethod");
    item->SetVisibility(scPublic);
    item->BodySnippet = kDefaultMethodBodySnippet;
    // The vector owns the item, so pop_back deletes it. The returned reference stays valid while
    // the vector grows, because the items are held by pointer, but not beyond such a pop_back.
    items_.emplace_back(item);
    return *item;
  }

  // Edits item with the steps of script; the driver must use them all.
  bool Run(TMethodInfoItem& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    // An exception out of Edit is turned into a test failure, so the checks on the driver below
    // still run and show where the script stopped.
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    // Steps left over mean that the dialog closed earlier than the script expected, which the
    // result of Edit alone would not show.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    // Copied out because the driver ends with this method. Each run replaces the texts and popups
    // of the one before.
    shown_ = driver.ShownTexts();
    popups_ = driver.Popups();
    return ok;
  }

  // Makes the form when there is none yet, so it can be used without an edit before it.
  TQoMethodEditorForm& Form() { return TMethodEditor::SharedForm().Get(); }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  // Sends questions to dialogs that a script can answer. One test below lays an empty handler over
  // it.
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem module_;
  TClassItem* owner_ = nullptr;
  // Declared after module_, so any items left are destroyed before the module that contains their
  // owner.
  std::vector<std::unique_ptr<TMethodInfoItem>> items_;
  std::vector<String> shown_;
  std::vector<TScriptedDriver::TShownPopup> popups_;
};

// ---- the road's two scripts ------------------------------------------------------------------

TEST_F(MethodEditorTest, TheAddMethodRoadScriptsFillTheItem) {
  // The scripts type into ParametersEdit, which takes no text while the wizard is shown.
  HideParamWizard();
  TMethodInfoItem& work = NewItem();
  ASSERT_TRUE(Run(work,
                  u"# a procedure with two parameters, public\n"
                  u"type NameEdit DoRoadWork\n"
                  u"click ProcedureRadio\n"
                  u"type ParametersEdit A: Integer; const B: string\n"
                  u"choose VisibilitySelector public\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(U8(work.Name()), "DoRoadWork");
  EXPECT_EQ(work.MethodKind(), mkProcedure);
  EXPECT_EQ(U8(work.Parameters()), "A: Integer; const B: string");
  EXPECT_EQ(work.Visibility(), scPublic);
  // A procedure has no result type, so the field that would hold it stays empty.
  EXPECT_EQ(U8(work.DataNameField()), "");
  EXPECT_EQ(work.GetBindingKind(), bkStatic);
  EXPECT_EQ(U8(work.BodySnippet), U8(kDefaultMethodBodySnippet));
  EXPECT_FALSE(work.MarkOverloads);
  EXPECT_EQ(U8(work.GetDeclaration()), "procedure DoRoadWork(A: Integer; const B: string);");

  TMethodInfoItem& value = NewItem();
  // Differs from the private chosen in the script, so the visibility checked below is a change
  // made by the dialog.
  value.SetVisibility(scProtected);
  ASSERT_TRUE(Run(value,
                  u"# a function with a default parameter, private\n"
                  u"type NameEdit RoadValue\n"
                  u"click FunctionRadio\n"
                  u"type TypeEdit Integer\n"
                  u"type ParametersEdit X: Integer = 5\n"
                  u"choose VisibilitySelector private\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(U8(value.Name()), "RoadValue");
  EXPECT_EQ(value.MethodKind(), mkFunction);
  EXPECT_EQ(U8(value.DataNameField()), "Integer");
  EXPECT_EQ(U8(value.Parameters()), "X: Integer = 5");
  EXPECT_EQ(value.Visibility(), scPrivate);
  EXPECT_EQ(U8(value.GetDeclaration()), "function RoadValue(X: Integer = 5): Integer;");
  // The first list went into the combo's history.
  EXPECT_EQ(U8(ParametersComboHistory().at(1)), "A: Integer; const B: string");
}

TEST_F(MethodEditorTest, TheRoadScriptRunsAfterTheWizardIsHidden) {
  // Without a stored state the wizard is shown and the combo locked; one
  // click on the wizard's toggle opens the combo to the typed list.
  TMethodInfoItem& work = NewItem();
  // The toggle has to be the first step, as the later ParametersEdit step needs the unlocked
  // combo.
  ASSERT_TRUE(Run(work,
                  u"click ParamWizard.ToggleWizardBtn\n"
                  u"type NameEdit DoRoadWork\n"
                  u"click ProcedureRadio\n"
                  u"type ParametersEdit A: Integer; const B: string\n"
                  u"choose VisibilitySelector public\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(U8(work.Parameters()), "A: Integer; const B: string");
  // Closing the dialog stored its state, so the hidden wizard is remembered although no state
  // existed before the edit.
  TFormState* state = FormStateStore().States().Find(u"TQoMethodEditorForm");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(U8(state->CustomState), "ParamWizard=False\r\nShowOptions=True\r\nImplementation=True\r\n");
}

TEST_F(MethodEditorTest, WithTheWizardShownTheParametersComboIsLockedAndTheRowsAreTheText) {
  TMethodInfoItem& item = NewItem();
  // The loaded text has to pass through the wizard's rows and come out unchanged on OK.
  item.SetParameters(u"A: Integer");
  ASSERT_TRUE(Run(item, u"click OKBtn\n"));
  TQoMethodEditorForm& form = Form();
  EXPECT_TRUE(form.ParamWizard()->WizardVisible());
  EXPECT_FALSE(form.ParametersEdit()->Enabled());
  EXPECT_EQ(U8(item.Parameters()), "A: Integer");
}

// ---- kinds --------------------------------------------------------------------------------------

TEST_F(MethodEditorTest, ChoosingAKindOnANewMethodSetsItsDefaults) {
  // Each row is one radio click on a new private method. A destructor becomes Destroy, public and
  // override, and loses its parameters; a constructor becomes Create and public but keeps them.
  // Function and procedure leave name and visibility alone and affect the type: Integer is filled
  // in for a function, and the old type is emptied for a procedure.
  const struct {
    const char* radio;
    const char* name;
    TVisibility visibility;
    const char* params;
    TBindingKind binding;
    const char* type;
  } cases[] = {
      {"DestructorRadio", "Destroy", scPublic, "", bkOverride, ""},
      {"ConstructorRadio", "Create", scPublic, "A: Integer", bkStatic, ""},
      {"FunctionRadio", "NewMethod", scPrivate, "A: Integer", bkStatic, "Integer"},
      {"ProcedureRadio", "NewMethod", scPrivate, "A: Integer", bkStatic, ""},
  };
  HideParamWizard();
  for (const auto& c : cases) {
    TMethodInfoItem& item = NewItem();
    item.SetMethodKind(mkProcedure);
    item.SetVisibility(scPrivate);
    item.SetParameters(u"A: Integer");
    // This row has to start as a function: clicking the radio that is already set would change
    // nothing. The type "string" is there to be seen disappearing.
    if (std::string(c.radio) == "ProcedureRadio") {
      item.SetMethodKind(mkFunction);
      item.SetDataName(u"string");
    }
    ASSERT_TRUE(Run(item, FromUtf8(std::string("click ") + c.radio + "\nclick OKBtn\n"))) << c.radio;
    EXPECT_EQ(U8(item.Name()), c.name) << c.radio;
    EXPECT_EQ(item.Visibility(), c.visibility) << c.radio;
    EXPECT_EQ(U8(item.Parameters()), c.params) << c.radio;
    EXPECT_EQ(item.GetBindingKind(), c.binding) << c.radio;
    EXPECT_EQ(U8(item.DataNameField()), c.type) << c.radio;
  }
}

TEST_F(MethodEditorTest, LoadingAnExistingDestructorKeepsItsNameAndBinding) {
  // The defaults of a kind belong to the user's click, not to loading. A new destructor would
  // become Destroy, public and override; this one has to keep Done, protected and virtual.
  TMethodInfoItem& item = NewItem(mimEdit);
  item.SetName(u"Done");
  item.SetMethodKind(mkDestructor);
  item.SetBindingKind(bkVirtual);
  item.SetVisibility(scProtected);
  ASSERT_TRUE(Run(item, u"click OKBtn\n"));
  EXPECT_EQ(U8(item.Name()), "Done");
  EXPECT_EQ(item.GetBindingKind(), bkVirtual);
  EXPECT_EQ(item.Visibility(), scProtected);
  EXPECT_EQ(U8(Form().Caption()), "Edit TRoad method");
}

TEST_F(MethodEditorTest, TypingATypeMakesAFunctionAndAnEmptyOneAProcedure) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem();
  // The script picks a procedure and then types a type, and the typed type wins by switching the
  // kind to function.
  ASSERT_TRUE(Run(item, u"click ProcedureRadio\ntype TypeEdit Cardinal\nclick OKBtn\n"));
  EXPECT_EQ(item.MethodKind(), mkFunction);
  EXPECT_EQ(U8(item.DataNameField()), "Cardinal");

  TMethodInfoItem& back = NewItem();
  back.SetMethodKind(mkFunction);
  back.SetDataName(u"Cardinal");
  // Deleting the whole text switches the kind back to procedure, so OK meets no function without a
  // type.
  ASSERT_TRUE(Run(back, u"focus TypeEdit\nkey Ctrl+A Del\nclick OKBtn\n"));
  EXPECT_EQ(back.MethodKind(), mkProcedure);
  EXPECT_EQ(U8(back.DataNameField()), "");
}

TEST_F(MethodEditorTest, AFunctionWithABlankTypeCannotBeConfirmed) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem();
  item.SetMethodKind(mkFunction);
  item.SetDataName(u"Integer");
  // Ctrl+A makes the blank replace "Integer". A blank is not an empty text, so the kind stays
  // function and it is the OK check that refuses it.
  EXPECT_FALSE(Run(item,
                   u"focus TypeEdit\nkey Ctrl+A\ntype TypeEdit \\s\nclick OKBtn\n"
                   u"expect Functions cannot be void\nclick CancelBtn\n"));
  EXPECT_EQ(Form().SelectedMethodKind(), mkFunction);
  EXPECT_EQ(item.MethodKind(), mkFunction);
}

TEST_F(MethodEditorTest, PublishedAndAutomatedMethodsNeedTypesTheyCanCarry) {
  HideParamWizard();
  // Two visibilities, each with one type it refuses and one it accepts: published refuses Pointer
  // and takes Cardinal, automated refuses Int64 and takes Integer. The expected message is built
  // from the same constants the dialog's texts come from.
  const struct {
    const char16_t* visibility;
    const char16_t* type;
    String message;  // empty: accepted
  } cases[] = {
      {u"published", u"Pointer", Format(kPublishingNotAllowed, {String(), String(u"Pointer")})},
      {u"published", u"Cardinal", String()},
      {u"automated", u"Int64", Format(kAutomationNotAllowed, {String(u"Int64")})},
      {u"automated", u"Integer", String()},
  };
  for (const auto& c : cases) {
    TMethodInfoItem& item = NewItem();
    String script = String(u"click FunctionRadio\ntype TypeEdit ") + c.type + u"\nchoose VisibilitySelector " +
                    c.visibility + u"\nclick OKBtn\n";
    // A refused row needs two more steps, one to take up the message and one to cancel; otherwise
    // the dialog would stay open after the script.
    if (!c.message.empty()) script += u"expect " + c.message + u"\nclick CancelBtn\n";
    EXPECT_EQ(Run(item, script), c.message.empty()) << U8(c.type);
    if (c.message.empty()) {
      EXPECT_EQ(U8(item.DataNameField()), U8(c.type));
    }
    items_.pop_back();
  }
}

TEST_F(MethodEditorTest, AFinalSemicolonOfTheTypedParametersIsOfferedForRemoval) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem();
  // Yes removes the semicolon and goes on with the confirmation, so no second OK click is needed.
  ASSERT_TRUE(Run(item,
                  u"type ParametersEdit A: Integer;\nclick OKBtn\n"
                  u"expect Remove illegal final \";\" from parameter list?\nanswer Yes\n"));
  EXPECT_EQ(U8(item.Parameters()), "A: Integer");

  // Cancel keeps the dialog open with the text as typed.
  TMethodInfoItem& kept = NewItem();
  EXPECT_FALSE(Run(kept, u"type ParametersEdit B: string;\nclick OKBtn\nanswer Cancel\nclick CancelBtn\n"));
  EXPECT_EQ(U8(Form().ParametersEdit()->Text()), "B: string;");
  // Only the question was shown: answering Cancel brings no error message after it.
  EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(MethodEditorTest, StaticClassMethodsAreClassMethods) {
  TMethodInfoItem& item = NewItem();
  // Checking static also makes the method a class method, although the script never touches that
  // box.
  ASSERT_TRUE(Run(item, u"click StaticBox\nclick OKBtn\n"));
  EXPECT_TRUE(item.IsClassMethod());
  EXPECT_TRUE(item.HasDirective(pdStatic));

  TMethodInfoItem& plain = NewItem();
  // The opposite direction: with both set, clearing the class method box takes static away as
  // well, so static never stands alone.
  plain.SetDirectives(TMethodDirectives{pdClassMethod, pdStatic});
  ASSERT_TRUE(Run(plain, u"click ClassMethodBox\nclick OKBtn\n"));
  EXPECT_FALSE(plain.IsClassMethod());
  EXPECT_FALSE(plain.HasDirective(pdStatic));
  EXPECT_FALSE(Form().StaticBox()->Checked());
}

// ---- bindings --------------------------------------------------------------------------------

TEST_F(MethodEditorTest, TheMessageBindingMakesAProtectedHandlerWithTheProposedIdentifier) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem();
  // Starts as a function with a type, so that the change to a procedure by the message binding can
  // be seen.
  item.SetMethodKind(mkFunction);
  item.SetDataName(u"Integer");
  // The name is typed before the binding is chosen, because the identifier is proposed from it:
  // WMSize gives WM_SIZE.
  ASSERT_TRUE(Run(item, u"type NameEdit WMSize\nclick BindMessage\nclick OKBtn\n"));
  TQoMethodEditorForm& form = Form();
  EXPECT_EQ(U8(form.TypeLabel()->Caption()), "Message &Identifier");
  EXPECT_TRUE(form.MsgIdentifier()->Visible());
  EXPECT_FALSE(form.TypeEdit()->Visible());
  // A message handler is a procedure, so no kind can be picked while this binding is set.
  for (TMethodKind kind : {mkConstructor, mkDestructor, mkProcedure, mkFunction, mkOperator})
    EXPECT_FALSE(form.KindRadio(kind)->Enabled()) << kind;
  EXPECT_FALSE(form.ClassMethodBox()->Enabled());
  EXPECT_EQ(item.MethodKind(), mkProcedure);
  EXPECT_EQ(item.GetBindingKind(), bkMessage);
  EXPECT_EQ(item.Visibility(), scProtected);
  EXPECT_EQ(U8(item.Parameters()), "var Message: TMessage");
  // For this binding the type field of the item carries the message identifier, which ends up
  // behind "message" in the declaration.
  EXPECT_EQ(U8(item.DataNameField()), "WM_SIZE");
  EXPECT_EQ(U8(item.GetDeclaration()), "procedure WMSize(var Message: TMessage); message WM_SIZE;");

  // Another binding brings the type edit back with the user-defined type.
  TMethodInfoItem& next = NewItem(mimEdit);
  next.SetName(u"WMPaint");
  next.SetBindingKind(bkMessage);
  next.SetDataName(u"WM_PAINT");
  next.SetParameters(u"var Msg: TWMPaint");
  ASSERT_FALSE(Run(next, u"click BindStatic\nclick CancelBtn\n"));
  // The reference from the first run still holds, since the second edit used the same shared form.
  EXPECT_EQ(U8(form.TypeLabel()->Caption()), "&Type");
  EXPECT_TRUE(form.TypeEdit()->Visible());
  EXPECT_EQ(U8(form.TypeEdit()->Text()), "User defined");
  EXPECT_EQ(U8(next.Parameters()), "var Msg: TWMPaint");  // Cancel changed nothing
}

TEST_F(MethodEditorTest, TheMessageIdentifierIsTheWholeNameUpperCasedAfterTwoCharacters) {
  const struct {
    const char16_t* name;
    const char* identifier;
  } cases[] = {{u"WMPaint", "WM_PAINT"},
               {u"WMSize", "WM_SIZE"},
               {u"CMMouseEnter", "CM_MOUSEENTER"},
               {u"W", "W_"},
               {u"", "_"},
               {u"wm", "WM_"}};
  // The result is the first two characters, an underscore and the rest, all in upper case:
  // CMMouseEnter splits into CM and MouseEnter and gives CM_MOUSEENTER. Capitals inside the name
  // add no further underscore. Names of two characters or fewer still get the underscore, so "W"
  // gives "W_" and an empty name gives "_".
  for (const auto& c : cases) EXPECT_EQ(U8(MessageIdentifierFor(c.name)), c.identifier) << c.identifier;
}

TEST_F(MethodEditorTest, BindingsClearTheBoxesTheyExclude) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem();
  // Abstract on a static method makes it virtual; Override takes it away.
  ASSERT_TRUE(Run(item, u"click AbstractBox\nclick OKBtn\n"));
  EXPECT_EQ(item.GetBindingKind(), bkVirtual);
  EXPECT_TRUE(item.IsAbstractMethod());
  EXPECT_FALSE(Form().ImplementationCombo()->Enabled());  // an abstract method gets no body
  EXPECT_FALSE(Form().InsertionModeCombo()->Enabled());

  TMethodInfoItem& over = NewItem();
  // Abstract first moves the binding to virtual. The click on override then has to clear both
  // inline and abstract, and with abstract gone the method has a body again, so the implementation
  // combo is enabled.
  ASSERT_TRUE(Run(over, u"click InlineBox\nclick AbstractBox\nclick BindOverride\nclick OKBtn\n"));
  EXPECT_EQ(over.GetBindingKind(), bkOverride);
  EXPECT_FALSE(over.IsAbstractMethod());
  EXPECT_FALSE(over.HasDirective(pdInline));
  EXPECT_TRUE(Form().ImplementationCombo()->Enabled());
}

// ---- enabled states ------------------------------------------------------------------------------

TEST_F(MethodEditorTest, TheLanguageModeDecidesInlineFinalAndUnsafe) {
  // Inline needs a Win32 mode later than Delphi 7, final is off in Delphi 7 alone, and unsafe is
  // on in the two .NET modes alone.
  const struct {
    TDelphiLanguageMode mode;
    bool inlineOn;
    bool finalOn;
    bool unsafeOn;
  } cases[] = {
      {dlmDelphi7Win32, false, false, false},  {dlmDelphi9Win32, true, true, false},
      {dlmDelphi10_2Win32, true, true, false}, {dlmDelphiDotNet, false, true, true},
      {dlmDelphiDotNet2, false, true, true},
  };
  for (const auto& c : cases) {
    // The mode is set before the edit, and the same form serves all rows, so the boxes have to be
    // worked out anew each time an item is loaded.
    SetDelphiLanguageMode(c.mode);
    TMethodInfoItem& item = NewItem();
    // Cancel is enough, as the enabled states are there once the item is loaded.
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    TQoMethodEditorForm& form = Form();
    EXPECT_EQ(form.InlineBox()->Enabled(), c.inlineOn) << c.mode;
    EXPECT_EQ(form.FinalBox()->Enabled(), c.finalOn) << c.mode;
    EXPECT_EQ(form.UnsafeBox()->Enabled(), c.unsafeOn) << c.mode;
  }
}

TEST_F(MethodEditorTest, AnInterfaceOwnerHasNoVirtualBindingAndAnEnabledDispID) {
  auto* intf = module_.Add<TClassItem>();
  intf->SetName(u"IRoad");
  // The owner's class kind decides here, not the method: the same form enables the virtual binding
  // again for the class method further down.
  intf->SetClassKind(clInterface);
  TMethodInfoItem& item = NewItem(mimNew, intf);
  item.SetVisibility(scDefault);
  ASSERT_TRUE(Run(item, u"type DispIDEdit 12\nclick OKBtn\n"));
  TQoMethodEditorForm& form = Form();
  EXPECT_FALSE(form.BindingRadio(bkVirtual)->Enabled());
  EXPECT_FALSE(form.BindingRadio(bkDynamic)->Enabled());
  EXPECT_FALSE(form.AbstractBox()->Enabled());
  EXPECT_TRUE(form.DispIDEdit()->Enabled());
  EXPECT_FALSE(form.ImplementationCombo()->Enabled());  // interface methods have no body
  EXPECT_EQ(U8(item.DispID()), "12");

  // In a class the field follows the automated visibility and is emptied
  // when it goes.
  TMethodInfoItem& cls = NewItem();
  // Automated is what opens the DispID field in a class. Choosing public locks the field and drops
  // the 7, so no identifier stays behind on a method that cannot have one.
  cls.SetVisibility(scAutomated);
  cls.SetDispID(u"7");
  ASSERT_TRUE(Run(cls, u"choose VisibilitySelector public\nclick OKBtn\n"));
  EXPECT_FALSE(form.DispIDEdit()->Enabled());
  EXPECT_EQ(U8(cls.DispID()), "");
  EXPECT_TRUE(form.BindingRadio(bkVirtual)->Enabled());
}

TEST_F(MethodEditorTest, TheOperatorKindAllowsOnlyStaticBindingsAndTheOperatorBoxes) {
  auto* rec = module_.Add<TClassItem>();
  rec->SetName(u"TPoint3");
  // The owner is a record, the kind of type these tests use for operators.
  rec->SetClassKind(clRecord);
  TMethodInfoItem& item = NewItem(mimNew, rec);
  ASSERT_TRUE(Run(item, u"click OperatorRadio\nclick OKBtn\n"));
  TQoMethodEditorForm& form = Form();
  EXPECT_TRUE(form.OperatorPresetsBtn()->Enabled());
  // Together with the static binding left out here these are all the bindings the form is asked
  // for; an operator keeps static.
  for (TBindingKind b : {bkVirtual, bkDynamic, bkOverride, bkMessage}) EXPECT_FALSE(form.BindingRadio(b)->Enabled());
  EXPECT_FALSE(form.ClassMethodBox()->Enabled());
  EXPECT_FALSE(form.StaticBox()->Enabled());
  EXPECT_EQ(item.MethodKind(), mkOperator);
  // The class method box is disabled, yet the item comes out as a class method: the kind itself
  // implies it.
  EXPECT_TRUE(item.IsClassMethod());
  EXPECT_EQ(U8(item.DataNameField()), "Integer");
}

// ---- class constructors and destructors --------------------------------------------------------

TEST_F(MethodEditorTest, ClassConstructorsAndDestructorsAreChecked) {
  HideParamWizard();
  // Each row breaks one rule. The Win32 mode accepts class constructors and destructors but
  // refuses parameters on both and a virtual binding on the constructor. The .NET mode refuses
  // class destructors altogether and wants class constructors to be strict private and named
  // Create. The steps that break a rule come last, because the clicks on the kind and on the class
  // method box set name and visibility themselves.
  const struct {
    TDelphiLanguageMode mode;
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {dlmDelphi10_1Win32, u"click ConstructorRadio\nclick ClassMethodBox\ntype ParametersEdit A: Integer\n",
       "Class Constructors cannot have parameters"},
      {dlmDelphi10_1Win32, u"click ConstructorRadio\nclick ClassMethodBox\nclick BindVirtual\n",
       "Class Constructors must be non-virtual"},
      {dlmDelphiDotNet, u"click ConstructorRadio\nclick ClassMethodBox\nchoose VisibilitySelector public\n",
       "Class Constructors must be strict private"},
      {dlmDelphiDotNet, u"click ConstructorRadio\nclick ClassMethodBox\ntype NameEdit Make\n",
       "Class Constructors must be named Create"},
      {dlmDelphiDotNet, u"click DestructorRadio\nclick ClassMethodBox\n", "Class Destructors not allowed"},
      {dlmDelphi10_1Win32, u"click DestructorRadio\nclick ClassMethodBox\ntype ParametersEdit A: Integer\n",
       "Class Destructors cannot have parameters"},
  };
  for (const auto& c : cases) {
    SetDelphiLanguageMode(c.mode);
    TMethodInfoItem& item = NewItem();
    const String script = String(c.steps) + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\nclick CancelBtn\n";
    EXPECT_FALSE(Run(item, script)) << c.message;
    ASSERT_FALSE(shown_.empty()) << c.message;
    // The last text shown is compared, as earlier steps might have shown others.
    EXPECT_EQ(U8(shown_.back()), c.message);
    items_.pop_back();
  }
  // A class constructor the rules accept.
  SetDelphiLanguageMode(dlmDelphiDotNet);
  TMethodInfoItem& item = NewItem();
  // In .NET mode the two clicks alone satisfy the rules: the kind fills in Create, and the class
  // method box brings strict private in place of the public that a constructor gets.
  ASSERT_TRUE(Run(item, u"click ConstructorRadio\nclick ClassMethodBox\nclick OKBtn\n"));
  EXPECT_EQ(item.Visibility(), scStrictPrivate);
  EXPECT_EQ(U8(item.Name()), "Create");
  EXPECT_TRUE(item.IsClassMethod());
}

// ---- the overload question -----------------------------------------------------------------------

TEST_F(MethodEditorTest, ASecondMethodOfTheNameAsksWhetherToMarkOverloads) {
  HideParamWizard();
  // Belongs to the class and not to items_, so it is still there in every row.
  auto* existing = owner_->Add<TMethodItem>();
  existing->SetName(u"Foo");
  existing->SetParameters(u"A: Integer");
  // Yes confirms and marks the overloads, No confirms without marking, and Cancel stops the
  // confirmation, so the dialog stays open and needs its own cancel step.
  const struct {
    const char* answer;
    bool confirmed;
    bool mark;
  } cases[] = {{"Yes", true, true}, {"No", true, false}, {"Cancel", false, false}};
  for (const auto& c : cases) {
    TMethodInfoItem& item = NewItem();
    // The question comes up because the name is the same and the parameter lists differ. The \r\n
    // in the expect step is written as an escape, since a real line break would end the step.
    String script =
        u"type NameEdit Foo\nclick ProcedureRadio\ntype ParametersEdit B: string\nclick OKBtn\n"
        u"expect A procedure named Foo with a different parameter list\\r\\nalready exists. Mark "
        u"(existing) methods as overload?\nanswer " +
        FromUtf8(c.answer) + u"\n";
    if (!c.confirmed) script += u"click CancelBtn\n";
    EXPECT_EQ(Run(item, script), c.confirmed) << c.answer;
    // MarkOverloads is the flag for the whole group of methods; IsOverload below is the directive
    // of this item.
    EXPECT_EQ(item.MarkOverloads, c.mark) << c.answer;
    if (c.confirmed) {
      EXPECT_EQ(item.IsOverload(), c.mark) << c.answer;
      EXPECT_EQ(Form().OverloadBox()->Checked(), c.mark) << c.answer;
    }
    // Only the question was shown: Cancel aborts silently.
    EXPECT_EQ(shown_.size(), 1u) << c.answer;
    // The cancelled check must not arrive at the application as an error, unlike a rule that
    // refuses an entry.
    EXPECT_TRUE(app_.HandledExceptions().empty()) << c.answer;
    items_.pop_back();  // the next new method meets only the existing one
  }
}

// A road that installed no question handler (one outside the command
// table) still shows the OK check's questions while the dialog runs, and
// leaves the silent default in place afterwards.
TEST_F(MethodEditorTest, TheOkChecksQuestionsAreShownWithoutAnInstalledHandler) {
  HideParamWizard();
  auto* existing = owner_->Add<TMethodItem>();
  existing->SetName(u"Foo");
  existing->SetParameters(u"A: Integer");
  // Covers the fixture's handler with an empty one for the rest of this test, as if none had been
  // installed.
  QuestionHandlerScope silent{TQuestionHandler()};
  const struct {
    const char* steps;
    bool confirmed;
  } cases[] = {
      {"answer Yes\n", true},
      {"answer Cancel\nclick CancelBtn\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    TMethodInfoItem& item = NewItem();
    const String script =
        u"type NameEdit Foo\nclick ProcedureRadio\ntype ParametersEdit B: string\nclick OKBtn\n"
        u"expect A procedure named Foo with a different parameter list\\r\\nalready exists. Mark "
        u"(existing) methods as overload?\n" +
        FromUtf8(c.steps);
    EXPECT_EQ(Run(item, script), c.confirmed);
    // Yes is the only answer here that confirms, so both flags are compared with the same value.
    EXPECT_EQ(item.MarkOverloads, c.confirmed);
    EXPECT_EQ(shown_.size(), 1u);
    items_.pop_back();
    // Outside the dialog a question is answered silently again.
    TScriptedDriver none(u"");
    // With no handler the call returns mrCancel at once. The driver with the empty script is there
    // to show that no dialog came up.
    EXPECT_EQ(AskUser(u"Continue?", TMsgDlgType::mtConfirmation, mbOKCancel), mrCancel);
    EXPECT_TRUE(none.ShownTexts().empty());
  }
}

TEST_F(MethodEditorTest, AnOperatorOfAnExistingNameIsMarkedWithoutAQuestion) {
  // Operators are tested on a record, so TRoad is changed from a class before the methods are
  // added.
  owner_->SetClassKind(clRecord);
  auto* existing = owner_->Add<TMethodItem>();
  existing->SetName(u"Add");
  existing->SetMethodKind(mkOperator);
  existing->SetParameters(u"A, B: TRoad");
  existing->SetDataName(u"TRoad");
  existing->SetClassMethod(true);
  TMethodInfoItem& item = NewItem();
  item.SetMethodKind(mkOperator);
  item.SetDataName(u"TRoad");
  // Differs from the existing list "A, B: TRoad". For an ordinary method this would raise the
  // overload question; for an operator the overload is taken for granted.
  item.SetParameters(u"A: TRoad; B: Integer");
  ASSERT_TRUE(Run(item, u"type NameEdit Add\nclick OKBtn\n"));
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(item.MarkOverloads);
  EXPECT_TRUE(item.IsOverload());
}

TEST_F(MethodEditorTest, AnotherItemOfTheNameIsReportedByTheStandardHandler) {
  auto* field = owner_->Add<TFieldItem>();
  field->SetName(u"FCount");
  TMethodInfoItem& item = NewItem();
  // A field of the same name is no overload, so there is no question to answer: the name is
  // refused and the script has to cancel.
  EXPECT_FALSE(Run(item, u"type NameEdit FCount\nclick OKBtn\nexpect \"FCount\" already exists\nclick CancelBtn\n"));
}

// ---- the operator presets ------------------------------------------------------------------------

TEST_F(MethodEditorTest, TheOperatorPresetsOfferTheThirtyTwoOperatorsInTableOrder) {
  owner_->SetClassKind(clRecord);
  TMethodInfoItem& item = NewItem();
  // The operator kind comes first, as it enables the presets button. The popup step picks the
  // entry by its caption.
  ASSERT_TRUE(Run(item, u"click OperatorRadio\nclick OperatorPresetsBtn\npopup Equal\nclick OKBtn\n"));
  ASSERT_EQ(popups_.size(), 1u);
  std::vector<String> expected;
  // Built from the table itself, so the menu has to follow it in number and order.
  for (const TOperatorEntry& e : kOperatorTable) expected.push_back(e.name);
  EXPECT_EQ(popups_[0].items, expected);
  EXPECT_EQ(U8(popups_[0].chosen), "Equal");
  EXPECT_EQ(item.MethodKind(), mkOperator);
  EXPECT_EQ(U8(item.Name()), "Equal");
  // The operands get the owner's type: Equal takes two of them and returns Boolean because it is a
  // comparison.
  EXPECT_EQ(U8(item.Parameters()), "A, B: TRoad");
  EXPECT_EQ(U8(item.DataNameField()), "Boolean");
  EXPECT_EQ(item.Visibility(), scPublic);
  EXPECT_TRUE(item.IsClassMethod());

  // A conversion takes one operand and is overloaded.
  TMethodInfoItem& conv = NewItem();
  ASSERT_TRUE(Run(conv, u"click OperatorRadio\nclick OperatorPresetsBtn\npopup Implicit\nclick OKBtn\n"));
  EXPECT_EQ(U8(conv.Parameters()), "A: TRoad");
  EXPECT_TRUE(conv.IsOverload());
  EXPECT_EQ(U8(conv.DataNameField()), "Integer");
}

TEST_F(MethodEditorTest, OperatorPresetHintsNameTheSymbolAndTheSignature) {
  // A hint has two parts around the bar: the name with its symbol, then the signature. Entry 10,
  // Equal, shows two operands and Boolean; entry 2, Negative, shows one operand and an open result
  // type.
  EXPECT_EQ(U8(OperatorPresetHint(kOperatorTable[10])), "@Equal ( = )|Equal(a, b: type): Boolean;");
  EXPECT_EQ(U8(OperatorPresetHint(kOperatorTable[2])), "@Negative ( - )|Negative(a: type): returnType;");
  EXPECT_EQ(U8(OperatorPresetHint(kOperatorTable[20])), "@IntDivide ( div )|IntDivide(a, b: type): returnType;");
  EXPECT_EQ(U8(OperatorPresetHint(kOperatorTable[0])),
            "@Implicit ( implicit typecast )|Implicit(a: type): returnType;");
  // The name is found without regard to case.
  EXPECT_TRUE(IsRecordOperatorName(u"bitwisexor"));
  EXPECT_FALSE(IsRecordOperatorName(u"Concat"));
  Form();
  EXPECT_EQ(Form().OperatorPresetsMenu()->Items().Count(), kOperatorCount);
  // Menu positions equal table positions, so item 10 carries the hint of entry 10. The menu is
  // filled when the form is made, before any edit.
  EXPECT_EQ(U8(Form().OperatorPresetsMenu()->Items().Items(10)->Hint()), "@Equal ( = )|Equal(a, b: type): Boolean;");
}

// ---- dialog presets ----------------------------------------------------------------------------------

TEST_F(MethodEditorTest, TheDefaultPresetMakesANotifyEventHandler) {
  TMethodInfoItem& item = NewItem();
  // Starts as a function so that the preset has to change the kind and empty the type. The wizard
  // is shown here, so the preset's parameters reach the item even with the combo locked.
  item.SetMethodKind(mkFunction);
  item.SetDataName(u"Integer");
  ASSERT_TRUE(Run(item, u"type NameEdit ButtonClick\nclick PresetsBtn\npopup TNotifyEvent handler\nclick OKBtn\n"));
  ASSERT_EQ(popups_.size(), 1u);
  // The stored presets come first, then a separator, then the two commands that manage them.
  EXPECT_EQ(popups_[0].items,
            (std::vector<String>{u"TNotifyEvent handler", u"-", u"Create preset...", u"Edit Presets File"}));
  EXPECT_EQ(U8(item.Name()), "ButtonClick");
  EXPECT_EQ(item.MethodKind(), mkProcedure);
  EXPECT_EQ(U8(item.Parameters()), "Sender: TObject");
  EXPECT_EQ(U8(item.DataNameField()), "");
}

TEST_F(MethodEditorTest, ACreatedPresetStoresTheFieldsAndAppliesThemAgain) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem();
  // The edit is cancelled in the last step, yet the preset has to be kept: storing it does not
  // depend on OK. The prompt for the description is answered by typing into its Value edit.
  ASSERT_FALSE(Run(item,
                   u"click FunctionRadio\ntype TypeEdit Cardinal\ntype ParametersEdit const S: string\n"
                   u"click BindVirtual\nclick AbstractBox\nchoose VisibilitySelector protected\n"
                   u"click PresetsBtn\npopup Create preset...\ntype Value Abstract counter\nclick OK\n"
                   u"click CancelBtn\n"));
  TDialogPresetStore store(DialogPresetsFileName());
  TXMLElement* target = store.TargetElement(kMethodPresetTarget, TSourceLanguageKind::lanPascal);
  // A new preset is added at the end of its target, behind the default one.
  TXMLElement* preset = target->GetChild(target->GetChildCount() - 1);
  // The method's name is not among the stored fields, which is why a preset can be applied to a
  // method of any name.
  EXPECT_EQ(
      U8(preset->Attributes().GetText()),
      "description=Abstract counter\r\nparameters=const S: string\r\nmethodkind=function\r\nreturntype=Cardinal\r\n"
      "visibility=protected\r\nbinding=virtual\r\nabstract=True\r\nclass-method=False\r\n");

  TMethodInfoItem& again = NewItem();
  // The name typed before the preset is applied has to stay, while every stored field replaces the
  // default of the new item.
  ASSERT_TRUE(Run(again, u"type NameEdit Count\nclick PresetsBtn\npopup Abstract counter\nclick OKBtn\n"));
  EXPECT_EQ(U8(again.Name()), "Count");
  EXPECT_EQ(again.MethodKind(), mkFunction);
  EXPECT_EQ(U8(again.DataNameField()), "Cardinal");
  EXPECT_EQ(U8(again.Parameters()), "const S: string");
  EXPECT_EQ(again.Visibility(), scProtected);
  EXPECT_EQ(again.GetBindingKind(), bkVirtual);
  EXPECT_TRUE(again.IsAbstractMethod());
}

TEST_F(MethodEditorTest, PresetValuesFollowTheRulesOfTheKindAndTheOwner) {
  auto* rec = module_.Add<TClassItem>();
  rec->SetName(u"TPoint3");
  rec->SetClassKind(clRecord);
  TMethodInfoItem& item = NewItem(mimNew, rec);
  // Runs one edit in order to have the form made and used; the rest works on that form directly.
  ASSERT_FALSE(Run(item, u"click OperatorRadio\nclick CancelBtn\n"));
  TQoMethodEditorForm& form = Form();
  // The preset target's operations on a loaded item, without showing it.
  TMethodInfoItem& op = NewItem(mimNew, rec);
  op.SetMethodKind(mkOperator);
  op.SetDataName(u"TPoint3");
  form.LoadItem(op);
  TDictionary preset;
  // The message binding is not open to an operator, so the value must not get through, and the
  // kind must not be changed by it either.
  preset.Add(u"binding", u"message");
  preset.Add(u"abstract", u"maybe");
  form.ApplyPresetValues(preset);
  EXPECT_EQ(form.SelectedBinding(), bkStatic);  // no binding but static for an operator
  EXPECT_EQ(form.SelectedMethodKind(), mkOperator);

  TMethodInfoItem& shown = NewItem();
  form.LoadItem(shown);
  TDictionary message;
  message.Add(u"binding", u"MESSAGE");
  // An unknown keyword is passed over. The visibility checked below is the protected that comes
  // with the message binding, not the public the item started with.
  message.Add(u"visibility", u"nonsense");
  form.ApplyPresetValues(message);
  EXPECT_EQ(form.SelectedBinding(), bkMessage);
  EXPECT_EQ(form.VisibilitySelector()->GetVisibility(), scProtected);  // the unknown keyword changed nothing

  // Applied on top of the message binding, under which the kind radios are disabled, so the static
  // binding has to take hold for the new kind to be chosen. The kind must also come before the
  // visibility: its defaults set public, and PUBLISHED has to win over them.
  TDictionary ctor;
  ctor.Add(u"methodkind", u"Constructor");
  ctor.Add(u"binding", u"static");
  ctor.Add(u"visibility", u"PUBLISHED");
  ctor.Add(u"class-method", u"True");
  form.ApplyPresetValues(ctor);
  EXPECT_EQ(form.SelectedBinding(), bkStatic);
  EXPECT_EQ(form.SelectedMethodKind(), mkConstructor);
  EXPECT_EQ(U8(form.NameEdit()->Text()), "Create");  // the kind's defaults ran
  EXPECT_EQ(form.VisibilitySelector()->GetVisibility(), scPublished);
  EXPECT_TRUE(form.ClassMethodBox()->Checked());

  TDictionary stored;
  form.StorePresetValues(stored);
  // The inverse of applying: keywords come out in lower case whatever case was read, and a
  // constructor leaves the type empty. There is no description line, as that is added when a
  // preset is created.
  EXPECT_EQ(U8(stored.GetText()),
            "parameters=\r\nmethodkind=constructor\r\nreturntype=\r\nvisibility=published\r\nbinding=static\r\n"
            "abstract=False\r\nclass-method=True\r\n");
  form.SetModalResult(mrNone);
}

// ---- copy back ----------------------------------------------------------------------------------------

TEST_F(MethodEditorTest, EditingCopiesEveryFieldBackAndKeepsTheHiddenDirectives) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem(mimEdit);
  item.SetName(u"Load");
  item.SetMethodKind(mkFunction);
  item.SetDataName(u"Boolean");
  item.SetParameters(u"const Name: string");
  // Locked and async are not touched by any step in the script, and the dialog has to hand them
  // back rather than build the set from its boxes alone.
  item.SetDirectives(TMethodDirectives{pdVirtual, pdLocked, pdAsync});
  item.SetCallConvention(ccStdCall);
  item.SetHintDirectives(THintDirectives{hdDeprecated});
  item.SetDeprecatedText(u"'use Open'");
  item.ImplPlacement = 1;
  item.AddToDo = true;
  ASSERT_TRUE(Run(item, u"choose CallConvBox cdecl\nclick OverloadBox\nclick FinalBox\nclick OKBtn\n"));
  EXPECT_EQ(item.CallConvention(), ccCDecl);
  EXPECT_TRUE(item.HasDirective(pdOverload));
  // The final box is stored as the sealed directive.
  EXPECT_TRUE(item.HasDirective(pdSealed));
  EXPECT_TRUE(item.HasDirective(pdLocked));
  EXPECT_TRUE(item.HasDirective(pdAsync));
  EXPECT_EQ(item.GetBindingKind(), bkVirtual);
  EXPECT_EQ(item.GetHintDirectives(), THintDirectives{hdDeprecated});
  EXPECT_EQ(U8(item.DeprecatedText()), "'use Open'");
  EXPECT_EQ(U8(item.DataNameField()), "Boolean");
  // In edit mode no new implementation is placed.
  EXPECT_FALSE(Form().InsertionModeCombo()->Enabled());
  // Both values were set before the edit and must come back as they were, since their controls
  // have no say for an existing method.
  EXPECT_EQ(item.ImplPlacement, 1);
  EXPECT_TRUE(item.AddToDo);
  EXPECT_EQ(U8(Form().Caption()), "Edit TRoad method");
}

TEST_F(MethodEditorTest, ExtractModeShowsItsComboAndInsertionPlacesNextToTheCurrentMethod) {
  auto* current = module_.Add<TMethodImplItem>();
  current->SetName(u"Paint");
  TMethodInfoItem& item = NewItem(mimExtracted);
  item.SetName(u"PaintBorder");
  // The method at the caret gives the insertion combo its last two entries, which name Paint.
  item.ImplAtCaret = current;
  item.AddToDo = true;
  ASSERT_TRUE(Run(item,
                  u"choose ExtractMethodCombo Comment with (*TODO: *)\nchoose InsertionModeCombo Before method: "
                  u"Paint\nclick OKBtn\n"));
  TQoMethodEditorForm& form = Form();
  EXPECT_EQ(U8(form.Caption()), "Extract TRoad method");
  EXPECT_TRUE(form.ExtractMethodCombo()->Visible());
  EXPECT_FALSE(form.ImplementationCombo()->Visible());
  EXPECT_FALSE(form.AddTodoItemBox()->Enabled());
  // The index of the chosen entry in the extract combo.
  EXPECT_EQ(item.ExtractMethodMode, 2);
  // Also an index: in the list checked below, "Inserted sorted" is 0, "Append" 1, "After method:
  // Paint" 2 and "Before method: Paint" 3.
  EXPECT_EQ(item.ImplPlacement, 3);
  EXPECT_FALSE(item.AddToDo);  // the box was disabled
  std::vector<String> insertion;
  for (int i = 0; i < form.InsertionModeCombo()->Items().Count(); ++i)
    insertion.push_back(form.InsertionModeCombo()->Items().Get(i));
  EXPECT_EQ(insertion,
            (std::vector<String>{u"Inserted sorted", u"Append", u"After method: Paint", u"Before method: Paint"}));
}

TEST_F(MethodEditorTest, RenamedParametersAreCollectedInEditMode) {
  TMethodInfoItem& item = NewItem(mimEdit);
  item.SetName(u"Move");
  item.SetParameters(u"X, Y: Integer");
  // The wizard's name edit works on the first parameter here. Ctrl+A selects X so that Left
  // replaces it instead of being added to it.
  ASSERT_TRUE(Run(item,
                  u"focus ParamWizard.NameEdit\nkey Ctrl+A\n"
                  u"type ParamWizard.NameEdit Left\nclick OKBtn\n"));
  EXPECT_EQ(U8(item.Parameters()), "Left, Y: Integer");
  // The map leads from the old name to the new one. Y was not touched and has no entry, so the
  // size is 1.
  ASSERT_EQ(item.Renames.size(), 1u);
  EXPECT_EQ(U8(item.Renames.begin()->first), "X");
  EXPECT_EQ(U8(item.Renames.begin()->second), "Left");
}

TEST_F(MethodEditorTest, TheFormStateKeepsTheWizardAndTheFoldedGroups) {
  TMethodInfoItem& item = NewItem();
  // Cancel stores the state too: it describes the dialog, not the item.
  ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
  TFormState* state = FormStateStore().States().Find(u"TQoMethodEditorForm");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(U8(state->CustomState), "ParamWizard=True\r\nShowOptions=True\r\nImplementation=True\r\n");
  EXPECT_EQ(Form().PageControl()->ActivePage()->Caption(), u"Method");
}

TEST_F(MethodEditorTest, DocumentationMacrosReadTheControls) {
  module_.SetFileName(u"/src/Road.pas");
  TMethodInfoItem& item = NewItem();
  item.SetMethodKind(mkFunction);
  item.SetDataName(u"Double");
  item.SetParameters(u"A: Integer");
  TQoMethodEditorForm& form = Form();
  form.LoadItem(item);
  // Changes the control but not the item, which is still called NewMethod. The macro has to answer
  // "Speed", so a documentation text follows what is typed before OK.
  form.NameEdit()->SetText(u"Speed");
  const auto macro = [&](const char16_t* name) {
    // Starts with a marker text, so a resolver that reports success without setting a value would
    // be noticed.
    String value = u"<unanswered>";
    const bool answered = form.DocFrame()->MacroResolver().OnResolveMacro(name, value);
    return answered ? U8(value) : std::string("<none>");
  };
  EXPECT_EQ(macro(u"classname"), "TRoad");
  EXPECT_EQ(macro(u"membername"), "Speed");
  EXPECT_EQ(macro(u"parameters"), "A: Integer");
  EXPECT_EQ(macro(u"typename"), "Double");
  EXPECT_EQ(macro(u"visibility"), "public");
  EXPECT_EQ(macro(u"modulename"), "/src/Road.pas");
  // The dialog does not answer this macro and says so by returning false.
  EXPECT_EQ(macro(u"author"), "<none>");
  form.SelectBinding(bkMessage);
  // Under the message binding the type field holds a message identifier, so there is no type name
  // to give: an answer, but an empty one.
  EXPECT_EQ(macro(u"typename"), "");
}

TEST_F(MethodEditorTest, TheConfirmedDeclarationsCompileWithFreePascal) {
  HideParamWizard();
  // The scripts cover parameters, a default value, a message handler, an abstract method, a static
  // class method, a destructor and a constructor, all collected in the one class TRoad.
  const char16_t* scripts[] = {
      u"type NameEdit DoRoadWork\nclick ProcedureRadio\ntype ParametersEdit A: Integer; const B: string\n"
      u"choose VisibilitySelector public\nclick OKBtn\n",
      u"type NameEdit RoadValue\nclick FunctionRadio\ntype TypeEdit Integer\ntype ParametersEdit X: Integer = 5\n"
      u"choose VisibilitySelector private\nclick OKBtn\n",
      u"type NameEdit WMSize\nclick BindMessage\nclick OKBtn\n",
      u"type NameEdit Measure\nclick FunctionRadio\ntype TypeEdit Double\nclick BindVirtual\nclick AbstractBox\n"
      u"click OKBtn\n",
      u"type NameEdit Make\nclick FunctionRadio\ntype TypeEdit TRoad\nclick StaticBox\nclick OKBtn\n",
      u"click DestructorRadio\nclick OKBtn\n",
      u"click ConstructorRadio\ntype ParametersEdit const AName: string\nclick OKBtn\n",
  };
  std::string decls;
  std::string impls;
  for (const char16_t* script : scripts) {
    TMethodInfoItem& item = NewItem();
    ASSERT_TRUE(Run(item, script)) << U8(script);
    // Each declaration gets its own visibility heading, so the order of the scripts does not
    // matter.
    decls += "  " + U8(VisibilityKeyword(item.Visibility())) + "\n    " + U8(item.GetDeclaration()) + "\n";
    // An abstract method has a declaration but no body, and the compiler would refuse one.
    if (!item.NeedsImplementation()) continue;
    // Delphi mode lets an implementation leave out what the declaration says.
    const std::string head = item.IsClassMethod() ? "class " : "";
    impls += head + U8(MethodKindKeyword(item.MethodKind())) + " TRoad." + U8(item.Name()) + ";\nbegin\nend;\n\n";
  }
  // The unit declares WM_SIZE and TMessage itself, as the handler's declaration names both and the
  // unit uses no others.
  const std::string unit =
      "unit RoadMethods;\n\ninterface\n\nconst\n  WM_SIZE = 5;\n\ntype\n  TMessage = record\n    Msg: Cardinal;\n  "
      "end;\n\n  TRoad = class\n" +
      decls + "  end;\n\nimplementation\n\n" + impls + "end.\n";
  test::TempDir dir;
  const std::string path = dir.File("RoadMethods.pas");
  test::WriteBytes(path, unit);
  std::string output;
  // An exit code of 0 means success. The unit and the compiler's output are printed otherwise,
  // because the file lies in a temporary folder.
  EXPECT_EQ(test::CompileWithFpc(dir.Path(), path, {}, &output), 0) << unit << "\n" << output;
}

TEST_F(MethodEditorTest, TheEditorIsRegisteredForMethodsAndRefusesOtherItems) {
  int index = -1;
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekMethod, index), &TMethodEditor::kClass);
  TMethodItem plain;
  // A plain TMethodItem has the right kind but is no TMethodInfoItem, the class the dialog writes
  // to, so the constructor already refuses it.
  EXPECT_THROW(TMethodEditor editor(plain), EInvalidCast);
}

}  // namespace
}  // namespace qor

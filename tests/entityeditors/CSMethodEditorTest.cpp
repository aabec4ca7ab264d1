// The C# method dialog driven by scripts: the kind rule (constructor names in
// generic classes, static constructors, destructors, operators), the
// operator presets, partial and async by C# mode, every check of OK, what it
// copies back, and the confirmed methods compiled with mcs.
#include "entityeditors/dialogs/CSMethodEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "entityeditors/dialogs/ComboHistory.h"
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

std::string U8(StringView s) { return ToUtf8(s); }

// Each test gets freshly initialised shared services, an empty C# module and a class "Lane" as
// owner. A test makes an item with NewItem, passes it with a script to Run, then checks the item
// for what was copied back and Form() for what the controls showed.
class CSMethodEditorTest : public ::testing::Test {
 protected:
  CSMethodEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    // Tests change the mode of the shared language object, so it is set to the default both here
    // and in the destructor. It has to follow InitSourceLanguages and, on the way out, precede
    // DoneSourceLanguages.
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    // The C# parsing switches as the add-in has them (generic types in
    // parameter lists).
    StartCSharpParsing();
    InitCodeSnippets();
    InitQorCodeSnippets();
    // Form states and the parameter history outlive a single dialog. Clearing them keeps the
    // layout and entries of one test out of the next, and means that HideParamWizard must be
    // called from the test body, after this point.
    FormStateStore().States().Clear();
    InitEntityEditors();
    ClearComboHistory(kCSParametersHistoryKey);
    module_.SetLanguageKind(TSourceLanguageKind::lanCSharp);
    owner_ = module_.Add<TClassItem>();
    owner_->SetName(u"Lane");
  }
  ~CSMethodEditorTest() override {
    // The items go first, while the services are still up and the owner class still exists; as
    // plain members they would be destroyed only after this body had shut the services down.
    items_.clear();
    DoneEntityEditors();
    DoneCodeSnippets();
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    StopCSharpParsing();
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // Plants a saved form state under the form's key, so the next dialog opens with the parameter
  // wizard off and scripts can type straight into ParametersEdit. Call it before Run; tests that
  // script the wizard itself leave it out.
  void HideParamWizard() {
    auto* state = new TFormState;
    state->Key = u"TQoCSMethodEditorForm";
    state->CustomState = u"ParamWizard=False\r\n";
    state->Width = 600;
    state->Height = 560;
    FormStateStore().States().Add(state);
  }

  // A new method of owner as the C# module editor's Add Method fills it.
  TMethodInfoItem& NewItem(TMethodInfoMode mode = mimNew, TCodeItem* owner = nullptr) {
    // The item refers to its owner but is deleted through items_. The returned reference survives
    // growth of the vector, because only the pointers move, but it is dead once the entry is
    // popped.
    auto* item = (owner != nullptr ? owner : owner_)->Add<TMethodInfoItem>(false, mode);
    item->SetName(u"NewMethod");
    item->SetMethodKind(mkMethod);
    item->SetVisibility(kCSPublic);
    item->BodySnippet = kDefaultMethodBodySnippet;
    items_.emplace_back(item);
    return *item;
  }

  // Returns true when the dialog was confirmed, and false on Cancel or when Edit threw. The driver
  // must exist before Edit is called, since it feeds the steps to the dialog while Edit is
  // running.
  bool Run(TMethodInfoItem& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      // An exception becomes a test failure here, so the driver checks below still run and tell
      // how far the script got.
      ADD_FAILURE() << U8(e.Message());
    }
    // A dialog that closes too early leaves steps unplayed, so this catches an OK that was
    // accepted where the script expected a refusal.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    // Copied out because the driver ends with this call; tests use it to read the messages that
    // were shown.
    shown_ = driver.ShownTexts();
    return ok;
  }

  // One shared form serves all dialogs. Its controls can still be read after Run has returned, but
  // the next Run loads another item into them.
  TQoCSMethodEditorForm& Form() { return TCSMethodEditor::SharedForm().Get(); }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  // Questions and messages go through dialogs for the life of the fixture, which lets the scripted
  // driver see and expect them.
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem module_;
  TClassItem* owner_ = nullptr;
  std::vector<std::unique_ptr<TMethodInfoItem>> items_;
  std::vector<String> shown_;
};

TEST_F(CSMethodEditorTest, TheEditorIsRegisteredForCSharpMethods) {
  int index = -1;
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekCSMethod, index), &TCSMethodEditor::kClass);
  EXPECT_EQ(NewItem().EditorId(), ekCSMethod);
  TFieldItem field;
  // The factory pairs editors with items by id, but the constructor checks the item type as well
  // and rejects a field.
  EXPECT_THROW(TCSMethodEditor editor(field), EInvalidCast);
}

TEST_F(CSMethodEditorTest, APublicMethodIsConfirmedWithEveryField) {
  HideParamWizard();
  TMethodInfoItem& item = NewItem();
  // The name is typed with \s on both sides, yet "WidenBy" is stored without them: the name is
  // trimmed before it is copied back.
  ASSERT_TRUE(Run(item,
                  u"type NameEdit \\sWidenBy\\s\n"
                  u"type TypeEdit int\n"
                  u"type ParametersEdit int lanes, string name\n"
                  u"click BindVirtual\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(U8(item.Name()), "WidenBy");
  EXPECT_EQ(item.MethodKind(), mkMethod);
  EXPECT_EQ(U8(item.DataNameField()), "int");
  EXPECT_EQ(U8(item.Parameters()), "int lanes, string name");
  EXPECT_EQ(item.Visibility(), kCSPublic);
  // Visibility and binding come from different controls but are written into one modifier set.
  EXPECT_EQ(item.GetCSModifiers(), (TCSModifiers{csPublic, csVirtual}));
  EXPECT_EQ(U8(item.BodySnippet), U8(kDefaultMethodBodySnippet));
  EXPECT_EQ(U8(Form().Caption()), "Add Lane method");
  // OK records the parameter list as the newest history entry; the fixture cleared the history, so
  // entry 0 can only come from this run.
  EXPECT_EQ(U8(ComboHistory(kCSParametersHistoryKey).at(0)), "int lanes, string name");
}

// ---- the kind rule --------------------------------------------------------------------------------

TEST_F(CSMethodEditorTest, TheKindRuleGivesEachKindItsForm) {
  HideParamWizard();
  // A generic owner tells two uses of the class name apart: constructors and destructors are named
  // "Foo", without the type parameters, while an operator returns the full "Foo<T>".
  owner_->SetName(u"Foo<T>");
  const struct {
    const char16_t* steps;
    const char* name;
    bool nameEnabled;
    const char* type;
    const char* params;
    bool paramsEnabled;
    TVisibility visibility;
    TCSMethodBinding binding;
  } cases[] = {
      {u"click ConstructorRadio\n", "Foo", false, "void", "int a", true, kCSPublic, csmbNonVirtual},
      {u"click BindVirtual\nclick ConstructorRadio\n", "Foo", false, "void", "int a", true, kCSPublic, csmbNonVirtual},
      {u"click ConstructorRadio\nclick BindStatic\n", "Foo", false, "void", "", false, kCSDefault, csmbStatic},
      {u"click DestructorRadio\n", "Foo", false, "void", "", false, kCSDefault, csmbNonVirtual},
      {u"click OperatorRadio\n", "NewMethod", true, "Foo<T>", "int a", true, kCSPublic, csmbStatic},
      {u"click MethodRadio\n", "NewMethod", true, "", "int a", true, kCSPublic, csmbNonVirtual},
  };
  // Each row starts from a public method with "int a". In row two the virtual binding is lost when
  // the kind turns to constructor. In row three choosing static afterwards makes it a static
  // constructor, so the parameters are emptied and locked and the visibility drops to default.
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.steps));
    TMethodInfoItem& item = NewItem();
    item.SetParameters(u"int a");
    // Cancel ends the dialog without copying back, so the rule is read from the controls and not
    // from the item.
    ASSERT_FALSE(Run(item, String(c.steps) + u"click CancelBtn\n"));
    TQoCSMethodEditorForm& form = Form();
    EXPECT_EQ(U8(form.NameEdit()->Text()), c.name);
    EXPECT_EQ(form.NameEdit()->Enabled(), c.nameEnabled);
    EXPECT_EQ(U8(form.TypeEdit()->Text()), c.type);
    EXPECT_EQ(U8(form.ParametersEdit()->Text()), c.params);
    EXPECT_EQ(form.ParamWizard()->Enabled(), c.paramsEnabled);
    EXPECT_EQ(form.ParametersEdit()->Enabled(), c.paramsEnabled);
    EXPECT_EQ(form.VisibilitySelector()->GetVisibility(), c.visibility);
    EXPECT_EQ(form.ModifiersFrame()->GetBinding(), c.binding);
  }
}

TEST_F(CSMethodEditorTest, StaticConstructorsAndDestructorsAllowOnlyTheDefaultVisibility) {
  TMethodInfoItem& item = NewItem();
  ASSERT_TRUE(Run(item, u"click ConstructorRadio\nclick BindStatic\nclick OKBtn\n"));
  TQoCSMethodEditorForm& form = Form();
  for (int i = 0; i < form.VisibilitySelector()->ButtonCount(); ++i) {
    TRadioButton* button = form.VisibilitySelector()->Buttons(i);
    // Compares both ways: the default button must be enabled and every other one disabled.
    EXPECT_EQ(button->Enabled(), button->Tag() == kCSDefault) << U8(button->Caption());
  }
  EXPECT_EQ(item.MethodKind(), mkConstructor);
  // The set holds csStatic alone, because default visibility adds no modifier.
  EXPECT_EQ(item.GetCSModifiers(), TCSModifiers{csStatic});
  EXPECT_EQ(U8(item.Name()), "Lane");
  EXPECT_EQ(U8(item.DataNameField()), "void");

  // An operator: public only.
  TMethodInfoItem& op = NewItem();
  ASSERT_FALSE(Run(op, u"click OperatorRadio\nclick CancelBtn\n"));
  for (int i = 0; i < form.VisibilitySelector()->ButtonCount(); ++i) {
    TRadioButton* button = form.VisibilitySelector()->Buttons(i);
    EXPECT_EQ(button->Enabled(), button->Tag() == kCSPublic) << U8(button->Caption());
  }
  // This item has no parameters, so the form proposes one operand built from the class name. The
  // kind rule test shows that an existing "int a" is left as it is.
  EXPECT_EQ(U8(form.ParametersEdit()->Text()), "Lane lane");
}

TEST_F(CSMethodEditorTest, TheOperatorPresetsSetTheOperator) {
  const struct {
    const char16_t* entry;
    const char* type;
  } cases[] = {{u"true", "bool"}, {u"false", "bool"}, {u"+", "Lane"}, {u"implicit", "Lane"}};
  // Choosing an entry is enough to switch the kind to operator. "true" and "false" return bool,
  // the other two return the owner class, and the entry text becomes the name.
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.entry));
    TMethodInfoItem& item = NewItem();
    ASSERT_FALSE(Run(item, String(u"choose OpPresetCombo ") + c.entry + u"\nclick CancelBtn\n"));
    TQoCSMethodEditorForm& form = Form();
    EXPECT_EQ(form.SelectedMethodKind(), mkOperator);
    EXPECT_EQ(U8(form.NameEdit()->Text()), U8(c.entry));
    EXPECT_EQ(U8(form.TypeEdit()->Text()), c.type);
    // The combo falls back to its heading after a choice, so the chosen operator has to be read
    // from NameEdit.
    EXPECT_EQ(U8(form.OpPresetCombo()->Text()), "<operators>");
  }
  EXPECT_EQ(Form().OpPresetCombo()->Items().Count(), 25);
}

TEST_F(CSMethodEditorTest, PartialAndAsyncFollowTheModeAndTheOwner) {
  auto* contract = module_.Add<TClassItem>();
  contract->SetName(u"IRoad");
  contract->SetClassKind(clInterface);
  const struct {
    TCSharpLanguageMode mode;
    TCodeItem* owner;
    bool partialOn;
    bool asyncOn;
  } cases[] = {
      {clmCSharp1, nullptr, false, false}, {clmCSharp2, nullptr, false, false}, {clmCSharp3, nullptr, true, false},
      {clmCSharp4, nullptr, true, false},  {clmCSharp5, nullptr, true, true},   {clmCSharp5, contract, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Set before the dialog opens, so that the form is loaded under this mode. The rows bracket
    // the limits: partial is off in clmCSharp2 and on in clmCSharp3, async is off in clmCSharp4
    // and on in clmCSharp5. An interface owner turns both off even in clmCSharp5.
    CSharpLanguage()->SetLanguageMode(c.mode);
    TMethodInfoItem& item = NewItem(mimNew, c.owner);
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    EXPECT_EQ(Form().IsPartialBox()->Enabled(), c.partialOn);
    EXPECT_EQ(Form().IsAsyncBox()->Enabled(), c.asyncOn);
  }
  // Only a method may be partial or async: the boxes go with another kind.
  TMethodInfoItem& item = NewItem();
  // The loop left the mode at clmCSharp5 and this item belongs to a class, so only the constructor
  // kind can have disabled the boxes.
  ASSERT_FALSE(Run(item, u"click ConstructorRadio\nclick CancelBtn\n"));
  EXPECT_FALSE(Form().IsPartialBox()->Enabled());
  EXPECT_FALSE(Form().IsAsyncBox()->Enabled());
}

// ---- OK ------------------------------------------------------------------------------------------------

TEST_F(CSMethodEditorTest, EveryCheckOfOkKeepsTheDialogOpen) {
  HideParamWizard();
  // Exists for the last row: a method may not take the name of a field in the same class.
  auto* width = owner_->Add<TFieldItem>();
  width->SetName(u"width");
  const struct {
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {u"choose VisibilitySelector private\nclick BindVirtual\n",
       "Private methods cannot be virtual, override or abstract"},
      {u"choose VisibilitySelector private\nclick BindAbstract\n",
       "Private methods cannot be virtual, override or abstract"},
      {u"click IsPartialBox\ntype TypeEdit int\n", "Partial methods must be void"},
      {u"click IsPartialBox\n", "Partial methods must have default or private visibility"},
      {u"click IsPartialBox\nchoose VisibilitySelector private\nclick ConstructorRadio\n",
       "constructor methods cannot be partial"},
      {u"click IsAsyncBox\nclick OperatorRadio\n", "operator methods cannot be async"},
      {u"click ConstructorRadio\ntype TypeEdit int\n", "constructors must have void return type"},
      {u"click DestructorRadio\ntype TypeEdit int\n", "destructors must have void return type"},
      {u"click OperatorRadio\ntype ParametersEdit Lane a, Lane b, Lane c\n",
       "Illegal number of parameters for operator"},
      {u"click OperatorRadio\nfocus TypeEdit\nkey Ctrl+A Del\n", "operators cannot have void return type"},
      {u"type NameEdit width\n", "\"width\" already exists"},
  };
  // Some rows also pin the order of the checks. A partial public method of type int breaks two
  // rules, and the void message must win; without the type the same method gets the visibility
  // message. The row that deletes the operator's type shows that an empty type counts as void.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TMethodInfoItem& item = NewItem();
    // One operand keeps the operator rows from tripping over the parameter count, except for the
    // row that types three.
    item.SetParameters(u"Lane other");
    // The final Cancel is part of the check: it can be played only if the dialog is still open
    // after the message.
    const String script = String(c.steps) + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\nclick CancelBtn\n";
    EXPECT_FALSE(Run(item, script));
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(U8(shown_.back()), c.message);
    // Deletes the item, so the reference above must not be used after this line.
    items_.pop_back();
  }
  // What the checks let pass.
  const char16_t* accepted[] = {
      u"click IsPartialBox\nchoose VisibilitySelector private\n",
      u"click IsPartialBox\nchoose VisibilitySelector default\n",
      u"choose VisibilitySelector private\nclick BindStatic\n",
      u"click OperatorRadio\n",
      u"click OperatorRadio\ntype ParametersEdit Lane a, Lane b\n",
  };
  // The near neighbours of the refused cases: partial with private or default visibility, private
  // with static instead of virtual, and operators with one or two operands where three were
  // refused.
  for (const char16_t* steps : accepted) {
    SCOPED_TRACE(U8(steps));
    TMethodInfoItem& item = NewItem();
    item.SetParameters(u"Lane other");
    EXPECT_TRUE(Run(item, String(steps) + u"click OKBtn\n"));
    items_.pop_back();
  }
}

TEST_F(CSMethodEditorTest, TheCopyBackWritesTheModifiersAndTheBodyChoices) {
  HideParamWizard();
  // Makes the combo offer places relative to a method: with ImplAtCaret set, the "After Method"
  // and "Before Method" entries carry its name.
  auto* open = owner_->Add<TMethodItem>();
  open->SetName(u"Open");
  open->SetMethodKind(mkMethod);
  TMethodInfoItem& item = NewItem();
  item.ImplAtCaret = open;
  item.AddToDo = true;
  // Override is chosen first and replaced by non-virtual at the end. The last choice counts,
  // otherwise the private visibility would be refused.
  ASSERT_TRUE(Run(item,
                  u"click BindOverride\nclick UnsafeBox\nclick IsAsyncBox\nclick IsPartialBox\n"
                  u"choose VisibilitySelector private\nclick BindNonVirtual\n"
                  u"choose InsertionModeCombo Before Method: Open\nclick OKBtn\n"));
  EXPECT_EQ(item.GetCSModifiers(), (TCSModifiers{csPrivate, csUnsafe, csAsync}));
  // Partial is kept as a directive and does not appear in the modifier set, whereas async appears
  // there as csAsync.
  EXPECT_TRUE(item.HasDirective(pdPartial));
  // The placement is the index of the chosen entry in the list below: 0 sorted, 1 append, 2 after,
  // 3 before.
  EXPECT_EQ(item.ImplPlacement, 3);
  EXPECT_TRUE(item.AddToDo);
  std::vector<String> insertion;
  for (int i = 0; i < Form().InsertionModeCombo()->Items().Count(); ++i)
    insertion.push_back(Form().InsertionModeCombo()->Items().Get(i));
  EXPECT_EQ(insertion,
            (std::vector<String>{u"Inserted sorted", u"Append", u"After Method: Open", u"Before Method: Open"}));

  // An abstract method has no body: no snippet, no to-do line; async is
  // written only while its box is enabled.
  CSharpLanguage()->SetLanguageMode(clmCSharp4);
  TMethodInfoItem& abstract = NewItem();
  abstract.AddToDo = true;
  // The item arrives marked async, but clmCSharp4 disables the box, so the confirmed set has no
  // csAsync.
  abstract.SetDirectives(TMethodDirectives{pdAsync});
  ASSERT_TRUE(Run(abstract, u"click BindAbstract\nclick OKBtn\n"));
  EXPECT_EQ(abstract.GetCSModifiers(), (TCSModifiers{csPublic, csAbstract}));
  // NewItem had filled in the default snippet, so an empty text shows that confirming cleared it.
  EXPECT_EQ(U8(abstract.BodySnippet), "");
  EXPECT_FALSE(abstract.AddToDo);
  EXPECT_FALSE(Form().ImplementationCombo()->Enabled());
  EXPECT_FALSE(abstract.NeedsImplementation());
}

TEST_F(CSMethodEditorTest, EditModeLoadsTheModifiersAndCollectsRenames) {
  TMethodInfoItem& item = NewItem(mimEdit);
  item.SetName(u"Move");
  item.SetParameters(u"int x, int y");
  item.SetCSModifiers(TCSModifiers{csProtected, csOverride, csSealed, csExtern});
  // The wizard stays visible here because the script edits through it. Ctrl+A selects the old
  // name, so typing replaces "x" instead of adding to it.
  ASSERT_TRUE(Run(item, u"focus ParamWizard.NameEdit\nkey Ctrl+A\ntype ParamWizard.NameEdit left\nclick OKBtn\n"));
  TQoCSMethodEditorForm& form = Form();
  EXPECT_EQ(U8(form.Caption()), "Edit Lane method");
  // Override and sealed are loaded as one binding choice and written back as two modifiers; extern
  // must survive the round trip too.
  EXPECT_EQ(form.ModifiersFrame()->GetBinding(), csmbOverrideSealed);
  EXPECT_FALSE(form.InsertionModeCombo()->Enabled());
  EXPECT_FALSE(form.ImplementationCombo()->Enabled());  // extern: no body
  EXPECT_EQ(item.GetCSModifiers(), (TCSModifiers{csProtected, csOverride, csSealed, csExtern}));
  EXPECT_EQ(U8(item.Parameters()), "int left, int y");
  // Only changed names are collected: "x" became "left", and the untouched "y" makes no entry.
  ASSERT_EQ(item.Renames.size(), 1u);
  EXPECT_EQ(U8(item.Renames.begin()->second), "left");
}

TEST_F(CSMethodEditorTest, ExtractModeShowsTheCSharpCommentChoices) {
  TMethodInfoItem& item = NewItem(mimExtracted);
  ASSERT_TRUE(Run(item, u"choose ExtractMethodCombo Comment with /*TODO: */\nclick OKBtn\n"));
  TQoCSMethodEditorForm& form = Form();
  EXPECT_EQ(U8(form.Caption()), "Extract Lane method");
  EXPECT_TRUE(form.ExtractMethodCombo()->Visible());
  EXPECT_FALSE(form.ImplementationCombo()->Visible());
  // The mode is the position of the chosen comment style in the combo, which takes the place of
  // the implementation combo in extract mode.
  EXPECT_EQ(item.ExtractMethodMode, 2);
}

TEST_F(CSMethodEditorTest, DocumentationMacrosAndTheFormState) {
  TMethodInfoItem& item = NewItem();
  TQoCSMethodEditorForm& form = Form();
  // Loads the item without running the dialog, so the macros can be queried while no script is
  // playing.
  form.LoadItem(item);
  const auto macro = [&](const char16_t* name) {
    String value;
    return form.DocFrame()->MacroResolver().OnResolveMacro(name, value) ? U8(value) : std::string("<none>");
  };
  // The item has no type yet, and the macro reports such a method as "void".
  EXPECT_EQ(macro(u"typename"), "void");
  EXPECT_EQ(macro(u"visibility"), "public");
  EXPECT_EQ(macro(u"classname"), "Lane");
  // Only the edit is changed, not the item, so the new value shows that the macros follow the
  // current controls.
  form.TypeEdit()->SetText(u"long");
  EXPECT_EQ(macro(u"typename"), "long");
  TMethodInfoItem& shown = NewItem();
  // The state is written even when the dialog is cancelled. No state was planted in this test, so
  // both flags are saved with the value True they have by default.
  ASSERT_FALSE(Run(shown, u"click CancelBtn\n"));
  TFormState* state = FormStateStore().States().Find(u"TQoCSMethodEditorForm");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(U8(state->CustomState), "ParamWizard=True\r\nImplementation=True\r\n");
}

TEST_F(CSMethodEditorTest, TheConfirmedMethodsCompileWithMcs) {
  if (test::FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs is not installed";
  HideParamWizard();
  owner_->SetName(u"Lane<T>");
  const char16_t* scripts[] = {
      u"type NameEdit Widen\ntype TypeEdit int\ntype ParametersEdit int lanes\nclick BindVirtual\nclick OKBtn\n",
      u"click ConstructorRadio\ntype ParametersEdit int lanes\nclick OKBtn\n",
      u"click ConstructorRadio\nclick BindStatic\nclick OKBtn\n",
      u"click DestructorRadio\nclick OKBtn\n",
      u"choose OpPresetCombo true\nclick OKBtn\n",
      u"choose OpPresetCombo false\nclick OKBtn\n",
      u"choose OpPresetCombo +\nclick OKBtn\n",
      u"type NameEdit Count\nclick BindStatic\nchoose VisibilitySelector private\nclick OKBtn\n",
  };
  std::string members;
  // All scripts feed one class, so the declarations must also fit together: C# demands that
  // operators true and false come as a pair, and allows a static constructor beside an ordinary
  // one.
  for (const char16_t* script : scripts) {
    TMethodInfoItem& item = NewItem();
    ASSERT_TRUE(Run(item, script)) << U8(script);
    std::string body = "{ }";
    // A method with a result needs a return statement to compile, so "int" gets "{ return
    // default(int); }". Constructors, the destructor and void methods keep the empty body.
    if (IsFunctionLikeKind(item.MethodKind()) && U8(item.DataNameField()) != "void")
      body = "{ return default(" + U8(item.DataNameField()) + "); }";
    members += "    " + U8(item.GetDeclaration()) + "\n    " + body + "\n";
  }
  // The class header has to match the owner name set above, since the constructors are declared as
  // "Lane" and the + operator as returning "Lane<T>".
  const std::string text = "namespace Road\n{\n  public class Lane<T>\n  {\n" + members + "  }\n}\n";
  test::TempDir dir;
  const std::string path = dir.File("Lane.cs");
  test::WriteBytes(path, text);
  // Built as a library because the text has no Main method.
  const test::ProgramResult run =
      test::RunProgramCaptured({"mcs", "-target:library", "-out:" + dir.File("Lane.dll"), path});
  // A failure prints the generated source along with the compiler's messages, so their positions
  // can be looked up directly.
  EXPECT_EQ(run.status, 0) << text << "\n" << run.out << run.err;
}

}  // namespace
}  // namespace qor

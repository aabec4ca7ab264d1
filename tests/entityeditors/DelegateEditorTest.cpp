// The delegate dialogs of both languages driven by scripts: the kind and type
// cascade, the kinds the Pascal mode offers, the C# void display, the checks
// of OK and what they copy back.
#include "entityeditors/types/DelegateEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/types/TypeDialogs.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

// Runs the real dialogs with scripted input. The constructor sets up process-wide services and the
// destructor takes them down in reverse; the tests create items in one Pascal and one C# module
// and pass them to Run.
class DelegateEditorTest : public ::testing::Test {
 protected:
  DelegateEditorTest() {
    // The factory comes first because the editors are registered with it; the destructor removes
    // the editors before the factory.
    InitEditorFactory();
    InitSourceLanguages();
    // One test switches the mode, so it is set to the default here and again in the destructor.
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    FormStateStore().States().Clear();
    InitEntityEditors();
    RegisterTypeEntityEditors();
    // Emptied so that the first history entry found after an OK is the one that test confirmed.
    ClearComboHistory(kParametersHistoryKey);
    ClearComboHistory(kCSParametersHistoryKey);
    pascal_.SetLanguageKind(TSourceLanguageKind::lanPascal);
    csharp_.SetLanguageKind(TSourceLanguageKind::lanCSharp);
    // The parameters typed as text.
    for (const char16_t* key : {u"TQoPascalDelegateEditorForm", u"TQoCSDelegateEditorForm"}) {
      // The key is the class name of the form, and the state must be in the store before the
      // dialog first opens. The tests depend on it because their scripts type whole lists into
      // ParametersEdit.
      auto* state = new TFormState;
      state->Key = key;
      state->CustomState = u"Parameters=False\r\n";
      state->Width = 560;
      state->Height = 470;
      FormStateStore().States().Add(state);
    }
  }
  ~DelegateEditorTest() override {
    // The confirmed return types leave the process-wide type history as it
    // was for the suites after this one.
    SetTypeNamesHistory(TSourceLanguageKind::lanPascal, pascalTypes_);
    SetTypeNamesHistory(TSourceLanguageKind::lanCSharp, csharpTypes_);
    DoneEntityEditors();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // The module owns the item. The defaults give a procedure without a return type. Repeated calls
  // put several items named TRoadEvent into one module, which OK accepts as long as the name is
  // not edited.
  TDelegateItem& NewDelegate(TModuleItem& module, TMethodKind kind = mkProcedure, const char16_t* type = u"") {
    auto* item = module.Add<TDelegateItem>();
    item->SetName(u"TRoadEvent");
    item->SetMethodKind(kind);
    item->SetDataName(type);
    return *item;
  }

  // Opens the dialog for the item and returns whether it was confirmed. An exception becomes a
  // test failure instead of ending the test, so the driver's own findings are still reported.
  bool Run(TDelegateItem& item, StringView script) {
    // Has to exist before Edit, which returns only when the dialog is closed; the driver carries
    // out the steps meanwhile.
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    // Steps left over mean that the dialog closed earlier than the script expected, for example
    // because an OK went through that should have been refused.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    // Copied because the driver, with its record of shown texts, ends with this call.
    shown_ = driver.ShownTexts();
    return ok;
  }

  // Each editor class reuses one form, so its controls can still be read after Run has returned.
  TQoPascalDelegateEditorForm& PascalForm() { return TDelegateEditor::SharedForm().Get(); }
  TQoCSDelegateEditorForm& CSharpForm() { return TCSDelegateEditor::SharedForm().Get(); }

  // Initialisers run before the constructor body, so these copies hold the type history as it was
  // before this test touched it.
  std::vector<String> pascalTypes_ = TypeNamesHistory(TSourceLanguageKind::lanPascal);
  std::vector<String> csharpTypes_ = TypeNamesHistory(TSourceLanguageKind::lanCSharp);
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  // Turns questions into dialogs, which lets a script reply to them with an answer step.
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem pascal_;
  TModuleItem csharp_;
  std::vector<String> shown_;
};

TEST_F(DelegateEditorTest, EachLanguageOpensItsOwnDialog) {
  int index = -1;
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekDelegate, index), &TDelegateEditor::kClass);
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekCSDelegate, index), &TCSDelegateEditor::kClass);
  TDelegateItem& pascal = NewDelegate(pascal_);
  ASSERT_FALSE(Run(pascal, u"click CancelBtn\n"));
  // The form outlives the dialog run, so it must let go of the item when it closes.
  EXPECT_EQ(PascalForm().Item(), nullptr);
  EXPECT_EQ(U8(PascalForm().Caption()), "Edit Delegate");
  TDelegateItem& csharp = NewDelegate(csharp_, mkMethod);
  ASSERT_FALSE(Run(csharp, u"click CancelBtn\n"));
  // An empty C# return type shows as void.
  EXPECT_EQ(U8(CSharpForm().TypeEdit()->Text()), "void");
}

TEST_F(DelegateEditorTest, TheKindAndTheTypeFollowEachOther) {
  // Choosing procedure clears the type, and choosing function proposes Integer if there is none,
  // but choosing function again keeps string. In the other direction, typing Cardinal into a
  // procedure makes it a function, and emptying the type makes it a procedure. Double is lost in
  // the last row because the step through procedure has already cleared it.
  const struct {
    TMethodKind kind;
    const char16_t* type;
    const char16_t* steps;
    TMethodKind after;
    const char* typeAfter;
  } cases[] = {
      {mkFunction, u"Boolean", u"choose MethodKindGroup procedure\n", mkProcedure, ""},
      {mkProcedure, u"", u"choose MethodKindGroup function\n", mkFunction, "Integer"},
      {mkFunction, u"string", u"choose MethodKindGroup function\n", mkFunction, "string"},
      {mkProcedure, u"", u"type TypeEdit Cardinal\n", mkFunction, "Cardinal"},
      {mkFunction, u"Cardinal", u"focus TypeEdit\nkey Ctrl+A Del\n", mkProcedure, ""},
      // Switching away and back proposes Integer again.
      {mkFunction, u"Double", u"choose MethodKindGroup procedure\nchoose MethodKindGroup function\n", mkFunction,
       "Integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.steps));
    TDelegateItem& item = NewDelegate(pascal_, c.kind, c.type);
    // The result is read from the item after OK, so the row also covers the copy back from the
    // controls.
    ASSERT_TRUE(Run(item, String(c.steps) + u"click OKBtn\n"));
    EXPECT_EQ(item.MethodKind(), c.after);
    EXPECT_EQ(U8(item.DataNameField()), c.typeAfter);
  }
}

TEST_F(DelegateEditorTest, MethodReferencesAreOfferedOnlyWithGenerics) {
  const struct {
    TDelphiLanguageMode mode;
    int kinds;
  } cases[] = {{dlmDelphi7Win32, 2}, {dlmD2009Win32, 3}, {dlmDelphi10_2Win32, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Set before the dialog opens. Going from two kinds to three on the same shared form shows
    // that the list is filled again for each run.
    SetDelphiLanguageMode(c.mode);
    TDelegateItem& item = NewDelegate(pascal_);
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    const TStrings& kinds = PascalForm().DelegateKindCombo()->Items();
    ASSERT_EQ(kinds.Count(), c.kinds);
    EXPECT_EQ(U8(kinds.Get(0)), "Delegate (method pointer)");
    EXPECT_EQ(U8(kinds.Get(1)), "Plain function pointer");
    if (c.kinds == 3) {
      EXPECT_EQ(U8(kinds.Get(2)), "Method reference");
    }
  }
  // The loop above ends in another mode, so the one wanted here is set explicitly.
  SetDelphiLanguageMode(dlmD2009Win32);
  TDelegateItem& item = NewDelegate(pascal_, mkFunction, u"Integer");
  // The kind decides the wording of the declaration: a method reference reads "reference to
  // function" and has no "of object" at the end.
  ASSERT_TRUE(
      Run(item, u"choose DelegateKindCombo Method reference\ntype ParametersEdit const A: Integer\nclick OKBtn\n"));
  EXPECT_EQ(item.Kind(), ckMethodReference);
  EXPECT_EQ(U8(item.GetDeclaration()), "TRoadEvent = reference to function(const A: Integer): Integer;");
  TDelegateItem& plain = NewDelegate(pascal_);
  ASSERT_TRUE(Run(plain,
                  u"choose DelegateKindCombo Plain function pointer\nchoose CallConventionSelector cdecl\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(plain.Kind(), ckFunctionPointer);
  EXPECT_EQ(plain.CallConvention(), ccCDecl);
}

TEST_F(DelegateEditorTest, EveryCheckOfOkKeepsTheDialogOpen) {
  // Lives in the same module as the edited items, which is what makes its name a duplicate.
  auto* taken = pascal_.Add<TDelegateItem>();
  taken->SetName(u"TTaken");
  const struct {
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {u"type EventNameEdit TTaken\n", "\"TTaken\" already exists"},
      {u"type EventNameEdit 9Road\n", "\"9Road\" is not a valid identifier"},
      {u"type ParametersEdit A: Integer;\n", "Remove illegal final \";\" from parameter list?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TDelegateItem& item = NewDelegate(pascal_);
    // Cancel comes after the refused OK. If OK had closed the dialog, Run would return true and
    // the Cancel step would be left pending, so both checks show that it stayed open.
    String script = String(c.steps) + u"click OKBtn\n";
    // The final semicolon raises a question instead of an error, so it needs a reply before the
    // dialog can be cancelled.
    if (std::string(c.message).rfind("Remove", 0) == 0) script += u"answer Cancel\n";
    EXPECT_FALSE(Run(item, script + u"click CancelBtn\n"));
    ASSERT_FALSE(shown_.empty());
    EXPECT_NE(U8(shown_.back()).find(c.message), std::string::npos) << U8(shown_.back());
  }
  // A function without a type (set from code: the cascade keeps the two
  // together for the user).
  TDelegateItem& item = NewDelegate(pascal_, mkFunction, u"Integer");
  TQoPascalDelegateEditorForm& form = PascalForm();
  form.LoadItem(item);
  // With the handlers in place, clearing the type would turn the function into a procedure, and
  // the refused combination could not arise.
  form.MethodKindGroup()->OnClick = nullptr;
  form.TypeEdit()->OnChange = nullptr;
  form.TypeEdit()->SetText(String());
  // Puts the form in the state of a pressed OK, so that CloseQuery runs the checks without a modal
  // loop.
  form.SetModalResult(mrOk);
  try {
    (void)form.CloseQuery();
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(U8(e.Message()), "Functions cannot be void");
  }
  // The form is shared and still holds the item, so the pending OK is withdrawn and the dialog is
  // run once to Cancel to finish the edit properly.
  form.SetModalResult(mrNone);
  TScriptedDriver cancel(u"click CancelBtn\n");
  EXPECT_FALSE(form.ExecuteItem());
  // A C# list is checked by the C# rules.
  TDelegateItem& csharp = NewDelegate(csharp_, mkMethod);
  // A C# parameter needs a name after its type, so a lone "int" is refused. The wording is left
  // open; only that something was shown is checked.
  EXPECT_FALSE(Run(csharp, u"type ParametersEdit int\nclick OKBtn\nclick CancelBtn\n"));
  EXPECT_FALSE(shown_.empty());
}

TEST_F(DelegateEditorTest, TheCopyBackWritesTheDialogsChoices) {
  TDelegateItem& item = NewDelegate(pascal_, mkFunction, u"Integer");
  // The name is typed with a space at each end, written \s in the script, and is stored without
  // them.
  ASSERT_TRUE(Run(item,
                  u"type EventNameEdit \\sTRouteEvent\\s\ntype ParametersEdit Sender: TObject\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(U8(item.Name()), "TRouteEvent");
  EXPECT_EQ(item.Kind(), ckDelegate);
  EXPECT_EQ(U8(item.GetDeclaration()), "TRouteEvent = function(Sender: TObject): Integer of object;");
  // Confirming with OK also puts the parameter list at the top of the history for its language.
  EXPECT_EQ(U8(ComboHistory(kParametersHistoryKey).at(0)), "Sender: TObject");

  TDelegateItem& csharp = NewDelegate(csharp_, mkMethod);
  csharp.SetName(u"RoadHandler");
  csharp.SetVisibility(kCSPublic);
  ASSERT_TRUE(Run(csharp,
                  u"type ParametersEdit object sender, int lane\nclick NewBox\nclick UnsafeBox\n"
                  u"choose VisibilityCombo internal\nclick OKBtn\n"));
  // NewBox is stored as doReintroduce, the directive that the C# declaration writes as "new".
  EXPECT_EQ(csharp.Directives(), (TDelegateDirectives{doReintroduce, doUnsafe}));
  EXPECT_EQ(csharp.Visibility(), kCSInternal);
  // The return type was never set, yet the declaration says void, so the displayed word matches
  // what is generated.
  EXPECT_EQ(U8(csharp.GetDeclaration()), "internal new unsafe delegate void RoadHandler(object sender, int lane);");
  EXPECT_EQ(U8(ComboHistory(kCSParametersHistoryKey).at(0)), "object sender, int lane");
}

TEST_F(DelegateEditorTest, DocumentationMacrosReadTheControls) {
  csharp_.SetFileName(u"/src/Road.cs");
  TDelegateItem& item = NewDelegate(csharp_, mkMethod);
  item.SetParameters(u"int lane");
  item.SetVisibility(kCSProtected);
  TQoCSDelegateEditorForm& form = CSharpForm();
  form.LoadItem(item);
  // Changed only in the control while the item is still called TRoadEvent, so the macro answer
  // below shows which of the two is read.
  form.EventNameEdit()->SetText(u"LaneHandler");
  const auto macro = [&](const char16_t* name) {
    String value = u"<unanswered>";
    return form.DocFrame()->MacroResolver().OnResolveMacro(name, value) ? U8(value) : std::string("<none>");
  };
  EXPECT_EQ(macro(u"membername"), "LaneHandler");
  EXPECT_EQ(macro(u"parameters"), "int lane");
  EXPECT_EQ(macro(u"typename"), "void");
  // Known but empty, because this delegate is declared directly in the module and not in a class;
  // author below is not known to the form at all.
  EXPECT_EQ(macro(u"classname"), "");
  EXPECT_EQ(macro(u"visibility"), "protected");
  EXPECT_EQ(macro(u"modulename"), "/src/Road.cs");
  EXPECT_EQ(macro(u"author"), "<none>");
  // LoadItem was called without opening the dialog, so a cancelled run ends the edit before the
  // item goes away.
  TScriptedDriver driver(u"click CancelBtn\n");
  EXPECT_FALSE(form.ExecuteItem());
  // Pascal names the visibility of a type declared in the interface part.
  TDelegateItem& pascal = NewDelegate(pascal_);
  TQoPascalDelegateEditorForm& pascalForm = PascalForm();
  pascalForm.LoadItem(pascal);
  String value;
  ASSERT_TRUE(pascalForm.DocFrame()->MacroResolver().OnResolveMacro(u"visibility", value));
  EXPECT_EQ(U8(value), "public");
  TScriptedDriver cancel(u"click CancelBtn\n");
  EXPECT_FALSE(pascalForm.ExecuteItem());
}

}  // namespace
}  // namespace qor

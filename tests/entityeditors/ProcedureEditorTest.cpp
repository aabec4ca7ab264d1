// The routine dialog driven by scripts: what it loads, its kind and type
// cascade, External and Delayed by language mode, every check of its OK, what
// it copies back, and the confirmed routines compiled with Free Pascal.
#include "entityeditors/dialogs/ProcedureEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

class ProcedureEditorTest : public ::testing::Test {
 protected:
  // The language mode, the form states and the two combo histories are shared by the whole
  // process, so they are reset here; otherwise a test would start from what the one before left.
  ProcedureEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    FormStateStore().States().Clear();
    InitEntityEditors();
    ClearComboHistory(kParametersHistoryKey);
    ClearComboHistory(kExternalHistoryKey);
    module_.SetLanguageKind(TSourceLanguageKind::lanPascal);
  }
  ~ProcedureEditorTest() override {
    // Frees the routines before the shut-down calls; left to the member destructors they would
    // outlive the languages and the editor factory.
    items_.clear();
    DoneEntityEditors();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // The state of a user who hid the parameter wizard to type the list.
  void HideParamWizard() {
    // The states list is handed the raw pointer and nothing here deletes it. Call this before the
    // form is first made, as a stored state is read on creation. The key is the form's class name.
    auto* state = new TFormState;
    state->Key = u"TQoProcedureEditorForm";
    state->CustomState = u"ParamWizard=False\r\n";
    state->Width = 560;
    state->Height = 520;
    FormStateStore().States().Add(state);
  }

  // A new routine of the unit as Add Procedure fills it.
  TProcedureInfoItem& NewItem(bool canBePublic = true) {
    // Held twice: as a child of module_ and in items_, which deletes it when the fixture ends.
    // References stay valid across further calls, because the vector moves pointers, not items.
    auto* item = module_.Add<TProcedureInfoItem>();
    item->SetName(u"NewProcedure");
    item->CanBePublic = canBePublic;
    item->SetIsPublic(canBePublic);
    items_.emplace_back(item);
    return *item;
  }

  // Plays script against the modal dialog and returns whether OK closed it. An exception becomes a
  // test failure with its message and a false result, and left-over steps fail the test as well,
  // so a dialog that closes too early is noticed.
  bool Run(TProcData& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    shown_ = driver.ShownTexts();
    return ok;
  }

  // Shared by all edits: after Run the form keeps the state it had when closed, which lets tests
  // inspect its controls even after Cancel.
  TQoProcedureEditorForm& Form() { return TProcedureEditor::SharedForm().Get(); }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  // Sends questions to dialogs, so that a script can answer them and ShownTexts() records them.
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem module_;
  std::vector<std::unique_ptr<TProcData>> items_;
  std::vector<String> shown_;
};

TEST_F(ProcedureEditorTest, TheEditorIsRegisteredForRoutinesAndRefusesOtherItems) {
  int index = -1;
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekProcedure, index), &TProcedureEditor::kClass);
  TMethodItem method;
  EXPECT_THROW(TProcedureEditor editor(method), EInvalidCast);
}

TEST_F(ProcedureEditorTest, APublicFunctionIsConfirmedWithEveryField) {
  HideParamWizard();
  TProcedureInfoItem& item = NewItem();
  // No step picks the kind: typing Integer as the type turns the new routine into a function. The
  // \s marks around the name do not reach the item.
  ASSERT_TRUE(Run(item,
                  u"type NameEdit \\sRoadLength\\s\n"
                  u"type TypeEdit Integer\n"
                  u"type ParametersEdit const Lanes: Integer; Width: Double\n"
                  u"choose CallConvBox cdecl\n"
                  u"click OverloadBox\n"
                  u"choose VisibilityGroup public\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(U8(item.Name()), "RoadLength");
  EXPECT_EQ(item.MethodKind(), mkFunction);
  EXPECT_EQ(U8(item.DataNameField()), "Integer");
  EXPECT_EQ(item.CallConvention(), ccCDecl);
  EXPECT_TRUE(item.GetIsPublic());
  EXPECT_EQ(item.Directives(), TMethodDirectives{pdOverload});
  // Shows the order in which a declaration is put together: overload comes before the calling
  // convention, although the script chose cdecl first.
  EXPECT_EQ(U8(item.GetDeclaration()),
            "function RoadLength(const Lanes: Integer; Width: Double): Integer; overload; cdecl;");
  EXPECT_EQ(U8(ComboHistory(kParametersHistoryKey).at(0)), "const Lanes: Integer; Width: Double");
  EXPECT_EQ(U8(Form().Caption()), "Edit Procedure");
}

// ---- kind and type -------------------------------------------------------------------------

TEST_F(ProcedureEditorTest, TheKindAndTheTypeFollowEachOther) {
  HideParamWizard();
  // The first two rows go through the type: filling it makes a function, emptying it a procedure.
  // The next three go through the kind: function brings Integer when the type is empty, so string
  // survives, and procedure clears the type.
  const struct {
    TMethodKind kind;
    const char16_t* type;
    const char16_t* steps;
    TMethodKind after;
    const char* typeAfter;
  } cases[] = {
      {mkProcedure, u"", u"type TypeEdit Cardinal\n", mkFunction, "Cardinal"},
      {mkFunction, u"Cardinal", u"focus TypeEdit\nkey Ctrl+A Del\n", mkProcedure, ""},
      {mkProcedure, u"", u"choose MethodKindGroup function\n", mkFunction, "Integer"},
      {mkFunction, u"string", u"choose MethodKindGroup function\n", mkFunction, "string"},
      {mkFunction, u"string", u"choose MethodKindGroup procedure\n", mkProcedure, ""},
      // A loaded method kind shows as function.
      {mkMethod, u"Byte", u"", mkFunction, "Byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.steps));
    TProcedureInfoItem& item = NewItem();
    item.SetMethodKind(c.kind);
    item.SetDataName(c.type);
    // For the last row the steps are empty, so plain OK already turns mkMethod into mkFunction.
    ASSERT_TRUE(Run(item, String(c.steps) + u"click OKBtn\n"));
    EXPECT_EQ(item.MethodKind(), c.after);
    EXPECT_EQ(U8(item.DataNameField()), c.typeAfter);
  }
}

// ---- External, Delayed and the mode -----------------------------------------------------------

TEST_F(ProcedureEditorTest, TheModeGatesUnsafeInlineAndDelayed) {
  // Among these modes, Unsafe is for the two .NET ones. Inline comes with dlmDelphi9Win32 and
  // stays off in .NET; Delayed comes with dlmD2010Win32 and needs External checked besides.
  const struct {
    TDelphiLanguageMode mode;
    bool unsafeOn;
    bool inlineOn;
    bool delayedWithExternal;
  } cases[] = {
      {dlmDelphi7Win32, false, false, false},  {dlmDelphi9Win32, false, true, false},
      {dlmD2009Win32, false, true, false},     {dlmD2010Win32, false, true, true},
      {dlmDelphi10_2Win32, false, true, true}, {dlmDelphiDotNet, true, false, false},
      {dlmDelphiDotNet2, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SetDelphiLanguageMode(c.mode);
    TProcedureInfoItem& item = NewItem();
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    TQoProcedureEditorForm& form = Form();
    EXPECT_EQ(form.UnsafeBox()->Enabled(), c.unsafeOn);
    EXPECT_EQ(form.InlineBox()->Enabled(), c.inlineOn);
    EXPECT_FALSE(form.IsDelayedBox()->Enabled());  // External is not checked
    TProcedureInfoItem& external = NewItem();
    ASSERT_FALSE(Run(external, u"click ExternalBox\nclick CancelBtn\n"));
    EXPECT_EQ(form.IsDelayedBox()->Enabled(), c.delayedWithExternal);
  }
}

TEST_F(ProcedureEditorTest, ExternalGivesALibraryAndTakesDelayedAlongWhenItGoes) {
  SetDelphiLanguageMode(dlmD2010Win32);
  TProcedureInfoItem& item = NewItem(false);
  // Checking External with no library typed puts the placeholder dllname there, and only then can
  // Delayed be clicked.
  ASSERT_TRUE(Run(item, u"click ExternalBox\nclick IsDelayedBox\nclick OKBtn\n"));
  EXPECT_EQ(U8(item.ExternalSpec()), "dllname");
  EXPECT_EQ(item.Directives(), (TMethodDirectives{pdExternal, pdDelayed}));
  EXPECT_EQ(U8(item.GetDeclaration()), "procedure NewProcedure; external dllname delayed;");
  EXPECT_EQ(U8(ComboHistory(kExternalHistoryKey).at(0)), "dllname");

  // A library typed before keeps its text; unchecking empties it and
  // unchecks Delayed.
  TProcedureInfoItem& typed = NewItem(false);
  ASSERT_FALSE(Run(typed,
                   u"type ExternalEdit 'road.so'\nclick ExternalBox\nclick IsDelayedBox\nclick ExternalBox\n"
                   u"click CancelBtn\n"));
  TQoProcedureEditorForm& form = Form();
  EXPECT_EQ(U8(form.ExternalEdit()->Text()), "");
  EXPECT_FALSE(form.IsDelayedBox()->Checked());
  EXPECT_FALSE(form.IsDelayedBox()->Enabled());
  TProcedureInfoItem& kept = NewItem(false);
  ASSERT_TRUE(Run(kept, u"type ExternalEdit 'road.so'\nclick ExternalBox\nclick OKBtn\n"));
  EXPECT_EQ(U8(kept.ExternalSpec()), "'road.so'");
}

TEST_F(ProcedureEditorTest, LoadingShowsWhatTheRoutineCarries) {
  SetDelphiLanguageMode(dlmD2010Win32);
  // External shows as checked when the routine has either the directive or a library text. Delayed
  // without either is not shown, so the first row loads with both boxes unchecked.
  const struct {
    const char* name;
    TMethodDirectives directives;
    const char16_t* spec;
    bool external;
    bool delayed;
  } cases[] = {
      {"delayed without external", {pdDelayed}, u"", false, false},
      {"external with a library, delayed", {pdExternal, pdDelayed}, u"'lib.so'", true, true},
      {"a library without the directive", {}, u"'lib.so'", true, false},
      {"external without a library", {pdExternal}, u"", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TProcedureInfoItem& item = NewItem();
    item.SetDirectives(c.directives);
    item.SetExternalSpec(c.spec);
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    TQoProcedureEditorForm& form = Form();
    EXPECT_EQ(form.ExternalBox()->Checked(), c.external);
    EXPECT_EQ(U8(form.ExternalEdit()->Text()), U8(c.spec));
    EXPECT_EQ(form.IsDelayedBox()->Checked(), c.delayed);
  }
}

// "procedure X; cdecl; external;" (a routine linked from an object file)
// has no library text: OK without a change keeps it external, so that
// editing it never gives it a body.
TEST_F(ProcedureEditorTest, AnExternalRoutineWithoutALibraryStaysExternal) {
  TProcedureInfoItem& item = NewItem(false);
  item.SetName(u"Linked");
  item.SetDirectives(TMethodDirectives{pdExternal});
  item.SetCallConvention(ccCDecl);
  // The placeholder dllname belongs to a click on External; loading a checked box must not fill it
  // in, or OK would write a library into this routine.
  ASSERT_TRUE(Run(item, u"click OKBtn\n"));
  EXPECT_EQ(item.Directives(), TMethodDirectives{pdExternal});
  EXPECT_EQ(U8(item.ExternalSpec()), "");
  EXPECT_EQ(U8(item.GetDeclaration()), "procedure Linked; cdecl; external;");
}

TEST_F(ProcedureEditorTest, TheVisibilityIsOfferedOnlyWhereARoutineCanBePublic) {
  // Either flag is enough to show the group: {false, true} shows it although the routine cannot be
  // public.
  const struct {
    bool canBePublic;
    bool showPublic;
    bool shown;
  } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const auto& c : cases) {
    TProcedureInfoItem& item = NewItem(c.canBePublic);
    item.SetShowPublic(c.showPublic);
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    EXPECT_EQ(Form().VisibilityGroup()->Visible(), c.shown) << c.canBePublic << c.showPublic;
  }
  // A plain routine (not made by the module editor) renames nothing.
  TProcData plain;
  // A bare TProcData, not the TProcedureInfoItem that NewItem makes and whose Renames take changed
  // parameter names; the wizard therefore has renaming switched off.
  plain.SetName(u"Plain");
  ASSERT_FALSE(Run(plain, u"click CancelBtn\n"));
  EXPECT_FALSE(Form().ParamWizard()->RenameAllowed());
}

// ---- OK -------------------------------------------------------------------------------------------

TEST_F(ProcedureEditorTest, EveryCheckOfOkKeepsTheDialogOpen) {
  HideParamWizard();
  auto* count = module_.Add<TFieldItem>();
  count->SetName(u"Count");
  const struct {
    bool canBePublic;
    // The void row needs care: choosing function fills in Integer, and emptying the box would
    // switch the kind back to procedure. Typing \s over the selected text leaves the kind at
    // function with a type that counts as none.
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {true, u"type NameEdit Count\n", "\"Count\" already exists"},
      {true, u"type NameEdit 1Road\n", "\"1Road\" is not a valid identifier"},
      {true, u"choose MethodKindGroup function\nfocus TypeEdit\nkey Ctrl+A\ntype TypeEdit \\s\n",
       "Functions cannot be void"},
      {true, u"click ForwardBox\n", "Forward declarations in interface not supported"},
      {true, u"type ParametersEdit A: Integer;\n", "Remove illegal final \";\" from parameter list?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TProcedureInfoItem& item = NewItem(c.canBePublic);
    // The click on CancelBtn after the message succeeds only if the dialog is still open, which is
    // how the script proves that OK was refused.
    String script = String(c.steps) + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\n";
    // rfind with position 0 tests for a prefix. The row starting with Remove is a question, not a
    // plain message, and waits for an answer before CancelBtn can be reached.
    if (std::string(c.message).rfind("Remove", 0) == 0) script += u"answer Cancel\n";
    script += u"click CancelBtn\n";
    EXPECT_FALSE(Run(item, script));
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(U8(shown_.back()), c.message);
  }
  // Forward is fine for a private routine.
  TProcedureInfoItem& forward = NewItem();
  ASSERT_TRUE(Run(forward, u"click ForwardBox\nchoose VisibilityGroup private\nclick OKBtn\n"));
  EXPECT_EQ(forward.Directives(), TMethodDirectives{pdForward});
  EXPECT_FALSE(forward.GetIsPublic());
}

TEST_F(ProcedureEditorTest, ADelayedRoutineMustBeExternal) {
  // The boxes cannot get there by clicks (Delayed follows External): the
  // check stands for a state set from code.
  TProcedureInfoItem& item = NewItem();
  // Works on the form directly, without a driver: setting mrOk and calling CloseQuery() runs the
  // checks a click on OK would run.
  TQoProcedureEditorForm& form = Form();
  form.LoadItem(item);
  form.IsDelayedBox()->SetChecked(true);
  form.SetModalResult(mrOk);
  try {
    (void)form.CloseQuery();
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(U8(e.Message()), "delayed loaded procedure must be external");
  }
  // The refusal resets the result; if mrOk stayed, a modal loop would end despite the exception.
  EXPECT_EQ(form.ModalResult(), mrNone);
  form.ExternalBox()->SetChecked(true);
  form.SetModalResult(mrOk);
  EXPECT_TRUE(form.CloseQuery());
  // An accepted close leaves mrOk set, so the shared form is put back for whoever uses it next.
  form.SetModalResult(mrNone);
}

TEST_F(ProcedureEditorTest, TheCopyBackWritesExactlyTheDialogsDirectives) {
  HideParamWizard();
  SetDelphiLanguageMode(dlmDelphiDotNet);
  TProcedureInfoItem& item = NewItem(false);
  item.SetName(u"Measure");
  item.SetParameters(u"X: Integer");
  // Starts with three directives, and the script flips three boxes: External and Overload go,
  // Unsafe comes, Inline is left alone. {inline, external, overload} therefore ends as {inline,
  // unsafe}, and the library text goes with External.
  item.SetDirectives(TMethodDirectives{pdInline, pdExternal, pdOverload});
  item.SetExternalSpec(u"'old.so'");
  item.SetHintDirectives(THintDirectives{hdDeprecated});
  item.SetDeprecatedText(u"'use Gauge'");
  item.SetCallConvention(ccStdCall);
  ASSERT_TRUE(Run(item, u"click ExternalBox\nclick UnsafeBox\nclick OverloadBox\nclick OKBtn\n"));
  // Inline stays as loaded (its box is disabled in .NET, not cleared).
  EXPECT_EQ(item.Directives(), (TMethodDirectives{pdInline, pdUnsafe}));
  EXPECT_EQ(U8(item.ExternalSpec()), "");
  EXPECT_EQ(item.GetHintDirectives(), THintDirectives{hdDeprecated});
  EXPECT_EQ(U8(item.DeprecatedText()), "'use Gauge'");
  EXPECT_EQ(item.CallConvention(), ccStdCall);
  EXPECT_EQ(U8(item.Parameters()), "X: Integer");
}

TEST_F(ProcedureEditorTest, RenamedParametersGoToTheInfoItem) {
  TProcedureInfoItem& item = NewItem();
  item.SetName(u"Move");
  item.SetParameters(u"X, Y: Integer");
  // The wizard stays visible here because its own NameEdit does the renaming. It opens on the
  // first parameter, so X becomes Left while Y and the shared type stay.
  ASSERT_TRUE(Run(item, u"focus ParamWizard.NameEdit\nkey Ctrl+A\ntype ParamWizard.NameEdit Left\nclick OKBtn\n"));
  EXPECT_EQ(U8(item.Parameters()), "Left, Y: Integer");
  // Renames maps the old name to the new one and holds just the changed parameter: X to Left,
  // nothing for Y.
  ASSERT_EQ(item.Renames.size(), 1u);
  EXPECT_EQ(U8(item.Renames.begin()->first), "X");
  EXPECT_EQ(U8(item.Renames.begin()->second), "Left");
}

TEST_F(ProcedureEditorTest, TheFormStateKeepsTheWizardAndTheOptions) {
  TProcedureInfoItem& item = NewItem();
  ASSERT_FALSE(Run(item, u"click ParamWizard.ToggleWizardBtn\nclick CancelBtn\n"));
  // The state is saved although the dialog was cancelled; it belongs to the form, not to the
  // edited routine.
  TFormState* state = FormStateStore().States().Find(u"TQoProcedureEditorForm");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(U8(state->CustomState), "ParamWizard=False\r\nShowOptions=True\r\n");
  EXPECT_EQ(Form().PageControl()->ActivePage()->Caption(), u"Procedure");

  // A stored state with the options folded away folds them on creation.
  DoneEntityEditors();
  InitEntityEditors();
  // Written after the editors were shut down and set up again, and before the next Run makes a new
  // form, as the stored text is read on creation. state points into the store, which the restart
  // leaves alone.
  state->CustomState = u"ParamWizard=True\r\nShowOptions=False\r\n";
  TProcedureInfoItem& again = NewItem();
  ASSERT_FALSE(Run(again, u"click CancelBtn\n"));
  EXPECT_FALSE(Form().DirectivesGroup()->Visible());
  EXPECT_TRUE(Form().ParamWizard()->WizardVisible());
  EXPECT_EQ(U8(FormStateStore().States().Find(u"TQoProcedureEditorForm")->CustomState),
            "ParamWizard=True\r\nShowOptions=False\r\n");
}

TEST_F(ProcedureEditorTest, DocumentationMacrosReadTheControls) {
  module_.SetFileName(u"/src/Road.pas");
  TProcedureInfoItem& item = NewItem();
  item.SetParameters(u"A: Integer");
  TQoProcedureEditorForm& form = Form();
  form.LoadItem(item);
  // Set in the controls and never confirmed, so the macros must answer from the dialog and not
  // from the item, which is still NewProcedure.
  form.NameEdit()->SetText(u"Speed");
  form.TypeEdit()->SetText(u"Double");
  const auto macro = [&](const char16_t* name) {
    String value = u"<unanswered>";
    return form.DocFrame()->MacroResolver().OnResolveMacro(name, value) ? U8(value) : std::string("<none>");
  };
  // A unit's routine has no class, yet the macro is answered, with an empty text; author below is
  // declined.
  EXPECT_EQ(macro(u"classname"), "");
  EXPECT_EQ(macro(u"membername"), "Speed");
  EXPECT_EQ(macro(u"parameters"), "A: Integer");
  EXPECT_EQ(macro(u"typename"), "Double");
  EXPECT_EQ(macro(u"visibility"), "public");
  EXPECT_EQ(macro(u"modulename"), "/src/Road.pas");
  EXPECT_EQ(macro(u"author"), "<none>");
}

TEST_F(ProcedureEditorTest, TheConfirmedRoutinesCompileWithFreePascal) {
  HideParamWizard();
  const char16_t* scripts[] = {
      u"type NameEdit Lanes\ntype TypeEdit Integer\ntype ParametersEdit const Width: Double\nclick OKBtn\n",
      u"type NameEdit Open\nchoose CallConvBox cdecl\nclick OverloadBox\nclick OKBtn\n",
      u"type NameEdit Close\nclick InlineBox\nclick OKBtn\n",
      (u"type NameEdit Strlen\ntype TypeEdit LongInt\ntype ParametersEdit S: PChar\nchoose CallConvBox cdecl\n"
       u"type ExternalEdit 'c' name 'strlen'\nclick ExternalBox\nclick OKBtn\n"),
  };
  std::string decls;
  std::string impls;
  for (const char16_t* script : scripts) {
    TProcedureInfoItem& item = NewItem();
    ASSERT_TRUE(Run(item, script)) << U8(script);
    decls += U8(item.GetDeclaration()) + "\n";
    // An external routine has no body in the unit; giving it one would not compile.
    if (item.HasDirective(pdExternal)) continue;
    // Delphi mode lets the implementation repeat the heading without parameters and result, so the
    // first script gives just "function Lanes;" with an empty body.
    impls += U8(MethodKindKeyword(item.MethodKind())) + " " + U8(item.Name()) + ";\nbegin\nend;\n\n";
  }
  const std::string unit =
      "unit RoadRoutines;\n\n{$mode delphi}\n\ninterface\n\n" + decls + "\nimplementation\n\n" + impls + "end.\n";
  test::TempDir dir;
  const std::string path = dir.File("RoadRoutines.pas");
  test::WriteBytes(path, unit);
  std::string output;
  EXPECT_EQ(test::CompileWithFpc(dir.Path(), path, {}, &output), 0) << unit << "\n" << output;
}

// ---- the model's routines carry no other directive ---------------------------------------------

class RoutineDirectivesTest : public test::PascalParserTest {};

TEST_F(RoutineDirectivesTest, ParsedRoutinesCarryOnlyTheDirectivesTheDialogWrites) {
  TModuleItem& model = Parse(
      u"unit Directives;\n"
      u"interface\n"
      u"procedure A; overload; stdcall;\n"
      u"procedure A(X: Integer); overload;\n"
      u"function B: Integer; inline; deprecated 'no';\n"
      u"function C(P: PChar): Integer; cdecl; external 'c' name 'strlen';\n"
      u"procedure D; external 'lib' delayed;\n"
      u"procedure E; assembler; platform;\n"
      u"procedure F; unsafe;\n"
      u"procedure G(const Args: array of const); varargs; cdecl; external 'c';\n"
      u"implementation\n"
      u"procedure H; forward;\n"
      u"procedure A; begin end;\n"
      u"procedure A(X: Integer); begin end;\n"
      u"function B: Integer; begin Result := 0; end;\n"
      u"procedure E; asm end;\n"
      u"procedure F; begin end;\n"
      u"procedure H; begin end;\n"
      u"end.\n");
  int routines = 0;
  TMethodDirectives seen;
  // Walks the whole model with an explicit stack, so routines are found at whatever depth they
  // sit; the order of visits does not matter here.
  std::vector<TCodeItem*> pending{&model};
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    for (int i = 0; i < item->GetChildCount(); ++i) pending.push_back(item->GetChild(i));
    auto* proc = dynamic_cast<TProcData*>(item);
    if (proc == nullptr) continue;
    ++routines;
    seen = seen | proc->Directives();
    EXPECT_EQ(proc->Directives() - kRoutineDirectives, TMethodDirectives{}) << U8(proc->Name());
  }
  // The interface has eight headings (two named A, then B to G) and the implementation seven (H
  // twice, A twice, B, E, F), which makes 15; the forward heading and its body count separately.
  EXPECT_GE(routines, 15);
  // The parse gives the directives it meets, so the check above is not
  // empty-handed.
  for (TMethodDirective d : {pdForward, pdExternal, pdOverload, pdInline}) EXPECT_TRUE(seen.Contains(d)) << d;
}

}  // namespace
}  // namespace qor

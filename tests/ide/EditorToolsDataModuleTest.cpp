// The editor-tools data module's rules over parsed Pascal and C# units: the
// enabling tables per language and caret position (and when the first one
// runs again), the language of the top module in the simulated IDE (the
// Add Record / Add Struct caption and the Pascal-only commands), and the
// road of "Add Method" in the simulated IDE by the action's name and by its
// default shortcut, up to the method dialog that a recording editor factory
// answers.
#include "ide/bridge/IdeServices.h"
#include "ide/commands/EditorToolsDataModule.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/core/Timers.h"
#include "foundation/forms/Editable.h"
#include "host/shell/ScriptRunner.h"
#include "ide/commands/KeyBindings.h"
#include "ide/commands/RavonDataModule.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

constexpr const char* kPascalUnit =
    "unit U;\n"
    "interface\n"
    "type\n"
    "  TA = class\n"
    "    FX: Integer;\n"
    "    procedure M;\n"
    "    procedure N;\n"
    "  end;\n"
    "  IB = interface\n"
    "    procedure P;\n"
    "  end;\n"
    "procedure Free1;\n"
    "implementation\n"
    "procedure TA.M;\n"
    "begin\n"
    "end;\n"
    "procedure TA.N;\n"
    "begin\n"
    "end;\n"
    "procedure Free1;\n"
    "begin\n"
    "end;\n"
    "end.\n";

constexpr const char* kCSharpUnit =
    "namespace N\n"
    "{\n"
    "  class K\n"
    "  {\n"
    "    int F;\n"
    "    void M()\n"
    "    {\n"
    "    }\n"
    "  }\n"
    "}\n";

// The first item of that name and kind, depth first.
TCodeItem* FindItem(TCodeItem* item, const String& name, TCodeItemKind kind) {
  // The item itself is tested before its children, so an outer match wins over a nested one and an
  // earlier branch over a later one. Names compare without regard to case.
  if (item->Kind() == kind && SameText(item->Name(), name)) return item;
  for (int i = 0; i < item->GetChildCount(); ++i) {
    if (TCodeItem* found = FindItem(item->GetChild(i), name, kind)) return found;
  }
  // Null for no match. The fixture's Pascal and CSharp helpers turn that into a reported failure.
  return nullptr;
}

// The enabled state of the commands that the two tables set.
const char* const kTableCommands[] = {
    "QorAddFieldAction", "QorAddMethodAction", "QorAddOperatorsAction", "QorAddPropertyAction", "QorAddIndexerAction",
    "QorExtractPropertyAction", "QorAddEventAction", "QorAddProcedureAction", "QorApplyClassTemplateAction",
    "QorRelatedClassesAction", "QorDefaultSortClassAction", "QorRearrangeMembersAction", "QorExtractMethodAction",
    "QorCreationalWizardAction", "QorAddDescendantAction", "QorSortImplementationLikeInterfaceAction",
    "QorDefaultSortMembersAction",
    // the second table
    "QorCutEntityAction", "QorCopyEntityAction", "QorEditEntityAction", "QorDeleteEntityAction", "QorMoveDownAction",
    "QorMoveUpAction", "QorNextEntityAction", "QorPreviousEntityAction", "QorAttributesWizardAction",
    "QorCommentEntityAction", "QorToggleFavoriteAction", "QorAddToHistoryAction", "QorSyncDeclImplAction",
    "QorDelegateFromMethodAction", "QorAddParamAction", "QorRenameParamAction", "QorConvertToFieldAction",
    "QorConvertToMethodAction", "QorConvertToPropertyAction", "QorAddLocalVarAction", "QorAddExplainingVarAction",
    "QorNormalizeLocalsAction", "QorNormalizeLocalsModuleAction"};

// Drives the enabling tables directly through UpdateEntityActions with parsed items, so no IDE,
// caret or tracker takes part in these results.
class EnablingTest : public ::testing::Test {
 protected:
  EnablingTest() {
    // Set before the text is explored, so that this language mode is in force while the Pascal
    // unit is parsed.
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    pascal_.ExploreText(nullptr, FromUtf8(kPascalUnit));
    csharp_.ExploreText(nullptr, FromUtf8(kCSharpUnit));
    module_ = std::make_unique<TEditorToolsDataModule>();
  }

  // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a value.
  // After a failed lookup the test therefore goes on with a null item.
  TCodeItem* Pascal(const char* name, TCodeItemKind kind) {
    TCodeItem* item = FindItem(&pascal_.Model(), FromUtf8(name), kind);
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  TCodeItem* CSharp(const char* name, TCodeItemKind kind) {
    TCodeItem* item = FindItem(&csharp_.Model(), FromUtf8(name), kind);
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // A missing action is reported and then counts as disabled, so a misspelled name cannot pass
  // unnoticed through an EXPECT_FALSE.
  bool Enabled(const char* name) const {
    TAction* action = module_->FindAction(FromUtf8(name));
    EXPECT_NE(action, nullptr) << name;
    return action && action->Enabled();
  }
  // The table commands that are enabled.
  std::set<std::string> EnabledSet() const {
    // Comparing the whole set also catches a command that is enabled without being expected, which
    // checks of single names would miss.
    std::set<std::string> names;
    for (const char* name : kTableCommands) {
      if (Enabled(name)) names.insert(name);
    }
    return names;
  }

  // Members are destroyed in reverse order, so the scope outlives both explorers and the module
  // goes first, while the items handed to it still exist.
  TCodeModelScope scope_;
  TDelphiModuleExplorer pascal_;
  TCSharpModuleExplorer csharp_;
  std::unique_ptr<TEditorToolsDataModule> module_;
};

TEST_F(EnablingTest, EveryTableCommandExists) {
  // The table holds plain strings; this ties each of them to a registered command before the other
  // tests rely on it.
  for (const char* name : kTableCommands) EXPECT_NE(FindCommand(FromUtf8(name)), nullptr) << name;
}

TEST_F(EnablingTest, WithNoFileTheItemTableIsOffAndTheClassTableFollowsThePascalClassifierOfNoKind) {
  module_->UpdateEntityActions(kEntityNoFile, nullptr, false);
  const auto classifier = PascalLanguage()->ClassifierOfItemKind(ckNone);
  ASSERT_NE(classifier, nullptr);
  // The same object is expected, not an equal one: the module keeps a pointer to the language's
  // classifier.
  EXPECT_EQ(module_->CurrentClassifier(), classifier.get());
  // These two are on whatever the classifier says. The rest of the set is worked out from the
  // classifier, so the test follows the language's own tables instead of repeating them.
  std::set<std::string> expected = {"QorAddProcedureAction", "QorNormalizeLocalsModuleAction"};
  const TCodeItems members = classifier->GetMemberKinds();
  if (members.Contains(ckField)) expected.insert("QorAddFieldAction");
  if (members.Contains(ckMethod)) expected.insert("QorAddMethodAction");
  // One member kind switches three commands: an indexer and an extracted property both need a
  // class that takes properties.
  if (members.Contains(ckProperty)) {
    expected.insert({"QorAddPropertyAction", "QorAddIndexerAction", "QorExtractPropertyAction"});
  }
  if (members.Contains(ckEvent)) expected.insert("QorAddEventAction");
  // Methods alone are not enough; the classifier must also list the operator among its method
  // kinds.
  if (members.Contains(ckMethod) && classifier->GetMethodKinds().Contains(mkOperator)) {
    expected.insert("QorAddOperatorsAction");
  }
  if (CanOverride(*classifier)) expected.insert("QorAddDescendantAction");
  if (classifier->HasMemberBodies()) expected.insert("QorSortImplementationLikeInterfaceAction");
  EXPECT_EQ(EnabledSet(), expected);
}

TEST_F(EnablingTest, APascalMethodDeclarationInAClass) {
  module_->UpdateEntityActions(kEntityFound, Pascal("M", ckMethod), false);
  // Of the 40 table commands 35 are expected. The five left out are adding operators, sorting
  // members by default, converting to a method (M is one already), and the two that add a local or
  // an explaining variable.
  const std::set<std::string> expected = {
      "QorAddFieldAction", "QorAddMethodAction", "QorAddPropertyAction", "QorAddIndexerAction",
      "QorExtractPropertyAction", "QorAddEventAction", "QorAddProcedureAction", "QorApplyClassTemplateAction",
      "QorRelatedClassesAction", "QorDefaultSortClassAction", "QorRearrangeMembersAction", "QorExtractMethodAction",
      "QorCreationalWizardAction", "QorAddDescendantAction", "QorSortImplementationLikeInterfaceAction",
      // the item table
      "QorCutEntityAction", "QorCopyEntityAction", "QorEditEntityAction", "QorDeleteEntityAction", "QorMoveDownAction",
      "QorMoveUpAction", "QorNextEntityAction", "QorPreviousEntityAction", "QorAttributesWizardAction",
      "QorCommentEntityAction", "QorToggleFavoriteAction", "QorAddToHistoryAction", "QorSyncDeclImplAction",
      "QorDelegateFromMethodAction", "QorAddParamAction", "QorRenameParamAction", "QorConvertToFieldAction",
      "QorConvertToPropertyAction", "QorNormalizeLocalsAction", "QorNormalizeLocalsModuleAction"};
  // Operators are for records in Pascal; a class method is no local-variable
  // place (its implementation is).
  EXPECT_EQ(EnabledSet(), expected);
}

TEST_F(EnablingTest, AnInterfaceTakesNoFieldsAndHasNoBodies) {
  // P belongs to IB, so the class table is evaluated for an interface although the item itself is
  // a method, as in the test above. The differences come from the enclosing type, not from the
  // item.
  module_->UpdateEntityActions(kEntityFound, Pascal("P", ckMethod), false);
  EXPECT_FALSE(Enabled("QorAddFieldAction"));
  EXPECT_TRUE(Enabled("QorAddMethodAction"));
  EXPECT_FALSE(Enabled("QorSortImplementationLikeInterfaceAction"));
  EXPECT_FALSE(Enabled("QorConvertToFieldAction"));
  EXPECT_TRUE(Enabled("QorApplyClassTemplateAction"));
}

TEST_F(EnablingTest, APascalRoutineImplementationIsALocalVariablePlace) {
  // Free1 stands outside any class, so there is no type to hold a field made from it and that
  // conversion stays off.
  module_->UpdateEntityActions(kEntityFound, Pascal("Free1", ckProcedure), false);
  EXPECT_TRUE(Enabled("QorAddLocalVarAction"));
  EXPECT_TRUE(Enabled("QorAddExplainingVarAction"));
  EXPECT_TRUE(Enabled("QorNormalizeLocalsAction"));
  EXPECT_TRUE(Enabled("QorSyncDeclImplAction"));
  EXPECT_FALSE(Enabled("QorConvertToFieldAction"));
}

TEST_F(EnablingTest, MovingBetweenMembersOfOneClassLeavesTheClassTableAlone) {
  module_->UpdateEntityActions(kEntityFound, Pascal("M", ckMethod), false);
  ASSERT_TRUE(Enabled("QorAddFieldAction"));
  const TClassifierKind* classifier = module_->CurrentClassifier();
  // Switched off by hand as a marker. Only a new run of the class table would switch it on again,
  // so its state afterwards tells whether the table ran.
  module_->FindAction(u"QorAddFieldAction")->SetEnabled(false);
  module_->UpdateEntityActions(kEntityFound, Pascal("N", ckMethod), false);
  EXPECT_EQ(module_->CurrentClassifier(), classifier);
  EXPECT_FALSE(Enabled("QorAddFieldAction"));  // not evaluated again
  // A field instead of a method, but still in TA: the kind of item does not matter to the class
  // table, just the classifier of its scope.
  module_->UpdateEntityActions(kEntityFound, Pascal("FX", ckField), false);
  EXPECT_FALSE(Enabled("QorAddFieldAction"));
  EXPECT_TRUE(Enabled("QorConvertToMethodAction"));  // the item table runs every time
  // Forced, or in a scope of another classifier, it runs again.
  module_->UpdateEntityActions(kEntityFound, Pascal("N", ckMethod), true);
  // The third argument was true, which runs the class table although the classifier is still that
  // of TA.
  EXPECT_TRUE(Enabled("QorAddFieldAction"));
  module_->FindAction(u"QorAddFieldAction")->SetEnabled(false);
  // IB has another classifier, so this call runs the class table and stores the new classifier.
  // Going back to M differs from that again, and the marker set above is undone without forcing.
  module_->UpdateEntityActions(kEntityFound, Pascal("P", ckMethod), false);
  EXPECT_NE(module_->CurrentClassifier(), classifier);
  module_->UpdateEntityActions(kEntityFound, Pascal("M", ckMethod), false);
  EXPECT_TRUE(Enabled("QorAddFieldAction"));
}

TEST_F(EnablingTest, NotReadyChangesNothing) {
  module_->UpdateEntityActions(kEntityFound, Pascal("M", ckMethod), false);
  const std::set<std::string> before = EnabledSet();
  const TClassifierKind* classifier = module_->CurrentClassifier();
  // Forced and with a null item on purpose: while the entity is not ready, both tables and the
  // stored classifier keep their last state even then, so the commands do not flicker during a
  // parse.
  module_->UpdateEntityActions(kEntityNotReady, nullptr, true);
  EXPECT_EQ(EnabledSet(), before);
  EXPECT_EQ(module_->CurrentClassifier(), classifier);
}

TEST_F(EnablingTest, ACSharpMethod) {
  module_->UpdateEntityActions(kEntityFound, CSharp("M", ckMethod), false);
  // The C# method carries its own body and is a place for local variables, whereas the Pascal
  // declaration of M in the class is not.
  EXPECT_TRUE(Enabled("QorAddLocalVarAction"));
  EXPECT_TRUE(Enabled("QorAddExplainingVarAction"));
  EXPECT_TRUE(Enabled("QorDefaultSortMembersAction"));
  EXPECT_TRUE(Enabled("QorAddParamAction"));
  // With no separate declaration and implementation there is nothing to synchronise or to sort
  // alike, and the commands for Pascal locals and routines are off too.
  EXPECT_FALSE(Enabled("QorSyncDeclImplAction"));
  EXPECT_FALSE(Enabled("QorNormalizeLocalsAction"));
  EXPECT_FALSE(Enabled("QorNormalizeLocalsModuleAction"));
  EXPECT_FALSE(Enabled("QorAddProcedureAction"));
  EXPECT_FALSE(Enabled("QorSortImplementationLikeInterfaceAction"));
}

// ---- the simulated IDE ---------------------------------------------------------------

class TRecordingMethodDialog : public TQoEditor {
 public:
  using TQoEditor::TQoEditor;
  // Cancel: the operation ends without a change.
  bool Execute() override {
    // Counts the times the dialog was asked for. The count is static because the factory
    // constructs the editor and the test never holds the instance; a test has to reset it first.
    ++shown;
    return false;
  }
  static inline int shown = 0;
};
// Ties the method editor's id to the constructor function, so that a request for the method dialog
// creates the recording class once this is registered with a factory.
inline constexpr TQoEditorClass kRecordingMethodDialog{u"TRecordingMethodDialog", eidMethod,
                                                       &ConstructEditor<TRecordingMethodDialog>};

class TBothModules : public TEditorToolsDataModule {
 public:
  // Adds the main commands to the editor tools ones, so a test sees the actions of both groups in
  // one module without the full TRavonDataModule.
  TBothModules() { AddMainCommands(); }
};

class EditorToolsInIdeTest : public IdeHostFixture {
 protected:
  EditorToolsInIdeTest() {
    // The timers come first and the destructor frees them last, after the tracker, the cache and
    // the options. Both files are open before the cache starts to watch. Tests that need a certain
    // file in front switch to it themselves.
    InitializeTimers();
    cache_ = std::make_unique<TBufferCache>();
    Open("U.pas", kPascalUnit);
    Open("C.cs", kCSharpUnit);
    cache_->Watch();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
  }
  ~EditorToolsInIdeTest() override {
    FreeTopModuleTracker();
    cache_.reset();
    FreeRavonOptions();
    FinalizeTimers();
  }
  // An empty optional means success, otherwise it holds the failure text; hence the ASSERT_FALSE
  // around the calls. What a script prints lands in output_, which tests clear before reading it.
  std::optional<String> RunScript(const std::string& script) {
    host::TScriptRunner runner(FromUtf8(script), dir_.PathU());
    return runner.Run(*host_, clock_, output_, &*shell_);
  }

  TCodeModelScope scope_;
  std::unique_ptr<TBufferCache> cache_;
  std::string output_;
};

TEST_F(EditorToolsInIdeTest, ACSharpModuleHidesThePascalOnlyCommandsAndAddsStructs) {
  TBothModules module;
  // Pins the combined size of the two lists, so a command added to or dropped from either has to
  // be noticed here.
  ASSERT_EQ(module.PascalOnlyActions().size(), 14u);
  TAction* addStruct = module.FindAction(u"QorAddStructAction");
  // Goes over all actions of the module, not just the Pascal-only ones, so a command hidden by
  // mistake shows up in the comparison.
  const auto hidden = [&module] {
    std::set<std::string> names;
    for (TAction* action : module.Actions()) {
      if (!action->Visible()) names.insert(ToUtf8(action->Name()));
    }
    return names;
  };
  // The elapsed time lets the top module tracker notice the switch; the caption and the visibility
  // change as a result of its report, not of the switch itself.
  ASSERT_FALSE(RunScript("switch C.cs\nelapse 300\n"));
  ASSERT_EQ(TopModuleTracker()->GetLanguageKind(), TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(addStruct->Caption(), u"Add Struct");
  std::set<std::string> pascalOnly;
  for (const Char* name : EditorToolsPascalOnlyCommands()) pascalOnly.insert(ToUtf8(name));
  for (const Char* name : MainPascalOnlyCommands()) pascalOnly.insert(ToUtf8(name));
  EXPECT_EQ(hidden(), pascalOnly);
  ASSERT_FALSE(RunScript("switch U.pas\nelapse 300\n"));
  ASSERT_EQ(TopModuleTracker()->GetLanguageKind(), TSourceLanguageKind::lanPascal);
  EXPECT_EQ(addStruct->Caption(), u"Add Record");
  // Switching back must undo the hiding completely, not just restore the caption.
  EXPECT_TRUE(hidden().empty());
}

TEST_F(EditorToolsInIdeTest, NavigateToTypeOpensTheFileAndPutsTheCaretOnTheType) {
  TBothModules module;
  int forced = 0;
  module.OnForceEntityUpdate = [&forced] { ++forced; };
  ASSERT_FALSE(RunScript("switch C.cs\nelapse 300\n"));
  // U.pas has no type IX. The file is still brought to the front, as the next line shows, but the
  // result is false and no entity update is forced: the count is 1 after both calls.
  EXPECT_FALSE(module.NavigateToType(host_->Files().Resolve(u"U.pas"), u"IX", ckInterface));
  EXPECT_EQ(ExtractFileName(module.GetModuleLink()->GetFileName()), u"U.pas");
  EXPECT_TRUE(module.NavigateToType(host_->Files().Resolve(u"U.pas"), u"IB", ckInterface));
  EXPECT_EQ(forced, 1);
  output_.clear();
  ASSERT_FALSE(RunScript("print caret\n"));
  EXPECT_EQ(output_.substr(0, 2), "9 ") << output_;
}

TEST_F(EditorToolsInIdeTest, ATrackerMadeAfterTheModuleIsJoinedOnRequest) {
  // The fixture has already set a tracker. It is removed so that the module is built with none,
  // and the new one reaches the module through ConnectTrackers alone.
  FreeTopModuleTracker();
  TBothModules module;
  SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
  module.ConnectTrackers();
  ASSERT_FALSE(RunScript("switch C.cs\nelapse 300\n"));
  EXPECT_EQ(module.FindAction(u"QorAddStructAction")->Caption(), u"Add Struct");
  EXPECT_FALSE(module.FindAction(u"QorWithConverterAction")->Visible());
}

TEST_F(EditorToolsInIdeTest, TheEntityTrackerEnablesTheCommandsOfTheEntityAtTheCaret) {
  TBothModules module;
  SetCurrentEntityTracker(std::make_unique<TCurrentEntityTracker>());
  // Declared after the module, so it is destroyed first: the entity tracker is gone before the
  // module, also when an ASSERT leaves the test early.
  struct TrackerGuard {
    ~TrackerGuard() { FreeCurrentEntityTracker(); }
  } guard;
  module.ConnectTrackers();
  int forced = 0;
  TCurrentEntityObserver counter;
  counter.OnEntityUpdated = [&forced](TCurrentEntityObserver&, TCurrentEntityInfo&) { ++forced; };
  ASSERT_FALSE(RunScript("switch U.pas\nelapse 300\n"));
  // Parsed at once (the IDE's cache parses in the background).
  ASSERT_TRUE(module.GetModuleLink()->UpdateModule());
  ASSERT_FALSE(RunScript("caret 6 15\nelapse 1000\n"));
  ASSERT_NE(CurrentEntityTracker()->Info().Item, nullptr)
      << int(CurrentEntityTracker()->Info().Status) << " " << ToUtf8(CurrentEntityTracker()->Info().FileName) << " "
      << CurrentEntityTracker()->Info().Line << ":" << CurrentEntityTracker()->Info().CharIndex;
  ASSERT_EQ(CurrentEntityTracker()->Info().Item->Name(), u"M");
  EXPECT_TRUE(module.FindAction(u"QorEditEntityAction")->Enabled());
  EXPECT_TRUE(module.FindAction(u"QorAddFieldAction")->Enabled());
  // In the interface the class-dependent table follows the interface.
  ASSERT_FALSE(RunScript("caret 10 15\nelapse 1000\n"));
  ASSERT_EQ(CurrentEntityTracker()->Info().Item->Name(), u"P");
  EXPECT_FALSE(module.FindAction(u"QorAddFieldAction")->Enabled());
  // A navigation forces the tracker's evaluation.
  const int before = forced;
  // No time elapses between reading the count and checking it, so the one additional update comes
  // from the navigation and not from the tracker's own timing.
  EXPECT_TRUE(module.NavigateToType(host_->Files().Resolve(u"U.pas"), u"TA", ckClass));
  EXPECT_EQ(forced, before + 1);
}

TEST_F(EditorToolsInIdeTest, TheModuleRegistersTheCommandGroupCaptionsWithTheToolServices) {
  CreateToolServicesInstance();
  // Stands before the module in the test, so the module is destroyed first and the services are
  // still there when it goes.
  struct ServicesGuard {
    ~ServicesGuard() {
      ResetQorToolServices();
      FreeToolServicesInstance();
    }
  } guard;
  TBothModules module;
  ASSERT_NE(QorToolServices(), nullptr);
  std::shared_ptr<IQorMenuCaptionServices> captions;
  ASSERT_TRUE(QorToolServices()->TryGetService(captions));
  String text;
  captions->GetCaption(0, text);
  EXPECT_EQ(text, u"Qor Commands");
  // The index may equal GetCount(): a caption is found there as well, so a loop over the captions
  // has to include that value.
  captions->GetCaption(captions->GetCount(), text);
  EXPECT_EQ(text, u"Text Tools");
}

TEST_F(EditorToolsInIdeTest, AddMethodByNameAndByItsShortcutAsksForTheMethodDialog) {
  // Registered before the module exists and destroyed after it, so both requests for the method
  // dialog meet the recording class.
  TEditorFactory factory;
  factory.RegisterEditor(kRecordingMethodDialog);
  TRecordingMethodDialog::shown = 0;
  std::vector<std::string> errors;
  // Exceptions that reach the main loop are collected here instead of passing unseen; the check
  // near the end wants none from either way of starting the command.
  loop_.SetExceptionHandler([&errors](const std::exception& e) { errors.push_back(e.what()); });
  {
    // The full data module this time, in a block of its own: its end is part of the test, as the
    // last check looks for the action once more after the module is gone.
    TRavonDataModule module;
    ASSERT_NE(ToolsAPIUtils().FindIDEAction(u"QorAddMethodAction"), nullptr);
    // The start-up report gives the new commands their defaults.
    KeyBindings().ApplyDefaultsToNewCommands(nullptr, nullptr);
    ASSERT_FALSE(RunScript("switch U.pas\nelapse 300\n"));
    // Parsed at once (the IDE's cache parses in the background); the entity
    // tracker then enables the class's commands at the caret.
    ASSERT_TRUE(module.GetModuleLink()->UpdateModule());
    const std::optional<String> failure = RunScript(
        "caret 6 5\n"
        "elapse 1000\n"
        "action QorAddMethodAction\n");
    ASSERT_FALSE(failure) << ToUtf8(*failure);
    EXPECT_EQ(TRecordingMethodDialog::shown, 1);
    // The use is counted although the dialog was cancelled and nothing changed in the source.
    EXPECT_EQ(module.Usage().Count(u"QorAddMethodAction", TSourceLanguageKind::lanPascal), 1);
    // The key press has to go to the code editor, so the editor gets the focus first. This way
    // ends in the same command: both the dialog count and the usage rise from 1 to 2.
    const std::optional<String> pressed = RunScript(
        "editorfocus\n"
        "press Ctrl+Alt+M\n");
    ASSERT_FALSE(pressed) << ToUtf8(*pressed);
    EXPECT_EQ(TRecordingMethodDialog::shown, 2);
    EXPECT_EQ(module.Usage().Count(u"QorAddMethodAction", TSourceLanguageKind::lanPascal), 2);
  }
  // The text after the check is evaluated only when the check fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Nothing of the commands stays in the IDE.
  EXPECT_EQ(ToolsAPIUtils().FindIDEAction(u"QorAddMethodAction"), nullptr);
}

// ---- the history commands and the popups ------------------------------------------------

// Records every popup menu shown: its name, its point and its items'
// captions; dismisses it.
class TPopupRecorder : public TModalDriver {
 public:
  // SetModalDriver hands back the driver in force before, which the destructor puts in place
  // again; recorders therefore have to end in the reverse order of their making.
  TPopupRecorder() : previous_(SetModalDriver(this)) {}
  ~TPopupRecorder() override { SetModalDriver(previous_); }
  TModalResult MessageBox(TDialogRequest&) override { return mrCancel; }
  // No test here expects a modal form, so one that appears ends in a script error instead of
  // waiting for input.
  void Step(TCustomForm&) override { throw EScriptError(u"no step"); }
  TMenuItem* PopupMenu(TMenuItem& root, const String& name, int x, int y) override {
    names.push_back(ToUtf8(name));
    points.push_back(TPoint{x, y});
    // Names and points add up over the popups, but the captions are those of the latest one. The
    // null returned means that no item was chosen.
    captions.clear();
    for (int i = 0; i < root.Count(); ++i) captions.push_back(ToUtf8(root.Items(i)->Caption()));
    return nullptr;
  }

  std::vector<std::string> names;
  std::vector<TPoint> points;
  std::vector<std::string> captions;

 private:
  TModalDriver* previous_;
};

class HistoryCommandsTest : public EditorToolsInIdeTest {
 protected:
  HistoryCommandsTest() {
    // The history is shared by the whole process, so it is emptied here and again in the
    // destructor; otherwise the entry counts would depend on which tests ran before.
    QorHistoryManager().Clear();
    QorHistoryManager().LastEditingPosition().SetPosition(String(), -1, -1);
    module_ = std::make_unique<TBothModules>();
    navigator_ = std::make_unique<THistoryNavigator>();
    // Somewhere no placement of the caret or a control could be.
    if (TScreen* screen = Screen()) screen->SetCursorPos(TPoint{1234, 987});
  }
  ~HistoryCommandsTest() override {
    // The navigator and the module go before the form and before the base fixture frees the
    // tracker. The form was created without an owner and has to be deleted here; for a test that
    // made none, the pointer is null and the delete does nothing.
    navigator_.reset();
    module_.reset();
    delete form_;
    QorHistoryManager().Clear();
  }
  TEditorInterface& Editor() const { return *module_->GetEditorInterface(); }
  // The name must be that of an existing command, as the pointer is dereferenced without a check.
  TAction& Action(const Char* name) const { return *module_->FindAction(name); }
  // U.pas in front, parsed, the caret on the declaration of TA.M.
  void CaretOnMethod() {
    // A failing ASSERT leaves just this helper, not the calling test, which then goes on with the
    // caret elsewhere.
    ASSERT_FALSE(RunScript("switch U.pas\nelapse 300\n"));
    ASSERT_TRUE(module_->GetModuleLink()->UpdateModule());
    ASSERT_FALSE(RunScript("caret 6 15\n"));
  }
  TPoint CaretPoint() const {
    TPoint point{-1, -1};
    EXPECT_TRUE(Editor().GetCaretScreenPoint(point));
    return point;
  }
  // A form of its own takes the focus from the code editor; a toolbar on it.
  TToolbar& FocusElsewhere() {
    // Meant to be called once in a test: form_ holds a single form, and the destructor deletes
    // that one together with the controls it owns.
    form_ = CreateForm<TForm>(nullptr);
    form_->SetBounds(300, 200, 400, 300);
    auto* edit = new TEdit(form_);
    edit->SetParent(form_);
    toolbar_ = new TToolbar(form_);
    toolbar_->SetParent(form_);
    toolbar_->SetBounds(10, 40, 200, 24);
    form_->Show();
    edit->SetFocus();
    return *toolbar_;
  }

  TPopupRecorder popups_;
  std::unique_ptr<TBothModules> module_;
  std::unique_ptr<THistoryNavigator> navigator_;
  TForm* form_ = nullptr;
  TToolbar* toolbar_ = nullptr;
};

TEST_F(HistoryCommandsTest, AddToHistoryRemembersTheEntityAtTheCaret) {
  CaretOnMethod();
  ASSERT_TRUE(Action(u"QorAddToHistoryAction").Execute());
  ASSERT_EQ(QorHistoryManager().Count(), 1);
  const TQorHistoryItem& entry = *QorHistoryManager().Items(0);
  EXPECT_EQ(entry.Name, u"M");
  EXPECT_EQ(entry.Container, u"TA");
  EXPECT_EQ(entry.Kind, ckMethod);
  EXPECT_TRUE(SameText(entry.FileName, module_->GetModuleLink()->GetFileName()));
  EXPECT_EQ(module_->Usage().Count(u"QorAddToHistoryAction", TSourceLanguageKind::lanPascal), 1);
  // The same place again is not a second entry.
  ASSERT_TRUE(Action(u"QorAddToHistoryAction").Execute());
  // The count of 1 also holds for the position: the entry is recognised by the place it stands
  // for, not by the number of times the command ran.
  EXPECT_EQ(QorHistoryManager().Count(), 1);
}

TEST_F(HistoryCommandsTest, GoingBackInTheHistoryRemembersWhereTheCaretWasAndShowsTheEntryBefore) {
  CaretOnMethod();
  ASSERT_TRUE(Action(u"QorAddToHistoryAction").Execute());
  ASSERT_FALSE(RunScript("switch C.cs\nelapse 300\n"));
  ASSERT_TRUE(module_->GetModuleLink()->UpdateModule());
  ASSERT_FALSE(RunScript("caret 6 10\nelapse 300\n"));
  // Without the sampling of the method left, which would add it once more.
  HistoryOptions().SetAddSampledMethods(false);
  // Restores the option when the test ends, also after a failed ASSERT, as the setting outlives
  // the fixture.
  struct SamplingGuard {
    ~SamplingGuard() { HistoryOptions().SetAddSampledMethods(true); }
  } sampling;
  ASSERT_TRUE(Action(u"QorHistoryBackAction").Execute());
  // The C# method joined the history, and TA.M, shown again, is the newest.
  const int count = QorHistoryManager().Count();
  // Two and not three: TA.M is moved to the end instead of being entered again. The highest index
  // is the newest entry, so after going back the order is the C# method, then TA.M.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(QorHistoryManager().Items(count - 1)->Name, u"M");
  EXPECT_EQ(QorHistoryManager().Items(count - 1)->Container, u"TA");
  EXPECT_EQ(QorHistoryManager().Items(count - 2)->Container, u"N:K");
  output_.clear();
  ASSERT_FALSE(RunScript("print caret\n"));
  EXPECT_EQ(output_.substr(0, output_.find(' ')), "6");
  EXPECT_TRUE(AnsiSameText(ExtractFileName(module_->GetModuleLink()->GetFileName()), u"U.pas"));
}

TEST_F(HistoryCommandsTest, BackToEditingPositionMovesTheCaretAndFocusesTheEditor) {
  CaretOnMethod();
  QorHistoryManager().LastEditingPosition().SetPosition(module_->GetModuleLink()->GetFileName(), 0, 16);
  // The focus is taken away first, so that the editor having it at the end is the work of the
  // command.
  FocusElsewhere();
  ASSERT_FALSE(Editor().Focused());
  ASSERT_TRUE(Action(u"QorBackToEditPositionAction").Execute());
  output_.clear();
  ASSERT_FALSE(RunScript("print caret\n"));
  EXPECT_EQ(output_.substr(0, output_.find(' ')), "17");
  EXPECT_TRUE(Editor().Focused());
}

TEST_F(HistoryCommandsTest, TheHistoryPopupHoldsTheEntriesAtTheCaretWhenTheEditorHasTheFocus) {
  CaretOnMethod();
  ASSERT_TRUE(Action(u"QorAddToHistoryAction").Execute());
  ASSERT_FALSE(RunScript("switch C.cs\nelapse 300\n"));
  ASSERT_TRUE(module_->GetModuleLink()->UpdateModule());
  ASSERT_FALSE(RunScript("caret 6 10\nelapse 300\neditorfocus\n"));
  ASSERT_TRUE(Action(u"QorAddToHistoryAction").Execute());
  ASSERT_EQ(QorHistoryManager().Count(), 2);
  ASSERT_TRUE(Editor().Focused());
  const TPoint caret = CaretPoint();
  // Caret and mouse must lie at different points, or the popup's position could not tell which of
  // them was used.
  ASSERT_NE(caret, (TPoint{1234, 987}));

  ASSERT_TRUE(Action(u"QorGlobalHistoryAction").Execute());
  ASSERT_EQ(popups_.names, std::vector<std::string>{"GlobalHistoryPopup"});
  EXPECT_EQ(popups_.points.back(), caret);
  // Newest first; an entry of another file names its file.
  const std::string pascalEntry = ToUtf8(QorHistoryManager().Items(0)->GetQualifiedName());
  const std::string csharpEntry = ToUtf8(QorHistoryManager().Items(1)->GetQualifiedName());
  EXPECT_EQ(csharpEntry, "N:K::M()");
  // C.cs is in front, so its entry goes without a file name while the Pascal one gets its own. Two
  // entries, the separator and the clearing command make the four items checked next.
  EXPECT_EQ(popups_.captions,
            (std::vector<std::string>{"&0 " + csharpEntry, "&1 " + pascalEntry + "  (U.pas)", "-", "Clear history"}));
  EXPECT_EQ(module_->GlobalHistoryPopup().Items().Count(), 4);
}

TEST_F(HistoryCommandsTest, TheHistoryPopupOfAToolbarButtonOpensBelowTheToolbar) {
  CaretOnMethod();
  TToolbar& toolbar = FocusElsewhere();
  ASSERT_FALSE(Editor().Focused());
  auto* button = new TMenuItem(nullptr);
  // Linked to the action so that the command is started by a control; that control decides where
  // the popup opens.
  button->SetAction(&Action(u"QorGlobalHistoryAction"));
  toolbar.Items().Add(button);
  toolbar.ClickItem(button);
  ASSERT_EQ(popups_.points.size(), 1u);
  // The lower left corner of the toolbar, in screen coordinates. The history was emptied by the
  // fixture, so the popup has a single line that says so.
  EXPECT_EQ(popups_.points.back(), toolbar.ClientToScreen(TPoint{0, toolbar.ClientHeight()}));
  EXPECT_NE(popups_.points.back(), (TPoint{1234, 987}));
  EXPECT_EQ(popups_.captions, std::vector<std::string>{"no history available yet"});
  // A control linked to the command: below that control.
  auto* control = new TButton(form_);
  control->SetParent(form_);
  control->SetBounds(50, 120, 80, 25);
  control->SetAction(&Action(u"QorGlobalHistoryAction"));
  control->Click();
  ASSERT_EQ(popups_.points.size(), 2u);
  // The button is 25 high, so its lower left corner is the point 0, 25 in its own coordinates.
  EXPECT_EQ(popups_.points.back(), control->ClientToScreen(TPoint{0, 25}));
}

TEST_F(HistoryCommandsTest, TheHistoryPopupOpensAtTheMouseWithoutEditorFocusOrControl) {
  CaretOnMethod();
  FocusElsewhere();
  ASSERT_FALSE(Editor().Focused());
  // The caret's point is known, but the editor does not have the focus.
  CaretPoint();
  // Executed directly, so no control started it; with the focus outside the editor too, the mouse
  // position is what is left.
  ASSERT_TRUE(Action(u"QorGlobalHistoryAction").Execute());
  ASSERT_EQ(popups_.points.size(), 1u);
  EXPECT_EQ(popups_.points.back(), (TPoint{1234, 987}));
}

TEST_F(HistoryCommandsTest, TheQorPopupMenuOpensAtTheCaretElseAtTheMouse) {
  CaretOnMethod();
  // The caret's point counts whether or not the editor has the focus.
  FocusElsewhere();
  ASSERT_FALSE(Editor().Focused());
  const TPoint caret = CaretPoint();
  ASSERT_TRUE(Action(u"QorPopupmenuAction").Execute());
  ASSERT_EQ(popups_.names, std::vector<std::string>{"QorPopupMenu"});
  // Unlike the history popup, this menu opens at the caret even while another form has the focus.
  EXPECT_EQ(popups_.points.back(), caret);
  // No file open: the editor has no caret to show it at.
  ASSERT_FALSE(RunScript("closefile\nclosefile\n"));
  TPoint none;
  // Both files of the fixture are closed, so the editor reports no caret point and the menu falls
  // back to the mouse position.
  ASSERT_FALSE(Editor().GetCaretScreenPoint(none));
  ASSERT_TRUE(Action(u"QorPopupmenuAction").Execute());
  ASSERT_EQ(popups_.points.size(), 2u);
  EXPECT_EQ(popups_.points.back(), (TPoint{1234, 987}));
}

}  // namespace
}  // namespace qor::test

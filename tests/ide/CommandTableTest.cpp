// The command table against the lists it must agree with (the default key
// list, the global marks, the image table, the Pascal-only lists and the
// names the enabling rules use), and every command's handler run against a
// recorder: the operation it asks for, the use it counts, and what a
// refused shortcut does.
#include "ide/commands/CommandTable.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/base/CodeModelTypes.h"
#include "foundation/core/QoExceptions.h"
#include "ide/commands/CommandContext.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Controls.h"

namespace qor::test {
namespace {

// Both data modules' commands, as the main data module has them.
class TAllCommandsModule : public TEditorToolsDataModule {
 public:
  // The base constructor has already run here, so adding the main commands leaves one module with
  // both sets. The handler test relies on that when it compares the number of actions with the
  // expected calls.
  TAllCommandsModule() { AddMainCommands(); }
  // Gives the current value of the flag whatever the sender, so a test can change the answer after
  // the actions have been built.
  bool AllowShortCut(TObject*) override { return allow; }
  // Starts true so that handlers reach the dispatcher; a test that wants refusals clears it before
  // it runs a handler.
  bool allow = true;
};

// The key for the sets and maps below: names that differ only in case become one key, so they
// count as duplicates and match across lists.
std::string Upper(const Char* name) { return ToUtf8(UpperCase(String(name))); }

// Walks the table once and carries the previous row's group along. The totals are pinned as well,
// so adding or removing a command means changing the numbers here and the map of expected calls
// further down.
TEST(CommandTable, NamesAreUniqueAndGroupsFollowTheTags) {
  const auto table = CommandTable();
  ASSERT_EQ(table.size(), 116u);
  std::set<std::string> names;
  int main = 0;
  int previousGroup = 0;
  for (const TCommandRow& row : table) {
    // insert gives false in second when the key is already there, so a repeated name is reported
    // at its second row.
    EXPECT_TRUE(names.insert(Upper(row.name)).second) << ToUtf8(row.name);
    // Integer division drops the last two digits: tag 95 falls in group 0 and tag 1003 would fall
    // in group 10, the highest one accepted.
    const int group = row.tag / 100;
    EXPECT_GE(group, 0) << ToUtf8(row.name);
    EXPECT_LE(group, 10) << ToUtf8(row.name);
    // The table lists the groups in order.
    EXPECT_GE(group, previousGroup) << ToUtf8(row.name);
    // The lower bound for the next row. Rows of the same group may follow each other and groups
    // may be skipped, but a step from 3 back to 2 fails.
    previousGroup = group;
    if (row.main) ++main;
    // A command may have several steps, and none may lack its function. A row with no steps passes
    // this loop; the handler test finds it, since it expects a call from each command.
    for (const TCommandStep& step : row.Steps()) EXPECT_NE(step.run, nullptr);
  }
  // The main data module's share of the 116 rows, which leaves 99 for the editor tools.
  EXPECT_EQ(main, 17);
  // Registry and usage keys as they are spelled, the one without the suffix
  // too; captions keep their spelling.
  ASSERT_NE(FindCommand(u"QorModuleStringWizard"), nullptr);
  // The lookup must not add or strip the suffix: the longer spelling is a different name and finds
  // nothing.
  EXPECT_EQ(FindCommand(u"QorModuleStringWizardAction"), nullptr);
  // Wrapped in String so that the text is compared; two bare character pointers would be compared
  // by address.
  EXPECT_EQ(String(FindCommand(u"QorFindIdentNextAction")->caption), u"Find next occurence");
  EXPECT_EQ(String(FindCommand(u"QorSurroundWidthParenthesesAction")->caption), u"Surround with Parentheses");
  EXPECT_EQ(FindCommand(u"QorPopupmenuAction")->tag, 95);
}

// Replays the key list in order to get the shortcut each action ends up with, then holds each
// table row against it.
TEST(CommandTable, EveryShortcutIsTheLastDefaultOfTheKeyList) {
  std::map<std::string, TShortCut> last;
  for (const TDefaultKey& line : DefaultKeyList()) {
    // Catches a misspelt action in the key list. The loop over the table looks up only its own
    // names and would not notice the stray one.
    EXPECT_NE(FindCommand(line.action), nullptr) << ToUtf8(line.action);
    // Assignment through the index replaces an earlier value, so the later line for an action
    // wins; insert would keep the first.
    last[Upper(line.action)] = line.shortCut;
  }
  for (const TCommandRow& row : CommandTable()) {
    const auto it = last.find(Upper(row.name));
    // An action without a line in the key list must have shortcut 0, so a shortcut set only in the
    // table fails too.
    EXPECT_EQ(row.shortCut, it == last.end() ? 0 : it->second) << ToUtf8(row.name);
  }
  // Four actions are set twice; the design data's Ctrl+Alt+F8 of the next
  // indexer match is replaced.
  EXPECT_EQ(DefaultKeyList().size(), 63u);
  // Distinct actions: 63 lines less the 4 repeated ones.
  EXPECT_EQ(last.size(), 59u);
  // The modifiers are the high bits and the key the low byte: 0xC000 is Ctrl with Alt, and 0x4D is
  // the letter M.
  EXPECT_EQ(FindCommand(u"QorAddMethodAction")->shortCut, 0xC04D);  // Ctrl+Alt+M
  EXPECT_EQ(FindCommand(u"QorNextIndexerMatchAction")->shortCut, scShift | scAlt | 0x77);
  EXPECT_EQ(FindCommand(u"QorGlobalHistoryAction")->shortCut, 16576);
  EXPECT_EQ(FindCommand(u"QorEmbraceWithTemplateAction")->shortCut, scCtrl | scAlt | 'A');
}

// Each list is checked in both directions: its names must exist in the table, and a row's flag
// must be set exactly when its name is listed.
TEST(CommandTable, GlobalFlagsImagesAndPascalOnlyListsNameTableCommands) {
  std::set<std::string> global;
  for (const Char* name : GlobalCommands()) {
    EXPECT_NE(FindCommand(name), nullptr) << ToUtf8(name);
    // A set would swallow a name listed twice, so the repeat is reported here and does not hide
    // behind the size check.
    EXPECT_TRUE(global.insert(Upper(name)).second) << ToUtf8(name);
  }
  EXPECT_EQ(global.size(), 13u);
  std::set<std::string> pascalOnly;
  for (const Char* name : EditorToolsPascalOnlyCommands()) {
    // ASSERT and not EXPECT, because the next line dereferences the result and must not be reached
    // with null.
    ASSERT_NE(FindCommand(name), nullptr) << ToUtf8(name);
    EXPECT_FALSE(FindCommand(name)->main) << ToUtf8(name);
    EXPECT_TRUE(pascalOnly.insert(Upper(name)).second) << ToUtf8(name);
  }
  for (const Char* name : MainPascalOnlyCommands()) {
    ASSERT_NE(FindCommand(name), nullptr) << ToUtf8(name);
    EXPECT_TRUE(FindCommand(name)->main) << ToUtf8(name);
    // Goes into the same set as the editor tools' names, so a command in both lists fails here,
    // and the 14 below is the total of the two.
    EXPECT_TRUE(pascalOnly.insert(Upper(name)).second) << ToUtf8(name);
  }
  EXPECT_EQ(pascalOnly.size(), 14u);
  for (const TCommandRow& row : CommandTable()) {
    // Comparing the two truth values fails for a flag without a list entry as well as for an entry
    // without its flag.
    EXPECT_EQ(row.global, global.count(Upper(row.name)) == 1) << ToUtf8(row.name);
    EXPECT_EQ(row.pascalOnly, pascalOnly.count(Upper(row.name)) == 1) << ToUtf8(row.name);
  }
  std::set<std::string> imaged;
  for (const TActionImage& row : ActionImageTable()) {
    EXPECT_NE(FindCommand(row.action), nullptr) << ToUtf8(row.action);
    EXPECT_TRUE(imaged.insert(Upper(row.action)).second) << ToUtf8(row.action);
  }
  // An image is optional: 32 of the 116 commands have a row, and the other 84 are not reported.
  EXPECT_EQ(imaged.size(), 32u);
}

// What each command's handler asks for, as the command list says.
const std::map<std::string, std::vector<std::string>> kExpectedCalls = {
    {"QorEditEntityAction", {"EditEntity"}},
    {"QorDeleteEntityAction", {"DeleteEntity"}},
    {"QorUndoLastAction", {"UndoLastEdit"}},
    {"QorSyncDeclImplAction", {"SyncDeclarationAtCursor"}},
    {"QorExtractMethodAction", {"ExtractMethod"}},
    {"QorExtractPropertyAction", {"ExtractProperty"}},
    {"QorApplyClassTemplateAction", {"ApplyClassTemplate"}},
    {"QorRenameLocalAction", {"RenameInScope"}},
    {"QorRenameParamAction", {"RenameParameter"}},
    {"QorPropertiesAction", {"ShowOptions"}},
    {"QorPopupmenuAction", {"ShowQorPopupMenu"}},
    {"QorLiveDocAction", {"ShowLiveDocumentation"}},
    {"ShowRavonExplorerAction", {"ShowExplorer"}},
    {"SyncRavonExplorerAction", {"SyncExplorerWithEditor"}},
    {"QorMemberSearchBarAction", {"FocusMemberSearch"}},
    {"QorModuleSearchAction", {"StartModuleSearch"}},
    {"QorSourceIndexerAction", {"ShowIndexer(1)"}},
    {"QorShowSourceIndexerAction", {"ShowIndexer(0)"}},
    {"QorFindInFileAction", {"FindWordInFile"}},
    {"QorNextIndexerMatchAction", {"GotoIndexerMatch(1)"}},
    {"QorPrevIndexerMatchAction", {"GotoIndexerMatch(0)"}},
    {"QorFindComponentRefsAction", {"FindSelectedComponent"}},
    {"QorAddClassAction", {"AddClass(1)"}},
    {"QorAddInterfaceAction", {"AddClass(2)"}},
    {"QorAddStructAction", {"AddClass(3)"}},
    {"QorAddDescendantAction", {"AddDescendant"}},
    {"QorAddFieldAction", {"AddMember(" + std::to_string(ckField) + ")"}},
    {"QorAddMethodAction", {"AddMember(" + std::to_string(ckMethod) + ")"}},
    {"QorAddPropertyAction", {"AddMember(" + std::to_string(ckProperty) + ")"}},
    {"QorAddIndexerAction", {"AddIndexer"}},
    {"QorAddEventAction", {"AddMember(" + std::to_string(ckEvent) + ")"}},
    {"QorAddOperatorsAction", {"AddOperators"}},
    {"QorAddProcedureAction", {"AddModuleProcedure"}},
    {"QorAddDelegateAction", {"AddDelegateDefault"}},
    {"QorDelegateFromMethodAction", {"DelegateFromMethod"}},
    {"QorAddLocalVarAction", {"AddLocalVariable"}},
    {"QorAddExplainingVarAction", {"AddExplainingVariable"}},
    {"QorAddParamAction", {"AddParameter"}},
    {"QorCutEntityAction", {"CutEntity"}},
    {"QorCopyEntityAction", {"CopyEntity"}},
    {"QorPasteEntityAction", {"PasteEntity"}},
    {"QorPastePrototypeAction", {"PastePrototype"}},
    {"QorSelectCutAction", {"SelectTokenAndCut"}},
    {"QorSelectCopyAction", {"SelectTokenAndCopy"}},
    {"QorSelectPasteAction", {"SelectTokenAndPaste"}},
    {"QorNavigateUpAction", {"NavigateDeclImpl(0)"}},
    {"QorNavigateDownAction", {"NavigateDeclImpl(1)"}},
    {"QorPreviousEntityAction", {"GotoPreviousEntity"}},
    {"QorNextEntityAction", {"GotoNextEntity"}},
    {"QorMoveUpAction", {"MoveEntityUpAtCursor"}},
    {"QorMoveDownAction", {"MoveEntityDownAtCursor"}},
    {"QorMoveSelectionUpAction", {"MoveSelectionUp"}},
    {"QorMoveSelectionDownAction", {"MoveSelectionDown"}},
    {"QorFindIdentNextAction", {"FindIdentifier(1)"}},
    {"QorFindIdentPrevAction", {"FindIdentifier(0)"}},
    {"QorCustomIdentSearchAction", {"CustomIdentifierSearch"}},
    {"QorRelatedClassesAction", {"ShowRelatedClasses"}},
    {"QorGotoInheritedMethodAction", {"GotoInheritedMethod"}},
    {"QorToggleFavoriteAction", {"ToggleFavorite"}},
    {"QorAddToHistoryAction", {"AddCurrentToHistory"}},
    {"QorGlobalHistoryAction", {"ShowHistoryPopup"}},
    {"QorHistoryBackAction", {"HistoryGoBack"}},
    {"QorBackToEditPositionAction", {"GoBackToEditPosition"}},
    {"QorEmbraceWithTemplateAction", {"ShowSurroundTemplates"}},
    {"QorTryFinallyWizardAction", {"SurroundWith(TryFinallyWizard)"}},
    {"QorDefaultBlockWizardAction", {"SurroundWith(BlockWizard)"}},
    {"QorMultiLineSurroundAction", {"SurroundWith(MultiLineWizard)"}},
    {"QorSurroundWidthParenthesesAction", {"SurroundWith(ParenthesesWizard)"}},
    {"QorConvertToFieldAction", {"ConvertMember(" + std::to_string(ckField) + ")"}},
    {"QorConvertToMethodAction", {"ConvertMember(" + std::to_string(ckMethod) + ")"}},
    {"QorConvertToPropertyAction", {"ConvertMember(" + std::to_string(ckProperty) + ")"}},
    {"QorConvertConstAction", {"RunWizard(TConvertConstWizard)"}},
    {"QorResourceStringAction", {"RunWizard(TCurTokenResStrWizard)"}},
    {"QorModuleStringWizard", {"RunWizard(TModuleResStrWizard)"}},
    {"QorMultiFileStringWizardAction", {"ShowExplorer", "RunWizard(TMultiFileStringWizard)"}},
    {"QorDefaultSortClassAction", {"SortClass"}},
    {"QorDefaultSortMembersAction", {"SortSelectedMembers"}},
    {"QorDefaultSortAllClassesAction", {"SortAllClasses(0)"}},
    {"QorRearrangeMembersAction", {"RearrangeMembers"}},
    {"QorSortImplementationLikeInterfaceAction", {"OrderImplementations"}},
    {"QorNormalizeLocalsAction", {"NormalizeLocalsAtCursor"}},
    {"QorNormalizeLocalsModuleAction", {"NormalizeLocalsInModule"}},
    {"QorNormalizeUsesAction", {"FormatUsesAtCursor(0)"}},
    {"QorNormalizeUsesAlternateAction", {"FormatUsesAtCursor(1)"}},
    {"QorSortTextAction", {"SortSelectedLines"}},
    {"QorUseUnitAction", {"UseUnit(0)"}},
    {"QorOpenUnitAction", {"ShowOpenUnitDialog"}},
    {"QorLocateTypeAction", {"ShowSearchTypeDialog"}},
    {"QorAttributesWizardAction", {"SurroundEntityWithAttributes"}},
    {"QorCreationalWizardAction", {"CreationalWizard"}},
    {"QorShowEventHandlersAction", {"ShowEventHandlers"}},
    {"QorImportAssemblyAction", {"ImportAssembly"}},
    {"QorCloseAllAction", {"CloseAllOtherFiles"}},
    {"QorUnitDependenciesAction", {"ShowUnitDependencies"}},
    {"QorModuleAnalyzerAction", {"ShowModuleAnalyzer"}},
    {"QorAcceleratorWizardAction", {"RunWizard(TFormAcceleratorWizard)"}},
    {"QorShortcutWizardAction", {"RunWizard(TActionShortcutWizard)"}},
    {"QorEditorSearchBarAction", {"FocusEditorSearchBar"}},
    {"QorWithConverterAction", {"RunWizard(TWithStatementConverterWizard)"}},
    {"QorHideNonVisualsAction", {"SetNonVisualsVisible(0)"}},
    {"QorShowNonVisualsAction", {"SetNonVisualsVisible(1)"}},
    {"QorPackageClassesReportAction", {"PackageClassesReport"}},
    {"QorCommentEntityAction", {"CommentEntity"}},
    {"QorCommentSelectionAction", {"ToggleCommentSelection"}},
    {"QorSelectMethodBodyAction", {"SelectMethodBody"}},
    {"QorReverseAssignmentAction", {"ReverseAssignment"}},
    {"QorDuplicateLinesAction", {"DuplicateLines"}},
    {"QorReverseLinesAction", {"ReverseLines"}},
    {"QorCodeAlignmentAction", {"RunWizard(TCodeAlignmentWizard)"}},
    {"QorFmtResWordsAction", {"RunWizard(TFormatReservedWordsWizard)"}},
    {"QorExpandTabsAction", {"RunWizard(TExpandTabsWizard)"}},
    {"QorOptimalFillTabsAction", {"RunWizard(TOptimalFillTabsWizard)"}},
    {"QorWhiteSpaceWizardAction", {"RunWizard(TTrimWhiteSpaceWizard)"}},
    {"QorCodeToStringWizardAction", {"RunWizard(TCodeToStringWizard)"}},
    {"QorComponentNameAction", {"InsertComponentName"}},
    {"QorSyncEditAction", {"SyncEditMethod"}},
};

// The commands that run without the pre-check.
const std::set<std::string> kNoCheck = {"ShowRavonExplorerAction", "QorOpenUnitAction", "QorLocateTypeAction",
                                        "QorHideNonVisualsAction", "QorShowNonVisualsAction"};

// Keeps the order of the calls, since the comparison with the expected vectors depends on it.
std::vector<std::string> Utf8(const std::vector<String>& calls) {
  std::vector<std::string> lines;
  for (const String& call : calls) lines.push_back(ToUtf8(call));
  return lines;
}

// googletest builds a new fixture for each test, so usage counts start at zero and a cleared allow
// flag does not reach the next test.
class CommandHandlerTest : public ::testing::Test {
 protected:
  // With the recorder installed, an operation is noted as text such as "AddClass(1)" and not
  // carried out. Both members exist by the time this body runs, so the address is that of a
  // constructed recorder.
  CommandHandlerTest() { module_.SetDispatcher(&recorder_); }
  TAllCommandsModule module_;
  TRecordingCommandDispatcher recorder_;
};

// Equal sizes, together with finding each expected name, make the match one to one: an action
// missing from the map fails the size check, and a map entry without an action fails the lookup.
TEST_F(CommandHandlerTest, EveryActionHasItsPropertiesAndRunsItsOperation) {
  ASSERT_EQ(module_.Actions().size(), kExpectedCalls.size());
  for (const auto& [name, calls] : kExpectedCalls) {
    // Adds the command's name to each failure inside the loop, which would otherwise show only the
    // differing values.
    SCOPED_TRACE(name);
    TAction* action = module_.FindAction(FromUtf8(name));
    ASSERT_NE(action, nullptr);
    const TCommandRow* row = FindCommand(FromUtf8(name));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(action->Name(), FromUtf8(name));
    EXPECT_EQ(action->Category(), u"Qor");
    EXPECT_EQ(action->Tag(), row->tag);
    // Compares addresses: the action must belong to this module's own list.
    EXPECT_EQ(action->ActionList(), &module_.QorActions());
    // The usage category is separate from the action's own category, which is "Qor" for the same
    // action.
    EXPECT_EQ(module_.Usage().CategoryOf(action->Name()), u"Editor");
    EXPECT_EQ(row->noCheck, kNoCheck.count(name) == 1);
    // The recorder gathers calls until it is cleared; without this, the second command would be
    // compared with the first one's calls as well.
    recorder_.calls.clear();
    // The total grows over the whole loop, so only the difference around a single handler tells
    // what that handler counted.
    const int before = module_.Usage().Total();
    // The handler itself: the undo command's update would disable it here.
    action->OnExecute(action);
    // Order matters for a command with two steps: QorMultiFileStringWizardAction must show the
    // explorer before it runs its wizard.
    EXPECT_EQ(Utf8(recorder_.calls), calls);
    // Without a tracker the language is undefined; no-check commands count
    // nothing.
    EXPECT_EQ(module_.Usage().Total() - before, row->noCheck ? 0 : 1);
    // The total shows that one use was counted; this shows that it went to this action. Each
    // handler runs once here, so the plain count is enough.
    EXPECT_EQ(module_.Usage().Count(action->Name(), TSourceLanguageKind::lanUndefined), row->noCheck ? 0 : 1);
  }
}

// Runs all the handlers with shortcuts refused and collects the names of those that still reached
// the recorder.
TEST_F(CommandHandlerTest, ARefusedShortcutCountsNothingAndRunsOnlyTheNoCheckCommands) {
  module_.allow = false;
  std::set<std::string> ran;
  for (TAction* action : module_.Actions()) {
    recorder_.calls.clear();
    action->OnExecute(action);
    if (!recorder_.calls.empty()) ran.insert(ToUtf8(action->Name()));
  }
  // Equality of the sets covers both mistakes: a command that ignores the refusal, and a no-check
  // command that was stopped by it.
  EXPECT_EQ(ran, kNoCheck);
  // Zero over the whole run: refused commands count nothing, and the five that did run are not
  // counted either.
  EXPECT_EQ(module_.Usage().Total(), 0);
}

// Covers the module without a dispatcher from outside: a command then ends in an exception, and
// the module keeps a list of what it could not reach.
TEST_F(CommandHandlerTest, TheOwnDispatchNamesWhatIsNotThereYet) {
  // Takes out the recorder that the fixture installed, so the module has to serve the operations
  // itself.
  module_.SetDispatcher(nullptr);
  // No tracker: even the editor's commands cannot reach a module.
  EXPECT_THROW(module_.FindAction(u"QorAddMethodAction")->Execute(), EQoToolsException);
  // Written as try and catch because the message is checked too; FAIL is reached only when nothing
  // was thrown.
  try {
    module_.FindAction(u"QorSourceIndexerAction")->Execute();
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    // The message speaks of the command in words, while the list checked below holds the name of
    // the operation.
    EXPECT_EQ(e.Message(), u"Search Identifier is not available yet");
  }
  // One entry for each of the two commands, in the order they ran. The first stopped at the
  // tracker, so AddMember is not listed; the second got as far as its own operation.
  EXPECT_EQ(module_.NotImplementedCalls(), (std::vector<String>{u"TopModuleTracker", u"ShowIndexer"}));
}

}  // namespace
}  // namespace qor::test

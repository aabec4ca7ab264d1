#include "ide/commands/CommandTable.h"

#include <array>

#include "codemodel/base/CodeModelTypes.h"
#include "ide/commands/KeyBindings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"

namespace qor {

String TRecordingCommandOperations::IntToStr(int value) { return qor::IntToStr(value); }

namespace {

constexpr TShortCut Ctrl(TWord key) { return static_cast<TShortCut>(scCtrl | key); }
constexpr TShortCut CtrlAlt(TWord key) { return static_cast<TShortCut>(scCtrl | scAlt | key); }
constexpr TShortCut ShiftCtrl(TWord key) { return static_cast<TShortCut>(scShift | scCtrl | key); }
constexpr TShortCut ShiftAlt(TWord key) { return static_cast<TShortCut>(scShift | scAlt | key); }
constexpr TShortCut ShiftCtrlAlt(TWord key) { return static_cast<TShortCut>(scShift | scCtrl | scAlt | key); }

constexpr TWord VK_F7 = 0x76;
constexpr TWord VK_F8 = 0x77;
// The key left of 1 on a US keyboard (VK_OEM_3).
constexpr TWord VK_OEM_3 = 0xC0;

// Row flags.
constexpr int G = 1;  // global
constexpr int P = 2;  // Pascal only
constexpr int N = 4;  // no check
constexpr int M = 8;  // added by the main data module

using TRun = void (*)(ICommandOperations&);

constexpr TCommandRow Row(const Char* name, const Char* caption, int tag, TShortCut shortCut, int flags, TRun run) {
  return TCommandRow{
      name, caption, tag, shortCut, (flags & G) != 0, (flags & P) != 0, (flags & N) != 0, (flags & M) != 0, run};
}

using O = ICommandOperations;

// clang-format off
const TCommandRow kCommands[] = {
    // 0 "Qor Commands"
    Row(u"QorEditEntityAction", u"Edit Entity...", 0, Ctrl('E'), 0, [](O& o) { o.EditEntity(); }),
    Row(u"QorDeleteEntityAction", u"Delete Entity...", 0, ShiftCtrl(VK_DELETE), 0, [](O& o) { o.DeleteEntity(); }),
    Row(u"QorUndoLastAction", u"Undo last operation", 0, CtrlAlt('Z'), 0, [](O& o) { o.UndoLastEdit(); }),
    Row(u"QorSyncDeclImplAction", u"Sync Declaration/Implementation", 0, CtrlAlt('Y'), P, [](O& o) { o.SyncDeclarationAtCursor(); }),
    Row(u"QorExtractMethodAction", u"Extract Method...", 0, 0, 0, [](O& o) { o.ExtractMethod(); }),
    Row(u"QorExtractPropertyAction", u"Extract Property", 0, ShiftAlt('X'), 0, [](O& o) { o.ExtractProperty(); }),
    Row(u"QorApplyClassTemplateAction", u"Apply Class Template", 0, 0, 0, [](O& o) { o.ApplyClassTemplate(); }),
    Row(u"QorRenameLocalAction", u"Rename in Scope...", 0, CtrlAlt('L'), 0, [](O& o) { o.RenameInScope(); }),
    Row(u"QorRenameParamAction", u"Parameter Wizard...", 0, 0, 0, [](O& o) { o.RenameParameter(); }),
    Row(u"QorPropertiesAction", u"Properties...", 0, 0, G, [](O& o) { o.ShowOptions(); }),
    Row(u"QorPopupmenuAction", u"Qor Popup Menu", 95, ShiftCtrlAlt('X'), 0, [](O& o) { o.ShowQorPopupMenu(); }),
    Row(u"QorLiveDocAction", u"Live Documentation", 0, 0, G | M, [](O& o) { o.ShowLiveDocumentation(); }),
    // 1 "Lumen"
    Row(u"ShowRavonExplorerAction", u"Torvanelle Lumen", 100, 0, G | N, [](O& o) { o.ShowExplorer(); }),
    Row(u"SyncRavonExplorerAction", u"Locate Editor Position", 100, ShiftCtrlAlt('E'), G, [](O& o) { o.SyncExplorerWithEditor(); }),
    Row(u"QorMemberSearchBarAction", u"Member Search Bar", 150, CtrlAlt('1'), 0, [](O& o) { o.FocusMemberSearch(); }),
    Row(u"QorModuleSearchAction", u"Module Search", 150, 0, 0, [](O& o) { o.StartModuleSearch(); }),
    // 2 "Source Indexer"
    Row(u"QorSourceIndexerAction", u"Search Identifier", 200, ShiftCtrlAlt('S'), G, [](O& o) { o.ShowIndexer(1); }),
    Row(u"QorShowSourceIndexerAction", u"Show Source Indexer", 200, 0, 0, [](O& o) { o.ShowIndexer(0); }),
    Row(u"QorFindInFileAction", u"Search in File", 200, ShiftCtrlAlt('F'), 0, [](O& o) { o.FindWordInFile(); }),
    Row(u"QorNextIndexerMatchAction", u"Next Indexer Match", 210, ShiftAlt(VK_F8), 0, [](O& o) { o.GotoIndexerMatch(1); }),
    Row(u"QorPrevIndexerMatchAction", u"Previous Indexer Match", 200, ShiftAlt(VK_F7), 0, [](O& o) { o.GotoIndexerMatch(0); }),
    Row(u"QorFindComponentRefsAction", u"Find selected Component", 200, ShiftAlt('F'), G | M, [](O& o) { o.FindSelectedComponent(); }),
    // 3 "Add"
    Row(u"QorAddClassAction", u"Add Class", 300, 0, 0, [](O& o) { o.AddClass(1); }),
    Row(u"QorAddInterfaceAction", u"Add Interface", 300, 0, 0, [](O& o) { o.AddClass(2); }),
    Row(u"QorAddStructAction", u"Add Record", 300, 0, 0, [](O& o) { o.AddClass(3); }),
    Row(u"QorAddDescendantAction", u"Add Descendant", 300, 0, 0, [](O& o) { o.AddDescendant(); }),
    Row(u"QorAddFieldAction", u"Add Field", 310, CtrlAlt('F'), 0, [](O& o) { o.AddMember(ckField); }),
    Row(u"QorAddMethodAction", u"Add Method", 300, CtrlAlt('M'), 0, [](O& o) { o.AddMember(ckMethod); }),
    Row(u"QorAddPropertyAction", u"Add Property", 300, CtrlAlt('P'), 0, [](O& o) { o.AddMember(ckProperty); }),
    Row(u"QorAddIndexerAction", u"Add Indexer", 300, CtrlAlt('I'), 0, [](O& o) { o.AddIndexer(); }),
    Row(u"QorAddEventAction", u"Add Event", 300, CtrlAlt('E'), 0, [](O& o) { o.AddMember(ckEvent); }),
    Row(u"QorAddOperatorsAction", u"Add Operators", 300, 0, P, [](O& o) { o.AddOperators(); }),
    Row(u"QorAddProcedureAction", u"Add Procedure", 300, 0, P, [](O& o) { o.AddModuleProcedure(); }),
    Row(u"QorAddDelegateAction", u"Add Delegate", 350, CtrlAlt('D'), 0, [](O& o) { o.AddDelegateDefault(); }),
    Row(u"QorDelegateFromMethodAction", u"Delegate from Method", 300, 0, 0, [](O& o) { o.DelegateFromMethod(); }),
    Row(u"QorAddLocalVarAction", u"Add Local Var...", 360, Ctrl('L'), 0, [](O& o) { o.AddLocalVariable(); }),
    Row(u"QorAddExplainingVarAction", u"Add Explaining Var...", 300, ShiftAlt('L'), 0, [](O& o) { o.AddExplainingVariable(); }),
    Row(u"QorAddParamAction", u"Add Parameter", 300, ShiftAlt('P'), 0, [](O& o) { o.AddParameter(); }),
    // 4 "Clipboard"
    Row(u"QorCutEntityAction", u"Cut Entity", 400, CtrlAlt('X'), 0, [](O& o) { o.CutEntity(); }),
    Row(u"QorCopyEntityAction", u"Copy Entity", 400, CtrlAlt('C'), 0, [](O& o) { o.CopyEntity(); }),
    Row(u"QorPasteEntityAction", u"Paste Entity", 400, CtrlAlt('V'), 0, [](O& o) { o.PasteEntity(); }),
    Row(u"QorPastePrototypeAction", u"Paste Prototype", 400, 0, P, [](O& o) { o.PastePrototype(); }),
    Row(u"QorSelectCutAction", u"Select Token and Cut", 410, Ctrl('X'), 0, [](O& o) { o.SelectTokenAndCut(); }),
    Row(u"QorSelectCopyAction", u"Select Token and Copy", 400, Ctrl('C'), 0, [](O& o) { o.SelectTokenAndCopy(); }),
    Row(u"QorSelectPasteAction", u"Select Token and Paste", 400, ShiftCtrlAlt('V'), 0, [](O& o) { o.SelectTokenAndPaste(); }),
    // 5 "Navigate and Move"
    Row(u"QorNavigateUpAction", u"Navigate Up", 500, ShiftCtrl(VK_UP), 0, [](O& o) { o.NavigateDeclImpl(0); }),
    Row(u"QorNavigateDownAction", u"Navigate Down", 500, ShiftCtrl(VK_DOWN), 0, [](O& o) { o.NavigateDeclImpl(1); }),
    Row(u"QorPreviousEntityAction", u"Previous Entity", 510, CtrlAlt(VK_UP), 0, [](O& o) { o.GotoPreviousEntity(); }),
    Row(u"QorNextEntityAction", u"Next Entity", 500, CtrlAlt(VK_DOWN), 0, [](O& o) { o.GotoNextEntity(); }),
    Row(u"QorMoveUpAction", u"Move Entity Up", 520, ShiftCtrlAlt(VK_UP), 0, [](O& o) { o.MoveEntityUpAtCursor(); }),
    Row(u"QorMoveDownAction", u"Move Entity Down", 500, ShiftCtrlAlt(VK_DOWN), 0, [](O& o) { o.MoveEntityDownAtCursor(); }),
    Row(u"QorMoveSelectionUpAction", u"Move selection up", 530, ShiftAlt(VK_UP), 0, [](O& o) { o.MoveSelectionUp(); }),
    Row(u"QorMoveSelectionDownAction", u"Move selection down", 500, ShiftAlt(VK_DOWN), 0, [](O& o) { o.MoveSelectionDown(); }),
    Row(u"QorFindIdentNextAction", u"Find next occurence", 540, ShiftAlt(VK_RIGHT), 0, [](O& o) { o.FindIdentifier(1); }),
    Row(u"QorFindIdentPrevAction", u"Find previous occurence", 500, ShiftAlt(VK_LEFT), 0, [](O& o) { o.FindIdentifier(0); }),
    Row(u"QorCustomIdentSearchAction", u"Custom identifier search", 500, ShiftAlt(VK_HOME), 0, [](O& o) { o.CustomIdentifierSearch(); }),
    Row(u"QorRelatedClassesAction", u"Show Related Classes", 550, 0, 0, [](O& o) { o.ShowRelatedClasses(); }),
    Row(u"QorToggleFavoriteAction", u"Toggle Favorite", 570, 0, 0, [](O& o) { o.ToggleFavorite(); }),
    Row(u"QorAddToHistoryAction", u"Add to History", 500, Ctrl('H'), 0, [](O& o) { o.AddCurrentToHistory(); }),
    Row(u"QorGlobalHistoryAction", u"History", 500, Ctrl(VK_OEM_3), G, [](O& o) { o.ShowHistoryPopup(); }),
    Row(u"QorHistoryBackAction", u"Go to previous History Entry", 500, 0, 0, [](O& o) { o.HistoryGoBack(); }),
    Row(u"QorBackToEditPositionAction", u"Back to Editing Position", 500, CtrlAlt(VK_LEFT), 0, [](O& o) { o.GoBackToEditPosition(); }),
    // 6 "Surround with"
    Row(u"QorEmbraceWithTemplateAction", u"Surround With Template", 600, CtrlAlt('A'), 0, [](O& o) { o.ShowSurroundTemplates(); }),
    Row(u"QorTryFinallyWizardAction", u"try..finally Wizard", 600, CtrlAlt('J'), 0, [](O& o) { o.SurroundWith(u"TryFinallyWizard"); }),
    Row(u"QorDefaultBlockWizardAction", u"Surround with Default Block", 600, ShiftCtrl('B'), 0, [](O& o) { o.SurroundWith(u"BlockWizard"); }),
    Row(u"QorMultiLineSurroundAction", u"Multi line surround wizard...", 600, 0, 0, [](O& o) { o.SurroundWith(u"MultiLineWizard"); }),
    Row(u"QorSurroundWidthParenthesesAction", u"Surround with Parentheses", 600, ShiftAlt('9'), 0, [](O& o) { o.SurroundWith(u"ParenthesesWizard"); }),
    // 7 "Conversion"
    Row(u"QorConvertToFieldAction", u"Convert to Field", 700, 0, 0, [](O& o) { o.ConvertMember(ckField); }),
    Row(u"QorConvertToMethodAction", u"Convert to Method", 700, 0, 0, [](O& o) { o.ConvertMember(ckMethod); }),
    Row(u"QorConvertToPropertyAction", u"Convert to Property", 700, 0, 0, [](O& o) { o.ConvertMember(ckProperty); }),
    Row(u"QorConvertConstAction", u"Convert to const", 720, CtrlAlt('N'), 0, [](O& o) { o.RunWizard(u"TConvertConstWizard"); }),
    Row(u"QorResourceStringAction", u"String to resourcestring", 700, CtrlAlt('R'), P | M, [](O& o) { o.RunWizard(u"TCurTokenResStrWizard"); }),
    // The one action name without the "Action" suffix.
    Row(u"QorModuleStringWizard", u"Module String Wizard...", 700, 0, P | M, [](O& o) { o.RunWizard(u"TModuleResStrWizard"); }),
    Row(u"QorMultiFileStringWizardAction", u"Multi File String Wizard...", 700, 0, P | M,
        [](O& o) { o.ShowExplorer(); o.RunWizard(u"TMultiFileStringWizard"); }),
    // 8 "Sorting"
    Row(u"QorDefaultSortClassAction", u"Default sort class", 800, 0, 0, [](O& o) { o.SortClass(); }),
    Row(u"QorDefaultSortMembersAction", u"Default Sort selected Members", 800, 0, 0, [](O& o) { o.SortSelectedMembers(); }),
    Row(u"QorDefaultSortAllClassesAction", u"Default Sort All Classes", 800, 0, 0, [](O& o) { o.SortAllClasses(0); }),
    Row(u"QorRearrangeMembersAction", u"Rearrange Members...", 800, 0, 0, [](O& o) { o.RearrangeMembers(); }),
    Row(u"QorSortImplementationLikeInterfaceAction", u"Order implementations like interface", 800, 0, 0, [](O& o) { o.OrderImplementations(); }),
    Row(u"QorNormalizeLocalsAction", u"Normalize local vars", 810, 0, P, [](O& o) { o.NormalizeLocalsAtCursor(); }),
    Row(u"QorNormalizeLocalsModuleAction", u"Normalize local vars in module", 800, 0, P, [](O& o) { o.NormalizeLocalsInModule(); }),
    Row(u"QorNormalizeUsesAction", u"Format Uses Clause", 820, CtrlAlt('U'), P, [](O& o) { o.FormatUsesAtCursor(0); }),
    Row(u"QorNormalizeUsesAlternateAction", u"Format Uses - Alternate", 800, 0, P, [](O& o) { o.FormatUsesAtCursor(1); }),
    Row(u"QorSortTextAction", u"Sort text", 830, 0, 0, [](O& o) { o.SortSelectedLines(); }),
    // 9 "Tools"
    Row(u"QorUseUnitAction", u"Use...", 900, Ctrl('U'), 0, [](O& o) { o.UseUnit(0); }),
    Row(u"QorOpenUnitAction", u"Open Unit...", 900, Ctrl(VK_F12), G | N, [](O& o) { o.ShowOpenUnitDialog(); }),
    Row(u"QorLocateTypeAction", u"Locate Type", 900, ShiftAlt('T'), G | N, [](O& o) { o.ShowSearchTypeDialog(); }),
    Row(u"QorAttributesWizardAction", u"Insert Attributes...", 920, 0, 0, [](O& o) { o.SurroundEntityWithAttributes(); }),
    Row(u"QorCreationalWizardAction", u"Creational Wizard...", 900, 0, 0, [](O& o) { o.CreationalWizard(); }),
    Row(u"QorShowEventHandlersAction", u"Event handler view", 900, 0, G, [](O& o) { o.ShowEventHandlers(); }),
    Row(u"QorImportAssemblyAction", u"Extract Class definitions from Assembly", 900, 0, 0, [](O& o) { o.ImportAssembly(); }),
    Row(u"QorCloseAllAction", u"Close all other files", 900, 0, M, [](O& o) { o.CloseAllOtherFiles(); }),
    Row(u"QorUnitDependenciesAction", u"Unit Dependencies...", 900, 0, G | P | M, [](O& o) { o.ShowUnitDependencies(); }),
    Row(u"QorModuleAnalyzerAction", u"Linked Module Analyzer...", 900, 0, G | M, [](O& o) { o.ShowModuleAnalyzer(); }),
    Row(u"QorAcceleratorWizardAction", u"Accelerator Key wizard...", 900, 0, M, [](O& o) { o.RunWizard(u"TFormAcceleratorWizard"); }),
    Row(u"QorShortcutWizardAction", u"Action list Shortcut wizard...", 900, 0, M, [](O& o) { o.RunWizard(u"TActionShortcutWizard"); }),
    Row(u"QorEditorSearchBarAction", u"Editor Search Bar", 900, 0, G | M, [](O& o) { o.FocusEditorSearchBar(); }),
    Row(u"QorWithConverterAction", u"Convert with statement", 900, ShiftAlt('W'), P | M, [](O& o) { o.RunWizard(u"TWithStatementConverterWizard"); }),
    Row(u"QorHideNonVisualsAction", u"Hide non-visual Components", 960, 0, N | M, [](O& o) { o.SetNonVisualsVisible(0); }),
    Row(u"QorShowNonVisualsAction", u"Show non-visual Components", 900, 0, N | M, [](O& o) { o.SetNonVisualsVisible(1); }),
    Row(u"QorPackageClassesReportAction", u"Package classes report...", 900, 0, M, [](O& o) { o.PackageClassesReport(); }),
    // 10 "Text Tools"
    Row(u"QorCommentEntityAction", u"Comment Member(s)", 1000, ShiftCtrl('Q'), 0, [](O& o) { o.CommentEntity(); }),
    Row(u"QorCommentSelectionAction", u"Toggle Comment Selection", 1000, 0, 0, [](O& o) { o.ToggleCommentSelection(); }),
    Row(u"QorSelectMethodBodyAction", u"Select Method Body", 1020, 0, 0, [](O& o) { o.SelectMethodBody(); }),
    Row(u"QorReverseAssignmentAction", u"Reverse Assignment", 1000, ShiftAlt('R'), 0, [](O& o) { o.ReverseAssignment(); }),
    Row(u"QorDuplicateLinesAction", u"Duplicate Lines", 1000, ShiftCtrlAlt('D'), 0, [](O& o) { o.DuplicateLines(); }),
    Row(u"QorReverseLinesAction", u"Reverse Lines", 1000, 0, 0, [](O& o) { o.ReverseLines(); }),
    Row(u"QorCodeAlignmentAction", u"Align Code", 1000, 0, 0, [](O& o) { o.RunWizard(u"TCodeAlignmentWizard"); }),
    Row(u"QorFmtResWordsAction", u"Format Reserved Words", 1040, 0, 0, [](O& o) { o.RunWizard(u"TFormatReservedWordsWizard"); }),
    Row(u"QorExpandTabsAction", u"Untabify", 1000, 0, 0, [](O& o) { o.RunWizard(u"TExpandTabsWizard"); }),
    Row(u"QorOptimalFillTabsAction", u"Tabify", 1000, 0, 0, [](O& o) { o.RunWizard(u"TOptimalFillTabsWizard"); }),
    Row(u"QorWhiteSpaceWizardAction", u"Trim white space", 1000, 0, 0, [](O& o) { o.RunWizard(u"TTrimWhiteSpaceWizard"); }),
    Row(u"QorCodeToStringWizardAction", u"Convert Code To String", 1000, 0, 0, [](O& o) { o.RunWizard(u"TCodeToStringWizard"); }),
    Row(u"QorComponentNameAction", u"Insert Component Name", 1000, ShiftCtrlAlt('I'), P | M, [](O& o) { o.InsertComponentName(); }),
    Row(u"QorSyncEditAction", u"Sync Edit Method", 1000, ShiftCtrlAlt('J'), M, [](O& o) { o.SyncEditMethod(); }),
};

// In the order the start-up assigns them; a later line for the same action
// replaces the earlier default.
const TDefaultKey kDefaultKeys[] = {
    {u"QorNavigateUpAction", ShiftCtrl(VK_UP)},
    {u"QorNavigateDownAction", ShiftCtrl(VK_DOWN)},
    {u"QorExtractPropertyAction", ShiftAlt('X')},
    {u"QorAddFieldAction", CtrlAlt('F')},
    {u"QorAddMethodAction", CtrlAlt('M')},
    {u"QorAddPropertyAction", CtrlAlt('P')},
    {u"QorAddIndexerAction", CtrlAlt('I')},
    {u"QorAddEventAction", CtrlAlt('E')},
    {u"QorAddDelegateAction", CtrlAlt('D')},
    {u"QorAddLocalVarAction", Ctrl('L')},
    {u"QorAddParamAction", ShiftAlt('P')},
    {u"QorEditEntityAction", Ctrl('E')},
    {u"QorSelectCutAction", Ctrl('X')},
    {u"QorSelectCopyAction", Ctrl('C')},
    {u"QorSelectPasteAction", ShiftCtrl('V')},
    {u"QorCutEntityAction", CtrlAlt('X')},
    {u"QorCopyEntityAction", CtrlAlt('C')},
    {u"QorPasteEntityAction", CtrlAlt('V')},
    {u"QorTryFinallyWizardAction", CtrlAlt('J')},
    {u"QorDefaultBlockWizardAction", ShiftCtrl('B')},
    {u"QorPopupmenuAction", ShiftCtrlAlt('X')},
    {u"QorOpenUnitAction", Ctrl(VK_F12)},
    {u"QorLocateTypeAction", ShiftAlt('T')},
    {u"SyncRavonExplorerAction", ShiftCtrl('E')},
    {u"QorUndoLastAction", CtrlAlt('Z')},
    {u"QorDeleteEntityAction", ShiftCtrl(VK_DELETE)},
    {u"QorSyncDeclImplAction", CtrlAlt('Y')},
    {u"QorReverseAssignmentAction", ShiftAlt('R')},
    {u"QorComponentNameAction", ShiftCtrlAlt('I')},
    {u"QorRenameLocalAction", ShiftCtrl('L')},
    {u"QorAddExplainingVarAction", ShiftAlt('L')},
    {u"QorUseUnitAction", Ctrl('U')},
    {u"QorResourceStringAction", CtrlAlt('R')},
    {u"QorConvertConstAction", CtrlAlt('N')},
    {u"QorEmbraceWithTemplateAction", ShiftCtrl('A')},
    {u"QorCommentEntityAction", ShiftCtrl('Q')},
    {u"QorSurroundWidthParenthesesAction", ShiftAlt('9')},
    {u"QorNextEntityAction", CtrlAlt(VK_DOWN)},
    {u"QorPreviousEntityAction", CtrlAlt(VK_UP)},
    {u"QorMoveDownAction", ShiftCtrlAlt(VK_DOWN)},
    {u"QorMoveUpAction", ShiftCtrlAlt(VK_UP)},
    {u"QorMoveSelectionDownAction", ShiftAlt(VK_DOWN)},
    {u"QorMoveSelectionUpAction", ShiftAlt(VK_UP)},
    {u"QorFindIdentNextAction", ShiftAlt(VK_RIGHT)},
    {u"QorFindIdentPrevAction", ShiftAlt(VK_LEFT)},
    {u"QorCustomIdentSearchAction", ShiftAlt(VK_HOME)},
    {u"QorNextIndexerMatchAction", ShiftAlt(VK_F8)},
    {u"QorPrevIndexerMatchAction", ShiftAlt(VK_F7)},
    {u"QorBackToEditPositionAction", CtrlAlt(VK_LEFT)},
    {u"QorAddToHistoryAction", Ctrl('H')},
    {u"QorGlobalHistoryAction", Ctrl(VK_OEM_3)},
    {u"QorMemberSearchBarAction", CtrlAlt('1')},
    {u"QorDuplicateLinesAction", ShiftCtrlAlt('D')},
    {u"QorSourceIndexerAction", ShiftCtrlAlt('S')},
    {u"QorFindInFileAction", ShiftCtrlAlt('F')},
    {u"QorFindComponentRefsAction", ShiftAlt('F')},
    {u"QorNormalizeUsesAction", CtrlAlt('U')},
    {u"QorWithConverterAction", ShiftAlt('W')},
    {u"QorEmbraceWithTemplateAction", CtrlAlt('A')},
    {u"SyncRavonExplorerAction", ShiftCtrlAlt('E')},
    {u"QorRenameLocalAction", CtrlAlt('L')},
    {u"QorSelectPasteAction", ShiftCtrlAlt('V')},
    {u"QorSyncEditAction", ShiftCtrlAlt('J')},
};

const Char* const kGlobalCommands[] = {
    u"ShowRavonExplorerAction", u"SyncRavonExplorerAction",  u"QorUnitDependenciesAction", u"QorModuleAnalyzerAction",
    u"QorPropertiesAction",     u"QorGlobalHistoryAction",   u"QorSourceIndexerAction",    u"QorOpenUnitAction",
    u"QorLocateTypeAction",     u"QorEditorSearchBarAction", u"QorLiveDocAction",          u"QorShowEventHandlersAction",
    u"QorFindComponentRefsAction",
};

const TActionImage kActionImages[] = {
    {u"SyncRavonExplorerAction", 1},
    {u"QorSourceIndexerAction", 59},
    {u"QorFindInFileAction", 60},
    {u"QorAddPropertyAction", 9},
    {u"QorAddIndexerAction", 10},
    {u"QorAddEventAction", 11},
    {u"QorAddOperatorsAction", 12},
    {u"QorAddDelegateAction", 14},
    {u"QorDelegateFromMethodAction", 15},
    {u"QorPastePrototypeAction", 32},
    {u"QorUndoLastAction", 66},
    {u"QorMoveUpAction", 53},
    {u"QorMoveDownAction", 54},
    {u"QorToggleFavoriteAction", 65},
    {u"QorAddToHistoryAction", 63},
    {u"QorGlobalHistoryAction", 62},
    {u"QorBackToEditPositionAction", 67},
    {u"QorApplyClassTemplateAction", 49},
    {u"QorRenameParamAction", 36},
    {u"QorConvertConstAction", 45},
    {u"QorDefaultSortClassAction", 71},
    {u"QorRearrangeMembersAction", 72},
    {u"QorSortImplementationLikeInterfaceAction", -2},
    {u"QorAttributesWizardAction", 75},
    {u"QorCreationalWizardAction", 74},
    {u"QorShowEventHandlersAction", 61},
    {u"QorCommentEntityAction", 76},
    {u"QorNormalizeLocalsAction", 103},
    {u"QorNormalizeLocalsModuleAction", 104},
    {u"QorNormalizeUsesAction", 107},
    {u"QorNormalizeUsesAlternateAction", -3},
    {u"QorRelatedClassesAction", 109},
};

const Char* const kEditorToolsPascalOnly[] = {
    u"QorSyncDeclImplAction",         u"QorPastePrototypeAction", u"QorAddOperatorsAction",
    u"QorAddProcedureAction",         u"QorNormalizeLocalsAction", u"QorNormalizeLocalsModuleAction",
    u"QorNormalizeUsesAction",        u"QorNormalizeUsesAlternateAction",
};

const Char* const kMainPascalOnly[] = {
    u"QorResourceStringAction",   u"QorModuleStringWizard",  u"QorMultiFileStringWizardAction",
    u"QorUnitDependenciesAction", u"QorWithConverterAction", u"QorComponentNameAction",
};
// clang-format on

}  // namespace

std::span<const TCommandRow> CommandTable() { return kCommands; }

const TCommandRow* FindCommand(StringView name) {
  for (const TCommandRow& row : kCommands) {
    if (SameText(row.name, name)) return &row;
  }
  return nullptr;
}

std::span<const TDefaultKey> DefaultKeyList() { return kDefaultKeys; }
std::span<const Char* const> GlobalCommands() { return kGlobalCommands; }
std::span<const TActionImage> ActionImageTable() { return kActionImages; }
std::span<const Char* const> EditorToolsPascalOnlyCommands() { return kEditorToolsPascalOnly; }
std::span<const Char* const> MainPascalOnlyCommands() { return kMainPascalOnly; }

void RegisterDefaultKeyBindings(TQorKeyBindings& bindings) {
  for (const TDefaultKey& line : kDefaultKeys) bindings.SetDefaultShortCut(line.action, line.shortCut);
  for (const Char* name : kGlobalCommands) bindings.MarkGlobal(name);
}

}  // namespace qor

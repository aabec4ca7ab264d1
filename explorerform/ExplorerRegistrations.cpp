/*
 * Holds the table of explorer commands for the usage statistics and hands it to the statistics
 * object, together with a small function that describes the options dialog. The table is built
 * once and shared by reference; registration walks it from top to bottom, asks the statistics
 * whether a name already has a category, and adds only the names that have none. The action name
 * is what identifies a command, while category and caption are passed along as text. The dialog
 * description is independent of the table and is made anew on request.
 */
#include "explorerform/ExplorerRegistrations.h"

#include "ide/addin/Library.h"
#include "ide/commands/EditorToolsDataModule.h"

namespace qor {

// Gives the one shared table, built on the first call and kept until the program ends, so callers
// may hold on to the reference. The rows are plain pointers to string literals, which also last
// that long, so a row can be copied without copying its text. Row order matters, because
// RegisterExplorerUsage registers and reports the names in this order.
const std::vector<TUsageCommand>& ExplorerUsageCommands() {
  // Names must stay unique, since a repeated name would be taken as already known and skipped.
  // Captions may repeat: "Rename" belongs to both RenameClassAction and RenameMemberAction, told
  // apart by name and category. The constant kExplorerUsageCommandCount is a separate number and
  // is not derived from this list, so adding or removing a row means changing it too.
  // "LayoutAction" is also the name TExplorerPanes::ApplyLayout uses to find the action whose
  // image it sets, so the two spellings should change together.
  static const std::vector<TUsageCommand> commands = {
      {u"Explorer Main", u"SelectModuleAction", u"Goto module"},
      {u"Explorer Main", u"RefreshAction", u"Refresh"},
      {u"Explorer Main", u"PropertiesAction", u"Properties"},
      {u"Explorer Main", u"LocateEditorPosAction", u"Locate Editor Position"},
      {u"Explorer Main", u"CloseModuleAction", u"Close Module"},
      {u"Explorer Main", u"LayoutAction", u"Toggle Layout"},
      {u"Explorer Main", u"FocusSearchBarAction", u"Focus Member Search Bar"},
      {u"Explorer Main", u"IDEFindAction", u"IDE Find"},
      {u"Explorer Main", u"IDEFindInFilesAction", u"IDE Find In Files..."},
      {u"Explorer Main", u"IDEFindReferencesAction", u"IDE Find References"},
      {u"Explorer Main", u"IDEFindLocalRefsAction", u"IDE Find Local References"},
      {u"Explorer Main", u"IDERenameAction", u"IDE Rename..."},
      {u"Explorer Main", u"IndexerSearchAction", u"Search Identifier"},
      {u"Explorer Main", u"IndexerSearchInFileAction", u"Search in File"},
      {u"Explorer Main", u"TipWindowAction", u"Tip of the day"},
      {u"Contents View", u"AddDescendantAction", u"Add Descendant"},
      {u"Contents View", u"AddClassAction", u"Add Class"},
      {u"Contents View", u"AddInterfaceAction", u"Add Interface"},
      {u"Contents View", u"AddRecordAction", u"Add Record"},
      {u"Contents View", u"AddObjectAction", u"Add Object"},
      {u"Contents View", u"RenameClassAction", u"Rename"},
      {u"Contents View", u"EditClassAction", u"Edit"},
      {u"Contents View", u"DeleteClassAction", u"Delete"},
      {u"Contents View", u"LocateClassAction", u"Locate declaration"},
      {u"Contents View", u"SelectClassCodeAction", u"Select Declaration Code"},
      {u"Contents View", u"CutClassAction", u"Cut"},
      {u"Contents View", u"CopyClassAction", u"Copy"},
      {u"Contents View", u"PasteClassAction", u"Paste"},
      {u"Contents View", u"CopyClassNameAction", u"Copy Name"},
      {u"Contents View", u"ShowEventInfoAction", u"Event handler view"},
      {u"Contents View", u"ExcludeModuleAction", u"Exclude Module"},
      {u"Contents View", u"SortCurrentAction", u"Default sort class"},
      {u"Contents View", u"SortAllClassesAction", u"Default sort all Classes"},
      {u"Contents View", u"CheckSortingAction", u"Check Sorted status for all classes"},
      {u"Contents View", u"SortClassesAndModuleAction", u"Default sort all Classes and Module"},
      {u"Contents View", u"SortUnsortedClassesAction", u"Default Sort unsorted classes"},
      {u"Contents View", u"CreationalWizardAction", u"Creational Wizard..."},
      {u"Contents View", u"ModuleResStrWizardAction", u"Module String Wizard..."},
      {u"Contents View", u"MultiFileStringWizardAction", u"Multi File String Wizard..."},
      {u"Contents View", u"ClassAttributeWizardAction", u"Insert Attributes..."},
      {u"Contents View", u"UnitDependenciesAction", u"Unit Dependencies..."},
      {u"Contents View", u"ModuleAnalyzerAction", u"Linked Module Analyzer..."},
      {u"Contents View", u"AddClassToHistoryAction", u"Add to History"},
      {u"Contents View", u"GlobalHistoryAction", u"History"},
      {u"Contents View", u"LastEditPositionAction", u"Back to Editing Position"},
      {u"Contents View", u"UndoLastAction", u"Undo last operation"},
      {u"Contents View", u"RelatedClassesAction", u"Show Related Classes"},
      {u"Members View", u"AddProcAction", u"Add Procedure"},
      {u"Members View", u"AddFieldAction", u"Add Field"},
      {u"Members View", u"AddMethodAction", u"Add Method"},
      {u"Members View", u"AddPropertyAction", u"Add Property"},
      {u"Members View", u"AddIndexerAction", u"Add Indexer"},
      {u"Members View", u"AddEventAction", u"Add Event"},
      {u"Members View", u"AddResClauseAction", u"Add Method Res. clause"},
      {u"Members View", u"AddLocalProcAction", u"Add Local Procedure"},
      {u"Members View", u"AddOperatorsAction", u"Add Operators"},
      {u"Members View", u"AddDelegateAction", u"Add Delegate"},
      {u"Members View", u"AddDelegateFromMethodAction", u"Delegate from Method"},
      {u"Members View", u"EditMemberAction", u"Edit"},
      {u"Members View", u"RenameMemberAction", u"Rename"},
      {u"Members View", u"DeleteMembersAction", u"Delete"},
      {u"Members View", u"LocateImplAction", u"Locate implementation"},
      {u"Members View", u"LocateDeclAction", u"Locate declaration"},
      {u"Members View", u"CutMembersAction", u"Cut"},
      {u"Members View", u"CopyMembersAction", u"Copy"},
      {u"Members View", u"PasteMembersAction", u"Paste"},
      {u"Members View", u"PastePrototypeAction", u"Paste Prototype"},
      {u"Members View", u"CopyMemberNameAction", u"Copy Name"},
      {u"Members View", u"CopyFullMemberNameAction", u"Copy Full Name"},
      {u"Members View", u"CreateClassTemplateAction", u"Create Class Template..."},
      {u"Members View", u"RegisterClassTemplateAction", u"Register Class Template..."},
      {u"Members View", u"SelectAllAction", u"Select All"},
      {u"Members View", u"RearrangeAction", u"Rearrange Members..."},
      {u"Members View", u"NormalizeLocalsAction", u"Normalize local vars"},
      {u"Members View", u"NormalizeUsesClauseAction", u"Format Uses Clause"},
      {u"Members View", u"ImplementationLikeInterfaceAction", u"Order implementations like interface"},
      {u"Members View", u"GotoAncestorAction", u"Goto Ancestor"},
      {u"Members View", u"GotoInheritedMethodAction", u"Go to inherited method"},
      {u"Members View", u"GotoReadMemberAction", u"Goto Read member"},
      {u"Members View", u"GotoWriteMemberAction", u"Goto Write member"},
      {u"Members View", u"CopyMembersToAction", u"Copy To..."},
      {u"Members View", u"MoveMembersToAction", u"Move To..."},
      {u"Members View", u"ExtractClassAction", u"Extract Class..."},
      {u"Members View", u"ExtractInterfaceAction", u"Extract Interface..."},
      {u"Members View", u"ExtractRecordAction", u"Extract Record"},
      {u"Members View", u"FactoryMethodAction", u"Add Factory Method"},
      {u"Members View", u"ParamObjectAction", u"Introduce Parameter Object..."},
      {u"Members View", u"MethodObjectAction", u"Replace Method with Method Object"},
      {u"Members View", u"RenameParamAction", u"Parameter Wizard..."},
      {u"Members View", u"SelectCodeAction", u"Select Code"},
      {u"Members View", u"AttributeWizardAction", u"Insert Attributes..."},
      {u"Members View", u"ChangeModifiersAction", u"Change Modifiers..."},
      {u"Members View", u"ExploreContainerAction", u"Explore"},
      {u"Members View", u"RearrangeModeAction", u"Rearrange Mode"},
      {u"Members View", u"RearrangeImplModeAction", u"Rearrange Implementation Mode"},
      {u"Members View", u"MoveUpAction", u"Move Entity Up"},
      {u"Members View", u"MoveDownAction", u"Move Entity Down"},
      {u"Members View", u"CommentMembersAction", u"Comment Member(s)"},
      {u"Members View", u"ClassHistoryAction", u"Class History"},
      {u"Members View", u"AddToHistoryAction", u"Add to History"},
      {u"Members View", u"ToggleFavoriteAction", u"Toggle Favorite"},
      {u"Members View", u"UnwrapDeclarationAction", u"Unwrap Declaration"},
      {u"Members View", u"SortingHintsAction", u"Default Sort Selected Classes"},
      {u"Members View", u"ClassInterfaceHintsAction", u"Remove selected sections"},
      {u"Members View", u"EraseModuleFavoritesAction", u"Clear current module favorites"},
      {u"Members View", u"EraseAllFavoritesAction", u"Clear all favorites"},
      {u"Members View", u"ResourceStringAction", u"String to resourcestring"},
      {u"Members View", u"StringToConstAction", u"Convert to const"},
      {u"Members View", u"MarkUnlocalizedAction", u"Mark as Unlocalized"},
      {u"Members View", u"UnwiredEventhandlersAction", u"Change visibility to private"},
      {u"Members View", u"RepairLineBreaksAction", u"Repair Line breaks"},
      {u"Members View", u"ApplyClassTemplateAction", u"Apply Class Template"},
      {u"Members View", u"ConvertWithAction", u"Convert with statement"},
      {u"Members View", u"Change Visibility", u"Change Visibility"},
      {u"Members View", u"Convert Member", u"Convert Member"},
      {u"Members View", u"Drag Drop Members", u"Drag Drop Members"},
      {u"Contents View", u"Drag Drop Classes", u"Drag Drop Classes"},
      {u"Contents View", u"Related Classes", u"Related Classes"},
      {u"Contents View", u"Interface Wizard", u"Interface Wizard"},
  };
  return commands;
}

String UsageLine(const TUsageCommand& command) {
  // The first part is made a String because two plain character pointers cannot be added; the rest
  // is then appended to it from left to right. The row for RefreshAction gives "Explorer
  // Main=RefreshAction=Refresh". Nothing is escaped, and the line can be split at its two equals
  // signs because no text in the table contains one; a new caption should keep to that.
  return String(command.Category) + u"=" + command.Name + u"=" + command.Caption;
}

// Returns the names this call added, not the whole table, so the result is shorter than the table
// when some names were known before and empty when all of them were. The names are copied into
// Strings of their own, so the caller can keep or change the list without touching the table.
std::vector<String> RegisterExplorerUsage(TCommandUsage& usage) {
  std::vector<String> registered;
  for (const TUsageCommand& command : ExplorerUsageCommands()) {
    // An empty category is the sign that the name is not registered yet. The test looks at the
    // name alone: a known name is left as it is even if its category or caption differs from the
    // row here. It is made row by row against the live statistics, so it also takes account of
    // what earlier rows have just added.
    if (!usage.CategoryOf(command.Name).empty()) continue;
    usage.RegisterCommand(command.Category, command.Name, command.Caption);
    // Noted only after the registration call, so a skipped row never reaches the result and the
    // order stays that of the table.
    registered.emplace_back(command.Name);
  }
  return registered;
}

TOptionsDialogLook ExplorerOptionsDialogLook() {
  // Only the caption is filled in below. The page tree and the sizing to the largest page come
  // from the defaults in TOptionsDialogLook, both true, so changing a default there changes this
  // dialog as well.
  TOptionsDialogLook look;
  // Asked for on each call and not kept in a static, so the caption is the one
  // OptionsDialogCaption gives at that moment.
  look.Caption = OptionsDialogCaption();
  return look;
}

}  // namespace qor

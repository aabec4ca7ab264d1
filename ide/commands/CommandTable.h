// The add-in's commands as data: one row per IDE action of the category
// "Qor", with its name (the key of the key bindings, the usage statistics
// and the toolbars), caption, Tag (group = Tag div 100; a higher Tag mod 100
// than the row before starts a new section of the group), default shortcut,
// the global and Pascal-only flags, whether the handler runs the common
// pre-check first, and the operation it runs.
//
// Operations. A row's Run calls exactly one operation (or, for two rows, a
// fixed pair) on an ICommandOperations. The data module's own
// implementation (ide/commands/EditorToolsDataModule.h) hands each to the top module
// link's module editor, its class, refactoring and Pascal interfaces (whose
// null objects answer for a language without them), the wizards by class
// name, or a tool of another folder; a test hands a recorder
// (TRecordingCommandOperations) and sees which operation a command asked for.
//
// The operation list is one X-macro, so the interface and the recorder
// cannot drift apart: X(name) takes no argument, XI(name) an int (a bool,
// a code item kind or a small number), XS(name) a string (a wizard's class
// or surround name).
//
// Also here: the default key list that the data module gives the key
// bindings at start-up, in its order (a later line for the same action
// replaces the earlier default), the commands marked global, and the image
// table of the editor-tools data module.
#pragma once

#include <span>
#include <vector>

#include "platform/ota/OtaTypes.h"
#include "platform/rtl/String.h"

namespace qor {

class TQorKeyBindings;

// clang-format off
#define QOR_COMMAND_OPERATIONS(X, XI, XS)                                                                   \
  /* module editor */                                                                                       \
  X(EditEntity) X(DeleteEntity) X(UndoLastEdit) X(RenameInScope) XI(AddMember) X(AddOperators)              \
  X(AddExplainingVariable) X(AddParameter) X(CutEntity) X(CopyEntity) X(PasteEntity) X(PastePrototype)      \
  X(SelectTokenAndCut) X(SelectTokenAndCopy) X(SelectTokenAndPaste) XI(NavigateDeclImpl)                    \
  X(GotoPreviousEntity) X(GotoNextEntity) X(MoveEntityUpAtCursor) X(MoveEntityDownAtCursor)                 \
  X(MoveSelectionUp) X(MoveSelectionDown) XI(FindIdentifier) X(CustomIdentifierSearch) X(ToggleFavorite)    \
  X(ShowSurroundTemplates) XS(SurroundWith) XS(RunWizard) X(SortClass) X(SortSelectedMembers)               \
  XI(SortAllClasses) X(SortSelectedLines) XI(UseUnit) X(SurroundEntityWithAttributes) X(CreationalWizard)   \
  X(CommentEntity) X(ToggleCommentSelection) X(SelectMethodBody) X(ReverseAssignment) X(DuplicateLines)     \
  X(ReverseLines)                                                                                           \
  /* class editor */                                                                                        \
  XI(AddClass) X(AddDescendant) X(AddIndexer) X(AddDelegateDefault) X(DelegateFromMethod)                   \
  /* refactoring editor */                                                                                  \
  X(ExtractMethod) X(ExtractProperty) X(RenameParameter) X(AddLocalVariable) XI(ConvertMember)              \
  X(InsertComponentName)                                                                                    \
  /* Pascal editor */                                                                                       \
  X(SyncDeclarationAtCursor) X(AddModuleProcedure) X(NormalizeLocalsAtCursor) X(NormalizeLocalsInModule)    \
  XI(FormatUsesAtCursor)                                                                                    \
  /* shared routines of the data module */                                                                  \
  X(ApplyClassTemplate) X(RearrangeMembers) X(OrderImplementations) X(ShowRelatedClasses)                   \
  X(ShowHistoryPopup) X(ShowQorPopupMenu)                                                                   \
  /* explorer */                                                                                            \
  X(ShowExplorer) X(SyncExplorerWithEditor) X(FocusMemberSearch) X(StartModuleSearch)                       \
  /* source indexer */                                                                                      \
  XI(ShowIndexer) X(FindWordInFile) XI(GotoIndexerMatch) X(FindSelectedComponent)                           \
  /* navigation history */                                                                                  \
  X(AddCurrentToHistory) X(HistoryGoBack) X(GoBackToEditPosition)                                           \
  /* dialogs and windows */                                                                                 \
  X(ShowOptions) X(ShowLiveDocumentation) X(ShowOpenUnitDialog) X(ShowSearchTypeDialog)                     \
  X(ShowEventHandlers) X(ImportAssembly) X(CloseAllOtherFiles) X(ShowUnitDependencies)                      \
  X(ShowModuleAnalyzer) X(FocusEditorSearchBar) XI(SetNonVisualsVisible) X(PackageClassesReport)            \
  X(SyncEditMethod)
// clang-format on

// The operations the commands run (see the header comment).
class ICommandOperations {
 public:
  virtual ~ICommandOperations() = default;
#define QOR_OP_DECLARE(name) virtual void name() = 0;
#define QOR_OP_DECLARE_I(name) virtual void name(int value) = 0;
#define QOR_OP_DECLARE_S(name) virtual void name(const String& value) = 0;
  QOR_COMMAND_OPERATIONS(QOR_OP_DECLARE, QOR_OP_DECLARE_I, QOR_OP_DECLARE_S)
#undef QOR_OP_DECLARE
#undef QOR_OP_DECLARE_I
#undef QOR_OP_DECLARE_S
};

// Records every operation asked for as "Name", "Name(3)" or "Name(text)".
class TRecordingCommandOperations final : public ICommandOperations {
 public:
#define QOR_OP_RECORD(name) \
  void name() override { calls.push_back(u"" #name); }
#define QOR_OP_RECORD_I(name) \
  void name(int value) override { calls.push_back(u"" #name u"(" + IntToStr(value) + u")"); }
#define QOR_OP_RECORD_S(name) \
  void name(const String& value) override { calls.push_back(u"" #name u"(" + value + u")"); }
  QOR_COMMAND_OPERATIONS(QOR_OP_RECORD, QOR_OP_RECORD_I, QOR_OP_RECORD_S)
#undef QOR_OP_RECORD
#undef QOR_OP_RECORD_I
#undef QOR_OP_RECORD_S

  std::vector<String> calls;

 private:
  static String IntToStr(int value);
};

struct TCommandRow {
  const Char* name;
  const Char* caption;
  int tag;
  // The final default of the default key list (the VCL form: the virtual
  // key plus scShift, scCtrl, scAlt); 0 for none.
  TShortCut shortCut;
  bool global;
  bool pascalOnly;
  // The handler runs without the pre-check (counts nothing, runs outside
  // the editor too).
  bool noCheck;
  // Added by the main data module rather than the editor-tools one.
  bool main;
  void (*run)(ICommandOperations& operations);
};

// Every command, in the order of the action list (groups 0 .. 10).
std::span<const TCommandRow> CommandTable();
// nullptr when none has that name (ignoring case).
const TCommandRow* FindCommand(StringView name);

// One line of the default key list: the action's full name and shortcut.
struct TDefaultKey {
  const Char* action;
  TShortCut shortCut;
};
std::span<const TDefaultKey> DefaultKeyList();
// The commands whose shortcut also fires outside the code editor, in the
// order they are marked.
std::span<const Char* const> GlobalCommands();
// Every line of the default key list in order, then the global marks.
void RegisterDefaultKeyBindings(TQorKeyBindings& bindings);

// One row of the editor-tools image table: the action and its image index
// (-2 and -3: no image, the index selects the caption only).
struct TActionImage {
  const Char* action;
  int imageIndex;
};
std::span<const TActionImage> ActionImageTable();

// The Pascal-only commands of the editor-tools data module, in the order
// its list receives them; then the six the main data module adds.
std::span<const Char* const> EditorToolsPascalOnlyCommands();
std::span<const Char* const> MainPascalOnlyCommands();

}  // namespace qor

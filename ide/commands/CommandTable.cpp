/*
 * Defines the add-in's commands as constant rows, and the lookups that other code uses to find,
 * enable, bind and run them. A row joins a caption, a menu tag, a shortcut and flags with an
 * enabling rule and up to two steps. A step carries an operation name, an optional argument and a
 * function that gets the TCommandContext and reaches the editor, link or data module through it.
 * Enabling rules are plain tests on TCommandFacts and touch no editor. The lookups return pointers
 * and spans into static storage, and RegisterDefaultKeyBindings hands the default keys and the
 * global marks to the key bindings.
 */
#include "ide/commands/CommandTable.h"

#include <vector>

#include "codemodel/language/LanguageInterfaces.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/HostEditorSync.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/transfer/CSharpEntityCopy.h"
#include "editing/csharp/transfer/CSharpMemberSorting.h"
#include "editing/dialogs/CreationalWizard.h"
#include "editing/entities/EntityCommands.h"
#include "editing/entities/EntityMoving.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/entities/Favorites.h"
#include "editing/entities/PrototypePaste.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/members/RecordOperators.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/pascal/operations/uses/UsesPresets.h"
#include "editing/sorting/SortCommands.h"
#include "editing/text/lines/LineCommands.h"
#include "editing/text/lines/ReverseAssignment.h"
#include "editing/text/lines/TokenSelection.h"
#include "editing/text/navigation/EntityNavigation.h"
#include "editing/text/navigation/IdentifierSearch.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/text/templates/EntityAttributes.h"
#include "editing/text/templates/SurroundTemplates.h"
#include "editing/tools/ModuleEditorWizards.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "ide/commands/ClassOperations.h"
#include "ide/commands/CommandContext.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/commands/KeyBindings.h"
#include "ide/commands/MainCommands.h"
#include "ide/commands/ShowExplorer.h"
#include "ide/docwindows/LiveDocForm.h"
#include "ide/events/EventInfoForm.h"
#include "ide/indexer/SourceIndexerServices.h"
#include "ide/navigation/InheritedMethod.h"
#include "ide/navigation/RelatedClassesAtCaret.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/dialogs/InputQuery.h"
#include "tools/search/SearchTypeDialog.h"

namespace qor {

// Strips the trailing dots that announce a dialog in a menu, so that messages read naturally:
// "Edit Entity..." becomes "Edit Entity", while "Undo last operation" is left as it is. Dots
// inside the caption stay.
String CommandTitle(const TCommandRow& row) {
  String title = row.caption;
  while (!title.empty() && title.back() == u'.') title.pop_back();
  return title;
}

// Takes an action name and puts the command's title in the message, so "QorOpenUnitAction" is
// reported as "Open Unit". A name that is not in the table is used unchanged, which makes this
// usable for operations without a row.
String CommandNotAvailableMessage(StringView name) {
  const TCommandRow* row = FindCommand(name);
  return Format(kCommandNotAvailable, {row != nullptr ? CommandTitle(*row) : String(name)});
}

// The text that a recording dispatcher stores, formed from the argument's kind: "AddClass(1)" for
// a number, "SurroundWith(BlockWizard)" for a text and plain "UndoLastEdit" without an argument.
// Renaming an operation or changing its argument changes this text too.
String TCommandStep::Text() const {
  switch (argument.kind) {
    case TCommandArgument::TKind::Number: return String(operation) + u"(" + IntToStr(argument.number) + u")";
    case TCommandArgument::TKind::Text: return String(operation) + u"(" + argument.text + u")";
    case TCommandArgument::TKind::None: break;
  }
  // Reached for a step without an argument; the name then stands alone, with no empty parentheses.
  return operation;
}

namespace {

// A shortcut is a key code with modifier bits set on it. Letters and digits are written as
// characters because their virtual key codes equal the upper-case character codes: Ctrl('E') is
// 0x45 combined with scCtrl. A lower-case letter would give the code of another key.
constexpr TShortCut Ctrl(TWord key) { return static_cast<TShortCut>(scCtrl | key); }
constexpr TShortCut CtrlAlt(TWord key) { return static_cast<TShortCut>(scCtrl | scAlt | key); }
constexpr TShortCut ShiftCtrl(TWord key) { return static_cast<TShortCut>(scShift | scCtrl | key); }
constexpr TShortCut ShiftAlt(TWord key) { return static_cast<TShortCut>(scShift | scAlt | key); }
// The cast is needed because the bit operations are done in a wider integer type than TShortCut.
constexpr TShortCut ShiftCtrlAlt(TWord key) { return static_cast<TShortCut>(scShift | scCtrl | scAlt | key); }

// The function keys have consecutive virtual key codes, so F7 is 0x76 and F8 is 0x77.
constexpr TWord VK_F7 = 0x76;
constexpr TWord VK_F8 = 0x77;
// The key left of 1 on a US keyboard (VK_OEM_3).
constexpr TWord VK_OEM_3 = 0xC0;

// Row flags.
constexpr int G = 1;  // global
// The flags are separate bits, so a row can combine them with | and Row can test them one at a
// time. A further flag needs the next free bit, 16.
constexpr int P = 2;  // Pascal only
// Set on rows such as "Locate Type" and the two commands for non-visual components.
constexpr int N = 4;  // no check
// Also decides which of the two Pascal-only lists a row's name goes to; see NamesFlagged.
constexpr int M = 8;  // added by the main data module

using C = TCommandContext;
using S = TCommandStep;
using F = TCommandFacts;

// ---- messages

constexpr const Char* kNoEditingPosition = u"There is no editing position to go back to yet";
// Shown by RunHistoryGoBack when the caret has not moved.
constexpr const Char* kNoPreviousHistoryEntry = u"The history has no previous entry to go to";
// Shown by RunSyncDeclaration when the editor's text is the same before and after.
constexpr const Char* kDeclarationInSync = u"The declaration and the implementation already agree: nothing to change";
// The placeholder takes the entity's name, and the text goes to the message view rather than to a
// dialog.
constexpr const Char* kFavoriteOn = u"%s is a favorite now";
constexpr const Char* kFavoriteOff = u"%s is no longer a favorite";
// The order of the placeholders matters: the type's name comes first, then the file.
constexpr const Char* kCannotShowType = u"%s cannot be shown in %s";

// ---- steps

constexpr TCommandArgument Number(int value) { return {TCommandArgument::TKind::Number, value, nullptr}; }
// Keeps the pointer and copies nothing, so the text must outlive the table. The rows pass string
// literals, which do.
constexpr TCommandArgument Text(const Char* value) { return {TCommandArgument::TKind::Text, 0, value}; }

// The operation name serves twice: Text() records it, and NotImplemented reports it when the tool
// is not there. The run function is a plain function pointer or a lambda without captures, so
// whatever a step needs has to come from its context or its argument.
constexpr TCommandStep Op(const Char* operation, TCommandRun run, TCommandArgument argument = {}) {
  return TCommandStep{operation, argument, run};
}

// Shared by the steps made with NotYet. The context's NotImplemented does not return, so a second
// step in such a row would not be reached by an ordinary run.
void RunNotImplemented(C& c, const S& s) { c.NotImplemented(s.operation); }
// An operation whose tool the add-in does not have yet.
constexpr TCommandStep NotYet(const Char* operation, TCommandArgument argument = {}) {
  // The argument is kept although RunNotImplemented does not read it, because Text() still shows
  // it.
  return Op(operation, &RunNotImplemented, argument);
}

// The operations several rows share, told apart by their argument.
TCodeItemKind KindOf(const S& s) { return static_cast<TCodeItemKind>(s.argument.number); }
// The row passes the kind as a number, such as Number(ckField), and KindOf turns it back into the
// enumeration. This one function therefore serves the field, method, property and event rows.
void RunAddMember(C& c, const S& s) { qor::AddMember(c.Editor(), KindOf(s)); }
// The number goes to the class editor as it is: the rows pass 1 for "Add Class", 2 for "Add
// Interface" and 3 for "Add Record".
void RunAddClass(C& c, const S& s) { c.Link().GetClassEditor().AddClass(s.argument.number); }
// The number is the kind to convert into, not the kind of the member at the caret. Which members
// may be converted is settled beforehand by ToField, ToMethod and ToProperty.
void RunConvertMember(C& c, const S& s) { c.Link().GetRefactoringEditor().ConvertMember(KindOf(s)); }
// Zero is "Navigate Up" and any other number is "Navigate Down".
void RunNavigateDeclImpl(C& c, const S& s) { c.Editor().NavigateDeclImpl(s.argument.number != 0); }
// The rows pass 1 for the next occurrence and 0 for the previous one.
void RunFindIdentifier(C& c, const S& s) { qor::FindIdentifier(c.Editor(), s.argument.number); }
// The hide row passes 0 and the show row passes 1, so the two commands set a state instead of
// toggling it. Running one of them twice asks for the same state again.
void RunSetNonVisualsVisible(C& c, const S& s) { qor::SetNonVisualsVisible(c.Link(), s.argument.number != 0); }
// The argument picks the alternate format: 0 from "Format Uses Clause", 1 from "Format Uses -
// Alternate".
void RunFormatUses(C& c, const S& s) { c.Link().GetPascalEditor().FormatUsesClauseAtCursor(s.argument.number != 0); }
// The argument names the surround wizard. The try..finally wizard needs a surround function for
// the editor's language, which is checked before anything is changed; the other wizards go
// straight to SurroundWithTemplate.
void RunSurroundWith(C& c, const S& s) {
  TModuleEditor& editor = c.Editor();
  // The try..finally surround of the editor's language comes from the
  // wizard that builds it; without one the command says so.
  if (s.argument.text == StringView(kTryFinallyWizard)) {
    // An editor that is not a C# one is treated as Pascal here.
    const bool csharp = dynamic_cast<TCustomCSModuleEditor*>(&editor) != nullptr;
    const TTryFinallySurround& surround = csharp ? CSharpTryFinallySurround() : PascalTryFinallySurround();
    // NotAvailable raises, so with an empty surround function the command ends here and the text
    // is untouched.
    if (!surround) c.NotAvailable();
  }
  // Called with the wizard's name, this skips the choice that "Surround With Template" offers by
  // passing an empty name to the same function.
  qor::SurroundWithTemplate(editor, nullptr, s.argument.text);
}
// The units (the C# namespace) come from the platform's input box.
void RunUseUnit(C& c, const S& s) {
  // Fetched first, so that a missing top module is reported before any hook is installed.
  TModuleEditor& editor = c.Editor();
  // The C# editor's input box is its hook (AddinCSharpEditorHooks).
  if (dynamic_cast<TCSharpModuleEditor*>(&editor) != nullptr) {
    // Returns right after this call, so the Pascal uses clause server is left alone for a C#
    // module.
    editor.UseUnit(s.argument.number);
    return;
  }
  // An editor that is neither C# nor Pascal is refused here, because the input box set up below
  // belongs to the Pascal uses clauses.
  if (dynamic_cast<TPascalModuleEditor*>(&editor) == nullptr) c.NotAvailable();
  TUsesClauseServer& server = UsesClauseServer();
  // The platform's input box is a fallback: it is installed when neither way of asking is set, so
  // a host that brought its own keeps it. The assignment is not undone afterwards, and a later run
  // finds the hook in place.
  if (!server.InputQuery && !server.AskUnitsHook) server.InputQuery = &InputQuery;
  editor.UseUnit(s.argument.number);
}
// An information box for a command that found nothing to do.
void Notice(const Char* text) { AskUser(text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK}); }

// The text of the top module's editor.
String EditorText(C& c) {
  // Stays empty when the data module has no editor view. Callers compare two such texts, so a
  // missing view reads as unchanged text.
  String text;
  if (TEditorInterface* view = c.Module().GetEditorInterface()) view->GetText(text);
  return text;
}

// Tells whether the synchronization did anything by comparing the whole editor text before and
// after it. The text has to be read before the editor runs, because afterwards the earlier state
// is gone.
void RunSyncDeclaration(C& c, const S&) {
  const String before = EditorText(c);
  c.Link().GetPascalEditor().SyncDeclarationAndImplementation();
  if (EditorText(c) == before) Notice(kDeclarationInSync);
}

// Toggles the favorite mark first, then finds the item at the caret again and reports its new
// state. With no item at the caret after the toggle, no message is added.
void RunToggleFavorite(C& c, const S&) {
  TModuleEditor& editor = c.Editor();
  qor::ToggleFavorite(editor);
  // The mark shows in the explorer; the message view says what changed.
  if (TCodeItem* item = EntityAtCursor(editor, true)) {
    // The item at the caret may lie inside an entity, and the message is meant to name the entity.
    // When no entity is found, the item itself is named.
    TCodeItem* entity = FindEntityItem(item);
    if (entity == nullptr) entity = item;
    // Stays empty without an editor view; the message is added all the same.
    String fileName;
    if (TEditorInterface* view = editor.EditorInterface()) view->GetFileName(fileName);
    MessageServer().AddMessage(fileName, Format(entity->GetFavorite() ? kFavoriteOn : kFavoriteOff, {entity->Name()}),
                               entity->LineNr() + 1, 1);
  }
}

// The top module's file and caret, to tell whether a command moved them.
struct CaretPlace {
  String file;
  // Minus one stands for a position that is not known, which no real caret position can be
  // confused with.
  int line = -1;
  int column = -1;
  // Compares file, line and column, so the same position in another file counts as a move.
  bool operator==(const CaretPlace&) const = default;
};

// Takes a snapshot that can be compared later. Without an editor view it is an empty file name
// with line and column -1, and two such snapshots are equal.
CaretPlace CurrentCaretPlace(C& c) {
  CaretPlace place;
  if (TEditorInterface* view = c.Module().GetEditorInterface()) {
    view->GetFileName(place.file);
    // Both values are reset together, so that a failed read cannot leave a half-filled position
    // behind.
    if (!view->GetCursorPos(place.line, place.column)) place.line = place.column = -1;
  }
  return place;
}

// Learns whether the history went anywhere by comparing the caret's place before and after GoBack.
// A change of file counts as well as a change of line or column.
void RunHistoryGoBack(C& c, const S&) {
  const CaretPlace before = CurrentCaretPlace(c);
  QorHistoryManager().GoBack();
  // Nothing to go back to leaves the caret where it was.
  if (CurrentCaretPlace(c) == before) Notice(kNoPreviousHistoryEntry);
}

// The source indexer's commands go to its interface; while the indexer has
// not registered one, the command says that it is not there.
std::shared_ptr<ISourceIndexerInterface> Indexer(C& c, const S& s) {
  // The absent indexer is represented by an object whose IsNull is true, not by a null pointer, so
  // the result can be asked directly.
  std::shared_ptr<ISourceIndexerInterface> indexer = SourceIndexerInterface();
  // Raises for an absent indexer, which lets the callers below use the returned interface without
  // a test of their own.
  if (indexer->IsNull()) c.NotImplemented(s.operation);
  return indexer;
}
// "Search Identifier" and "Show Source Indexer" share this function and differ just in the flag: 1
// becomes true for the first, 0 becomes false for the second.
void RunShowIndexer(C& c, const S& s) { Indexer(c, s)->ShowIndexer(s.argument.number != 0); }
// The flag gives the direction: 1 for the next match, 0 for the previous one.
void RunGotoIndexerMatch(C& c, const S& s) { Indexer(c, s)->GotoMatch(s.argument.number != 0); }
// Takes no argument from the row; the step is passed on so that an absent indexer can be reported
// under the operation's name.
void RunFindWordInFile(C& c, const S& s) { Indexer(c, s)->FindWordInFile(); }
// The name of the component selected in the top module's designer, searched
// in the top buffer's file.
void RunFindSelectedComponent(C& c, const S& s) {
  // Read before the indexer is looked up, so a problem with the selection is raised ahead of a
  // missing indexer.
  const String name = qor::SelectedComponentName(c.Link());
  Indexer(c, s)->SearchInFile(name);
}

// The module declaring a type the user picks, opened with the caret on it.
void RunLocateType(C& c, const S&) {
  // The tracker may be null at this point. The dialog can still be shown then, and the module link
  // is not asked for until a type has been chosen.
  TTopModuleTracker* tracker = TopModuleTracker();
  // Without a tracker there is no module to take the language from, and the dialog starts with
  // Pascal.
  const TSourceLanguageKind language = tracker != nullptr ? tracker->GetLanguageKind() : TSourceLanguageKind::lanPascal;
  // Starts as a class with empty names; the dialog fills it in, and the values are used just when
  // the dialog was accepted.
  TModuleTypeRef chosen(ckClass, String(), String());
  // A cancelled dialog ends the command silently, with no module opened and no message.
  if (!ShowSearchTypeDialog(language, chosen)) return;
  // Raises when there is no tracker, so a choice made without one ends here.
  TQorModuleLink& link = c.Link();
  TEditorInterface* editor = link.EditorInterface();
  if (editor == nullptr) c.NotAvailable();
  // The callback supplies the module item of the file that was opened. It holds the link by
  // reference and the tracker by pointer, so it must not be kept beyond this call.
  OpenTypeModule(chosen, *editor, [&link, tracker]() -> TModuleItem* {
    // The file just opened is the top module from now on.
    if (tracker != nullptr) tracker->CheckTopModule();
    // The order matters: the tracker is made to look at the new top module above, and then the
    // link's module is updated before its item is read. A failed update gives nullptr instead of
    // an item that belongs to an older state.
    return link.UpdateModule() ? link.GetModuleItem() : nullptr;
  });
}

// The argument is a wizard class name such as "TExpandTabsWizard", so a new wizard needs a row and
// a registered class but no further step function.
void RunWizard(C& c, const S& s) {
  // Tested before the editor is fetched: an unregistered wizard is reported as not available
  // whether or not a module is open.
  if (FindModuleEditorWizardClass(s.argument.text) == nullptr) c.NotAvailable();
  RunWizardByName(c.Editor(), s.argument.text);
}

// ---- enabling rules

constexpr TEnableRule kAlways{};
// For rules that depend on the classifier at the caret. The kind of change is stored beside the
// test, so the test should read facts that follow the classifier; ForItem is the choice for tests
// on the item's kind.
constexpr TEnableRule ForClass(bool (*test)(const F&)) { return TEnableRule{TEnableWhen::ClassChanges, test}; }
// For rules that read the kind of the item at the caret, which can change while the caret stays in
// the same class.
constexpr TEnableRule ForItem(bool (*test)(const F&)) { return TEnableRule{TEnableWhen::ItemChanges, test}; }

// Of the classifier at the caret.
bool HasFields(const F& f) { return f.members.Contains(ckField); }
bool HasMethods(const F& f) { return f.members.Contains(ckMethod); }
// The order of the two tests matters: classifier is dereferenced without a null test, which relies
// on members holding ckMethod just when there is a classifier.
bool HasOperators(const F& f) { return HasMethods(f) && f.classifier->GetMethodKinds().Contains(mkOperator); }
bool HasProperties(const F& f) { return f.members.Contains(ckProperty); }
bool HasEvents(const F& f) { return f.members.Contains(ckEvent); }
// Looks at the language alone, so it holds anywhere in a Pascal module, also outside a class.
bool InPascal(const F& f) { return f.pascal; }
// A range test that depends on the order of the enumeration: the kinds from clClass to
// clRecordHelper pass. A kind inserted between those two would pass as well.
bool ClassLike(const F& f) { return f.classKind >= clClass && f.classKind <= clRecordHelper; }
// Wider than ClassLike: any defined kind of classifier is enough.
bool InAClass(const F& f) { return f.classKind != clUndefined; }
bool InACSharpClass(const F& f) { return InAClass(f) && f.csharp; }
// The null test comes first because there may be no classifier at the caret, and CanOverride takes
// a reference.
bool Overridable(const F& f) { return f.classifier && CanOverride(*f.classifier); }
// Ordering implementations makes sense where bodies stand apart from their declarations, hence
// both conditions: a classifier whose members have bodies, in a Pascal module.
bool WithPascalBodies(const F& f) { return f.classifier && f.classifier->HasMemberBodies() && f.pascal; }

// Of the item at the caret.
bool AtEntity(const F& f) { return f.kind > ckModule; }
// Types of the delegate and enum sort are listed one by one, while ckProcedure to ckEvent is a
// range in the enumeration's order. Method implementations are added separately. Used for the
// commands that mark favorites and add to the history.
bool AtNavigable(const F& f) {
  const TCodeItemKind k = f.kind;
  return k == ckDelegate || k == ckFunctionPointer || k == ckMethodReference || k == ckEnum ||
         (k >= ckProcedure && k <= ckEvent) || k == ckMethodImpl;
}
// Accepts both sides of a method, its declaration and its implementation, along with plain
// procedures.
bool AtRoutine(const F& f) { return f.kind == ckProcedure || f.kind == ckMethod || f.kind == ckMethodImpl; }
bool AtPascalRoutine(const F& f) { return AtRoutine(f) && f.pascal; }
// The source must be a member of another kind, and the classifier must be able to hold the target.
// An interface whose members lack ckField therefore has "Convert to Field" disabled for its
// methods and properties.
bool ToField(const F& f) {
  return (f.kind == ckMethod || f.kind == ckProperty || f.kind == ckEvent) && f.members.Contains(ckField);
}
// Mirrors ToField with a field in place of the method: a method is not offered a conversion to
// itself.
bool ToMethod(const F& f) {
  return (f.kind == ckField || f.kind == ckProperty || f.kind == ckEvent) && f.members.Contains(ckMethod);
}
// Unlike the two tests above, an event is not accepted as a source.
bool ToProperty(const F& f) { return (f.kind == ckField || f.kind == ckMethod) && f.members.Contains(ckProperty); }
// Local variables need a body. In C# the body belongs to the method itself, so ckMethod is right
// there; in Pascal a ckMethod is the declaration in the class, and the caret has to be in a
// procedure or in a ckMethodImpl.
bool AtLocalScope(const F& f) {
  return (f.csharp && f.kind == ckMethod) || (f.pascal && (f.kind == ckProcedure || f.kind == ckMethodImpl));
}

// Builds a row and spreads the combined flags over the row's separate bools. For G | P | M the
// value is 1 + 2 + 8 = 11: the row is global, Pascal only and added by the main data module, while
// the no-check bit 4 is clear. The second step is optional and left empty by most rows; "Multi
// File String Wizard..." uses it to run its wizard after the explorer has been shown.
constexpr TCommandRow Row(const Char* name, const Char* caption, int tag, TShortCut shortCut, int flags,
                          TEnableRule enable, TCommandStep step, TCommandStep second = {}) {
  // The values are given by position, so their order must follow the fields of TCommandRow. Four
  // bools stand next to each other, and exchanging two of them would still compile.
  return TCommandRow{
      name,   caption,       tag, shortCut, (flags & G) != 0, (flags & P) != 0, (flags & N) != 0, (flags & M) != 0,
      enable, {step, second}};
}

// clang-format off
const TCommandRow kCommands[] = {
    // 0 "Qor Commands"
    Row(u"QorEditEntityAction", u"Edit Entity...", 0, Ctrl('E'), 0, ForItem(AtEntity), Op(u"EditEntity", [](C& c, const S&) { qor::EditEntity(c.Editor()); })),
    Row(u"QorDeleteEntityAction", u"Delete Entity...", 0, ShiftCtrl(VK_DELETE), 0, ForItem(AtEntity), Op(u"DeleteEntity", [](C& c, const S&) { qor::DeleteEntity(c.Editor()); })),
    Row(u"QorUndoLastAction", u"Undo last operation", 0, CtrlAlt('Z'), 0, kAlways, Op(u"UndoLastEdit", [](C& c, const S&) {
          UndoLastEdit(c.Editor());
          // Needed because the update handler takes a reference to report through; its answer is
          // not used here.
          bool handled = false;
          // The action states are refreshed directly after the undo, since the undone edit may
          // have changed what can be done next.
          c.Module().QorActionsUpdate(nullptr, handled);
        })),
    Row(u"QorSyncDeclImplAction", u"Sync Declaration/Implementation", 0, CtrlAlt('Y'), P, ForItem(AtPascalRoutine), Op(u"SyncDeclarationAtCursor", &RunSyncDeclaration)),
    Row(u"QorExtractMethodAction", u"Extract Method...", 0, 0, 0, ForClass(InAClass), Op(u"ExtractMethod", [](C& c, const S&) { c.Link().GetRefactoringEditor().ExtractMethod(); })),
    Row(u"QorExtractPropertyAction", u"Extract Property", 0, ShiftAlt('X'), 0, ForClass(HasProperties), Op(u"ExtractProperty", [](C& c, const S&) { c.Link().GetRefactoringEditor().ExtractProperty(); })),
    Row(u"QorApplyClassTemplateAction", u"Apply Class Template", 0, 0, 0, ForClass(ClassLike), Op(u"ApplyClassTemplate", &ApplyClassTemplate)),
    Row(u"QorRenameLocalAction", u"Rename in Scope...", 0, CtrlAlt('L'), 0, kAlways, Op(u"RenameInScope", [](C& c, const S&) { c.Editor().RenameInScope(); })),
    Row(u"QorRenameParamAction", u"Parameter Wizard...", 0, 0, 0, ForItem(AtRoutine), Op(u"RenameParameter", [](C& c, const S&) { c.Link().GetRefactoringEditor().RenameParameter(); })),
    Row(u"QorPropertiesAction", u"Properties...", 0, 0, G, kAlways, NotYet(u"ShowOptions")),
    Row(u"QorPopupmenuAction", u"Qor Popup Menu", 95, ShiftCtrlAlt('X'), 0, kAlways, Op(u"ShowQorPopupMenu", [](C& c, const S&) { c.Module().ShowQorPopupMenu(); })),
    Row(u"QorLiveDocAction", u"Live Documentation", 0, 0, G | M, kAlways, Op(u"ShowLiveDocumentation", [](C&, const S&) { ShowLiveDocumentation(); })),
    // 1 "Lumen"
    Row(u"ShowRavonExplorerAction", u"Torvanelle Lumen", 100, 0, G | N, kAlways, Op(u"ShowExplorer", &ShowExplorer)),
    Row(u"SyncRavonExplorerAction", u"Locate Editor Position", 100, ShiftCtrlAlt('E'), G, kAlways, NotYet(u"SyncExplorerWithEditor")),
    Row(u"QorMemberSearchBarAction", u"Member Search Bar", 150, CtrlAlt('1'), 0, kAlways, NotYet(u"FocusMemberSearch")),
    Row(u"QorModuleSearchAction", u"Module Search", 150, 0, 0, kAlways, NotYet(u"StartModuleSearch")),
    // 2 "Source Indexer"
    Row(u"QorSourceIndexerAction", u"Search Identifier", 200, ShiftCtrlAlt('S'), G, kAlways, Op(u"ShowIndexer", &RunShowIndexer, Number(1))),
    Row(u"QorShowSourceIndexerAction", u"Show Source Indexer", 200, 0, 0, kAlways, Op(u"ShowIndexer", &RunShowIndexer, Number(0))),
    Row(u"QorFindInFileAction", u"Search in File", 200, ShiftCtrlAlt('F'), 0, kAlways, Op(u"FindWordInFile", &RunFindWordInFile)),
    Row(u"QorNextIndexerMatchAction", u"Next Indexer Match", 210, ShiftAlt(VK_F8), 0, kAlways, Op(u"GotoIndexerMatch", &RunGotoIndexerMatch, Number(1))),
    Row(u"QorPrevIndexerMatchAction", u"Previous Indexer Match", 200, ShiftAlt(VK_F7), 0, kAlways, Op(u"GotoIndexerMatch", &RunGotoIndexerMatch, Number(0))),
    Row(u"QorFindComponentRefsAction", u"Find selected Component", 200, ShiftAlt('F'), G | M, kAlways, Op(u"FindSelectedComponent", &RunFindSelectedComponent)),
    // 3 "Add"
    Row(u"QorAddClassAction", u"Add Class", 300, 0, 0, kAlways, Op(u"AddClass", &RunAddClass, Number(1))),
    Row(u"QorAddInterfaceAction", u"Add Interface", 300, 0, 0, kAlways, Op(u"AddClass", &RunAddClass, Number(2))),
    Row(u"QorAddStructAction", u"Add Record", 300, 0, 0, kAlways, Op(u"AddClass", &RunAddClass, Number(3))),
    Row(u"QorAddDescendantAction", u"Add Descendant", 300, 0, 0, ForClass(Overridable), Op(u"AddDescendant", [](C& c, const S&) { c.Link().GetClassEditor().AddDescendant(); })),
    Row(u"QorAddFieldAction", u"Add Field", 310, CtrlAlt('F'), 0, ForClass(HasFields), Op(u"AddMember", &RunAddMember, Number(ckField))),
    Row(u"QorAddMethodAction", u"Add Method", 300, CtrlAlt('M'), 0, ForClass(HasMethods), Op(u"AddMember", &RunAddMember, Number(ckMethod))),
    Row(u"QorAddPropertyAction", u"Add Property", 300, CtrlAlt('P'), 0, ForClass(HasProperties), Op(u"AddMember", &RunAddMember, Number(ckProperty))),
    Row(u"QorAddIndexerAction", u"Add Indexer", 300, CtrlAlt('I'), 0, ForClass(HasProperties), Op(u"AddIndexer", [](C& c, const S&) { c.Link().GetClassEditor().AddIndexer(); })),
    Row(u"QorAddEventAction", u"Add Event", 300, CtrlAlt('E'), 0, ForClass(HasEvents), Op(u"AddMember", &RunAddMember, Number(ckEvent))),
    Row(u"QorAddOperatorsAction", u"Add Operators", 300, 0, P, ForClass(HasOperators), Op(u"AddOperators", [](C& c, const S&) { AddRecordOperators(c.Editor()); })),
    Row(u"QorAddProcedureAction", u"Add Procedure", 300, 0, P, ForClass(InPascal), Op(u"AddModuleProcedure", [](C& c, const S&) {
          TQorModuleLink& link = c.Link();
          // Flushed before the procedure is added, as ApplyClassTemplate does before its paste. A
          // link without a synchronizer is accepted.
          if (TEditSynchronizer* synchronizer = link.Synchronizer()) synchronizer->Flush();
          link.GetPascalEditor().AddProcedure(nullptr, nullptr);
        })),
    Row(u"QorAddDelegateAction", u"Add Delegate", 350, CtrlAlt('D'), 0, kAlways, Op(u"AddDelegateDefault", [](C& c, const S&) { c.Link().GetClassEditor().AddDelegateDefault(); })),
    Row(u"QorDelegateFromMethodAction", u"Delegate from Method", 300, 0, 0, ForItem(AtRoutine), Op(u"DelegateFromMethod", [](C& c, const S&) { c.Link().GetClassEditor().DelegateFromMethod(); })),
    Row(u"QorAddLocalVarAction", u"Add Local Var...", 360, Ctrl('L'), 0, ForItem(AtLocalScope), Op(u"AddLocalVariable", [](C& c, const S&) { c.Link().GetRefactoringEditor().AddLocalVariable(); })),
    Row(u"QorAddExplainingVarAction", u"Add Explaining Var...", 300, ShiftAlt('L'), 0, ForItem(AtLocalScope), Op(u"AddExplainingVariable", [](C& c, const S&) { c.Editor().AddExplainingVariable(); })),
    Row(u"QorAddParamAction", u"Add Parameter", 300, ShiftAlt('P'), 0, ForItem(AtRoutine), Op(u"AddParameter", [](C& c, const S&) { c.Editor().AddParameter(); })),
    // 4 "Clipboard"
    Row(u"QorCutEntityAction", u"Cut Entity", 400, CtrlAlt('X'), 0, ForItem(AtEntity), Op(u"CutEntity", [](C& c, const S&) { if (auto* cs = dynamic_cast<TCSharpModuleEditor*>(&c.Editor())) CopyOrCutCSharpEntityAtCaret(*cs, true); else CutEntity(c.Editor()); })),
    Row(u"QorCopyEntityAction", u"Copy Entity", 400, CtrlAlt('C'), 0, ForItem(AtEntity), Op(u"CopyEntity", [](C& c, const S&) { if (auto* cs = dynamic_cast<TCSharpModuleEditor*>(&c.Editor())) CopyOrCutCSharpEntityAtCaret(*cs, false); else CopyEntity(c.Editor()); })),
    Row(u"QorPasteEntityAction", u"Paste Entity", 400, CtrlAlt('V'), 0, kAlways, Op(u"PasteEntity", [](C& c, const S&) { PasteEntity(c.Editor()); })),
    Row(u"QorPastePrototypeAction", u"Paste Prototype", 400, 0, P, kAlways, Op(u"PastePrototype", [](C& c, const S&) { PastePrototype(c.Editor()); })),
    Row(u"QorSelectCutAction", u"Select Token and Cut", 410, Ctrl('X'), 0, kAlways, Op(u"SelectTokenAndCut", [](C& c, const S&) { qor::SelectTokenAndCut(c.Editor()); })),
    Row(u"QorSelectCopyAction", u"Select Token and Copy", 400, Ctrl('C'), 0, kAlways, Op(u"SelectTokenAndCopy", [](C& c, const S&) { qor::SelectTokenAndCopy(c.Editor()); })),
    Row(u"QorSelectPasteAction", u"Select Token and Paste", 400, ShiftCtrlAlt('V'), 0, kAlways, Op(u"SelectTokenAndPaste", [](C& c, const S&) { qor::SelectTokenAndPaste(c.Editor()); })),
    // 5 "Navigate and Move"
    Row(u"QorNavigateUpAction", u"Navigate Up", 500, ShiftCtrl(VK_UP), 0, kAlways, Op(u"NavigateDeclImpl", &RunNavigateDeclImpl, Number(0))),
    Row(u"QorNavigateDownAction", u"Navigate Down", 500, ShiftCtrl(VK_DOWN), 0, kAlways, Op(u"NavigateDeclImpl", &RunNavigateDeclImpl, Number(1))),
    Row(u"QorPreviousEntityAction", u"Previous Entity", 510, CtrlAlt(VK_UP), 0, ForItem(AtEntity), Op(u"GotoPreviousEntity", [](C& c, const S&) { qor::GotoPreviousEntity(c.Editor()); })),
    Row(u"QorNextEntityAction", u"Next Entity", 500, CtrlAlt(VK_DOWN), 0, ForItem(AtEntity), Op(u"GotoNextEntity", [](C& c, const S&) { qor::GotoNextEntity(c.Editor()); })),
    Row(u"QorMoveUpAction", u"Move Entity Up", 520, ShiftCtrlAlt(VK_UP), 0, ForItem(AtEntity), Op(u"MoveEntityUpAtCursor", [](C& c, const S&) { if (!qor::MoveUsesUnitAtCursor(c.Editor())) qor::MoveEntityUpAtCursor(c.Editor()); })),
    Row(u"QorMoveDownAction", u"Move Entity Down", 500, ShiftCtrlAlt(VK_DOWN), 0, ForItem(AtEntity), Op(u"MoveEntityDownAtCursor", [](C& c, const S&) { if (!qor::MoveUsesUnitAtCursor(c.Editor())) qor::MoveEntityDownAtCursor(c.Editor()); })),
    Row(u"QorMoveSelectionUpAction", u"Move selection up", 530, ShiftAlt(VK_UP), 0, kAlways, Op(u"MoveSelectionUp", [](C& c, const S&) { qor::MoveSelectionUp(c.Editor()); })),
    Row(u"QorMoveSelectionDownAction", u"Move selection down", 500, ShiftAlt(VK_DOWN), 0, kAlways, Op(u"MoveSelectionDown", [](C& c, const S&) { qor::MoveSelectionDown(c.Editor()); })),
    Row(u"QorFindIdentNextAction", u"Find next occurence", 540, ShiftAlt(VK_RIGHT), 0, kAlways, Op(u"FindIdentifier", &RunFindIdentifier, Number(1))),
    Row(u"QorFindIdentPrevAction", u"Find previous occurence", 500, ShiftAlt(VK_LEFT), 0, kAlways, Op(u"FindIdentifier", &RunFindIdentifier, Number(0))),
    Row(u"QorCustomIdentSearchAction", u"Custom identifier search", 500, ShiftAlt(VK_HOME), 0, kAlways, Op(u"CustomIdentifierSearch", [](C& c, const S&) { qor::CustomIdentifierSearch(c.Editor()); })),
    Row(u"QorRelatedClassesAction", u"Show Related Classes", 550, 0, 0, ForClass(ClassLike), Op(u"ShowRelatedClasses", [](C& c, const S&) {
          // Taken as a reference to the data module itself, because the callback below captures it
          // and should not depend on the command context.
          TEditorToolsDataModule& module = c.Module();
          (void)ShowRelatedClassesAtCaret(&module, c.Link(), [&module](const String& file, const String& type, TCodeItemKind kind) {
            // NavigateToType answers false when it cannot show the type; that becomes an exception
            // here, so the user reads which type and file were meant. For a type TFoo in Foo.pas
            // the text is "TFoo cannot be shown in Foo.pas".
            if (!module.NavigateToType(file, type, kind)) throw EQoToolsException(Format(kCannotShowType, {type, file}));
          });
        })),
    Row(u"QorGotoInheritedMethodAction", u"Go to inherited method", 500, 0, 0, ForItem(AtRoutine), Op(u"GotoInheritedMethod", [](C& c, const S&) { GotoInheritedMethod(c.Link()); })),
    Row(u"QorToggleFavoriteAction", u"Toggle Favorite", 570, 0, 0, ForItem(AtNavigable), Op(u"ToggleFavorite", &RunToggleFavorite)),
    // The history's capture is the history navigator's (ide/trackers/CurrentEntityTracker.h).
    Row(u"QorAddToHistoryAction", u"Add to History", 500, Ctrl('H'), 0, ForItem(AtNavigable), Op(u"AddCurrentToHistory", [](C&, const S&) { QorHistoryManager().AddCurrent(); })),
    Row(u"QorGlobalHistoryAction", u"History", 500, Ctrl(VK_OEM_3), G, kAlways, Op(u"ShowHistoryPopup", [](C& c, const S&) { c.Module().ShowHistoryPopup(c.Sender()); })),
    Row(u"QorHistoryBackAction", u"Go to previous History Entry", 500, 0, 0, kAlways, Op(u"HistoryGoBack", &RunHistoryGoBack)),
    Row(u"QorBackToEditPositionAction", u"Back to Editing Position", 500, CtrlAlt(VK_LEFT), 0, kAlways, Op(u"GoBackToEditPosition", [](C& c, const S&) {
          // The notice does not end the command: the two calls below still run, and the focus goes
          // to the editor in this case too.
          if (!QorHistoryManager().LastEditingPosition().IsSet()) Notice(kNoEditingPosition);
          QorHistoryManager().GoBackToEditPosition();
          // Comes last, after the history has had its chance to move to another module, so that
          // the view asked for is the current one.
          if (TEditorInterface* editor = c.Module().GetEditorInterface()) editor->SetFocus();
        })),
    // 6 "Surround with"
    Row(u"QorEmbraceWithTemplateAction", u"Surround With Template", 600, CtrlAlt('A'), 0, kAlways, Op(u"ShowSurroundTemplates", [](C& c, const S&) { qor::SurroundWithTemplate(c.Editor(), nullptr, String()); })),
    Row(u"QorTryFinallyWizardAction", u"try..finally Wizard", 600, CtrlAlt('J'), 0, kAlways, Op(u"SurroundWith", &RunSurroundWith, Text(u"TryFinallyWizard"))),
    Row(u"QorDefaultBlockWizardAction", u"Surround with Default Block", 600, ShiftCtrl('B'), 0, kAlways, Op(u"SurroundWith", &RunSurroundWith, Text(u"BlockWizard"))),
    Row(u"QorMultiLineSurroundAction", u"Multi line surround wizard...", 600, 0, 0, kAlways, Op(u"SurroundWith", &RunSurroundWith, Text(u"MultiLineWizard"))),
    Row(u"QorSurroundWidthParenthesesAction", u"Surround with Parentheses", 600, ShiftAlt('9'), 0, kAlways, Op(u"SurroundWith", &RunSurroundWith, Text(u"ParenthesesWizard"))),
    // 7 "Conversion"
    Row(u"QorConvertToFieldAction", u"Convert to Field", 700, 0, 0, ForItem(ToField), Op(u"ConvertMember", &RunConvertMember, Number(ckField))),
    Row(u"QorConvertToMethodAction", u"Convert to Method", 700, 0, 0, ForItem(ToMethod), Op(u"ConvertMember", &RunConvertMember, Number(ckMethod))),
    Row(u"QorConvertToPropertyAction", u"Convert to Property", 700, 0, 0, ForItem(ToProperty), Op(u"ConvertMember", &RunConvertMember, Number(ckProperty))),
    Row(u"QorConvertConstAction", u"Convert to const", 720, CtrlAlt('N'), 0, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TConvertConstWizard"))),
    Row(u"QorResourceStringAction", u"String to resourcestring", 700, CtrlAlt('R'), P | M, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TCurTokenResStrWizard"))),
    // The one action name without the "Action" suffix.
    Row(u"QorModuleStringWizard", u"Module String Wizard...", 700, 0, P | M, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TModuleResStrWizard"))),
    Row(u"QorMultiFileStringWizardAction", u"Multi File String Wizard...", 700, 0, P | M, kAlways, Op(u"ShowExplorer", &ShowExplorer), Op(u"RunWizard", &RunWizard, Text(u"TMultiFileStringWizard"))),
    // 8 "Sorting"
    Row(u"QorDefaultSortClassAction", u"Default sort class", 800, 0, 0, ForClass(ClassLike), Op(u"SortClass", [](C& c, const S&) { if (auto* cs = dynamic_cast<TCSharpModuleEditor*>(&c.Editor())) SortCSharpClass(*cs); else SortClass(c.Editor()); })),
    Row(u"QorDefaultSortMembersAction", u"Default Sort selected Members", 800, 0, 0, ForClass(InACSharpClass), Op(u"SortSelectedMembers", [](C& c, const S&) { c.Editor().SortSelectedMembers(); })),
    Row(u"QorDefaultSortAllClassesAction", u"Default Sort All Classes", 800, 0, 0, kAlways, Op(u"SortAllClasses", [](C& c, const S& s) { SortAllClasses(c.Editor(), s.argument.number != 0); }, Number(0))),
    Row(u"QorRearrangeMembersAction", u"Rearrange Members...", 800, 0, 0, ForClass(ClassLike), Op(u"RearrangeMembers", &RearrangeMembers)),
    Row(u"QorSortImplementationLikeInterfaceAction", u"Order implementations like interface", 800, 0, 0, ForClass(WithPascalBodies), Op(u"OrderImplementations", &OrderImplementations)),
    Row(u"QorNormalizeLocalsAction", u"Normalize local vars", 810, 0, P, ForItem(AtPascalRoutine), Op(u"NormalizeLocalsAtCursor", [](C& c, const S&) { c.Link().GetPascalEditor().NormalizeLocalVarsAtCursor(); })),
    Row(u"QorNormalizeLocalsModuleAction", u"Normalize local vars in module", 800, 0, P, ForItem(InPascal), Op(u"NormalizeLocalsInModule", [](C& c, const S&) { c.Link().GetPascalEditor().NormalizeLocalVarsInModule(); })),
    Row(u"QorNormalizeUsesAction", u"Format Uses Clause", 820, CtrlAlt('U'), P, kAlways, Op(u"FormatUsesAtCursor", &RunFormatUses, Number(0))),
    Row(u"QorNormalizeUsesAlternateAction", u"Format Uses - Alternate", 800, 0, P, kAlways, Op(u"FormatUsesAtCursor", &RunFormatUses, Number(1))),
    Row(u"QorSortTextAction", u"Sort text", 830, 0, 0, kAlways, Op(u"SortSelectedLines", [](C& c, const S&) { qor::SortSelectedLines(c.Editor()); })),
    // 9 "Tools"
    Row(u"QorUseUnitAction", u"Use...", 900, Ctrl('U'), 0, kAlways, Op(u"UseUnit", &RunUseUnit, Number(0))),
    Row(u"QorOpenUnitAction", u"Open Unit...", 900, Ctrl(VK_F12), G | N, kAlways, NotYet(u"ShowOpenUnitDialog")),
    Row(u"QorLocateTypeAction", u"Locate Type", 900, ShiftAlt('T'), G | N, kAlways, Op(u"ShowSearchTypeDialog", &RunLocateType)),
    Row(u"QorAttributesWizardAction", u"Insert Attributes...", 920, 0, 0, ForItem(AtEntity), Op(u"SurroundEntityWithAttributes", [](C& c, const S&) { qor::SurroundEntityWithAttributes(c.Editor()); })),
    Row(u"QorCreationalWizardAction", u"Creational Wizard...", 900, 0, 0, ForClass(InAClass), Op(u"CreationalWizard", [](C& c, const S&) { qor::CreationalWizard(c.Editor()); })),
    Row(u"QorShowEventHandlersAction", u"Event handler view", 900, 0, G, kAlways, Op(u"ShowEventHandlers", [](C&, const S&) { ShowEventInfoView(); })),
    Row(u"QorImportAssemblyAction", u"Extract Class definitions from Assembly", 900, 0, 0, kAlways, Op(u"ImportAssembly", [](C& c, const S&) { c.Module().ImportAssembly(); })),
    Row(u"QorCloseAllAction", u"Close all other files", 900, 0, M, kAlways, Op(u"CloseAllOtherFiles", [](C&, const S&) { (void)qor::CloseAllOtherFiles(); })),
    Row(u"QorUnitDependenciesAction", u"Unit Dependencies...", 900, 0, G | P | M, kAlways, NotYet(u"ShowUnitDependencies")),
    Row(u"QorModuleAnalyzerAction", u"Linked Module Analyzer...", 900, 0, G | M, kAlways, NotYet(u"ShowModuleAnalyzer")),
    Row(u"QorAcceleratorWizardAction", u"Accelerator Key wizard...", 900, 0, M, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TFormAcceleratorWizard"))),
    Row(u"QorShortcutWizardAction", u"Action list Shortcut wizard...", 900, 0, M, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TActionShortcutWizard"))),
    Row(u"QorEditorSearchBarAction", u"Editor Search Bar", 900, 0, G | M, kAlways, NotYet(u"FocusEditorSearchBar")),
    Row(u"QorWithConverterAction", u"Convert with statement", 900, ShiftAlt('W'), P | M, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TWithStatementConverterWizard"))),
    Row(u"QorHideNonVisualsAction", u"Hide non-visual Components", 960, 0, N | M, kAlways, Op(u"SetNonVisualsVisible", &RunSetNonVisualsVisible, Number(0))),
    Row(u"QorShowNonVisualsAction", u"Show non-visual Components", 900, 0, N | M, kAlways, Op(u"SetNonVisualsVisible", &RunSetNonVisualsVisible, Number(1))),
    Row(u"QorPackageClassesReportAction", u"Package classes report...", 900, 0, M, kAlways, NotYet(u"PackageClassesReport")),
    // 10 "Text Tools"
    Row(u"QorCommentEntityAction", u"Comment Member(s)", 1000, ShiftCtrl('Q'), 0, ForItem(AtEntity), Op(u"CommentEntity", [](C& c, const S&) { qor::CommentEntity(c.Editor()); })),
    Row(u"QorCommentSelectionAction", u"Toggle Comment Selection", 1000, 0, 0, kAlways, Op(u"ToggleCommentSelection", [](C& c, const S&) { qor::ToggleCommentSelection(c.Editor()); })),
    Row(u"QorSelectMethodBodyAction", u"Select Method Body", 1020, 0, 0, kAlways, Op(u"SelectMethodBody", [](C& c, const S&) { qor::SelectMethodBody(c.Editor()); })),
    Row(u"QorReverseAssignmentAction", u"Reverse Assignment", 1000, ShiftAlt('R'), 0, kAlways, Op(u"ReverseAssignment", [](C& c, const S&) { qor::ReverseAssignment(c.Editor()); })),
    Row(u"QorDuplicateLinesAction", u"Duplicate Lines", 1000, ShiftCtrlAlt('D'), 0, kAlways, Op(u"DuplicateLines", [](C& c, const S&) { qor::DuplicateLines(c.Editor()); })),
    Row(u"QorReverseLinesAction", u"Reverse Lines", 1000, 0, 0, kAlways, Op(u"ReverseLines", [](C& c, const S&) { qor::ReverseLines(c.Editor()); })),
    Row(u"QorCodeAlignmentAction", u"Align Code", 1000, 0, 0, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TCodeAlignmentWizard"))),
    Row(u"QorFmtResWordsAction", u"Format Reserved Words", 1040, 0, 0, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TFormatReservedWordsWizard"))),
    Row(u"QorExpandTabsAction", u"Untabify", 1000, 0, 0, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TExpandTabsWizard"))),
    Row(u"QorOptimalFillTabsAction", u"Tabify", 1000, 0, 0, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TOptimalFillTabsWizard"))),
    Row(u"QorWhiteSpaceWizardAction", u"Trim white space", 1000, 0, 0, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TTrimWhiteSpaceWizard"))),
    Row(u"QorCodeToStringWizardAction", u"Convert Code To String", 1000, 0, 0, kAlways, Op(u"RunWizard", &RunWizard, Text(u"TCodeToStringWizard"))),
    Row(u"QorComponentNameAction", u"Insert Component Name", 1000, ShiftCtrlAlt('I'), P | M, kAlways, Op(u"InsertComponentName", [](C& c, const S&) { c.Link().GetRefactoringEditor().InsertComponentName(); })),
    Row(u"QorSyncEditAction", u"Sync Edit Method", 1000, ShiftCtrlAlt('J'), M, kAlways, Op(u"SyncEditMethod", [](C& c, const S&) { qor::SyncEditEntity(c.Link()); })),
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

// Connects actions with image numbers by name, so the rows of kCommands can be reordered without
// touching this list. Many commands have no line here. A renamed action has to be renamed here and
// in kDefaultKeys as well, since nothing ties the strings together when compiling.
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

// clang-format on

// The names of the rows with a flag, in table order.
template <bool TCommandRow::*flag>
std::vector<const Char*> NamesFlagged(bool main, bool anyModule) {
  // Holds pointers to the names in the static table, not copies, which stay valid as long as the
  // program runs.
  std::vector<const Char*> names;
  for (const TCommandRow& row : kCommands) {
    // The flag is chosen at compile time through the member pointer. With anyModule true, the main
    // argument has no influence; otherwise a row is taken when its main field equals it. For
    // pascalOnly and main true, "QorResourceStringAction" is included and "QorSyncDeclImplAction"
    // is not.
    if (row.*flag && (anyModule || row.main == main)) names.push_back(row.name);
  }
  return names;
}

}  // namespace

// The span covers the table in menu order, with the groups numbered from 0 to 10 in the comments
// between the rows.
std::span<const TCommandRow> CommandTable() { return kCommands; }

// Searches from the start and ignores case, so the first of two equal names would win. The result
// points into the static table and needs no release; an unknown name gives nullptr, which callers
// have to test for.
const TCommandRow* FindCommand(StringView name) {
  for (const TCommandRow& row : kCommands) {
    if (SameText(row.name, name)) return &row;
  }
  return nullptr;
}

// May name an action more than once. A caller that wants the effective key must let the later line
// win, as RegisterDefaultKeyBindings does by working through the list in order.
std::span<const TDefaultKey> DefaultKeyList() { return kDefaultKeys; }
std::span<const TActionImage> ActionImageTable() { return kActionImages; }

// Lists global commands whichever data module adds them, which is why anyModule is true and the
// first argument does not matter.
std::span<const Char* const> GlobalCommands() {
  // Static because the returned span points into this vector; a local one would leave the caller
  // with a dangling view. It is built on the first call and can be reused, since the table is
  // constant.
  static const std::vector<const Char*> names = NamesFlagged<&TCommandRow::global>(false, true);
  return names;
}

// The Pascal-only commands without the M flag. Together with MainPascalOnlyCommands this covers
// the Pascal-only rows, with no name in both lists.
std::span<const Char* const> EditorToolsPascalOnlyCommands() {
  static const std::vector<const Char*> names = NamesFlagged<&TCommandRow::pascalOnly>(false, false);
  return names;
}

// The counterpart for rows that carry both P and M, such as "QorWithConverterAction" and
// "QorUnitDependenciesAction".
std::span<const Char* const> MainPascalOnlyCommands() {
  static const std::vector<const Char*> names = NamesFlagged<&TCommandRow::pascalOnly>(true, false);
  return names;
}

void RegisterDefaultKeyBindings(TQorKeyBindings& bindings) {
  // Must keep the order of the list. "QorRenameLocalAction" is first given Shift+Ctrl+L and,
  // further down, Ctrl+Alt+L, so the second key is the one that remains; it is also the one in the
  // command's row. Sorting the list or dropping repeated names from its end would bring the
  // earlier keys back.
  for (const TDefaultKey& line : kDefaultKeys) bindings.SetDefaultShortCut(line.action, line.shortCut);
  // Works from the G flag of the rows, so a command becomes global by its row alone, including
  // commands that have no default key.
  for (const Char* name : GlobalCommands()) bindings.MarkGlobal(name);
}

}  // namespace qor

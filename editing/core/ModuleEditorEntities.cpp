// The entity operations of TModuleEditor: finding the target at the caret,
// the shared checks, the base stubs, and the copy, cut and paste paths of
// the entity clipboard text.
#include <algorithm>
#include <unordered_set>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/CodeItemModel.h"
#include "codemodel/model/MemberItems.h"
#include "codemodel/model/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/BufTextFile.h"
#include "foundation/QoExceptions.h"
#include "foundation/QoStrUtils.h"
#include "foundation/TextStreams.h"
#include "foundation/UserQuestions.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

// The resource text of a missing item.
constexpr const Char* kNoneText = u"none";

// The designer can edit the designed class.
constexpr int kDesignerEditsClass = 32;

// The last line gets a line end too: "a" and "b" give "a\r\nb\r\n", and an empty list gives an
// empty string.
String JoinCrLf(const TStrings& lines) {
  String text;
  for (int i = 0; i < lines.Count(); ++i) text += lines.Get(i) + u"\r\n";
  return text;
}

// Children of item sorted by position (stable for equal positions).
std::vector<TCodeItem*> ChildrenByPosition(const TCodeItem& item) {
  // Sorts a copy of the child pointers, so the item's own child order stays as it is.
  std::vector<TCodeItem*> children;
  children.reserve(static_cast<size_t>(item.GetChildCount()));
  for (int i = 0; i < item.GetChildCount(); ++i) children.push_back(item.GetChild(i));
  std::stable_sort(children.begin(), children.end(), [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr();
    return a->ItemStartPos() < b->ItemStartPos();
  });
  return children;
}

// A child with a negative line number has no place in the text and does not match, whatever its
// kind and visibility.
bool ChildMatches(const TCodeItem& child, TCodeItems kinds, TVisibilities visibilities) {
  return kinds.Contains(child.Kind()) && visibilities.Contains(child.Visibility()) && child.LineNr() >= 0;
}

// Puts text on the clipboard and reads it back: the user's clipboard holds
// the copy, or the operation fails.
void PublishToClipboard(const TStrings& lines) {
  const String text = JoinCrLf(lines);
  Clipboard().SetAsText(text);
  // The text itself is compared because HasText alone would also be true for other text that is on
  // the clipboard instead of this copy.
  if (!Clipboard().HasText() || Clipboard().AsText() != text) throw EQoToolsException(kClipboardRefusedText);
}

}  // namespace

// ---- finding the target ----------------------------------------------------------------

void TModuleEditor::CaretPosition(int& line, int& charIndex) {
  // The synchronizer is flushed before the caret is read, since the position is then looked up in
  // the module's items. Without an editor or a cursor position, Abort leaves by exception, so
  // callers don't go on with the zeros they started from.
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  if (editorInterface_ == nullptr || !editorInterface_->GetCursorPos(line, charIndex)) Abort();
}

TCodeItem* TModuleEditor::EntityAtCursor(bool preferDeclaration) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(line, charIndex);
  TCodeItem* item = FindChildAt(GetModuleItem(), line, charIndex);
  // Relies on the order of the kind enum: whatever sorts at or below ckModule does not count as an
  // entity, so a caret outside the entities gives nullptr.
  if (item == nullptr || item->Kind() <= ckModule) return nullptr;
  // With preferDeclaration, a routine that has a DeclRef is answered by that item. A routine
  // without one is answered itself, so the result is still not null.
  if (preferDeclaration && IsRoutineKind(item->Kind())) {
    if (auto* proc = dynamic_cast<TProcItem*>(item); proc != nullptr && proc->DeclRef() != nullptr)
      return proc->DeclRef();
  }
  return item;
}

void TModuleEditor::ItemAtCursor(TCodeItem*& scope, TCodeItem*& item) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(line, charIndex);
  // Both results are cleared first, so a caller's old pointers can't be taken for a find.
  scope = nullptr;
  item = nullptr;
  FindItemAndScope(GetModuleItem(), line, charIndex, item, scope);
}

// Judges the scope around the caret and ignores the item found there. The cast gives nullptr both
// for no scope and for a scope that is not a class item, so these cases and an unwanted kind end
// in the same exception, and callers get a usable class without testing for null.
TClassItem* TModuleEditor::ClassAtCursor(TCodeItems kindMask) {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  auto* classItem = dynamic_cast<TClassItem*>(scope);
  if (classItem == nullptr || !kindMask.Contains(classItem->Kind())) RaiseNotAllowedOnClassifier();
  return classItem;
}

// Checks in two stages: the scope has to be class-like, and then its classifier has to list
// memberKind among the members it admits. A class item without a classifier is refused in the same
// way.
TClassItem* TModuleEditor::CurrentClass(TCodeItemKind memberKind) {
  TClassItem* classItem = ClassAtCursor(kClassLikeKinds);
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(memberKind)) RaiseNotAllowedOnClassifier();
  return classItem;
}

// "First" means first by source position, not by index among the children, because the search runs
// over the sorted copy.
TCodeItem* TModuleEditor::FindFirstChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities) {
  for (TCodeItem* child : ChildrenByPosition(item)) {
    if (ChildMatches(*child, kinds, visibilities)) return child;
  }
  return nullptr;
}

// Walks the same sorted list from its end. As the sort is stable, of two matching children at the
// same position the one with the higher child index is returned.
TCodeItem* TModuleEditor::FindLastChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities) {
  const std::vector<TCodeItem*> children = ChildrenByPosition(item);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (ChildMatches(**it, kinds, visibilities)) return *it;
  }
  return nullptr;
}

// ---- checks ----------------------------------------------------------------------------

void TModuleEditor::RaiseBadFormatted(const TCodeItem* item) {
  // A null item is allowed here and is named by the placeholder in angle quotes.
  const String name = item != nullptr ? String(item->Name()) : String(u"\u00AB") + kNoneText + u"\u00BB";
  throw EQoToolsException(Format(kBadFormattedItem, {name}));
}

void TModuleEditor::CheckNotCombined(const TCodeItem& item) {
  if (item.GetBadFormat()) throw EQoToolsException(Format(kBadFormattedOrCombined, {item.Name()}));
}

void TModuleEditor::RaiseNotAllowedOnClassifier() { throw EQoToolsException(kNotAllowedOnClassifier); }

void TModuleEditor::RemoveUndeletableKinds(TEntityList& list) {
  // Null entries are dropped together with the undeletable kinds. RemoveNestedEntries needs this,
  // as it dereferences what it finds in the list.
  std::erase_if(list,
                [](const TCodeItem* item) { return item == nullptr || kUndeletableKinds.Contains(item->Kind()); });
}

// Drops an entry when one of its ancestors is also listed, since the ancestor's text already
// includes it. The walk runs backwards so that erasing index i does not shift the entries still to
// be visited. The whole parent chain is climbed, not just one step: for parameter P of method M of
// class A, listed as P, M, A, first M goes because of A, and then P still goes because of A
// although M has left the list.
void TModuleEditor::RemoveNestedEntries(TEntityList& list) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0 && list.size() > 1; --i) {
    const auto index = static_cast<size_t>(i);
    bool nested = false;
    for (const TCodeItem* parent = list[index]->Parent(); parent != nullptr && !nested; parent = parent->Parent())
      nested = std::find(list.begin(), list.end(), parent) != list.end();
    if (nested) list.erase(list.begin() + i);
  }
}

// The null test has to come first, as the two checks after it dereference the item.
void TModuleEditor::CheckCanDelete(TCodeItem* item) {
  if (item == nullptr) Abort();
  CheckNotCombined(*item);
  if (kUndeletableKinds.Contains(item->Kind())) throw EQoToolsException(kCannotDeleteEntity);
}

// The null tests come first because the later ones dereference both items. The kind is tested for
// the moved item only, while bad format and a negative line rule out either of the two, since a
// move needs a known text position at both ends.
void TModuleEditor::CheckMove(TCodeItem* item, TCodeItem* target) {
  if (item == nullptr) throw EQoToolsException(kNothingToMove);
  if (target == nullptr) throw EQoToolsException(kNoEntityInDirection);
  if (UnmovableKinds().Contains(item->Kind())) throw EQoToolsException(kCannotMoveKind);
  if (item->GetBadFormat() || target->GetBadFormat() || item->LineNr() < 0 || target->LineNr() < 0)
    throw EQoToolsException(kCannotMoveBadFormatted);
}

// The base class ignores the copy kind and the container and filters a transfer like a deletion,
// because the transferred entities are deleted from the source afterwards.
void TModuleEditor::CheckTransferEntities(TEntityCopyKind, TCodeItem*, TEntityList& list) { CheckDeleteEntities(list); }

// The order of the steps matters. Undeletable entries go first, along with nulls, so an
// undeletable container in the list does not cause its listed children to be dropped as nested.
// Duplicates go next, the first occurrence staying, so that no entity is deleted twice. With
// method M in class A, both deletable, the list M, null, M, A becomes M, M, A, then M, A, and
// finally A.
void TModuleEditor::CheckDeleteEntities(TEntityList& list) {
  RemoveUndeletableKinds(list);
  std::unordered_set<const TCodeItem*> seen;
  std::erase_if(list, [&seen](const TCodeItem* item) { return !seen.insert(item).second; });
  RemoveNestedEntries(list);
}

// An item that can't be deleted raises before the question is shown. Any answer other than OK
// counts as a refusal.
bool TModuleEditor::ConfirmDelete(TCodeItem* item) {
  CheckCanDelete(item);
  const String text = Format(kConfirmDeleteEntity, {CodeItemKindDisplayName(item->Kind()), item->Name()});
  return AskUser(text, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk;
}

// The capabilities are a bit set, so the class-editing bit is masked out rather than compared. The
// conditions are ordered so that item and designer_ are tested for null before they are used.
bool TModuleEditor::CanEditEntity(TCodeItem* item) {
  return item != nullptr && item->Kind() == ckClass && designer_ != nullptr &&
         (designer_->Capabilities() & kDesignerEditsClass) != 0 && designer_->IsDesignedClass(String(item->Name()));
}

void TModuleEditor::RaiseNotImplemented(const String& name) {
  throw EQoToolsException(Format(kNotImplemented, {name.empty() ? String(kThisFunction) : name}));
}

// ---- lookups ---------------------------------------------------------------------------

bool TModuleEditor::FindType(const String& name, TCodeItems kinds, TTypeLocation& location) {
  // Resetting the location first keeps a failed lookup from leaving an earlier result behind. The
  // model is given only ModuleName to fill, so the other fields keep their defaults.
  location = TTypeLocation{};
  const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel();
  TModuleItem* module = GetModuleItem();
  if (model == nullptr || module == nullptr) return false;
  return model->FindDeclaringModule(module->GetLanguage(), name, true, location.ModuleName, kinds);
}

void TModuleEditor::GetRefTypeAsCode(const String&, TCodeItems, TStrings&) { RaiseNotImplemented(u"GetRefTypeAsCode"); }

// The base editor offers no conversions, which it reports as two empty sets instead of raising.
void TModuleEditor::GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds) {
  fromKinds = TCodeItems();
  toKinds = TCodeItems();
}

// ---- copy, cut, paste ------------------------------------------------------------------

void TModuleEditor::WriteEntities(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                  const TEntityList& list) {
  // The filter stands between the language editor's WriteEntitiesText and the target stream and
  // carries the editor's indention and tab options, so copies to the clipboard, a file or strings
  // are all laid out by the same settings.
  TOptimalFillFilter filter(&stream, Options().BlockIndention(), Options().UseTabs());
  WriteEntitiesText(copyKind, container, filter, list);
}

void TModuleEditor::WriteEntitiesTo(TEntityCopyKind copyKind, TCodeItem* container, const TEntityList& list,
                                    TStringList& text) {
  TStringsText stream(&text, false);
  WriteEntities(copyKind, container, stream, list);
}

// The common path of the transfers that remove their source. The check may shorten the caller's
// list, and that same shortened list is both written and deleted, so what leaves the module is
// what was offered for publishing. Publishing has to come before deleting: if publish throws, for
// example because the clipboard refused the text, DeleteCopiedEntities is not reached.
void TModuleEditor::TransferThrough(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list,
                                    const std::function<void(const TStringList&)>& publish) {
  TEditTransaction transaction(*this);
  CheckTransferEntities(copyKind, container, list);
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  publish(text);
  DeleteCopiedEntities(copyKind, container, list);
  editResult_->MarkSelectionChanged();
}

void TModuleEditor::TransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                     TEntityList& list) {
  // The stream receives the text only after it has been written completely into memory, so an
  // error while writing the entities sends nothing to it.
  TransferThrough(copyKind, container, list, [&stream](const TStringList& text) { stream.WriteStrings(text); });
}

// Unlike the transfers, a copy does not filter the list: duplicates and nested entries go to the
// writer as given. An empty result leaves the clipboard as it was.
void TModuleEditor::CopyEntitiesToClipboard(TEntityCopyKind copyKind, TCodeItem* container, const TEntityList& list) {
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  if (text.Count() > 0) PublishToClipboard(text);
}

void TModuleEditor::CopyEntitiesToFile(TEntityCopyKind copyKind, TCodeItem* container, const String& fileName,
                                       const TEntityList& list) {
  // The text is gathered before the file is opened in Create mode, so an error while writing the
  // entities does not touch an existing file of that name.
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  TBufTextFile file(fileName, TTextStreamMode::Create, TBufTextFileEncoding::Default, TBufTextFile::kDefaultBufferSize);
  file.WriteStrings(text);
  file.Close();
}

void TModuleEditor::CopyEntitiesToStrings(TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                                          const TEntityList& list) {
  // The detour through a local list keeps half-written text out of the caller's strings if the
  // writer throws.
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  TStringsText stream(&strings, false);
  stream.WriteStrings(text);
}

void TModuleEditor::TransferEntitiesToClipboard(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) {
  TransferThrough(copyKind, container, list, [](const TStringList& text) {
    if (text.Count() > 0) PublishToClipboard(text);
  });
}

void TModuleEditor::TransferEntitiesToStrings(TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                                              TEntityList& list) {
  TransferThrough(copyKind, container, list, [&strings](const TStringList& text) {
    TStringsText stream(&strings, false);
    stream.WriteStrings(text);
  });
}

// Parses a copy of the lines and changes the caller's lines and copyKind only after both checks
// have passed, so on an exception they are as before.
void TModuleEditor::CheckPasteBuffer(TStrings& lines, TEntityCopyKind& copyKind) {
  TStringList probe;
  probe.Assign(lines);
  TEntityCopyKind kind = eckClass;
  TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
  if (!ParseEntityClipboardHeader(probe, kind, language)) throw EQoToolsException(kPasteSignatureNotFound);
  // An undefined language is refused on its own, because the comparison alone would accept it in
  // an editor whose own language is undefined.
  if (language == TSourceLanguageKind::lanUndefined || language != Language())
    throw EQoToolsException(kPasteLanguageMix);
  // The header is the first line. Once it is gone, the lines hold only the entity text.
  lines.Delete(0);
  copyKind = kind;
}

void TModuleEditor::PastePrototypeFromClipboard(TCodeItem* target, TCodeItem* scope,
                                                TPastePrototypeSettings* settings) {
  TStringList lines;
  // The clipboard text goes on as it is, without CheckPasteBuffer, so this path does not require
  // the entity header.
  lines.SetText(Clipboard().AsText());
  PastePrototypeText(target, scope, settings, lines);
}

void TModuleEditor::PastePrototypeText(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings,
                                       TStrings& lines) {
  // The leading white space is converted in place, so the caller's lines are changed too. It
  // happens before PasteText so that the language editor receives lines already in the editor's
  // own indention style.
  ConvertLinesLeadingWhiteSpace(lines, Options().BlockIndention(), Options().UseTabs());
  PasteText(target, scope, settings, lines);
}

// ---- the base stubs --------------------------------------------------------------------

void TModuleEditor::DeleteCopiedEntities(TEntityCopyKind, TCodeItem*, TEntityList&) { RaiseNotImplemented({}); }
// The copy and transfer methods above all end up here, so they work only in an editor that
// overrides this method. The same holds for PasteText below and the prototype paste.
void TModuleEditor::WriteEntitiesText(TEntityCopyKind, TCodeItem*, TTextStream&, const TEntityList&) {
  RaiseNotImplemented({});
}
void TModuleEditor::PasteText(TCodeItem*, TCodeItem*, TPastePrototypeSettings*, TStrings&) { RaiseNotImplemented({}); }
void TModuleEditor::PasteMembers(TCodeItem*, TStrings&, int) { RaiseNotImplemented({}); }
void TModuleEditor::ApplyCreationalCode(TCreationalWizardData*) { RaiseNotImplemented({}); }
void TModuleEditor::AddMemberToClass(TCodeItem*, TCodeItemKind) { RaiseNotImplemented({}); }
void TModuleEditor::AddOperatorsToClass(TCodeItem*) { RaiseNotImplemented({}); }
void TModuleEditor::AddParameter() { RaiseNotImplemented({}); }
void TModuleEditor::BreakUpProperty(TCodeItem*) { RaiseNotImplemented({}); }
void TModuleEditor::ChangeMembersVisibility(TCodeItem*, const TEntityList&, TVisibility) { RaiseNotImplemented({}); }
void TModuleEditor::CommentEntities(const TEntityList&) { RaiseNotImplemented({}); }
void TModuleEditor::CopyEntity() { RaiseNotImplemented({}); }
void TModuleEditor::CutEntity() { RaiseNotImplemented({}); }
void TModuleEditor::SortAllClasses(bool) { RaiseNotImplemented({}); }
void TModuleEditor::SortMembers(const TEntityList&) { RaiseNotImplemented({}); }
void TModuleEditor::SortClass() { RaiseNotImplemented({}); }
void TModuleEditor::SortSelectedMembers() { RaiseNotImplemented({}); }
// The stubs that pass a text name the refused operation in the message, while those passing an
// empty name get the general wording of kThisFunction.
void TModuleEditor::DeleteItem(TCodeItem*) { RaiseNotImplemented(u"Deleting this type"); }
void TModuleEditor::EditItem(TCodeItem*) { RaiseNotImplemented(u"Editing this type"); }
void TModuleEditor::PastePrototype() { RaiseNotImplemented(u"Paste prototype"); }
void TModuleEditor::RenameItem(TCodeItem*, const String&, const String&) { RaiseNotImplemented(u"Renaming this type"); }
void TModuleEditor::RenameInScope() { RaiseNotImplemented({}); }
void TModuleEditor::UnwrapDeclarations(const TEntityList&) { RaiseNotImplemented(u"TModuleEditor.UnwrapDeclarations"); }

void TModuleEditor::PasteEntity() {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  // Without a scope at the caret the command does nothing and reports nothing. The settings are
  // passed on as nullptr, so PasteText has to cope with null settings.
  if (scope != nullptr) PastePrototypeFromClipboard(item, scope, nullptr);
}

// ---- interfaces and null objects -------------------------------------------------------

namespace {

// Being marked noreturn lets AddClassifier below, which has an int result, end in this call
// without a return statement.
[[noreturn]] void RaiseNullNotImplemented() { throw EQoToolsException(Format(kNotImplemented, {kThisFunction})); }

// Made on the first call and then shared by all callers. The null editors do nothing but raise, so
// sharing one object is enough, and the reference stays valid after the call.
TNullClassEditor& NullClassEditor() {
  static TNullClassEditor instance;
  return instance;
}
TNullRefactoringEditor& NullRefactoringEditor() {
  static TNullRefactoringEditor instance;
  return instance;
}
TNullEntityInsightEditor& NullEntityInsight() {
  static TNullEntityInsightEditor instance;
  return instance;
}

}  // namespace

// The null editors put off the error until an operation is really called. Asking for the interface
// succeeds for any editor, and the user sees the "not implemented" message only on using a command
// the editor lacks.
int TNullClassEditor::AddClassifier(TModuleItem*, TClassKind, const TStrings&, const String&) {
  RaiseNullNotImplemented();
}
void TNullClassEditor::AddClass(int) { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDelegate() { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDelegateDefault() { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDelegateFromProc(int, TCodeItem*) { RaiseNullNotImplemented(); }
void TNullClassEditor::DelegateFromMethod() { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDescendant() { RaiseNullNotImplemented(); }
void TNullClassEditor::ImplementIndexer(TCodeItem*) { RaiseNullNotImplemented(); }
void TNullClassEditor::AddIndexer() { RaiseNullNotImplemented(); }
void TNullClassEditor::CopyMembersInto(TCodeItem*, TCodeItem*) { RaiseNullNotImplemented(); }
void TNullClassEditor::ChangeClassHeader(TCodeItem*, const String&) { RaiseNullNotImplemented(); }

void TNullRefactoringEditor::AddFactoryMethod(TCodeItem*) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::AddLocalVariable() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertEntity(TCodeItem*, TCodeItem*, TCodeItemKind) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertMember(TCodeItemKind) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertMembers(TCodeItem*, const TEntityList&, TCodeItemKind) {
  RaiseNullNotImplemented();
}
void TNullRefactoringEditor::ExtractMethod() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ExtractProperty() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::InsertComponentName() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::IntroduceParameterObject(TCodeItem*) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::EditParameters(TParamWizardData*&) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::RenameParameter() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertMethodToClass(TCodeItem*) { RaiseNullNotImplemented(); }

// The cast goes sideways from the editor to an interface that its concrete class may also
// implement. A null editor makes the cast give nullptr as well, so callers get a usable reference
// in each case and need no test of their own.
IClassModuleEditor& ClassModuleEditorOf(TModuleEditor* editor) {
  if (auto* intf = dynamic_cast<IClassModuleEditor*>(editor)) return *intf;
  return NullClassEditor();
}

IRefactoringModuleEditor& RefactoringModuleEditorOf(TModuleEditor* editor) {
  if (auto* intf = dynamic_cast<IRefactoringModuleEditor*>(editor)) return *intf;
  return NullRefactoringEditor();
}

IEntityInsightEditor& EntityInsightEditorOf(TModuleEditor* editor) {
  if (auto* intf = dynamic_cast<IEntityInsightEditor*>(editor)) return *intf;
  return NullEntityInsight();
}

// Gives code outside this unit access to the shared instance, whose accessor is in an unnamed
// namespace.
IEntityInsightEditor& NullEntityInsightEditor() { return NullEntityInsight(); }

}  // namespace qor

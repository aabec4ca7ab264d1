// The entity commands of TModuleEditor: the commands on the entity at the
// caret, moving, deleting and commenting out lists of entities, prototype
// pastes, the wizards, the designer checks and the confirmations a user
// may switch off.
#include <algorithm>
#include <unordered_set>

#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/MemberItems.h"
#include "codemodel/model/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "foundation/MessageDialogs.h"
#include "foundation/QoExceptions.h"
#include "foundation/QoStrUtils.h"
#include "foundation/UserQuestions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"

namespace qor {

namespace {

// Compares pointers, not names: overloads that share a name count as different items.
bool Contains(const TEntityList& list, const TCodeItem* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// "//" in front of a line indented by fewer than two columns, else over its
// first two columns (as the comment toggle of the text commands writes).
String CommentOutLine(const String& expanded) {
  // Counts blanks only, so the caller expands leading tabs first. With four leading blanks the
  // slashes take the place of two and the text keeps its column; with one blank they go in front
  // and the text moves right by two. An empty line becomes just the slashes.
  size_t blanks = 0;
  while (blanks < expanded.size() && expanded[blanks] == u' ') ++blanks;
  return blanks < 2 ? u"//" + expanded : u"//" + expanded.substr(2);
}

// Null both for a null item and for an item that is not a class, so callers need a single test
// before they ask about capabilities.
std::shared_ptr<TClassifierKind> ClassifierOf(const TCodeItem* item) {
  const auto* classItem = dynamic_cast<const TClassItem*>(item);
  return classItem != nullptr ? classItem->GetClassifier() : nullptr;
}

}  // namespace

// ---- commands on the entity at the caret --------------------------------------------------

void TModuleEditor::AddMember(TCodeItemKind kind) { AddMemberToClass(CurrentClass(kind), kind); }

void TModuleEditor::AddOperators() {
  TClassItem* classItem = CurrentClass(ckMethod);
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  // CurrentClass only made sure that the class admits methods. Operators are a method kind of
  // their own, so a class that takes methods can still be refused here.
  if (classifier == nullptr || !classifier->GetMethodKinds().Contains(mkOperator)) RaiseNotAllowedOnClassifier();
  AddOperatorsToClass(classItem);
}

void TModuleEditor::AddIndexer() { ClassModuleEditorOf(this).ImplementIndexer(CurrentClass(ckProperty)); }

void TModuleEditor::EditEntity() {
  // Asks for the declaration: with the caret in a routine's implementation, EditItem gets the
  // declaration when there is one. DeleteEntity, CommentEntity and ToggleFavorite look up their
  // target the same way.
  TCodeItem* item = EntityAtCursor(true);
  if (item == nullptr) throw EQoToolsException(kNothingToEdit);
  EditItem(item);
}

void TModuleEditor::DeleteEntity() {
  TCodeItem* item = EntityAtCursor(true);
  if (item == nullptr) throw EQoToolsException(kNothingToDelete);
  DeleteItem(item);
}

void TModuleEditor::CommentEntity() {
  TCodeItem* item = EntityAtCursor(true);
  if (item == nullptr) throw EQoToolsException(kNothingToDelete);
  CommentEntities(TEntityList{item});
}

void TModuleEditor::ToggleFavorite() {
  if (synchronizer_ != nullptr && !synchronizer_->Flush()) return;
  // Fires before the lookup, so listeners hear of the command even when it then ends with
  // kNothingToEdit. A failed flush returns before that, without event or message.
  if (OnBeforeFavoriteToggle) OnBeforeFavoriteToggle(this);
  TCodeItem* item = EntityAtCursor(true);
  if (item == nullptr) throw EQoToolsException(kNothingToEdit);
  ToggleFavorites(TEntityList{item});
}

// Narrows the request step by step: the item must sit directly in a class-like parent, differ in
// kind from the target, be convertible in this language, and the target kind must be both
// supported and admitted by this very class. Each refusal comes before ConvertEntity is called, so
// nothing has been changed when one is raised.
void TModuleEditor::ConvertMember(TCodeItemKind toKind) {
  // Takes the item as it stands at the caret, without switching to its declaration, because the
  // next test looks at its direct parent.
  TCodeItem* item = EntityAtCursor(false);
  const String toName = CodeItemKindDisplayName(toKind);
  auto* classItem = item != nullptr ? dynamic_cast<TClassItem*>(item->Parent()) : nullptr;
  if (classItem == nullptr || !kClassLikeKinds.Contains(classItem->Kind()))
    throw EQoToolsException(Format(kNoMemberToConvert, {toName}));
  const String fromName = CodeItemKindDisplayName(item->Kind());
  if (item->Kind() == toKind) throw EQoToolsException(Format(kConvertNotSupported, {fromName, toName}));
  TCodeItems fromKinds;
  TCodeItems toKinds;
  GetConvertTargets(fromKinds, toKinds);
  if (!fromKinds.Contains(item->Kind())) throw EQoToolsException(Format(kConvertNotSupported, {fromName, toName}));
  if (!toKinds.Contains(toKind)) throw EQoToolsException(Format(kConvertIntoNotSupported, {toName}));
  // The language's target kinds are not enough: the class that holds the member has its own set of
  // member kinds, and the new kind has to be in it too.
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(toKind))
    throw EQoToolsException(Format(kConvertNotInContext, {fromName, toName}));
  RefactoringModuleEditorOf(this).ConvertEntity(classItem, item, toKind);
}

void TModuleEditor::RecordHistoryItem() {
  // The first recorded item wins until the edit result is given another, so repeated calls are
  // harmless. When the hook answers null nothing is stored, and a later call tries again.
  if (editResult_->HistoryItem() != nullptr) return;
  const auto& make = ModuleEditorHooks().MakeHistoryItem;
  if (!make) return;
  String fileName;
  if (editorInterface_ != nullptr) editorInterface_->GetFileName(fileName);
  TCodeItem* item = EntityAtCursor(false);
  if (std::unique_ptr<TObject> history = make(fileName, item)) editResult_->SetHistoryItem(std::move(history));
}

void TModuleEditor::CreationalWizard() {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  auto* classItem = dynamic_cast<TClassItem*>(scope);
  if (classItem == nullptr || !kClassLikeKinds.Contains(classItem->Kind())) RaiseNotAllowedOnClassifier();
  TEntityList members;
  // With the caret on the class itself item and scope are the same, and the wizard starts with an
  // empty member list instead of listing the class as its own member.
  if (item != nullptr && item != scope) members.push_back(item);
  RunCreationalWizard(classItem, members);
}

void TModuleEditor::RunCreationalWizard(TClassItem* classItem, const TEntityList& members) {
  const std::shared_ptr<TClassifierKind> classifier = ClassifierOf(classItem);
  // The wizard needs a class whose methods have bodies and which allows at least one of
  // constructor and destructor. A null classifier stops the chain before it is used.
  const bool possible =
      classifier != nullptr && classifier->HasMemberBodies() && classifier->GetMemberKinds().Contains(ckMethod) &&
      (classifier->GetMethodKinds().Contains(mkConstructor) || classifier->GetMethodKinds().Contains(mkDestructor));
  if (!possible) throw EQoToolsException(kNoCreationalWizard);
  std::unique_ptr<TCreationalWizardData> data;
  const auto& wizard = ModuleEditorHooks().EditCreationalWizard;
  // The hook both shows the wizard and creates the data. A missing hook, a false answer or null
  // data ends the command quietly with no edit. The data stays owned here and is only lent to
  // ApplyCreationalCode.
  if (wizard && wizard(*this, *classItem, members, data) && data != nullptr) ApplyCreationalCode(data.get());
}

// ---- deleting and commenting out -----------------------------------------------------------

void TModuleEditor::DeleteSelectedMembers(TEntityList list) {
  if (list.empty()) return;
  // The outer level pins the buffer while the question is open: what the
  // user confirms is the text that is deleted.
  TEditTransaction pinned(*this);
  // The number shown is that of the list as passed in. The check in DeleteEntitiesInTransaction
  // may still drop entries, and declarations or implementations are added there, so the count of
  // deleted items can differ.
  const String text = Format(kConfirmDeleteMembers, {static_cast<int>(list.size())});
  if (AskUser(text, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) Abort();
  DeleteEntitiesInTransaction(std::move(list));
}

void TModuleEditor::DeleteEntitiesInTransaction(TEntityList list) {
  TEditTransaction transaction(*this);
  // Runs before the list is expanded, so an entry that the check removes does not bring its
  // declaration or implementation into the deletion.
  CheckDeleteEntities(list);
  TEntityList all;
  // Skips null, items without a line in the text, and items already collected. The last matters
  // when a user selects both halves of one method: each half reaches the others through its
  // references, yet must be deleted only once.
  auto add = [&all](TCodeItem* item) {
    if (item != nullptr && item->LineNr() >= 0 && !Contains(all, item)) all.push_back(item);
  };
  for (TCodeItem* entry : list) {
    // A routine goes as a pair. Selecting only the declaration also collects the implementation
    // and the other way round, so no half is left behind in the text.
    if (auto* proc = dynamic_cast<TProcItem*>(entry); proc != nullptr && IsRoutineKind(entry->Kind())) {
      add(proc->DeclRef());
      add(proc->ImplRef());
    }
    add(entry);
  }
  DeleteEntities(all, false);
  editResult_->MarkSelectionChanged();
}

void TModuleEditor::CommentOutEntity(TCodeItem* item) {
  if (item == nullptr || item->LineNr() < 0) return;
  TEditTransaction transaction(*this);
  const int tabWidth = Options().BlockIndention();
  buffer_.Clear();
  if (!Options().CommentEntityText().empty()) {
    String text = Options().CommentEntityText();
    if (ModuleEditorHooks().ExpandMacros) {
      TStringList macros;
      macros.Add(u"Location=" + String(item->Name()));
      text = ModuleEditorHooks().ExpandMacros(text, macros);
    }
    // This line comes on top of the entity's own lines, so the buffer is then one line longer than
    // the range it replaces.
    buffer_.Add(TrimRight(text));
  }
  const int first = item->GetStartLine();
  // Keeps the range at least one line long even when the last line is reported above the start
  // line; ReplaceLines would otherwise get a count below one.
  const int last = std::max(item->GetLastLine(), first);
  for (int i = first; i <= last; ++i) buffer_.Add(CommentOutLine(ExpandLeadingTabs(GetLine(i), tabWidth)));
  ReplaceLines(item, first, false, last - first + 1);
}

// ---- moving --------------------------------------------------------------------------------

void TModuleEditor::MoveEntities(TEntityList list, TCodeItem* target) {
  // MoveEntityToSibling passes its sibling on untested, so this is also where a move past the
  // first or last sibling ends.
  if (target == nullptr) throw EQoToolsException(kNoEntityInDirection);
  std::erase(list, target);
  std::erase(list, nullptr);
  if (list.empty()) throw EQoToolsException(kNothingInListToMove);
  // The outer level: the text stays loaded (and pinned in the host) from
  // the checks to the last write.
  TEditTransaction outer(*this);
  // The text of an entry inside another entry is already part of the outer one; keeping both would
  // copy it twice.
  RemoveNestedEntries(list);
  bool up = false;
  bool down = false;
  for (const TCodeItem* entry : list) {
    if (target->GetStartLine() < entry->GetStartLine()) up = true;
    if (entry->GetLastLine() < target->GetLastLine()) down = true;
  }
  if (up == down) throw EQoToolsException(kSurroundingTarget);
  for (TCodeItem* entry : list) CheckMove(entry, target);

  TEditTransaction transaction(*this);
  buffer_.Clear();
  std::vector<int> offsets;
  int lastEnd = -1;
  for (const TCodeItem* entry : list) {
    const int start = entry->GetStartLine();
    int end = std::max(entry->GetLastLine(), start);
    // A blank line below an entry travels with it, so the gap between entities moves along. Past
    // the end of the text IsBlankLine is false and the range stays as it is.
    if (IsBlankLine(end + 1)) ++end;
    // Remembers where the entry's own line lands within the buffer, counting the lines above it
    // that belong to it. An entry that starts at 10, has its line at 12 and ends with a blank at
    // 16 gives offset 2 and seven lines; a second one without such lines above then gets offset 7.
    offsets.push_back(buffer_.Count() + entry->LineNr() - start);
    for (int i = start; i <= end; ++i) buffer_.Add(GetLine(i));
    lastEnd = end;
  }
  // Text taken from the very end of the module has no blank line to bring along, so one is added
  // to keep it apart from what follows at the new place.
  if (lastEnd == LineCount() - 1 && !IsBlankLine(lastEnd)) buffer_.Add(String());

  int insertAt = 0;
  int extra = 0;
  if (up) {
    // The entries lie below the target, so deleting them first leaves this line number valid. The
    // copied text has to outlast that deletion in the buffer.
    insertAt = target->GetStartLine();
    DeleteEntities(list, false);
    InsertBuffer(nullptr, insertAt, true);
  } else {
    insertAt = target->GetLastLine() + 1;
    // Places the block behind a blank line that follows the target. If a text line or the end of
    // the text follows instead, the block gets a blank line at its front, and extra moves the
    // selected lines down by that one. A blank that is the last line of the text is not skipped:
    // the block goes in before it.
    if (insertAt < LineCount() - 1 && IsBlankLine(insertAt)) {
      ++insertAt;
    } else if (!IsBlankLine(insertAt)) {
      buffer_.Insert(0, String());
      extra = 1;
    }
    InsertBuffer(nullptr, insertAt, true);
    int* marker = AddLineMarker(insertAt);
    // Takes the marker out on an exception too. The line is read from it below before this guard
    // goes.
    ScopeExit removeMarker([&] { RemoveLineMarker(marker); });
    DeleteEntities(list, false);
    insertAt = *marker;
  }
  for (int offset : offsets) editResult_->AddSelectedLine(offset + insertAt + extra);
}

void TModuleEditor::MoveEntityTo(TCodeItem* item, TCodeItem* target) { MoveEntities(TEntityList{item}, target); }

void TModuleEditor::MoveEntityDown(TCodeItem* item) { MoveEntityToSibling(item, true); }
void TModuleEditor::MoveEntityUp(TCodeItem* item) { MoveEntityToSibling(item, false); }

void TModuleEditor::MoveEntityToSibling(TCodeItem* item, bool next) {
  if (item == nullptr) throw EQoToolsException(kNothingToMove);
  TEditTransaction transaction(*this);
  // Caret and item line are read before the move, because afterwards the model holds shifted
  // positions.
  const TPoint caret = editorInterface_ != nullptr ? editorInterface_->GetCursorPoint() : TPoint{};
  const int oldLine = item->LineNr();
  MoveEntityTo(item, next ? item->GetNextSibling() : item->GetPreviousSibling());
  const int selected = editResult_->FirstSelectedLine();
  if (selected >= 0) {
    // Keeps the caret's distance from the entity: caret at 14 and entity at 12 before, entity at
    // 30 after, gives 32.
    const int line = selected + (caret.Y - oldLine);
    editResult_->SetCaretPosition(line, line, caret.X);
    editResult_->SetCenterCaret(true);
  }
}

// ---- copying and pasting ----------------------------------------------------------------------

void TModuleEditor::CopyMembersInto(TCodeItem* targetClass, TCodeItem* sourceClassifier) {
  const std::shared_ptr<TClassifierKind> classifier = ClassifierOf(targetClass);
  if (classifier == nullptr || !classifier->SupportsInterfaces() || sourceClassifier == nullptr) return;
  TEditTransaction transaction(*this);
  // Child kinds outside this set, such as nested types, are not copied.
  static constexpr TCodeItems kCopied{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
  TEntityList members;
  for (int i = 0; i < sourceClassifier->GetChildCount(); ++i) {
    TCodeItem* child = sourceClassifier->GetChild(i);
    if (kCopied.Contains(child->Kind())) members.push_back(child);
  }
  PastePrototypeInto(sourceClassifier, targetClass, nullptr, true, false, members);
  // Read after the paste, when the model has already been shifted by the inserted lines.
  editResult_->SetFocusLine(targetClass->LineNr());
  editResult_->SetCaretPosition(targetClass->LineNr(), targetClass->LineNr(), -1);
}

void TModuleEditor::ImplementInterface(TCodeItem* classItem, const String& interfaceName) {
  const std::shared_ptr<TClassifierKind> classifier = ClassifierOf(classItem);
  if (classifier == nullptr || !classifier->SupportsInterfaces()) return;
  TEditTransaction transaction(*this);
  TModuleItem* module = GetModuleItem();
  TSourceLanguage* language = module != nullptr ? module->GetLanguage() : nullptr;
  // An alias is resolved first, so both the search in this module and the wider one use the real
  // name.
  const String name = language != nullptr ? language->ResolveAlias(interfaceName) : interfaceName;
  if (module != nullptr) {
    // An interface declared in this module is copied straight from the model. Only otherwise is
    // its declaration fetched as text from elsewhere.
    if (TCodeItem* local = module->FindType(name, TCodeItems{ckInterface})) {
      CopyMembersInto(classItem, local);
      return;
    }
  }
  TTypeLocation location;
  if (!FindType(name, TCodeItems{ckInterface}, location)) throw EQoToolsException(Format(kInterfaceNotFound, {name}));
  TStringList lines;
  GetRefTypeAsCode(name, TCodeItems{ckInterface}, lines);
  PastePrototypeText(classItem, classItem, nullptr, lines);
}

void TModuleEditor::PastePrototypeInto(TCodeItem* source, TCodeItem* target, TPastePrototypeSettings* settings,
                                       bool prototype, bool move, const TEntityList& list) {
  if ((source != nullptr && source->Kind() == ckEnum) || (target != nullptr && target->Kind() == ckEnum))
    RaiseNotImplemented(kThisFunction);
  settings = DefaultPasteSettings(settings);
  TEditTransaction transaction(*this);
  const bool wholeModule = source != nullptr && (source->Kind() == ckModule || source->Kind() == ckNameSpace);
  const TEntityCopyKind copyKind = wholeModule ? eckModule : eckMembers;
  TStringList text;
  // A working copy, because the caller's list is const while the copy and transfer calls take one
  // they may change.
  TEntityList entries = list;
  // The source loses its entries only when they go to a different container; with source and
  // target the same the text is merely copied.
  if (move && source != target)
    TransferEntitiesToStrings(copyKind, source, text, entries);
  else
    CopyEntitiesToStrings(copyKind, source, text, entries);
  TCodeItems scopeKinds = kClassLikeKinds;
  for (TCodeItemKind kind : {ckModule, ckNameSpace, ckEnum}) scopeKinds.Include(kind);
  // Climbs from the target to the nearest class-like item, namespace or module, which tells the
  // paste where it is. A null target gives a null scope.
  TCodeItem* scope = target;
  while (scope != nullptr && !scopeKinds.Contains(scope->Kind())) scope = scope->Parent();
  pastingPrototype_ = prototype;
  // Resets the mode when the paste raises as well; a flag left on would make later operations
  // believe a prototype is still being pasted.
  ScopeExit done([this] { pastingPrototype_ = false; });
  PastePrototypeText(target, scope, settings, text);
}

// ---- the parameter wizard ----------------------------------------------------------------------

void TModuleEditor::RunParamWizard(uint8_t mode, TSourceLanguageKind language, TCodeItems dataKinds, TCodeItem* proc) {
  if (proc == nullptr) proc = EntityAtCursor(true);
  auto* routine = dynamic_cast<TProcItem*>(proc);
  // The cast of a null proc gives null, so this one test covers no entity at the caret, an entity
  // that is no routine, and a routine of an unwanted kind, and proc is not touched in the first
  // case.
  if (routine == nullptr || !dataKinds.Contains(proc->Kind())) throw EQoToolsException(kOnlyOnMethodImplementations);
  TEditTransaction transaction(*this);
  String text;
  if (editorInterface_ != nullptr) editorInterface_->GetSelectedTextOrWord(text);
  if (!text.empty()) {
    const std::shared_ptr<TIdentifierValidator> validator = proc->GetIdentifierValidator();
    // The word at the caret is proposed only if it could name a variable and is not the routine's
    // own name, which is what the caret often rests on.
    if (text == proc->Name() || validator == nullptr || !validator->IsValidName(ckVar, text)) text.clear();
  }
  TParamWizardData data(String(routine->Parameters()), language);
  data.Mode = mode;
  if (mode == TParamWizardData::kModeDetect) {
    data.ProposedName = text;
    DetectParameters(&data);
    // Set after DetectParameters, which gets the data and may change or clear the proposed name.
    data.NameProposed = !data.ProposedName.empty();
  } else if (mode == TParamWizardData::kModePropose) {
    data.ProposedName = text;
  }
  if (!data.Edit()) return;
  // The model takes the new parameters first, so ApplyParameterChanges finds them in the routine
  // when it writes the text.
  routine->SetParameters(data.ParamsText);
  ApplyParameterChanges(&data, proc);
}

void TModuleEditor::ApplyParamWizard(TEntityList list, TParamWizardData* data) {
  TEditTransaction transaction(*this);
  // May remove entries; the list was passed by value, so the caller's selection stays as it was.
  // It raises when nothing is left to work on.
  CheckSelectionForDesigner(list, doParameters);
  for (TCodeItem* entry : list) {
    if (entry != nullptr && IsRoutineKind(entry->Kind())) ApplyParameterChanges(data, entry);
  }
}

// ---- favorites ----------------------------------------------------------------------------------

void TModuleEditor::ToggleFavorites(const TEntityList& list) {
  std::unordered_set<TCodeItem*> toggled;
  for (TCodeItem* entry : list) {
    TCodeItem* entity = entry != nullptr ? FindEntityItem(entry) : nullptr;
    // Two entries can lead to the same entity, and a second toggle would undo the first. The set
    // lets each entity change once.
    if (entity == nullptr || !toggled.insert(entity).second) continue;
    entity->SetFavorite(!entity->GetFavorite());
  }
  if (!toggled.empty() && OnFavoritesChanged) OnFavoritesChanged(this);
}

// ---- designer checks ------------------------------------------------------------------------------

// From the last entry to the first: the designed class and component fields
// always leave the list (they are blocked); an event handler leaves it for
// operation doGeneral, an assigned one for doParameters, and for doDelete
// when the user declines the warning (asked once per call). A list emptied
// this way raises kOperationBlocked, or ends silently when the user
// declined deleting and nothing was blocked; a list that lost entries but
// kept some tells the user what was removed (not for doDelete, where the
// user has just answered).
void TModuleEditor::CheckSelectionForDesigner(TEntityList& list, TDesignerOperation operation) {
  if (designer_ == nullptr) return;
  designer_->AttachDesigner();
  // Balances AttachDesigner on every way out, including the exceptions raised below for an emptied
  // list.
  ScopeExit release([this] { designer_->ReleaseDesigner(); });
  bool blocked = false;
  bool removed = false;
  int deleteAnswer = -1;  // -1 not asked, 0 declined, 1 confirmed
  // Going backwards keeps the indexes still to be visited valid when an entry is erased.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    TCodeItem* entry = list[static_cast<size_t>(i)];
    bool drop = false;
    if (entry == nullptr) {
      drop = true;
    } else if (entry->Kind() == ckClass) {
      drop = designer_->IsDesignedClass(String(entry->Name()));
      blocked = blocked || drop;
    } else if (entry->Kind() == ckField) {
      drop = designer_->IsComponentField(entry);
      blocked = blocked || drop;
    } else if (entry->Kind() == ckMethod || entry->Kind() == ckMethodImpl) {
      if (operation == doGeneral) {
        drop = designer_->IsEventHandler(entry);
      } else if (operation == doParameters) {
        drop = designer_->IsAssignedEventHandler(entry);
      } else if (operation == doDelete && designer_->IsAssignedEventHandler(entry)) {
        // The answer is kept for the rest of the loop: three assigned handlers lead to one
        // question, and declining it drops all three.
        if (deleteAnswer < 0)
          deleteAnswer = AskUser(kWiredEventHandlersWarning, TMsgDlgType::mtWarning, mbOKCancel) == mrOk ? 1 : 0;
        drop = deleteAnswer == 0;
      }
    }
    if (drop) {
      list.erase(list.begin() + i);
      removed = true;
    }
  }
  if (!removed) return;
  const String what = operation == doComponents ? kBlockedComponents : kBlockedComponentsAndHandlers;
  if (list.empty()) {
    if (blocked || operation != doDelete) throw EQoToolsException(Format(kOperationBlocked, {what}));
    Abort();
  }
  if (operation != doDelete)
    AskUser(Format(kRemovedFromSelection, {what}), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TModuleEditor::CollectAccessMethods(TEntityList* list, bool checkOption) {
  if (list == nullptr || (checkOption && !Options().DeleteAccessMembers())) return;
  // Iterates over a copy, because adding methods to the list could move its storage and break the
  // loop.
  const TEntityList properties = *list;
  for (TCodeItem* entry : properties) {
    auto* property = dynamic_cast<TPropertyItem*>(entry);
    if (property == nullptr || property->Parent() == nullptr) continue;
    for (const String& name : {property->ReadSpec(), property->WriteSpec(), property->StorageStr()}) {
      if (name.empty()) continue;
      TCodeItem* method = property->Parent()->FindChild(name);
      // A property may read or write a field directly. With GetName as reader and FName as writer
      // only the method GetName is added; the field stays.
      if (method == nullptr || method->Kind() != ckMethod) continue;
      // A method whose class is in the list already goes with that class and must not be listed
      // again.
      if (Contains(*list, method) || Contains(*list, method->Parent())) continue;
      list->push_back(method);
    }
  }
}

// ---- confirmations ---------------------------------------------------------------------------------

bool TModuleEditor::ConfirmPropertyCompletion(const String& name) {
  switch (Options().PropertyCompletionMode()) {
    case pcmEnabled: return true;
    case pcmDisabled: return false;
    case pcmConfirmation: break;
  }
  bool dontAsk = false;
  const TModalResult answer = AskUserWithCheckBox(Format(kConfirmPropertyCompletion, {name}),
                                                  TMsgDlgType::mtConfirmation, mbYesNoCancel, kDontAskMeAgain, dontAsk);
  if (answer == mrYes) {
    if (dontAsk) Options().SetPropertyCompletionMode(pcmEnabled);
    return true;
  }
  if (answer == mrNo) {
    if (dontAsk) Options().SetPropertyCompletionMode(pcmDisabled);
    return false;
  }
  // Cancel raises the silent abort, so the caller gets no answer and its operation ends. A ticked
  // check box is ignored in that case.
  Abort();
}

bool TModuleEditor::ConfirmParameterRenames(const TStrings& renames) {
  TIntelliReplaceOptions* replace = Options().IntelliReplaceOptions();
  if (renames.Count() == 0 || replace == nullptr) return false;
  switch (replace->ParamRenameMode()) {
    case prmEnabled: return true;
    case prmDisabled: return false;
    case prmAsk: break;
  }
  String text = kConfirmParameterRenames;
  for (int i = 0; i < renames.Count(); ++i) {
    if (i > 0) text += u"\r\n";
    text += StringReplace(renames.Get(i), u"=", u" => ", 0);
  }
  bool dontAsk = false;
  const TModalResult answer =
      AskUserWithCheckBox(text, TMsgDlgType::mtConfirmation, mbYesNoCancel, kDontAskMeAgain, dontAsk);
  if (answer == mrYes) {
    if (dontAsk) replace->SetParamRenameMode(prmEnabled);
    return true;
  }
  // Unlike in ConfirmPropertyCompletion, Cancel does not abort: it means no for this time, and
  // only an explicit No can be remembered.
  if (answer == mrNo && dontAsk) replace->SetParamRenameMode(prmDisabled);
  return false;
}

// ---- helpers of the entity dialogs --------------------------------------------------------------------

void TModuleEditor::MemberMacros(TCodeItem* member, TStrings& macros) {
  // Cleared before the search, so a member outside any class leaves an empty list, not macros from
  // an earlier call.
  macros.Clear();
  TCodeItem* owner = member != nullptr ? member->Parent() : nullptr;
  while (owner != nullptr && !kClassLikeKinds.Contains(owner->Kind())) owner = owner->Parent();
  auto* classItem = dynamic_cast<TClassItem*>(owner);
  if (classItem == nullptr) return;
  String trimmed = String(classItem->Name());
  if (const std::shared_ptr<TIdentifierValidator> validator = classItem->GetIdentifierValidator())
    trimmed = StripGenericSuffix(*validator, trimmed);
  const String prefix = classItem->GetClassPrefix();
  // With the prefix T, TFoo becomes Foo. A name that consists of the prefix alone is kept, so the
  // macro does not end up empty.
  if (!prefix.empty() && trimmed.size() > prefix.size() && trimmed.starts_with(prefix)) trimmed.erase(0, prefix.size());
  macros.Add(u"Classname=" + String(classItem->Name()));
  macros.Add(u"TrimmedClassName=" + trimmed);
}

TCodeItem* TModuleEditor::DefaultRenameScopeItem(TCodeItem* item) {
  TCodeItems kinds;
  switch (Options().DefaultRenameScope()) {
    case rsClass:
      kinds = kClassLikeKinds;
      kinds.Include(ckEnum);
      break;
    case rsModule: kinds = TCodeItems{ckModule}; break;
    case rsMethod: kinds = TCodeItems{ckMethod}; break;
  }
  // The walk starts at the item itself, so an item that already has a wanted kind is its own
  // scope. When no ancestor fits, the item is returned.
  for (TCodeItem* walk = item; walk != nullptr; walk = walk->Parent()) {
    if (kinds.Contains(walk->Kind())) return walk;
  }
  return item;
}

void TModuleEditor::CollectIdentifiers(const TRect& range, TStringList& list) {
  TModuleItem* module = GetModuleItem();
  TSourceLanguage* language = module != nullptr ? module->GetLanguage() : nullptr;
  list.SetCaseSensitive(
      DefaultLanguageKind(module != nullptr ? module->GetLanguageKind() : TSourceLanguageKind::lanPascal) ==
      TSourceLanguageKind::lanCSharp);
  // A string list ignores duplicates only while it is sorted, so both settings are needed for each
  // identifier to appear once. Case sensitivity decides what counts as a duplicate.
  list.SetDuplicates(TDuplicates::dupIgnore);
  list.SetSorted(true);
  // Opened read-only and forced, so identifiers can be collected for a module type that cannot be
  // edited.
  TEditTransaction transaction(*this, true, true);
  TStringList text;
  const int last = std::min(range.Bottom, LineCount() - 1);
  for (int i = std::max(range.Top, 0); i <= last; ++i) {
    String line = GetLine(i);
    if (i == range.Bottom) line = line.substr(0, std::min(line.size(), static_cast<size_t>(std::max(range.Right, 0))));
    if (i == range.Top) {
      const size_t from = std::min(line.size(), static_cast<size_t>(std::max(range.Left, 0)));
      // The part left of the range is blanked out, not cut, so columns stay as in the editor. For
      // "foo := bar;" with Left 4 and Right 10 the line becomes four blanks and ":= bar", and only
      // bar is collected.
      line = String(from, u' ') + line.substr(from);
    }
    text.Add(line);
  }
  TPlainTextTokenizer tokenizer(text);
  // A range can begin or end in the middle of a string or comment, which must not stop the
  // collection.
  tokenizer.SetTolerateInvalid(true);
  for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
    if (kind != TTokenKind::Identifier) continue;
    if (language != nullptr && language->IsReservedWord(tokenizer.TokenText())) continue;
    list.Add(tokenizer.TokenText());
  }
}

void TModuleEditor::MarkDefaultNameLabel(TCodeItem* parent, TCodeItem* item, TControl& label) {
  bool mark = false;
  if (parent != nullptr && item != nullptr && !item->Name().empty() && item->Name().back() >= u'0' &&
      item->Name().back() <= u'9') {
    mark = true;
    for (int i = 0; i < parent->GetChildCount() && mark; ++i) {
      const TCodeItem* child = parent->GetChild(i);
      if (child == item || child->Kind() != item->Kind()) continue;
      const TSourceLanguage* language = child->GetLanguage();
      // Names are compared by the rules of the child's language; without one, upper and lower case
      // are treated as equal.
      if (language != nullptr ? language->CompareNames(child->Name(), item->Name()) == 0
                              : AnsiSameText(child->Name(), item->Name()))
        mark = false;
    }
  }
  if (mark) {
    label.SetFontColor(clRed);
    label.SetFontStyle(fsBold);
    if (label.Hint().empty()) label.SetHint(kDuplicateDefaultName);
    return;
  }
  // Going back to the parent's font undoes both colour and bold. The hint is cleared only if it is
  // the one set above, so a hint the dialog gave the label survives.
  label.SetParentFont(true);
  if (label.Hint() == kDuplicateDefaultName) label.SetHint(String());
}

}  // namespace qor

/*
 * Moves entities from parsed clipboard text into the edited C# module. PasteCSharpText classifies
 * the text, parses it into an import editor and picks a Paste function by copy kind; that function
 * settles the target, by a menu if need be, and the source. Apart from the two delegate choices,
 * which create an event or a method, the routes meet in InsertCandidates. It filters the entities,
 * renames clashing ones in the import text, and only then copies lines from there into the shared
 * editor buffer, so renames must precede copying. On an exception PasteCSharpText restores the
 * text it saved beforehand.
 */
#include "editing/csharp/transfer/CSharpPaste.h"

#include <algorithm>
#include <vector>

#include "codemodel/language/Classifiers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/csharp/transfer/CSharpImportEditor.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The kinds for which the menus offer to take in pasted types; other class-like kinds get no such
// entry.
bool IsClassOrStruct(const TCodeItem& item) { return item.Kind() == ckClass || item.Kind() == ckRecord; }

// A line for the message view; without one the text is the refusal.
void AddMessage(const String& text) {
  if (CSharpEditorHooks().AddMessage) {
    CSharpEditorHooks().AddMessage(text);
    return;
  }
  throw EQoToolsException(text);
}

// Reports a per-entity warning: it goes to the message view when there is
// one, and never stops the paste.
void Warn(const String& text) {
  if (CSharpEditorHooks().AddMessage) CSharpEditorHooks().AddMessage(text);
}

// The tag of the choice: the only one at once, several through the popup.
int ChooseDrop(const std::vector<TDropChoice>& choices) {
  // Separators do not count as choices, so one real entry beside a "-" is still taken without a
  // menu. The hook gets the full list, separators included.
  std::vector<TDropChoice> real;
  for (const TDropChoice& choice : choices) {
    if (choice.Caption != u"-") real.push_back(choice);
  }
  if (real.empty()) throw EQoToolsException(kNothingInserted);
  if (real.size() == 1) return real.front().Tag;
  const auto& choose = CSharpEditorHooks().ChooseDropOption;
  if (!choose) throw EQoToolsException(kPasteMenuNotAvailable);
  int tag = -1;
  // A dismissed menu leaves by exception, so no caller goes on to insert with a meaningless tag.
  if (!choose(choices, tag)) Abort();
  return tag;
}

String KindName(const TCodeItem& item) { return CodeItemKindDisplayName(item.Kind()); }

// The namespace around item, else the module.
TCodeItem* NamespaceOf(TCSharpModuleEditor& editor, TCodeItem& item) {
  // The walk starts at item itself, so a namespace yields itself and not the one around it.
  for (TCodeItem* walk = &item; walk != nullptr; walk = walk->Parent()) {
    if (walk->Kind() == ckNameSpace) return walk;
  }
  return editor.GetModuleItem();
}

// The item kinds that may be inserted into target. An empty set refuses everything, which is the
// result for an item that is neither module, namespace, enum nor class, and for a class without a
// classifier.
TCodeItems AllowedKinds(const TCodeItem& target) {
  if (target.Kind() == ckModule || target.Kind() == ckNameSpace) return kCSharpModuleContent;
  if (target.Kind() == ckEnum) return TCodeItems{ckEnumValue};
  const auto* classItem = dynamic_cast<const TClassItem*>(&target);
  if (classItem == nullptr) return {};
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  if (classifier == nullptr) return {};
  TCodeItems kinds = classifier->GetMemberKinds();
  // The range depends on the declaration order of the kinds: whatever lies from ckClass to
  // ckRecord is admitted as a nested type.
  if (classifier->SupportsNestedTypes()) kinds |= TCodeItems{ckDelegate, ckEnum} | TCodeItems::Range(ckClass, ckRecord);
  return kinds;
}

// Constructors, destructors and operators are left out when the target is an interface, even if
// the classifier's member kinds would admit them.
bool DroppedFromInterface(const TCodeItem& item) {
  const auto* proc = dynamic_cast<const TProcItem*>(&item);
  if (proc == nullptr) return false;
  const TMethodKind kind = proc->MethodKind();
  return kind == mkConstructor || kind == mkDestructor || kind == mkOperator;
}

std::vector<TCodeItem*> Candidates(const TCodeItem& target, const std::vector<TCodeItem*>& sources) {
  const TCodeItems allowed = AllowedKinds(target);
  const auto* targetClass = dynamic_cast<const TClassItem*>(&target);
  const bool intoInterface = targetClass != nullptr && targetClass->IsInterface();
  std::vector<TCodeItem*> candidates;
  for (TCodeItem* child : sources) {
    // Unlike sorting, which refuses the whole operation, pasting silently skips an entity that is
    // unplaced or badly formatted and goes on with the others.
    if (!allowed.Contains(child->Kind()) || child->LineNr() < 0 || child->GetBadFormat()) continue;
    // Keeps a using clause out when TUsesClause reports its unit as already used for this target.
    if (const auto* clause = dynamic_cast<const TUsesClause*>(child);
        clause != nullptr && TUsesClause::IsUnitUsedElsewhere(*clause, target))
      continue;
    if (intoInterface && DroppedFromInterface(*child)) continue;
    candidates.push_back(child);
  }
  return candidates;
}

// Three-way order by position in the text; the start position decides between items declared on
// the same line.
int ByLine(const TCodeItem* a, const TCodeItem* b) {
  if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr() ? -1 : 1;
  return a->ItemStartPos() < b->ItemStartPos() ? -1 : (a->ItemStartPos() > b->ItemStartPos() ? 1 : 0);
}

void InsertCandidates(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& target,
                      const std::vector<TCodeItem*>& sources) {
  TEditTransaction transaction(editor);
  // Must come before any insert line is worked out, as a block on one line has no line of its own
  // for a new member. This can already change the text, so the refusals below count on
  // PasteCSharpText to restore it.
  editor.SplitOneLineBlock(&target);
  std::vector<TCodeItem*> candidates = Candidates(target, sources);
  if (candidates.empty()) {
    // Implementing an interface can leave no members to copy; that counts as success, not as an
    // empty paste.
    if (import.InterfaceImplemented()) return;
    // With a message hook the text is shown and Abort ends the paste; without one AddMessage
    // throws and Abort is not reached.
    AddMessage(kNothingInserted);
    Abort();
  }
  SafeSort(candidates, ByLine);
  // From last to first, so a longer or shorter new name does not shift the declarations before it
  // that are still to be renamed.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    TCodeItem& candidate = **it;
    // Only a candidate the target would reject is handled here. One with an editable name gets a
    // unique name; any other is inserted as a duplicate with a warning.
    if (candidate.CanAddTo(&target)) continue;
    const String oldName = String(candidate.Name());
    if (candidate.IsNameEditable()) {
      const String newName = target.MakeUniqueName(oldName);
      Warn(Format(kRenamedDuplicate, {KindName(candidate), oldName, newName}));
      import.RenameItem(&candidate, oldName, newName);
    } else {
      Warn(Format(kDuplicateInserted, {KindName(candidate), oldName}));
    }
  }
  const TBlockBounds* bounds = target.BlockBounds();
  if (target.Kind() == ckModule) {
    editor.EditResult().MarkFocusModule();
  } else {
    editor.EditResult().SetFocusLine(target.LineNr());
  }
  // The lowest line at which a group may go in: the closing brace of the target, or the end of the
  // text for the module. It moves up with each inserted group.
  int lowest = target.Kind() != ckModule && bounds != nullptr ? bounds->EndLine : editor.LineCount();
  const TCSCompare compare = CSCompareFunc(CSharpEditorHooks().SortMode);
  // The line order breaks ties, so members of equal rank keep the sequence they had on the
  // clipboard.
  SafeSort(candidates, [&compare](const TCodeItem* a, const TCodeItem* b) {
    const int order = compare(a, b);
    return order != 0 ? order : ByLine(a, b);
  });
  const TStringList& text = import.Text();
  const int indent = editor.MemberIndent(&target);
  size_t end = candidates.size();
  // Each round takes one group of equal rank as the half-open range from begin to end. With ranks
  // 1, 2, 2, 3 the rounds take index 3, then 1 to 2, then 0. Grouping uses compare alone, without
  // the line tie-break.
  while (end > 0) {
    size_t begin = end - 1;
    while (begin > 0 && compare(candidates[begin - 1], candidates[end - 1]) == 0) --begin;
    TStringList& buffer = editor.Buffer();
    buffer.Clear();
    std::vector<int> starts;
    for (size_t i = begin; i < end; ++i) {
      const TCodeItem& member = *candidates[i];
      TStringList lines;
      // Clamped at both ends, so a start line below 0 or a last line past the text reads no line
      // that does not exist.
      for (int line = std::max(0, member.GetStartLine()); line <= member.GetLastLine() && line < text.Count(); ++line)
        lines.Add(text.Get(line));
      // Removes the indent the member had at its source but keeps the relative one; the target's
      // indent is put on the whole buffer further down.
      RemoveCommonIndent(lines, editor.Options().BlockIndention());
      if (member.Kind() != ckUses && member.Kind() != ckField) buffer.Add(String());
      // The declaration's offset in the buffer, past any lines above it that belong to the member.
      // With one empty line in the buffer, a start line of 10 and LineNr 12, it is 1 + 2 = 3. It
      // must be taken before the lines are added.
      starts.push_back(buffer.Count() + (member.LineNr() - std::max(0, member.GetStartLine())));
      for (int line = 0; line < lines.Count(); ++line) buffer.Add(lines.Get(line));
    }
    IndentLines(buffer, indent);
    // The limit keeps this group above the one inserted before it, even if MemberInsertLine
    // answers a lower place.
    const int at = std::min(lowest, editor.MemberInsertLine(target, *candidates[begin]));
    // No empty line right below an opening brace or another empty line; one
    // between the last member with a body and the member below it.
    const String above = at > 0 ? Trim(editor.GetLine(at - 1)) : String();
    if (buffer.Count() > 0 && IsBlankText(buffer.Get(0)) && (at == 0 || above.empty() || above.ends_with(u"{"))) {
      buffer.Delete(0);
      // The dropped line moves every declaration up by one: an offset of 3 becomes 2.
      for (int& start : starts) --start;
    }
    const TCodeItemKind lastKind = candidates[end - 1]->Kind();
    const String below = Trim(editor.GetLine(at));
    if (lastKind != ckUses && lastKind != ckField && at < editor.LineCount() && !below.empty() && below != u"}")
      buffer.Add(String());
    // Touches leading white space only, so the offsets in starts still hold.
    ConvertLinesLeadingWhiteSpace(buffer, editor.Options().BlockIndention(), editor.Options().UseTabs());
    editor.InsertBuffer(nullptr, at, false);
    lowest = at;
    for (const int start : starts) editor.EditResult().AddSelectedLine(at + start);
    end = begin;
  }
}

std::vector<TCodeItem*> ChildrenOf(const TCodeItem& item) {
  std::vector<TCodeItem*> children;
  for (int i = 0; i < item.GetChildCount(); ++i) children.push_back(item.GetChild(i));
  return children;
}

TCodeItem& Module(TCSharpModuleEditor& editor) { return *editor.GetModuleItem(); }

}  // namespace

void InsertEntitiesFrom(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& target,
                        TCodeItem& source) {
  InsertCandidates(editor, import, target, ChildrenOf(source));
}

void PasteIntoClassifier(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item) {
  TCodeItem* target = &item;
  if (target->Kind() == ckEnum) target = editor.TypeContainer(target);
  if (auto* classItem = dynamic_cast<TClassItem*>(target); classItem != nullptr && IsClassLikeKind(target->Kind())) {
    // Has to run before the children are listed, because it adapts the pasted type to the target
    // and names the item whose children are to be inserted.
    TClassItem& source = import.PrepareTypeFor(*classItem);
    InsertEntitiesFrom(editor, import, *target, source);
    return;
  }
  InsertEntitiesFrom(editor, import, *target, import.FirstType());
}

void PasteNamespace(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item) {
  TCodeItem::TCodeItemList namespaces;
  import.Module().GetItems(namespaces, TCodeItems{ckNameSpace}, true);
  if (namespaces.empty()) throw EQoToolsException(kNoNamespaceOnClipboard);
  // Only the first namespace found is pasted.
  TCodeItem& pasted = *namespaces.front();
  TCodeItem* target = editor.TypeContainer(&item);
  std::vector<TDropChoice> choices;
  // Tags 0, 1 and 2 are offered only when the target or its parent exists, and the switch below
  // dereferences them on that ground. The tag, not the position in the menu, ties an entry to its
  // case, so the two must change together.
  if (target != nullptr && target->Kind() != ckModule) {
    choices.push_back({Format(kAddAsNestedNamespace, {target->Name()}), 1});
    choices.push_back({Format(kAddEntitiesToNamespace, {target->Name()}), 0});
    if (target->Parent() != nullptr && target->Parent()->Kind() == ckNameSpace)
      choices.push_back({Format(kAddAsNestedNamespace, {target->Parent()->Name()}), 2});
  }
  if (IsClassOrStruct(item) && TCSharpImportEditor::HasTypes(pasted))
    choices.push_back({Format(kAddTypesTo, {KindName(item), item.Name()}), 4});
  choices.push_back({Format(kAddNamespaceToModule, {pasted.Name()}), 3});
  switch (ChooseDrop(choices)) {
    case 0: InsertEntitiesFrom(editor, import, *target, pasted); break;
    // Passes the namespace itself as the one candidate, while case 0 passes its children.
    case 1: InsertCandidates(editor, import, *target, {&pasted}); break;
    case 2: InsertCandidates(editor, import, *target->Parent(), {&pasted}); break;
    case 3: InsertCandidates(editor, import, Module(editor), {&pasted}); break;
    case 4: InsertEntitiesFrom(editor, import, item, pasted); break;
    default: break;
  }
}

void PasteModuleEntities(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item) {
  TCodeItem& pastedModule = import.Module();
  int tag = -1;
  // No menu here: the kind of item alone decides. A module takes everything, a namespace takes the
  // entities, and a class gets the members of the first type container.
  if (editor.PastingPrototype() || item.Kind() == ckModule || item.Kind() == ckNameSpace) {
    if (item.Kind() == ckModule) {
      tag = 3;
    } else if (item.Kind() == ckNameSpace) {
      tag = 1;
    } else if (IsClassLikeKind(item.Kind())) {
      tag = 2;
    } else {
      throw EQoToolsException(Format(kNotImplemented, {kCSharpPastingIntoThisContent}));
    }
  } else {
    std::vector<TDropChoice> choices;
    if (IsClassLikeKind(item.Kind()) && import.SingleDelegate() != nullptr) {
      choices.push_back({kCreateEvent, 4});
      choices.push_back({kCreateEventHandler, 5});
      choices.push_back({u"-", -1});
    }
    if (IsClassOrStruct(item) && import.HasTypesAnywhere(pastedModule))
      choices.push_back({Format(kAddTypesTo, {KindName(item), item.Name()}), 2});
    if (TCodeItem* ns = NamespaceOf(editor, item); ns != nullptr && ns->Kind() != ckModule)
      choices.push_back({Format(kAddEntitiesToNamespace, {ns->Name()}), 1});
    // Offered without condition, so this menu is never empty.
    choices.push_back({kAddEntitiesToModule, 3});
    tag = ChooseDrop(choices);
  }
  switch (tag) {
    case 1: {
      TCodeItem* ns = item.Kind() == ckNameSpace ? &item : NamespaceOf(editor, item);
      InsertEntitiesFrom(editor, import, *ns, pastedModule);
      break;
    }
    case 2: {
      TCodeItem* holder = import.FirstTypeContainer();
      if (holder == nullptr) throw EQoToolsException(kNoTypeToCopy);
      InsertEntitiesFrom(editor, import, item, *holder);
      break;
    }
    case 3: InsertEntitiesFrom(editor, import, Module(editor), pastedModule); break;
    case 4:
    case 5: {
      // The reference cast would throw on anything but a TClassItem; tags 4 and 5 are offered only
      // for class-like items with a single delegate on the clipboard.
      auto& classItem = dynamic_cast<TClassItem&>(item);
      auto* delegate = dynamic_cast<TDelegateItem*>(import.SingleDelegate());
      if (tag == 4) {
        AddEvent(editor, classItem, String(), delegate);
      } else {
        AddMethod(editor, classItem, String(), delegate);
      }
      break;
    }
    default: break;
  }
}

void PasteTypes(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item) {
  // Used for the captions only. What is inserted are the children of the whole pasted module, so
  // several copied types go in together under the name of the first.
  const TCodeItem& type = import.FirstItemOfKinds(kClassLikeKinds | TCodeItems{ckEnum});
  const String described = Format(u"%s %s", {KindName(type), type.Name()});
  std::vector<TDropChoice> choices;
  if (IsClassOrStruct(item)) choices.push_back({Format(kAddAsNestedType, {described, KindName(item), item.Name()}), 0});
  TCodeItem* ns = NamespaceOf(editor, item);
  if (ns != nullptr && ns->Kind() != ckModule)
    choices.push_back({Format(kAddTypeToNamespace, {described, ns->Name()}), 1});
  // Together the conditions leave a single choice on a module (tag 2) or a namespace (tag 1),
  // which is then taken without a menu. On a class inside a namespace all three places are
  // offered.
  if (item.Kind() != ckNameSpace) choices.push_back({Format(kAddTypeToModule, {described}), 2});
  switch (ChooseDrop(choices)) {
    case 0: InsertEntitiesFrom(editor, import, item, import.Module()); break;
    case 1: InsertEntitiesFrom(editor, import, *ns, import.Module()); break;
    case 2: InsertEntitiesFrom(editor, import, Module(editor), import.Module()); break;
    default: break;
  }
}

void PasteCSharpText(TCSharpModuleEditor& editor, TCodeItem* item, TCodeItem* container,
                     TPastePrototypeSettings* settings, TStrings& lines) {
  if (container == nullptr) return;
  ConvertLinesLeadingWhiteSpace(lines, editor.Options().BlockIndention(), editor.Options().UseTabs());
  (void)DefaultPasteSettings(settings);
  if (!IsContainerKind(container->Kind())) editor.RaiseNotImplemented(kCSharpPastingIntoThisContent);
  // Classified before the transaction opens, so text that is refused here leaves the module
  // untouched.
  const TEntityCopyKind copyKind = CheckPasteBuffer(editor, lines);
  if (item == nullptr) item = container;
  TEditTransaction transaction(editor);
  TStrings* text = transaction.Lines();
  // A full copy of the text for the catch block. The transaction is declared outside the try, so
  // it is still open while the text is put back.
  TStringList before;
  if (text != nullptr) before.Assign(*text);
  try {
    TCSharpImportEditor import(&lines, editor);
    switch (copyKind) {
      case eckClass:
        // With the caret on the container itself, or directly in a module or namespace, a copied
        // class is added as a type; on a member inside a classifier its members are merged into
        // that classifier.
        if (item == container || container->Kind() == ckModule || container->Kind() == ckNameSpace) {
          PasteTypes(editor, import, *item);
        } else {
          PasteIntoClassifier(editor, import, *container);
        }
        break;
      case eckMembers: PasteIntoClassifier(editor, import, IsContainerKind(item->Kind()) ? *item : *container); break;
      case eckModule: PasteModuleEntities(editor, import, IsContainerKind(item->Kind()) ? *item : *container); break;
      case eckNamespace: PasteNamespace(editor, import, *item); break;
      case eckEnum: PasteTypes(editor, import, *item); break;
      default: editor.RaiseNotImplemented({});
    }
  } catch (...) {
    // An exception that came before any write, such as a dismissed menu, leaves the text equal,
    // and nothing is rewritten.
    if (text != nullptr && text->Text() != before.Text()) {
      editor.Buffer().Assign(before);
      // Replacing needs at least one existing line; if the text has become empty the saved lines
      // are inserted instead.
      if (text->Count() > 0) {
        editor.ReplaceLines(nullptr, 0, false, text->Count());
      } else {
        editor.InsertBuffer(nullptr, 0, false);
      }
    }
    // The original exception goes on to the caller after the restore.
    throw;
  }
}

}  // namespace qor

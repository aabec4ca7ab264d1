/*
 * Changes modifiers, visibility, static kind or declared type for a whole selection of C#
 * entities. The modifier operations differ only in the modifiers and mask they hand to
 * ApplyModifiers, which edits the source text and then the model item; ChangeType sets the type on
 * the model first and has the editor rewrite the declaration from it. Both reduce the selection to
 * distinct entities sorted by line and work from the last one up, inside an edit transaction. An
 * entity whose modifiers cannot be changed is reported and passed over, while an unsuitable one in
 * ChangeType stops the operation before anything is written.
 */
#include "editing/csharp/entities/CSharpModifiers.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "codemodel/csharp/CSharpEditInfo.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/dialogs/DesignerChecks.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The entities of the list (no nullptr, each once), by line.
std::vector<TCodeItem*> ByLine(const TEntityList& list) {
  std::vector<TCodeItem*> items;
  for (TCodeItem* item : list) {
    if (item != nullptr && std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }
  // The comparator returns a three-way difference, not a less-than result. Entities without a line
  // (negative) come first, so the callers' backward loops reach them last.
  SafeSort(items, [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  return items;
}

void AddMessage(const String& text) {
  if (CSharpEditorHooks().AddMessage) CSharpEditorHooks().AddMessage(text);
}

const TCSharpLanguage& Language(const TCodeItem& item) {
  if (const auto* language = dynamic_cast<const TCSharpLanguage*>(item.GetLanguage())) return *language;
  return *CSharpLanguage();
}

// The property's state field: the field its name gives by the preferences,
// in its class.
TCodeItem* StateFieldOf(TCodeItem& property) {
  // The field is looked up by name at each call, so a property without a matching field in its
  // class gives nullptr.
  auto* item = dynamic_cast<TPropertyItem*>(&property);
  if (item == nullptr || property.Parent() == nullptr) return nullptr;
  return property.Parent()->FindChild(item->StateFieldNameFor(), TCodeItems{ckField});
}

bool IsStructor(const TCodeItem& item) {
  const auto* method = dynamic_cast<const TMethodItem*>(&item);
  return method != nullptr && (method->MethodKind() == mkConstructor || method->MethodKind() == mkDestructor);
}

// Who may reach what the modifiers declare, as bits: 1 the assembly, 2 the
// descendants, 4 everyone (private none, protected internal 1 | 2).
int AccessDomain(TCSModifiers modifiers) {
  if (modifiers.Contains(csPublic)) return 7;
  return (modifiers.Contains(csInternal) ? 1 : 0) | (modifiers.Contains(csProtected) ? 2 : 0);
}

// A member is at most as accessible as its type.
bool WithinTypeAccess(TCSModifiers member, TCSModifiers type) {
  // True when the member reaches nobody its type does not. A protected internal member (3) of an
  // internal type (1) leaves bit 2 over and fails; a private member (0) passes with any type.
  return (AccessDomain(member) & ~AccessDomain(type)) == 0;
}

// The type a member's declaration names ("Entry[]" and "Store.Entry" name
// Entry), when it is a type nested in the member's class or a class around
// it.
const TCodeItem* NestedTypeOf(const TCodeItem& item) {
  String type;
  if (const auto* member = dynamic_cast<const TMemberItem*>(&item)) type = member->GetDataName();
  if (const auto* delegate = dynamic_cast<const TDelegateItem*>(&item)) type = delegate->GetDataName();
  // The suffix is cut before the qualifier: "A.List<B.Entry>" becomes "A.List" and then "List".
  // Searching for the last dot first would leave "Entry>".
  const size_t end = type.find_first_of(u"[<?");
  if (end != String::npos) type.resize(end);
  // "Outer.Inner" names Inner.
  if (const size_t dot = type.rfind(u'.'); dot != String::npos) type.erase(0, dot + 1);
  type = Trim(type);
  if (type.empty()) return nullptr;
  const TCodeItems typeKinds = kClassLikeKinds | TCodeItems{ckEnum, ckDelegate};
  // Goes outward from the member's own class, so the innermost type of that name wins, and stops
  // at the first parent that is not class-like. A delegate is never taken for its own return type.
  for (const TCodeItem* walk = item.Parent(); walk != nullptr && IsClassLikeKind(walk->Kind()); walk = walk->Parent()) {
    if (const TCodeItem* nested = walk->FindChild(type, typeKinds); nested != nullptr && nested != &item) return nested;
  }
  return nullptr;
}

}  // namespace

// Only the modifiers in mask can change: "public static" with an access mask and private requested
// becomes "private static".
void ApplyModifiers(TCSharpModuleEditor& editor, TCSModifiers modifiers, TCSModifiers mask, const TEntityList& list) {
  TEditTransaction transaction(editor);
  std::vector<TCodeItem*> items = ByLine(list);
  // From the bottom up, so that an edit cannot shift the lines of entities still waiting above it.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    TCodeItem& item = **it;
    TCSharpEditInfo info;
    // An entity that cannot be located in the text is reported and the rest still go ahead, so a
    // selection may end up partly changed. The null test must stay ahead of the dereference of
    // Lines().
    if (item.LineNr() < 0 || editor.Lines() == nullptr || !GetCSharpEditInfo(info, &item, *editor.Lines())) {
      AddMessage(Format(kModifiersSkipped, {CodeItemKindDisplayName(item.Kind()), item.Name()}));
      continue;
    }
    const TCSModifiers old = item.GetCSModifiers();
    TCSModifiers now = (old - mask) | (modifiers & mask);
    item.FilterCSModifiers(now);
    // Compared after filtering, so a request that the filter undoes neither touches the text nor
    // selects the line.
    if (now == old) continue;
    // A member may not be more accessible than its type: the compiler
    // refuses it.
    if (const TCodeItem* type = NestedTypeOf(item); type != nullptr && !WithinTypeAccess(now, type->GetCSModifiers())) {
      AddMessage(
          Format(kModifiersTypeLessAccessible, {CodeItemKindDisplayName(item.Kind()), item.Name(), type->Name()}));
      continue;
    }
    const String text = Language(item).GetModifiersText(now);
    if (info.HasModifiersRange()) {
      const TCSharpRange& range = info.ModifiersRange();
      // The blank after the old modifiers lies outside the replaced range, hence the trimmed text.
      // The insertion below uses the text untrimmed, because there it needs its own separator from
      // the declaration.
      ReplaceTextRange(editor, &item, TTextRange{range.StartLine, range.StartCol, range.EndLine, range.EndCol}, false,
                       TrimRight(text));
    } else {
      const TCSharpRange& decl = info.DeclRange();
      const int line = info.HasDeclRange() ? decl.StartLine : item.LineNr();
      const int column = info.HasDeclRange() ? decl.StartCol : item.ItemStartPos();
      ReplaceTextRange(editor, &item, TTextRange{line, column, line, column}, false, text);
    }
    // The model follows the text here, so that later checks and edits see the new modifiers.
    item.SetCSModifiers(now);
    editor.EditResult().AddSelectedLine(item.LineNr());
  }
}

void ChangeModifiers(TCSharpModuleEditor& editor, const TEntityList& list) {
  const auto& dialog = CSharpEditorHooks().EditModifiers;
  if (!dialog) throw EQoToolsException(kModifiersDialogNotAvailable);
  // The dialog gets the class kind of the first entity's parent; clClass stands in when the list
  // is empty or that parent is not a class item.
  TClassKind kind = clClass;
  if (!list.empty() && list.front() != nullptr) {
    if (const auto* parent = dynamic_cast<const TClassItem*>(list.front()->Parent())) kind = parent->ClassKind();
  }
  TEditTransaction transaction(editor);
  TCSModifiers modifiers;
  TCSModifiers mask;
  if (!dialog(kind, modifiers, mask)) return;
  ApplyModifiers(editor, modifiers, mask, list);
}

void ChangeVisibility(TCSharpModuleEditor& editor, const TEntityList& list, TVisibility visibility) {
  // The mask covers all access modifiers, so going from protected internal to private leaves
  // neither old word behind.
  ApplyModifiers(editor, CSModifiersFromVisibility(visibility) & kCSAccessModifiers, kCSAccessModifiers, list);
}

void SetFieldKind(TCSharpModuleEditor& editor, const TEntityList& list, TFieldKind kind) {
  // Empty modifiers under a static mask take the word away. Any kind other than these two changes
  // nothing.
  if (kind == fkInstance) ApplyModifiers(editor, TCSModifiers{}, TCSModifiers{csStatic}, list);
  if (kind == fkStatic) ApplyModifiers(editor, TCSModifiers{csStatic}, TCSModifiers{csStatic}, list);
}

void ChangeType(TCSharpModuleEditor& editor, const TEntityList& list, const String& typeName) {
  if (list.empty()) return;
  const String voidType = u"void";
  const bool isVoid = typeName == voidType;
  // Both checks go through the whole list before the transaction opens, so one unsuitable entity
  // leaves every declaration as it was. Methods and delegates may become void.
  for (const TCodeItem* item : list) {
    if (item == nullptr) continue;
    const TCodeItemKind kind = item->Kind();
    if (isVoid && (kind == ckField || kind == ckProperty || kind == ckEvent))
      throw EQoToolsException(Format(kVoidNotAssignable, {CodeItemKindDisplayName(kind)}));
  }
  for (const TCodeItem* item : list) {
    if (item != nullptr && IsStructor(*item)) throw EQoToolsException(kNoReturnTypeForStructors);
  }
  TEditTransaction transaction(editor);
  TEntityList targets;
  for (TCodeItem* item : list) {
    if (item == nullptr) continue;
    targets.push_back(item);
    if (item->Kind() == ckProperty) {
      // The state field goes along so that it keeps the same type as its property. If it was
      // selected as well, ByLine drops the duplicate.
      if (TCodeItem* field = StateFieldOf(*item)) targets.push_back(field);
    }
  }
  std::vector<TCodeItem*> items = ByLine(targets);
  // ByLine has already removed null entries, so the item can be used directly. Children of a
  // property are left out, since their type comes from the property.
  std::erase_if(items, [](const TCodeItem* item) {
    const TCodeItemKind kind = item->Kind();
    const bool typed =
        kind == ckDelegate || kind == ckField || kind == ckMethod || kind == ckProperty || kind == ckEvent;
    return !typed || (item->Parent() != nullptr && item->Parent()->Kind() == ckProperty) || item->GetBadFormat() ||
           item->LineNr() < 0;
  });
  TEntityList checked(items.begin(), items.end());
  // Runs on the final list, state fields included, and before the first declaration is changed.
  CheckSelectionForDesigner(editor, checked, doParameters);
  for (auto it = checked.rbegin(); it != checked.rend(); ++it) {
    TCodeItem& item = **it;
    if (auto* member = dynamic_cast<TMemberItem*>(&item)) {
      if (member->GetDataName() == typeName) continue;
      member->SetDataName(typeName);
    } else if (auto* delegate = dynamic_cast<TDelegateItem*>(&item)) {
      if (delegate->GetDataName() == typeName) continue;
      delegate->SetDataName(typeName);
    } else {
      continue;
    }
    // UpdateDeclaration is given only the item, so the new type has to be set on it beforehand.
    editor.UpdateDeclaration(item);
    editor.EditResult().AddSelectedLine(item.LineNr());
  }
}

}  // namespace qor

/*
 * Turns code items into explorer rows and puts rows and Pascal members in order. SetItem resets a
 * row through Start, then fills images and group from the kind tables or by hand, and Compare
 * later reads the visibility image and group as sort keys. Sort may first rewrite groups or move
 * accessor rows to side_, and brings those rows back after sorting, so these steps depend on their
 * order. A second path sorts bare TCodeItem pointers with TMemberOrderRule, using the same group
 * numbers but the items' own visibility; PascalDefaultSort drives it from the user's options.
 */
#include "explorer/views/DisplayCache.h"

#include <algorithm>
#include <span>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "explorer/filters/CodeItemKinds.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr int kPascalVisibilityImage = 14;  // scDefault; scAutomated is 21
constexpr int kCSharpVisibilityImage = 65;

// Reduces a difference to -1, 0 or 1, for example -7 to -1, so comparison results have one form
// whichever key produced them.
int Sign(int value) { return (value > 0) - (value < 0); }

// A null pointer or an item of another class gives nullptr, so callers need to test only the
// result.
const TProcItem* AsRoutine(const TCodeItem* item) { return dynamic_cast<const TProcItem*>(item); }

// An item that is not a TMethodItem counts as bkStatic. Callers that start from a row must check
// Item for null first, because this takes a reference.
TBindingKind BindingOf(const TCodeItem& item) {
  const auto* method = dynamic_cast<const TMethodItem*>(&item);
  return method != nullptr ? method->GetBindingKind() : bkStatic;
}

bool IsStaticOrClassMethod(const TProcItem& routine) {
  return routine.HasDirective(pdStatic) || routine.HasDirective(pdClassMethod);
}

// Neither read nor write 42, write only 40, read only 39, both 41.
int AccessImage(const TPropertyItem& property) {
  const bool read = !property.ReadSpecView().empty();
  const bool write = !property.WriteSpecView().empty();
  if (read && write) return 41;
  if (read) return 39;
  if (write) return 40;
  return 42;
}

// Members of a dispinterface are judged by their readonly and writeonly directives, not by their
// read and write parts, and get no override variant. Elsewhere an override adds 4: a read and
// write property goes from 41 to 45, a read only one from 39 to 43.
int PascalAccessImage(const TPropertyItem& property) {
  if (property.Parent() != nullptr && property.Parent()->Kind() == ckDispInterface) {
    if (property.HasPropertyDirective(prReadOnly)) return 39;
    if (property.HasPropertyDirective(prWriteOnly)) return 40;
    return 41;
  }
  return AccessImage(property) + (property.HasPropertyDirective(prOverride) ? 4 : 0);
}

// Chosen in two steps: first by binding, with abstract taking precedence, then corrected by method
// kind. Constructors and destructors get their own image only when the binding is bkStatic, so a
// virtual one keeps the image of its binding; an operator is 38 whatever its binding.
int PascalRoutineImage(const TProcItem& routine) {
  const TBindingKind binding = BindingOf(routine);
  int image;
  if (routine.HasDirective(pdAbstract)) {
    image = 33;
  } else {
    image = 31 + binding;
    // Runs after the binding image is set because class and static methods have the same bkStatic
    // binding as plain ones and differ only by directive.
    if (binding == bkStatic && IsStaticOrClassMethod(routine)) image = 56;
  }
  switch (routine.MethodKind()) {
    case mkConstructor:
      if (binding == bkStatic) image = IsStaticOrClassMethod(routine) ? 59 : 60;
      break;
    case mkDestructor:
      if (binding == bkStatic) image = 58;
      break;
    case mkOperator: image = 38; break;
    default: break;
  }
  return image;
}

// The order of the tests is the precedence: static, then abstract, then sealed, then the binding.
// Unlike the Pascal rule, the switch below replaces that result for each destructor, operator and
// constructor without looking at the binding, so a static constructor ends as 59 and not 56.
int CSharpRoutineImage(const TProcItem& routine) {
  int image;
  if (routine.HasDirective(pdStatic))
    image = 56;
  else if (routine.HasDirective(pdAbstract))
    image = 33;
  else if (routine.HasDirective(pdSealed))
    image = 77;
  else
    image = 31 + BindingOf(routine);
  switch (routine.MethodKind()) {
    case mkDestructor: image = 58; break;
    case mkOperator: image = 38; break;
    case mkConstructor: image = IsStaticOrClassMethod(routine) ? 59 : 60; break;
    default: break;
  }
  return image;
}

// Shared by both languages. The visibility image set by Start stays. Constants and resource
// strings share image 57 but not a group: FieldGroupOf puts a constant in 7 and a resource string
// in 8.
void FillField(TCacheItem& row, const TCodeItem& item) {
  row.KindImage = 22;
  row.Group = FieldGroupOf(item);
  if (const auto* field = dynamic_cast<const TFieldItem*>(&item)) {
    if (field->FieldKind() == fkConst || field->FieldKind() == fkResourceString) row.KindImage = 57;
    if (field->FieldKind() == fkStatic) row.InfoImage = 56;
  }
}

// Walks the whole parent chain and does not stop at a parent that is no routine. A procedure
// inside a procedure that is itself inside a method gives 2; one directly in the module gives 0.
int EnclosingRoutines(const TCodeItem& item) {
  int count = 0;
  for (const TCodeItem* p = item.Parent(); p != nullptr; p = p->Parent())
    if (IsRoutineKind(p->Kind())) ++count;
  return count;
}

// The kinds a language shows with their kind's image (CodeItemKindImageIndex)
// and in a group, besides those SetPascalItem and SetCSharpItem fill by
// hand; a row of any other kind has no kind image and no visibility image.
// KeepsVisibility: the item's visibility image stays.
struct TKindRule {
  TCodeItemKind Kind;
  uint8_t Group;
  bool KeepsVisibility;
};

// Procedures, fields and module sections are left out because SetPascalItem returns for them
// before the table is searched. For methods the group here is provisional: RoutineGroupOf replaces
// it afterwards.
constexpr TKindRule kPascalKindRules[] = {
    {ckModule, kind_group::kClass, true},
    {ckUses, kind_group::kUses, true},
    {ckDelegate, kind_group::kDelegate, true},
    {ckFunctionPointer, kind_group::kDelegate, true},
    {ckMethodReference, kind_group::kDelegate, true},
    {ckUnhandledType, kind_group::kEnum, true},
    {ckClass, kind_group::kClass, true},
    {ckInterface, kind_group::kClass, true},
    {ckRecord, kind_group::kClass, true},
    {ckObject, kind_group::kClass, true},
    {ckDispInterface, kind_group::kClass, true},
    {ckHelper, kind_group::kClass, true},
    {ckRecordHelper, kind_group::kClass, true},
    {ckMethod, kind_group::kRoutine, true},
    {ckMethodImpl, kind_group::kRoutine, true},
    {ckProperty, kind_group::kProperty, true},
    {ckEvent, kind_group::kEvent, true},
    {ckResClause, kind_group::kResClause, true},
    {ckVariantSection, kind_group::kRoutine, true},
};
// Entries with false get a kind image and a group but lose the visibility image, so a namespace
// row ends with VisibilityImage -1.
constexpr TKindRule kCSharpKindRules[] = {
    {ckModule, kind_group::kClass, true},      {ckUses, kind_group::kUses, false},
    {ckDelegate, kind_group::kDelegate, true}, {ckNameSpace, kind_group::kNameSpace, false},
    {ckEnum, kind_group::kEnum, true},         {ckEnumValue, kind_group::kConst, false},
    {ckClass, kind_group::kClass, true},       {ckInterface, kind_group::kClass, true},
    {ckRecord, kind_group::kClass, true},      {ckMethod, kind_group::kRoutine, true},
    {ckProperty, kind_group::kProperty, true}, {ckEvent, kind_group::kEvent, true},
};

// Needs a row already reset by Start: when no rule matches, only the visibility image is cleared
// here, and the kind image of -1 and the group kRoutine are what Start left. False tells the
// caller to stop filling the row.
bool ApplyKindRule(TCacheItem& row, std::span<const TKindRule> rules, TCodeItemKind kind) {
  const auto rule = std::find_if(rules.begin(), rules.end(), [kind](const TKindRule& r) { return r.Kind == kind; });
  if (rule == rules.end()) {
    row.VisibilityImage = -1;
    return false;
  }
  row.KindImage = CodeItemKindImageIndex(kind);
  row.Group = rule->Group;
  if (!rule->KeepsVisibility) row.VisibilityImage = -1;
  return true;
}

}  // namespace

// For a method implementation without a declaration the group comes from its own method kind.
uint8_t RoutineGroupOf(const TCodeItem& item) {
  const auto* routine = AsRoutine(&item);
  if (routine == nullptr) return kind_group::kRoutine;
  switch (routine->MethodKind()) {
    case mkConstructor: return kind_group::kConstructor;
    case mkDestructor: return kind_group::kDestructor;
    case mkOperator: return kind_group::kOperator;
    default: return kind_group::kRoutine;
  }
}

uint8_t FieldGroupOf(const TCodeItem& item) {
  const auto* field = dynamic_cast<const TFieldItem*>(&item);
  if (field == nullptr) return kind_group::kRoutine;
  switch (field->FieldKind()) {
    case fkStatic: return kind_group::kStaticField;
    case fkConst: return kind_group::kConst;
    default: return kind_group::kField;
  }
}

// ---- rows ----------------------------------------------------------------------------

void TCacheItem::Start(TCodeItem* item, int visibilityBase) {
  Item = item;
  Group = kind_group::kRoutine;
  KindImage = -1;
  InfoImage = -1;
  IsChild = false;
  NestLevel = 0;
  // The base shifts the visibility into the image range of the language: a visibility of value 2
  // gives 16 in Pascal and 67 in C#. Rows filled with the same base therefore differ by exactly
  // their visibility difference, which Compare relies on.
  VisibilityImage = item != nullptr ? item->Visibility() + visibilityBase : -1;
  Caption = item != nullptr ? item->GetDisplayText() : String();
  Name = item != nullptr ? item->Name() : String();
  Favorite = item != nullptr && item->GetFavorite();
}

void TCacheItem::SetItem(TCodeItem* item, TSourceLanguageKind language) {
  if (language == TSourceLanguageKind::lanCSharp)
    SetCSharpItem(item);
  else
    SetPascalItem(item);
}

void TCacheItem::SetPascalItem(TCodeItem* item) {
  if (item != nullptr && item->Kind() == ckMethodImpl) {
    // The row then refers to the declaration: Item, caption and name come from it, and IndexOfItem
    // finds the row by the declaration, not by the implementation that was passed in. An
    // implementation without a declaration falls through and is shown by itself.
    if (const auto* impl = AsRoutine(item); impl != nullptr && impl->DeclRef() != nullptr) {
      SetPascalItem(impl->DeclRef());
      return;
    }
  }
  Start(item, kPascalVisibilityImage);
  if (item == nullptr) return;
  const TCodeItemKind kind = item->Kind();
  switch (kind) {
    case ckModuleSection:
      // Group 0 is the lowest, so sections lead when sorting by kind. The images 16 and 19 also
      // act as sort keys: 16 comes first normally, and ReverseVisibility brings the public section
      // with 19 to the front.
      Group = 0;
      VisibilityImage = item->Visibility() == scPublic ? 19 : 16;
      return;
    case ckProcedure: {
      const auto* routine = AsRoutine(item);
      const int nesting = EnclosingRoutines(*item);
      // Nesting wins over the routine's kind, so a local function gets 30 and not 29. The group
      // remains the kRoutine set by Start.
      if (nesting > 0)
        KindImage = 30;
      else if (routine != nullptr && IsFunctionLikeKind(routine->MethodKind()))
        KindImage = 29;
      else
        KindImage = 28;
      InfoImage = KindImage;
      if (nesting > 0) {
        // A local routine has no visibility to show. As a sort key, -1 comes before the Pascal
        // images, which start at 14.
        VisibilityImage = -1;
        IsChild = true;
        NestLevel = nesting;
      }
      return;
    }
    case ckField: FillField(*this, *item); return;
    default: break;
  }
  if (!ApplyKindRule(*this, kPascalKindRules, kind)) return;
  switch (kind) {
    case ckModule:
      // Replaces only the caption. Name stays empty for an unnamed module, so FindByName does not
      // find it under the word module.
      if (Caption.empty()) Caption = u"module";
      break;
    case ckMethod:
    case ckMethodImpl:
      // Refines the table's group 16, for example to 13 for a constructor, so that constructors
      // and destructors sort ahead of other routines by kind.
      Group = RoutineGroupOf(*item);
      if (const auto* routine = AsRoutine(item)) InfoImage = PascalRoutineImage(*routine);
      break;
    case ckProperty:
    case ckEvent:
      if (const auto* property = dynamic_cast<const TPropertyItem*>(item)) InfoImage = PascalAccessImage(*property);
      break;
    // Always shows the base image 14, whatever visibility the item reports.
    case ckVariantSection: VisibilityImage = kPascalVisibilityImage; break;
    default: break;
  }
}

// Takes the item as it is, with no step from an implementation to its declaration, and returns
// early for fields, which the kind table does not list.
void TCacheItem::SetCSharpItem(TCodeItem* item) {
  Start(item, kCSharpVisibilityImage);
  if (item == nullptr) return;
  const TCodeItemKind kind = item->Kind();
  if (kind == ckField) {
    FillField(*this, *item);
    return;
  }
  if (!ApplyKindRule(*this, kCSharpKindRules, kind)) return;
  switch (kind) {
    case ckModule:
      if (Caption.empty()) Caption = u"module";
      break;
    case ckUses: InfoImage = KindImage; break;
    case ckMethod:
      Group = RoutineGroupOf(*item);
      if (const auto* routine = AsRoutine(item)) InfoImage = CSharpRoutineImage(*routine);
      break;
    case ckProperty:
      // Calls AccessImage directly, so an overriding C# property gets no separate image as a
      // Pascal one does.
      if (const auto* property = dynamic_cast<const TPropertyItem*>(item)) InfoImage = AccessImage(*property);
      break;
    case ckEvent:
      // An event that is not multicast keeps InfoImage -1.
      if (const auto* event = dynamic_cast<const TPropertyItem*>(item); event != nullptr && event->IsMulticast())
        InfoImage = AccessImage(*event);
      break;
    default: break;
  }
}

// ---- the cache -----------------------------------------------------------------------

TCacheItem& TDisplayCache::Get(int index) const {
  // The test is made on the signed index, before the cast to size_t would turn a negative value
  // into a huge one.
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return *rows_[static_cast<size_t>(index)];
}

void TDisplayCache::Clear() {
  rows_.clear();
  side_.clear();
}

TCacheItem& TDisplayCache::AddItem(TCodeItem* item) { return InsertItem(Count(), item); }

TCacheItem& TDisplayCache::InsertItem(int index, TCodeItem* item) {
  // Unlike Get, an index equal to Count() is allowed and appends; AddItem depends on that. The row
  // goes where it is told, without regard to the sort mode.
  if (index < 0 || index > Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  auto row = std::make_unique<TCacheItem>();
  row->SetItem(item, LanguageKind);
  // Taken before the move, yet valid after it: moving the pointer does not move the row itself.
  // The reference also survives later growth of rows_ and ends when the row is deleted or the
  // cache cleared.
  TCacheItem& result = *row;
  rows_.insert(rows_.begin() + index, std::move(row));
  return result;
}

void TDisplayCache::Delete(int index) {
  // Called only for its range check, which throws before erase could be given an invalid position.
  Get(index);
  rows_.erase(rows_.begin() + index);
}

bool TDisplayCache::IndexOfItem(const TCodeItem* item, int& index) const {
  // Set before any return, so the caller gets -1 whenever the result is false.
  index = -1;
  if (item == nullptr) return false;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->Item == item) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool TDisplayCache::FindByName(const String& name, int& index) const {
  index = -1;
  if (name.empty() || rows_.empty()) return false;
  const TCodeItem* first = rows_.front()->Item;
  // One language decides for the entire search. A first row without an item counts as Pascal, and
  // if no language object is found, the comparison falls back to SameText.
  const TSourceLanguage* language =
      GetSourceLanguage(first != nullptr ? first->GetLanguageKind() : TSourceLanguageKind::lanPascal);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const bool same = language != nullptr ? language->SameName(rows_[i]->Name, name) : SameText(rows_[i]->Name, name);
    if (same) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void TDisplayCache::SetSortMode(TMemberOrder mode) {
  // Setting the same mode again does not sort, even with AutoSort on. After changing SortOptions,
  // FavoritesFirst or ReverseVisibility, Sort has to be called directly.
  if (mode == sortMode_) return;
  sortMode_ = mode;
  if (AutoSort) Sort();
}

// Favorites are decided before the language and the mode. ReverseVisibility has an effect on the
// Pascal branch only.
int TDisplayCache::Compare(const TCacheItem& a, const TCacheItem& b) const {
  if (FavoritesFirst && a.Favorite != b.Favorite) return a.Favorite ? -1 : 1;
  if (LanguageKind == TSourceLanguageKind::lanCSharp) {
    int r = CompareCSItems(a.Item, b.Item, sortMode_);
    if (r == 0) r = CompareByName(a.Item, b.Item);
    if (r == 0) r = CompareByPosition(a.Item, b.Item);
    return r;
  }
  const int nameResult = Sign(CompareByName(a.Item, b.Item));
  int visibility = a.VisibilityImage - b.VisibilityImage;
  if (ReverseVisibility) visibility = -visibility;
  // Widened to int before subtracting so the difference can be negative. In moKindVisibility a
  // constructor (13) against a plain method (16) gives -3, so the constructor goes first and
  // visibility is not consulted.
  const int group = static_cast<int>(a.Group) - static_cast<int>(b.Group);
  int r = 0;
  switch (sortMode_) {
    case moVisibility: r = visibility; break;
    case moKind: r = group; break;
    case moVisibilityKind: r = visibility != 0 ? visibility : group; break;
    case moKindVisibility: r = group != 0 ? group : visibility; break;
    case moName:
    case moCode: r = nameResult; break;
  }
  // Equal keys fall back to the name; if that is equal too, the result is 0 and the stable sort
  // keeps the present order.
  return r != 0 ? Sign(r) : nameResult;
}

void TDisplayCache::Sort() {
  // In moCode the rows must stay as they were added, and Compare would order them by name in that
  // mode, so the sort is skipped altogether.
  if (rows_.size() < 2 || sortMode_ == moCode) return;
  const auto compare = [this](const std::unique_ptr<TCacheItem>& a, const std::unique_ptr<TCacheItem>& b) {
    return Compare(*a, *b);
  };
  // Returns before SortOptions is looked at, so the options below apply to Pascal rows only.
  if (LanguageKind == TSourceLanguageKind::lanCSharp) {
    SafeSort(rows_, compare);
    return;
  }
  const auto isMethodRow = [](const TCacheItem& row) {
    return row.Item != nullptr && (row.Item->Kind() == ckMethod || row.Item->Kind() == ckMethodImpl);
  };
  // Groups are rewritten before sorting because Compare reads them. They matter only in the modes
  // that use the kind; in moName these rows are still ordered by name alone.
  if (SortOptions.Contains(dsoMsgHandlersLast)) {
    for (auto& row : rows_)
      if (isMethodRow(*row) && BindingOf(*row->Item) == bkMessage) row->Group = kind_group::kMessageHandler;
  }
  const bool groupAccess = SortOptions.Contains(dsoGroupAccess);
  if (groupAccess) {
    DetachAccessorRows();
  } else if (SortOptions.Contains(dsoAccessLast)) {
    for (auto& row : rows_) {
      const auto* member = dynamic_cast<const TMemberItem*>(row->Item);
      if (isMethodRow(*row) && member != nullptr && member->HasPropertyLink()) row->Group = kind_group::kAccessor;
    }
  }
  SafeSort(rows_, compare);
  // Must follow the sort: the properties have their final places by now, and accessors inserted
  // earlier would be sorted away from them.
  if (groupAccess) InsertAccessorRows();
}

// Moves each row whose property has a row of its own from rows_ to side_. Going from the last row
// to the first keeps the indexes still to be visited valid after an erase, and leaves side_ in
// reverse row order.
void TDisplayCache::DetachAccessorRows() {
  side_.clear();
  for (int i = Count() - 1; i >= 0; --i) {
    TCacheItem& row = *rows_[static_cast<size_t>(i)];
    const auto* member = dynamic_cast<const TMemberItem*>(row.Item);
    if (member == nullptr || member->PropRef() == nullptr) continue;
    row.IsChild = true;
    int propertyIndex = -1;
    // The lookup comes before the move because IndexOfItem dereferences every row, and a moved-out
    // pointer in rows_ would be null. Only the result counts here; the index found is not used.
    if (!IndexOfItem(member->PropRef(), propertyIndex)) continue;
    side_.push_back(std::move(rows_[static_cast<size_t>(i)]));
    rows_.erase(rows_.begin() + i);
  }
}

void TDisplayCache::InsertAccessorRows() {
  // Runs from the bottom up so that an insertion shifts only rows already handled. With a property
  // at row 4 and two accessors, these become rows 5 and 6, while rows 0 to 3 keep their indexes.
  // The loop ends early once side_ is empty.
  for (int i = Count() - 1; i >= 0 && !side_.empty(); --i) {
    const TCodeItem* item = rows_[static_cast<size_t>(i)]->Item;
    const auto* property = dynamic_cast<const TPropertyItem*>(item);
    if (property == nullptr) continue;
    std::vector<std::unique_ptr<TCacheItem>> accessors;
    // Collects all accessors of this property in one pass and removes them from side_, so whatever
    // remains there after the outer loop found no property row.
    for (auto it = side_.begin(); it != side_.end();) {
      const auto* member = dynamic_cast<const TMemberItem*>((*it)->Item);
      if (member != nullptr && member->PropRef() == property) {
        accessors.push_back(std::move(*it));
        it = side_.erase(it);
      } else {
        ++it;
      }
    }
    if (accessors.empty()) continue;
    // By group; the write accessor (the member the property writes through)
    // after the others; else by name.
    const auto isWriter = [property](const TCacheItem& row) {
      // A property with an empty write part has no writer. The match is by name, ignoring case.
      return !property->WriteSpecView().empty() && row.Item != nullptr &&
             SameText(row.Item->Name(), property->WriteSpecView());
    };
    SafeSort(accessors, [&](const std::unique_ptr<TCacheItem>& a, const std::unique_ptr<TCacheItem>& b) {
      // Within one group the writer comes last even if its name sorts first: with a reader
      // ReadWidth and a writer AssignWidth, ReadWidth is placed above.
      if (a->Group != b->Group) return a->Group < b->Group ? -1 : 1;
      const bool wa = isWriter(*a);
      const bool wb = isWriter(*b);
      if (wa != wb) return wa ? 1 : -1;
      return Sign(CompareText(a->Name, b->Name));
    });
    rows_.insert(rows_.begin() + i + 1, std::make_move_iterator(accessors.begin()),
                 std::make_move_iterator(accessors.end()));
  }
  // Rows whose property was taken away meanwhile go at the end, in the
  // order they were detached in (the first row first).
  for (auto it = side_.rbegin(); it != side_.rend(); ++it) rows_.push_back(std::move(*it));
  // After the loop above side_ holds only moved-out null pointers, so it must be emptied.
  side_.clear();
}

// ---- the source order of Pascal members ---------------------------------------------------

namespace {

// Comparison for SortMembers, working on items instead of rows. It reads Visibility() and the kind
// directly, so favorites, images and ReverseVisibility play no part.
struct TMemberOrderRule {
  TMemberOrder mode;
  TDetailsSortOptions options;
  bool groupByVisibility;

  uint8_t GroupOf(const TCodeItem& item) const {
    switch (item.Kind()) {
      case ckUses: return kind_group::kUses;
      case ckNameSpace: return kind_group::kNameSpace;
      case ckDelegate:
      case ckFunctionPointer:
      case ckMethodReference: return kind_group::kDelegate;
      case ckEnum: return kind_group::kEnum;
      case ckField: return FieldGroupOf(item);
      case ckResClause: return kind_group::kResClause;
      case ckProperty: return kind_group::kProperty;
      case ckEvent: return kind_group::kEvent;
      case ckProcedure: return kind_group::kRoutine;
      case ckMethod:
      case ckMethodImpl: {
        const auto* routine = AsRoutine(&item);
        // An implementation takes the group of its declaration, so both lists order a method alike
        // when their mode and options agree.
        if (item.Kind() == ckMethodImpl && routine != nullptr && routine->DeclRef() != nullptr)
          return GroupOf(*routine->DeclRef());
        // Tested before the message handler case, so a method that is both goes to the accessors,
        // the same precedence as in TDisplayCache::Sort.
        if (options.Contains(dsoAccessLast) && routine != nullptr && routine->HasPropertyLink())
          return kind_group::kAccessor;
        if (options.Contains(dsoMsgHandlersLast) && BindingOf(item) == bkMessage) return kind_group::kMessageHandler;
        return RoutineGroupOf(item);
      }
      default: return IsClassLikeKind(item.Kind()) ? kind_group::kClass : kind_group::kField;
    }
  }

  // Two property-linked routines: by their properties' names, a getter
  // (a function) before the setter of the same property; otherwise by name.
  static int PropertyOrder(const TCodeItem* a, const TCodeItem* b) {
    const auto* ra = AsRoutine(a);
    const auto* rb = AsRoutine(b);
    // Property links are read from the declaration, so an implementation is replaced by its
    // declaration first. The fallback by name still uses the items passed in.
    if (ra != nullptr && ra->DeclRef() != nullptr) ra = ra->DeclRef();
    if (rb != nullptr && rb->DeclRef() != nullptr) rb = rb->DeclRef();
    if (ra != nullptr && rb != nullptr && ra->PropRef() != nullptr && rb->PropRef() != nullptr) {
      if (ra->PropRef() != rb->PropRef()) return Sign(ra->PropRef()->CompareName(*rb->PropRef()));
      const bool fa = IsFunctionLikeKind(ra->MethodKind());
      const bool fb = IsFunctionLikeKind(rb->MethodKind());
      if (fa != fb) return fa ? -1 : 1;
    }
    return Sign(CompareText(a->Name(), b->Name()));
  }

  int operator()(const TCodeItem* a, const TCodeItem* b) const {
    const uint8_t ga = GroupOf(*a);
    const uint8_t gb = GroupOf(*b);
    const int group = static_cast<int>(ga) - static_cast<int>(gb);
    const int visibility = static_cast<int>(a->Visibility()) - static_cast<int>(b->Visibility());
    // As soon as one of the two has default visibility, visibility and then group decide ahead of
    // the mode, even in moName. Two members with other visibilities skip this and follow the mode
    // alone.
    if (groupByVisibility && (a->Visibility() == scDefault || b->Visibility() == scDefault)) {
      if (visibility != 0) return Sign(visibility);
      if (group != 0) return Sign(group);
    }
    const int nameResult = Sign(a->CompareName(*b));
    int r = 0;
    switch (mode) {
      case moVisibility: r = visibility; break;
      case moKind: r = group; break;
      case moVisibilityKind: r = visibility != 0 ? visibility : group; break;
      case moKindVisibility: r = group != 0 ? group : visibility; break;
      case moName:
      case moCode: r = nameResult; break;
    }
    // Reached when the mode's keys are equal. In moKind, SetAge of property Age comes before
    // GetName of property Name, because Age sorts before Name; by method name alone it would be
    // the other way round.
    if (r == 0 && ga == kind_group::kAccessor && gb == kind_group::kAccessor) r = PropertyOrder(a, b);
    return r != 0 ? Sign(r) : nameResult;
  }
};

}  // namespace

// Callers must handle moCode themselves: the rule treats it like moName, so passing it here would
// sort by name instead of keeping the source order.
void SortMembers(std::vector<TCodeItem*>& list, TMemberOrder mode, TDetailsSortOptions options,
                 bool groupByVisibility) {
  const TMemberOrderRule rule{mode, options, groupByVisibility};
  SafeSort(list, [&rule](const TCodeItem* a, const TCodeItem* b) { return rule(a, b); });
}

// Changes the items themselves, not just a sort key. Entries that are null, no routine or without
// a declaration are left alone.
void CopyDeclarationVisibility(const std::vector<TCodeItem*>& list) {
  for (TCodeItem* item : list) {
    const auto* routine = AsRoutine(item);
    if (routine != nullptr && routine->DeclRef() != nullptr) item->SetVisibility(routine->DeclRef()->Visibility());
  }
}

bool PascalDefaultSort(TCodeItem& container, std::vector<TCodeItem*>& declarations,
                       std::vector<TCodeItem*>& implementations, int& flags) {
  // Starts with both bits set, and each list left in code order clears its own. With moCode for
  // the declarations and moName for the implementations, 3 becomes 2 and the result is true.
  flags = kDeclarationsSorted | kImplementationsSorted;
  const TPascalSortingOptions* options = PascalSortingOptions();
  if (options == nullptr) {
    flags = 0;
    return false;
  }
  const bool isModule = container.Kind() == ckModule;
  TMemberOrder declMode;
  TMemberOrder implMode;
  TDetailsSortOptions declOptions;
  TDetailsSortOptions implOptions;
  // A module has sort modes but no details options, so its sets stay as default constructed. Its
  // declarations are also sorted without keeping default visibility apart.
  if (isModule) {
    declMode = options->ModuleIntfSortMode();
    implMode = options->ModuleImplSortMode();
  } else {
    declMode = options->ClassIntfSortMode();
    implMode = options->ClassImplSortMode();
    declOptions = options->ClassIntfSortOptions();
    implOptions = options->ClassImplSortOptions();
    if (declOptions.Contains(dsoAccessLast) || implOptions.Contains(dsoAccessLast)) {
      // Must come before sorting, because GroupOf asks HasPropertyLink to recognise accessors. One
      // refresh serves both lists, so it is done if either of them wants accessors last.
      if (auto* cls = dynamic_cast<TClassItem*>(&container)) cls->RefreshPropertyLinks();
    }
  }
  if (declMode != moCode)
    SortMembers(declarations, declMode, declOptions, !isModule);
  else
    flags &= ~kDeclarationsSorted;
  if (implMode != moCode) {
    // Needed before the sort since the rule compares each implementation's own visibility; without
    // it the modes that use visibility could order implementations differently from their
    // declarations.
    CopyDeclarationVisibility(implementations);
    SortMembers(implementations, implMode, implOptions, false);
  } else {
    flags &= ~kImplementationsSorted;
  }
  return flags != 0;
}

}  // namespace qor

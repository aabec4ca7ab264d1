/*
 * Keeps collections of known types and of the places where types were found, and answers lookups
 * on them. Cached types stay sorted by name, so a lookup goes through the collection's search,
 * which relies on the list's own comparison and key, and then walks over equal names. Locations
 * are unsorted and scanned from the front. New items enter both lists through one helper that
 * settles who frees them, and bulk removal runs from the last index to the first so that the
 * indexes still to be visited stay valid.
 */
#include "codemodel/model/services/CachedTypes.h"

#include <unordered_set>

#include "codemodel/model/items/CodeItem.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// The key under which two texts are equal ignoring case.
String FoldedKey(StringView text) {
  String key(text);
  for (Char& c : key) c = FoldCase(c);
  return key;
}

// Adds an item the collection owns once it is in; an item that never got in
// is freed here.
template <class T>
T* AddOwned(TCollection& collection, std::unique_ptr<T> item) {
  // Ownership is given up before Add so that the pointer and the collection never both own the
  // item. Add may throw after the item is already in; then the collection frees it, and deleting
  // it here as well would free it twice.
  T* raw = item.release();
  try {
    collection.Add(raw);
  } catch (...) {
    if (collection.IndexOfItem(raw) < 0) delete raw;
    throw;
  }
  return raw;
}

}  // namespace

// ---- TCachedTypeList --------------------------------------------------------------------

TCachedTypeList::TCachedTypeList(bool caseSensitive) : caseSensitive_(caseSensitive) {
  SetSortable(true);
  SetDuplicates(cdAccept);
  SetSorted(true);
  SetOwnsItems(true);
}

TCachedTypeList::~TCachedTypeList() = default;

int TCachedTypeList::Compare(TCollectionKey key1, TCollectionKey key2) const {
  // Keys are addresses of String objects, so a caller of Search must pass a pointer to a String
  // and nothing else.
  const auto* a = static_cast<const String*>(key1);
  const auto* b = static_cast<const String*>(key2);
  return caseSensitive_ ? CompareStr(*a, *b) : AnsiCompareText(*a, *b);
}

TCollectionKey TCachedTypeList::KeyOf(const TObject* item) const {
  // The key points into the item itself. Changing Name while the item is in the list leaves it at
  // its old place and breaks the sort order.
  return &static_cast<const TCachedTypeItem*>(item)->Name;
}

TCachedTypeItem* TCachedTypeList::Add(const String& name, TCodeItemKind kind) {
  int index = -1;
  // Equality follows the list's case rule: when case is ignored, "FOO" is refused once "Foo" is
  // in.
  if (Search(&name, index)) return nullptr;
  return AddOwned(*this, std::make_unique<TCachedTypeItem>(name, kind));
}

bool FindCachedType(const TCachedTypeList& list, const String& name, TCodeItems kinds, int& index) {
  int at = -1;
  if (list.Search(&name, at)) {
    // Search answers the first item of that name; the collection may hold
    // more than one.
    const int count = list.GetCount();
    // Sorting puts equal names side by side, so the walk can stop at the first different name.
    // With Foo (class), Foo (enum), Goo and only enums wanted, the search gives 0 and the walk
    // answers 1.
    for (int i = at; i < count && list.Compare(&name, list.KeyOf(list.GetItem(i))) == 0; ++i) {
      if (kinds.Contains(list.GetCachedType(i)->Kind)) {
        index = i;
        return true;
      }
    }
  }
  index = -1;
  return false;
}

bool ContainsCachedType(const TCachedTypeList& list, const String& name, TCodeItems kinds) {
  int index = -1;
  return FindCachedType(list, name, kinds, index);
}

// ---- type locations ------------------------------------------------------------------

std::unique_ptr<TTypeLocationItem> TTypeLocationItem::CreateFromCached(const TCachedTypeItem& item,
                                                                       const String& location) {
  auto result = std::make_unique<TTypeLocationItem>(location, item.Kind, item.Name);
  // Resolved is not copied, so the new item starts unresolved and its own location can still be
  // converted.
  result->Interfaces.Assign(item.Interfaces);
  result->Ancestor = item.Ancestor;
  return result;
}

std::unique_ptr<TTypeLocationItem> TTypeLocationItem::CreateFromClass(const TCodeItem& typeItem,
                                                                      const String& location) {
  return std::make_unique<TTypeLocationItem>(location, typeItem.Kind(), typeItem.GetGenericName());
}

TTypeLocationList::TTypeLocationList() {
  SetDuplicates(cdAccept);
  SetOwnsItems(true);
}

TTypeLocationList::~TTypeLocationList() = default;

TTypeLocationItem* TTypeLocationList::AddItem(std::unique_ptr<TTypeLocationItem> item) {
  if (!item) return nullptr;
  return AddOwned(*this, std::move(item));
}

int TTypeLocationList::IndexOf(StringView location) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    if (AnsiSameText(GetItem(i)->Location, location)) return i;
  }
  return -1;
}

void TTypeLocationList::Remove(StringView location) {
  const int index = IndexOf(location);
  if (index >= 0) Delete(index);
}

void TTypeLocationList::ResolveLocations(bool convert) {
  const int count = GetCount();
  if (convert) {
    for (int i = 0; i < count; ++i) {
      TTypeLocationItem* item = GetItem(i);
      if (item->Resolved) continue;
      // The mark keeps a second call from stripping again: "Foo.Bar.pas" becomes "Foo.Bar", which
      // must not be shortened to "Foo".
      item->Resolved = true;
      item->Location = ExtractFileNameNoExt(item->Location);
    }
  }
  std::vector<bool> repeated(static_cast<size_t>(count), false);
  std::unordered_set<String> seen;
  for (int i = 0; i < count; ++i) {
    // Insertion fails for a key already seen, so the earliest item is kept. For A, b, a, B the
    // marks fall on 2 and 3, and A and b remain.
    if (!seen.insert(FoldedKey(GetItem(i)->Location)).second) repeated[static_cast<size_t>(i)] = true;
  }
  UpdateScope update(*this);
  for (int i = count; i-- > 0;) {
    if (repeated[static_cast<size_t>(i)]) Delete(i);
  }
  update.End();
}

void TTypeLocationList::RemoveByPrefix(std::span<const String> names) {
  UpdateScope update(*this);
  for (int i = GetCount(); i-- > 0;) {
    const String& location = GetItem(i)->Location;
    const size_t dot = location.find(u'.');
    // A location without a dot is kept even if it equals a name as a whole.
    if (dot == String::npos) continue;
    const StringView prefix = StringView(location).substr(0, dot);
    for (const String& name : names) {
      if (AnsiSameText(prefix, name)) {
        Delete(i);
        // Delete frees the item that prefix points into, so the names loop must end here.
        break;
      }
    }
  }
  update.End();
}

// ---- module type references ------------------------------------------------------------

int TModuleTypeRefs::Add(const String& typeName, TCodeItemKind kind, const String& moduleName) {
  // Each reference is allocated on its own, so pointers from GetItem stay valid when the vector
  // grows.
  items_.push_back(std::make_unique<TModuleTypeRef>(kind, moduleName, typeName));
  return Count() - 1;
}

TModuleTypeRef* TModuleTypeRefs::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return items_[static_cast<size_t>(index)].get();
}

}  // namespace qor

// Types known outside the module being edited, without parsing their
// modules again: a cached type (name, kind, ancestor, interfaces), a sorted
// list of cached types keyed by name, a list of type locations (a cached type
// plus where it was found), and the module type references a type search
// returns. The known-modules store, the type lookups of the module editors
// and the type search dialog use them.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "foundation/core/Collections.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;

// ---- cached types ------------------------------------------------------------------

class TCachedTypeItem : public TObject {
 public:
  TCachedTypeItem(const String& name, TCodeItemKind kind) : Kind(kind), Name(name) {}
  TCachedTypeItem(const TCachedTypeItem&) = delete;
  TCachedTypeItem& operator=(const TCachedTypeItem&) = delete;
  ~TCachedTypeItem() override = default;

  String Ancestor;
  TStringList Interfaces;  // interface names
  TCodeItemKind Kind;
  String Name;
  bool Resolved = false;
};

// Owns its items and keeps them sorted by name, case-sensitively (ordinal)
// or ignoring case. The collection accepts equal names; Add refuses them.
class TCachedTypeList : public TCollection {
  QOR_PERSISTENT_CLASS(TCachedTypeList)

 public:
  explicit TCachedTypeList(bool caseSensitive);
  ~TCachedTypeList() override;

  bool CaseSensitive() const { return caseSensitive_; }

  // nullptr when an item of that name exists; else a new item at its
  // sorted place.
  TCachedTypeItem* Add(const String& name, TCodeItemKind kind);
  TCachedTypeItem* GetCachedType(int index) const { return static_cast<TCachedTypeItem*>(GetItem(index)); }

  int Compare(TCollectionKey key1, TCollectionKey key2) const override;
  // The item's Name (a const String*).
  TCollectionKey KeyOf(const TObject* item) const override;

 private:
  bool caseSensitive_;
};

// An item of that name exists and its kind is in kinds.
bool ContainsCachedType(const TCachedTypeList& list, const String& name, TCodeItems kinds);
// The same, giving the item's index (-1 when none).
[[nodiscard]] bool FindCachedType(const TCachedTypeList& list, const String& name, TCodeItems kinds, int& index);

// ---- type locations -------------------------------------------------------------------

class TTypeLocationItem : public TCachedTypeItem {
 public:
  TTypeLocationItem(const String& location, TCodeItemKind kind, const String& name)
      : TCachedTypeItem(name, kind), Location(location) {}

  // Name, kind, interfaces and ancestor of a cached type.
  static std::unique_ptr<TTypeLocationItem> CreateFromCached(const TCachedTypeItem& item, const String& location);
  // Name from the item's generic name, kind from the item. (A class item's
  // ancestor and interfaces are the class items' to add.)
  static std::unique_ptr<TTypeLocationItem> CreateFromClass(const TCodeItem& typeItem, const String& location);

  // Resolved tells whether Location has been converted.
  String Location;
};

// Owns its items, unsorted, duplicates accepted.
class TTypeLocationList : public TCollection {
  QOR_PERSISTENT_CLASS(TTypeLocationList)

 public:
  TTypeLocationList();
  ~TTypeLocationList() override;

  TTypeLocationItem* AddItem(std::unique_ptr<TTypeLocationItem> item);
  TTypeLocationItem* GetItem(int index) const { return static_cast<TTypeLocationItem*>(TCollection::GetItem(index)); }
  // The first item whose Location equals location ignoring case; -1.
  int IndexOf(StringView location) const;
  bool Contains(StringView location) const { return IndexOf(location) >= 0; }
  // Deletes the first item of that location.
  void Remove(StringView location);
  // With convert, every item not yet Resolved is marked Resolved and its
  // Location becomes the file name without folder and extension; then every
  // item whose Location repeats an earlier one (ignoring case) is deleted.
  void ResolveLocations(bool convert);
  // Deletes (from the last to the first) every item whose Location contains
  // "." and whose text before the first "." equals one of names, ignoring
  // case.
  void RemoveByPrefix(std::span<const String> names);
};

// ---- module type references ------------------------------------------------------------

class TModuleTypeRef : public TObject {
 public:
  TModuleTypeRef(TCodeItemKind kind, const String& moduleName, const String& typeName)
      : Kind(kind), ModuleName(moduleName), TypeName(typeName) {}

  TCodeItemKind Kind;
  String ModuleName;  // the file name of the declaring module
  String TypeName;
};

class TModuleTypeRefs : public TObject {
 public:
  // Appends a reference; answers its index.
  int Add(const String& typeName, TCodeItemKind kind, const String& moduleName);
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError "List index out of bounds (%d)" outside the range.
  TModuleTypeRef* GetItem(int index) const;

 private:
  std::vector<std::unique_ptr<TModuleTypeRef>> items_;
};

}  // namespace qor

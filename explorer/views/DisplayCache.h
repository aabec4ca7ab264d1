// The explorer's member rows and the orders of Pascal members.
//
// TCacheItem is one row of a members list: the code item and what is drawn
// for it (caption, kind, visibility and info images, indentation, favorite
// mark), filled by the rules of the item's language (SetItem). TDisplayCache
// holds the rows in row order and sorts them in the six member orders.
//
// Orders. Rows compare favorites first (when FavoritesFirst), then by the
// sort mode: C# through CompareCSItems of the mode, then by name, then by
// position; Pascal by the mode's key (visibility image, the kind group, or
// both in either order; name for moName and moCode) and then by name. Two
// rows whose keys and names are equal compare equal. Every comparison here
// is a strict weak order (so sorting a sorted list keeps it as it is), and
// every sort goes through SafeSort, which is stable.
//
// Pascal options of Sort: dsoMsgHandlersLast puts message handlers in group
// 19; dsoAccessLast puts property-linked methods in group 18; dsoGroupAccess
// instead takes the accessor rows of properties that have rows of their own
// out before sorting and puts them back right below their property
// (indented; by group, the write accessor last, else by name). Code order
// (moCode) is the order the rows were added in: Sort leaves it alone.
//
// SortMembers is the order in which Pascal members are written in the
// source (the default sort of classes and of the module): the kind group of
// each member, optionally the visibility first, then the mode and the name.
// PascalDefaultSort applies the user's Pascal sorting options to the
// declarations and implementations of a class or of the module.
//
// Main thread only (the model is).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/language/MemberSorting.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TPropertyItem;

// Kind groups of the member orders.
namespace kind_group {
inline constexpr uint8_t kUses = 0;
inline constexpr uint8_t kNameSpace = 1;
inline constexpr uint8_t kDelegate = 2;
inline constexpr uint8_t kClass = 3;
inline constexpr uint8_t kEnum = 4;
inline constexpr uint8_t kConst = 7;
inline constexpr uint8_t kField = 8;
inline constexpr uint8_t kStaticField = 9;
inline constexpr uint8_t kResClause = 10;
inline constexpr uint8_t kConstructor = 13;
inline constexpr uint8_t kDestructor = 14;
inline constexpr uint8_t kRoutine = 16;
inline constexpr uint8_t kOperator = 17;
inline constexpr uint8_t kAccessor = 18;
inline constexpr uint8_t kMessageHandler = 19;
inline constexpr uint8_t kProperty = 20;
inline constexpr uint8_t kEvent = 21;
}  // namespace kind_group

// The group of a routine by its method kind (constructor 13, destructor 14,
// operator 17, any other 16); of a field by its field kind (static 9,
// constant 7, instance and resource string 8). 16 for anything else.
uint8_t RoutineGroupOf(const TCodeItem& item);
uint8_t FieldGroupOf(const TCodeItem& item);

struct TCacheItem {
  TCodeItem* Item = nullptr;  // not owned; nullptr for a message row
  uint8_t Group = kind_group::kRoutine;
  int KindImage = -1;
  int VisibilityImage = -1;
  int InfoImage = -1;  // binding, access or kind detail
  String Caption;      // the item's display text
  String Name;
  int NestLevel = 0;  // enclosing routines of a local routine
  bool IsChild = false;
  bool Favorite = false;

  // C# rules for lanCSharp, Pascal rules for any other language kind.
  void SetItem(TCodeItem* item, TSourceLanguageKind language);
  // An implementation with a declaration gets the declaration's row.
  void SetPascalItem(TCodeItem* item);
  void SetCSharpItem(TCodeItem* item);

 private:
  void Start(TCodeItem* item, int visibilityBase);
};

class TDisplayCache {
 public:
  TDisplayCache() = default;
  TDisplayCache(const TDisplayCache&) = delete;
  TDisplayCache& operator=(const TDisplayCache&) = delete;

  // Set by the members builder.
  bool FavoritesFirst = true;
  TSourceLanguageKind LanguageKind = TSourceLanguageKind::lanPascal;
  // Public (interface) rows before private ones (the rows of a Pascal module).
  bool ReverseVisibility = false;
  TDetailsSortOptions SortOptions;

  int Count() const { return static_cast<int>(rows_.size()); }
  // EListError outside the range.
  TCacheItem& Get(int index) const;
  TCodeItem* GetCodeItem(int index) const { return Get(index).Item; }
  void Clear();
  // A row filled for LanguageKind, appended or inserted at index.
  TCacheItem& AddItem(TCodeItem* item);
  TCacheItem& InsertItem(int index, TCodeItem* item);
  // EListError outside the range.
  void Delete(int index);
  // The first row of item; false for nullptr.
  bool IndexOfItem(const TCodeItem* item, int& index) const;
  // The first row of that name by the case rule of the first row's item's
  // language; false for an empty name or an empty cache.
  [[nodiscard]] bool FindByName(const String& name, int& index) const;

  TMemberOrder SortMode() const { return sortMode_; }
  // Stores the mode; re-sorts when it changed and AutoSort is on.
  void SetSortMode(TMemberOrder mode);
  // Whether SetSortMode sorts at once (off by default).
  bool AutoSort = false;

  int Compare(const TCacheItem& a, const TCacheItem& b) const;
  void Sort();

 private:
  void DetachAccessorRows();
  void InsertAccessorRows();

  std::vector<std::unique_ptr<TCacheItem>> rows_;
  std::vector<std::unique_ptr<TCacheItem>> side_;
  TMemberOrder sortMode_ = moCode;
};

// The order of Pascal members in the source (see above); groupByVisibility:
// a member of the default (unnamed) section keeps apart from the others.
void SortMembers(std::vector<TCodeItem*>& list, TMemberOrder mode, TDetailsSortOptions options, bool groupByVisibility);
// Each routine of the list with a declaration takes its visibility.
void CopyDeclarationVisibility(const std::vector<TCodeItem*>& list);

// Flags of PascalDefaultSort.
inline constexpr int kDeclarationsSorted = 1;
inline constexpr int kImplementationsSorted = 2;

// Sorts the declarations and implementations of container (a class, or the
// module) by the Pascal sorting options; flags tells which of them were
// sorted (a mode moCode leaves its list alone). False when neither was.
bool PascalDefaultSort(TCodeItem& container, std::vector<TCodeItem*>& declarations,
                       std::vector<TCodeItem*>& implementations, int& flags);

}  // namespace qor

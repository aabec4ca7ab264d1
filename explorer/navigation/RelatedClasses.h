// The types related to one class or interface across every module the
// module cache knows, as the related-classes popup lists them: its
// ancestor, the interfaces it implements, its descendants, its siblings
// (other types with the same ancestor) and, for an interface, the types
// that implement it.
//
// Fill (under the cache's lock, released on every path) builds the groups
// in this order, each only when it has an entry:
//   "ancestor"     the ancestor text's type (the class's own kind), found in
//                  the class's module first, else through the cache; an
//                  unresolved entry with the ancestor text when no module
//                  declares it. An interposer's ancestor (a namesake in
//                  another unit) is never the class itself.
//   "interfaces"   per name of the interface list, in list order (kinds
//                  that support interfaces only)
//   "descendants"  the cache's types naming the class (its generic name) as
//                  ancestor, of the class's kind
//   "siblings"     the types naming the same ancestor, of the class's kind,
//                  the class itself left out; none when the ancestor is the
//                  default ancestor of the kind
//   "realized by"  for an interface: the classes, records, objects and
//                  helpers naming it as interface
// Names pass the language's aliases before they are looked up.
//
// Rows: the popup shows every group and entry as one row, at most
// kMaxRelatedRows high (it scrolls beyond); with nothing to show, one row
// for the text "no related classes".
//
// Locate (an entry): nothing for a group or an unresolved entry (false);
// else the OnLocate callback with (location, type name, kind), or without
// one the process's entity locator (SetRelatedClassLocator, the endpoint's
// client in the add-in): true.
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TModuleCache;
class TModuleItem;

inline constexpr const Char* kNoRelatedClasses = u"no related classes";
inline constexpr const Char* kRelatedAncestor = u"ancestor";
inline constexpr const Char* kRelatedInterfaces = u"interfaces";
inline constexpr const Char* kRelatedDescendants = u"descendants";
inline constexpr const Char* kRelatedSiblings = u"siblings";
inline constexpr const Char* kRelatedRealizedBy = u"realized by";
inline constexpr const Char* kSiblingsHint = u"@Siblings|Classes descending from the same ancestor";
inline constexpr const Char* kRealizedHint = u"@Realized by|Classes implementing this interface";
inline constexpr const Char* kModuleNotFoundHint = u"@%s|Containing module not found";
inline constexpr const Char* kTypeLocationHint = u"@%s|in \"%s\"";
inline constexpr int kMaxRelatedRows = 16;

struct TRelatedEntry {
  String Name;
  TCodeItemKind Kind = ckClass;
  String Location;  // the declaring module's file; empty when unresolved
  bool Resolved = false;
};

struct TRelatedGroup {
  String Caption;
  String Hint;  // empty: none
  std::vector<TRelatedEntry> Entries;
};

// (location, type name, kind): shows the type.
using TRelatedLocateEvent = std::function<void(const String& location, const String& typeName, TCodeItemKind kind)>;

// The locator Locate falls back to (the add-in installs the endpoint's
// client); unset: Locate of an entry without OnLocate answers false.
void SetRelatedClassLocator(TRelatedLocateEvent locator);

class TRelatedClasses {
 public:
  // cache: the types' source (nullptr: the process's cache).
  explicit TRelatedClasses(TModuleCache* cache = nullptr) : cache_(cache) {}

  // moduleFile: the file of module (the location of its own types).
  void Fill(const TClassItem& classItem, const TModuleItem& module, const String& moduleFile);
  const std::vector<TRelatedGroup>& Groups() const { return groups_; }
  // Groups and entries.
  int RowCount() const;
  // The rows the popup is high: RowCount at most kMaxRelatedRows, one for
  // an empty popup.
  int VisibleRows() const;
  // "@NAME|Containing module not found" for an unresolved entry, else
  // "@NAME|in "LOCATION"" (line breaks as \N).
  static String HintOf(const TRelatedEntry& entry);

  [[nodiscard]] bool Locate(const TRelatedEntry& entry) const;
  TRelatedLocateEvent OnLocate;

 private:
  TRelatedEntry FindTypeLocation(const String& name, TCodeItemKind kind, const TClassItem* except) const;
  std::vector<TRelatedEntry> FindByReference(const String& name, int mode, TCodeItems kinds) const;
  TModuleCache* Cache() const;

  TModuleCache* cache_;
  const TModuleItem* module_ = nullptr;
  String moduleFile_;
  std::vector<TRelatedGroup> groups_;
};

}  // namespace qor

/*
 * Holds the checks that refuse an operation by exception, the filters that clean a list of
 * entities in place, and the searches for a child by position. The searches sort a copy of the
 * children, so the model keeps its own order.
 */
#include "editing/core/EntityChecks.h"

#include <algorithm>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The resource text of a missing item.
constexpr const Char* kNoneText = u"none";

// Children of item sorted by position (stable for equal positions).
std::vector<TCodeItem*> ChildrenByPosition(const TCodeItem& item) {
  std::vector<TCodeItem*> children;
  children.reserve(static_cast<size_t>(item.GetChildCount()));
  for (int i = 0; i < item.GetChildCount(); ++i) children.push_back(item.GetChild(i));
  // Items that share a line are told apart by their start position; the model's order decides what
  // is still equal.
  std::stable_sort(children.begin(), children.end(), [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr();
    return a->ItemStartPos() < b->ItemStartPos();
  });
  return children;
}

bool ChildMatches(const TCodeItem& child, TCodeItems kinds, TVisibilities visibilities) {
  // Unplaced children have a negative line and sort to the front, so they are skipped here rather
  // than ending the search.
  return kinds.Contains(child.Kind()) && visibilities.Contains(child.Visibility()) && child.LineNr() >= 0;
}

}  // namespace

// ---- refusals ----------------------------------------------------------------------------

void RaiseBadFormatted(const TCodeItem* item) {
  const String name = item != nullptr ? String(item->Name()) : String(u"\u00AB") + kNoneText + u"\u00BB";
  throw EQoToolsException(Format(kBadFormattedItem, {name}));
}

void CheckNotCombined(const TCodeItem& item) {
  if (item.GetBadFormat()) throw EQoToolsException(Format(kBadFormattedOrCombined, {item.Name()}));
}

void RaiseNotAllowedOnClassifier() { throw EQoToolsException(kNotAllowedOnClassifier); }

void RemoveUndeletableKinds(TEntityList& list) {
  // nullptr is tested first because the kind test dereferences the item.
  std::erase_if(list,
                [](const TCodeItem* item) { return item == nullptr || kUndeletableKinds.Contains(item->Kind()); });
}

void RemoveNestedEntries(TEntityList& list) {
  // Going backwards keeps the remaining indexes valid after an erase. With a class, its nested
  // class and a method of that one in the list, the method goes first, then the nested class, and
  // the outer class stays.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0 && list.size() > 1; --i) {
    const auto index = static_cast<size_t>(i);
    bool nested = false;
    // The whole parent chain is walked, so an entry is dropped even when its direct parent is not
    // in the list.
    for (const TCodeItem* parent = list[index]->Parent(); parent != nullptr && !nested; parent = parent->Parent())
      nested = std::find(list.begin(), list.end(), parent) != list.end();
    if (nested) list.erase(list.begin() + i);
  }
}

// ---- children by position ----------------------------------------------------------------

TCodeItem* FindFirstChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities) {
  for (TCodeItem* child : ChildrenByPosition(item)) {
    if (ChildMatches(*child, kinds, visibilities)) return child;
  }
  return nullptr;
}

TCodeItem* FindLastChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities) {
  const std::vector<TCodeItem*> children = ChildrenByPosition(item);
  // Walks the sorted copy from its end, so the first match is the lowest one in the text.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (ChildMatches(**it, kinds, visibilities)) return *it;
  }
  return nullptr;
}

}  // namespace qor

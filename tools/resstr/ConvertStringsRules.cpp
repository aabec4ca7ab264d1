/*
 * Holds the convert dialog's working copy of the scanned strings and the decisions made on it
 * until Convert. Load copies the list's entries into rows and sorts them; the edits then change
 * only the rows, and Apply writes them back through the entry index that each row carries. Row
 * indexes are positions in the current order, so a sort or an exclusion makes earlier ones stale.
 */
#include "tools/resstr/ConvertStringsRules.h"

#include <algorithm>

#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

const String& PrefixOf(TSectionType kind, const TResStrOptions& options) {
  return kind == stResourceString ? options.IdentPrefix() : options.ConstPrefix();
}

}  // namespace

// With the prefixes "rs" for resourcestring and "s" for the rest, rsHello becomes sHello when its
// kind turns from stResourceString to another one, and a later change between two of the other
// kinds leaves it alone because both use the constant prefix.
String RePrefixIdent(const String& ident, TSectionType oldKind, TSectionType newKind, const TResStrOptions& options) {
  const String& oldPrefix = PrefixOf(oldKind, options);
  const String& newPrefix = PrefixOf(newKind, options);
  if (oldPrefix == newPrefix) return ident;
  String rest = ident;
  if (!oldPrefix.empty() && StartsStr(oldPrefix, rest)) rest.erase(0, oldPrefix.size());
  return newPrefix + rest;
}

TSectionType NextKind(TSectionType kind) { return static_cast<TSectionType>((static_cast<int>(kind) + 1) % 4); }

int CompareRows(const TConvertRow& a, const TConvertRow& b, int column, bool descending) {
  int result = 0;
  switch (column) {
    case 0: result = CompareText(a.Ident, b.Ident); break;
    case 1: result = AnsiCompareText(a.Text, b.Text); break;
    default: result = a.Line < b.Line ? -1 : a.Line > b.Line ? 1 : 0; break;
  }
  return descending ? -result : result;
}

void TConvertStringsRules::Load(const TStringTokenList& list) {
  rows_.clear();
  for (int i = 0; i < list.Count(); ++i) {
    const TStringTokenData& entry = list[i];
    // The index i ties the row to its entry, so the list must keep its order and length until
    // Apply.
    rows_.push_back({entry.Ident, entry.Text, entry.Line, entry.Kind, i});
  }
  (void)Sort();
}

std::vector<int> TConvertStringsRules::Sort() {
  std::vector<int> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  SafeSort(order, [&](int a, int b) {
    return CompareRows(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)], sortColumn_, descending_);
  });
  std::vector<TConvertRow> sorted;
  std::vector<int> moved(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(rows_[static_cast<size_t>(order[i])]);
    moved[static_cast<size_t>(order[i])] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  return moved;
}

std::vector<int> TConvertStringsRules::ClickColumn(int column) {
  if (column == sortColumn_) {
    descending_ = !descending_;
  } else {
    sortColumn_ = std::clamp(column, 0, 2);
    descending_ = false;
  }
  return Sort();
}

void TConvertStringsRules::SetSortColumn(int column) {
  if (column >= 0 && column <= 2) sortColumn_ = column;
}

void TConvertStringsRules::SetKind(int row, TSectionType kind) {
  TConvertRow& r = rows_.at(static_cast<size_t>(row));
  if (r.Kind == kind) return;
  r.Ident = RePrefixIdent(r.Ident, r.Kind, kind, options_);
  r.Kind = kind;
}

std::optional<String> TConvertStringsRules::Rename(int row, const String& name) {
  if (!IsValidResStrIdent(name)) return Format(kInvalidIdentifier, {name});
  rows_.at(static_cast<size_t>(row)).Ident = name;
  return std::nullopt;
}

void TConvertStringsRules::Exclude(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Going from the highest index down keeps the lower ones valid. The duplicates had to go first,
  // or {1, 1} would also remove the row that moved into place 1.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it >= 0 && *it < Count()) rows_.erase(rows_.begin() + *it);
  }
}

void TConvertStringsRules::RebuildIdentifiers() {
  for (TConvertRow& row : rows_) row.Ident = BuildStringIdent(row.Text, row.Kind != stResourceString, options_);
}

std::optional<TRowProblem> TConvertStringsRules::CheckConvert() const {
  for (int i = 0; i < Count(); ++i) {
    const String& ident = rows_[static_cast<size_t>(i)].Ident;
    if (!IsValidResStrIdent(ident)) return TRowProblem{i, Format(kInvalidIdentifier, {ident})};
    for (int j = 0; j < i; ++j) {
      if (SameText(rows_[static_cast<size_t>(j)].Ident, ident))
        return TRowProblem{i, Format(kDuplicateIdentifier, {ident})};
    }
  }
  return std::nullopt;
}

void TConvertStringsRules::Apply(TStringTokenList& list) const {
  std::vector<char> kept(static_cast<size_t>(list.Count()), 0);
  for (const TConvertRow& row : rows_) {
    if (row.Entry < 0 || row.Entry >= list.Count()) continue;
    TStringTokenData& entry = list[row.Entry];
    entry.Ident = row.Ident;
    entry.Kind = row.Kind;
    kept[static_cast<size_t>(row.Entry)] = 1;
  }
  // Deleting from the end keeps kept[i] in step with the entries still to be visited.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (!kept[static_cast<size_t>(i)]) list.Delete(i);
  }
}

}  // namespace qor

// The rules of the convert strings dialog, apart from its controls: the
// rows (one per scanned literal), their kinds and identifiers, the sort
// order, exclusion, the checks at Convert and writing the decisions back to
// the list.
//
// A change of a row's kind re-prefixes its identifier: the old prefix is
// IdentPrefix for a resourcestring and ConstPrefix for every other kind, the
// new one likewise; when the two differ, the old prefix leaves the front of
// the identifier (when it starts with it, case-sensitively) and the new one
// is put in front (also when the old one was not there).
//
// Sorting: column 0 compares the identifiers ignoring case, column 1 the
// texts ignoring case, column 2 the line numbers; descending negates.
// Clicking the sort column again turns the direction, another column sorts
// by it ascending.
//
// At Convert every identifier must be a valid Pascal identifier and no two
// rows may hold the same one (ignoring case): the first offending row, the
// later of two equal ones, is answered with its message.
#pragma once

#include <optional>
#include <vector>

#include "platform/rtl/text/String.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {

inline constexpr const Char* kInvalidIdentifier = u"\"%s\" is not a valid identifier";
inline constexpr const Char* kDuplicateIdentifier = u"Duplicate Identifier \"%s\"";

struct TConvertRow {
  String Ident;
  String Text;   // the literal as written
  int Line = 0;  // 0-based
  TSectionType Kind = stResourceString;
  int Entry = 0;  // the index of the entry in the list
};

// The identifier after a change of kind (see the header).
String RePrefixIdent(const String& ident, TSectionType oldKind, TSectionType newKind, const TResStrOptions& options);
// 0, 1, 2, 3, 0: the kind a double click gives.
TSectionType NextKind(TSectionType kind);
// A negative, zero or positive comparison of two rows by a column.
int CompareRows(const TConvertRow& a, const TConvertRow& b, int column, bool descending);

// A problem of one row: its index and the message.
struct TRowProblem {
  int row = -1;
  String message;
};

class TConvertStringsRules {
 public:
  explicit TConvertStringsRules(const TResStrOptions& options) : options_(options) {}

  // One row per entry, sorted.
  void Load(const TStringTokenList& list);
  const std::vector<TConvertRow>& Rows() const { return rows_; }
  int Count() const { return static_cast<int>(rows_.size()); }
  const TConvertRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }

  int SortColumn() const { return sortColumn_; }
  bool Descending() const { return descending_; }
  // A click on a column header; answers the new order's row of each old
  // row (so a view can move its selection along).
  std::vector<int> ClickColumn(int column);
  // Sorts by the current column and direction; the same mapping.
  std::vector<int> Sort();
  // The sort column a restored state gives (0..2; others are ignored).
  void SetSortColumn(int column);

  void SetKind(int row, TSectionType kind);
  void CycleKind(int row) { SetKind(row, NextKind(Row(row).Kind)); }
  // A renamed row: the message when the name is no valid identifier (the
  // row keeps its name).
  std::optional<String> Rename(int row, const String& name);
  // Removes the rows (indexes in any order).
  void Exclude(std::vector<int> rows);
  // Every row's identifier built anew from its text (for a constant when
  // its kind is not resourcestring), without uniqueness suffixes.
  void RebuildIdentifiers();

  // The first row that blocks Convert, or nothing.
  std::optional<TRowProblem> CheckConvert() const;
  // Each row's identifier and kind into its entry; entries without a row
  // are deleted. CheckConvert must have passed.
  void Apply(TStringTokenList& list) const;

 private:
  const TResStrOptions& options_;
  std::vector<TConvertRow> rows_;
  int sortColumn_ = 2;
  bool descending_ = false;
};

}  // namespace qor

/*
 * Searches token sequences and copies the prolog lines of items out of a text. Both prolog stores
 * share CopyProlog and hold copies, so later edits to the text do not change what they recorded.
 */
#include "editing/tools/TokenList.h"

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/ModuleEditor.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The item's prolog lines (PrologLine .. LineNr - 1) that exist in lines.
void CopyProlog(const TCodeItem& item, const TStrings& lines, TStrings& target) {
  if (!item.HasProlog()) return;
  for (int i = item.PrologLine(); i < item.LineNr() && i < lines.Count(); ++i) target.Add(lines.Get(i));
}

}  // namespace

bool SameToken(const TTokenListEntry& a, const TTokenListEntry& b) { return a.Kind == b.Kind && a.Text == b.Text; }

TTokenListEntry& TTokenList::Add(TTokenKind kind, const String& text) {
  // Case is folded here, once, so a pattern has to come from a list with the same case setting as
  // the searched one. Entries are allocated singly, which keeps the returned reference valid while
  // the vector grows.
  entries_.push_back(std::make_unique<TTokenListEntry>(kind, caseSensitive_ ? text : AnsiUpperCase(text)));
  return *entries_.back();
}

bool TTokenList::Find(const TTokenList& pattern, int startIndex, int& index) const {
  const int patternCount = pattern.Count();
  if (patternCount == 0 || startIndex < 0 || Count() - startIndex < patternCount) return false;
  // The last start that leaves room for the pattern: with 10 entries and a pattern of 3 it is 7.
  for (int i = startIndex; i <= Count() - patternCount; ++i) {
    int matched = 0;
    while (matched < patternCount && SameToken(Items(i + matched), pattern.Items(matched))) ++matched;
    if (matched == patternCount) {
      index = i;
      return true;
    }
  }
  return false;
}

TPrologCodeStore::TPrologCodeStore(const std::vector<TCodeItem*>& list, const TStrings& lines) {
  for (TCodeItem* item : list) {
    if (item != nullptr) Add(*item, lines);
  }
}

void TPrologCodeStore::Add(TCodeItem& item, const TStrings& lines) {
  int index = 0;
  // The first copy wins: adding an item again after its text changed does not refresh the prolog.
  if (!item.HasProlog() || IndexOf(&item, index)) return;
  auto entry = std::make_unique<TPrologCodeItem>();
  entry->Item = &item;
  CopyProlog(item, lines, entry->Lines);
  items_.push_back(std::move(entry));
}

bool TPrologCodeStore::IndexOf(const TCodeItem* item, int& index) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->Item == item) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

const TStringList& TPrologCodeStore::PrologOf(const TCodeItem* item) {
  int index = 0;
  if (IndexOf(item, index)) {
    // Copied into the one shared list, so a second call overwrites the result of the first.
    lines_.Assign(items_[static_cast<size_t>(index)]->Lines);
  } else {
    lines_.Clear();
  }
  return lines_;
}

TIPrologStore::TIPrologStore(const TCodeItem& item, const TStrings& lines) { CopyProlog(item, lines, lines_); }

std::unique_ptr<TIPrologStore> TIPrologStore::CreateForEditor(const TModuleEditor& editor, const TCodeItem& item) {
  const TStringList none;
  // Stands in for the missing lines, so the store is made with an empty prolog.
  const TStrings* lines = editor.Lines();
  return std::make_unique<TIPrologStore>(item, lines != nullptr ? *lines : none);
}

}  // namespace qor

/*
 * Lends a new entity two temporary documentation items, turns their text into prolog comment lines
 * on request and detaches them on destruction. The constructor decides whether anything is lent,
 * and a null doc_ makes UpdateLines do nothing.
 */
#include "editing/entities/NewEntityProlog.h"

#include <algorithm>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The item's text as comment lines of the signature, indented.
void AddCommentLines(const TDocItem* item, const Char* signature, const String& indent, TStrings& out) {
  if (item == nullptr || !item->Modified) return;
  const TStringList& lines = item->Lines();
  int first = 0;
  int last = lines.Count() - 1;
  while (first <= last && Trim(lines.Get(first)).empty()) ++first;
  while (last >= first && Trim(lines.Get(last)).empty()) --last;
  // The lines "", "Adds x ", "", "y", "" give first 1 and last 3, hence "/// Adds x", "///" and
  // "/// y".
  for (int i = first; i <= last; ++i) {
    const String line = TrimRight(lines.Get(i));
    out.Add(indent + signature + (line.empty() ? String() : u" " + line));
  }
}

}  // namespace

TNewEntityPrologEditor::TNewEntityPrologEditor(TCodeItem& item, const TStrings& lines)
    : TBasePrologEditor(item, lines), item_(item) {
  // An entity that already has either item keeps its own; both are lent or neither.
  if (item.LineNr() >= 0 || item.GetDocItem(0) != nullptr || item.GetDocItem(1) != nullptr) return;
  doc_ = std::make_unique<TDocItem>();
  oneLiner_ = std::make_unique<TDocItem>();
  item.SetDocItem(0, doc_.get());
  item.SetDocItem(1, oneLiner_.get());
}

TNewEntityPrologEditor::~TNewEntityPrologEditor() {
  // The items are freed after this body, so the entity must let go of them first. An item that
  // someone else has put in their place stays.
  if (doc_ && item_.GetDocItem(0) == doc_.get()) item_.SetDocItem(0, nullptr);
  if (oneLiner_ && item_.GetDocItem(1) == oneLiner_.get()) item_.SetDocItem(1, nullptr);
}

void TNewEntityPrologEditor::UpdateLines(int indent) {
  if (!doc_) return;
  TStringList& lines = Lines();
  lines.Clear();
  // A negative count cast to size_t would ask for a huge string, hence the floor of 0.
  const String blanks(static_cast<size_t>(std::max(indent < 0 ? item_.Indention() : indent, 0)), u' ');
  AddCommentLines(oneLiner_.get(), kOneLinerLineSignature, blanks, lines);
  AddCommentLines(doc_.get(), kDocLineSignature, blanks, lines);
  modified_ = lines.Count() > 0;
}

}  // namespace qor

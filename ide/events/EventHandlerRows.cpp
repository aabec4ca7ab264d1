/*
 * Builds, sorts, searches and serialises the table that joins a designed class's event assignments
 * with its unused handler candidates. Rebuild finds the class, copies the assignments into rows_,
 * appends the candidates no assignment names, then sets the status and sorts. It also stores the
 * language, whose case rule later handler lookups share. Row indexes stay valid only until the
 * next rebuild or sort, since both rearrange rows_ in place.
 */
#include "ide/events/EventHandlerRows.h"

#include <array>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TClassItem* FindDesignedClass(TDesignerInterface* designer, TModuleItem* module) {
  if (designer == nullptr || module == nullptr) return nullptr;
  String name;
  designer->GetRootClassName(name);
  if (name.empty()) return nullptr;
  // The cast also gives nullptr when the lookup finds nothing or finds an item that is not a
  // TClassItem, so callers need a single null test.
  return dynamic_cast<TClassItem*>(module->FindTypeByName(name, TCodeItems{ckClass}));
}

bool TEventHandlerRows::SameName(StringView a, StringView b) const {
  return language_ != nullptr ? language_->SameName(a, b) : SameText(a, b);
}

bool TEventHandlerRows::Rebuild(const TEventAnalysisSource& source) {
  rows_.clear();
  language_ = source.Language;
  bool ok = false;
  TClassItem* designed = FindDesignedClass(source.Designer, source.Module);
  if (designed != nullptr) {
    TStringList names;
    source.Designer->GetMethodNames(designed, names);
    std::vector<String> candidates;
    for (int i = 0; i < names.Count(); ++i) candidates.push_back(names[i]);
    // Sorting ignores case, which puts equal names side by side; the duplicate test below compares
    // only with the previous candidate and relies on this.
    SafeSort(candidates, [](const String& a, const String& b) { return CompareText(a, b); });
    TEventInfoList assignments;
    if (source.Designer->GetEventAssignments(String(designed->Name()), String(), assignments)) {
      ok = true;
      for (int i = 0; i < assignments.Count(); ++i) rows_.push_back(assignments.Items(i));
      // Fixes the number of assignment rows before candidates are appended, so the search below
      // does not run over rows added by this loop.
      const std::size_t wired = rows_.size();
      // With assignments to Button1Click and candidates Button1Click, FormCreate, FormCreate, the
      // first is used, the second is appended with empty component and event, and the third is
      // skipped as a duplicate.
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        // Each candidate once.
        if (i > 0 && SameText(candidates[i], candidates[i - 1])) continue;
        bool used = false;
        for (std::size_t r = 0; r < wired && !used; ++r) used = SameName(rows_[r].HandlerName, candidates[i]);
        if (!used) rows_.push_back(TEventHandlerInfo{String(), String(), candidates[i]});
      }
    }
  }
  // The class name is read only when ok is set, which implies that designed is not null.
  status_ = ok ? Format(kDesignerClassStatus, {String(designed->Name()), ExtractFileName(source.FileName)})
               : String(kNoDesignerInformation);
  Sort();
  return ok;
}

void TEventHandlerRows::SetSortColumn(int column) {
  // From the initial handler column, choosing column 0 sorts ascending by component; choosing 0
  // again makes it descending.
  if (column == sortColumn_) {
    descending_ = !descending_;
  } else {
    sortColumn_ = column;
    descending_ = false;
  }
  Sort();
}

void TEventHandlerRows::Sort() {
  const int column = sortColumn_;
  const bool descending = descending_;
  SafeSort(rows_, [column, descending](const TEventHandlerInfo& a, const TEventHandlerInfo& b) {
    // Returns pointers to the row's strings to avoid copying them in each comparison; they live as
    // long as the two rows being compared.
    const auto fields = [column](const TEventHandlerInfo& row) {
      switch (column) {
        case escComponent: return std::array<const String*, 3>{&row.ComponentPath, &row.EventName, &row.HandlerName};
        case escEvent: return std::array<const String*, 3>{&row.EventName, &row.ComponentPath, &row.HandlerName};
        default: return std::array<const String*, 3>{&row.HandlerName, &row.ComponentPath, &row.EventName};
      }
    };
    const auto fa = fields(a);
    const auto fb = fields(b);
    int result = 0;
    for (std::size_t i = 0; i < fa.size() && result == 0; ++i) result = CompareText(*fa[i], *fb[i]);
    // The sign turns the tie-breaking fields round as well: two rows of one handler on components
    // A and B read A, B ascending and B, A descending.
    return descending ? -result : result;
  });
}

std::vector<int> TEventHandlerRows::RowsOfHandler(StringView name) const {
  std::vector<int> found;
  for (int i = 0; i < Count(); ++i) {
    if (SameName(rows_[static_cast<std::size_t>(i)].HandlerName, name)) found.push_back(i);
  }
  return found;
}

std::vector<String> TEventHandlerRows::HandlersOfComponent(StringView path) const {
  std::vector<String> found;
  for (const TEventHandlerInfo& row : rows_) {
    // Unwired rows have an empty path and are left out, even if the path asked for is empty.
    if (!row.ComponentPath.empty() && SameText(row.ComponentPath, path)) found.push_back(row.HandlerName);
  }
  return found;
}

// An unwired row keeps the line's punctuation: the candidate FormCreate gives ". -> FormCreate".
String TEventHandlerRows::Report() const {
  String text;
  for (const TEventHandlerInfo& row : rows_)
    text += Format(kEventReportLine, {row.ComponentPath, row.EventName, row.HandlerName}) + u"\r\n";
  return text;
}

String TEventHandlerRows::CustomFormState(const std::vector<int>& widths) const {
  String text = u"SortColumn=" + IntToStr(sortColumn_) + u"\r\nDescending=" + BoolToText(descending_) + u"\r\n";
  for (std::size_t i = 0; i < widths.size(); ++i)
    text += Format(u"Column_%d=%d", {static_cast<int>(i), widths[i]}) + u"\r\n";
  return text;
}

void TEventHandlerRows::SetCustomFormState(const String& state, std::vector<int>& widths) {
  TStringList lines;
  lines.SetText(state);
  // The caller's vector sets how many columns are read. Entries for further columns are ignored
  // and the vector is never resized.
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const String name = Format(u"Column_%d", {static_cast<int>(i)});
    if (lines.IndexOfName(name) >= 0) widths[i] = StrToIntDef(lines.Values(name), widths[i]);
  }
  if (lines.IndexOfName(u"SortColumn") >= 0) {
    const int column = StrToIntDef(lines.Values(u"SortColumn"), sortColumn_);
    // A stored column such as 7 is dropped, because the sort column also has to name one of the
    // three list columns.
    if (column >= escComponent && column <= escHandler) sortColumn_ = column;
  }
  if (lines.IndexOfName(u"Descending") >= 0) {
    try {
      descending_ = StrToBoolean(lines.Values(u"Descending"));
    } catch (const Exception&) {
      // An unreadable value keeps the current order.
    }
  }
  Sort();
}

}  // namespace qor

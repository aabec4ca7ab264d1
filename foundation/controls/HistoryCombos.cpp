/*
 * Recent texts travel from the combos into one manager's lists and from there to a configuration
 * store, and back again. The combos get copies of the lists, so LoadFromStore has to run before
 * LoadFormHistories, and SaveFormHistories before SaveToStore; in the other order the later step
 * works with old lists. The completing combo handles typed characters itself: it builds a
 * candidate, looks it up in the external list, writes the text silently and raises the events on
 * its own.
 */
#include "foundation/controls/HistoryCombos.h"

#include <algorithm>

#include "foundation/core/MruList.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- MRU routines ------------------------------------------------------------------

int MRULimit(int max) {
  if (max == -1) return 60;
  if (max == 0) return 30;
  if (max < 0) return 1;
  return max;
}

// Cutting starts at the end because new entries go in at index 0. With a limit of 3 and five
// entries, indexes 4 and 3 are deleted. A max of 0 does not empty the list, since MRULimit turns
// it into 30.
void TrimMRUList(TStrings& list, int max) {
  const int limit = MRULimit(max);
  while (list.Count() > limit) list.Delete(list.Count() - 1);
}

void AddToHistoryList(const String& text, TStrings& list, int max) {
  if (text.empty()) return;
  AddToMRU(list, text, MRULimit(max));
}

void AddNameValueToMRU(const String& name, const String& value, TStrings& list, int max) {
  const int index = list.IndexOfName(name);
  // The old entry is removed before the insertion, so the name does not appear twice: "a=1", "b=2"
  // with b set to 3 becomes "b=3", "a=1". Trimming comes last, so a full list gives up its last
  // entry and not the new one.
  if (index >= 0) list.Delete(index);
  list.Insert(0, Format(u"%s=%s", {name, value}));
  TrimMRUList(list, max);
}

// ---- THistoryManager ---------------------------------------------------------------

THistoryManager& HistoryManager() {
  static THistoryManager manager;
  return manager;
}

// lists_ stays sorted by CompareText, which the binary search depends on; a missing name is
// inserted at the position found, so no later sort is needed. The lists are held by pointer, so a
// returned reference survives insertions of other histories and ends only when its own entry is
// removed or the manager is cleared.
TStringList& THistoryManager::GetHistoryList(const String& name) {
  const String key = Trim(name);
  auto it = std::lower_bound(lists_.begin(), lists_.end(), key,
                             [](const auto& entry, const String& k) { return CompareText(entry.first, k) < 0; });
  if (it != lists_.end() && CompareText(it->first, key) == 0) return *it->second;
  it = lists_.insert(it, {key, std::make_unique<TStringList>()});
  return *it->second;
}

void THistoryManager::RemoveList(const String& name) {
  const String key = Trim(name);
  std::erase_if(lists_, [&](const auto& entry) { return CompareText(entry.first, key) == 0; });
}

void THistoryManager::DeleteList(int index) {
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  lists_.erase(lists_.begin() + index);
}

void THistoryManager::LoadFromStore(TConfigStore& store, const String& section) {
  // References handed out earlier by GetHistoryList become invalid here. The manager also stays
  // empty when the registry key cannot be opened below.
  Clear();
  TStringList names;
  if (auto* registry = dynamic_cast<TRegistryStore*>(&store.Store())) {
    TRegistry reg(registry->RootKey(), true);
    String key = u"\\" + registry->GetFileName();
    if (!section.empty()) key += u"\\" + section;
    if (!reg.OpenKeyReadOnly(key)) return;
    reg.GetKeyNames(names);
  } else {
    TStringList sections;
    store.ReadSections(sections);
    // This kind of store lists sections by their full names, so the histories are picked out by
    // prefix and only the rest is kept as the name. With the section "Histories", "Histories\Find"
    // yields "Find".
    const String prefix = section + u"\\";
    for (int i = 0; i < sections.Count(); ++i)
      if (StartsText(prefix, sections[i])) names.Add(sections[i].substr(prefix.size()));
  }
  for (int i = 0; i < names.Count(); ++i) {
    if (Trim(names[i]).empty()) continue;
    TStringList& list = GetHistoryList(names[i]);
    // The store is read under the name exactly as it was listed, while the manager files the list
    // under the trimmed name.
    store.ReadStrings(section + u"\\" + names[i], list);
    TrimMRUList(list, 60);
  }
}

void THistoryManager::SaveToStore(TConfigStore& store, const String& section) const {
  for (const auto& [name, list] : lists_) store.WriteStrings(section + u"\\" + name, *list);
}

namespace {

// Calls f for each history combo below parent, at any depth; parent itself is not tested. The
// combo test comes before the container test, so the search does not descend into a history combo.
template <class F>
void ForEachHistoryCombo(TWinControl& parent, F&& f) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (auto* combo = dynamic_cast<THistoryCombo*>(control)) {
      f(*combo);
    } else if (auto* container = dynamic_cast<TWinControl*>(control)) {
      ForEachHistoryCombo(*container, f);
    }
  }
}

}  // namespace

void THistoryManager::LoadFormHistories(TWinControl& form) {
  ForEachHistoryCombo(form, [](THistoryCombo& combo) { combo.LoadComboHistory(); });
}

void THistoryManager::SaveFormHistories(TWinControl& form) {
  ForEachHistoryCombo(form, [](THistoryCombo& combo) { combo.SaveComboHistory(); });
}

// ---- THistoryCombo -----------------------------------------------------------------

THistoryCombo::THistoryCombo(TComponent* owner) : TQoComboBoxEx(owner) { SetDropDownCount(16); }

void THistoryCombo::LoadComboHistory() {
  if (!HasHistory()) return;
  // The items are a copy, so later changes to the manager's list show only after another load. A
  // key without a history gets a new empty list, which empties the items.
  Items().Assign(HistoryManager().GetHistoryList(historyKey_));
}

void THistoryCombo::SaveComboHistory() {
  // HasHistory is checked before the manager is asked, since GetHistoryList would otherwise create
  // a list for an empty key or for "{-}".
  if (Text().empty() || !HasHistory()) return;
  AddToHistoryList(Text(), HistoryManager().GetHistoryList(historyKey_), maxEntries_);
}

void THistoryCombo::UpdateAutoComplete() { SetAutoComplete(Trim(Text()).empty()); }

void THistoryCombo::Paste() {
  if (!Clipboard().HasText()) return;
  PasteText(Clipboard().AsText());
}

// Text of fewer than two lines goes in unchanged, blanks included. The lines "a ", " b " and " c"
// become "a b c".
void THistoryCombo::PasteText(const String& text) {
  TStringList lines;
  lines.SetText(text);
  String joined = text;
  if (lines.Count() >= 2) {
    joined = TrimRight(lines[0]);
    for (int i = 1; i + 1 < lines.Count(); ++i) joined += u" " + Trim(lines[i]);
    joined += u" " + TrimLeft(lines[lines.Count() - 1]);
  }
  const String current = Text();
  const size_t start = static_cast<size_t>(SelStart());
  // The end is limited to the text's length because substr throws for a start beyond it. Pasting
  // "XY" into "abcdef" with "cd" selected (start 2, length 2) gives "abXYef" and puts the caret at
  // 4.
  const size_t end = std::min(current.size(), start + static_cast<size_t>(SelLength()));
  SetText(current.substr(0, start) + joined + current.substr(end));
  SetSelStart(static_cast<int>(start + joined.size()));
}

// ---- TExternalAutoCompleteCombo ----------------------------------------------------

TExternalAutoCompleteCombo::TExternalAutoCompleteCombo(TComponent* owner) : THistoryCombo(owner) {
  SetExtendedUIMode(false);
  SetAutoComplete(false);
  SetStyle(TComboBoxStyle::csDropDown);
}

// Needs a non-null external list, which KeyPress checks before calling. Returns false and leaves
// the text alone when no entry fits.
bool TExternalAutoCompleteCombo::Complete(const String& candidate) {
  const auto* strings = dynamic_cast<const TStringList*>(externalList_);
  const bool caseSensitive = strings && strings->CaseSensitive();
  auto startsWith = [&](const String& entry) {
    // The length test keeps the later entry.substr(candidate.size()) in range.
    return entry.size() >= candidate.size() &&
           (caseSensitive ? StartsStr(candidate, entry) : StartsText(candidate, entry));
  };
  int winner = -1;
  if (strings && strings->Sorted()) {
    int index = 0;
    // When Find fails, index is the insertion point. In a sorted list the entries that begin with
    // the candidate follow it directly, so testing that one entry is enough.
    if (strings->Find(candidate, index)) {
      winner = index;
    } else if (index < strings->Count() && startsWith((*strings)[index])) {
      winner = index;
    }
  } else {
    for (int i = 0; i < externalList_->Count(); ++i) {
      if (startsWith((*externalList_)[i])) {
        winner = i;
        break;
      }
    }
  }
  if (winner < 0) return false;
  const String& entry = (*externalList_)[winner];
  // The typed characters keep their case and only the remainder comes from the entry. Typing "ab"
  // with the entry "Abacus" gives "abacus", with "acus" selected from position 2.
  const String completed = candidate + entry.substr(candidate.size());
  // The comparison has to come before the text is replaced, or it would never see a change.
  const bool changed = completed != Text();
  SetTextSilently(completed);
  SetSelStart(static_cast<int>(candidate.size()));
  SetSelLength(static_cast<int>(completed.size() - candidate.size()));
  if (changed) {
    Click();
    Select();
  }
  return true;
}

void TExternalAutoCompleteCombo::KeyPress(char32_t& key) {
  // The inherited handling runs first and may consume the key by setting it to 0, which ends the
  // work here.
  THistoryCombo::KeyPress(key);
  if (!externalList_ || key == 0) return;
  previousText_ = Text();
  if (key == 8) {
    const String text = Text();
    int start = SelStart();
    String rest;
    if (SelLength() > 0) {
      rest = text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(start + SelLength()));
    } else if (!text.empty() && start > 0) {
      int from = start - 1;
      const Char last = text[static_cast<size_t>(from)];
      const Char before = from > 0 ? text[static_cast<size_t>(from - 1)] : Char(0);
      // A low surrogate after a high one is half of a character, so both units go. For "a"
      // followed by such a pair and the caret at 3, from drops from 2 to 1, leaving "a" and the
      // caret at 1.
      if (last >= 0xDC00 && last <= 0xDFFF && before >= 0xD800 && before <= 0xDBFF) --from;
      rest = text.substr(0, static_cast<size_t>(from)) + text.substr(static_cast<size_t>(start));
      start = from;
    } else {
      rest = text;
    }
    previousText_ = rest;
    // The text is written after the item index is cleared, so whatever clearing does to the edit
    // part, rest is what remains.
    SetItemIndex(-1);
    SetTextSilently(rest);
    SetSelStart(start);
    key = 0;
    // The text was set silently, so the change event is raised by hand. It also fires when there
    // was nothing to delete.
    Change();
    return;
  }
  if (key == 9) {
    if (AutoDropDown() && DroppedDown()) SetDroppedDown(false);
    return;
  }
  // Enter and the other control characters leave here with the key untouched.
  if (key == 27 || key < 32) return;
  if (AutoDropDown() && !DroppedDown()) SetDroppedDown(true);
  String typed;
  AppendCodePoint(typed, key);
  // After a completion the selected remainder is dropped: with "abacus" showing and "acus"
  // selected, typing "a" gives the candidate "aba". Any text behind the selection is dropped too.
  const String candidate =
      (SelLength() > 0 ? previousText_.substr(0, static_cast<size_t>(SelStart())) : previousText_) + typed;
  // Without a match the key stays set, so the character is still there for ordinary input.
  if (Complete(candidate)) key = 0;
}

void TExternalAutoCompleteCombo::KeyDown(TWord& key, TShiftState shift) {
  if (externalList_ && (shift & (ssShift | ssCtrl | ssAlt)) == ssAlt && (key == VK_LEFT || key == VK_RIGHT)) {
    const String text = Text();
    const int length = static_cast<int>(text.size());
    const int start = SelStart();
    const int end = start + SelLength();
    // Only the letters A to Z count as capitals.
    auto capital = [&](int i) { return text[static_cast<size_t>(i)] >= u'A' && text[static_cast<size_t>(i)] <= u'Z'; };
    int newStart = start;
    if (key == VK_RIGHT) {
      // The search begins one past the start, so a start already on a capital moves on. In
      // "FooBar", Alt+Right from 0 stops at 3.
      newStart = start + 1;
      while (newStart < length && !capital(newStart)) ++newStart;
      newStart = std::min(newStart, length);
    } else {
      newStart = start - 1;
      while (newStart > 0 && !capital(newStart)) --newStart;
      newStart = std::max(newStart, 0);
    }
    // At either end of the text the limits above bring newStart back to start, so the key goes to
    // the inherited handling. With all of "FooBar" selected, Alt+Right leaves "Bar" selected; from
    // a bare caret at 0 it moves the caret to 3.
    if (newStart != start) {
      // Moving left from a caret moves the caret; otherwise the end stays
      // (or follows a start that passed it).
      const int newEnd = key == VK_LEFT && start == end ? newStart : std::max(end, newStart);
      SetSelStart(newStart);
      SetSelLength(newEnd - newStart);
      key = 0;
      return;
    }
  }
  THistoryCombo::KeyDown(key, shift);
}

}  // namespace qor

// Input histories: named most-recently-used lists kept by one process-wide
// manager, stored through a configuration store, and the combo boxes that
// show them.
//
// MRU routines: MRULimit(max) is 60 for -1, 30 for 0, 1 for any other
// negative and max otherwise; TrimMRUList cuts a list to it from the end;
// AddToHistoryList puts a text first (AddToMRU, MruList.h) and trims; an
// empty text changes nothing. AddNameValueToMRU replaces the entry named
// name by "name=value" at the top, then trims.
//
// THistoryManager holds the histories by trimmed name, ignoring case, each
// most recent first. LoadFromStore drops every history and reads one per
// history key below the section ("Histories": a key per history with
// "Count" and "H0", "H1" ...), skipping blank names and cutting each to 60
// entries; SaveToStore writes each (the key of a history that is gone
// stays). LoadFormHistories / SaveFormHistories do it for every history
// combo of a form (searching every container but history combos).
//
// THistoryCombo shows the history HistoryKey names ("{-}": none, neither
// loaded nor saved; trimmed when set). SaveComboHistory puts a non-empty
// text first in it with MaxEntries (-1: 60). UpdateAutoComplete switches the
// combo's own completion on while the text holds nothing but blanks and off
// once it holds anything else. Paste joins text of several lines into one:
// the first line right-trimmed, the middle ones trimmed, the last
// left-trimmed, with single blanks between; it replaces the selection.
//
// TExternalAutoCompleteCombo completes typed text from an external word
// list (not owned): the candidate is the text before the selection plus the
// typed character (the whole text plus it when nothing is selected). For a
// sorted string list a binary search decides (an exact match, else the
// entry at the insertion point when it starts with the candidate); for any
// other list the first entry that starts with it. Case matters only for a
// string list with CaseSensitive. The text becomes the candidate plus the
// entry's rest, the rest is selected, and the click and select events fire
// when the text changed; the key is consumed. Backspace deletes the
// selection, else the character before the caret (a surrogate pair as one),
// clears the list's selection and fires the change. Escape does nothing
// more; Tab closes a dropped-down list with AutoDropDown, and another key
// opens it. Alt+Right moves the selection's start to the next capital
// letter after its first character (or the end), Alt+Left to the nearest
// capital before it; the key is consumed when the selection moved.
//
// Main thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/controls/StdCtrlsEx.h"
#include "foundation/stores/ConfigStore.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

inline constexpr const Char* kNoHistory = u"{-}";
inline constexpr const Char* kHistoriesSection = u"Histories";

int MRULimit(int max);
void TrimMRUList(TStrings& list, int max);
void AddToHistoryList(const String& text, TStrings& list, int max);
void AddNameValueToMRU(const String& name, const String& value, TStrings& list, int max);

class THistoryManager : public TObject {
 public:
  // The history of that name (trimmed), created empty when missing.
  TStringList& GetHistoryList(const String& name);
  void RemoveList(const String& name);
  void DeleteList(int index);
  void Clear() { lists_.clear(); }
  int Count() const { return static_cast<int>(lists_.size()); }
  // In name order, ignoring case.
  const String& Names(int index) const { return lists_.at(static_cast<size_t>(index)).first; }

  void LoadFromStore(TConfigStore& store, const String& section);
  void SaveToStore(TConfigStore& store, const String& section) const;
  void LoadFormHistories(TWinControl& form);
  void SaveFormHistories(TWinControl& form);

 private:
  std::vector<std::pair<String, std::unique_ptr<TStringList>>> lists_;
};

// The process's manager.
THistoryManager& HistoryManager();

class THistoryCombo : public TQoComboBoxEx {
  QOR_PERSISTENT_CLASS(THistoryCombo)

 public:
  explicit THistoryCombo(TComponent* owner);

  const String& HistoryKey() const { return historyKey_; }
  void SetHistoryKey(const String& value) { historyKey_ = Trim(value); }
  int MaxEntries() const { return maxEntries_; }
  void SetMaxEntries(int value) { maxEntries_ = value; }
  bool HasHistory() const { return !historyKey_.empty() && historyKey_ != kNoHistory; }

  void LoadComboHistory();
  void SaveComboHistory();
  void UpdateAutoComplete();
  // The user's paste of the clipboard's text into the edit part.
  void Paste();
  // The same with given text.
  void PasteText(const String& text);

 private:
  String historyKey_;
  int maxEntries_ = -1;
};

class TExternalAutoCompleteCombo : public THistoryCombo {
  QOR_PERSISTENT_CLASS(TExternalAutoCompleteCombo)

 public:
  explicit TExternalAutoCompleteCombo(TComponent* owner);

  TStrings* ExternalList() const { return externalList_; }
  void SetExternalList(TStrings* list) { externalList_ = list; }
  const String& PreviousText() const { return previousText_; }

  void KeyDown(TWord& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;

 private:
  bool Complete(const String& candidate);
  TStrings* externalList_ = nullptr;
  String previousText_;
};

}  // namespace qor

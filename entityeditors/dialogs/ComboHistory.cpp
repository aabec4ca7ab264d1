/*
 * Keeps one in-process map from upper-cased key to text list, reached through HistoryOf, which
 * creates an empty list for a key not seen before.
 */
#include "entityeditors/dialogs/ComboHistory.h"

#include <algorithm>
#include <map>

#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

std::map<String, std::vector<String>>& Histories() {
  static std::map<String, std::vector<String>> histories;
  return histories;
}

std::vector<String>& HistoryOf(StringView key) { return Histories()[UpperCase(key)]; }

}  // namespace

std::vector<String> ComboHistory(StringView key) { return HistoryOf(key); }

void AddComboHistory(StringView key, const String& text) {
  if (Trim(text).empty()) return;
  std::vector<String>& history = HistoryOf(key);
  // Erasing the equal entry before the insert keeps texts unique and lets the newest spelling win:
  // adding "A" to {b, a} gives {A, b}.
  history.erase(std::remove_if(history.begin(), history.end(), [&](const String& s) { return SameText(s, text); }),
                history.end());
  history.insert(history.begin(), text);
  // Each call adds one entry at most, so a full list reaches 31 and loses its oldest.
  if (history.size() > static_cast<size_t>(kMaxComboHistory)) history.resize(kMaxComboHistory);
}

void ClearComboHistory(StringView key) { HistoryOf(key).clear(); }

void LoadComboHistory(TCustomComboBox& combo, StringView key) {
  TStrings& items = combo.Items();
  items.BeginUpdate();
  items.Clear();
  for (const String& entry : HistoryOf(key)) items.Add(entry);
  items.EndUpdate();
}

}  // namespace qor

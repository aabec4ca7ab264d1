// The histories of the entity dialogs' history combos, by key ("Parameters",
// "CSParameters", "ExternalSpec"): the texts confirmed with OK, newest
// first, at most kMaxComboHistory of them, no two equal ignoring case. The
// dialogs that share a key share its history for the process's lifetime.
//
// Main thread only.
#pragma once

#include <vector>

#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr int kMaxComboHistory = 30;
// The keys the dialogs share.
inline constexpr const Char* kParametersHistoryKey = u"Parameters";
inline constexpr const Char* kCSParametersHistoryKey = u"CSParameters";

std::vector<String> ComboHistory(StringView key);
// A blank text is not recorded; an equal one moves to the front.
void AddComboHistory(StringView key, const String& text);
void ClearComboHistory(StringView key);
// The combo's items become the key's history (its text stays).
void LoadComboHistory(TCustomComboBox& combo, StringView key);

}  // namespace qor

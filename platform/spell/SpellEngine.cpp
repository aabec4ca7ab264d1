/*
 * Looks words up in a list held in memory and makes suggestions from it. Add stores each new
 * spelling in words_ and files its index in byKey_ under the lower-case form; Check fetches the
 * entries sharing that key and lets MatchesDictionaryCase decide on the capitals. Suggest scans
 * the whole list instead, ranking entries by EditDistance and recasing them with ApplyCaseOf. The
 * indexes in byKey_ must stay valid, so words_ never shrinks.
 */
#include "platform/spell/SpellEngine.h"

#include <algorithm>

#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

bool HasLetter(StringView s) {
  return std::any_of(s.begin(), s.end(), [](Char c) { return IsLetter(c); });
}

bool AllUpper(StringView s) {
  return HasLetter(s) && std::none_of(s.begin(), s.end(), [](Char c) { return IsLower(c); });
}

bool NoUpper(StringView s) {
  return std::none_of(s.begin(), s.end(), [](Char c) { return IsUpper(c); });
}

// Optimal string alignment distance: insertions, deletions, replacements and
// swaps of neighbours, each costing one.
int EditDistance(StringView a, StringView b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<int> prev2(m + 1), prev(m + 1), cur(m + 1);
  for (std::size_t j = 0; j <= m; ++j) prev[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i) {
    cur[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= m; ++j) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      int best = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
      // A swap reaches back two rows and two columns: "teh" against "the" costs 1 here, where
      // replacements alone would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) best = std::min(best, prev2[j - 2] + 1);
      cur[j] = best;
    }
    // Rotates the three rows: the finished row becomes prev, the one before it prev2, and the
    // oldest is reused as cur.
    std::swap(prev2, prev);
    std::swap(prev, cur);
  }
  return prev[m];
}

}  // namespace

bool MatchesDictionaryCase(StringView entry, StringView word) {
  if (word.empty() || entry.size() != word.size()) return false;
  if (word == entry) return true;
  if (AllUpper(word) && ToUpper(entry) == word) return true;
  if (NoUpper(entry) && word[0] == ToUpper(entry[0]) && word.substr(1) == entry.substr(1)) return true;
  return false;
}

String ApplyCaseOf(StringView model, StringView word) {
  String out(word);
  if (model.empty() || out.empty()) return out;
  // A single capital says nothing about the rest: model "A" turns "at" into "At", not "AT".
  if (model.size() > 1 && AllUpper(model)) return ToUpper(out);
  if (IsUpper(model[0])) out[0] = ToUpper(out[0]);
  return out;
}

WordListEngine::WordListEngine(const std::vector<String>& words) {
  for (const String& w : words) Add(w);
}

bool WordListEngine::Check(StringView word) {
  ++checkCount_;
  if (word.empty()) return false;
  auto [first, last] = byKey_.equal_range(ToLower(word));
  for (auto it = first; it != last; ++it)
    if (MatchesDictionaryCase(words_[it->second], word)) return true;
  return false;
}

std::vector<String> WordListEngine::Suggest(StringView word, int max) {
  ++suggestCount_;
  std::vector<std::pair<int, std::size_t>> near;
  const String key = ToLower(word);
  for (std::size_t i = 0; i < words_.size(); ++i) {
    // A slot emptied by Remove would otherwise lie within two edits of a one- or two-letter word.
    if (words_[i].empty()) continue;
    int d = EditDistance(key, ToLower(words_[i]));
    if (d <= 2) near.emplace_back(d, i);
  }
  std::stable_sort(near.begin(), near.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<String> out;
  for (const auto& [d, i] : near) {
    if (max >= 0 && static_cast<int>(out.size()) >= max) break;
    String s = NoUpper(words_[i]) ? ApplyCaseOf(word, words_[i]) : words_[i];
    // Recasing can make two entries alike: with "hello" and "Hello" listed, "Helo" gives "Hello"
    // from both.
    if (s == word || std::find(out.begin(), out.end(), s) != out.end()) continue;
    out.push_back(std::move(s));
  }
  return out;
}

void WordListEngine::Add(StringView word) {
  if (word.empty()) return;
  String key = ToLower(word);
  auto [first, last] = byKey_.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (words_[it->second] == word) return;
  words_.emplace_back(word);
  byKey_.emplace(std::move(key), words_.size() - 1);
}

void WordListEngine::Remove(StringView word) {
  auto [first, last] = byKey_.equal_range(ToLower(word));
  for (auto it = first; it != last; ++it) {
    if (words_[it->second] == word) {
      // The slot stays (indexes of the others keep), emptied.
      words_[it->second].clear();
      // Erasing invalidates it, so the loop must end here; Add keeps at most one equal spelling,
      // so nothing is left to find.
      byKey_.erase(it);
      return;
    }
  }
}

}  // namespace qor

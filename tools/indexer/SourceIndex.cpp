/*
 * Answers word and file queries over a word list sorted by key. KeyOf brings a query into the form
 * of the stored keys, LowerBound finds its place, and SearchFileNames builds on SearchFiles, which
 * builds on SearchWords. The answers hold only while the list keeps the order Assign requires and
 * caseSensitive_ is the rule the keys were made with.
 */
#include "tools/indexer/SourceIndex.h"

#include <algorithm>

#include "platform/rtl/text/Unicode.h"

namespace qor {

void TSourceIndex::Clear(bool caseSensitive) {
  caseSensitive_ = caseSensitive;
  words_.clear();
  files_.clear();
  errors_.clear();
}

// The scan makes its keys here too; a query folded in another way would miss words that are in the
// list.
String TSourceIndex::KeyOf(StringView text, bool caseSensitive) {
  String key(text);
  if (!caseSensitive) {
    for (Char& c : key) c = FoldCase(c);
  }
  return key;
}

void TSourceIndex::Assign(bool caseSensitive, std::vector<Word> words, std::vector<String> files,
                          std::vector<String> errors) {
  caseSensitive_ = caseSensitive;
  words_ = std::move(words);
  files_ = std::move(files);
  errors_ = std::move(errors);
}

std::size_t TSourceIndex::LowerBound(StringView key) const {
  auto it = std::lower_bound(words_.begin(), words_.end(), key,
                             [](const Word& w, StringView k) { return StringView(w.key) < k; });
  return static_cast<std::size_t>(it - words_.begin());
}

int TSourceIndex::IndexOfWord(StringView text) const {
  const String key = KeyOf(text, caseSensitive_);
  const std::size_t at = LowerBound(key);
  if (at < words_.size() && words_[at].key == key) return static_cast<int>(at);
  return -1;
}

std::vector<int> TSourceIndex::SearchWords(StringView text, TIdentifierMatchMode mode) const {
  std::vector<int> result;
  // Every word contains the empty text, so it is answered with nothing instead of the whole index.
  if (text.empty()) return result;
  const String key = KeyOf(text, caseSensitive_);
  switch (mode) {
    case iimStartsWidth: {
      // Words with a common beginning lie side by side. With the keys "bar", "foo", "foobar" and
      // "go", the text "foo" starts at 1, takes 1 and 2 and stops at "go".
      for (std::size_t at = LowerBound(key); at < words_.size(); ++at) {
        if (StringView(words_[at].key).substr(0, key.size()) != key) break;
        result.push_back(static_cast<int>(at));
      }
      break;
    }
    case iimContains:
      for (std::size_t at = 0; at < words_.size(); ++at) {
        if (words_[at].key.find(key) != String::npos) result.push_back(static_cast<int>(at));
      }
      break;
    case iimEndsWith:
      for (std::size_t at = 0; at < words_.size(); ++at) {
        const String& w = words_[at].key;
        // The size test comes first because the unsigned subtraction would wrap for a word shorter
        // than the text.
        if (w.size() >= key.size() && StringView(w).substr(w.size() - key.size()) == key) {
          result.push_back(static_cast<int>(at));
        }
      }
      break;
    default: {
      const int at = IndexOfWord(text);
      if (at >= 0) result.push_back(at);
      break;
    }
  }
  return result;
}

std::vector<int> TSourceIndex::SearchFiles(StringView text, TIdentifierMatchMode mode) const {
  const std::vector<int> words = SearchWords(text, mode);
  if (words.size() == 1) return words_[static_cast<std::size_t>(words[0])].files;
  std::vector<int> result;
  // The order follows the words: file lists {3, 5} and {1, 3} give 3, 5, 1.
  std::vector<bool> taken(files_.size(), false);
  for (int w : words) {
    for (int f : words_[static_cast<std::size_t>(w)].files) {
      if (taken[static_cast<std::size_t>(f)]) continue;
      taken[static_cast<std::size_t>(f)] = true;
      result.push_back(f);
    }
  }
  return result;
}

std::vector<String> TSourceIndex::SearchFileNames(StringView text, TIdentifierMatchMode mode) const {
  std::vector<String> result;
  for (int f : SearchFiles(text, mode)) result.push_back(files_[static_cast<std::size_t>(f)]);
  return result;
}

}  // namespace qor

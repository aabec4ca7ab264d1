// The source index: which files hold which identifier and number tokens.
//
//   words   sorted by their key: the word itself while the index is
//           case-sensitive, else its Unicode case folding (FoldCase), so a
//           word appears once under the case rule, spelt as it was first
//           met (the lowest file number, the first token there); each word
//           has its files, ascending and without repeats
//   files   full names in the order the scan reached them; a file's number
//           is its index. Names are compared exactly: two files whose names
//           differ only in case are two files on this system
//   errors  one line "%s - %s" (file name, message) per file that could not
//           be read or tokenized, in file order
//
// SearchWords picks words under a match mode and the index's case rule:
//   iimExact        the word equal to the text (binary search)
//   iimStartsWidth  the run of words from the text's binary-search place
//                   that begin with it
//   iimContains     every word, in list order, that contains it
//   iimEndsWith     every word, in list order, that ends with it
// Without case sensitivity every mode compares case-folded texts, as the
// match viewer's comparer does, so the files listed and the lines shown
// agree. SearchFiles takes the files of those words, word by word and
// within a word ascending; a file already taken is not taken again.
//
// An index is built by a scan (SourceIndexScan.h) and read on the main
// thread; it is not locked.
#pragma once

#include <vector>

#include "explorer/navigation/IdentifierSearch.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TSourceIndex {
 public:
  struct Word {
    String key;
    String text;
    std::vector<int> files;
  };

  explicit TSourceIndex(bool caseSensitive = false) : caseSensitive_(caseSensitive) {}

  // Empties the index and sets its case rule.
  void Clear(bool caseSensitive);
  bool CaseSensitive() const { return caseSensitive_; }
  bool Empty() const { return words_.empty(); }

  int WordCount() const { return static_cast<int>(words_.size()); }
  const String& WordText(int n) const { return words_[static_cast<std::size_t>(n)].text; }
  const std::vector<int>& WordFiles(int n) const { return words_[static_cast<std::size_t>(n)].files; }
  // The word's number, -1 when it is not in the index.
  int IndexOfWord(StringView text) const;

  int FileCount() const { return static_cast<int>(files_.size()); }
  const String& FileName(int n) const { return files_[static_cast<std::size_t>(n)]; }
  const std::vector<String>& Files() const { return files_; }
  const std::vector<String>& Errors() const { return errors_; }

  [[nodiscard]] std::vector<int> SearchWords(StringView text, TIdentifierMatchMode mode) const;
  [[nodiscard]] std::vector<int> SearchFiles(StringView text, TIdentifierMatchMode mode) const;
  [[nodiscard]] std::vector<String> SearchFileNames(StringView text, TIdentifierMatchMode mode) const;

  // The key of a text under the case rule.
  static String KeyOf(StringView text, bool caseSensitive);

  // ---- building (the scan)
  // Words must come sorted by key, each key once.
  void Assign(bool caseSensitive, std::vector<Word> words, std::vector<String> files, std::vector<String> errors);

 private:
  // The first word whose key is not below key.
  std::size_t LowerBound(StringView key) const;

  bool caseSensitive_;
  std::vector<Word> words_;
  std::vector<String> files_;
  std::vector<String> errors_;
};

}  // namespace qor

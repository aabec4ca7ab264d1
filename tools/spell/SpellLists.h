// The spell checker's own word files: custom dictionaries (the user's added
// words, excluded words and auto-corrections) and the learning dictionary
// (which suggestion the user chose for which misspelling).
//
// Custom dictionary file (".adu"; the user's active one is
// <per-user data folder>/custom_sp.adu, the default auto-correct list
// Autocorrect.adu beside the add-in library). UTF-8 text, one entry a line,
// a UTF-8 byte-order mark allowed, lines ending in LF (CR LF read too):
//   # text           a comment (kept only when the file is read, not written)
//   word             a word that is right (the dictionary case rules apply:
//                    "qor" also accepts "Qor" and "QOR")
//   !word            an excluded word: always reported, even when the main
//                    dictionary knows it
//   wrong=right      an auto-correction: "wrong" is misspelled and is
//                    replaced by "right" (which may hold blanks)
// Blanks around an entry are ignored, empty lines skipped. Words never hold
// '!', '=' or '#' at their start (the word parser gives letters and digits
// only), so the three forms cannot be confused. Save writes the entries in
// the order they were added (words, then excluded words, then
// auto-corrections), each once, through WriteFileAtomic: a failed write
// leaves the old file whole. A file that is not valid UTF-8 is read as
// Windows-1252 (a list edited with an older editor), so no character is
// lost, and saved as UTF-8.
//
// Learning dictionary file (".adl"; <per-user data folder>/learning_sp.adl):
// UTF-8, one line per choice, "misspelled<TAB>chosen<TAB>count" with count a
// positive decimal number of at most nine digits; damaged lines are skipped. Saved atomically like
// the custom dictionaries.
//
// Reading a missing file gives an empty list; any other read failure raises
// the file errors of platform/rtl/system/Files.h (EFOpenError, EReadError), and a
// failed save raises EFCreateError / EWriteError. Files are at most 16 MiB.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

class TCustomDictionary {
 public:
  explicit TCustomDictionary(String fileName) : fileName_(std::move(fileName)) {}

  const String& FileName() const { return fileName_; }
  // Replaces the entries by the file's (none when the file is missing).
  void Load();
  // Writes every entry (the folder is created when missing).
  void Save() const;

  // The word is one of the words (under the dictionary case rules).
  bool Accepts(StringView word) const;
  // The word is excluded (same case rules).
  bool Excludes(StringView word) const;
  // The replacement of a misspelling, or nullptr; the misspelling is looked
  // up as written, then in lower case; an initial capital or upper case of
  // the misspelling carries over to the replacement.
  bool AutoCorrection(StringView word, String& replacement) const;

  // Each answers whether the list changed.
  bool AddWord(StringView word);
  bool RemoveWord(StringView word);
  bool AddExcluded(StringView word);
  bool RemoveExcluded(StringView word);
  bool AddAutoCorrection(StringView wrong, StringView right);
  bool RemoveAutoCorrection(StringView wrong);

  const std::vector<String>& Words() const { return words_; }
  const std::vector<String>& Excluded() const { return excluded_; }
  const std::vector<std::pair<String, String>>& AutoCorrections() const { return autoCorrections_; }

  // The file's text for the entries (what Save writes) and the reverse.
  String ToText() const;
  void FromText(StringView text);

 private:
  String fileName_;
  std::vector<String> words_;
  std::vector<String> excluded_;
  std::vector<std::pair<String, String>> autoCorrections_;
};

class TLearningDictionary {
 public:
  explicit TLearningDictionary(String fileName) : fileName_(std::move(fileName)) {}

  const String& FileName() const { return fileName_; }
  void Load();
  void Save() const;

  // Counts one more choice of chosen for misspelled (compared ignoring case
  // for the misspelling, exactly for the choice).
  void Learn(StringView misspelled, StringView chosen);
  // How often chosen was picked for misspelled.
  int Count(StringView misspelled, StringView chosen) const;
  // Moves the suggestions chosen before for misspelled to the front, the
  // most chosen first (ties: the engine's order); the others keep their
  // order. Misspelling and choices compare ignoring case here ("relieve"
  // chosen for "recieve" ranks "Relieve" for "Recieve"). A choice that is
  // not among them is not added.
  void Rank(StringView misspelled, std::vector<String>& suggestions) const;

  String ToText() const;
  void FromText(StringView text);

 private:
  void AddChoice(StringView misspelled, StringView chosen, int count);
  struct TChoice {
    String chosen;
    int count = 0;
  };
  String fileName_;
  // By the lower-case misspelling; its spelling as first learnt.
  std::vector<String> order_;
  std::unordered_map<String, std::pair<String, std::vector<TChoice>>> choices_;
};

}  // namespace qor

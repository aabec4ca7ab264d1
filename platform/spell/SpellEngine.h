// Spell-check engines: the interface the spell checker talks to, and a small
// engine over an in-memory word list (for tests and for lists of one's own).
//
// An engine answers one word at a time: is it spelled right, and what could
// have been meant. It knows nothing of texts, options, custom lists or
// controls; the spell checker above it (tools/) splits texts into words,
// applies the options and keeps the user's lists. Words are Strings (UTF-16)
// without blanks; what a word is, is the word parser's business.
//
// Case rules (both engines, as dictionaries usually behave): a word listed in
// lower case is accepted in lower case, with an initial capital and in upper
// case ("hello", "Hello", "HELLO"); a word listed with capitals is accepted
// as listed and in upper case ("Paris", "PARIS", not "paris"); mixed forms
// ("hELLO") are denied.
//
// Errors: ESpellError, raised when a dictionary cannot be opened or read.
// An engine belongs to one thread.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(ESpellError, Exception);

// Suggest's max for "as many as the engine has".
inline constexpr int kUnlimitedSuggestions = -1;

class SpellEngine {
 public:
  SpellEngine() = default;
  SpellEngine(const SpellEngine&) = delete;
  SpellEngine& operator=(const SpellEngine&) = delete;
  virtual ~SpellEngine() = default;

  // What the engine checks against, for messages ("en_US", a file name).
  virtual String Description() const = 0;
  // Whether the word is spelled right (the dictionary or a word added at
  // run time knows it, under the case rules above). An empty word is
  // denied.
  virtual bool Check(StringView word) = 0;
  // Replacements for a misspelled word, best first, at most max of them
  // (kUnlimitedSuggestions: all the engine has), without duplicates. May be
  // empty.
  virtual std::vector<String> Suggest(StringView word, int max) = 0;
  // Accepts the word (under the case rules) until Remove or the engine's
  // end; nothing is written anywhere.
  virtual void Add(StringView word) = 0;
  // Forgets a word given to Add; dictionary words stay.
  virtual void Remove(StringView word) = 0;
};

// The case rules above as a test: is word an accepted form of entry?
bool MatchesDictionaryCase(StringView entry, StringView word);

// An engine over a list of words given in code. Suggestions are the listed
// words within two edits (a letter inserted, deleted, replaced, or two
// neighbours swapped), nearest first and then in list order, written in the
// misspelled word's case (initial capital or upper case).
class WordListEngine final : public SpellEngine {
 public:
  WordListEngine() = default;
  explicit WordListEngine(const std::vector<String>& words);

  String Description() const override { return u"word list"; }
  bool Check(StringView word) override;
  std::vector<String> Suggest(StringView word, int max) override;
  void Add(StringView word) override;
  void Remove(StringView word) override;

  // How many times Check and Suggest were called (tests count the lookups).
  int CheckCount() const { return checkCount_; }
  int SuggestCount() const { return suggestCount_; }

 private:
  // Listed words in order; by lower-case key for the lookup.
  std::vector<String> words_;
  std::unordered_multimap<String, std::size_t> byKey_;
  int checkCount_ = 0;
  int suggestCount_ = 0;
};

// word rewritten in the case of model: all upper when model is all upper
// (and longer than one character), an initial capital when model has one,
// else word as it is.
String ApplyCaseOf(StringView model, StringView word);

}  // namespace qor

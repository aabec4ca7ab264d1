// The checking core of the spell checker: an engine (platform/spell), the
// options, the user's custom dictionaries, the session's ignore-all list,
// auto-corrections and the learning dictionary, put together to check words
// and texts and to suggest replacements.
//
// Checking one word (CheckWord), in this order:
//   1. an excluded word of any custom dictionary is denied (when
//      UseExcludeWords), whatever else knows it;
//   2. a word of the ignore-all list is accepted;
//   3. with UseAutoCorrectFirst, a word with an auto-correction answers
//      wcAutoCorrect;
//   4. a word the engine or a custom dictionary knows is accepted;
//   5. a word with an auto-correction answers wcAutoCorrect;
//   6. anything else is denied.
// OnWordCheck then sees the word and the result and may change it (the
// concatenated-words rule of the spell checker wrapper does).
// WordAcceptable asks steps 1, 2 and 4 only: no auto-correction, no
// OnWordCheck, nothing changed.
//
// Checking a text (CheckText) parses its words (SpellWordParser.h) and
// reports the issues, in text order: a word answering wcDenied is
// misspelled (or, with soDualCaps, has dual capitals when its form with one
// capital is acceptable), wcAutoCorrect is an auto-correction, and an
// accepted word repeating the word before it (soRepeated) is repeated.
//
// Spelling is off while there is no engine (no dictionary installed):
// Available() is false, UnavailableMessage() says why, CheckWord answers
// wcDenied and CheckText reports nothing; the caller shows the message
// rather than pretending every word is right.
//
// Changes to the lists (AddWord, ExcludeWord, AddAutoCorrection, Learn) are
// saved to their files at once; a failed save raises the file error after
// the list in memory has changed. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/text/String.h"
#include "platform/spell/SpellEngine.h"
#include "tools/spell/SpellLists.h"
#include "tools/spell/SpellWordParser.h"

namespace qor {

enum class TWordCheck { wcAccepted, wcDenied, wcAutoCorrect };

enum class TSpellIssueKind { Misspelled, AutoCorrect, Repeated, DualCaps };

struct TSpellIssue {
  int start = 0;  // UTF-16 code units in the text checked
  int length = 0;
  TSpellIssueKind kind = TSpellIssueKind::Misspelled;
  bool operator==(const TSpellIssue&) const = default;
};

class TSpeller {
 public:
  TSpeller() = default;
  TSpeller(const TSpeller&) = delete;
  TSpeller& operator=(const TSpeller&) = delete;

  // The engine (nullptr: spelling off, with the message why).
  void SetEngine(std::unique_ptr<SpellEngine> engine, String unavailableMessage = String());
  bool Available() const { return engine_ != nullptr; }
  const String& UnavailableMessage() const { return unavailableMessage_; }
  SpellEngine* Engine() const { return engine_.get(); }

  TSpellOptions Options() const { return options_; }
  void SetOptions(TSpellOptions options) { options_ = options; }
  const String& QuoteChars() const { return quoteChars_; }
  void SetQuoteChars(const String& chars) { quoteChars_ = chars; }
  bool UseExcludeWords() const { return useExcludeWords_; }
  void SetUseExcludeWords(bool value) { useExcludeWords_ = value; }
  bool UseAutoCorrectFirst() const { return useAutoCorrectFirst_; }
  void SetUseAutoCorrectFirst(bool value) { useAutoCorrectFirst_ = value; }
  // kUnlimitedSuggestions or a count.
  int MaxSuggestions() const { return maxSuggestions_; }
  void SetMaxSuggestions(int value) { maxSuggestions_ = value; }

  // Loads the custom dictionaries (file errors pass on); additions go to the
  // one named active, which is added to the list when it is not in it.
  void SetCustomDictionaries(const std::vector<String>& files, const String& activeFile);
  const std::vector<std::unique_ptr<TCustomDictionary>>& CustomDictionaries() const { return custom_; }
  TCustomDictionary* ActiveCustom() const { return active_; }
  // Loads the learning dictionary; "" switches learning off.
  void SetLearningFile(const String& file);
  TLearningDictionary* Learning() const { return learning_.get(); }

  // Into the active custom dictionary, saved. An excluded entry of the same
  // word is removed from it first.
  void AddWord(const String& word);
  void ExcludeWord(const String& word);
  void AddAutoCorrection(const String& wrong, const String& right);
  // For this session only (under the dictionary case rules).
  void IgnoreAll(const String& word);
  void ClearIgnoreAll() { ignoreAll_.clear(); }
  // The first custom dictionary's auto-correction of the word.
  bool AutoCorrection(StringView word, String& replacement) const;
  // Counts the choice in the learning dictionary and saves it.
  void Learn(const String& misspelled, const String& chosen);

  bool WordAcceptable(StringView word) const;
  TWordCheck CheckWord(const String& word);
  std::vector<TSpellIssue> CheckText(StringView text);
  // Replacements for the word of an issue: the case-fixed word for dual
  // capitals, the auto-correction for one, then the engine's suggestions
  // (at most MaxSuggestions), ranked by the learning dictionary; none for a
  // repeated word.
  std::vector<String> Suggestions(const String& word, TSpellIssueKind kind) const;

  std::function<void(const String& word, TWordCheck& result)> OnWordCheck;

 private:
  bool Excluded(StringView word) const;
  bool Known(StringView word) const;
  std::unique_ptr<SpellEngine> engine_;
  String unavailableMessage_;
  TSpellOptions options_ = kDefaultSpellOptions;
  String quoteChars_ = u">";
  bool useExcludeWords_ = true;
  bool useAutoCorrectFirst_ = false;
  int maxSuggestions_ = kUnlimitedSuggestions;
  std::vector<std::unique_ptr<TCustomDictionary>> custom_;
  TCustomDictionary* active_ = nullptr;
  std::unique_ptr<TLearningDictionary> learning_;
  std::vector<String> ignoreAll_;
};

// The concatenated-words rule: whether a word the checker denied is made of
// acceptable parts, each starting at an upper-case character ("WordsLikeThis"
// is "Words", "Like" and "This"). The walk tests the text before each
// upper-case character from the last start; an empty part passes. It
// succeeds when at least one split happened and every part, the last one
// included, is acceptable. A word without an inner capital never passes;
// in a run of capitals each capital before the last is a part of its own.
bool ConcatenatedWordAcceptable(StringView word, const std::function<bool(StringView)>& acceptable);

}  // namespace qor

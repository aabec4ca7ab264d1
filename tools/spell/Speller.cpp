/*
 * Decides whether words are right by asking the exclusions, the session's ignore list, the custom
 * dictionaries and the engine, and builds issues and suggestions from the answers. CheckText feeds
 * each parsed word to CheckWord and maps the result to an issue kind, which Suggestions later
 * takes to choose its first proposal. Changes to the lists go to the active dictionary or the
 * learning dictionary and are saved straight away. An engine must be set before checking gives
 * useful answers.
 */
#include "tools/spell/Speller.h"

#include <algorithm>

#include "platform/rtl/text/Unicode.h"

namespace qor {

void TSpeller::SetEngine(std::unique_ptr<SpellEngine> engine, String unavailableMessage) {
  engine_ = std::move(engine);
  unavailableMessage_ = engine_ ? String() : std::move(unavailableMessage);
}

void TSpeller::SetCustomDictionaries(const std::vector<String>& files, const String& activeFile) {
  // Loaded into a local list first: when a file error is raised, custom_ and active_ stay as they
  // were.
  std::vector<std::unique_ptr<TCustomDictionary>> loaded;
  TCustomDictionary* active = nullptr;
  // A file named twice is loaded once. The pointers returned stay valid while the vector grows and
  // after it is moved, because each dictionary is held by its own unique_ptr.
  auto add = [&](const String& file) {
    for (auto& d : loaded)
      if (d->FileName() == file) return d.get();
    loaded.push_back(std::make_unique<TCustomDictionary>(file));
    loaded.back()->Load();
    return loaded.back().get();
  };
  for (const String& file : files)
    if (!file.empty()) add(file);
  if (!activeFile.empty()) active = add(activeFile);
  // This destroys the old dictionaries, so active_ has to be replaced with them.
  custom_ = std::move(loaded);
  active_ = active;
}

void TSpeller::SetLearningFile(const String& file) {
  if (file.empty()) {
    learning_.reset();
    return;
  }
  auto learning = std::make_unique<TLearningDictionary>(file);
  learning->Load();
  learning_ = std::move(learning);
}

void TSpeller::AddWord(const String& word) {
  if (!active_) return;
  // The exclusion has to go, since it outranks an accepted word. Only the active dictionary is
  // changed: the same word excluded in another one stays denied.
  bool changed = active_->RemoveExcluded(word);
  // The call stands left of || so that it runs even when the removal already changed the list.
  changed = active_->AddWord(word) || changed;
  if (changed) active_->Save();
}

void TSpeller::ExcludeWord(const String& word) {
  if (!active_) return;
  bool changed = active_->RemoveWord(word);
  changed = active_->AddExcluded(word) || changed;
  if (changed) active_->Save();
}

void TSpeller::AddAutoCorrection(const String& wrong, const String& right) {
  if (active_ && active_->AddAutoCorrection(wrong, right)) active_->Save();
}

void TSpeller::IgnoreAll(const String& word) {
  if (!word.empty() && std::find(ignoreAll_.begin(), ignoreAll_.end(), word) == ignoreAll_.end())
    ignoreAll_.push_back(word);
}

bool TSpeller::AutoCorrection(StringView word, String& replacement) const {
  // The order of custom_ decides when several dictionaries correct the same word.
  for (const auto& d : custom_)
    if (d->AutoCorrection(word, replacement)) return true;
  return false;
}

void TSpeller::Learn(const String& misspelled, const String& chosen) {
  if (!learning_) return;
  learning_->Learn(misspelled, chosen);
  learning_->Save();
}

bool TSpeller::Excluded(StringView word) const {
  if (!useExcludeWords_) return false;
  return std::any_of(custom_.begin(), custom_.end(), [&](const auto& d) { return d->Excludes(word); });
}

// Needs an engine; both callers test engine_ first.
bool TSpeller::Known(StringView word) const {
  if (std::any_of(ignoreAll_.begin(), ignoreAll_.end(),
                  [&](const String& w) { return MatchesDictionaryCase(w, word); }))
    return true;
  if (std::any_of(custom_.begin(), custom_.end(), [&](const auto& d) { return d->Accepts(word); })) return true;
  return engine_->Check(word);
}

bool TSpeller::WordAcceptable(StringView word) const {
  if (!engine_ || word.empty() || Excluded(word)) return false;
  return Known(word);
}

TWordCheck TSpeller::CheckWord(const String& word) {
  if (!engine_ || word.empty()) return TWordCheck::wcDenied;
  // Returns before OnWordCheck, so a handler cannot overturn an exclusion.
  if (Excluded(word)) return TWordCheck::wcDenied;
  String replacement;
  TWordCheck result;
  if (useAutoCorrectFirst_ && AutoCorrection(word, replacement))
    result = TWordCheck::wcAutoCorrect;
  else if (Known(word))
    result = TWordCheck::wcAccepted;
  else if (AutoCorrection(word, replacement))
    result = TWordCheck::wcAutoCorrect;
  else
    result = TWordCheck::wcDenied;
  if (OnWordCheck) OnWordCheck(word, result);
  return result;
}

std::vector<TSpellIssue> TSpeller::CheckText(StringView text) {
  std::vector<TSpellIssue> issues;
  // Without this test every word would be reported as misspelled, because CheckWord denies all
  // words when there is no engine.
  if (!engine_) return issues;
  for (const TParsedWord& w : ParseSpellWords(text, options_, quoteChars_)) {
    String word(text.substr(static_cast<std::size_t>(w.start), static_cast<std::size_t>(w.length)));
    switch (CheckWord(word)) {
      case TWordCheck::wcAccepted:
        // Reported for accepted words only, so a word never yields two issues.
        if (w.repeated) issues.push_back({w.start, w.length, TSpellIssueKind::Repeated});
        break;
      case TWordCheck::wcAutoCorrect: issues.push_back({w.start, w.length, TSpellIssueKind::AutoCorrect}); break;
      case TWordCheck::wcDenied: {
        // "THe" is denied, its fixed form "The" is acceptable, and so the issue is DualCaps.
        // WordAcceptable keeps OnWordCheck from being called for this trial form.
        bool dual = options_.Contains(TSpellOption::soDualCaps) && HasDualCapitals(word) &&
                    WordAcceptable(FixDualCapitals(word));
        issues.push_back({w.start, w.length, dual ? TSpellIssueKind::DualCaps : TSpellIssueKind::Misspelled});
        break;
      }
    }
  }
  return issues;
}

std::vector<String> TSpeller::Suggestions(const String& word, TSpellIssueKind kind) const {
  std::vector<String> out;
  if (!engine_ || kind == TSpellIssueKind::Repeated) return out;
  String first;
  if (kind == TSpellIssueKind::DualCaps) first = FixDualCapitals(word);
  if (kind == TSpellIssueKind::AutoCorrect) AutoCorrection(word, first);
  if (!first.empty()) out.push_back(first);
  for (String& s : engine_->Suggest(word, maxSuggestions_)) {
    // The proposal put first counts too: with a limit of 5 at most four engine suggestions follow
    // it. A negative limit means none.
    if (maxSuggestions_ >= 0 && static_cast<int>(out.size()) >= maxSuggestions_) break;
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
  }
  // Ranking comes last, so a choice learnt earlier can move ahead of the first proposal, but one
  // cut off by the limit is not brought back.
  if (learning_) learning_->Rank(word, out);
  return out;
}

bool ConcatenatedWordAcceptable(StringView word, const std::function<bool(StringView)>& acceptable) {
  std::size_t segmentStart = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!IsUpper(word[i])) continue;
    // For "WordsLikeThis" the capital at 0 gives an empty part, those at 5 and 9 test "Words" and
    // "Like", and "This" is left for the return.
    StringView segment = word.substr(segmentStart, i - segmentStart);
    if (!segment.empty() && !acceptable(segment)) return false;
    segmentStart = i;
  }
  // segmentStart is still 0 when no capital stood after the first character, so "Words" fails
  // without being asked about again.
  return segmentStart > 0 && acceptable(word.substr(segmentStart));
}

}  // namespace qor

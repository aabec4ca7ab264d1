/*
 * Keeps word lists and learned corrections in memory and converts them to and from line-based text
 * files. Load replaces the whole content with what the file holds, and changes reach the disk only
 * through Save. The adding methods refuse entries that the line format could not give back
 * unchanged, so a new marker or separator has to be handled in the adder, ToText and FromText
 * together. Lines starting with '#' in a custom dictionary are skipped on reading and therefore
 * vanish at the next save.
 */
#include "tools/spell/SpellLists.h"

#include <algorithm>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/text/TextEncoding.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/spell/SpellEngine.h"

namespace qor {

namespace {

constexpr std::size_t kMaxListBytes = 16u << 20;
// The largest nine-digit number, matching the nine-digit limit in TLearningDictionary::FromText,
// so a capped count can still be read back.
constexpr int kMaxCount = 999999999;

String ReadListFile(const String& fileName) {
  // A missing file reads as empty text, so loading a dictionary that was never saved just clears
  // it.
  if (!FileExists(fileName)) return String();
  std::string bytes = ReadFileBytes(fileName, kMaxListBytes);
  // Left in place, the UTF-8 byte order mark would become part of the first entry.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  return IsValidUtf8(bytes) ? FromUtf8(bytes) : FromAnsi(bytes);
}

void WriteListFile(const String& fileName, StringView text) {
  std::size_t slash = fileName.rfind(u'/');
  // A folder that cannot be made fails the write below.
  if (slash != String::npos && slash > 0) static_cast<void>(ForceDirectories(fileName.substr(0, slash)));
  WriteFileAtomic(fileName, ToUtf8(text));
}

StringView Trimmed(StringView s) {
  while (!s.empty() && IsWhiteSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsWhiteSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Calls f for each line of text (CR LF, LF or CR ends a line).
template <class F>
void ForEachLine(StringView text, F&& f) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == StringView::npos) end = text.size();
    f(text.substr(start, end - start));
    // Steps over the LF of a CR LF pair so that it does not count as an extra empty line. For
    // "a\r\nb" the first line ends at 1, end moves to 2, and the next line starts at 3.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
}

bool ListAccepts(const std::vector<String>& list, StringView word) {
  return std::any_of(list.begin(), list.end(), [&](const String& e) { return MatchesDictionaryCase(e, word); });
}

// Compares exactly, so "Word" and "word" can both be listed. The result is true only when the list
// changed.
bool AddOnce(std::vector<String>& list, StringView word) {
  if (word.empty() || std::find(list.begin(), list.end(), word) != list.end()) return false;
  list.emplace_back(word);
  return true;
}

bool RemoveExact(std::vector<String>& list, StringView word) {
  auto it = std::find(list.begin(), list.end(), word);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Blanks inside an entry would be cut by the reader; an entry holding a line
// break cannot be written at all.
bool Writable(StringView s) {
  // Blanks are refused at the ends only: "New York" passes, " York" does not.
  return !s.empty() && Trimmed(s).size() == s.size() && s.find_first_of(u"\r\n") == StringView::npos;
}

}  // namespace

// ---- custom dictionaries --------------------------------------------------------------

void TCustomDictionary::Load() { FromText(ReadListFile(fileName_)); }

void TCustomDictionary::Save() const { WriteListFile(fileName_, ToText()); }

bool TCustomDictionary::Accepts(StringView word) const { return ListAccepts(words_, word); }

bool TCustomDictionary::Excludes(StringView word) const { return ListAccepts(excluded_, word); }

bool TCustomDictionary::AutoCorrection(StringView word, String& replacement) const {
  for (const auto& [wrong, right] : autoCorrections_)
    if (wrong == word) {
      replacement = right;
      return true;
    }
  // The second pass lets a lower-case entry serve other spellings: with teh=the, "Teh" finds "teh"
  // and the replacement takes its case from "Teh". An entry containing capitals is matched only by
  // the exact pass. When nothing matches, replacement is left untouched.
  String lower = ToLower(word);
  for (const auto& [wrong, right] : autoCorrections_)
    if (wrong == lower) {
      replacement = ApplyCaseOf(word, right);
      return true;
    }
  return false;
}

bool TCustomDictionary::AddWord(StringView word) {
  // Such words would come back as something else: "!x" as an exclusion, "#x" as a skipped line,
  // "a=b" as a correction. Writable comes first because it rejects the empty word, for which
  // word[0] would be invalid.
  if (!Writable(word) || word[0] == u'!' || word[0] == u'#' || word.find(u'=') != StringView::npos) return false;
  return AddOnce(words_, word);
}

bool TCustomDictionary::RemoveWord(StringView word) { return RemoveExact(words_, word); }

bool TCustomDictionary::AddExcluded(StringView word) {
  // A leading '!' or '#' is allowed here, since ToText puts its own '!' in front and the reader
  // strips just that one.
  if (!Writable(word) || word.find(u'=') != StringView::npos) return false;
  return AddOnce(excluded_, word);
}

bool TCustomDictionary::RemoveExcluded(StringView word) { return RemoveExact(excluded_, word); }

bool TCustomDictionary::AddAutoCorrection(StringView wrong, StringView right) {
  // The right side may contain '=', because the reader splits at the first one: "a=b=c" gives "a"
  // and "b=c".
  if (!Writable(wrong) || !Writable(right) || wrong[0] == u'!' || wrong[0] == u'#' ||
      wrong.find(u'=') != StringView::npos)
    return false;
  for (auto& entry : autoCorrections_)
    if (entry.first == wrong) {
      if (entry.second == right) return false;
      // A known wrong spelling keeps its place and gets the new replacement, so for repeated lines
      // in a file the last one wins.
      entry.second = String(right);
      return true;
    }
  autoCorrections_.emplace_back(String(wrong), String(right));
  return true;
}

bool TCustomDictionary::RemoveAutoCorrection(StringView wrong) {
  auto it =
      std::find_if(autoCorrections_.begin(), autoCorrections_.end(), [&](const auto& e) { return e.first == wrong; });
  if (it == autoCorrections_.end()) return false;
  autoCorrections_.erase(it);
  return true;
}

String TCustomDictionary::ToText() const {
  String out;
  for (const String& w : words_) out += w + u"\n";
  for (const String& w : excluded_) out += u"!" + w + u"\n";
  for (const auto& [wrong, right] : autoCorrections_) out += wrong + u"=" + right + u"\n";
  return out;
}

void TCustomDictionary::FromText(StringView text) {
  words_.clear();
  excluded_.clear();
  autoCorrections_.clear();
  ForEachLine(text, [&](StringView line) {
    line = Trimmed(line);
    if (line.empty() || line[0] == u'#') return;
    if (line[0] == u'!') {
      AddOnce(excluded_, Trimmed(line.substr(1)));
      return;
    }
    std::size_t eq = line.find(u'=');
    if (eq == StringView::npos) {
      AddOnce(words_, line);
      return;
    }
    StringView wrong = Trimmed(line.substr(0, eq)), right = Trimmed(line.substr(eq + 1));
    if (!wrong.empty() && !right.empty()) AddAutoCorrection(wrong, right);
  });
}

// ---- the learning dictionary ----------------------------------------------------------

void TLearningDictionary::Load() { FromText(ReadListFile(fileName_)); }

void TLearningDictionary::Save() const { WriteListFile(fileName_, ToText()); }

void TLearningDictionary::Learn(StringView misspelled, StringView chosen) { AddChoice(misspelled, chosen, 1); }

void TLearningDictionary::AddChoice(StringView misspelled, StringView chosen, int count) {
  if (!Writable(misspelled) || !Writable(chosen) || misspelled.find(u'\t') != StringView::npos ||
      chosen.find(u'\t') != StringView::npos)
    return;
  // Spellings differing only in case share one key, while the first one seen is kept for the file.
  // The key goes into order_ and choices_ together; ToText relies on this when it calls at().
  String key = ToLower(misspelled);
  auto it = choices_.find(key);
  if (it == choices_.end()) {
    order_.push_back(key);
    it = choices_.emplace(key, std::make_pair(String(misspelled), std::vector<TChoice>())).first;
  }
  for (TChoice& c : it->second.second)
    if (c.chosen == chosen) {
      // The test subtracts so that the sum cannot overflow: with 999999998 stored and 5 to add, 5
      // > 1 gives the cap.
      c.count = count > kMaxCount - c.count ? kMaxCount : c.count + count;
      return;
    }
  it->second.second.push_back(TChoice{String(chosen), count});
}

int TLearningDictionary::Count(StringView misspelled, StringView chosen) const {
  auto it = choices_.find(ToLower(misspelled));
  if (it == choices_.end()) return 0;
  for (const TChoice& c : it->second.second)
    if (c.chosen == chosen) return c.count;
  return 0;
}

void TLearningDictionary::Rank(StringView misspelled, std::vector<String>& suggestions) const {
  auto it = choices_.find(ToLower(misspelled));
  if (it == choices_.end()) return;
  auto countOf = [&](const String& s) {
    const String key = ToLower(s);
    int n = 0;
    // Adds up choices that differ only in case: "The" chosen 2 times and "the" 3 times give either
    // suggestion 5.
    for (const TChoice& c : it->second.second)
      if (ToLower(c.chosen) == key) n = c.count > kMaxCount - n ? kMaxCount : n + c.count;
    return n;
  };
  // The stable sort keeps the incoming order among equal counts, so suggestions never chosen stay
  // in their given order behind the chosen ones.
  std::stable_sort(suggestions.begin(), suggestions.end(),
                   [&](const String& a, const String& b) { return countOf(a) > countOf(b); });
}

String TLearningDictionary::ToText() const {
  String out;
  // Follows order_, so the file lists misspellings in the order they were first learned.
  for (const String& key : order_) {
    const auto& [spelling, list] = choices_.at(key);
    for (const TChoice& c : list)
      out += spelling + u"\t" + c.chosen + u"\t" + FromUtf8(std::to_string(c.count)) + u"\n";
  }
  return out;
}

void TLearningDictionary::FromText(StringView text) {
  order_.clear();
  choices_.clear();
  ForEachLine(text, [&](StringView line) {
    std::size_t t1 = line.find(u'\t');
    if (t1 == StringView::npos) return;
    std::size_t t2 = line.find(u'\t', t1 + 1);
    if (t2 == StringView::npos) return;
    StringView countText = line.substr(t2 + 1);
    // Nine digits at most keep the sum below within a 32-bit int. A malformed line is dropped by
    // itself and reading goes on with the next.
    if (countText.empty() || countText.size() > 9) return;
    int count = 0;
    for (Char c : countText) {
      if (c < u'0' || c > u'9') return;
      count = count * 10 + (c - u'0');
    }
    if (count <= 0) return;
    StringView misspelled = line.substr(0, t1), chosen = line.substr(t1 + 1, t2 - t1 - 1);
    if (!Writable(misspelled) || !Writable(chosen)) return;
    // Repeated lines add up: counts 2 and 3 for the same pair load as 5.
    AddChoice(misspelled, chosen, count);
  });
}

}  // namespace qor

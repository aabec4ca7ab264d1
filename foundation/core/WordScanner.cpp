/*
 * Splits text in one left-to-right pass that records positions only; a word is cut out of the
 * scanner's own copy of the text when it is asked for. Scan fills words_ through AddWord, and
 * count_ tells how many entries belong to the current text, the rest being spare room. Separators,
 * quote and the empty-word setting are read during the scan, so they must be set before it, as
 * SplitFields does.
 */
#include "foundation/core/WordScanner.h"

#include "platform/rtl/system/SysUtils.h"

namespace qor {

TCharSet DefaultWordSeparators() {
  TCharSet set;
  for (int c = 0; c <= ' '; ++c) set.set(static_cast<size_t>(c));
  return set;
}

TCharSet MakeCharSet(StringView chars) {
  TCharSet set;
  for (Char c : chars) {
    // bitset::set throws for a position outside the set, so larger characters must be skipped
    // here.
    if (c < 256) set.set(c);
  }
  return set;
}

TWordScanner::TWordScanner() : separators_(DefaultWordSeparators()) {}

void TWordScanner::AddWord(size_t start, size_t length) {
  if (count_ == Capacity()) {
    const int capacity = Capacity();
    // Starting from nothing the capacity goes 4, 8, 12, 28, 44, 60, 76, 95.
    const int delta = capacity > 64 ? capacity / 4 : (capacity > 8 ? 16 : 4);
    words_.resize(static_cast<size_t>(capacity + delta));
  }
  words_[static_cast<size_t>(count_)] = TWordIndex{static_cast<int32_t>(start), static_cast<int32_t>(length)};
  ++count_;
}

int TWordScanner::Scan(StringView text) {
  text_ = String(text);
  count_ = 0;
  const StringView t = text_;
  const size_t n = t.size();
  // i is 0-based here; words record 1-based starts.
  size_t i = 0;
  while (i < n) {
    const Char c = t[i];
    if (IsSeparator(c)) {
      // A separator met here was not used up by a word before it, so it stands for an empty one.
      // In "a,,b" split at ',' the first comma ends a, the second records {3, 0} and b becomes {4,
      // 1}.
      if (allowEmpty_) AddWord(i + 1, 0);
      ++i;
    } else if (quoteChar_ != 0 && c == quoteChar_) {
      if (i + 1 < n && t[i + 1] == quoteChar_) {
        if (allowEmpty_) AddWord(i + 2, 0);
        i += 2;
        // The separator after the empty quoted word only ends it.
        if (allowEmpty_ && i < n && IsSeparator(t[i])) ++i;
      } else {
        const size_t start = i + 1;
        size_t end = start;
        while (end < n && t[end] != quoteChar_) ++end;
        // For "ab"cd in a text that starts with the quote this records {2, 2} and goes on at index
        // 4 with cd. Without a closing quote end is n, so i becomes n + 1 and both the check below
        // and the loop stop.
        AddWord(start + 1, end - start);
        i = end + 1;
        // Only a separator right after the closing quote belongs to the word;
        // any other character starts the next one.
        if (i < n && IsSeparator(t[i])) ++i;
      }
    } else {
      size_t end = i;
      while (end < n && !IsSeparator(t[end])) ++end;
      AddWord(i + 1, end - i);
      i = end + 1;
    }
  }
  // The loop takes a last separator as the end of a word, so the empty field behind it is added
  // here: "a," gives {1, 1} and {3, 0}. Its start lies past the text, which is harmless because
  // GetWord returns before using the start of a word of length 0.
  if (allowEmpty_ && n > 0 && IsSeparator(t[n - 1])) AddWord(n + 1, 0);
  return count_;
}

TWordIndex TWordScanner::WordIndex(int index) const {
  if (index < 0 || index >= count_) return TWordIndex{};
  return words_[static_cast<size_t>(index)];
}

String TWordScanner::GetWord(int index) const {
  const TWordIndex w = WordIndex(index);
  if (w.Length <= 0 || w.Start < 1) return String();
  const size_t start = static_cast<size_t>(w.Start) - 1;
  if (start >= text_.size()) return String();
  return text_.substr(start, static_cast<size_t>(w.Length));
}

String TWordScanner::GetWordRange(int first, int last, StringView separator, bool trim) const {
  if (last < first || first < 0 || last >= count_) return String();
  String result;
  for (int i = first; i <= last; ++i) {
    if (i > first) result.append(separator);
    result += trim ? Trim(GetWord(i)) : GetWord(i);
  }
  return result;
}

std::shared_ptr<IWordScanner> NewWordScanner() { return std::make_shared<TIWordScanner>(); }

void SplitFields(StringView text, const TCharSet& separators, TStrings& strings) {
  TWordScanner scanner;
  scanner.SetSeparators(separators);
  scanner.SetQuoteChar(0);
  scanner.SetAllowEmpty(true);
  scanner.Scan(text);
  strings.BeginUpdate();
  // Ends the update on every way out, also when Clear or Add throws.
  struct EndUpdate {
    TStrings& list;
    ~EndUpdate() { list.EndUpdate(); }
  } guard{strings};
  // Cleared only after the scan, which keeps its own copy, so text may be a view of one of these
  // lines.
  strings.Clear();
  for (int i = 0; i < scanner.GetCount(); ++i) strings.Add(scanner.GetWord(i));
}

String JoinFields(const TStrings& strings, Char separator) {
  const int count = strings.Count();
  // A scan of an empty text finds no words, so one empty line needs a form that differs from the
  // empty list.
  if (count == 1 && strings.Get(0).empty()) return u"\"\"";
  String result;
  for (int i = 0; i < count; ++i) {
    if (i > 0) result.push_back(separator);
    result += strings.Get(i);
  }
  return result;
}

}  // namespace qor

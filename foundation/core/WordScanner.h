// The word scanner: cuts a line of text into words at a set of separator
// characters, honouring one quote character, and hands out single words or
// runs of words. It parses option values, command texts and lists stored as
// one delimited string.
//
// Scanning rules (with the default separators #0..' ' and the quote '"'):
//   - one separator directly after a word only ends it; with AllowEmpty on,
//     every further separator gives an empty word, and a text that ends in a
//     separator gives a final empty word ("a,,b" -> a, "", b; "a," -> a, "";
//     ",a" -> "", a with ',' as the separator);
//   - a word that begins with the quote runs to the next quote (or the end of
//     the text) and the quotes are not part of it: say "hello world" now
//     gives three words; a separator right after the closing quote only ends
//     the word, any other character starts the next word ("ab"cd -> ab, cd);
//   - two quotes in a row are an empty word when AllowEmpty is on;
//   - a quote inside an unquoted word is an ordinary character.
// Characters above 255 are never separators. Word indexes are 0-based; an
// index out of range reads as an empty text.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// A set of the 256 one-byte characters.
using TCharSet = std::bitset<256>;

// Every character from #0 to the blank.
TCharSet DefaultWordSeparators();
// A set of the given characters (those above 255 are ignored).
TCharSet MakeCharSet(StringView chars);

// One word: 1-based start in the text and length (<= 0 reads as empty).
struct TWordIndex {
  int32_t Start = 0;
  int32_t Length = 0;
};

class TWordScanner : public TObject {
 public:
  TWordScanner();

  // Stores the text, finds its words and returns their count.
  int Scan(StringView text);
  int SetText(StringView text) { return Scan(text); }

  String GetWord(int index) const;
  String GetFirst() const { return GetWord(0); }
  String GetLast() const { return GetWord(count_ - 1); }
  int GetCount() const { return count_; }
  // Words first..last joined with separator, each trimmed when trim is on; ""
  // when last < first or either index is outside 0..Count-1.
  String GetWordRange(int first, int last, StringView separator, bool trim) const;
  // The start and length of a word; {0, 0} out of range.
  TWordIndex WordIndex(int index) const;

  const String& GetText() const { return text_; }
  bool AllowEmpty() const { return allowEmpty_; }
  void SetAllowEmpty(bool value) { allowEmpty_ = value; }  // next scan
  const TCharSet& Separators() const { return separators_; }
  void SetSeparators(const TCharSet& set) { separators_ = set; }  // next scan
  Char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(Char c) { quoteChar_ = c; }  // 0: no quoting; next scan
  // Allocated length of the word index. When full it grows by a quarter above
  // 64 entries, by 4 below 9 and by 16 otherwise; it is kept across scans.
  int Capacity() const { return static_cast<int>(words_.size()); }

 private:
  bool IsSeparator(Char c) const { return c < 256 && separators_.test(c); }
  void AddWord(size_t start, size_t length);

  bool allowEmpty_ = false;
  String text_;
  std::vector<TWordIndex> words_;  // size() is the capacity
  TCharSet separators_;
  Char quoteChar_ = u'"';
  int count_ = 0;
};

// The reference-counted form of the scanner for callers that pass scanners
// across interface boundaries.
class IWordScanner {
 public:
  virtual ~IWordScanner() = default;
  virtual String GetWords(int first, int last, StringView separator, bool trim) const = 0;
  virtual bool GetAllowEmpty() const = 0;
  virtual int GetCount() const = 0;
  virtual String GetFirst() const = 0;
  virtual String GetLast() const = 0;
  virtual String GetText() const = 0;
  virtual TCharSet GetSeparators() const = 0;
  virtual Char GetQuoteChar() const = 0;
  virtual String GetWord(int index) const = 0;
  virtual void SetAllowEmpty(bool value) = 0;
  virtual void SetText(StringView text) = 0;
  virtual void SetSeparators(const TCharSet& set) = 0;
  virtual void SetQuoteChar(Char c) = 0;
};

// Owns one TWordScanner and forwards every operation to it.
class TIWordScanner : public IWordScanner {
 public:
  String GetWords(int first, int last, StringView separator, bool trim) const override {
    return scanner_.GetWordRange(first, last, separator, trim);
  }
  bool GetAllowEmpty() const override { return scanner_.AllowEmpty(); }
  int GetCount() const override { return scanner_.GetCount(); }
  String GetFirst() const override { return scanner_.GetFirst(); }
  String GetLast() const override { return scanner_.GetLast(); }
  String GetText() const override { return scanner_.GetText(); }
  TCharSet GetSeparators() const override { return scanner_.Separators(); }
  Char GetQuoteChar() const override { return scanner_.QuoteChar(); }
  String GetWord(int index) const override { return scanner_.GetWord(index); }
  void SetAllowEmpty(bool value) override { scanner_.SetAllowEmpty(value); }
  void SetText(StringView text) override { scanner_.Scan(text); }
  void SetSeparators(const TCharSet& set) override { scanner_.SetSeparators(set); }
  void SetQuoteChar(Char c) override { scanner_.SetQuoteChar(c); }

  // The scanner behind the interface.
  TWordScanner& Scanner() { return scanner_; }
  const TWordScanner& Scanner() const { return scanner_; }

 private:
  TWordScanner scanner_;
};

std::shared_ptr<IWordScanner> NewWordScanner();

// Scans text with the given separators, no quote character and AllowEmpty on,
// then replaces the lines of strings (in one update bracket) by the words.
void SplitFields(StringView text, const TCharSet& separators, TStrings& strings);
// Every line followed by separator, the final one removed; "" for an empty
// list and two double quotes for a list of one empty line. No quoting.
String JoinFields(const TStrings& strings, Char separator);

}  // namespace qor

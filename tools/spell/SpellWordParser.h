// The spell checker's options and its word parser: which parts of a text are
// words to check.
//
// A word is a run of letters and digits (Unicode letters and decimal digits
// of the Basic Multilingual Plane) with apostrophes (' and U+2019) allowed
// between two letters ("don't", "Pascal's"). Everything else separates words:
// blanks, punctuation, '-', '_' and '.', so "my_value" is the two words "my"
// and "value" and "SysUtils.FindFirst" the words "SysUtils" and "FindFirst".
// A run of digits alone ("42", "3") is never a word.
//
// The options change what is skipped and what is reported:
//   soLiveSpelling   (not read here) misspelled words are underlined while
//                    the user types
//   soUpcase         words without a lower-case letter ("HTML", "MAX") are
//                    skipped
//   soNumbers        words holding a digit ("Int64", "UTF8") are skipped
//   soHTML           HTML and XML markup is skipped: a tag from '<' followed
//                    by a letter, '/', '!' or '?' up to the next '>' (it may
//                    run over lines; a '<' without a later '>' is plain
//                    text), and an entity "&name;" or "&#123;" of at most 10
//                    characters between '&' and ';'
//   soQuoted         a line whose first character other than blanks and tabs
//                    is one of the quote characters (">" by default) is
//                    skipped whole
//   soAbbreviations  a dotted abbreviation is skipped: two or more groups of
//                    one to three letters each followed by '.', not followed
//                    by a letter or digit ("e.g.", "i.e.", "U.S.A.",
//                    "Ph.D."); without the option its groups are words
//   soRepeated       a word equal to the word before it (ignoring case) with
//                    only blanks and line breaks between them is reported as
//                    repeated ("the the")
//   soDualCaps       a misspelled word that starts with two capitals followed
//                    only by lower-case letters ("THe", "MOnday"; not "IDs",
//                    whose tail is a plural "s") is reported as dual
//                    capitals when its form with one capital is right
//   soUser1          concatenated words: a misspelled WordsLikeThis is right
//                    when its parts are (the checker's rule, not the
//                    parser's)
// Skipped text also breaks the repeated-word chain, and so does any
// character other than blanks and line breaks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

enum class TSpellOption : std::uint8_t {
  soLiveSpelling,
  soUpcase,
  soNumbers,
  soHTML,
  soQuoted,
  soAbbreviations,
  soRepeated,
  soDualCaps,
  soUser1,
};
inline constexpr int kSpellOptionCount = 9;

class TSpellOptions {
 public:
  constexpr TSpellOptions() = default;
  constexpr TSpellOptions(std::initializer_list<TSpellOption> options) {
    for (TSpellOption o : options) Include(o);
  }
  constexpr bool Contains(TSpellOption o) const { return (bits_ & Bit(o)) != 0; }
  constexpr void Include(TSpellOption o) { bits_ = static_cast<std::uint16_t>(bits_ | Bit(o)); }
  constexpr void Exclude(TSpellOption o) { bits_ = static_cast<std::uint16_t>(bits_ & ~Bit(o)); }
  constexpr bool operator==(const TSpellOptions&) const = default;
  constexpr std::uint16_t Bits() const { return bits_; }

 private:
  static constexpr std::uint16_t Bit(TSpellOption o) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(o));
  }
  std::uint16_t bits_ = 0;
};

// The options the user can switch, and those a new configuration starts with.
inline constexpr TSpellOptions kAvailableSpellOptions{
    TSpellOption::soLiveSpelling, TSpellOption::soUpcase,   TSpellOption::soNumbers,
    TSpellOption::soHTML,         TSpellOption::soQuoted,   TSpellOption::soAbbreviations,
    TSpellOption::soRepeated,     TSpellOption::soDualCaps, TSpellOption::soUser1};
inline constexpr TSpellOptions kDefaultSpellOptions{TSpellOption::soLiveSpelling,  TSpellOption::soHTML,
                                                    TSpellOption::soAbbreviations, TSpellOption::soRepeated,
                                                    TSpellOption::soDualCaps,      TSpellOption::soUser1};

// The option's name in stored configurations ("LiveSpelling", "Upcase",
// "Numbers", "HTML", "Quoted", "Abbreviations", "Repeated", "DualCaps",
// "User1") and its caption in the options dialog.
String SpellOptionName(TSpellOption option);
String SpellOptionCaption(TSpellOption option);
// The names of the options in the set, in enumeration order, joined by ",".
String SpellOptionsToText(TSpellOptions options);
// The reverse, ignoring case and blanks around the names; unknown names are
// left out.
TSpellOptions SpellOptionsFromText(StringView text);

// The caption of soUser1.
inline constexpr const Char* kConcatenatedWordsCaption = u"Allow concatenated WordsLikeThis";

struct TParsedWord {
  int start = 0;          // UTF-16 code units from the start of the text
  int length = 0;         // UTF-16 code units
  bool repeated = false;  // the word before it is the same (soRepeated)
  bool operator==(const TParsedWord&) const = default;
};

// The words of text to check, in order.
std::vector<TParsedWord> ParseSpellWords(StringView text, TSpellOptions options, StringView quoteChars);

// Whether word starts with two capitals followed only by lower-case letters,
// at least one, and not just "s" (see soDualCaps); and its form with one
// capital ("THe" -> "The").
bool HasDualCapitals(StringView word);
String FixDualCapitals(StringView word);

}  // namespace qor

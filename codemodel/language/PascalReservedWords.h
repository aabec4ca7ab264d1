// The reserved words of Object Pascal, in one table: each word with the
// lists it belongs to, and the lists made from it at compile time.
//
//   - the standard list: the words no Pascal identifier may be in any mode
//     (IsStandardPascalReservedWord, IdentValidators.h); "operator" is one;
//   - the parser's list: the words the Delphi explorer's start-up adds to the
//     Pascal language's ReservedWords (DelphiReservedWords,
//     DelphiExplorerSupport.h); it adds "final", "sealed", "static" and
//     "unsafe" and leaves out "operator", which the parser reads as a
//     routine keyword.
//
// The table is sorted by code units (every word is lower-case ASCII), so
// every list made from it is sorted too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/rtl/text/String.h"

namespace qor {

using TPascalReservedWordLists = std::uint8_t;
inline constexpr TPascalReservedWordLists kStandardReservedWords = 1;
inline constexpr TPascalReservedWordLists kParserReservedWords = 2;

struct TPascalReservedWord {
  const Char* Word;
  TPascalReservedWordLists Lists;
};

namespace reserved_words_detail {
inline constexpr TPascalReservedWordLists kBoth = kStandardReservedWords | kParserReservedWords;
inline constexpr TPascalReservedWordLists kStandard = kStandardReservedWords;
inline constexpr TPascalReservedWordLists kParser = kParserReservedWords;
}  // namespace reserved_words_detail

inline constexpr TPascalReservedWord kPascalReservedWordTable[] = {
    {u"and", reserved_words_detail::kBoth},
    {u"array", reserved_words_detail::kBoth},
    {u"as", reserved_words_detail::kBoth},
    {u"asm", reserved_words_detail::kBoth},
    {u"begin", reserved_words_detail::kBoth},
    {u"case", reserved_words_detail::kBoth},
    {u"class", reserved_words_detail::kBoth},
    {u"const", reserved_words_detail::kBoth},
    {u"constructor", reserved_words_detail::kBoth},
    {u"destructor", reserved_words_detail::kBoth},
    {u"dispinterface", reserved_words_detail::kBoth},
    {u"div", reserved_words_detail::kBoth},
    {u"do", reserved_words_detail::kBoth},
    {u"downto", reserved_words_detail::kBoth},
    {u"else", reserved_words_detail::kBoth},
    {u"end", reserved_words_detail::kBoth},
    {u"except", reserved_words_detail::kBoth},
    {u"exports", reserved_words_detail::kBoth},
    {u"file", reserved_words_detail::kBoth},
    {u"final", reserved_words_detail::kParser},
    {u"finalization", reserved_words_detail::kBoth},
    {u"finally", reserved_words_detail::kBoth},
    {u"for", reserved_words_detail::kBoth},
    {u"function", reserved_words_detail::kBoth},
    {u"goto", reserved_words_detail::kBoth},
    {u"if", reserved_words_detail::kBoth},
    {u"implementation", reserved_words_detail::kBoth},
    {u"in", reserved_words_detail::kBoth},
    {u"inherited", reserved_words_detail::kBoth},
    {u"initialization", reserved_words_detail::kBoth},
    {u"inline", reserved_words_detail::kBoth},
    {u"interface", reserved_words_detail::kBoth},
    {u"is", reserved_words_detail::kBoth},
    {u"label", reserved_words_detail::kBoth},
    {u"library", reserved_words_detail::kBoth},
    {u"mod", reserved_words_detail::kBoth},
    {u"nil", reserved_words_detail::kBoth},
    {u"not", reserved_words_detail::kBoth},
    {u"object", reserved_words_detail::kBoth},
    {u"of", reserved_words_detail::kBoth},
    {u"operator", reserved_words_detail::kStandard},
    {u"or", reserved_words_detail::kBoth},
    {u"out", reserved_words_detail::kBoth},
    {u"packed", reserved_words_detail::kBoth},
    {u"procedure", reserved_words_detail::kBoth},
    {u"program", reserved_words_detail::kBoth},
    {u"property", reserved_words_detail::kBoth},
    {u"raise", reserved_words_detail::kBoth},
    {u"record", reserved_words_detail::kBoth},
    {u"repeat", reserved_words_detail::kBoth},
    {u"resourcestring", reserved_words_detail::kBoth},
    {u"sealed", reserved_words_detail::kParser},
    {u"set", reserved_words_detail::kBoth},
    {u"shl", reserved_words_detail::kBoth},
    {u"shr", reserved_words_detail::kBoth},
    {u"static", reserved_words_detail::kParser},
    {u"string", reserved_words_detail::kBoth},
    {u"then", reserved_words_detail::kBoth},
    {u"threadvar", reserved_words_detail::kBoth},
    {u"to", reserved_words_detail::kBoth},
    {u"try", reserved_words_detail::kBoth},
    {u"type", reserved_words_detail::kBoth},
    {u"unit", reserved_words_detail::kBoth},
    {u"unsafe", reserved_words_detail::kParser},
    {u"until", reserved_words_detail::kBoth},
    {u"uses", reserved_words_detail::kBoth},
    {u"var", reserved_words_detail::kBoth},
    {u"while", reserved_words_detail::kBoth},
    {u"with", reserved_words_detail::kBoth},
    {u"xor", reserved_words_detail::kBoth},
};

// The number of words in the list (one of the k...ReservedWords).
constexpr std::size_t PascalReservedWordCount(TPascalReservedWordLists list) {
  std::size_t n = 0;
  for (const TPascalReservedWord& entry : kPascalReservedWordTable) n += (entry.Lists & list) != 0;
  return n;
}

// The words of the list, in the table's (sorted) order.
template <TPascalReservedWordLists List>
constexpr std::array<const Char*, PascalReservedWordCount(List)> PascalReservedWords() {
  std::array<const Char*, PascalReservedWordCount(List)> words{};
  std::size_t n = 0;
  for (const TPascalReservedWord& entry : kPascalReservedWordTable) {
    if ((entry.Lists & List) != 0) words[n++] = entry.Word;
  }
  return words;
}

// The table is sorted, so that its lists are (a binary search relies on it).
constexpr bool PascalReservedWordTableIsSorted() {
  for (std::size_t i = 1; i < std::size(kPascalReservedWordTable); ++i) {
    if (!(StringView(kPascalReservedWordTable[i - 1].Word) < StringView(kPascalReservedWordTable[i].Word)))
      return false;
  }
  return true;
}
static_assert(PascalReservedWordTableIsSorted());

}  // namespace qor

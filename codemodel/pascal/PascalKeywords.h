// The keywords of the Object Pascal parser: their ids, the two tables (the
// block table, ids 0 .. 26, and the directive table, ids 0 .. 69) and the
// look-up of a word in them.
//
// The look-up runs for nearly every identifier the explorer reads, so it is
// inline and answers most words after a handful of instructions: a perfect
// hash of the word's first two characters, its last character and its
// length picks the one keyword the word can be, the slot's length and its
// mask of modes reject most other words, and only then are the characters
// compared, ignoring ASCII case, several at a time against the keyword's
// lower-case text. No folded copy of the word is made.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// The keyword ids. 0 .. 26 form the block table, 0 .. 69 the directive table.
enum TPascalKeyword : uint8_t {
  kwBegin,
  kwAsm,
  kwEnd,
  kwImplementation,
  kwInitialization,
  kwFinalization,
  kwVar,
  kwConst,
  kwResourceString,
  kwType,
  kwLabel,
  kwThreadVar,
  kwCase,
  kwTry,
  kwPacked,
  kwClass,
  kwInterface,
  kwRecord,
  kwObject,
  kwDispInterface,
  kwConstructor,
  kwDestructor,
  kwProcedure,
  kwFunction,
  kwOperator,
  kwProperty,
  kwUses,
  // directive table only
  kwPrivate,
  kwProtected,
  kwPublic,
  kwPublished,
  kwAutomated,
  kwStrict,
  kwForward,
  kwExternal,
  kwOverload,
  kwUnsafe,
  kwInline,
  kwDelayed,
  kwRegister,
  kwPascal,
  kwCDecl,
  kwStdCall,
  kwExport,
  kwSafeCall,
  kwFar,
  kwVirtual,
  kwDynamic,
  kwAbstract,
  kwMessage,
  kwOverride,
  kwStatic,
  kwReintroduce,
  kwFinal,
  kwRead,
  kwWrite,
  kwAdd,
  kwRemove,
  kwIndex,
  kwImplements,
  kwStored,
  kwDefault,
  kwNoDefault,
  kwReadOnly,
  kwWriteOnly,
  kwDispId,
  kwDeprecated,
  kwPlatform,
  kwLibrary,
  kwExperimental
};
inline constexpr int kLastBlockKeyword = kwUses;  // 26
inline constexpr int kPascalKeywordCount = 70;    // ids 0 .. 69
inline constexpr int kNoKeyword = -1;

namespace keyword_detail {

// Every keyword, by id, as the tables hold it.
inline constexpr const char* kKeywordWords[kPascalKeywordCount] = {
    "BEGIN",
    "ASM",
    "END",
    "IMPLEMENTATION",
    "INITIALIZATION",
    "FINALIZATION",
    "VAR",
    "CONST",
    "RESOURCESTRING",
    "TYPE",
    "LABEL",
    "THREADVAR",
    "CASE",
    "TRY",
    "PACKED",
    "CLASS",
    "INTERFACE",
    "RECORD",
    "OBJECT",
    "DISPINTERFACE",
    "CONSTRUCTOR",
    "DESTRUCTOR",
    "PROCEDURE",
    "FUNCTION",
    "OPERATOR",
    "PROPERTY",
    "USES",
    "PRIVATE",
    "PROTECTED",
    "PUBLIC",
    "PUBLISHED",
    "AUTOMATED",
    "STRICT",
    "FORWARD",
    "EXTERNAL",
    "OVERLOAD",
    "UNSAFE",
    "INLINE",
    "DELAYED",
    "REGISTER",
    "PASCAL",
    "CDECL",
    "STDCALL",
    "EXPORT",
    "SAFECALL",
    "FAR",
    "VIRTUAL",
    "DYNAMIC",
    "ABSTRACT",
    "MESSAGE",
    "OVERRIDE",
    "STATIC",
    "REINTRODUCE",
    "FINAL",
    "READ",
    "WRITE",
    "ADD",
    "REMOVE",
    "INDEX",
    "IMPLEMENTS",
    "STORED",
    "DEFAULT",
    "NODEFAULT",
    "READONLY",
    "WRITEONLY",
    "DISPID",
    "DEPRECATED",
    "PLATFORM",
    "LIBRARY",
    "EXPERIMENTAL",
};

inline constexpr size_t kShortestKeyword = 3;
inline constexpr size_t kLongestKeyword = 14;

constexpr size_t WordLength(const char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// The modes a keyword is known in (bit m: mode m), and the bit that marks
// the block table's ids. The mode rules: OPERATOR from dlmDelphi10Win32 on,
// DELAYED from dlmD2010Win32 on, STATIC, FINAL, STRICT and EXPERIMENTAL in
// every mode but dlmDelphi7Win32, UNSAFE, ADD and REMOVE in the .NET modes
// only; every other keyword in every mode.
inline constexpr uint32_t kBlockTableBit = uint32_t{1} << 31;
static_assert(kDelphiLanguageModeCount <= 31, "a mode bit per mode below the block table's bit");

constexpr uint32_t ModesFrom(TDelphiLanguageMode first) {
  uint32_t modes = 0;
  for (int m = first; m < kDelphiLanguageModeCount; ++m) modes |= uint32_t{1} << m;
  return modes;
}

constexpr uint32_t KeywordModes(int id) {
  switch (id) {
    case kwOperator: return ModesFrom(dlmDelphi10Win32);
    case kwDelayed: return ModesFrom(dlmD2010Win32);
    case kwStatic:
    case kwFinal:
    case kwStrict:
    case kwExperimental: return ModesFrom(dlmDelphi9Win32);
    case kwUnsafe:
    case kwAdd:
    case kwRemove: return (uint32_t{1} << dlmDelphiDotNet) | (uint32_t{1} << dlmDelphiDotNet2);
    default: return ModesFrom(dlmDelphi7Win32);
  }
}

// The hash key of a word of n characters (3 .. 14): its first two
// characters, its last one and n, the characters with bit 5 set (which
// folds ASCII letters to lower case). Different for every keyword; other
// words share keys with them, and the comparison tells them apart.
inline constexpr uint64_t kKeyFold = 0x0000002000200020u;

constexpr uint64_t KeywordKey(Char first, Char second, Char last, size_t n) {
  return (uint64_t{first} | (uint64_t{second} << 16) | (uint64_t{last} << 32) | (uint64_t{n} << 48)) | kKeyFold;
}

template <class T>
inline T LoadChars(const Char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// KeywordKey of the n characters at w, the first two read in one load.
[[gnu::always_inline]] inline uint64_t KeywordKeyAt(const Char* w, size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    return (uint64_t{LoadChars<uint32_t>(w)} | (uint64_t{w[n - 1]} << 32) | (uint64_t{n} << 48)) | kKeyFold;
  } else {
    return KeywordKey(w[0], w[1], w[n - 1], n);
  }
}

// A multiplier under which the top byte of key * factor differs for every
// keyword (found by trying random odd numbers; BuildKeywordSlots checks it).
inline constexpr uint64_t kKeywordHashFactor = 0xb14aa225a4a1ebcfu;
inline constexpr int kKeywordSlotCount = 256;

constexpr unsigned KeywordSlot(uint64_t key) { return static_cast<unsigned>((key * kKeywordHashFactor) >> 56); }

// A slot of the hash: the keyword that hashes there, its length and the
// modes it is known in (with kBlockTableBit for the block table's ids). An
// empty slot has length 0, which no word looked up has.
struct TKeywordSlot {
  uint32_t Modes = 0;
  uint8_t Length = 0;
  uint8_t Id = 0;
};

struct TKeywordSlots {
  TKeywordSlot Slots[kKeywordSlotCount] = {};
  int Collisions = 0;  // keywords that found their slot taken (must be 0)
};

constexpr TKeywordSlots BuildKeywordSlots() {
  TKeywordSlots table;
  for (int id = 0; id < kPascalKeywordCount; ++id) {
    const char* w = kKeywordWords[id];
    const size_t n = WordLength(w);
    TKeywordSlot& slot = table.Slots[KeywordSlot(
        KeywordKey(static_cast<Char>(w[0]), static_cast<Char>(w[1]), static_cast<Char>(w[n - 1]), n))];
    if (slot.Length != 0) ++table.Collisions;
    slot.Length = static_cast<uint8_t>(n);
    slot.Id = static_cast<uint8_t>(id);
    slot.Modes = KeywordModes(id) | (id <= kLastBlockKeyword ? kBlockTableBit : 0);
  }
  return table;
}

inline constexpr TKeywordSlots kKeywordSlots = BuildKeywordSlots();
static_assert(kKeywordSlots.Collisions == 0, "kKeywordHashFactor no longer gives every keyword a slot of its own");

// The keywords in lower case as UTF-16, zero-padded to 16 characters.
struct TLowerKeywords {
  Char Text[kPascalKeywordCount][16] = {};
  int Irregular = 0;  // keywords out of 3 .. 14 upper-case letters (must be 0)
};

constexpr TLowerKeywords BuildLowerKeywords() {
  TLowerKeywords lower;
  for (int id = 0; id < kPascalKeywordCount; ++id) {
    const char* w = kKeywordWords[id];
    const size_t n = WordLength(w);
    if (n < kShortestKeyword || n > kLongestKeyword) ++lower.Irregular;
    for (size_t k = 0; k < n; ++k) {
      if (w[k] < 'A' || w[k] > 'Z') ++lower.Irregular;
      lower.Text[id][k] = static_cast<Char>(w[k] | 0x20);
    }
  }
  return lower;
}

inline constexpr TLowerKeywords kLowerKeywords = BuildLowerKeywords();
static_assert(kLowerKeywords.Irregular == 0, "SameKeywordText compares letters only, 3 .. 14 of them");

// Whether the n (3 .. 14) characters of w equal the lower-case keyword kw,
// ignoring ASCII case. The keywords are letters only, and c | 0x20 equals a
// lower-case letter only for that letter in either case, so the characters
// are compared with bit 5 set, four at a time: chunks that overlap in the
// middle cover the word without reading past it.
[[gnu::always_inline]] inline bool SameKeywordText(const Char* w, size_t n, const Char* kw) {
  if (n < 4) {
    constexpr uint32_t kFold = 0x00200020u;
    return (((LoadChars<uint32_t>(w) | kFold) ^ LoadChars<uint32_t>(kw)) |
            ((LoadChars<uint32_t>(w + n - 2) | kFold) ^ LoadChars<uint32_t>(kw + n - 2))) == 0;
  }
  constexpr uint64_t kFold = 0x0020002000200020u;
  const auto chunk = [w, kw](size_t at) {
    return (LoadChars<uint64_t>(w + at) | kFold) ^ LoadChars<uint64_t>(kw + at);
  };
  if (n <= 8) return (chunk(0) | chunk(n - 4)) == 0;
  return (chunk(0) | chunk(4) | chunk(n - 8) | chunk(n - 4)) == 0;
}

// The id of word in the block table (blockOnly) or the directive table
// under mode, kNoKeyword when it is none.
[[gnu::always_inline]] inline int FindKeyword(StringView word, TDelphiLanguageMode mode, bool blockOnly) {
  const size_t n = word.size();
  if (n - kShortestKeyword > kLongestKeyword - kShortestKeyword) return kNoKeyword;
  const Char* w = word.data();
  const TKeywordSlot& slot = kKeywordSlots.Slots[KeywordSlot(KeywordKeyAt(w, n))];
  const uint32_t wanted = (uint32_t{1} << (static_cast<unsigned>(mode) & 31)) | (blockOnly ? kBlockTableBit : 0);
  if (slot.Length != n || (slot.Modes & wanted) != wanted) return kNoKeyword;
  return SameKeywordText(w, n, kLowerKeywords.Text[slot.Id]) ? slot.Id : kNoKeyword;
}

}  // namespace keyword_detail

// The id of word in the block table (ids 0 .. 26) / the directive table
// (0 .. 69) under the mode's rules (keyword_detail::KeywordModes),
// kNoKeyword when it is none. Case is ignored (ASCII letters only) and words
// of two characters or fewer are never keywords. The context rules ("."
// before the word, CLASS before OPERATOR) are the explorer's
// (TCustomPascalModuleExplorer::BlockKeyword).
[[gnu::always_inline]] inline int LookupBlockKeyword(StringView word, TDelphiLanguageMode mode) {
  return keyword_detail::FindKeyword(word, mode, true);
}
[[gnu::always_inline]] inline int LookupDirectiveKeyword(StringView word, TDelphiLanguageMode mode) {
  return keyword_detail::FindKeyword(word, mode, false);
}
// False for a word that is no block keyword in any mode, by its length and
// first letter alone (true does not make it one).
bool MayBeBlockKeyword(StringView word);
// The keyword as the tables hold it ("BEGIN" .. "EXPERIMENTAL"); empty for
// ids out of range.
String PascalKeywordText(int id);

}  // namespace qor

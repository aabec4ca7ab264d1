// The keyword look-up (LookupBlockKeyword, LookupDirectiveKeyword,
// MayBeBlockKeyword) against a plain reference: the word upper-cased and
// searched in a list of the keywords, with the mode rules written out. Both
// are asked about every keyword in every mix of upper and lower case, in
// every mode, and about near misses: the keywords with a character
// changed, dropped, added or replaced by a non-ASCII look-alike, every
// word of three letters, views cut out of longer texts, and a few thousand
// random identifiers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/pascal/PascalKeywords.h"
#include "platform/rtl/text/String.h"

namespace qor {
namespace {

struct TReferenceKeyword {
  const char* Word;
  int Id;
};

// The keywords as the parser knows them, with their ids.
const TReferenceKeyword kReferenceKeywords[] = {
    {"BEGIN", kwBegin},
    {"ASM", kwAsm},
    {"END", kwEnd},
    {"IMPLEMENTATION", kwImplementation},
    {"INITIALIZATION", kwInitialization},
    {"FINALIZATION", kwFinalization},
    {"VAR", kwVar},
    {"CONST", kwConst},
    {"RESOURCESTRING", kwResourceString},
    {"TYPE", kwType},
    {"LABEL", kwLabel},
    {"THREADVAR", kwThreadVar},
    {"CASE", kwCase},
    {"TRY", kwTry},
    {"PACKED", kwPacked},
    {"CLASS", kwClass},
    {"INTERFACE", kwInterface},
    {"RECORD", kwRecord},
    {"OBJECT", kwObject},
    {"DISPINTERFACE", kwDispInterface},
    {"CONSTRUCTOR", kwConstructor},
    {"DESTRUCTOR", kwDestructor},
    {"PROCEDURE", kwProcedure},
    {"FUNCTION", kwFunction},
    {"OPERATOR", kwOperator},
    {"PROPERTY", kwProperty},
    {"USES", kwUses},
    {"PRIVATE", kwPrivate},
    {"PROTECTED", kwProtected},
    {"PUBLIC", kwPublic},
    {"PUBLISHED", kwPublished},
    {"AUTOMATED", kwAutomated},
    {"STRICT", kwStrict},
    {"FORWARD", kwForward},
    {"EXTERNAL", kwExternal},
    {"OVERLOAD", kwOverload},
    {"UNSAFE", kwUnsafe},
    {"INLINE", kwInline},
    {"DELAYED", kwDelayed},
    {"REGISTER", kwRegister},
    {"PASCAL", kwPascal},
    {"CDECL", kwCDecl},
    {"STDCALL", kwStdCall},
    {"EXPORT", kwExport},
    {"SAFECALL", kwSafeCall},
    {"FAR", kwFar},
    {"VIRTUAL", kwVirtual},
    {"DYNAMIC", kwDynamic},
    {"ABSTRACT", kwAbstract},
    {"MESSAGE", kwMessage},
    {"OVERRIDE", kwOverride},
    {"STATIC", kwStatic},
    {"REINTRODUCE", kwReintroduce},
    {"FINAL", kwFinal},
    {"READ", kwRead},
    {"WRITE", kwWrite},
    {"ADD", kwAdd},
    {"REMOVE", kwRemove},
    {"INDEX", kwIndex},
    {"IMPLEMENTS", kwImplements},
    {"STORED", kwStored},
    {"DEFAULT", kwDefault},
    {"NODEFAULT", kwNoDefault},
    {"READONLY", kwReadOnly},
    {"WRITEONLY", kwWriteOnly},
    {"DISPID", kwDispId},
    {"DEPRECATED", kwDeprecated},
    {"PLATFORM", kwPlatform},
    {"LIBRARY", kwLibrary},
    {"EXPERIMENTAL", kwExperimental},
};
static_assert(sizeof kReferenceKeywords / sizeof kReferenceKeywords[0] == kPascalKeywordCount);

bool ReferenceKnownInMode(int id, TDelphiLanguageMode mode) {
  switch (id) {
    case kwOperator: return mode >= dlmDelphi10Win32;
    case kwDelayed: return mode >= dlmD2010Win32;
    case kwStatic:
    case kwFinal:
    case kwStrict:
    case kwExperimental: return mode != dlmDelphi7Win32;
    case kwUnsafe:
    case kwAdd:
    case kwRemove: return mode == dlmDelphiDotNet || mode == dlmDelphiDotNet2;
    default: return true;
  }
}

int ReferenceLookup(StringView word, TDelphiLanguageMode mode, bool blockTable) {
  String upper(word);
  for (Char& c : upper) {
    if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - u'a' + u'A');
  }
  static const std::vector<String> words = [] {
    std::vector<String> w;
    for (const TReferenceKeyword& k : kReferenceKeywords) w.push_back(FromUtf8(k.Word));
    return w;
  }();
  for (size_t i = 0; i < words.size(); ++i) {
    if (upper != words[i]) continue;
    const int id = kReferenceKeywords[i].Id;
    if (blockTable && id > kLastBlockKeyword) return kNoKeyword;
    return ReferenceKnownInMode(id, mode) ? id : kNoKeyword;
  }
  return kNoKeyword;
}

String Printable(StringView word) {
  String s;
  for (Char c : word) {
    if (c >= 32 && c < 127) {
      s += c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      s += u"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) s += static_cast<Char>(kHex[(c >> shift) & 15]);
    }
  }
  return s;
}

// Compares both tables with the reference in every mode; counts the words
// that are a keyword in some mode, so that a caller can tell that its words
// reached the keywords at all.
int ExpectLikeReference(StringView word) {
  int hits = 0;
  bool blockInSomeMode = false;
  for (int m = 0; m < kDelphiLanguageModeCount; ++m) {
    const auto mode = static_cast<TDelphiLanguageMode>(m);
    const int block = ReferenceLookup(word, mode, true);
    const int directive = ReferenceLookup(word, mode, false);
    EXPECT_EQ(LookupBlockKeyword(word, mode), block) << ToUtf8(Printable(word)) << " in mode " << m;
    EXPECT_EQ(LookupDirectiveKeyword(word, mode), directive) << ToUtf8(Printable(word)) << " in mode " << m;
    if (directive != kNoKeyword) ++hits;
    if (block != kNoKeyword) blockInSomeMode = true;
  }
  // MayBeBlockKeyword may let non-keywords through, never refuse one.
  if (blockInSomeMode) {
    EXPECT_TRUE(MayBeBlockKeyword(word)) << ToUtf8(Printable(word));
  }
  return hits;
}

TEST(PascalKeywordsTest, EveryCaseMixOfEveryKeywordInEveryMode) {
  std::mt19937 random(23);
  for (const TReferenceKeyword& k : kReferenceKeywords) {
    const String upper = FromUtf8(k.Word);
    const size_t n = upper.size();
    // Every mix of cases for words of up to ten letters; for longer ones the
    // all-upper and all-lower spellings, the ones with one letter in the
    // other case, and 512 random mixes.
    std::vector<uint32_t> masks;
    if (n <= 10) {
      for (uint32_t mask = 0; mask < (uint32_t{1} << n); ++mask) masks.push_back(mask);
    } else {
      const uint32_t all = (uint32_t{1} << n) - 1;
      masks = {0, all};
      for (size_t i = 0; i < n; ++i) {
        masks.push_back(uint32_t{1} << i);
        masks.push_back(all ^ (uint32_t{1} << i));
      }
      for (int r = 0; r < 512; ++r) masks.push_back(random() & all);
    }
    int found = 0;
    for (uint32_t mask : masks) {
      String word = upper;
      for (size_t i = 0; i < n; ++i) {
        if ((mask >> i) & 1u) word[i] = static_cast<Char>(word[i] - u'A' + u'a');
      }
      if (ExpectLikeReference(word) > 0) ++found;
    }
    // Every spelling is the keyword in some mode.
    EXPECT_EQ(found, static_cast<int>(masks.size())) << k.Word;
  }
}

TEST(PascalKeywordsTest, NearMissesAreNoKeywords) {
  // Look-alikes: dotless and dotted I, long s, the Kelvin sign, a
  // full-width A, and characters whose low byte or bit 5 makes an ASCII
  // letter of them.
  const Char lookAlikes[] = {u'\u0131', u'\u0130', u'\u017F', u'\u212A', u'\uFF21', u'\u0145',
                             u'\u0165', u'@',      u'`',      u'[',      u'{',      u'^'};
  int keywordsFound = 0;
  for (const TReferenceKeyword& k : kReferenceKeywords) {
    const String word = FromUtf8(k.Word);
    const size_t n = word.size();
    std::vector<String> misses;
    for (size_t i = 0; i < n; ++i) {
      for (Char c : {static_cast<Char>(word[i] == u'Z' ? u'A' : word[i] + 1), Char{u'_'}, Char{u'1'}}) {
        String w = word;
        w[i] = c;
        misses.push_back(w);
      }
      for (Char c : lookAlikes) {
        String w = word;
        w[i] = c;
        misses.push_back(w);
      }
      String dropped = word;
      dropped.erase(i, 1);
      misses.push_back(dropped);
      String doubled = word;
      doubled.insert(i, 1, word[i]);
      misses.push_back(doubled);
    }
    for (const char16_t* affix : {u"S", u"_", u"1", u"x", u"\u00E9"}) {
      misses.push_back(word + affix);
      misses.push_back(affix + word);
    }
    for (const String& miss : misses) keywordsFound += ExpectLikeReference(miss);
  }
  // No keyword is another's with one character changed, dropped or added.
  EXPECT_EQ(keywordsFound, 0);
}

TEST(PascalKeywordsTest, EveryWordOfThreeLettersAndShortOrLongWords) {
  int keywords = 0;
  String word(3, u'A');
  for (Char a = u'A'; a <= u'Z'; ++a) {
    for (Char b = u'a'; b <= u'z'; ++b) {
      for (Char c = u'A'; c <= u'Z'; ++c) {
        word[0] = a;
        word[1] = b;
        word[2] = c;
        if (ExpectLikeReference(word) > 0) ++keywords;
      }
    }
  }
  // ASM, END, VAR, TRY, FAR and ADD.
  EXPECT_EQ(keywords, 6);
  for (const char16_t* w : {u"", u"a", u"of", u"DO", u"IMPLEMENTATIONS", u"EXPERIMENTALLY", u"RESOURCESTRINGS"}) {
    EXPECT_EQ(ExpectLikeReference(w), 0) << ToUtf8(w);
  }
}

TEST(PascalKeywordsTest, ViewsIntoLongerTextsReadOnlyTheirCharacters) {
  // A keyword cut out of a text with letters on both sides is that keyword;
  // the same view one character shorter or longer is not.
  for (const TReferenceKeyword& k : kReferenceKeywords) {
    const String word = FromUtf8(k.Word);
    const String text = u"XXXXXXXXXXXXXXXXSTRICT" + word + u"ALIGNEDXXXXXXXXXXXXXXXX";
    const StringView view = StringView(text).substr(22, word.size());
    EXPECT_EQ(LookupDirectiveKeyword(view, dlmDelphiDotNet2), k.Id) << k.Word;
    ExpectLikeReference(view);
    ExpectLikeReference(StringView(text).substr(22, word.size() - 1));
    ExpectLikeReference(StringView(text).substr(22, word.size() + 1));
    ExpectLikeReference(StringView(text).substr(21, word.size() + 1));
  }
}

TEST(PascalKeywordsTest, RandomIdentifiers) {
  // Identifiers of 1 .. 16 letters, digits and '_', most of them of the
  // keywords' first letters and lengths.
  std::mt19937 random(1975);
  const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  for (int r = 0; r < 4000; ++r) {
    const TReferenceKeyword& k = kReferenceKeywords[random() % kPascalKeywordCount];
    String word = FromUtf8(k.Word);
    if (random() % 4 == 0) word.resize(1 + random() % 16, u'A');
    for (size_t i = 1; i < word.size(); ++i) {
      if (random() % 3 == 0) word[i] = static_cast<Char>(kChars[random() % (sizeof kChars - 1)]);
    }
    ExpectLikeReference(word);
  }
}

TEST(PascalKeywordsTest, KeywordTextsRoundTrip) {
  for (const TReferenceKeyword& k : kReferenceKeywords) {
    EXPECT_EQ(ToUtf8(PascalKeywordText(k.Id)), k.Word);
  }
  EXPECT_TRUE(PascalKeywordText(kNoKeyword).empty());
  EXPECT_TRUE(PascalKeywordText(kPascalKeywordCount).empty());
}

}  // namespace
}  // namespace qor

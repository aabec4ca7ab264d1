// The word scans of the runs a reader scans in place (ScannedRuns.h): a scan
// that asks only about the words of a keyword set (KeywordLettersOf,
// MayBeKeywordOf) must tell those words, and only those, apart as a full
// look-up does, in every mode and case mix, for keywords, near misses and
// names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/pascal/PascalKeywords.h"
#include "codemodel/pascal/ScannedRuns.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {
namespace {

// Every keyword in upper, lower and mixed case, each with a letter dropped,
// one added and the first letter changed, and a few names.
std::vector<String> Words() {
  std::vector<String> words = {u"_begin", u"Sender", u"TObject", u"Integer",           u"x",
                               u"AValue", u"Index",  u"B",       u"A23456789012345678"};
  for (int id = 0; id < kPascalKeywordCount; ++id) {
    const String upper = PascalKeywordText(id);
    const String lower = LowerCase(upper);
    String mixed = lower;
    for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = upper[i];
    for (const String& w : {upper, lower, mixed}) {
      words.push_back(w);
      words.push_back(w.substr(0, w.size() - 1));
      words.push_back(w + u"s");
      words.push_back(u"q" + w.substr(1));
    }
  }
  return words;
}

TEST(ScannedRunsTest, ScansForAKeywordSetTellItsWordsApartAsTheFullLookUp) {
  const TKeywordSet sets[] = {
      TKeywordSet::Range(0, kLastBlockKeyword),
      TKeywordSet{kwInline, kwProperty, kwUses},
      TKeywordSet::Range(0, kPascalKeywordCount - 1),
      TKeywordSet{},
  };
  const TDelphiLanguageMode modes[] = {dlmDelphi7Win32, dlmD2009Win32, dlmDelphi10_2Win32, dlmDelphiDotNet2};
  const std::vector<String> words = Words();
  int turnedAway = 0;
  for (const TKeywordSet& set : sets) {
    const TKeywordLetters letters = KeywordLettersOf(set);
    for (const TDelphiLanguageMode mode : modes) {
      for (const String& word : words) {
        // The word alone on its line, and followed by more of the line.
        for (const String& line : {word, u"  " + word + u": Integer; B: Byte;"}) {
          const size_t p = line.find_first_not_of(u' ');
          int full = -2;
          int scanned = -2;
          const size_t fullEnd = ScanAsciiIdent(line, p, mode, full);
          const size_t scannedEnd = ScanAsciiIdent(line, p, mode, scanned, &letters);
          SCOPED_TRACE(ToUtf8(line) + " mode " + std::to_string(mode));
          ASSERT_EQ(scannedEnd, fullEnd);
          ASSERT_EQ(fullEnd, p + word.size());
          EXPECT_EQ(set.Contains(scanned), set.Contains(full));
          if (set.Contains(full)) {
            EXPECT_EQ(scanned, full);
          }
          EXPECT_TRUE(scanned == full || scanned == kNoKeyword);
          if (scanned != full) ++turnedAway;
        }
      }
    }
  }
  // Some keywords outside the smaller sets were not looked up at all.
  EXPECT_GT(turnedAway, 0);
}

TEST(ScannedRunsTest, KeywordLettersHoldTheFirstLettersAndLengthsOfTheSetsWords) {
  const TKeywordLetters letters = KeywordLettersOf(TKeywordSet{kwInline, kwUses});
  struct Case {
    const Char* word;
    bool may;
  };
  const Case cases[] = {
      {u"inline", true},
      {u"INLINE", true},
      {u"Insert", true},
      {u"uses", true},
      {u"Used", true},
      {u"inlines", false},
      {u"inlin", false},
      {u"use", false},
      {u"_ses", false},
      {u"xnline", false},
      {u"begin", false},
      {u"U", false},
      {u"Uses5678901234567", false},
  };
  for (const Case& c : cases) {
    const StringView w(c.word);
    EXPECT_EQ(MayBeKeywordOf(letters, w.data(), w.size()), c.may) << ToUtf8(c.word);
  }
}

}  // namespace
}  // namespace qor

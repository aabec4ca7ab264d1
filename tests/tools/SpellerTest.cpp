/*
 * Checks TSpeller and its list files: how a word is judged against the engine, the custom
 * dictionary and the ignored words, how suggestions are ranked, and what the files hold after a
 * change. Most speller tests feed a small fixed word list as the engine, so their results do not
 * depend on an installed dictionary; one test opens the Hunspell dictionary. Tests of stored data
 * give a second speller the same file, so what it knows can only have come from disk.
 */
#include "tools/spell/Speller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/text/String.h"
#include "platform/spell/HunspellEngine.h"
#include "tests/support/TestSupport.h"
#include "tools/spell/SpellLists.h"

namespace qor {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Builds an engine that knows just the given words, for tests that need to control exactly which
// words pass.
std::unique_ptr<SpellEngine> Words(std::vector<String> words) { return std::make_unique<WordListEngine>(words); }

// The lines of a file as Python reads it, strictly as UTF-8.
std::vector<std::string> PythonLines(const std::string& path) {
  std::string out;
  // A second decoder checks the encoding: with errors='strict' a byte that is not UTF-8 ends
  // Python with an error and a non-zero code. The brackets make empty lines and blanks at the ends
  // visible. Splitting after the last line feed leaves one empty entry, seen as "[]" by the
  // caller.
  int rc = test::RunProgram({"python3", "-c",
                             "import sys\n"
                             "for l in open(sys.argv[1], encoding='utf-8', errors='strict').read().split('\\n'):\n"
                             "    sys.stdout.buffer.write(('[' + l + ']\\n').encode('utf-8'))\n",
                             path},
                            &out);
  EXPECT_EQ(rc, 0) << out;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The engine knows "right", yet the exclusion denies it, in any case of its letters. "teh" is
// unknown to the engine and gets its own result because a correction exists. The empty word is
// denied.
TEST(SpellerTest, WordCheckOrderOfTheLists) {
  TempDir dir;
  // One line of each form: a comment, a word, an exclusion and two corrections. The blanks around
  // "spaced" and around its replacement are trimmed, but the one inside "two words" stays.
  WriteBytes(dir.File("custom.adu"), "# mine\nqor\n!right\nteh=the\n  spaced = two words \n");
  TSpeller s;
  s.SetEngine(Words({u"right", u"words", u"the"}));
  s.SetCustomDictionaries({dir.FileU("custom.adu")}, String());
  s.IgnoreAll(u"zed");
  struct Case {
    const Char* word;
    TWordCheck result;
  } cases[] = {
      {u"words", TWordCheck::wcAccepted}, {u"right", TWordCheck::wcDenied},  // excluded
      {u"Right", TWordCheck::wcDenied},   {u"qor", TWordCheck::wcAccepted},  // custom
      {u"QOR", TWordCheck::wcAccepted},   {u"zed", TWordCheck::wcAccepted},  // ignore all
      {u"Zed", TWordCheck::wcAccepted},   {u"teh", TWordCheck::wcAutoCorrect}, {u"spaced", TWordCheck::wcAutoCorrect},
      {u"unknown", TWordCheck::wcDenied}, {u"", TWordCheck::wcDenied},
  };
  for (const Case& c : cases) EXPECT_EQ(s.CheckWord(c.word), c.result) << ToUtf8(c.word);
  String replacement;
  // The stored pair is teh=the; the replacement takes over the capital of the word asked about.
  ASSERT_TRUE(s.AutoCorrection(u"Teh", replacement));
  EXPECT_EQ(replacement, u"The");
  ASSERT_TRUE(s.AutoCorrection(u"spaced", replacement));
  EXPECT_EQ(replacement, u"two words");

  // With the exclusions off, "right" is judged by the engine again, which knows it.
  s.SetUseExcludeWords(false);
  EXPECT_EQ(s.CheckWord(u"right"), TWordCheck::wcAccepted);
  // Corrections now come before the engine's verdict, so "words" would no longer be accepted if
  // the next call had stored a correction for it.
  s.SetUseAutoCorrectFirst(true);
  s.AddAutoCorrection(u"words", u"terms");  // no active dictionary: nothing is added
  EXPECT_EQ(s.CheckWord(u"words"), TWordCheck::wcAccepted);
  EXPECT_EQ(s.CheckWord(u"teh"), TWordCheck::wcAutoCorrect);
}

// WordAcceptable answers from the lists and the engine alone. A word that merely has a correction
// is not acceptable, and the hook, which would accept everything, must not be called.
TEST(SpellerTest, WordAcceptableAsksNoHookAndNoAutoCorrection) {
  TempDir dir;
  WriteBytes(dir.File("c.adu"), "teh=the\n");
  TSpeller s;
  s.SetEngine(Words({u"the"}));
  s.SetCustomDictionaries({dir.FileU("c.adu")}, String());
  int hooks = 0;
  // The hook gets the verdict by reference and may overwrite it, which CheckWord then returns.
  s.OnWordCheck = [&](const String&, TWordCheck& r) {
    ++hooks;
    r = TWordCheck::wcAccepted;
  };
  EXPECT_FALSE(s.WordAcceptable(u"teh"));
  EXPECT_TRUE(s.WordAcceptable(u"The"));
  EXPECT_EQ(hooks, 0);
  EXPECT_EQ(s.CheckWord(u"xyz"), TWordCheck::wcAccepted);  // the hook changed it
  EXPECT_EQ(hooks, 1);
}

// The word is cut before each capital and every part must pass: WordsLikeThis becomes Words, Like
// and This. At least two parts are needed, so "Words" fails although the engine knows it; the rule
// does not replace the ordinary check.
TEST(SpellerTest, ConcatenatedWordsRule) {
  WordListEngine engine({u"words", u"like", u"this", u"T", u"string", u"list", u"a", u"b"});
  // The rule itself knows no dictionary; it asks this callback about each part.
  auto acceptable = [&](StringView part) { return engine.Check(part); };
  struct Case {
    const Char* word;
    bool accepted;
  } cases[] = {
      {u"WordsLikeThis", true},
      {u"wordsLikeThis", true},
      {u"WordsLikeThsi", false},
      {u"Wordslikethis", false},  // no inner capital: never rescued
      {u"Words", false},          // no split happened
      {u"TStringList", true},     // "T" on its own
      {u"ABList", true},          // "A", "B", "List"
      {u"ABCList", false},        // "C" is no word
      {u"WordsLIKE", false},      // "L", "I", "K" are no words
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ConcatenatedWordAcceptable(c.word, acceptable), c.accepted) << ToUtf8(c.word);
}

TEST(SpellerTest, SuggestionsPutTheCaseFixTheAutoCorrectionAndLearntChoicesFirst) {
  TempDir dir;
  WriteBytes(dir.File("c.adu"), "teh=the\n");
  TSpeller s;
  s.SetEngine(Words({u"the", u"tea", u"ten", u"monday", u"receive", u"relieve"}));
  s.SetCustomDictionaries({dir.FileU("c.adu")}, String());
  EXPECT_EQ(s.Suggestions(u"MOnday", TSpellIssueKind::DualCaps)[0], u"Monday");
  std::vector<String> auto_ = s.Suggestions(u"teh", TSpellIssueKind::AutoCorrect);
  ASSERT_FALSE(auto_.empty());
  EXPECT_EQ(auto_[0], u"the");
  // The engine also knows "the", a near match for "teh", so the correction must not be listed a
  // second time.
  EXPECT_EQ(std::count(auto_.begin(), auto_.end(), u"the"), 1);
  // A repeated word is spelled correctly, so there is nothing to suggest.
  EXPECT_TRUE(s.Suggestions(u"the", TSpellIssueKind::Repeated).empty());

  // The order before anything is learnt, needed to show that the choice below moves "relieve" to
  // the front.
  EXPECT_EQ(s.Suggestions(u"recieve", TSpellIssueKind::Misspelled), (std::vector<String>{u"receive", u"relieve"}));
  s.SetLearningFile(dir.FileU("l.adl"));
  s.Learn(u"recieve", u"relieve");
  // The choice was learnt for "recieve" but also ranks the capitalised word, and the suggestions
  // take over its capital.
  EXPECT_EQ(s.Suggestions(u"Recieve", TSpellIssueKind::Misspelled), (std::vector<String>{u"Relieve", u"Receive"}))
      << "learnt for the lower-case words, ranked ignoring case";
  EXPECT_EQ(s.Suggestions(u"recieve", TSpellIssueKind::Misspelled), (std::vector<String>{u"relieve", u"receive"}));
  s.SetMaxSuggestions(1);
  EXPECT_EQ(s.Suggestions(u"recieve", TSpellIssueKind::Misspelled).size(), 1u);

  // The learning dictionary survives a restart.
  TSpeller again;
  // The first speller is still alive and no save was called, so Learn must have written the file
  // itself.
  again.SetEngine(Words({u"receive", u"relieve"}));
  again.SetLearningFile(dir.FileU("l.adl"));
  EXPECT_EQ(again.Suggestions(u"recieve", TSpellIssueKind::Misspelled), (std::vector<String>{u"relieve", u"receive"}));
  EXPECT_EQ(again.Learning()->Count(u"RECIEVE", u"relieve"), 1);
}

TEST(SpellerTest, CustomListSurvivesARestartAsUtf8OneWordALine) {
  TempDir dir;
  const String file = dir.FileU("user/custom_sp.adu");  // the folder is created
  {
    // The block ends this speller before the file is examined, so the next one starts from the
    // file alone.
    TSpeller s;
    s.SetEngine(Words({u"plain"}));
    s.SetCustomDictionaries({}, file);
    EXPECT_FALSE(s.WordAcceptable(u"Qorlumen"));
    s.AddWord(u"Qorlumen");
    s.AddWord(u"naïveté");
    s.AddWord(u"Qorlumen");  // once only
    s.ExcludeWord(u"plain");
    s.AddAutoCorrection(u"qorlmuen", u"Qorlumen");
    s.IgnoreAll(u"sessiononly");
  }
  // Words, exclusions and corrections are stored; the word added twice appears once, and the word
  // ignored for the session is absent.
  EXPECT_EQ(PythonLines(dir.File("user/custom_sp.adu")),
            (std::vector<std::string>{"[Qorlumen]", "[naïveté]", "[!plain]", "[qorlmuen=Qorlumen]", "[]"}));
  TSpeller s;
  s.SetEngine(Words({u"plain"}));
  s.SetCustomDictionaries({}, file);
  EXPECT_TRUE(s.WordAcceptable(u"Qorlumen"));
  EXPECT_TRUE(s.WordAcceptable(u"QORLUMEN"));
  EXPECT_TRUE(s.WordAcceptable(u"naïveté"));
  EXPECT_FALSE(s.WordAcceptable(u"plain"));
  EXPECT_FALSE(s.WordAcceptable(u"sessiononly"));
  EXPECT_EQ(s.CheckWord(u"qorlmuen"), TWordCheck::wcAutoCorrect);
  // Adding an excluded word takes it off the excluded list.
  s.AddWord(u"plain");
  EXPECT_TRUE(s.WordAcceptable(u"plain"));
  // "plain" was added last but stands before the correction, because the file is written in
  // groups, words first. Its "!plain" line is gone, and the change is on disk without a save call.
  EXPECT_EQ(ReadBytes(dir.File("user/custom_sp.adu")), "Qorlumen\nnaïveté\nplain\nqorlmuen=Qorlumen\n");
}

TEST(SpellListsTest, FileFormsAndEncodings) {
  TempDir dir;
  // A byte-order mark, CR LF and a bare CR, blanks, comments, duplicates.
  WriteBytes(dir.File("a.adu"), "\xEF\xBB\xBF  one \r\n\r\n# note\rtwo\n!bad\none\n=x\nx=\n");
  // The byte-order mark is dropped, the bare CR ends the comment so that "two" is a word, and the
  // second "one" is ignored. "=x" and "x=" each lack one side and make no correction.
  TCustomDictionary a(dir.FileU("a.adu"));
  a.Load();
  EXPECT_EQ(a.Words(), (std::vector<String>{u"one", u"two"}));
  EXPECT_EQ(a.Excluded(), (std::vector<String>{u"bad"}));
  EXPECT_TRUE(a.AutoCorrections().empty());
  EXPECT_EQ(a.ToText(), u"one\ntwo\n!bad\n");

  // Not UTF-8: read as Windows-1252, written back as UTF-8, nothing lost.
  WriteBytes(dir.File("b.adu"), "caf\xE9\n\x80uro\n");
  // A lone E9 byte is not valid UTF-8, which makes the whole file fall back to the older encoding,
  // where 80 is the euro sign.
  TCustomDictionary b(dir.FileU("b.adu"));
  b.Load();
  EXPECT_TRUE(b.Accepts(u"café"));
  EXPECT_TRUE(b.Accepts(u"€uro"));
  b.Save();
  EXPECT_EQ(ReadBytes(dir.File("b.adu")), "café\n€uro\n");

  // Entries that could not be read back are refused.
  EXPECT_FALSE(b.AddWord(u"two\nlines"));
  // Loading trims blanks, so this word would come back as "padded"; the next one would come back
  // as an exclusion of "bang".
  EXPECT_FALSE(b.AddWord(u" padded"));
  EXPECT_FALSE(b.AddWord(u"!bang"));
  EXPECT_FALSE(b.AddAutoCorrection(u"a=b", u"c"));
  EXPECT_FALSE(b.AddAutoCorrection(u"a", u""));

  // A file that does not exist loads as an empty dictionary, not as an error.
  TCustomDictionary missing(dir.FileU("none.adu"));
  missing.Load();
  EXPECT_TRUE(missing.Words().empty());
  WriteBytes(dir.File("huge.adu"), std::string(1, 'x'));
  // Grows the file to one byte over 16 MiB without writing that much data; loading it must throw.
  ASSERT_EQ(::truncate(dir.File("huge.adu").c_str(), (16 << 20) + 1), 0);
  TCustomDictionary huge(dir.FileU("huge.adu"));
  EXPECT_THROW(huge.Load(), EReadError);

  TLearningDictionary l(dir.FileU("l.adl"));
  // Lines for the same pair add up ignoring case: 3 for a and b plus 2 for A and b give 5. A line
  // without tabs, a zero count, a count that is no number and the ten-digit count are all dropped.
  l.FromText(u"a\tb\t3\nbad line\nc\td\t0\ne\tf\tx\ng\th\t1234567890\na\tc\t1\nA\tb\t2\n");
  EXPECT_EQ(l.Count(u"a", u"b"), 5);
  EXPECT_EQ(l.Count(u"a", u"c"), 1);
  EXPECT_EQ(l.Count(u"c", u"d"), 0);
  EXPECT_EQ(l.ToText(), u"a\tb\t5\na\tc\t1\n");
}

TEST(SpellListsTest, AFailedSaveLeavesTheOldFileWhole) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.File("ro").c_str(), 0755), 0);
  WriteBytes(dir.File("ro/c.adu"), "old\n");
  int rc = test::RunWithoutOverrideRights([&] {
    // The folder is made read-only so that no new file can be created in it. The codes tell the
    // outcomes apart: 2 the setup failed, 3 the save did not throw, 4 the old text changed.
    if (::chmod(dir.File("ro").c_str(), 0555) != 0) return 2;
    TCustomDictionary d(dir.FileU("ro/c.adu"));
    d.Load();
    d.AddWord(u"new");
    try {
      d.Save();
      return 3;
    } catch (const EFCreateError&) {
    } catch (const EWriteError&) {
    }
    return ReadBytes(dir.File("ro/c.adu")) == "old\n" ? 0 : 4;
  });
  ::chmod(dir.File("ro").c_str(), 0755);
  EXPECT_EQ(rc, 0);
}

// Spelling off: denied, nothing reported, and the reason is there to show.
TEST(SpellerTest, WithoutAnEngineSpellingIsOffNotEverythingRight) {
  // A null engine must not make every word wrong in the editor: single words are denied, but
  // CheckText reports no issue, and the given message says why.
  TSpeller s;
  s.SetEngine(nullptr, u"Spelling is off: no dictionary");
  EXPECT_FALSE(s.Available());
  EXPECT_EQ(s.UnavailableMessage(), u"Spelling is off: no dictionary");
  EXPECT_EQ(s.CheckWord(u"anything"), TWordCheck::wcDenied);
  EXPECT_FALSE(s.WordAcceptable(u"anything"));
  EXPECT_TRUE(s.CheckText(u"recieve the the").empty());
  EXPECT_TRUE(s.Suggestions(u"recieve", TSpellIssueKind::Misspelled).empty());
}

TEST(SpellerTest, TextIssuesWithHunspell) {
  auto engine = HunspellEngine::Open(u"en_US", StandardDictionaryFolders());
  ASSERT_TRUE(engine) << "hunspell-en-us is not installed (scripts/setup.sh installs it)";
  TSpeller s;
  s.SetEngine(std::move(engine));
  const String text = u"We recieve THe data, the the rest; seperate it.";
  // Builds the expected issue from the word's place in the text, so no offsets are counted by
  // hand; from picks a later occurrence.
  auto at = [&](const Char* word, TSpellIssueKind kind, std::size_t from = 0) {
    return TSpellIssue{static_cast<int>(text.find(word, from)), static_cast<int>(String(word).size()), kind};
  };
  const TSpellIssue recieve = at(u"recieve", TSpellIssueKind::Misspelled);
  const TSpellIssue seperate = at(u"seperate", TSpellIssueKind::Misspelled);
  // Issues come in text order. The first "the" starts at 21 and the second at 25, and only the
  // second is the repeated one.
  EXPECT_EQ(s.CheckText(text), (std::vector<TSpellIssue>{recieve, at(u"THe", TSpellIssueKind::DualCaps),
                                                         at(u"the", TSpellIssueKind::Repeated, 25), seperate}));
  TSpellOptions noDual = kDefaultSpellOptions;
  noDual.Exclude(TSpellOption::soDualCaps);
  noDual.Exclude(TSpellOption::soRepeated);
  s.SetOptions(noDual);
  // Without the dual-capitals option "THe" is still wrong, now as a plain misspelling, while the
  // repeated word is no longer reported.
  EXPECT_EQ(s.CheckText(text), (std::vector<TSpellIssue>{recieve, at(u"THe", TSpellIssueKind::Misspelled), seperate}));
}

}  // namespace
}  // namespace qor

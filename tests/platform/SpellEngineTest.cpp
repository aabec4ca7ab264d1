/*
 * Checks two spell checkers, one reading Hunspell dictionary files and one holding a plain word
 * list, through the same calls: Check, Suggest, Add and Remove. The first tests need the installed
 * American English dictionary; the later ones write tiny dictionaries into temporary folders, so
 * that encodings, folder order and failures are under their control. An engine returned by a
 * lookup may be null, so tests that go on to use one assert it first. The last test covers the
 * case rule for a replacement word by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/text/String.h"
#include "platform/spell/HunspellEngine.h"
#include "platform/spell/SpellEngine.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::EnvScope;
using test::TempDir;
using test::WriteBytes;

bool Contains(const std::vector<String>& list, const String& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The American English dictionary the set-up script installs.
std::unique_ptr<HunspellEngine> OpenEnglish() {
  auto engine = HunspellEngine::Open(u"en_US", StandardDictionaryFolders());
  // Only an expectation, since a fatal assertion cannot be used in a function that returns a
  // value. The null engine still reaches the caller, which must assert on it before using it.
  EXPECT_TRUE(engine) << "hunspell-en-us is not installed (scripts/setup.sh installs it)";
  return engine;
}

TEST(HunspellEngineTest, RealMisspellingsAreDeniedAndTheirSuggestionsHoldTheRightWord) {
  auto engine = OpenEnglish();
  ASSERT_TRUE(engine);
  struct Case {
    const Char* wrong;
    const Char* right;
  } cases[] = {
      {u"recieve", u"receive"},       {u"seperate", u"separate"},
      {u"occured", u"occurred"},      {u"Recieve", u"Receive"},  // the case of the misspelling carries over
      {u"definately", u"definitely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.wrong));
    EXPECT_FALSE(engine->Check(c.wrong));
    EXPECT_TRUE(engine->Check(c.right));
    std::vector<String> all = engine->Suggest(c.wrong, kUnlimitedSuggestions);
    EXPECT_TRUE(Contains(all, c.right));
    // A denied word must not be offered as its own correction, not even among unlimited
    // suggestions.
    EXPECT_FALSE(Contains(all, c.wrong));
    std::vector<String> two = engine->Suggest(c.wrong, 2);
    EXPECT_LE(two.size(), 2u);
    // A limit may only cut the list, not reorder it: the two words must be the first two of the
    // unlimited answer.
    EXPECT_TRUE(std::equal(two.begin(), two.end(), all.begin()));
  }
}

TEST(HunspellEngineTest, CaseRulesOfTheDictionary) {
  auto engine = OpenEnglish();
  ASSERT_TRUE(engine);
  struct Case {
    const Char* word;
    bool right;
  } cases[] = {
      {u"hello", true}, {u"Hello", true},    {u"HELLO", true}, {u"hELLO", false}, {u"Paris", true},
      {u"PARIS", true}, {u"paris", false},   {u"don't", true}, {u"don’t", true},  {u"", false},
      {u"teh", false},  {u"a\xD800", false},  // a lone surrogate is no word, and no crash
  };
  // One capital at the start or capitals throughout are accepted for a lower-case entry, but a
  // name such as Paris may not lose its capital. The typographic apostrophe counts like the plain
  // one.
  for (const Case& c : cases) EXPECT_EQ(engine->Check(c.word), c.right) << ToUtf8(c.word);
  EXPECT_TRUE(engine->Suggest(u"a\xD800", kUnlimitedSuggestions).empty());
  // The length is given so that the NUL stays inside the word: 4 letters, the NUL and "s" make 6.
  // Without it the string would end at "word", which is spelled correctly.
  EXPECT_FALSE(engine->Check(String(u"word\0s", 6)));
}

// The dictionary file itself is the oracle: every stem it lists (before the
// affix flags) is a word, in its listed case and in upper case.
TEST(HunspellEngineTest, AcceptsTheStemsTheDictionaryFileLists) {
  auto engine = OpenEnglish();
  ASSERT_TRUE(engine);
  std::ifstream in(ToUtf8(engine->Dictionary().dicFile));
  std::string line;
  std::getline(in, line);  // the word count
  int checked = 0, index = 0;
  while (std::getline(in, line)) {
    // Samples one line in 97, beginning with the first after the count. The index moves on before
    // the test, so skipped lines count too.
    if (index++ % 97 != 0) continue;
    // A line without flags has no slash; find then gives npos and substr keeps the whole line.
    std::string stem = line.substr(0, line.find('/'));
    if (stem.empty()) continue;
    String word = FromUtf8(stem);
    ASSERT_TRUE(engine->Check(word)) << stem;
    ++checked;
  }
  // Keeps the test from passing on nothing, as it would if the file did not open. The 501st sample
  // is at index 500 * 97 = 48500, so a much shorter list fails here.
  EXPECT_GT(checked, 500);
}

TEST(HunspellEngineTest, RunTimeWordsComeAndGo) {
  auto engine = OpenEnglish();
  ASSERT_TRUE(engine);
  // The word must be unknown beforehand, or the checks after Add would prove nothing.
  EXPECT_FALSE(engine->Check(u"qorlumen"));
  engine->Add(u"qorlumen");
  EXPECT_TRUE(engine->Check(u"qorlumen"));
  EXPECT_TRUE(engine->Check(u"Qorlumen"));
  EXPECT_TRUE(engine->Check(u"QORLUMEN"));
  engine->Remove(u"qorlumen");
  EXPECT_FALSE(engine->Check(u"qorlumen"));
  engine->Add(u"a\xDC00");  // ignored, no crash
}

// A small dictionary of our own in another encoding.
TEST(HunspellEngineTest, Latin1DictionaryAndWordsItsEncodingCannotHold) {
  TempDir dir;
  // SET names the encoding of both files. The bytes E9 and EF in the word list are é and ï in
  // Latin-1, and on their own would be invalid UTF-8.
  WriteBytes(dir.File("fr_XX.aff"), "SET ISO8859-1\nTRY esaitnrul\n");
  WriteBytes(dir.File("fr_XX.dic"), "2\ncaf\xE9\nna\xEFve\n");
  auto engine = HunspellEngine::Open(u"fr_XX", {dir.PathU()});
  ASSERT_TRUE(engine);
  EXPECT_TRUE(engine->Check(u"café"));
  EXPECT_TRUE(engine->Check(u"CAFÉ"));
  EXPECT_TRUE(engine->Check(u"naïve"));
  EXPECT_FALSE(engine->Check(u"cafe"));
  EXPECT_TRUE(Contains(engine->Suggest(u"cafe", kUnlimitedSuggestions), u"café"));
  // Latin-1 has no such characters, so the word cannot even be looked up: it is denied, gets no
  // suggestions, and adding it below changes nothing.
  EXPECT_FALSE(engine->Check(u"日本"));
  EXPECT_TRUE(engine->Suggest(u"日本", kUnlimitedSuggestions).empty());
  engine->Add(u"日本");
  EXPECT_FALSE(engine->Check(u"日本"));
}

TEST(HunspellEngineTest, RefusesAnEncodingItCannotConvertAndFilesItCannotRead) {
  TempDir dir;
  WriteBytes(dir.File("ru_XX.aff"), "SET KOI8-R\n");
  WriteBytes(dir.File("ru_XX.dic"), "1\nx\n");
  try {
    // Constructs the engine directly, because the constructor reports failure by throwing. Both
    // files exist, which leaves the encoding as the only reason to refuse.
    HunspellEngine engine(THunspellDictionary{u"ru_XX", dir.FileU("ru_XX.aff"), dir.FileU("ru_XX.dic")});
    ADD_FAILURE() << "KOI8-R accepted";
  } catch (const ESpellError& e) {
    EXPECT_NE(e.Message().find(u"KOI8-R"), String::npos) << ToUtf8(e.Message());
  }
  try {
    // Here the .dic file is present and only the .aff file is missing; the message must name the
    // missing one by its path.
    HunspellEngine engine(THunspellDictionary{u"xx", dir.FileU("missing.aff"), dir.FileU("ru_XX.dic")});
    ADD_FAILURE() << "a missing file accepted";
  } catch (const ESpellError& e) {
    EXPECT_NE(e.Message().find(dir.FileU("missing.aff")), String::npos) << ToUtf8(e.Message());
  }
}

TEST(HunspellDictionaryTest, FirstFolderWithBothFilesWins) {
  TempDir a, b, c;
  WriteBytes(a.File("en_US.aff"), "SET UTF-8\n");  // no .dic: passed over
  WriteBytes(b.File("en_US.aff"), "SET UTF-8\n");
  WriteBytes(b.File("en_US.dic"), "1\nqorish\n");
  WriteBytes(c.File("en_US.aff"), "SET UTF-8\n");
  WriteBytes(c.File("en_US.dic"), "1\nother\n");
  THunspellDictionary found;
  // The second folder is given with a trailing slash, yet the paths found must equal those built
  // without it, so no doubled slash may appear.
  ASSERT_TRUE(FindHunspellDictionary(u"en_US", {a.PathU(), b.PathU() + u"/", c.PathU()}, found));
  EXPECT_EQ(found.dicFile, b.FileU("en_US.dic"));
  EXPECT_EQ(found.affFile, b.FileU("en_US.aff"));
  auto engine = HunspellEngine::Open(u"en_US", {a.PathU(), b.PathU(), c.PathU()});
  ASSERT_TRUE(engine);
  EXPECT_TRUE(engine->Check(u"qorish"));
  EXPECT_FALSE(engine->Check(u"other"));

  // Names that are empty, hold a slash or begin with a dot are refused even though en_US exists in
  // two of the folders. The last name is well formed but has no files.
  for (const Char* bad : {u"", u"../en_US", u"x/en_US", u".en_US", u"de_DE"})
    EXPECT_FALSE(FindHunspellDictionary(bad, {a.PathU(), b.PathU(), c.PathU()}, found)) << ToUtf8(bad);
}

TEST(HunspellDictionaryTest, NoDictionaryMeansNoEngineAndOneClearMessage) {
  TempDir empty;
  EXPECT_EQ(HunspellEngine::Open(u"en_US", {empty.PathU()}), nullptr);
  EXPECT_EQ(HunspellEngine::Open(u"en_US", {}), nullptr);
  EXPECT_EQ(NoDictionaryMessage(u"en_US", {u"/a", u"/b"}),
            u"Spelling is off: no dictionary for en_US was found in /a, /b. Install a Hunspell dictionary for it "
            u"(on Debian, hunspell-en-us for en_US).");
  // With no folders to list, the message needs a wording of its own.
  EXPECT_NE(NoDictionaryMessage(u"en_US", {}).find(u"no dictionary folder"), String::npos);
}

TEST(HunspellDictionaryTest, StandardFoldersFollowDicPathThenTheUserThenTheSystem) {
  TempDir first, second, data;
  ASSERT_TRUE(CreateDir(data.PathU() + u"/hunspell"));
  // Five entries of which two should survive: the relative one, the repeated one and the one that
  // does not exist are dropped, and the second loses its trailing slash.
  std::string dicPath = first.Path() + ":relative/dir:" + second.Path() + "/:" + first.Path() + ":/does/not/exist";
  EnvScope dic("DICPATH", dicPath);
  EnvScope xdg("XDG_DATA_HOME", data.Path());
  // Must come after both variables are set, since the list is built from them.
  std::vector<String> folders = StandardDictionaryFolders();
  ASSERT_GE(folders.size(), 3u);
  EXPECT_EQ(folders[0], first.PathU());
  EXPECT_EQ(folders[1], second.PathU());
  EXPECT_EQ(folders[2], data.PathU() + u"/hunspell");
  for (std::size_t i = 3; i < folders.size(); ++i) {
    EXPECT_TRUE(DirectoryExists(folders[i])) << ToUtf8(folders[i]);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(folders[i].rfind(u"/usr/", 0), 0u) << ToUtf8(folders[i]);
  }
  EXPECT_TRUE(Contains(folders, u"/usr/share/hunspell"));
}

TEST(WordListEngineTest, CaseRulesAndRunTimeWords) {
  // A mixed-case entry such as iPhone is accepted as listed or all in capitals, but not as Iphone.
  WordListEngine engine({u"hello", u"Paris", u"iPhone"});
  struct Case {
    const Char* word;
    bool right;
  } cases[] = {
      {u"hello", true}, {u"Hello", true},  {u"HELLO", true},   {u"hELLO", false}, {u"Paris", true},
      {u"PARIS", true}, {u"paris", false}, {u"iPhone", true},  {u"IPHONE", true}, {u"Iphone", false},
      {u"", false},     {u"hell", false},  {u"helloo", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine.Check(c.word), c.right) << ToUtf8(c.word);
  engine.Add(u"qor");
  EXPECT_TRUE(engine.Check(u"Qor"));
  engine.Remove(u"qor");
  EXPECT_FALSE(engine.Check(u"qor"));
  // Remove also takes away words given at construction, and leaves the others alone.
  engine.Remove(u"hello");
  EXPECT_FALSE(engine.Check(u"hello"));
  EXPECT_TRUE(engine.Check(u"Paris"));
}

TEST(WordListEngineTest, SuggestionsNearestFirstInTheMisspellingsCase) {
  WordListEngine engine({u"receive", u"relieve", u"recipe", u"Paris", u"separate", u"far"});
  // From "recieve", "receive" is one swap of neighbouring letters, "relieve" one replaced letter
  // and "recipe" two edits. If a swap cost two edits, "relieve" would come first.
  EXPECT_EQ(engine.Suggest(u"recieve", kUnlimitedSuggestions),
            (std::vector<String>{u"receive", u"relieve", u"recipe"}));
  EXPECT_EQ(engine.Suggest(u"Recieve", 1), (std::vector<String>{u"Receive"}));
  EXPECT_EQ(engine.Suggest(u"RECIEVE", kUnlimitedSuggestions),
            (std::vector<String>{u"RECEIVE", u"RELIEVE", u"RECIPE"}));
  // A word wrong only in its case is answered with the listed form; "far", three edits away, is
  // not offered.
  EXPECT_EQ(engine.Suggest(u"paris", kUnlimitedSuggestions), (std::vector<String>{u"Paris"}));
  EXPECT_EQ(engine.Suggest(u"seperate", kUnlimitedSuggestions), (std::vector<String>{u"separate"}));
  EXPECT_TRUE(engine.Suggest(u"xyzzyq", kUnlimitedSuggestions).empty());
  EXPECT_TRUE(engine.Suggest(u"recieve", 0).empty());
}

TEST(SpellEngineCaseTest, ApplyCaseOf) {
  EXPECT_EQ(ApplyCaseOf(u"Teh", u"the"), u"The");
  EXPECT_EQ(ApplyCaseOf(u"TEH", u"the"), u"THE");
  EXPECT_EQ(ApplyCaseOf(u"teh", u"the"), u"the");
  // A single capital counts as a capitalised word, not as one all in capitals, so the result is
  // "Is" and not "IS".
  EXPECT_EQ(ApplyCaseOf(u"I", u"is"), u"Is");
  EXPECT_EQ(ApplyCaseOf(u"", u"the"), u"the");
}

}  // namespace
}  // namespace qor

/*
 * Pins down how TUtf8IniFile parses, edits, stores and reloads ini text, and that Python's
 * configparser sees the same values. The first tests work in memory: text goes in through
 * SetStrings and comes back out through GetStrings, with small helpers turning the results into
 * vectors. The next ones go through a temporary folder and compare raw bytes. The last ones pass
 * random or hand-made content through files and JSON to a Python script and compare both readings.
 * Edits reach the disk through UpdateFile, so each test calls it before it looks at a file.
 */
#include "foundation/text/Utf8IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Files.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Returns the caller's own list, so the call can stand as the argument of SetStrings while the
// list stays alive in the test.
TStringList& Lines(TStringList& list, const String& text) {
  list.SetText(text);
  return list;
}

// Gives the whole in-memory content as text, comments and lines without '=' included, which the
// key and section queries leave out.
String Content(const TMemIniFile& ini) {
  TStringList lines;
  ini.GetStrings(lines);
  return lines.Text();
}

std::vector<String> Sections(const TMemIniFile& ini) {
  TStringList list;
  ini.ReadSections(list);
  return list.ToVector();
}

std::vector<String> Keys(const TMemIniFile& ini, const String& section) {
  TStringList list;
  ini.ReadSection(section, list);
  return list.ToVector();
}

// Each line stands for one parsing rule: text before the first header, blanks around names and
// values, an empty value, a duplicate in other case, lines that hold no value, a second '=' in a
// value, a section without keys, and a header that returns in other case.
const char16_t* const kSample =
    u"; leading comment\r\n"
    u"stray line\r\n"
    u"\r\n"
    u"[ Main ]\r\n"
    u"  Key One  =  value with blanks  \r\n"
    u"key two=\r\n"
    u"\tdup=first\r\n"
    u"DUP=second\r\n"
    u"no equals here\r\n"
    u"   ; inside = comment\r\n"
    u"=no key\r\n"
    u"[other]\r\n"
    u"a=1=2\r\n"
    u"[empty]\r\n"
    u"[MAIN]\r\n"
    u"later = x\r\n";

TEST(Utf8IniFileTest, ParsingRules) {
  TUtf8IniFile ini(u"");
  TStringList lines;
  ini.SetStrings(Lines(lines, kSample));
  // A repeated header continues its section.
  EXPECT_EQ(Sections(ini), (std::vector<String>{u"Main", u"other", u"empty"}));
  EXPECT_EQ(ini.ReadString(u"main", u"KEY ONE", u"-"), u"value with blanks");
  EXPECT_EQ(ini.ReadString(u"Main", u"key two", u"-"), u"");
  EXPECT_TRUE(ini.ValueExists(u"Main", u"key two"));
  EXPECT_EQ(ini.ReadString(u"Main", u"dup", u"-"), u"first");  // the first duplicate wins
  EXPECT_EQ(ini.ReadString(u"Main", u"later", u"-"), u"x");
  EXPECT_EQ(ini.ReadString(u"other", u"a", u"-"), u"1=2");
  // Lines without '=' (or without a key) and comments are no values.
  EXPECT_FALSE(ini.ValueExists(u"Main", u"no equals here"));
  EXPECT_FALSE(ini.ValueExists(u"Main", u"; inside"));
  // The line "=no key" stays in the text but cannot be read as a value: asking for an empty key
  // gives the default.
  EXPECT_EQ(ini.ReadString(u"Main", u"", u"-"), u"-");
  EXPECT_EQ(Keys(ini, u"MAIN"), (std::vector<String>{u"Key One", u"key two", u"dup", u"later"}));
  EXPECT_TRUE(Keys(ini, u"missing").empty());
  // A section counts as existing only once it holds a value, so [empty] is listed by ReadSections
  // and yet reported as missing here.
  EXPECT_FALSE(ini.SectionExists(u"empty"));
  EXPECT_TRUE(ini.SectionExists(u" other "));
  EXPECT_FALSE(ini.SectionExists(u"missing"));
  // Everything that is no value is kept in its place.
  EXPECT_EQ(Content(ini),
            u"; leading comment\r\n"
            u"[Main]\r\n"
            u"Key One=value with blanks\r\n"
            u"key two=\r\n"
            u"dup=first\r\n"
            u"no equals here\r\n"
            u"; inside = comment\r\n"
            u"=no key\r\n"
            u"later=x\r\n"
            u"\r\n"
            u"[other]\r\n"
            u"a=1=2\r\n"
            u"\r\n"
            u"[empty]\r\n"
            u"\r\n");
}

TEST(Utf8IniFileTest, CaseSensitiveSwitch) {
  TUtf8IniFile ini(u"");
  // Set before the text is loaded, because names are matched while parsing: with the switch on,
  // [MAIN] becomes a section of its own and DUP a key beside dup.
  ini.SetCaseSensitive(true);
  TStringList lines;
  ini.SetStrings(Lines(lines, kSample));
  EXPECT_EQ(Sections(ini), (std::vector<String>{u"Main", u"other", u"empty", u"MAIN"}));
  EXPECT_EQ(ini.ReadString(u"Main", u"DUP", u"-"), u"second");
  // "main" now matches neither "Main" nor "MAIN", so the default comes back.
  EXPECT_EQ(ini.ReadString(u"main", u"dup", u"-"), u"-");
  EXPECT_EQ(ini.ReadString(u"MAIN", u"later", u"-"), u"x");
  // Switching back finds names in any case again (the first section of a name).
  ini.SetCaseSensitive(false);
  // Both dup and DUP are still stored from the case-sensitive load, and the lookup in any case
  // stops at the first of them.
  EXPECT_EQ(ini.ReadString(u"main", u"Dup", u"-"), u"first");
  // Unicode letters fold too.
  TUtf8IniFile uni(u"");
  uni.WriteString(u"\u00c4rger", u"\u00dcber", u"1");
  EXPECT_EQ(uni.ReadString(u"\u00e4RGER", u"\u00fcber", u"-"), u"1");
}

TEST(Utf8IniFileTest, WritingDeletingAndErasing) {
  TUtf8IniFile ini(u"");
  TStringList lines;
  ini.SetStrings(Lines(lines, kSample));
  ini.WriteString(u"main", u"DUP", u"changed");
  // The key is trimmed but the value is not, so " added " is found as "added" while its text keeps
  // three outer blanks in memory.
  ini.WriteString(u"Main", u" added ", u"  kept blanks ");
  ini.WriteString(u"New", u"k", u"v");
  ini.WriteInteger(u"New", u"n", -12);
  EXPECT_EQ(ini.ReadString(u"Main", u"dup", u"-"), u"changed");
  EXPECT_EQ(ini.ReadString(u"Main", u"added", u"-"), u"  kept blanks ");
  EXPECT_EQ(ini.ReadInteger(u"New", u"n", 0), -12);
  // "v" is no number, so the default 5 comes back just as it does for a key that does not exist.
  EXPECT_EQ(ini.ReadInteger(u"New", u"k", 5), 5);
  EXPECT_EQ(ini.ReadInteger(u"New", u"missing", 6), 6);
  EXPECT_EQ(Sections(ini).back(), u"New");
  // Deleting a key removes its duplicates too.
  ini.DeleteKey(u"MAIN", u"dup");
  EXPECT_FALSE(ini.ValueExists(u"Main", u"dup"));
  EXPECT_EQ(Keys(ini, u"Main"), (std::vector<String>{u"Key One", u"key two", u"later", u"added"}));
  ini.EraseSection(u"other");
  EXPECT_EQ(Sections(ini), (std::vector<String>{u"Main", u"empty", u"New"}));
  // Erasing or deleting what is not there must pass without an exception and without creating the
  // section.
  ini.EraseSection(u"missing");
  ini.DeleteKey(u"missing", u"x");
  TStringList values;
  ini.ReadSectionValues(u"new", values);
  EXPECT_EQ(values.ToVector(), (std::vector<String>{u"k=v", u"n=-12"}));
  ini.Clear();
  EXPECT_TRUE(Sections(ini).empty());
  EXPECT_EQ(Content(ini), u"");
}

// The format has no escapes, so some text would change its meaning when parsed again. A line break
// in a value could start a new section, "a=b" as a key would read back as key "a", and a key
// starting with ';' or '[' would become a comment or a header. Such entries throw before anything
// is stored.
TEST(Utf8IniFileTest, EntriesThatWouldNotReadBackAreRefused) {
  TUtf8IniFile ini(u"");
  ini.WriteString(u"S", u"k", u"v");
  const String before = Content(ini);
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  };
  const Case cases[] = {
      {u"S", u"k", u"line\r\n[Injected]"},
      {u"S", u"k", u"a\nb"},
      {u"S\r", u"k", u"v"},
      {u"S", u"k\nx", u"v"},
      {u"S", u"", u"v"},
      {u"S", u"   ", u"v"},
      {u"S", u"a=b", u"v"},
      {u"S", u";c", u"v"},
      {u"S", u"[d", u"v"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException)
        << ToUtf8(c.section) << "/" << ToUtf8(c.key) << "/" << ToUtf8(c.value);
  }
  // The refused writes included ones to the existing key k, so equal text also shows that its old
  // value v survived.
  EXPECT_EQ(Content(ini), before);
}

TEST(Utf8IniFileTest, FileStartsWithMarkAndEmptyLineAndReadsBackTheSame) {
  test::TempDir dir;
  const String file = dir.FileU("settings.ini");
  {
    TUtf8IniFile ini(file);
    // A file that does not exist loads as empty content instead of raising an error.
    EXPECT_EQ(Content(ini), u"");  // no file yet
    ini.WriteString(u"S", u"k", u"v \u00e9\u4e2d\U0001F600");
    ini.WriteString(u"T", u"x", u"1");
    ini.UpdateFile();
  }
  // The mark EF BB BF is followed by a line break, so a reader that does not know the mark sees it
  // on a line of its own and still finds [S] at a line start. The value covers two-, three- and
  // four-byte UTF-8 sequences, and a blank line closes each section.
  EXPECT_EQ(test::ReadBytes(dir.File("settings.ini")),
            "\xEF\xBB\xBF\r\n[S]\r\nk=v \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\r\n\r\n[T]\r\nx=1\r\n\r\n");
  // Only the file itself is left in the folder (the temporary one was renamed).
  EXPECT_EQ(ListDirectory(dir.PathU()), (std::vector<String>{u"settings.ini"}));
  TUtf8IniFile again(file);
  EXPECT_EQ(again.ReadString(u"S", u"k", u""), u"v \u00e9\u4e2d\U0001F600");
  EXPECT_EQ(Sections(again), (std::vector<String>{u"S", u"T"}));
  again.WriteString(u"T", u"x", u"2");
  again.UpdateFile();
  TUtf8IniFile third(file);
  EXPECT_EQ(third.ReadString(u"T", u"x", u""), u"2");
  // Rename without reload keeps the content; with reload reads the new file.
  third.Rename(dir.FileU("other.ini"), false);
  EXPECT_EQ(third.ReadString(u"T", u"x", u""), u"2");
  third.Rename(dir.FileU("missing.ini"), true);
  EXPECT_TRUE(Sections(third).empty());
}

TEST(Utf8IniFileTest, EncodingsOnLoad) {
  test::TempDir dir;
  // E9 followed by a line break is not valid UTF-8 and the file has no mark, so the byte is read
  // as a single-byte character.
  test::WriteBytes(dir.File("ansi.ini"), "[S]\r\nk=caf\xE9\r\n");
  EXPECT_EQ(TUtf8IniFile(dir.FileU("ansi.ini")).ReadString(u"S", u"k", u""), u"caf\u00e9");
  // The length is given for the mark because these bytes are joined to UTF-16 text, which contains
  // zero bytes.
  test::WriteBytes(dir.File("utf16.ini"), std::string("\xFF\xFE", 2) + ToUtf16LE(u"[S]\nk=\u4e2d\n"));
  EXPECT_EQ(TUtf8IniFile(dir.FileU("utf16.ini")).ReadString(u"S", u"k", u""), u"\u4e2d");
  // A lone CR ends a line just as LF does; otherwise "j=2" would be part of the value of k.
  test::WriteBytes(dir.File("lf.ini"), "\xEF\xBB\xBF[S]\nk=1\rj=2\n");
  TUtf8IniFile lf(dir.FileU("lf.ini"));
  EXPECT_EQ(lf.ReadString(u"S", u"j", u""), u"2");
  // The explicit length 4 is needed: the third byte is zero and would end a plain C string there.
  // A big-endian mark is refused with an exception rather than read as something else.
  test::WriteBytes(dir.File("be.ini"), std::string("\xFE\xFF\x00[", 4));
  EXPECT_THROW(TUtf8IniFile(dir.FileU("be.ini")), EUnsupportedTextEncoding);
}

TEST(Utf8IniFileTest, AnEmptyFileNameNeitherReadsNorWrites) {
  test::TempDir dir;
  TUtf8IniFile ini(u"");
  ini.WriteString(u"S", u"k", u"v");
  ini.UpdateFile();
  EXPECT_TRUE(ListDirectory(dir.PathU()).empty());
  EXPECT_EQ(ini.FileName(), u"");
}

// ---- the same files as Python's configparser reads and writes them ------------------

using Spec = std::vector<std::pair<String, std::vector<std::pair<String, String>>>>;

std::string JsonString(const String& s) {
  std::string out = "\"";
  for (Char c : s) {
    if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // An escape takes six characters plus the terminating zero, so eight bytes are enough for a
      // 16-bit unit.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out + "\"";
}

// Uses nested arrays instead of objects, because the order of sections and keys is part of the
// comparison. One section S with k=v gives [["S",[["k","v"]]]], the same shape the Python script
// builds.
std::string Json(const Spec& spec) {
  std::string out = "[";
  for (size_t i = 0; i < spec.size(); ++i) {
    if (i) out += ",";
    out += "[" + JsonString(spec[i].first) + ",[";
    for (size_t j = 0; j < spec[i].second.size(); ++j) {
      if (j) out += ",";
      out += "[" + JsonString(spec[i].second[j].first) + "," + JsonString(spec[i].second[j].second) + "]";
    }
    out += "]]";
  }
  return out + "]";
}

// The view of a file as this side reads it.
Spec Read(const TMemIniFile& ini) {
  Spec spec;
  for (const String& section : Sections(ini)) {
    std::vector<std::pair<String, String>> items;
    // The default "?" would appear in the result if a listed key could not be read back, so the
    // comparison would normally expose it.
    for (const String& key : Keys(ini, section)) items.emplace_back(key, ini.ReadString(section, key, u"?"));
    spec.emplace_back(section, std::move(items));
  }
  return spec;
}

// Random content within the rules both readers share: names unique ignoring
// case, no blanks at the ends, keys without '=' and not starting with ';' or
// '[', section names without ']'.
Spec RandomSpec(std::mt19937& rng) {
  // The alphabet mixes characters that are special in ini files, in configparser or in JSON with
  // letters of one, two, three and four UTF-8 bytes. It is held as whole code points so that a
  // random pick never yields half a surrogate pair.
  const std::u32string alphabet = U"abcdefXYZ0189_-.:#!$%&()*+/<>?@^`{|}~'\"\\ ;=[]\u00e9\u00df\u0416\u4e2d\U0001F600";
  // Draws characters until the wanted length is reached, skipping those the predicate refuses,
  // then strips blanks from both ends. The result can therefore be shorter than drawn, or empty,
  // and callers must handle that.
  auto text = [&](size_t maxLen, auto allowed) {
    std::u32string s;
    size_t len = std::uniform_int_distribution<size_t>(0, maxLen)(rng);
    while (s.size() < len) {
      char32_t c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
      if (allowed(c, s.size())) s += c;
    }
    while (!s.empty() && s.back() == U' ') s.pop_back();
    while (!s.empty() && s.front() == U' ') s.erase(0, 1);
    String out;
    for (char32_t c : s) {
      if (c >= 0x10000) {
        // Splits a code point above FFFF into a surrogate pair. For 1F600 the remainder is F600,
        // whose upper bits give D83D and whose lower ten bits give DE00.
        out += static_cast<Char>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<Char>(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        out += static_cast<Char>(c);
      }
    }
    return out;
  };
  // Folding A to Z is enough here, since no other letter of the alphabet occurs in both cases.
  auto fold = [](const String& s) {
    String f;
    for (Char c : s) f += (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c;
    return f;
  };
  Spec spec;
  std::vector<String> sectionKeys;
  int sections = std::uniform_int_distribution<int>(1, 6)(rng);
  for (int s = 0; s < sections; ++s) {
    String name = text(12, [](char32_t c, size_t) { return c != U']'; });
    if (name.empty()) name.push_back(u'S');
    // A repeated name is skipped rather than redrawn, so a spec can have fewer sections than the
    // number drawn, but at least one.
    if (std::find(sectionKeys.begin(), sectionKeys.end(), fold(name)) != sectionKeys.end()) continue;
    sectionKeys.push_back(fold(name));
    std::vector<std::pair<String, String>> items;
    std::vector<String> keys;
    int count = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int k = 0; k < count; ++k) {
      String key = text(10, [](char32_t c, size_t) { return c != U'='; });
      // The prefix is added before the duplicate check, so two keys that were both empty become
      // "k" and the second is dropped.
      if (key.empty() || key[0] == u';' || key[0] == u'[') key.insert(key.begin(), u'k');
      if (std::find(keys.begin(), keys.end(), fold(key)) != keys.end()) continue;
      keys.push_back(fold(key));
      items.emplace_back(key, text(20, [](char32_t, size_t) { return true; }));
    }
    spec.emplace_back(name, std::move(items));
  }
  return spec;
}

// Takes a mode and two paths. "check" compares ini file a with JSON file b and exits with 1 after
// printing both sides; "write" turns JSON file a into ini file b. The parser options switch off
// what this side does not have: ':' as delimiter, '#' comments, lower-cased keys, '%'
// interpolation and a special DEFAULT section. The raw string matters: Python must receive \x00 as
// four characters, because a program argument cannot contain a real zero byte.
constexpr const char* kConfigParserScript = R"PY(
import configparser, json, sys

def parser():
    p = configparser.RawConfigParser(delimiters=('=',), comment_prefixes=(';',),
        inline_comment_prefixes=None, strict=False, empty_lines_in_values=False,
        allow_no_value=True, default_section='\x00no default section', interpolation=None)
    p.optionxform = str
    return p

mode, a, b = sys.argv[1:4]
if mode == 'check':
    p = parser()
    with open(a, encoding='utf-8-sig') as f:
        p.read_file(f)
    # Options without a value are our lines without '=': no values.
    got = [[s, [[k, v] for k, v in p.items(s) if v is not None]] for s in p.sections()]
    with open(b, encoding='utf-8') as f:
        expected = json.load(f)
    if got != expected:
        print(json.dumps(got))
        print(json.dumps(expected))
        sys.exit(1)
else:
    with open(a, encoding='utf-8') as f:
        spec = json.load(f)
    p = parser()
    for section, items in spec:
        p.add_section(section)
        for k, v in items:
            p.set(section, k, v)
    with open(b, 'w', encoding='utf-8-sig', newline='') as f:
        p.write(f)
)PY";

bool HavePython() { return test::RunProgram({"python3", "-c", "import configparser, json"}, nullptr) == 0; }

TEST(Utf8IniFileTest, FilesReadTheSameWithConfigParserBothWays) {
  if (!HavePython()) QOR_SKIP_MISSING() << "python3 with configparser is not installed";
  test::TempDir dir;
  // The fixed seed repeats the same specs on each run with a given standard library; the
  // distributions may draw differently in another one.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 12; ++round) {
    Spec spec = RandomSpec(rng);
    test::WriteBytes(dir.File("spec.json"), Json(spec));

    // Written here, read by configparser.
    const std::string ours = dir.File("ours" + std::to_string(round) + ".ini");
    {
      TUtf8IniFile ini(FromUtf8(ours));
      for (const auto& [section, items] : spec) {
        if (items.empty()) {
          // An empty section is written as a bare header.
          TStringList lines;
          // SetStrings replaces the whole content, so the present text is fetched first and the
          // header added at its end, which also keeps the sections in spec order. WriteString
          // could not do this, as it needs a key.
          ini.GetStrings(lines);
          lines.Add(u"[" + section + u"]");
          ini.SetStrings(lines);
        }
        for (const auto& [key, value] : items) ini.WriteString(section, key, value);
      }
      ini.UpdateFile();
      // Reads through a new object, so the values come from the disk and not from the memory of
      // ini.
      EXPECT_EQ(Json(Read(TUtf8IniFile(FromUtf8(ours)))), Json(spec)) << "round " << round;
    }
    std::string output;
    EXPECT_EQ(test::RunProgram({"python3", "-c", kConfigParserScript, "check", ours, dir.File("spec.json")}, &output),
              0)
        << "round " << round << "\n"
        << output;

    // Written by configparser, read here.
    const std::string theirs = dir.File("theirs" + std::to_string(round) + ".ini");
    // Stops the test on failure, since a missing file loads as empty and the comparison below
    // would then hide the real cause.
    ASSERT_EQ(test::RunProgram({"python3", "-c", kConfigParserScript, "write", dir.File("spec.json"), theirs}, &output),
              0)
        << output;
    EXPECT_EQ(Json(Read(TUtf8IniFile(FromUtf8(theirs)))), Json(spec)) << "round " << round;
  }
}

TEST(Utf8IniFileTest, ARewrittenHandMadeFileReadsTheSameWithConfigParser) {
  if (!HavePython()) QOR_SKIP_MISSING() << "python3 with configparser is not installed";
  test::TempDir dir;
  // Stray lines, indentation, duplicates in other case, comments and lines
  // without '=': each would read differently there, until written here.
  test::WriteBytes(dir.File("hand.ini"),
                   "stray line before any section\n"
                   "; comment\n"
                   "[ Main ]\n"
                   "  Key One  =  value with blanks  \n"
                   "\tindented = x\n"
                   "dup=first\n"
                   "DUP=second\n"
                   "dup = third\n"
                   "no equals here\n"
                   "   ; inside = comment\n"
                   "[other]\n"
                   "a=1=2\n"
                   "[MAIN]\n"
                   "later = x\n");
  const String file = dir.FileU("hand.ini");
  Spec expected;
  {
    TUtf8IniFile ini(file);
    // Taken before the rewrite, so it records how the untouched file reads here; the later checks
    // hold the rewritten file to it.
    expected = Read(ini);
    // No value was changed, yet this call must still write the file, because the rewrite alone
    // brings it into the form both readers agree on.
    ini.UpdateFile();
  }
  ASSERT_EQ(Json(expected),
            Json(Spec{{u"Main",
                       {{u"Key One", u"value with blanks"}, {u"indented", u"x"}, {u"dup", u"first"}, {u"later", u"x"}}},
                      {u"other", {{u"a", u"1=2"}}}}));
  EXPECT_EQ(Json(Read(TUtf8IniFile(file))), Json(expected));
  test::WriteBytes(dir.File("expected.json"), Json(expected));
  std::string output;
  EXPECT_EQ(
      test::RunProgram({"python3", "-c", kConfigParserScript, "check", dir.File("hand.ini"), dir.File("expected.json")},
                       &output),
      0)
      << output;
  // The comments and the line without '=' stay.
  String text = FromUtf8(test::ReadBytes(dir.File("hand.ini")));
  // The comment stood before the first header and must still do so, now followed by the header
  // without its inner blanks.
  EXPECT_NE(text.find(u"; comment\r\n[Main]"), String::npos);
  EXPECT_NE(text.find(u"\r\nno equals here\r\n; inside = comment\r\n"), String::npos);
  // Text that is neither comment nor inside a section is dropped by the rewrite, and so are later
  // duplicates of a key.
  EXPECT_EQ(text.find(u"stray"), String::npos);
  EXPECT_EQ(text.find(u"second"), String::npos);
}

}  // namespace
}  // namespace qor

// The resource-string engine on Pascal text: collecting literals,
// converting them, and the places for declarations.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "tests/support/TestSupport.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {
namespace {

// Runs literals from Pascal text through the engine's steps and checks the list, the rewritten
// text and the insertion places. CollectStringTokens fills a TStringTokenList,
// BuildTokenIdentifiers then gives its entries their names, and ConvertStringTokens rewrites the
// text in place from that list, so a test that changes Kind or Ident does it between the last two.
// The place tests need no list: they run tables of small sources through CheckPlaces, which asks
// for a place both as a text position and as a line. Tests share no state; they build their own
// options and lists.
std::unique_ptr<TResStrOptions> NewOptions(TResStrCharPolicy policy = TResStrCharPolicy::Unicode) {
  return std::make_unique<TResStrOptions>(policy, false);
}

// The tests that load Collect.pas expect fixed line numbers, so a line added to or removed from
// that fixture shifts the expected values in both the collecting and the place tests.
String Fixture(const std::string& name) { return LoadTextFile(FromUtf8(test::DataDir() + "/resstr/" + name)); }

// One expected list entry. The text is the literal as written, with its quotes and # codes, and
// the line is the zero-based line of its first occurrence; later occurrences raise the count but
// keep that line.
struct Entry {
  const Char* text;
  int line;
  int count;
  const Char* ident;
};

// Compares by index, so the entries must be listed in order of first occurrence. The size is
// asserted first because the loop indexes the expected vector by the list's count; a mismatch
// leaves this helper but not the test that called it.
void ExpectEntries(const TStringTokenList& list, const std::vector<Entry>& expected) {
  ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
  for (int i = 0; i < list.Count(); ++i) {
    const Entry& e = expected[static_cast<size_t>(i)];
    EXPECT_EQ(ToUtf8(list[i].Text), ToUtf8(e.text)) << i;
    EXPECT_EQ(list[i].Line, e.line) << ToUtf8(e.text);
    EXPECT_EQ(list[i].Count, e.count) << ToUtf8(e.text);
    EXPECT_EQ(ToUtf8(list[i].Ident), ToUtf8(e.ident)) << ToUtf8(e.text);
  }
}

// ---- collecting ----------------------------------------------------------------------

TEST(ResStrCollectTest, FixtureWithSectionsFiltersAndRepeats) {
  auto o = NewOptions();
  TStringTokenList list;
  CollectStringTokens(list, Fixture("Collect.pas"), *o);
  // Names are made unique ignoring case, as Pascal compares them. 'Hello world' and 'hello world!'
  // both build SHelloWorld, so the later one gets _1; 'ABC' stays a separate text from 'abc', but
  // its name differs from SAbc in case alone and becomes SABC_1.
  BuildTokenIdentifiers(list, *o);
  // Not taken: the constants and the resource string (declaration sections,
  // and so is everything after the const parameter up to "begin"), the
  // assertions and the tagged line (line filter), 'x' (too short), '%d' and
  // #13#10 (no identifier characters), comments.
  ExpectEntries(list, {
                          {u"'Hello world'", 22, 1, u"SHelloWorld"},
                          {u"'hello world!'", 23, 1, u"SHelloWorld_1"},
                          {u"'abc'", 28, 2, u"SAbc"},
                          {u"'ABC'", 28, 1, u"SABC_1"},
                          {u"'It''s a name'#13#10", 36, 1, u"SItSAName"},
                          {u"#9'Tabbed'", 36, 1, u"STabbed"},
                      });
  // Repeats are included: 1 + 1 + 2 + 1 + 1 + 1 = 7 over six entries.
  EXPECT_EQ(TotalOccurrences(list), 7);
  EXPECT_EQ(list[0].Kind, stResourceString);

  // A second scan of the same text appends to the same entries.
  CollectStringTokens(list, Fixture("Collect.pas"), *o);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list[2].Count, 4);
}

TEST(ResStrCollectTest, SettingsChangeWhatIsTaken) {
  // All filters get the same text, so a difference between the lists comes from the setting. '%s:
  // %d' is expected in none of them, just as '%d' is left out of the fixture's entries.
  const String text =
      u"program P;\r\nbegin\r\n  A('ab'); A('abc'); A('Abc');\r\n  Assert(B, 'in check');\r\n"
      u"  Log('http://x.org'); Log('%s: %d');\r\nend.\r\n";
  struct Case {
    const char* name;
    // An empty function stands for the default settings; the loop tests it before the call, since
    // calling an empty std::function throws.
    std::function<void(TResStrOptions&)> setup;
    std::vector<const Char*> texts;
  } cases[] = {
      {"defaults", nullptr, {u"'ab'", u"'abc'", u"'Abc'", u"'http://x.org'"}},
      {"MinStringLength 3",
       [](TResStrOptions& o) { o.Filter().SetMinStringLength(3); },
       {u"'abc'", u"'Abc'", u"'http://x.org'"}},
      {"no line filter",
       [](TResStrOptions& o) { o.Filter().SetUseLineFilter(false); },
       {u"'ab'", u"'abc'", u"'Abc'", u"'in check'", u"'http://x.org'"}},
      {"string filter",
       [](TResStrOptions& o) {
         o.Filter().SetStringFilter(u"^'http");
         o.Filter().SetUseStringFilter(true);
       },
       {u"'ab'", u"'abc'", u"'Abc'"}},
      {"case-sensitive line filter skips no ASSERT",
       [](TResStrOptions& o) { o.Filter().SetCaseSensitive(true); },
       {u"'ab'", u"'abc'", u"'Abc'", u"'in check'", u"'http://x.org'"}},
      // The empty prefix makes 'ab' an identifier of 2 characters still.
      {"empty prefix",
       [](TResStrOptions& o) { o.SetIdentPrefix(u""); },
       {u"'ab'", u"'abc'", u"'Abc'", u"'http://x.org'"}},
  };
  for (const Case& c : cases) {
    // New options for each case keep one case's filter settings from reaching the next.
    auto o = NewOptions();
    if (c.setup) c.setup(*o);
    TStringTokenList list;
    CollectStringTokens(list, text, *o);
    std::vector<String> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list[i].Text);
    std::vector<String> want(c.texts.begin(), c.texts.end());
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(ResStrCollectTest, ShortIdentifierAndDecodedLengthRules) {
  auto o = NewOptions();
  TStringTokenList list;
  // 'a' has 1 character; '.' decodes to 1 character; #65#66 decodes to 2
  // and gives "SAB"; '! ' decodes to 2 but builds "S" only.
  CollectStringTokens(list, u"begin X('a', '.', #65#66, '! ', 'a1') end.", *o);
  ASSERT_EQ(list.Count(), 2);
  // The length rule is applied to the decoded "AB", but the entry keeps the codes as written,
  // which is the form that conversion has to find again in the source.
  EXPECT_EQ(list[0].Text, u"#65#66");
  EXPECT_EQ(list[1].Text, u"'a1'");
}

TEST(ResStrCollectTest, MalformedLiteralRaisesOutsideDeclarationsOnly) {
  auto o = NewOptions();
  TStringTokenList list;
  // The error names the literal's line, also on a line that a literal with
  // the same text already passed, and after multi-line comments.
  struct {
    const Char* text;
    // One-based, unlike the zero-based Line of a list entry. In the second case the broken literal
    // is on index 4, after a comment that spans two lines, and the error reports 5. The third case
    // shows that a lone CR also counts as a line break.
    int line;
  } cases[] = {
      {u"begin\r\n  S := 'unterminated;\r\nend.", 2},
      {u"begin\n  A('ok');\n  { a comment\n  over lines }\n  S := 'ok' + 'unterminated;\nend.", 5},
      {u"begin\r  X('a''b'); X('broken\r  end.", 2},
  };
  for (const auto& c : cases) {
    try {
      CollectStringTokens(list, c.text, *o);
      // Reached only when the scan did not throw, so a malformed literal that is silently accepted
      // fails the test.
      ADD_FAILURE() << "no error: " << ToUtf8(c.text);
    } catch (const EInvalidStringLiteral& e) {
      EXPECT_EQ(e.Message(), u"Invalid string constant");
      EXPECT_EQ(e.Line(), c.line) << ToUtf8(c.text);
    }
  }
  // Literals passed before an error, such as 'ok', may still be in the list, and the check below
  // expects a count of zero.
  list.Clear();
  // In a declaration section literals are not decoded at all.
  CollectStringTokens(list, u"const\r\n  S = 'unterminated;\r\nbegin\r\nend.", *o);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ResStrCollectTest, Ansi8ComparesAsWrittenAndUsesItsRules) {
  auto o = NewOptions(TResStrCharPolicy::Ansi8);
  TStringTokenList list;
  CollectStringTokens(list, ToAnsiText(u"begin A('\u00E9t\u00E9'); A('\u00C9T\u00C9'); A('\u00E9t\u00E9') end."), *o);
  BuildTokenIdentifiers(list, *o);
  // Three literals give two entries: the lower-case text occurs twice, and the upper-case one
  // stays separate because texts are compared with their case.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].Count, 2);
  EXPECT_EQ(list[0].Ident, u"S\u00E9t\u00E9");
  // Identifiers clash ignoring case, accented letters included.
  EXPECT_EQ(list[1].Ident, u"S\u00C9T\u00C9_1");
}

TEST(ResStrCollectTest, OneLineOfManyLiteralsCollectsAndConvertsThemAll) {
  // About 1 MB on one line: 140,000 literals, 100,000 distinct texts (the
  // line filter is asked once for the line, not once per literal).
  const int kLiterals = 140000;
  const int kDistinct = 100000;
  // Writes i as four base-26 letters, lowest digit first: 0 gives 'aaaa', 1 gives 'baaa' and 26
  // gives 'abaa'. Four letters allow 456,976 texts, so all 100,000 indexes stay distinct.
  const auto literal = [](int i) {
    String text = u"'";
    for (int k = 0; k < 4; ++k, i /= 26) text += static_cast<Char>(u'a' + i % 26);
    return text + u"'";
  };
  String line = u"  X(";
  for (int i = 0; i < kLiterals; ++i) {
    if (i > 0) line += u',';
    // The index wraps after 100,000, so the first 40,000 texts occur twice and the rest once. That
    // is why the first entry below has a count of 2 and the last a count of 1.
    line += literal(i % kDistinct);
  }
  line += u");";
  // Six characters per literal, 139,999 commas and six characters around them make 980,005. The
  // check guards the size that the test is about.
  ASSERT_GT(line.size(), 980000u);
  // The long line appears twice, the second time with the tag that the line filter skips, so one
  // text covers both a line taken whole and a line left whole.
  const String text = u"begin\r\n" + line + u"\r\n" + line + u" // do not localize\r\nend.\r\n";
  auto o = NewOptions(TResStrCharPolicy::Ansi8);
  TStringTokenList list;
  CollectStringTokens(list, text, *o);
  ASSERT_EQ(list.Count(), kDistinct);
  EXPECT_EQ(TotalOccurrences(list), kLiterals);  // the tagged line gives none
  EXPECT_EQ(list[0].Text, u"'aaaa'");
  EXPECT_EQ(list[0].Count, 2);
  EXPECT_EQ(list[kDistinct - 1].Count, 1);
  EXPECT_EQ(list[5].Line, 1);

  BuildTokenIdentifiers(list, *o);
  String converted = text;
  int replaced = 0, marked = 0;
  ASSERT_TRUE(ConvertStringTokens(list, converted, replaced, marked, *o));
  EXPECT_EQ(replaced, kLiterals);
  // The search starts at 7, just past "begin" and its CR LF, so it finds the end of the long line
  // and not that of the first.
  const size_t firstEnd = converted.find(u"\r\n", 7);
  // Seventeen characters are the 7 of the first line, the 4 of "  X(" and the 6 of "SAaaa,".
  EXPECT_EQ(converted.substr(0, 17), u"begin\r\n  X(SAaaa,");
  EXPECT_EQ(converted.substr(0, firstEnd).find(u'\''), String::npos);  // every literal replaced
  EXPECT_EQ(converted.substr(firstEnd + 2), line + u" // do not localize\r\nend.\r\n");
}

// ---- converting ------------------------------------------------------------------------------

TEST(ResStrConvertTest, SeveralReplacementsInOneLineAndBothMarks) {
  auto o = NewOptions();
  const String original =
      u"unit U;\r\ninterface\r\nimplementation\r\nprocedure P;\r\nbegin\r\n"
      u"  A('one', 'second one', 'one', 'x');\r\n"  // line 5
      u"  B('marked', 'keep me');\r\n"              // line 6
      u"  C('one');\r\n"                            // line 7
      u"  D('removed');\r\n"                        // line 8
      u"  E('Tagged'); // do not localize\r\n"      // line 9
      u"end;\r\nend.";
  TStringTokenList list;
  CollectStringTokens(list, original, *o);
  BuildTokenIdentifiers(list, *o);
  int index = -1;
  ASSERT_TRUE(FindTokenByText(list, u"'marked'", index));
  // Both mark kinds leave the literal in place and add a comment at the end of its line, while
  // stConst is replaced by its name just like a resource string.
  list[index].Kind = stCustomMark;
  ASSERT_TRUE(FindTokenByText(list, u"'keep me'", index));
  list[index].Kind = stUnlocalized;
  ASSERT_TRUE(FindTokenByText(list, u"'second one'", index));
  list[index].Kind = stConst;
  list[index].Ident = u"cSecond";
  ASSERT_TRUE(FindTokenByText(list, u"'removed'", index));
  // A literal without an entry is left as it stands, so deleting the entry is how a text is
  // excluded from conversion. Each index is looked up just before its use, so the deletion cannot
  // make an earlier one stale.
  list.Delete(index);

  String text = original;
  // The counters start above zero to show that conversion adds to them instead of setting them.
  int replaced = 10;
  int marked = 20;
  EXPECT_TRUE(ConvertStringTokens(list, text, replaced, marked, *o));
  EXPECT_EQ(replaced, 14);
  EXPECT_EQ(marked, 22);  // one line in each set
  EXPECT_EQ(ToUtf8(text),
            "unit U;\r\ninterface\r\nimplementation\r\nprocedure P;\r\nbegin\r\n"
            "  A(SOne, cSecond, SOne, 'x');\r\n"
            "  B('marked', 'keep me'); // TODO : check string // do not localize\r\n"
            "  C(SOne);\r\n"
            "  D('removed');\r\n"
            "  E('Tagged'); // do not localize\r\n"
            "end;\r\nend.\r\n");  // marked lines: joined with CR LF after each line
}

TEST(ResStrConvertTest, LineBreaksStayWhenNothingIsMarked) {
  auto o = NewOptions();
  const String original = u"begin\n  A('first');\r  B('second')\nend.";
  TStringTokenList list;
  CollectStringTokens(list, original, *o);
  BuildTokenIdentifiers(list, *o);
  ASSERT_EQ(list.Count(), 2);
  // The lone CR ends a line as the LF does, so the second literal is on index 2.
  EXPECT_EQ(list[1].Line, 2);
  // Conversion rewrites its argument, so it works on a copy; the original is needed again for the
  // marking run below.
  String text = original;
  int replaced = 0, marked = 0;
  EXPECT_TRUE(ConvertStringTokens(list, text, replaced, marked, *o));
  EXPECT_EQ(text, u"begin\n  A(SFirst);\r  B(SSecond)\nend.");
  EXPECT_EQ(replaced, 2);
  EXPECT_EQ(marked, 0);

  // Nothing to do: false and the text unchanged.
  TStringTokenList none;
  EXPECT_FALSE(ConvertStringTokens(none, text, replaced, marked, *o));
  EXPECT_EQ(text, u"begin\n  A(SFirst);\r  B(SSecond)\nend.");

  // Marks join every line with CR LF.
  list[0].Kind = stUnlocalized;
  // The converted text no longer contains the literals, so marking has to start again from the
  // original.
  text = original;
  EXPECT_TRUE(ConvertStringTokens(list, text, replaced, marked, *o));
  EXPECT_EQ(text, u"begin\r\n  A('first'); // do not localize\r\n  B(SSecond)\r\nend.\r\n");
}

TEST(ResStrConvertTest, DeclarationSectionsAndFiltersAreRespected) {
  auto o = NewOptions();
  TStringTokenList list;
  // The entry is added by hand, without a scan. Conversion must therefore apply the section and
  // line filter rules itself: 'abc' occurs four times, but the constant, the default parameter and
  // the assertion keep it, and only the call to X changes.
  AddStringToken(list, u"'abc'", 0, *o);
  list[0].Ident = u"SAbc";
  String text =
      u"const C = 'abc';\r\nprocedure P(const S: string = 'abc');\r\nbegin\r\n  X('abc');\r\n  Assert(Y, "
      u"'abc');\r\nend;";
  int replaced = 0, marked = 0;
  EXPECT_TRUE(ConvertStringTokens(list, text, replaced, marked, *o));
  EXPECT_EQ(text,
            u"const C = 'abc';\r\nprocedure P(const S: string = 'abc');\r\nbegin\r\n  X(SAbc);\r\n  Assert(Y, "
            u"'abc');\r\nend;");
  EXPECT_EQ(replaced, 1);
}

// ---- where declarations go ---------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  const Char* text;
  TSectionType type;
  bool hasPlace;
  // True when a section of the wanted type already exists and the place is right after its
  // keyword; false when the place is where a new section would have to start.
  bool found;
  // The text after the place (text mode), or the line (line mode).
  const Char* after;
  // Not looked at when hasPlace is false.
  int line;
};

// Runs each source twice, first for a text position and then for a line. Without a place there
// must be a reason, and RequirePlace must throw instead of returning a position.
void CheckPlaces(const std::vector<PlaceCase>& cases, bool implementation) {
  for (const PlaceCase& c : cases) {
    const String text = c.text;
    const TSectionPlace place = implementation ? FindImplementationSectionPos(text, c.type, false)
                                               : FindInterfaceSectionPos(text, c.type, false);
    EXPECT_EQ(place.hasPlace, c.hasPlace) << c.name;
    if (!c.hasPlace) {
      EXPECT_FALSE(place.reason.empty()) << c.name;
      EXPECT_THROW(RequirePlace(place), EQoToolsException) << c.name;
      continue;
    }
    EXPECT_EQ(place.found, c.found) << c.name;
    // Positions are one-based, and size + 1 means the end of the text. Both bounds are asserted
    // because substr below throws beyond the end, and a position of 0 would wrap around when 1 is
    // subtracted.
    ASSERT_GE(place.pos, 1) << c.name;
    ASSERT_LE(static_cast<size_t>(place.pos), text.size() + 1) << c.name;
    EXPECT_EQ(ToUtf8(text.substr(static_cast<size_t>(place.pos) - 1, String(c.after).size())), ToUtf8(c.after))
        << c.name;
    EXPECT_EQ(RequirePlace(place), place.pos);
    const TSectionPlace lines =
        implementation ? FindImplementationSectionPos(text, c.type, true) : FindInterfaceSectionPos(text, c.type, true);
    // In line mode pos is the one-based number of the line holding the keyword or semicolon that
    // the place follows: a uses clause that closes on the fourth line gives 4.
    EXPECT_EQ(lines.pos, c.line) << c.name;
    EXPECT_EQ(lines.found, c.found) << c.name;
  }
}

TEST(ResStrPlaceTest, InterfaceSection) {
  // An existing section wins, even behind a section of the other kind, but a type section ends the
  // search. Otherwise the place is after the uses clause, or after the interface keyword when
  // there is no uses clause or it lacks its semicolon.
  CheckPlaces(
      {
          {"after the uses clause",
           u"unit A;\r\ninterface\r\nuses\r\n  B, C;\r\ntype\r\n  T = Integer;\r\nimplementation\r\nend.",
           stResourceString, true, false, u"\r\ntype", 4},
          {"an existing section",
           u"unit A;\r\ninterface\r\nuses B;\r\nresourcestring\r\n  S = 'x';\r\nimplementation\r\nend.",
           stResourceString, true, true, u"\r\n  S = 'x'", 4},
          {"the other section is passed over",
           u"unit A;\r\ninterface\r\nconst\r\n  N: array[0..1] of string = ('a', 'b');\r\nresourcestring S = "
           u"'x';\r\nend.",
           stResourceString, true, true, u" S = 'x'", 5},
          {"a const section", u"unit A;\r\ninterface\r\nresourcestring S = 'x';\r\nconst C = 1;\r\nend.", stConst, true,
           true, u" C = 1", 4},
          {"a type section ends the search", u"unit A;\r\ninterface\r\ntype T = Integer;\r\nconst C = 1;\r\nend.",
           stConst, true, false, u"\r\ntype", 2},
          {"after interface without uses",
           u"{$mode delphi}\r\nunit A; // comment\r\n\r\ninterface\r\n\r\nimplementation\r\nend.", stResourceString,
           true, false, u"\r\n\r\nimplementation", 4},
          {"uses without its semicolon", u"unit A;\r\ninterface\r\nuses B", stResourceString, true, false, u"\r\nuses",
           2},
          {"a namespace", u"namespace N;\r\ninterface\r\nimplementation\r\nend.", stResourceString, true, false,
           u"\r\nimplementation", 2},
          {"a program", u"program P;\r\nuses A;\r\nbegin\r\nend.", stResourceString, false, false, u"", 0},
          {"a unit without interface", u"unit A;\r\nimplementation\r\nend.", stResourceString, false, false, u"", 0},
          {"an include file", u"procedure X;\r\nbegin\r\nend;", stConst, false, false, u"", 0},
          {"empty text", u"", stConst, false, false, u"", 0},
      },
      false);
  // The two reasons differ: a source without a unit or namespace header is told apart from a unit
  // that has no interface part.
  EXPECT_EQ(FindInterfaceSectionPos(u"program P;", stConst, false).reason, kNoUnitHeader);
  EXPECT_EQ(FindInterfaceSectionPos(u"unit U;", stConst, false).reason, kNoInterfacePart);
}

TEST(ResStrPlaceTest, ImplementationSection) {
  // Unlike in the interface, a type section does not end this search; the first routine or the
  // main block does. Class and record bodies are skipped, so their constants are not taken as
  // sections, while "class;" and "class of" must not open a body or the real section after them
  // would be lost. Programs and libraries use their header as the starting point, and text without
  // one can still use its uses clause.
  CheckPlaces(
      {
          {"after the implementation uses clause",
           u"unit A;\r\ninterface\r\nuses B;\r\nimplementation\r\nuses\r\n  C;\r\nprocedure "
           u"X;\r\nbegin\r\nend;\r\nend.",
           stResourceString, true, false, u"\r\nprocedure X", 6},
          {"after implementation; an interface uses clause does not count",
           u"unit A;\r\ninterface\r\nuses B;\r\nimplementation\r\n\r\nprocedure X;\r\nbegin\r\nend;\r\nend.",
           stResourceString, true, false, u"\r\n\r\nprocedure", 4},
          {"an existing section before the first routine",
           u"unit A;\r\ninterface\r\nimplementation\r\nuses C;\r\nconst\r\n  K = 1;\r\nprocedure X;\r\nend.", stConst,
           true, true, u"\r\n  K = 1", 5},
          {"a section after the first routine is not taken",
           u"unit A;\r\ninterface\r\nimplementation\r\nprocedure X;\r\nbegin\r\nend;\r\nconst K = 1;\r\nend.", stConst,
           true, false, u"\r\nprocedure", 3},
          {"a const inside a class of the implementation is no section",
           u"unit A;\r\ninterface\r\nimplementation\r\ntype\r\n  TFoo = class(TObject)\r\n  const\r\n    Inner = 1;\r\n"
           u"  end;\r\n  TBar = class;\r\n  TRec = packed record\r\n  const R = 2;\r\n  end;\r\nconst\r\n  Outer = "
           u"1;\r\nend.",
           stConst, true, true, u"\r\n  Outer = 1", 13},
          {"class forward and class of are no bodies",
           u"unit A;\r\ninterface\r\nimplementation\r\ntype\r\n  TFoo = class;\r\n  TMeta = class of TFoo;\r\n"
           u"  EErr = class(Exception);\r\nresourcestring\r\n  S = 'x';\r\nend.",
           stResourceString, true, true, u"\r\n  S = 'x'", 8},
          {"the main block of a program ends the search",
           u"program P;\r\nuses A, B;\r\nbegin\r\n  const X = 1;\r\nend.", stConst, true, false, u"\r\nbegin", 2},
          {"after the program header", u"program P;\r\n\r\nbegin\r\nend.", stConst, true, false, u"\r\n\r\nbegin", 1},
          {"a library", u"library L;\r\nresourcestring\r\n  S = 'x';\r\nexports X;\r\nend.", stResourceString, true,
           true, u"\r\n  S = 'x'", 2},
          {"a uses clause without an anchor", u"uses A,\r\n  B;\r\nprocedure X;", stConst, true, false,
           u"\r\nprocedure", 2},
          {"no anchor and no uses", u"procedure X;\r\nbegin\r\nend;", stConst, false, false, u"", 0},
          {"a unit without implementation keyword", u"unit A;\r\ninterface\r\nconst C = 1;\r\nend.", stConst, false,
           false, u"", 0},
      },
      true);
  EXPECT_EQ(FindImplementationSectionPos(u"procedure X;", stConst, false).reason, kNoDeclarationPlace);
}

TEST(ResStrPlaceTest, FixtureUnit) {
  const String text = Fixture("Collect.pas");
  const TSectionPlace intf = FindInterfaceSectionPos(text, stResourceString, true);
  EXPECT_TRUE(intf.found);
  EXPECT_EQ(intf.pos, 8);
  // The resourcestring section found above belongs to the interface and does not count here, so
  // the place is one for a new section.
  const TSectionPlace impl = FindImplementationSectionPos(text, stResourceString, true);
  EXPECT_FALSE(impl.found);
  EXPECT_EQ(impl.pos, 17);
}

}  // namespace
}  // namespace qor

// The resource-string engine: identifiers, settings, filter, character map,
// registry, the token list and the convert dialog hook.
#include "wizards/resstrings/ResStrUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/TextFiles.h"
#include "foundation/text/Utf8IniFile.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/base/Dialogs.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Options without the shared settings file: the defaults and an empty map.
std::unique_ptr<TResStrOptions> NewOptions(TResStrCharPolicy policy = TResStrCharPolicy::Unicode) {
  // Each call builds a fresh object, so a prefix, map or limit that one test or table row sets
  // can't reach the next. The character map file tests pass true here instead.
  return std::make_unique<TResStrOptions>(policy, false);
}

// ---- identifiers -------------------------------------------------------------------

struct IdentCase {
  const char* name;
  const Char* literal;
  // Runs on the row's own options before the identifier is built. It may be null, which means the
  // defaults apply.
  std::function<void(TResStrOptions&)> setup;
  const Char* expected;
  // Passed on to BuildStringIdent, where true takes ConstPrefix instead of IdentPrefix. It is the
  // last member and has a default, so that rows for resource strings can leave it out.
  bool forConst = false;
};

// Runs every row against new options of the given policy. A failed row is reported by its name and
// the loop goes on, so one run shows all broken rules.
void RunIdentCases(const std::vector<IdentCase>& cases, TResStrCharPolicy policy) {
  for (const IdentCase& c : cases) {
    auto options = NewOptions(policy);
    // An empty std::function throws when called, hence the test for the rows that have nullptr
    // here.
    if (c.setup) c.setup(*options);
    EXPECT_EQ(ToUtf8(BuildStringIdent(c.literal, c.forConst, *options)), ToUtf8(c.expected)) << c.name;
  }
}

// The identifier is the prefix plus the words of the decoded literal, each word starting with a
// capital. Characters that can't stand in an identifier end a word, and so does a format
// specifier.
TEST(ResStrIdentTest, BuildStringIdentUnicodeRules) {
  // Three rows worth tracing: in '100%% sure' the first % opens a specifier that runs up to the
  // letter s, so "100" and "ure" remain and give S100Ure. In 'a'#$42'c'#32'd' the codes decode to
  // "aBc d", which gives SABcD. 'et' becomes SEt, which equals the reserved word Set when case is
  // ignored, so an underscore goes in front.
  const std::vector<IdentCase> cases = {
      {"defaults", u"'Hello world'", nullptr, u"SHelloWorld"},
      {"word concat", u"'Hello world'", [](TResStrOptions& o) { o.SetWordConcatStr(u"_"); }, u"SHello_World"},
      {"upper case keeps the prefix", u"'Hello world'",
       [](TResStrOptions& o) {
         // The case setting works on the words and leaves the prefix as written: "rs" stays lower
         // case in front of HELLOWORLD.
         o.SetIdentCase(icUppercase);
         o.SetIdentPrefix(u"rs");
       },
       u"rsHELLOWORLD"},
      {"lower case", u"'Hello World'", [](TResStrOptions& o) { o.SetIdentCase(icLowercase); }, u"Shelloworld"},
      {"%s starts a word", u"'File %s not found'", nullptr, u"SFileNotFound"},
      {"%5.2f and %% up to the next type letter", u"'Count: %5.2f%%'", nullptr, u"SCount"},
      {"%% is no escape", u"'100%% sure'", nullptr, u"S100Ure"},
      {"40 letters cut to 32", u"'abcdefghijklmnopqrstuvwxyzabcdefghijklmn'", nullptr,
       u"SAbcdefghijklmnopqrstuvwxyzabcdef"},
      {"module prefix and word concat", u"'abc'",
       [](TResStrOptions& o) {
         // The two underscores in the expected name have different sources: one is the default
         // ModuleConcatStr after the module name, the other is the WordConcatStr set here, which
         // then also stands before the first word.
         o.SetPrefixModuleName(true);
         o.SetModuleName(u"Main_Forms");
         o.SetWordConcatStr(u"_");
       },
       u"SMain_Forms__Abc"},
      {"module prefix off", u"'abc'", [](TResStrOptions& o) { o.SetModuleName(u"Main_Forms"); }, u"SAbc"},
      {"the cut includes the module prefix", u"'abcdefghijklmnopqrstuvwxyz'",
       [](TResStrOptions& o) {
         // The limit doesn't count the prefix: 12 characters of the module name, "VeryLongModu",
         // follow the S, so the result has 13. The 40 letter row works alike, with 32 letters
         // after the S.
         o.SetPrefixModuleName(true);
         o.SetModuleName(u"VeryLongModuleName");
         o.SetMaxIdentLength(12);
       },
       u"SVeryLongModu"},
      {"char map &=And", u"'Fish & Chips'",
       [](TResStrOptions& o) {
         // The blank after & still ends the word, so "Chips" gets its capital after the
         // replacement. Compare '&co' below, where "co" directly follows the replacement and stays
         // lower case.
         o.SetCharMap({{u'&', u"And"}});
       },
       u"SFishAndChips"},
      {"a mapped letter is never looked up", u"'B\u00E4r'",
       [](TResStrOptions& o) {
         // The map serves only characters that are not identifier characters themselves. If this
         // one were looked up, the result would be SBaer.
         o.SetCharMap({{u'\u00E4', u"ae"}});
       },
       u"SB\u00E4r"},
      {"a replacement starts a word when it comes first", u"'&co'",
       [](TResStrOptions& o) {
         o.SetCharMap({{u'&', u"and"}});
       },
       u"SAndco"},
      {"Unicode letters are kept and upper-cased", u"'\u00E9l\u00E8ve gr\u00F6\u00DFe'", nullptr,
       u"S\u00C9l\u00E8veGr\u00F6\u00DFe"},
      {"codes and hex codes", u"'a'#$42'c'#32'd'", nullptr, u"SABcD"},
      {"doubled quotes", u"'It''s'", nullptr, u"SItS"},
      {"no identifier characters", u"'%d'", nullptr, u"S"},
      {"the const prefix", u"'abc'", [](TResStrOptions& o) { o.SetConstPrefix(u"c"); }, u"cAbc", true},
      {"empty prefix", u"'Hello world'", [](TResStrOptions& o) { o.SetIdentPrefix(u""); }, u"HelloWorld"},
      {"empty prefix and a digit", u"'2nd try'", [](TResStrOptions& o) { o.SetIdentPrefix(u""); }, u"_2ndTry"},
      {"empty prefix and a reserved word", u"'begin'", [](TResStrOptions& o) { o.SetIdentPrefix(u""); }, u"_Begin"},
      {"prefix and rest make a reserved word", u"'et'", nullptr, u"_SEt"},
      {"upper case makes no reserved word of another case", u"'tring'",
       [](TResStrOptions& o) { o.SetIdentCase(icUppercase); }, u"_STRING"},
  };
  RunIdentCases(cases, TResStrCharPolicy::Unicode);
}

TEST(ResStrIdentTest, BuildStringIdentAnsi8Rules) {
  const std::vector<IdentCase> cases = {
      {"192..255 kept, only a-z upper-cased", u"'\u00E9l\u00E8ve'", nullptr, u"S\u00E9l\u00E8ve"},
      {"below 192 breaks the word", u"'\u0153uvre \u00BDprice'", nullptr, u"SUvrePrice"},
      {"a code point of the code page is looked up as its byte", u"'\u0153uvre'",
       [](TResStrOptions& o) {
         // The key is held as its byte in the code page, 156, so it matches whether the literal
         // has the character itself or the code #156, as the next row does.
         o.SetCharMap({{u'\u0153', u"oe"}});
       },
       u"SOeuvre"},
      {"#156 is the byte of that character", u"#156'uvre'",
       [](TResStrOptions& o) {
         o.SetCharMap({{u'\u0153', u"oe"}});
       },
       u"SOeuvre"},
      {"keys the code page cannot hold are skipped", u"'a?b'",
       [](TResStrOptions& o) {
         // The arrow has no byte in the code page. If its key were stored as a question mark, the
         // ? in 'a?b' would be replaced and the result would be SAToB.
         o.SetCharMap({{u'\u2192', u"To"}});
       },
       u"SAB"},
      {"the multiplication sign is in 192..255", u"'a\u00D7b'", nullptr, u"SA\u00D7b"},
      // A text read from UTF-8 keeps what the code page cannot hold.
      {"Cyrillic is kept, not upper-cased", u"'\u043f\u0440\u0438 \u0432\u0435\u0442'", nullptr,
       u"S\u043f\u0440\u0438\u0432\u0435\u0442"},
      {"so are Japanese and a surrogate pair", u"'\u65e5\u672c \U0001F600!'", nullptr, u"S\u65e5\u672c\U0001F600"},
      {"a character the code page holds is no letter there", u"'a\u20ACb'", nullptr, u"SAB"},
  };
  RunIdentCases(cases, TResStrCharPolicy::Ansi8);

  auto ansi = NewOptions(TResStrCharPolicy::Ansi8);
  // Two of the four drop out: the arrow because its key has no byte, and & because its replacement
  // is the arrow. The euro sign and ? remain.
  ansi->SetCharMap({{u'\u2192', u"To"}, {u'&', u"\u2192"}, {u'\u20AC', u"Euro"}, {u'?', u"Q"}});
  // Only the mappings whose key and replacement the code page holds.
  ASSERT_EQ(ansi->CharMap()->Count(), 2);
  // #128 is the euro sign's byte in this code page, so the numeric code finds the mapping whose
  // key was given as a Unicode character.
  EXPECT_EQ(BuildStringIdent(u"'5'#128", false, *ansi), u"S5Euro");
  // With its mapping dropped, & is an ordinary word break again and leaves nothing in the name.
  EXPECT_EQ(BuildStringIdent(u"'a&b'", false, *ansi), u"SAB");
}

// This count is what MinStringLength is compared with, so text made up of formats and punctuation
// must come out as 0.
TEST(ResStrIdentTest, CountIdentCharsSkipsFormatsAndCountsMappings) {
  auto options = NewOptions();
  // A mapped character counts as one, however long its replacement is: 'a & b' gives 3, not 5.
  options->SetCharMap({{u'&', u"And"}});
  struct {
    const Char* literal;
    int count;
  } cases[] = {
      {u"'abc'", 3}, {u"'a b'", 2}, {u"'%d'", 0}, {u"'x%5.2fy'", 2}, {u"'a & b'", 3}, {u"''", 0}, {u"'-'", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CountIdentChars(c.literal, *options), c.count) << ToUtf8(c.literal);

  // The 8-bit variant: one per character the code page cannot hold, as one
  // per lead byte when the same text is read as bytes (checked there too).
  auto ansi = NewOptions(TResStrCharPolicy::Ansi8);
  // A surrogate pair counts once, so the emoji and the x make 2, although the string holds three
  // UTF-16 units.
  struct {
    const Char* literal;
    int count;
  } ansiCases[] = {
      {u"'\u043f\u0440\u0438\u0432\u0435\u0442'", 6},
      {u"'\u65e5\u672c\u8a9e'", 3},
      {u"'\U0001F600x'", 2},
      {u"'a\u2192b'", 3},
      {u"'\u20AC\u0153'", 0},  // the code page holds both, and neither is a letter there
      {u"'\u00E9t\u00E9'", 3},
  };
  for (const auto& c : ansiCases) {
    EXPECT_EQ(CountIdentChars(c.literal, *ansi), c.count) << ToUtf8(c.literal);
    // As characters this row gives 0, but its UTF-8 bytes include the lead bytes E2 and C5, both
    // in 192 to 255, which would make it 2.
    if (String(c.literal).find(u'\u20AC') != String::npos) continue;  // differs as bytes (E2 counts)
    // Reads the UTF-8 bytes as single characters of the code page. Lead bytes lie above 191 and
    // count as letters, and continuation bytes lie in 128 to 191 and don't, so the sum is again
    // one per character.
    EXPECT_EQ(CountIdentChars(FromAnsi(ToUtf8(c.literal)), *ansi), c.count) << "as bytes: " << ToUtf8(c.literal);
  }
}

// Clashes are found without regard to case, because Pascal identifiers that differ in case only
// are the same name. A later token gets the first free number, and the first one keeps its plain
// name.
TEST(ResStrIdentTest, BuildTokenIdentifiersMakesIdentsUniqueIgnoringCase) {
  auto options = NewOptions();
  TStringTokenList list;
  // The first three texts all reduce to the same letters and so must clash. The last one holds
  // underscores of its own and reduces to a different name.
  for (const Char* text : {u"'Hello world'", u"'hello world!'", u"'HELLO, WORLD'", u"'abc'", u"'Hello_World_1'"}) {
    AddStringToken(list, text, 0, *options);
  }
  // The kind and ConstPrefix must be set before the names are built, since the builder picks the
  // prefix by each token's kind.
  list[3].Kind = stConst;
  options->SetConstPrefix(u"C");
  BuildTokenIdentifiers(list, *options);
  EXPECT_EQ(list[0].Ident, u"SHelloWorld");
  EXPECT_EQ(list[1].Ident, u"SHelloWorld_1");
  EXPECT_EQ(list[2].Ident, u"SHELLOWORLD_2");
  EXPECT_EQ(list[3].Ident, u"CAbc");
  EXPECT_EQ(list[4].Ident, u"SHello_World_1");  // "SHello_World_1" is no clash with "SHelloWorld_1"
  // Building again gives the same names (earlier idents do not count).
  BuildTokenIdentifiers(list, *options);
  // If the names of the first run were counted as taken, this token would clash with its own old
  // name and move on to another number.
  EXPECT_EQ(list[1].Ident, u"SHelloWorld_1");
  int index = -1;
  // The lookup ignores case too: the stored name is SHELLOWORLD_2.
  EXPECT_TRUE(FindTokenByIdent(list, u"shelloworld_2", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(FindTokenByIdent(list, u"SNothing", index));
}

// ---- settings ---------------------------------------------------------------------------

TEST(ResStrOptionsTest, DefaultsOfAllSettings) {
  // Many tests here rest on these values without naming them, mainly the prefix S, the limit of 32
  // characters and the minimum string length of 2. A changed default shows up here first.
  auto o = NewOptions();
  EXPECT_EQ(o->DefaultConversion(), stResourceString);
  EXPECT_EQ(o->IdentPrefix(), u"S");
  EXPECT_EQ(o->ModuleConcatStr(), u"_");
  EXPECT_FALSE(o->PrefixModuleName());
  EXPECT_EQ(o->MaxIdentLength(), 32);
  EXPECT_EQ(o->ConstPrefix(), u"S");
  EXPECT_TRUE(o->MarkSection());
  EXPECT_EQ(o->UnlocalizedComment(), u" // do not localize");
  EXPECT_EQ(o->CustomMarkComment(), u" // TODO : check string");
  EXPECT_EQ(o->DefaultStringFile(), u"");
  EXPECT_EQ(o->DefaultStringScope(), risModuleImplementation);
  EXPECT_EQ(o->ScrollOffset(), 2);
  EXPECT_EQ(o->IdentCase(), icMixedcase);
  EXPECT_EQ(o->WordConcatStr(), u"");
  EXPECT_EQ(o->WrapWidth(), 256);
  const TStringScanFilter& f = o->Filter();
  EXPECT_FALSE(f.CaseSensitive());
  EXPECT_EQ(f.LineFilter(), kDefaultLineFilter);
  // The default expression is compiled during construction, so line filtering works before any
  // setter has been called.
  EXPECT_TRUE(f.LineExpr().IsCompiled());
  EXPECT_EQ(f.MinStringLength(), 2);
  EXPECT_EQ(f.StringFilter(), u"");
  EXPECT_TRUE(f.UseLineFilter());
  EXPECT_FALSE(f.UseStringFilter());
}

// Numbers out of range are moved to the nearest limit, while invalid text is ignored or replaced
// by a default, depending on the setting.
TEST(ResStrOptionsTest, SettersClampAndIgnoreInvalidValues) {
  auto o = NewOptions();
  struct IntCase {
    const char* name;
    // Setter and getter are wrapped as functions so that one table can cover both the options and
    // their filter. The lambdas hold references to o and f, which must live as long as the table.
    std::function<void(int)> set;
    std::function<int()> get;
    int value;
    int stored;
  };
  TStringScanFilter& f = o->Filter();
  // The rows fix these ranges: MaxIdentLength 12 to 512, MinStringLength 1 to 9, ScrollOffset 0 to
  // 20, and WrapWidth from 24 upwards, where even 100000 is stored unchanged.
  const std::vector<IntCase> ints = {
      {"MaxIdentLength low", [&](int v) { o->SetMaxIdentLength(v); }, [&] { return o->MaxIdentLength(); }, 5, 12},
      {"MaxIdentLength high", [&](int v) { o->SetMaxIdentLength(v); }, [&] { return o->MaxIdentLength(); }, 1000, 512},
      {"MaxIdentLength in range", [&](int v) { o->SetMaxIdentLength(v); }, [&] { return o->MaxIdentLength(); }, 40, 40},
      {"MinStringLength low", [&](int v) { f.SetMinStringLength(v); }, [&] { return f.MinStringLength(); }, 0, 1},
      {"MinStringLength high", [&](int v) { f.SetMinStringLength(v); }, [&] { return f.MinStringLength(); }, 20, 9},
      {"ScrollOffset low", [&](int v) { o->SetScrollOffset(v); }, [&] { return o->ScrollOffset(); }, -3, 0},
      {"ScrollOffset high", [&](int v) { o->SetScrollOffset(v); }, [&] { return o->ScrollOffset(); }, 21, 20},
      {"WrapWidth low", [&](int v) { o->SetWrapWidth(v); }, [&] { return o->WrapWidth(); }, 10, 24},
      {"WrapWidth high", [&](int v) { o->SetWrapWidth(v); }, [&] { return o->WrapWidth(); }, 100000, 100000},
  };
  for (const IntCase& c : ints) {
    c.set(c.value);
    EXPECT_EQ(c.get(), c.stored) << c.name;
  }

  // A local scope is not accepted as the default and becomes the interface scope.
  o->SetDefaultStringScope(risLocal);
  EXPECT_EQ(o->DefaultStringScope(), risModuleInterface);
  o->SetDefaultStringScope(risFile);
  EXPECT_EQ(o->DefaultStringScope(), risFile);
  // The stored value is risFile at this point, so the expected result shows that an unknown value
  // resets the scope and doesn't just leave the old one in place.
  o->SetDefaultStringScope(static_cast<TIdentifierScope>(7));
  EXPECT_EQ(o->DefaultStringScope(), risModuleInterface);

  struct StrCase {
    const char* name;
    std::function<void(const String&)> set;
    std::function<String()> get;
    const Char* value;
    const Char* stored;
  };
  // All rows work on the same object from top to bottom, and an ignored value leaves what was
  // stored before. The invalid rows therefore have to come before the valid row of the same
  // setting, or their expected value changes. Blank filters are different: a blank line filter
  // brings back the default expression, and a blank string filter becomes empty.
  const std::vector<StrCase> strs = {
      {"IdentPrefix digit", [&](const String& v) { o->SetIdentPrefix(v); }, [&] { return o->IdentPrefix(); }, u"1S",
       u"S"},
      {"IdentPrefix reserved", [&](const String& v) { o->SetIdentPrefix(v); }, [&] { return o->IdentPrefix(); },
       u"Begin", u"S"},
      {"IdentPrefix blank", [&](const String& v) { o->SetIdentPrefix(v); }, [&] { return o->IdentPrefix(); }, u"R s",
       u"S"},
      {"IdentPrefix valid", [&](const String& v) { o->SetIdentPrefix(v); }, [&] { return o->IdentPrefix(); }, u"rs_",
       u"rs_"},
      {"IdentPrefix empty", [&](const String& v) { o->SetIdentPrefix(v); }, [&] { return o->IdentPrefix(); }, u"", u""},
      {"ConstPrefix invalid", [&](const String& v) { o->SetConstPrefix(v); }, [&] { return o->ConstPrefix(); }, u"c-",
       u"S"},
      {"ConstPrefix valid", [&](const String& v) { o->SetConstPrefix(v); }, [&] { return o->ConstPrefix(); }, u"c",
       u"c"},
      {"ModuleConcatStr invalid", [&](const String& v) { o->SetModuleConcatStr(v); },
       [&] { return o->ModuleConcatStr(); }, u"-", u"_"},
      {"ModuleConcatStr digits", [&](const String& v) { o->SetModuleConcatStr(v); },
       [&] { return o->ModuleConcatStr(); }, u"_2", u"_2"},
      {"ModuleConcatStr empty", [&](const String& v) { o->SetModuleConcatStr(v); },
       [&] { return o->ModuleConcatStr(); }, u"", u""},
      {"WordConcatStr invalid", [&](const String& v) { o->SetWordConcatStr(v); }, [&] { return o->WordConcatStr(); },
       u" ", u""},
      {"WordConcatStr valid", [&](const String& v) { o->SetWordConcatStr(v); }, [&] { return o->WordConcatStr(); },
       u"__", u"__"},
      {"LineFilter blank", [&](const String& v) { f.SetLineFilter(v); }, [&] { return f.LineFilter(); }, u" \t\r\n ",
       kDefaultLineFilter},
      {"LineFilter valid", [&](const String& v) { f.SetLineFilter(v); }, [&] { return f.LineFilter(); }, u"^\\s*Log",
       u"^\\s*Log"},
      {"StringFilter blank", [&](const String& v) { f.SetStringFilter(v); }, [&] { return f.StringFilter(); }, u"  ",
       u""},
      {"StringFilter valid", [&](const String& v) { f.SetStringFilter(v); }, [&] { return f.StringFilter(); }, u"'http",
       u"'http"},
  };
  for (const StrCase& c : strs) {
    c.set(c.value);
    EXPECT_EQ(c.get(), c.stored) << c.name;
  }
}

// With the language objects the engine takes the Pascal language's reserved
// words (once filled) and the identifier rule of the current Delphi mode.
TEST(ResStrOptionsTest, IdentifierRulesFollowThePascalLanguage) {
  // The language objects are process-wide. If they existed already, the clean-up below would take
  // them away from whoever made them.
  ASSERT_FALSE(SourceLanguagesInitialized());
  InitSourceLanguages();
  // The destructor also runs when an assertion leaves the test early, so the language mode and the
  // language objects don't leak into other tests. The mode is read right after the objects were
  // created and is put back before they are released.
  struct Restore {
    TDelphiLanguageMode mode = DelphiLanguageMode();
    ~Restore() {
      SetDelphiLanguageMode(mode);
      DoneSourceLanguages();
    }
  } restore;

  struct PrefixCase {
    const char* name;
    TDelphiLanguageMode mode;
    const Char* prefix;
    // Whether both prefix setters take the value. The two prefixes follow the same identifier
    // rule.
    bool accepted;
  };
  auto run = [](const std::vector<PrefixCase>& cases) {
    for (const PrefixCase& c : cases) {
      // The mode must be set before the setters run, because they check the prefix against the
      // mode in force at the time of the call.
      SetDelphiLanguageMode(c.mode);
      auto o = NewOptions();
      o->SetIdentPrefix(c.prefix);
      o->SetConstPrefix(c.prefix);
      // A refused prefix leaves the default S in place, so comparing the getter with the input
      // tells whether it was taken. This works as long as no row uses S as its prefix.
      EXPECT_EQ(o->IdentPrefix() == c.prefix, c.accepted) << c.name;
      EXPECT_EQ(o->ConstPrefix() == c.prefix, c.accepted) << c.name;
    }
  };
  // The language's list is still empty: the standard words hold.
  run({
      {"standard reserved word", dlmDelphi10_1Win32, u"Begin", false},
      {"accented letter after Delphi 7", dlmDelphi10_1Win32, u"\u00e4s", true},
      {"accented letter in Delphi 7", dlmDelphi7Win32, u"\u00e4s", false},
      {"escape after Delphi 7", dlmDelphi10_1Win32, u"&s", true},
      {"escape in Delphi 7", dlmDelphi7Win32, u"&s", false},
      {"another script's digit", dlmDelphi10_1Win32, u"s\u0661", false},
  });
  // "S" and "Et" make the standard word Set. This is still checked here because the language has
  // no words of its own yet.
  EXPECT_EQ(BuildStringIdent(u"'et'", false, *NewOptions()), u"_SEt");

  // Once filled, the language's words are the rule.
  PascalLanguage()->AddReservedWords({u"begin", u"qux"});
  // The language's list takes the place of the standard words and isn't added to them, so Set is
  // now a permitted prefix.
  run({
      {"the language's word", dlmDelphi10_1Win32, u"Qux", false},
      {"the language's word, any case", dlmDelphi10_1Win32, u"QUX", false},
      {"a standard word the language lacks", dlmDelphi10_1Win32, u"Set", true},
  });
  // With an empty prefix the word alone is the identifier, which makes the reserved word check
  // visible: begin and qux are in the list and get an underscore, end is not and stays End.
  auto o = NewOptions();
  o->SetIdentPrefix(u"");
  EXPECT_EQ(BuildStringIdent(u"'qux'", false, *o), u"_Qux");
  EXPECT_EQ(BuildStringIdent(u"'begin'", false, *o), u"_Begin");
  EXPECT_EQ(BuildStringIdent(u"'end'", false, *o), u"End");
}

// A setter compares the value it would store, after clamping and defaulting, with the current one,
// and fires only if they differ.
TEST(ResStrFilterTest, OnChangeFiresOnRealChangesOnly) {
  auto o = NewOptions();
  TStringScanFilter& f = o->Filter();
  int changes = 0;
  // The sender is the filter itself, not the options object that owns it.
  f.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &f);
    ++changes;
  };
  f.SetCaseSensitive(false);
  f.SetMinStringLength(2);
  f.SetMinStringLength(0);   // clamped to 1: a change
  f.SetMinStringLength(-5);  // clamped to 1 again: none
  f.SetUseLineFilter(true);
  f.SetUseStringFilter(false);
  f.SetLineFilter(kDefaultLineFilter);
  f.SetLineFilter(u"  ");
  f.SetStringFilter(u"");
  // Only the step from 2 to 1 counts. The other calls set a default again or, like the blank line
  // filter, end up at one.
  EXPECT_EQ(changes, 1);
  f.SetCaseSensitive(true);
  f.SetUseLineFilter(false);
  f.SetUseStringFilter(true);
  f.SetLineFilter(u"x");
  f.SetStringFilter(u"y");
  // Five calls, each with a new value, on top of the one before.
  EXPECT_EQ(changes, 6);

  // Assign copies every property through the setters.
  auto other = NewOptions();
  other->Filter().Assign(f);
  EXPECT_TRUE(other->Filter().CaseSensitive());
  EXPECT_EQ(other->Filter().LineFilter(), u"x");
  EXPECT_EQ(other->Filter().StringFilter(), u"y");
  EXPECT_EQ(other->Filter().MinStringLength(), 1);
  EXPECT_FALSE(other->Filter().UseLineFilter());
  EXPECT_TRUE(other->Filter().UseStringFilter());
  // The source has to be a filter. Any options object is refused with an exception, even though it
  // contains one.
  EXPECT_THROW(other->Filter().Assign(*other), EConvertError);
}

TEST(ResStrFilterTest, LineAndStringFilters) {
  auto o = NewOptions();
  TStringScanFilter& f = o->Filter();
  // The default expression covers both assertions and the comment that marks a line as not to be
  // localized, and it ignores case until told otherwise.
  EXPECT_TRUE(f.IsLineFiltered(u"  Assert(P <> nil, 'nil pointer');"));
  EXPECT_TRUE(f.IsLineFiltered(u"  S := 'abc'; // Do Not Localize"));
  EXPECT_FALSE(f.IsLineFiltered(u"  S := 'abc';"));
  // The change takes effect on the expression already set, with no need to assign the text again.
  f.SetCaseSensitive(true);
  EXPECT_FALSE(f.IsLineFiltered(u"  ASSERT(False, 'x');"));
  EXPECT_TRUE(f.IsLineFiltered(u"  assert(False, 'x');"));
  // Switching the filter off keeps the expression but lets every line pass.
  f.SetUseLineFilter(false);
  EXPECT_FALSE(f.IsLineFiltered(u"  assert(False, 'x');"));

  // Below MinStringLength identifier characters, or matched as written.
  EXPECT_TRUE(f.IsStringFiltered(u"'x'"));
  // Both formats are skipped and the colon and blank are no identifier characters, so the count is
  // 0 and below the minimum of 2.
  EXPECT_TRUE(f.IsStringFiltered(u"'%d: %s'"));
  EXPECT_FALSE(f.IsStringFiltered(u"'ab'"));
  // The expression sees the literal as it stands in the source, quotes included, so an anchored
  // pattern has to begin with the quote.
  f.SetStringFilter(u"^'https?:");
  EXPECT_FALSE(f.IsStringFiltered(u"'http://example.org'"));  // not used yet
  f.SetUseStringFilter(true);
  EXPECT_TRUE(f.IsStringFiltered(u"'http://example.org'"));
  EXPECT_FALSE(f.IsStringFiltered(u"'see http://example.org'"));
  // The length rule and the expression work independently: 'abc' doesn't match the expression but
  // has 3 characters, fewer than 4, and is filtered for that.
  f.SetMinStringLength(4);
  EXPECT_TRUE(f.IsStringFiltered(u"'abc'"));
}

TEST(ResStrFilterTest, ExpressionThatFailsToCompileIsReportedKeptAndMatchesNothing) {
  // The compile error goes to the main loop's exception handler and is not thrown by the setter,
  // so the loop has to exist and have its handler before the expression is set.
  TMainLoop loop;
  std::vector<String> reported;
  loop.SetExceptionHandler([&](const std::exception& e) { reported.push_back(FromUtf8(e.what())); });
  auto o = NewOptions();
  TStringScanFilter& f = o->Filter();
  f.SetLineFilter(u"assert(");
  ASSERT_EQ(reported.size(), 1u);
  // rfind with position 0 tests for a prefix. The rest of the message is left open, so its wording
  // may change.
  EXPECT_EQ(reported[0].rfind(u"TRegExpr(comp): ", 0), 0u) << ToUtf8(reported[0]);
  // The text is kept as entered although it has no working expression. It matches nothing, so a
  // faulty filter lets all lines through and doesn't hide any.
  EXPECT_EQ(f.LineFilter(), u"assert(");
  EXPECT_FALSE(f.IsLineFiltered(u"assert(x);"));
  // The filter goes on: the string filter still works, and a good line
  // expression works again.
  f.SetUseStringFilter(true);
  f.SetStringFilter(u"^'skip");
  EXPECT_TRUE(f.IsStringFiltered(u"'skip me'"));
  f.SetLineFilter(u"assert\\(");
  EXPECT_TRUE(f.IsLineFiltered(u"assert(x);"));
  // Still the one report from the first expression: the tests against lines in between didn't
  // raise it again.
  EXPECT_EQ(reported.size(), 1u);
}

// The copy a background parse makes reports nothing again, and keeps the
// rules: the broken expression matches nothing, the good one works.
TEST(ResStrFilterTest, AQuietCopyReportsNothingAndKeepsTheRules) {
  TMainLoop loop;
  std::vector<String> reported;
  loop.SetExceptionHandler([&](const std::exception& e) { reported.push_back(FromUtf8(e.what())); });
  auto o = NewOptions();
  TStringScanFilter& f = o->Filter();
  f.SetUseLineFilter(true);
  f.SetLineFilter(u"assert(");
  f.SetUseStringFilter(true);
  f.SetStringFilter(u"^'skip");
  f.SetMinStringLength(2);
  // The one report comes from the setter on the original. Everything counted after this line would
  // be the copy's doing.
  ASSERT_EQ(reported.size(), 1u);
  // The copy gets an owner because the string filter counts identifier characters by the owner's
  // options. Without one it would turn to the process-wide options, which this test doesn't
  // create.
  TStringScanFilter copy(o.get());
  copy.CopyQuietly(f);
  // The second call copies onto a filter that already holds the broken expression, which must stay
  // quiet as well.
  copy.CopyQuietly(f);
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(copy.LineFilter(), u"assert(");
  EXPECT_FALSE(copy.IsLineFiltered(u"assert(x);"));
  EXPECT_TRUE(copy.IsStringFiltered(u"'skip me'"));
  EXPECT_FALSE(copy.IsStringFiltered(u"'keep me'"));
  EXPECT_EQ(copy.MinStringLength(), 2);
}

// ---- scope helpers ------------------------------------------------------------------------

TEST(ResStrScopeTest, ConstrainScopeAndSectionHelpers) {
  // A set of scopes is a bit mask with one bit per scope, built with ScopeBit.
  const TIdentifierScopes intfImpl = ScopeBit(risModuleInterface) | ScopeBit(risModuleImplementation);
  EXPECT_EQ(ConstrainScope(risModuleImplementation, intfImpl), risModuleImplementation);
  // A scope that is not allowed is replaced by one that is. The interface is taken here, and in
  // the next case, where it is missing from the set, the local scope is taken before the file.
  EXPECT_EQ(ConstrainScope(risLocal, intfImpl), risModuleInterface);
  EXPECT_EQ(ConstrainScope(risModuleInterface, ScopeBit(risFile) | ScopeBit(risLocal)), risLocal);
  // An empty set leaves nothing to choose from, so the requested scope comes back unchanged.
  EXPECT_EQ(ConstrainScope(risFile, 0), risFile);
  EXPECT_EQ(LocalSectionKind(stConst), 3);
  EXPECT_EQ(LocalSectionKind(stResourceString), 4);
  EXPECT_EQ(SectionKeyword(stResourceString), u"resourcestring");
  EXPECT_EQ(SectionKeyword(stConst), u"const");
  EXPECT_EQ(SectionKeyword(stUnlocalized), u"");

  auto o = NewOptions();
  o->SetDefaultStringFile(u"Strings.pas");
  o->SetDefaultStringScope(risFile);
  TResStrScopeData data;
  // Both fields are filled with values that differ from the expected ones, to show that the
  // initialization overwrites old contents and that the caller has to set the allowed scopes
  // afterwards.
  data.AllowedScopes = 0xFF;
  data.SectionType = stConst;
  InitResStrScopeData(data, 4, u"'abc'", u"SAbc", *o);
  // The section type follows DefaultConversion, which is a resource string in new options.
  EXPECT_EQ(data.SectionType, stResourceString);
  EXPECT_EQ(data.TokenKind, 4);
  EXPECT_EQ(data.Text, u"'abc'");
  EXPECT_EQ(data.Ident, u"SAbc");
  EXPECT_EQ(data.FileName, u"Strings.pas");
  EXPECT_EQ(data.Scope, risFile);
  EXPECT_EQ(data.AllowedScopes, 0);
}

TEST(ResStrTokenListTest, AddFindCountAndDelete) {
  auto o = NewOptions();
  // A new token takes its kind from this setting, so it must be set before tokens are added.
  o->SetDefaultConversion(stUnlocalized);
  TStringTokenList list;
  AddStringToken(list, u"'abc'", 4, *o);
  AddStringToken(list, u"'ABC'", 5, *o);
  TStringTokenData& again = AddStringToken(list, u"'abc'", 9, *o);
  EXPECT_EQ(&again, &list[0]);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].Count, 2);
  EXPECT_EQ(list[0].Line, 4);
  EXPECT_EQ(list[0].Kind, stUnlocalized);
  // Sums the counts of the two tokens, 2 and 1, and not the number of entries.
  EXPECT_EQ(TotalOccurrences(list), 3);
  int index = -1;
  EXPECT_TRUE(FindTokenByText(list, u"'ABC'", index));
  EXPECT_EQ(index, 1);
  // Texts are compared exactly, unlike identifiers: two literals that differ in case are different
  // strings and need a token each.
  EXPECT_FALSE(FindTokenByText(list, u"'Abc'", index));
  list.Delete(0);
  // Deleting an entry moves the later ones up, so a lookup by text must return the new position,
  // 0, and must no longer find the deleted text.
  EXPECT_TRUE(FindTokenByText(list, u"'ABC'", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(FindTokenByText(list, u"'abc'", index));
  EXPECT_THROW(list.Items(3), EListError);
}

// ---- registry ------------------------------------------------------------------------------

TEST(ResStrRegistryTest, RoundTripOfAll21ValuesInOrder) {
  const String key = u"Software\\QorTest\\ResStrRoundTrip";
  auto o = NewOptions();
  // Each of the 21 settings gets a valid value that differs from its default. A setting that is
  // not saved or not loaded would come back as the default and fail below.
  o->SetDefaultConversion(stCustomMark);
  o->SetIdentPrefix(u"rs");
  o->SetModuleConcatStr(u"__");
  o->SetPrefixModuleName(true);
  o->SetMaxIdentLength(40);
  o->SetConstPrefix(u"c");
  o->SetMarkSection(false);
  o->SetUnlocalizedComment(u" // keep");
  o->SetCustomMarkComment(u" // check = 100%");
  o->SetDefaultStringFile(u"/src/Strings.pas");
  o->SetDefaultStringScope(risFile);
  o->SetScrollOffset(7);
  o->SetIdentCase(icLowercase);
  o->SetWordConcatStr(u"_");
  o->SetWrapWidth(80);
  TStringScanFilter& f = o->Filter();
  f.SetCaseSensitive(true);
  // The text spans two lines and holds comments after #. It has to survive storage with its line
  // break and still compile afterwards, when it amounts to "first" or "second".
  const String lineFilter = u"first| # one\r\nsecond # two";
  f.SetLineFilter(lineFilter);
  f.SetMinStringLength(5);
  f.SetStringFilter(u"^'http");
  f.SetUseLineFilter(false);
  f.SetUseStringFilter(true);
  {
    // The writer lives in a block of its own, so it is gone before the cache is flushed and
    // another object reads the key.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    o->SaveToRegistry(reg);
  }
  FlushRegistryCache();
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  TStringList names;
  reg.GetValueNames(names);
  const std::vector<String> expectedNames = {
      u"DefaultConversion",  u"IdentPrefix",  u"ModuleConcatStr",    u"PrefixModuleName",  u"MaxIdentLength",
      u"ConstPrefix",        u"MarkSection",  u"UnlocalizedComment", u"CustomMarkComment", u"DefaultStringFile",
      u"DefaultStringScope", u"ScrollOffset", u"IdentCase",          u"WordConcatStr",     u"WrapWidth",
      u"CaseSensitive",      u"LineFilter",   u"MinStringLength",    u"StringFilter",      u"UseLineFilter",
      u"UseStringFilter"};
  // Compares the order as well as the names: the 15 values of the options come first, then the 6
  // of the filter. Reordering what is saved breaks this test.
  EXPECT_EQ(names.ToVector(), expectedNames);
  // All values are stored as strings: enumerations by the name of the value, Booleans as True or
  // False, and numbers in decimal.
  EXPECT_EQ(reg.ReadString(u"DefaultConversion"), u"stCustomMark");
  EXPECT_EQ(reg.ReadString(u"PrefixModuleName"), u"True");
  EXPECT_EQ(reg.ReadString(u"MarkSection"), u"False");
  EXPECT_EQ(reg.ReadString(u"MaxIdentLength"), u"40");
  EXPECT_EQ(reg.ReadString(u"DefaultStringScope"), u"risFile");
  EXPECT_EQ(reg.ReadString(u"IdentCase"), u"icLowercase");
  EXPECT_EQ(reg.ReadString(u"LineFilter"), lineFilter);

  auto back = NewOptions();
  back->LoadFromRegistry(reg);
  EXPECT_EQ(back->DefaultConversion(), stCustomMark);
  EXPECT_EQ(back->IdentPrefix(), u"rs");
  EXPECT_EQ(back->ModuleConcatStr(), u"__");
  EXPECT_TRUE(back->PrefixModuleName());
  EXPECT_EQ(back->MaxIdentLength(), 40);
  EXPECT_EQ(back->ConstPrefix(), u"c");
  EXPECT_FALSE(back->MarkSection());
  EXPECT_EQ(back->UnlocalizedComment(), u" // keep");
  EXPECT_EQ(back->CustomMarkComment(), u" // check = 100%");
  EXPECT_EQ(back->DefaultStringFile(), u"/src/Strings.pas");
  EXPECT_EQ(back->DefaultStringScope(), risFile);
  EXPECT_EQ(back->ScrollOffset(), 7);
  EXPECT_EQ(back->IdentCase(), icLowercase);
  EXPECT_EQ(back->WordConcatStr(), u"_");
  EXPECT_EQ(back->WrapWidth(), 80);
  const TStringScanFilter& bf = back->Filter();
  EXPECT_TRUE(bf.CaseSensitive());
  EXPECT_EQ(bf.LineFilter(), lineFilter);
  // Proves that loading compiled the expression again and did not just restore its text.
  EXPECT_TRUE(bf.LineExpr().IsMatch(u"the second line"));
  EXPECT_EQ(bf.MinStringLength(), 5);
  EXPECT_EQ(bf.StringFilter(), u"^'http");
  EXPECT_FALSE(bf.UseLineFilter());
  EXPECT_TRUE(bf.UseStringFilter());
}

TEST(ResStrRegistryTest, LoadingGoesThroughTheSettersAndKeepsMissingValues) {
  const String key = u"Software\\QorTest\\ResStrPartial";
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    // Written by hand and not with SaveToRegistry, since the setters would not let an options
    // object hold such values.
    reg.WriteString(u"MaxIdentLength", u"5");
    reg.WriteString(u"IdentPrefix", u"9lives");
    reg.WriteString(u"DefaultStringScope", u"risLocal");
    reg.WriteString(u"MinStringLength", u"77");
    reg.WriteString(u"LineFilter", u"   ");
    reg.WriteString(u"WrapWidth", u"not a number");
    reg.WriteString(u"ScrollOffset", u"-1");
  }
  auto o = NewOptions();
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  o->LoadFromRegistry(reg);
  // The results match those of the setters: 5 rises to 12, a prefix that starts with a digit is
  // ignored, the local scope becomes the interface, 77 drops to 9, and a blank line filter gives
  // the default. Text that is no number never reaches the setter, so WrapWidth keeps 256.
  EXPECT_EQ(o->MaxIdentLength(), 12);
  EXPECT_EQ(o->IdentPrefix(), u"S");
  EXPECT_EQ(o->DefaultStringScope(), risModuleInterface);
  EXPECT_EQ(o->Filter().MinStringLength(), 9);
  EXPECT_EQ(o->Filter().LineFilter(), kDefaultLineFilter);
  EXPECT_EQ(o->WrapWidth(), 256);
  EXPECT_EQ(o->ScrollOffset(), 0);
  EXPECT_EQ(o->ConstPrefix(), u"S");
  EXPECT_TRUE(o->Filter().UseLineFilter());
}

TEST(ResStrRegistryTest, ValuesThatCannotBeReadAreHandedToTheHandler) {
  const String key = u"Software\\QorTest\\ResStrUnreadable";
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(u"WrapWidth", u"not a number");
    // All digits, but beyond the range of a 32-bit integer, so it counts as unreadable and is not
    // clamped to 9 as 77 would be.
    reg.WriteString(u"MinStringLength", u"99999999999");
    reg.WriteString(u"DefaultConversion", u"stNothing");
    reg.WriteString(u"UseLineFilter", u"yes");
    // The number 5 would be within range, but values are expected as strings, so one of another
    // type is reported with an empty text.
    reg.WriteInteger(u"ScrollOffset", 5);
    // Setter rules are no failure: clamped, ignored, taken.
    reg.WriteString(u"MaxIdentLength", u"5");
    reg.WriteString(u"IdentPrefix", u"9lives");
    // Names of enumeration values are recognized in any case.
    reg.WriteString(u"IdentCase", u"icuppercase");
    reg.WriteString(u"CaseSensitive", u"True");
  }
  TRegistry reg(TRootKey::CurrentUser, true);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  auto o = NewOptions();
  std::vector<TUnreadableValue> seen;
  // The handler is called once for each value that can't be converted, and loading then goes on
  // with the next one.
  o->LoadFromRegistry(reg, [&](const TUnreadableValue& v) { seen.push_back(v); });
  struct Expected {
    const Char* name;
    const Char* text;
    const Char* reason;
    // The value that stays in force, written as it would be stored. It is the default here because
    // the options are new.
    const Char* kept;
  } expected[] = {
      // The options' properties, then the filter's, each in name order.
      {u"DefaultConversion", u"stNothing", u"not a value of TSectionType", u"stResourceString"},
      {u"ScrollOffset", u"", u"not a string value", u"2"},
      {u"WrapWidth", u"not a number", u"'not a number' is not a valid integer value", u"256"},
      {u"MinStringLength", u"99999999999", u"'99999999999' is not a valid integer value", u"2"},
      {u"UseLineFilter", u"yes", u"not a value of Boolean", u"True"},
  };
  // Stops the test on a wrong count, because the loop below uses the same index for both lists.
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].name, expected[i].name) << i;
    EXPECT_EQ(seen[i].text, expected[i].text) << i;
    EXPECT_EQ(seen[i].reason, expected[i].reason) << i;
    EXPECT_EQ(seen[i].kept, expected[i].kept) << i;
  }
  EXPECT_EQ(o->WrapWidth(), 256);
  EXPECT_EQ(o->Filter().MinStringLength(), 2);
  EXPECT_EQ(o->DefaultConversion(), stResourceString);
  EXPECT_TRUE(o->Filter().UseLineFilter());
  EXPECT_EQ(o->ScrollOffset(), 2);
  // These settings were readable, so they are missing from the reports although two of them were
  // clamped or ignored by their setters.
  EXPECT_EQ(o->MaxIdentLength(), 12);
  EXPECT_EQ(o->IdentPrefix(), u"S");
  EXPECT_EQ(o->IdentCase(), icUppercase);
  EXPECT_TRUE(o->Filter().CaseSensitive());
}

// ---- the character map file ------------------------------------------------------------------

class ResStrCharMapFileTest : public testing::Test {
 protected:
  // Must run before any options are built with the shared file, because the constructor looks up
  // the folder pinned here. The folder's name comes from the test's temporary directory, which
  // keeps tests apart.
  void SetUp() override {
    // A folder of its own below the settings folders (a shared folder
    // outside them is refused).
    const String shared = GetAppDataDir() + u"/Pinned Shared " + ExtractFileName(dir_.PathU());
    ASSERT_TRUE(ForceDirectories(shared));
    WriteSharedRootDir(shared + u"/");
    // The path where the options are expected to look. Tests write this file in advance or check
    // it afterwards.
    file_ = ToUtf8(shared) + "/SharedSettings.ini";
  }
  // Removes the pinned folder from the registry, so that later tests don't go on using it. The key
  // is opened without creating it, so nothing is left behind if it isn't there.
  void TearDown() override {
    TRegistry reg;
    if (reg.OpenKey(kSharedRootKey, false)) reg.DeleteValue(kSharedRootValue);
  }
  // Has to stay declared before prefixEnv_, which takes its path: members are initialized in the
  // order of their declaration and destroyed in reverse.
  test::TempDir prefix_;
  // A shared folder inside the install prefix would be refused; pin the
  // prefix elsewhere, whatever folder the test program runs from.
  test::EnvScope prefixEnv_{"QOR_PREFIX", prefix_.Path()};
  test::TempDir dir_;
  std::string file_;
};

TEST_F(ResStrCharMapFileTest, ConstructorWritesTheDefaultsAndKeepsOtherSections) {
  // The file exists but has no character map section, which is the case where the constructor adds
  // the defaults.
  test::WriteBytes(file_, "[Other]\nKey=Value\n");
  auto o = std::make_unique<TResStrOptions>(TResStrCharPolicy::Unicode, true);
  EXPECT_EQ(o->CharMapFileName(), FromUtf8(file_));
  EXPECT_EQ(o->CharMap()->Count(), 58);
  TUtf8IniFile ini(FromUtf8(file_));
  EXPECT_EQ(ini.ReadString(u"Other", u"Key", u""), u"Value");
  TStringList lines;
  // Needed before the section is read, as upper and lower case letters are separate keys here and
  // must not be taken for one another.
  ini.SetCaseSensitive(true);
  ini.ReadSectionValues(kCharMapSection, lines);
  ASSERT_EQ(lines.Count(), 58);
  EXPECT_EQ(lines[0], u"\u00C0=A");
  EXPECT_EQ(lines[4], u"\u00C4=AE");
  EXPECT_EQ(lines[28], u"\u00DF=ss");
  EXPECT_EQ(lines[57], u"\u00FF=y");
  // Every default maps a letter: none of them changes an identifier.
  EXPECT_EQ(BuildStringIdent(u"'\u00C4rger'", false, *o), u"S\u00C4rger");
}

TEST_F(ResStrCharMapFileTest, LoadTakesOneCharacterKeysInFileOrder) {
  // Four of the section's seven lines count: "ab" has two characters, "+" has no replacement, and
  // the second & comes too late, because the first mapping of a character wins.
  test::WriteBytes(file_,
                   "\xEF\xBB\xBF[ResStrWizardCharMap]\n&=And\nab=x\n+=\n&=Und\n\xE2\x82\xAC=Euro\n"
                   "\xE2\x86\x92=To\n\xC5\x93=oe\n[Other]\n!=Bang\n");
  auto o = std::make_unique<TResStrOptions>(TResStrCharPolicy::Unicode, true);
  // Refers into the map that is current now. It must not be used after the reload at the end of
  // this test, which puts another map in place.
  const auto& m = o->CharMap()->Mappings();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].ch, u'&');
  EXPECT_EQ(m[0].replacement, u"And");
  EXPECT_EQ(m[1].ch, u'\u20AC');
  EXPECT_EQ(m[2].ch, u'\u2192');
  EXPECT_EQ(m[3].ch, u'\u0153');
  String text;
  EXPECT_TRUE(o->LookupCharMap(u'&', text));
  EXPECT_EQ(text, u"And");
  // The line for ! stands in another section and must not be picked up.
  EXPECT_FALSE(o->LookupCharMap(u'!', text));
  // The section had names: nothing was added to the file.
  EXPECT_EQ(test::ReadBytes(file_).find("\xC3\x80=A"), std::string::npos);

  // The 8-bit variant reads the same file: the arrow has no byte.
  auto ansi = std::make_unique<TResStrOptions>(TResStrCharPolicy::Ansi8, true);
  ASSERT_EQ(ansi->CharMap()->Count(), 3);
  EXPECT_FALSE(ansi->LookupCharMap(u'\u2192', text));
  // #128 becomes the euro sign's byte, which the map replaces with "Euro". The blanks around it
  // end the words "10" and "Only".
  EXPECT_EQ(BuildStringIdent(u"'10 '#128' only'", false, *ansi), u"S10EuroOnly");

  // Reloading replaces the map as a whole.
  test::WriteBytes(file_, "[ResStrWizardCharMap]\n#=Hash\n");
  o->LoadCharMap();
  ASSERT_EQ(o->CharMap()->Count(), 1);
  // Only # is mapped now, which gives "Hash1". The & from the old map is a plain word break again,
  // so "Co" follows directly.
  EXPECT_EQ(BuildStringIdent(u"'#1 & co'", false, *o), u"SHash1Co");
}

TEST_F(ResStrCharMapFileTest, EditCharMapAsksAndOpensTheFile) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  auto o = std::make_unique<TResStrOptions>(TResStrCharPolicy::Unicode, true);
  std::vector<String> opened;
  // Records the name in place of opening an editor.
  o->SetOpenFileHandler([&](const String& name) {
    opened.push_back(name);
    return true;
  });
  {
    // Has its own block, so that these scripted answers are gone before the second set takes over.
    ScriptedDialogs dialogs{mrNo};
    o->EditCharMap();
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Shown()[0].text, kEditCharMapMessage);
    EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs.Shown()[0].buttons, mbYesNo);
    EXPECT_TRUE(opened.empty());
  }
  ScriptedDialogs dialogs{mrYes};
  o->EditCharMap();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], FromUtf8(file_));
}

// Without a question handler (QorStrScan) the question is silent: No, so
// nothing is written or opened.
TEST_F(ResStrCharMapFileTest, EditCharMapWithoutAHandlerOpensNothing) {
  auto o = std::make_unique<TResStrOptions>(TResStrCharPolicy::Unicode, true);
  bool opened = false;
  o->SetOpenFileHandler([&](const String&) {
    opened = true;
    return true;
  });
  // The scripted answer is Yes on purpose: if the question did reach a dialog, the file would be
  // opened and the test would fail.
  ScriptedDialogs dialogs{mrYes};
  o->EditCharMap();
  EXPECT_FALSE(opened);
  EXPECT_EQ(dialogs.Count(), 0);
}

// The map is replaced as a whole while another thread may be reading it. Each identifier must come
// from one complete map, the old or the new one.
TEST(ResStrCharMapTest, ReplacingTheMapWhileAnotherThreadBuildsIdentifiers) {
  auto o = NewOptions();
  std::atomic<bool> stop{false};
  // The reader only counts wrong results. They are checked once, after the thread has ended.
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const String ident = BuildStringIdent(u"'Fish & Chips'", false, *o);
      // The three names belong to the empty map, to "And" and to "Et", the states the loop below
      // switches between.
      if (ident != u"SFishChips" && ident != u"SFishAndChips" && ident != u"SFishEtChips") ++bad;
      if (o->Filter().IsStringFiltered(u"'&'")) {
        // '&' alone has at most one identifier character: always filtered.
      } else {
        ++bad;
      }
    }
  });
  for (int i = 0; i < 2000; ++i) {
    o->SetCharMap({{u'&', i % 2 ? u"And" : u"Et"}});
    // Every third round also empties the map, so the reader meets the change between having a
    // mapping and having none.
    if (i % 3 == 0) o->SetCharMap({});
  }
  // Must come before the join, since the reader runs until it sees this flag.
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

// ---- the convert dialog hook -----------------------------------------------------------------

class FakeConvertDialog : public TQoEditor {
 public:
  // Ties this class to the id under which the factory looks up the convert dialog, together with
  // the function that creates it.
  static constexpr TQoEditorClass kClass{u"FakeConvertDialog", kStringIdentTypesEditorId,
                                         &ConstructEditor<FakeConvertDialog>};
  using TQoEditor::TQoEditor;
  // Plays the user's part without showing a window: it notes what it was given, changes one token
  // and returns the answer the test has set.
  bool Execute() override {
    // The cast to a reference throws if the factory hands over any other kind of object, so a
    // wrong wrapper can't go unnoticed.
    auto& wrapper = dynamic_cast<TStringIdentTypesWrapper&>(Editable());
    seen.clear();
    for (int i = 0; i < wrapper.List().Count(); ++i) seen.push_back(wrapper.List()[i].Ident);
    // Keeps the bare address for comparison only. It doesn't own the editor or keep it alive.
    editor = wrapper.Editor().get();
    if (wrapper.List().Count() > 0) wrapper.List()[0].Kind = stUnlocalized;
    wrapper.RescanRequested = rescan;
    return confirm;
  }
  // The factory creates the dialog, so the test never holds the object and passes answers and
  // results through static members. They keep their values between calls and have to be set before
  // each one.
  static inline bool confirm = true;
  static inline bool rescan = false;
  static inline std::vector<String> seen;
  static inline void* editor = nullptr;
};

TEST(ResStrEditTest, EditStringTokensGoesThroughTheEditorFactory) {
  // The factory instance must exist before an editor can be registered with it.
  InitEditorFactory();
  TEditorFactory::Instance()->RegisterEditor(FakeConvertDialog::kClass);
  auto o = NewOptions();
  TStringTokenList list;
  AddStringToken(list, u"'Hello world'", 0, *o);
  AddStringToken(list, u"'hello  world'", 1, *o);
  auto editor = std::make_shared<int>(42);

  FakeConvertDialog::confirm = true;
  FakeConvertDialog::rescan = false;
  EXPECT_EQ(EditStringTokens(list, editor, *o), 0);
  // The test never builds identifiers itself, so EditStringTokens has done it before the dialog
  // opened. Both texts reduce to the same name and the second gets a number.
  EXPECT_EQ(FakeConvertDialog::seen, (std::vector<String>{u"SHelloWorld", u"SHelloWorld_1"}));
  EXPECT_EQ(FakeConvertDialog::editor, editor.get());
  // The dialog works on the caller's list, so its changes are visible here after it was confirmed.
  EXPECT_EQ(list[0].Kind, stUnlocalized);

  FakeConvertDialog::rescan = true;
  // A confirmed dialog returns 0, or 1 if a new scan was requested. The editor may be null.
  EXPECT_EQ(EditStringTokens(list, nullptr, *o), 1);
  EXPECT_EQ(FakeConvertDialog::editor, nullptr);

  FakeConvertDialog::confirm = false;
  // Cancelling is reported by an exception and not by a return value, so the caller's remaining
  // steps are skipped unless it catches EAbort.
  EXPECT_THROW(EditStringTokens(list, nullptr, *o), EAbort);
  // The class is removed while the factory still exists. The next line ends the factory's life.
  TEditorFactory::Instance()->UnregisterEditor(FakeConvertDialog::kClass);
  DoneEditorFactory();
}

TEST(ResStrGlobalTest, ProcessWideOptionsExistBetweenInitAndDone) {
  // The two accessors differ before initialization: this one returns null, which a caller can
  // test, while the other throws.
  EXPECT_EQ(ResStrOptions(), nullptr);
  EXPECT_THROW(GlobalResStrOptions(), EInvalidOperation);
  InitResStrUtils();
  ASSERT_NE(ResStrOptions(), nullptr);
  TResStrOptions* first = ResStrOptions();
  InitResStrUtils(TResStrCharPolicy::Ansi8);  // exists already: unchanged
  EXPECT_EQ(ResStrOptions(), first);
  // The second call asked for the 8-bit policy. A caller that needs a certain policy therefore has
  // to be the first to initialize.
  EXPECT_EQ(first->CharPolicy(), TResStrCharPolicy::Unicode);
  // Without an options argument the function uses the process-wide object, so this form works only
  // between initialization and shutdown.
  EXPECT_EQ(BuildStringIdent(u"'Hello world'", false), u"SHelloWorld");
  // A filter without an owner uses the process-wide options.
  TStringScanFilter free;
  // One identifier character is below the default minimum of 2, which the filter can only count
  // with the help of the process-wide options.
  EXPECT_TRUE(free.IsStringFiltered(u"'x'"));
  DoneResStrUtils();
  EXPECT_EQ(ResStrOptions(), nullptr);
}

}  // namespace
}  // namespace qor

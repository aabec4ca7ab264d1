/*
 * Reads short texts with the Pascal, C# and plain-text tokenizers and compares the tokens, places,
 * marks and errors they give with values written out by hand. In the table tests a helper builds a
 * tokenizer, sets its modes and hands it to Render, which pulls tokens until End and flattens them
 * into one string. The tests of the shared machinery instead step through NextToken themselves,
 * since they look at lines, columns or a mark between two tokens. A mark must be started before
 * the tokens it should hold are read, and taking its text ends it. The ampersand switch and the C#
 * language version are globals, so the tests that change them put the old value back. The last
 * test feeds generated garbage to the three tokenizers and checks only that they reach the end.
 */
#include "codemodel/lex/Tokenizers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {
namespace {

// Tokens rendered as [<kind letter> <text>]...: E end, I identifier,
// C comment, D directive, L literal, S symbol, N number, X invalid.
char KindLetter(TTokenKind k) { return "EICDLSNRX"[static_cast<int>(k)]; }

// End is not rendered; it just closes the string. The limit of 10000 tokens turns a scanner that
// stops advancing into a failed comparison ending in [endless] instead of a test run that hangs.
// The modes must be set before the call, because Render changes none of them.
std::string Render(TQoBaseTokenizer& t) {
  std::string out;
  for (int i = 0; i < 10000; ++i) {
    const TTokenKind k = t.NextToken();
    if (k == TTokenKind::End) return out;
    out += '[';
    out += KindLetter(k);
    out += ' ';
    out += ToUtf8(t.TokenText());
    out += ']';
  }
  return out + "[endless]";
}

// The source is UTF-16 as the tokenizers read it, the expectation UTF-8 as Render writes it, so a
// name with an accent appears in both encodings in one row.
struct Case {
  const char16_t* text;
  const char* expected;
};

// ---- Pascal ---------------------------------------------------------------------------

std::string PascalTokens(StringView text, TCommentTextMode mode = TCommentTextMode::Whole, bool numberMode = true) {
  // Tolerance has to be on here: without it NextToken raises ETokenError at the first unclosed
  // literal or comment, and the rows that expect an X token could not be written.
  TPascalTokenizer t(text);
  t.SetNumberMode(numberMode);
  t.SetTolerateInvalid(true);
  t.SetCommentTextMode(mode);
  return Render(t);
}

TEST(TokenizerPascal, TokenStreams) {
  const Case cases[] = {
      {u"x:=1..9;", "[I x][S :=][N 1][S ..][N 9][S ;]"},
      {u"1.5e-3", "[N 1.5e-3]"},
      {u"1e+3", "[N 1e+3]"},
      {u"2.5E+10*x", "[N 2.5E+10][S *][I x]"},
      {u"1e", "[N 1e]"},
      {u"1e+x 1e-", "[N 1e][S +][I x][N 1e][S -]"},
      {u"1.e5", "[N 1][S .][I e5]"},
      {u"$FF $ $G", "[N $FF][N $][N $][I G]"},
      {u"a[1.. 2]", "[I a][S [][N 1][S ..][N 2][S ]]"},
      {u"'a'#13#10'b'", "[L 'a'#13#10'b']"},
      {u"'It''s'#13#10", "[L 'It''s'#13#10]"},
      {u"#$41#65'x' #", "[L #$41#65'x'][L #]"},
      {u"'a' 'b'", "[L 'a'][L 'b']"},
      {u"'a'+'b'", "[L 'a'][S +][L 'b']"},
      {u"'' ''''", "[L ''][L '''']"},
      {u"'open\r\nx", "[X 'open][I x]"},
      {u"s:='ab''\r\nx", "[I s][S :=][X 'ab''][I x]"},
      {u"{ a }x", "[C { a }][I x]"},
      {u"{ a\r\n  b }x", "[C { a\r\n  b }][I x]"},
      {u"{ a\r\n   \r\n b }", "[C { a\r\n   \r\n b }]"},
      {u"{$IFDEF X}y", "[D {$IFDEF X}][I y]"},
      {u"(*$I foo*)", "[D (*$I foo*)]"},
      {u"(* a *)", "[C (* a *)]"},
      {u"(*)x*)y", "[C (*)x*)][I y]"},
      {u"{}{{}", "[C {}][C {{}]"},
      {u"x (* open\r\nmore", "[I x][X (* open\r\nmore]"},
      {u"{ open", "[X { open]"},
      {u"//c\r\ny", "[C //c][I y]"},
      {u"a(.b.)**c+=d<>e<=f>=g",
       "[I a][S (][S .][I b][S .][S )][S *][S *][I c][S +][S =][I d][S <>][I e][S <=][I f][S >=][I g]"},
      {u"\"s\"", "[S \"][I s][S \"]"},
      {u"@x^.y", "[S @][I x][S ^][S .][I y]"},
      {u"_a1:=b_2", "[I _a1][S :=][I b_2]"},
      {u"caf\u00e9:=\u00f11+\u03bb", "[I café][S :=][I ñ1][S +][I λ]"},
  };
  for (const Case& c : cases) EXPECT_EQ(PascalTokens(c.text), c.expected) << ToUtf8(c.text);
}

// The mode changes only the text a comment token carries, not where reading goes on: x follows the
// two-line comment in the three modes alike. FirstLine cuts at the line end, so a comment that
// fits on one line reads the same as under Whole. An unclosed comment is Invalid but still obeys
// the mode, giving just the brace under Opener.
TEST(TokenizerPascal, CommentTextModes) {
  struct ModeCase {
    const char16_t* text;
    const char* opener;
    const char* whole;
    const char* firstLine;
  };
  const ModeCase cases[] = {
      {u"{ a\r\n b }x", "[C {][I x]", "[C { a\r\n b }][I x]", "[C { a][I x]"},
      {u"{ a }x", "[C {][I x]", "[C { a }][I x]", "[C { a }][I x]"},
      {u"(* a\r\n*)", "[C (*]", "[C (* a\r\n*)]", "[C (* a]"},
      {u"//c\r\nx", "[C //][I x]", "[C //c][I x]", "[C //c][I x]"},
      // A directive always holds its whole text.
      {u"{$I x\r\ny}z", "[D {$I x\r\ny}][I z]", "[D {$I x\r\ny}][I z]", "[D {$I x\r\ny}][I z]"},
      {u"{ open", "[X {]", "[X { open]", "[X { open]"},
  };
  for (const ModeCase& c : cases) {
    EXPECT_EQ(PascalTokens(c.text, TCommentTextMode::Opener), c.opener) << ToUtf8(c.text);
    EXPECT_EQ(PascalTokens(c.text, TCommentTextMode::Whole), c.whole) << ToUtf8(c.text);
    EXPECT_EQ(PascalTokens(c.text, TCommentTextMode::FirstLine), c.firstLine) << ToUtf8(c.text);
  }
}

// Only the kind changes with the mode, not the extent: 1.5 stays one token with its dot and $1F
// keeps its dollar sign. C# does it differently and splits such text into single symbols.
TEST(TokenizerPascal, NumbersAreIdentifiersOutsideNumberMode) {
  EXPECT_EQ(PascalTokens(u"x:=12+$1F+1.5", TCommentTextMode::Whole, false),
            "[I x][S :=][I 12][S +][I $1F][S +][I 1.5]");
}

// An exponent alone makes a number Real, with no dot needed, and a $ without digits still counts
// as Hex. The token's text is compared too, so each number must be taken to its end.
TEST(TokenizerPascal, NumberKinds) {
  struct KindCase {
    const char16_t* text;
    TNumberKind kind;
  };
  const KindCase cases[] = {
      {u"12", TNumberKind::Integer}, {u"$1F", TNumberKind::Hex},   {u"1.5", TNumberKind::Real},
      {u"1e5", TNumberKind::Real},   {u"1e+5", TNumberKind::Real}, {u"$", TNumberKind::Hex},
  };
  for (const KindCase& c : cases) {
    TPascalTokenizer t(c.text);
    t.SetNumberMode(true);
    ASSERT_EQ(t.NextToken(), TTokenKind::Number) << ToUtf8(c.text);
    EXPECT_EQ(t.TokenText(), c.text);
    EXPECT_EQ(t.NumberKind(), c.kind) << ToUtf8(c.text);
  }
}

// The two tokenizers are built under opposite values of the switch and read after it has been
// restored, so the different results show that the value is taken at construction. With escapes
// on, an ampersand joins a following letter or underscore (&begin, &_a) and stays a symbol before
// a blank or a digit.
TEST(TokenizerPascal, AmpersandEscapesFollowTheGlobalSwitchAtCreation) {
  const bool saved = PascalAmpersandEscapes.load();
  PascalAmpersandEscapes = true;
  TPascalTokenizer on(u"&begin & x &1 &_a");
  PascalAmpersandEscapes = false;
  TPascalTokenizer off(u"&begin & x &1 &_a");
  // Restored before the first expectation, so later tests in the same process find the switch as
  // it was.
  PascalAmpersandEscapes = saved;
  EXPECT_TRUE(on.AmpersandEscapes());
  EXPECT_FALSE(off.AmpersandEscapes());
  on.SetNumberMode(true);
  off.SetNumberMode(true);
  EXPECT_EQ(Render(on), "[I &begin][S &][I x][S &][N 1][I &_a]");
  EXPECT_EQ(Render(off), "[S &][I begin][S &][I x][S &][N 1][S &][I _a]");
}

// Outside asm mode the double quote is a plain symbol and the text between two of them is read as
// ordinary tokens. Inside it the quotes enclose a literal, which is Invalid when the line ends
// before the closing one.
TEST(TokenizerPascal, DoubleQuotesAreLiteralsOnlyInAsmMode) {
  TPascalTokenizer t(u"\"abc\" x \"open");
  t.SetTolerateInvalid(true);
  t.SetAsmMode(true);
  EXPECT_EQ(Render(t), "[L \"abc\"][I x][X \"open]");
  EXPECT_EQ(PascalTokens(u"\"abc\""), "[S \"][I abc][S \"]");
}

TEST(TokenizerPascal, ControlCharactersAndLoneSurrogatesDoNotStopTheScan) {
  // Built from a character list because a pointer to a literal would stop at the NUL. The NUL and
  // 0x01 act as blanks, so a and b become two names. A lone surrogate is read as a one-character
  // symbol, which ToUtf8 renders as U+FFFD, the three bytes EF BF BD in the expectation; 0x7F is a
  // symbol as well, not a blank.
  const String text{u'a', u'\0', u'b', u'\x01', 0xD800, u'c', 0xDC00, u'\x7f'};
  EXPECT_EQ(PascalTokens(text), "[I a][I b][S \xEF\xBF\xBD][I c][S \xEF\xBF\xBD][S \x7f]");
}

// ---- C# -------------------------------------------------------------------------------

class VersionScope {
 public:
  // Sets the global language version for the life of the object and keeps the former value for the
  // destructor. Scopes must end in the reverse order of their creation, which block scope gives
  // for free, or a later one would restore a value that is already out of date.
  explicit VersionScope(int v) : saved_(CSharpLanguageVersion.load()) { CSharpLanguageVersion = v; }
  ~VersionScope() { CSharpLanguageVersion = saved_; }

 private:
  int saved_;
};

// Does not set the language version: it reads under the value in force, so a test whose result
// depends on it holds a VersionScope around the call.
std::string CSharpTokens(StringView text, TCommentTextMode mode = TCommentTextMode::Whole, bool numberMode = true) {
  TCSharpTokenizer t(text);
  t.SetNumberMode(numberMode);
  t.SetTolerateInvalid(true);
  t.SetCommentTextMode(mode);
  return Render(t);
}

TEST(TokenizerCSharp, TokenStreams) {
  // Pinned so that the table does not depend on the version another test or the default leaves in
  // force.
  VersionScope version(2);
  const Case cases[] = {
      {u"a >>= b", "[I a][S >>=][I b]"},
      {u"x => y", "[I x][S =][S >][I y]"},
      {u"a<<=b<<c>>d>e", "[I a][S <<=][I b][S <<][I c][S >>][I d][S >][I e]"},
      {u"&& ++ -- ?? || -> != == <= >= += -= *= /= %= &= |= ^=",
       "[S &&][S ++][S --][S ??][S ||][S ->][S !=][S ==][S <=][S >=][S +=][S -=][S *=][S /=][S %=][S &=][S |=][S ^=]"},
      {u"a?.b?\?=c!d~e", "[I a][S ?][S .][I b][S ?\?][S =][I c][S !][I d][S ~][I e]"},
      {u"0x1F 10UL 1.5f 2e10", "[N 0x1F][N 10UL][N 1.5f][N 2e10]"},
      {u"0x;", "[X 0x][S ;]"},
      {u"1.ToString()", "[X 1.][I ToString][S (][S )]"},
      {u".5+x.y", "[N .5][S +][I x][S .][I y]"},
      {u"1e 1e+5 1E-5", "[X 1e][N 1e+5][N 1E-5]"},
      {u"1.5L 2.0u", "[X 1.5L][X 2.0u]"},
      {u"10lu 10Lu 7m 3d 0x1M", "[N 10lu][N 10Lu][N 7m][N 3d][N 0x1][I M]"},
      {u"\"a\\\"b\" 'c' '\\\\'", "[L \"a\\\"b\"][L 'c'][L '\\\\']"},
      {u"\"open\r\nx", "[X \"open][I x]"},
      {u"\"end\\\r\nx", "[X \"end\\][I x]"},
      {u"@\"a\r\nb\r\nc\";", "[L @\"a\r\nb\r\nc\"][S ;]"},
      {u"@\"a\r\n   \r\nb\"", "[L @\"a\r\n   \r\nb\"]"},
      {u"@\"a\"\"b\"", "[L @\"a\"\"b\"]"},
      {u"@\"open\r\nx", "[X @\"open\r\nx]"},
      {u"#region Foo Bar\r\nx", "[D #region Foo Bar][I x]"},
      {u"  #if DEBUG // c\r\nx", "[D #if DEBUG // c][I x]"},
      {u"/* a\r\n b */x", "[C /* a\r\n b */][I x]"},
      {u"/*$x*/", "[C /*$x*/]"},
      {u"/* open", "[X /* open]"},
      {u"// c\r\ny", "[C // c][I y]"},
      {u"@class @ 1", "[I @class][S @][N 1]"},
      {u"x/y/=z", "[I x][S /][I y][S /=][I z]"},
  };
  for (const Case& c : cases) EXPECT_EQ(CSharpTokens(c.text), c.expected) << ToUtf8(c.text);
}

// Each scope lives in its own block or loop pass, so the old version is back before the next one
// is set. Version 1 reads two single colons where 2 and later read one symbol.
TEST(TokenizerCSharp, DoubleColonIsOneSymbolFromVersionTwo) {
  {
    VersionScope version(1);
    EXPECT_EQ(CSharpTokens(u"global::System"), "[I global][S :][S :][I System]");
  }
  for (int v : {2, 3, 5}) {
    VersionScope version(v);
    EXPECT_EQ(CSharpTokens(u"global::System"), "[I global][S ::][I System]") << v;
  }
}

// Unlike the Pascal scanner, which keeps 12.5 whole and calls it an identifier, this one gives up
// a character at a time: four symbols for 12.5.
TEST(TokenizerCSharp, DigitsAreSymbolsOutsideNumberMode) {
  EXPECT_EQ(CSharpTokens(u"x=12.5", TCommentTextMode::Whole, false), "[I x][S =][S 1][S 2][S .][S 5]");
}

// Type and kind are independent. The suffix, in either order and case (UL, lu), chooses the type,
// while the kind follows the way the digits are written: 2D is a Double of kind Integer, as it has
// neither dot nor exponent. In 0xFFu the F's are digits and only the u is a suffix.
TEST(TokenizerCSharp, NumberTypesAndKinds) {
  struct TypeCase {
    const char16_t* text;
    TNumberType type;
    TNumberKind kind;
  };
  const TypeCase cases[] = {
      {u"12", TNumberType::Int, TNumberKind::Integer},     {u"12L", TNumberType::Long, TNumberKind::Integer},
      {u"12u", TNumberType::UInt, TNumberKind::Integer},   {u"12UL", TNumberType::ULong, TNumberKind::Integer},
      {u"12lu", TNumberType::ULong, TNumberKind::Integer}, {u"0xFFu", TNumberType::UInt, TNumberKind::Hex},
      {u"1.5", TNumberType::Double, TNumberKind::Real},    {u"1.5f", TNumberType::Float, TNumberKind::Real},
      {u"1e3", TNumberType::Double, TNumberKind::Real},    {u"1.5m", TNumberType::Decimal, TNumberKind::Real},
      {u"2D", TNumberType::Double, TNumberKind::Integer},  {u".5", TNumberType::Double, TNumberKind::Real},
  };
  for (const TypeCase& c : cases) {
    TCSharpTokenizer t(c.text);
    t.SetNumberMode(true);
    ASSERT_EQ(t.NextToken(), TTokenKind::Number) << ToUtf8(c.text);
    EXPECT_EQ(t.TokenText(), c.text);
    EXPECT_EQ(t.NumberType(), c.type) << ToUtf8(c.text);
    EXPECT_EQ(t.NumberKind(), c.kind) << ToUtf8(c.text);
  }
}

// ---- plain text ------------------------------------------------------------------------

TEST(TokenizerPlain, WordsNumbersAndSymbols) {
  // Read without number mode: digits then count as word characters, so 42x_y is one word, while
  // the dot is a symbol and cuts 1.5 into three tokens.
  const Case words[] = {
      {u"Hello, world 42x_y!", "[I Hello][S ,][I world][I 42x_y][S !]"},
      {u"1.5 .", "[I 1][S .][I 5][S .]"},
      {u"gr\u00fc\u00df", "[I grüß]"},
  };
  for (const Case& c : words) {
    TPlainTextTokenizer t(c.text);
    EXPECT_EQ(Render(t), c.expected) << ToUtf8(c.text);
  }
  // With number mode on, a number takes one dot. 1.2.3 therefore ends after 1.2, and the second
  // dot starts a new number, .3. A dot with no digit after it is taken as well and makes the token
  // Invalid, where the Pascal scanner would leave the dot as a symbol.
  const Case numbers[] = {
      {u"42 3.5 .5 x2", "[N 42][N 3.5][N .5][I x2]"},
      {u"1.2.3", "[N 1.2][N .3]"},
      {u"2. x", "[X 2.][I x]"},
  };
  for (const Case& c : numbers) {
    TPlainTextTokenizer t(c.text);
    t.SetNumberMode(true);
    t.SetTolerateInvalid(true);
    EXPECT_EQ(Render(t), c.expected) << ToUtf8(c.text);
  }
}

// ---- the base machinery --------------------------------------------------------------------

TEST(TokenizerBase, EmptyTextEndsAtOnceOrRaisesWithRaiseAtEnd) {
  for (const char16_t* text : {u"", u"   ", u"\r\n\r\n  \t\r\n"}) {
    TPascalTokenizer t(text);
    EXPECT_EQ(t.NextToken(), TTokenKind::End);
    // End can be read repeatedly: asking again after the end gives End once more and does not
    // raise unless RaiseAtEnd is set.
    EXPECT_EQ(t.NextToken(), TTokenKind::End);
    TPascalTokenizer r(text);
    r.SetRaiseAtEnd(true);
    // With RaiseAtEnd the first request past the last token raises. The texts hold no token, so
    // that is the very first call, blank lines or not.
    try {
      r.NextToken();
      FAIL() << "no exception";
    } catch (const ENoMoreTokens& e) {
      EXPECT_EQ(e.Message(), u"Tokenizer: No more tokens");
    }
  }
}

// The bad token is made current and passed over before the exception leaves NextToken. That is why
// TokenKind still says Invalid afterwards and the next call reads b on the following line instead
// of meeting the same quote again.
TEST(TokenizerBase, InvalidTokenRaisesUnlessToleratedAndReadingGoesOn) {
  TPascalTokenizer t(u"a 'open\r\nb (* never");
  EXPECT_EQ(t.NextToken(), TTokenKind::Identifier);
  try {
    t.NextToken();
    FAIL() << "no exception";
  } catch (const ETokenError& e) {
    EXPECT_EQ(e.Message(), u"Invalid token");
    EXPECT_TRUE(dynamic_cast<const EQoToolsException*>(&e));
  }
  EXPECT_EQ(t.TokenKind(), TTokenKind::Invalid);
  EXPECT_EQ(t.NextToken(), TTokenKind::Identifier);
  EXPECT_EQ(t.TokenText(), u"b");
  t.SetTolerateInvalid(true);
  EXPECT_EQ(t.NextToken(), TTokenKind::Invalid);
  // An unclosed comment swallows the rest of the text, so no column is left to report and Column
  // gives the kEndOfTextColumn marker. Code that computes with columns must test for it first.
  EXPECT_EQ(t.Column(), kEndOfTextColumn);
  EXPECT_EQ(t.NextToken(), TTokenKind::End);
}

// End and Invalid may be put in the set and SkipKinds hands them back, yet NextToken still
// delivers both. A loop that waits for End therefore terminates whatever set the caller chose, and
// an error cannot be skipped unseen.
TEST(TokenizerBase, SkipSetHidesKindsButNeverEndOrInvalid) {
  TPascalTokenizer t(u"a {c} {$D} // x\r\n'open\r\nb");
  t.SetTolerateInvalid(true);
  const TTokenKinds kinds{TTokenKind::Comment, TTokenKind::Directive, TTokenKind::End, TTokenKind::Invalid};
  t.SetSkipKinds(kinds);
  EXPECT_EQ(t.SkipKinds(), kinds);
  EXPECT_EQ(Render(t), "[I a][X 'open][I b]");

  TCSharpTokenizer c(u"#if X\r\n/* c */ y // z");
  c.SetSkipKinds({TTokenKind::Comment, TTokenKind::Directive});
  EXPECT_EQ(Render(c), "[I y]");
}

TEST(TokenizerBase, LinesAndColumns) {
  TPascalTokenizer t(u"unit A;\r\n\r\n  x := 'ab';\n{ one\r\n two } y");
  struct Pos {
    const char16_t* text;
    int line, tokenColumn, column;
  };
  const Pos expected[] = {
      {u"unit", 1, 1, 5}, {u"A", 1, 6, 7},     {u";", 1, 7, 8},   {u"x", 3, 3, 4},
      {u":=", 3, 5, 7},   {u"'ab'", 3, 8, 12}, {u";", 3, 12, 13}, {u"y", 5, 8, 9},
  };
  t.SetSkipKinds({TTokenKind::Comment});
  int blankLines = 0;
  t.OnEmptyLine = [&](TObject* sender) {
    EXPECT_EQ(sender, &t);
    ++blankLines;
  };
  for (const Pos& p : expected) {
    ASSERT_NE(t.NextToken(), TTokenKind::End);
    EXPECT_EQ(t.TokenText(), p.text);
    EXPECT_EQ(t.LineNo(), p.line) << ToUtf8(p.text);
    EXPECT_EQ(t.TokenColumn(), p.tokenColumn) << ToUtf8(p.text);
    EXPECT_EQ(t.Column(), p.column) << ToUtf8(p.text);
  }
  // One past the last character: the line holding y has 8 characters, so its end column is 9, the
  // same as Column after its last token.
  EXPECT_EQ(t.EndOfLineColumn(), 9);
  EXPECT_EQ(blankLines, 1);
  EXPECT_EQ(t.NextToken(), TTokenKind::End);
}

// CommentLine and CommentColumn give where the comment starts, and recording must be switched on
// before it is read. CommentOnOwnLine is false for the first comment because x; stands before it,
// and true for the second, which has only blanks before it.
TEST(TokenizerBase, TrackCommentsRecordsEachCommentStart) {
  TCSharpTokenizer c(u"x; /* a */\r\n   // b\r\n");
  c.SetTrackComments(true);
  c.NextToken();
  c.NextToken();
  ASSERT_EQ(c.NextToken(), TTokenKind::Comment);
  EXPECT_EQ(c.CommentStyle(), TCommentStyle::Block);
  EXPECT_EQ(c.CommentLine(), 1);
  EXPECT_EQ(c.CommentColumn(), 4);
  EXPECT_FALSE(c.CommentOnOwnLine());
  ASSERT_EQ(c.NextToken(), TTokenKind::Comment);
  EXPECT_EQ(c.CommentStyle(), TCommentStyle::Line);
  EXPECT_EQ(c.CommentLine(), 2);
  EXPECT_EQ(c.CommentColumn(), 4);
  EXPECT_TRUE(c.CommentOnOwnLine());

  // Own line means that nothing but blanks comes before the comment, not that it is alone there:
  // {a} qualifies although (*b*) follows, and (*b*) does not because a comment precedes it.
  // Directives are recorded in the same way, with the style of their delimiters.
  TPascalTokenizer p(u"{a}(*b*)\r\n {$c}");
  p.SetTrackComments(true);
  p.NextToken();
  EXPECT_EQ(p.CommentStyle(), TCommentStyle::Brace);
  EXPECT_TRUE(p.CommentOnOwnLine());
  p.NextToken();
  EXPECT_EQ(p.CommentStyle(), TCommentStyle::Block);
  EXPECT_EQ(p.CommentColumn(), 4);
  EXPECT_FALSE(p.CommentOnOwnLine());
  ASSERT_EQ(p.NextToken(), TTokenKind::Directive);
  EXPECT_EQ(p.CommentStyle(), TCommentStyle::Brace);
  EXPECT_EQ(p.CommentLine(), 2);
  EXPECT_EQ(p.CommentColumn(), 2);
}

// The name is read up to the first token that cannot continue it, and that token stays current,
// which is why the semicolon can be tested right after the call without another NextToken.
TEST(TokenizerBase, ReadQualifiedIdentAndTokenTests) {
  TPascalTokenizer t(u"System.SysUtils.Format; A. ;");
  String name;
  EXPECT_TRUE(t.ReadQualifiedIdent(name));
  EXPECT_EQ(name, u"System.SysUtils.Format");
  EXPECT_TRUE(t.TokenIs(u";"));
  EXPECT_FALSE(t.TokenIs(u"."));
  // A dot with no name after it makes the call fail, but the variable still receives the part that
  // was read. It is replaced, not extended: the earlier name is gone and only A. remains.
  EXPECT_FALSE(t.ReadQualifiedIdent(name));
  EXPECT_EQ(name, u"A.");
  EXPECT_TRUE(t.TokenIs(u";"));
  EXPECT_FALSE(t.NextIdent());
}

// SetLine goes to the first character that is no blank, so three leading blanks give column 4.
// SetColumn clamps to the range from 1 to one past the last character: for this line of 10
// characters 100 becomes 11 and -5 becomes 1. It may also land inside a word, and the next token
// then starts there, giving bc from abc. A line of blanks leaves the column past its end.
TEST(TokenizerBase, LineAndColumnSetters) {
  TPascalTokenizer t(u"");
  t.SetLine(u"   abc def");
  EXPECT_EQ(t.Column(), 4);
  t.SetColumn(100);
  EXPECT_EQ(t.Column(), 11);
  t.SetColumn(-5);
  EXPECT_EQ(t.Column(), 1);
  t.SetColumn(5);
  EXPECT_EQ(t.NextToken(), TTokenKind::Identifier);
  EXPECT_EQ(t.TokenText(), u"bc");
  t.SetLine(u"aaab;");
  std::bitset<256> as;
  as.set('a');
  t.SkipChars(as);
  EXPECT_EQ(t.Column(), 4);
  t.SetLine(u"   ");
  EXPECT_EQ(t.Column(), 4);
}

// The current token is dropped along with the old text, so kind and text read as at the start,
// before a token has been read. A tokenizer built over a string list can be given a string in the
// same way and leaves the list behind.
TEST(TokenizerBase, SetTextStartsOver) {
  TPascalTokenizer t(u"a b");
  t.NextToken();
  t.SetText(u"c\r\nd");
  EXPECT_EQ(t.TokenKind(), TTokenKind::End);
  EXPECT_TRUE(t.TokenText().empty());
  EXPECT_EQ(Render(t), "[I c][I d]");
  TStringList list;
  list.Add(u"x");
  TPascalTokenizer s(list);
  s.SetText(u"y");
  EXPECT_EQ(Render(s), "[I y]");
}

// Keeps the first character of >= as the current token and moves the reading place back, so =
// comes as a token of its own. A running mark is cut to match: it holds > alone, and the = is not
// recorded before it is read again.
TEST(TokenizerBase, SplitTokenRereadsTheRest) {
  TPascalTokenizer t(u"a>=b");
  t.NextToken();
  t.StartMark();
  t.NextToken();
  t.SplitToken(1);
  EXPECT_EQ(t.TokenText(), u">");
  EXPECT_EQ(t.MarkText(), u">");
  EXPECT_EQ(Render(t), "[S =][I b]");
  TPascalTokenizer id(u"abc");
  id.NextToken();
  id.SplitToken(1);  // only symbols split
  EXPECT_EQ(id.TokenText(), u"abc");
}

// A token's text is a view of its line: over a text the view stays in the
// text; over a string list the line is a copy, and a token whose line is
// replaced (NextLine, SkipBlanks, GotoLine, SetLine) keeps its text.
TEST(TokenizerBase, TokenTextOutlivesItsLine) {
  // The blanks after ab and the empty line make the move to the next token cross a line that holds
  // no token.
  const String text = u"ab  \r\n\r\ncd ef\r\ngh";
  TPascalTokenizer overText(std::make_unique<TTextView>(text));
  overText.NextToken();
  EXPECT_TRUE(overText.TokenTextStays());
  const StringView kept = overText.TokenView();
  // Same address, not just equal text: the token is a view into the caller's string, so that
  // string must outlive both the tokenizer and the views taken from it.
  EXPECT_EQ(kept.data(), text.data());
  overText.NextToken();
  EXPECT_EQ(kept, u"ab");
  EXPECT_EQ(overText.TokenView(), u"cd");

  TStringList list;
  list.SetText(text);
  TPascalTokenizer overList(list);
  overList.NextToken();
  EXPECT_FALSE(overList.TokenTextStays());
  // Moves on to the next line that is not blank without reading a token. The list's line is held
  // as a copy that this replaces, so the current token needs its text kept elsewhere, and it must
  // still read ab.
  ASSERT_TRUE(overList.NextLine(false));
  EXPECT_EQ(overList.TokenView(), u"ab");
  EXPECT_EQ(overList.TokenText(), u"ab");
  overList.NextToken();
  EXPECT_EQ(overList.TokenView(), u"cd");
  overList.NextToken();
  // Placed past the end of the line so that SkipBlanks has to fetch the next one; with the column
  // still inside the line it would not need to replace it.
  overList.SetColumn(100);
  ASSERT_TRUE(overList.SkipBlanks());
  EXPECT_EQ(overList.TokenView(), u"ef");
  overList.NextToken();
  overList.GotoLine(1, 1, true);
  EXPECT_EQ(overList.TokenView(), u"gh");
  overList.NextToken();
  overList.SetLine(u"xy");
  EXPECT_EQ(overList.TokenView(), u"ab");
  // SetLine replaces only the line being read. The list goes on with its second line after xy, so
  // cd, ef and gh follow as before.
  EXPECT_EQ(Render(overList), "[I xy][I cd][I ef][I gh]");
}

// An identifier ends at the first character that is no ASCII letter, digit
// or '_' and no Unicode letter, wherever it lies in the blocks the scanner
// reads at once.
// A reader that passes over names and symbols itself sees them as NextToken
// reads them, and leaves every other token to NextToken; a token it takes
// is the current one and NextToken goes on after it.
TEST(TokenizerPascal, PlainTokensPeekedOffTheLineAreThoseNextTokenReads) {
  const char16_t* lines[] = {
      u"  a := b + c1_x; x[1] ^ @y <> z >= w <= v .. u . t : s = r ( q ) , p",
      u"A.B.C(D, E);",
      u"f\u00e9e = \u03b1\u03b2 \u00b1 x",
      u"x:=5+$1F;",
      u"s := 'it''s' + #13#10;",
      u"a { comment } b (* block *) c // line",
      u"{$IFDEF X} a",
      u"&begin := 1",
      u"\"asm\" x",
      u"(a)/b*c-d",
      u"x (",
      u"   ",
      u"",
  };
  for (const char16_t* line : lines) {
    SCOPED_TRACE(ToUtf8(line));
    // Two tokenizers walk the same line in step: one through peeking and taking, the other through
    // NextToken as the reference. Each pass of the loop must move both by exactly one token, or
    // the later comparisons no longer line up.
    TPascalTokenizer peeked(std::make_unique<TTextView>(line));
    TPascalTokenizer read(std::make_unique<TTextView>(line));
    for (TPascalTokenizer* t : {&peeked, &read}) {
      t->SetNumberMode(true);
      t->SetAmpersandEscapes(true);
    }
    // The first line read (NextLine positions at its first character).
    if (!peeked.NextLine(true)) {
      // Blank and empty lines end here, as NextLine finds no line to stop at. Peeking must still
      // be possible then and report End.
      std::size_t start = 0;
      std::size_t end = 0;
      EXPECT_EQ(peeked.PeekPlainToken(peeked.Position(), start, end), TTokenKind::End);
      EXPECT_EQ(read.NextToken(), TTokenKind::End);
      continue;
    }
    for (;;) {
      std::size_t start = 0;
      std::size_t end = 0;
      // Takes and returns zero-based offsets in the line, with end exclusive, while Column counts
      // from 1. End has two meanings that only start tells apart: at or past the line's length the
      // line is finished, before it there is a token that the peek does not read. Peeking does not
      // make a token current; that takes TakeTokenAt.
      const TTokenKind kind = peeked.PeekPlainToken(peeked.Position(), start, end);
      const TTokenKind expected = read.NextToken();
      if (kind == TTokenKind::End) {
        if (start >= peeked.LineView().size()) {
          EXPECT_EQ(expected, TTokenKind::End);
          break;
        }
        // Left to NextToken: a number, a literal, a comment, a directive,
        // an "&" name or a '"' (whose kind the modes decide); NextToken
        // reads it from there.
        EXPECT_TRUE((expected != TTokenKind::Identifier && expected != TTokenKind::Symbol) ||
                    read.TokenView()[0] == u'&' || read.TokenView()[0] == u'"')
            << KindLetter(expected) << " " << ToUtf8(read.TokenView());
        // SkipTo moves over the blanks to the token the peek found, and NextToken reads it from
        // there. Text and column must then match the reference, which shows that the peek has
        // disturbed no state.
        peeked.SkipTo(start);
        EXPECT_EQ(peeked.NextToken(), expected);
        EXPECT_EQ(peeked.TokenText(), read.TokenText());
        EXPECT_EQ(peeked.Column(), read.Column());
        continue;
      }
      ASSERT_EQ(kind, expected);
      EXPECT_EQ(peeked.LineView().substr(start, end - start), read.TokenView());
      // Taken: the current token, as NextToken makes it.
      const std::uint64_t serial = peeked.TokenSerial();
      peeked.TakeTokenAt(start, end, kind);
      EXPECT_NE(peeked.TokenSerial(), serial);
      EXPECT_EQ(peeked.TokenKind(), kind);
      EXPECT_EQ(peeked.TokenText(), read.TokenText());
      EXPECT_EQ(peeked.Column(), read.Column());
      EXPECT_EQ(peeked.TokenColumn(), read.TokenColumn());
      EXPECT_TRUE(peeked.TokenTextStays());
    }
  }
}

// The same reader takes the numbers and literals it meets from the line with
// the tokenizer's own scanners: the token is then the current one as
// NextToken reads it (kind, text, number kind, columns). A literal its line
// does not close is left to NextToken, which reads it again from its start.
TEST(TokenizerPascal, NumbersAndLiteralsTakenOffTheLineAreThoseNextTokenReads) {
  // unclosed is the number of literals in the line that never end. In the last row the doubled
  // quote stands for a quote inside the literal, so the text runs on to the line end and counts as
  // one.
  struct Case {
    const char16_t* line;
    int unclosed;
  };
  const Case cases[] = {
      {u"1 23 $1F $ 1.5 1..9 2.e3 1e 1E+5 7e-2x 3.14159e10", 0},
      {u"'a' 'it''s' '' #13#10 #$0D'x'#9 'a'#13'b' # #$", 0},
      {u"x := 'never closed", 1},
      {u"'ends'' here", 1},
  };
  // Run in both modes because digits are read by the same call either way: without number mode the
  // token comes back as an identifier and must still have the same extent.
  for (const bool numberMode : {true, false}) {
    for (const auto& [line, unclosed] : cases) {
      SCOPED_TRACE(ToUtf8(line));
      TPascalTokenizer taken(std::make_unique<TTextView>(line));
      TPascalTokenizer read(std::make_unique<TTextView>(line));
      for (TPascalTokenizer* t : {&taken, &read}) {
        t->SetNumberMode(numberMode);
        t->SetTolerateInvalid(true);
      }
      ASSERT_TRUE(taken.NextLine(true));
      int takenCount = 0;
      int invalidCount = 0;
      for (;;) {
        std::size_t start = 0;
        std::size_t end = 0;
        const TTokenKind kind = taken.PeekPlainToken(taken.Position(), start, end);
        const TTokenKind expected = read.NextToken();
        if (kind != TTokenKind::End) {
          ASSERT_EQ(kind, expected);
          taken.TakeTokenAt(start, end, kind);
          continue;
        }
        if (start >= taken.LineView().size()) {
          EXPECT_EQ(expected, TTokenKind::End);
          break;
        }
        // Decides from the first character alone. Whatever the peek leaves in these lines must
        // start a number or a literal, since TakeNumberOrLiteralAt is meant for nothing else.
        ASSERT_TRUE(TPascalTokenizer::StartsNumberOrLiteral(taken.LineView()[start]));
        const std::uint64_t serial = taken.TokenSerial();
        // On success the token becomes current and the place moves past it. For a literal that its
        // line does not close it returns Invalid, and the caller has to go back to the start with
        // SkipTo and let NextToken read it. The serial changes in both cases.
        const TTokenKind got = taken.TakeNumberOrLiteralAt(start);
        EXPECT_NE(taken.TokenSerial(), serial);
        if (got == TTokenKind::Invalid) {
          // Left to NextToken from the token's start.
          ++invalidCount;
          EXPECT_EQ(expected, TTokenKind::Invalid);
          taken.SkipTo(start);
          EXPECT_EQ(taken.NextToken(), TTokenKind::Invalid);
        } else {
          ++takenCount;
          EXPECT_EQ(got, expected);
          EXPECT_TRUE(taken.TokenTextStays());
        }
        EXPECT_EQ(taken.TokenText(), read.TokenText());
        EXPECT_EQ(taken.Column(), read.Column());
        EXPECT_EQ(taken.TokenColumn(), read.TokenColumn());
        // NumberKind is compared only for number tokens, so the pass without number mode checks
        // kind, text and columns alone.
        if (expected == TTokenKind::Number) {
          EXPECT_EQ(taken.NumberKind(), read.NumberKind());
        }
      }
      // Makes sure the loop reached the call under test; a line read by peeks alone would
      // otherwise pass without proving anything.
      EXPECT_GT(takenCount + invalidCount, 0);
      EXPECT_EQ(invalidCount, unclosed);
    }
  }
}

// Each character is placed after 1 to 19 letters, so it falls at many offsets of a scan that reads
// several characters at once. The token ends before it, or takes it and the yz behind it: after 4
// letters the size is 4 for a semicolon and 7 for an underscore.
TEST(TokenizerPascal, IdentifierEndsAtTheFirstNonIdentifierCharacter) {
  std::vector<Char> chars;
  for (int c = 0; c < 0x400; ++c) chars.push_back(static_cast<Char>(c));
  // A CJK ideograph, a fullwidth letter and a fullwidth digit, a lone surrogate and the highest
  // 16-bit value, beyond the range covered by the loop above.
  for (Char c : {Char(0x4E2D), Char(0xFF21), Char(0xFF10), Char(0xD800), Char(0xFFFF)}) chars.push_back(c);
  for (Char c : chars) {
    const bool idChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                        (c > 127 && IsLetter(c));
    for (size_t length = 1; length <= 19; ++length) {
      String text(length, u'x');
      text += c;
      text += u"yz";
      TPascalTokenizer t(text);
      t.SetTolerateInvalid(true);
      ASSERT_EQ(t.NextToken(), TTokenKind::Identifier);
      ASSERT_EQ(t.TokenView().size(), idChar ? length + 3 : length) << "character " << int(c) << " after " << length;
    }
  }
}

// GotoLine over a string list (reached directly) and over a text (re-read).
class TokenizerGotoLine : public ::testing::TestWithParam<bool> {
 protected:
  // The members are initialised before this body runs, so text_ can fill list_ here. The test
  // parameter picks the source: true reads the string list, false the text.
  TokenizerGotoLine() {
    list_.SetText(text_);
    if (GetParam()) {
      t_ = std::make_unique<TPascalTokenizer>(list_);
    } else {
      t_ = std::make_unique<TPascalTokenizer>(text_);
    }
  }
  // The empty third line and the indented fourth are there for the GotoLine cases; changing this
  // text shifts the lines and columns in their table.
  const String text_ = u"line1 a\r\nline2 b c\r\n\r\n  line4\r\nline5";
  TStringList list_;
  // Declared last and so destroyed first, before the list and the text it was built over.
  std::unique_ptr<TPascalTokenizer> t_;
};

TEST_P(TokenizerGotoLine, PositionsOnLineAndColumn) {
  struct GotoCase {
    int line, column;
    bool skipBlanks;
    const char16_t* token;
    int lineNo;
  };
  const GotoCase cases[] = {
      {2, 7, false, u"b", 2},
      {1, 1, true, u"line1", 1},
      {5, 1, false, u"line5", 5},
      {2, 100, false, u"line4", 4},
      {3, 5, false, u"ne4", 4},  // a blank target line: the next non-blank line, at the
                                 // column
      {4, 1, true, u"line4", 4},
      {2, 9, true, u"c", 2},
  };
  for (const GotoCase& c : cases) {
    t_->GotoLine(c.line, c.column, c.skipBlanks);
    ASSERT_EQ(t_->NextToken(), TTokenKind::Identifier) << c.line;
    EXPECT_EQ(t_->TokenText(), c.token) << c.line << ":" << c.column;
    EXPECT_EQ(t_->LineNo(), c.lineNo) << c.line << ":" << c.column;
  }
  t_->GotoLine(0, 1, false);
  EXPECT_EQ(t_->NextToken(), TTokenKind::Identifier);
  EXPECT_EQ(t_->TokenText(), u"line1");
}

TEST_P(TokenizerGotoLine, RefusesNegativeAndMissingLines) {
  try {
    t_->GotoLine(-1, 1, false);
    FAIL() << "no exception";
  } catch (const ENoMoreTokens&) {
    // This handler stands before the one for EQoToolsException so that an ENoMoreTokens cannot be
    // caught there as a derived class. A negative line is a wrong argument, not a text that ran
    // out, and the two must stay distinguishable.
    FAIL() << "wrong class";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Illegal Line number");
  }
  // The text has five lines, so 6 is the first number that is missing and 99 one far beyond it.
  for (int line : {6, 99}) {
    try {
      t_->GotoLine(line, 1, false);
      FAIL() << "no exception";
    } catch (const ENoMoreTokens& e) {
      EXPECT_EQ(e.Message(), u"Tokenizer: Unable to locate line " + IntToStr(line));
    }
  }
}

// Runs each fixture test once per source and names the runs StringList and Text instead of by
// number.
INSTANTIATE_TEST_SUITE_P(Sources, TokenizerGotoLine, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "StringList" : "Text"; });

TEST(TokenizerBase, TextPositionCountsEveryKindOfLineEnd) {
  // One line end of each kind: CR LF counts as two characters, a lone LF or CR as one. Were the
  // pair counted as one, cd and the tokens after it would be found one place too early.
  const String text = u"ab\r\ncd\ne\rf  gh";
  TPascalTokenizer t(text);
  while (t.NextToken() != TTokenKind::End) {
    // TextPosition counts from 1 and points just behind the token, so less 1 it is the token's
    // zero-based end. For cd it is 7, giving 6, and two characters back is 4, where cd starts.
    const size_t at = t.TextPosition() - 1;  // after the token
    // Guards the subtraction in the next expectation, which is unsigned and would wrap to a huge
    // offset.
    ASSERT_GE(at, t.TokenText().size());
    EXPECT_EQ(text.substr(at - t.TokenText().size(), t.TokenText().size()), t.TokenText());
  }
  TStringList list;
  list.Add(u"x");
  TPascalTokenizer s(list);
  // A position in the text exists only over a text; a string list has lines but no text to count
  // in, so the call raises.
  EXPECT_THROW(s.TextPosition(), EInvalidCast);
}

// ---- marking ------------------------------------------------------------------------------

TEST(TokenizerMarking, RawAndJoinedMarks) {
  // The mark starts after the opening bracket, so it holds what follows it. With false the current
  // token, the closing bracket, is left out and the blank before it is trimmed. The skipped
  // comment is part of the mark although it never becomes a token, and the blank line adds nothing
  // to the joined text.
  TPascalTokenizer t(u"f(a,  { c\r\n  d }\r\n\r\n    b :Integer ) ;");
  t.SetSkipKinds({TTokenKind::Comment});
  t.NextToken();
  t.NextToken();  // (
  t.StartMark();
  while (!t.TokenIs(u")")) t.NextToken();
  // Lines are trimmed at their ends only.
  EXPECT_EQ(t.GetMarkedText(false), u"a,  { c d } b :Integer");
  EXPECT_FALSE(t.Marking());

  // Goes back to the a behind the bracket, so the same stretch can be marked again without a new
  // tokenizer.
  t.GotoLine(1, 3, false);
  t.StartMark();
  do {
    t.NextToken();
  } while (!t.TokenIs(u")"));
  EXPECT_EQ(t.GetMarkedText(true), u"a,  { c d } b :Integer )");

  t.GotoLine(1, 3, false);
  t.StartMark();
  t.NextToken();
  t.NextToken();
  t.NextToken();  // the comment is skipped but recorded
  EXPECT_EQ(t.TokenText(), u"b");
  // The raw mark keeps the line ends, including that of the blank line, and includes the current
  // token. The blanks in front of b are missing because moving to a new line goes straight to its
  // first character, while the indent within the comment is kept as part of the comment.
  EXPECT_EQ(t.GetMarkText(), u"a,  { c\r\n  d }\r\n\r\nb");
  try {
    // Taking the text has ended the mark, so a second request raises instead of giving the old
    // text again, and so does GetMarkedText.
    t.GetMarkText();
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Illegal use of Mark");
  }
  EXPECT_THROW(t.GetMarkedText(false), EQoToolsException);
}

TEST(TokenizerMarking, LineCommentsAreDroppedWhenARunIsJoined) {
  // Once the lines are joined, a line comment would swallow whatever came after it, so it is left
  // out. Two slashes inside a literal or a brace comment start no line comment and stay.
  TPascalTokenizer t(u"(a, // first\r\n b // second\r\n , 'x//y' {//z})");
  t.NextToken();
  t.StartMark();
  while (!t.TokenIs(u")")) t.NextToken();
  EXPECT_EQ(t.GetMarkedText(false), u"a, b , 'x//y' {//z}");

  // A C# directive also owns its whole line, so the #if line is dropped in the same way.
  TCSharpTokenizer c(u"(a,\r\n#if X\r\n b)");
  c.NextToken();
  c.StartMark();
  while (!c.TokenIs(u")")) c.NextToken();
  EXPECT_EQ(c.GetMarkedText(false), u"a, b");
}

TEST(TokenizerMarking, MultiLineVerbatimLiteralKeepsItsLineBreaks) {
  // The line ends belong to the literal's value here, so joining the lines would change it.
  // Reading such a literal turns RawMark on, and GetMarkedText then keeps the lines as they are,
  // trimming only the outer blanks. The next StartMark turns it off again.
  TCSharpTokenizer t(u"f(  @\"a\r\n  b\r\nc\" , 1)");
  t.SetNumberMode(true);
  t.NextToken();
  t.NextToken();
  t.StartMark();
  ASSERT_EQ(t.NextToken(), TTokenKind::Literal);
  EXPECT_EQ(t.TokenText(), u"@\"a\r\n  b\r\nc\"");
  EXPECT_TRUE(t.RawMark());
  t.NextToken();
  EXPECT_EQ(t.GetMarkedText(false), u"@\"a\r\n  b\r\nc\"");
  t.StartMark();
  EXPECT_FALSE(t.RawMark());
}

// The mark read in place gives the text GetMarkedText gives, for joined,
// commented and raw marks, with and without the current token.
TEST(TokenizerMarking, MarkedTextViewGivesTheJoinedTextInPlace) {
  struct Case {
    bool csharp;
    const Char* source;
    bool includeCurrent;
    const Char* expected;
  };
  const Case cases[] = {
      {false, u"f(a,  { c\r\n  d }\r\n\r\n    b :Integer ) ;", false, u"a,  { c d } b :Integer"},
      {false, u"f(a,  { c\r\n  d }\r\n\r\n    b :Integer ) ;", true, u"a,  { c d } b :Integer )"},
      {false, u"f(a, // first\r\n b // second\r\n , 'x//y' {//z})", false, u"a, b , 'x//y' {//z}"},
      {false, u"f(   x  \r\n\r\n  )", true, u"x )"},
      {false, u"f(a // only\r\n)", false, u"a"},
      {false, u"f()", false, u""},
      {true, u"f(a,\r\n#if X\r\n b)", false, u"a, b"},
      {true, u"f(  @\"a\r\n  b\r\nc\" , 1)", false, u"@\"a\r\n  b\r\nc\" , 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.source) << (c.includeCurrent ? " with the current token" : ""));
    // Reads both tokenizers over the same tokens and leaves the closing bracket current. The body
    // runs before the test because f() has that bracket as its first marked token; there the mark
    // is empty and the result is an empty string.
    const auto read = [](TQoBaseTokenizer& t, auto&& take) {
      t.NextToken();
      t.NextToken();  // (
      t.StartMark();
      do {
        t.NextToken();
      } while (!t.TokenIs(u")"));
      return take(t);
    };
    const auto viewOf = [&c](TQoBaseTokenizer& t) { return String(t.MarkedTextView(c.includeCurrent)); };
    const auto copyOf = [&c](TQoBaseTokenizer& t) { return t.GetMarkedText(c.includeCurrent); };
    // Two tokenizers over the same source, because taking the text ends the mark and one of them
    // could not be asked both ways.
    std::unique_ptr<TQoBaseTokenizer> first, second;
    if (c.csharp) {
      auto a = std::make_unique<TCSharpTokenizer>(c.source);
      auto b = std::make_unique<TCSharpTokenizer>(c.source);
      a->SetNumberMode(true);
      b->SetNumberMode(true);
      first = std::move(a);
      second = std::move(b);
    } else {
      first = std::make_unique<TPascalTokenizer>(c.source);
      second = std::make_unique<TPascalTokenizer>(c.source);
    }
    first->SetSkipKinds({TTokenKind::Comment});
    second->SetSkipKinds({TTokenKind::Comment});
    EXPECT_EQ(read(*first, viewOf), String(c.expected));
    EXPECT_FALSE(first->Marking());
    EXPECT_EQ(read(*second, copyOf), String(c.expected));
  }
}

// The view stays as it is while more tokens are read, until the next mark;
// a second read of the ended mark raises.
TEST(TokenizerMarking, MarkedTextViewStaysUntilTheNextMark) {
  // The joined text differs from the source, as the line end and the indent become one blank, so
  // the view cannot simply point into the source. It has to survive reading on to the end of the
  // text, second line included.
  TPascalTokenizer t(u"x := ( a ,\r\n   b ) + c;\r\nd e f");
  t.NextToken();
  t.NextToken();
  t.NextToken();  // (
  t.StartMark();
  while (!t.TokenIs(u")")) t.NextToken();
  const StringView view = t.MarkedTextView(false);
  EXPECT_EQ(view, u"a , b");
  while (t.NextToken() != TTokenKind::End) {
  }
  EXPECT_EQ(view, u"a , b");
  EXPECT_THROW(t.MarkedTextView(false), EQoToolsException);
  EXPECT_THROW(t.GetMarkedText(false), EQoToolsException);
}

TEST(TokenizerMarking, CommentsAreRecordedWhole) {
  // The comment mode shortens tokens only, not the mark: under Opener both block comments and the
  // line comment are still recorded in full, with the blanks and line ends between them, since
  // GetMarkText gives the raw stretch up to and including y.
  TPascalTokenizer t(u"x {a}  (*b\r\nc*) //d\r\ny");
  t.SetCommentTextMode(TCommentTextMode::Opener);
  t.SetSkipKinds({TTokenKind::Comment});
  t.NextToken();
  t.StartMark();
  t.NextToken();
  EXPECT_EQ(t.TokenText(), u"y");
  EXPECT_EQ(t.GetMarkText(), u" {a}  (*b\r\nc*) //d\r\ny");
}

// ---- free routines --------------------------------------------------------------------------

TEST(TokenizerRoutines, CreateLanguageTokenizer) {
  TStringList list;
  list.Add(u"a");
  // With a list given, the string is ignored and the list becomes the source. Without one, the
  // string is read, as the next case shows.
  auto cs = CreateLanguageTokenizer(&list, u"ignored", TSourceLanguageKind::lanCSharp);
  EXPECT_TRUE(dynamic_cast<TCSharpTokenizer*>(cs.get()));
  EXPECT_TRUE(dynamic_cast<TStringsText*>(&cs->Source()));
  // An undefined language falls back to Pascal. The result comes with number mode, tolerance and
  // whole comment texts already set, so the unclosed literal at the end gives an X token rather
  // than an exception.
  for (auto lang : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanUndefined}) {
    auto p = CreateLanguageTokenizer(nullptr, u"{ c } 1 'x", lang);
    EXPECT_TRUE(dynamic_cast<TPascalTokenizer*>(p.get()));
    EXPECT_TRUE(p->NumberMode());
    EXPECT_TRUE(p->TolerateInvalid());
    EXPECT_EQ(p->CommentTextMode(), TCommentTextMode::Whole);
    EXPECT_EQ(Render(*p), "[C { c }][N 1][X 'x]");
  }
}

// A blank goes unless the two neighbours would then read as something else. It stays in ( *p)
// since (* opens a comment, in > = and - - since those would join into one operator, and in 1
// .ToString since 1. would be an unfinished real. The line end after a line comment or a directive
// stays for the same reason. Runs of blanks shrink to one, and a text with an invalid token comes
// back unchanged.
TEST(TokenizerRoutines, NormalizeTokenSpacing) {
  struct NormCase {
    TSourceLanguageKind lang;
    const char16_t* text;
    const char16_t* expected;
  };
  const auto P = TSourceLanguageKind::lanPascal;
  const auto C = TSourceLanguageKind::lanCSharp;
  const NormCase cases[] = {
      {P, u"x := 1 + 2 ;", u"x:=1+2;"},
      {P, u"a     b\t\tc", u"a b c"},
      {P, u"x:=1", u"x:=1"},
      {P, u"x = 1e+3 ;", u"x=1e+3;"},
      {P, u"f( 1 , 'a' 'b' , x )", u"f(1,'a' 'b',x)"},
      {P, u"a 1 $F b", u"a 1 $F b"},
      {P, u"a // c\r\n + b", u"a// c\r\n+b"},
      {P, u"a { c\r\n d } + b", u"a{ c\r\n d }+b"},
      {P, u"( *p)", u"( *p)"},
      {P, u"a > = b", u"a> =b"},
      {P, u"x := 'abc", u"x := 'abc"},
      {P, u"  \r\n ", u""},
      {C, u"x - -1", u"x- -1"},
      {C, u"a + + b & & c", u"a+ +b& &c"},
      {C, u"a < < = b", u"a< < =b"},
      {C, u"#if X\r\n y", u"#if X\r\ny"},
      {C, u"1 . ToString ( )", u"1 .ToString()"},
      {C, u"a / / b", u"a/ /b"},
  };
  for (const NormCase& c : cases) {
    EXPECT_EQ(ToUtf8(NormalizeTokenSpacing(c.text, c.lang)), ToUtf8(c.expected)) << ToUtf8(c.text);
  }
}

// Spacing never counts, except where it separates tokens: a b differs from ab. Pascal ignores case
// in names and comments but not in literals, while C# compares exactly. A text that is the start
// of the other is not equal to it, two texts without tokens are, and an unclosed literal is
// compared like other tokens.
TEST(TokenizerRoutines, SameTokens) {
  struct SameCase {
    const char16_t* a;
    const char16_t* b;
    bool pascal, csharp;
  };
  const SameCase cases[] = {
      {u"x := Foo ( a ) ;", u"X:=foo(A);", true, false},
      {u"x:=foo(a);", u"x := foo ( a ) ;", true, true},
      {u"a b", u"ab", false, false},
      {u"s := 'abc'", u"s := 'ABC'", false, false},
      {u"{ note }", u"{ NOTE }", true, false},
      {u"a; b", u"a; b; c", false, false},
      {u"", u"  \r\n", true, true},
      {u"x 'open", u"x 'open", true, true},
  };
  for (const SameCase& c : cases) {
    EXPECT_EQ(SameTokens(c.a, c.b, TSourceLanguageKind::lanPascal), c.pascal) << ToUtf8(c.a) << " | " << ToUtf8(c.b);
    EXPECT_EQ(SameTokens(c.a, c.b, TSourceLanguageKind::lanCSharp), c.csharp) << ToUtf8(c.a) << " | " << ToUtf8(c.b);
  }
}

// Blanks outside the delimiters go and those inside stay. A missing closer is accepted, so an
// unclosed comment still yields its text. In (*) the star would serve both opener and closer, and
// the result is empty. A lone brace is refused although a lone (* is accepted, and a half opener
// such as ( or / is no comment.
TEST(TokenizerRoutines, StripCommentDelimiters) {
  struct StripCase {
    const char16_t* text;
    bool ok;
    const char16_t* result;
  };
  const StripCase cases[] = {
      {u"  { note }  ", true, u" note "},
      {u"(* note *)", true, u" note "},
      {u"// note", true, u" note"},
      {u"/* note */", true, u" note "},
      {u"{ open", true, u" open"},
      {u"(*", true, u""},
      {u"{", false, u""},
      {u"(", false, u"("},
      {u"/", false, u"/"},
      {u"note", false, u"note"},
      {u"", false, u""},
      {u"(*)", true, u""},
  };
  for (const StripCase& c : cases) {
    String s = c.text;
    EXPECT_EQ(StripCommentDelimiters(s), c.ok) << ToUtf8(c.text);
    // The text is compared only where stripping succeeded; in the refused rows the result column
    // is not checked.
    if (c.ok) {
      EXPECT_EQ(ToUtf8(s), ToUtf8(c.result)) << ToUtf8(c.text);
    }
  }
}

// ---- robustness --------------------------------------------------------------------------------

// Every token consumes at least one character, so no input can make more
// tokens than it has characters.
TEST(TokenizerRobustness, GarbageTokenizesToTheEnd) {
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same texts in every
  // run, so a failing round can be repeated. The shift drops the low bits, which vary least in a
  // generator of this form.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // Characters that open, close or continue a token, plus line ends, NUL, surrogates and 0xFFFF.
  // Evenly drawn characters would seldom put two of these side by side.
  const Char interesting[] = {u'\'', u'"',  u'#',   u'$',   u'{',   u'}', u'(', u'*',  u')',  u'/',
                              u'@',  u'&',  u'.',   u'e',   u'x',   u'0', u'9', u'\\', u'\r', u'\n',
                              u' ',  u'\0', 0xD800, 0xDFFF, 0xFFFF, u'<', u'>', u'='};
  // The modes below depend on the round by 2, 3, 4 and 5, so their combinations repeat every 60
  // rounds and 600 rounds run each of them on ten different texts. Asm mode falls on odd rounds
  // and so runs without number mode, ampersand escapes on even ones and so with it.
  for (int round = 0; round < 600; ++round) {
    String text;
    const size_t len = next() % 120;
    for (size_t i = 0; i < len; ++i) {
      // The lowest bit chooses between the list and a plain 16-bit value, and the remaining bits
      // pick the character.
      const std::uint32_t r = next();
      text += (r & 1) ? interesting[(r >> 1) % std::size(interesting)] : static_cast<Char>((r >> 1) & 0xFFFF);
    }
    std::vector<std::unique_ptr<TQoBaseTokenizer>> tokenizers;
    tokenizers.push_back(std::make_unique<TPascalTokenizer>(text));
    tokenizers.push_back(std::make_unique<TCSharpTokenizer>(text));
    tokenizers.push_back(std::make_unique<TPlainTextTokenizer>(text));
    for (auto& t : tokenizers) {
      t->SetTolerateInvalid(true);
      t->SetNumberMode(round % 2 == 0);
      t->SetCommentTextMode(static_cast<TCommentTextMode>(round % 3));
      t->SetTrackComments(true);
      if (round % 5 == 0) t->StartMark();
      if (auto* p = dynamic_cast<TPascalTokenizer*>(t.get())) {
        p->SetAsmMode(round % 4 == 1);
        p->SetAmpersandEscapes(round % 4 == 2);
      }
      size_t count = 0;
      while (t->NextToken() != TTokenKind::End) {
        ASSERT_FALSE(t->TokenText().empty());
        // The bound also ends the test if a scanner stops advancing: the count passes the length
        // of the text and the assertion leaves the loop. For an empty text even one token fails.
        ASSERT_LE(++count, text.size());
      }
      // The result is not compared; the mark only has to be taken without an exception, with and
      // without the current token, after a garbage text has run to its end.
      if (t->Marking()) t->GetMarkedText(round % 2 == 0);
    }
    NormalizeTokenSpacing(text, TSourceLanguageKind::lanPascal);
    NormalizeTokenSpacing(text, TSourceLanguageKind::lanCSharp);
    // A text must equal itself even when it holds invalid tokens.
    EXPECT_TRUE(SameTokens(text, text, TSourceLanguageKind::lanCSharp));
  }
}

}  // namespace
}  // namespace qor

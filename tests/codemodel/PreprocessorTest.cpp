// The conditional-compilation preprocessor: the compiler context (defines,
// switches, the CompilerSwitches text), $IF expressions, conditional and
// switch directives, and include files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Preprocessor.h"
#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {
namespace {

// Converts to a narrow UTF-8 string, so that assertions compare against plain literals and a
// failing one prints readable text instead of a list of 16-bit units.
std::string U8(const String& s) { return ToUtf8(s); }

// What one preprocessing run yields. The errors are kept in full, with position and quoted source
// line; Messages cuts them down when a test cares only about the wording.
struct RunResult {
  String tokens;  // the returned token texts, joined by one blank
  std::vector<String> errors;
};

// Preprocesses text with the given defines (";"-joined) and version index,
// collecting errors through OnError.
RunResult Preprocess(StringView text, StringView defines = u"", int version = kDefaultCompilerVersion,
                     const TPreprocessorIncludeEvent& onInclude = {}) {
  TPascalPreprocessor pre(text);
  TCompilerContext context;
  context.SetDefines(defines);
  context.SetCompilerVersion(version);
  // SetContext takes a copy, so the context has to be complete at this point; defines or a version
  // set on it afterwards would not reach the preprocessor.
  pre.SetContext(context);
  RunResult r;
  // Setting OnError also changes the control flow: the preprocessor reports the problem and goes
  // on reading. Without it the same problem raises ECompilationConditionError, so the error rows
  // of the tables depend on this line.
  pre.OnError = [&](const String& m) { r.errors.push_back(m); };
  // With the default empty handler an include directive is not expanded but comes back as an
  // ordinary token.
  pre.OnInclude = onInclude;
  while (pre.NextToken() != TTokenKind::End) {
    // The blank goes between tokens and not after the last. It does not reflect the source
    // spacing: "{$DEFINE X}{$IFDEF X} yes {$ENDIF}" gives "{$DEFINE X} yes", although no blank
    // follows the first directive in the input.
    if (!r.tokens.empty()) r.tokens += u' ';
    r.tokens += pre.TokenText();
  }
  return r;
}

// The message part of an error (before " at line").
String MessageOf(const String& full) {
  const std::size_t at = full.find(u" at line ");
  // A message without a position part is passed through whole, so the caller need not know which
  // kind it has.
  return at == String::npos ? full : full.substr(0, at);
}

// Joins the shortened messages in the order they were reported. A run without errors gives an
// empty string, which is how the tables write "no error expected".
String Messages(const RunResult& r) {
  String s;
  for (const String& e : r.errors) {
    if (!s.empty()) s += u" | ";
    s += MessageOf(e);
  }
  return s;
}

// ---- directive tables ---------------------------------------------------------------

struct DirectiveCase {
  const char* name;
  const Char* text;
  const Char* defines;
  // An index into kCompilerVersions, not a compiler number: 8 means the entry with number 18.5,
  // and 10 the one that defines VER200.
  int version;
  const Char* tokens;  // expected returned tokens
  const Char* errors;  // expected messages joined by " | "
};

// Rows worth tracing: "if precedence" has A alone defined, so "A or B and C" is true because "and"
// binds tighter; read left to right it would be false. "ifopt A never plus" prints nothing since A
// defaults to 8, which is neither the 1 that "+" asks for nor the 0 of "-". "CompilerVersion
// relations at 8" compares with 18.5, so "<18.5" and ">19" fail and b, c and d remain. Expressions
// that cannot be parsed select the ELSE branch and report no error.
const DirectiveCase kConditionalCases[] = {
    // IFDEF / IFNDEF / ELSE: only the active branch, never the conditionals
    {"ifdef defined", u"{$IFDEF A} x {$ELSE} y {$ENDIF} z", u"A", 8, u"x z", u""},
    {"ifdef undefined", u"{$IFDEF A} x {$ELSE} y {$ENDIF} z", u"", 8, u"y z", u""},
    {"ifdef ignores case", u"{$ifdef a} x {$else} y {$endif}", u"A", 8, u"x", u""},
    {"ifndef", u"{$IFNDEF A} x {$ELSE} y {$ENDIF}", u"", 8, u"x", u""},
    {"ifndef defined", u"{$IFNDEF A} x {$ELSE} y {$ENDIF}", u"A", 8, u"y", u""},
    {"second else excludes", u"{$IFDEF A} x {$ELSE} y {$ELSE} z {$ENDIF}", u"", 8, u"y", u""},
    {"paren-star directives", u"(*$IFDEF A*) x (*$ELSE*) y (*$ENDIF*)", u"A", 8, u"x", u""},
    {"text after the symbol", u"{$IFDEF A some words} x {$ENDIF A}", u"A", 8, u"x", u""},
    // nesting is followed in excluded code
    {"nested in excluded", u"{$IFDEF NO} a {$IFDEF A} b {$ELSE} c {$ENDIF} d {$ELSE} e {$ENDIF} f", u"A", 8, u"e f",
     u""},
    {"nested active", u"{$IFDEF A} a {$IFDEF B} b {$ELSE} c {$ENDIF} d {$ENDIF}", u"A", 8, u"a c d", u""},
    {"deep nesting", u"{$IFDEF A}{$IFDEF A}{$IFDEF A}{$IFDEF NO} x {$ELSE} y {$ENDIF}{$ENDIF}{$ENDIF}{$ENDIF}", u"A", 8,
     u"y", u""},
    // DEFINE / UNDEF apply in active code only and are returned there
    {"define in excluded", u"{$IFDEF NO}{$DEFINE X}{$ENDIF}{$IFDEF X} yes {$ELSE} no {$ENDIF}", u"", 8, u"no", u""},
    {"define in active", u"{$DEFINE X}{$IFDEF X} yes {$ENDIF}", u"", 8, u"{$DEFINE X} yes", u""},
    {"undef", u"{$UNDEF A}{$IFDEF A} yes {$ELSE} no {$ENDIF}", u"A", 8, u"{$UNDEF A} no", u""},
    {"undef in excluded", u"{$IFNDEF A}{$UNDEF A}{$ENDIF}{$IFDEF a} yes {$ENDIF}", u"A", 8, u"yes", u""},
    {"define without a name", u"{$DEFINE} x", u"", 8, u"{$DEFINE} x", u""},
    // implicit symbols
    {"win32 in lower case", u"{$IFDEF win32} w {$ENDIF}", u"", 8, u"w", u""},
    {"mswindows and cpu386", u"{$IFDEF MSWINDOWS}{$IFDEF CPU386} w {$ENDIF}{$ENDIF}", u"", 8, u"w", u""},
    {"VER185 at 8", u"{$IFDEF VER185} a {$ENDIF}{$IFDEF VER180} b {$ENDIF}{$IFDEF VER200} c {$ENDIF}", u"", 8, u"a b",
     u""},
    {"VER200 at 10", u"{$IFDEF VER185} a {$ENDIF}{$IFDEF VER200} c {$ENDIF}{$IFDEF UNICODE} u {$ENDIF}", u"", 10,
     u"c u", u""},
    {"CLR at 9", u"{$IFDEF CLR} c {$ENDIF}{$IFDEF VER190} v {$ENDIF}{$IFDEF UNICODE} u {$ENDIF}", u"", 9, u"c v", u""},
    {"no CONDITIONALEXPRESSIONS at 2", u"{$IFDEF CONDITIONALEXPRESSIONS} c {$ENDIF}", u"", 2, u"", u""},
    {"CONDITIONALEXPRESSIONS at 3", u"{$IFDEF CONDITIONALEXPRESSIONS} c {$ENDIF}", u"", 3, u"c", u""},
    // IF / ELSEIF / IFEND
    {"if defined and not", u"{$IF Defined(A) and not Defined(B)} t {$ELSE} f {$IFEND}", u"A", 8, u"t", u""},
    {"if defined and not, B too", u"{$IF Defined(A) and not Defined(B)} t {$ELSE} f {$IFEND}", u"A;B", 8, u"f", u""},
    {"if parentheses", u"{$IF (Defined(A) or Defined(B)) and Defined(C)} t {$ELSE} f {$IFEND}", u"A", 8, u"f", u""},
    {"if precedence", u"{$IF Defined(A) or Defined(B) and Defined(C)} t {$ELSE} f {$IFEND}", u"A", 8, u"t", u""},
    {"if not parenthesised", u"{$IF not (Defined(A) or Defined(B))} t {$ELSE} f {$IFEND}", u"B", 8, u"f", u""},
    {"if blanks inside defined", u"{$IF defined ( A ) } t {$IFEND}", u"A", 8, u"t", u""},
    {"if True", u"{$IF True} t {$IFEND}{$IF true and not FALSE} u {$IFEND}", u"", 8, u"t u", u""},
    {"if unknown atom is false", u"{$IF RTLVersion >= 1} t {$ELSE} f {$IFEND}", u"", 8, u"f", u""},
    {"if malformed is false", u"{$IF Defined(A) and} t {$ELSE} f {$IFEND}", u"A", 8, u"f", u""},
    {"if missing parenthesis is false", u"{$IF (Defined(A)} t {$ELSE} f {$IFEND}", u"A", 8, u"f", u""},
    {"CompilerVersion >= 20 at 8", u"{$IF CompilerVersion >= 20} t {$ELSE} f {$IFEND}", u"", 8, u"f", u""},
    {"CompilerVersion >= 20 at 10", u"{$IF CompilerVersion >= 20} t {$ELSE} f {$IFEND}", u"", 10, u"t", u""},
    {"CompilerVersion = 18.5 at 9", u"{$IF CompilerVersion = 18.5} t {$ELSE} f {$IFEND}", u"", 9, u"t", u""},
    {"CompilerVersion relations at 8",
     u"{$IF CompilerVersion<18.5} a {$IFEND}{$IF CompilerVersion<=18.5} b {$IFEND}{$IF CompilerVersion<>18} c "
     u"{$IFEND}{$IF CompilerVersion>18} d {$IFEND}{$IF CompilerVersion>19} e {$IFEND}",
     u"", 8, u"b c d", u""},
    {"CompilerVersion against 0 is false", u"{$IF CompilerVersion > 0} t {$ELSE} f {$IFEND}", u"", 8, u"f", u""},
    {"CompilerVersion unreadable is false", u"{$IF CompilerVersion > X} t {$ELSE} f {$IFEND}", u"", 8, u"f", u""},
    {"elseif first", u"{$IF Defined(A)} a {$ELSEIF Defined(B)} b {$ELSEIF Defined(C)} c {$ELSE} d {$IFEND}", u"A;B;C",
     8, u"a", u""},
    {"elseif second", u"{$IF Defined(A)} a {$ELSEIF Defined(B)} b {$ELSEIF Defined(C)} c {$ELSE} d {$IFEND}", u"B;C", 8,
     u"b", u""},
    {"elseif third", u"{$IF Defined(A)} a {$ELSEIF Defined(B)} b {$ELSEIF Defined(C)} c {$ELSE} d {$IFEND}", u"C", 8,
     u"c", u""},
    {"elseif none", u"{$IF Defined(A)} a {$ELSEIF Defined(B)} b {$ELSEIF Defined(C)} c {$ELSE} d {$IFEND}", u"", 8,
     u"d", u""},
    {"elseif in excluded code", u"{$IFDEF NO}{$IF Defined(A)} a {$ELSEIF Defined(B)} b {$IFEND} x {$ELSE} y {$ENDIF}",
     u"B", 8, u"y", u""},
    {"if spanning lines", u"{$IF Defined(A)\r\n  and Defined(B)} t {$ELSE} f {$IFEND}", u"A;B", 8, u"t", u""},
    // IF, ELSEIF and IFEND need index 3: below it they are ordinary directives
    {"if below index 3", u"{$IF True} a {$IFEND}", u"", 2, u"{$IF True} a {$IFEND}", u""},
    // IFOPT: the byte must be 1 for "+" and 0 for "-"
    {"ifopt default off", u"{$IFOPT R+} r {$ELSE} n {$ENDIF}", u"", 8, u"n", u""},
    {"ifopt default on", u"{$IFOPT C+} c {$ENDIF}{$IFOPT c-} x {$ENDIF}", u"", 8, u"c", u""},
    {"ifopt A never plus", u"{$IFOPT A+} p {$ENDIF}{$IFOPT A-} m {$ENDIF}", u"", 8, u"", u""},
    {"ifopt after a switch", u"{$R+}{$IFOPT R+} r {$ENDIF}", u"", 8, u"{$R+} r", u""},
    {"switch in excluded code", u"{$IFDEF NO}{$R+}{$ENDIF}{$IFOPT R+} r {$ELSE} n {$ENDIF}", u"", 8, u"n", u""},
    {"switch list", u"{$A1,B+,R+}{$IFOPT B+}{$IFOPT R+} br {$ENDIF}{$ENDIF}", u"", 8, u"{$A1,B+,R+} br", u""},
    {"long switch name", u"{$RANGECHECKS ON}{$IFOPT R+} r {$ENDIF}{$BOOLEVAL off}{$IFOPT B-} b {$ENDIF}", u"", 8,
     u"{$RANGECHECKS ON} r {$BOOLEVAL off} b", u""},
    {"long switch in excluded code", u"{$IFDEF NO}{$RANGECHECKS ON}{$ENDIF}{$IFOPT R-} off {$ENDIF}", u"", 8, u"off",
     u""},
    // errors (processing goes on with OnError set)
    {"if closed by endif", u"{$IF True} a {$ENDIF} b", u"", 8, u"a b", u"Unmatched conditional define"},
    {"if closed by ifend", u"{$IF True} a {$IFEND} b", u"", 8, u"a b", u""},
    {"ifdef closed by ifend", u"{$IFDEF NO} a {$IFEND} b", u"", 8, u"b", u"Unmatched conditional define"},
    {"endif without frame", u"a {$ENDIF} b", u"", 8, u"a b", u"Unmatched conditional define"},
    {"ifend without frame", u"a {$IFEND} b", u"", 8, u"a b", u"Unmatched conditional define"},
    {"else without frame", u"a {$ELSE} b", u"", 8, u"a b", u"Unmatched ELSE"},
    {"elseif without frame", u"a {$ELSEIF True} b", u"", 8, u"a b", u"Unmatched ELSEIF"},
    {"elseif after ifdef", u"{$IFDEF NO} a {$ELSEIF True} b {$ENDIF} c", u"", 8, u"b c", u"Unmatched ELSEIF"},
    {"bad ifdef", u"{$IFDEF} a {$ELSE} b {$ENDIF}", u"", 8, u"b", u"Bad IFDEF condition"},
    {"bad ifdef number", u"{$IFDEF 3DNOW} a {$ENDIF} b", u"", 8, u"b", u"Bad IFDEF condition"},
    {"bad ifndef", u"{$IFNDEF} a {$ELSE} b {$ENDIF}", u"", 8, u"b", u"Bad IFNDEF condition"},
    {"bad ifopt letter", u"{$IFOPT RR+} a {$ENDIF} b", u"", 8, u"b", u"Bad IFOPT condition"},
    {"bad ifopt sign", u"{$IFOPT R} a {$ENDIF} b", u"", 8, u"b", u"Bad IFOPT condition"},
    {"bad ifopt digit", u"{$IFOPT 1+} a {$ENDIF} b", u"", 8, u"b", u"Bad IFOPT condition"},
    {"errors in excluded code too", u"{$IFDEF NO}{$IFDEF}{$ENDIF}{$ENDIF}{$ENDIF} b", u"", 8, u"b",
     u"Bad IFDEF condition | Unmatched conditional define"},
    // everything else passes through
    {"other directives returned", u"{$MODE DELPHI} x {$R *.res}", u"", 8, u"{$MODE DELPHI} x {$R *.res}", u""},
    {"short directives returned", u"{$} {$A} {$AB}", u"", 8, u"{$} {$A} {$AB}", u""},
    {"other directives excluded", u"{$IFDEF NO}{$MODE DELPHI}{$ENDIF} x", u"", 8, u"x", u""},
    {"comments pass", u"{$IFDEF A} { c } x {$ENDIF}", u"A", 8, u"{ x", u""},
    {"unterminated directive is an invalid token", u"x {$IFDEF A", u"", 8, u"x {$IFDEF A", u""},
};

TEST(PreprocessorDirectiveTest, Table) {
  for (const DirectiveCase& c : kConditionalCases) {
    // Adds the row name to each failure message; without it a failure inside the loop would not
    // tell which row it belongs to.
    SCOPED_TRACE(c.name);
    const RunResult r = Preprocess(c.text, c.defines, c.version);
    EXPECT_EQ(U8(r.tokens), U8(c.tokens));
    // Compared for each row, so the rows with an empty last column also check that nothing was
    // reported.
    EXPECT_EQ(U8(Messages(r)), U8(c.errors));
  }
}

// Line and column count from 1: in "  x; {$ELSE} y" two blanks, "x", ";" and another blank fill
// columns 1 to 5, which puts the brace at 6. After the position the message quotes the whole
// source line, not just the directive.
TEST(PreprocessorDirectiveTest, ErrorMessageCarriesPositionAndLine) {
  const RunResult r = Preprocess(u"begin\r\n  x; {$ELSE} y\r\nend");
  // An ASSERT rather than an EXPECT, because the next line indexes the vector and must not run
  // when it is empty.
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(U8(r.errors[0]), "Unmatched ELSE at line 2; column 6\r\n  x; {$ELSE} y");
}

TEST(PreprocessorDirectiveTest, DirectiveSpanningLinesIsReportedOnItsLastLine) {
  const RunResult r = Preprocess(u"a\r\n{$IFOPT\r\n   R} b {$ENDIF} c");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(U8(r.errors[0]), "Bad IFOPT condition at line 3; column 1\r\n   R} b {$ENDIF} c");
}

TEST(PreprocessorDirectiveTest, WithoutHandlerAnErrorRaises) {
  TPascalPreprocessor pre(u"x {$ENDIF} y");
  // The first token is delivered normally: the text is processed as it is read, so the bad
  // directive raises on the call that reaches it and not in the constructor.
  EXPECT_EQ(pre.NextToken(), TTokenKind::Identifier);
  try {
    pre.NextToken();
    // Reached only when NextToken returned normally; without it the test would pass even if no
    // exception came.
    FAIL() << "no exception";
  } catch (const ECompilationConditionError& e) {
    EXPECT_EQ(U8(e.Message()), "Unmatched conditional define at line 1; column 3\r\nx {$ENDIF} y");
  }
}

TEST(PreprocessorDirectiveTest, SwitchListsAndLongNamesSetTheContext) {
  struct Case {
    const Char* text;
    Char letter;
    int value;
  };
  // Each row starts from default switches, among them A8, C+, D+, Q-, YD and Z1, so a row for
  // something that is not a switch expects the default to survive: "{$Z8}" leaves Z at 1. In
  // "{$B+,C?,D-}" the list stops at "C?", so D keeps its 1. The 68 for "{$YD}" is the character
  // code of the letter D. The long forms replace sizes they do not accept: "{$ALIGN 16}" gives 8
  // and "{$MINENUMSIZE 8}" gives 4.
  const Case cases[] = {
      {u"{$A4}", u'A', 4},
      {u"{$A+}", u'A', 8},
      {u"{$A-}", u'A', 1},
      {u"{$A2}", u'A', 2},
      {u"{$a1}", u'A', 1},
      {u"{$A3}", u'A', 8},  // not a switch
      {u"{$Z4}", u'Z', 4},
      {u"{$Z+}", u'Z', 4},
      {u"{$Z-}", u'Z', 1},
      {u"{$Z2}", u'Z', 2},
      {u"{$Z8}", u'Z', 1},  // not a switch
      {u"{$YD}", u'Y', 68},
      {u"{$Y+}", u'Y', 1},
      {u"{$Y-}", u'Y', 0},
      {u"{$Y-,YQ}", u'Y', 0},  // Y with another character keeps Y
      {u"{$B+,C-}", u'C', 0},
      {u"{$B+,C-}", u'B', 1},
      {u"{$B+ ,C-}", u'C', 1},    // the list ends where no comma follows
      {u"{$B+,C?,D-}", u'D', 1},  // and at the first thing that is not a switch
      {u"{$ALIGN ON}", u'A', 8},
      {u"{$ALIGN OFF}", u'A', 1},
      {u"{$ALIGN 2}", u'A', 2},
      {u"{$ALIGN 16}", u'A', 8},
      {u"{$ALIGN 3}", u'A', 8},
      {u"{$MINENUMSIZE 8}", u'Z', 4},
      {u"{$MINENUMSIZE ON}", u'Z', 4},
      {u"{$MINENUMSIZE 2}", u'Z', 2},
      {u"{$minenumsize off}", u'Z', 1},
      {u"{$RANGECHECKS ON}", u'R', 1},
      {u"{$LONGSTRINGS OFF}", u'H', 0},
      {u"{$REFERENCEINFO ON}", u'Y', 1},
      {u"{$TYPEINFO ON}", u'M', 1},
      {u"{$OVERFLOWCHECKS 1}", u'Q', 0},  // only ON and OFF
      {u"(*$R+*)", u'R', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    TPascalPreprocessor pre(c.text);
    // Switches take effect while their directive is being read, so the text must be read to its
    // end before the context is inspected. The tokens themselves do not matter here.
    while (pre.NextToken() != TTokenKind::End) {
    }
    EXPECT_EQ(pre.Context().GetSwitch(c.letter), c.value);
  }
}

TEST(PreprocessorDirectiveTest, AmpersandEscapesFollowTheVersion) {
  // The version index of the context decides whether "&begin" is one identifier.
  EXPECT_EQ(U8(Preprocess(u"&begin", u"", 8).tokens), "&begin");
  // At index 3 the ampersand is a token of its own, and the blank that Preprocess puts between
  // tokens makes the split visible.
  EXPECT_EQ(U8(Preprocess(u"&begin", u"", 3).tokens), "& begin");
}

// The helpers that read several tokens must also work on the filtered stream. "Junk," is gone
// before the name starts, and the excluded ".Bad" in the middle of the name does not end it, so
// the parts join to "System.SysUtils".
TEST(PreprocessorDirectiveTest, FilteredStreamReading) {
  TPascalPreprocessor pre(u"uses {$IFDEF NO} Junk, {$ENDIF} System {$IFDEF NO}.Bad{$ENDIF}.SysUtils; x");
  EXPECT_TRUE(pre.NextIdent());
  String name;
  EXPECT_TRUE(pre.ReadQualifiedIdent(name));
  EXPECT_EQ(U8(name), "System.SysUtils");
  // ReadQualifiedIdent stops with the first token after the name as the current one, so a caller
  // can test the delimiter without reading on.
  EXPECT_EQ(U8(pre.TokenText()), ";");
  EXPECT_TRUE(pre.NextIdent());
  // NextTokenIs moves forward even when the answer is false: the current token is the end of the
  // text afterwards, no longer "x".
  EXPECT_FALSE(pre.NextTokenIs(u";"));
  EXPECT_EQ(pre.TokenKind(), TTokenKind::End);
}

// Skipped kinds are withheld from the caller but still processed. The DEFINE is not returned, yet
// it makes X known in time for the following IFDEF, which is why "a" comes through.
TEST(PreprocessorDirectiveTest, SkipKindsApplyToTheFilteredStreamOnly) {
  TPascalPreprocessor pre(u"{ c } {$DEFINE X} {$IFDEF X} a {$ENDIF} // d");
  pre.SetSkipKinds({TTokenKind::Comment, TTokenKind::Directive});
  EXPECT_EQ(pre.NextToken(), TTokenKind::Identifier);
  EXPECT_EQ(U8(pre.TokenText()), "a");
  EXPECT_EQ(pre.NextToken(), TTokenKind::End);
  EXPECT_TRUE(pre.Context().IsDefined(u"x"));
}

TEST(PreprocessorDirectiveTest, ManyFramesStayLinear) {
  // 100000 nested frames and their closers: a quadratic condition stack
  // would take minutes here.
  String text;
  for (int i = 0; i < 100000; ++i) text += u"{$IFDEF A}";
  text += u" x ";
  for (int i = 0; i < 100000; ++i) text += u"{$ENDIF}";
  EXPECT_EQ(U8(Preprocess(text, u"A").tokens), "x");
  // Without A the outermost frame excludes everything, but the inner IFDEFs must still be counted;
  // otherwise the first ENDIF would close the outer frame and the remaining ones would be
  // unmatched.
  EXPECT_EQ(U8(Preprocess(text, u"").tokens), "");
}

// ---- $IF expressions -----------------------------------------------------------------

struct ExpressionRun {
  bool result = false;
  bool hasError = false;
  String error;
  std::vector<String> atoms;  // the atoms OnAtom saw, in order
};

// Evaluates an expression in which exactly the listed atoms are true. The comparison is exact,
// including case, so the names must be written as the evaluator passes them on: without blanks,
// "CompilerVersion >= 20" becoming "CompilerVersion>=20".
ExpressionRun Evaluate(StringView expression, const std::vector<String>& trueAtoms) {
  TPascalTokenizer tokenizer(expression);
  tokenizer.SetNumberMode(true);
  TBooleanExpressionEvaluator evaluator(tokenizer);
  ExpressionRun r;
  evaluator.OnAtom = [&](const String& atom) {
    // Recorded before the lookup, so atoms that turn out false are listed as well.
    r.atoms.push_back(atom);
    for (const String& t : trueAtoms) {
      if (t == atom) return true;
    }
    return false;
  };
  // Must come before the two reads below, which describe the evaluation just made.
  r.result = evaluator.Evaluate();
  r.hasError = evaluator.HasError();
  r.error = evaluator.ErrorMessage();
  return r;
}

TEST(BooleanExpressionEvaluatorTest, Table) {
  struct Case {
    const Char* expression;
    std::vector<String> trueAtoms;
    bool result;
    const Char* error;
  };
  // "A or B and C" and "(A or B) and C" differ only in the parentheses; with A alone true the
  // first is true and the second false. An atom may hold parentheses and commas of its own, as
  // "Foo(1, (2))" shows. In the malformed rows an error outweighs the operands: "A or or B" is
  // false although A is true, and "A)" fails because a token is left over after a complete
  // expression.
  const Case cases[] = {
      {u"A", {u"A"}, true, u""},
      {u"A", {}, false, u""},
      {u"not A", {}, true, u""},
      {u"NOT NOT A", {u"A"}, true, u""},
      {u"A and B", {u"A"}, false, u""},
      {u"A AND B", {u"A", u"B"}, true, u""},
      {u"A or B", {u"B"}, true, u""},
      {u"A or B and C", {u"A"}, true, u""},
      {u"(A or B) and C", {u"A"}, false, u""},
      {u"not (A or B)", {}, true, u""},
      {u"((A))", {u"A"}, true, u""},
      {u"Defined ( X ) and Y", {u"Defined(X)", u"Y"}, true, u""},
      {u"A B", {u"AB"}, true, u""},  // tokens up to the next operator are one atom
      {u"CompilerVersion >= 20", {u"CompilerVersion>=20"}, true, u""},
      {u"Foo(1, (2)) or X", {u"Foo(1,(2))"}, true, u""},
      // malformed: false, with the error
      {u"(A", {u"A"}, false, u"\")\" expected"},
      {u"A)", {u"A"}, false, u"incomplete expression"},
      {u"", {}, false, u"incomplete expression"},
      {u"A and", {u"A"}, false, u"incomplete expression"},
      {u"not", {}, false, u"incomplete expression"},
      {u"A or or B", {u"A"}, false, u"incomplete expression"},
      {u"()", {}, false, u"incomplete expression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.expression));
    const ExpressionRun r = Evaluate(c.expression, c.trueAtoms);
    EXPECT_EQ(r.result, c.result);
    // Compares the flag with whether the row names an error; an empty string, whose first
    // character is the terminator, stands for success.
    EXPECT_EQ(r.hasError, *c.error != 0);
    EXPECT_EQ(U8(r.error), U8(c.error));
  }
}

// There is no short circuit: in "A or B" the result is settled once A is true, yet B is still
// passed to the handler. A handler therefore sees the atoms in source order, and one with side
// effects or a possible failure must expect calls whose answer cannot change the result.
TEST(BooleanExpressionEvaluatorTest, BothOperandsAreAlwaysEvaluated) {
  ExpressionRun r = Evaluate(u"A or B", {u"A"});
  EXPECT_TRUE(r.result);
  EXPECT_EQ(r.atoms, (std::vector<String>{u"A", u"B"}));
  r = Evaluate(u"A and B and C", {});
  EXPECT_FALSE(r.result);
  EXPECT_EQ(r.atoms, (std::vector<String>{u"A", u"B", u"C"}));
}

// A missing handler is not an error. A counts as false, so "not A" is true.
TEST(BooleanExpressionEvaluatorTest, WithoutHandlerAtomsAreFalse) {
  TPascalTokenizer tokenizer(u"not A");
  TBooleanExpressionEvaluator evaluator(tokenizer);
  EXPECT_TRUE(evaluator.Evaluate());
  EXPECT_FALSE(evaluator.HasError());
}

// The exception does not leave Evaluate; its message becomes the error text. Using "not A"
// matters: if the failed atom were merely counted as false, the result would be true.
TEST(BooleanExpressionEvaluatorTest, AHandlerThatRaisesMakesTheExpressionFalse) {
  TPascalTokenizer tokenizer(u"not A");
  TBooleanExpressionEvaluator evaluator(tokenizer);
  evaluator.OnAtom = [](const String&) -> bool { throw EConvertError(u"bad atom"); };
  EXPECT_FALSE(evaluator.Evaluate());
  EXPECT_TRUE(evaluator.HasError());
  EXPECT_EQ(U8(evaluator.ErrorMessage()), "bad atom");
}

// Both units nest one level per repetition, by parenthesis and by operator. The number of "not" is
// even and A is true, so a full evaluation would give true; the false result comes from the limit.
// For the parentheses the expected text shows that the limit is met before the missing closers are
// noticed.
TEST(BooleanExpressionEvaluatorTest, DeepNestingIsAnErrorNotACrash) {
  for (const Char* unit : {u"(", u"not "}) {
    String text;
    for (int i = 0; i < 100000; ++i) text += unit;
    text += u"A";
    const ExpressionRun r = Evaluate(text, {u"A"});
    EXPECT_FALSE(r.result);
    EXPECT_EQ(U8(r.error), "expression nested too deeply");
  }
  // Nesting within the limit is fine.
  String text;
  // 100 levels of parentheses must stay accepted, so the limit cannot be lowered below that
  // without failing here.
  for (int i = 0; i < 100; ++i) text += u"(";
  text += u"A";
  for (int i = 0; i < 100; ++i) text += u")";
  EXPECT_TRUE(Evaluate(text, {u"A"}).result);
}

// ---- the compiler context ------------------------------------------------------------

constexpr const char* kDefaultSwitches =
    "{$A8,B-,C+,D+,E-,F-,G+,H+,I+,J-,K-,L+,M-,N+,O+,P+,Q-,R-,S-,T-,U-,V+,W-,X+,YD,Z1}";

TEST(CompilerContextTest, Defaults) {
  TCompilerContext c;
  EXPECT_EQ(c.CompilerVersion(), 8);
  // An exact comparison is fine for this number: 18.5 has an exact binary representation.
  EXPECT_EQ(c.CompilerVersionNumber(), 18.5);
  EXPECT_EQ(U8(c.CompilerSwitches()), kDefaultSwitches);
  EXPECT_EQ(U8(c.Defines()), "");
  EXPECT_EQ(U8(c.IfExpressions()), "");
  // Letters are accepted in either case, and a character that is no switch letter gives 0 instead
  // of raising.
  EXPECT_EQ(c.GetSwitch(u'a'), 8);
  EXPECT_EQ(c.GetSwitch(u'?'), 0);
}

// Each call to SetCompilerSwitches starts from the defaults and applies the text on top, so two
// calls do not add up: the A4 of the first is gone after the second.
TEST(CompilerContextTest, WritingSwitchesChangesOnlyWhatTheTextSets) {
  TCompilerContext c;
  c.SetCompilerSwitches(u"{$A4,B+}");
  EXPECT_EQ(U8(c.CompilerSwitches()),
            "{$A4,B+,C+,D+,E-,F-,G+,H+,I+,J-,K-,L+,M-,N+,O+,P+,Q-,R-,S-,T-,U-,V+,W-,X+,YD,Z1}");
  // Several directives, long names and text around them.
  c.SetCompilerSwitches(u"x {$R+} {$OVERFLOWCHECKS ON}\r\n{$IFDEF NO}{$T+}{$ENDIF} y");
  EXPECT_EQ(c.GetSwitch(u'R'), 1);
  EXPECT_EQ(c.GetSwitch(u'Q'), 1);
  // The setter follows conditionals as well: NO is not defined, so the T+ between IFDEF and ENDIF
  // has no effect.
  EXPECT_EQ(c.GetSwitch(u'T'), 0);
  EXPECT_EQ(c.GetSwitch(u'A'), 8);  // back to its default: the text starts from the defaults
  // A stray conditional does not raise from the setter.
  EXPECT_NO_THROW(c.SetCompilerSwitches(u"{$ENDIF}{$B+}"));
  // The directive after the stray ENDIF is still applied, so the error does not cut the rest of
  // the text short.
  EXPECT_EQ(c.GetSwitch(u'B'), 1);
}

// The text form must lose nothing: what CompilerSwitches writes, SetCompilerSwitches has to read
// back to the same values.
TEST(CompilerContextTest, CompilerSwitchesRoundTrips) {
  // Every value a switch directive can give, in a few mixes.
  const std::vector<std::map<Char, std::uint8_t>> settings = {
      {},
      {{u'A', 1}, {u'Z', 2}, {u'Y', 1}, {u'B', 1}},
      {{u'A', 2}, {u'Z', 4}, {u'Y', 0}, {u'C', 0}, {u'R', 1}, {u'Q', 1}},
      {{u'A', 4}, {u'Z', 1}, {u'Y', kSwitchYD}, {u'X', 0}, {u'E', 1}, {u'K', 1}, {u'S', 1}},
  };
  for (const auto& set : settings) {
    TCompilerContext a;
    // Letters missing from the map keep their defaults, so the empty map tests the default text
    // itself.
    for (const auto& [letter, value] : set) a.SetSwitch(letter, value);
    const String text = a.CompilerSwitches();
    SCOPED_TRACE(U8(text));
    TCompilerContext b;
    b.SetCompilerSwitches(text);
    EXPECT_EQ(U8(b.CompilerSwitches()), U8(text));
    // Checks the stored values too. Equal texts alone would not reveal a value that is written the
    // same way as a different one.
    for (Char letter = u'A'; letter <= u'Z'; ++letter) EXPECT_EQ(b.GetSwitch(letter), a.GetSwitch(letter));
  }
  // Every letter on, then every letter off.
  for (std::uint8_t on : {0, 1}) {
    TCompilerContext a;
    // Starts at B and ends at Y because A and Z hold numbers such as 1, 2 or 4 instead of on and
    // off; a 0 there is nothing a directive can set.
    for (Char letter = u'B'; letter <= u'Y'; ++letter) a.SetSwitch(letter, on);
    TCompilerContext b;
    b.SetCompilerSwitches(a.CompilerSwitches());
    EXPECT_EQ(U8(b.CompilerSwitches()), U8(a.CompilerSwitches()));
  }
}

// Checks which symbols each version index brings along without any defines. VER symbols are mostly
// exclusive, but index 8 has both VER185 and VER180.
TEST(CompilerContextTest, IsDefinedByVersion) {
  struct Case {
    int version;
    const Char* defined;    // ";"-joined names that are implicit at the version
    const Char* undefined;  // and some that are not
  };
  // Neighbouring indexes can share a VER symbol and differ in CLR: 4 and 5 both have VER170, but
  // only 5 has CLR. CLR does not simply begin at some index either, since 7 and 9 have it while 8
  // does not. The odd spelling "vER185" checks that case is ignored.
  const Case cases[] = {
      {0, u"VER120;MSWINDOWS;WIN32;CPU386", u"VER130;CONDITIONALEXPRESSIONS;CLR;UNICODE"},
      {3, u"VER150;CONDITIONALEXPRESSIONS", u"VER140;CLR"},
      {4, u"VER170", u"CLR"},
      {5, u"VER170;CLR", u"UNICODE"},
      {7, u"VER180;CLR", u"VER185"},
      {8, u"VER185;VER180;vER185", u"CLR;VER190;UNICODE"},
      {9, u"VER190;CLR", u"VER185;VER180;UNICODE"},
      {10, u"VER200;UNICODE", u"CLR;VER190"},
      {22, u"VER320;UNICODE;CONDITIONALEXPRESSIONS", u"VER310"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TCompilerContext ctx;
    ctx.SetCompilerVersion(c.version);
    TStringList names;
    names.SetDelimiter(u';');
    names.SetStrictDelimiter(true);
    names.SetDelimitedText(c.defined);
    for (int i = 0; i < names.Count(); ++i) EXPECT_TRUE(ctx.IsDefined(names[i])) << U8(names[i]);
    names.SetDelimitedText(c.undefined);
    for (int i = 0; i < names.Count(); ++i) EXPECT_FALSE(ctx.IsDefined(names[i])) << U8(names[i]);
  }
  TCompilerContext ctx;
  // An empty name is an ordinary question with the answer no, not an error.
  EXPECT_FALSE(ctx.IsDefined(u""));
  // Implicit symbols cannot be undefined.
  ctx.SetDefined(u"WIN32", false);
  // Symbols implied by the version are answered independently of the list that SetDefined edits,
  // so removing one there has no effect.
  EXPECT_TRUE(ctx.IsDefined(u"WIN32"));
}

TEST(CompilerContextTest, WithoutImplicitSymbolsOnlyDefinesCount) {
  TCompilerContext ctx;
  ctx.SetCompilerVersion(22);
  ctx.SetImplicitSymbols(false);
  ctx.SetDefines(u"LINUX;CPUX86_64");
  for (const Char* name : {u"MSWINDOWS", u"WIN32", u"CPU386", u"VER320", u"UNICODE", u"CONDITIONALEXPRESSIONS"}) {
    EXPECT_FALSE(ctx.IsDefined(name)) << U8(name);
  }
  EXPECT_TRUE(ctx.IsDefined(u"linux"));
  // A copy keeps the setting, and so does the preprocessor's own context.
  TCompilerContext copy;
  copy.Assign(ctx);
  EXPECT_FALSE(copy.IsDefined(u"MSWINDOWS"));
  TPascalPreprocessor p(u"{$IFDEF MSWINDOWS}a{$ELSE}b{$ENDIF}");
  p.SetContext(ctx);
  ASSERT_EQ(p.NextToken(), TTokenKind::Identifier);
  EXPECT_EQ(U8(p.TokenText()), "b");
}

TEST(CompilerContextTest, VersionTable) {
  EXPECT_EQ(kCompilerVersions.size(), 23u);
  EXPECT_EQ(U8(kCompilerVersions[0].Symbol), "VER120");
  // Indexes 8 and 9 share the number 18.5, so an $IF on CompilerVersion cannot tell them apart;
  // VER185 and VER190 can.
  EXPECT_EQ(kCompilerVersions[8].Number, 18.5);
  EXPECT_EQ(kCompilerVersions[9].Number, 18.5);
  EXPECT_EQ(U8(kCompilerVersions[22].Symbol), "VER320");
  TCompilerContext ctx;
  // An index outside the table is brought to the nearest end instead of being rejected: 99 becomes
  // 22, the last of the 23 entries, and -1 becomes 0.
  ctx.SetCompilerVersion(99);
  EXPECT_EQ(ctx.CompilerVersion(), 22);
  ctx.SetCompilerVersion(-1);
  EXPECT_EQ(ctx.CompilerVersion(), 0);
}

TEST(CompilerContextTest, DefinesAndIfExpressionsTexts) {
  TCompilerContext c;
  // Of names that differ only in case the first spelling stays, so "BETA" is dropped in favour of
  // "Beta". The order ignores case too, which puts "alpha" before "Beta".
  c.SetDefines(u"Beta;alpha;BETA;Gamma");
  EXPECT_EQ(U8(c.Defines()), "alpha;Beta;Gamma");  // sorted, duplicates ignoring case dropped
  EXPECT_TRUE(c.IsDefined(u"ALPHA"));
  c.SetDefined(u"delta", true);
  c.SetDefined(u"DELTA", true);
  c.SetDefined(u"beta", false);
  // Adding "DELTA" after "delta" changed nothing, and removing "beta" took out "Beta": both
  // directions find a name regardless of case.
  EXPECT_EQ(U8(c.Defines()), "alpha;delta;Gamma");
  c.SetIfExpressions(u"RTLVersion >= 23;Declared(Foo);;X");
  EXPECT_EQ(c.IfExpressionList().Count(), 4);  // the empty field is kept
  EXPECT_EQ(U8(c.IfExpressions()), "RTLVersion >= 23;Declared(Foo);;X");
  c.SetDefines(u"");
  EXPECT_EQ(U8(c.Defines()), "");
}

// The listed expressions are matched as text, ignoring case and blanks; no value is worked out.
// "RTLVersion>=23" and "Declared( FOO )" therefore match, while "RTLVersion >= 24" is not listed
// and counts as false. That makes "not RTLVersion >= 24" true, so b is returned and c is not.
TEST(CompilerContextTest, IfExpressionsAreTakenAsTrue) {
  TCompilerContext c;
  c.SetIfExpressions(u"RTLVersion >= 23;declared(Foo)");
  TPascalPreprocessor pre(
      u"{$IF RTLVersion>=23} a {$IFEND}{$IF Declared( FOO ) and not RTLVersion >= 24} b {$IFEND}"
      u"{$IF RTLVersion >= 24} c {$IFEND}");
  pre.SetContext(c);
  String tokens;
  while (pre.NextToken() != TTokenKind::End) tokens += pre.TokenText();
  EXPECT_EQ(U8(tokens), "ab");
}

TEST(CompilerContextTest, AssignAndClear) {
  TCompilerContext a;
  a.SetDefines(u"X;Y");
  a.SetIfExpressions(u"E");
  a.SetSwitch(u'R', 1);
  a.SetCompilerVersion(12);
  TCompilerContext b;
  b.SetDefines(u"Z");
  // Assign replaces instead of merging: the Z that b held before is gone afterwards. The version
  // index is taken over as well.
  b.Assign(a);
  EXPECT_EQ(U8(b.Defines()), "X;Y");
  EXPECT_EQ(U8(b.IfExpressions()), "E");
  EXPECT_EQ(b.GetSwitch(u'R'), 1);
  EXPECT_EQ(b.CompilerVersion(), 12);
  EXPECT_TRUE(b.DefineList().Sorted());
  // Clear empties both lists and resets the switches but keeps the version index, so a caller that
  // wants the default version has to set it separately.
  b.Clear();
  EXPECT_EQ(U8(b.Defines()), "");
  EXPECT_EQ(U8(b.IfExpressions()), "");
  EXPECT_EQ(U8(b.CompilerSwitches()), kDefaultSwitches);
  EXPECT_EQ(b.CompilerVersion(), 12);
  TPersistent other;
  // A source that is not a compiler context is refused with an exception.
  EXPECT_THROW(b.Assign(other), EConvertError);
}

TEST(CompilerContextTest, SetContextCopiesIntoThePreprocessor) {
  TCompilerContext c;
  c.SetDefines(u"A");
  c.SetCompilerVersion(2);
  TPascalPreprocessor pre(u"x");
  pre.SetContext(c);
  c.SetDefines(u"B");  // a copy: later changes do not reach the preprocessor
  EXPECT_TRUE(pre.Context().IsDefined(u"A"));
  EXPECT_FALSE(pre.Context().IsDefined(u"B"));
  EXPECT_EQ(pre.Context().CompilerVersion(), 2);
}

// ---- include files -------------------------------------------------------------------

// An include handler over a set of named texts; records what it was asked.
struct Files {
  std::map<String, String> texts;
  std::vector<String> asked;
  // The returned handler refers to this object, so the Files instance must stay alive, and at the
  // same address, for as long as a preprocessor may call it.
  TPreprocessorIncludeEvent Handler() {
    return [this](const String& name, String& text) {
      // Recorded before the lookup, so that names with no text are listed too and an empty list
      // proves the handler was not called at all.
      asked.push_back(name);
      auto it = texts.find(name);
      // False means "not supplied"; the preprocessor then hands the directive itself to the
      // caller.
      if (it == texts.end()) return false;
      text = it->second;
      return true;
    };
  }
};

// Included text is processed in the same context as the text around it: FROMINC is defined inside
// inc.inc and still known afterwards, so d is returned. An include that was supplied leaves no
// directive token behind. Quotes allow blanks in a name and are removed before the handler sees
// it.
TEST(PreprocessorIncludeTest, IncludedTextAppearsInPlace) {
  Files files;
  files.texts[u"inc.inc"] = u"i1 {$DEFINE FROMINC} i2";
  files.texts[u"My File.inc"] = u"q";
  const RunResult r =
      Preprocess(u"a {$I inc.inc} b {$IFDEF FROMINC} d {$ENDIF} {$INCLUDE 'My File.inc'} e", u"", 8, files.Handler());
  EXPECT_EQ(U8(r.tokens), "a i1 {$DEFINE FROMINC} i2 b d q e");
  EXPECT_EQ(files.asked, (std::vector<String>{u"inc.inc", u"My File.inc"}));
  EXPECT_TRUE(r.errors.empty());
}

TEST(PreprocessorIncludeTest, NamesKeepTheirCase) {
  Files files;
  // The handler has no texts here, since just the requested names matter. Blanks around a name are
  // cut off, and the directive word itself may be written in any case.
  Preprocess(u"{$I FpcDefs.Inc}{$include  Other.INC  }(*$I Third.inc*)", u"", 8, files.Handler());
  EXPECT_EQ(files.asked, (std::vector<String>{u"FpcDefs.Inc", u"Other.INC", u"Third.inc"}));
}

TEST(PreprocessorIncludeTest, UnsuppliedIncludeIsReturnedAsDirective) {
  Files files;
  const RunResult r = Preprocess(u"a {$I missing.inc} b", u"", 8, files.Handler());
  EXPECT_EQ(U8(r.tokens), "a {$I missing.inc} b");
  // Having no handler and having one that returns false lead to the same result, and neither
  // reports an error.
  const RunResult noHandler = Preprocess(u"a {$I missing.inc} b");
  EXPECT_EQ(U8(noHandler.tokens), "a {$I missing.inc} b");
}

TEST(PreprocessorIncludeTest, IncludesOnlyInActiveCode) {
  Files files;
  files.texts[u"x.inc"] = u"x";
  const RunResult r = Preprocess(u"{$IFDEF NO}{$I x.inc}{$ELSE} e {$ENDIF}", u"", 8, files.Handler());
  EXPECT_EQ(U8(r.tokens), "e");
  EXPECT_TRUE(files.asked.empty());
}

TEST(PreprocessorIncludeTest, ConditionsSpanIncludeFiles) {
  Files files;
  files.texts[u"open.inc"] = u"{$IFDEF A} a";
  files.texts[u"close.inc"] = u"{$ELSE} b {$ENDIF}";
  // The condition stack is shared by all the texts: the frame opened in open.inc is still there
  // when close.inc reaches its ELSE, which excludes b, and its ENDIF lets y through.
  EXPECT_EQ(U8(Preprocess(u"{$I open.inc} x {$I close.inc} y", u"A", 8, files.Handler()).tokens), "a x y");
  // The list grows across runs, so it is emptied to show the requests of the second run alone.
  files.asked.clear();
  // Without A, the include of close.inc lies in excluded code and is not read:
  // the frame stays open to the end.
  EXPECT_EQ(U8(Preprocess(u"{$I open.inc} x {$I close.inc} y", u"", 8, files.Handler()).tokens), "");
  EXPECT_EQ(files.asked, (std::vector<String>{u"open.inc"}));
}

TEST(PreprocessorIncludeTest, NestedIncludesReturnToTheRightPlace) {
  Files files;
  files.texts[u"one.inc"] = u"a1 {$I two.inc} b1";
  files.texts[u"two.inc"] = u"a2 {$I three.inc} b2";
  files.texts[u"three.inc"] = u"c3";
  TPascalPreprocessor pre(u"s {$I one.inc} e");
  pre.OnInclude = files.Handler();
  std::vector<std::pair<std::string, int>> seen;
  while (pre.NextToken() != TTokenKind::End) seen.emplace_back(U8(pre.TokenText()), pre.IncludeDepth());
  const std::vector<std::pair<std::string, int>> expected = {{"s", 0},  {"a1", 1}, {"a2", 2}, {"c3", 3},
                                                             {"b2", 2}, {"b1", 1}, {"e", 0}};
  EXPECT_EQ(seen, expected);
}

TEST(PreprocessorIncludeTest, AFileIncludingItselfIsAnError) {
  struct Case {
    const char* name;
    std::map<String, String> texts;
    const Char* mainName;
    const Char* mainText;
    const Char* tokens;
    const Char* error;
  };
  // In the last two rows the names differ as text but mean the same file. "unit1" matches
  // "/src/Unit1.pas" although folder, extension and case differ. "./sub/../sub\A.inc" comes down
  // to "sub/a.inc" once the dot parts are resolved, the backslash is read as a slash and case is
  // ignored. In each row the refused directive is returned as a token and reading goes on behind
  // it.
  const Case cases[] = {
      {"directly",
       {{u"a.inc", u"a {$I a.inc} b"}},
       u"",
       u"{$I a.inc} m",
       u"a {$I a.inc} b m",
       u"Include file \"a.inc\" includes itself"},
      {"through another",
       {{u"a.inc", u"a {$I b.inc}"}, {u"b.inc", u"b {$I A.INC}"}},
       u"",
       u"{$I a.inc}",
       u"a b {$I A.INC}",
       u"Include file \"A.INC\" includes itself"},
      {"the outermost file",
       {{u"x.inc", u"x {$I unit1}"}},
       u"/src/Unit1.pas",
       u"{$I x.inc} u",
       u"x {$I unit1} u",
       u"Include file \"unit1\" includes itself"},
      {"spelled differently",
       {{u"sub/a.inc", u"a {$I ./sub/../sub\\A.inc}"}},
       u"",
       u"{$I sub/a.inc}",
       u"a {$I ./sub/../sub\\A.inc}",
       u"Include file \"./sub/../sub\\A.inc\" includes itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files files;
    files.texts = c.texts;
    // The name passed with the text lets the outermost file take part in the check; Preprocess has
    // no parameter for it, so the loop is written out here.
    TPascalPreprocessor pre(c.mainText, c.mainName);
    pre.OnInclude = files.Handler();
    std::vector<String> errors;
    pre.OnError = [&](const String& m) { errors.push_back(m); };
    String tokens;
    while (pre.NextToken() != TTokenKind::End) {
      if (!tokens.empty()) tokens += u' ';
      tokens += pre.TokenText();
    }
    EXPECT_EQ(U8(tokens), U8(c.tokens));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(U8(MessageOf(errors[0])), U8(c.error));
  }
}

// The counterpart to the cycle cases: between includes the folder counts, so b/x.inc may be read
// from a/x.inc even though the last part of the name is equal.
TEST(PreprocessorIncludeTest, SameNameInAnotherFolderIsNotACycle) {
  Files files;
  files.texts[u"a/x.inc"] = u"ax {$I b/x.inc}";
  files.texts[u"b/x.inc"] = u"bx";
  const RunResult r = Preprocess(u"{$I a/x.inc}", u"", 8, files.Handler());
  EXPECT_EQ(U8(r.tokens), "ax bx");
  EXPECT_TRUE(r.errors.empty());
}

TEST(PreprocessorIncludeTest, IncludeDepthIsLimited) {
  // Every file includes a new name: only the depth limit ends the chain.
  int made = 0;
  TPascalPreprocessor pre(u"{$I f1} end");
  pre.OnInclude = [&](const String& name, String& text) {
    ++made;
    const int n = StrToInt(StringView(name).substr(1));
    text = u"t" + IntToStr(n) + u" {$I f" + IntToStr(n + 1) + u"}";
    return true;
  };
  std::vector<String> errors;
  pre.OnError = [&](const String& m) { errors.push_back(m); };
  int tokens = 0;
  int maxDepth = 0;
  String last;
  while (pre.NextToken() != TTokenKind::End) {
    ++tokens;
    maxDepth = std::max(maxDepth, pre.IncludeDepth());
    last = pre.TokenText();
  }
  // The handler ran exactly as often as there are permitted levels: f33 is refused before its text
  // is asked for.
  EXPECT_EQ(made, TPascalPreprocessor::kMaxIncludeDepth);
  EXPECT_EQ(maxDepth, TPascalPreprocessor::kMaxIncludeDepth);
  // After the refusal all the open texts are finished in turn and the outermost one is read to its
  // end.
  EXPECT_EQ(U8(last), "end");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(U8(MessageOf(errors[0])), "Include file \"f33\" nested more than 32 levels deep");
  // t1 .. t32, the refused directive, and "end".
  EXPECT_EQ(tokens, 34);
}

TEST(PreprocessorIncludeTest, UnterminatedCommentEndsOnlyItsOwnFile) {
  // The comment runs into the end of the included text (the tokenizer's
  // column then stands at the largest integer); reading goes on after the
  // include directive.
  Files files;
  files.texts[u"x.inc"] = u"x (* never closed\r\n{$DEFINE HIDDEN}";
  const RunResult r = Preprocess(u"a {$I x.inc} b {$IFDEF HIDDEN} h {$ENDIF} {$ELSE}", u"", 8, files.Handler());
  EXPECT_EQ(U8(r.tokens), "a x (* b");  // the comment token holds its opener only
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(U8(r.errors[0]),
            "Unmatched ELSE at line 1; column 43\r\na {$I x.inc} b {$IFDEF HIDDEN} h {$ENDIF} {$ELSE}");
}

// An include error follows the same rule as a conditional one: with no OnError it raises. The
// outer include succeeds, and the directive inside the supplied text, asking for a.inc again,
// triggers the exception.
TEST(PreprocessorIncludeTest, CycleWithoutHandlerRaises) {
  TPascalPreprocessor pre(u"{$I a.inc}");
  pre.OnInclude = [](const String&, String& text) {
    text = u"{$I a.inc}";
    return true;
  };
  EXPECT_THROW(
      {
        while (pre.NextToken() != TTokenKind::End) {
        }
      },
      ECompilationConditionError);
}

}  // namespace
}  // namespace qor

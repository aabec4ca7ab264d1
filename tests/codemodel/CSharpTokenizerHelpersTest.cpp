/*
 * Checks the readers that take names, type suffixes, bracketed runs, attributes and generic
 * parameters out of C# text. A test puts a tokenizer on a short text, lets a helper read from it,
 * and checks what came back and often which token was left current, since the next read starts
 * there. Refusals travel through the context, whose Error throws. CSharpLanguageVersion is global
 * and decides which helper the factory builds, so a VersionScope sets it first and restores it
 * afterwards.
 */
#include "codemodel/lex/CSharpTokenizerHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/lex/CSharpTokenizer.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

QOR_DECLARE_EXCEPTION(EReaderRefused, Exception);

// Forwards token and skip-kind calls to the tokenizer and merely notes validations and warnings,
// so the refusals seen here come from the helper's own syntax rules. Holds a reference: the
// tokenizer must outlive it.
class RecordingContext : public ITokenizerContext {
 public:
  explicit RecordingContext(TQoBaseTokenizer& t) : t_(t) {}
  void Error(const String& msg) override { throw EReaderRefused(msg); }
  void ValidateIdentifier() override { validatedIdents.push_back(t_.TokenText()); }
  void CheckBracketAfterKeyword(Char open) override { checked.push_back(String(1, open) + t_.TokenText()); }
  void ValidateName() override { names.push_back(t_.TokenText()); }
  String NormalizeText(const String& s) override { return s; }
  void Warning(const String& msg) override { warnings.push_back(msg); }
  TTokenKinds GetSkipKinds() override { return t_.SkipKinds(); }
  bool IsReservedWord() override { return false; }
  TTokenKind NextToken() override { return t_.NextToken(); }
  void SetSkipKinds(TTokenKinds kinds) override { t_.SetSkipKinds(kinds); }

  std::vector<String> validatedIdents, checked, names, warnings;

 private:
  TQoBaseTokenizer& t_;
};

class VersionScope {
 public:
  explicit VersionScope(int v) : saved_(CSharpLanguageVersion.load()) { CSharpLanguageVersion = v; }
  ~VersionScope() { CSharpLanguageVersion = saved_; }

 private:
  int saved_;
};

// A C# tokenizer (comments and directives skipped, numbers on) and a reader
// chosen by the language version; the first token is read.
struct Reader {
  Reader(StringView text, int version) : scope(version), t(text) {
    t.SetSkipKinds({TTokenKind::Comment, TTokenKind::Directive});
    t.SetNumberMode(true);
    ctx = std::make_shared<RecordingContext>(t);
    helper = CreateCSharpTokenizerHelper(t, ctx);
    t.NextToken();
  }
  // The member order matters. scope comes first, so the version is set before t and helper are
  // made and is restored last; ctx and helper follow t because they work on it and must be
  // destroyed before it.
  VersionScope scope;
  TCSharpTokenizer t;
  std::shared_ptr<RecordingContext> ctx;
  std::unique_ptr<TCSharpTokenizerHelper> helper;
};

// For version 1 the cast yields null; from 2 on the factory gives the generic-aware reader, with
// no separate expectation for 5.
TEST(CSharpHelperNames, ReaderFollowsTheLanguageVersion) {
  EXPECT_FALSE(dynamic_cast<TCSharp2TokenizerHelper*>(Reader(u"x", 1).helper.get()));
  EXPECT_TRUE(dynamic_cast<TCSharp2TokenizerHelper*>(Reader(u"x", 2).helper.get()));
  EXPECT_TRUE(dynamic_cast<TCSharp2TokenizerHelper*>(Reader(u"x", 5).helper.get()));
}

// The plain helper takes "::" only after the first part: A::B.C is read whole, while A.B::C stops
// after A.B with "::" current. Type arguments are not read either, so A<int> gives A.
TEST(CSharpHelperNames, QualifiedNamesAcceptDoubleColonFirstOnly) {
  VersionScope v2(2);  // "::" is one token; the C# 1 reader is built directly
  struct NameCase {
    const char16_t* text;
    const char16_t* name;
    const char16_t* next;
  };
  const NameCase cases[] = {
      {u"A::B.C x", u"A::B.C", u"x"},
      {u"A.B::C", u"A.B", u"::"},
      {u"global::System.IO.File;", u"global::System.IO.File", u";"},
      {u"A<int>", u"A", u"<"},
  };
  for (const NameCase& c : cases) {
    TCSharpTokenizer t(c.text);
    auto ctx = std::make_shared<RecordingContext>(t);
    TCSharpTokenizerHelper helper(t, ctx);
    t.NextToken();
    EXPECT_EQ(ToUtf8(helper.ReadTypeName()), ToUtf8(c.name));
    EXPECT_EQ(t.TokenText(), c.next) << ToUtf8(c.text);
  }
  TCSharpTokenizer t(u"A.1");
  TCSharpTokenizerHelper helper(t, std::make_shared<RecordingContext>(t));
  t.NextToken();
  EXPECT_THROW(helper.ReadQualifiedName(), EReaderRefused);
}

// Type arguments belong to the name, even in the middle, but array ranks do not. One ">>" token
// has to close two levels.
TEST(CSharpHelperNames, GenericTypeNames) {
  struct NameCase {
    const char16_t* text;
    const char16_t* name;
    const char16_t* next;
  };
  const NameCase cases[] = {
      {u"List<List<int>> x", u"List<List<int>>", u"x"},
      {u"Dictionary<string, List<int>> d;", u"Dictionary<string, List<int>>", u"d"},
      {u"List<List<List<int>>> x", u"List<List<List<int>>>", u"x"},
      {u"A.B<int>.C<D, E>.F g", u"A.B<int>.C<D, E>.F", u"g"},
      {u"global::System.Int32 x", u"global::System.Int32", u"x"},
      {u"Func<int, bool>[] a", u"Func<int, bool>", u"["},
  };
  for (const NameCase& c : cases) {
    Reader r(c.text, 2);
    EXPECT_EQ(ToUtf8(r.helper->ReadTypeName()), ToUtf8(c.name));
    EXPECT_EQ(r.t.TokenText(), c.next) << ToUtf8(c.text);
  }
  // List< opens the second level and the single ">>" closes both. That token is not part of the
  // run, so the text ends in "List<int", and a caller must append the current token to get the
  // whole name. The one comma at the outer level makes count 2.
  Reader r(u"Dictionary<string, List<int>> d;", 2);
  r.t.NextToken();  // <
  int count = 0;
  EXPECT_EQ(r.helper->ReadBracketed(u'<', u'>', false, false, &count), u"string, List<int");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r.t.TokenText(), u">>");
}

// The last part becomes the name and the rest the qualifier, less the separator between them. Type
// arguments stay with their own part.
TEST(CSharpHelperNames, NameAndQualifier) {
  struct QualCase {
    const char16_t* text;
    int version;
    const char16_t* qualifier;
    const char16_t* name;
    const char16_t* next;
  };
  const QualCase cases[] = {
      {u"A.B.C(", 1, u"A.B", u"C", u"("},
      {u"X;", 1, u"", u"X", u";"},
      {u"A::B.C(", 2, u"A::B", u"C", u"("},
      {u"A::B(", 2, u"A", u"B", u"("},
      {u"IList<T>.Item[", 2, u"IList<T>", u"Item", u"["},
      {u"A<T>.B<U>.C<V>(", 2, u"A<T>.B<U>", u"C<V>", u"("},
  };
  for (const QualCase& c : cases) {
    // ReadNameAndQualifier fetches the first token itself. Reader's constructor would already have
    // consumed it, so the reader starts on an empty text and SetText supplies the real one unread.
    Reader r(u"", c.version);
    r.t.SetText(c.text);
    // The old value shows that a name without a qualifier, such as X, clears the output.
    String qualifier = u"stale", name;
    r.helper->ReadNameAndQualifier(qualifier, name);
    EXPECT_EQ(ToUtf8(qualifier), ToUtf8(c.qualifier)) << ToUtf8(c.text);
    EXPECT_EQ(ToUtf8(name), ToUtf8(c.name)) << ToUtf8(c.text);
    EXPECT_EQ(r.t.TokenText(), c.next) << ToUtf8(c.text);
  }
}

// Blanks inside and between ranks are kept, except right after an opening bracket: "[ , ] []"
// becomes "[, ] []". With withRanks false the "[" is left current for the caller.
TEST(CSharpHelperSuffix, NullablePointersAndRanks) {
  struct SuffixCase {
    const char16_t* text;
    bool withRanks;
    const char16_t* suffix;
    const char16_t* next;
  };
  const SuffixCase cases[] = {
      {u"? x", true, u"?", u"x"},         {u"** x", true, u"**", u"x"},
      {u"[,][] x", true, u"[,][]", u"x"}, {u"[ , ] [] x", true, u"[, ] []", u"x"},
      {u"?*[] x", true, u"?*[]", u"x"},   {u"[] x", false, u"", u"["},
      {u"[n][m]", true, u"[n][m]", u""},  {u"x", true, u"", u"x"},
  };
  for (const SuffixCase& c : cases) {
    Reader r(c.text, 2);
    EXPECT_EQ(ToUtf8(r.helper->ReadTypeSuffix(c.withRanks)), ToUtf8(c.suffix)) << ToUtf8(c.text);
    EXPECT_EQ(r.t.TokenText(), c.next) << ToUtf8(c.text);
  }
  for (const char16_t* text : {u"[", u"[;]", u"[{]", u"[a", u"[}]"}) {
    Reader r(text, 2);
    EXPECT_THROW(r.helper->ReadArrayRanks(), EReaderRefused) << ToUtf8(text);
  }
}

// count is the number of commas at the outermost level plus one: f(a, b), [x, y], c has two,
// giving 3. Braces add no level, so new int[] {1, 2} also counts 2. A colon passes between
// parentheses but not between angle brackets. ">>=" closes nothing, while ">>" ends a run with
// only one level open.
TEST(CSharpHelperBracketed, RunsAndRefusals) {
  struct RunCase {
    const char16_t* text;
    Char open, close;
    bool braces;
    const char16_t* run;  // nullptr: refused
    int count;
  };
  const RunCase cases[] = {
      {u"(a ? b : c, d)", u'(', u')', false, u"a ? b : c, d", 2},
      {u"(x: 1, y: 2)", u'(', u')', false, u"x: 1, y: 2", 2},
      {u"<a : b>", u'<', u'>', false, nullptr, 0},
      {u"(a; b)", u'(', u')', false, nullptr, 0},
      {u"(new int[] {1, 2})", u'(', u')', false, nullptr, 0},
      {u"(new int[] {1, 2})", u'(', u')', true, u"new int[] {1, 2}", 2},  // braces keep the depth
      {u"(f(a, b), [x, y], c)", u'(', u')', false, u"f(a, b), [x, y], c", 3},
      {u"<A<B>>", u'<', u'>', false, u"A<B", 1},
      {u"<A<B<C>>>", u'<', u'>', false, u"A<B<C>>", 1},
      {u"<int>>= x>", u'<', u'>', false, u"int>>= x", 1},
      {u"<A>> x", u'<', u'>', false, u"A", 1},
      {u"(a, b", u'(', u')', false, nullptr, 0},
  };
  for (const RunCase& c : cases) {
    Reader r(c.text, 2);
    // The skip kinds must come back on both ways out, by return and by exception, or the caller's
    // next reads would skip different tokens.
    const TTokenKinds before = r.t.SkipKinds();
    int count = 0;
    if (c.run) {
      EXPECT_EQ(ToUtf8(r.helper->ReadBracketed(c.open, c.close, c.braces, false, &count)), ToUtf8(c.run))
          << ToUtf8(c.text);
      EXPECT_EQ(count, c.count) << ToUtf8(c.text);
    } else {
      EXPECT_THROW(r.helper->ReadBracketed(c.open, c.close, c.braces, false), EReaderRefused) << ToUtf8(c.text);
    }
    EXPECT_EQ(r.t.SkipKinds(), before) << ToUtf8(c.text);
  }
}

// A block comment stays in the text; a line comment and a directive are dropped with a warning
// each, as on a single line they would swallow what follows. The bracket check sees the first real
// token of each argument: c, not the comment before it.
TEST(CSharpHelperBracketed, LineCommentsWarnBlockCommentsDoNot) {
  Reader r(u"(a, /* b */ c // d\r\n#if X\r\n , e) f", 2);
  int count = 0;
  EXPECT_EQ(r.helper->ReadBracketed(u'(', u')', false, false, &count), u"a, /* b */ c , e");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(r.ctx->warnings, (std::vector<String>{kLineCommentInParams, kDirectiveInParams}));
  EXPECT_EQ(r.ctx->checked, (std::vector<String>{u"(a", u"(c", u"(e"}));
  EXPECT_TRUE(r.t.TokenIs(u")"));
  EXPECT_EQ(r.t.NextToken(), TTokenKind::Identifier);
}

// The read ends on the bracket matching the first one, the second "]" in [A, [B]]. Balanced braces
// pass; an unclosed one, a semicolon or a missing bracket is refused.
TEST(CSharpHelperBracketed, SkipSquareBrackets) {
  struct SkipCase {
    const char16_t* text;
    bool ok;
  };
  const SkipCase cases[] = {
      {u"[Obsolete(\"x\")] int", true},
      {u"[A(new[] {1, 2})] x", true},
      {u"[A, [B]] x", true},
      {u"[A {]", false},
      {u"[A;]", false},
      {u"[A(1)", false},
  };
  for (const SkipCase& c : cases) {
    Reader r(c.text, 2);
    if (c.ok) {
      r.helper->SkipSquareBrackets(1);
      EXPECT_TRUE(r.t.TokenIs(u"]")) << ToUtf8(c.text);
      EXPECT_EQ(r.t.NextToken(), TTokenKind::Identifier) << ToUtf8(c.text);
    } else {
      EXPECT_THROW(r.helper->SkipSquareBrackets(1), EReaderRefused) << ToUtf8(c.text);
    }
  }
  Reader r(u"[Foo(Bar)] x", 2);
  r.helper->SkipSquareBrackets(1);
  EXPECT_EQ(r.ctx->validatedIdents, (std::vector<String>{u"Foo", u"Bar"}));
}

// The text is rebuilt without blanks after commas: <K, V> becomes <K,V>. Attributes only set the
// flag, and the comma in [Out, X] does not raise count. in and out stay in the text and are
// refused in version 3. An empty list or a trailing comma is refused.
TEST(CSharpHelperGenericParams, VarianceFromVersionFour) {
  struct ParamCase {
    const char16_t* text;
    int version;
    const char16_t* params;  // nullptr: refused
    int count;
    bool attributes;
  };
  const ParamCase cases[] = {
      {u"<T>", 2, u"<T>", 1, false},
      {u"<K, V>", 2, u"<K,V>", 2, false},
      {u"<[In] T, [Out, X] U>", 2, u"<T,U>", 2, true},
      {u"<in T, out U>", 4, u"<in T,out U>", 2, false},
      {u"<in T, out U>", 5, u"<in T,out U>", 2, false},
      {u"<in T>", 3, nullptr, 0, false},
      {u"<T U>", 4, nullptr, 0, false},
      {u"<T,>", 2, nullptr, 0, false},
      {u"<T; U>", 2, nullptr, 0, false},
      {u"<>", 2, nullptr, 0, false},
  };
  for (const ParamCase& c : cases) {
    Reader r(c.text, c.version);
    bool attributes = false;
    int count = 0;
    String text;
    if (c.params) {
      r.helper->ReadGenericParams(attributes, count, text);
      EXPECT_EQ(ToUtf8(text), ToUtf8(c.params)) << ToUtf8(c.text);
      EXPECT_EQ(count, c.count) << ToUtf8(c.text);
      EXPECT_EQ(attributes, c.attributes) << ToUtf8(c.text);
      EXPECT_TRUE(r.t.TokenIs(u">")) << ToUtf8(c.text);
    } else {
      EXPECT_THROW(r.helper->ReadGenericParams(attributes, count, text), EReaderRefused) << ToUtf8(c.text);
    }
  }
}

// CurrentSymbol does not move, NextSymbol moves first, and both refuse an identifier; the order of
// the calls follows from that.
TEST(CSharpHelperSymbols, NextAndCurrentSymbol) {
  Reader r(u"a ; b", 2);
  EXPECT_THROW(r.helper->CurrentSymbol(), EReaderRefused);
  EXPECT_EQ(r.helper->NextSymbol(), u";");
  EXPECT_EQ(r.helper->CurrentSymbol(), u";");
  EXPECT_THROW(r.helper->NextSymbol(), EReaderRefused);
  String q = u"A::";
  TCSharpTokenizerHelper::StripTrailingQualifier(q);
  EXPECT_EQ(q, u"A");
  q = u"A.B.";
  TCSharpTokenizerHelper::StripTrailingQualifier(q);
  EXPECT_EQ(q, u"A.B");
}

// With a null context the helper's error is EAbort, the RTL's silent exception. NextIdent moves
// onto 1, which is no identifier.
TEST(CSharpHelperContext, DefaultContextAbortsSilently) {
  VersionScope v(2);
  TCSharpTokenizer t(u"1");
  TCSharpTokenizerHelper helper(t, nullptr);
  EXPECT_THROW(helper.NextIdent(), EAbort);
}

}  // namespace
}  // namespace qor

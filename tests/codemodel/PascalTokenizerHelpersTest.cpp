/*
 * Runs short Pascal texts through the readers that take names, bracketed runs, generic parameter
 * lists and identifier paths off a tokenizer. Most tests build a Reader, which puts the tokenizer
 * on its first token and gives the helper a recording context; the test then compares the returned
 * text, the token the tokenizer is left on and what the context noted. A refusal shows as
 * EReaderRefused, thrown by the context's Error. The switch PascalGenerics is shared by the whole
 * process, so scope objects set it and put it back.
 */
#include "codemodel/lex/PascalTokenizerHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// A type of its own, so a refusal reported through the recording context can't be mistaken for the
// EAbort of the default context or the EInvalidOperation raised when Error returns.
QOR_DECLARE_EXCEPTION(EReaderRefused, Exception);

// A context that records what the readers report; Error raises EReaderRefused.
class RecordingContext : public ITokenizerContext {
 public:
  explicit RecordingContext(TQoBaseTokenizer& t) : t_(t) {}
  void Error(const String& msg) override {
    ++errors;
    // Throwing unwinds the reader at once, which lets the tests look at what it restored on the
    // way out.
    throw EReaderRefused(msg);
  }
  void ValidateIdentifier() override { validatedIdents.push_back(t_.TokenText()); }
  // Joins the bracket to the current token, so an entry such as "(a" shows both the bracket passed
  // in and where the tokenizer stood.
  void CheckBracketAfterKeyword(Char open) override { checked.push_back(String(1, open) + t_.TokenText()); }
  void ValidateName() override { names.push_back(t_.TokenText()); }
  // The added marks show that a text went through here, and whether it did so once as a whole or
  // in pieces.
  String NormalizeText(const String& s) override { return normalize ? u"<" + s + u">" : s; }
  void Warning(const String& msg) override { warnings.push_back(msg); }
  TTokenKinds GetSkipKinds() override { return t_.SkipKinds(); }
  bool IsReservedWord() override { return reserved.count(t_.TokenText()) > 0; }
  TTokenKind NextToken() override { return t_.NextToken(); }
  void SetSkipKinds(TTokenKinds kinds) override { t_.SetSkipKinds(kinds); }

  int errors = 0;
  bool normalize = false;
  std::vector<String> validatedIdents, checked, names, warnings;
  // Words such as class are plain names for this context; a test that needs another reserved word
  // has to add it.
  std::set<String> reserved{u"begin", u"end"};

 private:
  // A reference, so the tokenizer has to outlive the context.
  TQoBaseTokenizer& t_;
};

// Restores the former value in the destructor, so it also comes back when an assertion or an
// exception ends the test early. Nested scopes work because locals are destroyed in reverse order.
class GenericsScope {
 public:
  explicit GenericsScope(bool on) : saved_(PascalGenerics.load()) { PascalGenerics = on; }
  ~GenericsScope() { PascalGenerics = saved_; }

 private:
  bool saved_;
};

// A tokenizer over a text with a recording context and a reader; the first
// token is read.
struct Reader {
  // The switch is set before the helper is created, because CreatePascalTokenizerHelper picks the
  // plain or the generics reader by it.
  explicit Reader(StringView text, bool generics = true) : t(text), scope(generics) {
    t.SetSkipKinds({TTokenKind::Comment, TTokenKind::Directive});
    t.SetNumberMode(true);
    ctx = std::make_shared<RecordingContext>(t);
    helper = CreatePascalTokenizerHelper(t, ctx);
    // ReadTypeName and ReadBracketed start from the current token, so the first one has to be read
    // here.
    t.NextToken();
  }
  // The order of these members matters: they are destroyed from the last to the first, so the
  // helper and the context go before the tokenizer they work on.
  TPascalTokenizer t;
  GenericsScope scope;
  std::shared_ptr<RecordingContext> ctx;
  std::unique_ptr<TPascalTokenizerHelper> helper;
};

TEST(PascalHelperNames, PlainReaderStopsAtAngleBracket) {
  Reader r(u"System.Generics.TList<Integer>;", false);
  EXPECT_FALSE(dynamic_cast<TPascalGenericsTokenizerHelper*>(r.helper.get()));
  EXPECT_EQ(r.helper->ReadTypeName(), u"System.Generics.TList");
  EXPECT_TRUE(r.t.TokenIs(u"<"));
  // The parts after a dot are put to ValidateName; the leading System is not.
  EXPECT_EQ(r.ctx->names, (std::vector<String>{u"Generics", u"TList"}));
}

TEST(PascalHelperNames, GenericsReaderReadsNestedArgumentsWhole) {
  struct NameCase {
    const char16_t* text;
    const char16_t* name;
    const char16_t* next;
  };
  // The third case closes two lists and then meets "=". The two ">" have to be taken one by one
  // and "=" left over, although ">=" is an operator in Pascal. Blanks inside the arguments stay as
  // written: "<X,Y>" gains none.
  const NameCase cases[] = {
      {u"TDictionary<string, TList<Integer>>;", u"TDictionary<string, TList<Integer>>", u";"},
      {u"A.TFoo<T>.TBar<X,Y>.Z)", u"A.TFoo<T>.TBar<X,Y>.Z", u")"},
      {u"TList<TPair<A, B>>=nil", u"TList<TPair<A, B>>", u"="},
      {u"Plain.Name;", u"Plain.Name", u";"},
  };
  for (const NameCase& c : cases) {
    Reader r(c.text);
    EXPECT_TRUE(dynamic_cast<TPascalGenericsTokenizerHelper*>(r.helper.get()));
    EXPECT_EQ(ToUtf8(r.helper->ReadTypeName()), ToUtf8(c.name));
    EXPECT_EQ(r.t.TokenText(), c.next) << ToUtf8(c.text);
  }
}

TEST(PascalHelperNames, QualifiedNamesAndRefusals) {
  {
    // ReadQualifiedName and NextTypeName move on before they read. The reader stands on uses and
    // gives A.B.C, then stands on the comma and gives D.
    Reader r(u"uses A.B.C, D;");
    EXPECT_EQ(r.helper->ReadQualifiedName(), u"A.B.C");
    EXPECT_TRUE(r.t.TokenIs(u","));
    EXPECT_EQ(r.helper->NextTypeName(), u"D");
    EXPECT_TRUE(r.t.TokenIs(u";"));
  }
  {
    Reader r(u"x: 1");
    EXPECT_THROW(r.helper->ReadQualifiedName(), EReaderRefused);
  }
  {
    // A dot commits the reader to another name, and the number 1 is none.
    Reader r(u"A. 1");
    EXPECT_THROW(r.helper->ReadDottedName(), EReaderRefused);
  }
}

TEST(PascalHelperBracketed, RunsCountAndNormalize) {
  struct RunCase {
    const char16_t* text;
    Char open, close;
    const char16_t* run;
    int count;
    const char16_t* closer;
  };
  // The count is the number of commas at the outer level plus one. In the first case the comma
  // after a gives 2, while the semicolon and the comma in the string add nothing; in the second
  // the commas in f(1, 2), [3, 4] and the comment don't count, which gives 3. An empty "()" still
  // counts 1. A line break with its indentation shrinks to one blank.
  const RunCase cases[] = {
      {u"(a, b: Integer; const c: string = 'x,y')", u'(', u')', u"a, b: Integer; const c: string = 'x,y'", 2, u")"},
      {u"(f(1, 2), [3, 4], {5,} 6) x", u'(', u')', u"f(1, 2), [3, 4], {5,} 6", 3, u")"},
      {u"[a[1], b]", u'[', u']', u"a[1], b", 2, u"]"},
      {u"()", u'(', u')', u"", 1, u")"},
      {u"(a,\r\n   b)", u'(', u')', u"a, b", 2, u")"},
      {u"<A, TB<C, D>>", u'<', u'>', u"A, TB<C, D>", 2, u">"},
      {u"<T>=class", u'<', u'>', u"T", 1, u">"},
      {u"<TB<C>>=x", u'<', u'>', u"TB<C>", 1, u">"},
  };
  for (const RunCase& c : cases) {
    Reader r(c.text);
    int count = 0;
    EXPECT_EQ(ToUtf8(r.helper->ReadBracketed(c.open, c.close, false, &count)), ToUtf8(c.run)) << ToUtf8(c.text);
    EXPECT_EQ(count, c.count) << ToUtf8(c.text);
    // The reader stops on the closing bracket and leaves it to the caller to move past it.
    EXPECT_EQ(r.t.TokenText(), c.closer) << ToUtf8(c.text);
    EXPECT_TRUE(r.ctx->warnings.empty());
  }
  Reader r(u"<T>=class");
  r.helper->ReadBracketed(u'<', u'>', false);
  // The "=" split off from ">=" has to come as a token of its own, or a declaration like
  // "TFoo<T>=class" would lose it.
  EXPECT_EQ(r.t.NextToken(), TTokenKind::Symbol);
  EXPECT_EQ(r.t.TokenText(), u"=");
}

TEST(PascalHelperBracketed, CommentsDirectivesAndChecks) {
  Reader r(u"(a {x} (*y*), // z\r\n {$IFDEF D} b) c");
  r.ctx->normalize = true;
  // The run below contains comments and directives that this set skips. The reader therefore has
  // to lift the skipping for a while, and a caller would meet comments as tokens if it stayed
  // lifted.
  const TTokenKinds before = r.t.SkipKinds();
  int count = 0;
  // The run comes out on one line, where a kept "//" would swallow the rest, so the line comment
  // is dropped and the other comments and the directive stay. The outer "<" and ">" come from
  // NormalizeText.
  EXPECT_EQ(r.helper->ReadBracketed(u'(', u')', false, &count), u"<a {x} (*y*), {$IFDEF D} b>");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(r.ctx->warnings, (std::vector<String>{kLineCommentInParams, kDirectiveInParams}));
  EXPECT_EQ(r.ctx->checked, (std::vector<String>{u"(a", u"(b"}));
  EXPECT_EQ(r.t.SkipKinds(), before);  // restored
  EXPECT_EQ(r.t.NextToken(), TTokenKind::Identifier);
}

TEST(PascalHelperBracketed, EndOfTextIsRefusedAndTheSkipSetRestored) {
  // Three ways to run out of text: no closing bracket, a string that is not closed, and an inner
  // bracket that closes while the outer one stays open.
  for (const char16_t* text : {u"(a, b", u"(a, 'open", u"[x, [y]"}) {
    Reader r(text);
    r.t.SetTolerateInvalid(true);
    const TTokenKinds before = r.t.SkipKinds();
    EXPECT_THROW(r.helper->ReadBracketed(text[0], text[0] == u'(' ? u')' : u']', false), EReaderRefused)
        << ToUtf8(text);
    // The skip set has to come back on the exception path too.
    EXPECT_EQ(r.t.SkipKinds(), before);
  }
}

TEST(PascalHelperBracketed, KeepMarkLeavesTheCallersRecord) {
  Reader r(u"f(a, b) c");
  // Marking starts while f is the current token, so the record begins with the bracket after it.
  r.t.StartMark();
  r.t.NextToken();  // (
  // With the last argument true the text stays in the caller's record, closing bracket included,
  // and the result is empty.
  EXPECT_EQ(r.helper->ReadBracketed(u'(', u')', true), u"");
  EXPECT_TRUE(r.t.Marking());
  EXPECT_EQ(r.t.GetMarkedText(true), u"(a, b)");
}

TEST(PascalHelperBracketed, SkipSquareBracketsValidatesIdentifiers) {
  Reader r(u"[a, [b], c] d");
  // The outer "[" is already the current token, which the 1 accounts for. The inner pair opens and
  // closes on the way, and the reader halts on the "]" that matches the outer one.
  r.helper->SkipSquareBrackets(1);
  EXPECT_TRUE(r.t.TokenIs(u"]"));
  EXPECT_EQ(r.ctx->validatedIdents, (std::vector<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(r.t.NextToken(), TTokenKind::Identifier);
  Reader open(u"[a, [b]");
  EXPECT_THROW(open.helper->SkipSquareBrackets(1), EReaderRefused);
}

// ---- generic parameter lists ------------------------------------------------------------

std::string Describe(const TGenericParamList& list) {
  // Gives {attributes|name|constraints} for a parameter, so empty parts stay visible: a bare T is
  // {|T|}.
  std::string s;
  for (int i = 0; i < list.Count(); ++i) {
    const TGenericParam& p = list[i];
    s += "{" + ToUtf8(p.Attributes) + "|" + ToUtf8(p.Name) + "|" + ToUtf8(p.Constraints) + "}";
  }
  return s;
}

TEST(GenericParamList, ReadGenericParams) {
  struct ParamCase {
    const char16_t* text;
    const char* params;
    const char16_t* rendered;
  };
  // Constraints belong to the whole comma group, so "T, U: class, constructor" gives them to both
  // names. Attributes belong to the one name they precede: in "<[Weak] T, U>" U has none, and the
  // two are rendered with ";" because they no longer form a group. "<A; B>" goes the other way and
  // is rendered as "<A, B>".
  const ParamCase cases[] = {
      {u"<T>", "{|T|}", u"<T>"},
      {u"<T, U: class, constructor; V>", "{|T|class, constructor}{|U|class, constructor}{|V|}",
       u"<T, U: class, constructor; V>"},
      {u"<[Weak] T, U>", "{[Weak]|T|}{|U|}", u"<[Weak] T; U>"},
      {u"<[A] [B(1, 'x')] T; [C] U: record>", "{[A] [B(1, 'x')]|T|}{[C]|U|record}",
       u"<[A] [B(1, 'x')] T; [C] U: record>"},
      {u"<T: IComparer<T>, IEquatable<T>>", "{|T|IComparer<T>, IEquatable<T>}", u"<T: IComparer<T>, IEquatable<T>>"},
      {u"<K: Class; V: RECORD>", "{|K|Class}{|V|RECORD}", u"<K: Class; V: RECORD>"},
      {u"<A; B>", "{|A|}{|B|}", u"<A, B>"},
      {u"<T: System.IInterface>", "{|T|System.IInterface}", u"<T: System.IInterface>"},
      {u"<T: class>=class", "{|T|class}", u"<T: class>"},
      {u"<T>=class", "{|T|}", u"<T>"},
  };
  for (const ParamCase& c : cases) {
    Reader r(c.text);
    TGenericParamList list;
    const int count = r.helper->ReadGenericParams(&list);
    EXPECT_EQ(count, list.Count());
    EXPECT_EQ(Describe(list), c.params) << ToUtf8(c.text);
    EXPECT_EQ(ToUtf8(list.GetText()), ToUtf8(c.rendered)) << ToUtf8(c.text);
    EXPECT_TRUE(r.t.TokenIs(u">")) << ToUtf8(c.text);
    // The rendered text reads back as the same list.
    TGenericParamList again;
    again.SetText(list.GetText());
    EXPECT_EQ(Describe(again), Describe(list)) << ToUtf8(c.text);

    Reader nolist(c.text);
    // Without a list the parameters are checked and counted but not kept.
    EXPECT_EQ(nolist.helper->ReadGenericParams(nullptr), count);
  }
  Reader r(u"<T>=class");
  r.helper->ReadGenericParams(nullptr);
  EXPECT_TRUE(r.t.NextTokenIs(u"="));
  // NextTokenIs has moved on to "="; the word class after it comes as an Identifier.
  EXPECT_EQ(r.t.NextToken(), TTokenKind::Identifier);
}

TEST(GenericParamList, ReadGenericParamsRefusals) {
  // These lack a separator, a name, a constraint or the closing ">", or have a number or a second
  // word where none may stand.
  for (const char16_t* text :
       {u"<T U>", u"<>", u"<T: >", u"<T,>", u"<T; >", u"<T: class U>", u"<1>", u"<T", u"<T: A B>"}) {
    Reader r(text);
    EXPECT_THROW(r.helper->ReadGenericParams(nullptr), EReaderRefused) << ToUtf8(text);
  }
}

TEST(GenericParamList, Operations) {
  TGenericParamList list;
  EXPECT_EQ(list.GetText(), u"");
  EXPECT_EQ(list.GetNamesText(), u"");
  list.Add(u"", u"T", u"class");            // attributes, name, constraints
  // The three ways to add a parameter take their strings in different orders. All of them are
  // strings, so a mix-up compiles and shows up only in the list.
  list.Insert(0, u"[A]", u"record", u"K");  // attributes, constraints, name
  // Index 2 equals the count at this point, so inserting there appends.
  list.InsertParam(2, std::make_unique<TGenericParam>(u"", u"class", u"U"));
  list.Add(u"", u"V", u"");
  EXPECT_EQ(Describe(list), "{[A]|K|record}{|T|class}{|U|class}{|V|}");
  EXPECT_EQ(list.GetNamesText(), u"<K, T, U, V>");
  // The end index is exclusive: 1 to 3 takes the items 1 and 2.
  EXPECT_EQ(list.GetNamesRange(1, 3), u"T, U");
  // Gives the index after the last neighbour with the same attributes and constraints. K stands
  // alone and ends at 1; T and U share class and end at 3.
  EXPECT_EQ(list.GroupEnd(0), 1);
  EXPECT_EQ(list.GroupEnd(1), 3);
  EXPECT_EQ(list.GroupEnd(3), 4);
  EXPECT_EQ(list.GetText(), u"<[A] K: record; T, U: class; V>");
  EXPECT_THROW(list.GetItem(4), EListError);
  EXPECT_THROW(list.Insert(6, u"", u"", u"X"), EListError);
  EXPECT_TRUE(list[0].HasAttributes());
  // Constraints compare token by token, ignoring case and blanks.
  EXPECT_TRUE(TGenericParam::SameGroup(TGenericParam(u"", u"Class ,constructor", u"A"),
                                       TGenericParam(u"", u"class, Constructor", u"B")));
  // Equal constraints are not enough, the attributes have to agree as well.
  EXPECT_FALSE(TGenericParam::SameGroup(TGenericParam(u"[X]", u"", u"A"), TGenericParam(u"", u"", u"B")));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(GenericParamList, ParserErrors) {
  TGenericParamList list;
  list.Add(u"", u"X", u"");
  // A blank text empties the list and is no error.
  list.SetText(u"  ");
  EXPECT_EQ(list.Count(), 0);
  for (const char16_t* text : {u"T", u"<T", u"(T)", u"<T U>"}) {
    try {
      list.SetText(text);
      FAIL() << "no exception for " << ToUtf8(text);
    } catch (const EGenericParamListError& e) {
      // Being an EAbort, the error is also caught by handlers for silent aborts.
      EXPECT_TRUE(dynamic_cast<const EAbort*>(&e));
      EXPECT_EQ(e.Message(), u"Illegal generic parameter list:\r\n" + String(text));
    }
  }
  // Comments, directives and literals are skipped; an invalid token raises.
  list.SetText(u"<{c} T {$X} 'a' : class>");
  EXPECT_EQ(Describe(list), "{|T|class}");
  EXPECT_THROW(list.SetText(u"<T 'open>"), ETokenError);
}

// ---- identifier paths -------------------------------------------------------------------

std::string DescribePath(const TGenericIdentPath& path) {
  std::string s;
  for (const auto& p : path) s += "{" + ToUtf8(p.Name) + "|" + ToUtf8(p.Args) + "|" + std::to_string(p.ArgCount) + "}";
  return s;
}

TEST(PascalHelperIdentPath, ReadsPartsWithArguments) {
  struct PathCase {
    const char16_t* text;
    bool raw;
    const char* path;
    const char16_t* next;
  };
  // "TFoo<>" is accepted here with raw set and has 0 arguments, although ReadGenericParams refuses
  // "<>" and ReadBracketed counts an empty pair as 1.
  const PathCase cases[] = {
      {u"TFoo<T>.TBar<A, B>.Baz;", true, "{TFoo|<T>|1}{TBar|<A, B>|2}{Baz||0}", u";"},
      {u"TFoo<T>.TBar<A; B: class>.Baz;", false, "{TFoo|<T>|1}{TBar|<A; B: class>|2}{Baz||0}", u";"},
      {u"TFoo<>.Create(", true, "{TFoo|<>|0}{Create||0}", u"("},
      {u"TFoo<T>=class", false, "{TFoo|<T>|1}", u"="},
      {u"TFoo<T>=class", true, "{TFoo|<T>|1}", u"="},
      {u"A.B.C :", false, "{A||0}{B||0}{C||0}", u":"},
  };
  for (const PathCase& c : cases) {
    TPascalTokenizer t(c.text);
    GenericsScope on(true);
    auto ctx = std::make_shared<RecordingContext>(t);
    TPascalTokenizerHelper helper(t, ctx);  // identifier paths follow the switch, not the class
    TGenericIdentPath path;
    // No token has been read yet: unlike ReadTypeName, ReadIdentPath fetches its first token
    // itself.
    helper.ReadIdentPath(path, c.raw, false);
    EXPECT_EQ(DescribePath(path), c.path) << ToUtf8(c.text);
    EXPECT_EQ(t.TokenText(), c.next) << ToUtf8(c.text);
  }
}

TEST(PascalHelperIdentPath, WithoutGenericsStopsAtAngleBracket) {
  GenericsScope off(false);
  TPascalTokenizer t(u"TFoo<T>");
  TPascalTokenizerHelper helper(t, nullptr);
  TGenericIdentPath path;
  helper.ReadIdentPath(path, true, false);
  EXPECT_EQ(DescribePath(path), "{TFoo||0}");
  EXPECT_TRUE(t.TokenIs(u"<"));
}

TEST(PascalHelperIdentPath, StopAtReserved) {
  GenericsScope on(true);
  {
    TPascalTokenizer t(u"begin");
    auto ctx = std::make_shared<RecordingContext>(t);
    TPascalTokenizerHelper helper(t, ctx);
    TGenericIdentPath path;
    // With the last argument true a reserved word in first place ends the reading without an error
    // and stays the current token.
    helper.ReadIdentPath(path, true, true);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(t.TokenText(), u"begin");
  }
  {
    TPascalTokenizer t(u"; x");
    auto ctx = std::make_shared<RecordingContext>(t);
    TPascalTokenizerHelper helper(t, ctx);
    TGenericIdentPath path;
    helper.ReadIdentPath(path, true, true);
    EXPECT_TRUE(path.empty());
    TPascalTokenizer t2(u"; x");
    TPascalTokenizerHelper strict(t2, std::make_shared<RecordingContext>(t2));
    EXPECT_THROW(strict.ReadIdentPath(path, true, false), EReaderRefused);
  }
  {
    // A reserved word after the first part, or with a path already begun, is a name.
    TPascalTokenizer t(u"A.end");
    auto ctx = std::make_shared<RecordingContext>(t);
    TPascalTokenizerHelper helper(t, ctx);
    // The reader appends to the path it is given. As Outer is already there, end counts as a later
    // part and is taken as a name.
    TGenericIdentPath path{{u"Outer", u"", 0}};
    TPascalTokenizer t2(u"end.x");
    TPascalTokenizerHelper h2(t2, std::make_shared<RecordingContext>(t2));
    h2.ReadIdentPath(path, true, true);
    EXPECT_EQ(DescribePath(path), "{Outer||0}{end||0}{x||0}");
    TGenericIdentPath fresh;
    helper.ReadIdentPath(fresh, true, true);
    EXPECT_EQ(DescribePath(fresh), "{A||0}{end||0}");
  }
  {
    TPascalTokenizer t(u"A.;");
    TPascalTokenizerHelper helper(t, std::make_shared<RecordingContext>(t));
    TGenericIdentPath path;
    // Stopping is allowed in front of a path, not after a dot.
    EXPECT_THROW(helper.ReadIdentPath(path, true, true), EReaderRefused);
  }
}

TEST(PascalHelperIdentPath, JoinIdentPath) {
  const TGenericIdentPath path{{u"A", u"", 0}, {u"TMap", u"<K, V, W>", 3}, {u"TNode", u"<T>", 1}, {u"X", u"", 0}};
  EXPECT_EQ(JoinIdentPath(path, 4), u"A.TMap<K, V, W>.TNode<T>.X");
  EXPECT_EQ(JoinIdentPath(path, 2), u"A.TMap<K, V, W>");
  // A count beyond the path takes all of it; zero or less gives an empty text.
  EXPECT_EQ(JoinIdentPath(path, 9), u"A.TMap<K, V, W>.TNode<T>.X");
  EXPECT_EQ(JoinIdentPath(path, 0), u"");
  // The arity form keeps the commas alone, one fewer than the arguments: 3 give "<,,>", 1 gives
  // "<>", and a part without arguments gets no brackets.
  EXPECT_EQ(JoinIdentPathArity(path, 4), u"A.TMap<,,>.TNode<>.X");
  EXPECT_EQ(JoinIdentPathArity(path, 2), u"A.TMap<,,>");
  EXPECT_EQ(JoinIdentPathArity(path, -1), u"");
}

TEST(PascalHelperContext, DefaultContextAbortsSilently) {
  TPascalTokenizer t(u";");
  TPascalTokenizerHelper helper(t, nullptr);
  // A null context makes the helper use a default one, whose Error raises EAbort.
  EXPECT_THROW(helper.NextIdent(), EAbort);
  EXPECT_EQ(helper.Context().NormalizeText(u"a  b"), u"a  b");
  EXPECT_FALSE(helper.Context().IsReservedWord());
}

// A context whose Error returns still stops the reader.
TEST(PascalHelperContext, ErrorThatReturnsStillStops) {
  class LaxContext : public TDefaultTokenizerContext {
   public:
    using TDefaultTokenizerContext::TDefaultTokenizerContext;
    void Error(const String&) override {}
  };
  TPascalTokenizer t(u"(a");
  TPascalTokenizerHelper helper(t, std::make_shared<LaxContext>(t));
  t.NextToken();
  // The text ends before ")". Error returns, so the helper raises an exception of its own instead
  // of reading on at the end.
  EXPECT_THROW(helper.ReadBracketed(u'(', u')', false), EInvalidOperation);
}

}  // namespace
}  // namespace qor

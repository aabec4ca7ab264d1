// The identifier validators of Pascal and C#: names by mode, member names,
// dotted names, operators, splitting, the check routines, and validators
// held across a mode change.
#include "codemodel/language/IdentValidators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/Unicode.h"
#include "tests/codemodel/LanguageStateGuard.h"

namespace qor {
namespace {

// The modes after Delphi 7 that the tables are run in.
constexpr TDelphiLanguageMode kLaterModes[] = {dlmDelphi9Win32, dlmD2009Win32, dlmDelphi10_1Win32, dlmDelphiDotNet2};

// Runs the validators that the shared language objects hand out. The reserved words come from
// SetUp, so a table row that relies on one works only if the word is listed there or built into
// the language.
class IdentValidatorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stand-ins for the parsers' word lists.
    Pascal().AddReservedWords({u"begin", u"end", u"type"});
    // "true", "false", "implicit" and "explicit" are operator names as well. They must be reserved
    // here because the operator test expects every token to be refused as an identifier.
    CSharp().AddReservedWords({u"class", u"int", u"true", u"false", u"implicit", u"explicit"});
  }

  // Both languages are shared objects, so words added and modes set through them outlast the test
  // unless they are undone.
  static TPascalLanguage& Pascal() { return *PascalLanguage(); }
  static TCSharpLanguage& CSharp() { return *CSharpLanguage(); }

  // Runs check in the Delphi 7 mode and in every later mode, with the
  // validator the language holds in that mode.
  static void ForEachMode(const std::function<void(const TIdentifierValidator&, bool delphi7)>& check) {
    // The mode is set before the validator is fetched, because a change of mode makes the language
    // replace its validator. After the run the last of the later modes remains in force.
    SetDelphiLanguageMode(dlmDelphi7Win32);
    check(*Pascal().GetIdentifierValidator(), true);
    for (TDelphiLanguageMode mode : kLaterModes) {
      SetDelphiLanguageMode(mode);
      SCOPED_TRACE(ToUtf8(DelphiLanguageModeName(mode)));
      check(*Pascal().GetIdentifierValidator(), false);
    }
  }

 private:
  // Kept as a member so that its constructor runs before SetUp changes the languages and its
  // destructor after the test body has ended.
  test::LanguageStateGuard languages_;
};

// A question with its answer in the Delphi 7 mode and in the later modes.
struct ModeCase {
  const Char* name;
  bool delphi7;
  bool later;
};

// ---- Pascal ---------------------------------------------------------------------------

TEST_F(IdentValidatorsTest, PascalIdentifiersByMode) {
  // The escape is one "&" in front of a name: "&Foo" passes after Delphi 7, while "&", "&&x" and
  // "a&b" fail in all modes. Letters beyond ASCII follow the same split, but a digit such as
  // U+0660 is refused everywhere.
  const std::vector<ModeCase> identifiers = {
      {u"Abc", true, true},         {u"_x1", true, true},         {u"begin", false, false},
      {u"BEGIN", false, false},  // reserved words ignore case
      {u"&begin", false, true},  // the escape, unknown to Delphi 7
      {u"&Foo", false, true},       {u"&", false, false},         {u"&&x", false, false},
      {u"a&b", false, false},       {u"\u00c4rger", false, true},  // a Unicode letter
      {u"\u03a3igma", false, true}, {u"x\u0660", false, false},    // only 0-9 are digits
      {u"9lives", false, false},    {u"", false, false},          {u"a b", false, false},
      {u"a.b", false, false},       {u"private", true, true},  // a directive word is still an identifier
      {u"strict", true, true},
  };
  ForEachMode([&](const TIdentifierValidator& v, bool delphi7) {
    // A cast to a reference throws if the language holds another type, so a wrong validator fails
    // the test at once.
    const auto& pascal = dynamic_cast<const TPascalIdentValidator&>(v);
    for (const ModeCase& c : identifiers) {
      const bool expected = delphi7 ? c.delphi7 : c.later;
      EXPECT_EQ(v.IsValidIdentifier(c.name), expected) << ToUtf8(c.name);
      // Type names are expected to follow the identifier rule exactly, so the same column serves
      // both questions.
      EXPECT_EQ(v.IsValidTypeName(ckClass, c.name), expected) << ToUtf8(c.name);
    }
    // Allowing reserved words changes only the reserved-word test.
    EXPECT_TRUE(pascal.IsValidIdentifierEx(u"begin", true));
    // A name that starts with a digit stays invalid: the flag lifts one test and not the others.
    EXPECT_FALSE(pascal.IsValidIdentifierEx(u"9lives", true));
    EXPECT_EQ(pascal.IsValidIdentifierEx(u"\u00c4rger", true), !delphi7);
  });
}

TEST_F(IdentValidatorsTest, PascalMemberNamesRefuseDirectiveWords) {
  struct MemberCase {
    TCodeItemKind kind;
    const Char* name;
    bool delphi7;
    bool later;
  };
  // Directive words are refused for members in any case. "strict" became one after Delphi 7, hence
  // true in the first column and false in the second. In a resolution clause the part after the
  // dot may be a reserved word in the later modes, but the part before it may not.
  const std::vector<MemberCase> cases = {
      {ckField, u"FCount", true, true},
      {ckField, u"private", false, false},
      {ckMethod, u"Protected", false, false},
      {ckProperty, u"PUBLISHED", false, false},
      {ckMethod, u"public", false, false},
      {ckEvent, u"automated", false, false},
      {ckMethod, u"strict", true, false},  // a directive word only after Delphi 7
      {ckField, u"Strict", true, false},
      {ckField, u"begin", false, false},
      {ckMethod, u"&begin", false, true},
      {ckMethod, u"Foo.Bar", false, false},
      // Resolution clauses name an interface method: a dot is required.
      {ckResClause, u"IFoo.Bar", true, true},
      {ckResClause, u"Bar", false, false},
      {ckResClause, u"IFoo.begin", false, true},
      {ckResClause, u"IFoo.", false, false},
      {ckResClause, u".Bar", false, false},
      {ckResClause, u"begin.Bar", false, false},
  };
  ForEachMode([&](const TIdentifierValidator& v, bool delphi7) {
    for (const MemberCase& c : cases) {
      EXPECT_EQ(v.IsValidName(c.kind, c.name), delphi7 ? c.delphi7 : c.later)
          << ToUtf8(c.name) << " as " << static_cast<int>(c.kind);
    }
    EXPECT_EQ(v.IsValidMethodName(u"strict"), delphi7);
    EXPECT_FALSE(v.IsValidMethodName(u"private"));
    // Type names follow the identifier rule alone.
    EXPECT_TRUE(v.IsValidTypeName(ckClass, u"private"));
  });
  // Five words for Delphi 7 and six afterwards; the sixth is "strict".
  EXPECT_EQ(TPascalIdentValidator::DirectiveWords(dlmDelphi7Win32).size(), 5u);
  EXPECT_EQ(TPascalIdentValidator::DirectiveWords(dlmDelphi9Win32).size(), 6u);
  EXPECT_TRUE(TPascalIdentValidator::IsDirectiveWord(u"STRICT", dlmDelphiXE2Win32));
  EXPECT_FALSE(TPascalIdentValidator::IsDirectiveWord(u"strict", dlmDelphi7Win32));
}

TEST_F(IdentValidatorsTest, PascalDottedNames) {
  // The first part must be a plain identifier in every mode, so "begin.Foo" fails throughout,
  // while "Foo.begin" passes after Delphi 7. Blanks are not trimmed, which makes "A. B" invalid.
  const std::vector<ModeCase> dotted = {
      {u"System.SysUtils", true, true},
      {u"A", true, true},
      {u"A.B.C", true, true},
      {u"A..B", false, false},  // an empty part
      {u"A.", false, false},
      {u".A", false, false},
      {u"", false, false},
      {u"Foo.begin", false, true},  // a reserved word may follow a dot
      {u"Foo.Bar.end", false, true},
      {u"begin.Foo", false, false},
      {u"Foo.&begin", false, true},
      {u"Foo.B\u00e4r", false, true},
      {u"A. B", false, false},
  };
  ForEachMode([&](const TIdentifierValidator& v, bool delphi7) {
    for (const ModeCase& c : dotted) {
      const bool expected = delphi7 ? c.delphi7 : c.later;
      EXPECT_EQ(v.IsValidDottedName(c.name), expected) << ToUtf8(c.name);
      // Namespace names are held to the same rule as dotted names, so one expectation covers both.
      EXPECT_EQ(v.IsValidNamespaceName(c.name), expected) << ToUtf8(c.name);
    }
  });
}

// ---- C# ---------------------------------------------------------------------------------

TEST_F(IdentValidatorsTest, CSharpIdentifiersMembersAndOperators) {
  const auto v = CSharp().GetIdentifierValidator();
  // Fields and members need separate columns because a property or method may be qualified by its
  // interface: "IList.Count" is a valid member but neither a field nor an identifier.
  struct CSharpCase {
    const Char* name;
    bool identifier;
    bool field;   // IsValidName(ckField)
    bool member;  // IsValidName(ckProperty) and IsValidMethodName
  };
  // Unlike Pascal after Delphi 7, a reserved word after the dot still needs its escape:
  // "IFoo.@class" passes and "IFoo.class" does not.
  const std::vector<CSharpCase> cases = {
      {u"Count", true, true, true},
      {u"class", false, false, false},
      {u"@class", true, true, true},  // the verbatim escape
      {u"Class", true, true, true},   // reserved words are case-sensitive
      {u"@Count", true, true, true},
      {u"@", false, false, false},
      {u"@@x", false, false, false},
      {u"a@b", false, false, false},
      {u"\u00c4rger", true, true, true},
      {u"_1", true, true, true},
      {u"1a", false, false, false},
      {u"", false, false, false},
      {u"IList.Count", false, false, true},  // members may name their interface
      {u"IDisposable.Dispose", false, false, true},
      {u"IFoo.@class", false, false, true},
      {u"IFoo.class", false, false, false},
      {u"IList..Count", false, false, false},
      {u"IList.", false, false, false},
  };
  for (const CSharpCase& c : cases) {
    EXPECT_EQ(v->IsValidIdentifier(c.name), c.identifier) << ToUtf8(c.name);
    EXPECT_EQ(v->IsValidName(ckField, c.name), c.field) << ToUtf8(c.name);
    EXPECT_EQ(v->IsValidName(ckProperty, c.name), c.member) << ToUtf8(c.name);
    EXPECT_EQ(v->IsValidMethodName(c.name), c.member) << ToUtf8(c.name);
  }

  // The operator tokens name methods, never identifiers.
  ASSERT_EQ(TCSharp1IdentValidator::OperatorTokens().size(), 24u);
  for (const Char* token : TCSharp1IdentValidator::OperatorTokens()) {
    EXPECT_TRUE(v->IsValidMethodName(token)) << ToUtf8(token);
    EXPECT_FALSE(v->IsValidIdentifier(token)) << ToUtf8(token);
    EXPECT_FALSE(v->IsValidName(ckField, token)) << ToUtf8(token);
    // The check routine must agree with the list: it raises for none of the tokens.
    EXPECT_NO_THROW(CheckOperatorName(*v, token)) << ToUtf8(token);
  }
  // Compared exactly: near misses are no operators.
  for (const Char* text : {u"<<=", u"+ ", u"=", u"&&", u"||", u"?", u"=>", u"True"}) {
    EXPECT_FALSE(TCSharp1IdentValidator::IsOperatorToken(text)) << ToUtf8(text);
  }
  // "<<=" is neither an operator token nor an identifier, so no rule is left that would accept it
  // as a method name.
  EXPECT_FALSE(v->IsValidMethodName(u"<<="));
  EXPECT_TRUE(v->IsValidMethodName(u"True"));  // an identifier, not the keyword

  // The Delphi mode does not touch the C# rules.
  SetDelphiLanguageMode(dlmDelphi7Win32);
  // The validator was fetched before the mode change. Pascal refuses this name in Delphi 7, so a
  // rule that leaked from one language to the other would show here.
  EXPECT_TRUE(v->IsValidIdentifier(u"\u00c4rger"));
  EXPECT_TRUE(v->IsValidName(ckMethod, u"IFoo.@class"));
}

// ---- splitting (both languages) --------------------------------------------------------

TEST_F(IdentValidatorsTest, SplitGenericAndQualifiedNames) {
  struct GenericCase {
    const Char* name;
    const Char* baseName;
    int isGeneric;
    const Char* typeParams;
  };
  // A name counts as generic when it ends in ">", so "A<B>C" does not. The cut is at the "<" that
  // balances the final bracket: counting back through "TFoo<T: IComparer<T>>", the two closing
  // brackets are paired off only at the "<" after TFoo. "Odd>" is flagged as generic but has
  // nothing to cut.
  const std::vector<GenericCase> generics = {
      {u"TList<T>", u"TList", 1, u"<T>"},
      {u"TDictionary<TKey, TValue>", u"TDictionary", 1, u"<TKey, TValue>"},
      {u"TList", u"TList", 0, u""},
      {u"", u"", 0, u""},
      {u"Odd>", u"Odd>", 1, u""},  // no "<": kept whole
      {u">", u">", 1, u""},
      {u"TFoo<T: IComparer<T>>", u"TFoo", 1, u"<T: IComparer<T>>"},  // nested brackets stay inside
      {u"A<B>>", u"A", 1, u"<B>>"},                                  // unbalanced: the nearest "<"
      {u"A<B>C", u"A<B>C", 0, u""},
  };
  struct QualifiedCase {
    const Char* name;
    const Char* namePart;
    const Char* qualifier;
    bool result;
  };
  // The split is at the last dot and both parts are trimmed, so " A . B " gives "B" and "A". The
  // result is true only when both parts have text: "A.B." lacks a name and ".B" lacks a qualifier.
  const std::vector<QualifiedCase> qualified = {
      {u"A.B.C", u"C", u"A.B", true}, {u"Unit1.TFoo", u"TFoo", u"Unit1", true},
      {u"TFoo", u"TFoo", u"", false}, {u" TFoo ", u"TFoo", u"", false},
      {u"A.B.", u"", u"A.B", false},  // a trailing dot: no name part
      {u".B", u"B", u"", false},      {u" A . B ", u"B", u"A", true},
      {u"", u"", u"", false},
  };
  for (const auto& v : {Pascal().GetIdentifierValidator(), CSharp().GetIdentifierValidator()}) {
    for (const GenericCase& c : generics) {
      // The outputs start with values no row expects, so the call must set all three, even for an
      // empty name.
      String baseName = u"x", typeParams = u"x";
      int isGeneric = -1;
      v->SplitGenericName(c.name, baseName, isGeneric, typeParams);
      EXPECT_EQ(baseName, c.baseName) << ToUtf8(c.name);
      EXPECT_EQ(isGeneric, c.isGeneric) << ToUtf8(c.name);
      EXPECT_EQ(typeParams, c.typeParams) << ToUtf8(c.name);
      // The helper has to agree with the split, which means it returns a name without parameters
      // unchanged.
      EXPECT_EQ(StripGenericSuffix(*v, c.name), c.baseName) << ToUtf8(c.name);
    }
    for (const QualifiedCase& c : qualified) {
      String namePart = u"x", qualifier = u"x";
      EXPECT_EQ(v->SplitQualifiedName(c.name, 0, namePart, qualifier), c.result) << ToUtf8(c.name);
      EXPECT_EQ(namePart, c.namePart) << ToUtf8(c.name);
      EXPECT_EQ(qualifier, c.qualifier) << ToUtf8(c.name);
      // For "A.B." this is an empty string, not the last part that has text.
      EXPECT_EQ(v->GetUnqualifiedName(c.name), c.namePart) << ToUtf8(c.name);
      EXPECT_EQ(UnqualifiedPart(*v, c.name, 1), c.namePart) << ToUtf8(c.name);
    }
  }
}

TEST_F(IdentValidatorsTest, SplitNameListsKeepEmptyEntries) {
  struct ListCase {
    const Char* text;
    std::vector<String> lines;
  };
  // Each comma separates two entries, so n commas give n + 1 lines: "A," gives two and an empty
  // text gives one empty line. Quotes have no effect, and "A,B" in quotes is split like any other
  // text.
  const std::vector<ListCase> cases = {
      {u"IFoo,,IBar", {u"IFoo", u"", u"IBar"}},
      {u" IFoo , IBar ", {u"IFoo", u"IBar"}},
      {u"IFoo", {u"IFoo"}},
      {u"", {u""}},
      {u"A,", {u"A", u""}},
      {u",", {u"", u""}},
      {u"\"A,B\"", {u"\"A", u"B\""}},  // no quoting
  };
  const auto v = Pascal().GetIdentifierValidator();
  for (const ListCase& c : cases) {
    TStringList list;
    list.Add(u"kept");  // entries are appended
    EXPECT_TRUE(v->SplitNameListInto(c.text, list)) << ToUtf8(c.text);
    std::vector<String> expected{u"kept"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    // The line that was there before must still come first, which shows that the call does not
    // clear the list.
    EXPECT_EQ(list.ToVector(), expected) << ToUtf8(c.text);

    // Starts empty and goes through the C# validator, so both the other routine and the other
    // language must give the same lines.
    TStringList viaSplit;
    CSharp().GetIdentifierValidator()->SplitNameList(c.text, viaSplit);
    EXPECT_EQ(viaSplit.ToVector(), c.lines) << ToUtf8(c.text);
  }
}

// ---- check routines ----------------------------------------------------------------------

TEST_F(IdentValidatorsTest, CheckRoutinesRaiseTheirMessages) {
  const auto pas = Pascal().GetIdentifierValidator();
  const auto cs = CSharp().GetIdentifierValidator();
  // The lambdas refer to pas and cs by reference and run only in the loop below, while both are
  // still alive.
  struct CheckCase {
    const char* what;
    std::function<void()> check;
    const Char* message;  // nullptr: passes
  };
  // The message quotes the whole name and not just the bad part, as "A..B" shows. Operators have a
  // wording of their own; the other checks share one.
  const std::vector<CheckCase> cases = {
      {"type name", [&] { CheckTypeName(*pas, ckClass, u"9x"); }, u"\"9x\" is not a valid identifier"},
      {"type name ok", [&] { CheckTypeName(*pas, ckClass, u"TFoo"); }, nullptr},
      {"identifier", [&] { CheckIdentifier(*pas, u"begin"); }, u"\"begin\" is not a valid identifier"},
      {"dotted", [&] { CheckDottedName(*pas, u"A..B"); }, u"\"A..B\" is not a valid identifier"},
      {"dotted ok", [&] { CheckDottedName(*pas, u"A.B"); }, nullptr},
      {"namespace", [&] { CheckNamespaceName(*cs, u"Acme."); }, u"\"Acme.\" is not a valid identifier"},
      {"member", [&] { CheckIdentifierForKind(*pas, ckField, u"private"); }, u"\"private\" is not a valid identifier"},
      {"member ok", [&] { CheckIdentifierForKind(*cs, ckMethod, u"IFoo.Bar"); }, nullptr},
      {"operator", [&] { CheckOperatorName(*cs, u"<<="); }, u"\"<<=\" is not a valid operator"},
      {"operator ok", [&] { CheckOperatorName(*cs, u"implicit"); }, nullptr},
      {"empty", [&] { CheckIdentifier(*cs, u""); }, u"\"\" is not a valid identifier"},
  };
  for (const CheckCase& c : cases) {
    try {
      c.check();
      // Reached only when nothing was raised, so a row that expects a message fails here.
      EXPECT_EQ(c.message, nullptr) << c.what << ": nothing raised";
    } catch (const EQoToolsException& e) {
      // Stops the test before a null message would be compared with the text of an unexpected
      // exception.
      ASSERT_NE(c.message, nullptr) << c.what << ": " << ToUtf8(e.Message());
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
  }
}

// ---- the validators of the languages ------------------------------------------------------

TEST_F(IdentValidatorsTest, LanguagesCreateTheirValidatorsAndBasicOnesFollowTheKind) {
  // A pointer cast gives null for a wrong type, so the test reports a failure instead of throwing.
  EXPECT_NE(dynamic_cast<const TPascalIdentValidator*>(Pascal().GetIdentifierValidator().get()), nullptr);
  EXPECT_NE(dynamic_cast<const TCSharp1IdentValidator*>(CSharp().GetIdentifierValidator().get()), nullptr);

  const TBasicIdentValidator pascalKind(TSourceLanguageKind::lanPascal);
  const TBasicIdentValidator undefinedKind(TSourceLanguageKind::lanUndefined);
  const TBasicIdentValidator csharpKind(TSourceLanguageKind::lanCSharp);
  // An undefined kind is turned into Pascal on construction, so the two basic validators below
  // must answer alike.
  EXPECT_EQ(undefinedKind.Language(), TSourceLanguageKind::lanPascal);
  const auto pas = Pascal().GetIdentifierValidator();
  const auto cs = CSharp().GetIdentifierValidator();
  // The expected answers come from the languages' own validators and are not written out, so the
  // comparison holds in whatever mode is in force.
  for (const Char* name : {u"begin", u"&begin", u"@class", u"class", u"strict", u"IFoo.Bar", u"==", u"A..B"}) {
    for (const TBasicIdentValidator* basic : {&pascalKind, &undefinedKind}) {
      EXPECT_EQ(basic->IsValidIdentifier(name), pas->IsValidIdentifier(name)) << ToUtf8(name);
      EXPECT_EQ(basic->IsValidName(ckMethod, name), pas->IsValidName(ckMethod, name)) << ToUtf8(name);
      EXPECT_EQ(basic->IsValidName(ckResClause, name), pas->IsValidName(ckResClause, name)) << ToUtf8(name);
    }
    EXPECT_EQ(csharpKind.IsValidIdentifier(name), cs->IsValidIdentifier(name)) << ToUtf8(name);
    EXPECT_EQ(csharpKind.IsValidMethodName(name), cs->IsValidMethodName(name)) << ToUtf8(name);
  }
}

TEST_F(IdentValidatorsTest, AValidatorHeldByAReaderSurvivesAModeChange) {
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  std::shared_ptr<TIdentifierValidator> held = Pascal().GetIdentifierValidator();
  // Observes the validator without keeping it alive, which makes the moment of its release
  // visible.
  std::weak_ptr<TIdentifierValidator> watch = held;

  Pascal().SetLanguageMode(dlmDelphi10_1Win32);  // no change: the same validator
  // Setting the same mode again must not replace the object, or holders would be left with an
  // outdated one for nothing.
  EXPECT_EQ(Pascal().GetIdentifierValidator(), held);

  Pascal().SetLanguageMode(dlmDelphi7Win32);
  {
    const auto current = Pascal().GetIdentifierValidator();
    EXPECT_NE(current, held);  // a new one for the new mode
    // The language has let go of it by now, so only the pointer in held keeps it alive.
    ASSERT_FALSE(watch.expired());
    // The held one still answers, by the mode in force.
    for (const auto& v : {held, current}) {
      EXPECT_TRUE(v->IsValidIdentifier(u"Abc"));
      // The held validator was made under a mode that accepts "&begin", yet it refuses the name
      // now: it looks up the current mode at each question instead of remembering its own.
      EXPECT_FALSE(v->IsValidIdentifier(u"&begin"));
      EXPECT_TRUE(v->IsValidName(ckMethod, u"strict"));
    }
  }
  // The loop's copies are gone by this point, so this was the last owner and the object must be
  // freed.
  held.reset();
  EXPECT_TRUE(watch.expired());  // the language kept only the new one

  // A reader thread keeps its validator while the main thread changes the
  // mode over and over; every answer is one of the two modes' answers.
  std::shared_ptr<TIdentifierValidator> readerCopy = Pascal().GetIdentifierValidator();
  // Taken before the pointer moves into the thread, since readerCopy is empty afterwards.
  std::weak_ptr<TIdentifierValidator> readerWatch = readerCopy;
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  // Moving the pointer into the lambda makes the thread the only owner on the test's side. Once
  // the first mode change has replaced the validator in the language, nothing else keeps it alive.
  std::thread reader([v = std::move(readerCopy), &stop, &reads] {
    while (!stop.load()) {
      // These three answers are the same in both modes, so they can be checked at any moment. The
      // answer for "strict" depends on the mode in force at that instant and is therefore only
      // asked for, not compared.
      EXPECT_TRUE(v->IsValidDottedName(u"System.SysUtils"));
      EXPECT_FALSE(v->IsValidName(ckField, u"private"));
      EXPECT_FALSE(v->IsValidDottedName(u"begin.Foo"));
      (void)v->IsValidName(ckMethod, u"strict");
      reads.fetch_add(1);
    }
  });
  // At least 200 changes, and more until the reader has finished a round; otherwise a thread that
  // starts late might never run beside a change.
  for (int i = 0; i < 200 || reads.load() == 0; ++i) {
    // Even rounds set XE2 and odd ones Delphi 7, so each round is a real change and makes the
    // language replace its validator.
    Pascal().SetLanguageMode(i % 2 == 0 ? dlmDelphiXE2Win32 : dlmDelphi7Win32);
    std::this_thread::yield();
  }
  stop.store(true);
  // Must come before the last check, because the thread's copy of the pointer is released only
  // when the thread ends.
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_TRUE(readerWatch.expired());  // freed once the reader let go
}

// ---- the reserved words of Object Pascal ---------------------------------------------------

TEST(StandardPascalReservedWords, RecognisedInAnyCaseAndNothingElse) {
  // Each word of the list is tried as it stands and in capitals, so recognition cannot depend on
  // the spelling stored.
  for (const Char* word : StandardPascalReservedWords()) {
    EXPECT_TRUE(IsStandardPascalReservedWord(word)) << ToUtf8(word);
    EXPECT_TRUE(IsStandardPascalReservedWord(ToUpper(StringView(word)))) << ToUtf8(word);
  }
  for (const Char* text : {u"", u"a", u"beginx", u"strict", u"private", u"Integer", u"s\u00e9t", u"\u017fet",
                           u"implementations", u"be gin"}) {
    EXPECT_FALSE(IsStandardPascalReservedWord(text)) << ToUtf8(text);
  }
  // Mixed case is tried separately, as the loop above covers only the listed spelling and full
  // capitals.
  EXPECT_TRUE(IsStandardPascalReservedWord(u"ResourceString"));
}

}  // namespace
}  // namespace qor

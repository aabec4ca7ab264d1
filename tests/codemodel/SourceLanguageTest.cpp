/*
 * These tests drive the two process-wide language objects, Pascal and C#, through the free
 * functions and the objects' own methods, and compare names, visibilities, modes, validators and
 * classifiers with expected values. A test changes shared state such as the mode, the reserved
 * words or the classifier slots, so the fixture holds a state guard for as long as the test body
 * runs. Both objects must exist whenever the fixture's accessors are called. Code that reacts to a
 * mode change is watched in two ways: by observers that write down what they hear, and by a second
 * thread that reads while the mode is switched.
 */
#include "codemodel/language/SourceLanguage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "platform/rtl/classes/Classes.h"
#include "tests/codemodel/LanguageStateGuard.h"

namespace qor {
namespace {

// GoogleTest builds a new fixture object for each test, so the guard is constructed before a test
// body starts and destroyed after the body's locals are gone.
class SourceLanguageTest : public ::testing::Test {
 protected:
  // The pointer is fetched again at each call and dereferenced without a check. A stored pointer
  // would dangle after the languages are freed and created again.
  TPascalLanguage& Pascal() { return *PascalLanguage(); }
  TCSharpLanguage& CSharp() { return *CSharpLanguage(); }

 private:
  test::LanguageStateGuard languages_;
};

// ---- the process-wide objects --------------------------------------------------------

TEST_F(SourceLanguageTest, ObjectsByKind) {
  EXPECT_EQ(GetSourceLanguage(TSourceLanguageKind::lanPascal), PascalLanguage());
  EXPECT_EQ(GetSourceLanguage(TSourceLanguageKind::lanCSharp), CSharpLanguage());
  // Both lanUndefined and a value outside the named kinds, here 9, fall back to Pascal rather than
  // to null.
  EXPECT_EQ(GetSourceLanguage(TSourceLanguageKind::lanUndefined), PascalLanguage());
  EXPECT_EQ(GetSourceLanguage(static_cast<TSourceLanguageKind>(9)), PascalLanguage());
  EXPECT_EQ(DefaultLanguage(), PascalLanguage());
  EXPECT_TRUE(Pascal().IsPascal());
  EXPECT_FALSE(Pascal().IsCSharp());
  EXPECT_TRUE(CSharp().IsCSharp());
  EXPECT_EQ(CSharp().LanguageKind(), TSourceLanguageKind::lanCSharp);
  TCSharpLanguage local;
  EXPECT_FALSE(local.IsCSharp());  // only the process-wide object is
}

// The sequence is fill, free, use without languages, create again. Between DoneSourceLanguages and
// InitSourceLanguages the getters return null, so Pascal() and CSharp() must not be called there.
TEST_F(SourceLanguageTest, DoneFreesEverythingAndInitStartsAfresh) {
  auto hook = std::make_shared<TCodeItemModel>();
  // After the move below, the test holds just this weak pointer. It expires once the last owner
  // lets go, which shows that DoneSourceLanguages released the model.
  std::weak_ptr<TCodeItemModel> watch = hook;
  SetCodeItemModel(std::move(hook));
  // This mode has to be gone after the next InitSourceLanguages, which the comparison with
  // kDefaultDelphiLanguageMode checks.
  Pascal().SetLanguageMode(dlmDelphi7Win32);

  DoneSourceLanguages();
  EXPECT_FALSE(SourceLanguagesInitialized());
  EXPECT_EQ(PascalLanguage(), nullptr);
  EXPECT_EQ(GetSourceLanguage(TSourceLanguageKind::lanCSharp), nullptr);
  EXPECT_TRUE(watch.expired());
  // Items fall back to the Pascal rules meanwhile.
  TCodeItem item;
  item.SetName(u"Foo");
  EXPECT_TRUE(item.SameName(u"FOO"));
  EXPECT_EQ(item.GetLanguage(), nullptr);
  // With no language to ask for its private visibility, the item takes scPrivate.
  item.SetIsPublic(false);
  EXPECT_EQ(item.Visibility(), scPrivate);

  InitSourceLanguages();
  EXPECT_TRUE(SourceLanguagesInitialized());
  EXPECT_EQ(DelphiLanguageMode(), kDefaultDelphiLanguageMode);
  EXPECT_EQ(CSharpLanguageMode(), kDefaultCSharpLanguageMode);
  // The pointer is taken after the first Init, so an equal pointer after the second call proves
  // that the object was not replaced.
  TPascalLanguage* pascal = PascalLanguage();
  InitSourceLanguages();  // a second call changes nothing
  EXPECT_EQ(PascalLanguage(), pascal);
}

// ---- names ---------------------------------------------------------------------------

TEST_F(SourceLanguageTest, CaseRules) {
  EXPECT_FALSE(Pascal().IsCaseSensitive());
  EXPECT_TRUE(CSharp().IsCaseSensitive());
  EXPECT_TRUE(Pascal().SameName(u"TFoo", u"tfOO"));
  EXPECT_TRUE(Pascal().SameName(u"\u00c4rger", u"\u00e4rger"));  // Unicode letters fold too
  EXPECT_FALSE(CSharp().SameName(u"TFoo", u"tfOO"));
  EXPECT_TRUE(CSharp().SameName(u"TFoo", u"TFoo"));
  // Pascal folds case first, so a comes before B. The ordinal comparison of C# sees 97 against 66
  // and puts a after B.
  EXPECT_LT(Pascal().CompareNames(u"a", u"B"), 0);
  EXPECT_GT(CSharp().CompareNames(u"a", u"B"), 0);  // ordinal
  EXPECT_EQ(Pascal().CompareNames(u"abc", u"ABC"), 0);
}

TEST_F(SourceLanguageTest, Aliases) {
  // The lookup ignores case but answers with the alias target in its own spelling. A name without
  // an alias comes back unchanged, and C# has no aliases at all.
  EXPECT_EQ(Pascal().ResolveAlias(u"iunknown"), u"IInterface");
  EXPECT_EQ(Pascal().ResolveAlias(u"IFoo"), u"IFoo");
  EXPECT_EQ(CSharp().ResolveAlias(u"IUnknown"), u"IUnknown");
  EXPECT_EQ(CSharp().AliasCount(), 0);
}

TEST_F(SourceLanguageTest, ReservedWordsFollowTheCaseRule) {
  Pascal().AddReservedWords({u"begin", u"end", u"begin"});
  CSharp().AddReservedWord(u"class");
  EXPECT_TRUE(Pascal().IsReservedWord(u"BEGIN"));
  // The whole word is compared, so a reserved word at the start of a longer name does not count.
  EXPECT_FALSE(Pascal().IsReservedWord(u"beginning"));
  int begins = 0;
  // The stored list itself is counted, because IsReservedWord would answer the same with one entry
  // or two.
  for (const String& word : Pascal().ReservedWords().ToVector()) begins += word == u"begin" ? 1 : 0;
  EXPECT_EQ(begins, 1);  // duplicates ignored
  EXPECT_TRUE(CSharp().IsReservedWord(u"class"));
  EXPECT_FALSE(CSharp().IsReservedWord(u"Class"));
}

// ---- visibilities -------------------------------------------------------------------------

TEST_F(SourceLanguageTest, VisibilitiesByMode) {
  // The bits stand for ordinals: 255 holds all of 0 to 7. Delphi 7 gives 245, which is 255 less 2
  // and 8, so ordinals 1 and 3 are out; these are the two strict visibilities. C# uses 0 to 5,
  // which gives 63.
  EXPECT_EQ(Pascal().GetVisibilities().ToBits(), 255);
  Pascal().SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(Pascal().GetVisibilities().ToBits(), 245);
  EXPECT_FALSE(Pascal().GetVisibilities().Contains(scStrictPrivate));
  EXPECT_FALSE(Pascal().GetVisibilities().Contains(scStrictProtected));
  EXPECT_EQ(CSharp().GetVisibilities().ToBits(), 63);
  EXPECT_EQ(Pascal().GetPrivateVisibility(), scPrivate);
  EXPECT_EQ(CSharp().GetPrivateVisibility(), kCSPrivate);
  EXPECT_EQ(Pascal().GetVisibilityKeyword(scStrictProtected), u"strict protected");
  EXPECT_EQ(CSharp().GetVisibilityKeyword(kCSProtectedInternal), u"protected internal");
}

TEST_F(SourceLanguageTest, PascalAdjustVisibility) {
  struct Case {
    TVisibility v;
    TVisibilities allowed;
    TVisibility expected;
  };
  // A visibility in the allowed set stays as it is. The protected ones may become private but are
  // not widened to public: scProtected with private and public allowed gives scPrivate, and with
  // public alone it gives scDefault. scAutomated prefers scPublished to scPublic. scDefault is the
  // answer when nothing fits.
  const Case cases[] = {
      {scProtected, {scProtected}, scProtected},
      {scStrictProtected, {scPrivate, scPublic}, scPrivate},
      {scStrictProtected, {scProtected, scPublic}, scProtected},
      {scStrictPrivate, {scPrivate}, scPrivate},
      {scStrictPrivate, {scPublic}, scDefault},
      {scProtected, {scPrivate, scPublic}, scPrivate},
      {scProtected, {scPublic}, scDefault},
      {scAutomated, {scPublic, scPublished}, scPublished},
      {scAutomated, {scPublic}, scPublic},
      {scPublished, {scPrivate}, scDefault},
      {scPublic, {scPrivate}, scDefault},
      {scDefault, {}, scDefault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pascal().AdjustVisibility(c.v, c.allowed), c.expected) << int(c.v) << " in " << int(c.allowed.ToBits());
  }
}

TEST_F(SourceLanguageTest, CSharpAdjustVisibility) {
  // The sets are built from ordinals because both languages share TVisibility but read it
  // differently: 3 is a strict visibility in Pascal and protected in C#.
  auto set = [](std::initializer_list<int> ordinals) {
    TVisibilities s;
    for (int o : ordinals) s.Include(static_cast<TVisibility>(o));
    return s;
  };
  struct Case {
    int v;
    TVisibilities allowed;
    int expected;
  };
  // The search goes down before it goes up, so 3 with 2 and 5 allowed gives 2. Ordinals 6 and 7
  // lie above the C# range, yet membership still wins: 6 stays 6 when it is in the set. 7 goes to
  // 5, but with just 1 allowed it ends at 0.
  const Case cases[] = {
      {4, set({4}), 4},    {4, set({2, 3}), 2},  // protected internal: internal first
      {4, set({3, 5}), 3},                       // then protected
      {4, set({1, 5}), 1},                       // then below protected, down to private
      {4, set({5}), 5},                          // then upwards
      {3, set({2, 5}), 2}, {1, set({5}), 5},    {0, set({1, 5}), 1},
      {2, set({0}), 0},  // nothing between 1 and 5: default
      {7, set({5}), 5},    {6, set({5, 6}), 6}, {7, set({1}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(CSharp().AdjustVisibility(static_cast<TVisibility>(c.v), c.allowed)), c.expected)
        << c.v << " in " << int(c.allowed.ToBits());
  }
}

// ---- modes ---------------------------------------------------------------------------------

TEST_F(SourceLanguageTest, CapabilitiesFollowTheMode) {
  struct Case {
    TDelphiLanguageMode mode;
    bool generics, attributes, classDirectives, dotNet, experimental;
  };
  // The capabilities do not grow along one line of modes: dlmD2009Win32 has generics without
  // attributes, while the .NET modes have attributes without generics. A new mode therefore needs
  // its own answer for each column.
  const Case cases[] = {
      {dlmDelphi7Win32, false, false, false, false, false}, {dlmDelphi9Win32, false, false, true, false, true},
      {dlmD2009Win32, true, false, true, false, true},      {dlmD2010Win32, true, true, true, false, true},
      {dlmDelphi10_2Win32, true, true, true, false, true},  {dlmDelphiDotNet, false, true, true, true, true},
      {dlmDelphiDotNet2, false, true, true, true, true},
  };
  // One object runs through all rows, so an answer kept from the previous mode would show up as a
  // failure in the next row.
  for (const Case& c : cases) {
    Pascal().SetLanguageMode(c.mode);
    EXPECT_EQ(Pascal().SupportsGenerics(), c.generics) << int(c.mode);
    EXPECT_EQ(Pascal().SupportsAttributes(), c.attributes) << int(c.mode);
    EXPECT_EQ(Pascal().SupportsClassDirectives(), c.classDirectives) << int(c.mode);
    EXPECT_EQ(Pascal().IsDotNet(), c.dotNet) << int(c.mode);
    EXPECT_EQ(Pascal().GetHintDirectives().Contains(hdExperimental), c.experimental) << int(c.mode);
  }
  EXPECT_TRUE(CSharp().IsDotNet());
  EXPECT_TRUE(CSharp().SupportsAttributes());
  EXPECT_TRUE(CSharp().SupportsClassDirectives());
  CSharp().SetLanguageMode(clmCSharp2);
  EXPECT_FALSE(CSharp().SupportsGenerics());
  CSharp().SetLanguageMode(clmCSharp3);
  EXPECT_TRUE(CSharp().SupportsGenerics());
}

// SetDotNet acts just when the mode is on the other side. Switching on leads to dlmDelphiDotNet2
// and switching off to dlmDelphi10_1Win32; the Win32 mode used earlier, dlmDelphiXE2Win32, is not
// brought back.
TEST_F(SourceLanguageTest, SetDotNet) {
  Pascal().SetLanguageMode(dlmDelphiXE2Win32);
  Pascal().SetDotNet(false);
  EXPECT_EQ(Pascal().GetLanguageMode(), dlmDelphiXE2Win32);  // already not .NET
  Pascal().SetDotNet(true);
  EXPECT_EQ(Pascal().GetLanguageMode(), dlmDelphiDotNet2);
  // Starting from the other .NET mode makes a needless switch visible, since it would end in
  // dlmDelphiDotNet2.
  Pascal().SetLanguageMode(dlmDelphiDotNet);
  Pascal().SetDotNet(true);
  EXPECT_EQ(Pascal().GetLanguageMode(), dlmDelphiDotNet);
  Pascal().SetDotNet(false);
  EXPECT_EQ(Pascal().GetLanguageMode(), dlmDelphi10_1Win32);
}

// ---- observers ------------------------------------------------------------------------------

TEST_F(SourceLanguageTest, ObserversHearOncePerRealChange) {
  // Declared before the observers, the list outlives them, and their callbacks hold a reference to
  // it.
  std::vector<String> heard;
  TLanguageObserver pascal(PascalLanguage());
  pascal.OnLanguageChanged = [&](TObject* sender) {
    EXPECT_EQ(sender, &pascal);
    heard.push_back(u"pascal");
  };
  TLanguageObserver csharp(CSharpLanguage());
  csharp.OnLanguageChanged = [&](TObject*) { heard.push_back(u"csharp"); };
  // The constructor has already registered this observer, so adding it again must leave the count
  // at 1. A double entry would make it hear every change twice.
  Pascal().AddObserver(&pascal);  // registers once
  EXPECT_EQ(Pascal().ObserverCount(), 1);

  // Three calls ask for the same mode, the last through the free function, but just the first
  // changes anything, so one entry is heard.
  Pascal().SetLanguageMode(dlmDelphi7Win32);
  Pascal().SetLanguageMode(dlmDelphi7Win32);
  SetDelphiLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(heard, (std::vector<String>{u"pascal"}));
  Pascal().SetDotNet(true);
  Pascal().SetDotNet(true);
  EXPECT_EQ(heard, (std::vector<String>{u"pascal", u"pascal"}));
  // The mode is chosen to differ from the current one, whichever that is, so this call is a real
  // change. The next call sets the current mode again and must stay silent.
  CSharp().SetLanguageMode(clmCSharp5 == CSharpLanguageMode() ? clmCSharp4 : clmCSharp5);
  CSharp().SetLanguageMode(CSharpLanguageMode());
  EXPECT_EQ(heard, (std::vector<String>{u"pascal", u"pascal", u"csharp"}));

  // Moving takes the observer off the C# list and puts it at the end of the Pascal list, which is
  // why it hears the next change after pascal.
  csharp.SetLanguage(PascalLanguage());  // moves to the other language
  EXPECT_EQ(CSharp().ObserverCount(), 0);
  heard.clear();
  Pascal().SetLanguageMode(dlmDelphiXE2Win32);
  EXPECT_EQ(heard, (std::vector<String>{u"pascal", u"csharp"}));  // registration order
  csharp.SetLanguage(nullptr);
  pascal.SetLanguage(nullptr);
  EXPECT_EQ(Pascal().ObserverCount(), 0);
}

// The list of observers shrinks twice while it is being walked. The walk must neither call the
// freed second observer nor skip the third because an entry before it has gone.
TEST_F(SourceLanguageTest, ObserversMayLeaveWhileBeingNotified) {
  std::vector<int> heard;
  // Held by pointer, so that a callback can free the second observer in the middle of a
  // notification.
  auto first = std::make_unique<TLanguageObserver>(PascalLanguage());
  auto second = std::make_unique<TLanguageObserver>(PascalLanguage());
  TLanguageObserver third(PascalLanguage());
  first->OnLanguageChanged = [&](TObject*) {
    heard.push_back(1);
    second.reset();  // frees another observer
  };
  second->OnLanguageChanged = [&](TObject*) { heard.push_back(2); };
  third.OnLanguageChanged = [&](TObject*) {
    heard.push_back(3);
    third.SetLanguage(nullptr);  // leaves itself
  };
  Pascal().SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(heard, (std::vector<int>{1, 3}));
  // The first observer is the one left: the second was freed and the third removed itself.
  EXPECT_EQ(Pascal().ObserverCount(), 1);
}

TEST_F(SourceLanguageTest, AnObserverOutlivingItsLanguageIsDetached) {
  // A separate object is used, so the process-wide C# language stays alive. Its destruction must
  // clear the observer's pointer, or the observer would later reach into freed memory.
  auto language = std::make_unique<TCSharpLanguage>();
  TLanguageObserver observer(language.get());
  EXPECT_EQ(language->ObserverCount(), 1);
  language.reset();
  EXPECT_EQ(observer.Language(), nullptr);
}

// ---- C# modifier order -----------------------------------------------------------------------

TEST_F(SourceLanguageTest, ModifiersTextFollowsTheOrderAndTheMode) {
  // The order inside the braces has no effect, since the text follows the configured modifier
  // order. Each word brings a trailing blank, so a declaration can be appended directly, and an
  // empty set gives an empty text.
  const TCSModifiers set{csPublic, csStatic, csAsync, csOverride};
  CSharp().SetLanguageMode(clmCSharp5);
  EXPECT_EQ(CSharp().GetModifiersText(set), u"public async static override ");
  CSharp().SetLanguageMode(clmCSharp4);
  EXPECT_EQ(CSharp().GetModifiersText(set), u"public static override ");
  EXPECT_EQ(CSharp().GetModifiersText({}), u"");
}

TEST_F(SourceLanguageTest, SetModifiersOrder) {
  // The order text contains async just in C# 5, so the mode is fixed before any text is compared.
  CSharp().SetLanguageMode(clmCSharp5);
  EXPECT_EQ(CSharp().GetModifiersOrder(), test::DefaultModifiersOrderText());

  CSharp().SetModifiersOrder(u"static");
  // Naming static alone does not put it first: async was not named, so it goes to the front. The
  // other unnamed modifiers follow static.
  EXPECT_EQ(CSharp().GetModifiersOrder(),
            u"async static internal protected private public virtual abstract override sealed new extern readonly "
            u"volatile unsafe");

  // Separators, repeats, words of another case and unknown words.
  CSharp().SetModifiersOrder(u"public, private;static  Static bogus async public");
  // Here async is named and keeps its place after static. The first mention of public decides its
  // position, and Static and bogus match no keyword and are dropped.
  EXPECT_EQ(CSharp().GetModifiersOrder(),
            u"public private static async internal protected virtual abstract override sealed new extern readonly "
            u"volatile unsafe");
  EXPECT_EQ(CSharp().GetModifiersText({csStatic, csPublic}), u"public static ");

  TCSModifier m;
  EXPECT_TRUE(TCSharpLanguage::CSModifierFromKeyword(u"volatile", m));
  EXPECT_EQ(m, csVolatile);
  EXPECT_FALSE(TCSharpLanguage::CSModifierFromKeyword(u"Static", m));

  // Outside C# 5 the order text has no async, and reading it back moves
  // async to the front.
  CSharp().SetLanguageMode(clmCSharp4);
  EXPECT_EQ(CSharp().GetModifiersOrder().find(u"async"), String::npos);
}

// ---- validators and classifiers ---------------------------------------------------------------

TEST_F(SourceLanguageTest, BasicValidatorRules) {
  // The validators refuse these words because they are in the language's reserved list, so they
  // have to be added before the checks.
  Pascal().AddReservedWords({u"begin", u"end"});
  CSharp().AddReservedWord(u"class");
  // This validator is taken once and still answers by the new rules after the switch to Delphi 7
  // below, so it must not fix its rules when it is created.
  auto pas = Pascal().GetIdentifierValidator();
  auto cs = CSharp().GetIdentifierValidator();
  ASSERT_TRUE(pas && cs);

  EXPECT_FALSE(pas->IsValidIdentifier(u"begin"));
  EXPECT_FALSE(pas->IsValidIdentifier(u"Begin"));
  EXPECT_TRUE(pas->IsValidIdentifier(u"&begin"));
  EXPECT_TRUE(pas->IsValidIdentifier(u"\u00c4rger"));
  // A directive such as private is a valid identifier in general but not as a member name, where
  // it would read as the start of a visibility section.
  EXPECT_TRUE(pas->IsValidIdentifier(u"private"));
  EXPECT_FALSE(pas->IsValidName(ckField, u"private"));
  EXPECT_FALSE(pas->IsValidName(ckMethod, u"strict"));
  EXPECT_TRUE(pas->IsValidDottedName(u"System.SysUtils"));
  EXPECT_TRUE(pas->IsValidDottedName(u"Foo.begin"));  // a reserved word may follow a dot
  EXPECT_FALSE(pas->IsValidDottedName(u"A..B"));
  EXPECT_FALSE(pas->IsValidDottedName(u"A."));
  // A resolution clause names an interface and its method, so a name without a dot is refused.
  EXPECT_TRUE(pas->IsValidName(ckResClause, u"IFoo.Bar"));
  EXPECT_FALSE(pas->IsValidName(ckResClause, u"Bar"));
  EXPECT_FALSE(pas->IsValidIdentifier(u""));
  EXPECT_FALSE(pas->IsValidIdentifier(u"9lives"));

  // Delphi 7 loses the & escape, letters outside ASCII and reserved words after a dot. In return,
  // strict is an ordinary name there and may name a method.
  Pascal().SetLanguageMode(dlmDelphi7Win32);
  EXPECT_FALSE(pas->IsValidIdentifier(u"&begin"));
  EXPECT_FALSE(pas->IsValidIdentifier(u"\u00c4rger"));
  EXPECT_TRUE(pas->IsValidName(ckMethod, u"strict"));
  EXPECT_FALSE(pas->IsValidDottedName(u"Foo.begin"));

  EXPECT_FALSE(cs->IsValidIdentifier(u"class"));
  EXPECT_TRUE(cs->IsValidIdentifier(u"@class"));
  EXPECT_TRUE(cs->IsValidIdentifier(u"Class"));
  // Method names may be qualified by an interface or be operator symbols and conversion words. A
  // plain identifier may not be a symbol, and a field may not be qualified.
  EXPECT_TRUE(cs->IsValidMethodName(u"IDisposable.Dispose"));
  EXPECT_TRUE(cs->IsValidMethodName(u"=="));
  EXPECT_TRUE(cs->IsValidMethodName(u"implicit"));
  EXPECT_FALSE(cs->IsValidIdentifier(u"=="));
  EXPECT_FALSE(cs->IsValidName(ckField, u"A.B"));
  EXPECT_TRUE(cs->IsValidName(ckProperty, u"IList.Count"));

  String base, params;
  // The starting value is none of the expected counts, so a call that fails to write the count is
  // noticed.
  int generic = -1;
  pas->SplitGenericName(u"TList<T>", base, generic, params);
  EXPECT_EQ(base, u"TList");
  EXPECT_EQ(generic, 1);
  EXPECT_EQ(params, u"<T>");
  pas->SplitGenericName(u"TList", base, generic, params);
  EXPECT_EQ(generic, 0);
  EXPECT_EQ(params, u"");
  // Without an opening bracket the base keeps the whole text, yet the count is still 1, so a count
  // above 0 does not prove that the name was split.
  pas->SplitGenericName(u"Odd>", base, generic, params);
  EXPECT_EQ(base, u"Odd>");
  EXPECT_EQ(generic, 1);

  String name, qualifier;
  // The split is at the last dot. The result is false when either side is empty: "A." has no name,
  // and " A " has no qualifier, although its trimmed name is still returned.
  EXPECT_TRUE(pas->SplitQualifiedName(u"A.B.C", 0, name, qualifier));
  EXPECT_EQ(name, u"C");
  EXPECT_EQ(qualifier, u"A.B");
  EXPECT_FALSE(pas->SplitQualifiedName(u"A.", 0, name, qualifier));
  EXPECT_EQ(name, u"");
  EXPECT_FALSE(pas->SplitQualifiedName(u" A ", 0, name, qualifier));
  EXPECT_EQ(name, u"A");
  EXPECT_EQ(qualifier, u"");
  EXPECT_EQ(pas->GetUnqualifiedName(u"Unit1.TFoo"), u"TFoo");

  TStringList list;
  EXPECT_TRUE(pas->SplitNameListInto(u"IFoo, ,IBar ", list));
  // Entries are trimmed but empty ones are kept, so positions in the list match those in the text.
  EXPECT_EQ(list.ToVector(), (std::vector<String>{u"IFoo", u"", u"IBar"}));
}

TEST_F(SourceLanguageTest, ReplacingTheValidatorKeepsTheOldOneForItsHolders) {
  std::shared_ptr<TIdentifierValidator> before = Pascal().GetIdentifierValidator();
  // The weak pointer adds no owner, so it shows whether the language dropped its own reference:
  // after the reset of before, nobody may hold the old validator.
  std::weak_ptr<TIdentifierValidator> watch = before;
  auto replacement = std::make_shared<TBasicIdentValidator>(TSourceLanguageKind::lanPascal);
  Pascal().SetIdentifierValidator(replacement);
  EXPECT_EQ(Pascal().GetIdentifierValidator(), replacement);
  EXPECT_TRUE(before->IsValidIdentifier(u"Still"));  // a reader keeps its validator
  before.reset();
  EXPECT_TRUE(watch.expired());
  Pascal().SetIdentifierValidator(replacement);  // the same object: nothing happens
  // The three owners are the local replacement, the language and the temporary returned by the
  // getter. An extra reference kept by the second set would make it 4.
  EXPECT_EQ(Pascal().GetIdentifierValidator().use_count(), 3);
}

// A validator that remembers the mode it was made for.
class ModeValidator : public TPascalIdentValidator {
 public:
  explicit ModeValidator(TDelphiLanguageMode made) : made_(made) {}
  TDelphiLanguageMode Made() const { return made_; }

 private:
  TDelphiLanguageMode made_;
};

std::shared_ptr<TIdentifierValidator> MakeModeValidator(TDelphiLanguageMode mode) {
  return std::make_shared<ModeValidator>(mode);
}

// The mode a validator was made for; -1 for any other validator.
int MadeFor(const std::shared_ptr<TIdentifierValidator>& validator) {
  // The cast gives null for an empty pointer too, so that case also answers -1.
  const auto* v = dynamic_cast<const ModeValidator*>(validator.get());
  return v != nullptr ? static_cast<int>(v->Made()) : -1;
}

// A mode change publishes the mode and the validator made for it together:
// a reader on another thread, taking both as one (GetIdentifierValidator with
// the mode) or checking that the validator did not change around its read
// of the mode, never finds one with the other's partner.
TEST_F(SourceLanguageTest, ABackgroundReaderSeesEachModeWithItsOwnValidator) {
  Pascal().SetLanguageMode(dlmDelphi7Win32);
  const TPascalLanguage::TValidatorFactory previous = Pascal().ValidatorFactory();
  struct Restore {
    TPascalLanguage& pascal;
    TPascalLanguage::TValidatorFactory factory;
    // The factory is put back when the test body is left, while the fixture and its guard still
    // exist.
    ~Restore() { pascal.SetValidatorFactory(factory); }
  } restore{Pascal(), previous};
  Pascal().SetValidatorFactory(&MakeModeValidator);
  EXPECT_EQ(MadeFor(Pascal().GetIdentifierValidator()), dlmDelphi7Win32);  // replaced at once

  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::atomic<int> mismatches{0};
  std::thread reader([&] {
    while (!stop.load()) {
      TDelphiLanguageMode mode = dlmDelphi7Win32;
      // The mode is an output here: the call returns the validator and overwrites mode with its
      // partner in one step, so every such read can be judged.
      const auto paired = PascalLanguage()->GetIdentifierValidator(mode);
      if (MadeFor(paired) != mode) mismatches.fetch_add(1);
      const auto before = PascalLanguage()->GetIdentifierValidator();
      const TDelphiLanguageMode between = DelphiLanguageMode();
      const auto after = PascalLanguage()->GetIdentifierValidator();
      // These reads are separate, so a mode change may fall between them. They are judged just
      // when the validator is the same before and after. Since before keeps its object alive, a
      // new validator cannot appear at the same address and pass for it.
      if (before == after && MadeFor(before) != between) mismatches.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // At least 2000 switches are made. The loop then goes on until the reader has done 200 rounds,
  // or until ten seconds have passed if the thread gets little time.
  for (int i = 0; i < 2000 || (reads.load() < 200 && std::chrono::steady_clock::now() < deadline); ++i) {
    // The modes alternate, starting with the one not yet set, so every pass is a real change and
    // makes a new validator.
    Pascal().SetLanguageMode(i % 2 == 0 ? dlmDelphiXE2Win32 : dlmDelphi7Win32);
    std::this_thread::yield();
  }
  // The flag must be set before the join, or the reader would never end. The join must come before
  // the factory is removed, since the reader would count the plain validator, with its -1, as a
  // mismatch.
  stop.store(true);
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);

  // Without a factory every mode has the plain Pascal validator again.
  Pascal().SetValidatorFactory(nullptr);
  EXPECT_EQ(MadeFor(Pascal().GetIdentifierValidator()), -1);
  EXPECT_NE(dynamic_cast<TPascalIdentValidator*>(Pascal().GetIdentifierValidator().get()), nullptr);
}

// A classifier that answers from a fixed table, to fill the slots.
class FixedClassifier : public TClassifierKind {
 public:
  TCodeItems GetMemberKinds() const override { return {ckField}; }
  bool SupportsNestedTypes() const override { return false; }
  bool HasMemberBodies() const override { return true; }
  TFieldKinds GetFieldKinds() const override { return {fkInstance}; }
  TBindingKinds GetBindingKinds() const override { return {bkStatic}; }
  TMethodKinds GetMethodKinds() const override { return {mkProcedure}; }
  TVisibilities GetVisibilities() const override { return {scPublic}; }
  bool SupportsAncestor() const override { return true; }
  bool SupportsInterfaces() const override { return false; }
  bool HasVisibilitySections() const override { return true; }
};

TEST_F(SourceLanguageTest, ClassifierSlots) {
  // The four objects are alike, so identity alone tells which slot answered a lookup.
  auto record = std::make_shared<FixedClassifier>();
  auto enumeration = std::make_shared<FixedClassifier>();
  auto ns = std::make_shared<FixedClassifier>();
  auto undefined = std::make_shared<FixedClassifier>();
  for (TSourceLanguage* language :
       {static_cast<TSourceLanguage*>(PascalLanguage()), static_cast<TSourceLanguage*>(CSharpLanguage())}) {
    language->SetClassifier(clRecord, record);
    language->SetClassifier(clUndefined, undefined);
    language->SetEnumClassifier(enumeration);
    language->SetNamespaceClassifier(ns);
  }
  // FixedClassifier does not state a kind itself; it is known after the object is put into the
  // clRecord slot, and the item kind and keyword go with it.
  EXPECT_EQ(record->ClassKind(), clRecord);
  EXPECT_EQ(record->GetItemKind(), ckRecord);
  EXPECT_EQ(record->GetKeyword(), u"record");
  EXPECT_TRUE(record->IsDefaultAncestor(u""));
  EXPECT_EQ(Pascal().GetClassifier(clRecord), record);
  EXPECT_NE(Pascal().GetClassifier(clClass), nullptr);  // installed with the language
  EXPECT_EQ(Pascal().ClassifierOfItemKind(ckRecord), record);
  EXPECT_EQ(Pascal().ClassifierOfItemKind(ckEnum), enumeration);
  EXPECT_EQ(Pascal().ClassifierOfItemKind(ckNameSpace), ns);
  // A field has no classifier of its own, so the lookup answers with the one in the clUndefined
  // slot. The C# lookup of Enum below ends there as well.
  EXPECT_EQ(Pascal().ClassifierOfItemKind(ckField), undefined);
  EXPECT_EQ(Pascal().ClassifierOfKeyword(u"Enum"), enumeration);
  EXPECT_EQ(Pascal().ClassifierOfKeyword(u"NAMESPACE"), ns);
  EXPECT_EQ(Pascal().ClassifierOfKeyword(u"record"), record);
  EXPECT_EQ(CSharp().ClassifierOfKeyword(u"struct"), record);
  EXPECT_EQ(CSharp().ClassifierOfKeyword(u"Enum"), undefined);  // C# compares exactly
  EXPECT_EQ(CSharp().ClassifierOfKeyword(u"enum"), enumeration);

  for (TSourceLanguage* language :
       {static_cast<TSourceLanguage*>(PascalLanguage()), static_cast<TSourceLanguage*>(CSharpLanguage())}) {
    // Both languages outlive this test and share ownership of the classifiers, so the slots are
    // emptied in both. The use count of 1 then shows that the local pointer is the last owner.
    language->SetClassifier(clRecord, nullptr);
    language->SetClassifier(clUndefined, nullptr);
    language->SetEnumClassifier(nullptr);
    language->SetNamespaceClassifier(nullptr);
  }
  EXPECT_EQ(record.use_count(), 1);
}

}  // namespace
}  // namespace qor

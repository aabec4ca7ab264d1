/*
 * Checks the Pascal and C# classifiers against hand-written answer tables, with a row per class
 * kind and, for Pascal, per group of language modes. A table test builds a classifier for the
 * row's kind, sets the current mode, asks each question and compares the answer with the row;
 * ExpectCommonAnswers holds the comparisons both languages share. The modes and the interface root
 * preference are process-wide state, so the tests that change them use the ClassifiersTest
 * fixture, which puts them back. The remaining tests cover what the tables leave out: out-of-range
 * values, default ancestors, lookups through the language objects, and a thread that reads while
 * the mode changes.
 */
#include "codemodel/language/Classifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "tests/codemodel/LanguageStateGuard.h"

namespace qor {
namespace {

// ---- helpers ----------------------------------------------------------------------

const char* ClassKindText(TClassKind k) {
  // A name's position is the ordinal of its kind, so a change in the order of TClassKind has to be
  // repeated here, or the failure traces name the wrong kind.
  static const char* const kNames[] = {"clUndefined",     "clClass",  "clInterface",    "clRecord", "clObject",
                                       "clDispInterface", "clHelper", "clRecordHelper", "clModule"};
  // A negative value would become a large unsigned one, so one comparison rejects both ends of the
  // range. With nine names, ordinal 8 gives "clModule" and 77 gives "?".
  return static_cast<unsigned>(k) < std::size(kNames) ? kNames[k] : "?";
}

// The mode name is converted because the traces are built from narrow strings.
std::string ModeText(TDelphiLanguageMode m) { return ToUtf8(DelphiLanguageModeName(m)); }

// The member kind groups, spelled out kind by kind so that the masks of the
// header are checked against them.
const TCodeItems kDelegates{ckDelegate, ckFunctionPointer, ckMethodReference};
// Has one item kind for each class kind except the undefined one and the module.
// PascalModeEdgeCases also intersects it with a class's members to show that no nested class type
// is allowed.
const TCodeItems kClassLike{ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper, ckRecordHelper};
// The widest Pascal type content: nested types as well as members. Uses clauses, namespaces and
// plain procedures are absent because they belong to a module or namespace, not to a type.
const TCodeItems kFull =
    kDelegates | kClassLike | TCodeItems{ckEnum, ckUnhandledType, ckField, ckMethod, ckProperty, ckEvent, ckResClause};
// The part of kFull that holds no types. ReadersSeeOneModeOrTheOther needs the two sets to differ,
// since it tells the modes apart by them.
const TCodeItems kD7Class{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
// Routines of a module are ckProcedure, not ckMethod, and neither fields nor properties appear at
// this level.
const TCodeItems kPasModule = kDelegates | kClassLike | TCodeItems{ckUses, ckEnum, ckUnhandledType, ckProcedure};
// Narrower than kFull: objects, dispinterfaces, both helper kinds and ckResClause are missing.
const TCodeItems kCSType = kDelegates | TCodeItems{ckEnum,  ckUnhandledType, ckClass,    ckInterface, ckRecord,
                                                   ckField, ckMethod,        ckProperty, ckEvent};
// Expected both of the C# module kind and of the C# namespace classifier, so a change here affects
// two tests.
const TCodeItems kCSModule =
    kDelegates | TCodeItems{ckUses, ckNameSpace, ckEnum, ckUnhandledType, ckClass, ckInterface, ckRecord};

// Needs no fixture, because it compares constants and neither reads nor sets a mode.
TEST(ClassifierMasks, MatchTheirKindLists) {
  EXPECT_EQ(kFullTypeContent, kFull);
  EXPECT_EQ(kDelphi7ClassContent, kD7Class);
  EXPECT_EQ(kPascalModuleContent, kPasModule);
  EXPECT_EQ(kCSharpTypeContent, kCSType);
  EXPECT_EQ(kCSharpModuleContent, kCSModule);
}

// Restores the modes and the interface root preference after each test.
class ClassifiersTest : public ::testing::Test {
 protected:
  // The root is read before the test body can change it. Each test gets its own fixture object, so
  // the saved value belongs to that test alone.
  void SetUp() override { root_ = LanguagePreferences(TSourceLanguageKind::lanPascal).InterfaceRoot(); }
  // Runs even when an ASSERT has ended the test body early, so a failing test doesn't pass its
  // interface root on to the next one.
  void TearDown() override { LanguagePreferences(TSourceLanguageKind::lanPascal).SetInterfaceRoot(root_); }

 private:
  // Works through its lifetime alone: it is built with the fixture, before SetUp, and destroyed
  // after TearDown. No test has to call it.
  test::LanguageStateGuard languages_;
  // The initial value is a placeholder that SetUp overwrites.
  TInterfaceRoot root_ = irIInterface;
};

// The Pascal mode groups of the answer tables and the modes each is tried in.
enum ModeGroups : unsigned { D7 = 1, D2005 = 2, Win32 = 4, Net = 8, AnyMode = 15 };

// Turns a mask of ModeGroups bits into the modes to try. D7 | D2005 is 3 and gives two modes;
// AnyMode is 15 and gives seven (1 + 1 + 3 + 2). A mask of 0 gives an empty list, and a row with
// it would pass without checking anything.
std::vector<TDelphiLanguageMode> ModesOf(unsigned groups) {
  std::vector<TDelphiLanguageMode> modes;
  if (groups & D7) modes.push_back(dlmDelphi7Win32);
  if (groups & D2005) modes.push_back(dlmDelphi9Win32);
  if (groups & Win32) {
    // The first mode of the group, one in the middle and the last Win32 one.
    modes.insert(modes.end(), {dlmDelphi10Win32, dlmDelphiXE2Win32, dlmDelphi10_2Win32});
  }
  if (groups & Net) modes.insert(modes.end(), {dlmDelphiDotNet, dlmDelphiDotNet2});
  return modes;
}

// ---- Pascal answer table ------------------------------------------------------------

// Flags: N nested types, B member bodies, A ancestor, I interfaces,
// M multiple ancestors, S visibility sections, c class methods, v class vars,
// d class directives, P can be packed, O property override, R reintroduce,
// E events, X "is not an object".
struct PascalRow {
  TClassKind kind;
  // An OR of ModeGroups bits. The row's answers must hold in each mode that ModesOf returns for
  // them.
  unsigned modes;
  TCodeItems members;
  TFieldKinds fields;
  TBindingKinds bindings;
  TMethodKinds methods;
  TVisibilities visibilities;
  // The order of the letters doesn't matter. A missing letter is an expectation too: the answer
  // must then be false.
  const char* flags;
};

const TBindingKinds kAllSix{bkStatic, bkVirtual, bkAbstract, bkOverride, bkDynamic, bkMessage};
const TMethodKinds kCDPF{mkConstructor, mkDestructor, mkProcedure, mkFunction};
// Expected of records and both helper kinds, in some rows with mkOperator added; in the Pascal
// table only clClass also has destructors.
const TMethodKinds kCPF{mkConstructor, mkProcedure, mkFunction};
const TMethodKinds kPF{mkProcedure, mkFunction};
const TVisibilities kAll8{scDefault,   scStrictPrivate, scPrivate,   scStrictProtected,
                          scProtected, scPublic,        scPublished, scAutomated};
// The sections known to Delphi 7, where the strict ones don't exist. The D7 rows for classes and
// class helpers build on it.
const TVisibilities kNoStrict = kAll8 - TVisibilities{scStrictPrivate, scStrictProtected};
const TFieldKinds kISC{fkInstance, fkStatic, fkConst};

// The rows of one kind split the mode groups between them and together cover all four: clInterface
// has 7 (D7, D2005, Win32) and 8 (Net), clRecord has 1, 2, 4 and 8. Nothing checks this coverage,
// so a group dropped while editing a row simply goes untested. Of all the kinds, only clObject
// lacks the X flag.
const PascalRow kPascalRows[] = {
    {clUndefined, AnyMode, {}, {}, {}, {}, {}, "X"},

    {clClass, D7, kD7Class, {fkInstance}, kAllSix, kCDPF, kNoStrict, "BAIScPORX"},
    {clClass, D2005, kFull, {fkInstance, fkConst}, kAllSix, kCDPF, kAll8, "NBAIScvdPORX"},
    {clClass, Win32, kFull, kISC, kAllSix, kCDPF, kAll8, "NBAIScvdPORX"},
    {clClass, Net, kFull, kISC, kAllSix, kCDPF | TMethodKinds{mkOperator}, kAll8, "NBAIScvdPORXE"},

    {clInterface, D7 | D2005 | Win32, {ckMethod, ckProperty, ckEvent}, {}, {bkStatic}, kPF, {scDefault}, "AX"},
    {clInterface, Net, {ckMethod, ckProperty, ckEvent}, {}, {bkStatic}, kPF, {scDefault}, "AMXE"},

    {clRecord, D7, {ckField}, {fkInstance}, {bkStatic, bkOverride}, kCPF, {scDefault}, "PX"},
    {clRecord, D2005, {ckField}, {fkInstance}, {bkStatic, bkOverride}, kCPF, {scDefault}, "PX"},
    {clRecord,
     Win32,
     kFull,
     kISC,
     {bkStatic, bkOverride},
     kCPF | TMethodKinds{mkOperator},
     {scDefault, scStrictPrivate, scPrivate, scPublic},
     "NBScvPX"},
    {clRecord,
     Net,
     kFull,
     kISC,
     {bkStatic, bkOverride},
     kCPF | TMethodKinds{mkOperator},
     {scDefault, scStrictPrivate, scPrivate, scPublic},
     "NBIScvPXE"},

    {clObject, AnyMode, {ckField, ckMethod}, {fkInstance}, {bkStatic}, kPF, {scDefault, scPrivate}, "BASP"},

    {clDispInterface, AnyMode, {}, {}, {bkStatic}, kPF, {scDefault}, "X"},

    {clHelper,
     D7,
     {ckField, ckMethod, ckProperty},
     {fkStatic},
     kAllSix,
     kCPF | TMethodKinds{mkOperator},
     kNoStrict - TVisibilities{scAutomated},
     "NBAIScvX"},
    {clHelper,
     D2005 | Win32 | Net,
     {ckField, ckMethod, ckProperty},
     {fkStatic},
     kAllSix,
     kCPF | TMethodKinds{mkOperator},
     kAll8 - TVisibilities{scAutomated},
     "NBAIScvX"},

    {clRecordHelper,
     D7,
     {ckField, ckMethod, ckProperty},
     {fkStatic},
     {bkStatic},
     kCPF,
     {scDefault, scPrivate, scProtected, scPublic},
     "NBScvX"},
    {clRecordHelper,
     D2005 | Win32 | Net,
     {ckField, ckMethod, ckProperty},
     {fkStatic},
     {bkStatic},
     kCPF,
     {scDefault, scStrictPrivate, scPrivate, scStrictProtected, scProtected, scPublic},
     "NBScvX"},

    {clModule, AnyMode, kPasModule, {}, {bkStatic}, kPF, {scPrivate, scPublic}, "BSX"},
};

// The search is case-sensitive, which the tables depend on: the Pascal-only letters c, v and d are
// lower case, the others upper case.
bool Flag(const char* flags, char c) { return std::string(flags).find(c) != std::string::npos; }

// The answers every classifier gives, against a row of either table.
template <class Row>
void ExpectCommonAnswers(const TClassifierKind& c, const Row& row) {
  // A template works here because both row types use the same field names. The item kind has no
  // column and is compared with ItemKindOfClassKind instead. Only EXPECT is used, so one run
  // reports every mismatch of a row.
  EXPECT_EQ(c.GetItemKind(), ItemKindOfClassKind(row.kind));
  EXPECT_EQ(c.GetMemberKinds(), row.members);
  EXPECT_EQ(c.GetFieldKinds(), row.fields);
  EXPECT_EQ(c.GetBindingKinds(), row.bindings);
  EXPECT_EQ(c.GetMethodKinds(), row.methods);
  EXPECT_EQ(c.GetVisibilities(), row.visibilities);
  // These six letters mean the same in the Pascal and the C# table, which is what lets both share
  // the checks. Letters found in one table only are checked by that table's own test.
  EXPECT_EQ(c.SupportsNestedTypes(), Flag(row.flags, 'N'));
  EXPECT_EQ(c.HasMemberBodies(), Flag(row.flags, 'B'));
  EXPECT_EQ(c.SupportsAncestor(), Flag(row.flags, 'A'));
  EXPECT_EQ(c.SupportsInterfaces(), Flag(row.flags, 'I'));
  EXPECT_EQ(c.SupportsMultipleAncestors(), Flag(row.flags, 'M'));
  EXPECT_EQ(c.HasVisibilitySections(), Flag(row.flags, 'S'));
}

TEST_F(ClassifiersTest, PascalAnswersByKindAndMode) {
  for (const PascalRow& row : kPascalRows) {
    // Built before any mode is set and reused for all modes of the row, so an answer fixed at
    // construction would fail in a row whose answers differ from those of the mode in force at
    // that moment.
    TDelphiClassifierKind c(row.kind);
    for (TDelphiLanguageMode mode : ModesOf(row.modes)) {
      SetDelphiLanguageMode(mode);
      // Lasts for one pass of the loop and adds the kind and mode to each failure, including those
      // raised inside ExpectCommonAnswers.
      SCOPED_TRACE(std::string(ClassKindText(row.kind)) + " in " + ModeText(mode));
      ExpectCommonAnswers(c, row);
      // These questions are asked of the Pascal class only, so they can't move into the shared
      // helper.
      EXPECT_EQ(c.SupportsClassMethods(), Flag(row.flags, 'c'));
      EXPECT_EQ(c.SupportsClassVars(), Flag(row.flags, 'v'));
      EXPECT_EQ(c.SupportsClassDirectives(), Flag(row.flags, 'd'));
      EXPECT_EQ(c.CanBePacked(), Flag(row.flags, 'P'));
      EXPECT_EQ(c.SupportsPropertyOverride(), Flag(row.flags, 'O'));
      EXPECT_EQ(c.SupportsReintroduce(), Flag(row.flags, 'R'));
      EXPECT_EQ(c.SupportsEvents(), Flag(row.flags, 'E'));
      EXPECT_EQ(c.IsNotObject(), Flag(row.flags, 'X'));
      // The keyword has no column in the Pascal table; the classifier must agree with the free
      // function instead.
      EXPECT_EQ(c.GetKeyword(), ClassKindKeyword(row.kind, TSourceLanguageKind::lanPascal));
    }
  }
}

// One classifier object answers for the mode of the moment: nothing is
// cached when the mode changes.
TEST_F(ClassifiersTest, PascalAnswersFollowModeChangesAtOnce) {
  // Both pointers are fetched once and kept across the mode change, as a caller holding on to a
  // classifier would do.
  std::shared_ptr<TClassifierKind> cls = PascalLanguage()->GetClassifier(clClass);
  std::shared_ptr<TClassifierKind> rec = PascalLanguage()->GetClassifier(clRecord);
  // Ends the test here if a lookup gave null, since the lines below dereference both pointers.
  ASSERT_TRUE(cls && rec);
  SetDelphiLanguageMode(dlmDelphi7Win32);
  EXPECT_FALSE(cls->SupportsNestedTypes());
  EXPECT_FALSE(cls->GetVisibilities().Contains(scStrictPrivate));
  EXPECT_FALSE(rec->HasMemberBodies());
  // This mode is not among those ModesOf returns, so the test also samples the Win32 range at
  // another point.
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  EXPECT_TRUE(cls->SupportsNestedTypes());
  EXPECT_TRUE(cls->GetVisibilities().Contains(scStrictPrivate));
  EXPECT_TRUE(rec->HasMemberBodies());
  EXPECT_TRUE(rec->GetMemberKinds().Contains(ckMethod));
}

// ---- Pascal AdjustVisibility ------------------------------------------------------------

// The adjusted visibility of each of the eight, as ordinals: position i holds
// the answer for visibility i (0 default, 1 strict private, 2 private,
// 3 strict protected, 4 protected, 5 public, 6 published, 7 automated).
struct AdjustRow {
  TClassKind kind;
  unsigned modes;
  // Needs exactly eight digits, since the test reads positions 0 to 7. In "02244567" position 1
  // holds 2, so strict private becomes private, and position 3 holds 4, so strict protected
  // becomes protected.
  const char* answers;
};

// The digits show how each kind folds what it can't express. For clModule, "52222555" turns
// default into public (0 to 5), the four from strict private to protected into private (2), and
// leaves or raises the rest to public. For clObject, "02222000" sends public and above back to
// default.
const AdjustRow kPascalAdjustRows[] = {
    {clUndefined, D7, "02244567"},
    {clUndefined, D2005 | Win32 | Net, "01234567"},
    {clClass, D7, "02244567"},
    {clClass, D2005 | Win32 | Net, "01234567"},
    {clInterface, AnyMode, "00000000"},
    {clDispInterface, AnyMode, "00000000"},
    {clRecord, D7 | D2005, "00000000"},
    {clRecord, Win32 | Net, "01232555"},
    {clObject, AnyMode, "02222000"},
    {clHelper, AnyMode, "02244555"},
    {clRecordHelper, AnyMode, "02244555"},
    {clModule, AnyMode, "52222555"},
};

TEST_F(ClassifiersTest, PascalAdjustVisibility) {
  for (const AdjustRow& row : kPascalAdjustRows) {
    TDelphiClassifierKind c(row.kind);
    for (TDelphiLanguageMode mode : ModesOf(row.modes)) {
      SetDelphiLanguageMode(mode);
      for (int v = 0; v < 8; ++v) {
        SCOPED_TRACE(std::string(ClassKindText(row.kind)) + " in " + ModeText(mode) + ", visibility " +
                     std::to_string(v));
        // Subtracting '0' turns the digit into an ordinal, so '5' becomes 5. Both sides are
        // compared as int, so a failure prints plain numbers.
        EXPECT_EQ(static_cast<int>(c.AdjustVisibility(static_cast<TVisibility>(v))), row.answers[v] - '0');
      }
    }
  }
}

// A value outside the enumeration is treated as the highest visibility, not
// used as an index.
TEST_F(ClassifiersTest, AdjustVisibilityOfOutOfRangeValues) {
  // The last visibility is 7, so 200 is handled as automated before the kind's own mapping
  // applies. A class keeps 7, a module maps 7 to public, and both C# classifiers end at their
  // public. No mode is set, because the expected answers for 7 are the same in every Pascal mode.
  const auto bad = static_cast<TVisibility>(200);
  EXPECT_EQ(TDelphiClassifierKind(clClass).AdjustVisibility(bad), scAutomated);
  EXPECT_EQ(TDelphiClassifierKind(clModule).AdjustVisibility(bad), scPublic);
  EXPECT_EQ(TCSharpClassifierKind(clClass).AdjustVisibility(bad), kCSPublic);
  EXPECT_EQ(TCSharpNameSpaceClassifier().AdjustVisibility(bad), kCSPublic);
  // A class kind outside the enumeration answers as the undefined kind.
  TDelphiClassifierKind odd(static_cast<TClassKind>(77));
  EXPECT_EQ(odd.GetMemberKinds(), TCodeItems{});
  EXPECT_EQ(odd.GetVisibilities(), TVisibilities{});
  // The undefined kind isn't empty in C#: it still answers with three routine kinds, as the
  // clUndefined row of the C# table says, while the Pascal one has no members and no visibilities.
  EXPECT_EQ(TCSharpClassifierKind(static_cast<TClassKind>(77)).GetMethodKinds(),
            (TMethodKinds{mkProcedure, mkFunction, mkMethod}));
}

// ---- default ancestors ------------------------------------------------------------------

TEST_F(ClassifiersTest, PascalDefaultAncestors) {
  // The same preferences the fixture saved the root from, so changing them in the loop below is
  // undone by TearDown.
  TPreferences& prefs = LanguagePreferences(TSourceLanguageKind::lanPascal);
  const struct {
    TInterfaceRoot root;
    const char16_t* interfaceAncestor;
  } roots[] = {{irIInterface, u"IInterface"}, {irIUnknown, u"IUnknown"}, {irUnspecified, u""}};
  // Both classifiers outlive the loop, so the interface one has to read the preference at each
  // call to follow the change of root.
  TDelphiClassifierKind intf(clInterface);
  TDelphiClassifierKind cls(clClass);
  for (const auto& r : roots) {
    prefs.SetInterfaceRoot(r.root);
    SCOPED_TRACE(static_cast<int>(r.root));
    EXPECT_EQ(intf.GetDefaultAncestor(), r.interfaceAncestor);
    // Repeated for each root because the ancestor of a class must not depend on the interface
    // preference.
    EXPECT_EQ(cls.GetDefaultAncestor(), u"TObject");
    // Both interface roots count as the default, whatever the preference.
    for (const char16_t* name : {u"", u"IInterface", u"iunknown", u"IUNKNOWN"}) {
      EXPECT_TRUE(intf.IsDefaultAncestor(name)) << ToUtf8(name);
    }
    // Only the two root names count; another well-known interface must be reported as an explicit
    // ancestor.
    EXPECT_FALSE(intf.IsDefaultAncestor(u"IDispatch"));
    EXPECT_FALSE(intf.IsDefaultAncestor(u"TObject"));
  }

  EXPECT_TRUE(cls.IsDefaultAncestor(u""));
  // Pascal names are compared without regard to case, and as whole names: "tobject" matches, while
  // "TObjectList" doesn't although it starts with the same letters.
  EXPECT_TRUE(cls.IsDefaultAncestor(u"tobject"));
  EXPECT_FALSE(cls.IsDefaultAncestor(u"TObjectList"));
  EXPECT_FALSE(cls.IsDefaultAncestor(u"IInterface"));
  // The seven kinds left once clClass and clInterface are taken out. Neither usual root name may
  // pass as a default for them.
  for (TClassKind k : {clUndefined, clRecord, clObject, clDispInterface, clHelper, clRecordHelper, clModule}) {
    TDelphiClassifierKind c(k);
    SCOPED_TRACE(ClassKindText(k));
    EXPECT_EQ(c.GetDefaultAncestor(), u"");
    EXPECT_TRUE(c.IsDefaultAncestor(u""));
    EXPECT_FALSE(c.IsDefaultAncestor(u"TObject"));
    EXPECT_FALSE(c.IsDefaultAncestor(u"IInterface"));
  }
}

TEST_F(ClassifiersTest, CSharpDefaultAncestors) {
  // Goes through all kinds by ordinal, so a kind added to the enumeration is covered without an
  // edit here.
  for (int k = 0; k < kClassKindCount; ++k) {
    TCSharpClassifierKind c(static_cast<TClassKind>(k));
    SCOPED_TRACE(ClassKindText(c.ClassKind()));
    EXPECT_EQ(c.GetDefaultAncestor(), k == clClass ? u"System.Object" : u"");
    EXPECT_TRUE(c.IsDefaultAncestor(u""));
    // Accepted for every kind, although only clClass returns it from GetDefaultAncestor.
    EXPECT_TRUE(c.IsDefaultAncestor(u"System.Object"));
    // Unlike in Pascal, case matters here, and the keyword form "object" isn't taken as a synonym
    // for the full name.
    EXPECT_FALSE(c.IsDefaultAncestor(u"system.object"));
    EXPECT_FALSE(c.IsDefaultAncestor(u"object"));
    EXPECT_FALSE(c.IsDefaultAncestor(u"TObject"));
  }
}

// ---- C# answer table -------------------------------------------------------------------

// Flags: N nested types, B member bodies, I interfaces, A ancestor,
// M multiple ancestors, S visibility sections.
struct CSharpRow {
  // Has no column for modes, because a C# row must hold in all of them.
  TClassKind kind;
  // Spelled out per row, where the Pascal test asks ClassKindKeyword instead.
  const char16_t* keyword;
  TCodeItems members;
  TFieldKinds fields;
  TBindingKinds bindings;
  TMethodKinds methods;
  TVisibilities visibilities;
  const char* flags;
  const char* adjust;  // as in the Pascal adjustment table
};

const TMethodKinds kCSAllSix{mkConstructor, mkDestructor, mkProcedure, mkFunction, mkOperator, mkMethod};
// The answer of each C# kind that has no constructors or operators, interfaces and modules
// included.
const TMethodKinds kCSRoutines{mkProcedure, mkFunction, mkMethod};
// The C# visibilities fill ordinals 0 to 5 of the shared type. Values 6 and 7 have no C# meaning,
// which is why no adjust string holds a digit above 5.
const TVisibilities kCS0to5{kCSDefault, kCSPrivate, kCSInternal, kCSProtected, kCSProtectedInternal, kCSPublic};

// clObject, clDispInterface, clHelper and clRecordHelper answer exactly like clUndefined apart
// from their keyword. A struct differs from a class in having no ancestor, no destructor, fewer
// binding kinds and no protected visibilities, yet its adjust string is the same as the class's.
const CSharpRow kCSharpRows[] = {
    {clUndefined, u"", {}, {}, {bkStatic}, kCSRoutines, {kCSDefault}, "", "00000000"},
    {clClass,
     u"class",
     kCSType,
     kISC,
     {bkStatic, bkVirtual, bkAbstract, bkOverride},
     kCSAllSix,
     kCS0to5,
     "NBIAS",
     "01234555"},
    {clInterface,
     u"interface",
     {ckMethod, ckProperty, ckEvent},
     {},
     {bkStatic},
     kCSRoutines,
     {kCSDefault},
     "AM",
     "00000000"},
    {clRecord,
     u"struct",
     kCSType,
     kISC,
     {bkStatic, bkOverride},
     kCSAllSix - TMethodKinds{mkDestructor},
     {kCSDefault, kCSPrivate, kCSInternal, kCSPublic},
     "NBIS",
     "01234555"},
    {clObject, u"object", {}, {}, {bkStatic}, kCSRoutines, {kCSDefault}, "", "00000000"},
    {clDispInterface, u"dispinterface", {}, {}, {bkStatic}, kCSRoutines, {kCSDefault}, "", "00000000"},
    {clHelper, u"class helper", {}, {}, {bkStatic}, kCSRoutines, {kCSDefault}, "", "00000000"},
    {clRecordHelper, u"record helper", {}, {}, {bkStatic}, kCSRoutines, {kCSDefault}, "", "00000000"},
    {clModule, u"module", kCSModule, {}, {bkStatic}, kCSRoutines, kCS0to5, "S", "51111555"},
};

TEST_F(ClassifiersTest, CSharpAnswersByKind) {
  for (const CSharpRow& row : kCSharpRows) {
    TCSharpClassifierKind c(row.kind);
    // The C# answers do not depend on either mode.
    for (auto [cs, delphi] : {std::pair{clmCSharp1, dlmDelphi7Win32}, std::pair{clmCSharp5, dlmDelphiDotNet2}}) {
      // Both modes are changed together, and the same classifier must give the same row under
      // either pair. A C# answer that read the Pascal mode by mistake would show up here.
      SetCSharpLanguageMode(cs);
      SetDelphiLanguageMode(delphi);
      SCOPED_TRACE(std::string(ClassKindText(row.kind)) + " in " + ToUtf8(CSharpLanguageModeName(cs)));
      EXPECT_EQ(c.GetKeyword(), row.keyword);
      ExpectCommonAnswers(c, row);
      for (int v = 0; v < 8; ++v) {
        EXPECT_EQ(static_cast<int>(c.AdjustVisibility(static_cast<TVisibility>(v))), row.adjust[v] - '0')
            << "visibility " << v;
      }
    }
  }
}

// A struct does not allow protected, but its classifier keeps it; the C#
// language maps it onto an allowed visibility.
TEST_F(ClassifiersTest, CSharpStructProtectedIsMappedByTheLanguage) {
  std::shared_ptr<TClassifierKind> structClassifier = CSharpLanguage()->GetClassifier(clRecord);
  ASSERT_TRUE(structClassifier);
  EXPECT_FALSE(structClassifier->GetVisibilities().Contains(kCSProtected));
  EXPECT_EQ(structClassifier->AdjustVisibility(kCSProtected), kCSProtected);
  // Adjusting takes two steps in this order: the classifier maps the value first, then the
  // language fits the result into the set the classifier allows. Here the first step returns
  // kCSProtected unchanged and the second turns it into kCSInternal, so a caller that stops after
  // the first can hold a visibility the struct doesn't list.
  const TVisibility mapped = CSharpLanguage()->AdjustVisibility(structClassifier->AdjustVisibility(kCSProtected),
                                                                structClassifier->GetVisibilities());
  EXPECT_TRUE(structClassifier->GetVisibilities().Contains(mapped));
  // Being allowed isn't enough: private and public are in the set as well, so the exact choice is
  // pinned.
  EXPECT_EQ(mapped, kCSInternal);
}

// ---- namespaces and enumerations ---------------------------------------------------------

TEST_F(ClassifiersTest, NamespaceAndEnumerationClassifiers) {
  TPascalNameSpaceClassifier pasNs;
  TCSharpNameSpaceClassifier csNs;
  TEnumClassifier enumeration;
  // Held as base pointers so that one loop can ask all three the questions they must answer alike.
  const TClassifierKind* all[] = {&pasNs, &csNs, &enumeration};
  for (const TClassifierKind* c : all) {
    EXPECT_FALSE(c->SupportsNestedTypes());
    EXPECT_FALSE(c->HasMemberBodies());
    EXPECT_TRUE(c->GetFieldKinds().Empty());
    EXPECT_TRUE(c->GetBindingKinds().Empty());
    EXPECT_TRUE(c->GetMethodKinds().Empty());
    EXPECT_FALSE(c->SupportsAncestor());
    EXPECT_FALSE(c->SupportsInterfaces());
    EXPECT_FALSE(c->SupportsMultipleAncestors());
    EXPECT_EQ(c->GetDefaultAncestor(), u"");
    // Fits the empty binding set checked above, as there is no bkOverride in it.
    EXPECT_FALSE(CanOverride(*c));
  }
  EXPECT_EQ(pasNs.GetKeyword(), u"namespace");
  EXPECT_EQ(csNs.GetKeyword(), u"namespace");
  EXPECT_EQ(pasNs.GetItemKind(), ckNameSpace);
  EXPECT_EQ(csNs.GetItemKind(), ckNameSpace);
  EXPECT_EQ(pasNs.GetMemberKinds(), TCodeItems{});
  // The C# namespace shares members, visibilities and sections with the C# module row, but not the
  // adjustment: the module turns default into public, while the namespace keeps 0 to 5 as they
  // are.
  EXPECT_EQ(csNs.GetMemberKinds(), kCSModule);
  EXPECT_EQ(pasNs.GetVisibilities(), TVisibilities{});
  EXPECT_EQ(csNs.GetVisibilities(), kCS0to5);
  EXPECT_FALSE(pasNs.HasVisibilitySections());
  EXPECT_TRUE(csNs.HasVisibilitySections());

  EXPECT_EQ(enumeration.GetKeyword(), u"enum");
  EXPECT_EQ(enumeration.GetItemKind(), ckEnum);
  EXPECT_EQ(enumeration.GetMemberKinds(), TCodeItems{ckEnumValue});
  EXPECT_EQ(enumeration.GetVisibilities(), TVisibilities{scDefault});
  EXPECT_FALSE(enumeration.HasVisibilitySections());

  for (int v = 0; v < 8; ++v) {
    const auto vis = static_cast<TVisibility>(v);
    SCOPED_TRACE(v);
    // Three different policies for the same input. For published (6), the Pascal namespace gives
    // default, the C# namespace gives public, and the enumeration returns 6 although default is
    // the only visibility it lists.
    EXPECT_EQ(pasNs.AdjustVisibility(vis), scDefault);
    EXPECT_EQ(csNs.AdjustVisibility(vis), v > 5 ? kCSPublic : vis);
    EXPECT_EQ(enumeration.AdjustVisibility(vis), vis);
  }
}

// ---- free helpers over a classifier ------------------------------------------------------

TEST_F(ClassifiersTest, ClassifierKindHelpers) {
  // Per class kind: class-or-interface, interface kind, can override
  // (Pascal), can override (C#).
  const struct {
    // A dispinterface counts as an interface kind but not as class-or-interface, so the two
    // predicates can't replace each other. The override columns match the presence of bkOverride
    // in the answer tables; that is why clHelper differs, with all six bindings in Pascal and only
    // static in C#.
    TClassKind kind;
    bool classOrInterface, interfaceKind, pascalOverride, csharpOverride;
  } rows[] = {
      {clUndefined, false, false, false, false}, {clClass, true, false, true, true},
      {clInterface, true, true, false, false},   {clRecord, false, false, true, true},
      {clObject, false, false, false, false},    {clDispInterface, false, true, false, false},
      {clHelper, false, false, true, false},     {clRecordHelper, false, false, false, false},
      {clModule, false, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ClassKindText(row.kind));
    TDelphiClassifierKind pas(row.kind);
    TCSharpClassifierKind cs(row.kind);
    EXPECT_EQ(IsClassOrInterfaceKind(pas), row.classOrInterface);
    EXPECT_EQ(IsClassOrInterfaceKind(cs), row.classOrInterface);
    EXPECT_EQ(IsInterfaceClassKind(pas), row.interfaceKind);
    EXPECT_EQ(IsInterfaceClassKind(cs), row.interfaceKind);
    EXPECT_EQ(CanOverride(pas), row.pascalOverride);
    EXPECT_EQ(CanOverride(cs), row.csharpOverride);
    // The conversion gives null for anything that isn't a Pascal class kind classifier, so its
    // result has to be checked before use.
    EXPECT_NE(AsPascalClassifier(&pas), nullptr);
    EXPECT_EQ(AsPascalClassifier(&cs), nullptr);
  }
  TEnumClassifier enumeration;
  TPascalNameSpaceClassifier ns;
  EXPECT_EQ(AsPascalClassifier(&enumeration), nullptr);
  // Being part of Pascal isn't enough: the namespace classifier has no Pascal class kind questions
  // to answer. A null argument is allowed and gives null.
  EXPECT_EQ(AsPascalClassifier(&ns), nullptr);
  EXPECT_EQ(AsPascalClassifier(nullptr), nullptr);
}

// ---- the languages' classifiers ----------------------------------------------------------

template <class Expected>
void ExpectClassifiers(const TSourceLanguage& language, const char* what) {
  SCOPED_TRACE(what);
  for (int k = 0; k < kClassKindCount; ++k) {
    const auto kind = static_cast<TClassKind>(k);
    std::shared_ptr<TClassifierKind> c = language.GetClassifier(kind);
    // A failed ASSERT returns from this helper only, so the calling test still goes on to the next
    // language.
    ASSERT_NE(c, nullptr) << ClassKindText(kind);
    // Tests the dynamic type, because GetClassifier returns the base class and a classifier of the
    // wrong language could still report the right kind.
    EXPECT_NE(dynamic_cast<const Expected*>(c.get()), nullptr) << ClassKindText(kind);
    EXPECT_EQ(c->ClassKind(), kind);
  }
}

TEST_F(ClassifiersTest, LanguagesOwnTheirClassifiers) {
  ExpectClassifiers<TDelphiClassifierKind>(*PascalLanguage(), "process-wide Pascal");
  ExpectClassifiers<TCSharpClassifierKind>(*CSharpLanguage(), "process-wide C#");
  // Freshly built languages must offer the full set of classifiers straight after construction,
  // just like the process-wide ones.
  TPascalLanguage pascal;
  TCSharpLanguage csharp;
  ExpectClassifiers<TDelphiClassifierKind>(pascal, "fresh Pascal");
  ExpectClassifiers<TCSharpClassifierKind>(csharp, "fresh C#");

  EXPECT_NE(dynamic_cast<const TPascalNameSpaceClassifier*>(pascal.GetNamespaceClassifier().get()), nullptr);
  EXPECT_NE(dynamic_cast<const TCSharpNameSpaceClassifier*>(csharp.GetNamespaceClassifier().get()), nullptr);
  EXPECT_NE(dynamic_cast<const TEnumClassifier*>(pascal.GetEnumClassifier().get()), nullptr);
  EXPECT_NE(dynamic_cast<const TEnumClassifier*>(csharp.GetEnumClassifier().get()), nullptr);

  // Lookups by item kind and by keyword reach them.
  EXPECT_EQ(pascal.ClassifierOfItemKind(ckHelper)->GetKeyword(), u"class helper");
  EXPECT_EQ(pascal.ClassifierOfItemKind(ckEnum)->GetKeyword(), u"enum");
  EXPECT_EQ(pascal.ClassifierOfItemKind(ckNameSpace)->GetItemKind(), ckNameSpace);
  // A field is no classifier, yet the lookup answers with the undefined one instead of null.
  EXPECT_EQ(pascal.ClassifierOfItemKind(ckField)->ClassKind(), clUndefined);
  // The capital letter shows that the Pascal keyword lookup ignores case.
  EXPECT_EQ(pascal.ClassifierOfKeyword(u"Record")->ClassKind(), clRecord);
  EXPECT_EQ(csharp.ClassifierOfKeyword(u"struct")->GetKeyword(), u"struct");
  EXPECT_EQ(csharp.ClassifierOfKeyword(u"interface")->SupportsMultipleAncestors(), true);
}

// The edge cases of the Delphi 7 and Delphi 2005 modes, through the
// classifiers the Pascal language hands out.
TEST_F(ClassifiersTest, PascalModeEdgeCases) {
  TPascalLanguage& pascal = *PascalLanguage();
  // Owns the classifier for the whole test. The raw pointer taken from it below has no share in
  // the ownership, so this variable must not be dropped or reassigned while that pointer is in
  // use.
  std::shared_ptr<TClassifierKind> held = pascal.GetClassifier(clClass);
  const TPascalClassifierKind* cls = AsPascalClassifier(held.get());
  std::shared_ptr<TClassifierKind> rec = pascal.GetClassifier(clRecord);
  ASSERT_TRUE(cls && rec);

  SetDelphiLanguageMode(dlmDelphi7Win32);
  EXPECT_FALSE(cls->SupportsNestedTypes());
  EXPECT_FALSE(cls->SupportsClassVars());
  EXPECT_FALSE(cls->SupportsClassDirectives());
  // The Delphi 7 member set is kD7Class, which has nothing in common with the class-like kinds, so
  // the intersection is empty.
  EXPECT_TRUE((cls->GetMemberKinds() & kClassLike).Empty());
  EXPECT_EQ(cls->AdjustVisibility(scStrictPrivate), scPrivate);
  // The classifier turns strict protected into protected, which Delphi 7 classes allow, so the
  // language step has nothing left to change.
  EXPECT_EQ(pascal.AdjustVisibility(cls->AdjustVisibility(scStrictProtected), cls->GetVisibilities()), scProtected);

  SetDelphiLanguageMode(dlmDelphi9Win32);
  // Delphi 2005 lies between the other groups: a class may hold constants but not yet static
  // fields, and a record still holds plain fields only.
  EXPECT_TRUE(cls->GetFieldKinds().Contains(fkConst));
  EXPECT_FALSE(cls->GetFieldKinds().Contains(fkStatic));
  EXPECT_EQ(rec->GetMemberKinds(), TCodeItems{ckField});
  for (TVisibility v : {scPrivate, scPublic, scPublished, scStrictPrivate}) {
    // With fields as its only members and no sections, a record of this mode folds every
    // visibility to default.
    EXPECT_EQ(rec->AdjustVisibility(v), scDefault) << static_cast<int>(v);
  }

  // A C# interface member is always default.
  auto csIntf = CSharpLanguage()->GetClassifier(clInterface);
  for (int v = 0; v < 8; ++v) EXPECT_EQ(csIntf->AdjustVisibility(static_cast<TVisibility>(v)), kCSDefault);
}

// A background reader asks a classifier while the main thread flips the
// mode: every answer is one of the two modes' answers.
TEST_F(ClassifiersTest, ReadersSeeOneModeOrTheOther) {
  std::shared_ptr<TClassifierKind> cls = PascalLanguage()->GetClassifier(clClass);
  ASSERT_TRUE(cls);
  // The reader thread uses these three and the classifier pointer by reference, so it must be
  // joined before they go out of scope.
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    while (!stop.load()) {
      // Takes one answer and compares that same copy with both sets; asking twice could straddle a
      // mode change. A read made before the first change is covered as well, since every mode
      // group in the table gives a class one of these two sets.
      const TCodeItems members = cls->GetMemberKinds();
      if (!(members == kD7Class) && !(members == kFull)) bad.fetch_add(1);
      reads.fetch_add(1);
    }
  });
  // Even steps set Delphi 7 and odd ones XE8, so each call really changes the mode and the
  // expected set with it.
  for (int i = 0; i < 2000; ++i) SetDelphiLanguageMode(i % 2 == 0 ? dlmDelphi7Win32 : dlmDelphiXE8Win32);
  while (reads.load() == 0) std::this_thread::yield();
  // The wait above comes first because the loop may finish before the new thread gets to run.
  // Without it the count of bad reads could be 0 simply because nothing had been read.
  stop.store(true);
  reader.join();
  // Checked after the join, when the count can no longer change.
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace qor

/*
 * Checks how class members are ordered and how the options that steer this ordering are kept,
 * announced and stored. The comparison tests build small item trees under one root per language
 * and look at the sign of each result. The option tests change settings on the two global option
 * objects, while observers registered with a shared dispatcher record which language was
 * announced. The registry tests then send the same options through a save, a fresh set of objects
 * and a load. Each options test depends on the global objects being created before it and freed
 * after it, and an observer registers only with a dispatcher that exists when it is constructed.
 */
#include "codemodel/language/MemberSorting.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ObjectAccess.h"
#include "foundation/stores/SettingsKey.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Sort.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {
namespace {

using Kind = TSourceLanguageKind;

// Reduces a comparison result to -1, 0 or 1, so the tables can state an expected sign without
// fixing the magnitude a comparison returns.
int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// ---- comparisons ----------------------------------------------------------------------

class MemberSortingCompareTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSourceLanguages(); }

  // Items hang below a root of the language, which owns them.
  TCodeItem& Root(Kind language) {
    // Everything except C# shares the Pascal root. A root is created on first use and lives as
    // long as the fixture, which gtest builds anew for each test, so the raw pointers from the
    // factories below stay valid to the end of a test and must not be deleted there.
    auto& root = language == Kind::lanCSharp ? csharp_ : pascal_;
    if (!root) {
      root = std::make_unique<TCodeItem>();
      root->SetLanguageKind(language);
    }
    return *root;
  }

  TMethodItem* Method(const char16_t* name, TMethodKind kind, TVisibility visibility = scPublic,
                      const char16_t* params = u"", Kind language = Kind::lanPascal) {
    auto* item = Root(language).Add<TMethodItem>();
    item->SetName(name);
    item->SetMethodKind(kind);
    item->SetVisibility(visibility);
    // The parameter text serves as the signature, which is what separates two overloads of the
    // same name.
    item->SetParameters(params);
    return item;
  }
  TFieldItem* Field(const char16_t* name, TFieldKind kind, TVisibility visibility = scPublic,
                    Kind language = Kind::lanPascal) {
    auto* item = Root(language).Add<TFieldItem>();
    item->SetName(name);
    item->SetFieldKind(kind);
    item->SetVisibility(visibility);
    return item;
  }
  // Builds a stand-alone routine, not a member of a class. It still receives a method kind, so
  // that a test can show that this kind has no effect on the order.
  TProcData* Routine(const char16_t* name, TMethodKind kind) {
    auto* item = Root(Kind::lanPascal).Add<TProcData>();
    item->SetName(name);
    item->SetMethodKind(kind);
    return item;
  }
  // Gives the item a position and no name, since only line and column matter to the position test.
  TCodeItem* Placed(int line, int col) {
    auto* item = Root(Kind::lanPascal).Add<TCodeItem>();
    item->SetLineNr(line);
    item->SetItemStartPos(col);
    return item;
  }

  std::unique_ptr<TCodeItem> pascal_;
  std::unique_ptr<TCodeItem> csharp_;
};

TEST_F(MemberSortingCompareTest, PositionOrdersByLineThenColumn) {
  struct Case {
    int lineA, colA, lineB, colB, expected;
  } cases[] = {
      {3, 9, 4, 1, -1},                                        // the line decides before the column
      {7, 1, 2, 40, 1}, {5, 3, 5, 12, -1},                     // one line: by column
      {5, 12, 5, 3, 1}, {5, 3, 5, 3, 0},   {-1, 0, 0, 1, -1},  // an unplaced item comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lineA << ":" << c.colA << " vs " << c.lineB << ":" << c.colB);
    EXPECT_EQ(Sign(CompareByPosition(Placed(c.lineA, c.colA), Placed(c.lineB, c.colB))), c.expected);
  }
}

// Pins the ranking by kind: static and instance fields before constants, constants before resource
// strings, fields before methods. Among methods it is constructor, destructor, then procedure,
// function and method on one level, then operator. Some labels state the resulting order and not
// the argument order: "instance field before constant" passes the constant first and therefore
// expects 1.
TEST_F(MemberSortingCompareTest, KindComparesMethodSortKindsAndFieldKinds) {
  struct Case {
    const char* what;
    TCodeItem* a;
    TCodeItem* b;
    int expected;
  } cases[] = {
      {"function and procedure sort alike", Method(u"F", mkFunction), Method(u"P", mkProcedure), 0},
      {"method and procedure sort alike", Method(u"M", mkMethod), Method(u"P", mkProcedure), 0},
      {"constructor first", Method(u"Create", mkConstructor), Method(u"Destroy", mkDestructor), -1},
      {"destructor before procedure", Method(u"Destroy", mkDestructor), Method(u"A", mkProcedure), -1},
      {"operator after function", Method(u"Add", mkOperator), Method(u"F", mkFunction), 1},
      {"instance field before constant", Field(u"C", fkConst), Field(u"I", fkInstance), 1},
      {"static field before constant", Field(u"S", fkStatic), Field(u"C", fkConst), -1},
      {"constant before resourcestring", Field(u"C", fkConst), Field(u"R", fkResourceString), -1},
      {"field before method by kind", Field(u"Z", fkConst), Method(u"A", mkConstructor), -1},
      {"method before field by kind", Method(u"A", mkConstructor), Field(u"Z", fkInstance), 1},
      // Stand-alone routines are no methods: their method kinds do not count.
      {"routines do not compare method kinds", Routine(u"A", mkConstructor), Routine(u"B", mkOperator), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sign(CompareByKind(c.a, c.b)), c.expected);
    // Swapping the arguments must flip the sign, and a tie must stay a tie. A sort relies on this
    // symmetry, so a comparison that is right in one direction only fails here.
    EXPECT_EQ(Sign(CompareByKind(c.b, c.a)), -c.expected);
  }

  // Method implementations are methods too.
  auto* implA = Root(Kind::lanPascal).Add<TMethodImplItem>();
  // A destructor ranks before a function, so both calls must return a negative value, through the
  // general kind comparison and through the one for method kinds alone.
  implA->SetMethodKind(mkDestructor);
  auto* implB = Root(Kind::lanPascal).Add<TMethodImplItem>();
  implB->SetMethodKind(mkFunction);
  EXPECT_LT(CompareByKind(implA, implB), 0);
  EXPECT_LT(CompareMethodKinds(implA, implB), 0);
}

TEST_F(MemberSortingCompareTest, VisibilityComesBeforeKindAndOnlyTheFullOrderUsesMethodKinds) {
  // The names and kinds are set against the visibility: the field wins by kind and Alpha wins over
  // Zeta by name, so a negative result can only come from private ranking before public.
  TCodeItem* privateMethod = Method(u"Zeta", mkProcedure, scPrivate);
  TCodeItem* publicField = Field(u"Alpha", fkInstance, scPublic);
  EXPECT_LT(CompareByVisibilityKindName(privateMethod, publicField), 0);
  EXPECT_LT(CompareByVisibilityThenKind(privateMethod, publicField), 0);
  // Without visibility, the field's kind comes first.
  EXPECT_GT(CompareByKindName(privateMethod, publicField), 0);

  // Same visibility and Kind: the full order looks at the method kind before
  // the name, the short one goes straight to the name.
  TCodeItem* ctor = Method(u"Zed", mkConstructor);
  // Abc precedes Zed, so a name comparison and a method kind comparison give opposite signs. A
  // negative result proves that the constructor rank was used, a positive one that only the name
  // decided.
  TCodeItem* proc = Method(u"Abc", mkProcedure);
  EXPECT_LT(CompareByVisibilityKindName(ctor, proc), 0);
  EXPECT_LT(CompareByKindName(ctor, proc), 0);
  EXPECT_GT(CompareByVisibilityThenKind(ctor, proc), 0);
  // Same for field kinds.
  TCodeItem* constant = Field(u"Aaa", fkConst);
  // The same opposition for fields: Aaa comes first by name, but as a constant it ranks after the
  // instance field Bbb.
  TCodeItem* instance = Field(u"Bbb", fkInstance);
  EXPECT_GT(CompareByVisibilityKindName(constant, instance), 0);
  EXPECT_LT(CompareByVisibilityThenKind(constant, instance), 0);
}

// Checks that the language of the items selects how names are compared. In C#, "Beta" precedes
// "alpha" because upper-case letters have the smaller character codes, and "Count" follows "COUNT"
// because 'o' has a larger code than 'O'. In Pascal the first pair is ordered by letter and the
// second is a tie.
TEST_F(MemberSortingCompareTest, NamesFollowTheLanguageAndOverloadsSortBySignature) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    Kind language;
    int expected;
  } cases[] = {
      {u"alpha", u"Beta", Kind::lanPascal, -1},                                            // ignoring case
      {u"Count", u"COUNT", Kind::lanPascal, 0}, {u"Beta", u"alpha", Kind::lanCSharp, -1},  // exactly: upper case first
      {u"Count", u"COUNT", Kind::lanCSharp, 1}, {u"Count", u"Count", Kind::lanCSharp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.language == Kind::lanCSharp ? "C# " : "Pascal ") << ToUtf8(c.a) << " "
                                    << ToUtf8(c.b));
    TCodeItem* a = Field(c.a, fkInstance, scPublic, c.language);
    TCodeItem* b = Field(c.b, fkInstance, scPublic, c.language);
    // Both items are public instance fields, so kind and visibility tie and all three comparisons
    // have to fall through to the name with the same result.
    EXPECT_EQ(Sign(CompareByName(a, b)), c.expected);
    EXPECT_EQ(Sign(CompareByKindName(a, b)), c.expected);
    EXPECT_EQ(Sign(CompareByVisibilityThenKind(a, b)), c.expected);
  }

  // Overloads of one name: by signature.
  TCodeItem* word = Method(u"Put", mkProcedure, scPublic, u"X: Word");
  // The name is in lower case on purpose: Pascal treats Put and put as equal, so the comparison
  // goes on to the parameters, where "X: Boolean" precedes "X: Word".
  TCodeItem* boolean = Method(u"put", mkProcedure, scPublic, u"X: Boolean");
  EXPECT_GT(CompareByName(word, boolean), 0);
  EXPECT_GT(CompareByVisibilityKindName(word, boolean), 0);
  EXPECT_EQ(CompareByName(word, word), 0);
}

TEST_F(MemberSortingCompareTest, SortingAClassOrdersItsMembers) {
  auto* cls = Root(Kind::lanPascal).Add<TCodeItem>();
  // The factories attach every item to the Pascal root, so it has to be detached from there before
  // the class takes it over; an item has one parent at a time. The cast drops the result of
  // AddChildItem deliberately.
  auto add = [&](TCodeItem* item) { static_cast<void>(cls->AddChildItem(item->Detach())); };
  add(Method(u"SetCount", mkProcedure, scPublic, u"Value: Integer"));
  add(Field(u"FCount", fkInstance, scPrivate));
  add(Method(u"GetCount", mkFunction, scPublic));
  add(Method(u"Create", mkConstructor, scPublic));
  add(Field(u"Max", fkConst, scPrivate));
  add(Method(u"Put", mkProcedure, scPrivate, u"X: Word"));
  add(Method(u"Put", mkProcedure, scPrivate, u"X: Boolean"));
  add(Method(u"Destroy", mkDestructor, scPublic));

  // Lists the children in their current order. Parameters are appended in brackets where there are
  // some, since the two Put overloads would otherwise look the same and their order could not be
  // checked.
  auto names = [&] {
    std::vector<String> result;
    for (int i = 0; i < cls->GetChildCount(); ++i) {
      auto* child = cls->GetChild(i);
      String text = String(child->Name());
      if (auto* proc = dynamic_cast<TProcItem*>(child); proc && !proc->Parameters().empty()) {
        text += u"(" + String(proc->Parameters()) + u")";
      }
      result.push_back(text);
    }
    return result;
  };

  // Private members come first: the field FCount, the constant Max, then the Put overloads by
  // signature. The public ones follow as constructor, destructor, and then GetCount before
  // SetCount by name, because a function and a procedure have the same rank.
  cls->SortChildren(CompareByVisibilityKindName);
  EXPECT_EQ(names(), (std::vector<String>{u"FCount", u"Max", u"Put(X: Boolean)", u"Put(X: Word)", u"Create", u"Destroy",
                                          u"GetCount", u"SetCount(Value: Integer)"}));

  // With visibility left out, both fields lead, and the private Put overloads move in between
  // GetCount and SetCount, since all four share one rank and are ordered by name.
  cls->SortChildren(CompareByKindName);
  EXPECT_EQ(names(), (std::vector<String>{u"FCount", u"Max", u"Create", u"Destroy", u"GetCount", u"Put(X: Boolean)",
                                          u"Put(X: Word)", u"SetCount(Value: Integer)"}));

  // The same order through the sort helper on a plain list.
  std::vector<TCodeItem*> list;
  // The list is filled backwards so that it cannot pass by being in order already. No two members
  // compare as equal, so only one final order is possible and the pointers can be compared one by
  // one.
  for (int i = cls->GetChildCount() - 1; i >= 0; --i) list.push_back(cls->GetChild(i));
  SafeSort(list, CompareByKindName);
  for (int i = 0; i < cls->GetChildCount(); ++i) EXPECT_EQ(list[static_cast<size_t>(i)], cls->GetChild(i));
}

TEST_F(MemberSortingCompareTest, NullItemsSortFirst) {
  TCodeItem* item = Field(u"A", fkInstance);
  using Compare = int (*)(const TCodeItem*, const TCodeItem*);
  // A null item ranks before an existing one and level with another null. Without the tie for two
  // nulls, each would count as smaller than the other and a sort would have no consistent order to
  // work with.
  for (Compare compare : {CompareByPosition, CompareByName, CompareByKind, CompareByKindName,
                          CompareByVisibilityKindName, CompareByVisibilityThenKind}) {
    EXPECT_LT(compare(nullptr, item), 0);
    EXPECT_GT(compare(item, nullptr), 0);
    EXPECT_EQ(compare(nullptr, nullptr), 0);
  }
  EXPECT_LT(CompareMethodKinds(nullptr, Method(u"M", mkProcedure)), 0);
}

// ---- options --------------------------------------------------------------------------

// Records the notifications an observer receives.
struct Recorder {
  // Constructing the observer is what registers it with the current dispatcher, so a Recorder has
  // to be created after InitSortingOptions to receive anything.
  explicit Recorder(TComponent* owner = nullptr) : observer(new TSortingOptionsObserver(owner)) {
    // The handler captures the address of this Recorder. That is why copying is deleted below: a
    // copy would share the observer, which would go on writing into the first object.
    observer->OnChange = [this](Kind kind) { kinds.push_back(kind); };
  }
  ~Recorder() {
    // Deleting the observer also removes it from the dispatcher. A test that frees the observer
    // itself clears the owned flag first.
    if (owned) delete observer;
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  TSortingOptionsObserver* observer;
  std::vector<Kind> kinds;
  bool owned = true;
};

class SortingOptionsTest : public ::testing::Test {
 protected:
  // Creates the dispatcher and both option objects with their defaults, so no test sees settings
  // or observers left by an earlier one. Observers local to a test body are destroyed before
  // TearDown and can still leave the dispatcher.
  void SetUp() override { InitSortingOptions(); }
  void TearDown() override { DoneSortingOptions(); }

  // Dereferences without a check, as does CSharp below, so neither may be called between
  // DoneSortingOptions and the next InitSortingOptions, when there are no option objects.
  TPascalSortingOptions& Pascal() { return *PascalSortingOptions(); }
  TCSharpSortingOptions& CSharp() { return *CSharpSortingOptions(); }
};

String PropText(TObject* obj, const char16_t* name) {
  String value;
  // EXPECT is used because the ASSERT macros of gtest return without a value and so do not compile
  // in a function that returns one. After a failure the caller still gets a string and its own
  // check reports the mismatch.
  EXPECT_TRUE(GetPublishedProp(obj, name, value)) << "no property";
  return value;
}

// Keeps the order in which GetPropList delivers the properties, so the expected lists pin that
// order as well as the names. It ignores case: SortingHints stands before SortInRegions because
// 'g' precedes 'r', whereas an exact comparison would put the upper-case 'I' first.
std::vector<String> PublishedNames(const TClassInfo& info) {
  std::vector<String> names;
  for (const TPropInfo* p : GetPropList(info, tkDefaultKinds)) names.push_back(p->name);
  return names;
}

TEST_F(SortingOptionsTest, ObjectsPerLanguageWithTheirPublishedDefaults) {
  EXPECT_EQ(SortingOptionsOf(Kind::lanCSharp), CSharpSortingOptions());
  EXPECT_EQ(SortingOptionsOf(Kind::lanPascal), PascalSortingOptions());
  EXPECT_EQ(SortingOptionsOf(Kind::lanUndefined), PascalSortingOptions());
  // A value outside the named languages also yields the Pascal options, so the lookup returns an
  // object for any kind tried here as long as the options exist.
  EXPECT_EQ(SortingOptionsOf(static_cast<Kind>(7)), PascalSortingOptions());
  EXPECT_EQ(Pascal().LanguageKind(), Kind::lanPascal);
  EXPECT_EQ(CSharp().LanguageKind(), Kind::lanCSharp);

  EXPECT_EQ(
      PublishedNames(TPascalSortingOptions::StaticInfo()),
      (std::vector<String>{u"AlignVarsInColumns", u"ClassImplSortMode", u"ClassImplSortOptions", u"ClassIntfSortMode",
                           u"ClassIntfSortOptions", u"CustomUsesWrapWidth", u"ForceSingleLineUses",
                           u"GroupAndSortUsesClause", u"ModuleImplSortMode", u"ModuleIntfSortMode", u"RegionPosition",
                           u"SortingHints", u"SortInRegions", u"UsesWrapWidth", u"VarNormalizeMode", u"VarSortMode"}));
  EXPECT_EQ(PublishedNames(TCSharpSortingOptions::StaticInfo()),
            (std::vector<String>{u"RegionPosition", u"SortingHints", u"SortInRegions", u"SortMode"}));

  // The defaults are compared in their published text form: enumerations by name, sets in square
  // brackets, flags as True or False. The registry tests find the same forms in the stored values.
  struct Case {
    TObject* options;
    const char16_t* name;
    const char16_t* text;
  } cases[] = {
      {&Pascal(), u"AlignVarsInColumns", u"False"},      {&Pascal(), u"ClassImplSortMode", u"moKind"},
      {&Pascal(), u"ClassImplSortOptions", u"[]"},       {&Pascal(), u"ClassIntfSortMode", u"moVisibilityKind"},
      {&Pascal(), u"ClassIntfSortOptions", u"[]"},       {&Pascal(), u"CustomUsesWrapWidth", u"False"},
      {&Pascal(), u"ForceSingleLineUses", u"False"},     {&Pascal(), u"GroupAndSortUsesClause", u"False"},
      {&Pascal(), u"ModuleImplSortMode", u"moCode"},     {&Pascal(), u"ModuleIntfSortMode", u"moName"},
      {&Pascal(), u"RegionPosition", u"rspRegionsTop"},  {&Pascal(), u"SortInRegions", u"False"},
      {&Pascal(), u"SortingHints", u"[shShowHints]"},    {&Pascal(), u"UsesWrapWidth", u"80"},
      {&Pascal(), u"VarNormalizeMode", u"vnmSplitVars"}, {&Pascal(), u"VarSortMode", u"vsmVarName"},
      {&CSharp(), u"RegionPosition", u"rspRegionsTop"},  {&CSharp(), u"SortInRegions", u"False"},
      {&CSharp(), u"SortingHints", u"[shShowHints]"},    {&CSharp(), u"SortMode", u"moKindVisibility"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(PropText(c.options, c.name), c.text);
  }
}

// Each row sets a property of its own to a value that differs from its default, so the first call
// is a real change even though the option objects are shared by all rows. A new row must keep to
// this or its first check fails.
TEST_F(SortingOptionsTest, SortSettingsNotifyOnlyWhenTheyChange) {
  struct Case {
    const char* what;
    Kind language;
    std::function<void()> change;
  } cases[] = {
      {"ClassIntfSortMode", Kind::lanPascal, [&] { Pascal().SetClassIntfSortMode(moName); }},
      {"ClassImplSortMode", Kind::lanPascal, [&] { Pascal().SetClassImplSortMode(moVisibility); }},
      {"ModuleIntfSortMode", Kind::lanPascal, [&] { Pascal().SetModuleIntfSortMode(moCode); }},
      {"ModuleImplSortMode", Kind::lanPascal, [&] { Pascal().SetModuleImplSortMode(moKindVisibility); }},
      {"ClassIntfSortOptions", Kind::lanPascal,
       [&] {
         Pascal().SetClassIntfSortOptions({dsoGroupAccess, dsoAccessLast});
       }},
      {"ClassImplSortOptions", Kind::lanPascal, [&] { Pascal().SetClassImplSortOptions({dsoMsgHandlersLast}); }},
      {"Pascal SortingHints", Kind::lanPascal,
       [&] {
         Pascal().SetSortingHints({shShowHints, shRecords});
       }},
      {"Pascal RegionPosition", Kind::lanPascal, [&] { Pascal().SetRegionPosition(rspRegionsBottom); }},
      {"C# SortMode", Kind::lanCSharp, [&] { CSharp().SetSortMode(moName); }},
      {"C# SortingHints", Kind::lanCSharp, [&] { CSharp().SetSortingHints({}); }},
      {"C# RegionPosition", Kind::lanCSharp, [&] { CSharp().SetRegionPosition(rspRegionsBottom); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Recorder per row starts with an empty list and leaves the dispatcher at the end of the
    // row, so rows do not see each other's notifications.
    Recorder recorder;
    c.change();
    // The notification carries the language and not the property, so the list holds one entry
    // whichever setting was changed.
    EXPECT_EQ(recorder.kinds, std::vector<Kind>{c.language});
    c.change();  // the value it holds now
    EXPECT_EQ(recorder.kinds, std::vector<Kind>{c.language});
  }
  // Setting the default value is no change either.
  DoneSortingOptions();
  // Starts again from the defaults. The Recorder comes after this line because the dispatcher is
  // replaced too, and an observer made earlier would not be registered with the new one.
  InitSortingOptions();
  Recorder recorder;
  Pascal().SetClassIntfSortMode(moVisibilityKind);
  CSharp().SetSortMode(moKindVisibility);
  Pascal().SetSortingHints({shShowHints});
  EXPECT_TRUE(recorder.kinds.empty());
}

TEST_F(SortingOptionsTest, FlagsLocalVarModesAndWrapWidthAreStoredSilently) {
  Recorder recorder;
  Pascal().SetAlignVarsInColumns(true);
  Pascal().SetCustomUsesWrapWidth(true);
  Pascal().SetForceSingleLineUses(true);
  Pascal().SetGroupAndSortUsesClause(true);
  Pascal().SetSortInRegions(true);
  CSharp().SetSortInRegions(true);
  Pascal().SetVarNormalizeMode(vnmCombineVars);
  Pascal().SetVarSortMode(vsmTypeName);
  // The setters have to store the values even though they send nothing; an empty list of
  // notifications alone would also fit setters that do nothing.
  EXPECT_TRUE(Pascal().AlignVarsInColumns() && Pascal().CustomUsesWrapWidth() && Pascal().ForceSingleLineUses() &&
              Pascal().GroupAndSortUsesClause() && Pascal().SortInRegions() && CSharp().SortInRegions());
  EXPECT_EQ(Pascal().VarNormalizeMode(), vnmCombineVars);
  EXPECT_EQ(Pascal().VarSortMode(), vsmTypeName);

  struct Case {
    int value, stored;
  } cases[] = {{5, 20}, {20, 20}, {21, 21}, {998, 998}, {999, 999}, {2000, 999}, {INT_MIN, 20}, {INT_MAX, 999}};
  // The width is limited to 20 through 999, both included: 5 becomes 20, 21 and 998 stay as they
  // are, 2000 becomes 999. The extreme int values make sure the limits hold without an overflow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Pascal().SetUsesWrapWidth(c.value);
    EXPECT_EQ(Pascal().UsesWrapWidth(), c.stored);
  }
  // Through the published property as well.
  EXPECT_TRUE(SetPublishedProp(&Pascal(), u"UsesWrapWidth", u"7"));
  // Writing the property by name runs through the same limit as the setter, so the text "7" is
  // stored as 20.
  EXPECT_EQ(Pascal().UsesWrapWidth(), 20);
  EXPECT_TRUE(recorder.kinds.empty());
}

// Inside a bracket a change is only marked as pending, and the end that brings the count back to 0
// sends it. Three changed settings therefore arrive as one notification.
TEST_F(SortingOptionsTest, AnUpdateBracketSendsOneNotificationAtItsOutermostEnd) {
  Recorder recorder;
  Pascal().BeginUpdate();
  Pascal().SetClassIntfSortMode(moName);
  Pascal().SetClassImplSortMode(moName);
  Pascal().SetModuleIntfSortMode(moKind);
  EXPECT_TRUE(Pascal().IsUpdating());
  EXPECT_TRUE(Pascal().ChangePending());
  EXPECT_TRUE(recorder.kinds.empty());
  Pascal().EndUpdate();
  EXPECT_EQ(recorder.kinds, std::vector<Kind>{Kind::lanPascal});
  EXPECT_FALSE(Pascal().IsUpdating());

  // Nested: only the outermost end notifies.
  recorder.kinds.clear();
  Pascal().BeginUpdate();
  Pascal().BeginUpdate();
  // This change is made at depth 2. The inner end lowers the count to 1 and has to keep the
  // pending mark, or the change would be lost.
  Pascal().SetSortingHints({shModule});
  Pascal().EndUpdate();
  EXPECT_TRUE(recorder.kinds.empty());
  EXPECT_EQ(Pascal().UpdateCount(), 1);
  Pascal().SetRegionPosition(rspRegionsBottom);
  Pascal().EndUpdate();
  EXPECT_EQ(recorder.kinds, std::vector<Kind>{Kind::lanPascal});

  // A bracket without a change, or with silent changes only, sends nothing;
  // a change left pending by an earlier bracket is not carried over.
  recorder.kinds.clear();
  Pascal().BeginUpdate();
  // The width does change here, from 80 to 100, but it is one of the silent settings and so leaves
  // no pending mark.
  Pascal().SetUsesWrapWidth(100);
  Pascal().SetClassIntfSortMode(moName);  // unchanged
  Pascal().EndUpdate();
  EXPECT_TRUE(recorder.kinds.empty());

  // An end without a beginning changes nothing: the next change notifies at once.
  Pascal().EndUpdate();
  // The count stops at 0 and does not become -1, so a surplus end cannot put later brackets out of
  // balance.
  EXPECT_EQ(Pascal().UpdateCount(), 0);
  CSharp().SetSortMode(moCode);
  EXPECT_EQ(recorder.kinds, std::vector<Kind>{Kind::lanCSharp});
}

TEST_F(SortingOptionsTest, TheUpdateGuardClosesTheBracketOnEveryPath) {
  Recorder recorder;
  try {
    // The guard opens the bracket here and closes it in its destructor. When the exception leaves
    // the block, that destructor runs before the handler is entered, so the two changes have been
    // announced once by the time of the checks below.
    TSortingOptionsUpdate update(Pascal());
    Pascal().SetClassIntfSortMode(moName);
    Pascal().SetClassImplSortMode(moName);
    throw std::runtime_error("edit failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(Pascal().IsUpdating());
  EXPECT_EQ(recorder.kinds, std::vector<Kind>{Kind::lanPascal});

  // End() lets an observer's exception pass; the bracket is closed anyway.
  recorder.observer->OnChange = [](Kind) { throw EAbort(u"stop"); };
  {
    TSortingOptionsUpdate update(Pascal());
    // The value must differ from the moName set above: without a real change nothing would be
    // pending, the observer would not be called and End would have nothing to throw.
    Pascal().SetClassIntfSortMode(moKind);
    EXPECT_THROW(update.End(), EAbort);
  }
  EXPECT_FALSE(Pascal().IsUpdating());
  // Closed by the destructor, the observer's exception goes to the exception
  // handler and does not escape.
  EXPECT_NO_THROW({
    TSortingOptionsUpdate update(Pascal());
    Pascal().SetClassIntfSortMode(moCode);
  });
  EXPECT_FALSE(Pascal().IsUpdating());
}

TEST_F(SortingOptionsTest, ObserversAreCalledInOrderWhenEnabledAndHandled) {
  std::vector<int> calls;
  // Owns the four observers, so whatever the test does not delete is freed with it, while the
  // dispatcher still exists.
  TComponent owner(nullptr);
  auto* first = new TSortingOptionsObserver(&owner);
  auto* disabled = new TSortingOptionsObserver(&owner);
  auto* silent = new TSortingOptionsObserver(&owner);  // no OnChange
  auto* last = new TSortingOptionsObserver(&owner);
  first->OnChange = [&](Kind) { calls.push_back(1); };
  disabled->OnChange = [&](Kind) { calls.push_back(2); };
  last->OnChange = [&](Kind) { calls.push_back(4); };
  disabled->SetEnabled(false);
  EXPECT_TRUE(first->Enabled());
  // Registration does not depend on being enabled or on having a handler: all four are counted,
  // and these conditions are looked at only when a notification is sent.
  EXPECT_EQ(SortingOptionsDispatcher()->ObserverCount(), 4);
  EXPECT_EQ(silent->Dispatcher(), SortingOptionsDispatcher());

  // Registering again changes nothing.
  SortingOptionsDispatcher()->AddObserver(first);
  // A null observer is ignored and does not take up a place in the list.
  SortingOptionsDispatcher()->AddObserver(nullptr);
  EXPECT_EQ(SortingOptionsDispatcher()->ObserverCount(), 4);

  Pascal().SetClassIntfSortMode(moName);
  EXPECT_EQ(calls, (std::vector<int>{1, 4}));

  // Enabled is published; a disabled observer is skipped until enabled.
  EXPECT_TRUE(SetPublishedProp(disabled, u"Enabled", u"True"));
  calls.clear();
  // Another value than the moName set before, since setting the same one again would call nobody.
  Pascal().SetClassIntfSortMode(moKind);
  // The observer enabled again is called between the others: it kept its place in the order of
  // registration and was not moved to the end.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 4}));

  // Freed observers leave the dispatcher, also when their owner frees them.
  delete first;
  EXPECT_EQ(SortingOptionsDispatcher()->ObserverCount(), 3);
  // The observer deleted above has left its owner as well, so this frees the remaining three and
  // does not touch the first again.
  owner.DestroyComponents();
  EXPECT_EQ(SortingOptionsDispatcher()->ObserverCount(), 0);
}

// Changes the list of observers from within a notification. A freed observer must be skipped
// without losing the ones behind it, and a new one must wait for the next round.
TEST_F(SortingOptionsTest, HandlersMayFreeAndAddObserversWhileNotified) {
  Recorder a, b, c;
  std::unique_ptr<Recorder> added;
  // The handler of the first observer deletes this one, so the Recorder gives up its ownership
  // beforehand.
  b.owned = false;
  // Replaces the handler installed by the Recorder, so it has to record the kind itself.
  a.observer->OnChange = [&](Kind kind) {
    a.kinds.push_back(kind);
    delete b.observer;  // frees a later observer: it is not called
    // The handler runs again in the second round below. With the pointer cleared, the delete there
    // gets a null pointer, which C++ defines as doing nothing.
    b.observer = nullptr;
    if (!added) added = std::make_unique<Recorder>();  // joins for the next round
  };
  Pascal().SetModuleIntfSortMode(moKind);
  EXPECT_EQ(a.kinds.size(), 1u);
  EXPECT_TRUE(b.kinds.empty());
  EXPECT_EQ(c.kinds.size(), 1u);
  // ASSERT stops the test here, because the next line dereferences the pointer.
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->kinds.empty());

  // A handler that frees its own observer.
  c.owned = false;
  // After this handler has run, its observer no longer exists, so the dispatcher may not touch
  // that observer again and still has to reach the one registered after it.
  c.observer->OnChange = [&](Kind) {
    delete c.observer;
    c.observer = nullptr;
  };
  Pascal().SetModuleIntfSortMode(moCode);
  EXPECT_EQ(c.observer, nullptr);
  EXPECT_EQ(added->kinds.size(), 1u);
  // Two remain: the first observer and the one added during the first round. The second and third
  // were deleted by handlers.
  EXPECT_EQ(SortingOptionsDispatcher()->ObserverCount(), 2);
}

TEST_F(SortingOptionsTest, ObserversOutliveTheDispatcherSafely) {
  // Registered while the dispatcher exists and destroyed after it is gone. Ending the dispatcher
  // has to clear the observer's link to it, or the destructor would call into a freed object.
  auto early = std::make_unique<TSortingOptionsObserver>(nullptr);
  DoneSortingOptions();
  EXPECT_EQ(SortingOptionsDispatcher(), nullptr);
  EXPECT_EQ(SortingOptionsOf(Kind::lanPascal), nullptr);
  EXPECT_EQ(early->Dispatcher(), nullptr);
  early.reset();  // nothing to leave
  // Created without a dispatcher, an observer stays unregistered.
  TSortingOptionsObserver orphan(nullptr);
  EXPECT_EQ(orphan.Dispatcher(), nullptr);
  // Brings up a new dispatcher, which does not adopt the observer created without one: its count
  // is 0. TearDown also finds the options in place again.
  InitSortingOptions();
  EXPECT_EQ(SortingOptionsDispatcher()->ObserverCount(), 0);
}

// The rows combine the hints so that each test must react to its own one. Adding shModule to
// shDirectiveClass leaves the other results unchanged, so it does not leak into any of the four.
TEST_F(SortingOptionsTest, HintTestsReadTheLanguagesHints) {
  struct Case {
    TQorSortingHints hints;
    bool show, designer, directive, records;
  } cases[] = {
      {{}, false, false, false, false},
      {{shShowHints}, true, false, false, false},
      {{shDesignerClass, shRecords}, false, true, false, true},
      {{shDirectiveClass, shModule}, false, false, true, false},
      {{shShowHints, shDesignerClass, shDirectiveClass, shRecords, shModule}, true, true, true, true},
  };
  for (const Case& c : cases) {
    // The bit value of the set identifies the failing row in the test output, as the rows have no
    // names.
    SCOPED_TRACE(static_cast<int>(c.hints.ToBits()));
    Pascal().SetSortingHints(c.hints);
    CSharp().SetSortingHints(c.hints);
    for (TSortingOptionsBase* options : {SortingOptionsOf(Kind::lanPascal), SortingOptionsOf(Kind::lanCSharp)}) {
      EXPECT_EQ(options->GetShowHints(), c.show);
      EXPECT_EQ(options->GetDesignerClassHint(), c.designer);
      EXPECT_EQ(options->GetDirectiveClassHint(), c.directive);
      EXPECT_EQ(options->GetRecordsHint(), c.records);
    }
  }
}

// ---- registry -------------------------------------------------------------------------

class SortingOptionsRegistryTest : public SortingOptionsTest {
 protected:
  void SetUp() override {
    SortingOptionsTest::SetUp();
    // Clears the keys before the test as well as after it, so that values left by an interrupted
    // run cannot influence the result.
    Clean();
  }
  void TearDown() override {
    Clean();
    SortingOptionsTest::TearDown();
  }
  void Clean() {
    TRegistry reg;
    // The leading backslash makes the path start at the root key and not at the key currently
    // open. The results are ignored because the keys often do not exist at this point.
    reg.DeleteKey(u"\\" + PascalKey());
    reg.DeleteKey(u"\\" + CSharpKey());
  }
  static String Base() { return SettingsBaseKey(kSettingsVersion); }
  // The paths are put together by hand here and not through SortingOptionsKey, so a change in the
  // layout used by saving shows up as a failing test.
  static String PascalKey() { return Base() + u"\\Pascal\\Sorting" + kSuffix; }
  static String CSharpKey() { return Base() + u"\\C#\\Sorting" + kSuffix; }

  static constexpr const char16_t* kSuffix = u"\\BDS 19";
};

TEST_F(SortingOptionsRegistryTest, KeysPerLanguage) {
  EXPECT_EQ(SortingOptionsKey(u"Software\\Orvel Software\\Qor\\13.0", Kind::lanPascal, u"\\BDS 19"),
            u"Software\\Orvel Software\\Qor\\13.0\\Pascal\\Sorting\\BDS 19");
  EXPECT_EQ(SortingOptionsKey(u"Base", Kind::lanCSharp, u""), u"Base\\C#\\Sorting");
  // An undefined language uses the Pascal branch, in line with SortingOptionsOf. The suffix is
  // appended as it is and has to bring its own backslash; an empty one ends the path at Sorting.
  EXPECT_EQ(SortingOptionsKey(u"Base", Kind::lanUndefined, u"\\X"), u"Base\\Pascal\\Sorting\\X");
}

TEST_F(SortingOptionsRegistryTest, SavedOptionsLoadBackWithOneNotificationPerLanguage) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  // The values set here differ from the defaults. Otherwise the fresh objects further down would
  // pass the checks without anything having been loaded.
  Pascal().SetClassIntfSortMode(moName);
  Pascal().SetClassImplSortOptions({dsoGroupAccess, dsoMsgHandlersLast});
  Pascal().SetSortingHints({shDesignerClass, shModule});
  Pascal().SetUsesWrapWidth(120);
  Pascal().SetForceSingleLineUses(true);
  Pascal().SetVarNormalizeMode(vnmUnchangedVars);
  Pascal().SetRegionPosition(rspRegionsBottom);
  CSharp().SetSortMode(moVisibility);
  CSharp().SetSortInRegions(true);
  // The default set is not empty, so this also shows that an empty set is written as "[]" and read
  // back, not left out as missing.
  CSharp().SetSortingHints({});

  TRegistry reg;
  // Leaves a key open on the object handed to the save. The save has to work from the root
  // regardless and ends with no key open.
  ASSERT_TRUE(reg.OpenKey(u"\\Software", true));  // a key open elsewhere does not matter
  SaveSortingOptions(reg, Base(), kSuffix);
  EXPECT_FALSE(reg.HasCurrentKey());

  // One string value per published property, under each language's key.
  FlushRegistryCache();
  // Reads through a second registry object after the flush, so the check does not rest on any
  // state held by the one that saved.
  TRegistry check;
  ASSERT_TRUE(check.OpenKeyReadOnly(u"\\" + PascalKey()));
  TStringList names;
  check.GetValueNames(names);
  // One value for each of the 16 published Pascal properties, including those still at their
  // default; the C# key has 4.
  EXPECT_EQ(names.Count(), 16);
  struct Value {
    const char16_t* name;
    const char16_t* text;
  } pascalValues[] = {
      {u"ClassIntfSortMode", u"moName"},
      {u"ClassImplSortOptions", u"[dsoGroupAccess,dsoMsgHandlersLast]"},
      {u"ClassIntfSortOptions", u"[]"},
      {u"SortingHints", u"[shDesignerClass,shModule]"},
      {u"UsesWrapWidth", u"120"},
      {u"ForceSingleLineUses", u"True"},
      {u"VarNormalizeMode", u"vnmUnchangedVars"},
      {u"RegionPosition", u"rspRegionsBottom"},
  };
  for (const Value& v : pascalValues) EXPECT_EQ(check.ReadString(v.name), v.text) << ToUtf8(v.name);
  ASSERT_TRUE(check.OpenKeyReadOnly(u"\\" + CSharpKey()));
  // The list is refilled and not extended, which is why 4 is expected below and not 20.
  check.GetValueNames(names);
  EXPECT_EQ(names.Count(), 4);
  EXPECT_EQ(check.ReadString(u"SortMode"), u"moVisibility");
  EXPECT_EQ(check.ReadString(u"SortInRegions"), u"True");
  EXPECT_EQ(check.ReadString(u"SortingHints"), u"[]");
  check.CloseKey();

  // Fresh objects read everything back, each language notifying once.
  DoneSortingOptions();
  InitSortingOptions();
  Recorder recorder;
  // Collects any question or message shown during the load, so that the test can demand that there
  // was none.
  ScriptedDialogs dialogs;
  LoadSortingOptions(reg, Base(), kSuffix);
  // Several values change in each language, yet each sends one entry, with Pascal before C#. A
  // load that announced every single value would give a longer list.
  EXPECT_EQ(recorder.kinds, (std::vector<Kind>{Kind::lanPascal, Kind::lanCSharp}));
  EXPECT_EQ(dialogs.Count(), 0);
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_EQ(Pascal().ClassIntfSortMode(), moName);
  EXPECT_EQ(Pascal().ClassImplSortOptions(), (TDetailsSortOptions{dsoGroupAccess, dsoMsgHandlersLast}));
  EXPECT_EQ(Pascal().SortingHints(), (TQorSortingHints{shDesignerClass, shModule}));
  EXPECT_EQ(Pascal().UsesWrapWidth(), 120);
  EXPECT_TRUE(Pascal().ForceSingleLineUses());
  EXPECT_EQ(Pascal().VarNormalizeMode(), vnmUnchangedVars);
  EXPECT_EQ(Pascal().RegionPosition(), rspRegionsBottom);
  EXPECT_EQ(Pascal().ClassImplSortMode(), moKind);  // saved at its default
  EXPECT_EQ(CSharp().SortMode(), moVisibility);
  EXPECT_TRUE(CSharp().SortInRegions());
  EXPECT_TRUE(CSharp().SortingHints().Empty());

  // Loading the same values again changes nothing and notifies nobody.
  recorder.kinds.clear();
  LoadSortingOptions(reg, Base(), kSuffix);
  EXPECT_TRUE(recorder.kinds.empty());
}

TEST_F(SortingOptionsRegistryTest, MissingKeysAndValuesKeepTheOptions) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  Recorder recorder;
  TRegistry reg;
  // Neither key exists yet, and loading must accept this silently and leave all options alone.
  LoadSortingOptions(reg, Base(), kSuffix);  // no keys at all
  EXPECT_TRUE(recorder.kinds.empty());
  EXPECT_EQ(Pascal().ClassIntfSortMode(), moVisibilityKind);

  // A partial Pascal key with bad and out-of-range texts; no C# key.
  ASSERT_TRUE(reg.OpenKey(u"\\" + PascalKey(), true));
  reg.WriteString(u"ModuleIntfSortMode", u"mokind");  // names ignore case
  reg.WriteString(u"ClassIntfSortMode", u"moBogus");  // unknown: kept
  // The number is readable but too small, so it passes through the setter and is stored as 20, in
  // contrast to an unreadable text, which leaves the old value in place.
  reg.WriteString(u"UsesWrapWidth", u"5");
  reg.WriteString(u"VarSortMode", u"abc");
  reg.WriteInteger(u"ClassImplSortMode", 1);  // not a string: as if missing
  reg.CloseKey();
  ScriptedDialogs dialogs;
  LoadSortingOptions(reg, Base(), kSuffix);
  // The single notification comes from ModuleIntfSortMode, which goes from moName to moKind. The
  // rejected texts change nothing, the wrap width is silent, and the missing C# key brings no
  // entry for that language.
  EXPECT_EQ(recorder.kinds, std::vector<Kind>{Kind::lanPascal});
  EXPECT_EQ(Pascal().ModuleIntfSortMode(), moKind);
  EXPECT_EQ(Pascal().ClassIntfSortMode(), moVisibilityKind);
  EXPECT_EQ(Pascal().ClassImplSortMode(), moKind);
  EXPECT_EQ(Pascal().UsesWrapWidth(), 20);
  EXPECT_EQ(Pascal().VarSortMode(), vsmVarName);
  EXPECT_EQ(Pascal().ModuleImplSortMode(), moCode);
  EXPECT_EQ(CSharp().SortMode(), moKindVisibility);
  // Unknown names for enumerations are passed over without a message, unlike the unreadable number
  // tried next.
  EXPECT_EQ(dialogs.Count(), 0);

  // A wrap width that is no number is shown as an error and keeps its value.
  ASSERT_TRUE(reg.OpenKey(u"\\" + PascalKey(), false));
  reg.WriteString(u"UsesWrapWidth", u"wide");
  reg.CloseKey();
  LoadSortingOptions(reg, Base(), kSuffix);
  // The value kept is the 20 from the previous load, not the default of 80.
  EXPECT_EQ(Pascal().UsesWrapWidth(), 20);
  // ASSERT is needed because the next line reads the first entry. The count covers both loads
  // since the dialogs were set up, and the earlier one showed nothing.
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtError);
}

TEST_F(SortingOptionsRegistryTest, ASaveThatCannotWriteRaisesAndWritesNothing) {
  {
    TRegistry writable;
    // The inner block ends the writable object before the read-only one is used. With the Pascal
    // key in place, the checks below can tell "exists but received no value" from "was never
    // created".
    ASSERT_TRUE(writable.CreateKey(u"\\" + PascalKey()));  // the Pascal key exists, the C# one does not
  }
  TRegistry reg(TRootKey::CurrentUser, /*readOnly=*/true);
  EXPECT_THROW(SaveSortingOptions(reg, Base(), kSuffix), ERegistryException);
  // The key has to be closed on the failing path too, so the caller gets the registry object back
  // in the same state as after a successful save.
  EXPECT_FALSE(reg.HasCurrentKey());
  FlushRegistryCache();
  TRegistry check;
  ASSERT_TRUE(check.OpenKeyReadOnly(u"\\" + PascalKey()));
  EXPECT_FALSE(check.ValueExists(u"ClassIntfSortMode"));
  EXPECT_FALSE(check.KeyExists(u"\\" + CSharpKey()));
}

}  // namespace
}  // namespace qor

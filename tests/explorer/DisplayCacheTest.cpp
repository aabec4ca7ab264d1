// The member rows of both languages (images, groups, children), the row
// orders of the display cache and the source order of Pascal members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "explorer/filters/CodeItemKinds.h"
#include "explorer/views/DisplayCache.h"
#include "platform/rtl/system/Exceptions.h"
#include "tests/codemodel/CSharpParserFixture.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor {
namespace {

// One expected row of the tables below. Kind, group and image numbers are compared exactly, and -1
// stands for no image in that column. The initialisers are positional, so the order of these
// fields has to stay in step with both tables.
struct RowCase {
  const char* name;
  TCodeItemKind kind;
  int kindImage;
  int group;
  int visibilityImage;
  int infoImage;
};

// Packs the four numbers of a row into one string, so a failed comparison shows all of them at
// once. The row of TShape, for example, reads "K7 G3 V19 I-1".
std::string RowText(const TCacheItem& row) {
  return "K" + std::to_string(row.KindImage) + " G" + std::to_string(row.Group) + " V" +
         std::to_string(row.VisibilityImage) + " I" + std::to_string(row.InfoImage);
}

// Has to build exactly the same format as RowText, since ExpectRows compares the two strings and
// not the single numbers.
std::string Expected(const RowCase& c) {
  return "K" + std::to_string(c.kindImage) + " G" + std::to_string(c.group) + " V" + std::to_string(c.visibilityImage) +
         " I" + std::to_string(c.infoImage);
}

// Every item below the model, in GetItems order, against the table.
void ExpectRows(TModuleItem& model, TSourceLanguageKind language, const std::vector<RowCase>& cases) {
  // The items come back as one flat list in which a container stands before its members, for
  // example TShape before its sections and fields. The tables follow that order, so a new
  // declaration in a data file needs its table line at the matching place.
  TCodeItem::TCodeItemList all;
  model.GetItems(all, kAllKinds, true);
  // A fatal check, because the loop indexes both lists with the same i and would read past the end
  // of the shorter one.
  ASSERT_EQ(all.size(), cases.size());
  for (size_t i = 0; i < all.size(); ++i) {
    TCacheItem row;
    // The language decides the numbers, not the item alone: a public method shows visibility image
    // 19 as a Pascal row and 70 as a C# row.
    row.SetItem(all[i], language);
    EXPECT_EQ(ToUtf8(all[i]->Name()), cases[i].name) << i;
    EXPECT_EQ(all[i]->Kind(), cases[i].kind) << cases[i].name;
    EXPECT_EQ(RowText(row), Expected(cases[i])) << cases[i].name;
    // An implementation's row is its declaration's.
    const auto* impl = dynamic_cast<const TProcItem*>(all[i]);
    // Just a method implementation with a linked declaration is replaced by that declaration. An
    // implementation without one, and an item of another kind, is expected to stand for itself.
    const TCodeItem* shown = all[i]->Kind() == ckMethodImpl && impl->DeclRef() != nullptr ? impl->DeclRef() : all[i];
    // Compares pointers, so an equal looking copy of the declaration would not pass.
    EXPECT_EQ(row.Item, shown) << cases[i].name;
    EXPECT_EQ(row.Name, shown->Name());
    EXPECT_EQ(row.Caption, shown->GetDisplayText());
  }
}

// ---- Pascal --------------------------------------------------------------------------

class PascalRowsTest : public test::PascalParserTest {
 protected:
  // Parses the data file anew at each call. Find and Child work on the parsed items, so a test
  // calls this before it looks anything up.
  TModuleItem& Rows() { return Parse(FromUtf8(test::ReadBytes(test::DataDir() + "/explorer/rows.pas"))); }
  // Looks at the direct children only and answers the first one with that name, or null. Members
  // of a class are found this way because the visibility sections are their siblings, not their
  // parents. A routine nested two levels deep takes two calls.
  TCodeItem* Child(TCodeItem* parent, StringView name) {
    for (int i = 0; i < parent->GetChildCount(); ++i)
      if (parent->GetChild(i)->Name() == name) return parent->GetChild(i);
    return nullptr;
  }
};

// Each line can be derived from the number ranges given here. FCount is a private class variable:
// visibility 14 + 2 = 16, group 9 instead of the 8 of instance fields, and info 56. Draw has
// binding 1, which gives 31 + 1 = 32. A standalone routine repeats its kind image, 28 or 29, as
// its info image.
TEST_F(PascalRowsTest, EveryKindGetsItsImagesAndGroup) {
  // Visibility images: scDefault 14 .. scPublished 20; a section shows 19
  // (interface) or 16. Routine info: 31 + binding, 33 abstract, 56 class or
  // static, constructors 59 (class) / 60, operators 38. Access: 39 read,
  // 40 write, 41 both; a dispinterface by its readonly / writeonly flags.
  ExpectRows(Rows(), TSourceLanguageKind::lanPascal,
             {
                 {"interface", ckModuleSection, -1, 0, 19, -1},
                 {"", ckUses, 62, 0, 19, -1},
                 {"TProc", ckFunctionPointer, 75, 2, 19, -1},
                 {"TMeth", ckDelegate, 52, 2, 19, -1},
                 {"TRef", ckMethodReference, 75, 2, 19, -1},
                 {"TSet", ckUnhandledType, 53, 4, 19, -1},
                 {"TShape", ckClass, 7, 3, 19, -1},
                 {"", ckVisibility, -1, 16, -1, -1},
                 {"FWidth", ckField, 22, 8, 16, -1},
                 {"FOnChange", ckField, 22, 8, 16, -1},
                 {"class var", ckCodeSection, -1, 16, -1, -1},
                 {"FCount", ckField, 22, 9, 16, 56},
                 {"", ckVisibility, -1, 16, -1, -1},
                 {"const", ckCodeSection, -1, 16, -1, -1},
                 {"Limit", ckField, 57, 7, 19, -1},
                 {"", ckVisibility, -1, 16, -1, -1},
                 {"Create", ckMethod, 23, 13, 19, 60},
                 {"Init", ckMethod, 23, 13, 19, 59},
                 {"Destroy", ckMethod, 23, 14, 19, 34},
                 {"Draw", ckMethod, 23, 16, 19, 32},
                 {"Paint", ckMethod, 23, 16, 19, 33},
                 {"Resize", ckMethod, 23, 16, 19, 35},
                 {"WMSize", ckMethod, 23, 16, 19, 36},
                 {"Count", ckMethod, 23, 16, 19, 56},
                 {"Reset", ckMethod, 23, 16, 19, 56},
                 {"GetWidth", ckMethod, 23, 16, 19, 31},
                 {"SetWidth", ckMethod, 23, 16, 19, 31},
                 {"Width", ckProperty, 25, 20, 19, 41},
                 {"Height", ckProperty, 25, 20, 19, 39},
                 {"Depth", ckProperty, 25, 20, 19, 40},
                 {"", ckVisibility, -1, 16, -1, -1},
                 {"OnChange", ckEvent, 26, 21, 20, 41},
                 {"TSquare", ckClass, 7, 3, 19, -1},
                 {"", ckVisibility, -1, 16, -1, -1},
                 {"Width", ckProperty, 25, 20, 18, 41},
                 {"IDisp", ckDispInterface, 11, 3, 19, -1},
                 {"Name", ckProperty, 25, 20, 14, 39},
                 {"Title", ckProperty, 25, 20, 14, 40},
                 {"Text", ckProperty, 25, 20, 14, 41},
                 {"IBase", ckInterface, 8, 3, 19, -1},
                 {"Run", ckMethod, 23, 16, 14, 31},
                 {"TImpl", ckClass, 7, 3, 19, -1},
                 {"IBase.Run", ckResClause, 27, 10, 14, -1},
                 {"Go", ckMethod, 23, 16, 14, 31},
                 {"TVec", ckRecord, 9, 3, 19, -1},
                 {"X", ckField, 22, 8, 14, -1},
                 {"Add", ckMethod, 23, 17, 14, 38},
                 {"TVariant", ckRecord, 9, 3, 19, -1},
                 {"case Integer of 0: (A: Integer);", ckVariantSection, 55, 16, 14, -1},
                 {"Standalone", ckProcedure, 28, 16, 19, 28},
                 {"Compute", ckProcedure, 29, 16, 19, 29},
                 {"implementation", ckModuleSection, -1, 0, 16, -1},
                 {"Standalone", ckProcedure, 28, 16, 16, 28},
                 {"Compute", ckProcedure, 29, 16, 16, 29},
                 // Implementations show their declarations (public).
                 {"Create", ckMethodImpl, 23, 13, 19, 60},
                 {"Draw", ckMethodImpl, 23, 16, 19, 32},
             });
}

// The Pascal half of the naming rule. The C# test below asks for the name of an item of the same
// kind, ckRecord, and expects "struct".
TEST_F(PascalRowsTest, KindNamesOfItemsFollowTheirLanguage) {
  Rows();
  EXPECT_EQ(ToUtf8(CodeItemKindNameOf(*Find(u"TVec", kClassLikeKinds))), "record");
  // A module section has no kind name of its own and falls back to the general word.
  EXPECT_EQ(ToUtf8(CodeItemKindNameOf(*Find(u"interface"))), "Item");
}

// Goes through SetPascalItem directly and checks that state changed after parsing is also taken
// from the declaration.
TEST_F(PascalRowsTest, AnImplementationRowIsItsDeclarationsRow) {
  TModuleItem& model = Rows();
  auto* shape = Find<TClassItem>(u"TShape", kClassLikeKinds);
  auto* create = dynamic_cast<TProcItem*>(Child(shape, u"Create"));
  ASSERT_NE(create, nullptr);
  ASSERT_NE(create->ImplRef(), nullptr);
  // Set on the declaration alone. The row is built from the implementation, so Favorite can be
  // true only if the row reads it through the link between the two.
  create->SetFavorite(true);
  TCacheItem row;
  row.SetPascalItem(create->ImplRef());
  EXPECT_EQ(row.Item, create);
  EXPECT_EQ(row.Caption, create->GetDisplayText());
  EXPECT_TRUE(row.Favorite);
  (void)model;
}

// The nesting level is the number of routines around a local routine: Standalone 0, Inner 1,
// Deeper 2.
TEST_F(PascalRowsTest, LocalRoutinesAreIndentedByTheirNesting) {
  TModuleItem& model = Rows();
  TCodeItem::TCodeItemList found;
  model.GetItemsByName(u"Standalone", found, TCodeItems{ckProcedure}, true);
  // The name occurs twice, first as the interface declaration and then as the body in the
  // implementation section. Only the second one holds the local routines, hence found[1] below,
  // which needs this fatal check before it.
  ASSERT_EQ(found.size(), 2u);
  TCodeItem* body = found[1];
  TCodeItem* inner = Child(body, u"Inner");
  ASSERT_NE(inner, nullptr);
  TCodeItem* deeper = Child(inner, u"Deeper");
  ASSERT_NE(deeper, nullptr);
  struct {
    TCodeItem* item;
    // The other expected values follow from this one: a level above 0 makes the row a child with
    // image 30 and no visibility image.
    int nestLevel;
  } const cases[] = {{body, 0}, {inner, 1}, {deeper, 2}};
  for (const auto& c : cases) {
    TCacheItem row;
    row.SetPascalItem(c.item);
    EXPECT_EQ(row.NestLevel, c.nestLevel) << ToUtf8(c.item->Name());
    EXPECT_EQ(row.IsChild, c.nestLevel > 0);
    EXPECT_EQ(row.KindImage, c.nestLevel > 0 ? 30 : 28);
    EXPECT_EQ(row.InfoImage, row.KindImage);
    // The outer body shows the image of the implementation section, 16. Local routines have no
    // visibility to show.
    EXPECT_EQ(row.VisibilityImage, c.nestLevel > 0 ? -1 : 16);
  }
}

// An override moves the access image up by 4: read and write 41 becomes 45, read only 39 becomes
// 43, write only 40 becomes 44.
TEST_F(PascalRowsTest, OverridePropertiesAndTheModuleRow) {
  TModuleItem& model = Rows();
  auto* shape = Find<TClassItem>(u"TShape", kClassLikeKinds);
  const struct {
    const Char* name;
    int image;
  } cases[] = {{u"Width", 45}, {u"Height", 43}, {u"Depth", 44}};
  for (const auto& c : cases) {
    auto* property = dynamic_cast<TPropertyItem*>(Child(shape, c.name));
    ASSERT_NE(property, nullptr);
    // The directive is set on the parsed item before the row is built, so the data file needs no
    // override properties of its own.
    property->SetDirective(prOverride, true);
    TCacheItem row;
    row.SetPascalItem(property);
    EXPECT_EQ(row.InfoImage, c.image) << ToUtf8(c.name);
  }
  // A property made by hand, with neither read nor write access and without the override
  // directive, to reach the image that no declaration in the data file gives.
  auto* none = shape->Add<TPropertyItem>();
  none->SetName(u"Nothing");
  TCacheItem row;
  row.SetPascalItem(none);
  EXPECT_EQ(row.InfoImage, 42);

  // The model itself can be shown as a row too, with the class group 3 although it is a module.
  TCacheItem module;
  module.SetPascalItem(&model);
  EXPECT_EQ(module.KindImage, 1);
  EXPECT_EQ(module.Group, 3);
  EXPECT_EQ(ToUtf8(module.Caption), "Rows");
  // A module without a name has an empty display text. The row then uses a fixed caption, so it is
  // not blank.
  TModuleItem unnamed;
  ASSERT_TRUE(unnamed.GetDisplayText().empty());
  TCacheItem empty;
  empty.SetPascalItem(&unnamed);
  EXPECT_EQ(ToUtf8(empty.Caption), "module");
}

// ---- C# ------------------------------------------------------------------------------

class CSharpRowsTest : public test::CSharpParserTest {};

TEST_F(CSharpRowsTest, EveryKindGetsItsImagesAndGroup) {
  // Visibility images 65 + the C# ordinal (private 66, internal 67,
  // protected 68, protected internal 69, public 70). Routine info: 56
  // static, 33 abstract, 77 sealed, else 31 + binding; destructor 58,
  // operator 38, constructor 59 static / 60. A field-like event has no
  // access image.
  TModuleItem& model = Parse(FromUtf8(test::ReadBytes(test::DataDir() + "/explorer/rows.cs")));
  // Looks the struct up by name first, because the table compares kinds but not kind names.
  TCodeItem::TCodeItemList structs;
  model.GetItemsByName(u"S", structs, kClassLikeKinds, true);
  ASSERT_EQ(structs.size(), 1u);
  // The parser stores a C# struct as ckRecord, the kind of a Pascal record. Only the displayed
  // name differs.
  EXPECT_EQ(ToUtf8(CodeItemKindNameOf(*structs[0])), "struct");
  // Three methods are named C, so name and kind cannot tell them apart. The instance constructor
  // has group 13 and info 60, the static one group 13 and info 59, the destructor group 14 and
  // info 58. A member without a modifier has ordinal 0 and shows 65. The constant K takes image 57
  // and group 7, like an enum value, not the 22 and 8 of a field.
  ExpectRows(model, TSourceLanguageKind::lanCSharp,
             {
                 {"", ckUses, 62, 0, -1, 62},        {"N", ckNameSpace, 61, 1, -1, -1},
                 {"D", ckDelegate, 52, 2, 70, -1},   {"E", ckEnum, 63, 4, 70, -1},
                 {"A", ckEnumValue, 57, 7, -1, -1},  {"B", ckEnumValue, 57, 7, -1, -1},
                 {"I", ckInterface, 8, 3, 70, -1},   {"Run", ckMethod, 23, 16, 65, 31},
                 {"S", ckRecord, 9, 3, 70, -1},      {"X", ckField, 22, 8, 70, -1},
                 {"C", ckClass, 7, 3, 70, -1},       {"f", ckField, 22, 8, 66, -1},
                 {"s", ckField, 22, 9, 70, 56},      {"K", ckField, 57, 7, 70, -1},
                 {"C", ckMethod, 23, 13, 67, 60},    {"C", ckMethod, 23, 13, 65, 59},
                 {"C", ckMethod, 23, 14, 65, 58},    {"Stat", ckMethod, 23, 16, 70, 56},
                 {"Abs", ckMethod, 23, 16, 70, 33},  {"ToString", ckMethod, 23, 16, 70, 77},
                 {"Virt", ckMethod, 23, 16, 70, 32}, {"Equals", ckMethod, 23, 16, 70, 34},
                 {"+", ckMethod, 23, 17, 70, 38},    {"P", ckProperty, 25, 20, 70, 41},
                 {"R", ckProperty, 25, 20, 70, 39},  {"Ev", ckEvent, 26, 21, 70, -1},
                 {"Blk", ckEvent, 26, 21, 70, 41},   {"PI", ckMethod, 23, 16, 69, 31},
                 {"Prot", ckMethod, 23, 16, 68, 31},
             });
}

// ---- the cache and its orders ---------------------------------------------------------

class DisplayCacheTest : public PascalRowsTest {
 protected:
  // The order matters: the base sets up the parser, Rows fills the model, and only then can the
  // class be found. The tests built on this fixture do not parse again, so shape_ and the items
  // taken from it belong to this one parse.
  void SetUp() override {
    PascalRowsTest::SetUp();
    Rows();
    shape_ = Find<TClassItem>(u"TShape", kClassLikeKinds);
  }
  // The rows of the members of TShape (no sections), in code order.
  void Fill(TDisplayCache& cache) {
    // Sections are children of the class as well. The cast to TMemberItem drops them, so the cache
    // holds only members, still unsorted.
    for (int i = 0; i < shape_->GetChildCount(); ++i) {
      TCodeItem* child = shape_->GetChild(i);
      if (dynamic_cast<TMemberItem*>(child) != nullptr) cache.AddItem(child);
    }
  }
  // Reads the names from the rows, not from the items, so the result is the row order the cache
  // has at this moment.
  static std::vector<std::string> Names(const TDisplayCache& cache) {
    std::vector<std::string> names;
    for (int i = 0; i < cache.Count(); ++i) names.push_back(ToUtf8(cache.Get(i).Name));
    return names;
  }
  // Answers null if the name is missing or belongs to a section. The search is limited to TShape,
  // so Width is the public property here and not the protected one of TSquare.
  TMemberItem* Member(StringView name) { return dynamic_cast<TMemberItem*>(Child(shape_, name)); }

  TClassItem* shape_ = nullptr;
};

// The rows go by ascending group and by name within a group: Limit 7, the instance fields 8,
// FCount 9, the constructors 13, Destroy 14, the other routines 16, the properties 20 and OnChange
// 21.
TEST_F(DisplayCacheTest, KindOrderPutsConstructorsDestructorsRoutinesPropertiesEvents) {
  TDisplayCache cache;
  Fill(cache);
  cache.SetSortMode(moKind);
  cache.Sort();
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"Limit", "FOnChange", "FWidth", "FCount", "Create", "Init",
                                                    "Destroy", "Count", "Draw", "GetWidth", "Paint", "Reset", "Resize",
                                                    "SetWidth", "WMSize", "Depth", "Height", "Width", "OnChange"}));
}

TEST_F(DisplayCacheTest, AccessorsLastAndMessageHandlersLast) {
  // Only the getter is linked. What counts as an accessor is the property reference and not the
  // name, so SetWidth stays among the ordinary routines while GetWidth moves behind them.
  Member(u"GetWidth")->SetPropRef(dynamic_cast<TPropertyItem*>(Member(u"Width")));
  TDisplayCache cache;
  cache.SortOptions = {dsoAccessLast, dsoMsgHandlersLast};
  Fill(cache);
  cache.SetSortMode(moKind);
  cache.Sort();
  // Compared with the plain kind order only GetWidth changes its place. It comes after the last
  // ordinary routine but before the message handler WMSize.
  EXPECT_EQ(Names(cache), (std::vector<std::string>{"Limit", "FOnChange", "FWidth", "FCount", "Create", "Init",
                                                    "Destroy", "Count", "Draw", "Paint", "Reset", "Resize", "SetWidth",
                                                    "GetWidth", "WMSize", "Depth", "Height", "Width", "OnChange"}));
}

// Grouping takes linked members out of the name order and puts them directly below the row of
// their property. Without it GetWidth would stand between FWidth and Height.
TEST_F(DisplayCacheTest, GroupedAccessorsGoBelowTheirPropertyGetterFirst) {
  auto* width = dynamic_cast<TPropertyItem*>(Member(u"Width"));
  Member(u"SetWidth")->SetPropRef(width);
  Member(u"GetWidth")->SetPropRef(width);
  // FOnChange belongs to a property that has no row: it stays where the
  // sort puts it.
  auto* orphanOwner = shape_->Add<TPropertyItem>();
  orphanOwner->SetName(u"Orphan");
  Member(u"FOnChange")->SetPropRef(orphanOwner);
  TDisplayCache cache;
  cache.SortOptions = {dsoGroupAccess};
  Fill(cache);
  // The property was added to the class last, so Fill gave it the last row. It has to go before
  // Sort, while that position is still known.
  cache.Delete(cache.Count() - 1);  // the Orphan property's row
  cache.SetSortMode(moName);
  cache.Sort();
  EXPECT_EQ(Names(cache),
            (std::vector<std::string>{"Count", "Create", "Depth", "Destroy", "Draw", "FCount", "FOnChange", "FWidth",
                                      "Height", "Init", "Limit", "OnChange", "Paint", "Reset", "Resize", "Width",
                                      "GetWidth", "SetWidth", "WMSize"}));
  int index = -1;
  // IndexOfItem finds the row by its item, because the sort has changed the positions.
  ASSERT_TRUE(cache.IndexOfItem(Member(u"GetWidth"), index));
  EXPECT_TRUE(cache.Get(index).IsChild);
  ASSERT_TRUE(cache.IndexOfItem(Member(u"FOnChange"), index));
  // The child mark depends on the link alone: it is set even though the owner has no row to stand
  // below.
  EXPECT_TRUE(cache.Get(index).IsChild);
  ASSERT_TRUE(cache.IndexOfItem(Member(u"Draw"), index));
  EXPECT_FALSE(cache.Get(index).IsChild);
  // Sorting again gives the same rows.
  const std::vector<std::string> once = Names(cache);
  // The second sort starts from rows that are already grouped, so it has to take the groups apart
  // and build them again without losing, doubling or moving a row.
  cache.Sort();
  EXPECT_EQ(Names(cache), once);
}

// Resize is a good probe, as it comes first in none of these modes by itself.
TEST_F(DisplayCacheTest, FavoritesComeFirstExceptInCodeOrder) {
  Member(u"Resize")->SetFavorite(true);
  for (TMemberOrder mode : {moName, moVisibility, moKind, moVisibilityKind, moKindVisibility}) {
    TDisplayCache cache;
    Fill(cache);
    cache.SetSortMode(mode);
    cache.Sort();
    EXPECT_EQ(ToUtf8(cache.Get(0).Name), "Resize") << int(mode);
  }
  // The favorite is still set here, but code order means source order, so nothing may move.
  TDisplayCache code;
  Fill(code);
  const std::vector<std::string> before = Names(code);
  code.SetSortMode(moCode);
  code.Sort();
  EXPECT_EQ(Names(code), before);
  TDisplayCache plain;
  // With the switch off the favorite is sorted like the other rows, and name order begins with
  // Count again.
  plain.FavoritesFirst = false;
  Fill(plain);
  plain.SetSortMode(moName);
  plain.Sort();
  EXPECT_EQ(ToUtf8(plain.Get(0).Name), "Count");
}

TEST_F(DisplayCacheTest, ReverseVisibilityPutsPublicFirst) {
  TDisplayCache cache;
  Fill(cache);
  cache.SetSortMode(moVisibility);
  cache.Sort();
  EXPECT_EQ(ToUtf8(cache.Get(0).Name), "FCount");  // private first, by name
  // The same cache is used again: changing the flag and sorting once more is enough, the rows need
  // not be filled in anew.
  cache.ReverseVisibility = true;
  cache.Sort();
  EXPECT_EQ(ToUtf8(cache.Get(0).Name), "OnChange");  // published first
}

// Same-named rows of different visibility (the Width of TShape, public,
// and of TSquare, protected) and a row between them: every mode orders
// them as a strict weak order, so no sort depends on the order it is given.
TEST_F(DisplayCacheTest, EveryModeIsAStrictWeakOrder) {
  auto* square = Find<TClassItem>(u"TSquare", kClassLikeKinds);
  // Seven rows and thus 343 triples for each mode and direction, 4116 over the twelve
  // combinations, few enough to try them all.
  std::vector<TCodeItem*> items{Member(u"Width"),  Child(square, u"Width"), Member(u"Height"), Member(u"Create"),
                                Member(u"FWidth"), Member(u"OnChange"),     Member(u"Count")};
  for (TMemberOrder mode : {moCode, moName, moVisibility, moKind, moVisibilityKind, moKindVisibility}) {
    for (bool reverse : {false, true}) {
      TDisplayCache cache;
      cache.ReverseVisibility = reverse;
      cache.SetSortMode(mode);
      for (TCodeItem* item : items) cache.AddItem(item);
      const int n = cache.Count();
      // Only the sign of the result is used below, so Compare is free to answer other values than
      // -1, 0 and 1.
      auto c = [&](int a, int b) { return cache.Compare(cache.Get(a), cache.Get(b)); };
      for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b) {
          // Swapping the two rows has to swap the sign. With a equal to b this also demands 0,
          // since a row cannot be both below and above itself.
          EXPECT_EQ(c(a, b) < 0, c(b, a) > 0) << int(mode) << " " << a << " " << b;
          for (int x = 0; x < n; ++x) {
            // Transitivity: if a is before b and b before x, then a is before x. A cycle here
            // would make the result of a sort depend on the input order.
            if (c(a, b) < 0 && c(b, x) < 0) {
              EXPECT_LT(c(a, x), 0) << int(mode) << " " << a << b << x;
            }
            // Rows that compare equal have to form classes. If a equals b and b equals x but a
            // differs from x, the order is not a strict weak one, which sorting algorithms such as
            // std::sort require.
            if (c(a, b) == 0 && c(b, x) == 0) {
              EXPECT_EQ(c(a, x), 0) << int(mode) << " " << a << b << x;
            }
          }
        }
      }
    }
  }
}

TEST_F(DisplayCacheTest, LookupsAndBounds) {
  TDisplayCache cache;
  // Starts with a value that is neither a valid result nor -1, so the check below proves that a
  // failed search writes the index.
  int index = 5;
  EXPECT_FALSE(cache.FindByName(u"Width", index));
  EXPECT_EQ(index, -1);
  Fill(cache);
  EXPECT_TRUE(cache.FindByName(u"wIDTH", index));  // Pascal ignores case
  EXPECT_EQ(cache.GetCodeItem(index), Member(u"Width"));
  // Sections and uses clauses can have empty names, but an empty search text must not match a row,
  // nor may a null item.
  EXPECT_FALSE(cache.FindByName(u"", index));
  EXPECT_FALSE(cache.IndexOfItem(nullptr, index));
  // The item now has two rows. The returned reference is the stored row at position 0, and
  // IndexOfItem has to answer this first one.
  TCacheItem& inserted = cache.InsertItem(0, Member(u"Width"));
  EXPECT_EQ(&cache.Get(0), &inserted);
  EXPECT_TRUE(cache.IndexOfItem(Member(u"Width"), index));
  EXPECT_EQ(index, 0);
  // Count is one past the last row and already out of range for reading. For inserting, the
  // position tried is one further.
  EXPECT_THROW(cache.Get(cache.Count()), EListError);
  EXPECT_THROW(cache.InsertItem(cache.Count() + 1, nullptr), EListError);
  // With this switch a change of the mode sorts by itself: there is no call of Sort, yet the Width
  // row inserted at the front has to give way to Count.
  cache.AutoSort = true;
  cache.SetSortMode(moName);
  EXPECT_EQ(ToUtf8(cache.Get(0).Name), "Count");
}

// ---- the source order of Pascal members -------------------------------------------------

class SortMembersTest : public DisplayCacheTest {
 protected:
  // Takes the list by value because SortMembers works in place. The caller's list keeps its order
  // and can serve several cases.
  std::vector<std::string> Sorted(std::vector<TCodeItem*> list, TMemberOrder mode, TDetailsSortOptions options,
                                  bool grouping) {
    SortMembers(list, mode, options, grouping);
    std::vector<std::string> names;
    for (const TCodeItem* item : list) names.push_back(ToUtf8(item->Name()));
    return names;
  }
  // Each name has to be a member of TShape. An unknown one would put a null into the list, and
  // Sorted reads the name of every entry.
  std::vector<TCodeItem*> List(std::initializer_list<const Char*> names) {
    std::vector<TCodeItem*> list;
    for (const Char* name : names) list.push_back(Member(name));
    return list;
  }
};

TEST_F(SortMembersTest, ModesOptionsAndTheDefaultSection) {
  auto* width = dynamic_cast<TPropertyItem*>(Member(u"Width"));
  auto* height = dynamic_cast<TPropertyItem*>(Member(u"Height"));
  Member(u"SetWidth")->SetPropRef(width);
  Member(u"GetWidth")->SetPropRef(width);
  // Height is not in the list that is sorted. Its name still counts for the linked routine: Count
  // sorts as Height, before GetWidth and SetWidth, which sort as Width.
  Member(u"Count")->SetPropRef(height);
  const auto members = List(
      {u"Width", u"SetWidth", u"WMSize", u"FWidth", u"Draw", u"GetWidth", u"Count", u"Destroy", u"Create", u"Limit"});
  const struct {
    TMemberOrder mode;
    TDetailsSortOptions options;
    std::vector<std::string> want;
  } cases[] = {
      {moName,
       {},
       {"Count", "Create", "Destroy", "Draw", "FWidth", "GetWidth", "Limit", "SetWidth", "Width", "WMSize"}},
      {moKind,
       {},
       {"Limit", "FWidth", "Create", "Destroy", "Count", "Draw", "GetWidth", "SetWidth", "WMSize", "Width"}},
      // Linked routines (group 18) by their properties' names, the getter
      // (a function) first; message handlers (19) after them.
      {moKind,
       {dsoAccessLast, dsoMsgHandlersLast},
       {"Limit", "FWidth", "Create", "Destroy", "Draw", "Count", "GetWidth", "SetWidth", "WMSize", "Width"}},
      // Private FWidth first, then the public ones by kind.
      {moVisibilityKind,
       {},
       {"FWidth", "Limit", "Create", "Destroy", "Count", "Draw", "GetWidth", "SetWidth", "WMSize", "Width"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(members, c.mode, c.options, false), c.want) << int(c.mode);
  // With the grouping flag a member of the default section stays before
  // the others whatever the mode.
  Member(u"WMSize")->SetVisibility(scDefault);
  // WMSize is the last of the ten by name, so it can be in front only because of the grouping
  // flag. The list holds pointers, so the visibility changed above is seen without building it
  // again.
  EXPECT_EQ(Sorted(members, moName, {}, true).front(), "WMSize");
  EXPECT_NE(Sorted(members, moName, {}, false).front(), "WMSize");
}

// Implementations are sorted by data of their declarations: the visibility is copied over, the
// group is looked up through the link.
TEST_F(SortMembersTest, ImplementationsFollowTheirDeclarations) {
  auto* create = dynamic_cast<TProcItem*>(Member(u"Create"));
  auto* draw = dynamic_cast<TProcItem*>(Member(u"Draw"));
  std::vector<TCodeItem*> impls{draw->ImplRef(), create->ImplRef()};
  // Sets a wrong visibility on purpose, so that the public one checked below can only come from
  // the copy.
  for (TCodeItem* impl : impls) impl->SetVisibility(scPrivate);
  CopyDeclarationVisibility(impls);
  EXPECT_EQ(impls[0]->Visibility(), scPublic);
  EXPECT_EQ(impls[1]->Visibility(), scPublic);
  // A constructor's implementation takes group 13 from its declaration.
  EXPECT_EQ(Sorted(impls, moKind, {}, false), (std::vector<std::string>{"Create", "Draw"}));
}

TEST_F(SortMembersTest, PascalDefaultSortUsesTheOptions) {
  // The options exist between this call and DoneSortingOptions at the end, and the reference taken
  // below must not be used after that.
  InitSortingOptions();
  TPascalSortingOptions& options = *PascalSortingOptions();
  std::vector<TCodeItem*> declarations = List({u"Width", u"Draw", u"FWidth"});
  std::vector<TCodeItem*> implementations;
  int flags = 0;
  EXPECT_TRUE(PascalDefaultSort(*shape_, declarations, implementations, flags));
  // Both flags are set although the list of implementations is empty. They tell which lists have a
  // sorting mode, not whether an item has moved.
  EXPECT_EQ(flags, kDeclarationsSorted | kImplementationsSorted);
  EXPECT_EQ(ToUtf8(declarations.front()->Name()), "FWidth");  // private first (visibility, kind)
  options.SetClassIntfSortMode(moCode);
  options.SetClassImplSortMode(moCode);
  // Code order for both lists means there is nothing to do: the answer is false, and the flags
  // left over from the first call have to be cleared.
  EXPECT_FALSE(PascalDefaultSort(*shape_, declarations, implementations, flags));
  EXPECT_EQ(flags, 0);
  // The module: interface by name (the default), implementation in code
  // order.
  std::vector<TCodeItem*> routines{Find(u"Standalone"), Find(u"Compute")};
  // Passing the module instead of a class selects the module's own modes, so the code order set
  // above for classes has no effect here.
  EXPECT_TRUE(PascalDefaultSort(Model(), routines, implementations, flags));
  EXPECT_EQ(flags, kDeclarationsSorted);
  EXPECT_EQ(ToUtf8(routines.front()->Name()), "Compute");
  DoneSortingOptions();
}

}  // namespace
}  // namespace qor

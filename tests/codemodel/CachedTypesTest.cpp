/*
 * Checks the sorted lists of known types, the lists of places where a type can be found, and the
 * type-to-module references. Cached types are looked up by name and then filtered by a kind mask;
 * location items are built from them or from a code item. Location lists keep insertion order and
 * are cleaned up in place, which shifts the indexes of later items.
 */
#include "codemodel/model/services/CachedTypes.h"

#include <gtest/gtest.h>

#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItem.h"

namespace qor {
namespace {

std::vector<String> NamesOf(const TCachedTypeList& list) {
  std::vector<String> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetCachedType(i)->Name);
  return names;
}

std::vector<String> LocationsOf(const TTypeLocationList& list) {
  std::vector<String> locations;
  for (int i = 0; i < list.GetCount(); ++i) locations.push_back(list.GetItem(i)->Location);
  return locations;
}

// The name alone is the key: TFoo is refused beside tfoo although its kind differs, and Add
// reports that with null. The sort order ignores case as well.
TEST(CachedTypes, ACaseInsensitiveListRefusesANameInAnotherCase) {
  TCachedTypeList list(false);
  ASSERT_NE(list.Add(u"tfoo", ckClass), nullptr);
  EXPECT_EQ(list.Add(u"TFoo", ckInterface), nullptr);
  list.Add(u"TBar", ckRecord);
  list.Add(u"alpha", ckEnum);
  EXPECT_EQ(NamesOf(list), (std::vector<String>{u"alpha", u"TBar", u"tfoo"}));
  EXPECT_TRUE(ContainsCachedType(list, u"TFOO", TCodeItems{ckClass}));
}

// Ordinal order puts capitals first: T is 0x54, a is 0x61 and t is 0x74, so tfoo lands at index 2.
// A failed search sets the index to -1.
TEST(CachedTypes, ACaseSensitiveListKeepsBothInOrdinalOrder) {
  TCachedTypeList list(true);
  list.Add(u"tfoo", ckClass);
  ASSERT_NE(list.Add(u"TFoo", ckInterface), nullptr);
  EXPECT_EQ(list.Add(u"TFoo", ckClass), nullptr);
  list.Add(u"alpha", ckEnum);
  EXPECT_EQ(NamesOf(list), (std::vector<String>{u"TFoo", u"alpha", u"tfoo"}));
  int index = -1;
  EXPECT_TRUE(FindCachedType(list, u"tfoo", TCodeItems{ckClass}, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(FindCachedType(list, u"TFOO", kAllKinds, index));
  EXPECT_EQ(index, -1);
}

TEST(CachedTypes, KindMaskDecides) {
  TCachedTypeList list(false);
  list.Add(u"TControl", ckClass);
  EXPECT_FALSE(ContainsCachedType(list, u"TControl", TCodeItems{ckInterface}));
  EXPECT_TRUE(ContainsCachedType(list, u"TControl", kClassLikeKinds));
  EXPECT_FALSE(ContainsCachedType(list, u"TMissing", kAllKinds));
}

TEST(CachedTypes, LocationItemsCopyTheirSource) {
  TCachedTypeItem cached(u"TFoo", ckClass);
  cached.Ancestor = u"TBase";
  cached.Interfaces.Add(u"IFoo");
  auto item = TTypeLocationItem::CreateFromCached(cached, u"/src/Foo.pas");
  EXPECT_EQ(item->Name, u"TFoo");
  EXPECT_EQ(item->Kind, ckClass);
  EXPECT_EQ(item->Ancestor, u"TBase");
  EXPECT_EQ(item->Interfaces.ToVector(), std::vector<String>{u"IFoo"});
  EXPECT_EQ(item->Location, u"/src/Foo.pas");
  EXPECT_FALSE(item->Resolved);

  InitSourceLanguages();
  TCodeItem generic;
  generic.SetName(u"TList");
  // Two type parameters are written as one comma between the angle brackets.
  generic.SetGenericName(u"TList", 2);
  auto fromClass = TTypeLocationItem::CreateFromClass(generic, u"Lists");
  EXPECT_EQ(fromClass->Name, u"TList<,>");
}

TEST(CachedTypes, ResolveLocationsConvertsOnceAndKeepsTheFirstOfEachLocation) {
  TTypeLocationList list;
  list.AddItem(std::make_unique<TTypeLocationItem>(u"/a/Unit1.pas", ckClass, u"TOne"));
  list.AddItem(std::make_unique<TTypeLocationItem>(u"/b/unit1.dcu", ckClass, u"TTwo"));
  list.AddItem(std::make_unique<TTypeLocationItem>(u"/c/Other.Unit.pas", ckRecord, u"TThree"));
  list.AddItem(std::make_unique<TTypeLocationItem>(u"/d/UNIT1", ckEnum, u"TFour"));

  // Conversion drops the folder and the last extension. /b/unit1.dcu and /d/UNIT1 then equal Unit1
  // when case is ignored, and the first item with its spelling stays; Other.Unit.pas keeps its
  // inner dot.
  list.ResolveLocations(true);
  EXPECT_EQ(LocationsOf(list), (std::vector<String>{u"Unit1", u"Other.Unit"}));
  EXPECT_EQ(list.GetItem(0)->Name, u"TOne");
  // The flag protects dotted names: a second conversion would take .Unit for an extension and cut
  // Other.Unit down to Other.
  EXPECT_TRUE(list.GetItem(1)->Resolved);

  // Resolved locations are not converted again.
  list.ResolveLocations(true);
  EXPECT_EQ(LocationsOf(list), (std::vector<String>{u"Unit1", u"Other.Unit"}));

  // Without conversion only the repeats go.
  list.AddItem(std::make_unique<TTypeLocationItem>(u"other.unit", ckClass, u"TFive"));
  list.AddItem(std::make_unique<TTypeLocationItem>(u"/x/Other.Unit.pas", ckClass, u"TSix"));
  list.ResolveLocations(false);
  // other.unit repeats a resolved location and goes; the full path is compared as it stands,
  // differs, and stays unresolved.
  EXPECT_EQ(LocationsOf(list), (std::vector<String>{u"Unit1", u"Other.Unit", u"/x/Other.Unit.pas"}));
  EXPECT_FALSE(list.GetItem(2)->Resolved);
}

TEST(CachedTypes, LocationLookupAndRemoval) {
  TTypeLocationList list;
  for (const Char* location :
       {u"System.Classes", u"system.sysutils", u"Systems.X", u"System", u"Vcl.Forms", u"SYSTEM.Types"}) {
    list.AddItem(std::make_unique<TTypeLocationItem>(location, ckClass, u"T"));
  }
  EXPECT_EQ(list.IndexOf(u"VCL.FORMS"), 4);
  EXPECT_FALSE(list.Contains(u"Vcl"));
  const std::vector<String> prefixes = {u"system", u"Data"};
  // A prefix matches whole dotted parts, ignoring case: system removes System.Classes,
  // system.sysutils and SYSTEM.Types, but neither Systems.X nor System itself. Data matches
  // nothing and changes nothing.
  list.RemoveByPrefix(prefixes);
  EXPECT_EQ(LocationsOf(list), (std::vector<String>{u"Systems.X", u"System", u"Vcl.Forms"}));
  list.Remove(u"system");
  EXPECT_EQ(LocationsOf(list), (std::vector<String>{u"Systems.X", u"Vcl.Forms"}));
  list.Remove(u"missing");
  EXPECT_EQ(list.GetCount(), 2);
}

// Add returns the index of the new entry; an index equal to Count is already out of range and
// throws.
TEST(CachedTypes, ModuleTypeRefs) {
  TModuleTypeRefs refs;
  EXPECT_EQ(refs.Add(u"TFoo", ckClass, u"/src/Foo.pas"), 0);
  EXPECT_EQ(refs.Add(u"IBar", ckInterface, u"/src/Bar.pas"), 1);
  ASSERT_EQ(refs.Count(), 2);
  EXPECT_EQ(refs.GetItem(1)->TypeName, u"IBar");
  EXPECT_EQ(refs.GetItem(1)->ModuleName, u"/src/Bar.pas");
  EXPECT_EQ(refs.GetItem(1)->Kind, ckInterface);
  EXPECT_THROW(refs.GetItem(2), EListError);
}

}  // namespace
}  // namespace qor

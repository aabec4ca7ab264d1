/*
 * Exercises the table of built-in data types and what rests on it: names per language, signature
 * codes, publishing and automation checks, renaming through presets, the recent-name lists, and
 * the lookup that guesses a type from an identifier's prefix. Lists, lookup tables and the preset
 * hook are process-wide, so fixtures or scoped stores have to leave them empty for the next test.
 * The lookup tests write real files, load them and then query or read the bytes back. Two tests
 * run a reader thread against changes to that shared state.
 */
#include "codemodel/base/DataTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/Utf8IniFile.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kUndefined = TSourceLanguageKind::lanUndefined;
constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Makes a type from a number, including numbers beyond the table such as 200, which is how the
// bounds handling of the name functions is reached.
TDataType DT(int i) { return static_cast<TDataType>(i); }

// ---- language kinds ------------------------------------------------------------------

TEST(LanguageKinds, NamesAndTheirReverse) {
  // An undefined language resolves to Pascal wherever a concrete one is needed, yet it keeps a
  // display name of its own.
  EXPECT_EQ(DefaultLanguageKind(kUndefined), kPascal);
  EXPECT_EQ(DefaultLanguageKind(kPascal), kPascal);
  EXPECT_EQ(DefaultLanguageKind(kCSharp), kCSharp);
  EXPECT_EQ(LanguageKindName(kPascal), u"Object Pascal");
  EXPECT_EQ(LanguageKindName(kCSharp), u"C#");
  EXPECT_EQ(LanguageKindName(kUndefined), u"Default language");
  // A value outside the enum is named like the undefined language.
  EXPECT_EQ(LanguageKindName(static_cast<TSourceLanguageKind>(7)), u"Default language");
  // Names are compared without regard to case but as a whole, so "Pascal" and a leading blank
  // fail. Failure also gives lanUndefined, the same answer as for "Default language"; the result
  // alone cannot tell the two apart.
  const struct {
    const Char* name;
    TSourceLanguageKind kind;
  } cases[] = {
      {u"Object Pascal", kPascal}, {u"OBJECT pascal", kPascal}, {u"c#", kCSharp},  {u"Default language", kUndefined},
      {u"Pascal", kUndefined},     {u" C#", kUndefined},        {u"", kUndefined},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageKindFromName(c.name), c.kind) << ToUtf8(c.name);
}

// ---- the table ---------------------------------------------------------------------------

TEST(DataTypes, TheTableRowsThatPeersRelyOn) {
  // These ordinals are relied on elsewhere, so a row added ahead of them has to be noticed at
  // compile time. dtVoid must stay last because kDataTypeCount is derived from its position.
  static_assert(static_cast<int>(TDataType::_dtClass) == 31);
  static_assert(static_cast<int>(TDataType::dtUser) == 34);
  static_assert(static_cast<int>(TDataType::dtVoid) == kDataTypeCount - 1);
  // The three columns are the Pascal name, the C# name and the signature code. A type without a C#
  // counterpart, such as LongInt, repeats its Pascal name there. dtVoid is nameless in Pascal,
  // where a procedure simply has no result type.
  const struct {
    TDataType type;
    const Char* pascal;
    const Char* csharp;
    const Char* code;
  } rows[] = {
      {TDataType::dtInteger, u"Integer", u"int", u"I"},
      {TDataType::dtShortInt, u"ShortInt", u"sbyte", u"I16"},
      {TDataType::dtSmallInt, u"SmallInt", u"short", u"I8"},
      {TDataType::dtLongInt, u"LongInt", u"LongInt", u"I32"},
      {TDataType::dtCardinal, u"Cardinal", u"ulong", u"CA"},
      {TDataType::dtComp, u"Comp", u"decimal", u"CO"},
      {TDataType::dtString, u"string", u"string", u"S"},
      {TDataType::dtPointer, u"Pointer", u"pointer", u"P"},
      {TDataType::_dtClass, u"Class", u"class", u"U"},
      {TDataType::dtOLEVariant, u"OLEVariant", u"OLEVariant", u"OV"},
      {TDataType::dtUser, u"User defined", u"User defined", u"U"},
      {TDataType::dtVoid, u"", u"void", u""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(PascalDataTypeName(r.type), r.pascal);
    EXPECT_EQ(CSharpDataTypeName(r.type), r.csharp);
    EXPECT_EQ(DataTypeCodeOf(r.type), r.code);
    EXPECT_EQ(DataTypeName(kPascal, r.type), r.pascal);
    // An undefined language reads the Pascal column.
    EXPECT_EQ(DataTypeName(kUndefined, r.type), r.pascal);
    EXPECT_EQ(DataTypeName(kCSharp, r.type), r.csharp);
  }
  // The first ordinal past the table and one far beyond it both give an empty name instead of an
  // access outside the table.
  EXPECT_EQ(PascalDataTypeName(DT(kDataTypeCount)), u"");
  EXPECT_EQ(CSharpDataTypeName(DT(200)), u"");
}

// Names and codes have to be unique, or a lookup would stop at the wrong row.
TEST(DataTypes, EveryNamedTypeMapsBackFromItsNameAndCodesAreUniqueKeys) {
  std::set<String> codes;
  for (int i = 0; i < kDataTypeCount; ++i) {
    const TDataType dt = DT(i);
    // These three cannot make the round trip or carry no code of their own: _dtClass and dtUser
    // share the code U, the name Class is read as dtUser, and the code of dtVoid is empty.
    if (dt == TDataType::_dtClass || dt == TDataType::dtUser || dt == TDataType::dtVoid) continue;
    EXPECT_EQ(PascalDataTypeOf(PascalDataTypeName(dt)), dt) << i;
    EXPECT_EQ(CSharpDataTypeOf(CSharpDataTypeName(dt)), dt) << i;
    // insert reports false in second when the code is already in the set, which names the later of
    // the two clashing rows.
    EXPECT_TRUE(codes.insert(DataTypeCodeOf(dt)).second) << "duplicate code of " << i;
    EXPECT_EQ(DataTypeCode(kPascal, PascalDataTypeName(dt)), DataTypeCodeOf(dt));
    EXPECT_EQ(DataTypeCode(kCSharp, CSharpDataTypeName(dt)), DataTypeCodeOf(dt));
  }
}

// Pascal names match in any case, C# names exactly, as the languages themselves do. Nothing is
// trimmed, so "Integer " with its blank is a user type. A name that is not found is never an
// error: it becomes dtUser, and an empty one dtVoid.
TEST(DataTypes, NamesToTypes) {
  const struct {
    TSourceLanguageKind language;
    const Char* name;
    TDataType type;
  } cases[] = {
      {kPascal, u"", TDataType::dtVoid},        {kPascal, u"integer", TDataType::dtInteger},
      {kPascal, u"INT64", TDataType::dtInt64},  {kPascal, u"String", TDataType::dtString},
      {kPascal, u"Void", TDataType::dtVoid},    {kPascal, u"Foo", TDataType::dtUser},  // three letters: never looked up
      {kPascal, u"Int", TDataType::dtUser},     {kPascal, u"Class", TDataType::dtUser},  // never _dtClass
      {kPascal, u"TObject", TDataType::dtUser}, {kPascal, u"Integer ", TDataType::dtUser},
      {kPascal, u"int", TDataType::dtUser},     {kUndefined, u"Pointer", TDataType::dtPointer},
      {kCSharp, u"", TDataType::dtVoid},        {kCSharp, u"int", TDataType::dtInteger},
      {kCSharp, u"Int", TDataType::dtUser},  // exact comparison
      {kCSharp, u"String", TDataType::dtUser},  {kCSharp, u"string", TDataType::dtString},
      {kCSharp, u"void", TDataType::dtVoid},    {kCSharp, u"Void", TDataType::dtUser},
      {kCSharp, u"class", TDataType::dtUser},   {kCSharp, u"LongInt", TDataType::dtLongInt},
      {kCSharp, u"ab", TDataType::dtUser},      {kCSharp, u"Integer", TDataType::dtUser},
  };
  for (const auto& c : cases) EXPECT_EQ(DataTypeOf(c.language, c.name), c.type) << ToUtf8(c.name);
  EXPECT_EQ(PascalDataTypeOf(u"cardinal"), TDataType::dtCardinal);
  EXPECT_EQ(CSharpDataTypeOf(u"ulong"), TDataType::dtCardinal);
}

// A built-in type gives its short code alone. Anything else gives U followed by the name as
// written, which keeps two user types apart: "List<int>" becomes "UList<int>". Void and the empty
// name contribute nothing.
TEST(DataTypes, SignatureCodes) {
  const struct {
    TSourceLanguageKind language;
    const Char* name;
    const Char* code;
  } cases[] = {
      {kPascal, u"integer", u"I"},
      {kPascal, u"ShortInt", u"I16"},
      {kPascal, u"SmallInt", u"I8"},
      {kPascal, u"TStrings", u"UTStrings"},
      {kPascal, u"Class", u"UClass"},
      {kPascal, u"Foo", u"UFoo"},
      {kPascal, u"", u""},
      {kPascal, u"void", u""},
      {kUndefined, u"Double", u"D"},
      {kCSharp, u"short", u"I8"},
      {kCSharp, u"Int", u"UInt"},
      {kCSharp, u"List<int>", u"UList<int>"},
      {kCSharp, u"class", u"Uclass"},
      {kCSharp, u"void", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(DataTypeCode(c.language, c.name), c.code) << ToUtf8(c.name);
}

// ---- publishing and automation --------------------------------------------------------------

String RefusalOf(const std::function<void()>& check) {
  try {
    check();
  } catch (const EQoToolsException& e) {
    return e.Message();
  }
  return String();
}

TEST(DataTypes, PublishableAndAutomatableTypes) {
  // The only types a property may not have when published. For fields the rule is far stricter:
  // dtUser alone passes, as the loop below expects.
  const std::set<TDataType> notPublishable = {TDataType::dtReal48, TDataType::dtPointer, TDataType::_dtClass};
  // Automation works from a list of allowed types, so a type added to the table is refused until
  // it is entered here and in the check.
  const std::set<TDataType> automatable = {
      TDataType::dtInteger, TDataType::dtSmallInt,   TDataType::dtLongInt,  TDataType::dtByte, TDataType::dtWordBool,
      TDataType::dtSingle,  TDataType::dtDouble,     TDataType::dtCurrency, TDataType::dtReal, TDataType::dtAnsiString,
      TDataType::dtVariant, TDataType::dtOLEVariant, TDataType::dtUser,     TDataType::dtVoid};
  // Runs through the whole table, so that a new type has to be placed in the expected sets
  // deliberately.
  for (int i = 0; i < kDataTypeCount; ++i) {
    const TDataType dt = DT(i);
    const String field = RefusalOf([&] { CheckPublishable(true, dt); });
    const String property = RefusalOf([&] { CheckPublishable(false, dt); });
    const String automation = RefusalOf([&] { CheckAutomatable(dt); });
    EXPECT_EQ(field.empty(), dt == TDataType::dtUser) << i;
    EXPECT_EQ(property.empty(), notPublishable.count(dt) == 0) << i;
    EXPECT_EQ(automation.empty(), automatable.count(dt) != 0) << i;
  }
  // The double blank belongs to the text. The word "fields" is present for a field and left out
  // for a property, and the blanks around that place stay in both cases.
  EXPECT_EQ(RefusalOf([] { CheckPublishable(true, TDataType::dtInteger); }),
            u"Publishing fields  of type Integer is not allowed");
  EXPECT_EQ(RefusalOf([] { CheckPublishable(false, TDataType::dtPointer); }),
            u"Publishing  of type Pointer is not allowed");
  EXPECT_EQ(RefusalOf([] { CheckPublishable(false, TDataType::dtString); }), u"");
  EXPECT_EQ(RefusalOf([] { CheckAutomatable(TDataType::dtInt64); }), u"Automation of type Int64 is not allowed");
}

// ---- type presets ---------------------------------------------------------------------------

TEST(TypePresets, AStoreRenamesPascalTypesWhileItExists) {
  // Holds only if no earlier test left a store alive, since the hook is process-wide.
  EXPECT_FALSE(TypePresetHookSet());
  {
    TTypePresetStore store;
    EXPECT_TRUE(TypePresetHookSet());
    EXPECT_EQ(PascalDataTypeName(TDataType::dtInteger), u"Integer");  // no preset yet
    // A preset changes how Pascal writes the type from now on. It is visible through
    // PascalDataTypeName and through DataTypeName with an undefined language, while the C# name
    // stays int.
    store.SetPreset(TDataType::dtInteger, u"NativeInt");
    // Presets for dtUser and dtVoid have no effect: neither stands for a concrete built-in type,
    // and the names read below are still the table's.
    store.SetPreset(TDataType::dtUser, u"TNever");
    store.SetPreset(TDataType::dtVoid, u"TNever");
    EXPECT_EQ(PascalDataTypeName(TDataType::dtInteger), u"NativeInt");
    EXPECT_EQ(DataTypeName(kUndefined, TDataType::dtInteger), u"NativeInt");
    EXPECT_EQ(PascalDataTypeName(TDataType::dtString), u"string");
    EXPECT_EQ(PascalDataTypeName(TDataType::dtUser), u"User defined");
    EXPECT_EQ(PascalDataTypeName(TDataType::dtVoid), u"");
    EXPECT_EQ(CSharpDataTypeName(TDataType::dtInteger), u"int");
    // Names are still looked up in the table.
    EXPECT_EQ(PascalDataTypeOf(u"NativeInt"), TDataType::dtUser);
    EXPECT_EQ(PascalDataTypeOf(u"Integer"), TDataType::dtInteger);
    EXPECT_EQ(RefusalOf([] { CheckAutomatable(TDataType::dtInt64); }), u"Automation of type Int64 is not allowed");
    // An empty name removes the preset, and the table's own name shows again.
    store.SetPreset(TDataType::dtInteger, String());
    EXPECT_EQ(PascalDataTypeName(TDataType::dtInteger), u"Integer");
  }
  // The store's destructor has taken the hook away, so a name asked for now cannot reach a
  // destroyed store.
  EXPECT_FALSE(TypePresetHookSet());
  EXPECT_EQ(PascalDataTypeName(TDataType::dtInteger), u"Integer");
}

// The store created last owns the hook. A store that is destroyed may clear the hook only if it is
// still its own; otherwise deleting the older one would silently switch off the newer one's
// presets.
TEST(TypePresets, AnOlderStoreDoesNotRemoveTheHookOfANewerOne) {
  auto first = std::make_unique<TTypePresetStore>();
  first->SetPreset(TDataType::dtDouble, u"TFirst");
  auto second = std::make_unique<TTypePresetStore>();
  second->SetPreset(TDataType::dtDouble, u"TSecond");
  EXPECT_EQ(PascalDataTypeName(TDataType::dtDouble), u"TSecond");
  // Destroyed in creation order, the reverse of what scoped stores do, because only this order can
  // hit the newer hook.
  first.reset();
  EXPECT_TRUE(TypePresetHookSet());
  EXPECT_EQ(PascalDataTypeName(TDataType::dtDouble), u"TSecond");
  second.reset();
  EXPECT_FALSE(TypePresetHookSet());
  EXPECT_EQ(PascalDataTypeName(TDataType::dtDouble), u"Double");
}

// Asking for a name has to be possible while another thread creates and destroys stores. The hook
// must not be called on a store that is already going away.
TEST(TypePresets, StoresComeAndGoWhileAnotherThreadAsksForNames) {
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const String name = PascalDataTypeName(TDataType::dtWord);
      // Two answers are right at any moment: the table's name while no store or no preset exists,
      // and the preset while one does. Anything else is counted and judged after the join.
      if (name != u"Word" && name != u"TPresetWord") ++bad;
    }
  });
  for (int i = 0; i < 300; ++i) {
    TTypePresetStore store;
    store.SetPreset(TDataType::dtWord, u"TPresetWord");
    // Offers the reader a chance to run while the preset is in force; without it many stores could
    // come and go unseen.
    std::this_thread::yield();
  }
  // Has to come before join, or the reader would loop forever and join never return.
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_FALSE(TypePresetHookSet());
}

// ---- histories ----------------------------------------------------------------------------

class Histories : public testing::Test {
 protected:
  void SetUp() override { ClearAll(); }
  void TearDown() override { ClearAll(); }
  static void ClearAll() {
    // Two languages are enough, as an undefined language shares the Pascal list.
    for (TSourceLanguageKind language : {kPascal, kCSharp}) {
      SetTypeNamesHistory(language, {});
      SetVarLookupHistory(language, {});
    }
  }
};

TEST_F(Histories, TypeNamesMoveToTheTopWithTheLanguagesCaseRule) {
  // Traced: after three names the list is TBar, Integer, TFoo. Then "integer" counts as the same
  // Pascal name, so the old entry goes and the new spelling moves to the top. The empty name is
  // ignored.
  for (const Char* name : {u"TFoo", u"Integer", u"TBar", u"integer", u""}) AddTypeNameHistory(name, kUndefined);
  EXPECT_EQ(TypeNamesHistory(kPascal), (std::vector<String>{u"integer", u"TBar", u"TFoo"}));
  // In C# string and String are two entries. The second "string" moves the first one up from the
  // bottom and leaves String last.
  for (const Char* name : {u"string", u"String", u"List<int>", u"string"}) AddTypeNameHistory(name, kCSharp);
  EXPECT_EQ(TypeNamesHistory(kCSharp), (std::vector<String>{u"string", u"List<int>", u"String"}));
  EXPECT_EQ(TypeNamesHistory(kUndefined), TypeNamesHistory(kPascal));
  EXPECT_EQ(TypeNamesHistoryKey(kPascal), u"PascalTypeNames");
  EXPECT_EQ(TypeNamesHistoryKey(kUndefined), u"PascalTypeNames");
  EXPECT_EQ(TypeNamesHistoryKey(kCSharp), u"CSharpTypeNames");
  EXPECT_EQ(VarLookupHistoryKey(kPascal), u"PascalVarLookup");
  EXPECT_EQ(VarLookupHistoryKey(kCSharp), u"CSharpVarLookup");
}

// Entries have the form name=type, and only the part before '=' decides whether two are the same.
// A new type for a known name therefore replaces the old entry and moves it to the top, and Count
// does not disturb Counter.
TEST_F(Histories, VariableLookupsAreKeyedByName) {
  AddVarLookupHistory(u"Count", u"Integer", kPascal);
  AddVarLookupHistory(u"Counter", u"Int64", kPascal);
  AddVarLookupHistory(u"Name", u"string", kPascal);
  AddVarLookupHistory(u"count", u"Cardinal", kPascal);  // same name in Pascal
  EXPECT_EQ(VarLookupHistory(kPascal), (std::vector<String>{u"count=Cardinal", u"Name=string", u"Counter=Int64"}));
  AddVarLookupHistory(u"count", u"int", kCSharp);
  AddVarLookupHistory(u"Count", u"long", kCSharp);
  AddVarLookupHistory(u"count", u"uint", kCSharp);
  EXPECT_EQ(VarLookupHistory(kCSharp), (std::vector<String>{u"count=uint", u"Count=long"}));
}

TEST_F(Histories, ListsKeepTheirMaximumDroppingTheOldest) {
  // Lets one loop check both histories. entry gives the text that the list should hold for the
  // number passed to add.
  const struct {
    int max;
    std::function<void(int)> add;
    std::function<std::vector<String>()> get;
    std::function<String(int)> entry;
  } lists[] = {
      {kMaxTypeNamesHistory, [](int i) { AddTypeNameHistory(u"T" + IntToStr(i), kPascal); },
       [] { return TypeNamesHistory(kPascal); }, [](int i) { return u"T" + IntToStr(i); }},
      {kMaxVarLookupHistory, [](int i) { AddVarLookupHistory(u"V" + IntToStr(i), u"x", kCSharp); },
       [] { return VarLookupHistory(kCSharp); }, [](int i) { return u"V" + IntToStr(i) + u"=x"; }},
  };
  for (const auto& list : lists) {
    // Adds the numbers 0 to max + 4, five more than fit, so 0 to 4 fall off the end. After 10 is
    // added again, the list starts with 10, then max + 4, and ends with 5.
    for (int i = 0; i < list.max + 5; ++i) list.add(i);
    list.add(10);  // an entry deep in the list moves up, nothing more is dropped
    const std::vector<String> got = list.get();
    ASSERT_EQ(static_cast<int>(got.size()), list.max);
    EXPECT_EQ(got.front(), list.entry(10));
    EXPECT_EQ(got[1], list.entry(list.max + 4));
    EXPECT_EQ(got.back(), list.entry(5));
  }
  // Setting a whole list cuts it to the maximum but does not merge duplicates: 300 equal names
  // still fill the list.
  std::vector<String> many(300, u"T");
  SetTypeNamesHistory(kCSharp, many);
  SetVarLookupHistory(kPascal, many);
  EXPECT_EQ(static_cast<int>(TypeNamesHistory(kCSharp).size()), kMaxTypeNamesHistory);
  EXPECT_EQ(static_cast<int>(VarLookupHistory(kPascal).size()), kMaxVarLookupHistory);
}

// ---- the Hungarian lookup ----------------------------------------------------------------

class HungarianLookupFile : public testing::Test {
 protected:
  void TearDown() override { FreeHungarianLookups(); }

  // Writes the bytes exactly as given, so a test controls line ends, byte-order mark and encoding
  // itself. Loading may complete the file on disk with missing parameters.
  void Load(const std::string& bytes) {
    test::WriteBytes(file_, bytes);
    LoadHungarianLookup(FromUtf8(file_));
  }
  // Returns nothing when no prefix matches. The marker text also proves that a failed lookup
  // leaves the caller's type argument alone.
  static std::optional<String> TypeOf(TSourceLanguageKind language, const String& ident) {
    String type = u"unchanged";
    if (!HungarianTypeOf(language, ident, type)) {
      EXPECT_EQ(type, u"unchanged");
      return std::nullopt;
    }
    return type;
  }

  test::TempDir dir_;
  // Its initializer uses dir_, so it has to be declared after dir_: members are initialized in the
  // order of their declaration.
  std::string file_ = dir_.File("HungarianTypeLookup.txt");
};

TEST_F(HungarianLookupFile, TheFirstMatchingPrefixInFileOrderWins) {
  // Entries are tried from the top, and the first whose prefix starts the identifier decides, not
  // the longest. For szName the order sz, s gives PChar, while s, sz gives String, so longer
  // prefixes belong first in the file. Prefixes are case-sensitive, an identifier equal to the
  // prefix matches too, and an empty prefix matches everything below it away.
  const struct {
    const char* file;
    TSourceLanguageKind language;
    const Char* ident;
    std::optional<String> type;
  } cases[] = {
      {"[Object Pascal]\r\nsz=PChar\r\ns=String\r\n", kPascal, u"szName", u"PChar"},
      {"[Object Pascal]\r\ns=String\r\nsz=PChar\r\n", kPascal, u"szName", u"String"},
      {"[Object Pascal]\r\ns=String\r\n", kPascal, u"SName", std::nullopt},  // exact comparison
      {"[Object Pascal]\r\ns=String\r\n", kUndefined, u"sName", u"String"},
      {"[Object Pascal]\r\ns=String\r\n", kCSharp, u"sName", std::nullopt},
      {"[C#]\r\ns=string\r\n[Object Pascal]\r\ns=String\r\n", kCSharp, u"sName", u"string"},
      {"[Object Pascal]\r\n=Variant\r\ni=Integer\r\n", kPascal, u"iCount", u"Variant"},  // empty prefix
      {"[Object Pascal]\r\ni=Integer\r\n", kPascal, u"", std::nullopt},
      {"[Object Pascal]\r\ni=Integer\r\n", kPascal, u"i", u"Integer"},
      // Blanks around '=' are no part of prefix or type.
      {"[Object Pascal]\r\n  b = Boolean  \r\n", kPascal, u"bDone", u"Boolean"},
      // A line with '[' inside is an entry; only a line starting with '['
      // starts a section.
      {"[C#]\r\nas=string[]\r\ni=int\r\n", kCSharp, u"iCount", u"int"},
      {"[C#]\r\nas=string[]\r\n", kCSharp, u"asNames", u"string[]"},
      // Lines without '=', comments, other sections and ".Params" values are
      // no entries.
      {"[Object Pascal]\r\nsz\r\n; s=Comment\r\n[Other]\r\nf=Double\r\n", kPascal, u"szName", std::nullopt},
      {"[Object Pascal]\r\n; s=Comment\r\ns=String\r\n", kPascal, u"sName", u"String"},
      {"[Object Pascal]\r\n[Other]\r\nf=Double\r\n", kPascal, u"fValue", std::nullopt},
      {"[Object Pascal.Params]\r\nReplacePrefix=False\r\n", kPascal, u"ReplacePrefixX", std::nullopt},
      {"f=Double\r\n[Object Pascal]\r\n", kPascal, u"fValue", std::nullopt},
      {"[ object pascal ]\r\nf=Double\r\n", kPascal, u"fValue", u"Double"},
      {"[Object Pascal\r\nf=Double\r\n", kPascal, u"fValue", u"Double"},  // no closing bracket
      {"\xEF\xBB\xBF[Object Pascal]\r\n\xC3\xA9=Caf\xC3\xA9\r\n", kPascal, u"\u00E9t\u00E9", u"Caf\u00E9"},
      {"[Object Pascal]\n\xE9=Caf\xE9\n", kPascal, u"\u00E9t\u00E9", u"Caf\u00E9"},  // ANSI, LF only
  };
  for (const auto& c : cases) {
    // Each load replaces the tables of the previous row, so a row does not see entries of the one
    // before.
    Load(c.file);
    EXPECT_EQ(TypeOf(c.language, c.ident), c.type) << c.file << " / " << ToUtf8(c.ident);
  }
}

// Renaming takes two consents: the caller's replace argument and ReplacePrefix in the language's
// Params section. With both, s is exchanged for ReplaceWith, so sName becomes AName; if either is
// missing, the identifier stays as it was.
TEST_F(HungarianLookupFile, ReplaceRenamesOnlyWhenTheLanguageAsksForIt) {
  Load(
      "[Object Pascal]\r\ns=String\r\n"
      "[Object Pascal.Params]\r\nReplacePrefix=True\r\nReplaceWith=A\r\n"
      "[C#]\r\ns=string\r\n"
      "[C#.Params]\r\nReplacePrefix=no\r\nReplaceWith=a\r\n");
  const struct {
    TSourceLanguageKind language;
    bool replace;
    const Char* ident;
    const Char* renamed;
  } cases[] = {
      {kPascal, true, u"sName", u"AName"},  {kUndefined, true, u"sName", u"AName"},
      {kPascal, false, u"sName", u"sName"}, {kPascal, true, u"xName", u"xName"},  // no match: unchanged
      {kCSharp, true, u"sName", u"sName"},
  };
  for (const auto& c : cases) {
    String ident = c.ident;
    String type;
    // The identifier is passed by reference and may be rewritten, hence the fresh copy for each
    // row.
    HungarianLookup(c.language, ident, type, c.replace);
    EXPECT_EQ(ident, c.renamed) << ToUtf8(c.ident);
  }
  EXPECT_EQ(TypeOf(kPascal, u"sName"), u"String");
  THungarianLookup copy;
  // Hands out a copy of one language's table, whose parameters and entries can be examined on
  // their own. The "no" in the file has been read as False.
  GetHungarianLookup(kCSharp, copy);
  EXPECT_FALSE(copy.ReplacePrefix());
  EXPECT_EQ(copy.ReplaceWith(), u"a");
  EXPECT_EQ(copy.ToVector(), std::vector<String>{u"s=string"});
}

// Loading completes the Params sections in the file itself. What the user wrote, including
// comments and the order of entries, has to survive that rewriting.
TEST_F(HungarianLookupFile, MissingParamsValuesAreAddedAndEverythingElseKept) {
  Load(
      "; my prefixes\r\n"
      "[Object Pascal]\r\n"
      "; strings first\r\n"
      "s=String\r\n"
      "S=TStringSet\r\n"
      "[C#]\r\n"
      "s=string\r\n"
      "[C#.Params]\r\n"
      "ReplacePrefix=\r\n");
  TUtf8IniFile ini(FromUtf8(file_));
  // Needed because s and S are two different prefixes; a reader that ignores case would treat them
  // as one key.
  ini.SetCaseSensitive(true);
  EXPECT_EQ(ini.ReadString(u"Object Pascal.Params", u"ReplacePrefix", u"?"), u"False");
  EXPECT_EQ(ini.ReadString(u"Object Pascal.Params", u"ReplaceWith", u"?"), u"A");
  // ReplacePrefix is there in the file but empty, and it is filled in like a missing one. An empty
  // ReplaceWith, in contrast, is a valid choice and stays.
  EXPECT_EQ(ini.ReadString(u"C#.Params", u"ReplacePrefix", u"?"), u"False");
  EXPECT_EQ(ini.ReadString(u"C#.Params", u"ReplaceWith", u"?"), u"A");
  // Entries that differ only in case, and the comments, are still there.
  TStringList lines;
  ini.ReadSectionValues(u"Object Pascal", lines);
  EXPECT_EQ(lines.ToVector(), (std::vector<String>{u"s=String", u"S=TStringSet"}));
  const std::string bytes = test::ReadBytes(file_);
  EXPECT_NE(bytes.find("; my prefixes"), std::string::npos);
  EXPECT_NE(bytes.find("; strings first"), std::string::npos);

  // Loading the completed file reads the same and writes nothing.
  LoadHungarianLookup(FromUtf8(file_));
  // A second load finds nothing to add, so the bytes do not change. Otherwise the file would be
  // touched at each start.
  EXPECT_EQ(test::ReadBytes(file_), bytes);
  // The capital S has its own entry, so SName does not fall back to the one for the small letter.
  EXPECT_EQ(TypeOf(kPascal, u"SName"), u"TStringSet");
  THungarianLookup copy;
  GetHungarianLookup(kPascal, copy);
  EXPECT_EQ(copy.ReplaceWith(), u"A");
}

TEST_F(HungarianLookupFile, ACompleteFileIsNeverRewritten) {
  const std::string complete =
      "; hand-written\r\n"
      "[Object Pascal]\r\n"
      "sz=PChar\r\n"
      "\r\n"
      "  ; indented comment\r\n"
      "s=String\r\n"
      "[Object Pascal.Params]\r\n"
      "ReplacePrefix=maybe\r\n"  // no Boolean: the current value stays
      "ReplaceWith=\r\n"         // present though empty
      "[C#]\r\n"
      "[C#.Params]\r\n"
      "ReplacePrefix=Yes\r\n"
      "ReplaceWith=The\r\n";
  // Sets known values first: True for Pascal and F, read as False, for C#. Against these it
  // becomes visible which values the next load changes and which it keeps.
  Load(
      "[Object "
      "Pascal.Params]\r\nReplacePrefix=True\r\nReplaceWith=X\r\n[C#.Params]\r\nReplacePrefix=F\r\nReplaceWith=\r\n");
  Load(complete);
  // An unreadable Boolean and an empty ReplaceWith do not count as missing, so even this file is
  // left byte for byte as it was.
  EXPECT_EQ(test::ReadBytes(file_), complete);
  THungarianLookup pascal;
  GetHungarianLookup(kPascal, pascal);
  EXPECT_TRUE(pascal.ReplacePrefix());  // kept from the load before
  EXPECT_EQ(pascal.ReplaceWith(), u"");
  EXPECT_EQ(pascal.ToVector(), (std::vector<String>{u"sz=PChar", u"s=String"}));
  String ident = u"sValue";
  String type;
  ASSERT_TRUE(HungarianLookup(kPascal, ident, type, true));
  // With an empty ReplaceWith the prefix is simply cut off: sValue becomes Value.
  EXPECT_EQ(ident, u"Value");
  ident = u"sValue";
  // The C# section has no entries, so there is no match, even though its ReplacePrefix is on.
  ASSERT_FALSE(HungarianLookup(kCSharp, ident, type, true));
  THungarianLookup csharp;
  GetHungarianLookup(kCSharp, csharp);
  EXPECT_TRUE(csharp.ReplacePrefix());
  EXPECT_EQ(csharp.ReplaceWith(), u"The");
}

TEST_F(HungarianLookupFile, TheDefaultFileAndAMissingFile) {
  WriteDefaultHungarianLookup(FromUtf8(file_));
  const std::string expected =
      "[Object Pascal]\r\n[Object Pascal.Params]\r\nReplacePrefix=False\r\nReplaceWith=A\r\n\r\n"
      "[C#]\r\n[C#.Params]\r\nReplacePrefix=False\r\nReplaceWith=A\r\n\r\n";
  EXPECT_EQ(test::ReadBytes(file_), expected);  // ANSI: no byte-order mark
  LoadHungarianLookup(FromUtf8(file_));
  // The default file already holds both parameters for both languages, so loading it writes
  // nothing back.
  EXPECT_EQ(test::ReadBytes(file_), expected);
  THungarianLookup pascal;
  GetHungarianLookup(kPascal, pascal);
  EXPECT_EQ(pascal.Count(), 0);
  EXPECT_FALSE(pascal.ReplacePrefix());
  EXPECT_EQ(pascal.ReplaceWith(), u"A");

  // Fills the table first, so that the missing file below can be seen to empty it.
  Load("[Object Pascal]\r\ni=Integer\r\n");
  ASSERT_TRUE(TypeOf(kPascal, u"iCount").has_value());
  const String missing = dir_.FileU("none.txt");
  // A file that does not exist clears the tables and is not created by loading; writing the
  // default is a separate step. An empty file name behaves the same way.
  LoadHungarianLookup(missing);
  EXPECT_FALSE(TypeOf(kPascal, u"iCount").has_value());
  EXPECT_FALSE(FileExists(missing));
  LoadHungarianLookup(String());
  EXPECT_FALSE(TypeOf(kPascal, u"iCount").has_value());
}

// A reload has to look like one step to readers: they get the old table or the new one, never an
// empty or half-filled one in between.
TEST_F(HungarianLookupFile, ALookupMayBeAskedWhileTheFileIsReloaded) {
  // This first load also completes the file, so the fifty reloads below only read it.
  Load("[Object Pascal]\r\nsz=PChar\r\ns=String\r\n");
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      String type;
      // Both a failed lookup and a wrong type count, because the entry for sz is in the file
      // throughout and comes ahead of the one for s.
      if (!HungarianTypeOf(kPascal, u"szName", type) || type != u"PChar") ++bad;
    }
  });
  for (int i = 0; i < 50; ++i) LoadHungarianLookup(FromUtf8(file_));
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

// The shared data folder pinned to a temporary folder.
class HungarianLookupShared : public testing::Test {
 protected:
  // Runs after the members are initialized, so the install prefix is already redirected when the
  // shared folder is registered.
  void SetUp() override {
    // A folder of its own below the settings folders (a shared folder
    // outside them is refused).
    const String shared = GetAppDataDir() + u"/Pinned Shared " + ExtractFileName(dir_.PathU());
    ASSERT_TRUE(ForceDirectories(shared));
    WriteSharedRootDir(shared + u"/");
    file_ = ToUtf8(shared) + "/HungarianTypeLookup.txt";
    // Stands in for opening an editor: it records the file name and reports success. The lambda
    // captures the fixture, so TearDown has to put the previous handler back before the fixture is
    // destroyed.
    previous_ = SetHungarianLookupOpenHandler([this](const String& name) {
      opened_.push_back(name);
      return true;
    });
  }
  void TearDown() override {
    SetHungarianLookupOpenHandler(previous_);
    FreeHungarianLookups();
    TRegistry reg;
    // Opened without permission to create the key, so cleaning up leaves no empty key behind.
    // Removing the value ends the redirection for later tests.
    if (reg.OpenKey(kSharedRootKey, false)) reg.DeleteValue(kSharedRootValue);
  }

  test::TempDir prefix_;
  // A shared folder inside the install prefix would be refused; pin the
  // prefix elsewhere.
  test::EnvScope prefixEnv_{"QOR_PREFIX", prefix_.Path()};
  // Used here only for its unique name, which becomes part of the shared folder's name.
  test::TempDir dir_;
  std::string file_;
  TOpenFileHandler previous_;
  std::vector<String> opened_;
};

TEST_F(HungarianLookupShared, InitWritesTheDefaultFileOnceAndLoadsIt) {
  EXPECT_EQ(HungarianLookupFileName(), FromUtf8(file_));
  // The first call finds no file and writes the default one before loading it.
  InitHungarianLookups();
  ASSERT_TRUE(FileExists(FromUtf8(file_)));
  // rfind with start position 0 can match only at the very beginning, so this is a test for how
  // the file starts.
  EXPECT_EQ(test::ReadBytes(file_).rfind("[Object Pascal]\r\n", 0), 0u);
  test::WriteBytes(file_, "[Object Pascal]\r\ni=Integer\r\n");
  // The second call finds a file and must not overwrite it; that the entry for i is found proves
  // the user's content was loaded.
  InitHungarianLookups();
  String type;
  EXPECT_TRUE(HungarianTypeOf(kPascal, u"iCount", type));
  EXPECT_EQ(type, u"Integer");
}

TEST_F(HungarianLookupShared, EditOpensTheFileAndReloadsOnOk) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  test::WriteBytes(file_, "[Object Pascal]\r\ni=Integer\r\n");
  InitHungarianLookups();
  // Changed on disk after loading, as a user would do in an editor. Which type comes back for
  // iCount, Integer or Int64, then tells whether a reload took place.
  test::WriteBytes(file_, "[Object Pascal]\r\ni=Int64\r\n");
  String type;
  {
    // The block ends this script before the next one is set up below. Answering Cancel keeps the
    // loaded table, so the type is still Integer.
    ScriptedDialogs dialogs{mrCancel};
    EditHungarianLookup();
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Shown()[0].text, kEditHungarianLookupMessage);
    EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs.Shown()[0].buttons, mbOKCancel);
    // The file is opened whatever the answer turns out to be; the dialog decides only about
    // reloading.
    EXPECT_EQ(opened_, std::vector<String>{FromUtf8(file_)});
    ASSERT_TRUE(HungarianTypeOf(kPascal, u"iCount", type));
    EXPECT_EQ(type, u"Integer");
  }
  ScriptedDialogs dialogs{mrOk};
  // OK reads the file again and brings in Int64. It is the second opening in total, as each call
  // opens the file anew.
  EditHungarianLookup();
  EXPECT_EQ(opened_.size(), 2u);
  ASSERT_TRUE(HungarianTypeOf(kPascal, u"iCount", type));
  EXPECT_EQ(type, u"Int64");
}

// Without a file there would be nothing to open, so the default is written first, and OK then
// loads it with its ReplaceWith of A.
TEST_F(HungarianLookupShared, EditWritesTheDefaultFileWhenItIsMissing) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  ScriptedDialogs dialogs{mrOk};
  EditHungarianLookup();
  EXPECT_EQ(opened_, std::vector<String>{FromUtf8(file_)});
  EXPECT_TRUE(FileExists(FromUtf8(file_)));
  THungarianLookup pascal;
  GetHungarianLookup(kPascal, pascal);
  EXPECT_EQ(pascal.ReplaceWith(), u"A");
}

}  // namespace
}  // namespace qor

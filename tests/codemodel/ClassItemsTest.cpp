/*
 * Checks the code model's type items: classes and their relatives, enumerations, delegates,
 * visibility sections and types kept as plain text. Items are created inside a module whose
 * language decides how names are compared, which ancestors and interfaces count and how modifiers
 * are shown. Setters keep related data in step, for example the item kind with the class kind, or
 * the additional ancestors with the ancestor, and the tests read the result back through other
 * getters or a copy. Language preferences are shared state, so the fixture frees them after each
 * test.
 */
#include "codemodel/model/items/ClassItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/LanguageStateGuard.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Owns the modules, which in turn hold the items that the tests use as raw pointers. languages_ is
// declared before modules_, so the modules are destroyed while the language guard still exists.
class ClassItemsTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed and drops the preferences, so that prefixes set by one
  // test do not reach the next.
  void TearDown() override { FreeAllPreferences(); }

  // The modules are held by pointer, so the address returned stays valid when the vector grows.
  TModuleItem* NewModule(TSourceLanguageKind language) {
    modules_.push_back(std::make_unique<TModuleItem>());
    modules_.back()->SetLanguageKind(language);
    return modules_.back().get();
  }
  // Each class gets a module of its own; names used again in a table therefore do not meet in one
  // module.
  TClassItem* NewClass(TSourceLanguageKind language, TClassKind kind, const String& name) {
    auto* cls = NewModule(language)->Add<TClassItem>();
    cls->SetClassKind(kind);
    cls->SetName(name);
    return cls;
  }
  static TMethodItem* AddMethod(TCodeItem* owner, const String& name, const String& params) {
    auto* method = owner->Add<TMethodItem>();
    method->SetName(name);
    method->SetParameters(params);
    return method;
  }
  static std::vector<String> Lines(const TStrings& strings) {
    std::vector<String> lines;
    for (int i = 0; i < strings.Count(); ++i) lines.push_back(strings.Get(i));
    return lines;
  }

 private:
  test::LanguageStateGuard languages_;
  std::vector<std::unique_ptr<TModuleItem>> modules_;
};

// The class kind drives the item kind, so both must change together. The same holds for a copy: a
// fresh item starts as a class and has to become an interface through AssignDeclaration.
TEST_F(ClassItemsTest, ClassKindSetsTheItemKind) {
  TClassItem cls;
  EXPECT_EQ(cls.ClassKind(), clClass);
  EXPECT_EQ(cls.Kind(), ckClass);
  EXPECT_EQ(cls.Visibility(), scPublic);
  const std::pair<TClassKind, TCodeItemKind> cases[] = {
      {clRecordHelper, ckRecordHelper},   {clModule, ckModule}, {clInterface, ckInterface}, {clRecord, ckRecord},
      {clDispInterface, ckDispInterface}, {clHelper, ckHelper}, {clObject, ckObject},       {clClass, ckClass}};
  for (const auto& [classKind, itemKind] : cases) {
    cls.SetClassKind(classKind);
    EXPECT_EQ(cls.Kind(), itemKind);
  }
  cls.SetClassKind(clInterface);
  EXPECT_TRUE(cls.IsInterface());
  TClassItem copy;
  copy.AssignDeclaration(cls);
  EXPECT_EQ(copy.Kind(), ckInterface) << "the class kind arrives through its setter";
}

// Where a type may have several ancestors, the new ancestor is taken out of the additional ones so
// that it is not listed twice: "TBase, IA, TBase" less TBase leaves "IA". The comparison follows
// the language, so tbase removes nothing in C#. If nothing matches, the text is not rebuilt, and
// "IA,IB" keeps its missing blank.
TEST_F(ClassItemsTest, SetAncestorLeavesTheAdditionalAncestors) {
  struct Case {
    const char* what;
    TSourceLanguageKind language;
    TDelphiLanguageMode mode;
    TClassKind kind;
    const Char* additional;
    const Char* ancestor;
    const Char* after;
  };
  const Case cases[] = {
      {"C# interface", kCSharp, dlmDelphi10_1Win32, clInterface, u"IA, TBase, IB", u"TBase", u"IA, IB"},
      {"every occurrence", kCSharp, dlmDelphi10_1Win32, clInterface, u"TBase, IA, TBase", u"TBase", u"IA"},
      {"C# keeps case", kCSharp, dlmDelphi10_1Win32, clInterface, u"IA, TBase, IB", u"tbase", u"IA, TBase, IB"},
      {"nothing removed: text as it was", kCSharp, dlmDelphi10_1Win32, clInterface, u"IA,IB", u"IC", u"IA,IB"},
      {"Pascal .NET interface ignores case", kPascal, dlmDelphiDotNet2, clInterface, u"IA, ibase", u"IBase", u"IA"},
      {"a Win32 Pascal class has one ancestor", kPascal, dlmDelphi10_1Win32, clClass, u"TBase, IA", u"TBase",
       u"TBase, IA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDelphiLanguageMode(c.mode);
    TClassItem* cls = NewClass(c.language, c.kind, u"IFoo");
    cls->SetAdditionalAncestors(c.additional);
    cls->SetAncestor(c.ancestor);
    EXPECT_EQ(cls->Ancestor(), c.ancestor);
    EXPECT_EQ(cls->AdditionalAncestors(), c.after);
  }
}

// The texts few classes have live beside the item; in whatever order they
// are set, each keeps its own value, a reference to one stays valid while
// the others change, and copying the declaration carries them over.
TEST_F(ClassItemsTest, RarelySetTextsKeepTheirValuesInAnyOrder) {
  using Setter = void (*)(TClassItem&, int round);
  // The position in this array is the number used in orders; the round is appended to each text,
  // so a value left over from round 1 is noticed in round 2.
  const Setter setters[] = {
      [](TClassItem& c, int r) { c.SetHeaderText(u"['{GUID}']" + IntToStr(r)); },
      [](TClassItem& c, int r) { c.SetInterfaces(u"IA, IB" + IntToStr(r)); },
      [](TClassItem& c, int r) { c.SetAdditionalAncestors(u"TMore" + IntToStr(r)); },
      [](TClassItem& c, int r) { c.SetDeprecatedText(u"old" + IntToStr(r)); },
  };
  const auto expect = [](const TClassItem& c, int r) {
    EXPECT_EQ(c.GUID(), u"['{GUID}']" + IntToStr(r));
    EXPECT_EQ(c.Interfaces(), u"IA, IB" + IntToStr(r));
    EXPECT_EQ(c.AdditionalAncestors(), u"TMore" + IntToStr(r));
    EXPECT_EQ(c.DeprecatedText(), u"old" + IntToStr(r));
  };
  const int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order[0]);
    TClassItem* cls = NewClass(kPascal, clClass, u"TFoo");
    EXPECT_TRUE(cls->HeaderText().empty());
    EXPECT_TRUE(cls->Interfaces().empty());
    for (int i : order) setters[i](*cls, 1);
    expect(*cls, 1);
    // Both references are taken before the second round. Reading them afterwards shows that the
    // setters change the texts where they are, without moving the storage.
    const String& header = cls->HeaderText();
    const String& interfaces = cls->Interfaces();
    for (int i : order) setters[i](*cls, 2);
    EXPECT_EQ(header, u"['{GUID}']2");
    EXPECT_EQ(interfaces, u"IA, IB2");
    expect(*cls, 2);
    // Emptying one text must not release or disturb the others; HelperTarget reads the same text
    // as HeaderText and GUID.
    cls->SetInterfaces(String());
    EXPECT_TRUE(cls->Interfaces().empty());
    EXPECT_EQ(cls->HelperTarget(), u"['{GUID}']2");
    // Put back because expect on the copy below looks for all four texts of round 2.
    cls->SetInterfaces(u"IA, IB2");

    TClassItem* copy = NewClass(kPascal, clClass, u"TBar");
    copy->AssignDeclaration(*cls);
    expect(*copy, 2);
  }
}

// Name comparison follows the language: Pascal finds TBase as tbase, C# does not find IC as ic. An
// empty name is not an ancestor.
TEST_F(ClassItemsTest, AncestorAndInterfaceLists) {
  TClassItem* pascal = NewClass(kPascal, clClass, u"TFoo");
  pascal->SetAncestor(u"TBase");
  pascal->SetInterfaces(u"IFoo, IBar");
  EXPECT_TRUE(pascal->HasAncestor(u"tbase"));
  EXPECT_FALSE(pascal->HasAncestor(u""));
  EXPECT_TRUE(pascal->ImplementsInterface(u"ibar"));
  EXPECT_FALSE(pascal->ImplementsInterface(u"IBaz"));
  TStringList list;
  // The getter replaces what the list held, so the stale entry has to be gone.
  list.Add(u"stale");
  pascal->GetInterfaceList(list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"IFoo", u"IBar"}));

  TStringList edited;
  edited.Add(u"  IOne ");
  edited.Add(u"");
  edited.Add(u"ITwo");
  // Entries are trimmed and empty ones skipped before joining, so three lines give two names.
  pascal->SetInterfaceList(edited);
  EXPECT_EQ(pascal->Interfaces(), u"IOne, ITwo");

  // A record supports no interfaces: its list stays empty.
  TClassItem* record = NewClass(kPascal, clRecord, u"TRec");
  record->SetInterfaces(u"IFoo");
  // The list still holds IFoo and IBar from above; a count of 0 shows that it is cleared even when
  // the kind supports no interfaces.
  record->GetInterfaceList(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(record->ImplementsInterface(u"IFoo"));

  TClassItem* cs = NewClass(kCSharp, clInterface, u"IFoo");
  cs->SetAncestor(u"IA");
  cs->SetAdditionalAncestors(u"IB, IC");
  // HasAncestor searches the additional ancestors too: IC is found there, not in Ancestor.
  EXPECT_TRUE(cs->HasAncestor(u"IC"));
  EXPECT_FALSE(cs->HasAncestor(u"ic"));
  cs->GetAdditionalAncestorList(list);
  EXPECT_EQ(Lines(list), (std::vector<String>{u"IB", u"IC"}));
  cs->SetAdditionalAncestorList(edited);
  EXPECT_EQ(cs->AdditionalAncestors(), u"IOne, ITwo");
}

// The kind picks the prefix: helpers share the one of classes, records use the struct prefix. It
// is cut off only where a real word follows, so Tango and a lone T stay whole. An instance name is
// the name without prefix and type arguments, TList<T> giving List; if there was no prefix to cut,
// an A goes in front, Pair<K, V> giving APair.
TEST_F(ClassItemsTest, PrefixesAndInstanceNames) {
  TPreferences& pascal = LanguagePreferences(kPascal);
  pascal.SetClassPrefix(u"T");
  pascal.SetInterfacePrefix(u"I");
  pascal.SetStructPrefix(u"R");
  TPreferences& cs = LanguagePreferences(kCSharp);
  cs.SetClassPrefix(u"C");
  cs.SetStructPrefix(u"S");
  struct Case {
    TSourceLanguageKind language;
    TClassKind kind;
    const Char* name;
    const Char* prefix;
    const Char* withoutPrefix;  // mode 0
    const Char* instance;
  };
  const Case cases[] = {
      {kPascal, clClass, u"TCustomer", u"T", u"Customer", u"Customer"},
      {kPascal, clClass, u"Customer", u"T", u"Customer", u"ACustomer"},
      {kPascal, clClass, u"Tango", u"T", u"Tango", u"ATango"},
      {kPascal, clClass, u"T", u"T", u"T", u"AT"},
      {kPascal, clClass, u"TList<T>", u"T", u"List<T>", u"List"},
      {kPascal, clClass, u"Pair<K, V>", u"T", u"Pair<K, V>", u"APair"},
      {kPascal, clHelper, u"TStrHelper", u"T", u"StrHelper", u"StrHelper"},
      {kPascal, clInterface, u"IStream", u"I", u"Stream", u"Stream"},
      {kPascal, clInterface, u"TStream", u"I", u"TStream", u"ATStream"},
      {kPascal, clRecord, u"RPoint", u"R", u"Point", u"Point"},
      {kCSharp, clRecord, u"SPoint", u"S", u"Point", u"Point"},
      {kCSharp, clClass, u"CWidget", u"C", u"Widget", u"Widget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    TClassItem* cls = NewClass(c.language, c.kind, c.name);
    EXPECT_EQ(cls->GetClassPrefix(), c.prefix);
    EXPECT_EQ(cls->GetNameWithoutPrefix(0), c.withoutPrefix);
    EXPECT_EQ(cls->GetInstanceName(), c.instance);
  }
}

// C# modifiers are spread over two places: access goes to Visibility, the others become
// directives, with csNew stored as cldReintroduce. Setting them rebuilds the directives they stand
// for and keeps packed and partial, which have no part in what GetCSModifiers returns.
TEST_F(ClassItemsTest, ClassModifiers) {
  TClassItem* cls = NewClass(kCSharp, clClass, u"Foo");
  cls->SetDirectives({cldPacked, cldPartial, cldForward, cldPureAbstract});
  cls->SetCSModifiers({csInternal, csSealed, csAbstract, csNew, csUnsafe, csStatic});
  EXPECT_EQ(cls->Directives().ToBits(),
            (TClassDirectives{cldPacked, cldPartial, cldSealed, cldReintroduce, cldUnsafe, cldStatic}).ToBits())
      << "packed and partial stay, forward goes, sealed wins over abstract";
  EXPECT_EQ(cls->Visibility(), kCSInternal);
  EXPECT_EQ(cls->GetCSModifiers().ToBits(), (TCSModifiers{csInternal, csSealed, csNew, csUnsafe, csStatic}).ToBits());
  // The second call replaces the first: sealed, new, unsafe and static are gone, and without
  // sealed the abstract modifier now takes effect.
  cls->SetCSModifiers({csPublic, csAbstract});
  EXPECT_TRUE(cls->IsAbstractClass());
  EXPECT_TRUE(cls->IsPackedClass());
  EXPECT_EQ(cls->GetCSModifiers().ToBits(), (TCSModifiers{csPublic, csAbstract}).ToBits());
}

TEST_F(ClassItemsTest, EnumerationAndDelegateModifiers) {
  TModuleItem* module = NewModule(kCSharp);
  auto* e = module->Add<TEnumItem>();
  e->SetDirectives({eoFlags});
  // Here the directives are replaced as a whole. csNew alone gives eoReintroduce, and csPublic
  // alone leaves the set empty.
  e->SetCSModifiers({csPublic, csNew});
  EXPECT_EQ(e->Directives().ToBits(), (TEnumDirectives{eoReintroduce}).ToBits()) << "the flags directive goes";
  e->SetDirectives({eoFlags, eoReintroduce});
  e->SetCSModifiers({csPublic});
  EXPECT_TRUE(e->Directives().Empty());
  TCSModifiers all = kCSAllModifiers;
  e->FilterCSModifiers(all);
  // The bits follow the order of the modifier enumeration; inserting or moving a modifier changes
  // this number and the one for delegates below.
  EXPECT_EQ(all.ToBits(), 0x3C04);

  auto* d = module->Add<TDelegateItem>();
  // A delegate keeps new and unsafe, but static is dropped and does not come back from
  // GetCSModifiers.
  d->SetCSModifiers({csPrivate, csNew, csUnsafe, csStatic});
  EXPECT_EQ(d->Directives().ToBits(), (TDelegateDirectives{doReintroduce, doUnsafe}).ToBits());
  EXPECT_EQ(d->GetCSModifiers().ToBits(), (TCSModifiers{csPrivate, csNew, csUnsafe}).ToBits());
  all = kCSAllModifiers;
  d->FilterCSModifiers(all);
  EXPECT_EQ(all.ToBits(), 0x3C84);
}

// A result type is shown only for functions: the procedure row has Integer as its data name and
// still ends after the parameters. An empty result type is left out in Pascal and becomes void in
// C#, where GetDataName supplies the word.
TEST_F(ClassItemsTest, DelegateDisplayAndKinds) {
  struct Case {
    TSourceLanguageKind language;
    TMethodKind kind;
    const Char* dataName;
    const Char* text;
  };
  const Case cases[] = {
      {kPascal, mkProcedure, u"Integer", u"TNotify (Sender: TObject);"},
      {kPascal, mkFunction, u"Integer", u"TNotify (Sender: TObject): Integer;"},
      {kPascal, mkFunction, u"", u"TNotify (Sender: TObject);"},
      {kCSharp, mkFunction, u"", u"TNotify (Sender: TObject): void;"},
      {kCSharp, mkFunction, u"int", u"TNotify (Sender: TObject): int;"},
  };
  for (const Case& c : cases) {
    auto* d = NewModule(c.language)->Add<TDelegateItem>();
    d->SetName(u"TNotify");
    d->SetParameters(u"Sender: TObject");
    d->SetMethodKind(c.kind);
    d->SetDataName(c.dataName);
    EXPECT_EQ(d->GetDisplayText(), c.text);
  }
  TDelegateItem* cs = NewModule(kCSharp)->Add<TDelegateItem>();
  EXPECT_EQ(cs->Kind(), ckDelegate);
  EXPECT_EQ(cs->Visibility(), scPublic);
  EXPECT_EQ(cs->GetDataName(), u"void");
  cs->SetKind(ckMethodReference);
  EXPECT_TRUE(cs->IsMethodReference());
  // An unsuitable kind is ignored without an error, and the earlier one stays.
  cs->SetKind(ckClass);
  EXPECT_EQ(cs->Kind(), ckMethodReference) << "only the three delegate kinds";
  auto* pascal = NewModule(kPascal)->Add<TDelegateItem>();
  pascal->AssignDeclaration(*cs);
  EXPECT_EQ(pascal->DataNameField(), u"void") << "an empty C# result type arrives as void";
  EXPECT_EQ(pascal->Kind(), ckMethodReference);
}

// Parameter types are compared, not their names. With the flag set on entry, only a single match
// will do: X: Integer fits two methods and gives null. With it clear, the first candidate is
// returned, even if just the name fits as for D: Double, and the flag then tells whether the
// signature matched exactly once. A null result leaves the flag as it was. Methods of nested
// classes are not searched, so Jump is not found.
TEST_F(ClassItemsTest, FindMethodBySignature) {
  TClassItem* cls = NewClass(kPascal, clClass, u"TFoo");
  TMethodItem* first = AddMethod(cls, u"Run", u"A: Integer");
  TMethodItem* second = AddMethod(cls, u"Run", u"B: Integer");
  TMethodItem* other = AddMethod(cls, u"Run", u"S: string");
  auto* nested = cls->Add<TClassItem>();
  AddMethod(nested, u"Jump", u"");

  struct Case {
    const Char* name;
    const Char* params;
    bool uniqueIn;
    TMethodItem* result;
    bool uniqueOut;
  };
  const Case cases[] = {
      {u"Run", u"X: Integer", true, nullptr, true}, {u"Run", u"X: Integer", false, first, false},
      {u"run", u"T: string", true, other, true},    {u"Run", u"T: string", false, other, true},
      {u"Run", u"D: Double", false, first, false},  {u"Run", u"D: Double", true, nullptr, true},
      {u"Walk", u"", false, nullptr, false},        {u"Jump", u"", false, nullptr, false},
  };
  for (const Case& c : cases) {
    bool unique = c.uniqueIn;
    EXPECT_EQ(cls->FindMethodBySignature(c.name, c.params, unique), c.result) << ToUtf8(c.params);
    EXPECT_EQ(unique, c.uniqueOut);
  }
  // second is needed only as a rival with the same signature; the cast keeps the compiler from
  // reporting an unused variable.
  static_cast<void>(second);
}

// Collecting goes down into nested classes and passes over methods without an implementation, so
// NoBody adds nothing, not even a null entry.
TEST_F(ClassItemsTest, MethodImplementationsAndNestedTypes) {
  TModuleItem* module = NewModule(kPascal);
  auto* cls = module->Add<TClassItem>();
  cls->SetName(u"TOuter");
  EXPECT_FALSE(cls->HasNestedTypes());
  TMethodItem* a = AddMethod(cls, u"A", u"");
  AddMethod(cls, u"NoBody", u"");
  auto* inner = cls->Add<TClassItem>();
  inner->SetName(u"TInner");
  TMethodItem* b = AddMethod(inner, u"B", u"");
  auto* implA = module->Add<TMethodImplItem>();
  auto* implB = module->Add<TMethodImplItem>();
  a->SetImplRef(implA);
  b->SetImplRef(implB);
  TCodeItem::TCodeItemList list;
  cls->CollectMethodImplementations(list);
  EXPECT_EQ(list, (TCodeItem::TCodeItemList{implA, implB}));

  EXPECT_TRUE(cls->HasNestedTypes()) << "a nested class";
  struct Case {
    const char* what;
    // Each row makes its item afresh because AddChildItem takes ownership. A code section counts
    // as nested types only if it is a type section, which is why its kind is set before it is
    // handed over.
    std::unique_ptr<TCodeItem> (*make)();
    bool nested;
  };
  const Case cases[] = {
      {"enumeration", [] { return std::unique_ptr<TCodeItem>(new TEnumItem); }, true},
      {"delegate", [] { return std::unique_ptr<TCodeItem>(new TDelegateItem); }, true},
      {"unhandled type", [] { return std::unique_ptr<TCodeItem>(new TUnhandledTypeItem); }, true},
      {"type section",
       [] {
         auto section = std::make_unique<TCodeSectionItem>();
         section->SetSectionKind(cskType);
         return std::unique_ptr<TCodeItem>(std::move(section));
       },
       true},
      {"const section",
       [] {
         auto section = std::make_unique<TCodeSectionItem>();
         section->SetSectionKind(cskConst);
         return std::unique_ptr<TCodeItem>(std::move(section));
       },
       false},
      {"field", [] { return std::unique_ptr<TCodeItem>(new TFieldItem); }, false},
      {"visibility", [] { return std::unique_ptr<TCodeItem>(new TVisibilityItem); }, false},
  };
  for (const Case& c : cases) {
    // A new owner for each row, or a type added by an earlier one would still make the answer
    // true.
    auto* owner = module->Add<TClassItem>();
    owner->AddChildItem(c.make());
    EXPECT_EQ(owner->HasNestedTypes(), c.nested) << c.what;
  }
}

// The module lists classes, enumerations and delegates in the order they were added; types kept as
// plain text are left out. Deleting an item takes it off the list, so Types holds no dangling
// pointer, and deleting an unlisted one leaves the count at 2.
TEST_F(ClassItemsTest, TypeRegistry) {
  TModuleItem* module = NewModule(kPascal);
  auto* cls = module->Add<TClassItem>();
  auto* e = module->Add<TEnumItem>();
  auto* d = module->Add<TDelegateItem>();
  auto* unhandled = module->Add<TUnhandledTypeItem>();
  EXPECT_EQ(module->Types(), (std::vector<TTypeItem*>{cls, e, d}));
  delete cls;
  EXPECT_EQ(module->Types(), (std::vector<TTypeItem*>{e, d}));
  delete unhandled;
  EXPECT_EQ(module->GetTypeCount(), 2);
}

TEST_F(ClassItemsTest, SmallItems) {
  TClassItem* record = NewClass(kPascal, clRecord, u"TRec");
  EXPECT_FALSE(record->HasVariantSection());
  record->Add<TRecordVariantSection>();
  EXPECT_TRUE(record->HasVariantSection());
  // The variant section is still a child of the item; the answer changes because the kind is asked
  // first.
  record->SetClassKind(clClass);
  EXPECT_FALSE(record->HasVariantSection()) << "only records";

  record->SetLineNr(4);
  record->SetStub(true);
  // A stub reports -1 in place of the line number set before.
  EXPECT_EQ(record->LineNr(), -1);

  struct Case {
    TSourceLanguageKind language;
    TVisibility visibility;
    const Char* declaration;
    const Char* display;
  };
  // Default visibility has no keyword, so the declaration is empty, while the display text still
  // needs a word to show.
  const Case cases[] = {
      {kPascal, scDefault, u"", u"default"},
      {kPascal, scStrictPrivate, u"strict private", u"strict private"},
      {kPascal, scPublished, u"published", u"published"},
      {kCSharp, kCSProtectedInternal, u"protected internal", u"protected internal"},
  };
  for (const Case& c : cases) {
    auto* section = NewModule(c.language)->Add<TVisibilityItem>();
    section->SetVisibility(c.visibility);
    EXPECT_EQ(section->Kind(), ckVisibility);
    EXPECT_EQ(section->GetDeclaration(), c.declaration);
    EXPECT_EQ(section->GetDisplayText(), c.display);
  }

  TUnhandledTypeItem unhandled;
  unhandled.SetTypeText(u"TAlias = Integer;");
  unhandled.SetTypeCategory(1);
  EXPECT_EQ(unhandled.GetDeclaration(), u"TAlias = Integer;");
  // The copies start empty, so text, category and initializer can only have come through
  // AssignDeclaration.
  TUnhandledTypeItem copy;
  copy.AssignDeclaration(unhandled);
  EXPECT_EQ(copy.TypeText(), u"TAlias = Integer;");
  EXPECT_EQ(copy.TypeCategory(), 1);

  TEnumValueItem value;
  value.SetName(u"Red");
  value.SetInitializer(u"1");
  TEnumValueItem valueCopy;
  valueCopy.AssignDeclaration(value);
  EXPECT_EQ(valueCopy.Initializer(), u"1");
  EXPECT_EQ(valueCopy.Kind(), ckEnumValue);
}

// Assign takes over everything checked here, including the forward mark and the warnings.
// AssignDeclaration takes only what belongs to the declared type, so state that describes one
// place in the source is not carried to another.
TEST_F(ClassItemsTest, AssignCopiesTheClassFields) {
  TClassItem* src = NewClass(kPascal, clInterface, u"IFoo");
  src->SetAncestor(u"IInterface");
  src->SetGUID(u"'{00000000-0000-0000-0000-000000000001}'");
  src->SetInterfaces(u"IA");
  src->SetDirectives({cldSealed});
  src->SetForwardDecl(true);
  src->SetRegionWarning(true);
  TClassItem dst;
  dst.Assign(*src);
  EXPECT_EQ(dst.Kind(), ckInterface);
  EXPECT_EQ(dst.Ancestor(), u"IInterface");
  EXPECT_EQ(dst.HelperTarget(), src->GUID()) << "one text under three names";
  EXPECT_EQ(dst.Interfaces(), u"IA");
  EXPECT_TRUE(dst.ForwardDecl());
  EXPECT_TRUE(dst.HasRegionWarning());
  EXPECT_FALSE(dst.HasDirectiveWarning());
  TClassItem declOnly;
  declOnly.AssignDeclaration(*src);
  EXPECT_FALSE(declOnly.ForwardDecl()) << "not part of the declaration";
  EXPECT_TRUE(declOnly.Warnings().Empty());
}

// The arguments are the present name and the wanted one. The wanted name must be an identifier,
// which 1Bar is not, and must not be taken in the module. Classes and delegates share these names,
// so TProc cannot become TTaken either.
TEST_F(ClassItemsTest, TypeNamesAreValidated) {
  TModuleItem* module = NewModule(kPascal);
  auto* taken = module->Add<TClassItem>();
  taken->SetName(u"TTaken");
  auto* cls = module->Add<TClassItem>();
  cls->SetName(u"TFoo");
  EXPECT_NO_THROW(cls->ValidateName(u"TFoo", u"TBar"));
  EXPECT_THROW(cls->ValidateName(u"TFoo", u"1Bar"), EQoToolsException);
  // Caught by hand because the message matters too: TTaken is found although the case differs, and
  // the text quotes the name as it was asked for.
  try {
    cls->ValidateName(u"TFoo", u"ttaken");
    ADD_FAILURE() << "accepted a taken name";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"\"ttaken\" already exists");
  }
  auto* d = module->Add<TDelegateItem>();
  d->SetName(u"TProc");
  EXPECT_THROW(d->ValidateName(u"TProc", u"TTaken"), EQoToolsException);
  EXPECT_NO_THROW(d->ValidateName(u"TProc", u"TCallback"));
}

}  // namespace
}  // namespace qor

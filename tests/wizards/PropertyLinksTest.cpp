// The property links of parsed classes: what each accessor resolves to
// (field, method or custom), the backing field, the setter's value
// parameter, and the members pointed back at their property, in Pascal and
// in C#.
#include "wizards/properties/PropertyLinks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "tests/wizards/PropertyLinksFixture.h"

namespace qor::test {
namespace {

constexpr const char16_t* kCounter =
    u"unit Counter;\ninterface\ntype\n"
    u"  TCounter = class\n"
    u"  private\n"
    u"    FCount: Integer;\n"
    u"    FLimit: string;\n"
    u"    FTotal: Integer;\n"
    u"    procedure SetCount(const Value: Integer);\n"
    u"    function FetchCount: Integer;\n"
    u"    procedure SetItem(Value: Integer);\n"
    u"    function GetItem(Index: Integer): Integer;\n"
    u"  public\n"
    u"    property Count: Integer read FCount write SetCount;\n"
    u"    property Other: Integer read FetchCount;\n"
    u"    property Limit: Integer read FLimit;\n"
    u"    property Item: Integer index 3 read GetItem write SetItem;\n"
    u"    property Total: Integer read FetchCount;\n"
    u"  end;\n"
    u"implementation\nend.\n";

TEST_F(PascalPropertyLinksTest, EachAccessorResolvesByThePascalRules) {
  TModuleItem& module = Parse(kCounter);
  auto* cls = dynamic_cast<TClassItem*>(module.FindType(u"TCounter"));
  ASSERT_NE(cls, nullptr);
  ExpectPascalLinks(*cls, {
                              {u"Count", rwField, rwMethod, u"FCount"},
                              // A read method named otherwise than the preference names it.
                              {u"Other", rwCustom, rwNone, nullptr},
                              // A field named like the state field but of another type.
                              {u"Limit", rwCustom, rwNone, nullptr},
                              // An indexed property whose setter lacks "Index: Integer".
                              {u"Item", rwMethod, rwCustom, nullptr},
                              // No accessor is the field, but the state field is there.
                              {u"Total", rwCustom, rwNone, u"FTotal"},
                          });
  auto* count = dynamic_cast<TPropertyItem*>(cls->FindChild(u"Count", TCodeItems{ckProperty}));
  auto* links = static_cast<TPascalPropertyLinks*>(count->GetPropertyLinks());
  EXPECT_EQ(ToUtf8(links->WriteParamName), "Value");
  EXPECT_TRUE(links->Flag);
  // The accessors know their property, a custom one too.
  EXPECT_EQ(dynamic_cast<TMemberItem*>(cls->FindChild(u"SetCount"))->PropRef(), count);
  EXPECT_EQ(dynamic_cast<TMemberItem*>(cls->FindChild(u"FCount"))->PropRef(), count);
  EXPECT_EQ(ToUtf8(dynamic_cast<TMemberItem*>(cls->FindChild(u"FetchCount"))->PropRef()->Name()), "Total");
  ASSERT_NE(dynamic_cast<TMemberItem*>(cls->FindChild(u"FLimit"))->PropRef(), nullptr);
  EXPECT_EQ(ToUtf8(dynamic_cast<TMemberItem*>(cls->FindChild(u"FLimit"))->PropRef()->Name()), "Limit");
}

// Fields declared together ("FX, FY: Integer") are one item; each of its
// names is a field an accessor or the state field may name. The item is
// not pointed at one property: it stands for the others as well.
TEST_F(PascalPropertyLinksTest, FieldsDeclaredTogetherLinkByEachName) {
  TModuleItem& module = Parse(
      u"unit Points;\ninterface\ntype\n"
      u"  TPoint3 = class\n"
      u"  private\n"
      u"    FX, FY: Integer;\n"
      u"    FName,\n"
      u"    FTitle: string;\n"
      u"  public\n"
      u"    property X: Integer read FX write FX;\n"
      u"    property Y: Integer read FY;\n"
      u"    property Title: string read GetTitle;\n"
      u"    property Name: Integer read FName;\n"
      u"  end;\n"
      u"implementation\nend.\n");
  auto* cls = dynamic_cast<TClassItem*>(module.FindType(u"TPoint3"));
  ASSERT_NE(cls, nullptr);
  ExpectPascalLinks(*cls, {
                              {u"X", rwField, rwField, u"FX, FY"},
                              {u"Y", rwField, rwNone, u"FX, FY"},
                              // No accessor is the state field, but it is there, declared with FName.
                              {u"Title", rwCustom, rwNone, u"FName, FTitle"},
                              // Of another type: found, but no backing field.
                              {u"Name", rwCustom, rwNone, nullptr},
                          });
  auto* name = dynamic_cast<TPropertyItem*>(cls->FindChild(u"Name", TCodeItems{ckProperty}));
  auto* nameLinks = static_cast<TPascalPropertyLinks*>(name->GetPropertyLinks());
  ASSERT_NE(nameLinks->ReadMember, nullptr);
  EXPECT_EQ(ToUtf8(nameLinks->ReadMember->Name()), "FName, FTitle");
  for (int i = 0; i < cls->GetChildCount(); ++i) {
    if (cls->GetChild(i)->Kind() != ckField) continue;
    EXPECT_EQ(dynamic_cast<TMemberItem*>(cls->GetChild(i))->PropRef(), nullptr) << ToUtf8(cls->GetChild(i)->Name());
  }
}

TEST_F(CSharpPropertyLinksTest, TheAccessorsAreThePropertysOwnAndTheStateFieldMatchesExactly) {
  TModuleItem& module = ParseCSharp(
      u"class C {\n  int width;\n  int Depth;\n  long height;\n"
      u"  public int Width { get { return width; } set { width = value; } }\n"
      u"  public int depth { get { return 0; } }\n"
      u"  public int Height { get { return 0; } }\n}\n");
  auto* cls = dynamic_cast<TClassItem*>(module.FindType(u"C"));
  ASSERT_NE(cls, nullptr);
  auto* width = dynamic_cast<TPropertyItem*>(cls->FindChild(u"Width", TCodeItems{ckProperty}));
  ASSERT_NE(width, nullptr);
  auto* links = dynamic_cast<TCSharpPropertyLinks*>(width->GetPropertyLinks());
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->ReadKind, rwMethod);
  EXPECT_EQ(links->WriteKind, rwMethod);
  ASSERT_NE(links->ReadMethod, nullptr);
  EXPECT_EQ(links->ReadMethod->Parent(), width);
  ASSERT_NE(links->BackingField, nullptr);
  EXPECT_EQ(ToUtf8(links->BackingField->Name()), "width");
  EXPECT_EQ(dynamic_cast<TMemberItem*>(cls->FindChild(u"width", TCodeItems{ckField}))->PropRef(), width);
  // Names that differ only in case do not link; nor does another type.
  for (const char16_t* name : {u"depth", u"Height"}) {
    auto* property = dynamic_cast<TPropertyItem*>(cls->FindChild(name, TCodeItems{ckProperty}));
    ASSERT_NE(property, nullptr) << ToUtf8(name);
    auto* other = dynamic_cast<TCSharpPropertyLinks*>(property->GetPropertyLinks());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->HasBackingField) << ToUtf8(name);
  }
}

// Links copied from another property's: only from one of the same name and
// type; any other aborts silently, after clearing.
TEST_F(CSharpPropertyLinksTest, AssignLinksTakesOnlyTheSameProperty) {
  TModuleItem& module = ParseCSharp(
      u"class A {\n  int width;\n  public int Width { get { return width; } set { width = value; } }\n"
      u"  public int Height { get { return 0; } }\n  public long Wide { get { return 0; } }\n}\n"
      u"class B {\n  public int Width { get { return 1; } }\n  public long Width2 { get { return 1; } }\n}\n");
  auto* a = dynamic_cast<TClassItem*>(module.FindType(u"A"));
  auto* b = dynamic_cast<TClassItem*>(module.FindType(u"B"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const auto linksOf = [](TClassItem* cls, const Char* name) {
    auto* property = dynamic_cast<TPropertyItem*>(cls->FindChild(name, TCodeItems{ckProperty}));
    EXPECT_NE(property, nullptr) << ToUtf8(name);
    return dynamic_cast<TCSharpPropertyLinks*>(property->GetPropertyLinks());
  };
  TCSharpPropertyLinks* source = linksOf(a, u"Width");
  TCSharpPropertyLinks* target = linksOf(b, u"Width");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->WriteKind, rwNone);
  target->AssignLinks(source);
  EXPECT_EQ(target->ReadKind, rwMethod);
  EXPECT_EQ(target->WriteKind, rwMethod);
  EXPECT_EQ(target->ReadMethod, source->ReadMethod);
  EXPECT_TRUE(target->HasBackingField);
  EXPECT_EQ(target->BackingField, source->BackingField);
  for (const Char* other : {u"Height", u"Wide"}) {
    SCOPED_TRACE(ToUtf8(other));
    target->AssignLinks(source);
    EXPECT_THROW(target->AssignLinks(linksOf(a, other)), EAbort);
    EXPECT_EQ(target->ReadKind, rwNone);
    EXPECT_EQ(target->ReadMember, nullptr);
  }
  TCSharpPropertyLinks* wide = linksOf(b, u"Width2");
  EXPECT_THROW(wide->AssignLinks(source), EAbort);
  target->AssignLinks(nullptr);
  EXPECT_EQ(target->ReadKind, rwNone);
}

}  // namespace
}  // namespace qor::test

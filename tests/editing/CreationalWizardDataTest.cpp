// The creational wizard's data over a parsed class: the members it takes,
// their names and types, the code texts in member order and in reverse, the
// constructor parameters, the order the dialog gives, the class getter.
#include "editing/dialogs/CreationalWizardData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor::test {
namespace {

using CreationalWizardDataTest = PascalParserTest;

// The method Run sits between the fields and the property comes last, so a filter on fields and
// properties has something to pass over: FA, FB, FC and C take the indices 0 to 3 that the test
// uses below. Only C has a default clause, which is where the value nil comes from.
constexpr const char16_t* kUnit =
    u"unit Owners;\ninterface\ntype\n"
    u"  TOwner = class\n"
    u"    FA: Integer;\n"
    u"    FB: string;\n"
    u"    procedure Run;\n"
    u"    FC: TStrings;\n"
    u"    property C: TStrings read FC default nil;\n"
    u"  end;\n"
    u"implementation\nend.\n";

// One data object goes through the whole test, so each step builds on what the earlier ones left.
// The new name of member 0, for example, turns up again in the order check, and the indices hold
// only until SortMembers.
TEST_F(CreationalWizardDataTest, MembersCodesAndParameters) {
  TModuleItem& module = Parse(kUnit);
  auto* cls = dynamic_cast<TClassItem*>(module.FindType(u"TOwner"));
  ASSERT_NE(cls, nullptr);
  TCreationalClassData data(nullptr, nullptr);
  EXPECT_EQ(data.ClassItem(), nullptr);
  // With a null class given at creation, ClassItem depends on this getter, so it has to be set
  // before members are taken from the class.
  data.ClassGetter = [cls] { return cls; };
  EXPECT_EQ(data.ClassItem(), cls);
  EXPECT_EQ(data.EditorId(), 902);
  data.AddMembersOfKinds(TCodeItems{ckField, ckProperty});
  ASSERT_EQ(data.MemberCount(), 4);
  std::vector<std::string> names;
  for (int i = 0; i < data.MemberCount(); ++i)
    names.push_back(ToUtf8(data.Members(i).MemberName()) + ":" + ToUtf8(data.Members(i).MemberTypeName()));
  EXPECT_EQ(names, (std::vector<std::string>{"FA:Integer", "FB:string", "FC:TStrings", "C:TStrings"}));
  EXPECT_EQ(ToUtf8(data.Members(3).MemberDefaultValue()), "nil");
  // Name and TypeName, once set, take precedence over the parsed FA and Integer.
  data.Members(0).Name = u"FAlpha";
  data.Members(0).TypeName = u"Int64";
  EXPECT_EQ(ToUtf8(data.Members(0).MemberName()), "FAlpha");
  EXPECT_EQ(ToUtf8(data.Members(0).MemberTypeName()), "Int64");

  data.Members(0).ConstructionCode = u"FA := 0;";
  data.Members(1).ConstructionCode = u"FB := AB;";
  data.Members(2).ConstructionCode = u"FC := TStringList.Create;\r\nFC.Sorted := True;";
  data.Members(0).DestructionCode = u"A;";
  // Blank code adds no line. Destruction runs against the member order, so members 0 to 2 with A,
  // blank and C give C, then A.
  data.Members(1).DestructionCode = u"  ";
  data.Members(2).DestructionCode = u"C;";
  EXPECT_EQ(ToUtf8(data.ConstructionCodeText()),
            "FA := 0;\r\nFB := AB;\r\nFC := TStringList.Create;\r\nFC.Sorted := True;");
  EXPECT_EQ(ToUtf8(data.DestructionCodeText()), "C;\r\nA;");

  // Only members with a ParamName become parameters. They follow the existing ones in member
  // order, with the member's type and, for pmConst, the word const in front.
  data.Members(1).ParamName = u"AB";
  data.Members(1).ParamModifier = pmConst;
  data.Members(2).ParamName = u"AC";
  TMethodItem constructor;
  constructor.SetParameters(u"AOwner: TComponent");
  data.AddConstructorParams(constructor);
  EXPECT_EQ(ToUtf8(constructor.Parameters()), "AOwner: TComponent; const AB: string; AC: TStrings");
  TMethodItem empty;
  // Without its name member 1 drops out, and an empty parameter list gets no leading separator.
  data.Members(1).ParamName.clear();
  data.AddConstructorParams(empty);
  EXPECT_EQ(ToUtf8(empty.Parameters()), "AC: TStrings");

  // Members 0 and 3 share order 2 and keep their sequence, while the removed member goes to the
  // end but is still counted: 0, 2, 2, removed gives FC, FAlpha, C, FB.
  data.Members(0).Order = 2;
  data.Members(1).Order = kRemovedMemberOrder;
  data.Members(2).Order = 0;
  data.Members(3).Order = 2;
  data.SortMembers();
  names.clear();
  for (int i = 0; i < data.MemberCount(); ++i) names.push_back(ToUtf8(data.Members(i).MemberName()));
  EXPECT_EQ(names, (std::vector<std::string>{"FC", "FAlpha", "C", "FB"}));

  // The selection is held by code item, not by index, so the sorting before it does not matter.
  data.SetSelection({cls->FindChild(u"FB")});
  EXPECT_TRUE(data.IsSelected(cls->FindChild(u"FB")));
  EXPECT_FALSE(data.IsSelected(cls->FindChild(u"FA")));
}

}  // namespace
}  // namespace qor::test

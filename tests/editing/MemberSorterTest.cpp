// The member sorters on small classes: the keywords the Pascal sorter
// writes, its refusals, regions at the top and the bottom, the C# blank-line
// rule, and that nothing in the body is lost (members the list leaves out,
// comments that belong to no member, fields declared together).
#include "editing/sorting/MemberSorter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"

namespace qor {
namespace {

class MemberSorterTest : public test::SortingCommandTest {
 protected:
  static TCodeItem* Member(TCodeItem& owner, const String& name) {
    for (int i = 0; i < owner.GetChildCount(); ++i)
      if (owner.GetChild(i)->Name() == name) return owner.GetChild(i);
    ADD_FAILURE() << "no member " << ToUtf8(name);
    return nullptr;
  }
  std::vector<TCodeItem*> Members(TCodeItem& owner, const std::vector<String>& names) {
    std::vector<TCodeItem*> list;
    for (const String& name : names) list.push_back(Member(owner, name));
    return list;
  }
  std::vector<std::string> Sort(TSorterKind kind, TCodeItem& item, const std::vector<TCodeItem*>& members) {
    TStringList text;
    SortClassText(kind, item, members, text, *editor_);
    std::vector<std::string> out;
    for (int i = 0; i < text.Count(); ++i) out.push_back(ToUtf8(text.Get(i)));
    return out;
  }
};

const char16_t* const kUnit =
    u"unit u;\n"
    u"interface\n"
    u"type\n"
    u"  TFoo = class\n"
    u"  private\n"
    u"    FB: Integer;\n"
    u"    procedure Z;\n"
    u"  public\n"
    u"    procedure A;\n"
    u"    // about FC\n"
    u"    FC, FD: Integer;\n"
    u"  end;\n"
    u"implementation\n"
    u"procedure TFoo.Z; begin end;\n"
    u"procedure TFoo.A; begin end;\n"
    u"end.\n";

TEST_F(MemberSorterTest, PascalWritesTheKeywordsTheNewOrderNeeds) {
  Load(kUnit);
  TCodeItem* foo = Class(u"TFoo");
  // Public method, private field, private method, private field again.
  EXPECT_EQ(Sort(TSorterKind::Pascal, *foo, Members(*foo, {u"A", u"FB", u"Z", u"FC, FD"})),
            (std::vector<std::string>{"  public", "    procedure A;", "  private", "    FB: Integer;",
                                      "    procedure Z;", "  public", "    // about FC", "    FC, FD: Integer;"}));
  // A private field after a private method gets a "private" of its own.
  EXPECT_EQ(Sort(TSorterKind::Pascal, *foo, Members(*foo, {u"Z", u"FB", u"A", u"FC, FD"})),
            (std::vector<std::string>{"  private", "    procedure Z;", "  private", "    FB: Integer;", "  public",
                                      "    procedure A;", "  public", "    // about FC", "    FC, FD: Integer;"}));
}

TEST_F(MemberSorterTest, NothingIsLost) {
  Load(
      u"unit u;\n"
      u"interface\n"
      u"type\n"
      u"  TFoo = class\n"
      u"  public\n"
      u"    procedure B;\n"
      u"    { loose comment }\n"
      u"    procedure A;\n"
      u"    X, Y: Integer;\n"
      u"    // trailing\n"
      u"  end;\n"
      u"implementation\n"
      u"procedure TFoo.A; begin end;\n"
      u"procedure TFoo.B; begin end;\n"
      u"end.\n");
  TCodeItem* foo = Class(u"TFoo");
  // Only A is named: B and the fields X, Y follow it in source order, the
  // loose comment stays above A, the trailing one at the end, and the line
  // that declares X and Y is written once.
  EXPECT_EQ(Sort(TSorterKind::Pascal, *foo, Members(*foo, {u"A"})),
            (std::vector<std::string>{"  public", "    { loose comment }", "    procedure A;", "    procedure B;",
                                      "  public", "    X, Y: Integer;", "    // trailing"}));
}

TEST_F(MemberSorterTest, PascalRefusals) {
  struct Case {
    const char16_t* text;
    std::vector<String> order;
    std::string message;
  };
  const Case cases[] = {
      // A member of the unnamed section after a named one would change its
      // visibility.
      {u"unit u;\ninterface\ntype\n  TFoo = class\n    FA: Integer;\n  public\n    FB: Integer;\n  end;\n"
       u"implementation\nend.\n",
       {u"FB", u"FA"},
       "Sorting aborted: unable to change to default visibility (TFoo.FA)."},
      {u"unit u;\ninterface\ntype\n  TFoo = class\n  public type\n    TIn = Integer;\n  public\n    FB: Integer;\n"
       u"  end;\nimplementation\nend.\n",
       {u"FB"},
       "Cannot sort/rearrange class containing nested types."},
      // The body starts inside a region and ends outside it.
      {u"unit u;\ninterface\ntype\n{$REGION 'a'}\n  TFoo = class\n  public\n    FB: Integer;\n{$ENDREGION}\n"
       u"    FC: Integer;\n  end;\nimplementation\nend.\n",
       {u"FB", u"FC"},
       "Sorting aborted: Irregular regions detected."},
  };
  for (const Case& c : cases) {
    Load(c.text);
    TCodeItem* foo = Class(u"TFoo");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(Message([&] { Sort(TSorterKind::Pascal, *foo, Members(*foo, c.order)); }), c.message);
  }
}

TEST_F(MemberSorterTest, RegionsAtTheTopOrTheBottom) {
  Load(
      u"unit u;\n"
      u"interface\n"
      u"type\n"
      u"  TFoo = class\n"
      u"  public\n"
      u"    procedure C;\n"
      u"    {$REGION 'r'}\n"
      u"    procedure R;\n"
      u"    {$ENDREGION}\n"
      u"    procedure B;\n"
      u"    procedure A;\n"
      u"  end;\n"
      u"implementation\n"
      u"end.\n");
  UpdateRegions(*model_);
  TCodeItem* foo = Class(u"TFoo");
  const std::vector<TCodeItem*> order = Members(*foo, {u"A", u"B", u"C", u"R"});
  EXPECT_EQ(Sort(TSorterKind::Pascal, *foo, order),
            (std::vector<std::string>{"  public", "", "    {$REGION 'r'}", "    procedure R;", "    {$ENDREGION}", "",
                                      "    procedure A;", "    procedure B;", "    procedure C;"}));
  PascalSortingOptions()->SetRegionPosition(rspRegionsBottom);
  EXPECT_EQ(Sort(TSorterKind::Pascal, *foo, order),
            (std::vector<std::string>{"  public", "    procedure A;", "    procedure B;", "    procedure C;", "",
                                      "    {$REGION 'r'}", "    procedure R;", "    {$ENDREGION}", ""}));
}

// The C# editor over a parsed C# text.
class TCSharpTestEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
};

TEST_F(MemberSorterTest, CSharpFieldsStayTogetherAndOtherMembersGetABlankLine) {
  const String text =
      u"class Foo\n"
      u"{\n"
      u"    public void M() { }\n"
      u"    int b;\n"
      u"    int a;\n"
      u"    public int P { get; set; }\n"
      u"}\n";
  TCSharpModuleExplorer explorer;
  explorer.ExploreText(nullptr, text);
  TStringList lines;
  lines.SetText(text);
  TStringsSynchronizer sync(lines);
  TCSharpTestEditor editor(&explorer.Model(), &sync);
  TCodeItem::TCodeItemList found;
  explorer.Model().GetItems(found, TCodeItems{ckClass}, true);
  ASSERT_EQ(found.size(), 1u);
  TCodeItem& foo = *found[0];
  TStringList out;
  SortClassText(TSorterKind::CSharp, foo, Members(foo, {u"a", u"b", u"M", u"P"}), out, editor);
  EXPECT_EQ(out.ToVector(), (std::vector<String>{u"    int a;", u"    int b;", u"", u"    public void M() { }", u"",
                                                 u"    public int P { get; set; }"}));
}

TEST_F(MemberSorterTest, CSharpConditionalDirectivesBetweenMembersRefuseAndOthersMoveWithTheMember) {
  struct Case {
    const char16_t* directive;
    bool refused;
  };
  const Case cases[] = {{u"#if DEBUG", true},
                        {u"  #elif TRACE", true},
                        {u"#else", true},
                        {u"# endif", true},
                        {u"#pragma warning disable", false},
                        {u"#ifdefined", false}};
  for (const Case& c : cases) {
    const String text = String(u"class Foo\n{\n    int b;\n") + c.directive + u"\n    int a;\n}\n";
    TCSharpModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    UpdateRegions(explorer.Model());
    TStringList lines;
    lines.SetText(text);
    TStringsSynchronizer sync(lines);
    TCSharpTestEditor editor(&explorer.Model(), &sync);
    TCodeItem::TCodeItemList found;
    explorer.Model().GetItems(found, TCodeItems{ckClass}, true);
    ASSERT_EQ(found.size(), 1u);
    TStringList out;
    try {
      SortClassText(TSorterKind::CSharp, *found[0], Members(*found[0], {u"a", u"b"}), out, editor);
      EXPECT_FALSE(c.refused) << ToUtf8(c.directive);
      EXPECT_EQ(out.ToVector(), (std::vector<String>{c.directive, u"    int a;", u"    int b;"}))
          << ToUtf8(c.directive);
    } catch (const EQoToolsException& e) {
      EXPECT_TRUE(c.refused) << ToUtf8(c.directive);
      EXPECT_EQ(ToUtf8(e.Message()), "Sorting aborted: Irregular regions detected.");
    }
  }
}

// A body that opens with a region (the usual layout of real C# classes):
// the regions are found inside the class, not taken for the class's own,
// and every line is written once (the regions whole, as they are not sorted
// inside by default).
TEST_F(MemberSorterTest, CSharpBodyOpeningWithARegionIsSorted) {
  const String text =
      u"namespace N\n{\n\tpublic class Foo\n\t{\n"
      u"\t\t#region Fields\n\n\t\tprivate int b;\n\t\t/// <summary>doc</summary>\n\t\tprivate int a;\n\n"
      u"\t\t#endregion Fields\n\n"
      u"\t\t#region Methods\n\n\t\tpublic void M() { }\n\n\t\tpublic void B() { }\n\n\t\t#endregion\n"
      u"\t}\n}\n";
  TCSharpModuleExplorer explorer;
  explorer.ExploreText(nullptr, text);
  UpdateRegions(explorer.Model());
  TStringList lines;
  lines.SetText(text);
  TStringsSynchronizer sync(lines);
  TCSharpTestEditor editor(&explorer.Model(), &sync);
  TCodeItem::TCodeItemList found;
  explorer.Model().GetItems(found, TCodeItems{ckClass}, true);
  ASSERT_EQ(found.size(), 1u);
  TStringList out;
  SortClassText(TSorterKind::CSharp, *found[0], Members(*found[0], {u"a", u"b", u"B", u"M"}), out, editor);
  EXPECT_EQ(
      out.ToVector(),
      (std::vector<String>{u"", u"\t\t#region Fields", u"", u"\t\tprivate int b;", u"\t\t/// <summary>doc</summary>",
                           u"\t\tprivate int a;", u"", u"\t\t#endregion Fields", u"", u"\t\t#region Methods", u"",
                           u"\t\tpublic void M() { }", u"", u"\t\tpublic void B() { }", u"", u"\t\t#endregion", u""}));
}

}  // namespace
}  // namespace qor

// The edit information of C# items: the ranges of each kind's declaration,
// the refusals (nullptr, unplaced, BadFormat, a declaration that does not
// read as its kind) and the constructor initializer.
#include <gtest/gtest.h>

#include <string>

#include "codemodel/csharp/CSharpEditInfo.h"
#include "codemodel/model/items/MemberItems.h"
#include "tests/codemodel/CSharpParserFixture.h"

namespace qor::test {
namespace {

class CSharpEditInfoTest : public CSharpParserTest {
 protected:
  // Parses the text and extracts the edit information of the named item.
  bool Extract(const String& text, StringView name, TCodeItems kinds = kAllKinds) {
    lines_.SetText(text);
    Parse(text);
    // A using directive without alias has no name: the first item.
    item_ = name.empty() ? Model().GetChild(0) : Find(name, kinds);
    EXPECT_NE(item_, nullptr) << ToUtf8(name);
    return GetCSharpEditInfo(info_, item_, lines_);
  }
  // The text of a range (one line only) and "L:C-L:C".
  std::string Text(const TCSharpRange& r) const {
    if (r.StartLine != r.EndLine) return "lines " + std::to_string(r.StartLine) + "-" + std::to_string(r.EndLine);
    return ToUtf8(lines_.Get(r.StartLine).substr(r.StartCol - 1, r.EndCol - r.StartCol));
  }

  TStringList lines_;
  TCSharpEditInfo info_;
  TCodeItem* item_ = nullptr;
};

TEST_F(CSharpEditInfoTest, RangesOfEachKind) {
  const String text =
      u"using System.Text;\n"
      u"namespace A.B {\n"
      u"  [Serializable] public sealed partial class C<T> : Base, IFoo where T : new() {\n"
      u"    protected internal static readonly int f = Make(1, 2);\n"
      u"    public event EventHandler E;\n"
      u"    public virtual string this[int i] { get { return null; } }\n"
      u"    public int P { get; set; }\n"
      u"    public static T M<U>(U u, int k) where U : class { return default(T); }\n"
      u"    public C(int x) : base(x) { }\n"
      u"    public static implicit operator int(C<T> c) { return 0; }\n"
      u"  }\n"
      u"  internal delegate void D(int a);\n"
      u"  enum E2 : byte { X = 1 << 2, Y }\n"
      u"}\n";
  const struct {
    const char16_t* name;
    TCodeItems kinds;
    const char* decl;
    const char* modifiers;
    const char* nameText;
    const char* head;
  } cases[] = {
      {u"", TCodeItems{ckUses}, "using System.Text;", "", "", ""},
      {u"A.B", TCodeItems{ckNameSpace}, "namespace A.B", "", "A.B", ""},
      {u"C<T>", TCodeItems{ckClass}, "public sealed partial class C<T> : Base, IFoo", "public sealed", "C<T>", ""},
      {u"f", TCodeItems{ckField}, "protected internal static readonly int f = Make(1, 2);",
       "protected internal static readonly", "f", ""},
      {u"E", TCodeItems{ckEvent}, "public event EventHandler E;", "public", "E", ""},
      {u"this", TCodeItems{ckProperty}, "public virtual string this[int i]", "public virtual", "this", ""},
      {u"P", TCodeItems{ckProperty}, "public int P", "public", "P", ""},
      {u"M<U>", TCodeItems{ckMethod}, "public static T M<U>(U u, int k)", "public static", "M<U>",
       "public static T M<U>"},
      {u"implicit", TCodeItems{ckMethod}, "public static implicit operator int(C<T> c)", "public static", "int",
       "public static implicit operator int"},
      {u"D", TCodeItems{ckDelegate}, "internal delegate void D(int a);", "internal", "D",
       "internal delegate void D(int a)"},
      {u"E2", TCodeItems{ckEnum}, "enum E2 : byte", "", "E2", ""},
      {u"X", TCodeItems{ckEnumValue}, "X = 1 << 2", "", "X", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Extract(text, c.name, c.kinds)) << ToUtf8(c.name);
    EXPECT_EQ(info_.Item, item_);
    EXPECT_EQ(Text(info_.DeclRange()), c.decl) << ToUtf8(c.name);
    EXPECT_EQ(info_.HasModifiersRange(), *c.modifiers != 0) << ToUtf8(c.name);
    if (info_.HasModifiersRange()) {
      EXPECT_EQ(Text(info_.ModifiersRange()), c.modifiers) << ToUtf8(c.name);
    }
    EXPECT_EQ(info_.HasNameRange(), *c.nameText != 0) << ToUtf8(c.name);
    if (info_.HasNameRange()) {
      EXPECT_EQ(Text(info_.NameRange()), c.nameText) << ToUtf8(c.name);
    }
    EXPECT_EQ(info_.HasHeadRange(), *c.head != 0) << ToUtf8(c.name);
    if (info_.HasHeadRange()) {
      EXPECT_EQ(Text(info_.HeadRange()), c.head) << ToUtf8(c.name);
    }
    EXPECT_FALSE(info_.HasInitializerRange()) << ToUtf8(c.name);
  }
}

TEST_F(CSharpEditInfoTest, ConstructorInitializer) {
  ASSERT_TRUE(Extract(u"class C {\n  public C(int x)\n    : base(x, \"a\") { }\n}\n", u"C", TCodeItems{ckMethod}));
  ASSERT_TRUE(info_.HasInitializerRange());
  EXPECT_EQ(Text(info_.InitializerRange()), ": base(x, \"a\")");
  EXPECT_EQ(info_.InitializerRange().StartLine, 2);
  EXPECT_EQ(Text(info_.DeclRange()), "public C(int x)");
  EXPECT_EQ(Text(info_.HeadRange()), "public C");
}

TEST_F(CSharpEditInfoTest, Refusals) {
  // A ":" after an ordinary method's parameters (the parser took the method
  // as well-formed up to its body, the extractor reads the initializer only
  // for constructors).
  lines_.SetText(u"class C {\n  void M() { }\n}\n");
  Parse(u"class C {\n  void M() { }\n}\n");
  auto* m = Find<TMethodItem>(u"M");
  ASSERT_NE(m, nullptr);
  TStringList changed;
  changed.SetText(u"class C {\n  void M() : base() { }\n}\n");
  EXPECT_FALSE(GetCSharpEditInfo(info_, m, changed));
  EXPECT_EQ(info_.Item, nullptr);
  EXPECT_FALSE(info_.HasDeclRange());

  EXPECT_FALSE(GetCSharpEditInfo(info_, nullptr, lines_));
  TFieldItem unplaced;
  EXPECT_FALSE(GetCSharpEditInfo(info_, &unplaced, lines_));

  // Both fields of a combined declaration are BadFormat: refused.
  EXPECT_FALSE(Extract(u"class C { int a, b; }\n", u"a"));
  EXPECT_FALSE(GetCSharpEditInfo(info_, Find(u"b"), lines_));
  EXPECT_FALSE(info_.HasDeclRange());

  // The text changed under the item: the keyword does not match its kind.
  Parse(u"class C { }\n");
  TStringList other;
  other.SetText(u"struct C { }\n");
  EXPECT_FALSE(GetCSharpEditInfo(info_, Find(u"C"), other));
}

}  // namespace
}  // namespace qor::test

// The C# parser on small fixtures: namespaces, using directives, types and
// their base lists, recovery of lost parents, regions, and the members with
// the edge cases of each (combined fields, auto-implemented properties, event
// accessors, operators, accessor visibility, newer syntax).
#include <gtest/gtest.h>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/services/ModelDump.h"
#include "tests/codemodel/CSharpParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

using CSharpExplorerTest = CSharpParserTest;

// The file extension is matched without regard to case: "src/Foo.cs" and "Foo.CS" both lead to the
// C# explorer. The last two checks pin the option defaults that the other tests here start from,
// FixAncestors on and "cs" as the only extension.
TEST_F(CSharpExplorerTest, RegisteredForCsFiles) {
  TModuleExplorerRegistry& registry = *ModuleExplorerRegistry();
  EXPECT_EQ(registry.LanguageOfFile(u"src/Foo.cs"), TSourceLanguageKind::lanCSharp);
  std::unique_ptr<TModuleExplorer> explorer = registry.CreateExplorerForFile(u"Foo.CS");
  ASSERT_NE(dynamic_cast<TCSharpModuleExplorer*>(explorer.get()), nullptr);
  EXPECT_TRUE(Options().FixAncestors());
  EXPECT_EQ(Options().FileExtensions(), u"cs");
}

// The mode is set for the language as a whole, not for one parser, so CSharpLanguageVersion has to
// follow each call at once.
TEST_F(CSharpExplorerTest, LanguageVersionFollowsTheMode) {
  SetCSharpLanguageMode(clmCSharp1);
  EXPECT_EQ(CSharpLanguageVersion.load(), 1);
  SetCSharpLanguageMode(clmCSharp4);
  EXPECT_EQ(CSharpLanguageVersion.load(), 4);
  EXPECT_TRUE(CSharpLanguage()->IsReservedWord(u"stackalloc"));
}

// Positions in the model mix two bases: lines count from 0 and columns from 1. "namespace A.B {"
// is the fourth line of the text, so LineNr is 3, and its brace is the fifteenth character, so
// StartCol is 15.
TEST_F(CSharpExplorerTest, NamespacesUsingsAndExternAliases) {
  Parse(
      u"extern alias Lib2;\nusing System;\nusing Txt = System.Text;\nnamespace A.B {\n  using Inner;\n"
      u"  namespace C { class X { } }\n}\n");
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  auto* alias = dynamic_cast<TUsesClause*>(Model().GetChild(0));
  ASSERT_NE(alias, nullptr);
  EXPECT_TRUE(alias->ExternAlias());
  EXPECT_EQ(alias->GetDeclaration(), u"extern alias Lib2;");
  auto* plain = dynamic_cast<TUsesClause*>(Model().GetChild(1));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetDeclaration(), u"using System;");
  auto* aliased = dynamic_cast<TUsesClause*>(Model().GetChild(2));
  ASSERT_NE(aliased, nullptr);
  EXPECT_EQ(aliased->GetDeclaration(), u"using Txt = System.Text;");
  TCodeItem* ns = Find(u"A.B", TCodeItems{ckNameSpace});
  ASSERT_NE(ns, nullptr);
  EXPECT_EQ(ns->LineNr(), 3);
  EXPECT_EQ(ns->EndLine(), 6);
  ASSERT_TRUE(ns->HasBlockBounds());
  EXPECT_EQ(ns->BlockBounds()->StartLine, 3);
  EXPECT_EQ(ns->BlockBounds()->StartCol, 15);
  // The end column lies just past the closing brace: "}" stands in column 1, so the block ends at
  // 2.
  EXPECT_EQ(ns->BlockBounds()->EndCol, 2);
  // A using directive inside a namespace belongs to that namespace, not to the module, so "using
  // Inner;" is its first child.
  EXPECT_EQ(ns->GetChild(0)->Kind(), ckUses);
  TCodeItem* x = Find(u"X", TCodeItems{ckClass});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->GetScopedName(), u"A.B.C.X");
}

// Only a directive at module or namespace level may become a ckUses item. Here a misplaced
// directive in a class and a using statement in a method body must both leave the list empty, and
// the stray directive must not swallow the method after it.
TEST_F(CSharpExplorerTest, UsingInsideBodiesAndTypesMakesNoClause) {
  Parse(u"class A {\n  using X;\n  void M() { using (var s = Open()) { } }\n}\n");
  TCodeItem::TCodeItemList uses;
  Model().GetItems(uses, TCodeItems{ckUses}, true);
  EXPECT_TRUE(uses.empty());
  EXPECT_NE(Find(u"M", TCodeItems{ckMethod}), nullptr);
}

// "partial" is a modifier from C# 2 on. Under C# 1 the class is still read, but without the
// directive and with a single message.
TEST_F(CSharpExplorerTest, PartialTypesFromCSharp2) {
  Parse(u"public partial class P { }\n", clmCSharp2);
  auto* p = Find<TClassItem>(u"P");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Directives().Contains(cldPartial));
  EXPECT_EQ(ErrorCount(), 0);
  EXPECT_EQ(p->Visibility(), scPublic);

  Parse(u"public partial class P { }\n", clmCSharp1);
  p = Find<TClassItem>(u"P");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Directives().Contains(cldPartial));
  ASSERT_EQ(MessageLines().size(), 1u);
  // The message points at the token after the word it names: "public " takes 7 characters and
  // "partial " 8, so column 16 is the start of "class".
  EXPECT_EQ(MessageLines()[0], "0 1:16 Unhandled \"partial\" in line 1 col 16");
}

// The first base name of a class: an interface by the "I" rule, unless a
// class of that name came earlier; "Index" stays the ancestor.
struct BaseCase {
  // Each source must declare exactly one class named C, since the loop asserts a single match
  // before it reads the bases.
  const char* source;
  // Switches the guess by name on or off. It has no say over types already declared in the same
  // text: "interface Base" counts as an interface even in a row where this is false.
  bool fixAncestors;
  // Expected ancestor, empty when the first base name was taken as an interface.
  const char* ancestor;
  const char* interfaces;
};

// The rows mark out the "I" rule. "IFoo" and "I2Go" pass as interfaces, while "I" alone and
// "Index", with a small letter after the I, do not. For a qualified generic name such as
// "N.IList<int>" the last part decides, and the whole name is kept in the list.
TEST_F(CSharpExplorerTest, FirstBaseNameOfAClass) {
  const BaseCase cases[] = {
      {"class C : IFoo, IBar { }", true, "", "IFoo, IBar"},
      {"class C : IFoo { }", false, "IFoo", ""},
      {"class C : Index, IBar { }", true, "Index", "IBar"},
      {"class IFoo { } class C : IFoo { }", true, "IFoo", ""},
      {"interface Base { } class C : Base { }", false, "", "Base"},
      {"class C : N.IList<int> { }", true, "", "N.IList<int>"},
      {"class C : I { }", true, "I", ""},
      {"class C : I2Go { }", true, "", "I2Go"},
  };
  for (const BaseCase& c : cases) {
    // Set before each parse because the rows differ in it and the value would otherwise carry over
    // from the row before.
    Options().SetFixAncestors(c.fixAncestors);
    Parse(FromUtf8(c.source));
    TCodeItem::TCodeItemList list;
    Model().GetItemsByName(u"C", list, TCodeItems{ckClass}, true);
    ASSERT_EQ(list.size(), 1u) << c.source;
    auto* cls = dynamic_cast<TClassItem*>(list.front());
    EXPECT_EQ(ToUtf8(cls->Ancestor()), c.ancestor) << c.source;
    EXPECT_EQ(ToUtf8(cls->Interfaces()), c.interfaces) << c.source;
    EXPECT_EQ(ErrorCount(), 0) << c.source;
  }
}

// Where the base list is stored depends on the kind of type. An interface puts its first base in
// Ancestor and the others in AdditionalAncestors. A struct has no ancestor, so all its bases go to
// Interfaces, including the first.
TEST_F(CSharpExplorerTest, InterfacesStructsGenericsAndConstraints) {
  Parse(
      u"interface IA : IB, IC { }\nstruct S : IA, ID { }\n"
      u"class G<K, V> : Base<K> where K : class, IComparable<K>, new() where V : struct { }\n");
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  auto* ia = Find<TClassItem>(u"IA");
  ASSERT_NE(ia, nullptr);
  EXPECT_EQ(ia->ClassKind(), clInterface);
  EXPECT_EQ(ia->Ancestor(), u"IB");
  EXPECT_EQ(ia->AdditionalAncestors(), u"IC");
  auto* s = Find<TClassItem>(u"S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ClassKind(), clRecord);
  EXPECT_EQ(s->Ancestor(), u"");
  EXPECT_EQ(s->Interfaces(), u"IA, ID");
  // Names are stored in a normal form: the source has "G<K, V>", but the lookup needs "G<K,V>"
  // without the blank.
  auto* g = Find<TClassItem>(u"G<K,V>");
  ASSERT_NE(g, nullptr);
  // The generic name drops the parameter names and keeps the commas, so two parameters leave one
  // comma.
  EXPECT_EQ(g->GetGenericName(), u"G<,>");
  EXPECT_EQ(g->Ancestor(), u"Base<K>");
  // Constraints are normalised too: one "where" clause per line, parted by "\r\n", with no blank
  // before the colon.
  EXPECT_EQ(g->TypeConstraints(), u"where K: class, IComparable<K>, new()\r\nwhere V: struct");
}

// The type parameter list is an error in C# 1, but it must not spoil the next type: H is found and
// well formed.
TEST_F(CSharpExplorerTest, GenericsNeedCSharp2) {
  Parse(u"class G<T> { }\nclass H { }\n", clmCSharp1);
  EXPECT_GE(ErrorCount(), 1);
  auto* h = Find<TClassItem>(u"H");
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(h->GetBadFormat());
}

// Enum initializers are kept as source text and not evaluated, so Blue holds "Red | Green".
TEST_F(CSharpExplorerTest, EnumerationsAndDelegates) {
  Parse(
      u"enum Color : byte { Red = 1, [Obsolete] Green, Blue = Red | Green }\n"
      u"public delegate int D<T>(T a, int b) where T : class;\n");
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  auto* color = Find<TEnumItem>(u"Color");
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->BaseType(), u"byte");
  ASSERT_EQ(color->GetChildCount(), 3);
  EXPECT_EQ(dynamic_cast<TEnumValueItem*>(color->GetChild(0))->Initializer(), u"1");
  EXPECT_EQ(dynamic_cast<TEnumValueItem*>(color->GetChild(2))->Initializer(), u"Red | Green");
  // The attribute before Green counts as its prolog. The whole enum stands on the first line,
  // hence 0.
  EXPECT_EQ(color->GetChild(1)->PrologLine(), 0);
  auto* d = Find<TDelegateItem>(u"D<T>");
  ASSERT_NE(d, nullptr);
  // For a delegate, as for a method, DataNameField holds the return type.
  EXPECT_EQ(d->DataNameField(), u"int");
  EXPECT_EQ(d->Parameters(), u"T a, int b");
  EXPECT_EQ(d->TypeConstraints(), u"where T: class");
  EXPECT_EQ(d->Visibility(), scPublic);
}

// The second "}" after the class closes nothing, so the field comes when no type is open. It is
// given to the last type read, A, and a message records the repair.
TEST_F(CSharpExplorerTest, StrayBraceRecoversToTheLastType) {
  Parse(u"class A {\n  void M() { }\n}\n}\nint x;\n");
  TCodeItem* x = Find(u"x", TCodeItems{ckField});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Parent()->Name(), u"A");
  EXPECT_NE(::testing::PrintToString(MessageLines()).find("Recovered member parent"), std::string::npos);
}

// With no earlier type to fall back on, the parser makes a class to hold the field. It is marked
// BadFormat because no such declaration stands in the text, and it is placed in the namespace
// where the field was found.
TEST_F(CSharpExplorerTest, MemberWithoutAnyTypeGetsARecoveredClass) {
  Parse(u"namespace N {\n  int x;\n}\n");
  TCodeItem* x = Find(u"x", TCodeItems{ckField});
  ASSERT_NE(x, nullptr);
  auto* recovered = dynamic_cast<TClassItem*>(x->Parent());
  ASSERT_NE(recovered, nullptr);
  EXPECT_EQ(recovered->Name(), kRecoveredClassName);
  EXPECT_TRUE(recovered->GetBadFormat());
  EXPECT_EQ(recovered->Parent()->Name(), u"N");
}

TEST_F(CSharpExplorerTest, UnclosedMemberBodyIsRecovered) {
  // The method body never closes before the next class: the class keyword
  // in the body ends it, the class goes to the method's class.
  Parse(u"namespace N {\n  class A {\n    void M() {\n  class B { }\n}\n}\n");
  TCodeItem* b = Find(u"B", TCodeItems{ckClass});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Parent()->Name(), u"A");
  EXPECT_NE(::testing::PrintToString(MessageLines()).find("Recovered type parent"), std::string::npos);
  EXPECT_TRUE(Find(u"M")->GetBadFormat());
}

// Containers still open at the end of the text are closed there and marked BadFormat. The field
// inside was complete, so it keeps its clean state.
TEST_F(CSharpExplorerTest, UnterminatedContainersCloseBadFormatAtTheEnd) {
  Parse(u"namespace N {\n  class A {\n    int x;\n\n");
  TCodeItem* a = Find(u"A", TCodeItems{ckClass});
  TCodeItem* n = Find(u"N", TCodeItems{ckNameSpace});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(a->GetBadFormat());
  EXPECT_TRUE(n->GetBadFormat());
  // kMaxPosition stands in for an end column that the text does not have, so code that slices by
  // EndPos must expect a value beyond the line.
  EXPECT_EQ(a->EndPos(), kMaxPosition);
  EXPECT_LT(a->EndLine(), Model().EndLine());
  EXPECT_FALSE(Find(u"x")->GetBadFormat());
}

TEST_F(CSharpExplorerTest, AsyncInClassesAndStructs) {
  // "async" is a modifier in structs too (an async method of a struct is
  // valid C# 5).
  for (const char16_t* kind : {u"class", u"struct"}) {
    Parse(String(kind) + u" A { public async Task M() { await X(); } }\n");
    auto* m = Find<TMethodItem>(u"M");
    ASSERT_NE(m, nullptr) << ToUtf8(kind);
    EXPECT_TRUE(m->GetCSModifiers().Contains(csAsync)) << ToUtf8(kind);
    EXPECT_EQ(m->DataNameField(), u"Task");
    EXPECT_EQ(ErrorCount(), 0);
  }
  // Before C# 5 "async" is not a modifier, so the same kind of declaration gives at least one
  // error.
  Parse(u"class A { async Task M() { } }\n", clmCSharp4);
  EXPECT_GE(ErrorCount(), 1);
}

// Region "Open" starts inside the class and ends after it, which earns the class the cwRegion
// warning. The first #endregion after the class closes "Open", so only the second is unmatched.
TEST_F(CSharpExplorerTest, RegionsAndDocumentationComments) {
  Parse(
      u"class A {\n  #region Fields\n  /// <summary>x</summary>\n  int x;\n  #endregion\n  #region Open\n}\n"
      u"#endregion\n#endregion\n");
  const TSourceRegion& root = Model().RootRegion();
  ASSERT_EQ(root.GetRegionCount(), 2);
  EXPECT_EQ(root.GetRegion(0)->Caption, u"Fields");
  EXPECT_EQ(root.GetRegion(0)->StartLine, 1);
  EXPECT_EQ(root.GetRegion(0)->EndLine, 4);
  EXPECT_EQ(Find(u"x")->PrologLine(), 2);
  EXPECT_TRUE(Find<TClassItem>(u"A")->Warnings().Contains(cwRegion));
  const std::vector<std::string> lines = MessageLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "0 9:1 Unmatched #endregion in line 9 col 1");
}

// A region that is never closed is reported where it starts, not at the end of the text. The
// column is 0 here, unlike the 1 given for an unmatched #endregion.
TEST_F(CSharpExplorerTest, UnmatchedRegionAtTheEnd) {
  Parse(u"#region R\nclass A { }\n");
  const std::vector<std::string> lines = MessageLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "0 1:0 Unmatched #region in line 1 col 0");
}

// Conditions are not evaluated: X is defined nowhere, yet F is read as well as G.
TEST_F(CSharpExplorerTest, BothBranchesOfAConditionalAreRead) {
  Parse(u"class A {\n#if X\n  void F() { }\n#else\n  void G() { }\n#endif\n}\n");
  EXPECT_NE(Find(u"F"), nullptr);
  EXPECT_NE(Find(u"G"), nullptr);
  EXPECT_EQ(ErrorCount(), 0);
}

// ---- members -------------------------------------------------------------------------

TEST_F(CSharpExplorerTest, CombinedFieldsAreMarkedWithOneWarning) {
  Parse(u"class A {\n  private int a = f(1, 2), b;\n  int c;\n}\n");
  auto* a = Find<TFieldItem>(u"a");
  auto* b = Find<TFieldItem>(u"b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->GetBadFormat());
  EXPECT_TRUE(b->GetBadFormat());
  EXPECT_EQ(a->Initializer(), u"f(1, 2)");
  // ItemStartPos is a column counted from 1. In "  private int a = f(1, 2), b;" the name b is the
  // 28th character, so a later field starts at its own name and not at the modifiers.
  EXPECT_EQ(b->ItemStartPos(), 28);
  // The type is written once but is copied to each field of the declaration.
  EXPECT_EQ(b->DataNameField(), u"int");
  EXPECT_FALSE(Find(u"c")->GetBadFormat());
  const std::vector<std::string> lines = MessageLines();
  ASSERT_EQ(lines.size(), 1u);
  // There is one message for the whole declaration, placed at "private" in column 3, not one for
  // each field.
  EXPECT_EQ(lines[0], "1 2:3 Combined field declaration cannot be edited in line 2 col 3");
}

// L has no initializer and gives the single error. The parser then goes on to m.
TEST_F(CSharpExplorerTest, ConstantsNeedAnInitializer) {
  Parse(u"class A {\n  public const int K = 1 << 4;\n  const int L;\n  int m;\n}\n");
  auto* k = Find<TFieldItem>(u"K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->FieldKind(), fkConst);
  EXPECT_EQ(k->Initializer(), u"1 << 4");
  EXPECT_EQ(ErrorCount(), 1);
  EXPECT_NE(Find(u"m"), nullptr);
}

// An accessor without a body makes the property auto-implemented only from C# 3 on. Under C# 2 the
// same text still gives a property, without the directive.
TEST_F(CSharpExplorerTest, AutoPropertiesFromCSharp3) {
  const String text = u"class A {\n  public int P { get; private set; }\n}\n";
  Parse(text, clmCSharp3);
  auto* p = Find<TPropertyItem>(u"P");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->HasPropertyDirective(prAutoImplemented));
  EXPECT_EQ(p->ReadSpec(), u"get");
  EXPECT_EQ(p->WriteSpec(), u"set");
  ASSERT_EQ(p->GetChildCount(), 2);
  EXPECT_EQ(p->Visibility(), scPublic);
  // An accessor that names no visibility of its own reports scDefault and does not repeat the
  // property's scPublic. Only the private setter differs.
  EXPECT_EQ(p->GetChild(0)->Visibility(), scDefault);
  EXPECT_EQ(p->GetChild(1)->Visibility(), kCSPrivate);
  EXPECT_EQ(ErrorCount(), 0);

  Parse(text, clmCSharp2);
  p = Find<TPropertyItem>(u"P");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->HasPropertyDirective(prAutoImplemented));

  // Interface properties need no implementation: never auto-implemented.
  Parse(u"interface I { int P { get; set; } }\n");
  EXPECT_FALSE(Find<TPropertyItem>(u"P")->HasPropertyDirective(prAutoImplemented));
}

// An indexer is a property named "this" with its parameters in ArrayStr. Events come in two forms:
// for the field-like E2 ReadSpec is the event's own name, while E3 with accessors holds "add" and
// "remove".
TEST_F(CSharpExplorerTest, IndexersAndEvents) {
  Parse(
      u"class A {\n  public string this[int i, string k] { get { return k; } set { } }\n"
      u"  public event EventHandler E1, E2;\n"
      u"  event EventHandler E3 { add { } remove { } }\n}\n");
  auto* indexer = Find<TPropertyItem>(u"this");
  ASSERT_NE(indexer, nullptr);
  EXPECT_TRUE(indexer->HasPropertyDirective(prArray));
  EXPECT_EQ(indexer->ArrayStr(), u"int i, string k");
  auto* e1 = Find<TEventItem>(u"E1");
  auto* e2 = Find<TEventItem>(u"E2");
  ASSERT_NE(e1, nullptr);
  ASSERT_NE(e2, nullptr);
  EXPECT_TRUE(e1->GetBadFormat());
  EXPECT_TRUE(e2->GetBadFormat());
  EXPECT_EQ(e2->ReadSpec(), u"E2");
  auto* e3 = Find<TEventItem>(u"E3");
  ASSERT_NE(e3, nullptr);
  EXPECT_TRUE(e3->IsMulticast());
  EXPECT_EQ(e3->ReadSpec(), u"add");
  EXPECT_EQ(e3->WriteSpec(), u"remove");
  EXPECT_FALSE(e3->GetBadFormat());
  const std::vector<std::string> lines = MessageLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "1 3:3 Combined event cannot be edited in line 3 col 3");
}

// An event with accessors needs both. The missing "remove" costs one error and marks the event,
// and the closing braces must still be matched so that the next field lands in A.
TEST_F(CSharpExplorerTest, EventWithOnlyAnAddAccessorIsAnError) {
  Parse(u"class A {\n  event EventHandler E { add { } }\n  int after;\n}\n");
  EXPECT_TRUE(Find(u"E")->GetBadFormat());
  EXPECT_EQ(ErrorCount(), 1);
  TCodeItem* after = Find(u"after");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Parent()->Name(), u"A");
}

// The list follows the source order, and the checks below pick each method by its index, so adding
// a declaration to the text shifts the ones after it.
TEST_F(CSharpExplorerTest, MethodsConstructorsDestructorsAndOperators) {
  Parse(
      u"class A<T> {\n  static A() { }\n  public A(int x) : base(x, new B()) { }\n  ~A() { }\n"
      u"  public static implicit operator int(A<T> a) { return 0; }\n"
      u"  public static A<T> operator +(A<T> a, A<T> b) { return a; }\n"
      u"  partial void P(int x);\n  T[] M<U>(U u) where U : struct { return null; }\n"
      u"  void IDisposable.Dispose() { }\n}\n");
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  TCodeItem::TCodeItemList methods;
  Model().GetItems(methods, TCodeItems{ckMethod}, true);
  ASSERT_EQ(methods.size(), 8u);
  auto method = [&](size_t i) { return dynamic_cast<TMethodItem*>(methods[i]); };
  EXPECT_EQ(method(0)->MethodKind(), mkConstructor);
  EXPECT_TRUE(method(0)->GetCSModifiers().Contains(csStatic));
  // Constructors carry the bare class name: "A" even though the class is A<T>.
  EXPECT_EQ(method(1)->Name(), u"A");
  EXPECT_EQ(method(1)->Parameters(), u"int x");
  EXPECT_EQ(method(2)->MethodKind(), mkDestructor);
  EXPECT_EQ(method(3)->MethodKind(), mkOperator);
  // A conversion operator has no name of its own. "implicit" serves as the name, and the target
  // type int goes where a return type is kept.
  EXPECT_EQ(method(3)->Name(), u"implicit");
  EXPECT_EQ(method(3)->DataNameField(), u"int");
  EXPECT_EQ(method(4)->Name(), u"+");
  EXPECT_EQ(method(4)->DataNameField(), u"A<T>");
  EXPECT_TRUE(method(5)->HasDirective(pdPartial));
  EXPECT_EQ(method(5)->DataNameField(), u"void");
  EXPECT_EQ(method(6)->Name(), u"M<U>");
  EXPECT_EQ(method(6)->GetGenericName(), u"M<>");
  EXPECT_EQ(method(6)->DataNameField(), u"T[]");
  EXPECT_EQ(method(6)->TypeConstraints(), u"where U: struct");
  EXPECT_EQ(method(7)->Name(), u"IDisposable.Dispose");
}

// Each row breaks one rule: a destructor with parameters, an initializer on an ordinary method, an
// initializer other than base or this, a repeated accessor, and a "class" keyword inside a body.
TEST_F(CSharpExplorerTest, MemberErrorsMarkTheMemberAndTheParseGoesOn) {
  const struct {
    const char* source;
    const char* bad;
  } cases[] = {
      {"class A { ~A(int x) { } int after; }", "A"},        {"class A { void M() : base() { } int after; }", "M"},
      {"class A { A() : other() { } int after; }", "A"},    {"class A { int P { get; get; } int after; }", "P"},
      {"class A { void M() { class } } int after; }", "M"},
  };
  for (const auto& c : cases) {
    Parse(FromUtf8(c.source));
    TCodeItem::TCodeItemList bad;
    // The kind filter matters for the rows that look for "A": it leaves the class out, so only its
    // constructor or destructor can match.
    Model().GetItemsByName(FromUtf8(c.bad), bad, TCodeItems{ckMethod, ckProperty}, true);
    ASSERT_FALSE(bad.empty()) << c.source;
    EXPECT_TRUE(bad.back()->GetBadFormat()) << c.source;
    EXPECT_GE(ErrorCount(), 1) << c.source;
    TCodeItem* after = Find(u"after");
    ASSERT_NE(after, nullptr) << c.source;
    EXPECT_FALSE(after->GetBadFormat()) << c.source;
  }
}

// Syntax newer than C# 5 in a declaration: one error for the declaration,
// the next member parses.
TEST_F(CSharpExplorerTest, NewerSyntaxGivesOneErrorPerDeclaration) {
  const char* cases[] = {
      "class A { public int X => 5; int after; }",
      "class A { int M() => Compute(1, 2); int after; }",
      "class A { public int P { get; } = new List<int>().Count; int after; }",
      "class A { public string S { get => s; set => s = value; } int after; }",
      "class A { void M() { var t = (1, 2); var s = $\"{t}\"; if (o is int i) { } } int after; }",
  };
  for (const char* source : cases) {
    Parse(FromUtf8(source));
    const int errors = ErrorCount();
    // The row with the interpolated string has its new syntax inside a method body, where it
    // raises no error. The other four have it in the declaration and must give exactly one.
    const bool inBody = std::string(source).find("$\"") != std::string::npos;
    EXPECT_EQ(errors, inBody ? 0 : 1) << source << ::testing::PrintToString(MessageLines());
    TCodeItem* after = Find(u"after");
    ASSERT_NE(after, nullptr) << source;
    EXPECT_EQ(after->Parent()->Name(), u"A") << source;
    EXPECT_FALSE(after->GetBadFormat()) << source;
  }
}

// Tokens that fail as the start of a declaration do not stop the parse (each
// is read again once, then passed over).
TEST_F(CSharpExplorerTest, TokensThatFailAtOnceArePassedOver) {
  const char* cases[] = {"operator", "class A { operator int after; }", "( ) ~ { [", "class A { ~ }",
                         "class A { int x; } } } operator operator"};
  // The sources have no model worth checking. The point is that Parse returns at all and reports
  // something: a token that is neither used nor passed over would keep it in a loop.
  for (const char* source : cases) {
    Parse(FromUtf8(source));
    EXPECT_GE(ErrorCount(), 1) << source;
  }
  Parse(u"class A { operator }\nclass B { }\n");
  EXPECT_NE(Find(u"B", TCodeItems{ckClass}), nullptr);
}

// Fixes the exact dump format. Lines count from 0 and columns from 1, and hdr is the last
// character of the header: "  public class C : IDisposable" ends in column 30, hence hdr=2:30. A
// field has no body, so its hdr and end are both the semicolon at 3:10.
TEST_F(CSharpExplorerTest, DumpOfASmallModule) {
  Parse(
      u"namespace N {\n  /// doc\n  public class C : IDisposable {\n    int f;\n    public void Dispose() { }\n"
      u"  }\n}\n");
  EXPECT_EQ(ToUtf8(DumpModel(Model(), &explorer_->Messages())),
            "module mtUnit impl=-1 intf=-1 @0:0 hdr=0:0 end=6:1\n"
            "  namespace N vis=default @0:1 hdr=0:11 end=6:1\n"
            "    class C kind=class interfaces=IDisposable vis=public prolog=1 @2:3 hdr=2:30 end=5:3\n"
            "      field f: int vis=default @3:5 hdr=3:10 end=3:10\n"
            "      method method Dispose: void vis=public @4:5 hdr=4:25 end=4:29\n"
            "messages\n");
}

// qor-dump gives .cs files to the C# parser.
TEST_F(CSharpExplorerTest, QorDumpPrintsCSharpModels) {
  TempDir dir;
  WriteBytes(dir.File("a.cs"), "namespace N { public struct S : IFoo { int x, y; } }\n");
  // The combined field only gives a message, so the program must still exit with 0 and print the
  // model and the message together.
  const ProgramResult result = RunProgramCaptured({QOR_DUMP_PATH, dir.File("a.cs")});
  EXPECT_EQ(result.status, 0) << result.err;
  // The position is that of the first modifier: "namespace N { " takes 14 characters, so "public"
  // starts in column 15.
  EXPECT_NE(result.out.find("    class S kind=struct interfaces=IFoo vis=public @0:15"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Combined field declaration cannot be edited"), std::string::npos) << result.out;
}

// Empty input is not an error: no items and no messages.
TEST_F(CSharpExplorerTest, EmptyTextGivesAnEmptyModel) {
  Parse(String());
  EXPECT_EQ(Model().GetChildCount(), 0);
  EXPECT_EQ(Messages().GetMsgCount(), 0);
}

}  // namespace
}  // namespace qor::test

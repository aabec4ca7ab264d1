// The C# 2 identifier validator: generic names, the reserved words allowed
// in their brackets, the splitting of generic and qualified names and name
// lists, and the C# start-up that installs it by language mode.
#include <gtest/gtest.h>

#include "codemodel/csharp/CSharpIdentValidator.h"
#include "codemodel/language/CSharpLanguage.h"
#include "tests/codemodel/CSharpParserFixture.h"

namespace qor::test {
namespace {

using CSharpIdentValidatorTest = CSharpParserTest;

// Changing the mode swaps the validator that the language holds, in both directions: C# 1 removes
// this one and C# 3 brings it back.
TEST_F(CSharpIdentValidatorTest, InstalledByMode) {
  EXPECT_NE(dynamic_cast<TCSharp2IdentValidator*>(CSharpLanguage()->GetIdentifierValidator().get()), nullptr);
  SetCSharpLanguageMode(clmCSharp1);
  EXPECT_EQ(dynamic_cast<TCSharp2IdentValidator*>(CSharpLanguage()->GetIdentifierValidator().get()), nullptr);
  SetCSharpLanguageMode(clmCSharp3);
  EXPECT_NE(dynamic_cast<TCSharp2IdentValidator*>(CSharpLanguage()->GetIdentifierValidator().get()), nullptr);
}

// Which form is valid depends on the kind. Methods may be generic and may be qualified by an
// interface, properties only qualified, fields neither. Inside the brackets a type word such as
// int passes, but "class" does not.
TEST_F(CSharpIdentValidatorTest, NamesByKind) {
  const TCSharp2IdentValidator v;
  const struct {
    TCodeItemKind kind;
    const char16_t* name;
    bool valid;
  } cases[] = {
      {ckMethod, u"M<T>", true},          {ckMethod, u"IFoo.M<T, U>", true},
      {ckMethod, u"M<int>", true},        {ckMethod, u"M<class>", false},
      {ckMethod, u"M<T", false},          {ckMethod, u"class", false},
      {ckProperty, u"IList.Count", true}, {ckProperty, u"P<T>", false},
      {ckEvent, u"Changed", true},        {ckField, u"f", true},
      {ckField, u"a.b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(v.IsValidName(c.kind, c.name), c.valid) << ToUtf8(c.name);
  }
  EXPECT_TRUE(v.IsValidTypeName(ckClass, u"Dictionary<K, List<V>>"));
  // A declared type name must be a single name, so the qualified form fails although its generic
  // part is well formed.
  EXPECT_FALSE(v.IsValidTypeName(ckClass, u"N.Dictionary<K, V>"));
  EXPECT_TRUE(v.IsValidTypeName(ckDelegate, u"Func<in T, out R>"));
  EXPECT_TRUE(v.IsValidNamespaceName(u"System.Collections.Generic"));
  EXPECT_FALSE(v.IsValidNamespaceName(u"System..Generic"));
}

// The validator is made before the mode is set, and the same object then gives two answers. The
// mode is therefore read at each check, not at construction.
TEST_F(CSharpIdentValidatorTest, VarianceWordsFromCSharp4) {
  const TCSharp2IdentValidator v;
  SetCSharpLanguageMode(clmCSharp3);
  EXPECT_FALSE(v.IsValidTypeName(ckInterface, u"IEnumerable<out T>"));
  SetCSharpLanguageMode(clmCSharp4);
  EXPECT_TRUE(v.IsValidTypeName(ckInterface, u"IEnumerable<out T>"));
}

TEST_F(CSharpIdentValidatorTest, Splitting) {
  const TCSharp2IdentValidator v;
  String base;
  String params;
  // Starts at -1 so that the counts below can only come from the call.
  int count = -1;
  v.SplitGenericName(u"N.M.Dictionary<K, List<V>>", base, count, params);
  EXPECT_EQ(base, u"N.M.Dictionary");
  EXPECT_EQ(params, u"<K, List<V>>");
  // Only commas at the outer bracket level count, and the nested List<V> is one argument.
  EXPECT_EQ(count, 2);
  // The outputs still hold the previous result, so a plain name must reset them to an empty list
  // and 0.
  v.SplitGenericName(u"Plain", base, count, params);
  EXPECT_EQ(base, u"Plain");
  EXPECT_EQ(params, u"");
  EXPECT_EQ(count, 0);

  String name;
  String qualifier;
  EXPECT_TRUE(v.SplitQualifiedName(u"A.B<int>.C", 0, name, qualifier));
  EXPECT_EQ(qualifier, u"A.B<int>");
  EXPECT_EQ(name, u"C");
  // Without a dot the result is false, but the outputs are still set: the whole name, and an empty
  // qualifier in place of "A.B<int>".
  EXPECT_FALSE(v.SplitQualifiedName(u"C<T>", 0, name, qualifier));
  EXPECT_EQ(qualifier, u"");
  EXPECT_EQ(name, u"C<T>");
  EXPECT_EQ(v.GetUnqualifiedName(u"A.List<int, T>"), u"List<,>");
  EXPECT_EQ(v.GetUnqualifiedName(u"A.B"), u"B");

  TStringList list;
  EXPECT_TRUE(v.SplitNameListInto(u"IFoo, IList<int>, N.IBar", list));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(1), u"IList<int>");
  TStringList bad;
  // The old entry shows that a failed split also clears the list. The semicolon is no separator,
  // so nothing of "IFoo; IBar" is kept.
  bad.Add(u"old");
  EXPECT_FALSE(v.SplitNameListInto(u"IFoo; IBar", bad));
  EXPECT_EQ(bad.Count(), 0);
  TStringList blank;
  // A blank list is valid and simply holds no names.
  EXPECT_TRUE(v.SplitNameListInto(u"  ", blank));
  EXPECT_EQ(blank.Count(), 0);
}

}  // namespace
}  // namespace qor::test

// Sorting C# members: a whole class in the default order, the members a
// selection spans, and the refusals (one member, a selection across
// classes, no selection), with the question for a class holding compiler
// directives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/transfer/CSharpMemberSorting.h"
#include "editing/sorting/Rearrangement.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

constexpr const char* kSource =
    "namespace N\n"
    "{\n"
    "    class A\n"
    "    {\n"
    "        public void Zeta()\n"
    "        {\n"
    "        }\n"
    "\n"
    "        private int count;\n"
    "\n"
    "        public A()\n"
    "        {\n"
    "        }\n"
    "    }\n"
    "\n"
    "    class B\n"
    "    {\n"
    "        int only;\n"
    "    }\n"
    "}\n";

class CSharpMemberSortingTest : public CSharpEditorTest {};

// The default order (kind, then visibility): constructors, fields, methods.
TEST_F(CSharpMemberSortingTest, SortClassOrdersByKindThenVisibility) {
  Load(std::string(kSource));
  Caret(4, 10);
  EXPECT_EQ(Message([&] { SortCSharpClass(*editor_); }), "<none>");
  EXPECT_EQ(Text(),
            "namespace N\n"
            "{\n"
            "    class A\n"
            "    {\n"
            "        public A()\n"
            "        {\n"
            "        }\n"
            "\n"
            "        private int count;\n"
            "\n"
            "        public void Zeta()\n"
            "        {\n"
            "        }\n"
            "    }\n"
            "\n"
            "    class B\n"
            "    {\n"
            "        int only;\n"
            "    }\n"
            "}\n");
}

TEST_F(CSharpMemberSortingTest, Refusals) {
  struct Case {
    const char* name;
    std::function<void(CSharpMemberSortingTest&)> run;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"one member", [](CSharpMemberSortingTest& t) { t.editor_->RearrangeMembers(t.Class(u"B"), {}); },
       "Nothing to rearrange"},
      {"a selection across classes",
       [](CSharpMemberSortingTest& t) {
         t.view_.Select(4, 0, 17, 10);
         t.editor_->SortSelectedMembers();
       },
       "Only members of the same class can be sorted"},
      {"one member selected",
       [](CSharpMemberSortingTest& t) {
         t.view_.Select(4, 0, 6, 9);
         t.editor_->SortSelectedMembers();
       },
       "For sorting multiple members within the same class should be selected"},
      {"no selection", [](CSharpMemberSortingTest& t) { t.editor_->SortSelectedMembers(); },
       "No members selected in source"},
      {"the namespace's members: a class and a class",
       [](CSharpMemberSortingTest& t) {
         t.view_.Select(2, 0, 18, 5);
         t.editor_->SortSelectedMembers();
       },
       "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(std::string(kSource));
    view_.hasSelection = false;
    EXPECT_EQ(Message([&] { c.run(*this); }), c.error);
    EXPECT_EQ(Text(), kSource);
  }
}

TEST_F(CSharpMemberSortingTest, SortSelectedMembersSortsTheRangeOnly) {
  Load(std::string(kSource));
  // From Zeta to the field; the constructor below stays where it is.
  view_.Select(4, 0, 9, 0);
  EXPECT_EQ(Message([&] { editor_->SortSelectedMembers(); }), "<none>");
  EXPECT_EQ(Text(),
            "namespace N\n"
            "{\n"
            "    class A\n"
            "    {\n"
            "        private int count;\n"
            "\n"
            "        public void Zeta()\n"
            "        {\n"
            "        }\n"
            "\n"
            "        public A()\n"
            "        {\n"
            "        }\n"
            "    }\n"
            "\n"
            "    class B\n"
            "    {\n"
            "        int only;\n"
            "    }\n"
            "}\n");
}

// A nested class the model knows only in part (its explicit implementation
// of a generic interface leaves it bad formatted) would lose its body to
// the sort: the sort refuses and the text stays.
TEST_F(CSharpMemberSortingTest, APartlyKnownNestedClassIsNotMoved) {
  const std::string source =
      "class Outer\n"
      "{\n"
      "    private class Inner : System.Collections.Generic.IEqualityComparer<object>\n"
      "    {\n"
      "        bool System.Collections.Generic.IEqualityComparer<object>.Equals(object x, object y)\n"
      "        {\n"
      "            return x == y;\n"
      "        }\n"
      "\n"
      "        int System.Collections.Generic.IEqualityComparer<object>.GetHashCode(object o)\n"
      "        {\n"
      "            return 0;\n"
      "        }\n"
      "    }\n"
      "\n"
      "    private int b;\n"
      "    protected int a;\n"
      "}\n";
  Load(source);
  TClassItem* inner = Class(u"Inner");
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(inner->GetBadFormat()) << "the case needs a nested class the model knows in part";
  EXPECT_EQ(Message([&] { editor_->RearrangeMembers(Class(u"Outer"), {}); }),
            "Cannot edit bad or irregular formatted entity Inner");
  EXPECT_EQ(Text(), source);
}

TEST_F(CSharpMemberSortingTest, CompilerDirectivesAskFirst) {
  const std::string source =
      "class A\n"
      "{\n"
      "    void Z() { }\n"
      "#region R\n"
      "    int b;\n"
      "#endregion\n"
      "    int a;\n"
      "}\n";
  for (const TModalResult answer : {mrCancel, mrOk}) {
    Load(source);
    auto* a = Class(u"A");
    ASSERT_NE(a, nullptr);
    a->SetDirectiveWarning(true);
    std::vector<std::string> asked;
    QuestionHandlerScope questions([&](TDialogRequest& request) {
      asked.push_back(ToUtf8(request.text));
      return answer;
    });
    EXPECT_EQ(Message([&] { editor_->RearrangeMembers(a, {}); }), "<none>");
    EXPECT_EQ(asked, std::vector<std::string>{"Class A contains compiler directives.\r\nSorting will erase these. "
                                              "Continue anyway?"});
    if (answer == mrCancel) {
      EXPECT_EQ(Text(), source);
    } else {
      EXPECT_NE(Text(), source);
    }
  }
}

}  // namespace
}  // namespace qor

// The C# sorting order: the file SortingOrder.txt written with the defaults
// and read back by Python's configparser, the questions for missing
// entries and their answers, the "Alpha" flag in any case, and the
// comparisons (consistent on every pair, the documented default order).
#include "editing/sorting/CSharpSortOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// The suite runs the C# sort order from its settings file to the sorted member list. The order is
// shared state behind free functions, so the fixture resets it on both sides of each test, and a
// test then loads it through InitCSSortOrder or uses it as reset. Two tests work on one file in a
// temporary directory: they let the code write it, alter or reread it, and check both the file and
// the ranks in memory. The last test needs no file and compares the members of a parsed class.
class CSharpSortOrderTest : public test::PascalParserTest {
 protected:
  CSharpSortOrderTest() : PascalParserTest(false) {}
  void SetUp() override {
    PascalParserTest::SetUp();
    ResetCSSortOrder();
  }
  // Undone in the reverse of SetUp: the sort order is reset while the base fixture is still up.
  void TearDown() override {
    ResetCSSortOrder();
    PascalParserTest::TearDown();
  }
  std::string File() const { return dir_.File("SortingOrder.txt"); }

  // GoogleTest builds a new fixture object for each test, so a file written by one test is not
  // found by the next.
  test::TempDir dir_;
};

TEST_F(CSharpSortOrderTest, TheWrittenFileReadsBackWithConfigparser) {
  const std::string python = test::FindProgram("python3");
  if (python.empty()) QOR_SKIP_MISSING() << "python3 not found";
  InitCSSortOrder(FromUtf8(File()));  // no file yet: written with the defaults
  // The parser is set to change nothing it reads: optionxform = str keeps the case of the keys,
  // interpolation is off so a percent sign stays plain text, and utf-8-sig accepts a file with or
  // without a byte order mark. Splitting at '=' alone keeps a key such as "protected internal"
  // whole.
  const char* script =
      "import configparser, sys\n"
      "p = configparser.RawConfigParser(delimiters=('=',), comment_prefixes=(';',), interpolation=None,\n"
      "                                 default_section='\\x00none')\n"
      "p.optionxform = str\n"
      "p.read(sys.argv[1], encoding='utf-8-sig')\n"
      "for s in p.sections():\n"
      "    for k, v in p.items(s):\n"
      "        print(s + '|' + k + '|' + v)\n";
  std::string out;
  ASSERT_EQ(test::RunProgram({python, "-c", script, File()}, &out), 0);
  // Sections and keys come back in file order, so this pins the order of the lines as well as
  // their values. Ranks may repeat: Delegate to Class share 2, Property and Indexer share 11.
  EXPECT_EQ(out,
            "C#.KindOrder|Using|0,NonAlpha\nC#.KindOrder|NameSpace|1,NonAlpha\nC#.KindOrder|Delegate|2,NonAlpha\n"
            "C#.KindOrder|Enum|2,NonAlpha\nC#.KindOrder|Interface|2,NonAlpha\nC#.KindOrder|Struct|2,NonAlpha\n"
            "C#.KindOrder|Class|2,NonAlpha\nC#.KindOrder|Constant|6,NonAlpha\nC#.KindOrder|InstanceField|7,Alpha\n"
            "C#.KindOrder|StaticField|8,Alpha\nC#.KindOrder|StaticConstructor|3,NonAlpha\n"
            "C#.KindOrder|Constructor|4,NonAlpha\nC#.KindOrder|Destructor|5,NonAlpha\nC#.KindOrder|Method|9,Alpha\n"
            "C#.KindOrder|Operator|10,Alpha\nC#.KindOrder|Property|11,Alpha\nC#.KindOrder|Indexer|11,NonAlpha\n"
            "C#.KindOrder|Event|12,Alpha\nC#.KindOrder|Undefined|13,NonAlpha\n"
            "C#.VisibilityOrder|default|5\nC#.VisibilityOrder|private|4\nC#.VisibilityOrder|internal|3\n"
            "C#.VisibilityOrder|protected|2\nC#.VisibilityOrder|protected internal|1\nC#.VisibilityOrder|public|0\n");
  // Read back by the program, nothing changes.
  const std::string before = test::ReadBytes(File());
  InitCSSortOrder(FromUtf8(File()));
  // Comparing bytes also catches a change in line ends or key order that a parser would hide.
  EXPECT_EQ(test::ReadBytes(File()), before);
  EXPECT_EQ(GetCSKindOrder(), DefaultCSKindRanks());
  EXPECT_EQ(GetCSAlphaKinds(), kDefaultCSAlphaKinds);
}

TEST_F(CSharpSortOrderTest, MissingEntriesAskAndTheAnswerDecides) {
  InitCSSortOrder(FromUtf8(File()));
  // The file without the Event key and without the "public" visibility;
  // Method as ",alpha" in lower case, Operator with a rank alone.
  std::string text = test::ReadBytes(File());
  // Removes the first occurrence of line. A failed assertion leaves only the lambda, but it does
  // so before erase, which would throw for npos.
  auto drop = [&text](const std::string& line) {
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    text.erase(at, line.size());
  };
  // The line end is part of the search text, so the whole line goes and no blank one stays behind.
  drop("Event=12,Alpha\r\n");
  drop("public=0\r\n");
  const size_t method = text.find("Method=9,Alpha");
  ASSERT_NE(method, std::string::npos);
  // 14 is the length of "Method=9,Alpha". The new text is one character longer, which is harmless
  // because the Operator position is looked up afterwards.
  text.replace(method, 14, "Method=20,alpha");
  const size_t op = text.find("Operator=10,Alpha");
  ASSERT_NE(op, std::string::npos);
  text.replace(op, 17, "Operator=10");
  for (TModalResult answer : {mrCancel, mrOk}) {
    SCOPED_TRACE(answer);
    // The previous round wrote the file back and left its ranks in memory, so each answer starts
    // from a reset order and the same damaged text.
    ResetCSSortOrder();
    test::WriteBytes(File(), text);
    std::vector<String> asked;
    {
      // The handler records each question and gives the same answer to all of them. The inner
      // block limits it to the one InitCSSortOrder call.
      QuestionHandlerScope scope([&](TDialogRequest& request) {
        asked.push_back(request.text);
        return answer;
      });
      InitCSSortOrder(FromUtf8(File()));
    }
    // One question covers the kinds and a second the visibilities, in that order.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], u"Error reading C# sorting order definition from\r\n" + FromUtf8(File()) +
                            u"\r\nThe following entities are missing:\r\nEvent\r\nApply order anyway? Cancel to "
                            u"restore setting.");
    EXPECT_NE(asked[1].find(u"visibility sorting order"), String::npos);
    if (answer == mrOk) {
      EXPECT_EQ(CSKindOrderOf(csikEvent), kMissingCSRank);
      EXPECT_EQ(CSKindOrderOf(csikMethod), 20);
      EXPECT_TRUE(IsAlphaSortedKind(csikMethod));
      // Operator is alphabetical by default, so a rank without the flag switches it off rather
      // than falling back to the default.
      EXPECT_FALSE(IsAlphaSortedKind(csikOperator));
      // A missing visibility keeps its default rank.
      EXPECT_EQ(CSVisibilityOrderOf(static_cast<TVisibility>(5)), 0);
    } else {
      // Cancel drops the whole kind order that was read, not just the gap: Method is back at 9
      // although the file said 20.
      EXPECT_EQ(GetCSKindOrder(), DefaultCSKindRanks());
      EXPECT_EQ(GetCSAlphaKinds(), kDefaultCSAlphaKinds);
    }
    // Written back either way, with the key present.
    EXPECT_NE(test::ReadBytes(File()).find("Event="), std::string::npos);
  }
}

TEST_F(CSharpSortOrderTest, TheComparisonsAreConsistentAndFollowTheDefaults) {
  TCSharpModuleExplorer explorer;
  // The members are declared out of rank and name order, b before a and N before M, so a sort that
  // does nothing cannot pass.
  explorer.ExploreText(nullptr,
                       u"class Foo {\n"
                       u"  public int b;\n"
                       u"  public void N() { }\n"
                       u"  public Foo(int x) { }\n"
                       u"  private int a;\n"
                       u"  public const int K = 1;\n"
                       u"  ~Foo() { }\n"
                       u"  public void M() { }\n"
                       u"  public int this[int i] { get { return i; } }\n"
                       u"  public int P { get; set; }\n"
                       u"  static Foo() { }\n"
                       u"  public Foo() { }\n"
                       u"}\n");
  TCodeItem::TCodeItemList found;
  explorer.Model().GetItems(found, TCodeItems{ckClass}, true);
  ASSERT_EQ(found.size(), 1u);
  // These are plain pointers into the explorer's model, so the explorer has to outlive them.
  std::vector<TCodeItem*> members;
  for (int i = 0; i < found[0]->GetChildCount(); ++i) members.push_back(found[0]->GetChild(i));
  ASSERT_EQ(members.size(), 11u);
  for (int mode = 0; mode <= 6; ++mode) {
    for (TCodeItem* a : members) {
      for (TCodeItem* b : members) {
        const int ab = CompareCSItems(a, b, mode);
        const int ba = CompareCSItems(b, a, mode);
        // Swapping the arguments must swap the sign. When a and b are the same item, ab equals ba,
        // and the check then holds only for 0.
        EXPECT_EQ(ab<0, ba> 0) << mode << " " << ToUtf8(a->Name()) << " " << ToUtf8(b->Name());
        for (TCodeItem* c : members) {  // a <= b <= c gives a <= c
          if (ab <= 0 && CompareCSItems(b, c, mode) <= 0) {
            EXPECT_LE(CompareCSItems(a, c, mode), 0) << mode;
          }
        }
      }
    }
  }
  // Sorts a copy, so members stays in source order.
  std::vector<TCodeItem*> sorted = members;
  // With the default ranks the static constructor (3) leads, then constructors (4), destructor
  // (5), constant (6), instance fields (7), methods (9) and rank 11 last.
  SortCSItems(sorted, 3);
  std::vector<std::string> names;
  // The kind is put before the name because the constructors and the destructor are all called
  // Foo.
  for (TCodeItem* item : sorted)
    names.push_back(ToUtf8(CSItemKindName(CSItemKindOf(*item)) + u":" + String(item->Name())));
  // Static constructor, constructors (as they were), destructor, constant,
  // fields by name, methods by name, the indexer before the property of
  // the same rank.
  EXPECT_EQ(names, (std::vector<std::string>{"StaticConstructor:Foo", "Constructor:Foo", "Constructor:Foo",
                                             "Destructor:Foo", "Constant:K", "InstanceField:a", "InstanceField:b",
                                             "Method:M", "Method:N", "Indexer:this", "Property:P"}));
}

}  // namespace
}  // namespace qor

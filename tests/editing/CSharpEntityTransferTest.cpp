// Deleting, copying and cutting C# entities: the clipboard text of each
// copy kind, a cut that takes a property's accessors and state field with
// it, the overlap rules that refuse or shrink a deletion, and the classifier
// deletion that moves the focus to the ancestor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/transfer/CSharpEntityCopy.h"
#include "editing/csharp/transfer/CSharpEntityDeletion.h"
#include "editing/entities/EntityTransfer.h"
#include "foundation/core/Collections.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

constexpr const char* kSource =
    "using System;\n"
    "\n"
    "namespace N\n"
    "{\n"
    "    public class Base\n"
    "    {\n"
    "    }\n"
    "\n"
    "    public class Shape : Base\n"
    "    {\n"
    "        int a; int b;\n"
    "        private int size;\n"
    "\n"
    "        // The size.\n"
    "        public int Size\n"
    "        {\n"
    "            get { return size; }\n"
    "            set { size = value; }\n"
    "        }\n"
    "\n"
    "        public int Area()\n"
    "        {\n"
    "            return size * size;\n"
    "        }\n"
    "    }\n"
    "\n"
    "    public enum Color { Red, Green }\n"
    "}\n";

class CSharpEntityTransferTest : public CSharpEditorTest {
 public:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    hooks_.AddMessage = [this](const String& text) { messages.push_back(ToUtf8(text)); };
    // Held by pointer because the scope has to open here and close in TearDown, which a local
    // variable could not do.
    scope_ = std::make_unique<TCSharpEditorHooksScope>(hooks_);
  }
  void TearDown() override {
    // Closed before the base tears down, the reverse of SetUp. The hook captures this, so it must
    // not stay installed once the fixture is gone.
    scope_.reset();
    CSharpEditorTest::TearDown();
  }
  // The caret on the first line holding text, at its first non-blank.
  void CaretAt(const std::string& text) {
    // Takes the first match from the top, so the text given must not occur earlier in the source
    // than the entity meant.
    for (int i = 0; i < strings_.Count(); ++i) {
      const std::string line = ToUtf8(strings_.Get(i));
      if (const size_t at = line.find(text); at != std::string::npos) {
        // The index is the place of the match: "class Base" in "    public class Base" gives 4 + 7
        // = 11. It is an offset in the UTF-8 text, equal to the character index as long as the
        // line is plain ASCII before the match.
        Caret(i, static_cast<int>(at));
        return;
      }
    }
    // FAIL returns from this helper only, which is why the helper has to be void; the calling test
    // goes on.
    FAIL() << "no line holds " << text;
  }
  static std::string Clip() {
    std::string text = ToUtf8(Clipboard().AsText());
    std::string out;
    for (char ch : text) {
      // Carriage returns are dropped so that the expected texts can be written with \n alone.
      if (ch != '\r') out += ch;
    }
    return out;
  }

  // Grows over the whole test; Load does not empty it.
  std::vector<std::string> messages;

 private:
  TCSharpEditorHooks hooks_;
  std::unique_ptr<TCSharpEditorHooksScope> scope_;
};

TEST_F(CSharpEntityTransferTest, CopyWritesTheTextOfEachKind) {
  struct Case {
    const char* caret;
    const char* clipboard;
  };
  // The expected texts show the rules of a copy: a first line names its kind, the indentation
  // common to the entity is removed, and members are wrapped in the header and braces of their
  // class. The property brings along its field size and the comment above it.
  const std::vector<Case> cases = {
      {"int Area()",
       "//ViDEZ:MEMBERSCOPY;Language=C#\n"
       "public class Shape : Base\n"
       "{\n"
       "public int Area()\n"
       "{\n"
       "    return size * size;\n"
       "}\n"
       "}\n"},
      {"using System",
       "//ViDEZ:MODULECOPY;Language=C#\n"
       "using System;\n"},
      {"class Base",
       "//ViDEZ:CLASSCOPY;Language=C#\n"
       "public class Base\n"
       "{\n"
       "}\n"},
      {"enum Color",
       "//ViDEZ:ENUMCOPY;Language=C#\n"
       "public enum Color { Red, Green }\n"},
      {"public int Size",
       "//ViDEZ:MEMBERSCOPY;Language=C#\n"
       "public class Shape : Base\n"
       "{\n"
       "private int size;\n"
       "// The size.\n"
       "public int Size\n"
       "{\n"
       "    get { return size; }\n"
       "    set { size = value; }\n"
       "}\n"
       "}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    Load(std::string(kSource));
    CaretAt(c.caret);
    // A known text beforehand, so that a copy which puts nothing out is seen and cannot pass on
    // what the previous case left.
    Clipboard().SetAsText(u"before");
    EXPECT_EQ(Message([&] { CopyOrCutCSharpEntityAtCaret(*editor_, false); }), "<none>");
    EXPECT_EQ(Clip(), c.clipboard);
    EXPECT_EQ(Text(), kSource);
  }
}

TEST_F(CSharpEntityTransferTest, CutPutsTheTextOutBeforeItDeletes) {
  Load(std::string(kSource));
  CaretAt("public int Size");
  ASSERT_EQ(Message([&] { CopyOrCutCSharpEntityAtCaret(*editor_, true); }), "<none>");
  // The same text as copying Size gives: cutting changes the source, not what goes to the
  // clipboard.
  EXPECT_EQ(Clip(),
            "//ViDEZ:MEMBERSCOPY;Language=C#\n"
            "public class Shape : Base\n"
            "{\n"
            "private int size;\n"
            "// The size.\n"
            "public int Size\n"
            "{\n"
            "    get { return size; }\n"
            "    set { size = value; }\n"
            "}\n"
            "}\n");
  // The field, the comment, the property and the empty lines around them are gone, so Area follows
  // directly on the line of a and b. Area still reads size, and that does not hold up the cut.
  EXPECT_EQ(Text(),
            "using System;\n"
            "\n"
            "namespace N\n"
            "{\n"
            "    public class Base\n"
            "    {\n"
            "    }\n"
            "\n"
            "    public class Shape : Base\n"
            "    {\n"
            "        int a; int b;\n"
            "        public int Area()\n"
            "        {\n"
            "            return size * size;\n"
            "        }\n"
            "    }\n"
            "\n"
            "    public enum Color { Red, Green }\n"
            "}\n");
}

TEST_F(CSharpEntityTransferTest, ARefusedCutLeavesTheSourceAndTheClipboard) {
  // The field shares its line with another: the cut is refused before its
  // text goes anywhere.
  Load(std::string(kSource));
  // The match starts at "int a", so the caret selects a and not b. Excluding a leaves nothing to
  // cut, hence the refusal.
  CaretAt("int a; int b");
  Clipboard().SetAsText(u"the user's text");
  EXPECT_EQ(Message([&] { CopyOrCutCSharpEntityAtCaret(*editor_, true); }),
            "Selection empty after excluding overlapping entities");
  EXPECT_EQ(messages, std::vector<std::string>{"Excluded overlapping entity a from selection"});
  EXPECT_EQ(Clip(), "the user's text");
  EXPECT_EQ(Text(), kSource);
}

TEST_F(CSharpEntityTransferTest, DeleteRefusesOverlapsAndAccessors) {
  struct Case {
    const char16_t* member;
    const char16_t* child;  // an accessor of member
    const char* error;
  };
  // The overlap works both ways: whichever field of the shared line is deleted, the message names
  // the other one.
  const std::vector<Case> cases = {
      {u"a", nullptr, "Cannot delete entity a: it overlaps with other entities: b"},
      {u"b", nullptr, "Cannot delete entity b: it overlaps with other entities: a"},
  };
  for (const Case& c : cases) {
    // Loaded anew for each case, so that the item comes from a fresh model and not from one that
    // an earlier deletion has worked on.
    Load(std::string(kSource));
    TCodeItem* item = Member(u"Shape", c.member);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Message([&] { editor_->DeleteItem(item); }), c.error);
    EXPECT_EQ(Text(), kSource);
  }
  const std::string events =
      "class E\n"
      "{\n"
      "    public event System.EventHandler Changed\n"
      "    {\n"
      "        add { }\n"
      "        remove { }\n"
      "    }\n"
      "}\n";
  Load(events);
  // An accessor is a child of its event and has an item of its own, so it can be passed to
  // DeleteItem like a member; the refusal depends on what it is, not on an overlap.
  TCodeItem* add = Member(u"E", u"Changed")->FindChild(u"add");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(Message([&] { editor_->DeleteItem(add); }), "Cannot delete event add or remove accessors");
  EXPECT_EQ(Text(), events);
}

// Members that a conditional directive divides are not copied together:
// the copy would hold both branches without the directives between them.
TEST_F(CSharpEntityTransferTest, DirectivesAreKeptWhole) {
  const std::string source =
      "class A\n"
      "{\n"
      "    #region Fields\n"
      "    int a;\n"
      "    int b;\n"
      "    #endregion\n"
      "\n"
      "#if DEBUG\n"
      "    void Trace() { }\n"
      "#else\n"
      "    void Trace(int level) { }\n"
      "#endif\n"
      "}\n";
  Load(source);
  TClassItem* cls = Class(u"A");
  TEntityList both;
  // Walks the children because both branches declare a Trace, and a search by name would give a
  // single item. The model holds the members of both branches, whatever DEBUG is.
  for (int i = 0; i < cls->GetChildCount(); ++i) {
    if (cls->GetChild(i)->Name() == u"Trace") both.push_back(cls->GetChild(i));
  }
  ASSERT_EQ(both.size(), 2u);
  TStringList out;
  EXPECT_EQ(Message([&] { CopyEntitiesToStrings(*editor_, eckMembers, cls, out, both); }),
            "Cannot copy these entities: the compiler directive on line 10 would not be copied whole");
  // One method alone has no directive between its own lines, so the same call accepts it.
  EXPECT_EQ(Message([&] { CopyEntitiesToStrings(*editor_, eckMembers, cls, out, {both.front()}); }), "<none>");
}

TEST_F(CSharpEntityTransferTest, DividedDirectivesAreFound) {
  const std::string source =
      "#region R\n"   // 0
      "int a;\n"      // 1
      "#endregion\n"  // 2
      "#if X\n"       // 3
      "int b;\n"      // 4
      "#else\n"       // 5
      "int c;\n"      // 6
      "#endif\n";     // 7
  // The marked lines stand for what would be taken, and the expected value is the line of the
  // directive that would be torn from its block, or -1. Marking 4 and 6 takes members from both
  // sides of the #else at 5, so 5 is the answer; marking 4 alone stays within one branch and gives
  // -1.
  struct Case {
    std::vector<int> marked;
    int expected;
  };
  const std::vector<Case> cases = {
      {{1}, -1},              // inside a region: the region stays
      {{0, 1, 2}, -1},        // the whole region
      {{0, 1}, 0},            // its start only
      {{1, 2}, 2},            // its end only
      {{4, 6}, 5},            // both branches without the #else
      {{3, 4, 5, 6, 7}, -1},  // the whole conditional block
      {{5, 6, 7}, 5},         // a branch without its #if
      {{4}, -1},              // one branch's member
  };
  Load(source);
  TEditTransaction transaction(*editor_);
  for (const Case& c : cases) {
    // New marks for each row, one bit per line and counted from 0, so nothing marked by an earlier
    // row remains.
    TBitArray marks(editor_->LineCount());
    for (const int line : c.marked) marks.SetBit(line, true);
    EXPECT_EQ(DividedDirectiveLine(*editor_, marks), c.expected) << testing::PrintToString(c.marked);
  }
}

TEST_F(CSharpEntityTransferTest, DeletingAClassFocusesItsAncestor) {
  Load(std::string(kSource));
  // Deleting a class asks first; this handler agrees, and it must stay in scope while DeleteItem
  // runs.
  QuestionHandlerScope questions([](TDialogRequest&) { return mrOk; });
  TCodeItem* shape = Class(u"Shape");
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(Message([&] { editor_->DeleteItem(shape); }), "<none>");
  EXPECT_EQ(Text(),
            "using System;\n"
            "\n"
            "namespace N\n"
            "{\n"
            "    public class Base\n"
            "    {\n"
            "    }\n"
            "\n"
            "    public enum Color { Red, Green }\n"
            "}\n");
  EXPECT_EQ(editor_->EditResult().FocusLine(), 4);
  EXPECT_EQ(Class(u"Shape"), nullptr) << "the deleted class left the model";
}

TEST_F(CSharpEntityTransferTest, CommentingOutRefusesOverlapsAndCommentsTheRest) {
  options_.SetCommentEntityText(String());
  Load(std::string(kSource));
  TCodeItem* area = Member(u"Shape", u"Area");
  TCodeItem* a = Member(u"Shape", u"a");
  ASSERT_NE(area, nullptr);
  ASSERT_NE(a, nullptr);
  // The list mixes both cases: a shares its line with b and is left out with a message, while Area
  // is still commented out. Only a selection with nothing left is refused, as the cut of a alone
  // shows.
  EXPECT_EQ(Message([&] { editor_->CommentEntities({a, area}); }), "<none>");
  EXPECT_EQ(messages, std::vector<std::string>{"Excluded overlapping entity a from selection"});
  // Builds the expected text by exchanging the four lines of Area. The // takes the place of the
  // first two blanks instead of moving the line: 8 blanks become // and 6, so the code keeps its
  // columns.
  const std::string expected = std::string(kSource).replace(std::string(kSource).find("        public int Area()\n"),
                                                            std::string("        public int Area()\n"
                                                                        "        {\n"
                                                                        "            return size * size;\n"
                                                                        "        }\n")
                                                                .size(),
                                                            "//      public int Area()\n"
                                                            "//      {\n"
                                                            "//          return size * size;\n"
                                                            "//      }\n");
  EXPECT_EQ(Text(), expected);
}

TEST_F(CSharpEntityTransferTest, DeleteAskedAndDeclined) {
  Load(std::string(kSource));
  QuestionHandlerScope questions([](TDialogRequest&) { return mrCancel; });
  EXPECT_EQ(Message([&] { editor_->DeleteItem(Member(u"Shape", u"Area")); }), "<none>");
  EXPECT_EQ(Text(), kSource);
}

}  // namespace
}  // namespace qor

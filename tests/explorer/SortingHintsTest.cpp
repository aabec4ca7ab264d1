// The sorting hints of Pascal and C# modules and the forced check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/SortingHints.h"
#include "foundation/core/UserQuestions.h"
#include "tests/codemodel/CSharpParserFixture.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor {
namespace {

// "<text> @<line>:<column>" of every message; each checked for its
// category and severity.
std::vector<std::string> Hints(const TMessagesItem& messages) {
  std::vector<std::string> out;
  for (int i = 0; i < messages.GetMsgCount(); ++i) {
    const TMessageDetails* m = messages.GetMessage(i);
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function
    // returning a vector doesn't allow.
    EXPECT_EQ(ToUtf8(m->Category), "Unsorted classes");
    EXPECT_EQ(m->Severity, TMessageSeverity::Hint);
    out.push_back(ToUtf8(m->Text) + " @" + std::to_string(m->Line) + ":" + std::to_string(m->Column));
  }
  return out;
}

class TFormDesigner : public TDesignerInterface {
 public:
  // A result other than 0 marks TForm1 as a designed class, which is hinted only with
  // shDesignerClass. The other names give 0 and count as ordinary classes.
  int DesignedClassKind(const String& className) override { return className == u"TForm1" ? 2 : 0; }
};

// Line 7 (1-based) holds "  TSorted = class" at column 3.
constexpr const Char* kUnit =
    u"unit Hints;\n"
    u"\n"
    u"interface\n"
    u"\n"
    u"type\n"
    u"  TSorted = class\n"
    u"  private\n"
    u"    FA: Integer;\n"
    u"  public\n"
    u"    procedure A;\n"
    u"    procedure B;\n"
    u"  end;\n"
    u"  TUnsorted = class\n"
    u"  public\n"
    u"    procedure B;\n"
    u"    procedure A;\n"
    u"  end;\n"
    u"  TBadBodies = class\n"
    u"  public\n"
    u"    procedure A;\n"
    u"    procedure B;\n"
    u"  end;\n"
    u"  TNested = class\n"
    u"  public\n"
    u"    type TInner = Integer;\n"
    u"    procedure B;\n"
    u"    procedure A;\n"
    u"  end;\n"
    u"  TRec = record\n"
    u"    B: Integer;\n"
    u"    A: Integer;\n"
    u"  end;\n"
    u"  TAbstract = class abstract\n"
    u"  public\n"
    u"    procedure B;\n"
    u"    procedure A;\n"
    u"  end;\n"
    u"  TForm1 = class\n"
    u"  public\n"
    u"    procedure B;\n"
    u"    procedure A;\n"
    u"  end;\n"
    u"\n"
    u"implementation\n"
    u"\n"
    u"procedure TSorted.A; begin end;\n"
    u"procedure TSorted.B; begin end;\n"
    u"procedure TBadBodies.B; begin end;\n"
    u"procedure TBadBodies.A; begin end;\n"
    u"\n"
    u"end.\n";

class PascalSortingHintsTest : public test::PascalParserTest {
 protected:
  void SetUp() override {
    test::PascalParserTest::SetUp();
    // The sorting options are global, so they are created anew for each test and released in
    // TearDown before the parser fixture goes; changes to them don't reach the next test.
    InitSortingOptions();
    Parse(kUnit);
  }
  void TearDown() override {
    DoneSortingOptions();
    test::PascalParserTest::TearDown();
  }
  // Each call collects into a new message list, so the results of a live and a forced pass don't
  // mix. Without a designer, no class counts as designed.
  std::vector<std::string> Extract(bool forced, TDesignerInterface* designer = nullptr) {
    TMessagesItem messages;
    TPascalSortingHintsExtractor(Model(), designer).Extract(messages, forced);
    return Hints(messages);
  }
  TPascalSortingOptions& Options() { return *PascalSortingOptions(); }
};

TEST_F(PascalSortingHintsTest, TheLiveAndTheForcedPass) {
  // This keeps TForm1 out of both passes, although its methods are out of order. TRec and
  // TAbstract are left out as well, because the default hint options don't include records or
  // classes with a directive.
  TFormDesigner designer;
  // Live: no class with nested types; 1-based line and column.
  EXPECT_EQ(Extract(false, &designer),
            (std::vector<std::string>{"TUnsorted is not sorted @13:3", "TBadBodies is not sorted @18:3"}));
  // Forced: the class with nested types too.
  EXPECT_EQ(Extract(true, &designer),
            (std::vector<std::string>{"TUnsorted is not sorted @13:3", "TBadBodies is not sorted @18:3",
                                      "TNested is not sorted @23:3"}));
}

TEST_F(PascalSortingHintsTest, HintOptionsChooseTheClasses) {
  TFormDesigner designer;
  // Each added option lets in one more class: shRecords brings TRec, shDirectiveClass TAbstract
  // and shDesignerClass TForm1. TNested stays out because this is still the live pass.
  Options().SetSortingHints({shShowHints, shRecords, shDirectiveClass, shDesignerClass});
  EXPECT_EQ(Extract(false, &designer),
            (std::vector<std::string>{"TUnsorted is not sorted @13:3", "TBadBodies is not sorted @18:3",
                                      "TRec is not sorted @29:3", "TAbstract is not sorted @33:3",
                                      "TForm1 is not sorted @38:3"}));
  // Without a designer TForm1 is an ordinary class.
  Options().SetSortingHints({shShowHints});
  // Messages follow the order of the source, so TForm1, the last class, gives the last one.
  EXPECT_EQ(Extract(false).back(), "TForm1 is not sorted @38:3");
  // The live pass needs shShowHints; the forced one does not.
  Options().SetSortingHints({});
  EXPECT_TRUE(Extract(false).empty());
  EXPECT_FALSE(Extract(true).empty());
}

TEST_F(PascalSortingHintsTest, ModesInCodeOrderCheckNothingOfTheirList) {
  // Implementations in code order: TBadBodies' declarations are sorted.
  Options().SetClassImplSortMode(moCode);
  // TUnsorted and TForm1 declare B before A, so they are still reported with the bodies left
  // unchecked.
  EXPECT_EQ(Extract(false), (std::vector<std::string>{"TUnsorted is not sorted @13:3", "TForm1 is not sorted @38:3"}));
  // Declarations in code order: only the bodies are compared.
  Options().SetClassImplSortMode(moName);
  Options().SetClassIntfSortMode(moCode);
  // TBadBodies is the only class whose bodies stand in the wrong order; TUnsorted and TForm1 have
  // no bodies to compare.
  EXPECT_EQ(Extract(false), (std::vector<std::string>{"TBadBodies is not sorted @18:3"}));
  Options().SetClassImplSortMode(moCode);
  // With both lists in code order there is nothing to compare, and forcing the pass doesn't change
  // that.
  EXPECT_TRUE(Extract(true).empty());
}

TEST_F(PascalSortingHintsTest, RunSortingHintsAndCheckSorting) {
  TMessagesItem live;
  RunSortingHints(Model(), nullptr, live);
  EXPECT_EQ(Hints(live).size(), 3u);  // TUnsorted, TBadBodies, TForm1
  std::vector<std::string> shown;
  // Answers the message box in place of a user and keeps its text. It stays in force to the end of
  // the test, so the second CheckSorting is recorded too.
  QuestionHandlerScope answers([&shown](TDialogRequest& request) {
    shown.push_back(ToUtf8(request.text));
    return mrOk;
  });
  // This is the forced pass, so TNested joins the three classes of the live one. The function
  // returns the same text that it shows.
  const String text = CheckSorting(Model(), nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], ToUtf8(text));
  EXPECT_EQ(shown[0],
            "TUnsorted is not sorted\nTBadBodies is not sorted\nTNested is not sorted\nTForm1 is not sorted\n");
  // Sorted by the options: the box says so.
  Parse(
      u"unit U;\ninterface\ntype\n  T = class\n  public\n    procedure A;\n  end;\nimplementation\n"
      u"procedure T.A; begin end;\nend.\n");
  // With no unsorted class the text isn't left empty: a sentence of its own is both returned and
  // shown.
  EXPECT_EQ(ToUtf8(CheckSorting(Model(), nullptr)), "All classes in module are according to sorting scheme");
  EXPECT_EQ(shown.back(), "All classes in module are according to sorting scheme");
}

class CSharpSortingHintsTest : public test::CSharpParserTest {
 protected:
  void SetUp() override {
    test::CSharpParserTest::SetUp();
    InitSortingOptions();
  }
  void TearDown() override {
    DoneSortingOptions();
    test::CSharpParserTest::TearDown();
  }
};

TEST_F(CSharpSortingHintsTest, NeighboursOutOfOrder) {
  // Kind, visibility (the default mode): methods are by name, fields
  // before methods.
  TModuleItem& model = Parse(
      u"class Sorted\n{\n  int f;\n  void A() {}\n  void B() {}\n}\n"
      u"class Unsorted\n{\n  void B() {}\n  void A() {}\n}\n"
      u"struct Rec\n{\n  void B() {}\n  void A() {}\n}\n"
      u"  abstract class Abs\n{\n  void B() {}\n  int f;\n}\n");
  TMessagesItem messages;
  // Rec and Abs are out of order too, but a struct and an abstract class need their own hint
  // options.
  TCSharpSortingHintsExtractor(model, nullptr).Extract(messages, false);
  EXPECT_EQ(Hints(messages), (std::vector<std::string>{"Unsorted is not sorted @7:1"}));
  // Rec comes in through shRecords and Abs through shDirectiveClass. Abs has a field after a
  // method, and the two spaces before "abstract" put its message at column 3.
  CSharpSortingOptions()->SetSortingHints({shShowHints, shRecords, shDirectiveClass});
  TMessagesItem all;
  RunSortingHints(model, nullptr, all);
  EXPECT_EQ(Hints(all), (std::vector<std::string>{"Unsorted is not sorted @7:1", "Rec is not sorted @12:1",
                                                  "Abs is not sorted @17:3"}));
  // Code order accepts any sequence, so even the forced pass finds nothing.
  CSharpSortingOptions()->SetSortMode(moCode);
  TMessagesItem none;
  TCSharpSortingHintsExtractor(model, nullptr).Extract(none, true);
  EXPECT_EQ(none.GetMsgCount(), 0);
}

}  // namespace
}  // namespace qor

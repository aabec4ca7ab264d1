// The edit result: first-call-wins setters, the shifting of the flagged
// positions and the resolution of lines to items.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "editing/records/EditResult.h"
#include "tests/editing/EditingFixture.h"

namespace qor {
namespace {

TEST(EditResult, ClearedState) {
  TEditResult result(nullptr);
  result.SetFocusLine(3);
  result.AddSelectedLine(4);
  result.SetCaretPosition(1, 2, 3);
  result.SetCenterCaret(true);
  result.SetHistoryItem(std::make_unique<TObject>());
  result.MarkFocusModule();
  result.Clear();
  EXPECT_EQ(result.Flags(), 0);
  EXPECT_EQ(result.FocusLine(), -1);
  EXPECT_EQ(result.CaretLine(), -1);
  EXPECT_EQ(result.CaretColumn(), -1);
  EXPECT_EQ(result.TopLine(), -1);
  EXPECT_FALSE(result.CenterCaret());
  EXPECT_EQ(result.HistoryItem(), nullptr);
  EXPECT_EQ(result.SelectedLines().Count(), 0);
  EXPECT_EQ(result.FirstSelectedLine(), -1);
  EXPECT_EQ(result.SelectedCount(), 0);
  EXPECT_EQ(result.FocusItem(), nullptr);
}

TEST(EditResult, TheFirstCallWins) {
  TEditResult result(nullptr);
  result.SetFocusLine(10);
  result.SetFocusLine(20);
  EXPECT_EQ(result.FocusLine(), 10);
  result.SetCaretPosition(1, 5, 7);
  result.SetCaretPosition(2, 6, 8);
  EXPECT_EQ(result.TopLine(), 1);
  EXPECT_EQ(result.CaretLine(), 5);
  EXPECT_EQ(result.CaretColumn(), 7);
  EXPECT_EQ(result.Flags(), TEditResult::kFocusLine | TEditResult::kCaretPosition);
  result.MarkFocusModule();
  EXPECT_TRUE(result.HasFlag(TEditResult::kFocusModule));
  result.MarkSelectionChanged();
  EXPECT_TRUE(result.HasFlag(TEditResult::kSelectionChanged));
}

TEST(EditResult, ShiftingMovesOnlyFlaggedPositionsAtOrBelowTheLine) {
  TEditResult result(nullptr);
  result.AddSelectedLine(5);
  result.AddSelectedLine(30);
  result.LinesInserted(12, 4);
  EXPECT_EQ(result.SelectedLines().ToVector(), (std::vector<int>{5, 34}));
  result.LinesDeleted(20, 10);
  EXPECT_EQ(result.SelectedLines().ToVector(), (std::vector<int>{5, 24}));
  // Flag 4 off: the caret stays unset.
  result.LinesInserted(0, 3);
  EXPECT_EQ(result.CaretLine(), -1);
  EXPECT_EQ(result.TopLine(), -1);
  EXPECT_EQ(result.SelectedLines().ToVector(), (std::vector<int>{8, 27}));

  struct Case {
    bool inserted;
    int line;
    int count;
    int focus, top, caret;
  };
  // Focus 10, top 8, caret line 12 (column 6 never moves).
  const Case cases[] = {
      {true, 12, 2, 10, 8, 14},   // the caret line itself moves
      {true, 9, 3, 13, 8, 15},    // below the top line
      {false, 11, 1, 10, 8, 11},  // between focus and caret
      {false, 8, 5, 5, 3, 7},     // no clamping: every line at or below 8 moves by the whole count
      {false, 13, 5, 10, 8, 12},  // below everything
  };
  for (const Case& c : cases) {
    TEditResult r(nullptr);
    r.SetFocusLine(10);
    r.SetCaretPosition(8, 12, 6);
    if (c.inserted)
      r.LinesInserted(c.line, c.count);
    else
      r.LinesDeleted(c.line, c.count);
    EXPECT_EQ(r.FocusLine(), c.focus) << c.line;
    EXPECT_EQ(r.TopLine(), c.top) << c.line;
    EXPECT_EQ(r.CaretLine(), c.caret) << c.line;
    EXPECT_EQ(r.CaretColumn(), 6);
  }
}

TEST(EditResult, HistoryItemIsOwnedAndReplaced) {
  struct Counted : TObject {
    explicit Counted(int& n) : alive(n) { ++alive; }
    ~Counted() override { --alive; }
    int& alive;
  };
  int alive = 0;
  {
    TEditResult result(nullptr);
    result.SetHistoryItem(std::make_unique<Counted>(alive));
    TObject* first = result.HistoryItem();
    result.SetHistoryItem(std::unique_ptr<TObject>(first));  // the same object again: kept, not freed
    EXPECT_EQ(result.HistoryItem(), first);
    EXPECT_EQ(alive, 1);
    result.SetHistoryItem(std::make_unique<Counted>(alive));
    EXPECT_EQ(alive, 1);
    auto taken = result.TakeHistoryItem();
    EXPECT_EQ(result.HistoryItem(), nullptr);
    EXPECT_EQ(alive, 1);
    result.SetHistoryItem(std::move(taken));
  }
  EXPECT_EQ(alive, 0);
}

class EditResultModelTest : public test::EditingTest {};

TEST_F(EditResultModelTest, ResolvesLinesThroughTheModel) {
  TModuleItem& model = Parse(
      u"unit U;\r\n"                             // 0
      u"interface\r\n"                           // 1
      u"type\r\n"                                // 2
      u"  TA = class\r\n"                        // 3
      u"    procedure One;\r\n"                  // 4
      u"    procedure Two;\r\n"                  // 5
      u"  end;\r\n"                              // 6
      u"implementation\r\n"                      // 7
      u"procedure TA.One;\r\nbegin\r\nend;\r\n"  // 8-10
      u"end.\r\n");
  TCodeItem* one = model.FindItemAtLine(4);
  TCodeItem* two = model.FindItemAtLine(5);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(one, two);

  TEditResult result(&model);
  EXPECT_EQ(result.GetModuleItem(), &model);
  result.SetFocusLine(5);
  EXPECT_EQ(result.FocusItem(), two);
  result.AddSelectedLine(4);
  result.AddSelectedLine(5);
  result.AddSelectedLine(-3);  // a line moved above the text by a deletion finds nothing
  EXPECT_EQ(result.FirstSelectedLine(), 4);
  EXPECT_EQ(result.SelectedCount(), 2);
  EXPECT_EQ(result.SelectedItems(0), one);
  EXPECT_EQ(result.SelectedItems(1), two);
  EXPECT_THROW(result.SelectedItems(2), EListError);

  // The item of line 5 goes: the line resolves to its class, the count
  // follows what the lines still find.
  delete two;
  result.ResolveSelectedItems();
  ASSERT_EQ(result.SelectedCount(), 2);
  EXPECT_EQ(result.SelectedItems(1)->Name(), u"TA");

  // A model source answers instead of the model given at creation.
  TEditResult sourced(nullptr);
  sourced.ModuleItemSource = [&] { return &model; };
  sourced.SetFocusLine(4);
  EXPECT_EQ(sourced.FocusItem(), one);
  // Without flag 2 nothing resolves.
  EXPECT_EQ(sourced.SelectedCount(), 0);
}

}  // namespace
}  // namespace qor

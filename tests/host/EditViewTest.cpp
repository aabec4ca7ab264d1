// Edit views: blocks in every style, typing and pasting at the caret,
// bookmarks, folds, scrolling, and the view's actions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/EditView.h"
#include "platform/os/Clipboard.h"
#include "tests/host/HostFixture.h"

namespace qor::host::test {
namespace {

// Drives an edit view over a small buffer and compares what the view, its block and the buffer
// report afterwards. A test opens text with OpenBuffer, takes the buffer's TopView, and then
// places the caret, since blocks, typing, pasting and bookmarks work from it. Edit positions count
// visual columns and rows from 1, while block columns and sizes count UTF-8 bytes, so the texts
// with a tab or an "é" keep the two apart. Select sets the style first and then marks both ends by
// moving the caret, so it also changes the caret the test goes on with.
class EditViewTest : public THostFixture {
 protected:
  // Selects from one edit position to another with the block's own steps.
  static void Select(IOTAEditView& view, TOTAEditPos from, TOTAEditPos to, TOTABlockType style) {
    auto block = view.GetBlock();
    block->SetStyle(style);
    view.SetCursorPos(from);
    block->BeginBlock();
    view.SetCursorPos(to);
    block->EndBlock();
  }
};

TEST_F(EditViewTest, BlocksReportByteColumnsAndTheirTextInEachStyle) {
  const auto buffer = OpenBuffer("Block.pas", "a\xC3\xA9x\r\nbc\r\nd");  // "aéx", "bc", "d"
  const auto view = buffer->TopView();
  auto block = view->GetBlock();
  EXPECT_EQ(block->GetStyle(), btNonInclusive);
  EXPECT_FALSE(block->GetIsValid());

  struct Case {
    TOTABlockType style;
    std::string text;
  };
  // The same two ends give three texts: 6 bytes without the character at the end, 7 with it, and
  // 10 for both whole rows with their breaks, "é" counting as two bytes each time.
  for (const Case& c : {Case{btNonInclusive, "\xC3\xA9x\r\nb"}, Case{btInclusive, "\xC3\xA9x\r\nbc"},
                        Case{btLine, "a\xC3\xA9x\r\nbc\r\n"}}) {
    SCOPED_TRACE(static_cast<int>(c.style));
    // From before "é" (column 2) to before "c" (column 2), selected backwards.
    Select(*view, {2, 2}, {2, 1}, c.style);
    ASSERT_TRUE(block->GetIsValid());
    // The block was begun on row 2 and ended on row 1, yet it reports its ends in text order. The
    // style changes the text but not the reported ends.
    EXPECT_EQ(block->GetStartingRow(), 1);
    EXPECT_EQ(block->GetStartingColumn(), 2);
    EXPECT_EQ(block->GetEndingRow(), 2);
    EXPECT_EQ(block->GetEndingColumn(), 2);
    EXPECT_EQ(ToUtf8(block->GetText()), c.text);
    EXPECT_EQ(block->GetSize(), static_cast<int>(c.text.size())) << "bytes, not characters";
  }
  // A column block spans the visual columns between its ends on every row:
  // here columns 2 and 3 ("é" on the first row, "c" on the second).
  Select(*view, {3, 1}, {2, 2}, btColumn);
  // Visual column 3 of the first row lies behind "a" and the two bytes of "é", so it is byte
  // column 4. The ends stay in row order even though the ending column is the smaller one.
  EXPECT_EQ(block->GetStartingColumn(), 4);
  EXPECT_EQ(block->GetEndingColumn(), 2);
  // The right edge is exclusive, so each row gives just its column 2. The pieces are joined by a
  // break with none after the last: 2 + 2 + 1 = 5 bytes.
  EXPECT_EQ(ToUtf8(block->GetText()), "\xC3\xA9\r\nc");
  EXPECT_EQ(block->GetSize(), 5);
  block->Delete();
  // Deleting a column block takes the two characters and leaves the row breaks between them alone.
  EXPECT_EQ(buffer->Text(), "ax\r\nb\r\nd");

  // A block ending where it begins is empty, except inclusive.
  Select(*view, {2, 1}, {2, 1}, btNonInclusive);
  EXPECT_FALSE(block->GetIsValid());
  // The style of a marked block can change without marking it again: the same empty range now
  // covers the character at it, the "x" of "ax".
  block->SetStyle(btInclusive);
  EXPECT_EQ(ToUtf8(block->GetText()), "x");
  block->Reset();
  EXPECT_FALSE(block->GetIsValid());
}

TEST_F(EditViewTest, SelectingALineAndItsBreakAndCuttingItIsOneUndoStep) {
  const auto buffer = OpenBuffer("Lines.pas", "l1\r\nl2\r\nl3\r\n");
  const auto view = buffer->TopView();
  auto notifier = std::make_shared<TRecordingNotifier>();
  buffer->AddNotifier(notifier);
  Select(*view, {1, 2}, {1, 3}, btNonInclusive);
  auto block = view->GetBlock();
  EXPECT_EQ(block->GetText(), u"l2\r\n");
  Clipboard().SetAsText(u"before:");
  // True appends to the clipboard's text and leaves the buffer alone; Cut with false below
  // replaces that text.
  block->Copy(true);
  EXPECT_EQ(Clipboard().AsText(), u"before:l2\r\n");
  block->Cut(false);
  EXPECT_EQ(Clipboard().AsText(), u"l2\r\n");
  EXPECT_EQ(buffer->Text(), "l1\r\nl3\r\n");
  EXPECT_EQ(buffer->UndoCount(), 1);
  // The whole cut, row text and break together, reaches the notifier as one call, matching the
  // single undo step.
  EXPECT_EQ(notifier->calls, std::vector<std::string>{"Modified"});
  EXPECT_FALSE(block->GetIsValid());
  // Select left the caret at row 3; the cut brings it back to where the removed text began.
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{1, 2}));
}

TEST_F(EditViewTest, TypingInVirtualSpaceFillsBlanksAndPastingMovesTheCaretBehindTheText) {
  const auto buffer = OpenBuffer("Type.pas", "ab\r\nz");
  const auto view = buffer->TopView();
  // Row 1 ends at column 3, so a caret at column 5 leaves two columns to fill before the typed "x"
  // lands there.
  view->SetCursorPos({5, 1});
  ASSERT_TRUE(view->InsertAtCaret("x"));
  EXPECT_EQ(buffer->Text(), "ab  x\r\nz");
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{6, 1}));

  view->SetCursorPos({1, 2});
  Clipboard().SetAsText(u"P\u00e9\r\nQ");
  ASSERT_TRUE(view->GetPosition()->Paste());
  EXPECT_EQ(buffer->Text(), "ab  x\r\nP\xC3\xA9\r\nQz");
  // The pasted text has one break, so its last row is row 3 and the caret stands behind "Q",
  // before the old "z".
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{2, 3}));
  // The blanks and the "x" they lead up to are one undo step, and the paste is the second.
  EXPECT_EQ(buffer->UndoCount(), 2);

  buffer->SetIsReadOnly(true);
  // The two ways in refuse differently: InsertAtCaret returns false, while the position's
  // InsertText throws.
  EXPECT_FALSE(view->InsertAtCaret("no"));
  EXPECT_THROW(view->GetPosition()->InsertText(u"no"), EInvalidOperation);
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{2, 3})) << "a refused key leaves the caret";
}

TEST_F(EditViewTest, TheCaretGoesAtMostSoManyColumnsPastTheEndOfItsRow) {
  // "\tab": the row ends at visual column 11 (a tab to column 9, then "ab").
  const auto buffer = OpenBuffer("Far.pas", "\tab\r\nz");
  const auto view = buffer->TopView();
  // The bound itself is still allowed; the first refused column is one further, 12 plus the bound.
  view->SetCursorPos({11 + kMaxCaretColumnsPastRowEnd, 1});
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{11 + kMaxCaretColumnsPastRowEnd, 1}));
  // The second position has the largest 32-bit column, so a check that added to it would overflow.
  // It also names another row, which the message must repeat.
  for (const TOTAEditPos far : {TOTAEditPos{12 + kMaxCaretColumnsPastRowEnd, 1}, TOTAEditPos{2147483647, 2}}) {
    SCOPED_TRACE(far.Col);
    try {
      view->SetCursorPos(far);
      FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
      EXPECT_NE(e.Message().find(u"columns past the end of row " + FromUtf8(std::to_string(far.Line))), String::npos)
          << ToUtf8(e.Message());
    }
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{11 + kMaxCaretColumnsPastRowEnd, 1})) << "the caret stays";
  }
  // No key fills more than the bound with blanks.
  view->SetCursorPos({2 + kMaxCaretColumnsPastRowEnd, 2});
  // Row 2 holds "z" and ends at column 2, so this caret stands exactly at the bound and the key
  // fills in that many blanks.
  ASSERT_TRUE(view->InsertAtCaret("x"));
  EXPECT_EQ(buffer->Text(), "\tab\r\nz" + std::string(kMaxCaretColumnsPastRowEnd, ' ') + "x");
}

TEST_F(EditViewTest, BookmarksAndFoldsOfTheView) {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "line " + std::to_string(i) + "\r\n";
  const auto buffer = OpenBuffer("Folds.pas", text);
  const auto view = buffer->TopView();
  view->AddFold(1, 10, false);
  // This fold starts elided and lies inside the first one, so row 3 is within both.
  view->AddFold(2, 4, true);
  view->SetCursorPos({3, 3});
  view->BookmarkRecord(12);
  // A bookmark is reported as a character position whose index counts from 0: edit column 3
  // becomes index 2. One that was not set reads as {0, 0}, and going to it returns false.
  EXPECT_EQ(view->GetBookmarkPos(12), (TOTACharPos{2, 3}));
  EXPECT_EQ(view->GetBookmarkPos(5), (TOTACharPos{0, 0}));
  EXPECT_FALSE(view->BookmarkGoto(5));
  view->SetCursorPos({1, 1});
  ASSERT_TRUE(view->BookmarkGoto(12));
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{3, 3}));
  EXPECT_FALSE(view->Folds()[1].Elided) << "going to the bookmark unfolds the fold around it";

  auto elide = Supports<IOTAElideActions>(std::shared_ptr<IOTAEditView>(view));
  ASSERT_TRUE(elide);
  // The caret is back on row 3, inside both folds, and the smaller one from row 2 to 4 is taken.
  elide->ElideNearestBlock();
  EXPECT_FALSE(view->Folds()[0].Elided);
  EXPECT_TRUE(view->Folds()[1].Elided) << "the innermost fold at the caret";
  elide->UnElideAllBlocks();
  EXPECT_FALSE(view->Folds()[1].Elided);
}

TEST_F(EditViewTest, TheTopRowFollowsScrollingAndTheCaret) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "row\r\n";
  const auto buffer = OpenBuffer("Scroll.pas", text);
  const auto view = buffer->TopView();
  view->SetViewSize({80, 20});
  view->SetCursorPos({1, 50});
  view->MoveViewToCursor();
  // The view scrolls just far enough to show the caret on its last row: 50 - 20 + 1 = 31.
  EXPECT_EQ(view->GetTopPos().Line, 31);
  view->MoveViewToCursor();
  EXPECT_EQ(view->GetTopPos().Line, 31) << "a shown caret scrolls nothing";
  view->Scroll(-40, 0);
  // 31 - 40 would be -9; the top row stops at 1.
  EXPECT_EQ(view->GetTopPos().Line, 1);
  view->Scroll(1000, 2);
  // The 100 breaks leave an empty row 101 behind them, and scrolling stops with that row on top.
  // The column moves from 1 to 3.
  EXPECT_EQ(view->GetTopPos(), (TOTAEditPos{3, 101}));
  view->MoveCursorToView();
  EXPECT_EQ(view->GetCursorPos().Line, 101);
  view->Center(50, 1);
  // Half of the 20 rows go above the centred row: 50 - 10 = 40.
  EXPECT_EQ(view->GetTopPos().Line, 40);
  view->Paint();
  view->Paint();
  EXPECT_EQ(view->PaintCount(), 2);
}

TEST_F(EditViewTest, TheViewsActionsClosePagesAndShowTheInspector) {
  const auto buffer = OpenBuffer("Page.pas", "x");
  std::shared_ptr<IOTAEditView> view = buffer->TopView();
  Supports<IOTAEditViewActions>(view)->ShowInspector();
  EXPECT_EQ(host->InspectorShown(), 1);
  // Makes the buffer modified, so that closing the page has to ask.
  buffer->Change("changed");
  host->SetPromptHandler([](const String&) { return TPromptAnswer::Cancel; });
  Supports<IOTAEditActions>(view)->ClosePage();
  EXPECT_FALSE(buffer->IsClosed()) << "Cancel keeps the modified page";
  host->SetPromptHandler([](const String&) { return TPromptAnswer::No; });
  Supports<IOTAEditActions>(view)->ClosePage();
  EXPECT_TRUE(buffer->IsClosed());
  // The test still holds the view after its buffer has closed, so the view must answer null here.
  EXPECT_EQ(view->GetBuffer(), nullptr);
  EXPECT_TRUE(host->Modules().empty());
}

}  // namespace
}  // namespace qor::host::test

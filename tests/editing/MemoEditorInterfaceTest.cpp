// The editor view of a memo: lines and their clipping, the caret and the
// selection through the character offsets, whole-line selections, scrolling
// and the caret's screen point, and the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/views/MemoEditorInterface.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

class MemoEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clipboard().SetBackend(nullptr);
    form_ = CreateForm<TForm>(&app_);
    form_->SetBounds(100, 50, 400, 300);
    memo_ = test::Make<TMemo>(form_, form_, u"Memo", 10, 20, 300, 4 + 5 * TCanvas::kLineHeight);
    // Ten lines "line0" .. "line9"; line 4 holds two words.
    String text;
    for (int i = 0; i < 10; ++i) text += (i == 4 ? u"  alpha beta" : u"line" + FromUtf8(std::to_string(i))) + u"\r\n";
    memo_->SetText(text);
  }
  void TearDown() override { Clipboard().SetBackend(nullptr); }

  TApplication app_;
  TForm* form_ = nullptr;
  TMemo* memo_ = nullptr;
};

TEST_F(MemoEditorTest, LinesTextIsClipped) {
  TMemoEditorInterface editor(*memo_);
  EXPECT_EQ(&editor.Lines(), &memo_->Lines());
  String text;
  editor.GetLinesText(3, 100, text);
  EXPECT_EQ(text, u"line3\r\n  alpha beta\r\nline5\r\nline6\r\nline7\r\nline8\r\nline9");
  editor.GetLinesText(12, 20, text);
  EXPECT_EQ(text, u"");
  editor.GetLinesText(5, 4, text);
  EXPECT_EQ(text, u"");
  editor.GetLinesText(9, 9, text);
  EXPECT_EQ(text, u"line9");
  editor.GetText(text);
  EXPECT_EQ(text, memo_->Text());
}

TEST_F(MemoEditorTest, CaretAndGotoPos) {
  TMemoEditorInterface editor(*memo_);
  struct Case {
    int line, index;
    int expectedLine, expectedIndex;
  };
  const Case cases[] = {
      {2, 3, 2, 3},  {3, 50, 3, 5},   // beyond a line of 5 characters: its end
      {4, -2, 4, 0},                  // before the start: the start
      {0, 0, 0, 0},  {40, 1, 10, 0},  // below the text: its end (the empty line after the last break)
      {-3, 4, 0, 0},                  // above it: the start
  };
  for (const Case& c : cases) {
    editor.GotoPos(c.line, c.index);
    int line = -1;
    int index = -1;
    ASSERT_TRUE(editor.GetCursorPos(line, index)) << c.line;
    EXPECT_EQ(line, c.expectedLine) << c.line << "/" << c.index;
    EXPECT_EQ(index, c.expectedIndex) << c.line << "/" << c.index;
    int column = -1;
    EXPECT_TRUE(editor.GetCursorEditPos(line, column));
    EXPECT_EQ(column, c.expectedIndex);
    EXPECT_FALSE(editor.HasSelection());
  }
}

TEST_F(MemoEditorTest, SelectionsRoundTripThroughTheOffsets) {
  TMemoEditorInterface editor(*memo_);
  // From (Left 4, line 2) to (Right 0, line 5): no character of line 5.
  ASSERT_TRUE(editor.SelectRange(TRect{4, 2, 0, 5}));
  TRect rect;
  ASSERT_TRUE(editor.GetSelection(rect));
  EXPECT_EQ(rect, (TRect{4, 2, 0, 5}));
  EXPECT_EQ(memo_->SelText(), u"2\r\nline3\r\n  alpha beta\r\n");
  // Reversed corners are normalised; positions are kept within their lines.
  ASSERT_TRUE(editor.SelectEditRange(TRect{99, 7, 1, 6}));
  ASSERT_TRUE(editor.GetSelectionEditRect(rect));
  EXPECT_EQ(rect, (TRect{1, 6, 5, 7}));
  EXPECT_EQ(memo_->SelText(), u"ine6\r\nline7");
  // Whole lines; one line alone.
  editor.SelectLines(1, 3);
  EXPECT_EQ(memo_->SelText(), u"line1\r\nline2\r\nline3");
  editor.SelectLines(4, 4);
  EXPECT_EQ(memo_->SelText(), u"  alpha beta");
  String text;
  editor.GetSelectedTextOrWord(text);
  EXPECT_EQ(text, u"  alpha beta");
  // Without a selection: the word at the caret.
  editor.GotoPos(4, 9);
  editor.GetSelectedTextOrWord(text);
  EXPECT_EQ(text, u"beta");
  editor.GotoPos(4, 0);
  editor.GetSelectedTextOrWord(text);
  EXPECT_EQ(text, u"alpha");
}

TEST_F(MemoEditorTest, ScrollingAndTheCentreFlag) {
  TMemoEditorInterface editor(*memo_);
  ASSERT_EQ(memo_->VisibleLineCount(), 5);
  editor.GotoPosAndTop(3, 5, 2);
  EXPECT_EQ(memo_->TopLine(), 3);
  editor.GotoPosAndTop(0, 8, 0);  // the caret is scrolled into view after the top is set
  EXPECT_EQ(memo_->TopLine(), 4);
  editor.GotoPosCentered(0, 6, 0);
  EXPECT_EQ(memo_->TopLine(), 4);  // 6 - 5 / 2
  editor.SelectLinesAndTop(1, 2, 0);
  EXPECT_EQ(memo_->TopLine(), 0);
  editor.SelectLinesAndTop(7, 8, 6);
  EXPECT_EQ(memo_->TopLine(), 6);
  // The base's EnsureCursorVisible puts the caret line three below the top.
  editor.GotoPos(9, 0);
  editor.EnsureCursorVisible();
  EXPECT_EQ(memo_->TopLine(), 6);
}

TEST_F(MemoEditorTest, CaretScreenPointIsJustBelowTheCaretLine) {
  TMemoEditorInterface editor(*memo_);
  const TPoint origin = memo_->ClientToScreen(TPoint{0, 0});
  struct Case {
    int line, index;
    TPoint client;
  };
  const Case cases[] = {
      {0, 0, {2, TCanvas::kLineHeight + 1}},
      {2, 3, {3 * TCanvas::kCharWidth + 2, 3 * TCanvas::kLineHeight + 1}},
      // far below the lines in view: kept within the client area
      {9, 0, {2, memo_->ClientHeight()}},
  };
  for (const Case& c : cases) {
    editor.GotoPos(c.line, c.index);
    TPoint point;
    ASSERT_TRUE(editor.GetCaretScreenPoint(point));
    EXPECT_EQ(point, (TPoint{origin.X + c.client.X, origin.Y + c.client.Y})) << c.line;
  }
}

TEST_F(MemoEditorTest, ClipboardAndFocus) {
  TMemoEditorInterface editor(*memo_);
  form_->Show();
  editor.SetFocus();
  EXPECT_TRUE(editor.Focused());
  editor.SelectLines(1, 1);
  editor.CopyToClipboard();
  EXPECT_EQ(Clipboard().AsText(), u"line1");
  editor.CutToClipboard();
  EXPECT_EQ(memo_->Lines().Get(1), u"");
  editor.GotoPos(3, 0);
  editor.PasteFromClipboard();
  EXPECT_EQ(memo_->Lines().Get(3), u"line1line3");
  // A hidden control cannot take the focus: nothing happens.
  memo_->SetVisible(false);
  editor.SetFocus();
}

}  // namespace
}  // namespace qor

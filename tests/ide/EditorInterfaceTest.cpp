// The editor interface over the host's edit views: caret and selection in
// character indexes on lines with tabs and multi-byte characters, the
// edit-column variants, selecting lines, the top row, bookmarks, folding,
// clipboard, focus and the one-time report of a failing caret conversion.
#include "ide/views/EditorInterface.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/EditView.h"
#include "ide/addin/Library.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// Line 0 plain, line 1 with a leading tab and characters of 2, 3 and 4
// bytes, line 2 a tab inside, then numbered lines.
std::string Sample(int lines = 40) {
  std::string text = "unit a;\r\n\tcaf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80 x := 1;   \r\nab\tcd\r\n";
  // The number in the text equals the line's zero-based index, so a wrong selection shows by its
  // text which lines it took.
  for (int i = 3; i < lines; ++i) text += "line" + std::to_string(i) + "\r\n";
  return text;
}

class EditorInterfaceTest : public IdeHostFixture {
 protected:
  EditorInterfaceTest() {
    buffer_ = Open("a.pas", Sample());
    view_ = View(buffer_);
    buffer_->Options()->SetTabStops(u"5 9");  // tab width 4
  }
  TOTACharPos CaretCharPos() { return view_->CaretCharPos(); }

  std::shared_ptr<host::THostEditBuffer> buffer_;
  std::shared_ptr<host::THostEditView> view_;
  // Made without a view, it works on the one in front: after another file is opened, it reports
  // that file's name.
  TIDEEditorInterface editor_;
};

TEST_F(EditorInterfaceTest, CaretPositionsAreCharacterIndexesBothWays) {
  // Line 1: "\tcafé €😀 x := 1;": é at 4, € at 6, 😀 at 7 (two units), x at 10.
  struct Case {
    // A zero-based index in UTF-16 units, next to a zero-based byte offset and a one-based visual
    // column. For index 9, the blank after the emoji, that is byte 14 and column 12, since the
    // emoji takes two units and four bytes but one column.
    int index;
    int byteOffset;
    int editColumn;
  } cases[] = {{0, 0, 1}, {1, 1, 5}, {4, 4, 8}, {5, 6, 9}, {6, 7, 10}, {7, 10, 11}, {9, 14, 12}, {10, 15, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    editor_.GotoPos(1, c.index);
    EXPECT_EQ(CaretCharPos(), (TOTACharPos{c.byteOffset, 2}));
    EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{c.editColumn, 2}));
    // Start values that no valid position has, so an output left unset cannot pass.
    int line = -1, index = -1;
    ASSERT_TRUE(editor_.GetCursorPos(line, index));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(index, c.index);
    ASSERT_TRUE(editor_.GetCursorEditPos(line, index));
    EXPECT_EQ(index, c.editColumn - 1);
    // The edit-column twin lands on the same spot.
    editor_.GotoPos(0, 0);
    // The caret has been moved away just before, so the position checked next can come only from
    // this call. Its column is zero-based, hence the minus one.
    editor_.GotoEditPos(1, c.editColumn - 1);
    EXPECT_EQ(CaretCharPos(), (TOTACharPos{c.byteOffset, 2}));
  }
  // A negative line is the first, an index inside the surrogate pair the
  // character after it.
  editor_.GotoPos(-4, 3);
  // The index is still honoured on the corrected line: index 3 is edit column 4.
  EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{4, 1}));
  editor_.GotoPos(1, 8);
  // Index 8 is the second half of the emoji, so the caret goes on to index 9, which is byte 14.
  EXPECT_EQ(CaretCharPos(), (TOTACharPos{14, 2}));
}

TEST_F(EditorInterfaceTest, SelectionsAreCharacterIndexesOrVisualColumns) {
  // The rectangle holds start index, start line, end index and end line, with the end index not
  // included.
  ASSERT_TRUE(editor_.SelectRange(TRect{4, 1, 8, 2}));  // from é on line 1 to past the end of line 2
  TRect rect{};
  ASSERT_TRUE(editor_.GetSelection(rect));
  // "ab\tcd" has five characters, so the end index 8 is cut to 5.
  EXPECT_EQ(rect, (TRect{4, 1, 5, 2})) << "an index past line 2's end ends there";
  ASSERT_TRUE(editor_.SelectRange(TRect{5, 1, 10, 1}));
  ASSERT_TRUE(editor_.GetSelection(rect));
  EXPECT_EQ(rect, (TRect{5, 1, 10, 1}));
  String text;
  editor_.GetSelectedTextOrWord(text);
  // Indexes 5 to 9 are a blank, the euro sign, the two units of the emoji and a blank. The x at
  // index 10 is excluded.
  EXPECT_EQ(text, u" \u20ac\U0001F600 ");
  ASSERT_TRUE(editor_.GetSelectionEditRect(rect));
  // Index 5 is edit column 9 and index 10 is edit column 13, which gives 8 and 12 counted from
  // zero.
  EXPECT_EQ(rect, (TRect{8, 1, 12, 1})) << "visual columns: the tab reaches column 4";
  EXPECT_TRUE(view_->GetBlock()->GetVisible());
  // The edit-column selection on line 2 "ab\tcd": columns 1 .. 5 are "b\tc".
  ASSERT_TRUE(editor_.SelectEditRange(TRect{1, 2, 5, 2}));
  editor_.GetSelectedTextOrWord(text);
  EXPECT_EQ(text, u"b\tc");
  ASSERT_TRUE(editor_.GetSelection(rect));
  EXPECT_EQ(rect, (TRect{1, 2, 4, 2}));
  // Nothing selected: the word at the caret.
  editor_.GotoPos(1, 2);
  // Moving the caret has dropped the selection, so both queries report that there is none while
  // the text query falls back to the word.
  EXPECT_FALSE(editor_.GetSelection(rect));
  EXPECT_FALSE(editor_.GetSelectionEditRect(rect));
  editor_.GetSelectedTextOrWord(text);
  EXPECT_EQ(text, u"caf\u00e9");
}

TEST_F(EditorInterfaceTest, SelectLinesTakesWholeLinesAndPutsTheFirstOnTopKeepingTheBlockStyle) {
  // A column block is set beforehand to show that selecting lines neither depends on the current
  // style nor changes it for good.
  view_->GetBlock()->SetStyle(btColumn);
  editor_.SelectLines(5, 5);
  const auto block = view_->GetBlock();
  EXPECT_EQ(block->GetStartingRow(), 6);
  EXPECT_EQ(block->GetStartingColumn(), 1);
  // The block ends at column 1 of the row after the last line, which is how the line break gets
  // into the selection.
  EXPECT_EQ(block->GetEndingRow(), 7);
  EXPECT_EQ(block->GetEndingColumn(), 1);
  EXPECT_EQ(block->GetStyle(), btColumn) << "the style comes back";
  EXPECT_EQ(view_->GetTopPos().Line, 6);
  // Switched so that the text is read as a run of characters and not as a column block, whose two
  // edges would both be at column 1.
  block->SetStyle(btNonInclusive);
  EXPECT_EQ(ToolsAPIUtils().GetSelectedText(*view_), u"line5\r\n");

  // The last argument is the zero-based top line, so 1 puts row 2 on top.
  editor_.SelectLinesAndTop(3, 4, 1);
  EXPECT_EQ(ToolsAPIUtils().GetSelectedText(*view_), u"line3\r\nline4\r\n");
  EXPECT_EQ(view_->GetTopPos().Line, 2);
  // An extreme top line. Turning it into a one-based row would exceed the range of int, and the
  // view is expected at row 1.
  editor_.SelectLinesAndTop(2, 2, INT_MAX);
  EXPECT_EQ(view_->GetTopPos().Line, 1);
}

TEST_F(EditorInterfaceTest, SelectingTheLastLineTakesItWithoutALineBreakAfterIt) {
  // The text has no final line break, so there is no following row where the block could end. The
  // closing é takes two bytes, which tells an end counted in bytes from one counted in characters.
  buffer_ = Open("b.pas", "first\nsecond\nlast \xc3\xa9");
  view_ = View(buffer_);
  editor_.SelectLines(1, 2);
  EXPECT_EQ(ToolsAPIUtils().GetSelectedText(*view_), u"second\nlast \u00e9");
}

TEST_F(EditorInterfaceTest, GotoPosAndTopNeverLeavesTheCaretOnTheLastVisibleRow) {
  // With ten rows the numbers below are easy to follow. The pair {0, 9} puts the caret on row 10
  // and needs the top at 10 - 10 + 2 = 2, while {2, 5} keeps the requested top, row 3.
  view_->SetViewSize({80, 10});
  for (const auto& [top, line] :
       std::vector<std::pair<int, int>>{{0, 9}, {0, 20}, {30, 39}, {2, 5}, {-3, 0}, {35, 36}}) {
    SCOPED_TRACE(std::to_string(top) + " " + std::to_string(line));
    editor_.GotoPosAndTop(top, line, 0);
    const int caret = view_->GetCursorPos().Line;
    const int first = view_->GetTopPos().Line;
    EXPECT_EQ(caret, line + 1);
    EXPECT_LE(first, caret);
    EXPECT_LE(caret, first + 10 - 2) << "not on the last visible row";
    // The wanted top row, at least 1, is raised when the caret would otherwise be on the last
    // visible row or below it. For {30, 39} that is max(32, 31) = 32.
    EXPECT_EQ(first, std::max(caret - 10 + 2, top <= 0 ? 1 : top + 1));
  }
  // Centred: the top line is at most line - height / 2.
  {
    // The flag holds only within this block, so the call after it runs without centring again.
    TCenterFlagScope centre(true);
    editor_.GotoPosAndTop(20, 25, 0);
    // Half the height is 5, so the top line is min(20, 25 - 5) = 20, which is row 21.
    EXPECT_EQ(view_->GetTopPos().Line, 21);
    editor_.GotoPosAndTop(15, 25, 0);
    EXPECT_EQ(view_->GetTopPos().Line, 18) << "min(15, 20) + 1, at least 26 - 10 + 2";
  }
  editor_.GotoEditPosAndTop(0, -5, 4);
  // The negative line becomes the first, while the zero-based column 4 is kept as edit column 5.
  EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{5, 1}));
}

TEST_F(EditorInterfaceTest, BookmarksOnlyZeroToNine) {
  editor_.SetBookmark(1, 5, 3);
  // Bookmarks are stored as byte positions: index 5 comes after the two-byte é and is therefore
  // byte 6.
  EXPECT_EQ(view_->GetBookmarkPos(3), (TOTACharPos{6, 2}));
  for (const int id : {10, -1, 12}) {
    editor_.SetBookmark(2, 1, id);
    EXPECT_EQ(view_->GetBookmarkPos(id).Line, 0) << id;
  }
  // GotoBookmark scrolls by rows.
  view_->SetViewSize({80, 10});
  view_->SetTopPos({1, 5});
  editor_.GotoBookmark(3);
  // The argument is a number of rows and not a bookmark's id: the top goes from 5 to 8, although
  // bookmark 3 was set on row 2.
  EXPECT_EQ(view_->GetTopPos().Line, 8);
  editor_.GotoBookmark(-20);
  // Scrolling up by more rows than there are stops at row 1.
  EXPECT_EQ(view_->GetTopPos().Line, 1);
}

// Makes the two questions about unfolding answerable by the test, so each way can be switched on
// separately. Both start as false.
class UnfoldingEditor : public TIDEEditorInterface {
 public:
  bool UnElideAtCursor() override { return atCursor; }
  bool UnElideModule() override { return module; }
  bool atCursor = false;
  bool module = false;
};

TEST_F(EditorInterfaceTest, CaretMovesUnfoldTheModuleOrTheBlockAroundTheCaretWhenAsked) {
  // Gives one letter for each fold, E for a closed and o for an open one, so the state of the
  // whole view is a single string.
  const auto folds = [&] {
    std::string s;
    for (const host::TFold& f : view_->Folds()) s += f.Elided ? 'E' : 'o';
    return s;
  };
  // The first two folds are nested around row 6 and the third lies apart, which tells unfolding at
  // the caret from unfolding the module.
  view_->AddFold(3, 10, true);
  view_->AddFold(5, 7, true);
  view_->AddFold(20, 30, true);
  UnfoldingEditor editor;
  editor.GotoPos(5, 0);
  EXPECT_EQ(folds(), "EEE") << "neither wanted";
  editor.atCursor = true;
  editor.GotoPos(5, 0);
  EXPECT_EQ(folds(), "ooE") << "the folds around row 6";
  EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{1, 6}));
  editor.atCursor = false;
  editor.module = true;
  ASSERT_TRUE(editor.SelectRange(TRect{0, 1, 2, 1}));
  EXPECT_EQ(folds(), "ooo");
  // Row 6 is where the caret stood before the selection was made, and this bookmark keeps that
  // place.
  EXPECT_EQ(view_->GetBookmarkPos(kUnElideBookmark), (TOTACharPos{0, 6}));
}

TEST_F(EditorInterfaceTest, CursorPastLineText) {
  // Line 1 ends in "1;" and three blanks; line 2 is "ab\tcd".
  const int end = static_cast<int>(FromUtf8("\tcaf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80 x := 1;").size());
  struct Case {
    int line, index;
    bool past;
  } cases[] = {{1, 0, false},      {1, end - 1, false}, {1, end, false}, {1, end + 1, true},
               {1, end + 3, true}, {2, 5, false},       {3, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.index));
    editor_.GotoPos(c.line, c.index);
    EXPECT_EQ(editor_.IsCursorPastLineText(), c.past);
  }
  // Virtual space beyond the end of line 2.
  view_->SetCursorPos({20, 3});
  // The text of that line ends at column 6, so column 20 has no character under it.
  EXPECT_TRUE(editor_.IsCursorPastLineText());
}

TEST_F(EditorInterfaceTest, TextLinesFileNameAndOptions) {
  String text;
  editor_.GetText(text);
  EXPECT_EQ(text, FromUtf8(Sample()));
  // Both line numbers are zero-based and inclusive, and the last line comes with its line break.
  editor_.GetLinesText(2, 3, text);
  EXPECT_EQ(text, u"ab\tcd\r\nline3\r\n");
  editor_.GetFileName(text);
  EXPECT_EQ(text, buffer_->FileName());
  buffer_->Options()->SetBlockIndent(3);
  buffer_->Options()->SetUseTabCharacter(true);
  // The font comes from the environment options and the indent from the buffer's, so both sources
  // have to be filled before the call.
  host_->EnvironmentOptions()->SetOptionValue(u"EditorFont", String(u"Courier New"));
  host_->EnvironmentOptions()->SetOptionValue(u"FontSize", std::int64_t{13});
  TEditorInterfaceOptions options;
  // Set by the caller and expected back unchanged, so a value that the call does not supply keeps
  // its default.
  options.RightMargin = 77;
  ASSERT_TRUE(editor_.GetEditorOptions(kEditorLanguagePascal, options));
  EXPECT_EQ(options.BlockIndent, 3);
  EXPECT_TRUE(options.UseTabs);
  EXPECT_EQ(options.FontName, u"Courier New");
  EXPECT_EQ(options.FontSize, 13);
  EXPECT_EQ(options.RightMargin, 77);
}

TEST_F(EditorInterfaceTest, ClipboardCutCopyAndPasteGoThroughTheBlock) {
  ASSERT_TRUE(editor_.SelectRange(TRect{6, 1, 9, 1}));  // "€😀"
  editor_.CopyToClipboard();
  EXPECT_EQ(Clipboard().AsText(), u"\u20ac\U0001F600");
  // Leaves a selection for the paste to replace. The tab after it must survive, as the expected
  // line shows.
  ASSERT_TRUE(editor_.SelectRange(TRect{0, 2, 2, 2}));  // "ab"
  editor_.PasteFromClipboard();
  String line;
  editor_.GetLinesText(2, 2, line);
  EXPECT_EQ(line, u"\u20ac\U0001F600\tcd\r\n");
  ASSERT_TRUE(editor_.SelectRange(TRect{0, 0, 5, 0}));
  // Read before the cut, to prove that the view is repainted after the text has changed.
  const int paints = view_->PaintCount();
  editor_.CutToClipboard();
  EXPECT_EQ(Clipboard().AsText(), u"unit ");
  editor_.GetLinesText(0, 0, line);
  EXPECT_EQ(line, u"a;\r\n");
  EXPECT_GT(view_->PaintCount(), paints);
}

TEST_F(EditorInterfaceTest, OpenFileAndClosePage) {
  Write("other.pas", "unit other;\n");
  EXPECT_TRUE(editor_.OpenFile(host_->Files().Resolve(u"other.pas")));
  String name;
  editor_.GetFileName(name);
  EXPECT_EQ(ExtractFileName(name), u"other.pas");
  // The failed attempt must leave other.pas in front, because the action below closes the page
  // that is shown.
  EXPECT_FALSE(editor_.OpenFile(host_->Files().Resolve(u"missing.pas")));
  editor_.ExecuteViewAction();
  EXPECT_EQ(host_->FindModule(u"other.pas"), nullptr) << "its page was closed";
  editor_.GetFileName(name);
  EXPECT_EQ(ExtractFileName(name), u"a.pas");
}

TEST_F(EditorInterfaceTest, SetFocusPressesEscOnceInTheFocusedEditorUnlessAModifierIsDown) {
  // Records the keys that reach the editor control, so a simulated Esc can be counted.
  std::vector<TWord> keys;
  host::TEditControl* editor = shell_->EditWindow().Editor();
  editor->OnKeyDown = [&](TObject*, TWord& key, TShiftState) { keys.push_back(key); };
  editor_.SetFocus();
  EXPECT_TRUE(editor_.Focused());
  EXPECT_EQ(keys, std::vector<TWord>{VK_ESCAPE});
  {
    // Holds Shift down for this block only and lets it go at the closing brace.
    TKeyDownScope shift(VK_SHIFT, ssShift);
    editor_.SetFocus();
  }
  EXPECT_EQ(keys.size(), 1u) << "not with Shift down";
  // Another control has the focus: no Esc for the editor.
  shell_->EditWindow().SearchTextBox()->SetFocus();
  EXPECT_FALSE(editor_.Focused());
  editor_.SetFocus();
  // The editor did not have the focus when the call was made, so the count stays at the one Esc
  // from the start.
  EXPECT_EQ(keys.size(), 1u);
  // ShowWithoutFocus leaves the focus where it was.
  editor_.ShowWithoutFocus();
  EXPECT_EQ(Screen()->ActiveControl(), shell_->EditWindow().SearchTextBox());
}

TEST_F(EditorInterfaceTest, TheCaretScreenPointIsJustBelowTheCaretInsideTheEditor) {
  host::TEditControl* control = shell_->EditWindow().Editor();
  // The size is fixed so that column 4 lies well inside the control, while column 2000 further
  // down lies outside it.
  control->SetClientWidth(600);
  control->SetClientHeight(400);
  view_->SetTopPos({1, 1});
  editor_.GotoPos(2, 3);  // "ab\tcd": index 3 is visual column 4, row 3
  TPoint point;
  ASSERT_TRUE(editor_.GetCaretScreenPoint(point));
  // The point is 4 cells to the right plus 2 pixels. Row 3 is two rows below the top row, and one
  // more text height leads to its lower edge.
  const TPoint client{4 * control->CharWidth() + 2, 2 * control->TextHeight() + control->TextHeight()};
  EXPECT_EQ(point, control->ClientToScreen(client));
  // Far right: kept inside the control.
  view_->SetCursorPos({2000, 3});
  ASSERT_TRUE(editor_.GetCaretScreenPoint(point));
  EXPECT_EQ(point.X, control->ClientToScreen({control->ClientWidth(), 0}).X);
  TIDEViewInterface none(nullptr);
  EXPECT_FALSE(none.GetCaretScreenPoint(point));
}

// A view whose conversion of the caret fails.
class TFailingView final : public IOTAEditView {
 public:
  // Shares ownership of the real view and passes the calls on to it, so that a failure can come
  // only from the conversion.
  explicit TFailingView(std::shared_ptr<IOTAEditView> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<IOTAEditBuffer> GetBuffer() override { return inner_->GetBuffer(); }
  TOTAEditPos GetCursorPos() override { return inner_->GetCursorPos(); }
  void SetCursorPos(const TOTAEditPos& pos) override { inner_->SetCursorPos(pos); }
  TOTAEditPos GetTopPos() override { return inner_->GetTopPos(); }
  void SetTopPos(const TOTAEditPos& pos) override { inner_->SetTopPos(pos); }
  TOTASize GetViewSize() override { return inner_->GetViewSize(); }
  std::shared_ptr<IOTAEditBlock> GetBlock() override { return inner_->GetBlock(); }
  std::shared_ptr<IOTAEditPosition> GetPosition() override { return inner_->GetPosition(); }
  void ConvertPos(bool, TOTAEditPos&, TOTACharPos&) override { throw Exception(u"no conversion"); }
  int CharPosToPos(const TOTACharPos& pos) override { return inner_->CharPosToPos(pos); }
  TOTACharPos PosToCharPos(int pos) override { return inner_->PosToCharPos(pos); }
  void Scroll(int rows, int cols) override { inner_->Scroll(rows, cols); }
  void MoveViewToCursor() override { inner_->MoveViewToCursor(); }
  void MoveCursorToView() override { inner_->MoveCursorToView(); }
  void Center(int row, int col) override { inner_->Center(row, col); }
  void Paint() override { inner_->Paint(); }
  void BookmarkRecord(int id) override { inner_->BookmarkRecord(id); }
  bool BookmarkGoto(int id) override { return inner_->BookmarkGoto(id); }
  TOTACharPos GetBookmarkPos(int id) override { return inner_->GetBookmarkPos(id); }

 private:
  std::shared_ptr<IOTAEditView> inner_;
};

TEST_F(EditorInterfaceTest, AFailingCaretConversionIsReportedOnceAndAnswersFalse) {
  InitializeLibrary();  // its message server writes to the message view
  // The clean-up runs when the scope is left, also if an assertion ends the test early.
  ScopeExit finalize([] { FinalizeLibrary(); });
  // Row 3 and column 7, which the report names in the order row, then column.
  view_->SetCursorPos({7, 3});
  TIDEViewInterface editor(std::make_shared<TFailingView>(view_));
  const auto reports = [&] {
    int n = 0;
    for (const auto& record : host_->Messages().Records())
      n += record.Text == u"Caught exception in EditorInterface.InternalGetCursorPos. EditPos (3:7)" ? 1 : 0;
    return n;
  };
  int line = 0, index = 0;
  EXPECT_FALSE(editor.GetCursorPos(line, index));
  EXPECT_TRUE(editor.CursorExceptionReported());
  // The second attempt goes through another method and fails the same way, but the flag set by the
  // first keeps it from adding a message.
  EXPECT_FALSE(editor.GetCursorPosEx(line, index));
  EXPECT_EQ(reports(), 1);
  // A caret that cannot be read leaves the view where it is.
  const TOTAEditPos top = view_->GetTopPos();
  editor.EnsureCursorVisible();
  EXPECT_EQ(view_->GetTopPos(), top);
}

TEST_F(EditorInterfaceTest, WithoutAViewNothingHappens) {
  TIDEViewInterface editor(nullptr);
  int line = 5, index = 5;
  EXPECT_FALSE(editor.GetCursorPos(line, index));
  EXPECT_FALSE(editor.GetCursorEditPos(line, index));
  // Filled with values although GetSelection has nothing to report, and then reused as a plausible
  // range for SelectRange.
  TRect rect{1, 2, 3, 4};
  EXPECT_FALSE(editor.GetSelection(rect));
  EXPECT_FALSE(editor.SelectRange(rect));
  EXPECT_FALSE(editor.IsCursorPastLineText());
  // Not empty beforehand, so the check shows that GetText clears its output even without a view.
  String text = u"x";
  editor.GetText(text);
  EXPECT_EQ(text, u"");
  editor.GotoPos(3, 3);
  editor.SelectLines(1, 2);
  editor.GotoPosAndTop(1, 2, 3);
  editor.SetBookmark(1, 1, 1);
  // The fixture's own view is still open. Its caret at the start shows that an interface given a
  // null view does not fall back to the one in front.
  EXPECT_EQ(view_->GetCursorPos(), (TOTAEditPos{1, 1}));
  TEditorInterfaceOptions options;
  EXPECT_FALSE(editor.GetEditorOptions(kEditorLanguagePascal, options));
}

}  // namespace
}  // namespace qor::test

// The identifier search's popups: which matches the match list shows around
// the current one, the hint's and the list's texts at the boundaries, the
// window kept inside the work area, and the "Find Identifier" dialog's
// filter, its keys and its refusal of a text that is no identifier; the
// popups closed by work elsewhere, the list's size and place, and its state
// kept for the next list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/views/EditorInterfaces.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tools/search/IdentifierSearchPopups.h"

namespace qor::test {
namespace {

// The range holds up to 2 * size + 1 matches around the current one. Near an end it slides inward
// instead of shrinking: size 2 at index 8 of 10 would span 6 to 10, so it becomes 5 to 9. It
// shrinks only when there are fewer matches than that, as with size 5 over 4 matches, which gives
// 0 to 3.
TEST(MatchContextRangeTest, TheCurrentMatchWithItsNeighbours) {
  struct Case {
    int size, count, index, first, last;
  };
  const Case cases[] = {
      {2, 10, 0, 0, 4}, {2, 10, 1, 0, 4}, {2, 10, 5, 3, 7}, {2, 10, 8, 5, 9}, {2, 10, 9, 5, 9},
      {2, 3, 0, 0, 2},  {2, 3, 2, 0, 2},  {2, 5, 4, 0, 4},  {5, 4, 1, 0, 3},  {1, 10, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.count) + " " + std::to_string(c.index));
    // No case expects -9, so an output the function leaves unwritten fails the comparison.
    int first = -9;
    int last = -9;
    ASSERT_TRUE(MatchContextRange(c.size, c.count, c.index, first, last));
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  int first = 0;
  int last = 0;
  EXPECT_FALSE(MatchContextRange(0, 10, 3, first, last)) << "ContextSize 0 shows no list";
  EXPECT_FALSE(MatchContextRange(2, 10, -1, first, last)) << "no current match";
  EXPECT_FALSE(MatchContextRange(2, 0, 0, first, last));
}

// The second argument is the zero-based index, shown plus one: 2 of 7 reads "3 of 7". The last one
// picks the note: 0 for none, 1 for the first match, 2 for the last.
TEST(SearchFeedbackTextTest, TheBoundariesNameTheirNote) {
  EXPECT_EQ(SearchHintText(u"Count", 2, 7, 0), u"@Find identifier|Search: Count\r\nOccurence 3 of 7");
  EXPECT_EQ(SearchHintText(u"Count", 0, 7, 1),
            u"@Find identifier|Search: Count\r\nOccurence 1 of 7\r\n\r\nFirst match - no further matches found");
  EXPECT_EQ(SearchHintText(u"Count", 6, 7, 2),
            u"@Find identifier|Search: Count\r\nOccurence 7 of 7\r\n\r\nLast match - no further matches found");
  // Here a boundary note replaces the count, while the hint text keeps the count and adds the note
  // below it.
  EXPECT_EQ(OccurrencesText(2, 7, 0), u"3 of 7");
  EXPECT_EQ(OccurrencesText(0, 7, 1), u"First match - no further matches found");
  EXPECT_EQ(OccurrencesText(6, 7, 2), u"Last match - no further matches found");
}

TEST(PlaceInWorkAreaTest, RightAndBottomFirstThenLeftAndTop) {
  const TRect area{0, 0, 800, 600};
  struct Case {
    TPoint anchor;
    int width, height;
    TPoint placed;
  };
  // The second case would end at 900 and 650, so it moves back to 600 and 500. The last is larger
  // than the area: fitting its right and bottom edges gives -100 and -100, and the later left and
  // top correction brings it to 0, 0. With the two corrections swapped, the window's top left
  // corner would end up outside the area.
  const Case cases[] = {
      {{100, 100}, 200, 100, {100, 100}},
      {{700, 550}, 200, 100, {600, 500}},
      {{-20, -5}, 200, 100, {0, 0}},
      {{100, 100}, 900, 700, {0, 0}},
  };
  for (const Case& c : cases) {
    const TPoint placed = PlaceInWorkArea(c.anchor, c.width, c.height, area);
    EXPECT_EQ(placed.X, c.placed.X) << c.anchor.X;
    EXPECT_EQ(placed.Y, c.placed.Y) << c.anchor.Y;
  }
}

TEST(FilterIdentifiersTest, ContainingTheTextTheFirstBeginningWithItSelected) {
  TStringList all;
  all.SetText(u"Create\r\nFCount\r\nCount\r\ncounter\r\nDestroy\r\n");
  std::vector<String> shown;
  // The odd start value shows that a filter without a selection really writes -1.
  int selected = 7;
  FilterIdentifiers(all, u"  ", shown, selected);
  EXPECT_EQ(shown.size(), 5u);
  EXPECT_EQ(selected, -1);
  // "FCount" contains the text but does not begin with it, so the selection skips to "Count" at
  // index 1. The three rows replace the five of the call before and keep the order of the source
  // list.
  FilterIdentifiers(all, u"count", shown, selected);
  EXPECT_EQ(shown, (std::vector<String>{u"FCount", u"Count", u"counter"}));
  EXPECT_EQ(selected, 1);
  // All three names contain "ount" but none begins with it, so the rows stay and nothing is
  // selected.
  FilterIdentifiers(all, u"ount", shown, selected);
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(selected, -1);
}

TEST(IsSearchIdentifierTest, NoDigitFirst) {
  for (const auto& [text, valid] : std::vector<std::pair<String, bool>>{
           {u"1abc", false}, {u"_abc", true}, {u"abc1", true}, {u"", false}, {u"a-b", false}}) {
    EXPECT_EQ(IsSearchIdentifier(text), valid) << ToUtf8(text);
  }
}

class CustomFindDialogTest : public testing::Test {
 protected:
  // The loop and the application are members, so both exist before this body starts the timers.
  // The destructor body likewise ends the timers while both are still alive.
  CustomFindDialogTest() { InitializeTimers(); }
  ~CustomFindDialogTest() override { FinalizeTimers(); }
  TMainLoop loop_;
  TApplication application_;
};

TEST_F(CustomFindDialogTest, RefusesADigitFirstAndTakesTheDirection) {
  TStringList identifiers;
  identifiers.SetText(u"Count\r\nFCount\r\n_abc\r\n");
  String text;
  bool forward = true;
  // The steps must be in place before the call, which returns only once the dialog has been
  // answered. The first OK is refused with the expected message and leaves the dialog open, so the
  // same run can correct the text and press OK again.
  TScriptedDriver driver(
      u"type FindEdit 1abc\n"
      u"click OKBtn\n"
      u"expect Search text \"1abc\" is not a valid identifier\n"
      u"type FindEdit _abc\n"
      u"choose DirectionGroup &Backward\n"
      u"click OKBtn\n");
  ASSERT_TRUE(ExecuteCustomFindDialog(identifiers, text, forward));
  EXPECT_EQ(text, u"_abc");
  EXPECT_FALSE(forward);
}

TEST_F(CustomFindDialogTest, DownMovesIntoTheFilteredListAndCopiesTheEntry) {
  TStringList identifiers;
  identifiers.SetText(u"Create\r\nFCount\r\nCount\r\n");
  String text;
  bool forward = false;
  // The filter drops "Create" and selects nothing, since neither remaining name begins with
  // "ount". The first Down reaches "FCount" and the second "Count". The direction starts as false
  // and comes back true, so the dialog sets it to forward when the user chooses none.
  TScriptedDriver driver(u"type FindEdit ount\nkey Down\nkey Down\nclick OKBtn\n");
  ASSERT_TRUE(ExecuteCustomFindDialog(identifiers, text, forward));
  EXPECT_EQ(text, u"Count");
  EXPECT_TRUE(forward);
}

TEST_F(CustomFindDialogTest, CancelAnswersFalse) {
  TStringList identifiers;
  identifiers.SetText(u"Count\r\n");
  // Cancelling does not keep the caller's text: the "x" comes back empty, so a caller must not
  // rely on its old value after a false answer.
  String text = u"x";
  bool forward = true;
  TScriptedDriver driver(u"click CancelBtn\n");
  EXPECT_FALSE(ExecuteCustomFindDialog(identifiers, text, forward));
  EXPECT_EQ(text, u"");
}

// An editor over lines with a caret that the search moves.
class CaretEditor : public TStringsEditorInterface {
 public:
  explicit CaretEditor(TStrings& lines) : TStringsEditorInterface(lines) {}
  bool GetCursorPos(int& line, int& charIndex) override {
    line = line_;
    charIndex = column_;
    return true;
  }
  void GotoPos(int line, int charIndex) override {
    line_ = line;
    column_ = charIndex;
  }
  // Selections are accepted but not kept; only GotoPos moves the caret.
  bool SelectRange(const TRect&) override { return true; }
  // Both positions count from zero, while the match list shows line numbers from one.
  int line_ = 0;
  int column_ = 0;
};

class MatchListTest : public CustomFindDialogTest {
 protected:
  MatchListTest() {
    IdentifierSearchOptions().SetContextSize(1);
    // Each line holds "Count" at columns 2 and 11, which makes 12 matches. The caret at 2, 2
    // stands on the first one of the third line, the match with index 4.
    for (int i = 0; i < 6; ++i) lines_.Add(u"  Count := Count + " + IntToStr(i) + u";");
    editor_.GotoPos(2, 2);
  }
  // This body runs before the members and the base class go, so the popups are finalized while the
  // editor, the application and the timers still exist. The stored form states are cleared after
  // that, so that no place or collapsed state reaches the next test.
  ~MatchListTest() override {
    FinalizeIdentifierSearchPopups();
    DoneIdentifierSearch();
    FormStateStore().States().Clear();
  }
  // A button on a form of its own, for the user's work elsewhere.
  TButton& Elsewhere() {
    // The form is built on the first call only; later calls return the same button. The button is
    // created with the form as its owner, so the fixture keeps just a plain pointer to it.
    if (!elsewhere_) {
      elsewhere_.reset(CreateForm<TForm>(nullptr));
      elsewhere_->SetBounds(600, 400, 200, 100);
      button_ = new TButton(elsewhere_.get());
      button_->SetParent(elsewhere_.get());
      button_->SetBounds(10, 10, 75, 25);
      elsewhere_->Show();
    }
    return *button_;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    TListView& list = *IdentFindMatchForm().ListView;
    for (int i = 0; i < list.ItemCount(); ++i) {
      const TListItem& item = list.Item(i);
      rows.push_back(ToUtf8(item.Caption + u" " + item.SubItems.at(0)) + (item.ImageIndex == 0 ? " *" : ""));
    }
    return rows;
  }

  TStringList lines_;
  CaretEditor editor_{lines_};
  std::unique_ptr<TForm> elsewhere_;
  TButton* button_ = nullptr;
};

TEST_F(MatchListTest, TheCurrentMatchWithOneNeighbourOnEachSideAndTheMenuCollapsesThem) {
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  // Two occurrences a line: from the first of line 3 to the second.
  ASSERT_EQ(searcher.Index(), 5);
  TIdentFindMatchForm& form = IdentFindMatchForm();
  form.ShowFor(searcher, TPoint{10, 10});
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(form.OccurencesLbl->Caption(), u"6 of 12");
  // Context size 1 around index 5 gives the indexes 4 to 6, shown as matches 5 to 7.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"5 3", "6 3 *", "7 4"}));
  EXPECT_TRUE(form.ListView->Visible());
  TScriptedDriver driver(u"popup Show context\n");
  form.Popup->Popup(0, 0);
  EXPECT_TRUE(form.ContextCollapsed());
  EXPECT_FALSE(form.ListView->Visible());
  // Plain text and case sensitivity are the search's options.
  const bool caseSensitive = IdentifierSearchOptions().CaseSensitive();
  // The driver answers one popup per step, so each further Popup call needs its step added first.
  driver.Add(u"popup Case sensitive search\n");
  form.Popup->Popup(0, 0);
  EXPECT_NE(IdentifierSearchOptions().CaseSensitive(), caseSensitive);
  driver.Add(u"popup Close window\n");
  form.Popup->Popup(0, 0);
  EXPECT_FALSE(form.Visible());
}

TEST_F(MatchListTest, ClickingARowSelectsItsMatchThroughTheContext) {
  std::vector<std::string> shown;
  class Recording : public TNullIdentifierSearchContext {
   public:
    // The context is handed over to the search, so it writes into a vector of the test, which can
    // then be read without keeping the context.
    explicit Recording(std::vector<std::string>& out) : out_(out) {}
    void ShowMatch(TObject*, int line, int length, int column) override {
      out_.push_back(std::to_string(line) + " " + std::to_string(length) + " " + std::to_string(column));
    }
    std::vector<std::string>& out_;
  };
  SetIdentifierSearchContext(std::make_shared<Recording>(shown));
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  TIdentFindMatchForm& form = IdentFindMatchForm();
  form.ShowFor(searcher, TPoint{10, 10});
  EXPECT_TRUE(shown.empty()) << "showing the list selects nothing";
  form.ListView->SetItemIndex(2);
  EXPECT_EQ(shown, (std::vector<std::string>{"3 5 2"})) << "the first occurrence of line 4";
  EXPECT_FALSE(form.Visible());
}

TEST_F(MatchListTest, AClickElsewhereClosesTheListAndTheNextListStartsFromItsState) {
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  TIdentFindMatchForm& form = IdentFindMatchForm();
  form.ShowFor(searcher, TPoint{120, 80});
  ASSERT_TRUE(form.Visible());
  TScriptedDriver driver(u"popup Show context headers\n");
  form.Popup->Popup(0, 0);
  ASSERT_FALSE(form.ListView->ShowColumnHeaders());
  // A fresh list is expanded and has headers, so both values now differ from that start and the
  // later checks can only pass through the stored state.
  form.SetContextCollapsed(true);
  // A click inside the list keeps it; a click on another form closes it.
  ClickControl(form.ListView);
  EXPECT_TRUE(form.Visible());
  ClickControl(&Elsewhere());
  EXPECT_FALSE(form.Visible());

  // A new list (the next session) has the stored place and values.
  FinalizeIdentifierSearchPopups();
  // The popups were just finalized, so the list has to be asked for again; the earlier reference
  // must not be used from here on.
  TIdentFindMatchForm& next = IdentFindMatchForm();
  EXPECT_TRUE(next.ContextCollapsed());
  EXPECT_FALSE(next.ListView->ShowColumnHeaders());
  EXPECT_EQ(next.Left(), 120);
  EXPECT_EQ(next.Top(), 80);
}

TEST_F(MatchListTest, WithoutAutomaticPlacementTheListStaysWhereItIsWithItsOpacity) {
  IdentifierSearchOptions().SetAutoPositionWindow(false);
  IdentifierSearchOptions().SetFeedbackOpacity(200);
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  TIdentFindMatchForm& form = IdentFindMatchForm();
  form.SetBounds(300, 200, form.Width(), form.Height());
  // Showing repeatedly would reveal a window that drifts a little each time, and the anchor 10, 10
  // must have no effect.
  for (int i = 0; i < 3; ++i) {
    form.ShowFor(searcher, TPoint{10, 10});
    EXPECT_EQ(form.Left(), 300) << "show " << i;
    EXPECT_EQ(form.Top(), 200) << "show " << i;
  }
  EXPECT_EQ(form.Alpha(), 200);
}

TEST_F(MatchListTest, TheWindowFitsItsRowsAndARightAnchorKeepsTheRightEdge) {
  IdentifierSearchOptions().SetFeedbackAnchor(wapTopRight);
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  TIdentFindMatchForm& form = IdentFindMatchForm();
  form.ShowFor(searcher, TPoint{100, 100});
  // Three rows of 17 pixels below the column headers, 2 pixels more; the
  // list sits 2 pixels down its panel and leaves 4 below it.
  const int listHeight = form.ListView->HeaderHeight() + 3 * 17 + 2;
  EXPECT_EQ(form.ListView->Height(), listHeight);
  EXPECT_EQ(form.Height(), form.ContextPanel->Top() + 2 + listHeight + 4);
  EXPECT_EQ(form.Width(), form.ListView->Width() + 1);
  // The right edge is taken before collapsing. The collapsed window is narrower, so its left side
  // has to move right by the lost width to keep this sum.
  const int right = form.Left() + form.Width();
  form.SetContextCollapsed(true);
  EXPECT_EQ(form.Height(), form.ContextPanel->Top());
  EXPECT_LT(form.Width(), form.ListView->Width());
  EXPECT_EQ(form.Left() + form.Width(), right);
  // Without context rows only the header, search and match lines show.
  form.SetContextCollapsed(false);
  IdentifierSearchOptions().SetContextSize(0);
  // The new context size takes effect with the next showing. With size 0 there is no range of
  // matches, so the expanded window is as low as a collapsed one.
  form.ShowFor(searcher, TPoint{100, 100});
  EXPECT_EQ(form.ListView->ItemCount(), 0);
  EXPECT_EQ(form.Height(), form.ContextPanel->Top());
}

TEST_F(MatchListTest, TheOptionsButtonShowsTheMenuAndThenClosesTheList) {
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  TIdentFindMatchForm& form = IdentFindMatchForm();
  form.ShowFor(searcher, TPoint{100, 100});
  TScriptedDriver driver(u"popup Show context\n");
  // The click returns after the menu has been answered and the list hidden. Opening the popup menu
  // directly, as other tests do, leaves the list open after a toggle.
  form.OptionsBtn->Click();
  EXPECT_TRUE(form.ContextCollapsed());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.OptionsBtn->Hint(), u"Options...");
}

TEST_F(MatchListTest, TheHintIsTitledAndHidesOnAClickElsewhere) {
  IdentifierSearchOptions().SetFeedbackStyle(sfsHint);
  IdentifierSearchOptions().SetFeedbackOpacity(180);
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  TQorIdentifierSearchContext context(nullptr);
  // The context reads the style from the options and shows the hint in place of the list. The hint
  // text's part between "@" and "|" becomes the title, the rest the body. Index 5 of 12 is no
  // boundary, so no note follows.
  context.ShowFeedback(searcher);
  TQorPopupHintWindow& hint = SearchHintWindow();
  ASSERT_TRUE(hint.Visible());
  EXPECT_EQ(hint.Title(), u"Find identifier");
  EXPECT_EQ(hint.Body(), u"Search: Count\r\nOccurence 6 of 12");
  EXPECT_EQ(hint.Alpha(), 180);
  EXPECT_FALSE(IdentFindMatchForm().Visible()) << "the hint style shows no list";
  ClickControl(&Elsewhere());
  EXPECT_FALSE(hint.Visible());
}

}  // namespace
}  // namespace qor::test

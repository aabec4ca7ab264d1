// The identifier search over a fake editor: the comparer's modes, the
// identifier at the caret, stepping with its boundary beep and wrap, the
// initial bookmark, plain text against the language's tokens, the recent
// identifiers and the pick list, and the options.
#include "explorer/navigation/IdentifierSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/lex/Tokenizers.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/ConfigStore.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Beep.h"
#include "platform/ui/base/ScreenCursor.h"
#include "tests/support/ConfigStoreFixture.h"

namespace qor {
namespace {

// An editor over a string list with a caret, the last selection and the
// bookmarks it was asked to set.
class TFakeEditor : public TStringsEditorInterface {
 public:
  // Keeps a reference to the lines, not a copy, so the string list has to outlive the editor, and
  // text loaded into it later is seen at once.
  explicit TFakeEditor(TStrings& lines) : TStringsEditorInterface(lines), lines_(lines) {}

  bool GetCursorPos(int& line, int& charIndex) override {
    // Without a caret the two outputs stay untouched, so a caller has to look at the result before
    // it uses them.
    if (!hasCaret) return false;
    line = caretLine;
    charIndex = caretChar;
    return true;
  }
  void GotoPos(int line, int charIndex) override {
    caretLine = line;
    caretChar = charIndex;
  }
  // Counts the calls besides keeping the last range. A test can then tell "nothing was selected"
  // from "the same range was selected again". The caret does not move here; that takes GotoPos or
  // SetCaret.
  bool SelectRange(const TRect& rect) override {
    selection = rect;
    ++selections;
    return true;
  }
  void EnsureCursorVisible() override { ++ensureVisible; }
  bool IsCursorPastLineText() override { return pastLineText; }
  void SetBookmark(int line, int charIndex, int bookmarkIndex) override {
    bookmarks.push_back({line, charIndex, bookmarkIndex});
  }
  void GetText(String& text) override {
    cursorWhileReading = ScreenCursor();
    TStringsEditorInterface::GetText(text);
  }

  void SetCaret(int line, int charIndex) {
    caretLine = line;
    caretChar = charIndex;
  }
  // TPoint is x before y, the reverse of SetCaret's line before character: after SetCaret(1, 4)
  // this gives TPoint{4, 1}.
  TPoint Caret() const { return TPoint{caretChar, caretLine}; }

  struct TBookmark {
    int line, charIndex, index;
    bool operator==(const TBookmark&) const = default;
  };
  TStrings& lines_;
  bool hasCaret = true;
  bool pastLineText = false;
  int caretLine = 0;
  int caretChar = 0;
  TRect selection{-1, -1, -1, -1};
  int selections = 0;
  int ensureVisible = 0;
  std::vector<TBookmark> bookmarks;
  TCursor cursorWhileReading = crDefault;
};

// A context that records what it is shown and answers the pick list.
class TRecordingContext : public IIdentifierSearchContext {
 public:
  // The list is recorded before the answer is looked at, so a test can inspect what was offered
  // even when the pick is declined. A declined pick leaves identifier and direction as they came
  // in.
  bool PickIdentifier(TStrings& identifiers, String& identifier, bool& forward) override {
    offered = identifiers.ToVector();
    if (!answer) return false;
    identifier = pick;
    forward = pickForward;
    return true;
  }
  // The boundary is global state that the next search may change, so it is copied at the moment of
  // the call. Entry n of both lists belongs to the same feedback.
  void ShowFeedback(TIdentifierSearcher& searcher) override {
    feedbackIndexes.push_back(searcher.Index());
    feedbackBoundaries.push_back(IdentifierSearchBoundary());
  }
  void ShowMatch(TObject*, int, int, int) override {}

  bool answer = false;
  String pick;
  bool pickForward = true;
  std::vector<String> offered;
  std::vector<int> feedbackIndexes;
  std::vector<int> feedbackBoundaries;
};

// Runs searches over the fake editor with a recording context. The last identifier, the boundary,
// the recent list and the options are reached through free functions and outlive a single
// searcher, so they are reset around each test.
class IdentifierSearchTest : public testing::Test {
 protected:
  // The reset comes first, so that it clears what an earlier test left and cannot touch the
  // context registered after it.
  void SetUp() override {
    DoneIdentifierSearch();
    ClearBeepLog();
    context_ = std::make_shared<TRecordingContext>();
    SetIdentifierSearchContext(context_);
  }
  void TearDown() override {
    DoneIdentifierSearch();
    ClearBeepLog();
  }
  void Load(StringView text) { lines_.SetText(text); }
  // One search command at the caret, as the module editor runs it.
  void Step(bool forward, std::uint8_t language = kIdentLanguagePascal) {
    // Each step uses a new searcher, so whatever links two steps, such as the boundary that turns
    // a beep into a wrap, has to be kept outside it. The index is copied out because the searcher
    // ends with the step.
    TIdentifierSearcher searcher(editor_, language);
    searcher.Search(forward, false);
    lastIndex_ = searcher.Index();
  }

  // Must stay declared before editor_: members are built in this order, and the editor binds a
  // reference to the list.
  TStringList lines_;
  TFakeEditor editor_{lines_};
  std::shared_ptr<TRecordingContext> context_;
  // A search without a match or a caret gives -1, so -2 shows that no step has run yet.
  int lastIndex_ = -2;
};

// ---- the comparer ---------------------------------------------------------------------

TEST(IdentifierSearchComparerTest, ModesAndCase) {
  // The offset is compared only where a match is expected; the 0 in the other rows is a filler.
  struct Case {
    const Char* search;
    TIdentifierMatchMode mode;
    bool caseSensitive;
    const Char* text;
    bool matches;
    int offset;
  };
  // Offsets count characters from 0 within the tested text. "Val" in "GetValue" gives 3, and
  // "ÜBER" in "Brücke_über" gives 7, after the seven characters of "Brücke_". Exact and prefix
  // matches give 0.
  const Case cases[] = {
      {u"Foo", iimExact, true, u"Foo", true, 0},
      {u"Foo", iimExact, true, u"FOO", false, 0},
      {u"Foo", iimExact, false, u"FOO", true, 0},
      {u"Foo", iimExact, false, u"Food", false, 0},
      {u"Ärger", iimExact, false, u"äRGER", true, 0},
      {u"Σίγμα", iimExact, false, u"ΣΊΓΜΑ", true, 0},
      {u"Get", iimStartsWidth, true, u"GetValue", true, 0},
      {u"get", iimStartsWidth, true, u"GetValue", false, 0},
      {u"get", iimStartsWidth, false, u"GetValue", true, 0},
      {u"GetValue", iimStartsWidth, false, u"Get", false, 0},
      {u"", iimStartsWidth, true, u"Anything", true, 0},
      {u"Val", iimContains, true, u"GetValue", true, 3},
      {u"val", iimContains, true, u"GetValue", false, 0},
      {u"VAL", iimContains, false, u"GetValue", true, 3},
      // Non-ASCII letters fold in the contains mode exactly as in the others.
      {u"öß", iimContains, false, u"GrÖßE", true, 2},
      {u"ÜBER", iimContains, false, u"Brücke_über", true, 7},
      {u"Value", iimEndsWith, true, u"GetValue", true, 3},
      {u"value", iimEndsWith, false, u"GetVALUE", true, 3},
      {u"value", iimEndsWith, true, u"GetVALUE", false, 0},
      {u"ÄRGER", iimEndsWith, false, u"Großärger", true, 4},
      {u"GetValues", iimEndsWith, false, u"Value", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.search)) + " / " + ToUtf8(String(c.text)) + " mode " + std::to_string(c.mode));
    const TIdentifierSearchComparer comparer(c.search, c.mode, c.caseSensitive);
    // No row expects -1, so a match that fails to write its offset is noticed.
    int offset = -1;
    EXPECT_EQ(comparer.Matches(c.text, offset), c.matches);
    if (c.matches) {
      EXPECT_EQ(offset, c.offset);
    }
  }
}

TEST(IdentifierSearchComparerTest, EndsWithRefusesATailInsideASurrogatePair) {
  // U+1D400 is the pair D835 DC00; a search for its low half alone must not
  // match the tail of the pair.
  const String text = String(u"ab") + Char(0xD835) + Char(0xDC00);
  const String low(1, Char(0xDC00));
  int offset = -1;
  // The text has four code units: a, b, D835, DC00. The low half alone would line up at offset 3,
  // in the middle of the pair, while the whole pair lines up at 2, a character boundary.
  EXPECT_FALSE(TIdentifierSearchComparer(low, iimEndsWith, false).Matches(text, offset));
  EXPECT_TRUE(TIdentifierSearchComparer(text.substr(2), iimEndsWith, false).Matches(text, offset));
  EXPECT_EQ(offset, 2);
}

TEST(IdentifierSearchComparerTest, AModeOutsideTheEnumerationIsExactAndCaseSensitive) {
  // Ignoring case is asked for here, yet "foo" is refused below: an unknown mode overrides the
  // flag as well. "Foobar" rules out prefix and contains matching.
  const TIdentifierSearchComparer comparer(u"Foo", static_cast<TIdentifierMatchMode>(9), false);
  int offset = -1;
  EXPECT_TRUE(comparer.Matches(u"Foo", offset));
  EXPECT_FALSE(comparer.Matches(u"foo", offset));
  EXPECT_FALSE(comparer.Matches(u"Foobar", offset));
}

// ---- the identifier at the caret -------------------------------------------------------

TEST(IdentifierAtTest, Table) {
  struct Case {
    const Char* line;
    int column;
    bool found;
    const Char* identifier;
    int start;
  };
  // Columns count from 1. In "  Foo := Bar;" Foo fills columns 3 to 5, so 6 still touches it and 7
  // does not. In "  Foo := Bar" column 99 falls back to the last character, column 12, which
  // belongs to the Bar that starts at 10. In "a+b" column 2 is the "+", directly behind a.
  const Case cases[] = {
      {u"  Foo := Bar;", 3, true, u"Foo", 3},
      {u"  Foo := Bar;", 5, true, u"Foo", 3},
      {u"  Foo := Bar;", 6, true, u"Foo", 3},  // directly behind Foo
      {u"  Foo := Bar;", 7, false, u"", 0},    // two characters behind
      {u"  Foo := Bar;", 1, false, u"", 0},
      {u"  Foo := Bar;", -4, false, u"", 0},
      {u"  Foo := Bar", 99, true, u"Bar", 10},  // beyond the end: the last character
      {u"  Foo := Bar;", 99, false, u"", 0},    // the last character is no identifier
      {u"", 1, false, u"", 0},
      {u"x1_Größe+2", 4, true, u"x1_Größe", 1},
      {u"a+b", 2, true, u"a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.line)) + " @" + std::to_string(c.column));
    // The call takes the caret column in this variable and returns the identifier's start in it,
    // so the constant table entry is copied first.
    int column = c.column;
    String identifier;
    EXPECT_EQ(IdentifierAt(c.line, column, identifier), c.found);
    if (c.found) {
      EXPECT_EQ(identifier, c.identifier);
      EXPECT_EQ(column, c.start);
    }
  }
}

// ---- scanning ------------------------------------------------------------------------

class TTextMatches : public TIdentifierSearchMatches {
 public:
  // Supplies a fixed text through GetText, the hook the scan reads from, so the matches can be
  // tested without an editor.
  explicit TTextMatches(String text) : text_(std::move(text)) {}
  TCursor cursorWhileReading = crDefault;

 protected:
  void GetText(String& text) override {
    // The cursor is sampled inside the read, the one moment when a test can see whether the scan
    // has switched it.
    cursorWhileReading = ScreenCursor();
    text = text_;
  }

 private:
  String text_;
};

TEST(IdentifierSearchMatchesTest, MergedLinesHoldEveryPositionAndTheTrimmedText) {
  TTextMatches matches(u"  foo(Foo, xfoo)  \r\nbar\r\n\tfoo");
  matches.SetSearchText(u"foo");
  ASSERT_EQ(matches.GetCount(), 2);
  const auto& first = matches.GetItem(0);
  EXPECT_EQ(first.Line(), 0);
  EXPECT_EQ(first.GetMatchCount(), 2);
  EXPECT_EQ(first.GetPosition(0), 2);
  EXPECT_EQ(first.GetPosition(1), 6);
  // LineText drops the blanks at the end but keeps the indentation, so the positions still index
  // into it. GetTrimmedLine drops both, and positions no longer fit it.
  EXPECT_EQ(first.LineText(), u"  foo(Foo, xfoo)");
  EXPECT_EQ(first.GetTrimmedLine(), u"foo(Foo, xfoo)");
  // Two positions exist, so index 2 is the first invalid one; it raises an error instead of being
  // clamped.
  EXPECT_THROW(first.GetPosition(2), EListError);
  EXPECT_EQ(matches.GetItem(1).Line(), 2);
  EXPECT_EQ(matches.GetItem(1).Column(), 1);
  EXPECT_EQ(matches.cursorWhileReading, crHourGlass);
  EXPECT_EQ(ScreenCursor(), crDefault);
  EXPECT_THROW(matches.GetItem(2), EListError);
}

class TFailingMatches : public TIdentifierSearchMatches {
 protected:
  void GetText(String&) override { throw EQoToolsException(u"no text"); }
};

// The exception passes out of GetCount to the caller, so the cursor has to be restored while the
// stack unwinds, not just on the normal way out.
TEST(IdentifierSearchMatchesTest, TheHourglassEndsAlsoWhenReadingFails) {
  TFailingMatches matches;
  matches.SetSearchText(u"x");
  EXPECT_THROW(matches.GetCount(), EQoToolsException);
  EXPECT_EQ(ScreenCursor(), crDefault);
}

TEST(IdentifierSearchMatchesTest, ContainsGivesThePositionInsideTheToken) {
  TTextMatches matches(u"GetValue SetVALUE 12value");
  matches.SetSearchText(u"value");
  matches.SetMode(iimContains);
  // All three matches stand on one line; merged, they would count as a single item.
  matches.SetMergeLineMatches(false);
  ASSERT_EQ(matches.GetCount(), 3);
  EXPECT_EQ(matches.GetItem(0).Column(), 3);
  // A column is the token's start plus the offset inside the token: SetVALUE starts at 9 and VALUE
  // lies 3 further, which gives 12.
  EXPECT_EQ(matches.GetItem(1).Column(), 12);
  EXPECT_EQ(matches.GetItem(2).Column(), 20);  // the number 12, then the word "value"
  // Clear discards the finished scan, so the next GetCount reads the text again with the changed
  // case setting. Only the lower-case "value" at 20 is then left.
  matches.Clear();
  EXPECT_FALSE(matches.Scanned());
  matches.SetCaseSensitive(true);
  ASSERT_EQ(matches.GetCount(), 1);
  EXPECT_EQ(matches.GetItem(0).Column(), 20);
}

TEST(IdentifierSearchMatchesTest, NumbersAreTokensAndAPascalEscapeIsNotPartOfTheName) {
  TTextMatches plain(u"a := #13#10 + 13.5; &begin := 13;");
  plain.SetSearchText(u"13");
  plain.SetMergeLineMatches(false);
  ASSERT_EQ(plain.GetCount(), 2);  // #13 and the 13 of "13;", not 13.5
  EXPECT_EQ(plain.GetItem(0).Column(), 6);
  EXPECT_EQ(plain.GetItem(1).Column(), 30);
  // The switch is global to the tokenizers, so its present value is remembered before it is turned
  // on.
  const bool escapes = PascalAmpersandEscapes;
  PascalAmpersandEscapes = true;
  TTextMatches pascal(u"x := &begin; y := 'begin'; { begin } begin");
  pascal.SetSearchText(u"begin");
  pascal.SetLanguage(kIdentLanguagePascal);
  pascal.SetMergeLineMatches(false);
  // The word occurs four times. Those at 19, in the string, and at 29, in the comment, belong to
  // other tokens, which leaves 6 and 37.
  ASSERT_EQ(pascal.GetCount(), 2);
  EXPECT_EQ(pascal.GetItem(0).Column(), 6);  // after the "&"
  EXPECT_EQ(pascal.GetItem(1).Column(), 37);
  PascalAmpersandEscapes = escapes;
}

// ---- stepping -------------------------------------------------------------------------

TEST_F(IdentifierSearchTest, AtTheLastOccurrenceAForwardSearchBeepsAndTheNextOneWraps) {
  Load(u"Foo := 1;\r\nBar(Foo);\r\nFoo.Free;");
  editor_.SetCaret(0, 0 + 1);  // inside the first Foo
  Step(true);
  EXPECT_EQ(lastIndex_, 1);
  EXPECT_EQ(editor_.Caret(), (TPoint{4, 1}));
  EXPECT_EQ(editor_.selection, (TRect{4, 1, 7, 1}));
  Step(true);
  EXPECT_EQ(lastIndex_, 2);
  EXPECT_TRUE(BeepLog().empty());
  Step(true);  // at the last one: beep, the selection stays
  EXPECT_EQ(lastIndex_, 2);
  // Boundary 2 means the search was stopped at the last match. The next forward step finds this
  // mark and wraps instead of beeping again, then sets it back to 0.
  EXPECT_EQ(IdentifierSearchBoundary(), 2);
  EXPECT_EQ(BeepLog(), (std::vector<TBeepSignal>{TBeepSignal{}}));
  Step(true);  // wraps
  EXPECT_EQ(lastIndex_, 0);
  EXPECT_EQ(IdentifierSearchBoundary(), 0);
  EXPECT_EQ(editor_.Caret(), (TPoint{0, 0}));
  EXPECT_EQ(BeepLog().size(), 1u);
  // Feedback is shown on every step, including the one that only beeps, where index 2 is repeated
  // with boundary 2.
  EXPECT_EQ(context_->feedbackIndexes, (std::vector<int>{1, 2, 2, 0}));
  EXPECT_EQ(context_->feedbackBoundaries, (std::vector<int>{0, 0, 2, 0}));
  EXPECT_EQ(editor_.ensureVisible, 4);
}

TEST_F(IdentifierSearchTest, BackwardsAtTheFirstOccurrenceBeepsThenWrapsToTheLast) {
  // With this option the logged signal carries the values 440 and 140 instead of being the default
  // one that the forward test expects.
  IdentifierSearchOptions().SetSpeakerBeep(true);
  Load(u"Foo Foo\r\nFoo");
  editor_.SetCaret(0, 1);
  // The matches are 0:0, 0:4 and 1:0. The caret is already in the first, so this step beeps and
  // sets boundary 1; the next one wraps to index 2.
  Step(false);
  EXPECT_EQ(lastIndex_, 0);
  EXPECT_EQ(IdentifierSearchBoundary(), 1);
  EXPECT_EQ(BeepLog(), (std::vector<TBeepSignal>{TBeepSignal{440, 140}}));
  Step(false);
  EXPECT_EQ(lastIndex_, 2);
  EXPECT_EQ(editor_.Caret(), (TPoint{0, 1}));
  Step(false);
  EXPECT_EQ(lastIndex_, 1);
  EXPECT_EQ(editor_.Caret(), (TPoint{4, 0}));
}

TEST_F(IdentifierSearchTest, ACaretDirectlyBehindAnIdentifierSearchesIt) {
  Load(u"Alpha Beta\r\nBeta Alpha");
  editor_.SetCaret(0, 5);  // just behind "Alpha", before the blank
  Step(true);
  EXPECT_EQ(LastSearchedIdentifier(), u"Alpha");
  EXPECT_EQ(editor_.Caret(), (TPoint{5, 1}));
  // Behind the line's text: the caret column is the text's length.
  Load(u"Beta Alpha   \r\nAlpha");
  // "Beta Alpha" ends at character 10, so 12 stands among the three blanks behind it. Alpha occurs
  // at 0:5 and 1:0; going forward has to reach the second.
  editor_.SetCaret(0, 12);
  editor_.pastLineText = true;
  Step(true);
  EXPECT_EQ(lastIndex_, 1);
  EXPECT_EQ(editor_.Caret(), (TPoint{0, 1}));
}

TEST_F(IdentifierSearchTest, ANewIdentifierSetsTheInitialBookmarkAtItsStart) {
  Load(u"x := Value + Value;\r\nValue");
  editor_.SetCaret(0, 8);
  Step(true);
  // The caret was at 8, inside the word, but the mark goes to its first character, 5. The 7 is the
  // default bookmark number.
  EXPECT_EQ(editor_.bookmarks, (std::vector<TFakeEditor::TBookmark>{{0, 5, 7}}));
  Step(true);  // the same identifier: no new bookmark
  EXPECT_EQ(editor_.bookmarks.size(), 1u);
  IdentifierSearchOptions().SetInitialBookmark(-1);
  // A caret at 0:0 offers the pick list first. The context declines by default, so the search goes
  // on with the x under the caret.
  editor_.SetCaret(0, 0);
  Step(true);  // "x" is new, but no bookmark is wanted
  EXPECT_EQ(editor_.bookmarks.size(), 1u);
  EXPECT_EQ(LastSearchedIdentifier(), u"x");
}

TEST_F(IdentifierSearchTest, PlainTextFindsCommentsAndStringsTheTokenizerDoesNot) {
  Load(u"Count := 0; // Count\r\nWriteLn('Count'); { Count }\r\nInc(Count);");
  editor_.SetCaret(0, 0);
  {
    TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
    searcher.Search(true, false);
    EXPECT_EQ(searcher.Matches().GetCount(), 5);
  }
  IdentifierSearchOptions().SetPlainText(false);
  editor_.SetCaret(0, 0);
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  searcher.Search(true, false);
  // Without plain text just the code tokens at 0:0 and 2:4 remain.
  ASSERT_EQ(searcher.Matches().GetCount(), 2);
  EXPECT_EQ(searcher.Index(), 1);
  EXPECT_EQ(editor_.Caret(), (TPoint{4, 2}));
  // The caret on the comment's occurrence: no code match on its line.
  editor_.SetCaret(1, 21);
  try {
    searcher.Search(true, false);
    FAIL() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Error: Parser could not locate identifier \"Count\" at cursor position 2:21");
  }
}

TEST_F(IdentifierSearchTest, CaseIgnoredFooAndFOOAreOneIdentifier) {
  Load(u"Foo FOO foo");
  editor_.SetCaret(0, 1);
  Step(true);  // from Foo to FOO
  EXPECT_EQ(lastIndex_, 1);
  // The caret now stands on FOO. Were the spelling compared exactly, this would start a new search
  // and set a second bookmark; the count of 1 below excludes that.
  Step(true);  // from FOO, the same identifier, to foo
  EXPECT_EQ(lastIndex_, 2);
  Step(true);  // at the last: beep
  EXPECT_EQ(IdentifierSearchBoundary(), 2);
  Step(true);  // the boundary was kept across the spellings: wraps
  EXPECT_EQ(lastIndex_, 0);
  EXPECT_EQ(IdentifierSearchBoundary(), 0);
  EXPECT_EQ(editor_.bookmarks.size(), 1u);
  EXPECT_EQ(BeepLog().size(), 1u);
  // Case-sensitive, FOO differs from the last identifier Foo: a new search.
  IdentifierSearchOptions().SetCaseSensitive(true);
  editor_.SetCaret(0, 4);
  Step(true);
  EXPECT_EQ(lastIndex_, 0) << "FOO's only match; at the last match the search beeps";
  EXPECT_EQ(IdentifierSearchBoundary(), 2);
  EXPECT_EQ(editor_.bookmarks.size(), 2u);
}

TEST_F(IdentifierSearchTest, WithoutIdentifierAtTheCaretTheLastOneIsSearchedFromTheCaret) {
  Load(u"Foo;\r\n\r\nFoo; Foo;");
  editor_.SetCaret(1, 0);
  try {
    Step(true);
    FAIL() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"No identifier found at cursor position.");
  }
  // The caret at 0:0 offers the pick list first; declined, the search goes
  // on with the identifier at the caret.
  editor_.SetCaret(0, 0);
  Step(true);
  EXPECT_FALSE(context_->offered.empty());
  EXPECT_EQ(lastIndex_, 1);
  // Now Foo is the last identifier, and the same empty line works as a starting point. The matches
  // are 0:0, 2:0 and 2:5: forward finds index 1, backward index 0.
  editor_.SetCaret(1, 0);
  Step(true);
  EXPECT_EQ(lastIndex_, 1);
  editor_.SetCaret(1, 0);
  Step(false);
  EXPECT_EQ(lastIndex_, 0);
  // Character 8 is the ";", so no identifier touches the caret, and no match follows. The search
  // settles on the last match and beeps at once.
  editor_.SetCaret(2, 9);  // behind the last ";"
  Step(true);
  EXPECT_EQ(lastIndex_, 2);
  EXPECT_EQ(IdentifierSearchBoundary(), 2);
  EXPECT_EQ(BeepLog().size(), 1u);
}

TEST_F(IdentifierSearchTest, ATextWithoutMatchBeepsAndSelectsNothing) {
  Load(u"alpha;\r\n;");
  editor_.SetCaret(0, 0);
  // The caret at 0:0 brings up the pick list, which is how a word absent from the text can become
  // the searched one.
  context_->answer = true;
  context_->pick = u"omega";
  Step(true);
  EXPECT_EQ(lastIndex_, -1);
  EXPECT_EQ(editor_.selections, 0);
  EXPECT_EQ(BeepLog().size(), 1u);
  // Feedback is still given when nothing matches, with index -1, unlike the case without a caret,
  // where none is shown.
  EXPECT_EQ(context_->feedbackIndexes, (std::vector<int>{-1}));
}

TEST_F(IdentifierSearchTest, NoCaretDoesNothing) {
  Load(u"Foo");
  editor_.hasCaret = false;
  Step(true);
  EXPECT_EQ(lastIndex_, -1);
  EXPECT_TRUE(context_->feedbackIndexes.empty());
}

TEST_F(IdentifierSearchTest, ThePickListHoldsRecentIdentifiersFirstThenTheRestSortedOnce) {
  Load(u"Zeta beta Alpha 42 beta BETA; // gamma");
  RecentIdentifiers().Add(u"gamma");
  RecentIdentifiers().Add(u"Zeta");
  RecentIdentifiers().Add(u"old");
  editor_.SetCaret(0, 3);
  context_->answer = true;
  context_->pick = u"beta";
  context_->pickForward = false;
  TIdentifierSearcher searcher(editor_, kIdentLanguagePascal);
  // The second argument asks for the pick list even though the caret is not at 0:0; Step passes
  // false there.
  searcher.Search(true, true);
  // Recent identifiers keep their own order and are offered even if the text lacks them, like
  // "old". The rest comes from the code tokens, sorted and without regard to case: beta and BETA
  // give one entry, and Zeta is not repeated.
  EXPECT_EQ(context_->offered, (std::vector<String>{u"gamma", u"Zeta", u"old", u"42", u"Alpha", u"beta"}));
  // The chosen direction is backwards: the last match before the caret
  // (0:3), none, so the beep and the first match.
  EXPECT_EQ(searcher.Index(), 0);
  EXPECT_EQ(IdentifierSearchBoundary(), 1);
  EXPECT_EQ(RecentIdentifiers().Get(0), u"beta");
  // The comparison ignores case, so BETA at 24 counts along with beta at 5 and 19.
  EXPECT_EQ(searcher.Matches().GetCount(), 3);
}

TEST_F(IdentifierSearchTest, AtMostThirtyRecentIdentifiersMostRecentFirst) {
  for (int i = 0; i < 35; ++i) lines_.Add(Format(u"id%d", {i}));
  // Searches id1 to id34, which is 34 different names; the limit of 30 pushes out id1 to id4.
  for (int i = 1; i < 35; ++i) {
    editor_.SetCaret(i, 1);
    Step(true);
  }
  // id20 is already in the list, so searching it again moves it to the front without adding an
  // entry. The length stays 30 and id5 remains the last.
  editor_.SetCaret(20, 1);
  Step(true);
  ASSERT_EQ(RecentIdentifiers().Count(), kMaxRecentIdentifiers);
  EXPECT_EQ(RecentIdentifiers().Get(0), u"id20");
  EXPECT_EQ(RecentIdentifiers().Get(1), u"id34");
  EXPECT_EQ(RecentIdentifiers().Get(29), u"id5");
  EXPECT_EQ(RecentIdentifiers().IndexOf(u"id4"), -1);
}

TEST_F(IdentifierSearchTest, TheNullContextIsRegisteredWhenNoneIs) {
  SetIdentifierSearchContext(nullptr);
  auto first = GetIdentifierSearchContext();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, GetIdentifierSearchContext());
  TStringList list;
  String identifier = u"x";
  bool forward = true;
  EXPECT_FALSE(first->PickIdentifier(list, identifier, forward));
}

// ---- options --------------------------------------------------------------------------

TEST(IdentifierSearchOptionsTest, DefaultsAndClamps) {
  TIdentifierSearchOptions o;
  EXPECT_EQ(o.AutoHideTime(), 5000);
  EXPECT_EQ(o.ContextSize(), 2);
  EXPECT_EQ(o.FeedbackOpacity(), 225);
  EXPECT_EQ(o.InitialBookmark(), 7);
  EXPECT_TRUE(o.PlainText());
  EXPECT_EQ(o.HintEOFColor(), 0x00A0FF);
  // Red is the lowest byte of a colour: 0xCC is 204, so this equals RgbColor(204, 0, 0).
  EXPECT_EQ(o.WindowEOFColor(), 0x0000CC);
  struct Case {
    int in, autoHide, context, opacity;
  };
  // One input goes to all three setters, which clamp instead of refusing: 500 to 100000 for the
  // time, 0 to 5 for the context and 0 to 255 for the opacity. So 300 becomes 500, 5 and 255.
  for (const Case& c : {Case{-5, 500, 0, 0}, Case{3, 500, 3, 3}, Case{300, 500, 5, 255}, Case{99999, 99999, 5, 255},
                        Case{100001, 100000, 5, 255}}) {
    o.SetAutoHideTime(c.in);
    o.SetContextSize(c.in);
    o.SetFeedbackOpacity(c.in);
    EXPECT_EQ(o.AutoHideTime(), c.autoHide) << c.in;
    EXPECT_EQ(o.ContextSize(), c.context) << c.in;
    EXPECT_EQ(o.FeedbackOpacity(), c.opacity) << c.in;
  }
}

// Runs the test against each storage backend listed at the end, so a setting has to survive in
// both formats.
class IdentifierSearchOptionsStoreTest : public test::ConfigStoreFixture {
 protected:
  IdentifierSearchOptionsStoreTest() : ConfigStoreFixture(u"Software\\QorTest") {}
};

TEST_P(IdentifierSearchOptionsStoreTest, RoundTripUnderItsKey) {
  TIdentifierSearchOptions o;
  o.SetAutoHideTime(800);
  o.SetCaseSensitive(true);
  o.SetFeedbackAnchor(wapBottomRight);
  o.SetFeedbackStyle(sfsHint);
  o.SetHintEOFColor(0x123456);
  o.SetInitialBookmark(-1);
  o.SetPlainText(false);
  auto store = Open();
  store->WriteObject(&o, kIdentifierSearchKey, true);
  // The store is handed over and opened anew, so the values read below come from what was saved,
  // not from the object that wrote them.
  store = Reopen(std::move(store));
  // The enumeration is stored by the name of its value, which makes that name part of the saved
  // format.
  EXPECT_EQ(store->ReadString(kIdentifierSearchKey, u"FeedbackAnchor", u""), u"wapBottomRight");
  // A fresh object starts with the defaults, and the values set above differ from those known from
  // the defaults test, so a setting that was not read back shows up.
  TIdentifierSearchOptions back;
  store->ReadObject(&back, kIdentifierSearchKey, true);
  EXPECT_EQ(back.AutoHideTime(), 800);
  EXPECT_TRUE(back.CaseSensitive());
  EXPECT_EQ(back.FeedbackAnchor(), wapBottomRight);
  EXPECT_EQ(back.FeedbackStyle(), sfsHint);
  EXPECT_EQ(back.HintEOFColor(), 0x123456);
  EXPECT_EQ(back.InitialBookmark(), -1);
  EXPECT_FALSE(back.PlainText());
  // This colour was not changed before saving; its default has to come through the round trip as
  // well.
  EXPECT_EQ(back.WindowEOFColor(), RgbColor(204, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Backends, IdentifierSearchOptionsStoreTest,
                         testing::Values(test::Backend::Ini, test::Backend::Registry), test::BackendName);

}  // namespace
}  // namespace qor

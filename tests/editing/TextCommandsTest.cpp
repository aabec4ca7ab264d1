// The module editor's text, selection and template commands: the line
// commands, the comment toggle, tokens at the caret, stepping between
// entities, surrounding in the three layouts, and the template, snippet
// and to-do texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/text/lines/LineCommands.h"
#include "editing/text/lines/ReverseAssignment.h"
#include "editing/text/lines/TokenSelection.h"
#include "editing/text/navigation/EntityNavigation.h"
#include "editing/text/navigation/IdentifierSearch.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/text/templates/EntityAttributes.h"
#include "editing/text/templates/SurroundTemplates.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/editing/CommandFixture.h"
#include "tests/support/TestSupport.h"
#include "wizards/templates/MacroExp.h"
#include "wizards/templates/SurroundHandler.h"

namespace qor {
namespace {

using TextLines = std::vector<std::string>;

// Six lines named after their numbers counted from 0, so an expected list shows directly which
// lines moved or were copied.
constexpr const Char* kPlain = u"zero\r\none\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";

// Lines 0 .. 19.
constexpr const Char* kUnit =
    u"unit U;\r\n"            // 0
    u"interface\r\n"          // 1
    u"type\r\n"               // 2
    u"  TA = class\r\n"       // 3
    u"    procedure M1;\r\n"  // 4
    u"    procedure M2;\r\n"  // 5
    u"  end;\r\n"             // 6
    u"implementation\r\n"     // 7
    u"procedure TA.M1;\r\n"   // 8
    u"begin\r\n"              // 9
    u"  Foo := Bar;\r\n"      // 10
    u"  Baz;\r\n"             // 11
    u"end;\r\n"               // 12
    u"\r\n"                   // 13
    u"procedure TA.M2;\r\n"   // 14
    u"begin\r\n"              // 15
    u"x := 1;\r\n"            // 16
    u" y := 2;\r\n"           // 17
    u"    z := 3;\r\n"        // 18
    u"end;\r\n"               // 19
    u"\r\n"                   // 20
    u"end.\r\n";              // 21

class TextCommandsTest : public test::CommandTest {};

// ---- line commands

TEST_F(TextCommandsTest, DuplicateLinesTakesTheSelectedLinesOrTheCaretLine) {
  struct Case {
    const char* what;
    bool select;
    TRect selection;  // Left, Top, Right, Bottom
    int caretLine;
    TextLines expected;
  };
  const std::vector<Case> cases = {
      {"to column 0 of the next line",
       true,
       {0, 1, 0, 4},
       0,
       {"zero", "one", "two", "three", "one", "two", "three", "four", "five"}},
      {"inside the last line", true, {2, 1, 1, 2}, 0, {"zero", "one", "two", "one", "two", "three", "four", "five"}},
      {"the caret line", false, {}, 2, {"zero", "one", "two", "two", "three", "four", "five"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(kPlain);
    Caret(c.caretLine, 1);
    view_.hasSelection = c.select;
    view_.selection = c.selection;
    DuplicateLines(*editor_);
    EXPECT_EQ(Lines(), c.expected);
    EXPECT_EQ(view_.gotoCount, 0);  // the caret stays
  }
  Load(kPlain);
  view_.hasCaret = false;
  view_.hasSelection = false;
  DuplicateLines(*editor_);  // neither caret nor selection
  EXPECT_EQ(Lines().size(), 6u);
}

TEST_F(TextCommandsTest, ReverseLinesNeedsTwoLinesAndSelectsThemAgain) {
  Load(kPlain);
  view_.Select(1, 0, 4, 0);
  ReverseLines(*editor_);
  EXPECT_EQ(Lines(), (TextLines{"zero", "three", "two", "one", "four", "five"}));
  EXPECT_EQ(view_.selectedFirst, 1);
  EXPECT_EQ(view_.selectedLast, 3);

  // Two lines to column 0 of the second are one line; no selection is none.
  Load(kPlain);
  view_.Select(1, 2, 2, 0);
  EXPECT_EQ(Message([&] { ReverseLines(*editor_); }), ToUtf8(kReverseNeedsLines));
  // Unlike DuplicateLines, reversing does not fall back to the caret line; it refuses with the
  // same message as for a single line.
  view_.hasSelection = false;
  Caret(2, 0);
  EXPECT_EQ(Message([&] { ReverseLines(*editor_); }), ToUtf8(kReverseNeedsLines));
  EXPECT_EQ(Lines(), (TextLines{"zero", "one", "two", "three", "four", "five"}));
}

TEST_F(TextCommandsTest, SortingUsesTheFixedCollationAndSelectsWholeLines) {
  Load(u"x\r\n  banana\r\nApple\r\nzebra\r\n\u00C4pfel\r\napple \r\ncherry\r\ny\r\n");
  view_.Select(1, 0, 7, 0);
  SortSelectedLines(*editor_);
  // Case folded, blanks around ignored, equal keys in their order; then code
  // unit order: "ä" (U+00E4) comes after "z", whatever a locale would say.
  EXPECT_EQ(Lines(), (TextLines{"x", "Apple", "apple ", "  banana", "cherry", "zebra", "\xC3\x84pfel", "y"}));
  EXPECT_EQ(view_.selection, (TRect{0, 1, 0, 7}));

  // Both the folding and the trimming matter here: by plain code units "a" (U+0061) would come
  // after "B" (U+0042).
  EXPECT_LT(CompareTrimmedLines(u"  apple", u"Banana "), 0);
  EXPECT_EQ(CompareTrimmedLines(u"ABC", u" abc "), 0);
  // Folding goes to lower case: "_" (U+005F) sorts before "A" as before "a".
  EXPECT_LT(CompareTrimmedLines(u"_", u"A"), 0);
}

TEST_F(TextCommandsTest, SortingEndsQuietlyWithoutTwoLines) {
  Load(u"b\r\na\r\nc\r\n");
  // Where ReverseLines raises a message, sorting simply returns and leaves the text as it is.
  SortSelectedLines(*editor_);  // no selection
  view_.Select(0, 0, 1, 0);     // one line
  SortSelectedLines(*editor_);
  EXPECT_EQ(Lines(), (TextLines{"b", "a", "c"}));
  view_.Select(0, 0, 1, 1);  // ends inside line 1: two lines
  SortSelectedLines(*editor_);
  EXPECT_EQ(Lines(), (TextLines{"a", "b", "c"}));
}

TEST_F(TextCommandsTest, MovingTheSelectionOrTheCaretLine) {
  // selectionAfter is checked only in the cases with a selection, caretAfter only in those
  // without.
  struct Case {
    const char* what;
    bool down;
    bool select;
    TRect selection;
    int caretLine;
    TextLines expected;
    TRect selectionAfter;
    int caretAfter;
  };
  const std::vector<Case> cases = {
      {"caret down", true, false, {}, 2, {"zero", "one", "three", "two", "four", "five"}, {}, 3},
      {"caret on the last line down", true, false, {}, 5, {"zero", "one", "two", "three", "four", "five"}, {}, 5},
      {"selection to column 0 down",
       true,
       true,
       {2, 1, 0, 3},
       0,
       {"zero", "three", "one", "two", "four", "five"},
       {2, 2, 0, 4},
       0},
      {"selection inside a line down",
       true,
       true,
       {2, 1, 1, 2},
       0,
       {"zero", "three", "one", "two", "four", "five"},
       {2, 2, 1, 3},
       0},
      {"caret up", false, false, {}, 2, {"zero", "two", "one", "three", "four", "five"}, {}, 1},
      {"caret on the first line up", false, false, {}, 0, {"zero", "one", "two", "three", "four", "five"}, {}, 0},
      {"selection to column 0 up",
       false,
       true,
       {1, 2, 0, 4},
       0,
       {"zero", "two", "three", "one", "four", "five"},
       {1, 1, 0, 3},
       0},
      {"selection inside a line up",
       false,
       true,
       {1, 2, 2, 3},
       0,
       {"zero", "two", "three", "one", "four", "five"},
       {1, 1, 2, 2},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(kPlain);
    Caret(c.caretLine, 1);
    view_.hasSelection = c.select;
    view_.selection = c.selection;
    if (c.down)
      MoveSelectionDown(*editor_);
    else
      MoveSelectionUp(*editor_);
    EXPECT_EQ(Lines(), c.expected);
    if (c.select) {
      EXPECT_EQ(view_.selection, c.selectionAfter);
    } else {
      EXPECT_EQ(view_.caretLine, c.caretAfter);
      EXPECT_EQ(view_.caretIndex, 1);
    }
  }
}

// ---- comment toggle

TEST_F(TextCommandsTest, CommentingKeepsTheCodeColumnOfIndentedLines) {
  Load(kUnit);
  // The three lines are indented by 0, 1 and 4 columns, which covers both ways of commenting: with
  // fewer than two leading blanks the slashes are put in front, as in "//x" and "// y"; with two
  // or more they replace the first two blanks, so "z" stays at column 4.
  view_.Select(16, 0, 19, 0);
  ToggleCommentSelection(*editor_);
  EXPECT_EQ(Line(16), "//x := 1;");
  EXPECT_EQ(Line(17), "// y := 2;");
  EXPECT_EQ(Line(18), "//  z := 3;");
  // The command works on the selection left by the first toggle. Each "//" gives way to two
  // blanks, which is why "x" ends at column 2 and "y" at column 3.
  ToggleCommentSelection(*editor_);
  // Indented by two or more: back byte for byte; by less: two columns right.
  EXPECT_EQ(Line(16), "  x := 1;");
  EXPECT_EQ(Line(17), "   y := 2;");
  EXPECT_EQ(Line(18), "    z := 3;");
}

TEST_F(TextCommandsTest, TogglingTwiceRestoresIndentedLinesAndTheCommentTextLine) {
  for (const char16_t* commentText : {u"", u"// commented out"}) {
    SCOPED_TRACE(ToUtf8(commentText));
    Load(kUnit);
    options_.SetCommentText(commentText);
    const TextLines before = Lines();
    view_.Select(10, 0, 12, 0);
    ToggleCommentSelection(*editor_);
    if (*commentText != 0) {
      EXPECT_EQ(Line(10), "// commented out");
      EXPECT_EQ(Line(11), "//Foo := Bar;");
      EXPECT_EQ(Lines().size(), before.size() + 1);
      view_.Select(10, 0, 13, 0);
    } else {
      EXPECT_EQ(Line(10), "//Foo := Bar;");
      EXPECT_EQ(Line(11), "//Baz;");
    }
    ToggleCommentSelection(*editor_);
    EXPECT_EQ(Lines(), before);
  }
  options_.SetCommentText(u"");
}

TEST_F(TextCommandsTest, TheCaretLineAloneIsToggled) {
  Load(kUnit);
  Caret(11, 3);
  ToggleCommentSelection(*editor_);
  EXPECT_EQ(Line(11), "//Baz;");
  EXPECT_EQ(Line(10), "  Foo := Bar;");
}

// ---- tokens

TEST_F(TextCommandsTest, WordAtPositionTakesTheTokenHoldingOrBeforeThePosition) {
  // Positions count from 1. pos goes in as the place asked about and comes back as the start of
  // the word found, or unchanged when there is none.
  struct Case {
    TSourceLanguageKind language;
    const char16_t* text;
    int pos;
    bool found;
    const char* word;
    int start;
  };
  const TSourceLanguageKind pascal = TSourceLanguageKind::lanPascal;
  const TSourceLanguageKind csharp = TSourceLanguageKind::lanCSharp;
  // In "  Foo := Bar;" the tokens start at 3, 7, 10 and 13. Position 6 is the blank right behind
  // "Foo" and still gives "Foo"; position 1 has nothing before it and takes the next token;
  // position 30 lies past the end and takes the last one, ";" at 13.
  const std::vector<Case> cases = {
      {pascal, u"  Foo := Bar;", 3, true, "Foo", 3},
      {pascal, u"  Foo := Bar;", 5, true, "Foo", 3},
      {pascal, u"  Foo := Bar;", 6, true, "Foo", 3},
      {pascal, u"  Foo := Bar;", 7, true, ":=", 7},
      {pascal, u"  Foo := Bar;", 1, true, "Foo", 3},
      {pascal, u"  Foo := Bar;", 30, true, ";", 13},
      {pascal, u"a   b", 3, true, "a", 1},
      {pascal, u"   ", 2, false, "", 2},
      {pascal, u"   b", 1, true, "b", 4},
      {csharp, u"x = y.z;", 6, true, ".", 6},
      {csharp, u"x = @class;", 6, true, "@class", 5},
      // Plain words: the identifier at or before the position, else the next
      // one; symbols are no words.
      {TSourceLanguageKind::lanUndefined, u"a   b", 3, true, "a", 1},
      {TSourceLanguageKind::lanUndefined, u"   b", 1, true, "b", 4},
      {TSourceLanguageKind::lanUndefined, u"x := y", 3, true, "x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " @" + std::to_string(c.pos));
    // WordAtPosition writes to its argument, so it gets a copy and the case stays const.
    int pos = c.pos;
    String word;
    EXPECT_EQ(WordAtPosition(c.language, c.text, pos, word), c.found);
    EXPECT_EQ(ToUtf8(word), c.word);
    EXPECT_EQ(pos, c.start);
  }
}

TEST_F(TextCommandsTest, SelectTokenBetweenTwoIdentifiersTakesTheOneBefore) {
  Load(kUnit);
  options_.SetSelectLanguageToken(true);
  Caret(10, 5);  // the blank behind "Foo"
  SelectToken(*editor_);
  // Caret columns count from 0 and the right edge is exclusive: "Foo" fills columns 2 to 4, hence
  // 2 and 5.
  EXPECT_EQ(view_.selection, (TRect{2, 10, 5, 10}));
  // With a selection nothing changes; the copy still happens.
  const int selections = view_.selectCount;
  SelectTokenAndCopy(*editor_);
  EXPECT_EQ(view_.selectCount, selections);
  EXPECT_EQ(view_.copies, 1);
  // On ":=" the language token is the symbol, the plain word the identifier
  // before it.
  view_.hasSelection = false;
  Caret(10, 6);
  SelectTokenAndCut(*editor_);
  EXPECT_EQ(view_.selection, (TRect{6, 10, 8, 10}));
  EXPECT_EQ(view_.cuts, 1);
  options_.SetSelectLanguageToken(false);
  view_.hasSelection = false;
  SelectTokenAndPaste(*editor_);
  EXPECT_EQ(view_.selection, (TRect{2, 10, 5, 10}));
  EXPECT_EQ(view_.pastes, 1);
}

TEST_F(TextCommandsTest, SelectMethodBodyNeedsABody) {
  Load(kUnit);
  Caret(10, 2);
  EXPECT_EQ(Message([&] { SelectMethodBody(*editor_); }), ToUtf8(kNoMethodBodyToSelect));
  editor_->hasBody = true;
  // The columns of a TTextRange count from 1 while its lines count from 0 like the view's, so
  // columns 3 and 7 become 2 and 6, the latter being the end of "  Baz;".
  editor_->body = TTextRange{10, 3, 11, 7};
  SelectMethodBody(*editor_);
  EXPECT_EQ(view_.selection, (TRect{2, 10, 6, 11}));
}

// ---- navigation

TEST_F(TextCommandsTest, NextAndPreviousEntityStepBetweenSiblingsAndToTheParent) {
  Load(kUnit);
  Caret(4, 6);  // M1
  GotoNextEntity(*editor_);
  EXPECT_EQ(view_.caretLine, 5);
  EXPECT_EQ(view_.caretIndex, 4);
  EXPECT_EQ(view_.topLine, 5);
  EXPECT_TRUE(view_.centred);
  // The view saw the jump as centred, yet the static flag is down again afterwards; left raised,
  // it would affect later jumps too.
  EXPECT_FALSE(TEditorInterface::CenterFlag());
  GotoPreviousEntity(*editor_);  // from M2
  EXPECT_EQ(view_.caretLine, 4);
  GotoPreviousEntity(*editor_);  // from M1: its class
  EXPECT_EQ(view_.caretLine, 3);
  EXPECT_EQ(view_.caretIndex, 2);
  Caret(0, 1);  // the unit line: no entity
  // Counting the moves shows that no jump was made at all, which comparing the caret alone would
  // not.
  const int moves = view_.gotoCount;
  GotoNextEntity(*editor_);
  EXPECT_EQ(view_.gotoCount, moves);
}

// ---- surround

class SurroundTest : public TextCommandsTest {
 protected:
  // A chooser that answers data and records what it was given.
  TModuleEditorHooks Chooser(const TSurroundTemplateData& data, bool ok = true) {
    TModuleEditorHooks hooks;
    // data and ok are captured by value because the hook outlives this call. The answer is written
    // to out even when ok is false, so a command that looked at the data instead of the result
    // would be caught by the Cancel tests. The macros are copied, since the reference is only the
    // caller's.
    hooks.ChooseSurroundTemplate = [this, data, ok](TSourceLanguageKind language, const TPoint& point,
                                                    const TStrings& macros, TSurroundTemplateData& out) {
      ++chooserCalls_;
      language_ = language;
      point_ = point;
      macros_ = macros.ToVector();
      out = data;
      return ok;
    };
    return hooks;
  }
  int chooserCalls_ = 0;
  TSourceLanguageKind language_ = TSourceLanguageKind::lanUndefined;
  TPoint point_;
  std::vector<String> macros_;
};

TEST_F(SurroundTest, ParenthesesAroundASelectionInOneLinePutTheCaretBehindTheClosingOne) {
  Load(kUnit);
  Caret(10, 12);
  view_.Select(10, 9, 10, 12);  // "Bar"
  // "Bar" fills columns 9 to 11. With the pair around it the text ends at column 14, right behind
  // the closing parenthesis.
  SurroundWithTemplate(*editor_, nullptr, kParenthesesWizard);
  EXPECT_EQ(Line(10), "  Foo := (Bar);");
  EXPECT_EQ(view_.caretLine, 10);
  EXPECT_EQ(view_.caretIndex, 14);
  EXPECT_EQ(editor_->parenthesesSelections, 0);
  // Without a selection the language editor selects the expression first;
  // the base selects none, so the pair goes in at the caret.
  view_.hasSelection = false;
  // The caret stands before the ";" of "  Baz;". The pair fills columns 5 and 6, which puts the
  // caret at 7, again behind the closing one.
  Caret(11, 5);
  SurroundWithTemplate(*editor_, nullptr, kParenthesesWizard);
  EXPECT_EQ(editor_->parenthesesSelections, 1);
  EXPECT_EQ(Line(11), "  Baz();");
  EXPECT_EQ(view_.caretIndex, 7);
}

TEST_F(SurroundTest, InLineWithWordSelectTakesTheTokenAtTheCaretAndOverSeveralLinesSplits) {
  TSurroundTemplateData data;
  data.Prefix = u"Trim(";
  data.Suffix = u")";
  data.Style = TSurroundTemplateStyle::stsSingleLine;
  // Without a selection this makes the command take the token under the caret, here "Bar". A
  // selection, as in the second half of the test, is used as it stands.
  data.WordSelect = true;
  TModuleEditorHooksScope hooks(Chooser(data));
  Load(kUnit);
  Caret(10, 10);  // inside "Bar"
  SurroundWithTemplate(*editor_, nullptr, u"");
  EXPECT_EQ(Line(10), "  Foo := Trim(Bar);");
  EXPECT_EQ(view_.caretIndex, 9);  // no marker: the start
  // The chooser saw the module's language, the caret's screen point and
  // the macros of the caret.
  EXPECT_EQ(language_, TSourceLanguageKind::lanPascal);
  EXPECT_EQ(point_, (TPoint{120, 340}));
  EXPECT_EQ(macros_, (std::vector<String>{u"classname=TA", u"membername=M1", u"token=Bar"}));

  Load(kUnit);
  view_.Select(10, 4, 11, 5);
  SurroundWithTemplate(*editor_, nullptr, u"");
  EXPECT_EQ(Line(10), "  FoTrim(o := Bar;");
  EXPECT_EQ(Line(11), "  Baz);");
}

TEST_F(SurroundTest, EveryLineGetsPrefixAndSuffixAndIsQuotedWhenAsked) {
  TModuleEditorHooks hooks;
  // kMultiLineWizard gets its template from this hook and not from ChooseSurroundTemplate, so the
  // style and the quoting are set here.
  hooks.EditMultiLineSurround = [](TSurroundTemplateData& data) {
    data.Prefix = u"S.Add(";
    data.Suffix = u");";
    data.Style = TSurroundTemplateStyle::stsMultiLine;
    data.CorrectQuotes = true;
    return true;
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  Load(u"unit U;\r\ninterface\r\nimplementation\r\nbegin\r\n  it's\r\n    two\r\nend.\r\n");
  Caret(6, 0);
  view_.Select(4, 0, 6, 0);
  SurroundWithTemplate(*editor_, nullptr, kMultiLineWizard);
  // Quoting wraps the text in quotes and doubles the one inside. The indentation stays outside the
  // quotes, in front of the prefix.
  EXPECT_EQ(Line(4), "  S.Add('it''s');");
  EXPECT_EQ(Line(5), "    S.Add('two');");
  EXPECT_EQ(Line(6), "end.");
  EXPECT_EQ(view_.caretLine, 5);
  // The caret goes to the end of the last changed line: 4 blanks, 6 characters of "S.Add(", 5 of
  // 'two' with its quotes and 2 of ");" make 17.
  EXPECT_EQ(view_.caretIndex, 17);
}

TEST_F(SurroundTest, ABlockIndentsTheLinesAndPutsTheCaretAtTheMarker) {
  TSurroundTemplateData data;
  data.Prefix = u"try";
  data.Suffix = String(u"finally\r\n  ") + kCaretMarker + u"\r\nend;";
  // One level is two columns here: "Foo" moves from column 2 to 4, while "try" and "end;" take its
  // old column.
  data.Indent = 1;
  TModuleEditorHooksScope hooks(Chooser(data));
  Load(kUnit);
  const auto head = LinesTo(9);
  Caret(12, 0);
  view_.Select(10, 0, 12, 0);
  SurroundWithTemplate(*editor_, nullptr, u"");
  EXPECT_EQ(LinesTo(9), head);
  EXPECT_EQ(LinesFrom(9),
            (TextLines{"begin", "  try", "    Foo := Bar;", "    Baz;", "  finally", "    ", "  end;", "end;", "",
                       "procedure TA.M2;", "begin", "x := 1;", " y := 2;", "    z := 3;", "end;", "", "end."}));
  EXPECT_EQ(view_.caretLine, 14);
  EXPECT_EQ(view_.caretIndex, 4);
}

TEST_F(SurroundTest, ABlockWithCaretAtBlockAndANegativeIndent) {
  TSurroundTemplateData data;
  data.Prefix = u"begin";
  data.Suffix = u"end;";
  data.CaretOnFirstLine = true;
  TModuleEditorHooksScope hooks(Chooser(data));
  Load(kUnit);
  Caret(10, 4);  // no selection: the caret line
  SurroundWithTemplate(*editor_, nullptr, u"");
  EXPECT_EQ(Line(10), "  begin");
  EXPECT_EQ(Line(11), "  Foo := Bar;");
  EXPECT_EQ(Line(12), "  end;");
  EXPECT_EQ(view_.caretLine, 11);
  EXPECT_EQ(view_.caretIndex, 2);

  // Chooser has taken a copy of data, so changing it has no effect on the scope above; a new hook
  // has to be installed.
  data.Indent = -1;
  data.CaretOnFirstLine = false;
  TModuleEditorHooksScope moved(Chooser(data));
  Load(kUnit);
  Caret(19, 0);
  view_.Select(18, 0, 19, 0);
  SurroundWithTemplate(*editor_, nullptr, u"");
  // A negative indent moves the template's lines left instead of the code: "z" stays at column 4
  // and the pair goes to column 2.
  EXPECT_EQ(Line(18), "  begin");
  EXPECT_EQ(Line(19), "    z := 3;");
  EXPECT_EQ(Line(20), "  end;");
}

TEST_F(SurroundTest, RefusalsAndCancels) {
  TSurroundTemplateData data;
  data.Prefix = u"with X do begin";
  data.Suffix = u"end;";
  data.SelectEntity = true;
  {
    TModuleEditorHooksScope hooks(Chooser(data));
    Load(kUnit);
    Caret(10, 3);
    EXPECT_EQ(Message([&] { SurroundWithTemplate(*editor_, nullptr, u""); }), ToUtf8(kNoMethodBodyToExpand));
    // With a body the body is surrounded.
    editor_->hasBody = true;
    editor_->body = TTextRange{10, 1, 12, 1};
    SurroundWithTemplate(*editor_, nullptr, u"");
    EXPECT_EQ(Line(10), "  with X do begin");
    EXPECT_EQ(Line(13), "  end;");
  }
  // The text was changed by the block above, so it is loaded anew, and the copy taken here is what
  // each cancelled call below has to leave behind.
  const TextLines unchanged = [&] {
    Load(kUnit);
    return Lines();
  }();
  {
    TModuleEditorHooksScope hooks(Chooser(data, false));  // Cancel
    Caret(10, 3);
    const int calls = chooserCalls_;
    EXPECT_EQ(Message([&] { SurroundWithTemplate(*editor_, nullptr, u""); }), "<none>");
    EXPECT_EQ(chooserCalls_, calls + 1);
  }
  {
    TModuleEditorHooksScope none{TModuleEditorHooks{}};  // no chooser, no dialog
    EXPECT_EQ(Message([&] { SurroundWithTemplate(*editor_, nullptr, u""); }), "<none>");
    // Without a hook the two paths end differently: choosing a template returns silently, the
    // multi-line wizard aborts.
    EXPECT_EQ(Message([&] { SurroundWithTemplate(*editor_, nullptr, kMultiLineWizard); }), "<abort>");
  }
  EXPECT_EQ(Lines(), unchanged);
  // A cancelled or aborted command must also close any update it has begun, or the editor would
  // stay in its updating state.
  EXPECT_FALSE(sync_->IsUpdating());
}

// The multi-line dialog of the template subsystem, answered from a script.
TEST_F(SurroundTest, TheMultiLineDialogSurroundsEveryLine) {
  test::TempDir config;
  // Points the configuration at an empty temporary folder, so the test neither reads nor changes
  // the user's own settings.
  test::EnvScope env("XDG_CONFIG_HOME", config.Path());
  TMainLoop loop;
  TApplication app;
  TModuleEditorHooks hooks;
  hooks.EditMultiLineSurround = [](TSurroundTemplateData& data) { return ExecuteMultiLineSurroundDialog(data); };
  TModuleEditorHooksScope scope(std::move(hooks));
  Load(kUnit);
  Caret(12, 0);
  view_.Select(10, 0, 12, 0);
  {
    // The script never touches the quoting, so the quotes in the expected lines come from the
    // dialog's own default. The inner block ends this driver before the one for Cancel is created.
    TScriptedDriver driver(u"type PrefixCombo Log(\ntype SuffixCombo );\nclick OKBtn");
    SurroundWithTemplate(*editor_, nullptr, kMultiLineWizard);
    // No step may be left over: a dialog that closed early would otherwise pass unnoticed.
    EXPECT_EQ(driver.PendingSteps(), 0);
  }
  EXPECT_EQ(Line(10), "  Log('Foo := Bar;');");
  EXPECT_EQ(Line(11), "  Log('Baz;');");
  TScriptedDriver cancel(u"click CancelBtn");
  view_.Select(10, 0, 12, 0);
  EXPECT_EQ(Message([&] { SurroundWithTemplate(*editor_, nullptr, kMultiLineWizard); }), "<abort>");
  EXPECT_EQ(Line(10), "  Log('Foo := Bar;');");
  // Empties both histories, so that nothing typed here can be offered to a later test.
  SetSurroundHistory(kMultiLinePrefixHistory, {});
  SetSurroundHistory(kMultiLineSuffixHistory, {});
}

TEST_F(SurroundTest, GivenMacrosGoToTheChooserWithTheToken) {
  // The chooser cancels because only the macros it receives matter here.
  TModuleEditorHooksScope hooks(Chooser(TSurroundTemplateData{}, false));
  Load(kUnit);
  Caret(11, 3);
  TStringList macros;
  macros.Add(u"classname=Other");
  SurroundWithTemplate(*editor_, &macros, u"");
  // The given list takes the place of the caret's class and member: "classname=TA" and
  // "membername=M1" are not added, only the token is.
  EXPECT_EQ(macros_, (std::vector<String>{u"classname=Other", u"token=Baz"}));
}

// ---- insertion above entities, templates, snippets, to-do texts

TEST_F(TextCommandsTest, InsertAboveEntitiesKeepsEveryEntryInPlace) {
  Load(kUnit);
  TCodeItem* m1 = model_->FindItemAtLine(8);
  TCodeItem* m2 = model_->FindItemAtLine(14);
  ASSERT_NE(m1, nullptr);
  ASSERT_NE(m2, nullptr);
  TCodeItem* decl = model_->FindItemAtLine(5);
  InsertAboveEntities(*editor_, TEntityList{m2, decl, m1}, u"[Tag]");
  EXPECT_EQ(Line(5), "    [Tag]");
  EXPECT_EQ(Line(6), "    procedure M2;");
  EXPECT_EQ(Line(9), "[Tag]");
  EXPECT_EQ(Line(10), "procedure TA.M1;");
  EXPECT_EQ(Line(16), "[Tag]");
  EXPECT_EQ(Line(17), "procedure TA.M2;");
  std::vector<int> selected;
  for (int i = 0; i < editor_->EditResult().SelectedLines().Count(); ++i)
    selected.push_back(editor_->EditResult().SelectedLines()[i]);
  // Sorted because only the set of selected lines is checked, not the order in which the command
  // adds them.
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<int>{5, 9, 16}));
  // The items of the model move with the text: M1 from 8 to 10, below two tags, and M2 from 14 to
  // 17, below three.
  EXPECT_EQ(m1->LineNr(), 10);
  EXPECT_EQ(m2->LineNr(), 17);
}

TEST_F(TextCommandsTest, SurroundEntityWithAttributesInsertsTheChosenText) {
  TModuleEditorHooks hooks;
  String given;
  // The hook writes to given through a reference, which holds because given is declared before the
  // scope and so outlives it.
  hooks.ChooseAttributes = [&](TSourceLanguageKind, const TPoint&, const TStrings& macros, String& text) {
    given = macros.Values(u"classname");
    text = u"[Obsolete]";
    return true;
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  Load(kUnit);
  Caret(9, 1);  // the body of TA.M1: its declaration is the entity
  SurroundEntityWithAttributes(*editor_);
  EXPECT_EQ(ToUtf8(given), "TA");
  EXPECT_EQ(Line(4), "    [Obsolete]");
  Caret(0, 1);
  EXPECT_EQ(Message([&] { SurroundEntityWithAttributes(*editor_); }), ToUtf8(kNoEntityHere));
}

TEST_F(TextCommandsTest, TemplatesArePastedIntoTheClassWhileInsertingTemplate) {
  TModuleEditorHooks hooks;
  hooks.ExpandClassTemplate = [](const String& text, const String& className, const TStrings*, TStrings& lines) {
    lines.SetText(StringReplace(text, u"<!ClassName!>", className, rfReplaceAll));
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  Load(kUnit);
  Caret(4, 6);
  ApplyTemplate(*editor_, u"procedure Make<!ClassName!>;");
  EXPECT_EQ(editor_->pastedInto, model_->FindItemAtLine(3));
  EXPECT_EQ(editor_->pasted, (std::vector<String>{u"procedure MakeTA;"}));
  // InsertingTemplate is true only while the paste runs: the editor double noted it during the
  // call, and it is false again afterwards.
  EXPECT_TRUE(editor_->pastedWhileInserting);
  EXPECT_FALSE(editor_->InsertingTemplate());
  Caret(0, 1);
  EXPECT_EQ(Message([&] { ApplyTemplate(*editor_, u"x"); }), ToUtf8(kNotAllowedOnClassifier));
}

TEST_F(TextCommandsTest, SnippetsAndToDoTextsExpandTheirMacros) {
  TModuleEditorHooks hooks;
  hooks.ExpandMacros = [](const String& text, const TStrings& macros) { return ExpandMacros(text, macros); };
  // Answers a single snippet and returns false for any other, which is how a missing one is
  // reported.
  hooks.SnippetCode = [](TSourceLanguageKind language, const String& type, const String& name, String& code) {
    if (language != TSourceLanguageKind::lanPascal || type != u"method-body" || name != u"Free") return false;
    code = u"\tif <!Field!> <> nil then\r\n\t\t<!Field!>.Free;";
    return true;
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  Load(kUnit);
  TStringList lines;
  TStringList macros;
  macros.Add(u"Field=FList");
  ExpandCodeSnippet(*editor_, u"method-body", u"Free", lines, &macros);
  // Each leading tab of the snippet becomes one indentation step of two blanks, so the second line
  // starts at column 4.
  EXPECT_EQ(lines.ToVector(), (std::vector<String>{u"  if FList <> nil then", u"    FList.Free;"}));
  // The list still holds two lines from the call before, so a count of 0 shows that it is emptied
  // and not just left alone.
  ExpandCodeSnippet(*editor_, u"method-body", u"", lines, &macros);
  EXPECT_EQ(lines.Count(), 0);
  ExpandCodeSnippet(*editor_, u"method-body", u"Missing", lines, nullptr);
  EXPECT_EQ(lines.Count(), 0);

  String text;
  DefaultTodoBodyComment(text);
  EXPECT_EQ(text, kDefaultTodoBodyComment);
  ExpandToDoText(*editor_, u"TA.M1", text);
  EXPECT_EQ(ToUtf8(text), "// TODO -cQo: TA.M1 default body inserted");
  // After the escape in the literal the option holds a backslash and "N", which the expansion
  // turns into a line break. The three blanks at the end are trimmed off.
  options_.SetToDoText(u"// <!Location!>:\\N// check   ");
  ExpandToDoText(*editor_, u"Run", text);
  EXPECT_EQ(ToUtf8(text), "// Run:\r\n// check");
  options_.SetToDoText(kDefaultTodoBodyComment);
}

// ---- reverse assignment

// The built-in reverser over a routine body: each case selects lines (or
// puts the caret on one) of its own text and expects the text after, or the
// refusal; a refusal changes nothing.
TEST_F(TextCommandsTest, ReverseAssignmentSwapsTheSidesOfTheStatementsInTheRange) {
  struct Case {
    const char* what;
    const char* body;   // the lines between "begin" and "end;" of the routine
    int top, bottom;    // the selected lines of the body (bottom < 0: the caret on top)
    const char* after;  // the body after, or the refusal
  };
  const Case cases[] = {
      {"one statement", "  Edit1.Text := s;\n", 0, -1, "  s := Edit1.Text;\n"},
      {"two selected lines", "  A := B;\n  C := D + 1;\n", 0, 1, "  B := A;\n  D + 1 := C;\n"},
      {"over two lines", "  X :=\n    Y + Z;\n", 0, -1, "  Y + Z := X;\n"},
      {"two on one line", "  A := B; C := D;\n", 0, -1, "  B := A;\n  D := C;\n"},
      {"a start word", "  if A then B := C;\n", 0, -1, "Unexpected token \"if\" in line 10 : 3"},
      {"a comment inside", "  A := B { keep };\n", 0, -1, "Unexpected token \"{ keep }\" in line 10 : 10"},
      {"no operator", "  A;\n", 0, -1, "Unexpected token \";\" in line 10 : 4"},
  };
  for (const Case& c : cases) {
    const std::string head =
        "unit U;\n\ninterface\n\nimplementation\n\nprocedure P;\nvar A, B, C, D: Integer;\nbegin\n";
    const std::string tail = "end;\n\nend.\n";
    Load(FromUtf8(head + c.body + tail));
    // The head has nine lines, 0 to 8, with "begin" as the last.
    const int first = 9;  // the body's first line
    view_.hasSelection = false;
    Caret(first + c.top, 2);
    // The end goes to column 0 of the line after bottom, so that the bottom line itself is
    // included.
    if (c.bottom >= 0) view_.Select(first + c.top, 0, first + c.bottom + 1, 0);
    const std::string message = Message([&] { ReverseAssignment(*editor_); });
    // No flag tells which outcome a case expects. If an expected refusal does not come, the text
    // is compared with the message in after and the test fails all the same.
    if (message == "<none>") {
      EXPECT_EQ(Text(), head + c.after + tail) << c.what;
      EXPECT_EQ(view_.caretLine, first) << c.what;
      EXPECT_EQ(view_.caretIndex, 0) << c.what;
    } else {
      EXPECT_EQ(message, c.after) << c.what;
      EXPECT_EQ(Text(), head + c.body + tail) << c.what;
    }
  }
}

// The last statement of a block may lack its ";": the "end" stays on its
// line.
TEST_F(TextCommandsTest, ReverseAssignmentBeforeAnEndKeepsTheEndsLine) {
  const std::string text =
      "unit U;\n\ninterface\n\nimplementation\n\nprocedure P;\nbegin\n  if X then\n  begin\n"
      "    A := B\n  end;\nend;\n\nend.\n";
  Load(FromUtf8(text));
  Caret(10, 4);
  ReverseAssignment(*editor_);
  // No ";" is added where the statement had none.
  EXPECT_EQ(Line(10), "    B := A");
  EXPECT_EQ(Line(11), "  end;");
}

TEST_F(TextCommandsTest, SearchAndReverseGoToTheirHooks) {
  std::vector<int> directions;
  int reversed = 0;
  TModuleEditorHooks hooks;
  hooks.SearchIdentifier = [&](TModuleEditor&, int direction) { directions.push_back(direction); };
  // With this hook set, the command calls it in place of the built-in reverser that the tests
  // above run.
  hooks.ReverseAssignment = [&](TModuleEditor&) { ++reversed; };
  TModuleEditorHooksScope scope(std::move(hooks));
  Load(kUnit);
  FindIdentifier(*editor_, 1);
  FindIdentifier(*editor_, 0);
  CustomIdentifierSearch(*editor_);
  ReverseAssignment(*editor_);
  // FindIdentifier hands its direction on unchanged, while CustomIdentifierSearch uses the same
  // hook with -1.
  EXPECT_EQ(directions, (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(reversed, 1);
}

}  // namespace
}  // namespace qor

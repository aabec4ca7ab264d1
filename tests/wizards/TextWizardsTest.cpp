// The whole-module text wizards: the rules of the lines on small texts,
// then each wizard run by its class name on a module editor, with the
// reserved-word style dialog where it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/tools/ModuleEditorWizards.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/editing/CommandFixture.h"
#include "tests/support/TestSupport.h"
#include "wizards/texttools/ReservedWordStyle.h"
#include "wizards/texttools/TextWizards.h"

namespace qor {
namespace {

using TextLines = std::vector<std::string>;

// Appends to the list, so a caller that wants exactly these lines passes an empty one.
void Fill(TStringList& list, const TextLines& lines) {
  for (const std::string& line : lines) list.Add(FromUtf8(line));
}

TextLines LinesOfList(const TStrings& list) {
  TextLines lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(ToUtf8(list.Get(i)));
  return lines;
}

// Adds nothing to its base; it only gives the tests of the plain text functions a suite name of
// their own.
class TextRulesTest : public test::EditingTest {};

TEST_F(TextRulesTest, ReservedWordsAreRecasedAndNothingElse) {
  struct Case {
    const char* what;
    const char* text;
    TReservedWordStyle style;
    const char* expected;
  };
  // The cases pair what must change with what must not: "Beginning" and "endx" only contain a
  // reserved word, and a word inside a comment, literal or directive is no reserved word. Mixed CR
  // LF and LF breaks in one text must each come back as they were.
  const Case cases[] = {
      {"words to upper case", "Begin x := 1; End;", TReservedWordStyle::rwsUpper, "BEGIN x := 1; END;"},
      {"comments, literals and longer identifiers stay",
       "// begin\n{ begin } (* Begin *) s := 'begin'; Beginning := endx;", TReservedWordStyle::rwsUpper,
       "// begin\n{ begin } (* Begin *) s := 'begin'; Beginning := endx;"},
      {"first capital", "PROCEDURE Foo; BEGIN END;", TReservedWordStyle::rwsFirstCapital, "Procedure Foo; Begin End;"},
      {"to lower case", "UNIT U; INTERFACE IMPLEMENTATION END.", TReservedWordStyle::rwsLower,
       "unit U; interface implementation end."},
      {"a directive stays, the word after it does not", "{$IFDEF BEGIN}Begin{$ENDIF}", TReservedWordStyle::rwsLower,
       "{$IFDEF BEGIN}begin{$ENDIF}"},
      {"a comment over lines", "(* begin\nbegin *) begin", TReservedWordStyle::rwsUpper, "(* begin\nbegin *) BEGIN"},
      {"line breaks stay as they were", "begin\r\nend\nend\r\n", TReservedWordStyle::rwsUpper, "BEGIN\r\nEND\nEND\r\n"},
      {"a text without a final line break keeps none", "end", TReservedWordStyle::rwsUpper, "END"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(FormatReservedWords(FromUtf8(c.text), c.style)), c.expected) << c.what;
  }
}

TEST_F(TextRulesTest, LineRules) {
  struct Case {
    const char* what;
    void (*run)(TStrings&);
    TextLines before;
    TextLines after;
  };
  // With width 2, a tab and two blanks untabify to four blanks, and five blanks tabify to two tabs
  // and one blank. A blank followed by a tab reaches only column 2, so it becomes a single tab.
  // Tabs after the first code character stay. Tabify empties a line of white space only, while
  // deleting trailing blank lines leaves the blank ones between "a" and "b".
  const Case cases[] = {
      {"untabify, width 2",
       [](TStrings& l) { ExpandLeadingTabs(l, 2); },
       {"\t  x", "a\tb", "\t\ty"},
       {"    x", "a\tb", "    y"}},
      {"tabify, width 2",
       [](TStrings& l) { CompressLeadingTabs(l, 2); },
       {"     x", " \ty", "  \t ", "a  b"},
       {"\t\t x", "\ty", "", "a  b"}},
      {"trim", [](TStrings& l) { TrimTrailingSpace(l); }, {"a  ", "b\t", "  ", "c"}, {"a", "b", "", "c"}},
      {"trailing blank lines",
       [](TStrings& l) { DeleteTrailingBlankLines(l); },
       {"a", "", " ", "b", "", "\t", ""},
       {"a", "", " ", "b"}},
      {"code to string",
       [](TStrings& l) { CodeToStringLines(l, 1, 2); },
       {"x", "a := 'x';", "b;", "y"},
       {"x", "'a := ''x'';'#13#10 + //0", "'b;'#13#10 + //1", "y"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    Fill(list, c.before);
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    // Each edits the list in place.
    c.run(list);
    EXPECT_EQ(LinesOfList(list), c.after) << c.what;
  }
}

TEST_F(TextRulesTest, UntabifyThenTabifyGivesTheTabsBack) {
  const TextLines original = {"unit U;", "\tprocedure P;", "\t\tbegin", "\t\t x := 1;", "\tend;", ""};
  TStringList list;
  Fill(list, original);
  ExpandLeadingTabs(list, 2);
  // Two tabs of two blanks and the single blank after them make five. Tabify turns these back into
  // two tabs and one blank, because the rest is smaller than a tab.
  EXPECT_EQ(LinesOfList(list)[3], "     x := 1;");
  CompressLeadingTabs(list, 2);
  EXPECT_EQ(LinesOfList(list), original);
}

// ---- the wizards on a module editor

constexpr const Char* kUnit =
    u"unit U;\r\n"
    u"interface\r\n"
    u"implementation\r\n"
    u"procedure P;\r\n"
    u"Begin\r\n"
    u"\tWriteLn('begin');  \r\n"
    u"End;\r\n"
    u"end.\r\n"
    u"\r\n"
    u"  \r\n";

// Runs the wizards by class name, as registered, on a fresh module for each test. Questions are
// routed to dialogs, so a TScriptedDriver can answer or check them.
class TextWizardsTest : public test::CommandTest {
 protected:
  void SetUp() override {
    // The base comes up first and the module is loaded last, when the wizards are registered and
    // the indentation of 2 is set. The expected texts rely on that width.
    test::CommandTest::SetUp();
    InitEditorFactory();
    RegisterTextWizards();
    ResetResWordFmtOptions();
    ResetKeyboardState();
    options_.SetBlockIndention(2);
    Load(kUnit);
  }
  void TearDown() override {
    UnregisterTextWizards();
    DoneEditorFactory();
    // The reserved-word options are reached through a global function and outlive the fixture, so
    // they are reset here as well as in SetUp; otherwise a style set by one test would reach the
    // next.
    ResetResWordFmtOptions();
    test::CommandTest::TearDown();
  }

  TApplication app_;
  test::HomeScope home_;
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
};

TEST_F(TextWizardsTest, EachWizardRewritesTheModule) {
  struct Case {
    const char* wizard;
    TextLines expected;
  };
  // All three wizards also remove the empty line and the line of two blanks that end kUnit, so
  // eight lines are left. For Tabify that is the only change, as the one indented line already
  // starts with a tab. Only the trim wizard takes the blanks after WriteLn.
  const Case cases[] = {
      {"TExpandTabsWizard",
       {"unit U;", "interface", "implementation", "procedure P;", "Begin", "  WriteLn('begin');  ", "End;", "end."}},
      {"TTrimWhiteSpaceWizard",
       {"unit U;", "interface", "implementation", "procedure P;", "Begin", "\tWriteLn('begin');", "End;", "end."}},
      {"TOptimalFillTabsWizard",
       {"unit U;", "interface", "implementation", "procedure P;", "Begin", "\tWriteLn('begin');  ", "End;", "end."}},
  };
  for (const Case& c : cases) {
    // The wizard before has changed the module, so each case starts from a new load.
    Load(kUnit);
    RunWizardByName(*editor_, FromUtf8(c.wizard));
    EXPECT_EQ(Lines(), c.expected) << c.wizard;
  }
}

TEST_F(TextWizardsTest, AWizardThatChangesNothingSaysSo) {
  Load(u"unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
  TScriptedDriver driver(u"expect Untabify: nothing to change in this module\n");
  RunWizardByName(*editor_, u"TExpandTabsWizard");
  // No step left means that the message did appear with this text; the next check rules out a
  // second one.
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(driver.ShownTexts().size(), 1u);
  EXPECT_EQ(Text(), "unit U;\ninterface\nimplementation\nend.\n");
}

TEST_F(TextWizardsTest, CodeToStringTakesTheSelectedLines) {
  // To the start of line 6: lines 4 and 5 only.
  view_.Select(4, 2, 6, 0);
  RunWizardByName(*editor_, u"TCodeToStringWizard");
  EXPECT_EQ(Line(3), "procedure P;");
  EXPECT_EQ(Line(4), "'Begin'#13#10 + //0");
  EXPECT_EQ(Line(5), "'\tWriteLn(''begin'');  '#13#10 + //1");
  EXPECT_EQ(Line(6), "End;");
}

TEST_F(TextWizardsTest, CodeToStringWithoutSelectionRefusesBeforeWriting) {
  // Taken before the run, so that the comparison shows a refused wizard left each line alone.
  const TextLines before = Lines();
  EXPECT_EQ(Message([&] { RunWizardByName(*editor_, u"TCodeToStringWizard"); }), "Nothing selected");
  EXPECT_EQ(Lines(), before);
}

TEST_F(TextWizardsTest, TheStyleDialogSetsTheStyleAndCancelChangesNothing) {
  {
    // The driver lives only in this block, so the steps of the second run start with a driver of
    // their own.
    TScriptedDriver driver(u"click CancelBtn\n");
    RunWizardByName(*editor_, u"TFormatReservedWordsWizard");
    EXPECT_EQ(driver.PendingSteps(), 0);
  }
  EXPECT_EQ(Line(4), "Begin");
  {
    TScriptedDriver driver(
        u"choose StyleGroup &Upper case\n"
        u"click DontAskCheck\n"
        u"click OKBtn\n");
    RunWizardByName(*editor_, u"TFormatReservedWordsWizard");
    EXPECT_EQ(driver.PendingSteps(), 0);
  }
  EXPECT_EQ(Lines()[0], "UNIT U;");
  EXPECT_EQ(Line(4), "BEGIN");
  // The word inside the literal keeps its case, and the tab and trailing blanks stay: this wizard
  // leaves white space alone.
  EXPECT_EQ(Line(5), "\tWriteLn('begin');  ");
  EXPECT_EQ(ResWordFmtOptions().ReservedWordStyle(), TReservedWordStyle::rwsUpper);
  EXPECT_TRUE(ResWordFmtOptions().DontAskMeAgain());
}

// Both runs work on the same module: the first capitalizes without asking, the second lowers that
// result through the dialog.
TEST_F(TextWizardsTest, DontAskMeAgainRunsWithoutTheDialogUnlessShiftIsHeld) {
  ResWordFmtOptions().SetDontAskMeAgain(true);
  ResWordFmtOptions().SetReservedWordStyle(TReservedWordStyle::rwsFirstCapital);
  {
    TScriptedDriver driver;  // a dialog would find no step and fail
    RunWizardByName(*editor_, u"TFormatReservedWordsWizard");
    EXPECT_FALSE(driver.Failure().has_value());
  }
  EXPECT_EQ(Line(6), "End;");
  EXPECT_EQ(Line(7), "End.");
  {
    TScriptedDriver driver(
        u"choose StyleGroup &Lower case\n"
        u"click DontAskCheck\n"
        u"click OKBtn\n");
    // Holds Shift down for the rest of the block, which brings the dialog up although the option
    // says not to ask.
    TKeyDownScope shift(VK_SHIFT, 0);
    RunWizardByName(*editor_, u"TFormatReservedWordsWizard");
    EXPECT_EQ(driver.PendingSteps(), 0);
  }
  EXPECT_EQ(Line(4), "begin");
  EXPECT_FALSE(ResWordFmtOptions().DontAskMeAgain());
}

TEST_F(TextWizardsTest, TheStyleIsKeptUnderItsKeyAsNames) {
  ResWordFmtOptions().SetReservedWordStyle(TReservedWordStyle::rwsFirstCapital);
  ResWordFmtOptions().SetDontAskMeAgain(true);
  TFormatReservedWordsWizard wizard(*editor_);
  {
    // This registry object is gone before the key is opened again below, so the load goes through
    // a new one.
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Test\\ReservedWordsWizard", true));
    wizard.SaveSettings(reg);
    EXPECT_EQ(ToUtf8(reg.ReadString(u"ReservedWordStyle")), "rwsFirstCapital");
    EXPECT_EQ(ToUtf8(reg.ReadString(u"DontAskMeAgain")), "True");
  }
  // Without this reset the values set at the top would still be there, and the checks after
  // LoadSettings would pass even if it read nothing.
  ResetResWordFmtOptions();
  TRegistry reg(TRootKey::CurrentUser);
  // With false the key is not created, so this also checks that the block above left it behind.
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Test\\ReservedWordsWizard", false));
  wizard.LoadSettings(reg);
  EXPECT_EQ(ResWordFmtOptions().ReservedWordStyle(), TReservedWordStyle::rwsFirstCapital);
  EXPECT_TRUE(ResWordFmtOptions().DontAskMeAgain());
}

TEST_F(TextWizardsTest, TheDialogShowsTheSampleInTheChosenStyle) {
  // The form is created but not run as a dialog; its sample text must follow each
  // SetReservedWordStyle call at once. A new form starts with the sample in lower case.
  std::unique_ptr<TReservedWordStyleForm> form(CreateForm<TReservedWordStyleForm>(nullptr));
  EXPECT_EQ(ToUtf8(form->SampleText()), "function begin if then else end");
  form->SetReservedWordStyle(TReservedWordStyle::rwsFirstCapital);
  EXPECT_EQ(ToUtf8(form->SampleText()), "Function Begin If Then Else End");
  form->SetReservedWordStyle(TReservedWordStyle::rwsUpper);
  EXPECT_EQ(ToUtf8(form->SampleText()), "FUNCTION BEGIN IF THEN ELSE END");
}

}  // namespace
}  // namespace qor

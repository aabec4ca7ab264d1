// The C# module editor base: the local variable (its name and type proposed
// from the caret line, declared after the method's opening brace), the
// explaining variable (insertion line, occurrences, assignments skipped and
// reported, the scope of the declaration, the refusals), the block and
// try/finally surround texts, the parameter type proposal and the updates
// of the name's range.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/csharp/CSharpEditInfo.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpExplainingVariable.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/text/lines/ReverseAssignment.h"
#include "editing/text/templates/SurroundTemplates.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

// Replaces the variable dialog and the question box by canned replies and records what the editor
// passed to them. A test sets answer and questionAnswer before it runs a command and reads asked
// and questions afterwards.
class CSharpEditorBaseTest : public test::CSharpEditorTest {
 protected:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    // Starts from a copy of the hooks in force, so that those other than EditLocalVarData stay as
    // they are.
    TModuleEditorHooks hooks = ModuleEditorHooks();
    hooks.EditLocalVarData = [this](TLocalVarData& data) {
      // Recorded before the reply is filled in, so asked shows what the editor proposed and not
      // what the test answered.
      asked.push_back(data);
      // False plays the cancelled dialog; the proposal is recorded even then.
      if (!answer.ok) return false;
      // An empty name or type accepts the proposal, while the initializer and the replace-all
      // choice are overwritten whatever the test left in them.
      if (!answer.name.empty()) data.Name = FromUtf8(answer.name);
      if (!answer.type.empty()) data.TypeName = FromUtf8(answer.type);
      data.Initializer = FromUtf8(answer.initializer);
      data.ReplaceAll = answer.replaceAll;
      return true;
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(hooks);
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      return questionAnswer;
    });
    // The history is kept outside the fixture, so it is emptied before and after a test; an entry
    // left behind would change the type proposed in the next one.
    SetVarLookupHistory(TSourceLanguageKind::lanCSharp, {});
  }
  void TearDown() override {
    SetVarLookupHistory(TSourceLanguageKind::lanCSharp, {});
    // Undone in the reverse order of SetUp, and before the base fixture goes, since both handlers
    // refer to this object.
    questions_.reset();
    hooks_.reset();
    CSharpEditorTest::TearDown();
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < strings_.Count(); ++i) out.push_back(ToUtf8(strings_.Get(i)));
    return out;
  }
  // Returns the zero-based index of the first line that contains the text. A text that is not
  // found records a failure and yields -1 without stopping the test, so callers have to pass text
  // that exists.
  int LineOf(const std::string& text) const {
    const std::vector<std::string> lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no line holds " << text;
    return -1;
  }
  // Selects the first occurrence of text on the first line holding
  // lineText, the caret at its end.
  void Select(const std::string& lineText, const std::string& text) {
    const int line = LineOf(lineText);
    // A failed find becomes -1 here, which the next line catches. The position counts UTF-8 bytes
    // and equals the editor's column as long as the sample text is plain ASCII. In kShapes,
    // Select("count = size;", "count") selects columns 12 to 17.
    const int column = static_cast<int>(Lines()[static_cast<size_t>(line)].find(text));
    ASSERT_GE(column, 0);
    view_.Select(line, column, line, column + static_cast<int>(text.size()));
    Caret(line, column + static_cast<int>(text.size()));
  }

  // The reply of the replaced variable dialog; the defaults accept the proposed name and type, add
  // no initializer and replace the selection alone.
  struct Answer {
    bool ok = true;
    std::string name;
    std::string type;
    std::string initializer;
    bool replaceAll = false;
  };
  Answer answer;
  // Grows with each dialog, so a test that runs several commands clears it or reads the last
  // entry.
  std::vector<TLocalVarData> asked;
  std::vector<std::string> questions;
  TModalResult questionAnswer = mrOk;

 private:
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
  std::unique_ptr<QuestionHandlerScope> questions_;
};

// Paint offers an assignment from a parameter, one from a constructor call, one inside a comment
// and one of a Boolean literal. Empty and Busy have their bodies on one line, without and with a
// statement.
const char* const kShapes =
    "namespace Shapes\n"
    "{\n"
    "    class Painter\n"
    "    {\n"
    "        int count;\n"
    "\n"
    "        public void Paint(int size)\n"
    "        {\n"
    "            count = size;\n"
    "            brush = new Drawing.Brushes.Solid(size);\n"
    "            // comment = 1;\n"
    "            done = true;\n"
    "        }\n"
    "\n"
    "        public void Empty() { }\n"
    "        public void Busy() { count = 1; }\n"
    "    }\n"
    "}\n";

// ---- the local variable ---------------------------------------------------------------------

TEST_F(CSharpEditorBaseTest, LocalVariableTakesTheAssignedIdentifierAndItsTypeAndGoesAfterTheBrace) {
  Load(kShapes);
  Caret(LineOf("brush = new"), 30);  // inside the expression, right of the "="
  editor_->AddLocalVariable();
  // One entry means one dialog. The answer sets neither name nor type, so the declaration below is
  // made from the proposals checked here.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ToUtf8(asked[0].Name), "brush");
  EXPECT_EQ(ToUtf8(asked[0].TypeName), "Drawing.Brushes.Solid");
  EXPECT_EQ(asked[0].Language, 2);
  EXPECT_EQ(asked[0].Mode, 0);
  // The opening brace stands on the line after the method header. The declaration is expected
  // directly below it, which moves "count = size;" from one to two lines below the brace.
  const int brace = LineOf("public void Paint") + 1;
  EXPECT_EQ(Lines()[static_cast<size_t>(brace) + 1], "            Drawing.Brushes.Solid brush;");
  EXPECT_EQ(Lines()[static_cast<size_t>(brace) + 2], "            count = size;");

  // A Boolean literal, and an initializer line from the dialog.
  asked.clear();
  answer.initializer = "done = false;";
  // This time the caret stands left of the "=", at the start of the name; the assignment is found
  // from either side.
  Caret(LineOf("done = true;"), 12);
  editor_->AddLocalVariable();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ToUtf8(asked[0].TypeName), "bool");
  EXPECT_EQ(Lines()[static_cast<size_t>(brace) + 1], "            bool done;");
  EXPECT_EQ(Lines()[static_cast<size_t>(brace) + 2], "            done = false;");
  // A new declaration goes directly after the brace again, so the one from the first run moves
  // down below the new initializer line.
  EXPECT_EQ(Lines()[static_cast<size_t>(brace) + 3], "            Drawing.Brushes.Solid brush;");
}

TEST_F(CSharpEditorBaseTest, LocalVariableWithoutAssignmentTakesTheWordAndTheRememberedType) {
  Load(kShapes);
  // Both entries have the form name=type. "Count=long" is a decoy that differs in case from the
  // field count used further down.
  SetVarLookupHistory(TSourceLanguageKind::lanCSharp, {u"Count=long", u"comment=string"});
  // "comment" stands in a comment: the word at the caret is taken, and the
  // history is read with the exact case of C#.
  const int line = LineOf("// comment");
  Caret(line, 16);
  editor_->AddLocalVariable();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ToUtf8(asked[0].Name), "comment");
  EXPECT_EQ(ToUtf8(asked[0].TypeName), "string");
  asked.clear();
  answer.ok = false;
  Select("count = size;", "count");
  // Taken after the first command, which has already inserted a declaration; what must stay
  // unchanged is the text as it stands now.
  const std::string before = Text();
  editor_->AddLocalVariable();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ToUtf8(asked[0].Name), "count");
  EXPECT_EQ(ToUtf8(asked[0].TypeName), "int");  // "Count" is another name
  EXPECT_EQ(Text(), before);                    // cancelled
}

TEST_F(CSharpEditorBaseTest, LocalVariableOpensAnEmptyOneLineBodyAndRefusesElsewhere) {
  Load(kShapes);
  answer.name = "total";
  // Column 30 is the closing brace of "{ }", so the caret stands between the two braces.
  Caret(LineOf("public void Empty"), 30);
  editor_->AddLocalVariable();
  const int line = LineOf("public void Empty");
  // The empty body is split into three lines to make room for the declaration. The answer names no
  // type, so the int is the editor's own proposal where no assignment gives one.
  EXPECT_EQ(Lines()[static_cast<size_t>(line)], "        public void Empty() {");
  EXPECT_EQ(Lines()[static_cast<size_t>(line) + 1], "            int total;");
  EXPECT_EQ(Lines()[static_cast<size_t>(line) + 2], "        }");

  const std::string before = Text();
  // A one-line body with a statement: the declaration would follow it.
  Load(before);
  Caret(LineOf("public void Busy"), 30);
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "Cannot perform operation on bad formatted item Busy");
  // A field lies inside the class but outside any method, so there is no body that could take the
  // declaration.
  Caret(LineOf("int count;"), 10);
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "Operation only allowed on method implementations");
  // Comes last because the two cases before it need a caret that can be read.
  view_.hasCaret = false;
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "Cannot read the caret position of the editor");
  EXPECT_EQ(Text(), before);
}

// ---- the explaining variable -------------------------------------------------------------------

const char* const kExplain =
    "class Calc\n"
    "{\n"
    "    int Run(Point p, int[] items)\n"
    "    {\n"
    "        int total = 0;\n"
    "\n"
    "        total += p.X * 2;\n"
    "        if (p.X > 3)\n"
    "        {\n"
    "            p.X = 4;\n"
    "            p.X++;\n"
    "        }\n"
    "        total = total + p.X + other.p.X;\n"
    "        return total;\n"
    "    }\n"
    "}\n";

TEST_F(CSharpEditorBaseTest, ExplainingVariableReplacesTheOccurrencesAndSkipsTheAssignedOnes) {
  Load(kExplain);
  // Set to false so that both directions can be seen: the dialog starts from the option, and its
  // answer, true, is written back to the option.
  options_.SetReplaceAllExpressions(false);
  answer.type = "int";
  answer.replaceAll = true;
  Select("total += p.X * 2;", "p.X");
  editor_->AddExplainingVariable();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ToUtf8(asked[0].Name), "value");
  EXPECT_EQ(asked[0].Mode, 2);
  EXPECT_EQ(asked[0].Language, 2);
  // The selection, the condition, the two targets and the sum; not the tail
  // of "other.p.X".
  EXPECT_EQ(asked[0].OccurrenceCount, 5);
  EXPECT_FALSE(asked[0].ReplaceAll);
  EXPECT_TRUE(options_.ReplaceAllExpressions());
  // The declaration goes directly above the statement with the selection, so the blank line stays
  // above it and the lines from there on move down by one.
  const std::vector<std::string> expected = {
      "class Calc",
      "{",
      "    int Run(Point p, int[] items)",
      "    {",
      "        int total = 0;",
      "",
      "        int value = p.X;",
      "        total += value * 2;",
      "        if (value > 3)",
      "        {",
      "            p.X = 4;",
      "            p.X++;",
      "        }",
      "        total = total + value + other.p.X;",
      "        return total;",
      "    }",
      "}",
  };
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(questions,
            std::vector<std::string>{
                "Skipped cases (2) where the selected expression is assigned to, to avoid changing semantics"});
  EXPECT_EQ(editor_->EditResult().CaretLine(), 7);
  // Column 8 is the indentation of the inserted declaration.
  EXPECT_EQ(editor_->EditResult().CaretColumn(), 8);
}

TEST_F(CSharpEditorBaseTest, ExplainingVariableWithOneAssignedOccurrenceReportsOneSkippedCase) {
  Load(
      "class A\n"
      "{\n"
      "    void F(Point p)\n"
      "    {\n"
      "        Use(p.Y);\n"
      "        p.Y = 2;\n"
      "    }\n"
      "}\n");
  answer.replaceAll = true;
  answer.type = "var";
  Select("Use(p.Y);", "p.Y");
  editor_->AddExplainingVariable();
  // The declaration takes the type from the answer, here var, and its initializer is the selected
  // text.
  EXPECT_EQ(Lines()[4], "        var value = p.Y;");
  EXPECT_EQ(Lines()[5], "        Use(value);");
  EXPECT_EQ(Lines()[6], "        p.Y = 2;");
  EXPECT_EQ(questions, std::vector<std::string>{"Skipped cases (1) where the selected expression is assigned to, to "
                                                "avoid changing semantics"});
}

TEST_F(CSharpEditorBaseTest, ExplainingVariableInsideABlockLeavesTheOccurrencesAfterIt) {
  Load(kExplain);
  answer.replaceAll = true;
  answer.name = "x";
  Select("if (p.X > 3)", "p.X");
  // Without "}" ending a statement the declaration would go inside the
  // block above; here it goes after the statement before the "if".
  editor_->AddExplainingVariable();
  EXPECT_EQ(Lines()[7], "        int x = p.X;");
  EXPECT_EQ(Lines()[8], "        if (x > 3)");
  // This line stands after the closed block but in the same scope as the declaration, so it is
  // replaced too; the tail of "other.p.X" is a different expression and stays.
  EXPECT_EQ(Lines()[13], "        total = total + x + other.p.X;");

  // Inside the braces of the "if": the use after the block keeps p.X.
  Load(
      "class B\n"
      "{\n"
      "    void G(Point p)\n"
      "    {\n"
      "        if (p.X > 3)\n"
      "        {\n"
      "            Use(p.X + 1);\n"
      "            Use(p.X + 1);\n"
      "        }\n"
      "        Use(p.X + 1);\n"
      "    }\n"
      "}\n");
  answer.name = "next";
  Select("            Use(p.X + 1);", "p.X + 1");
  editor_->AddExplainingVariable();
  // The third "p.X + 1" stands outside the braces in which next is declared and could not see the
  // variable, so it is not even counted. The last entry is read because the first command of this
  // test has asked as well.
  EXPECT_EQ(asked.back().OccurrenceCount, 2);
  EXPECT_EQ(Lines()[6], "            int next = p.X + 1;");
  EXPECT_EQ(Lines()[7], "            Use(next);");
  EXPECT_EQ(Lines()[8], "            Use(next);");
  EXPECT_EQ(Lines()[10], "        Use(p.X + 1);");
}

TEST_F(CSharpEditorBaseTest, ExplainingVariableStaysInItsSwitchSectionAndSkipsCompoundAssignments) {
  Load(
      "class S\n"
      "{\n"
      "    int F(int k, Box b)\n"
      "    {\n"
      "        switch (k)\n"
      "        {\n"
      "            case 1:\n"
      "                Use(b.N);\n"
      "                b.N += 1;\n"
      "                return b.N;\n"
      "            case 2:\n"
      "                return b.N;\n"
      "            default:\n"
      "                return b.N;\n"
      "        }\n"
      "    }\n"
      "}\n");
  answer.replaceAll = true;
  Select("Use(b.N);", "b.N");
  editor_->AddExplainingVariable();
  // The three are the argument of Use, the target of "+=" and the first return. In C# a variable
  // declared in one switch section is in scope in the others but has no value when control jumps
  // there, so a replacement under "case 2" would not compile.
  EXPECT_EQ(asked.back().OccurrenceCount, 3);  // up to "case 2"
  const std::vector<std::string> expected = {
      "            case 1:",           "                int value = b.N;",
      "                Use(value);",   "                b.N += 1;",
      "                return value;", "            case 2:",
      "                return b.N;",   "            default:",
      "                return b.N;",
  };
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.begin() + 15), expected);
  EXPECT_EQ(questions, std::vector<std::string>{"Skipped cases (1) where the selected expression is assigned to, to "
                                                "avoid changing semantics"});
}

TEST_F(CSharpEditorBaseTest, ExplainingVariableAsksAboutAnOccurrenceAboveTheDeclaration) {
  const char* text =
      "class A\n"
      "{\n"
      "    int F(int a, int b)\n"
      "    {\n"
      "        int s = a * b;\n"
      "        return s + a * b;\n"
      "    }\n"
      "}\n";
  Load(text);
  // Cancels the question about the earlier occurrence, not the variable dialog.
  questionAnswer = mrCancel;
  Select("return s", "a * b");
  // Declining ends the command by an abort without a message of its own, which the helper shows as
  // "<abort>".
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "<abort>");
  EXPECT_EQ(questions, std::vector<std::string>{"Selected expression also occurs before determined variable "
                                                "initializaton line.\rContinue anyway?"});
  // The question comes before the dialog, so a user who declines is never asked for a name.
  EXPECT_TRUE(asked.empty());
  // The caret is left on the earlier occurrence, the "a * b" that starts at column 16 of "
  // int s = a * b;", so that the user can see what the question was about.
  EXPECT_EQ(view_.caretLine, 4);
  EXPECT_EQ(view_.caretIndex, 16);
  EXPECT_EQ(Text(), text);

  questionAnswer = mrOk;
  answer.replaceAll = true;
  // Selected afresh, because the cancelled run moved the caret to the earlier occurrence.
  Select("return s", "a * b");
  editor_->AddExplainingVariable();
  EXPECT_EQ(Lines()[5], "        int value = a * b;");
  EXPECT_EQ(Lines()[6], "        return s + value;");
  EXPECT_EQ(Lines()[4], "        int s = a * b;");  // above: asked about, never replaced
}

TEST_F(CSharpEditorBaseTest, ExplainingVariableRefusals) {
  Load(kExplain);
  const std::string before = Text();
  Caret(LineOf("return total;"), 12);
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "No text selected to extract");  // no selection
  // A selection that starts and ends at column 15 is empty and counts as none.
  view_.Select(LineOf("return total;"), 15, LineOf("return total;"), 15);
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "No text selected to extract");
  // The parameter list belongs to the method but lies outside its braces, so the refusal differs
  // from the one for the class name below.
  Select("int Run(", "Point p");
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "Selection must be inside normalized method block");
  Select("class Calc", "Calc");
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "Operation only allowed on method implementations");
  // A selection on the line of the opening brace.
  Load(
      "class A\n"
      "{\n"
      "    int F(int a) { return a + 1; }\n"
      "}\n");
  Select("return a + 1", "a + 1");
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "Selection must be inside normalized method block");
  // The refusals above come before the dialog, so nobody fills in a name for a command that cannot
  // run.
  EXPECT_TRUE(asked.empty());
  Load(before);
  // A valid selection with a cancelled dialog: the dialog is shown once and the text stays as it
  // was.
  answer.ok = false;
  Select("return total;", "total");
  editor_->AddExplainingVariable();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Text(), before);
}

TEST_F(CSharpEditorBaseTest, CommandsAtTheCaretNameAMissingViewOrAnUnreadableCaret) {
  Load(kExplain);
  const std::string before = Text();
  TTextRange range;
  // The three entry points share the checks of view and caret, so the same two failures are tried
  // on each of them; range just receives a result that is not looked at.
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"local variable", [&] { editor_->AddLocalVariable(); }},
      {"explaining variable", [&] { editor_->AddExplainingVariable(); }},
      {"method body", [&] { (void)editor_->GetMethodBodyRect(range); }},
  };
  for (const auto& [name, run] : commands) {
    // Without a view the editor is wired wrongly: no silent stop.
    editor_->SetEditorInterface(nullptr);
    try {
      run();
      ADD_FAILURE() << "no exception from " << name;
    } catch (const EAbort&) {
      // An abort would end the command without telling the user anything, so it fails the test,
      // while the stated reason is what the next handler expects.
      ADD_FAILURE() << "the silent abort from " << name;
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(ToUtf8(e.Message()), "The module editor has no editor view") << name;
    }
    editor_->SetEditorInterface(&view_);
    // A view that cannot tell its caret: the user hears why.
    view_.hasCaret = false;
    // hasCaret stays false for the next round, which must still report the missing view first: the
    // view is checked before the caret.
    EXPECT_EQ(Message(run), "Cannot read the caret position of the editor") << name;
    EXPECT_EQ(Text(), before) << name;
  }
}

TEST_F(CSharpEditorBaseTest, ExplainingVariableWithoutReplaceAllReplacesTheSelectionOnly) {
  Load(kExplain);
  answer.replaceAll = false;
  // Affects the inserted line alone: its eight columns of indentation become two tabs, while the
  // existing lines keep their spaces.
  options_.SetUseTabs(true);
  Select("total = total + p.X", "total + p.X");
  editor_->AddExplainingVariable();
  const int line = LineOf("int value = total + p.X;");
  EXPECT_EQ(Lines()[static_cast<size_t>(line)], "\t\tint value = total + p.X;");
  EXPECT_EQ(Lines()[static_cast<size_t>(line) + 1], "        total = value + other.p.X;");
  EXPECT_EQ(Lines()[7], "        if (p.X > 3)");
  // The column counts characters, so two tabs give 2 where eight spaces give 8 in the test above.
  EXPECT_EQ(editor_->EditResult().CaretColumn(), 2);
  EXPECT_TRUE(questions.empty());
}

// ---- surround texts -----------------------------------------------------------------------------

TEST_F(CSharpEditorBaseTest, BlockWizardIndentsWhenTheLineAboveHasTheSameIndentation) {
  Load(
      "class A\n"
      "{\n"
      "    void F()\n"
      "    {\n"
      "        One();\n"
      "\tTwo();\n"
      "            Three();\n"
      "    }\n"
      "}\n");
  // The surround text is requested directly and not through a command, so the test holds the edit
  // transaction itself.
  TEditTransaction edit(*editor_);
  TStringList macros;
  TSurroundTemplateData data;
  TRect range{0, 5, 0, 6};  // "Two" (a tab: width 4) below "One" (8)
  options_.SetBlockIndention(8);
  ASSERT_TRUE(editor_->GetSurroundWizardText(u"BlockWizard", macros, data, range));
  EXPECT_EQ(ToUtf8(data.Prefix), "{");
  EXPECT_EQ(ToUtf8(data.Suffix), "}");
  EXPECT_TRUE(data.CaretOnFirstLine);
  EXPECT_EQ(data.Indent, 1);  // the tab expands to 8 with a block indention of 8
  options_.SetBlockIndention(4);
  ASSERT_TRUE(editor_->GetSurroundWizardText(u"BlockWizard", macros, data, range));
  // With a block indention of 4 the tab reaches column 4 while "One" above starts at 8, so the two
  // no longer match and Indent turns to -1.
  EXPECT_EQ(data.Indent, -1);
  // "Three" starts at column 12 below "Two" at 4: deeper than the line above, and again -1.
  range = TRect{0, 6, 0, 7};
  ASSERT_TRUE(editor_->GetSurroundWizardText(u"BlockWizard", macros, data, range));
  EXPECT_EQ(data.Indent, -1);
}

TEST_F(CSharpEditorBaseTest, TryFinallyWizardComesFromItsHookAndOtherNamesAreInherited) {
  Load(kShapes);
  TEditTransaction edit(*editor_);
  TStringList macros;
  TSurroundTemplateData data;
  TRect range{0, 8, 0, 9};
  // With no hook installed the name is still recognized, and the request fails loudly instead of
  // returning false.
  EXPECT_THROW((void)editor_->GetSurroundWizardText(u"TryFinallyWizard", macros, data, range), EInvalidOperation);
  int calls = 0;
  CSharpTryFinallySurround() = [&calls](const TStrings& lines, const TRect& r, TSurroundTemplateData& d) {
    ++calls;
    d.Prefix = lines.Get(r.Top);
    d.Suffix = u"finally";
    return true;
  };
  ASSERT_TRUE(editor_->GetSurroundWizardText(u"TryFinallyWizard", macros, data, range));
  // The hook is reached through a global reference and captures the local calls, so it is removed
  // before that variable goes out of scope.
  CSharpTryFinallySurround() = nullptr;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ToUtf8(data.Prefix), "            count = size;");
  EXPECT_EQ(ToUtf8(data.Suffix), "finally");
  ASSERT_TRUE(editor_->GetSurroundWizardText(u"ParenthesesWizard", macros, data, range));
  EXPECT_EQ(ToUtf8(data.Prefix), "(");
  // A name that no wizard answers to yields false and not an exception.
  EXPECT_FALSE(editor_->GetSurroundWizardText(u"SomeTemplate", macros, data, range));
}

TEST_F(CSharpEditorBaseTest, ParenthesesSelectionGoesThroughItsHook) {
  Load(kShapes);
  editor_->SelectParenthesesExpression();  // nothing installed: nothing happens
  TModuleEditor* seen = nullptr;
  CSharpExpressionSelector() = [&seen](TModuleEditor& editor) { seen = &editor; };
  editor_->SelectParenthesesExpression();
  // Cleared for the same reason: the installed function refers to the local seen.
  CSharpExpressionSelector() = nullptr;
  EXPECT_EQ(seen, editor_.get());
}

// Without a selection the parentheses go around the expression at the caret:
// a C# built-in type name inside it does not end it, "new" and "=" do, and
// the pair never goes inside a token.
TEST_F(CSharpEditorBaseTest, ParenthesesGoAroundTheExpressionAtTheCaret) {
  const std::string text =
      "class Calc\n"
      "{\n"
      "    int Run(int a, int b)\n"
      "    {\n"
      "        int x = a + b * 2;\n"
      "        Foo(a + (int)b, x);\n"
      "        var p = new Point(a, b + x);\n"
      "        return x;\n"
      "    }\n"
      "}\n";
  // Each row gives a caret position and the whole line expected afterwards. In the first, column
  // 20 is the "b" of "a + b * 2", and the expression runs from the "=" to the semicolon. In the
  // last two the caret stands in the argument after the comma and inside "Point", which "new" cuts
  // off on the left.
  struct {
    int line;
    int index;
    const char* expected;
  } const cases[] = {
      {4, 20, "        int x = (a + b * 2);"},
      {5, 12, "        Foo((a + (int)b), x);"},
      {6, 29, "        var p = new Point(a, (b + x));"},
      {6, 21, "        var p = new (Point)(a, b + x);"},
  };
  for (const auto& c : cases) {
    // Loaded again for each row, because the previous one has added parentheses to the text.
    Load(text);
    view_.hasSelection = false;
    Caret(c.line, c.index);
    SurroundWithTemplate(*editor_, nullptr, kParenthesesWizard);
    EXPECT_EQ(ToUtf8(strings_.Get(c.line)), c.expected) << c.line << ":" << c.index;
  }
  // In a declaration nothing is selected, and the caret inside "Run" refuses.
  Load(text);
  view_.hasSelection = false;
  // Column 9 is the "u" of "Run"; a pair placed there would split the name.
  Caret(2, 9);
  EXPECT_EQ(Message([&] { SurroundWithTemplate(*editor_, nullptr, kParenthesesWizard); }),
            "Cannot surround with parentheses here: the caret stands inside \"Run\". Select the text to surround");
  EXPECT_EQ(Text(), text);
}

// C#'s assignment is exactly "=": "a == b;" is not one.
TEST_F(CSharpEditorBaseTest, ReverseAssignmentSwapsCSharpAssignments) {
  const std::string text =
      "class Calc\n"
      "{\n"
      "    void Run()\n"
      "    {\n"
      "        total = first + second;\n"
      "        a == b;\n"
      "    }\n"
      "}\n";
  Load(text);
  Caret(4, 10);
  ReverseAssignment(*editor_);
  // The whole right side moves to the left and the semicolon stays at the end.
  EXPECT_EQ(ToUtf8(strings_.Get(4)), "        first + second = total;");
  Caret(5, 9);
  // The message counts from one: the semicolon of "        a == b;" is at index 14 of the line
  // with index 5, reported as 15 and 6.
  EXPECT_EQ(Message([&] { ReverseAssignment(*editor_); }), "Unexpected token \";\" in line 6 : 15");
  EXPECT_EQ(ToUtf8(strings_.Get(5)), "        a == b;");
}

// ---- proposals and range updates -------------------------------------------------------------

TEST_F(CSharpEditorBaseTest, DetectParametersProposesTheAssignedTypeElseTheRememberedOne) {
  Load(kShapes);
  TEditTransaction edit(*editor_);  // the parameter wizard's
  TParamWizardData data(u"", TSourceLanguageKind::lanCSharp);
  data.ProposedName = u"brush";
  // The caret at column 12 is at the start of "brush", left of the "=", so the type comes from the
  // constructor call on the right. The history is still empty here.
  Caret(LineOf("brush = new"), 12);
  editor_->DetectParameters(&data);
  EXPECT_EQ(ToUtf8(data.ProposedType), "Drawing.Brushes.Solid");
  // Right of the "=": nothing assigned behind the caret.
  SetVarLookupHistory(TSourceLanguageKind::lanCSharp, {u"brush=Pen"});
  // Column 22 lies inside "new", so the remembered type is used. The same data object is passed
  // again, and Pen has to replace the type proposed by the first call.
  Caret(LineOf("brush = new"), 22);
  editor_->DetectParameters(&data);
  EXPECT_EQ(ToUtf8(data.ProposedType), "Pen");
}

TEST_F(CSharpEditorBaseTest, UpdateNameRewritesOnlyTheNameAndKeepsTypeParameters) {
  Load(
      "class Store\n"
      "{\n"
      "    public static T Find<T>(int id) where T : class { return null; } // Find\n"
      "    int size = 4; /* size */\n"
      "}\n");
  TEditTransaction edit(*editor_);
  TCodeItem* find = Member(u"Store", u"Find");
  // The lookup accepts either form of the name, with or without its type parameters, so the test
  // does not depend on which one the model uses.
  if (find == nullptr) find = Member(u"Store", u"Find<T>");
  ASSERT_NE(find, nullptr);
  // Changes the name in the model only; UpdateName then writes it into the text at the range of
  // the old name.
  find->SetName(u"Lookup");
  editor_->UpdateName(*find);
  // "<T>" and the trailing comment stay, so the name is replaced at its own position and not by a
  // search through the line.
  EXPECT_EQ(ToUtf8(editor_->GetLine(2)),
            "    public static T Lookup<T>(int id) where T : class { return null; } // Find");
  TCodeItem& size = *Member(u"Store", u"size");
  size.SetName(u"length");
  editor_->UpdateName(size);
  EXPECT_EQ(ToUtf8(editor_->GetLine(3)), "    int length = 4; /* size */");
  const std::unique_ptr<TCSharpEditInfo> info = editor_->GetEditInfo(size);
  EXPECT_TRUE(info->HasNameRange());
  // An item marked as badly formatted has no ranges to rely on, so both calls refuse instead of
  // writing to a guessed position.
  size.SetBadFormat(true);
  EXPECT_EQ(Message([&] { editor_->GetEditInfo(size); }), "Cannot extract editing information");
  EXPECT_EQ(Message([&] { editor_->UpdateName(size); }), "Cannot extract editing information");
}

}  // namespace
}  // namespace qor

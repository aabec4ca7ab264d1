// The explaining variable: the statement directly above the statement that
// holds the selection, the declaration in the var section, every other
// occurrence replaced (assignments to the expression skipped and reported),
// the dialog through its hook, the refusals; the result compiled with fpc
// and its interface checksum compared with the original's.
#include "editing/pascal/editor/PascalEditorTools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/core/ModuleEditorHooks.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalToolsFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Extracts a selected expression of one small Pascal unit into a new local variable and checks the
// lines, the caret, the messages and the questions that result. SetUp loads the unit and replaces
// the dialog: a test queues entries in answers, selects an expression and calls
// AddExplainingVariable, and the hook logs the proposal in asked before it applies the next
// answer. The queue has to be filled first, since an empty one counts as a cancelled dialog.
// Further tests call the services that place a declaration directly, and compile results with fpc
// to compare interface checksums.
const char* const kExplainUnit = R"(unit Explain;

interface

type
  TPair = record
    X: Integer;
    Y: Integer;
  end;

function Compute(A, B: Integer): Integer;
function Shift(P: TPair): Integer;
function Nested(N: Integer): Integer;

implementation

function Compute(A, B: Integer): Integer;
var
  Total: Integer;
begin
  Total := 0;

  Total := Total + (A * B);
  if (A * B) > 10 then
    Total := Total - (A * B);
  Result := Total;
end;

function Shift(P: TPair): Integer;
begin
  Result := P.X + 1;
  P.X := 5;
  Result := Result + P.X;
end;

function Nested(N: Integer): Integer;

  function Sq(V: Integer): Integer;
  begin
    Result := V * V;
  end;

begin
  Result := Sq(N + 1) - (N + 1);
end;

end.
)";

class PascalExplainingVarTest : public test::PascalToolsTest {
 protected:
  void SetUp() override {
    PascalToolsTest::SetUp();
    Load(FromUtf8(kExplainUnit));
    // The capturing server takes the place of the global one, which is kept so that TearDown can
    // put it back.
    previousServer_ = SetMessageServer(std::make_unique<TCapturingMessageServer>());
    TModuleEditorHooks hooks = ModuleEditorHooks();
    hooks.EditLocalVarData = [this](TLocalVarData& data) {
      // Logged before the answer is applied, so asked holds what the editor proposed and not what
      // the test chose.
      asked.push_back(data);
      // A dialog that the test did not prepare for is cancelled, so it cannot add a variable
      // unnoticed.
      if (answers.empty()) return false;
      const Answer answer = answers.front();
      answers.erase(answers.begin());
      if (!answer.ok) return false;
      // An empty name accepts the proposed one, which the tests expect to be Value.
      if (!answer.name.empty()) data.Name = FromUtf8(answer.name);
      // Written in all accepted answers, so the proposal taken from the option never decides what
      // gets replaced here.
      data.ReplaceAll = answer.replaceAll;
      return true;
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(hooks);
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      // Read when the question is asked, so a test can change the answer between two commands.
      return questionAnswer;
    });
  }
  void TearDown() override {
    questions_.reset();
    hooks_.reset();
    // Puts the earlier server back. The capturing one is handed out and destroyed here, so nothing
    // obtained through Messages() may be used after this.
    SetMessageServer(std::move(previousServer_));
    PascalToolsTest::TearDown();
  }
  // The cast holds only between SetUp and TearDown, while the capturing server is installed.
  TCapturingMessageServer& Messages() { return static_cast<TCapturingMessageServer&>(MessageServer()); }
  // Selects the first occurrence of text on the line, the caret at its end.
  void SelectOn(int line, const std::string& text) {
    const int column = static_cast<int>(Lines()[static_cast<size_t>(line)].find(text));
    // A text that is not found gives npos, which becomes -1 as an int and fails here. The
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_GE(column, 0);
    view_.Select(line, column, line, column + static_cast<int>(text.size()));
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = column + static_cast<int>(text.size());
  }

  // One reply to the dialog. The defaults accept the proposed name and replace just the selection.
  struct Answer {
    bool ok = true;
    std::string name;
    bool replaceAll = false;
  };
  // Used up from the front, one entry for each time the dialog is shown, so a test that expects it
  // twice queues two.
  std::vector<Answer> answers;
  std::vector<TLocalVarData> asked;
  std::vector<std::string> questions;
  TModalResult questionAnswer = mrOk;

 private:
  std::unique_ptr<TQorMessageServer> previousServer_;
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
  std::unique_ptr<QuestionHandlerScope> questions_;
};

TEST_F(PascalExplainingVarTest, ReplacesEveryOccurrenceAboveTheStatementAcrossBlankLines) {
  // Turned off after the editor was set up, and the proposal checked below still follows it. The
  // editor also writes the user's choice back to this same object.
  options_.SetReplaceAllExpressions(false);
  answers.push_back({true, "Product", true});
  SelectOn(LineOf("Total := Total + (A * B);"), "A * B");
  editor_->AddExplainingVariable();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ToUtf8(asked[0].Name), "Value");
  EXPECT_EQ(ToUtf8(asked[0].TypeName), "Integer");
  EXPECT_EQ(asked[0].Mode, 2);
  EXPECT_EQ(asked[0].Options, TLocalVarData::kExplainingVariable);
  // Counts the selected occurrence too: one in the sum, one in the condition and one in the
  // difference.
  EXPECT_EQ(asked[0].OccurrenceCount, 3);
  EXPECT_FALSE(asked[0].ReplaceAll);              // from the option
  EXPECT_TRUE(options_.ReplaceAllExpressions());  // the user's choice is kept
  // The parentheses stay, as in "(Product)", because the selection covers "A * B" without them.
  // The assignment goes directly above the selected statement, below the blank line.
  const std::vector<std::string> expected = {
      "function Compute(A, B: Integer): Integer;",
      "var",
      "  Total: Integer;",
      "  Product: Integer;",
      "begin",
      "  Total := 0;",
      "",
      "  Product := A * B;",
      "  Total := Total + (Product);",
      "  if (Product) > 10 then",
      "    Total := Total - (Product);",
      "  Result := Total;",
      "end;",
  };
  // The interface declares the function with the same heading, so the search starts at
  // "implementation" to find the body.
  const int first = LineOf("function Compute(A, B: Integer): Integer;", LineOf("implementation"));
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + first, lines.begin() + first + 13), expected);
  EXPECT_EQ(editor_->EditResult().CaretLine(), LineOf("Product := A * B;"));
  // The caret lands on the first letter of the new assignment, behind its two blanks of
  // indentation.
  EXPECT_EQ(editor_->EditResult().CaretColumn(), 2);
  // No occurrence stands above the chosen statement and the name is free, so there is nothing to
  // ask.
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(Messages().Messages().empty());
}

TEST_F(PascalExplainingVarTest, SkipsAndReportsAssignmentsToTheExpression) {
  answers.push_back({true, "", true});
  // Taken before the edit, so it stays the index in the loaded text, 30, even after lines are
  // added above it.
  const int statement = LineOf("Result := P.X + 1;");
  SelectOn(statement, "P.X");
  editor_->AddExplainingVariable();
  const int first = LineOf("function Shift(P: TPair): Integer;", LineOf("implementation"));
  const std::vector<std::string> expected = {
      "function Shift(P: TPair): Integer;",
      "var",
      "  Value: Integer;",
      "begin",
      "  Value := P.X;",
      "  Result := Value + 1;",
      "  P.X := 5;",
      "  Result := Result + Value;",
      "end;",
  };
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + first, lines.begin() + first + 9), expected);
  ASSERT_EQ(Messages().Messages().size(), 1u);
  EXPECT_EQ(ToUtf8(Messages().Messages()[0].Text), "Skipped assignment to expression");
  EXPECT_EQ(ToUtf8(Messages().Messages()[0].FileName), "/src/unit1.pas");
  EXPECT_EQ(Messages().Messages()[0].Line, statement + 2);  // 1-based, below the selection
  EXPECT_EQ(Messages().Messages()[0].Column, 3);
  EXPECT_EQ(Messages().ShowCount(), 1);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Skipped cases (1) where the selected expression is assigned to, to avoid changing semantics");
}

TEST_F(PascalExplainingVarTest, WithoutReplaceAllOnlyTheSelectionIsReplaced) {
  answers.push_back({true, "Product", false});
  SelectOn(LineOf("Total := Total + (A * B);"), "A * B");
  editor_->AddExplainingVariable();
  // The selected statement now stands directly below the new assignment, which is how it is found
  // here.
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("Product := A * B;") + 1)], "  Total := Total + (Product);");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("if (A * B) > 10 then"))], "  if (A * B) > 10 then");
}

TEST_F(PascalExplainingVarTest, AnOccurrenceAboveTheStatementIsAskedAbout) {
  const std::string original = Text();
  // The question comes before the dialog, so cancelling it leaves asked empty and the text as it
  // was.
  questionAnswer = mrCancel;
  SelectOn(LineOf("if (A * B) > 10 then"), "A * B");
  editor_->AddExplainingVariable();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Selected expression also occurs before determined variable initializaton line.\rContinue anyway?");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Text(), original);
  const int before = LineOf("Total := Total + (A * B);");
  // After the cancel the caret is moved from the selection to the earlier occurrence, so the user
  // sees which one was meant.
  EXPECT_EQ(view_.caretLine, before);
  EXPECT_EQ(view_.caretIndex, static_cast<int>(Lines()[static_cast<size_t>(before)].find("A * B")));

  // Continued: the occurrences from the statement on are replaced.
  questionAnswer = mrOk;
  answers.push_back({true, "Product", true});
  SelectOn(LineOf("if (A * B) > 10 then"), "A * B");
  editor_->AddExplainingVariable();
  ASSERT_EQ(asked.size(), 1u);
  // The condition and the statement below it count. The occurrence above the new assignment does
  // not, and it keeps its text.
  EXPECT_EQ(asked[0].OccurrenceCount, 2);
  EXPECT_EQ(LineOf("Product := A * B;"), LineOf("if (Product) > 10 then") - 1);
  EXPECT_GE(LineOf("Total := Total + (A * B);"), 0);
}

TEST_F(PascalExplainingVarTest, ADuplicateNameIsAskedAboutAndTheDialogShownAgain) {
  questionAnswer = mrNo;
  // Differs from the existing Total in case alone and still counts as a duplicate, as Pascal names
  // ignore case. The answer No brings the dialog back, which then takes the second entry.
  answers.push_back({true, "total", true});
  answers.push_back({true, "Product", true});
  SelectOn(LineOf("Total := Total + (A * B);"), "A * B");
  editor_->AddExplainingVariable();
  ASSERT_EQ(asked.size(), 2u);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "A variable or parameter named total already exists.\r\nAdd new var total anyway?");
  EXPECT_GE(LineOf("  Product: Integer;"), 0);

  // A parameter's name counts too; Cancel there ends without a change.
  Load(FromUtf8(kExplainUnit));
  const std::string original = Text();
  questionAnswer = mrCancel;
  // Load binds a new editor but does not empty these logs, so they are cleared to count the second
  // part by itself.
  questions.clear();
  asked.clear();
  answers.push_back({true, "B", true});
  SelectOn(LineOf("Total := Total + (A * B);"), "A * B");
  editor_->AddExplainingVariable();
  // One dialog only: Cancel ends the command, where No would have shown the dialog again.
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(Text(), original);
}

TEST_F(PascalExplainingVarTest, RefusalsAndCancelChangeNothing) {
  const std::string original = Text();
  // No selection: the command says there is nothing to extract.
  view_.hasCaret = true;
  view_.caretLine = LineOf("Total := 0;");
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "No text selected to extract");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Text(), original);
  // Outside a routine body.
  SelectOn(LineOf("X: Integer;"), "Integer");
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }),
            "Operation only allowed on procedure and method implementations");
  // A selection of blanks.
  const int line = LineOf("Total := 0;");
  // Columns 0 to 2 cover just the indentation, which is treated like having no selection at all.
  view_.Select(line, 0, line, 2);
  view_.caretLine = line;
  EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "No text selected to extract");
  // The dialog cancelled.
  answers.push_back({false, "", false});
  SelectOn(LineOf("Total := Total + (A * B);"), "A * B");
  editor_->AddExplainingVariable();
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Text(), original);
}

TEST_F(PascalExplainingVarTest, ARoutineWithALocalRoutineGetsAVarSectionBeforeItsBegin) {
  answers.push_back({true, "", true});
  SelectOn(LineOf("Result := Sq(N + 1) - (N + 1);"), "N + 1");
  editor_->AddExplainingVariable();
  const std::vector<std::string> lines = Lines();
  const int first = LineOf("function Nested(N: Integer): Integer;", LineOf("implementation"));
  // The new section follows the local routine and stands directly before the outer "begin". Put
  // above Sq, it would make the variable visible inside that routine as well.
  const std::vector<std::string> expected = {
      "function Nested(N: Integer): Integer;",
      "",
      "  function Sq(V: Integer): Integer;",
      "  begin",
      "    Result := V * V;",
      "  end;",
      "",
      "var",
      "  Value: Integer;",
      "begin",
      "  Value := N + 1;",
      "  Result := Sq(Value) - (Value);",
      "end;",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + first, lines.begin() + first + 13), expected);

  // In the local routine: its own var section and statement.
  answers.push_back({true, "Square", true});
  // Works on the text that the first extraction has already changed, so the editor has to find Sq
  // correctly after its own edit.
  SelectOn(LineOf("Result := V * V;"), "V * V");
  editor_->AddExplainingVariable();
  const std::vector<std::string> local = {
      "  function Sq(V: Integer): Integer;",
      "  var",
      "    Square: Integer;",
      "  begin",
      "    Square := V * V;",
      "    Result := Square;",
      "  end;",
  };
  const std::vector<std::string> after = Lines();
  const int sq = LineOf("function Sq(");
  EXPECT_EQ(std::vector<std::string>(after.begin() + sq, after.begin() + sq + 7), local);
}

TEST_F(PascalExplainingVarTest, InTabModeTheCaretColumnCountsTabs) {
  options_.SetUseTabs(true);
  // With a block indention of 2, the two blanks before the statement become a single tab.
  options_.SetBlockIndention(2);
  answers.push_back({true, "Product", true});
  SelectOn(LineOf("Total := Total + (A * B);"), "A * B");
  editor_->AddExplainingVariable();
  const int line = LineOf("Product := A * B;");
  EXPECT_EQ(Lines()[static_cast<size_t>(line)], "\tProduct := A * B;");
  EXPECT_EQ(editor_->EditResult().CaretLine(), line);
  // The tab counts as one character, so the column is 1, where the same edit with blanks gives 2.
  EXPECT_EQ(editor_->EditResult().CaretColumn(), 1);
}

// The wizard base and the local-variable services it reaches.
class TDeclaringWizard : public TPascalEditorWizard {
 public:
  using TPascalEditorWizard::TPascalEditorWizard;
};

TEST_F(PascalExplainingVarTest, WizardsDeclareLocalVariablesWhereTheyBelong) {
  // The routine whose header line holds header, the caret on its last line.
  auto routine = [&](const char* header, TProcItem*& proc) {
    // Starting at "implementation" passes over the equal headings of the interface. The item is
    // then matched by line number, as its name would fit the declaration too.
    const int line = LineOf(header, LineOf("implementation"));
    TCodeItem::TCodeItemList list;
    model_->GetItems(list, TCodeItems{ckProcedure}, false);
    proc = nullptr;
    for (TCodeItem* item : list) {
      if (item->LineNr() == line) proc = static_cast<TProcItem*>(item);
    }
    if (proc != nullptr) {
      view_.hasCaret = true;
      // The last line lies inside the routine, which lets GetProcAtCursor find it from the caret.
      view_.caretLine = proc->GetLastLine();
      view_.caretIndex = 0;
    }
    return line;
  };
  TDeclaringWizard wizard(*editor_);
  EXPECT_EQ(&wizard.PascalEditor(), editor_.get());
  // Compute has its heading at 0, "var" at 1, "Total: Integer;" at 2 and "begin" at 3, so a
  // variable joins the section at 3 without a keyword, while a const section needs one and goes
  // above "var" at 1. In Nested the "begin" is 7 lines below the heading, past the local routine.
  const struct {
    const char* header;
    TCodeSectionKind kind;
    bool needKeyword;
    int line;  // relative to the header
  } sections[] = {
      {"function Compute(", cskVar, false, 3},                                         // after "Total: Integer;"
      {"function Compute(", cskConst, true, 1}, {"function Shift(", cskVar, true, 1},  // the "begin" line
      {"function Nested(", cskVar, true, 7},    {"function Nested(", cskResourceString, true, 7},
  };
  for (const auto& c : sections) {
    SCOPED_TRACE(std::string(c.header) + " " + std::to_string(c.kind));
    TProcItem* proc = nullptr;
    const int header = routine(c.header, proc);
    ASSERT_NE(proc, nullptr);
    int line = 0;
    bool needKeyword = false;
    FindSectionInsertion(*editor_, *proc, c.kind, needKeyword, line);
    EXPECT_EQ(needKeyword, c.needKeyword);
    // The service returns a line of the whole unit; subtracting the heading's line makes it
    // comparable with the table.
    EXPECT_EQ(line - header, c.line);
  }

  TProcItem* listed = nullptr;
  const int header = routine("function Shift(", listed);
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  ASSERT_TRUE(wizard.GetProcAtCursor(line, column, proc));
  // Compares pointers, so it has to be the very item from the model's list and not just one of the
  // same name.
  EXPECT_EQ(proc, listed);
  {
    // The edit runs inside a transaction whose scope closes before the lines are read.
    TEditTransaction transaction(*editor_);
    wizard.DeclareLocalVariable(*proc, u"Count", u"Int64");
  }
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + header, lines.begin() + header + 4),
            (std::vector<std::string>{"function Shift(P: TPair): Integer;", "var", "  Count: Int64;", "begin"}));

  // Another editor than a Pascal one.
  TModuleEditor plain(model_, sync_.get());
  // Building the wizard on a plain module editor works; the failure comes when its Pascal editor
  // is asked for.
  TDeclaringWizard other(plain);
  EXPECT_THROW(other.PascalEditor(), EInvalidCast);
}

TEST_F(PascalExplainingVarTest, TheResultCompilesWithAnUnchangedInterface) {
  if (test::FindProgram("fpc").empty() || test::FindProgram("ppudump").empty())
    QOR_SKIP_MISSING() << "fpc or ppudump not found (package fpc)";
  test::TempDir work;
  std::string output;
  const std::string before = test::CompileUnitText(work.File("a"), "explain.pas", kExplainUnit, work.Path(), &output);
  // The checksum of this untouched unit is what the results are measured against, so nothing below
  // makes sense without it.
  ASSERT_FALSE(before.empty()) << output;
  const struct {
    const char* statement;
    const char* expression;
  } cases[] = {
      {"Total := Total + (A * B);", "A * B"},
      {"Result := P.X + 1;", "P.X"},
      {"Result := Sq(N + 1) - (N + 1);", "N + 1"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    // Loads the unit anew for each case, so a result holds one extraction and a failure points to
    // one expression.
    Load(FromUtf8(kExplainUnit));
    answers.push_back({true, "", true});
    SelectOn(LineOf(c.statement), c.expression);
    editor_->AddExplainingVariable();
    // An edit that did nothing would compile with the same checksum and pass, so a change is
    // required first.
    ASSERT_NE(Text(), kExplainUnit);
    const std::string folder = work.File("b" + std::to_string(n++));
    const std::string after = test::CompileUnitText(folder, "explain.pas", Text(), work.Path(), &output);
    ASSERT_FALSE(after.empty()) << output << "\n" << Text();
    // A local variable is no part of what a unit offers to others, so the interface checksum has
    // to stay the same.
    EXPECT_EQ(test::PpuInterfaceChecksum(after), test::PpuInterfaceChecksum(before));
    // Two empty checksums would also compare equal, so the comparison above counts only if there
    // is one.
    EXPECT_FALSE(test::PpuInterfaceChecksum(after).empty());
  }
}

}  // namespace
}  // namespace qor

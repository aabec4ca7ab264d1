// Add Local Variable and the local declaration services: the name and type
// proposed from the statement at the caret, the "var" placement, the
// initializer below "begin", the duplicate-name loop of the dialog
// (Yes / No / Cancel), const sections, and the parameter wizard's type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/PascalEditorTools.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/code/PascalLocalVars.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalToolsFixture.h"

namespace qor {
namespace {

// Runs the local variable commands of the Pascal editor on one small unit and compares the lines
// they write. The fixture stands in for the dialog and the question box with lambdas that log each
// request and reply from scripted queues. A test fills the queues, puts the caret on a piece of
// text, runs the command, then checks the text and the logs. The caret and the line checks find
// their place by searching this unit's text, so a changed or repeated statement here can move
// them.
const char* const kLocalsUnit = R"(unit Locals;

interface

function Sum(N: Integer): Integer;
procedure Plain;
procedure Named(const S: string);

implementation

function Sum(N: Integer): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to N do
    Result := Result + I;
end;

procedure Plain;
begin
  WriteLn;
end;

procedure Named(const S: string);
begin
  Title := 'abc';
end;

end.
)";

class PascalLocalVarsTest : public test::PascalToolsTest {
 protected:
  // One scripted reply of the dialog. With ok false it is cancelled; an empty name keeps the name
  // the dialog was opened with, while the initializer is written over even when empty.
  struct Answer {
    bool ok = true;
    std::string name;
    std::string initializer;
  };
  void SetUp() override {
    PascalToolsTest::SetUp();
    Load(FromUtf8(kLocalsUnit));
    // Starts from the hooks in force and replaces a single one, so whatever else is set there
    // stays as it was.
    TModuleEditorHooks hooks = ModuleEditorHooks();
    hooks.EditLocalVarData = [this](TLocalVarData& data) {
      // Logged before the reply is applied, so asked holds what the editor proposed and not what
      // was entered.
      asked.push_back(data);
      // A used-up queue cancels. A command that asks more often than the test planned therefore
      // ends instead of looping, and the count of asked shows it.
      if (answers.empty()) return false;
      const Answer answer = answers.front();
      answers.erase(answers.begin());
      if (!answer.ok) return false;
      if (!answer.name.empty()) data.Name = FromUtf8(answer.name);
      data.Initializer = FromUtf8(answer.initializer);
      return true;
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(hooks);
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      if (replies.empty()) return mrCancel;
      const TModalResult reply = replies.front();
      replies.erase(replies.begin());
      return reply;
    });
  }
  // The handlers capture this and use the queues, so both scopes end here, the last made first,
  // before the base fixture is torn down.
  void TearDown() override {
    questions_.reset();
    hooks_.reset();
    PascalToolsTest::TearDown();
  }
  // Puts the caret offset characters behind the start of text. For "Title := 'abc';", indented by
  // two, offset 6 gives index 8, the colon of ":=".
  void CaretAt(const std::string& text, int offset = 0) {
    view_.hasCaret = true;
    view_.caretLine = LineOf(text);
    view_.caretIndex = static_cast<int>(Lines()[static_cast<size_t>(view_.caretLine)].find(text)) + offset;
  }

  std::vector<Answer> answers;
  std::vector<TLocalVarData> asked;
  std::vector<TModalResult> replies;
  std::vector<std::string> questions;

 private:
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
  std::unique_ptr<QuestionHandlerScope> questions_;
};

TEST_F(PascalLocalVarsTest, ADuplicateNameWarnsAndNoReturnsToTheDialog) {
  const std::string warning = "A variable or parameter named N already exists.\r\nAdd new var N anyway?";
  struct Case {
    std::vector<Answer> answers;
    std::vector<TModalResult> replies;
    // How often the dialog must open: once, plus once more for each No.
    size_t dialogs;
    std::vector<std::string> questions;
    const char* declared;  // nullptr: nothing is written
  };
  // In the first row N clashes with the parameter, No opens the dialog again and Total is free:
  // two dialogs, one question. In the fourth row the second dialog is cancelled, so nothing is
  // declared although the question was answered.
  const Case cases[] = {
      {{{true, "N", ""}, {true, "Total", ""}}, {mrNo}, 2, {warning}, "  Total: Integer;"},
      {{{true, "N", ""}}, {mrYes}, 1, {warning}, "  N: Integer;"},
      {{{true, "N", ""}}, {mrCancel}, 1, {warning}, nullptr},
      // A local variable counts as well; a new name asks nothing.
      {{{true, "I", ""}, {false, "", ""}},
       {mrNo},
       2,
       {"A variable or parameter named I already exists.\r\nAdd new var I anyway?"},
       nullptr},
      {{{true, "Total", ""}}, {}, 1, {}, "  Total: Integer;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    // An earlier row may have added a variable, which would count as a duplicate or shift the
    // lines checked below.
    Load(FromUtf8(kLocalsUnit));
    const std::string before = Text();
    answers = c.answers;
    replies = c.replies;
    asked.clear();
    questions.clear();
    CaretAt("Result := 0;");
    // Cancelling is no error: the command ends without an exception in every row, and only the
    // text tells the outcomes apart.
    EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "<none>");
    EXPECT_EQ(asked.size(), c.dialogs);
    EXPECT_EQ(questions, c.questions);
    if (c.declared == nullptr) {
      EXPECT_EQ(Text(), before);
      continue;
    }
    // Appended to the var section, no second "var".
    const int var = LineOf("var");
    EXPECT_EQ(Lines()[static_cast<size_t>(var + 1)], "  I: Integer;");
    EXPECT_EQ(Lines()[static_cast<size_t>(var + 2)], c.declared);
    EXPECT_EQ(Lines()[static_cast<size_t>(var + 3)], "begin");
  }
}

// The second answer has an empty name, so N can only come from the values the dialog was reopened
// with. It clashes again, which makes the second question, and Yes then accepts it.
TEST_F(PascalLocalVarsTest, NoReturnsToTheDialogWithTheValuesEntered) {
  answers = {{true, "N", ""}, {true, "", ""}};
  replies = {mrNo, mrYes};
  CaretAt("Result := 0;");
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "<none>");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(ToUtf8(asked[1].Name), "N");
  EXPECT_EQ(questions.size(), 2u);
}

TEST_F(PascalLocalVarsTest, ARoutineWithoutVarSectionGetsOneAboveBeginAndTheInitializerBelowIt) {
  answers = {{true, "Count", "Count := 0;"}};
  CaretAt("WriteLn;");
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "<none>");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Mode, 0);
  EXPECT_EQ(asked[0].Options, TLocalVarData::kFocusType | TLocalVarData::kWithInitializer);
  // The search starts at "implementation" because the same heading also stands in the interface
  // section.
  const int header = LineOf("procedure Plain;", LineOf("implementation"));
  const std::vector<std::string> expected{"procedure Plain;", "var", "  Count: Integer;", "begin", "  Count := 0;",
                                          "  WriteLn;",       "end;"};
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + header, lines.begin() + header + 7), expected);

  // A second variable is appended without another "var".
  Load(FromUtf8(Text()));
  answers = {{true, "Next", ""}};
  CaretAt("WriteLn;");
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "<none>");
  // Counted from the heading: "var" is at 1, Count at 2, the new variable at 3, and "begin" has
  // moved to 4.
  EXPECT_EQ(Lines()[static_cast<size_t>(header + 3)], "  Next: Integer;");
  EXPECT_EQ(Lines()[static_cast<size_t>(header + 4)], "begin");
}

TEST_F(PascalLocalVarsTest, TheAssignedNameIsProposedAndTheCaretChoosesTheTypesSide) {
  struct Case {
    int offset;  // from the start of "Title"
    const char* type;
  };
  // On or before ":=" the right side ('abc') gives the type; behind it the
  // assigned name does (nothing known: Integer).
  const Case cases[] = {{0, "string"}, {6, "string"}, {10, "Integer"}};
  // With no answers queued each dialog is cancelled, so the text stays the same and all offsets
  // are tried on one load. Offset 6 is the colon of ":=", offset 10 lies inside the literal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    answers.clear();
    asked.clear();
    CaretAt("Title := 'abc';", c.offset);
    EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "<none>");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(ToUtf8(asked[0].Name), "Title");
    EXPECT_EQ(ToUtf8(asked[0].TypeName), c.type);
  }
  // The name of a parameter is not proposed: the word at the caret is.
  Load(FromUtf8(kLocalsUnit));
  asked.clear();
  CaretAt("for I := 1", 4);
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "<none>");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ToUtf8(asked[0].Name), "I");
}

TEST_F(PascalLocalVarsTest, OutsideARoutineTheCommandIsRefused) {
  // The heading's first occurrence is the declaration in the interface section, which has no body
  // to take a variable. The refusal has to come before the dialog opens.
  CaretAt("function Sum(N: Integer): Integer;");
  EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), ToUtf8(kOnlyOnImplementations));
  EXPECT_TRUE(asked.empty());
}

TEST_F(PascalLocalVarsTest, ConstDeclarationsGoBelowTheHeaderAboveTheVarSection) {
  TProcItem* sum = nullptr;
  // Looks for the routine that has a DeclRef, which is the one in the implementation section. If
  // none turns up among these children, the declaration is found by name and its implementation
  // taken.
  for (int i = 0; i < model_->GetChildCount() && sum == nullptr; ++i) {
    auto* proc = dynamic_cast<TProcItem*>(model_->GetChild(i)->FindChild(u"Sum", TCodeItems{ckProcedure}));
    if (proc != nullptr && proc->DeclRef() != nullptr) sum = proc;
  }
  if (sum == nullptr) sum = dynamic_cast<TProcItem*>(Find("Sum", ckProcedure))->GetImplementationOrSelf();
  // One string with two declarations: it is split at the line break, and each part gets its own
  // indented line below a single "const".
  InsertLocalVarDeclarations(*editor_, *sum, cskConst, u"Max = 10;\nMin = 1;");
  const int header = LineOf("function Sum(N: Integer): Integer;", LineOf("implementation"));
  const std::vector<std::string> expected{"const", "  Max = 10;", "  Min = 1;", "var", "  I: Integer;"};
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + header + 1, lines.begin() + header + 6), expected);

  TStringList locals;
  CollectLocalVariables(*editor_, *sum, locals);
  // Neither the new constants nor the parameter N count as local variables.
  EXPECT_EQ(test::LinesOf(locals), (std::vector<std::string>{"I=Integer"}));
}

TEST_F(PascalLocalVarsTest, TheParameterWizardTakesTheTypeOfTheRightSide) {
  CaretAt("Title := 'abc';");
  TParamWizardData data(u"", TSourceLanguageKind::lanPascal);
  data.ProposedName = u"Title";
  editor_->DetectParameters(&data);
  EXPECT_EQ(ToUtf8(data.ProposedType), "string");
}

}  // namespace
}  // namespace qor

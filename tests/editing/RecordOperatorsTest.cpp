// Add Operators on a Pascal record: the operator template, the names of the
// conversion operators, and the operation through a dialog double: what it
// leaves out, what it marks overload, what it refuses, and that fpc
// compiles what it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/operations/members/RecordOperators.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// The search resumes one character past the start of the last match, so overlapping matches count
// too: "aa" is found twice in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Finds an operator's index in kOperatorTable by name, without regard to case, so the tests don't
// depend on the order of the table. A name the table lacks throws, which fails the test instead of
// letting it run on with a wrong row.
int Row(const Char* name) {
  for (int i = 0; i < kOperatorCount; ++i) {
    if (SameText(kOperatorTable[i].name, name)) return i;
  }
  throw std::runtime_error("no operator row");
}

TEST(RecordOperatorTemplateTest, TheTemplateUnitDeclaresTheChosenOperatorsInTheirOrder) {
  TStringList lines;
  // In the template "overload" follows the result type of Implicit with no semicolon between; the
  // code pasted into a unit has "; overload;", as the conversion test below expects.
  WriteOperatorTemplate(lines, {Row(u"Implicit"), Row(u"Add"), Row(u"Equal"), Row(u"Negative")}, u"TVec");
  EXPECT_EQ(ToUtf8(lines.Text()),
            "unit CodeTemplate\r\n"
            "interface\r\n"
            "type\r\n"
            "  TCodeTemplate = record\r\n"
            "  public\r\n"
            "class operator Implicit(A: TVec): TVec overload;\r\n"
            "class operator Add(A, B: TVec): TVec;\r\n"
            "class operator Equal(A, B: TVec): Boolean;\r\n"
            "class operator Negative(A: TVec): TVec;\r\n"
            "  end;\r\n"
            "implementation\r\n"
            "end.\r\n");
  TStringList none;
  // Row's loop shows that valid indices end at kOperatorCount - 1, so this one is the first beyond
  // the table. The list must still be empty after the exception, not left with half a template.
  EXPECT_THROW(WriteOperatorTemplate(none, {kOperatorCount}, u"TVec"), EListError);
  EXPECT_EQ(none.Count(), 0);
}

TEST(RecordOperatorTemplateTest, OnlyTheConversionsAreOperatorNamesThatOverload) {
  struct Case {
    const Char* name;
    bool conversion;
    bool operatorName;
  } cases[] = {
      {u"implicit", true, true},    {u"EXPLICIT", true, true}, {u"Add", false, true},
      {u"bitwisexor", false, true}, {u"Concat", false, false}, {u"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    // IsOperatorName holds for the two conversions only, while IsRecordOperatorName also takes Add
    // and BitwiseXor. Both ignore case, and neither accepts Concat.
    EXPECT_EQ(IsOperatorName(c.name), c.conversion);
    EXPECT_EQ(IsRecordOperatorName(c.name), c.operatorName);
  }
}

class RecordOperatorsTest : public test::RavonEditorTest {
 protected:
  static constexpr const char* kUnit =
      "unit vec;\n"
      "{$mode delphi}\n"
      "interface\n"
      "type\n"
      "  TVec = record\n"
      "    X, Y: Integer;\n"
      "    class operator Add(A, B: TVec): TVec;\n"
      "    class operator Implicit(A: Integer): TVec;\n"
      "  end;\n"
      "implementation\n"
      "\n"
      "class operator TVec.Add(A, B: TVec): TVec;\n"
      "begin\n"
      "  Result.X := A.X + B.X;\n"
      "  Result.Y := A.Y + B.Y;\n"
      "end;\n"
      "\n"
      "class operator TVec.Implicit(A: Integer): TVec;\n"
      "begin\n"
      "  Result.X := A;\n"
      "  Result.Y := A;\n"
      "end;\n"
      "\n"
      "end.\n";

  // Loads kUnit with the caret in TVec and the dialog answering chosen
  // (nothing: the dialog's Cancel); counts the dialog's calls.
  void Prepare(std::vector<int> chosen, bool ok = true) {
    Load(FromUtf8(kUnit));
    view_.hasCaret = true;
    view_.caretLine = 5;
    view_.caretIndex = 4;
    TModuleEditorHooks hooks;
    // The hook runs after Prepare has returned, so chosen and ok are captured by value; a
    // reference to either would dangle.
    hooks.ExecuteOperatorsDialog = [this, chosen, ok](const String& typeName, std::vector<int>& indices) {
      ++shown_;
      typeName_ = typeName;
      if (!ok) return false;
      indices.insert(indices.end(), chosen.begin(), chosen.end());
      return true;
    };
    // The old scope has to end before the new one begins. With the assignment alone, make_unique
    // would construct the new scope first and the old one would be destroyed after it, out of
    // nesting order.
    hooks_.reset();
    hooks_ = std::make_unique<TModuleEditorHooksScope>(std::move(hooks));
  }
  void TearDown() override {
    // The hook captures this, so it is removed before the base fixture is torn down and not only
    // when the members are destroyed.
    hooks_.reset();
    test::RavonEditorTest::TearDown();
  }

  std::unique_ptr<TModuleEditorHooksScope> hooks_;
  int shown_ = 0;
  String typeName_;
};

TEST_F(RecordOperatorsTest, TheFreeOperatorsArePastedWithBodiesAndFpcCompilesTheUnit) {
  Prepare({Row(u"Add"), Row(u"Subtract"), Row(u"Equal")});
  AddRecordOperators(*editor_);
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(typeName_, u"TVec");
  const std::string edited = Text();
  // Add is declared already and left out; the other two come with bodies.
  EXPECT_EQ(CountOf(edited, "operator Add("), 1u) << edited;
  EXPECT_EQ(CountOf(edited, "operator TVec.Add("), 1u) << edited;
  EXPECT_NE(edited.find("    class operator Subtract(A, B: TVec): TVec;\n"), std::string::npos) << edited;
  EXPECT_NE(edited.find("    class operator Equal(A, B: TVec): Boolean;\n"), std::string::npos) << edited;
  EXPECT_NE(edited.find("class operator TVec.Subtract(A, B: TVec): TVec;\nbegin\n"), std::string::npos) << edited;
  EXPECT_NE(edited.find("class operator TVec.Equal(A, B: TVec): Boolean;\nbegin\n"), std::string::npos) << edited;

  // The text checks above have run by now, so a machine without fpc skips only the compilation.
  const std::string fpc = test::FindProgram("fpc");
  if (fpc.empty()) QOR_SKIP_MISSING() << "fpc not found (package fp-compiler)";
  test::TempDir dir;
  const std::string file = dir.File("vec.pas");
  // The new bodies are skeletons for the user ("Result := ;"): without
  // that line each is a function that sets no result, which fpc accepts.
  std::string skeletons = edited;
  // The erased 14 characters are the searched line itself: 2 blanks, the 11 characters of "Result
  // := ;" and the line break. Each round searches from the start again and ends when no such line
  // is left.
  for (std::size_t at = skeletons.find("  Result := ;\n"); at != std::string::npos;
       at = skeletons.find("  Result := ;\n"))
    skeletons.erase(at, 14);
  test::WriteBytes(file, skeletons);
  std::string output;
  EXPECT_EQ(test::RunProgram({fpc, "-FE" + dir.Path(), file}, &output), 0) << skeletons << output;
}

TEST_F(RecordOperatorsTest, AConversionIsAnOverloadAndMarksTheRecordsOtherOnesOverload) {
  Prepare({Row(u"Implicit")});
  AddRecordOperators(*editor_);
  const std::string edited = Text();
  EXPECT_NE(edited.find("    class operator Implicit(A: Integer): TVec; overload;\n"), std::string::npos) << edited;
  EXPECT_NE(edited.find("    class operator Implicit(A: TVec): TVec; overload;\n"), std::string::npos) << edited;
  // One body is the unit's own for Integer, the other is the new one for TVec.
  EXPECT_EQ(CountOf(edited, "class operator TVec.Implicit("), 2u) << edited;
}

TEST_F(RecordOperatorsTest, RefusalsAndCancelChangeNothing) {
  struct Case {
    const char* what;
    std::vector<int> chosen;
    bool ok;
    std::string message;
    int shown;
  };
  const std::vector<Case> cases = {
      {"only operators the record has", {Row(u"Add")}, true, ToUtf8(kNoOperatorsLeft), 1},
      {"the dialog's Cancel", {}, false, "<none>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Prepare does not reset the counter, so without this the second case would see 2 calls
    // instead of 1.
    shown_ = 0;
    Prepare(c.chosen, c.ok);
    EXPECT_EQ(Message([&] { AddRecordOperators(*editor_); }), c.message);
    EXPECT_EQ(shown_, c.shown);
    EXPECT_EQ(Text(), kUnit);
  }
  // Without the dialog the command says so; in a class it is refused.
  Prepare({Row(u"Equal")});
  hooks_.reset();
  // The empty hooks stay in place to the end of the test, so the class below is also tried without
  // a dialog. That it is refused with kNotAllowedOnClassifier shows that the kind of type is
  // checked before the dialog is looked for.
  TModuleEditorHooksScope none{TModuleEditorHooks{}};
  EXPECT_EQ(Message([&] { AddRecordOperators(*editor_); }), ToUtf8(kOperatorsDialogNotAvailable));
  Load(u"unit c;\ninterface\ntype\n  TC = class\n    F: Integer;\n  end;\nimplementation\nend.\n");
  view_.caretLine = 4;
  EXPECT_EQ(Message([&] { AddRecordOperators(*editor_); }), ToUtf8(kNotAllowedOnClassifier));
}

}  // namespace
}  // namespace qor

// Edits over conditional directives and comments: each operation that
// writes a routine's heading or a declaration again keeps the directives
// and comments of the range it rewrites, or refuses naming the line before
// its first change. The results compile with fpc, with and without the
// define of their conditional blocks. And the offer to rename a routine's
// references, without its dialog, renames none.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Fixture for edits on units that are written inline in the tests. Two things the editor would ask
// a user are answered here: the local variable dialog takes its values from varName and varType,
// and message requests are stored in questions. A test changes these fields before it calls the
// editor.
class PascalDirectivesTest : public test::RavonEditorTest {
 protected:
  // The hooks are a copy of the current set with one member replaced, so the others keep what the
  // base fixture's SetUp left there. That is why the base runs first.
  void SetUp() override {
    RavonEditorTest::SetUp();
    TModuleEditorHooks hooks = ModuleEditorHooks();
    // Plays the dialog closed with OK. The lambda holds this and reads the fields when it is
    // called, so a varName set after SetUp still counts. An empty varType leaves the type that the
    // editor proposed, which lets a test check the proposal itself.
    hooks.EditLocalVarData = [this](TLocalVarData& data) {
      data.Name = FromUtf8(varName);
      if (!varType.empty()) data.TypeName = FromUtf8(varType);
      data.Initializer.clear();
      return true;
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(hooks);
    // Each request is recorded and answered with mrOk, so a test can compare the exact list of
    // texts shown.
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      return mrOk;
    });
  }
  // Both scopes hold lambdas that use this fixture, so they end in reverse order of their creation
  // and before the base takes down what it set up.
  void TearDown() override {
    questions_.reset();
    hooks_.reset();
    RavonEditorTest::TearDown();
  }
  // Hides the base's Load so that tests can pass plain UTF-8 literals. A second call in one test
  // starts again from a newly parsed text; pointers from Routine must then be fetched anew.
  void Load(const std::string& text) { RavonEditorTest::Load(FromUtf8(text)); }
  // The 0-based line that holds text, at or after from.
  int LineOf(const std::string& text, int from = 0) const {
    // The first line that contains the text wins, so a heading that stands in both interface and
    // implementation needs from to reach the second one. A miss fails the test but does not stop
    // it, and gives -1.
    for (int i = from; i < strings_.Count(); ++i)
      if (ToUtf8(strings_.Get(i)).find(text) != std::string::npos) return i;
    ADD_FAILURE() << "no line with " << text;
    return -1;
  }
  std::string Line(int line) const { return ToUtf8(strings_.Get(line)); }
  // The column is a byte position in the UTF-8 line, which equals the editor's character index as
  // long as the text before it is ASCII, as in these units.
  void CaretAt(const std::string& text, int offset = 0) {
    view_.hasCaret = true;
    view_.caretLine = LineOf(text);
    view_.caretIndex = static_cast<int>(Line(view_.caretLine).find(text)) + offset;
  }
  // Selects text within one line and leaves the caret at its end, as a selection made from left to
  // right would. For "PChar(S)" in "  P := PChar(S);" the selection runs from column 7 to 15.
  void SelectOn(const std::string& line, const std::string& text) {
    const int at = LineOf(line);
    const int column = static_cast<int>(Line(at).find(text));
    view_.Select(at, column, at, column + static_cast<int>(text.size()));
    view_.hasCaret = true;
    view_.caretLine = at;
    view_.caretIndex = column + static_cast<int>(text.size());
  }
  // Compares the name exactly, case included, and takes the first match in the module's child
  // order whose 0-based line is at least from. With 0 this finds a declaration before its
  // implementation; a from below the interface part skips the declaration.
  TProcData* Routine(const char* name, int from) {
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      auto* proc = dynamic_cast<TProcData*>(model_->GetChild(i));
      if (proc != nullptr && ToUtf8(proc->Name()) == name && proc->LineNr() >= from) return proc;
    }
    return nullptr;
  }
  // fpc's verdict on the text, once as it is and once with define defined:
  // "" when both compile, else what fpc said.
  // name is the unit's, tag names the check's folders.
  std::string CompileBothWays(const std::string& name, const std::string& define, const std::string& tag = "") {
    // Collects the output of both runs instead of stopping at the first failure, so that a message
    // shows which setting broke. The define goes on a line of its own above the unit, so fpc's
    // line numbers are one higher in that run.
    std::string failures;
    for (const bool defined : {false, true}) {
      const std::string text = (defined ? "{$DEFINE " + define + "}\n" : std::string()) + Text();
      const std::string folder = dir_.File(name + tag + (defined ? "-defined" : "-plain"));
      std::string output;
      // An empty result from CompileUnitText counts as a failed compile. The folder name differs
      // by tag and by setting, which keeps one run's output files away from the next.
      if (test::CompileUnitText(folder, name + ".pas", text, folder, &output).empty())
        failures += (defined ? "with " : "without ") + define + ":\n" + output + "\n";
    }
    return failures;
  }

  std::string varName = "Total";
  std::string varType;  // empty: the proposed one
  std::vector<std::string> questions;
  test::TempDir dir_;

 private:
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
  std::unique_ptr<QuestionHandlerScope> questions_;
};

// Tests ask this after their text checks, so those checks count even where fpc is not installed.
bool HaveFpc() { return !test::FindProgram("fpc").empty(); }

// ---- a heading written again ----------------------------------------------------------------

TEST_F(PascalDirectivesTest, SynchronizingKeepsTrailingCommentsAndRefusesADirectiveInTheHeading) {
  const std::string unit =
      "unit Sync;\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Alpha(A: Integer); // 1\n"
      "Procedure Clear;{$IFNDEF FPC} overload; {$ENDIF}\n"
      "procedure Gamma(A: Integer);\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Alpha(A, B: Integer); { inline }\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Clear(N: Integer);\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Gamma({%H-}A: Integer; B: Integer);\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n";
  Load(unit);
  // The implementation's heading goes up; the comments of both lines stay.
  CaretAt("procedure Alpha(A, B");
  EXPECT_EQ(Message([&] { editor_->SyncDeclarationAndImplementation(); }), "<none>");
  EXPECT_EQ(Line(4), "procedure Alpha(A, B: Integer); // 1");
  EXPECT_EQ(Line(LineOf("procedure Alpha(A, B", 8)), "procedure Alpha(A, B: Integer); { inline }");
  // The declaration that holds directives is not written again.
  Load(unit);
  CaretAt("procedure Clear(N");
  EXPECT_EQ(Message([&] { editor_->SyncDeclarationAndImplementation(); }),
            "Cannot rewrite the heading of Clear: line 6 holds a compiler directive or comment that would be lost. "
            "Nothing was changed");
  EXPECT_EQ(Text(), unit);
  // Nor one whose comment sits inside the heading.
  CaretAt("procedure Gamma({%H-}");
  // In this direction the comment is in the heading that is copied, not in the one that is
  // replaced, so nothing is lost: {%H-} goes along into the declaration.
  EXPECT_EQ(Message([&] { editor_->SyncDeclarationAndImplementation(); }), "<none>");
  EXPECT_EQ(Line(6), "procedure Gamma({%H-}A: Integer; B: Integer);");
  Load(Text());
  CaretAt("procedure Gamma({%H-}");
  EXPECT_EQ(Message([&] { editor_->SyncDeclarationAndImplementation(); }),
            "Cannot rewrite the heading of Gamma: line 19 holds a compiler directive or comment that would be lost. "
            "Nothing was changed");
  // A heading with a conditional list is not copied: the copy would hold one
  // branch.
  const std::string conditional =
      "unit Sync;\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Delta(A: Integer);\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Delta({$ifdef Wide}A: WideString{$else}A: string{$endif});\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n";
  Load(conditional);
  CaretAt("procedure Delta({$ifdef");
  EXPECT_EQ(Message([&] { editor_->SyncDeclarationAndImplementation(); }),
            "Cannot copy the heading of Delta: line 9 holds a compiler directive that the copy cannot keep. Nothing "
            "was changed");
  EXPECT_EQ(Text(), conditional);
}

// The parameter wizard writes both headings again: a declaration with a
// directive stops it before the implementation or the body change.
TEST_F(PascalDirectivesTest, TheParameterWizardRefusesAHeadingWithADirectiveBeforeAnyChange) {
  const std::string unit =
      "unit Wizard;\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Clear(N: Integer);{$IFNDEF FPC} overload; {$ENDIF}\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Clear(N: Integer);\n"
      "begin\n"
      "  N := N + 1;\n"
      "end;\n"
      "\n"
      "end.\n";
  Load(unit);
  TProcData* decl = Routine("Clear", 0);
  ASSERT_NE(decl, nullptr);
  TParamWizardData data(u"Count: Integer", TSourceLanguageKind::lanPascal);
  // Each entry is old=new. Applied to the body, this one would turn "N := N + 1" into "Count :=
  // Count + 1", so the comparison of the whole text below also proves that the body was not
  // touched.
  data.Renames.Add(u"N=Count");
  EXPECT_EQ(Message([&] { editor_->ApplyParameterChanges(&data, decl); }),
            "Cannot rewrite the heading of Clear: line 5 holds a compiler directive or comment that would be lost. "
            "Nothing was changed");
  EXPECT_EQ(Text(), unit);
}

// A rename of a parameter renames it in every branch of a conditional
// parameter list and of the body, the directives where they were.
TEST_F(PascalDirectivesTest, RenamingAParameterRenamesItInEveryBranch) {
  Load(
      "unit Vlq;\n"
      "\n"
      "{$mode delphi}\n"
      "\n"
      "interface\n"
      "\n"
      "function DecodeBase64VLQ({$ifdef UsePChar}var p: PChar{$else}const s: string; var p: integer{$endif}): "
      "NativeInt;\n"
      "\n"
      "implementation\n"
      "\n"
      "function DecodeBase64VLQ({$ifdef UsePChar}var p: PChar{$else}const s: string; var p: integer{$endif}): "
      "NativeInt;\n"
      "begin\n"
      "  {$ifdef UsePChar}\n"
      "  Result := Ord(p^);\n"
      "  Inc(p);\n"
      "  {$else}\n"
      "  Result := Ord(s[p]);\n"
      "  Inc(p);\n"
      "  {$endif}\n"
      "end;\n"
      "\n"
      "end.\n");
  TProcData* impl = Routine("DecodeBase64VLQ", 8);
  ASSERT_NE(impl, nullptr);
  const int index = impl->GetParamList()->Find(u"p");
  ASSERT_GE(index, 0);
  // The new name comes before the old one. Only whole identifiers may change: the p inside
  // UsePChar and PChar has to stay.
  EXPECT_EQ(Message([&] { RenameParameter(*editor_, *impl, index, false, false, u"Pos", u"p"); }), "<none>");
  const std::string heading =
      "function DecodeBase64VLQ({$ifdef UsePChar}var Pos: PChar{$else}const s: string; var Pos: integer{$endif}): "
      "NativeInt;";
  EXPECT_EQ(Line(6), heading);
  EXPECT_EQ(Line(10), heading);
  EXPECT_EQ(Line(13), "  Result := Ord(Pos^);");
  EXPECT_EQ(Line(14), "  Inc(Pos);");
  EXPECT_EQ(Line(16), "  Result := Ord(s[Pos]);");
  EXPECT_EQ(Line(17), "  Inc(Pos);");
  // The same count as in the loaded unit: the rename works within the lines and neither splits a
  // heading at its directives nor joins it.
  EXPECT_EQ(strings_.Count(), 22);
  if (!HaveFpc()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  EXPECT_EQ(CompileBothWays("vlq", "UsePChar"), "");
}

// ---- a declaration added to a var section -----------------------------------------------

constexpr const char* kCountUnit =
    "unit Counts;\n"
    "\n"
    "{$mode delphi}\n"
    "\n"
    "interface\n"
    "\n"
    "function Count(const S: string): Integer;\n"
    "\n"
    "implementation\n"
    "\n"
    "function Count(const S: string): Integer;\n"
    "var\n"
    "{$ifdef UsePChar}\n"
    "  P: PChar;\n"
    "{$else}\n"
    "  I: Integer;\n"
    "{$endif}\n"
    "begin\n"
    "  Result := 0;\n"
    "{$ifdef UsePChar}\n"
    "  P := PChar(S);\n"
    "  while P^ <> #0 do\n"
    "    Inc(P);\n"
    "  Result := P - PChar(S);\n"
    "{$else}\n"
    "  for I := 1 to Length(S) do\n"
    "    Inc(Result);\n"
    "{$endif}\n"
    "end;\n"
    "\n"
    "end.\n";

TEST_F(PascalDirectivesTest, ANewLocalOrExplainingVariableIsDeclaredOutsideTheConditionalBlocks) {
  struct Case {
    const char* name;
    bool explaining;
    const char* declared;
  };
  // The first case leaves the type to the editor and so expects the proposed Integer; the second
  // sets PChar, the type of the selected expression.
  const Case cases[] = {{"Total", false, "  Total: Integer;"}, {"Start", true, "  Start: PChar;"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(kCountUnit);
    varName = c.name;
    varType = c.explaining ? "PChar" : "";
    if (c.explaining) {
      SelectOn("P := PChar(S);", "PChar(S)");
      EXPECT_EQ(Message([&] { editor_->AddExplainingVariable(); }), "<none>");
      // The assignment has to stand directly above the statement that uses it, inside the same
      // conditional branch, although the declaration goes outside the blocks.
      EXPECT_EQ(Line(LineOf("P := Start;") - 1), "  Start := PChar(S);") << Text();
    } else {
      // This caret is in the UsePChar branch of the body. A declaration put into the matching
      // branch of the var section would be missing in the build without the define.
      CaretAt("Inc(P);");
      EXPECT_EQ(Message([&] { editor_->AddLocalVariable(); }), "<none>");
    }
    // The var section's blocks are as they were; the new declaration
    // follows them in a section of its own.
    const int endif = LineOf("{$endif}");
    // The first {$endif} in the text is the var section's, at index 16, because the body's comes
    // later. The lines around it show the old block unchanged, then the new section, then "begin"
    // with nothing between.
    EXPECT_EQ(Line(endif - 1), "  I: Integer;");
    EXPECT_EQ(Line(endif + 1), "var");
    EXPECT_EQ(Line(endif + 2), c.declared);
    EXPECT_EQ(Line(endif + 3), "begin");
    if (!HaveFpc()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
    EXPECT_EQ(CompileBothWays("counts", "UsePChar", c.name), "");
  }
}

// ---- routines made public ----------------------------------------------------------------

TEST_F(PascalDirectivesTest, ARoutineInAConditionalBlockIsNotMadePublic) {
  const std::string unit =
      "unit Reg;\n"
      "\n"
      "interface\n"
      "\n"
      "implementation\n"
      "\n"
      "{$ifdef DebugRegistry}\n"
      "procedure DebugIt;\n"
      "begin\n"
      "end;\n"
      "{$endif}\n"
      "\n"
      "procedure Outer;\n"
      "{$IFDEF Simple}\n"
      "begin\n"
      "end;\n"
      "{$ELSE}\n"
      "  function Nested: Integer;\n"
      "  begin\n"
      "    Result := 1;\n"
      "  end;\n"
      "begin\n"
      "  Nested;\n"
      "end;\n"
      "{$ENDIF}\n"
      "\n"
      "procedure Plain;\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Dual({$ifdef Wide}S: WideString{$else}S: string{$endif});\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n";
  struct Case {
    const char* routine;
    const char* message;
  };
  // DebugIt and Nested lie inside a block, so a declaration in the interface would lack its
  // routine in one of the builds. Dual lies outside, but its parameter list is conditional, so it
  // is refused at the copying of the heading instead.
  const Case cases[] = {
      {"DebugIt", "Cannot make DebugIt public: its heading at line 8 lies in a conditional block. Nothing was changed"},
      {"Nested", "Cannot make Nested public: its heading at line 18 lies in a conditional block. Nothing was changed"},
      {"Dual",
       "Cannot copy the heading of Dual: line 31 holds a compiler directive that the copy cannot keep. Nothing was "
       "changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    Load(unit);
    TProcData* routine = Routine(c.routine, 0);
    TProcData* plain = Routine("Plain", 0);
    ASSERT_NE(routine, nullptr);
    ASSERT_NE(plain, nullptr);
    // Plain comes first in the list and could be made public alone. The unchanged text shows that
    // the whole list is checked before the first routine is written.
    EXPECT_EQ(Message([&] {
                editor_->ChangeMembersVisibility(model_, TEntityList{plain, routine}, scPublic);
              }),
              c.message);
    EXPECT_EQ(Text(), unit);
  }
  // A routine outside the blocks still goes public.
  Load(unit);
  EXPECT_EQ(Message([&] { editor_->ChangeMembersVisibility(model_, TEntityList{Routine("Plain", 0)}, scPublic); }),
            "<none>");
  EXPECT_EQ(Line(4), "procedure Plain;");
}

// ---- the offer to rename the references ---------------------------------------------------

// Without its dialog the offer is no "yes": the routine is renamed, its
// calls are not, and the user is told so.
TEST_F(PascalDirectivesTest, ARenameOfferWithoutItsDialogRenamesNoReferences) {
  const std::string unit =
      "unit Calls;\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Alpha;\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Alpha;\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Alpha(N: Integer); overload;\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Beta;\n"
      "begin\n"
      "  Alpha;\n"
      "  Alpha(1);\n"
      "end;\n"
      "\n"
      "end.\n";
  Load(unit);
  TProcData* decl = Routine("Alpha", 0);
  ASSERT_NE(decl, nullptr);
  // Starting from the declaration, the rename must reach both headings of this routine but not the
  // overload with a parameter, which is another routine of the same name.
  EXPECT_EQ(Message([&] { editor_->RenameItem(decl, u"Alpha", u"Omega"); }), "<none>");
  EXPECT_EQ(Line(4), "procedure Omega;");
  EXPECT_EQ(Line(8), "procedure Omega;");
  EXPECT_EQ(Line(12), "procedure Alpha(N: Integer); overload;");
  EXPECT_EQ(Line(18), "  Alpha;");
  EXPECT_EQ(Line(19), "  Alpha(1);");
  // The handler answered this request with mrOk, and the calls in Beta still kept the old name: OK
  // on the notice is not consent to the rename. Comparing the whole vector also shows that the
  // user was told exactly once.
  EXPECT_EQ(questions, std::vector<std::string>{"The other references of Alpha were not renamed: the dialog that "
                                                "offers their rename is not available"});
}

}  // namespace
}  // namespace qor

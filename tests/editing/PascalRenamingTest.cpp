// Renaming in scope over a Pascal unit: a local that shadows a field, a
// parameter used in a nested routine, with statements that hide a name,
// the selection scope, the module scope up to the last line, the class
// scope, and the offer to rename references after a rename, with the
// dialogs as scripted doubles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalToolsFixture.h"

namespace qor {
namespace {

// The tests find lines by their text and then count down from them, and two expected messages name
// one-based lines of this text: 67 is "X := 2;" in Fill and 75 is "Y := 3;" in Spread. A line
// added or removed above those shifts the numbers. The name Count stands here as a field, a local,
// a parameter, a comment word and a string, so that one rename meets all of them.
const char* const kRenameUnit = R"(unit Renames;

interface

type
  TCounter = class
  private
    Count: Integer;
  public
    procedure Bump;
    procedure Reset;
    procedure Show(Count: Integer);
  end;

function Outer(Value: Integer): Integer;
procedure Fill(var P: TPoint);
procedure Spread(var P: TPoint);

implementation

type
  TPoint = record
    X, Y: Integer;
  end;

procedure TCounter.Bump;
var
  Count: Integer;
begin
  Count := 1; { Count in a comment }
  Self.Count := Self.Count + Count;
end;

procedure TCounter.Reset;
begin
  Count := 0;
  WriteLn('Count');
end;

procedure TCounter.Show(Count: Integer);
begin
  WriteLn(Count, Self.Count);
end;

function Outer(Value: Integer): Integer;

  function Inner: Integer;
  begin
    Result := Value * 2;
  end;

  function Other(Value: Integer): Integer;
  begin
    Result := Value + 1;
  end;

begin
  Result := Inner + Other(Value); // Value
end;

procedure Fill(var P: TPoint);
var
  X: Integer;
begin
  X := 1;
  with P do
    X := 2;
end;

procedure Spread(var P: TPoint);
var
  X, Y: Integer;
begin
  with P do
    Y := 3;
  X := Y + 4;
end;

end.
)";

// The rename-scope dialog double.
class TScriptedRenameScopeDialog : public TQoEditor {
 public:
  using TQoEditor::TQoEditor;
  // Without a script the dialog accepts the data as it was handed over. The cast to a reference
  // throws when the editor was opened on other data, so a wrong pairing cannot pass unnoticed.
  bool Execute() override {
    ++shown;
    auto& data = dynamic_cast<TRenameScopeData&>(Editable());
    return !script || script(data);
  }
  // Both members are static because the factory constructs the dialog and a test never holds the
  // instance. They outlive a test for the same reason, so SetUp has to reset them.
  static inline std::function<bool(TRenameScopeData&)> script;
  static inline int shown = 0;
};
// The id is what ties the double to the request: a rename-scope dialog asked of the factory under
// kRenameScopeEditorId comes out as the scripted class.
inline constexpr TQoEditorClass kScriptedRenameScopeDialog{u"TScriptedRenameScopeDialog", kRenameScopeEditorId,
                                                           &ConstructEditor<TScriptedRenameScopeDialog>};

// Hands out a pointer to its own member, so the object has to live as long as an editor may ask it
// for the replace options. The fixture therefore holds it as a field.
class TRenameTestOptions : public TModuleEditorOptions {
 public:
  TIntelliReplaceOptions* IntelliReplaceOptions() override { return &replace; }
  TIntelliReplaceOptions replace;
};

// Two dialogs are doubled in different ways. RenameLocalIdentifier reaches its dialog through a
// hook, answered by the dialog field, while OfferRenameReferences gets an editor from the factory,
// answered by the static script.
class PascalRenamingTest : public test::PascalToolsTest {
 protected:
  // The base class goes first, since Reload needs the editor it sets up.
  void SetUp() override {
    PascalToolsTest::SetUp();
    Reload(kRenameUnit);
    factory_ = std::make_unique<TEditorFactory>();
    factory_->RegisterEditor(kScriptedRenameScopeDialog);
    TScriptedRenameScopeDialog::script = nullptr;
    TScriptedRenameScopeDialog::shown = 0;
    // With both off, words in comments and strings stay out of an offered rename; the test of the
    // program Offer relies on this for its trailing comment and its 'Alpha' literal.
    replaceOptions_.replace.SetIncludeProlog(false);
    replaceOptions_.replace.SetPlainText(false);
    // Starts from a copy of the hooks in force, so that only the rename dialog is replaced and the
    // others keep working.
    TModuleEditorHooks hooks = ModuleEditorHooks();
    // What the dialog was given is recorded before it is answered, so a test can check the offered
    // scopes even when the answer is Cancel. With no dialog set, the answer is Cancel.
    hooks.ExecuteRenameLocalDialog = [this](TQorRenameLocalData& data) {
      offered = data.Scopes;
      hadSelectionScope = data.HasSelectionScope;
      selectionIdentifiers = test::LinesOf(data.SelectionIdentifiers);
      presetScope = data.ScopeItem;
      return dialog ? dialog(data) : false;
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(hooks);
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      return mrOk;
    });
  }
  // The question handler and the hook capture this fixture, so they are taken down before the base
  // class dismantles what they refer to. The script is cleared because it may hold references to
  // locals of the test that has just ended.
  void TearDown() override {
    questions_.reset();
    hooks_.reset();
    TScriptedRenameScopeDialog::script = nullptr;
    factory_.reset();
    PascalToolsTest::TearDown();
  }
  // The options are passed on after each load, so a test that loads another text still runs with
  // the fixture's settings. Items fetched before a reload should be looked up again.
  void Reload(const char* text) {
    Load(FromUtf8(text));
    editor_->SetOptions(replaceOptions_);
  }
  TProcItem* Proc(const char* name, TCodeItemKind kind) { return dynamic_cast<TProcItem*>(Find(name, kind)); }
  // Searches below each top-level item first, because a method's implementation may hang under its
  // class and not directly under the module. Only when no child holds it does the general search
  // decide; the result is null when that fails too.
  TProcItem* MethodImpl(const char* name) {
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      if (TCodeItem* found = model_->GetChild(i)->FindChild(FromUtf8(name), TCodeItems{ckMethodImpl}))
        return dynamic_cast<TProcItem*>(found);
    }
    return Proc(name, ckMethodImpl);
  }
  // The dialog answers newName in the scope chosen.
  void Answer(const char* newName, std::function<TCodeItem*(TQorRenameLocalData&)> choose) {
    // Keeps the bare pointer newName, so the argument must outlive the dialog, as a string literal
    // does. The scope is chosen only when the dialog is shown, which lets choose pick from the
    // data offered.
    dialog = [newName, choose](TQorRenameLocalData& data) {
      data.NewName = FromUtf8(newName);
      data.ScopeItem = choose(data);
      return true;
    };
  }
  std::string Rename(TCodeItem* item, const char* name) {
    return Message([&] { RenameLocalIdentifier(*editor_, item, FromUtf8(name)); });
  }

  std::function<bool(TQorRenameLocalData&)> dialog;
  // Filled anew each time the dialog is shown, from the innermost scope outwards. A call that
  // never reaches the dialog leaves the previous values here.
  std::vector<TCodeItem*> offered;
  bool hadSelectionScope = false;
  std::vector<std::string> selectionIdentifiers;
  // The scope the dialog would start with, taken before the scripted answer overwrites ScopeItem.
  TCodeItem* presetScope = nullptr;
  std::vector<std::string> questions;
  TRenameTestOptions replaceOptions_;

 private:
  std::unique_ptr<TEditorFactory> factory_;
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
  std::unique_ptr<QuestionHandlerScope> questions_;
};

TEST_F(PascalRenamingTest, ALocalThatShadowsAFieldKeepsTheFieldsReferences) {
  TProcItem* bump = MethodImpl("Bump");
  ASSERT_NE(bump, nullptr);
  // The scope is the method body, so an unqualified Count means the local. Self.Count names the
  // field and must survive, even on the line where both occur: "Self.Count + Count" becomes
  // "Self.Count + Step".
  Answer("Step", [bump](TQorRenameLocalData&) { return bump; });
  EXPECT_EQ(Rename(bump, "Count"), "<none>");
  const int begin = LineOf("procedure TCounter.Bump;");
  EXPECT_EQ(Lines()[static_cast<size_t>(begin + 2)], "  Step: Integer;");
  EXPECT_EQ(Lines()[static_cast<size_t>(begin + 4)], "  Step := 1; { Count in a comment }");
  EXPECT_EQ(Lines()[static_cast<size_t>(begin + 5)], "  Self.Count := Self.Count + Step;");
  // The field and the other methods are untouched.
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("private") + 1)], "    Count: Integer;");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("procedure TCounter.Reset;") + 2)], "  Count := 0;");
}

TEST_F(PascalRenamingTest, AFieldRenamedInItsClassLeavesTheLocalsAndParametersThatShadowIt) {
  auto* counter = dynamic_cast<TClassItem*>(model_->FindChild(u"TCounter", kClassLikeKinds));
  ASSERT_NE(counter, nullptr);
  // The reverse of the test before: with the class as scope, the qualified Self.Count in Bump and
  // Show changes, but the bare Count there does not. Reset declares no Count of its own, so its
  // bare Count is the field.
  Answer("Total", [counter](TQorRenameLocalData&) { return counter; });
  EXPECT_EQ(Rename(counter, "Count"), "<none>");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("private") + 1)], "    Total: Integer;");
  // The parameter of Show shadows the field in the declaration too.
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("    procedure Show("))], "    procedure Show(Count: Integer);");
  const int bump = LineOf("procedure TCounter.Bump;");
  EXPECT_EQ(Lines()[static_cast<size_t>(bump + 2)], "  Count: Integer;");
  EXPECT_EQ(Lines()[static_cast<size_t>(bump + 4)], "  Count := 1; { Count in a comment }");
  EXPECT_EQ(Lines()[static_cast<size_t>(bump + 5)], "  Self.Total := Self.Total + Count;");
  const int reset = LineOf("procedure TCounter.Reset;");
  EXPECT_EQ(Lines()[static_cast<size_t>(reset + 2)], "  Total := 0;");
  EXPECT_EQ(Lines()[static_cast<size_t>(reset + 3)], "  WriteLn('Count');");
  const int show = LineOf("procedure TCounter.Show(Count: Integer);");
  EXPECT_EQ(Lines()[static_cast<size_t>(show + 2)], "  WriteLn(Count, Self.Total);");
}

TEST_F(PascalRenamingTest, AParameterUsedInANestedRoutineIsRenamedThereButNotWhereItIsDeclaredAgain) {
  TProcItem* outer = Proc("Outer", ckProcedure);
  ASSERT_NE(outer, nullptr);
  TProcItem* body = outer->GetImplementationOrSelf();
  Answer("Amount", [body](TQorRenameLocalData&) { return body; });
  EXPECT_EQ(Rename(body, "Value"), "<none>");
  // The rename starts from the implementation, yet the heading in the interface section has to
  // follow, as both headings name the same parameter. The second search starts at "implementation"
  // to reach the other heading.
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("function Outer("))], "function Outer(Amount: Integer): Integer;");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("function Outer(", LineOf("implementation")))],
            "function Outer(Amount: Integer): Integer;");
  // Inner declares no Value, so it sees the parameter of Outer. Other has a parameter of that
  // name, which keeps both its heading and its body unchanged.
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("Result := Amount * 2;"))], "    Result := Amount * 2;");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("function Other("))], "  function Other(Value: Integer): Integer;");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("Result := Value + 1;"))], "    Result := Value + 1;");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("Result := Inner"))], "  Result := Inner + Other(Amount); // Value");
}

TEST_F(PascalRenamingTest, AWithStatementThatMayHideTheNameRefusesTheRename) {
  struct Case {
    const char* routine;
    const char* name;
    const char* outcome;
    const char* changedLine;  // a line that reads so afterwards
  };
  // P is a TPoint with fields X and Y, so inside "with P do" either name could be the field or the
  // local. The refusal covers the whole routine: in Fill even "X := 1;", which is clear by itself,
  // stays.
  const Case cases[] = {
      {"Fill", "X", "Cannot decide which X is meant at line 67: a with statement may hide it. Nothing was renamed",
       "    X := 2;"},
      // The with statement ends at its semicolon: X below it is the local.
      {"Spread", "X", "<none>", "  Z := Y + 4;"},
      {"Spread", "Y", "Cannot decide which Y is meant at line 75: a with statement may hide it. Nothing was renamed",
       "    Y := 3;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the untouched unit, since the accepted rename of X would otherwise show in
    // the case after it. The routine is looked up after the reload for the same reason.
    Reload(kRenameUnit);
    const std::string before = Text();
    TProcItem* proc = Proc(c.routine, ckProcedure)->GetImplementationOrSelf();
    Answer("Z", [proc](TQorRenameLocalData&) { return proc; });
    EXPECT_EQ(Rename(proc, c.name), c.outcome);
    EXPECT_GE(LineOf(c.changedLine), 0);
    if (std::string(c.outcome) != "<none>") {
      EXPECT_EQ(Text(), before);
    }
  }
}

TEST_F(PascalRenamingTest, ASelectionOfAnExpressionGivesASelectionScope) {
  const int line = LineOf("  X := Y + 4;");
  TProcItem* spread = Proc("Spread", ckProcedure)->GetImplementationOrSelf();
  struct Case {
    int left;
    int right;
    bool scope;
  };
  // "Y + 4" and "X := Y" are expressions; "Y" alone and " + " are not.
  const Case cases[] = {{7, 12, true}, {2, 8, true}, {7, 8, false}, {8, 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    view_.Select(line, c.left, line, c.right);
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = c.left;
    // Cancelling keeps the text the same for each case, while the hook still records whether a
    // selection scope was offered.
    dialog = nullptr;
    EXPECT_EQ(Rename(spread, "Y"), "<none>");
    EXPECT_EQ(hadSelectionScope, c.scope);
  }
  // The selection scope renames inside the selection only.
  view_.Select(line, 2, line, 8);
  // Left over from the last case, " + ", which offers no selection scope and so no identifiers.
  EXPECT_EQ(selectionIdentifiers.size(), 0u);
  dialog = [](TQorRenameLocalData& data) {
    data.NewName = u"Q";
    data.SelectionScopeChosen = true;
    return true;
  };
  EXPECT_EQ(Rename(spread, "Y"), "<none>");
  EXPECT_EQ(selectionIdentifiers, (std::vector<std::string>{"X", "Y"}));
  // Spread as a whole refuses a rename of Y because of its with statement. The selection lies
  // outside that statement, so the rename goes through, and "Y := 3;" one line above keeps its
  // name.
  EXPECT_EQ(Lines()[static_cast<size_t>(line)], "  X := Q + 4;");
  EXPECT_EQ(Lines()[static_cast<size_t>(line - 2)], "  with P do");
  EXPECT_EQ(Lines()[static_cast<size_t>(line - 1)], "    Y := 3;");
}

TEST_F(PascalRenamingTest, TheModuleScopeRenamesEveryLineAndTheDialogOffersTheScopesAround) {
  TProcItem* inner = Proc("Inner", ckProcedure);
  ASSERT_NE(inner, nullptr);
  TModuleItem* module = model_;
  Answer("TArea", [module](TQorRenameLocalData&) { return module; });
  EXPECT_EQ(Rename(inner, "TPoint"), "<none>");
  // Inner is nested in Outer, so the scopes run from Inner through Outer to the module, without a
  // class between them.
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[0], inner);
  EXPECT_EQ(ToUtf8(offered[1]->Name()), "Outer");
  EXPECT_EQ(offered[2], model_);
  EXPECT_EQ(presetScope, inner);  // the method scope is the default
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("procedure Fill("))], "procedure Fill(var P: TArea);");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("  TArea = record"))], "  TArea = record");
  // Covers the uses in the interface section too, which stand above the declaration of the record.
  EXPECT_EQ(Text().find("TPoint"), std::string::npos);
}

TEST_F(PascalRenamingTest, AScopeTheRenameCannotBeCarriedOutInIsReported) {
  TProcItem* fill = Proc("Fill", ckProcedure)->GetImplementationOrSelf();
  TProcItem* spread = Proc("Spread", ckProcedure)->GetImplementationOrSelf();
  const std::string before = Text();
  // The name is taken from Fill but the scope answered is Spread, which does not contain Fill.
  // Spread has an X of its own, so carrying on would rename an unrelated variable.
  Answer("Z", [spread](TQorRenameLocalData&) { return spread; });
  EXPECT_EQ(Rename(fill, "X"), "Cannot decide the scope to rename X in. Nothing was renamed");
  EXPECT_EQ(Text(), before);
  // Cancel changes nothing.
  dialog = nullptr;
  EXPECT_EQ(Rename(fill, "X"), "<none>");
  EXPECT_EQ(Text(), before);
}

const char* const kProgram = R"(program Offer;

var
  Alpha, Button1: Integer;

procedure Use;
begin
  Alpha := Button1; // Alpha
end;

begin Use; Alpha := 'Alpha' <> ''; end.
)";

TEST_F(PascalRenamingTest, OfferRenameReferencesCoversEveryLineAndSkipsDesignerNames) {
  Reload(kProgram);
  TProcItem* use = Proc("Use", ckProcedure);
  // A designer's default name offers nothing.
  OfferRenameReferences(*editor_, *use, u"Button1", u"OKButton");
  EXPECT_EQ(TScriptedRenameScopeDialog::shown, 0);
  // A name that does not occur offers nothing either.
  OfferRenameReferences(*editor_, *use, u"Gamma", u"Delta");
  EXPECT_EQ(TScriptedRenameScopeDialog::shown, 0);

  // Only compared with null afterwards: the data belongs to the call that shows the dialog and
  // must not be read once that call has returned.
  TRenameScopeData* asked = nullptr;
  TScriptedRenameScopeDialog::script = [&](TRenameScopeData& data) {
    asked = &data;
    EXPECT_EQ(ToUtf8(data.FormerName), "Alpha");
    EXPECT_EQ(ToUtf8(data.NewName), "Beta");
    EXPECT_EQ(data.RenameScope, mrsModule);
    EXPECT_FALSE(data.IncludeProlog);
    return true;
  };
  EXPECT_EQ(Message([&] { OfferRenameReferences(*editor_, *use, u"Alpha", u"Beta"); }), "<none>");
  EXPECT_EQ(TScriptedRenameScopeDialog::shown, 1);
  EXPECT_NE(asked, nullptr);
  EXPECT_EQ(Lines()[3], "  Beta, Button1: Integer;");
  EXPECT_EQ(Lines()[7], "  Beta := Button1; // Alpha");
  // The last line too.
  EXPECT_EQ(Lines()[10], "begin Use; Beta := 'Alpha' <> ''; end.");
}

TEST_F(PascalRenamingTest, OfferRenameReferencesInTheClassScopeActs) {
  TProcItem* reset = MethodImpl("Reset");
  TScriptedRenameScopeDialog::script = [](TRenameScopeData& data) {
    data.RenameScope = mrsClass;
    return true;
  };
  EXPECT_EQ(Message([&] { OfferRenameReferences(*editor_, *reset, u"Count", u"Total"); }), "<none>");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("private") + 1)], "    Total: Integer;");
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("procedure TCounter.Reset;") + 2)], "  Total := 0;");
  // Outside the class nothing changes.
  EXPECT_EQ(Lines()[static_cast<size_t>(LineOf("function Outer(Value"))], "function Outer(Value: Integer): Integer;");

  // A routine without a class cannot take the class scope: reported.
  Reload(kRenameUnit);
  const std::string before = Text();
  EXPECT_EQ(Message([&] { OfferRenameReferences(*editor_, *Proc("Fill", ckProcedure), u"Value", u"Amount"); }),
            "Fill has no class to rename Value in. Nothing was renamed");
  EXPECT_EQ(Text(), before);
}

TEST_F(PascalRenamingTest, RenameInScopeTakesTheWordAtTheCaret) {
  const int line = LineOf("  Count := 0;");
  view_.hasCaret = true;
  view_.caretLine = line;
  view_.caretIndex = 3;
  std::string former;
  dialog = [&former](TQorRenameLocalData& data) {
    former = ToUtf8(data.FormerName);
    return false;
  };
  EXPECT_EQ(Message([&] { editor_->RenameInScope(); }), "<none>");
  EXPECT_EQ(former, "Count");
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(ToUtf8(offered.front()->Name()), "Reset");
  EXPECT_EQ(ToUtf8(offered[1]->Name()), "TCounter");
}

}  // namespace
}  // namespace qor

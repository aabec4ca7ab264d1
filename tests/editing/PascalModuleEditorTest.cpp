// The Pascal module editor base on small units: where new declarations,
// implementations, types and uses clauses go, the blank lines around what
// InsertDeclaration and InsertImplementation write, the positions they set,
// the routine and body look-ups, the surround texts and type look-up
// through the module cache.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/pascal/editor/PascalIdentifiers.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/PascalRoutineItems.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/pascal/operations/members/PascalMethodBodies.h"
#include "editing/pascal/operations/paste/PascalPaste.h"
#include "editing/records/ModuleEditorOptions.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/TextModuleCache.h"

namespace qor {
namespace {

using test::Unit;

// Base of the tests below. Each test loads a small text, which fills the model and strings_, then
// asks the editor for lines or lets it write. Line numbers are zero-based, as the numbered texts
// show, so an expected 8 means "insert in front of the line that has index 8 now".
class PascalModuleEditorTest : public test::PascalEditorTest {
 protected:
  // A new stand-alone routine of the module (the model owns it).
  TProcData& NewRoutine(const char* name, TVisibility visibility) {
    auto* proc = model_->Add<TProcData>();
    proc->SetName(FromUtf8(name));
    proc->SetVisibility(visibility);
    // Line -1 marks an item that is in the model but has no place in the text yet.
    // InsertDeclaration and InsertImplementation give it its real line, and an edit that needs an
    // existing place, such as UpdateDeclaration, refuses it.
    proc->SetLineNr(-1);
    return *proc;
  }
  // Places the caret of the fixture's view. A test for the missing caret has to set hasCaret back
  // to false itself, since nothing here resets it.
  void Caret(int line, int index) {
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = index;
  }
  // f inside a transaction.
  void Edit(const std::function<void()>& f) {
    // The transaction lasts exactly as long as f: its destructor runs when Edit returns, so checks
    // of the finished text belong after the call. f is usually a lambda, and a failing ASSERT in
    // it leaves only that lambda; the test goes on behind Edit.
    TEditTransaction transaction(*editor_);
    f();
  }
};

// ---- insertion lines -----------------------------------------------------------------

const String kRoutines = Unit({
    "unit Routines;",         // 0
    "",                       // 1
    "interface",              // 2
    "",                       // 3
    "uses SysUtils;",         // 4
    "",                       // 5
    "procedure First;",       // 6
    "procedure Second;",      // 7
    "",                       // 8
    "implementation",         // 9
    "",                       // 10
    "uses Classes;",          // 11
    "",                       // 12
    "procedure First;",       // 13
    "",                       // 14
    "  procedure Local;",     // 15
    "  begin",                // 16
    "  end;",                 // 17
    "",                       // 18
    "begin",                  // 19
    "end;",                   // 20
    "",                       // 21
    "// the second routine",  // 22
    "procedure Second;",      // 23
    "begin",                  // 24
    "  First;",               // 25
    "end;",                   // 26
    "",                       // 27
    "end.",                   // 28
});

TEST_F(PascalModuleEditorTest, InsertionLinesOfAUnitWithRoutines) {
  Load(kRoutines);
  Edit([&] {
    EXPECT_EQ(editor_->DeclarationInsertLine(nullptr, true), 8);  // after the last interface declaration
    // A forward declaration goes in front of the first routine.
    EXPECT_EQ(editor_->DeclarationInsertLine(nullptr, false), 13);
    EXPECT_EQ(editor_->ImplementationInsertLine(nullptr), 27);  // after the last routine
    TCodeItem* first = Find("First", ckProcedure)->GetImplementationLink();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(editor_->DeclarationInsertLine(first, false), 14);  // a local routine below the header
    EXPECT_EQ(editor_->ImplementationInsertLine(first), 19);      // in front of "begin"
    EXPECT_EQ(editor_->UsesInsertLine(true), 3);
    EXPECT_EQ(editor_->UsesInsertLine(false), 10);
    ASSERT_NE(editor_->FindUsesClause(true), nullptr);
    EXPECT_EQ(editor_->FindUsesClause(true)->LineNr(), 4);
    ASSERT_NE(editor_->FindUsesClause(false), nullptr);
    EXPECT_EQ(editor_->FindUsesClause(false)->LineNr(), 11);
    // A unit without a form resource directive answers -1, not a line.
    EXPECT_EQ(editor_->FormResourceLine(), -1);
  });
}

TEST_F(PascalModuleEditorTest, InsertionLinesOfUnitsWithoutRoutines) {
  struct Case {
    const char* what;
    String text;
    int declaration;     // DeclarationInsertLine(nullptr, true)
    int forward;         // DeclarationInsertLine(nullptr, false)
    int implementation;  // ImplementationInsertLine(nullptr)
  };
  // Two results are easy to misread. For the first method of a class the answer is 9, the line of
  // the "{ TData }" comment, not 10 with the routine header, so the comment stays with its
  // routine. With a lone class in the implementation section a forward declaration goes to 3,
  // above "type", while a section that holds a record sends it below the types, to 7 or 9.
  const Case cases[] = {
      {"an empty implementation section", Unit({"unit A;", "", "interface", "", "implementation", "", "end."}), 3, 5,
       5},
      {"a class with only fields",
       Unit({"unit A;", "interface", "type", "  TData = class", "    FValue: Integer;", "  end;", "", "implementation",
             "", "end."}),
       6, 8, 8},
      {"the first method of a class goes in front of the method implementations",
       Unit({"unit A;", "interface", "type", "  TData = class", "    procedure Run;", "  end;", "", "implementation",
             "", "{ TData }", "procedure TData.Run;", "begin", "end;", "", "end."}),
       6, 9, 9},
      {"an implementation uses clause",
       Unit({"unit A;", "interface", "implementation", "uses", "  Classes;", "", "end."}), 2, 5, 5},
      {"a class of the implementation section: after it, not inside its type section",
       Unit({"unit A;", "interface", "implementation", "type", "  TPrivate = class", "    F: Integer;", "  end;", "",
             "end."}),
       2, 3, 7},
      {"a record followed by a class of the same type section: after both",
       Unit({"unit A;", "interface", "implementation", "type", "  TPair = record", "    A, B: Integer;", "  end;",
             "  TPrivate = class", "  end;", "", "end."}),
       2, 9, 9},
      {"an implementation record",
       Unit({"unit A;", "interface", "implementation", "type", "  TPair = record", "    A, B: Integer;", "  end;", "",
             "end."}),
       2, 7, 7},
  };
  for (const Case& c : cases) {
    Load(c.text);
    // Loading happens outside the transaction, and each case gets a transaction of its own. The
    // three calls only ask for lines and write nothing, so they all see the same text and their
    // order does not matter.
    Edit([&] {
      EXPECT_EQ(editor_->DeclarationInsertLine(nullptr, true), c.declaration) << c.what;
      EXPECT_EQ(editor_->DeclarationInsertLine(nullptr, false), c.forward) << c.what;
      EXPECT_EQ(editor_->ImplementationInsertLine(nullptr), c.implementation) << c.what;
    });
  }
}

TEST_F(PascalModuleEditorTest, NothingGoesAboveTheFormResource) {
  Load(Unit({"unit Form1;", "interface", "type", "  TForm1 = class(TForm)", "  end;", "", "implementation", "",
             "{$R *.dfm}", "", "end."}));
  // Ends the test early if the model did not take the unit for one with a form; the lines expected
  // below depend on that.
  ASSERT_NE(dynamic_cast<TDFMModuleDesignInfo*>(model_->DesignInfo()), nullptr);
  Edit([&] {
    EXPECT_EQ(editor_->FormResourceLine(), 8);
    EXPECT_EQ(editor_->ImplementationInsertLine(nullptr), 9);
    EXPECT_EQ(editor_->DeclarationInsertLine(nullptr, false), 9);
    // The private visibility is what sends the type look-up to the implementation section; a
    // public item would get a line of the interface.
    TProcData& hidden = NewRoutine("Hidden", scPrivate);
    EXPECT_EQ(editor_->TypeInsertLine(hidden), 9);
  });
}

TEST_F(PascalModuleEditorTest, TypeInsertLines) {
  const String text = Unit({
      "unit Types1;",                                       // 0
      "interface",                                          // 1
      "type",                                               // 2
      "  TNotify = procedure(Sender: TObject) of object;",  // 3
      "  // the first class",                               // 4
      "  TFirst = class",                                   // 5
      "  end;",                                             // 6
      "  TSecond = class",                                  // 7
      "  end;",                                             // 8
      "",                                                   // 9
      "implementation",                                     // 10
      "",                                                   // 11
      "end.",                                               // 12
  });
  Load(text);
  Edit([&] {
    auto* cls = model_->Add<TClassItem>();
    cls->SetName(u"TNew");
    cls->SetVisibility(scPublic);
    cls->SetLineNr(-1);
    // Directly above the last class of its kind.
    EXPECT_EQ(editor_->TypeInsertLine(*cls), 7);
    auto* delegate = model_->Add<TDelegateItem>();
    delegate->SetName(u"TOther");
    delegate->SetKind(ckDelegate);
    delegate->SetVisibility(scPublic);
    delegate->SetLineNr(-1);
    EXPECT_EQ(editor_->TypeInsertLine(*delegate), 4);  // after the last delegate
    auto* hidden = model_->Add<TClassItem>();
    hidden->SetName(u"THidden");
    hidden->SetVisibility(scPrivate);
    hidden->SetLineNr(-1);
    EXPECT_EQ(editor_->TypeInsertLine(*hidden), 11);  // an empty implementation section
  });
}

TEST_F(PascalModuleEditorTest, UsesInsertLinesOfOtherModules) {
  Load(Unit({"program Tool;", "", "begin", "end."}));
  Edit([&] {
    EXPECT_EQ(editor_->UsesInsertLine(true), 1);
    EXPECT_EQ(editor_->UsesInsertLine(false), 1);
    EXPECT_EQ(editor_->FindUsesClause(true), nullptr);
  });
}

// ---- the blank-line rules ----------------------------------------------------------

TEST_F(PascalModuleEditorTest, RoutineDeclarationAndImplementationWithTheirBlankLines) {
  Load(kRoutines);
  TProcData& proc = NewRoutine("Third", scPublic);
  proc.SetMethodKind(mkFunction);
  proc.SetDataName(u"Integer");
  proc.SetParameters(u"A: Integer");
  int header = -1;
  Edit([&] {
    // Line 8 is blank, line 7 is not: an empty line goes above.
    EXPECT_EQ(editor_->InsertDeclaration(proc, editor_->DeclarationInsertLine(nullptr, true), nullptr), 9);
    auto* impl = model_->Add<TProcData>();
    impl->AssignDeclaration(proc);
    impl->SetLineNr(-1);
    TStringList prolog;
    prolog.Add(u"// the third routine");
    header = editor_->InsertImplementation(*impl, editor_->ImplementationInsertLine(nullptr), &prolog, u"Result := A;");
    EXPECT_EQ(impl->PrologLine(), header - 1);
    EXPECT_EQ(impl->BeginLine(), header + 1);
    EXPECT_EQ(impl->EndLine(), header + 3);
    // The caret is to land on the body line, between "begin" at 32 and "end;" at 34, so that the
    // user can type there at once.
    EXPECT_EQ(editor_->EditResult().CaretLine(), header + 2);
  });
  // The declaration stays at 9 although text was inserted after it: only items below an insertion
  // move. Its first and last line are the same because the header fits on one line.
  EXPECT_EQ(proc.LineNr(), 9);
  EXPECT_EQ(proc.EndLine(), 9);
  const std::vector<std::string> want = {
      "unit Routines;",
      "",
      "interface",
      "",
      "uses SysUtils;",
      "",
      "procedure First;",
      "procedure Second;",
      "",
      "function Third(A: Integer): Integer;",
      "",
      "implementation",
      "",
      "uses Classes;",
      "",
      "procedure First;",
      "",
      "  procedure Local;",
      "  begin",
      "  end;",
      "",
      "begin",
      "end;",
      "",
      "// the second routine",
      "procedure Second;",
      "begin",
      "  First;",
      "end;",
      "",
      "// the third routine",
      "function Third(A: Integer): Integer;",
      "begin",
      "  Result := A;",
      "end;",
      "",
      "end.",
  };
  EXPECT_EQ(Lines(), want);
  EXPECT_EQ(header, 31);
}

// Each case inserts one new item at a given line and compares the whole text, so a missing or
// surplus empty line shows up on either side of the item. The column lineNr is where the item
// itself ends up, counted after the empty lines and any "type" line above it.
TEST_F(PascalModuleEditorTest, BlankLinesByKindAndPlace) {
  struct Case {
    const char* what;
    String text;
    TCodeItemKind kind;
    int line;
    std::vector<std::string> want;
    int lineNr;
  };
  // Routines and uses clauses want an empty line on both sides and reuse one that is there. A
  // class gets one above, except below a blank line or a "type" line, which is matched without
  // regard to case or outer blanks. A procedural type gets one below, and the first one also
  // brings a "type" line: inserted at 3, it writes the empty line at 3, "type" at 4 and itself at
  // 5.
  const Case cases[] = {
      {"a uses clause at line 0 gets an empty line before it (no line above is blank)",
       Unit({"unit A;"}),
       ckUses,
       0,
       {"", "uses", "  Classes;", "", "unit A;"},
       1},
      {"a routine at the end of the text gets an empty line after it",
       Unit({"unit A;", "interface"}),
       ckProcedure,
       2,
       {"unit A;", "interface", "", "procedure Run;", ""},
       3},
      {"a routine between blank lines gets none",
       Unit({"unit A;", "interface", "", "", "implementation"}),
       ckProcedure,
       3,
       {"unit A;", "interface", "", "procedure Run;", "", "implementation"},
       3},
      {"a class right under TYPE",
       Unit({"unit A;", "interface", "TYPE", "implementation"}),
       ckClass,
       3,
       {"unit A;", "interface", "TYPE", "  TNew = class", "implementation"},
       3},
      {"a class right under a lower-case type with blanks around it",
       Unit({"unit A;", "interface", "  type  ", "implementation"}),
       ckClass,
       3,
       {"unit A;", "interface", "  type  ", "  TNew = class", "implementation"},
       3},
      {"a class below a blank line",
       Unit({"unit A;", "interface", "", "implementation"}),
       ckClass,
       3,
       {"unit A;", "interface", "", "  TNew = class", "implementation"},
       3},
      {"a class below end;",
       Unit({"unit A;", "interface", "type", "  TOld = class", "  end;", "implementation"}),
       ckClass,
       5,
       {"unit A;", "interface", "type", "  TOld = class", "  end;", "", "  TNew = class", "implementation"},
       6},
      {"a class at line 0", Unit({"unit A;"}), ckClass, 0, {"", "  TNew = class", "unit A;"}, 1},
      {"the first delegate of a section gets a type line",
       Unit({"unit A;", "interface", "procedure Run;", "implementation", "procedure Run;", "begin", "end;", "end."}),
       ckDelegate,
       3,
       {"unit A;", "interface", "procedure Run;", "", "type", "  TNew = procedure of object;", "", "implementation",
        "procedure Run;", "begin", "end;", "end."},
       5},
      {"a second delegate does not",
       Unit({"unit A;", "interface", "type", "  TOld = procedure of object;", "implementation", "end."}),
       ckDelegate,
       4,
       {"unit A;", "interface", "type", "  TOld = procedure of object;", "  TNew = procedure of object;", "",
        "implementation", "end."},
       4},
      {"other kinds get no blank lines",
       Unit({"unit A;", "interface", "type", "  TOld = (a, b);", "implementation", "end."}),
       ckEnum,
       4,
       {"unit A;", "interface", "type", "  TOld = (a, b);", "  TNew", "implementation", "end."},
       4},
  };
  for (const Case& c : cases) {
    Load(c.text);
    TCodeItem* item = nullptr;
    // Builds just enough of an item for its kind to be written. The indention of 2 accounts for
    // the two blanks in front of TNew in the expected texts; routines and uses clauses start at
    // the margin.
    switch (c.kind) {
      case ckUses: {
        auto* uses = model_->Add<TUsesClause>();
        uses->AddUnit(u"Classes");
        uses->SetUsesList(u"Classes");
        item = uses;
        break;
      }
      case ckProcedure: item = &NewRoutine("Run", scPublic); break;
      case ckClass:
        item = model_->Add<TClassItem>();
        item->SetName(u"TNew");
        item->SetIndention(2);
        break;
      case ckDelegate: {
        auto* delegate = model_->Add<TDelegateItem>();
        delegate->SetKind(ckDelegate);
        delegate->SetName(u"TNew");
        delegate->SetIndention(2);
        item = delegate;
        break;
      }
      // Stands for the kinds without blank-line rules. The enum has no values, so the line written
      // for it is just its name.
      default: {
        item = model_->Add<TEnumItem>();
        item->SetName(u"TNew");
        item->SetIndention(2);
        break;
      }
    }
    item->SetVisibility(scPublic);
    item->SetLineNr(-1);
    int lineNr = -1;
    // The returned line is that of the item, not the one passed in: the uses clause inserted at 0
    // comes back as 1, because the empty line took index 0. The item's own LineNr has to agree
    // with it.
    Edit([&] { lineNr = editor_->InsertDeclaration(*item, c.line, nullptr); });
    EXPECT_EQ(Lines(), c.want) << c.what;
    EXPECT_EQ(lineNr, c.lineNr) << c.what;
    EXPECT_EQ(item->LineNr(), c.lineNr) << c.what;
    // No prolog was passed, so there must be no prolog line, even where an empty line was written
    // directly above the item.
    EXPECT_EQ(item->PrologLine(), -1) << c.what;
  }
}

TEST_F(PascalModuleEditorTest, PrologLinesGoAboveTheDeclaration) {
  Load(Unit({"unit A;", "interface", "procedure Old;", "implementation", "end."}));
  TProcData& proc = NewRoutine("Run", scPublic);
  TStringList prolog;
  prolog.Add(u"// runs");
  prolog.Add(u"// twice");
  int lineNr = -1;
  Edit([&] { lineNr = editor_->InsertDeclaration(proc, 3, &prolog); });
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit A;", "interface", "procedure Old;", "", "// runs", "// twice",
                                               "procedure Run;", "", "implementation", "end."}));
  EXPECT_EQ(lineNr, 6);
  EXPECT_EQ(proc.PrologLine(), 4);
  EXPECT_EQ(proc.GetHeaderLastLine(), 6);
}

// These routines consist of a header alone. The body text passed in is dropped, and BeginLine and
// EndLine both point at the header, so code that walks from begin to end still gets a valid range.
// Unlike a declaration, the implementation gets no empty line below it here.
TEST_F(PascalModuleEditorTest, ExternalAndForwardImplementationsGetNoBody) {
  for (TMethodDirective directive : {pdExternal, pdForward}) {
    Load(Unit({"program P;", "begin", "end."}));
    TProcData& proc = NewRoutine("Ext", scPrivate);
    proc.SetDirective(directive, true);
    if (directive == pdExternal) proc.SetExternalSpec(u"'libc' name 'ext'");
    int header = -1;
    Edit([&] { header = editor_->InsertImplementation(proc, 1, nullptr, u"ignored"); });
    const std::vector<std::string> want =
        directive == pdExternal
            ? std::vector<std::string>{"program P;", "", "procedure Ext; external 'libc' name 'ext';", "begin", "end."}
            : std::vector<std::string>{"program P;", "", "procedure Ext; forward;", "begin", "end."};
    EXPECT_EQ(Lines(), want);
    EXPECT_EQ(header, 2);
    EXPECT_EQ(proc.BeginLine(), 2);
    EXPECT_EQ(proc.EndLine(), 2);
  }
}

TEST_F(PascalModuleEditorTest, InsertingShiftsTheItemsBelow) {
  Load(kRoutines);
  TCodeItem* second = Find("Second", ckProcedure)->GetImplementationLink();
  ASSERT_NE(second, nullptr);
  const int before = second->LineNr();
  Edit([&] {
    TProcData& proc = NewRoutine("Early", scPrivate);
    // An empty body text still yields one line between "begin" and "end;", so the routine takes
    // four lines. The fifth new line is the empty one that separates it from the header of First,
    // which is not blank.
    editor_->InsertImplementation(proc, 13, nullptr, String());
  });
  EXPECT_EQ(second->LineNr(), before + 5);  // empty line, header, begin, body line, end (line 12 is blank)
  EXPECT_EQ(ToUtf8(strings_.Get(second->LineNr())), "procedure Second;");
}

// ---- regenerating and copying declarations -------------------------------------------

TEST_F(PascalModuleEditorTest, UpdateDeclarationReplacesTheHeaderLines) {
  Load(Unit({"unit A;", "interface", "procedure Run(A: Integer;", "  B: Integer);", "implementation",
             "procedure Run(A: Integer;", "  B: Integer);", "begin", "end;", "end."}));
  auto* decl = dynamic_cast<TProcItem*>(Find("Run", ckProcedure));
  ASSERT_NE(decl, nullptr);
  TProcItem* impl = decl->ImplRef();
  ASSERT_NE(impl, nullptr);
  decl->SetParameters(u"A, B: Integer");
  // The changed parameters are set on the declaration only. The implementation is a separate item
  // and would be written with its old parameters without this copy.
  CopyDeclarationToImplementation(*decl, *impl);
  editor_->UpdateDeclaration(*impl);
  editor_->UpdateDeclaration(*decl);
  const std::vector<std::string> want = {"unit A;",
                                         "interface",
                                         "procedure Run(A, B: Integer);",
                                         "implementation",
                                         "procedure Run(A, B: Integer);",
                                         "begin",
                                         "end;",
                                         "end."};
  EXPECT_EQ(Lines(), want);
  EXPECT_EQ(impl->LineNr(), 4);
  EXPECT_EQ(impl->GetHeaderLastLine(), 4);
  EXPECT_EQ(impl->GetLastLine(), 6);

  // An item that was never placed has no header lines to replace, so the update must fail with a
  // message that names the item instead of writing somewhere.
  auto* stray = model_->Add<TProcData>();
  stray->SetName(u"Stray");
  stray->SetLineNr(-1);
  EXPECT_EQ(Message([&] { editor_->UpdateDeclaration(*stray); }),
            "Cannot perform operation on bad formatted item Stray");
}

TEST_F(PascalModuleEditorTest, CopyDeclarationKeepsTheExternalClauseOfTheImplementation) {
  Load(Unit({"unit A;", "interface", "implementation", "end."}));
  TProcData& decl = NewRoutine("Run", scPublic);
  decl.SetParameters(u"A: Integer");
  // None of these three directives may reach the implementation, and neither may the calling
  // convention or the deprecation hint. Name, visibility and parameters are what is copied.
  decl.SetDirectives(TMethodDirectives{pdOverload, pdInline, pdForward});
  decl.SetCallConvention(ccStdCall);
  decl.SetHintDirectives(THintDirectives{hdDeprecated});
  decl.SetDeprecatedText(u"'old'");
  TProcData& impl = NewRoutine("Old", scPrivate);
  impl.SetDirectives(TMethodDirectives{pdExternal, pdDelayed});
  impl.SetExternalSpec(u"'lib'");
  CopyDeclarationToImplementation(decl, impl);
  EXPECT_EQ(impl.Name(), u"Run");
  EXPECT_EQ(impl.Visibility(), scPublic);
  EXPECT_EQ(impl.Parameters(), u"A: Integer");
  EXPECT_EQ(impl.Directives(), (TMethodDirectives{pdExternal, pdDelayed}));
  EXPECT_EQ(impl.ExternalSpec(), u"'lib'");
  EXPECT_EQ(impl.CallConvention(), ccDefault);
  EXPECT_TRUE(impl.HintDirectivesField().Empty());
  EXPECT_TRUE(impl.DeprecatedText().empty());

  // A second target without an external clause shows that the directives seen above were the
  // target's own: here the set stays empty, so nothing of the declaration's overload, inline and
  // forward came across.
  TProcData& plain = NewRoutine("Plain", scPrivate);
  CopyDeclarationToImplementation(decl, plain);
  EXPECT_TRUE(plain.Directives().Empty());
  EXPECT_TRUE(plain.ExternalSpec().empty());
}

TEST_F(PascalModuleEditorTest, ParameterChangesReachTheImplementationAndItsBody) {
  TIntelliReplaceOptions replace;
  // Supplies the replace options that decide whether the comment above the implementation is
  // searched as well. It only refers to the object passed in, so that object has to outlive it;
  // here it is declared outside the loop.
  class TReplaceOptions : public TModuleEditorOptions {
   public:
    explicit TReplaceOptions(TIntelliReplaceOptions& options) : options_(options) {}
    TIntelliReplaceOptions* IntelliReplaceOptions() override { return &options_; }

   private:
    TIntelliReplaceOptions& options_;
  };
  for (bool includeProlog : {false, true}) {
    Load(Unit({"unit A;", "interface", "function Twice(V: Integer): Integer;", "implementation", "// Twice of V",
               "function Twice(V: Integer): Integer;", "begin", "  Result := V + V;", "end;", "end."}));
    replace.SetIncludeProlog(includeProlog);
    TReplaceOptions options(replace);
    editor_->SetOptions(options);
    // The new parameter list and the renames are separate inputs. The list is the full new text
    // between the parentheses, and each rename has the form old=new. The rename turns "V + V" into
    // "Value + Value" in the body.
    TParamWizardData data(u"Value: Integer", TSourceLanguageKind::lanPascal);
    data.Renames.Add(u"V=Value");
    // Only the declaration is passed; the implementation is reached through its link, so one call
    // changes both headers, the body and, if the option says so, the comment.
    editor_->ApplyParameterChanges(&data, Find("Twice", ckProcedure));
    const std::vector<std::string> want = {"unit A;",
                                           "interface",
                                           "function Twice(Value: Integer): Integer;",
                                           "implementation",
                                           includeProlog ? "// Twice of Value" : "// Twice of V",
                                           "function Twice(Value: Integer): Integer;",
                                           "begin",
                                           "  Result := Value + Value;",
                                           "end;",
                                           "end."};
    EXPECT_EQ(Lines(), want) << includeProlog;
    // Puts the fixture's options back in each round, before the local options object of that round
    // is destroyed.
    editor_->SetOptions(options_);
  }
}

TEST_F(PascalModuleEditorTest, DeletingAUsesClauseTakesItsLines) {
  Load(Unit({"unit A;", "interface", "uses", "  Classes,", "  SysUtils;", "", "implementation", "end."}));
  editor_->DeleteItem(editor_->FindUsesClause(true));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit A;", "interface", "implementation", "end."}));
}

TEST_F(PascalModuleEditorTest, CutRoutinesAndProlog) {
  Load(kRoutines);
  TCodeItem* firstImpl = Find("First", ckProcedure)->GetImplementationLink();
  TEntityList none;
  editor_->DeleteCopiedEntities(eckProcedure, firstImpl, none);  // the local routines of First
  EXPECT_EQ(Lines()[15], "begin");
  EXPECT_EQ(Lines()[14], "");
  EXPECT_EQ(Lines()[13], "procedure First;");
  TCodeItem* second = Find("Second", ckProcedure)->GetImplementationLink();
  // Reading the comment above a routine must not count as a change, which is why IsModified is
  // checked after the lines were fetched.
  const std::unique_ptr<IPrologEditor> prolog = editor_->CreatePrologEditor(*second);
  EXPECT_EQ(prolog->Lines().ToVector(), std::vector<String>{u"// the second routine"});
  EXPECT_FALSE(prolog->IsModified());
}

// ---- routines at the caret ------------------------------------------------------------

TEST_F(PascalModuleEditorTest, RoutineAndBodyAtTheCaret) {
  Load(kRoutines);
  struct Case {
    int line;
    bool isProc;
    const char* name;
    bool hasRect;
    int top;
    int bottom;
  };
  const Case cases[] = {
      {20, true, "First", false, 0, 0},    // "end;" of First: no line between begin and end
      {19, true, "First", false, 0, 0},    // on "begin"
      {13, false, "", false, 0, 0},        // the header is no body
      {16, true, "Local", false, 0, 0},    // a local routine
      {25, true, "Second", true, 25, 26},  // the body line of Second
      {26, true, "Second", true, 25, 26}, {7, false, "", true, 25, 26},  // the declaration: its implementation's body
  };
  for (const Case& c : cases) {
    Caret(c.line, 2);
    int line = -1;
    int column = -1;
    TProcItem* proc = nullptr;
    EXPECT_EQ(editor_->GetProcAtCursor(line, column, proc), c.isProc) << c.line;
    if (c.isProc && proc != nullptr) {
      EXPECT_EQ(ToUtf8(proc->Name()), c.name);
    }
    TTextRange range;
    EXPECT_EQ(editor_->GetMethodBodyRect(range), c.hasRect) << c.line;
    if (c.hasRect) {
      EXPECT_EQ(range.StartLine, c.top) << c.line;
      EXPECT_EQ(range.EndLine, c.bottom) << c.line;
    }
  }
  // Without a caret the answer is an error, not false: false already means that the caret is at a
  // place without a body.
  view_.hasCaret = false;
  TTextRange range;
  EXPECT_EQ(Message([&] { (void)editor_->GetMethodBodyRect(range); }), ToUtf8(kEditorWithoutCaret));
}

// An operation that needs the caret and finds no editor view, or a view
// without a caret, was wired wrong: an error that says so, never the silent
// abort that a user's Cancel is.
TEST_F(PascalModuleEditorTest, OperationsAtTheCaretWithoutACaretAreWiringErrors) {
  Load(kRoutines);
  struct Case {
    const char* name;
    bool withView;  // the view is there, without a caret
    std::function<void()> run;
  };
  // The lambdas in the table capture these variables by reference, so they have to be declared
  // before it and live as long as it does.
  TTextRange range;
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  const Case cases[] = {
      {"GetProcAtCursor", false, [&] { (void)editor_->GetProcAtCursor(line, column, proc); }},
      {"GetProcAtCursor", true, [&] { (void)editor_->GetProcAtCursor(line, column, proc); }},
      {"GetMethodBodyRect", false, [&] { (void)editor_->GetMethodBodyRect(range); }},
      {"GetMethodBodyRect", true, [&] { (void)editor_->GetMethodBodyRect(range); }},
      {"SyncDeclarationAndImplementation", false, [&] { editor_->SyncDeclarationAndImplementation(); }},
      {"SyncDeclarationAndImplementation", true, [&] { editor_->SyncDeclarationAndImplementation(); }},
      {"RenameInScope", false, [&] { editor_->RenameInScope(); }},
  };
  for (const Case& c : cases) {
    view_.hasCaret = false;
    // Set anew for each case, since the previous one may have left no view at all. A null view and
    // a view without a caret must end in the same error.
    editor_->SetEditorInterface(c.withView ? &view_ : nullptr);
    const std::string text = Text();
    // Each operation runs twice, once for the type of the exception and once for its message. The
    // text is compared afterwards because the check for the caret has to come before the first
    // edit.
    EXPECT_THROW(c.run(), EInvalidOperation) << c.name << (c.withView ? " (view)" : "");
    EXPECT_EQ(Message(c.run), ToUtf8(kEditorWithoutCaret)) << c.name;
    EXPECT_EQ(Text(), text) << c.name;
  }
}

// An editor that edits no module cannot add a routine: an error, not the
// silent abort.
TEST_F(PascalModuleEditorTest, AddingARoutineWithoutAModuleIsAWiringError) {
  Load(kRoutines);
  // Shares the synchronisation object, view and options with the fixture's editor, so the missing
  // module is the only thing that can make the calls fail.
  TPascalModuleEditor unbound(nullptr, sync_.get());
  unbound.SetEditorInterface(&view_);
  unbound.SetOptions(options_);
  const std::string text = Text();
  EXPECT_THROW((void)unbound.AddProcedure(nullptr, nullptr), EInvalidOperation);
  EXPECT_EQ(Message([&] { (void)unbound.AddProcedure(nullptr, nullptr); }), ToUtf8(kEditorWithoutModule));
  // Nor a method implementation: nothing would own it.
  TClassItem cls;
  // The class owns its method and both exist without a module. What would lack an owner is the
  // implementation item, which is why the placement must fail before it creates one and
  // LastImplementation stays null.
  TMethodItem* method = cls.AddChild(std::make_unique<TMethodItem>());
  method->SetName(u"Run");
  TPascalMemberPlacement placement(unbound);
  EXPECT_EQ(Message([&] { (void)placement.WriteImplementation(cls, *method, false, 0, nullptr, false, u""); }),
            ToUtf8(kEditorWithoutModule));
  EXPECT_EQ(placement.LastImplementation(), nullptr);
  EXPECT_EQ(Text(), text);
}

TEST_F(PascalModuleEditorTest, DeclarationAndImplementationOfAPair) {
  Load(kRoutines);
  auto* decl = dynamic_cast<TProcItem*>(Find("First", ckProcedure));
  ASSERT_NE(decl, nullptr);
  TProcItem* impl = decl->ImplRef();
  ASSERT_NE(impl, nullptr);
  // The pair has to be the same whichever of its two routines the look-up starts from.
  for (TProcItem* start : {decl, impl}) {
    const std::optional<TRoutinePair> pair = DeclarationAndImplementation(*start);
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->Declaration, decl);
    EXPECT_EQ(pair->Implementation, impl);
  }
  auto* local = dynamic_cast<TProcItem*>(Find("Local", ckProcedure));
  ASSERT_NE(local, nullptr);
  // A local routine is written in one place and has no second item, so there is no pair, rather
  // than a pair with a null half.
  EXPECT_FALSE(DeclarationAndImplementation(*local).has_value());
  const std::unique_ptr<TProcItem> clone = CloneRoutine(*local);
  EXPECT_EQ(clone->Name(), u"Local");
  // The clone is not a child of the original's parent. OwnerOverride tells it where it belongs, so
  // that code which asks for its surroundings still gets the same answer as for the original.
  EXPECT_EQ(clone->OwnerOverride(), local->Parent());
  EXPECT_NE(dynamic_cast<TProcData*>(clone.get()), nullptr);
}

TEST_F(PascalModuleEditorTest, BodyCodeIdentifiersAndAppendedText) {
  Load(kRoutines);
  Edit([&] {
    EXPECT_FALSE(HasBodyCode(*editor_, *dynamic_cast<TProcItem*>(Find("Local", ckProcedure))));
    // The body starts at "begin": a local routine above it is no body code.
    auto* first = dynamic_cast<TProcItem*>(Find("First", ckProcedure));
    EXPECT_FALSE(HasBodyCode(*editor_, *first->ImplRef()));
    auto* second = dynamic_cast<TProcItem*>(Find("Second", ckProcedure));
    EXPECT_TRUE(HasBodyCode(*editor_, *second->ImplRef()));
  });
  // Identifiers are compared without regard to case, as in Pascal: the text has "Classes".
  EXPECT_TRUE(ContainsIdentifier(*editor_, u"classes"));
  EXPECT_FALSE(ContainsIdentifier(*editor_, u"Third"));
  // The lines are given out of order on purpose. Text is appended to the end of existing lines, so
  // no line moves and the order has no effect.
  editor_->AppendToLines({7, 6}, u" // declared");
  EXPECT_EQ(ToUtf8(strings_.Get(6)), "procedure First; // declared");
  EXPECT_EQ(ToUtf8(strings_.Get(7)), "procedure Second; // declared");
  EXPECT_EQ(Message([&] { CheckHasInsertableItems(*model_, TCodeItems{ckClass}); }), "Nothing found to insert");
  EXPECT_EQ(Message([&] { CheckHasInsertableItems(*model_, TCodeItems{ckUses}); }), "<none>");
  options_.SetAddToDoItem(false);
  EXPECT_EQ(PrependToDoText(*editor_, u"X := 1;", u"Run"), u"X := 1;");
}

// ---- deletion keeps to what was listed ------------------------------------------------

TEST_F(PascalModuleEditorTest, DeletingALocalRoutineNeverDeletesItsEnclosingRoutine) {
  Load(kRoutines);
  TCodeItem* local = Find("Local", ckProcedure);
  TCodeItem* second = Find("Second", ckProcedure);
  // Local lies inside the implementation of First, so its deletion must stop at its own lines. For
  // Second only the declaration is listed, yet its implementation goes as well, together with the
  // comment above it.
  DeleteEntitiesInTransaction(*editor_, TEntityList{local, second});
  const std::vector<std::string> want = {
      "unit Routines;", "", "interface",     "", "uses SysUtils;",   "", "procedure First;",
      "implementation", "", "uses Classes;", "", "procedure First;", "", "begin",
      "end;",           "", "end.",
  };
  EXPECT_EQ(Lines(), want);
}

// ---- the interface -------------------------------------------------------------------

TEST_F(PascalModuleEditorTest, RearrangingThroughThePascalInterfaceOrdersImplementationsLikeDeclarations) {
  Load(Unit({"unit Order;", "interface", "type", "  TFoo = class", "    procedure A;", "    procedure B;", "  end;",
             "implementation", "", "procedure TFoo.B;", "begin", "end;", "", "procedure TFoo.A;", "begin", "end;", "",
             "end."}));
  PascalModuleEditorOf(editor_.get()).RearrangeClass(Find("TFoo", ckClass), ArrangeImplementationsLikeDeclarations);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit Order;", "interface", "type", "  TFoo = class", "    procedure A;",
                                               "    procedure B;", "  end;", "implementation", "", "procedure TFoo.A;",
                                               "begin", "end;", "", "procedure TFoo.B;", "begin", "end;", "", "end."}));
  // An editor of the base type offers no Pascal operations. PascalModuleEditorOf still returns an
  // object for it, whose operations throw, so callers need no null check before a call.
  TModuleEditor plain(model_, sync_.get());
  EXPECT_EQ(Message([&] {
              PascalModuleEditorOf(&plain).RearrangeClass(Find("TFoo", ckClass),
                                                          ArrangeImplementationsLikeDeclarations);
            }),
            "This function is not implemented");
}

TEST_F(PascalModuleEditorTest, PascalInterfaceOfEditors) {
  Load(kRoutines);
  EXPECT_FALSE(PascalModuleEditorOf(editor_.get()).IsNull());
  TModuleEditor plain(model_, sync_.get());
  IPascalModuleEditor& none = PascalModuleEditorOf(&plain);
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(Message([&] { none.AddProcedureAtCursor(); }), "This function is not implemented");
  EXPECT_TRUE(PascalModuleEditorOf(nullptr).IsNull());
  EXPECT_EQ(editor_->Language(), TSourceLanguageKind::lanPascal);
  EXPECT_EQ(editor_->MemberRenameScope(), mrsModule);
  EXPECT_EQ(Message([&] { editor_->NormalizeLocalVarsInModule(); }),
            "Normalize Local Vars In Module is not implemented");
  Caret(24, 1);
  EXPECT_EQ(Message([&] { editor_->NormalizeLocalVarsAtCursor(); }), "Normalizing local vars is not implemented");
  Caret(1, 0);
  EXPECT_EQ(Message([&] { editor_->NormalizeLocalVarsAtCursor(); }), "No method or procedure at cursor position");
  EXPECT_FALSE(editor_->CanRenameEntity(Find("First", ckProcedure)) == false);

  std::vector<String> shown;
  // Answers dialogs while the scope lives and records their texts. The sort request must therefore
  // show one message and leave the lines as they were, without throwing.
  QuestionHandlerScope scope([&](TDialogRequest& request) {
    shown.push_back(request.text);
    return mrOk;
  });
  const std::vector<String> before = strings_.ToVector();
  editor_->SortSelectedMembers();
  EXPECT_EQ(shown, std::vector<String>{u"Sorting selected members is only available for C#"});
  EXPECT_EQ(strings_.ToVector(), before);
}

TEST_F(PascalModuleEditorTest, PascalOptionsAreThoseOfTheLanguage) {
  RegisterPascalEditorOptions();
  // Frees options that may exist already, so that the next request is served by the class just
  // registered. The same pair of steps follows the unregistering below, after which the language
  // no longer gets the Pascal options.
  FreeEditorOptions();
  auto* options = dynamic_cast<TPascalEditorOptions*>(&EditorOptionsFor(TSourceLanguageKind::lanPascal));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->RemoveModuleFromImplUses(), afmConfirm);
  EXPECT_EQ(options->Language(), TSourceLanguageKind::lanPascal);
  UnregisterPascalEditorOptions();
  FreeEditorOptions();
  EXPECT_EQ(dynamic_cast<TPascalEditorOptions*>(&EditorOptionsFor(TSourceLanguageKind::lanPascal)), nullptr);
  // The last request created options again. They are shared by the whole process, so they are
  // freed here and do not reach the tests that run later.
  FreeEditorOptions();
}

// ---- surround texts ---------------------------------------------------------------------

TEST_F(PascalModuleEditorTest, BlockSurroundTexts) {
  const String text = Unit({
      "procedure Run;",   // 0
      "begin",            // 1
      "  if A then",      // 2
      "    X := 1",       // 3
      "  { a comment }",  // 4
      "  else",           // 5
      "    X := 2;",      // 6
      "  Y := 3;",        // 7
      "  Z := 4;",        // 8
      "",                 // 9
      "end;",             // 10
  });
  Load(Unit({"unit A;", "interface", "implementation", "end."}));
  // Replaces the lines after the load, so that the indices in the comments above hold. The model
  // still describes the small unit: the surround text is worked out from the lines alone.
  strings_.SetText(text);
  struct Case {
    TRect range;  // Left, Top, Right, Bottom
    const char* suffix;
    int indent;
  };
  const Case cases[] = {
      {TRect{0, 3, 0, 4}, "end", -1},  // "else" follows (past a comment); deeper than the line above
      {TRect{0, 8, 0, 9}, "end;", 1},  // as deep as the line above
      {TRect{0, 6, 0, 7}, "end;", -1}, {TRect{0, 9, 0, 9}, "end;", 1},  // one blank line
      {TRect{4, 3, 12, 3}, "end", -1},                                  // part of a line
  };
  for (const Case& c : cases) {
    TSurroundTemplateData data;
    TRect range = c.range;
    TStringList macros;
    Edit([&] { EXPECT_TRUE(editor_->GetSurroundWizardText(kBlockWizard, macros, data, range)); });
    EXPECT_EQ(data.Prefix, u"begin");
    EXPECT_EQ(ToUtf8(data.Suffix), c.suffix) << c.range.Top;
    EXPECT_EQ(data.Indent, c.indent) << c.range.Top;
  }
}

TEST_F(PascalModuleEditorTest, TryFinallyAndOtherSurroundTexts) {
  Load(kRoutines);
  TStringList macros;
  TSurroundTemplateData data;
  TRect range{0, 24, 0, 25};
  // Nothing installed: a wiring error. A surround whose dialog the user
  // cancels: the silent abort.
  PascalTryFinallySurround() = nullptr;
  Edit([&] {
    EXPECT_THROW((void)editor_->GetSurroundWizardText(kTryFinallyWizard, macros, data, range), EInvalidOperation);
    EXPECT_EQ(Message([&] { (void)editor_->GetSurroundWizardText(kTryFinallyWizard, macros, data, range); }),
              ToUtf8(kNoTryFinallySurround));
  });
  // A surround that returns false stands for a cancelled dialog, which becomes EAbort. That is
  // kept apart from the missing handler above, whose error carries a message.
  PascalTryFinallySurround() = [](const TStrings&, const TRect&, TSurroundTemplateData&) { return false; };
  Edit([&] { EXPECT_THROW((void)editor_->GetSurroundWizardText(kTryFinallyWizard, macros, data, range), EAbort); });
  // Outside a transaction there are no lines to give the surround.
  EXPECT_THROW((void)editor_->GetSurroundWizardText(kTryFinallyWizard, macros, data, range), EInvalidOperation);
  EXPECT_EQ(Message([&] { (void)editor_->GetSurroundWizardText(kTryFinallyWizard, macros, data, range); }),
            ToUtf8(kEditorWithoutTransaction));
  TRect seen;
  // The handler receives the lines and the range and fills in the texts itself. Building the
  // suffix from line r.Top shows that it sees the real lines: the range starts at 24, which is
  // "begin", so the suffix becomes "finally begin end;".
  PascalTryFinallySurround() = [&](const TStrings& lines, const TRect& r, TSurroundTemplateData& d) {
    seen = r;
    d.Prefix = u"try";
    d.Suffix = u"finally " + lines.Get(r.Top) + u" end;";
    return true;
  };
  Edit([&] { EXPECT_TRUE(editor_->GetSurroundWizardText(kTryFinallyWizard, macros, data, range)); });
  EXPECT_EQ(seen, range);
  EXPECT_EQ(data.Prefix, u"try");
  EXPECT_EQ(data.Suffix, u"finally begin end;");
  // The handler is shared beyond this test and captures the local variable seen by reference, so
  // it has to be removed before the test ends. The parentheses below also show that the other
  // surrounds need no handler.
  PascalTryFinallySurround() = nullptr;
  Edit([&] { EXPECT_TRUE(editor_->GetSurroundWizardText(kParenthesesWizard, macros, data, range)); });
  EXPECT_EQ(data.Prefix, u"(");
  // An unknown name is answered with false and no exception, which differs from a known surround
  // that lacks its handler.
  Edit([&] { EXPECT_FALSE(editor_->GetSurroundWizardText(u"NoSuchWizard", macros, data, range)); });
}

// ---- type look-up ----------------------------------------------------------------------

using test::TTextCache;

// Adds a module cache with three units that declare the same class, so that a look-up has to
// choose between them. The field, such as FBeta, is the only difference in the class and shows
// which unit was taken.
class PascalFindTypeTest : public PascalModuleEditorTest {
 protected:
  void SetUp() override {
    PascalModuleEditorTest::SetUp();
    RegisterExplorer();
    // The debug options are shared by the whole process. They are saved before the change and
    // restored in TearDown, and threads are switched off before the cache is created.
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    cache_ = std::make_unique<TTextCache>();
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
      const std::string unit = name;
      cache_->Add(FromUtf8("/src/" + unit + ".pas"),
                  Unit({("unit " + unit + ";").c_str(), "interface", "type", "  TShared = class",
                        ("    F" + unit + ": Integer;").c_str(), "  end;", "implementation", "end."}));
    }
  }
  void TearDown() override {
    // The cache goes first, while threads are still switched off; the saved options come back only
    // after it is gone.
    cache_.reset();
    DebugOptions().Assign(debugOptions_);
    PascalModuleEditorTest::TearDown();
  }
  std::unique_ptr<TTextCache> cache_;
  TDebugOptions debugOptions_;
};

TEST_F(PascalFindTypeTest, TheUnitListedLastInTheUsesClausesWins) {
  struct Case {
    const char* what;
    String text;
    const char* unit;
  };
  // The interface clause is searched before the implementation clause, and within a clause the
  // last unit that has the type wins. With "uses Gamma" above and "uses Alpha, Beta" below the
  // answer is Gamma, although Beta is listed last in the unit. SysUtils is not in the cache, so
  // that case falls through to the implementation clause.
  const Case cases[] = {
      {"the later of two interface units",
       Unit({"unit U;", "interface", "uses Gamma, Beta;", "implementation", "uses Alpha;", "end."}), "Beta"},
      {"the interface clause before the implementation clause",
       Unit({"unit U;", "interface", "uses Gamma;", "implementation", "uses Alpha, Beta;", "end."}), "Gamma"},
      {"the implementation clause when the interface names none",
       Unit({"unit U;", "interface", "uses SysUtils;", "implementation", "uses Beta, Alpha;", "end."}), "Alpha"},
      {"the first location when no clause names one", Unit({"unit U;", "interface", "implementation", "end."}),
       "Alpha"},
  };
  for (const Case& c : cases) {
    Load(c.text);
    TTypeLocation location;
    EXPECT_TRUE(editor_->FindType(u"TShared", kClassLikeKinds, location)) << c.what;
    EXPECT_EQ(ToUtf8(location.ModuleName), c.unit) << c.what;
  }
  // Starts with a value in it, so the check below proves that a failed look-up clears the location
  // and does not leave an earlier result for the caller.
  TTypeLocation location{u"stale"};
  EXPECT_FALSE(editor_->FindType(u"TMissing", kClassLikeKinds, location));
  EXPECT_TRUE(location.ModuleName.empty());
}

TEST_F(PascalFindTypeTest, ReferencedTypeAsCode) {
  Load(Unit({"unit U;", "interface", "uses Alpha, Beta;", "implementation", "end."}));
  TStringList lines;
  editor_->GetRefTypeAsCode(u"TShared", kClassLikeKinds, lines);
  const String text = lines.Text();
  EXPECT_NE(text.find(u"TShared = class"), String::npos) << ToUtf8(text);
  // Beta is listed last, so its version of the class is written. The absence of FAlpha shows that
  // the declarations are not merged.
  EXPECT_NE(text.find(u"FBeta: Integer;"), String::npos) << ToUtf8(text);
  EXPECT_EQ(text.find(u"FAlpha"), String::npos) << ToUtf8(text);
  TStringList none;
  // Here a missing type is an error that names it, whereas FindType reports the same case by
  // returning false.
  EXPECT_EQ(Message([&] { editor_->GetRefTypeAsCode(u"TMissing", kClassLikeKinds, none); }),
            "type TMissing not found in parsed modules");
}

}  // namespace
}  // namespace qor

// Rearranging class members and implementations, and module routines, on
// small units: "Order implementations like interface" (also when the order
// is right already, and with a forward declaration to carry along), a
// shrunk member list that loses nothing, regions, the compiler-directive
// question and the refusals.
#include "editing/sorting/Rearrangement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"

namespace qor {
namespace {

// Runs RearrangeClass on small units held as text and compares the edited text with the expected
// lines. A test loads a unit, picks a class or the module as the item to arrange, and hands over a
// callback that reorders the member and implementation lists and sets flags for what is to be
// written. The callback is ArrangeImplementationsLikeDeclarations, a local lambda, or one built by
// ByNames. Items belong to the model of the loaded text, so a test loads first and looks up its
// class afterwards. Line numbers given to LinesFrom count from 0, while LinesTo takes a number of
// lines.
class RearrangementTest : public test::SortingCommandTest {
 protected:
  // A callback that puts the lists in the order of the names (the names
  // it does not give leave the list) and sets flags.
  static TArrangeFunc ByNames(std::vector<String> members, std::vector<String> implementations, TArrangeFlags set,
                              int* calls = nullptr) {
    // The name lists and flags are captured by value, so the callback stays usable after ByNames
    // returns. Of calls just the pointer is copied: the counter must outlive the callback.
    return [=](TCodeItem&, std::vector<TCodeItem*>& m, std::vector<TCodeItem*>& i, TArrangeFlags& flags) {
      if (calls != nullptr) ++*calls;
      auto order = [](std::vector<TCodeItem*>& list, const std::vector<String>& names) {
        // The result is built name by name, so the order of names decides. Items that share a name
        // keep their order in the list, a name without an item adds nothing, and a name given
        // twice would put its item in twice.
        std::vector<TCodeItem*> out;
        for (const String& name : names)
          for (TCodeItem* item : list)
            if (item->Name() == name) out.push_back(item);
        // What was not named is gone from the list here; an empty list of names empties it.
        // AShrunkMemberListLosesNoMemberAndNoComment relies on this to see what RearrangeClass
        // does with the members left out.
        list = out;
      };
      order(m, members);
      order(i, implementations);
      // The flags are set even for a list that was emptied, so a test can ask for members alone,
      // for both lists, or with 0 for no writing at all.
      flags = set;
      return true;
    };
  }
};

const char16_t* const kClassUnit =
    u"unit u;\n"
    u"interface\n"
    u"type\n"
    u"  TFoo = class\n"
    u"  public\n"
    u"    procedure A;\n"
    u"    procedure B;\n"
    u"    function C: Integer;\n"
    u"  end;\n"
    u"implementation\n"
    u"\n"
    u"// about C\n"
    u"function TFoo.C: Integer;\n"
    u"begin\n"
    u"  Result := 1;\n"
    u"end;\n"
    u"\n"
    u"procedure TFoo.A;\n"
    u"begin\n"
    u"end;\n"
    u"procedure TFoo.B;\n"
    u"begin\n"
    u"end;\n"
    u"\n"
    u"end.\n";

TEST_F(RearrangementTest, ImplementationsFollowTheDeclarations) {
  Load(kClassUnit);
  RearrangeClass(*editor_, Class(u"TFoo"), ArrangeImplementationsLikeDeclarations);
  // "// about C" has to arrive at the end together with its function, and a blank line now parts A
  // from B where the input had none.
  EXPECT_EQ(LinesFrom(9),
            (std::vector<std::string>{"implementation", "", "procedure TFoo.A;", "begin", "end;", "",
                                      "procedure TFoo.B;", "begin", "end;", "", "// about C",
                                      "function TFoo.C: Integer;", "begin", "  Result := 1;", "end;", "", "end."}));
  // The edit also has to report a changed selection, which the text comparison alone would not
  // show.
  EXPECT_TRUE(editor_->EditResult().HasFlag(TEditResult::kSelectionChanged));
}

// Ten thousand implementations in the reverse order of their declarations,
// each body naming its method: one run in which every item moves, each body
// with its heading.
TEST_F(RearrangementTest, TenThousandImplementationsInReverseOrder) {
  // The count is large enough that a method of quadratic cost would show as a slow test: 10000
  // items squared are 100 million steps.
  constexpr int kMethods = 10000;
  auto unit = [](bool ordered) {
    std::string text = "unit u;\ninterface\ntype\n  TBig = class\n  public\n";
    for (int i = 0; i < kMethods; ++i) text += "    procedure M" + std::to_string(i) + ";\n";
    text += "  end;\nimplementation\n\n";
    for (int k = 0; k < kMethods; ++k) {
      // For ordered = false the index runs backwards: k = 0 gives M9999 and k = 9999 gives M0. The
      // declarations above run forwards in both texts.
      const int i = ordered ? k : kMethods - 1 - k;
      // The body repeats the method's name in a comment, so a body that ended up under another
      // heading would make the texts differ even if the headings were in order.
      text += "procedure TBig.M" + std::to_string(i) + ";\nbegin\n  // M" + std::to_string(i) + "\nend;\n\n";
    }
    return text + "end.\n";
  };
  Load(FromUtf8(unit(false)));
  RearrangeClass(*editor_, Class(u"TBig"), ArrangeImplementationsLikeDeclarations);
  // The ordered text has the same single blank line after each body as the input, so the two
  // differ in the order of the bodies alone and can be compared whole.
  EXPECT_EQ(Text(), unit(true));
}

TEST_F(RearrangementTest, ImplementationsInOrderAlreadyAreWrittenUnchanged) {
  // The text already has the spacing that rearranging writes, one blank line around each body. The
  // comment "{ TFoo }" is parted from A by a blank line and has to stay where it is as well.
  const String text =
      u"unit u;\n"
      u"interface\n"
      u"type\n"
      u"  TFoo = class\n"
      u"    procedure A;\n"
      u"    procedure B;\n"
      u"  end;\n"
      u"implementation\n"
      u"\n"
      u"{ TFoo }\n"
      u"\n"
      u"procedure TFoo.A;\n"
      u"begin\n"
      u"end;\n"
      u"\n"
      u"procedure TFoo.B;\n"
      u"begin\n"
      u"end;\n"
      u"\n"
      u"end.\n";
  Load(text);
  int calls = 0;
  // The wrapper counts the calls and passes the work on. Without the count, unchanged text could
  // also mean that the callback was never reached.
  RearrangeClass(*editor_, Class(u"TFoo"), [&calls](TCodeItem& item, auto& members, auto& impls, auto& flags) {
    ++calls;
    return ArrangeImplementationsLikeDeclarations(item, members, impls, flags);
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Text(), ToUtf8(text));
}

TEST_F(RearrangementTest, AForwardDeclarationBelowTheFirstImplementationMovesInFront) {
  Load(
      u"unit u;\n"
      u"interface\n"
      u"procedure P1;\n"
      u"procedure P2;\n"
      u"implementation\n"
      u"\n"
      u"procedure P2;\n"
      u"begin\n"
      u"end;\n"
      u"\n"
      u"procedure Z; forward;\n"
      u"\n"
      u"procedure P1;\n"
      u"begin\n"
      u"  Z;\n"
      u"end;\n"
      u"\n"
      u"procedure Z;\n"
      u"begin\n"
      u"end;\n"
      u"\n"
      u"end.\n");
  // The module itself is the item here, so the routines P1 and P2 are ordered by their interface
  // declarations. Z has no declaration there, just its forward line in the implementation part.
  RearrangeClass(*editor_, model_, ArrangeImplementationsLikeDeclarations);
  // P1 moves up to the place of P2 and calls Z, so the forward line has to go above it; left
  // between the two, it would come after the call and the unit would no longer compile. The body
  // of Z stays last.
  EXPECT_EQ(LinesFrom(4), (std::vector<std::string>{"implementation", "", "procedure Z; forward;", "", "procedure P1;",
                                                    "begin", "  Z;", "end;", "", "procedure P2;", "begin", "end;", "",
                                                    "procedure Z;", "begin", "end;", "", "end."}));
}

TEST_F(RearrangementTest, ImplementationsDoNotMoveAcrossDeclarationsOrDirectives) {
  Load(
      u"unit u;\n"
      u"interface\n"
      u"type\n"
      u"  TFoo = class\n"
      u"    procedure A;\n"
      u"    procedure B;\n"
      u"    procedure C;\n"
      u"    procedure D;\n"
      u"    procedure E;\n"
      u"  end;\n"
      u"implementation\n"
      u"procedure TFoo.B; begin end;\n"
      u"{ a comment: A's prolog }\n"
      u"procedure TFoo.A; begin end;\n"
      u"const X = 1;\n"
      u"procedure TFoo.D; begin end;\n"
      u"procedure TFoo.C; begin Writeln(X); end;\n"
      u"{$IFDEF FOO}\n"
      u"procedure TFoo.E; begin end;\n"
      u"{$ENDIF}\n"
      u"end.\n");
  // The constant and the directives cut the bodies into three runs: B and A, then D and C, then E
  // alone. Sorting goes on within a run: C reads X and must stay below the constant, and E must
  // stay between its $IFDEF and $ENDIF.
  RearrangeClass(*editor_, Class(u"TFoo"), ArrangeImplementationsLikeDeclarations);
  // A takes the comment directly above it along. Blank lines are put around the bodies, also next
  // to the constant and the directives, but none between "{$ENDIF}" and "end.".
  EXPECT_EQ(LinesFrom(10),
            (std::vector<std::string>{"implementation", "", "{ a comment: A's prolog }", "procedure TFoo.A; begin end;",
                                      "", "procedure TFoo.B; begin end;", "", "const X = 1;", "",
                                      "procedure TFoo.C; begin Writeln(X); end;", "", "procedure TFoo.D; begin end;",
                                      "", "{$IFDEF FOO}", "", "procedure TFoo.E; begin end;", "", "{$ENDIF}", "end."}));
}

// A run below another one deletes more lines than lie above it: every
// implementation is still written once.
TEST_F(RearrangementTest, RunsBelowLongerThanTheTextAboveThemLoseAndRepeatNothing) {
  String body;
  // Forty lines of text make each of the bodies of D and C 43 lines long, with heading, "begin"
  // and "end;". The lower run thus has 86 lines, against 13 lines above it.
  for (int i = 0; i < 40; ++i) body += u"  Writeln(" + IntToStr(i) + u");\n";
  Load(
      u"unit u;\ninterface\ntype\n  TFoo = class\n    procedure A;\n    procedure B;\n    procedure C;\n"
      u"    procedure D;\n  end;\nimplementation\nprocedure TFoo.B; begin end;\nprocedure TFoo.A; begin end;\n"
      u"const X = 1;\nprocedure TFoo.D;\nbegin\n" +
      body + u"end;\nprocedure TFoo.C;\nbegin\n" + body + u"end;\nend.\n");
  RearrangeClass(*editor_, Class(u"TFoo"), ArrangeImplementationsLikeDeclarations);
  std::vector<std::string> headers;
  int writes = 0;
  for (const std::string& line : Lines()) {
    // The declarations inside the class are indented and name no class, so they do not match; what
    // is collected are the headings of the bodies and the constant that parts the two runs.
    if (line.starts_with("procedure TFoo.") || line.starts_with("const")) headers.push_back(line);
    if (line.starts_with("  Writeln(")) ++writes;
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"procedure TFoo.A; begin end;", "procedure TFoo.B; begin end;",
                                               "const X = 1;", "procedure TFoo.C;", "procedure TFoo.D;"}));
  // Two bodies of 40 lines each. A smaller number would mean lost text, a larger one text written
  // twice.
  EXPECT_EQ(writes, 80);
}

TEST_F(RearrangementTest, ModuleRoutinesInTheCallbacksOrder) {
  Load(
      u"unit u;\n"
      u"interface\n"
      u"procedure P1;\n"
      u"// about P2\n"
      u"procedure P2;\n"
      u"implementation\n"
      u"procedure Y; begin end;\n"
      u"procedure P2; begin end;\n"
      u"procedure P1; begin end;\n"
      u"end.\n");
  std::vector<std::string> members;
  std::vector<std::string> impls;
  // This callback records the lists it is given and answers false, so nothing is written and the
  // second call below starts from the same text.
  RearrangeClass(*editor_, model_, [&](TCodeItem&, auto& m, auto& i, TArrangeFlags&) {
    for (TCodeItem* item : m) members.push_back(ToUtf8(item->Name()));
    for (TCodeItem* item : i) impls.push_back(ToUtf8(item->Name()));
    return false;
  });
  // The members of a module are the routines of its interface part. The implementations come in
  // the order of the text and include Y, which has no declaration.
  EXPECT_EQ(members, (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(impls, (std::vector<std::string>{"Y", "P2", "P1"}));
  // Both lists are turned round in one call. "// about P2" moves with the declaration below it,
  // and the one-line routines get blank lines between them.
  RearrangeClass(*editor_, model_,
                 ByNames({u"P2", u"P1"}, {u"P1", u"P2", u"Y"}, kArrangeMembers | kArrangeImplementations));
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"unit u;", "interface", "", "// about P2", "procedure P2;", "", "procedure P1;",
                                      "", "implementation", "", "procedure P1; begin end;", "",
                                      "procedure P2; begin end;", "", "procedure Y; begin end;", "", "end."}));
}

TEST_F(RearrangementTest, RegeneratedModuleMembersKeepTheirProlog) {
  Load(
      u"unit u;\n"
      u"interface\n"
      u"procedure   P1 ;\n"
      u"// about P2\n"
      u"procedure  P2(A :Integer) ;\n"
      u"implementation\n"
      u"procedure P1; begin end;\n"
      u"procedure P2(A: Integer); begin end;\n"
      u"end.\n");
  // With kArrangeRegenerate the headings are written anew instead of copied: "procedure   P1 ;"
  // becomes "procedure P1;". The parameter list "(A :Integer)" keeps its own spacing, and the
  // comment above P2 is kept. The implementation list is emptied, but its flag is not set.
  RearrangeClass(*editor_, model_, ByNames({u"P2", u"P1"}, {}, kArrangeMembers | kArrangeRegenerate));
  EXPECT_EQ(LinesTo(9),
            (std::vector<std::string>{"unit u;", "interface", "", "// about P2", "procedure P2(A :Integer);", "",
                                      "procedure P1;", "", "implementation"}));
}

TEST_F(RearrangementTest, AShrunkMemberListLosesNoMemberAndNoComment) {
  Load(
      u"unit u;\n"
      u"interface\n"
      u"type\n"
      u"  TFoo = class\n"
      u"  public\n"
      u"    procedure C;\n"
      u"    FB: Integer;\n"
      u"    procedure A;\n"
      u"    // a note that belongs to no member\n"
      u"  end;\n"
      u"implementation\n"
      u"procedure TFoo.C; begin end;\n"
      u"procedure TFoo.A; begin end;\n"
      u"end.\n");
  // Only A is named: the others follow it in their old order.
  RearrangeClass(*editor_, Class(u"TFoo"), ByNames({u"A"}, {}, kArrangeMembers));
  // A leads, then C and FB follow in their old order. A second "public" is written in front of FB,
  // which opens a new section for a field that comes after methods. The comment without a member
  // stays at the end of the body.
  EXPECT_EQ(LinesTo(12),
            (std::vector<std::string>{"unit u;", "interface", "type", "  TFoo = class", "  public", "    procedure A;",
                                      "    procedure C;", "  public", "    FB: Integer;",
                                      "    // a note that belongs to no member", "  end;", "implementation"}));
}

TEST_F(RearrangementTest, ClassMembersInARegionGoToTheSorter) {
  const String text =
      u"unit u;\n"
      u"interface\n"
      u"type\n"
      u"  TFoo = class\n"
      u"  public\n"
      u"    {$REGION 'all'}\n"
      u"    procedure B;\n"
      u"    procedure A;\n"
      u"    {$ENDREGION}\n"
      u"  end;\n"
      u"implementation\n"
      u"{$REGION 'impl'}\n"
      u"procedure TFoo.B; begin end;\n"
      u"{$ENDREGION}\n"
      u"procedure TFoo.A; begin end;\n"
      u"end.\n";
  Load(text);
  // The option decides whether members inside a region may be reordered; the test runs the same
  // text under both settings.
  PascalSortingOptions()->SetSortInRegions(true);
  RearrangeClass(*editor_, Class(u"TFoo"),
                 ByNames({u"A", u"B"}, {u"A", u"B"}, kArrangeMembers | kArrangeImplementations));
  // The body is sorted inside its region; the implementation in a region
  // stays where it is.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit u;",
                                               "interface",
                                               "type",
                                               "  TFoo = class",
                                               "",
                                               "    {$REGION 'all'}",
                                               "  public",
                                               "    procedure A;",
                                               "    procedure B;",
                                               "    {$ENDREGION}",
                                               "",
                                               "  end;",
                                               "implementation",
                                               "{$REGION 'impl'}",
                                               "procedure TFoo.B; begin end;",
                                               "{$ENDREGION}",
                                               "",
                                               "procedure TFoo.A; begin end;",
                                               "",
                                               "end."}));
  // Without sorting inside regions the region is kept whole.
  Load(text);
  // With the option off the region counts as one block: B stays in front of A inside it although
  // the callback names A first. The region is still set off by blank lines, and "public" stays
  // above it.
  PascalSortingOptions()->SetSortInRegions(false);
  RearrangeClass(*editor_, Class(u"TFoo"), ByNames({u"A", u"B"}, {}, kArrangeMembers));
  EXPECT_EQ(LinesTo(12), (std::vector<std::string>{"unit u;", "interface", "type", "  TFoo = class", "  public", "",
                                                   "    {$REGION 'all'}", "    procedure B;", "    procedure A;",
                                                   "    {$ENDREGION}", "", "  end;"}));
}

// The $IFDEF stands inside the class body, around the declaration of A, which is what makes
// HasDirectiveWarning answer true for TFoo.
const char16_t* const kDirectiveUnit =
    u"unit u;\n"
    u"interface\n"
    u"type\n"
    u"  TFoo = class\n"
    u"  public\n"
    u"    procedure B;\n"
    u"{$IFDEF FOO}\n"
    u"    procedure A;\n"
    u"{$ENDIF}\n"
    u"  end;\n"
    u"implementation\n"
    u"procedure TFoo.B; begin end;\n"
    u"procedure TFoo.A; begin end;\n"
    u"end.\n";

TEST_F(RearrangementTest, CompilerDirectivesAskFirstAndCancelChangesNothing) {
  Load(kDirectiveUnit);
  // The rest of the test depends on this warning. Were it missing, no question would come and the
  // checks below would fail for a misleading reason.
  ASSERT_TRUE(static_cast<TClassItem*>(Class(u"TFoo"))->HasDirectiveWarning());
  std::vector<String> asked;
  TModalResult answer = mrCancel;
  // The handler holds answer by reference, so changing the variable later in the test changes the
  // reply to the next question.
  QuestionHandlerScope scope([&](TDialogRequest& request) {
    asked.push_back(request.text);
    return answer;
  });
  int calls = 0;
  // The first run is answered with Cancel. The question has to come before the callback, hence the
  // count of 0 below and the unchanged text.
  RearrangeClass(*editor_, Class(u"TFoo"), ByNames({u"A", u"B"}, {u"A", u"B"}, 3, &calls));
  EXPECT_EQ(asked, (std::vector<String>{u"Class TFoo contains compiler directives.\r\nSorting will erase these. "
                                        u"Continue anyway?"}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Text(), ToUtf8(kDirectiveUnit));
  answer = mrOk;
  // The same call, now answered with OK, goes through. The counter is shared by both runs, so a
  // total of 1 shows that the cancelled run did not reach the callback.
  RearrangeClass(*editor_, Class(u"TFoo"), ByNames({u"A", u"B"}, {u"A", u"B"}, 3, &calls));
  EXPECT_EQ(calls, 1);
  EXPECT_NE(Text(), ToUtf8(kDirectiveUnit));
}

TEST_F(RearrangementTest, RefusalsAndItemsLeftAlone) {
  struct Case {
    const char16_t* text;
    const char16_t* className;
    std::string message;
  };
  // Each text has a class or record that RearrangeClass must refuse, with the exact message. The
  // texts stay small so that a single trait decides: a variant part, a nested type, an empty
  // class, or two bodies that meet on one line.
  const Case cases[] = {
      {u"unit u;\ninterface\ntype\n  TRec = record\n    A: Integer;\n    case Integer of\n      0: (B: Integer);\n"
       u"      1: (C: Byte);\n  end;\nimplementation\nend.\n",
       u"TRec", "Variant Records cannot be rearranged"},
      {u"unit u;\ninterface\ntype\n  TFoo = class\n  public type\n    TIn = Integer;\n  public\n    FB: Integer;\n"
       u"  end;\nimplementation\nend.\n",
       u"TFoo", "Cannot sort/rearrange class containing nested types."},
      {u"unit u;\ninterface\ntype\n  TFoo = class\n  end;\nimplementation\nend.\n", u"TFoo", "Nothing to rearrange"},
      // An implementation that shares its last line with another one.
      {u"unit u;\ninterface\ntype\n  TFoo = class\n    procedure A;\n    procedure B;\n  end;\nimplementation\n"
       u"procedure TFoo.B; begin end; procedure TFoo.A;\nbegin end;\nend.\n",
       u"TFoo", "Cannot perform operation on bad formatted item A"},
  };
  for (const Case& c : cases) {
    Load(c.text);
    int calls = 0;
    // The callback would swap A and B where they exist and asks for writing, so the refusal cannot
    // come from a callback that wanted nothing.
    EXPECT_EQ(Message([&] {
                RearrangeClass(*editor_, Class(c.className), ByNames({}, {u"A", u"B"}, 3, &calls));
              }),
              c.message)
        << ToUtf8(c.text);
    // A refusal must come before the first edit; a half-finished rearrangement would show here.
    EXPECT_EQ(Text(), ToUtf8(c.text));
  }
  // Nothing to rearrange is a class of its own.
  Load(cases[2].text);
  // ArrangeAll in RearrangementFpcTest depends on this type: it catches ENothingToArrange ahead of
  // EQoToolsException and so does not count an empty class as a refusal.
  EXPECT_THROW(RearrangeClass(*editor_, Class(u"TFoo"), ArrangeImplementationsLikeDeclarations), ENothingToArrange);
  // A stub class, a method, nullptr and a callback answering false: no change.
  Load(kClassUnit);
  int calls = 0;
  // The pointer is used for all calls up to the end of the test. That holds because none of them
  // changes the text.
  TCodeItem* foo = Class(u"TFoo");
  RearrangeClass(*editor_, foo->GetChild(1), ByNames({}, {}, 3, &calls));
  RearrangeClass(*editor_, nullptr, ByNames({}, {}, 3, &calls));
  EXPECT_EQ(calls, 0);
  // The flags ask for writing but the answer is false: the answer wins.
  RearrangeClass(*editor_, foo, [&calls](TCodeItem&, auto&, auto&, TArrangeFlags& flags) {
    ++calls;
    flags = 3;
    return false;
  });
  // The opposite case: the callback answers true and reorders its lists, but with flags of 0
  // nothing is written.
  RearrangeClass(*editor_, foo, ByNames({u"C", u"B", u"A"}, {u"A", u"B"}, 0, &calls));
  // The two calls are the one answering false and the one with flags of 0. The method and nullptr
  // ended before the callback, as the count of 0 above shows.
  EXPECT_EQ(calls, 2);
  // A stub is turned away before the callback, so the count stays at 2. The comparison at the end
  // covers all five calls on this text.
  static_cast<TClassItem*>(foo)->SetStub(true);
  RearrangeClass(*editor_, foo, ByNames({}, {}, 3, &calls));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Text(), ToUtf8(kClassUnit));
}

}  // namespace
}  // namespace qor

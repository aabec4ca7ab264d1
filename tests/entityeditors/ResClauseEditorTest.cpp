// The method resolution clause dialog driven as a user would over a clause
// of a parsed class: the lists it offers, the method kind it follows, the
// blanks OK removes and the checks it runs.
#include "entityeditors/small/ResClauseEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/small/SmallDialogs.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// IRoad has a procedure and a function, so the method kind can change, and IPath has a different
// method, so the two method lists differ. Hidden, Create and TInterfacedObject are there to be
// left out of the lists the dialog offers.
constexpr const Char* kUnit =
    u"unit Clauses;\n"
    u"\n"
    u"interface\n"
    u"\n"
    u"type\n"
    u"  IRoad = interface\n"
    u"    procedure Open;\n"
    u"    function Length: Integer;\n"
    u"  end;\n"
    u"\n"
    u"  IPath = interface\n"
    u"    procedure Walk;\n"
    u"  end;\n"
    u"\n"
    u"  TRoad = class(TInterfacedObject, IRoad, IPath)\n"
    u"  private\n"
    u"    procedure Hidden;\n"
    u"  public\n"
    u"    constructor Create;\n"
    u"    procedure DoOpen;\n"
    u"    function RoadLength: Integer;\n"
    u"  end;\n"
    u"\n"
    u"implementation\n"
    u"\n"
    u"end.\n";

// The form loaded with an item for the length of a check.
class TRecordLoad {
 public:
  TRecordLoad(TQoResClauseEditorForm& form, TResClauseItem& item) { form.LoadItem(item); }
};

class ResClauseEditorTest : public test::PascalParserTest {
 protected:
  // The saved form states are emptied before the editors start, so none left by another test
  // reaches the dialog. If TRoad is not found, the fatal check makes gtest skip the test body.
  void SetUp() override {
    test::PascalParserTest::SetUp();
    InitEditorFactory();
    FormStateStore().States().Clear();
    InitEntityEditors();
    RegisterSmallEntityEditors();
    Parse(kUnit);
    classItem_ = Find<TClassItem>(u"TRoad", kClassLikeKinds);
    ASSERT_NE(classItem_, nullptr);
  }
  void TearDown() override {
    DoneEntityEditors();
    DoneEditorFactory();
    test::PascalParserTest::TearDown();
  }

  // A clause of the class as Add Member hands it to the dialog.
  TResClauseItem& NewClause(const Char* name, const Char* impl, TMethodKind kind = mkProcedure,
                            TVisibility visibility = scDefault) {
    // The clause is a child of the parsed class from the start, as the dialog takes its lists and
    // caption from that class. Callers do not own the item.
    auto* clause = classItem_->Add<TResClauseItem>();
    clause->SetName(name);
    clause->SetImplMethod(impl);
    clause->SetMethodKind(kind);
    clause->SetVisibility(visibility);
    return *clause;
  }

  // Members are built in this order and destroyed in reverse, so the home scope is in place before
  // the main loop and the application and outlives both.
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  TClassItem* classItem_ = nullptr;
};

TEST_F(ResClauseEditorTest, TheListsAreTheClassesInterfacesAndItsVisibleMethods) {
  TResClauseItem& clause = NewClause(u"IRoad.Open", u"DoOpen", mkConstructor, scAutomated);
  TScriptedDriver driver(u"click CancelBtn\n");
  EXPECT_FALSE(clause.Edit());
  // The shared form outlives the dialog run, so its controls can still be read as they stood when
  // Cancel closed it.
  TQoResClauseEditorForm* form = TResClauseEditor::SharedForm().Peek();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), u"Edit TRoad Method Resolution Clause");
  EXPECT_EQ(form->InterfaceNameEdit()->Items().Text(), u"IRoad\r\nIPath\r\n");
  EXPECT_EQ(form->ImpMethodEdit()->Items().Text(), u"DoOpen\r\nRoadLength\r\n");
  EXPECT_EQ(form->InterfaceNameEdit()->Text(), u"IRoad");
  EXPECT_EQ(form->IntfMethodEdit()->Text(), u"Open");
  // A constructor shows as a procedure, automated as default.
  EXPECT_EQ(form->MethodKindGroup()->ItemIndex(), 0);
  EXPECT_EQ(form->VisibilityCombo()->GetVisibility(), scDefault);
  EXPECT_EQ(form->VisibilityCombo()->Items().IndexOf(u"automated"), -1);
  // Cancel changes nothing.
  EXPECT_EQ(clause.MethodKind(), mkConstructor);
  EXPECT_EQ(clause.Visibility(), scAutomated);
}

// One run on a new clause "IRoad.Open = DoOpen": the steps, whether OK ended
// it, the boxes shown, and the clause afterwards.
struct ClauseCase {
  const char* title;
  const char* steps;
  bool ok;
  // Texts of the message boxes in the order they appear; an empty list means that none may appear.
  std::vector<const char*> boxes;
  // From here on, the values expected in the clause afterwards. When ok is false they are the
  // starting values, since a cancelled dialog writes nothing back.
  const char* name;
  const char* impl;
  TMethodKind kind;
  TVisibility visibility;
};

// The kind follows the implementing method: with RoadLength typed and the interface method still
// Open, a procedure, the result is mkFunction. Hidden is accepted although the list does not offer
// it. In the last two cases the failed check leaves the dialog open, hence the extra steps that
// answer the box and press Cancel. A blank interface method is reduced to nothing, so the name
// checked is "IRoad.".
const ClauseCase kCases[] = {
    {"unchanged", "click OKBtn\n", true, {}, "IRoad.Open", "DoOpen", mkProcedure, scDefault},
    {"the interface method picked from its list",
     "choose IntfMethodEdit Length\nchoose ImpMethodEdit RoadLength\n"
     "choose VisibilityCombo public\nclick OKBtn\n",
     true,
     {},
     "IRoad.Length",
     "RoadLength",
     mkFunction,
     scPublic},
    {"blanks inside the names",
     "type InterfaceNameEdit I Road\ntype ImpMethodEdit \\sDo Open\\s\nclick OKBtn\n",
     true,
     {},
     "IRoad.Open",
     "DoOpen",
     mkProcedure,
     scDefault},
    {"a private method typed",
     "type ImpMethodEdit Hidden\nclick OKBtn\n",
     true,
     {},
     "IRoad.Open",
     "Hidden",
     mkProcedure,
     scDefault},
    {"a typed function of the class sets the kind",
     "type ImpMethodEdit RoadLength\nclick OKBtn\n",
     true,
     {},
     "IRoad.Open",
     "RoadLength",
     mkFunction,
     scDefault},
    {"an implementing method that is no identifier",
     "type ImpMethodEdit 9Open\nclick OKBtn\nanswer OK\nclick CancelBtn\n",
     false,
     {"\"9Open\" is not a valid identifier"},
     "IRoad.Open",
     "DoOpen",
     mkProcedure,
     scDefault},
    {"an interface method missing",
     "type IntfMethodEdit \\s\nclick OKBtn\nanswer OK\nclick CancelBtn\n",
     false,
     {"\"IRoad.\" is not a valid identifier"},
     "IRoad.Open",
     "DoOpen",
     mkProcedure,
     scDefault},
};

TEST_F(ResClauseEditorTest, OkCleansAndChecksTheNames) {
  for (const ClauseCase& c : kCases) {
    SCOPED_TRACE(c.title);
    // Each case gets a clause of its own, removed at the end of the round, so no edit carries over
    // to the next case.
    TResClauseItem& clause = NewClause(u"IRoad.Open", u"DoOpen");
    TScriptedDriver driver(FromUtf8(c.steps));
    EXPECT_EQ(clause.Edit(), c.ok);
    std::vector<String> boxes;
    for (const TDialogRequest& box : driver.Boxes()) boxes.push_back(box.text);
    std::vector<String> expected;
    for (const char* box : c.boxes) expected.push_back(FromUtf8(box));
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(clause.Name(), FromUtf8(c.name));
    EXPECT_EQ(clause.ImplMethod(), FromUtf8(c.impl));
    EXPECT_EQ(clause.MethodKind(), c.kind);
    EXPECT_EQ(clause.Visibility(), c.visibility);
    (void)classItem_->RemoveChild(&clause);
  }
}

TEST_F(ResClauseEditorTest, TheInterfaceMethodsFollowTheInterfaceNamed) {
  TResClauseItem& clause = NewClause(u"IPath.Walk", u"DoOpen");
  TScriptedDriver driver(u"click CancelBtn\n");
  // This run is there to get the shared form created; the checks below work on the form directly,
  // after the dialog has closed.
  EXPECT_FALSE(clause.Edit());
  TQoResClauseEditorForm* form = TResClauseEditor::SharedForm().Peek();
  ASSERT_NE(form, nullptr);
  // The list is filled as it opens, from the interface named then.
  const std::pair<const Char*, const Char*> cases[] = {
      {u"IRoad", u"Open\r\nLength\r\n"}, {u"IPath", u"Walk\r\n"}, {u"IElsewhere", u""}};
  for (const auto& [name, methods] : cases) {
    SCOPED_TRACE(ToUtf8(name));
    TRecordLoad load(*form, clause);
    form->InterfaceNameEdit()->SetText(name);
    // Opening the list is what fills it, so the name must be set first; closing it afterwards lets
    // the next round open and fill it anew. IElsewhere is not declared in the unit and yields an
    // empty list.
    form->IntfMethodEdit()->SetDroppedDown(true);
    EXPECT_EQ(form->IntfMethodEdit()->Items().Text(), methods);
    form->IntfMethodEdit()->SetDroppedDown(false);
  }
}

}  // namespace
}  // namespace qor

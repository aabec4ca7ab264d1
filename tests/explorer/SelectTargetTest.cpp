// The select target dialog over a parsed unit: the module's types in code
// order with the first root expanded and nothing selected, and the close
// rule as the user meets it: OK without a selection, moving to the own
// class (both keep the dialog open with their text), copying to it.
#include "explorer/navigation/SelectTarget.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/ExplorerTreeState.h"
#include "foundation/core/QoExceptions.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor {
namespace {

// Counts the attach and release calls and does nothing else, so a test can check that they come in
// pairs.
class TCountingDesigner : public TDesignerInterface {
 public:
  void AttachDesigner() override { ++attached; }
  void ReleaseDesigner() override { ++released; }
  int attached = 0;
  int released = 0;
};

class SelectTargetTest : public test::PascalParserTest {
 protected:
  void SetUp() override {
    PascalParserTest::SetUp();
    Parse(
        u"unit U;\ninterface\ntype\n  TA = class\n    procedure P;\n  end;\n  TB = class\n  end;\n"
        u"implementation\nprocedure TA.P; begin end;\nend.\n");
    form_.reset(CreateForm<TQoSelectTargetForm>(nullptr));
    form_->SetModule(&Model(), &designer_);
  }
  void TearDown() override {
    // The form was given a pointer to the parsed model, so it has to go before the base fixture is
    // torn down.
    form_.reset();
    PascalParserTest::TearDown();
  }
  // Compares the whole node text and answers null when none matches. Since null also stands for no
  // selection, a misspelt name in a case would silently clear the selection.
  TTreeNode* Node(const std::string& text) {
    for (TTreeNode* node = form_->TreeView()->Items().GetFirstNode(); node; node = node->GetNext())
      if (ToUtf8(node->Text()) == text) return node;
    return nullptr;
  }

  // The loop takes the clock's address, so the clock is declared first. Members are destroyed in
  // reverse order, which puts the form ahead of the designer it was given.
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication app_;
  TCountingDesigner designer_;
  std::unique_ptr<TQoSelectTargetForm> form_;
};

TEST_F(SelectTargetTest, TheTreeShowsTheModulesTypesInCodeOrderWithNothingSelected) {
  std::vector<std::string> lines;
  // Each level indents by two blanks, so a node at level 1 would read "  P". The three unindented
  // lines expected below therefore also prove that all of them are roots.
  for (TTreeNode* node = form_->TreeView()->Items().GetFirstNode(); node; node = node->GetNext())
    lines.push_back(std::string(static_cast<std::size_t>(node->Level()) * 2, ' ') + ToUtf8(node->Text()));
  EXPECT_EQ(lines, (std::vector<std::string>{"TA", "TB", "Module"}));
  EXPECT_EQ(form_->GetTarget(), nullptr);
  // Both counts come from SetUp, as the test itself only reads: the designer is already released
  // once the tree is filled.
  EXPECT_EQ(designer_.attached, 1);
  EXPECT_EQ(designer_.released, 1);
  EXPECT_EQ(form_->Caption(), u"Copy To");
}

TEST_F(SelectTargetTest, OkNeedsATargetAndMovingNeedsAnotherOne) {
  TCodeItem* classA = Model().FindType(u"TA");
  ASSERT_NE(classA, nullptr);
  struct Case {
    const char* name;
    const char* select;  // node text; "" none
    bool mustDiffer;
    std::u16string script;
    bool ok;
    std::vector<String> shown;
  };
  const std::vector<Case> cases = {
      {"OK without a selection",
       "",
       false,
       u"click OKBtn\nexpect No target selected\nclick CancelBtn\n",
       false,
       {kNoTargetSelected}},
      {"moving to the own class",
       "TA",
       true,
       u"click OKBtn\nexpect Target should be different from source for this operation\nclick CancelBtn\n",
       false,
       {kTargetMustDiffer}},
      {"copying to the own class", "TA", false, u"click OKBtn\n", true, {}},
      {"moving to another class", "TB", true, u"click OKBtn\n", true, {}},
      {"moving after a refusal",
       "TA",
       true,
       u"click OKBtn\nexpect Target should be different from source for this operation\nfocus TreeView\nkey Down\n"
       u"click OKBtn\n",
       true,
       {kTargetMustDiffer}},
  };
  for (const Case& c : cases) {
    // All cases share one form, so source, rule and selection are set anew on each pass; otherwise
    // a case would start from what the last one left.
    form_->SourceItem = classA;
    form_->MustDiffer = c.mustDiffer;
    form_->TreeView()->SetSelected(*c.select ? Node(c.select) : nullptr);
    // Built before Execute, because its script has to answer the dialog while that call is
    // running.
    TScriptedDriver driver(c.script);
    EXPECT_EQ(form_->Execute(), c.ok) << c.name;
    EXPECT_EQ(driver.ShownTexts(), c.shown) << c.name;
    if (c.ok) {
      ASSERT_NE(form_->GetTarget(), nullptr) << c.name;
      // Accepted moves end on TB: one case selects it directly, the other starts on TA and reaches
      // it with the Down key. The copy keeps its own selection, TA.
      EXPECT_EQ(form_->GetTarget()->Name(), c.mustDiffer ? u"TB" : FromUtf8(c.select)) << c.name;
    }
  }
}

// Both items are default-constructed and alike, so accepting b for a shows that identity decides,
// not the name. A null target is refused even when the two need not differ.
TEST(SelectTargetRuleTest, TheCloseRule) {
  TCodeItem a;
  TCodeItem b;
  EXPECT_THROW(CheckSelectTarget(nullptr, &a, false), EQoToolsException);
  EXPECT_THROW(CheckSelectTarget(&a, &a, true), EQoToolsException);
  EXPECT_NO_THROW(CheckSelectTarget(&a, &a, false));
  EXPECT_NO_THROW(CheckSelectTarget(&b, &a, true));
}

}  // namespace
}  // namespace qor

// The form step of scripts: clicks on the controls of a shown form (a tree's
// node, a list's rows with Ctrl and Shift, a toolbar's items and submenus),
// keys and typing there, and the failures that name what is missing.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tests/host/ShellFixture.h"

namespace qor::host::test {
namespace {

// Builds one shown form with a tree, a list, a toolbar and an edit whose handlers append lines to
// log_, then runs script text against it through Run. Run gives back an empty optional when the
// script ran through, otherwise the failure text. The handlers note the node under the mouse, the
// selected rows and the held modifiers, so the log shows where input landed and in what order.
// Captions, row order and handler texts are therefore part of what the tests expect.
class ScriptFormStepTest : public ShellScriptTest {
 protected:
  ScriptFormStepTest() {
    form_ = CreateForm<TForm>(nullptr);
    form_->SetName(u"ToolForm");
    form_->SetBounds(100, 100, 400, 300);
    tree_ = new TTreeView(form_);
    tree_->SetName(u"Tree");
    tree_->SetParent(form_);
    tree_->SetBounds(0, 30, 200, 200);
    TTreeNode* unit = tree_->Items().Add(nullptr, u"Unit");
    TTreeNode* types = tree_->Items().AddChild(unit, u"Types");
    tree_->Items().AddChild(types, u"TGreeter");
    tree_->Items().AddChild(unit, u"TGreeter");  // the same caption elsewhere
    TTreeNode* closed = tree_->Items().Add(nullptr, u"Closed");
    tree_->Items().AddChild(closed, u"Inside");
    // Opens the whole branch, so both TGreeter nodes can be clicked. Closed stays collapsed, which
    // the failing click on Closed/Inside depends on.
    unit->Expand(true);
    tree_->OnClick = [this](TObject*) { log_.push_back("tree click " + Selected() + Held()); };
    tree_->OnDblClick = [this](TObject*) { log_.push_back("tree dblclick " + Selected()); };
    // Looks the node up from the mouse position instead of the selection, so the log proves that
    // the press landed on the node's own row. It comes before the click line.
    tree_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
      TTreeNode* node = tree_->GetNodeAt(x, y);
      log_.push_back("tree press on " + (node ? ToUtf8(node->Text()) : std::string("nothing")));
    };

    list_ = new TListView(form_);
    list_->SetName(u"List");
    list_->SetParent(form_);
    list_->SetBounds(200, 30, 200, 200);
    list_->SetMultiSelect(true);
    for (const char16_t* caption : {u"Alpha", u"Beta", u"Gamma", u"Delta"}) list_->AddItem(caption);
    // Logs the zero-based selected rows, then the focused one: with Beta selected, a Ctrl click on
    // Delta gives "list click 1 3 focused 3".
    list_->OnClick = [this](TObject*) {
      std::string rows;
      for (int row : list_->SelectedIndexes()) rows += " " + std::to_string(row);
      log_.push_back("list click" + rows + " focused " + std::to_string(list_->ItemFocused()));
    };
    list_->OnDblClick = [this](TObject*) { log_.push_back("list dblclick " + std::to_string(list_->ItemIndex())); };

    bar_ = new TToolbar(form_);
    bar_->SetName(u"Bar");
    bar_->SetParent(form_);
    bar_->SetBounds(0, 0, 400, 24);
    auto* go = new TMenuItem(form_);
    go->SetName(u"GoItem");
    // The ampersand is not part of the caption a script gives: "click Bar Go" finds this item.
    go->SetCaption(u"&Go");
    go->OnClick = [this](TObject*) { log_.push_back("go" + Held()); };
    bar_->Items().Add(go);
    auto* more = new TMenuItem(form_);
    more->SetName(u"MoreItem");
    more->SetCaption(u"More");
    bar_->Items().Add(more);
    // These items get no name, so a popup step can find them by caption only. The handler captures
    // item by value because the loop variable is gone when the click comes.
    for (const char16_t* caption : {u"One", u"-", u"Two"}) {
      auto* item = new TMenuItem(form_);
      item->SetCaption(caption);
      item->OnClick = [this, item](TObject*) { log_.push_back("chose " + ToUtf8(item->Caption())); };
      more->Add(item);
    }
    // Has a name but neither caption nor handler; it serves the failure for a disabled item.
    auto* off = new TMenuItem(form_);
    off->SetName(u"OffItem");
    off->SetEnabled(false);
    bar_->Items().Add(off);

    edit_ = new TEdit(form_);
    edit_->SetName(u"SearchEdit");
    edit_->SetParent(form_);
    edit_->SetBounds(0, 240, 200, 20);
    edit_->OnKeyDown = [this](TObject*, TWord& key, TShiftState) { log_.push_back("key " + std::to_string(key)); };
    // Shown last, when the controls and their handlers are in place.
    form_->Show();
  }
  // Runs before the members are destroyed, so log_ still exists should a handler fire while the
  // form goes down.
  ~ScriptFormStepTest() override { delete form_; }

  std::string Selected() const { return tree_->Selected() ? ToUtf8(tree_->Selected()->Text()) : std::string("-"); }
  // Reads the keyboard state while the handler runs, so a modifier is logged only if the step
  // still holds it during the click. Each name brings its own leading space, to be appended
  // directly.
  static std::string Held() {
    const TShiftState shift = KeyboardShiftState();
    return std::string((shift & ssCtrl) ? " Ctrl" : "") + ((shift & ssShift) ? " Shift" : "");
  }

  TForm* form_ = nullptr;
  TTreeView* tree_ = nullptr;
  TListView* list_ = nullptr;
  TToolbar* bar_ = nullptr;
  TEdit* edit_ = nullptr;
  // Nothing clears it, so lines pile up over several Run calls in one test; each test starts empty
  // with its own fixture object.
  std::vector<std::string> log_;
};

TEST_F(ScriptFormStepTest, ClicksReachTheNodeTheRowsAndTheItemsTheyName) {
  // The spellings "toolform" and "beta" check that case does not matter in form names and row
  // captions. The steps build on each other: the Shift click on Alpha selects rows 0 to 3 only
  // because the Ctrl click before it left the focus on row 3.
  const auto failure =
      Run("form ToolForm click Tree TGreeter\n"
          "form toolform click Tree Unit/TGreeter\n"
          "form ToolForm Ctrl click Tree Unit/Types/TGreeter\n"
          "form ToolForm dblclick Tree Closed\n"
          "form ToolForm click List beta\n"
          "form ToolForm Ctrl click List Delta\n"
          "form ToolForm Shift click List Alpha\n"
          "form ToolForm dblclick List Gamma\n"
          "form ToolForm click Bar.GoItem\n"
          "form ToolForm Shift click Bar Go\n"
          "form ToolForm click Bar More\n"
          "popup Two\n"
          "print form ToolForm\n");
  ASSERT_FALSE(failure) << ToUtf8(*failure);
  // A double click logs its single click first. Clicking More logs nothing, having no handler; it
  // only opens the menu for the popup step.
  EXPECT_EQ(log_,
            (std::vector<std::string>{// The first node of the caption, depth first; a path from a top node.
                                      "tree press on TGreeter", "tree click TGreeter",       //
                                      "tree press on TGreeter", "tree click TGreeter",       //
                                      "tree press on TGreeter", "tree click TGreeter Ctrl",  //
                                      "tree press on Closed", "tree click Closed", "tree dblclick Closed",
                                      // A row alone, one more with Ctrl, the range from the focused one with Shift.
                                      "list click 1 focused 1", "list click 1 3 focused 3",
                                      "list click 0 1 2 3 focused 0", "list click 2 focused 2", "list dblclick 2",
                                      // The toolbar's items by name, by caption, and a submenu's item.
                                      "go", "go Shift", "chose Two"}));
  EXPECT_EQ(output_,
            "Tree: TTreeView\n"
            "  Unit\n"
            "    Types\n"
            "      TGreeter\n"
            "    TGreeter\n"
            "  Closed *\n"
            "    Inside\n"
            "List: TListView\n"
            "  Alpha\n"
            "  Beta\n"
            "  Gamma\n"
            "  Delta\n"
            "SearchEdit: TEdit\n");
  // The list was the last control clicked before the toolbar, so this checks that toolbar and
  // popup clicks leave the focus where it was.
  EXPECT_EQ(Screen()->ActiveControl(), list_);
}

TEST_F(ScriptFormStepTest, ARowIsNamedByItsCaptionOrByTheNameItStartsWith) {
  // Becomes row 4, ahead of "Greet( )" at row 5. A plain prefix search for "Greet" would stop
  // here, so the expected 5 shows that the name has to end where the given text ends.
  list_->AddItem(u"Greeting: string;");
  list_->AddItem(u"Greet( ): string;");
  ASSERT_FALSE(Run("form ToolForm click List Greet\nform ToolForm click List greeting\n"));
  EXPECT_EQ(log_, (std::vector<std::string>{"list click 5 focused 5", "list click 4 focused 4"}));
  // Part of a name names nothing.
  EXPECT_EQ(Run("form ToolForm click List Gree"), u"line 1: form ToolForm click List Gree: List has no row \"Gree\"");
}

TEST_F(ScriptFormStepTest, KeysAndTypingGoToTheFocusedControl) {
  // The script sees ab\sc, where \s stands for a space. The key step names no control and relies
  // on the focus that typing gave SearchEdit.
  const auto failure = Run("form ToolForm type SearchEdit ab\\sc\nform ToolForm key F2 Ctrl+Home\n");
  ASSERT_FALSE(failure) << ToUtf8(*failure);
  EXPECT_EQ(edit_->Text(), u"ab c");
  // Key codes, not characters: "a" arrives as 65 while the text stays lower case. Ctrl adds no
  // line of its own before Home's 36.
  EXPECT_EQ(log_, (std::vector<std::string>{"key 65", "key 66", "key 32", "key 67", "key 113", "key 36"}));
}

TEST_F(ScriptFormStepTest, WhatIsNotThereFailsTheStepNamingIt) {
  auto* hidden = new TButton(form_);
  hidden->SetName(u"HiddenButton");
  hidden->SetParent(form_);
  hidden->SetVisible(false);
  // Shown and then hidden, so the form exists but must be reported just like one that was never
  // made.
  TForm* away = CreateForm<TForm>(nullptr);
  away->SetName(u"AwayForm");
  away->Show();
  away->Hide();
  const std::pair<std::string, std::string> cases[] = {
      {"form NoForm click Tree", "line 1: form NoForm click Tree: there is no form NoForm on the screen"},
      // A hidden form is not on the screen.
      {"form AwayForm click Tree", "line 1: form AwayForm click Tree: there is no form AwayForm on the screen"},
      {"form ToolForm click Nothing", "line 1: form ToolForm click Nothing: the form ToolForm has no control Nothing"},
      {"form ToolForm click HiddenButton",
       "line 1: form ToolForm click HiddenButton: HiddenButton is hidden or disabled"},
      {"form ToolForm click Tree Nobody", "line 1: form ToolForm click Tree Nobody: Tree has no node \"Nobody\""},
      {"form ToolForm click Tree Closed/Inside",
       "line 1: form ToolForm click Tree Closed/Inside: the node \"Inside\" is inside a collapsed node"},
      {"form ToolForm click List Omega", "line 1: form ToolForm click List Omega: List has no row \"Omega\""},
      {"form ToolForm click SearchEdit x",
       "line 1: form ToolForm click SearchEdit x: SearchEdit has no nodes, rows or "
       "items to click"},
      {"form ToolForm click Bar Gone", "line 1: form ToolForm click Bar Gone: the toolbar shows no item Gone"},
      {"form ToolForm click Bar.OffItem", "line 1: form ToolForm click Bar.OffItem: the item OffItem is disabled"},
      // A popup step that finds no item lists the menu's items.
      {"form ToolForm click Bar More\npopup Three",
       "line 2: the popup menu has no item \"Three\" (the menu has: One, Two)"},
  };
  // Each script's failure, side by side with the one expected.
  std::vector<std::string> failures;
  std::vector<std::string> expected;
  for (const auto& [script, message] : cases) {
    const std::optional<String> failure = Run(script);
    // A script that unexpectedly succeeds leaves a "ran:" entry, which keeps both lists the same
    // length and names the script in the comparison.
    failures.push_back(failure ? ToUtf8(*failure) : "ran: " + script);
    expected.push_back(message);
  }
  EXPECT_EQ(failures, expected);
  // No failing step may have pressed, clicked or typed anything before it gave up.
  EXPECT_TRUE(log_.empty());
  // Created without an owner, so the test deletes it. The checks above are EXPECTs, which do not
  // return early and skip this.
  delete away;
}

}  // namespace
}  // namespace qor::host::test

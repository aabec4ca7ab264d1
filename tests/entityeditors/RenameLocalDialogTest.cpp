// The "Rename in Scope" dialog driven as a user would over a request of a
// parsed unit: the scope chain it offers, the selection mode, the identifier
// checks of OK, what it writes back, and the options group it folds.
#include "entityeditors/small/RenameLocalDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/small/RecordItem.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// One class with one method and one local is enough for a scope chain of three levels. Open occurs
// twice, as a declaration inside TRoad and as an implementation below, so the tests can tell which
// of the two items the dialog offers and returns.
constexpr const Char* kUnit =
    u"unit Road;\n"
    u"\n"
    u"interface\n"
    u"\n"
    u"type\n"
    u"  TRoad = class\n"
    u"  public\n"
    u"    procedure Open;\n"
    u"  end;\n"
    u"\n"
    u"implementation\n"
    u"\n"
    u"procedure TRoad.Open;\n"
    u"var\n"
    u"  Count: Integer;\n"
    u"begin\n"
    u"  Count := 0;\n"
    u"end;\n"
    u"\n"
    u"end.\n";

// Parses kUnit afresh for each test and keeps one request, data_, that a test may alter before it
// loads or runs the dialog. The item pointers refer into the parsed unit, and the request refers
// to the same items.
class RenameLocalDialogTest : public test::PascalParserTest {
 protected:
  void SetUp() override {
    test::PascalParserTest::SetUp();
    // Fold states and combo history live outside the fixture object, so they would carry over from
    // one test to the next. The folding test needs the empty store to find the options group open
    // at first.
    FormStateStore().States().Clear();
    ClearComboHistory(kRenameLocalHistoryKey);
    module_ = &Parse(kUnit);
    TCodeItem::TCodeItemList list;
    module_->GetItems(list, TCodeItems{ckMethodImpl, ckMethod}, true);
    // Relies on kUnit holding a single routine: with several, the last item of each kind would win
    // and the pair might not belong together.
    for (TCodeItem* item : list) {
      if (item->Kind() == ckMethodImpl) impl_ = item;
      if (item->Kind() == ckMethod) decl_ = item;
    }
    classItem_ = Find(u"TRoad", kClassLikeKinds);
    // A fatal failure here leaves SetUp before Reset, and the test body is then not run, so no
    // test sees null items or an empty data_.
    ASSERT_NE(impl_, nullptr);
    ASSERT_NE(decl_, nullptr);
    ASSERT_NE(classItem_, nullptr);
    Reset();
  }
  // The request as the Pascal editor fills it for the local at the caret.
  void Reset() {
    // Reset serves SetUp and also each row of kCases. A new request object and an empty history
    // keep the answers of one run from satisfying the checks of the next.
    ClearComboHistory(kRenameLocalHistoryKey);
    data_ = std::make_unique<TQorRenameLocalData>();
    data_->Item = impl_;
    data_->FormerName = u"Count";
    data_->NewName = u"Count";
    // Innermost scope first. The order matters: RenameCase::scope indexes this list, and the tests
    // expect the combo entries in the same order.
    data_->Scopes = {impl_, classItem_, module_};
    data_->ScopeItem = impl_;
  }
  void TearDown() override {
    ClearComboHistory(kRenameLocalHistoryKey);
    test::PascalParserTest::TearDown();
  }

  // Plays the script against the modal dialog and returns whether it ended with OK. The driver has
  // to exist before the dialog opens, and the box texts are copied out while it is still alive.
  // Texts are appended to boxes, so the caller passes an empty vector.
  bool Run(StringView script, std::vector<String>* boxes = nullptr) {
    TScriptedDriver driver(script);
    const bool ok = ShowRenameLocalDialog(*data_);
    if (boxes != nullptr) {
      for (const TDialogRequest& box : driver.Boxes()) boxes->push_back(box.text);
    }
    return ok;
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  TModuleItem* module_ = nullptr;
  TCodeItem* impl_ = nullptr;
  TCodeItem* decl_ = nullptr;
  TCodeItem* classItem_ = nullptr;
  std::unique_ptr<TQorRenameLocalData> data_;
};

TEST_F(RenameLocalDialogTest, TheScopeChainRunsFromTheRoutineToTheModule) {
  // The form is filled but not executed, so its controls can be inspected without a script.
  std::unique_ptr<TQorRenameLocalForm> form(CreateForm<TQorRenameLocalForm>(nullptr));
  TRecordItem<TQorRenameLocalData> item(*data_);
  form->LoadItem(item);
  EXPECT_EQ(form->Caption(), u"Rename in Scope");
  const TStringList& scopes = form->ScopeCombo()->Items();
  ASSERT_EQ(scopes.Count(), 3);
  // The routine's declaration in place of its implementation.
  EXPECT_EQ(scopes.Get(0), u"Method:: Open");
  // The request lists impl_ first, yet the entry carries decl_, so the object behind an entry can
  // differ from the item in Scopes.
  EXPECT_EQ(scopes.Objects(0), decl_);
  EXPECT_EQ(scopes.Get(1), u"Class:: TRoad");
  EXPECT_EQ(scopes.Get(2), u"Module:: Road");
  EXPECT_EQ(scopes.Objects(1), classItem_);
  EXPECT_EQ(form->ScopeCombo()->ItemIndex(), 0);
  EXPECT_TRUE(form->ScopeCombo()->Enabled());
  // With a former name given and no selection scope, the old name is shown but can't be edited.
  EXPECT_FALSE(form->TextEdit()->Enabled());
  EXPECT_EQ(form->TextEdit()->Text(), u"Count");
  EXPECT_EQ(form->ReplaceCombo()->Text(), u"Count");
}

// One run of the dialog on the local "Count": the steps, whether OK ended
// it, the boxes shown on the way, and the request's answers.
struct RenameCase {
  const char* name;
  // True makes the test clear FormerName and offer "Count" as the one identifier found in the
  // selection.
  bool selection;
  const char* steps;
  bool ok;
  std::vector<const char*> boxes;
  // The value after the run, not the input. A cancelled selection run therefore expects "", as the
  // test had cleared the name, while a plain Cancel expects "Count".
  const char* former;
  const char* newName;
  int scope;  // index in the chain; -1 the selection scope
  bool includeProlog;
  bool plainText;
};

// A refused OK shows a box and leaves the dialog open, so those rows answer the box and go on:
// "1Total" is refused, then "Total" accepted in the same run. In cancelled rows newName stays
// "Count" although "Total" was typed, because nothing is written back.
const RenameCase kCases[] = {
    {"the routine", false, "type ReplaceCombo Total\nclick OKBtn\n", true, {}, "Count", "Total", 0, false, false},
    {"the class, with the options",
     false,
     "type ReplaceCombo Total\nchoose ScopeCombo Class:: TRoad\nclick IncludePrologBox\nclick PlainTextBox\n"
     "click OKBtn\n",
     true,
     {},
     "Count",
     "Total",
     1,
     true,
     true},
    {"the module",
     false,
     "type ReplaceCombo Total\nchoose ScopeCombo Module:: Road\nclick OKBtn\n",
     true,
     {},
     "Count",
     "Total",
     2,
     false,
     false},
    {"blanks around the replacement",
     false,
     "type ReplaceCombo \\sTotal\\s\nclick OKBtn\n",
     true,
     {},
     "Count",
     "Total",
     0,
     false,
     false},
    {"a replacement that is no identifier, then one",
     false,
     "type ReplaceCombo 1Total\nclick OKBtn\nanswer OK\nfocus ScopeCombo\ntype ReplaceCombo Total\nclick OKBtn\n",
     true,
     {"\"1Total\" is not a valid identifier"},
     "Count",
     "Total",
     0,
     false,
     false},
    {"a reserved word passes",
     false,
     "type ReplaceCombo begin\nclick OKBtn\n",
     true,
     {},
     "Count",
     "begin",
     0,
     false,
     false},
    {"Cancel", false, "type ReplaceCombo Total\nclick CancelBtn\n", false, {}, "Count", "Count", 0, false, false},
    {"the selection",
     true,
     "choose TextEdit Count\ntype ReplaceCombo Total\nclick OKBtn\n",
     true,
     {},
     "Count",
     "Total",
     -1,
     false,
     false},
    {"the selection, the placeholder refused",
     true,
     "type ReplaceCombo Total\nclick OKBtn\nanswer OK\nclick CancelBtn\n",
     false,
     {"\"<select available identifier>\" is not a valid identifier"},
     "",
     "Count",
     0,
     false,
     false},
    {"the selection, the routine chosen instead",
     true,
     "choose TextEdit Count\ntype ReplaceCombo Total\nchoose ScopeCombo Method:: Open\nclick OKBtn\n",
     true,
     {},
     "Count",
     "Total",
     0,
     false,
     false},
};

TEST_F(RenameLocalDialogTest, OkChecksTheTextsAndWritesTheAnswersBack) {
  for (const RenameCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.selection) {
      data_->FormerName.clear();
      data_->HasSelectionScope = true;
      data_->SelectionIdentifiers.Add(u"Count");
    }
    std::vector<String> boxes;
    EXPECT_EQ(Run(FromUtf8(c.steps), &boxes), c.ok);
    std::vector<String> expected;
    for (const char* box : c.boxes) expected.push_back(FromUtf8(box));
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(data_->FormerName, FromUtf8(c.former));
    EXPECT_EQ(data_->NewName, FromUtf8(c.newName));
    if (c.scope < 0) {
      EXPECT_TRUE(data_->SelectionScopeChosen);
    } else {
      EXPECT_FALSE(data_->SelectionScopeChosen);
      // The routine's entry answers its declaration.
      TCodeItem* scope = data_->Scopes[static_cast<size_t>(c.scope)];
      // Three outcomes: scope 0 with OK gives decl_; scope 0 with Cancel leaves the impl_ that
      // Reset stored; scope 1 or 2 gives the class or module item itself.
      EXPECT_EQ(data_->ScopeItem, scope == impl_ && c.ok ? decl_ : scope);
    }
    EXPECT_EQ(data_->IncludeProlog, c.includeProlog);
    EXPECT_EQ(data_->PlainText, c.plainText);
    if (c.ok) {
      // Exactly one entry is expected, the accepted name as written back. After "1Total" was
      // refused and "Total" accepted, the history holds just "Total".
      EXPECT_EQ(ComboHistory(kRenameLocalHistoryKey), std::vector<String>{data_->NewName});
    }
  }
}

TEST_F(RenameLocalDialogTest, TheSelectionModeOffersTheIdentifiersFound) {
  data_->FormerName.clear();
  data_->HasSelectionScope = true;
  data_->SelectionIdentifiers.Add(u"Count");
  data_->SelectionIdentifiers.Add(u"Total");
  std::unique_ptr<TQorRenameLocalForm> form(CreateForm<TQorRenameLocalForm>(nullptr));
  TRecordItem<TQorRenameLocalData> item(*data_);
  form->LoadItem(item);
  EXPECT_TRUE(form->TextEdit()->Enabled());
  // The prompt is only the text of the combo and not one of its two items. It fails the identifier
  // check, so OK is refused until a name is chosen.
  EXPECT_EQ(form->TextEdit()->Text(), u"<select available identifier>");
  EXPECT_EQ(form->TextEdit()->Items().Count(), 2);
  const TStringList& scopes = form->ScopeCombo()->Items();
  // The selection entry follows the three of the chain, so their indexes stay the same. It is
  // preselected even though ScopeItem still names the routine.
  ASSERT_EQ(scopes.Count(), 4);
  EXPECT_EQ(scopes.Get(3), u"Selected text");
  EXPECT_EQ(form->ScopeCombo()->ItemIndex(), 3);
  EXPECT_EQ(form->ActiveControl(), form->TextEdit());
}

TEST_F(RenameLocalDialogTest, WithoutAnEntityOkIsRefused) {
  data_->Item = nullptr;
  data_->Scopes.clear();
  data_->ScopeItem = nullptr;
  std::vector<String> boxes;
  // OK raises the box and the dialog stays open, so the script needs Cancel to end it, which is
  // why the result is false.
  EXPECT_FALSE(Run(u"click OKBtn\nanswer OK\nclick CancelBtn\n", &boxes));
  EXPECT_EQ(boxes, std::vector<String>{u"There is no scope to rename in"});
  EXPECT_EQ(data_->ScopeItem, nullptr);
}

TEST_F(RenameLocalDialogTest, TheFoldedOptionsStayFolded) {
  {
    // Folded by the user, then cancelled: the state is stored on close.
    std::unique_ptr<TQorRenameLocalForm> form(CreateForm<TQorRenameLocalForm>(nullptr));
    EXPECT_TRUE(form->OptionsGroup()->Visible());
    // Toggled directly on the form, before the dialog runs, so closing it is what has to store the
    // state.
    ToggleGroup(*form->OptionsGroup());
    TRecordItem<TQorRenameLocalData> item(*data_);
    form->LoadItem(item);
    TScriptedDriver driver(u"click CancelBtn\n");
    EXPECT_FALSE(form->ExecuteItem());
  }
  // A second form, created after the first is destroyed and never loaded with an item: the folded
  // state can only come from the store, and creating the form is enough to apply it.
  std::unique_ptr<TQorRenameLocalForm> form(CreateForm<TQorRenameLocalForm>(nullptr));
  EXPECT_FALSE(form->OptionsGroup()->Visible());
}

}  // namespace
}  // namespace qor

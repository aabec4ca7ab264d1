// The edit window and the IDE's actions: the named components an add-in
// looks for, the page kinds and their toggle, the caret in pixels, and
// double-clicks as the main thread's message hook sees them.

#include "host/shell/EditWindow.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/ScriptRunner.h"
#include "host/shell/Shell.h"
#include "platform/ui/controls/EventFilter.h"
#include "tests/host/ShellFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {
namespace {

// Runs script steps and direct calls against the shell's edit window and checks the component
// names, page order, caret pixels and mouse events an add-in would see. The constructor writes
// a.pas into the test's directory before a script opens it. Run returns no value on success and
// otherwise the failing step's message, while printed text gathers in output_. The destructor
// takes down an event filter that a test has left installed.
class EditWindowTest : public ShellScriptTest {
 protected:
  // The third row begins with a tab, which the caret test depends on.
  EditWindowTest() { qor::test::WriteBytes(dir_.File("a.pas"), "unit a;\ninterface\n\timplementation\nend.\n"); }
  ~EditWindowTest() override {
    // The filter's callback refers to locals of the test that installed it, so it must not stay
    // for the next test. Tests that installed none skip the removal.
    if (EventFilterInstalled()) RemoveEventFilter();
  }
};

// Keeps the order it is given, so a parent chain reads from the control outwards. The pointers
// must not be null.
std::vector<std::string> Names(const std::vector<TControl*>& controls) {
  std::vector<std::string> names;
  for (const TControl* control : controls) names.push_back(ToUtf8(control->Name()));
  return names;
}

TEST_F(EditWindowTest, TheEditWindowHoldsTheNamedComponentsAndIsAmongTheScreensForms) {
  TEditWindow& window = shell_->EditWindow();
  EXPECT_EQ(window.ClassName(), u"TEditWindow");
  const std::pair<const char16_t*, const char16_t*> components[] = {
      {u"EditorLocalMenu", u"TPopupMenu"}, {u"EditorPanel", u"TPanel"},
      {u"CodePanel", u"TPanel"},           {u"Editor", u"TEditControl"},
      {u"SyncButton", u"TPanel"},          {u"SearchTextBox", u"TComboBox"},
      {u"SearchDnButton", u"TButton"},     {u"FormDesigner", u"TEditorFormDesigner"}};
  for (const auto& [name, className] : components) {
    SCOPED_TRACE(ToUtf8(name));
    // The lookup goes through the window itself, although controls such as SearchTextBox sit
    // deeper, inside its panels.
    const TComponent* component = window.FindComponent(name);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->ClassName(), className);
  }
  bool listed = false;
  for (int i = 0; i < application_.Screen().FormCount(); ++i)
    listed = listed || application_.Screen().Forms(i) == &window;
  EXPECT_TRUE(listed);
  EXPECT_GT(window.Editor()->TextHeight(), 0);
  EXPECT_EQ(window.Editor()->ExternalLeading(), 0);
}

TEST_F(EditWindowTest, ViewToggleFormCommandSwitchesThePageTheLastChildOfEditorPanelShows) {
  TEditWindow& window = shell_->EditWindow();
  // Looks the last child up anew on each call, because switching pages changes which control that
  // is.
  auto lastChild = [&] {
    const TWinControl* panel = window.EditorPanel();
    return ToUtf8(panel->Controls(panel->ControlCount() - 1)->ClassName());
  };
  EXPECT_EQ(lastChild(), "TEditControl");
  ASSERT_EQ(Run("action ViewToggleFormCommand\n"), std::nullopt);
  EXPECT_EQ(lastChild(), "TEditorFormDesigner");
  EXPECT_EQ(host_->PageKind(), THost::TPageKind::Designer);
  // The action is found whatever the case of its name, and the log keeps the registered spelling.
  // Two toggles bring the code page back.
  ASSERT_EQ(Run("action viewtoggleformcommand\naction SearchFindCommand\nprint actions\n"), std::nullopt);
  EXPECT_EQ(lastChild(), "TEditControl");
  EXPECT_EQ(host_->PageKind(), THost::TPageKind::Code);
  // The log belongs to the shell and not to one script, so it also holds the toggle from the first
  // Run.
  EXPECT_EQ(output_, "ViewToggleFormCommand\nViewToggleFormCommand\nSearchFindCommand\n");
  EXPECT_EQ(shell_->ActionRuns(),
            (std::vector<String>{u"ViewToggleFormCommand", u"ViewToggleFormCommand", u"SearchFindCommand"}));

  shell_->FindAction(u"actnQoFindRefs")->SetEnabled(false);
  EXPECT_EQ(Run("action actnQoFindRefs\n"), u"line 1: action actnQoFindRefs: the action is disabled");
  EXPECT_EQ(Run("action NoSuchCommand\n"), u"line 1: action NoSuchCommand: the IDE has no such action");
  // A takeover of the action by an add-in runs instead.
  int takenOver = 0;
  // Setting OnExecute replaces what the action does by itself: the handler counts once and the
  // page stays on the code editor.
  shell_->FindAction(u"ViewToggleFormCommand")->OnExecute = [&](TObject*) { ++takenOver; };
  ASSERT_EQ(Run("action ViewToggleFormCommand\n"), std::nullopt);
  EXPECT_EQ(takenOver, 1);
  EXPECT_EQ(lastChild(), "TEditControl");
}

TEST_F(EditWindowTest, ADoubleClickReachesTheMessageHookWithTheControlsParentChain) {
  struct Seen {
    TInputEventKind kind;
    std::vector<std::string> chain;
    TShiftState shift;
  };
  std::vector<Seen> seen;
  InstallEventFilter([&](const TInputEvent& event) {
    // Other input events are left out, so that the count of four below holds for the two
    // double-clicks.
    if (event.kind == TInputEventKind::MouseDown || event.kind == TInputEventKind::MouseDblClick) {
      seen.push_back({event.kind, Names(ParentChain(event.target)), event.shift});
    }
  });
  int dblClicks = 0;
  shell_->EditWindow().Editor()->OnDblClick = [&](TObject*) { ++dblClicks; };
  ASSERT_EQ(Run("open a.pas\ndblclick Editor Ctrl\ndblclick SearchTextBox\n"), std::nullopt);
  const std::vector<std::string> editor = {"Editor", "EditorPanel", "EditWindow_0"};
  const std::vector<std::string> search = {"SearchTextBox", "CodePanel", "EditorPanel", "EditWindow_0"};
  // Each double-click arrives as a mouse-down followed by the double-click: entries 0 and 1 are
  // for Editor, 2 and 3 for SearchTextBox.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, TInputEventKind::MouseDown);
  EXPECT_EQ(seen[1].kind, TInputEventKind::MouseDblClick);
  EXPECT_EQ(seen[1].chain, editor);
  EXPECT_EQ(seen[1].shift, ssCtrl);
  EXPECT_EQ(seen[3].kind, TInputEventKind::MouseDblClick);
  EXPECT_EQ(seen[3].chain, search);
  EXPECT_EQ(seen[3].shift, 0u);
  // The handler hangs on Editor alone, so the double-click on SearchTextBox adds nothing.
  EXPECT_EQ(dblClicks, 1);
  // The designer is no control of the code page.
  EXPECT_EQ(Run("dblclick FormDesigner\n"),
            u"line 1: dblclick FormDesigner: the edit window has no such control on its page");
}

TEST_F(EditWindowTest, TheEditorsCaretFollowsTheViewInCharacterCellsWithTabsExpanded) {
  // The step takes the row first and then the column. Column 9 of row 3 is the first one behind
  // the tab.
  ASSERT_EQ(Run("open a.pas\ncaret 3 9\n"), std::nullopt);
  TEditControl& editor = *shell_->EditWindow().Editor();
  // Pixels count from 0, so column 9 lies 8 character widths across and row 3 lies 2 text heights
  // down.
  EXPECT_EQ(editor.CaretPos(), (TPoint{8 * editor.CharWidth(), 2 * editor.TextHeight()}));
}

}  // namespace
}  // namespace qor::host::test

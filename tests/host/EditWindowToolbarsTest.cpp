// Toolbars on the edit window as an add-in docks them: docks among the
// window's panels, toolbars in them or floating, and the user's dragging
// and clicking from scripts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/ScriptRunner.h"
#include "host/shell/Shell.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tests/host/ShellFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {
namespace {

// Docks an add-in's toolbar on the edit window and then drags and clicks it from scripts. The
// constructor makes four docks and one toolbar, all owned by the window, and ties the events of
// the toolbar and its items to clicks_, which therefore records clicks, dock changes and moves in
// the order they happen. The tests compare that record with the printed listing and with the
// messages of refused steps.
class EditWindowToolbarsTest : public ShellScriptTest {
 protected:
  EditWindowToolbarsTest() {
    TEditWindow& window = shell_->EditWindow();
    // Four docks on the code panel that take only the window's toolbars.
    const std::pair<const char16_t*, TDockPosition> docks[] = {{u"TopZone", TDockPosition::dpTop},
                                                               {u"BottomZone", TDockPosition::dpBottom},
                                                               {u"LeftZone", TDockPosition::dpLeft},
                                                               {u"RightZone", TDockPosition::dpRight}};
    for (const auto& [name, position] : docks) {
      // The window owns the dock while the code panel is its parent; the listing's "in CodePanel"
      // comes from the parent.
      auto* dock = new TToolbarDock(&window);
      dock->SetName(name);
      dock->SetParent(window.CodePanel());
      dock->SetPosition(position);
      // The toolbar's owner decides, not its name or parent. Since window is itself a reference,
      // the capture refers to the edit window and stays usable after the constructor returns.
      dock->OnAcceptToolbar = [&window](TToolbarDock*, TToolbar* toolbar) { return toolbar->Owner() == &window; };
    }
    bar_ = new TToolbar(&window);
    bar_->SetName(u"StandardBar");
    bar_->SetCaption(u"Standard commands");
    // This mode is what makes the later "toolbar float" step fail.
    bar_->SetDockMode(TToolbarDockMode::dmCannotFloat);
    bar_->SetCurrentDock(window.FindDock(u"TopZone"));
    for (const char16_t* name : {u"Explore", u"-", u"Hidden", u"Off"}) {
      auto* item = new TMenuItem(&window);
      // The separator gets no name, so a step cannot address it by one; the listing shows it as
      // "|".
      if (String(name) == u"-") {
        item->SetCaption(u"-");
      } else {
        item->SetName(name);
        item->SetCaption(String(u"&") + name);
      }
      // The item pointer is copied into the handler, because the loop variable is gone by the time
      // a click arrives.
      item->OnClick = [this, item](TObject*) { clicks_.push_back(ToUtf8(item->Name())); };
      bar_->Items().Add(item);
    }
    // The two states fail a click differently: a hidden item counts as not shown, a disabled one
    // is still listed but refuses.
    bar_->FindItem(u"Hidden")->SetVisible(false);
    bar_->FindItem(u"Off")->SetEnabled(false);
    // Set after the first docking above, so placing the bar in TopZone leaves no entry and clicks_
    // starts empty.
    bar_->OnDockChanged = [this](TObject*) { clicks_.push_back("dock changed"); };
    bar_->OnMove = [this](TObject*) { clicks_.push_back("moved"); };
  }
  TToolbar* bar_ = nullptr;
  std::vector<std::string> clicks_;
};

TEST_F(EditWindowToolbarsTest, TheWindowFindsItsDocksAndToolbarsAndScriptsDragAndClickThem) {
  TEditWindow& window = shell_->EditWindow();
  ASSERT_EQ(window.Docks().size(), 4u);
  EXPECT_EQ(window.Toolbars(), std::vector<TToolbar*>{bar_});
  // Toolbars are found whatever the case of the name, and the second click step shows the same for
  // items.
  EXPECT_EQ(window.FindToolbar(u"standardbar"), bar_);
  const auto failure =
      Run("print toolbars\n"
          "toolbar click StandardBar Explore\n"
          "toolbar click StandardBar explore\n"
          "toolbar dock StandardBar BottomZone 1 10\n"
          "print toolbars\n");
  ASSERT_FALSE(failure) << ToUtf8(*failure);
  // The listing names the docks in the order they were made, each followed by its toolbars. Hidden
  // is missing, while the disabled Off is there. After the drag the same bar stands under
  // BottomZone at the row and position the step gave.
  EXPECT_EQ(output_,
            "TopZone top in CodePanel\n"
            "  StandardBar \"Standard commands\" row 0 pos 0: Explore, |, Off\n"
            "BottomZone bottom in CodePanel\n"
            "LeftZone left in CodePanel\n"
            "RightZone right in CodePanel\n"
            "TopZone top in CodePanel\n"
            "BottomZone bottom in CodePanel\n"
            "  StandardBar \"Standard commands\" row 1 pos 10: Explore, |, Off\n"
            "LeftZone left in CodePanel\n"
            "RightZone right in CodePanel\n");
  // The one dock step reports the new dock first and then two moves; a change in how the bar is
  // placed can alter this count.
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Explore", "Explore", "dock changed", "moved", "moved"}));
  EXPECT_EQ(bar_->CurrentDock(), window.FindDock(u"BottomZone"));
}

TEST_F(EditWindowToolbarsTest, RefusedDragsAndClicksFailTheirStep) {
  // Without an owner this toolbar does not belong to the window, so scripts cannot find it by
  // name.
  TToolbar stranger(nullptr);
  stranger.SetName(u"Stranger");
  // Owned by the window but in no dock, so it is listed as floating.
  auto* floating = new TToolbar(&shell_->EditWindow());
  floating->SetName(u"Loose");
  floating->SetFloating(true);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"toolbar float StandardBar", "line 1: toolbar float StandardBar: The toolbar cannot float"},
      {"toolbar click StandardBar Hidden",
       "line 1: toolbar click StandardBar Hidden: the toolbar shows no item Hidden"},
      {"toolbar click StandardBar Off", "line 1: toolbar click StandardBar Off: the item is disabled"},
      {"toolbar click StandardBar Nope", "line 1: toolbar click StandardBar Nope: the toolbar shows no item Nope"},
      {"toolbar dock StandardBar Nowhere",
       "line 1: toolbar dock StandardBar Nowhere: the edit window has no dock Nowhere"},
      {"toolbar dock Stranger TopZone",
       "line 1: toolbar dock Stranger TopZone: the edit window has no toolbar Stranger"},
  };
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    const auto failure = Run(script);
    ASSERT_TRUE(failure);
    EXPECT_EQ(ToUtf8(*failure), message);
  }
  // A refused step must fail before it touches the bar: no click, dock change or move was
  // recorded.
  EXPECT_TRUE(clicks_.empty());
  // A floating toolbar of the window is listed and can be docked.
  output_.clear();
  // The listing is printed before the dock step of the same script, so Loose still shows as
  // floating in it.
  ASSERT_FALSE(Run("print toolbars\ntoolbar dock Loose LeftZone\n"));
  EXPECT_NE(output_.find("Loose floating:\n"), std::string::npos) << output_;
  EXPECT_EQ(floating->CurrentDock(), shell_->EditWindow().FindDock(u"LeftZone"));
  // The dock's filter refuses a toolbar of another owner.
  String why;
  // Called on the window directly, since a script step would already fail at finding the toolbar
  // and never reach the dock's filter.
  EXPECT_FALSE(shell_->EditWindow().MoveToolbar(stranger, shell_->EditWindow().FindDock(u"TopZone"), -1, -1, why));
  EXPECT_EQ(ToUtf8(why), "The dock does not accept the toolbar");
  // These are malformed as text: missing or surplus arguments, a row that is no number, an unknown
  // verb. The runner throws while it is being constructed, whereas the cases above fail in Run.
  for (const char* bad : {"toolbar", "toolbar dock A", "toolbar dock A B x", "toolbar dock A B 1 2 3", "toolbar float",
                          "toolbar click A", "toolbar spin A"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TScriptRunner(FromUtf8(bad), dir_.PathU()), EScriptError);
  }
}

}  // namespace
}  // namespace qor::host::test

// Hints of the application: which hints show, what OnShowHint may change,
// the short and long parts of a hint, and the system colour values.
#include "platform/ui/controls/Hints.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {
namespace {

TEST(HintsTest, ShortAndLongHints) {
  struct Case {
    const Char* hint;
    const Char* shortHint;
    const Char* longHint;
  } cases[] = {
      {u"Open|Opens a file", u"Open", u"Opens a file"},
      {u"Open", u"Open", u"Open"},
      {u"|Only long", u"", u"Only long"},
      {u"a|b|c", u"a", u"b|c"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetShortHint(c.hint), c.shortHint) << ToUtf8(c.hint);
    EXPECT_EQ(GetLongHint(c.hint), c.longHint) << ToUtf8(c.hint);
  }
}

class CountingHintWindow : public THintWindow {
 public:
  using THintWindow::THintWindow;
};

TEST(HintsTest, TheApplicationShowsAHintOnlyWhenHintsShow) {
  TApplication app;
  TForm* form = new TForm(&app);
  form->SetBounds(100, 50, 300, 200);
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(10, 20, 75, 25);
  button->SetHint(u"Run|Runs the program");
  EXPECT_EQ(app.ActivateHint(button, TPoint{3, 4}), nullptr);  // ShowHint off
  button->SetShowHint(true);
  THintWindow* window = app.ActivateHint(button, TPoint{3, 4});
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->Caption(), u"Run");
  EXPECT_EQ(window->Width(), 3 * TCanvas::kCharWidth + 6);
  EXPECT_EQ(window->Height(), TCanvas::kLineHeight + 2);
  const TPoint below = button->ClientToScreen(TPoint{3, 20});
  EXPECT_EQ((TPoint{window->Left(), window->Top()}), below);
  EXPECT_EQ(app.LastHintInfo().HintControl, button);
  EXPECT_EQ(app.LastHintInfo().CursorPos, (TPoint{3, 4}));
  app.SetShowHint(false);
  EXPECT_EQ(app.ActivateHint(button, TPoint{3, 4}), nullptr);
  EXPECT_EQ(app.HintWindow(), nullptr);  // the old one went
  app.SetShowHint(true);
  button->SetHint(String());
  EXPECT_EQ(app.ActivateHint(button, TPoint{3, 4}), nullptr);
}

TEST(HintsTest, OnShowHintChangesTheTextAndWindowClassOrRefuses) {
  TApplication app;
  auto* edit = new TEdit(&app);
  edit->SetShowHint(true);
  edit->SetHint(u"Name");
  bool allow = true;
  app.OnShowHint = [&](String& hintStr, bool& canShow, THintInfo& info) {
    EXPECT_EQ(info.HintControl, edit);
    EXPECT_EQ(info.HideTimeout, 2500);
    hintStr = u"Name of the unit";
    info.HideTimeout = 1000;
    info.HintWindowClass = [] { return std::make_unique<CountingHintWindow>(nullptr); };
    canShow = allow;
  };
  THintWindow* window = app.ActivateHint(edit, TPoint{});
  ASSERT_NE(dynamic_cast<CountingHintWindow*>(window), nullptr);
  EXPECT_EQ(window->Caption(), u"Name of the unit");
  EXPECT_EQ(app.LastHintInfo().HideTimeout, 1000);
  allow = false;
  EXPECT_EQ(app.ActivateHint(edit, TPoint{}), nullptr);
  delete edit;
}

TEST(HintsTest, SystemColoursHaveTheirSchemeValues) {
  struct Case {
    TColor color;
    TColor rgb;
  } cases[] = {
      {clBtnFace, 0xF0F0F0}, {clBtnShadow, 0xA0A0A0}, {clWindow, 0xFFFFFF},  {clHighlight, 0xFF9933},
      {clInfoBk, 0xE1FFFF},  {clRed, 0x0000FF},       {clSkyBlue, 0xF0CAA6}, {clNone, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << ColorToString(c.color).size();
}

}  // namespace
}  // namespace qor

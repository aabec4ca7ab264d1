/*
 * Checks the key state table behind GetKeyState through the two ways a key gets into it. PressKey
 * on a form holds a key and its modifiers down just while the keystroke is handled, whereas
 * SynthesizeKey changes the table and leaves it so until the matching release. The table outlives
 * a single test, so the fixture resets it on both sides of one.
 */
#include "platform/ui/controls/Keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() { ResetKeyboardState(); }
  ~KeyboardTest() override { ResetKeyboardState(); }
  TApplication app_;
};

TEST_F(KeyboardTest, AKeystrokeHoldsItsKeyAndModifiersDownWhileItIsHandledOnly) {
  auto* form = CreateForm<TForm>(&app_);
  auto* edit = Make<TEdit>(form, form, u"Edit", 8, 8, 100, 21);
  form->Show();
  std::vector<String> seen;
  edit->OnKeyDown = [&](TObject*, TWord& key, TShiftState) {
    seen.push_back(IntToStr(key) + (GetKeyState(key) < 0 ? u" down" : u" up") +
                   (GetKeyState(VK_CONTROL) < 0 ? u" ctrl" : u"") + (GetKeyState(VK_SHIFT) < 0 ? u" shift" : u"") +
                   (KeyboardShiftState() == (ssCtrl | ssShift) ? u" both" : u""));
  };
  form->PressKey('K', ssCtrl | ssShift);
  form->PressKey('K', 0);
  EXPECT_EQ(seen, (std::vector<String>{u"75 down ctrl shift both", u"75 down"}));
  // The mask leaves out the toggle bit, since the point here is that nothing is still held down.
  for (TWord vk : {TWord('K'), VK_CONTROL, VK_SHIFT, VK_MENU}) EXPECT_EQ(GetKeyState(vk) & 0x8000, 0) << vk;
  EXPECT_EQ(KeyboardShiftState(), 0u);
}

TEST_F(KeyboardTest, TheToggleBitFlipsEachTimeAKeyGoesDown) {
  constexpr TWord kCapital = 0x14;
  EXPECT_EQ(GetKeyState(kCapital), 0);
  SynthesizeKey(kCapital, false);
  // 0x8000 says the key is down and bit 0 is the toggle: the first press gives 0x8001, its release
  // leaves 1, and a second press and release lead back to 0.
  EXPECT_EQ(GetKeyState(kCapital) & 0xFFFF, 0x8001);
  SynthesizeKey(kCapital, true);
  EXPECT_EQ(GetKeyState(kCapital), 1);
  SynthesizeKey(kCapital, false);
  SynthesizeKey(kCapital, true);
  EXPECT_EQ(GetKeyState(kCapital), 0);
  EXPECT_EQ(GetKeyState(0x1FF), 0);  // outside the table
}

TEST_F(KeyboardTest, SynthesizedKeysReachTheFocusedControlWithTheModifiersHeld) {
  auto* form = CreateForm<TForm>(&app_);
  auto* first = Make<TEdit>(form, form, u"First", 8, 8, 100, 21);
  auto* second = Make<TEdit>(form, form, u"Second", 8, 40, 100, 21);
  form->Show();
  second->SetFocus();
  std::vector<String> seen;
  auto record = [&](const char16_t* who) {
    return [&seen, who](TObject*, TWord& key, TShiftState shift) {
      seen.push_back(String(who) + u" " + IntToStr(key) + u" " + IntToStr(static_cast<int>(shift)));
    };
  };
  first->OnKeyDown = record(u"first");
  second->OnKeyDown = record(u"second");
  SynthesizeKey(VK_CONTROL, false);  // a modifier alone is no keystroke
  EXPECT_TRUE(seen.empty());
  SynthesizeKey('A', false);
  SynthesizeKey('A', true);
  SynthesizeKey(VK_CONTROL, true);
  SynthesizeKey('B', false);
  SynthesizeKey('B', true);
  // Ctrl is released between the two letters, so 65 comes with 4 (ssCtrl) and 66 with 0. The focus
  // is on the second box, so the first records nothing.
  EXPECT_EQ(seen, (std::vector<String>{u"second 65 4", u"second 66 0"}));
  EXPECT_FALSE(KeyIsDown('A'));
  EXPECT_FALSE(KeyIsDown(VK_CONTROL));
}

}  // namespace
}  // namespace qor

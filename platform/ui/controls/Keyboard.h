// The keyboard's state as the main thread sees it, and synthesized keys.
//
// GetKeyState(vk) answers, as the platform does, a value with the bit
// 0x8000 set (negative) while the key is down and the bit 1 set when the key
// is toggled (it flips each time the key goes down: Caps Lock). While a
// form's keyboard pipeline handles a keystroke (TCustomForm::PressKey,
// TypeText, the scripted driver's key steps), the key and the modifiers of
// its shift state (VK_SHIFT, VK_CONTROL, VK_MENU) are down; afterwards they
// are as they were before.
//
// SynthesizeKey(vk, up) is the platform's keybd_event: the key goes down or
// up. A key-down of a key other than a modifier is also a keystroke, at
// once, to the focused control of the screen's active form, with the
// modifiers that are down as its shift state; without an active form the
// state changes alone.
//
// The state is one per process (the layer is a shared library); main
// thread only.
#pragma once

#include "platform/ui/controls/Controls.h"

namespace qor {

short GetKeyState(TWord vk);
bool KeyIsDown(TWord vk);
// The shift state of the modifiers that are down.
TShiftState KeyboardShiftState();
void SynthesizeKey(TWord vk, bool up);
// Every key up and untoggled (tests start from here).
void ResetKeyboardState();

// Holds the key and the modifiers of shift down for its life, then puts
// their previous state back.
class TKeyDownScope {
 public:
  TKeyDownScope(TWord key, TShiftState shift);
  ~TKeyDownScope();
  TKeyDownScope(const TKeyDownScope&) = delete;
  TKeyDownScope& operator=(const TKeyDownScope&) = delete;

 private:
  struct Saved {
    TWord vk = 0;
    bool down = false;
  };
  Saved saved_[4];
  int count_ = 0;
};

}  // namespace qor

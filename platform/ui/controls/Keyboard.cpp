/*
 * Keeps two process-wide tables, keys held and keys toggled, which synthesized keys and
 * TKeyDownScope both change through SetDown, so that the state queries already see a key as down
 * while a form handles it.
 */
#include "platform/ui/controls/Keyboard.h"

#include <array>
#include <cstdint>

#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

std::array<bool, 256> g_down{};
std::array<bool, 256> g_toggled{};

bool IsModifier(TWord vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

void SetDown(TWord vk, bool down) {
  if (vk >= g_down.size()) return;
  // Flips on the way down but not on repeats: a second press without a release leaves the toggle
  // alone.
  if (down && !g_down[vk]) g_toggled[vk] = !g_toggled[vk];
  g_down[vk] = down;
}

}  // namespace

short GetKeyState(TWord vk) {
  if (vk >= g_down.size()) return 0;
  std::uint16_t state = 0;
  if (g_down[vk]) state |= 0x8000;
  if (g_toggled[vk]) state |= 1;
  return static_cast<short>(state);
}

bool KeyIsDown(TWord vk) { return vk < g_down.size() && g_down[vk]; }

TShiftState KeyboardShiftState() {
  TShiftState shift = 0;
  if (KeyIsDown(VK_SHIFT)) shift |= ssShift;
  if (KeyIsDown(VK_CONTROL)) shift |= ssCtrl;
  if (KeyIsDown(VK_MENU)) shift |= ssAlt;
  return shift;
}

void SynthesizeKey(TWord vk, bool up) {
  SetDown(vk, !up);
  if (up || IsModifier(vk)) return;
  TScreen* screen = Screen();
  if (TCustomForm* form = screen ? screen->ActiveForm() : nullptr) form->PressKey(vk, KeyboardShiftState());
}

void ResetKeyboardState() {
  g_down.fill(false);
  g_toggled.fill(false);
}

TKeyDownScope::TKeyDownScope(TWord key, TShiftState shift) {
  const TWord keys[4] = {static_cast<TWord>((shift & ssShift) ? VK_SHIFT : 0),
                         static_cast<TWord>((shift & ssCtrl) ? VK_CONTROL : 0),
                         static_cast<TWord>((shift & ssAlt) ? VK_MENU : 0), key};
  for (TWord vk : keys) {
    if (!vk || vk >= g_down.size()) continue;
    saved_[count_++] = {vk, g_down[vk]};
    SetDown(vk, true);
  }
}

TKeyDownScope::~TKeyDownScope() {
  // Undone last to first: for VK_SHIFT with ssShift the key is saved twice, first as up and then
  // as down, and the first save must win.
  for (int i = count_ - 1; i >= 0; --i) g_down[saved_[i].vk] = saved_[i].down;
}

}  // namespace qor

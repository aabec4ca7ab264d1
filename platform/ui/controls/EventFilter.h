// The global event filter of the headless widget layer: it stands in for
// the main thread's message hook, which sees every input event the thread
// retrieves before it is dispatched.
//
// One filter at a time is installed (InstallEventFilter raises
// EInvalidOperation "An event filter is installed already" for a second);
// it sees, before the layer acts on them: a form's activation and
// deactivation (Activate), the application's (ActivateApp, no target),
// mouse buttons on a control's client area (MouseDown, and MouseDblClick
// for the second press of a double-click) or on a form's frame and caption
// (NcMouseDown), the mouse wheel (MouseWheel), key-down
// (KeyDown, the focused control as target) and characters (Char). The
// layer's sources are: ClickControl and WheelControl below (the scripted
// driver's click step goes through ClickControl, its close step is a click
// on the form's caption), the form's keyboard pipeline, form activation
// and TApplication::SetActive. The filter only looks: it cannot swallow
// an event. Exceptions it raises pass to the caller of the event's source.
//
// Tracking. The filter's owner tracks exactly one window and one companion
// at a time (a drop-down popup and the edit it belongs to): TrackWindow
// replaces both, a freed window or companion is forgotten, IsInsideTracked
// answers whether a control is (inside) either of them, and SendToTracked
// sends a message to the tracked window (0 when there is none).
//
// Main thread only.
#pragma once

#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/ui/base/Canvas.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

enum class TInputEventKind { Activate, ActivateApp, MouseDown, NcMouseDown, MouseWheel, KeyDown, Char, MouseDblClick };
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

struct TInputEvent {
  TInputEventKind kind = TInputEventKind::MouseDown;
  // The control the event goes to (the form for activation, nullptr for
  // the application's activation).
  TControl* target = nullptr;
  // Mouse events: the point in screen coordinates.
  TPoint screenPos;
  TMouseButton button = TMouseButton::mbLeft;
  int wheelDelta = 0;
  TWord key = 0;
  TShiftState shift = 0;
  char32_t ch = 0;
  // Activation: true when gaining it.
  bool active = false;
};

using TEventFilterProc = std::function<void(const TInputEvent& event)>;

void InstallEventFilter(TEventFilterProc filter);
void RemoveEventFilter();
bool EventFilterInstalled();
// The type of the installed filter's callable (typeid(void) without one), so
// that a library's filter can be told when the library is unloaded.
const std::type_info& EventFilterType();
// Gives the event to the installed filter, then to the message hooks (the
// layer's sources call it).
void FilterEvent(const TInputEvent& event);

// ---- thread message hooks
// Any number of hooks beside the one filter, each seeing every event the
// filter sees, after it, in the order they were added; like the filter,
// they only look. A hook removed while the events are handed out is not
// called any more. Ids are never reused.
using TMessageHookId = int;
TMessageHookId AddMessageHook(TEventFilterProc hook);
void RemoveMessageHook(TMessageHookId id);
int MessageHookCount();
// Removes the hooks whose callable is of a type fromLibrary accepts (a
// library that is unloaded); answers how many went.
int DropMessageHooks(const std::function<bool(const std::type_info& type)>& fromLibrary);

// The control and its parents up to the top-level form, the control first.
std::vector<TControl*> ParentChain(TControl* control);
// True when control is window or sits inside it.
bool IsInsideWindow(const TControl* control, const TControl* window);

// ---- tracking
void TrackWindow(TWinControl* window, TWinControl* companion);
void UntrackWindow();
TWinControl* TrackedWindow();
TWinControl* TrackedCompanion();
bool IsInsideTracked(const TControl* control);
LRESULT SendToTracked(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// ---- the user's mouse
// The mouse cursor moves to the control's centre (TScreen::CursorPos), the
// filter sees the button go down there, then, for the left button, the
// control's MouseClick runs.
void ClickControl(TControl* control, TMouseButton button = TMouseButton::mbLeft);
void WheelControl(TControl* control, int delta);
// A double-click with the left button, the keys of shift held: the filter
// sees the first press (MouseDown), the control is clicked (MouseClick),
// the filter sees the second press (MouseDblClick), then OnDblClick runs.
void DoubleClickControl(TControl* control, TShiftState shift = 0);

}  // namespace qor

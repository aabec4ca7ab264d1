#include "platform/ui/controls/EventFilter.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/rtl/system/Exceptions.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

struct FilterState {
  TEventFilterProc filter;
  std::vector<std::pair<TMessageHookId, std::shared_ptr<TEventFilterProc>>> hooks;
  TMessageHookId nextHook = 1;
  // Weak references: once a tracked control is destroyed, Get answers nullptr, so no untracking is
  // needed first.
  TControlRef<TWinControl> window;
  TControlRef<TWinControl> companion;
};

FilterState& State() {
  static FilterState state;
  return state;
}

// Left and Top are relative to the parent's client area, hence the conversion. With the parent's
// client origin at (100, 50), a 75x25 control at (10, 20) gives (147, 82), as the halves round
// down.
TPoint CentreOnScreen(const TControl* control) {
  TPoint origin = control->Parent() ? control->Parent()->ClientToScreen(TPoint{control->Left(), control->Top()})
                                    : TPoint{control->Left(), control->Top()};
  return TPoint{origin.X + control->Width() / 2, origin.Y + control->Height() / 2};
}

}  // namespace

void InstallEventFilter(TEventFilterProc filter) {
  if (State().filter) throw EInvalidOperation(u"An event filter is installed already");
  State().filter = std::move(filter);
}

void RemoveEventFilter() { State().filter = nullptr; }

bool EventFilterInstalled() { return static_cast<bool>(State().filter); }

// typeid(void) when no filter is installed.
const std::type_info& EventFilterType() { return State().filter.target_type(); }

void FilterEvent(const TInputEvent& event) {
  // A copy, so that the filter may remove itself.
  TEventFilterProc filter = State().filter;
  if (filter) filter(event);
  if (State().hooks.empty()) return;
  const auto round = State().hooks;
  for (const auto& [id, hook] : round) {
    const auto& now = State().hooks;
    const bool still = std::any_of(now.begin(), now.end(), [id = id](const auto& h) { return h.first == id; });
    if (still && *hook) (*hook)(event);
  }
}

TMessageHookId AddMessageHook(TEventFilterProc hook) {
  const TMessageHookId id = State().nextHook++;
  State().hooks.emplace_back(id, std::make_shared<TEventFilterProc>(std::move(hook)));
  return id;
}

void RemoveMessageHook(TMessageHookId id) {
  std::erase_if(State().hooks, [id](const auto& h) { return h.first == id; });
}

int MessageHookCount() { return static_cast<int>(State().hooks.size()); }

int DropMessageHooks(const std::function<bool(const std::type_info& type)>& fromLibrary) {
  return static_cast<int>(
      std::erase_if(State().hooks, [&](const auto& h) { return *h.second && fromLibrary(h.second->target_type()); }));
}

std::vector<TControl*> ParentChain(TControl* control) {
  std::vector<TControl*> chain;
  for (TControl* c = control; c; c = c->Parent()) chain.push_back(c);
  return chain;
}

// The control counts as inside itself; a null window contains nothing, which covers expired
// tracked references.
bool IsInsideWindow(const TControl* control, const TControl* window) {
  if (!window) return false;
  for (const TControl* c = control; c; c = c->Parent()) {
    if (c == window) return true;
  }
  return false;
}

void TrackWindow(TWinControl* window, TWinControl* companion) {
  State().window = TControlRef<TWinControl>(window);
  State().companion = TControlRef<TWinControl>(companion);
}

void UntrackWindow() { TrackWindow(nullptr, nullptr); }

TWinControl* TrackedWindow() { return State().window.Get(); }

TWinControl* TrackedCompanion() { return State().companion.Get(); }

bool IsInsideTracked(const TControl* control) {
  return IsInsideWindow(control, TrackedWindow()) || IsInsideWindow(control, TrackedCompanion());
}

LRESULT SendToTracked(UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* window = TrackedWindow();
  return window ? window->Perform(msg, wParam, lParam) : 0;
}

namespace {

// The mouse moves to the control's centre and the filter sees the event.
void MouseEventAt(TControl* control, TInputEvent event) {
  event.target = control;
  event.screenPos = CentreOnScreen(control);
  if (TScreen* screen = Screen()) screen->SetCursorPos(event.screenPos);
  FilterEvent(event);
}

}  // namespace

namespace {

// The button goes down on the control, then the left button clicks it;
// false when the control is gone by then.
bool PressAndClick(TControl* control, TMouseButton button, TShiftState shift) {
  // Taken before the filter runs, since the filter or the click may destroy the control.
  TControlRef<TControl> ref(control);
  TInputEvent event;
  event.kind = TInputEventKind::MouseDown;
  event.button = button;
  event.shift = shift;
  MouseEventAt(control, event);
  // Other buttons reach the filter only.
  if (ref && button == TMouseButton::mbLeft) control->MouseClick();
  return static_cast<bool>(ref);
}

}  // namespace

void ClickControl(TControl* control, TMouseButton button) {
  if (control) PressAndClick(control, button, 0);
}

void DoubleClickControl(TControl* control, TShiftState shift) {
  // A double-click starts with a complete single click, and ends there if that destroyed the
  // control.
  if (!control || !PressAndClick(control, TMouseButton::mbLeft, shift)) return;
  TControlRef<TControl> ref(control);
  TInputEvent event;
  event.kind = TInputEventKind::MouseDblClick;
  event.shift = shift;
  MouseEventAt(control, event);
  if (ref && control->OnDblClick) control->OnDblClick(control);
}

// Only the filter sees the wheel; no method of the control is called to scroll it.
void WheelControl(TControl* control, int delta) {
  if (!control) return;
  TInputEvent event;
  event.kind = TInputEventKind::MouseWheel;
  event.wheelDelta = delta;
  MouseEventAt(control, event);
}

}  // namespace qor

/*
 * Receives the widget layer's input events and sends the tracked popup its stored message when one
 * lands elsewhere. The window and companion are kept behind TrackWindow and TrackedWindow, while
 * the message, name and installed flag share one static record. Stopping leaves Filter installed
 * but idle, so the next start only replaces the record.
 */
#include "foundation/forms/DefocusTracker.h"

#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

struct TTracker {
  UINT message = 0;
  String name;
  bool installed = false;
};

TTracker& Tracker() {
  static TTracker tracker;
  return tracker;
}

void Notify() { SendToTracked(Tracker().message); }

void Filter(const TInputEvent& event) {
  if (!TrackedWindow()) return;
  switch (event.kind) {
    case TInputEventKind::ActivateApp: Notify(); break;
    case TInputEventKind::Activate: {
      // Deactivation events are ignored; only a form gaining the activation can notify.
      if (!event.active || IsInsideTracked(event.target)) return;
      TWinControl* companion = TrackedCompanion();
      // The companion's form may activate without a notification, but a click there outside the
      // companion still notifies through the input cases below.
      if (companion && event.target == companion->ParentForm()) return;
      Notify();
      break;
    }
    case TInputEventKind::MouseDown:
    case TInputEventKind::MouseDblClick:
    case TInputEventKind::NcMouseDown:
    case TInputEventKind::MouseWheel:
    case TInputEventKind::KeyDown:
    case TInputEventKind::Char:
      if (!IsInsideTracked(event.target)) Notify();
      break;
  }
}

}  // namespace

void StartDefocusTracking(TWinControl* window, UINT message, const String& name, TWinControl* companion) {
  TTracker& tracker = Tracker();
  tracker.message = message;
  tracker.name = name;
  TrackWindow(window, companion);
  if (!tracker.installed) {
    InstallEventFilter(&Filter);
    tracker.installed = true;
  }
}

void StopDefocusTracking(const String& name) {
  TTracker& tracker = Tracker();
  if (!TrackedWindow() || name != tracker.name) return;
  UntrackWindow();
  tracker.name.clear();
}

void DoneDefocusTracking() {
  TTracker& tracker = Tracker();
  UntrackWindow();
  if (tracker.installed) {
    RemoveEventFilter();
    tracker.installed = false;
  }
  tracker.name.clear();
}

// The tracked window decides, so a stored name without a window reads as empty.
String DefocusTrackingName() { return TrackedWindow() ? Tracker().name : String(); }

}  // namespace qor

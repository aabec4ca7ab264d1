// The defocus tracker: closes a floating popup that does not take the
// activation (a drop-down list, a search popup) as soon as the user works
// elsewhere.
//
// One popup is tracked at a time, with one companion control (the edit it
// belongs to): StartDefocusTracking stores the popup, the message to send
// it, a name and the companion, replacing what was tracked, and installs
// the tracker as the event filter of the widget layer (EventFilter.h) once
// per process. While a popup is tracked, the tracker sends it the stored
// message (both parameters 0) when
//   - the application's activation changes;
//   - another form is activated (a form that is neither the popup nor the
//     companion's form);
//   - a mouse button goes down (client area or frame), the wheel turns, a
//     key goes down or a character is typed on a control that is neither
//     inside the popup nor inside the companion.
// The popup decides what the message means; the drop-down list hides.
// StopDefocusTracking forgets the popup only when the name is the stored
// one, so a popup that closes late does not end the tracking of another.
// DoneDefocusTracking (shut-down) forgets everything and removes the filter.
//
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

// The message the popups are tracked with (the drop-down lists, the
// identifier search's popups).
inline constexpr UINT kDefocusMessage = WM_USER;

void StartDefocusTracking(TWinControl* window, UINT message, const String& name, TWinControl* companion);
void StopDefocusTracking(const String& name);
void DoneDefocusTracking();
// The name of the tracked popup ("" when none is tracked).
String DefocusTrackingName();

}  // namespace qor

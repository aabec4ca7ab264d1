// The screen's cursor (the platform's Screen.Cursor): the mouse cursor shown
// over every window of the application while it is not crDefault, such as
// the hourglass during a long operation. Headless: the value is only kept.
//
// Main thread only.
#pragma once

#include "platform/ui/base/Graphics.h"

namespace qor {

TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);

// Shows cursor for its lifetime and puts crDefault back at its end, on every
// path (as the platform's try .. finally Screen.Cursor := crDefault).
class THourGlassScope {
 public:
  explicit THourGlassScope(TCursor cursor = crHourGlass) { SetScreenCursor(cursor); }
  ~THourGlassScope() { SetScreenCursor(crDefault); }
  THourGlassScope(const THourGlassScope&) = delete;
  THourGlassScope& operator=(const THourGlassScope&) = delete;
};

}  // namespace qor

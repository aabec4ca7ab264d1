/*
 * Keeps the cursor in one function-local static that starts as crDefault until set.
 */
#include "platform/ui/base/ScreenCursor.h"

namespace qor {

namespace {
TCursor& Current() {
  static TCursor cursor = crDefault;
  return cursor;
}
}  // namespace

TCursor ScreenCursor() { return Current(); }

void SetScreenCursor(TCursor cursor) { Current() = cursor; }

}  // namespace qor

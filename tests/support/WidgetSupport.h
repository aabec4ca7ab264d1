// Helpers for tests that build forms and controls in code.
#pragma once

#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"

namespace qor::test {

// A control owned by owner (nullptr: by nobody but its parent), placed in
// parent, named and placed at the bounds.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, StringView name, int left, int top, int width, int height) {
  T* control = new T(owner);
  control->SetName(String(name));
  control->SetBounds(left, top, width, height);
  if (parent) control->SetParent(parent);
  return control;
}

}  // namespace qor::test

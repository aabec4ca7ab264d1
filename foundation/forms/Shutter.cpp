/*
 * Keeps a closed flag in step with the visibility of the attached pane, and works without a pane
 * too.
 */
#include "foundation/forms/Shutter.h"

namespace qor {

TQoShutter::TQoShutter(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 5, 5); }

int TQoShutter::Extent() const { return Align() == TAlign::alTop || Align() == TAlign::alBottom ? Height() : Width(); }

void TQoShutter::SetClosed(bool value) {
  if (value == closed_) return;
  // The flag changes before the pane and the event, so a handler reading GetClosed sees the new
  // state.
  closed_ = value;
  if (TControl* pane = pane_.Get()) pane->SetVisible(!value);
  if (OnClosedChanged) OnClosedChanged(this);
}

}  // namespace qor

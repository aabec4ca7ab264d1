// A splitter that can close the pane it sizes.
//
// TQoShutter sits beside its pane (Control) in the same parent; the user
// drags it to size the pane, no smaller than MinSize. Closing it hides the
// pane and keeps the pane's extent, so opening it shows the pane again at
// the size it had. Closing or opening from code fires OnClosedChanged as the
// user's click on the shutter would; setting the state it already has does
// nothing. Extent is the shutter's own thickness across its alignment:
// height when top- or bottom-aligned, else width.
//
// Main thread only.
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

class TQoShutter : public TCustomControl {
  QOR_PERSISTENT_CLASS(TQoShutter)

 public:
  // MinSize 30, 5 pixels thick.
  explicit TQoShutter(TComponent* owner);

  int MinSize() const { return minSize_; }
  void SetMinSize(int value) { minSize_ = value < 1 ? 1 : value; }
  TControl* Control() const { return pane_.Get(); }
  void SetControl(TControl* pane) { pane_ = TControlRef<TControl>(pane); }
  int Extent() const;

  bool GetClosed() const { return closed_; }
  void SetClosed(bool value);

  TNotifyEvent OnClosedChanged;

 private:
  TControlRef<TControl> pane_;
  int minSize_ = 30;
  bool closed_ = false;
};

}  // namespace qor

// Hint windows of the headless widget layer.
//
// When the mouse rests on a control whose hint shows (ShowHint, Controls.h),
// the application (TApplication::ActivateHint, Forms.h) fills a THintInfo,
// lets OnShowHint change it or refuse the hint, and shows the hint text in a
// window of the class the info names (THintWindow unless changed). The
// window measures the text (CalcHintRect), takes its bounds and the text
// (ActivateHint) and draws into its recording canvas (Paint).
//
// GetShortHint and GetLongHint split a hint at its first '|': the part
// before is the short hint shown over controls, the part after the long one
// for status lines (the whole hint when there is no '|').
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

String GetShortHint(StringView hint);
String GetLongHint(StringView hint);

class THintWindow : public TCustomControl {
  QOR_PERSISTENT_CLASS(THintWindow)

 public:
  explicit THintWindow(TComponent* owner);

  // The size the hint needs at (0, 0): the text word-wrapped within
  // maxWidth, plus 6 pixels across and 2 down for the border.
  virtual TRect CalcHintRect(int maxWidth, const String& hint, TObject* data);
  // Takes the bounds and the text, and shows the window.
  virtual void ActivateHint(const TRect& rect, const String& hint, TObject* data);
  // Hides the window.
  void ReleaseHint() { Hide(); }
  TObject* HintData() const { return data_; }
  // The window the hint window belongs to (shows above); nullptr: none.
  TWinControl* ParentWindow() const { return parentWindow_.Get(); }
  void SetParentWindow(TWinControl* window) { parentWindow_ = TControlRef<TWinControl>(window); }
  // The text drawn at (2, 2) in the font colour, wrapped within the width.
  void Paint() override;

 private:
  TObject* data_ = nullptr;
  TControlRef<TWinControl> parentWindow_;
};

using THintWindowClass = std::function<std::unique_ptr<THintWindow>()>;

struct THintInfo {
  TControl* HintControl = nullptr;
  THintWindowClass HintWindowClass;
  TPoint HintPos;        // screen position of the window's top left
  int HintMaxWidth = 0;  // the wrapping width
  TColor HintColor = clInfoBk;
  TRect CursorRect;  // the control's client area: moving inside it keeps the hint
  TPoint CursorPos;  // the mouse in the control's client coordinates
  int ReshowTimeout = 0;
  int HideTimeout = 0;  // milliseconds the hint stays up
  String HintStr;
  TObject* HintData = nullptr;
};

using TShowHintEvent = std::function<void(String& hintStr, bool& canShow, THintInfo& hintInfo)>;

// A control's own OnShowHint deciding on its hint: false when the event is
// not set (the control's class decides then); else canShow starts true and
// the event may change the hint or refuse it.
inline bool AskShowHintEvent(const TShowHintEvent& event, THintInfo& info, bool& canShow) {
  if (!event) return false;
  canShow = true;
  event(info.HintStr, canShow, info);
  return true;
}

}  // namespace qor

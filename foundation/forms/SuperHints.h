// Rich hints: a hint text that begins with '@' is shown with a bold title
// above a wrapped body.
//
// InstallSuperHints (once per application; InstallToolbarSuperHints also
// makes toolbars take part) handles the application's OnShowHint, after any
// handler installed before it: for a hint that begins with '@' over a
// control the rich window class accepts, the '@' is removed from the shown
// text, the hint stays up 60 s, the control becomes the hint's data and the
// hint is shown in the rich window class. Every other hint is left as it was
// (the standard window).
//
// The rich window reads the text to show from the hint's data
// (GetHintSource): a control's Hint and the shortcut of its action, a menu
// item's Hint and shortcut; the toolbar window first asks a toolbar for the
// item under the mouse. The source's line-break escapes are decoded
// (UnescapeLineBreaks), the leading '@' dropped and the rest split at its
// first '|' into the title and the body; with a shortcut, and while the
// application names shortcuts in hints, the title becomes "Title (Ctrl+X)".
// Without a source the body is the hint text and there is no title.
//
// Size: the body measured word-wrapped within the maximum width; a title,
// measured the same way in bold, adds its height plus 8; the width is the
// wider of the two; the window is 22 pixels wider and 18 higher. Painting:
// inside the client area moved 2 right and down and shrunk by 8 on every
// side, the title in bold, then the body 8 pixels below the title's end.
//
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/Hints.h"

namespace qor {

struct TSuperHintText {
  String title;  // empty: no title
  String body;
};

// The split described above of a hint source with its shortcut (scNone for
// none).
TSuperHintText SplitSuperHint(StringView source, TShortCut shortCut, bool showShortCuts);

class TQoSuperHintWindow : public THintWindow {
  QOR_PERSISTENT_CLASS(TQoSuperHintWindow)

 public:
  explicit TQoSuperHintWindow(TComponent* owner);

  // The text and shortcut the hint of data shows; false when data gives
  // none.
  virtual bool GetHintSource(TObject* data, String& text, TShortCut& shortCut);
  // Whether the rich hint is shown for control: every control but toolbars
  // and the toolbars' popup windows.
  virtual bool AcceptsControl(const TControl* control) const;

  TRect CalcHintRect(int maxWidth, const String& hint, TObject* data) override;
  void Paint() override;

  const String& Title() const { return title_; }
  const String& Body() const { return body_; }

 private:
  String title_;
  String body_;
};

// The rich window of toolbars: accepts toolbars and their popup windows
// too, and shows the hint of the toolbar item under the mouse, or of the
// item selected in a popup window (none selected: no source). Shown for a
// popup window, it belongs to the application's main form, so that it
// shows above the popup.
class TTBSuperHintWindow : public TQoSuperHintWindow {
  QOR_PERSISTENT_CLASS(TTBSuperHintWindow)

 public:
  using TQoSuperHintWindow::TQoSuperHintWindow;
  bool GetHintSource(TObject* data, String& text, TShortCut& shortCut) override;
  bool AcceptsControl(const TControl* control) const override;
  void ActivateHint(const TRect& rect, const String& hint, TObject* data) override;
};

// The milliseconds a rich hint stays up.
inline constexpr int kSuperHintHideTimeout = 60000;

// Installs the rich hints on the current application once (nothing without
// one); the second call only switches the window class.
void InstallSuperHints();
void InstallToolbarSuperHints();
// Takes the handler away again (the application's previous OnShowHint comes
// back); for tests and shut-down.
void UninstallSuperHints();

}  // namespace qor

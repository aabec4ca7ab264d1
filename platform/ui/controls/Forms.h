// Forms, frames, the screen and the application object of the headless
// widget layer.
//
// The application. One TApplication per process, made by the program (or
// a test) like the main loop: the constructor makes it the current one
// (Application()), a second raises EInvalidOperation. When a main loop
// exists at that time, the application becomes the loop's exception handler
// and idle handler until it is destroyed. It owns the forms created with it
// as owner and frees them when it goes. HandleException records every
// exception it is given and shows it (OnException, or an error box with the
// message through the dialog service); the silent abort is neither recorded
// nor shown.
//
// The screen (Screen()) holds the monitors, a configurable list (one
// 1920 x 1080 monitor with a 40 pixel task bar at the bottom by default),
// the top-level forms in activation order and the focus: the active form
// and its focused control.
//
// Forms. Create forms through CreateForm<T>(owner, ...): it constructs the
// form (the constructor builds its controls, as a stored layout would), then
// runs Loaded (the form stops loading, anchors are taken, controls are
// aligned) and OnCreate. A form made with plain new does the same on its
// first showing. OnDestroy runs at the start of the form's destructor,
// while its controls still exist.
//
// Showing a form makes it the active form: placement (Position) is applied
// on every showing while Position is not poDesigned, the previously active
// form is deactivated (its focused control gets OnKillFocus, no exit), and
// the focus goes to ActiveControl, or the first tab stop when there is
// none. A form that is shown again keeps its focused control without new
// enter or exit events.
//
// ShowModal never blocks: it shows the form and hands the run to the
// installed modal driver (Dialogs.h), one step at a time, until a
// ModalResult survives the close query. Each step runs inside an exception
// guard: what a handler raises is shown through the application's exception
// handler and the run goes on (the silent abort is not shown), except the
// driver's EScriptError, which ends the run and reaches the caller. Before
// every step the main loop's posted messages, due timers and idle run
// (Application()->HandleMessage). Without a driver ShowModal raises
// EScriptError; when the driver has no step left it raises EScriptError
// naming the form and the last shown text.
//
// The keyboard pipeline of a form (PressKey, TypeText) gives a keystroke to
// the focused control (the form itself when none): first the form's
// shortcuts (IsShortCut), then, when the control does not ask for the key,
// the dialog keys (Tab and Shift+Tab move through the tab order, arrows
// through the control's siblings, Enter presses the focused button or the
// default button, Esc the cancel button, Ctrl+Tab switches pages); when
// neither took the key: the form's OnKeyDown (KeyPreview), the control's
// OnKeyDown and its own handling; then the character (accelerators when the
// control takes no characters or Alt is held, else OnKeyPress of the form
// with KeyPreview and of the control, then the control's own typing); then
// the key-up stages. A character without a key of its own is typed as the
// character stages alone.
//
// Frames are containers with their own controls that sit in a form;
// disabling or hiding a frame disables or hides what it holds. A form can
// be embedded too (a parent set on it): it then lays out as a control.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/Hints.h"

namespace qor {

class TButton;
class TCustomForm;
class TMainMenu;

// ---- monitors and the screen --------------------------------------------------------------

struct TMonitor {
  TRect BoundsRect;
  TRect WorkareaRect;
  bool Primary = false;
  int Left() const { return BoundsRect.Left; }
  int Top() const { return BoundsRect.Top; }
  int Width() const { return BoundsRect.Width(); }
  int Height() const { return BoundsRect.Height(); }
};

class TScreen {
 public:
  TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  // Replaces the monitors (an empty list restores the default). The first
  // monitor flagged Primary is the primary one, else the first.
  void SetMonitors(std::vector<TMonitor> monitors);
  int MonitorCount() const { return static_cast<int>(monitors_.size()); }
  const TMonitor& Monitors(int index) const;
  const TMonitor& PrimaryMonitor() const;
  // The monitor holding the point, else the nearest one.
  const TMonitor& MonitorFromPoint(TPoint p) const;
  // The monitor with the largest overlap, else the nearest to the centre.
  const TMonitor& MonitorFromRect(const TRect& r) const;
  // The primary monitor's size and work area, and the union of all monitors.
  int Width() const { return PrimaryMonitor().Width(); }
  int Height() const { return PrimaryMonitor().Height(); }
  TRect WorkAreaRect() const { return PrimaryMonitor().WorkareaRect; }
  TRect DesktopRect() const;

  TPoint CursorPos() const { return cursorPos_; }
  void SetCursorPos(TPoint p) { cursorPos_ = p; }

  // Shown top-level forms, the active one first.
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const;
  TCustomForm* ActiveForm() const { return forms_.empty() ? nullptr : forms_.front(); }
  // The focused control of the active form (the platform's GetFocus).
  TWinControl* ActiveControl() const;

 private:
  friend class TCustomForm;
  friend class TApplication;
  std::vector<TMonitor> monitors_;
  std::vector<TCustomForm*> forms_;
  TPoint cursorPos_;
};

// ---- the application ---------------------------------------------------------------

using TExceptionEvent = std::function<void(TObject* sender, const std::exception& e)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;

class TApplication : public TComponent {
  QOR_PERSISTENT_CLASS(TApplication)

 public:
  TApplication();
  // Frees the forms it owns, then gives the loop its previous handlers back.
  ~TApplication() override;

  const String& Title() const { return title_; }
  void SetTitle(const String& value) { title_ = value; }
  // The first form created through CreateForm with the application as
  // owner, unless set.
  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* form) { mainForm_ = form; }
  TScreen& Screen() { return screen_; }

  // The application's active flag (the IDE is the foreground program).
  bool Active() const { return active_; }
  // Fires OnActivate / OnDeactivate when it changes.
  void SetActive(bool value);

  // Hint settings.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value) { showHint_ = value; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int ms) { hintPause_ = ms; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int ms) { hintHidePause_ = ms; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int ms) { hintShortPause_ = ms; }
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor value) { hintColor_ = value; }
  // The mouse rests on control at cursorPos (client coordinates): when
  // hints show (the application's and the control's ShowHint) and the
  // control has a hint, a THintInfo is filled (HintStr the short hint,
  // HintData none, HideTimeout HintHidePause, HintMaxWidth 300, the window
  // class HintWindowClass, the position just below the cursor), the
  // control's HintShow and then OnShowHint may change it or refuse, and the hint is shown in a new window of the
  // class the info names, which replaces the one shown before. Answers the
  // window shown (owned by the application), or nullptr.
  THintWindow* ActivateHint(TControl* control, TPoint cursorPos);
  // Hides and frees the hint window.
  void CancelHint();
  THintWindow* HintWindow() const { return hintWindow_.get(); }
  // The info of the hint shown last (after OnShowHint).
  const THintInfo& LastHintInfo() const { return lastHintInfo_; }
  // Whether hints name the shortcut of what they describe (default true).
  bool HintShortCuts() const { return hintShortCuts_; }
  void SetHintShortCuts(bool value) { hintShortCuts_ = value; }
  // The class of new hint windows (THintWindow when unset).
  THintWindowClass HintWindowClass;
  TShowHintEvent OnShowHint;

  // ---- exceptions
  // Records and shows e (see the header); EAbort does nothing, and the
  // modal driver's EScriptError is recorded but not shown.
  void HandleException(const std::exception& e);
  // An error box with the message and the application's title.
  void ShowException(const std::exception& e);
  // The messages of every exception handled, in order.
  const std::vector<String>& HandledExceptions() const { return handled_; }
  void ClearHandledExceptions() { handled_.clear(); }

  // ---- messages
  // Runs the main loop's posted messages, due timers and idle handlers (the
  // application's idle among them), then frees released forms. Without a
  // loop: the idle and the released forms.
  void ProcessMessages();
  // What a modal run does before each step: the same as ProcessMessages.
  void HandleMessage() { ProcessMessages(); }
  // OnIdle, then the action updates of the shown forms.
  void Idle();
  // Frees the form at the next ProcessMessages (TCustomForm::Release).
  void ReleaseForm(TCustomForm* form);

  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // How many modal runs are in progress.
  int ModalLevel() const { return modalLevel_; }

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

 private:
  friend class TCustomForm;
  void FreeReleasedForms();

  String title_ = u"Qor";
  TCustomForm* mainForm_ = nullptr;
  TScreen screen_;
  bool active_ = true;
  bool showHint_ = true;
  int hintPause_ = 500;
  int hintHidePause_ = 2500;
  int hintShortPause_ = 50;
  TColor hintColor_ = clInfoBk;
  bool hintShortCuts_ = true;
  std::unique_ptr<THintWindow> hintWindow_;
  THintInfo lastHintInfo_;
  std::vector<String> handled_;
  std::vector<TCustomForm*> released_;
  bool terminated_ = false;
  int modalLevel_ = 0;
  TMainLoop* loop_ = nullptr;
  TExceptionHandler previousHandler_;
  TIdleHandlerId idleId_ = 0;
};

// The current application, or nullptr.
TApplication* Application();
// The current application's screen, or nullptr.
TScreen* Screen();

// ---- forms ---------------------------------------------------------------------------

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TDefaultMonitor { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };
enum class TPopupMode { pmNone, pmAuto, pmExplicit };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStyle { fsNormal, fsStayOnTop };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TShortCutEvent = std::function<void(TWord key, TShiftState shift, bool& handled)>;
using TDropFilesEvent = std::function<void(TObject* sender, const TStrings& files, TPoint at)>;

// The size of a form's frame: border width at each side and caption height.
struct TFormFrame {
  int border = 0;
  int caption = 0;
};
TFormFrame FormFrameOf(TFormBorderStyle style);

class TCustomForm : public TWinControl {
  QOR_PERSISTENT_CLASS(TCustomForm)

 public:
  // Starts loading (see the header); 320 x 240 at (0, 0), hidden.
  // EInvalidOperation when there is no application object.
  explicit TCustomForm(TComponent* owner);
  // OnDestroy, then the form leaves the screen and the application.
  ~TCustomForm() override;

  // Loaded and OnCreate, once (CreateForm calls it).
  void AfterConstruction();
  // Ends loading: anchors of every control are taken and the form is
  // aligned. Forms that fix up a stored layout override it.
  void Loaded() override;

  // ---- appearance
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  // Keeps the bounds; the client area follows the frame.
  virtual void SetBorderStyle(TFormBorderStyle value);
  // Extra space inside the frame, on every side of the client area.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);
  int ClientWidth() const override;
  int ClientHeight() const override;
  TPoint ClientOrigin() const override;
  TPosition Position() const { return position_; }
  void SetPosition(TPosition value) { position_ = value; }
  TDefaultMonitor DefaultMonitor() const { return defaultMonitor_; }
  void SetDefaultMonitor(TDefaultMonitor value) { defaultMonitor_ = value; }
  TPopupMode PopupMode() const { return popupMode_; }
  void SetPopupMode(TPopupMode value) { popupMode_ = value; }
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value) { autoScroll_ = value; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool value) { scaled_ = value; }
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool value) { keyPreview_ = value; }
  // The icon's resource name ("" for none).
  const String& Icon() const { return icon_; }
  void SetIcon(const String& value) { icon_ = value; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }
  // Maximising keeps the normal bounds for when the form is restored.
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState value);
  // The monitor that holds most of the form.
  const TMonitor& Monitor() const;
  // Moves the form inside the work area of monitor (the form's own monitor
  // when nullptr), keeping its size; the top-left corner wins when the form
  // is larger than the work area.
  void MakeFullyVisible(const TMonitor* monitor = nullptr);
  // Whether the form takes files dropped from the shell.
  bool DragAcceptFiles() const { return dragAcceptFiles_; }
  void SetDragAcceptFiles(bool value) { dragAcceptFiles_ = value; }

  // ---- showing
  void SetVisible(bool value) override;
  // Shows the form without activating it (a drop-down popup): the active
  // form and its focus stay as they are, and the form is placed after the
  // active one among the screen's forms; focusing one of its controls later
  // activates it as usual. A shown form stays as it is.
  void ShowNoActivate();
  // A stay-on-top form is drawn above the others (a flag only here).
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle value) { formStyle_ = value; }
  bool Showing() const override;
  // True for the active form of the screen.
  bool Active() const;
  // Makes a shown form the active one.
  void Activate();
  // Shows the form modally (see the header) and answers the modal result.
  // EInvalidOperation "Cannot make a visible window modal" for a form that
  // is shown already.
  TModalResult ShowModal();
  bool Modal() const { return modal_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }
  // A modal form gets mrCancel; another one runs the close query and
  // OnClose and then hides (caHide), is freed later (caFree) or stays.
  void Close();
  // OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Frees the form at the application's next ProcessMessages.
  void Release();

  // ---- focus
  TWinControl* ActiveControl() const { return activeControl_; }
  // Remembers control as the one to focus; moves the focus at once when
  // the form is active. EInvalidOperation when control is not in this form
  // or cannot take the focus (except while loading).
  void SetActiveControl(TWinControl* control);
  // The control that holds the focus while the form is active.
  TWinControl* FocusedControl() const { return focusedControl_; }
  // SetActiveControl with the checks of SetFocus.
  void FocusControl(TWinControl* control);
  // A control leaving or hiding: the focus inside it is given up (without
  // exit events when it is being removed).
  void DefocusControl(TWinControl* control, bool removing);
  bool CanFocus() const override;
  void SetFocus() override;

  // The button pressed by Enter / Esc.
  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  // ---- keyboard
  // One keystroke through the form's pipeline (see the header); c is the
  // character the key types, or 0 to take it from the key.
  void PressKey(TWord key, TShiftState shift = 0, char32_t c = 0);
  // Types each code point of text: keys of their own for letters, digits,
  // blanks, Tab and line breaks (CR LF, CR or LF as one Enter), the
  // character stages alone for the others.
  void TypeText(StringView text);
  // OnShortCut, then the main menu, then the action lists the form owns.
  virtual bool IsShortCut(TWord key, TShiftState shift);

  // The form's main menu (nullptr for none; forgotten when it is freed).
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  bool DialogKey(TWord key, TShiftState shift) override;

  // ---- names
  // The control named by path: a name, or names joined by '.' (a frame and
  // a control in it). Each name is looked up among the components the
  // current one owns, depth first (not into owned forms), then among its
  // child controls; names ignore case. nullptr when there is none.
  TControl* FindControl(StringView path) const;

  // ---- shell drops
  // Files dropped on the form; the base fires OnDropFiles. The shell calls
  // it only while DragAcceptFiles is set.
  virtual void DropFiles(const TStrings& files, TPoint at);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TShortCutEvent OnShortCut;
  TDropFilesEvent OnDropFiles;

 protected:
  virtual void DoCreate();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void DoDestroy();
  // The modal run after the form was shown; message forms answer from the
  // driver's message-box side instead.
  virtual void RunModalLoop(TModalDriver* driver);
  // Whether ShowModal needs an installed driver (message forms do not).
  virtual bool NeedsDriver() const { return true; }
  // The close part of the modal run: close query and OnClose; the modal
  // result is reset to mrNone when the form stays.
  void CloseModal();
  // Runs OnShortCut; true when it handled the key.
  bool DoShortCut(TWord key, TShiftState shift);
  unsigned GetDialogCode() const override { return 0; }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TControl;
  friend class TWinControl;
  friend class TApplication;

  void EnsureCreated();
  void ApplyPosition();
  void ActivateForm();
  void DeactivateForm(TWinControl* newFocus);
  void LeaveScreen();
  void EndModal();
  void ReportException(const std::exception& e);
  TPoint FrameOffset() const;
  // Moves the focus to control (nullptr: the form) with the kill-focus,
  // exit and enter events.
  void SetFocusedControl(TWinControl* control);
  void Keystroke(TWinControl* target, TWord key, TShiftState shift, char32_t c);
  bool DialogCharOf(char32_t c);

  bool created_ = false;
  bool active_ = false;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
  TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
  int borderWidth_ = 0;
  TPosition position_ = TPosition::poDesigned;
  TDefaultMonitor defaultMonitor_ = TDefaultMonitor::dmActiveForm;
  TPopupMode popupMode_ = TPopupMode::pmNone;
  bool autoScroll_ = true;
  bool scaled_ = true;
  bool keyPreview_ = false;
  bool dragAcceptFiles_ = false;
  String icon_;
  int helpContext_ = 0;
  TWindowState windowState_ = TWindowState::wsNormal;
  TRect normalBounds_;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  unsigned focusGeneration_ = 0;
  TMainMenu* menu_ = nullptr;
  TFormStyle formStyle_ = TFormStyle::fsNormal;
};

class TForm : public TCustomForm {
  QOR_PERSISTENT_CLASS(TForm)

 public:
  using TCustomForm::TCustomForm;
};

// Runs AfterConstruction (Loaded, OnCreate) on a form just constructed.
// When it throws, the form is freed (with what it owns, and it leaves the
// screen and its owner) before the exception goes on.
template <class T>
T* CompleteFormCreation(T* form) {
  try {
    form->AfterConstruction();
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}

// Constructs a form and runs AfterConstruction (Loaded, OnCreate). With the
// application as owner, the first such form becomes its main form. A form
// whose construction throws leaves nothing behind (see above).
template <class T, class... Args>
T* CreateForm(TComponent* owner, Args&&... args) {
  T* form = CompleteFormCreation(new T(owner, std::forward<Args>(args)...));
  if (TApplication* app = Application(); app && owner == app && !app->MainForm()) app->SetMainForm(form);
  return form;
}

// A container with its own controls, placed in a form.
class TFrame : public TCustomControl {
  QOR_PERSISTENT_CLASS(TFrame)

 public:
  explicit TFrame(TComponent* owner);
};

}  // namespace qor

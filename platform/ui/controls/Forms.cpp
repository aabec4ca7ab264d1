#include "platform/ui/controls/Forms.h"

#include <algorithm>
#include <climits>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

namespace {

// Set by the TApplication constructor and cleared at the end of its destructor; outside that span
// Application() and Screen() return nullptr, which is why callers test them.
TApplication* g_application = nullptr;

constexpr const Char* kCannotFocus = u"Cannot focus a disabled or invisible window";

// The constructor and SetMonitors fall back on this monitor so that monitors_ has at least one
// entry, which the front() calls below rely on. The work area ends 40 pixels above the bottom
// edge.
TMonitor DefaultMonitorInfo() {
  TMonitor m;
  m.BoundsRect = TRect{0, 0, 1920, 1080};
  m.WorkareaRect = TRect{0, 0, 1920, 1040};
  m.Primary = true;
  return m;
}

String MessageOf(const std::exception& e) {
  if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return FromUtf8(e.what());
}

// Runs f; what it raises goes to the application's exception handler,
// except the driver's script errors, which end the run.
template <class F>
void Guarded(F&& f) {
  // The handlers are tried in order, so the two special types must stand before std::exception.
  // EAbort is dropped silently and the caller carries on as if f had returned.
  try {
    f();
  } catch (const EScriptError&) {
    throw;
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    if (TApplication* app = Application()) {
      app->HandleException(e);
    } else {
      HandleException(e);
    }
  }
}

// Area shared by the two rectangles, 0 when they only touch. Bounds {0, 0, 1920, 1080} and a form
// at {1900, 0, 2220, 240} share 20 * 240 = 4800. The product is formed in long long so that large
// rectangles don't overflow it.
long long Overlap(const TRect& a, const TRect& b) {
  long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Right and Bottom lie outside the rectangle, so a point on them is already 1 away. With Right =
// 1920, X = 1925 and Y within the range, dx is 6 and the result 36; a point inside gives 0.
long long DistanceSquared(const TRect& r, TPoint p) {
  long long dx = p.X < r.Left ? r.Left - p.X : (p.X >= r.Right ? p.X - r.Right + 1 : 0);
  long long dy = p.Y < r.Top ? r.Top - p.Y : (p.Y >= r.Bottom ? p.Y - r.Bottom + 1 : 0);
  return dx * dx + dy * dy;
}

// Depth first through the components owner owns, not into owned forms.
template <class F>
bool AnyOwned(TComponent* owner, F&& f) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (f(c)) return true;
    // f has seen an owned form itself by now; only the components that form owns are left out.
    if (!dynamic_cast<TCustomForm*>(c) && AnyOwned(c, f)) return true;
  }
  return false;
}

// Looks in three steps: the scope's own FindComponent, then everything it owns at any depth (names
// compared without case), then its child controls by parentage. A component of that name that is
// not a control does not end the search.
TControl* FindInScope(TComponent* scope, StringView name) {
  if (TComponent* c = scope->FindComponent(name)) {
    if (auto* control = dynamic_cast<TControl*>(c)) return control;
  }
  TControl* found = nullptr;
  AnyOwned(scope, [&](TComponent* c) {
    if (!SameText(c->Name(), name)) return false;
    found = dynamic_cast<TControl*>(c);
    return found != nullptr;
  });
  if (found) return found;
  if (auto* w = dynamic_cast<TWinControl*>(scope)) return w->FindChildControl(name);
  return nullptr;
}

}  // namespace

// ---- TScreen --------------------------------------------------------------------------

TScreen::TScreen() { monitors_.push_back(DefaultMonitorInfo()); }

// Keeps exactly one monitor primary: the first one flagged, or the first in the list when none is.
// An empty list becomes the default monitor.
void TScreen::SetMonitors(std::vector<TMonitor> monitors) {
  if (monitors.empty()) monitors.push_back(DefaultMonitorInfo());
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Primary; });
  if (primary == monitors.end()) primary = monitors.begin();
  // The flags are cleared before the chosen one is set again; the iterator stays valid because the
  // vector isn't resized in between.
  for (TMonitor& m : monitors) m.Primary = false;
  primary->Primary = true;
  monitors_ = std::move(monitors);
}

// The reference points into monitors_, so it must not be kept across a SetMonitors call, which
// replaces the list.
const TMonitor& TScreen::Monitors(int index) const {
  if (index < 0 || index >= MonitorCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return monitors_[static_cast<size_t>(index)];
}

const TMonitor& TScreen::PrimaryMonitor() const {
  for (const TMonitor& m : monitors_) {
    if (m.Primary) return m;
  }
  return monitors_.front();
}

// The monitor that contains the point has distance 0 and wins; otherwise the nearest does. On a
// tie the earlier monitor in the list is kept, because only a smaller distance replaces it.
const TMonitor& TScreen::MonitorFromPoint(TPoint p) const {
  const TMonitor* best = &monitors_.front();
  long long bestDistance = LLONG_MAX;
  for (const TMonitor& m : monitors_) {
    long long d = DistanceSquared(m.BoundsRect, p);
    if (d < bestDistance) {
      bestDistance = d;
      best = &m;
    }
  }
  return *best;
}

// The monitor with the largest shared area wins, the earlier one on a tie. A rectangle that lies
// off every monitor, or is empty, goes by the monitor nearest to its centre.
const TMonitor& TScreen::MonitorFromRect(const TRect& r) const {
  const TMonitor* best = nullptr;
  long long bestOverlap = 0;
  for (const TMonitor& m : monitors_) {
    long long o = Overlap(m.BoundsRect, r);
    if (o > bestOverlap) {
      bestOverlap = o;
      best = &m;
    }
  }
  if (best) return *best;
  return MonitorFromPoint(TPoint{r.Left + r.Width() / 2, r.Top + r.Height() / 2});
}

// The smallest rectangle around all monitors, gaps included: {0, 0, 1920, 1080} with {1920, 0,
// 3200, 1024} beside it gives {0, 0, 3200, 1080}.
TRect TScreen::DesktopRect() const {
  TRect r = monitors_.front().BoundsRect;
  for (const TMonitor& m : monitors_) {
    r.Left = std::min(r.Left, m.BoundsRect.Left);
    r.Top = std::min(r.Top, m.BoundsRect.Top);
    r.Right = std::max(r.Right, m.BoundsRect.Right);
    r.Bottom = std::max(r.Bottom, m.BoundsRect.Bottom);
  }
  return r;
}

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return forms_[static_cast<size_t>(index)];
}

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* form = ActiveForm();
  return form ? form->FocusedControl() : nullptr;
}

// ---- TApplication -----------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {
  // Raised before g_application is assigned; the destructor doesn't run for an object whose
  // constructor threw, so the first application stays registered.
  if (g_application) throw EInvalidOperation(u"An application object exists already");
  g_application = this;
  if (TMainLoop* loop = MainLoop()) {
    loop_ = loop;
    // The loop's earlier handler is kept so that the destructor can give it back.
    previousHandler_ = loop->SetExceptionHandler([this](const std::exception& e) { HandleException(e); });
    idleId_ = loop->AddIdleHandler([this](bool& done) {
      done = true;
      Idle();
    });
  }
}

TApplication::~TApplication() {
  Destroying();
  // Forms go while g_application is still set, because their destructors reach the screen, the
  // main form pointer and the release queue through Application().
  FreeReleasedForms();
  DestroyComponents();
  // The loop is touched only if it is still the current one; a loop that has been replaced since
  // may no longer exist.
  if (loop_ && MainLoop() == loop_) {
    loop_->RemoveIdleHandler(idleId_);
    loop_->SetExceptionHandler(std::move(previousHandler_));
  }
  g_application = nullptr;
}

THintWindow* TApplication::ActivateHint(TControl* control, TPoint cursorPos) {
  CancelHint();
  if (!control || !showHint_ || !control->ShowHint() || control->Hint().empty()) return nullptr;
  THintInfo info;
  info.HintControl = control;
  info.HintWindowClass = HintWindowClass;
  info.HintPos = control->ClientToScreen(TPoint{cursorPos.X, cursorPos.Y + 16});
  info.HintMaxWidth = 300;
  info.HintColor = hintColor_;
  info.CursorRect = control->ClientRect();
  info.CursorPos = cursorPos;
  info.HideTimeout = hintHidePause_;
  info.HintStr = GetShortHint(control->Hint());
  bool canShow = true;
  control->HintShow(info, canShow);
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  lastHintInfo_ = info;
  if (!canShow || info.HintStr.empty()) return nullptr;
  hintWindow_ = info.HintWindowClass ? info.HintWindowClass() : std::make_unique<THintWindow>(nullptr);
  hintWindow_->SetColor(info.HintColor);
  TRect rect = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  rect = TRect{info.HintPos.X, info.HintPos.Y, info.HintPos.X + rect.Width(), info.HintPos.Y + rect.Height()};
  hintWindow_->ActivateHint(rect, info.HintStr, info.HintData);
  return hintWindow_.get();
}

void TApplication::CancelHint() { hintWindow_.reset(); }

void TApplication::SetActive(bool value) {
  if (value == active_) return;
  TInputEvent event;
  event.kind = TInputEventKind::ActivateApp;
  event.active = value;
  // The filter runs before active_ changes, so an exception from it leaves the state as it was and
  // neither OnActivate nor OnDeactivate runs.
  FilterEvent(event);
  active_ = value;
  if (value) {
    if (OnActivate) OnActivate(this);
  } else if (OnDeactivate) {
    OnDeactivate(this);
  }
}

// EAbort leaves no trace. Any other message is recorded in handled_, but a script error stops
// there, without OnException or a dialog.
void TApplication::HandleException(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;
  handled_.push_back(MessageOf(e));
  if (dynamic_cast<const EScriptError*>(&e)) return;
  if (OnException) {
    OnException(this, e);
  } else {
    ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& e) {
  TDialogRequest request;
  request.caption = title_;
  request.text = MessageOf(e);
  request.type = TMsgDlgType::mtError;
  request.buttons = TMsgDlgButtons{TMsgDlgBtn::mbOK};
  request.defaultButton = TMsgDlgBtn::mbOK;
  ShowDialog(request);
}

void TApplication::ProcessMessages() {
  if (TMainLoop* loop = MainLoop()) {
    loop->ProcessMessages();
    // The idle handler was registered with loop_ only; under any other loop Idle has to be called
    // from here.
    if (loop != loop_) Idle();
  } else {
    Idle();
  }
  FreeReleasedForms();
}

void TApplication::Idle() {
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  // Update handlers can free or hide forms while this runs, so the walk uses weak references to a
  // copy of the list rather than forms_ itself.
  std::vector<TControlRef<TCustomForm>> forms;
  for (TCustomForm* f : screen_.forms_) forms.emplace_back(f);
  for (const auto& ref : forms) {
    TCustomForm* form = ref.Get();
    if (!form || !form->Showing()) continue;
    AnyOwned(form, [](TComponent* c) {
      if (auto* list = dynamic_cast<TActionList*>(c)) list->UpdateActions();
      // Returning false keeps AnyOwned going, so that every action list the form owns is updated
      // and not just the first.
      return false;
    });
  }
}

void TApplication::ReleaseForm(TCustomForm* form) {
  // A form is queued once however often it is released, since each entry leads to a delete.
  if (form && std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

// The entry is taken off the queue before the delete because the form's destructor edits released_
// as well. Testing for empty on each round also picks up forms that are released while others are
// being freed.
void TApplication::FreeReleasedForms() {
  while (!released_.empty()) {
    TCustomForm* form = released_.back();
    released_.pop_back();
    delete form;
  }
}

TApplication* Application() { return g_application; }

TScreen* Screen() { return g_application ? &g_application->Screen() : nullptr; }

// ---- TCustomForm ---------------------------------------------------------------------------

TFormFrame FormFrameOf(TFormBorderStyle style) {
  // The border counts on all four sides of the form, the caption height once at the top.
  switch (style) {
    case TFormBorderStyle::bsNone: return TFormFrame{0, 0};
    case TFormBorderStyle::bsSingle:
    case TFormBorderStyle::bsDialog: return TFormFrame{3, 22};
    case TFormBorderStyle::bsSizeable: return TFormFrame{4, 22};
    case TFormBorderStyle::bsToolWindow: return TFormFrame{3, 18};
    case TFormBorderStyle::bsSizeToolWin: return TFormFrame{4, 18};
  }
  return TFormFrame{};
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  if (!Application()) throw EInvalidOperation(u"Forms need the application object");
  // csLoading stays set until EnsureCreated calls Loaded; meanwhile SetActiveControl accepts
  // controls that cannot take the focus yet, and moves no focus.
  IncludeState(csLoading);
  StoreVisible(false);
  SetBounds(0, 0, 320, 240);
  normalBounds_ = BoundsRect();
}

TCustomForm::~TCustomForm() {
  Destroying();
  try {
    // OnDestroy runs first, while the active and focused controls are still recorded and the form
    // is still in the screen's list.
    Guarded([&] { DoDestroy(); });
  } catch (...) {
    // A script error while the form goes away: the driver keeps it.
  }
  activeControl_ = nullptr;
  focusedControl_ = nullptr;
  try {
    // Leaving the list can activate another form, whose event filter call may raise; nothing may
    // escape from a destructor.
    LeaveScreen();
  } catch (...) {
  }
  if (TApplication* app = Application()) {
    if (app->mainForm_ == this) app->mainForm_ = nullptr;
    // A queued form can also be deleted directly or by its owner; without this its entry would be
    // deleted a second time.
    auto it = std::find(app->released_.begin(), app->released_.end(), this);
    if (it != app->released_.end()) app->released_.erase(it);
  }
}

void TCustomForm::AfterConstruction() { EnsureCreated(); }

void TCustomForm::EnsureCreated() {
  if (created_) return;
  // Set before Loaded and DoCreate so that an OnCreate handler that shows the form doesn't start
  // creation again. Loaded comes first, so OnCreate finds the layout aligned.
  created_ = true;
  if (HasState(csLoading)) Loaded();
  DoCreate();
}

// Works in two passes over all nested containers: the anchor rules are first taken from the
// positions as loaded, and only then does Realign move anything. In one pass, aligning a parent
// could shift children whose rules were not recorded yet.
void TCustomForm::Loaded() {
  TWinControl::Loaded();
  std::vector<TWinControl*> containers{this};
  // The list grows while it is being walked, hence the index: push_back would invalidate
  // iterators.
  for (size_t i = 0; i < containers.size(); ++i) {
    TWinControl* w = containers[i];
    for (int j = 0; j < w->ControlCount(); ++j) {
      TControl* c = w->Controls(j);
      c->UpdateAnchorRules();
      if (auto* child = dynamic_cast<TWinControl*>(c)) containers.push_back(child);
    }
  }
  for (TWinControl* w : containers) w->Realign();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == borderStyle_) return;
  borderStyle_ = value;
  Realign();
}

void TCustomForm::SetBorderWidth(int value) {
  borderWidth_ = std::max(value, 0);
  Realign();
}

// Distance from the form's outer corner to its client area. A bsSizeable form with border width 2
// gives X = 4 + 2 = 6 and Y = 22 + 4 + 2 = 28. A form inside a parent takes the default frame,
// whatever its border style.
TPoint TCustomForm::FrameOffset() const {
  TFormFrame frame = Parent() ? TFormFrame{} : FormFrameOf(borderStyle_);
  return TPoint{frame.border + borderWidth_, frame.caption + frame.border + borderWidth_};
}

int TCustomForm::ClientWidth() const {
  TFormFrame frame = Parent() ? TFormFrame{} : FormFrameOf(borderStyle_);
  return std::max(0, Width() - 2 * (frame.border + borderWidth_));
}

// The caption is subtracted once and the border twice: a bsSizeable form 240 high without border
// width keeps 240 - 22 - 8 = 210. A form smaller than its frame gets 0, not a negative size.
int TCustomForm::ClientHeight() const {
  TFormFrame frame = Parent() ? TFormFrame{} : FormFrameOf(borderStyle_);
  return std::max(0, Height() - frame.caption - 2 * (frame.border + borderWidth_));
}

// Adds up the offsets through the parents to screen coordinates. A top-level bsSizeable form at
// (100, 50) without border width has its client origin at (104, 76).
TPoint TCustomForm::ClientOrigin() const {
  TPoint offset = FrameOffset();
  TPoint origin = Parent() ? Parent()->ClientOrigin() : TPoint{};
  return TPoint{origin.X + Left() + offset.X, origin.Y + Top() + offset.Y};
}

void TCustomForm::SetWindowState(TWindowState value) {
  if (value == windowState_) return;
  TWindowState old = windowState_;
  // The bounds must be saved before maximizing overwrites them; they come back when the form goes
  // from maximized to normal. Minimizing leaves the bounds alone.
  if (old == TWindowState::wsNormal) normalBounds_ = BoundsRect();
  windowState_ = value;
  if (value == TWindowState::wsMaximized) {
    SetBoundsRect(Monitor().WorkareaRect);
  } else if (value == TWindowState::wsNormal && old == TWindowState::wsMaximized) {
    SetBoundsRect(normalBounds_);
  }
}

const TMonitor& TCustomForm::Monitor() const {
  // Static because the function returns a reference, which must outlive the call when there is no
  // application.
  static const TMonitor fallback = DefaultMonitorInfo();
  TScreen* screen = Screen();
  return screen ? screen->MonitorFromRect(BoundsRect()) : fallback;
}

void TCustomForm::MakeFullyVisible(const TMonitor* monitor) {
  TRect work = (monitor ? *monitor : Monitor()).WorkareaRect;
  int left = Left();
  int top = Top();
  // Right and bottom are corrected before left and top, so a form larger than the work area keeps
  // its top left corner visible: width 2000 on a work area 1920 wide gives left = -80, then 0.
  if (left + Width() > work.Right) left = work.Right - Width();
  if (left < work.Left) left = work.Left;
  if (top + Height() > work.Bottom) top = work.Bottom - Height();
  if (top < work.Top) top = work.Top;
  SetBounds(left, top, Width(), Height());
}

void TCustomForm::ApplyPosition() {
  TScreen* screen = Screen();
  if (!screen || Parent()) return;
  auto centreOn = [&](const TRect& r) {
    int left = r.Left + (r.Width() - Width()) / 2;
    int top = r.Top + (r.Height() - Height()) / 2;
    SetBounds(left, top, Width(), Height());
  };
  // The chosen form's monitor is used only if that form exists and is not this one; the primary
  // monitor serves in every other case.
  auto monitorToUse = [&]() -> const TMonitor& {
    TApplication* app = Application();
    switch (defaultMonitor_) {
      case TDefaultMonitor::dmMainForm:
        if (app && app->MainForm() && app->MainForm() != this) return app->MainForm()->Monitor();
        break;
      case TDefaultMonitor::dmActiveForm:
        if (TCustomForm* active = screen->ActiveForm(); active && active != this) return active->Monitor();
        break;
      case TDefaultMonitor::dmDesktop:
      case TDefaultMonitor::dmPrimary: break;
    }
    return screen->PrimaryMonitor();
  };
  // Centres on the full monitor bounds, not the work area: 320 x 240 on 1920 x 1080 lands at (800,
  // 420). The second step pulls an oversized form back so that it doesn't start left of or above
  // the monitor.
  auto centreOnScreen = [&] {
    const TMonitor& m = monitorToUse();
    centreOn(m.BoundsRect);
    int left = std::max(Left(), m.Left());
    int top = std::max(Top(), m.Top());
    SetBounds(left, top, Width(), Height());
  };
  switch (position_) {
    case TPosition::poScreenCenter: centreOnScreen(); break;
    case TPosition::poDesktopCenter: centreOn(screen->DesktopRect()); break;
    case TPosition::poMainFormCenter:
    // Falls back in steps: the owner if it is a showing form, then the main form if it is showing
    // and not this one, then the screen.
    case TPosition::poOwnerFormCenter: {
      TCustomForm* other = nullptr;
      if (position_ == TPosition::poOwnerFormCenter) other = dynamic_cast<TCustomForm*>(Owner());
      TApplication* app = Application();
      if ((!other || !other->Showing()) && app) other = app->MainForm();
      if (other && other != this && other->Showing()) {
        centreOn(other->BoundsRect());
      } else {
        centreOnScreen();
      }
      break;
    }
    case TPosition::poDesigned:
    case TPosition::poDefault:
    case TPosition::poDefaultPosOnly:
    case TPosition::poDefaultSizeOnly: break;
  }
}

void TCustomForm::SetVisible(bool value) {
  if (Parent()) {
    TWinControl::SetVisible(value);
    return;
  }
  if (value == Visible()) return;
  // The order matters: the form is created and marked visible, then placed, and OnShow runs before
  // activation, so the handler can still set the active control.
  if (value) {
    EnsureCreated();
    StoreVisible(true);
    ApplyPosition();
    DoShow();
    // The OnShow handler may have hidden the form again, which must then not be activated.
    if (Visible()) ActivateForm();
  } else {
    // Hiding a modal form ends its loop; a result that is already set is kept.
    if (modal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
    StoreVisible(false);
    // By the time OnHide runs, the next form in the list has already been activated if this one
    // was active.
    LeaveScreen();
    DoHide();
  }
}

void TCustomForm::ShowNoActivate() {
  if (Parent()) {
    TWinControl::SetVisible(true);
    return;
  }
  if (Visible()) return;
  EnsureCreated();
  StoreVisible(true);
  ApplyPosition();
  DoShow();
  TScreen* screen = Screen();
  if (!Visible() || !screen) return;
  auto& forms = screen->forms_;
  if (std::find(forms.begin(), forms.end(), this) == forms.end()) {
    // Goes directly behind the front form, which keeps its place. An empty list has no second
    // position, so there the form becomes the only entry, still inactive.
    forms.insert(forms.empty() ? forms.end() : forms.begin() + 1, this);
  }
}

bool TCustomForm::Showing() const {
  if (Parent()) return TWinControl::Showing();
  return Visible();
}

bool TCustomForm::Active() const { return active_; }

void TCustomForm::Activate() {
  if (Showing() && !Parent()) ActivateForm();
}

void TCustomForm::ActivateForm() {
  TScreen* screen = Screen();
  if (!screen || active_) return;
  TInputEvent event;
  event.kind = TInputEventKind::Activate;
  event.target = this;
  event.active = true;
  // Not guarded: an exception from the filter reaches the caller before any state has changed.
  FilterEvent(event);
  // The future focus is picked before the previous form is deactivated, because that form's
  // control is told which control gets the focus next.
  TWinControl* target = activeControl_;
  if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
  auto& forms = screen->forms_;
  if (TCustomForm* previous = screen->ActiveForm(); previous && previous != this && previous->active_) {
    previous->DeactivateForm(target);
  }
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  forms.insert(forms.begin(), this);
  active_ = true;
  TControlRef<TCustomForm> self(this);
  Guarded([&] {
    if (OnActivate) OnActivate(this);
  });
  // OnActivate may have freed this form or activated another one; the focus is then no longer this
  // form's business.
  if (!self || !active_) return;
  // A focusable control chosen by the OnActivate handler takes precedence over the target picked
  // earlier.
  if (activeControl_ != target && (!activeControl_ || !activeControl_->CanFocus())) activeControl_ = target;
  // Deactivation keeps focusedControl_, so a form that comes back with the same control sends no
  // new CM_ENTER.
  if (focusedControl_ != activeControl_) SetFocusedControl(activeControl_);
}

// Each step is guarded on its own, so an ordinary exception in one handler doesn't keep the later
// steps from running. The filter still sees the form as active; the kill-focus call and
// OnDeactivate come after active_ is cleared.
void TCustomForm::DeactivateForm(TWinControl* newFocus) {
  TInputEvent event;
  event.kind = TInputEventKind::Activate;
  event.target = this;
  event.active = false;
  Guarded([&] { FilterEvent(event); });
  active_ = false;
  if (TWinControl* focused = focusedControl_) Guarded([&] { focused->DoKillFocus(newFocus); });
  Guarded([&] {
    if (OnDeactivate) OnDeactivate(this);
  });
}

void TCustomForm::LeaveScreen() {
  TScreen* screen = Screen();
  if (!screen) return;
  auto& forms = screen->forms_;
  auto it = std::find(forms.begin(), forms.end(), this);
  if (it == forms.end()) return;
  // The form is taken out first so that front() below is the next form and not this one.
  forms.erase(it);
  if (active_) {
    // A form being destroyed just drops the flag: no filter event, kill-focus call or OnDeactivate
    // for it any more.
    if (HasState(csDestroying)) {
      active_ = false;
    } else {
      DeactivateForm(nullptr);
    }
    if (!forms.empty()) forms.front()->ActivateForm();
  }
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || modal_ || Parent()) throw EInvalidOperation(u"Cannot make a visible window modal");
  EnsureCreated();
  TModalDriver* driver = ModalDriver();
  // Tested before the form is shown, so a missing driver is reported without OnShow having run.
  if (!driver && NeedsDriver()) {
    throw EScriptError(Format(u"No modal driver is installed to run form %s", {Name().empty() ? ClassName() : Name()}));
  }
  TApplication* app = Application();
  modal_ = true;
  modalResult_ = mrNone;
  ++app->modalLevel_;
  try {
    SetVisible(true);
    RunModalLoop(driver);
  } catch (...) {
    try {
      // Undoes the modal level and hides the form; a further error on the way is dropped so that
      // the first one is what the caller sees.
      EndModal();
    } catch (...) {
    }
    throw;
  }
  // Copied before EndModal, because hiding runs OnHide and other handlers that could change
  // modalResult_.
  TModalResult result = modalResult_;
  EndModal();
  return result;
}

void TCustomForm::EndModal() {
  // Cleared before hiding, since SetVisible(false) treats a form that is still modal as cancelled.
  modal_ = false;
  if (TApplication* app = Application()) --app->modalLevel_;
  if (Visible()) SetVisible(false);
}

// Each round handles messages, then checks for termination, then for a result, and lets the driver
// take a step only if there is neither. Ordinary exceptions are reported and the loop goes on; a
// script error leaves it.
void TCustomForm::RunModalLoop(TModalDriver* driver) {
  if (!driver) throw EScriptError(Format(u"No modal driver is installed to run form %s", {Name()}));
  TApplication* app = Application();
  while (true) {
    Guarded([&] { app->HandleMessage(); });
    if (app->Terminated()) {
      modalResult_ = mrCancel;
      return;
    }
    if (modalResult_ != mrNone) {
      CloseModal();
      // CloseModal resets the result to mrNone when the close was refused; the form then stays
      // open and the loop continues.
      if (modalResult_ != mrNone) return;
      continue;
    }
    Guarded([&] { driver->Step(*this); });
  }
}

// Asks OnCloseQuery, then OnClose, with caHide as the preset action. A refusal, caNone or an
// exception other than a script error puts the result back to mrNone. caFree only queues the form;
// EndModal still hides it afterwards.
void TCustomForm::CloseModal() {
  try {
    TCloseAction action = TCloseAction::caNone;
    if (CloseQuery()) {
      action = TCloseAction::caHide;
      DoClose(action);
    }
    switch (action) {
      case TCloseAction::caNone: modalResult_ = mrNone; break;
      case TCloseAction::caFree: Release(); break;
      case TCloseAction::caHide:
      case TCloseAction::caMinimize: break;
    }
  } catch (const EScriptError&) {
    throw;
  } catch (const EAbort&) {
    modalResult_ = mrNone;
  } catch (const std::exception& e) {
    // Reset before reporting, because the report can itself run handlers or show a dialog.
    modalResult_ = mrNone;
    ReportException(e);
  }
}

void TCustomForm::ReportException(const std::exception& e) {
  if (TApplication* app = Application()) {
    app->HandleException(e);
  } else {
    HandleException(e);
  }
}

void TCustomForm::Close() {
  if (modal_) {
    // Only sets the result; the modal loop picks it up and puts the close questions through
    // CloseModal.
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::caHide;
  DoClose(action);
  TApplication* app = Application();
  switch (action) {
    case TCloseAction::caNone: return;
    case TCloseAction::caHide: Hide(); break;
    case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
    case TCloseAction::caFree:
      Hide();
      Release();
      break;
  }
  // Reached for every action but caNone, so minimizing the main form through OnClose ends the
  // application too. The form is still alive here, as Release only queues it.
  if (app && app->MainForm() == this) app->Terminate();
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Release() {
  if (TApplication* app = Application()) app->ReleaseForm(this);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == activeControl_ && (control == focusedControl_ || !active_)) return;
  // A control must sit on this form, not be the form itself, and be able to take the focus; the
  // last test is waived while loading. nullptr is accepted and clears the active control.
  if (control && !(control != this && control->ParentForm() == this && (HasState(csLoading) || control->CanFocus()))) {
    throw EInvalidOperation(kCannotFocus);
  }
  activeControl_ = control;
  // An inactive form only remembers the control; ActivateForm gives it the focus later.
  if (!HasState(csLoading) && active_) SetFocusedControl(control);
}

void TCustomForm::FocusControl(TWinControl* control) {
  if (control == this) {
    SetFocus();
    return;
  }
  if (!control || !control->CanFocus()) throw EInvalidOperation(kCannotFocus);
  // Recorded before activation so that ActivateForm picks this control as its target.
  SetActiveControl(control);
  if (!active_) Activate();
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  if (!control || control == this) return;
  if (removing) {
    // The control is going away, so the pointers are moved without exit or enter messages: the
    // focus goes to its parent, or to none when the parent is the form.
    if (control->ContainsControl(focusedControl_)) {
      TWinControl* parent = control->Parent();
      focusedControl_ = parent == this ? nullptr : parent;
    }
    if (control->ContainsControl(activeControl_)) activeControl_ = nullptr;
    return;
  }
  if (control->ContainsControl(activeControl_)) SetActiveControl(nullptr);
}

bool TCustomForm::CanFocus() const { return Visible() && Enabled(); }

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(kCannotFocus);
  Activate();
}

void TCustomForm::SetFocusedControl(TWinControl* control) {
  if (control == focusedControl_) return;
  // Handlers called below may move the focus themselves. The nested call raises the counter, and
  // the outer one stops at its next check instead of sending messages for an outdated change.
  unsigned generation = ++focusGeneration_;
  TControlRef<TCustomForm> self(this);
  TWinControl* old = focusedControl_;
  if (old && active_) {
    Guarded([&] { old->DoKillFocus(control); });
    if (!self || generation != focusGeneration_) return;
  }
  // The exit chain from the old control up to the container that holds
  // both, and the enter chain from there down to the new control.
  std::vector<TControlRef<TWinControl>> exits;
  // Moving from an edit in panel A to one in panel B exits the edit, then A, and enters B, then
  // the new edit. Within one panel, the panel itself gets neither message.
  for (TWinControl* w = old; w && w != this && !(control && w->ContainsControl(control)); w = w->Parent()) {
    exits.emplace_back(w);
  }
  std::vector<TControlRef<TWinControl>> enters;
  for (TWinControl* w = control; w && w != this && !(old && w->ContainsControl(old)); w = w->Parent()) {
    enters.emplace_back(w);
  }
  // Both pointers change before the first CM_EXIT, so handlers already see the new focus.
  focusedControl_ = control;
  activeControl_ = control;
  for (const auto& ref : exits) {
    if (TWinControl* w = ref.Get()) Guarded([&] { w->Perform(CM_EXIT); });
    if (!self || generation != focusGeneration_) return;
  }
  // Collected from the inside out, so it is walked backwards to enter the outer container first.
  for (auto it = enters.rbegin(); it != enters.rend(); ++it) {
    if (TWinControl* w = it->Get()) Guarded([&] { w->Perform(CM_ENTER); });
    if (!self || generation != focusGeneration_) return;
  }
}

TButton* TCustomForm::DefaultButton() const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  for (TWinControl* w : list) {
    if (auto* b = dynamic_cast<TButton*>(w); b && b->Default()) return b;
  }
  return nullptr;
}

TButton* TCustomForm::CancelButton() const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  for (TWinControl* w : list) {
    if (auto* b = dynamic_cast<TButton*>(w); b && b->Cancel()) return b;
  }
  return nullptr;
}

void TCustomForm::PressKey(TWord key, TShiftState shift, char32_t c) {
  Keystroke(focusedControl_ ? focusedControl_ : this, key, shift, c);
}

void TCustomForm::TypeText(StringView text) {
  TControlRef<TCustomForm> self(this);
  for (size_t i = 0; i < text.size() && self; ++i) {
    char32_t c = text[i];
    // Joins a surrogate pair into one character: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. A half without its partner is passed on as it stands.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // A CR LF pair counts as one press of Enter.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    TWord key = 0;
    TShiftState shift = 0;
    if (KeyOfChar(c, key, shift)) {
      PressKey(key, shift, c == '\n' ? U'\r' : c);
    } else {
      // A character no key produces is sent with key 0, so it causes no key-down or key-up.
      PressKey(0, 0, c);
    }
  }
}

void TCustomForm::Keystroke(TWinControl* target, TWord key, TShiftState shift, char32_t c) {
  const TKeyDownScope keysDown(key, shift);
  TControlRef<TCustomForm> self(this);
  TControlRef<TWinControl> targetRef(target);
  bool handled = false;
  if (key) {
    TInputEvent event;
    event.kind = TInputEventKind::KeyDown;
    event.target = target;
    event.key = key;
    event.shift = shift;
    FilterEvent(event);
    if (!self || !targetRef) return;
  }
  if (key) {
    // Shortcuts come before everything else the form does with the key; one that is handled
    // suppresses key-down and character, but not key-up.
    if (IsShortCut(key, shift)) {
      handled = true;
    } else {
      unsigned mask = 0;
      switch (key) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_ESCAPE: mask = DLGC_WANTALLKEYS; break;
        default: break;
      }
      // The form uses Tab, the arrows, Enter and Escape for itself unless the control's DialogCode
      // asks for them.
      if (mask && !(target->DialogCode() & mask) && DialogKey(key, shift)) handled = true;
    }
    if (!self) return;
    if (!handled && targetRef) {
      TWord k = key;
      // With keyPreview_ the form's own handler sees the key first. A handler that sets k to 0
      // stops the handlers after it, though the character below is still sent.
      if (keyPreview_ && target != this) TWinControl::KeyDown(k, shift);
      if (k && self && targetRef) target->KeyDown(k, shift);
      if (k && self && targetRef) target->DefaultKeyDown(k, shift);
    }
  }
  if (!self) return;
  if (!handled && targetRef) {
    // With Alt held no character is typed; the key's plain character is only offered as an
    // accelerator.
    if (key && (shift & ssAlt)) {
      char32_t plain = CharOfKey(key, shift & ~ssAlt);
      if (plain) DialogCharOf(plain);
    } else {
      // A character passed by the caller wins over the one worked out from the key.
      char32_t ch = c ? c : (key ? CharOfKey(key, shift) : 0);
      if (ch) {
        TInputEvent event;
        event.kind = TInputEventKind::Char;
        event.target = target;
        event.ch = ch;
        FilterEvent(event);
      }
      if (ch && self && targetRef) {
        // Controls that don't ask for characters let printable ones act as accelerators first;
        // only an unused one reaches the key-press handlers.
        bool accel = !(target->DialogCode() & DLGC_WANTCHARS) && ch >= 32 && DialogCharOf(ch);
        if (!accel && self && targetRef) {
          char32_t k = ch;
          if (keyPreview_ && target != this) TWinControl::KeyPress(k);
          if (k && self && targetRef) target->KeyPress(k);
          if (k && self && targetRef) target->DefaultKeyPress(k);
        }
      }
    }
  }
  if (!self || !key) return;
  // The key goes up where the focus is now.
  TWinControl* upTarget = focusedControl_ ? focusedControl_ : this;
  TControlRef<TWinControl> upRef(upTarget);
  TWord k = key;
  if (keyPreview_ && upTarget != this) TWinControl::KeyUp(k, shift);
  if (k && self && upRef) upTarget->KeyUp(k, shift);
  if (k && self && upRef) upTarget->DefaultKeyUp(k, shift);
}

bool TCustomForm::DialogCharOf(char32_t c) { return TWinControl::DialogChar(c); }

bool TCustomForm::DoShortCut(TWord key, TShiftState shift) {
  bool handled = false;
  if (OnShortCut) OnShortCut(key, shift, handled);
  return handled;
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu == menu_) return;
  // The free notification lets Notification clear menu_ when the menu is destroyed first; the old
  // menu's must go when another one is set.
  if (menu_) menu_->RemoveFreeNotification(this);
  menu_ = menu;
  if (menu_) menu_->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == menu_) menu_ = nullptr;
}

// The first taker wins: the form's OnShortCut, then the main menu, then the action lists the form
// owns directly, in component order.
bool TCustomForm::IsShortCut(TWord key, TShiftState shift) {
  if (DoShortCut(key, shift)) return true;
  if (menu_ && menu_->IsShortCut(key, shift)) return true;
  for (int i = 0; i < ComponentCount(); ++i) {
    if (auto* list = dynamic_cast<TActionList*>(Components(i)); list && list->IsShortCut(key, shift)) return true;
  }
  return false;
}

bool TCustomForm::DialogKey(TWord key, TShiftState shift) {
  if (!(shift & ssAlt)) {
    if (key == VK_TAB && !(shift & ssCtrl)) {
      // Shift reverses the direction. Tab counts as handled even if there is no other control to
      // go to.
      SelectNext(focusedControl_, !(shift & ssShift), true);
      return true;
    }
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
      TWinControl* current = focusedControl_;
      if (!current || !current->Parent()) return false;
      // Arrows stay among the controls of the same parent, right and down going forward, left and
      // up backward.
      TWinControl* next = current->Parent()->FindNextControl(current, key == VK_RIGHT || key == VK_DOWN, false, true);
      if (next) {
        next->SetFocus();
        // Arrows check the radio button they move to, as the dialog
        // manager does.
        if (auto* radio = dynamic_cast<TRadioButton*>(next); radio && radio->Focused()) radio->SetChecked(true);
      }
      return true;
    }
  }
  return TWinControl::DialogKey(key, shift);
}

// Resolves a dotted path one name at a time, each found control being the scope for the next:
// "Panel1.Edit1" looks for Edit1 within Panel1. An empty path or an empty part, as in "Panel1.",
// gives nullptr.
TControl* TCustomForm::FindControl(StringView path) const {
  TComponent* scope = const_cast<TCustomForm*>(this);
  TControl* found = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t dot = path.find(u'.', start);
    StringView name = path.substr(start, dot == StringView::npos ? StringView::npos : dot - start);
    found = name.empty() ? nullptr : FindInScope(scope, name);
    if (!found) return nullptr;
    if (dot == StringView::npos) break;
    scope = found;
    start = dot + 1;
  }
  return found;
}

void TCustomForm::DropFiles(const TStrings& files, TPoint at) {
  if (OnDropFiles) OnDropFiles(this, files, at);
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  // The caller presets the action, caHide in both close paths, so a form without a handler is
  // hidden.
  if (OnClose) OnClose(this, action);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

// ---- TFrame ----------------------------------------------------------------------------------

TFrame::TFrame(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 320, 240); }

}  // namespace qor

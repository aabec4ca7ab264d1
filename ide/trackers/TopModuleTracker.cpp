/*
 * Binds one module link to the file on top in the IDE's editor and passes the link's events on to
 * a list of observers. Opened, closing and activated files lead to QueueTopFile, which unbinds the
 * link and starts a one-shot timer; when it fires, OnSyncTimer binds the queued name. The link's
 * events then travel through ForEachObserver to the observers that are enabled. The concrete class
 * has to run Construct in its constructor and Teardown in its destructor, while its overrides are
 * in force. A process-wide pointer owns the current tracker and is how observers find it.
 */
#include "ide/trackers/TopModuleTracker.h"

#include <algorithm>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/Timers.h"
#include "ide/bridge/OtaNotifications.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

TTopModuleTracker*& ProcessTracker() {
  static TTopModuleTracker* tracker = nullptr;
  return tracker;
}

}  // namespace

TTopModuleTracker* TopModuleTracker() { return ProcessTracker(); }

// The old tracker is freed before the new one is stored. Observers listed with the old one are not
// carried over; they would have to be added to the new one with AddObserver.
void SetTopModuleTracker(std::unique_ptr<TTopModuleTracker> tracker) {
  FreeTopModuleTracker();
  ProcessTracker() = tracker.release();
}

void FreeTopModuleTracker() {
  // The destructor clears the variable.
  delete ProcessTracker();
  ProcessTracker() = nullptr;
}

// ---- TTopModuleObserver ----------------------------------------------------------------

TTopModuleObserver::TTopModuleObserver(TComponent* owner) : TComponent(owner) {
  if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->AddObserver(this);
}

// An observer may outlive the tracker: Teardown clears the process pointer first, so the lookup
// here gives nullptr and no freed list is touched.
TTopModuleObserver::~TTopModuleObserver() {
  Enabled = false;
  if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->RemoveObserver(this);
}

// The observer stays registered and keeps getting events; only its place in the list changes.
// Removal happens in the destructor.
void TTopModuleObserver::Unregister() {
  if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->MoveObserverFirst(this);
}

// ---- TTopModuleTracker ----------------------------------------------------------------

TTopModuleTracker::TTopModuleTracker() = default;

TTopModuleTracker::~TTopModuleTracker() { Teardown(); }

// The order matters. The timer and the link come before Initialize, because the notifications
// wired there lead to QueueTopFile, which uses both. OptionsChanged comes last and is called
// directly, so that the timer has its interval without waiting for a first change of the options.
void TTopModuleTracker::Construct() {
  syncTimer_ = std::make_unique<TOneShotTimer>(nullptr);
  syncTimer_->OnTimer = [this](TObject*) { OnSyncTimer(); };
  link_ = CreateModuleLink();
  Initialize();
  AttachLink();
  optionsObserver_ = std::make_unique<TRavonOptionsObserver>();
  optionsObserver_->OnChange = [this](TRavonOptionsObserver*, TRavonChanges changes) { OptionsChanged(changes); };
  OptionsChanged(kAllTrackerChanges);
}

// Runs twice for a concrete tracker, once from its own destructor and again from the base
// destructor; tornDown_ makes the second run do nothing.
void TTopModuleTracker::Teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  if (ProcessTracker() == this) ProcessTracker() = nullptr;
  // The observers go first, then the link's handlers, and only then is the link detached, so
  // nothing that the detaching sets off reaches an observer or comes back into this half-closed
  // tracker.
  observers_.clear();
  if (link_) {
    DetachLink();
    if (syncTimer_) syncTimer_->SetEnabled(false);
    link_->Detach();
  }
  if (window_ != 0) {
    DeallocateHWnd(window_);
    window_ = 0;
  }
  // Users go before what they use: the options observer's handler sets the timer's interval, and
  // the timer's handler binds the link.
  optionsObserver_.reset();
  syncTimer_.reset();
  link_.reset();
}

void TTopModuleTracker::AddObserver(TTopModuleObserver* observer) {
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void TTopModuleTracker::RemoveObserver(TTopModuleObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TTopModuleTracker::MoveObserverFirst(TTopModuleObserver* observer) {
  const auto it = std::find(observers_.begin(), observers_.end(), observer);
  // Rotating just the range up to the observer keeps the others in their order: A, B, C, D with C
  // moved gives C, A, B, D.
  if (it != observers_.end()) std::rotate(observers_.begin(), it, it + 1);
}

void TTopModuleTracker::ForEachObserver(const std::function<void(TTopModuleObserver&)>& f) {
  // A copy: a handler may add or remove observers.
  const std::vector<TTopModuleObserver*> observers = observers_;
  for (TTopModuleObserver* observer : observers) {
    // The copied pointer is looked up in the live list before it is dereferenced, since an earlier
    // handler may have destroyed that observer. One added during the loop is not in the copy and
    // hears only later events.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    if (observer->Enabled) f(*observer);
  }
}

// Only the answer is replaced, not the field. CheckLanguageChange compares the raw field, so the
// first Pascal module bound still raises OnLanguageChanged although this method answered Pascal
// before.
TSourceLanguageKind TTopModuleTracker::GetLanguageKind() const {
  return languageKind_ == TSourceLanguageKind::lanUndefined ? TSourceLanguageKind::lanPascal : languageKind_;
}

void TTopModuleTracker::QueueTopFile(const String& fileName) {
  if (fileName.empty()) {
    syncTimer_->SetEnabled(false);
    pendingFileName_.clear();
    link_->BindFile(String());
    return;
  }
  // The comparison is with the bound name, not the queued one. Once another file is queued the
  // link is unbound, so going back to the earlier file passes this test and is queued like any
  // other.
  if (SameText(fileName, link_->GetFileName())) return;
  // Repeated calls for one name must not push the bind back. With a delay of 500 ms and B queued
  // at 0, B again at 300 still binds at 500, while C at 300 restarts the countdown and binds at
  // 800.
  if (fileName != pendingFileName_) {
    syncTimer_->SetEnabled(false);
    syncTimer_->SetEnabled(true);
  }
  pendingFileName_ = fileName;
  link_->BindFile(String());
}

void TTopModuleTracker::OnSyncTimer() {
  syncTimer_->SetEnabled(false);
  // The queue is emptied before the bind, so a name queued while the bind runs is not wiped
  // afterwards, and the same name queued later counts as a change and starts the timer.
  const String fileName = std::exchange(pendingFileName_, String());
  link_->BindFile(fileName);
}

void TTopModuleTracker::CheckTopModule() {
  QueueTopFile(GetTopFileName());
  // A running timer means that a name is waiting, whether queued just now or earlier, so it is
  // bound without the rest of the delay. With the top file already bound and nothing queued there
  // is nothing to do.
  if (syncTimer_->Enabled()) OnSyncTimer();
}

// Replaces whatever name was queued and stops its timer through OnSyncTimer, so an older switch
// cannot fire later and undo this one.
void TTopModuleTracker::SetTopFile(const String& fileName) {
  pendingFileName_ = fileName;
  OnSyncTimer();
  ForEachObserver([&](TTopModuleObserver& o) {
    if (o.OnTopFileSet) o.OnTopFileSet(o, fileName);
  });
}

void TTopModuleTracker::OptionsChanged(TRavonChanges changes) {
  if ((changes & ChangeBit(mcSynchronization)) == 0) return;
  const TRavonOptions& options = RavonOptions();
  const auto delay = static_cast<std::uint32_t>(options.GeneralSyncDelay());
  if (syncTimer_->Interval() != delay) syncTimer_->SetInterval(delay);
  SetModuleCacheSettleDelay(static_cast<std::uint32_t>(options.ModifiedSyncDelay()));
}

void TTopModuleTracker::CheckLanguageChange() {
  // While the link is unbound the last language is kept. A switch between two Pascal files
  // therefore raises no language event, in spite of the unbound time between them.
  if (link_->GetModuleId() == 0) return;
  const TSourceLanguageKind kind = link_->GetModuleItem()->GetLanguageKind();
  if (kind == languageKind_) return;
  // Stored before the observers are told, so a handler that calls GetLanguageKind gets the new
  // language.
  languageKind_ = kind;
  ForEachObserver([](TTopModuleObserver& o) {
    if (o.OnLanguageChanged) o.OnLanguageChanged(o);
  });
}

HWND TTopModuleTracker::GetWindowHandle() {
  if (window_ == 0) window_ = AllocateHWnd([this](TMessage& message) { WndProc(message); });
  return window_;
}

void TTopModuleTracker::WndProc(TMessage& message) {
  if (message.Msg < kTrackerFirstMessage || message.Msg > kTrackerLastMessage) {
    message.Result = 0;
    return;
  }
  // An exception must not leave through the window procedure into the system code that called it.
  try {
    HandleMessage(message);
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void TTopModuleTracker::AttachLink() {
  using TEvent = TTopModuleObserver::TObserverEvent TTopModuleObserver::*;
  // Takes a pointer to one of the observer's event members and returns a link handler that fires
  // this member on each enabled observer that has it assigned.
  const auto relay = [this](TEvent event) {
    return [this, event](TQorModuleLink&) {
      ForEachObserver([event](TTopModuleObserver& o) {
        if (o.*event) (o.*event)(o);
      });
    };
  };
  link_->OnBeginEdit = relay(&TTopModuleObserver::OnBeginEdit);
  link_->OnEditReset = relay(&TTopModuleObserver::OnEditReset);
  // The observers hear of the change itself first and of a new language after it; OnModuleSwitched
  // below keeps the same order.
  link_->OnChange = [this, changed = relay(&TTopModuleObserver::OnModuleChanged)](TQorModuleLink& link) {
    changed(link);
    CheckLanguageChange();
  };
  link_->OnEndEdit = relay(&TTopModuleObserver::OnEndEdit);
  link_->OnModuleSwitched = [this, switched = relay(&TTopModuleObserver::OnModuleSwitched)](TQorModuleLink& link) {
    switched(link);
    CheckLanguageChange();
  };
  link_->OnModuleSwitching = relay(&TTopModuleObserver::OnModuleSwitching);
  link_->OnFileShown = [this](TQorModuleLink&, const String& fileName) { SetTopFile(fileName); };
  link_->OnStateChanged = [this](TQorModuleLink&, TModuleState state) {
    ForEachObserver([state](TTopModuleObserver& o) {
      if (o.OnStateChanged) o.OnStateChanged(o, state);
    });
  };
}

// Mirrors AttachLink: its handlers hold a pointer to this tracker, so a handler added there needs
// its line here as well.
void TTopModuleTracker::DetachLink() {
  link_->OnBeginEdit = nullptr;
  link_->OnEditReset = nullptr;
  link_->OnChange = nullptr;
  link_->OnEndEdit = nullptr;
  link_->OnModuleSwitched = nullptr;
  link_->OnModuleSwitching = nullptr;
  link_->OnFileShown = nullptr;
  link_->OnStateChanged = nullptr;
}

// ---- TDelphiTopModuleTracker ----------------------------------------------------------------

TDelphiTopModuleTracker::TDelphiTopModuleTracker() { Construct(); }

// The notification handlers use the link, the timer and the window, so they are cut off before
// Teardown frees these.
TDelphiTopModuleTracker::~TDelphiTopModuleTracker() {
  DetachNotifications();
  notifications_.reset();
  Teardown();
}

// DelphiLink casts the link statically to TDelphiModuleLink, so an override that creates another
// type would break that cast.
std::unique_ptr<TQorModuleLink> TDelphiTopModuleTracker::CreateModuleLink() {
  return std::make_unique<TDelphiModuleLink>();
}

String TDelphiTopModuleTracker::GetTopFileName() {
  const auto buffer = ToolsAPIUtils().GetTopEditBuffer();
  return buffer ? buffer->GetFileName() : String();
}

void TDelphiTopModuleTracker::Initialize() {
  TTopModuleTracker::Initialize();
  notifications_ = std::make_unique<TOTANotifications>();
  WireNotifications();
}

void TDelphiTopModuleTracker::WireNotifications() {
  notifications_->OnFileNotification = [this](TOTAFileNotification code, const String& fileName, bool& cancel) {
    FileNotification(code, fileName, cancel);
  };
  notifications_->OnModuleModified = [this](IOTAModule* module) { ModuleModified(module); };
  notifications_->OnModuleSaved = [this](IOTAModule* module) { ModuleSaved(module); };
  notifications_->OnViewActivated = [this](const std::shared_ptr<IOTAEditView>& view) { ViewActivated(view); };
  notifications_->OnViewNotification = [this](const std::shared_ptr<IOTAEditView>& view, TOperation operation) {
    ViewInsertedRemoved(view, operation);
  };
}

void TDelphiTopModuleTracker::DetachNotifications() {
  if (!notifications_) return;
  notifications_->OnFileNotification = nullptr;
  notifications_->OnModuleModified = nullptr;
  notifications_->OnModuleSaved = nullptr;
  notifications_->OnViewActivated = nullptr;
  notifications_->OnViewNotification = nullptr;
}

// An opened file need not be the one on top, so the top buffer is asked for instead of using
// fileName. A closing file matters only when it is the bound one. The cancel flag is left
// untouched.
void TDelphiTopModuleTracker::FileNotification(TOTAFileNotification code, const String& fileName, bool&) {
  if (code == kFileOpened) {
    TrackBuffer(ToolsAPIUtils().GetTopEditBuffer());
  } else if (code == kFileClosing) {
    if (SameText(fileName, GetModuleLink().GetFileName())) QueueTopFile(String());
  }
}

void TDelphiTopModuleTracker::TrackBuffer(const std::shared_ptr<IOTAEditBuffer>& buffer) {
  QueueTopFile(buffer ? buffer->GetFileName() : String());
}

// Observers hear of each activation, even when the view shows the file already bound and the queue
// does not change.
void TDelphiTopModuleTracker::ViewActivated(const std::shared_ptr<IOTAEditView>& view) {
  TrackBuffer(view ? view->GetBuffer() : nullptr);
  ForEachObserver([](TTopModuleObserver& o) {
    if (o.OnViewActivated) o.OnViewActivated(o);
  });
}

// Posted instead of handled here, so the check runs later from the message loop and looks at the
// views as they are by then.
void TDelphiTopModuleTracker::ViewInsertedRemoved(const std::shared_ptr<IOTAEditView>& view, TOperation operation) {
  if (operation == opInsert) {
    if (view) PostMessage(GetWindowHandle(), kTrackerViewInserted);
  } else if (operation == opRemove) {
    PostMessage(GetWindowHandle(), kTrackerViewRemoved, 0);
  }
}

// For App.bdsproj the answer is App.dpr without asking for a buffer, so project events compare
// equal to the project source that the link is bound to.
String TDelphiTopModuleTracker::ModuleFileName(IOTAModule& module) {
  const String fileName = module.GetFileName();
  if (SameText(ExtractFileExt(fileName), u".bdsproj")) return ChangeFileExt(fileName, u".dpr");
  // A handle that does not own the module, for the routines that take one.
  const std::shared_ptr<IOTAModule> handle(std::shared_ptr<IOTAModule>(), &module);
  return ToolsAPIUtils().GetBufferFileName(handle);
}

void TDelphiTopModuleTracker::ModuleSaved(IOTAModule* module) {
  if (module == nullptr) return;
  if (SameText(ModuleFileName(*module), GetModuleLink().GetFileName())) GetModuleLink().UpdateModule();
}

void TDelphiTopModuleTracker::ModuleModified(IOTAModule* module) {
  if (module == nullptr) return;
  const String fileName = ModuleFileName(*module);
  // Built on an empty shared_ptr, the handle neither counts nor deletes; it is valid only as long
  // as the IDE keeps the module, so it must not be stored.
  const std::shared_ptr<IOTAModule> handle(std::shared_ptr<IOTAModule>(), module);
  const auto buffer = Supports<IOTAEditBuffer>(ToolsAPIUtils().FindSourceEditor(handle));
  const auto view = buffer ? buffer->GetTopView() : nullptr;
  if (!view || !OnLastEditPosition) return;
  OnLastEditPosition(fileName, view->GetTopPos().Line - 1, view->GetCursorPos().Line - 1);
}

void TDelphiTopModuleTracker::HandleMessage(TMessage& message) {
  switch (message.Msg) {
    case kTrackerViewRemoved:
      // Losing one view of several is no reason to unbind; only when no edit view is left does the
      // empty name drop the link's file.
      if (!ToolsAPIUtils().GetTopEditView()) QueueTopFile(String());
      break;
    case kTrackerViewInserted: {
      message.Result = 1;
      const auto& options = IDEIntegrationOptions();
      if (options && options->GetUnElideMode() == 1) {
        if (const auto view = ToolsAPIUtils().GetTopEditView()) ToolsAPIUtils().UnElideAll(view.get());
      }
      break;
    }
    default: break;
  }
}

}  // namespace qor

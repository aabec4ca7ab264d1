// The top-module tracker: keeps the IDE's module link bound to the module of
// the active source editor, and tells its observers of the link's events.
//
//   TTopModuleTracker        the IDE-neutral tracker: the link, the sync
//                            timer that debounces switches, the observers,
//                            a hidden window for deferred checks
//   TDelphiTopModuleTracker  the tracker over the IDE's notifications
//   TTopModuleObserver       a component that hears the tracker's events
//                            while it is enabled
//
// Switching (QueueTopFile): another file unbinds the link at once and binds
// it GeneralSyncDelay later; the timer restarts only when the queued name
// changes (exact comparison), so B then A again within the delay binds A
// once, one delay after the return to A. The bound file (ignoring case)
// changes nothing. An empty name unbinds and drops the queued one.
//
// The options: on every change of the synchronization group the timer's
// interval follows GeneralSyncDelay (from the next switch on) and the module
// cache's settle delay follows ModifiedSyncDelay.
//
// One tracker exists in the process (TopModuleTracker()); observers created
// while it exists register with it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/cache/ModuleCache.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/os/MainLoop.h"
#include "platform/ota/OtaEditor.h"
#include "platform/ota/OtaModules.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TOneShotTimer;
class TOTANotifications;

// The messages the tracker posts to its own window.
inline constexpr UINT kTrackerViewRemoved = 1025;
inline constexpr UINT kTrackerViewInserted = 1027;
// The range its window handles itself.
inline constexpr UINT kTrackerFirstMessage = 1024;
inline constexpr UINT kTrackerLastMessage = 1034;
// Every change group but mcRefreshGUI: the set the options are applied with
// at creation.
inline constexpr TRavonChanges kAllTrackerChanges = 15871;

class TTopModuleObserver : public TComponent {
 public:
  using TObserverEvent = std::function<void(TTopModuleObserver& sender)>;

  // Registers with the process's tracker when there is one.
  explicit TTopModuleObserver(TComponent* owner = nullptr);
  // Disabled, then removed from the process's tracker.
  ~TTopModuleObserver() override;
  // Asks the process's tracker to tell this observer first.
  void Unregister();

  bool Enabled = true;
  TObserverEvent OnBeginEdit;
  TObserverEvent OnEditReset;
  TObserverEvent OnModuleChanged;
  TObserverEvent OnViewActivated;
  TObserverEvent OnEndEdit;
  TObserverEvent OnLanguageChanged;
  TObserverEvent OnModuleSwitched;
  TObserverEvent OnModuleSwitching;
  std::function<void(TTopModuleObserver& sender, const String& fileName)> OnTopFileSet;
  std::function<void(TTopModuleObserver& sender, TModuleState state)> OnStateChanged;
};

class TTopModuleTracker : public TObject {
 public:
  ~TTopModuleTracker() override;
  TTopModuleTracker(const TTopModuleTracker&) = delete;
  TTopModuleTracker& operator=(const TTopModuleTracker&) = delete;

  TQorModuleLink& GetModuleLink() const { return *link_; }

  // ---- observers (told in list order)
  // Appends it unless listed.
  void AddObserver(TTopModuleObserver* observer);
  void RemoveObserver(TTopModuleObserver* observer);
  // A listed observer moves to the front.
  void MoveObserverFirst(TTopModuleObserver* observer);
  const std::vector<TTopModuleObserver*>& Observers() const { return observers_; }

  // The language of the bound module at the last check (undefined reads as
  // Pascal).
  TSourceLanguageKind GetLanguageKind() const;

  // ---- switching (see the header comment)
  void QueueTopFile(const String& fileName);
  // The timer stopped, the queued name bound.
  void OnSyncTimer();
  // QueueTopFile(GetTopFileName), and a queued name bound at once.
  void CheckTopModule();
  // The name bound at once, then every observer's OnTopFileSet.
  void SetTopFile(const String& fileName);
  const String& PendingFileName() const { return pendingFileName_; }
  TOneShotTimer& SyncTimer() const { return *syncTimer_; }

  // Only for a set holding mcSynchronization: the delays from the options.
  void OptionsChanged(TRavonChanges changes);
  // Bound and its language changed: stored, every observer's
  // OnLanguageChanged.
  void CheckLanguageChange();

  // Created on first use.
  HWND GetWindowHandle();

 protected:
  TTopModuleTracker();
  // The timer, the link (CreateModuleLink), Initialize, the link's events,
  // the options observer and OptionsChanged(kAllTrackerChanges). Once, from
  // the concrete class's constructor.
  void Construct();
  // See the destructor's order. Idempotent; from the concrete class's
  // destructor.
  void Teardown();

  virtual std::unique_ptr<TQorModuleLink> CreateModuleLink() = 0;
  virtual String GetTopFileName() = 0;
  virtual void Initialize() {}
  // 1024 .. 1034 go to HandleMessage (an exception there goes to the
  // application's handler); the rest answer 0.
  virtual void WndProc(TMessage& message);
  virtual void HandleMessage(TMessage&) {}

  // Calls f for every enabled observer, in list order (an observer removed
  // meanwhile is skipped).
  void ForEachObserver(const std::function<void(TTopModuleObserver&)>& f);

 private:
  void AttachLink();
  void DetachLink();

  TSourceLanguageKind languageKind_ = TSourceLanguageKind::lanUndefined;
  std::unique_ptr<TOneShotTimer> syncTimer_;
  HWND window_ = 0;
  std::unique_ptr<TRavonOptionsObserver> optionsObserver_;
  std::unique_ptr<TQorModuleLink> link_;
  std::vector<TTopModuleObserver*> observers_;
  String pendingFileName_;
  bool tornDown_ = false;
};

class TDelphiTopModuleTracker : public TTopModuleTracker {
 public:
  TDelphiTopModuleTracker();
  ~TDelphiTopModuleTracker() override;

  TDelphiModuleLink& DelphiLink() const { return static_cast<TDelphiModuleLink&>(GetModuleLink()); }
  TOTANotifications* Notifications() const { return notifications_.get(); }

  // The last editing position of a modified module (0-based top row and
  // caret line), for the navigation history.
  std::function<void(const String& fileName, int topLine, int caretLine)> OnLastEditPosition;

  // ---- the IDE's notifications
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel);
  void TrackBuffer(const std::shared_ptr<IOTAEditBuffer>& buffer);
  void ViewActivated(const std::shared_ptr<IOTAEditView>& view);
  void ViewInsertedRemoved(const std::shared_ptr<IOTAEditView>& view, TOperation operation);
  void ModuleSaved(IOTAModule* module);
  void ModuleModified(IOTAModule* module);

  // ".bdsproj" as ".dpr"; any other name as the file of its source buffer.
  static String ModuleFileName(IOTAModule& module);

 protected:
  std::unique_ptr<TQorModuleLink> CreateModuleLink() override;
  // The IDE's top edit buffer's file; '' when none.
  String GetTopFileName() override;
  // The notifications, wired.
  void Initialize() override;
  void HandleMessage(TMessage& message) override;

 private:
  void WireNotifications();
  void DetachNotifications();

  std::unique_ptr<TOTANotifications> notifications_;
};

// The process's tracker; nullptr when none.
TTopModuleTracker* TopModuleTracker();
// Sets the process's tracker (owned from then on; a tracker that is
// destroyed clears it).
void SetTopModuleTracker(std::unique_ptr<TTopModuleTracker> tracker);
// Frees the process's tracker when there is one.
void FreeTopModuleTracker();

}  // namespace qor

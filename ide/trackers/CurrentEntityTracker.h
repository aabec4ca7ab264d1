// The current-entity tracker: follows the code item at the caret of the top
// module (the top-module tracker's link) and tells its observers.
//
//   TCurrentEntityTracker   evaluates the entity at the caret into a record
//                           20 ms after the module changed or a view was
//                           activated, and every EntityTrackInterval ms
//                           while a file is open
//   TCurrentEntityObserver  a component that hears the tracker while it is
//                           enabled
//   TMethodSampler          adds a routine the user stays in to the
//                           navigation history, once per stay
//   THistoryNavigator       the navigation history's capture and navigate
//                           operations over the top link's editor
//
// The record (TCurrentEntityInfo): status 0 no file, 1 the module is not up
// to date or the caret cannot be read, 2 an entity was found. The path holds
// the names from the innermost item outward joined by ">>"; the qualified
// name the names from the outermost item inward joined by ".", a routine's
// signature text and a property's index signature appended at the end when
// met, and "|" after a routine implementation linked to its declaration. Such
// an implementation is named (and signed) as its declaration, and the walk
// goes on from the declaration, so a declaration and its implementation
// differ only by that "|", also where the two spell a name or a parameter
// type in another case. The walk ends after the module,
// or before it at a namespace, enumeration or class-like type of the module.
//
// Observers hear OnEntityChanged when the status or the qualified name
// changed (or an update was forced), and OnEntityUpdated after every
// evaluation.
//
// The item of the record points into the bound module's model as it was at
// the evaluation. Observers get it during the notification, where it is
// valid; afterwards Info() and CurrentItem() hand it out only while that very
// model is still the entry's current one and the entry is up to date (the
// tracker keeps a weak reference to the model), else as none.
//
// One tracker exists in the process (CurrentEntityTracker()); it clears the
// variable when it is destroyed. Main thread only; both timers fire there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "explorer/navigation/NavigationHistory.h"
#include "ide/settings/RavonOptions.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TCurrentEntityObserver;
class TIntervalTimer;
class TModuleItem;
class TOneShotTimer;
class TQorModuleLink;
class TTopModuleObserver;

inline constexpr std::uint8_t kEntityNoFile = 0;
inline constexpr std::uint8_t kEntityNotReady = 1;
inline constexpr std::uint8_t kEntityFound = 2;

// The settle delay after a change or an activated view.
inline constexpr std::uint32_t kEntitySettleDelay = 20;

struct TCurrentEntityInfo {
  String FileName;
  std::uint8_t Status = kEntityNoFile;
  int Line = 0;
  int CharIndex = 0;
  String Path;
  String QualifiedName;
  TCodeItem* Item = nullptr;  // not owned
};

// The path and qualified name of item (see the header comment); item must
// not be nullptr.
void DescribeEntity(TCodeItem* item, String& path, String& qualifiedName);

class TCurrentEntityTracker : public TObject {
 public:
  // Observes the process's top-module tracker and takes its link (none when
  // there is no top-module tracker: Update then does nothing).
  TCurrentEntityTracker();
  ~TCurrentEntityTracker() override;
  TCurrentEntityTracker(const TCurrentEntityTracker&) = delete;
  TCurrentEntityTracker& operator=(const TCurrentEntityTracker&) = delete;

  // Appends it unless listed.
  void AddObserver(TCurrentEntityObserver* observer);
  void RemoveObserver(TCurrentEntityObserver* observer);

  // The next evaluation notifies; then Update.
  void ForceUpdate();
  // Without a synchronizer of the link's module editor nothing; else the
  // settle timer stopped, Evaluate, the observers told; the interval timer
  // runs while a file is open.
  void Update();
  // The record filled from the link (see the header comment).
  void Evaluate();
  // Nothing while the link switches modules; else ForceUpdate.
  void OnSettleTimer();
  // The last reported name forgotten, then ForceUpdate.
  void ModuleSwitched();
  // With mcSynchronization: the interval timer's interval := EntityTrackInterval.
  void OptionsChanged(TRavonChanges changes);

  // The record of the last evaluation, its item cleared when the model it
  // came from is no longer current (see the header comment).
  TCurrentEntityInfo Info() const;
  TCodeItem* CurrentItem() const;
  const String& LastQualifiedName() const { return lastQualifiedName_; }
  // The link taken at creation while its top-module tracker is the
  // process's one, else nullptr.
  TQorModuleLink* ModuleLink() const { return LiveLink(); }
  TOneShotTimer& SettleTimer() const { return *settleTimer_; }
  TIntervalTimer& IntervalTimer() const { return *intervalTimer_; }

 private:
  void ForEachObserver(const std::function<void(TCurrentEntityObserver&)>& f);
  bool ModelIsCurrent() const;
  TQorModuleLink* LiveLink() const;

  String lastQualifiedName_;
  std::unique_ptr<TOneShotTimer> settleTimer_;
  TCurrentEntityInfo info_;
  bool force_ = false;
  std::unique_ptr<TRavonOptionsObserver> optionsObserver_;
  TQorModuleLink* link_ = nullptr;
  std::vector<TCurrentEntityObserver*> observers_;
  std::unique_ptr<TIntervalTimer> intervalTimer_;
  std::unique_ptr<TTopModuleObserver> topModuleObserver_;
  // The model the record's item lives in.
  std::weak_ptr<TModuleItem> model_;
};

// The process's tracker; nullptr when none.
TCurrentEntityTracker* CurrentEntityTracker();
// Sets the process's tracker (owned from then on; a tracker that is
// destroyed clears it). A tracker set before is freed.
void SetCurrentEntityTracker(std::unique_ptr<TCurrentEntityTracker> tracker);
// Frees the process's tracker when there is one.
void FreeCurrentEntityTracker();

class TCurrentEntityObserver : public TComponent {
 public:
  using TEntityEvent = std::function<void(TCurrentEntityObserver& sender, TCurrentEntityInfo& info)>;

  // Enabled, and registered with the process's tracker when there is one.
  explicit TCurrentEntityObserver(TComponent* owner = nullptr);
  // Disabled, then removed from the process's tracker.
  ~TCurrentEntityObserver() override;

  bool Enabled = true;
  TEntityEvent OnEntityChanged;
  TEntityEvent OnEntityUpdated;
};

class TMethodSampler : public TComponent {
 public:
  explicit TMethodSampler(TComponent* owner = nullptr);
  ~TMethodSampler() override;

  // On every update: a routine the record has stayed on for the history
  // options' SamplingThreshold seconds is added to the history once per
  // stay (when AddSampledMethods is on). The time is the 32-bit millisecond
  // tick count, compared by unsigned difference, so its wrap does not
  // matter.
  void Sample(const TCurrentEntityInfo& info);

  TCurrentEntityObserver& Observer() const { return *observer_; }
  const String& LastName() const { return lastName_; }
  bool Sampled() const { return sampled_; }

 protected:
  // The history manager's AddCaptured.
  [[nodiscard]] virtual bool AddCaptured(const TCurrentItemCaptureData& data);

 private:
  std::unique_ptr<TCurrentEntityObserver> observer_;
  String lastName_;
  std::uint32_t startTick_ = 0;
  bool sampled_ = false;
};

class THistoryNavigator : public TComponent {
 public:
  // The history manager's OnNavigate := Navigate, OnCapture := Capture.
  explicit THistoryNavigator(TComponent* owner = nullptr);
  // Both cleared.
  ~THistoryNavigator() override;

  // The current position of the top link's editor: flushed, the caret, the
  // entity at the caret and the editor's file.
  void Capture(TCurrentItemCaptureData& data);
  // Shows the entry in the top link's editor: its file opened when it is
  // another one (nothing more when that fails), the caret on its line with
  // the top line at most 40 lines above; the last editing position gets the
  // focus, any other entry becomes the history's newest.
  void Navigate(TQorHistoryItem& entry);

  // The top line GotoPosAndTop gets for a stored top line (negative: none).
  static int TopLineFor(int line, int storedTopLine);
};

}  // namespace qor

/*
 * Turns the caret position in the top module's editor into a record of the code item there, and
 * uses that record for observers, for sampling and for the navigation history. Timer and
 * top-module events all lead to Update, which evaluates, decides whether something changed, and
 * then notifies. Observers register themselves when they are constructed, so a tracker must be set
 * before an observer is created for that observer to hear it. The record's item is a raw pointer;
 * a weak reference to its model is stored with it and checked before the item is handed out later.
 */
#include "ide/trackers/CurrentEntityTracker.h"

#include <algorithm>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/Timers.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Returned by reference so that callers can both read and replace the pointer. Nothing deletes the
// tracker at program exit unless FreeCurrentEntityTracker is called.
TCurrentEntityTracker*& ProcessTracker() {
  static TCurrentEntityTracker* tracker = nullptr;
  return tracker;
}

// An owner chain longer than this is broken; the walk stops there.
constexpr int kMaxEntityDepth = 1000;

// The text an item adds to the path and the qualified name.
String EntityText(const TCodeItem& item) {
  switch (item.Kind()) {
    case ckUses: return CodeItemKindDisplayName(ckUses);
    case ckVisibility: return item.GetDeclaration();
    case ckVariantSection: return u"variant section";
    // An unnamed item yields an empty text, and DescribeEntity then leaves it out of both strings.
    default: return String(item.Name());
  }
}

}  // namespace

TCurrentEntityTracker* CurrentEntityTracker() { return ProcessTracker(); }

void SetCurrentEntityTracker(std::unique_ptr<TCurrentEntityTracker> tracker) {
  // The new tracker already exists while the old one is destroyed, and the old one's observers are
  // not carried over to it.
  FreeCurrentEntityTracker();
  ProcessTracker() = tracker.release();
}

void FreeCurrentEntityTracker() {
  // The destructor clears the variable.
  delete ProcessTracker();
  ProcessTracker() = nullptr;
}

// Builds both strings while walking from the item to its owners. For a method Run with signature
// text (x) directly in a top-level class TFoo, the first pass gives Run and Run(x), the second
// Run>>TFoo and TFoo.Run(x). Started from the linked implementation, the same walk gives
// TFoo.Run(x)| because the mark is added before the class is put in front.
void DescribeEntity(TCodeItem* item, String& path, String& qualifiedName) {
  path.clear();
  qualifiedName.clear();
  bool first = true;
  for (int depth = 0; item != nullptr && depth < kMaxEntityDepth; ++depth) {
    auto* proc = dynamic_cast<TProcItem*>(item);
    // An implementation linked to its declaration is named as the
    // declaration is (the language may let the two spell a name or a type
    // differently), then marked.
    TProcItem* decl = proc != nullptr && proc->DeclRef() != proc ? proc->DeclRef() : nullptr;
    TCodeItem* named = decl != nullptr ? decl : item;
    const String text = EntityText(*named);
    if (!text.empty()) {
      if (first) {
        path = text;
        qualifiedName = text;
        first = false;
      } else {
        path += u">>" + text;
        qualifiedName = text + u"." + qualifiedName;
      }
      if (auto* routine = dynamic_cast<TProcItem*>(named)) {
        // Appended to the whole string built so far, not to the routine's own name: for a local v
        // in Run the result is Run.v followed by Run's signature.
        qualifiedName += routine->GetSignatureText();
      } else if (auto* property = dynamic_cast<TPropertyItem*>(named)) {
        qualifiedName += property->GetIndexSignature();
      }
    }
    const TCodeItemKind kind = item->Kind();
    if (kind == ckModule) break;
    if (decl != nullptr) {
      // The walk goes on from the declaration.
      qualifiedName += u"|";
      item = decl;
    }
    TCodeItem* owner = item->GetOwnerItem();
    // A class nested in another class has that class as its owner, so the walk goes on and names
    // the outer one too. A routine directly in the module does not match either and gets the
    // module's name in front.
    if ((kind == ckNameSpace || kind == ckEnum || IsClassLikeKind(kind)) && owner != nullptr &&
        owner->Kind() == ckModule) {
      break;
    }
    item = owner;
  }
}

// ---- TCurrentEntityTracker ----------------------------------------------------------------

TCurrentEntityTracker::TCurrentEntityTracker() {
  settleTimer_ = std::make_unique<TOneShotTimer>(nullptr);
  settleTimer_->SetInterval(kEntitySettleDelay);
  settleTimer_->OnTimer = [this](TObject*) { OnSettleTimer(); };
  topModuleObserver_ = std::make_unique<TTopModuleObserver>();
  // A changed module is evaluated within this call, while an activated view only enables the
  // timer.
  topModuleObserver_->OnModuleChanged = [this](TTopModuleObserver&) { OnSettleTimer(); };
  topModuleObserver_->OnViewActivated = [this](TTopModuleObserver&) { settleTimer_->SetEnabled(true); };
  topModuleObserver_->OnModuleSwitched = [this](TTopModuleObserver&) { ModuleSwitched(); };
  if (TTopModuleTracker* top = TopModuleTracker()) link_ = &top->GetModuleLink();
  intervalTimer_ = std::make_unique<TIntervalTimer>(nullptr);
  intervalTimer_->OnTimer = [this](TObject*) { Update(); };
  optionsObserver_ = std::make_unique<TRavonOptionsObserver>();
  optionsObserver_->OnChange = [this](TRavonOptionsObserver*, TRavonChanges changes) { OptionsChanged(changes); };
  OptionsChanged(kAllTrackerChanges);
}

TCurrentEntityTracker::~TCurrentEntityTracker() {
  settleTimer_.reset();
  // Cleared before the remaining members go, so that code run by their destruction finds no
  // tracker. The test matters when another tracker has been set meanwhile.
  if (ProcessTracker() == this) ProcessTracker() = nullptr;
  observers_.clear();
  optionsObserver_.reset();
  intervalTimer_.reset();
  topModuleObserver_.reset();
}

void TCurrentEntityTracker::AddObserver(TCurrentEntityObserver* observer) {
  // An observer listed twice would hear each event twice.
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void TCurrentEntityTracker::RemoveObserver(TCurrentEntityObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TCurrentEntityTracker::ForEachObserver(const std::function<void(TCurrentEntityObserver&)>& f) {
  // A copy: a handler may add or remove observers.
  const std::vector<TCurrentEntityObserver*> observers = observers_;
  for (TCurrentEntityObserver* observer : observers) {
    // An earlier handler may have removed and destroyed this observer, so the live list is checked
    // before the pointer is used. An observer added during the round is first called in the next
    // one.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    if (observer->Enabled) f(*observer);
  }
}

void TCurrentEntityTracker::ForceUpdate() {
  // When Update returns early the flag stays set, and the next Update that gets through notifies.
  force_ = true;
  Update();
}

TQorModuleLink* TCurrentEntityTracker::LiveLink() const {
  // The link belongs to the top-module tracker; once that is gone, so is
  // the link.
  TTopModuleTracker* top = TopModuleTracker();
  return top != nullptr && &top->GetModuleLink() == link_ ? link_ : nullptr;
}

void TCurrentEntityTracker::Update() {
  TQorModuleLink* link = LiveLink();
  if (link == nullptr) return;
  TModuleEditor* editor = link->GetModuleEditor();
  if (editor == nullptr || editor->Synchronizer() == nullptr) return;
  // The evaluation below also serves a settle that was still pending.
  settleTimer_->SetEnabled(false);
  // Saved first, because Evaluate resets the record.
  const std::uint8_t oldStatus = info_.Status;
  Evaluate();
  bool changed = info_.Status != oldStatus || force_;
  force_ = false;
  if (info_.Status == kEntityNoFile) {
    // With status 1 the last name is kept; the change of status alone already triggers the event.
    lastQualifiedName_.clear();
  } else if (info_.Status == kEntityFound && info_.QualifiedName != lastQualifiedName_) {
    lastQualifiedName_ = info_.QualifiedName;
    changed = true;
  }
  // The observers get the record itself, and the model it points into is
  // kept alive while they look at it.
  const std::shared_ptr<TModuleItem> model = model_.lock();
  if (changed) {
    ForEachObserver([this](TCurrentEntityObserver& o) {
      if (o.OnEntityChanged) o.OnEntityChanged(o, info_);
    });
  }
  // Handlers can write to the record, and what one writes the later ones see until the next
  // evaluation resets it.
  ForEachObserver([this](TCurrentEntityObserver& o) {
    if (o.OnEntityUpdated) o.OnEntityUpdated(o, info_);
  });
  // The file name decides and not the status, since a caret without an item leaves the status at 0
  // while a file is open.
  const bool poll = !info_.FileName.empty();
  if (intervalTimer_->Enabled() != poll) intervalTimer_->SetEnabled(poll);
}

void TCurrentEntityTracker::Evaluate() {
  // Reset first, so that every early return below leaves a record without an item and without a
  // model.
  info_ = TCurrentEntityInfo();
  model_.reset();
  TQorModuleLink* link = LiveLink();
  if (link == nullptr) return;
  info_.FileName = link->GetFileName();
  if (info_.FileName.empty()) return;
  TEditorInterface* editor = link->EditorInterface();
  if (!link->IsUpToDate() || editor == nullptr || !editor->GetCursorPosEx(info_.Line, info_.CharIndex)) {
    info_.Status = kEntityNotReady;
    return;
  }
  // A strong reference for the walk; the record keeps only a weak one.
  std::shared_ptr<TModuleItem> model;
  {
    // The cache lock covers only the fetch of the model. The strong reference then keeps the model
    // alive, so the walk runs without the lock.
    TModuleCacheLock guard(CurrentModuleCache());
    if (TModuleInfo* bound = link->BoundModule()) model = bound->Model();
  }
  if (!model) {
    info_.Status = kEntityNotReady;
    return;
  }
  TCodeItem* item = FindChildAt(model.get(), info_.Line, info_.CharIndex);
  if (item == nullptr) return;
  info_.Status = kEntityFound;
  info_.Item = item;
  model_ = model;
  DescribeEntity(item, info_.Path, info_.QualifiedName);
}

void TCurrentEntityTracker::OnSettleTimer() {
  // The evaluation is dropped, not postponed; a later event or the interval timer picks up the
  // caret.
  if (TQorModuleLink* link = LiveLink(); link != nullptr && link->IsEditing()) return;
  ForceUpdate();
}

void TCurrentEntityTracker::ModuleSwitched() {
  lastQualifiedName_.clear();
  ForceUpdate();
}

void TCurrentEntityTracker::OptionsChanged(TRavonChanges changes) {
  if ((changes & ChangeBit(mcSynchronization)) == 0) return;
  intervalTimer_->SetInterval(static_cast<std::uint32_t>(RavonOptions().EntityTrackInterval()));
}

bool TCurrentEntityTracker::ModelIsCurrent() const {
  const std::shared_ptr<TModuleItem> model = model_.lock();
  TQorModuleLink* link = LiveLink();
  if (!model || link == nullptr) return false;
  TModuleCacheLock guard(CurrentModuleCache());
  TModuleInfo* bound = link->BoundModule();
  // A reparse that installs a new model makes the pointers differ, even when the entry is up to
  // date again. The strong reference taken above keeps the old address from being reused during
  // the comparison.
  return bound != nullptr && bound->Model() == model && bound->State() == msUpToDate;
}

TCurrentEntityInfo TCurrentEntityTracker::Info() const {
  TCurrentEntityInfo info = info_;
  if (!ModelIsCurrent()) info.Item = nullptr;
  return info;
}

// The check holds only for the moment of the call and the pointer owns nothing, so use it at once.
TCodeItem* TCurrentEntityTracker::CurrentItem() const { return ModelIsCurrent() ? info_.Item : nullptr; }

// ---- TCurrentEntityObserver ----------------------------------------------------------------

TCurrentEntityObserver::TCurrentEntityObserver(TComponent* owner) : TComponent(owner) {
  if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->AddObserver(this);
}

TCurrentEntityObserver::~TCurrentEntityObserver() {
  Enabled = false;
  if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->RemoveObserver(this);
}

// ---- TMethodSampler ----------------------------------------------------------------------

TMethodSampler::TMethodSampler(TComponent* owner) : TComponent(owner) {
  observer_ = std::make_unique<TCurrentEntityObserver>();
  observer_->OnEntityUpdated = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) { Sample(info); };
}

// The observer's handler captures this, so the observer goes before the rest of the sampler.
TMethodSampler::~TMethodSampler() { observer_.reset(); }

bool TMethodSampler::AddCaptured(const TCurrentItemCaptureData& data) { return QorHistoryManager().AddCaptured(data); }

void TMethodSampler::Sample(const TCurrentEntityInfo& info) {
  if (info.Status == kEntityNoFile) {
    lastName_.clear();
    return;
  }
  // A module that is not up to date does not end the stay, so a reparse while the user types does
  // not restart the clock.
  if (info.Status != kEntityFound) return;
  auto* proc = dynamic_cast<TProcItem*>(info.Item);
  if (proc == nullptr || !IsRoutineKind(proc->Kind())) {
    lastName_.clear();
    return;
  }
  const std::uint32_t now = GetTicks();
  // The first update on a routine only starts the clock. With a threshold of 5 seconds and a start
  // at tick 1000, an update at 3000 adds nothing and one at 6000 adds the sample.
  if (info.QualifiedName != lastName_) {
    startTick_ = now;
    sampled_ = false;
    lastName_ = info.QualifiedName;
    return;
  }
  if (sampled_ || !HistoryOptions().AddSampledMethods()) return;
  // A negative setting counts as 0, and the multiplication is done in 64 bits so that a large
  // setting cannot overflow.
  const std::uint64_t threshold = static_cast<std::uint64_t>(std::max(HistoryOptions().SamplingThreshold(), 0)) * 1000;
  if (TickDiff(startTick_, now) < threshold) return;
  // Set before the attempt, so a sample that is refused is not tried again during this stay.
  sampled_ = true;
  TCurrentItemCaptureData data;
  InitCaptureData(info.FileName, proc->GetDeclarationOrSelf(), data);
  data.Line = info.Line;
  data.Column = info.CharIndex;
  // A sample the history already holds is not added again: nothing to do.
  (void)AddCaptured(data);
}

// ---- THistoryNavigator ----------------------------------------------------------------------

namespace {

// Asked anew at each use, so no link is kept beyond the life of its tracker.
TQorModuleLink* TopLink() {
  TTopModuleTracker* top = TopModuleTracker();
  return top != nullptr ? &top->GetModuleLink() : nullptr;
}

}  // namespace

THistoryNavigator::THistoryNavigator(TComponent* owner) : TComponent(owner) {
  QorHistoryManager().OnNavigate = [this](TQorHistoryItem& entry) { Navigate(entry); };
  QorHistoryManager().OnCapture = [this](TCurrentItemCaptureData& data) { Capture(data); };
}

THistoryNavigator::~THistoryNavigator() {
  QorHistoryManager().OnNavigate = nullptr;
  QorHistoryManager().OnCapture = nullptr;
}

int THistoryNavigator::TopLineFor(int line, int storedTopLine) {
  const int top = storedTopLine < 0 ? line : storedTopLine;
  return line - top < 41 ? top : line - 40;
}

void THistoryNavigator::Capture(TCurrentItemCaptureData& data) {
  // Initialises the record first, so that an early return leaves defined contents.
  InitCaptureData(String(), nullptr, data);
  TQorModuleLink* link = TopLink();
  if (link == nullptr) return;
  // Flushed before the caret and the entity are read, so that the lookup works on a model that
  // matches the text.
  if (TEditSynchronizer* synchronizer = link->Synchronizer()) synchronizer->Flush();
  TEditorInterface* editor = link->EditorInterface();
  if (editor == nullptr) return;
  int line = 0;
  int charIndex = 0;
  if (editor->GetCursorPos(line, charIndex)) {
    data.Line = line;
    data.Column = charIndex;
    if (TModuleEditor* moduleEditor = link->GetModuleEditor()) data.Item = EntityAtCursor(*moduleEditor, false);
  }
  editor->GetFileName(data.FileName);
}

void THistoryNavigator::Navigate(TQorHistoryItem& entry) {
  TQorModuleLink* link = TopLink();
  TEditorInterface* editor = link != nullptr ? link->EditorInterface() : nullptr;
  if (editor == nullptr) return;
  String current;
  editor->GetFileName(current);
  // A file that cannot be opened is not the place to move the caret in.
  if (!SameText(entry.FileName, current) && !editor->OpenFile(entry.FileName)) return;
  // An entry with line -1 only has its file shown; the caret stays where it is.
  if (entry.LineNr != -1) {
    editor->GotoPosAndTop(TopLineFor(entry.LineNr, entry.TopLine), entry.LineNr + entry.LineOffset, entry.Column);
  }
  // Compared by address, so only the manager's own object counts as the last editing position, not
  // an equal copy.
  if (&entry == &QorHistoryManager().LastEditingPosition()) {
    editor->SetFocus();
  } else {
    if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->ForceUpdate();
    QorHistoryManager().AddToHistory(entry);
  }
}

}  // namespace qor

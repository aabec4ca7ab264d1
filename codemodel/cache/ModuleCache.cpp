/*
 * Keeps the list of source modules with their text and parsed models, and answers type and member
 * queries from those models. A change sets an entry to msChanged and starts a settle timer; when
 * it fires the entry turns msStale, its text is read and it becomes msQueued, and a result that
 * reaches msResultPending is swapped in at idle time. Parse goes straight from text to msUpToDate
 * on the calling thread. One re-entrant cache lock guards the entries, while reading and parsing
 * run outside it and check the entry's change count before they store anything. Window messages
 * carry Ids to the main loop, which runs observers and timers.
 */
#include "codemodel/cache/ModuleCache.h"

#include <algorithm>
#include <utility>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/DebugOptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

std::atomic<TModuleCache*> g_cache{nullptr};
// The cache ModuleCache() created (main thread).
std::unique_ptr<TModuleCache> g_ownedCache;
// Read only when ModuleCache() has to create a cache, so a class registered while a cache exists
// has no effect on that cache.
const TModuleCacheClass* g_cacheClass = nullptr;
std::atomic<std::uint32_t> g_settleDelay{kInitialSettleDelay};

// Timers and windows belong to the thread of the main loop; without a loop
// nothing else can run them, so the calling thread may.
bool OnMainThread() { return IsMainThread() || MainLoop() == nullptr; }

// Accepts a null cache, so entries can call it while no cache exists; they then count as unlisted
// and post no messages.
bool IsInList(const TModuleInfo& info, TModuleCache* cache) {
  return cache != nullptr && cache->GetList().Contains(&info);
}

// visit(info, model) for every listed entry whose model has the language,
// in list order, until visit answers true; answers whether one did. The
// caller holds the cache lock.
template <typename Visit>
bool ForEachModelOf(const TModuleInfoList& modules, TSourceLanguageKind language, Visit&& visit) {
  for (int i = 0; i < modules.Count(); ++i) {
    const TModuleInfo& info = *modules.Get(i);
    // The dereference relies on SetModel, which puts an empty TModuleItem in place of a null
    // model, so that an entry has a model even before its first parse.
    const TModuleItem& model = *info.Model();
    if (model.GetLanguageKind() == language && visit(info, model)) return true;
  }
  return false;
}

}  // namespace

// The table is indexed by the enum's value, so its order must follow TModuleState. A value past
// the last name gives an empty string instead of reading beyond the table.
String ModuleStateName(TModuleState state) {
  static constexpr const Char* kNames[] = {u"msStale",         u"msChanged",  u"msQueued",   u"msParsing",
                                           u"msResultPending", u"msUpToDate", u"msNoSource", u"msDeleted"};
  const auto index = static_cast<std::size_t>(state);
  return index < std::size(kNames) ? String(kNames[index]) : String();
}

std::uint32_t ModuleCacheSettleDelay() { return g_settleDelay.load(std::memory_order_acquire); }

// Out-of-range delays are clamped, so 0 becomes 10 and 60000 becomes 10000. StartChangeTimer reads
// the value when it creates a timer, so a timer that exists already keeps its old interval.
void SetModuleCacheSettleDelay(std::uint32_t ms) {
  g_settleDelay.store(std::clamp<std::uint32_t>(ms, 10, 10000), std::memory_order_release);
}

// ---- TModuleCacheLock -----------------------------------------------------------------

TModuleCacheLock::TModuleCacheLock(TModuleCache* cache) : cache_(cache) {
  // A null cache makes the guard do nothing. Entries depend on this, because they take the guard
  // on CurrentModuleCache(), which is null before a cache is made and while one is being
  // destroyed.
  if (cache_ != nullptr) cache_->Lock();
}

TModuleCacheLock::~TModuleCacheLock() {
  if (cache_ != nullptr) cache_->Unlock();
}

// ---- TModuleInfo ----------------------------------------------------------------------

TModuleInfo::TModuleInfo()
    : errors_(std::make_unique<TMessagesItem>()),
      hints_(std::make_unique<TMessagesItem>()),
      model_(std::make_shared<TModuleItem>()),
      pendingErrors_(std::make_unique<TMessagesItem>()),
      pendingHints_(std::make_unique<TMessagesItem>()) {}

TModuleInfo::~TModuleInfo() {
  // The last reference may go on the refresh thread; the timer must still
  // be freed on the main thread.
  DropChangeTimer(CurrentModuleCache());
}

String TModuleInfo::GetFileName() const { return String(); }

void TModuleInfo::SetFileName(const String&) {}

// Every state change goes through here, because leaving or entering a state also drops what
// belongs to it. msDeleted is final: a later call returns before it touches anything, so work that
// ends late cannot revive a removed entry.
void TModuleInfo::SetState(TModuleState state) {
  TModuleCache* cache = CurrentModuleCache();
  TModuleCacheLock guard(cache);
  const TModuleState current = State();
  if (current == msDeleted) return;
  // Also when the entry is there already: a load or parse under way began
  // before this change.
  if (state == msChanged || state == msStale) ++changes_;
  if (state == current) return;
  state_.store(state, std::memory_order_release);
  if (current == msResultPending) {
    // Left without being swapped in: the result is out of date.
    DropModel(std::move(pendingModel_));
    pendingErrors_->ClearMessages();
    pendingHints_->ClearMessages();
  }
  // Only the states on the way to a parse need the text and the timer. By the order in
  // ModuleStateName the second test covers msResultPending, msUpToDate, msNoSource and msDeleted;
  // a stale entry drops its text because it is about to be read again.
  if (state == msStale || state >= msResultPending) {
    sourceText_.reset();
    DropChangeTimer(cache);
  }
  // Removal takes an entry out of its list before setting msDeleted, so a deleted entry posts
  // nothing here; observers learn of list changes through PostListChanged.
  if (IsInList(*this, cache)) cache->PostModuleChanged(id_);
}

// May be called from any thread. The state changes at once, but the timer must be started on the
// main thread, so another thread posts the entry's Id instead. The state is read again after
// SetState because a deleted entry stays msDeleted and must get no timer.
void TModuleInfo::Changed() {
  TModuleCache* cache = CurrentModuleCache();
  TModuleCacheLock guard(cache);
  SetState(msChanged);
  if (State() != msChanged) return;
  if (OnMainThread()) {
    StartChangeTimer();
  } else if (IsInList(*this, cache) && cache->Handle() != 0) {
    PostMessage(cache->Handle(), MC_STARTTIMER, 0, id_);
  }
}

void TModuleInfo::StartChangeTimer() {
  if (!changeTimer_) {
    const std::weak_ptr<TModuleInfo> self = weak_from_this();
    // An entry that nobody shares cannot be reached safely from its timer.
    if (self.expired()) return;
    changeTimer_ = std::make_unique<TOneShotTimer>(nullptr);
    changeTimer_->SetInterval(ModuleCacheSettleDelay());
    // The raw pointer serves only for comparison in ChangeTimerFired. The weak reference keeps the
    // timer's event from prolonging the entry's life or reaching an entry that has been freed.
    const TOneShotTimer* timer = changeTimer_.get();
    changeTimer_->OnTimer = [self, timer](TObject*) {
      if (const std::shared_ptr<TModuleInfo> info = self.lock()) info->ChangeTimerFired(timer);
    };
  }
  // Retriggerable: every change restarts the full delay.
  changeTimer_->SetEnabled(true);
}

void TModuleInfo::ChangeTimerFired(const TOneShotTimer* timer) {
  TModuleCache* cache = CurrentModuleCache();
  // Freed when this returns, which the pool allows from the timer's own event.
  std::unique_ptr<TOneShotTimer> fired;
  std::uint64_t changes = 0;
  {
    TModuleCacheLock guard(cache);
    // A timer that was dropped meanwhile (and waits to be freed) is not ours.
    if (changeTimer_.get() != timer) return;
    // Taking the timer out first keeps the SetState below from finding it and dropping it. It was
    // declared before the guard, so it is freed after the lock has been left.
    fired = std::move(changeTimer_);
    if (State() != msChanged) return;
    SetState(msStale);
    // Must be read after SetState, which itself counts a change. With a count of 4 on entry,
    // msStale makes it 5; passing 4 on would make LoadUnlessChanged discard the text it has just
    // read.
    changes = changes_;
  }
  // The text is read outside the lock; a change meanwhile keeps it stale.
  if (cache != nullptr) cache->LoadUnlessChanged(*this, changes, nullptr);
}

void TModuleInfo::DropChangeTimer(TModuleCache* cache) {
  if (!changeTimer_) return;
  if (OnMainThread()) {
    changeTimer_.reset();
  } else if (cache != nullptr) {
    // KeepTimer uses its own mutex and posts MC_FREETIMERS, so this also works from the destructor
    // of an entry whose last reference goes on another thread without the cache lock.
    cache->KeepTimer(std::move(changeTimer_));
  } else {
    // No main thread to hand it to: the component is left behind rather
    // than freed on the wrong thread; its event finds no entry.
    (void)changeTimer_.release();
  }
}

void TModuleInfo::Invalidate() {
  if (TModuleCache* cache = CurrentModuleCache()) {
    cache->MarkChanged(this);
  } else {
    Changed();
  }
}

void TModuleInfo::Prioritize() {
  if (TModuleCache* cache = CurrentModuleCache()) cache->MoveToFront(*this);
}

bool TModuleInfo::IsUpToDate() const {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return false;
  TModuleCacheLock guard(cache);
  return State() == msUpToDate;
}

// Answers whether the entry is up to date now, parsing it first if need be. An entry in msNoSource
// or under an edit lock is not parsed. The state is read again after Parse, because Parse drops
// its result when the entry was changed, deleted or locked meanwhile.
bool TModuleInfo::EnsureParsed() {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return false;
  {
    TModuleCacheLock guard(cache);
    if (Locked() || State() >= msUpToDate) return State() == msUpToDate;
  }
  cache->Parse(*this, true);
  return State() == msUpToDate;
}

// False means only that an edit lock is in the way and the caller should try again later. An entry
// without a pending result answers true, since nothing is left to do for it.
bool TModuleInfo::ApplyPendingResult() {
  TModuleCacheLock guard(CurrentModuleCache());
  if (Locked()) return false;
  if (State() == msResultPending && pendingModel_) {
    // The pending model and messages have to be taken over before SetState, which discards
    // whatever is still pending when an entry leaves msResultPending.
    SetModel(std::move(pendingModel_));
    pendingModel_.reset();
    errors_->Assign(*pendingErrors_);
    pendingErrors_->ClearMessages();
    hints_->Assign(*pendingHints_);
    pendingHints_->ClearMessages();
    SetState(msUpToDate);
  }
  return true;
}

bool TModuleInfo::InCache() const {
  TModuleCache* cache = CurrentModuleCache();
  TModuleCacheLock guard(cache);
  return IsInList(*this, cache);
}

int TModuleInfo::CacheIndex() const {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return -1;
  TModuleCacheLock guard(cache);
  return cache->GetList().IndexOf(this);
}

String TModuleInfo::Label() const {
  const String name = GetFileName();
  return name.empty() ? u"the module #" + IntToStr(id_) : u"the module " + name;
}

// This is the edit lock of one entry, not the cache lock, which is held just while the count
// changes. The same owner may lock repeatedly and must unlock as often; a different owner gets an
// exception at once instead of waiting.
void TModuleInfo::Lock(const void* owner) {
  TModuleCacheLock guard(CurrentModuleCache());
  if (LockCount() > 0 && lockOwner_ != owner) {
    throw EInvalidOperation(Format(u"Cannot lock %s: another owner holds its edit lock", {Label()}));
  }
  lockCount_.fetch_add(1, std::memory_order_acq_rel);
  lockOwner_ = owner;
}

void TModuleInfo::Unlock(const void* owner) {
  TModuleCacheLock guard(CurrentModuleCache());
  if (LockCount() == 0 || lockOwner_ != owner) {
    throw EInvalidOperation(Format(u"Cannot unlock %s: the owner does not hold its edit lock", {Label()}));
  }
  if (lockCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) lockOwner_ = nullptr;
}

// Gives up all levels at once: an owner that locked three times is fully released by one call.
// Unlike Unlock it does nothing, without an exception, when the caller does not own the lock.
void TModuleInfo::ReleaseLock(const void* owner) {
  TModuleCacheLock guard(CurrentModuleCache());
  if (LockCount() > 0 && lockOwner_ == owner) {
    lockCount_.store(0, std::memory_order_release);
    lockOwner_ = nullptr;
  }
}

void TModuleInfo::SetId(int id) {
  if (id == id_) return;
  const int old = id_;
  id_ = id;
  if (list_ != nullptr) {
    // The Id has changed already, so the old one is passed along. If two entries had Id 5 and the
    // indexed one becomes 7, Unindex hands 5 to the other entry and Index then enters this one
    // under 7.
    list_->Unindex(this, old);
    list_->Index(this);
  }
}

const String& TModuleInfo::SourceText() const {
  // An entry without text still has to return a reference, so it refers to a static empty string.
  // Otherwise the reference points into the shared text and must not be used after that text has
  // been replaced and freed.
  static const String kNone;
  return sourceText_ ? *sourceText_ : kNone;
}

void TModuleInfo::SetSourceText(String text) {
  sourceText_ = text.empty() ? nullptr : std::make_shared<const String>(std::move(text));
}

void TModuleInfo::SetModel(std::shared_ptr<TModuleItem> model) {
  if (model && model == model_) return;
  // The replaced model goes through DropModel, so under the cache lock it is not destroyed here
  // but when the outermost Unlock has released the lock.
  DropModel(std::exchange(model_, model ? std::move(model) : std::make_shared<TModuleItem>()));
}

void TModuleInfo::SetPendingModel(std::shared_ptr<TModuleItem> model) {
  if (model && model == pendingModel_) return;
  DropModel(std::exchange(pendingModel_, std::move(model)));
}

void TModuleInfo::DropModel(std::shared_ptr<TModuleItem> model) {
  if (!model) return;
  TModuleCache* cache = CurrentModuleCache();
  // With the cache lock held, freeing is put off to Unlock, so that destroying a large model does
  // not keep other threads waiting. Without it the parameter simply drops its reference on return.
  if (cache != nullptr && cache->LockHeldByCurrentThread()) cache->Discard(std::move(model));
}

void TModuleInfo::SetExplorerState(std::unique_ptr<TObject> state) {
  // Two unique pointers to one object would end in a double delete: the plain assignment would
  // free the object and then keep a pointer to it. The incoming pointer therefore gives it up
  // first.
  if (state && state.get() == explorerState_.get()) {
    (void)state.release();  // the same object: it stays owned once
    return;
  }
  explorerState_ = std::move(state);
}

// ---- TModuleInfoList ----------------------------------------------------------------------

TModuleInfoList::~TModuleInfoList() { Clear(); }

void TModuleInfoList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
}

// An entry belongs to at most one list, because list_ holds a single owner. A deleted entry is
// refused since SetState would never let it leave msDeleted, so it could not be parsed again.
void TModuleInfoList::CheckNew(const std::shared_ptr<TModuleInfo>& info) const {
  if (!info) throw EInvalidOperation(u"No module entry given");
  if (info->list_ != nullptr) throw EInvalidOperation(u"The module entry is in a list already");
  if (info->State() == msDeleted) throw EInvalidOperation(u"The module entry has been deleted");
}

const std::shared_ptr<TModuleInfo>& TModuleInfoList::Ptr(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)];
}

int TModuleInfoList::Add(std::shared_ptr<TModuleInfo> info) {
  TModuleCacheLock guard(cache_);
  CheckNew(info);
  info->list_ = this;
  items_.push_back(info);
  // Needs list_ set and the entry in items_ already, because Index compares list positions through
  // IndexOf.
  Index(info.get());
  return Count() - 1;
}

void TModuleInfoList::Insert(int index, std::shared_ptr<TModuleInfo> info) {
  TModuleCacheLock guard(cache_);
  if (index < 0 || index > Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  CheckNew(info);
  info->list_ = this;
  items_.insert(items_.begin() + index, info);
  // The index names the first entry of an Id in list order.
  Unindex(nullptr, info->Id());
}

void TModuleInfoList::Index(TModuleInfo* info) {
  // Id 0 means that no Id has been given yet, so such entries are not indexed and FindById(0)
  // finds nothing.
  if (info->Id() == 0) return;
  const auto found = byId_.find(info->Id());
  if (found == byId_.end() || IndexOf(info) < IndexOf(found->second)) byId_[info->Id()] = info;
}

// Removes info from the index under id and lets the next entry with that Id, in list order, take
// its place. If the index names a different entry, nothing changes. A null info forces a new
// search, which Insert and Move use after positions have shifted.
void TModuleInfoList::Unindex(const TModuleInfo* info, int id) {
  if (id == 0) return;
  const auto found = byId_.find(id);
  if (found != byId_.end() && info != nullptr && found->second != info) return;
  if (found != byId_.end()) byId_.erase(found);
  for (const std::shared_ptr<TModuleInfo>& item : items_) {
    if (item.get() != info && item->Id() == id) {
      byId_[id] = item.get();
      break;
    }
  }
}

TModuleInfo* TModuleInfoList::FindById(int id) const {
  if (id == 0) return nullptr;
  const auto found = byId_.find(id);
  return found != byId_.end() ? found->second : nullptr;
}

void TModuleInfoList::Deleted(const std::shared_ptr<TModuleInfo>& info) {
  Unindex(info.get(), info->Id());
  info->list_ = nullptr;
  info->SetState(msDeleted);
}

void TModuleInfoList::Delete(int index) {
  // Released after the lock has been left (the entry may be freed with it).
  std::shared_ptr<TModuleInfo> info;
  TModuleCacheLock guard(cache_);
  CheckIndex(index);
  info = std::move(items_[static_cast<std::size_t>(index)]);
  // The moved-from slot has to go before Deleted runs, because Unindex looks at the Id of each
  // remaining item and would dereference the null pointer left here.
  items_.erase(items_.begin() + index);
  Deleted(info);
}

int TModuleInfoList::Remove(const TModuleInfo* info) {
  TModuleCacheLock guard(cache_);
  const int index = IndexOf(info);
  if (index >= 0) Delete(index);
  return index;
}

void TModuleInfoList::Clear() {
  // Released after the lock has been left (the entries may be freed with it).
  std::vector<std::shared_ptr<TModuleInfo>> items;
  TModuleCacheLock guard(cache_);
  // Emptying the list first means that it is already consistent when the entries are marked
  // deleted. No message is posted for the single entries; TModuleCache::Clear announces the whole
  // change once.
  items.swap(items_);
  byId_.clear();
  for (const std::shared_ptr<TModuleInfo>& info : items) {
    info->list_ = nullptr;
    info->SetState(msDeleted);
  }
}

void TModuleInfoList::Move(int curIndex, int newIndex) {
  TModuleCacheLock guard(cache_);
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  const auto first = items_.begin();
  // Each rotation shifts the entries in between by one place. With A B C D, moving 3 to 1 gives A
  // D B C, and moving 1 to 3 gives A C D B; newIndex is the position after the move.
  if (curIndex > newIndex) {
    std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
  } else {
    std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
  }
  // Only matters when two entries share an Id: the first one is indexed.
  Unindex(nullptr, items_[static_cast<std::size_t>(newIndex)]->Id());
}

int TModuleInfoList::IndexOf(const TModuleInfo* info) const {
  if (!Contains(info)) return -1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == info) return static_cast<int>(i);
  }
  return -1;
}

// ---- TModuleCache: life ------------------------------------------------------------------

TModuleCache::TModuleCache() {
  // Claims the process-wide slot before anything else is set up, so a second cache fails without
  // having made a window or a thread, and code called during the setup already finds this cache.
  TModuleCache* expected = nullptr;
  if (!g_cache.compare_exchange_strong(expected, this, std::memory_order_acq_rel)) {
    throw EInvalidOperation(u"A module cache exists already");
  }
  try {
    // The window needs a main loop and its thread. Without it handle_ stays 0, so no messages are
    // posted and no idle handler is installed; observers are then not called through messages.
    if (MainLoop() != nullptr && IsMainThread()) {
      handle_ = AllocateHWnd([this](TMessage& message) { WndProc(message); });
    }
    const TDebugOptions& options = DebugOptions();
    if (options.CreateThread()) {
      std::lock_guard<std::mutex> stopping(stopLock_);
      thread_ = std::make_unique<TModuleRefreshThread>(*this, true);
    }
    if (options.AppEvents() && handle_ != 0) {
      idleHandler_ = MainLoop()->AddIdleHandler([this](bool&) { ApplyPendingResults(); });
    }
    const auto onLanguageChanged = [this](TObject* sender) {
      LanguageChanged(*static_cast<TLanguageObserver*>(sender));
    };
    pascalObserver_ = std::make_unique<TLanguageObserver>(PascalLanguage());
    pascalObserver_->OnLanguageChanged = onLanguageChanged;
    csharpObserver_ = std::make_unique<TLanguageObserver>(CSharpLanguage());
    csharpObserver_->OnLanguageChanged = onLanguageChanged;
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so everything made so far
    // is undone here, ending with the process-wide slot so that another cache can be created.
    StopThread();
    if (idleHandler_ != 0 && MainLoop() != nullptr) MainLoop()->RemoveIdleHandler(idleHandler_);
    if (handle_ != 0) DeallocateHWnd(handle_);
    g_cache.store(nullptr, std::memory_order_release);
    throw;
  }
}

TModuleCache::~TModuleCache() {
  TModuleCache::Shutdown();
  if (idleHandler_ != 0) {
    if (TMainLoop* loop = MainLoop()) loop->RemoveIdleHandler(idleHandler_);
  }
  TModuleCache* self = this;
  // The slot is emptied before the entries are dropped. Their SetState then finds no current
  // cache, so they post no messages to the window that is about to go and hand no timers or models
  // to this object.
  g_cache.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
  modules_.Clear();
  if (handle_ != 0) {
    try {
      DeallocateHWnd(handle_);
    } catch (...) {
      // Not on the main thread: the window stays with the loop and is
      // dropped with it.
    }
  }
  pascalObserver_.reset();
  csharpObserver_.reset();
  keptTimers_.clear();
  garbage_.clear();
}

// ---- the lock ------------------------------------------------------------------------------

void TModuleCache::Lock() {
  const std::thread::id self = std::this_thread::get_id();
  // A thread that holds the lock already skips the wait and only raises the depth. No other thread
  // can store this thread's id, so the comparison is reliable without lockState_.
  if (lockHolder_.load(std::memory_order_acquire) != self) {
    // Whoever stops the refresh thread may hold the lock while it waits for
    // the thread's end: once told to stop, the thread gives up waiting.
    const TModuleRefreshThread* worker = TModuleRefreshThread::OfCallingThread();
    const bool stoppable = worker != nullptr && &worker->Cache() == this;
    std::unique_lock<std::mutex> state(lockState_);
    lockFree_.wait(state, [&] {
      return lockHolder_.load(std::memory_order_acquire) == std::thread::id() || (stoppable && worker->Terminated());
    });
    // The wait ends with the lock still taken only when this is the refresh thread and it was told
    // to stop. If the lock is free, a thread that was told to stop still gets it and can finish
    // its step.
    if (lockHolder_.load(std::memory_order_acquire) != std::thread::id()) {
      throw ERefreshThreadStopped(u"The module refresh thread is stopping");
    }
    lockHolder_.store(self, std::memory_order_release);
    lockedSince_ = std::chrono::steady_clock::now();
  }
  lockDepth_.fetch_add(1, std::memory_order_acq_rel);
}

// Never waits for the present holder. After true the caller must call Unlock, also when the thread
// held the lock before and only the depth rose.
bool TModuleCache::TryLock() {
  const std::thread::id self = std::this_thread::get_id();
  if (lockHolder_.load(std::memory_order_acquire) != self) {
    std::lock_guard<std::mutex> state(lockState_);
    if (lockHolder_.load(std::memory_order_acquire) != std::thread::id()) return false;
    lockHolder_.store(self, std::memory_order_release);
    lockedSince_ = std::chrono::steady_clock::now();
  }
  lockDepth_.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void TModuleCache::Unlock() {
  // Only the outermost Unlock frees the lock. After two nested Lock calls the depth is 2; the
  // first Unlock makes it 1 and returns, the second goes on to release. The caller must hold the
  // lock, as this is not checked.
  if (lockDepth_.load(std::memory_order_acquire) > 1) {
    lockDepth_.fetch_sub(1, std::memory_order_acq_rel);
    return;
  }
  // Freed when this returns, after the lock has been left.
  std::vector<std::shared_ptr<TModuleItem>> garbage;
  // Swapped out while the lock is still held, since Discard adds to garbage_ under the lock and
  // the list has no mutex of its own.
  garbage.swap(garbage_);
  const std::int64_t held =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - lockedSince_).count();
  std::int64_t longest = longestHoldNs_.load(std::memory_order_relaxed);
  // Keeps the maximum without a mutex: a failed exchange loads the present value into longest, and
  // the loop ends as soon as a hold at least as long has been recorded.
  while (held > longest && !longestHoldNs_.compare_exchange_weak(longest, held, std::memory_order_acq_rel)) {
  }
  {
    std::lock_guard<std::mutex> state(lockState_);
    // The depth is reset before the holder, because the next owner may enter as soon as the holder
    // is empty and counts its own depth up from 0.
    lockDepth_.store(0, std::memory_order_release);
    lockHolder_.store(std::thread::id(), std::memory_order_release);
  }
  lockFree_.notify_one();
}

// Passing through lockState_ closes a gap: a waiter that has just tested its condition but does
// not sleep yet would miss the notification. All waiters are woken because the one that has to see
// its stop request may be any of them.
void TModuleCache::WakeLockWaiters() {
  { const std::lock_guard<std::mutex> state(lockState_); }
  lockFree_.notify_all();
}

// The caller must hold the cache lock, which protects garbage_. The model lives on until the
// outermost Unlock, or longer if someone else shares it.
void TModuleCache::Discard(std::shared_ptr<TModuleItem> model) {
  if (model) garbage_.push_back(std::move(model));
}

bool TModuleCache::LockHeldByCurrentThread() const {
  return lockHolder_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

// ---- the overridable operations -------------------------------------------------------------

void TModuleCache::ApplicationActivated() {}

std::unique_ptr<TModuleExplorer> TModuleCache::CreateExplorer(TModuleInfo&) {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  // Parse catches this and gives the module an empty model, so queries go on working while no
  // parser is available.
  if (registry == nullptr) throw ENoExplorer(u"No module explorer registry: the parsers have not been started");
  return registry->CreateExplorer(TSourceLanguageKind::lanPascal);
}

bool TModuleCache::AcceptsModule(const String&) { return true; }

void TModuleCache::GetTopLevelNames(TStrings& list, TCodeItems kindMask, TSourceLanguageKind language) {
  TModuleCacheLock guard(this);
  ForEachModelOf(modules_, language, [&](const TModuleInfo&, const TModuleItem& model) {
    for (int c = 0; c < model.GetChildCount(); ++c) {
      const TCodeItem* child = model.GetChild(c);
      if (kindMask.Contains(child->Kind())) list.AddObject(String(child->Name()), KindAsObject(child->Kind()));
    }
    return false;
  });
}

String TModuleCache::GetModuleText(const String& fileName) { return LoadTextFile(fileName); }

namespace {

void AddLocation(TTypeLocationList& locations, const TTypeItem& type, const String& location) {
  std::unique_ptr<TTypeLocationItem> item = TTypeLocationItem::CreateFromClass(type, location);
  // Ancestor and interfaces exist only for class items; for other types the location keeps just
  // what CreateFromClass took over.
  if (const auto* classItem = dynamic_cast<const TClassItem*>(&type)) {
    item->Ancestor = classItem->Ancestor();
    classItem->GetInterfaceList(item->Interfaces);
  }
  locations.AddItem(std::move(item));
}

}  // namespace

void TModuleCache::FindTypes(TSourceLanguageKind language, const String& name, TFindTypesOptions& options) {
  if (options.Locations == nullptr) return;
  const TCodeItems kinds = options.KindMask & kClassLikeKinds;
  TModuleCacheLock guard(this);
  ForEachModelOf(modules_, language, [&](const TModuleInfo& info, const TModuleItem& model) {
    // By name, a module adds at most one location. The other two modes go through all types of the
    // module and may add several, comparing with the name of the ancestor or interface.
    switch (options.Mode) {
      case ftmByName:
        if (const TTypeItem* type = model.FindType(name, kinds)) {
          AddLocation(*options.Locations, *type, info.GetFileName());
        }
        break;
      case ftmDescendants:
      case ftmImplementers:
        for (const TTypeItem* type : model.Types()) {
          if (!kinds.Contains(type->Kind())) continue;
          const auto* classItem = dynamic_cast<const TClassItem*>(type);
          if (classItem == nullptr) continue;
          const bool found =
              options.Mode == ftmDescendants ? classItem->HasAncestor(name) : classItem->ImplementsInterface(name);
          if (found) AddLocation(*options.Locations, *type, info.GetFileName());
        }
        break;
      default: break;
    }
    return false;
  });
}

bool TModuleCache::FindDeclaringModule(TSourceLanguageKind language, const String& ident, bool nameOnly,
                                       String& moduleName, TCodeItems kindMask) {
  moduleName.clear();
  String mapped = ident;
  // The alias is resolved before the lock is taken, and only for Pascal and C#, since other kinds
  // are not looked up as a source language. Before the languages are initialized the name is
  // searched as given.
  if (SourceLanguagesInitialized() &&
      (language == TSourceLanguageKind::lanPascal || language == TSourceLanguageKind::lanCSharp)) {
    mapped = GetSourceLanguage(language)->ResolveAlias(ident);
  }
  TModuleCacheLock guard(this);
  return ForEachModelOf(modules_, language, [&](const TModuleInfo& info, const TModuleItem& model) {
    if (model.FindType(mapped, kindMask) == nullptr) return false;
    const String fileName = info.GetFileName();
    // With nameOnly, "/src/Vcl.Forms.pas" becomes "Vcl.Forms": the directory goes and then the
    // last extension, while dots within the name stay. The first match in list order wins, so
    // MoveToFront can decide which of two declaring modules is named.
    moduleName = nameOnly ? ChangeFileExt(ExtractFileName(fileName), u"") : fileName;
    return true;
  });
}

std::shared_ptr<TModuleItem> TModuleCache::ModelById(int id) {
  TModuleCacheLock guard(this);
  const TModuleInfo* info = modules_.FindById(id);
  return info != nullptr ? info->Model() : nullptr;
}

std::shared_ptr<TModuleItem> TModuleCache::ModelOfFile(const String&) { return nullptr; }

// The base class has no way to find files, so it answers null; CollectInheritedMembers then ends
// its walk unless a derived class overrides this.
std::shared_ptr<TModuleInfo> TModuleCache::FindOrAddModule(const String&) { return nullptr; }

String TModuleCache::GetModuleSource(TModuleInfo&) { return String(); }

void TModuleCache::ClearModules() { Clear(); }

// Observers go first, so that none is called back while the thread stops. The cache lock is
// released before StopThread, which may wait for the thread. The entries stay, and calling this
// twice does no harm.
void TModuleCache::Shutdown() {
  {
    TModuleCacheLock guard(this);
    observers_.clear();
  }
  StopThread();
}

// ---- entries --------------------------------------------------------------------------------

void TModuleCache::AddModule(std::shared_ptr<TModuleInfo> info) {
  if (!info) return;
  TModuleCacheLock guard(this);
  if (info->Id() == 0) info->SetId(++nextId_);
  // Keeps automatic Ids above those given by callers. After an entry with Id 10 is added the next
  // one without an Id gets 11, even if only three Ids had been handed out before.
  nextId_ = std::max(nextId_, info->Id());
  const int id = info->Id();
  modules_.Add(std::move(info));
  PostListChanged(false, id);
}

void TModuleCache::Clear() {
  TModuleCacheLock guard(this);
  modules_.Clear();
  PostListChanged(true, 0);
}

std::shared_ptr<TModuleInfo> TModuleCache::GetModule(int index) {
  TModuleCacheLock guard(this);
  return modules_.Ptr(index);
}

std::shared_ptr<TModuleInfo> TModuleCache::FindById(int id) {
  TModuleCacheLock guard(this);
  TModuleInfo* info = modules_.FindById(id);
  return info != nullptr ? info->shared_from_this() : nullptr;
}

// Compares names ignoring case and returns the first match in list order. This is a linear search
// under the lock, unlike FindById, which uses the index.
std::shared_ptr<TModuleInfo> TModuleCache::FindByName(const String& fileName) {
  TModuleCacheLock guard(this);
  for (int i = 0; i < modules_.Count(); ++i) {
    if (AnsiSameText(modules_.Get(i)->GetFileName(), fileName)) return modules_.Ptr(i);
  }
  return nullptr;
}

std::shared_ptr<TModuleItem> TModuleCache::GetModel(TModuleInfo* info) {
  if (info == nullptr) return nullptr;
  {
    TModuleCacheLock guard(this);
    // An entry in an edit transaction keeps the model its editor works on.
    if (info->State() >= msUpToDate || info->Locked()) return info->Model();
  }
  // The result is not checked: if the entry changed or was locked meanwhile, Parse stores nothing
  // and the caller receives the model the entry has at that time, possibly an older one.
  Parse(*info, true);
  TModuleCacheLock guard(this);
  return info->Model();
}

// Works without the cache lock and always returns a result with a model object from the explorer
// or an empty one. Errors while exploring do not leave this method; they end up as messages, and
// what was read before them is still taken from the explorer.
TModuleCache::TParseResult TModuleCache::RunExplorer(TModuleExplorer* explorer, StringView text,
                                                     bool unsupportedEncoding) {
  TParseResult result;
  result.Errors = std::make_unique<TMessagesItem>();
  result.Hints = std::make_unique<TMessagesItem>();
  if (explorer != nullptr) {
    try {
      explorer->ExploreText(nullptr, text);
    } catch (const EAbort&) {
      // Cancelled: the model holds what was read so far.
    } catch (const EBadFormat&) {
      // The parser recorded the message at the offending token.
    } catch (const Exception& e) {
      explorer->Messages().AddMessage(e.Message(), 0, 0, TMessageSeverity::Error);
    } catch (const std::exception& e) {
      explorer->Messages().AddMessage(FromUtf8(e.what()), 0, 0, TMessageSeverity::Error);
    }
    result.Model = explorer->TakeModel();
    result.Errors->Assign(explorer->Messages());
    result.Hints->Assign(explorer->MetricsHandler().Hints());
  } else {
    result.Model = std::make_shared<TModuleItem>();
  }
  // Added after Assign, which would otherwise replace it with the explorer's messages.
  if (unsupportedEncoding) result.Errors->AddMessage(kUnsupportedTextEncoding, 0, 0, TMessageSeverity::Error);
  return result;
}

void TModuleCache::ParseNow(TModuleInfo& info) { Parse(info, false); }

// Parses on the calling thread and stores the result only if the entry is still as it was when its
// text was read. If changes_ was 4 at the start and Changed() makes it 5 during the parse, the
// result is dropped and false returned. ParseNow passes false for respectEditLock and so replaces
// the model even of a locked entry.
bool TModuleCache::Parse(TModuleInfo& info, bool respectEditLock) {
  std::uint64_t changes = 0;
  {
    TModuleCacheLock guard(this);
    if (info.State() == msDeleted) return false;
    changes = info.changes_;
  }
  const String text = GetModuleSource(info);
  std::unique_ptr<TModuleExplorer> explorer;
  try {
    explorer = CreateExplorer(info);
  } catch (const std::exception&) {
    // No parser for the module: it gets an empty model.
  }
  // Freed, with the explorer, after the lock has been left.
  TParseResult result = RunExplorer(explorer.get(), text, info.UnsupportedEncoding());
  TModuleCacheLock guard(this);
  // Deleted, or changed since its text was read: the result is out of date.
  if (info.State() == msDeleted || info.changes_ != changes) return false;
  if (respectEditLock && info.Locked()) return false;
  info.SetModel(std::move(result.Model));
  info.Errors().Assign(*result.Errors);
  info.Hints().Assign(*result.Hints);
  info.SetState(msUpToDate);
  return true;
}

bool TModuleCache::LoadSource(TModuleInfo& info) {
  std::uint64_t changes = 0;
  {
    TModuleCacheLock guard(this);
    if (info.State() == msDeleted) return false;
    changes = info.changes_;
  }
  bool queued = false;
  LoadUnlessChanged(info, changes, &queued);
  return queued;
}

// Stores the text only if changes equals the entry's count, and otherwise leaves the state alone.
// The length read is returned even when the text is discarded, because LoadStaleSources limits its
// batches by the reading done. A missing or empty source is queued too, without text.
std::size_t TModuleCache::LoadUnlessChanged(TModuleInfo& info, std::uint64_t changes, bool* queued) {
  String read = GetModuleSource(info);
  const std::size_t length = read.size();
  if (queued != nullptr) *queued = false;
  std::shared_ptr<const String> text = read.empty() ? nullptr : std::make_shared<const String>(std::move(read));
  // The text it replaces is freed after the lock has been left.
  std::shared_ptr<const String> previous;
  TModuleCacheLock guard(this);
  if (info.State() == msDeleted || info.changes_ != changes) return length;
  previous = std::exchange(info.sourceText_, std::move(text));
  // Follows the assignment of the text, so an entry seen as msQueued has its new text. This state
  // does not raise changes_, so the count stays valid for the parse to come.
  info.SetState(msQueued);
  if (queued != nullptr) *queued = true;
  return length;
}

void TModuleCache::MarkChanged(TModuleInfo* info) {
  if (info == nullptr) return;
  TModuleCacheLock guard(this);
  info->Changed();
}

void TModuleCache::MarkAllChanged() {
  TModuleCacheLock guard(this);
  for (int i = 0; i < modules_.Count(); ++i) modules_.Get(i)->Invalidate();
}

void TModuleCache::MoveToFront(TModuleInfo& info) {
  TModuleCacheLock guard(this);
  const int index = modules_.IndexOf(&info);
  if (index < 0) return;
  // Others move back by one and keep their order. The message that follows leads to
  // NotifyListChanged, which wakes the thread so that the new order can take effect.
  modules_.Move(index, 0);
  PostListChanged(false, info.Id());
}

void TModuleCache::LanguageChanged(TLanguageObserver& observer) {
  const TSourceLanguage* language = observer.Language();
  if (language == nullptr) return;
  TModuleCacheLock guard(this);
  for (int i = 0; i < modules_.Count(); ++i) {
    TModuleInfo* info = modules_.Get(i);
    // Only entries whose present model was made with this very language object are marked, and
    // they are parsed again after the usual settle delay.
    if (info->Model()->GetLanguage() == language) info->Invalidate();
  }
}

// ---- observers ------------------------------------------------------------------------------

void TModuleCache::AddObserver(TModuleObserver* observer) {
  if (observer == nullptr) return;
  TModuleCacheLock guard(this);
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void TModuleCache::RemoveObserver(TModuleObserver* observer) {
  TModuleCacheLock guard(this);
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TModuleCache::CallObservers(const std::function<void(TModuleObserver&)>& call) {
  TModuleCacheLock guard(this);
  // The copy lets callbacks add or remove observers without disturbing the loop. One added during
  // a callback is first called in the next round. The cache lock is held throughout, so callbacks
  // may use the cache but keep other threads waiting.
  const std::vector<TModuleObserver*> present = observers_;
  for (TModuleObserver* observer : present) {
    // One that left (or was freed) during an earlier callback is skipped.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    if (observer->Active) call(*observer);
  }
}

void TModuleCache::NotifyListChanged(bool cleared, int id) {
  CallObservers([&](TModuleObserver& observer) {
    if (observer.OnListChanged) observer.OnListChanged(cleared, id);
  });
  // After a clear there is nothing to load or parse; after an addition or a move there may be.
  if (!cleared) WakeThread();
}

void TModuleCache::NotifyModuleChanged(int id) {
  bool wake = false;
  {
    TModuleCacheLock guard(this);
    // Kept alive while observers run, also if one of them removes it.
    const std::shared_ptr<TModuleInfo> info = FindById(id);
    if (info) {
      // Noted before the observers run, because they may change the state. The thread is woken
      // only after this method's lock has been left, so that it need not wait for it at once.
      wake = info->State() == msStale || info->State() == msQueued;
      CallObservers([&](TModuleObserver& observer) {
        if (observer.OnModuleChanged) observer.OnModuleChanged(*info);
      });
    }
  }
  if (wake) WakeThread();
}

// ---- type queries ------------------------------------------------------------------------------

std::unique_ptr<TDelegateItem> TModuleCache::FindDelegate(const String& name, TSourceLanguageKind language) {
  std::unique_ptr<TDelegateItem> copy;
  TModuleCacheLock guard(this);
  ForEachModelOf(modules_, language, [&](const TModuleInfo&, const TModuleItem& model) {
    for (int c = 0; c < model.GetChildCount(); ++c) {
      const TCodeItem* child = model.GetChild(c);
      if (child->Kind() != ckDelegate || !AnsiSameText(child->Name(), name)) continue;
      const auto* delegate = dynamic_cast<const TDelegateItem*>(child);
      if (delegate == nullptr) continue;
      // A copy is returned because the original belongs to the model, which may be replaced and
      // freed once the lock is left. The caller owns the copy.
      copy = std::make_unique<TDelegateItem>();
      copy->Assign(*delegate);
      copy->SetLanguageKind(language);
      return true;
    }
    return false;
  });
  return copy;
}

// Climbs the ancestor chain and copies into target the matching methods of the nearest ancestor
// that has any. If TC descends from TB and TB from TA, and only TA declares the method, TB adds
// nothing and TA's overloads are copied. The lock is not held across steps by this method, as
// finding and parsing a module may take long.
void TModuleCache::CollectInheritedMembers(const TCodeItem* classItem, const TCodeItem* methodItem, TCodeItem& target) {
  const auto* start = dynamic_cast<const TClassItem*>(classItem);
  const auto* method = dynamic_cast<const TProcItem*>(methodItem);
  if (start == nullptr || method == nullptr) return;

  // What the walk needs of the caller's items, read before anything is
  // parsed; the caller's model is kept for the walk and never replaced by it.
  String ancestor;
  TCodeItems kinds;
  String methodName;
  TMethodKind overloadKind = mkProcedure;
  TSourceLanguageKind languageKind = TSourceLanguageKind::lanUndefined;
  const TSourceLanguage* language = nullptr;
  std::shared_ptr<TIdentifierValidator> validator;
  std::shared_ptr<TModuleItem> callers;
  {
    TModuleCacheLock guard(this);
    ancestor = start->Ancestor();
    kinds = TCodeItems{start->Kind()};
    methodName = method->Name();
    overloadKind = OverloadKindOf(method->MethodKind());
    languageKind = start->GetLanguageKind();
    language = start->GetLanguage();
    validator = start->GetIdentifierValidator();
    callers = ModelHolding(*start);
  }
  const auto sameName = [&](StringView a, StringView b) {
    if (language != nullptr) return language->SameName(a, b);
    return languageKind == TSourceLanguageKind::lanCSharp ? a == b : AnsiSameText(a, b);
  };

  // The target may hold children already, so a match is recognized by growth beyond this count and
  // not by the target being non-empty.
  const int targetCount = target.GetChildCount();
  std::vector<String> visited;
  while (!ancestor.empty()) {
    const String name = validator ? validator->GetUnqualifiedName(ancestor) : ancestor;
    if (name.empty()) break;
    // Stops on circular declarations, which unfinished source can contain. If TA names TB as
    // ancestor and TB names TA, the walk from TA visits TB, then TA, and ends when TB comes up
    // again.
    if (std::any_of(visited.begin(), visited.end(), [&](const String& seen) { return sameName(seen, name); })) break;
    visited.push_back(name);

    String fileName;
    if (!FindDeclaringModule(languageKind, name, false, fileName, kinds)) break;
    const std::shared_ptr<TModuleInfo> module = FindOrAddModule(fileName);
    if (!module) break;
    std::shared_ptr<TModuleItem> model;
    {
      TModuleCacheLock guard(this);
      // The caller's own unit is read as the caller sees it.
      if (callers && module->Model() == callers) model = callers;
    }
    if (!model) {
      // Skipped for the caller's own unit, whose items the caller is using and which must not be
      // replaced by a new parse. Any other ancestor module that cannot be brought up to date ends
      // the walk.
      if (!module->EnsureParsed()) break;
      TModuleCacheLock guard(this);
      model = module->Model();
    }

    TModuleCacheLock guard(this);
    const auto* current = dynamic_cast<const TClassItem*>(model->FindType(name, kinds));
    if (current == nullptr) break;
    for (int c = 0; c < current->GetChildCount(); ++c) {
      const auto* candidate = dynamic_cast<const TMethodItem*>(current->GetChild(c));
      if (candidate == nullptr || candidate->Kind() != ckMethod) continue;
      if (OverloadKindOf(candidate->MethodKind()) != overloadKind) continue;
      // Constructors and destructors match by kind alone, so an inherited constructor of another
      // name is offered too. All other methods must have the same name by the language's case
      // rule.
      if (overloadKind != mkConstructor && overloadKind != mkDestructor && !sameName(candidate->Name(), methodName)) {
        continue;
      }
      auto* copy = target.Add<TMethodItem>();
      copy->Assign(*candidate);
    }
    if (target.GetChildCount() != targetCount) break;
    ancestor = current->Ancestor();
    // Each step looks for a type of the same kind as the one just left, so a class does not
    // continue into an interface that has the same name.
    kinds = TCodeItems{current->Kind()};
  }
}

// The caller must hold the cache lock. Returns shared ownership of the model that contains item,
// which keeps the item valid after the lock is left; null when the item's module is not the
// present model of a listed entry.
std::shared_ptr<TModuleItem> TModuleCache::ModelHolding(const TCodeItem& item) const {
  const TModuleItem* module = item.GetModule();
  if (module == nullptr) return nullptr;
  for (int i = 0; i < modules_.Count(); ++i) {
    const std::shared_ptr<TModuleItem>& model = modules_.Get(i)->Model();
    if (model.get() == module) return model;
  }
  return nullptr;
}

namespace {

// strings := the names sorted, each once (the first of equal names stays).
// One sort instead of a sorted insert per name, and outside the cache lock.
void AssignSortedUnique(TStringList& names, TStrings& strings) {
  names.Sort();
  TStringList unique;
  unique.SetSorted(true);
  unique.SetDuplicates(TDuplicates::dupIgnore);
  unique.SetCapacity(names.Count());
  // Since names is sorted, each new name belongs at the end of the sorted list, and of equal names
  // the first is kept along with its object.
  for (int i = 0; i < names.Count(); ++i) unique.AddObject(names.Get(i), names.GetObject(i));
  strings.Assign(unique);
}

}  // namespace

void TModuleCache::GetTypeNames(TStrings& strings, TCodeItems kindMask, TSourceLanguageKind language) {
  TStringList names;
  GetTopLevelNames(names, kindMask, language);
  AssignSortedUnique(names, strings);
}

void TModuleCache::GetDelegateNames(TStrings& strings, TSourceLanguageKind language) {
  TStringList names;
  {
    TModuleCacheLock guard(this);
    ForEachModelOf(modules_, language, [&](const TModuleInfo&, const TModuleItem& model) {
      for (int c = 0; c < model.GetChildCount(); ++c) {
        const TCodeItem* child = model.GetChild(c);
        if (child->Kind() == ckDelegate) names.Add(String(child->Name()));
      }
      return false;
    });
  }
  AssignSortedUnique(names, strings);
}

// ---- the thread, the window and idle time -----------------------------------------------------

TModuleRefreshThread* TModuleCache::Thread() const {
  std::lock_guard<std::mutex> stopping(stopLock_);
  return thread_.get();
}

void TModuleCache::StopThread() {
  // Reached when the refresh thread itself causes the stop, for example from code it runs. A
  // refresh thread that belongs to another cache leaves this one alone.
  if (TModuleRefreshThread* worker = TModuleRefreshThread::OfCallingThread(); worker != nullptr) {
    // The thread cannot wait for itself; it ends after this round.
    if (&worker->Cache() == this) worker->Terminate();
    return;
  }
  std::unique_ptr<TModuleRefreshThread> thread;
  {
    // A second caller waits here until the first one's wait has ended.
    std::lock_guard<std::mutex> stopping(stopLock_);
    thread = std::move(thread_);
    if (!thread) return;
    // Once told to stop, the thread gives up waiting for the cache lock, so
    // a caller that holds it keeps it.
    thread->Stop();
  }
  // Runs after the thread has stopped, so it no longer works on the entries that are requeued
  // here. stopLock_ has been released by then, so the cache lock is not awaited while holding it.
  TModuleCacheLock guard(this);
  thread->RequeueAbandoned();
}

void TModuleCache::LoadStaleSources() {
  // The entries to load, each with its change count when it was seen stale.
  std::vector<std::pair<std::shared_ptr<TModuleInfo>, std::uint64_t>> stale;
  bool wasLoading = false;
  {
    TModuleCacheLock guard(this);
    wasLoading = loading_;
    // The former value is restored on exit, also after an exception, so a nested call does not
    // clear the flag while the outer one is still loading.
    loading_ = true;
    if (DebugOptions().BkGndParsing()) {
      for (int i = 0; i < modules_.Count(); ++i) {
        if (modules_.Get(i)->State() == msStale) stale.emplace_back(modules_.Ptr(i), modules_.Get(i)->changes_);
      }
    }
  }
  const ScopeExit restore([&] {
    TModuleCacheLock guard(this);
    loading_ = wasLoading;
  });
  // The texts are read outside the lock; an entry that changed since it
  // was seen is left to its change.
  std::size_t loaded = 0;
  for (const auto& [info, changes] : stale) {
    // The limit is tested before each read, so at least one entry is read even if it alone exceeds
    // the limit. Entries not reached stay msStale for a later call.
    if (loaded >= kStaleLoadBatchChars) break;
    loaded += LoadUnlessChanged(*info, changes, nullptr);
  }
}

bool TModuleCache::BackgroundWorkDue() {
  // A busy lock is answered with true without waiting: someone is working on the cache, so work
  // cannot be ruled out.
  if (!TryLock()) return true;
  const ScopeExit unlock([this] { Unlock(); });
  for (int i = 0; i < modules_.Count(); ++i) {
    // A pending result counts only with an idle handler, because without one no idle call will
    // swap it in and the answer would stay true.
    const TModuleState state = modules_.Get(i)->State();
    if (state == msQueued || state == msParsing || (state == msResultPending && idleHandler_ != 0)) return true;
  }
  return false;
}

void TModuleCache::ApplyPendingResults() {
  if (!ResultsPending()) return;
  // Returns before the flag is cleared, so that the results are applied at a later idle call once
  // the mouse is no longer captured.
  if (OnQueryMouseCapture && OnQueryMouseCapture()) return;
  // Cleared before the loop so that the loop can set it again: an entry under an edit lock refuses
  // its result and is tried again at the next idle call.
  SetResultsPending(false);
  TModuleCacheLock guard(this);
  for (int i = 0; i < modules_.Count(); ++i) {
    TModuleInfo& info = *modules_.Get(i);
    if (info.State() == msResultPending && !info.ApplyPendingResult()) SetResultsPending(true);
  }
}

void TModuleCache::WndProc(TMessage& message) {
  // Exceptions end here and go to the handler, so an error in an observer or a load does not leave
  // through the window procedure. The messages carry Ids instead of pointers, as an entry may be
  // gone before its message arrives.
  try {
    switch (message.Msg) {
      case MC_LOADSTALE: LoadStaleSources(); break;
      case MC_MODULECHANGED: NotifyModuleChanged(static_cast<int>(message.LParam)); break;
      case MC_LISTCHANGED: NotifyListChanged(message.WParam != 0, static_cast<int>(message.LParam)); break;
      case MC_RESULTSPENDING: SetResultsPending(true); break;
      case MC_STARTTIMER: StartTimerOf(static_cast<int>(message.LParam)); break;
      case MC_FREETIMERS: FreeKeptTimers(); break;
      default: break;
    }
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void TModuleCache::PostModuleChanged(int id) {
  if (handle_ != 0) PostMessage(handle_, MC_MODULECHANGED, 0, id);
}

void TModuleCache::PostListChanged(bool cleared, int id) {
  if (handle_ != 0) PostMessage(handle_, MC_LISTCHANGED, cleared ? 1 : 0, id);
}

// Callable from any thread, with or without the cache lock. Without a window nobody is told, and
// the timers stay in keptTimers_ until the cache is destroyed.
void TModuleCache::KeepTimer(std::unique_ptr<TOneShotTimer> timer) {
  {
    std::lock_guard<std::mutex> keep(keptTimersLock_);
    keptTimers_.push_back(std::move(timer));
  }
  if (handle_ != 0) PostMessage(handle_, MC_FREETIMERS, 0, 0);
}

void TModuleCache::FreeKeptTimers() {
  std::vector<std::unique_ptr<TOneShotTimer>> timers;
  {
    std::lock_guard<std::mutex> keep(keptTimersLock_);
    // The swap lets the timers be destroyed after the mutex has been left, so that other threads
    // can hand over timers meanwhile.
    timers.swap(keptTimers_);
  }
}

void TModuleCache::StartTimerOf(int id) {
  TModuleCacheLock guard(this);
  const std::shared_ptr<TModuleInfo> info = FindById(id);
  // The state is tested again because the entry may have been removed, loaded or parsed between
  // the posting and this call.
  if (info && info->State() == msChanged) info->StartChangeTimer();
}

// ---- TModuleObserver ---------------------------------------------------------------------------

TModuleObserver::TModuleObserver() { ModuleCache().AddObserver(this); }

TModuleObserver::~TModuleObserver() {
  if (TModuleCache* cache = CurrentModuleCache()) cache->RemoveObserver(this);
}

// ---- TModCacheCodeItemModel ---------------------------------------------------------------------

namespace {

TSourceLanguageKind KindOfLanguage(const TSourceLanguage* language) {
  // Without a language object, queries are answered for Pascal.
  return language != nullptr ? language->LanguageKind() : TSourceLanguageKind::lanPascal;
}

}  // namespace

std::unique_ptr<TCodeItem> TModCacheCodeItemModel::FindDelegate(const String& name, const TSourceLanguage* language) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return nullptr;
  return cache->FindDelegate(name, KindOfLanguage(language));
}

void TModCacheCodeItemModel::CollectInheritedMembers(const TCodeItem& classItem, const TCodeItem* methodItem,
                                                     TCodeItem::TCodeItemList& target) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return;
  auto holder = std::make_unique<TCodeItem>();
  holder->SetLanguageKind(classItem.GetLanguageKind());
  cache->CollectInheritedMembers(&classItem, methodItem, *holder);
  // The caller gets plain pointers that are owned by inherited_. They stay valid until the next
  // call that finds a cache, or until this object goes; the caller must not free them.
  for (int i = 0; i < holder->GetChildCount(); ++i) target.push_back(holder->GetChild(i));
  inherited_ = std::move(holder);
}

void TModCacheCodeItemModel::GetTypeNames(TStrings& strings, TCodeItems kinds, const TSourceLanguage* language) {
  if (TModuleCache* cache = CurrentModuleCache()) cache->GetTypeNames(strings, kinds, KindOfLanguage(language));
}

void TModCacheCodeItemModel::GetDelegateNames(TStrings& strings, const TSourceLanguage* language) {
  if (TModuleCache* cache = CurrentModuleCache()) cache->GetDelegateNames(strings, KindOfLanguage(language));
}

bool TModCacheCodeItemModel::FindDeclaringModule(const TSourceLanguage* language, const String& ident, bool nameOnly,
                                                 String& moduleName, TCodeItems kinds) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) {
    moduleName.clear();
    return false;
  }
  return cache->FindDeclaringModule(KindOfLanguage(language), ident, nameOnly, moduleName, kinds);
}

// ---- the process's cache ---------------------------------------------------------------------------

void RegisterModuleCacheClass(const TModuleCacheClass* cacheClass) { g_cacheClass = cacheClass; }

// Returns the existing cache, including one constructed directly, which then remains owned by its
// creator. Otherwise it creates the registered class, or the plain TModuleCache if no class is
// registered or its create function returns null. Creation belongs on the main thread, as
// g_ownedCache is not guarded.
TModuleCache& ModuleCache() {
  if (TModuleCache* cache = g_cache.load(std::memory_order_acquire)) return *cache;
  std::unique_ptr<TModuleCache> created;
  if (g_cacheClass != nullptr && g_cacheClass->create != nullptr) created = g_cacheClass->create();
  if (!created) created = std::make_unique<TModuleCache>();
  // The constructor made it the process's cache.
  g_ownedCache = std::move(created);
  return *g_ownedCache;
}

TModuleCache* CurrentModuleCache() { return g_cache.load(std::memory_order_acquire); }

// Stops the thread and drops the observers but leaves the cache in place, so entries and models
// can still be asked. Does nothing when there is no cache.
void ShutdownModuleCache() {
  if (TModuleCache* cache = CurrentModuleCache()) cache->Shutdown();
}

// Destroys only a cache that ModuleCache() created. Its destructor calls Shutdown itself and
// empties the slot, so a later ModuleCache() call would create a new one.
void FreeModuleCache() { g_ownedCache.reset(); }

}  // namespace qor

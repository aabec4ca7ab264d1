// The module cache: the one store of parsed modules that the explorer, the
// module editors, the wizards and the analysis tools read.
//
//   TModuleInfo             one cache entry: the source last loaded, the
//                           current model with its errors and hints, a
//                           pending result of the background parser, a
//                           state, an edit lock and a settle timer
//   TModuleInfoList         the cache's list of entries (shared ownership;
//                           a removed entry goes to msDeleted)
//   TModuleCache            the list, its lock, the refresh thread
//                           (ModuleRefreshThread.h), the hidden message
//                           window, the observers, and the type queries
//                           across all cached models
//   TModuleObserver         hears when the list or an entry changes
//   TModCacheCodeItemModel  the code item model hook (CodeItemModel.h)
//                           answered from the cache
//
// States and their transitions:
//
//   any but msDeleted   -> msChanged        Changed / Invalidate (the settle
//                                           timer starts or restarts)
//   msChanged           -> msStale          the settle timer fires, and at
//                       -> msQueued         once LoadSource
//   any                 -> msQueued         LoadSource (main thread), unless
//                                           a change came in while it read
//   msQueued            -> msParsing        the refresh thread takes it
//   msParsing           -> msResultPending  the thread stores its result
//   msResultPending     -> msUpToDate       ApplyPendingResult at idle time,
//                                           refused while the entry is locked
//   below msUpToDate    -> msUpToDate       ParseNow (GetModel, EnsureParsed),
//                                           unless a change came in meanwhile
//   any                 -> msDeleted        removal from the list; final
//
// A pending result that is not swapped in (the entry changed, was reloaded
// or parsed synchronously meanwhile) is dropped. A parse never raises out of
// the cache: a parser that fails leaves the part of the model it built and
// the exception's message among the errors, and a module without a parser
// gets an empty model, so every entry reaches msUpToDate.
//
// While an entry is in msChanged .. msResultPending its Model is the last
// good one, so readers always see a complete model. Models are held in
// std::shared_ptr: a caller that keeps the model it got (an editor in an
// edit transaction, an observer) keeps it alive when the entry's model is
// replaced. GetModel never re-parses an entry whose edit lock is held.
//
// A change is never lost to a load or a parse that ran while it came in:
// every request for msChanged or msStale counts as a change of the entry,
// and LoadSource and ParseNow, which read the text without the lock, move
// the entry on (to msQueued, msUpToDate) only when no change came in since
// they began; otherwise the entry stays as the change left it, and the
// settle timer or the next batch of stale sources loads it again.
//
// Entry handles. The look-ups (FindById, FindByName, GetModule,
// FindOrAddModule) answer a std::shared_ptr<TModuleInfo>, a handle:
//   - it keeps the entry alive as long as it is held, on any thread, also
//     after the entry has left the list (it is then msDeleted for good);
//   - it keeps the entry, not its place: whether the entry is still listed
//     is InCache(), and the fields are read under the cache lock as ever;
//   - it does not keep the entry's model: a reader keeps the
//     std::shared_ptr that Model() or GetModel answered;
//   - it may be dropped on any thread.
// The list's raw accessors (TModuleInfoList::Get, operator[], FindById) are
// for code that holds the lock and lets go of the pointer before leaving it.
//
// Threads. Two threads use the cache: the main thread (timers, windows,
// idle time, every observer callback, all source loading) and the refresh
// thread. Every entry field the thread touches (State, SourceText, the
// pending slots, the edit lock) is read and written under the cache lock;
// Model, Errors and Hints are replaced under the lock on the thread that
// parses synchronously (normally the main one). Callers hold the lock
// (TModuleCacheLock) while they walk the list or read a model. The lock is
// re-entrant. State and LockCount may also be read without it (atomics).
// Settle timers belong to the main thread: a Changed on another thread asks
// the main thread to start the timer, and a timer dropped on another thread
// is freed on the main one.
//
// The lock is held for list walks and state changes only. Texts are read
// (GetModuleSource) and parsed outside it and the result is swapped in
// under it. A model dropped under the lock (replaced, or a result that is
// out of date) is freed once the lock has been left. Stopping the refresh
// thread (StopThread, Shutdown) never leaves a lock its caller holds. A
// caller that holds the lock while it asks for a parse (GetModel,
// EnsureParsed, ParseNow, the ancestor walk) keeps it held through the
// parse: those calls are best made without it.
//
// The cache needs the main loop (platform/os/MainLoop.h) for its window and
// the timer pool (foundation/core/Timers.h) for its settle timers; it is created
// and destroyed on the main thread. Any TModuleCache that is constructed
// becomes the process's cache (ModuleCache()) until it is destroyed. A
// derived cache calls Shutdown() in its destructor, so that the refresh
// thread never calls one of its overrides while it is being destroyed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/cache/ModuleRefreshThread.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/CachedTypes.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "foundation/core/Timers.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TDelegateItem;
class TLanguageObserver;
class TModuleCache;
class TModuleInfoList;
class TModuleObserver;

// ---- states, messages, settings ---------------------------------------------------

enum TModuleState : uint8_t {
  msStale,          // the source must be (re)loaded; no text is held
  msChanged,        // changed; the settle timer runs; the model stays in use
  msQueued,         // the text is loaded and waits for the refresh thread
  msParsing,        // the refresh thread parses a copy of the text
  msResultPending,  // a result waits in the pending slots
  msUpToDate,       // the model matches the last loaded text
  msNoSource,       // the file could not be read or its text is empty
  msDeleted         // removed from the cache; final
};

// "msStale" ... "msDeleted".
String ModuleStateName(TModuleState state);

// The messages of the cache window.
inline constexpr UINT MC_LOADSTALE = WM_USER;           // 0, 1: LoadStaleSources
inline constexpr UINT MC_MODULECHANGED = WM_USER + 1;   // 0, Id: NotifyModuleChanged
inline constexpr UINT MC_LISTCHANGED = WM_USER + 2;     // cleared, Id: NotifyListChanged
inline constexpr UINT MC_RESULTSPENDING = WM_USER + 3;  // 0, Id: ResultsPending := true
// Internal: another thread asks for the settle timer of entry Id, or drops
// timers that only the main thread may free.
inline constexpr UINT MC_STARTTIMER = WM_USER + 4;
inline constexpr UINT MC_FREETIMERS = WM_USER + 5;

// LoadStaleSources stops once the texts it loaded reach this many
// characters (the entry that crosses the limit is loaded).
inline constexpr std::size_t kStaleLoadBatchChars = 250000;

// The settle delay: how long after the last change an entry is reloaded.
// 5000 ms until the options apply ModifiedSyncDelay; kept within 10 .. 10000.
// A running timer keeps the delay it was created with. Any thread.
inline constexpr std::uint32_t kInitialSettleDelay = 5000;
std::uint32_t ModuleCacheSettleDelay();
void SetModuleCacheSettleDelay(std::uint32_t ms);

// The kind carried as the object of a name list line (GetTopLevelNames).
inline TObject* KindAsObject(TCodeItemKind kind) {
  return reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(kind));
}
inline TCodeItemKind ObjectAsKind(const TObject* object) {
  return static_cast<TCodeItemKind>(reinterpret_cast<std::uintptr_t>(object));
}

// ---- the entry ---------------------------------------------------------------------

// One cache entry. Entries are always held in std::shared_ptr (the list
// holds one reference, the refresh thread another while it parses the
// entry). The base has no file name; the file cache's entries add one.
class TModuleInfo : public TObject, public std::enable_shared_from_this<TModuleInfo> {
 public:
  // msStale, Id 0, FileAge -1, an empty model and empty messages.
  TModuleInfo();
  ~TModuleInfo() override;
  TModuleInfo(const TModuleInfo&) = delete;
  TModuleInfo& operator=(const TModuleInfo&) = delete;

  // Base: an empty text / nothing.
  virtual String GetFileName() const;
  virtual void SetFileName(const String& name);

  // ---- state (the operations take the cache lock when a cache exists)
  TModuleState State() const { return state_.load(std::memory_order_acquire); }
  // Nothing when state is the current one or the entry is deleted. Else
  // stores it; msStale and msResultPending .. msDeleted drop SourceText and
  // the settle timer; leaving msResultPending drops the pending result; an
  // entry in the cache's list posts MC_MODULECHANGED.
  void SetState(TModuleState state);
  // SetState(msChanged); when the entry is then in msChanged, (re)starts the
  // settle timer (from another thread: posts the request to the main one).
  void Changed();
  // The cache's MarkChanged of the entry (Changed without a cache).
  void Invalidate();
  // The cache's MoveToFront of the entry.
  void Prioritize();
  // Under the cache lock; false without a cache.
  bool IsUpToDate() const;
  // Not locked and below msUpToDate gives a parse on the calling thread (as
  // GetModel); answers State == msUpToDate. False without a cache.
  bool EnsureParsed();
  // Main thread, under the caller's lock. False, changing nothing, while
  // the entry is locked. Otherwise, in msResultPending with a pending model,
  // the pending model and messages become the current ones and the state
  // msUpToDate; true.
  bool ApplyPendingResult();
  // Whether the entry is in the cache's list; its index there (-1 when not,
  // or without a cache).
  bool InCache() const;
  int CacheIndex() const;

  // ---- the edit lock (single owner, counted)
  // Another owner holding the lock is a programming error:
  // EInvalidOperation naming the module, nothing changes.
  void Lock(const void* owner);
  // Not the holder (or not locked): EInvalidOperation, as Lock. Else one
  // level less; the owner is cleared at 0.
  void Unlock(const void* owner);
  // The holder drops every level at once; anyone else: nothing.
  void ReleaseLock(const void* owner);
  bool Locked() const { return lockCount_.load(std::memory_order_acquire) > 0; }
  int LockCount() const { return lockCount_.load(std::memory_order_acquire); }
  const void* LockOwner() const { return lockOwner_; }

  // ---- fields (under the cache lock, see the header comment)
  int Id() const { return id_; }
  // Under the cache lock for a listed entry (its list indexes the Id).
  void SetId(int id);
  // Held only in msChanged, msQueued and msParsing. The refresh thread
  // parses the text as it is held here (a held text is never changed, only
  // replaced), so taking an entry copies nothing under the lock.
  const String& SourceText() const;
  void SetSourceText(String text);
  // The current model; never nullptr.
  const std::shared_ptr<TModuleItem>& Model() const { return model_; }
  // Replaces the model (nullptr installs a new empty one); a holder of the
  // old one keeps it.
  void SetModel(std::shared_ptr<TModuleItem> model);
  TMessagesItem& Errors() { return *errors_; }
  const TMessagesItem& Errors() const { return *errors_; }
  TMessagesItem& Hints() { return *hints_; }
  const TMessagesItem& Hints() const { return *hints_; }
  const std::shared_ptr<TModuleItem>& PendingModel() const { return pendingModel_; }
  void SetPendingModel(std::shared_ptr<TModuleItem> model);
  TMessagesItem& PendingErrors() { return *pendingErrors_; }
  TMessagesItem& PendingHints() { return *pendingHints_; }
  // The explorer window's view state of the module; owned, opaque here.
  TObject* ExplorerState() const { return explorerState_.get(); }
  // Replaces the state, freeing the previous one (nothing for the same one).
  void SetExplorerState(std::unique_ptr<TObject> state);
  // The file's modification time as the file cache records it; -1 unknown.
  long long FileAge() const { return fileAge_; }
  void SetFileAge(long long age) { fileAge_ = age; }
  // Set by the source reader when the file's encoding is not supported; a
  // parse then adds "Unsupported text encoding" to the errors.
  bool UnsupportedEncoding() const { return unsupportedEncoding_; }
  void SetUnsupportedEncoding(bool on) { unsupportedEncoding_ = on; }
  // Whether a settle timer exists (main thread).
  bool HasChangeTimer() const { return changeTimer_ != nullptr; }

 private:
  friend class TModuleInfoList;
  friend class TModuleCache;
  friend class TModuleRefreshThread;

  void StartChangeTimer();
  void ChangeTimerFired(const TOneShotTimer* timer);
  // A model the entry lets go of: freed after the outermost Unlock when the
  // calling thread holds the cache lock, else at once.
  static void DropModel(std::shared_ptr<TModuleItem> model);
  // "the module NAME" (its Id when it has no file name), for messages.
  String Label() const;
  // Drops the settle timer: freed here on the main thread, else handed to
  // the cache, which frees it on the main thread.
  void DropChangeTimer(TModuleCache* cache);

  std::shared_ptr<const String> sourceText_;
  std::unique_ptr<TObject> explorerState_;
  std::unique_ptr<TMessagesItem> errors_;
  std::unique_ptr<TMessagesItem> hints_;
  int id_ = 0;
  std::atomic<int> lockCount_{0};
  const void* lockOwner_ = nullptr;
  std::shared_ptr<TModuleItem> model_;
  std::shared_ptr<TModuleItem> pendingModel_;
  std::unique_ptr<TMessagesItem> pendingErrors_;
  std::unique_ptr<TMessagesItem> pendingHints_;
  std::atomic<TModuleState> state_{msStale};
  std::unique_ptr<TOneShotTimer> changeTimer_;
  long long fileAge_ = -1;
  bool unsupportedEncoding_ = false;
  // Counts the requests for msChanged and msStale (under the lock).
  std::uint64_t changes_ = 0;
  // The list that holds the entry (under the lock).
  TModuleInfoList* list_ = nullptr;
};

// ---- the list ----------------------------------------------------------------------

// The cache's entries in order; one reference per entry. An entry leaves
// (Delete, Remove, Clear, destruction) by first leaving the list, then going
// to msDeleted, then being released. An entry is in at most one list, once.
// EListError "List index out of bounds (%d)" for a bad index. The changes
// take the lock of the cache the list belongs to (when given); readers hold
// it themselves.
class TModuleInfoList {
 public:
  explicit TModuleInfoList(TModuleCache* cache = nullptr) : cache_(cache) {}
  ~TModuleInfoList();
  TModuleInfoList(const TModuleInfoList&) = delete;
  TModuleInfoList& operator=(const TModuleInfoList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TModuleInfo* Get(int index) const { return Ptr(index).get(); }
  TModuleInfo* operator[](int index) const { return Get(index); }
  const std::shared_ptr<TModuleInfo>& Ptr(int index) const;
  // EInvalidOperation for nullptr, a deleted entry, or one in a list.
  int Add(std::shared_ptr<TModuleInfo> info);
  void Insert(int index, std::shared_ptr<TModuleInfo> info);
  void Delete(int index);
  // The index it had; -1 when absent.
  int Remove(const TModuleInfo* info);
  void Clear();
  void Move(int curIndex, int newIndex);
  int IndexOf(const TModuleInfo* info) const;
  bool Contains(const TModuleInfo* info) const { return info != nullptr && info->list_ == this; }
  // The first listed entry with that Id (Id 0 names none); nullptr.
  TModuleInfo* FindById(int id) const;

 private:
  friend class TModuleInfo;

  void CheckIndex(int index) const;
  void CheckNew(const std::shared_ptr<TModuleInfo>& info) const;
  void Index(TModuleInfo* info);
  void Unindex(const TModuleInfo* info, int id);
  void Deleted(const std::shared_ptr<TModuleInfo>& info);

  TModuleCache* cache_;
  std::vector<std::shared_ptr<TModuleInfo>> items_;
  std::unordered_map<int, TModuleInfo*> byId_;
};

// ---- queries ----------------------------------------------------------------------

enum TFindTypesMode : int {
  ftmByName = 0,       // the type of that name
  ftmDescendants = 1,  // every type whose ancestor list holds the name
  ftmImplementers = 2  // every type whose interface list holds the name
};

struct TFindTypesOptions {
  TTypeLocationList* Locations = nullptr;  // receives the results (not owned)
  bool NameOnly = false;
  int Mode = ftmByName;
  TCodeItems KindMask = kClassLikeKinds;  // reduced to ckClass .. ckRecordHelper
};

// ---- the cache ----------------------------------------------------------------------

// Holds the cache lock for its lifetime (nothing for a null cache).
class TModuleCacheLock {
 public:
  explicit TModuleCacheLock(TModuleCache* cache);
  explicit TModuleCacheLock(TModuleCache& cache) : TModuleCacheLock(&cache) {}
  ~TModuleCacheLock();
  TModuleCacheLock(const TModuleCacheLock&) = delete;
  TModuleCacheLock& operator=(const TModuleCacheLock&) = delete;

 private:
  TModuleCache* cache_;
};

class TModuleCache : public TPersistent {
  QOR_PERSISTENT_CLASS(TModuleCache)

 public:
  // Main thread. Becomes the process's cache (EInvalidOperation when one
  // exists), allocates the window (when there is a main loop), and, by the
  // debug switches (foundation/stores/DebugOptions.h), starts the refresh thread
  // (CreateThread) and hooks ApplyPendingResults to the idle time
  // (AppEvents); registers a language observer with each language object.
  TModuleCache();
  // Shutdown, then the list is freed (every entry goes to msDeleted), the
  // window deallocated and the process's cache cleared.
  ~TModuleCache() override;
  TModuleCache(const TModuleCache&) = delete;
  TModuleCache& operator=(const TModuleCache&) = delete;

  // ---- the overridable operations
  // Base: nothing (the file cache checks file ages).
  virtual void ApplicationActivated();
  // The parser for the entry. Base: the registry's explorer of Pascal (the
  // silent abort when there is none). Called without the lock, on the
  // thread that parses (also the refresh thread): it may read what stays
  // the same while the entry is listed, such as its file name.
  virtual std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo& info);
  // Base: true.
  virtual bool AcceptsModule(const String& fileName);
  // Locked: for every model of the language, each direct child of a kind in
  // kindMask, as its name with the kind as object (KindAsObject).
  virtual void GetTopLevelNames(TStrings& list, TCodeItems kindMask, TSourceLanguageKind language);
  // The file's text, its encoding detected (EUnsupportedTextEncoding and
  // the file errors pass on).
  virtual String GetModuleText(const String& fileName);
  // Locked; per model of the language, in list order, by options.Mode:
  // ftmByName the model's type of that name, ftmDescendants every type
  // naming it as ancestor, ftmImplementers every type naming it as
  // interface; each found type adds a location (the entry's file name) with
  // its ancestor and interfaces. Other modes add nothing.
  virtual void FindTypes(TSourceLanguageKind language, const String& name, TFindTypesOptions& options);
  // Locked: ident mapped through the language's aliases; the first model of
  // the language that has a type of that name and a kind in kindMask gives
  // its entry's file name (nameOnly: without folder and extension).
  [[nodiscard]] virtual bool FindDeclaringModule(TSourceLanguageKind language, const String& ident, bool nameOnly,
                                                 String& moduleName, TCodeItems kindMask);
  // The model of the entry with that Id; nullptr when none. Base: no parse.
  virtual std::shared_ptr<TModuleItem> ModelById(int id);
  // Base: nullptr.
  virtual std::shared_ptr<TModuleItem> ModelOfFile(const String& fileName);
  // Base: nullptr.
  virtual std::shared_ptr<TModuleInfo> FindOrAddModule(const String& fileName);
  // The text to parse for the entry. Base: empty.
  virtual String GetModuleSource(TModuleInfo& info);
  // Base: Clear.
  virtual void ClearModules();
  // Clears the observers, then stops the refresh thread (terminate, signal,
  // wait). Safe to call more than once.
  virtual void Shutdown();

  // ---- the lock and the list
  // Re-entrant; may be nested. Any thread. On the refresh thread, once it
  // has been told to stop, waiting for the lock ends with
  // ERefreshThreadStopped (whoever stops the thread may hold the lock).
  void Lock();
  // Takes the lock when it is free (or held by the calling thread) without
  // waiting; false when another thread holds it.
  [[nodiscard]] bool TryLock();
  void Unlock();
  // The number of Lock calls not yet matched by Unlock (of the holder).
  int LockDepth() const { return lockDepth_.load(std::memory_order_acquire); }
  bool LockHeldByCurrentThread() const;
  // The longest time, since the last reset, that any thread held the lock
  // (from its outermost Lock to the matching Unlock); for benchmarks.
  std::chrono::nanoseconds LongestLockHold() const {
    return std::chrono::nanoseconds(longestHoldNs_.load(std::memory_order_acquire));
  }
  void ResetLockStatistics() { longestHoldNs_.store(0, std::memory_order_release); }
  TModuleInfoList& LockList() {
    Lock();
    return modules_;
  }
  void UnlockList() { Unlock(); }
  TModuleInfoList& GetList() { return modules_; }
  const TModuleInfoList& GetList() const { return modules_; }
  int Count() const { return modules_.Count(); }
  // Locked: a handle of the entry at index (EListError for a bad index).
  std::shared_ptr<TModuleInfo> GetModule(int index);

  // ---- entries
  // Appends the entry (an Id of 0 gets the next free one) and posts
  // MC_LISTCHANGED with its Id.
  void AddModule(std::shared_ptr<TModuleInfo> info);
  // Locked: empties the list and posts MC_LISTCHANGED with Cleared set.
  void Clear();
  // Locked: a handle of the entry with that Id; nullptr when none (Id 0
  // names no entry).
  std::shared_ptr<TModuleInfo> FindById(int id);
  // Locked: a handle of the first entry whose file name equals fileName
  // ignoring case; nullptr when none.
  std::shared_ptr<TModuleInfo> FindByName(const String& fileName);
  // nullptr for nullptr. An entry below msUpToDate that is not locked is
  // parsed first (as ParseNow, not when the edit lock was taken meanwhile);
  // a locked one answers the model it has.
  std::shared_ptr<TModuleItem> GetModel(TModuleInfo* info);
  // Parses the entry's GetModuleSource on the calling thread, outside the
  // lock; under it, the result becomes the model, errors and hints, and the
  // state msUpToDate, unless the entry was deleted or changed meanwhile
  // (then the result is dropped and the entry stays as the change left it).
  void ParseNow(TModuleInfo& info);
  // SourceText := GetModuleSource (read outside the lock), then msQueued;
  // not for a deleted entry, nor for one that changed while its text was
  // read. Answers whether the entry was queued.
  bool LoadSource(TModuleInfo& info);
  // Locked: Changed of the entry (nothing for nullptr).
  void MarkChanged(TModuleInfo* info);
  // Locked: Invalidate of every entry.
  void MarkAllChanged();
  // Locked: the entry moves to index 0 and MC_LISTCHANGED is posted with its
  // Id; nothing when it is not in the list.
  void MoveToFront(TModuleInfo& info);
  // The last Id handed out (0 before the first).
  int NextId() const { return nextId_; }
  void SetNextId(int id) { nextId_ = id; }

  // ---- observers (main thread)
  // Adds once; RemoveObserver forgets it.
  void AddObserver(TModuleObserver* observer);
  void RemoveObserver(TModuleObserver* observer);
  int ObserverCount() const { return static_cast<int>(observers_.size()); }

  // ---- type queries
  // Locked: a copy (without owner) of the first top-level delegate named
  // name (ignoring case) among the models of the language; nullptr when
  // none. The caller owns it.
  std::unique_ptr<TDelegateItem> FindDelegate(const String& name, TSourceLanguageKind language);
  // Adds to target copies of the methods that the ancestors of classItem
  // declare and that methodItem could override or overload (same overload
  // kind; same name unless a constructor or destructor), nearest ancestor
  // first; stops at the first ancestor that contributes, at a missing
  // ancestor and on an ancestor cycle. Ancestor modules come from
  // FindDeclaringModule and FindOrAddModule and are parsed when needed,
  // outside the lock, which is taken for each look-up and each read of a
  // model. The model that classItem belongs to is never replaced by the
  // walk: an ancestor declared in the same unit is read from it as the
  // caller sees it, so the caller's items stay valid.
  void CollectInheritedMembers(const TCodeItem* classItem, const TCodeItem* methodItem, TCodeItem& target);
  // GetTopLevelNames into a sorted list without duplicates; strings takes
  // its content.
  void GetTypeNames(TStrings& strings, TCodeItems kindMask, TSourceLanguageKind language);
  // Locked: the names of the top-level delegates of the language's models,
  // sorted, without duplicates.
  void GetDelegateNames(TStrings& strings, TSourceLanguageKind language);

  // ---- the refresh thread, the window and idle time
  HWND Handle() const { return handle_; }
  // Signals the wake event (any thread); each signal is counted.
  void WakeThread() {
    wakeSignals_.fetch_add(1, std::memory_order_acq_rel);
    wakeEvent_.SetEvent();
  }
  // The number of WakeThread calls so far (any thread).
  std::uint64_t WakeSignals() const { return wakeSignals_.load(std::memory_order_acquire); }
  // Whether an entry waits for the refresh thread or for its result to be
  // swapped in at idle time (msQueued, msParsing; msResultPending when the
  // cache applies results at idle time). True also when another thread
  // holds the lock, so that the answer never waits (any thread).
  bool BackgroundWorkDue();
  TAutoResetEvent& WakeEvent() { return wakeEvent_; }
  TModuleRefreshThread* Thread() const;
  // Terminates the refresh thread and waits for its end; a second call
  // while the first waits also waits, and then finds nothing to stop. A
  // caller may hold the cache lock: it keeps it for the whole wait. On the
  // refresh thread itself: only terminates it.
  void StopThread();
  // The handlers of the window's messages; main thread.
  // Observers first (under the lock, in registration order, those still
  // registered); the thread is woken unless cleared.
  void NotifyListChanged(bool cleared, int id);
  // Under the lock: the observers hear of the entry with that Id (nobody for
  // an unknown Id); the thread is woken when the entry is stale or queued.
  void NotifyModuleChanged(int id);
  // Loads stale entries in list order until their texts reach
  // kStaleLoadBatchChars (only with the debug switch BkGndParsing). The lock
  // and the Loading flag are left on every path.
  void LoadStaleSources();
  // Idle time: nothing while no result is pending or the mouse is captured;
  // else every entry in msResultPending is swapped in, and one that refuses
  // (locked) is retried at the next idle time.
  void ApplyPendingResults();
  void WndProc(TMessage& message);

  bool ResultsPending() const { return resultsPending_.load(std::memory_order_acquire); }
  void SetResultsPending(bool on) { resultsPending_.store(on, std::memory_order_release); }
  // Under the lock.
  bool Loading() const { return loading_; }
  // Answers whether a window holds the mouse capture (no swap then); unset:
  // never.
  std::function<bool()> OnQueryMouseCapture;

  // Posts MC_MODULECHANGED / MC_LISTCHANGED to the window (any thread).
  void PostModuleChanged(int id);
  void PostListChanged(bool cleared, int id);

 protected:
  // Invalidates (locked) every entry whose model's language is the
  // observer's language.
  void LanguageChanged(TLanguageObserver& observer);

 private:
  friend class TModuleInfo;
  friend class TModuleRefreshThread;

  // The outcome of one explorer run.
  struct TParseResult {
    std::shared_ptr<TModuleItem> Model;
    std::unique_ptr<TMessagesItem> Errors;
    std::unique_ptr<TMessagesItem> Hints;
  };
  // Runs explorer over text; never raises (a failing parse keeps what was
  // built and records the exception's message among the errors; a missing
  // explorer gives an empty model).
  static TParseResult RunExplorer(TModuleExplorer* explorer, StringView text, bool unsupportedEncoding);
  void CallObservers(const std::function<void(TModuleObserver&)>& call);
  void KeepTimer(std::unique_ptr<TOneShotTimer> timer);
  void FreeKeptTimers();
  void StartTimerOf(int id);
  // Reads the text and queues it unless the entry changed since changes
  // was read (under the lock); answers the length of the text read.
  std::size_t LoadUnlessChanged(TModuleInfo& info, std::uint64_t changes, bool* queued);
  // ParseNow; respectEditLock: no result for an entry locked meanwhile.
  // Answers whether the result was installed.
  bool Parse(TModuleInfo& info, bool respectEditLock);
  // Under the lock: the model is freed after the outermost Unlock.
  void Discard(std::shared_ptr<TModuleItem> model);
  // Lets a refresh thread that was told to stop give up waiting for the
  // lock (any thread).
  void WakeLockWaiters();
  // Under the lock: the cached model that item belongs to; nullptr.
  std::shared_ptr<TModuleItem> ModelHolding(const TCodeItem& item) const;

  // The lock: its holder and depth (below) change under lockState_, and
  // who waits for it waits on lockFree_ (the refresh thread also for its
  // stop, see WakeLockWaiters).
  std::mutex lockState_;
  std::condition_variable lockFree_;
  std::atomic<int> lockDepth_{0};
  std::atomic<std::thread::id> lockHolder_{};
  // When the holder took the lock (written and read by the holder).
  std::chrono::steady_clock::time_point lockedSince_{};
  std::atomic<std::int64_t> longestHoldNs_{0};
  // Models dropped under the lock (freed after the outermost Unlock).
  std::vector<std::shared_ptr<TModuleItem>> garbage_;
  TAutoResetEvent wakeEvent_;
  std::atomic<std::uint64_t> wakeSignals_{0};
  HWND handle_ = 0;
  std::unique_ptr<TLanguageObserver> pascalObserver_;
  std::unique_ptr<TLanguageObserver> csharpObserver_;
  std::atomic<bool> resultsPending_{false};
  bool loading_ = false;
  TModuleInfoList modules_{this};
  std::vector<TModuleObserver*> observers_;
  // Guards thread_; held by StopThread for the whole wait.
  mutable std::mutex stopLock_;
  std::unique_ptr<TModuleRefreshThread> thread_;
  int nextId_ = 0;
  TIdleHandlerId idleHandler_ = 0;
  // Settle timers dropped on another thread, freed on the main one. Their
  // own lock: an entry may be released (and drop its timer) by a thread
  // that cannot wait for the cache lock.
  std::mutex keptTimersLock_;
  std::vector<std::unique_ptr<TOneShotTimer>> keptTimers_;
};

// ---- observers ------------------------------------------------------------------------

// Hears the cache's list and entry changes. Registers with the process's
// cache when created (creating it through ModuleCache() when needed) and
// unregisters when freed. Inactive observers and unassigned events are
// skipped.
//
// The callbacks run on the main thread with the cache lock held: they must
// be short.
class TModuleObserver : public TObject {
 public:
  TModuleObserver();
  ~TModuleObserver() override;
  TModuleObserver(const TModuleObserver&) = delete;
  TModuleObserver& operator=(const TModuleObserver&) = delete;

  bool Active = true;
  std::function<void(bool cleared, int id)> OnListChanged;
  std::function<void(TModuleInfo& info)> OnModuleChanged;
};

// ---- the code item model hook ---------------------------------------------------------

// Answers the code item model's questions from the process's cache (nothing
// when there is none). A null language object stands for Pascal.
class TModCacheCodeItemModel : public TCodeItemModel {
 public:
  std::unique_ptr<TCodeItem> FindDelegate(const String& name, const TSourceLanguage* language) override;
  // The copies are kept by the hook until its next CollectInheritedMembers
  // call (main thread); target receives pointers to them.
  void CollectInheritedMembers(const TCodeItem& classItem, const TCodeItem* methodItem,
                               TCodeItem::TCodeItemList& target) override;
  void GetTypeNames(TStrings& strings, TCodeItems kinds, const TSourceLanguage* language) override;
  void GetDelegateNames(TStrings& strings, const TSourceLanguage* language) override;
  [[nodiscard]] bool FindDeclaringModule(const TSourceLanguage* language, const String& ident, bool nameOnly,
                                         String& moduleName, TCodeItems kinds) override;

 private:
  std::unique_ptr<TCodeItem> inherited_;
};

// ---- the process's cache ----------------------------------------------------------------

// A cache class: its name and its constructor.
struct TModuleCacheClass {
  const Char* name;
  std::unique_ptr<TModuleCache> (*create)();
};

// The class ModuleCache creates (a later registration replaces an earlier
// one); nullptr goes back to the base class.
void RegisterModuleCacheClass(const TModuleCacheClass* cacheClass);
// The process's cache, created from the registered class when none exists.
// Main thread.
TModuleCache& ModuleCache();
// The process's cache, or nullptr; never creates one. Any thread.
TModuleCache* CurrentModuleCache();
// Shutdown of the process's cache, when there is one.
void ShutdownModuleCache();
// Frees the cache ModuleCache created (a cache constructed elsewhere
// belongs to its creator).
void FreeModuleCache();

}  // namespace qor

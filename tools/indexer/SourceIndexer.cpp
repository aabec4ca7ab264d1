/*
 * Runs index scans for a main thread that must keep dispatching messages. RefreshIndex collects
 * the places, builds a TSourceIndexScan and starts it. From then on the other threads reach this
 * object only through a hidden window: a posted message makes WindowProc answer queued file reads,
 * show one progress entry or finish the scan. Reads is the state both sides share, guarded by its
 * own lock and held by shared pointer in the scan's callbacks. ScanEnded joins the thread, moves
 * the index over and only then clears the busy flag and tells the handlers.
 */
#include "tools/indexer/SourceIndexer.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr UINT kReadMessage = WM_USER + 1;
constexpr UINT kProgressMessage = WM_USER + 2;
constexpr UINT kEndMessage = WM_USER + 3;
constexpr WPARAM kCountdownTimer = 1;
constexpr int kCountdownInterval = 1000;

// Exception carries its message as a String; the text of other standard exceptions is taken as
// UTF-8.
String ErrorText(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return FromUtf8(e.what());
}

}  // namespace

// The reads a scan hands to the main thread, and its latest progress.
struct TSourceIndexer::Reads {
  struct Request {
    String fileName;
    String text;
    String error;
    bool failed = false;
    bool done = false;
  };

  // Guards the queue, the released flag, the progress entries and the result fields of each
  // request.
  std::mutex lock;
  std::condition_variable answered;
  std::deque<std::shared_ptr<Request>> queue;
  bool released = false;
  struct Progress {
    int number;
    int total;
    String fileName;
  };
  std::deque<Progress> progress;

  // On a worker: the main thread reads, this thread waits for it.
  void Read(HWND window, const String& file, String& text) {
    // Shared ownership lets the request outlive a worker that gives up: Answer may still be
    // reading for it after Release has woken the worker.
    auto request = std::make_shared<Request>();
    request->fileName = file;
    std::unique_lock<std::mutex> g(lock);
    if (released) throw EAbort(u"The scan was stopped");
    queue.push_back(request);
    // The lock is held from the push until the wait, so no other thread can touch the queue in
    // between and pop_back removes exactly this request when posting fails.
    if (!PostMessage(window, kReadMessage)) {
      queue.pop_back();
      throw EQoToolsException(u"The file could not be read: the indexer window is gone");
    }
    answered.wait(g, [&] { return request->done || released; });
    // The answer is tested before the release, so a read that was completed just before a stop
    // still delivers its text.
    if (!request->done) throw EAbort(u"The scan was stopped");
    if (request->failed) throw EQoToolsException(request->error);
    text = std::move(request->text);
  }

  // On the main thread.
  void Answer(ISourceIndexerServices& services) {
    // One message drains the whole queue. With three reads queued, the first message answers all
    // three and the other two messages find the queue empty and return.
    for (;;) {
      std::shared_ptr<Request> request;
      {
        std::lock_guard<std::mutex> g(lock);
        if (queue.empty() || released) return;
        request = queue.front();
        queue.pop_front();
      }
      String text;
      String error;
      bool failed = false;
      try {
        // The host reads without the lock held, so other workers can queue requests meanwhile and
        // Release is not blocked by a slow read.
        services.GetFileText(request->fileName, text);
      } catch (const std::exception& e) {
        failed = true;
        error = ErrorText(e);
      }
      {
        std::lock_guard<std::mutex> g(lock);
        request->text = std::move(text);
        request->error = std::move(error);
        request->failed = failed;
        request->done = true;
      }
      // All workers wait on one condition variable, so every one is woken and checks its own
      // request.
      answered.notify_all();
    }
  }

  void Release() {
    {
      std::lock_guard<std::mutex> g(lock);
      // The flag is never reset: later calls of Read raise at once. A new scan therefore needs a
      // new Reads object.
      released = true;
      queue.clear();
    }
    answered.notify_all();
  }
};

TSourceIndexer::TSourceIndexer(std::shared_ptr<ISourceIndexerServices> services)
    : services_(services ? std::move(services) : SourceIndexerServices()) {
  window_ = AllocateHWnd([this](TMessage& m) { WindowProc(m); });
}

TSourceIndexer::~TSourceIndexer() {
  StopScan();
  // The window goes after StopScan has joined the scan, since its callbacks post to this handle
  // until then.
  if (window_) DeallocateHWnd(window_);
}

void TSourceIndexer::StopScan() {
  if (scan_) {
    // The order matters. Stop keeps new files from being begun, Release wakes workers that wait
    // for this very thread, and only then can Wait join without a deadlock.
    scan_->Stop();
    reads_->Release();
    scan_->Wait();
    scan_.reset();
  }
  if (work_) {
    UnregisterBackgroundWork(work_);
    work_ = 0;
  }
}

String TSourceIndexer::StateText() const {
  switch (state_) {
    case isCountdown:
    case isScanning: return u" Cancel";
    case isAborting: return u" Aborting";
    case isAborted: return u" Aborted";
    case isReady: return u" Ready";
    default: return u" No index";
  }
}

String TSourceIndexer::EmptyViewerText() const {
  switch (state_) {
    case isCountdown: return u"Counting down for auto scan...";
    case isScanning: return u"Scanning...";
    case isAborting: return u"Aborting...";
    case isAborted: return u"Partial index available\nEnter search string...";
    case isReady: return u"Enter search string...";
    default: return u"No index available. Click \"Options\" to build index";
  }
}

void TSourceIndexer::SetState(TIndexerState state) {
  if (state_ == isCountdown && state != isCountdown) {
    if (window_) KillTimer(window_, kCountdownTimer);
    SetStatusText(u"");
  }
  state_ = state;
  if (OnStateChange) OnStateChange();
}

void TSourceIndexer::SetStatusText(const String& text) {
  statusText_ = text;
  if (OnStatusText) OnStatusText();
}

void TSourceIndexer::StartAutoScan(bool debuggerPresent) {
  if (state_ != isNoIndex || !options_.AutoScan()) return;
  if (services_->GetHostKind() == kIndexerHostNone) return;
  if (debuggerPresent && !options_.AutoScanWithDebugger()) return;
  // The delay is in seconds. With a delay of 3 the counter starts at 3000, the ticks show 2 and
  // then 1 seconds, and the third tick reaches 0 and starts the scan.
  countdownMs_ = options_.ScanDelay() * 1000;
  SetState(isCountdown);
  SetTimer(window_, kCountdownTimer, kCountdownInterval);
}

void TSourceIndexer::CountdownTick() {
  if (state_ != isCountdown) return;
  countdownMs_ -= kCountdownInterval;
  if (countdownMs_ > 0) {
    SetStatusText(Format(u"Starting auto scan in %d seconds", {countdownMs_ / 1000}));
    return;
  }
  RefreshIndex(true);
}

void TSourceIndexer::AbortScan() {
  if (state_ == isCountdown) {
    SetState(isNoIndex);
  } else if (state_ == isScanning && scan_) {
    SetState(isAborting);
    scan_->Stop();
    reads_->Release();
  }
}

void TSourceIndexer::RefreshIndex(bool byTimer) {
  // Covers both a start in progress and a running scan; the call then returns without an error.
  if (busy_ || scan_) return;
  busy_ = true;
  if (window_) KillTimer(window_, kCountdownTimer);
  try {
    if (!options_.HasFileTypes()) throw EQoToolsException(kNoFileTypes);
    TIndexScanPlaces places;
    if (options_.IDEPaths() != 0) {
      TStringList paths;
      services_->GetSearchPaths(options_.IDEPaths(), paths);
      for (int i = 0; i < paths.Count(); ++i) places.idePaths.push_back(paths.Get(i));
    }
    idePathsFound_ = !places.idePaths.empty();
    places.roots = SplitIndexerPathList(options_.SearchPath());
    if (options_.ProjectFiles() != kIndexerProjectFilesNone) {
      TStringList files;
      services_->GetProjectFiles(files, options_.ProjectFiles());
      for (int i = 0; i < files.Count(); ++i) {
        if (FileExists(files.Get(i))) places.projectFiles.push_back(files.Get(i));
      }
    }
    if (places.idePaths.empty() && places.roots.empty() && places.projectFiles.empty()) {
      throw EQoToolsException(kEmptyScanFilter);
    }
    SetState(isScanning);
    index_.Clear(options_.CaseSensitive());
    started_ = std::chrono::steady_clock::now();

    reads_ = std::make_shared<Reads>();
    TSourceIndexScan::TReadText read;
    if (services_->GetHostKind() == kIndexerHostNone) {
      read = [](const String& file, String& text) { LoadTextFile(file, text); };
    } else {
      // The callbacks capture the shared Reads and the window handle instead of this, so the
      // scan's threads never touch members that belong to the main thread.
      read = [reads = reads_, window = window_](const String& file, String& text) { reads->Read(window, file, text); };
    }
    scan_ = std::make_unique<TSourceIndexScan>(options_, std::move(places), std::move(read), ScanWorkers);
    scan_->OnProgress = [reads = reads_, window = window_](int number, int total, const String& file) {
      {
        std::lock_guard<std::mutex> g(reads->lock);
        reads->progress.push_back({number, total, file});
      }
      PostMessage(window, kProgressMessage);
    };
    scan_->OnFinished = [window = window_] { PostMessage(window, kEndMessage); };
    if (OnScanCreated) OnScanCreated(*scan_);
    // The registered callback shares this flag, so it can be asked without reaching into this
    // object.
    pending_ = std::make_shared<std::atomic<bool>>(true);
    work_ = RegisterBackgroundWork([pending = pending_] { return pending->load(); });
    scan_->Start();
  } catch (const std::exception& e) {
    // Undoes a start that got part of the way. A failure before the scanning state leaves the old
    // index and a ready or aborted state as they were; a failure after it has already cleared the
    // index and ends as aborted.
    StopScan();
    busy_ = false;
    if (state_ == isCountdown) SetState(isNoIndex);
    if (state_ == isScanning) SetState(isAborted);
    if (!byTimer) throw;
    // Set after the state change, because leaving the countdown empties the status text.
    SetStatusText(ErrorText(e));
  }
}

void TSourceIndexer::WindowProc(TMessage& message) {
  switch (message.Msg) {
    case kReadMessage:
      if (reads_) reads_->Answer(*services_);
      break;
    case kProgressMessage:
      if (reads_) {
        Reads::Progress p;
        {
          std::lock_guard<std::mutex> g(reads_->lock);
          // A message can find its entry already taken, or a fresh Reads object; there is then
          // nothing to show.
          if (reads_->progress.empty()) break;
          p = std::move(reads_->progress.front());
          reads_->progress.pop_front();
        }
        if (state_ == isScanning)
          SetStatusText(Format(u"Scanning file %d of %d (%s)", {p.number, p.total, p.fileName}));
      }
      break;
    case kEndMessage:
      if (scan_ && scan_->Finished()) ScanEnded();
      break;
    case WM_TIMER:
      if (message.WParam == kCountdownTimer) CountdownTick();
      break;
    default: break;
  }
}

String TSourceIndexer::Scope(bool idePathsFound) const {
  String scope;
  // With the library and project bits set, paths found and the search path "src", the result is
  // "[Library,Project] src".
  if (options_.IDEPaths() != 0 && idePathsFound) {
    TStringList names;
    if (options_.IDEPaths() & kIndexerPathLibrary) names.Add(u"Library");
    if (options_.IDEPaths() & kIndexerPathProject) names.Add(u"Project");
    if (options_.IDEPaths() & kIndexerPathProjectGroup) names.Add(u"All Projects");
    scope = u"[" + names.CommaText() + u"] ";
  }
  return scope + options_.SearchPath();
}

void TSourceIndexer::ScanEnded() {
  scan_->Wait();
  // Read before StopScan, which calls Stop itself and then destroys the scan: afterwards a
  // completed scan could not be told from a stopped one.
  const bool stopped = scan_->Stopping();
  const bool fatal = scan_->Fatal();
  const String fatalError = scan_->FatalError();
  scan_->TakeIndex(index_);
  StopScan();
  pending_->store(false);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
  SetStatusText(Format(u"%d files, %d words [%s] %s (%d ms)",
                       {index_.FileCount(), index_.WordCount(), LanguageModeName(options_.LanguageMode()),
                        Scope(idePathsFound_), static_cast<long long>(ms)}));
  // Cleared before the handlers run, since they may read the index or start searches that are
  // refused while busy.
  busy_ = false;
  SetState(stopped || fatal ? isAborted : isReady);
  if (fatal && OnFatalError) OnFatalError(fatalError, kFatalIndexerError);
  if (OnScanDone) OnScanDone();
}

}  // namespace qor

// The source indexer's index as its window keeps it: the scan options, the
// index, the scan state, and the start, stop and end of scans.
//
// States, with the first status panel's text and the text an empty match
// viewer shows:
//   0 no index   " No index"   "No index available. Click "Options" to build index"
//   1 countdown  " Cancel"     "Counting down for auto scan..."
//   2 scanning   " Cancel"     "Scanning..."
//   3 aborting   " Aborting"   "Aborting..."
//   4 aborted    " Aborted"    "Partial index available" / "Enter search string..."
//   5 ready      " Ready"      "Enter search string..."
// A scan that an error outside a file's own handling ended is reported
// (OnFatalError, caption "Fatal Source Indexer error") and leaves state 4:
// its index is partial, so it is not called ready.
//
// RefreshIndex collects the places (the root paths, the host's IDE paths of
// the presets, the host's project files that exist) and starts a scan; it
// raises EQoToolsException before anything changes when the file types
// select nothing or there is nothing to scan, except when the countdown
// started it: that failure is shown in the status text instead. Busy while
// a scan is started or runs; the index is then not to be read.
//
// The scan reads each file through the host's GetFileText. With a host
// (host kind other than 0) that read is handed to the main thread, which
// answers it from its next message dispatch, and the worker waits; stopping
// the scan (AbortScan, or the destruction) releases every waiting read, so
// destroying this object during a scan never waits for a main thread that
// is waiting itself. Progress and the end of a scan reach the main thread as
// posted messages; a scan counts as background work (BackgroundWork.h)
// until its end has been handled.
//
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "ide/indexer/SourceIndexerServices.h"
#include "platform/os/BackgroundWork.h"
#include "platform/os/MainLoop.h"
#include "tools/indexer/IndexerScanOptions.h"
#include "tools/indexer/SourceIndex.h"
#include "tools/indexer/SourceIndexScan.h"

namespace qor {

enum TIndexerState : int { isNoIndex = 0, isCountdown = 1, isScanning = 2, isAborting = 3, isAborted = 4, isReady = 5 };

inline constexpr const Char* kNoFileTypes = u"No (valid) file type mask defined";
inline constexpr const Char* kEmptyScanFilter = u"Empty index scan filter - No files defined";
inline constexpr const Char* kFatalIndexerError = u"Fatal Source Indexer error";

class TSourceIndexer {
 public:
  // services nullptr: the registered ones (SourceIndexerServices()).
  explicit TSourceIndexer(std::shared_ptr<ISourceIndexerServices> services = nullptr);
  // Stops a running scan and waits for its end.
  ~TSourceIndexer();
  TSourceIndexer(const TSourceIndexer&) = delete;
  TSourceIndexer& operator=(const TSourceIndexer&) = delete;

  TSourceIndexerScanOptions& Options() { return options_; }
  const TSourceIndex& Index() const { return index_; }
  TIndexerState State() const { return state_; }
  bool Busy() const { return busy_; }
  bool Scanning() const { return scan_ != nullptr; }

  String StateText() const;
  String EmptyViewerText() const;
  // The third status panel: progress, the countdown, the summary.
  const String& StatusText() const { return statusText_; }

  void RefreshIndex(bool byTimer = false);
  // Countdown: back to state 0; scanning: state 3 and the scan asked to stop.
  void AbortScan();
  // The automatic scan's countdown when the options ask for one; with a
  // debugger attached only when AutoScanWithDebugger is on. Only from state
  // 0 and with a host.
  void StartAutoScan(bool debuggerPresent);
  // Advances the countdown by one tick of the timer (1000 ms).
  void CountdownTick();

  // The window's handlers, on the main thread.
  std::function<void()> OnStateChange;
  std::function<void()> OnStatusText;
  // After a scan's index was taken over (the window searches its tabs again).
  std::function<void()> OnScanDone;
  std::function<void(const String& message, const String& caption)> OnFatalError;
  // With the scan before it starts; tests hook its callbacks.
  std::function<void(TSourceIndexScan& scan)> OnScanCreated;
  // Workers of a scan; 0: one per processor.
  int ScanWorkers = 0;

 private:
  struct Reads;
  void SetState(TIndexerState state);
  void SetStatusText(const String& text);
  void WindowProc(TMessage& message);
  void ScanEnded();
  void StopScan();
  String Scope(bool idePathsFound) const;

  std::shared_ptr<ISourceIndexerServices> services_;
  TSourceIndexerScanOptions options_;
  TSourceIndex index_;
  TIndexerState state_ = isNoIndex;
  bool busy_ = false;
  int countdownMs_ = 0;
  bool idePathsFound_ = false;
  String statusText_;
  HWND window_ = 0;
  std::unique_ptr<TSourceIndexScan> scan_;
  std::shared_ptr<Reads> reads_;
  std::shared_ptr<std::atomic<bool>> pending_;
  TBackgroundWorkId work_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace qor

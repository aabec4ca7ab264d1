// One scan that builds a source index (SourceIndex.h) on threads of its own.
//
// The scanning thread makes two passes over the same places:
//   1. counting: every indexed file (IsIndexedFile) adds one to the total; a
//      file reached twice (below two roots) counts twice;
//   2. indexing: every indexed file not in the file list yet is appended
//      (its number is its place) and handed to a pool of workers, which
//      read its text (ReadText), tokenize it by the language mode and put
//      its identifier and number tokens into the word list. A file that
//      cannot be read or tokenized gives an error line and the scan goes on.
// The places, in this order: the root paths (with their subfolders while
// IncludeSubDirs is on; a subfolder is skipped when an exclusion drops it,
// see IndexerScanOptions.h, and so are its own subfolders), the IDE paths
// (their files only, no exclusions), then the project files. A folder's
// entries come in name order and a folder reached again through a symbolic
// link is not entered again (TDirectoryScanner), so link loops end and two
// runs over one tree number its files alike.
//
// Stop (any thread) is seen before every file, between two places and
// inside the folder walk; the workers skip the files they have not begun.
// A stopped scan, or one that ended by an error outside a file's own
// handling (FatalError), keeps the files that the pool had finished, up to
// the first it had not: the index then holds a prefix of the file list and
// only those files' words. Stopped in the counting pass, the index is empty.
//
// Callbacks run on the scanning thread (OnProgress for file numbers 0, 20,
// 40, ...; OnPass at the start of each pass; OnFinished as its last step)
// and ReadText on the workers: each must be safe there, and must not wait
// for anything that waits for this scan. A ReadText that hands a read to
// the main thread must give up (raise) when the scan is stopped, so that a
// main thread that stops the scan and waits for it is never waited for.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/rtl/text/String.h"
#include "tools/indexer/IndexerScanOptions.h"
#include "tools/indexer/SourceIndex.h"

namespace qor {

struct TIndexScanPlaces {
  std::vector<String> roots;
  std::vector<String> idePaths;
  std::vector<String> projectFiles;
};

class TSourceIndexScan {
 public:
  using TReadText = std::function<void(const String& fileName, String& text)>;
  using TProgress = std::function<void(int number, int total, const String& fileName)>;
  using TPass = std::function<void(int pass)>;
  using TFinished = std::function<void()>;

  // workers 0: one per processor.
  TSourceIndexScan(const TSourceIndexerScanOptions& options, TIndexScanPlaces places, TReadText readText,
                   int workers = 0);
  // Stops the scan and waits for its threads.
  ~TSourceIndexScan();
  TSourceIndexScan(const TSourceIndexScan&) = delete;
  TSourceIndexScan& operator=(const TSourceIndexScan&) = delete;

  TProgress OnProgress;
  TPass OnPass;
  TFinished OnFinished;

  // Starts the scanning thread (once).
  void Start();
  // Start, then Wait.
  void Run();
  void Stop() { stop_.store(true); }
  bool Stopping() const { return stop_.load(); }
  // Joins the scanning thread; nothing when it was not started.
  void Wait();
  bool Finished() const { return finished_.load(); }

  // After Wait (or OnFinished).
  int Total() const { return total_; }
  // Whether an error outside a file's own handling ended the scan, and its
  // message.
  bool Fatal() const { return fatal_; }
  const String& FatalError() const { return fatalError_; }
  // Moves the built index out.
  void TakeIndex(TSourceIndex& into);

 private:
  struct Shared;
  void Execute();

  TSourceIndexerScanOptions options_;
  TIndexScanPlaces places_;
  TReadText readText_;
  int workers_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  int total_ = 0;
  bool fatal_ = false;
  String fatalError_;
  std::vector<TSourceIndex::Word> words_;
  std::vector<String> files_;
  std::vector<String> errors_;
  std::unique_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace qor

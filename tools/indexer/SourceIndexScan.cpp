/*
 * Builds the index on a scanning thread that walks the places twice: first to count the files for
 * the progress reports, then to number them and queue them for a pool of workers. Each worker
 * reads and tokenizes a file and merges its words into shards that have a lock each. Once the pool
 * is joined, the scanning thread alone gathers the shards into one list sorted by key. After a
 * stop the result still covers an unbroken run of files from number 0. TakeIndex moves the result
 * out, so it belongs after the end of the scan.
 */
#include "tools/indexer/SourceIndexScan.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "codemodel/lex/Tokenizers.h"
#include "foundation/core/DirectoryScanner.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr int kShards = 64;
// OnProgress is called for the file numbers 0, 20, 40 and so on.
constexpr int kProgressStep = 20;

// The text is the spelling found in firstFile, the lowest file number merged so far. The files are
// in the order the workers finished, unsorted until the pool is closed.
struct ShardWord {
  String text;
  int firstFile;
  std::vector<int> files;
};

struct Shard {
  std::mutex lock;
  std::unordered_map<String, ShardWord> words;
};

String ErrorMessage(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return FromUtf8(e.what());
}

}  // namespace

// What the scanning thread and the workers share while indexing.
struct TSourceIndexScan::Shared {
  // The scanning thread sets fileName before it queues the number; the worker that takes the
  // number writes error and done under the lock.
  struct Slot {
    String fileName;
    String error;
    bool done = false;
  };

  std::mutex lock;
  std::condition_variable wake;
  std::deque<int> queue;
  bool closed = false;
  std::deque<Slot> slots;  // by file number; references stay valid as it grows
  Shard shards[kShards];
};

TSourceIndexScan::TSourceIndexScan(const TSourceIndexerScanOptions& options, TIndexScanPlaces places,
                                   TReadText readText, int workers)
    : options_(options), places_(std::move(places)), readText_(std::move(readText)), workers_(workers) {
  // hardware_concurrency may return 0 when the count is unknown, and without a worker the queue
  // would never be emptied.
  if (workers_ <= 0) workers_ = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

TSourceIndexScan::~TSourceIndexScan() {
  // The thread uses this object's members, and destroying a joinable std::thread ends the program.
  // Stop comes first so that Wait does not sit through the whole scan.
  Stop();
  Wait();
}

void TSourceIndexScan::Start() {
  // An object scans once: further calls do nothing while the thread is there or after the scan has
  // finished.
  if (thread_.joinable() || finished_.load()) return;
  thread_ = std::thread([this] { Execute(); });
}

void TSourceIndexScan::Run() {
  Start();
  Wait();
}

void TSourceIndexScan::Wait() {
  if (thread_.joinable()) thread_.join();
}

void TSourceIndexScan::Execute() {
  shared_ = std::make_unique<Shared>();
  Shared& shared = *shared_;
  const bool caseSensitive = options_.CaseSensitive();
  const auto language = static_cast<std::uint8_t>(options_.LanguageMode());

  // The exclusions: an absolute one names a folder, any other is text.
  std::vector<String> absolute;
  std::vector<String> relative;
  for (const String& e : SplitIndexerPathList(options_.ExcludedPath())) {
    if (e[0] == u'/') {
      String folder = e;
      while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
      absolute.push_back(std::move(folder));
    } else {
      relative.push_back(AnsiLowerCase(e));
    }
  }
  auto excluded = [&](const String& path) {
    // During a stop every folder counts as excluded, so the scanner does not descend any further.
    if (Stopping()) return true;
    for (const String& a : absolute) {
      if (AnsiSameText(a, path)) return true;
    }
    if (!relative.empty()) {
      const String lower = AnsiLowerCase(path);
      for (const String& r : relative) {
        if (lower.find(r) != String::npos) return true;
      }
    }
    return false;
  };

  using TStep = std::function<void(const String& fileName, bool& stop)>;
  auto walkFolders = [&](const TStep& step) {
    TDirectoryScanner scanner;
    scanner.OnFile = [&](const String& path, int, bool& stop) { step(path, stop); };
    scanner.OnSkipDirectory = [&](const String& path, int, bool& skip) { skip = excluded(path); };
    scanner.SetRecursive(options_.IncludeSubDirs());
    for (const String& root : places_.roots) {
      if (Stopping()) return;
      scanner.Scan(root);
    }
    TDirectoryScanner plain;
    plain.SetRecursive(false);
    plain.OnFile = scanner.OnFile;
    for (const String& folder : places_.idePaths) {
      if (Stopping()) return;
      plain.Scan(folder);
    }
  };
  auto walkProjectFiles = [&](const TStep& step) {
    for (const String& file : places_.projectFiles) {
      bool stop = false;
      step(file, stop);
      if (stop) return;
    }
  };

  // Tokenizes one file into the shards.
  auto indexFile = [&](int number, Shared::Slot& slot) {
    String text;
    readText_(slot.fileName, text);
    std::unordered_map<String, String> words;
    auto tokenizer = CreateIdentTokenizer(language, text);
    const bool pascal = language == kIdentLanguagePascal;
    for (;;) {
      const TTokenKind kind = tokenizer->NextToken();
      if (kind == TTokenKind::End) break;
      if (kind != TTokenKind::Identifier && kind != TTokenKind::Number) continue;
      StringView token = tokenizer->TokenView();
      // Pascal uses '&' to allow a reserved word as an identifier, so "&Type" is indexed as
      // "Type".
      if (pascal && kind == TTokenKind::Identifier && token.size() > 1 && token[0] == u'&') token.remove_prefix(1);
      String key = TSourceIndex::KeyOf(token, caseSensitive);
      // The first spelling in the file stays: "Foo" followed by "FOO" keeps "Foo" when case is
      // ignored.
      words.try_emplace(std::move(key), token);
    }
    // Grouping by shard takes each lock at most once per file instead of once per word. The
    // pointers stay valid because words is not changed from here on.
    std::vector<std::vector<std::pair<const String*, const String*>>> byShard(kShards);
    std::hash<String> hash;
    for (const auto& [key, word] : words) byShard[hash(key) % kShards].emplace_back(&key, &word);
    for (int s = 0; s < kShards; ++s) {
      if (byShard[static_cast<std::size_t>(s)].empty()) continue;
      Shard& shard = shared.shards[s];
      std::lock_guard<std::mutex> g(shard.lock);
      for (const auto& [key, word] : byShard[static_cast<std::size_t>(s)]) {
        auto [it, added] = shard.words.try_emplace(*key);
        ShardWord& w = it->second;
        // Workers finish in any order. If file 7 brings "foo" before file 3 brings "Foo", 3 < 7
        // replaces the text, so the spelling does not depend on timing. A new entry has firstFile
        // 0, which is why added is tested as well.
        if (added || number < w.firstFile) {
          w.text = *word;
          w.firstFile = number;
        }
        w.files.push_back(number);
      }
    }
  };

  auto worker = [&] {
    for (;;) {
      int number;
      Shared::Slot* slot;
      {
        std::unique_lock<std::mutex> g(shared.lock);
        shared.wake.wait(g, [&] { return shared.closed || !shared.queue.empty(); });
        // Being closed is not enough to leave: files queued before closePool are still taken.
        if (shared.queue.empty()) return;
        number = shared.queue.front();
        shared.queue.pop_front();
        slot = &shared.slots[static_cast<std::size_t>(number)];
      }
      // During a stop the rest of the queue is emptied without work, and those slots stay not
      // done.
      if (Stopping()) continue;
      String error;
      try {
        indexFile(number, *slot);
      } catch (const std::exception& e) {
        // A read given up because of the stop is no error of the file.
        if (Stopping()) continue;
        error = Format(u"%s - %s", {slot->fileName, ErrorMessage(e)});
      }
      std::lock_guard<std::mutex> g(shared.lock);
      // A file that failed is done as well, so it keeps its number and does not cut the kept run
      // short. Its words would reach the shards only after tokenizing, so a failed read leaves
      // none there.
      slot->error = std::move(error);
      slot->done = true;
    }
  };

  std::vector<std::thread> pool;
  auto closePool = [&] {
    {
      std::lock_guard<std::mutex> g(shared.lock);
      // Set under the lock, so a worker that has just tested the condition cannot miss the
      // wake-up.
      shared.closed = true;
    }
    shared.wake.notify_all();
    for (auto& t : pool) t.join();
    pool.clear();
  };

  try {
    // 1. Counting.
    if (OnPass) OnPass(1);
    int total = 0;
    const TStep count = [&](const String& fileName, bool& stop) {
      stop = Stopping();
      if (!stop && options_.IsIndexedFile(fileName)) ++total;
    };
    walkFolders(count);
    if (!Stopping()) walkProjectFiles(count);
    total_ = total;

    // 2. Indexing.
    if (OnPass) OnPass(2);
    for (int i = 0; i < workers_; ++i) pool.emplace_back(worker);
    std::unordered_set<String> known;
    const TStep index = [&](const String& fileName, bool& stop) {
      stop = Stopping();
      if (stop || !options_.IsIndexedFile(fileName)) return;
      // A file reached in two ways, say through a root and an IDE path, is numbered only the first
      // time, though the first pass counted it twice.
      if (!known.insert(fileName).second) return;
      int number;
      {
        std::lock_guard<std::mutex> g(shared.lock);
        number = static_cast<int>(shared.slots.size());
        shared.slots.emplace_back().fileName = fileName;
        shared.queue.push_back(number);
      }
      shared.wake.notify_one();
      if (number % kProgressStep == 0 && OnProgress) OnProgress(number, total, fileName);
    };
    walkFolders(index);
    if (!Stopping()) walkProjectFiles(index);
    closePool();
  } catch (const std::exception& e) {
    closePool();
    fatal_ = true;
    fatalError_ = ErrorMessage(e);
  }
  // The kept files: all of them, or up to the first the pool had not done.
  std::size_t kept = 0;
  while (kept < shared.slots.size() && shared.slots[kept].done) ++kept;
  // With slots 0, 1 and 3 done but not 2, kept is 2 and file 3 is dropped too, so a file's number
  // remains its index.
  shared.slots.resize(kept);
  const int limit = static_cast<int>(kept);

  std::vector<TSourceIndex::Word> words;
  for (auto& shard : shared.shards) {
    for (auto& [key, w] : shard.words) {
      if (w.firstFile >= limit) continue;
      std::sort(w.files.begin(), w.files.end());
      // The sort lets one cut remove the dropped files: with a limit of 2, {0, 1, 3} becomes {0,
      // 1}.
      w.files.erase(std::lower_bound(w.files.begin(), w.files.end(), limit), w.files.end());
      words.push_back(TSourceIndex::Word{key, std::move(w.text), std::move(w.files)});
    }
    shard.words.clear();
  }
  std::sort(words.begin(), words.end(),
            [](const TSourceIndex::Word& a, const TSourceIndex::Word& b) { return a.key < b.key; });
  files_.clear();
  errors_.clear();
  for (auto& slot : shared.slots) {
    files_.push_back(std::move(slot.fileName));
    if (!slot.error.empty()) errors_.push_back(std::move(slot.error));
  }
  words_ = std::move(words);
  shared_.reset();
  // Set after the results are in place, so whoever sees it true finds them complete.
  finished_.store(true);
  // This runs on the scanning thread, so a handler must not call Wait: the thread would be joining
  // itself.
  if (OnFinished) OnFinished();
}

void TSourceIndexScan::TakeIndex(TSourceIndex& into) {
  // The lists are moved, so they can be taken once. Nothing is locked here, so the scan must have
  // ended.
  into.Assign(options_.CaseSensitive(), std::move(words_), std::move(files_), std::move(errors_));
}

}  // namespace qor

// Every Pascal unit of the Free Pascal and Lazarus sources (a file whose first
// token is unit, program, library or package) goes through the Delphi module
// explorer, model and linking passes included: no exception, no endless loop,
// no file that takes more than 2 s of processor time (30 s under the
// sanitizers), a model that stays inside its text with every child inside its
// parent's lines, no junk member that is not marked bad-format (the tail of
// syntax the grammar did not take), routine links that point both ways, no
// top-level class
// that a conditional duplicated into overlapping copies or copies that took
// each other's implementations. The Delphi-mode units
// (a {$mode delphi} directive in the text) must in addition parse without an
// error message, apart from the ones listed in
// tests/data/parser/corpus-expected-errors.txt with the reason (syntax of
// Free Pascal that Delphi does not have, code the parser cannot see whole
// because it reads every {$IFDEF} branch, known parser limits). The test
// fails when a unit joins the list (an error nobody explained) or leaves it
// (the entry is stale).
//
// Under the sanitizers a fixed sample of the files is parsed, the listed ones
// always among them (QOR_CORPUS_FULL=1 parses all of them there too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "corpus/PascalCorpus.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define QOR_CORPUS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_CORPUS_ASAN 1
#endif
#endif
#ifndef QOR_CORPUS_ASAN
#define QOR_CORPUS_ASAN 0
#endif
#if defined(__SANITIZE_THREAD__)
#define QOR_CORPUS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QOR_CORPUS_TSAN 1
#endif
#endif
#ifndef QOR_CORPUS_TSAN
#define QOR_CORPUS_TSAN 0
#endif

namespace qor {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr bool kSanitized = QOR_CORPUS_ASAN || QOR_CORPUS_TSAN;
// One file may take this much processor time (the largest units take about
// a tenth of it); processor time, so that a loaded machine does not make the
// test fail.
constexpr std::chrono::milliseconds kFileLimit(kSanitized ? 30000 : 2000);
// A parse still running after this long (wall clock) is taken to be an
// endless loop: the run is aborted with the file's name.
constexpr std::chrono::seconds kHangLimit(kSanitized ? 300 : 60);
// Under the sanitizers every kSampleStep-th file is parsed (and the listed
// ones), so that the run stays near a minute in a debug build; the plain run
// takes every file.
constexpr size_t kSampleStep = QOR_CORPUS_TSAN ? 5 : QOR_CORPUS_ASAN ? 3 : 1;

// The processor time of the calling thread.
std::chrono::nanoseconds ThreadCpuTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// ---- the list of units with error messages --------------------------------------------

struct ExpectedEntry {
  std::string reason;
  int line = 0;  // in the list file
};

// corpus -> path relative to the corpus root -> entry
using ExpectedList = std::map<std::string, std::map<std::string, ExpectedEntry>>;

std::string ExpectedListPath() { return test::DataDir() + "/parser/corpus-expected-errors.txt"; }

// Lines "CORPUS PATH REASON" (blank-separated; the reason is the rest of the
// line); blank lines and lines starting with "#" are comments. Malformed
// lines and duplicates go to problems.
ExpectedList ReadExpectedList(std::vector<std::string>& problems) {
  ExpectedList list;
  std::ifstream in(ExpectedListPath());
  if (!in) {
    problems.push_back("cannot read " + ExpectedListPath());
    return list;
  }
  std::string text;
  int lineNo = 0;
  while (std::getline(in, text)) {
    ++lineNo;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream line(text);
    std::string corpus;
    std::string path;
    if (!(line >> corpus) || corpus[0] == '#') continue;
    std::string reason;
    line >> path;
    std::getline(line, reason);
    reason.erase(0, reason.find_first_not_of(" \t"));
    const std::string where = "corpus-expected-errors.txt:" + std::to_string(lineNo) + ": ";
    if (corpus != "fpc" && corpus != "lazarus") {
      problems.push_back(where + "unknown corpus \"" + corpus + "\" (fpc or lazarus)");
    } else if (path.empty() || reason.empty()) {
      problems.push_back(where + "an entry needs a path and a reason");
    } else if (!list[corpus].emplace(path, ExpectedEntry{reason, lineNo}).second) {
      problems.push_back(where + "listed twice: " + path);
    }
  }
  return list;
}

// ---- one file ----------------------------------------------------------------------------

struct FileResult {
  std::string file;  // relative to the corpus root
  bool unreadable = false;
  TModuleType kind = mtNone;
  bool delphiMode = false;
  std::string firstError;  // "line N: text" of the first error message, "" when none
  std::string problem;     // an exception, a broken model, a parse that took too long
  double ms = 0;
};

// The first item (depth first) placed outside the text, ending before it
// starts, or lying outside its parent's lines (starting before the parent or
// ending after its last line), as "Name: line N end M" (0-based lines).
// Module sections are exempt from the second and third rules: their end is
// the line before their keyword. Unplaced items (stubs) are exempt from the
// third. An explicit stack: the nesting depth is the text's.
std::string MisplacedItem(const TCodeItem& root, int lines) {
  std::vector<const TCodeItem*> pending{&root};
  while (!pending.empty()) {
    const TCodeItem& item = *pending.back();
    pending.pop_back();
    const bool parentPlaced = item.LineNr() >= 0 && item.Kind() != ckModuleSection;
    for (int i = item.GetChildCount() - 1; i >= 0; --i) {
      const TCodeItem& child = *item.GetChild(i);
      const bool placed = child.LineNr() >= 0 && child.Kind() != ckModuleSection;
      const bool outsideParent =
          placed && parentPlaced && (child.LineNr() < item.LineNr() || child.GetLastLine() > item.GetLastLine());
      if (child.LineNr() < -1 || child.LineNr() >= lines || child.EndLine() >= lines ||
          (placed && child.EndLine() < child.LineNr()) || outsideParent) {
        std::string where = ToUtf8(child.Name()) + ": line " + std::to_string(child.LineNr()) + " end " +
                            std::to_string(child.EndLine());
        if (outsideParent) {
          where += ", outside " + ToUtf8(item.Name()) + " (line " + std::to_string(item.LineNr()) + " last " +
                   std::to_string(item.GetLastLine()) + ")";
        }
        return where;
      }
      pending.push_back(&child);
    }
  }
  return std::string();
}

// A top-level class that a conditional made twice in a way that breaks it
// (both branches of a conditional declare it, or a heading stands in each):
// two copies whose lines overlap, or a copy holding a stub method for what
// another copy declares (it took that copy's implementations). "" when
// none. Copies that stand apart, each with its own members, are two
// declarations of the text.
std::string DuplicatedClass(const TModuleItem& model) {
  std::map<std::string, std::vector<const TCodeItem*>> byName;
  for (int i = 0; i < model.GetChildCount(); ++i) {
    const auto* cls = dynamic_cast<const TClassItem*>(model.GetChild(i));
    if (cls == nullptr || cls->Stub() || cls->LineNr() < 0) continue;
    byName[ToUtf8(AnsiUpperCase(cls->Name()))].push_back(cls);
  }
  for (const auto& [name, copies] : byName) {
    for (size_t a = 0; a < copies.size(); ++a) {
      for (size_t b = 0; b < copies.size(); ++b) {
        if (a == b) continue;
        const TCodeItem& x = *copies[a];
        const TCodeItem& y = *copies[b];
        if (a < b && x.LineNr() <= y.GetLastLine() && y.LineNr() <= x.GetLastLine()) {
          return ToUtf8(x.Name()) + ": the copies at lines " + std::to_string(x.LineNr()) + " and " +
                 std::to_string(y.LineNr()) + " overlap";
        }
        for (int i = 0; i < x.GetChildCount(); ++i) {
          const auto* stub = dynamic_cast<const TMethodItem*>(x.GetChild(i));
          if (stub == nullptr || !stub->Stub()) continue;
          for (int j = 0; j < y.GetChildCount(); ++j) {
            const auto* method = dynamic_cast<const TMethodItem*>(y.GetChild(j));
            if (method != nullptr && !method->Stub() && AnsiSameText(method->Name(), stub->Name())) {
              return ToUtf8(x.Name()) + ": the copy at line " + std::to_string(x.LineNr()) + " has a stub for " +
                     ToUtf8(stub->Name()) + ", which the copy at line " + std::to_string(y.LineNr()) + " declares";
            }
          }
        }
      }
    }
  }
  return std::string();
}

// The first member of a class that is junk and not marked bad-format: a
// field whose type closes more brackets than it opens (the tail of a
// heading the grammar did not take, "a, b: T): Boolean"), or a field named
// like a hint directive without a type (a member's hint directive after its
// ";"). "" when none.
std::string JunkMember(const TCodeItem& root) {
  std::vector<const TCodeItem*> pending{&root};
  while (!pending.empty()) {
    const TCodeItem& item = *pending.back();
    pending.pop_back();
    for (int i = 0; i < item.GetChildCount(); ++i) pending.push_back(item.GetChild(i));
    if (!IsClassLikeKind(item.Kind())) continue;
    for (int i = 0; i < item.GetChildCount(); ++i) {
      const auto* field = dynamic_cast<const TFieldItem*>(item.GetChild(i));
      if (field == nullptr || field->GetBadFormat()) continue;
      TPascalTokenizer type(field->DataNameField());
      type.SetTolerateInvalid(true);
      type.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
      int depth = 0;
      for (TTokenKind kind = type.NextToken(); kind != TTokenKind::End && depth >= 0; kind = type.NextToken()) {
        if (kind != TTokenKind::Symbol) continue;
        if (type.TokenIs(u"(") || type.TokenIs(u"[")) ++depth;
        if (type.TokenIs(u")") || type.TokenIs(u"]")) --depth;
      }
      const bool hintWord = AnsiSameText(field->Name(), u"deprecated") || AnsiSameText(field->Name(), u"platform") ||
                            AnsiSameText(field->Name(), u"library") || AnsiSameText(field->Name(), u"experimental") ||
                            AnsiSameText(field->Name(), u"unimplemented");
      if (depth < 0 || (hintWord && field->DataNameField().empty())) {
        return ToUtf8(item.Name()) + "." + ToUtf8(field->Name()) + ": " + ToUtf8(field->DataNameField()) + " (line " +
               std::to_string(field->LineNr()) + ")";
      }
    }
  }
  return std::string();
}

// The first broken link between routines: a declaration and its
// implementation point at each other, and after the linking passes every
// method implementation at the top level has its declaration (a stub one
// when the class does not declare it). "" when all links hold.
std::string BrokenLink(const TCodeItem& item, bool topLevel) {
  for (int i = 0; i < item.GetChildCount(); ++i) {
    const TCodeItem& child = *item.GetChild(i);
    if (const auto* proc = dynamic_cast<const TProcItem*>(&child)) {
      const std::string where = ToUtf8(proc->Name()) + " (line " + std::to_string(proc->LineNr()) + ")";
      if (proc->ImplRef() != nullptr && proc->ImplRef()->DeclRef() != proc) {
        return where + ": its implementation does not point back";
      }
      if (proc->DeclRef() != nullptr && proc->DeclRef()->ImplRef() != proc) {
        return where + ": its declaration does not point back";
      }
      if (topLevel && proc->Kind() == ckMethodImpl && proc->DeclRef() == nullptr) {
        return where + ": a method implementation without declaration";
      }
    }
    std::string deeper = BrokenLink(child, false);
    if (!deeper.empty()) return deeper;
  }
  return std::string();
}

void ParseFile(TModuleExplorer& explorer, const std::string& path, FileResult& result) {
  String text;
  int id = teAnsi;
  if (!TryLoadTextFile(FromUtf8(path), text, id)) {
    result.unreadable = true;  // UTF-16 BE or UTF-32: not a text the parser is given
    return;
  }
  result.kind = ModuleKindOfText(text);
  if (result.kind == mtNone) return;  // an include file
  result.delphiMode = IsDelphiModeText(text);

  explorer.Model().SetFileName(FromUtf8(path));
  const std::chrono::nanoseconds start = ThreadCpuTime();
  try {
    explorer.ExploreText(nullptr, text);
  } catch (const std::exception& e) {
    result.problem = std::string("the parse raised: ") + e.what();
    return;
  }
  result.ms = std::chrono::duration<double, std::milli>(ThreadCpuTime() - start).count();
  if (result.ms > static_cast<double>(kFileLimit.count())) {
    result.problem = "the parse took " + std::to_string(static_cast<long long>(result.ms)) + " ms of processor time";
  }

  const TModuleItem& model = explorer.Model();
  if (model.ModuleType() != result.kind) {
    result.problem = "module kind " + std::to_string(model.ModuleType()) + ", the text starts with kind " +
                     std::to_string(result.kind);
  }
  const int lines = static_cast<int>(CountLines(text));
  const std::string misplaced = MisplacedItem(model, lines);
  if (!misplaced.empty()) result.problem = "an item misplaced in the " + std::to_string(lines) + " lines: " + misplaced;

  const std::string link = BrokenLink(model, true);
  if (!link.empty()) result.problem = "a broken link: " + link;
  const std::string junk = JunkMember(model);
  if (!junk.empty()) result.problem = "a junk member not marked bad-format: " + junk;
  const std::string duplicated = DuplicatedClass(model);
  if (!duplicated.empty()) result.problem = "a class duplicated by a conditional: " + duplicated;

  const TMessagesItem& messages = explorer.Messages();
  for (int i = 0; i < messages.GetMsgCount(); ++i) {
    const TMessageDetails* m = messages.GetMessage(i);
    if (m->Severity == TMessageSeverity::Error) {
      result.firstError = "line " + std::to_string(m->Line) + ": " + ToUtf8(m->Text);
      break;
    }
  }
}

// Aborts the run, naming the file, when one parse runs far too long: an
// endless loop would otherwise hang the suite.
class Watchdog {
 public:
  explicit Watchdog(size_t workers) : current_(workers), thread_([this] { Run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Begin(size_t worker, const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_[worker] = {file, Clock::now()};
  }
  void End(size_t worker) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_[worker].file.clear();
  }

 private:
  struct Slot {
    std::string file;
    Clock::time_point start;
  };
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!cv_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
      const Clock::time_point now = Clock::now();
      for (const Slot& slot : current_) {
        if (!slot.file.empty() && now - slot.start > kHangLimit) {
          std::fprintf(stderr, "the parse of %s has run for over %lld s: an endless loop\n", slot.file.c_str(),
                       static_cast<long long>(kHangLimit.count()));
          std::abort();
        }
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::vector<Slot> current_;
  std::thread thread_;
};

// ---- the test ------------------------------------------------------------------------------

// The languages, the explorer support and the registry with the Delphi
// explorer, as the add-in starts them, in the default language mode; the
// state before is put back afterwards.
class PascalCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mode_ = DelphiLanguageMode();
    ampersand_ = PascalAmpersandEscapes.load();
    generics_ = PascalGenerics.load();
    InitSourceLanguages();
    InitDelphiExplorerSupport();
    ownRegistry_ = ModuleExplorerRegistry() == nullptr;
    InitModuleExplorerRegistry();
    RegisterDelphiExplorer();
    TStringList lines;
    lines.SetText(FromAnsi(kDefaultGlobalDelegates));
    SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(
        ParseGlobalDelegateLines(lines, *PascalLanguage()->GetIdentifierValidator())));
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
  }
  void TearDown() override {
    if (ownRegistry_) {
      UnregisterDelphiExplorer();
      DoneModuleExplorerRegistry();
    }
    DoneDelphiExplorerSupport();
    DoneSourceLanguages();
    SetDelphiLanguageMode(mode_);
    PascalAmpersandEscapes.store(ampersand_);
    PascalGenerics.store(generics_);
  }

  void RunCorpus(const std::string& corpus, const std::string& root);

  TDelphiLanguageMode mode_ = kDefaultDelphiLanguageMode;
  bool ampersand_ = false;
  bool generics_ = false;
  bool ownRegistry_ = false;
};

void PascalCorpusTest::RunCorpus(const std::string& corpus, const std::string& root) {
  std::vector<std::string> listProblems;  // reported by PascalCorpusList
  ExpectedList list = ReadExpectedList(listProblems);
  const std::map<std::string, ExpectedEntry>& expected = list[corpus];

  const char* fullEnv = std::getenv("QOR_CORPUS_FULL");
  const bool full = kSampleStep == 1 || (fullEnv != nullptr && std::string(fullEnv) == "1");
  const size_t step = full ? 1 : kSampleStep;
  const std::vector<std::string> files = PascalSources(root);
  ASSERT_GT(files.size(), 100u) << "hardly any Pascal sources below " << root;
  std::vector<FileResult> results;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i % step != 0 && expected.count(files[i]) == 0) continue;
    results.push_back(FileResult{});
    results.back().file = files[i];
  }

  const Clock::time_point start = Clock::now();
  {
    const size_t workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    Watchdog watchdog(workers);
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        std::unique_ptr<TModuleExplorer> explorer =
            ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanPascal);
        for (size_t i = next++; i < results.size(); i = next++) {
          const std::string path = root + "/" + results[i].file;
          watchdog.Begin(w, path);
          try {
            ParseFile(*explorer, path, results[i]);
          } catch (const std::exception& e) {
            results[i].problem = std::string("exception: ") + e.what();
          }
          watchdog.End(w);
        }
      });
    }
    for (std::thread& t : threads) t.join();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  size_t unreadable = 0;
  size_t units = 0;
  size_t delphiUnits = 0;
  size_t withErrors = 0;
  const FileResult* slowest = nullptr;
  std::set<std::string> delphiSeen;
  for (const FileResult& r : results) {
    EXPECT_TRUE(r.problem.empty()) << corpus << " " << r.file << ": " << r.problem;
    if (r.unreadable) ++unreadable;
    if (r.kind == mtNone) continue;
    ++units;
    if (slowest == nullptr || r.ms > slowest->ms) slowest = &r;
    if (!r.delphiMode) continue;
    ++delphiUnits;
    delphiSeen.insert(r.file);
    const auto entry = expected.find(r.file);
    if (!r.firstError.empty()) {
      ++withErrors;
      EXPECT_TRUE(entry != expected.end())
          << "a Delphi-mode unit that is not on the list gives an error: " << corpus << " " << r.file << " ("
          << r.firstError << "); a parser fault, or syntax Delphi does not have: then list it with the reason";
    } else if (entry != expected.end()) {
      ADD_FAILURE() << "a listed unit parses without an error now: " << corpus << " " << r.file
                    << " (corpus-expected-errors.txt:" << entry->second.line << ", listed for: " << entry->second.reason
                    << "); take it off the list";
    }
  }
  for (const auto& [file, entry] : expected) {
    EXPECT_TRUE(delphiSeen.count(file) != 0)
        << "a listed unit is no Delphi-mode unit of the " << corpus << " sources: " << file
        << " (corpus-expected-errors.txt:" << entry.line << ")";
  }
  std::printf(
      "%s: %zu files (%s; %zu in an encoding the parser is not given), %zu units, %zu in Delphi mode, %zu of "
      "them with errors, %.1f s",
      corpus.c_str(), results.size(), full ? "all" : "a sample", unreadable, units, delphiUnits, withErrors, seconds);
  if (slowest != nullptr) std::printf("; slowest %s, %.0f ms of processor time", slowest->file.c_str(), slowest->ms);
  std::printf("\n");
}

TEST_F(PascalCorpusTest, FreePascalUnitsParse) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "Free Pascal sources not installed (package fpc-source-3.2.2)";
  RunCorpus("fpc", root);
}

TEST_F(PascalCorpusTest, LazarusUnitsParse) {
  const std::string root = LazarusSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "Lazarus sources not installed (package lazarus-src-2.2)";
  RunCorpus("lazarus", root);
}

// The list itself is sound whether or not the sources are installed: known
// corpora, a reason for every entry, no entry twice.
TEST(PascalCorpusList, EveryEntryHasAReason) {
  std::vector<std::string> problems;
  ReadExpectedList(problems);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

}  // namespace
}  // namespace qor

// Every Pascal file of the Free Pascal and Lazarus sources tokenizes to its
// end: no crash, no endless loop, tokens that match their source text, and no
// invalid token outside the files that really hold one (listed below with the
// reason). Under the sanitizers a fixed sample of the files is read (set
// QOR_CORPUS_FULL=1 for all of them).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "corpus/PascalCorpus.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/Exceptions.h"
#include "tests/support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QOR_CORPUS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QOR_CORPUS_SANITIZED 1
#endif
#endif
#ifndef QOR_CORPUS_SANITIZED
#define QOR_CORPUS_SANITIZED 0
#endif

namespace qor {
namespace {

namespace fs = std::filesystem;

// Files that really hold an invalid token, relative to their corpus root.
struct ExpectedInvalid {
  const char* corpus;  // "fpc" or "lazarus"
  const char* file;
  const char* reason;
};

const ExpectedInvalid kExpectedInvalid[] = {
    {"fpc", "compiler/cpid.pas", "a stray quote: 'cp866'';; leaves the literal open to the end of the line"},
    {"fpc", "packages/fcl-image/src/fpwritetiff.pas",
     "a literal broken across two lines inside {$IFDEF FPC_Debug_Image} (' ChunkCoun / t=')"},
    {"fpc", "packages/pasjpeg/examples/wrjpgcom.pas", "an unescaped apostrophe: ': can't open '"},
    {"fpc", "packages/winunits-base/src/shlobj.pp",
     "a brace comment around '{757a...}': the GUID's '}' ends the comment (FPC nests brace comments, Delphi "
     "syntax does not), leaving '] open"},
};

struct FileResult {
  std::string corpus;
  std::string file;  // relative path
  bool hasInvalid = false;
  std::string firstInvalid;  // "line N: text"
  std::string problem;       // a broken invariant or an exception, "" when sound
};

// The sources the tokenizers read here (no .dpr or .dpk files).
constexpr std::string_view kTokenizedExtensions[] = {".pas", ".pp", ".inc", ".lpr"};

enum class Scanner { Pascal, CSharp, PlainText };

std::unique_ptr<TQoBaseTokenizer> MakeTokenizer(Scanner scanner, std::unique_ptr<TTextString> source) {
  switch (scanner) {
    case Scanner::CSharp: return std::make_unique<TCSharpTokenizer>(std::move(source));
    case Scanner::PlainText: return std::make_unique<TPlainTextTokenizer>(std::move(source));
    case Scanner::Pascal: break;
  }
  auto t = std::make_unique<TPascalTokenizer>(std::move(source));
  t->SetAmpersandEscapes(true);
  return t;
}

// Tokenizes one file and checks the invariants of every token.
void TokenizeFile(const std::string& path, Scanner scanner, FileResult& result) {
  std::unique_ptr<TTextString> source;
  try {
    source = TTextString::FromFile(FromUtf8(path));
  } catch (const EUnsupportedTextEncoding&) {
    return;  // not a text the tokenizers are given
  }
  const size_t length = source->Text().size();
  TTextString* text = source.get();
  std::unique_ptr<TQoBaseTokenizer> tokenizer = MakeTokenizer(scanner, std::move(source));
  TQoBaseTokenizer& t = *tokenizer;
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  t.SetCommentTextMode(TCommentTextMode::Whole);
  t.SetTrackComments(true);
  size_t tokens = 0;
  for (;;) {
    const TTokenKind kind = t.NextToken();
    if (kind == TTokenKind::End) break;
    if (++tokens > length + 1) {
      result.problem = "more tokens than characters: endless loop";
      return;
    }
    const String& token = t.TokenText();
    if (token.empty()) {
      result.problem = "empty token at line " + std::to_string(t.LineNo());
      return;
    }
    if (kind == TTokenKind::Invalid && !result.hasInvalid) {
      result.hasInvalid = true;
      result.firstInvalid = "line " + std::to_string(t.LineNo()) + ": " + ToUtf8(token.substr(0, 60));
    }
    // A one-line token is the source text at its column.
    if (t.Column() != kEndOfTextColumn && token.find_first_of(u"\r\n") == String::npos) {
      const int column = t.TokenColumn();
      const String& line = t.Line();
      if (column < 1 || static_cast<size_t>(column) - 1 + token.size() > line.size() ||
          line.compare(static_cast<size_t>(column) - 1, token.size(), token) != 0) {
        result.problem = "token at line " + std::to_string(t.LineNo()) + " column " + std::to_string(column) +
                         " is not its source text: " + ToUtf8(token.substr(0, 60));
        return;
      }
    }
  }
  if (!text->Eof()) result.problem = "stopped before the end of the text at line " + std::to_string(t.LineNo());
}

// Aborts the run with the files in progress when it takes far too long (an
// endless loop inside one token).
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit) : thread_([this, limit] { Run(limit); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Begin(size_t worker, const std::string& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_[worker] = file;
  }

 private:
  void Run(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
    for (const auto& [worker, file] : current_) fprintf(stderr, "still tokenizing: %s\n", file.c_str());
    fprintf(stderr, "corpus tokenization did not finish in %lld s\n", static_cast<long long>(limit.count()));
    std::abort();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::map<size_t, std::string> current_;
  std::thread thread_;
};

// Tokenizes the Pascal files of one corpus (a sample under the sanitizers)
// and compares the files holding an invalid token with the list.
void RunCorpus(const std::string& corpus, const std::string& dir) {
  const char* fullEnv = std::getenv("QOR_CORPUS_FULL");
  const bool full = !QOR_CORPUS_SANITIZED || (fullEnv && std::string(fullEnv) == "1");
  const size_t sampleStep = full ? 1 : 7;

  std::map<std::string, std::string> expected;  // file -> reason
  for (const ExpectedInvalid& e : kExpectedInvalid) {
    if (corpus == e.corpus) expected[e.file] = e.reason;
  }

  std::vector<FileResult> results;
  const std::vector<std::string> files = PascalSources(dir, kTokenizedExtensions);
  for (size_t i = 0; i < files.size(); ++i) {
    // The sample: every sampleStep-th file and the listed ones.
    if (i % sampleStep != 0 && !expected.count(files[i])) continue;
    FileResult r;
    r.corpus = corpus;
    r.file = files[i];
    results.push_back(r);
  }
  ASSERT_FALSE(results.empty()) << "no Pascal files below " << dir;

  {
    Watchdog watchdog(std::chrono::seconds(QOR_CORPUS_SANITIZED ? 1200 : 300));
    std::atomic<size_t> next{0};
    const size_t otherStep = full ? 3 : 1;
    const size_t workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (size_t w = 0; w < workers; ++w) {
      threads.emplace_back([&, w] {
        for (size_t i = next++; i < results.size(); i = next++) {
          const std::string path = dir + "/" + results[i].file;
          watchdog.Begin(w, path);
          try {
            TokenizeFile(path, Scanner::Pascal, results[i]);
            // The other scanners must get through the same texts too.
            if (i % otherStep == 0) {
              FileResult other;
              TokenizeFile(path, Scanner::CSharp, other);
              if (other.problem.empty()) TokenizeFile(path, Scanner::PlainText, other);
              if (!other.problem.empty()) results[i].problem = "C# or plain text: " + other.problem;
            }
          } catch (const std::exception& e) {
            results[i].problem = std::string("exception: ") + e.what();
          }
        }
      });
    }
    for (auto& th : threads) th.join();
  }

  std::set<std::string> seen;
  size_t withInvalid = 0;
  for (const FileResult& r : results) {
    seen.insert(r.file);
    EXPECT_TRUE(r.problem.empty()) << r.file << ": " << r.problem;
    if (r.hasInvalid) {
      ++withInvalid;
      EXPECT_TRUE(expected.count(r.file))
          << "invalid token in a file that is not on the list: " << r.file << " (" << r.firstInvalid
          << "); a tokenizer fault, or a file that really holds one: then list it with the reason";
    } else {
      EXPECT_FALSE(expected.count(r.file))
          << "listed file no longer holds an invalid token: " << r.file << " (listed for: " << expected[r.file] << ")";
    }
  }
  for (const auto& [file, reason] : expected) EXPECT_TRUE(seen.count(file)) << "listed file not found: " << file;
  printf("%s: tokenized %zu files (%s) below %s, %zu with an invalid token\n", corpus.c_str(), results.size(),
         full ? "all" : "a sample", dir.c_str(), withInvalid);
}

TEST(TokenizerCorpus, FreePascalSourcesTokenizeToTheEnd) {
  const std::string dir = test::FpcSourceDir();
  if (dir.empty()) QOR_SKIP_MISSING() << "Free Pascal sources not installed (package fpc-source-3.2.2)";
  RunCorpus("fpc", dir);
}

TEST(TokenizerCorpus, LazarusSourcesTokenizeToTheEnd) {
  const std::string dir = LazarusSourceDir();
  if (dir.empty()) QOR_SKIP_MISSING() << "Lazarus sources not installed (package lazarus-src-2.2)";
  RunCorpus("lazarus", dir);
}

}  // namespace
}  // namespace qor

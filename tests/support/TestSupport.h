// Shared helpers of the test suites.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

// Ends the running test because something it reads from outside the
// repository is missing: a tool or a data folder that scripts/setup.sh
// installs, or the C# corpus beside the project. Outside CI the test is
// skipped with the reason; where the environment variable CI is set it fails
// instead, so that a check never disappears silently. Used as GTEST_SKIP():
//   if (fpc.empty()) QOR_SKIP_MISSING() << "fpc is not installed";
#define QOR_SKIP_MISSING()                                                                       \
  return ::testing::internal::AssertHelper(::qor::test::MissingResultType(), __FILE__, __LINE__, \
                                           ::qor::test::MissingResultPrefix()) = ::testing::Message()

namespace qor::test {

// Whether this build runs under AddressSanitizer or ThreadSanitizer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// How many of a sample of real files a suite that checks its edits with a
// compiler looks at: all of them in the plain build, a quarter (at least one)
// under the sanitizers. The compiler's runs cost the same in both builds, and
// a fault of our code under a sanitizer shows on the smaller sample too.
constexpr size_t SampleSize(size_t plain) { return kSanitizedBuild ? (plain + 3) / 4 : plain; }

// Whether the tests run in CI (the environment variable CI is set and not
// empty): then nothing a test needs may be missing.
bool InCi();
// What QOR_SKIP_MISSING reports: a skip, or in CI a fatal failure with a
// prefix that says why.
testing::TestPartResult::Type MissingResultType();
const char* MissingResultPrefix();

// A fresh folder below the suite's private temporary root, removed with the
// object. Path() has no trailing '/'.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  String PathU() const { return FromUtf8(path_); }
  // Path() + "/" + name, as UTF-8 and as String.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  String FileU(const std::string& name) const { return FromUtf8(File(name)); }

 private:
  std::string path_;
};

// Sets (or, with a null value, removes) an environment variable for the
// object's lifetime, and restores what was there before.
class EnvScope {
 public:
  EnvScope(const char* name, const char* value);
  EnvScope(const char* name, const std::string& value) : EnvScope(name, value.c_str()) {}
  ~EnvScope();
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  void Set(const char* value);
  std::string name_;
  bool hadOld_ = false;
  std::string old_;
};

// A fresh home folder, with .config and .local/share in it, that HOME,
// XDG_CONFIG_HOME and XDG_DATA_HOME point at for the object's lifetime (for
// programs the tests start); the variables are restored, then the folder is
// removed.
class HomeScope {
 public:
  HomeScope();
  HomeScope(const HomeScope&) = delete;
  HomeScope& operator=(const HomeScope&) = delete;
  const std::string& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  TempDir dir_;
  EnvScope home_;
  EnvScope config_;
  EnvScope data_;
};

// Raw bytes of a file, and writing raw bytes (no temporary file).
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The folder of the small fixtures checked in under tests/data.
std::string DataDir();

// Where the Free Pascal sources are installed, or "" (tests then skip).
std::string FpcSourceDir();

// The qorhost step "caret ROW COLUMN" that puts the caret on the first
// character of the 1-based row of text that is not a blank (tabs count to
// the next multiple of 8, as edit columns do), with its line feed.
std::string CaretOnFirstCharacterStep(const std::string& text, int row);

// A source text every synchronizer splits into the same lines and a host
// buffer holds unchanged: not empty, at most maxSize bytes, valid UTF-8, no
// NUL, no lone CR and one break style (LF or CR LF) throughout.
bool SplitsAlikeEverywhere(const std::string& bytes, size_t maxSize);

// The C# corpus folder (shared/corpus/csharp beside the project's root, or
// beside a folder above it, or QOR_CSHARP_CORPUS), or "" (tests then skip).
std::string CSharpCorpusDir();

// Runs a program with an argument vector (no shell), capturing its standard
// output; returns the exit status, or -1 when it could not start.
int RunProgram(const std::vector<std::string>& argv, std::string* output, const std::string& input = "");

// Runs body in a forked child process without the superuser's rights to
// override file permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
// CAP_FOWNER), so that a refusal by permissions can be tested as root too;
// answers the child's exit code (body's result), 77 when the rights could
// not be dropped, -1 when the child did not end normally.
int RunWithoutOverrideRights(const std::function<int()>& body);

// What RunProgramCaptured saw: the exit status (-1 when the program did not
// start or did not exit normally) and both output streams.
struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs a program as RunProgram does, capturing standard error too. With
// stdoutPath, standard output goes to that file (such as /dev/full) instead
// of being captured.
ProgramResult RunProgramCaptured(const std::vector<std::string>& argv, const std::string& input = "",
                                 const std::string& stdoutPath = "");

// The path of an executable program of that name in /usr/bin or
// /usr/local/bin, or "" (tests that need it then skip).
std::string FindProgram(const std::string& name);

// Compiles a Pascal source with "fpc -Mdelphi" (warnings on, hints and notes
// off), writing the compiled units to outDir; extraArgs (search folders and
// the like) go before the source. Returns fpc's exit status, -1 when fpc is
// not installed or could not start; its messages land in *output.
int CompileWithFpc(const std::string& outDir, const std::string& source, const std::vector<std::string>& extraArgs,
                   std::string* output);

// Runs body on a thread of its own whose stack holds stackBytes (raised to
// the system's minimum) and waits for it; an exception body raises is raised
// again here. A walk that recurses once per level of a deep tree overflows
// such a stack where the main thread's would still hold it.
void RunWithStack(size_t stackBytes, const std::function<void()>& body);

// The macro expansion of the snippet and template texts as tests need it:
// every "<!Name!>" replaced by the value of Name in macros (Name=Value).
String ExpandTestMacros(const String& text, const TStrings& macros);

}  // namespace qor::test

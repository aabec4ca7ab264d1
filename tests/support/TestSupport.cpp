/*
 * Holds the program's main and the helpers its tests lean on: a private folder tree and
 * environment, byte-exact file access, child processes, fpc runs and threads with a chosen stack.
 * main creates the root folder and points HOME and the XDG variables into it before the tests run,
 * and removes it afterwards; temporary folders are made below that root, so they need main's setup
 * first. Program helpers report through exit codes, with -1 for a run that gave none.
 */
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace qor::test {

namespace {

// Empty until MakeRoot has run, so a TempDir made by a static initializer would land outside the
// root.
std::string g_root;

void MakeRoot() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qortest.XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs a writable buffer that ends
  // in a null byte.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create temporary folder");
  g_root = buf.data();
  // No test reads or writes the real user's settings.
  std::filesystem::create_directories(g_root + "/home/.config");
  std::filesystem::create_directories(g_root + "/home/.local/share");
  setenv("HOME", (g_root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root + "/home/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_root + "/home/.local/share").c_str(), 1);
  std::filesystem::create_directories(g_root + "/tmp");
}

}  // namespace

TempDir::TempDir() {
  // Numbers are not used again within a run, so a folder that could not be removed does not turn
  // up in a later test.
  static int counter = 0;
  path_ = g_root + "/tmp/d" + std::to_string(++counter);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// The old value is copied before Set, because setenv may invalidate the pointer that getenv
// returned.
EnvScope::EnvScope(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    hadOld_ = true;
    old_ = old;
  }
  Set(value);
}

// A variable that was unset is removed again, not left as an empty string, which programs can tell
// apart.
EnvScope::~EnvScope() { Set(hadOld_ ? old_.c_str() : nullptr); }

void EnvScope::Set(const char* value) {
  if (value) {
    setenv(name_.c_str(), value, 1);
  } else {
    unsetenv(name_.c_str());
  }
}

// The scopes take their paths from dir_, so dir_ has to be declared before them. Destruction then
// runs the other way: the variables are restored before the folder goes.
HomeScope::HomeScope()
    : home_("HOME", dir_.Path()),
      config_("XDG_CONFIG_HOME", dir_.File(".config")),
      data_("XDG_DATA_HOME", dir_.File(".local/share")) {
  std::filesystem::create_directories(dir_.File(".config"));
  std::filesystem::create_directories(dir_.File(".local/share"));
}

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string DataDir() { return QOR_TEST_DATA_DIR; }

// Accepts text whose lines come out the same whichever common line break rule a reader follows: no
// null bytes, no lone carriage return and no mix of line ends.
bool SplitsAlikeEverywhere(const std::string& bytes, size_t maxSize) {
  if (bytes.empty() || bytes.size() > maxSize || bytes.find('\0') != std::string::npos) return false;
  // Bytes that are not valid UTF-8 would not survive the round trip.
  if (ToUtf8(FromUtf8(bytes)) != bytes) return false;
  size_t lf = 0;
  size_t crlf = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
    if (bytes[i] == '\n') {
      ++lf;
      if (i > 0 && bytes[i - 1] == '\r') ++crlf;
    }
  }
  // With "a\r\nb\r\n" both counts are 2 and it passes; "a\r\nb\n" has 1 of 2 and fails. Text
  // without a line break passes with 0.
  return crlf == 0 || crlf == lf;
}

std::string CaretOnFirstCharacterStep(const std::string& text, int row) {
  size_t start = 0;
  // row counts from 1. A row past the end leaves start at the end of the text, which gives column
  // 1.
  for (int r = 1; r < row && start < text.size(); ++r) {
    const size_t end = text.find('\n', start);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  // A tab goes to the next stop of eight: from column 3 it gives 2 / 8 * 8 + 9 = 9, from column 9
  // it gives 17.
  int column = 1;
  for (size_t i = start; i < text.size() && (text[i] == ' ' || text[i] == '\t'); ++i)
    column = text[i] == '\t' ? (column - 1) / 8 * 8 + 9 : column + 1;
  return "caret " + std::to_string(row) + " " + std::to_string(column) + "\n";
}

std::string FpcSourceDir() {
  // A set variable wins even when its folder does not exist; the result is then "" and the default
  // path is not tried.
  const char* env = std::getenv("QOR_FPC_SOURCE");
  std::string dir = env ? env : "/usr/share/fpcsrc/3.2.2";
  return std::filesystem::is_directory(dir) ? dir : std::string();
}

std::string CSharpCorpusDir() {
  if (const char* env = std::getenv("QOR_CSHARP_CORPUS")) {
    return std::filesystem::is_directory(env) ? std::string(env) : std::string();
  }
  // tests/data is two folders below the project's root.
  std::filesystem::path dir = std::filesystem::path(DataDir()).parent_path().parent_path();
  // Looks beside the project's root, then beside its parent and its grandparent.
  for (int up = 0; up < 3 && !dir.empty(); ++up) {
    const std::filesystem::path candidate = dir.parent_path() / "shared" / "corpus" / "csharp";
    if (std::filesystem::is_directory(candidate)) return candidate.string();
    // The file system's root is its own parent, so climbing further would repeat the same folder.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return std::string();
}

// The child's error output is dropped. The result is its exit code, 127 when it could not be
// executed, or -1 when a pipe or fork failed or a signal ended it.
int RunProgram(const std::vector<std::string>& argv, std::string* output, const std::string& input) {
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0) return -1;
  if (pipe(outPipe) != 0) {
    close(inPipe[0]);
    close(inPipe[1]);
    return -1;
  }
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    // The child must not keep the write end of its own input, or it would never see the end of
    // that input.
    close(inPipe[0]);
    close(inPipe[1]);
    close(outPipe[0]);
    close(outPipe[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // While the parent held the write end of the output pipe, the read loop below would never reach
  // its end.
  close(inPipe[0]);
  close(outPipe[1]);
  // Feed the input from a child-free writer loop; inputs here are small. A
  // child that exits without reading its input must not kill the test
  // program: the write then fails with EPIPE instead of raising SIGPIPE.
  static const bool pipeSignalIgnored = (std::signal(SIGPIPE, SIG_IGN), true);
  (void)pipeSignalIgnored;
  size_t written = 0;
  while (written < input.size()) {
    // write may take just part of the data, so the loop goes on from what was accepted.
    ssize_t w = write(inPipe[1], input.data() + written, input.size() - written);
    if (w <= 0) break;
    written += static_cast<size_t>(w);
  }
  close(inPipe[1]);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t r = read(outPipe[0], buf, sizeof buf);
    if (r <= 0) break;
    out.append(buf, static_cast<size_t>(r));
  }
  close(outPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Replaces what output held; the early returns above leave it untouched.
  if (output) *output = std::move(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets a test run as root meet ordinary permission errors. Capabilities are dropped in a forked
// child, so the test program keeps its own. What body changes in memory is lost with the child,
// and just the low eight bits of its result come back; 77 means the capabilities could not be
// changed, 70 that body threw.
int RunWithoutOverrideRights(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) ::_exit(77);
    // Version 3 spreads the bits over two structures; these three lie in the first. Clearing the
    // effective set is enough, as that is the one the kernel checks.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
    if (::syscall(SYS_capset, &header, data) != 0) ::_exit(77);
    int rc = 1;
    try {
      rc = body();
    } catch (...) {
      rc = 70;
    }
    ::_exit(rc);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Unlike RunProgram it keeps the error output apart and can send standard output to a file, in
// which case run.out stays empty.
ProgramResult RunProgramCaptured(const std::vector<std::string>& argv, const std::string& input,
                                 const std::string& stdoutPath) {
  ProgramResult run;
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  // Built before fork: in a program with several threads the child should not allocate memory
  // before exec.
  for (auto& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  // Close-on-exec, so that programs started at the same time from other
  // threads do not hold these pipes open.
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return run;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return run;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // dup2 does not pass on close-on-exec, so descriptors 0, 1 and 2 stay open in the new program
    // while the pipe ends close.
    dup2(in[0], 0);
    if (stdoutPath.empty()) {
      dup2(out[1], 1);
    } else {
      const int fd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // 126 tells a file that could not be opened from a program that could not be executed, which
      // gives 127.
      if (fd < 0) _exit(126);
      dup2(fd, 1);
    }
    dup2(err[1], 2);
    execvp(pointers[0], pointers.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    return run;
  }
  // A program that exits without reading its input must not kill the test
  // program: the write then fails with EPIPE instead of raising SIGPIPE.
  static const bool pipeSignalIgnored = (std::signal(SIGPIPE, SIG_IGN), true);
  (void)pipeSignalIgnored;
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    // The program ended without reading.
  }
  close(in[1]);
  // Both pipes are watched together: reading one to its end first could block for good while the
  // program waits on the other, full one.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe may report POLLHUP without POLLIN; it still has to be read, as the read that
      // returns 0 is what counts it as done.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      if (r > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(r));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the entry can stay and the index still matches its
        // sink.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// PATH is not consulted; /usr/bin wins over /usr/local/bin. The execute bit tested is the owner's.
std::string FindProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR)) return path;
  }
  return std::string();
}

int CompileWithFpc(const std::string& outDir, const std::string& source, const std::vector<std::string>& extraArgs,
                   std::string* output) {
  const std::string fpc = FindProgram("fpc");
  if (fpc.empty()) {
    if (output) *output = "fpc not found";
    return -1;
  }
  // Delphi mode, with warnings, hints and notes switched off. The compiled units go to outDir,
  // where the callers look for the .ppu.
  std::vector<std::string> argv = {fpc, "-Mdelphi", "-vw-h-n-", "-FU" + outDir};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  argv.push_back(source);
  return RunProgram(argv, output);
}

void RunWithStack(size_t stackBytes, const std::function<void()>& body) {
  struct Run {
    // run lives on the caller's stack; that holds because the thread is joined before this
    // function returns.
    const std::function<void()>* body;
    std::exception_ptr error;
  } run{&body, nullptr};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) throw std::runtime_error("pthread_attr_init failed");
  // pthread_attr_setstacksize refuses sizes below the minimum, so a smaller request is raised to
  // it.
  const size_t size = stackBytes < static_cast<size_t>(PTHREAD_STACK_MIN) ? PTHREAD_STACK_MIN : stackBytes;
  const int sized = pthread_attr_setstacksize(&attr, size);
  pthread_t thread;
  // An error from setting the size skips the start, so both failures share the throw below and no
  // unstarted thread is joined.
  const int started = sized != 0 ? sized
                                 : pthread_create(
                                       &thread, &attr,
                                       [](void* arg) -> void* {
                                         auto* r = static_cast<Run*>(arg);
                                         try {
                                           (*r->body)();
                                         } catch (...) {
                                           // An exception that left the thread function would end
                                           // the whole program, so it is carried over and thrown
                                           // again after the join.
                                           r->error = std::current_exception();
                                         }
                                         return nullptr;
                                       },
                                       &run);
  pthread_attr_destroy(&attr);
  if (started != 0) throw std::runtime_error("cannot start a thread with a stack of " + std::to_string(size));
  pthread_join(thread, nullptr);
  if (run.error) std::rethrow_exception(run.error);
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}

// A missing requirement skips the test on a developer's machine but fails it under CI, where a
// skip could go unnoticed.
testing::TestPartResult::Type MissingResultType() {
  return InCi() ? testing::TestPartResult::kFatalFailure : testing::TestPartResult::kSkip;
}

const char* MissingResultPrefix() {
  return InCi() ? "CI is set, so a missing requirement fails this test instead of skipping it: " : "";
}

String ExpandTestMacros(const String& text, const TStrings& macros) {
  String result = text;
  // Macros are applied in list order, so a value may contain the key of a later macro and have it
  // expanded too.
  for (int i = 0; i < macros.Count(); ++i) {
    const String key = u"<!" + macros.Names(i) + u"!>";
    // The search resumes at the start of the inserted value, so a value must not contain its own
    // key, or the loop would not end.
    for (size_t at = result.find(key); at != String::npos; at = result.find(key, at))
      result.replace(at, key.size(), macros.ValueFromIndex(i));
  }
  return result;
}

}  // namespace qor::test

int main(int argc, char** argv) {
  // Has to come before the tests, which rely on the root folder and the redirected home.
  qor::test::MakeRoot();
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  // A failed cleanup is ignored, so the exit code tells the test outcome alone.
  std::filesystem::remove_all(qor::test::g_root, ec);
  return rc;
}

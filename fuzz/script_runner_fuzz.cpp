// libFuzzer target over qorhost's script runner: random and mutated scripts
// of IDE and dialog steps run at the simulated IDE (the host, its edit
// window, menus and toolbars, without an add-in) over a fresh copy of the
// repository's samples/ in a temporary folder.
//
// The input is the script's text (UTF-8). Every script must run with no
// crash, leak or sanitizer report, and end within the run's per-input
// timeout. To keep one input small and quick, and the host inside its
// temporary folder, the target bounds what it runs:
//   - at most kMaxSteps lines that are not comments, each at most
//     kMaxLineLength characters;
//   - no folder step, and no open of an absolute name (a relative name
//     stays below the folder: the host resolves it so);
//   - elapse at most kMaxElapseMs a step, the caret at most
//     kMaxColumnsPastRowEnd columns past its row's end, and 1 s of real time
//     for the background work of an elapse step.
// HOME and the XDG folders point into the temporary folder, so that nothing
// the host or the widgets write reaches the user's settings.
//
// The custom mutator works on lines half of the time: it inserts a step of
// a table of steps that fit the samples, deletes, duplicates or swaps lines,
// or puts another number into a line; the other half it leaves to
// libFuzzer's byte mutations.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Host.h"
#include "host/shell/ScriptRunner.h"
#include "host/shell/Shell.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Forms.h"

extern "C" size_t LLVMFuzzerMutate(std::uint8_t* data, size_t size, size_t maxSize);

namespace {

using namespace qor;
using namespace qor::host;

constexpr std::size_t kMaxSteps = 40;
constexpr std::size_t kMaxLineLength = 400;
constexpr std::uint32_t kMaxElapseMs = 2000;
constexpr int kMaxColumnsPastRowEnd = 256;

namespace fs = std::filesystem;

// The temporary folder: home/ for HOME and XDG, work/ the host's folder.
struct TPlace {
  fs::path root;
  fs::path work;

  TPlace() {
    char pattern[] = "/tmp/qor-script-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    root = pattern;
    work = root / "work";
    const fs::path home = root / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / ".local/share");
    fs::create_directories(home / ".cache");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  }
  ~TPlace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // work/ as samples/ is: what the last script saved or wrote is gone.
  void FreshWork() const {
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work);
    for (const auto& entry : fs::directory_iterator(QOR_SAMPLES_DIR)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), work / entry.path().filename());
    }
  }
};

TPlace& Place() {
  static TPlace place;
  return place;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view FirstWord(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && !IsBlank(line[i])) ++i;
  return line.substr(0, i);
}

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The script the target runs: the bounded lines of the input.
std::string BoundedScript(std::string_view input) {
  std::string script;
  std::size_t steps = 0;
  std::size_t start = 0;
  while (start < input.size() && steps < kMaxSteps) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(start, std::min(end - start, kMaxLineLength));
    start = end + 1;
    std::string_view trimmed = line;
    while (!trimmed.empty() && IsBlank(trimmed.front())) trimmed.remove_prefix(1);
    const std::string_view verb = FirstWord(trimmed);
    if (SameAscii(verb, "folder")) continue;
    if (SameAscii(verb, "open")) {
      std::string_view rest = trimmed.substr(verb.size());
      while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
      if (!rest.empty() && rest.front() == '/') continue;
    }
    if (!trimmed.empty() && trimmed.front() != '#') ++steps;
    script.append(line);
    script += '\n';
  }
  return script;
}

void RunScript(const std::string& script) {
  const TPlace& place = Place();
  place.FreshWork();
  TScriptLimits limits;
  limits.maxElapseMs = kMaxElapseMs;
  limits.maxColumnsPastRowEnd = kMaxColumnsPastRowEnd;
  std::optional<TScriptRunner> runner;
  try {
    runner.emplace(FromUtf8(script), FromFileNameBytes(place.work.string()), limits);
  } catch (const EScriptError&) {
    return;  // a line that cannot be read: refused before anything runs
  }
  runner->SetBackgroundWaitMs(1000);
  ManualClock clock;
  TMainLoop loop(&clock);
  TApplication application;
  std::shared_ptr<THost> host = THost::Create(runner->Folder());
  auto shell = std::make_unique<THostShell>(host);
  std::string output;
  (void)runner->Run(*host, clock, output, shell.get());
  host->Shutdown();
  shell.reset();
}

// ---- the mutator ----------------------------------------------------------------------------------

// Steps that fit the samples and the host's own windows.
constexpr const char* kSteps[] = {"open Greeting.pas",
                                  "open Inventory.pas",
                                  "open ResStrWizard.reg",
                                  "open Missing.pas",
                                  "switch Greeting.pas",
                                  "switch Inventory.pas",
                                  "caret 14 3",
                                  "caret 1 1",
                                  "caret 48 1",
                                  "caret 3 300",
                                  "select 1 1 3 5",
                                  "select 14 3 2 1",
                                  "edit x",
                                  "edit begin\\n  x := 1;\\nend;\\n",
                                  "edit \\t\\s\\\\",
                                  "press Ctrl+Alt+M",
                                  "press Ctrl+K Ctrl+B",
                                  "press Esc",
                                  "press Shift+F7",
                                  "page designer",
                                  "page code",
                                  "action ViewToggleFormCommand",
                                  "action SearchFindCommand",
                                  "menu View/Toggle Form/Unit",
                                  "menu EditorLocalMenu/Find References",
                                  "menu ViewsMenu/ViewDesktopsMenu/DesktopSaveItem",
                                  "menu Tools/Options...",
                                  "dblclick Editor",
                                  "dblclick Editor Ctrl Alt",
                                  "save",
                                  "saveas Copy.pas",
                                  "saveas sub/Copy.pas",
                                  "closefile",
                                  "undo",
                                  "reload",
                                  "elapse 0",
                                  "elapse 1",
                                  "elapse 300",
                                  "elapse 1000",
                                  "editorfocus",
                                  "program exit 3",
                                  "program nostart",
                                  "program running",
                                  "toolbar float Nothing",
                                  "toolbar click Nothing Item",
                                  "designer add Button1 TButton",
                                  "designer add Timer1 TTimer",
                                  "designer select Button1",
                                  "designer select -",
                                  "designer rename Button1 Okay",
                                  "designer delete Button1",
                                  "desktop save Desk.ini",
                                  "desktop load Desk.ini",
                                  "print buffer",
                                  "print caret",
                                  "print selection",
                                  "print messages",
                                  "print modules",
                                  "print keys",
                                  "print shown",
                                  "print window",
                                  "print actions",
                                  "print menu",
                                  "print focus",
                                  "print mouse",
                                  "print toolbars",
                                  "print programs",
                                  "print designer",
                                  "print form EditWindow_0",
                                  "form EditWindow_0 click Editor",
                                  "form EditWindow_0 dblclick Editor",
                                  "form EditWindow_0 Ctrl click SearchTextBox",
                                  "form EditWindow_0 click SearchTextBox x",
                                  "form EditWindow_0 key Esc Enter",
                                  "form EditWindow_0 type SearchTextBox find me",
                                  "answer Yes",
                                  "answer No",
                                  "answer Cancel",
                                  "answer default",
                                  "answer OK checked",
                                  "key Esc Esc",
                                  "key Enter",
                                  "key Tab Shift+Tab",
                                  "type NameEdit x",
                                  "type SearchTextBox y",
                                  "click OkButton",
                                  "click Toolbar.Item",
                                  "choose Box Item",
                                  "focus Edit",
                                  "close",
                                  "expect Save changes to Greeting.pas?",
                                  "wait 10",
                                  "wait 2147483647",
                                  "popup Find References",
                                  "popup Missing/Item",
                                  "dismiss",
                                  "# a comment",
                                  ""};

constexpr const char* kNumbers[] = {"0",   "1",     "2",          "-1",         "48",       "300",
                                    "999", "32768", "2147483647", "2147483648", "86400000", "99999999999"};

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Puts a number of the table in place of a word of digits in the line.
void ReplaceNumber(std::string& line, std::mt19937& random) {
  std::vector<std::pair<std::size_t, std::size_t>> numbers;
  for (std::size_t i = 0; i < line.size();) {
    if (std::isdigit(static_cast<unsigned char>(line[i])) == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])) != 0) ++j;
    numbers.emplace_back(i, j - i);
    i = j;
  }
  const char* number = kNumbers[random() % std::size(kNumbers)];
  if (numbers.empty()) {
    line += std::string(" ") + number;
    return;
  }
  const auto [at, length] = numbers[random() % numbers.size()];
  line.replace(at, length, number);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(std::uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::mt19937 random(seed);
  if (random() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  std::vector<std::string> lines = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::size_t n = lines.size();
  switch (random() % 5) {
    case 0:
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(random() % (n + 1)),
                   kSteps[random() % std::size(kSteps)]);
      break;
    case 1:
      if (n > 0) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(random() % n));
      break;
    case 2:
      if (n > 0) {
        const std::size_t i = random() % n;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(random() % (n + 1)), lines[i]);
      }
      break;
    case 3:
      if (n > 1) std::swap(lines[random() % n], lines[random() % n]);
      break;
    default:
      if (n > 0) ReplaceNumber(lines[random() % n], random);
      break;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, text.data(), text.size());
  return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  RunScript(BoundedScript(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}

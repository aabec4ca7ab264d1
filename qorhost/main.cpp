// qorhost: the simulated IDE. It starts the IDE's model, loads an add-in
// library through its INITWIZARD0001 entry as the IDE does, runs a script of
// user steps (see host/shell/ScriptRunner.h; --help lists them) and prints what
// the script asks for on standard output.
//
//   qorhost [--addin LIBRARY | --no-addin] SCRIPT
//   qorhost [--addin LIBRARY] --version
//   qorhost --help
//
// --version prints the add-in's name, its version text and its version
// block's string values ("path=value", one a line), as the library tells
// them (QorAddinDescription), without starting it.
// Without --addin the project's own add-in (libQor_DIR19.so next to the
// program) is loaded when it is there. Time is the IDE's own manual clock:
// it moves only with the script's elapse and wait steps. What the steps
// print goes to standard output as each step ends.
//
// Exit status: 0 when every step ran; 1 when a step failed, with
// "qorhost: SCRIPT line N: STEP: why" on standard error (a line that cannot
// be read fails the same way, before any step runs); 2 for a wrong command
// line, a script that cannot be read, a missing folder or an add-in that
// does not load.

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "host/core/Host.h"
#include "host/shell/LibraryLoader.h"
#include "host/shell/ScriptRunner.h"
#include "host/shell/Shell.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Forms.h"

namespace {

using namespace qor;
using namespace qor::host;

constexpr const char kUsage[] =
    "usage: qorhost [--addin LIBRARY | --no-addin] SCRIPT\n"
    "       qorhost [--addin LIBRARY] --version\n"
    "       qorhost --help\n"
    "Runs the user steps of SCRIPT at the simulated IDE, one step a line.\n\n";

int Fail(const std::string& message, int status) {
  std::fprintf(stderr, "qorhost: %s\n", message.c_str());
  return status;
}

String FolderOf(const String& path) {
  const auto slash = path.rfind(u'/');
  return slash == String::npos || slash == 0 ? String(u"/") : path.substr(0, slash);
}

// The add-in's description, or a failure (status 2).
int PrintVersion(const String& addin) {
  if (addin.empty()) return Fail("no add-in library to describe", 2);
  void* handle = dlopen(ToFileNameBytes(addin).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Fail(dlerror(), 2);
  using TDescription = const char* (*)();
  auto describe = reinterpret_cast<TDescription>(dlsym(handle, "QorAddinDescription"));
  const std::string text = describe ? describe() : "";
  dlclose(handle);
  if (text.empty()) return Fail(ToFileNameBytes(addin) + ": the library has no version information", 2);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return Fail("standard output cannot be written", 2);
  }
  return 0;
}

int Main(int argc, char** argv) {
  String addin;
  bool noAddin = false;
  bool version = false;
  String scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(TScriptRunner::StepHelp().c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      version = true;
    } else if (arg == "--no-addin") {
      noAddin = true;
    } else if (arg == "--addin" && i + 1 < argc) {
      addin = FromFileNameBytes(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && scriptPath.empty()) {
      scriptPath = FromFileNameBytes(arg);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (version && (noAddin || !scriptPath.empty())) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (scriptPath.empty() && !version) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (noAddin && !addin.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (addin.empty() && !noAddin) {
    const String own = FolderOf(GetExecutableFileName()) + u"/libQor_DIR19.so";
    if (FileExists(own)) addin = own;
  }
  if (version) return PrintVersion(addin);
  const std::string scriptName = ToFileNameBytes(scriptPath);

  std::string bytes;
  try {
    bytes = ReadFileBytes(scriptPath);
  } catch (const std::exception& e) {
    return Fail(e.what(), 2);
  }
  std::optional<TScriptRunner> runner;
  try {
    runner.emplace(FromUtf8(bytes), FolderOf(ExpandFileName(scriptPath)));
  } catch (const EScriptError& e) {
    return Fail(scriptName + " " + ToUtf8(e.Message()), 1);
  }

  ManualClock clock;
  TMainLoop loop(&clock);
  TApplication application;
  application.SetTitle(u"qorhost");
  std::shared_ptr<THost> host;
  try {
    host = THost::Create(runner->Folder());
  } catch (const std::exception& e) {
    return Fail(e.what(), 2);
  }
  std::optional<THostShell> shell;
  shell.emplace(host);
  TAddinLibrary library(host);
  if (!addin.empty() && !library.Load(addin)) return Fail(ToUtf8(library.Error()), 2);

  // Each step's output goes out when the step ends, so that a run that
  // ends abruptly has printed everything before.
  bool written = true;
  const auto sink = [&written](std::string_view text) {
    written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    return written;
  };
  const std::optional<String> failure = runner->Run(*host, clock, sink, &*shell);
  library.Unload();
  host->Shutdown();
  shell.reset();
  if (!written || std::fflush(stdout) != 0) return Fail("standard output cannot be written", 2);
  if (failure) return Fail(scriptName + " " + ToUtf8(*failure), 1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    return Fail(e.what(), 2);
  }
}

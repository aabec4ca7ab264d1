// qor-dump: prints the code model the parsers build for source files.
//
//   qor-dump [--pascal] [--mode=MODE] FILE...
//
// Each file is read with byte-order-mark detection (no mark: Windows-1252),
// parsed by the explorer the registry gives for its extension (with
// --pascal: the Pascal explorer whatever the extension; .cs files go to the
// C# explorer) and printed as the
// model dump of codemodel/ModelDump.h: the items, then the regions and the
// parser messages. With several files each dump is preceded by a line
// "==> FILE <==". --mode sets the Delphi language mode by its name
// (dlmDelphi7Win32 .. dlmDelphiDotNet2, ignoring case); the default is the
// mode the add-in starts with. Method pointer types outside the file are
// known as a fresh installation knows them (TNotifyEvent); no settings file
// is read or written.
//
// Exit status: 0 when every file was dumped; 1 when a file could not be read
// or parsed (the reason goes to standard error and the other files are
// still dumped); 2 for a usage error.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/services/ModelDump.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "corpus/PascalCorpus.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {
namespace {

constexpr const char* kUsage =
    "usage: qor-dump [--pascal] [--mode=MODE] FILE...\n"
    "Prints the code model of each source file: items, regions and parser messages.\n"
    "  --pascal     parse every file as Object Pascal, whatever its extension\n"
    "  --mode=MODE  the Delphi language mode (dlmDelphi7Win32 .. dlmDelphiDotNet2)\n";

void Write(std::FILE* stream, StringView text) {
  const std::string bytes = ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

void Report(const String& fileName, const String& reason) {
  Write(stderr, u"qor-dump: " + fileName + u": " + reason + u"\n");
}

void StartUp(TDelphiLanguageMode mode) {
  StartPascalParsing();
  StartCSharpParsing();
  SetDelphiLanguageMode(mode);
}

// Dumps one file to standard output; false (with the reason on standard
// error) when it could not be read or parsed.
bool DumpFile(const String& fileName, bool forcePascal) {
  String text;
  try {
    int id = teAnsi;
    if (!TryLoadTextFile(fileName, text, id)) {
      Report(fileName, kUnsupportedTextEncoding);
      return false;
    }
  } catch (const Exception& e) {
    Report(fileName, e.Message().empty() ? String(u"cannot be read") : e.Message());
    return false;
  }
  TModuleExplorerRegistry& registry = *ModuleExplorerRegistry();
  std::unique_ptr<TModuleExplorer> explorer;
  try {
    explorer = forcePascal ? registry.CreateExplorer(TSourceLanguageKind::lanPascal)
                           : registry.CreateExplorerForFile(fileName);
  } catch (const ENoExplorer&) {
    Report(fileName, u"no parser for files of this kind (--pascal parses it as Object Pascal)");
    return false;
  }
  try {
    explorer->Model().SetFileName(fileName);
    explorer->ExploreText(nullptr, text);
  } catch (const Exception& e) {
    Report(fileName, u"parse failed: " + e.Message());
    return false;
  }
  Write(stdout, DumpModel(explorer->Model(), &explorer->Messages()));
  return true;
}

int Run(int argc, char** argv) {
  bool forcePascal = false;
  TDelphiLanguageMode mode = kDefaultDelphiLanguageMode;
  std::vector<String> files;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const String arg = FromUtf8(argv[i]);
    if (options && arg == u"--") {
      options = false;
    } else if (options && (arg == u"-h" || arg == u"--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && arg == u"--pascal") {
      forcePascal = true;
    } else if (options && StartsStr(u"--mode=", arg)) {
      if (!DelphiLanguageModeFromName(StringView(arg).substr(7), mode)) {
        Write(stderr, u"qor-dump: unknown language mode: " + arg.substr(7) + u"\n");
        std::fputs(kUsage, stderr);
        return 2;
      }
    } else if (options && arg.size() > 1 && arg[0] == u'-') {
      Write(stderr, u"qor-dump: unknown option: " + arg + u"\n");
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  StartUp(mode);
  int status = 0;
  for (const String& file : files) {
    if (files.size() > 1) Write(stdout, u"==> " + file + u" <==\n");
    if (!DumpFile(file, forcePascal)) status = 1;
    std::fflush(stdout);
  }
  StopCSharpParsing();
  StopPascalParsing();
  return status;
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) { return qor::Run(argc, argv); }

// qor-parse-bench: the throughput of the Pascal and C# parsers over real files.
//
//   qor-parse-bench [options] LISTFILE
//
// Every file named in LISTFILE (one path a line; blank lines and lines
// starting with "#" are skipped) is read into memory first (byte-order-mark
// detection, no mark: Windows-1252), then parsed with the explorer the
// registry gives for its extension (.cs files: the C# module explorer; any
// other file: the Delphi module explorer), the model and the linking passes
// included, exactly as an editor parses a module. The program prints one line
//
//   files F lines L bytes B ms T messages M readms D lines/s R
//
// F files read, L their lines, B their bytes on disk, T the milliseconds of
// the parses alone (reading and decoding not counted), M the files whose
// parse gave at least one error message, D the milliseconds of reading and
// decoding the files once (for comparison with programs that time their
// reading too) and R the lines parsed per second.
//
// Options:
//   --repeat=N      parse the whole list N times and report the fastest run
//   --mode=MODE     the Delphi language mode by name (default: the mode the
//                   add-in starts with)
//   --tokenize      run only the tokenizer of each file's language, set up as
//                   the parser sets
//                   it up, over the same texts (M is then the files holding
//                   an invalid token), for comparison with the parse
//   --errors        also list each file with an error message on standard
//                   error, with its first error
//   --units         print the files of the list whose first token is unit,
//                   program, library or package (one a line) and parse
//                   nothing; the benchmark script builds its list with it
//   --delphi-units  the same, only the units with a {$mode delphi} directive
//                   (delphiunicode too; one inside a comment does not count)
//
// Exit status: 0 after a run (files that cannot be read are reported on
// standard error and left out), 1 when LISTFILE cannot be read, 2 for a
// usage error.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "corpus/PascalCorpus.h"
#include "foundation/text/TextFiles.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {
namespace {

constexpr const char* kUsage =
    "usage: qor-parse-bench [--repeat=N] [--mode=MODE] [--tokenize] [--errors] [--units | --delphi-units] "
    "LISTFILE\n"
    "Parses every file named in LISTFILE (one path a line) with the Delphi module explorer (.cs files:\n"
    "the C# module explorer) and prints\n"
    "  files F lines L bytes B ms T messages M lines/s R\n";

struct SourceFile {
  std::string path;
  String text;
  size_t lines = 0;
  size_t bytes = 0;
  bool csharp = false;
};

void Write(std::FILE* stream, const std::string& text) { std::fwrite(text.data(), 1, text.size(), stream); }

// The paths of the list file; false when it cannot be read.
bool ReadList(const char* listFile, std::vector<std::string>& paths) {
  std::ifstream in(listFile, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
    if (start == line.size() || line[start] == '#') continue;
    paths.push_back(line.substr(start));
  }
  return true;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reads one file; false (reported on standard error) when it cannot be read.
// readMs gains the milliseconds of reading and decoding it.
bool LoadFile(const std::string& path, SourceFile& file, double& readMs) {
  file.path = path;
  int id = teAnsi;
  try {
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = TryLoadTextFile(FromUtf8(path), file.text, id);
    readMs += MillisecondsSince(start);
    if (!loaded) {
      Write(stderr, "qor-parse-bench: " + path + ": unsupported text encoding\n");
      return false;
    }
  } catch (const Exception& e) {
    Write(stderr, "qor-parse-bench: " + path + ": " + ToUtf8(e.Message()) + "\n");
    return false;
  }
  std::error_code ec;
  file.bytes = static_cast<size_t>(std::filesystem::file_size(path, ec));
  if (ec) file.bytes = 0;
  file.lines = CountLines(file.text);
  file.csharp =
      path.size() > 3 && (path.compare(path.size() - 3, 3, ".cs") == 0 || path.compare(path.size() - 3, 3, ".CS") == 0);
  return true;
}

// The parser as the add-in runs it; method pointer types outside the files
// are known as a fresh installation knows them (TNotifyEvent).
void StartUp(TDelphiLanguageMode mode) {
  StartPascalParsing();
  StartCSharpParsing();
  SetDelphiLanguageMode(mode);
}

// The first error message of the last parse, "" when there is none.
std::string FirstError(const TMessagesItem& messages) {
  for (int i = 0; i < messages.GetMsgCount(); ++i) {
    const TMessageDetails* m = messages.GetMessage(i);
    if (m->Severity == TMessageSeverity::Error) return "line " + std::to_string(m->Line) + ": " + ToUtf8(m->Text);
  }
  return std::string();
}

// One pass of the parser over all files: milliseconds; failed counts the
// files with an error message.
double ParseAll(const std::vector<SourceFile>& files, bool listErrors, size_t& failed) {
  std::unique_ptr<TModuleExplorer> pascal = ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanPascal);
  std::unique_ptr<TModuleExplorer> csharp = ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanCSharp);
  failed = 0;
  double ms = 0;
  for (const SourceFile& file : files) {
    TModuleExplorer* explorer = file.csharp ? csharp.get() : pascal.get();
    explorer->Model().SetFileName(FromUtf8(file.path));
    const auto start = std::chrono::steady_clock::now();
    try {
      explorer->ExploreText(nullptr, file.text);
    } catch (const Exception& e) {
      ms += MillisecondsSince(start);
      ++failed;
      if (listErrors) Write(stderr, file.path + ": the parse raised: " + ToUtf8(e.Message()) + "\n");
      continue;
    }
    ms += MillisecondsSince(start);
    if (explorer->Messages().GetWorstSeverity() == TMessageSeverity::Error) {
      ++failed;
      if (listErrors) Write(stderr, file.path + ": " + FirstError(explorer->Messages()) + "\n");
    }
  }
  return ms;
}

// One pass of the tokenizer, set up as the parser sets it up (every token
// kind returned, comment openers only, numbers read as numbers), over all
// files.
double TokenizeAll(const std::vector<SourceFile>& files, bool listErrors, size_t& failed) {
  failed = 0;
  size_t tokens = 0;
  const bool ampersandEscapes = ModeHasAmpersandEscapes(DelphiLanguageMode());
  const auto start = std::chrono::steady_clock::now();
  // Each tokenizer through the NextToken its parser calls (the Pascal
  // explorer calls the Pascal tokenizer's own, without virtual dispatch).
  const auto run = [&](auto& tokenizer, const SourceFile& file) {
    tokenizer.SetSkipKinds(TTokenKinds{});
    tokenizer.SetNumberMode(true);
    tokenizer.SetTrackComments(true);
    tokenizer.SetCommentTextMode(TCommentTextMode::Opener);
    tokenizer.SetTolerateInvalid(true);
    bool invalid = false;
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
      ++tokens;
      if (kind == TTokenKind::Invalid && !invalid) {
        invalid = true;
        if (listErrors) Write(stderr, file.path + ": line " + std::to_string(tokenizer.LineNo()) + ": invalid token\n");
      }
    }
    if (invalid) ++failed;
  };
  for (const SourceFile& file : files) {
    if (file.csharp) {
      TCSharpTokenizer tokenizer(file.text);
      run(tokenizer, file);
    } else {
      // Over the text in place, as the Pascal explorer reads it.
      TPascalTokenizer tokenizer(std::make_unique<TTextView>(file.text));
      tokenizer.SetAmpersandEscapes(ampersandEscapes);
      run(tokenizer, file);
    }
  }
  const double ms = MillisecondsSince(start);
  if (tokens == 0 && !files.empty()) Write(stderr, "qor-parse-bench: no tokens read\n");
  return ms;
}

int Run(int argc, char** argv) {
  int repeat = 1;
  bool tokenizeOnly = false;
  bool listErrors = false;
  bool unitsOnly = false;
  bool delphiUnitsOnly = false;
  TDelphiLanguageMode mode = kDefaultDelphiLanguageMode;
  const char* listFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg.rfind("--repeat=", 0) == 0) {
      try {
        repeat = std::stoi(arg.substr(9));
      } catch (const std::exception&) {
        repeat = 0;
      }
      if (repeat < 1) {
        Write(stderr, "qor-parse-bench: bad repeat count: " + arg.substr(9) + "\n");
        return 2;
      }
    } else if (arg.rfind("--mode=", 0) == 0) {
      if (!DelphiLanguageModeFromName(FromUtf8(arg.substr(7)), mode)) {
        Write(stderr, "qor-parse-bench: unknown language mode: " + arg.substr(7) + "\n");
        return 2;
      }
    } else if (arg == "--tokenize") {
      tokenizeOnly = true;
    } else if (arg == "--errors") {
      listErrors = true;
    } else if (arg == "--units") {
      unitsOnly = true;
    } else if (arg == "--delphi-units") {
      unitsOnly = true;
      delphiUnitsOnly = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      Write(stderr, "qor-parse-bench: unknown option: " + arg + "\n");
      std::fputs(kUsage, stderr);
      return 2;
    } else if (listFile == nullptr) {
      listFile = argv[i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (listFile == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<std::string> paths;
  if (!ReadList(listFile, paths)) {
    Write(stderr, std::string("qor-parse-bench: cannot read ") + listFile + "\n");
    return 1;
  }

  if (unitsOnly) {
    // One file at a time: a list of a whole source tree need not fit in
    // memory.
    for (const std::string& path : paths) {
      SourceFile file;
      double readMs = 0;
      if (LoadFile(path, file, readMs) && ModuleKindOfText(file.text) != mtNone &&
          (!delphiUnitsOnly || IsDelphiModeText(file.text))) {
        Write(stdout, file.path + "\n");
      }
    }
    return 0;
  }

  std::vector<SourceFile> files;
  files.reserve(paths.size());
  size_t lines = 0;
  size_t bytes = 0;
  double readMs = 0;
  for (const std::string& path : paths) {
    SourceFile file;
    if (!LoadFile(path, file, readMs)) continue;
    lines += file.lines;
    bytes += file.bytes;
    files.push_back(std::move(file));
  }

  StartUp(mode);
  double best = -1;
  size_t failed = 0;
  for (int run = 0; run < repeat; ++run) {
    size_t runFailed = 0;
    const bool list = listErrors && run == 0;
    const double ms = tokenizeOnly ? TokenizeAll(files, list, runFailed) : ParseAll(files, list, runFailed);
    if (best < 0 || ms < best) best = ms;
    failed = runFailed;
  }
  StopCSharpParsing();
  StopPascalParsing();
  const double rate = best > 0 ? static_cast<double>(lines) / (best / 1000.0) : 0.0;
  char line[256];
  std::snprintf(line, sizeof line, "files %zu lines %zu bytes %zu ms %.1f messages %zu readms %.1f lines/s %.0f\n",
                files.size(), lines, bytes, best, failed, readMs, rate);
  Write(stdout, line);
  return 0;
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) { return qor::Run(argc, argv); }

// QorStrScan: counts the hard-coded string literals of Pascal source files
// with the scanner, filters and identifier rules of the resource-string
// wizard, using the settings the wizard stored in the registry.
//
//   QorStrScan [file ...] [-files<list>] [-output<file>] [-x]
//
// Arguments are read from left to right: a name not starting with "-" is a
// source file; "-files<list>" replaces the file list by the lines of a text
// file (any file that can be opened and read: a pipe such as /dev/stdin
// too); "-output<file>" writes the report to that file (8-bit, CR LF, no
// byte-order mark) instead of standard output, in place when it is a device
// or a pipe (/dev/null), and never over one of the files to scan; "-x" makes
// the exit status the number of unique strings found (clamped to 1..254 when
// any were found). Option prefixes ignore case. File names keep their bytes,
// UTF-8 or not. The report lists the files from the last to the first:
// "contains", "not found" or "is a folder".
//
// Everything the program prints goes to standard output, the fatal errors
// included: "Qor Lumen string scanner: Fatal Error" and the reason, exit
// status 255. A fatal error about a source names it: "file(line): message".
// A failure to write standard output (a full disk) is fatal as well, and its
// message then goes to standard error. A settings value that cannot be read
// gives one warning line on standard error, and its default is used. The
// settings key "Software\Orvel Software\Qor\13.0\ResStrWizard" of the current
// user must exist (the wizard writes it).
//
// The program runs the engine's 8-bit text variant: sources are Windows-1252
// (UTF-8 and UTF-16LE files with a byte-order mark are converted to it,
// keeping the characters the code page cannot hold). Files are scanned on a
// few threads at once; the report is the same as one thread's.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/SettingsKey.h"
#include "foundation/stores/VersionRes.h"
#include "foundation/text/TextFiles.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "platform/rtl/text/TextEncoding.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {
namespace {

constexpr const Char* kFileDescription = u"Qor Lumen string scanner";
constexpr const Char* kLegalCopyright = u"Copyright (C) 2017 Orvel Software";

constexpr const Char* kNoSettings = u"No Qor Lumen string conversion settings found in registry";
constexpr const Char* kFileListNotFound = u"File list \"%s\" not found";
constexpr const Char* kFileListIsFolder = u"File list \"%s\" is a folder";
constexpr const Char* kEmptyOutput = u"Empty output file definition";
constexpr const Char* kOutputIsSource = u"Output file \"%s\" is one of the files to scan";
constexpr const Char* kUnrecognizedOption = u"unrecognized option: ";
constexpr const Char* kContains = u"%s  contains %d hard coded strings (%d unique strings)";
constexpr const Char* kFileNotFound = u"File \"%s\" not found";
constexpr const Char* kFileIsFolder = u"File \"%s\" is a folder";
constexpr const Char* kNoFiles = u"No files defined";
constexpr const Char* kNoStrings = u"No strings found";
constexpr const Char* kSourceError = u"%s(%d): %s";
constexpr const Char* kCannotWriteOutput = u"Cannot write standard output. %s";
constexpr const Char* kUnreadableSetting = u": Warning: setting %s = \"%s\" cannot be read (%s); using the default %s";
constexpr const Char* kFatalError = u": Fatal Error";

constexpr int kFatalExitCode = 255;
constexpr int kMaxCountExitCode = 254;
// More threads than this gain little: the files come from one disk.
constexpr unsigned kMaxScanThreads = 16;

TVersionBlock ScannerVersionBlock() {
  TVersionBlock block;
  block.fileVersion[0] = 1;
  block.fileVersion[1] = 0;
  block.fileVersion[2] = 0;
  block.fileVersion[3] = 0;
  block.productVersion[0] = 13;
  block.fileType = kVftApp;
  block.strings = {
      {u"CompanyName", u"Orvel Software"}, {u"FileDescription", kFileDescription}, {u"FileVersion", u"1.0.0.0"},
      {u"InternalName", u"QorStrScan"},    {u"LegalCopyright", kLegalCopyright},   {u"OriginalFilename", u"QorStrScan"},
      {u"ProductName", u"Qor Lumen"},      {u"ProductVersion", u"13.0"},
  };
  return block;
}

// ---- console ---------------------------------------------------------------------

// The first failure writing standard output (an errno value), or 0.
int g_outputError = 0;

// A line as UTF-8, the bytes of file names as they were given.
void WriteLineTo(std::FILE* stream, StringView line) {
  std::string bytes = ToFileNameBytes(line);
  bytes += '\n';
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() && stream == stdout && g_outputError == 0) {
    g_outputError = errno != 0 ? errno : EIO;
  }
}

void WriteLine(StringView line) { WriteLineTo(stdout, line); }

// Flushes standard output, keeping the first failure.
void FlushOutput() {
  if (std::fflush(stdout) != 0 && g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
}

// Flushes standard output; EWriteError when anything written to it failed.
void FinishOutput() {
  FlushOutput();
  if (g_outputError != 0) {
    throw EWriteError(Format(kCannotWriteOutput, {SysErrorMessage(g_outputError)}));
  }
}

// The two lines of a fatal error; on standard error too when standard
// output cannot take them.
void WriteFatal(const String& description, const String& message) {
  WriteLine(description + kFatalError);
  WriteLine(message);
  FlushOutput();
  if (g_outputError == 0) return;
  WriteLineTo(stderr, description + kFatalError);
  WriteLineTo(stderr, message);
}

// ---- reading ---------------------------------------------------------------------

// Text read by its byte-order mark: UTF-16LE as such; UTF-8 with a mark;
// unmarked bytes are file names as given (UTF-8, or bytes kept as they are).
String ReadListText(const String& fileName) {
  String text;
  int id = teAnsi;
  if (!TryDecodeText(ReadFileBytes(fileName), TUnmarkedText::FileNames, text, id)) RaiseUnsupportedEncoding();
  return text;
}

// A source file as the 8-bit variant reads it: UTF-8 and UTF-16 text keeps
// the characters the code page cannot hold, which the engine's 8-bit rules
// count as identifier characters.
String ReadSourceText(const String& fileName) {
  String text;
  int id = teAnsi;
  if (!TryLoadTextFile(fileName, text, id)) RaiseUnsupportedEncoding();
  return text;
}

// The report file's 8-bit text: a byte kept from a file name that is not
// UTF-8 is written as that byte.
std::string ReportBytes(StringView text) {
  String held(text);
  for (size_t i = 0; i < held.size(); ++i) {
    const int byte = FileNameByteAt(held, i);
    if (byte >= 0) held[i] = AnsiCharOf(static_cast<unsigned char>(byte));
  }
  return ToAnsi(held);
}

// ---- arguments -------------------------------------------------------------------

struct Settings {
  std::vector<String> files;
  String outputFile;
  bool exitWithCount = false;
};

void ReadFileList(const String& listName, Settings& settings) {
  if (FileGetAttr(listName) == -1) throw EQoToolsException(Format(kFileListNotFound, {listName}));
  if (DirectoryExists(listName)) throw EQoToolsException(Format(kFileListIsFolder, {listName}));
  TStringList lines;
  lines.SetText(ReadListText(listName));
  settings.files = lines.ToVector();
}

void ReadArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const String arg = FromFileNameBytes(argv[i]);
    if (arg.empty() || arg[0] != u'-') {
      settings.files.push_back(arg);
    } else if (arg.size() >= 6 && SameText(StringView(arg).substr(0, 6), u"-files")) {
      ReadFileList(arg.substr(6), settings);
    } else if (arg.size() >= 7 && SameText(StringView(arg).substr(0, 7), u"-output")) {
      settings.outputFile = arg.substr(7);
      if (settings.outputFile.empty()) throw EQoToolsException(kEmptyOutput);
    } else if (SameText(arg, u"-x")) {
      settings.exitWithCount = true;
    } else {
      throw EQoToolsException(kUnrecognizedOption + arg);
    }
  }
}

// The report must never replace a source: the same file (one inode, however
// it is named) or the same name. Only an existing regular file can be a
// source, so any other output can clash by its name only.
void RefuseOutputOverSource(const Settings& settings) {
  const String& output = settings.outputFile;
  if (output.empty()) return;
  TFileId outputId;
  const bool regular = FileExists(output) && GetFileId(output, outputId);
  const String name = ExpandFileName(output);
  for (const String& file : settings.files) {
    TFileId id;
    if (regular ? GetFileId(file, id) && id == outputId : ExpandFileName(file) == name) {
      throw EQoToolsException(Format(kOutputIsSource, {output}));
    }
  }
}

// ---- scanning --------------------------------------------------------------------

struct FileResult {
  enum class State { NotFound, Folder, Scanned } state = State::NotFound;
  int occurrences = 0;
  int unique = 0;
  std::exception_ptr error;  // set: the run ends with it at this file
};

[[noreturn]] void RaiseSourceError(const String& fileName, int line, const String& message) {
  throw EQoToolsException(Format(kSourceError, {fileName, line, message}));
}

FileResult ScanFile(const String& fileName, const TResStrOptions& options) {
  FileResult result;
  try {
    if (!FileExistsSilent(fileName)) {
      if (DirectoryExists(fileName)) result.state = FileResult::State::Folder;
      return result;
    }
    try {
      TStringTokenList list;
      CollectStringTokens(list, ReadSourceText(fileName), options);
      result.state = FileResult::State::Scanned;
      result.occurrences = TotalOccurrences(list);
      result.unique = list.Count();
    } catch (const EInvalidStringLiteral& e) {
      RaiseSourceError(fileName, e.Line(), e.Message());
    } catch (const EUnsupportedTextEncoding& e) {
      RaiseSourceError(fileName, 1, e.Message());  // the byte-order mark starts the first line
    }
  } catch (...) {
    result.error = std::current_exception();
  }
  return result;
}

unsigned ScanThreadCount(size_t files) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<size_t>({hardware, kMaxScanThreads, std::max<size_t>(files, 1)}));
}

// Every file's result, scanned on a few threads. Files are taken from the
// last to the first, the order of the report, and none is started below one
// that failed: the report ends there, as it would with one thread.
std::vector<FileResult> ScanAll(const std::vector<String>& files, const TResStrOptions& options) {
  std::vector<FileResult> results(files.size());
  std::atomic<std::ptrdiff_t> next{static_cast<std::ptrdiff_t>(files.size()) - 1};
  std::atomic<std::ptrdiff_t> failed{-1};
  const auto work = [&] {
    for (;;) {
      const std::ptrdiff_t i = next.fetch_sub(1);
      if (i < 0 || i < failed.load()) return;
      FileResult& result = results[static_cast<size_t>(i)];
      result = ScanFile(files[static_cast<size_t>(i)], options);
      if (!result.error) continue;
      std::ptrdiff_t seen = failed.load();
      while (seen < i && !failed.compare_exchange_weak(seen, i)) {
      }
    }
  };
  const unsigned threads = ScanThreadCount(files.size());
  std::vector<std::thread> helpers;
  helpers.reserve(threads);
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there are do the work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return results;
}

// Answers the report lines (from the last file to the first) and adds the
// unique strings of each file to total.
std::vector<String> ScanFiles(const Settings& settings, const TResStrOptions& options, long long& total) {
  const std::vector<FileResult> results = ScanAll(settings.files, options);
  std::vector<String> report;
  if (settings.files.empty()) report.emplace_back(kNoFiles);
  for (size_t i = results.size(); i-- > 0;) {
    const FileResult& result = results[i];
    if (result.error) std::rethrow_exception(result.error);
    const String& fileName = settings.files[i];
    switch (result.state) {
      case FileResult::State::NotFound: report.push_back(Format(kFileNotFound, {fileName})); break;
      case FileResult::State::Folder: report.push_back(Format(kFileIsFolder, {fileName})); break;
      case FileResult::State::Scanned:
        total += result.unique;
        if (result.unique > 0) report.push_back(Format(kContains, {fileName, result.occurrences, result.unique}));
        break;
    }
  }
  if (report.empty()) report.emplace_back(kNoStrings);
  return report;
}

void WriteReport(const Settings& settings, const String& description, const std::vector<String>& report) {
  if (settings.outputFile.empty()) {
    for (const String& line : report) WriteLine(line);
    return;
  }
  String text = description + u"\r\n\r\n";
  for (const String& line : report) {
    text += line;
    text += u"\r\n";
  }
  // The banner first, should the report go to the same place
  // (-output/dev/stdout).
  FlushOutput();
  WriteFileOrDevice(settings.outputFile, ReportBytes(text));
}

// ---- the program -----------------------------------------------------------------

int Run(int argc, char** argv) {
  SetThisModuleVersionBlock(ScannerVersionBlock());
  TVersionRes version;
  String description = kFileDescription;
  try {
    version.ReadThisModule();
    if (!version.GetFileDescription().empty()) description = version.GetFileDescription();
    WriteLine(description + u" " + version.GetVersionText());
    WriteLine(version.GetLegalCopyright().empty() ? String(kLegalCopyright) : version.GetLegalCopyright());
  } catch (const Exception&) {
    WriteLine(description);
    WriteLine(kLegalCopyright);
  }
  try {
    // The engine's start-up: options with the 8-bit rules, and the character
    // map of the shared settings file (written when its section is empty).
    InitResStrUtils(TResStrCharPolicy::Ansi8);
    TResStrOptions& options = GlobalResStrOptions();
    {
      TRegistry registry(TRootKey::CurrentUser, true);
      if (!registry.OpenKeyReadOnly(SettingsBaseKey(kSettingsVersion) + kResStrWizardKey)) {
        throw EQoToolsException(kNoSettings);
      }
      options.LoadFromRegistry(registry, [&](const TUnreadableValue& value) {
        WriteLineTo(stderr,
                    description + Format(kUnreadableSetting, {value.name, value.text, value.reason, value.kept}));
      });
    }
    Settings settings;
    ReadArguments(argc, argv, settings);
    RefuseOutputOverSource(settings);
    long long total = 0;
    const std::vector<String> report = ScanFiles(settings, options, total);
    WriteReport(settings, description, report);
    FinishOutput();
    DoneResStrUtils();
    if (settings.exitWithCount && total > 0)
      return total > kMaxCountExitCode ? kMaxCountExitCode : static_cast<int>(total);
    return 0;
  } catch (const Exception& e) {
    WriteFatal(description, e.Message());
  } catch (const std::exception& e) {
    WriteFatal(description, FromUtf8(e.what()));
  }
  DoneResStrUtils();
  return kFatalExitCode;
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) { return qor::Run(argc, argv); }

// QorStrScan: counts the hard-coded string literals of Pascal source files
// with the scanner, filters and identifier rules of the resource-string
// wizard, using the settings the wizard stored in the registry.
//
//   QorStrScan [file ...] [-files<list>] [-output<file>] [-x]
//
// Arguments are read from left to right: a name not starting with "-" is a
// source file; "-files<list>" replaces the file list by the lines of a text
// file; "-output<file>" writes the report to that file (8-bit, CR LF, no
// byte-order mark) instead of standard output; "-x" makes the exit status the
// number of unique strings found (clamped to 1..254 when any were found).
// Option prefixes ignore case. Files are scanned from the last to the first.
//
// Everything the program prints goes to standard output, the fatal errors
// included: "Qor Lumen string scanner: Fatal Error" and the reason, exit
// status 255. The settings key "Software\Orvel Software\Qor\13.0\ResStrWizard"
// of the current user must exist (the wizard writes it).
//
// The program runs the engine's 8-bit text variant: sources are Windows-1252
// (UTF-8 and UTF-16LE files with a byte-order mark are converted to it).

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/QoExceptions.h"
#include "foundation/QoStrUtils.h"
#include "foundation/SettingsKey.h"
#include "foundation/TextFiles.h"
#include "foundation/VersionRes.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/String.h"
#include "platform/rtl/SysUtils.h"
#include "wizards/ResStrUtils.h"

namespace qor {
namespace {

constexpr const Char* kFileDescription = u"Qor Lumen string scanner";
constexpr const Char* kLegalCopyright = u"Copyright (C) 2017 Orvel Software";

constexpr const Char* kNoSettings = u"No Qor Lumen string conversion settings found in registry";
constexpr const Char* kFileListNotFound = u"File list \"%s\" not found";
constexpr const Char* kEmptyOutput = u"Empty output file definition";
constexpr const Char* kUnrecognizedOption = u"unrecognized option: ";
constexpr const Char* kContains = u"%s  contains %d hard coded strings (%d unique strings)";
constexpr const Char* kFileNotFound = u"File \"%s\" not found";
constexpr const Char* kNoFiles = u"No files defined";
constexpr const Char* kNoStrings = u"No strings found";
constexpr const Char* kFatalError = u": Fatal Error";

constexpr int kFatalExitCode = 255;
constexpr int kMaxCountExitCode = 254;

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

void WriteLine(StringView line) {
  std::string bytes = ToUtf8(line);
  bytes += '\n';
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// Text read by its byte-order mark: UTF-16LE as such; UTF-8 with a mark, or
// without one when the bytes are valid UTF-8 (file names on this system are
// UTF-8); anything else as Windows-1252.
String ReadListText(const String& fileName) {
  String text;
  int id = teAnsi;
  if (!TryDecodeText(ReadFileBytes(fileName), TUnmarkedText::Utf8IfValid, text, id)) RaiseUnsupportedEncoding();
  return text;
}

// A source file as the 8-bit variant reads it.
String ReadSourceText(const String& fileName) {
  String text;
  int id = teAnsi;
  if (!TryLoadTextFile(fileName, text, id)) RaiseUnsupportedEncoding();
  return id == teAnsi ? text : ToAnsiText(text);
}

struct Settings {
  std::vector<String> files;
  String outputFile;
  bool exitWithCount = false;
};

void ReadArguments(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const String arg = FromUtf8(argv[i]);
    if (arg.empty() || arg[0] != u'-') {
      settings.files.push_back(arg);
    } else if (arg.size() >= 6 && SameText(StringView(arg).substr(0, 6), u"-files")) {
      const String listName = arg.substr(6);
      if (!FileExistsSilent(listName)) throw EQoToolsException(Format(kFileListNotFound, {listName}));
      TStringList lines;
      lines.SetText(ReadListText(listName));
      settings.files = lines.ToVector();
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

// Scans the files from the last to the first; answers the report lines and
// adds the unique strings of each file to total.
std::vector<String> ScanFiles(const Settings& settings, long long& total) {
  std::vector<String> report;
  if (settings.files.empty()) report.emplace_back(kNoFiles);
  for (auto it = settings.files.rbegin(); it != settings.files.rend(); ++it) {
    const String& fileName = *it;
    if (!FileExistsSilent(fileName)) {
      report.push_back(Format(kFileNotFound, {fileName}));
      continue;
    }
    const String text = ReadSourceText(fileName);
    TStringTokenList list;
    CollectStringTokens(list, text);
    total += list.Count();
    if (list.Count() > 0) report.push_back(Format(kContains, {fileName, TotalOccurrences(list), list.Count()}));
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
  WriteFileAtomic(settings.outputFile, ToAnsi(text));
}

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
    {
      TRegistry registry(TRootKey::CurrentUser, true);
      if (!registry.OpenKeyReadOnly(SettingsBaseKey(kSettingsVersion) + kResStrWizardKey)) {
        throw EQoToolsException(kNoSettings);
      }
      GlobalResStrOptions().LoadFromRegistry(registry);
    }
    Settings settings;
    ReadArguments(argc, argv, settings);
    long long total = 0;
    const std::vector<String> report = ScanFiles(settings, total);
    WriteReport(settings, description, report);
    std::fflush(stdout);
    DoneResStrUtils();
    if (settings.exitWithCount && total > 0)
      return total > kMaxCountExitCode ? kMaxCountExitCode : static_cast<int>(total);
    return 0;
  } catch (const Exception& e) {
    WriteLine(description + kFatalError);
    WriteLine(e.Message());
  } catch (const std::exception& e) {
    WriteLine(description + kFatalError);
    WriteLine(FromUtf8(e.what()));
  }
  std::fflush(stdout);
  DoneResStrUtils();
  return kFatalExitCode;
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) { return qor::Run(argc, argv); }

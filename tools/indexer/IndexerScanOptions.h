// The source indexer's scan options: what a scan walks and how it reads.
//
//   FileType        ';'-separated masks ("*.pas;*.inc"). Setting it derives
//                   the extension list: ';' becomes ',', the text is split
//                   by comma-text rules, each entry trimmed, a leading '*'
//                   dropped, and an entry of blanks only or ".*" dropped. So
//                   "*.*" never selects every file: it leaves no type.
//   SearchPath      ';'-separated root folders, walked recursively while
//                   IncludeSubDirs is on
//   ExcludedPath    ';'-separated folders to skip below the roots: an entry
//                   beginning with '/' is one folder (compared ignoring
//                   case, trailing '/' ignored); any other entry is a piece
//                   of text that drops every folder whose lower-case path
//                   contains it ("old" drops ".../Gold/..." too)
//   IDEPaths        kIndexerPath* bits of the host's path presets; those
//                   folders are walked without their subfolders and without
//                   the exclusions
//   ProjectFiles    kIndexerProjectFiles* of the host
//   LanguageMode    the tokenizer: plain text (comments and strings too),
//                   Pascal or C#
//   CaseSensitive   the word list's case rule
//   AutoScan, AutoScanWithDebugger, ScanDelay (seconds, kept in 0..1000)
#pragma once

#include <cstdint>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kDefaultIndexerFileType = u"*.pas;*.inc;*.int;*.dpr";

class TSourceIndexerScanOptions {
 public:
  TSourceIndexerScanOptions() { SetFileType(kDefaultIndexerFileType); }

  bool AutoScan() const { return autoScan_; }
  void SetAutoScan(bool value) { autoScan_ = value; }
  bool AutoScanWithDebugger() const { return autoScanWithDebugger_; }
  void SetAutoScanWithDebugger(bool value) { autoScanWithDebugger_ = value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value) { caseSensitive_ = value; }
  const String& ExcludedPath() const { return excludedPath_; }
  void SetExcludedPath(const String& value) { excludedPath_ = value; }
  const String& FileType() const { return fileType_; }
  void SetFileType(const String& value);
  int IDEPaths() const { return idePaths_; }
  void SetIDEPaths(int value) { idePaths_ = value; }
  bool IncludeSubDirs() const { return includeSubDirs_; }
  void SetIncludeSubDirs(bool value) { includeSubDirs_ = value; }
  TSourceLanguageKind LanguageMode() const { return languageMode_; }
  void SetLanguageMode(TSourceLanguageKind value) { languageMode_ = value; }
  int ProjectFiles() const { return projectFiles_; }
  void SetProjectFiles(int value) { projectFiles_ = value; }
  int ScanDelay() const { return scanDelay_; }
  void SetScanDelay(int value) { scanDelay_ = value < 0 ? 0 : (value > 1000 ? 1000 : value); }
  const String& SearchPath() const { return searchPath_; }
  void SetSearchPath(const String& value) { searchPath_ = value; }

  // The derived extensions, with their dots (".pas").
  const std::vector<String>& Extensions() const { return extensions_; }
  bool HasFileTypes() const { return !extensions_.empty(); }
  // The extension of the name (from the last '.' after the last '/') is in
  // the list, ignoring case.
  bool IsIndexedFile(StringView fileName) const;

 private:
  bool autoScan_ = false;
  bool autoScanWithDebugger_ = false;
  bool caseSensitive_ = false;
  String excludedPath_;
  String fileType_;
  int idePaths_ = 0;
  bool includeSubDirs_ = true;
  TSourceLanguageKind languageMode_ = TSourceLanguageKind::lanUndefined;
  int projectFiles_ = 0;
  int scanDelay_ = 10;
  String searchPath_;
  std::vector<String> extensions_;
};

// The parts of a ';'-separated list, each trimmed, empty ones dropped.
std::vector<String> SplitIndexerPathList(StringView text);

// "Plain text", "Pascal" or "C#".
String LanguageModeName(TSourceLanguageKind kind);

}  // namespace qor

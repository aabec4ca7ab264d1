// The two interfaces that keep the source indexer apart from the IDE and
// from the add-in's commands.
//
//   ISourceIndexerServices   what the indexer asks of its IDE host: file
//                            availability and texts, search paths by flags,
//                            the project files, its settings key, opening
//                            and positioning files, the identifier at the
//                            editor cursor. The indexer's IDE host window
//                            registers its implementation while it exists.
//   ISourceIndexerInterface  how the commands reach the indexer (show it,
//                            search, step through the matches). The indexer
//                            registers its implementation when it starts.
//
// Each has one process-wide registration. While nothing is registered the
// accessor creates a null implementation once, registers it and hands it
// out, so a caller never tests for absence: the null services answer false,
// '' or 0 and do nothing, but for FileAvailable and GetFileText, which look
// at the disk (a missing file is not available; reading a missing or
// unreadable file raises the text reader's file error). The null indexer
// interface answers IsNull true and does nothing; a command asking it says
// that the indexer is not there (see the command table).
//
// Search path flags: kIndexerPathProject (the active project's folder and
// its unit search path), kIndexerPathProjectGroup (the same for every
// project of the group), kIndexerPathLibrary (the IDE's library search
// path), kIndexerPathBrowsing (the IDE's browsing path). Project file modes:
// 0 none, 1 the active project's modules, 2 those of every project of the
// group, each project followed by its source file.
//
// Main thread only. FinalizeSourceIndexer (the library's end) clears both
// registrations.
#pragma once

#include <memory>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kSourceIndexerServicesGuid = u"{92F7F75A-DC45-47E9-BE57-865F2D7FB251}";
inline constexpr const Char* kSourceIndexerInterfaceGuid = u"{B4FE6FD3-5B1C-4D2C-A5B7-8E6B2672CE24}";

inline constexpr int kIndexerPathProject = 1;
inline constexpr int kIndexerPathProjectGroup = 2;
inline constexpr int kIndexerPathLibrary = 4;
inline constexpr int kIndexerPathBrowsing = 8;

inline constexpr int kIndexerProjectFilesNone = 0;
inline constexpr int kIndexerProjectFilesActive = 1;
inline constexpr int kIndexerProjectFilesGroup = 2;

// GetHostKind: 0 no host (the null services), 2 the IDE.
inline constexpr int kIndexerHostNone = 0;
inline constexpr int kIndexerHostIDE = 2;

class ISourceIndexerServices {
 public:
  virtual ~ISourceIndexerServices() = default;
  virtual bool IsHosted() = 0;
  virtual bool FileAvailable(const String& fileName) = 0;
  // The IDE's code editor has the focus afterwards.
  virtual bool FocusEditor() = 0;
  virtual void ShowIndexer() = 0;
  virtual void GetTopFileName(String& fileName) = 0;
  virtual void GetFileText(const String& fileName, String& text) = 0;
  // Adds the folders of the flags to target, without duplicates.
  virtual void GetSearchPaths(int flags, TStrings& target) = 0;
  virtual void GetProjectFiles(TStrings& strings, int mode) = 0;
  virtual void GetSettingsKey(String& key) = 0;
  virtual int GetHostKind() = 0;
  virtual void OpenFile(const String& fileName) = 0;
  // 0-based line and character index.
  virtual void GotoFilePos(const String& fileName, int line, int column) = 0;
  virtual void GetIdentifierAtCursor(String& identifier) = 0;
};

class ISourceIndexerInterface {
 public:
  virtual ~ISourceIndexerInterface() = default;
  virtual bool IsNull() = 0;
  virtual void GotoMatch(bool next) = 0;
  virtual void FindWordInFile() = 0;
  virtual void Search(const String& text) = 0;
  virtual void SearchInFile(const String& text) = 0;
  virtual void ShowIndexer(bool wordAtCursor) = 0;
};

class TNullIndexerServices final : public ISourceIndexerServices {
 public:
  bool IsHosted() override { return false; }
  // The file exists on disk.
  bool FileAvailable(const String& fileName) override;
  bool FocusEditor() override { return false; }
  void ShowIndexer() override {}
  void GetTopFileName(String& fileName) override { fileName.clear(); }
  // The file's text read from disk.
  void GetFileText(const String& fileName, String& text) override;
  void GetSearchPaths(int, TStrings&) override {}
  void GetProjectFiles(TStrings&, int) override {}
  void GetSettingsKey(String& key) override { key.clear(); }
  int GetHostKind() override { return kIndexerHostNone; }
  void OpenFile(const String&) override {}
  void GotoFilePos(const String&, int, int) override {}
  void GetIdentifierAtCursor(String& identifier) override { identifier.clear(); }
};

class TNullIndexerInterface final : public ISourceIndexerInterface {
 public:
  bool IsNull() override { return true; }
  void GotoMatch(bool) override {}
  void FindWordInFile() override {}
  void Search(const String&) override {}
  void SearchInFile(const String&) override {}
  void ShowIndexer(bool) override {}
};

// The registered services; a null one is made and registered when none is.
std::shared_ptr<ISourceIndexerServices> SourceIndexerServices();
// nullptr clears the registration.
void SetSourceIndexerServices(std::shared_ptr<ISourceIndexerServices> services);
std::shared_ptr<ISourceIndexerInterface> SourceIndexerInterface();
void SetSourceIndexerInterface(std::shared_ptr<ISourceIndexerInterface> indexer);
// Both registrations cleared.
void FinalizeSourceIndexer();

}  // namespace qor

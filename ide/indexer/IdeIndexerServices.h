// TIDEIndexerServices: the source indexer's services (SourceIndexerServices.h)
// answered by the IDE. The indexer's host window owns one and registers it
// while it exists.
//
//   FileAvailable          an open buffer of the file, else the file on disk
//   FocusEditor            brings the top edit view forward; whether the
//                          IDE's code editor has the focus then
//   ShowIndexer            the host window's show callback (nothing without)
//   GetFileText            the open buffer's text, else the file's
//   GetSearchPaths         the folders of the flags, the IDE's path variables
//                          expanded and relative entries taken against their
//                          project's folder, each once
//   GetProjectFiles        each project's module files followed by its
//                          source file, each once
//   GetSettingsKey         the settings base key + "\SourceIndexer\" + the
//                          IDE's key
//   GotoFilePos            opens the file and puts the caret at line and
//                          column, the line three lines below the view's top:
//                          the top line is max(line - 3, 0), so a caret in
//                          the first lines of the file never asks for a top
//                          line before the first
//   GetIdentifierAtCursor  the selection or the word at the caret when it is
//                          an identifier, else ''
//
// Main thread only.
#pragma once

#include <functional>

#include "ide/indexer/SourceIndexerServices.h"

namespace qor {

class TIDEIndexerServices final : public ISourceIndexerServices {
 public:
  explicit TIDEIndexerServices(std::function<void()> showIndexer = nullptr) : showIndexer_(std::move(showIndexer)) {}

  bool IsHosted() override { return true; }
  bool FileAvailable(const String& fileName) override;
  bool FocusEditor() override;
  void ShowIndexer() override;
  void GetTopFileName(String& fileName) override;
  void GetFileText(const String& fileName, String& text) override;
  void GetSearchPaths(int flags, TStrings& target) override;
  void GetProjectFiles(TStrings& strings, int mode) override;
  void GetSettingsKey(String& key) override;
  int GetHostKind() override { return kIndexerHostIDE; }
  void OpenFile(const String& fileName) override;
  void GotoFilePos(const String& fileName, int line, int column) override;
  void GetIdentifierAtCursor(String& identifier) override;

 private:
  std::function<void()> showIndexer_;
};

// The top line that keeps line three lines below the top: max(line - 3, 0).
int IndexerTopLine(int line);

// A letter or '_' first, then letters, digits and '_'.
bool IsIndexerIdentifier(StringView text);

}  // namespace qor

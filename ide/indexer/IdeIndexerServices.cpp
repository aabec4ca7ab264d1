/*
 * Answers the indexer's questions from the running IDE. The IDE is asked anew on each call and no
 * editor or project state is kept here, so an answer reflects what is open and active at that
 * moment. A file is looked for among the open edit buffers before the disk, so unsaved text wins
 * over the saved text. Folders and project files are collected from the active project or the
 * whole group and freed of duplicates in the caller's list.
 */
#include "ide/indexer/IdeIndexerServices.h"

#include <algorithm>
#include <vector>

#include "codemodel/cache/IDELibraryPaths.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/SettingsKey.h"
#include "foundation/text/TextFiles.h"
#include "ide/bridge/IdeVersion.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/views/EditorInterface.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

int IndexerTopLine(int line) { return std::max(line - 3, 0); }

// The empty test has to come first, since text[0] and begin() + 1 need at least one character.
// "_a1" passes; "1a" and "a.b" do not.
bool IsIndexerIdentifier(StringView text) {
  if (text.empty() || !(IsLetter(text[0]) || text[0] == u'_')) return false;
  return std::all_of(text.begin() + 1, text.end(), [](Char c) { return IsLetterOrDigit(c) || c == u'_'; });
}

bool TIDEIndexerServices::FileAvailable(const String& fileName) {
  return ToolsAPIUtils().FindEditBuffer(fileName) != nullptr || FileExists(fileName);
}

bool TIDEIndexerServices::FocusEditor() {
  TToolsAPIUtils& ide = ToolsAPIUtils();
  const auto view = ide.GetTopEditView();
  if (!view) return false;
  // Activating the view does not settle where the focus is, so the IDE is asked afterwards and the
  // answer can still be false.
  ide.ActivateEditView(view.get());
  return ide.EditorControlFocused();
}

void TIDEIndexerServices::ShowIndexer() {
  // Calling an empty std::function throws std::bad_function_call, so an object made without a
  // callback is tested for here.
  if (showIndexer_) showIndexer_();
}

void TIDEIndexerServices::GetTopFileName(String& fileName) { fileName = ToolsAPIUtils().GetTopBufferFileName(); }

void TIDEIndexerServices::GetFileText(const String& fileName, String& text) {
  if (const auto buffer = ToolsAPIUtils().FindEditBuffer(fileName)) {
    text = ToolsAPIUtils().ReadEditorText(*buffer);
    return;
  }
  LoadTextFile(fileName, text);
}

void TIDEIndexerServices::GetSearchPaths(int flags, TStrings& target) {
  TToolsAPIUtils& ide = ToolsAPIUtils();
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(kIdeVersionId, ide.GetActivePlatform()));
  const auto addProject = [&builder](IOTAProject* project) {
    // There may be no active project, and the lambda takes the null so that neither caller has to
    // test.
    if (project == nullptr) return;
    const String folder = ExtractFilePath(project->GetFileName());
    // The project's own folder goes in ahead of its search path, and then serves as the base for
    // that path's relative entries.
    builder.AddPaths(folder, String());
    builder.AddPaths(TToolsAPIUtils::GetProjectUnitSearchPath(project), folder);
  };
  // flags is a bit mask: 5 takes the active project, then the library path. The temporary
  // shared_ptr lives until the call ends, which keeps the raw pointer valid inside addProject.
  if ((flags & kIndexerPathProject) != 0) addProject(ide.GetActiveProject().get());
  if ((flags & kIndexerPathProjectGroup) != 0) {
    if (const auto group = ide.GetProjectGroup()) {
      for (int i = 0; i < group->GetProjectCount(); ++i) addProject(group->GetProject(i).get());
    }
  }
  if ((flags & kIndexerPathLibrary) != 0) builder.AddPaths(ide.GetIDELibraryPath(), String());
  if ((flags & kIndexerPathBrowsing) != 0) builder.AddPaths(ide.GetIDEBrowsingPath(), String());
  const TStringList& folders = builder.Directories();
  for (int i = 0; i < folders.Count(); ++i) {
    // The test is made against target as it grows, so folders the caller already had there are not
    // added again either.
    if (target.IndexOf(folders[i]) < 0) target.Add(folders[i]);
  }
}

void TIDEIndexerServices::GetProjectFiles(TStrings& strings, int mode) {
  // Mode 0 or an unknown mode leaves strings as it was, without even removing its duplicates.
  if (mode != kIndexerProjectFilesActive && mode != kIndexerProjectFilesGroup) return;
  TToolsAPIUtils& ide = ToolsAPIUtils();
  std::vector<std::shared_ptr<IOTAProject>> projects;
  if (mode == kIndexerProjectFilesActive) {
    // This may push a null pointer; the loop below skips it.
    projects.push_back(ide.GetActiveProject());
  } else if (const auto group = ide.GetProjectGroup()) {
    for (int i = 0; i < group->GetProjectCount(); ++i) projects.push_back(group->GetProject(i));
  }
  for (const auto& project : projects) {
    if (!project) continue;
    for (int i = 0; i < project->GetModuleCount(); ++i) {
      if (const auto module = project->GetModule(i)) strings.Add(module->GetFileName());
    }
    strings.Add(TToolsAPIUtils::GetProjectSourceFile(project.get()));
  }
  // Works on the whole list, so lines that were in strings before the call are covered too.
  RemoveDuplicateLines(strings);
}

void TIDEIndexerServices::GetSettingsKey(String& key) {
  key = SettingsBaseKey(kSettingsVersion) + u"\\SourceIndexer\\" + TToolsAPIUtils::GetIDEKey();
}

void TIDEIndexerServices::OpenFile(const String& fileName) { ToolsAPIUtils().OpenEditBuffer(fileName); }

void TIDEIndexerServices::GotoFilePos(const String& fileName, int line, int column) {
  // The editor object below is given no file name, so the caret is moved only once the file has
  // been opened.
  if (!ToolsAPIUtils().OpenEditBuffer(fileName)) return;
  TIDEEditorInterface editor;
  editor.GotoPosAndTop(IndexerTopLine(line), line, column);
}

void TIDEIndexerServices::GetIdentifierAtCursor(String& identifier) {
  // Cleared first, so that without a view, or with a selection such as "a + b", the caller does
  // not keep its old value.
  identifier.clear();
  const auto view = ToolsAPIUtils().GetTopEditView();
  if (!view) return;
  String text = ToolsAPIUtils().GetSelectedText(*view);
  if (IsIndexerIdentifier(text)) identifier = std::move(text);
}

}  // namespace qor

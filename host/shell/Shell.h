// The IDE's shell around the host's model: the edit window (EditWindow.h,
// shown, so among the screen's forms), the IDE's action list with the
// predefined actions an add-in looks up by name, the IDE's image list and
// main menu, and the native services (OtaNative.h) that hand them to the
// add-in:
//
//   SearchFindCommand, SearchFileFindCommand, actnQoFindLocalRefs,
//   actnQoFindRefs   record their runs
//   ViewToggleFormCommand
//                    records its run and switches the edit window between
//                    the code editor and the form designer
//
// Every run of a predefined action is recorded by name, whoever handles it
// and however it is started (RunAction, a menu item, a shortcut); an add-in
// takes an action over by setting its OnExecute.
//
// The main menu:
//
//   FileMenu "&File"      FileSaveItem "&Save", FileCloseItem "&Close"
//   SearchMenu "&Search"  the two find actions
//   ViewsMenu "&View"     ViewToggleFormItem (ViewToggleFormCommand), a line,
//                         ViewDesktopsMenu "Desktops" with
//                         DesktopSaveItem "Save Desktop...",
//                         DesktopDeleteItem "Delete..."
//   ToolsMenu "&Tools"    ToolsOptionsItem "&Options..."
//
// and the editor's popup menu (the edit window's EditorLocalMenu) holds the
// two reference searches, a line and ViewToggleFormCommand. A menu item of
// the shell without an action records its run in MenuRuns as its path.
//
// The shell also holds the IDE desktop's registrations (Desktop.h) and
// records the programs started through the process's program service
// instead of running them (Programs.h).
//
// Unloading an add-in: the shell registers a sweep with the host (see
// THost::AddLibrarySweep) that takes out of its action list, menus, edit
// window and desktop what belongs to the library: a component of a class the library
// defined, an action, menu item or control the shell did not make whose
// event handler is the library's code; on the shell's own objects such a
// handler is put back to the shell's own (none for most).
//
// Main thread only; an application (Forms.h) must exist.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "host/core/Host.h"
#include "host/shell/Desktop.h"
#include "host/shell/EditWindow.h"
#include "host/shell/Programs.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Menus.h"

namespace qor::host {

class THostShell {
 public:
  explicit THostShell(std::shared_ptr<THost> host);
  ~THostShell();
  THostShell(const THostShell&) = delete;
  THostShell& operator=(const THostShell&) = delete;

  TEditWindow& EditWindow() const { return *window_; }
  TActionList& Actions() const { return *actions_; }
  TMainMenu& MainMenu() const { return *menu_; }
  TCustomImageList& Images() const { return *images_; }
  // By name, ignoring case; nullptr when there is none.
  TCustomAction* FindAction(StringView name) const;
  // Executes the action: false when there is no such action, it is
  // disabled, or nothing handled it.
  [[nodiscard]] bool RunAction(StringView name);
  const std::vector<String>& ActionRuns() const { return runs_; }

  // The menu item at path: names or captions (without accelerator marks,
  // ignoring case) joined by '/', starting at a top-level item of the main
  // menu, or at the edit window's popup menu when the first name is
  // "EditorLocalMenu". Each submenu's OnPopup (and the popup menu's) runs
  // before its items are looked at. nullptr with why in error.
  TMenuItem* FindMenuItem(StringView path, String& error);
  // Clicks the item at path; false (why in error) when there is none, it is
  // hidden or disabled, or it opens a submenu.
  [[nodiscard]] bool RunMenu(StringView path, String& error);
  const std::vector<String>& MenuRuns() const { return menuRuns_; }

  // The IDE desktop's registrations (Desktop.h).
  THostDesktop& Desktop() { return desktop_; }
  // The programs started (Programs.h).
  THostPrograms& Programs() { return programs_; }

  // The sweep (see the header); answers what it took out.
  std::vector<String> DropLibrary(const THost::TFromLibrary& fromLibrary, const THost::TInLibrary& inLibrary);

 private:
  class TNative;
  friend class TNative;

  TCustomAction* AddAction(const char16_t* name, const char16_t* caption);
  TMenuItem* AddItem(TMenuItem& parent, const char16_t* name, const char16_t* caption, TBasicAction* action = nullptr);
  void SweepItems(TMenuItem& parent, const THost::TFromLibrary& fromLibrary, const std::set<TBasicAction*>& dropped,
                  std::vector<String>& found);

  std::shared_ptr<THost> host_;
  std::unique_ptr<TEditWindow> window_;
  std::unique_ptr<TActionList> actions_;
  std::unique_ptr<TImageList> images_;
  std::unique_ptr<TMainMenu> menu_;
  std::shared_ptr<TNative> native_;
  THostDesktop desktop_;
  THostPrograms programs_;
  int sweepId_ = -1;
  std::vector<String> runs_;
  std::vector<String> menuRuns_;
  // What the shell made itself, and the handlers it gave them.
  std::set<const TComponent*> own_;
  std::vector<std::pair<TCustomAction*, TNotifyEvent>> ownHandlers_;
};

}  // namespace qor::host

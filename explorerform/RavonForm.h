// The explorer's dockable host window: the IDE window (desktop section
// "RavonForm") that embeds the explorer form, follows the active module
// through a top-module observer, keeps the explorer's view state of each
// module on the module's cache entry, places itself when floating and
// stores the explorer's layout in the IDE desktop file.
//
// Creation (after loading, as OnCreate; CreateForm runs it, a form made with
// plain new on its first showing):
//   1. the dock host form of section "RavonForm" (the constructor);
//   2. the top-module observer, moved to the front of the tracker's list so
//      the host hears of a switch before any other observer; not tracking;
//   3. the observer's events: a module change refreshes the explorer; a
//      state change tells it whether the module has settled (a state above
//      msResultPending: up to date, no source or deleted); an edit's end
//      refreshes it and lets it apply the edit result; switching away
//      stores the module's view state, switching to a module restores it;
//   4. the explorer, embedded and shown; the host's popup menu is the
//      explorer's main popup;
//   5. the options observer, and OptionsChanged with every group but mcRefreshGUI;
//   6. PlaceFloating, and the window icon "QORICON32".
//
// Tracking runs only while the host is shown: SetTracking(true) enables the
// observer and refreshes the explorer for the current module. Activation,
// when the link has an edit synchronizer and no view of the explorer is
// scrolling: a module that is not up to date is parsed now and, when that
// succeeds, the explorer refreshed; then its contents pane shows again.
//
// Fonts: only the font group matters. With DefaultFont the host takes its
// parent's font; otherwise FontName (when not empty) and FontSize (when
// above 0). The explorer follows the host's font.
//
// Floating placement: a screen form whose component name is "TEditWindow"
// (ignoring case) gives its left, top and height, the host keeps its width;
// otherwise (0, 60), 281 wide and four fifths of the screen high.
//
// Desktop file: after the inherited values the explorer's "Layout", "Split"
// and "ContentsClosed" in the section "RavonForm", read only when the host
// is visible and has its explorer, written likewise.
//
// Destruction: the observer first; when the host is the global host form it
// leaves the IDE desktop and the global is cleared; the options observer
// is disabled; the explorer hidden and freed; then the inherited destroy
// handlers run, an exception of theirs swallowed so the IDE's shut-down
// goes on. The window messages 1024 and 1025 get the default handling only.
//
// Main thread only.
#pragma once

#include <memory>

#include "ide/bridge/DockableForm.h"
#include "ide/settings/RavonOptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TExplorerModuleState;
class TModuleInfo;
class TPopupMenu;
class TQoExplorerForm;
class TRavonOptionsObserver;
class TTopModuleObserver;

inline constexpr const Char* kRavonFormSection = u"RavonForm";
inline constexpr const Char* kRavonFloatingCaption = u"Qor Lumen";
inline constexpr const Char* kRavonDockedCaption = u"Qor";
// Every change group but mcRefreshGUI.
inline constexpr TRavonChanges kRavonFormChanges = [] {
  TRavonChanges changes = 0;
  for (int group = 0; group < kRavonChangeGroupCount; ++group) {
    if (group != mcRefreshGUI) changes |= ChangeBit(static_cast<TRavonChangeGroup>(group));
  }
  return changes;
}();
inline constexpr int kFloatingLeft = 0;
inline constexpr int kFloatingTop = 60;
inline constexpr int kFloatingWidth = 281;

class TRavonForm : public TIDEDockHostForm {
  QOR_PERSISTENT_CLASS(TRavonForm)

 public:
  // registerAsDesktop: the expert's switch, for leaving the desktop again.
  explicit TRavonForm(TComponent* owner, bool registerAsDesktop = false);
  ~TRavonForm() override;

  TQoExplorerForm* ExplorerForm() const { return explorer_; }
  TTopModuleObserver* Observer() const { return observer_.get(); }
  TRavonOptionsObserver* OptionsObserver() const { return optionsObserver_; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }

  void SetTracking(bool value);
  bool Tracking() const;
  void OptionsChanged(TRavonChanges changes);
  void PlaceFloating();
  void StoreModuleState();
  void RestoreModuleState();
  void FormActivate();

  void LoadWindowState(const TDesktopFile& desktop) override;
  void SaveWindowState(TDesktopFile& desktop, bool isProject) override;
  void WndProc(TMessage& message) override;

  // The entry's view state, made and handed to the entry when it has none.
  static TExplorerModuleState& ModuleStateOf(TModuleInfo& entry);

 protected:
  void DoCreate() override;
  void UpdateDockCaption() override;
  void DoShow() override;
  void DoHide() override;
  void DoEndDock() override;
  void DoUnDock() override;

 private:
  void FormCreate();
  void FormDestroy();

  bool registerAsDesktop_;
  TQoExplorerForm* explorer_ = nullptr;
  TRavonOptionsObserver* optionsObserver_ = nullptr;
  std::unique_ptr<TTopModuleObserver> observer_;
  TPopupMenu* popupMenu_ = nullptr;
};

}  // namespace qor

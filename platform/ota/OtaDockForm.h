// The IDE's dockable desktop forms, as its design-time package offers them
// to add-ins.
//
// TDockableForm is a form the IDE docks into its dock sites and keeps in its
// desktops: the desktop section (DeskSection, also the form's name by
// convention), automatic saving of its desktop state (AutoSave) and the mark
// that the state must be saved (SaveStateNecessary). It is docked while it
// has a dock site (HostDockSite), else it floats.
//
// The user's docking, as the IDE carries it out: ManualDock puts the form
// into the site and then calls DoEndDock; ManualFloat calls DoUnDock and
// takes the form out of its site. Neither goes through the form's virtual
// SetParent (the IDE's dock manager moves the window itself). ForceShow
// makes a docked form visible in its site; FocusWindow is the desktop's
// "give this window the focus". Both are counted for tests and the
// simulated IDE.
//
// TTabSet is the tab row of a tabbed dock host (the IDE names it
// "DockTab"): a control with one text per tab.
//
// Main thread only.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"

namespace qor {

class TTabSet : public TCustomControl {
  QOR_PERSISTENT_CLASS(TTabSet)

 public:
  explicit TTabSet(TComponent* owner);
  TStringList& Tabs() { return tabs_; }
  const TStringList& Tabs() const { return tabs_; }

 private:
  TStringList tabs_;
};

class TDockableForm : public TForm {
  QOR_PERSISTENT_CLASS(TDockableForm)

 public:
  explicit TDockableForm(TComponent* owner);

  const String& DeskSection() const { return deskSection_; }
  void SetDeskSection(const String& value) { deskSection_ = value; }
  bool AutoSave() const { return autoSave_; }
  void SetAutoSave(bool value) { autoSave_ = value; }
  bool SaveStateNecessary() const { return saveStateNecessary_; }
  void SetSaveStateNecessary(bool value) { saveStateNecessary_ = value; }

  TWinControl* HostDockSite() const { return dockSite_; }
  bool Floating() const { return dockSite_ == nullptr; }
  void ManualDock(TWinControl* site);
  void ManualFloat();

  void ForceShow();
  int ForceShowCount() const { return forceShown_; }
  void FocusWindow() { ++focused_; }
  int FocusWindowCount() const { return focused_; }

 protected:
  virtual void DoEndDock() {}
  virtual void DoUnDock() {}

 private:
  String deskSection_;
  bool autoSave_ = false;
  bool saveStateNecessary_ = false;
  TWinControl* dockSite_ = nullptr;
  int forceShown_ = 0;
  int focused_ = 0;
};

}  // namespace qor

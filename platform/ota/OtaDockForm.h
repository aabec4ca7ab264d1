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
// The desktop file. The IDE keeps its desktops in an ini file of sections
// (one per dockable window, named by its DeskSection) with named values;
// TDesktopFile is that file's content: values are text, section and value
// names are compared ignoring case, and Text / SetText give the file's text
// ("[Section]" lines followed by "Name=Value" lines, in the order written).
// Saving a desktop calls SaveWindowState of every registered dockable form
// (isProject: a project's desktop rather than the IDE's own); loading calls
// LoadWindowState. TDockableForm's own state is its bounds and visibility:
// "Left", "Top", "Width", "Height" and "Visible" ("1" / "0"); a value the
// file lacks keeps what the form has.
//
// TTabSet is the tab row of a tabbed dock host (the IDE names it
// "DockTab"): a control with one text per tab.
//
// Main thread only.
#pragma once

#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

class TDesktopFile {
 public:
  bool ValueExists(const String& section, const String& name) const;
  String ReadString(const String& section, const String& name, const String& defaultValue) const;
  // A text that is no decimal number reads as defaultValue.
  int ReadInteger(const String& section, const String& name, int defaultValue) const;
  bool ReadBool(const String& section, const String& name, bool defaultValue) const;
  void WriteString(const String& section, const String& name, const String& value);
  void WriteInteger(const String& section, const String& name, int value);
  void WriteBool(const String& section, const String& name, bool value);
  String Text() const;
  // Lines that are neither a section nor "Name=Value" are passed over.
  void SetText(const String& text);

 private:
  struct TValue {
    String Name;
    String Value;
  };
  struct TSection {
    String Name;
    std::vector<TValue> Values;
  };
  const TValue* Find(const String& section, const String& name) const;
  std::vector<TSection> sections_;
};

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

  // The desktop's loading and saving of this window (see the header).
  virtual void LoadWindowState(const TDesktopFile& desktop);
  virtual void SaveWindowState(TDesktopFile& desktop, bool isProject);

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

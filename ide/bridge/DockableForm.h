// The add-in's dockable tool windows and their registration with the IDE
// desktop.
//
// DockableWindows lists the four windows the expert registers (their form
// classes, desktop sections and the variables that hold them, the
// explorer's host window first); ExplorerHostForm is that first variable,
// which the explorer's command shows.
//
// TIDEDockableForm: the desktop section (the class's DeskSectionName)
// becomes the form's name; its desktop state is saved automatically and
// marked as needing a save at creation and at destruction. Loaded sets the
// font Tahoma 8. Every change of its docking state (DoEndDock, DoUnDock,
// SetParent) calls UpdateDockCaption at once and once more 100 ms later,
// when docking has settled (one owned one-shot timer, also started at
// creation); nothing is called while the form is being destroyed.
// UpdateDockCaption does nothing here: a window sets a long caption when
// floating and a short one when docked through SetDockCaption, which also
// renames its tab in a tabbed dock host (the host form's "DockTab" tab set,
// the first tab whose text is the old caption, compared case-sensitively;
// nothing without such a host, control or tab).
//
// TIDEDockHostForm hosts another form that fills it (HostForm) and answers
// no shortcut itself: the hosted form keeps its own shortcuts and actions.
//
// Desktop registration. RegisterDesktopForm and UnregisterDesktopForm do
// nothing while "RegisterAsDesktop" is off, and skip a hook the IDE does not
// offer. UnregisterDesktopForm also takes the form class registration out
// again (so that a desktop loaded after the add-in has gone never makes a
// window of it), when the IDE offers that hook.
//
// Main thread only; the caption timer needs the timer pool.
#pragma once

#include <memory>
#include <vector>

#include "platform/ota/OtaDockForm.h"

namespace qor {

class TCustomForm;
class TOneShotTimer;

// The four dockable windows' variables and desktop section names.
struct TDockableWindow {
  const Char* className;
  const Char* section;
  TCustomForm** variable;
};
const std::vector<TDockableWindow>& DockableWindows();

// The explorer host window's variable (its desktop field "RavonForm").
TCustomForm*& ExplorerHostForm();
// The event handler analysis window's variable ("QoEventInfoForm").
TCustomForm*& EventInfoHostForm();

inline constexpr std::uint32_t kDockCaptionDelayMs = 100;

class TIDEDockableForm : public TDockableForm {
  QOR_PERSISTENT_CLASS(TIDEDockableForm)

 public:
  // section: the desktop section name (also the form's Name).
  TIDEDockableForm(TComponent* owner, const String& section);
  ~TIDEDockableForm() override;

  void Loaded() override;
  void SetParent(TWinControl* parent) override;

  // Floating: shows the form; docked: forces it visible in its site and
  // gives it the focus. Activate does the same.
  void ShowDockable();
  void Activate() { ShowDockable(); }

  void SetDockCaption(const String& caption);
  void RenameDockTab(const String& oldCaption, const String& newCaption);

 protected:
  void DoEndDock() override;
  void DoUnDock() override;
  virtual void UpdateDockCaption() {}
  void DockStateChanged();

 private:
  std::unique_ptr<TOneShotTimer> captionTimer_;
};

class TIDEDockHostForm : public TIDEDockableForm {
  QOR_PERSISTENT_CLASS(TIDEDockHostForm)

 public:
  using TIDEDockableForm::TIDEDockableForm;
  bool IsShortCut(TWord key, TShiftState shift) override;
  // Puts form into this one, filling it, and shows it.
  void HostForm(TCustomForm& form);
};

// The registrations; registerAsDesktop is the expert's "RegisterAsDesktop".
void RegisterDesktopForm(bool registerAsDesktop, const String& className, void* variable, const String& name);
void UnregisterDesktopForm(bool registerAsDesktop, const String& className, void* variable);

}  // namespace qor

#include "ide/bridge/DockableForm.h"

#include "foundation/core/Timers.h"
#include "platform/ota/OtaDesktop.h"

namespace qor {

namespace {

TCustomForm* g_explorerForm = nullptr;
TCustomForm* g_sourceIndexerForm = nullptr;
TCustomForm* g_eventInfoForm = nullptr;
TCustomForm* g_liveDocumentationForm = nullptr;

}  // namespace

TCustomForm*& ExplorerHostForm() { return g_explorerForm; }
TCustomForm*& EventInfoHostForm() { return g_eventInfoForm; }

// The table holds the addresses of the variables, not their values, so a window created later is
// seen through the same entries.
const std::vector<TDockableWindow>& DockableWindows() {
  static const std::vector<TDockableWindow> windows = {
      {u"TRavonForm", u"RavonForm", &g_explorerForm},
      {u"TQorSourceIndexerForm", u"QorSourceIndexerForm", &g_sourceIndexerForm},
      {u"TQoEventInfoForm", u"QoEventInfoForm", &g_eventInfoForm},
      {u"TQorLiveDocumentationForm", u"QorLiveDocumentationForm", &g_liveDocumentationForm},
  };
  return windows;
}

TIDEDockableForm::TIDEDockableForm(TComponent* owner, const String& section) : TDockableForm(owner) {
  SetDeskSection(section);
  SetName(section);
  SetAutoSave(true);
  SetSaveStateNecessary(true);
  captionTimer_ = std::make_unique<TOneShotTimer>(nullptr);
  captionTimer_->SetInterval(kDockCaptionDelayMs);
  // Called directly in this constructor, UpdateDockCaption would reach this class's empty version,
  // since the derived part is not built yet. The timer calls it later and gets the override.
  captionTimer_->OnTimer = [this](TObject*) { UpdateDockCaption(); };
  captionTimer_->SetEnabled(true);
}

TIDEDockableForm::~TIDEDockableForm() {
  // From here on a change of the docking state calls nothing.
  Destroying();
  SetSaveStateNecessary(true);
  captionTimer_.reset();
}

void TIDEDockableForm::Loaded() {
  TDockableForm::Loaded();
  SetFontName(u"Tahoma");
  SetFontSize(8);
}

void TIDEDockableForm::SetParent(TWinControl* parent) {
  TDockableForm::SetParent(parent);
  DockStateChanged();
}

void TIDEDockableForm::DoEndDock() {
  TDockableForm::DoEndDock();
  DockStateChanged();
}

void TIDEDockableForm::DoUnDock() {
  TDockableForm::DoUnDock();
  DockStateChanged();
}

void TIDEDockableForm::DockStateChanged() {
  // The timer is null early in the constructor and after the destructor's reset, and a docking
  // change can arrive at both times.
  if ((ComponentState() & csDestroying) || !captionTimer_) return;
  captionTimer_->SetEnabled(true);
  UpdateDockCaption();
}

void TIDEDockableForm::ShowDockable() {
  if (Floating()) {
    Show();
  } else {
    ForceShow();
    FocusWindow();
  }
}

void TIDEDockableForm::SetDockCaption(const String& caption) {
  if (caption == Caption()) return;
  // The tab is found by its old text, so that must be saved before the caption changes.
  const String old = Caption();
  SetCaption(caption);
  RenameDockTab(old, caption);
}

void TIDEDockableForm::RenameDockTab(const String& oldCaption, const String& newCaption) {
  // The walk goes up to the nearest form above this window; without a parent it ends at once.
  TWinControl* host = Parent();
  while (host && !dynamic_cast<TCustomForm*>(host)) host = host->Parent();
  if (!host) return;
  auto* tabs = dynamic_cast<TTabSet*>(host->FindChildControl(u"DockTab"));
  if (!tabs) return;
  for (int i = 0; i < tabs->Tabs().Count(); ++i) {
    if (tabs->Tabs()[i] == oldCaption) {
      tabs->Tabs().Put(i, newCaption);
      return;
    }
  }
}

bool TIDEDockHostForm::IsShortCut(TWord /*key*/, TShiftState /*shift*/) { return false; }

void TIDEDockHostForm::HostForm(TCustomForm& form) {
  form.SetParent(this);
  form.SetAlign(TAlign::alClient);
  form.Show();
}

void RegisterDesktopForm(bool registerAsDesktop, const String& className, void* variable, const String& name) {
  if (!registerAsDesktop) return;
  const TDesktopHooks hooks = DesktopHooks();
  if (hooks.RegisterFieldAddress) hooks.RegisterFieldAddress(name, variable);
  if (hooks.RegisterDesktopFormClass) hooks.RegisterDesktopFormClass(className, name, name);
}

// The variable and class name are the keys here, so they and the flag must be those given at
// registration.
void UnregisterDesktopForm(bool registerAsDesktop, const String& className, void* variable) {
  if (!registerAsDesktop) return;
  const TDesktopHooks hooks = DesktopHooks();
  if (hooks.UnregisterFieldAddress) hooks.UnregisterFieldAddress(variable);
  if (hooks.UnregisterDesktopFormClass) hooks.UnregisterDesktopFormClass(className);
}

}  // namespace qor

#include "platform/ota/OtaDockForm.h"

namespace qor {

TTabSet::TTabSet(TComponent* owner) : TCustomControl(owner) {}

TDockableForm::TDockableForm(TComponent* owner) : TForm(owner) {}

void TDockableForm::ManualDock(TWinControl* site) {
  if (!site || site == dockSite_) return;
  dockSite_ = site;
  TControl::SetParent(site);
  DoEndDock();
}

void TDockableForm::ManualFloat() {
  if (!dockSite_) return;
  DoUnDock();
  dockSite_ = nullptr;
  TControl::SetParent(nullptr);
}

void TDockableForm::ForceShow() {
  ++forceShown_;
  Show();
}

}  // namespace qor

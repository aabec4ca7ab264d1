/*
 * Records the form variables and form classes announced through the global desktop hooks, and
 * saves or loads the window state of the dockable forms those variables point at. The constructor
 * installs the hooks and the destructor clears them. Drop forgets what belongs to a library and
 * reports it.
 */
#include "host/shell/Desktop.h"

#include <algorithm>

#include "platform/ota/OtaDesktop.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor::host {

THostDesktop::THostDesktop() {
  SetFieldHooksOffered(true);
  DesktopHooks().RegisterDesktopFormClass = [this](const String& className, const String& section, const String& name) {
    classes_.push_back({className, section, name});
  };
  DesktopHooks().UnregisterDesktopFormClass = [this](const String& className) {
    std::erase_if(classes_, [&](const TFormClass& formClass) { return SameText(formClass.ClassName, className); });
  };
}

// The hooks capture this, so they must not stay installed after the object is gone.
THostDesktop::~THostDesktop() { DesktopHooks() = TDesktopHooks(); }

void THostDesktop::SetFieldHooksOffered(bool offered) {
  TDesktopHooks& hooks = DesktopHooks();
  // Fields registered earlier stay in fields_ and are still saved and loaded.
  if (!offered) {
    hooks.RegisterFieldAddress = nullptr;
    hooks.UnregisterFieldAddress = nullptr;
    return;
  }
  hooks.RegisterFieldAddress = [this](const String& name, void* address) {
    if (address) fields_.push_back({name, address});
  };
  hooks.UnregisterFieldAddress = [this](void* address) {
    std::erase_if(fields_, [address](const TField& field) { return field.Address == address; });
  };
}

namespace {

TDockableForm* FormOf(const THostDesktop::TField& field) {
  // Address is that of the form variable, not of the form, so the current form is read each time;
  // a null variable gives nullptr.
  auto* const* variable = static_cast<TCustomForm* const*>(field.Address);
  return variable ? dynamic_cast<TDockableForm*>(*variable) : nullptr;
}

}  // namespace

void THostDesktop::SaveDesktop(TDesktopFile& desktop, bool isProject) const {
  // A copy, in case a form's code registers or unregisters fields during the loop.
  const std::vector<TField> fields = fields_;
  for (const TField& field : fields) {
    if (TDockableForm* form = FormOf(field)) form->SaveWindowState(desktop, isProject);
  }
}

void THostDesktop::LoadDesktop(const TDesktopFile& desktop) const {
  const std::vector<TField> fields = fields_;
  for (const TField& field : fields) {
    if (TDockableForm* form = FormOf(field)) form->LoadWindowState(desktop);
  }
}

std::vector<String> THostDesktop::Drop(const THost::TInLibrary& inLibrary) {
  std::vector<String> dropped;
  std::vector<String> names;
  // Names are collected before the fields go, because classes carry no address and are matched by
  // name, ignoring case: dropping field Form1 also drops a class entry named FORM1.
  for (const TField& field : fields_) {
    if (inLibrary(field.Address)) {
      names.push_back(field.Name);
      dropped.push_back(u"desktop field " + field.Name);
    }
  }
  std::erase_if(fields_, [&](const TField& field) { return inLibrary(field.Address); });
  std::erase_if(classes_, [&](const TFormClass& formClass) {
    for (const String& name : names) {
      if (SameText(name, formClass.Name)) {
        dropped.push_back(u"desktop form class " + formClass.Name);
        return true;
      }
    }
    return false;
  });
  return dropped;
}

}  // namespace qor::host

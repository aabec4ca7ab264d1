// The IDE desktop's registrations of dockable windows: while it exists it
// fills the process's desktop hooks (OtaDesktop.h) and records what is
// registered through them, in order (UnregisterDesktopFormClass forgets a
// form class again). An IDE without the field-address hooks
// is simulated by SetFieldHooksOffered(false): those two slots are empty.
//
// Desktop files: SaveDesktop hands the file to SaveWindowState of every
// dockable form that a registered variable holds (a variable holds a
// TCustomForm*; an empty one or a form that is not dockable is passed
// over), in registration order; LoadDesktop does the same with
// LoadWindowState.
//
// Unloading an add-in: Drop forgets the variables that lie in the library's
// image, and the form classes registered under the same names.
//
// Main thread only; one at a time.
#pragma once

#include <vector>

#include "host/core/Host.h"
#include "platform/ota/OtaDockForm.h"
#include "platform/rtl/text/String.h"

namespace qor::host {

class THostDesktop {
 public:
  THostDesktop();
  // Empties the hooks again.
  ~THostDesktop();
  THostDesktop(const THostDesktop&) = delete;
  THostDesktop& operator=(const THostDesktop&) = delete;

  void SetFieldHooksOffered(bool offered);

  struct TField {
    String Name;
    void* Address = nullptr;
  };
  struct TFormClass {
    String ClassName;
    String Section;
    String Name;
  };
  const std::vector<TField>& Fields() const { return fields_; }
  const std::vector<TFormClass>& FormClasses() const { return classes_; }

  void SaveDesktop(TDesktopFile& desktop, bool isProject) const;
  void LoadDesktop(const TDesktopFile& desktop) const;

  // Answers "desktop field NAME" and "desktop form class NAME" for what it
  // forgot.
  std::vector<String> Drop(const THost::TInLibrary& inLibrary);

 private:
  std::vector<TField> fields_;
  std::vector<TFormClass> classes_;
};

}  // namespace qor::host

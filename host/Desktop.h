// The IDE desktop's registrations of dockable windows: while it exists it
// fills the process's desktop hooks (OtaDesktop.h) and records what is
// registered through them, in order (UnregisterDesktopFormClass forgets a
// form class again). An IDE without the field-address hooks
// is simulated by SetFieldHooksOffered(false): those two slots are empty.
//
// Unloading an add-in: Drop forgets the variables that lie in the library's
// image, and the form classes registered under the same names.
//
// Main thread only; one at a time.
#pragma once

#include <vector>

#include "host/Host.h"
#include "platform/rtl/String.h"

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

  // Answers "desktop field NAME" and "desktop form class NAME" for what it
  // forgot.
  std::vector<String> Drop(const THost::TInLibrary& inLibrary);

 private:
  std::vector<TField> fields_;
  std::vector<TFormClass> classes_;
};

}  // namespace qor::host

// The designer interface (editing/EditorInterfaces.h) over the IDE's form
// designer (platform/ota/OtaDesigner.h).
//
// TIDEDesignerInterface finds the designer through GetFormEditor (none
// here: the module link's subclass hands out its module's form editor) and
// keeps it from AttachDesigner to ReleaseDesigner. Without a designer or a
// root every question answers "no" (0, false, '').
//
//   Capabilities      63: selecting, deleting and renaming components,
//                     renaming event handlers and the designed class
//   RenameRoot        the root component takes the new class name without
//                     its class prefix (a "T" before an upper-case letter
//                     or '_'); a name without the prefix is taken as it is
//                     ("Tree" names the form "Tree")
//   GetEventAssignments
//                     the root and every component it owns, recursively:
//                     each published event whose handler belongs to the
//                     root, as (component path, event, handler); the path
//                     joins the owners' names below the root with "."
//   ShowNonVisualComponents
//                     shows or hides the form's "TContainer" child windows;
//                     EQoToolsException kOnlyForForms for a root that is
//                     not a form
//
// Main thread only.
#pragma once

#include <memory>

#include "editing/views/EditorInterfaces.h"
#include "platform/ota/OtaDesigner.h"

namespace qor {

inline constexpr const Char* kOnlyForForms = u"This function is only available for forms";
inline constexpr int kAllDesignerCapabilities = 63;

class TIDEDesignerInterface : public TDesignerInterface {
 public:
  TComponent* Root() override;
  void Modified() override;
  void AttachDesigner() override { designer_ = FindFormDesigner(); }
  int Capabilities() override { return kAllDesignerCapabilities; }
  // 2 for a windowed root of that class (ignoring case), 1 for another
  // component, 0 otherwise.
  int DesignedClassKind(const String& className) override;
  // The designed class's methods of its published part (the default
  // section and published ones) that are not class methods: the methods
  // an event can be wired to.
  void GetMethodNames(TCodeItem* classItem, TStrings& strings) override;
  // 2 for a control of the field's name on the form, 1 for another
  // component, 0 when the field is none (or a class field, or of another
  // class than the root's).
  int ComponentFieldKind(TCodeItem* fieldItem) override;
  void GetOnCreateHandler(String& name) override;
  void GetOnDestroyHandler(String& name) override;
  [[nodiscard]] bool GetEventAssignments(const String& className, const String& handlerName,
                                         TEventInfoList& list) override;
  void GetSelectedComponents(std::vector<TComponent*>& list) override;
  // A method (not a class method) of the root's class that the designer
  // knows as a method.
  bool IsEventHandler(TCodeItem* methodItem) override;
  bool IsActive() override { return GetFormDesigner() != nullptr; }
  void ReleaseDesigner() override { designer_.reset(); }
  [[nodiscard]] bool RenameRoot(const String& className, const String& newClassName) override;
  [[nodiscard]] bool RenameComponent(const String& className, const String& oldName, const String& newName) override;
  [[nodiscard]] bool RenameEventHandler(const String& className, const String& oldName, const String& newName) override;
  void GetRootClassName(String& name) override;
  // Deletes the form editor's component of that name when the root's type
  // is className; the deletion's result.
  [[nodiscard]] bool DeleteComponent(const String& className, const String& componentName) override;
  // The IDE's top edit window shows this designer's form page.
  bool CanSelectInDesigner() override;
  bool CanShowNonVisual() override { return true; }
  // The component of that name (or the root by its name) selected alone;
  // the root when nothing matches.
  void SelectComponent(const String& className, const String& componentName) override;
  void ClearSelection() override;
  void ShowNonVisualComponents(bool show) override;

  // The cached designer, else FindFormDesigner.
  virtual std::shared_ptr<IDesigner> GetFormDesigner();
  virtual std::shared_ptr<IOTAFormEditor> GetFormEditor() { return nullptr; }
  // The form editor's native designer; nullptr at any missing step.
  virtual std::shared_ptr<IDesigner> FindFormDesigner();

 private:
  // The root when its class is className (ignoring case).
  TComponent* RootOfClass(const String& className);
  String RootHandler(StringView eventName);

  std::shared_ptr<IDesigner> designer_;
};

}  // namespace qor

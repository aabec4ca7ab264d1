// The form designer of a form unit, as the IDE's native form editor hands it
// out (INTAFormEditor::GetFormDesigner).
//
// The designed form is made of the widget layer's real components: the root
// is a form (a TCustomForm whose ClassName is the designed class, "TForm1"),
// the controls on it are TControl (windowed ones TWinControl) and the
// non-visual components plain TComponent, each answering its designed class
// by ClassName. The root owns every component but those inside a frame,
// which the frame owns. Each non-visual component the root owns has a small
// child window of the form whose ClassName is "TContainer" (the icon the
// designer shows for it); showing or hiding them is the caller's business.
//
// An add-in renames a component by SetName on it (and then calls Modified);
// it never frees one itself: DeleteComponent does.
//
//   GetEvents        the component's assigned published events, in the order
//                    the form file gives them: the property name, the object
//                    whose method is assigned (the root for the form's own
//                    handlers) and the method's name
//   GetSelections    the selected components, in selection order
//   SelectComponent  selects one component alone; nullptr empties the
//                    selection; a component of another form is ignored
//   MethodExists     a method of that name (ignoring case) exists in the
//                    designed class
//   RenameMethod     renames the method and every event that names it; does
//                    nothing when there is no method oldName or newName is
//                    taken by another method
//   DeleteComponent  frees the component (and the controls it holds); false
//                    for the root or a component not on this form
//   Modified         tells the designer that its form was changed
//   KeyDown          a key pressed in the designer (the arrows move the
//                    selection)
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/ota/OtaModules.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

struct TDesignerEvent {
  String Name;  // "OnClick"
  TComponent* Object = nullptr;
  String MethodName;  // "Button1Click"
};

class IDesigner {
 public:
  virtual ~IDesigner();
  virtual TComponent* GetRoot() = 0;
  virtual std::vector<TDesignerEvent> GetEvents(TComponent* component) = 0;
  virtual void GetSelections(std::vector<TComponent*>& list) = 0;
  virtual void SelectComponent(TComponent* component) = 0;
  virtual bool MethodExists(const String& name) = 0;
  virtual void RenameMethod(const String& oldName, const String& newName) = 0;
  virtual bool DeleteComponent(TComponent* component) = 0;
  virtual void Modified() = 0;
  virtual void KeyDown(TWord key, TShiftState shift) = 0;
};

// The form editor of the IDE's native side: its designer, nullptr once the
// form is closed.
class INTAFormEditor : public virtual IOTAFormEditor {
 public:
  virtual std::shared_ptr<IDesigner> GetFormDesigner() = 0;
};

}  // namespace qor

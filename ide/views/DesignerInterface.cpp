/*
 * Answers the add-in's questions about the form in the IDE's form designer and changes that form.
 * Most methods go through the native designer from GetFormDesigner and its root component, while
 * deleting and selecting go through the form editor from GetFormEditor. The renaming and deleting
 * methods first compare the class name they are given with the root's class, ignoring case, and
 * answer false for another form. Each rename ends with Modified on the designer, which is reached
 * only when the change itself raised nothing.
 */
#include "ide/views/DesignerInterface.h"

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/QoExceptions.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

// A designer found by the lookup is not kept: without AttachDesigner each call searches again, and
// two calls may get different answers.
std::shared_ptr<IDesigner> TIDEDesignerInterface::GetFormDesigner() {
  return designer_ ? designer_ : FindFormDesigner();
}

std::shared_ptr<IDesigner> TIDEDesignerInterface::FindFormDesigner() {
  const auto native = Supports<INTAFormEditor>(GetFormEditor());
  return native ? native->GetFormDesigner() : nullptr;
}

TComponent* TIDEDesignerInterface::Root() {
  const auto designer = GetFormDesigner();
  return designer ? designer->GetRoot() : nullptr;
}

void TIDEDesignerInterface::Modified() {
  if (const auto designer = GetFormDesigner()) designer->Modified();
}

TComponent* TIDEDesignerInterface::RootOfClass(const String& className) {
  TComponent* root = Root();
  return root && SameText(root->ClassName(), className) ? root : nullptr;
}

// An exception while the root is asked counts as "not the designed class" and does not reach the
// caller.
int TIDEDesignerInterface::DesignedClassKind(const String& className) {
  try {
    TComponent* root = RootOfClass(className);
    if (!root) return 0;
    return dynamic_cast<TWinControl*>(root) ? 2 : 1;
  } catch (const std::exception&) {
    return 0;
  }
}

// Adds to what strings already holds; nothing is cleared first.
void TIDEDesignerInterface::GetMethodNames(TCodeItem* classItem, TStrings& strings) {
  if (!classItem || !IsDesignedClass(String(classItem->Name()))) return;
  for (int i = 0; i < classItem->GetChildCount(); ++i) {
    const auto* method = dynamic_cast<const TMethodItem*>(classItem->GetChild(i));
    // The designer can wire only the methods of the published part.
    const bool published = method && (method->Visibility() == scDefault || method->Visibility() == scPublished);
    if (published && method->Kind() == ckMethod && !method->IsClassMethod()) strings.Add(String(method->Name()));
  }
}

int TIDEDesignerInterface::ComponentFieldKind(TCodeItem* fieldItem) {
  const auto* field = dynamic_cast<const TFieldItem*>(fieldItem);
  if (!field || field->FieldKind() == fkStatic) return 0;
  TComponent* root = Root();
  // A field of another class may bear the name of a component on this form, so its owner is
  // compared before the component is looked up by name alone.
  if (!root || !SameText(field->GetOwnerName(), root->ClassName())) return 0;
  TComponent* component = root->FindComponent(field->Name());
  if (!component) return 0;
  return dynamic_cast<TControl*>(component) ? 2 : 1;
}

String TIDEDesignerInterface::RootHandler(StringView eventName) {
  const auto designer = GetFormDesigner();
  TComponent* root = designer ? designer->GetRoot() : nullptr;
  if (!root) return String();
  for (const TDesignerEvent& event : designer->GetEvents(root)) {
    // A handler that belongs to another object than the root is passed over, even when the event's
    // name fits.
    if (SameText(event.Name, eventName) && event.Object == root) return event.MethodName;
  }
  return String();
}

void TIDEDesignerInterface::GetOnCreateHandler(String& name) { name = RootHandler(u"OnCreate"); }

void TIDEDesignerInterface::GetOnDestroyHandler(String& name) { name = RootHandler(u"OnDestroy"); }

// className plays no part. An empty handlerName asks for all handlers; a name the designer does
// not know answers false. True means only that the components were searched, and the list may
// still be empty.
bool TIDEDesignerInterface::GetEventAssignments(const String& /*className*/, const String& handlerName,
                                                TEventInfoList& list) {
  const auto designer = GetFormDesigner();
  TComponent* root = designer ? designer->GetRoot() : nullptr;
  if (!root) return false;
  if (!handlerName.empty() && !designer->MethodExists(handlerName)) return false;
  // The owners' names below the root, then the component's own.
  const auto pathOf = [root](const TComponent* component) {
    String path = component == root ? String() : component->Name();
    // Button1 owned by Frame1, which the root owns, gives "Frame1.Button1"; a component owned by
    // the root itself gives just its name.
    for (const TComponent* owner = component->Owner(); owner && owner != root && owner->Owner(); owner = owner->Owner())
      path = owner->Name() + u"." + path;
    return path;
  };
  // The lambda gets itself as a parameter because it cannot name itself. A component's own events
  // are listed before those of the components it owns.
  const auto visit = [&](const auto& self, TComponent* component) -> void {
    for (const TDesignerEvent& event : designer->GetEvents(component)) {
      if (event.Object != root) continue;
      if (handlerName.empty() || SameText(handlerName, event.MethodName))
        list.Add(pathOf(component), event.Name, event.MethodName);
    }
    for (int i = 0; i < component->ComponentCount(); ++i) self(self, component->Components(i));
  };
  visit(visit, root);
  return true;
}

void TIDEDesignerInterface::GetSelectedComponents(std::vector<TComponent*>& list) {
  if (const auto designer = GetFormDesigner()) designer->GetSelections(list);
}

// The designer looks a method up by name only, so the owner's class is compared too; otherwise a
// method of the same name in another class would pass.
bool TIDEDesignerInterface::IsEventHandler(TCodeItem* methodItem) {
  const auto* method = dynamic_cast<const TMethodItem*>(methodItem);
  if (!method || method->IsClassMethod()) return false;
  const auto designer = GetFormDesigner();
  TComponent* root = designer ? designer->GetRoot() : nullptr;
  return root && SameText(method->GetOwnerName(), root->ClassName()) && designer->MethodExists(String(method->Name()));
}

bool TIDEDesignerInterface::RenameRoot(const String& className, const String& newClassName) {
  const auto designer = GetFormDesigner();
  TComponent* root = RootOfClass(className);
  if (!designer || !root) return false;
  // Only the class prefix goes: "TMainForm" names the form "MainForm",
  // while "Tree" or "Window" (no prefix) are taken as they are.
  const bool prefixed =
      newClassName.size() > 1 && newClassName[0] == u'T' && (IsUpper(newClassName[1]) || newClassName[1] == u'_');
  // The underscore counts like a capital: "T_Main" names the form "_Main". A lone "T" has nothing
  // behind the prefix and is kept.
  root->SetName(prefixed ? newClassName.substr(1) : newClassName);
  designer->Modified();
  return true;
}

bool TIDEDesignerInterface::RenameComponent(const String& className, const String& oldName, const String& newName) {
  const auto designer = GetFormDesigner();
  TComponent* root = RootOfClass(className);
  TComponent* component = root ? root->FindComponent(oldName) : nullptr;
  if (!designer || !component) return false;
  component->SetName(newName);
  designer->Modified();
  return true;
}

bool TIDEDesignerInterface::RenameEventHandler(const String& className, const String& oldName, const String& newName) {
  const auto designer = GetFormDesigner();
  if (!designer || !RootOfClass(className) || !designer->MethodExists(oldName)) return false;
  designer->RenameMethod(oldName, newName);
  designer->Modified();
  return true;
}

void TIDEDesignerInterface::GetRootClassName(String& name) {
  TComponent* root = Root();
  name = root ? root->ClassName() : String();
}

// Works without an attached designer, since only the form editor is asked.
bool TIDEDesignerInterface::DeleteComponent(const String& className, const String& componentName) {
  const auto editor = GetFormEditor();
  const auto root = editor ? editor->GetRootComponent() : nullptr;
  if (!root || !SameText(root->GetComponentType(), className)) return false;
  const auto component = editor->FindComponent(componentName);
  return component && component->Delete();
}

bool TIDEDesignerInterface::CanSelectInDesigner() {
  TCustomForm* window = ToolsAPIUtils().GetTopEditWindowForm();
  return window && IsActive() && ToolsAPIUtils().GetEditWindowPageKind(window) == epkFormDesigner;
}

void TIDEDesignerInterface::SelectComponent(const String& className, const String& componentName) {
  const auto editor = GetFormEditor();
  const auto root = editor ? editor->GetRootComponent() : nullptr;
  if (!root) return;
  std::shared_ptr<IOTAComponent> component;
  // The root is tried by its own name before the form editor searches. Another class or an unknown
  // name leaves component null, and the root is selected instead.
  if (!componentName.empty() && SameText(root->GetComponentType(), className)) {
    component = SameText(componentName, root->GetComponentName()) ? root : editor->FindComponent(componentName);
  }
  (component ? component : root)->Select(false);
}

// Clearing means selecting the root alone; without a form editor nothing happens.
void TIDEDesignerInterface::ClearSelection() {
  const auto editor = GetFormEditor();
  if (const auto root = editor ? editor->GetRootComponent() : nullptr) root->Select(false);
}

void TIDEDesignerInterface::ShowNonVisualComponents(bool show) {
  // A missing designer gives a null root, which fails the cast as well, so that case raises the
  // same exception.
  auto* form = dynamic_cast<TCustomForm*>(Root());
  if (!form) throw EQoToolsException(kOnlyForForms);
  for (int i = 0; i < form->ControlCount(); ++i) {
    TControl* child = form->Controls(i);
    if (child->ClassName() == u"TContainer") child->SetVisible(show);
  }
}

}  // namespace qor

/*
 * Answers designer questions about a module from its design information, which is fetched through
 * the getter again for each question, so nothing is cached between calls. The class name is
 * matched first; then a cast to TDotNetDesignInfo picks the source of the answer: the name lists
 * in the information, or the kind and visibility of the code items.
 */
#include "ide/views/TextDesigner.h"

#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/ModuleItem.h"
#include "ide/views/DesignInfoExtractors.h"

namespace qor {

TModuleDesignInfo* TTextDesignerInterface::DesignInfo() {
  TModuleItem* module = getter_ ? getter_() : nullptr;
  return module ? module->DesignInfo() : nullptr;
}

bool TTextDesignerInterface::IsDotNetDesigner() { return dynamic_cast<TDotNetDesignInfo*>(DesignInfo()) != nullptr; }

int TTextDesignerInterface::DesignedClassKind(const String& className) {
  // Missing information and a different class name both give 0, so a caller cannot tell them
  // apart.
  TModuleDesignInfo* info = DesignInfo();
  if (info == nullptr || !info->SameClassName(className)) return 0;
  return dynamic_cast<TDotNetDesignInfo*>(info) ? 2 : 1;
}

// Only the direct parent counts, and it must be a class item; a member without a parent is
// refused.
bool TTextDesignerInterface::InDesignedClass(const TCodeItem* member) {
  TModuleDesignInfo* info = DesignInfo();
  const TCodeItem* owner = member ? member->Parent() : nullptr;
  return info && owner && owner->Kind() == ckClass && info->SameClassName(owner->Name());
}

void TTextDesignerInterface::GetMethodNames(TCodeItem* classItem, TStrings& strings) {
  TModuleDesignInfo* info = DesignInfo();
  if (info == nullptr || classItem == nullptr || !info->SameClassName(classItem->Name())) return;
  if (const auto* dotNet = dynamic_cast<TDotNetDesignInfo*>(info)) {
    dotNet->GetMethodNames(strings);
    return;
  }
  // Names are appended; what strings already holds stays.
  for (int i = 0; i < classItem->GetChildCount(); ++i) {
    const TCodeItem* child = classItem->GetChild(i);
    if (child->Kind() == ckMethod && child->Visibility() == scDefault) strings.Add(String(child->Name()));
  }
}

int TTextDesignerInterface::ComponentFieldKind(TCodeItem* fieldItem) {
  if (fieldItem == nullptr || fieldItem->Kind() != ckField || !InDesignedClass(fieldItem)) return 0;
  int index = 0;
  if (const auto* dotNet = dynamic_cast<TDotNetDesignInfo*>(DesignInfo())) {
    // Component names are the gate: a name in both lists gives 2, one only here 1, one only among
    // the controls 0. Find's index is not used.
    if (!dotNet->ComponentNames().Find(String(fieldItem->Name()), index)) return 0;
    return dotNet->ControlNames().Find(String(fieldItem->Name()), index) ? 2 : 1;
  }
  return fieldItem->Visibility() == scDefault ? 1 : 0;
}

bool TTextDesignerInterface::GetEventAssignments(const String& className, const String& /*handlerName*/,
                                                 TEventInfoList& list) {
  const auto* dotNet = dynamic_cast<TDotNetDesignInfo*>(DesignInfo());
  // On false the list is left untouched.
  if (dotNet == nullptr || !dotNet->SameClassName(className)) return false;
  dotNet->Events().CopyTo(list);
  return true;
}

bool TTextDesignerInterface::IsComponentField(TCodeItem* fieldItem) { return ComponentFieldKind(fieldItem) != 0; }

bool TTextDesignerInterface::IsEventHandler(TCodeItem* methodItem) {
  if (methodItem == nullptr || methodItem->Kind() != ckMethod || !InDesignedClass(methodItem)) return false;
  int index = 0;
  if (const auto* dotNet = dynamic_cast<TDotNetDesignInfo*>(DesignInfo()))
    return dotNet->MethodNames().Find(String(methodItem->Name()), index);
  return methodItem->Visibility() == scDefault;
}

void TTextDesignerInterface::GetRootClassName(String& name) {
  TModuleDesignInfo* info = DesignInfo();
  name = info ? info->DesignClassName() : String();
}

}  // namespace qor

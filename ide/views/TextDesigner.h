// TTextDesignerInterface: the designer questions (editing/EditorInterfaces.h)
// answered from the design information the extractors read from the source
// (DesignInfoExtractors.h), for a module no IDE designer has open.
//
// The design information is that of the getter's module item; without an
// item or information every question answers 0, false or ''. Nothing can be
// selected, deleted or renamed (Capabilities 0).
//   DesignedClassKind     2 for .NET information, 1 for a form file's, when
//                         the name is the designed class (the language's
//                         case rule), else 0
//   GetMethodNames        for the designed class: .NET: every method name;
//                         else its methods of the default section
//   ComponentFieldKind    a field of the designed class: .NET: 2 a control,
//                         1 another component, else 0; else 1 for a field of
//                         the default section
//   GetEventAssignments   .NET information and the designed class: every
//                         entry (the handler name is not used); true
//   IsComponentField, IsEventHandler, IsAssignedEventHandler: a member of
//                         the designed class that is a component / event
//                         handler by the same rules
//   GetRootClassName      the designed class
//
// Holds no state but the getter; any thread that owns the module item may
// ask.
#pragma once

#include <functional>

#include "editing/views/EditorInterfaces.h"

namespace qor {

class TModuleDesignInfo;
class TModuleItem;

class TTextDesignerInterface : public TDesignerInterface {
 public:
  using TModuleItemGetter = std::function<TModuleItem*()>;

  explicit TTextDesignerInterface(TModuleItemGetter getter = nullptr) : getter_(std::move(getter)) {}
  void SetModuleItemGetter(TModuleItemGetter getter) { getter_ = std::move(getter); }

  bool IsDotNetDesigner() override;
  int Capabilities() override { return 0; }
  int DesignedClassKind(const String& className) override;
  void GetMethodNames(TCodeItem* classItem, TStrings& strings) override;
  int ComponentFieldKind(TCodeItem* fieldItem) override;
  [[nodiscard]] bool GetEventAssignments(const String& className, const String& handlerName,
                                         TEventInfoList& list) override;
  bool IsComponentField(TCodeItem* fieldItem) override;
  bool IsEventHandler(TCodeItem* methodItem) override;
  bool IsActive() override { return DesignInfo() != nullptr; }
  bool IsAssignedEventHandler(TCodeItem* methodItem) override { return IsEventHandler(methodItem); }
  void GetRootClassName(String& name) override;

 private:
  TModuleDesignInfo* DesignInfo();
  // The member's class when it is the designed class.
  bool InDesignedClass(const TCodeItem* member);

  TModuleItemGetter getter_;
};

}  // namespace qor

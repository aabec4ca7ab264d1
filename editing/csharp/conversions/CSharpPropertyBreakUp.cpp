#include "editing/csharp/conversions/CSharpPropertyBreakUp.h"

#include <memory>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/conversions/CSharpConversionText.h"
#include "editing/csharp/conversions/CSharpMemberConversions.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/csharp/transfer/CSharpEntityDeletion.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void CheckBreakUpCSharpProperty(TCSharpModuleEditor& editor, TCodeItem* item) {
  auto* property = dynamic_cast<TPropertyItem*>(item);
  if (property == nullptr || property->Kind() != ckProperty || dynamic_cast<TClassItem*>(property->Parent()) == nullptr)
    throw EQoToolsException(kBreakUpOnlyProperties);
  TEntityList overlapping;
  editor.CollectOverlappingItems(*property, overlapping);
  if (!overlapping.empty())
    throw EQoToolsException(Format(kConvertSharedDeclaration, {property->Name(), overlapping.front()->Name()}));
  TCSharpModuleEditor::CheckRegularFormat(*property);
  bool bodies = !property->HasPropertyDirective(prAutoImplemented) && property->NeedsImplementation();
  // Without an accessor nothing would take the property's place.
  int accessors = 0;
  for (const Char* name : {u"get", u"set"}) {
    if (const TCodeItem* accessor = property->FindChild(name, TCodeItems{ckMethod})) {
      bodies = bodies && accessor->HasBlockBounds();
      ++accessors;
    }
  }
  if (!bodies || accessors == 0) throw EQoToolsException(Format(kConvertAutoProperty, {property->Name()}));
}

void BreakUpCSharpProperty(TCSharpModuleEditor& editor, TCodeItem* item) {
  CheckBreakUpCSharpProperty(editor, item);
  auto& property = static_cast<TPropertyItem&>(*item);
  auto& classItem = static_cast<TClassItem&>(*property.Parent());
  TRemovedItems removed;
  TEditTransaction transaction(editor);
  editor.PrepareClassBlock(classItem);
  TStringList prolog;
  ConvertedProlog(editor, property, prolog);
  MarkItemStart(editor, property);
  const String propertyName(property.Name());
  const String index = property.IsIndexerProperty() ? Trim(property.ArrayStr()) : String();
  TMethodItem* first = nullptr;
  for (const Char* name : {u"get", u"set"}) {
    const TCodeItem* accessor = property.FindChild(name, TCodeItems{ckMethod});
    if (accessor == nullptr || !accessor->HasBlockBounds()) continue;
    const bool setter = String(name) == u"set";
    TStringList body;
    BlockBodyLines(editor, *accessor, body);
    auto* method = classItem.AddChild(std::make_unique<TMethodItem>());
    method->SetMethodKind(mkMethod);
    method->AssignDeclaration(property);
    CarryModifiers(property, *method);
    method->SetName(classItem.MakeUniqueName(String(name) + u"_" + propertyName));
    String parameters = index;
    if (setter) {
      if (!parameters.empty()) parameters += u", ";
      parameters += Format(u"%s value", {property.GetDataName()});
      method->SetDataName(u"void");
    }
    method->SetParameters(parameters);
    InsertMethod(editor, classItem, *method, true, &prolog, &body);
    if (first == nullptr) first = method;
  }
  RetireProperty(property);
  DeleteCSharpProperty(editor, property);
  KeepRemoved(removed, property);
  if (first != nullptr) SelectConverted(editor, *first);
}

}  // namespace qor

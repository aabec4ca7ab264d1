#include "editing/csharp/conversions/CSharpMemberConversions.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/conversions/CSharpConversionText.h"
#include "editing/csharp/conversions/CSharpFieldEncapsulation.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpEntityEditing.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/csharp/transfer/CSharpEntityDeletion.h"
#include "editing/entities/EntityCommands.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

TDesignerInterface* ActiveDesigner(const TCSharpModuleEditor& editor) {
  TDesignerInterface* designer = editor.Designer();
  return designer != nullptr && designer->IsActive() ? designer : nullptr;
}

bool IsVoid(const String& type) { return Trim(type).empty() || Trim(type) == u"void"; }

// A non-void plain method, else why not.
void CheckValueMethod(const TCodeItem& item, const Char* message) {
  const auto* method = dynamic_cast<const TMethodItem*>(&item);
  if (method == nullptr || method->MethodKind() != mkMethod || IsVoid(method->GetDataName()))
    throw EQoToolsException(message);
}

TCodeItem* Accessor(const TCodeItem& property, const Char* name) {
  return property.FindChild(name, TCodeItems{ckMethod});
}

// Auto-implemented, abstract and external properties have accessors
// without bodies.
bool IsAutoProperty(const TPropertyItem& property) {
  return property.HasPropertyDirective(prAutoImplemented) || !property.NeedsImplementation();
}

// ---- the pairs

// The method returns what the field held: its initializer, else the
// default of its type.
void FieldToMethod(TCSharpModuleEditor& editor, TClassItem& classItem, TFieldItem& field, TRemovedItems& removed) {
  TStringList prolog;
  ConvertedProlog(editor, field, prolog);
  auto* method = classItem.AddChild(std::make_unique<TMethodItem>());
  method->SetMethodKind(mkMethod);
  method->AssignDeclaration(field);
  CarryModifiers(field, *method);
  TStringList body;
  const String value = Trim(field.Initializer());
  body.Add(Format(u"return %s;", {value.empty() ? Format(u"default(%s)", {field.GetDataName()}) : value}));
  InsertMethod(editor, classItem, *method, true, &prolog, &body);
  DeleteEntityLines(editor, field);
  KeepRemoved(removed, field);
  SelectConverted(editor, *method);
}

void MethodToField(TCSharpModuleEditor& editor, TClassItem& classItem, TMethodItem& method, TRemovedItems& removed) {
  TStringList prolog;
  ConvertedProlog(editor, method, prolog);
  auto* field = classItem.AddChild(std::make_unique<TFieldItem>());
  field->AssignDeclaration(method);
  CarryModifiers(method, *field);
  InsertField(editor, classItem, *field, true, &prolog);
  DeleteEntityLines(editor, method);
  KeepRemoved(removed, method);
  SelectConverted(editor, *field);
}

void MethodToProperty(TCSharpModuleEditor& editor, TClassItem& classItem, TMethodItem& method, TRemovedItems& removed) {
  TStringList prolog;
  ConvertedProlog(editor, method, prolog);
  auto* property = classItem.AddChild(std::make_unique<TPropertyItem>());
  property->AssignDeclaration(method);
  CarryModifiers(method, *property);
  const String parameters = Trim(String(method.Parameters()));
  if (!parameters.empty()) {
    property->SetDirective(prArray, true);
    property->SetArrayStr(parameters);
    property->SetName(u"this");
  }
  TCSharpPropertyEditLinks& links = CSharpEditLinks(*property);
  links.ReadAccess = 2;
  links.WriteAccess = 0;
  links.CreateStateField = false;
  if (method.NeedsImplementation() && method.HasBlockBounds()) {
    TStringList body;
    BlockBodyLines(editor, method, body);
    links.GetterCode = body.ToVector();
  }
  InsertProperty(editor, classItem, *property, true, &prolog);
  DeleteEntityLines(editor, method);
  KeepRemoved(removed, method);
  SelectConverted(editor, *property);
}

void PropertyToField(TCSharpModuleEditor& editor, TClassItem& classItem, TPropertyItem& property,
                     TRemovedItems& removed) {
  TStringList prolog;
  ConvertedProlog(editor, property, prolog);
  auto* stateField = dynamic_cast<TFieldItem*>(StateFieldOf(property));
  TCodeItem* result = stateField;
  if (stateField != nullptr) {
    stateField->AssignDeclaration(property);
    CarryModifiers(property, *stateField);
    editor.UpdateDeclaration(*stateField);
    if (!stateField->HasProlog() && prolog.Count() > 0) {
      IndentLines(prolog, GetItemIndent(editor, *stateField));
      ReplaceItemProlog(editor, *stateField, prolog);
    }
    editor.EditResult().AddSelectedLine(stateField->LineNr());
  } else {
    auto* field = classItem.AddChild(std::make_unique<TFieldItem>());
    field->AssignDeclaration(property);
    CarryModifiers(property, *field);
    InsertField(editor, classItem, *field, true, &prolog);
    result = field;
  }
  RetireProperty(property);
  DeleteCSharpProperty(editor, property);
  KeepRemoved(removed, property);
  SelectConverted(editor, *result);
}

void PropertyToMethod(TCSharpModuleEditor& editor, TClassItem& classItem, TPropertyItem& property,
                      TRemovedItems& removed) {
  TCodeItem* getter = Accessor(property, u"get");
  if (getter == nullptr) throw EQoToolsException(kNoReadAccessToMethod);
  if (IsAutoProperty(property) || !getter->HasBlockBounds())
    throw EQoToolsException(Format(kConvertAutoProperty, {property.Name()}));
  // Yes deletes the state field, No keeps it, Cancel ends the conversion.
  TCodeItem* stateField = StateFieldOf(property);
  bool deleteField = false;
  if (stateField != nullptr) {
    const TModalResult answer = AskUser(kDeleteStateFieldQuestion, TMsgDlgType::mtConfirmation, mbYesNoCancel);
    if (answer != mrYes && answer != mrNo) Abort();  // the user cancelled
    deleteField = answer == mrYes;
  }
  TStringList prolog;
  ConvertedProlog(editor, property, prolog);
  TStringList body;
  BlockBodyLines(editor, *getter, body);
  auto* method = classItem.AddChild(std::make_unique<TMethodItem>());
  method->SetMethodKind(mkMethod);
  method->AssignDeclaration(property);
  CarryModifiers(property, *method);
  if (property.IsIndexerProperty()) {
    method->SetName(classItem.MakeUniqueName(kNewMethodName));
    method->SetParameters(property.ArrayStr());
  }
  RetireProperty(property);
  InsertMethod(editor, classItem, *method, true, &prolog, &body);
  DeleteCSharpProperty(editor, property);
  KeepRemoved(removed, property);
  if (deleteField) {
    DeleteEntityLines(editor, *stateField);
    KeepRemoved(removed, *stateField);
  }
  SelectConverted(editor, *method);
}

}  // namespace

TCodeItems CSharpConvertKinds() { return TCodeItems{ckField, ckMethod, ckProperty}; }

void CheckConvertCSharpEntity(TCSharpModuleEditor& editor, TClassItem& classItem, TCodeItem& item, TCodeItemKind kind) {
  if (TDesignerInterface* designer = ActiveDesigner(editor)) {
    const bool component = item.Kind() == ckField && designer->IsComponentField(&item);
    const auto& blocked = CSharpEditorHooks().BlockDeleteMethods;
    const bool handler = item.Kind() == ckMethod && designer->IsEventHandler(&item) &&
                         ((blocked && blocked()) || designer->IsAssignedEventHandler(&item));
    if (component || handler) throw EQoToolsException(kConvertDesignerMembers);
  }
  if (item.Parent() != nullptr && (item.Parent()->Kind() == ckProperty || item.Parent()->Kind() == ckEvent))
    throw EQoToolsException(kConvertAccessMethods);
  if (!CSharpConvertKinds().Contains(item.Kind()) || !CSharpConvertKinds().Contains(kind))
    throw EQoToolsException(
        Format(kUnsupportedConversion, {CodeItemKindDisplayName(item.Kind()), CodeItemKindDisplayName(kind)}));
  if (const auto* field = dynamic_cast<const TFieldItem*>(&item); field != nullptr && field->FieldKind() == fkConst)
    throw EQoToolsException(kConstantsNotConverted);
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(kind))
    throw EQoToolsException(kInvalidClassifierConversion);
  if (item.Kind() == kind)
    throw EQoToolsException(
        Format(kConvertOwnKind, {CodeItemKindDisplayName(item.Kind()), item.Name(), CodeItemKindDisplayName(kind)}));
  TEntityList overlapping;
  editor.CollectOverlappingItems(item, overlapping);
  if (!overlapping.empty())
    throw EQoToolsException(Format(kConvertSharedDeclaration, {item.Name(), overlapping.front()->Name()}));
  TCSharpModuleEditor::CheckRegularFormat(item);
  if (item.Kind() == ckMethod && kind == ckField) CheckValueMethod(item, kOnlyNonVoidToFields);
  if (item.Kind() == ckMethod && kind == ckProperty) CheckValueMethod(item, kOnlyNonVoidToProperties);
  if (item.Kind() == ckMethod && !String(item.GenericNameText()).empty())
    throw EQoToolsException(Format(kUnsupportedConversion,
                                   {u"generic " + CodeItemKindDisplayName(ckMethod), CodeItemKindDisplayName(kind)}));
  if (const auto* property = dynamic_cast<const TPropertyItem*>(&item); property != nullptr) {
    if (kind == ckField && property->IsIndexerProperty())
      throw EQoToolsException(Format(kUnsupportedConversion, {u"indexer", CodeItemKindDisplayName(kind)}));
    if (kind == ckMethod) {
      const TCodeItem* getter = Accessor(*property, u"get");
      if (getter == nullptr) throw EQoToolsException(kNoReadAccessToMethod);
      if (IsAutoProperty(*property) || !getter->HasBlockBounds())
        throw EQoToolsException(Format(kConvertAutoProperty, {property->Name()}));
    }
  }
}

void ConvertEntityKeeping(TCSharpModuleEditor& editor, TCodeItem* classItem, TCodeItem* item, TCodeItemKind kind,
                          TRemovedItems& removed) {
  auto* owner = dynamic_cast<TClassItem*>(classItem);
  if (owner == nullptr || item == nullptr)
    throw EQoToolsException(Format(kNoMemberToConvert, {CodeItemKindDisplayName(kind)}));
  if (item->Parent() != nullptr && (item->Parent()->Kind() == ckProperty || item->Parent()->Kind() == ckEvent))
    throw EQoToolsException(kConvertAccessMethods);
  if (item->Parent() != owner) throw EQoToolsException(Format(kNotAMemberOf, {item->Name(), owner->Name()}));
  CheckConvertCSharpEntity(editor, *owner, *item, kind);
  if (item->Kind() == ckField && kind == ckProperty) {
    EncapsulateCSharpFields(editor, *owner, TEntityList{item});
    return;
  }
  TEditTransaction transaction(editor);
  editor.PrepareClassBlock(*owner);
  if (auto* field = dynamic_cast<TFieldItem*>(item); field != nullptr && kind == ckMethod) {
    FieldToMethod(editor, *owner, *field, removed);
  } else if (auto* method = dynamic_cast<TMethodItem*>(item); method != nullptr && kind == ckField) {
    MethodToField(editor, *owner, *method, removed);
  } else if (method != nullptr && kind == ckProperty) {
    MethodToProperty(editor, *owner, *method, removed);
  } else if (auto* property = dynamic_cast<TPropertyItem*>(item); property != nullptr && kind == ckField) {
    PropertyToField(editor, *owner, *property, removed);
  } else if (property != nullptr && kind == ckMethod) {
    PropertyToMethod(editor, *owner, *property, removed);
  } else {
    throw EQoToolsException(
        Format(kUnsupportedConversion, {CodeItemKindDisplayName(item->Kind()), CodeItemKindDisplayName(kind)}));
  }
}

void ConvertCSharpEntity(TCSharpModuleEditor& editor, TCodeItem* classItem, TCodeItem* item, TCodeItemKind kind) {
  TRemovedItems removed;
  ConvertEntityKeeping(editor, classItem, item, kind, removed);
}

void ConvertCSharpMembers(TCSharpModuleEditor& editor, TCodeItem* classItem, const TEntityList& list,
                          TCodeItemKind kind) {
  auto* owner = dynamic_cast<TClassItem*>(classItem);
  if (owner == nullptr) throw EQoToolsException(Format(kNoMemberToConvert, {CodeItemKindDisplayName(kind)}));
  TRemovedItems removed;
  TEditTransaction transaction(editor);
  TEntityList members = list;
  TEntityList fields;
  for (size_t i = members.size(); i-- > 0;) {
    if (members[i]->Kind() != ckField) continue;
    fields.insert(fields.begin(), members[i]);
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!fields.empty()) EncapsulateCSharpFields(editor, *owner, fields);
  for (TCodeItem* member : members) {
    try {
      ConvertEntityKeeping(editor, owner, member, kind, removed);
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }
}

}  // namespace qor

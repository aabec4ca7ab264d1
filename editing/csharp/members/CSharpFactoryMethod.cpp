/*
 * Checks that an item is a class and then writes a static creation method into it, handing
 * InsertMethod a finished one-line body so that no snippet or to-do text is mixed in.
 */
#include "editing/csharp/members/CSharpFactoryMethod.h"

#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TClassItem& CheckFactoryMethod(TCodeItem* item) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  // A null item fails the cast as well and raises the same exception. AddFactoryMethod runs this
  // check before it opens its transaction.
  if (classItem == nullptr || classItem->Kind() != ckClass) throw EQoToolsException(kNoFactoryMethod);
  return *classItem;
}

void AddFactoryMethod(TCSharpModuleEditor& editor, TCodeItem* item) {
  TClassItem* classItem = &CheckFactoryMethod(item);
  TEditTransaction transaction(editor);
  auto method = std::make_unique<TMethodItem>();
  // The method is not added to the class's children; it just knows its owner while it is rendered,
  // and it is destroyed on return.
  method->SetOwnerOverride(classItem);
  method->SetName(classItem->MakeUniqueName(u"Create" + classItem->GetNameWithoutPrefix(1)));
  method->SetDirective(pdStatic, true);
  method->SetMethodKind(mkMethod);
  // Result type and body both use the full class name, so "Box<T>" gives "return new Box<T>();".
  method->SetDataName(String(classItem->Name()));
  method->SetVisibility(editor.AdjustVisibility(*classItem, kCSPublic));
  TStringList body;
  body.Add(Format(u"return new %s();", {classItem->Name()}));
  InsertMethod(editor, *classItem, *method, false, nullptr, &body);
}

}  // namespace qor

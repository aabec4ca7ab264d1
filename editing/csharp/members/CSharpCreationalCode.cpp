/*
 * Puts the construction and destruction code gathered by a member dialog into the class's
 * constructor and destructor. Both halves run inside one transaction, the constructor first. A
 * structor that has to be made is rendered by InsertMethod with the code as its whole body, while
 * one already in the file is extended through InsertCodeAt. A newly made item is stored back into
 * the data, so the caller can reach it afterwards.
 */
#include "editing/csharp/members/CSharpCreationalCode.h"

#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The name of a class's constructors and destructor: its name without the
// type parameters ("Box" for "Box<T>").
String StructorName(const TClassItem& classItem) {
  // A name without "<" makes find return npos, and substr then keeps the whole name.
  return String(classItem.Name().substr(0, classItem.Name().find(u'<')));
}

}  // namespace

void ApplyCreationalCode(TCSharpModuleEditor& editor, TCreationalWizardData* data) {
  auto* creational = dynamic_cast<TCSharpCreationalData*>(data);
  // A null data fails the cast too, so it ends here before a transaction is opened.
  if (creational == nullptr || creational->ClassItem == nullptr) return;
  TEditTransaction transaction(editor);
  TClassItem& classItem = *creational->ClassItem;
  TStringList construction;
  creational->ConstructionCodeText(construction);
  if (creational->IsNewConstructor()) {
    // The item joins the class before it has a line, which is why InsertMethod gets attach = true
    // and sorts the children once the line is known.
    auto* constructor = classItem.AddChild(std::make_unique<TMethodItem>());
    if (creational->ConstructorTemplate != nullptr) constructor->AssignDeclaration(*creational->ConstructorTemplate);
    constructor->SetName(StructorName(classItem));
    constructor->SetMethodKind(mkConstructor);
    creational->Constructor = constructor;
    InsertMethod(editor, classItem, *constructor, true, nullptr, &construction);
  } else if (TMethodItem* constructor = creational->Constructor;
             constructor != nullptr && constructor->HasBlockBounds() && construction.Count() > 0) {
    // A one-line block ("public A() { }") is opened first, so that the code
    // goes inside it.
    editor.EnsureOpenBlock(*constructor);
    InsertCodeAt(editor, nullptr, construction, GetItemIndent(editor, *constructor),
                 constructor->BlockBounds()->EndLine, constructor);
    editor.UpdateDeclaration(*constructor);
  }
  TStringList destruction;
  creational->DestructionCodeText(destruction);
  if (creational->IsNewDestructor()) {
    auto* destructor = classItem.AddChild(std::make_unique<TMethodItem>());
    // C# allows no access modifier on a destructor, hence the default visibility.
    destructor->SetVisibility(scDefault);
    destructor->SetName(StructorName(classItem));
    destructor->SetMethodKind(mkDestructor);
    creational->Destructor = destructor;
    InsertMethod(editor, classItem, *destructor, true, nullptr, &destruction);
  } else if (TMethodItem* destructor = creational->Destructor;
             destructor != nullptr && destructor->HasBlockBounds() && destruction.Count() > 0) {
    editor.EnsureOpenBlock(*destructor);
    InsertCodeAt(editor, nullptr, destruction, GetItemIndent(editor, *destructor),
                 destructor->BlockBounds()->StartLine + 1, destructor);
  }
}

}  // namespace qor

/*
 * Adds a class function to a class that creates and returns an instance of it. The parameter list
 * is copied from the class's Create, and the names in it become the arguments of the call in the
 * body. The item is filled completely first, then its declaration is placed, and the
 * implementation is written last.
 */
#include "editing/pascal/operations/members/PascalFactoryMethod.h"

#include <memory>

#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void AddFactoryMethod(TRavonEditor& editor, TCodeItem* item) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  // Tested before the transaction opens, so a refused item leaves the editor untouched. A null
  // item is refused as well.
  if (classItem == nullptr || classItem->Kind() != ckClass) throw EQoToolsException(kNoFactoryMethod);
  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(*classItem);
  String parameters;
  String arguments;
  for (int i = 0; i < classItem->GetChildCount(); ++i) {
    const auto* method = dynamic_cast<const TMethodItem*>(classItem->GetChild(i));
    // The first Create in child order decides; later overloads are not looked at. If there is
    // none, both strings stay empty and the body calls plain Create.
    if (method == nullptr || method->Kind() != ckMethod || !method->SameName(u"Create")) continue;
    parameters = String(method->Parameters());
    const std::unique_ptr<TParamList> params = ParseParamList(parameters, TSourceLanguageKind::lanPascal);
    if (params->Count() > 0) arguments = u"(" + params->GetNamesText() + u")";
    break;
  }
  TPendingChild<TMethodItem> pending(*classItem, std::make_unique<TMethodItem>());
  TMethodItem& factory = *pending;
  // TShape gives CreateShape, passed through MakeUniqueName because the class may already have a
  // member of that name.
  factory.SetName(classItem->MakeUniqueName(u"Create" + classItem->GetNameWithoutPrefix(1)));
  factory.SetClassMethod(true);
  factory.SetMethodKind(mkFunction);
  // The class itself is the function's result type.
  factory.SetDataName(String(classItem->Name()));
  factory.SetParameters(parameters);
  factory.SetVisibility(TPascalMemberPlacement::AdjustedVisibility(*classItem, scPublic));
  placement.EnsureClassBody(*classItem);
  const int line = placement.MethodInsertLine(*classItem, factory.Visibility(), mkFunction, String(factory.Name()));
  const int declLine = placement.InsertMember(*classItem, factory, line, nullptr);
  // Kept only once the declaration is written, so a failure before this point does not leave the
  // class with an item that has no text.
  pending.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().SetFocusLine(classItem->LineNr());
  editor.EditResult().AddSelectedLine(declLine);
  placement.AddImplementation(*classItem, factory, true, -1,
                              Format(u"Result := %s.Create%s;", {classItem->Name(), arguments}));
}

}  // namespace qor

/*
 * Finds the ancestor's declaration of the method at the caret and moves the editor there. The
 * first half checks the caret's method and lets the navigator search; the second opens the unit
 * found and looks the class and method up anew in the link's refreshed model. Each failed step
 * throws, so reaching the end means the caret was sent to the target.
 */
#include "ide/navigation/InheritedMethod.h"

#include <algorithm>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/navigation/InheritedMethodNavigator.h"
#include "foundation/core/QoExceptions.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void GotoInheritedMethod(TQorModuleLink& link) {
  TModuleEditor* editor = link.GetModuleEditor();
  TEditorInterface* view = link.EditorInterface();
  if (!editor || !view) throw EQoToolsException(kNoMethodSelected);
  const auto* method = dynamic_cast<const TMethodItem*>(EntityAtCursor(*editor, true));
  // A null method gives a null owner, so no entity, another kind of entity and a parent that is
  // not a class all end in the same error.
  const auto* owner = method ? dynamic_cast<const TClassItem*>(method->Parent()) : nullptr;
  if (!owner) throw EQoToolsException(kNoMethodSelected);
  const auto classifier = owner->GetClassifier();
  if (!classifier || !classifier->SupportsAncestor()) throw EQoToolsException(kNoInheritance);

  TInheritedMethodNavigator navigator;
  if (!navigator.Locate(method, link.GetFileName())) throw EQoToolsException(kNoMethodSelected);
  const String className = navigator.FoundClassName;
  // An empty FoundFileName stands for the link's current file: nothing is opened then, but the
  // error text still needs a name.
  const String fileName = navigator.FoundFileName.empty() ? link.GetFileName() : navigator.FoundFileName;
  const auto notShown = [&] {
    return EQoToolsException(Format(kInheritedMethodNotShown, {className, navigator.MethodName, fileName}));
  };
  if (!navigator.FoundFileName.empty()) {
    // Opening is not enough: the link must have followed to that file, or the lookup below would
    // search the wrong module.
    if (!view->OpenFile(fileName) || !AnsiSameText(link.GetFileName(), fileName)) throw notShown();
  }
  // The ancestor is read again from the link's own model, which the
  // editor shows.
  if (!link.UpdateModule()) throw notShown();
  TModuleItem* module = link.GetModuleItem();
  TCodeItem* type = module ? module->FindType(className, TCodeItems{navigator.ClassKind}) : nullptr;
  TCodeItem* target = type ? navigator.DeclaresMethod(*type) : nullptr;
  if (!target) throw notShown();
  // A method without an implementation link, such as an abstract one, keeps its declaration as the
  // target.
  if (TCodeItem* implementation = target->GetImplementationLink()) target = implementation;
  // The view is asked of the link again, as the earlier pointer was fetched before a file was
  // opened. Start position 5 becomes column 4, and 0 stays 0 instead of turning into -1.
  link.EditorInterface()->GotoPosCentered(target->GetStartLine(), target->LineNr(),
                                          std::max(target->ItemStartPos() - 1, 0));
}

}  // namespace qor

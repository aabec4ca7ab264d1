/*
 * Runs the indexer dialog and then writes, in one transaction, the creational code, the indexer
 * itself and the members of the chosen template, in that order. The accessor code from the dialog
 * reaches InsertProperty by way of a temporarily replaced SnippetCode hook, which answers for one
 * reserved snippet name and passes other requests on. One macro list, taken from the indexer after
 * the dialog, serves both the creational code and the template.
 */
#include "editing/csharp/members/CSharpIndexers.h"

#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpCreationalCode.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void CheckIndexerImplementation(const TClassItem& classItem) {
  // Helpers are refused even when their classifier has member bodies.
  if (!ClassHasBodies(classItem) || classItem.ClassKind() == clHelper || classItem.ClassKind() == clRecordHelper)
    throw EQoToolsException(kNoIndexerImplementation);
}

void ImplementIndexer(TCSharpModuleEditor& editor, TCodeItem* item) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  if (classItem == nullptr) throw EInvalidOperation(kIndexerNeedsClassifier);
  // Both checks come before the transaction, so a refused item leaves the editor untouched.
  CheckIndexerImplementation(*classItem);
  TEditTransaction transaction(editor);
  auto indexer = std::make_unique<TIndexerTemplateInfo>(editor.Designer());
  indexer->SetOwnerOverride(classItem);
  indexer->SetName(u"this");
  indexer->SetDataName(CSharpDataTypeName(TDataType::dtInteger));
  indexer->SetVisibility(editor.AdjustVisibility(*classItem, kCSPublic));
  indexer->SetDirective(prArray, true);
  indexer->SetDirective(prDefaultArray, true);
  indexer->SetArrayStr(u"int index");
  TCSharpPropertyEditLinks& links = CSharpEditLinks(*indexer);
  // The value 2 makes InsertProperty write the accessor, so the dialog starts with both get and
  // set. No state field is proposed.
  links.ReadAccess = 2;
  links.WriteAccess = 2;
  links.CreateStateField = false;
  TIndexerImplementation implementation;
  const auto& edit = CSharpEditorHooks().EditIndexer;
  // The hook takes precedence over the item's own dialog. Just the hook receives implementation,
  // so after Edit it still has its initial values.
  if (!(edit ? edit(*indexer, implementation) : indexer->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(*indexer);
  prolog->UpdateLines(0);
  TStringList macros;
  PropertyMacros(*indexer, macros);
  const auto expand = [&macros](const String& text) {
    // Without the hook the text keeps its macros unexpanded; trailing white space goes either way.
    const auto& hook = ModuleEditorHooks().ExpandMacros;
    return TrimRight(hook ? hook(text, macros) : text);
  };
  if (!implementation.NoTemplate &&
      (!implementation.ConstructionCode.empty() || !implementation.DestructionCode.empty())) {
    TCSharpCreationalData creational;
    creational.ClassItem = classItem;
    // The existing constructor and destructor take the code; without one a
    // new one is made.
    for (int i = 0; i < classItem->GetChildCount(); ++i) {
      auto* method = dynamic_cast<TMethodItem*>(classItem->GetChild(i));
      // A negative line marks a method that has no place in the text, so no code could be put into
      // it. Of several candidates the first one wins.
      if (method == nullptr || method->LineNr() < 0) continue;
      // A static constructor is passed over because it runs once for the type and not for each
      // instance.
      if (method->MethodKind() == mkConstructor && !method->HasDirective(pdStatic) && creational.Constructor == nullptr)
        creational.Constructor = method;
      if (method->MethodKind() == mkDestructor && creational.Destructor == nullptr) creational.Destructor = method;
    }
    creational.ConstructionCode.push_back(expand(implementation.ConstructionCode));
    creational.DestructionCode.push_back(expand(implementation.DestructionCode));
    // The test is made on the expanded text: code whose macros expand to nothing makes no empty
    // constructor. Index 0 is valid because the push_back above runs even for blank code.
    creational.NewConstructor = creational.Constructor == nullptr && !IsBlankText(creational.ConstructionCode[0]);
    if (creational.NewConstructor) {
      creational.ConstructorTemplate = std::make_unique<TMethodItem>();
      creational.ConstructorTemplate->SetVisibility(kCSPublic);
    }
    creational.NewDestructor = creational.Destructor == nullptr && !IsBlankText(creational.DestructionCode[0]);
    ApplyCreationalCode(editor, &creational);
  }
  indexer->SetVisibility(editor.AdjustVisibility(*classItem, indexer->Visibility()));
  editor.PrepareClassBlock(*classItem);
  // The template's accessor code stands in for the snippets of the store.
  TModuleEditorHooks hooks = ModuleEditorHooks();
  // The earlier hook is copied, so that the replacement can still pass on snippets it doesn't
  // know.
  const auto previous = hooks.SnippetCode;
  // The lambda holds implementation by reference and must not outlive this call; the scope further
  // down limits its use to InsertProperty.
  hooks.SnippetCode = [&implementation, previous](TSourceLanguageKind language, const String& type,
                                                  const String& snippet, String& code) {
    if (snippet == u"Indexer Implementation") {
      // One snippet name serves both accessors; the snippet type tells getter from setter.
      code = type == kPropertyGetterSnippets ? implementation.GetterCode : implementation.SetterCode;
      return true;
    }
    return previous && previous(language, type, snippet, code);
  };
  if (!implementation.NoTemplate) {
    links.GetterSnippet = u"Indexer Implementation";
    links.SetterSnippet = u"Indexer Implementation";
  }
  {
    // The creational code is already written at this point, so InsertProperty computes its insert
    // line from the text as it now stands.
    TModuleEditorHooksScope scope(hooks);
    InsertProperty(editor, *classItem, *indexer, false, &prolog->Lines());
  }
  if (!implementation.NoTemplate && !implementation.FileName.empty())
    InsertTemplate(editor, classItem, implementation.FileName, &macros);
}

}  // namespace qor

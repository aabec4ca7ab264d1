/*
 * Builds a default array property in a Pascal class from what the user settles in a dialog. The
 * class is checked first. The new property is then set up as a pending child with proposed name,
 * index and accessor links, and edited. After that the text is written in a fixed order:
 * constructor and destructor code, getter and setter, the property declaration, and last the
 * template's own members. Each step adds lines to the same module, so line numbers are asked for
 * just before they are used. Template accessor code reaches the shared getter and setter routines
 * through a temporary snippet hook.
 */
#include "editing/pascal/operations/members/PascalIndexers.h"

#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/entities/NewEntityProlog.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalCreationalCode.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A class without a classifier passes the first test, so a missing classifier does not block the
// operation. Helpers are refused by class kind, even when their classifier reports member bodies.
void CheckIndexerImplementation(const TClassItem& classItem) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  if ((classifier != nullptr && !classifier->HasMemberBodies()) || classItem.ClassKind() == clHelper ||
      classItem.ClassKind() == clRecordHelper)
    throw EQoToolsException(kNoIndexerImplementation);
}

// The template's constructor and destructor code, into the class's first
// constructor and its destructor (new ones where it has none).
void ApplyTemplateCreationalCode(TRavonEditor& editor, TClassItem& classItem, const String& construction,
                                 const String& destruction) {
  if (IsBlankText(construction) && IsBlankText(destruction)) return;
  TPascalCreationalData data;
  data.ClassItem = &classItem;
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(classItem.GetChild(i));
    // Methods with a negative line number are passed over, as they have no place in the text where
    // code could be put.
    if (method == nullptr || method->Kind() != ckMethod || method->LineNr() < 0) continue;
    if (method->MethodKind() == mkConstructor && data.Constructor == nullptr) data.Constructor = method;
    if (method->MethodKind() == mkDestructor && data.Destructor == nullptr) data.Destructor = method;
  }
  data.ConstructionCode = construction;
  data.DestructionCode = destruction;
  // A new constructor or destructor is asked for only when there is code to go in it. With
  // construction code alone and a class that has neither, NewConstructor is true and NewDestructor
  // stays false.
  data.NewConstructor = data.Constructor == nullptr && !IsBlankText(construction);
  data.NewDestructor = data.Destructor == nullptr && !IsBlankText(destruction);
  ApplyCreationalCode(editor, &data);
}

}  // namespace

void ImplementIndexer(TRavonEditor& editor, TCodeItem* item) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  if (classItem == nullptr) RaiseNotAllowedOnClassifier();
  CheckIndexerImplementation(*classItem);
  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(*classItem);
  TPendingChild<TPascalIndexerTemplateInfo> pending(*classItem,
                                                    std::make_unique<TPascalIndexerTemplateInfo>(editor.Designer()));
  TPascalIndexerTemplateInfo& info = *pending;
  // The name passed in is not empty, so the selection and the word at the caret are not consulted.
  // The result is "Items", or a unique variant when the class already has one.
  info.SetName(TPascalMemberAdder(editor).MakeMemberName(kDefaultIndexerName, *classItem, kDefaultIndexerName));
  info.SetDataName(PascalDataTypeName(TDataType::dtInteger));
  info.SetVisibility(TPascalMemberPlacement::AdjustedVisibility(*classItem, scPublic));
  info.SetDirective(prArray, true);
  info.SetDirective(prDefaultArray, true);
  info.SetArrayStr(u"Index: Integer");
  TPreferences& preferences = LanguagePreferences(TSourceLanguageKind::lanPascal);
  TPascalPropertyEditLinks& links = PascalEditLinks(info);
  links.ConstWriteParam = preferences.PropConstWriteParam();
  links.ReadAccess = rwMethod;
  links.WriteAccess = rwMethod;
  links.WriteParamName = preferences.PropWriteParam();
  links.CreateStateField = false;
  const TVisibility access = TPascalMemberPlacement::AdjustedVisibility(*classItem, preferences.AccessVisibility());
  links.ReadMethodVisibility = access;
  links.WriteMethodVisibility = access;
  TNewEntityPrologEditor prolog(info, TStringList());
  if (!info.Edit()) return;
  // The dialog may have changed the visibility, so it is fitted to the class a second time.
  info.SetVisibility(TPascalMemberPlacement::AdjustedVisibility(*classItem, info.Visibility()));
  placement.EnsureClassBody(*classItem);
  TStringList macros;
  PascalPropertyMacros(info, macros);
  // Without an expansion hook the text passes through with only its trailing white space removed.
  const auto expand = [&macros](const String& text) {
    const auto& hook = ModuleEditorHooks().ExpandMacros;
    return TrimRight(hook ? hook(text, macros) : text);
  };
  if (!info.NoTemplate)
    ApplyTemplateCreationalCode(editor, *classItem, expand(info.ConstructionCode), expand(info.DestructionCode));
  // The template's accessor code stands in for the snippets of the store.
  TModuleEditorHooks hooks = ModuleEditorHooks();
  // The earlier hook is kept by value, so requests for other snippets still reach it after the
  // copy's member is replaced.
  const auto previous = hooks.SnippetCode;
  hooks.SnippetCode = [&info, previous](TSourceLanguageKind language, const String& type, const String& snippet,
                                        String& code) {
    if (snippet == kIndexerSnippetName) {
      code = type == kPropertyGetterSnippetType ? info.GetterCode : info.SetterCode;
      return true;
    }
    return previous && previous(language, type, snippet, code);
  };
  // An empty snippet name makes the last argument of AddGetter or AddSetter false, so template
  // code is announced only where there is some.
  links.GetterSnippet = !info.NoTemplate && !IsBlankText(info.GetterCode) ? kIndexerSnippetName : u"";
  links.SetterSnippet = !info.NoTemplate && !IsBlankText(info.SetterCode) ? kIndexerSnippetName : u"";
  {
    // The hook refers to info by reference, so it is installed for this block only and must not
    // outlive the operation.
    TModuleEditorHooksScope scope(hooks);
    if (links.ReadAccess == rwMethod) AddGetter(editor, *classItem, info, !links.GetterSnippet.empty());
    if (links.WriteAccess == rwMethod) AddSetter(editor, *classItem, info, !links.SetterSnippet.empty());
  }
  // The specifiers are set before InsertMember writes the declaration, so that the declaration
  // names the accessors.
  if (links.ReadAccess == rwMethod) info.SetReadSpec(info.GetReadMethodName());
  if (links.WriteAccess == rwMethod) info.SetWriteSpec(info.GetWriteMethodName());
  // Asked for only now, because the creational code and the accessors may have moved the lines of
  // the class.
  const int line = placement.PropertyInsertLine(*classItem, info.Visibility(), ckProperty, String(info.Name()));
  prolog.UpdateLines(placement.MemberIndent(*classItem));
  const int declLine = placement.InsertMember(*classItem, info, line, &prolog.Lines());
  pending.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().SetFocusLine(classItem->LineNr());
  editor.EditResult().AddSelectedLine(declLine);
  if (!info.NoTemplate && !IsBlankText(info.TemplateText))
    InsertTemplate(editor, classItem, info.TemplateText, &macros);
}

}  // namespace qor

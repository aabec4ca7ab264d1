/*
 * Builds the text put between begin and end of a routine the editor creates. NewMethodBody is the
 * entry point: it picks the snippet path when the method is an info item that names a snippet, and
 * the default path otherwise. Both paths end in InheritedMethodBody when nothing better is found,
 * and both may add a to-do text. Lines within a body are joined by a single carriage return, and
 * an empty string means there is nothing to write.
 */
#include "editing/pascal/operations/members/PascalMethodBodies.h"

#include "codemodel/model/items/MemberItems.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EditInfoItems.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

String PrependToDoText(TPascalModuleEditor& editor, const String& text, const String& name) {
  if (!editor.Options().AddToDoItem()) return text;
  String todo;
  ExpandToDoText(editor, name, todo);
  return text.empty() ? todo : todo + u"\r" + text;
}

String InheritedMethodBody(const TMethodItem& method) {
  const TMethodKind kind = method.MethodKind();
  const TBindingKind binding = method.GetBindingKind();
  // This test has to come before the one for plain functions: an overriding function must call its
  // ancestor rather than get an empty assignment. With the name Find and the call parameters
  // "(Key)" it gives "Result := inherited Find(Key);". Methods without a result use the bare
  // "inherited;", which hands on the same parameters by itself.
  if (kind == mkConstructor || kind == mkDestructor || binding == bkOverride || binding == bkMessage) {
    if (method.IsFunctionLike())
      return Format(u"Result := inherited %s%s;", {method.Name(), method.GetParamsInParens()});
    return u"inherited;";
  }
  if (kind == mkFunction || kind == mkOperator) return u"Result := ;";
  return String();
}

String DefaultMethodBody(TPascalModuleEditor& editor, const TMethodItem& method) {
  const TCodeItem* owner = method.Parent();
  const String location =
      owner != nullptr ? String(owner->Name()) + u"." + String(method.Name()) : String(method.Name());
  return PrependToDoText(editor, InheritedMethodBody(method), location);
}

String SnippetMethodBody(TPascalModuleEditor& editor, TMethodItem& method, const String& snippetName, bool addToDo,
                         bool defaultWithoutSnippet) {
  const TCodeItem* owner = method.Parent();
  const String location =
      owner != nullptr ? String(owner->Name()) + u"." + String(method.Name()) : String(method.Name());
  String todo;
  if (addToDo) ExpandToDoText(editor, location, todo);
  TStringList lines;
  if (!snippetName.empty()) {
    TStringList macros;
    MemberMacros(&method, macros);
    const String callParams = method.GetParamsInParens();
    macros.Add(u"MemberName=" + String(method.Name()));
    macros.Add(u"ReturnType=" + method.GetDataName());
    macros.Add(u"CallParams=" + callParams);
    macros.Add(u"CallInheritedMethod=" + Format(u"%sinherited %s%s;", {method.IsFunctionLike() ? u"Result := " : u"",
                                                                       method.Name(), callParams}));
    macros.Add(u"DefaultMethodBody=" + InheritedMethodBody(method));
    ExpandCodeSnippet(editor, kMethodImplementationSnippetType, snippetName, lines, &macros);
  }
  while (lines.Count() > 0 && IsBlankText(lines.Get(0))) lines.Delete(0);
  while (lines.Count() > 0 && IsBlankText(lines.Get(lines.Count() - 1))) lines.Delete(lines.Count() - 1);
  // A snippet that expands to blank lines only ends up here too, just like an empty snippet name,
  // because the trimming above has removed everything.
  if (lines.Count() == 0) {
    // No snippet of that name: the default body.
    if (!defaultWithoutSnippet) return String();
    String body = InheritedMethodBody(method);
    if (addToDo) body = body.empty() ? todo : todo + u"\r" + body;
    return body;
  }
  // Added only after the empty check, so that a to-do line alone never passes for a snippet body.
  if (addToDo) lines.Add(todo);
  String text;
  for (int i = 0; i < lines.Count(); ++i) text += (i > 0 ? u"\r" : u"") + lines.Get(i);
  return text;
}

String NewMethodBody(TPascalModuleEditor& editor, TMethodItem& method) {
  // Here the item's own AddToDo decides about the to-do text, while the default path follows the
  // editor's AddToDoItem option.
  if (auto* info = dynamic_cast<TMethodInfoItem*>(&method); info != nullptr && !info->BodySnippet.empty())
    return SnippetMethodBody(editor, method, info->BodySnippet, info->AddToDo, true);
  return DefaultMethodBody(editor, method);
}

}  // namespace qor

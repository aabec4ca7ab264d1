#include "editing/pascal/operations/paste/PastedMethodBinding.h"

#include <vector>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A message method's identifier is written after "message"; a function's
// data name is its result type and stays.
void DropMessage(TProcItem& method) {
  if (!method.HasDirective(pdMessage)) return;
  method.SetDirective(pdMessage, false);
  if (!method.IsFunctionLike()) {
    if (auto* member = dynamic_cast<TMemberItem*>(&method)) member->SetDataName(StringView());
  }
}

void SetBinding(TProcItem& method, TBindingKind binding) {
  if (auto* asMethod = dynamic_cast<TMethodItem*>(&method)) {
    asMethod->SetBindingKind(binding);
    return;
  }
  method.SetDirectives(method.Directives() - TMethodDirectives{pdVirtual, pdDynamic, pdMessage, pdOverride});
}

TBindingKind BindingOf(const TProcItem& method) {
  if (method.HasDirective(pdOverride)) return bkOverride;
  if (method.HasDirective(pdVirtual)) return bkVirtual;
  if (method.HasDirective(pdDynamic)) return bkDynamic;
  if (method.HasDirective(pdMessage)) return bkMessage;
  return bkStatic;
}

// The name of an ancestor as a type of the module is looked up: without
// generic arguments and unit prefix.
String AncestorTypeName(const String& ancestor) {
  String name = Trim(ancestor);
  const size_t generic = name.find(u'<');
  if (generic != String::npos) name.resize(generic);
  const size_t dot = name.rfind(u'.');
  if (dot != String::npos) name = name.substr(dot + 1);
  return Trim(name);
}

}  // namespace

void AdjustPastedMethodBinding(const TClassifierKind& classifier, TProcItem& method) {
  TMethodDirectives directives = method.Directives();
  switch (classifier.ClassKind()) {
    case clInterface:
    case clDispInterface:
      DropMessage(method);
      directives = method.Directives();
      directives -= TMethodDirectives{pdForward,  pdExternal, pdUnsafe,   pdInline, pdVirtual,     pdDynamic,
                                      pdAbstract, pdMessage,  pdOverride, pdStatic, pdReintroduce, pdClassMethod};
      method.SetDirectives(directives);
      if (method.MethodKind() == mkConstructor || method.MethodKind() == mkDestructor)
        method.SetMethodKind(mkProcedure);
      else if (method.MethodKind() == mkOperator)
        method.SetMethodKind(mkFunction);
      break;
    case clRecord: {
      directives -= TMethodDirectives{pdForward, pdExternal, pdAbstract, pdReintroduce};
      if (directives.Contains(pdClassMethod) && method.MethodKind() != mkOperator) directives.Include(pdStatic);
      method.SetDirectives(directives);
      DropMessage(method);
      if (!classifier.GetBindingKinds().Contains(BindingOf(method))) {
        SetBinding(method, bkStatic);
        if (method.MethodKind() != mkOperator && method.HasDirective(pdClassMethod))
          method.SetDirective(pdStatic, true);
      }
      break;
    }
    case clObject:
      directives -=
          TMethodDirectives{pdForward, pdExternal, pdOverload, pdUnsafe, pdInline, pdAbstract, pdStatic, pdReintroduce};
      directives.Exclude(pdClassMethod);
      method.SetDirectives(directives);
      method.SetHintDirectives({});
      if (method.MethodKind() == mkOperator) method.SetMethodKind(mkFunction);
      switch (BindingOf(method)) {
        case bkOverride:
        case bkDynamic: SetBinding(method, bkVirtual); break;
        case bkMessage:
          DropMessage(method);
          SetBinding(method, bkStatic);
          break;
        default: break;
      }
      break;
    default: break;
  }
}

bool CheckPastedOverride(const TClassItem& classItem, TMethodItem& method, bool overrideVirtuals) {
  const auto makeOverride = [&method] {
    method.SetBindingKind(bkOverride);
    method.SetAbstract(false);
    return true;
  };
  if (overrideVirtuals) {
    const TBindingKind binding = method.GetBindingKind();
    if (binding == bkVirtual || binding == bkDynamic || method.IsAbstractMethod()) return makeOverride();
    return false;
  }
  const TModuleItem* module = classItem.GetModule();
  if (module == nullptr) return false;
  std::vector<const TCodeItem*> visited{&classItem};
  String ancestor = AncestorTypeName(classItem.Ancestor());
  while (!ancestor.empty()) {
    const auto* found = dynamic_cast<const TClassItem*>(module->FindType(ancestor, TCodeItems{classItem.Kind()}));
    if (found == nullptr || found->ClassKind() != classItem.ClassKind()) return false;
    for (const TCodeItem* seen : visited) {
      if (seen == found) {
        MessageServer().AddText(Format(kAncestorCycle, {classItem.Name(), found->Name(), method.Name()}));
        MessageServer().ShowMessages();
        return false;
      }
    }
    if (static_cast<int>(visited.size()) > kAncestorSearchDepth) {
      MessageServer().AddText(Format(kAncestorChainTooLong, {classItem.Name(), kAncestorSearchDepth, method.Name()}));
      MessageServer().ShowMessages();
      return false;
    }
    visited.push_back(found);
    if (const auto* inherited =
            dynamic_cast<const TMethodItem*>(found->FindChild(method.Name(), TCodeItems{ckMethod}))) {
      const TBindingKind binding = inherited->GetBindingKind();
      if (binding != bkStatic && binding != bkMessage) return makeOverride();
      return false;
    }
    ancestor = AncestorTypeName(found->Ancestor());
  }
  return false;
}

}  // namespace qor

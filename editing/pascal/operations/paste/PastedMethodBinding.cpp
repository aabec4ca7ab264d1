/*
 * Fits the directives of a pasted method to the kind of classifier it lands in, and decides
 * whether it becomes an override. The adjustment strips what the target kind cannot hold, and the
 * override check then works from the binding that is left. Both ancestor searches follow the chain
 * by type name within the module of the class, and keep the classes seen so that a circular or
 * very long chain ends. One reports such an end through an out parameter, the other as a line in
 * the message view.
 */
#include "editing/pascal/operations/paste/PastedMethodBinding.h"

#include <algorithm>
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
  // Without pdMessage the data name is left alone, so this has to run before anything else removes
  // that directive, or the identifier would stay behind.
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
  // For "Lib.TList<Lib.TItem>" the cut at "<" leaves "Lib.TList" and the last dot then gives
  // "TList". The generic part has to go first, or the last dot would be the one inside the
  // argument and the result "TItem>".
  String name = Trim(ancestor);
  const size_t generic = name.find(u'<');
  if (generic != String::npos) name.resize(generic);
  const size_t dot = name.rfind(u'.');
  if (dot != String::npos) name = name.substr(dot + 1);
  return Trim(name);
}

}  // namespace

const TCodeItem* FindMemberNamed(const TCodeItem& classItem, StringView name, TCodeItems kinds) {
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    const TCodeItem* child = classItem.GetChild(i);
    if (!kinds.Contains(child->Kind())) continue;
    const StringView names = child->Name();
    size_t from = 0;
    // In "FLeft, FTop" the parts run from 0 to 5 and from 6 to 11; from then becomes 12, past the
    // size of 11, and the loop ends. Trim takes the blank after the comma.
    while (from <= names.size()) {
      size_t to = names.find(u',', from);
      if (to == StringView::npos) to = names.size();
      if (SameText(Trim(String(names.substr(from, to - from))), String(name))) return child;
      from = to + 1;
    }
  }
  return nullptr;
}

void AdjustPastedMethodBinding(const TClassifierKind& classifier, TProcItem& method) {
  TMethodDirectives directives = method.Directives();
  switch (classifier.ClassKind()) {
    case clInterface:
    case clDispInterface:
      DropMessage(method);
      // DropMessage has changed the method, so the copy of the directives taken at the top is
      // stale and is read again before it is written back.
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
          // DropMessage comes before the binding is set: once pdMessage is gone it returns early
          // and the identifier would remain.
          DropMessage(method);
          SetBinding(method, bkStatic);
          break;
        default: break;
      }
      break;
    default: break;
  }
}

const TCodeItem* FindInheritedMember(const TClassItem& classItem, StringView name, TCodeItems kinds,
                                     TAncestorSearchEnd* end) {
  if (end != nullptr) *end = TAncestorSearchEnd::None;
  const TModuleItem* module = classItem.GetModule();
  if (module == nullptr) return nullptr;
  std::vector<const TCodeItem*> visited{&classItem};
  String ancestor = AncestorTypeName(classItem.Ancestor());
  while (!ancestor.empty()) {
    const auto* found = dynamic_cast<const TClassItem*>(module->FindType(ancestor, TCodeItems{classItem.Kind()}));
    if (found == nullptr || found->ClassKind() != classItem.ClassKind()) return nullptr;
    if (std::find(visited.begin(), visited.end(), found) != visited.end()) {
      if (end != nullptr) *end = TAncestorSearchEnd::Cycle;
      return found;
    }
    // visited starts with the class itself, so at the n-th ancestor it holds n entries: ancestors
    // 1 to 64 are searched, and the 65th ends the search. The answer is then a class, not a
    // member, so a caller has to look at end before using it.
    if (static_cast<int>(visited.size()) > kAncestorSearchDepth) {
      if (end != nullptr) *end = TAncestorSearchEnd::TooDeep;
      return found;
    }
    visited.push_back(found);
    if (const TCodeItem* member = FindMemberNamed(*found, name, kinds)) return member;
    ancestor = AncestorTypeName(found->Ancestor());
  }
  return nullptr;
}

bool CheckPastedOverride(const TClassItem& classItem, TMethodItem& method, bool overrideVirtuals) {
  const auto makeOverride = [&method] {
    method.SetBindingKind(bkOverride);
    method.SetAbstract(false);
    return true;
  };
  // Here the ancestors are not consulted at all: the method's own binding decides, and a method
  // that is neither virtual, dynamic nor abstract stays as it is.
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
    if (std::find(visited.begin(), visited.end(), found) != visited.end()) {
      MessageServer().AddText(Format(kAncestorCycle, {classItem.Name(), found->Name(), method.Name()}));
      MessageServer().ShowMessages();
      return false;
    }
    if (static_cast<int>(visited.size()) > kAncestorSearchDepth) {
      MessageServer().AddText(Format(kAncestorChainTooLong, {classItem.Name(), kAncestorSearchDepth, method.Name()}));
      MessageServer().ShowMessages();
      return false;
    }
    visited.push_back(found);
    // Of methods of that name, the one of the same parameters; when all
    // have other ones and any is an overload, the method overrides none.
    const TMethodItem* inherited = nullptr;
    const TMethodItem* first = nullptr;
    bool overloads = method.IsOverload();
    for (int i = 0; i < found->GetChildCount() && inherited == nullptr; ++i) {
      const auto* candidate = dynamic_cast<const TMethodItem*>(found->GetChild(i));
      if (candidate == nullptr || candidate->Kind() != ckMethod || !SameText(candidate->Name(), method.Name()))
        continue;
      if (first == nullptr) first = candidate;
      overloads = overloads || candidate->IsOverload();
      if (candidate->GetSignatureText() == method.GetSignatureText()) inherited = candidate;
    }
    // Without an equal signature the first method of that name stands in, so a pasted Draw(A:
    // Integer) can override a lone Draw(S: string). If either side is an overload, the two are
    // taken as different methods and the search stops.
    if (inherited == nullptr && first != nullptr) {
      if (overloads) return false;
      inherited = first;
    }
    if (inherited != nullptr) {
      // The nearest ancestor that declares the name decides. A static method there ends the search
      // with false, even if an ancestor further up has a virtual one.
      const TBindingKind binding = inherited->GetBindingKind();
      return binding != bkStatic && binding != bkMessage && makeOverride();
    }
    ancestor = AncestorTypeName(found->Ancestor());
  }
  return false;
}

}  // namespace qor

/*
 * Holds pasted C# text in a private string list with its own parser and rewrites it there until
 * its first type fits a classifier of the real module. Edits through *this change the private text
 * and edits through owner_ change the real module, so each transaction must be opened on the
 * editor that is written to. PrepareTypeFor runs the stages in a fixed order: interface or rename,
 * then modifiers, then bodies. It parses again after each stage, because the items describe the
 * text as last parsed.
 */
#include "editing/csharp/transfer/CSharpImportEditor.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/entities/CSharpEntityEditing.h"
#include "editing/csharp/entities/CSharpModifiers.h"
#include "editing/csharp/entities/CSharpRenaming.h"
#include "editing/entities/EntityDeletion.h"
#include "foundation/core/QoExceptions.h"

namespace qor {

namespace {

constexpr TCodeItems kTypeKinds = kClassLikeKinds | TCodeItems{ckDelegate, ckEnum};

// A child is tested before its own descendants, and those before the next sibling. For a namespace
// holding class A, followed by a top-level class B, the first classifier is therefore A.
TCodeItem* FirstOfKinds(TCodeItem& item, TCodeItems kinds) {
  for (int i = 0; i < item.GetChildCount(); ++i) {
    TCodeItem* child = item.GetChild(i);
    if (kinds.Contains(child->Kind())) return child;
    if (TCodeItem* found = FirstOfKinds(*child, kinds)) return found;
  }
  return nullptr;
}

// The access a member keeps in a classifier of the target's kind.
TVisibility TargetAccess(const TClassItem& target, TVisibility visibility) {
  // scDefault makes AdaptModifiers write no access modifier at all, which is what interface
  // members get here.
  if (target.IsInterface()) return scDefault;
  if (target.ClassKind() == clRecord) {
    if (visibility == kCSProtected) return kCSPrivate;
    if (visibility == kCSProtectedInternal) return kCSInternal;
  }
  return visibility;
}

bool HasBlock(const TCodeItem& item) { return item.BlockBounds() != nullptr; }

}  // namespace

// The base starts with null pointers because text_ and the adapters over it are members, built
// only after the base. They are attached once they exist, and LoadText comes last since it parses.
TCSharpImportEditor::TCSharpImportEditor(const TStrings* lines, TCSharpModuleEditor& owner)
    : TCSharpModuleEditor(nullptr, nullptr),
      owner_(owner),
      renameOptions_(std::make_unique<TCSharpIntelliReplaceOptions>()) {
  renameOptions_->SetWarnTypeParamRename(false);
  synchronizer_ = std::make_unique<TStringsSynchronizer>(text_);
  editorView_ = std::make_unique<TStringsEditorInterface>(text_);
  SetSynchronizer(synchronizer_.get());
  SetEditorInterface(editorView_.get());
  SetOptions(owner.Options());
  // The model is fetched from explorer_ at each call, so the base code sees the result of the
  // latest Reparse.
  OnGetModuleItem = [this]() { return &explorer_.Model(); };
  LoadText(lines);
}

TCSharpImportEditor::~TCSharpImportEditor() {
  // The members are destroyed before the base destructor runs, so the base must let go of both
  // adapters here or it would hold dangling pointers.
  SetSynchronizer(nullptr);
  SetEditorInterface(nullptr);
}

void TCSharpImportEditor::LoadText(const TStrings* lines) {
  // When the caller passes Text() itself, edited in place, there is nothing to copy and only the
  // parse is due.
  if (lines != &text_) {
    if (lines != nullptr) {
      text_.Assign(*lines);
    } else {
      text_.Clear();
    }
  }
  Reparse();
}

void TCSharpImportEditor::Reparse() { explorer_.ExploreText(&text_, {}); }

TCodeItem& TCSharpImportEditor::FirstItemOfKinds(TCodeItems kinds) const {
  TCodeItem* found = FirstOfKinds(explorer_.Model(), kinds);
  if (found == nullptr) throw EQoToolsException(kNoTypeToCopy);
  return *found;
}

TClassItem& TCSharpImportEditor::FirstType() const {
  auto* type = dynamic_cast<TClassItem*>(&FirstItemOfKinds(kClassLikeKinds));
  if (type == nullptr) throw EQoToolsException(kNoTypeToCopy);
  return *type;
}

TCodeItem* TCSharpImportEditor::SingleDelegate() const {
  TModuleItem& module = explorer_.Model();
  // The count is tested first, so GetChild(0) is reached only when that child exists. A delegate
  // beside any other item, or inside a namespace, gives nullptr.
  if (module.GetChildCount() != 1 || module.GetChild(0)->Kind() != ckDelegate) return nullptr;
  return module.GetChild(0);
}

bool TCSharpImportEditor::HasTypes(const TCodeItem& item) {
  for (int i = 0; i < item.GetChildCount(); ++i) {
    if (kTypeKinds.Contains(item.GetChild(i)->Kind())) return true;
  }
  return false;
}

TCodeItem* TCSharpImportEditor::FirstTypeContainer() const {
  TModuleItem& module = explorer_.Model();
  if (HasTypes(module)) return &module;
  TCodeItem::TCodeItemList containers;
  module.GetItems(containers, kClassLikeKinds | TCodeItems{ckNameSpace, ckEnum}, true);
  for (TCodeItem* container : containers) {
    if (HasTypes(*container)) return container;
  }
  return nullptr;
}

void TCSharpImportEditor::ImplementInterfaceIn(TClassItem& target, TClassItem& interfaceItem) {
  const auto& wizard = CSharpEditorHooks().ImplementInterface;
  if (!wizard) throw EQoToolsException(kInterfaceWizardNotAvailable);
  // A wizard that answers false ends the operation through Abort, so PrepareTypeFor does not go on
  // to change the header of the real class.
  if (!wizard(*this, target, interfaceItem)) Abort();
}

TClassItem& TCSharpImportEditor::PrepareTypeFor(TClassItem& target) {
  TClassItem* type = &FirstType();
  if (target.SupportsInterfaces() && type->IsInterface()) {
    interfaceImplemented_ = true;
    // The name is copied before the wizard runs, because the wizard may rewrite the text that the
    // item belongs to.
    const String name = String(type->Name());
    ImplementInterfaceIn(target, *type);
    AddInterfaceToClass(owner_, target, name);
  } else {
    interfaceImplemented_ = false;
    if (!type->SameName(target.Name())) RenameItem(type, String(type->Name()), String(target.Name()));
  }
  Reparse();
  type = &FirstType();
  // The kind is read from the fresh parse, so equal kinds skip both adaptation stages. Otherwise
  // the type is looked up again before each use, as every Reparse makes the earlier pointer stale.
  if (type->ClassKind() != target.ClassKind()) {
    AdaptModifiers(*type, target);
    Reparse();
    type = &FirstType();
    AdaptBodies(*type, target);
    Reparse();
  }
  return FirstType();
}

void TCSharpImportEditor::AdaptModifiers(TClassItem& type, const TClassItem& target) {
  type.SetClassKind(target.ClassKind());
  TEditTransaction transaction(*this);
  // Members are visited from the last to the first, so a change in the text of one does not move
  // the members still to come.
  for (int i = type.GetChildCount() - 1; i >= 0; --i) {
    TCodeItem* child = type.GetChild(i);
    if (child->GetBadFormat() || child->LineNr() < 0 || !kClassMemberKinds.Contains(child->Kind())) continue;
    // After an implemented interface the members have no useful access of their own, so the option
    // supplies it; otherwise each member keeps its own, subject to TargetAccess.
    const TVisibility visibility =
        interfaceImplemented_ ? Options().ImplementInterfaceVisibility() : child->Visibility();
    // The old access modifiers are taken out before the new one is added, so the two cannot pile
    // up. For a protected static member going into a struct, static is left, TargetAccess answers
    // private, and the set becomes private static.
    TCSModifiers modifiers = child->GetCSModifiers() - kCSAccessModifiers;
    const TVisibility access = TargetAccess(target, visibility);
    if (access != scDefault) modifiers |= CSModifiersFromVisibility(access);
    ApplyModifiers(*this, modifiers, kCSAllModifiers, TEntityList{child});
  }
}

void TCSharpImportEditor::AdaptBodies(TClassItem& type, TClassItem& target) {
  // Each member is measured against a copy owned by the target: what the
  // target's kind needs against what the pasted text has. The pasted type
  // keeps its own kind meanwhile, so that the members answer what they had.
  TEditTransaction transaction(*this);
  for (int i = type.GetChildCount() - 1; i >= 0; --i) {
    TCodeItem* child = type.GetChild(i);
    if (child->GetBadFormat() || child->LineNr() < 0) continue;
    if (auto* event = dynamic_cast<TEventItem*>(child)) {
      // wanted is a local copy, so overriding its owner makes it answer for the target's kind
      // without touching the parsed item.
      TEventItem wanted;
      wanted.Assign(*event);
      wanted.SetOwnerOverride(&target);
      // The need of the target is compared with the block the text really has; an event that
      // already matches is left alone.
      if (wanted.NeedsImplementation() != HasBlock(*event)) RebuildEventAccessors(*this, *event, wanted);
    } else if (auto* property = dynamic_cast<TPropertyItem*>(child)) {
      TPropertyItem wanted;
      wanted.Assign(*property);
      wanted.SetOwnerOverride(&target);
      TCSharpPropertyEditLinks& links = CSharpEditLinks(wanted);
      // The links record which accessors the text has, looked up by name among the child methods,
      // so a property with only a getter is not rebuilt with a setter.
      links.ReadAccess = property->FindChild(u"get", TCodeItems{ckMethod}) != nullptr ? 2 : 0;
      links.WriteAccess = property->FindChild(u"set", TCodeItems{ckMethod}) != nullptr ? 2 : 0;
      // Both sides answer the same question, one for the pasted kind and one for the target's, so
      // a property is rebuilt only when the change of kind matters to it.
      if (property->NeedsImplementation() != wanted.NeedsImplementation())
        RebuildProperty(*this, *property, wanted, GetLineIndent(*this, property->LineNr()));
    } else if (auto* method = dynamic_cast<TMethodItem*>(child)) {
      TMethodItem wanted;
      wanted.Assign(*method);
      wanted.SetOwnerOverride(&target);
      SyncMethodBody(*this, *method, wanted, true);
    }
  }
  type.SetClassKind(target.ClassKind());
}

void TCSharpImportEditor::DeleteEntitiesDirect(const TEntityList& list) {
  TEditTransaction transaction(*this);
  DeleteEntities(*this, list, true);
}

void TCSharpImportEditor::UpdateMethodDeclaration(TMethodItem& method) {
  TEditTransaction transaction(owner_);
  owner_.UpdateDeclaration(method);
}

void TCSharpImportEditor::UpdateProperty(TPropertyItem& property, TPropertyItem& newProperty) {
  TEditTransaction transaction(owner_);
  RebuildProperty(owner_, property, newProperty, GetLineIndent(owner_, property.LineNr()));
}

void AddInterfaceToClass(TCSharpModuleEditor& editor, TClassItem& classItem, const String& interfaceName) {
  // The ancestor is compared as well, without regard to case, because the name may already stand
  // there instead of in the interface list.
  if (classItem.GetBadFormat() || SameText(classItem.Ancestor(), interfaceName)) return;
  TEditTransaction transaction(editor);
  // The class block is prepared before the list is examined, so this step can take effect even
  // when the interface turns out to be listed already.
  editor.PrepareClassBlock(classItem);
  if (classItem.ImplementsInterface(interfaceName)) return;
  TStringList list;
  // SetInterfaceList takes the whole list, so the present names are read first and the new one
  // goes at the end; passing the new name alone would lose the others.
  classItem.GetInterfaceList(list);
  list.Add(interfaceName);
  classItem.SetInterfaceList(list);
  editor.UpdateDeclaration(classItem);
}

}  // namespace qor

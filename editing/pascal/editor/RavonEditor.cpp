/*
 * Forwards the commands of a Pascal module editor to free functions and short-lived helper
 * objects, which take the editor as their first argument and do the work. The command methods
 * therefore hold little logic: they turn away null or unsuitable items, or hand them to the base
 * editor, before passing references on. Two pieces of process-wide state sit beside them, the
 * rename options and the hook table. The options are made on first use and live until they are
 * freed; the hooks are swapped in and out by a scope object and read anew whenever a bookmark is
 * set.
 */
#include "editing/pascal/editor/RavonEditor.h"

#include <memory>
#include <utility>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "editing/core/EntityChecks.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/entities/EntityCommands.h"
#include "editing/entities/PrototypePaste.h"
#include "editing/pascal/operations/code/PascalLocalVars.h"
#include "editing/pascal/operations/entities/PascalEntityEditing.h"
#include "editing/pascal/operations/entities/PascalEntityRenaming.h"
#include "editing/pascal/operations/members/PascalCreationalCode.h"
#include "editing/pascal/operations/members/PascalFactoryMethod.h"
#include "editing/pascal/operations/members/PascalIndexers.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "editing/pascal/operations/paste/RavonPaste.h"
#include "editing/pascal/operations/types/PascalClassifiers.h"
#include "editing/pascal/operations/types/PascalDelegates.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The enumerator names are literals in arrays of static storage, so type info built over them
// stays valid for the whole run.
constexpr StringView kRenameScopeNames[] = {u"mrsNone", u"mrsClass", u"mrsModule"};
constexpr StringView kConfirmationModeNames[] = {u"afmConfirm", u"afmEnabled", u"afmDisabled"};
constexpr TTypeInfo TypeInfoTPascalMemberRenameScope = EnumTypeInfo(u"TPascalMemberRenameScope", kRenameScopeNames);
constexpr TTypeInfo TypeInfoTFeatureConfirmationMode =
    EnumTypeInfo(u"TFeatureConfirmationMode", kConfirmationModeNames);

// Holds the one options object, empty until someone asks for it. The reference lets the accessor
// fill the slot and the free function empty it. Being a function-local static, it is initialised
// on the first call and does not depend on the order of static initialisers in other units.
std::unique_ptr<TQorIntelliReplaceOptions>& IntelliReplaceSlot() {
  static std::unique_ptr<TQorIntelliReplaceOptions> options;
  return options;
}

}  // namespace

// ---- options --------------------------------------------------------------------------

const TClassInfo& TQorIntelliReplaceOptions::StaticClassInfo() {
  using T = TQorIntelliReplaceOptions;
  // Built once, on the first call, and shared afterwards; the parent's info is obtained during
  // that build. The property names are separate strings, so renaming an accessor in C++ leaves the
  // published name as it is.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TQorIntelliReplaceOptions", u"RavonEditor", &TIntelliReplaceOptions::StaticClassInfo())
          .Enum(u"MethodRenameScope", TypeInfoTPascalMemberRenameScope, &T::MethodRenameScope, &T::SetMethodRenameScope)
          .Default()
          .Enum(u"PropertyRenameScope", TypeInfoTPascalMemberRenameScope, &T::PropertyRenameScope,
                &T::SetPropertyRenameScope)
          .Default()
          .Boolean(u"RenameClassInUnit", &T::RenameClassInUnit, &T::SetRenameClassInUnit)
          .Default()
          .Boolean(u"RenameFieldInMethods", &T::RenameFieldInMethods, &T::SetRenameFieldInMethods)
          .Default()
          .Boolean(u"RenameFieldInPropAccess", &T::RenameFieldInPropAccess, &T::SetRenameFieldInPropAccess)
          .Default()
          .Build();
  return info;
}

TQorIntelliReplaceOptions& PascalIntelliReplaceOptions() {
  auto& slot = IntelliReplaceSlot();
  // Also runs after a free: the next caller then gets a new object with its initial values, not
  // the settings held before.
  if (!slot) slot = std::make_unique<TQorIntelliReplaceOptions>();
  return *slot;
}

// Ends the life of the object, so references and pointers obtained earlier must not be used
// afterwards. With an empty slot it does nothing.
void FreePascalIntelliReplaceOptions() { IntelliReplaceSlot().reset(); }

const TClassInfo& TQorPascalEditorOptions::StaticClassInfo() {
  using T = TQorPascalEditorOptions;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TQorPascalEditorOptions", u"RavonEditor", &TModuleEditorOptions::StaticClassInfo())
          .Boolean(u"PasteClassInsertsType", &T::PasteClassInsertsType, &T::SetPasteClassInsertsType)
          .Default()
          .Enum(u"RemoveModuleFromImplUses", TypeInfoTFeatureConfirmationMode, &T::RemoveModuleFromImplUses,
                &T::SetRemoveModuleFromImplUses)
          .Default()
          .Build();
  return info;
}

// Registers a factory, not an object: each call of the lambda makes a separate options instance
// owned by whoever receives it.
void RegisterQorPascalEditorOptions() {
  RegisterEditorOptionsClass([] { return std::make_unique<TQorPascalEditorOptions>(); });
}

// ---- hooks ----------------------------------------------------------------------------

TRavonEditorHooks& RavonEditorHooks() {
  // One table for the whole program, returned by mutable reference so that a scope can replace its
  // contents in place.
  static TRavonEditorHooks hooks;
  return hooks;
}

// The current hooks are moved into previous_ before the body installs the new ones; the other
// order would lose them. The table is replaced as a whole, so a hook left empty in the argument is
// empty for the scope's duration and does not fall back to the previous one.
TRavonEditorHooksScope::TRavonEditorHooksScope(TRavonEditorHooks hooks) : previous_(std::move(RavonEditorHooks())) {
  RavonEditorHooks() = std::move(hooks);
}

// Nested scopes must end in reverse order. If A installs h1 and B then h2, ending B brings back h1
// and ending A the original; ending A first would leave h1 installed after both are gone.
TRavonEditorHooksScope::~TRavonEditorHooksScope() { RavonEditorHooks() = std::move(previous_); }

// ---- the editor -----------------------------------------------------------------------

TRavonEditor::TRavonEditor(TModuleItem* moduleItem, TEditSynchronizer* synchronizer)
    : TPascalModuleEditor(moduleItem, synchronizer) {}

TPascalMemberRenameScope TRavonEditor::MemberRenameScope() const {
  const TPascalMemberRenameScope scope = PascalIntelliReplaceOptions().MethodRenameScope();
  // Class scope is widened to the module: mrsClass and mrsModule both give mrsModule, mrsNone
  // stays mrsNone. Callers never see mrsClass, even when the option holds it.
  return scope == mrsClass ? mrsModule : scope;
}

// The pointer refers to the shared object, which the caller does not own.
TIntelliReplaceOptions* TRavonEditor::IntelliReplaceOptions() { return &PascalIntelliReplaceOptions(); }

void TRavonEditor::BookmarkMethodBody(int line) {
  TEditorInterface* editor = EditorInterface();
  if (editor == nullptr) return;
  const auto& hook = RavonEditorHooks().AddMethodBookmark;
  // An empty hook selects the default bookmark number; a set hook is asked again on each call.
  const int bookmark = hook ? hook() : kDefaultAddMethodBookmark;
  editor->GotoPos(line + 2, 0);
  editor->SetBookmark(line + 2, 0, bookmark);
}

// Sets the same bookmark at the same place as BookmarkMethodBody but leaves the caret where it is.
// Without an editor interface nothing happens and the hook is not called.
void TRavonEditor::MarkNewImplementation(int line) {
  TEditorInterface* editor = EditorInterface();
  if (editor == nullptr) return;
  const auto& hook = RavonEditorHooks().AddMethodBookmark;
  editor->SetBookmark(line + 2, 0, hook ? hook() : kDefaultAddMethodBookmark);
}

void TRavonEditor::RenameItem(TCodeItem* item, const String& oldName, const String& newName) {
  // The helper below takes a reference, so a null item has to leave here.
  if (item == nullptr) return TPascalModuleEditor::RenameItem(item, oldName, newName);
  RenamePascalItem(*this, *item, oldName, newName);
}

void TRavonEditor::RenameHandler(const String& oldName, const String& newName) {
  // The qor:: is needed: inside the class the plain name finds this member, which hides the free
  // function. The same holds for the other forwarders whose target shares their name.
  qor::RenameHandler(*this, oldName, newName);
}

void TRavonEditor::EditItem(TCodeItem* item) {
  if (item == nullptr) return TPascalModuleEditor::EditItem(item);
  EditPascalItem(*this, *item);
}

void TRavonEditor::Reserved6() {
  RaiseNotImplemented({});
  throw EQoToolsException(Format(kNotImplemented, {kThisFunction}));
}

// ---- adding members -------------------------------------------------------------------

void TRavonEditor::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) { AddMemberToClass(classItem, kind, {}); }

void TRavonEditor::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind, const String& name) {
  // The adder is a temporary that lives for this one call, so nothing carries over from one added
  // member to the next.
  TPascalMemberAdder(*this).AddMemberToClass(classItem, kind, name);
}

void TRavonEditor::AddMethodFromData(const TAddMethodData& data) { TPascalMemberAdder(*this).AddMethodFromData(data); }

void TRavonEditor::ApplyCreationalCode(TCreationalWizardData* data) { qor::ApplyCreationalCode(*this, data); }

void TRavonEditor::AddMethodImplementations(const TEntityList& list, const String& bodyCode) {
  TPascalMemberAdder(*this).AddMethodImplementations(list, bodyCode);
}

// ---- the operations of other groups, not written yet ----------------------------------

void TRavonEditor::SetCallConvention(const TEntityList&, TCallConvention) { RaiseNotImplemented({}); }
void TRavonEditor::SetFieldKind(const TEntityList&, TFieldKind) { RaiseNotImplemented({}); }
void TRavonEditor::SetHintDirectives(const TEntityList&, THintDirectives) { RaiseNotImplemented({}); }
void TRavonEditor::SetMethodBinding(const TEntityList&, TMethodDirectives, TMethodDirectives) {
  RaiseNotImplemented({});
}
void TRavonEditor::ApplyParamWizard(const TEntityList& list, TParamWizardData* data) {
  qor::ApplyParamWizard(*this, list, data);
}
void TRavonEditor::ChangeType(const TEntityList&, const String&) { RaiseNotImplemented({}); }
void TRavonEditor::ChangeVisibility(const TEntityList&, TVisibility) { RaiseNotImplemented({}); }
void TRavonEditor::RenameEntity(TCodeItem* item, const String& newName) {
  // The old name is read from the item before the rename starts. A null item gives an empty old
  // name and ends in the base editor's RenameItem.
  RenameItem(item, item != nullptr ? String(item->Name()) : String(), newName);
}

void TRavonEditor::AddFactoryMethod(TCodeItem* classItem) { qor::AddFactoryMethod(*this, classItem); }
// The qualified call reaches the base version; unqualified, it would call itself without end.
void TRavonEditor::AddLocalVariable() { TPascalModuleEditor::AddLocalVariable(); }
void TRavonEditor::ConvertEntity(TCodeItem*, TCodeItem*, TCodeItemKind) { RaiseNotImplemented({}); }
void TRavonEditor::ConvertMember(TCodeItemKind toKind) { qor::ConvertMember(*this, toKind); }
void TRavonEditor::ConvertMembers(TCodeItem*, const TEntityList&, TCodeItemKind) { RaiseNotImplemented({}); }
void TRavonEditor::ExtractMethod() { RaiseNotImplemented({}); }
void TRavonEditor::ExtractProperty() { RaiseNotImplemented({}); }
void TRavonEditor::InsertComponentName() { RaiseNotImplemented({}); }
void TRavonEditor::IntroduceParameterObject(TCodeItem*) { RaiseNotImplemented({}); }
void TRavonEditor::EditParameters(TParamWizardData*&) { EditParametersAtCursor(*this); }
void TRavonEditor::RenameParameter() { RaiseNotImplemented({}); }
void TRavonEditor::ConvertMethodToClass(TCodeItem*) { RaiseNotImplemented({}); }

int TRavonEditor::AddClassifier(TModuleItem* module, TClassKind kind, const TStrings& lines, const String& ancestor) {
  // -1 is the answer for a null module, where nothing is added.
  if (module == nullptr) return -1;
  return qor::AddClassifier(*this, *module, kind, lines, ancestor);
}
void TRavonEditor::AddClass(int kind) { qor::AddClass(*this, kind); }
void TRavonEditor::AddDelegate() { qor::AddDelegate(*this); }
void TRavonEditor::AddDelegateFromProc(int, TCodeItem* proc) { qor::AddDelegateFromProc(*this, proc); }
void TRavonEditor::DelegateFromMethod() { qor::DelegateFromMethod(*this); }
void TRavonEditor::AddDescendant() { qor::AddDescendant(*this); }
void TRavonEditor::ImplementIndexer(TCodeItem* item) { qor::ImplementIndexer(*this, item); }
void TRavonEditor::AddIndexer() { qor::AddIndexer(*this); }
void TRavonEditor::CopyMembersInto(TCodeItem* targetClass, TCodeItem* sourceClassifier) {
  qor::CopyMembersInto(*this, targetClass, sourceClassifier);
}
void TRavonEditor::ChangeClassHeader(TCodeItem* item, const String& text) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  // The cast gives null for a null item as well as for one that is not a class, so both are
  // refused here. The dereference below relies on this call not returning.
  if (classItem == nullptr) RaiseNotAllowedOnClassifier();
  qor::ChangeClassHeader(*this, *classItem, text);
}

// ---- entity copy and paste -------------------------------------------------------------

void TRavonEditor::WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                     const TEntityList& list) {
  qor::WriteEntitiesText(*this, copyKind, container, stream, list);
}

// Unlike the writing step, which gets a const list, this one passes the caller's list on as
// modifiable, so its contents should not be relied on afterwards.
void TRavonEditor::DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) {
  qor::DeleteCopiedEntities(*this, copyKind, container, list);
}

// The lines are handed on as modifiable too; a caller that needs the pasted text unchanged should
// pass a copy.
void TRavonEditor::PasteMembers(TCodeItem* item, TStrings& lines, int flags) {
  qor::PasteMembers(*this, item, lines, flags);
}

void TRavonEditor::PasteProcedures(TClassItem* classItem, TStrings& lines, bool asLocal) {
  qor::PasteProcedures(*this, classItem, lines, asLocal);
}

void TRavonEditor::ImportDeclarations(TStrings& lines, bool asFragment) {
  qor::ImportDeclarations(*this, lines, asFragment);
}

}  // namespace qor

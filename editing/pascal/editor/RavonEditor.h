// TRavonEditor: the concrete module editor of Object Pascal source.
//
// One instance edits one module for its module link (which owns it); the
// commands, the explorer and the entity bar reach it through the operations
// of TModuleEditor / TPascalModuleEditor and through the three groups of
// ModuleEditorIntf.h (IClassModuleEditor, IRefactoringModuleEditor,
// IEntityInsightEditor), which never own it.
//
// Conventions every operation keeps:
//   1. one edit transaction (TEditTransaction) around everything it writes;
//   2. new and edited entities are prepared as edit-info items whose parent
//      is the target class, and shown in the entity dialog (TEditable::Edit);
//      Cancel ends the operation without a change;
//   3. every visibility written goes through the classifier's
//      AdjustVisibility before and after the dialog;
//   4. declarations are written with InsertDeclaration at the item's
//      indentation, implementations with TPascalMemberPlacement::
//      WriteImplementation;
//   5. the edit result gets the lines of the new items (AddSelectedLine) and
//      the line to focus;
//   6. failures are EQoToolsException, raised before the first write.
//
// Adding members is TPascalMemberAdder (editing/pascal/operations/
// PascalMemberAdding.h), where they go TPascalMemberPlacement
// (PascalMemberPlacement.h), the bodies of new methods PascalMethodBodies.h.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/records/ModuleEditorOptions.h"

namespace qor {

class TClassItem;
class TMethodItem;
class TProcItem;

inline constexpr const Char* kImplementingMethodNotFound = u"Implementing method \"%s\" not found.\rCreate it?";
inline constexpr const Char* kDefaultMethodName = u"NewMethod";
inline constexpr const Char* kDefaultFieldName = u"Field";
inline constexpr const Char* kDefaultResClauseName = u"IUnknown._AddRef";
inline constexpr const Char* kResClauseNotFoundSuffix = u".NotFound";
inline constexpr const Char* kMethodImplementationSnippetType = u"method-implementation";
inline constexpr const Char* kCannotPasteProcedures = u"Cannot paste procedures in this classifier";
// A pasted member whose name the class has already (other than an overload
// of another signature): the member's and the class's names.
inline constexpr const Char* kPastedMemberNameTaken = u"Cannot paste %s: %s has a member of that name already";
// The bookmark a new method body gets when no hook says otherwise.
inline constexpr int kDefaultAddMethodBookmark = 9;

// ---- options ------------------------------------------------------------------------

// The IntelliReplace (rename) options of Pascal.
class TQorIntelliReplaceOptions : public TIntelliReplaceOptions {
  QOR_PERSISTENT_CLASS(TQorIntelliReplaceOptions)

 public:
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  TPascalMemberRenameScope MethodRenameScope() const { return methodRenameScope_; }
  void SetMethodRenameScope(TPascalMemberRenameScope value) { methodRenameScope_ = value; }
  TPascalMemberRenameScope PropertyRenameScope() const { return propertyRenameScope_; }
  void SetPropertyRenameScope(TPascalMemberRenameScope value) { propertyRenameScope_ = value; }
  bool RenameClassInUnit() const { return renameClassInUnit_; }
  void SetRenameClassInUnit(bool value) { renameClassInUnit_ = value; }
  bool RenameFieldInMethods() const { return renameFieldInMethods_; }
  void SetRenameFieldInMethods(bool value) { renameFieldInMethods_ = value; }
  bool RenameFieldInPropAccess() const { return renameFieldInPropAccess_; }
  void SetRenameFieldInPropAccess(bool value) { renameFieldInPropAccess_ = value; }

 private:
  TPascalMemberRenameScope methodRenameScope_ = mrsClass;
  TPascalMemberRenameScope propertyRenameScope_ = mrsClass;
  bool renameClassInUnit_ = true;
  bool renameFieldInMethods_ = true;
  bool renameFieldInPropAccess_ = true;
};

// The process-wide Pascal rename options, created on first use and kept
// until FreePascalIntelliReplaceOptions (shutdown).
TQorIntelliReplaceOptions& PascalIntelliReplaceOptions();
void FreePascalIntelliReplaceOptions();

// The editing options of Pascal: the base options plus
// RemoveModuleFromImplUses and PasteClassInsertsType, all published.
class TQorPascalEditorOptions : public TPascalEditorOptions {
  QOR_PERSISTENT_CLASS(TQorPascalEditorOptions)

 public:
  TQorPascalEditorOptions() = default;
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  // PascalIntelliReplaceOptions.
  TIntelliReplaceOptions* IntelliReplaceOptions() override { return &PascalIntelliReplaceOptions(); }

  bool PasteClassInsertsType() const { return pasteClassInsertsType_; }
  void SetPasteClassInsertsType(bool value) { pasteClassInsertsType_ = value; }

 private:
  bool pasteClassInsertsType_ = true;
};

// Registers TQorPascalEditorOptions as the options class of Pascal (a
// start-up step; UnregisterPascalEditorOptions undoes it).
void RegisterQorPascalEditorOptions();

// ---- hooks --------------------------------------------------------------------------

class TRavonEditor;

// The analysis of the caret statement that names and types a new field:
// given the routine at the caret, it may set name (only when wantName) and
// typeName; false when it found nothing.
struct TFieldAnalysis {
  bool wantName = false;
  String name;
  String typeName;
};

struct TRavonEditorHooks {
  // Fills the parameters (and for an assignment the result type and the
  // kind mkFunction) of a new method from the call statement at the caret;
  // false when there is none. Without it: DetectMethodFromCall
  // (PascalMemberAdding.h).
  std::function<bool(TRavonEditor& editor, TMethodItem& method)> DetectMethodFromCall;
  // The assignment analysis for a new field in routine proc. Without it:
  // AnalyzeFieldAssignment (PascalMemberAdding.h).
  std::function<bool(TRavonEditor& editor, TProcItem& proc, TFieldAnalysis& analysis)> AnalyzeFieldAssignment;
  // The bookmark number of a new method body. Without it:
  // kDefaultAddMethodBookmark.
  std::function<int()> AddMethodBookmark;
};

// The installed hooks. An analysis hook that raises is treated as having
// found nothing: the defaults stand.
TRavonEditorHooks& RavonEditorHooks();

// Installs hooks for its lifetime and puts the ones before back.
class TRavonEditorHooksScope {
 public:
  explicit TRavonEditorHooksScope(TRavonEditorHooks hooks);
  ~TRavonEditorHooksScope();
  TRavonEditorHooksScope(const TRavonEditorHooksScope&) = delete;
  TRavonEditorHooksScope& operator=(const TRavonEditorHooksScope&) = delete;

 private:
  TRavonEditorHooks previous_;
};

// ---- the designer's new event handler -----------------------------------------------

// A parameter of an event type. Flags as the host's type data has them.
struct TAddMethodParam {
  static constexpr uint8_t kVar = 1;
  static constexpr uint8_t kConst = 2;
  static constexpr uint8_t kArrayOf = 4;
  static constexpr uint8_t kOut = 32;
  uint8_t Flags = 0;
  String Name;
  String TypeName;
};

// What the designer's method property editor asks for: an event handler
// MethodName of an event type, given as a parsed parameter list.
struct TAddMethodData {
  String MethodName;
  // mkProcedure or mkFunction; any other kind adds nothing.
  TMethodKind MethodKind = mkProcedure;
  std::vector<TAddMethodParam> Params;
  String ResultType;
  // The kind the declaration and implementation are placed as
  // (mkConstructor for an "OnCreate" handler when the option says so).
  TMethodKind SortKind = mkProcedure;
  bool CallInherited = false;
  bool AddToDo = false;
  bool SortDeclaration = true;
  bool SortImplementation = true;
};

// ---- the editor ----------------------------------------------------------------------

// The set of kinds that may never be moved.
inline constexpr TCodeItems kRavonUnmovableKinds =
    kBaseUnmovableKinds | TCodeItems{ckUses, ckNameSpace, ckEnumValue, ckNone, ckVariantSection};

class TRavonEditor : public TPascalModuleEditor,
                     public IEntityInsightEditor,
                     public IRefactoringModuleEditor,
                     public IClassModuleEditor {
 public:
  TRavonEditor(TModuleItem* moduleItem, TEditSynchronizer* synchronizer);

  // The visibility offered for the next new event: scPublished at first,
  // then the one last chosen for a classifier with visibility sections.
  TVisibility LastEventVisibility() const { return lastEventVisibility_; }
  void SetLastEventVisibility(TVisibility visibility) { lastEventVisibility_ = visibility; }

  // ---- overrides of the bases
  TCodeItems UnmovableKinds() const override { return kRavonUnmovableKinds; }
  // MethodRenameScope of the rename options; mrsClass reads as mrsModule.
  TPascalMemberRenameScope MemberRenameScope() const override;
  // PascalIntelliReplaceOptions.
  virtual TIntelliReplaceOptions* IntelliReplaceOptions();
  // The caret to line + 2 (the first line of a fresh body) and the
  // AddMethodBookmark bookmark there.
  virtual void BookmarkMethodBody(int line);
  // The AddMethodBookmark bookmark on the first body line of a new
  // stand-alone routine (header line + 2).
  void MarkNewImplementation(int line) override;

  // ==== renaming entities (editing/pascal/operations/entities/PascalEntityRenaming.h)
  // RenamePascalItem: fields, methods, properties and events, resolution
  // clauses, classifiers, delegates and other types; routines by the base.
  void RenameItem(TCodeItem* item, const String& oldName, const String& newName) override;
  // After the IDE renamed an event handler of the designed class.
  void RenameHandler(const String& oldName, const String& newName);
  // EditPascalItem (editing/pascal/operations/entities/PascalEntityEditing.h):
  // the entity dialog of a class, delegate, field, method, property, event
  // or resolution clause; routines by the base.
  void EditItem(TCodeItem* item) override;

  // ==== adding members (editing/pascal/operations/members/PascalMemberAdding.h) =====
  // AddMemberToClass and AddMethodFromData of TPascalMemberAdder.
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) override;
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind, const String& name);
  void AddMethodFromData(const TAddMethodData& data);
  // ApplyCreationalCode of PascalCreationalCode.h.
  void ApplyCreationalCode(TCreationalWizardData* data) override;

  // ==== entity copy and paste (editing/pascal/operations/paste/RavonPaste.h) ========
  // WriteEntitiesText, DeleteCopiedEntities, PasteMembers, PasteProcedures
  // and ImportDeclarations of RavonPaste.h.
  void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                         const TEntityList& list) override;
  void DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) override;
  void PasteMembers(TCodeItem* item, TStrings& lines, int flags) override;
  void PasteProcedures(TClassItem* classItem, TStrings& lines, bool asLocal) override;
  void ImportDeclarations(TStrings& lines, bool asFragment) override;

  // ==== IEntityInsightEditor ==================================================
  // AddMethodImplementations of TPascalMemberAdder.
  void AddMethodImplementations(const TEntityList& list, const String& bodyCode) override;
  void SetCallConvention(const TEntityList& list, TCallConvention callConvention) override;
  void Reserved() override {}
  void SetFieldKind(const TEntityList& list, TFieldKind kind) override;
  void SetHintDirectives(const TEntityList& list, THintDirectives directives) override;
  void SetMethodBinding(const TEntityList& list, TMethodDirectives directives, TMethodDirectives mask) override;
  void ApplyParamWizard(const TEntityList& list, TParamWizardData* data) override;
  void ChangeType(const TEntityList& list, const String& typeName) override;
  void ChangeVisibility(const TEntityList& list, TVisibility visibility) override;
  void RenameEntity(TCodeItem* item, const String& newName) override;
  // "This function is not implemented".
  [[noreturn]] void Reserved6();

  // ==== IRefactoringModuleEditor ==============================================
  void AddFactoryMethod(TCodeItem* classItem) override;
  void AddLocalVariable() override;
  void ConvertEntity(TCodeItem* classItem, TCodeItem* item, TCodeItemKind kind) override;
  void ConvertMember(TCodeItemKind toKind) override;
  void ConvertMembers(TCodeItem* item, const TEntityList& list, TCodeItemKind kind) override;
  void ExtractMethod() override;
  void ExtractProperty() override;
  void InsertComponentName() override;
  void IntroduceParameterObject(TCodeItem* proc) override;
  void EditParameters(TParamWizardData*& data) override;
  void RenameParameter() override;
  void ConvertMethodToClass(TCodeItem* proc) override;

  // ==== IClassModuleEditor (editing/pascal/operations/types: PascalClassifiers.h,
  // PascalDelegates.h) ========================================================
  // name: the ancestor of the new classifier.
  int AddClassifier(TModuleItem* module, TClassKind kind, const TStrings& lines, const String& name) override;
  void AddClass(int kind) override;
  void AddDelegate() override;
  // The same operation as AddDelegate.
  void AddDelegateDefault() override { AddDelegate(); }
  void AddDelegateFromProc(int kind, TCodeItem* proc) override;
  void DelegateFromMethod() override;
  void AddDescendant() override;
  void ImplementIndexer(TCodeItem* item) override;
  void AddIndexer() override;
  void CopyMembersInto(TCodeItem* targetClass, TCodeItem* sourceClassifier) override;
  void ChangeClassHeader(TCodeItem* item, const String& text) override;

 private:
  TVisibility lastEventVisibility_ = scPublished;
};

}  // namespace qor

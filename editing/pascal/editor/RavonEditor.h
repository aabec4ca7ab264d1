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
//      indentation, implementations with WriteImplementation;
//   5. the edit result gets the lines of the new items (AddSelectedLine) and
//      the line to focus;
//   6. failures are EQoToolsException, raised before the first write.
//
// Adding members (AddMemberToClass and the placement rules) is in
// PascalMemberAdding.cpp: where a new field, method, property or resolution
// clause goes in a class (sorted or appended, creating the visibility and
// "var"/"class var"/"const"/"resourcestring" lines it needs, in section
// order), where its implementation goes, and the default bodies. A class
// whose text the parser could not place (a stub, or no header end) is
// refused with kBadFormattedItem before anything is written.
//
// A new method is filled from the call at the caret, and a new field named
// and typed from the assignment at the caret, by the parameter detector and
// the assignment analyzer; TRavonEditorHooks can put other analyses and the
// bookmark number of a new method body in their place. An analysis that
// fails leaves the defaults.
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
class TDelegateItem;
class TMethodItem;
class TMethodImplItem;
class TProcItem;
class TVisibilityItem;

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
  // false when there is none. Without it: TRavonEditor::DetectMethodFromCall.
  std::function<bool(TRavonEditor& editor, TMethodItem& method)> DetectMethodFromCall;
  // The assignment analysis for a new field in routine proc. Without it:
  // TRavonEditor::AnalyzeFieldAssignment.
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

  // ==== adding members (PascalMemberAdding.cpp) ===============================

  // ckField, ckMethod, ckResClause here; ckProperty and ckEvent through
  // AddProperty / AddEvent; any other kind: "This function is not
  // implemented". A class item that is not a class: kNotAllowedOnClassifier.
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) override;
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind, const String& name);
  void AddField(TClassItem& classItem, const String& name);
  // delegate: a method pointer type whose signature the new method takes.
  void AddMethod(TClassItem& classItem, const String& name, TDelegateItem* delegate);
  void AddResClause(TClassItem& classItem);
  virtual void AddProperty(TClassItem& classItem, const String& name);
  virtual void AddEvent(TClassItem& classItem, const String& name);
  // The designer's new event handler (nothing when the designed class is
  // missing or already has a member of that name).
  void AddMethodFromData(const TAddMethodData& data);

  // ---- placement: 0-based lines clipped to 0 .. line count
  int FieldInsertLine(TClassItem& classItem, TFieldKind fieldKind, const String& name, TVisibility visibility);
  int MethodInsertLine(TClassItem& classItem, TVisibility visibility, TMethodKind methodKind, const String& name);
  // kind ckEvent for events, else ckProperty.
  int PropertyInsertLine(TClassItem& classItem, TVisibility visibility, TCodeItemKind kind, const String& name);
  int ResClauseInsertLine(TClassItem& classItem, TVisibility visibility);
  using TPascalModuleEditor::ImplementationInsertLine;
  int ImplementationInsertLine(TClassItem& classItem, TMethodItem& method);
  int MemberIndent(const TClassItem& classItem) const;
  // The class's header and end are where the text says, else
  // kBadFormattedItem.
  void CheckPlaced(const TClassItem& classItem) const;
  // Inserts a member declaration at line with the class's member indent.
  int InsertMember(TClassItem& classItem, TCodeItem& item, int line, const TStrings* prologLines);
  // visibility as the class's classifier adjusts it (unchanged without one).
  TVisibility AdjustedVisibility(const TClassItem& classItem, TVisibility visibility) const;
  // A class in short form gets "end;" first. kBadFormattedItem for a stub
  // or unplaced class.
  void EnsureClassBody(TClassItem& classItem);
  // The visibility line of V: the existing one, else a new one in section
  // order; nullptr when the class cannot hold one.
  TVisibilityItem* CreateVisibilitySection(TClassItem& classItem, TVisibility visibility);
  // A new "var"/"class var"/"const"/"resourcestring" line at line.
  void CreateCodeSection(TClassItem& classItem, int line, TVisibility visibility, TCodeSectionKind kind);
  TVisibility VisibilityAtCaret(TClassItem& classItem, TVisibility defaultVisibility);
  // name (or the selection, or the word at the caret), made a valid, unique
  // member name of the class; defaultName when it is not valid.
  String MakeMemberName(const String& name, TClassItem& classItem, const String& defaultName);
  // The method implementation of the class that holds the caret.
  TMethodImplItem* ImplementationAtCaret(TClassItem& classItem);
  // The call at the caret inside a routine body: a new method takes the
  // call's name and its parameters from the arguments, and when the call's
  // result is assigned, kind mkFunction with the target's type. False when
  // the caret is not on a call in a routine body.
  bool DetectMethodFromCall(TMethodItem& method);
  // The caret statement of routine proc read for a new field: an assignment
  // gives the field's type from its expression and, when analysis.wantName,
  // its target as the name unless the routine knows that name.
  bool AnalyzeFieldAssignment(TProcItem& proc, TFieldAnalysis& analysis);

  // ---- implementations and bodies
  // Writes the implementation of method (line -1: ImplementationInsertLine)
  // and answers its header line. completeBody: body is the whole text below
  // the header; else it goes between "begin" and "end;".
  int WriteImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line, const TStrings* prologLines,
                          bool completeBody, const String& body);
  int AddImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line, const String& body);
  String NewMethodBody(TMethodItem& method);
  String DefaultMethodBody(TMethodItem& method);
  // Constructors, destructors, methods and operators, then the names.
  static int CompareMethodOrder(TMethodKind kindA, const String& nameA, TMethodKind kindB, const String& nameB);

  // ==== entity copy and paste (editing/pascal/operations/RavonPaste.h) ========
  // WriteEntitiesText, DeleteCopiedEntities, PasteMembers, PasteProcedures
  // and ImportDeclarations of RavonPaste.h.
  void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                         const TEntityList& list) override;
  void DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) override;
  void PasteMembers(TCodeItem* item, TStrings& lines, int flags) override;
  void PasteProcedures(TClassItem* classItem, TStrings& lines, bool asLocal) override;
  void ImportDeclarations(TStrings& lines, bool asFragment) override;

  // ==== IEntityInsightEditor ==================================================
  // The body code into each method: in front of the final "end;" of an
  // implementation it has (a one-line body is split first), else in a new
  // implementation.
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

  // ==== IClassModuleEditor ====================================================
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
  // Placement helpers over the class's children sorted by position.
  std::vector<TCodeItem*> PlacedChildren(const TClassItem& classItem) const;
  // After the visibility line of V (created when missing), else after the
  // class header.
  int AfterVisibilityLine(TClassItem& classItem, TVisibility visibility);
  // After the last "var", "class var" or "const" line of V among children,
  // else AfterVisibilityLine.
  int AfterVarSection(TClassItem& classItem, const std::vector<TCodeItem*>& children, TVisibility visibility);
  // The other methods named like method get "overload".
  void MarkSameNameOverloads(TClassItem& classItem, TMethodItem& method);
  // Turns "begin ... end;" on the header's or one line into lines of their
  // own; answers whether anything changed.
  bool SplitOneLineBody(TProcItem& impl);
  // The expanded snippet (blank lines at its ends removed, a to-do line
  // after it with addToDo); without a snippet of that name the default body
  // when defaultWithoutSnippet, else "".
  String SnippetMethodBody(TMethodItem& method, const String& snippetName, bool addToDo, bool defaultWithoutSnippet);
  // The body without the to-do line: the inherited call, "Result := ;" or
  // nothing.
  String InheritedBody(const TMethodItem& method) const;
  // BookmarkMethodBody on the implementation written last.
  void BookmarkNewBody();

  TVisibility lastEventVisibility_ = scPublished;
  // The implementation WriteImplementation wrote last (in the model).
  TMethodImplItem* lastImplementation_ = nullptr;
};

}  // namespace qor

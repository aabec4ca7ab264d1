// The C# module editors.
//
// TCustomCSModuleEditor (CSharpModuleEditorBase.h) is the C# layer over
// TModuleEditor.
//
// TCSharpModuleEditor is the concrete editor of C# source: it adds fields,
// methods, properties, events, indexers, factory methods, method bodies and
// creational code (each operation in a file of its own in
// editing/csharp/members: CSharpMemberAdding.h, CSharpIndexers.h,
// CSharpFactoryMethod.h, CSharpMethodBodies.h, CSharpCreationalCode.h),
// adds types and using directives, edits entities, their modifiers and
// types, and renames (editing/csharp/entities: CSharpTypeAdding.h,
// CSharpEntityEditing.h, CSharpModifiers.h, CSharpRenaming.h), converts
// members into one another, encapsulates fields, breaks up properties and
// replaces methods with method objects (editing/csharp/conversions:
// CSharpMemberConversions.h, CSharpFieldEncapsulation.h,
// CSharpPropertyBreakUp.h, CSharpMethodObject.h), and answers the four
// operation groups of ModuleEditorIntf.h. Every C# text it writes follows the same conventions:
//
//   - one edit transaction per operation (TEditTransaction);
//   - an entity dialog on an edit-info item (its Edit), Cancel ends without
//     a change; every visibility written goes through the target
//     classifier's AdjustVisibility, before and after the dialog;
//   - before the first insertion into a classifier PrepareClassBlock opens
//     a one-line empty block ("class A { }") and marks the class Normalized;
//   - braces: with CompactBlocks " {" ends the header line, else "{" stands
//     on a line of its own; a body is indented by BlockIndention; an empty
//     body is one empty line;
//   - a new member is built at indentation 0 and indented as a whole by
//     MemberIndent (the indentation of the class's first placed member, else
//     the class's own plus BlockIndention), then inserted with tabs when
//     UseTabs;
//   - MemberInsertLine: sorted (CSCompareFunc) when InsertMembersSorted,
//     else just above the class's closing brace; a method dialog may ask for
//     the line before or after a reference member instead;
//   - a method or a property with bodies gets an empty line above unless
//     the line above is blank, and one below unless the line at the
//     insertion point is blank; fields, auto-properties and the members of
//     an interface get none;
//   - the edit result focuses the class's line and selects the new lines.
//
// The dialogs, the not-implemented notice and the message view are reached
// through TCSharpEditorHooks; without a dialog hook the item's Edit opens
// the editor registered for its editor id (foundation/forms/Editable.h).
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/csharp/editor/CSharpModuleEditorBase.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/entities/EntityCommands.h"
#include "editing/entities/PrototypePaste.h"
#include "editing/records/EditInfoItems.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/records/SurroundTemplateData.h"
#include "editing/tools/TokenList.h"

namespace qor {

class TClassItem;
class TCSharpImportEditor;
class TDelegateItem;
class TFieldItem;
class TMethodItem;
class TPropertyItem;

inline constexpr const Char* kStateFieldTypeConflict =
    u"Cannot create property state field: a field %s with a different type already exists";
inline constexpr const Char* kStateFieldKindConflict = u"Cannot create property state field: a %s %s already exists";
inline constexpr const Char* kNoIndexerImplementation = u"Classifier does not support indexer implementation.";
inline constexpr const Char* kNoFactoryMethod = u"Unable to create factory method in this classifier";
inline constexpr const Char* kProvideDefaultValue = u"provide default value";
inline constexpr const Char* kNewFieldName = u"NewField";
inline constexpr const Char* kNewMethodName = u"NewMethod";
inline constexpr const Char* kNewPropertyName = u"NewProperty";
inline constexpr const Char* kNewEventName = u"NewEvent";
inline constexpr const Char* kMethodImplementationSnippets = u"method-implementation";
inline constexpr const Char* kPropertyGetterSnippets = u"property-getter";
inline constexpr const Char* kPropertySetterSnippets = u"property-setter";

// ---- options ------------------------------------------------------------------------

// The scope in which references follow a renamed entity.
enum TCSIntelliReplaceScope : uint8_t { irsDisabled, irsClassifier, irsNameSpace, irsModule };

// The C# rename options: one scope per item kind; the classifier kinds
// (ckClass to ckRecordHelper) share the entry of ckClass.
class TCSharpIntelliReplaceOptions : public TIntelliReplaceOptions {
  QOR_PERSISTENT_CLASS(TCSharpIntelliReplaceOptions)

 public:
  TCSharpIntelliReplaceOptions();
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  TCSIntelliReplaceScope Scope(TCodeItemKind kind) const { return scopes_[Slot(kind)]; }
  void SetScope(TCodeItemKind kind, TCSIntelliReplaceScope scope) { scopes_[Slot(kind)] = scope; }

  // ---- published
  TCSIntelliReplaceScope RenameClassifier() const { return Scope(ckClass); }
  void SetRenameClassifier(TCSIntelliReplaceScope s) { SetScope(ckClass, s); }
  TCSIntelliReplaceScope RenameDelegate() const { return Scope(ckDelegate); }
  void SetRenameDelegate(TCSIntelliReplaceScope s) { SetScope(ckDelegate, s); }
  TCSIntelliReplaceScope RenameEnum() const { return Scope(ckEnum); }
  void SetRenameEnum(TCSIntelliReplaceScope s) { SetScope(ckEnum, s); }
  TCSIntelliReplaceScope RenameEnumValue() const { return Scope(ckEnumValue); }
  void SetRenameEnumValue(TCSIntelliReplaceScope s) { SetScope(ckEnumValue, s); }
  TCSIntelliReplaceScope RenameEvent() const { return Scope(ckEvent); }
  void SetRenameEvent(TCSIntelliReplaceScope s) { SetScope(ckEvent, s); }
  TCSIntelliReplaceScope RenameField() const { return Scope(ckField); }
  void SetRenameField(TCSIntelliReplaceScope s) { SetScope(ckField, s); }
  TCSIntelliReplaceScope RenameMethod() const { return Scope(ckMethod); }
  void SetRenameMethod(TCSIntelliReplaceScope s) { SetScope(ckMethod, s); }
  TCSIntelliReplaceScope RenameProperty() const { return Scope(ckProperty); }
  void SetRenameProperty(TCSIntelliReplaceScope s) { SetScope(ckProperty, s); }
  bool RenameStateField() const { return renameStateField_; }
  void SetRenameStateField(bool on) { renameStateField_ = on; }
  bool WarnTypeParamRename() const { return warnTypeParamRename_; }
  void SetWarnTypeParamRename(bool on) { warnTypeParamRename_ = on; }

 private:
  static size_t Slot(TCodeItemKind kind) { return IsClassLikeKind(kind) ? size_t{ckClass} : size_t{kind}; }
  std::array<TCSIntelliReplaceScope, kCodeItemKindCount> scopes_{};
  bool renameStateField_ = true;
  bool warnTypeParamRename_ = true;
};

// The process-wide C# rename options, made on first use.
TCSharpIntelliReplaceOptions& CSharpIntelliReplaceOptions();
void FreeCSharpIntelliReplaceOptions();

class TCSharpEditorOptions : public TModuleEditorOptions {
  QOR_PERSISTENT_CLASS(TCSharpEditorOptions)

 public:
  // The base defaults, then those of C#: UseTabs, InsertMembersSorted,
  // ExplicitlyImplementInterfaces, DeleteAccessMembers and CompactBlocks
  // on; AutoCompleteUsedUnits, SelectLanguageToken, CompactProperties and
  // EmptyLineBeforeSetter off; ImplementInterfaceVisibility public.
  TCSharpEditorOptions();
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
  TIntelliReplaceOptions* IntelliReplaceOptions() override { return &CSharpIntelliReplaceOptions(); }

  // " {" at the end of a header instead of "{" on a line of its own.
  bool CompactBlocks() const { return compactBlocks_; }
  void SetCompactBlocks(bool on) { compactBlocks_ = on; }
  // An accessor whose body is at most one line is written on one line.
  bool CompactProperties() const { return compactProperties_; }
  void SetCompactProperties(bool on) { compactProperties_ = on; }
  // A blank line between a getter and the setter.
  bool EmptyLineBeforeSetter() const { return emptyLineBeforeSetter_; }
  void SetEmptyLineBeforeSetter(bool on) { emptyLineBeforeSetter_ = on; }

 private:
  bool compactBlocks_ = true;
  bool compactProperties_ = false;
  bool emptyLineBeforeSetter_ = false;
};

// The options class of C# (a start-up and a shutdown step).
void RegisterCSharpEditorOptions();
void UnregisterCSharpEditorOptions();

// ---- the answers from above the engine -----------------------------------------------

// One implementation template of an indexer (chosen in the indexer dialog).
struct TIndexerImplementation {
  String FileName;  // the template's members, pasted into the class
  String GetterCode;
  String SetterCode;
  String ConstructionCode;
  String DestructionCode;
  bool NoTemplate = true;
};

// The creational code a field, property or indexer dialog asks for: code
// for a constructor (new or existing) and a destructor (new or existing).
class TCSharpCreationalData : public TCreationalWizardData {
  QOR_PERSISTENT_CLASS(TCSharpCreationalData)

 public:
  TClassItem* ClassItem = nullptr;
  // A new constructor from ConstructorTemplate (parameters, visibility),
  // or the existing Constructor.
  bool NewConstructor = false;
  std::unique_ptr<TMethodItem> ConstructorTemplate;
  TMethodItem* Constructor = nullptr;
  bool NewDestructor = false;
  TMethodItem* Destructor = nullptr;
  // One entry per member, in member order; the destruction code is written
  // last member first.
  std::vector<String> ConstructionCode;
  std::vector<String> DestructionCode;

  bool IsNewConstructor() const { return NewConstructor; }
  bool IsNewDestructor() const { return NewDestructor; }
  // The non-empty entries' lines.
  void ConstructionCodeText(TStrings& lines) const;
  void DestructionCodeText(TStrings& lines) const;
};

// The method dialog's item: where the method goes (0 sorted, 1 at the end,
// 2 after Reference, 3 before it), whether a to-do line ends a generated
// body, and the snippet of the body.
class TCSharpMethodInfoItem : public TMethodInfoItem {
  QOR_PERSISTENT_CLASS(TCSharpMethodInfoItem)

 public:
  TCSharpMethodInfoItem(bool appendMembers, TMethodInfoMode mode)
      : TMethodInfoItem(appendMembers, mode), InsertMode(appendMembers ? 1 : 0) {}

  uint8_t InsertMode;
  // A member of the class (not owned; valid for the operation).
  TCodeItem* Reference = nullptr;
  bool AddToDo = false;
  String BodySnippetName;
};

// The event dialog's item: the dispatch method that raises the event.
class TCSharpEventInfoItem : public TEventInfoItem {
  QOR_PERSISTENT_CLASS(TCSharpEventInfoItem)

 public:
  using TEventInfoItem::TEventInfoItem;

  bool CreateDispatchMethod = false;
  String DispatchMethodName;
  TBindingKind DispatchBinding = bkStatic;
  TVisibility DispatchVisibility = kCSProtected;
};

// One choice of a paste's drop-option menu: its caption and its tag ("-"
// is a separator).
struct TDropChoice {
  String Caption;
  int Tag = 0;
};

struct TCSharpEditorHooks {
  // The not-implemented notice for a command name.
  std::function<void(const String& name)> ShowNotImplemented;
  // A line for the message view.
  std::function<void(const String& text)> AddMessage;
  // The entity dialogs: true on OK. The creational data, when the dialog
  // fills one, goes to creational.
  std::function<bool(TFieldEditInfo& field, std::unique_ptr<TCSharpCreationalData>& creational)> EditField;
  std::function<bool(TCSharpMethodInfoItem& method)> EditMethod;
  std::function<bool(TPropertyEditInfo& property, std::unique_ptr<TCSharpCreationalData>& creational)> EditProperty;
  std::function<bool(TCSharpEventInfoItem& event)> EditEvent;
  std::function<bool(TIndexerTemplateInfo& indexer, TIndexerImplementation& implementation)> EditIndexer;
  // The class and delegate dialogs on the item; true on OK.
  std::function<bool(TClassItem& item)> EditClass;
  std::function<bool(TDelegateItem& item)> EditDelegate;
  // The "Change Modifiers" dialog for a classifier kind: the modifiers
  // chosen and the mask of the choices made; true on OK.
  std::function<bool(TClassKind kind, TCSModifiers& modifiers, TCSModifiers& mask)> EditModifiers;
  // An information box with a "Don't ask me again" check box: true on OK,
  // checked its state.
  std::function<bool(const String& text, bool& checked)> InformWithCheckBox;
  // An input box: caption, prompt and the value it proposes and gives
  // back; true on OK.
  std::function<bool(const String& caption, const String& prompt, String& value)> InputQuery;
  // The delegate type of a name in the code item model; nullptr when none.
  std::function<TDelegateItem*(const String& name)> FindDelegate;
  // The interface wizard: implements interfaceItem (a type of the import
  // editor's text) in target (a class of the owner editor's module); false
  // when cancelled.
  std::function<bool(TCSharpImportEditor& importEditor, TClassItem& target, TClassItem& interfaceItem)>
      ImplementInterface;
  // The drop-option popup at the mouse for two or more choices: the tag
  // chosen; false when the menu was dismissed.
  std::function<bool(const std::vector<TDropChoice>& choices, int& tag)> ChooseDropOption;
  // The designer restrictions of the main options, read when an operation
  // asks: deleting components and deleting methods blocked (unset: not
  // blocked).
  std::function<bool()> BlockDeleteComponents;
  std::function<bool()> BlockDeleteMethods;
  // The main option AddMethodBookmark (a bookmark index, -1 for none).
  int AddMethodBookmark = -1;
  // The sort mode of the C# sorting options (CSCompareFunc).
  int SortMode = 5;
};

TCSharpEditorHooks& CSharpEditorHooks();

class TCSharpEditorHooksScope {
 public:
  explicit TCSharpEditorHooksScope(TCSharpEditorHooks hooks);
  ~TCSharpEditorHooksScope();
  TCSharpEditorHooksScope(const TCSharpEditorHooksScope&) = delete;
  TCSharpEditorHooksScope& operator=(const TCSharpEditorHooksScope&) = delete;

 private:
  TCSharpEditorHooks previous_;
};

// ---- the C# accessor links -----------------------------------------------------------

// What a property's accessors are: access 0 none, 2 an accessor; whether a
// state field is made; the snippets of the accessor bodies, or the code of
// a body given as it is (the conversions hand on the text of a member they
// replace: it is written without macro expansion).
class TCSharpPropertyEditLinks : public TPropLinksData {
 public:
  static const TPropLinksClass kClass;
  using TPropLinksData::TPropLinksData;
  TSourceLanguageKind GetLanguageKind() const override { return TSourceLanguageKind::lanCSharp; }

  int ReadAccess = 0;
  int WriteAccess = 0;
  bool CreateStateField = false;
  String GetterSnippet;
  String SetterSnippet;
  std::optional<std::vector<String>> GetterCode;
  std::optional<std::vector<String>> SetterCode;
};

// The links of a property (created when it has none of that class).
TCSharpPropertyEditLinks& CSharpEditLinks(TPropertyItem& property);

// ---- the concrete editor ----------------------------------------------------------------

class TCSharpModuleEditor : public TCustomCSModuleEditor,
                            public IEntityInsightEditor,
                            public ICSharpModuleEditor,
                            public IRefactoringModuleEditor,
                            public IClassModuleEditor {
 public:
  using TCustomCSModuleEditor::TCustomCSModuleEditor;

  // ---- conventions (public helpers)
  static void CheckRegularFormat(const TCodeItem& item);
  // See the header comment.
  int MemberIndent(const TCodeItem* container) const;
  int MemberInsertLine(TCodeItem& container, const TCodeItem& item);
  // The name, else the selected text or word; the container's own name or
  // an invalid identifier gives defaultName; made unique among the
  // container's children.
  String ResolveMemberName(const String& name, const TCodeItem& container, const String& defaultName);
  // The nearest namespace up from item (the module when nullptr): at the
  // module its first placed namespace child, else the module.
  TCodeItem* TypeContainer(TCodeItem* item);
  void AppendOpenBrace(int level);
  void AppendCloseBrace(int level);
  // The class member that holds the caret line; nullptr when none.
  TCodeItem* ReferenceMember();
  void CollectOverlappingItems(TCodeItem& item, TEntityList& list) const;
  TVisibility AdjustVisibility(const TCodeItem& container, TVisibility visibility) const;
  // A prolog editor over the item's prolog (the base one).
  std::unique_ptr<IPrologEditor> CreatePrologEditor(const TCodeItem& item);
  // The rename options the renames of this editor follow: the process-wide
  // ones (an import editor has its own).
  virtual TCSharpIntelliReplaceOptions& IntelliReplaceOptions() { return CSharpIntelliReplaceOptions(); }

  // ---- deleting, copying, pasting (editing/csharp/transfer)
  void CheckTransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) override;
  void CheckDeleteEntities(TEntityList& list) override;
  void DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) override;
  void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                         const TEntityList& list) override;
  void PasteText(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings, TStrings& lines) override;
  void PasteMembers(TCodeItem* item, TStrings& lines, int flags) override;
  void CommentEntities(const TEntityList& list) override;
  void DeleteItem(TCodeItem* item) override;
  // Fields, methods and properties convert into one another.
  void GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds) override;
  void BreakUpProperty(TCodeItem* property) override;
  // ---- sorting (editing/csharp/transfer/CSharpMemberSorting.h)
  void SortSelectedMembers() override;

  // ---- small operations
  [[nodiscard]] bool GetMethodBodyRect(TTextRange& range) override;
  // The type from the file the code item model names for it; kTypeNotFound
  // when the model names none.
  void GetRefTypeAsCode(const String& typeName, TCodeItems kinds, TStrings& lines) override;
  // The type's lines (prolog included) from the file's text, without their
  // common indentation, after the MEMBERSCOPY signature line of C#.
  // kTypeNotFound when the type is not there or not within the text.
  void GetRefTypeAsCodeFrom(const String& fileName, const String& typeName, TCodeItems kinds, TStrings& lines);
  void ApplyParameterChanges(TParamWizardData* data, TCodeItem* proc) override;
  [[noreturn]] void RaiseNotImplemented(const String& name) override;
  void AddParameter() override;

  // ---- adding members (editing/csharp/members/CSharpMemberAdding.h)
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) override;
  // AddField, AddMethod, AddProperty or AddEvent of CSharpMemberAdding.h.
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind, const String& name);
  void ApplyCreationalCode(TCreationalWizardData* data) override;

  // ---- IEntityInsightEditor
  void AddMethodImplementations(const TEntityList& list, const String& bodyCode) override;
  void SetCallConvention(const TEntityList&, TCallConvention) override { RaiseNotImplemented({}); }
  void Reserved() override {}
  // ---- modifiers and types (editing/csharp/entities/CSharpModifiers.h)
  void SetFieldKind(const TEntityList& list, TFieldKind kind) override;
  void SetHintDirectives(const TEntityList&, THintDirectives) override { RaiseNotImplemented({}); }
  void SetMethodBinding(const TEntityList&, TMethodDirectives, TMethodDirectives) override { RaiseNotImplemented({}); }
  void ApplyParamWizard(const TEntityList& list, TParamWizardData* data) override {
    qor::ApplyParamWizard(*this, list, data);
  }
  void ChangeType(const TEntityList& list, const String& typeName) override;
  void ChangeVisibility(const TEntityList& list, TVisibility visibility) override;
  // ChangeVisibility; the class is not needed.
  void ChangeMembersVisibility(TCodeItem* classItem, const TEntityList& list, TVisibility visibility) override;
  // ---- renaming (editing/csharp/entities/CSharpRenaming.h)
  void RenameEntity(TCodeItem* item, const String& newName) override;
  void RenameItem(TCodeItem* item, const String& oldName, const String& newName) override;
  void RenameInScope() override;
  bool CanRenameEntity(TCodeItem* item) override;
  // ---- editing entities (editing/csharp/entities/CSharpEntityEditing.h)
  void EditItem(TCodeItem* item) override;

  // ---- ICSharpModuleEditor
  void ChangeModifiers(const TEntityList& list) override;
  // The members of item in the order of compare (the C# sort mode when
  // compare is empty).
  void RearrangeMembers(TCodeItem* item, const TMemberCompare& compare) override;

  // ---- IRefactoringModuleEditor
  void AddFactoryMethod(TCodeItem* classItem) override;
  void AddLocalVariable() override { TCustomCSModuleEditor::AddLocalVariable(); }
  // ---- conversions (editing/csharp/conversions)
  void ConvertEntity(TCodeItem* classItem, TCodeItem* item, TCodeItemKind kind) override;
  void ConvertMember(TCodeItemKind toKind) override { qor::ConvertMember(*this, toKind); }
  void ConvertMembers(TCodeItem* classItem, const TEntityList& list, TCodeItemKind kind) override;
  void ExtractMethod() override { RaiseNotImplemented({}); }
  void ExtractProperty() override { RaiseNotImplemented({}); }
  void InsertComponentName() override { RaiseNotImplemented({}); }
  void IntroduceParameterObject(TCodeItem*) override { RaiseNotImplemented({}); }
  // The parameter wizard (edit) on the method at the caret.
  void EditParameters(TParamWizardData*& data) override;
  void RenameParameter() override;
  // "Replace Method with Method Object".
  void ConvertMethodToClass(TCodeItem* proc) override;

  // ---- IClassModuleEditor
  // ---- adding types (editing/csharp/entities/CSharpTypeAdding.h)
  // The type's members are the lines; name is its ancestor.
  int AddClassifier(TModuleItem* container, TClassKind kind, const TStrings& lines, const String& name) override;
  void AddClass(int kind) override;
  // A delegate in the module's first namespace (or the module).
  void AddDelegate() override;
  // A delegate for the entity at the caret.
  void AddDelegateDefault() override;
  void AddDelegateFromProc(int, TCodeItem* proc) override;
  void DelegateFromMethod() override;
  void AddDescendant() override;
  void ImplementIndexer(TCodeItem* classItem) override;
  void AddIndexer() override { qor::AddIndexer(*this); }
  void CopyMembersInto(TCodeItem* target, TCodeItem* source) override { qor::CopyMembersInto(*this, target, source); }
  // text: the new ancestor.
  void ChangeClassHeader(TCodeItem* item, const String& text) override;
  // A using directive (UseNamespace); the mode is not used.
  void UseUnit(int mode) override;

  // The lines the last operation asks to select (-1 when none): the edit
  // result's selection range.
  int SelectionFirst = -1;
  int SelectionLast = -1;

 private:
  // line, or the line after the "#endif" that closes the conditional block
  // (of the container's body) that holds line.
  int OutsideConditionalBlock(const TCodeItem& container, int line) const;
};

// The null C# editor: ChangeModifiers and RearrangeMembers raise "This
// function is not implemented".
class TNullCSharpModuleEditor final : public TNullModuleEditor, public ICSharpModuleEditor {
 public:
  void ChangeModifiers(const TEntityList&) override;
  void RearrangeMembers(TCodeItem*, const TMemberCompare&) override;
};

// The editor's C# interface when it is a TCSharpModuleEditor, else the
// shared null object.
ICSharpModuleEditor& CSharpModuleEditorOf(TModuleEditor* editor);

}  // namespace qor

// The member items of the code model: routines (stand-alone procedures and
// functions, methods, method implementations), fields and constants,
// properties and events, and the interface method resolution clauses of
// Pascal classes. Besides their data they carry the rules the entity and
// module editors rely on: editor ids, the overload and duplicate checks with
// their questions and errors, the mapping between Pascal directives and C#
// modifiers, whether a member needs an implementation, and the per-language
// accessor-links object of a property.
//
// Links between items: DeclRef / ImplRef (a routine declaration and its
// implementation) and PropRef (an accessor or state field and its property)
// are plain, non-owning references. They never dangle: every member item
// remembers who refers to it and, when it is freed, clears those references
// (so freeing an implementation clears its declaration's ImplRef, freeing a
// property clears the PropRef of its accessors).
//
// Duplicate questions ("... already exists. Continue?") go through AskUser
// (foundation/core/UserQuestions.h) as warnings with OK and Cancel; any answer but
// OK ends the edit with the silent abort (EAbort), and so does the silent
// answer (Cancel) when no question handler is installed. Naming errors
// are EQoToolsException.
//
// Editor ids (TCodeItemEditorId): stand-alone routine eidRoutine, field
// eidField, method eidMethod (C# eidCSharpMethod), property and event
// eidProperty (C# eidCSharpProperty), resolution clause eidResClause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/DataTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/storage/TextStore.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TParamList;
class TPropertyItem;
class TProcItem;

// ---- published names ------------------------------------------------------------------

// The published names of values: "ccStdCall", "mkFunction".
String CallConventionName(TCallConvention c);
String MethodKindName(TMethodKind k);

// Helpers the type and member items share.
namespace detail {
// "[name1,name2]": the names of the set bits, in bit order (bits beyond
// count are ignored).
String PublishedSetText(uint32_t bits, const Char* const* names, int count);
// The same for a set and the names of its elements.
template <class Set, size_t N>
String PublishedSetText(Set set, const Char* const (&names)[N]) {
  return PublishedSetText(static_cast<uint32_t>(set.ToBits()), names, static_cast<int>(N));
}
// The published name of a value, "" beyond the names.
template <size_t N>
String PublishedName(const Char* const (&names)[N], unsigned value) {
  return value < N ? String(names[value]) : String();
}

// A C# modifier and the directive of an item that stands for it.
template <class Directive>
struct TCSModifierDirective {
  TCSModifier modifier;
  Directive directive;
};
// The modifiers of the pairs whose directives are in directives.
template <class Directive, class Bits, size_t N>
TCSModifiers CSModifiersOf(TSmallSet<Directive, Bits> directives, const TCSModifierDirective<Directive> (&pairs)[N]) {
  TCSModifiers modifiers;
  for (const auto& pair : pairs) {
    if (directives.Contains(pair.directive)) modifiers.Include(pair.modifier);
  }
  return modifiers;
}
// Turns the directive of each pair on or off by whether modifiers hold its
// modifier; directives outside the pairs stay as they are.
template <class Directive, class Bits, size_t N>
void SetCSModifierDirectives(TSmallSet<Directive, Bits>& directives, TCSModifiers modifiers,
                             const TCSModifierDirective<Directive> (&pairs)[N]) {
  for (const auto& pair : pairs) directives.Set(pair.directive, modifiers.Contains(pair.modifier));
}
}  // namespace detail

// ---- display switch ------------------------------------------------------------------

// Whether routine display texts show their parameters ("Foo(A: Integer)")
// or "(...)". Process-wide, on at start; the main options set it from their
// ddShowParams display option.
bool ShowParamsInDisplayTexts();
void SetShowParamsInDisplayTexts(bool on);

// ---- conflict levels ----------------------------------------------------------------------

// How a routine's new name conflicts with its owner's other children
// (PascalConflictLevel, CSharpConflictLevel), by seriousness; levels 1 to 3
// ask, the others refuse.
enum TRoutineConflict : int {
  rcNone = 0,
  rcOverloads = 1,          // Pascal: only overloaded routines; C#: another signature
  rcNotOverloaded = 2,      // Pascal: a routine of the name that is not overloaded
  rcSameSignature = 3,      // an identical parameter signature
  rcOtherItem = 4,          // a child that is no routine
  rcStaticConstructor = 5,  // C#: a second static constructor
  rcDestructor = 6,         // C#: a second destructor
};

// How a property's new name conflicts (TPropertyItem::ConflictLevel).
enum TPropertyConflict : int {
  pcNone = 0,
  pcOtherIndexer = 1,        // Pascal: another indexer of the name
  pcSameIndexSignature = 2,  // an indexer with the identical index signature
  pcOtherItem = 3,           // any other child of the name
};

// ---- duplicate reports ------------------------------------------------------------------

// Turns a conflict level (TProcItem::ConflictLevel) into a question or an
// error. Editors pass a handler of their own where they need different
// behaviour.
class TMethodDuplicateHandler {
 public:
  TMethodDuplicateHandler() = default;
  virtual ~TMethodDuplicateHandler() = default;
  TMethodDuplicateHandler(const TMethodDuplicateHandler&) = delete;
  TMethodDuplicateHandler& operator=(const TMethodDuplicateHandler&) = delete;

  // C# items:  rcOverloads "A %s named %%s with a different signature
  //               already exists. Continue?", rcSameSignature "... identical
  //               parameter signature ..." (the first %s is the keyword of
  //               the overload kind), rcOtherItem raises "\"%s\" already
  //               exists", rcStaticConstructor "A static constructor already
  //               exists", rcDestructor "A destructor already exists".
  // Pascal:    rcOverloads "An overloaded procedure named %s already
  //               exists. Continue?", rcNotOverloaded "A non-overloaded
  //               procedure ...", rcSameSignature "An operator %s with
  //               identical parameter signature ..." for operators, else "A
  //               procedure named %s with identical parameter signature
  //               ...", rcOtherItem raises "\"%s\" already exists".
  // Questions are formatted with newName; any answer but OK: EAbort.
  // Other levels do nothing.
  virtual void ReportDuplicate(const TProcItem& item, const String& oldName, int level, const String& newName);
};

// ---- members -----------------------------------------------------------------------

// The base of all member items.
class TMemberItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TMemberItem)

 public:
  TMemberItem();
  // Clears every link that refers to this item and leaves the referrer
  // lists of the items this one refers to.
  ~TMemberItem() override;

  // DataName; for C# an empty DataName reads as "void".
  String GetDataName() const;
  StringView DataNameField() const { return dataName_.View(); }
  // The item keeps a copy of its own.
  void SetDataName(StringView text) { dataName_.SetOwn(text); }
  // For the parsers: the text goes to store, the item's HoldingTextStore
  // (see TProcItem::SetParsedParameters); without one the item keeps a copy
  // of its own.
  void SetParsedDataName(StringView text, TTextStore* store) { dataName_.Set(text, CheckedStore(store)); }
  // The data type of DataName in the item's language / DataName := the
  // language's name of the type.
  TDataType GetDataType() const;
  void SetDataType(TDataType dataType);

  const String& DispID() const { return SideText(TSideText::DispID); }
  void SetDispID(String text) { SetSideText(TSideText::DispID, std::move(text)); }

  // The property this member is linked to as accessor or state field; not
  // owned; cleared when that property is freed. Few members have one: it
  // is the item's side link.
  TPropertyItem* PropRef() const;
  void SetPropRef(TPropertyItem* property);
  bool HasPropertyLink() const { return SideLink() != nullptr; }

  // The base part, then DataName (through GetDataName) and DispID.
  void AssignDeclaration(const TCodeItem& source) override;
  // The base entries plus "PropRef" (the linked property's lookup name).
  void GetProperties(TDictionary& dictionary) const override;
  void GetPublishedValues(TPublishedValues& values) const override;

 protected:
  void LeaveTextStore() override {
    dataName_.LeaveStore();
    TCodeItem::LeaveTextStore();
  }
  // Points field at target and keeps the referrer lists in step.
  template <class T>
  void SetLink(T*& field, T* target) {
    if (field == target) return;
    if (field != nullptr) field->RemoveReferrer(this);
    field = target;
    if (target != nullptr) target->AddReferrer(this);
  }
  // Called on every referrer when this item is freed: clear each link that
  // points at dying. Overridden by the routine items for DeclRef / ImplRef.
  virtual void ClearLinksTo(const TMemberItem* dying);
  // Leaves the referrer lists of the items this one links to (destructors).
  virtual void DropOwnLinks();
  // Clears every link of another item that points here. The destructors of
  // the link targets (routines, properties) call it first, while the item
  // is still whole. Most items have no referrer: a model's tear-down passes
  // them by without a call.
  void ReleaseReferrers() {
    if (referrers_ != 0) ClearReferrers();
  }

 private:
  void ClearReferrers();
  void AddReferrer(TMemberItem* item);
  void RemoveReferrer(TMemberItem* item);

  TItemText dataName_;
  using TReferrerList = std::vector<TMemberItem*>;
  // One entry per link of another item that points here. Most items have
  // one at most, kept in place (the item's address); with more, the address
  // of a TReferrerList that this item owns, marked by its lowest bit (which
  // no item's address has set).
  uintptr_t referrers_ = 0;
  bool HasReferrerList() const { return (referrers_ & 1) != 0; }
  TReferrerList* ReferrerList() const { return reinterpret_cast<TReferrerList*>(referrers_ & ~uintptr_t{1}); }
};

// ---- routines ------------------------------------------------------------------------

class TProcItem : public TMemberItem {
  QOR_PERSISTENT_CLASS(TProcItem)

 public:
  // MethodKind mkProcedure.
  TProcItem();
  ~TProcItem() override;

  // ---- fields
  int BeginLine() const { return beginLine_; }
  void SetBeginLine(int line) { beginLine_ = line; }
  int BeginPos() const { return beginPos_; }
  void SetBeginPos(int col) { beginPos_ = col; }
  int BodyEndLine() const { return bodyEndLine_; }
  void SetBodyEndLine(int line) { bodyEndLine_ = line; }
  int BodyEndPos() const { return bodyEndPos_; }
  void SetBodyEndPos(int col) { bodyEndPos_ = col; }
  TCallConvention CallConvention() const { return callConvention_; }
  void SetCallConvention(TCallConvention c) { callConvention_ = c; }
  // On an implementation item: its declaration. Not owned.
  TProcItem* DeclRef() const { return declRef_; }
  void SetDeclRef(TProcItem* item) { SetLink(declRef_, item); }
  // On a declaration: its implementation item. Not owned.
  TProcItem* ImplRef() const { return implRef_; }
  void SetImplRef(TProcItem* item) { SetLink(implRef_, item); }
  TMethodDirectives Directives() const { return directives_; }
  void SetDirectives(TMethodDirectives directives) { directives_ = directives; }
  StringView ExternalSpec() const { return StoredSideText(TSideText::ExternalSpec); }
  // The item keeps a copy of its own.
  void SetExternalSpec(StringView text) { SetStoredSideText(TSideText::ExternalSpec, text, nullptr); }
  // For the parsers: the text goes to store, the item's HoldingTextStore
  // (see SetParsedParameters).
  void SetParsedExternalSpec(StringView text, TTextStore* store) {
    SetStoredSideText(TSideText::ExternalSpec, text, CheckedStore(store));
  }
  bool IsPureAsmProc() const { return isPureAsmProc_; }
  void SetIsPureAsmProc(bool on) { isPureAsmProc_ = on; }
  TMethodKind MethodKind() const { return methodKind_; }
  void SetMethodKind(TMethodKind kind) { methodKind_ = kind; }
  // The parameter list as written, without parentheses.
  StringView Parameters() const { return parameters_.View(); }
  // The item keeps a copy of its own (an edit may set it again and again).
  void SetParameters(StringView text);
  // For the parsers: the text goes to the text store of the module holding
  // the item (ModuleItem.h), freed with the module's children; outside a
  // module the item keeps a copy of its own.
  void SetParsedParameters(StringView text);
  // The same with store, the item's HoldingTextStore, found once for all
  // the texts of a heading.
  void SetParsedParameters(StringView text, TTextStore* store);

  // ---- directives
  bool HasDirective(TMethodDirective directive) const { return directives_.Contains(directive); }
  TProcItem* SetDirective(TMethodDirective directive, bool on);
  bool IsOverload() const { return HasDirective(pdOverload); }
  void SetOverload(bool on) { SetDirective(pdOverload, on); }
  // On: BlockBounds with StartLine 1; off: no BlockBounds.
  void SetHasBody(bool on);
  // MethodKind is mkFunction, mkOperator or mkMethod.
  bool IsFunctionLike() const { return IsFunctionLikeKind(methodKind_); }

  // ---- links
  TProcItem* GetDeclarationOrSelf() { return declRef_ != nullptr ? declRef_ : this; }
  const TProcItem* GetDeclarationOrSelf() const { return declRef_ != nullptr ? declRef_ : this; }
  TProcItem* GetImplementationOrSelf() { return implRef_ != nullptr ? implRef_ : this; }
  const TProcItem* GetImplementationOrSelf() const { return implRef_ != nullptr ? implRef_ : this; }
  bool IsRoutine() const override { return true; }
  TCodeItem* GetDeclarationLink() const override { return declRef_; }
  TCodeItem* GetImplementationLink() const override { return implRef_; }

  // ---- parameters
  // A new list parsed from Parameters in the item's language; the caller
  // owns it. EParamListError for a list that does not parse.
  std::unique_ptr<TParamList> GetParamList() const;
  // The parameter names joined by ", " (the argument list of a call).
  String GetParamsText() const;
  // GetParamsText in parentheses when not empty; for C# always ("()").
  String GetParamsInParens() const;
  // The overload key of Parameters (ParamSignature). Computed once and kept
  // until Parameters (or the item's language) changes: the overload checks
  // and comparisons ask for it again and again.
  const String& GetSignatureText() const;
  // GetSignatureText; for operators followed by "+" and GetDataName.
  String GetOverloadKey() const;
  // The parameter types joined by ", ".
  String GetParamTypesText() const;

  // ---- lines
  // The larger of BeginLine and GetHeaderLastLine.
  int GetBodyStartLine() const;
  // The larger of BodyEndLine and GetBodyStartLine.
  int GetBodyLastLine() const;
  int GetLastLine() const override;
  // The number of routine items among the ancestors (0 at module or class
  // level).
  int GetRoutineNestingLevel() const;

  // ---- the overload checks
  // 0 without owner; else PascalConflictLevel / CSharpConflictLevel.
  int ConflictLevel(const TCodeItem* owner, const String& newName) const;
  // Nothing when the names are equal by the language's case rule; else,
  // when ConflictLevel(logical owner, newName) is not 0, handler's
  // ReportDuplicate.
  void CheckSignature(const String& oldName, const String& newName, TMethodDuplicateHandler& handler) const;
  // The name check for the item's kind (C# operators: the operator-name
  // check, only when the names differ), then CheckSignature.
  void ValidateSignature(const String& oldName, const String& newName, TMethodDuplicateHandler& handler) const;
  // CheckSignature / ValidateSignature with the standard handler.
  void CheckUniqueName(const String& oldName, const String& newName) const override;
  void ValidateName(const String& oldName, const String& newName) const override;
  // True for operators; else ConflictLevel(newParent, Name) below
  // rcNotOverloaded.
  bool CanAddTo(const TCodeItem* newParent) const override;
  // 0 for the same item; the name comparison; for equal names against
  // another routine, the comparison of the signatures (overloads sort by
  // signature).
  int CompareName(const TCodeItem& other) const override;

  // ---- the rest of the item protocol
  // The base assignment, then BeginLine := source's GetBodyStartLine and
  // ImplRef and DeclRef from a routine source (BeginPos, BodyEndLine and
  // BodyEndPos are not copied).
  void Assign(const TPersistent& source) override;
  // The member part, then CallConvention, Directives, MethodKind,
  // Parameters, ExternalSpec and IsPureAsmProc.
  void AssignDeclaration(const TCodeItem& source) override;
  // The own hint directives and ImplRef's.
  THintDirectives GetHintDirectives() const override;
  // The own text / lines; when empty, ImplRef's.
  String GetCommentText() const override;
  void GetCommentLines(TStrings& strings) const override;
  // Name, then "( )" without parameters, else "(params)" (or "(...)" with
  // the display switch off); then ": " and GetDataName for function-like
  // kinds when not empty; then ";".
  String GetDisplayText() const override;
  // The base test, or BeginPos and BodyEndPos above 0, or Kind ckMethod, or
  // an ImplRef, or pdForward, pdExternal or pdAbstract.
  bool IsPositioned() const override;
  // The member entries plus "BeginLine", "DeclRef" and "ImplRef" (names).
  void GetProperties(TDictionary& dictionary) const override;
  void GetPublishedValues(TPublishedValues& values) const override;

 protected:
  void ClearLinksTo(const TMemberItem* dying) override;
  void DropOwnLinks() override;
  // BeginLine and BodyEndLine move too (not for the sender), then the base.
  void ShiftLines(int line, int64_t delta, bool isSender) override;
  void LeaveTextStore() override {
    parameters_.LeaveStore();
    TMemberItem::LeaveTextStore();
  }

 private:
  // Ordered by size, so that no padding lies between the fields.
  TItemText parameters_;
  TProcItem* declRef_ = nullptr;
  TProcItem* implRef_ = nullptr;
  int32_t beginLine_ = 0;
  int32_t beginPos_ = 0;
  int32_t bodyEndLine_ = 0;
  int32_t bodyEndPos_ = 0;
  TMethodDirectives directives_;
  TCallConvention callConvention_ = ccDefault;
  TMethodKind methodKind_ = mkProcedure;
  // The language GetSignatureText's key (a side text, computed when first
  // asked) was computed in; lanUndefined: not computed.
  mutable TSourceLanguageKind signatureLanguage_ = TSourceLanguageKind::lanUndefined;
  bool isPureAsmProc_ : 1 = false;

 protected:
  // The flags of the subclasses, in the same byte as isPureAsmProc_ so that
  // they take no room of their own: TProcData's ShowPublic, TMethodItem's
  // Stub and TMethodImplItem's "RefBaseClass is the same text as BaseClass".
  bool showPublic_ : 1 = false;
  bool stub_ : 1 = false;
  bool refSameAsBase_ : 1 = true;
  // TMethodImplItem's BaseClass is a view into the module's text store.
  bool baseStored_ : 1 = false;
};

// A TRoutineConflict, over owner's children named newName (the language's
// case rule): a non-routine gives rcOtherItem; implementation items (with a
// DeclRef) are skipped; else the most serious of rcSameSignature (an equal
// signature), rcNotOverloaded (the two are not both overloaded) and
// rcOverloads, or rcNone.
int PascalConflictLevel(const TProcItem& item, const TCodeItem& owner, const String& newName);
// A TRoutineConflict, over owner's children named newName with the same
// overload kind: a non-routine gives rcOtherItem; destructors rcDestructor;
// two static constructors rcStaticConstructor (a static and an instance
// constructor never conflict); then rcSameSignature for an equal signature,
// rcOverloads for a different one, rcNone.
int CSharpConflictLevel(const TProcItem& item, const TCodeItem& owner, const String& newName);

// A stand-alone routine (Pascal only).
class TProcData : public TProcItem {
  QOR_PERSISTENT_CLASS(TProcData)

 public:
  // Kind ckProcedure; the language's private visibility.
  TProcData();

  bool ShowPublic() const { return showPublic_; }
  void SetShowPublic(bool on) { showPublic_ = on; }

  // The routine assignment plus ShowPublic.
  void Assign(const TPersistent& source) override;
  uint16_t EditorId() const override { return eidRoutine; }
  // The Pascal language's routine declaration.
  String GetDeclaration() const override;
  // The parent is a member item (a local routine).
  bool IsNested() const;
  void GetPublishedValues(TPublishedValues& values) const override;

  // Filter callbacks: a TProcData that is public or forward / one that is
  // neither; false for other items.
  static bool IsPublicProcData(const void* data, const TCodeItem* item);
  static bool IsPrivateProcData(const void* data, const TCodeItem* item);
};

class TMethodItem : public TProcItem {
  QOR_PERSISTENT_CLASS(TMethodItem)

 public:
  // Kind ckMethod.
  TMethodItem();

  // A placeholder method that is not in the text; setting it makes LineNr -1.
  bool Stub() const { return stub_; }
  void SetStub(bool on);

  uint16_t EditorId() const override;
  // The language's GetMethodDeclaration.
  String GetDeclaration() const override;
  // False for C# constructors, destructors and operators.
  bool IsNameEditable() const override;

  // bkOverride, bkVirtual, bkDynamic, bkMessage or bkStatic from the
  // directives (abstractness is read apart: IsAbstractMethod).
  TBindingKind GetBindingKind() const;
  // Clears virtual, dynamic, message and override, then sets the binding's
  // directives (bkAbstract: virtual and abstract); bkStatic and bkMessage
  // also clear abstract.
  void SetBindingKind(TBindingKind binding);
  bool IsAbstractMethod() const { return HasDirective(pdAbstract); }
  // On adds abstract and makes a static or message method virtual; off
  // removes abstract.
  void SetAbstract(bool on);
  bool IsClassMethod() const { return HasDirective(pdClassMethod); }
  void SetClassMethod(bool on) { SetDirective(pdClassMethod, on); }

  // The access bits plus static, virtual, override, abstract, new, extern,
  // sealed, unsafe and async from the directives.
  TCSModifiers GetCSModifiers() const override;
  // Visibility from the access bits; Directives becomes exactly the
  // directives of those nine modifiers (all others are cleared).
  void SetCSModifiers(TCSModifiers modifiers) override;
  // FilterCSMethodModifiers for the owner's kind; a partial method (from
  // C# 3 on) carries no access modifier.
  void FilterCSModifiers(TCSModifiers& modifiers) const override;

  // False for abstract, external and empty methods; else the owning class's
  // classifier (HasMemberBodies), an owning property's NeedsImplementation,
  // or true.
  bool NeedsImplementation() const;

  void GetPublishedValues(TPublishedValues& values) const override;
};

class TMethodImplItem : public TMethodItem {
  QOR_PERSISTENT_CLASS(TMethodImplItem)

 public:
  // Kind ckMethodImpl.
  TMethodImplItem();
  ~TMethodImplItem() override;

  // The scoped name of the class, as written before the method name.
  StringView BaseClass() const { return baseStored_ ? StringView(baseView_.data, baseView_.size) : baseClass_; }
  // By value: a caller's temporary text is taken over, not copied.
  void SetBaseClass(String text);
  // For the parsers: BaseClass := text, in store (the item's
  // HoldingTextStore, see SetParsedParameters), and RefBaseClass the same
  // text.
  void SetParsedBaseClass(StringView text, TTextStore* store);
  // The same with generic names.
  StringView RefBaseClass() const {
    return refSameAsBase_ ? BaseClass() : StringView(SideText(TSideText::RefBaseClass));
  }
  // Two forms, so that a text equal to BaseClass (the common case) is not
  // copied at all, and a temporary one is taken over.
  void SetRefBaseClass(const String& text);
  void SetRefBaseClass(String&& text);

  // The routine assignment; from a method with a logical owner BaseClass and
  // RefBaseClass become the owner's scoped (generic) name.
  void Assign(const TPersistent& source) override;
  String GetBaseClass() const override { return String(BaseClass()); }
  // BaseClass "." Name.
  String GetLookupName() const override;
  void GetPublishedValues(TPublishedValues& values) const override;

 protected:
  void LeaveTextStore() override;

 private:
  // BaseClass: a string of the item's own, or while baseStored_ a view into
  // the text store of the module holding the item (a parsed text).
  // RefBaseClass is the same text as BaseClass (as it is for every class
  // that is not generic) while refSameAsBase_; else it is a side text.
  struct TStoredView {
    const Char* data;
    size_t size;
  };
  union {
    String baseClass_;
    TStoredView baseView_;
  };
  // Makes BaseClass a string again (an empty one).
  void OwnBaseClass() {
    if (!baseStored_) return;
    new (&baseClass_) String();
    baseStored_ = false;
  }
};

// ---- fields ------------------------------------------------------------------------

// One item may name several fields: "A, B".
class TFieldItem : public TMemberItem {
  QOR_PERSISTENT_CLASS(TFieldItem)

 public:
  // Kind ckField, FieldKind fkInstance.
  TFieldItem();

  TFieldDirectives Directives() const { return directives_; }
  void SetDirectives(TFieldDirectives directives) { directives_ = directives; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind) { fieldKind_ = kind; }
  const String& Initializer() const { return SideText(TSideText::Initializer); }
  void SetInitializer(String text) { SetSideText(TSideText::Initializer, std::move(text)); }

  uint16_t EditorId() const override { return eidField; }
  // The language's GetFieldDeclaration.
  String GetDeclaration() const override;
  // Pascal: the declaration; C#: "Name: Type;" or "Name: Type = Init;".
  String GetDisplayText() const override;
  // The member part, FieldKind, Initializer and Directives.
  void AssignDeclaration(const TCodeItem& source) override;
  // Nothing for equal names; else every trimmed comma-separated part must be
  // a field identifier and unique; no part at all: "\"%s\" is not a valid
  // field name identifier".
  void ValidateName(const String& oldName, const String& newName) const override;

  TCSModifiers GetCSModifiers() const override;
  // Visibility; FieldKind fkStatic / fkInstance by "static" (a constant stays
  // one); Directives from readonly, new, volatile and unsafe.
  void SetCSModifiers(TCSModifiers modifiers) override;
  void FilterCSModifiers(TCSModifiers& modifiers) const override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
  TFieldDirectives directives_;
  TFieldKind fieldKind_ = fkInstance;
};

// ---- property links ----------------------------------------------------------------

class TPropLinksData;

// A links class as the class table holds it: its name, the constructor
// (which remembers the property and then calls Update) and the test whether
// an object is of the class or derives from it.
struct TPropLinksClass {
  const Char* name;
  std::unique_ptr<TPropLinksData> (*construct)(TPropertyItem& property);
  bool (*isInstance)(const TPropLinksData& links);
};

// The accessor links of one property, per language. The wizards derive the
// Pascal and C# classes and install them in the class table at start-up.
class TPropLinksData {
 public:
  static const TPropLinksClass kClass;

  explicit TPropLinksData(TPropertyItem& property) : property_(&property) {}
  virtual ~TPropLinksData() = default;
  TPropLinksData(const TPropLinksData&) = delete;
  TPropLinksData& operator=(const TPropLinksData&) = delete;

  // Re-reads the accessor links from the property. Base: nothing.
  virtual void Update() {}
  // The language the class serves. Base: lanUndefined (serves none).
  virtual TSourceLanguageKind GetLanguageKind() const { return TSourceLanguageKind::lanUndefined; }

  TPropertyItem* Property() const { return property_; }
  // The class item that owns the property; nullptr when none.
  TClassItem* GetClassItem() const;

  // Non-zero while the links must not be refreshed.
  int32_t Locked = 0;

 private:
  friend class TPropertyItem;
  TPropertyItem* property_;
  const TPropLinksClass* class_ = nullptr;  // the class that created it
};

// The constructor and class test of a links class T, for its descriptor.
template <class T>
std::unique_ptr<TPropLinksData> ConstructPropLinks(TPropertyItem& property) {
  std::unique_ptr<TPropLinksData> links = std::make_unique<T>(property);
  links->Update();
  return links;
}
template <class T>
bool IsPropLinksInstance(const TPropLinksData& links) {
  if constexpr (std::is_same_v<T, TPropLinksData>) {
    return true;
  } else {
    return dynamic_cast<const T*>(&links) != nullptr;
  }
}

inline constexpr TPropLinksClass TPropLinksData::kClass{u"TPropLinksData", &ConstructPropLinks<TPropLinksData>,
                                                        &IsPropLinksInstance<TPropLinksData>};

// The links class table, by language (TPropLinksData::kClass in every slot
// at start). nullptr in a slot: properties of that language get no links.
const TPropLinksClass* GetPropertyLinksClass(TSourceLanguageKind language);
void SetPropertyLinksClass(TSourceLanguageKind language, const TPropLinksClass* linksClass);
// Update unless Locked; nothing for nullptr.
void RefreshLinksUnlessLocked(TPropLinksData* links);

// ---- properties and events ---------------------------------------------------------

class TPropertyItem : public TMemberItem {
  QOR_PERSISTENT_CLASS(TPropertyItem)

 public:
  // Kind ckProperty.
  TPropertyItem();
  // Frees Links.
  ~TPropertyItem() override;

  // ---- fields
  // The array parameters as written between the brackets.
  const String& ArrayStr() const { return SideText(TSideText::ArrayStr); }
  void SetArrayStr(String text) { SetSideText(TSideText::ArrayStr, std::move(text)); }
  TDefaultSpecifier DefaultSpec() const { return defaultSpec_; }
  void SetDefaultSpec(TDefaultSpecifier spec) { defaultSpec_ = spec; }
  const String& DefaultStr() const { return SideText(TSideText::DefaultStr); }
  void SetDefaultStr(String text) { SetSideText(TSideText::DefaultStr, std::move(text)); }
  TPropertyDirectives Directives() const { return directives_; }
  void SetDirectives(TPropertyDirectives directives) { directives_ = directives; }
  const String& ImplementsStr() const { return SideText(TSideText::ImplementsStr); }
  void SetImplementsStr(String text) { SetSideText(TSideText::ImplementsStr, std::move(text)); }
  const String& IndexStr() const { return SideText(TSideText::IndexStr); }
  void SetIndexStr(String text) { SetSideText(TSideText::IndexStr, std::move(text)); }
  // A multicast event: accessors "add" and "remove" instead of "read" and
  // "write".
  bool IsMulticast() const { return isMulticast_; }
  void SetIsMulticast(bool on) { isMulticast_ = on; }
  const String& NotifyStr() const { return SideText(TSideText::NotifyStr); }
  void SetNotifyStr(String text) { SetSideText(TSideText::NotifyStr, std::move(text)); }
  // The accessor names. A parse keeps them in the module's text store (see
  // SetParsedDataName): the views are valid as the name's is (CodeItem.h),
  // ReadSpec and WriteSpec answer copies.
  String ReadSpec() const { return String(readSpec_.View()); }
  StringView ReadSpecView() const { return readSpec_.View(); }
  // The item keeps a copy of its own.
  void SetReadSpec(StringView text) { readSpec_.SetOwn(text); }
  // For the parsers: the text goes to store, the item's HoldingTextStore;
  // without one the item keeps a copy of its own.
  void SetParsedReadSpec(StringView text, TTextStore* store) { readSpec_.Set(text, CheckedStore(store)); }
  const String& StorageStr() const { return SideText(TSideText::StorageStr); }
  void SetStorageStr(String text) { SetSideText(TSideText::StorageStr, std::move(text)); }
  String WriteSpec() const { return String(writeSpec_.View()); }
  StringView WriteSpecView() const { return writeSpec_.View(); }
  void SetWriteSpec(StringView text) { writeSpec_.SetOwn(text); }
  void SetParsedWriteSpec(StringView text, TTextStore* store) { writeSpec_.Set(text, CheckedStore(store)); }

  // ---- directives
  bool HasPropertyDirective(TPropertyDirective directive) const { return directives_.Contains(directive); }
  TPropertyItem* SetDirective(TPropertyDirective directive, bool on);
  bool IsStaticProperty() const { return HasPropertyDirective(prStatic); }
  void SetStatic(bool on) { SetDirective(prStatic, on); }
  // C#: prArray; Pascal: prArray with prDefaultArray, never in Delphi 7.
  bool IsIndexerProperty() const;

  // ---- parameters
  // ParamSignature / ParamTypes of ArrayStr.
  String GetIndexSignature() const;
  String GetIndexParamTypes() const;
  // The index parameters of the accessors: ArrayStr (with "; Index:
  // Integer" for prIndex), or "Index: Integer", or empty.
  String PropertyIndexParams() const;
  // The parameter list of a setter: "ArrayStr; " with prArray, "Index:
  // Integer; " with prIndex, "const " when constParam, valueName, ": " and
  // GetDataName.
  String PropertyAccessorParams(bool constParam, const String& valueName) const;

  // ---- accessor names (the Pascal preferences)
  // MulticastAddPrefix (multicast) or ReadMethodPrefix, then Name.
  String GetReadMethodName() const { return PropertyReadMethodName(String(Name())); }
  // MulticastRemovePrefix or WriteMethodPrefix, then Name.
  String GetWriteMethodName() const { return PropertyWriteMethodName(String(Name())); }
  String PropertyReadMethodName(const String& name) const;
  String PropertyWriteMethodName(const String& name) const;
  // The state field name for Name by the preferences of the item's
  // language.
  String StateFieldNameFor() const;

  // ---- links
  TPropLinksData* Links() const { return links_.get(); }
  // Links when it is of linksClass (or derives from it); else a new object
  // of linksClass replaces it.
  TPropLinksData* GetLinks(const TPropLinksClass& linksClass);
  // Links when it serves the property's language; else a new object of the
  // table's class for the language replaces it; nullptr when the table has
  // none.
  TPropLinksData* GetPropertyLinks();

  // ---- the item protocol
  uint16_t EditorId() const override;
  // The language's GetPropertyDeclaration.
  String GetDeclaration() const override;
  // The member part, then ArrayStr, DefaultSpec, DefaultStr, ImplementsStr,
  // IndexStr, IsMulticast, Directives, ReadSpec, StorageStr, WriteSpec and
  // NotifyStr.
  void AssignDeclaration(const TCodeItem& source) override;
  // Pascal: the validator's check for the Kind; C#: an indexer must be named
  // "this" ("Invalid indexer name"), others the identifier check; then
  // CheckUniqueName.
  void ValidateName(const String& oldName, const String& newName) const override;
  // pcOtherIndexer and pcSameIndexSignature ask ("An indexer property named
  // %s ...already exists. Continue?"), pcOtherItem raises "\"%s\" already
  // exists".
  void CheckUniqueName(const String& oldName, const String& newName) const override;
  // ConflictLevel(newParent, Name) below 2.
  bool CanAddTo(const TCodeItem* newParent) const override;
  // The name comparison; two indexers of equal name by index signature.
  int CompareName(const TCodeItem& other) const override;
  // False for a C# indexer.
  bool IsNameEditable() const override;
  // A TPropertyConflict. C#: indexers pcSameIndexSignature for an equal
  // index signature; others pcOtherItem when a child has the lookup name.
  // Pascal: pcSameIndexSignature, pcOtherIndexer (another indexer of that
  // name), pcOtherItem for any other child of that name, pcNone.
  int ConflictLevel(const TCodeItem* owner, const String& newName) const;

  TCSModifiers GetCSModifiers() const override;
  void SetCSModifiers(TCSModifiers modifiers) override;
  void FilterCSModifiers(TCSModifiers& modifiers) const override;

  // False for abstract, external and auto-implemented properties; else the
  // owning class's classifier (HasMemberBodies), or true.
  virtual bool NeedsImplementation() const;
  // Name, then " override" for a Pascal override property; otherwise
  // "[ArrayStr] " with prArray, ": " and GetDataName, " index " and IndexStr
  // with prIndex.
  String GetDisplayText() const override;
  void GetPublishedValues(TPublishedValues& values) const override;

 protected:
  // The base rule of NeedsImplementation (shared with the events).
  bool PropertyNeedsImplementation() const;
  // For C#: an accessor of a property that needs no implementation answers
  // the property in FindItemAtLine.
  bool AnswersForDescendants() const override;
  void LeaveTextStore() override {
    readSpec_.LeaveStore();
    writeSpec_.LeaveStore();
    TMemberItem::LeaveTextStore();
  }

 private:
  TDefaultSpecifier defaultSpec_ = dsUnspecified;
  TPropertyDirectives directives_;
  bool isMulticast_ = false;
  std::unique_ptr<TPropLinksData> links_;
  TItemText readSpec_;
  TItemText writeSpec_;
};

class TEventItem : public TPropertyItem {
  QOR_PERSISTENT_CLASS(TEventItem)

 public:
  // Kind ckEvent.
  TEventItem();

  // A C# field-like event's initializer.
  const String& Initializer() const { return SideText(TSideText::Initializer); }
  void SetInitializer(String text) { SetSideText(TSideText::Initializer, std::move(text)); }

  // The language's GetEventDeclaration.
  String GetDeclaration() const override;
  void AssignDeclaration(const TCodeItem& source) override;
  // Pascal as for properties; C# only for a multicast event that the
  // property rule answers true for.
  bool NeedsImplementation() const override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
};

// ---- resolution clauses ----------------------------------------------------------------

// "procedure IFoo.Bar = DoBar;": Name is "IFoo.Bar".
class TResClauseItem : public TMemberItem {
  QOR_PERSISTENT_CLASS(TResClauseItem)

 public:
  // Kind ckResClause, MethodKind mkProcedure.
  TResClauseItem();

  const String& ImplMethod() const { return implMethod_; }
  void SetImplMethod(String text) { implMethod_ = std::move(text); }
  TMethodKind MethodKind() const { return methodKind_; }
  void SetMethodKind(TMethodKind kind) { methodKind_ = kind; }

  uint16_t EditorId() const override { return eidResClause; }
  // Keyword, " ", Name, " = ", ImplMethod, ";".
  String GetDeclaration() const override;
  // Name, "=", ImplMethod, ";".
  String GetDisplayText() const override;
  void AssignDeclaration(const TCodeItem& source) override;
  // The identifier check for ckResClause, then CheckUniqueName.
  void ValidateName(const String& oldName, const String& newName) const override;

  // Name split at the last "."; without a qualifier interfaceName is the
  // whole Name and methodName empty.
  void SplitName(String& interfaceName, String& methodName) const;
  String GetInterfaceName() const;
  String GetMethodName() const;
  // Rebuild Name as the two parts joined by ".".
  void SetInterfaceName(const String& text);
  void SetMethodName(const String& text);
  // The module's direct child interface (or dispinterface) of that name;
  // nullptr when none.
  TCodeItem* FindInterface(const String& name) const;
  // That interface's direct child method of that name; nullptr when none.
  TCodeItem* FindInterfaceMethod(const String& interfaceName, const String& methodName) const;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
  String implMethod_;
  TMethodKind methodKind_ = mkProcedure;
};

}  // namespace qor

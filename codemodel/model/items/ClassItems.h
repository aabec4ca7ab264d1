// The items that declare types: class-like types (classes, interfaces,
// records and C# structs, objects, dispinterfaces, class and record
// helpers), enumerations with their values, delegates (method pointers,
// procedural types and method references), the types a parser keeps as text
// only, and the two structural items that group members inside a type:
// visibility sections and the variant part of a record.
//
// Each renders its declaration through its language (SourceLanguage.h) and
// answers capability questions through its language's classifier for its
// class kind (LanguageInterfaces.h). Every TTypeItem registers with its
// module (ModuleItem.h); TUnhandledTypeItem, TVisibilityItem and
// TRecordVariantSection are plain code items and are not in the registry.
//
// Editor ids (TCodeItemEditorId): class eidClass (C# eidCSharpClass),
// delegate eidDelegate (C# eidCSharpDelegate).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- class-like types ------------------------------------------------------------------

class TClassItem : public TTypeItem {
  QOR_PERSISTENT_CLASS(TClassItem)

 public:
  // ClassKind clClass, Kind ckClass, Visibility scPublic.
  TClassItem();

  // ---- fields
  // Further ancestors after the first, joined by ", " (C# and the .NET
  // modes, where an interface may name several).
  const String& AdditionalAncestors() const { return SideText(TSideText::AdditionalAncestors); }
  void SetAdditionalAncestors(String text) { SetSideText(TSideText::AdditionalAncestors, std::move(text)); }
  // The first name of the ancestor list.
  const String& Ancestor() const { return ancestor_; }
  void SetAncestorText(String text) { ancestor_ = std::move(text); }
  TClassKind ClassKind() const { return classKind_; }
  // Also sets Kind to ItemKindOfClassKind(kind).
  void SetClassKind(TClassKind kind);
  TClassDirectives Directives() const { return directives_; }
  void SetDirectives(TClassDirectives directives) { directives_ = directives; }
  TClassItem* SetDirective(TClassDirective directive, bool on);
  void SetPacked(bool on) { SetDirective(cldPacked, on); }
  bool ForwardDecl() const { return forwardDecl_; }
  void SetForwardDecl(bool on) { forwardDecl_ = on; }
  // One text under three names: the GUID of an interface (brackets' content,
  // quotes included), the target of a helper, or an "IOMETADATA " comment.
  const String& HeaderText() const { return SideText(TSideText::HeaderText); }
  void SetHeaderText(String text) { SetSideText(TSideText::HeaderText, std::move(text)); }
  const String& GUID() const { return HeaderText(); }
  void SetGUID(String text) { SetHeaderText(std::move(text)); }
  const String& HelperTarget() const { return HeaderText(); }
  void SetHelperTarget(String text) { SetHeaderText(std::move(text)); }
  const String& IOMetaData() const { return HeaderText(); }
  void SetIOMetaData(String text) { SetHeaderText(std::move(text)); }
  // The implemented interfaces, joined by ", ".
  const String& Interfaces() const { return SideText(TSideText::Interfaces); }
  void SetInterfaces(String text) { SetSideText(TSideText::Interfaces, std::move(text)); }
  // A published flag nothing in the code model reads.
  bool Normalized() const { return normalized_; }
  void SetNormalized(bool on) { normalized_ = on; }
  // A placeholder class that is not in the text; setting it makes LineNr -1.
  bool Stub() const { return stub_; }
  void SetStub(bool on);
  TClassItemWarnings Warnings() const { return warnings_; }
  void SetWarnings(TClassItemWarnings warnings) { warnings_ = warnings; }

  // ---- ancestors and interfaces
  // Ancestor := name; when name is not empty and the classifier allows
  // several ancestors, every occurrence of name (the language's case rule)
  // leaves AdditionalAncestors.
  void SetAncestor(const String& name);
  // Interfaces split into list (cleared first) when the classifier supports
  // interfaces; else list is cleared.
  void GetInterfaceList(TStrings& list) const;
  // Interfaces := the trimmed lines joined by ", ".
  void SetInterfaceList(const TStrings& strings);
  // The same for AdditionalAncestors, when the classifier allows several
  // ancestors.
  void GetAdditionalAncestorList(TStrings& list) const;
  void SetAdditionalAncestorList(const TStrings& strings);
  // name is Ancestor or one of AdditionalAncestors (false for "").
  bool HasAncestor(const String& name) const;
  // The classifier supports interfaces and name is one of Interfaces.
  bool ImplementsInterface(const String& name) const;
  bool SupportsInterfaces() const;

  // ---- kind questions
  bool IsInterface() const { return Kind() == ckInterface || Kind() == ckDispInterface; }
  bool IsAbstractClass() const { return directives_.Contains(cldAbstract) || directives_.Contains(cldPureAbstract); }
  bool IsPackedClass() const { return directives_.Contains(cldPacked); }
  // A record with a variant section child.
  bool HasVariantSection() const;
  // A child is a type (delegate kinds, enumeration, unhandled type,
  // class-like) or a type section.
  bool HasNestedTypes() const;

  // ---- warnings
  bool HasRegionWarning() const { return warnings_.Contains(cwRegion); }
  bool HasDirectiveWarning() const { return warnings_.Contains(cwDirective); }
  void SetClassWarning(TClassItemWarning warning, bool on) { warnings_.Set(warning, on); }
  void SetRegionWarning(bool on) { SetClassWarning(cwRegion, on); }
  void SetDirectiveWarning(bool on) { SetClassWarning(cwDirective, on); }
  void SetAttributeWarning(bool on) { SetClassWarning(cwAttribute, on); }
  void SetIrregularMetaDataWarning(bool on) { SetClassWarning(cwIrregularMetaData, on); }

  // ---- names
  // The preferences' InterfacePrefix (clInterface), StructPrefix (clRecord)
  // or ClassPrefix (every other kind) of the item's language.
  String GetClassPrefix() const;
  // Name (mode 1: without a generic suffix), without the class prefix when
  // an upper-case letter follows it.
  String GetNameWithoutPrefix(int mode) const;
  // GetNameWithoutPrefix(1); "A" in front when nothing was stripped
  // (TCustomer gives Customer, Tango gives ATango).
  String GetInstanceName() const;

  // ---- members
  // The direct child methods named name whose signature equals that of
  // paramsText. unique true on entry: the match only when exactly one
  // matched, else nullptr. Otherwise unique := exactly one matched, and the
  // result is the first match, or the first method of that name, or nullptr.
  TMethodItem* FindMethodBySignature(const String& name, const String& paramsText, bool& unique) const;
  // Appends the implementation item of every method (also of nested
  // class-like children) that has one.
  void CollectMethodImplementations(TCodeItemList& list) const;
  // Every property and event child's links object (GetPropertyLinks)
  // re-reads its links; Refresh skips locked ones.
  void UpdatePropertyLinks();
  void RefreshPropertyLinks();

  // The language's classifier for ClassKind; nullptr before the classifiers
  // are installed.
  std::shared_ptr<TClassifierKind> GetClassifier() const;

  // ---- the item protocol
  // The base assignment, then Warnings and ForwardDecl.
  void Assign(const TPersistent& source) override;
  // The base part; from another class item ClassKind (through its setter),
  // Ancestor, AdditionalAncestors, HeaderText, Interfaces and Directives.
  void AssignDeclaration(const TCodeItem& source) override;
  uint16_t EditorId() const override;
  // The language's GetClassDeclaration.
  String GetDeclaration() const override;
  String GetDisplayText() const override { return String(Name()); }
  // The type-name check for the Kind, then CheckUniqueName.
  void ValidateName(const String& oldName, const String& newName) const override;
  // The access bits plus sealed, abstract, new, unsafe and static.
  TCSModifiers GetCSModifiers() const override;
  // Visibility; of the directives only packed and partial survive; then
  // sealed (or else abstract), new, unsafe and static.
  void SetCSModifiers(TCSModifiers modifiers) override;
  void FilterCSModifiers(TCSModifiers& modifiers) const override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
  bool SupportsMultipleAncestors() const;

  // AdditionalAncestors, HeaderText and Interfaces, which few classes have,
  // are side texts.
  String ancestor_;
  TClassKind classKind_ = clClass;
  TClassDirectives directives_;
  bool forwardDecl_ = false;
  bool normalized_ = false;
  bool stub_ = false;
  TClassItemWarnings warnings_;
};

// ---- enumerations ----------------------------------------------------------------------

class TEnumItem : public TTypeItem {
  QOR_PERSISTENT_CLASS(TEnumItem)

 public:
  // Kind ckEnum, Visibility scPublic.
  TEnumItem();

  // The C# underlying type.
  const String& BaseType() const { return baseType_; }
  void SetBaseType(String text) { baseType_ = std::move(text); }
  TEnumDirectives Directives() const { return directives_; }
  void SetDirectives(TEnumDirectives directives) { directives_ = directives; }

  // The language's GetEnumDeclaration.
  String GetDeclaration() const override;
  String GetDisplayText() const override { return String(Name()); }
  // The access bits plus "new" for eoReintroduce.
  TCSModifiers GetCSModifiers() const override;
  // Visibility; Directives becomes exactly eoReintroduce with "new", else
  // empty (the flags directive does not survive).
  void SetCSModifiers(TCSModifiers modifiers) override;
  // Keeps "new" and the access bits.
  void FilterCSModifiers(TCSModifiers& modifiers) const override;
  void AssignDeclaration(const TCodeItem& source) override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
  String baseType_;
  TEnumDirectives directives_;
};

class TEnumValueItem : public TMemberItem {
  QOR_PERSISTENT_CLASS(TEnumValueItem)

 public:
  // Kind ckEnumValue, Visibility scPublic.
  TEnumValueItem();

  // The value expression.
  const String& Initializer() const { return SideText(TSideText::Initializer); }
  void SetInitializer(String text) { SetSideText(TSideText::Initializer, std::move(text)); }

  // The language's GetEnumValueDeclaration.
  String GetDeclaration() const override;
  void AssignDeclaration(const TCodeItem& source) override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
};

// ---- delegates ------------------------------------------------------------------------

// Kind ckDelegate: a method pointer (Pascal "of object", C# delegate);
// ckFunctionPointer: a plain procedural type; ckMethodReference: a Pascal
// "reference to".
class TDelegateItem : public TTypeItem {
  QOR_PERSISTENT_CLASS(TDelegateItem)

 public:
  // Kind ckDelegate, public, CallConvention ccDefault.
  TDelegateItem();

  TCallConvention CallConvention() const { return callConvention_; }
  void SetCallConvention(TCallConvention c) { callConvention_ = c; }
  // DataName; for C# an empty DataName reads as "void".
  String GetDataName() const;
  const String& DataNameField() const { return dataName_; }
  void SetDataName(String text) { dataName_ = std::move(text); }
  TDelegateDirectives Directives() const { return directives_; }
  void SetDirectives(TDelegateDirectives directives) { directives_ = directives; }
  TMethodKind MethodKind() const { return methodKind_; }
  void SetMethodKind(TMethodKind kind) { methodKind_ = kind; }
  // The parameter list as written, without parentheses.
  const String& Parameters() const { return parameters_; }
  void SetParameters(String text) { parameters_ = std::move(text); }

  TCodeItemKind GetKind() const { return Kind(); }
  // ckDelegate, ckFunctionPointer or ckMethodReference; other kinds are
  // ignored.
  void SetKind(TCodeItemKind kind);
  bool IsMethodReference() const { return Kind() == ckMethodReference; }
  // MethodKind is function-like.
  bool IsDelegateFunction() const { return IsFunctionLikeKind(methodKind_); }

  uint16_t EditorId() const override;
  // The language's GetDelegateDeclaration.
  String GetDeclaration() const override;
  // "Name (Parameters)" then ";" for a procedure, ": Type;" when there is a
  // result type, else ";".
  String GetDisplayText() const override;
  // The type-name check for ckDelegate, then CheckUniqueName.
  void ValidateName(const String& oldName, const String& newName) const override;
  // The access bits plus "unsafe" and "new".
  TCSModifiers GetCSModifiers() const override;
  void SetCSModifiers(TCSModifiers modifiers) override;
  // Keeps "new", "unsafe" and the access bits.
  void FilterCSModifiers(TCSModifiers& modifiers) const override;
  // The base part, DataName (through GetDataName), CallConvention,
  // MethodKind, Parameters, Directives and Kind.
  void AssignDeclaration(const TCodeItem& source) override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
  TCallConvention callConvention_ = ccDefault;
  String dataName_;
  TDelegateDirectives directives_;
  TMethodKind methodKind_ = mkProcedure;
  String parameters_;
};

// ---- other type declarations ----------------------------------------------------------

// What a type kept as text is (TUnhandledTypeItem::TypeCategory).
enum TUnhandledTypeCategory : int32_t {
  utcOther = 0,           // any other type kept as text
  utcForwardClass = 1,    // a forward class declaration "TX = class;"
  utcClassReference = 2,  // a class reference type "TX = class of TY;"
};

// A type the parser keeps as text. Not a TTypeItem: not in the registry.
class TUnhandledTypeItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TUnhandledTypeItem)

 public:
  // Kind ckUnhandledType.
  TUnhandledTypeItem();

  // The declaration as the parser keeps it: a view, valid as the name's is
  // (CodeItem.h); whoever keeps it past that copies it.
  StringView TypeText() const { return typeText_.View(); }
  // The item keeps a copy of its own.
  void SetTypeText(StringView text) { typeText_.SetOwn(text); }
  // For the parsers: the text goes to store, the item's HoldingTextStore
  // (see TProcItem::SetParsedParameters); without one the item keeps a copy
  // of its own.
  void SetParsedTypeText(StringView text, TTextStore* store) { typeText_.Set(text, CheckedStore(store)); }
  // The category the Pascal parser gives it (TUnhandledTypeCategory).
  int TypeCategory() const { return typeCategory_; }
  void SetTypeCategory(int category) { typeCategory_ = category; }

  String GetDeclaration() const override { return String(typeText_.View()); }
  void AssignDeclaration(const TCodeItem& source) override;
  void GetPublishedValues(TPublishedValues& values) const override;

 protected:
  void LeaveTextStore() override {
    typeText_.LeaveStore();
    TCodeItem::LeaveTextStore();
  }

 private:
  TItemText typeText_;
  int32_t typeCategory_ = 0;
};

// ---- structure inside types -------------------------------------------------------------

// A visibility section heading inside a class; its Visibility is the
// section's.
class TVisibilityItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TVisibilityItem)

 public:
  // Kind ckVisibility.
  TVisibilityItem();

  // Empty for scDefault, else the language's keyword.
  String GetDeclaration() const override;
  // Always the language's keyword ("default" for scDefault in Pascal).
  String GetDisplayText() const override;
};

// The variant part of a Pascal record; its children are the variant fields.
class TRecordVariantSection : public TCodeItem {
  QOR_PERSISTENT_CLASS(TRecordVariantSection)

 public:
  // Kind ckVariantSection.
  TRecordVariantSection();
};

}  // namespace qor

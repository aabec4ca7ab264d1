// The classifiers of both languages: for each class kind, what that kind of
// type may contain and how it is written (member, field, binding and method
// kinds, visibilities, ancestors, interfaces, nested types, member bodies,
// visibility sections, keyword and default ancestor), and how a requested
// visibility is adjusted for it. The interfaces are in LanguageInterfaces.h.
//
//   TDelphiClassifierKind       the Pascal classifier of one class kind; its
//                               answers depend on the Delphi language mode
//                               and are computed at each call, so a mode
//                               change takes effect at once.
//   TCSharpClassifierKind       the C# classifier of one class kind (clRecord
//                               is the C# struct).
//   TPascalNameSpaceClassifier, TCSharpNameSpaceClassifier
//                               the namespace classifiers of the languages.
//   TEnumClassifier             the enumeration classifier (both languages).
//
// Install...Classifiers gives a language object its nine class-kind
// classifiers, its namespace classifier and an enumeration classifier; the
// language constructors call them.
//
// The classifiers hold nothing but their class kind, which is set before they
// are shared, so any thread may ask them. The default ancestor of a Pascal
// interface reads the InterfaceRoot preference of the Pascal preferences.
#pragma once

#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TSourceLanguage;

// ---- Pascal ---------------------------------------------------------------------

class TDelphiClassifierKind : public TPascalClassifierKind {
 public:
  using TPascalClassifierKind::TPascalClassifierKind;

  TCodeItems GetMemberKinds() const override;
  bool SupportsNestedTypes() const override;
  // In the Delphi 7 mode the strict visibilities first become their plain
  // counterparts; then the kind maps the visibility onto what it can hold
  // (interfaces everything to scDefault, records before Delphi 2006 too).
  TVisibility AdjustVisibility(TVisibility visibility) const override;
  // "TObject" for classes; for interfaces "IInterface", "IUnknown" or empty,
  // by the InterfaceRoot preference; empty for every other kind.
  String GetDefaultAncestor() const override;
  bool HasMemberBodies() const override;
  // An empty name always; else "TObject" for classes, "IInterface" and
  // "IUnknown" for interfaces, ignoring case (whatever InterfaceRoot says).
  bool IsDefaultAncestor(const String& name) const override;
  TFieldKinds GetFieldKinds() const override;
  TBindingKinds GetBindingKinds() const override;
  TMethodKinds GetMethodKinds() const override;
  // The kind's visibilities within those the Pascal language allows in the
  // current mode; none for the undefined kind.
  TVisibilities GetVisibilities() const override;
  bool SupportsAncestor() const override;
  bool SupportsInterfaces() const override;
  bool SupportsMultipleAncestors() const override;
  bool HasVisibilitySections() const override;

  bool SupportsClassMethods() const override;
  bool SupportsClassVars() const override;
  bool SupportsClassDirectives() const override;
  // Only in the .NET modes, and only where events are among the member kinds.
  bool SupportsEvents() const override;
  // False only for clObject.
  bool IsNotObject() const override;
  bool CanBePacked() const override;
  bool SupportsPropertyOverride() const override;
  bool SupportsReintroduce() const override;
};

// ---- C# --------------------------------------------------------------------------

// Visibilities carry the C# meanings (0 default, 1 private, 2 internal,
// 3 protected, 4 protected internal, 5 public).
class TCSharpClassifierKind : public TClassifierKind {
 public:
  using TClassifierKind::TClassifierKind;

  TCodeItems GetMemberKinds() const override;
  bool SupportsNestedTypes() const override;
  // ClassKindKeyword for C#: "class", "interface", "struct", "module" ...
  String GetKeyword() const override;
  // Values above 5 become 5; classes and structs keep the rest (a struct
  // keeps protected: the language's AdjustVisibility maps it onto the
  // allowed ones); modules make 1-4 private and 0 and 5 public; every
  // other kind answers default.
  TVisibility AdjustVisibility(TVisibility visibility) const override;
  // "System.Object" for classes, else empty.
  String GetDefaultAncestor() const override;
  bool HasMemberBodies() const override;
  // An empty name, or exactly "System.Object", for every kind.
  bool IsDefaultAncestor(const String& name) const override;
  TFieldKinds GetFieldKinds() const override;
  TBindingKinds GetBindingKinds() const override;
  TMethodKinds GetMethodKinds() const override;
  TVisibilities GetVisibilities() const override;
  bool SupportsAncestor() const override;
  bool SupportsInterfaces() const override;
  bool SupportsMultipleAncestors() const override;
  bool HasVisibilitySections() const override;
};

// ---- namespaces and enumerations ------------------------------------------------------

// A namespace: keyword "namespace", item kind ckNameSpace, and nothing
// allowed; AdjustVisibility leaves the visibility unchanged.
class TNameSpaceClassifier : public TClassifierKind {
 public:
  TNameSpaceClassifier() = default;

  TCodeItems GetMemberKinds() const override { return {}; }
  bool SupportsNestedTypes() const override { return false; }
  String GetKeyword() const override { return u"namespace"; }
  TCodeItemKind GetItemKind() const override { return ckNameSpace; }
  bool HasMemberBodies() const override { return false; }
  TFieldKinds GetFieldKinds() const override { return {}; }
  TBindingKinds GetBindingKinds() const override { return {}; }
  TMethodKinds GetMethodKinds() const override { return {}; }
  TVisibilities GetVisibilities() const override { return {}; }
  bool SupportsAncestor() const override { return false; }
  bool SupportsInterfaces() const override { return false; }
  bool HasVisibilitySections() const override { return false; }
};

// Every visibility becomes scDefault.
class TPascalNameSpaceClassifier : public TNameSpaceClassifier {
 public:
  TVisibility AdjustVisibility(TVisibility visibility) const override;
};

// Holds the C# module content, allows the visibilities 0-5 (higher ones
// become public) and has visibility sections.
class TCSharpNameSpaceClassifier : public TNameSpaceClassifier {
 public:
  TCodeItems GetMemberKinds() const override;
  TVisibility AdjustVisibility(TVisibility visibility) const override;
  TVisibilities GetVisibilities() const override;
  bool HasVisibilitySections() const override { return true; }
};

// An enumeration: enumeration values only, keyword "enum", item kind ckEnum,
// the default visibility only, nothing else allowed.
class TEnumClassifier : public TClassifierKind {
 public:
  TEnumClassifier() = default;

  TCodeItems GetMemberKinds() const override { return {ckEnumValue}; }
  bool SupportsNestedTypes() const override { return false; }
  String GetKeyword() const override { return u"enum"; }
  TCodeItemKind GetItemKind() const override { return ckEnum; }
  bool HasMemberBodies() const override { return false; }
  TFieldKinds GetFieldKinds() const override { return {}; }
  TBindingKinds GetBindingKinds() const override { return {}; }
  TMethodKinds GetMethodKinds() const override { return {}; }
  TVisibilities GetVisibilities() const override { return {scDefault}; }
  bool SupportsAncestor() const override { return false; }
  bool SupportsInterfaces() const override { return false; }
  bool HasVisibilitySections() const override { return false; }
};

// ---- member kind masks ----------------------------------------------------------------

// Delegate kinds, ckEnum, ckUnhandledType, the class-like kinds, ckField,
// ckMethod, ckProperty, ckEvent and ckResClause.
inline constexpr TCodeItems kFullTypeContent =
    kProceduralTypeKinds | TCodeItems{ckEnum, ckUnhandledType} | kClassLikeKinds | kClassMemberKinds;
// ckField, ckMethod, ckProperty, ckEvent and ckResClause: a Delphi 7 class.
inline constexpr TCodeItems kDelphi7ClassContent = kClassMemberKinds;
// ckUses, delegate kinds, ckEnum, ckUnhandledType, ckProcedure and the
// class-like kinds.
inline constexpr TCodeItems kPascalModuleContent =
    TCodeItems{ckUses, ckEnum, ckUnhandledType, ckProcedure} | kProceduralTypeKinds | kClassLikeKinds;
// Delegate kinds, ckEnum, ckUnhandledType, ckClass, ckInterface, ckRecord,
// ckField, ckMethod, ckProperty and ckEvent.
inline constexpr TCodeItems kCSharpTypeContent = kProceduralTypeKinds | TCodeItems{ckEnum, ckUnhandledType} |
                                                 TCodeItems::Range(ckClass, ckRecord) |
                                                 TCodeItems::Range(ckField, ckEvent);
// ckUses, delegate kinds, ckNameSpace, ckEnum, ckUnhandledType, ckClass,
// ckInterface and ckRecord.
inline constexpr TCodeItems kCSharpModuleContent = TCodeItems{ckUses, ckNameSpace, ckEnum, ckUnhandledType} |
                                                   kProceduralTypeKinds | TCodeItems::Range(ckClass, ckRecord);

// ---- the classifier classes of the languages ------------------------------------------

// A new classifier of the language's classifier class for one class kind.
std::shared_ptr<TClassifierKind> CreatePascalClassifier(TClassKind kind);
std::shared_ptr<TClassifierKind> CreateCSharpClassifier(TClassKind kind);

// Gives the language its nine class-kind classifiers (told their class
// kinds), its namespace classifier and an enumeration classifier, replacing
// any it had.
void InstallPascalClassifiers(TSourceLanguage& language);
void InstallCSharpClassifiers(TSourceLanguage& language);

}  // namespace qor

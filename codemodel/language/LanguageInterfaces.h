// The parts a language object owns: its identifier validator and its
// classifiers, as abstract interfaces, plus the check routines that turn a
// rejected name into the standard error.
//
// The language-specific validators (TPascalIdentValidator and
// TCSharp1IdentValidator, IdentValidators.h) and the classifiers of every
// class kind derive from these interfaces in their own files and are
// installed in the language objects (TSourceLanguage::SetIdentifierValidator,
// SetClassifier ...).
//
// Threads: a background parse reads validators and classifiers while the main
// thread may change the language mode. Implementations keep no state that a
// mode change mutates in place: they read the mode (an atomic) when asked, or
// the language swaps in a new object (the language hands out shared_ptr
// copies, so a reader keeps the object it holds alive).
#pragma once

#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- identifier validators ------------------------------------------------------

// Answers whether a text may serve as a name, and splits names. Only
// IsValidIdentifier is left to the languages; every other question has an
// answer here built on it. Validators never change anything.
class TIdentifierValidator : public TObject {
 public:
  TIdentifierValidator() = default;
  TIdentifierValidator(const TIdentifierValidator&) = delete;
  TIdentifierValidator& operator=(const TIdentifierValidator&) = delete;
  ~TIdentifierValidator() override = default;

  // Empty for an empty name, else the name part of SplitQualifiedName.
  virtual String GetUnqualifiedName(const String& name) const;
  // Whether name may name an item of kind. Base: IsValidIdentifier.
  virtual bool IsValidName(TCodeItemKind kind, const String& name) const;
  // Whether name may name a method (in C# also an operator). Base:
  // IsValidName(ckMethod, name).
  virtual bool IsValidMethodName(const String& name) const;
  virtual bool IsValidIdentifier(const String& name) const = 0;
  // Base: split at every "." keeping empty parts, each part a valid
  // identifier ("A..B" and "A." are not).
  virtual bool IsValidDottedName(const String& name) const;
  // Base: IsValidIdentifier(name).
  virtual bool IsValidTypeName(TCodeItemKind kind, const String& name) const;
  // Base: IsValidDottedName(name).
  virtual bool IsValidNamespaceName(const String& name) const;
  // baseName := name, typeParams := "", isGeneric := 0; a name ending in ">"
  // gets isGeneric 1 and, when a "<" precedes it, is split before the "<"
  // that opens that ">" ("TList<T>" gives "TList" and "<T>",
  // "TFoo<T: IComparer<T>>" gives "TFoo"; without a balancing "<", the
  // nearest one).
  virtual void SplitGenericName(const String& name, String& baseName, int& isGeneric, String& typeParams) const;
  // Split at the last "." (both parts trimmed); true when both are non-empty.
  // Without a dot: the trimmed name, an empty qualifier and false. mode is
  // not used.
  virtual bool SplitQualifiedName(const String& name, int mode, String& namePart, String& qualifier) const;
  // Base: SplitNameListInto.
  virtual void SplitNameList(const String& text, TStrings& strings) const;
  // Splits at commas (no quoting), trims each entry and appends it, empty
  // entries too; always true.
  virtual bool SplitNameListInto(const String& text, TStrings& strings) const;

 protected:
  // name split at every ".", empty parts kept; never empty.
  static std::vector<String> SplitAtDots(const String& name);
};

// The validator of a language kind: the Pascal rules for lanPascal (and any
// other value), the C# rules for lanCSharp (IdentValidators.h). For callers
// that have a language kind rather than a language object; every question is
// answered by those rules.
class TBasicIdentValidator final : public TIdentifierValidator {
 public:
  explicit TBasicIdentValidator(TSourceLanguageKind language);
  ~TBasicIdentValidator() override;

  String GetUnqualifiedName(const String& name) const override;
  bool IsValidName(TCodeItemKind kind, const String& name) const override;
  bool IsValidMethodName(const String& name) const override;
  bool IsValidIdentifier(const String& name) const override;
  bool IsValidDottedName(const String& name) const override;
  bool IsValidTypeName(TCodeItemKind kind, const String& name) const override;
  bool IsValidNamespaceName(const String& name) const override;
  void SplitGenericName(const String& name, String& baseName, int& isGeneric, String& typeParams) const override;
  bool SplitQualifiedName(const String& name, int mode, String& namePart, String& qualifier) const override;
  void SplitNameList(const String& text, TStrings& strings) const override;
  bool SplitNameListInto(const String& text, TStrings& strings) const override;

  TSourceLanguageKind Language() const { return language_; }

 private:
  TSourceLanguageKind language_;
  std::unique_ptr<const TIdentifierValidator> rules_;
};

// ---- check routines ------------------------------------------------------------------

// EQoToolsException "\"%s\" is not a valid identifier" / "\"%s\" is not a
// valid operator" with the name.
[[noreturn]] void RaiseInvalidIdentifier(const String& name);
[[noreturn]] void RaiseInvalidOperator(const String& name);

// Each asks the validator one question and raises when the answer is no:
// CheckIdentifierForKind IsValidName, CheckOperatorName IsValidMethodName
// (with the operator message), CheckIdentifier IsValidIdentifier,
// CheckDottedName IsValidDottedName, CheckTypeName IsValidTypeName and
// CheckNamespaceName IsValidNamespaceName.
void CheckIdentifierForKind(const TIdentifierValidator& validator, TCodeItemKind kind, const String& name);
void CheckOperatorName(const TIdentifierValidator& validator, const String& name);
void CheckIdentifier(const TIdentifierValidator& validator, const String& name);
void CheckDottedName(const TIdentifierValidator& validator, const String& name);
void CheckTypeName(const TIdentifierValidator& validator, TCodeItemKind kind, const String& name);
void CheckNamespaceName(const TIdentifierValidator& validator, const String& name);

// ---- classifiers -------------------------------------------------------------------

// What one class kind of one language may contain and how it is written. The
// Pascal answers depend on the Delphi mode and are computed at each call.
class TClassifierKind : public TObject {
 public:
  explicit TClassifierKind(TClassKind classKind = clUndefined) : classKind_(classKind) {}
  TClassifierKind(const TClassifierKind&) = delete;
  TClassifierKind& operator=(const TClassifierKind&) = delete;
  ~TClassifierKind() override = default;

  TClassKind ClassKind() const { return classKind_; }
  void SetClassKind(TClassKind kind) { classKind_ = kind; }

  virtual TCodeItems GetMemberKinds() const = 0;
  virtual bool SupportsNestedTypes() const = 0;
  // Base: ClassKindKeyword(ClassKind) in Pascal.
  virtual String GetKeyword() const { return ClassKindKeyword(classKind_, TSourceLanguageKind::lanPascal); }
  // Base: unchanged.
  virtual TVisibility AdjustVisibility(TVisibility visibility) const { return visibility; }
  // Base: ItemKindOfClassKind(ClassKind).
  virtual TCodeItemKind GetItemKind() const { return ItemKindOfClassKind(classKind_); }
  // Base: empty.
  virtual String GetDefaultAncestor() const { return String(); }
  virtual bool HasMemberBodies() const = 0;
  // Base: the name is empty.
  virtual bool IsDefaultAncestor(const String& name) const { return name.empty(); }
  virtual TFieldKinds GetFieldKinds() const = 0;
  virtual TBindingKinds GetBindingKinds() const = 0;
  virtual TMethodKinds GetMethodKinds() const = 0;
  virtual TVisibilities GetVisibilities() const = 0;
  virtual bool SupportsAncestor() const = 0;
  virtual bool SupportsInterfaces() const = 0;
  // Base: false.
  virtual bool SupportsMultipleAncestors() const { return false; }
  virtual bool HasVisibilitySections() const = 0;

 private:
  TClassKind classKind_;
};

// The further answers of the Pascal classifiers (the concrete classes are in
// Classifiers.h). AsPascalClassifier gives them for a classifier that
// GetClassifier returned; it is nullptr for the classifiers of other
// languages and for the namespace and enumeration classifiers.
class TPascalClassifierKind : public TClassifierKind {
 public:
  using TClassifierKind::TClassifierKind;

  // Base: true.
  virtual bool SupportsClassMethods() const { return true; }
  // Base: true.
  virtual bool SupportsClassVars() const { return true; }
  // Base: true.
  virtual bool SupportsClassDirectives() const { return true; }
  // Base: true.
  virtual bool SupportsEvents() const { return true; }
  // Base: true (false only for the old-style object kind).
  virtual bool IsNotObject() const { return true; }
  // Whether "packed" may be written before the kind's keyword.
  virtual bool CanBePacked() const = 0;
  // Base: false.
  virtual bool SupportsPropertyOverride() const { return false; }
  // Base: the class kind is clClass.
  virtual bool SupportsReintroduce() const { return ClassKind() == clClass; }
};

inline const TPascalClassifierKind* AsPascalClassifier(const TClassifierKind* classifier) {
  return dynamic_cast<const TPascalClassifierKind*>(classifier);
}

// The class kind is clClass or clInterface.
inline bool IsClassOrInterfaceKind(const TClassifierKind& classifier) {
  return classifier.ClassKind() == clClass || classifier.ClassKind() == clInterface;
}
// The class kind is clInterface or clDispInterface.
inline bool IsInterfaceClassKind(const TClassifierKind& classifier) {
  return classifier.ClassKind() == clInterface || classifier.ClassKind() == clDispInterface;
}
// bkOverride is among the classifier's binding kinds.
inline bool CanOverride(const TClassifierKind& classifier) { return classifier.GetBindingKinds().Contains(bkOverride); }

}  // namespace qor

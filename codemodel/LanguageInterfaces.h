// The parts a language object owns: its identifier validator and its
// classifiers, as abstract interfaces, plus the check routines that turn a
// rejected name into the standard error.
//
// The language-specific validators (Pascal, C#) and the classifiers of every
// class kind derive from these interfaces in their own files and are
// installed in the language objects (TSourceLanguage::SetIdentifierValidator,
// SetClassifier ...). Until then each language carries a TBasicIdentValidator,
// which knows the identifier rules of both languages well enough for naming
// and uniqueness checks, and no classifiers.
//
// Threads: a background parse reads validators and classifiers while the main
// thread may change the language mode. Implementations keep no state that a
// mode change mutates in place: they read the mode (an atomic) when asked, or
// the language swaps in a new object (the language hands out shared_ptr
// copies, so a reader keeps the object it holds alive).
#pragma once

#include "codemodel/CodeModelTypes.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/String.h"

namespace qor {

// ---- identifier validators ------------------------------------------------------

class TIdentifierValidator : public TObject {
 public:
  TIdentifierValidator() = default;
  TIdentifierValidator(const TIdentifierValidator&) = delete;
  TIdentifierValidator& operator=(const TIdentifierValidator&) = delete;
  ~TIdentifierValidator() override = default;

  // Empty for an empty name, else the name part of SplitQualifiedName.
  virtual String GetUnqualifiedName(const String& name) const = 0;
  // Whether name may name an item of kind.
  virtual bool IsValidName(TCodeItemKind kind, const String& name) const = 0;
  // Whether name may name a method (in C# also an operator).
  virtual bool IsValidMethodName(const String& name) const = 0;
  virtual bool IsValidIdentifier(const String& name) const = 0;
  virtual bool IsValidDottedName(const String& name) const = 0;
  virtual bool IsValidTypeName(TCodeItemKind kind, const String& name) const = 0;
  virtual bool IsValidNamespaceName(const String& name) const = 0;
  // baseName := name, typeParams := "", isGeneric := 0; a name ending in ">"
  // gets isGeneric 1 and, when a "<" precedes it, is split before that "<".
  virtual void SplitGenericName(const String& name, String& baseName, int& isGeneric, String& typeParams) const = 0;
  // Split at the last "." (both parts trimmed); true when both are non-empty.
  virtual bool SplitQualifiedName(const String& name, int mode, String& namePart, String& qualifier) const = 0;
  virtual void SplitNameList(const String& text, TStrings& strings) const = 0;
  // Splits at commas, trims each entry and appends it (empty entries too).
  virtual bool SplitNameListInto(const String& text, TStrings& strings) const = 0;
  // Called by the Pascal language after a mode change (the word "strict" is a
  // directive word in every mode after Delphi 7). The default does nothing.
  virtual void UpdateStrictWord() {}
};

// The identifier rules of a language, without the language-specific extras:
//   - an identifier starts with "_" or a letter and goes on with letters,
//     digits and "_" (only ASCII in the Delphi 7 mode); a leading "&"
//     (Pascal, after Delphi 7) or "@" (C#) escapes a reserved word; it must
//     not be a reserved word of its language;
//   - Pascal member names are not visibility words; a resolution clause name
//     is a dotted name; C# member names other than fields may be dotted;
//   - dotted names are identifiers joined by single dots (in Pascal after
//     Delphi 7 a reserved word may follow a dot);
//   - C# method names may also be operator tokens.
class TBasicIdentValidator : public TIdentifierValidator {
 public:
  explicit TBasicIdentValidator(TSourceLanguageKind language);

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
  bool IsCSharp() const { return language_ == TSourceLanguageKind::lanCSharp; }
  bool IsValidIdentifierEx(const String& name, bool allowReserved) const;

  TSourceLanguageKind language_;
};

// ---- check routines ------------------------------------------------------------------

// EQoToolsException "\"%s\" is not a valid identifier" / "\"%s\" is not a
// valid operator" with the name.
[[noreturn]] void RaiseInvalidIdentifier(const String& name);
[[noreturn]] void RaiseInvalidOperator(const String& name);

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

}  // namespace qor

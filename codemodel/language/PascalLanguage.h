// The Pascal language object.
#pragma once

#include <atomic>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TPascalLanguage : public TSourceLanguage {
  QOR_PERSISTENT_CLASS(TPascalLanguage)

 public:
  // Case-insensitive; the alias "IUnknown" resolves to "IInterface".
  TPascalLanguage();

  TDelphiLanguageMode GetLanguageMode() const { return DelphiLanguageMode(); }
  // Nothing when unchanged; else makes the validator for the new mode,
  // stores the mode and swaps in that validator at once (a holder of the
  // old one keeps it), then notifies the observers.
  void SetLanguageMode(TDelphiLanguageMode mode);
  // The validator and the mode in force, read together: they always belong
  // to each other.
  std::shared_ptr<TIdentifierValidator> GetIdentifierValidator(TDelphiLanguageMode& mode) const;
  using TSourceLanguage::GetIdentifierValidator;

  // How the validator of a mode is made; nullptr (the start): a
  // TPascalIdentValidator for every mode. The Pascal parser's support
  // installs the one that knows its generics validator. A different factory
  // at once replaces the validator with its own for the mode in force.
  using TValidatorFactory = std::shared_ptr<TIdentifierValidator> (*)(TDelphiLanguageMode mode);
  void SetValidatorFactory(TValidatorFactory factory);
  TValidatorFactory ValidatorFactory() const { return validatorFactory_.load(); }
  bool IsDotNetMode() const { return ::qor::IsDotNetMode(GetLanguageMode()); }
  // When different from IsDotNetMode: dlmDelphiDotNet2 for on,
  // dlmDelphi10_1Win32 for off.
  void SetDotNet(bool on);
  // All four hint directives, without hdExperimental in the Delphi 7 mode.
  THintDirectives GetHintDirectives() const;

  // The factory's validator for the mode in force; without a factory a
  // TPascalIdentValidator (IdentValidators.h).
  std::shared_ptr<TIdentifierValidator> CreateIdentifierValidator() const override;
  bool IsDotNet() const override { return IsDotNetMode(); }
  // All eight; without the two strict visibilities in the Delphi 7 mode.
  TVisibilities GetVisibilities() const override;
  TVisibility AdjustVisibility(TVisibility visibility, TVisibilities allowed) const override;
  TVisibility GetPrivateVisibility() const override { return scPrivate; }
  // dlmD2009Win32 .. dlmDelphi10_2Win32.
  bool SupportsGenerics() const override;
  // From dlmD2010Win32 on.
  bool SupportsAttributes() const override;
  // Any mode after Delphi 7.
  bool SupportsClassDirectives() const override;
  String GetVisibilityKeyword(TVisibility visibility) const override { return VisibilityKeyword(visibility); }
  // "uses", a lone carriage return, two blanks, UsesList, ";".
  String GetUsesDeclaration(const TUsesClause& clause) const override;

  // ---- renderings. Every one masks the item's hint directives with
  // GetHintDirectives; "()" stands for an empty parameter list only when the
  // Pascal preferences' ShowEmptyParamLists is on.
  //
  // "Name = [packed ]keyword[ directive][(ancestors[, interfaces])]", where
  // packed and the class directive (abstract, else sealed) are written only
  // where the classifier allows them, and a class that names interfaces but
  // no ancestor gets the classifier's default ancestor ("TObject") first.
  // An interface's GUID follows on a line of its own, "[GUID]"; a helper
  // ends in " for Target".
  String GetClassDeclaration(const TClassItem& item) const override;
  // "Name = [reference to ]procedure(Params)[: Result][ of object][ cc];"
  // (a calling convention stands after "of object": in front of it the
  // compilers reject the declaration).
  String GetDelegateDeclaration(const TDelegateItem& item) const override;
  // Name.
  String GetEnumDeclaration(const TEnumItem& item) const override;
  // Name followed by ",".
  String GetEnumValueDeclaration(const TEnumValueItem& item) const override;
  // The property rendering.
  String GetEventDeclaration(const TEventItem& item) const override;
  // "Name[: Type][ = Initializer][ hints];" (hints separated by blanks).
  String GetFieldDeclaration(const TFieldItem& item) const override;
  // "[class ]kind [BaseClass.]Name[(Params)][: Result];" and, for
  // declarations (not implementations), the directives in the order of the
  // current mode: reintroduce; overload; the binding (message with its
  // identifier); static (after Delphi 7); the calling convention; external
  // spec; dispid (outside .NET); after Delphi 7 final, then inline (outside
  // .NET) or unsafe (.NET); the hint directives; abstract last.
  String GetMethodDeclaration(const TMethodItem& item) const override;
  // "[class ]property Name[[Array]]: Type[ index I][ read R][ write W]..."
  // with readonly / writeonly, stored, default / nodefault and dispid (not
  // for class properties), implements, "; default" for the default array
  // property, then ";". A multicast event writes add and remove.
  String GetPropertyDeclaration(const TPropertyItem& item) const override;

  // The declaration line of a stand-alone routine: "kind Name[(Params)]
  // [: Result];" then overload; the calling convention; inline (Delphi 2005
  // to 10.2) or unsafe (.NET); forward; external spec [delayed (Delphi 2010
  // to 10.2)]; the hint directives.
  virtual String GetRoutineDeclaration(const TProcData& item) const;

 private:
  std::shared_ptr<TIdentifierValidator> ValidatorFor(TDelphiLanguageMode mode) const;

  std::atomic<TValidatorFactory> validatorFactory_{nullptr};
};

}  // namespace qor

// The C# language object.
#pragma once

#include <array>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpLanguage : public TSourceLanguage {
  QOR_PERSISTENT_CLASS(TCSharpLanguage)

 public:
  using TModifiersOrder = std::array<TCSModifier, kCSModifierCount>;

  // Case-sensitive; the modifier order starts as the default order.
  TCSharpLanguage();

  TCSharpLanguageMode GetLanguageMode() const { return CSharpLanguageMode(); }
  // Nothing when unchanged; else stores the mode and notifies the observers.
  void SetLanguageMode(TCSharpLanguageMode mode);

  // The keywords of the set in the modifier order, each followed by a blank;
  // "async" only in the clmCSharp5 mode.
  String GetModifiersText(TCSModifiers modifiers) const;
  // GetModifiersText of all modifiers without the trailing blank: the order
  // as a blank-separated list (without "async" outside the clmCSharp5 mode).
  String GetModifiersOrder() const;
  // Takes the modifier words of text (split at blanks, commas and
  // semicolons; exact case; repeats and other words ignored) in their order,
  // then the others in the default order; "async", when not named, goes to
  // the front.
  void SetModifiersOrder(const String& text);
  const TModifiersOrder& ModifiersOrder() const { return modifiersOrder_; }
  // The index of the modifier keyword that equals word exactly.
  static bool CSModifierFromKeyword(StringView word, TCSModifier& modifier);

  // A TCSharp1IdentValidator (IdentValidators.h).
  std::shared_ptr<TIdentifierValidator> CreateIdentifierValidator() const override;
  TVisibilities GetVisibilities() const override;
  TVisibility AdjustVisibility(TVisibility visibility, TVisibilities allowed) const override;
  TVisibility GetPrivateVisibility() const override { return kCSPrivate; }
  // From clmCSharp3 on.
  bool SupportsGenerics() const override;
  bool SupportsClassDirectives() const override { return true; }
  String GetVisibilityKeyword(TVisibility visibility) const override { return CSVisibilityKeyword(visibility); }
  // "extern alias %s;" or "using %s%s;" (an alias Name followed by " = ").
  String GetUsesDeclaration(const TUsesClause& clause) const override;

  // ---- renderings. Modifiers come from the item's GetCSModifiers through
  // GetModifiersText, so in the modifier order, each followed by a blank.
  //
  // "modifiers [partial ]keyword Name[: base list]" (partial from C# 2 on;
  // a record is a "struct"); the base list is the ancestor, the further
  // ancestors where the classifier allows several, then the interfaces.
  String GetClassDeclaration(const TClassItem& item) const override;
  // "modifiers delegate Result Name(Params);" ("void" without a result).
  String GetDelegateDeclaration(const TDelegateItem& item) const override;
  // "enum Name[: BaseType]".
  String GetEnumDeclaration(const TEnumItem& item) const override;
  // "Name[ = Initializer]".
  String GetEnumValueDeclaration(const TEnumValueItem& item) const override;
  // "modifiers event Type Name[ = Initializer]", then ";" for a field-like
  // event (one that needs no implementation).
  String GetEventDeclaration(const TEventItem& item) const override;
  // "modifiers [const ]Type Name[ = Initializer];".
  String GetFieldDeclaration(const TFieldItem& item) const override;
  // GetMethodHeader followed by "(Params)"; destructors and static
  // constructors always get "()".
  String GetMethodDeclaration(const TMethodItem& item) const override;
  // "modifiers Type Name", or for an indexer "modifiers Type this[Params]".
  String GetPropertyDeclaration(const TPropertyItem& item) const override;

  // The method declaration up to the parameter list: "modifiers Name" for
  // constructors, "modifiers ~Name" for destructors, "modifiers Result
  // operator Name" for operators ("modifiers implicit operator Result" and
  // explicit for the conversions), else "modifiers [partial ]Result Name"
  // ("void" without a result; partial from C# 3 on).
  virtual String GetMethodHeader(const TMethodItem& item) const;

 private:
  TModifiersOrder modifiersOrder_;
};

}  // namespace qor

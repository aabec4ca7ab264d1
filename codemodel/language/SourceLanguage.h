// The source languages: one process-wide language object for Pascal and one
// for C#, and the observers that hear when a language's settings change.
//
// A language object answers what the rest of the code model asks of a
// language: its case rule, its reserved words, its name aliases, the
// visibilities it allows and how to adjust a visibility to an allowed one,
// its identifier validator and its classifiers (LanguageInterfaces.h), and
// its language mode. The Pascal object carries the Delphi mode and the C#
// object the C# mode; both modes are process-wide (CodeModelTypes.h) and
// change only through SetLanguageMode, which notifies the language's
// observers once per real change.
//
// Start-up and shut-down are explicit: InitSourceLanguages creates the C#
// object, then the Pascal object (which is also the default language) and
// resets both modes to their start values; DoneSourceLanguages frees the C#
// object, then the Pascal object, clears the default and frees the code item
// model hook (CodeItemModel.h). Nothing is created by static initialisers.
//
// Threads: the language objects and modes are changed on the main thread
// (the option pages) and read by the background parse as well. The modes are
// atomics; validators and classifiers are held in shared_ptr slots under a
// lock, and readers receive their own shared_ptr copy, so replacing a
// validator while a parse runs never frees the one the parse uses. A Pascal
// mode change publishes the new mode and the validator made for it together
// (under that lock) before any observer hears of it. Reserved
// words and aliases are filled at start-up and only read afterwards; the
// observer list belongs to the main thread.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "foundation/core/Collections.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"

namespace qor {

class TLanguageObserver;
class TClassItem;
class TDelegateItem;
class TEnumItem;
class TEnumValueItem;
class TEventItem;
class TFieldItem;
class TMethodItem;
class TPropertyItem;
class TProcData;
class TUsesClause;

class TSourceLanguage : public TPersistent {
  QOR_PERSISTENT_CLASS(TSourceLanguage)

 public:
  TSourceLanguage(const TSourceLanguage&) = delete;
  TSourceLanguage& operator=(const TSourceLanguage&) = delete;
  // Detaches the observers that are still registered (their Language becomes
  // nullptr), so an observer that outlives the language never touches it.
  ~TSourceLanguage() override;

  TSourceLanguageKind LanguageKind() const { return languageKind_; }
  bool IsCaseSensitive() const { return caseSensitive_; }
  // Whether this is the process-wide Pascal / C# object.
  bool IsPascal() const;
  bool IsCSharp() const;

  // ---- names
  // Exact equality when case-sensitive, else equality ignoring case (Unicode).
  bool SameName(StringView a, StringView b) const;
  // Ordinal comparison when case-sensitive, else ignoring case; < 0, 0, > 0.
  int CompareNames(StringView a, StringView b) const;
  // The value of the first alias whose name equals name by SameName; name
  // itself when none.
  String ResolveAlias(const String& name) const;
  // Adds (or replaces) an alias. Start-up only.
  void AddAlias(const String& name, const String& target);
  int AliasCount() const { return static_cast<int>(aliases_.size()); }

  // ---- reserved words (sorted, duplicates ignored, compared by the case rule)
  bool IsReservedWord(const String& word) const;
  // Start-up only: the parsers' initialisation fills the list.
  void AddReservedWord(const String& word);
  void AddReservedWords(std::initializer_list<const Char*> words);
  const TStringList& ReservedWords() const { return reservedWords_; }

  // ---- classifiers: one per class kind, plus namespaces and enumerations,
  // installed by the language constructors (codemodel/Classifiers.h).
  std::shared_ptr<TClassifierKind> GetClassifier(TClassKind kind) const;
  std::shared_ptr<TClassifierKind> GetNamespaceClassifier() const;
  std::shared_ptr<TClassifierKind> GetEnumClassifier() const;
  // The namespace classifier for ckNameSpace, the enumeration classifier for
  // ckEnum, else the classifier of ClassKindOfItemKind(kind).
  std::shared_ptr<TClassifierKind> ClassifierOfItemKind(TCodeItemKind kind) const;
  // "enum" and "namespace" (by SameName) give those classifiers, any other
  // word the classifier of ClassKindFromKeyword(word, LanguageKind()).
  std::shared_ptr<TClassifierKind> ClassifierOfKeyword(const String& word) const;
  void SetClassifier(TClassKind kind, std::shared_ptr<TClassifierKind> classifier);
  void SetNamespaceClassifier(std::shared_ptr<TClassifierKind> classifier);
  void SetEnumClassifier(std::shared_ptr<TClassifierKind> classifier);

  // ---- identifier validator
  std::shared_ptr<TIdentifierValidator> GetIdentifierValidator() const;
  // Replaces the validator (nothing when it is the same object); the old one
  // lives on while a reader still holds it.
  void SetIdentifierValidator(std::shared_ptr<TIdentifierValidator> validator);

  // ---- observers (main thread)
  // Registers once; nullptr is ignored.
  void AddObserver(TLanguageObserver* observer);
  void RemoveObserver(TLanguageObserver* observer);
  int ObserverCount() const { return static_cast<int>(observers_.size()); }
  // Calls LanguageChanged of every registered observer in registration
  // order. An observer that unregisters (or unregisters another) from its
  // handler is handled: each observer still registered is called once.
  void Changed();

  // ---- the language's answers
  // A new validator for the language (base: a TBasicIdentValidator of the
  // language kind).
  virtual std::shared_ptr<TIdentifierValidator> CreateIdentifierValidator() const;
  // Base true (C#); Pascal: the mode is a .NET mode.
  virtual bool IsDotNet() const { return true; }
  virtual TVisibilities GetVisibilities() const = 0;
  // The nearest visibility in allowed.
  virtual TVisibility AdjustVisibility(TVisibility visibility, TVisibilities allowed) const = 0;
  // The visibility of non-public members: Pascal scPrivate, C# 1 (private).
  virtual TVisibility GetPrivateVisibility() const = 0;
  virtual bool SupportsGenerics() const { return false; }
  virtual bool SupportsAttributes() const { return true; }
  virtual bool SupportsClassDirectives() const = 0;
  virtual String GetVisibilityKeyword(TVisibility visibility) const = 0;
  virtual String GetUsesDeclaration(const TUsesClause& clause) const = 0;

  // The declaration renderings: the source text an editor writes for an
  // item, without indentation, line break or body (see the languages below
  // for their exact forms). They read the item's fields, its classifier and
  // the current language mode; they never change anything.
  virtual String GetClassDeclaration(const TClassItem& item) const = 0;
  virtual String GetDelegateDeclaration(const TDelegateItem& item) const = 0;
  virtual String GetEnumDeclaration(const TEnumItem& item) const = 0;
  virtual String GetEnumValueDeclaration(const TEnumValueItem& item) const = 0;
  virtual String GetEventDeclaration(const TEventItem& item) const = 0;
  virtual String GetFieldDeclaration(const TFieldItem& item) const = 0;
  virtual String GetMethodDeclaration(const TMethodItem& item) const = 0;
  virtual String GetPropertyDeclaration(const TPropertyItem& item) const = 0;

 protected:
  TSourceLanguage(TSourceLanguageKind kind, bool caseSensitive);
  // Installs validator (also when it is the current one), with publish run
  // under the validator's lock; ValidatorWith's readers see what publish
  // stores and the validator change together.
  void ReplaceValidator(std::shared_ptr<TIdentifierValidator> validator, const std::function<void()>& publish);
  // The validator, with read run under the same lock.
  std::shared_ptr<TIdentifierValidator> ValidatorWith(const std::function<void()>& read) const;
  // Whether the visibility numbered v (0..7) is in set.
  static bool InVisibilitySet(TVisibilities set, int v) {
    return v >= 0 && v < 8 && set.Contains(static_cast<TVisibility>(v));
  }

 private:
  friend class TLanguageObserver;

  TSourceLanguageKind languageKind_;
  bool caseSensitive_;
  TStringList reservedWords_;
  std::vector<TNameValuePair> aliases_;
  std::vector<TLanguageObserver*> observers_;

  mutable std::mutex slotsLock_;  // guards the shared_ptr slots below
  std::array<std::shared_ptr<TClassifierKind>, kClassKindCount> classifiers_;
  std::shared_ptr<TClassifierKind> namespaceClassifier_;
  std::shared_ptr<TClassifierKind> enumClassifier_;
  std::shared_ptr<TIdentifierValidator> validator_;
};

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

// ---- observers -------------------------------------------------------------------------

// Registers with a language to hear when its settings change (a mode
// change). Main thread.
class TLanguageObserver : public TObject {
 public:
  explicit TLanguageObserver(TSourceLanguage* language = nullptr);
  ~TLanguageObserver() override;
  TLanguageObserver(const TLanguageObserver&) = delete;
  TLanguageObserver& operator=(const TLanguageObserver&) = delete;

  TSourceLanguage* Language() const { return language_; }
  // Nothing when it is the current one; else leaves the old language's list
  // and joins the new one's (when not nullptr).
  void SetLanguage(TSourceLanguage* language);

  // Fires OnLanguageChanged (with the observer as sender) when assigned.
  virtual void LanguageChanged();

  TNotifyEvent OnLanguageChanged;

 private:
  friend class TSourceLanguage;
  TSourceLanguage* language_ = nullptr;
};

// ---- the process-wide objects -------------------------------------------------------------

// Creates the language objects when they do not exist (C# first, then
// Pascal) and sets both modes to their start values; calling it again while
// they exist changes nothing.
void InitSourceLanguages();
// Frees the C# object, then the Pascal object, clears the default language
// and frees the code item model hook.
void DoneSourceLanguages();
bool SourceLanguagesInitialized();

// nullptr before InitSourceLanguages and after DoneSourceLanguages.
TPascalLanguage* PascalLanguage();
TCSharpLanguage* CSharpLanguage();
// The language of items that have none: the Pascal object.
TSourceLanguage* DefaultLanguage();
// The Pascal object for lanPascal, the C# object for lanCSharp, the default
// language for anything else.
TSourceLanguage* GetSourceLanguage(TSourceLanguageKind kind);

// Set a mode through its language object (which notifies its observers), or
// store it directly while the objects do not exist.
void SetDelphiLanguageMode(TDelphiLanguageMode mode);
void SetCSharpLanguageMode(TCSharpLanguageMode mode);

}  // namespace qor

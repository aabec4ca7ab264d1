// The source languages: one process-wide language object for Pascal and one
// for C# (PascalLanguage.h, CSharpLanguage.h), and the observers that hear
// when a language's settings change.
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
class TCSharpLanguage;
class TPascalLanguage;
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

// What the Delphi module explorer needs beside its grammar:
//
//   - event recognition: whether a parsed property is an event (its type is
//     a procedural type declared earlier in the module, a global delegate, a
//     type the code item model knows, or, with FixEvents, its name looks like
//     an event's);
//   - the global delegates: the user-editable file "global_delegates.txt" in
//     the shared data folder, naming method pointer types declared outside
//     the parsed modules (TNotifyEvent by default). The names are published
//     as an immutable snapshot: a load builds a new list and swaps it in, so
//     a background parse keeps reading the list it took while the main thread
//     reloads the file;
//   - TPascalGenericsIdentValidator, the identifier validator of the language
//     modes with generics, which reads names with generic parameters;
//   - TTokenizerSynchronizer, the observer of the Pascal language that keeps
//     the tokenizer switches (PascalAmpersandEscapes, PascalGenerics) and the
//     language's validator in step with the language mode;
//   - the start-up and shut-down of these parts (InitDelphiExplorerSupport /
//     DoneDelphiExplorerSupport), which also fill the Pascal language's
//     reserved words and register the default delegates resource.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/DataTypes.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizerHelpers.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TPropertyItem;

// ---- event recognition --------------------------------------------------------------

// Whether property is an event:
//   1. it has add or remove accessors (IsMulticast);
//   2. otherwise its DataName must be a user type (PascalDataTypeOf gives
//      dtUser; built-in types never make an event);
//   3. the type is a local procedural type (localProcTypes, looked up with
//      IndexOf, so by the list's own case rule; nullptr: none), a global
//      delegate, or a type name the code item model hook knows;
//   4. otherwise, with fixEvents, the property is no default array property
//      and its name has at least three characters, begins with "On" (exactly
//      this case) and continues with a character that is not a lower-case
//      ASCII letter ("OnClick", "On_Load", "On2" yes; "Once" no).
bool IsKnownEventType(const TPropertyItem& property, const TStrings* localProcTypes, bool fixEvents);

// ---- global delegates ---------------------------------------------------------------

inline constexpr const Char* kGlobalDelegatesFile = u"global_delegates.txt";
// The embedded default content of the file, registered as a resource by
// InitDelphiExplorerSupport (53 bytes, no line break).
inline constexpr const Char* kGlobalDelegatesResource = u"GLOBAL_DELEGATES";
inline constexpr std::string_view kDefaultGlobalDelegates = "TNotifyEvent = procedure (Sender: TObject) of object;";
inline constexpr const Char* kGlobalDelegatesNotFound = u"Global Delegate Definition file not found:";

// An immutable list of delegate type names.
class TGlobalDelegateList {
 public:
  TGlobalDelegateList() = default;
  // The names in the given order.
  explicit TGlobalDelegateList(std::vector<String> names);

  const std::vector<String>& Names() const { return names_; }
  int Count() const { return static_cast<int>(names_.size()); }
  // Whether name is one of the names, ignoring case (all letters).
  bool Contains(StringView name) const;

 private:
  std::vector<String> names_;
  std::vector<String> keys_;  // upper-cased names, sorted
};

// The current list; never nullptr (an empty list before the first load).
// Any thread; the caller keeps the snapshot it received.
std::shared_ptr<const TGlobalDelegateList> GlobalDelegates();
// Publishes a new list (nullptr publishes an empty one).
void SetGlobalDelegates(std::shared_ptr<const TGlobalDelegateList> list);
// GlobalDelegates()->Contains(name).
bool IsGlobalDelegate(StringView name);

// The names a file's lines give: each line loses everything from its first
// "=" on and is trimmed; what the validator accepts as a delegate type name
// (IsValidTypeName ckDelegate) is kept, in line order; other lines are
// dropped.
std::vector<String> ParseGlobalDelegateLines(const TStrings& lines, const TIdentifierValidator& validator);

// The shared data folder followed by "global_delegates.txt"; empty when
// there is no shared data folder.
String GlobalDelegatesFileName();
// Reads fileName into the global list, validating the names with the Pascal
// language's current validator (a TPascalIdentValidator before the
// languages exist). A missing file is first created from the
// GLOBAL_DELEGATES resource, byte for byte. Never raises: any failure goes
// to the application's exception handler (HandleException) and the
// published list stays as it was.
void LoadGlobalDelegatesFrom(const String& fileName);
// LoadGlobalDelegatesFrom(GlobalDelegatesFileName()); nothing without a
// shared data folder. The settings store calls it when settings are loaded.
void LoadGlobalDelegates();
// Opens the file with the opener (the desktop's default program by
// default). A missing file raises EQoToolsException "Global Delegate
// Definition file not found:" CR LF and the path.
void EditGlobalDelegates();
// Installs the opener EditGlobalDelegates uses (an empty one restores the
// default: xdg-open with an argument vector, no shell) and answers the one
// it replaces.
TOpenFileHandler SetGlobalDelegatesOpenHandler(TOpenFileHandler handler);

// ---- the validator of the generic-capable modes ------------------------------------

// Reads names with the Pascal tokenizer and the generics-aware declaration
// reader, so "TList<T>", "A.B<K, V>" and "TFoo<T: class>" are names. Every
// question parses the text from scratch with a reader of its own: the
// validator keeps no state and may be shared by any number of threads. A
// parse counts only when it reaches the end of the text; any error is a
// false answer (or the unchanged input), never an exception. While a name is
// validated, each name part must be a valid identifier, and inside "<...>"
// only the reserved words class, record, operator, constructor and string
// may stand.
class TPascalGenericsIdentValidator : public TPascalIdentValidator {
 public:
  TPascalGenericsIdentValidator() = default;

  // The last part of the name's path in generic-name form ("A.TList<K, V>"
  // gives "TList<,>"); the name itself when it is empty or does not parse.
  String GetUnqualifiedName(const String& name) const override;
  // Empty text is invalid. ckMethod: one path part whose name is a valid
  // method name; ckResClause: two or more parts, the first a valid field
  // name, the others valid identifiers; other kinds: the base rule.
  bool IsValidName(TCodeItemKind kind, const String& name) const override;
  // ckDelegate and ckClass .. ckRecord: the whole text is exactly one part
  // (generic parameters as text); other kinds: the base rule.
  bool IsValidTypeName(TCodeItemKind kind, const String& name) const override;
  // The whole text reads as a type name (dotted, generic runs allowed).
  bool IsValidNamespaceName(const String& name) const override;
  // On success baseName is the dotted path without the last part's generic
  // text, typeParams that text and isGeneric its parameter count; otherwise
  // baseName = name, typeParams empty and isGeneric 0.
  void SplitGenericName(const String& name, String& baseName, int& isGeneric, String& typeParams) const override;
  // On success qualifier is every part but the last (with their generic
  // texts) joined by ".", namePart the last part with its generic text, and
  // the answer whether both are non-empty; otherwise qualifier is empty,
  // namePart = name and the answer false.
  bool SplitQualifiedName(const String& name, int mode, String& namePart, String& qualifier) const override;
  // Blank text: true, nothing added. Otherwise type names separated by ","
  // are added; any other separator or a parse error: false and strings
  // cleared.
  bool SplitNameListInto(const String& text, TStrings& strings) const override;

  // The name's path; false when it does not parse to the end (validate: with
  // the identifier checks above).
  [[nodiscard]] bool ParsePath(const String& text, bool validate, TGenericIdentPath& path) const;
};

// ---- the synchronizer ------------------------------------------------------------

// The tokenizer switches of a mode: "&" escapes in every mode but Delphi 7;
// generics in dlmD2009Win32 .. dlmDelphi10_2Win32 and dlmDelphiDotNet2.
bool ModeHasAmpersandEscapes(TDelphiLanguageMode mode);
bool ModeHasTokenizerGenerics(TDelphiLanguageMode mode);

// Observes the Pascal language: on every change (and once when created) sets
// PascalAmpersandEscapes and PascalGenerics for the current mode under the
// shared lock, and gives the language the validator factory of the parser:
// a TPascalGenericsIdentValidator for the modes with generics, else a
// TPascalIdentValidator. The language then makes each mode's validator
// itself, together with the mode change (a parse that holds the old one
// keeps it alive); freeing the synchronizer takes the factory back.
class TTokenizerSynchronizer : public TLanguageObserver {
 public:
  // language may be nullptr (then only the switches follow the mode).
  explicit TTokenizerSynchronizer(TPascalLanguage* language);
  ~TTokenizerSynchronizer() override;
  void LanguageChanged() override;
};

// ---- start-up and shut-down --------------------------------------------------------

// The words the Pascal language treats as reserved, in the order they are
// added to its list.
std::span<const Char* const> DelphiReservedWords();

// After InitSourceLanguages: registers the GLOBAL_DELEGATES resource, adds
// the reserved words to the Pascal language, creates the synchronizer (which
// runs once at once) and publishes an empty delegate list. Calling it again
// while it is in effect changes nothing.
void InitDelphiExplorerSupport();
// Frees the synchronizer and publishes an empty delegate list. The resource
// stays registered (it is compiled-in data).
void DoneDelphiExplorerSupport();
// The synchronizer between the two calls, else nullptr.
TTokenizerSynchronizer* PascalTokenizerSynchronizer();

}  // namespace qor

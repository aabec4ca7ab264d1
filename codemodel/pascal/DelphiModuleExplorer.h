// The Delphi dialect of the Pascal parser, its options and its registration.
//
// TDelphiModuleExplorer is the parser the explorer registry creates for
// Pascal files (language lanPascal). On the framework of
// PascalModuleExplorer.h and the routine grammar of DelphiRoutineExplorer.h
// it supplies the declaration loop and the grammar of everything that is not
// a routine:
//
//   - uses clauses (dotted names, "in 'path'", "as Alias");
//   - type definitions: class-like types (classes, interfaces, records,
//     objects, dispinterfaces, helpers) with ancestors, GUIDs, helper
//     targets, forward declarations and class references; procedural types
//     and method references (TDelegateItem); every other type (aliases,
//     subranges, enumerations, sets, arrays, pointers) as a
//     TUnhandledTypeItem that holds its source text;
//   - generic parameters of types;
//   - class bodies: visibility sections, class sections (var, class var,
//     const, type), fields (one item per name list), properties and events,
//     variant record parts, hint directives.
//
// The event recognition, global delegates and the language synchronizer are
// in DelphiExplorerSupport.*.
//
// Errors are recorded at the offending token; the item concerned is marked
// BadFormat and parsing goes on with the next declaration.
#pragma once

#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiRoutineExplorer.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- options -------------------------------------------------------------------------

inline constexpr StringView kDelphiLanguageModeNames[] = {
    u"dlmDelphi7Win32",    u"dlmDelphi9Win32",   u"dlmDelphi10Win32",  u"dlmD2009Win32",     u"dlmD2010Win32",
    u"dlmDelphiXEWin32",   u"dlmDelphiXE2Win32", u"dlmDelphiXE3Win32", u"dlmDelphiXE4Win32", u"dlmDelphiXE5Win32",
    u"dlmDelphiXE6Win32",  u"dlmDelphiXE7Win32", u"dlmDelphiXE8Win32", u"dlmDelphiXE9Win32", u"dlmDelphi10_1Win32",
    u"dlmDelphi10_2Win32", u"dlmDelphiDotNet",   u"dlmDelphiDotNet2"};
inline constexpr TTypeInfo TypeInfoTDelphiLanguageMode = EnumTypeInfo(u"TDelphiLanguageMode", kDelphiLanguageModeNames);

inline constexpr const Char* kCallingConventionRedefined = u"Calling convention redefined";

// The options of the Pascal parsers.
class TCustomPascalExplorerOptions : public TModuleExplorerOptions {
  QOR_PERSISTENT_CLASS(TCustomPascalExplorerOptions)

 public:
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }
};

class TDelphiExplorerOptions : public TCustomPascalExplorerOptions {
  QOR_PERSISTENT_CLASS(TDelphiExplorerOptions)

 public:
  // FileExtensions "pas;dpr;dpk;inc", FixEvents on.
  TDelphiExplorerOptions();

  // The base properties, then DelphiDotNetSyntax, FixEvents and
  // LanguageMode.
  const TClassInfo& PublishedClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  // The base settings and, from another TDelphiExplorerOptions, FixEvents
  // (the two language views are not copied: they are the language's).
  void Assign(const TPersistent& source) override;

  // Properties whose name is "On" followed by no lower-case letter a..z are
  // taken as events (any thread).
  bool FixEvents() const { return fixEvents_.load(); }
  void SetFixEvents(bool on) { fixEvents_.exchange(on); }

  // Views of the Pascal language object (nothing is stored here): the mode
  // is dlmDelphiDotNet or dlmDelphiDotNet2 / switching between
  // dlmDelphiDotNet2 and the default Win32 mode.
  bool DelphiDotNetSyntax() const;
  void SetDelphiDotNetSyntax(bool on);
  TDelphiLanguageMode LanguageMode() const;
  void SetLanguageMode(TDelphiLanguageMode mode);

 private:
  std::atomic<bool> fixEvents_{true};
};

// ---- the explorer ------------------------------------------------------------------------

class TDelphiModuleExplorer : public TDelphiRoutineExplorer {
 public:
  TDelphiModuleExplorer();
  ~TDelphiModuleExplorer() override;

  bool LookupModuleKind(StringView word, TModuleType& kind) const override;
  void ParseDeclarations(bool& cancelled) override;
  // The base's preparation, then the "." keyword rule (every mode but
  // dlmDelphi7Win32), attributes (when the language supports them), FixEvents
  // from the options and an empty procedural-type list.
  void PrepareExplore() override;
  void ReadHintDirectives(TCodeItem* item, bool currentIsRead, bool acrossSemicolons, bool strictEnd) override;
  void ParseVariantPart() override;

  // The names of the procedural types declared so far in the module being
  // parsed (sorted, case-insensitive, duplicates ignored).
  const TStringList& LocalProceduralTypes() const { return localProceduralTypes_; }
  // FixEvents of the options, copied when the parse started.
  bool FixEventsEnabled() const { return fixEvents_; }

  // The property is an event: IsKnownEventType of DelphiExplorerSupport.h
  // with the module's procedural types and FixEvents.
  bool IsKnownEventType(const TPropertyItem& property) const;

  // The global delegates file (DelphiExplorerSupport.h).
  void EditGlobalDelegates() override;
  void LoadGlobalDelegates() override;

 protected:
  // ---- the grammar of types and members (DelphiModuleExplorer.cpp)
  // USES: the current token is the keyword.
  void ParseUsesClause();
  // A type name in a type section: the current token is the name.
  void ParseTypeDefinition();
  // PACKED, CLASS, INTERFACE, RECORD, OBJECT or DISPINTERFACE (keywordId)
  // met by the declaration loop or after "=".
  void ParseClassType(int keywordId);
  // PROCEDURE or FUNCTION after "=" (or after "reference to", or inside a
  // field's type when inFieldType): the current token is the keyword. The
  // name and position are identifier history entry 0. Answers the new item
  // (nullptr inside a field type or when nothing was made).
  TDelegateItem* ParseProceduralType(TMethodKind kind, bool inFieldType, bool methodReference) override;
  // "<" in a type section: the generic parameters of the type being named.
  // Answers true when "=" follows the list (identifier history entry 0 is
  // then the name with its parameters); otherwise the token is pushed back.
  [[nodiscard]] bool ParseGenericParams();
  // The token after "=" of a type definition (the name is identifier
  // history entry 0).
  void ParseTypeBody();
  // PRIVATE .. STRICT in a class body.
  void ParseVisibilitySection(int keywordId);
  // VAR, CONST, TYPE in a class body (local: RESOURCESTRING, LABEL and
  // THREADVAR too, no class checks): the section item, which also sets the
  // declaration state. Any other keyword is an error (Error raises before
  // an item exists).
  TCodeSectionItem* ParseCodeSection(int keywordId, bool local) override;
  // A field list at the current identifier; checkSeparator: the separator
  // must fit the declaration state (class bodies).
  TFieldItem* ParseFieldList(bool checkSeparator) override;
  // PROPERTY in a class body.
  void ParseProperty();
  // A dotted name whose parts may carry an index in brackets; the first part
  // is the next token. A view of specifierName_, valid until the next call.
  StringView ReadSpecifierName();
  // The text from the current token to the first token of stopSet (after
  // the first token), ";", the end or an invalid token; other block keywords
  // are errors.
  String ReadTypeText(const TKeywordSet& stopSet) override;
  // The current token is RECORD: reads to the matching END.
  void SkipInlineRecord() override;
  // An unhandled type named name whose text starts with "name = ", lead and
  // the current token; reads the rest up to ";".
  void ParseUnhandledType(const TIdentPos& name, StringView lead);

  // The stop sets of the type text readers.
  static const TKeywordSet& PropertyStopSet();

 private:
  // text goes to the module's store (it may lie in typeText_).
  TUnhandledTypeItem* NewUnhandledType(const TIdentPos& name, StringView text, int category);
  // The text of item from its first token (the current one) up to ";",
  // after "name = " and lead.
  void ReadUnhandledRest(TUnhandledTypeItem& item, StringView lead);
  void ParseReferenceType();
  void ParseClassHeader(TClassItem& cls, bool& inAncestorList);
  void ReadAncestorList(TClassItem& cls);
  void ReadInterfaceGuid(TClassItem& cls);
  TClassItem* NewClassItem(TClassKind kind, bool packed, const TIdentPos& name);
  void ReadFieldType(TFieldItem& field);
  // What follows a procedural type's heading (the current token): ";", "of
  // object" and calling conventions, up to the first other token, which is
  // current afterwards. A second convention is warned about.
  void ReadProceduralDirectives(bool& ofObject, TCallConvention& convention);
  // The result type of a procedural type inside a field type after its ":"
  // (the current token), read over as Helper().NextTypeName() reads it, with
  // the field's mark going on; the token after it is current.
  void SkipFieldResultType();
  // The current token is a hint directive (DEPRECATED, PLATFORM, LIBRARY,
  // EXPERIMENTAL, or Free Pascal's UNIMPLEMENTED): which one.
  bool AtHintDirective(THintDirective& hint) const;
  // Adds the current hint directive to the item's and reads past it and a
  // deprecation message after it (DEPRECATED only, from dlmD2009Win32 on,
  // else an error).
  void ReadHintDirective(TCodeItem& item, THintDirective hint);
  // The last member of the current container (a field, method, property or
  // event) when it ended at the token before the current one, else nullptr.
  TCodeItem* MemberEndingAtLastToken() const;
  // A hint directive after a member's ";" (first, the word before the
  // current token): the directives up to the next ";" are the member's,
  // whose header and end move to that ";". A malformed run marks the
  // member and skips to the end of it.
  void ReadTrailingHints(TCodeItem& member, THintDirective first);
  // In a class body, after an error: passes over the tokens to the end of
  // the member (";" outside brackets, which stays current), or to an END or
  // visibility keyword (which no member holds; handed back to the loop).
  // made, the item the member's tokens had begun, is marked BadFormat and
  // ends there.
  void SkipRestOfMember(TCodeItem* made) override;
  void ReadInitializer(TFieldItem& field);
  void FinishProperty(TPropertyItem* property);
  // One step of the declaration loop; false at the end of the text.
  bool DispatchToken();
  void ParseModuleSection(int keywordId);
  void ParseInterfaceSection();

  TStringList localProceduralTypes_;
  // The names of a field list while they are read (ParseFieldList), kept so
  // that its room serves every list of the parse.
  String fieldNames_;
  // The units of a uses clause while they are read (ParseUsesClause): the
  // clause takes them in one step, and their room serves every clause of
  // the parse.
  struct TUsesUnit {
    String name;
    String path;
  };
  std::vector<TUsesUnit> usesUnits_;
  // The name of the type declaration being read (ParseClassType,
  // ParseProceduralType), kept for the same reason.
  TIdentPos typeName_;
  // The text of an unhandled type while it is made, before it goes to the
  // module's store; kept for the same reason.
  String typeText_;
  // The accessor name of a property while it is read (ReadSpecifierName).
  String specifierName_;
  // The type of a field while it is read (ReadFieldType).
  String fieldType_;
  // A procedural type's name on its way to localProceduralTypes_, which
  // copies it (ParseProceduralType).
  String proceduralTypeName_;
  bool fixEvents_ = true;
  // The progress handler cancelled while a step passed over tokens.
  bool stepCancelled_ = false;
};

// ---- registration ----------------------------------------------------------------------

// The class descriptors the explorer registry holds.
extern const TModuleExplorerClass kDelphiModuleExplorerClass;
extern const TModuleExplorerOptionsClass kDelphiExplorerOptionsClass;

// Registers the explorer and its options with the global registry (nothing
// when there is none) / removes them.
void RegisterDelphiExplorer();
void UnregisterDelphiExplorer();

// Brings up everything a Pascal parse needs, in the library's order: the
// languages, the explorer registry, the Delphi explorer support and the
// registration; the global delegates are the built-in defaults (no settings
// file is read or written). For programs that parse without the add-in.
void StartPascalParsing();
// Takes it down again, in the reverse order.
void StopPascalParsing();

}  // namespace qor

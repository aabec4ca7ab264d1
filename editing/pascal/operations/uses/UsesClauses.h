// The tools over Pascal uses clauses.
//
//   TUsesClauseNormalizer   a plain object: unit entries into the lines of a
//                           uses clause, with unit aliases, unit scope names
//                           (resolved against the units of the search
//                           folders), grouping by scope name and a width
//   TUsesClauseFormatter    rewrites whole clauses, one unit per line or
//                           wrapped, normalised when the Pascal sorting
//                           option GroupAndSortUsesClause is on
//   TUsesClauseMover        moves the unit at the caret to the other
//                           section's clause, removes a unit by name; a
//                           clause left empty ("uses ;") goes
//   AddUnitsToUses          adds units to a section's clause (creating it),
//                           and takes units added to the interface clause
//                           out of the implementation clause
//   CompleteUsedUnits       the automatic completion of the units that
//                           declare the types an entity uses
//
// A unit entry is the unit name with its "in" literal and "as" name; a
// removal takes the whole entry, comments inside it included, and the comma
// that separates it, and leaves the next entry as it is.
//
// What the tools need of the IDE (the active project's options, the library
// path, the macro expansion and the framework) comes through
// TUsesClauseEnvironment; without an installed one there is no project.
// Refusals are EQoToolsException before any change. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "codemodel/model/items/MemberItems.h"  // PascalEditorTools.h clones routines
#include "editing/pascal/editor/PascalEditorTools.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TUsesClause;

inline constexpr const Char* kUnableToMoveModule = u"Unable to move module";
inline constexpr const Char* kNoUsesClauseAtCursor = u"No uses clause at cursor position";
inline constexpr const Char* kUsesEntryHasDirective =
    u"Unable to move module %s: the uses clause holds a compiler directive (line %d).";
inline constexpr const Char* kUsesEntryHasComment = u"Unable to move module %s: a comment would go with it (line %d).";
inline constexpr const Char* kUsesHasDirectives = u"%s contains compiler directive(s) and cannot be normalized.";
inline constexpr const Char* kUsesHasComments = u"%s contains comments and cannot be normalized.";
inline constexpr const Char* kUsesUnsupportedToken = u"%s cannot be normalized: Unsupported token \"%s\"";
inline constexpr const Char* kNoUnitScopeNames = u"Grouping not possible when no unit scope names are defined.";
inline constexpr const Char* kUnitScopeNamesGroup = u"<UnitScopeNames>";
inline constexpr const Char* kRemoveFromImplUsesQuestion = u"Remove module(s) from implementation uses clause?\r\n\r\n";
inline constexpr const Char* kAutoRemovedFromImplUses = u"Auto removed modules from implementation uses clause: ";
inline constexpr const Char* kAutoCompletedUses = u"Auto Completed uses clause. Added: ";
// The units could not go into a clause whose text cannot be read.
inline constexpr const Char* kUsesClauseUnreadable = u"The uses clause cannot be read; units not added: %s";

// ---- what the IDE answers ----------------------------------------------------------------

class TUsesClauseEnvironment {
 public:
  virtual ~TUsesClauseEnvironment() = default;
  virtual bool HasActiveProject() const = 0;
  // A value of the active project's active configuration, inherited values
  // included ("DCC_UnitSearchPath", "DCC_UnitAlias", "DCC_Namespace").
  virtual String ProjectOption(const String& name) const = 0;
  // The IDE's library search path for the active platform.
  virtual String LibraryPath() const = 0;
  virtual String ExpandMacros(const String& text) const = 0;
  // The active project's framework ("VCL", "FMX"); empty when none.
  virtual String Framework() const = 0;
};

// The installed environment; nullptr when none.
TUsesClauseEnvironment* UsesClauseEnvironment();
// Installs environment for its lifetime and puts the one before back.
class TUsesClauseEnvironmentScope {
 public:
  explicit TUsesClauseEnvironmentScope(TUsesClauseEnvironment* environment);
  ~TUsesClauseEnvironmentScope();
  TUsesClauseEnvironmentScope(const TUsesClauseEnvironmentScope&) = delete;
  TUsesClauseEnvironmentScope& operator=(const TUsesClauseEnvironmentScope&) = delete;

 private:
  TUsesClauseEnvironment* previous_;
};

// ---- the normalizer ------------------------------------------------------------------------

class TUsesClauseNormalizer {
 public:
  TUsesClauseNormalizer();

  int Indent = 2;
  int Width = 80;
  bool OnePerLine = false;

  // Unit names of the search folders: sorted, case-insensitive, no
  // duplicates.
  const TStringList& KnownUnits() const { return knownUnits_; }
  void AddKnownUnit(const String& name);
  // The folders (";"-separated, double quotes group) whose "*.pas" and
  // "*.dcu" files become the known units.
  void SetSearchFolders(const String& text);
  void SetGroupOrder(const String& text);
  // Name=Value pairs separated by ";".
  void SetAliases(const String& text);
  void SetScopeNames(const String& text);
  String GetScopeNames() const;
  const TStringList& GroupOrder() const { return groupOrder_; }
  const TStringList& ScopeNames() const { return scopeNames_; }

  // Aliases, scope names, grouping, then the lines ("uses", the units; none
  // without entries). Entries is changed to the normalised order.
  void Normalize(TStrings& entries, TStringList& lines) const;

 private:
  String GroupOf(const String& entry) const;
  TStringList knownUnits_;
  TStringList groupOrder_;
  TStringList searchFolders_;
  TStringList aliases_;
  TStringList scopeNames_;
};

// ---- the formatter ---------------------------------------------------------------------------

class TUsesClauseFormatter : public TPascalEditorTool {
 public:
  // mode: the alternate command (flips ForceSingleLineUses).
  TUsesClauseFormatter(TPascalModuleEditor& editor, bool mode);
  // One transaction; the clauses from the last to the first. A clause with
  // a directive or a token the formatter does not know is left as it is,
  // with an information in the message view.
  void FormatClauses(std::vector<TUsesClause*> clauses);

 private:
  bool ParseEntries(TUsesClause& clause);
  void FormatClause(TUsesClause& clause);
  bool mode_;
  std::vector<String> entries_;
  std::unique_ptr<TUsesClauseNormalizer> normalizer_;  // the command's, with grouping on
};

// ---- the mover ---------------------------------------------------------------------------------

class TUsesClauseMover : public TPascalEditorTool {
 public:
  using TPascalEditorTool::TPascalEditorTool;
  // The unit at the caret goes to the other section's clause. Refused
  // (kUsesEntryHasDirective) when the clause holds a directive, and
  // (kUsesEntryHasComment) when a comment lies in the unit's text or the
  // emptied clause would take one with it.
  void MoveUnitAtCaret(TUsesClause& clause);
  // Refused when a directive or a comment lies in the unit's text, or when
  // the emptied clause would take one with it.
  void RemoveUnitFromClause(TUsesClause& clause, const String& name);
};

// Why RemoveUnitFromClause would refuse the unit; empty when it would not
// (or the clause does not name the unit).
String UnitRemovalBlocker(TPascalModuleEditor& editor, TUsesClause& clause, const String& name);

// Move Entity Up / Down of a Pascal editor whose entity at the caret is a
// uses clause: the unit at the caret goes to the other section's clause,
// and the view's caret goes back to its line. False (nothing done) for any
// other editor or entity.
bool MoveUsesUnitAtCursor(TModuleEditor& editor);

// The clause's positions, unit list and text read again from the lines of
// the open transaction (from LineNr at ItemStartPos to the ";"). False when
// the text there is no clause.
bool RescanUsesClause(TPascalModuleEditor& editor, TUsesClause& clause);

// ---- insertion and completion -------------------------------------------------------------

[[nodiscard]] TUsesAddition AddUnitsToUses(TPascalModuleEditor& editor, bool interfaceSection, const String& commaText,
                                           bool select);
// The same with the entries as they are to be written ("X in 'x.pas'").
[[nodiscard]] TUsesAddition AddEntriesToUses(TPascalModuleEditor& editor, bool interfaceSection,
                                             std::vector<String> entries, bool select);
void RemoveFromImplementationUses(TPascalModuleEditor& editor, TStringList& units);
// The units that declare typeNames (found in the module cache; not System,
// SysInit or a framework other than the active project's), when none of
// them is used yet, go to the section's clause; only with the option
// AutoCompleteUsedUnits and when that clause is not blocked (badly formed
// or holding a directive).
void CompleteUsedUnits(TPascalModuleEditor& editor, const TStrings& typeNames, bool interfaceSection);
void CompleteUnitsOfItem(TPascalModuleEditor& editor, TCodeItem& item, bool interfaceSection);
// With the option AutoCompleteUsedUnits: the unit that declares typeName
// goes to the section's uses clause (CompleteUsedUnits).
void CompleteUnitOfType(TPascalModuleEditor& editor, const String& typeName, bool interfaceSection);
// The type names item uses: ancestors and interfaces of a class kind, the
// parameter and result types of a delegate or routine, the index parameter
// types and type of a property, the type of another member.
void CollectUsedTypeNames(const TCodeItem& item, TStrings& list);

}  // namespace qor

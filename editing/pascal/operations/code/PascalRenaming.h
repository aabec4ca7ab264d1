// Renaming in a scope of a Pascal module: the textual primitives the
// routine and member operations use, the parameter rename, the Rename in
// Scope command and the offer to rename the references of a renamed
// routine or member.
//
// A rename is token-aware in code: text inside strings, comments and
// directives never changes, whatever PlainText says (PlainText applies to
// the prolog lines only, which are comments and attributes). A rename in a
// routine's scope leaves alone what belongs to another scope: identifiers
// behind a "." (members of something else) and the nested routines that
// declare the name again. Where a with statement may hide the name the
// scope cannot be decided: EQoToolsException kRenameHiddenByWith before
// any change. Every rename is planned before anything is written.
//
// The dialogs are the hook ExecuteRenameLocalDialog (ModuleEditorHooks.h)
// and the rename-scope editor (TRenameScopeData). The routine's
// implementation is renamed in when it has one.
#pragma once

#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TPascalModuleEditor;
class TProcItem;
class TRenameScopeData;

inline constexpr const Char* kBadFormattedMethod = u"Cannot refactor bad formatted method";
inline constexpr const Char* kRenameHiddenByWith =
    u"Cannot decide which %s is meant at line %d: a with statement may hide it. Nothing was renamed";
inline constexpr const Char* kRenameScopeUndecided = u"Cannot decide the scope to rename %s in. Nothing was renamed";
inline constexpr const Char* kNoClassRenameScope = u"%s has no class to rename %s in. Nothing was renamed";
inline constexpr const Char* kRenameOfferUnavailable =
    u"The other references of %s were not renamed: the dialog that offers their rename is not available";
// A reference a rename leaves because a with statement may bind the name to
// another object: the line (1-based), the old and the new name.
inline constexpr const Char* kRenameLeftInWith =
    u"Line %d: %s was not renamed to %s: a with statement may bind it to another object";
// A qualified reference a rename leaves because what stands before its "."
// may be an object of another type: the line, the qualifier, the old and
// the new name.
inline constexpr const Char* kRenameLeftQualified =
    u"Line %d: %s.%s was not renamed to %s: it may be a member of another type";
inline constexpr const Char* kParameterNotInHeading =
    u"Cannot find the parameter %s in the heading at line %d. Nothing was renamed";

// ---- the textual primitives
// From the line below the header to the body's last line.
void RenameInBody(TPascalModuleEditor& editor, TProcItem& proc, const String& oldName, bool plainText,
                  const String& newName);
// The prolog lines of the routine and of its implementation.
void RenameInProlog(TPascalModuleEditor& editor, TProcItem& proc, const String& oldName, bool plainText,
                    const String& newName);
// RenameInProlog with the rename options, when IncludeProlog is on.
void RenameInPrologIfEnabled(TPascalModuleEditor& editor, TProcItem& proc, const String& oldName,
                             const String& newName);
// The class's method implementations, the last first.
void RenameInMethodImplementations(TPascalModuleEditor& editor, TClassItem& classItem, const String& oldName,
                                   bool plainText, bool includeProlog, const String& newName);
// One transaction: parameter index of proc takes newName in the headers
// (renamed in place in their parameter lists, every branch of a
// conditional list alike), the body and, with includeProlog, the prologs.
// An index outside the list does nothing; kParameterNotInHeading when a
// heading does not name it.
void RenameParameter(TPascalModuleEditor& editor, TProcItem& proc, int index, bool plainText, bool includeProlog,
                     const String& newName, const String& oldName);

// The references a rename changes: identifier tokens of the code (never
// text in strings, comments or directives). A reference in the statement
// of a with statement, which may bind the name to another object, is left
// as it is and listed in the message view (kRenameLeftInWith); so is, when
// qualifiers are given, a reference behind a "." whose qualifier is none
// of them (kRenameLeftQualified). Each answers the number of references
// renamed; leftInWith (when given) is raised by the number left.
// Every line of the module.
int RenameInModuleCode(TPascalModuleEditor& editor, const String& oldName, const String& newName,
                       const std::vector<String>* qualifiers = nullptr, int* leftInWith = nullptr);
// The lines first .. last.
int RenameInLinesCode(TPascalModuleEditor& editor, int first, int last, const String& oldName, const String& newName,
                      const std::vector<String>* qualifiers = nullptr, int* leftInWith = nullptr);
// The class's declaration and its method implementations, in the class's
// scope (a method whose parameter or local declares the name again keeps
// its own); with includeProlog their prolog lines too (plainText: every
// word of them, not only identifiers outside comments).
int RenameInClassCode(TPascalModuleEditor& editor, TClassItem& classItem, const String& oldName, bool plainText,
                      bool includeProlog, const String& newName, const std::vector<String>* qualifiers = nullptr,
                      int* leftInWith = nullptr);

// RenameInClassCode for each class (a class and its descendants); in the
// rest of the module a qualified reference (the rule of qualifiers) or one
// in a with statement (listed) is the member's, an unqualified one is
// another scope's and stays.
int RenameInClassFamilyCode(TPascalModuleEditor& editor, const std::vector<TClassItem*>& classes, const String& oldName,
                            bool plainText, bool includeProlog, const String& newName,
                            const std::vector<String>* qualifiers = nullptr, int* leftInWith = nullptr);

// ---- the rename-scope dialog
// What the rename-scope dialog came to.
enum class TScopeDialogOutcome { Ok, Cancelled, NotAvailable };
// The hook EditRenameScope (ModuleEditorHooks.h), else the editor
// registered for TRenameScopeData; NotAvailable (after telling the user
// kRenameOfferUnavailable for formerName) when there is neither: the
// scope is never taken as chosen.
[[nodiscard]] TScopeDialogOutcome RunRenameScopeDialog(TRenameScopeData& data);

// ---- the commands
// The identifier at the caret (or the selection's first word) in the scope
// of the entity at the caret.
void RenameInScope(TPascalModuleEditor& editor);
// The "Rename in Scope" dialog for name in item's scope (nullptr: the
// module), then the rename in the scope chosen.
void RenameLocalIdentifier(TPascalModuleEditor& editor, TCodeItem* item, const String& name);
// After item was renamed from oldName: the other references in the scope
// the user confirms (see the implementation). Without a dialog registered
// for the offer, kRenameOfferUnavailable is shown and nothing more changes.
void OfferRenameReferences(TPascalModuleEditor& editor, TCodeItem& item, const String& oldName, const String& newName);

}  // namespace qor

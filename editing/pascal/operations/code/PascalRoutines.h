// The stand-alone routines of a Pascal module: adding, editing, deleting,
// renaming and synchronising them, and moving their declarations between
// the interface and the implementation section.
//
// A routine is one or two items: a declaration (in the interface section,
// or a forward declaration) and an implementation with its body; a routine
// that occurs once is its own implementation. New and edited routines are
// prepared as a TProcedureInfoItem and shown in the routine dialog (the
// editor registered for its editor id); Cancel changes nothing.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TDelegateItem;
class TPascalModuleEditor;
class TProcData;
class TProcItem;

inline constexpr const Char* kNewProcedureName = u"NewProcedure";
inline constexpr const Char* kCannotEditBadRoutine = u"Cannot edit bad formatted procedure";
inline constexpr const Char* kCannotDeleteBadRoutine = u"Cannot delete bad formatted procedure";
inline constexpr const Char* kCannotDeleteRedefinedRoutine = u"Cannot delete internally redefined procedure";
inline constexpr const Char* kLeftCodeInExternal = u"Left code in external declared procedure %s";
inline constexpr const Char* kLeftPrologInInterface =
    u"Declaration(s) removed. Left Comments or Attributes in interface";
inline constexpr const Char* kNoEntityToSynchronize = u"No entity found to synchronize at line %d";
inline constexpr const Char* kCannotSynchronizeEntity = u"Entity %s cannot be synchronized (line %d)";
inline constexpr const Char* kNoDeclImplAssociated = u"No declaration/implementation associated with %s (line %d)";
inline constexpr const Char* kHeadingToCopyHoldsDirective =
    u"Cannot copy the heading of %s: line %d holds a compiler directive that the copy cannot keep. Nothing was "
    u"changed";
inline constexpr const Char* kRoutineInConditionalBlock =
    u"Cannot make %s public: its heading at line %d lies in a conditional block. Nothing was changed";

// ---- the body of a new routine
// "Result := ;" for functions and operators, else empty; the ToDo text of
// the routine's name in front.
void DefaultRoutineBody(TPascalModuleEditor& editor, const TProcItem& proc, String& text);
// With the caret in a routine body: the call at the caret gives proc's
// parameters, and an assignment whose right side holds the caret makes it
// a function of the assigned name's type. An analysis that fails leaves
// proc as it is, named after the selection or word when that is a valid
// identifier.
void FillRoutineFromSelection(TPascalModuleEditor& editor, TProcItem& proc);

// ---- the commands
// Flushes the synchronizer, then AddProcedure(editor, nullptr, nullptr).
bool AddProcedureAtCursor(TPascalModuleEditor& editor);
// A new stand-alone routine through the routine dialog: a local routine
// of context when it is a routine, else one of the module; named after
// the delegate (its name without "Event" and "T") or the selection or
// word at the caret, kNewProcedureName when that is no identifier, made
// unique. The implementation goes in first, then (public or forward) the
// declaration. False when the dialog is cancelled (nothing changes).
bool AddProcedure(TPascalModuleEditor& editor, TCodeItem* context, TDelegateItem* delegate);
// The routine dialog on the routine's declaration (else implementation);
// on OK the prolog, parameter renames, "external" on or off, the section
// (a declaration added, moved or removed) and the rename offer.
// kCannotEditBadRoutine for a routine that is no declaration or
// implementation.
void EditRoutine(TPascalModuleEditor& editor, TProcData& proc);
// Deletes the implementation and the declaration (each with the blank
// line after it). kCannotDeleteBadRoutine, kCannotDeleteRedefinedRoutine.
void DeleteRoutine(TPascalModuleEditor& editor, TProcData& proc);
// The declaration takes newName, its implementation follows.
void RenameRoutine(TPascalModuleEditor& editor, TProcData& proc, const String& oldName, const String& newName);
// The routine at the caret: an implementation's heading goes to its
// declaration, a declaration's to its implementation. The refusals name
// the caret line as the editor shows it (1-based); a heading to rewrite,
// or one to copy, that holds a directive is refused naming its own line.
void SyncDeclarationAndImplementation(TPascalModuleEditor& editor);
// Moves the listed stand-alone routines of a unit to the interface
// section (an interface declaration each) or out of it (declarations
// deleted, routines without implementation moved whole). A class item or
// none: "This function is not implemented". Refused before any change:
// a routine to make public whose heading lies in a conditional block
// (kRoutineInConditionalBlock) or holds a directive
// (kHeadingToCopyHoldsDirective), an implementation heading to rewrite that
// holds a directive (kHeadingKeepsDirective).
void ChangeRoutinesVisibility(TPascalModuleEditor& editor, TCodeItem* item, const TEntityList& list,
                              TVisibility visibility);

}  // namespace qor

// Copy, paste and import of Pascal entities: what a copy of stand-alone
// routines takes, the dispatch of a paste by the copy kind of the text and
// the target, and the pastes of routines, uses clauses, methods as routines
// and local routines.
//
// Copies are written by TPascalEntityCopier (editing/pascal/editor/PascalEntityCopier.h).
// A paste is one transaction: every refusal comes before the first write,
// and a paste that fails part way puts the text back as it was.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TCodeItem;
class TModuleItem;
class TPascalModuleEditor;
class TPastePrototypeSettings;
class TProcItem;
class TTextStream;
struct TPastedModule;

inline constexpr const Char* kPastedTextUnreadable = u"The pasted text cannot be read at line %d: %s";

// Nothing for a members copy (the concrete editor writes members). Without
// a list: container itself for a class copy, else the placed stand-alone
// routines among its children. The list goes through AdjustCopyKind, in
// a read-only transaction.
void WriteEntitiesText(TPascalModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                       const TEntityList& list);
// What a copy of local routines (stand-alone routines inside a routine)
// takes. Nothing for a class copy or an empty list. When every entry is a
// local routine the copy becomes a procedures copy, without the entries
// that lie inside another listed entry (or inside a routine whose
// declaration is listed). Otherwise, for a copy, each local routine is
// replaced by its outermost enclosing routine (its declaration when it has
// one) unless that is listed already. For a deletion (forDeletion) the list
// is never widened: local routines stay as they are, and only those that
// go anyway with a listed enclosing routine leave it.
void AdjustCopyKind(TEntityList& list, TEntityCopyKind& copyKind, bool forDeletion = false);
// The base check, then AdjustCopyKind with the transfer's kind.
void CheckTransferEntities(TPascalModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                           TEntityList& list);
// The dispatch of a paste by the copy kind of the text and the target:
// item is the entity at the caret, container its class or module.
// "Pasting into this content is not implemented" for other containers;
// kPastedTextUnreadable, before anything is written, for text whose parse
// finds an error.
void PasteText(TPascalModuleEditor& editor, TCodeItem* item, TCodeItem* container, TPastePrototypeSettings* settings,
               TStrings& lines);
// The routines and uses clauses of lines (a whole unit, or with asFragment
// implementation code) go into the module. kNothingFoundToInsert when the
// text holds neither.
void ImportDeclarations(TPascalModuleEditor& editor, TStrings& lines, bool asFragment);
// The placed stand-alone routines of sourceModule, parsed from
// sourceLines: the public ones (their declarations) at the end of the
// interface section, then the others after the last routine of the
// implementation section. The inserted routines without a declaration are
// selected, the caret goes to the first inserted line. True when anything
// was inserted.
bool InsertPastedRoutines(TPascalModuleEditor& editor, TModuleItem& sourceModule, const TStrings& sourceLines);
// The units of each uses clause of sourceModule, added to the clause of
// the same section. True when a clause had units.
bool PasteUsesClauses(TPascalModuleEditor& editor, TModuleItem& sourceModule);
// The methods of the first class of lines become stand-alone routines of
// targetModule: implementations (the pasted body, else begin, the ToDo
// text, end;) and, in a unit, interface declarations. kNoMethodsToConvert
// when the text has no class with methods.
void PasteMethodsAsRoutines(TPascalModuleEditor& editor, TModuleItem& targetModule, const TStrings& lines);
// lines unchanged before the body of target (its implementation when it
// has one), when target is a routine with a body in a container whose
// members have bodies; else kCannotPasteLocalRoutines.
void PasteLocalRoutines(TPascalModuleEditor& editor, TCodeItem* container, TCodeItem* target, const TStrings& lines);
// Only the directives a stand-alone routine can have stay; constructors,
// destructors and methods become procedures, operators functions.
void ToStandAloneRoutine(TProcItem& proc);

// kPastedTextUnreadable, naming the first line the parse of lines found an
// error on, when there is one.
void CheckPastedTextReadable(const TPastedModule& pasted, const TStrings& lines);
// The flags of PasteMembers for settings (RavonPaste.h): the option bits
// in the low byte, the visibility in the second, and
// kPasteImplementsInterface for the settings' fourth flag (an interface's
// text is implemented by the class it is pasted into).
inline constexpr int kPasteImplementsInterface = 0x10000;
int PasteSettingsFlags(const TPastePrototypeSettings& settings);

// kNothingFoundToInsert unless a child of item has a kind in kinds.
void CheckHasInsertableItems(const TCodeItem& item, TCodeItems kinds);

}  // namespace qor

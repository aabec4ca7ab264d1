// Copy and paste of members and routines of the concrete Pascal editor:
// members copies (a wrapper unit holding the listed members of one class),
// pasting members into a class, routines as methods, and importing the
// types of a pasted unit.
//
// A paste is one transaction (PasteText of PascalPaste.h puts the text
// back when a step fails after the first write); every refusal here comes
// before the first write. Kinds this unit does not handle go to the Pascal
// base (PascalPaste.h).
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TRavonEditor;
class TTextStream;

// A members copy (kind 1): the listed members of one class (every member
// of container when the list is empty) as a wrapper unit with a class of
// the source class's name holding them, visibility and field section lines
// where they change, and their method implementations. Written whole, so
// that a refusal (kBadFormattedItem for a member whose text is not placed)
// leaves the stream untouched. Other kinds: the Pascal base.
void WriteEntitiesText(TRavonEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                       const TEntityList& list);
// After a cut: a members copy takes the implementations of the listed
// methods along (the copy holds them); other kinds: the Pascal base.
void DeleteCopiedEntities(TRavonEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list);
// The members of the first class of lines (a class or members copy) into
// item's class: each declaration where the add-member placement puts one
// of its kind and visibility (visibility and section lines created as
// needed), each method's pasted implementation (or a new body) placed as a
// new implementation. kNothingFoundToInsert without members;
// kNotAllowedOnClassifier when a member's kind cannot be in the class;
// kPastedMemberNameTaken, before anything is written, when the class has
// a member of a pasted member's name already (overloads of another
// signature apart).
void PasteMembers(TRavonEditor& editor, TCodeItem* item, TStrings& lines, int flags);
// The stand-alone routines of lines become methods of classItem (public
// ones public, the others private), with their bodies.
// kCannotPasteProcedures when the class cannot hold methods,
// kNothingFoundToInsert without routines; kPastedMemberNameTaken as for
// PasteMembers.
void PasteProcedures(TRavonEditor& editor, TClassItem* classItem, TStrings& lines, bool asLocal);
// With asFragment, or when PasteClassInsertsType is off: the Pascal base.
// Otherwise the types of the pasted unit (renamed in the pasted text where
// the module already has their names) go into the module too, with a
// "type" line where they do not continue a type section, and the method
// implementations of the pasted classes into the implementation section.
// kNothingFoundToInsert when the text holds no type, routine or uses
// clause.
void ImportDeclarations(TRavonEditor& editor, TStrings& lines, bool asFragment);

}  // namespace qor

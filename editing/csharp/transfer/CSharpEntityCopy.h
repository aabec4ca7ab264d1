// Copying and cutting C# entities as entity clipboard text.
//
// The text is the signature line of the copy kind for C#, then the body:
//   - a members copy: the container's declaration line, "{", the lines of
//     the listed entities, "}";
//   - a module copy: the lines of the listed entities;
//   - a class, namespace or enum copy: the container's own lines.
// The lines of listed entities run from each one's first line (its prolog
// included) to its last line; a line shared by two of them is written
// once, and the lines keep their order. The common indentation of what is
// written is removed. Entities whose lines a conditional directive divides,
// or that hold only one end of a directive pair, are refused
// (kCopyDividedByDirectives): their text would not compile, or compile
// differently, where it is pasted. A cut writes the whole text first and puts it where
// it goes (the clipboard) before anything is deleted; when the deletion
// fails the source keeps every entity. Main thread only.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TCSharpModuleEditor;
class TTextStream;

inline constexpr const Char* kCopyAccessorsUnsupported = u"Copying accessor methods is not supported";
inline constexpr const Char* kCopyingEnumValues = u"Copying Enum Values";
inline constexpr const Char* kNothingToCopy = u"Nothing to copy at this position";
inline constexpr const Char* kCopyDividedByDirectives =
    u"Cannot copy these entities: the compiler directive on line %d would not be copied whole";

// The copy kind of an entity: a using, delegate or tag a module copy, a
// namespace a namespace copy, an enum an enum copy, a classifier a class
// copy, a member a members copy; -1 for any other kind.
[[nodiscard]] int CSharpCopyKindOf(const TCodeItem& item);
// The entity at the caret and its container (the nearest module,
// namespace, enum or classifier, the entity itself included) to the
// clipboard; with cut then deleted. kNothingToCopy for an entity of
// another kind.
void CopyOrCutCSharpEntityAtCaret(TCSharpModuleEditor& editor, bool cut);
// In a read-only transaction: the list (duplicates out, access members in,
// property accessors out, nested entries out), the adjusted kind, the
// signature line and the body (see the header comment).
void WriteCSharpEntitiesText(TCSharpModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                             TTextStream& stream, const TEntityList& list);
// Before a cut (empty lists pass): access members (DeleteAccessMembers),
// the base filtering, the designed class of a class copy refused, the
// designer's share of a members or module copy, ExcludeOverlapping.
void CheckTransferCSharpEntities(TCSharpModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                                 TEntityList& list);
// After the text of a cut is out: the listed entities of a members or
// module copy bottom-up, else the container's lines.
void DeleteCopiedCSharpEntities(TCSharpModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                                TEntityList& list);

}  // namespace qor

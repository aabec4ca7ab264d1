// Moving entities: a list of entities (with the blank line after each)
// above or below a target entity, and one entity past its next (previous)
// sibling.
//
// The check comes first, in the outer transaction that keeps the text
// loaded: a target, a non-empty list that lies wholly on one side of it
// (kSurroundingTarget) and CheckMove for every entry; then the edit in one
// inner transaction.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;

inline constexpr const Char* kSurroundingTarget =
    u"Entities surrounding target entity.\rUnable to determine insertion position.";
inline constexpr const Char* kNothingInListToMove = u"Nothing to move";
inline constexpr const Char* kNothingToMove = u"Nothing selected to move";
inline constexpr const Char* kNoEntityInDirection = u"No entity found in this direction";
inline constexpr const Char* kCannotMoveKind = u"Cannot move this type of entity";
inline constexpr const Char* kCannotMoveBadFormatted = u"Cannot move bad formatted or overlapping entities";

// The check of one entry: kNothingToMove, kNoEntityInDirection,
// kCannotMoveKind (the editor's UnmovableKinds), kCannotMoveBadFormatted,
// in that order.
void CheckMove(const TModuleEditor& editor, const TCodeItem* item, const TCodeItem* target);

// The moved lines become the edit result's selected lines.
void MoveEntities(TModuleEditor& editor, TEntityList list, TCodeItem* target);
void MoveEntityTo(TModuleEditor& editor, TCodeItem* item, TCodeItem* target);
// In a transaction MoveEntityTo the next (previous) sibling; the caret
// follows the moved entity.
void MoveEntityDown(TModuleEditor& editor, TCodeItem* item);
void MoveEntityUp(TModuleEditor& editor, TCodeItem* item);
// MoveEntityDown / MoveEntityUp of the entity at the caret.
void MoveEntityDownAtCursor(TModuleEditor& editor);
void MoveEntityUpAtCursor(TModuleEditor& editor);

}  // namespace qor

// The commands on the entity at the caret: add a member or an
// indexer to the class at the caret, edit, delete or comment out the
// entity, and convert a member into another kind.
//
// Each finds its target first (EntityAtCursor, CurrentClass) and refuses
// without one before anything is written; the edit itself is the module
// editor's operation of the editor's language (AddMemberToClass, EditItem,
// DeleteItem, CommentEntities, the refactoring editor's ConvertEntity).
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;

inline constexpr const Char* kNothingToEdit = u"Nothing to edit at this position";
inline constexpr const Char* kNothingToDelete = u"Nothing to delete at this position";
inline constexpr const Char* kNoMemberToConvert = u"No class member found at this position to convert to %s";
inline constexpr const Char* kConvertNotSupported = u"Converting %s into %s not supported";
inline constexpr const Char* kConvertIntoNotSupported = u"Converting members into %s not supported.";
inline constexpr const Char* kConvertNotInContext = u"Converting %s into %s not supported in this context";

// Kind ckField, ckMethod, ckProperty or ckEvent, into the class at the
// caret whose classifier admits it.
void AddMember(TModuleEditor& editor, TCodeItemKind kind);
// The class editor's indexer into the class at the caret.
void AddIndexer(TModuleEditor& editor);
// kNothingToEdit / kNothingToDelete without an entity at the caret.
void EditEntity(TModuleEditor& editor);
void DeleteEntity(TModuleEditor& editor);
void CommentEntity(TModuleEditor& editor);
// The member at the caret into toKind, when the editor converts its kind
// into that one and the class admits it (the refusals name both kinds).
void ConvertMember(TModuleEditor& editor, TCodeItemKind toKind);

// Break Up Property: the editor's (a language without it says "This
// function is not implemented"). Unwrap Declarations: not built for any
// language yet, it says so ("TModuleEditor.UnwrapDeclarations is not
// implemented").
void BreakUpProperty(TModuleEditor& editor, TCodeItem* property);
void UnwrapDeclarations(TModuleEditor& editor, const TEntityList& list);

}  // namespace qor

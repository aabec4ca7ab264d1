// Deleting C# entities: the checks (event accessors, entities sharing a
// line with others), the confirmation, and the deletion by kind.
//
// A classifier is deleted with its lines; its item leaves the model at once
// and is kept alive until the operation ends, so nothing of the operation
// refers to a freed item. The focus goes to the type the deleted class
// derived from (as written, then by its simple name), else the module's
// first classifier, else the module. A component field goes through the
// designer; a wired event handler asks first (Cancel ends). A property goes
// with its access members when the options say so. Each deletion is one
// transaction; every refusal comes before its first write. Main thread
// only.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TBitArray;
class TCodeItem;
class TCSharpModuleEditor;

inline constexpr const Char* kCannotDeleteEventAccessors = u"Cannot delete event add or remove accessors";
inline constexpr const Char* kDeleteOverlapping = u"Cannot delete entity %s: it overlaps with other entities: %s";
inline constexpr const Char* kCannotDeleteDesignerClass = u"Cannot delete designer class %s";
inline constexpr const Char* kCannotDeleteComponents = u"Cannot delete components";
inline constexpr const Char* kDeletingComponentsBlocked = u"Deleting Components is blocked";
inline constexpr const Char* kCheckDesignerRestrictions = u"Check Editing options for designer restrictions.";
inline constexpr const Char* kDeleteWiredHandler =
    u"Warning: Deleting wired event handlers can cause designer problems.\r\nDelete event handler %s anyway?";
inline constexpr const Char* kExcludedOverlapping = u"Excluded overlapping entity %s from selection";
inline constexpr const Char* kSelectionEmptyAfterExcluding = u"Selection empty after excluding overlapping entities";

inline constexpr const Char* kDeleteDividedByDirectives =
    u"Cannot delete %s: the compiler directive on line %d would not be deleted whole";

// The designer's capability bit of deleting components.
inline constexpr int kCapabilityDeleteComponents = 4;

// The first line (0-based) of a directive that the marked lines would not
// take whole: one end of a pair (#if .. #endif, #region .. #endregion), a
// branch (#elif, #else) without its #if, or a conditional directive between
// marked lines that is not marked itself; -1 when there is none.
[[nodiscard]] int DividedDirectiveLine(const TCSharpModuleEditor& editor, const TBitArray& marks);
// The access methods and the state fields of the listed properties join
// the list (unless there already); with checkOption only when the options'
// DeleteAccessMembers is on.
void AddCSharpAccessMembers(TCSharpModuleEditor& editor, TEntityList& list, bool checkOption);
// The base checks; an add or remove accessor of an event; an entity that
// shares a line with others (named, joined by ", "); an entity whose lines
// hold one end of a directive pair (kDeleteDividedByDirectives).
void CheckCanDeleteCSharp(const TCSharpModuleEditor& editor, const TCodeItem* item);
// The check, then the base question; the designed class, a component field
// and an event handler answer true without one (their own checks follow).
[[nodiscard]] bool ConfirmDeleteCSharp(TCSharpModuleEditor& editor, TCodeItem* item);
// The check; one transaction; when confirmed the deletion by kind.
void DeleteCSharpItem(TCSharpModuleEditor& editor, TCodeItem* item);
void DeleteCSharpClassifier(TCSharpModuleEditor& editor, TCodeItem& classItem);
void DeleteCSharpField(TCSharpModuleEditor& editor, TCodeItem& field);
void DeleteCSharpMethod(TCSharpModuleEditor& editor, TCodeItem& method);
void DeleteCSharpProperty(TCSharpModuleEditor& editor, TCodeItem& property);
// Empty lists pass. Access members join (DeleteAccessMembers), the base
// filtering, the designer's share, ExcludeOverlapping.
void CheckDeleteCSharpEntities(TCSharpModuleEditor& editor, TEntityList& list);
// Repeated until a pass removes nothing: an entry whose overlapping
// entities are not all listed leaves the list, with a line in the message
// view. kSelectionEmptyAfterExcluding when nothing is left.
void ExcludeOverlapping(TCSharpModuleEditor& editor, TEntityList& list);
// One transaction: the check, then each entity commented out.
void CommentCSharpEntities(TCSharpModuleEditor& editor, const TEntityList& list);

}  // namespace qor

// Editing an existing entity of a Pascal module through its entity dialog:
// classes, delegates, fields, methods, properties and events, resolution
// clauses.
//
// Every edit works on a copy (an edit-info item the entity's parent holds
// while the dialog runs): the dialog edits the copy, Cancel changes nothing,
// and on OK the changes go back into the model and the source in one
// transaction: the declaration regenerated in place (its trailing comments
// kept; a heading that holds a directive is refused before the first
// write), or moved when the visibility, the field kind or the unit part
// changed (with its prolog lines), a method's implementation added, taken
// along or removed, a property's accessors added or given up. A rename the
// dialog made goes to the reference updates of PascalEntityRenaming.h.
//
// Besides: a class gets the forward line the dialog asks for (in its own
// type section, once) and its hint directives on its "end" line; a method
// the chosen body snippet and, when asked, overload marks on the other
// methods of its name; a handler renamed in letter case only is renamed by
// the designer first; a property without access is offered property
// completion, a kept getter or setter is refilled from the chosen snippet
// and a kept state field follows the property's static flag; the creational
// code of the field and property dialogs is written; a prolog the dialog
// changed (ModuleEditorHooks' MakeEntityPrologEditor) is written back.
//
// A dialog that is not registered is not taken as answered: the edit says
// "The %s dialog is not available yet" and stops. Designer-owned entities
// (the designed class, component fields) are refused with the designer's
// reason; an event handler the designer has wired is refused naming it.
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TDelegateItem;
class TFieldItem;
class TMethodItem;
class TPropertyItem;
class TRavonEditor;
class TResClauseItem;

inline constexpr const Char* kCannotEditDesignerClass = u"Cannot edit designer class %s.";
inline constexpr const Char* kCannotEditComponent = u"Cannot edit Component %s";
inline constexpr const Char* kOnlyRenamingAllowed = u"Only renaming is allowed.";
inline constexpr const Char* kRemoveMethodImplementation = u"Remove method %s implementation?";
inline constexpr const Char* kAccessMethodStillHasCode =
    u"Property access method %s still contains code.\rDelete method?";
inline constexpr const Char* kPascalDialogNotAvailable = u"The %s dialog is not available yet";
// A wired event handler is the designer's.
inline constexpr const Char* kEventHandlerIsWired =
    u"Cannot edit %s: the form designer has assigned it to an event. Rename it instead";

// The class's "end" line holds more than "end", hint directives and ";"
// (a comment between them, or code in front).
inline constexpr const Char* kForwardDeclarationNoSection =
    u"Cannot add a forward declaration of %s: its type section starts on its own line";
inline constexpr const Char* kClassEndNotRewritable =
    u"Cannot write the hint directives of %s: its \"end\" line holds more than \"end\", the directives and \";\"";

// The designer did not rename an event handler whose name changed in
// letter case only.
inline constexpr const Char* kDesignerRefusedHandlerRename =
    u"The form designer did not rename the event handler %s to %s. Nothing was changed";

// A kept access method whose body a chosen snippet would replace is not
// written as "begin" and "end;" on lines of their own, or holds a comment
// or directive.
inline constexpr const Char* kAccessorBodyNotReplaceable =
    u"Cannot replace the body of %s with the snippet: it holds comments or directives, or its \"begin\" and "
    u"\"end;\" do not stand on lines of their own. Nothing was changed";

// By the item's kind; routines and the other kinds go to the base.
void EditPascalItem(TRavonEditor& editor, TCodeItem& item);
void EditClass(TRavonEditor& editor, TClassItem& classItem);
void EditDelegate(TRavonEditor& editor, TDelegateItem& delegate);
void EditField(TRavonEditor& editor, TFieldItem& field);
void EditMethod(TRavonEditor& editor, TMethodItem& method);
void EditProperty(TRavonEditor& editor, TPropertyItem& property);
void EditResClause(TRavonEditor& editor, TResClauseItem& clause);

// The entity is renamed in place instead of edited in a dialog: the
// designed class when the designer may rename it, and a type the model
// keeps as text only.
[[nodiscard]] bool CanEditPascalEntity(const TRavonEditor& editor, const TCodeItem* item);

// The method's implementation: deleted when its body is empty ("begin"
// and "end;" alone) or the user agrees (kRemoveMethodImplementation), else
// commented out and selected.
void RemoveImplementation(TRavonEditor& editor, TMethodItem& method);
// An access method given up: deleted (declaration and implementation) when
// its body is empty; else as AccessMethodDelMode says (dmAsk asks
// kAccessMethodStillHasCode with "Don't ask me again", whose tick makes the
// answer the mode).
void DeleteAccessMethod(TRavonEditor& editor, TMethodItem& method);

}  // namespace qor

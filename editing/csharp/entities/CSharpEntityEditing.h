// Editing existing C# entities through their dialogs: classes, delegates,
// fields, methods, properties and events. The dialog works on a copy; on OK
// the entity takes the copy's declaration and the declaration is rewritten
// in place, method bodies, accessor blocks and state fields added or
// removed as the new declaration needs them, and a new name followed by its
// references (PropagateRename).
//
// A body that is no longer needed goes when it is empty (or when forced);
// one with code is kept as a comment, reported in the message view
// (kCommentedMethodBlock). The dialogs are the hooks of TCSharpEditorHooks
// (else the editor registered for the item; without either the operation
// says it is not available and writes nothing). Each operation is one
// transaction and refuses before its first write. Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpModuleEditor;
class TClassItem;
class TCodeItem;
class TDelegateItem;
class TEventItem;
class TFieldItem;
class TMethodItem;
class TPropertyItem;

inline constexpr const Char* kCannotEditComponent = u"Cannot edit Component %s";
inline constexpr const Char* kOnlyRenamingAllowed = u"Only renaming is allowed.";
inline constexpr const Char* kCannotEditEventHandler = u"Cannot edit (wired) Event Handler method %s";
inline constexpr const Char* kCommentedMethodBlock = u"Commented non-empty method block in method %s.%s";
inline constexpr const Char* kEntityDialogNotAvailable = u"The %s dialog is not available yet";

// The explorer renames such an entity in place instead of opening its
// dialog: the designed class of a designer that can rename it, a
// namespace, an enum or an enum value.
[[nodiscard]] bool CanEditEntity(const TCSharpModuleEditor& editor, const TCodeItem* item);
// By the item's class: field, method, event, property, class, delegate;
// any other the editor's "Editing this type" notice.
void EditEntityItem(TCSharpModuleEditor& editor, TCodeItem& item);
void EditClassifier(TCSharpModuleEditor& editor, TClassItem& classItem);
void EditDelegate(TCSharpModuleEditor& editor, TDelegateItem& delegate);
void EditField(TCSharpModuleEditor& editor, TFieldItem& field);
void EditMethod(TCSharpModuleEditor& editor, TMethodItem& method);
void EditProperty(TCSharpModuleEditor& editor, TPropertyItem& property);
void EditEvent(TCSharpModuleEditor& editor, TEventItem& event);

// Adds a body when newMethod needs one and method has none; removes an
// empty one (any one with force) when it needs none, else comments it
// out. Nothing for partial methods from C# 3 on.
void SyncMethodBody(TCSharpModuleEditor& editor, TMethodItem& method, const TMethodItem& newMethod, bool force);
// Rewrites the property's accessor part for newProperty's accessors when
// their kinds or the need for bodies changed: a kept accessor keeps its
// text, a new one is generated; without bodies the auto-accessor text goes
// on the header line. Then the property takes newProperty's declaration,
// its columns shifted by how far its line's indentation moved from
// indentShift (the indentation when the edit began).
void RebuildProperty(TCSharpModuleEditor& editor, TPropertyItem& property, TPropertyItem& newProperty, int indentShift);
// Gives the event "add" and "remove" accessors when newEvent needs them,
// else removes its accessor block.
void RebuildEventAccessors(TCSharpModuleEditor& editor, TEventItem& event, TEventItem& newEvent);
// The state field takes the property's type, name (by the preferences) and
// static kind; its other uses follow the name.
void UpdateStateField(TCSharpModuleEditor& editor, TFieldItem& field, const TPropertyItem& property);
// The property's state field (the field its name gives by the
// preferences, in its class); nullptr when none.
TCodeItem* StateFieldOf(TPropertyItem& property);
// The head range (up to the name, or a delegate's parameter list) becomes
// text; the whole declaration when the range is unknown.
void ReplaceHead(TCSharpModuleEditor& editor, TCodeItem& item, const String& text);

}  // namespace qor

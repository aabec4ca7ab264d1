// Prototype pastes: the members of one classifier copied (or moved) into
// another as prototypes, and an interface's members into a class that
// implements it.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;
class TPastePrototypeSettings;

inline constexpr const Char* kInterfaceNotFound = u"interface %s not found in parsed modules";

// The fields, methods, properties, events and resolution clauses of
// sourceClassifier into targetClass, when its classifier has interfaces.
void CopyMembersInto(TModuleEditor& editor, TCodeItem* targetClass, TCodeItem* sourceClassifier);
// The members of the interface (of this module, else found through
// FindType: kInterfaceNotFound) into classItem.
void ImplementInterface(TModuleEditor& editor, TCodeItem* classItem, const String& interfaceName);
// The listed entities of source pasted into target's scope (copied, or
// with move transferred); the editor's PastingPrototype is prototype
// meanwhile. Enumerations: "This function is not implemented".
void PastePrototypeInto(TModuleEditor& editor, TCodeItem* source, TCodeItem* target, TPastePrototypeSettings* settings,
                        bool prototype, bool move, const TEntityList& list);

// Leading white space of lines into the editor's tab mode, then the
// language's PasteText.
void PastePrototypeText(TModuleEditor& editor, TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings,
                        TStrings& lines);
// PastePrototypeText of the clipboard's text.
void PastePrototypeFromClipboard(TModuleEditor& editor, TCodeItem* target, TCodeItem* scope,
                                 TPastePrototypeSettings* settings);
// The command Paste Entity: ItemAtCursor; with a scope
// PastePrototypeFromClipboard(item, scope).
void PasteEntity(TModuleEditor& editor);
// The command Paste Prototype: not built for any language yet, it says so
// ("Paste prototype is not implemented").
void PastePrototype(TModuleEditor& editor);

}  // namespace qor

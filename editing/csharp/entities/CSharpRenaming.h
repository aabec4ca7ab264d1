// Renaming in a C# module: an entity's declaration (through the form
// designer for the designed class, its components and event handlers), the
// references that follow it in the scope the rename options give its kind,
// and "Rename in Scope" for the identifier at the caret.
//
// A reference is an identifier token: text in comments, strings and
// verbatim strings never changes. A name behind a "." is renamed only when
// what stands before the dot says it is this entity's ("this." or the name
// of the entity's own type for a member; a namespace or the owning type for
// a type); any other qualified use may be a member of another type of the
// same name and is listed in the message view instead (kNotRenamedQualified).
// Each operation is one transaction. Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpModuleEditor;
class TCodeItem;

inline constexpr const Char* kCannotRenameStructors = u"Cannot rename constructors and destructors";
inline constexpr const Char* kCannotRenameAccessMethods = u"Cannot rename property access methods";
inline constexpr const Char* kCannotRenameDesignerClass = u"Cannot rename designer class %s.";
inline constexpr const Char* kCannotRenameComponents = u"Cannot rename components";
inline constexpr const Char* kCannotRenameEventHandlers = u"Cannot rename Event Handler methods";
inline constexpr const Char* kCannotRenameAccessMethod = u"Cannot rename property access method %s";
inline constexpr const Char* kTypeParamsNotPropagated =
    u"Modified Type parameters are not propagated in code.\r\nUse \"Rename Local\" to rename type parameter "
    u"identifiers";
inline constexpr const Char* kNotRenamedQualified =
    u"Line %d: %s.%s was not renamed: it may be a member of another type";
inline constexpr const Char* kRenameInScopeDialogNotAvailable = u"The Rename in Scope dialog is not available yet";

// False for a property accessor, the designed class, constructors,
// destructors, operators and indexers.
bool CanRenameEntity(TCSharpModuleEditor& editor, const TCodeItem& item);
// Refuses constructors, destructors and accessors, then RenameItem.
void RenameEntity(TCSharpModuleEditor& editor, TCodeItem& item, const String& newName);
// By the item's kind (kBadFormattedOrCombined first).
void RenameItem(TCSharpModuleEditor& editor, TCodeItem& item, const String& oldName, const String& newName);
// The name in the declaration, then PropagateRename.
void RenameDeclaration(TCSharpModuleEditor& editor, TCodeItem& item, const String& newName);
// The references of item in the scope of its kind (CSharpIntelliReplaceOptions);
// a change of the type parameters only is not propagated (an information,
// until "Don't ask me again" is ticked).
void PropagateRename(TCSharpModuleEditor& editor, TCodeItem* item, const String& oldName, const String& newName);
// Every reference of item named oldName in scope's block (the whole text
// for the module; its prolog too when includeProlog) becomes newName, by
// the rule of the header comment. Answers whether anything changed.
bool RenameIdentifierInScope(TCSharpModuleEditor& editor, TCodeItem& scope, const TCodeItem* item,
                             const String& oldName, const String& newName, bool includeProlog, bool plainText);
// The "Rename in Scope" command (the hook ExecuteRenameLocalDialog of
// ModuleEditorHooks.h; without it kRenameInScopeDialogNotAvailable).
void RenameInScope(TCSharpModuleEditor& editor);

}  // namespace qor

// Renaming an entity of a Pascal module (a field, method, property, event,
// resolution clause, class, delegate or other type) and the references that
// follow it by the rename options (TQorIntelliReplaceOptions).
//
// The declaration's name is replaced where it stands in the declaration
// (and the implementation's header), so that the directives, comments and
// layout of those lines stay as they are. Designer-owned entities (the
// designed class, its component fields and event handlers) are renamed
// through the form designer, which changes the source; only the references
// the options select follow.
//
// References are identifier tokens of the code: text in strings, comments
// and directives never changes. A reference in the statement of a with
// statement, which may bind the name to another object, is left and listed
// in the message view (PascalRenaming.h); so is a qualified reference whose
// qualifier may be another object: a member's is renamed behind Self or its
// class's name, a type's behind the unit's name or its outer classes.
//
// An accessor or state field that another property names as well is never
// renamed with a property: the property's own specifier keeps it. Nor is one
// whose name does not follow the naming rule for the old property name.
//
// Each rename is one transaction of the editor (one undo step). The checks
// (the name valid and free, the designer's capabilities) run before the
// first write. Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorData.h"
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
class TUnhandledTypeItem;

inline constexpr const Char* kCannotRenameComponentsPascal = u"Cannot rename components";
inline constexpr const Char* kCannotRenameEventHandlersPascal = u"Cannot rename Event Handler methods";
inline constexpr const Char* kCannotRenameDesignerClassPascal = u"Cannot rename designer class %s.";
// A declaration whose name the rename cannot find in its text.
inline constexpr const Char* kNameNotInDeclaration =
    u"Cannot find the name %s in its declaration at line %d. Nothing was renamed";

// The designer's capability bits.
inline constexpr int kDesignerRenamesComponents = 8;
inline constexpr int kDesignerRenamesEventHandlers = 16;
inline constexpr int kDesignerRenamesClass = 32;

// ---- renaming an entity
// By the item's class; any other item: TPascalModuleEditor::RenameItem
// (routines), else "Renaming this type is not implemented".
void RenamePascalItem(TRavonEditor& editor, TCodeItem& item, const String& oldName, const String& newName);
void RenameField(TRavonEditor& editor, TFieldItem& field, const String& oldName, const String& newName);
// A method implementation is renamed through its declaration; one without
// a declaration alone.
void RenameMethod(TRavonEditor& editor, TMethodItem& method, const String& oldName, const String& newName);
void RenameProperty(TRavonEditor& editor, TPropertyItem& property, const String& oldName, const String& newName);
void RenameResClause(TRavonEditor& editor, TResClauseItem& clause, const String& oldName, const String& newName);
void RenameClass(TRavonEditor& editor, TClassItem& classItem, const String& oldName, const String& newName);
void RenameDelegate(TRavonEditor& editor, TDelegateItem& delegate, const String& oldName, const String& newName);
// The whole module with RenameClassInUnit on for the call (the declaration
// changes with its references).
void RenameUnhandledType(TRavonEditor& editor, TUnhandledTypeItem& type, const String& oldName, const String& newName);

// ---- the references (also for the entity dialogs)
// Base names compared (generic parameters removed). With RenameClassInUnit
// every reference of the module; else (unless designerRename) the class
// names of the class's method implementations, and the ancestor and
// interface lists of the other classifiers of the module.
void RenameClassReferences(TRavonEditor& editor, TClassItem& classItem, const String& oldName, bool designerRename,
                           const String& newName);
// With RenameFieldInMethods: the class's declaration (and prolog with
// IncludeProlog) and its method implementations, and those of the
// descendants in the unit that inherit the field.
void RenameFieldReferences(TRavonEditor& editor, TFieldItem& field, const String& oldName, const String& newName);
// IntelliReplaceMember with MethodRenameScope / PropertyRenameScope.
void RenameMethodReferences(TRavonEditor& editor, TCodeItem& method, const String& oldName, const String& newName);
void RenamePropertyReferences(TRavonEditor& editor, TPropertyItem& property, const String& oldName,
                              const String& newName);
// With RenameClassInUnit: every reference of the module (type: the renamed
// type, whose outer classes may qualify it; nullptr for none).
void RenameTypeReferences(TRavonEditor& editor, const TCodeItem* type, const String& oldName, const String& newName);
// Nothing for mrsNone or equal names, nor (unless RenameDefaultNames) for
// an old name that ends in a digit (a default name such as Button1); else
// IntelliReplaceRename.
void IntelliReplaceMember(TRavonEditor& editor, TCodeItem& item, const String& oldName, TPascalMemberRenameScope scope,
                          const String& newName);
// Nothing when oldName is no identifier of the module; else the scope
// dialog (RunRenameScopeDialog) and, on OK, the rename in the class chosen
// (mrsClass: its declaration and method implementations) or the module.
// A cancelled or missing dialog renames no reference.
void IntelliReplaceRename(TRavonEditor& editor, TClassItem* classItem, TCodeItemKind kind,
                          TPascalMemberRenameScope scope, const String& newName, const String& oldName);
// After the IDE renamed an event handler of the designed class:
// IntelliReplaceRename in the class named like the designer's root.
void RenameHandler(TRavonEditor& editor, const String& oldName, const String& newName);

// The name without its generic parameter list ("TList<T>" gives "TList").
String BaseTypeName(const String& name);
// A forward declaration's type text: "TFoo = class;" and the like.
bool IsForwardDeclarationText(StringView text);

}  // namespace qor

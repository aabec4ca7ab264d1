// The modifier keywords and the types of C# entities, changed for a list of
// entities at once (the entity bar's and the explorer's commands).
//
// ApplyModifiers is the engine: for each entity, last line first, the
// modifiers outside the mask stay, those inside it become the given ones,
// what the entity's kind does not allow is dropped, and the keywords are
// written in the language's modifier order over the old ones (or in front
// of the declaration when it has none). An entity whose declaration cannot
// be read, or whose type (nested in its class) is less accessible than the
// new modifiers allow, is skipped with a line in the message view; the
// others are still changed. ChangeType refuses a list it cannot change as a whole before the
// first write. Each operation is one transaction. Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpModuleEditor;
class TCodeItem;

inline constexpr const Char* kModifiersSkipped = u"%s %s skipped because it could not unambiguously be modified";
inline constexpr const Char* kModifiersTypeLessAccessible =
    u"%s %s skipped because its type %s is less accessible than the modifiers asked for";
inline constexpr const Char* kVoidNotAssignable = u"Unable to assign void type to %s";
inline constexpr const Char* kNoReturnTypeForStructors = u"Unable to return type for constructors and destructors";
inline constexpr const Char* kModifiersDialogNotAvailable = u"The Change Modifiers dialog is not available yet";

void ApplyModifiers(TCSharpModuleEditor& editor, TCSModifiers modifiers, TCSModifiers mask, const TEntityList& list);
// The "Change Modifiers" dialog (the hook EditModifiers) for the kind of
// the first entity's parent; OK applies the modifiers it chose.
void ChangeModifiers(TCSharpModuleEditor& editor, const TEntityList& list);
// The access modifiers of visibility.
void ChangeVisibility(TCSharpModuleEditor& editor, const TEntityList& list, TVisibility visibility);
// fkInstance clears "static", fkStatic sets it; other kinds change nothing.
void SetFieldKind(TCSharpModuleEditor& editor, const TEntityList& list, TFieldKind kind);
// The entities' type (a property's state field with it); "void" only for
// methods and delegates.
void ChangeType(TCSharpModuleEditor& editor, const TEntityList& list, const String& typeName);

}  // namespace qor

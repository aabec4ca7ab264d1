// Adding types to a C# module: classes, interfaces and structs (also as
// descendants of the class at the caret), delegates (also from a method's
// signature), a class header's new ancestor, and using directives.
//
// A new type goes into a container: the nearest namespace of the entity
// given (TypeContainer), else the module's first namespace, else the
// module. Its block is written in normal form: header (with CompactBlocks
// ending in " {", else "{" on a line of its own), one empty body line and
// "}", with a blank line above and below unless one is there already.
//
// The class and delegate dialogs are the hooks EditClass and EditDelegate
// of TCSharpEditorHooks, else the editor registered for the item; without
// either the operation says kTypeDialogNotAvailable and writes nothing. The
// namespace of a using directive comes from the hook InputQuery; without
// it kUsingInputNotAvailable. A cancelled dialog ends without a change.
// Each operation is one transaction of the editor. Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpModuleEditor;
class TClassItem;
class TCodeItem;
class TDelegateItem;

inline constexpr const Char* kDefaultTypeName = u"Default";
inline constexpr const Char* kNewDelegateName = u"NewDelegate";
inline constexpr const Char* kDelegateEventName = u"%sEvent%s";
inline constexpr const Char* kOnlyMethodsToDelegates =
    u"Only procedure and method signatures can be used to create delegates";
inline constexpr const Char* kUseNamespaceCaption = u"Use namespace (preliminary version)";
inline constexpr const Char* kUseNamespacePrompt = u"&namespace";
inline constexpr const Char* kUseNamespaceDefault = u"System";
inline constexpr const Char* kInvalidNamespaceName = u"\"%s\" is not a valid namespace name";
inline constexpr const Char* kTypeDialogNotAvailable = u"The %s dialog is not available yet";
inline constexpr const Char* kMemberLinesNotAvailable = u"Pasting members into a new C# type is not available yet";
inline constexpr const Char* kUsingInputNotAvailable = u"The namespace input of Use is not available yet";

// A type of kind (clClass, clInterface or clRecord) in container's type
// container, named after the selected text or word at the caret when it is
// a valid identifier (else the kind's class prefix and "Default"), made
// unique. Member lines to paste into it are refused
// (kMemberLinesNotAvailable): the C# paste path is not built. Answers the
// new type's line; -1 for kind clUndefined or a cancelled dialog.
[[nodiscard]] int AddClassifier(TCSharpModuleEditor& editor, TCodeItem* container, TClassKind kind,
                                const TStrings* memberLines, const String& ancestor);
// The command: kind 1 class, 2 interface, 3 struct at the caret, with the
// kind's default ancestor.
void AddClass(TCSharpModuleEditor& editor, int kind);
// A class or interface deriving from the one at the caret, beside it.
void AddDescendant(TCSharpModuleEditor& editor);
// A public void delegate "NewDelegate" (made unique) in container, or in
// its type container when container's kind holds no delegates.
void AddDelegate(TCSharpModuleEditor& editor, TCodeItem* container);
// A delegate with the method's parameters and result, named
// "<base name>Event<generic part>".
void AddDelegateFromProc(TCSharpModuleEditor& editor, TCodeItem* container, TCodeItem& method);
// AddDelegateFromProc for the method at the caret; kOnlyMethodsToDelegates
// elsewhere.
void DelegateFromMethod(TCSharpModuleEditor& editor);
// The class header takes newAncestor (the interface list kept consistent).
void ChangeClassHeader(TCSharpModuleEditor& editor, TClassItem& classItem, const String& newAncestor);
// A using directive after the container's last one (else after its opening
// brace, else at the top); the container is the module with UsingInModule,
// else the type container of the entity at the caret. A name that is not a
// dotted identifier is refused (kInvalidNamespaceName) before any write.
void UseNamespace(TCSharpModuleEditor& editor);

// The class dialog on item (the hook EditClass, else the editor registered
// for the item; without either kTypeDialogNotAvailable): true on OK.
[[nodiscard]] bool RunClassDialog(TClassItem& item);

// ---- the renderers: the item's block into container, at its place; answer
// the item's line
int InsertClassifier(TCSharpModuleEditor& editor, TClassItem& item, TCodeItem* container, const TStrings* prologLines);
int InsertDelegate(TCSharpModuleEditor& editor, TCodeItem* container, TDelegateItem& item, const TStrings* prologLines);

}  // namespace qor

// Pasting C# entity clipboard text into a C# module.
//
// The text is parsed by a TCSharpImportEditor (CSharpImportEditor.h); where
// its entities go follows from the copy kind and the target:
//   - a class or members copy into a classifier: the pasted type is
//     prepared for the target (PrepareTypeFor: renamed to it, adapted to
//     its kind, or an interface implemented), and its members go in;
//   - a class or enum copy elsewhere, a namespace copy and a module copy:
//     a drop-option menu of the places the text can go (nested type,
//     namespace, module; for a single delegate on a class "Create Event"
//     and "Create Event Handler method"). One choice is taken at once;
//     several are asked through the hook ChooseDropOption (without it
//     kPasteMenuNotAvailable before anything is written); a dismissed menu
//     ends the paste.
// The entities accepted are those the target's kind admits; one whose name
// the target has already is renamed in the pasted text (its references
// there follow) with a warning in the message view. They go in groups of
// equal sort rank, each at its sorted place, from the bottom up. A paste
// is one transaction: a failure after the first write puts the text back
// as it was. Main thread only.
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TCSharpImportEditor;
class TCSharpModuleEditor;
class TPastePrototypeSettings;

inline constexpr const Char* kCSharpPastingIntoThisContent = u"Pasting into this content";
inline constexpr const Char* kNoNamespaceOnClipboard = u"No namespace found on clipboard";
inline constexpr const Char* kNothingInserted = u"Nothing inserted: no entities accepted";
inline constexpr const Char* kRenamedDuplicate = u"Warning: Renamed duplicate %s %s to %s.";
inline constexpr const Char* kDuplicateInserted = u"Warning: Duplicate %s %s inserted.";
inline constexpr const Char* kPasteMenuNotAvailable = u"The paste options menu is not available yet";
// The drop options.
inline constexpr const Char* kAddAsNestedNamespace = u"Add as nested namespace to namespace %s";
inline constexpr const Char* kAddEntitiesToNamespace = u"Add entities to namespace %s";
inline constexpr const Char* kAddTypesTo = u"Add types to %s %s";
inline constexpr const Char* kAddNamespaceToModule = u"Add namespace %s to Module";
inline constexpr const Char* kCreateEvent = u"Create Event";
inline constexpr const Char* kCreateEventHandler = u"Create Event Handler method";
inline constexpr const Char* kAddAsNestedType = u"Add %s as nested type to %s %s";
inline constexpr const Char* kAddTypeToNamespace = u"Add %s to namespace %s";
inline constexpr const Char* kAddTypeToModule = u"Add %s to Module";
inline constexpr const Char* kAddEntitiesToModule = u"Add entities to Module";

// item: the entity at the caret; container: the module, namespace, enum
// or classifier that holds it (nothing for nullptr). See the header
// comment.
void PasteCSharpText(TCSharpModuleEditor& editor, TCodeItem* item, TCodeItem* container,
                     TPastePrototypeSettings* settings, TStrings& lines);
void PasteIntoClassifier(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item);
void PasteNamespace(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item);
void PasteModuleEntities(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item);
void PasteTypes(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& item);
// The children of source (an item of the import editor's text) that the
// target admits go into target (an item of the editor's module).
void InsertEntitiesFrom(TCSharpModuleEditor& editor, TCSharpImportEditor& import, TCodeItem& target, TCodeItem& source);

}  // namespace qor

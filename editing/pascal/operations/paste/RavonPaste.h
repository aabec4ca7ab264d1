// Copy and paste of members and routines of the concrete Pascal editor:
// members copies (a wrapper unit holding the listed members of one class),
// pasting members into a class, routines as methods, and importing the
// types of a pasted unit.
//
// A paste is one transaction (PasteText of PascalPaste.h puts the text
// back when a step fails after the first write); every refusal here comes
// before the first write. Kinds this unit does not handle go to the Pascal
// base (PascalPaste.h).
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TPastePrototypeSettings;
class TRavonEditor;
class TTextStream;

// A members copy (kind 1): the listed members of one class (every member
// of container when the list is empty) as a wrapper unit with a class of
// the source class's name holding them, visibility and field section lines
// where they change, and their method implementations. Written whole, so
// that a refusal (kBadFormattedItem for a member whose text is not placed)
// leaves the stream untouched. Other kinds: the Pascal base.
void WriteEntitiesText(TRavonEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                       const TEntityList& list);
// After a cut: a members copy takes the implementations of the listed
// methods along (the copy holds them); other kinds: the Pascal base.
void DeleteCopiedEntities(TRavonEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list);
inline constexpr const Char* kCopyCutsConditional =
    u"Cannot copy %s: its text opens or closes a conditional block ({$IF ...} to {$ENDIF}) that it does not hold whole";
inline constexpr const Char* kNoMembersToInsert = u"No members found to insert";
inline constexpr const Char* kNoProceduresToConvert = u"No procedures found to convert to methods.";
inline constexpr const Char* kCreateEventProperty = u"Create Event property";
inline constexpr const Char* kCreateEventHandlerMethod = u"Create Event Handler method";
inline constexpr const Char* kPasteOptionsNotAvailable = u"The paste options menu is not available yet";
inline constexpr const Char* kInterfaceWizardNotAvailable = u"The interface wizard is not available yet";
// PasteMembers with the settings its flags give (PasteSettingsFlags of
// PascalPaste.h).
void PasteMembers(TRavonEditor& editor, TCodeItem* item, TStrings& lines, int flags);
// The members of the first class of lines (a class or members copy) into
// item's class. kNoMembersToInsert without members, or when the class can take none of
// them (the others are left out: members of kinds its classifier does
// not have, constants where it has none).
//
// An interface's text pasted into a class that implements interfaces,
// with the settings' fourth flag, goes to the interface wizard (the hook
// ImplementInterfaceWizard; kInterfaceWizardNotAvailable without it, before
// anything is written); on OK the interface joins the class header.
//
// Otherwise the copied class's name becomes the target's in the pasted
// text, and a member whose name the target has (overloads of another
// signature apart) gets the first free number appended, with its uses in
// the pasted text; properties and events are named first. Each declaration
// goes where the add-member placement puts one of its kind and visibility;
// a method's directives are those the target kind allows
// (AdjustPastedMethodBinding) and it overrides an inherited method as
// CheckPastedOverride says. The settings' options: kChangeVisibility puts
// every member at the settings' visibility; kClearImplementation writes
// empty bodies, with kAddInheritedCall calling the inherited method;
// kVirtualToOverride makes virtual methods override; kPropertiesOverride
// re-declares properties (no type or accessors, override). The
// implementations are written sorted by kind and name: each method's
// pasted body, else the to-do text.
void PasteMembers(TRavonEditor& editor, TCodeItem* item, TStrings& lines, const TPastePrototypeSettings& settings);
// The stand-alone routines of lines become methods of classItem (public
// ones public, the others private), with their bodies; a routine without
// one gets the to-do text. A routine whose name the class has (overloads
// of another signature apart) gets the first free number appended; the
// directives are those the class kind allows (AdjustPastedMethodBinding).
// kCannotPasteProcedures when the class cannot hold methods,
// kNoProceduresToConvert without routines.
//
// A text that is a single method type (nothing else that a paste takes)
// offers the drop-option popup (the hook ChooseDropOption, without which
// kPasteOptionsNotAvailable): kCreateEventProperty adds an event of that
// type, kCreateEventHandlerMethod a method of its signature (each through
// its dialog); a dismissed popup changes nothing.
void PasteProcedures(TRavonEditor& editor, TClassItem* classItem, TStrings& lines, bool asLocal);
// With asFragment, or when PasteClassInsertsType is off: the Pascal base.
// Otherwise the types of the pasted unit (renamed in the pasted text where
// the module already has their names) go into the module too, with a
// "type" line where they do not continue a type section, and the method
// implementations of the pasted classes into the implementation section.
// kNothingFoundToInsert when the text holds no type, routine or uses
// clause.
void ImportDeclarations(TRavonEditor& editor, TStrings& lines, bool asFragment);

}  // namespace qor

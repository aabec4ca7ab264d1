// Encapsulating C# fields: each field becomes the state field of a new
// property over it.
//
// The options come from the field-to-property options dialog (the hook
// EditFieldToPropertyOptions; without it the command says the dialog is
// not available); Cancel ends without a change. Per field: its name
// without the state-field prefix is the property's name (made unique), and
// the state-field form of that name the field's (a field whose name is
// that form already keeps it; one whose base name equals its state form,
// whose state form is a keyword or a word the class uses already, gets a
// leading "_"); the field takes the state field visibility and, when
// the options say so, its references in the class follow its new name.
// The property takes the field's type, static and prolog (which the field
// keeps as well), a getter "return field;" and, when the options ask for a
// setter and the field is not read-only, a setter "field = value;". All
// fields are one transaction. Main thread only.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCSharpModuleEditor;
class TFieldItem;
class TPropertyItem;
struct TFieldToPropertyOptions;

inline constexpr const Char* kEncapsulateTypeNamed =
    u"Cannot encapsulate %s: the field has the name of its type, which a rename of its references would change";
inline constexpr const Char* kNoFieldsLeftToConvert =
    u"No fields left to convert.\r\nComponents and consts cannot be converted";

// The classifier takes properties (kInvalidClassifierConversion); component
// fields of the designed class and constants leave the list, and an empty
// list is refused with kNoFieldsLeftToConvert (a plain Exception); every
// field left is a placed, regular declaration of its own, and one to be
// renamed does not have the name of its type (kEncapsulateTypeNamed).
void CheckEncapsulateCSharpFields(TCSharpModuleEditor& editor, TClassItem& classItem, TEntityList& fields);
// The check, the options dialog, then each field encapsulated in list
// order.
void EncapsulateCSharpFields(TCSharpModuleEditor& editor, TClassItem& classItem, TEntityList fields);
// One field with options already confirmed; answers the new property.
TPropertyItem* EncapsulateCSharpField(TCSharpModuleEditor& editor, TClassItem& classItem, TFieldItem& field,
                                      const TFieldToPropertyOptions& options);

}  // namespace qor

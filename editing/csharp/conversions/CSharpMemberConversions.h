// Converting C# class members into one another: a field into a method or
// a property (encapsulation, CSharpFieldEncapsulation.h), a method into a
// field or a property (an indexer "this" when it has parameters), a
// property into a field (its state field reused) or a method.
//
// Every conversion is one transaction: the checks come before the first
// write; the new member takes the old one's prolog and declaration (name,
// visibility, type, static), goes to its place in the class, is selected
// from its first line to its declaration line, and the old member is
// deleted. The body text of a method or accessor goes over as it is.
//
// ConvertMembers converts a list: its fields are encapsulated together,
// each other member is converted on its own, and a member that fails is
// reported to the application's exception handler while the others go on.
// Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TCSharpModuleEditor;

inline constexpr const Char* kConvertDesignerMembers =
    u"Conversion of Components and (wired) Event Handlers not allowed\r\nUse Refactoring \"Copy To...\" instead";
inline constexpr const Char* kConvertAccessMethods =
    u"Cannot convert property access methods. Use Convert property to Method or Breakup Property instead.";
inline constexpr const Char* kUnsupportedConversion = u"Unsupported member conversion. Cannot convert %s to %s";
inline constexpr const Char* kConstantsNotConverted = u"Constants cannot be converted";
inline constexpr const Char* kInvalidClassifierConversion = u"Invalid conversion for this Classifier type";
inline constexpr const Char* kOnlyNonVoidToFields = u"Only non-void methods can be converted to fields";
inline constexpr const Char* kOnlyNonVoidToProperties = u"Only non-void methods can be converted to properties";
inline constexpr const Char* kNoReadAccessToMethod = u"Cannot convert property without read access method to method.";
inline constexpr const Char* kDeleteStateFieldQuestion = u"Delete property state field?";
inline constexpr const Char* kConvertOwnKind = u"%s %s is a %s already: nothing to convert";
inline constexpr const Char* kConvertSharedDeclaration =
    u"Cannot convert %s: its declaration is shared with %s. Split the declaration first";
inline constexpr const Char* kNotAMemberOf = u"%s is not a member of %s";
inline constexpr const Char* kConvertAutoProperty = u"Cannot convert property %s: its accessors have no bodies";

// The source and target kinds of the C# conversions: field, method and
// property.
TCodeItems CSharpConvertKinds();
// May item (a member of classItem) become a member of kind? Raises the
// first reason why not (see the messages above); converting to the item's
// own kind is refused with kConvertOwnKind.
void CheckConvertCSharpEntity(TCSharpModuleEditor& editor, TClassItem& classItem, TCodeItem& item, TCodeItemKind kind);
// The check, then the conversion by pair. kind: ckField, ckMethod or
// ckProperty.
void ConvertCSharpEntity(TCSharpModuleEditor& editor, TCodeItem* classItem, TCodeItem* item, TCodeItemKind kind);
// See the header comment.
void ConvertCSharpMembers(TCSharpModuleEditor& editor, TCodeItem* classItem, const TEntityList& list,
                          TCodeItemKind kind);

}  // namespace qor

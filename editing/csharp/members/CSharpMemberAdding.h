// Adding members to C# classifiers: fields, methods, properties and events
// with their dispatch methods. Indexers, factory methods, method bodies and
// creational code have files of their own (CSharpIndexers.h,
// CSharpFactoryMethod.h, CSharpMethodBodies.h, CSharpCreationalCode.h).
//
// The functions work on the concrete C# editor (its conventions: member
// indentation and insertion lines, the options' layout); each write goes
// through one transaction of the editor.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCSharpEventInfoItem;
class TCSharpModuleEditor;
class TCSharpPropertyEditLinks;
class TClassItem;
class TCodeItem;
class TCreationalWizardData;
class TDelegateItem;
class TFieldItem;
class TMethodItem;
class TPropertyItem;

// ---- the commands: a member of the kind through its dialog, named after
// name (else the selection or word at the caret, else the kind's default
// name) and the delegate when given
void AddField(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name);
void AddMethod(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name, TDelegateItem* delegate);
void AddProperty(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name);
void AddEvent(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name, TDelegateItem* delegate);

// ---- writing members
void InsertField(TCSharpModuleEditor& editor, TClassItem& classItem, TFieldItem& field, bool attach,
                 const TStrings* prologLines);
inline void InsertFieldDeclaration(TCSharpModuleEditor& editor, TClassItem& classItem, TFieldItem& field,
                                   const TStrings* prologLines) {
  InsertField(editor, classItem, field, false, prologLines);
}
// bodyLines nullptr: the body is generated.
void InsertMethod(TCSharpModuleEditor& editor, TClassItem& classItem, TMethodItem& method, bool attach,
                  const TStrings* prologLines, const TStrings* bodyLines);
int InsertProperty(TCSharpModuleEditor& editor, TClassItem& classItem, TPropertyItem& property, bool attach,
                   const TStrings* prologLines);
void EnsureStateField(TCSharpModuleEditor& editor, TClassItem& classItem, TPropertyItem& property);
void InitPropertyLinks(const TClassItem& classItem, TCSharpPropertyEditLinks& links);
void AddEventDispatchMethod(TCSharpModuleEditor& editor, TClassItem& classItem, TCSharpEventInfoItem& event);
// code indented by indent plus BlockIndention, inserted at line with the
// file's own leading white space (that of sample's lines); nothing for no
// code.
void InsertCodeAt(TCSharpModuleEditor& editor, TCodeItem* item, const TStrings& code, int indent, int line,
                  const TCodeItem* sample);
// A getter or setter of the property with the snippet's body (the code its
// links give, when they give one), by the
// options' layout (CompactProperties, EmptyLineBeforeSetter), into out.
void AppendPropertyAccessor(TCSharpModuleEditor& editor, TPropertyItem& property, bool getter,
                            const String& snippetName, TStrings& out);
// The accessors of an event with a block: "add" and "remove", each with
// its braces laid out by the options (CompactBlocks), into out.
void AppendEventAccessors(TCSharpModuleEditor& editor, TStrings& out);
void MethodMacros(TMethodItem& method, TStrings& macros);
void PropertyMacros(TPropertyItem& property, TStrings& macros);
// The classifier's members have bodies (a class without a classifier kind
// too).
bool ClassHasBodies(const TClassItem& classItem);

}  // namespace qor

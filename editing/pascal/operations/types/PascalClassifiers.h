// Adding module-level classifiers (classes, interfaces, records and the
// other class kinds) to a Pascal module, empty, as a descendant or filled
// with member text, and changing a class's ancestor.
//
// A new classifier is named after the selection or the word at the caret
// when that is a valid identifier, else the kind's prefix and "Default"
// (numbered when taken); it is prepared as a detached class item that the
// module holds while the class dialog runs (Cancel ends without a change)
// and written in one transaction where ClassifierInsertLine puts it, in a
// type section of its part (PascalTypeSections.h). Its member text is
// pasted into it as prototypes.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TModuleItem;
class TRavonEditor;

inline constexpr const Char* kDefaultClassSuffix = u"Default";

// The line of the new declaration; -1 when nothing was added (kind
// clUndefined, or the dialog cancelled). name: the proposed name (empty:
// the selection or the word at the caret).
int AddClassifier(TRavonEditor& editor, TModuleItem& module, TClassKind kind, const TStrings& lines,
                  const String& ancestor, const String& name = String());
// kind: a TClassKind; the classifier's default ancestor.
void AddClass(TRavonEditor& editor, int kind);
// A classifier of the kind of the class or interface at the caret that
// names it as its ancestor (kNotAllowedOnClassifier elsewhere).
void AddDescendant(TRavonEditor& editor);
// Writes a prepared module-level classifier (its name, kind, ancestor and
// visibility set; a child of the module) at ClassifierInsertLine with its
// prolog lines, then pastes lines (may be empty; else copied entities, with
// the copy buffer's signature, or kPasteSignatureNotFound before anything is
// written) into it as prototypes;
// a forward declaration goes to the start of its own type section. Answers
// the class's line.
int WriteClassifier(TRavonEditor& editor, TClassItem& classItem, const TStrings& lines, const TStrings* prologLines);
// The class's ancestor becomes ancestor and its header is written again.
void ChangeClassHeader(TRavonEditor& editor, TClassItem& classItem, const String& ancestor);
// The interface name joins the class's interface list (nothing when it is
// there already) and the header is written again.
void AddInterfaceToClass(TRavonEditor& editor, TClassItem& classItem, const String& interfaceName);

}  // namespace qor

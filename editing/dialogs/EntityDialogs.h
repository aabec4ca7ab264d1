// What the entity dialogs share: the class macros of a member's templates,
// the mark of a default name that is not unique, and what a rename in
// scope starts from (the default scope the options give, the identifiers of
// a range).
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TCodeItem;
class TControl;
class TModuleEditor;

inline constexpr const Char* kDuplicateDefaultName = u"Duplicate default name. Usually this should be changed";

// "Classname" and "TrimmedClassName" of the member's class.
void MemberMacros(TCodeItem* member, TStrings& macros);
// A name ending in a digit that no sibling of the same kind has: the label
// red, bold, with the kDuplicateDefaultName hint; else the label as its
// parent's font.
void MarkDefaultNameLabel(TCodeItem* parent, TCodeItem* item, TControl& label);
// The nearest enclosing item (item itself included) of the options'
// DefaultRenameScope: a class-like item or enumeration, the module, or a
// method; item when there is none.
TCodeItem* DefaultRenameScopeItem(TModuleEditor& editor, TCodeItem* item);
// The identifiers (not reserved words of the language) in the range, each
// once, sorted by the language's case rule.
void CollectIdentifiers(TModuleEditor& editor, const TRect& range, TStringList& list);

}  // namespace qor

// What the C# member conversions share: the body text of a member's block,
// the prolog a new member takes from the one it replaces, the modifiers
// carried over, the retirement of a property before its lines go, and the
// selection of the new member. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TCSharpModuleEditor;
class TPropertyItem;

// The name a property takes before its lines are deleted, so that the
// deletion finds neither accessors nor a state field by its name.
inline constexpr const Char* kRetiredPropertyName = u"_m.a.g.i.c.deleted_";

// The text between the braces of the item's block (an accessor on one line
// too): blank lines at both ends left out, every line right-trimmed, the
// common indentation removed and the leading white space written with
// blanks. Nothing for an item without a block.
void BlockBodyLines(const TCSharpModuleEditor& editor, const TCodeItem& item, TStrings& lines);
// The item's documentation and attribute lines above it, without their
// common indentation; nothing for an item without a prolog.
void ConvertedProlog(const TCSharpModuleEditor& editor, const TCodeItem& item, TStrings& lines);
// The access modifiers of from, and "static" and "unsafe" when it has
// them, become to's (what every kind of member may carry).
void CarryModifiers(const TCodeItem& from, TCodeItem& to);
// The property no longer answers to its name nor to a state field.
void RetireProperty(TPropertyItem& property);
// The items a conversion has deleted, out of the model (so that the next
// conversion of the same operation neither places by them nor shifts
// them) and alive until the operation has ended. Declare it before the
// operation's transaction.
using TRemovedItems = std::vector<std::unique_ptr<TCodeItem>>;
void KeepRemoved(TRemovedItems& removed, TCodeItem& item);

// The editor's selection: from the item's first line (its prolog's) to its
// declaration line.
void SelectConverted(TCSharpModuleEditor& editor, const TCodeItem& item);

}  // namespace qor

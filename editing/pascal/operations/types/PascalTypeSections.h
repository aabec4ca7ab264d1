// Where a new module-level type of a Pascal module goes, and how its lines
// are written there.
//
// A new type always lands in a type section of its own part (interface or
// implementation): "type" is written in front of it unless the line above
// the insertion point lies inside a type section (the "type" line itself,
// the last line of a type declaration, or below them only blank lines,
// comments, directives and declarations the model has no item for, such as
// a forward declaration), so that it neither starts a
// section of its own between a forward declaration and the full declaration
// nor lands in a "var" section or behind a routine without one.
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TPascalModuleEditor;

// Whether text inserted at line continues the type section of the lines
// above it.
[[nodiscard]] bool InTypeSection(const TPascalModuleEditor& editor, int line);

// The line for a new module-level classifier: the editor's TypeInsertLine
// (out of conditional blocks the part is not in), above a classifier of the
// same kind that names the new one as its ancestor, and below its own
// ancestor when the module declares that in the same part.
int ClassifierInsertLine(TPascalModuleEditor& editor, const TClassItem& classItem);

// line out of the conditional blocks its part is not in and below any
// module-level declaration it lies inside (a class whose header is written
// in conditional branches), clipped to the line count.
int ModuleLevelTypeLine(const TPascalModuleEditor& editor, int line);

// Writes the declaration lines of a module-level type (each indented by the
// block indentation) with its prolog lines above them before line, "type"
// first when InTypeSection says so, blank lines around as the neighbours
// need; answers the line of the declaration's first line. item (may be
// nullptr) is the new item, whose positions the caller sets.
int InsertTypeLines(TPascalModuleEditor& editor, TCodeItem* item, int line, const TStrings& declaration,
                    const TStrings* prologLines);

// The line after the "type" line of the type section that holds line (the
// place of a forward declaration); -1 when no "type" line is above it in
// that part.
int TypeSectionStartFor(const TPascalModuleEditor& editor, int line);

}  // namespace qor

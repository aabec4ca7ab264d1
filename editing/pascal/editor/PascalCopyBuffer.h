// The Pascal text of copied entities, from the source lines of the module:
// the text TPascalEntityCopier writes (editing/pascal/editor/PascalEntityCopier.h), for
// callers that hold a list and the lines but no editor.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TTextStream;

// EQoToolsException "NotImplemented:" for kinds 4 and 5, before anything
// is written.
void WritePascalCopyBuffer(TEntityCopyKind copyKind, const TEntityList& list, const TStrings& source,
                           TTextStream& stream);

}  // namespace qor

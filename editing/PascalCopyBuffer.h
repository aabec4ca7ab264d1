// The Pascal text of copied entities, from the source lines of the module.
//
// Classifiers (copy kind 0) and module-level declarations (kind 2) become a
// unit of their own, so that the paste side reads them with the ordinary
// Pascal parser:
//
//   unit _Qo_Copy_Buffer_;
//
//   interface
//
//   type                         (before each run of type declarations)
//   <each non-private item, from its first prolog line to its last line>
//                                (an empty line after each)
//
//   implementation
//
//   <the private items, likewise>
//   <the implementations of the copied routines and of the classes'
//    methods, prolog included, each followed by an empty line>
//   end.
//
// Routines (kind 3) are their texts alone. The signature line comes first
// in both forms.
#pragma once

#include "editing/EntityClipboard.h"
#include "editing/ModuleEditorIntf.h"
#include "platform/rtl/Classes.h"

namespace qor {

class TTextStream;

// EQoToolsException for the copy kinds that are not written this way.
void WritePascalCopyBuffer(TEntityCopyKind copyKind, const TEntityList& list, const TStrings& source,
                           TTextStream& stream);

}  // namespace qor

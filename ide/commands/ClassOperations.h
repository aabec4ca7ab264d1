// The commands on the class at the cursor that run beside the module
// editor's own operations. Each finds the class (EQoToolsException when
// the cursor is in none) on the top module link's module editor first.
//
//   ApplyClassTemplate    flushes the synchronizer; the class template
//                         repository's popup of the editor's language
//                         (kNoClassTemplates when it has none) and the
//                         chosen template pasted into the class
//                         (ApplyTemplate of editing/text/CodeTemplates.h);
//                         a dismissed popup changes nothing
//   RearrangeMembers      inside one synchronizer update; the rearrange
//                         dialogs are not in the add-in yet
//                         ("RearrangeMembers is not implemented")
//   OrderImplementations  inside one synchronizer update: the Pascal
//                         editor orders the class's method implementations
//                         as their declarations (editing/Rearrangement.h);
//                         a C# module answers the module editor's "not
//                         implemented"
#pragma once

#include "ide/commands/CommandTable.h"

namespace qor {

inline constexpr const Char* kNoClassTemplates = u"No class template of this language is registered";

void ApplyClassTemplate(TCommandContext& context, const TCommandStep& step);
void RearrangeMembers(TCommandContext& context, const TCommandStep& step);
void OrderImplementations(TCommandContext& context, const TCommandStep& step);

}  // namespace qor

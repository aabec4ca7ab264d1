// The commands on the class at the cursor that run beside the module
// editor's own operations. Each finds the class (EQoToolsException when
// the cursor is in none) on the top module link's module editor first.
//
//   ApplyClassTemplate    flushes the synchronizer; the class template
//                         repository's popup is not in the add-in yet
//                         ("ApplyClassTemplate is not implemented")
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

void ApplyClassTemplate(TCommandContext& context, const TCommandStep& step);
void RearrangeMembers(TCommandContext& context, const TCommandStep& step);
void OrderImplementations(TCommandContext& context, const TCommandStep& step);

}  // namespace qor

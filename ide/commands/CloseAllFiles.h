// Close all other files: every open Pascal and C# file (extension ".pas" or
// ".cs", ignoring case) that has an edit view, except the file in front, is
// closed through its IDE module, the last opened first. A modified file is
// asked about by the IDE (save, discard or keep it open); one kept open
// stays and the others are still closed, so no change is ever lost without
// the user's answer. Files of other kinds (forms, include files ...) stay
// open.
//
// Raises EQoToolsException kNoOtherFilesToClose when there is nothing to
// close. Answers the number of files closed. Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kNoOtherFilesToClose = u"There is no other Pascal or C# file to close";

int CloseAllOtherFiles();

}  // namespace qor

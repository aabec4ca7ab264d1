// The confirmations a user may switch off: whether property completion
// suggests accessors, and whether parameter renames are applied, each with
// "Don't ask me again" storing the answer in the options.
#pragma once

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TModuleEditor;

inline constexpr const Char* kConfirmPropertyCompletion = u"Property Completion: Suggest accessor defaults for %s?";
inline constexpr const Char* kConfirmParameterRenames = u"Rename Parameters:\r\n";

// PropertyCompletionMode, asking when it says so (Cancel is the silent
// abort).
bool ConfirmPropertyCompletion(TModuleEditor& editor, const String& name);
// ParamRenameMode of the rename options, asking when it says so; false for
// no renames.
bool ConfirmParameterRenames(TModuleEditor& editor, const TStrings& renames);

}  // namespace qor

// The product's settings key in the registry store.
//
// SettingsBaseKey(13) is "Software\Orvel Software\Qor\13.0", the key below the
// current user that holds every setting of the add-in; versions below 13 use
// the older product path "Software\Torvanelle\Ravon" (the settings copier
// reads them). Key paths are '\'-separated registry names.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

// The major version whose settings the add-in reads and writes.
inline constexpr int kSettingsVersion = 13;

// "%s\%d.0" with the product path for the version and the version.
String SettingsBaseKey(int version);

}  // namespace qor

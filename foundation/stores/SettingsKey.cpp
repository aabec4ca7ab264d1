/*
 * Builds the registry path of a major version's settings; 12 gives
 * "Software\Torvanelle\Ravon\12.0".
 */
#include "foundation/stores/SettingsKey.h"

#include "platform/rtl/system/SysUtils.h"

namespace qor {

String SettingsBaseKey(int version) {
  const Char* productPath = version >= 13 ? u"Software\\Orvel Software\\Qor" : u"Software\\Torvanelle\\Ravon";
  return Format(u"%s\\%d.0", {productPath, version});
}

}  // namespace qor

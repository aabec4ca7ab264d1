// The user's spelling configuration and its place in the registry store.
//
// A configuration is the options switched on, the main dictionaries (Hunspell
// language names such as "en_US", the first one is used), the custom
// dictionary files and the active custom dictionary (where added words go).
//
// Stored below a registry key of the current user (the spell checker's is the
// settings base key + "\Spelling"), one subkey per configuration id (the
// user's name), written through TConfigStore:
//   <key>\<id>           Options       sz  SpellOptionsToText ("HTML,Repeated")
//                        ActiveCustom  sz  the active custom dictionary file
//   <key>\<id>\Main      Count, H0 ..      the main dictionaries
//   <key>\<id>\Custom    Count, H0 ..      the custom dictionary files
// A configuration never written reads as the defaults; a missing value or
// list keeps the default's. Registry errors pass on.
//
// Folder macros in dictionary folders and file names: "%AppDir%" (the folder
// of the running program), "%ModuleDir%" (the folder of the library holding
// this code), "%UserName%" (GetCurrentUserName(), platform/os/KnownFolders.h); each is replaced
// wherever it appears, ignoring case; folders come without a trailing '/'.
#pragma once

#include <vector>

#include "platform/rtl/text/String.h"
#include "tools/spell/SpellWordParser.h"

namespace qor {

struct TSpellConfiguration {
  TSpellOptions options = kDefaultSpellOptions;
  std::vector<String> mainDictionaries{u"en_US"};
  std::vector<String> customDictionaries;
  String activeCustom;
  bool operator==(const TSpellConfiguration&) const = default;
};

TSpellConfiguration ReadSpellConfiguration(const String& key, const String& id, const TSpellConfiguration& defaults);
void WriteSpellConfiguration(const String& key, const String& id, const TSpellConfiguration& configuration);

String ExpandSpellMacros(StringView text);

}  // namespace qor

/*
 * Loads and stores a user's spelling settings in the registry and expands folder macros. Reading
 * starts from a copy of the caller's defaults and replaces what exists under the id, while writing
 * puts out the whole configuration, so later changes to the defaults no longer show through.
 * Neither of them expands macros: paths are stored and returned as given.
 */
#include "tools/spell/SpellConfiguration.h"

#include "foundation/stores/ConfigStore.h"
#include "platform/os/KnownFolders.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr const Char* kOptionsValue = u"Options";
constexpr const Char* kActiveCustomValue = u"ActiveCustom";
constexpr const Char* kMainSection = u"Main";
constexpr const Char* kCustomSection = u"Custom";

std::vector<String> ToVector(const TStrings& list) {
  std::vector<String> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
  return out;
}

// Gives "/opt/app" for "/opt/app/bin", "/" for "/bin" and an empty string for a name without a
// slash.
String FolderOf(const String& file) {
  std::size_t slash = file.rfind(u'/');
  if (slash == String::npos) return String();
  return slash == 0 ? String(u"/") : file.substr(0, slash);
}

}  // namespace

TSpellConfiguration ReadSpellConfiguration(const String& key, const String& id, const TSpellConfiguration& defaults) {
  TSpellConfiguration c = defaults;
  auto store = TConfigStore::CreateRegistry(TRootKey::CurrentUser, key);
  // Testing for existence, not for an empty result, lets a value stored as empty override the
  // default.
  if (store->Store().ValueExists(id, kOptionsValue))
    c.options = SpellOptionsFromText(store->ReadString(id, kOptionsValue, String()));
  if (store->Store().ValueExists(id, kActiveCustomValue))
    c.activeCustom = store->ReadString(id, kActiveCustomValue, String());
  TStringList list;
  const String mainSection = id + u"\\" + kMainSection, customSection = id + u"\\" + kCustomSection;
  // A section that exists but lists nothing likewise replaces the default list with an empty one.
  if (store->Store().SectionExists(mainSection)) {
    store->ReadStrings(mainSection, list);
    c.mainDictionaries = ToVector(list);
  }
  if (store->Store().SectionExists(customSection)) {
    store->ReadStrings(customSection, list);
    c.customDictionaries = ToVector(list);
  }
  return c;
}

void WriteSpellConfiguration(const String& key, const String& id, const TSpellConfiguration& configuration) {
  auto store = TConfigStore::CreateRegistry(TRootKey::CurrentUser, key);
  store->WriteString(id, kOptionsValue, SpellOptionsToText(configuration.options));
  store->WriteString(id, kActiveCustomValue, configuration.activeCustom);
  TStringList list;
  for (const String& s : configuration.mainDictionaries) list.Add(s);
  store->WriteStrings(id + u"\\" + kMainSection, list);
  // Without this the main dictionaries would be written again as custom ones.
  list.Clear();
  for (const String& s : configuration.customDictionaries) list.Add(s);
  store->WriteStrings(id + u"\\" + kCustomSection, list);
}

String ExpandSpellMacros(StringView text) {
  String out(text);
  if (out.find(u'%') == String::npos) return out;
  // The replacements run in sequence on the same text, so a macro name inside an inserted folder
  // is expanded by a later step. Names other than these three stay as they are: with the program
  // at /opt/app/bin, "%appdir%/%X%" becomes "/opt/app/%X%".
  out = StringReplace(out, u"%AppDir%", FolderOf(GetExecutableFileName()), rfReplaceAll | rfIgnoreCase);
  out = StringReplace(out, u"%ModuleDir%", FolderOf(GetModuleFileName()), rfReplaceAll | rfIgnoreCase);
  out = StringReplace(out, u"%UserName%", GetCurrentUserName(), rfReplaceAll | rfIgnoreCase);
  return out;
}

}  // namespace qor

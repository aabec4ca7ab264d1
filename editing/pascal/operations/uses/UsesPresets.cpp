/*
 * Loads named unit lists from an ini file, offers them as menu items and passes the chosen units
 * on to be added to a uses clause. One process-wide server, held in a single slot, is created on
 * demand and can be freed or swapped. A preset click ends in the OnAddUnits event, whereas UseUnit
 * edits the given editor directly; both get missing units through AskUnits. The preset list is
 * read from disk again each time the menu is built, so edits to the file show up without a
 * restart.
 */
#include "editing/pascal/operations/uses/UsesPresets.h"

#include <utility>

#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/Utf8IniFile.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

const Char* SectionWord(bool interfaceSection) { return interfaceSection ? u"interface" : u"implementation"; }

// Returns the holder itself by reference, so that creating, freeing and swapping the server all
// act on the same slot.
std::unique_ptr<TUsesClauseServer>& Instance() {
  static std::unique_ptr<TUsesClauseServer> instance;
  return instance;
}

}  // namespace

TUsesClauseServer::TUsesClauseServer(String fileName) : fileName_(std::move(fileName)) {
  LoadPresets();
  if (presets_.empty()) WriteDefaultPresets();
}

void TUsesClauseServer::LoadPresets() {
  presets_.clear();
  TUtf8IniFile file(fileName_);
  TStringList keys;
  file.ReadSection(kUsesClausePresetsSection, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    const String value = Trim(file.ReadString(kUsesClausePresetsSection, keys.Get(i), String()));
    if (value.empty()) continue;
    TPreset preset;
    preset.Name = Trim(keys.Get(i));
    // The value carries its own "=" after the ini key's. "public=Windows,Messages" splits at index
    // 6 into the word "public" and the units "Windows,Messages"; a value without "=" is all units
    // and keeps the default Interface = true.
    const size_t equals = value.find(u'=');
    if (equals == String::npos) {
      preset.Units = value;
    } else {
      preset.Units = value.substr(equals + 1);
      preset.Interface = !AnsiSameText(value.substr(0, equals), u"Private");
    }
    presets_.push_back(preset);
  }
}

void TUsesClauseServer::WriteDefaultPresets() {
  TUtf8IniFile file(fileName_);
  file.WriteString(kUsesClausePresetsSection, u"Forms",
                   u"public=Windows,Messages,SysUtils,Classes,Graphics,Controls,Forms,Dialogs");
  file.WriteString(kUsesClausePresetsSection, u"Component", u"public=Windows,Messages,SysUtils,Classes");
  file.UpdateFile();
  LoadPresets();
}

void TUsesClauseServer::BuildMenu(TMenuItem& root) {
  LoadPresets();
  root.Clear();
  TComponent* owner = root.Owner();
  for (const TPreset& preset : presets_) {
    auto* item = new TUsesMenuItem(owner);
    item->SetCaption(preset.Name);
    // The item carries its own copy of the preset's data, so a click does not depend on presets_,
    // which LoadPresets clears and refills.
    item->Units = preset.Units;
    item->Interface = preset.Interface;
    item->SetHint(Format(kPresetHint, {SectionWord(preset.Interface), preset.Units}));
    // The handler captures this, so the server must outlive the menu items it built.
    item->OnClick = [this](TObject* sender) { PresetClick(sender); };
    root.Add(item);
  }
  root.Add(new TSeparatorItem(owner));
  auto* edit = new TMenuItem(owner);
  edit->SetCaption(kEditPresetsCaption);
  edit->SetHint(kEditPresetsHint);
  edit->OnClick = [this](TObject*) { EditPresets(); };
  root.Add(edit);
}

void TUsesClauseServer::PresetClick(TObject* sender) {
  auto* item = dynamic_cast<TUsesMenuItem*>(sender);
  if (item == nullptr) return;
  String units = Trim(item->Units);
  bool interfaceSection = item->Interface;
  // A cancelled query may have left text in units; clearing it keeps that text from being added.
  if (units.empty() && !AskUnits(units, interfaceSection)) units.clear();
  units = Trim(units);
  if (!units.empty()) DoAddUnits(units, interfaceSection);
}

void TUsesClauseServer::EditPresets() {
  const TOpenFileHandler open = Opener.Get();
  if (!open || !open(fileName_)) {
    MessageServer().AddText(Format(kCannotOpenPresets, {fileName_}));
    MessageServer().ShowMessages();
  }
}

bool TUsesClauseServer::AskUnits(String& units, bool& interfaceSection) {
  if (AskUnitsHook) return AskUnitsHook(units, interfaceSection);
  if (!InputQuery) return false;
  // The input query returns only the units, so interfaceSection keeps the caller's proposal.
  return InputQuery(kAddUsesClauseCaption, kModulesToUsePrompt, units);
}

void TUsesClauseServer::DoAddUnits(const String& units, bool interfaceSection) {
  if (OnAddUnits) OnAddUnits(units, interfaceSection);
}

TUsesClauseServer& UsesClauseServer() {
  if (!Instance())
    Instance() = std::make_unique<TUsesClauseServer>(AddBackslashIfNotEmpty(SharedDataDir()) + kSharedSettingsFile);
  return *Instance();
}

void FreeUsesClauseServer() { Instance().reset(); }

std::unique_ptr<TUsesClauseServer> ReplaceUsesClauseServer(std::unique_ptr<TUsesClauseServer> server) {
  // After the swap the parameter holds the previous server, which passes to the caller instead of
  // being destroyed here.
  std::swap(server, Instance());
  return server;
}

void UseUnit(TPascalModuleEditor& editor) {
  TEditorInterface* view = editor.EditorInterface();
  int line = 0;
  int column = 0;
  if (view == nullptr || !view->GetCursorPos(line, column)) return;
  const TModuleItem* module = editor.GetModuleItem();
  bool interfaceSection =
      module != nullptr && module->ModuleType() == mtUnit && (module->ImplLineNr() < 0 || line < module->ImplLineNr());
  String units;
  if (!UsesClauseServer().AskUnits(units, interfaceSection)) return;
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  const TUsesAddition added = editor.AddUnitsToUses(interfaceSection, units, false);
  if (added.Outcome == TUsesAddition::TOutcome::ClauseUnreadable)
    throw EQoToolsException(Format(kUsesClauseUnreadable, {units}));
}

}  // namespace qor

// The uses-clause service: the presets (named lists of units added to a
// uses clause in one step) kept in "SharedSettings.ini" of the shared data
// folder, section [UsesClausePresets], the preset menu, and the one place
// through which an editor asks the user which units to add (AskUnits: the
// Use units dialog when it has installed itself, else an input query).
//
// A preset's value is "word=units" ("Private", any case, sends the units to
// the implementation clause, any other word to the interface clause) or the
// units alone (interface). A file that gives no preset gets the two
// defaults "Forms" and "Component".
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/os/ShellOpen.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

class TPascalModuleEditor;

inline constexpr const Char* kSharedSettingsFile = u"SharedSettings.ini";
inline constexpr const Char* kUsesClausePresetsSection = u"UsesClausePresets";
inline constexpr const Char* kAddUsesClauseCaption = u"Add Uses clause";
inline constexpr const Char* kModulesToUsePrompt = u"&Modules to use";
inline constexpr const Char* kEditPresetsCaption = u"Edit presets...";
inline constexpr const Char* kPresetHint = u"@Add to %s uses|%s";
inline constexpr const Char* kEditPresetsHint = u"@Edit Presets|Edit Uses Clause wizard presets.";
inline constexpr const Char* kCannotOpenPresets = u"Unable to open %s";

// A preset item of the menu.
class TUsesMenuItem : public TMenuItem {
 public:
  using TMenuItem::TMenuItem;
  bool Interface = true;
  String Units;
};

// The dialog that asks for units and their clause; false on Cancel.
using TAskUnitsHook = std::function<bool(String& units, bool& interfaceSection)>;
// The platform's input query over value; false on Cancel.
using TInputQueryHandler = std::function<bool(const String& caption, const String& prompt, String& value)>;
using TAddUnitsEvent = std::function<void(const String& units, bool interfaceSection)>;

class TUsesClauseServer {
 public:
  // Reads the presets of fileName; writes the defaults when there are none.
  explicit TUsesClauseServer(String fileName);

  const String& PresetFileName() const { return fileName_; }
  int PresetCount() const { return static_cast<int>(presets_.size()); }
  const String& PresetName(int index) const { return presets_.at(static_cast<size_t>(index)).Name; }
  const String& PresetUnits(int index) const { return presets_.at(static_cast<size_t>(index)).Units; }
  bool IsInterfacePreset(int index) const { return presets_.at(static_cast<size_t>(index)).Interface; }

  void LoadPresets();
  void WriteDefaultPresets();
  // The presets read again, then one item each, a separator and "Edit
  // presets...".
  void BuildMenu(TMenuItem& root);
  // The click of a preset item: its units (asked when blank) to OnAddUnits.
  void PresetClick(TObject* sender);
  // Opens the file with the desktop's program; a failure goes to the
  // message view.
  void EditPresets();
  // AskUnitsHook, else the input query (interfaceSection as given).
  bool AskUnits(String& units, bool& interfaceSection);
  void DoAddUnits(const String& units, bool interfaceSection);

  TAddUnitsEvent OnAddUnits;
  TAskUnitsHook AskUnitsHook;
  // The input query of the platform layer; without one it answers Cancel.
  TInputQueryHandler InputQuery;
  TOpenFileHandlerSlot Opener;

 private:
  struct TPreset {
    String Name;
    String Units;
    bool Interface = true;
  };
  String fileName_;
  std::vector<TPreset> presets_;
};

// The process's service over SharedDataDir's "SharedSettings.ini", created
// at the first call.
TUsesClauseServer& UsesClauseServer();
void FreeUsesClauseServer();
// Installs server as the process's service (nullptr: the next call creates
// one) and hands back the one before.
std::unique_ptr<TUsesClauseServer> ReplaceUsesClauseServer(std::unique_ptr<TUsesClauseServer> server);

// The Use Unit command: units and target asked (the interface clause
// proposed in a unit when the caret lies above the implementation section),
// then added. Nothing without a caret or on Cancel.
void UseUnit(TPascalModuleEditor& editor);

}  // namespace qor

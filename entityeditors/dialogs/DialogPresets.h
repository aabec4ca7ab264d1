// Dialog presets: named sets of field values that a dialog offers under its
// "&Presets" button, kept for every dialog in "DialogPresets.xml" of the
// shared folder.
//
// The file: DOCTYPE "qo-dialog-presets", root "presets" (both compared
// ignoring case), holding "preset-target" elements (attributes "type", the
// dialog's target type, and "language", "pascal" or "C#"; compared ignoring
// case; a missing or unknown language is the undefined language) that hold
// "preset" elements: "description" (the menu caption, absent for an empty
// name) first, then the target's own keys as it stored them (Booleans "True"
// or "False"). Other children are ignored.
//
// A dialog takes part through an IDialogPresetTarget made for one click;
// ShowDialogPresets runs the menu for it:
//   1. the store is loaded (TDialogPresetStore): a missing file is first
//      written from the resource "DEFAULT_DIALOG_PRESETS" (registered by
//      InitDialogPresets), which offers "TNotifyEvent handler" to the Pascal
//      method dialog; an error of that copy goes to the application's
//      exception handler and loading goes on;
//   2. the menu lists the target element's presets in file order (caption
//      the description, "«unnamed preset»" when empty; hint "@Attributes|"
//      and the other attributes as name=value lines), a separator, "Create
//      preset..." (its hint ends with the target's current values) and "Edit
//      Presets File";
//   3. it opens under the anchor control's bottom-left corner (screen
//      coordinates), or at the mouse without one;
//   4. a chosen preset's attributes (description included) go to the
//      target's ApplyPreset; "Create preset..." asks for a name (input box
//      "New preset", "&Name", "new"; Cancel changes nothing), appends a
//      "preset" with the target's StorePreset values and saves the whole
//      document; "Edit Presets File" hands the file's path to the presets
//      file opener (the desktop's program, started with the path as its one
//      argument, never through a shell).
//
// A file that cannot be read (not XML, wrong root or DOCTYPE) is damaged:
// it is reported once for its state (StoreFiles.h), no menu is shown and the
// file is never written, since only a store that loaded can save. The saved
// file is UTF-8 with a declaration of version "1.0" alone, whatever encoding
// label the file carried before.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/base/SourceLanguageKind.h"
#include "foundation/core/Collections.h"
#include "foundation/text/Xml.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

inline constexpr const Char* kDialogPresetsFileName = u"DialogPresets.xml";
inline constexpr const Char* kDialogPresetsDocType = u"qo-dialog-presets";
inline constexpr const Char* kDialogPresetsRoot = u"presets";
inline constexpr const Char* kPresetTargetElement = u"preset-target";
inline constexpr const Char* kPresetElement = u"preset";
inline constexpr const Char* kPresetDescription = u"description";
inline constexpr const Char* kDefaultDialogPresetsResource = u"DEFAULT_DIALOG_PRESETS";
inline constexpr const Char* kUnnamedPreset = u"\u00ABunnamed preset\u00BB";
inline constexpr const Char* kInvalidPresetsFile = u"\"%s\" is not a valid presets file";
inline constexpr const Char* kNoPresetRoot = u"No preset root element found";
inline constexpr const Char* kNewPresetCaption = u"New preset";
inline constexpr const Char* kNewPresetPrompt = u"&Name";
inline constexpr const Char* kNewPresetDefault = u"new";
inline constexpr const Char* kCreatePresetCaption = u"Create preset...";
inline constexpr const Char* kEditPresetsFileCaption = u"Edit Presets File";
inline constexpr const Char* kPresetAttributesHint = u"@Attributes|";
inline constexpr const Char* kCreatePresetHint = u"@Create Preset|Create new preset using the current settings.";
inline constexpr const Char* kEditPresetsFileHint = u"@View presets file|Open presets file in notepad for editing";
inline constexpr const Char* kCannotOpenPresetsFile = u"Unable to open %s";

// The default file, byte for byte.
extern const char kDefaultDialogPresets[];

// What a dialog lends the presets menu for one click.
class IDialogPresetTarget {
 public:
  virtual ~IDialogPresetTarget() = default;
  // Applies a preset's attributes to the dialog's fields (unknown keys are
  // ignored).
  virtual void ApplyPreset(const TDictionary& attributes) = 0;
  // Adds the dialog's current values to attributes.
  virtual void StorePreset(TDictionary& attributes) = 0;
  virtual TSourceLanguageKind GetLanguage() = 0;
  // The control under which the menu opens; nullptr opens it at the mouse.
  virtual TControl* GetAnchorControl() = 0;
  // "method-dialog", "property-dialog" ...
  virtual String GetTargetType() = 0;
};

// "pascal" for Pascal, "C#" for C#, "" otherwise; and back (ignoring case).
String PresetLanguageName(TSourceLanguageKind language);
TSourceLanguageKind PresetLanguageFromName(StringView name);

// One document with the presets file's content.
class TDialogPresetStore {
 public:
  // Loads fileName (see the header): EQoToolsException ""%s" is not a valid
  // presets file" for a wrong root or DOCTYPE, the reader's and the file
  // layer's errors otherwise.
  explicit TDialogPresetStore(String fileName);

  const String& FileName() const { return fileName_; }
  TXMLDocument& Document() { return document_; }
  // The root element, nullptr when there is none.
  TXMLElement* Root() const { return document_.GetRootElement(); }
  // The first "preset-target" of the root for the type and language,
  // appended to the root when there is none (only in memory until Save).
  // EQoToolsException "No preset root element found" without a root.
  TXMLElement* TargetElement(const String& targetType, TSourceLanguageKind language);
  // Writes the whole document to the file (atomically).
  void Save() const;

 private:
  void Load();

  String fileName_;
  TXMLDocument document_;
};

// A menu item standing for one preset element.
class TDialogPresetMenuItem : public TMenuItem {
 public:
  using TMenuItem::TMenuItem;
  TXMLElement* Preset = nullptr;
};

// The presets menu for one target, for the time one menu is shown.
class TDialogPresetHandler {
 public:
  TDialogPresetHandler(std::shared_ptr<IDialogPresetTarget> target, String fileName);
  ~TDialogPresetHandler();
  TDialogPresetHandler(const TDialogPresetHandler&) = delete;
  TDialogPresetHandler& operator=(const TDialogPresetHandler&) = delete;

  // Loads the store, builds the menu, shows it and applies the chosen
  // preset. A damaged file is reported (once for its state) and no menu is
  // shown; false then.
  bool Execute();
  // The menu's items for the loaded store (step 2 of the header).
  void BuildMenu();
  // The "Create preset..." and "Edit Presets File" commands.
  void CreatePreset();
  void EditPresetsFile();

  TPopupMenu& Menu() { return *menu_; }
  TDialogPresetStore* Store() const { return store_.get(); }

 private:
  std::shared_ptr<IDialogPresetTarget> target_;
  String fileName_;
  std::unique_ptr<TPopupMenu> menu_;
  std::unique_ptr<TDialogPresetStore> store_;
  TXMLElement* chosen_ = nullptr;
};

// SharedDataDir + "DialogPresets.xml".
String DialogPresetsFileName();
// The presets menu for target over the shared presets file: what a dialog's
// "&Presets" button calls. Errors of "Create preset..." (saving) and of
// "Edit Presets File" ("Unable to open %s" when the opener cannot start)
// pass on to the button's click, which hands them to the application's
// exception handler.
void ShowDialogPresets(std::shared_ptr<IDialogPresetTarget> target);

// The opener of "Edit Presets File" (ShellOpen until another is installed).
TOpenFileHandlerSlot& DialogPresetsFileOpener();

// Registers the default file's resource (InitEntityEditors calls it).
void InitDialogPresets();

}  // namespace qor

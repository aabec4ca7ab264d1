/*
 * Keeps named sets of dialog values in an XML file and offers them in a popup menu. For each run
 * Execute loads a new store, builds the menu from the element matching the dialog's type and
 * language, and clicks the picked item; a preset's attributes then go to the target, which fills
 * the dialog. The menu items point straight into the store's document, so the store must live as
 * long as they are used. InitDialogPresets has to register the default resource before a store is
 * opened on a file that does not exist yet.
 */
#include "entityeditors/dialogs/DialogPresets.h"

#include <utility>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/InputQuery.h"

namespace qor {

// Becomes the presets file when there is none. It is read back from disk at once, so its root and
// document type must pass the checks in Load.
const char kDefaultDialogPresets[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
    "<!DOCTYPE qo-dialog-presets>\r\n"
    "<presets>\r\n"
    "\t<preset-target type=\"method-dialog\" language=\"pascal\">\r\n"
    "\t\t<preset description=\"TNotifyEvent handler\" parameters=\"Sender: TObject\" methodkind=\"procedure\" "
    "returntype=\"\"/>\r\n"
    "\t</preset-target>\r\n"
    "</presets>\r\n";

namespace {

// The dictionary as name=value lines, trimmed.
String AttributeLines(const TDictionary& attributes) { return Trim(attributes.GetText()); }

}  // namespace

String PresetLanguageName(TSourceLanguageKind language) {
  switch (language) {
    case TSourceLanguageKind::lanPascal: return u"pascal";
    case TSourceLanguageKind::lanCSharp: return u"C#";
    default: return String();
  }
}

// The inverse of PresetLanguageName for the two named languages, ignoring case. Other kinds are
// written as an empty string, which reads back as lanUndefined.
TSourceLanguageKind PresetLanguageFromName(StringView name) {
  if (AnsiSameText(name, u"pascal")) return TSourceLanguageKind::lanPascal;
  if (AnsiSameText(name, u"C#")) return TSourceLanguageKind::lanCSharp;
  return TSourceLanguageKind::lanUndefined;
}

// ---- TDialogPresetStore --------------------------------------------------------------

TDialogPresetStore::TDialogPresetStore(String fileName) : fileName_(std::move(fileName)) { Load(); }

void TDialogPresetStore::Load() {
  if (!FileExists(fileName_)) {
    try {
      WriteFileAtomic(fileName_, LoadResource(kDefaultDialogPresetsResource));
    } catch (const EAbort&) {
      throw;
    } catch (const std::exception& e) {
      if (TApplication* app = Application()) app->HandleException(e);
    }
  }
  document_.Clear();
  document_.SetName(kDialogPresetsDocType);
  // Parsed into a local document, so a file with the wrong root or document type never gets into
  // document_.
  TXMLDocument read;
  TXMLFiler::LoadXMLFile(fileName_, read);
  TXMLElement* root = read.GetRootElement();
  if (root == nullptr || !TXMLElement::IsElementNamed(root, kDialogPresetsRoot) ||
      !AnsiSameText(read.Name(), kDialogPresetsDocType)) {
    throw EQoToolsException(Format(kInvalidPresetsFile, {ExpandFileName(fileName_)}));
  }
  // Moves the checked root over before the local document goes out of scope.
  TXMLElement::SetXMLParent(root, &document_);
}

// Finds the element or adds it, so callers always get one. An added element exists only in memory
// until Save; merely opening the menu does not write it to the file. With duplicates in the file
// the first match is used.
TXMLElement* TDialogPresetStore::TargetElement(const String& targetType, TSourceLanguageKind language) {
  TXMLElement* root = Root();
  if (root == nullptr) throw EQoToolsException(kNoPresetRoot);
  for (int i = 0; i < root->GetChildCount(); ++i) {
    TXMLElement* child = root->GetChild(i);
    if (!TXMLElement::IsElementNamed(child, kPresetTargetElement)) continue;
    const TDictionary& a = child->Attributes();
    if (PresetLanguageFromName(a.GetValue(u"language")) == language && AnsiSameText(a.GetValue(u"type"), targetType))
      return child;
  }
  TXMLElement* element = root->AddElement(kPresetTargetElement);
  element->Attributes().AddIfValue(u"type", targetType);
  element->Attributes().AddIfValue(u"language", PresetLanguageName(language));
  return element;
}

void TDialogPresetStore::Save() const { TXMLFiler::SaveXMLFile(fileName_, document_); }

// ---- TDialogPresetHandler ------------------------------------------------------------

TDialogPresetHandler::TDialogPresetHandler(std::shared_ptr<IDialogPresetTarget> target, String fileName)
    : target_(std::move(target)), fileName_(std::move(fileName)), menu_(std::make_unique<TPopupMenu>(nullptr)) {
  menu_->SetName(u"DialogPresetsMenu");
}

TDialogPresetHandler::~TDialogPresetHandler() = default;

// False means only that the presets could not be loaded; a dismissed menu also gives true.
bool TDialogPresetHandler::Execute() {
  try {
    // Read anew on each run, so changes made to the file since the last one show up. Menu items
    // left from an earlier run point into the old document until BuildMenu replaces them.
    store_ = std::make_unique<TDialogPresetStore>(fileName_);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // A file that cannot be read is left as it is: no menu, no save.
    store_.reset();
    String message = e.Message();
    const String invalid = Format(kInvalidPresetsFile, {ExpandFileName(fileName_)});
    // Load's own exception already has exactly this text; the test keeps it from appearing twice.
    if (message != invalid) message = invalid + u"\r\n" + message;
    ReportDamagedStoreFile(fileName_, message);
    return false;
  }
  BuildMenu();
  TPoint at;
  if (TControl* anchor = target_->GetAnchorControl()) {
    at = anchor->ClientToScreen(TPoint{0, anchor->Height()});
    menu_->SetPopupComponent(anchor);
  } else if (TScreen* screen = Screen()) {
    at = screen->CursorPos();
  }
  // Cleared so that a preset from an earlier run is not applied again when the user picks one of
  // the two commands or nothing.
  chosen_ = nullptr;
  TMenuItem* item = menu_->Track(at.X, at.Y);
  if (TApplication* app = Application()) app->ProcessMessages();
  if (item == nullptr) return true;
  // For a preset this only records the choice in chosen_; for the other two items it runs the
  // whole command.
  item->Click();
  if (chosen_ != nullptr) target_->ApplyPreset(chosen_->Attributes());
  return true;
}

void TDialogPresetHandler::BuildMenu() {
  TMenuItem& items = menu_->Items();
  items.Clear();
  TXMLElement* target = store_->TargetElement(target_->GetTargetType(), target_->GetLanguage());
  for (int i = 0; i < target->GetChildCount(); ++i) {
    TXMLElement* preset = target->GetChild(i);
    if (!TXMLElement::IsElementNamed(preset, kPresetElement)) continue;
    auto* item = new TDialogPresetMenuItem(menu_.get());
    item->Preset = preset;
    const String description = preset->Attributes().GetValue(kPresetDescription);
    item->SetCaption(description.empty() ? String(kUnnamedPreset) : description);
    // The description is already the caption, so the hint leaves it out. It is removed from a
    // copy, because the stored attributes are what gets applied and saved.
    TDictionary others;
    others.Assign(preset->Attributes());
    while (others.Contains(kPresetDescription)) others.Remove(kPresetDescription);
    item->SetHint(kPresetAttributesHint + AttributeLines(others));
    item->OnClick = [this](TObject* sender) {
      if (auto* chosen = dynamic_cast<TDialogPresetMenuItem*>(sender)) chosen_ = chosen->Preset;
    };
    items.Add(item);
  }
  items.Add(new TSeparatorItem(menu_.get()));
  // A snapshot for the hint only; CreatePreset asks the target for its values again.
  TDictionary current;
  target_->StorePreset(current);
  auto* create = new TMenuItem(menu_.get());
  create->SetCaption(kCreatePresetCaption);
  create->SetHint(String(kCreatePresetHint) + u"\r\r" + AttributeLines(current));
  create->OnClick = [this](TObject*) { CreatePreset(); };
  items.Add(create);
  auto* edit = new TMenuItem(menu_.get());
  edit->SetCaption(kEditPresetsFileCaption);
  edit->SetHint(kEditPresetsFileHint);
  edit->OnClick = [this](TObject*) { EditPresetsFile(); };
  items.Add(edit);
}

void TDialogPresetHandler::CreatePreset() {
  String name = kNewPresetDefault;
  if (!InputQuery(kNewPresetCaption, kNewPresetPrompt, name)) return;
  // Needed when this is called without a loaded store. Loading can throw, and then nothing is
  // added.
  if (store_ == nullptr) store_ = std::make_unique<TDialogPresetStore>(fileName_);
  TXMLElement* target = store_->TargetElement(target_->GetTargetType(), target_->GetLanguage());
  // A new element is added each time, so a name already in use gives a second preset and replaces
  // nothing.
  TXMLElement* preset = target->AddElement(kPresetElement);
  preset->Attributes().AddIfValue(kPresetDescription, name);
  target_->StorePreset(preset->Attributes());
  // Writes the whole document, including a target element that TargetElement may just have added.
  store_->Save();
}

void TDialogPresetHandler::EditPresetsFile() {
  // An empty slot and an opener that returns false end in the same exception. The loaded store is
  // not refreshed here; edits are seen by the next Execute.
  const TOpenFileHandler open = DialogPresetsFileOpener().Get();
  const String path = ExpandFileName(fileName_);
  if (!open || !open(path)) throw EQoToolsException(Format(kCannotOpenPresetsFile, {path}));
}

// ---- the service ---------------------------------------------------------------------

String DialogPresetsFileName() { return AddBackslashIfNotEmpty(SharedDataDir()) + kDialogPresetsFileName; }

void ShowDialogPresets(std::shared_ptr<IDialogPresetTarget> target) {
  // The handler lives on the stack: menu, store and callbacks end with this call, which returns
  // only after the chosen action is done.
  TDialogPresetHandler handler(std::move(target), DialogPresetsFileName());
  handler.Execute();
}

TOpenFileHandlerSlot& DialogPresetsFileOpener() {
  // Made on the first call, so other code can set the opener during start-up whatever the order of
  // initialization.
  static TOpenFileHandlerSlot opener;
  return opener;
}

void InitDialogPresets() {
  // sizeof counts the terminating zero of the literal, which must not end up in the XML file.
  RegisterResource(kDefaultDialogPresetsResource,
                   std::string_view(kDefaultDialogPresets, sizeof(kDefaultDialogPresets) - 1));
}

}  // namespace qor

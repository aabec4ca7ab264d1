/*
 * Prepares the records that the module editor's dialogs edit and passes each to the dialog
 * installed in ModuleEditorHooks. The hook is looked up on every call, so a dialog installed later
 * is used from the next call on. Local variable data is filled and shown in separate calls, while
 * field-to-property options are filled and shown in one.
 */
#include "editing/core/ModuleEditorData.h"

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "editing/core/ModuleEditorHooks.h"
#include "foundation/core/QoExceptions.h"

namespace qor {

namespace {

uint8_t LanguageId(TSourceLanguageKind language) { return language == TSourceLanguageKind::lanCSharp ? 2 : 1; }

}  // namespace

void InitLocalVarData(const String& name, TLocalVarData& data, TSourceLanguageKind language, uint8_t mode) {
  // Clears what a reused record still holds, such as Initializer or OccurrenceCount. name must not
  // refer to data.Name, which is emptied here before it is read.
  data = TLocalVarData();
  data.Name = name;
  data.Language = static_cast<uint8_t>(language);
  data.TypeName = DataTypeName(language, static_cast<TDataType>(0));
  data.Mode = mode;
}

bool EditLocalVarData(TLocalVarData& data) {
  const auto& dialog = ModuleEditorHooks().EditLocalVarData;
  // Tested first because calling an empty std::function throws std::bad_function_call.
  return dialog && dialog(data);
}

bool ExecuteRenameLocalDialog(TQorRenameLocalData& data) {
  const auto& dialog = ModuleEditorHooks().ExecuteRenameLocalDialog;
  return dialog && dialog(data);
}

bool InitFieldToPropertyOptions(TSourceLanguageKind language, TClassKind classKind, TFieldToPropertyOptions& options) {
  options = TFieldToPropertyOptions();
  // Keeps the raw enum value, whereas LanguageKind folds every language except C# into 1.
  options.LanguageId = static_cast<uint8_t>(language);
  options.LanguageKind = LanguageId(language);
  options.ClassKind = classKind;
  options.FieldVisibility = LanguagePreferences(DefaultLanguageKind(language)).StateFieldVisibility();
  options.PropertyVisibility = scPublic;
  // Without a source language or classifier, both visibilities stay as set above.
  if (TSourceLanguage* source = GetSourceLanguage(DefaultLanguageKind(language))) {
    if (const std::shared_ptr<TClassifierKind> classifier = source->GetClassifier(classKind)) {
      options.FieldVisibility = classifier->AdjustVisibility(options.FieldVisibility);
      options.PropertyVisibility = classifier->AdjustVisibility(options.PropertyVisibility);
    }
  }
  return EditFieldToPropertyOptions(options);
}

bool EditFieldToPropertyOptions(TFieldToPropertyOptions& options) {
  const auto& dialog = ModuleEditorHooks().EditFieldToPropertyOptions;
  if (!dialog) throw EQoToolsException(kFieldToPropertyDialogNotAvailable);
  return dialog(options);
}

TPastePrototypeSettings& DefaultPastePrototypeSettings() {
  // An object of the library's static storage, not of the heap: unloading
  // the add-in destroys it and leaves nothing behind.
  static TPastePrototypeSettings settings(false);
  // Runs once, after settings is constructed; the comma expression yields true. A caller's later
  // change to the flag therefore persists for everyone sharing the object.
  [[maybe_unused]] static const bool initialized = (settings.SetFourthFlag(true), true);
  return settings;
}

TPastePrototypeSettings* DefaultPasteSettings(TPastePrototypeSettings* settings) {
  return settings != nullptr ? settings : &DefaultPastePrototypeSettings();
}

}  // namespace qor

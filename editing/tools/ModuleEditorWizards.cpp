/*
 * Keeps the list of registered wizard classes and runs one of them on an editor. A run by name
 * looks the class up and passes it to RunWizard, which checks the language, flushes pending edits
 * and executes a fresh instance. The list holds bare addresses, so a class has to outlive its
 * registration.
 */
#include "editing/tools/ModuleEditorWizards.h"

#include <algorithm>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The function-local static is built on first use, so classes can register during static
// initialization, whatever the order of the source files.
std::vector<const TModuleEditorWizardClass*>& Wizards() {
  static std::vector<const TModuleEditorWizardClass*> wizards;
  return wizards;
}

// The language id of the model: its language object's kind.
TSourceLanguageKind ModelLanguage(const TModuleEditor& editor) {
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) return TSourceLanguageKind::lanUndefined;
  if (const TSourceLanguage* language = module->GetLanguage()) return language->LanguageKind();
  return module->GetLanguageKind();
}

}  // namespace

TSourceLanguage* TModuleEditorTool::LanguageObject() const {
  TModuleItem* module = editor_->GetModuleItem();
  return module != nullptr ? module->GetLanguage() : nullptr;
}

void RegisterModuleEditorWizard(const TModuleEditorWizardClass& wizardClass) {
  auto& wizards = Wizards();
  // Duplicates are recognized by address, not by name. Of two classes with the same name, the
  // lookup finds the one registered first.
  if (std::find(wizards.begin(), wizards.end(), &wizardClass) == wizards.end()) wizards.push_back(&wizardClass);
}

// Removing a class shifts the ones behind it, so an index from FindModuleEditorWizard holds only
// until the next removal.
void UnregisterModuleEditorWizard(const TModuleEditorWizardClass& wizardClass) { std::erase(Wizards(), &wizardClass); }

bool FindModuleEditorWizard(const String& className, int& index) {
  const auto& wizards = Wizards();
  for (size_t i = 0; i < wizards.size(); ++i) {
    if (SameText(wizards[i]->ClassName, className)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

const TModuleEditorWizardClass* FindModuleEditorWizardClass(const String& className) {
  int index = 0;
  return FindModuleEditorWizard(className, index) ? Wizards()[static_cast<size_t>(index)] : nullptr;
}

int ModuleEditorWizardCount() { return static_cast<int>(Wizards().size()); }

void RunWizardByName(TModuleEditor& editor, const String& className) {
  if (const TModuleEditorWizardClass* wizardClass = FindModuleEditorWizardClass(className))
    RunWizard(editor, *wizardClass);
}

void RunWizard(TModuleEditor& editor, const TModuleEditorWizardClass& wizardClass) {
  // A set of 2 accepts only the language with id 1: id 2 gives the bit 4, and 2 & 4 is 0.
  if ((wizardClass.SupportedLanguages & LanguageBit(ModelLanguage(editor))) == 0)
    throw EQoToolsException(Format(kWizardLanguageNotSupported, {wizardClass.ClassName}));
  if (TEditSynchronizer* synchronizer = editor.Synchronizer()) synchronizer->Flush();
  // Calling an empty std::function would throw, so a class without a factory runs nothing.
  if (!wizardClass.Create) return;
  const std::unique_ptr<TModuleEditorWizard> wizard = wizardClass.Create(editor);
  if (wizard) wizard->Execute();
}

}  // namespace qor

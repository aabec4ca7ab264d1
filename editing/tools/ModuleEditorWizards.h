// Tools and wizards of the module editors.
//
// A tool carries out one operation on one module editor and reaches the
// editor's primitives under short names. A wizard is a whole-module tool
// whose class registers by name; commands run it by name (RunWizardByName
// of TModuleEditor), and each wizard class declares the source languages it
// supports as bits of language ids (bit 1 Pascal, bit 2 C#, 7 every one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "editing/core/ModuleEditor.h"
#include "editing/core/TextRangeEdits.h"

namespace qor {

class TRegistry;
class TSourceLanguage;

inline constexpr const Char* kWizardLanguageNotSupported = u"Wizard %s does not support this source language";

// The texts of both languages' explaining-variable refactorings.
inline constexpr const Char* kNoTextSelectedToExtract = u"No text selected to extract";
inline constexpr const Char* kExpressionBeforeInitLine =
    u"Selected expression also occurs before determined variable initializaton line.\rContinue anyway?";
inline constexpr const Char* kSkippedAssignmentsInfo =
    u"Skipped cases (%d) where the selected expression is assigned to, to avoid changing semantics";

// The bit of a language id in a set of supported languages.
constexpr uint32_t LanguageBit(TSourceLanguageKind language) { return uint32_t{1} << static_cast<unsigned>(language); }
inline constexpr uint32_t kAllLanguages = 7;

class TModuleEditorTool : public TObject {
 public:
  explicit TModuleEditorTool(TModuleEditor& editor) : editor_(&editor) {}

  TModuleEditor& Editor() const { return *editor_; }

  TStrings* BeginEdit(bool readOnly = false) { return editor_->BeginEdit(readOnly, false); }
  TStrings* EndEdit() { return editor_->EndEdit(); }
  int* AddLineMarker(int line) { return editor_->LineMarkers().Add(line); }
  void RemoveLineMarker(int* cell) { editor_->LineMarkers().Remove(cell); }
  void DeleteTextRange(TCodeItem* item, const TTextRange& range, bool reindent) {
    qor::DeleteTextRange(*editor_, item, range, reindent);
  }
  String GetLine(int index) const { return editor_->GetLine(index); }
  TEditorInterface* EditorInterface() const { return editor_->EditorInterface(); }
  TStringList& Buffer() { return editor_->Buffer(); }
  TSourceLanguageKind Language() const { return editor_->Language(); }
  // The model's language object (nullptr without a model).
  TSourceLanguage* LanguageObject() const;
  TModuleItem* ModuleItem() const { return editor_->GetModuleItem(); }
  TModuleEditorOptions& Options() const { return editor_->Options(); }
  TEditSynchronizer* Synchronizer() const { return editor_->Synchronizer(); }
  // The buffer inserted at index, leading white space converted.
  void InsertBuffer(TCodeItem* item, int index) { editor_->InsertBuffer(item, index, true); }
  bool IsBlankLine(int index) const { return editor_->IsBlankLine(index); }
  void ReplaceLines(TCodeItem* item, int index, bool reindent, int count) {
    editor_->ReplaceLines(item, index, reindent, count);
  }
  int GetLineIndent(int line) const { return qor::GetLineIndent(*editor_, line); }
  int GetItemIndent(const TCodeItem& item) const { return qor::GetItemIndent(*editor_, item); }

 private:
  TModuleEditor* editor_;
};

class TModuleEditorWizard : public TModuleEditorTool {
 public:
  using TModuleEditorTool::TModuleEditorTool;

  // A wizard with settings reads (writes) them from the open registry key.
  virtual void LoadSettings(TRegistry&) {}
  virtual void SaveSettings(TRegistry&) {}
  virtual void Execute() {}
};

// A wizard class: its name, the languages it supports and how an instance
// is made. The registry and the runs refer to it by address.
struct TModuleEditorWizardClass {
  String ClassName;
  uint32_t SupportedLanguages = 0;
  std::function<std::unique_ptr<TModuleEditorWizard>(TModuleEditor& editor)> Create;
};

// The class of a wizard type T that names itself with T::kClassName and its
// languages with T::kSupportedLanguages (0 when it declares none).
template <class T>
const TModuleEditorWizardClass& WizardClassOf() {
  static const TModuleEditorWizardClass info = [] {
    TModuleEditorWizardClass c;
    c.ClassName = T::kClassName;
    if constexpr (requires { T::kSupportedLanguages; }) c.SupportedLanguages = T::kSupportedLanguages;
    c.Create = [](TModuleEditor& editor) -> std::unique_ptr<TModuleEditorWizard> {
      return std::make_unique<T>(editor);
    };
    return c;
  }();
  return info;
}

// ---- the registry (main thread)
// Adds a class unless it is listed.
void RegisterModuleEditorWizard(const TModuleEditorWizardClass& wizardClass);
void UnregisterModuleEditorWizard(const TModuleEditorWizardClass& wizardClass);
// Class names compare ignoring case.
bool FindModuleEditorWizard(const String& className, int& index);
const TModuleEditorWizardClass* FindModuleEditorWizardClass(const String& className);
int ModuleEditorWizardCount();

// ---- running
// Nothing for an unknown name.
void RunWizardByName(TModuleEditor& editor, const String& className);
// EQoToolsException kWizardLanguageNotSupported when the model's language is
// not among the class's, before anything is flushed; then Flush of the
// synchronizer, and a wizard made on the editor is executed and freed (also
// when Execute raises).
void RunWizard(TModuleEditor& editor, const TModuleEditorWizardClass& wizardClass);

}  // namespace qor

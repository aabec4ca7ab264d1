// The data objects the module editor's entity commands hand to their
// dialogs. Each is a TEditable (foundation/forms/Editable.h) whose editor id
// selects the dialog registered for it; until a dialog unit registers one,
// Edit shows the default editor's notice and answers true.
#pragma once

#include <cstdint>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TCodeItem;

inline constexpr uint16_t kParamWizardEditorId = 900;
inline constexpr uint16_t kRenameScopeEditorId = 901;
inline constexpr uint16_t kPastePrototypeEditorId = 903;

// The parameter wizard of one routine.
class TParamWizardData : public TEditable {
  QOR_PERSISTENT_CLASS(TParamWizardData)

 public:
  // Mode 1: detect the parameters from the selected code; 2: propose the
  // selected text as a parameter.
  static constexpr uint8_t kModeDetect = 1;
  static constexpr uint8_t kModePropose = 2;

  TParamWizardData(const String& paramsText, TSourceLanguageKind language)
      : Language(language), ParamsText(paramsText) {}
  uint16_t EditorId() const override { return kParamWizardEditorId; }

  // old name=new name.
  TStringList Renames;
  TSourceLanguageKind Language;
  String ProposedName;
  String ProposedType;
  uint8_t Mode = 0;
  String ParamsText;
  bool NameProposed = false;
};

enum TPascalMemberRenameScope : uint8_t { mrsNone, mrsClass, mrsModule };

// The scope of a member rename.
class TRenameScopeData : public TEditable {
  QOR_PERSISTENT_CLASS(TRenameScopeData)

 public:
  TRenameScopeData(TCodeItemKind memberKind, TPascalMemberRenameScope renameScope, const String& baseClass,
                   const String& newName, const String& formerName)
      : BaseClass(baseClass),
        FormerName(formerName),
        MemberKind(memberKind),
        NewName(newName),
        RenameScope(renameScope) {}
  uint16_t EditorId() const override { return kRenameScopeEditorId; }

  String BaseClass;
  String FormerName;
  bool IncludeProlog = false;
  TCodeItemKind MemberKind;
  String NewName;
  bool PlainText = false;
  TPascalMemberRenameScope RenameScope;
};

// The settings of a prototype paste, read by the paste operations of the
// language editors. The Pascal editors use a subclass that answers the two
// queries itself.
class TPastePrototypeSettings : public TEditable {
  QOR_PERSISTENT_CLASS(TPastePrototypeSettings)

 public:
  explicit TPastePrototypeSettings(bool firstFlag) : firstFlag_(firstFlag) {}
  uint16_t EditorId() const override { return kPastePrototypeEditorId; }

  bool FirstFlag() const { return firstFlag_; }
  virtual bool SecondFlag() const { return false; }
  virtual bool ThirdFlag() const { return false; }
  bool FourthFlag() const { return fourthFlag_; }
  void SetFourthFlag(bool on) { fourthFlag_ = on; }

  // What the paste dialog asks: the target's language (set by the caller),
  // the option bits below and the visibility of the pasted members (an
  // ordinal of TVisibility, 0 unless kChangeVisibility).
  static constexpr uint8_t kChangeVisibility = 1;
  static constexpr uint8_t kClearImplementation = 2;
  static constexpr uint8_t kAddInheritedCall = 4;
  static constexpr uint8_t kVirtualToOverride = 8;
  static constexpr uint8_t kPropertiesOverride = 16;
  TSourceLanguageKind Language = TSourceLanguageKind::lanPascal;
  uint8_t Options = 0;
  uint8_t Visibility = 0;

 private:
  bool firstFlag_;
  bool fourthFlag_ = false;
};

// The data of the creational wizard over a class and the designer; the
// wizard subsystem derives the real one, and ApplyCreationalCode of the
// language editors reads it.
class TCreationalWizardData : public TEditable {
  QOR_PERSISTENT_CLASS(TCreationalWizardData)
};

// The record of the local variable dialog.
struct TLocalVarData {
  // Options.
  static constexpr uint8_t kFocusType = 1;           // focus the type when a name is given
  static constexpr uint8_t kWithInitializer = 2;     // the initializer may be entered
  static constexpr uint8_t kExplainingVariable = 4;  // offer replacing all occurrences

  String Name;
  String TypeName;
  uint8_t Language = 0;  // language id: 1 Pascal, 2 C#
  uint8_t Mode = 0;      // 0 add, 1 edit, 2 add an explaining variable
  uint8_t Options = 0;
  String Initializer;
  int OccurrenceCount = 0;
  bool ReplaceAll = false;
};

// Name, the language, the language's name of the first data type (for
// Pascal "Integer") as the type, the mode; everything else cleared.
void InitLocalVarData(const String& name, TLocalVarData& data, TSourceLanguageKind language, uint8_t mode);
// The local variable dialog (the hook EditLocalVarData of
// ModuleEditorHooks.h); false without it.
bool EditLocalVarData(TLocalVarData& data);

// The request of the "Rename in Scope" dialog: the entity and its name,
// the scopes offered (routines, classes, the module, and a selection scope
// when the selection asks for one). On OK the dialog writes back NewName,
// the chosen scope (ScopeItem, or SelectionScopeChosen), IncludeProlog and
// PlainText.
struct TQorRenameLocalData {
  TCodeItem* Item = nullptr;
  String FormerName;
  String NewName;
  std::vector<TCodeItem*> Scopes;  // innermost first, the module last
  TCodeItem* ScopeItem = nullptr;  // preset: the default scope
  bool HasSelectionScope = false;
  TRect SelectionRange{};  // 0-based lines, 0-based columns
  TStringList SelectionIdentifiers;
  bool SelectionScopeChosen = false;
  bool IncludeProlog = false;
  bool PlainText = false;
};
// The dialog (the hook ExecuteRenameLocalDialog of ModuleEditorHooks.h);
// false without it.
bool ExecuteRenameLocalDialog(TQorRenameLocalData& data);

// The record of the field-to-property options dialog: the dialog answers
// the accesses of the new properties and whether a renamed field is
// replaced in the method implementations.
struct TFieldToPropertyOptions {
  uint8_t LanguageId = 0;
  uint8_t LanguageKind = 0;  // 2 for C#, else 1
  TRWAccessEx ReadAccess = rwNone;
  TRWAccessEx WriteAccess = rwNone;
  bool IntelliReplaceField = false;
  TClassKind ClassKind = clUndefined;
  TVisibility FieldVisibility = scPrivate;
  TVisibility PropertyVisibility = scPublic;
};

// What Convert to Property says while no options dialog is installed.
inline constexpr const Char* kFieldToPropertyDialogNotAvailable = u"Convert to Property is not available yet";

// Fills options for a classifier kind of a language: the state-field
// visibility of the language's preferences and the public visibility, each
// as the classifier admits it. Answers the hook EditFieldToPropertyOptions
// (false on Cancel); without it EQoToolsException
// kFieldToPropertyDialogNotAvailable, so that the conversion stops instead of
// going on with options nobody confirmed.
[[nodiscard]] bool InitFieldToPropertyOptions(TSourceLanguageKind language, TClassKind classKind,
                                              TFieldToPropertyOptions& options);
[[nodiscard]] bool EditFieldToPropertyOptions(TFieldToPropertyOptions& options);

// The shared default settings (the fourth flag set), made on first use and
// kept for the process.
TPastePrototypeSettings& DefaultPastePrototypeSettings();
// settings, or the shared default when it is nullptr.
TPastePrototypeSettings* DefaultPasteSettings(TPastePrototypeSettings* settings);

}  // namespace qor

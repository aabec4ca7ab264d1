// The "Convert Field(s) to Property" options dialog: the read and write
// access of the new properties, the visibilities of property and field, and
// whether a renamed field is replaced in the method implementations. It
// edits a TFieldToPropertyOptions (editing/core/ModuleEditorData.h) and
// answers the module editors' hook EditFieldToPropertyOptions.
//
// Remembered defaults, per language: Pascal read and write rwField, C# read
// and write rwMethod, IntelliReplace false; the form state's custom lines
// "pascal-read", "pascal-write", "csharp-read", "csharp-write" (the names
// "rwNone", "rwField", "rwMethod", "rwCustom"; a missing or unknown name
// keeps the default) and "IntelliReplaceField" (a flag, true when missing)
// override them when the form is made.
//
// Opening: both visibility combos list the visibilities of the record's
// class kind in its language and show the record's visibilities. Pascal
// enables the Field radios, C# disables them; the language's remembered
// accesses are checked (None for rwNone and rwCustom). ReadNoneRadio is
// always disabled. IntelliReplaceRenamedFieldBox shows the remembered flag.
//
// Closing (OK or Cancel) stores the bounds and all five defaults: with
// "Make default" checked the current language's accesses and the box
// become the defaults, else the remembered ones stay; the other language
// keeps its own. After the dialog, whatever the answer, the record holds
// the dialog's accesses (rwField, rwMethod, else rwNone), the box and both
// visibilities; the answer is true for OK.
//
// Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorData.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kFieldToPropertyFormName = u"FieldToPropertyOptionsForm";
inline constexpr const Char* kFieldToPropertyCaption = u"Convert Field(s) to Property";
inline constexpr const Char* kMakeDefaultHint =
    u"@Make default|If enabled, the current selected option will be made\\N\\Lthe default next time this command is "
    u"invoked.";
inline constexpr const Char* kIntelliReplaceFieldHint =
    u"@Intelli Replace renamed Field(s)|If enabled and the field is renamed, IntelliReplace in method\\N\\L"
    u"implementations will be invoked. As a result, existing code will \\N\\Lstill refer to the field rather than to "
    u"the new property.";
inline constexpr const Char* kFieldVisibilityHint =
    u"@Field visibility|The default field visibility is taken from the state field visibility\\N\\Lsetting at %s.";
inline constexpr const Char* kStateFieldVisibilityPlace = u"Qor | Properties | [Language] | New Entities";

class TFieldToPropertyOptionsForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TFieldToPropertyOptionsForm)

 public:
  explicit TFieldToPropertyOptionsForm(TComponent* owner);

  // Shows the dialog for options (see the header); true after OK.
  [[nodiscard]] bool Execute(TFieldToPropertyOptions& options);

  TRadioButton* ReadRadio(TRWAccessEx access) const;
  TRadioButton* WriteRadio(TRWAccessEx access) const;
  TVisibilityCombo* PropVisibilitySelector() const { return propVisibility_; }
  TVisibilityCombo* FieldVisibilitySelector() const { return fieldVisibility_; }
  TCheckBox* IntelliReplaceBox() const { return intelliReplaceBox_; }
  TCheckBox* DefaultBox() const { return defaultBox_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ApplyCustomState(const TStrings& state) override;
  void CollectCustomState(TStrings& state) const override;

 private:
  TRWAccessEx ReadAccess() const;
  TRWAccessEx WriteAccess() const;
  bool CSharp() const { return csharp_; }

  TRWAccessEx pascalRead_ = rwField;
  TRWAccessEx pascalWrite_ = rwField;
  TRWAccessEx csharpRead_ = rwMethod;
  TRWAccessEx csharpWrite_ = rwMethod;
  bool intelliReplace_ = false;
  bool csharp_ = false;

  TRadioButton* readRadios_[3];
  TRadioButton* writeRadios_[3];
  TVisibilityCombo* propVisibility_;
  TVisibilityCombo* fieldVisibility_;
  TCheckBox* intelliReplaceBox_;
  TCheckBox* defaultBox_;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

// The hook: the dialog made for the call (see the header).
[[nodiscard]] bool ShowFieldToPropertyOptions(TFieldToPropertyOptions& options);

}  // namespace qor

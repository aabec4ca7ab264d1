// The "Types Presets" dialog: the user edits a language's preset list, one
// type name a line.
//
// ExecuteTypePresetsDialog shows the dialog on a copy of presets (the memo
// "Memo"; "LanguageLbl" shows "Language: %s", "CountLbl" "%d types", the
// count of the memo's lines without a trailing empty one, updated on every
// change); "DefaultsBtn" puts the language's defaults into the memo. OK
// ("OKBtn") first normalises the memo's lines (TTypePresets::
// NormalizePresets), then they are copied into presets; Cancel
// ("CancelBtn") changes nothing. The dialog restores its stored position
// and size from the form state store and stores them when it closes.
#pragma once

#include "codemodel/base/SourceLanguageKind.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kTypesPresetsCaption = u"Types Presets";
inline constexpr const Char* kLanguageLabelFormat = u"Language: %s";
inline constexpr const Char* kTypeCountFormat = u"%d types";

class TQoTypePresetsForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQoTypePresetsForm)

 public:
  explicit TQoTypePresetsForm(TComponent* owner);

  TMemo* Memo() const { return memo_; }
  TLabel* LanguageLabel() const { return languageLbl_; }
  TLabel* CountLabel() const { return countLbl_; }
  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind language);
  void UpdateCount();
  void LoadDefaults();
  bool CloseQuery() override;

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;

 private:
  TMemo* memo_;
  TLabel* languageLbl_;
  TLabel* countLbl_;
  TButton* okBtn_;
  TButton* cancelBtn_;
  TButton* defaultsBtn_;
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
};

// True after OK, when presets holds the edited lines.
[[nodiscard]] bool ExecuteTypePresetsDialog(TStrings& presets, TSourceLanguageKind language);

}  // namespace qor

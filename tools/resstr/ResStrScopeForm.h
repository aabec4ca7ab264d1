// The convert dialog of one literal (or selected text): its identifier and
// where its declaration goes.
//
// Caption "Convert to resourcestring" or "Convert to const" by the section
// type; the label of the text box "&String" (token kind 4), "&Number" (6)
// or "E&xpression". The scope radios "&Module Interface" (InterfaceRadio),
// "Module Im&plementation" (ImplementationRadio), "&Local" (LocalRadio) and
// "&External File" (FileRadio) are enabled by bits 0 to 3 of AllowedScopes,
// the browse button with the last; the checked one is
// ConstrainScope(Scope, AllowedScopes). The file box (FileCombo, history
// "ResStrExternalFile") is enabled only while "&External File" is checked.
//
// OK: the identifier must be a valid Pascal identifier (kInvalidIdentifier)
// and, with "&External File", the file must exist (kFileNotFound); the
// dialog stays open otherwise. Then the file goes into the box's history
// and Ident, Scope and FileName are copied back.
//
// The browse button needs a file dialog this system does not have yet: it
// says so and changes nothing.
#pragma once

#include "foundation/controls/HistoryCombos.h"
#include "foundation/forms/FormEx.h"
#include "platform/ui/controls/StdCtrls.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {

inline constexpr const Char* kConvertToResourceString = u"Convert to resourcestring";
inline constexpr const Char* kConvertToConst = u"Convert to const";
inline constexpr const Char* kFileNotFound = u"File \"%s\" not found";
inline constexpr const Char* kResStrFileDialogNotAvailable = u"The file dialog is not available yet.";
inline constexpr const Char* kResStrExternalFileHistory = u"ResStrExternalFile";

class TQoResStrScopeForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQoResStrScopeForm)

 public:
  explicit TQoResStrScopeForm(TComponent* owner);

  void LoadData(const TResStrScopeData& data);
  void StoreData(TResStrScopeData& data) const;
  bool CloseQuery() override;

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;

 private:
  void ScopeChanged();

  TLabel* textLabel_ = nullptr;
  TEdit* text_ = nullptr;
  TEdit* ident_ = nullptr;
  TRadioButton* radios_[4] = {};
  THistoryCombo* file_ = nullptr;
  TButton* browse_ = nullptr;
};

// Shows the dialog on data; true with data updated on OK.
[[nodiscard]] bool ShowConvertDialog(TResStrScopeData& data);

}  // namespace qor

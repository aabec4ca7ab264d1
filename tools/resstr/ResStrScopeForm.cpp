/*
 * Runs a modal dialog that takes the identifier, the target scope and, for an external file, the
 * file name of one string conversion. ShowConvertDialog drives it in a fixed order: LoadData fills
 * the controls, ShowModal runs, and StoreData copies back only after mrOk. CloseQuery stands
 * between the last two and throws on bad input, so StoreData reads values that have passed its
 * checks. The window bounds are kept between uses in the form state store.
 */
#include "tools/resstr/ResStrScopeForm.h"

#include <memory>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tools/resstr/ConvertStringsRules.h"

namespace qor {

namespace {

// The radios in the order of the scopes' bits.
constexpr const Char* kRadioNames[] = {u"InterfaceRadio", u"ImplementationRadio", u"LocalRadio", u"FileRadio"};
// Must stay in step with kRadioNames: one index picks the name, the caption, the radio and the bit
// of AllowedScopes.
constexpr const Char* kRadioCaptions[] = {u"&Module Interface", u"Module Im&plementation", u"&Local",
                                          u"&External File"};

}  // namespace

TQoResStrScopeForm::TQoResStrScopeForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"ResStrScopeForm");
  SetCaption(kConvertToResourceString);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(360);
  SetClientHeight(232);
  textLabel_ = PlaceControl<TLabel>(this, u"TextLabel", 8, 8, 100, 13);
  text_ = PlaceControl<TEdit>(this, u"TextEdit", 8, 24, 344, 21);
  text_->SetReadOnly(true);
  textLabel_->SetFocusControl(text_);
  auto* identLabel = PlaceControl<TLabel>(this, u"IdentLabel", 8, 52, 100, 13);
  identLabel->SetCaption(u"&Identifier");
  ident_ = PlaceControl<TEdit>(this, u"IdentEdit", 8, 68, 344, 21);
  identLabel->SetFocusControl(ident_);
  // The rows come out at 100, 120, 140 and 160, which leaves 180 for the file box under the last
  // radio.
  for (int i = 0; i < 4; ++i) {
    radios_[i] = PlaceControl<TRadioButton>(this, kRadioNames[i], 8, 100 + i * 20, 200, 17);
    radios_[i]->SetCaption(kRadioCaptions[i]);
    radios_[i]->OnClick = [this](TObject*) { ScopeChanged(); };
  }
  file_ = PlaceControl<THistoryCombo>(this, u"FileCombo", 24, 180, 300, 21);
  file_->SetHistoryKey(kResStrExternalFileHistory);
  browse_ = PlaceControl<TButton>(this, u"BrowseBtn", 328, 180, 24, 21);
  browse_->SetCaption(u"...");
  browse_->OnClick = [](TObject*) { ShowMessage(kResStrFileDialogNotAvailable); };
  auto* ok = PlaceControl<TButton>(this, u"OKBtn", 196, 206, 75, 25);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 277, 206, 75, 25);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  SetActiveControl(ident_);
}

void TQoResStrScopeForm::LoadData(const TResStrScopeData& data) {
  SetCaption(data.SectionType == stConst ? kConvertToConst : kConvertToResourceString);
  textLabel_->SetCaption(data.TokenKind == 4 ? u"&String" : data.TokenKind == 6 ? u"&Number" : u"E&xpression");
  text_->SetText(data.Text);
  ident_->SetText(data.Ident);
  file_->LoadComboHistory();
  file_->SetText(data.FileName);
  // Bit i belongs to radio i: a mask of 9 (binary 1001) enables the module interface and the
  // external file only.
  for (int i = 0; i < 4; ++i) radios_[i]->SetEnabled((data.AllowedScopes & (1u << i)) != 0);
  browse_->SetEnabled(radios_[risFile]->Enabled());
  const TIdentifierScope scope = ConstrainScope(data.Scope, data.AllowedScopes);
  // A scope beyond risFile has no radio; the test keeps it from indexing past the array.
  if (scope <= risFile) radios_[scope]->SetChecked(true);
  // Brings the file box in line with the loaded scope without relying on a click.
  ScopeChanged();
}

// With no radio checked the scope falls back to the module implementation. The file name is copied
// whatever the scope.
void TQoResStrScopeForm::StoreData(TResStrScopeData& data) const {
  data.Ident = Trim(ident_->Text());
  if (radios_[risFile]->Checked()) {
    data.Scope = risFile;
  } else if (radios_[risLocal]->Checked()) {
    data.Scope = risLocal;
  } else if (radios_[risModuleInterface]->Checked()) {
    data.Scope = risModuleInterface;
  } else {
    data.Scope = risModuleImplementation;
  }
  data.FileName = file_->Text();
}

void TQoResStrScopeForm::ScopeChanged() { file_->SetEnabled(radios_[risFile]->Checked()); }

bool TQoResStrScopeForm::CloseQuery() {
  if (ModalResult() == mrOk) {
    // Trimmed just as in StoreData, so the name checked is the name stored.
    const String ident = Trim(ident_->Text());
    if (!IsValidResStrIdent(ident)) throw EQoToolsException(Format(kInvalidIdentifier, {ident}));
    if (radios_[risFile]->Checked()) {
      if (!FileExistsSilent(file_->Text())) throw EQoToolsException(Format(kFileNotFound, {file_->Text()}));
      // Reached only after both checks, so a refused file name does not enter the history.
      file_->SaveComboHistory();
    }
  }
  return TFormEx::CloseQuery();
}

void TQoResStrScopeForm::DoCreate() {
  // Only restored bounds switch the position mode; otherwise the centring set in the constructor
  // stays in force.
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  TFormEx::DoCreate();
}

void TQoResStrScopeForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this);
  TFormEx::DoClose(action);
}

bool ShowConvertDialog(TResStrScopeData& data) {
  std::unique_ptr<TQoResStrScopeForm> form(CreateForm<TQoResStrScopeForm>(nullptr));
  form->LoadData(data);
  if (form->ShowModal() != mrOk) return false;
  form->StoreData(data);
  return true;
}

}  // namespace qor

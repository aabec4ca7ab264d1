#include "entityeditors/small/PastePrototypeDialog.h"

#include <memory>

#include "codemodel/language/SourceLanguage.h"
#include "foundation/forms/FormEx.h"

namespace qor {

namespace {

// The object of "<unchanged>": no visibility's ordinal.
constexpr std::intptr_t kUnchangedMarker = 255;

}  // namespace

TQorPastePrototypeForm::TQorPastePrototypeForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kPastePrototypeFormName);
  SetCaption(kPastePrototypeCaption);
  SetClientWidth(260);
  SetClientHeight(170);
  auto* label = PlaceControl<TLabel>(this, u"VisibilityLabel", 8, 12, 60, 13);
  label->SetCaption(u"&Visibility");
  visibilityCombo_ = PlaceControl<TVisibilityCombo>(this, u"VisibilityCombo", 80, 8, 172, 21);
  label->SetFocusControl(visibilityCombo_);
  clearBox_ = PlaceControl<TCheckBox>(this, u"ClearImplementationBox", 8, 40, 244, 17);
  clearBox_->SetCaption(u"&Clear method implementation");
  inheritedBox_ = PlaceControl<TCheckBox>(this, u"AddInheritedBox", 8, 62, 244, 17);
  inheritedBox_->SetCaption(u"&Add inherited / base call");
  overrideBox_ = PlaceControl<TCheckBox>(this, u"OverrideBox", 8, 84, 244, 17);
  overrideBox_->SetCaption(u"&Make virtual methods override");
  propertyOverrideBox_ = PlaceControl<TCheckBox>(this, u"PropertyOverrideBox", 8, 106, 244, 17);
  propertyOverrideBox_->SetCaption(u"Make &properties override");
  PlaceOkCancelButtons(96, 136, okBtn_, cancelBtn_);
  inheritedBox_->OnClick = [this](TObject*) {
    if (inheritedBox_->Checked()) clearBox_->SetChecked(true);
  };
  clearBox_->OnClick = [this](TObject*) {
    if (!clearBox_->Checked()) inheritedBox_->SetChecked(false);
  };
}

void TQorPastePrototypeForm::LoadFromItem(TEditable& item) {
  const TPastePrototypeSettings& settings = CastEditable<TPastePrototypeSettings>(item);
  TSourceLanguage* language = GetSourceLanguage(DefaultLanguageKind(settings.Language));
  visibilityCombo_->SetLanguage(language);
  visibilityCombo_->SetEnabledVisibilities(language != nullptr ? language->GetVisibilities() : kAllVisibilities);
  visibilityCombo_->RebuildItems();
  visibilityCombo_->Items().InsertObject(0, kUnchangedVisibility, reinterpret_cast<TObject*>(kUnchangedMarker));
  visibilityCombo_->SetItemIndex(0);
  for (TCheckBox* box : {clearBox_, inheritedBox_, overrideBox_, propertyOverrideBox_}) box->SetChecked(false);
}

void TQorPastePrototypeForm::SaveToItem(TEditable& item) {
  TPastePrototypeSettings& settings = CastEditable<TPastePrototypeSettings>(item);
  const bool changed = visibilityCombo_->ItemIndex() > 0;
  uint8_t options = changed ? TPastePrototypeSettings::kChangeVisibility : 0;
  if (clearBox_->Checked()) options |= TPastePrototypeSettings::kClearImplementation;
  if (inheritedBox_->Checked()) options |= TPastePrototypeSettings::kAddInheritedCall;
  if (overrideBox_->Checked()) options |= TPastePrototypeSettings::kVirtualToOverride;
  if (propertyOverrideBox_->Checked()) options |= TPastePrototypeSettings::kPropertiesOverride;
  settings.Options = options;
  settings.Visibility = changed ? static_cast<uint8_t>(visibilityCombo_->GetVisibility()) : 0;
}

bool ExecutePastePrototypeDialog(TPastePrototypeSettings& settings) {
  std::unique_ptr<TQorPastePrototypeForm> form(CreateForm<TQorPastePrototypeForm>(nullptr));
  form->LoadItem(settings);
  return form->ExecuteItem();
}

}  // namespace qor

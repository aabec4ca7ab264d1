#include "entityeditors/small/FieldToPropertyDialog.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/small/RecordItem.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

using TFieldToPropertyItem = TRecordItem<TFieldToPropertyOptions>;

constexpr const Char* kAccessNames[] = {u"rwNone", u"rwField", u"rwMethod", u"rwCustom"};
constexpr const Char* kIntelliReplaceKey = u"IntelliReplaceField";
constexpr const Char* kPascalReadKey = u"pascal-read";
constexpr const Char* kPascalWriteKey = u"pascal-write";
constexpr const Char* kCSharpReadKey = u"csharp-read";
constexpr const Char* kCSharpWriteKey = u"csharp-write";

// The access named by key's value; fallback for a missing or unknown one.
TRWAccessEx AccessValue(const TStrings& state, const Char* key, TRWAccessEx fallback) {
  const int index = state.IndexOfName(key);
  if (index < 0) return fallback;
  const String value = Trim(state.ValueFromIndex(index));
  for (int i = 0; i < 4; ++i) {
    if (SameText(value, kAccessNames[i])) return static_cast<TRWAccessEx>(i);
  }
  return fallback;
}

String Line(const Char* key, TRWAccessEx access) { return String(key) + u"=" + kAccessNames[access]; }

void Check(TRadioButton* const radios[3], TRWAccessEx access) {
  // rwCustom has no radio of its own: it shows as None.
  const int index = access == rwField ? 1 : access == rwMethod ? 2 : 0;
  radios[index]->SetChecked(true);
}

TRWAccessEx Checked(TRadioButton* const radios[3]) {
  if (radios[1]->Checked()) return rwField;
  if (radios[2]->Checked()) return rwMethod;
  return rwNone;
}

}  // namespace

TFieldToPropertyOptionsForm::TFieldToPropertyOptionsForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kFieldToPropertyFormName);
  SetCaption(kFieldToPropertyCaption);
  SetClientWidth(330);
  SetClientHeight(250);
  auto* readGroup = PlaceControl<TGroupBox>(this, u"ReadGroup", 8, 8, 153, 84);
  readGroup->SetCaption(u"Read access");
  auto* writeGroup = PlaceControl<TGroupBox>(this, u"WriteGroup", 169, 8, 153, 84);
  writeGroup->SetCaption(u"Write access");
  const Char* names[] = {u"None", u"Field", u"Method"};
  for (int i = 0; i < 3; ++i) {
    readRadios_[i] =
        PlaceControl<TRadioButton>(readGroup, String(u"Read") + names[i] + u"Radio", 12, 18 + 20 * i, 130, 17);
    readRadios_[i]->SetCaption(names[i]);
    writeRadios_[i] =
        PlaceControl<TRadioButton>(writeGroup, String(u"Write") + names[i] + u"Radio", 12, 18 + 20 * i, 130, 17);
    writeRadios_[i]->SetCaption(names[i]);
  }
  readRadios_[0]->SetEnabled(false);
  auto* visibilityGroup = PlaceControl<TGroupBox>(this, u"VisibilityGroup", 8, 98, 314, 76);
  visibilityGroup->SetCaption(u"Visibility");
  auto* propLabel = PlaceControl<TLabel>(visibilityGroup, u"PropVisibilityLabel", 12, 22, 60, 13);
  propLabel->SetCaption(u"&Property");
  propVisibility_ = PlaceControl<TVisibilityCombo>(visibilityGroup, u"PropVisibilitySelector", 80, 18, 200, 21);
  propLabel->SetFocusControl(propVisibility_);
  auto* fieldLabel = PlaceControl<TLabel>(visibilityGroup, u"FieldVisibilityLabel", 12, 48, 60, 13);
  fieldLabel->SetCaption(u"&Field");
  fieldVisibility_ = PlaceControl<TVisibilityCombo>(visibilityGroup, u"FieldVisibilitySelector", 80, 44, 200, 21);
  fieldLabel->SetFocusControl(fieldVisibility_);
  auto* fieldHint = PlaceControl<TImage>(visibilityGroup, u"FieldVisibilityHint", 286, 46, 16, 16);
  fieldHint->SetHint(Format(kFieldVisibilityHint, {String(kStateFieldVisibilityPlace)}));
  fieldHint->SetShowHint(true);
  auto* irGroup = PlaceControl<TGroupBox>(this, u"IRGroup", 8, 180, 314, 40);
  irGroup->SetCaption(u"Options");
  intelliReplaceBox_ = PlaceControl<TCheckBox>(irGroup, u"IntelliReplaceRenamedFieldBox", 12, 16, 260, 17);
  intelliReplaceBox_->SetCaption(u"&Intelli Replace renamed Field(s)");
  auto* irHint = PlaceControl<TImage>(irGroup, u"IntelliReplaceHint", 286, 16, 16, 16);
  irHint->SetHint(kIntelliReplaceFieldHint);
  irHint->SetShowHint(true);
  defaultBox_ = PlaceControl<TCheckBox>(this, u"DefaultBox", 8, 228, 120, 17);
  defaultBox_->SetCaption(u"&Make default");
  auto* defaultHint = PlaceControl<TImage>(this, u"DefaultHint", 130, 228, 16, 16);
  defaultHint->SetHint(kMakeDefaultHint);
  defaultHint->SetShowHint(true);
  PlaceOkCancelButtons(166, 224, okBtn_, cancelBtn_);
  SetClientHeight(256);
}

TRadioButton* TFieldToPropertyOptionsForm::ReadRadio(TRWAccessEx access) const {
  return readRadios_[access == rwField ? 1 : access == rwMethod ? 2 : 0];
}

TRadioButton* TFieldToPropertyOptionsForm::WriteRadio(TRWAccessEx access) const {
  return writeRadios_[access == rwField ? 1 : access == rwMethod ? 2 : 0];
}

TRWAccessEx TFieldToPropertyOptionsForm::ReadAccess() const { return Checked(readRadios_); }
TRWAccessEx TFieldToPropertyOptionsForm::WriteAccess() const { return Checked(writeRadios_); }

void TFieldToPropertyOptionsForm::ApplyCustomState(const TStrings& state) {
  intelliReplace_ = CustomStateFlag(state, kIntelliReplaceKey);
  pascalRead_ = AccessValue(state, kPascalReadKey, rwField);
  pascalWrite_ = AccessValue(state, kPascalWriteKey, rwField);
  csharpRead_ = AccessValue(state, kCSharpReadKey, rwMethod);
  csharpWrite_ = AccessValue(state, kCSharpWriteKey, rwMethod);
  intelliReplaceBox_->SetChecked(intelliReplace_);
}

void TFieldToPropertyOptionsForm::CollectCustomState(TStrings& state) const {
  const bool store = defaultBox_->Checked();
  const TRWAccessEx read = ReadAccess();
  const TRWAccessEx write = WriteAccess();
  state.Add(String(kIntelliReplaceKey) + u"=" + StateFlag(store ? intelliReplaceBox_->Checked() : intelliReplace_));
  state.Add(Line(kPascalReadKey, store && !csharp_ ? read : pascalRead_));
  state.Add(Line(kPascalWriteKey, store && !csharp_ ? write : pascalWrite_));
  state.Add(Line(kCSharpReadKey, store && csharp_ ? read : csharpRead_));
  state.Add(Line(kCSharpWriteKey, store && csharp_ ? write : csharpWrite_));
}

void TFieldToPropertyOptionsForm::LoadFromItem(TEditable& item) {
  const TFieldToPropertyOptions& options = CastEditable<TFieldToPropertyItem>(item).Data();
  csharp_ = options.LanguageKind == 2;
  const TSourceLanguageKind languageKind = csharp_ ? TSourceLanguageKind::lanCSharp : TSourceLanguageKind::lanPascal;
  TSourceLanguage* language = GetSourceLanguage(languageKind);
  TVisibilities visibilities = kAllVisibilities;
  if (language != nullptr) {
    visibilities = language->GetVisibilities();
    if (const std::shared_ptr<TClassifierKind> classifier = language->GetClassifier(options.ClassKind))
      visibilities = classifier->GetVisibilities();
  }
  for (TVisibilityCombo* combo : {propVisibility_, fieldVisibility_}) {
    combo->SetLanguage(language);
    combo->SetEnabledVisibilities(visibilities);
  }
  propVisibility_->SetVisibility(options.PropertyVisibility);
  fieldVisibility_->SetVisibility(options.FieldVisibility);
  readRadios_[1]->SetEnabled(!csharp_);
  writeRadios_[1]->SetEnabled(!csharp_);
  Check(readRadios_, csharp_ ? csharpRead_ : pascalRead_);
  Check(writeRadios_, csharp_ ? csharpWrite_ : pascalWrite_);
  intelliReplaceBox_->SetChecked(intelliReplace_);
}

bool TFieldToPropertyOptionsForm::Execute(TFieldToPropertyOptions& options) {
  TFieldToPropertyItem item(options);
  LoadItem(item);
  const bool ok = ExecuteItem();
  options.ReadAccess = ReadAccess();
  options.WriteAccess = WriteAccess();
  options.IntelliReplaceField = intelliReplaceBox_->Checked();
  options.PropertyVisibility = propVisibility_->GetVisibility();
  options.FieldVisibility = fieldVisibility_->GetVisibility();
  return ok;
}

bool ShowFieldToPropertyOptions(TFieldToPropertyOptions& options) {
  std::unique_ptr<TFieldToPropertyOptionsForm> form(CreateForm<TFieldToPropertyOptionsForm>(nullptr));
  return form->Execute(options);
}

}  // namespace qor

/*
 * Holds the shared settings for recasing reserved words and the modal dialog that edits them. The
 * settings object and the form publish properties under the same names, and the editor moves
 * values between them by those names, first into the form and, after OK, back. Inside the form the
 * radio group's index is the style itself, and a change of it redraws the sample line.
 */
#include "wizards/texttools/ReservedWordStyle.h"

#include "foundation/stores/FormStateStore.h"
#include "foundation/stores/ObjectAccess.h"
#include "wizards/texttools/TextWizards.h"

namespace qor {

namespace {

// Same order as the enumerators: position 2 is rwsFirstCapital, whose value is 2.
constexpr StringView kStyleNames[] = {u"rwsLower", u"rwsUpper", u"rwsFirstCapital"};

// The one owner of the settings object. As a function-local static, the slot is ready whenever it
// is first asked for.
std::unique_ptr<TResWordFmtOptions>& OptionsSlot() {
  static std::unique_ptr<TResWordFmtOptions> options;
  return options;
}

}  // namespace

constinit const TTypeInfo TypeInfoTReservedWordStyle = EnumTypeInfo(u"TReservedWordStyle", kStyleNames);

// ---- options

const TClassInfo& TResWordFmtOptions::StaticClassInfo() {
  using T = TResWordFmtOptions;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TResWordFmtOptions", u"SampleWizards")
          .Boolean(u"DontAskMeAgain", &T::DontAskMeAgain, &T::SetDontAskMeAgain)
          .Default()
          .Enum(u"ReservedWordStyle", TypeInfoTReservedWordStyle, &T::ReservedWordStyle, &T::SetReservedWordStyle)
          .Default()
          .Build();
  return info;
}

TResWordFmtOptions& ResWordFmtOptions() {
  std::unique_ptr<TResWordFmtOptions>& slot = OptionsSlot();
  // After a reset the next call makes a new object with default values, so a reference must not be
  // kept across ResetResWordFmtOptions.
  if (!slot) slot = std::make_unique<TResWordFmtOptions>();
  return *slot;
}

void ResetResWordFmtOptions() { OptionsSlot().reset(); }

// ---- the dialog

TReservedWordStyleForm::TReservedWordStyleForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"ReservedWordStyleForm");
  SetCaption(kReservedWordStyleCaption);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(297);
  SetClientHeight(190);
  styles_ = PlaceControl<TRadioGroup>(this, u"StyleGroup", 8, 8, 281, 89);
  styles_->SetCaption(u"Reserved Word Style");
  // The items must follow the order of TReservedWordStyle, as their index is cast to it.
  styles_->Items().Add(u"&Lower case");
  styles_->Items().Add(u"&Upper case");
  styles_->Items().Add(u"&First letter upper case");
  styles_->SetItemIndex(0);
  // UpdateSample writes through sample_, which is created just below, so nothing before that point
  // may trigger this handler.
  styles_->OnClick = [this](TObject*) { UpdateSample(); };
  sample_ = PlaceControl<TEdit>(this, u"SampleEdit", 8, 104, 281, 21);
  sample_->SetReadOnly(true);
  dontAsk_ = PlaceControl<TCheckBox>(this, u"DontAskCheck", 8, 132, 281, 17);
  dontAsk_->SetCaption(u"&Don't ask me again");
  auto* ok = PlaceControl<TButton>(this, u"OKBtn", 133, 157, 75, 25);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 214, 157, 75, 25);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  SetActiveControl(styles_);
  UpdateSample();
}

const TClassInfo& TReservedWordStyleForm::StaticClassInfo() {
  using T = TReservedWordStyleForm;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TReservedWordStyleForm", u"ResWordStyleFrm")
          .Boolean(u"DontAskMeAgain", &T::DontAskMeAgain, &T::SetDontAskMeAgain)
          .Enum(u"ReservedWordStyle", TypeInfoTReservedWordStyle, &T::ReservedWordStyle, &T::SetReservedWordStyle)
          .Build();
  return info;
}

TReservedWordStyle TReservedWordStyleForm::ReservedWordStyle() const {
  const int index = styles_->ItemIndex();
  // An index of -1, no button chosen, falls back to rwsLower, which keeps the cast within the
  // enumerators.
  return index < 0 || index > 2 ? TReservedWordStyle::rwsLower : static_cast<TReservedWordStyle>(index);
}

void TReservedWordStyleForm::SetReservedWordStyle(TReservedWordStyle value) {
  styles_->SetItemIndex(static_cast<int>(value));
  UpdateSample();
}

void TReservedWordStyleForm::UpdateSample() {
  // Word by word: the sample's words are reserved words.
  const StringView text = kReservedWordSample;
  String sample;
  size_t start = 0;
  // Each word is styled by itself, or rwsFirstCapital would raise just the first letter of the
  // whole text. The text has 31 characters: END starts at 28, its end is set to 31, and start
  // becomes 32, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(u' ', start);
    if (end == StringView::npos) end = text.size();
    if (start > 0) sample += u' ';
    sample += ReservedWordInStyle(text.substr(start, end - start), ReservedWordStyle());
    start = end + 1;
  }
  sample_->SetText(sample);
}

// ---- the editor

bool TResWordOptionsEditor::Execute() {
  std::unique_ptr<TReservedWordStyleForm> form(CreateForm<TReservedWordStyleForm>(nullptr));
  // Goes through the form's setters, so the sample already shows the stored style when the dialog
  // opens.
  CopyPublishedProps(&Editable(), form.get());
  if (form->ShowModal() != mrOk) return false;
  CopyPublishedProps(form.get(), &Editable());
  return true;
}

}  // namespace qor

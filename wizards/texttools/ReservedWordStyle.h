// The reserved-word style of Format Reserved Words: its settings object, the
// dialog that edits it and the dialog's editor (editor id 412).
//
// TResWordFmtOptions publishes DontAskMeAgain (Boolean, False) and
// ReservedWordStyle (rwsLower, rwsUpper, rwsFirstCapital; rwsLower), stored
// as string values of the key kReservedWordsWizardKey below the settings
// base key. One process-wide object (ResWordFmtOptions) lives from first use
// to ResetResWordFmtOptions.
//
// The dialog "Format Reserved Words" (TReservedWordStyleForm) publishes the
// same two properties over its controls: the radio group StyleGroup
// ("Reserved Word Style", its index the style), the check box
// DontAskCheck and the read-only SampleEdit, which shows kReservedWordSample
// in the chosen style. The editor copies the options' published properties
// into the dialog by name, shows it and on OK copies them back.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/forms/Editable.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kReservedWordsWizardKey = u"\\ReservedWordsWizard";
inline constexpr const Char* kReservedWordSample = u"FUNCTION BEGIN IF THEN ELSE END";
inline constexpr const Char* kReservedWordStyleCaption = u"Format Reserved Words";
inline constexpr uint16_t kResWordOptionsEditorId = 412;

enum class TReservedWordStyle { rwsLower, rwsUpper, rwsFirstCapital };

extern const TTypeInfo TypeInfoTReservedWordStyle;

class TResWordFmtOptions : public TEditable, public IPublished {
  QOR_PERSISTENT_CLASS(TResWordFmtOptions)

 public:
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  uint16_t EditorId() const override { return kResWordOptionsEditorId; }

  bool DontAskMeAgain() const { return dontAskMeAgain_; }
  void SetDontAskMeAgain(bool value) { dontAskMeAgain_ = value; }
  TReservedWordStyle ReservedWordStyle() const { return style_; }
  void SetReservedWordStyle(TReservedWordStyle value) { style_ = value; }

 private:
  bool dontAskMeAgain_ = false;
  TReservedWordStyle style_ = TReservedWordStyle::rwsLower;
};

TResWordFmtOptions& ResWordFmtOptions();
// Back to the defaults (tests, shut-down).
void ResetResWordFmtOptions();

class TReservedWordStyleForm : public TFormEx, public IPublished {
  QOR_PERSISTENT_CLASS(TReservedWordStyleForm)

 public:
  explicit TReservedWordStyleForm(TComponent* owner);
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  bool DontAskMeAgain() const { return dontAsk_->Checked(); }
  void SetDontAskMeAgain(bool value) { dontAsk_->SetChecked(value); }
  TReservedWordStyle ReservedWordStyle() const;
  void SetReservedWordStyle(TReservedWordStyle value);
  String SampleText() const { return sample_->Text(); }

 private:
  void UpdateSample();

  TRadioGroup* styles_ = nullptr;
  TCheckBox* dontAsk_ = nullptr;
  TEdit* sample_ = nullptr;
};

class TResWordOptionsEditor : public TQoEditor {
 public:
  static const TQoEditorClass kClass;
  using TQoEditor::TQoEditor;
  bool Execute() override;
};

inline constexpr TQoEditorClass TResWordOptionsEditor::kClass{u"TResWordOptionsEditor", kResWordOptionsEditorId,
                                                              &ConstructEditor<TResWordOptionsEditor>};

}  // namespace qor

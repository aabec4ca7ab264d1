// The "Change Modifiers" dialog for a selection of C# members: every control
// starts at "unchanged" (the "Unchanged" binding, greyed three-state boxes,
// the "unchanged" entry of the visibility combo), and the result says what
// to set (Modifiers) and which modifiers the user touched (Mask). The caller
// applies Modifiers within Mask to every selected member, so what stayed
// unchanged keeps each member's own modifiers.
//
// Prepared for a classifier (the C# class classifier when created, then the
// caller's): the modifiers frame's states for a method of it (repeated
// after every binding click), the visibility combo with its visibilities
// and "unchanged" first and selected, ReadonlyBox and VolatileBox enabled
// when the classifier has fields.
//
// On OK:
//   Mask       the access bits when a visibility is chosen; the binding
//              bits {abstract, override, sealed, static, virtual} when the
//              binding is not "Unchanged"; new, unsafe, extern, readonly
//              and volatile for each of their boxes that is not greyed
//   Modifiers  Mask and the frame's modifiers, plus the chosen
//              visibility's access bits, readonly and volatile as checked
//
// The form's bounds are restored when it is created and stored when it
// closes. Main thread only.
#pragma once

#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "entityeditors/controls/CSModifiersFrame.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "foundation/forms/FormEx.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kChangeModifiersCaption = u"Change Modifiers";
inline constexpr const Char* kUnchangedVisibility = u"unchanged";
inline constexpr const Char* kChangeModifiersInfo =
    u"Only applicable modifiers are applied.\r\nGrayed options are not applied.";

class TQorCSModifiersForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQorCSModifiersForm)

 public:
  explicit TQorCSModifiersForm(TComponent* owner);
  ~TQorCSModifiersForm() override;

  // The states of the header for the classifier.
  void Prepare(std::shared_ptr<TClassifierKind> classifier);
  const TClassifierKind& Classifier() const { return *classifier_; }
  // The result of the header.
  TCSModifiers Mask() const;
  TCSModifiers Modifiers() const;
  bool VisibilityUnchanged() const;

  TVisibilityCombo* VisibilityCombo() const { return visibilityCombo_; }
  TQorCSModifiersFrame* ModifiersFrame() const { return frame_; }
  TCheckBox* VolatileBox() const { return volatileBox_; }
  TCheckBox* ReadonlyBox() const { return readonlyBox_; }
  TPanel* InfoPanel() const { return infoPanel_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;

 private:
  std::shared_ptr<TClassifierKind> classifier_;
  TVisibilityCombo* visibilityCombo_ = nullptr;
  TQorCSModifiersFrame* frame_ = nullptr;
  TCheckBox* volatileBox_ = nullptr;
  TCheckBox* readonlyBox_ = nullptr;
  TPanel* infoPanel_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

// Shows the dialog prepared for the classifier (nullptr: the C# class
// classifier); on OK the result of the header and true, else false with
// modifiers and mask untouched.
[[nodiscard]] bool ExecuteCSModifiersDialog(std::shared_ptr<TClassifierKind> classifier, TCSModifiers& modifiers,
                                            TCSModifiers& mask);

}  // namespace qor

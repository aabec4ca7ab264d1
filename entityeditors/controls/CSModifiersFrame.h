// The C# modifiers frame: the binding radio buttons and the directive boxes
// of a C# member, embedded in the C# member dialogs and in the "Change
// Modifiers" dialog. It converts between its controls and a TCSModifiers
// set, and enables only what the member's classifier allows.
//
// The controls (names as the dialog scripts use them):
//   BindingGroup "&Binding kind": BindNonVirtual "Non Virtual" (checked at
//     the start), BindVirtual, BindOverride, BindStatic,
//     BindOverrideAbstract, BindOverrideSealed, BindAbstract and
//     BindUnchangedRadio "Unchanged" (hidden unless ShowUnchanged is set);
//   DirectivesGroup "Options": UnsafeBox "&Unsafe", ExternBox "External",
//     NewBox "New".
//
// Bindings and modifier bits:
//   GetBinding      the checked radio's binding; "Unchanged" gives
//                   csmbUndefined, no radio checked csmbNonVirtual
//   SetBinding      checks the binding's radio when it differs, then
//                   OnChange (csmbUndefined checks "Unchanged")
//   GetModifiers    virtual {virtual}, override {override}, static
//                   {static}, abstract {abstract}, override abstract
//                   {abstract, override}, override sealed {override,
//                   sealed}, the others {}; plus extern, new and unsafe
//                   for each checked box
//   SetModifiers    SetBinding(CSBindingFromModifiers), then the boxes
// A click on a binding radio unchecks New for an override binding and
// Extern for an abstract binding (a greyed box stays greyed), then fires
// OnChange.
//
// UpdateStates(classifier, kind, noStatic), with K the kind with procedures
// and functions counted as methods (OverloadKindOf):
//   bindings   the classifier's binding kinds; for constructors and
//              destructors only bkStatic (non-virtual), for operators none;
//              BindNonVirtual follows bkStatic, BindVirtual bkVirtual,
//              BindOverride and BindOverrideSealed bkOverride, BindAbstract
//              bkAbstract, BindOverrideAbstract bkAbstract and bkOverride
//   BindStatic enabled unless the classifier is an interface kind, K is a
//              destructor, noStatic is set or the class kind is undefined or
//              a module
//   NewBox     K is a method and the binding is not an override kind
//   ExternBox  the binding is not an abstract kind and the classifier has
//              member bodies
//   UnsafeBox  the classifier is not an interface kind
// A box is disabled through SetCheckEnabled: disabling unchecks it unless it
// is greyed. Disabling the frame disables every control of both groups.
//
// Main thread only.
#pragma once

#include <functional>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr int kCSBindingCount = 8;

class TQorCSModifiersFrame : public TFrame {
  QOR_PERSISTENT_CLASS(TQorCSModifiersFrame)

 public:
  explicit TQorCSModifiersFrame(TComponent* owner);

  TCSMethodBinding GetBinding() const;
  void SetBinding(TCSMethodBinding binding);
  TCSModifiers GetModifiers() const;
  void SetModifiers(TCSModifiers modifiers);
  bool IsOverrideBinding() const;
  bool IsAbstractBinding() const;
  void UpdateStates(const TClassifierKind& classifier, TMethodKind kind, bool noStatic);
  // Shows the "Unchanged" radio (the "Change Modifiers" dialog).
  void SetShowUnchanged(bool show);

  // Enables the box; disabling also unchecks it unless it is greyed.
  static void SetCheckEnabled(TCheckBox& box, bool enabled);

  TGroupBox* BindingGroup() const { return bindingGroup_; }
  TGroupBox* DirectivesGroup() const { return directivesGroup_; }
  TRadioButton* BindingRadio(TCSMethodBinding binding) const { return radios_[binding]; }
  TCheckBox* UnsafeBox() const { return unsafeBox_; }
  TCheckBox* ExternBox() const { return externBox_; }
  TCheckBox* NewBox() const { return newBox_; }

  // After every binding change (a click or SetBinding).
  std::function<void(TObject*)> OnChange;

 protected:
  void EnabledChanged() override;

 private:
  void BindingChange();
  void Changed();

  TGroupBox* bindingGroup_ = nullptr;
  TGroupBox* directivesGroup_ = nullptr;
  TRadioButton* radios_[kCSBindingCount] = {};
  TCheckBox* unsafeBox_ = nullptr;
  TCheckBox* externBox_ = nullptr;
  TCheckBox* newBox_ = nullptr;
};

}  // namespace qor

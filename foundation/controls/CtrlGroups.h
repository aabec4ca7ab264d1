// Sets of controls shown together, and a dialog's default and cancel
// buttons taken away while something is edited in place.
//
// TControlGroup names controls of a form (ControlList, one item per
// control); SetGroupVisible sets Visible of each listed control (items
// without a control are skipped) and fires OnSetControlVisible after each.
// A freed control leaves the list. SetGroupEnabled does the same for
// Enabled (OnSetControlEnabled), colouring edits with EditEnabledColor or
// EditDisabledColor when those are not clNone. An item's display name is
// its control's name, else "TControlGroupItem" and its index.
//
// TModalFormState: SetActive collects every button of the reference
// control's form (the owner's when no reference is set), searching every
// container, that is the default or the cancel button; with Active true it
// also takes those flags away, so Enter and Escape reach an in-place
// editor. RestoreButtons gives the flags back to the buttons collected
// (a button freed meanwhile is skipped); without SetActive(true) it is
// harmless.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

using TSetControlStateEvent = std::function<void(TObject* sender, TControl* control, bool enable)>;

class TControlGroup;

class TControlGroupItem {
 public:
  TControl* Control() const { return control_; }
  void SetControl(TControl* control);
  String DisplayName() const;

 private:
  friend class TControlGroup;
  TControlGroupItem(TControlGroup* group, int index) : group_(group), index_(index) {}
  TControlGroup* group_;
  int index_;
  TControl* control_ = nullptr;
};

class TControlGroup : public TComponent {
  QOR_PERSISTENT_CLASS(TControlGroup)

 public:
  explicit TControlGroup(TComponent* owner) : TComponent(owner) {}
  ~TControlGroup() override;

  int Count() const { return static_cast<int>(items_.size()); }
  TControlGroupItem& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  TControlGroupItem& Add(TControl* control = nullptr);
  // Copies another group's list.
  void AssignControls(const TControlGroup& other);

  TColor EditDisabledColor() const { return editDisabledColor_; }
  void SetEditDisabledColor(TColor value) { editDisabledColor_ = value; }
  TColor EditEnabledColor() const { return editEnabledColor_; }
  void SetEditEnabledColor(TColor value) { editEnabledColor_ = value; }

  void SetGroupVisible(bool visible);
  void SetGroupEnabled(bool enabled);

  TSetControlStateEvent OnSetControlVisible;
  TSetControlStateEvent OnSetControlEnabled;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TControlGroupItem;
  void Renumber();
  std::vector<std::unique_ptr<TControlGroupItem>> items_;
  TColor editDisabledColor_ = clNone;
  TColor editEnabledColor_ = clNone;
};

class TModalFormState : public TComponent {
  QOR_PERSISTENT_CLASS(TModalFormState)

 public:
  explicit TModalFormState(TComponent* owner) : TComponent(owner) {}

  TControl* ReferenceControl() const { return reference_.Get(); }
  void SetReferenceControl(TControl* control) { reference_ = TControlRef<TControl>(control); }
  bool Active() const { return active_; }
  void SetActive(bool active);
  void RestoreButtons();
  int DefaultButtonCount() const { return static_cast<int>(defaults_.size()); }
  int CancelButtonCount() const { return static_cast<int>(cancels_.size()); }

 private:
  void Collect(TWinControl& container);
  TControlRef<TControl> reference_;
  bool active_ = false;
  std::vector<TControlRef<TButton>> defaults_;
  std::vector<TControlRef<TButton>> cancels_;
};

}  // namespace qor

// The dialog "Align Statements" of Align Code: below the label
// "Positioning" one check box per alignment token (TokenBox0 .. TokenBox9,
// captioned with the token in bold, 20 pixels apart, in table order), then
// OK and Cancel. The boxes show the mask given; OK with no box ticked shows
// kNoAlignmentSelected and the dialog stays. The position is kept in the
// form state store.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/forms/FormEx.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

class TCodeAlignmentForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TCodeAlignmentForm)

 public:
  explicit TCodeAlignmentForm(TComponent* owner);

  uint16_t Mask() const;
  void SetMask(uint16_t mask);
  bool CloseQuery() override;

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;

 private:
  std::vector<TCheckBox*> boxes_;
};

// True on OK, with the ticked tokens' mask in mask.
[[nodiscard]] bool ShowAlignmentDialog(uint16_t& mask);

}  // namespace qor

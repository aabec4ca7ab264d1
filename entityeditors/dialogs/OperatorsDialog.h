// The "Create Operators" dialog: the rows of the record operator table
// (editing/pascal/operations/members/RecordOperators.h) as a check-box list, one
// "Name ( Symbol )" row each in the table's order, all unchecked.
//
// OK ("OKBtn") with no row checked raises "No operator selected." and the
// dialog stays open; Cancel ("CancelBtn") changes nothing. The dialog
// restores its stored bounds from the form state store and stores them when
// it closes; the checked rows are not kept from one call to the next.
#pragma once

#include <vector>

#include "foundation/forms/ControlsEx.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kCreateOperatorsCaption = u"Create Operators";
inline constexpr const Char* kNoOperatorSelected = u"No operator selected.";

class TDelphiOperatorsForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TDelphiOperatorsForm)

 public:
  explicit TDelphiOperatorsForm(TComponent* owner);

  TListViewEx* ListView() const { return listView_; }
  // The table rows of the checked list rows, in table order.
  std::vector<int> CheckedOperators() const;
  bool CloseQuery() override;

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;

 private:
  TListViewEx* listView_;
  TPanel* panel_;
  TButton* okBtn_;
  TButton* cancelBtn_;
};

// On OK appends the table indices of the checked operators, in table order,
// to indices and answers true; otherwise false, indices untouched. The
// type name is not shown.
[[nodiscard]] bool ExecuteOperatorsDialog(const String& typeName, std::vector<int>& indices);

}  // namespace qor

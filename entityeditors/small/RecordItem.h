// A record that a dialog without an editor kind edits, handed to the entity
// dialog framework (EntityDialog.h) as its item for the length of one call:
// the dialog's LoadFromItem and SaveToItem read and write the record
// through it. The caller owns the record.
#pragma once

#include "foundation/forms/Editable.h"
#include "platform/rtl/text/String.h"

namespace qor {

template <class T>
class TRecordItem : public TEditable {
 public:
  explicit TRecordItem(T& data) : data_(&data) {}
  String ClassName() const override { return u"TRecordItem"; }
  T& Data() const { return *data_; }

 private:
  T* data_;
};

}  // namespace qor

// Where a method dialog finds the placement, to-do and body fields of a
// method item: the C# module editor's item (TCSharpMethodInfoItem) keeps
// its own (the reference member, the insert mode, the to-do flag, the body
// snippet), every other item the shared ones of TMethodInfoItem. Writes go
// to both, so that either reader sees them.
#pragma once

#include "editing/records/EditInfoItems.h"

namespace qor {

class TMethodItemFields {
 public:
  explicit TMethodItemFields(TMethodInfoItem& item);

  TCodeItem* Reference() const;
  int Placement() const;
  void SetPlacement(int value) const;
  bool AddToDo() const;
  void SetAddToDo(bool on) const;
  String Snippet() const;
  void SetSnippet(const String& name) const;

 private:
  TMethodInfoItem& item_;
  class TCSharpMethodInfoItem* cs_;
};

}  // namespace qor

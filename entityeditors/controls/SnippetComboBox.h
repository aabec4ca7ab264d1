// A combo box of the entity dialogs that the code snippet stores fill
// (wizards/snippets/CodeSnippets.h): the widget side of a snippet combo binding. The
// user's pick of an item runs the binding's change event.
//
// Main thread only.
#pragma once

#include <vector>

#include "platform/ui/controls/StdCtrls.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

class TSnippetComboBox : public TComboBox, public TSnippetCombo {
  QOR_PERSISTENT_CLASS(TSnippetComboBox)

 public:
  explicit TSnippetComboBox(TComponent* owner);

  // The selected snippet's name; "" for «none», «edit snippets...» and no
  // selection.
  String SnippetName() const;

  void SetItems(const std::vector<String>& items) override;
  int ItemCount() const override { return Items().Count(); }
  String Item(int index) const override { return Items().Get(index); }
  int ItemIndex() const override { return TComboBox::ItemIndex(); }
  void SetItemIndex(int index) override { TComboBox::SetItemIndex(index); }
  void SetDropDownList(int count) override;
};

}  // namespace qor

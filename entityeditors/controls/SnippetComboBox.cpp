/*
 * Joins a combo box to a snippet binding: the store fills it through the overrides, and the user's
 * pick is passed on to the binding.
 */
#include "entityeditors/controls/SnippetComboBox.h"

namespace qor {

TSnippetComboBox::TSnippetComboBox(TComponent* owner) : TComboBox(owner) {
  // The qualified name picks the binding's callback, which may be unset.
  OnSelect = [this](TObject*) {
    if (TSnippetCombo::OnChange) TSnippetCombo::OnChange();
  };
}

String TSnippetComboBox::SnippetName() const {
  String name;
  TCodeSnippetStore::GetSnippetComboText(*this, name);
  return name;
}

void TSnippetComboBox::SetItems(const std::vector<String>& items) {
  Items().BeginUpdate();
  Items().Clear();
  for (const String& item : items) Items().Add(item);
  Items().EndUpdate();
}

void TSnippetComboBox::SetDropDownList(int count) {
  SetStyle(TComboBoxStyle::csDropDownList);
  SetDropDownCount(count);
}

}  // namespace qor

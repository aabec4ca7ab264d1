#include "entityeditors/small/RenameLocalDialog.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/small/RecordItem.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

using TRenameRequestItem = TRecordItem<TQorRenameLocalData>;

TLabel* PlaceLabel(TWinControl* parent, StringView name, StringView caption, int left, int top, TWinControl* focus) {
  auto* label = PlaceControl<TLabel>(parent, name, left, top, 80, 13);
  label->SetCaption(String(caption));
  label->SetFocusControl(focus);
  return label;
}

// The text is an identifier of the item's language, or one of its reserved
// words.
void CheckRenameText(const TCodeItem& item, const String& text) {
  TSourceLanguage* language = item.GetLanguage();
  if (language != nullptr && language->IsReservedWord(text)) return;
  const std::shared_ptr<TIdentifierValidator> validator = item.GetIdentifierValidator();
  if (validator == nullptr) return;
  CheckIdentifier(*validator, text);
}

}  // namespace

TQorRenameLocalForm::TQorRenameLocalForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kRenameLocalFormName);
  SetCaption(kRenameInScopeCaption);
  SetClientWidth(380);
  SetClientHeight(200);
  textEdit_ = PlaceControl<TComboBox>(this, u"TextEdit", 96, 8, 276, 21);
  PlaceLabel(this, u"TextLabel", u"Text", 8, 12, textEdit_);
  textEdit_->SetEnabled(false);
  replaceCombo_ = PlaceControl<TComboBox>(this, u"ReplaceCombo", 96, 36, 276, 21);
  PlaceLabel(this, u"ReplaceLabel", u"&Replace with", 8, 40, replaceCombo_);
  scopeCombo_ = PlaceControl<TComboBox>(this, u"ScopeCombo", 96, 64, 276, 21);
  scopeCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  PlaceLabel(this, u"ScopeLabel", u"&Scope", 8, 68, scopeCombo_);
  optionsGroup_ = PlaceControl<TGroupBox>(this, u"OptionsGroup", 8, 96, 364, 64);
  optionsGroup_->SetCaption(u"Replace &Options");
  includePrologBox_ = PlaceControl<TCheckBox>(optionsGroup_, u"IncludePrologBox", 12, 18, 340, 17);
  includePrologBox_->SetCaption(u"&Include associated Comments and Attributes");
  plainTextBox_ = PlaceControl<TCheckBox>(optionsGroup_, u"PlainTextBox", 12, 38, 340, 17);
  plainTextBox_->SetCaption(u"S&earch in Strings, Comments and Directives.");
  PlaceOkCancelButtons(216, 168, okBtn_, cancelBtn_);
  MakeCollapsible(*optionsGroup_);
}

bool TQorRenameLocalForm::SelectionMode() const { return data_ != nullptr && data_->HasSelectionScope; }

void TQorRenameLocalForm::LoadFromItem(TEditable& item) {
  TQorRenameLocalData& data = CastEditable<TRenameRequestItem>(item).Data();
  data_ = &data;
  textEdit_->Items().Clear();
  textEdit_->SetText(data.FormerName);
  LoadComboHistory(*replaceCombo_, kRenameLocalHistoryKey);
  replaceCombo_->SetText(data.FormerName);

  TStringList& scopes = scopeCombo_->Items();
  scopes.Clear();
  int preset = -1;
  for (TCodeItem* scope : data.Scopes) {
    if (scope == nullptr) continue;
    if (scope == data.ScopeItem) preset = scopes.Count();
    // A routine stands for its declaration where it has one.
    if (auto* routine = dynamic_cast<TProcItem*>(scope)) scope = routine->GetDeclarationOrSelf();
    scopes.AddObject(Format(u"%s:: %s", {CodeItemKindDisplayName(scope->Kind()), scope->Name()}), scope);
  }
  scopeCombo_->SetItemIndex(scopes.Count() > 0 ? 0 : -1);
  scopeCombo_->SetEnabled(data.Item != nullptr);
  if (SelectionMode()) {
    textEdit_->SetEnabled(true);
    scopeCombo_->SetItemIndex(scopes.AddObject(kSelectedTextScope, nullptr));
    textEdit_->Items().Assign(data.SelectionIdentifiers);
    if (textEdit_->Text().empty() && data.SelectionIdentifiers.Count() > 0)
      textEdit_->SetText(kSelectAvailableIdentifier);
    SetActiveControl(textEdit_);
  } else {
    textEdit_->SetEnabled(false);
    if (preset >= 0) scopeCombo_->SetItemIndex(preset);
    SetActiveControl(replaceCombo_);
  }
  // The module editors always allow the prolog to be included.
  includePrologBox_->SetEnabled(true);
  includePrologBox_->SetChecked(data.IncludeProlog);
  plainTextBox_->SetChecked(data.PlainText);
}

void TQorRenameLocalForm::DoShow() {
  TEntityDialog::DoShow();
  TWinControl* first = SelectionMode() ? static_cast<TWinControl*>(textEdit_) : replaceCombo_;
  if (first->CanFocus()) first->SetFocus();
}

void TQorRenameLocalForm::ValidateEntries() {
  if (data_ == nullptr || data_->Item == nullptr) throw EQoToolsException(kNoScopeToRenameIn);
  if (SelectionMode()) CheckRenameText(*data_->Item, Trim(textEdit_->Text()));
  CheckRenameText(*data_->Item, Trim(replaceCombo_->Text()));
}

void TQorRenameLocalForm::SaveToItem(TEditable& item) {
  TQorRenameLocalData& data = CastEditable<TRenameRequestItem>(item).Data();
  const int index = scopeCombo_->ItemIndex();
  const bool selectionChosen = SelectionMode() && index == scopeCombo_->Items().Count() - 1;
  if (SelectionMode()) data.FormerName = Trim(textEdit_->Text());
  data.NewName = Trim(replaceCombo_->Text());
  data.SelectionScopeChosen = selectionChosen;
  if (!selectionChosen) {
    // No entry chosen: the entity's own scope.
    TObject* chosen = index >= 0 ? scopeCombo_->Items().Objects(index) : nullptr;
    data.ScopeItem = chosen != nullptr ? static_cast<TCodeItem*>(chosen) : data.Item;
  }
  data.IncludeProlog = includePrologBox_->Enabled() && includePrologBox_->Checked();
  data.PlainText = plainTextBox_->Checked();
  AddComboHistory(kRenameLocalHistoryKey, data.NewName);
  data_ = nullptr;
}

void TQorRenameLocalForm::ApplyCustomState(const TStrings& state) {
  if (!CustomStateFlag(state, kShowOptionsStateKey) && optionsGroup_->Visible()) ToggleGroup(*optionsGroup_);
}

void TQorRenameLocalForm::CollectCustomState(TStrings& state) const {
  state.Add(String(kShowOptionsStateKey) + u"=" + StateFlag(optionsGroup_->Visible()));
}

bool ShowRenameLocalDialog(TQorRenameLocalData& data) {
  std::unique_ptr<TQorRenameLocalForm> form(CreateForm<TQorRenameLocalForm>(nullptr));
  TRenameRequestItem item(data);
  form->LoadItem(item);
  return form->ExecuteItem();
}

}  // namespace qor

#include "tools/search/SearchTypeDialog.h"

#include <algorithm>

#include "codemodel/cache/KnownModules.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

TSearchTypeForm::TSearchTypeForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"SearchTypeForm");
  SetCaption(kSearchTypeCaption);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(420);
  SetClientHeight(320);
  auto* label = PlaceControl<TLabel>(this, u"UnitsLbl", 8, 8, 120, 13);
  label->SetCaption(u"&Type name");
  TypeEdit = PlaceControl<TEdit>(this, u"TypeEdit", 8, 24, 404, 21);
  label->SetFocusControl(TypeEdit);
  ListBox = PlaceControl<TListView>(this, u"ListBox", 8, 52, 404, 228);
  ListBox->SetReadOnly(true);
  ListBox->SetRowSelect(true);
  ListBox->SetShowColumnHeaders(false);
  ListBox->SetOwnerData(true);
  ListBox->Columns() = {TListColumn{u"Type", 200}, TListColumn{u"Module", 200}};
  ListBox->OnData = [this](TObject*, TListItem& item) {
    const int index = item.Index();
    if (index < 0 || index >= MatchCount()) return;
    item.Caption = Match(index).TypeName;
    item.SubItems = {Match(index).ModuleName};
  };
  ListBox->OnDblClick = [this](TObject*) {
    if (Selected() != nullptr) SetModalResult(mrOk);
  };
  auto* ok = PlaceControl<TButton>(this, u"OKBtn", 256, 288, 75, 25);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 337, 288, 75, 25);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  TypeEdit->OnChange = [this](TObject*) { Filter(); };
  TypeEdit->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { TypeEditKeyDown(key, shift); };
  SetActiveControl(TypeEdit);
}

void TSearchTypeForm::SetLanguage(TSourceLanguageKind language) {
  language_ = language;
  KnownModulesCache().GetTypeRefs(language, kClassLikeKinds, refs_);
  Filter();
}

void TSearchTypeForm::Filter() {
  matches_.clear();
  const String text = TypeEdit->Text();
  const bool all = Trim(text).empty();
  for (int i = 0; i < refs_.Count(); ++i) {
    const TModuleTypeRef* ref = refs_.GetItem(i);
    if (all || ContainsText(ref->TypeName, text)) matches_.push_back(ref);
  }
  SafeSort(matches_,
           [](const TModuleTypeRef* a, const TModuleTypeRef* b) { return CompareText(a->TypeName, b->TypeName); });
  ListBox->SetItemCount(0);
  ListBox->SetItemCount(MatchCount());
}

const TModuleTypeRef* TSearchTypeForm::Selected() const {
  const int index = ListBox->ItemIndex();
  return index >= 0 && index < MatchCount() ? &Match(index) : nullptr;
}

void TSearchTypeForm::TypeEditKeyDown(TWord& key, TShiftState shift) {
  const bool ctrlEnd = key == VK_END && (shift & ssCtrl) != 0;
  if (key != VK_UP && key != VK_DOWN && key != VK_F4 && !ctrlEnd) return;
  if (!ListBox->CanFocus()) return;
  ListBox->SetFocus();
  if (ListBox->ItemIndex() < 0 && MatchCount() > 0) ListBox->SetItemIndex(ctrlEnd ? MatchCount() - 1 : 0);
  key = 0;
}

bool TSearchTypeForm::CloseQuery() {
  if (ModalResult() == mrOk && Selected() == nullptr) throw EQoToolsException(kNoModuleSelected);
  return TFormEx::CloseQuery();
}

bool ShowSearchTypeDialog(TSourceLanguageKind language, TModuleTypeRef& chosen) {
  std::unique_ptr<TSearchTypeForm> form(CreateForm<TSearchTypeForm>(nullptr));
  form->SetLanguage(language);
  if (form->ShowModal() != mrOk) return false;
  const TModuleTypeRef* selected = form->Selected();
  if (selected == nullptr) return false;
  chosen = *selected;
  return true;
}

void OpenTypeModule(const TModuleTypeRef& ref, TEditorInterface& editor,
                    const std::function<TModuleItem*()>& updatedModule) {
  if (!FileExists(ref.ModuleName)) throw EQoToolsException(Format(kTypeModuleMissing, {ref.ModuleName}));
  String current;
  editor.GetFileName(current);
  TModuleItem* module = nullptr;
  if (SameText(current, ref.ModuleName) || editor.OpenFile(ref.ModuleName))
    module = updatedModule ? updatedModule() : nullptr;
  if (module == nullptr) throw EQoToolsException(Format(kTypeModuleNotOpened, {ref.ModuleName}));
  TTypeItem* type = module->FindType(ref.TypeName, kClassLikeKinds);
  if (type == nullptr) throw EQoToolsException(Format(kTypeNotInModule, {ref.TypeName, ref.ModuleName}));
  editor.GotoPosAndTop(type->GetStartLine(), type->LineNr(), std::max(type->ItemStartPos() - 1, 0));
}

}  // namespace qor

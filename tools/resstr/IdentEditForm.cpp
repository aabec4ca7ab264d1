/*
 * Runs the modal dialog in which the user sorts, renames, re-marks and drops the strings found in
 * a module before they are converted. The list view is a picture of rules_: most handlers change
 * rules_ and then call Fill, which rebuilds the items in row order so that item n is row n. A
 * separate path follows the selection to the editor, at once or through a one-shot timer. Convert
 * passes through CloseQuery, and ShowConvertStringsDialog writes the rows to the token list after
 * the dialog has ended with mrOk and no rescan.
 */
#include "tools/resstr/IdentEditForm.h"

#include <algorithm>

#include "foundation/core/QoExceptions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tools/resstr/ResStrOptionsForms.h"

namespace qor {

namespace {

constexpr const Char* kColumnCaptions[] = {u"Identifier", u"String value", u"Line"};
constexpr const Char* kHeaderNames[] = {u"IdentifierHeader", u"StringValueHeader", u"LineHeader"};
// The position in this array and in the captions is the TSectionType value the button sets, so the
// third button, index 2, sets kind 2; the arrays and the enumeration must keep the same order.
constexpr const Char* kKindNames[] = {u"ResourceStringBtn", u"ConstBtn", u"UnlocalizedBtn", u"CustomMarkBtn"};
constexpr const Char* kKindCaptions[] = {u"Make \"resourcestring\"", u"Make \"const\"", u"Mark Line Unlocalized",
                                         u"Custom Mark Line"};

}  // namespace

// The list and the options are held by reference, the options also inside rules_, so both must
// outlive the form. A null editor is allowed: it hides the scroll buttons and stops the following.
TQoIdentEditForm::TQoIdentEditForm(TComponent* owner, TStringTokenList& list, TResStrOptions& options,
                                   TConvertStringsEditorLink* editor)
    : TFormEx(owner), tokens_(list), options_(options), editor_(editor), rules_(options) {
  SetName(u"IdentEditForm");
  SetCaption(kConvertStringsCaption);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(600);
  SetClientHeight(420);
  scope_ = PlaceControl<TLabel>(this, u"ScopeLabel", 8, 8, 584, 13);
  scope_->SetFontStyle(fsBold);
  int left = 8;
  for (int i = 0; i < 4; ++i) {
    kindButtons_[i] = PlaceControl<TButton>(this, kKindNames[i], left, 28, 140, 23);
    kindButtons_[i]->SetCaption(kKindCaptions[i]);
    const auto kind = static_cast<TSectionType>(i);
    kindButtons_[i]->OnClick = [this, kind](TObject*) { SetKinds(kind); };
    left += 146;
  }
  for (int i = 0; i < 3; ++i) {
    auto* header = PlaceControl<TButton>(this, kHeaderNames[i], 8 + i * 196, 56, 196, 19);
    header->SetCaption(kColumnCaptions[i]);
    header->OnClick = [this, i](TObject*) { ColumnClick(i); };
  }
  list_ = PlaceControl<TListView>(this, u"IdentList", 8, 76, 584, 270);
  list_->SetViewStyle(TViewStyle::vsReport);
  list_->SetMultiSelect(true);
  list_->SetRowSelect(true);
  for (const Char* caption : kColumnCaptions) list_->Columns().push_back({caption, 180});
  list_->Columns().back().Width = 60;
  list_->OnChange = [this](TObject*) { SelectionChanged(); };
  list_->OnDblClick = [this](TObject*) {
    const int row = list_->ItemFocused();
    if (row < 0 || list_->IsEditing()) return;
    rules_.CycleKind(row);
    Fill();
  };
  // Gives Enter and Esc back to the buttons first, since a refused name leaves by exception. The
  // text is then read back from the row, so the caption shows the trimmed new name or, after a
  // refusal, the old one. The rows are not sorted again here, which keeps the item and row indexes
  // equal.
  list_->OnEdited = [this](TObject*, int index, String& text) {
    ok_->SetDefault(true);
    cancel_->SetCancel(true);
    const std::optional<String> refused = rules_.Rename(index, Trim(text));
    text = rules_.Row(index).Ident;
    UpdateActions();
    if (refused) throw EQoToolsException(*refused);
  };
  list_->OnCancelEdit = [this](TObject*, int) {
    ok_->SetDefault(true);
    cancel_->SetCancel(true);
    UpdateActions();
  };

  const int bottom = 354;
  rename_ = PlaceControl<TButton>(this, u"RenameBtn", 8, bottom, 110, 23);
  rename_->SetCaption(u"Rename identifier");
  rename_->OnClick = [this](TObject*) { StartRename(); };
  exclude_ = PlaceControl<TButton>(this, u"ExcludeBtn", 124, bottom, 150, 23);
  exclude_->SetCaption(u"Exclude (do not convert)");
  exclude_->OnClick = [this](TObject*) { Exclude(); };
  selectAll_ = PlaceControl<TButton>(this, u"SelectAllBtn", 280, bottom, 80, 23);
  selectAll_->SetCaption(u"Select All");
  selectAll_->OnClick = [this](TObject*) {
    list_->SelectAll();
    UpdateActions();
  };
  auto* up = PlaceControl<TButton>(this, u"ScrollUpBtn", 366, bottom, 110, 23);
  up->SetCaption(u"Scroll Editor Up");
  up->OnClick = [this](TObject*) {
    if (editor_ != nullptr) editor_->ScrollLines(-1);
  };
  auto* down = PlaceControl<TButton>(this, u"ScrollDownBtn", 482, bottom, 110, 23);
  down->SetCaption(u"Scroll Editor Down");
  down->OnClick = [this](TObject*) {
    if (editor_ != nullptr) editor_->ScrollLines(1);
  };
  up->SetVisible(editor_ != nullptr);
  down->SetVisible(editor_ != nullptr);
  optionsBtn_ = PlaceControl<TButton>(this, u"OptionsBtn", 8, 388, 80, 25);
  optionsBtn_->SetCaption(u"Options...");
  optionsBtn_->OnClick = [this](TObject*) { ShowOptions(); };
  ok_ = PlaceControl<TButton>(this, u"OKBtn", 436, 388, 75, 25);
  ok_->SetCaption(u"Convert");
  ok_->SetModalResult(mrOk);
  ok_->SetDefault(true);
  cancel_ = PlaceControl<TButton>(this, u"CancelBtn", 517, 388, 75, 25);
  cancel_->SetCaption(u"Cancel");
  cancel_->SetModalResult(mrCancel);
  cancel_->SetCancel(true);

  // Several changes in quick succession, such as extending a selection, end in one jump of the
  // editor. The handler reads the focused row when it fires, not when the delay was started.
  follow_ = std::make_unique<TOneShotTimer>(nullptr);
  follow_->SetInterval(kEditorFollowDelay);
  follow_->OnTimer = [this](TObject*) {
    follow_->SetEnabled(false);
    FollowEditor(list_->ItemFocused());
  };

  rules_.Load(tokens_);
  UpdateScopeLabel();
  Fill();
  SetActiveControl(list_);
}

TQoIdentEditForm::~TQoIdentEditForm() = default;

// The items are rebuilt from scratch, so the selection is saved as entry indexes, which survive a
// sort, and not as row numbers. If entry 7 was selected at row 0 and a sort puts it at row 4, row
// 4 is selected afterwards; an entry whose row was excluded is not found and drops out.
void TQoIdentEditForm::Fill() {
  // The selection and focus follow the rows by their entries.
  std::vector<int> selected;
  for (int row : list_->SelectedIndexes()) selected.push_back(static_cast<int>(list_->Item(row).Data));
  const int focused = list_->ItemFocused() >= 0 ? static_cast<int>(list_->Item(list_->ItemFocused()).Data) : -1;
  // While updating_ is above zero SelectionChanged does not move the editor, so clearing and
  // reselecting items here causes no jumps.
  ++updating_;
  list_->BeginUpdate();
  list_->Clear();
  for (const TConvertRow& row : rules_.Rows()) {
    TListItem& item = list_->AddItem(row.Ident, row.Entry);
    item.SubItems = {row.Text, IntToStr(row.Line + 1)};
    item.ImageIndex = static_cast<int>(row.Kind);
  }
  for (int entry : selected) {
    const int row = list_->IndexOfData(entry);
    if (row >= 0) list_->SetSelected(row, true);
  }
  if (focused >= 0 && list_->IndexOfData(focused) >= 0) list_->SetItemFocused(list_->IndexOfData(focused));
  for (size_t i = 0; i < list_->Columns().size(); ++i) {
    list_->Columns()[i].SortArrow = static_cast<int>(i) == rules_.SortColumn()
                                        ? (rules_.Descending() ? TSortArrow::Down : TSortArrow::Up)
                                        : TSortArrow::None;
  }
  list_->EndUpdate();
  --updating_;
  UpdateActions();
}

void TQoIdentEditForm::ColumnClick(int column) {
  (void)rules_.ClickColumn(column);
  Fill();
}

// SetKind does not reorder the rows, so the selected indexes stay valid through the loop. Changed
// identifiers find their sorted place at the next sort, not in Fill.
void TQoIdentEditForm::SetKinds(TSectionType kind) {
  for (int row : list_->SelectedIndexes()) rules_.SetKind(row, kind);
  Fill();
}

void TQoIdentEditForm::UpdateScopeLabel() {
  switch (options_.DefaultStringScope()) {
    case risModuleInterface: scope_->SetCaption(kScopeInterface); break;
    case risFile: scope_->SetCaption(kScopeFile + options_.DefaultStringFile()); break;
    default: scope_->SetCaption(kScopeImplementation); break;
  }
}

void TQoIdentEditForm::UpdateActions() {
  const bool editing = list_->IsEditing();
  const bool selected = list_->SelCount() > 0;
  for (TButton* button : kindButtons_) button->SetEnabled(selected && !editing);
  rename_->SetEnabled(list_->ItemFocused() >= 0 && !editing);
  exclude_->SetEnabled((selected || list_->ItemFocused() >= 0) && !editing);
  selectAll_->SetEnabled(!editing);
}

void TQoIdentEditForm::SelectionChanged() {
  UpdateActions();
  if (updating_ > 0 || editor_ == nullptr) return;
  if (list_->SelCount() == 1) {
    // A pending delayed jump is cancelled before moving at once; otherwise the timer would fire
    // afterwards and move the editor a second time.
    follow_->SetEnabled(false);
    FollowEditor(list_->ItemIndex());
  } else if (list_->SelCount() > 1) {
    follow_->SetEnabled(true);  // restarts the delay
  }
}

void TQoIdentEditForm::FollowEditor(int row) {
  if (editor_ == nullptr || row < 0 || row >= rules_.Count()) return;
  editor_->SelectLine(rules_.Row(row).Line, options_.ScrollOffset());
}

void TQoIdentEditForm::StartRename() {
  const int row = list_->ItemFocused();
  // The buttons keep their roles unless the edit really starts, because it is OnEdited and
  // OnCancelEdit that give them back.
  if (row < 0 || !list_->StartEdit(row)) return;
  // While the caption is edited Enter and Esc belong to the edit.
  ok_->SetDefault(false);
  cancel_->SetCancel(false);
  UpdateActions();
}

std::vector<int> TQoIdentEditForm::TargetRows(bool focusedWhenNone) const {
  std::vector<int> rows = list_->SelectedIndexes();
  if (rows.empty() && focusedWhenNone && list_->ItemFocused() >= 0) rows.push_back(list_->ItemFocused());
  return rows;
}

void TQoIdentEditForm::Exclude() {
  rules_.Exclude(TargetRows(true));
  list_->ClearSelection();
  Fill();
}

// Puts a temporary handler on the filter to learn whether the page changed it, and passes the
// event on to the previous one. The handler captures this, so it is taken off on the normal path
// and on an exception alike; left in place it would outlive the form it points to.
void TQoIdentEditForm::ShowOptions() {
  filterChanged_ = false;
  TStringScanFilter& filter = options_.Filter();
  TNotifyEvent previous = filter.OnChange;
  filter.OnChange = [this, previous](TObject* sender) {
    filterChanged_ = true;
    if (previous) previous(sender);
  };
  bool shown = false;
  try {
    shown = ShowResStrOptions(kStringScanOptionsPageKey, options_);
  } catch (...) {
    filter.OnChange = previous;
    throw;
  }
  filter.OnChange = previous;
  if (!shown) return;
  if (filterChanged_) {
    if (MessageDlg(kRescanQuestion, TMsgDlgType::mtConfirmation,
                   TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk) {
      // Set before the dialog ends so that CloseQuery skips the identifier check: a new scan
      // discards these rows, so a bad name in them must not block it.
      rescan_ = true;
      SetModalResult(mrOk);
    }
  } else if (MessageDlg(kReflectQuestion, TMsgDlgType::mtConfirmation,
                        TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk) {
    rules_.RebuildIdentifiers();
    Fill();
  }
  UpdateScopeLabel();
}

bool TQoIdentEditForm::CloseQuery() {
  if (ModalResult() == mrOk && !rescan_) {
    if (const std::optional<TRowProblem> problem = rules_.CheckConvert()) {
      list_->SetItemIndex(problem->row);
      list_->MakeVisible(problem->row);
      throw EQoToolsException(problem->message);
    }
  }
  return TFormEx::CloseQuery();
}

// A stored width that is missing or not a positive number leaves the column as the constructor
// made it. The direction is not stored, so the rows come up ascending. SetSortColumn alone does
// not reorder anything, hence the Sort after it.
void TQoIdentEditForm::RestoreState() {
  TFormState* state = FormStateStore().FindOrAdd(*this);
  if (state == nullptr) return;
  TStringList lines;
  lines.SetText(state->CustomState);
  for (int i = 0; i < static_cast<int>(list_->Columns().size()); ++i) {
    const String value = lines.Values(Format(u"Column_%d", {i}));
    int width = 0;
    if (TryStrToInt(value, width) && width > 0) list_->Columns()[static_cast<size_t>(i)].Width = width;
  }
  int column = 0;
  if (TryStrToInt(lines.Values(u"SortColumn"), column)) {
    rules_.SetSortColumn(column);
    (void)rules_.Sort();
  }
}

void TQoIdentEditForm::StoreState() {
  TFormState* state = FormStateStore().FindOrAdd(*this);
  if (state == nullptr) return;
  TStringList lines;
  for (int i = 0; i < static_cast<int>(list_->Columns().size()); ++i) {
    lines.Add(Format(u"Column_%d=%d", {i, list_->Columns()[static_cast<size_t>(i)].Width}));
  }
  lines.Add(Format(u"SortColumn=%d", {rules_.SortColumn()}));
  state->CustomState = lines.Text();
}

// Restored bounds need poDesigned, or the centring set in the constructor would move the form
// again. RestoreState may sort the rows, so the list is filled again after it.
void TQoIdentEditForm::DoCreate() {
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  RestoreState();
  Fill();
  TFormEx::DoCreate();
}

void TQoIdentEditForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this);
  StoreState();
  TFormEx::DoClose(action);
}

TConvertStringsResult ShowConvertStringsDialog(TStringTokenList& list, TConvertStringsEditorLink* editor,
                                               TResStrOptions& options) {
  std::unique_ptr<TQoIdentEditForm> form(CreateForm<TQoIdentEditForm>(nullptr, list, options, editor));
  if (form->ShowModal() != mrOk) return TConvertStringsResult::Cancel;
  if (form->RescanRequested()) return TConvertStringsResult::Rescan;
  // CloseQuery lets a Convert through only after CheckConvert found no problem, which is the
  // condition Apply needs.
  form->Rules().Apply(list);
  return TConvertStringsResult::Convert;
}

// ---- the wrapper's editor

const TQoEditorClass TStringIdentTypesWrapperEditor::kClass{
    u"TStringIdentTypesWrapperEditor", kStringIdentTypesEditorId, &ConstructEditor<TStringIdentTypesWrapperEditor>};

// The reference cast throws std::bad_cast for an editable of another class, while the editor
// handle is cast without a check and so has to hold a TConvertStringsEditorLink or null. No
// options are passed, so the global ones apply.
bool TStringIdentTypesWrapperEditor::Execute() {
  auto& wrapper = dynamic_cast<TStringIdentTypesWrapper&>(Editable());
  auto* editor = static_cast<TConvertStringsEditorLink*>(wrapper.Editor().get());
  const TConvertStringsResult result = ShowConvertStringsDialog(wrapper.List(), editor);
  wrapper.RescanRequested = result == TConvertStringsResult::Rescan;
  return result != TConvertStringsResult::Cancel;
}

void RegisterResStrDialogs() {
  if (TEditorFactory* factory = TEditorFactory::Instance())
    factory->RegisterEditor(TStringIdentTypesWrapperEditor::kClass);
}

void UnregisterResStrDialogs() {
  if (TEditorFactory* factory = TEditorFactory::Instance()) {
    factory->UnregisterEditor(TStringIdentTypesWrapperEditor::kClass);
  }
}

}  // namespace qor

/*
 * Shows the handler rows in a dockable list and keeps it in step with the code editor and the form
 * designer. Module changes, showing the window and Refresh lead to Rebuild, which reads the
 * tracker's link, refills rows_ and selects the rows of the handler at the caret. In the other
 * direction, selecting a row moves the caret through LocateHandler, and SelectComponent passes the
 * row's component to the designer. The list stores no texts but fetches them from rows_ by index,
 * so its item count has to follow each change of the rows. The locating_ flag keeps selections
 * made by the window from moving the caret.
 */
#include "ide/events/EventInfoForm.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

namespace {

constexpr TWord kVkF5 = 0x74;
constexpr int kRefreshImage = 26;
constexpr int kReportImage = 97;

// Returns a reference, so the destructor and ShowEventInfoView can assign the process-wide
// variable through it.
TCustomForm*& EventInfoVariable() { return EventInfoHostForm(); }

// The list is passed as owner as well as action list, so the action's lifetime is tied to it.
TAction* AddAction(TActionList* list, const Char* name, const Char* caption, TShortCut shortCut, int image,
                   TNotifyEvent run) {
  auto* action = new TAction(list);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetShortCut(shortCut);
  action->SetImageIndex(image);
  action->SetActionList(list);
  action->OnExecute = std::move(run);
  return action;
}

TMenuItem* AddItem(TComponent* owner, TMenuItem& parent, const Char* name, const Char* caption, TNotifyEvent click) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  item->OnClick = std::move(click);
  parent.Add(item);
  return item;
}

// Sets no caption or click handler, since the item takes both from its action.
TMenuItem* AddActionItem(TComponent* owner, TMenuItem& parent, const Char* name, TAction* action) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetAction(action);
  parent.Add(item);
  return item;
}

}  // namespace

TQoEventInfoForm::TQoEventInfoForm(TComponent* owner) : TIDEDockableForm(owner, kEventInfoSection) {
  SetCaption(u"Event handler Analysis");
  SetKeyPreview(true);
  // The controls must exist before the sort indicator is shown and before the observer is
  // connected, because both ShowSortIndicator and Rebuild use list_ without a null test.
  CreateControls();
  ShowSortIndicator();
  observer_ = std::make_unique<TTopModuleObserver>(nullptr);
  observer_->OnModuleChanged = [this](TTopModuleObserver&) { Rebuild(); };
  observer_->OnModuleSwitched = [this](TTopModuleObserver&) { Rebuild(); };
  OnActivate = [this](TObject*) { UpdateModule(); };
  OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) {
    if (key == VK_ESCAPE && shift == 0) {
      // Zeroing the key marks it as handled, so the focused control does not process Esc after the
      // form has closed.
      key = 0;
      Close();
    }
  };
  UpdateDockCaption();
}

TQoEventInfoForm::~TQoEventInfoForm() {
  // Drops the observer first, so that no module notification calls Rebuild on a form that is being
  // destroyed.
  observer_.reset();
  // The variable is cleared only if it still names this form; another form stored there is left
  // alone.
  if (EventInfoVariable() == this) EventInfoVariable() = nullptr;
}

void TQoEventInfoForm::CreateControls() {
  SetBounds(0, 0, 480, 300);
  status_ = new TLabel(this);
  status_->SetName(u"StatusLabel");
  status_->SetParent(this);
  status_->SetAlign(TAlign::alTop);
  status_->SetCaption(kNoDesignerInformation);

  list_ = new TListView(this);
  list_->SetName(u"EventList");
  list_->SetParent(this);
  list_->SetAlign(TAlign::alClient);
  // In owner-data mode the list knows only a count and asks OnData for the content of an index.
  list_->SetOwnerData(true);
  list_->SetMultiSelect(true);
  list_->SetReadOnly(true);
  list_->SetRowSelect(true);
  list_->SetEmptyText(kNoEventHandlers);
  list_->Columns() = {TListColumn{u"Component", 150}, TListColumn{u"Event", 150}, TListColumn{u"Event Handler", 151}};
  list_->OnData = [this](TObject*, TListItem& item) {
    const int index = item.Index();
    // The list's count and rows_ are updated one after the other, so an index without a row is
    // possible for a moment and is ignored.
    if (index < 0 || index >= rows_.Count()) return;
    const TEventHandlerInfo& row = rows_.Row(index);
    item.Caption = row.ComponentPath;
    item.SubItems = {row.EventName, row.HandlerName};
    item.ImageIndex = TEventHandlerRows::ImageOf(row);
  };
  list_->OnSelectItem = [this](TObject*, int index, bool selected) {
    // The rows the view selects itself locate nothing.
    if (locating_ || !selected || index < 0 || index >= rows_.Count()) return;
    LocateHandler(rows_.Row(index).HandlerName, true);
  };
  list_->OnDblClick = [this](TObject*) { SelectComponent(); };
  list_->OnEnter = [this](TObject*) { UpdateModule(); };

  actions_ = new TActionList(this);
  actions_->SetName(u"EventActions");
  TAction* refresh = AddAction(actions_, u"RefreshAction", u"Refresh", kVkF5, kRefreshImage, [this](TObject*) {
    Show();
    Rebuild();
  });
  TAction* report = AddAction(actions_, u"ReportAction", u"Report...", 0, kReportImage, [this](TObject*) { Report(); });
  TAction* select = AddAction(actions_, u"SelectComponentAction", u"Select Component",
                              static_cast<TShortCut>(scCtrl | VK_RETURN), -1, [this](TObject*) { SelectComponent(); });

  popup_ = new TPopupMenu(this);
  popup_->SetName(u"EventPopup");
  TMenuItem& items = popup_->Items();
  AddActionItem(this, items, u"ReportItem", report);
  AddItem(this, items, u"LocateHandlerItem", u"Locate Handler", [this](TObject*) {
    // The focused row is used, not the selection, which may hold several rows. Without focus the
    // index is negative and nothing happens.
    const int index = list_->ItemFocused();
    if (index >= 0 && index < rows_.Count()) LocateHandler(rows_.Row(index).HandlerName, true);
  });
  AddActionItem(this, items, u"SelectComponentItem", select);
  AddActionItem(this, items, u"RefreshItem", refresh);
  TMenuItem* sortOn = AddItem(this, items, u"SortOnItem", u"Sort on", nullptr);
  const Char* const captions[] = {u"Component", u"Event", u"Event Handler"};
  const Char* const names[] = {u"SortOnComponentItem", u"SortOnEventItem", u"SortOnHandlerItem"};
  // The loop index serves as the sort column, so captions and names must keep the order of
  // TEventSortColumn: 0 component, 1 event, 2 handler.
  for (int column = 0; column < 3; ++column) {
    TMenuItem* item =
        AddItem(this, *sortOn, names[column], captions[column], [this, column](TObject*) { SetSortColumn(column); });
    item->SetTag(column);
  }
}

// The link belongs to the tracker and is fetched anew for each use, not stored. It is nullptr
// while there is no tracker, which the callers test.
TQorModuleLink* TQoEventInfoForm::Link() const {
  TTopModuleTracker* tracker = TopModuleTracker();
  return tracker != nullptr ? &tracker->GetModuleLink() : nullptr;
}

void TQoEventInfoForm::UpdateModule() {
  if (TQorModuleLink* link = Link()) link->UpdateModule();
}

void TQoEventInfoForm::UpdateDockCaption() {
  SetDockCaption(Floating() ? kEventInfoFloatingCaption : kEventInfoDockedCaption);
}

void TQoEventInfoForm::DoShow() {
  TIDEDockableForm::DoShow();
  Rebuild();
}

void TQoEventInfoForm::Rebuild() {
  // Empties the rows and the list before the link is queried, so the list shows nothing from the
  // previous module in the meantime. Without a link the source stays at its defaults, and the
  // rebuild ends with no rows and the status for missing designer information.
  rows_.Clear();
  list_->SetItemCount(0);
  TEventAnalysisSource source;
  if (TQorModuleLink* link = Link()) {
    source.Designer = link->DesignerInterface();
    source.Module = link->GetModuleItem();
    source.Language = link->GetLanguage();
    source.FileName = link->GetFileName();
  }
  rows_.Rebuild(source);
  status_->SetCaption(rows_.Status());
  list_->SetItemCount(rows_.Count());
  // Comes last because it selects by row index, which needs the new, sorted rows and their count
  // in the list.
  SelectCurrentHandler();
}

void TQoEventInfoForm::ShowSortIndicator() {
  for (int i = 0; i < static_cast<int>(list_->Columns().size()); ++i) {
    TSortArrow arrow = TSortArrow::None;
    // Up stands for ascending, Down for descending; the other columns lose their arrow.
    if (i == rows_.SortColumn()) arrow = rows_.Descending() ? TSortArrow::Down : TSortArrow::Up;
    list_->Columns()[static_cast<std::size_t>(i)].SortArrow = arrow;
  }
}

void TQoEventInfoForm::SetSortColumn(int column) {
  rows_.SetSortColumn(column);
  ShowSortIndicator();
  list_->SetItemCount(rows_.Count());
}

String TQoEventInfoForm::CurrentHandler() const {
  TQorModuleLink* link = Link();
  TEditorInterface* editor = link != nullptr ? link->EditorInterface() : nullptr;
  int line = 0;
  int column = 0;
  // An editor that is not null implies a link that is not null, so link is used below without
  // another test.
  if (editor == nullptr || !editor->GetCursorPos(line, column)) return String();
  TCodeItem* found = nullptr;
  TCodeItem* scope = nullptr;
  FindItemAndScope(link->GetModuleItem(), line, column, found, scope);
  // Relies on the order of the kind enumeration: an item whose kind is ckModule or comes before it
  // yields an empty name.
  return found != nullptr && found->Kind() > ckModule ? String(found->Name()) : String();
}

void TQoEventInfoForm::SelectCurrentHandler() {
  // Selecting a row below triggers OnSelectItem. Without the flag that would call LocateHandler
  // and move the caret whose position is only being mirrored here.
  locating_ = true;
  list_->ClearSelection();
  list_->SetItemFocused(-1);
  const String handler = CurrentHandler();
  if (!handler.empty()) {
    // A handler shared by several events has several rows. If rows 2, 3 and 7 name it, all three
    // are selected and row 2 is scrolled into view.
    const std::vector<int> found = rows_.RowsOfHandler(handler);
    for (int index : found) list_->SetSelected(index, true);
    if (!found.empty()) list_->MakeVisible(found.front());
  }
  locating_ = false;
}

void TQoEventInfoForm::LocateHandler(const String& handlerName, bool keepFocus) {
  // Selection events can still arrive while the form is being destroyed; they must not reach the
  // link or the editor.
  if ((ComponentState() & csDestroying) != 0) return;
  TQorModuleLink* link = Link();
  if (link == nullptr) return;
  // The update precedes the lookup, so the line numbers used below come from the refreshed module.
  link->UpdateModule();
  TClassItem* designed = FindDesignedClass(link->DesignerInterface(), link->GetModuleItem());
  TCodeItem* method = designed != nullptr ? designed->FindChild(handlerName, TCodeItems{ckMethod}) : nullptr;
  if (method == nullptr) return;
  TCodeItem* target = method;
  // FindChild gives the declaration in the class; the body to jump to is at the implementation,
  // when the method has one.
  if (auto* proc = dynamic_cast<TProcItem*>(method); proc != nullptr && proc->ImplRef() != nullptr)
    target = proc->ImplRef();
  int line = 0;
  if (const TBlockBounds* bounds = target->BlockBounds()) {
    line = std::min(bounds->StartLine + 1, bounds->EndLine);
  } else if (auto* proc = dynamic_cast<TProcItem*>(target)) {
    line = std::min(proc->GetLastLine(), proc->GetBodyStartLine() + 1);
  } else {
    line = target->LineNr();
  }
  TEditorInterface* editor = link->EditorInterface();
  if (editor == nullptr) return;
  // Lowers the start position by one but not below zero: 3 becomes 2, and 0 stays 0.
  editor->GotoPosAndTop(target->GetStartLine(), line, std::max(target->ItemStartPos() - 1, 0));
  if (keepFocus) editor->ShowWithoutFocus();
}

void TQoEventInfoForm::SyncWithDesignerSelection() {
  TQorModuleLink* link = Link();
  TDesignerInterface* designer = link != nullptr ? link->DesignerInterface() : nullptr;
  if (designer != nullptr && designer->CanShowNonVisual() && designer->CanSelectInDesigner()) {
    TComponent* component = TDesignerInterface::GetFirstSelectedComponent(*designer);
    // The designed class is required first, since LocateHandler could find no method without it.
    if (component != nullptr && FindDesignedClass(designer, link->GetModuleItem()) != nullptr) {
      const std::vector<String> handlers = rows_.HandlersOfComponent(component->Name());
      const String current = CurrentHandler();
      // A caret already in one of the component's handlers stays there, even if that handler is
      // not the first in the list.
      const bool atOne =
          std::any_of(handlers.begin(), handlers.end(), [&current](const String& h) { return SameText(h, current); });
      // The first handler depends on the current sort order. The focus is not kept here, so
      // ShowWithoutFocus is not called.
      if (!handlers.empty() && !atOne) LocateHandler(handlers.front(), false);
    }
  }
  // Runs in each case, so the selection follows the caret even without a usable designer or
  // component.
  SelectCurrentHandler();
}

void TQoEventInfoForm::SelectComponent() {
  const int index = list_->ItemFocused();
  TQorModuleLink* link = Link();
  TDesignerInterface* designer = link != nullptr ? link->DesignerInterface() : nullptr;
  if (designer == nullptr || index < 0 || index >= rows_.Count()) return;
  String root;
  // The root class name is read from the designer at this moment, as the rows hold only the
  // component path.
  designer->GetRootClassName(root);
  designer->SelectComponent(root, rows_.Row(index).ComponentPath);
}

void TQoEventInfoForm::Report() { throw EQoToolsException(kEventReportNotAvailable); }

String TQoEventInfoForm::CustomFormState() const {
  std::vector<int> widths;
  // The widths go out in column order, because their position becomes the number in "Column_%d".
  for (const TListColumn& column : list_->Columns()) widths.push_back(column.Width);
  return rows_.CustomFormState(widths);
}

void TQoEventInfoForm::SetCustomFormState(const String& state) {
  std::vector<int> widths;
  // The present widths are passed in as defaults, so a column missing from the state keeps its
  // width when they are written back.
  for (const TListColumn& column : list_->Columns()) widths.push_back(column.Width);
  rows_.SetCustomFormState(state, widths);
  for (std::size_t i = 0; i < widths.size(); ++i) list_->Columns()[i].Width = widths[i];
  // Reading the state may have changed the sort column or direction and has sorted the rows again,
  // so the arrows and the list are refreshed too.
  ShowSortIndicator();
  list_->SetItemCount(rows_.Count());
}

// The cast gives nullptr both for an empty variable and for a form of another class.
TQoEventInfoForm* EventInfoView() { return dynamic_cast<TQoEventInfoForm*>(EventInfoVariable()); }

TQoEventInfoForm& ShowEventInfoView() {
  TQoEventInfoForm* form = EventInfoView();
  if (form == nullptr) {
    form = new TQoEventInfoForm(nullptr);
    // Stored before activation, so that code running during Activate already finds the window
    // through EventInfoView.
    EventInfoVariable() = form;
  }
  form->Activate();
  // Follows the activation because it looks up the component's handlers in rows_ and does not
  // rebuild them itself.
  form->SyncWithDesignerSelection();
  return *form;
}

}  // namespace qor

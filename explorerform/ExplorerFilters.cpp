// The explorer's member filters, view orders and rearrange mode.
//
// The filter state is the Checked state of the actions of
// MemberFilterActions: the published properties read and write it (the
// Hide* ones inverted), the filter toggles on MembersFilterbar and in the
// menus show the actions, and every filter action but the three tree
// options runs FilterChange when executed. A multi-step change is bracketed
// by BeginFilterUpdate/EndFilterUpdate, so the list is rebuilt once.
#include <algorithm>
#include <functional>
#include <optional>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "explorer/filters/FilterHandler.h"
#include "explorer/filters/VisibilityFilter.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorerform/ExplorerForm.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

struct TFilterActionSpec {
  const Char* name;
  const Char* caption;
};

// In the order of TFilterActionIndex.
constexpr TFilterActionSpec kFilterActions[] = {
    {u"FieldFilterAction", u"Show Fields"},
    {u"MethodFilterAction", u"Show Methods"},
    {u"PropertyFilterAction", u"Show Properties"},
    {u"EventFilterAction", u"Show Events"},
    {u"ResClauseFilterAction", u"Show Method Resolution Clauses"},
    {u"ContainersFilterAction", u"Show container types"},
    {u"TypesFilterAction", u"Show types"},
    {u"UnhandledTypesFilterAction", u"Show unhandled Types"},
    {u"LocalProcFilterAction", u"Show Local Procedures"},
    {u"AccessorsFilterAction", u"Show Property Accessors"},
    {u"ComponentFilterAction", u"Show Components"},
    {u"ControlFilterAction", u"Show Controls"},
    {u"EventHandlerFilterAction", u"Show Event Handlers"},
    {u"RegionFilterAction", u"Show Members in Regions"},
    {u"ShowAncestorRefsAction", u"Show Immediate Ancestors"},
    {u"ShowInterfaceRefsAction", u"Show supported interfaces"},
    {u"ShowContainedRegionsAction", u"Show contained regions"},
};

// The member kinds of the kind actions (faField .. faResClause).
constexpr TCodeItemKind kKindActionKinds[] = {ckField, ckMethod, ckProperty, ckEvent, ckResClause};

constexpr int kKindGroup = 1;
constexpr int kVisibilityGroup = 20;

struct TFilterItemSpec {
  const Char* name;
  int action;  // TFilterActionIndex
  int group;
};

// The filter toggles of MembersFilterbar after the search panel, in order;
// AllMembersBtn follows the kind group.
constexpr TFilterItemSpec kFilterItems[] = {
    {u"ContainersFilter", 5, 0},     {u"TypesFilter", 6, 0},           {u"UnhandledTypesFilter", 7, 0},
    {u"FieldFilter", 0, kKindGroup}, {u"MethodFilter", 1, kKindGroup}, {u"PropertyFilter", 2, kKindGroup},
    {u"EventFilter", 3, kKindGroup}, {u"AccessorsFilter", 9, 0},       {u"ResClauseFilter", 4, kKindGroup},
    {u"LocalProcFilter", 8, 8},      {u"RegionFilter", 13, 9},         {u"ComponentFilter", 10, 10},
    {u"ControlFilter", 11, 11},      {u"EventHandlerFilter", 12, 12},
};

// Shown by the default customisation of the bar (with the visibility items
// 1 and 2).
constexpr const Char* kDefaultShownItems[] = {u"FieldFilter", u"ComponentFilter", u"ControlFilter",
                                              u"EventHandlerFilter"};

constexpr const Char* kSortByCaptions[] = {
    u"Code", u"Name", u"Visibility, Name", u"Kind, Name", u"Visibility, Kind, Name", u"Kind, Visibility,Name"};
constexpr const Char* kDetailsSortingCaptions[] = {
    u"Code", u"Name", u"Visibility, Name", u"Kind, Name", u"Visibility, Kind, Name", u"Kind, Visibility, Name"};
constexpr const Char* kContentsOrderCaptions[] = {u"Code", u"Name", u"Hierarchy"};

TMenuItem* NewItem(TComponent* owner, const String& name, TMenuItem& parent) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  parent.Add(item);
  return item;
}

bool IsModuleSearchItem(const TCodeItem* item) {
  const auto* custom = dynamic_cast<const TQorCustomItem*>(item);
  return custom != nullptr && custom->CustomKind() == kCustomModuleSearch;
}

}  // namespace

// ---- creation --------------------------------------------------------------------------------------

void TQoExplorerForm::CreateFilterActions() {
  TActionList* filters = memberFilterActions_.get();
  for (int i = 0; i < faCount; ++i) {
    TAction* action = AddAction(filters, kFilterActions[i].name, kFilterActions[i].caption);
    filterActions_[i] = action;
    if (i >= faShowAncestorRefs) {
      action->OnExecute = [this, action](TObject*) { ToggleTreeOption(action); };
    } else {
      action->SetAutoCheck(true);
      action->OnExecute = [this](TObject*) { FilterChange(); };
    }
  }
  // The contents tree shows its regions until the state says otherwise.
  filterActions_[faShowContainedRegions]->SetChecked(true);
  TAction* rearrange = AddAction(filters, u"RearrangeModeAction", u"Rearrange");
  rearrange->OnExecute = [this](TObject*) { RearrangeModeActionExecute(); };
  TAction* rearrangeImpl = AddAction(filters, u"RearrangeImplModeAction", u"Rearrange Implementations");
  rearrangeImpl->OnExecute = [this](TObject*) { RearrangeImplModeActionExecute(); };
  AddAction(detailsActions_.get(), u"MoveUpAction", u"Move Entity Up")->SetVisible(false);
  AddAction(detailsActions_.get(), u"MoveDownAction", u"Move Entity Down")->SetVisible(false);
}

void TQoExplorerForm::CreateFilterItems() {
  TMenuItem& bar = membersFilterbar_->Items();
  // The member search panel comes first; the search bar fills it.
  auto* search = NewItem(this, u"SubstringFilterItem", bar);
  search->SetVisible(false);
  for (const TFilterItemSpec& spec : kFilterItems) {
    TMenuItem* item = NewItem(this, spec.name, bar);
    item->SetAction(filterActions_[spec.action]);
    item->SetGroupIndex(spec.group);
    MakeFilterItem(*item);
    bool shown = false;
    for (const Char* name : kDefaultShownItems) shown = shown || SameText(name, spec.name);
    item->SetCustomHidden(!shown);
    if (spec.action == faField) fieldFilterItem_ = item;
    if (spec.action == faAccessors) accessorsFilterItem_ = item;
    if (spec.action == faResClause) {
      allMembersBtn_ = NewItem(this, u"AllMembersBtn", bar);
      allMembersBtn_->SetCaption(u"Show All Members");
      allMembersBtn_->SetHint(u"Show All Members");
      allMembersBtn_->SetCustomHidden(true);
      allMembersBtn_->OnClick = [this](TObject*) { AllMembersButtonClick(); };
    }
  }
  // The same actions in the members list's popup menu.
  auto* memberTypes = NewItem(this, u"MemberTypeFilterItem", detailsPopup_->Items());
  memberTypes->SetCaption(u"Member Types");
  memberTypes->SetSubmenu(true);
  for (const TFilterItemSpec& spec : kFilterItems) {
    // The bar's groups, so the handler's Ctrl rule acts alike in both.
    TMenuItem* item = NewItem(this, String(spec.name) + u"Popup", *memberTypes);
    item->SetAction(filterActions_[spec.action]);
    item->SetGroupIndex(spec.group);
    item->SetAutoCheck(true);
  }
}

void TQoExplorerForm::CreateSortMenus() {
  const auto fill = [this](TMenuItem& parent, const Char* prefix, const Char* const* captions, int count,
                           const std::function<void(TMenuItem&)>& click) {
    for (int tag = 0; tag < count; ++tag) {
      TMenuItem* item = NewItem(this, String(prefix) + IntToStr(tag), parent);
      item->SetCaption(captions[tag]);
      item->SetTag(tag);
      item->SetRadioItem(true);
      item->SetGroupIndex(1);
      item->OnClick = [item, click](TObject*) { click(*item); };
    }
  };
  const auto sort = [this](TMenuItem& item) { ChangeSortMode(item); };
  fill(sortByPopupMenu_->Items(), u"SortBy", kSortByCaptions, 6, sort);
  sortByPopupMenu_->OnPopup = [this](TObject*) { SortByPopupMenuPopup(sortByPopupMenu_->Items()); };
  auto* detailsSorting = NewItem(this, u"DetailsSortingItem", detailsPopup_->Items());
  detailsSorting->SetCaption(u"Order Members View by");
  fill(*detailsSorting, u"DetailsSorting", kDetailsSortingCaptions, 6, sort);
  detailsSorting->OnPopup = [this, detailsSorting](TObject*) { SortByPopupMenuPopup(*detailsSorting); };
  auto* contentsOrder = NewItem(this, u"ContentsOrderItem", contentsPopup_->Items());
  contentsOrder->SetCaption(u"Order Contents View by");
  fill(*contentsOrder, u"ContentsOrder", kContentsOrderCaptions, 3,
       [this](TMenuItem& item) { ChangeContDisplayMode(item); });
  contentsOrder->OnPopup = [this](TObject*) { ContentsOrderItemClick(); };
}

void TQoExplorerForm::CreateVisibilityFilter() {
  visibilityFilter_ = std::make_unique<TVisibilityFilterController>(nullptr);
  visibilityFilter_->SetFilter(kAllVisibilities);
  auto* popupVisibility = NewItem(this, u"PopupVisibilityFilter", detailsPopup_->Items());
  popupVisibility->SetCaption(u"Visibility");
  auto* customizeVisibility = NewItem(this, u"CustomizeVisibilityFilter", customizePopup_->Items());
  customizeVisibility->SetCaption(u"Visibility");
  for (int i = 0; i < kVisibilityFilterSlots; ++i) {
    TAction* action = visibilityFilter_->GetAction(i);
    const auto add = [&](TMenuItem& parent, const String& name) {
      TMenuItem* item = NewItem(this, name, parent);
      item->SetAction(action);
      item->SetGroupIndex(kVisibilityGroup);
      MakeFilterItem(*item);
      return item;
    };
    TMenuItem* barItem = add(membersFilterbar_->Items(), String(u"Visibility") + IntToStr(i) + u"Item");
    barItem->SetCustomHidden(i == 0 || i == 3 || i == 4);
    add(*popupVisibility, String(u"PopupVisibility") + IntToStr(i) + u"Item");
    add(*customizeVisibility, String(u"CustomizeVisibility") + IntToStr(i) + u"Item");
  }
  // Every visibility shown, without running the filter (the counter is up
  // while the form is made).
  std::optional<TTB2FilterHandler> local;
  TTB2FilterHandler* handler = FilterHandler() != nullptr ? FilterHandler() : &local.emplace();
  handler->Lock();
  handler->SetGroupDown(*popupVisibility->Items(0), true);
  handler->Unlock();
  visibilityFilter_->OnChange = [this](TObject*) { FilterChange(); };
}

TCustomAction* TQoExplorerForm::FilterAction(int index) const { return filterActions_[index]; }

TMenuItem* TQoExplorerForm::FindMenuItem(StringView name) const {
  for (TMenuItem* root : {&membersFilterbar_->Items(), &detailsPopup_->Items(), &sortByPopupMenu_->Items(),
                          &contentsPopup_->Items(), &customizePopup_->Items()}) {
    if (TMenuItem* item = root->FindItem(name)) return item;
  }
  return nullptr;
}

// ---- the published filter values --------------------------------------------------------------

void TQoExplorerForm::SetActionChecked(TCustomAction* action, bool value) {
  if (action->Checked() == value) return;
  action->SetChecked(value);
  FilterChange();
}

TCodeItems TQoExplorerForm::ClassMemFilter() const {
  TCodeItems kinds;
  for (int i = faField; i <= faResClause; ++i) {
    if (filterActions_[i]->Checked()) kinds.Include(kKindActionKinds[i]);
  }
  return kinds;
}

void TQoExplorerForm::SetClassMemFilter(TCodeItems value) {
  BeginFilterUpdate();
  for (int i = faField; i <= faResClause; ++i) filterActions_[i]->SetChecked(value.Contains(kKindActionKinds[i]));
  EndFilterUpdate();
}

bool TQoExplorerForm::ShowContainers() const { return filterActions_[faContainers]->Checked(); }
void TQoExplorerForm::SetShowContainers(bool value) { SetActionChecked(filterActions_[faContainers], value); }
bool TQoExplorerForm::ShowTypes() const { return filterActions_[faTypes]->Checked(); }
void TQoExplorerForm::SetShowTypes(bool value) { SetActionChecked(filterActions_[faTypes], value); }
bool TQoExplorerForm::ShowUnhandledTypes() const { return filterActions_[faUnhandledTypes]->Checked(); }
void TQoExplorerForm::SetShowUnhandledTypes(bool value) { SetActionChecked(filterActions_[faUnhandledTypes], value); }
bool TQoExplorerForm::ShowLocalProcs() const { return filterActions_[faLocalProc]->Checked(); }
void TQoExplorerForm::SetShowLocalProcs(bool value) { SetActionChecked(filterActions_[faLocalProc], value); }
bool TQoExplorerForm::HideAccessors() const { return !filterActions_[faAccessors]->Checked(); }
void TQoExplorerForm::SetHideAccessors(bool value) { SetActionChecked(filterActions_[faAccessors], !value); }
bool TQoExplorerForm::HideComponents() const { return !filterActions_[faComponent]->Checked(); }
void TQoExplorerForm::SetHideComponents(bool value) { SetActionChecked(filterActions_[faComponent], !value); }
bool TQoExplorerForm::HideControls() const { return !filterActions_[faControl]->Checked(); }
void TQoExplorerForm::SetHideControls(bool value) { SetActionChecked(filterActions_[faControl], !value); }
bool TQoExplorerForm::HideEventHandlers() const { return !filterActions_[faEventHandler]->Checked(); }
void TQoExplorerForm::SetHideEventHandlers(bool value) { SetActionChecked(filterActions_[faEventHandler], !value); }
bool TQoExplorerForm::HideRegions() const { return !filterActions_[faRegion]->Checked(); }
void TQoExplorerForm::SetHideRegions(bool value) { SetActionChecked(filterActions_[faRegion], !value); }

void TQoExplorerForm::SetTreeOption(TCustomAction* action, bool value) {
  if (action->Checked() == value) return;
  action->SetChecked(value);
  if (!FilterUpdating()) RebuildContents();
}

void TQoExplorerForm::ToggleTreeOption(TCustomAction* action) {
  action->SetChecked(!action->Checked());
  RebuildContents();
}

bool TQoExplorerForm::ShowAncestors() const { return filterActions_[faShowAncestorRefs]->Checked(); }
void TQoExplorerForm::SetShowAncestors(bool value) { SetTreeOption(filterActions_[faShowAncestorRefs], value); }
bool TQoExplorerForm::ShowInterfaceSupport() const { return filterActions_[faShowInterfaceRefs]->Checked(); }
void TQoExplorerForm::SetShowInterfaceSupport(bool value) { SetTreeOption(filterActions_[faShowInterfaceRefs], value); }
bool TQoExplorerForm::ShowContainedRegions() const { return filterActions_[faShowContainedRegions]->Checked(); }
void TQoExplorerForm::SetShowContainedRegions(bool value) {
  SetTreeOption(filterActions_[faShowContainedRegions], value);
}

// ---- rebuilding ------------------------------------------------------------------------------------

void TQoExplorerForm::BeginFilterUpdate() {
  ++filterUpdateCount_;
  if (TTB2FilterHandler* handler = FilterHandler()) handler->Lock();
}

void TQoExplorerForm::EndFilterUpdate(bool filter) {
  if (TTB2FilterHandler* handler = FilterHandler()) handler->Unlock();
  if (filterUpdateCount_ > 0) --filterUpdateCount_;
  if (filterUpdateCount_ == 0 && filter) FilterChange();
}

void TQoExplorerForm::FilterChange() {
  if (FilterUpdating()) return;
  TCodeItem* selected = TContentsTree::NodeItem(contentsTree_->Selected());
  if (selected == nullptr) return;
  // The selection is taken over by the rebuilt list where its members are
  // still listed.
  RememberMemberSelection();
  ShowMembers();
  if (!IsModuleSearchItem(selected) && OnAutoSync) OnAutoSync(this);
}

void TQoExplorerForm::AllMembersButtonClick() {
  std::optional<TTB2FilterHandler> local;
  TTB2FilterHandler* handler = FilterHandler() != nullptr ? FilterHandler() : &local.emplace();
  // The group changes without running the action for each item (nor the
  // Ctrl rule of the handler); the action runs once afterwards.
  handler->Lock();
  if ((KeyboardShiftState() & ssCtrl) != 0) {
    handler->ToggleGroup(*fieldFilterItem_);
  } else {
    handler->SetGroupDown(*fieldFilterItem_, !TTB2FilterHandler::IsGroupDown(*fieldFilterItem_));
  }
  handler->Unlock();
  if (TBasicAction* action = fieldFilterItem_->Action(); action != nullptr && action->OnExecute) {
    action->OnExecute(action);
  }
}

void TQoExplorerForm::UpdateAccessorFilterGroup() {
  const int group = RavonOptions().ExclusiveAccessFilter() ? fieldFilterItem_->GroupIndex() : 0;
  accessorsFilterItem_->SetGroupIndex(group);
  if (TMenuItem* popup = detailsPopup_->Items().FindItem(u"AccessorsFilterPopup")) popup->SetGroupIndex(group);
}

TVisibilities TQoExplorerForm::VisibilityFilterSet() const {
  return visibilityFilter_ ? visibilityFilter_->GetFilter() : kAllVisibilities;
}

void TQoExplorerForm::SetVisibilityFilterSet(TVisibilities value) {
  if (visibilityFilter_) visibilityFilter_->SetFilter(value);
}

// ---- designer filters ------------------------------------------------------------------------------

void TQoExplorerForm::SetDesignerClassKind(int kind) {
  if (kind == designerClassKind_) return;
  designerClassKind_ = kind;
  UpdateDesignerFilterActions();
  // The member commands follow the designer class kind with the commands.
}

void TQoExplorerForm::UpdateDesignerFilterActions() {
  const bool designed = designerClassKind_ != 0;
  filterActions_[faComponent]->SetVisible(designed);
  filterActions_[faEventHandler]->SetVisible(designed);
  filterActions_[faControl]->SetVisible(designerClassKind_ == 2 && RavonOptions().SplitControls());
}

void TQoExplorerForm::DesignerFiltersChanged() {
  UpdateDesignerFilterActions();
  FilterChange();
}

// ---- view orders -----------------------------------------------------------------------------------

void TQoExplorerForm::ChangeSortMode(TMenuItem& item) {
  const auto tag = item.Tag();
  if (tag < moCode || tag > moKindVisibility) return;
  RavonOptions().SetDetailsSortMode(static_cast<TMemberOrder>(tag));
}

void TQoExplorerForm::SortByPopupMenuPopup(TMenuItem& menu) {
  const auto mode = static_cast<std::intptr_t>(RavonOptions().DetailsSortMode());
  for (int i = 0; i < menu.Count(); ++i) menu.Items(i)->SetChecked(menu.Items(i)->Tag() == mode);
}

void TQoExplorerForm::ChangeContDisplayMode(TMenuItem& item) {
  const auto tag = item.Tag();
  if (tag < dmCode || tag > dmHierarchy) return;
  RavonOptions().SetContentsDisplayMode(static_cast<TContentsDisplayMode>(tag));
}

void TQoExplorerForm::ContentsOrderItemClick() {
  TMenuItem* menu = contentsPopup_->Items().FindItem(u"ContentsOrderItem");
  const auto mode = static_cast<std::intptr_t>(RavonOptions().ContentsDisplayMode());
  for (int i = 0; i < menu->Count(); ++i) menu->Items(i)->SetChecked(menu->Items(i)->Tag() == mode);
}

// ---- rearrange mode --------------------------------------------------------------------------------

void TQoExplorerForm::SetRearrangeMode(int mode) {
  if (mode < 0 || mode > 2 || mode == rearrangeMode_) return;
  rearrangeMode_ = mode;
  if (TCustomAction* action = FindAction(u"RearrangeModeAction")) action->SetChecked(mode == 1);
  if (TCustomAction* action = FindAction(u"RearrangeImplModeAction")) action->SetChecked(mode == 2);
  for (const Char* name : {u"MoveUpAction", u"MoveDownAction"}) {
    if (TCustomAction* action = FindAction(name)) action->SetVisible(mode != 0);
  }
  if (mode != 0) memberSearchText_.clear();
  FilterChange();
}

void TQoExplorerForm::RearrangeModeActionExecute() { SetRearrangeMode(rearrangeMode_ == 1 ? 0 : 1); }

void TQoExplorerForm::RearrangeImplModeActionExecute() {
  if (language_ == nullptr || language_->IsCSharp()) return;
  SetRearrangeMode(rearrangeMode_ == 2 ? 0 : 2);
}

}  // namespace qor

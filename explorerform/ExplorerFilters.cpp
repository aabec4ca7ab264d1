/*
 * Keeps the explorer's member filters as checked actions shared by the filter bar and the members
 * popup menu, so the getters and setters work on action state instead of separate flags. Member
 * filter changes go to FilterChange, which has the members list shown again, while the three tree
 * options rebuild the contents tree. A nestable update counter holds FilterChange back so a batch
 * of changes can end in one refresh. CreateFilterActions has to run before CreateFilterItems,
 * which binds menu items to the actions and saves the item pointers that later methods use.
 */
#include "explorerform/ExplorerFilters.h"

#include <optional>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "explorer/filters/FilterHandler.h"
#include "explorer/filters/VisibilityFilter.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorerform/ExplorerContents.h"
#include "explorerform/ExplorerControls.h"
#include "explorerform/ExplorerForm.h"
#include "explorerform/ExplorerMembers.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

// One row per action index: CreateFilterActions reads row i for filterActions_[i], so a new index
// needs its row at the same position and the table must reach faCount rows.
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

// The five member kinds share this group, which lets AllMembersButtonClick switch them together
// through the field item alone.
constexpr int kKindGroup = 1;
// Differs from each group number used in kFilterItems (0, 1 and 8 to 12), so group operations on
// visibility items leave the other toggles alone.
constexpr int kVisibilityGroup = 20;

// Ties a menu item to an action by its number. The rows hold literal numbers, so reordering
// TFilterActionIndex means renumbering them too; row order is the order on the bar and in the
// popup.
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

// Gives false for nullptr as well as for items of another type, because dynamic_cast of a null
// pointer yields null.
bool IsModuleSearchItem(const TCodeItem* item) {
  const auto* custom = dynamic_cast<const TQorCustomItem*>(item);
  return custom != nullptr && custom->CustomKind() == kCustomModuleSearch;
}

}  // namespace

TExplorerFilters::TExplorerFilters(TQoExplorerForm& form) : form_(form) {}

TExplorerFilters::~TExplorerFilters() = default;

// ---- creation --------------------------------------------------------------------------------------

void TExplorerFilters::CreateFilterActions() {
  TActionList* filters = form_.MemberFilterActions();
  for (int i = 0; i < faCount; ++i) {
    TAction* action = AddExplorerAction(filters, kFilterActions[i].name, kFilterActions[i].caption);
    filterActions_[i] = action;
    // Splits the table in two: indexes from faShowAncestorRefs on are tree options, those below it
    // are member filters. An action added on the wrong side would refresh the wrong pane.
    if (i >= faShowAncestorRefs) {
      // No auto check is set for these, since ToggleTreeOption flips the check itself before it
      // rebuilds the tree.
      action->OnExecute = [this, action](TObject*) { ToggleTreeOption(action); };
    } else {
      // The action changes its own check mark, so the handler only has to refresh the list from
      // the new state.
      action->SetAutoCheck(true);
      action->OnExecute = [this](TObject*) { FilterChange(); };
    }
  }
  // The contents tree shows its regions until the state says otherwise.
  filterActions_[faShowContainedRegions]->SetChecked(true);
}

// Makes two menu items per table row, one on the bar and one in the members popup, both bound to
// the same action so that they share one checked state.
void TExplorerFilters::CreateFilterItems() {
  TMenuItem& bar = form_.Controls().MembersFilterbar->Items();
  // The member search panel comes first; the search bar fills it.
  auto* search = AddExplorerMenuItem(&form_, u"SubstringFilterItem", bar);
  search->SetVisible(false);
  for (const TFilterItemSpec& spec : kFilterItems) {
    TMenuItem* item = AddExplorerMenuItem(&form_, spec.name, bar);
    item->SetAction(filterActions_[spec.action]);
    item->SetGroupIndex(spec.group);
    MakeFilterItem(*item);
    // Only the names in kDefaultShownItems start visible on the bar. FieldFilter matches and gets
    // SetCustomHidden(false); MethodFilter matches none of the four and gets true.
    bool shown = false;
    for (const Char* name : kDefaultShownItems) shown = shown || SameText(name, spec.name);
    item->SetCustomHidden(!shown);
    // AllMembersButtonClick and UpdateAccessorFilterGroup dereference the saved items without a
    // null check, so they may be called only after this loop has run.
    if (spec.action == faField) fieldFilterItem_ = item;
    if (spec.action == faAccessors) accessorsFilterItem_ = item;
    // Adding the button inside the loop places it right after ResClauseFilter, the last row of the
    // kind group, and before LocalProcFilter.
    if (spec.action == faResClause) {
      allMembersBtn_ = AddExplorerMenuItem(&form_, u"AllMembersBtn", bar);
      allMembersBtn_->SetCaption(u"Show All Members");
      allMembersBtn_->SetHint(u"Show All Members");
      allMembersBtn_->SetCustomHidden(true);
      allMembersBtn_->OnClick = [this](TObject*) { AllMembersButtonClick(); };
    }
  }
  // The same actions in the members list's popup menu.
  auto* memberTypes = AddExplorerMenuItem(&form_, u"MemberTypeFilterItem", form_.Controls().DetailsPopup->Items());
  memberTypes->SetCaption(u"Member Types");
  memberTypes->SetSubmenu(true);
  for (const TFilterItemSpec& spec : kFilterItems) {
    // The bar's groups, so the handler's Ctrl rule acts alike in both.
    TMenuItem* item = AddExplorerMenuItem(&form_, String(spec.name) + u"Popup", *memberTypes);
    item->SetAction(filterActions_[spec.action]);
    item->SetGroupIndex(spec.group);
    item->SetAutoCheck(true);
  }
}

// Puts each visibility action in three places: the bar, the members popup and the customize popup.
// OnChange is attached last, so the initial settings made here cannot reach FilterChange through
// it.
void TExplorerFilters::CreateVisibilityFilter() {
  visibilityFilter_ = std::make_unique<TVisibilityFilterController>(nullptr);
  visibilityFilter_->SetFilter(kAllVisibilities);
  auto* popupVisibility = AddExplorerMenuItem(&form_, u"PopupVisibilityFilter", form_.Controls().DetailsPopup->Items());
  popupVisibility->SetCaption(u"Visibility");
  auto* customizeVisibility =
      AddExplorerMenuItem(&form_, u"CustomizeVisibilityFilter", form_.Controls().CustomizePopup->Items());
  customizeVisibility->SetCaption(u"Visibility");
  for (int i = 0; i < kVisibilityFilterSlots; ++i) {
    TAction* action = visibilityFilter_->GetAction(i);
    const auto add = [&](TMenuItem& parent, const String& name) {
      TMenuItem* item = AddExplorerMenuItem(&form_, name, parent);
      item->SetAction(action);
      item->SetGroupIndex(kVisibilityGroup);
      MakeFilterItem(*item);
      return item;
    };
    TMenuItem* barItem = add(form_.Controls().MembersFilterbar->Items(), String(u"Visibility") + IntToStr(i) + u"Item");
    barItem->SetCustomHidden(i == 0 || i == 3 || i == 4);
    add(*popupVisibility, String(u"PopupVisibility") + IntToStr(i) + u"Item");
    add(*customizeVisibility, String(u"CustomizeVisibility") + IntToStr(i) + u"Item");
  }
  // Every visibility shown, without running the filter (the counter is up
  // while the form is made).
  std::optional<TTB2FilterHandler> local;
  // Without a shared filter handler a temporary one does the work; the optional keeps it alive
  // until the method returns, past the Unlock call.
  TTB2FilterHandler* handler = FilterHandler() != nullptr ? FilterHandler() : &local.emplace();
  handler->Lock();
  // The first item of the submenu, made for slot 0, stands for its whole group here.
  handler->SetGroupDown(*popupVisibility->Items(0), true);
  handler->Unlock();
  visibilityFilter_->OnChange = [this](TObject*) { FilterChange(); };
}

void TExplorerFilters::FreeVisibilityFilter() { visibilityFilter_.reset(); }

// ---- the published filter values --------------------------------------------------------------

void TExplorerFilters::SetActionChecked(TCustomAction* action, bool value) {
  // Setting the value already held returns here, so it costs no rebuild of the members list.
  if (action->Checked() == value) return;
  action->SetChecked(value);
  FilterChange();
}

TCodeItems TExplorerFilters::ClassMemFilter() const {
  TCodeItems kinds;
  // The same i indexes the actions and kKindActionKinds, which works because faField is 0 and the
  // five kind actions are consecutive in the table's order.
  for (int i = faField; i <= faResClause; ++i) {
    if (filterActions_[i]->Checked()) kinds.Include(kKindActionKinds[i]);
  }
  return kinds;
}

// Replaces the whole set: a value of ckField and ckMethod checks actions 0 and 1 and unchecks 2, 3
// and 4. The update bracket keeps these five steps from refreshing the list one by one.
void TExplorerFilters::SetClassMemFilter(TCodeItems value) {
  BeginFilterUpdate();
  for (int i = faField; i <= faResClause; ++i) filterActions_[i]->SetChecked(value.Contains(kKindActionKinds[i]));
  EndFilterUpdate();
}

bool TExplorerFilters::ShowContainers() const { return filterActions_[faContainers]->Checked(); }
void TExplorerFilters::SetShowContainers(bool value) { SetActionChecked(filterActions_[faContainers], value); }
bool TExplorerFilters::ShowTypes() const { return filterActions_[faTypes]->Checked(); }
void TExplorerFilters::SetShowTypes(bool value) { SetActionChecked(filterActions_[faTypes], value); }
bool TExplorerFilters::ShowUnhandledTypes() const { return filterActions_[faUnhandledTypes]->Checked(); }
void TExplorerFilters::SetShowUnhandledTypes(bool value) { SetActionChecked(filterActions_[faUnhandledTypes], value); }
bool TExplorerFilters::ShowLocalProcs() const { return filterActions_[faLocalProc]->Checked(); }
void TExplorerFilters::SetShowLocalProcs(bool value) { SetActionChecked(filterActions_[faLocalProc], value); }
// The Hide properties are the inverse of their Show actions: SetHideAccessors(true) unchecks the
// accessors action, and HideAccessors then returns true.
bool TExplorerFilters::HideAccessors() const { return !filterActions_[faAccessors]->Checked(); }
void TExplorerFilters::SetHideAccessors(bool value) { SetActionChecked(filterActions_[faAccessors], !value); }
bool TExplorerFilters::HideComponents() const { return !filterActions_[faComponent]->Checked(); }
void TExplorerFilters::SetHideComponents(bool value) { SetActionChecked(filterActions_[faComponent], !value); }
bool TExplorerFilters::HideControls() const { return !filterActions_[faControl]->Checked(); }
void TExplorerFilters::SetHideControls(bool value) { SetActionChecked(filterActions_[faControl], !value); }
bool TExplorerFilters::HideEventHandlers() const { return !filterActions_[faEventHandler]->Checked(); }
void TExplorerFilters::SetHideEventHandlers(bool value) { SetActionChecked(filterActions_[faEventHandler], !value); }
bool TExplorerFilters::HideRegions() const { return !filterActions_[faRegion]->Checked(); }
void TExplorerFilters::SetHideRegions(bool value) { SetActionChecked(filterActions_[faRegion], !value); }

// The counterpart of SetActionChecked for the tree options. During a filter update only the check
// is stored, and EndFilterUpdate itself calls just FilterChange, so a caller that batches tree
// options must ask for the tree's rebuild separately.
void TExplorerFilters::SetTreeOption(TCustomAction* action, bool value) {
  if (action->Checked() == value) return;
  action->SetChecked(value);
  if (!FilterUpdating()) form_.Contents().RebuildContents();
}

// Runs when the action is executed. Unlike SetTreeOption it has no value to compare, so the state
// changes each time and the rebuild is requested without looking at the filter update counter.
void TExplorerFilters::ToggleTreeOption(TCustomAction* action) {
  action->SetChecked(!action->Checked());
  form_.Contents().RebuildContents();
}

bool TExplorerFilters::ShowAncestors() const { return filterActions_[faShowAncestorRefs]->Checked(); }
void TExplorerFilters::SetShowAncestors(bool value) { SetTreeOption(filterActions_[faShowAncestorRefs], value); }
bool TExplorerFilters::ShowInterfaceSupport() const { return filterActions_[faShowInterfaceRefs]->Checked(); }
void TExplorerFilters::SetShowInterfaceSupport(bool value) {
  SetTreeOption(filterActions_[faShowInterfaceRefs], value);
}
bool TExplorerFilters::ShowContainedRegions() const { return filterActions_[faShowContainedRegions]->Checked(); }
void TExplorerFilters::SetShowContainedRegions(bool value) {
  SetTreeOption(filterActions_[faShowContainedRegions], value);
}

// ---- rebuilding ------------------------------------------------------------------------------------

void TExplorerFilters::BeginFilterUpdate() {
  // Calls nest, and each needs its own EndFilterUpdate; otherwise the counter stays above zero and
  // the handler keeps a lock.
  ++filterUpdateCount_;
  if (TTB2FilterHandler* handler = FilterHandler()) handler->Lock();
}

void TExplorerFilters::EndFilterUpdate(bool filter) {
  if (TTB2FilterHandler* handler = FilterHandler()) handler->Unlock();
  // The test keeps a surplus call from taking the counter below zero.
  if (filterUpdateCount_ > 0) --filterUpdateCount_;
  // Only the outermost call refreshes. After two Begin calls the first End goes from 2 to 1 and
  // does nothing more, the second goes from 1 to 0 and calls FilterChange, provided its own filter
  // argument is true.
  if (filterUpdateCount_ == 0 && filter) FilterChange();
}

void TExplorerFilters::FilterChange() {
  if (FilterUpdating()) return;
  // The members list depends on the selected tree node, so with no selection there is nothing to
  // list and the refresh ends here.
  TCodeItem* selected = TContentsTree::NodeItem(form_.Controls().ContentsTree->Selected());
  if (selected == nullptr) return;
  // The selection is taken over by the rebuilt list where its members are
  // still listed.
  form_.Members().RememberMemberSelection();
  // Must follow RememberMemberSelection, which needs the old list still in place.
  form_.Members().ShowMembers();
  // The module search item still gets its list shown again, but does not trigger the auto sync
  // callback.
  if (!IsModuleSearchItem(selected) && OnAutoSync) OnAutoSync(&form_);
}

void TExplorerFilters::AllMembersButtonClick() {
  std::optional<TTB2FilterHandler> local;
  TTB2FilterHandler* handler = FilterHandler() != nullptr ? FilterHandler() : &local.emplace();
  // The group changes without running the action for each item (nor the
  // Ctrl rule of the handler); the action runs once afterwards.
  handler->Lock();
  // With Ctrl held, ToggleGroup is applied to the kind group. Otherwise the group moves as one: if
  // IsGroupDown reports true it is released, if false it is pressed.
  if ((KeyboardShiftState() & ssCtrl) != 0) {
    handler->ToggleGroup(*fieldFilterItem_);
  } else {
    handler->SetGroupDown(*fieldFilterItem_, !TTB2FilterHandler::IsGroupDown(*fieldFilterItem_));
  }
  handler->Unlock();
  // The field action's handler is the common FilterChange call, so running it once covers the
  // changes to all five kinds.
  if (TBasicAction* action = fieldFilterItem_->Action(); action != nullptr && action->OnExecute) {
    action->OnExecute(action);
  }
}

void TExplorerFilters::UpdateAccessorFilterGroup() {
  // With the exclusive option on, the accessors toggle joins the field item's group (1); with it
  // off it returns to group 0, as in kFilterItems. The bar item and its popup twin get the same
  // number so that both react alike.
  const int group = RavonOptions().ExclusiveAccessFilter() ? fieldFilterItem_->GroupIndex() : 0;
  accessorsFilterItem_->SetGroupIndex(group);
  if (TMenuItem* popup = form_.Controls().DetailsPopup->Items().FindItem(u"AccessorsFilterPopup"))
    popup->SetGroupIndex(group);
}

TVisibilities TExplorerFilters::VisibilityFilterSet() const {
  // Before the controller is created and after FreeVisibilityFilter there is no filter to read, so
  // every visibility counts as shown; the setter ignores its value in that state.
  return visibilityFilter_ ? visibilityFilter_->GetFilter() : kAllVisibilities;
}

void TExplorerFilters::SetVisibilityFilterSet(TVisibilities value) {
  if (visibilityFilter_) visibilityFilter_->SetFilter(value);
}

// ---- designer filters ------------------------------------------------------------------------------

void TExplorerFilters::SetDesignerClassKind(int kind) {
  // Stores the kind before updating, because UpdateDesignerFilterActions reads the member. The
  // members list is not refreshed from here; DesignerFiltersChanged does that.
  if (kind == designerClassKind_) return;
  designerClassKind_ = kind;
  UpdateDesignerFilterActions();
  // The member commands follow the designer class kind with the commands.
}

void TExplorerFilters::UpdateDesignerFilterActions() {
  // Kind 0 hides all three designer actions. Any other kind shows the component and event handler
  // actions, and the control action appears only for kind 2 with the SplitControls option on.
  // Visibility alone changes, so checks survive while an action is hidden.
  const bool designed = designerClassKind_ != 0;
  filterActions_[faComponent]->SetVisible(designed);
  filterActions_[faEventHandler]->SetVisible(designed);
  filterActions_[faControl]->SetVisible(designerClassKind_ == 2 && RavonOptions().SplitControls());
}

void TExplorerFilters::DesignerFiltersChanged() {
  UpdateDesignerFilterActions();
  FilterChange();
}

}  // namespace qor

// The explorer's member filters, the designer filters and the member search
// text.
//
// The filter state is the Checked state of the actions of
// MemberFilterActions: the published properties read and write it (the
// Hide* ones inverted), the filter toggles on MembersFilterbar and in the
// menus show the actions, and every filter action but the three tree
// options runs FilterChange when executed. A multi-step change is bracketed
// by BeginFilterUpdate/EndFilterUpdate, so the list is rebuilt once.
//
// Main thread only.
#pragma once

#include <array>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCustomAction;
class TMenuItem;
class TQoExplorerForm;
class TVisibilityFilterController;

class TExplorerFilters {
 public:
  explicit TExplorerFilters(TQoExplorerForm& form);
  ~TExplorerFilters();
  TExplorerFilters(const TExplorerFilters&) = delete;
  TExplorerFilters& operator=(const TExplorerFilters&) = delete;

  // ---- creation
  // The filter actions in MemberFilterActions, their toggles on
  // MembersFilterbar and in DetailsPopup, and the visibility filter's
  // actions and items.
  void CreateFilterActions();
  void CreateFilterItems();
  void CreateVisibilityFilter();
  void FreeVisibilityFilter();

  // ---- the published values
  // A change rebuilds the members list (once, inside a filter update).
  bool HideAccessors() const;
  void SetHideAccessors(bool value);
  bool HideComponents() const;
  void SetHideComponents(bool value);
  bool HideControls() const;
  void SetHideControls(bool value);
  bool HideEventHandlers() const;
  void SetHideEventHandlers(bool value);
  bool HideRegions() const;
  void SetHideRegions(bool value);
  TCodeItems ClassMemFilter() const;
  void SetClassMemFilter(TCodeItems value);
  bool ShowContainers() const;
  void SetShowContainers(bool value);
  bool ShowLocalProcs() const;
  void SetShowLocalProcs(bool value);
  bool ShowTypes() const;
  void SetShowTypes(bool value);
  bool ShowUnhandledTypes() const;
  void SetShowUnhandledTypes(bool value);
  // The three tree options: a change rebuilds the tree.
  bool ShowAncestors() const;
  void SetShowAncestors(bool value);
  bool ShowContainedRegions() const;
  void SetShowContainedRegions(bool value);
  bool ShowInterfaceSupport() const;
  void SetShowInterfaceSupport(bool value);
  bool ShowAutomatedFilter() const { return showAutomatedFilter_; }
  void SetShowAutomatedFilter(bool value) { showAutomatedFilter_ = value; }
  TVisibilities VisibilityFilterSet() const;
  void SetVisibilityFilterSet(TVisibilities value);

  // ---- the items and the visibility filter
  TMenuItem* FieldFilterItem() const { return fieldFilterItem_; }
  TMenuItem* AccessorsFilterItem() const { return accessorsFilterItem_; }
  TVisibilityFilterController* VisibilityFilter() const { return visibilityFilter_.get(); }

  // ---- filtering
  // Raises the filter-update counter and locks the toolbar filter handler;
  // EndFilterUpdate unlocks it, lowers the counter and, when it reaches 0
  // and filter is set, runs FilterChange.
  void BeginFilterUpdate();
  void EndFilterUpdate(bool filter = true);
  bool FilterUpdating() const { return filterUpdateCount_ > 0; }
  // The members of the selected tree item again, unless filter updates are
  // held or no tree item is selected: the selection of the list is kept,
  // and, unless the "Module Search" node is selected, OnAutoSync runs.
  void FilterChange();
  // "Show All Members": with Ctrl held the kind group is inverted, else it
  // is unchecked when every visible item of it is checked and checked
  // otherwise; then the list is rebuilt once.
  void AllMembersButtonClick();
  // The accessors filter item in the kind group under the option
  // ExclusiveAccessFilter, else in a group of its own (0).
  void UpdateAccessorFilterGroup();
  // The automatic synchronisation with the editor after a filter change
  // (the form is the sender).
  TNotifyEvent OnAutoSync;

  // ---- designer filters
  // The designer filter toggles shown for the designer class kind (and the
  // option SplitControls); DesignerFiltersChanged then filters again.
  void UpdateDesignerFilterActions();
  void DesignerFiltersChanged();
  bool DesignerClassShown() const { return designerClassKind_ != 0; }
  int DesignerClassKind() const { return designerClassKind_; }
  void SetDesignerClassKind(int kind);

  // ---- the member search
  // The member search text (the search bar keeps it in its edit once it is
  // on the form); entering rearrange mode clears it.
  const String& MemberSearchText() const { return memberSearchText_; }
  void SetMemberSearchText(const String& value) { memberSearchText_ = value; }

 private:
  enum TFilterActionIndex {
    faField,
    faMethod,
    faProperty,
    faEvent,
    faResClause,
    faContainers,
    faTypes,
    faUnhandledTypes,
    faLocalProc,
    faAccessors,
    faComponent,
    faControl,
    faEventHandler,
    faRegion,
    faShowAncestorRefs,
    faShowInterfaceRefs,
    faShowContainedRegions,
    faCount
  };

  void SetActionChecked(TCustomAction* action, bool value);
  void SetTreeOption(TCustomAction* action, bool value);
  void ToggleTreeOption(TCustomAction* action);

  TQoExplorerForm& form_;
  // The filter state is in these actions.
  std::array<TCustomAction*, faCount> filterActions_{};
  TMenuItem* fieldFilterItem_ = nullptr;
  TMenuItem* accessorsFilterItem_ = nullptr;
  TMenuItem* allMembersBtn_ = nullptr;
  std::unique_ptr<TVisibilityFilterController> visibilityFilter_;
  int filterUpdateCount_ = 0;
  int designerClassKind_ = 0;
  String memberSearchText_;
  bool showAutomatedFilter_ = false;
};

}  // namespace qor

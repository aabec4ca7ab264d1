// What the explorer keeps of itself: its view state per module, its
// settings in the registry, and the dock layout of its member toolbars.
//
// TExplorerModuleState is one module's view state, kept on the module's
// cache entry (TModuleInfo::SetExplorerState), so it lives as long as the
// entry and survives switching to other modules: the collapsed-node keys of
// the contents tree (an owned list; SetCollapsed copies) and the first-visit
// flag (true when made, cleared the first time the state is applied).
//
// TExplorerFormState is a transient object over one explorer whose
// published properties read and write the explorer's settings directly, so
// the published-property store (foundation/stores/ObjectAccess.h) keeps them as one
// string value each:
//   DocPaneClosed DocSplit HideAccessors HideComponents HideControls
//   HideEventHandlers HideRegions MemberFilter (kind set) ShowAncestors
//   ShowAutomatedFilter ShowContainedRegions ShowContainers
//   ShowInterfaceSupport ShowLocalProcs ShowTypes ShowUnhandledTypes
//   Splitter (always read as 0; a written value is ignored) TipsHeight
//   VisibilityFilter (visibility set) WarnExcludeModule
// LoadExplorerState and SaveExplorerState read and write them under the
// product's settings key + "\Explorer"; a missing value keeps the
// explorer's own, and so does every value while the add-in's settings could
// not be loaded (neither reads nor writes then).
//
// TExplorerDockConfiguration is the dock layout of the explorer's member
// toolbars (the members toolbar, the member filter bar and the entity bar's
// toolbar, in this order): whatever dock a state names, the toolbars go on
// the explorer's member top dock; a stored shrink mode is not applied; an
// update also holds back the top dock's arrangement until the outermost end.
// Its states live under ExplorerToolbarsKey().
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "ide/bridge/DockConfiguration.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TQoExplorerForm;
class TTreeviewState;

class TExplorerModuleState : public TObject {
 public:
  TExplorerModuleState();
  ~TExplorerModuleState() override;

  TStringList& Collapsed() { return *collapsed_; }
  void SetCollapsed(const TStrings& lines) { collapsed_->Assign(lines); }
  bool FirstVisit() const { return firstVisit_; }
  void SetFirstVisit(bool value) { firstVisit_ = value; }
  // The tree state's collapsed keys -> Collapsed.
  void StoreFrom(const TTreeviewState& state);
  // Collapsed -> the tree state's collapsed keys.
  void ApplyTo(TTreeviewState& state) const;

 private:
  std::unique_ptr<TStringList> collapsed_;
  bool firstVisit_ = true;
};

class TCustomExplorerFormState : public TObject, public IPublished {
 public:
  explicit TCustomExplorerFormState(TQoExplorerForm& form) : form_(form) {}
  TQoExplorerForm& Form() const { return form_; }

 private:
  TQoExplorerForm& form_;
};

class TExplorerFormState : public TCustomExplorerFormState {
 public:
  using TCustomExplorerFormState::TCustomExplorerFormState;
  const TClassInfo& PublishedClassInfo() const override;
};

// "\" + the product's settings key + "\Explorer", and its "\Toolbars".
String ExplorerStateKey();
String ExplorerToolbarsKey();

void LoadExplorerState(TQoExplorerForm& form);
void SaveExplorerState(TQoExplorerForm& form);

class TExplorerDockConfiguration : public TCustomDockConfiguration {
 public:
  explicit TExplorerDockConfiguration(TQoExplorerForm& form) : form_(form) {}

  void BeginUpdate() override;
  void EndUpdate() override;
  TToolbarDock* FindDock(const String& name) override;
  std::vector<TToolbar*> GetToolbars() override;
  bool RestoreShrinkMode() override { return false; }

 private:
  TQoExplorerForm& form_;
};

}  // namespace qor

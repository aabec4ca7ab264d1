/*
 * Moves the explorer's settings between the live form and the registry, keeps the collapsed tree
 * nodes of a module, and tells the dock layout code which toolbars and dock to use. Loading and
 * saving both make a short-lived state object over the form and pass it to the published-property
 * store, which works through the table of getters and setters. Those act directly on the form's
 * filters and panes, so there is no second copy of the settings to keep in step.
 */
#include "explorerform/ExplorerState.h"

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/views/ExplorerTreeState.h"
#include "explorerform/ExplorerFilters.h"
#include "explorerform/ExplorerForm.h"
#include "foundation/stores/ObjectAccess.h"
#include "ide/commands/RavonDataModule.h"
#include "platform/os/Registry.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

namespace {

// Describes the visibility filter as a set over TVisibility, for the "VisibilityFilter" property
// below.
constexpr TTypeInfo TypeInfoTVisibilities = SetTypeInfo(u"TVisibilities", TypeInfoTVisibility);

}  // namespace

// ---- TExplorerModuleState -------------------------------------------------------------

TExplorerModuleState::TExplorerModuleState() : collapsed_(std::make_unique<TStringList>()) {}
TExplorerModuleState::~TExplorerModuleState() = default;

// Replaces the whole list, so keys from an earlier visit do not pile up. Neither this nor ApplyTo
// touches the first-visit flag; the caller has to clear it.
void TExplorerModuleState::StoreFrom(const TTreeviewState& state) { collapsed_->Assign(state.CollapsedKeys()); }

void TExplorerModuleState::ApplyTo(TTreeviewState& state) const { state.SetCollapsedKeys(*collapsed_); }

// ---- TExplorerFormState ---------------------------------------------------------------

const TClassInfo& TExplorerFormState::PublishedClassInfo() const {
  using T = TExplorerFormState;
  using F = TExplorerFilters;
  using P = TExplorerPanes;
  // A Boolean property over the getter and setter of the explorer's filters
  // or panes.
  auto get = [](bool (F::*getter)() const) { return [getter](const T& s) { return (s.Form().Filters().*getter)(); }; };
  // The inner function holds the member pointer by value, because it lives on in the static table
  // after this helper is gone. The explorer arrives as an argument and is not captured, so one
  // table serves all forms.
  auto set = [](void (F::*setter)(bool)) { return [setter](T& s, bool v) { (s.Form().Filters().*setter)(v); }; };
  auto getPane = [](bool (P::*getter)() const) {
    return [getter](const T& s) { return (s.Form().Panes().*getter)(); };
  };
  auto setPane = [](void (P::*setter)(bool)) { return [setter](T& s, bool v) { (s.Form().Panes().*setter)(v); }; };
  // Built on the first call and shared afterwards. The names are the ones the values are stored
  // under, so renaming a property would leave its saved value unread.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TExplorerFormState", u"ExplorerState")
          .Boolean(u"DocPaneClosed", getPane(&P::DocPaneClosed), setPane(&P::SetDocPaneClosed))
          .Integer(
              u"DocSplit", [](const T& s) { return s.Form().Panes().DocSplit(); },
              [](T& s, int v) { s.Form().Panes().SetDocSplit(v); })
          .Boolean(u"HideAccessors", get(&F::HideAccessors), set(&F::SetHideAccessors))
          .Boolean(u"HideComponents", get(&F::HideComponents), set(&F::SetHideComponents))
          .Boolean(u"HideControls", get(&F::HideControls), set(&F::SetHideControls))
          .Boolean(u"HideEventHandlers", get(&F::HideEventHandlers), set(&F::SetHideEventHandlers))
          .Boolean(u"HideRegions", get(&F::HideRegions), set(&F::SetHideRegions))
          .Set(
              u"MemberFilter", TypeInfoTCodeItems,
              [](const T& s) { return s.Form().Filters().ClassMemFilter().ToBits(); },
              [](T& s, std::uint32_t v) { s.Form().Filters().SetClassMemFilter(TCodeItems::FromBits(v)); })
          .Boolean(u"ShowAncestors", get(&F::ShowAncestors), set(&F::SetShowAncestors))
          .Boolean(u"ShowAutomatedFilter", get(&F::ShowAutomatedFilter), set(&F::SetShowAutomatedFilter))
          .Boolean(u"ShowContainedRegions", get(&F::ShowContainedRegions), set(&F::SetShowContainedRegions))
          .Boolean(u"ShowContainers", get(&F::ShowContainers), set(&F::SetShowContainers))
          .Boolean(u"ShowInterfaceSupport", get(&F::ShowInterfaceSupport), set(&F::SetShowInterfaceSupport))
          .Boolean(u"ShowLocalProcs", get(&F::ShowLocalProcs), set(&F::SetShowLocalProcs))
          .Boolean(u"ShowTypes", get(&F::ShowTypes), set(&F::SetShowTypes))
          .Boolean(u"ShowUnhandledTypes", get(&F::ShowUnhandledTypes), set(&F::SetShowUnhandledTypes))
          // Kept for the stored layouts that have it: read as 0, a written
          // value changes nothing.
          .Integer(
              u"Splitter", [](const T&) { return 0; }, [](T&, int) {})
          .Integer(
              u"TipsHeight", [](const T& s) { return s.Form().Panes().TipsHeight(); },
              [](T& s, int v) { s.Form().Panes().SetTipsHeight(v); })
          .Set(
              u"VisibilityFilter", TypeInfoTVisibilities,
              [](const T& s) { return static_cast<std::uint32_t>(s.Form().Filters().VisibilityFilterSet().ToBits()); },
              [](T& s, std::uint32_t v) {
                // The store hands over 32 bits but the set is made from the low 8, so 0x103
                // arrives as 0x03.
                s.Form().Filters().SetVisibilityFilterSet(TVisibilities::FromBits(static_cast<std::uint8_t>(v)));
              })
          .Boolean(
              u"WarnExcludeModule", [](const T& s) { return s.Form().WarnExcludeModule(); },
              [](T& s, bool v) { s.Form().SetWarnExcludeModule(v); })
          .Build();
  return info;
}

String ExplorerStateKey() { return u"\\" + TRavonDataModule::SettingsKey() + u"\\Explorer"; }
// Built on the state key, so the toolbar states move with it if that key changes.
String ExplorerToolbarsKey() { return ExplorerStateKey() + u"\\Toolbars"; }

void LoadExplorerState(TQoExplorerForm& form) {
  // Settings that could not be read (reported by the settings' load): the
  // explorer's own values.
  if (const TRavonDataModule* dataModule = RavonDataModule(); dataModule != nullptr && !dataModule->SettingsLoaded()) {
    return;
  }
  TRegistry reg(TRootKey::CurrentUser, true);
  // Without a stored key no setter runs and the form keeps its current values. Opening read-only
  // also means that loading does not create the key.
  if (!reg.OpenKeyReadOnly(ExplorerStateKey())) return;
  // Holds only a reference to the form, so it needs no copying back and can go at the end of the
  // function.
  TExplorerFormState state(form);
  LoadPublishedPropsFromRegistry(&state, reg);
}

// Without a data module the save goes ahead; only a module that reports its settings as not loaded
// stops it.
void SaveExplorerState(TQoExplorerForm& form) {
  // Settings whose load failed are never overwritten, the explorer's with
  // the rest.
  if (const TRavonDataModule* dataModule = RavonDataModule(); dataModule != nullptr && !dataModule->SettingsLoaded()) {
    return;
  }
  TRegistry reg(TRootKey::CurrentUser);
  // The true lets the key be created, as on a first save. If it cannot be opened, nothing is
  // written and the caller is not told.
  if (!reg.OpenKey(ExplorerStateKey(), true)) return;
  TExplorerFormState state(form);
  SavePublishedPropsToRegistry(&state, reg);
}

// ---- TExplorerDockConfiguration -------------------------------------------------------

void TExplorerDockConfiguration::BeginUpdate() {
  TCustomDockConfiguration::BeginUpdate();
  if (TToolbarDock* dock = form_.Controls().MemberTopDock) dock->BeginUpdate();
}

void TExplorerDockConfiguration::EndUpdate() {
  // The base ends its update while the dock is still held, so toolbar changes it makes there come
  // before the dock is released. Calls must pair with BeginUpdate.
  TCustomDockConfiguration::EndUpdate();
  if (TToolbarDock* dock = form_.Controls().MemberTopDock) dock->EndUpdate();
}

// The name is ignored, so a state saved for another dock still lands here. The result can be null
// while the form has no such dock.
TToolbarDock* TExplorerDockConfiguration::FindDock(const String& /*name*/) { return form_.Controls().MemberTopDock; }

std::vector<TToolbar*> TExplorerDockConfiguration::GetToolbars() {
  std::vector<TToolbar*> toolbars;
  for (TToolbar* toolbar :
       {form_.Controls().MembersToolbar, form_.Controls().MembersFilterbar, form_.Controls().EntityInsightToolbar}) {
    // Toolbars the form does not have are left out, so callers get no null entries and the order
    // of the others holds.
    if (toolbar) toolbars.push_back(toolbar);
  }
  return toolbars;
}

}  // namespace qor

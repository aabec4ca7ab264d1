#include "explorerform/ExplorerState.h"

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/views/ExplorerTreeState.h"
#include "explorerform/ExplorerForm.h"
#include "foundation/stores/ObjectAccess.h"
#include "ide/commands/RavonDataModule.h"
#include "platform/os/Registry.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

namespace {

constexpr StringView kVisibilityNames[] = {u"scDefault",   u"scStrictPrivate", u"scPrivate",   u"scStrictProtected",
                                           u"scProtected", u"scPublic",        u"scPublished", u"scAutomated"};
constexpr TTypeInfo TypeInfoTVisibility = EnumTypeInfo(u"TVisibility", kVisibilityNames);
constexpr TTypeInfo TypeInfoTVisibilities = SetTypeInfo(u"TVisibilities", TypeInfoTVisibility);

}  // namespace

// ---- TExplorerModuleState -------------------------------------------------------------

TExplorerModuleState::TExplorerModuleState() : collapsed_(std::make_unique<TStringList>()) {}
TExplorerModuleState::~TExplorerModuleState() = default;

void TExplorerModuleState::StoreFrom(const TTreeviewState& state) { collapsed_->Assign(state.CollapsedKeys()); }

void TExplorerModuleState::ApplyTo(TTreeviewState& state) const { state.SetCollapsedKeys(*collapsed_); }

// ---- TExplorerFormState ---------------------------------------------------------------

const TClassInfo& TExplorerFormState::PublishedClassInfo() const {
  using T = TExplorerFormState;
  using F = TQoExplorerForm;
  // A Boolean property over the explorer's getter and setter.
  auto get = [](bool (F::*getter)() const) { return [getter](const T& s) { return (s.Form().*getter)(); }; };
  auto set = [](void (F::*setter)(bool)) { return [setter](T& s, bool v) { (s.Form().*setter)(v); }; };
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TExplorerFormState", u"ExplorerState")
          .Boolean(u"DocPaneClosed", get(&F::DocPaneClosed), set(&F::SetDocPaneClosed))
          .Integer(
              u"DocSplit", [](const T& s) { return s.Form().DocSplit(); }, [](T& s, int v) { s.Form().SetDocSplit(v); })
          .Boolean(u"HideAccessors", get(&F::HideAccessors), set(&F::SetHideAccessors))
          .Boolean(u"HideComponents", get(&F::HideComponents), set(&F::SetHideComponents))
          .Boolean(u"HideControls", get(&F::HideControls), set(&F::SetHideControls))
          .Boolean(u"HideEventHandlers", get(&F::HideEventHandlers), set(&F::SetHideEventHandlers))
          .Boolean(u"HideRegions", get(&F::HideRegions), set(&F::SetHideRegions))
          .Set(
              u"MemberFilter", TypeInfoTCodeItems, [](const T& s) { return s.Form().ClassMemFilter().ToBits(); },
              [](T& s, std::uint32_t v) { s.Form().SetClassMemFilter(TCodeItems::FromBits(v)); })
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
              u"TipsHeight", [](const T& s) { return s.Form().TipsHeight(); },
              [](T& s, int v) { s.Form().SetTipsHeight(v); })
          .Set(
              u"VisibilityFilter", TypeInfoTVisibilities,
              [](const T& s) { return static_cast<std::uint32_t>(s.Form().VisibilityFilterSet().ToBits()); },
              [](T& s, std::uint32_t v) {
                s.Form().SetVisibilityFilterSet(TVisibilities::FromBits(static_cast<std::uint8_t>(v)));
              })
          .Boolean(u"WarnExcludeModule", get(&F::WarnExcludeModule), set(&F::SetWarnExcludeModule))
          .Build();
  return info;
}

String ExplorerStateKey() { return u"\\" + TRavonDataModule::SettingsKey() + u"\\Explorer"; }
String ExplorerToolbarsKey() { return ExplorerStateKey() + u"\\Toolbars"; }

void LoadExplorerState(TQoExplorerForm& form) {
  // Settings that could not be read (reported by the settings' load): the
  // explorer's own values.
  if (const TRavonDataModule* dataModule = RavonDataModule(); dataModule != nullptr && !dataModule->SettingsLoaded()) {
    return;
  }
  TRegistry reg(TRootKey::CurrentUser, true);
  if (!reg.OpenKeyReadOnly(ExplorerStateKey())) return;
  TExplorerFormState state(form);
  LoadPublishedPropsFromRegistry(&state, reg);
}

void SaveExplorerState(TQoExplorerForm& form) {
  // Settings whose load failed are never overwritten, the explorer's with
  // the rest.
  if (const TRavonDataModule* dataModule = RavonDataModule(); dataModule != nullptr && !dataModule->SettingsLoaded()) {
    return;
  }
  TRegistry reg(TRootKey::CurrentUser);
  if (!reg.OpenKey(ExplorerStateKey(), true)) return;
  TExplorerFormState state(form);
  SavePublishedPropsToRegistry(&state, reg);
}

// ---- TExplorerDockConfiguration -------------------------------------------------------

void TExplorerDockConfiguration::BeginUpdate() {
  TCustomDockConfiguration::BeginUpdate();
  if (TToolbarDock* dock = form_.MemberTopDock()) dock->BeginUpdate();
}

void TExplorerDockConfiguration::EndUpdate() {
  TCustomDockConfiguration::EndUpdate();
  if (TToolbarDock* dock = form_.MemberTopDock()) dock->EndUpdate();
}

TToolbarDock* TExplorerDockConfiguration::FindDock(const String& /*name*/) { return form_.MemberTopDock(); }

std::vector<TToolbar*> TExplorerDockConfiguration::GetToolbars() {
  std::vector<TToolbar*> toolbars;
  for (TToolbar* toolbar : {form_.MembersToolbar(), form_.MembersFilterbar(), form_.EntityInsightToolbar()}) {
    if (toolbar) toolbars.push_back(toolbar);
  }
  return toolbars;
}

}  // namespace qor

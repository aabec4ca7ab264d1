/*
 * Carries toolbar layouts between the live toolbars, a list of in-memory states and the registry.
 * CaptureState and LoadFromRegistry fill the list, ApplyState and SaveToRegistry read it, so a
 * layout is kept by capture then save and put back by load then apply. States and toolbars meet by
 * name only, through FindState.
 */
#include "ide/bridge/DockConfiguration.h"

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The index is cast to and from TToolbarShrinkMode, so the order must follow the enum:
// "tbsmChevron" at index 2 is read as the mode of value 2.
constexpr const Char* kShrinkModeNames[] = {u"tbsmNone", u"tbsmWrap", u"tbsmChevron"};

TToolbarShrinkMode ShrinkModeOf(const String& name) {
  for (int i = 0; i < 3; ++i) {
    if (SameText(name, kShrinkModeNames[i])) return static_cast<TToolbarShrinkMode>(i);
  }
  return TToolbarShrinkMode::tbsmWrap;
}

// Each value is read in a call of its own, so one unreadable value does not stop those after it.
template <class F>
void Guarded(F read) {
  try {
    read();
  } catch (const Exception&) {
    // The default stays.
  }
}

}  // namespace

TToolbarState::TToolbarState(const TToolbar& toolbar) : name_(toolbar.Name()) { Capture(toolbar); }

void TToolbarState::Capture(const TToolbar& toolbar) {
  const TToolbarDock* dock = toolbar.CurrentDock();
  // Without a dock no field is written: a new state stays at its defaults, a used one keeps its
  // earlier capture.
  if (!dock) return;
  dock_ = dock->Name();
  dockPos_ = toolbar.DockPos();
  dockRow_ = toolbar.DockRow();
  shrinkMode_ = toolbar.ShrinkMode();
}

void TToolbarState::Apply(TToolbar& toolbar, TCustomDockConfiguration& configuration) const {
  // A dock that is empty or no longer found leaves the toolbar in its present dock, yet position
  // and row are still set.
  if (!dock_.empty()) {
    if (TToolbarDock* dock = configuration.FindDock(dock_)) toolbar.SetCurrentDock(dock);
  }
  toolbar.SetDockPos(dockPos_);
  toolbar.SetDockRow(dockRow_);
  if (configuration.RestoreShrinkMode()) toolbar.SetShrinkMode(shrinkMode_);
}

void TToolbarState::LoadFromRegistry(TRegistry& registry) {
  Guarded([&] { dock_ = registry.ValueExists(u"Dock") ? registry.ReadString(u"Dock") : String(); });
  Guarded([&] { dockPos_ = registry.ValueExists(u"DockPos") ? registry.ReadInteger(u"DockPos") : 0; });
  Guarded([&] { dockRow_ = registry.ValueExists(u"DockRow") ? registry.ReadInteger(u"DockRow") : 0; });
  Guarded([&] {
    shrinkMode_ = ShrinkModeOf(registry.ValueExists(u"ShrinkMode") ? registry.ReadString(u"ShrinkMode") : String());
  });
}

void TToolbarState::SaveToRegistry(TRegistry& registry) const {
  registry.WriteString(u"Dock", dock_);
  registry.WriteInteger(u"DockPos", dockPos_);
  registry.WriteInteger(u"DockRow", dockRow_);
  registry.WriteString(u"ShrinkMode", kShrinkModeNames[static_cast<int>(shrinkMode_)]);
}

void TCustomDockConfiguration::ApplyState() {
  BeginUpdate();
  const ScopeExit end([this] { EndUpdate(); });
  for (TToolbar* toolbar : GetToolbars()) {
    if (const TToolbarState* state = FindState(toolbar->Name())) state->Apply(*toolbar, *this);
  }
}

void TCustomDockConfiguration::CaptureState() {
  // Frees the old states, so pointers from FindState do not survive a capture.
  states_.clear();
  for (TToolbar* toolbar : GetToolbars()) states_.push_back(std::make_unique<TToolbarState>(*toolbar));
}

void TCustomDockConfiguration::LoadFromRegistry(const String& path) {
  TRegistry reg(TRootKey::CurrentUser, true);
  if (!reg.OpenKeyReadOnly(path)) return;
  TStringList names;
  reg.GetKeyNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    auto state = std::make_unique<TToolbarState>(names[i]);
    TRegistry sub(TRootKey::CurrentUser, true);
    // A subkey that cannot be opened still gives a state, with the default layout.
    if (sub.OpenKeyReadOnly(path + u"\\" + names[i])) state->LoadFromRegistry(sub);
    states_.push_back(std::move(state));
  }
}

void TCustomDockConfiguration::SaveToRegistry(const String& path) const {
  for (const auto& state : states_) {
    if (state->Name().empty()) continue;
    TRegistry reg(TRootKey::CurrentUser);
    if (reg.OpenKey(path + u"\\" + state->Name(), true)) state->SaveToRegistry(reg);
  }
}

// With a name held twice, the earlier state wins.
TToolbarState* TCustomDockConfiguration::FindState(StringView name) const {
  for (const auto& state : states_) {
    if (SameText(state->Name(), name)) return state.get();
  }
  return nullptr;
}

}  // namespace qor

// Dock configurations: where a set of toolbars is docked (dock, row,
// position) and their shrink mode, kept in the registry and put back on the
// toolbars when they are made again.
//
// TToolbarState is one toolbar's layout, keyed by the toolbar's name. Its
// registry key holds "Dock" (the dock's name), "DockPos", "DockRow" (integers)
// and "ShrinkMode" (the mode's name, "tbsmWrap"); a missing value reads as
// '' or 0, an empty or unknown shrink mode as wrap, and a value the store
// cannot read keeps the default.
//
// TCustomDockConfiguration is neutral about the set: a subclass names its
// toolbars (GetToolbars, a new list each time) and finds a dock by its
// stored name (FindDock). ApplyState applies the state of each toolbar's
// name (ignoring case) inside BeginUpdate / EndUpdate (closed on every path);
// CaptureState refills the states from the toolbars. The shrink mode is
// applied only when RestoreShrinkMode answers true. LoadFromRegistry reads
// one state per subkey of the path (a missing path: nothing);
// SaveToRegistry writes each named state under path + "\" + name.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

class TCustomDockConfiguration;

class TToolbarState {
 public:
  explicit TToolbarState(const String& name) : name_(name) {}
  // A state of the toolbar's name, captured from it.
  explicit TToolbarState(const TToolbar& toolbar);

  const String& Name() const { return name_; }
  const String& Dock() const { return dock_; }
  int DockPos() const { return dockPos_; }
  int DockRow() const { return dockRow_; }
  TToolbarShrinkMode ShrinkMode() const { return shrinkMode_; }

  // Only a docked toolbar is captured.
  void Capture(const TToolbar& toolbar);
  void Apply(TToolbar& toolbar, TCustomDockConfiguration& configuration) const;
  void LoadFromRegistry(TRegistry& registry);
  void SaveToRegistry(TRegistry& registry) const;

 private:
  String name_;
  String dock_;
  int dockPos_ = 0;
  int dockRow_ = 0;
  TToolbarShrinkMode shrinkMode_ = TToolbarShrinkMode::tbsmWrap;
};

class TCustomDockConfiguration {
 public:
  TCustomDockConfiguration() = default;
  virtual ~TCustomDockConfiguration() = default;
  TCustomDockConfiguration(const TCustomDockConfiguration&) = delete;
  TCustomDockConfiguration& operator=(const TCustomDockConfiguration&) = delete;

  virtual void BeginUpdate() { ++updateCount_; }
  virtual void EndUpdate() { --updateCount_; }
  virtual TToolbarDock* FindDock(const String& name) = 0;
  virtual std::vector<TToolbar*> GetToolbars() = 0;
  virtual bool RestoreShrinkMode() { return true; }
  int UpdateCount() const { return updateCount_; }

  void ApplyState();
  void CaptureState();
  void LoadFromRegistry(const String& path);
  void SaveToRegistry(const String& path) const;

  int Count() const { return static_cast<int>(states_.size()); }
  TToolbarState& States(int index) const { return *states_.at(static_cast<std::size_t>(index)); }
  // Ignoring case; nullptr when none.
  TToolbarState* FindState(StringView name) const;

 private:
  std::vector<std::unique_ptr<TToolbarState>> states_;
  int updateCount_ = 0;
};

}  // namespace qor

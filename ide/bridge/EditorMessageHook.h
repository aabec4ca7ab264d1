// The editor message hook: the IDE's editor control has no double-click
// event for an add-in, so the main thread's messages are watched by a
// thread message hook (platform/ui/controls/EventFilter.h) and a left-button
// double click that lands in a window of a hooked editor form is reported.
//
// TQorEditorHook is a component owned by the hooked form; it registers
// with the manager when made and leaves it when destroyed (so destroying
// the form unhooks it). The manager (EditorHookManager(), made on first
// use) installs the message hook exactly while it is enabled and at least
// one form is hooked: enabling with no hooked form installs nothing, the
// first form hooked afterwards installs it, disabling removes it while
// forms stay hooked. HookForm makes one hook per form, however often it is
// asked.
//
// A double click inside a hooked form (the window or one of its children)
// fires OnDblClick with the control under it; one in any other window is
// not reported. What OnDblClick raises never leaves the hook, and every
// message goes on unchanged. FreeEditorHookManager removes the message hook
// and frees the hook components still on their forms (the add-in's end).
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

class TCustomForm;

class TQorEditorHook : public TComponent {
  QOR_PERSISTENT_CLASS(TQorEditorHook)

 public:
  // Registers with the manager.
  explicit TQorEditorHook(TComponent* owner);
  ~TQorEditorHook() override;

  // window is the owner form or sits inside it.
  bool ContainsWindow(const TControl* window) const;
};

class TQorEditorHookManager {
 public:
  TQorEditorHookManager() = default;
  ~TQorEditorHookManager();
  TQorEditorHookManager(const TQorEditorHookManager&) = delete;
  TQorEditorHookManager& operator=(const TQorEditorHookManager&) = delete;

  // A hook owned by form, unless form owns one already; nothing for nullptr.
  void HookForm(TCustomForm* form);
  void AddHook(TQorEditorHook* hook);
  void RemoveHook(TQorEditorHook* hook);
  int HookCount() const { return static_cast<int>(hooks_.size()); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // The message hook is installed now.
  bool Installed() const { return hookId_ != 0; }

  // The first hook that contains window fires OnDblClick with it.
  void HandleDblClick(TControl* window);

  std::function<void(TControl* control)> OnDblClick;

 private:
  void Install();
  void Remove();

  std::vector<TQorEditorHook*> hooks_;
  bool enabled_ = false;
  int hookId_ = 0;
};

TQorEditorHookManager& EditorHookManager();
void FreeEditorHookManager();

}  // namespace qor

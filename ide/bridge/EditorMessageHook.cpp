#include "ide/bridge/EditorMessageHook.h"

#include <algorithm>
#include <memory>

#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

std::unique_ptr<TQorEditorHookManager> g_manager;

void EditorHookProc(const TInputEvent& event) {
  if (event.kind != TInputEventKind::MouseDblClick || !g_manager) return;
  try {
    g_manager->HandleDblClick(event.target);
  } catch (...) {
    // The IDE sees the message unchanged whatever the handler did.
  }
}

}  // namespace

// ---- TQorEditorHook -------------------------------------------------------------------

TQorEditorHook::TQorEditorHook(TComponent* owner) : TComponent(owner) { EditorHookManager().AddHook(this); }

TQorEditorHook::~TQorEditorHook() {
  if (g_manager) g_manager->RemoveHook(this);
}

bool TQorEditorHook::ContainsWindow(const TControl* window) const {
  const auto* form = dynamic_cast<const TControl*>(Owner());
  return form && IsInsideWindow(window, form);
}

// ---- TQorEditorHookManager ------------------------------------------------------------

TQorEditorHookManager::~TQorEditorHookManager() {
  Remove();
  // The hooks are the add-in's: they leave the forms with it.
  const std::vector<TQorEditorHook*> hooks = std::move(hooks_);
  hooks_.clear();
  for (TQorEditorHook* hook : hooks) delete hook;
}

void TQorEditorHookManager::HookForm(TCustomForm* form) {
  if (!form) return;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (dynamic_cast<TQorEditorHook*>(form->Components(i))) return;
  }
  // The form owns it (and frees it with itself).
  new TQorEditorHook(form);
}

void TQorEditorHookManager::AddHook(TQorEditorHook* hook) {
  if (!hook || std::find(hooks_.begin(), hooks_.end(), hook) != hooks_.end()) return;
  hooks_.push_back(hook);
  if (enabled_) Install();
}

void TQorEditorHookManager::RemoveHook(TQorEditorHook* hook) {
  std::erase(hooks_, hook);
  if (hooks_.empty()) Remove();
}

void TQorEditorHookManager::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  if (enabled_ && !hooks_.empty()) {
    Install();
  } else {
    Remove();
  }
}

void TQorEditorHookManager::Install() {
  // A closure of the add-in's own type, so that the host can tell the hook
  // is the add-in's when it unloads it.
  if (hookId_ == 0) hookId_ = AddMessageHook([](const TInputEvent& event) { EditorHookProc(event); });
}

void TQorEditorHookManager::Remove() {
  if (hookId_ == 0) return;
  RemoveMessageHook(hookId_);
  hookId_ = 0;
}

void TQorEditorHookManager::HandleDblClick(TControl* window) {
  for (TQorEditorHook* hook : std::vector<TQorEditorHook*>(hooks_)) {
    if (hook->ContainsWindow(window)) {
      if (OnDblClick) OnDblClick(window);
      return;
    }
  }
}

TQorEditorHookManager& EditorHookManager() {
  if (!g_manager) g_manager = std::make_unique<TQorEditorHookManager>();
  return *g_manager;
}

void FreeEditorHookManager() { g_manager.reset(); }

}  // namespace qor

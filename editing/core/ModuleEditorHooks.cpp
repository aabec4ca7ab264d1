#include "editing/core/ModuleEditorHooks.h"

#include <utility>

namespace qor {

TModuleEditorHooks& ModuleEditorHooks() {
  static TModuleEditorHooks hooks;
  return hooks;
}

TModuleEditorHooksScope::TModuleEditorHooksScope(TModuleEditorHooks hooks)
    : previous_(std::exchange(ModuleEditorHooks(), std::move(hooks))) {}

TModuleEditorHooksScope::~TModuleEditorHooksScope() { ModuleEditorHooks() = std::move(previous_); }

}  // namespace qor

/*
 * Holds editor options per language, created on first request, and forces their numbers into
 * range.
 */
#include "editing/ModuleEditorOptions.h"

#include <algorithm>
#include <map>
#include <memory>

namespace qor {

// Out-of-range values move to the nearest bound: 0 becomes 1 and 20 becomes 12.
void TModuleEditorOptions::SetBlockIndention(int value) { blockIndention_ = std::clamp(value, 1, 12); }
void TModuleEditorOptions::SetWrapMargin(int value) { wrapMargin_ = std::clamp(value, 40, 1024); }
void TModuleEditorOptions::SetWrapIndention(int value) { wrapIndention_ = std::clamp(value, 0, 20); }

TModuleEditorOptions& EditorOptionsFor(TSourceLanguageKind language) {
  static std::map<int, std::unique_ptr<TModuleEditorOptions>> slots;
  // Indexing adds an empty pointer for a new language, filled below.
  auto& slot = slots[static_cast<int>(language)];
  if (!slot) slot = std::make_unique<TModuleEditorOptions>();
  return *slot;
}

}  // namespace qor

/*
 * Keeps line numbers in separately allocated cells, so the pointers handed out by Add survive
 * growth of the vector, and moves them when lines come or go.
 */
#include "editing/core/LineMarkers.h"

#include <algorithm>

#include "codemodel/model/items/CodeItem.h"

namespace qor {

int* TLineMarkers::Add(int line) {
  cells_.push_back(std::make_unique<int>(line));
  return cells_.back().get();
}

void TLineMarkers::Remove(int* cell) {
  std::erase_if(cells_, [cell](const std::unique_ptr<int>& p) { return p.get() == cell; });
}

void TLineMarkers::LinesDeleted(int line, int count) { Shift(line, -static_cast<int64_t>(count)); }

void TLineMarkers::LinesInserted(int line, int count) { Shift(line, count); }

void TLineMarkers::Shift(int line, int64_t delta) {
  for (auto& cell : cells_) {
    // Markers above the edited line stay as they are.
    if (*cell >= line) *cell = ShiftLine(*cell, line, delta);
  }
}

}  // namespace qor

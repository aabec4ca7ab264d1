// Line markers: line numbers an operation keeps while it edits, shifted
// with every deletion and insertion of lines the module editor makes.
//
// A marker is a cell owned by the set; Add answers it, and the cell stays
// valid (and follows the shifts) until Remove. Shifting never clamps: a
// marker inside a deleted range moves by the whole count.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qor {

class TLineMarkers {
 public:
  int* Add(int line);
  void Remove(int* cell);
  int Count() const { return static_cast<int>(cells_.size()); }

  // The markers at line or below move by count lines (up for a deletion).
  void LinesDeleted(int line, int count);
  void LinesInserted(int line, int count);

 private:
  void Shift(int line, int64_t delta);

  std::vector<std::unique_ptr<int>> cells_;
};

}  // namespace qor

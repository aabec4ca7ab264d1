// TEditResult: what the user should see after a module editor operation.
//
// An operation fills it while it edits: the item to focus in the explorer
// (or the module), the items to select, where the caret goes and whether it
// is centred, and the navigation history entry to add. Its positions are
// line numbers that the module editor shifts with every deletion and
// insertion of lines (LinesDeleted / LinesInserted), so they still point at
// the right lines when the operation ends. The explorer applies the result
// and clears it. Each module editor owns one.
//
// Shifting does not clamp, the same rule as the model's: a line inside a
// deleted range moves by the whole count (possibly below 0). A negative
// line resolves to no item.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/core/Collections.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TCodeItem;
class TModuleItem;

class TEditResult : public TObject {
 public:
  // Flags.
  static constexpr uint8_t kFocusLine = 1;         // FocusLine (or the module) is to be focused
  static constexpr uint8_t kSelectionChanged = 2;  // the selection comes from SelectedLines
  static constexpr uint8_t kCaretPosition = 4;     // TopLine, CaretLine, CaretColumn are valid
  static constexpr uint8_t kFocusModule = 16;      // focus the module node itself

  // The source of the current model, when the model can change under the
  // result (a module editor binds its own GetModuleItem).
  using TModuleItemSource = std::function<TModuleItem*()>;

  explicit TEditResult(TModuleItem* moduleItem);
  ~TEditResult() override;
  TEditResult(const TEditResult&) = delete;
  TEditResult& operator=(const TEditResult&) = delete;

  // Every flag off, both lists empty, the lines and the column -1, no
  // centring, no history item.
  void Clear();
  // The first call wins (flag 1).
  void SetFocusLine(int line);
  // Flags 1 and 16.
  void MarkFocusModule();
  // Appends line and sets flag 2.
  void AddSelectedLine(int line);
  // Flag 2: the explorer sets the selection from SelectedLines, possibly none.
  void MarkSelectionChanged();
  // The first call wins (flag 4). caretColumn -1: the first non-blank
  // character of caretLine.
  void SetCaretPosition(int topLine, int caretLine, int caretColumn);
  // Frees the current item unless it is the same.
  void SetHistoryItem(std::unique_ptr<TObject> item);
  TObject* HistoryItem() const { return historyItem_.get(); }
  // Hands the history item over (the explorer adds it to the history).
  std::unique_ptr<TObject> TakeHistoryItem() { return std::move(historyItem_); }

  // nullptr unless flag 1; else the model's item at FocusLine.
  TCodeItem* FocusItem();
  // -1 when there is none.
  int FirstSelectedLine() const;
  // The resolved items; resolves again first when flag 2 is set and the
  // number of resolved items differs from the number of lines.
  int SelectedCount();
  TCodeItem* SelectedItems(int index);
  // The item of every selected line (lines that find none are passed over),
  // when flag 2 is set.
  void ResolveSelectedItems();
  TModuleItem* GetModuleItem() const;

  void LinesDeleted(int line, int count) { Shift(line, -static_cast<int64_t>(count)); }
  void LinesInserted(int line, int count) { Shift(line, count); }

  uint8_t Flags() const { return flags_; }
  bool HasFlag(uint8_t flag) const { return (flags_ & flag) != 0; }
  int FocusLine() const { return focusLine_; }
  int CaretLine() const { return caretLine_; }
  int CaretColumn() const { return caretColumn_; }
  int TopLine() const { return topLine_; }
  bool CenterCaret() const { return centerCaret_; }
  void SetCenterCaret(bool on) { centerCaret_ = on; }
  const TIntList& SelectedLines() const { return selectedLines_; }

  TModuleItemSource ModuleItemSource;

 private:
  void Shift(int line, int64_t delta);
  TCodeItem* ItemAtLine(int line);

  std::unique_ptr<TObject> historyItem_;
  int focusLine_ = -1;
  int caretColumn_ = -1;
  int caretLine_ = -1;
  int topLine_ = -1;
  bool centerCaret_ = false;
  uint8_t flags_ = 0;
  TIntList selectedLines_;
  std::vector<TCodeItem*> selectedItems_;
  TModuleItem* moduleItem_;
};

}  // namespace qor

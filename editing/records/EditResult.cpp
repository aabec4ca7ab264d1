/*
 * Records line numbers and flags while an edit runs and turns them into model items only when
 * asked. The setters store a position and raise its flag, and Shift keeps the stored lines in step
 * with inserted and deleted text. FocusItem and ResolveSelectedItems then look the lines up in the
 * current module. Resolved items are kept as plain pointers, so they must not be used after the
 * model has dropped those items.
 */
#include "editing/records/EditResult.h"

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TEditResult::TEditResult(TModuleItem* moduleItem) : moduleItem_(moduleItem) { Clear(); }

TEditResult::~TEditResult() = default;

void TEditResult::Clear() {
  historyItem_.reset();
  focusLine_ = -1;
  caretColumn_ = -1;
  caretLine_ = -1;
  topLine_ = -1;
  centerCaret_ = false;
  flags_ = 0;
  selectedLines_.Clear();
  selectedItems_.clear();
}

void TEditResult::SetFocusLine(int line) {
  if (HasFlag(kFocusLine)) return;
  flags_ |= kFocusLine;
  focusLine_ = line;
}

// Because kFocusLine goes up as well, a later SetFocusLine is ignored. If none came before,
// focusLine_ is still -1 and FocusItem returns null.
void TEditResult::MarkFocusModule() { flags_ |= kFocusLine | kFocusModule; }

void TEditResult::AddSelectedLine(int line) {
  selectedLines_.Add(line);
  flags_ |= kSelectionChanged;
}

void TEditResult::MarkSelectionChanged() { flags_ |= kSelectionChanged; }

void TEditResult::SetCaretPosition(int topLine, int caretLine, int caretColumn) {
  if (HasFlag(kCaretPosition)) return;
  topLine_ = topLine;
  caretLine_ = caretLine;
  caretColumn_ = caretColumn;
  flags_ |= kCaretPosition;
}

void TEditResult::SetHistoryItem(std::unique_ptr<TObject> item) {
  // Two unique_ptrs to one object would delete it twice, so the argument gives up its claim here.
  if (item.get() == historyItem_.get()) {
    (void)item.release();  // the same object: it stays where it is
    return;
  }
  historyItem_ = std::move(item);
}

TModuleItem* TEditResult::GetModuleItem() const { return ModuleItemSource ? ModuleItemSource() : moduleItem_; }

TCodeItem* TEditResult::ItemAtLine(int line) {
  if (line < 0) return nullptr;
  TModuleItem* module = GetModuleItem();
  return module != nullptr ? module->FindItemAtLine(line) : nullptr;
}

TCodeItem* TEditResult::FocusItem() { return HasFlag(kFocusLine) ? ItemAtLine(focusLine_) : nullptr; }

int TEditResult::FirstSelectedLine() const { return selectedLines_.Count() > 0 ? selectedLines_[0] : -1; }

void TEditResult::ResolveSelectedItems() {
  selectedItems_.clear();
  if (!HasFlag(kSelectionChanged)) return;
  for (int i = 0; i < selectedLines_.Count(); ++i) {
    if (TCodeItem* item = ItemAtLine(selectedLines_[i])) selectedItems_.push_back(item);
  }
}

int TEditResult::SelectedCount() {
  // Lines that find no item keep the counts apart, so each call then resolves again. With equal
  // counts the earlier pointers are returned unchanged.
  if (HasFlag(kSelectionChanged) && static_cast<int>(selectedItems_.size()) != selectedLines_.Count())
    ResolveSelectedItems();
  return static_cast<int>(selectedItems_.size());
}

TCodeItem* TEditResult::SelectedItems(int index) {
  // Nothing is resolved here: call SelectedCount or ResolveSelectedItems first, or the list may be
  // empty and every index throws.
  if (index < 0 || index >= static_cast<int>(selectedItems_.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return selectedItems_[static_cast<size_t>(index)];
}

void TEditResult::Shift(int line, int64_t delta) {
  if (HasFlag(kSelectionChanged)) {
    for (int i = 0; i < selectedLines_.Count(); ++i) {
      const int value = selectedLines_[i];
      if (value >= line) selectedLines_.SetItem(i, ShiftLine(value, line, delta));
    }
  }
  if (HasFlag(kFocusLine) && focusLine_ >= line) focusLine_ = ShiftLine(focusLine_, line, delta);
  if (HasFlag(kCaretPosition)) {
    if (caretLine_ >= line) caretLine_ = ShiftLine(caretLine_, line, delta);
    if (topLine_ >= line) topLine_ = ShiftLine(topLine_, line, delta);
  }
}

}  // namespace qor

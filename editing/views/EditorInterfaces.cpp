/*
 * Supplies the default behaviour of the editor, synchronizer and designer interfaces, and simple
 * versions of the first two that work on a string list. Most defaults do nothing, clear their
 * output or return false, while others are built on a more basic method, so overriding that one
 * changes them too. TStringsSynchronizer counts nested updates and reports through OnChange when
 * the outermost level opens and when it closes.
 */
#include "editing/views/EditorInterfaces.h"

#include <algorithm>

#include "codemodel/model/items/CodeItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

// Assigning a fresh value clears whatever an earlier use left in the options.
void InitEditorInterfaceOptions(TEditorInterfaceOptions& options) { options = TEditorInterfaceOptions(); }

// ---- event handlers ------------------------------------------------------------

void TEventInfoList::Add(const String& componentPath, const String& eventName, const String& handlerName) {
  items_.push_back(TEventHandlerInfo{componentPath, eventName, handlerName});
}

// Appends to other and keeps what it already holds.
void TEventInfoList::CopyTo(TEventInfoList& other) const {
  if (&other == this) {
    // Inserting a vector's own range into itself is not allowed, as growth may invalidate the
    // iterators; the copy avoids that. A list of 2 ends up with 4 entries.
    const std::vector<TEventHandlerInfo> copy = items_;
    other.items_.insert(other.items_.end(), copy.begin(), copy.end());
    return;
  }
  other.items_.insert(other.items_.end(), items_.begin(), items_.end());
}

const TEventHandlerInfo& TEventInfoList::Items(int index) const {
  // Checked before the cast below, which would turn a negative index into a huge one.
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return items_[static_cast<size_t>(index)];
}

// ---- the editor ----------------------------------------------------------------------

namespace {
// One flag shared by all editors, not a state of a single one.
bool centerFlag = false;
}  // namespace

bool TEditorInterface::CenterFlag() { return centerFlag; }
void TEditorInterface::SetCenterFlag(bool on) { centerFlag = on; }

void TEditorInterface::SetBookmark(int, int, int) {}
void TEditorInterface::GetText(String& text) { text.clear(); }
void TEditorInterface::GetLinesText(int, int, String& text) { text.clear(); }
// The cursor queries below build on this one, so an implementation that overrides it also gives
// them an answer.
bool TEditorInterface::GetCursorPos(int&, int&) { return false; }
bool TEditorInterface::GetCaretScreenPoint(TPoint&) { return false; }
bool TEditorInterface::GetEditorOptions(int, TEditorInterfaceOptions&) { return false; }
bool TEditorInterface::GetCursorPosEx(int& line, int& charIndex) { return GetCursorPos(line, charIndex); }
bool TEditorInterface::GetSelection(TRect&) { return false; }
void TEditorInterface::GetSelectedTextOrWord(String& text) { text.clear(); }
// Edit positions are taken to equal character positions here and in the other edit variants; an
// editor where the two differ must override them.
bool TEditorInterface::GetCursorEditPos(int& line, int& column) { return GetCursorPos(line, column); }
bool TEditorInterface::GetSelectionEditRect(TRect& rect) { return GetSelection(rect); }

void TEditorInterface::EnsureCursorVisible() {
  int line = 0;
  int index = 0;
  if (!GetCursorPos(line, index)) return;
  GotoPosAndTop(line - 3 < 0 ? 0 : line - 3, line, index);
}

void TEditorInterface::GetFileName(String& fileName) { fileName.clear(); }
bool TEditorInterface::OpenFile(const String&) { return false; }
void TEditorInterface::GotoBookmark(int) {}
void TEditorInterface::SelectLines(int, int) {}
// The wanted top line is ignored unless an implementation overrides this.
void TEditorInterface::SelectLinesAndTop(int firstLine, int lastLine, int) { SelectLines(firstLine, lastLine); }
void TEditorInterface::GotoPos(int, int) {}
void TEditorInterface::GotoPosAndTop(int, int, int) {}
bool TEditorInterface::SelectRange(const TRect&) { return false; }
void TEditorInterface::GotoEditPos(int line, int column) { GotoPos(line, column); }
void TEditorInterface::GotoEditPosAndTop(int topLine, int line, int column) { GotoPosAndTop(topLine, line, column); }
bool TEditorInterface::SelectEditRange(const TRect& rect) { return SelectRange(rect); }

void TEditorInterface::ShowWithoutFocus() {
  TScreen* screen = Screen();
  // The active control is noted before SetFocus moves the focus, and gets it back afterwards if it
  // can still take it.
  TWinControl* active = screen != nullptr ? screen->ActiveControl() : nullptr;
  SetFocus();
  if (active != nullptr && active->CanFocus()) active->SetFocus();
}

bool TEditorInterface::GetCursorLine(int& line) {
  int index = 0;
  return GetCursorPos(line, index);
}

TPoint TEditorInterface::GetCursorPoint() {
  int line = 0;
  int index = 0;
  // Without a cursor the result is a default point, which carries no sign of failure; callers that
  // must know ask GetCursorPos.
  if (!GetCursorPos(line, index)) return TPoint{};
  return TPoint{index, line};
}

bool TEditorInterface::HasSelection() {
  TRect rect;
  return GetSelection(rect);
}

void TEditorInterface::GotoPosCentered(int topLine, int line, int charIndex) {
  // The scope object lives until GotoPosAndTop has returned, so the flag covers exactly that call.
  TCenterFlagScope center(true);
  GotoPosAndTop(topLine, line, charIndex);
}

// Both ends are included and last is cut to the final line: for "a", "b", "c", the range 1 to 9
// gives "b\r\nc". Breaks go between lines only, not after the last. A range that starts outside
// the list or ends before it starts gives an empty string.
String JoinLineRange(const TStrings& strings, int first, int last) {
  const int count = strings.Count();
  if (first < 0 || first >= count || last < first) return String();
  if (last >= count) last = count - 1;
  String text;
  for (int i = first; i <= last; ++i) {
    if (i > first) text += u"\r\n";
    text += strings.Get(i);
  }
  return text;
}

void TStringsEditorInterface::GetText(String& text) { text = strings_.Text(); }

// Accepts the same ranges as JoinLineRange, but the breaks, including one at the end, are those
// that TStringList::Text produces.
void TStringsEditorInterface::GetLinesText(int firstLine, int lastLine, String& text) {
  text.clear();
  const int count = strings_.Count();
  if (firstLine < 0 || firstLine >= count || lastLine < firstLine) return;
  TStringList range;
  for (int i = firstLine; i <= lastLine && i < count; ++i) range.Add(strings_.Get(i));
  text = range.Text();
}

// ---- the synchronizer -------------------------------------------------------------

void TEditSynchronizer::UndoLastEdit() { throw EInvalidOperation(kNoUndoState); }

// The deletion comes first, so index names the same place for the insertion. In a synchronizer
// that writes through, such as TBufferSynchronizer, these are separate writes.
void TEditSynchronizer::ReplaceLines(int index, int count, const TStrings& lines) {
  DeleteLines(index, count);
  InsertLines(index, lines);
}

TStringsSynchronizer::~TStringsSynchronizer() {
  try {
    // Closes a transaction still open, so the strings get the EndUpdate that matches their
    // BeginUpdate. An exception leaving a destructor would end the program.
    Reset();
  } catch (...) {
    // a handler of OnChange failed while the synchronizer goes; nothing is left to tell
  }
}

void TStringsSynchronizer::Changed() {
  if (OnChange) OnChange(this);
}

// Both parameters are ignored: every transaction may write, and nothing is checked.
TStrings* TStringsSynchronizer::BeginUpdate(bool, bool) {
  if (updateCount_++ == 0) {
    try {
      Changed();
      strings_.BeginUpdate();
    } catch (...) {
      // If the handler or the strings fail, the count returns to 0, so the caller owes no
      // EndUpdate.
      updateCount_ = 0;
      throw;
    }
  }
  return &strings_;
}

void TStringsSynchronizer::EndUpdate() {
  if (updateCount_ <= 0) return;
  if (--updateCount_ > 0) return;
  Finish();
}

void TStringsSynchronizer::Reset() {
  if (updateCount_ <= 0) return;
  // Cleared before Finish, so a handler that throws leaves no level open.
  updateCount_ = 0;
  Finish();
}

void TStringsSynchronizer::Finish() {
  // This guard calls Changed when EndUpdate below throws. It must swallow the handler's own
  // exception, since a second one during unwinding would end the program.
  ScopeExit changed([this] {
    try {
      Changed();
    } catch (...) {
      // the failure of the strings' EndUpdate is the one that passes on
    }
  });
  strings_.EndUpdate();
  // Once EndUpdate has succeeded the guard is disarmed, so Changed runs once and its exceptions
  // reach the caller.
  changed.Release();
  Changed();
}

void TStringsSynchronizer::DeleteLines(int index, int count) {
  if (index < 0) return;
  if (count > 0 && index < strings_.Count()) strings_.DeleteRange(index, count);
}

void TStringsSynchronizer::InsertLines(int index, const TStrings& lines) { strings_.InsertStrings(index, lines); }

void TStringsSynchronizer::ReplaceLines(int index, int count, const TStrings& lines) {
  const auto* list = dynamic_cast<const TStringList*>(&strings_);
  // A sorted list, a count below 1 or a range reaching past the end goes the base's way of
  // deleting and inserting.
  if (index < 0 || count < 1 || index + count > strings_.Count() || (list != nullptr && list->Sorted())) {
    TEditSynchronizer::ReplaceLines(index, count, lines);
    return;
  }
  // Lines present on both sides are overwritten in place, and only the difference is deleted or
  // inserted. Replacing 3 lines by 2 puts 2 and deletes 1 at index + 2; replacing 2 by 4 puts 2
  // and inserts the other 2 at index + 2.
  const int common = std::min(count, lines.Count());
  for (int i = 0; i < common; ++i) strings_.Put(index + i, lines.Get(i));
  if (count > common) {
    strings_.DeleteRange(index + common, count - common);
  } else if (lines.Count() > common) {
    TStringList rest;
    for (int i = common; i < lines.Count(); ++i) rest.Add(lines.Get(i));
    strings_.InsertStrings(index + common, rest);
  }
}

void TStringsSynchronizer::InsertText(int line, int charIndex, const String& text) {
  if (line < 0) return;
  // A line past the end adds the text as one new last line, however far past it is, and charIndex
  // is ignored.
  if (line >= strings_.Count()) {
    strings_.Add(text);
    return;
  }
  String s = strings_.Get(line);
  const size_t at = charIndex < 0 ? 0 : static_cast<size_t>(charIndex);
  // A position past the end of the line appends without padding, and a negative one inserts at the
  // start.
  if (at >= s.size())
    s += text;
  else
    s.insert(at, text);
  strings_.Put(line, s);
}

void TStringsSynchronizer::SetText(const String& text) { strings_.SetText(text); }

// ---- the designer --------------------------------------------------------------

int TDesignerInterface::DesignedClassKind(const String&) { return 0; }
void TDesignerInterface::GetMethodNames(TCodeItem*, TStrings&) {}
int TDesignerInterface::ComponentFieldKind(TCodeItem*) { return 0; }
void TDesignerInterface::GetOnCreateHandler(String& name) { name.clear(); }
void TDesignerInterface::GetOnDestroyHandler(String& name) { name.clear(); }
bool TDesignerInterface::GetEventAssignments(const String&, const String&, TEventInfoList&) { return false; }
void TDesignerInterface::GetSelectedComponents(std::vector<TComponent*>&) {}
// Follows ComponentFieldKind, where 0 means no component field, so a designer needs to override
// only that one.
bool TDesignerInterface::IsComponentField(TCodeItem* fieldItem) { return ComponentFieldKind(fieldItem) != 0; }
bool TDesignerInterface::IsEventHandler(TCodeItem*) { return false; }

bool TDesignerInterface::IsAssignedEventHandler(TCodeItem* methodItem) {
  if (methodItem == nullptr || !IsEventHandler(methodItem)) return false;
  TEventInfoList list;
  // Being an event handler is not enough: the designer must also report at least one assignment of
  // the method within its class.
  return GetEventAssignments(methodItem->GetBaseClass(), String(methodItem->Name()), list) && list.Count() > 0;
}

bool TDesignerInterface::RenameRoot(const String&, const String&) { return false; }
bool TDesignerInterface::RenameComponent(const String&, const String&, const String&) { return false; }
bool TDesignerInterface::RenameEventHandler(const String&, const String&, const String&) { return false; }
void TDesignerInterface::GetRootClassName(String& name) { name.clear(); }
bool TDesignerInterface::DeleteComponent(const String&, const String&) { return false; }
void TDesignerInterface::SelectComponent(const String&, const String&) {}
// Unlike the other defaults this one throws, so the caller learns that nothing was hidden or
// shown.
void TDesignerInterface::ShowNonVisualComponents(bool) { throw EQoToolsException(kHidingComponentsUnsupported); }

bool TDesignerInterface::IsDesignedClass(const String& className) { return DesignedClassKind(className) != 0; }

TComponent* TDesignerInterface::GetFirstSelectedComponent(TDesignerInterface& designer) {
  std::vector<TComponent*> list;
  designer.GetSelectedComponents(list);
  // The first in the designer's own order, or nullptr when nothing is selected.
  return list.empty() ? nullptr : list.front();
}

}  // namespace qor

/*
 * Answers the add-in's questions about the running IDE: which buffer, form or project is current,
 * what its text is, and where a caret or column lies. Requests start from BorlandIDEServices(),
 * are narrowed to one service interface, and mostly end in null, zero or an empty string when a
 * link in that chain is missing. Text comes out of the IDE as UTF-8 bytes through ReadBytes, so
 * the free functions at the top convert between byte offsets, UTF-16 code units and screen columns
 * of one line. Lines are counted from 0 here and from 1 in the IDE's positions.
 */
#include "ide/bridge/ToolsAPIUtils.h"

#include <algorithm>
#include <memory>

#include "codemodel/cache/IDELibraryPaths.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "ide/bridge/IdeVersion.h"
#include "platform/ota/OtaNative.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/TextEncoding.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

// Hands out a reference to the one shared pointer, so whoever assigns through it sets the services
// for later callers; it is null until then.
std::shared_ptr<IBorlandIDEServices>& BorlandIDEServices() {
  static std::shared_ptr<IBorlandIDEServices> services;
  return services;
}

// ---- one line's bytes ---------------------------------------------------------------------

namespace {

// One character of UTF-8 text as FromUtf8 decodes it: its byte length and
// its code units.
struct TUtf8Step {
  int bytes = 0;
  int units = 0;
};

// One step gives both lengths: an accented letter of 2 bytes is 1 unit, a character from 0x10000
// up is 4 bytes and 2 units. The loops below advance by the byte length and call this with i
// inside the text.
TUtf8Step Utf8StepAt(std::string_view text, std::size_t i) {
  char32_t cp = 0;
  const int bytes = DecodeUtf8Char(text, i, cp);
  return {bytes, bytes == 0 ? 0 : cp >= 0x10000 ? 2 : 1};
}

// The next tab stop after column: with width 8, column 3 gives 8 and column 8 gives 16. tabWidth
// must not be 0, which both callers ensure by raising values below 1 to 1.
int TabReach(int column, int tabWidth) { return (column / tabWidth + 1) * tabWidth; }

}  // namespace

// Adds up the units of the characters that start before offset, so an offset inside a character
// counts it whole: for an "a" and a 2-byte letter, offset 2 gives 2. The offset is first held
// between 0 and the line's length.
int Utf8ByteOffsetToCharIndex(std::string_view line, int offset) {
  const auto limit = static_cast<std::size_t>(std::clamp<long long>(offset, 0, static_cast<long long>(line.size())));
  int units = 0;
  for (std::size_t i = 0; i < limit;) {
    const TUtf8Step step = Utf8StepAt(line, i);
    units += step.units;
    i += static_cast<std::size_t>(step.bytes);
  }
  return units;
}

// The way back, ending on a character boundary: a count of 1 against a 4-byte character of two
// units gives 4, the offset behind it. A count past the end gives the line's length, one of 0 or
// less gives 0.
int Utf8CharIndexToByteOffset(std::string_view line, int count) {
  std::size_t i = 0;
  int units = 0;
  while (i < line.size() && units < count) {
    const TUtf8Step step = Utf8StepAt(line, i);
    units += step.units;
    i += static_cast<std::size_t>(step.bytes);
  }
  return static_cast<int>(i);
}

// A character takes one column and a tab reaches to the next stop. With width 4 and a tab followed
// by "ab", offset 2 gives 5: the tab leads to 4, the a to 5. An offset inside a character gives
// that character's column.
int Utf8VisualColumn(std::string_view line, int offset, int tabWidth) {
  if (tabWidth < 1) tabWidth = 1;
  if (offset <= 0) return 0;
  int column = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const TUtf8Step step = Utf8StepAt(line, i);
    if (i + static_cast<std::size_t>(step.bytes) > static_cast<std::size_t>(offset)) return column;
    column = line[i] == '\t' ? TabReach(column, tabWidth) : column + 1;
    i += static_cast<std::size_t>(step.bytes);
  }
  // Behind the end one byte counts as one column. Utf8ByteOffsetAtVisualColumn keeps the same
  // rule, so the two agree for a caret past the line's text.
  return column + (offset - static_cast<int>(line.size()));
}

// A column inside a tab gives the tab's own offset: with width 4 and a leading tab, columns 0 to 3
// give 0 and column 4 gives 1. Behind the end of "ab", column 5 gives 2 + 3 = 5.
int Utf8ByteOffsetAtVisualColumn(std::string_view line, int column, int tabWidth) {
  if (tabWidth < 1) tabWidth = 1;
  if (column <= 0) return 0;
  int at = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const TUtf8Step step = Utf8StepAt(line, i);
    const int next = line[i] == '\t' ? TabReach(at, tabWidth) : at + 1;
    if (column < next) return static_cast<int>(i);
    at = next;
    i += static_cast<std::size_t>(step.bytes);
  }
  return static_cast<int>(line.size()) + (column - at);
}

// ---- services --------------------------------------------------------------------------

namespace {

// A plain pointer, not a static with a destructor: the library's end frees
// it after the image's static destructors may already have run.
TToolsAPIUtils*& Instance() {
  static TToolsAPIUtils* instance = nullptr;
  return instance;
}

// Ignores case but compares the names as written, so a relative and a full path of one file count
// as different.
bool SameFile(const String& a, const String& b) { return AnsiSameText(a, b); }

[[noreturn]] void RaiseUnexpected(const String& suffix) {
  throw EQoToolsException(String(kUnexpectedEditorResult) + suffix);
}

// Bytes from start on, up to stop (-1: the end), each request at most one
// chunk; a request that answers 0 ends the text.
std::string ReadBytes(IOTASourceEditor& buffer, int start, int stop, bool withNumber) {
  std::string bytes;
  // A start below 0, and a range that is empty or runs backwards, give no bytes without asking for
  // a reader.
  if (start < 0 || (stop >= 0 && stop <= start)) return bytes;
  const auto reader = buffer.CreateReader();
  if (!reader) return bytes;
  std::string chunk(static_cast<std::size_t>(kEditorChunkSize), '\0');
  long long position = start;
  for (;;) {
    int request = kEditorChunkSize;
    // With a stop, the last request shrinks to what is left and the next becomes 0, which ends the
    // loop. The difference is taken in long long before it is narrowed to int.
    if (stop >= 0) request = static_cast<int>(std::min<long long>(request, stop - position));
    if (request <= 0) break;
    const int got = reader->GetText(static_cast<int>(position), chunk.data(), request);
    // A count below 0 or above the request would make the append below run past the chunk, so it
    // ends the read with an exception.
    if (got < 0 || got > request) RaiseUnexpected(withNumber ? u" " + IntToStr(got) : String());
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
    position += got;
  }
  return bytes;
}

// The rows of UTF-8 text as the IDE counts them: split at LF, a CR before
// it belongs to the line break.
struct TRowSpan {
  std::size_t start = 0;
  std::size_t length = 0;  // without the line break
  std::size_t next = 0;    // the start of the next row (the end for the last)
};

// Gives at least one row, even for empty text, and a final line break opens one more. "a", CR LF,
// "b", LF gives the rows "a" at 0, "b" at 3 and an empty one at 5.
std::vector<TRowSpan> RowsOf(std::string_view text) {
  std::vector<TRowSpan> rows;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      rows.push_back({start, text.size() - start, text.size()});
      return rows;
    }
    // The test lf > start keeps lf - 1 from wrapping around when the text begins with LF.
    const std::size_t end = lf > start && text[lf - 1] == '\r' ? lf - 1 : lf;
    rows.push_back({start, end - start, lf + 1});
    start = lf + 1;
  }
}

// Positions are converted by a view, so a buffer without a top view still offers its first one.
// Null sends the callers to splitting the text themselves.
std::shared_ptr<IOTAEditView> AnyView(IOTAEditBuffer& buffer) {
  if (auto view = buffer.GetTopView()) return view;
  return buffer.GetEditViewCount() > 0 ? buffer.GetEditView(0) : nullptr;
}

TComponent* FindNamed(TComponent* owner, StringView name) { return owner ? owner->FindComponent(name) : nullptr; }

}  // namespace

TToolsAPIUtils& ToolsAPIUtils() {
  auto& instance = Instance();
  if (!instance) instance = new TToolsAPIUtils();
  return *instance;
}

// References obtained from ToolsAPIUtils() dangle after this. The pointer is cleared so that a
// later call makes a new object instead of returning the freed one.
void FreeToolsAPIUtils() {
  delete Instance();
  Instance() = nullptr;
}

std::shared_ptr<IBorlandIDEServices> TToolsAPIUtils::Services() { return BorlandIDEServices(); }

// ---- buffers and views -----------------------------------------------------------------

TToolsAPIUtils::BufferPtr TToolsAPIUtils::GetTopEditBuffer() {
  const auto editors = Service<IOTAEditorServices>();
  BufferPtr buffer = editors ? editors->GetTopBuffer() : nullptr;
  const auto modules = Service<IOTAModuleServices>();
  const ModulePtr current = modules ? modules->CurrentModule() : nullptr;
  if (current) {
    const ModulePtr ofBuffer = buffer ? buffer->GetModule() : nullptr;
    // The top buffer can belong to another module than the current one; then the current module's
    // source editor wins. If that editor is missing or is no edit buffer, the top buffer stays.
    if (!ofBuffer || !SameFile(ofBuffer->GetFileName(), current->GetFileName())) {
      if (auto source = Supports<IOTAEditBuffer>(FindSourceEditor(current))) buffer = std::move(source);
    }
  }
  return buffer;
}

TToolsAPIUtils::ViewPtr TToolsAPIUtils::GetTopEditView() {
  const BufferPtr buffer = GetTopEditBuffer();
  return buffer ? buffer->GetTopView() : nullptr;
}

String TToolsAPIUtils::GetTopBufferFileName() {
  const BufferPtr buffer = GetTopEditBuffer();
  return buffer ? buffer->GetFileName() : String();
}

TToolsAPIUtils::BufferPtr TToolsAPIUtils::FindEditBuffer(const String& fileName) {
  const auto editors = Service<IOTAEditorServices>();
  std::shared_ptr<IOTAEditBufferIterator> iterator;
  if (!editors || !editors->GetEditBufferIterator(iterator) || !iterator) return nullptr;
  for (int i = 0; i < iterator->GetCount(); ++i) {
    BufferPtr buffer = iterator->GetEditBuffer(i);
    if (buffer && SameFile(buffer->GetFileName(), fileName)) return buffer;
  }
  return nullptr;
}

TToolsAPIUtils::BufferPtr TToolsAPIUtils::OpenEditBuffer(const String& fileName) {
  BufferPtr buffer = FindEditBuffer(fileName);
  // A file that is already open is not opened again, and a name without a file on disk is not
  // handed to the IDE. In that last case the result is null.
  if (!buffer && FileExists(fileName)) {
    if (const auto actions = Service<IOTAActionServices>()) {
      static_cast<void>(actions->OpenFile(fileName));  // the look-up below tells
      buffer = FindEditBuffer(fileName);
    }
  }
  if (buffer) {
    buffer->Show();
    ActivateEditView(buffer->GetTopView().get());
  }
  return buffer;
}

std::shared_ptr<IOTASourceEditor> TToolsAPIUtils::FindSourceEditor(const ModulePtr& module) {
  if (!module) return nullptr;
  std::shared_ptr<IOTASourceEditor> pas, cs, last;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    auto source = Supports<IOTASourceEditor>(module->GetModuleFileEditor(i));
    if (!source) continue;
    const String ext = ExtractFileExt(source->GetFileName());
    // The first .pas editor wins over the first .cs one, wherever they stand in the module, and
    // without either the last source editor is taken. The loop therefore runs to the end.
    if (!pas && SameText(ext, u".pas")) pas = source;
    if (!cs && SameText(ext, u".cs")) cs = source;
    // Moving is fine here because pas and cs took copies.
    last = std::move(source);
  }
  return pas ? pas : cs ? cs : last;
}

// The source editor's name goes before the module's own, which can be that of a project or form
// file.
String TToolsAPIUtils::GetBufferFileName(const ModulePtr& module) {
  if (const auto source = FindSourceEditor(module)) return source->GetFileName();
  return module ? module->GetFileName() : String();
}

std::shared_ptr<IOTAFormEditor> TToolsAPIUtils::FindFormEditor(const ModulePtr& module) {
  if (!module) return nullptr;
  for (int i = 0; i < module->GetModuleFileCount(); ++i) {
    if (auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i))) return form;
  }
  return nullptr;
}

std::shared_ptr<IOTAFormEditor> TToolsAPIUtils::GetCurrentFormEditor() {
  const auto modules = Service<IOTAModuleServices>();
  return modules ? FindFormEditor(modules->CurrentModule()) : nullptr;
}

// ---- text ------------------------------------------------------------------------------

String TToolsAPIUtils::ReadEditorText(IOTASourceEditor& buffer) { return FromUtf8(ReadBytes(buffer, 0, -1, false)); }

std::string TToolsAPIUtils::ReadBufferBytes(IOTASourceEditor& buffer, int start, int stop) {
  return ReadBytes(buffer, start, stop, true);
}

std::string TToolsAPIUtils::GetLineBytes(IOTAEditBuffer& buffer, int line) {
  if (line < 0) return std::string();
  if (const auto view = AnyView(buffer)) {
    if (line >= buffer.GetLinesInBuffer()) return std::string();
    const int start = view->CharPosToPos({0, line + 1});
    const int end = view->CharPosToPos({kOTAMaxPos, line + 1});
    if (start < 0 || end <= start) return std::string();
    return ReadBufferBytes(buffer, start, end);
  }
  const std::string text = ReadBytes(buffer, 0, -1, false);
  const auto rows = RowsOf(text);
  if (static_cast<std::size_t>(line) >= rows.size()) return std::string();
  return text.substr(rows[static_cast<std::size_t>(line)].start, rows[static_cast<std::size_t>(line)].length);
}

String TToolsAPIUtils::GetLinesText(IOTAEditBuffer& buffer, int first, int last) {
  if (first < 0 || last < 0 || last < first) return String();
  const int count = buffer.GetLinesInBuffer();
  if (first >= count) return String();
  // last is cut to the buffer, first is not: a range that begins behind the end is empty, one that
  // runs over it is shortened.
  last = std::min(last, count - 1);
  if (const auto view = AnyView(buffer)) {
    const int start = view->CharPosToPos({0, first + 1});
    const int stop = last + 1 < count ? view->CharPosToPos({0, last + 2}) : -1;
    if (start < 0) return String();
    return FromUtf8(ReadBufferBytes(buffer, start, stop));
  }
  const std::string text = ReadBytes(buffer, 0, -1, false);
  const auto rows = RowsOf(text);
  if (static_cast<std::size_t>(first) >= rows.size()) return String();
  const std::size_t from = rows[static_cast<std::size_t>(first)].start;
  // next, rather than start + length, keeps the last line's break, as the path through a view
  // does.
  const std::size_t to = rows[std::min(rows.size() - 1, static_cast<std::size_t>(last))].next;
  return FromUtf8(std::string_view(text).substr(from, to - from));
}

void TToolsAPIUtils::SetEditorText(IOTASourceEditor& buffer, const String& text) {
  auto writer = buffer.CreateUndoableWriter();
  if (!writer) return;
  writer->DeleteTo(kOTAMaxPos);
  writer->Insert(ToUtf8(text));
  writer.reset();  // the change is committed as the writer goes
}

namespace {

// The text with every line break (CR LF, LF or a lone CR) made lineBreak.
std::string WithLineBreaks(std::string_view text, std::string_view lineBreak) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Skips the LF of a CR LF, so the pair gives one break and not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += lineBreak;
    } else if (text[i] == '\n') {
      out += lineBreak;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool AnsiCanHold(StringView text) {
  for (const Char c : text) {
    // A negative value means the code page has no byte for the character; one such character rules
    // out ANSI for the whole text.
    if (AnsiByteOf(c) < 0) return false;
  }
  return true;
}

}  // namespace

void TToolsAPIUtils::RewriteBufferFile(IOTAEditBuffer& buffer) {
  const String text = ReadEditorText(buffer);
  // A buffer that yields no text leaves the file on disk as it is.
  if (text.empty()) return;
  const String fileName = buffer.GetFileName();
  std::string old;
  if (FileExists(fileName)) old = ReadFileBytes(fileName);
  int id = DetectBom(old);
  const bool marked = BomSize(id) > 0;
  // Without a mark, a new or empty file and one whose bytes are valid UTF-8 count as UTF-8,
  // anything else as ANSI. Plain ASCII therefore counts as UTF-8.
  if (!marked) id = old.empty() || IsValidUtf8(old) ? teUtf8 : teAnsi;
  // Thrown before anything is written, so a file in another encoding keeps its bytes.
  if (id != teAnsi && id != teUtf8 && id != teUtf16LE)
    throw EUnsupportedTextEncoding(kUnsupportedTextEncodingForOutput);
  // The file's line break: its first one, LF when it has none.
  const String oldText = DecodeText(std::string_view(old).substr(static_cast<std::size_t>(BomSize(id))), id);
  const std::size_t brk = oldText.find_first_of(u"\r\n");
  const std::string_view lineBreak = brk == String::npos || oldText[brk] == u'\n'            ? "\n"
                                     : brk + 1 < oldText.size() && oldText[brk + 1] == u'\n' ? "\r\n"
                                                                                             : "\r";
  // Breaks are made uniform over the whole text: when the file's first break is CR LF, a lone LF
  // in the buffer is written as CR LF too.
  const String lines = FromUtf8(WithLineBreaks(ToUtf8(text), lineBreak));
  std::string bytes;
  if (id == teAnsi && AnsiCanHold(lines)) {
    bytes = ToAnsi(lines);
  } else if (id == teUtf16LE) {
    // No test of marked is needed: an unmarked file was set to UTF-8 or ANSI above, so UTF-16 here
    // means that the file had its mark.
    bytes = "\xFF\xFE" + ToUtf16LE(lines);
  } else {
    // UTF-8, with its mark when the file had one (or an ANSI file must
    // take characters the code page does not hold).
    if (marked || id == teAnsi) bytes = "\xEF\xBB\xBF";
    bytes += ToUtf8(lines);
  }
  WriteFileAtomic(fileName, bytes);
  // The reload must follow the write, or the IDE would read the old bytes. The modified mark comes
  // last so that it stands after the reload.
  if (const auto actions = Service<IOTAActionServices>()) actions->ReloadFile(fileName);
  buffer.MarkModified();
}

// ---- positions -------------------------------------------------------------------------

int TToolsAPIUtils::ByteOffsetToCharIndex(IOTAEditBuffer* buffer, int line, int offset) {
  if (!buffer) return 0;
  return Utf8ByteOffsetToCharIndex(GetLineBytes(*buffer, line), offset);
}

int TToolsAPIUtils::CharIndexToByteOffset(IOTAEditBuffer* buffer, int line, int count) {
  if (!buffer) return 0;
  return Utf8CharIndexToByteOffset(GetLineBytes(*buffer, line), count);
}

int TToolsAPIUtils::CharOffsetToVisualColumn(IOTAEditView* view, int line, int offset) {
  const BufferPtr buffer = view ? view->GetBuffer() : nullptr;
  if (!buffer) return 0;
  // A line outside the buffer reads as empty, so a positive offset comes back as the column: 5
  // gives 5.
  return Utf8VisualColumn(GetLineBytes(*buffer, line), offset, GetTabWidth(buffer.get()));
}

TOTAEditPos TToolsAPIUtils::VisualColumnToEditPos(IOTAEditView* /*view*/, int line, int column) {
  // The IDE's edit column is the visual column + 1 on every line.
  return {std::max(column, 0) + 1, line < 0 ? 1 : line + 1};
}

int TToolsAPIUtils::GetTabWidth(IOTAEditBuffer* buffer) {
  const auto options = buffer ? buffer->GetBufferOptions() : nullptr;
  if (!options) return 8;
  const String stops = Trim(options->GetTabStops());
  std::size_t digits = 0;
  while (digits < stops.size() && stops[digits] >= u'0' && stops[digits] <= u'9' && digits < 9) ++digits;
  // At most 9 digits were counted, so the number fits an int.
  const int first = digits > 0 ? StrToIntDef(stops.substr(0, digits), 0) : 0;
  // A tab stop is a column counted from 1, so stops of "9 17" mean a width of 8. A first stop
  // below 2 tells no width; then the TabWidth option decides, with 8 as the last resort.
  if (first >= 2) return first - 1;
  const int width = options->GetTabWidth();
  return width >= 1 ? width : 8;
}

// ---- selection and caret ---------------------------------------------------------------

String TToolsAPIUtils::GetSelectedText(IOTAEditView& view) {
  const BufferPtr buffer = view.GetBuffer();
  const auto block = view.GetBlock();
  if (buffer && block && block->GetIsValid()) {
    // Block columns count from 1 and CharPosToPos takes them from 0, hence the - 1; rows count
    // from 1 on both sides.
    const int start = view.CharPosToPos({block->GetStartingColumn() - 1, block->GetStartingRow()});
    const int stop = view.CharPosToPos({block->GetEndingColumn() - 1, block->GetEndingRow()});
    if (start >= 0 && stop > start) {
      String text = FromUtf8(ReadBufferBytes(*buffer, start, stop));
      if (!text.empty()) return text;
    }
  }
  // Reached alike for no block, an invalid one and one that reads as empty.
  return GetWordAtCursor(view);
}

String TToolsAPIUtils::GetWordAtCursor(IOTAEditView& view) {
  const BufferPtr buffer = view.GetBuffer();
  if (!buffer) return String();
  TOTAEditPos edit = view.GetCursorPos();
  TOTACharPos pos;
  view.ConvertPos(true, edit, pos);
  const std::string line = GetLineBytes(*buffer, pos.Line - 1);
  const String text = FromUtf8(line);
  // The caret comes as a byte index, while WordAtPos takes a position in the decoded text counted
  // from 1. In a line of a 2-byte letter, a space and "ab", byte 3 is the a: 2 units precede it,
  // so at is 3.
  int at = Utf8ByteOffsetToCharIndex(line, pos.CharIndex) + 1;
  String word;
  return WordAtPos(text, at, word) ? word : String();
}

bool TToolsAPIUtils::GetCaretScreenPoint(IOTAEditView* view, TPoint& point) {
  TWinControl* control = GetEditControl(view);
  TPoint caret;
  if (!control || !control->GetCaretPos(caret)) return false;
  // The font's line height; the layer's fonts have no external leading.
  const int line = control->Canvas().TextHeight(u"Wg");
  // Two pixels right of the caret and one text line below it, held to the client area: (10, 32)
  // with a line height of 16 gives (12, 48). The inner max keeps the upper bound from falling
  // below 0, where clamp would be undefined.
  caret.X = std::clamp(caret.X + 2, 0, std::max(0, control->ClientWidth()));
  caret.Y = std::clamp(caret.Y + line, 0, std::max(0, control->ClientHeight()));
  point = control->ClientToScreen(caret);
  return true;
}

// ---- the edit window -------------------------------------------------------------------

TCustomForm* TToolsAPIUtils::GetEditWindowForm(IOTAEditView* view) {
  // The view is checked for a buffer but does not choose the window; the form is edit window 0.
  if (!view || !view->GetBuffer()) return nullptr;
  const auto native = Service<INTAServices>();
  return native && native->GetEditWindowCount() > 0 ? native->GetEditWindow(0) : nullptr;
}

TCustomForm* TToolsAPIUtils::GetTopEditWindowForm() { return GetEditWindowForm(GetTopEditView().get()); }

TWinControl* TToolsAPIUtils::GetEditControl(IOTAEditView* view) {
  TCustomForm* form = GetEditWindowForm(view);
  if (!form) return nullptr;
  // Goes through the components the form owns, not its child controls, and takes the first whose
  // class name matches exactly.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* control = dynamic_cast<TWinControl*>(form->Components(i));
    if (control && control->ClassName() == u"TEditControl") return control;
  }
  return nullptr;
}

TWinControl* TToolsAPIUtils::GetTopEditControl() { return GetEditControl(GetTopEditView().get()); }

TPopupMenu* TToolsAPIUtils::GetEditorLocalMenu(TCustomForm* form) {
  return dynamic_cast<TPopupMenu*>(FindNamed(form, u"EditorLocalMenu"));
}

// The page is read off the class name of the last child of EditorPanel. A missing or empty panel,
// and a class not listed here, give epkNone.
int TToolsAPIUtils::GetEditWindowPageKind(TCustomForm* form) {
  auto* panel = dynamic_cast<TWinControl*>(FindNamed(form, u"EditorPanel"));
  if (!panel || panel->ControlCount() == 0) return epkNone;
  const String name = panel->Controls(panel->ControlCount() - 1)->ClassName();
  if (name == u"TEditControl") return epkCode;
  if (name == u"TEditorFormDesigner") return epkFormDesigner;
  if (name == u"TWelcomePageFrame") return epkWelcomePage;
  if (name == u"TFileHistoryFrame") return epkHistory;
  if (name == u"TDisassemblyView") return epkCpuView;
  return epkNone;
}

bool TToolsAPIUtils::EditorControlFocused() {
  TScreen* screen = Screen();
  // Climbs from the focused control: it or an ancestor must be a TEditControl with EditorPanel
  // further up. An edit control outside that panel does not count, and the climb goes on above it.
  for (TWinControl* control = screen ? screen->ActiveControl() : nullptr; control; control = control->Parent()) {
    if (control->ClassName() != u"TEditControl") continue;
    for (TWinControl* parent = control->Parent(); parent; parent = parent->Parent()) {
      if (parent->Name() == u"EditorPanel") return true;
    }
  }
  return false;
}

void TToolsAPIUtils::ActivateEditView(IOTAEditView* view) {
  try {
    // A null view gives a null control, so OpenEditBuffer can pass on a missing top view
    // unchecked.
    TWinControl* control = GetEditControl(view);
    if (control && control->CanFocus()) control->SetFocus();
  } catch (...) {  // bringing the editor forward is a courtesy
  }
}

void TToolsAPIUtils::ShowObjectInspector() {
  const ViewPtr view = GetTopEditView();
  if (const auto actions = Supports<IOTAEditViewActions>(view)) actions->ShowInspector();
}

void TToolsAPIUtils::UnElideAll(IOTAEditView* view) {
  // dynamic_cast turns a null view into null, so one test covers both that and a view without the
  // elide actions.
  if (auto* actions = dynamic_cast<IOTAElideActions*>(view)) actions->UnElideAllBlocks();
}

void TToolsAPIUtils::ClickSyncEditButton() {
  auto* button = dynamic_cast<TCustomPanel*>(FindNamed(GetTopEditWindowForm(), u"SyncButton"));
  // A missing button raises instead of being passed over, so the caller does not take sync edit
  // for started.
  if (!button) throw EQoToolsException(kCannotSyncEdit);
  button->Click();
}

int TToolsAPIUtils::GetGutterWidth() {
  const auto services = Service<IOTAServices>();
  const auto options = services ? services->GetEnvironmentOptions() : nullptr;
  if (!options) return 0;
  const auto asInt = [](const TOTAVariant& value) -> long long {
    // An option can come as number, boolean or text: 1, true and "1" all count as 1. Text that is
    // no number, and other types, count as 0.
    if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    if (const auto* s = std::get_if<String>(&value)) return StrToIntDef(*s, 0);
    return 0;
  };
  // A hidden gutter takes no room, whatever width is still stored.
  if (asInt(options->GetOptionValue(u"VisibleGutter")) == 0) return 0;
  return static_cast<int>(asInt(options->GetOptionValue(u"GutterWidth")));
}

// ---- projects --------------------------------------------------------------------------

std::shared_ptr<IOTAProjectGroup> TToolsAPIUtils::GetProjectGroup() {
  const auto modules = Service<IOTAModuleServices>();
  if (!modules) return nullptr;
  // The project group is one of the IDE's modules; the first that supports the interface is taken.
  for (int i = 0; i < modules->GetModuleCount(); ++i) {
    if (auto group = Supports<IOTAProjectGroup>(modules->GetModule(i))) return group;
  }
  return nullptr;
}

TToolsAPIUtils::ProjectPtr TToolsAPIUtils::GetActiveProject() {
  const auto group = GetProjectGroup();
  return group ? group->GetActiveProject() : nullptr;
}

String TToolsAPIUtils::GetActivePlatform() {
  const ProjectPtr project = GetActiveProject();
  // Win32 stands in when no project is active, so the library paths and %Platform% still have a
  // platform to work with.
  return project ? project->GetPlatform() : String(u"Win32");
}

String TToolsAPIUtils::GetActiveProjectSource() { return GetProjectSourceFile(GetActiveProject().get()); }

String TToolsAPIUtils::GetProjectSourceFile(IOTAProject* project) {
  // Built from the name alone: Demo.bdsproj gives Demo.dpr, and whether that file exists is not
  // checked.
  return project ? ChangeFileExt(project->GetFileName(), u".dpr") : String();
}

String TToolsAPIUtils::GetProjectUnitSearchPath(IOTAProject* project) {
  if (!project) return String();
  const auto options = dynamic_cast<IOTAProjectOptionsConfigurations*>(project->GetProjectOptions().get());
  const auto configuration = options ? options->GetActiveConfiguration() : nullptr;
  return configuration ? configuration->GetValue(u"DCC_UnitSearchPath", true) : String();
}

String TToolsAPIUtils::GetProjectPersonality(IOTAProject* project) {
  return project ? project->GetPersonality() : String();
}

// ---- paths and macros ------------------------------------------------------------------

String TToolsAPIUtils::GetIDELibraryPath() {
  // The qor:: is needed because the member of the same name hides the free function.
  return qor::GetIDELibraryPath(kIdeVersionId, ilpSearchPath, GetActivePlatform());
}

String TToolsAPIUtils::GetIDEBrowsingPath() {
  return qor::GetIDELibraryPath(kIdeVersionId, ilpBrowsingPath, GetActivePlatform());
}

String TToolsAPIUtils::GetIDEKey() { return IDEVersionShortName(kIdeVersionId); }

String TToolsAPIUtils::ExpandIDEMacros(const String& text) {
  const auto services = Service<IOTAServices>();
  const String expanded = services ? services->ExpandRootMacro(text) : text;
  // Replaced after the root macros, so a %Platform% that their expansion brings in is resolved as
  // well. With no active project, lib\%platform% becomes lib\Win32.
  return StringReplace(expanded, u"%Platform%", GetActivePlatform(), rfReplaceAll | rfIgnoreCase);
}

// ---- actions ---------------------------------------------------------------------------

TCustomAction* TToolsAPIUtils::FindIDEAction(const String& name) {
  const auto native = Service<INTAServices>();
  TActionList* list = native ? native->GetActionList() : nullptr;
  if (!list) return nullptr;
  for (int i = 0; i < list->ActionCount(); ++i) {
    TCustomAction* action = list->Actions(i);
    // The first action of that name settles it: if it is no TAction the result is null, and later
    // ones are not looked at.
    if (SameText(action->Name(), name)) return dynamic_cast<TAction*>(action);
  }
  return nullptr;
}

void TToolsAPIUtils::AddActionNames(const String& category, TStrings& list) {
  const auto native = Service<INTAServices>();
  TActionList* actions = native ? native->GetActionList() : nullptr;
  if (!actions) return;
  for (int i = 0; i < actions->ActionCount(); ++i) {
    TCustomAction* action = actions->Actions(i);
    // Names are added to what list already holds.
    if (SameText(action->Category(), category)) list.Add(action->Name());
  }
}

void TToolsAPIUtils::RegisterActions(TActionList& actionList, const TCustomImageList* images) {
  const auto native = Service<INTAServices>();
  TActionList* ideList = native ? native->GetActionList() : nullptr;
  if (!ideList) return;
  while (actionList.ActionCount() > 0) {
    TCustomAction* action = actionList.Actions(0);
    // Moving an action to the IDE's list takes it out of actionList, so index 0 is the next one
    // each time and the loop ends. An index that counted up would skip actions.
    action->SetActionList(ideList);
    const int index = action->ImageIndex();
    // The index still refers to images here. Without a matching picture the action is moved with
    // its index unchanged.
    if (index < 0 || !images || index >= images->Count()) continue;
    TBitmap source = images->GetBitmap(index);
    TBitmap bitmap(16, 16);
    // Fuchsia is the mask colour given to AddMasked, so pixels the source leaves at clNone come
    // out transparent.
    bitmap.Fill({0, 0, 16, 16}, clFuchsia);
    // A 20 by 20 picture loses its right and bottom 4 pixels; a 12 by 12 one sits at the top left
    // with the rest transparent.
    for (int y = 0; y < std::min(16, source.Height()); ++y) {
      for (int x = 0; x < std::min(16, source.Width()); ++x) {
        if (source.Pixel(x, y) != clNone) bitmap.SetPixel(x, y, source.Pixel(x, y));
      }
    }
    // The index that comes back belongs to the IDE's images and replaces the one into images.
    action->SetImageIndex(native->AddMasked(bitmap, clFuchsia, kActionImagePrefix + action->Name()));
  }
}

long long TToolsAPIUtils::GetBufferFileDate(IOTAEditBuffer* buffer) {
  const long long date = buffer ? buffer->GetInitialDate() : 0;
  // A null buffer and a date of 0 or below both give 0, so callers have one value to test.
  return date > 0 ? date : 0;
}

}  // namespace qor

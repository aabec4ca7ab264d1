// The add-in's window onto the IDE: every routine by which it reads from or
// acts on the IDE's services (platform/ota) goes through TToolsAPIUtils,
// one stateless object per process (ToolsAPIUtils()). The services come from
// the root the library was started with (BorlandIDEServices(), below);
// without it, or without the service asked for, the routines answer nullptr,
// '' or 0 as listed.
//
// Position units (OtaTypes.h has the IDE's side):
//   - lines are 0-based;
//   - a character index counts the String code units of a line (a character
//     beyond U+FFFF counts two), as the add-in's texts do;
//   - a byte offset counts the bytes of the line's UTF-8 text, the IDE's
//     character position (TOTACharPos::CharIndex);
//   - a visual column is 0-based with tabs expanded to the buffer's tab
//     width (GetTabWidth); every other character takes one column; the
//     IDE's edit column is the visual column + 1.
// A line's bytes are decoded as FromUtf8 does (String.h): an invalid
// sequence is one character. The Utf8... functions below do the arithmetic
// on the bytes of one line; the members find the line in a buffer first.
//
// Reading. The IDE's reader hands out at most one chunk (31744 bytes) per
// request and may hand out fewer before the end, so ReadEditorText asks at
// increasing offsets until a request answers 0, joins the bytes and decodes
// them once (a character may straddle two chunks). A reader answer below 0
// or above the request raises EQoToolsException "Unexpected result from
// editor" (ReadBufferBytes adds the number).
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ota/OtaEditor.h"
#include "platform/ota/OtaModules.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

class TCustomForm;
class TPopupMenu;

// The services root the library was started with (kept from the entry to
// the terminate procedure).
std::shared_ptr<IBorlandIDEServices>& BorlandIDEServices();

inline constexpr int kEditorChunkSize = 31744;
inline constexpr const Char* kUnexpectedEditorResult = u"Unexpected result from editor";
// The IDE's own wording of this message, kept as users know it.
inline constexpr const Char* kCannotSyncEdit = u"Cannot editor Sync Edit command.";
inline constexpr const Char* kActionImagePrefix = u"QorLumen.Qor1";

// Page kinds of an edit window (GetEditWindowPageKind).
enum TEditWindowPageKind : int {
  epkNone = 0,
  epkCode = 1,
  epkFormDesigner = 2,
  epkWelcomePage = 3,
  epkHistory = 4,
  epkCpuView = 5,
};

// ---- arithmetic on one line's UTF-8 bytes ---------------------------------------------

// The code units of the characters that start within the first offset bytes
// (offset clamped to the line).
int Utf8ByteOffsetToCharIndex(std::string_view line, int offset);
// The bytes of the characters that make up the first count code units; a
// count inside a surrogate pair takes the whole character, one beyond the
// line gives the line's length, one below 0 gives 0.
int Utf8CharIndexToByteOffset(std::string_view line, int count);
// The visual column where the character at byte offset starts (an offset
// inside a character gives that character's column; offsets beyond the line
// count one column per byte after its end).
int Utf8VisualColumn(std::string_view line, int offset, int tabWidth);
// The byte offset of the character that covers visual column column (a
// column inside a tab's span gives the tab; one beyond the line the line's
// length plus the columns beyond it).
int Utf8ByteOffsetAtVisualColumn(std::string_view line, int column, int tabWidth);

// ---- the IDE routines ------------------------------------------------------------------

class TToolsAPIUtils {
 public:
  using BufferPtr = std::shared_ptr<IOTAEditBuffer>;
  using ViewPtr = std::shared_ptr<IOTAEditView>;
  using ModulePtr = std::shared_ptr<IOTAModule>;
  using ProjectPtr = std::shared_ptr<IOTAProject>;

  // ---- buffers and views
  // The editor services' top buffer; when the module services' current
  // module is another one (file names compared ignoring case), that module's
  // source buffer instead.
  BufferPtr GetTopEditBuffer();
  // The top view of GetTopEditBuffer.
  ViewPtr GetTopEditView();
  String GetTopBufferFileName();
  // The first open buffer of that file name (ignoring case).
  BufferPtr FindEditBuffer(const String& fileName);
  // FindEditBuffer; a file that exists and is not open is opened; the buffer
  // found is shown and its top view brought forward (ActivateEditView).
  BufferPtr OpenEditBuffer(const String& fileName);
  // The module's source editors: the first ".pas", else the first ".cs",
  // else the last one.
  std::shared_ptr<IOTASourceEditor> FindSourceEditor(const ModulePtr& module);
  // FindSourceEditor's file name, else the module's.
  String GetBufferFileName(const ModulePtr& module);
  std::shared_ptr<IOTAFormEditor> FindFormEditor(const ModulePtr& module);
  // FindFormEditor of the current module.
  std::shared_ptr<IOTAFormEditor> GetCurrentFormEditor();

  // ---- text
  String ReadEditorText(IOTASourceEditor& buffer);
  // The buffer's bytes from start up to stop (-1: the end); empty for a
  // start of -1 or a stop before start.
  std::string ReadBufferBytes(IOTASourceEditor& buffer, int start, int stop);
  // The text of lines first..last, each with its line break (the last line
  // of the buffer has none); last beyond the buffer counts as its last line.
  // Empty when first or last is negative, last < first or first is beyond
  // the last line.
  String GetLinesText(IOTAEditBuffer& buffer, int first, int last);
  // The bytes of one line without its line break; empty outside the buffer.
  std::string GetLineBytes(IOTAEditBuffer& buffer, int line);
  // Replaces the whole text as one undoable change.
  void SetEditorText(IOTASourceEditor& buffer, const String& text);
  // Writes the buffer's text over its file, keeping the file's encoding
  // (its byte-order mark, or UTF-8 / ANSI without one) and its line breaks,
  // asks the IDE to read it again and marks the buffer modified. Nothing for
  // an empty text. A text the file's ANSI encoding cannot hold is written as
  // UTF-8 with its mark instead of losing characters.
  void RewriteBufferFile(IOTAEditBuffer& buffer);

  // ---- positions (see the header)
  int ByteOffsetToCharIndex(IOTAEditBuffer* buffer, int line, int offset);
  int CharIndexToByteOffset(IOTAEditBuffer* buffer, int line, int count);
  // The visual column of the byte offset in the line, computed from the
  // line's bytes and the buffer's tab width; 0 without a view.
  int CharOffsetToVisualColumn(IOTAEditView* view, int line, int offset);
  // The IDE's edit position of the visual column (a negative line is row 1,
  // a negative column column 1).
  TOTAEditPos VisualColumnToEditPos(IOTAEditView* view, int line, int column);
  // The visual column of an IDE edit column (column - 1, not below 0).
  static int EditColumnToVisualColumn(int editColumn) { return editColumn > 1 ? editColumn - 1 : 0; }
  // The leading number of the buffer's tab-stop text minus 1; when that
  // number is below 2 or missing, the tab width of the buffer's options
  // (8 without options).
  int GetTabWidth(IOTAEditBuffer* buffer);

  // ---- selection and caret
  // The text of the view's block, else GetWordAtCursor.
  String GetSelectedText(IOTAEditView& view);
  // The identifier at (or just before) the caret in its line, else ''.
  String GetWordAtCursor(IOTAEditView& view);

  // The screen point just below the caret: the editor control's caret, 2
  // pixels to the right and one text line lower, kept inside the control's
  // client area. False without an editor control or a caret.
  [[nodiscard]] bool GetCaretScreenPoint(IOTAEditView* view, TPoint& point);

  // ---- the edit window
  // The edit window form that shows the view (the IDE has one).
  TCustomForm* GetEditWindowForm(IOTAEditView* view);
  TCustomForm* GetTopEditWindowForm();
  // The first component of the view's edit window that is a windowed
  // control of class "TEditControl".
  TWinControl* GetEditControl(IOTAEditView* view);
  TWinControl* GetTopEditControl();
  // The form's "EditorLocalMenu" when it is a popup menu.
  TPopupMenu* GetEditorLocalMenu(TCustomForm* form);
  // From the class of the last child of the form's "EditorPanel".
  int GetEditWindowPageKind(TCustomForm* form);
  // The screen's focused control, or one of its parents, is a "TEditControl"
  // with a parent named "EditorPanel".
  bool EditorControlFocused();
  // The view's editor control takes the focus when it can; never raises.
  void ActivateEditView(IOTAEditView* view);
  void ShowObjectInspector();
  // Expands every folded block of the view.
  void UnElideAll(IOTAEditView* view);
  // Clicks the top edit window's "SyncButton"; EQoToolsException
  // kCannotSyncEdit when there is no such panel.
  void ClickSyncEditButton();
  // The environment's "GutterWidth" while "VisibleGutter" is not 0, else 0.
  int GetGutterWidth();

  // ---- projects
  ProjectPtr GetActiveProject();
  std::shared_ptr<IOTAProjectGroup> GetProjectGroup();
  // The active project's platform; "Win32" without one.
  String GetActivePlatform();
  String GetActiveProjectSource();
  // The project's file name with the extension ".dpr"; '' without project.
  static String GetProjectSourceFile(IOTAProject* project);
  // The active configuration's "DCC_UnitSearchPath", inherited values
  // included.
  static String GetProjectUnitSearchPath(IOTAProject* project);
  static String GetProjectPersonality(IOTAProject* project);

  // ---- paths and macros
  // The IDE's library "Search Path" / "Browsing Path" of this IDE version
  // for the active platform (codemodel/cache/IDELibraryPaths.h; raises as
  // that routine does when the IDE keeps no library key).
  String GetIDELibraryPath();
  String GetIDEBrowsingPath();
  // The short name of this IDE version ("BDS 19").
  static String GetIDEKey();
  // The IDE's root macros expanded, then every "%Platform%" (ignoring case)
  // replaced by the active platform.
  String ExpandIDEMacros(const String& text);

  // ---- actions
  // The first action of the IDE's list of that name (ignoring case) that is
  // a standard action (TAction).
  TCustomAction* FindIDEAction(const String& name);
  // Adds the names of the IDE's actions of that category (ignoring case).
  void AddActionNames(const String& category, TStrings& list);
  // Moves every action of the list into the IDE's list; an action with an
  // image gets its image added to the IDE's images (masked with fuchsia,
  // named kActionImagePrefix + the action's name) and that image's index.
  void RegisterActions(TActionList& actionList, const TCustomImageList* images);
  // The buffer's initial date (seconds since 1970); 0 when it has none.
  long long GetBufferFileDate(IOTAEditBuffer* buffer);

  std::shared_ptr<IBorlandIDEServices> Services();

 private:
  template <class T>
  std::shared_ptr<T> Service() {
    return QueryService<T>(Services());
  }
};

// The process-wide instance, made on first use.
TToolsAPIUtils& ToolsAPIUtils();
// Frees it (the library's end).
void FreeToolsAPIUtils();

}  // namespace qor

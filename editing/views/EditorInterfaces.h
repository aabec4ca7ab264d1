// The three views of one module that every source change and every question
// about the caret, the selection or the form designer passes through:
//
//   TEditorInterface    the source editor as the user sees it (caret,
//                       selection, scrolling, clipboard, focus, bookmarks)
//   TEditSynchronizer   the module's text as a list of lines, changed inside
//                       nested edit transactions
//   TDesignerInterface  the form designer of the module
//
// Each base class answers with a neutral value (nothing, false, 0, empty) so
// that an implementation overrides only what its host supports; callers rely
// on these defaults (a designer that is not there answers every question
// with "no"). Beside them: the simple implementations over a string list
// (TStringsEditorInterface, TStringsSynchronizer) and the event-handler
// records a designer reports.
//
// Positions: lines are 0-based. A character index counts a tab as one
// character; an edit column is the visual column with tabs expanded. Each
// edit-column operation forwards to its character-index twin in the base, so
// a host without tab expansion overrides only the character-index one.
//
// A selection rectangle: Left the position of the first selected character,
// Top the first line, Right the position just behind the last selected
// character (exclusive), Bottom the last line; always normalised. A
// selection that ends at the start of a line (Right 0, Top < Bottom)
// holds no character of line Bottom: whole-line callers take Bottom - 1.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

// The wiring errors of a synchronizer: a caller that asks for what the
// synchronizer cannot give (no edit buffer, no completed transaction to
// undo, an undo inside an open transaction).
inline constexpr const Char* kNoUndoState = u"The edit synchronizer has no completed edit to undo";
inline constexpr const Char* kUndoInsideTransaction = u"Undo Last was asked inside an open edit transaction";
inline constexpr const Char* kNoEditBuffer = u"The buffer synchronizer has no edit buffer";
// A transaction on a file no source language parses (without force).
inline constexpr const Char* kNoParserForFile = u"No parser supports the file %s";

class TCodeItem;

inline constexpr const Char* kHidingComponentsUnsupported = u"Hiding components unsupported in this designer";

// The host editor's settings as GetEditorOptions reports them.
struct TEditorInterfaceOptions {
  int BlockIndent = 0;  // indentation step; also the tab width when tabs are expanded
  int RightMargin = 0;
  bool UseTabs = false;  // leading white space is written with tabs
  String FontName;
  int FontSize = 0;
};

// Every field zero, false or empty.
void InitEditorInterfaceOptions(TEditorInterfaceOptions& options);

// The source languages GetEditorOptions is asked for.
inline constexpr int kEditorLanguagePascal = 1;
inline constexpr int kEditorLanguageCSharp = 2;

// ---- event handlers ------------------------------------------------------------

// One event assignment: the component's path below the root (owner names
// joined with "."), the event and the handler method.
struct TEventHandlerInfo {
  String ComponentPath;
  String EventName;
  String HandlerName;
};

// The records a designer reports; the list owns copies.
class TEventInfoList {
 public:
  void Add(const String& componentPath, const String& eventName, const String& handlerName);
  // Appends copies of every record to other.
  void CopyTo(TEventInfoList& other) const;
  int Count() const { return static_cast<int>(items_.size()); }
  // EListError "List index out of bounds (%d)" outside the list.
  const TEventHandlerInfo& Items(int index) const;
  void Clear() { items_.clear(); }

 private:
  std::vector<TEventHandlerInfo> items_;
};

// ---- the editor ----------------------------------------------------------------------

class TEditorInterface : public TObject {
 public:
  TEditorInterface() = default;
  TEditorInterface(const TEditorInterface&) = delete;
  TEditorInterface& operator=(const TEditorInterface&) = delete;

  // Closes the module's editor page.
  virtual void ExecuteViewAction() {}
  virtual void CopyToClipboard() {}
  virtual void CutToClipboard() {}
  // Caret to line/charIndex and bookmark bookmarkIndex there; an index
  // outside 0..9 is ignored.
  virtual void SetBookmark(int line, int charIndex, int bookmarkIndex);
  virtual void SetFocus() {}
  virtual void GetText(String& text);
  // Lines firstLine..lastLine joined with line breaks.
  virtual void GetLinesText(int firstLine, int lastLine, String& text);
  // False when there is no caret.
  [[nodiscard]] virtual bool GetCursorPos(int& line, int& charIndex);
  // The screen point just below the caret line.
  [[nodiscard]] virtual bool GetCaretScreenPoint(TPoint& point);
  // Fills options for the language (kEditorLanguagePascal / CSharp); the
  // caller preloads it with its current values.
  [[nodiscard]] virtual bool GetEditorOptions(int language, TEditorInterfaceOptions& options);
  // GetCursorPos.
  [[nodiscard]] virtual bool GetCursorPosEx(int& line, int& charIndex);
  // False when nothing is selected.
  [[nodiscard]] virtual bool GetSelection(TRect& rect);
  // The selected text, else the identifier at the caret, else empty.
  virtual void GetSelectedTextOrWord(String& text);
  // GetCursorPos.
  [[nodiscard]] virtual bool GetCursorEditPos(int& line, int& column);
  // GetSelection.
  [[nodiscard]] virtual bool GetSelectionEditRect(TRect& rect);
  virtual bool IsCursorPastLineText() { return false; }
  virtual bool Focused() { return false; }
  // Base: when GetCursorPos answers line L, GotoPosAndTop(max(L - 3, 0), L, index).
  virtual void EnsureCursorVisible();
  virtual void GetFileName(String& fileName);
  // Finds (opening when needed) and shows the module of the file.
  [[nodiscard]] virtual bool OpenFile(const String& fileName);
  virtual void PasteFromClipboard() {}
  virtual void GotoBookmark(int bookmarkIndex);
  virtual void SelectLines(int firstLine, int lastLine);
  // SelectLines.
  virtual void SelectLinesAndTop(int firstLine, int lastLine, int topLine);
  virtual void GotoPos(int line, int charIndex);
  // While CenterFlag() is set the host centres the caret line instead.
  virtual void GotoPosAndTop(int topLine, int line, int charIndex);
  virtual bool SelectRange(const TRect& rect);
  // GotoPos.
  virtual void GotoEditPos(int line, int column);
  // GotoPosAndTop.
  virtual void GotoEditPosAndTop(int topLine, int line, int column);
  // SelectRange.
  virtual bool SelectEditRange(const TRect& rect);
  // Base: remembers the application's active control, SetFocus, then
  // focuses the remembered control again.
  virtual void ShowWithoutFocus();

  [[nodiscard]] bool GetCursorLine(int& line);
  // X the character index, Y the line; (0, 0) without a caret.
  TPoint GetCursorPoint();
  bool HasSelection();
  // GotoPosAndTop with the centre flag set; the flag's previous value comes
  // back on every path.
  void GotoPosCentered(int topLine, int line, int charIndex);

  // The process-wide centre flag (main thread only).
  static bool CenterFlag();
  static void SetCenterFlag(bool on);
};

// Sets the centre flag for its lifetime and restores the previous value.
class TCenterFlagScope {
 public:
  explicit TCenterFlagScope(bool on) : saved_(TEditorInterface::CenterFlag()) { TEditorInterface::SetCenterFlag(on); }
  ~TCenterFlagScope() { TEditorInterface::SetCenterFlag(saved_); }
  TCenterFlagScope(const TCenterFlagScope&) = delete;
  TCenterFlagScope& operator=(const TCenterFlagScope&) = delete;

 private:
  bool saved_;
};

// The editor of detached text: only the text of a string list (not owned).
class TStringsEditorInterface : public TEditorInterface {
 public:
  explicit TStringsEditorInterface(TStrings& strings) : strings_(strings) {}
  void GetText(String& text) override;
  // The text of a string list of the lines firstLine..lastLine (each line
  // followed by CR LF); empty when firstLine is not inside the list or
  // lastLine < firstLine; lastLine is clipped to the last line.
  void GetLinesText(int firstLine, int lastLine, String& text) override;

 private:
  TStrings& strings_;
};

// The lines first..last of strings joined with CR LF, none after the last:
// empty when first is not inside the list or last < first; last is clipped
// to the last line.
String JoinLineRange(const TStrings& strings, int first, int last);

// ---- the synchronizer -------------------------------------------------------------

// A transaction: BeginUpdate .. EndUpdate, nesting. Only the outermost
// BeginUpdate loads the text and only the outermost EndUpdate commits it.
// ReadOnly says the transaction changes nothing; Force opens it even when no
// parser is registered for the file.
class TEditSynchronizer : public TObject {
 public:
  TEditSynchronizer() = default;
  TEditSynchronizer(const TEditSynchronizer&) = delete;
  TEditSynchronizer& operator=(const TEditSynchronizer&) = delete;

  // Opens one level; answers the loaded lines.
  virtual TStrings* BeginUpdate(bool readOnly, bool force) = 0;
  // Ends every open level at once and drops the loaded lines.
  virtual void Reset() = 0;
  virtual bool CanUndoLastEdit() { return false; }
  virtual void RefreshBuffer() {}
  virtual void DiscardUndoState() {}
  // Deletes count lines from index on, in the host text and in the lines.
  virtual void DeleteLines(int index, int count) = 0;
  // Closes one level; the outermost commits and drops the loaded lines.
  virtual void EndUpdate() = 0;
  // Makes pending host input visible; false when the host cannot be read now
  // (a caller may go on with the text it has).
  virtual bool Flush() { return true; }
  // The loaded lines (valid inside a transaction).
  virtual TStrings* Lines() = 0;
  virtual bool IsUpdating() = 0;
  // Inserts lines before line index, in their order.
  virtual void InsertLines(int index, const TStrings& lines) = 0;
  // DeleteLines(index, count), then InsertLines(index, lines); a
  // synchronizer may do both at once (a line replaced by one line costs
  // that line, not the lines after it).
  virtual void ReplaceLines(int index, int count, const TStrings& lines);
  // Inserts text into line `line` before charIndex (appended when the line
  // is shorter); a line at or past the end gets text as a new last line; a
  // negative line does nothing.
  virtual void InsertText(int line, int charIndex, const String& text) = 0;
  virtual void SetText(const String& text) = 0;
  // Reverts the last completed outermost transaction. Asked without one
  // (CanUndoLastEdit false) or inside a transaction it is a fault of the
  // caller: EInvalidOperation. Base: it never has one.
  virtual void UndoLastEdit();
};

// The synchronizer of a string list (not owned). ReadOnly and Force are
// ignored. OnChange fires when the outermost level opens and when it closes.
class TStringsSynchronizer : public TEditSynchronizer {
 public:
  explicit TStringsSynchronizer(TStrings& strings) : strings_(strings) {}
  // Reset first.
  ~TStringsSynchronizer() override;

  // Depth + 1; at the first level OnChange, then the strings' BeginUpdate;
  // when either raises, the depth goes back to 0 and the exception passes on.
  TStrings* BeginUpdate(bool readOnly, bool force) override;
  // Nothing at depth 0; at the last level the strings' EndUpdate, then
  // OnChange (also when EndUpdate raised).
  void EndUpdate() override;
  // Inside a transaction: depth 0, the strings' EndUpdate, OnChange.
  void Reset() override;
  // Stops at the end of the list.
  void DeleteLines(int index, int count) override;
  void InsertLines(int index, const TStrings& lines) override;
  // Lines within the list are overwritten in place.
  void ReplaceLines(int index, int count, const TStrings& lines) override;
  void InsertText(int line, int charIndex, const String& text) override;
  void SetText(const String& text) override;
  TStrings* Lines() override { return &strings_; }
  bool IsUpdating() override { return updateCount_ > 0; }
  int UpdateCount() const { return updateCount_; }

  TNotifyEvent OnChange;

 private:
  void Changed();
  // The strings' EndUpdate, then OnChange (also when EndUpdate raised).
  void Finish();

  TStrings& strings_;
  int updateCount_ = 0;
};

// ---- the designer --------------------------------------------------------------

// Every base answer means "no designer".
class TDesignerInterface : public TObject {
 public:
  TDesignerInterface() = default;
  TDesignerInterface(const TDesignerInterface&) = delete;
  TDesignerInterface& operator=(const TDesignerInterface&) = delete;

  // Bits of Capabilities the module editors test.
  static constexpr int kCapabilityEditDesignedClass = 32;

  virtual TComponent* Root() { return nullptr; }
  // Tells the designer that its form was changed from outside (a caption
  // set on one of its controls).
  virtual void Modified() {}
  virtual bool IsDotNetDesigner() { return false; }
  virtual void AttachDesigner() {}
  virtual int Capabilities() { return 0; }
  // 0 not the designed class, 1 designed non-visual root, 2 visual root.
  virtual int DesignedClassKind(const String& className);
  virtual void GetMethodNames(TCodeItem* classItem, TStrings& strings);
  // 0 not a component field, 1 a component, 2 a control.
  virtual int ComponentFieldKind(TCodeItem* fieldItem);
  virtual void GetOnCreateHandler(String& name);
  virtual void GetOnDestroyHandler(String& name);
  // Adds the event assignments of the root and the components it owns: all
  // of them for an empty handlerName, else those of that handler.
  virtual bool GetEventAssignments(const String& className, const String& handlerName, TEventInfoList& list);
  virtual void GetSelectedComponents(std::vector<TComponent*>& list);
  // ComponentFieldKind is not 0.
  virtual bool IsComponentField(TCodeItem* fieldItem);
  virtual bool IsEventHandler(TCodeItem* methodItem);
  virtual bool IsActive() { return false; }
  // IsEventHandler, and GetEventAssignments for the method's class and name
  // finds at least one assignment.
  virtual bool IsAssignedEventHandler(TCodeItem* methodItem);
  virtual void ReleaseDesigner() {}
  // Renames the root to newClassName without its first character.
  virtual bool RenameRoot(const String& className, const String& newClassName);
  virtual bool RenameComponent(const String& className, const String& oldName, const String& newName);
  virtual bool RenameEventHandler(const String& className, const String& oldName, const String& newName);
  virtual void GetRootClassName(String& name);

  // The operations the designer may add.
  virtual bool DeleteComponent(const String& className, const String& componentName);
  virtual bool CanSelectInDesigner() { return false; }
  virtual bool CanShowNonVisual() { return false; }
  virtual void SelectComponent(const String& className, const String& componentName);
  virtual void ClearSelection() {}
  // Base: EQoToolsException kHidingComponentsUnsupported.
  virtual void ShowNonVisualComponents(bool show);

  bool IsDesignedClass(const String& className);
  static TComponent* GetFirstSelectedComponent(TDesignerInterface& designer);
};

}  // namespace qor

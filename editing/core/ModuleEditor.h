// TModuleEditor: the edit transaction and the line operations every module
// editor builds on.
//
// One module editor edits one module: its parsed model (a TModuleItem) and
// its text, reached through the views of EditorInterfaces.h (not owned). The
// rules every operation keeps:
//
//   1. Every change happens inside an edit transaction, opened by a
//      TEditTransaction guard (BeginEdit; EndEdit when the guard goes, on
//      every path). Transactions nest; only the outermost one loads the text
//      (and copies the editor's file name and, when asked, the host's
//      indentation settings into the model and options), and only the
//      outermost end commits it, which is where the host re-parses. The end
//      of a transaction never throws: a failure there goes to the
//      application's exception handler.
//   2. New text is put into the insertion buffer (Buffer()); ReplaceLines
//      then deletes the old lines and inserts the buffer in one step.
//   3. After every deletion or insertion of lines the model, the line
//      markers and the edit result are shifted at once, so the model stays
//      usable for the rest of the operation without re-parsing. Only the
//      difference of a replacement is shifted: lines replaced one for one
//      keep every stored position. Shifting never clamps: positions inside a
//      deleted range move by the whole count.
//   4. The caret survives: when the replaced lines held it, it goes back to
//      the nearest valid place inside or just below the new text.
//
// Between the outermost BeginEdit and EndEdit, Lines() is the text; read it
// through GetLine / IsBlankLine. A failure inside a transaction leaves what
// was written: the outermost end still commits it (one undo step in a host
// that records one).
//
// Ranges (TTextRange) have 0-based lines and 1-based character positions
// with an exclusive end position.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/LineMarkers.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EditResult.h"
#include "editing/records/EntityClipboard.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/records/SurroundTemplateData.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/Collections.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TModuleItem;
class TTextStream;
// The data of the commands' dialogs and wizards, defined with the commands.
class TCreationalWizardData;
class TPastePrototypeSettings;
class TParamWizardData;

inline constexpr const Char* kUnknownModuleType = u"Cannot modify source for unknown module type";
// The snippet both module editors fill a new method body from.
inline constexpr const Char* kDefaultMethodBodySnippet = u"Default method body";

struct TTextRange {
  int StartLine = 0;
  int StartPos = 1;
  int EndLine = 0;
  int EndPos = 1;
  bool operator==(const TTextRange&) const = default;
};

// A selection rectangle as a range: Top/Left to Bottom/Right.
TTextRange TextRangeFromRect(const TRect& rect);

// A module editor writes through the synchronizer it was made with; one
// without is a fault of the code that made it, not a user's Cancel.
[[noreturn]] void RaiseNoSynchronizer();

// The names of the built-in surround wizards of both languages'
// GetSurroundWizardText.
inline constexpr const Char* kTryFinallyWizard = u"TryFinallyWizard";
inline constexpr const Char* kBlockWizard = u"BlockWizard";
inline constexpr const Char* kParenthesesWizard = u"ParenthesesWizard";
inline constexpr const Char* kMultiLineWizard = u"MultiLineWizard";
// A language's built-in try/finally surround: fills data for the range of
// the loaded lines (a dialog may be shown); false when cancelled.
using TTryFinallySurround = std::function<bool(const TStrings& lines, const TRect& range, TSurroundTemplateData& data)>;

// Whether a line shift reaches the model too, or only the markers and the
// edit result (for text that the model does not describe).
enum class TModelShift { Shift, Skip };

// Where FindType found a type.
struct TTypeLocation {
  String ModuleName;
  bool operator==(const TTypeLocation&) const = default;
};

class TModuleEditor : public TObject, public virtual IModuleEditor {
 public:
  using TModuleItemSource = std::function<TModuleItem*()>;

  TModuleEditor(TModuleItem* moduleItem, TEditSynchronizer* synchronizer);
  ~TModuleEditor() override;
  TModuleEditor(const TModuleEditor&) = delete;
  TModuleEditor& operator=(const TModuleEditor&) = delete;

  // ---- binding
  TEditSynchronizer* Synchronizer() const { return synchronizer_; }
  // Nothing for the current one; an open transaction of the current one is
  // reset first.
  void SetSynchronizer(TEditSynchronizer* synchronizer);
  TEditorInterface* EditorInterface() const { return editorInterface_; }
  void SetEditorInterface(TEditorInterface* editor) { editorInterface_ = editor; }
  TDesignerInterface* Designer() const { return designer_; }
  void SetDesigner(TDesignerInterface* designer) { designer_ = designer; }
  // OnGetModuleItem's answer when set, else the model given at creation.
  TModuleItem* GetModuleItem() const;
  TEditResult& EditResult() { return *editResult_; }
  // The options given with SetOptions, else (taken at first use, when the
  // editor's class answers its own Language) those of the editor's language.
  TModuleEditorOptions& Options() const {
    if (options_ == nullptr) options_ = &EditorOptionsFor(Language());
    return *options_;
  }
  void SetOptions(TModuleEditorOptions& options) { options_ = &options; }
  // The source language of the editor class: lanUndefined for the base.
  virtual TSourceLanguageKind Language() const { return TSourceLanguageKind::lanUndefined; }

  TNotifyEvent OnBeforeEdit;
  TModuleItemSource OnGetModuleItem;

  // ---- transactions (open them with TEditTransaction)
  // OnBeforeEdit; unless readOnly or force, EQoToolsException
  // kUnknownModuleType for a model of type mtNone (the synchronizer is not
  // touched); BeginUpdate of the synchronizer; at the outermost level
  // SyncFromEditor, and when that raises the level is ended again before
  // the exception passes on. Answers the lines.
  TStrings* BeginEdit(bool readOnly = false, bool force = false);
  // EndUpdate of the synchronizer; answers its lines.
  TStrings* EndEdit();
  bool IsEditing() const;
  TStrings* Lines() const { return lines_; }
  int LineCount() const { return lines_ != nullptr ? lines_->Count() : 0; }
  // The editor's file name into the model; SyncOptionsFromIDE
  // (editing/core/HostEditorSync.h) when the options allow it.
  virtual void SyncFromEditor();

  // ---- lines
  // The line, or empty outside Lines.
  String GetLine(int index) const;
  // Inside Lines and no character above the blank.
  bool IsBlankLine(int index) const;
  // The look-ups of blank lines and indentation are in
  // editing/core/TextRangeEdits.h.

  // ---- primitive edits
  // item: the item being rewritten, whose own positions the caller sets (the
  // model shift passes it over); nullptr shifts every item.
  TStringList& Buffer() { return buffer_; }
  // Deletes count lines at index (count >= 1), inserts the buffer there
  // (leading white space converted first when reindent), keeps the caret,
  // and shifts by the difference.
  void ReplaceLines(TCodeItem* item, int index, bool reindent, int count);
  void InsertBuffer(TCodeItem* item, int index, bool reindent) { ReplaceLines(item, index, reindent, 0); }
  void DeleteLines(TCodeItem* item, int index, int count);
  // The shift of the model (unless skipped; every item but item), of the
  // line markers and of the edit result.
  void LinesDeleted(TCodeItem* item, int line, int count, TModelShift shift = TModelShift::Shift);
  void LinesInserted(TCodeItem* item, int line, int count, TModelShift shift = TModelShift::Shift);
  // The edits of a line's text, of a text range and of an item's prolog are
  // in editing/core/TextRangeEdits.h.

  // ---- line markers: positions that follow the shifts
  TLineMarkers& LineMarkers() { return lineMarkers_; }

  // ==== entity operations =====================================================
  //
  // The base implements what does not depend on the source language; the
  // rest raises "%s is not implemented" (RaiseNotImplemented, with "This
  // function" unless a name is given) or does nothing, and the language
  // editors override it. Every refusal is an EQoToolsException and changes
  // nothing. The caret-based operations flush the synchronizer first and
  // end with the silent abort when there is no caret.

  bool IsNull() const final { return false; }

  // The targets at the caret (EntityAtCursor, CurrentClass, ...) are found by
  // editing/core/CaretTargets.h.

  // ---- checks (the shared ones are in EntityChecks.h)
  // The kinds CheckMove (editing/entities/EntityMoving.h) refuses.
  virtual TCodeItems UnmovableKinds() const { return kBaseUnmovableKinds; }
  // The undeletable kinds, the duplicates (the first stays) and the nested
  // entries leave the list.
  virtual void CheckTransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list);
  virtual void CheckDeleteEntities(TEntityList& list);
  virtual bool CanRenameEntity(TCodeItem*) { return true; }
  [[noreturn]] virtual void RaiseNotImplemented(const String& name);

  // ---- lookups
  // Clears location, then asks the code item model where a type of that
  // name and a kind in kinds is declared.
  [[nodiscard]] virtual bool FindType(const String& name, TCodeItems kinds, TTypeLocation& location);
  [[nodiscard]] virtual bool GetMethodBodyRect(TTextRange&) { return false; }
  // The type's declaration as entity clipboard text (editing/tools/ReferencedTypes.h
  // reads it from the module cache for the languages).
  virtual void GetRefTypeAsCode(const String& typeName, TCodeItems kinds, TStrings& lines);
  virtual void GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds);
  // A property into its accessor methods. Base: not implemented.
  virtual void BreakUpProperty(TCodeItem* property);

  // ---- copy, cut, paste (the text of EntityClipboard.h; the operations are
  // in editing/entities/EntityTransfer.h and PrototypePaste.h)
  virtual void DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list);
  virtual void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                 const TEntityList& list);
  virtual void PasteText(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings, TStrings& lines);
  virtual void PasteMembers(TCodeItem* item, TStrings& lines, int flags);

  // ---- the operations the language editors supply
  virtual void DetectParameters(TParamWizardData*) {}
  virtual void ApplyCreationalCode(TCreationalWizardData* data);
  virtual void ApplyParameterChanges(TParamWizardData*, TCodeItem*) {}
  virtual void SelectParenthesesExpression() {}
  virtual void AddExplainingVariable() {}
  virtual void AddLocalVariable() {}
  virtual void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind);
  virtual void AddParameter();
  virtual void ChangeMembersVisibility(TCodeItem* classItem, const TEntityList& list, TVisibility visibility);
  virtual void CommentEntities(const TEntityList& list);
  virtual void SortSelectedMembers();
  virtual void DeleteItem(TCodeItem* item);
  virtual void EditItem(TCodeItem* item);
  virtual void NavigateDeclImpl(bool) {}
  virtual void RenameItem(TCodeItem* item, const String& oldName, const String& newName);
  virtual void RenameInScope();
  virtual void UseUnit(int) {}

  // ==== the surround wizards (editing/text/templates/SurroundTemplates.h) ================

  // The built-in wizards: kParenthesesWizard and kMultiLineWizard; false
  // for any other name. The silent abort when a dialog is cancelled.
  [[nodiscard]] virtual bool GetSurroundWizardText(const String& wizardName, const TStrings& macros,
                                                   TSurroundTemplateData& data, TRect& range);

  // ==== the modes an operation puts the editor in (TEditorModeScope) ==========

  // True while InsertTemplate (editing/text/templates/CodeTemplates.h) pastes its lines.
  bool InsertingTemplate() const { return insertingTemplate_; }
  // True while PastePrototypeInto (editing/entities/PrototypePaste.h) pastes
  // a prototype.
  bool PastingPrototype() const { return pastingPrototype_; }

  // Fired by the favorites operations (editing/entities/Favorites.h).
  TNotifyEvent OnBeforeFavoriteToggle;
  TNotifyEvent OnFavoritesChanged;

 private:
  friend class TEditorModeScope;

  TStrings* lines_ = nullptr;
  TDesignerInterface* designer_ = nullptr;
  TEditorInterface* editorInterface_ = nullptr;
  std::unique_ptr<TEditResult> editResult_;
  TStringList buffer_;
  TLineMarkers lineMarkers_;
  TModuleItem* moduleItem_;
  mutable TModuleEditorOptions* options_ = nullptr;
  TEditSynchronizer* synchronizer_;
  bool insertingTemplate_ = false;
  bool pastingPrototype_ = false;
};

// The guard of one edit transaction. Constructing it opens the transaction
// (BeginEdit; when that raises, nothing is open and nothing needs closing);
// its destructor ends it on every path, and a failure of that end goes to
// the application's exception handler instead of out of the destructor.
class TEditTransaction {
 public:
  explicit TEditTransaction(TModuleEditor& editor, bool readOnly = false, bool force = false);
  ~TEditTransaction();
  TEditTransaction(const TEditTransaction&) = delete;
  TEditTransaction& operator=(const TEditTransaction&) = delete;

  TStrings* Lines() const { return lines_; }
  int LineCount() const { return lines_ != nullptr ? lines_->Count() : 0; }

 private:
  TModuleEditor& editor_;
  TStrings* lines_;
};

// The guard of a mode of the editor: the mode is on (or as given) from the
// guard's construction and off again when it goes, on every path.
class TEditorModeScope {
 public:
  enum TMode { InsertingTemplate, PastingPrototype };
  TEditorModeScope(TModuleEditor& editor, TMode mode, bool on = true);
  ~TEditorModeScope();
  TEditorModeScope(const TEditorModeScope&) = delete;
  TEditorModeScope& operator=(const TEditorModeScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace qor

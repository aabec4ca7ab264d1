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

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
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
inline constexpr const Char* kVirtualItemNoLine = u"Unable to update virtual item (no line number).";
// The snippet both module editors fill a new method body from.
inline constexpr const Char* kDefaultMethodBodySnippet = u"Default method body";

// Item flag: MarkItemStart has measured the item's indentation.
inline constexpr uint32_t kItemFlagStartMarked = 8;

struct TTextRange {
  int StartLine = 0;
  int StartPos = 1;
  int EndLine = 0;
  int EndPos = 1;
  bool operator==(const TTextRange&) const = default;
};

// A selection rectangle as a range: Top/Left to Bottom/Right.
TTextRange TextRangeFromRect(const TRect& rect);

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

// The texts of the entity operations' refusals.
inline constexpr const Char* kNotImplemented = u"%s is not implemented";
inline constexpr const Char* kThisFunction = u"This function";
inline constexpr const Char* kNothingToMove = u"Nothing selected to move";
inline constexpr const Char* kNoEntityInDirection = u"No entity found in this direction";
inline constexpr const Char* kCannotMoveKind = u"Cannot move this type of entity";
inline constexpr const Char* kCannotMoveBadFormatted = u"Cannot move bad formatted or overlapping entities";
inline constexpr const Char* kCannotDeleteEntity = u"Cannot delete this entity";
inline constexpr const Char* kNotAllowedOnClassifier = u"Operation not allowed on this classifier type";
inline constexpr const Char* kBadFormattedItem = u"Cannot perform operation on bad formatted item %s";
inline constexpr const Char* kBadFormattedOrCombined = u"Operation not allowed on bad formatted or combined entity %s";
inline constexpr const Char* kConfirmDeleteEntity = u"Delete %s %s?";
inline constexpr const Char* kClipboardRefusedText = u"The copied entities could not be put on the clipboard";

// ckNone, ckError, ckCustom, ckModule, ckModuleSection, ckQoTag, ckVar,
// ckCodeSection, ckVisibility and ckVariantSection.
inline constexpr TCodeItems kBaseUnmovableKinds =
    TCodeItems::Range(ckNone, ckModuleSection) |
    TCodeItems{ckQoTag, ckVar, ckCodeSection, ckVisibility, ckVariantSection};
// The kinds CheckCanDelete refuses: ckError, ckCustom, ckModule,
// ckModuleSection, ckVar, ckCodeSection and ckVisibility.
inline constexpr TCodeItems kUndeletableKinds =
    TCodeItems::Range(ckError, ckModuleSection) | TCodeItems{ckVar, ckCodeSection, ckVisibility};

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
  int ModuleChildCount() const;
  TCodeItem* ModuleChild(int index) const;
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
  // Reset of the synchronizer; no lines.
  void ResetEdit();
  bool IsEditing() const;
  TStrings* Lines() const { return lines_; }
  int LineCount() const { return lines_ != nullptr ? lines_->Count() : 0; }
  void DoBeforeEdit();
  // The editor's file name into the model; SyncOptionsFromIDE when the
  // options allow it.
  virtual void SyncFromEditor();
  // The host's block indent (clamped to 1..12), right margin (40..1024) and
  // tab mode into the options, when the editor interface reports them.
  void SyncOptionsFromIDE();
  void UndoLastEdit();

  // ---- lines
  // The line, or empty outside Lines.
  String GetLine(int index) const;
  // Inside Lines and no character above the blank.
  bool IsBlankLine(int index) const;
  // The first line from top to last that is not blank (inside), and the
  // nearest line above top that is not blank (above); -1 where none.
  void NonBlankLinesAround(int top, int last, int& inside, int& above) const;
  // The indentation width of a line, tabs expanded with BlockIndention.
  virtual int GetLineIndent(int line) const;
  virtual int GetItemIndent(const TCodeItem& item) const;
  // Once per item, for a placed item: Indention from its line, ItemStartPos
  // one behind.
  void MarkItemStart(TCodeItem& item) const;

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
  // The line becomes text (leading white space converted when reindent).
  void ReplaceLineText(int line, const String& text, bool reindent);
  // The text of the range becomes text. On one line in place; over several
  // lines the start line up to StartPos is followed by text and, with
  // joinLines, by the end line from EndPos on, else the end line stays as a
  // line of its own without what lay between its first non-blank character
  // and EndPos. A text with line breaks gives several lines.
  void ReplaceTextRange(TCodeItem* item, const TTextRange& range, bool joinLines, const String& text);
  // Deletes the text of the range; a line that becomes blank goes. The
  // buffer is kept as it was.
  void DeleteTextRange(TCodeItem* item, const TTextRange& range, bool reindent);
  // The prolog lines above the item (comments, attributes) become lines.
  // EQoToolsException kVirtualItemNoLine for an unplaced item.
  void ReplaceItemProlog(TCodeItem& item, const TStrings& lines);
  // The item's lines (prolog included, with one blank line after it):
  // deleted, or marked in marks when it is given.
  void DeleteItemLines(TCodeItem& item, TBitArray* marks);
  // Deletes the entities' lines, each run of adjacent marked lines with one
  // deletion, bottom-up. Unless keepAllKinds the kinds that cannot be
  // deleted are left out.
  void DeleteEntities(std::vector<TCodeItem*> list, bool keepAllKinds);
  void DeleteEntityLines(TCodeItem& item);
  // Every identifier token oldName (by the model language's name rule) in
  // the range becomes newName; false when none did or the names are equal.
  bool ReplaceIdentifierInLines(int firstLine, int lastLine, bool plainText, const String& newName,
                                const String& oldName);
  bool ReplaceIdentifier(const TTextRange& range, const String& oldName, bool plainText, const String& newName);
  // Appends the item's declaration wrapped at the wrap margin, indented by
  // the item's Indention.
  void WrapLines(const TCodeItem& item, TStrings& lines);

  // ---- line markers: positions that follow the shifts
  int* AddLineMarker(int line);
  void RemoveLineMarker(int* cell);
  int LineMarkerCount() const { return static_cast<int>(lineMarkers_.size()); }

  // ==== entity operations =====================================================
  //
  // The base implements what does not depend on the source language; the
  // rest raises "%s is not implemented" (RaiseNotImplemented, with "This
  // function" unless a name is given) or does nothing, and the language
  // editors override it. Every refusal is an EQoToolsException and changes
  // nothing. The caret-based operations flush the synchronizer first and
  // end with the silent abort when there is no caret.

  bool IsNull() const final { return false; }

  // ---- finding the target
  // The child of the model at the caret; nullptr when none or of kind
  // ckModule or lower. With preferDeclaration a routine that has a
  // declaration answers the declaration.
  virtual TCodeItem* EntityAtCursor(bool preferDeclaration);
  // item: the innermost item at the caret; scope: the enclosing classifier
  // or module.
  void ItemAtCursor(TCodeItem*& scope, TCodeItem*& item);
  // The scope at the caret when it is a class of a kind in kindMask, else
  // kNotAllowedOnClassifier.
  TClassItem* ClassAtCursor(TCodeItems kindMask);
  // ClassAtCursor of the class-like kinds whose classifier admits memberKind.
  TClassItem* CurrentClass(TCodeItemKind memberKind);
  // The first (last) child by position of a kind in kinds and a visibility
  // in visibilities that is placed; nullptr when none.
  static TCodeItem* FindFirstChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities);
  static TCodeItem* FindLastChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities);

  // ---- checks
  [[noreturn]] static void RaiseBadFormatted(const TCodeItem* item);
  static void CheckNotCombined(const TCodeItem& item);
  [[noreturn]] static void RaiseNotAllowedOnClassifier();
  static void RemoveUndeletableKinds(TEntityList& list);
  // From the last entry to the first, while more than one is left: drops an
  // entry one of whose parents is in the list too.
  static void RemoveNestedEntries(TEntityList& list);
  // Silent abort for nullptr; CheckNotCombined; kCannotDeleteEntity for the
  // kinds of kUndeletableKinds.
  virtual void CheckCanDelete(TCodeItem* item);
  // kNothingToMove, kNoEntityInDirection, kCannotMoveKind,
  // kCannotMoveBadFormatted, in that order.
  virtual void CheckMove(TCodeItem* item, TCodeItem* target);
  virtual TCodeItems UnmovableKinds() const { return kBaseUnmovableKinds; }
  // The undeletable kinds, the duplicates (the first stays) and the nested
  // entries leave the list.
  virtual void CheckTransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list);
  virtual void CheckDeleteEntities(TEntityList& list);
  // CheckCanDelete, then "Delete <kind> <name>?" (OK / Cancel): true for OK.
  virtual bool ConfirmDelete(TCodeItem* item);
  // True only for the designed class when the designer can edit it
  // (capability 32).
  virtual bool CanEditEntity(TCodeItem* item);
  virtual bool CanRenameEntity(TCodeItem*) { return true; }
  [[noreturn]] virtual void RaiseNotImplemented(const String& name);

  // ---- lookups
  // Clears location, then asks the code item model where a type of that
  // name and a kind in kinds is declared.
  virtual bool FindType(const String& name, TCodeItems kinds, TTypeLocation& location);
  virtual bool GetMethodBodyRect(TTextRange&) { return false; }
  virtual void GetRefTypeAsCode(const String& typeName, TCodeItems kinds, TStrings& lines);
  virtual void GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds);

  // ---- copy, cut, paste (the text of EntityClipboard.h)
  // Cut and move: in one transaction CheckTransferEntities, WriteEntities,
  // DeleteCopiedEntities, then MarkSelectionChanged of the edit result.
  virtual void TransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream, TEntityList& list);
  virtual void DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list);
  virtual void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                 const TEntityList& list);
  // WriteEntitiesText through a filter that writes leading white space in
  // the options' tab mode.
  void WriteEntities(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream, const TEntityList& list);
  // The text is written whole before it goes anywhere: a writer that fails
  // part way leaves the clipboard, the file and the list as they were.
  void CopyEntitiesToClipboard(TEntityCopyKind copyKind, TCodeItem* container, const TEntityList& list);
  void CopyEntitiesToFile(TEntityCopyKind copyKind, TCodeItem* container, const String& fileName,
                          const TEntityList& list);
  void CopyEntitiesToStrings(TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                             const TEntityList& list);
  // The cut: the text is on the clipboard (checked by reading it back,
  // else kClipboardRefusedText) or in strings before anything is deleted.
  void TransferEntitiesToClipboard(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list);
  void TransferEntitiesToStrings(TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings, TEntityList& list);
  // kPasteSignatureNotFound without a signature line; kPasteLanguageMix
  // unless the text's language is this editor's Language. On success the
  // signature line is gone.
  void CheckPasteBuffer(TStrings& lines, TEntityCopyKind& copyKind);
  void PastePrototypeFromClipboard(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings);
  // Leading white space into the editor's tab mode, then PasteText.
  void PastePrototypeText(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings, TStrings& lines);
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
  virtual void AddOperatorsToClass(TCodeItem* classItem);
  virtual void AddParameter();
  virtual void BreakUpProperty(TCodeItem* property);
  virtual void ChangeMembersVisibility(TCodeItem* classItem, const TEntityList& list, TVisibility visibility);
  virtual void CommentEntities(const TEntityList& list);
  virtual void CopyEntity();
  virtual void CutEntity();
  virtual void SortAllClasses(bool includeModule);
  virtual void SortMembers(const TEntityList& list);
  virtual void SortClass();
  virtual void SortSelectedMembers();
  virtual void DeleteItem(TCodeItem* item);
  virtual void EditItem(TCodeItem* item);
  virtual void NavigateDeclImpl(bool) {}
  // ItemAtCursor; with a scope PastePrototypeFromClipboard(item, scope).
  virtual void PasteEntity();
  virtual void PastePrototype();
  virtual void RenameItem(TCodeItem* item, const String& oldName, const String& newName);
  virtual void RenameInScope();
  virtual void UnwrapDeclarations(const TEntityList& list);
  virtual void UseUnit(int) {}

  // ==== the surround wizards (editing/text/SurroundTemplates.h) ================

  // The built-in wizards: kParenthesesWizard and kMultiLineWizard; false
  // for any other name. The silent abort when a dialog is cancelled.
  virtual bool GetSurroundWizardText(const String& wizardName, const TStrings& macros, TSurroundTemplateData& data,
                                     TRect& range);
  // True while InsertTemplate (editing/text/CodeTemplates.h) pastes its lines.
  bool InsertingTemplate() const { return insertingTemplate_; }
  void SetInsertingTemplate(bool on) { insertingTemplate_ = on; }

  // ==== shared by the entity operations (editing/entities) =======================

  // The navigation history item of the entity at the caret into the edit
  // result, once per edit result (through the hook MakeHistoryItem).
  void RecordHistoryItem();
  // True while PastePrototypeInto (editing/entities/PrototypePaste.h) pastes
  // a prototype.
  bool PastingPrototype() const { return pastingPrototype_; }
  void SetPastingPrototype(bool on) { pastingPrototype_ = on; }

  // Fired by the favorites operations (editing/entities/Favorites.h).
  TNotifyEvent OnBeforeFavoriteToggle;
  TNotifyEvent OnFavoritesChanged;

 private:
  // Flush, then the caret; the silent abort without one.
  void CaretPosition(int& line, int& charIndex);
  // The entities' text (as WriteEntitiesText writes it, signature line
  // included), written whole into text.
  void WriteEntitiesTo(TEntityCopyKind copyKind, TCodeItem* container, const TEntityList& list, TStringList& text);
  // The cut in one transaction: the checks, the text written whole, publish
  // (which raises when the text cannot go where it should), and only then
  // the deletion.
  void TransferThrough(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list,
                       const std::function<void(const TStringList&)>& publish);

  // The buffer from text: one line per line of text (one empty line for "").
  void SetBufferText(const String& text);

  TStrings* lines_ = nullptr;
  TDesignerInterface* designer_ = nullptr;
  TEditorInterface* editorInterface_ = nullptr;
  std::unique_ptr<TEditResult> editResult_;
  TStringList buffer_;
  std::vector<std::unique_ptr<int>> lineMarkers_;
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

// ---- line wrapping ------------------------------------------------------------------

// Wraps declaration lines at a margin into Output (not owned): a line longer
// than the margin is cut at the last break point that fits, else at the
// first one beyond the margin; the rest goes on a continuation line indented
// by the line's own indentation plus WrapIndention. A break point is a
// character of BreakChars just before a token.
class TStringWrapper {
 public:
  // tabWidth at least 1, wrapMargin at least 40, wrapIndention within
  // 0 .. wrapMargin / 2.
  TStringWrapper(TStrings& output, int tabWidth, int wrapMargin, int wrapIndention);

  void WrapStrings(const TStrings& list);
  void WrapLine(const String& text);
  // The number of characters of line before the chosen break; the line's
  // length when there is none.
  int FindBreak(const String& line) const;

  bool IsBreakChar(Char c) const;
  void SetBreakChar(Char c, bool on);
  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind language) { language_ = language; }
  int TabWidth() const { return tabWidth_; }
  int WrapMargin() const { return wrapMargin_; }
  int WrapIndention() const { return wrapIndention_; }

 private:
  std::bitset<256> breakChars_;  // characters above 255 are never break points
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
  TStrings& output_;
  int tabWidth_;
  int wrapMargin_;
  int wrapIndention_;
};

}  // namespace qor

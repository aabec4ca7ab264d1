// TQorDocEditorForm: the documentation of the entity at the edit cursor,
// read and edited beside the code without a dialog. It is always embedded:
// the live documentation window hosts one (ide/docwindows/LiveDocForm.h).
//
// The form reads the IDE's module through a TDocEditorSource: the top
// module's editor (its view gives the file name and the lines), the
// synchronise step (the model brought up to date with the buffer), and the
// switch of the current-entity tracking. The source calls EntityChanged
// while tracking is on.
//
// States:
//   not tracking   the edits empty and read-only
//   tracking       the current entity's comments shown, the edits writable
//                  while an entity is shown
//   edit mode      locked to the entity it was entered on (a bookmark);
//                  entity notifications are ignored until save or cancel
// Transitions: SetTrackEntity; EntityChanged; BeginEdit (the Edit action,
// any editing action, the first key in one of the two edits); Save; Cancel;
// ClearEditor. Typing enters edit mode only while an entity is shown.
//
// Loading an entity: an implementation whose declaration is placed shows
// the declaration, a local routine shows nothing, any other item its
// entity (FindEntityItem). The comment block is the lines from the
// entity's prolog line to the line before its declaration; the memo shows
// its documentation comment and the one-liner edit its one-liner (Pascal).
// The block's text and its CommentChecksum are kept.
//
// Saving (only when an edit was modified): synchronise; then the checks,
// each raising EQoToolsException with nothing written and edit mode kept:
//   no view of the module           kDocSaveNoEditor
//   no edited entity                kDocSaveUndefinedEntity
//   another file in the editor      kDocSaveModuleChanged (exact file name
//                                   comparison: file names on this system
//                                   tell case apart)
//   the entity is gone              kDocSaveEntityNotFound
//   the line holds another entity   kDocSaveCannotLocate
// The comment block is read again and compared, as a whole text, with the
// one taken at load (the checksum leaves out the high byte of each
// character, so an edit of non-Latin text would pass it): when it differs
// the message view gets kDocCommentChangedWarning and the new comments go
// in front of the existing ones, which stay. The edit is one transaction of
// the module editor (RewriteEntityDocumentation); afterwards the form
// leaves edit mode and asks the tracker for the entity again.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"
#include "tools/doc/DocTools.h"

namespace qor {

class TAction;
class TActionList;
class TCodeItem;
class TEdit;
class TLabel;
class TMemo;
class TMenuItem;
class TModuleEditor;
class TPopupMenu;
class TQorDocParser;
class TToolbar;

inline constexpr const Char* kDocSaveUndefinedEntity = u"Unable to save documentation: undefined original entity";
inline constexpr const Char* kDocSaveModuleChanged = u"Unable to save documentation: Original module %s changed.";
inline constexpr const Char* kDocSaveEntityNotFound = u"Unable to save documentation: Original entity %s not found.";
inline constexpr const Char* kDocSaveCannotLocate =
    u"Unable to save documentation: Could not locate original entity %s.";
inline constexpr const Char* kDocSaveNoEditor = u"Unable to save documentation: the module is not open in the editor.";
inline constexpr const Char* kDocEditNoEntity = u"There is no entity at the edit cursor to document";
inline constexpr const Char* kDocCommentChangedWarning =
    u"WARNING: Entity comment was changed while editing documentation. Existing comments left in code";
inline constexpr const Char* kDocEditorToolbarName = u"LiveDocEditor.Toolbar";
inline constexpr const Char* kDocEditHint =
    u"@Edit|Set the Documentation Pane in Edit Mode.\\N\\LThe pane remains locked until you either\\N\\Lsave or "
    u"cancel changes. This allows\\N\\Lnavigating to other entities in source or\\N\\Lusing the Qor Members view.";
inline constexpr const Char* kDocSaveHint =
    u"@Save Changes|Saves changes. \\N\\LFor documentation formatting options, \\N\\Lcheck Properties | Documentation";

// What the documentation editor reads of the IDE.
class TDocEditorSource {
 public:
  virtual ~TDocEditorSource() = default;
  // The top module's editor; nullptr when no module is bound.
  virtual TModuleEditor* ModuleEditor() = 0;
  // The model brought up to date with the buffer.
  virtual void Synchronise() = 0;
  // From now on EntityChanged is called (on) or not (off).
  virtual void SetTracking(bool on) = 0;
  // EntityChanged at once with the current entity (while tracking).
  virtual void ForceUpdate() = 0;
};

// The edited entity: a history bookmark that also records what the
// template macros need.
class TDocEditorBookmark : public TQorHistoryItem {
 public:
  TDocEditorBookmark(const String& fileName, TCodeItem* item);
  TCodeItem* Assign(TCodeItem* item) override;

  // A routine's parameter text (of its declaration), an indexed
  // property's or a delegate's; else empty.
  String ParametersText;
  // A member's data type name (empty for a message handler); else empty.
  String TypeName;
  TVisibility Visibility = scDefault;
};

// The item whose documentation stands for item: a placed declaration for
// an implementation, nothing for a local routine, else the entity.
TCodeItem* DocumentedEntity(TCodeItem* item);

class TQorDocEditorForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQorDocEditorForm)

 public:
  enum class TState : std::uint8_t { NotTracking, Tracking, Editing };

  explicit TQorDocEditorForm(TComponent* owner);
  ~TQorDocEditorForm() override;

  // The source must outlive the form or be reset to nullptr first.
  void SetSource(TDocEditorSource* source);

  void SetTrackEntity(bool value);
  bool TrackEntity() const { return tracking_; }
  // The tracker's notification: kEntityNoFile (0), kEntityNotReady (1) or
  // kEntityFound (2) with the item.
  void EntityChanged(std::uint8_t status, TCodeItem* item);

  // Edit mode on the entity at the caret (see the header); false when no
  // entity was found there.
  [[nodiscard]] bool BeginEdit();
  void Save();
  void Cancel();
  void ClearEditor();
  // The "Entity" item to the end of the toolbar.
  void MoveEntityItemLast();

  TState State() const;
  bool Editing() const { return bookmark_ != nullptr; }
  bool EntityShown() const { return entityShown_; }
  const TDocEditorBookmark* Bookmark() const { return bookmark_.get(); }
  std::uint32_t LoadedChecksum() const { return checksum_; }

  TMemo* DocMemo() const { return memo_; }
  TEdit* OneLinerEdit() const { return oneLinerEdit_; }
  TToolbar* OneLinerBar() const { return oneLinerBar_; }
  TToolbar* Toolbar() const { return toolbar_; }
  TLabel* EntityLabel() const { return entityLbl_; }
  TActionList* Actions() const { return actions_; }
  TPopupMenu* PopupMenu() const { return popup_; }
  TDocMacroResolver& MacroResolver() { return resolver_; }

  // The actions run through the form's own list while it is docked.
  bool IsShortCut(TWord key, TShiftState shift) override;

 private:
  void CreateControls();
  TAction* AddAction(const Char* name, const Char* caption, int image, bool entersEdit, std::function<void()> run);
  void ShowEntity(TCodeItem* item, bool cleared);
  std::unique_ptr<TDocEditorBookmark> LoadEntity(TCodeItem* item);
  void SetWritable(bool value);
  void ApplyOneLinerBarRule();
  // The one-liner edit while it has the focus, else the memo.
  TCustomEdit& TargetEdit() const;
  void UpdateStateDisplay();
  void UpdateActions();
  void EnsureEditing();
  void KeyInEdit();
  void RunTemplate(const String& name);
  void InsertDefaultTemplate();
  bool ResolveMacro(const String& name, String& value) const;
  String CommentBlock(TCodeItem& item) const;
  TModuleEditor* Editor() const;

  TDocEditorSource* source_ = nullptr;
  bool tracking_ = false;
  bool entityShown_ = false;
  std::unique_ptr<TDocEditorBookmark> bookmark_;
  std::unique_ptr<TQorDocParser> parser_;
  String loadedBlock_;
  std::uint32_t checksum_ = 0;
  TDocMacroResolver resolver_;

  TActionList* actions_ = nullptr;
  TToolbar* toolbar_ = nullptr;
  TToolbar* oneLinerBar_ = nullptr;
  TLabel* entityLbl_ = nullptr;
  TMenuItem* entityItem_ = nullptr;
  TMemo* memo_ = nullptr;
  TEdit* oneLinerEdit_ = nullptr;
  TPopupMenu* popup_ = nullptr;
  TAction* editAction_ = nullptr;
  TAction* commitAction_ = nullptr;
  TAction* cancelAction_ = nullptr;
};

}  // namespace qor

// The tree of code snippet types and their snippets, the "Edit Code
// Snippets" dialog that shows one type in it, and the two "Code Snippets"
// option pages that show every type of a language.
//
// The frame (TQoCodeSnippetsFrame) shows one node per snippet type with one
// child per snippet in the type's order; a snippet node's image tells its
// state (custom 0, override 1, predefined 2; types 3) and its text is the
// name. Type nodes are expanded after every refresh. Every change goes
// straight into the store (there is no undo: the label "Changes are
// immediate and cannot be undone" says so) and is written with the next
// settings save.
//
// Commands (actions of the form's action list, with their shortcuts):
//   "Add Snippet"  Insert   any node: a new custom snippet of the selected
//                           type (or the selected snippet's) in "Edit Code
//                           Snippet"; kept and selected on OK
//   "Edit"         Ctrl+E   a snippet (also a double click): its dialog; on
//                           OK the type is refreshed with it selected
//   "Rename"       F2       a custom snippet: edits the node text in place;
//                           the type's name checks refuse with their
//                           message and leave the edit open
//   "Duplicate"    Ctrl+D   a snippet: a new custom snippet with its code
//   "Delete"       Del      a custom snippet: deleted without a question
//   "Move Up"/"Move Down"  Ctrl+Up / Ctrl+Down  a snippet with a previous /
//                           next sibling: moved by one, still selected
// While a node is edited in place the shortcuts step aside.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

inline constexpr const Char* kChangesAreImmediate = u"Changes are immediate and cannot be undone";
inline constexpr const Char* kCodeSnippetsCaption = u"Code Snippets";
inline constexpr const Char* kEditCodeSnippetsCaption = u"Edit Code Snippets";
inline constexpr const Char* kCodeSnippetTypeFormName = u"QoCodeSnippetTypeForm";
inline constexpr const Char* kCodeSnippetsInfoHint =
    u"@Code Snippets|Code snippets customize fragments of generated code.\\NPredefined snippets can be edited and "
    u"new ones added.\\NSnippets can use context sensitive macros listed in the snippet dialog.";

class TQoCodeSnippetsFrame : public TFrame {
  QOR_PERSISTENT_CLASS(TQoCodeSnippetsFrame)

 public:
  // actionsOwner owns the command actions (the form, so that its shortcuts
  // reach them).
  TQoCodeSnippetsFrame(TComponent* owner, TComponent* actionsOwner);
  ~TQoCodeSnippetsFrame() override;

  // Every type of the language's store (1 Pascal, 2 C#).
  void LoadLanguage(std::uint8_t language);
  // Only the type of that name (ignoring case); nothing when the store
  // lacks it.
  void ShowType(StringView typeName, std::uint8_t language);

  TTreeView* Tree() const { return tree_; }
  TActionList* Actions() const { return actions_; }
  TAction* AddAction() const { return add_; }
  TAction* EditAction() const { return edit_; }
  TAction* RenameAction() const { return rename_; }
  TAction* DuplicateAction() const { return duplicate_; }
  TAction* DeleteAction() const { return delete_; }
  TAction* MoveUpAction() const { return moveUp_; }
  TAction* MoveDownAction() const { return moveDown_; }

  // The selection as a snippet / type (the type of a selected snippet).
  TCodeSnippet* SelectedSnippet() const;
  TCodeSnippetType* SelectedType() const;
  // Selects the node of the snippet.
  void SelectSnippet(const TCodeSnippet* snippet);
  // Runs the actions' updates (enabled states).
  void UpdateActions();

  void AddSnippet();
  void EditSnippet();
  void RenameSnippet();
  void DuplicateSnippet();
  void DeleteSnippet();
  void MoveSnippet(int delta);

 private:
  void Refresh(const TCodeSnippet* select);
  void TypeChanged(TCodeSnippetType& type);
  void EditingChanged(bool editing);
  TAction* AddCommand(StringView name, StringView caption, TShortCut shortCut, std::function<void()> run);

  TTreeView* tree_;
  TActionList* actions_;
  TActionListState shortcuts_;
  TAction* add_;
  TAction* edit_;
  TAction* rename_;
  TAction* duplicate_;
  TAction* delete_;
  TAction* moveUp_;
  TAction* moveDown_;
  std::uint8_t language_ = 1;
  String typeName_;  // empty: every type
  TCodeSnippetStore* store_ = nullptr;
  int observer_ = 0;
  bool refreshing_ = false;
};

// "Edit Code Snippets": the frame on one type, the label, and "Close"
// (default and cancel button).
class TQoCodeSnippetTypeForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoCodeSnippetTypeForm)

 public:
  explicit TQoCodeSnippetTypeForm(TComponent* owner);
  TQoCodeSnippetsFrame* Frame() const { return frame_; }

 protected:
  void LoadFromItem(TEditable& item) override;

 private:
  TQoCodeSnippetsFrame* frame_;
};

// Runs "Edit Code Snippets" for the type's name and language; always true.
class TCodeSnippetTypeEditor : public TPerCallDialogEditor<TCodeSnippetType, TQoCodeSnippetTypeForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TCodeSnippetTypeEditor", kCodeSnippetTypeEditorId,
                                         &ConstructEditor<TCodeSnippetTypeEditor>};
  using TPerCallDialogEditor::TPerCallDialogEditor;
  bool Execute() override;
};

// An option page "Code Snippets" of category "Pascal" or "C#": the frame
// loaded with the language when the page is created.
class TCodeSnippetsOptionsPage : public TFormEx {
  QOR_PERSISTENT_CLASS(TCodeSnippetsOptionsPage)

 public:
  TCodeSnippetsOptionsPage(TComponent* owner, std::uint8_t language);
  std::uint8_t Language() const { return language_; }
  // "Pascal" or "C#".
  String Category() const;
  TQoCodeSnippetsFrame* Frame() const { return frame_; }

 private:
  std::uint8_t language_;
  TQoCodeSnippetsFrame* frame_;
};

// The start-up of the snippet editors: registers editors 327 and 328 with the
// editor factory (through RegisterEntityEditor, so DoneEntityEditors lets
// them go).
void RegisterCodeSnippetEditors();

}  // namespace qor

// The "Edit Code Snippet" dialog (TQoCodeSnippetForm, made for each edit) and
// its editor (TCodeSnippetEditor, editor id 327) for one TCodeSnippet.
//
// Fields: "TypeEdit" (read-only, the type's name), "NameEdit", "CodeMemo"
// (accepts tabs, no word wrap), the check box "OverrideBox" ("Override
// predefined snippet"), "MacrosBtn" (hint "Available Macros"), whose popup
// lists the type's macro names and inserts the chosen one's tag "<!%s!>" at
// the caret, the hint "Use TABs to indent code. Tabs are expanded where
// required." and OKBtn / CancelBtn.
//
// The rules (CodeSnippetControls): the effective state is custom for a
// custom snippet, else override when the box is checked and predefined when
// not. The name is read-only unless custom; the box is enabled unless
// custom; the code is read-only in the effective state predefined, and so
// is the macros button disabled; OK is disabled in the effective state
// predefined unless the snippet is overridden now (so that an override can
// be turned back).
//
// OK (the dialog stays open on every refusal): the name is trimmed and
// validated (the type's name checks); code of characters up to the blank
// only asks "Empty code fragment defined. Accept anyway?"; a line whose
// indentation, after any tabs, begins with a blank asks the tab warning,
// once; turning an override back tells "Modified predefined code is
// restored only after restarting.". Then the snippet takes the name and the
// code and SetOverride runs with the box. Nothing can be undone: an
// override turned back keeps the edited code until the next start.
//
// Main thread only.
#pragma once

#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/StdCtrls.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

class TPopupMenu;

inline constexpr const Char* kCodeSnippetFormName = u"QoCodeSnippetForm";
inline constexpr const Char* kEditCodeSnippetCaption = u"Edit Code Snippet";
inline constexpr const Char* kEmptyCodeFragment = u"Empty code fragment defined. Accept anyway?";
inline constexpr const Char* kUseTabsWarning =
    u"Use TABs to indent code. TABs are auto expanded when applying the snippet.\r\nAccept anyway?";
inline constexpr const Char* kPredefinedRestoredAfterRestart =
    u"Modified predefined code is restored only after restarting.";
inline constexpr const Char* kUseTabsHint = u"Use TABs to indent code. Tabs are expanded where required.";
inline constexpr const Char* kMacroTagFormat = u"<!%s!>";

struct TCodeSnippetControls {
  TCodeSnippetState effective;
  bool nameReadOnly;
  bool overrideEnabled;
  bool codeReadOnly;
  bool macrosEnabled;
  bool okEnabled;
};

// The control states for a snippet in state stored with the box checked or
// not (see the header).
TCodeSnippetControls CodeSnippetControls(TCodeSnippetState stored, bool overrideChecked);
// Whether the code is characters up to the blank only.
bool IsEmptyCodeFragment(StringView code);
// Whether some line's indentation, after any tabs, begins with a blank.
bool HasBlankIndentation(StringView code);

class TQoCodeSnippetForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoCodeSnippetForm)

 public:
  explicit TQoCodeSnippetForm(TComponent* owner);

  TEdit* TypeEdit() const { return typeEdit_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TMemo* CodeMemo() const { return codeMemo_; }
  TCheckBox* OverrideBox() const { return overrideBox_; }
  TButton* MacrosBtn() const { return macrosBtn_; }
  TButton* OkBtn() const { return okBtn_; }
  TPopupMenu* MacrosMenu() const { return macrosMenu_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void UpdateControls() override;

 private:
  void InsertMacro(const String& name);

  TCodeSnippet* snippet_ = nullptr;
  TEdit* typeEdit_;
  TEdit* nameEdit_;
  TMemo* codeMemo_;
  TCheckBox* overrideBox_;
  TButton* macrosBtn_;
  TPopupMenu* macrosMenu_;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

class TCodeSnippetEditor : public TPerCallDialogEditor<TCodeSnippet, TQoCodeSnippetForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TCodeSnippetEditor", kCodeSnippetEditorId,
                                         &ConstructEditor<TCodeSnippetEditor>};
  using TPerCallDialogEditor::TPerCallDialogEditor;
};

}  // namespace qor

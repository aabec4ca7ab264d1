// The logic of the template editor: a modal dialog over its own copy of one
// template store (Surrounds.h) that arranges folders and templates in a
// list and edits the selected template's texts and settings. The presenter
// holds the store copy, the selection, the values the template controls
// show and their enabled and visible states, and carries out the commands;
// the file is written only by Accept.
//
// Rules:
// - The indent is editable only for a template of style Default outside the
//   attribute presets; while it is not, it shows and stores 0. "Auto select
//   token" shows only for Single Line, "Convert source to string" only for
//   Multi Line, "Select method body" only while the indent is editable; a
//   hidden box is unchecked. Attribute presets have no suffix and no style.
// - Changing a template control marks the selected template modified.
//   Leaving it (another selection, Accept) first stores the edits, which are
//   validated: both texts empty, more than one line in a text or an indent
//   above 0 for Single Line and Multi Line raise EQoToolsException. A
//   selection change that fails validation keeps the selection without a
//   message.
// - New nodes go into the selected folder, the selected template's folder
//   or the root, and are selected. Names are trimmed and may not be empty.
//   The root can be neither deleted nor moved. A node can be dropped onto
//   any item it does not contain: into that folder first, or at that
//   template's place in its folder.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/text/String.h"
#include "wizards/templates/Surrounds.h"

namespace qor {

inline constexpr const Char* kNoSnippetCode = u"No prefix or postfix snippet code defined";
inline constexpr const Char* kMultipleLinesNotAllowed = u"Multiple snippet lines not allowed in single line template";
inline constexpr const Char* kIndentMustBeZero = u"Indent must be 0 for single line template";
inline constexpr const Char* kEmptySnippetName = u"Empty snippet name not allowed";
inline constexpr const Char* kNoMemoFocused = u"No memo focused to insert text into";
inline constexpr const Char* kInvalidMacroName = u"\"%s\" is not a valid macro identifier name";
inline constexpr const Char* kInvalidMacroNameHint = u"Macro names can only contain letters and numbers.";
inline constexpr const Char* kPredefinedMacroName = u"\"%s\" is a predefined macro";
inline constexpr const Char* kPredefinedMacroNameHint = u"and cannot be redeclared.";

// What the template controls show.
struct TSnippetEditorValues {
  std::uint8_t Language = kTemplateAllLanguages;
  std::int32_t Indent = 1;  // -1 (unindent) to 5
  TSurroundTemplateStyle Style = TSurroundTemplateStyle::stsDefault;
  String Prefix;
  String Suffix;
  bool WordSelect = false;
  bool SelectEntity = false;
  bool CorrectQuotes = false;
};

// The enabled and visible states of the controls.
struct TSnippetEditorStates {
  bool LanguageEnabled = false;
  bool PrefixEnabled = false;
  bool SuffixEnabled = false;
  bool SuffixVisible = true;
  bool StyleEnabled = false;
  bool IndentEnabled = false;
  bool WordSelectVisible = false;
  bool SelectEntityVisible = false;
  bool CorrectQuotesVisible = false;
  bool DeleteEnabled = false;
  bool MoveUpEnabled = false;
  bool MoveDownEnabled = false;
};

class TSnippetEditorPresenter {
 public:
  // Loads a store copy of the kind (errors of the store pass on).
  TSnippetEditorPresenter(int kind, const String& folder = String());
  TSnippetEditorPresenter(const TSnippetEditorPresenter&) = delete;
  TSnippetEditorPresenter& operator=(const TSnippetEditorPresenter&) = delete;

  TEmbraceSnippetsStore& Store() { return store_; }
  bool IsAttributeKind() const { return store_.Kind() == eskAttributePresets; }
  // "Edit %s" with the kind's display name.
  String Caption() const;

  // The list: the root first, then every node depth first with its depth.
  struct TRow {
    TEmbraceSnippetNode* node;
    int depth;
  };
  std::vector<TRow> Rows();

  TEmbraceSnippetNode* Selected() const { return selected_; }
  // Stores the pending edits, then shows the node (nullptr: nothing). False,
  // keeping the selection, when the edits do not validate.
  bool Select(TEmbraceSnippetNode* node);

  const TSnippetEditorValues& Values() const { return values_; }
  TSnippetEditorStates States() const;
  bool Modified() const { return modified_; }

  // The user's changes of the template controls (nothing without a selected
  // template).
  void SetLanguage(std::uint8_t language);
  void SetIndent(std::int32_t indent);
  void SetStyle(TSurroundTemplateStyle style);
  void SetPrefix(const String& text);
  void SetSuffix(const String& text);
  void SetWordSelect(bool value);
  void SetSelectEntity(bool value);
  void SetCorrectQuotes(bool value);

  // Validates and copies the controls into the selected template when it
  // is modified (see the header).
  void StorePendingEdits();

  // ---- commands
  TEmbraceSnippet* AddTemplate();
  TEmbraceSnippetNode* AddFolder();
  // Trimmed; EQoToolsException kEmptySnippetName for an empty name.
  void Rename(TEmbraceSnippetNode& node, StringView name);
  void DeleteSelected();
  void MoveUp();
  void MoveDown();
  bool CanDrop(const TEmbraceSnippetNode& node, const TEmbraceSnippetNode& target) const;
  // Nothing when CanDrop is false; answers whether the node moved.
  bool Drop(TEmbraceSnippetNode& node, TEmbraceSnippetNode& target);

  // The answer of the "Custom Macro" box, trimmed: true with the tag to
  // insert, or false with the two lines of the error box.
  bool CheckCustomMacro(StringView answer, String& tag, String& error) const;

  // "Show recently used templates", held within 0 to 9.
  int MRUSize() const { return mruSize_; }
  void SetMRUSize(int value);

  // OK: stores the pending edits (their validation error passes on and
  // nothing is written), saves the store and sets SurroundMRUSize.
  void Accept();

 private:
  TEmbraceSnippet* SelectedTemplate() const;
  void LoadValues();
  void ApplyRules();
  void Changed();
  TEmbraceSnippetNode& CurrentFolder() const;
  void Added(TEmbraceSnippetNode* node);

  TEmbraceSnippetsStore store_;
  TEmbraceSnippetNode* selected_ = nullptr;
  TSnippetEditorValues values_;
  bool modified_ = false;
  int loading_ = 0;
  int mruSize_ = 0;
};

// The template editor of a kind over the store file in folder (the shared
// data folder when empty), shown modally; true on OK, which saved the file.
// The dialog "TQoSnippetEditorForm": the list "TemplateList" (the root
// first, each node indented by its depth; F2 renames in place in
// "NameEdit"), the memos "PrefixMemo" and "SuffixMemo", the combos
// "LanguageCombo", "IndentCombo", "StyleCombo" and "MRUCombo" (the
// recently used count), the boxes "WordSelectCheck", "SelectEntityCheck"
// and "CorrectQuotesCheck", the buttons "AddBtn", "AddFolderBtn",
// "RenameBtn", "DeleteBtn", "UpBtn", "DownBtn", "OKBtn" and "CancelBtn".
bool EditSurroundTemplates(int kind, const String& folder = String());

}  // namespace qor

/*
 * Edits a tree of surround templates without owning any controls. The selected template is copied
 * into values_, the setters change that copy, and StorePendingEdits checks it and writes it back
 * to the node. Selecting another node, adding one and accepting call StorePendingEdits first, so
 * edits that fail the check stop the step before anything else changes. Renaming, deleting, moving
 * and dropping act on the store's nodes at once, while the store itself is saved in Accept.
 */
#include "wizards/SnippetEditor.h"

#include <algorithm>

#include "foundation/QoExceptions.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "wizards/MacroExp.h"
#include "wizards/SurroundHandler.h"

namespace qor {

namespace {

bool HasSeveralLines(StringView text) {
  TStringList lines;
  lines.SetText(text);
  return lines.Count() > 1;
}

// Walks depth first, so a parent's row comes directly before the rows of its subtree. The rows
// hold plain pointers to the nodes and must be built again after a node is added or removed.
void AddRows(TEmbraceSnippetNode& node, int depth, std::vector<TSnippetEditorPresenter::TRow>& rows) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    TEmbraceSnippetNode* child = node.Child(i);
    rows.push_back({child, depth});
    AddRows(*child, depth + 1, rows);
  }
}

}  // namespace

TSnippetEditorPresenter::TSnippetEditorPresenter(int kind, const String& folder)
    : store_(kind, folder), mruSize_(SurroundMRUSize()) {
  LoadValues();
}

String TSnippetEditorPresenter::Caption() const {
  return Format(kEditTemplatesCaption, {String(store_.Info().displayName)});
}

std::vector<TSnippetEditorPresenter::TRow> TSnippetEditorPresenter::Rows() {
  // The root is the first row at depth 0, which is why its children start at depth 1.
  std::vector<TRow> rows{{&store_.Root(), 0}};
  AddRows(store_.Root(), 1, rows);
  return rows;
}

TEmbraceSnippet* TSnippetEditorPresenter::SelectedTemplate() const {
  // The static_cast relies on IsTemplate being true for TEmbraceSnippet nodes alone; a folder or
  // no selection gives null.
  return selected_ && selected_->IsTemplate() ? static_cast<TEmbraceSnippet*>(selected_) : nullptr;
}

bool TSnippetEditorPresenter::Select(TEmbraceSnippetNode* node) {
  // Selecting the current node again neither stores nor reloads, so unsaved edits in values_
  // survive.
  if (node == selected_) return true;
  try {
    // This must run while selected_ is still the old node, because that is where the edits are
    // written. On failure the old selection and the edited values stay, and false tells the caller
    // to keep the old row selected.
    StorePendingEdits();
  } catch (const EQoToolsException&) {
    return false;
  }
  selected_ = node;
  LoadValues();
  return true;
}

void TSnippetEditorPresenter::LoadValues() {
  // While this counter is above zero, Changed does not mark the values as modified.
  ++loading_;
  values_ = TSnippetEditorValues();
  if (TEmbraceSnippet* t = SelectedTemplate()) {
    values_.Language = t->Language;
    values_.Indent = t->Indent;
    values_.Style = t->Style;
    values_.Prefix = t->Prefix;
    values_.Suffix = t->Postfix;
    values_.WordSelect = t->WordSelect;
    values_.SelectEntity = t->SelectEntity;
    values_.CorrectQuotes = t->CorrectQuotes;
  }
  // The rules may alter the copy: a single-line template stored with indent 2 is shown with 0.
  // Clearing modified_ afterwards means that merely looking at such a template does not write the
  // altered value back.
  ApplyRules();
  modified_ = false;
  --loading_;
}

// Computed afresh from the selection, the store's kind and values_.Style, so the result is out of
// date as soon as one of these changes. The setters ask it before they accept a value.
TSnippetEditorStates TSnippetEditorPresenter::States() const {
  TSnippetEditorStates s;
  const bool isTemplate = SelectedTemplate() != nullptr;
  const bool attributes = IsAttributeKind();
  s.LanguageEnabled = isTemplate;
  s.PrefixEnabled = isTemplate;
  s.SuffixVisible = !attributes;
  s.SuffixEnabled = isTemplate && !attributes;
  s.StyleEnabled = isTemplate && !attributes;
  s.IndentEnabled = isTemplate && !attributes && values_.Style == TSurroundTemplateStyle::stsDefault;
  s.WordSelectVisible = values_.Style == TSurroundTemplateStyle::stsSingleLine;
  s.CorrectQuotesVisible = values_.Style == TSurroundTemplateStyle::stsMultiLine;
  s.SelectEntityVisible = s.IndentEnabled;
  // The root has no parent and therefore can be neither deleted nor moved.
  s.DeleteEnabled = selected_ && selected_->Parent();
  s.MoveUpEnabled = selected_ && selected_->Parent() && selected_->IndexInParent() > 0;
  s.MoveDownEnabled = selected_ && selected_->Parent() && !selected_->IsLastChild();
  return s;
}

// Resets the values that the current kind and style do not use. Changing the style from default to
// multi-line, for example, sets Indent to 0 and clears SelectEntity and WordSelect, while
// CorrectQuotes keeps its value.
void TSnippetEditorPresenter::ApplyRules() {
  if (IsAttributeKind()) {
    values_.Style = TSurroundTemplateStyle::stsDefault;
    values_.Suffix.clear();
  }
  // Taken after the style was forced above, since the visibility tests read values_.Style.
  const TSnippetEditorStates s = States();
  if (SelectedTemplate() && !s.IndentEnabled) values_.Indent = 0;
  if (!s.WordSelectVisible) values_.WordSelect = false;
  if (!s.CorrectQuotesVisible) values_.CorrectQuotes = false;
  if (!s.SelectEntityVisible) values_.SelectEntity = false;
}

void TSnippetEditorPresenter::Changed() {
  ApplyRules();
  if (loading_ == 0 && SelectedTemplate()) modified_ = true;
}

void TSnippetEditorPresenter::SetLanguage(std::uint8_t language) {
  if (!SelectedTemplate()) return;
  values_.Language = std::min<std::uint8_t>(language, kTemplateCSharp);
  Changed();
}

void TSnippetEditorPresenter::SetIndent(std::int32_t indent) {
  if (!SelectedTemplate() || !States().IndentEnabled) return;
  // Out-of-range input is limited, not refused: 9 becomes 5 and -4 becomes -1.
  values_.Indent = std::clamp(indent, -1, 5);
  Changed();
}

void TSnippetEditorPresenter::SetStyle(TSurroundTemplateStyle style) {
  if (!SelectedTemplate() || !States().StyleEnabled) return;
  values_.Style = style;
  Changed();
}

void TSnippetEditorPresenter::SetPrefix(const String& text) {
  if (!SelectedTemplate()) return;
  values_.Prefix = text;
  Changed();
}

void TSnippetEditorPresenter::SetSuffix(const String& text) {
  if (!SelectedTemplate() || IsAttributeKind()) return;
  values_.Suffix = text;
  Changed();
}

void TSnippetEditorPresenter::SetWordSelect(bool value) {
  if (!SelectedTemplate() || !States().WordSelectVisible) return;
  values_.WordSelect = value;
  Changed();
}

void TSnippetEditorPresenter::SetSelectEntity(bool value) {
  if (!SelectedTemplate() || !States().SelectEntityVisible) return;
  values_.SelectEntity = value;
  Changed();
}

void TSnippetEditorPresenter::SetCorrectQuotes(bool value) {
  if (!SelectedTemplate() || !States().CorrectQuotesVisible) return;
  values_.CorrectQuotes = value;
  Changed();
}

// Does nothing without a selected template or without changes. All checks come before the first
// assignment, so an exception leaves the template as it was and modified_ still set.
void TSnippetEditorPresenter::StorePendingEdits() {
  TEmbraceSnippet* t = SelectedTemplate();
  if (!t || !modified_) return;
  // One of the two texts may be empty, but not both.
  if (values_.Prefix.empty() && values_.Suffix.empty()) throw EQoToolsException(kNoSnippetCode);
  if (values_.Style != TSurroundTemplateStyle::stsDefault) {
    if (HasSeveralLines(values_.Prefix) || HasSeveralLines(values_.Suffix)) {
      throw EQoToolsException(kMultipleLinesNotAllowed);
    }
    if (values_.Indent > 0) throw EQoToolsException(kIndentMustBeZero);
  }
  t->Language = values_.Language;
  t->Indent = values_.Indent;
  t->Prefix = values_.Prefix;
  t->Postfix = values_.Suffix;
  t->Style = values_.Style;
  t->WordSelect = values_.WordSelect;
  t->SelectEntity = values_.SelectEntity;
  t->CorrectQuotes = values_.CorrectQuotes;
  modified_ = false;
}

// ---- commands -------------------------------------------------------------------------

TEmbraceSnippetNode& TSnippetEditorPresenter::CurrentFolder() const {
  // New nodes go into the selected folder, beside the selected template, or under the root when
  // nothing is selected.
  if (!selected_) return const_cast<TEmbraceSnippetNode&>(store_.Root());
  if (!selected_->IsTemplate()) return *selected_;
  return *selected_->Parent();
}

// Sets the selection directly instead of through Select; the callers have already stored the
// pending edits of the previous node.
void TSnippetEditorPresenter::Added(TEmbraceSnippetNode* node) {
  selected_ = node;
  LoadValues();
}

TEmbraceSnippet* TSnippetEditorPresenter::AddTemplate() {
  // If the pending edits are refused, the exception leaves before a node is added to the tree.
  StorePendingEdits();
  auto* t = CurrentFolder().AddChild(std::make_unique<TEmbraceSnippet>(kNewTemplateName));
  // Set before Added, which loads the template's fields into values_.
  t->Indent = 1;
  Added(t);
  return t;
}

TEmbraceSnippetNode* TSnippetEditorPresenter::AddFolder() {
  StorePendingEdits();
  auto* folder = CurrentFolder().AddChild(std::make_unique<TEmbraceSnippetNode>(kNewNodeName));
  Added(folder);
  return folder;
}

void TSnippetEditorPresenter::Rename(TEmbraceSnippetNode& node, StringView name) {
  String trimmed = Trim(name);
  if (trimmed.empty()) throw EQoToolsException(kEmptySnippetName);
  node.SetName(trimmed);
}

// Pending edits are dropped without a check, so a template with invalid values can still be
// deleted. selected_ is cleared before the node is freed, because LoadValues reads through it;
// afterwards nothing is selected.
void TSnippetEditorPresenter::DeleteSelected() {
  if (!selected_ || !selected_->Parent()) return;
  TEmbraceSnippetNode* node = selected_;
  selected_ = nullptr;
  modified_ = false;
  std::unique_ptr<TEmbraceSnippetNode> owned = node->Parent()->RemoveChild(node);
  owned.reset();
  LoadValues();
}

void TSnippetEditorPresenter::MoveUp() {
  if (!States().MoveUpEnabled) return;
  selected_->MoveTo(selected_->IndexInParent() - 1);
}

void TSnippetEditorPresenter::MoveDown() {
  if (!States().MoveDownEnabled) return;
  selected_->MoveTo(selected_->IndexInParent() + 1);
}

bool TSnippetEditorPresenter::CanDrop(const TEmbraceSnippetNode& node, const TEmbraceSnippetNode& target) const {
  // Refuses a drop onto itself, moving the root, and moving a folder into its own subtree, which
  // would cut that subtree off from the root.
  return &node != &target && node.Parent() && !node.IsAncestorOf(&target);
}

bool TSnippetEditorPresenter::Drop(TEmbraceSnippetNode& node, TEmbraceSnippetNode& target) {
  if (!CanDrop(node, target)) return false;
  TEmbraceSnippetNode* folder = target.IsTemplate() ? target.Parent() : &target;
  // Dropped on a template, the node joins that template's folder at the template's index; dropped
  // on a folder, it becomes the first child. The parent is changed first because MoveTo counts
  // within the current parent.
  if (node.Parent() != folder) node.SetParent(folder);
  node.MoveTo(target.IsTemplate() ? target.IndexInParent() : 0);
  return true;
}

// Writes tag on success and error on failure, leaving the other untouched. Predefined names are
// compared ignoring case.
bool TSnippetEditorPresenter::CheckCustomMacro(StringView answer, String& tag, String& error) const {
  const String name = Trim(answer);
  if (!IsValidMacroName(name)) {
    error = Format(kInvalidMacroName, {name}) + u"\r\n" + kInvalidMacroNameHint;
    return false;
  }
  const TStringList& predefined = store_.PredefinedMacros();
  for (int i = 0; i < predefined.Count(); ++i) {
    if (AnsiSameText(predefined.Strings(i), name)) {
      error = Format(kPredefinedMacroName, {name}) + u"\r\n" + kPredefinedMacroNameHint;
      return false;
    }
  }
  tag = String(kDefaultMacroStartTag) + name + kDefaultMacroEndTag;
  return true;
}

void TSnippetEditorPresenter::SetMRUSize(int value) { mruSize_ = std::clamp(value, 0, 9); }

void TSnippetEditorPresenter::Accept() {
  // Comes first so that refused edits prevent both the saving of the store and the change of the
  // MRU size.
  StorePendingEdits();
  store_.Save();
  SetSurroundMRUSize(mruSize_);
}

}  // namespace qor

/*
 * Lets the user edit a store of surround templates, through a presenter that holds the state and a
 * form that shows it. The presenter works on a copy of the selected template's values: the setters
 * change the copy, the rules reset what does not fit, and the copy is checked and written back
 * before another node is selected or added, or the dialog is accepted. The form passes a control's
 * change to the presenter and then reloads its controls from there, with counters that keep its
 * own updates from being taken for the user's. Nothing is saved before Accept.
 */
#include "wizards/templates/SnippetEditor.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "foundation/core/QoExceptions.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "wizards/templates/MacroExp.h"
#include "wizards/templates/SurroundHandler.h"

namespace qor {

namespace {

// A line break at the very end does not make a second line, so a single line that ends in a break
// still passes.
bool HasSeveralLines(StringView text) {
  TStringList lines;
  lines.SetText(text);
  return lines.Count() > 1;
}

// Puts a node before its children, so the flat rows read like the opened tree and depth can serve
// as the indent.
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
  // The root is a row of its own at depth 0, which makes it a target for selecting and dropping.
  std::vector<TRow> rows{{&store_.Root(), 0}};
  AddRows(store_.Root(), 1, rows);
  return rows;
}

TEmbraceSnippet* TSnippetEditorPresenter::SelectedTemplate() const {
  // The cast rests on IsTemplate: a node that answers true must be a TEmbraceSnippet.
  return selected_ && selected_->IsTemplate() ? static_cast<TEmbraceSnippet*>(selected_) : nullptr;
}

bool TSnippetEditorPresenter::Select(TEmbraceSnippetNode* node) {
  // Selecting the same node again keeps the pending edits; reloading here would discard them.
  if (node == selected_) return true;
  try {
    StorePendingEdits();
  } catch (const EQoToolsException&) {
    // The edits did not validate. Selection and edited values stay as they are, and the caller has
    // to put its own selection back.
    return false;
  }
  // Changed only now, because StorePendingEdits writes into the template that is still selected.
  selected_ = node;
  LoadValues();
  return true;
}

void TSnippetEditorPresenter::LoadValues() {
  ++loading_;
  // Starting from the defaults keeps the last template's values from showing when a folder or
  // nothing is selected.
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
  // The rules may change what was just loaded, such as an indent on a single-line template. As
  // modified_ is cleared afterwards, such a change reaches the template only once the user edits
  // something.
  ApplyRules();
  modified_ = false;
  --loading_;
}

// Works everything out anew from the selection and values_, so it holds no state that could go
// stale. The setters ask it too, and so refuse a change that the dialog would not offer.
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
  // Each of the three options belongs to one style: word select to single line, quote correction
  // to multi line, entity selection to the default style. So at most one of them shows.
  s.WordSelectVisible = values_.Style == TSurroundTemplateStyle::stsSingleLine;
  s.CorrectQuotesVisible = values_.Style == TSurroundTemplateStyle::stsMultiLine;
  s.SelectEntityVisible = s.IndentEnabled;
  // The root has no parent, so it can be neither deleted nor moved.
  s.DeleteEnabled = selected_ && selected_->Parent();
  s.MoveUpEnabled = selected_ && selected_->Parent() && selected_->IndexInParent() > 0;
  s.MoveDownEnabled = selected_ && selected_->Parent() && !selected_->IsLastChild();
  return s;
}

// Resets the values that the current kind and style do not allow. Switching a template with indent
// 3 to single line sets the indent to 0, and switching back does not restore the 3.
void TSnippetEditorPresenter::ApplyRules() {
  if (IsAttributeKind()) {
    values_.Style = TSurroundTemplateStyle::stsDefault;
    values_.Suffix.clear();
  }
  // Read after the style may have been reset, because the states depend on it.
  const TSnippetEditorStates s = States();
  if (SelectedTemplate() && !s.IndentEnabled) values_.Indent = 0;
  if (!s.WordSelectVisible) values_.WordSelect = false;
  if (!s.CorrectQuotesVisible) values_.CorrectQuotes = false;
  if (!s.SelectEntityVisible) values_.SelectEntity = false;
}

void TSnippetEditorPresenter::Changed() {
  // Runs before the edit is marked, so values_ keeps to the rules after every setter that gets
  // this far.
  ApplyRules();
  if (loading_ == 0 && SelectedTemplate()) modified_ = true;
}

void TSnippetEditorPresenter::SetLanguage(std::uint8_t language) {
  if (!SelectedTemplate()) return;
  // The type has no negative values, so capping the upper end is enough.
  values_.Language = std::min<std::uint8_t>(language, kTemplateCSharp);
  Changed();
}

void TSnippetEditorPresenter::SetIndent(std::int32_t indent) {
  if (!SelectedTemplate() || !States().IndentEnabled) return;
  // The range matches the dialog's list, from -1 for "unindent templates" to 5.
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

void TSnippetEditorPresenter::StorePendingEdits() {
  TEmbraceSnippet* t = SelectedTemplate();
  // Checks apply to edited templates only; one that was merely looked at is not validated.
  if (!t || !modified_) return;
  // One of the two may be empty. Attribute kinds have their suffix cleared by the rules, so there
  // the prefix must hold text.
  if (values_.Prefix.empty() && values_.Suffix.empty()) throw EQoToolsException(kNoSnippetCode);
  if (values_.Style != TSurroundTemplateStyle::stsDefault) {
    if (HasSeveralLines(values_.Prefix) || HasSeveralLines(values_.Suffix)) {
      throw EQoToolsException(kMultipleLinesNotAllowed);
    }
    // ApplyRules has already set the indent to 0 for these styles; this guards against a value
    // that came past it.
    if (values_.Indent > 0) throw EQoToolsException(kIndentMustBeZero);
  }
  // All checks stand before the first write, so a refused edit leaves the template untouched and
  // modified_ set, and the user can correct the text.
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
  // The cast is needed because this method is const while its callers add children to the result.
  if (!selected_) return const_cast<TEmbraceSnippetNode&>(store_.Root());
  if (!selected_->IsTemplate()) return *selected_;
  // A template takes no children here, so a new node becomes its sibling. This relies on a
  // template always having a parent.
  return *selected_->Parent();
}

// Selects the new node without going through Select; the callers must have stored the old node's
// edits before.
void TSnippetEditorPresenter::Added(TEmbraceSnippetNode* node) {
  selected_ = node;
  LoadValues();
}

TEmbraceSnippet* TSnippetEditorPresenter::AddTemplate() {
  StorePendingEdits();
  auto* t = CurrentFolder().AddChild(std::make_unique<TEmbraceSnippet>(kNewTemplateName));
  // Must precede Added, which copies the template's fields into values_.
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
  // A name of blanks alone is refused, and the node keeps its old one.
  if (trimmed.empty()) throw EQoToolsException(kEmptySnippetName);
  node.SetName(trimmed);
}

void TSnippetEditorPresenter::DeleteSelected() {
  if (!selected_ || !selected_->Parent()) return;
  TEmbraceSnippetNode* node = selected_;
  // Selection and edit mark are cleared before the node is freed, so that neither LoadValues nor a
  // later store reaches the dead node.
  selected_ = nullptr;
  modified_ = false;
  // RemoveChild hands over the ownership, and the reset below frees the node. Afterwards nothing
  // is selected.
  std::unique_ptr<TEmbraceSnippetNode> owned = node->Parent()->RemoveChild(node);
  owned.reset();
  LoadValues();
}

void TSnippetEditorPresenter::MoveUp() {
  // An enabled state implies a selected node with a parent, so the next line needs no null test.
  if (!States().MoveUpEnabled) return;
  selected_->MoveTo(selected_->IndexInParent() - 1);
}

void TSnippetEditorPresenter::MoveDown() {
  if (!States().MoveDownEnabled) return;
  selected_->MoveTo(selected_->IndexInParent() + 1);
}

bool TSnippetEditorPresenter::CanDrop(const TEmbraceSnippetNode& node, const TEmbraceSnippetNode& target) const {
  // Refuses a drop onto itself, moving the root, and moving a folder into its own subtree, which
  // would cut that branch off from the tree.
  return &node != &target && node.Parent() && !node.IsAncestorOf(&target);
}

bool TSnippetEditorPresenter::Drop(TEmbraceSnippetNode& node, TEmbraceSnippetNode& target) {
  if (!CanDrop(node, target)) return false;
  // Dropping on a template means its place within its folder; dropping on a folder means becoming
  // the folder's first child.
  TEmbraceSnippetNode* folder = target.IsTemplate() ? target.Parent() : &target;
  if (node.Parent() != folder) node.SetParent(folder);
  // The target's index is read after the change of parent, so it refers to the list that already
  // holds the node.
  node.MoveTo(target.IsTemplate() ? target.IndexInParent() : 0);
  return true;
}

// Sets tag on success and error on failure, leaving the other one as it was. The answer my_macro
// gives the tag <!my_macro!>.
bool TSnippetEditorPresenter::CheckCustomMacro(StringView answer, String& tag, String& error) const {
  const String name = Trim(answer);
  if (!IsValidMacroName(name)) {
    error = Format(kInvalidMacroName, {name}) + u"\r\n" + kInvalidMacroNameHint;
    return false;
  }
  const TStringList& predefined = store_.PredefinedMacros();
  for (int i = 0; i < predefined.Count(); ++i) {
    // Compared ignoring case because the expander looks macros up that way; a name differing only
    // in case would mean the predefined macro.
    if (AnsiSameText(predefined.Strings(i), name)) {
      error = Format(kPredefinedMacroName, {name}) + u"\r\n" + kPredefinedMacroNameHint;
      return false;
    }
  }
  tag = String(kDefaultMacroStartTag) + name + kDefaultMacroEndTag;
  return true;
}

// The limits match the dialog's ten entries, whose index is the value; -1 for no entry becomes 0.
void TSnippetEditorPresenter::SetMRUSize(int value) { mruSize_ = std::clamp(value, 0, 9); }

void TSnippetEditorPresenter::Accept() {
  // A failed check raises here, so neither the store nor the MRU size is written.
  StorePendingEdits();
  store_.Save();
  SetSurroundMRUSize(mruSize_);
}

}  // namespace qor

// ---- the dialog ------------------------------------------------------------------------

namespace qor {

namespace {

TButton* MakeButton(TWinControl* parent, StringView name, StringView caption, int left, int top) {
  auto* button = PlaceControl<TButton>(parent, name, left, top, 90, 25);
  button->SetCaption(String(caption));
  return button;
}

TComboBox* MakeCombo(TWinControl* parent, StringView name, std::initializer_list<const Char*> items, int left,
                     int top) {
  auto* combo = PlaceControl<TComboBox>(parent, name, left, top, 140, 21);
  // The user can pick but not type, so the item index is all the handlers need to read.
  combo->SetStyle(TComboBoxStyle::csDropDownList);
  for (const Char* item : items) combo->Items().Add(item);
  return combo;
}

// Keeps no template values of its own. The list rows carry plain node addresses, so after any
// change to the tree the list must be rebuilt before a row is used again.
class TQoSnippetEditorForm : public TFormEx {
 public:
  TQoSnippetEditorForm(int kind, const String& folder) : TFormEx(nullptr), presenter_(kind, folder) {
    SetName(u"QoSnippetEditorForm");
    SetCaption(presenter_.Caption());
    SetClientWidth(640);
    SetClientHeight(440);
    const bool attributes = presenter_.IsAttributeKind();
    list_ = PlaceControl<TListView>(this, u"TemplateList", 8, 8, 250, 390);
    list_->SetRowSelect(true);
    list_->SetReadOnly(true);
    list_->Columns().push_back(TListColumn{u"template", 170, false});
    list_->Columns().push_back(TListColumn{u"language", 50, true});
    list_->OnChange = [this](TObject*) { ListChanged(); };
    list_->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) {
      if (key == VK_F2 && shift == 0) {
        // Zero marks the key as handled.
        key = 0;
        StartRename();
      }
    };
    // A single edit box, hidden until StartRename lays it over the name in the selected row.
    nameEdit_ = PlaceControl<TEdit>(this, u"NameEdit", 8, 8, 170, 21);
    nameEdit_->SetVisible(false);
    nameEdit_->OnKeyDown = [this](TObject*, TWord& key, TShiftState) {
      if (key == VK_RETURN) {
        key = 0;
        EndRename(false);
      } else if (key == VK_ESCAPE) {
        key = 0;
        EndRename(true);
      }
    };
    // Without a suffix the prefix memo grows from 110 to 230 and covers the place of the hidden
    // suffix memo.
    prefix_ = PlaceControl<TMemo>(this, u"PrefixMemo", 266, 24, 366, attributes ? 230 : 110);
    suffix_ = PlaceControl<TMemo>(this, u"SuffixMemo", 266, 150, 366, 110);
    suffix_->SetVisible(!attributes);
    // The position of an item is its value: LoadControls sets the index from the language and the
    // handler casts it back, so the items must keep this order. The same holds for the style box.
    language_ = MakeCombo(this, u"LanguageCombo", {u"All languages", u"Pascal", u"C#"}, 266, 270);
    // The list starts at -1, so the index is the indent plus 1: indent 2 is item 3.
    indent_ = MakeCombo(this, u"IndentCombo", {u"unindent templates", u"0", u"1", u"2", u"3", u"4", u"5"}, 420, 270);
    style_ = MakeCombo(this, u"StyleCombo", {u"Default", u"Single Line", u"Multi Line"}, 266, 300);
    // This check box and the next two share one place, as no two of them show together.
    wordSelect_ = PlaceControl<TCheckBox>(this, u"WordSelectCheck", 420, 300, 200, 17);
    wordSelect_->SetCaption(u"Auto Select &Token");
    selectEntity_ = PlaceControl<TCheckBox>(this, u"SelectEntityCheck", 420, 300, 200, 17);
    selectEntity_->SetCaption(u"Select method &body");
    correctQuotes_ = PlaceControl<TCheckBox>(this, u"CorrectQuotesCheck", 420, 300, 200, 17);
    correctQuotes_->SetCaption(u"&Convert source to string");
    mru_ = MakeCombo(this, u"MRUCombo", {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}, 266, 330);
    // Set once, before the handler is attached. LoadControls leaves this box alone, since its
    // value belongs to no template.
    mru_->SetItemIndex(presenter_.MRUSize());

    prefix_->OnChange = [this](TObject*) { Changed([this] { presenter_.SetPrefix(prefix_->Text()); }); };
    suffix_->OnChange = [this](TObject*) { Changed([this] { presenter_.SetSuffix(suffix_->Text()); }); };
    language_->OnChange = [this](TObject*) {
      // With no item chosen the index is -1, which the cast would turn into 255; max makes it 0.
      Changed([this] { presenter_.SetLanguage(static_cast<std::uint8_t>(std::max(language_->ItemIndex(), 0))); });
    };
    indent_->OnChange = [this](TObject*) { Changed([this] { presenter_.SetIndent(indent_->ItemIndex() - 1); }); };
    style_->OnChange = [this](TObject*) {
      Changed([this] { presenter_.SetStyle(static_cast<TSurroundTemplateStyle>(std::max(style_->ItemIndex(), 0))); });
    };
    wordSelect_->OnClick = [this](TObject*) { Changed([this] { presenter_.SetWordSelect(wordSelect_->Checked()); }); };
    selectEntity_->OnClick = [this](TObject*) {
      Changed([this] { presenter_.SetSelectEntity(selectEntity_->Checked()); });
    };
    correctQuotes_->OnClick = [this](TObject*) {
      Changed([this] { presenter_.SetCorrectQuotes(correctQuotes_->Checked()); });
    };
    mru_->OnChange = [this](TObject*) { presenter_.SetMRUSize(mru_->ItemIndex()); };

    // If the pending edits do not validate, AddTemplate raises and Added is not reached, so the
    // list stays as it is.
    MakeButton(this, u"AddBtn", u"&Add", 8, 406)->OnClick = [this](TObject*) { Added(presenter_.AddTemplate()); };
    MakeButton(this, u"AddFolderBtn", u"Add &Folder", 104, 406)->OnClick = [this](TObject*) {
      Added(presenter_.AddFolder());
    };
    renameBtn_ = MakeButton(this, u"RenameBtn", u"&Rename", 200, 406);
    renameBtn_->OnClick = [this](TObject*) { StartRename(); };
    deleteBtn_ = MakeButton(this, u"DeleteBtn", u"&Delete", 296, 406);
    deleteBtn_->OnClick = [this](TObject*) {
      presenter_.DeleteSelected();
      // Until this runs, a row still carries the address of the deleted node.
      Rebuild();
    };
    upBtn_ = MakeButton(this, u"UpBtn", u"Move &Up", 392, 406);
    upBtn_->OnClick = [this](TObject*) {
      presenter_.MoveUp();
      Rebuild();
    };
    downBtn_ = MakeButton(this, u"DownBtn", u"&Move Down", 488, 406);
    downBtn_->OnClick = [this](TObject*) {
      presenter_.MoveDown();
      Rebuild();
    };
    ok_ = MakeButton(this, u"OKBtn", u"OK", 446, 376);
    ok_->SetDefault(true);
    // OK stores the edits and saves; a validation error is shown by the
    // application and the dialog stays open.
    ok_->OnClick = [this](TObject*) {
      presenter_.Accept();
      SetModalResult(mrOk);
    };
    cancel_ = MakeButton(this, u"CancelBtn", u"Cancel", 542, 376);
    cancel_->SetCancel(true);
    cancel_->SetModalResult(mrCancel);
    list_->OnDragOver = [this](TObject*, TObject*, int x, int y, bool& accept) {
      TEmbraceSnippetNode* target = NodeAt(list_->GetItemAt(x, y));
      // The dragged node is taken to be the list's current row; the drag source argument is not
      // used.
      TEmbraceSnippetNode* node = NodeAt(list_->ItemIndex());
      accept = node && target && presenter_.CanDrop(*node, *target);
    };
    list_->OnDragDrop = [this](TObject*, TObject*, int x, int y) {
      TEmbraceSnippetNode* target = NodeAt(list_->GetItemAt(x, y));
      TEmbraceSnippetNode* node = NodeAt(list_->ItemIndex());
      if (node && target && presenter_.Drop(*node, *target)) Rebuild();
    };
    // Comes last because it ends in LoadControls, which uses nearly all the controls created
    // above.
    Rebuild();
  }

 private:
  TEmbraceSnippetNode* NodeAt(int row) {
    // Accepts any row number, including -1 for no row, and answers null outside the list.
    if (row < 0 || row >= list_->ItemCount()) return nullptr;
    return reinterpret_cast<TEmbraceSnippetNode*>(list_->Item(row).Data);
  }

  void Rebuild() {
    // While this is above 0, ListChanged ignores the selection changes caused by refilling the
    // list.
    ++rebuilding_;
    list_->BeginUpdate();
    list_->Clear();
    for (const auto& row : presenter_.Rows()) {
      TListItem& item = list_->AddItem(row.node->Name(), reinterpret_cast<std::intptr_t>(row.node));
      item.Indent = row.depth;
      item.ImageIndex = row.node->IsTemplate() ? 1 : 0;
      if (row.node->IsTemplate()) {
        const auto* t = static_cast<const TEmbraceSnippet*>(row.node);
        item.SubItems.push_back(LanguageKindName(static_cast<TSourceLanguageKind>(t->Language)));
      }
    }
    list_->EndUpdate();
    const int index = list_->IndexOfData(reinterpret_cast<std::intptr_t>(presenter_.Selected()));
    // With nothing selected the row is -1, whatever the search for a null address gave.
    list_->SetItemIndex(presenter_.Selected() ? index : -1);
    if (index >= 0) list_->MakeVisible(index);
    --rebuilding_;
    LoadControls();
  }

  void ListChanged() {
    if (rebuilding_ > 0) return;
    if (!presenter_.Select(NodeAt(list_->ItemFocused()))) {
      // The edits do not validate: the selection stays.
      ++rebuilding_;
      // Setting the row back can trigger this handler again; the counter makes that call return at
      // once.
      list_->SetItemIndex(list_->IndexOfData(reinterpret_cast<std::intptr_t>(presenter_.Selected())));
      --rebuilding_;
      return;
    }
    LoadControls();
  }

  void Changed(const std::function<void()>& change) {
    if (loading_ > 0) return;
    change();
    // One change can alter other values and states: choosing Single Line zeroes the indent and
    // shows another check box.
    LoadControls();
  }

  void LoadControls() {
    // Writing to the controls can fire their change events; while this is above 0, Changed drops
    // them.
    ++loading_;
    const TSnippetEditorValues& v = presenter_.Values();
    const TSnippetEditorStates s = presenter_.States();
    // Written only when it differs, because setting the text on every keystroke would lose the
    // caret position.
    if (prefix_->Text() != v.Prefix) prefix_->SetText(v.Prefix);
    if (suffix_->Text() != v.Suffix) suffix_->SetText(v.Suffix);
    language_->SetItemIndex(v.Language);
    indent_->SetItemIndex(v.Indent + 1);
    style_->SetItemIndex(static_cast<int>(v.Style));
    wordSelect_->SetChecked(v.WordSelect);
    selectEntity_->SetChecked(v.SelectEntity);
    correctQuotes_->SetChecked(v.CorrectQuotes);
    prefix_->SetEnabled(s.PrefixEnabled);
    suffix_->SetEnabled(s.SuffixEnabled);
    language_->SetEnabled(s.LanguageEnabled);
    indent_->SetEnabled(s.IndentEnabled);
    style_->SetEnabled(s.StyleEnabled);
    wordSelect_->SetVisible(s.WordSelectVisible);
    selectEntity_->SetVisible(s.SelectEntityVisible);
    correctQuotes_->SetVisible(s.CorrectQuotesVisible);
    renameBtn_->SetEnabled(presenter_.Selected() != nullptr);
    deleteBtn_->SetEnabled(s.DeleteEnabled);
    upBtn_->SetEnabled(s.MoveUpEnabled);
    downBtn_->SetEnabled(s.MoveDownEnabled);
    --loading_;
  }

  // The argument is not needed: the presenter has already selected the new node, and both calls
  // find it through Selected.
  void Added(TEmbraceSnippetNode* node) {
    (void)node;
    Rebuild();
    StartRename();
  }

  void StartRename() {
    TEmbraceSnippetNode* node = presenter_.Selected();
    // A second call while the box is open does nothing, so the text typed so far is not
    // overwritten.
    if (!node || renaming_) return;
    renaming_ = node;
    const int row = list_->IndexOfData(reinterpret_cast<std::intptr_t>(node));
    const TRect rect = list_->ItemRect(std::max(row, 0));
    // The row's rectangle is relative to the list and the box to the form, so the list's offset is
    // added: a row at 20 in a list at 8 puts the box at 28.
    nameEdit_->SetBounds(list_->Left() + rect.Left, list_->Top() + rect.Top, list_->ColumnWidth(0), rect.Height());
    nameEdit_->SetText(node->Name());
    nameEdit_->SetVisible(true);
    // While the box is open, Enter and Escape must end the renaming, not the dialog. EndRename
    // gives both keys back to the buttons.
    ok_->SetDefault(false);
    cancel_->SetCancel(false);
    nameEdit_->SetFocus();
    nameEdit_->SelectAll();
  }

  void EndRename(bool cancel) {
    if (!renaming_) return;
    // An empty name raises and leaves the edit open.
    if (!cancel) presenter_.Rename(*renaming_, nameEdit_->Text());
    // Cleared before the focus moves, so that a further call during the steps below returns at the
    // first test.
    renaming_ = nullptr;
    ok_->SetDefault(true);
    cancel_->SetCancel(true);
    list_->SetFocus();
    nameEdit_->SetVisible(false);
    Rebuild();
  }

  TSnippetEditorPresenter presenter_;
  TListView* list_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TMemo* prefix_ = nullptr;
  TMemo* suffix_ = nullptr;
  TComboBox* language_ = nullptr;
  TComboBox* indent_ = nullptr;
  TComboBox* style_ = nullptr;
  TComboBox* mru_ = nullptr;
  TCheckBox* wordSelect_ = nullptr;
  TCheckBox* selectEntity_ = nullptr;
  TCheckBox* correctQuotes_ = nullptr;
  TButton* renameBtn_ = nullptr;
  TButton* deleteBtn_ = nullptr;
  TButton* upBtn_ = nullptr;
  TButton* downBtn_ = nullptr;
  TButton* ok_ = nullptr;
  TButton* cancel_ = nullptr;
  // The node whose name is being edited, null while the box is closed. The form does not own it.
  TEmbraceSnippetNode* renaming_ = nullptr;
  // Counters rather than flags, so that nested updates do not end the protection too early.
  int rebuilding_ = 0;
  int loading_ = 0;
};

}  // namespace

bool EditSurroundTemplates(int kind, const String& folder) {
  std::unique_ptr<TQoSnippetEditorForm> form(new TQoSnippetEditorForm(kind, folder));
  form->AfterConstruction();
  // True means that OK was pressed and Accept went through. After Cancel the edited store is
  // dropped together with the form, unsaved.
  return form->ShowModal() == mrOk;
}

}  // namespace qor

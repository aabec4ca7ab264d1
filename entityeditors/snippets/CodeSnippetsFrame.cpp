/*
 * Shows a language's snippet types and their snippets as a two-level tree and turns its commands
 * into calls on the store's objects. Tree nodes carry raw pointers to those objects, so the tree
 * is a view that Refresh rebuilds from scratch. ShowType chooses the store and subscribes to it; a
 * change notice then reaches TypeChanged, which rebuilds the tree unless an in-place rename is
 * running. UpdateActions derives the enabled states from the selection and runs after a rebuild or
 * a selection change. The type dialog and the option pages host the same frame and differ in
 * whether it is filtered to one type.
 */
#include "entityeditors/snippets/CodeSnippetsFrame.h"

#include "entityeditors/snippets/CodeSnippetEditor.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

namespace {

// Refresh uses a snippet's state directly as its image index, which takes 0 to 2, so type nodes
// come after them.
constexpr int kTypeImage = 3;

// A letter's virtual key code is its upper-case ASCII code, so pass 'E' and not 'e': 0x65 would be
// the numeric keypad's 5.
TShortCut Ctrl(TWord key) { return static_cast<TShortCut>(scCtrl | key); }

}  // namespace

// ---- the frame ---------------------------------------------------------------------

TQoCodeSnippetsFrame::TQoCodeSnippetsFrame(TComponent* owner, TComponent* actionsOwner)
    : TFrame(owner), actions_(new TActionList(actionsOwner)), shortcuts_(actions_) {
  SetName(u"SnippetsFrame");
  SetBounds(0, 0, 420, 300);
  tree_ = new TTreeView(this);
  tree_->SetName(u"SnippetTree");
  tree_->SetParent(this);
  tree_->SetAlign(TAlign::alClient);
  // Refuses the edit for type nodes, for snippets that are not custom and for a node other than
  // the selected one, because OnEdited finds the snippet to rename through the selection.
  tree_->OnEditing = [this](TObject*, TTreeNode* node, bool& allow) {
    TCodeSnippet* snippet = node ? SelectedSnippet() : nullptr;
    allow = snippet && snippet->State() == cssCustom && tree_->Selected() == node;
    // Done only for an edit that really starts, so that Del, Ins or F2 typed in the node's edit
    // box do not run the commands.
    if (allow) EditingChanged(true);
  };
  tree_->OnCancelEdit = [this](TObject*, TTreeNode*) { EditingChanged(false); };
  // Text goes in as what the user typed and comes out as what the node shall show: the snippet's
  // new name on success, the old node text on a refusal.
  tree_->OnEdited = [this](TObject*, TTreeNode* node, String& text) {
    TCodeSnippet* snippet = SelectedSnippet();
    if (!snippet) return;
    // Copied first because the handler below overwrites text with the old name before the edit is
    // opened again.
    const String rejected = text;
    try {
      {
        // The tree keeps its nodes while the edit ends: the store's change
        // notice does not rebuild it under the node being renamed.
        refreshing_ = true;
        // Resets the flag on a throw too, and does so before the catch block runs, so later
        // notices rebuild the tree again.
        const ScopeExit done([this] { refreshing_ = false; });
        snippet->SnippetType()->RenameSnippet(*snippet, text);
      }
      // Takes the name back from the snippet, so the node shows what was stored rather than what
      // was typed.
      text = snippet->Name();
      EditingChanged(false);
    } catch (const EQoToolsException& e) {
      // The exception is shown here and goes no further; text gets the node's previous name in
      // case the edit does not reopen.
      text = node->Text();
      if (TApplication* app = Application()) app->HandleException(e);
      // The edit stays open with what the user typed.
      if (tree_->StartEdit(node)) tree_->SetEditText(rejected);
    }
  };
  tree_->OnDblClick = [this](TObject*) {
    if (SelectedSnippet()) EditSnippet();
  };
  tree_->OnChange = [this](TObject*, TTreeNode*) { UpdateActions(); };
  add_ = AddCommand(u"AddSnippetAction", u"Add Snippet", VK_INSERT, [this] { AddSnippet(); });
  edit_ = AddCommand(u"EditSnippetAction", u"Edit", Ctrl('E'), [this] { EditSnippet(); });
  rename_ = AddCommand(u"RenameSnippetAction", u"Rename", VK_F2, [this] { RenameSnippet(); });
  duplicate_ = AddCommand(u"DuplicateSnippetAction", u"Duplicate", Ctrl('D'), [this] { DuplicateSnippet(); });
  delete_ = AddCommand(u"DeleteSnippetAction", u"Delete", VK_DELETE, [this] { DeleteSnippet(); });
  moveUp_ = AddCommand(u"MoveUpSnippetAction", u"Move Up", Ctrl(VK_UP), [this] { MoveSnippet(-1); });
  moveDown_ = AddCommand(u"MoveDownSnippetAction", u"Move Down", Ctrl(VK_DOWN), [this] { MoveSnippet(1); });
  auto* info = PlaceControl<TLabel>(this, u"InfoLabel", 0, 0, 16, 16);
  info->SetHint(kCodeSnippetsInfoHint);
  info->SetShowHint(true);
}

TQoCodeSnippetsFrame::~TQoCodeSnippetsFrame() {
  // The store may be gone before the frame. It is looked up again by language, and store_ is
  // dereferenced only if the stores still exist and hold that same object.
  if (store_ && observer_ && CodeSnippetStores() && CodeSnippetStores()->ExistingStore(language_) == store_)
    store_->Unsubscribe(observer_);
}

// The action belongs to the owner of the action list, not to the frame. Its OnUpdate recomputes
// the states of the whole command set, not just its own.
TAction* TQoCodeSnippetsFrame::AddCommand(StringView name, StringView caption, TShortCut shortCut,
                                          std::function<void()> run) {
  auto* action = new TAction(actions_->Owner());
  action->SetName(String(name));
  action->SetCaption(String(caption));
  action->SetShortCut(shortCut);
  action->SetActionList(actions_);
  action->OnExecute = [run = std::move(run)](TObject*) { run(); };
  action->OnUpdate = [this](TObject*) { UpdateActions(); };
  return action;
}

void TQoCodeSnippetsFrame::LoadLanguage(std::uint8_t language) { ShowType(String(), language); }

void TQoCodeSnippetsFrame::ShowType(StringView typeName, std::uint8_t language) {
  TCodeSnippetStores* stores = CodeSnippetStores();
  if (!stores) throw EInvalidOperation(u"The code snippet stores do not exist");
  TCodeSnippetStore& store = stores->StoreFor(language);
  // The observer id is meaningful only to the store that gave it out, so this must come before
  // store_ is replaced. Without it a second call would leave two subscriptions calling this frame.
  if (store_ && observer_) store_->Unsubscribe(observer_);
  store_ = &store;
  // Kept for the destructor, which uses it to look the store up again.
  language_ = store.Language();
  typeName_ = String(typeName);
  observer_ = store.Subscribe([this](TCodeSnippetType& type) { TypeChanged(type); });
  Refresh(nullptr);
}

void TQoCodeSnippetsFrame::TypeChanged(TCodeSnippetType&) {
  // The old selection is passed on as an address to compare, so it does no harm if that snippet
  // has just been deleted.
  if (!refreshing_) Refresh(SelectedSnippet());
}

// Rebuilds the tree and selects the node of select, which is compared by address and never
// dereferenced. With null or an unknown snippet the first node, a type, is selected; an empty tree
// has no selection.
void TQoCodeSnippetsFrame::Refresh(const TCodeSnippet* select) {
  TTreeNodes& nodes = tree_->Items();
  nodes.BeginUpdate();
  nodes.Clear();
  TTreeNode* selected = nullptr;
  if (store_) {
    for (int t = 0; t < store_->SnippetTypeCount(); ++t) {
      TCodeSnippetType* type = store_->SnippetTypes(t);
      if (!typeName_.empty() && !SameText(type->Name(), typeName_)) continue;
      // Root nodes carry a type and child nodes a snippet. SelectedSnippet and SelectedType rely
      // on this level to choose the cast, so a node at another level would be read as the wrong
      // class.
      TTreeNode* typeNode = nodes.AddObject(nullptr, type->Name(), reinterpret_cast<std::intptr_t>(type));
      typeNode->SetImageIndex(kTypeImage);
      for (int s = 0; s < type->SnippetCount(); ++s) {
        TCodeSnippet* snippet = type->Snippet(s);
        TTreeNode* node = nodes.AddChildObject(typeNode, snippet->Name(), reinterpret_cast<std::intptr_t>(snippet));
        node->SetImageIndex(snippet->State());
        if (snippet == select) selected = node;
      }
      typeNode->Expand();
    }
  }
  nodes.EndUpdate();
  if (!selected && nodes.Count() > 0) selected = nodes.GetFirstNode();
  tree_->SetSelected(selected);
  UpdateActions();
}

TCodeSnippet* TQoCodeSnippetsFrame::SelectedSnippet() const {
  TTreeNode* node = tree_->Selected();
  if (!node || !node->Parent()) return nullptr;
  return reinterpret_cast<TCodeSnippet*>(node->Data());
}

TCodeSnippetType* TQoCodeSnippetsFrame::SelectedType() const {
  TTreeNode* node = tree_->Selected();
  if (!node) return nullptr;
  if (node->Parent()) node = node->Parent();
  return reinterpret_cast<TCodeSnippetType*>(node->Data());
}

// Searches the existing nodes only and leaves the selection alone if none matches. After an add or
// a duplicate the store's notice must already have rebuilt the tree.
void TQoCodeSnippetsFrame::SelectSnippet(const TCodeSnippet* snippet) {
  for (int t = 0; t < tree_->Items().RootCount(); ++t) {
    TTreeNode* typeNode = tree_->Items().Root(t);
    for (TTreeNode* node = typeNode->GetFirstChild(); node; node = node->GetNextSibling())
      if (reinterpret_cast<const TCodeSnippet*>(node->Data()) == snippet) tree_->SetSelected(node);
  }
  UpdateActions();
}

void TQoCodeSnippetsFrame::UpdateActions() {
  TCodeSnippet* snippet = SelectedSnippet();
  const bool custom = snippet && snippet->State() == cssCustom;
  int index = -1;
  TCodeSnippetType* type = SelectedType();
  if (snippet && type) (void)type->IndexOfSnippet(snippet->Name(), index);
  add_->SetEnabled(tree_->Selected() != nullptr);
  edit_->SetEnabled(snippet != nullptr);
  rename_->SetEnabled(custom);
  duplicate_->SetEnabled(snippet != nullptr);
  delete_->SetEnabled(custom);
  moveUp_->SetEnabled(snippet && index > 0);
  // With three snippets, index 0 can only move down, index 1 both ways and index 2 only up, since
  // 2 < 2 fails. Without a snippet index stays -1 and both commands are off.
  moveDown_->SetEnabled(snippet && type && index >= 0 && index < type->SnippetCount() - 1);
}

void TQoCodeSnippetsFrame::EditingChanged(bool editing) {
  if (editing)
    shortcuts_.SaveShortcuts(true);
  else
    shortcuts_.RestoreShortcuts();
}

void TQoCodeSnippetsFrame::AddSnippet() {
  TCodeSnippetType* type = SelectedType();
  if (!type) return;
  if (TCodeSnippet* snippet = type->AddNew()) SelectSnippet(snippet);
}

void TQoCodeSnippetsFrame::EditSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  if (!snippet) return;
  if (snippet->SnippetType()->EditSnippet(*snippet)) Refresh(snippet);
}

void TQoCodeSnippetsFrame::RenameSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  if (!snippet || snippet->State() != cssCustom) return;
  (void)tree_->StartEdit(tree_->Selected());
}

void TQoCodeSnippetsFrame::DuplicateSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  if (!snippet) return;
  if (TCodeSnippet* copy = snippet->SnippetType()->Duplicate(*snippet)) SelectSnippet(copy);
}

void TQoCodeSnippetsFrame::DeleteSnippet() {
  TCodeSnippet* snippet = SelectedSnippet();
  if (!snippet || snippet->State() != cssCustom) return;
  // The tree is not touched here; it follows through the store's change notice.
  snippet->SnippetType()->DeleteSnippet(snippet);
}

void TQoCodeSnippetsFrame::MoveSnippet(int delta) {
  TCodeSnippet* snippet = SelectedSnippet();
  TCodeSnippetType* type = SelectedType();
  int index = -1;
  if (!snippet || !type || !type->IndexOfSnippet(snippet->Name(), index)) return;
  // The range is checked again because the method is public and can be called without the action:
  // index 0 with delta -1 gives -1 and is refused.
  const int target = index + delta;
  if (target < 0 || target >= type->SnippetCount()) return;
  type->MoveSnippet(index, target);
  Refresh(snippet);
}

// ---- the type dialog ------------------------------------------------------------------

TQoCodeSnippetTypeForm::TQoCodeSnippetTypeForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kCodeSnippetTypeFormName);
  SetCaption(kEditCodeSnippetsCaption);
  SetClientWidth(436);
  SetClientHeight(360);
  frame_ = new TQoCodeSnippetsFrame(this, this);
  frame_->SetParent(this);
  frame_->SetBounds(8, 8, 420, 300);
  auto* label = PlaceControl<TLabel>(this, u"ImmediateLabel", 8, 320, 300, 13);
  label->SetCaption(kChangesAreImmediate);
  auto* close = PlaceControl<TButton>(this, u"CloseBtn", 352, 316, 75, 25);
  close->SetCaption(u"Close");
  close->SetDefault(true);
  close->SetCancel(true);
  // Enter and Esc both end the dialog as cancelled, which loses nothing because the frame has
  // already written its changes to the store.
  close->SetModalResult(mrCancel);
}

void TQoCodeSnippetTypeForm::LoadFromItem(TEditable& item) {
  TCodeSnippetType& type = CastEditable<TCodeSnippetType>(item);
  // Hands over name and language rather than the object, so the frame finds the type in the store
  // itself and subscribes there.
  frame_->ShowType(type.Name(), type.Language());
}

bool TCodeSnippetTypeEditor::Execute() {
  (void)TPerCallDialogEditor::Execute();
  // The dialog's own result is dropped: it closes with mrCancel even after changes were made.
  return true;
}

// ---- the option pages -------------------------------------------------------------------

TCodeSnippetsOptionsPage::TCodeSnippetsOptionsPage(TComponent* owner, std::uint8_t language)
    : TFormEx(owner), language_(language == 2 ? 2 : 1) {
  // The constructor maps a language other than 2 to 1, so the name, the category and the loaded
  // store agree.
  SetName(language_ == 2 ? u"CSharpCodeSnippetsForm" : u"PascalCodeSnippetsForm");
  SetCaption(kCodeSnippetsCaption);
  frame_ = new TQoCodeSnippetsFrame(this, this);
  frame_->SetParent(this);
  frame_->SetAlign(TAlign::alClient);
  auto* label = PlaceControl<TLabel>(this, u"ImmediateLabel", 8, 0, 300, 13);
  label->SetCaption(kChangesAreImmediate);
  label->SetAlign(TAlign::alBottom);
  frame_->LoadLanguage(language_);
}

String TCodeSnippetsOptionsPage::Category() const { return language_ == 2 ? u"C#" : u"Pascal"; }

void RegisterCodeSnippetEditors() {
  RegisterEntityEditor(TCodeSnippetEditor::kClass);
  RegisterEntityEditor(TCodeSnippetTypeEditor::kClass);
}

}  // namespace qor

/*
 * Carries the visible state of a tree across a rebuild by remembering nodes under text keys
 * instead of addresses, so that Save before the rebuild and Restore after it can match newly made
 * nodes. State and tree point at each other through tree_ and watchers_, and whichever is
 * destroyed first unhooks itself from the other. The view-backed model chains itself into the
 * view's deletion event to keep dead addresses out of its bold set.
 */
#include "explorer/views/ExplorerTreeState.h"

#include <algorithm>
#include <utility>

#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- the tree model --------------------------------------------------------------------

TContentsTree::~TContentsTree() {
  const std::vector<TTreeviewState*> watchers = watchers_;
  for (TTreeviewState* state : watchers) {
    // With tree_ null, the state's own destructor later skips the watcher list of a tree that is
    // already gone.
    state->tree_ = nullptr;
    state->collapsed_.Clear();
  }
}

TTreeViewContents::TTreeViewContents(TTreeView& view) : view_(view), previousDeletion_(view.OnDeletion) {
  // A deleted node must not leave its address behind: a new node may get it.
  view_.OnDeletion = [this](TObject* sender, TTreeNode* node) {
    bold_.erase(node);
    if (previousDeletion_) previousDeletion_(sender, node);
  };
}

// The installed handler captures this, so it must not stay in the view once the model is
// destroyed.
TTreeViewContents::~TTreeViewContents() { view_.OnDeletion = previousDeletion_; }

TTreeNode* TTreeViewContents::AddNode(TTreeNode* parent, const String& text, int image, TCodeItem* data) {
  // The item pointer travels as the node's integer data, and TContentsTree::NodeItem casts it
  // back.
  TTreeNode* node = view_.Items().AddChildObject(parent, text, reinterpret_cast<std::intptr_t>(data));
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
  return node;
}

TTreeNode* TTreeViewContents::AddNode(TTreeNode* parent, TTreeNodeTextPtr text, int image, TCodeItem* data) {
  TTreeNode* node = view_.Items().AddChildObject(parent, std::move(text), reinterpret_cast<std::intptr_t>(data));
  node->SetImageIndex(image);
  node->SetSelectedIndex(image);
  return node;
}

void TTreeViewContents::SetBold(TTreeNode* node, bool bold) {
  if (node == nullptr) return;
  if (bold)
    bold_.insert(node);
  else
    bold_.erase(node);
}

// ---- tree state ---------------------------------------------------------------------

TTreeviewState::TTreeviewState() {
  collapsed_.SetCaseSensitive(false);
  // Nodes with equal keys share one entry, so Restore collapses or expands them alike.
  collapsed_.SetDuplicates(TDuplicates::dupIgnore);
  collapsed_.SetSorted(true);
}

TTreeviewState::~TTreeviewState() { Watch(nullptr); }

// Leaves the old tree's list before joining the new one, so a state stands in one list at most.
// Passing nullptr only detaches, as the destructor needs.
void TTreeviewState::Watch(TContentsTree* tree) {
  if (tree_ != nullptr) {
    std::vector<TTreeviewState*>& watchers = tree_->watchers_;
    watchers.erase(std::remove(watchers.begin(), watchers.end(), this), watchers.end());
  }
  tree_ = tree;
  if (tree_ != nullptr) tree_->watchers_.push_back(this);
}

void TTreeviewState::SetTree(TContentsTree* tree) {
  if (tree == tree_) return;
  Watch(tree);
  Clear();
}

String TTreeviewState::NodeKey(const TTreeNode* node) const { return node != nullptr ? node->Text() : String(); }

void TTreeviewState::Clear() {
  collapsed_.Clear();
  selectedKey_.clear();
  topKey_.clear();
}

void TTreeviewState::Save() {
  if (tree_ == nullptr) return;
  collapsed_.Clear();
  for (TTreeNode* node = tree_->FirstNode(); node != nullptr; node = node->GetNext())
    if (!node->Expanded() && node->Count() > 0) collapsed_.Add(NodeKey(node));
  // An empty tree has neither a top item nor a first node, which gives an empty key that Restore
  // ignores.
  topKey_ = NodeKey(tree_->TopItem() != nullptr ? tree_->TopItem() : tree_->FirstNode());
  selectedKey_ = NodeKey(tree_->Selected());
  horizontal_ = tree_->HorizontalPosition();
}

void TTreeviewState::Restore() {
  if (tree_ == nullptr) return;
  TTreeNode* top = nullptr;
  TTreeNode* selected = nullptr;
  tree_->BeginUpdate();
  for (TTreeNode* node = tree_->FirstNode(); node != nullptr; node = node->GetNext()) {
    const String key = NodeKey(node);
    if ((flags_ & kRestoreExpansion) != 0) {
      int index = 0;
      if (collapsed_.Find(key, index))
        node->Collapse(false);
      else
        node->Expand(false);
    }
    if (!topKey_.empty() && AnsiSameText(key, topKey_)) top = node;
    if (!selectedKey_.empty() && AnsiSameText(key, selectedKey_)) selected = node;
  }
  tree_->EndUpdate();
  // The top item and selection are only noted in the loop and applied here, once every node has
  // its final expansion.
  if ((flags_ & kRestoreTopNode) != 0 && top != nullptr) tree_->SetTopItem(top);
  if ((flags_ & kRestoreSelection) != 0 && selected != nullptr) tree_->SetSelected(selected);
  if ((flags_ & kRestoreHorizontal) != 0) tree_->ScrollHorizontally(horizontal_);
}

// ---- the explorer's tree state --------------------------------------------------------

TExplorerTreeState::TExplorerTreeState() { SetFlags(static_cast<uint8_t>(Flags() | kRestoreHorizontal)); }

// Image 5 with the text "Types" gives "5::Types". Save and Restore of the base class reach this
// key through the virtual call.
String TExplorerTreeState::NodeKey(const TTreeNode* node) const {
  if (node == nullptr) return String();
  return IntToStr(node->ImageIndex()) + u"::" + node->Text();
}

void TExplorerTreeState::Clear() {
  TTreeviewState::Clear();
  metricsNode_.clear();
}

// Needs a tree to be set; Restore checks that before calling.
bool TExplorerTreeState::SelectMetricsNode(const String& category) {
  for (TTreeNode* node = Tree()->FirstNode(); node != nullptr; node = node->GetNext()) {
    auto* messages = dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(node));
    if (messages != nullptr && AnsiSameText(messages->Category(), category)) {
      Tree()->SetSelected(node);
      return true;
    }
  }
  return false;
}

void TExplorerTreeState::Restore() {
  // The base restore runs first, so a metrics node found below replaces the selection it made.
  TTreeviewState::Restore();
  if (Tree() == nullptr || metricsNode_.empty()) return;
  if (SelectMetricsNode(metricsNode_)) return;
  // The comparison avoids walking the tree a second time for the category that was just not found.
  if (!AnsiSameText(metricsNode_, kLiveMetricsCategory) && SelectMetricsNode(kLiveMetricsCategory)) return;
  metricsNode_.clear();
}

}  // namespace qor

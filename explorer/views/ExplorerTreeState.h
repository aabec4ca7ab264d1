// The explorer's contents tree as the builders and the tree state see it,
// and the tree state that keeps expansion, top node, selection and the
// horizontal scroll position across a rebuild.
//
// TContentsTree is the abstract tree model: adding a node with text (or a
// text made when asked), image (image and selected
// image alike) and a code item as its data, bold
// nodes, the update bracket, top item, selection and the horizontal scroll
// position. Nodes are the platform's TTreeNode objects, so walking them
// (GetNext, depth first), their text, image, expansion and children are the
// node's own. TTreeViewContents is the model over a TTreeView; it keeps the
// bold flags and the horizontal position itself (the headless tree paints
// nothing and does not scroll sideways).
//
// TTreeviewState. Save records the keys of the nodes that have children
// and are collapsed, the key of the top node and of the selected node, and
// the horizontal position. Restore walks the nodes depth first inside the
// tree's update bracket: with flag 1 a node whose key was collapsed is
// collapsed and any other expanded (neither recursively); the last node
// whose key equals the top key (ignoring case) becomes the top item with
// flag 2, the last one whose key equals the selected key becomes selected
// with flag 4; with flag 8 the horizontal position is restored. A node's
// key is its text (TTreeviewState) or "<image>::<text>" (TExplorerTreeState,
// so a class and a same-named region differ, and a class whose image
// changes loses its key). Clear empties the keys but keeps the position.
//
// TExplorerTreeState also selects, after a restore, the first node whose
// data is a messages item of the category MetricsNode (ignoring case),
// falling back to "Live Metrics"; when neither exists MetricsNode is
// cleared.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

class TCodeItem;
class TTreeviewState;

inline constexpr const Char* kLiveMetricsCategory = u"Live Metrics";

class TContentsTree {
 public:
  TContentsTree() = default;
  // The states watching the tree forget it (and their collapsed keys).
  virtual ~TContentsTree();
  TContentsTree(const TContentsTree&) = delete;
  TContentsTree& operator=(const TContentsTree&) = delete;

  // A node after the last child of parent (a top-level node for nullptr).
  virtual TTreeNode* AddNode(TTreeNode* parent, const String& text, int image, TCodeItem* data) = 0;
  // The same, the node's text made by text each time it is asked for (the
  // node keeps no text of its own).
  virtual TTreeNode* AddNode(TTreeNode* parent, TTreeNodeTextPtr text, int image, TCodeItem* data) = 0;
  virtual void SetBold(TTreeNode* node, bool bold) = 0;
  virtual bool IsBold(const TTreeNode* node) const = 0;
  // The first node (depth first); nullptr for an empty tree.
  virtual TTreeNode* FirstNode() const = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual TTreeNode* TopItem() const = 0;
  virtual void SetTopItem(TTreeNode* node) = 0;
  virtual TTreeNode* Selected() const = 0;
  virtual void SetSelected(TTreeNode* node) = 0;
  virtual int HorizontalPosition() const = 0;
  virtual void ScrollHorizontally(int position) = 0;

  static TCodeItem* NodeItem(const TTreeNode* node) {
    return node != nullptr ? reinterpret_cast<TCodeItem*>(node->Data()) : nullptr;
  }

 private:
  friend class TTreeviewState;
  std::vector<TTreeviewState*> watchers_;
};

class TTreeViewContents : public TContentsTree {
 public:
  // The view must outlive the model.
  explicit TTreeViewContents(TTreeView& view);
  ~TTreeViewContents() override;
  TTreeView& View() const { return view_; }

  TTreeNode* AddNode(TTreeNode* parent, const String& text, int image, TCodeItem* data) override;
  TTreeNode* AddNode(TTreeNode* parent, TTreeNodeTextPtr text, int image, TCodeItem* data) override;
  void SetBold(TTreeNode* node, bool bold) override;
  bool IsBold(const TTreeNode* node) const override { return bold_.count(node) != 0; }
  TTreeNode* FirstNode() const override { return view_.Items().GetFirstNode(); }
  void BeginUpdate() override { view_.Items().BeginUpdate(); }
  void EndUpdate() override { view_.Items().EndUpdate(); }
  TTreeNode* TopItem() const override { return view_.TopItem(); }
  void SetTopItem(TTreeNode* node) override { view_.SetTopItem(node); }
  TTreeNode* Selected() const override { return view_.Selected(); }
  void SetSelected(TTreeNode* node) override { view_.SetSelected(node); }
  int HorizontalPosition() const override { return horizontal_; }
  void ScrollHorizontally(int position) override { horizontal_ = position < 0 ? 0 : position; }

 private:
  TTreeView& view_;
  TTVExpandedEvent previousDeletion_;
  std::unordered_set<const TTreeNode*> bold_;
  int horizontal_ = 0;
};

// Flags of TTreeviewState.
inline constexpr uint8_t kRestoreExpansion = 1;
inline constexpr uint8_t kRestoreTopNode = 2;
inline constexpr uint8_t kRestoreSelection = 4;
inline constexpr uint8_t kRestoreHorizontal = 8;

class TTreeviewState {
 public:
  TTreeviewState();
  virtual ~TTreeviewState();
  TTreeviewState(const TTreeviewState&) = delete;
  TTreeviewState& operator=(const TTreeviewState&) = delete;

  TContentsTree* Tree() const { return tree_; }
  // A different tree clears the state. When the tree is destroyed the
  // state forgets it and its collapsed keys.
  void SetTree(TContentsTree* tree);
  uint8_t Flags() const { return flags_; }
  void SetFlags(uint8_t flags) { flags_ = flags; }

  // "" for nullptr.
  virtual String NodeKey(const TTreeNode* node) const;
  virtual void Clear();
  virtual void Restore();
  virtual void Save();

  const TStringList& CollapsedKeys() const { return collapsed_; }
  // Replaces the collapsed keys (a module's stored view state).
  void SetCollapsedKeys(const TStrings& keys) { collapsed_.Assign(keys); }
  const String& TopKey() const { return topKey_; }
  const String& SelectedKey() const { return selectedKey_; }
  int HorizontalPosition() const { return horizontal_; }

 private:
  friend class TContentsTree;
  void Watch(TContentsTree* tree);

  TStringList collapsed_;
  int horizontal_ = 0;
  uint8_t flags_ = 15;
  String selectedKey_;
  String topKey_;
  TContentsTree* tree_ = nullptr;
};

class TExplorerTreeState : public TTreeviewState {
 public:
  TExplorerTreeState();

  const String& MetricsNode() const { return metricsNode_; }
  void SetMetricsNode(const String& category) { metricsNode_ = category; }

  String NodeKey(const TTreeNode* node) const override;
  void Clear() override;
  void Restore() override;

 private:
  bool SelectMetricsNode(const String& category);
  String metricsNode_;
};

}  // namespace qor

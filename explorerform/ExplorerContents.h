// The explorer form's contents tree: its rebuild around the class tree
// builder, the node-to-item mapping, selection and locating, the tree's
// mouse and key handling, and the in-place rename of classes.
//
// Renames are deferred: ContentsTreeEdited validates the new name and posts
// the rename as a posted item request (see ExplorerForm.h), so it runs after
// the tree's edit has ended, and only while the model it was typed against
// is still the one shown.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/ExplorerTreeState.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

class TClassItem;
class TMessagesItem;
class TModuleItem;
class TQoExplorerForm;
class TSourceLanguage;
enum class TExplorerItemRequest : std::uint8_t;

class TExplorerContents {
 public:
  explicit TExplorerContents(TQoExplorerForm& form);
  ~TExplorerContents();
  TExplorerContents(const TExplorerContents&) = delete;
  TExplorerContents& operator=(const TExplorerContents&) = delete;

  // Creation: the tree's model and state, the reference items (navigating
  // through navigator) and the display errors and "Live Metrics" messages.
  void CreateTree(TReferenceNavigator* navigator);
  // Destruction: the messages and reference items (after the tree's nodes,
  // which point into them), then the tree's state and model.
  void FreeItems();
  void FreeTree();

  TExplorerTreeState& TreeState() { return *treeState_; }
  TTreeViewContents& TreeContents() { return *contents_; }
  // The model of the module the tree shows now (the posted requests check
  // it is still the bound one).
  const std::weak_ptr<TModuleItem>& ShownModel() const { return shownModel_; }

  // ---- update counter
  void BeginContentsUpdate() { ++contentsUpdateCount_; }
  void EndContentsUpdate() { --contentsUpdateCount_; }
  bool ContentsUpdating() const { return contentsUpdateCount_ > 0; }

  // Whether the tree draws root lines (dmHierarchy only).
  bool ShowRootLines() const { return showRootLines_; }
  void SetShowRootLines(bool value) { showRootLines_ = value; }

  // The tree builder's node factory: 1 an ancestor reference remembering
  // value, 2 an interface reference, 3 a region and 4 the "Module Search"
  // item, each owned by the reference items until the next rebuild;
  // nullptr for any other kind.
  TExplorerReferenceItem* CreateTreeNodeItem(std::uint8_t kind, TClassKind value);
  // nullptr for nullptr; the module item for a module section or uses
  // clause node; else the node's item.
  TCodeItem* NodeItem(const TTreeNode* node) const;
  TCodeItem* SelectedTreeItem() const;
  // The (selected) node's item when it is a class item, else nullptr.
  TClassItem* NodeClass(const TTreeNode* node) const;
  TClassItem* SelectedClass() const;
  TMessagesItem* SelectedMessages() const;
  // The selected item when it is a container, else the module item.
  TCodeItem* CurrentContainer() const;
  // An ancestor reference whose first child carries a class: true and that
  // class's kind.
  [[nodiscard]] bool AncestorRefClassKind(const TTreeNode* node, TClassKind& kind) const;
  // The item's custom kind when it is ckCustom, else 0.
  static std::uint8_t CustomKindOf(const TCodeItem* item);
  TMessagesItem& DisplayErrors() const { return *displayErrors_; }
  TMessagesItem& LiveMetricsMessages() const { return *liveMetrics_; }
  // The category of the selected "Live Metrics" node or of a messages node
  // right below it; else empty.
  const String& SelectedMessageCategory() const { return selectedCategory_; }
  int ReferenceItemCount() const { return referenceItems_->Count(); }
  // True while a rebuild covers the tree.
  bool ContentsCovered() const { return contentsCover_ != nullptr; }

  // The tree rebuilt from the link's module around the class tree builder:
  // its state (expansion in dmHierarchy, top item, selection, horizontal
  // position, the metrics node) kept; the parse messages, the display
  // errors, Pascal's ancestor order hints and the "Live Metrics" node; the
  // default class selected when the tree had been empty. A failure still
  // releases the designer, ends the node update, removes the cover and
  // lowers both counters. Nothing while the contents are updating.
  void RebuildContents();
  // Selects item's node (made visible); false when it has none. A node the
  // explorer selects itself (here and in SelectNodeByName) is shown in the
  // members list but never located in the editor: the caret stays where
  // the user put it.
  [[nodiscard]] bool SelectItemNode(TCodeItem* item);
  // The first node whose item's generic name is name (the language's case
  // rule) and whose kind is in kinds; false when there is none.
  [[nodiscard]] bool SelectNodeByName(const String& name, TCodeItems kinds);
  // The first node whose text is caption (ignoring case) becomes the top
  // item; the selected node is made visible. Nothing for "".
  void SelectNodeByCaption(const String& caption);
  // False while the link has an edit open or the tree is empty. Else the
  // designer's root class when the designer is active; then, when no class
  // is selected, the first module type of kind class, else interface, else
  // record, else any class-like kind, else the first container below the
  // module. True.
  [[nodiscard]] bool SelectDefaultClassNode();
  // The selected node in the editor (see ExplorerContents.cpp).
  void LocateSelectedNode(bool focusEditor, bool includeModule, bool navigateReferences);
  // The class of the selected node shown in the editor (focus: the editor
  // takes the focus).
  void LocateSelectedClass(bool focus);
  void MakeNodeVisible(TTreeNode* node);
  // Selects node as the explorer's own choice (see SelectItemNode).
  void SelectNodeQuietly(TTreeNode* node);
  // The tree's handlers.
  void ContentsTreeChange(TTreeNode* node);
  void ContentsTreeClick();
  void ContentsTreeDblClicked();
  void ContentsTreeMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void ContentsTreeKeyDown(TWord& key, TShiftState shift);
  void ContentsTreeEditing(TTreeNode* node, bool& allowEdit);
  void ContentsTreeChangeEditText(TTreeNode* node, String& text);
  void ContentsTreeEdited(TTreeNode* node, String& text);
  void ContentsTreeCancelEdit();
  void SuppressEscapeKeyPress(char32_t& key);
  void SuppressEscapeKeyUp(TWord& key, TShiftState shift);
  // Enabled and visible state of the contents commands.
  void UpdateContentsActions();
  // Posts request about the node's item (see ExplorerForm.h); false when
  // there is none or nothing can be posted.
  [[nodiscard]] bool PostNodeRequest(TExplorerItemRequest request, const TTreeNode* node);
  // A posted request about a tree item (Rename, GotoAncestor, FocusTree).
  void RunItemRequest(TExplorerItemRequest request, TCodeItem* item, const String& text);
  // What the related classes popup and a drag start are asked for (the
  // navigation and drag and drop hook in here).
  std::function<void(TTreeNode* node)> OnRelatedClassesPopup;
  std::function<void(TTreeNode* node)> OnBeginContentsDrag;

 private:
  TTreeView& Tree() const;
  // The language whose rules names follow: the form's, else Pascal.
  TSourceLanguage* NamingLanguage() const;
  void AddAncestorOrderHints(TModuleItem& module, TMessagesItem& messages) const;
  void GotoAncestor(TClassItem* cls);
  TTreeNode* FindItemNode(const TCodeItem* item) const;

  TQoExplorerForm& form_;
  int contentsUpdateCount_ = 0;
  // The explorer, not the user, is selecting a node (SelectNodeQuietly).
  bool selectingNode_ = false;
  bool showRootLines_ = true;
  std::unique_ptr<TTreeViewContents> contents_;
  std::unique_ptr<TExplorerTreeState> treeState_;
  std::unique_ptr<TMessagesItem> displayErrors_;
  std::unique_ptr<TMessagesItem> liveMetrics_;
  std::unique_ptr<TExplorerReferenceItems> referenceItems_;
  String selectedCategory_;
  TControl* contentsCover_ = nullptr;
  std::weak_ptr<TModuleItem> shownModel_;
};

}  // namespace qor

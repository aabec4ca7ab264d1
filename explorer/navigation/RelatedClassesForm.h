// The related-classes popup: a borderless window over a tree of the groups
// and entries of TRelatedClasses (RelatedClasses.h), shown without being
// modal at a screen point and freed when it closes.
//
// The tree: one root node per group, its entries below, all expanded; the
// ancestor entry selected. "no related classes" is the empty tree's text.
// The client height is VisibleRows rows of kRelatedRowHeight plus 3.
//
// Picking: a click on the tree, or Enter or Space on it, locates the
// selected entry (TRelatedClasses::Locate) and closes the popup; on a group
// or an unresolved entry nothing happens (the key is not consumed). Esc
// closes without locating (the key is consumed), and so does leaving the
// tree (the popup loses the focus). Unresolved entries are drawn silver
// unless selected (UnresolvedNode tells them).
//
// Main thread only.
#pragma once

#include <memory>

#include "explorer/navigation/RelatedClasses.h"
#include "foundation/forms/FormEx.h"

namespace qor {

class TTreeNode;
class TTreeView;

inline constexpr int kRelatedRowHeight = 21;

class TQorRelatedClassesForm : public TFormEx {
 public:
  explicit TQorRelatedClassesForm(TComponent* owner);
  ~TQorRelatedClassesForm() override;

  // Fills the tree (see the header comment) and sets the height.
  void Fill(const TClassItem& classItem, const TModuleItem& module, const String& moduleFile,
            TModuleCache* cache = nullptr);
  TRelatedClasses& Related() { return *related_; }
  TTreeView* TreeView() const { return tree_; }
  // The entry of a type node; nullptr for a group node.
  const TRelatedEntry* EntryOf(const TTreeNode* node) const;
  bool UnresolvedNode(const TTreeNode* node) const;
  // The selected node's entry located, the popup closed: true; else false.
  bool Locate();

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  // Once: leaving the tree while it closes closes nothing more.
  void ClosePopup();

  TTreeView* tree_;
  std::unique_ptr<TRelatedClasses> related_;
  bool closing_ = false;
};

// Opens the popup for the class at point (screen coordinates); onLocate
// navigates to a picked type. The popup frees itself when it closes, or
// goes with its owner (which should outlive what onLocate refers to).
TQorRelatedClassesForm* ShowRelatedClasses(TComponent* owner, const TClassItem& classItem, const TModuleItem& module,
                                           const String& moduleFile, TPoint point, TRelatedLocateEvent onLocate);

}  // namespace qor

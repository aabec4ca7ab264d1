/*
 * Shows the groups of a TRelatedClasses object as a tree in a small popup window. Tree nodes hold
 * the addresses of entries owned by related_, so the nodes must be cleared before those entries
 * are replaced or destroyed; Fill and the destructor both keep that order. Mouse and keyboard
 * picks go through Locate, and each way of dismissing the popup ends in ClosePopup, which acts
 * once.
 */
#include "explorer/navigation/RelatedClassesForm.h"

#include "platform/ui/controls/Forms.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

// related_ exists from the start, so a caller can set OnLocate on it before the first Fill.
TQorRelatedClassesForm::TQorRelatedClassesForm(TComponent* owner)
    : TFormEx(owner), related_(std::make_unique<TRelatedClasses>()) {
  SetName(u"QorRelatedClassesForm");
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetClientWidth(250);
  SetClientHeight(kRelatedRowHeight);
  tree_ = PlaceControl<TTreeView>(this, u"TreeView", 0, 0, 250, kRelatedRowHeight);
  tree_->SetAlign(TAlign::alClient);
  tree_->SetReadOnly(true);
  tree_->SetTabStop(true);
  tree_->SetEmptyText(kNoRelatedClasses);
  tree_->OnClick = [this](TObject*) { (void)Locate(); };
  tree_->OnKeyPress = [this](TObject*, char32_t& key) {
    if (key == U'\r' || key == U' ') {
      // The key is consumed only when an entry was located.
      if (Locate()) key = 0;
    } else if (key == U'\x1b') {
      key = 0;
      ClosePopup();
    }
  };
  tree_->OnKillFocus = [this](TObject*, TWinControl*) { ClosePopup(); };
  SetActiveControl(tree_);
}

// The handlers come off first, so that clearing the tree cannot call back into a form being
// destroyed. related_ goes right after this body, before the base class is torn down.
TQorRelatedClassesForm::~TQorRelatedClassesForm() {
  // The tree refers to the entries: clear it while they live.
  tree_->OnKillFocus = nullptr;
  tree_->OnClick = nullptr;
  tree_->Items().Clear();
}

// Each call builds a new TRelatedClasses, since the cache is fixed at construction; the callback
// is carried over from the old one.
void TQorRelatedClassesForm::Fill(const TClassItem& classItem, const TModuleItem& module, const String& moduleFile,
                                  TModuleCache* cache) {
  TRelatedLocateEvent onLocate = std::move(related_->OnLocate);
  tree_->Items().Clear();
  related_ = std::make_unique<TRelatedClasses>(cache);
  related_->OnLocate = std::move(onLocate);
  related_->Fill(classItem, module, moduleFile);
  TTreeNode* selected = nullptr;
  for (const TRelatedGroup& group : related_->Groups()) {
    TTreeNode* groupNode = tree_->Items().AddObject(nullptr, group.Caption, 0);
    for (const TRelatedEntry& entry : group.Entries) {
      // The address stays valid only while the groups are unchanged. Group nodes store 0 instead,
      // which EntryOf turns into nullptr.
      TTreeNode* node = tree_->Items().AddChildObject(groupNode, entry.Name, reinterpret_cast<std::intptr_t>(&entry));
      if (!selected && group.Caption == kRelatedAncestor) selected = node;
    }
    groupNode->Expand(true);
  }
  if (selected) tree_->SetSelected(selected);
  // 6 rows give 6 * 21 + 3 = 129; an empty popup gives 24, and the limit of 16 rows gives 339.
  SetClientHeight(related_->VisibleRows() * kRelatedRowHeight + 3);
}

const TRelatedEntry* TQorRelatedClassesForm::EntryOf(const TTreeNode* node) const {
  return node ? reinterpret_cast<const TRelatedEntry*>(node->Data()) : nullptr;
}

bool TQorRelatedClassesForm::UnresolvedNode(const TTreeNode* node) const {
  const TRelatedEntry* entry = EntryOf(node);
  return entry && !entry->Resolved;
}

bool TQorRelatedClassesForm::Locate() {
  const TRelatedEntry* entry = EntryOf(tree_->Selected());
  if (!entry || !related_->Locate(*entry)) return false;
  ClosePopup();
  return true;
}

// The flag is set before Close, because closing takes the focus from the tree and its handler
// calls this method again.
void TQorRelatedClassesForm::ClosePopup() {
  if (closing_) return;
  closing_ = true;
  Close();
}

// Set after the base call, so that caFree overrides whatever action the base chose.
void TQorRelatedClassesForm::DoClose(TCloseAction& action) {
  TFormEx::DoClose(action);
  action = TCloseAction::caFree;
}

// The returned pointer is good only until the popup closes, which a mere loss of focus can cause.
TQorRelatedClassesForm* ShowRelatedClasses(TComponent* owner, const TClassItem& classItem, const TModuleItem& module,
                                           const String& moduleFile, TPoint point, TRelatedLocateEvent onLocate) {
  auto* form = CreateForm<TQorRelatedClassesForm>(owner);
  form->Related().OnLocate = std::move(onLocate);
  form->Fill(classItem, module, moduleFile);
  form->SetLeft(point.X);
  form->SetTop(point.Y);
  form->Show();
  return form;
}

}  // namespace qor

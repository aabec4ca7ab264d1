/*
 * Runs a modal dialog in which the user picks a code item from a tree of one module's types. The
 * caller sets SourceItem and MustDiffer and fills the tree with SetModule, then calls Execute and
 * reads GetTarget. Closing with OK passes through CloseQuery, which applies CheckSelectTarget and
 * blocks the close by letting its exception out.
 */
#include "explorer/navigation/SelectTarget.h"

#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/ExplorerTreeState.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

// Items are compared by address. The null test comes first, so a missing target is reported as
// such even when the source is null too.
void CheckSelectTarget(const TCodeItem* target, const TCodeItem* source, bool mustDiffer) {
  if (!target) throw EQoToolsException(kNoTargetSelected);
  if (mustDiffer && target == source) throw EQoToolsException(kTargetMustDiffer);
}

TQoSelectTargetForm::TQoSelectTargetForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QoSelectTargetForm");
  SetCaption(kCopyToCaption);
  SetBorderStyle(TFormBorderStyle::bsSizeable);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(360);
  tree_ = PlaceControl<TTreeView>(this, u"TreeView", 8, 8, 284, 308);
  tree_->SetReadOnly(true);
  // Keeps the chosen node visible while the focus is on a button.
  tree_->SetHideSelection(false);
  tree_->SetAnchors(akLeft | akTop | akRight | akBottom);
  tree_->SetTabStop(true);
  okBtn_ = PlaceControl<TButton>(this, u"OKBtn", 136, 326, 75, 25);
  okBtn_->SetCaption(u"OK");
  okBtn_->SetModalResult(mrOk);
  okBtn_->SetDefault(true);
  okBtn_->SetAnchors(akRight | akBottom);
  okBtn_->SetTabStop(true);
  cancelBtn_ = PlaceControl<TButton>(this, u"CancelBtn", 217, 326, 75, 25);
  cancelBtn_->SetCaption(u"Cancel");
  cancelBtn_->SetModalResult(mrCancel);
  cancelBtn_->SetCancel(true);
  cancelBtn_->SetAnchors(akRight | akBottom);
  cancelBtn_->SetTabStop(true);
  // Wraps the tree by reference, so the tree has to be created first.
  contents_ = std::make_unique<TTreeViewContents>(*tree_);
  SetActiveControl(tree_);
}

TQoSelectTargetForm::~TQoSelectTargetForm() = default;

void TQoSelectTargetForm::DoCreate() {
  // Restored bounds need poDesigned; with poScreenCenter the form would be centred again and lose
  // its saved position.
  if (FormStateStore().RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  TFormEx::DoCreate();
}

// Bounds are stored on every close, whether by OK or Cancel.
void TQoSelectTargetForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this);
  TFormEx::DoClose(action);
}

void TQoSelectTargetForm::DoShow() {
  TFormEx::DoShow();
  if (tree_->CanFocus()) {
    SetActiveControl(tree_);
  } else {
    SetActiveControl(okBtn_);
  }
}

// The scope guards run in reverse order: the designer is released first, then the tree update
// ends, also when the build throws. A null module just leaves the tree empty.
void TQoSelectTargetForm::SetModule(TModuleItem* module, TDesignerInterface* designer) {
  module_ = module;
  contents_->BeginUpdate();
  ScopeExit endUpdate([this] { contents_->EndUpdate(); });
  tree_->Items().Clear();
  if (!module) return;
  if (designer) designer->AttachDesigner();
  ScopeExit release([designer] {
    if (designer) designer->ReleaseDesigner();
  });
  TClassTreeBuilder builder(*contents_, nullptr, *module, designer);
  builder.Build(dmCodeOrder);
  if (TTreeNode* first = tree_->Items().GetFirstNode()) first->Expand(true);
  // With no node preselected, OK is refused until the user makes a choice.
  tree_->SetSelected(nullptr);
}

bool TQoSelectTargetForm::Execute() { return ShowModal() == mrOk; }

TCodeItem* TQoSelectTargetForm::GetTarget() const {
  TTreeNode* node = tree_->Selected();
  return node ? TContentsTree::NodeItem(node) : nullptr;
}

// The result is reset to mrNone before the check. If the check throws, mrNone remains and the
// modal loop goes on; if it passes, mrOk is put back for Execute to see. Any other result, such as
// Cancel, skips the check.
bool TQoSelectTargetForm::CloseQuery() {
  if (ModalResult() == mrOk) {
    // The dialog stays open unless the rule lets it close.
    SetModalResult(mrNone);
    CheckSelectTarget(GetTarget(), SourceItem, MustDiffer);
    SetModalResult(mrOk);
  }
  return TFormEx::CloseQuery();
}

}  // namespace qor

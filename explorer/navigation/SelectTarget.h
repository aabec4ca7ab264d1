// The select target dialog: the user picks the class, namespace or module
// into which selected members are copied ("Copy To") or moved ("Move To").
//
// SetModule fills the tree with the module's types exactly as the
// explorer's contents tree shows them in code order (TClassTreeBuilder, no
// reference nodes), with the designer attached while it builds (released
// on every path); the first root is expanded with all its descendants and
// nothing is selected.
//
// The close rule (CheckSelectTarget), run when the dialog closes with OK:
// without a selected item kNoTargetSelected, and, when the target must
// differ (moving), the source item itself kTargetMustDiffer. Either keeps
// the dialog open, its text shown; copying to the source is accepted.
//
// The bounds are kept in the form state store.
//
// Main thread only.
#pragma once

#include <memory>

#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TButton;
class TCodeItem;
class TDesignerInterface;
class TModuleItem;
class TTreeView;
class TTreeViewContents;

inline constexpr const Char* kNoTargetSelected = u"No target selected";
inline constexpr const Char* kTargetMustDiffer = u"Target should be different from source for this operation";
inline constexpr const Char* kCopyToCaption = u"Copy To";
inline constexpr const Char* kMoveToCaption = u"Move To";

// See the header comment; raises EQoToolsException.
void CheckSelectTarget(const TCodeItem* target, const TCodeItem* source, bool mustDiffer);

class TQoSelectTargetForm : public TFormEx {
 public:
  explicit TQoSelectTargetForm(TComponent* owner);
  ~TQoSelectTargetForm() override;

  void SetModule(TModuleItem* module, TDesignerInterface* designer = nullptr);
  // Shows the dialog modally; true when it closed with OK.
  [[nodiscard]] bool Execute();
  // The item of the selected node; nullptr without a selection.
  TCodeItem* GetTarget() const;

  // The container the members come from, and whether the target must be
  // another one (moving).
  TCodeItem* SourceItem = nullptr;
  bool MustDiffer = false;

  TTreeView* TreeView() const { return tree_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }

  bool CloseQuery() override;

 protected:
  void DoCreate() override;
  void DoClose(TCloseAction& action) override;
  void DoShow() override;

 private:
  TTreeView* tree_;
  TButton* okBtn_;
  TButton* cancelBtn_;
  std::unique_ptr<TTreeViewContents> contents_;
  TModuleItem* module_ = nullptr;
};

}  // namespace qor

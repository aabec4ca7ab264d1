// The "Dependency Analyzer" options dialog of a dependency project: a page
// tree on the left and three pages without tabs ("Project",
// "Directories / Conditionals", "Compiler switches"; panels of which the
// tree's selection shows one), OK and Cancel.
//
// The controls follow TDependencyOptionsState (DependencyOptions.h): the
// dialog loads the context into them, and OK stores them back (Cancel
// changes nothing). Check boxes are named "Switch_%s_Box" after their
// letter ("Switch_YD_Box" for "Definitions only"); the page of the last OK
// is selected the next time the dialog opens, while the library stays
// loaded.
//
// The browse buttons of the root and LDP files and the "..." buttons of the
// list edits need a file dialog and a list editor this system does not have
// yet: they say so and change nothing.
#pragma once

#include <map>
#include <vector>

#include "foundation/forms/FormEx.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tools/depends/DependencyOptions.h"

namespace qor {

inline constexpr const Char* kDependencyOptionsCaption = u"Dependency Analyzer";
inline constexpr const Char* kFileDialogNotAvailable = u"The file dialog is not available yet.";
inline constexpr const Char* kListEditorNotAvailable = u"The list editor is not available yet.";

class TDependencyOptionsForm : public TFormEx {
 public:
  explicit TDependencyOptionsForm(TComponent* owner);
  ~TDependencyOptionsForm() override;

  void LoadContext(const TProjectContext& context);
  void StoreContext(TProjectContext& context) const;
  // The state the controls hold.
  TDependencyOptionsState State() const;

  // The page shown (0 to 2).
  int ActivePageIndex() const { return activePage_; }
  TTreeView* PageTree() const { return tree_; }

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  TGroupBox* AddGroup(TWinControl* page, const Char* name, const Char* caption, const TRect& bounds);
  TEdit* AddEdit(TWinControl* page, const Char* name, const Char* label, int top, bool listButton);
  TCheckBox* AddBox(TWinControl* parent, const Char* letter, const Char* caption, int top);
  void VersionChanged();
  void ShowPage(int index);

  TTreeView* tree_ = nullptr;
  std::vector<TPanel*> pages_;
  int activePage_ = 0;
  std::map<String, TEdit*> edits_;
  std::map<Char, TCheckBox*> boxes_;
  TCheckBox* referenceBox_ = nullptr;
  TCheckBox* definitionsBox_ = nullptr;
  TComboBox* alignment_ = nullptr;
  TComboBox* enumSize_ = nullptr;
  TComboBox* version_ = nullptr;
};

// Shows the dialog on the context; true when OK stored the controls.
bool ExecuteDependencyOptions(TProjectContext& context);

}  // namespace qor

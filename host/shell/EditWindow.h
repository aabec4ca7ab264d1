// The IDE's edit window as a form of the widget layer, with the components
// an add-in looks for by name:
//
//   EditWindow (TEditWindow)
//     EditorLocalMenu   the editor's popup menu (TPopupMenu)
//     EditorPanel       a panel; its last child gives the page in front:
//       CodePanel       a panel above the editor, holding
//         SyncButton      a panel that can be clicked
//         SearchTextBox   a combo box
//         SearchDnButton  a button
//       Editor          the code editor (TEditControl), last on the code page
//       FormDesigner    the form designer (TEditorFormDesigner), a child and
//                       last only while the designer page is in front
//
// ShowPage switches the page (the host's page kind follows); the IDE's
// action "ViewToggleFormCommand" toggles it. The editor is the window's
// active control from the start, and the page that comes to the front takes
// the focus the other page had; the shell dispatches key bindings only while
// the Editor has the screen's focus. The editor's caret is the top
// view's cursor in pixels: one character width per visual column and one
// line height per row, counted from the view's top position.
//
// Toolbars. An add-in docks its toolbars on the window: docks (TToolbarDock)
// anywhere among its controls, toolbars in them or floating. Docks() finds
// them, Toolbars() the toolbars in the docks and the floating ones the
// window owns; DescribeToolbars prints the arrangement. MoveToolbar and
// ClickToolbarItem are the user's dragging and clicking.
//
// Main thread only; an application (Forms.h) must exist.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "host/core/Host.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor::host {

class TEditControl final : public TCustomControl {
  QOR_PERSISTENT_CLASS(TEditControl)

 public:
  TEditControl(TComponent* owner, std::weak_ptr<THost> host);
  // The font's line height and its external leading (none for the
  // layer's fonts).
  int TextHeight();
  int ExternalLeading() const { return 0; }
  int CharWidth();
  // The system caret in client coordinates; (0, 0) without a file.
  TPoint CaretPos();
  // CaretPos; false without a file.
  [[nodiscard]] bool GetCaretPos(TPoint& pos) override;

 private:
  std::weak_ptr<THost> host_;
};

class TEditorFormDesigner final : public TCustomControl {
  QOR_PERSISTENT_CLASS(TEditorFormDesigner)

 public:
  using TCustomControl::TCustomControl;
};

class TEditWindow final : public TForm {
  QOR_PERSISTENT_CLASS(TEditWindow)

 public:
  TEditWindow(TComponent* owner, std::shared_ptr<THost> host);

  TPopupMenu* EditorLocalMenu() const { return localMenu_; }
  TPanel* EditorPanel() const { return editorPanel_; }
  TPanel* CodePanel() const { return codePanel_; }
  TEditControl* Editor() const { return editor_; }
  TEditorFormDesigner* FormDesigner() const { return designer_; }
  TPanel* SyncButton() const { return syncButton_; }
  TComboBox* SearchTextBox() const { return searchBox_; }
  TButton* SearchDnButton() const { return searchButton_; }

  // From the class of EditorPanel's last child.
  THost::TPageKind PageKind() const;
  void ShowPage(THost::TPageKind kind);
  void TogglePage();

  // In the order of the window's controls, depth first.
  std::vector<TToolbarDock*> Docks() const;
  std::vector<TToolbar*> Toolbars() const;
  TToolbar* FindToolbar(StringView name) const;
  TToolbarDock* FindDock(StringView name) const;
  // Docks the toolbar in the dock (nullptr: floats it) at row and position
  // (-1: unchanged); false with why in error when the toolbar or dock
  // refuses.
  [[nodiscard]] bool MoveToolbar(TToolbar& toolbar, TToolbarDock* dock, int row, int pos, String& error);
  // The shown item of that name or caption (without accelerator marks,
  // ignoring case), clicked; false with why in error.
  [[nodiscard]] bool ClickToolbarItem(TToolbar& toolbar, StringView item, String& error);
  // "DOCK top|bottom|left|right in PARENT [hidden]" lines, each followed by
  // its toolbars ("  BAR \"caption\" row R pos P: items"), then the
  // floating toolbars ("BAR floating: items").
  std::string DescribeToolbars() const;

 private:
  // A component the window owns, named, in parent when there is one.
  template <class T>
  T* Named(const char16_t* name, TWinControl* parent = nullptr) {
    T* component = new T(this);
    component->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>) {
      if (parent) component->SetParent(parent);
    }
    return component;
  }

  std::weak_ptr<THost> host_;
  TPopupMenu* localMenu_ = nullptr;
  TPanel* editorPanel_ = nullptr;
  TPanel* codePanel_ = nullptr;
  TEditControl* editor_ = nullptr;
  TEditorFormDesigner* designer_ = nullptr;
  TPanel* syncButton_ = nullptr;
  TComboBox* searchBox_ = nullptr;
  TButton* searchButton_ = nullptr;
};

}  // namespace qor::host

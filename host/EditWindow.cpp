/*
 * Builds the edit window's tree of controls and switches it between the code editor and the form
 * designer. The window stores no page of its own: the designer is in front exactly when it is the
 * last control of the editor panel, so ShowPage changes the page by setting the designer's parent
 * and then reports it to the host.
 */
#include "host/EditWindow.h"

#include "host/EditView.h"

namespace qor::host {

TEditControl::TEditControl(TComponent* owner, std::weak_ptr<THost> host)
    : TCustomControl(owner), host_(std::move(host)) {}

int TEditControl::TextHeight() { return Canvas().TextHeight(u"Wg"); }

int TEditControl::CharWidth() { return Canvas().TextWidth(u"W"); }

TPoint TEditControl::CaretPos() {
  const auto host = host_.lock();
  const auto buffer = host ? host->TopBuffer() : nullptr;
  const auto view = buffer ? buffer->GetTopView() : nullptr;
  if (!view) return {};
  const TOTAEditPos cursor = view->GetCursorPos();
  const TOTAEditPos top = view->GetTopPos();
  return {(cursor.Col - top.Col) * CharWidth(), (cursor.Line - top.Line) * TextHeight()};
}

TEditWindow::TEditWindow(TComponent* owner, std::shared_ptr<THost> host) : TForm(owner), host_(host) {
  SetName(u"EditWindow_0");
  localMenu_ = Named<TPopupMenu>(u"EditorLocalMenu");
  editorPanel_ = Named<TPanel>(u"EditorPanel", this);
  codePanel_ = Named<TPanel>(u"CodePanel", editorPanel_);
  syncButton_ = Named<TPanel>(u"SyncButton", codePanel_);
  searchBox_ = Named<TComboBox>(u"SearchTextBox", codePanel_);
  searchButton_ = Named<TButton>(u"SearchDnButton", codePanel_);
  editor_ = new TEditControl(this, host);
  editor_->SetName(u"Editor");
  editor_->SetParent(editorPanel_);
  designer_ = Named<TEditorFormDesigner>(u"FormDesigner");
  SetActiveControl(editor_);
  if (host) host->SetPageKind(THost::TPageKind::Code);
}

THost::TPageKind TEditWindow::PageKind() const {
  const int count = editorPanel_->ControlCount();
  if (count > 0 && editorPanel_->Controls(count - 1) == designer_) return THost::TPageKind::Designer;
  return THost::TPageKind::Code;
}

void TEditWindow::ShowPage(THost::TPageKind kind) {
  // Read before the designer's parent changes, since that can take the focus away from it.
  const bool focused = FocusedControl() == editor_ || FocusedControl() == designer_;
  if (kind == THost::TPageKind::Designer) {
    designer_->SetParent(editorPanel_);
  } else {
    designer_->SetParent(nullptr);
  }
  // The page in front takes the focus the other one had.
  TWinControl* front = kind == THost::TPageKind::Designer ? static_cast<TWinControl*>(designer_) : editor_;
  if (focused && front->CanFocus()) FocusControl(front);
  if (const auto host = host_.lock()) host->SetPageKind(kind);
}

void TEditWindow::TogglePage() {
  ShowPage(PageKind() == THost::TPageKind::Code ? THost::TPageKind::Designer : THost::TPageKind::Code);
}

}  // namespace qor::host

/*
 * Builds the simulated IDE's edit window and answers questions about its caret, its page and its
 * toolbars. Which page is in front is not stored: ShowPage attaches the designer to the editor
 * panel or detaches it, PageKind reads the answer back from the panel's last child, and the host
 * is told the result. Docks and toolbars are searched for again on each call, so nothing has to be
 * kept in step when an add-in adds, moves or frees one. The host is held weakly, and the members
 * that lock it do without it once it is gone.
 */
#include "host/shell/EditWindow.h"

#include "host/core/EditView.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor::host {

TEditControl::TEditControl(TComponent* owner, std::weak_ptr<THost> host)
    : TCustomControl(owner), host_(std::move(host)) {}

int TEditControl::TextHeight() { return Canvas().TextHeight(u"Wg"); }

// CaretPos multiplies by this one width, so its result fits a font whose characters are all as
// wide as W.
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

// Tests for a view itself, because the (0, 0) that CaretPos gives without one is also the answer
// for a cursor at the view's top position. pos stays untouched when the result is false.
bool TEditControl::GetCaretPos(TPoint& pos) {
  const auto host = host_.lock();
  const auto buffer = host ? host->TopBuffer() : nullptr;
  if (!buffer || !buffer->GetTopView()) return false;
  pos = CaretPos();
  return true;
}

TEditWindow::TEditWindow(TComponent* owner, std::shared_ptr<THost> host) : TForm(owner), host_(host) {
  SetName(u"EditWindow_0");
  localMenu_ = Named<TPopupMenu>(u"EditorLocalMenu");
  editorPanel_ = Named<TPanel>(u"EditorPanel", this);
  codePanel_ = Named<TPanel>(u"CodePanel", editorPanel_);
  syncButton_ = Named<TPanel>(u"SyncButton", codePanel_);
  searchBox_ = Named<TComboBox>(u"SearchTextBox", codePanel_);
  searchButton_ = Named<TButton>(u"SearchDnButton", codePanel_);
  // Goes into the panel after CodePanel, which makes it the last child while the code page is in
  // front.
  editor_ = new TEditControl(this, host);
  editor_->SetName(u"Editor");
  editor_->SetParent(editorPanel_);
  // Gets no parent here, so PageKind answers Code from the start, while the window already owns it
  // as a component.
  designer_ = Named<TEditorFormDesigner>(u"FormDesigner");
  SetActiveControl(editor_);
  if (host) host->SetPageKind(THost::TPageKind::Code);
}

// Compares with this window's own designer: children CodePanel, Editor, FormDesigner give
// Designer, and CodePanel, Editor give Code. An empty panel, or one whose last child is some other
// control, counts as Code.
THost::TPageKind TEditWindow::PageKind() const {
  const int count = editorPanel_->ControlCount();
  if (count > 0 && editorPanel_->Controls(count - 1) == designer_) return THost::TPageKind::Designer;
  return THost::TPageKind::Code;
}

void TEditWindow::ShowPage(THost::TPageKind kind) {
  // Read before the designer changes its parent, since a control that leaves the window can lose
  // the focus on the way.
  const bool focused = FocusedControl() == editor_ || FocusedControl() == designer_;
  if (kind == THost::TPageKind::Designer) {
    designer_->SetParent(editorPanel_);
  } else {
    designer_->SetParent(nullptr);
  }
  // The page in front takes the focus the other one had.
  TWinControl* front = kind == THost::TPageKind::Designer ? static_cast<TWinControl*>(designer_) : editor_;
  // The focus moves only if one of the two pages had it; a switch made while the search box is
  // focused leaves it there.
  if (focused && front->CanFocus()) FocusControl(front);
  if (const auto host = host_.lock()) host->SetPageKind(kind);
}

void TEditWindow::TogglePage() {
  ShowPage(PageKind() == THost::TPageKind::Code ? THost::TPageKind::Designer : THost::TPageKind::Code);
}

}  // namespace qor::host

namespace qor::host {

namespace {

// Adds a dock before it descends into the dock's own children, so docks nested in docks or panels
// come out too, parents first.
void CollectDocks(const TWinControl& parent, std::vector<TToolbarDock*>& docks) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (auto* dock = dynamic_cast<TToolbarDock*>(control)) docks.push_back(dock);
    if (auto* container = dynamic_cast<TWinControl*>(control)) CollectDocks(*container, docks);
  }
}

const char* PositionName(TDockPosition position) {
  switch (position) {
    case TDockPosition::dpTop: return "top";
    case TDockPosition::dpBottom: return "bottom";
    case TDockPosition::dpLeft: return "left";
    case TDockPosition::dpRight: return "right";
  }
  // Reached only by a value outside the enumeration; the function must return something there as
  // well.
  return "";
}

// The blank before the first item belongs to the list, as in " Cut, |, Paste", so a toolbar that
// shows nothing ends its line right at the caller's colon.
std::string ItemList(const TToolbar& toolbar) {
  std::string out;
  for (const TMenuItem* item : toolbar.ShownItems()) {
    out += out.empty() ? " " : ", ";
    out += item->IsLine() ? std::string("|") : ToUtf8(item->Name().empty() ? item->Caption() : item->Name());
  }
  return out;
}

}  // namespace

std::vector<TToolbarDock*> TEditWindow::Docks() const {
  std::vector<TToolbarDock*> docks;
  CollectDocks(*this, docks);
  return docks;
}

std::vector<TToolbar*> TEditWindow::Toolbars() const {
  std::vector<TToolbar*> toolbars;
  for (const TToolbarDock* dock : Docks()) {
    for (TToolbar* toolbar : dock->Toolbars()) toolbars.push_back(toolbar);
  }
  // Floating toolbars sit in no dock, so they are looked up among the components the window owns.
  // The test for Floating keeps an owned but docked toolbar from being listed twice.
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* toolbar = dynamic_cast<TToolbar*>(Components(i));
    if (toolbar && toolbar->Floating()) toolbars.push_back(toolbar);
  }
  return toolbars;
}

TToolbar* TEditWindow::FindToolbar(StringView name) const {
  for (TToolbar* toolbar : Toolbars()) {
    if (SameText(toolbar->Name(), name)) return toolbar;
  }
  return nullptr;
}

TToolbarDock* TEditWindow::FindDock(StringView name) const {
  for (TToolbarDock* dock : Docks()) {
    if (SameText(dock->Name(), name)) return dock;
  }
  return nullptr;
}

// The dock is changed first because that is the part that can be refused; row and position are set
// only once it succeeded. Only EInvalidOperation becomes a false result, other exceptions reach
// the caller.
bool TEditWindow::MoveToolbar(TToolbar& toolbar, TToolbarDock* dock, int row, int pos, String& error) {
  try {
    if (dock) {
      toolbar.SetCurrentDock(dock);
    } else {
      toolbar.SetFloating(true);
    }
  } catch (const EInvalidOperation& e) {
    error = e.Message();
    return false;
  }
  if (row >= 0) toolbar.SetDockRow(row);
  if (pos >= 0) toolbar.SetDockPos(pos);
  return true;
}

bool TEditWindow::ClickToolbarItem(TToolbar& toolbar, StringView name, String& error) {
  TMenuItem* item = toolbar.FindItem(name);
  // The toolbar's item tree is asked when the toolbar's own lookup finds nothing; either way the
  // item must be shown and enabled to be clicked.
  if (!item) item = toolbar.Items().Find(name);
  if (!item || !item->Shown()) {
    error = u"the toolbar shows no item " + String(name);
    return false;
  }
  if (!item->Enabled()) {
    error = u"the item is disabled";
    return false;
  }
  toolbar.ClickItem(item);
  return true;
}

std::string TEditWindow::DescribeToolbars() const {
  std::string out;
  for (const TToolbarDock* dock : Docks()) {
    out += ToUtf8(dock->Name()) + " " + PositionName(dock->Position());
    if (dock->Parent()) out += " in " + ToUtf8(dock->Parent()->Name());
    if (!dock->Visible()) out += " hidden";
    out += "\n";
    for (const TToolbar* toolbar : dock->Toolbars()) {
      out += "  " + ToUtf8(toolbar->Name()) + " \"" + ToUtf8(toolbar->Caption()) + "\" row " +
             std::to_string(toolbar->DockRow()) + " pos " + std::to_string(toolbar->DockPos()) + ":" +
             ItemList(*toolbar) + "\n";
    }
  }
  // The loop above goes from dock to dock and so cannot meet floating toolbars; here the docked
  // ones are passed over instead.
  for (const TToolbar* toolbar : Toolbars()) {
    if (toolbar->Floating()) out += ToUtf8(toolbar->Name()) + " floating:" + ItemList(*toolbar) + "\n";
  }
  return out;
}

}  // namespace qor::host

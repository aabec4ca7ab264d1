/*
 * Arranges the explorer's panes and carries their extents and closed states to and from the values
 * the host stores. The current layout number picks the active splitter and whether height or width
 * counts, so the split and closed-state methods all depend on it. On load the layout is switched
 * first, which resets the contents pane to a third of the form; the stored split therefore waits
 * and is written by a later call. Resizing the form only clamps the pane, and not while resizing
 * is suspended or the form is hidden.
 */
#include "explorerform/ExplorerPanes.h"

#include <algorithm>

#include "explorerform/ExplorerControls.h"
#include "explorerform/ExplorerForm.h"
#include "ide/settings/RavonOptions.h"

namespace qor {

namespace {

// A control counts as visible only when its parents are too, up to the root. A null control gives
// true, as the loop does not run.
bool IsVisibleChain(const TControl* control) {
  for (; control != nullptr; control = control->Parent()) {
    if (!control->Visible()) return false;
  }
  return true;
}

}  // namespace

int ClampSplitExtent(int client, int current, int minSize, int splitter) {
  if (client <= minSize) return current;
  // With client 300, minSize 50 and splitter 6 the extent stays within 50 to 244, so a current 280
  // becomes 244. The upper limit leaves the other pane its own minSize.
  if (2 * minSize + splitter <= client) return std::min(std::max(current, minSize), client - minSize - splitter);
  // Two minimum panes do not fit here, so the room is halved: client 90, minSize 50 and splitter 6
  // give 42.
  return std::max(1, (client - splitter) / 2);
}

// ---- the host's operations --------------------------------------------------------------

void TExplorerPanes::SetResizeSuspended(bool value) {
  // Suspensions are not counted: the first false ends them, however often true was set. Ending
  // runs FormResize once to make up for the resizes skipped meanwhile.
  if (value == resizeSuspended_) return;
  resizeSuspended_ = value;
  if (!value) FormResize();
}

void TExplorerPanes::ApplyPendingSplit() {
  // The value is cleared before it is used, so a second call passes 0 and SetSplit leaves the pane
  // as the user has it.
  const int split = pendingSplit_;
  pendingSplit_ = 0;
  SetSplit(split);
}

void TExplorerPanes::EnsureContentsVisible() {
  const TExplorerControls& c = form_.Controls();
  if (ContentsClosed() || c.ContentsPnl->Showing()) return;
  if (!c.ContentsPnl->Visible()) {
    c.ContentsPnl->Show();
    return;
  }
  // The pane is marked visible yet not showing, so it is hidden first to make Show a real change.
  c.ContentsPnl->Hide();
  c.ContentsPnl->Show();
  c.ExplorerPnl->Realign();
}

void TExplorerPanes::LoadDesktopState(const TExplorerDesktopValues& values) {
  // The layout comes first because SetContentsClosed acts on the splitter of the current layout. A
  // stored number other than 1 is taken as 0.
  ApplyLayout(values.Layout == 1 ? 1 : 0);
  pendingSplit_ = values.Split > 0 ? values.Split : 0;
  SetContentsClosed(values.ContentsClosed);
}

TExplorerDesktopValues TExplorerPanes::SaveDesktopState() const {
  TExplorerDesktopValues values;
  values.Layout = layout_;
  values.Split = Split();
  values.ContentsClosed = ContentsClosed();
  return values;
}

// ---- published values ---------------------------------------------------------------------

bool TExplorerPanes::DocPaneClosed() const {
  // A hidden shutter reads as not closed, although UpdateDocPane closes it when hiding it.
  const TQoShutter* shutter = form_.Controls().DocShutter;
  return shutter->Visible() && shutter->GetClosed();
}

void TExplorerPanes::SetDocPaneClosed(bool value) {
  TQoShutter* shutter = form_.Controls().DocShutter;
  if (shutter->Visible()) shutter->SetClosed(value);
}

int TExplorerPanes::DocSplit() const { return form_.Controls().DocPanel->Height(); }

void TExplorerPanes::SetDocSplit(int value) {
  if (value > 0) form_.Controls().DocPanel->SetHeight(value);
}

TQoShutter* TExplorerPanes::ActiveSplitter() const {
  return layout_ == 0 ? form_.Controls().VSplitter : form_.Controls().HSplitter;
}

int TExplorerPanes::Split() const {
  const TPanel* contents = form_.Controls().ContentsPnl;
  return layout_ == 0 ? contents->Height() : contents->Width();
}

void TExplorerPanes::SetSplit(int value) {
  if (value == 0) return;
  TPanel* contents = form_.Controls().ContentsPnl;
  if (layout_ == 0) {
    contents->SetHeight(value);
  } else {
    contents->SetWidth(value);
  }
}

bool TExplorerPanes::ContentsClosed() const { return ActiveSplitter()->GetClosed(); }

void TExplorerPanes::SetContentsClosed(bool value) { ActiveSplitter()->SetClosed(value); }

TActionList* TExplorerPanes::GetDocActionList() const {
  const TExplorerDocPane* pane = form_.Controls().DocPane;
  return pane != nullptr ? pane->Actions() : nullptr;
}

// ---- options ------------------------------------------------------------------------------

void TExplorerPanes::UpdateToolbars() {
  const TOptionSet visible = RavonOptions().GetVisibleToolbars();
  const auto& toolbars = form_.Controls().Toolbars;
  // Bit i belongs to the toolbar at index i, so 5 shows toolbars 0 and 2. Null entries keep their
  // place and are skipped.
  for (size_t i = 0; i < toolbars.size(); ++i) {
    if (toolbars[i] != nullptr) toolbars[i]->SetVisible(((visible >> i) & 1) != 0);
  }
}

// ---- layout ------------------------------------------------------------------------------------

void TExplorerPanes::ApplyLayout(int layout) {
  if (layout == layout_) return;
  const TExplorerControls& c = form_.Controls();
  // Set before the panes are touched, since Split, ActiveSplitter and ClampSplit below read it.
  layout_ = layout;
  c.DetailsPnl->SetAlign(TAlign::alNone);
  if (layout == 0) {
    c.ContentsPnl->SetAlign(TAlign::alTop);
    c.ContentsPnl->SetHeight(form_.ClientHeight() / 3);
    c.HSplitter->Hide();
    // The splitter is put past the pane's lower edge: at client height 600 and pane top 0 the pane
    // gets 200 and the splitter starts at 204.
    c.VSplitter->SetTop(c.ContentsPnl->Top() + c.ContentsPnl->Height() + 4);
    c.VSplitter->Show();
  } else {
    c.ContentsPnl->SetAlign(TAlign::alLeft);
    c.ContentsPnl->SetWidth(form_.ClientWidth() / 3);
    c.VSplitter->Hide();
    c.HSplitter->SetLeft(c.ContentsPnl->Left() + c.ContentsPnl->Width() + 4);
    c.HSplitter->Show();
  }
  // The details pane takes the remaining room last, once the contents pane and splitter have their
  // places.
  c.DetailsPnl->SetAlign(TAlign::alClient);
  c.ExplorerPnl->Realign();
  if (TCustomAction* action = form_.FindAction(u"LayoutAction")) action->SetImageIndex(layout);
  UpdateToolbars();
  ClampSplit();
  RavonOptions().SetLayout(layout);
}

void TExplorerPanes::ClampSplit() {
  const TQoShutter* splitter = ActiveSplitter();
  const int client = layout_ == 0 ? form_.ClientHeight() : form_.ClientWidth();
  const int current = Split();
  const int extent = ClampSplitExtent(client, current, splitter->MinSize(), splitter->Extent());
  if (extent != current) SetSplit(extent);
}

void TExplorerPanes::FormResize() {
  // Also while the parts are made (no splitter yet).
  if (resizeSuspended_ || form_.Controls().VSplitter == nullptr || !IsVisibleChain(&form_) || form_.Width() == 0) {
    return;
  }
  ClampSplit();
}

void TExplorerPanes::PrepareLocationPanel() {
  const TExplorerControls& c = form_.Controls();
  locationHint_ = c.LocationLbl->Hint();
  c.ModuleLbl->SetCaption(String());
  c.LocationLbl->SetCaption(String());
  c.LocationLbl->SetParentFont(true);
}

void TExplorerPanes::UpdateLocationPanel() {
  const TExplorerControls& c = form_.Controls();
  const TOptionSet display = RavonOptions().ClassesDisplayOptions();
  c.LocationPnl->SetParentFont(true);
  c.LocationPnl->SetFontStyle(((display >> cdDefaultFont) & 1) != 0 ? 0 : fsBold);
  const bool showModule = ((display >> cdShowModuleName) & 1) != 0;
  const bool showLocation = ((display >> cdShowLocation) & 1) != 0;
  c.ModuleLbl->SetVisible(showModule);
  c.ModuleLbl->SetBounds(2, 2, c.ModuleLbl->Width(), c.ModuleLbl->Height());
  c.LocationLbl->SetVisible(showLocation);
  // The location label moves up to 2 when the module label is hidden; under a module label 13 high
  // it starts at 15.
  const int top = showModule ? c.ModuleLbl->Top() + c.ModuleLbl->Height() : 2;
  c.LocationLbl->SetBounds(2, top, c.LocationLbl->Width(), c.LocationLbl->Height());
  const bool visible = showModule || showLocation;
  if (visible && !c.LocationPnl->Visible()) c.LocationPnl->SetTop(0);
  c.LocationPnl->SetVisible(visible);
  if (visible) c.LocationPnl->SetHeight(top + c.LocationLbl->Height() + 2);
}

void TExplorerPanes::UpdateDocPane() {
  TQoShutter* shutter = form_.Controls().DocShutter;
  const bool show = DocumentationOptions().ShowDocPane();
  // The closed state is written only when the option changes the visibility, so a pane the user
  // closed stays closed on other calls.
  if (shutter->Visible() != show) {
    shutter->SetVisible(show);
    shutter->SetClosed(!show);
  }
  UpdateDocTracking();
}

void TExplorerPanes::UpdateDocTracking() {
  const TExplorerControls& c = form_.Controls();
  if (c.DocPane == nullptr) return;
  c.DocPane->SetTracking(form_.Visible() && DocumentationOptions().ShowDocPane() && !c.DocShutter->GetClosed());
}

}  // namespace qor

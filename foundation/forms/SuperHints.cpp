/*
 * Shows hints that begin with '@' as a bold title above a wrapped body. Install hooks the
 * application's OnShowHint, and the handler there picks the rich window and passes the control
 * along as the hint's data. CalcHintRect fetches the text through the virtual GetHintSource,
 * splits it and stores title and body, which Paint then draws, so measuring has to come before
 * painting. One global handler record holds the hooked application, its earlier handler and the
 * choice of window class.
 */
#include "foundation/forms/SuperHints.h"

#include <algorithm>
#include <memory>

#include "foundation/core/QoStrUtils.h"
#include "foundation/forms/ShortCutText.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {
namespace {

// Tabs to the next multiple of 8 columns, as the text drawing expands them.
String ExpandTabs(const String& text) {
  // A tab always adds at least one space: "ab" and a tab gives six, so the next character stands
  // at column 8, and a tab at column 8 gives eight more. Either line-break character starts the
  // count again.
  String result;
  int column = 0;
  for (Char c : text) {
    if (c == u'\t') {
      do {
        result += u' ';
        ++column;
      } while (column % 8 != 0);
    } else {
      result += c;
      column = c == u'\n' || c == u'\r' ? 0 : column + 1;
    }
  }
  return result;
}

}  // namespace

TSuperHintText SplitSuperHint(StringView source, TShortCut shortCut, bool showShortCuts) {
  String text = UnescapeLineBreaks(source);
  if (!text.empty() && text[0] == u'@') text.erase(0, 1);
  TSuperHintText result;
  // Only the first bar splits; later ones stay in the body. "@Show|Show Files" gives title "Show"
  // and body "Show Files", and a text without a bar is all title.
  const size_t bar = text.find(u'|');
  if (bar == String::npos) {
    result.title = text;
  } else {
    result.title = text.substr(0, bar);
    result.body = text.substr(bar + 1);
  }
  if (shortCut != scNone && showShortCuts)
    result.title = Format(u"%s (%s)", {result.title, ShortCutToTextEx(shortCut)});
  return result;
}

TQoSuperHintWindow::TQoSuperHintWindow(TComponent* owner) : THintWindow(owner) {
  TFont font = Font();
  font.Name = u"Tahoma";
  font.Size = 8;
  SetFont(font);
}

// Answers true even when the Hint is empty. A null object fails both casts and gives false, and a
// control whose action is missing or no TCustomAction has no shortcut.
bool TQoSuperHintWindow::GetHintSource(TObject* data, String& text, TShortCut& shortCut) {
  if (auto* item = dynamic_cast<TMenuItem*>(data)) {
    text = item->Hint();
    shortCut = item->ShortCut();
    return true;
  }
  if (auto* control = dynamic_cast<TControl*>(data)) {
    text = control->Hint();
    auto* action = dynamic_cast<TCustomAction*>(control->Action());
    shortCut = action ? action->ShortCut() : scNone;
    return true;
  }
  return false;
}

namespace {

// Whether the rich window of the kind takes control: the plain one refuses
// the toolbar kit's toolbars and popup windows, the toolbar one takes all.
bool SuperHintAccepts(const TControl* control, bool toolbars) {
  // A null control passes too, since both casts then give null. The handler calls this function
  // directly because it decides before a window exists.
  if (toolbars) return true;
  return dynamic_cast<const TToolbar*>(control) == nullptr && dynamic_cast<const TTBPopupWindow*>(control) == nullptr;
}

std::unique_ptr<THintWindow> NewSuperHintWindow(bool toolbars) {
  if (toolbars) return std::make_unique<TTBSuperHintWindow>(nullptr);
  return std::make_unique<TQoSuperHintWindow>(nullptr);
}

}  // namespace

bool TQoSuperHintWindow::AcceptsControl(const TControl* control) const { return SuperHintAccepts(control, false); }

TRect TQoSuperHintWindow::CalcHintRect(int maxWidth, const String& hint, TObject* data) {
  String source;
  TShortCut shortCut = scNone;
  if (GetHintSource(data, source, shortCut)) {
    // The hint argument is ignored once there is a source. Without an application, shortcuts are
    // named.
    const TApplication* app = Application();
    const TSuperHintText split = SplitSuperHint(source, shortCut, app == nullptr || app->HintShortCuts());
    title_ = split.title;
    body_ = split.body;
  } else {
    title_.clear();
    body_ = hint;
  }
  TCanvas& canvas = Canvas();
  const TRect bodyRect = canvas.MeasureWrapped(ExpandTabs(body_), maxWidth);
  int width = bodyRect.Width();
  int height = bodyRect.Height();
  if (!title_.empty()) {
    // Bold text can measure differently, so the title is measured in the style Paint uses; the
    // window font's style is then put back for the body.
    canvas.Font.Style = fsBold;
    const TRect titleRect = canvas.MeasureWrapped(ExpandTabs(title_), maxWidth);
    canvas.Font.Style = Font().Style;
    height += titleRect.Height() + 8;
    width = std::max(width, titleRect.Width());
  }
  // A body of 100 by 26 with a title of 60 by 13 gives 100 + 22 = 122 wide and 26 + 13 + 8 + 18 =
  // 65 high.
  return TRect{0, 0, width + 22, height + 18};
}

void TQoSuperHintWindow::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Brush.Color = Color();
  canvas.FillRect(ClientRect());
  // For a window of 122 by 65 this runs from (10, 10) to (116, 59): 106 by 49, enough for the 100
  // by 47 that CalcHintRect measured.
  const TRect area{2 + 8, 2 + 8, Width() + 2 - 8, Height() + 2 - 8};
  int y = area.Top;
  if (!title_.empty()) {
    canvas.Font.Style = fsBold;
    for (const String& line : canvas.WrapLines(ExpandTabs(title_), area.Width())) {
      canvas.TextOut(area.Left, y, line);
      y += TCanvas::kLineHeight;
    }
    canvas.Font.Style = Font().Style;
    // The same 8 pixels CalcHintRect adds for a title; change both together.
    y += 8;
  }
  for (const String& line : canvas.WrapLines(ExpandTabs(body_), area.Width())) {
    canvas.TextOut(area.Left, y, line);
    y += TCanvas::kLineHeight;
  }
}

bool TTBSuperHintWindow::GetHintSource(TObject* data, String& text, TShortCut& shortCut) {
  if (auto* toolbar = dynamic_cast<TToolbar*>(data)) {
    const TApplication* app = Application();
    const TPoint at = app ? app->LastHintInfo().CursorPos : TPoint{};
    TMenuItem* item = toolbar->ItemAt(at.X, at.Y);
    // No item under the mouse means no source, not the toolbar's own Hint; CalcHintRect then shows
    // the plain hint text without a title.
    if (!item) return false;
    text = item->Hint();
    shortCut = item->ShortCut();
    return true;
  }
  if (auto* popup = dynamic_cast<TTBPopupWindow*>(data)) {
    const TMenuItem* item = popup->Selected();
    if (!item) return false;
    text = item->Hint();
    shortCut = item->ShortCut();
    return true;
  }
  // Anything else, such as an ordinary control or a menu item, is read as in the plain rich
  // window.
  return TQoSuperHintWindow::GetHintSource(data, text, shortCut);
}

bool TTBSuperHintWindow::AcceptsControl(const TControl* control) const { return SuperHintAccepts(control, true); }

void TTBSuperHintWindow::ActivateHint(const TRect& rect, const String& hint, TObject* data) {
  if (dynamic_cast<TTBPopupWindow*>(data)) {
    const TApplication* app = Application();
    SetParentWindow(app ? app->MainForm() : nullptr);
  }
  TQoSuperHintWindow::ActivateHint(rect, hint, data);
}

namespace {

// The process-wide handler: which application it serves, the handler it
// runs first, and the rich window class.
struct TSuperHintHandler {
  TApplication* app = nullptr;
  TShowHintEvent previous;
  bool toolbars = false;

  void ShowHint(String& hintStr, bool& canShow, THintInfo& info) {
    // The earlier handler runs first, so the tests below see its changes: it can veto the hint, or
    // add or remove the leading '@'.
    if (previous) previous(hintStr, canShow, info);
    if (!canShow || hintStr.empty() || hintStr[0] != u'@') return;
    if (!SuperHintAccepts(info.HintControl, toolbars)) return;
    hintStr.erase(0, 1);
    info.HideTimeout = kSuperHintHideTimeout;
    // The window gets the control itself and reads the text from it again, so the '@' erased here
    // is dropped a second time in SplitSuperHint.
    info.HintData = info.HintControl;
    // The flag is captured by value, so the factory keeps its choice even if g_handler is reset
    // before it is called.
    info.HintWindowClass = [withToolbars = toolbars] { return NewSuperHintWindow(withToolbars); };
  }
};

TSuperHintHandler g_handler;

void Install(bool toolbars) {
  TApplication* app = Application();
  if (!app) return;
  // Hooks each application only once in a row. Hooking again would store this very lambda as
  // previous, and ShowHint would call itself without end. The record is cleared first so that the
  // toolbar flag of another application does not carry over.
  if (g_handler.app != app) {
    g_handler = TSuperHintHandler{};
    g_handler.app = app;
    g_handler.previous = std::move(app->OnShowHint);
    app->OnShowHint = [](String& hintStr, bool& canShow, THintInfo& info) {
      g_handler.ShowHint(hintStr, canShow, info);
    };
  }
  // The flag is only ever switched on here: InstallSuperHints after InstallToolbarSuperHints
  // leaves toolbars taking part.
  g_handler.toolbars = g_handler.toolbars || toolbars;
}

}  // namespace

void InstallSuperHints() { Install(false); }
void InstallToolbarSuperHints() { Install(true); }

void UninstallSuperHints() {
  // The stored pointer is used only while it is still the current application; otherwise the
  // record is just cleared.
  if (g_handler.app && g_handler.app == Application()) g_handler.app->OnShowHint = std::move(g_handler.previous);
  g_handler = TSuperHintHandler{};
}

}  // namespace qor

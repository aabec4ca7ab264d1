// The explorer form's controls, menus and timers: components the form owns
// (made by the form when it is created), reached by the form's parts
// through this list. The documentation pane is made with the form's
// creation, after the others; Toolbars are the five toolbars in the order
// of their tags (contents, members, member filters, entity insight,
// documentation), the option VisibleToolbars' bits.
//
// Main thread only.
#pragma once

#include <array>

#include "foundation/forms/Shutter.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

class TExplorerDocPane;
class TIntervalTimer;
class TOneShotTimer;

struct TExplorerControls {
  // The location panel.
  TPanel* LocationPnl = nullptr;
  TLabel* ModuleLbl = nullptr;
  TLabel* LocationLbl = nullptr;
  // The documentation pane.
  TPanel* DocPanel = nullptr;
  TQoShutter* DocShutter = nullptr;
  TExplorerDocPane* DocPane = nullptr;
  // The contents pane.
  TPanel* ExplorerPnl = nullptr;
  TPanel* ContentsPnl = nullptr;
  TToolbarDock* ContentsDock = nullptr;
  TToolbar* ContentsToolbar = nullptr;
  TMenuItem* RefreshBtn = nullptr;
  TTreeView* ContentsTree = nullptr;
  TQoShutter* VSplitter = nullptr;
  TQoShutter* HSplitter = nullptr;
  // The members pane.
  TPanel* DetailsPnl = nullptr;
  TToolbarDock* MemberTopDock = nullptr;
  TToolbar* MembersToolbar = nullptr;
  TToolbar* MembersFilterbar = nullptr;
  TToolbar* EntityInsightToolbar = nullptr;
  TListView* DetailsList = nullptr;
  TToolbarDock* TipsDock = nullptr;
  TPanel* TipsWindow = nullptr;
  TImageList* ModelImages = nullptr;
  TMenuItem* ChangeVisibilityItem = nullptr;
  // The menus.
  TPopupMenu* MainPopup = nullptr;
  TPopupMenu* ContentsPopup = nullptr;
  TPopupMenu* DetailsPopup = nullptr;
  TPopupMenu* SortPopup = nullptr;
  TPopupMenu* SortByPopupMenu = nullptr;
  TPopupMenu* HistoryPopup = nullptr;
  TPopupMenu* ClassHistoryPopup = nullptr;
  TPopupMenu* CustomizePopup = nullptr;
  std::array<TToolbar*, 5> Toolbars{};
  // The timers.
  TIntervalTimer* PopupTimer = nullptr;
  TOneShotTimer* NavigateTimer = nullptr;
  TOneShotTimer* EntityInsightTimer = nullptr;
  TIntervalTimer* ClearMemberSearchTimer = nullptr;
};

}  // namespace qor

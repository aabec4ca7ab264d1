// The IDE's native services: the IDE's own objects of the widget layer,
// handed to the add-in as they are. The add-in uses the same shared widget
// layer as the IDE (one application, screen, main loop and event filter in
// the process), so what it gets here are the IDE's real objects: it may add
// to them and must take out again what it added before it is unloaded.
//
//   GetActionList  the IDE's action list; an action joins it by
//                  SetActionList. It holds the predefined IDE actions
//                  (SearchFindCommand, SearchFileFindCommand,
//                  actnQoFindLocalRefs, actnQoFindRefs, ViewToggleFormCommand
//                  ...); an add-in takes one over by setting its OnExecute.
//   GetImageList   the IDE's 16 x 16 images, which the action list's and the
//                  main menu's images index.
//   AddMasked      adds a 16 x 16 image whose pixels of maskColor are
//                  transparent under a name and answers its index; a name
//                  that is taken (ignoring case) answers that image's index
//                  and adds nothing (the images stay when an add-in is
//                  unloaded, so a reloaded add-in finds its own again); -1
//                  for a bitmap of another size.
//   GetMainMenu    the IDE's main menu: top-level items by component name
//                  ("ViewsMenu", "ToolsMenu" ...), "ViewDesktopsMenu" inside
//                  "ViewsMenu".
//   GetEditWindowCount / GetEditWindow
//                  the edit window forms (class "TEditWindow"), each with
//                  its named components, the editor's popup menu
//                  ("EditorLocalMenu") among them.
//
// Main thread only.
#pragma once

#include "platform/ota/OtaServices.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

class INTAServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Native;
  ~INTAServices() override;
  virtual TActionList* GetActionList() = 0;
  virtual TCustomImageList* GetImageList() = 0;
  virtual int AddMasked(const TBitmap& image, TColor maskColor, const String& name) = 0;
  virtual TMainMenu* GetMainMenu() = 0;
  virtual int GetEditWindowCount() = 0;
  // nullptr outside 0 .. count-1.
  virtual TCustomForm* GetEditWindow(int index) = 0;
};

}  // namespace qor

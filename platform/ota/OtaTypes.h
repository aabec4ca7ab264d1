// Value types shared by the IDE's service interfaces.
//
// Three units name a position in a line of an edit buffer:
//   - TOTAEditPos: the caret as the user sees it, a 1-based row and a 1-based
//     visual column with tabs expanded to the buffer's tab stops;
//   - TOTACharPos: a 1-based row and a 0-based byte offset into the line's
//     UTF-8 text (a character of three bytes spans three offsets);
//   - a linear position: the 0-based byte offset into the whole buffer.
// Edit views convert between them (IOTAEditView::ConvertPos, CharPosToPos,
// PosToCharPos); the add-in's own 0-based character indexes are its business.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"

namespace qor {

struct TOTAEditPos {
  int Col = 0;   // 1-based visual column, tabs expanded
  int Line = 0;  // 1-based row
  friend bool operator==(const TOTAEditPos&, const TOTAEditPos&) = default;
};

struct TOTACharPos {
  int CharIndex = 0;  // 0-based byte offset into the row's UTF-8 text
  int Line = 0;       // 1-based row
  friend bool operator==(const TOTACharPos&, const TOTACharPos&) = default;
};

// Width (columns) and height (rows) of an edit view.
struct TOTASize {
  int Cols = 0;
  int Rows = 0;
};

// The largest position: a writer's CopyTo or DeleteTo with it reaches the end
// of the buffer.
inline constexpr int kOTAMaxPos = 2147483647;

// Selection styles of an edit block.
enum TOTABlockType { btInclusive = 0, btLine = 1, btColumn = 2, btNonInclusive = 3, btUnknown = 4 };

// Codes of IOTAIDENotifier::FileNotification.
enum TOTAFileNotification {
  ofnFileOpening = 0,  // before the file is opened; setting Cancel keeps it closed
  ofnFileOpened = 1,
  ofnFileClosing = 2,
  ofnDefaultDesktopLoad = 3,
  ofnDefaultDesktopSave = 4,
  ofnProjectDesktopLoad = 5,
  ofnProjectDesktopSave = 6,
  ofnPackageInstalled = 7,
  ofnPackageUninstalled = 8,
  ofnActiveProjectChanged = 9,
};

// IOTAEditorNotifier::ViewNotification uses the platform's TOperation:
// opInsert (0) a view was inserted, opRemove (1) it was removed.

// Wizard state bits (IOTAWizard::GetState).
using TWizardState = unsigned;
inline constexpr TWizardState wsEnabled = 1;
inline constexpr TWizardState wsChecked = 2;

// A shortcut: virtual key in the low byte, scShift 0x2000, scCtrl 0x4000,
// scAlt 0x8000.
using TShortCut = std::uint16_t;

enum TKeyBindingResult { krUnhandled = 0, krHandled = 1, krNextProc = 2 };
enum TBindingType { btComplete = 0, btPartial = 1 };
// Flags of IOTAKeyBindingServices::AddKeyBinding.
inline constexpr int kfImplicitShift = 1;
inline constexpr int kfImplicitModifier = 2;
inline constexpr int kfImplicitKeypad = 4;

// A bitmap handed to the splash screen or the about box: Width x Height
// pixels, row by row from the top, each 0x00RRGGBB.
struct TOTABitmap {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};

// An environment option's value: none, a Boolean, an integer or a text.
using TOTAVariant = std::variant<std::monostate, bool, std::int64_t, String>;

// A line of the message view, as AddToolMessage hands it out; 0 is none.
using TOTAMessageRef = std::uintptr_t;

}  // namespace qor

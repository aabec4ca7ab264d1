// What the explorer registers when the add-in starts: its commands for the
// usage statistics, the look of the options dialog and the help entries.
//
// The usage table: 119 lines "category=action=caption", registered one by
// one in table order: "Explorer Main" (15), "Contents View" (32), "Members
// View" (69), then "Contents View" again (3). A name with blanks stands for
// an operation without an action of its own; its caption is its name. A name
// the usage statistics already know keeps its first registration.
//
// The options dialog: caption "%s properties" with the add-in's file
// description (OptionsDialogCaption, ide/addin/Library.h), the page tree, sized
// to its largest page. The help entries are the library's documentation
// entries (DocumentationEntries, ide/addin/Library.h): "User Manual",
// "Features Jumpstart" and "Jumpstart".
#pragma once

#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

class TCommandUsage;

struct TUsageCommand {
  const Char* Category;
  const Char* Name;
  const Char* Caption;
};

inline constexpr int kExplorerUsageCommandCount = 119;
const std::vector<TUsageCommand>& ExplorerUsageCommands();
// "category=action=caption".
String UsageLine(const TUsageCommand& command);
// Registers the table with usage (see the header); the names registered,
// in order.
std::vector<String> RegisterExplorerUsage(TCommandUsage& usage);

struct TOptionsDialogLook {
  String Caption;
  bool PageTree = true;
  bool AutoSizeToLargestPage = true;
};
TOptionsDialogLook ExplorerOptionsDialogLook();

}  // namespace qor

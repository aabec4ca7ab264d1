// The check every Pascal operation makes before it rewrites the header
// lines of an item (a routine's heading, a class header): whether the
// regenerated text can take the place of what stands there.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TPascalModuleEditor;

// What a rewrite of an item's header lines meets.
struct THeadingRewrite {
  // Why they cannot be rewritten, naming the line as the editor shows it:
  // they hold a compiler directive, or a comment anywhere but after the
  // heading's last token, which a regenerated heading cannot keep in place
  // (kHeadingKeepsDirective). Empty when they can.
  String Refusal;
  // When they can: what follows the last token on its line (the trailing
  // comments with the blanks before them, or nothing).
  String Tail;
};

[[nodiscard]] THeadingRewrite HeadingRewrite(const TPascalModuleEditor& editor, const TCodeItem& item);
// HeadingRewrite's refusal alone.
[[nodiscard]] String HeadingRewriteRefusal(const TPascalModuleEditor& editor, const TCodeItem& item);
// The refusal as an EQoToolsException, for the operations that check every
// heading they rewrite before their first write.
void CheckHeadingRewritable(const TPascalModuleEditor& editor, const TCodeItem& item);

}  // namespace qor

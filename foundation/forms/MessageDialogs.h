// The add-in's two dialogs beside the platform's message box: a
// confirmation with a check box ("Don't ask me again") and a resizable box
// for a long text.
//
// MessageDlgWithCheckBox builds the platform's message dialog (MessageForm.h)
// with two more button kinds than asked for, the two highest kinds (counting
// down from Close) that are not in the set, so that the dialog is wide
// enough; it hides those two, lays the requested buttons out from the right
// (each kind from Close down to Yes moves the left edge 8 pixels plus the
// button's width to the left, so they stand in ascending order, 8 pixels
// apart and 8 pixels from the right edge) and puts the check box 8 pixels
// from the left, as wide as its text plus 20, vertically centred on the
// leftmost requested button (with no requested button, on the second hidden
// one). Checked gives the box its first state and receives its state when
// the dialog closes, whichever button closed it. The modal driver answers
// it as a message box with a check box.
//
// ShowLongMessage shows a text in a read-only, word-wrapped memo "Memo" of a
// resizable base form (TFormEx) with an "OKBtn" that is both the default and
// the cancel button. With the icon resource QORICON32 the icon stands 32 x
// 32 at the top left and the text starts 40 pixels from the left. The text
// is measured word-wrapped within 601 pixels less that offset; the client
// width is min(601, measured width + 32) + offset, at least 201; the client
// height min(441, measured height + 32) + 36, at least 201. With
// ScrollToEnd, 10 ms after the form is shown (a one-shot pool timer; at once
// without a timer pool) the caret goes to the start of the memo's last line,
// which scrolls into view. The text is reported to the modal driver as a
// shown text.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>

#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/dialogs/MessageForm.h"

namespace qor {

inline constexpr const Char* kDontAskMeAgain = u"Don't ask me again";

// The dialog MessageDlgWithCheckBox shows; its check box is named
// "CheckBox". checkBoxCaption: kDontAskMeAgain when absent; caption: the
// dialog type's caption when empty.
std::unique_ptr<TMessageForm> CreateMessageDlgWithCheckBox(const String& message, TMsgDlgType type,
                                                           TMsgDlgButtons buttons, const String& caption,
                                                           const std::optional<String>& checkBoxCaption, bool checked);

TModalResult MessageDlgWithCheckBox(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                    const String& caption, const std::optional<String>& checkBoxCaption, bool& checked);
TModalResult MessageDlgFmtWithCheckBox(StringView format, std::initializer_list<FormatArg> args, const String& caption,
                                       const std::optional<String>& checkBoxCaption, bool& checked,
                                       TMsgDlgButtons buttons, TMsgDlgType type);

// The form ShowLongMessage shows, owned by the application.
TFormEx* CreateLongMessageForm(const String& text, TMsgDlgType type, bool scrollToEnd);
void ShowLongMessage(const String& text, TMsgDlgType type, bool scrollToEnd);

}  // namespace qor

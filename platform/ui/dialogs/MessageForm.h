// The platform's standard message dialog as a form.
//
// CreateMessageDialog builds what MessageDlg shows, as a form that callers
// can change before showing it (hide a button, add a check box): an icon
// (the image "Image", for every type but mtCustom), the word-wrapped message
// label "Message" and one button per kind of the set, in the order of the
// kinds, named by MsgDlgButtonName ("Yes", "No", "OK", "Cancel", "Abort",
// "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help", "Close"). The
// layout uses dialog units of the recording canvas's metrics (a character
// 7 wide, a line 13 high): margins of 14 and 13 pixels, buttons 88 (or
// their caption plus 8) by 23 pixels, 7 apart and centred below the text,
// which wraps within half the screen's width; the form sits in the middle
// of the screen. The default button is the given one (DefaultButtonOf the
// set otherwise); the cancel button is Cancel, else No, else OK.
//
// A message form shown modally is answered like a message box: the modal
// driver's MessageBox receives its caption, message, visible buttons,
// default button and the caption and state of its first check box, and
// the answer closes it (the check box takes the state the driver gave).
// Without a driver it answers its default button.
#pragma once

#include <memory>

#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

// The name and the caption of a button kind ("&Yes", "N&o to All" ...).
String MsgDlgButtonName(TMsgDlgBtn button);
String MsgDlgButtonCaption(TMsgDlgBtn button);

class TMessageForm : public TForm {
  QOR_PERSISTENT_CLASS(TMessageForm)

 public:
  TMessageForm(TComponent* owner, TMsgDlgType type);

  TMsgDlgType DlgType() const { return type_; }
  // The request the form answers as: caption, message, the visible buttons,
  // the default button and the first check box.
  TDialogRequest Request() const;

 protected:
  bool NeedsDriver() const override { return false; }
  void RunModalLoop(TModalDriver* driver) override;

 private:
  TMsgDlgType type_;
};

std::unique_ptr<TMessageForm> CreateMessageDialog(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                                  TMsgDlgBtn defaultButton);
std::unique_ptr<TMessageForm> CreateMessageDialog(const String& message, TMsgDlgType type, TMsgDlgButtons buttons);

}  // namespace qor

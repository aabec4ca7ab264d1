// The C# not-implemented notice: what the C# module editor shows instead of
// an error when an operation exists only for Pascal. A small form (caption
// "Not Implemented ") with the message label MsgLbl and one OK button
// (default and cancel button): the operation's description, a line break
// and the fixed message, or the fixed message alone for an empty
// description. The text is reported as shown (a script can expect it).
//
// Main thread only.
#pragma once

#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kNotImplementedCaption = u"Not Implemented ";
inline constexpr const Char* kNotImplementedNotice =
    u"This C# operation is not supported in this version.\r\nC# refactoring support is being added "
    u"continuously,\r\nPlease check the Qor Lumen web-site\r\nfor the latest version available";

class TQorCSNotImplementedForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQorCSNotImplementedForm)

 public:
  explicit TQorCSNotImplementedForm(TComponent* owner);

  TLabel* MsgLbl() const { return msgLbl_; }
  TButton* OKBtn() const { return okBtn_; }

 protected:
  void DoShow() override;

 private:
  TPanel* messagePanel_ = nullptr;
  TPanel* imagePanel_ = nullptr;
  TLabel* msgLbl_ = nullptr;
  TButton* okBtn_ = nullptr;
};

// The label's text of the header.
String NotImplementedText(const String& text);
// Shows the notice modally (owned by the application) and frees it.
void ShowNotImplemented(const String& text);

}  // namespace qor

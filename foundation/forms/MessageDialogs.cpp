/*
 * Builds two kinds of message window: a standard message dialog with an added check box, and a
 * resizable form that shows a long text in a scrolling memo. Each has a builder that returns the
 * form unshown and a wrapper that runs it modally and then frees it. The check box dialog is made
 * by asking for more buttons than wanted, hiding the extra ones and moving the wanted ones to the
 * right, which frees space at the left. Controls are looked up again by name, so the names given
 * here must stay in step with the lookups.
 */
#include "foundation/forms/MessageDialogs.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "foundation/core/Timers.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

namespace {

TControl* ButtonOf(TMessageForm& form, TMsgDlgBtn kind) { return form.FindControl(MsgDlgButtonName(kind)); }

void ScrollToLastLine(TMemo& memo) {
  // An empty memo has a line count of 0, so the row is held at 0 instead of becoming -1.
  memo.SetCaretPos(TPoint{0, std::max(memo.Lines().Count() - 1, 0)});
  memo.ScrollCaret();
}

}  // namespace

std::unique_ptr<TMessageForm> CreateMessageDlgWithCheckBox(const String& message, TMsgDlgType type,
                                                           TMsgDlgButtons buttons, const String& caption,
                                                           const std::optional<String>& checkBoxCaption, bool checked) {
  // Two more kinds, the highest missing ones, leave room for the box.
  std::vector<TMsgDlgBtn> dummies;
  TMsgDlgButtons enlarged = buttons;
  for (auto it = std::rbegin(kMsgDlgButtonKinds); it != std::rend(kMsgDlgButtonKinds); ++it) {
    TMsgDlgBtn kind = *it;
    if (dummies.size() == 2) break;
    if (buttons.Contains(kind)) continue;
    dummies.push_back(kind);
    enlarged.Include(kind);
  }
  // The default button is chosen from the requested set, so that a button about to be hidden is
  // not picked.
  std::unique_ptr<TMessageForm> form = CreateMessageDialog(message, type, enlarged, DefaultButtonOf(buttons));
  for (TMsgDlgBtn kind : dummies) {
    if (TControl* button = ButtonOf(*form, kind)) button->SetVisible(false);
  }
  // The requested buttons are placed from the right edge leftwards, 8 pixels apart. With a client
  // width of 400 and two buttons 75 wide, they land at 317 and 234.
  int left = form->ClientWidth();
  TControl* leftmost = nullptr;
  for (auto it = std::rbegin(kMsgDlgButtonKinds); it != std::rend(kMsgDlgButtonKinds); ++it) {
    TMsgDlgBtn kind = *it;
    if (!buttons.Contains(kind)) continue;
    TControl* button = ButtonOf(*form, kind);
    if (!button) continue;
    left -= 8 + button->Width();
    button->SetLeft(left);
    leftmost = button;
  }
  // With no requested button to line up with, a hidden one still supplies the row's top and
  // height.
  if (!leftmost && dummies.size() == 2) leftmost = ButtonOf(*form, dummies[1]);
  auto* box = new TCheckBox(form.get());
  box->SetName(u"CheckBox");
  box->SetParent(form.get());
  // Only an absent caption gives the default text; an empty string that was passed in is kept.
  box->SetCaption(checkBoxCaption ? *checkBoxCaption : String(kDontAskMeAgain));
  box->SetChecked(checked);
  int width = box->Canvas().TextWidth(box->Caption()) + 20;
  int top =
      leftmost ? leftmost->Top() + (leftmost->Height() - box->Height()) / 2 : form->ClientHeight() - 4 - box->Height();
  box->SetBounds(8, top, width, box->Height());
  if (!caption.empty()) form->SetCaption(caption);
  return form;
}

TModalResult MessageDlgWithCheckBox(const String& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                    const String& caption, const std::optional<String>& checkBoxCaption,
                                    bool& checked) {
  std::unique_ptr<TMessageForm> form =
      CreateMessageDlgWithCheckBox(message, type, buttons, caption, checkBoxCaption, checked);
  TModalResult result = form->ShowModal();
  // Read before the form is freed, and whichever button closed it, so Cancel also hands back the
  // state of the box.
  if (auto* box = dynamic_cast<TCheckBox*>(form->FindControl(u"CheckBox"))) checked = box->Checked();
  return result;
}

TModalResult MessageDlgFmtWithCheckBox(StringView format, std::initializer_list<FormatArg> args, const String& caption,
                                       const std::optional<String>& checkBoxCaption, bool& checked,
                                       TMsgDlgButtons buttons, TMsgDlgType type) {
  return MessageDlgWithCheckBox(Format(format, args), type, buttons, caption, checkBoxCaption, checked);
}

TFormEx* CreateLongMessageForm(const String& text, TMsgDlgType type, bool scrollToEnd) {
  auto* form = new TFormEx(Application());
  form->AfterConstruction();
  form->SetAutoScroll(false);
  form->SetBorderStyle(TFormBorderStyle::bsSizeable);
  form->SetPosition(TPosition::poScreenCenter);
  form->SetBorderWidth(8);
  String caption = MsgDlgTypeCaption(type);
  form->SetCaption(caption.empty() ? Application()->Title() : caption);
  int offset = 0;
  std::string_view icon;
  if (FindResource(kDialogIconName, icon)) {
    form->SetIcon(kDialogIconName);
    auto* image = new TImage(form);
    image->SetName(u"Image");
    image->SetParent(form);
    image->SetPicture(kDialogIconName);
    image->SetBounds(0, 0, 32, 32);
    offset = 40;
  }
  // The text is measured at the widest the memo may become, then the size is clamped. With the
  // icon (offset 40) and a measured 300 by 100, the width is 332 + 40 = 372, and the height 132 +
  // 36 = 168 is raised to 201.
  TRect measured = form->Canvas().MeasureWrapped(text, 601 - offset);
  int clientWidth = std::max(std::min(601, measured.Width() + 32) + offset, 201);
  int clientHeight = std::max(std::min(441, measured.Height() + 32) + 36, 201);
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(clientHeight);

  auto* memo = new TMemo(form);
  memo->SetName(u"Memo");
  memo->SetParent(form);
  // The 36 pixels left below hold the 25-pixel button and a gap of 11.
  memo->SetBounds(offset, 0, clientWidth - offset, clientHeight - 36);
  memo->SetAnchors(akLeft | akTop | akRight | akBottom);
  memo->SetWordWrap(true);
  memo->SetScrollBars(TScrollStyle::ssVertical);
  memo->SetReadOnly(true);
  // Leaves Enter to the default button and Tab to focus movement instead of the memo.
  memo->SetWantReturns(false);
  memo->SetWantTabs(false);
  memo->SetText(text);
  memo->SetTabOrder(0);

  auto* ok = new TButton(form);
  ok->SetName(u"OKBtn");
  ok->SetParent(form);
  ok->SetBounds(clientWidth - 81, clientHeight - 25, 81, 25);
  ok->SetAnchors(akRight | akBottom);
  ok->SetDefault(true);
  // Being both default and cancel button, OK answers Enter as well as Esc.
  ok->SetCancel(true);
  ok->SetModalResult(mrOk);
  ok->SetCaption(MsgDlgButtonCaption(TMsgDlgBtn::mbOK));

  if (scrollToEnd) {
    auto* timer = new TOneShotTimer(form);
    timer->SetInterval(10);
    TControlRef<TMemo> memoRef(memo);
    // The reference is asked again when the timer fires, as the memo may be gone by then.
    timer->OnTimer = [memoRef](TObject*) {
      if (TMemo* m = memoRef.Get()) ScrollToLastLine(*m);
    };
    form->OnShow = [timer, memo](TObject*) {
      // The timer is started only on showing, which delays the scroll until the form is up;
      // without a timer pool the scroll happens at once.
      if (TimerPool()) {
        timer->SetEnabled(true);
      } else {
        ScrollToLastLine(*memo);
      }
    };
  }
  return form;
}

void ShowLongMessage(const String& text, TMsgDlgType type, bool scrollToEnd) {
  // The form was created with the application as owner; holding it here frees it as soon as the
  // dialog closes.
  std::unique_ptr<TFormEx> form(CreateLongMessageForm(text, type, scrollToEnd));
  // Reported first, because ShowModal does not return until the user closes the form.
  ReportShownText(text);
  form->ShowModal();
}

}  // namespace qor

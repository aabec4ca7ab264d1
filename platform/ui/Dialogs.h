// The dialog service of the headless widget layer: message boxes.
//
// MessageDlg and ShowMessage describe the box in a TDialogRequest and hand it
// to the installed dialog handler, which answers with the modal result of
// the button that closed the box. With no handler installed nothing is shown
// and a box answers its default button. The simulated IDE and the tests
// install handlers; ScriptedDialogs below is the test double that records
// every box and answers from a queue.
//
// Dialogs belong to the main thread; the handler is not guarded by a lock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/rtl/String.h"

namespace qor {

// ---- modal results ---------------------------------------------------------

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

// ---- box kinds and buttons ---------------------------------------------------

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};

// A set of buttons, shown in the order of TMsgDlgBtn.
class TMsgDlgButtons {
 public:
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (TMsgDlgBtn b : buttons) bits_ |= Bit(b);
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & Bit(b)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Include(TMsgDlgBtn b) { bits_ |= Bit(b); }
  constexpr void Exclude(TMsgDlgBtn b) { bits_ &= ~Bit(b); }
  constexpr bool operator==(const TMsgDlgButtons&) const = default;
  // The buttons in display order.
  std::vector<TMsgDlgBtn> ToVector() const;

 private:
  static constexpr uint32_t Bit(TMsgDlgBtn b) { return uint32_t{1} << static_cast<unsigned>(b); }
  uint32_t bits_ = 0;
};

inline constexpr TMsgDlgButtons mbOKCancel{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
inline constexpr TMsgDlgButtons mbYesNo{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbNo,
                                                    TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore};

// The modal result a button closes the box with (mrNone for mbHelp).
TModalResult ModalResultOf(TMsgDlgBtn button);
// The platform's title of a box kind: "Warning", "Error", "Information",
// "Confirm"; empty for mtCustom (the application title is used there).
String MsgDlgTypeCaption(TMsgDlgType type);

// ---- requests and handlers ---------------------------------------------------

// Everything a handler needs to show one box. A handler may set
// checkBoxChecked when the box has a check box ("Don't ask me again").
struct TDialogRequest {
  String caption;
  String text;
  TMsgDlgType type = TMsgDlgType::mtCustom;
  TMsgDlgButtons buttons{TMsgDlgBtn::mbOK};
  TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK;
  int helpContext = 0;
  String checkBoxText;           // empty: no check box
  bool checkBoxChecked = false;  // in: initial state; out: state when closed
};

// The result of the request's default button.
TModalResult DefaultResult(const TDialogRequest& request);
// The platform's default button of a button set: mbOK, else mbYes, else the
// first button shown.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons);

using TDialogHandler = std::function<TModalResult(TDialogRequest& request)>;

// Installs handler (an empty one removes it) and answers the one it
// replaces.
TDialogHandler SetDialogHandler(TDialogHandler handler);
bool HasDialogHandler();

// Shows a request through the handler, or answers its default result when
// none is installed. An empty button set counts as [mbOK]; a default button
// outside the set is replaced by DefaultButtonOf(buttons).
TModalResult ShowDialog(TDialogRequest& request);

// ---- the calls the program makes -------------------------------------------

// The request of a message box: the default button is DefaultButtonOf(buttons).
TDialogRequest MessageDlgRequest(const String& caption, const String& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 int helpContext = 0);

// A message box of the given kind with the given buttons; the default
// button is DefaultButtonOf(buttons) unless one is named.
TModalResult MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
TModalResult MessageDlg(const String& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                        TMsgDlgBtn defaultButton);
// The same with an explicit caption.
TModalResult MessageDlgCaption(const String& caption, const String& text, TMsgDlgType type, TMsgDlgButtons buttons,
                               int helpContext = 0);
// A plain box with the text and an OK button.
void ShowMessage(const String& text);

// ---- test double -------------------------------------------------------------

// Installs itself as the dialog handler for its lifetime (restoring the
// previous handler afterwards), records every request it is shown and
// answers from a queue of scripted results; with the queue empty it answers
// the request's default button. A scripted check box state, when queued,
// is applied to the next box that has a check box.
class ScriptedDialogs {
 public:
  ScriptedDialogs();
  explicit ScriptedDialogs(std::initializer_list<TModalResult> answers);
  ~ScriptedDialogs();
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  void Answer(TModalResult result) { answers_.push_back(result); }
  void CheckNextBox(bool checked) { checks_.push_back(checked); }

  // Every request shown, in order, as the handler received it.
  const std::vector<TDialogRequest>& Shown() const { return shown_; }
  // The texts of the shown requests.
  std::vector<String> Texts() const;
  // The results given, in order.
  const std::vector<TModalResult>& Results() const { return results_; }
  int Count() const { return static_cast<int>(shown_.size()); }
  // Scripted answers that no box has used.
  int PendingAnswers() const { return static_cast<int>(answers_.size()); }
  void Clear() {
    shown_.clear();
    results_.clear();
  }

 private:
  TModalResult Handle(TDialogRequest& request);

  TDialogHandler previous_;
  std::deque<TModalResult> answers_;
  std::deque<bool> checks_;
  std::vector<TDialogRequest> shown_;
  std::vector<TModalResult> results_;
};

}  // namespace qor

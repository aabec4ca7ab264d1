// The dialog service of the headless widget layer: message boxes and the
// modal driver.
//
// MessageDlg and ShowMessage describe the box in a TDialogRequest and hand it
// to the installed modal driver, which answers with the modal result of the
// button that closed the box. With no driver installed nothing is shown and
// a box answers its default button.
//
// The modal driver is the user in front of the screen: it answers message
// boxes (MessageBox) and performs the user's steps on forms shown modally
// (Step, called by TCustomForm::ShowModal, Forms.h), chooses from popup
// menus (PopupMenu, called by TPopupMenu::Popup, Menus.h), and it is told about
// texts shown outside message boxes (TextShown). The simulated IDE and the
// tests install one; TScriptedDriver (ScriptedDriver.h) reads a plain-text
// script of steps, and ScriptedDialogs below is its form for tests that only
// answer message boxes.
//
// Dialogs belong to the main thread; the driver is not guarded by a lock.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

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

// Every button kind, in the order of TMsgDlgBtn.
inline constexpr TMsgDlgBtn kMsgDlgButtonKinds[] = {TMsgDlgBtn::mbYes,      TMsgDlgBtn::mbNo,    TMsgDlgBtn::mbOK,
                                                    TMsgDlgBtn::mbCancel,   TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry,
                                                    TMsgDlgBtn::mbIgnore,   TMsgDlgBtn::mbAll,   TMsgDlgBtn::mbNoToAll,
                                                    TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbHelp,  TMsgDlgBtn::mbClose};

// The modal result a button closes the box with (mrNone for mbHelp).
TModalResult ModalResultOf(TMsgDlgBtn button);
// The platform's title of a box kind: "Warning", "Error", "Information",
// "Confirm"; empty for mtCustom (the application title is used there).
String MsgDlgTypeCaption(TMsgDlgType type);

// ---- requests and the modal driver -------------------------------------------

// Everything a driver needs to show one box. A driver may set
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

// A script that cannot go on: a step that does not fit what is shown, a
// modal form with no step left, no driver for a modal form. It ends a modal
// run instead of being shown like other exceptions.
QOR_DECLARE_EXCEPTION(EScriptError, Exception);

class TCustomForm;
class TMenuItem;

class TModalDriver {
 public:
  virtual ~TModalDriver() = default;
  // Answers a message box with the result of the button that closed it.
  virtual TModalResult MessageBox(TDialogRequest& request) = 0;
  // Performs the user's next step on form, the innermost form shown
  // modally; raises EScriptError when there is no step to perform.
  virtual void Step(TCustomForm& form) = 0;
  // A text shown to the user outside a message box (a long message); the
  // base ignores it.
  virtual void TextShown(const String& /*text*/) {}
  // A popup menu (or a toolbar's submenu) named name, holding the items of
  // root, shown at the screen point (x, y): the item the user chose, after
  // running OnPopup (TMenuItem::DoPopup) of each submenu item opened on the
  // way, or nullptr when the menu was dismissed. The base dismisses every
  // menu.
  virtual TMenuItem* PopupMenu(TMenuItem& /*root*/, const String& /*name*/, int /*x*/, int /*y*/) { return nullptr; }
};

// Installs driver (not owned; nullptr removes it) and answers the one it
// replaces.
TModalDriver* SetModalDriver(TModalDriver* driver);
TModalDriver* ModalDriver();
// Whether a driver is installed to answer message boxes.
inline bool HasDialogHandler() { return ModalDriver() != nullptr; }

// Shows a request through the driver, or answers its default result when
// none is installed. An empty button set counts as [mbOK]; a default button
// outside the set is replaced by DefaultButtonOf(buttons).
TModalResult ShowDialog(TDialogRequest& request);
// Reports a shown text to the driver, when there is one.
void ReportShownText(const String& text);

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

class TScriptedDriver;

// A scripted driver (ScriptedDriver.h) for tests that answer message boxes:
// installed for its lifetime (the previous driver comes back afterwards), it
// records every request it is shown and answers from a queue of results;
// with the queue empty it answers the request's default button, whatever
// buttons the box has. A scripted check box state, when queued, is applied
// to the next box that has a check box. Driver() gives the script behind it,
// to which form steps can be added.
class ScriptedDialogs {
 public:
  ScriptedDialogs();
  explicit ScriptedDialogs(std::initializer_list<TModalResult> answers);
  ~ScriptedDialogs();
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  void Answer(TModalResult result);
  void CheckNextBox(bool checked);

  // Every request shown, in order, as the driver received it.
  const std::vector<TDialogRequest>& Shown() const;
  // The texts of the shown requests.
  std::vector<String> Texts() const;
  // The results given, in order.
  const std::vector<TModalResult>& Results() const;
  int Count() const { return static_cast<int>(Shown().size()); }
  // Scripted answers that no box has used.
  int PendingAnswers() const;
  void Clear();

  TScriptedDriver& Driver() { return *driver_; }

 private:
  std::unique_ptr<TScriptedDriver> driver_;
};

}  // namespace qor

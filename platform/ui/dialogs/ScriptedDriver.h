// The scripted modal driver: the user's steps read from a plain-text script.
//
// Tests build one around the steps a dialog needs; the simulated IDE reads
// the same format from its script files. A TScriptedDriver installs itself
// as the modal driver (Dialogs.h) for its lifetime and gives the previous
// one back when it goes. Each form shown modally takes its steps from the
// script, one per call of Step; a message box shown meanwhile (also inside
// a step, such as the error box of a close query) takes the next step
// when that is an answer. Every shown text is recorded.
//
// Script format: one step per line; blanks at the start of a line are
// skipped, empty lines and lines starting with '#' are comments, a CR at the
// end of a line is dropped. NAME is a control's name on the modal form,
// ignoring case, or names joined by '.' for a control inside a frame
// ("Params.NameEdit"); TEXT is the rest of the line after one blank, where
// \n, \r, \t, \s and \\ stand for LF, CR, Tab, a blank and a backslash.
//
//   type NAME TEXT       focus the control (unless it has the focus) and type
//                        TEXT key by key into whatever holds the focus; a
//                        line break types Enter, a Tab moves on
//   key KEY...           press each key in turn on the focused control, one
//                        step per key: Enter, Esc, Tab, Shift+Tab, Ctrl+A,
//                        F4, Alt+Down, Space, Del, BkSp, A, 5 ...
//   click NAME           click the control with the mouse (a button presses,
//                        a check box toggles, a radio button checks, an edit
//                        takes the focus ...); BAR.ITEM clicks the item named
//                        ITEM of the toolbar BAR (a submenu item opens its
//                        submenu, which takes a popup step)
//   choose NAME ITEM     pick ITEM by its text in a combo box, a radio group
//                        or the tabs of a page control; in a list view with
//                        check boxes, click the box of the row ITEM
//   focus NAME           give the control the focus
//   close                the close box of the form's caption
//   answer RESULT [checked|unchecked]
//                        answer the next message box with the button RESULT
//                        (OK, Cancel, Yes, No, Abort, Retry, Ignore, All,
//                        NoToAll, YesToAll, Close, or default for its
//                        default button), optionally setting its check box
//   expect TEXT          the last shown text (a message box's, or a long
//                        message's) is TEXT
//   wait MS              let MS milliseconds pass: the manual clock given to
//                        SetClock advances and the main loop runs its due
//                        timers; without one the main loop runs for MS
//   popup PATH           choose from the next popup menu the item PATH: its
//                        caption without accelerator marks, ignoring case,
//                        an item of a submenu as "Submenu/Item" (each
//                        submenu's OnPopup runs as it opens)
//   dismiss              close the next popup menu without a choice
//
// A popup menu takes the next step, which must be a popup or dismiss step
// (with SetAnswerUnscriptedBoxes(true) a menu with no such step is
// dismissed); the chosen item must be visible and enabled and not a
// submenu.
// A message box takes the next answer step; a box whose only button is OK
// needs none when the next step is no answer (it is acknowledged and
// recorded), any other box needs one. The expect steps just before and just
// after a box's answer are checked against that box's text, so "expect" may
// come before or after the "answer" it speaks of.
//
// Failures (EScriptError, with the line number): a line that cannot be
// read (from the constructor or Add); a step that does not fit (a name that
// is not on the form, a hidden or disabled control, an item that is not
// there, an answer with no box shown or a button the box lacks, an expect
// that differs); a box with choices when the next step is no answer; a
// modal form with no step left ("... while form NAME is shown modally; the
// last shown text is ..."). The first failure sticks: every later call of
// the driver raises it again, so a handler that catches it cannot hide it.
//
// Main thread only.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

// A script's TEXT with \n, \r, \t, \s and \\ replaced (see above); any
// other backslash stays.
String UnescapeScriptText(StringView text);
// The first word of rest (up to a blank or a Tab), which loses it and the
// blanks after it.
String NextScriptWord(StringView& rest);

class TScriptedDriver : public TModalDriver {
 public:
  // Reads script and installs the driver.
  explicit TScriptedDriver(StringView script = {});
  // Gives the previous driver back.
  ~TScriptedDriver() override;
  TScriptedDriver(const TScriptedDriver&) = delete;
  TScriptedDriver& operator=(const TScriptedDriver&) = delete;

  // Appends the steps of more lines; line numbers go on from the last ones.
  void Add(StringView script);
  // Appends an answer step with any modal result.
  void AnswerNextBox(TModalResult result);
  // Queues a check box state for the next box with a check box whose answer
  // step does not set one.
  void CheckNextBox(bool checked);
  // With true, a box that finds no answer step answers its default button
  // (the form of ScriptedDialogs), and answers are not checked against the
  // box's buttons.
  void SetAnswerUnscriptedBoxes(bool value) { answerUnscripted_ = value; }
  // Appends a popup step choosing path, or a dismiss step for "".
  void ChooseNextPopup(const String& path);
  // The clock that wait advances (not owned).
  void SetClock(ManualClock* clock) { clock_ = clock; }

  // Every message box shown, as received, and the results given.
  const std::vector<TDialogRequest>& Boxes() const { return boxes_; }
  const std::vector<TModalResult>& Results() const { return results_; }
  // Every popup menu shown: its name, point and visible item paths (as
  // TMenu::ItemPaths gives them when it opened) and the chosen path ("" for
  // a dismissed menu).
  struct TShownPopup {
    String name;
    int x = 0;
    int y = 0;
    std::vector<String> items;
    String chosen;
  };
  const std::vector<TShownPopup>& Popups() const { return popups_; }
  // Every shown text in order: the boxes' and the long messages'.
  const std::vector<String>& ShownTexts() const { return shown_; }
  String LastShownText() const { return shown_.empty() ? String() : shown_.back(); }
  // The steps performed, as "line N: text".
  const std::vector<String>& Log() const { return log_; }
  void ClearRecords();

  int PendingSteps() const { return static_cast<int>(steps_.size()); }
  int PendingAnswers() const;
  // The first failure, once there is one.
  const std::optional<String>& Failure() const { return failure_; }

  TModalResult MessageBox(TDialogRequest& request) override;
  void Step(TCustomForm& form) override;
  void TextShown(const String& text) override;
  TMenuItem* PopupMenu(TMenuItem& root, const String& name, int x, int y) override;

 private:
  enum class Kind { Type, Key, Click, Choose, Focus, Close, Answer, Expect, Wait, Popup, Dismiss };
  struct TStep {
    Kind kind = Kind::Type;
    int line = 0;
    String source;
    String name;
    String text;
    TShortCut key = scNone;
    TModalResult result = mrNone;
    bool defaultAnswer = false;
    int checked = -1;  // -1: leave the box, 0 / 1: unchecked / checked
    int ms = 0;
  };

  void ParseLine(StringView line, int number);
  [[noreturn]] void Fail(const String& message);
  void CheckFailed() const;
  void RunExpect(const TStep& step);
  void ApplyCheck(TDialogRequest& request, int checked);
  TControl* Find(TCustomForm& form, const TStep& step);
  void RequireUsable(const TControl* control, const TStep& step);
  void Perform(TCustomForm& form, const TStep& step);
  TMenuItem* ResolvePopup(TMenuItem& parent, StringView path, const TStep& step);

  TModalDriver* previous_ = nullptr;
  std::deque<TStep> steps_;
  int lastLine_ = 0;
  std::deque<bool> checks_;
  bool answerUnscripted_ = false;
  ManualClock* clock_ = nullptr;
  std::vector<TDialogRequest> boxes_;
  std::vector<TModalResult> results_;
  std::vector<String> shown_;
  std::vector<TShownPopup> popups_;
  std::vector<String> log_;
  std::optional<String> failure_;
};

}  // namespace qor

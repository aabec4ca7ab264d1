/*
 * Plays the user's part in a modal user interface from a queue of steps parsed out of a script.
 * Each script line adds steps at the back of steps_, and the modal code's calls of Step,
 * MessageBox and PopupMenu take them off the front, so their order must match the order in which
 * forms, boxes and menus appear. A step leaves the queue before it is performed, because
 * performing it may open a nested form, box or menu that needs the steps behind it.
 * ScriptedDialogs wraps a driver for callers that only queue answers and read back what was shown.
 */
#include "platform/ui/dialogs/ScriptedDriver.h"

#include <algorithm>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

namespace {

struct ResultName {
  StringView name;
  TModalResult result;
};

// Read in both directions: ParseLine turns an answer's word into a result, ignoring case, and
// ResultText turns a result into its word for logs and messages.
constexpr ResultName kResults[] = {
    {u"OK", mrOk},           {u"Cancel", mrCancel},     {u"Abort", mrAbort}, {u"Retry", mrRetry},
    {u"Ignore", mrIgnore},   {u"Yes", mrYes},           {u"No", mrNo},       {u"All", mrAll},
    {u"NoToAll", mrNoToAll}, {u"YesToAll", mrYesToAll}, {u"Close", mrClose},
};

bool IsBlank(Char c) { return c == u' ' || c == u'\t'; }

// Falls back to the class name, so that a failure message can still point at a form without a
// name. A form named Main with the caption Start gives: Main ("Start").
String FormName(const TCustomForm& form) {
  String name = form.Name().empty() ? form.ClassName() : form.Name();
  if (!form.Caption().empty()) name += u" (\"" + form.Caption() + u"\")";
  return name;
}

// AnswerNextBox accepts results outside the table, and those are shown as their number.
String ResultText(TModalResult result) {
  for (const ResultName& r : kResults) {
    if (r.result == result) return String(r.name);
  }
  return IntToStr(result);
}

}  // namespace

// Drops every blank after the word, not just one. A text argument that begins with blanks must
// therefore write the first of them as \s, while blanks at its end are kept. At the end of the
// line it returns an empty word, which the callers take as a missing argument.
String NextScriptWord(StringView& rest) {
  size_t i = 0;
  while (i < rest.size() && !IsBlank(rest[i])) ++i;
  String word(rest.substr(0, i));
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  rest = rest.substr(i);
  return word;
}

String UnescapeScriptText(StringView text) {
  String result;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and stays as it is.
    if (text[i] != u'\\' || i + 1 >= text.size()) {
      result += text[i];
      continue;
    }
    switch (text[i + 1]) {
      case u'n': result += u'\n'; break;
      case u'r': result += u'\r'; break;
      case u't': result += u'\t'; break;
      case u's': result += u' '; break;
      case u'\\': result += u'\\'; break;
      // An unknown pair keeps both characters, so "C:\dir" comes through unchanged, but "C:\new"
      // needs a doubled backslash.
      default:
        result += text[i];
        result += text[i + 1];
        break;
    }
    // Skips the character after the backslash, which was consumed above. In "\\n" the first two
    // characters give one backslash and the n stays a plain letter.
    ++i;
  }
  return result;
}

TScriptedDriver::TScriptedDriver(StringView script) {
  // Parsing comes before installing: when a line is bad the constructor throws, no destructor
  // runs, and the driver installed before is still the current one.
  Add(script);
  previous_ = SetModalDriver(this);
}

// Puts back the driver found at construction, so nested drivers must end in the reverse order of
// their creation.
TScriptedDriver::~TScriptedDriver() { SetModalDriver(previous_); }

void TScriptedDriver::Add(StringView script) {
  size_t start = 0;
  // A line break at the very end starts no further line, while an empty line in between is
  // counted. "a\n\nb\n" uses three line numbers, and b has the third.
  while (start < script.size()) {
    size_t end = script.find(u'\n', start);
    StringView line = script.substr(start, end == StringView::npos ? StringView::npos : end - start);
    ParseLine(line, ++lastLine_);
    if (end == StringView::npos) break;
    start = end + 1;
  }
}

// Turns one line into steps at the back of the queue: one for most verbs, one per key for "key",
// none for blank and comment lines. Verbs are matched ignoring case. A bad line throws
// EScriptError directly instead of through Fail, so it does not become the driver's lasting
// failure.
void TScriptedDriver::ParseLine(StringView line, int number) {
  if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (line.empty() || line.front() == u'#') return;
  auto error = [&](const String& what) {
    throw EScriptError(Format(u"Script line %d: %s: %s", {number, what, String(line)}));
  };
  TStep step;
  step.line = number;
  // Kept as written, without the leading blanks, for the log and for messages that name the next
  // step.
  step.source = String(line);
  StringView rest = line;
  String verb = NextScriptWord(rest);
  auto needName = [&] {
    step.name = NextScriptWord(rest);
    if (step.name.empty()) error(u"the step needs a control name");
  };
  if (SameText(verb, u"type")) {
    step.kind = Kind::Type;
    needName();
    step.text = UnescapeScriptText(rest);
  } else if (SameText(verb, u"key")) {
    if (rest.empty()) error(u"the step needs a key");
    while (!rest.empty()) {
      String name = NextScriptWord(rest);
      TShortCut key = TextToShortCut(name);
      if (key == scNone) error(u"unknown key \"" + name + u"\"");
      // Each key becomes a step of its own with the same line and source. A dialog opened by the
      // first key can so take the second one, and the log shows the whole line once per key.
      TStep k = step;
      k.kind = Kind::Key;
      k.key = key;
      steps_.push_back(k);
    }
    return;
  } else if (SameText(verb, u"click")) {
    step.kind = Kind::Click;
    needName();
  } else if (SameText(verb, u"choose")) {
    step.kind = Kind::Choose;
    needName();
    step.text = UnescapeScriptText(rest);
  } else if (SameText(verb, u"focus")) {
    step.kind = Kind::Focus;
    needName();
  } else if (SameText(verb, u"close")) {
    step.kind = Kind::Close;
  } else if (SameText(verb, u"answer")) {
    step.kind = Kind::Answer;
    String result = NextScriptWord(rest);
    // A default answer is worked out only when the box is shown, since the default button belongs
    // to the box.
    if (SameText(result, u"default")) {
      step.defaultAnswer = true;
    } else {
      auto it = std::find_if(std::begin(kResults), std::end(kResults),
                             [&](const ResultName& r) { return SameText(r.name, result); });
      if (it == std::end(kResults)) error(u"unknown answer \"" + result + u"\"");
      step.result = it->result;
    }
    // Without this word checked stays -1, which lets ApplyCheck fall back to the states queued by
    // CheckNextBox.
    String check = NextScriptWord(rest);
    if (SameText(check, u"checked")) {
      step.checked = 1;
    } else if (SameText(check, u"unchecked")) {
      step.checked = 0;
    } else if (!check.empty()) {
      error(u"expected checked or unchecked after the answer");
    }
  } else if (SameText(verb, u"expect")) {
    step.kind = Kind::Expect;
    step.text = UnescapeScriptText(rest);
  } else if (SameText(verb, u"popup")) {
    step.kind = Kind::Popup;
    step.text = UnescapeScriptText(rest);
    if (step.text.empty()) error(u"the step needs an item");
    rest = {};
  } else if (SameText(verb, u"dismiss")) {
    step.kind = Kind::Dismiss;
  } else if (SameText(verb, u"wait")) {
    step.kind = Kind::Wait;
    if (!TryStrToInt(NextScriptWord(rest), step.ms) || step.ms < 0) error(u"the wait needs a number of milliseconds");
  } else {
    error(u"unknown step \"" + verb + u"\"");
  }
  // These verbs take a fixed number of words, so anything left over is an error. The other verbs
  // use the rest of the line as their text, and "key" has returned already.
  if (!rest.empty() && (step.kind == Kind::Click || step.kind == Kind::Focus || step.kind == Kind::Close ||
                        step.kind == Kind::Answer || step.kind == Kind::Wait || step.kind == Kind::Dismiss)) {
    error(u"unexpected text after the step");
  }
  steps_.push_back(std::move(step));
}

void TScriptedDriver::AnswerNextBox(TModalResult result) {
  TStep step;
  step.kind = Kind::Answer;
  // Steps added by code use up line numbers too, so that log entries and failures still tell them
  // apart. Lines added later count on from here.
  step.line = ++lastLine_;
  step.result = result;
  step.source = u"answer " + ResultText(result);
  steps_.push_back(std::move(step));
}

// The path is taken literally, without the escapes that a script line would have.
void TScriptedDriver::ChooseNextPopup(const String& path) {
  TStep step;
  step.kind = path.empty() ? Kind::Dismiss : Kind::Popup;
  step.line = ++lastLine_;
  step.text = path;
  step.source = path.empty() ? String(u"dismiss") : u"popup " + path;
  steps_.push_back(std::move(step));
}

void TScriptedDriver::CheckNextBox(bool checked) { checks_.push_back(checked); }

// Clears only what was recorded. Steps not yet taken, queued check box states, the line count and
// a first failure stay.
void TScriptedDriver::ClearRecords() {
  boxes_.clear();
  results_.clear();
  shown_.clear();
  popups_.clear();
  log_.clear();
}

int TScriptedDriver::PendingAnswers() const {
  return static_cast<int>(
      std::count_if(steps_.begin(), steps_.end(), [](const TStep& s) { return s.kind == Kind::Answer; }));
}

// Throws the stored message rather than the new one: once something has failed, a follow-up
// failure repeats the original cause.
void TScriptedDriver::Fail(const String& message) {
  if (!failure_) failure_ = message;
  throw EScriptError(*failure_);
}

void TScriptedDriver::CheckFailed() const {
  if (failure_) throw EScriptError(*failure_);
}

// Compares the whole text exactly, including case and line breaks. It writes its own log entry, so
// callers must not log an expect step as well.
void TScriptedDriver::RunExpect(const TStep& step) {
  log_.push_back(Format(u"line %d: %s", {step.line, step.source}));
  if (shown_.empty())
    Fail(Format(u"Script line %d: expected the shown text \"%s\", but nothing was shown", {step.line, step.text}));
  if (shown_.back() != step.text) {
    Fail(Format(u"Script line %d: expected the shown text \"%s\", but the last shown text is \"%s\"",
                {step.line, step.text, shown_.back()}));
  }
}

// A state given by the answer step wins and leaves the queue untouched. A queued state is used up
// only by a box that has a check box, so boxes without one in between do not consume it.
void TScriptedDriver::ApplyCheck(TDialogRequest& request, int checked) {
  if (request.checkBoxText.empty()) return;
  if (checked >= 0) {
    request.checkBoxChecked = checked == 1;
  } else if (!checks_.empty()) {
    request.checkBoxChecked = checks_.front();
    checks_.pop_front();
  }
}

TModalResult TScriptedDriver::MessageBox(TDialogRequest& request) {
  CheckFailed();
  // Recorded before any check, so a box that then fails is still found in the records, with its
  // check box as received. The text must be in shown_ before the expect steps run, because they
  // look at the last entry.
  boxes_.push_back(request);
  shown_.push_back(request.text);
  while (!steps_.empty() && steps_.front().kind == Kind::Expect) {
    // Copied, because pop_front destroys the step that front refers to.
    TStep step = steps_.front();
    steps_.pop_front();
    RunExpect(step);
  }
  if (!steps_.empty() && steps_.front().kind == Kind::Answer) {
    TStep step = steps_.front();
    steps_.pop_front();
    log_.push_back(Format(u"line %d: %s", {step.line, step.source}));
    TModalResult result = step.defaultAnswer ? DefaultResult(request) : step.result;
    // A default answer comes from the box itself and is not compared with its buttons. A named one
    // must be the result of one of the buttons, unless unscripted boxes are allowed, where any
    // result passes.
    if (!answerUnscripted_ && !step.defaultAnswer) {
      bool onBox = false;
      for (TMsgDlgBtn b : request.buttons.ToVector()) onBox = onBox || ModalResultOf(b) == result;
      if (!onBox) {
        Fail(Format(u"Script line %d: the message box \"%s\" has no button %s",
                    {step.line, request.text, ResultText(result)}));
      }
    }
    ApplyCheck(request, step.checked);
    results_.push_back(result);
    // Expect steps right after the answer still speak of this box.
    while (!steps_.empty() && steps_.front().kind == Kind::Expect) {
      TStep expect = steps_.front();
      steps_.pop_front();
      RunExpect(expect);
    }
    return result;
  }
  // A box with an empty button set counts as one that needs only an acknowledgement. The next step
  // is not taken, so it stays for the form below.
  bool onlyOk = request.buttons == TMsgDlgButtons{TMsgDlgBtn::mbOK} || request.buttons.Empty();
  if (!answerUnscripted_ && !onlyOk) {
    if (steps_.empty()) {
      Fail(Format(u"The message box \"%s\" was shown, but the script has no step left to answer it", {request.text}));
    }
    Fail(Format(u"The message box \"%s\" was shown, but the next step is line %d: %s",
                {request.text, steps_.front().line, steps_.front().source}));
  }
  // The -1 stands for no state from a step, so that a state queued by CheckNextBox still applies
  // to a box answered by default.
  ApplyCheck(request, -1);
  TModalResult result = DefaultResult(request);
  results_.push_back(result);
  return result;
}

void TScriptedDriver::TextShown(const String& text) { shown_.push_back(text); }

// Returns the chosen item, or null when the menu is dismissed. Unlike MessageBox it does not run
// expect steps first: the front step must itself be a popup or dismiss step.
TMenuItem* TScriptedDriver::PopupMenu(TMenuItem& root, const String& name, int x, int y) {
  CheckFailed();
  TShownPopup record;
  record.name = name;
  record.x = x;
  record.y = y;
  // Taken before any submenu opens, so items that a submenu's handler adds while the path is
  // followed are not in the record.
  record.items = root.ItemPaths();
  popups_.push_back(record);
  const bool next = !steps_.empty() && (steps_.front().kind == Kind::Popup || steps_.front().kind == Kind::Dismiss);
  if (!next) {
    if (answerUnscripted_) return nullptr;
    if (steps_.empty()) {
      Fail(Format(u"The popup menu %s was shown, but the script has no step left to choose from it", {record.name}));
    }
    Fail(Format(u"The popup menu %s was shown, but the next step is line %d: %s",
                {record.name, steps_.front().line, steps_.front().source}));
  }
  TStep step = steps_.front();
  steps_.pop_front();
  log_.push_back(Format(u"line %d: %s", {step.line, step.source}));
  if (step.kind == Kind::Dismiss) return nullptr;
  TMenuItem* item = ResolvePopup(root, step.text, step);
  // Set only after the path was resolved; a dismissed or failed choice leaves it empty in the
  // record.
  popups_.back().chosen = step.text;
  return item;
}

// Finds the item for path below parent, one level per call. For "File/Open" the first pass looks
// for an item with that whole caption; the second finds "File", opens it and searches it for
// "Open". The first shown item that matches decides: if its submenu lacks the rest, the step fails
// instead of trying a later item with the same caption.
TMenuItem* TScriptedDriver::ResolvePopup(TMenuItem& parent, StringView path, const TStep& step) {
  // The whole rest as one caption first, so that a caption may hold a '/'.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < parent.Count(); ++i) {
      TMenuItem* item = parent.Items(i);
      if (!item->Shown() || item->IsLine()) continue;
      String caption = StripHotKey(item->Caption());
      bool whole = SameText(caption, path);
      // The '/' must stand right after the caption, so "File" does not match the path
      // "Files/Open".
      bool prefix = !whole && path.size() > caption.size() && path[caption.size()] == u'/' &&
                    SameText(caption, path.substr(0, caption.size()));
      if (pass == 0 ? !whole : !prefix) continue;
      // Hidden items were skipped as if absent, but a disabled one fails under its own message,
      // which tells a wrong state from a wrong name.
      if (!item->Enabled()) Fail(Format(u"Script line %d: the menu item \"%s\" is disabled", {step.line, caption}));
      if (whole) {
        if (item->IsSubmenu())
          Fail(Format(u"Script line %d: the menu item \"%s\" opens a submenu", {step.line, caption}));
        return item;
      }
      // Runs the submenu's handler before its items are searched, since the handler may fill or
      // change them.
      item->DoPopup();
      return ResolvePopup(*item, path.substr(caption.size() + 1), step);
    }
  }
  Fail(Format(u"Script line %d: the popup menu has no item \"%s\"", {step.line, step.text}));
}

void TScriptedDriver::Step(TCustomForm& form) {
  CheckFailed();
  if (steps_.empty()) {
    Fail(Format(u"The script has no step left while form %s is shown modally; the last shown text is \"%s\"",
                {FormName(form), LastShownText()}));
  }
  TStep step = steps_.front();
  steps_.pop_front();
  // RunExpect logs the step itself, so it leaves before the log entry below.
  if (step.kind == Kind::Expect) {
    RunExpect(step);
    return;
  }
  log_.push_back(Format(u"line %d: %s", {step.line, step.source}));
  Perform(form, step);
}

TControl* TScriptedDriver::Find(TCustomForm& form, const TStep& step) {
  TControl* control = form.FindControl(step.name);
  if (!control)
    Fail(Format(u"Script line %d: form %s has no control named %s", {step.line, FormName(form), step.name}));
  return control;
}

void TScriptedDriver::RequireUsable(const TControl* control, const TStep& step) {
  if (!control->Showing()) Fail(Format(u"Script line %d: %s is not visible", {step.line, step.name}));
  if (!control->IsEnabled()) Fail(Format(u"Script line %d: %s is disabled", {step.line, step.name}));
}

void TScriptedDriver::Perform(TCustomForm& form, const TStep& step) {
  switch (step.kind) {
    case Kind::Type: {
      auto* control = dynamic_cast<TWinControl*>(Find(form, step));
      if (!control) Fail(Format(u"Script line %d: %s cannot take the focus", {step.line, step.name}));
      RequireUsable(control, step);
      // An edit that already has the focus is not focused again, so typing goes on where the
      // previous step left it.
      if (!control->Focused()) control->SetFocus();
      form.TypeText(step.text);
      break;
    }
    case Kind::Key: {
      TWord key = 0;
      TShiftState shift = 0;
      ShortCutToKey(step.key, key, shift);
      form.PressKey(key, shift);
      break;
    }
    case Kind::Click: {
      // A toolbar's item: the toolbar's name, '.', the item's name.
      size_t dot = step.name.rfind(u'.');
      // The full name is tried first, so a control inside a frame wins over a toolbar item. The
      // last dot splits the rest: "Params.Bar.Save" means the item Save of the toolbar Params.Bar.
      // If the part before it is no toolbar, the code below fails with the full name.
      if (!form.FindControl(step.name) && dot != String::npos) {
        if (auto* bar = dynamic_cast<TToolbar*>(form.FindControl(StringView(step.name).substr(0, dot)))) {
          TMenuItem* item = bar->FindItem(StringView(step.name).substr(dot + 1));
          if (!item || !item->Shown()) Fail(Format(u"Script line %d: %s is not visible", {step.line, step.name}));
          if (!item->Enabled()) Fail(Format(u"Script line %d: %s is disabled", {step.line, step.name}));
          RequireUsable(bar, step);
          bar->ClickItem(item);
          break;
        }
      }
      TControl* control = Find(form, step);
      RequireUsable(control, step);
      ClickControl(control);
      break;
    }
    case Kind::Choose: {
      TControl* control = Find(form, step);
      RequireUsable(control, step);
      if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
        if (!combo->Focused() && combo->CanFocus()) combo->SetFocus();
        if (!combo->ChooseItem(step.text)) {
          Fail(Format(u"Script line %d: %s has no item \"%s\"", {step.line, step.name, step.text}));
        }
      } else if (auto* group = dynamic_cast<TCustomRadioGroup*>(control)) {
        // The exact text wins. Only without one are the captions compared without accelerator
        // marks and case, so "large" finds "&Large".
        int index = group->Items().IndexOf(step.text);
        for (int i = 0; index < 0 && i < group->Items().Count(); ++i) {
          if (SameText(StripHotKey(group->Items().Get(i)), step.text)) index = i;
        }
        if (index < 0) Fail(Format(u"Script line %d: %s has no item \"%s\"", {step.line, step.name, step.text}));
        TRadioButton* button = group->Buttons(index);
        // A single button may be hidden or disabled although its group is usable.
        RequireUsable(button, step);
        button->MouseClick();
      } else if (auto* pages = dynamic_cast<TPageControl*>(control)) {
        TTabSheet* page = pages->FindPage(step.text);
        if (!page || !page->TabVisible()) {
          Fail(Format(u"Script line %d: %s has no page \"%s\"", {step.line, step.name, step.text}));
        }
        pages->ChoosePage(page);
      } else if (auto* list = dynamic_cast<TListView*>(control); list != nullptr && list->Checkboxes()) {
        // A check box list: the row of that caption has its box clicked.
        const int row = list->FindItem(TItemFind::ifExactString, step.text, 0, false);
        if (row < 0) Fail(Format(u"Script line %d: %s has no row \"%s\"", {step.line, step.name, step.text}));
        list->ToggleChecked(row);
      } else {
        Fail(Format(u"Script line %d: %s has no items to choose from", {step.line, step.name}));
      }
      break;
    }
    case Kind::Focus: {
      auto* control = dynamic_cast<TWinControl*>(Find(form, step));
      if (!control) Fail(Format(u"Script line %d: %s cannot take the focus", {step.line, step.name}));
      RequireUsable(control, step);
      control->SetFocus();
      break;
    }
    case Kind::Close: {
      // The press on the caption goes through the event filters before the form closes, as a real
      // click would. The point lies 10 pixels from the right edge and 5 below the top: a form at
      // Left 100, 300 wide, gets x = 390.
      TInputEvent event;
      event.kind = TInputEventKind::NcMouseDown;
      event.target = &form;
      event.screenPos = TPoint{form.Left() + form.Width() - 10, form.Top() + 5};
      FilterEvent(event);
      form.Close();
      break;
    }
    case Kind::Answer:
      // Fail does not return, so this case and the popup ones need no break.
      Fail(Format(u"Script line %d: no message box is shown to answer (form %s is)", {step.line, FormName(form)}));
    case Kind::Expect: RunExpect(step); break;
    case Kind::Popup:
    case Kind::Dismiss:
      Fail(Format(u"Script line %d: no popup menu is shown to choose from (form %s is)", {step.line, FormName(form)}));
    case Kind::Wait:
      if (clock_) {
        // Advancing the clock only makes timers due; processing messages afterwards is what runs
        // them. The application is preferred, and the bare main loop serves when there is none.
        clock_->Advance(static_cast<std::uint64_t>(step.ms));
        if (TApplication* app = Application()) {
          app->ProcessMessages();
        } else if (TMainLoop* loop = MainLoop()) {
          loop->ProcessMessages();
        }
      } else if (TMainLoop* loop = MainLoop()) {
        loop->RunFor(static_cast<std::uint32_t>(step.ms));
      }
      break;
  }
}

// ---- ScriptedDialogs ----------------------------------------------------------------------

ScriptedDialogs::ScriptedDialogs() : driver_(std::make_unique<TScriptedDriver>()) {
  // Lets a box without a queued answer take its default button, and a popup menu without a step be
  // dismissed, instead of failing.
  driver_->SetAnswerUnscriptedBoxes(true);
}

// The first constructor runs before the loop, so the driver exists and is installed when the
// answers are queued in the order given.
ScriptedDialogs::ScriptedDialogs(std::initializer_list<TModalResult> answers) : ScriptedDialogs() {
  for (TModalResult r : answers) driver_->AnswerNextBox(r);
}

ScriptedDialogs::~ScriptedDialogs() = default;

void ScriptedDialogs::Answer(TModalResult result) { driver_->AnswerNextBox(result); }

void ScriptedDialogs::CheckNextBox(bool checked) { driver_->CheckNextBox(checked); }

const std::vector<TDialogRequest>& ScriptedDialogs::Shown() const { return driver_->Boxes(); }

std::vector<String> ScriptedDialogs::Texts() const {
  std::vector<String> texts;
  for (const TDialogRequest& r : driver_->Boxes()) texts.push_back(r.text);
  return texts;
}

const std::vector<TModalResult>& ScriptedDialogs::Results() const { return driver_->Results(); }

int ScriptedDialogs::PendingAnswers() const { return driver_->PendingAnswers(); }

// Answers still queued survive this; only the records are emptied.
void ScriptedDialogs::Clear() { driver_->ClearRecords(); }

}  // namespace qor

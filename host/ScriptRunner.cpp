/*
 * Reads a script into steps, checks them all, and then runs them one by one against the simulated
 * IDE. The constructor throws on a line it cannot accept, so a bad script does nothing at all; Run
 * instead returns the first failure as text, or nothing on success. A dialog line is stored as a
 * step with an empty verb, and Run hands the dialog lines that follow an IDE step to the scripted
 * driver before that step runs. RunStep relies on the constructor's checks and reads words and
 * numbers without testing them again.
 */
#include "host/ScriptRunner.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "host/FormDesigner.h"
#include "host/IdeDriver.h"
#include "host/Modules.h"
#include "platform/os/BackgroundWork.h"
#include "platform/ota/OtaDockForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/EventFilter.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScriptedDriver.h"

namespace qor::host {

namespace {

// The driver's "Script line N: WHY: LINE" as "line N: LINE: WHY"; other
// messages of the driver come after the IDE step's line and source.
String DriverFailure(const String& message, int line, const String& source) {
  const String prefix = Format(u"Script line %d: ", {line});
  const String suffix = u": " + source;
  // The length must exceed both parts together; otherwise they could overlap in a short message
  // and the length given to substr below would wrap around.
  if (message.starts_with(prefix) && message.ends_with(suffix) && message.size() > prefix.size() + suffix.size()) {
    return Format(u"line %d: %s: %s",
                  {line, source, message.substr(prefix.size(), message.size() - prefix.size() - suffix.size())});
  }
  // Drops "Script " and keeps "line N" as the driver gave it. Run passes the line of the IDE step,
  // while the driver may name one of the dialog lines after it, and that line is the better one to
  // report.
  if (message.starts_with(u"Script line ")) return message.substr(7);
  return Format(u"line %d: %s: %s", {line, source, message});
}

// Lines that start with one of these go to the scripted driver; the other verbs belong to the
// constructor and RunStep.
constexpr std::array<const char16_t*, 11> kDialogVerbs = {
    u"type", u"key", u"click", u"choose", u"focus", u"close", u"answer", u"expect", u"wait", u"popup", u"dismiss"};

// The text is kept by hand, so a verb added to the constructor and to RunStep needs its lines here
// too.
constexpr const char kHelp[] =
    "IDE steps:\n"
    "  folder DIR          the folder the host works in and writes to (before any\n"
    "                      other step; default: the script's folder)\n"
    "  open FILE           open a file (relative to the folder; an absolute name\n"
    "                      elsewhere is opened for reading only)\n"
    "  switch FILE         bring an open file's page to the front\n"
    "  caret ROW COL       place the caret (1-based row and visual column)\n"
    "  edit TEXT           type TEXT at the caret, key by key (\\n starts a line)\n"
    "  press KEY...        press shortcuts in the code editor: Ctrl+K, Shift+F7 ...\n"
    "  page code|designer  show the code editor or the form designer\n"
    "  action NAME         run an IDE action: ViewToggleFormCommand, SearchFindCommand ...\n"
    "  menu PATH           click a menu item: names or captions joined by '/' from a\n"
    "                      main menu item (Tools/Options..., ViewsMenu/ViewDesktopsMenu/...)\n"
    "                      or from EditorLocalMenu, the editor's popup menu\n"
    "  dblclick NAME [Ctrl|Shift|Alt]...\n"
    "                      double-click a control of the edit window (Editor ...)\n"
    "  save                save the file in front\n"
    "  saveas FILE         save the file in front under a new name in the folder\n"
    "  closefile           close the file in front (a modified file asks first)\n"
    "  undo                undo the last change of the file in front\n"
    "  reload              read the file in front again from disk\n"
    "  elapse MS           let MS milliseconds pass on the IDE's clock, timers firing\n"
    "                      (each millisecond waits for the background work that is due)\n"
    "  editorfocus         give the focus back to the code editor\n"
    "  program exit CODE|nostart|running\n"
    "                      how the programs started from now on end (they are\n"
    "                      recorded, never run; at first: exit 0)\n"
    "  toolbar dock BAR DOCK [ROW [POS]]  drag a toolbar of the edit window into a dock\n"
    "  toolbar float BAR   drag a toolbar out of its dock\n"
    "  toolbar click BAR ITEM  click a toolbar's item (by name or caption)\n"
    "  designer add NAME CLASS [PARENT]\n"
    "                      put a component on the form of the file in front (a control\n"
    "                      unless CLASS is a non-visual one, in PARENT when named)\n"
    "  designer select NAME|-  select a component alone (- selects nothing)\n"
    "  designer rename NAME NEWNAME  rename a component\n"
    "  designer delete NAME  delete a component (and the controls it holds)\n"
    "  desktop load FILE   load a desktop file (an ini file of the folder): every\n"
    "                      registered dockable window reads its section\n"
    "  desktop save FILE   save the desktop: every registered dockable window\n"
    "                      writes its section into FILE in the folder\n"
    "  print buffer        the text of the file in front, byte for byte\n"
    "  print caret         the caret as \"ROW COL\"\n"
    "  print messages      the message view, one line a message\n"
    "  print modules       the open files, one a line\n"
    "  print keys          the keys no key binding handled\n"
    "  print shown         every text a dialog showed\n"
    "  print window        the edit window's controls, one a line, and its page\n"
    "  print actions       the IDE actions run so far\n"
    "  print menu          the main menu's and the editor popup menu's items, one path a line\n"
    "  print focus         the focused control and its parents, \"Name: Class\" a line\n"
    "  print mouse         the mouse position on the screen as \"X Y\"\n"
    "  print toolbars      the edit window's docks and their toolbars and items\n"
    "  print programs      the programs started, one a line, with how they ended\n"
    "  print designer      the form of the file in front: its components, events,\n"
    "                      selection and changes\n"
    "  print form NAME     a shown or hidden form on the screen (by name or class\n"
    "                      name): its tree views, their nodes indented by level (the\n"
    "                      selected one marked \" *\"), and its list views, a row a line\n"
    "Dialog steps (type, key, click, choose, focus, close, answer, expect, wait,\n"
    "popup, dismiss) after an IDE step drive the dialogs and questions it brings up;\n"
    "see \"Dialog scripts\" in the README.\n";

bool IsBlank(Char c) { return c == u' ' || c == u'\t'; }

bool IsDialogVerb(const String& verb) {
  for (const char16_t* v : kDialogVerbs) {
    if (verb == v) return true;
  }
  return false;
}

// A name without a slash lies in ".", and "/a.pas" lies in "/", where cutting at the slash would
// leave nothing.
String FolderOf(const String& path) {
  const auto slash = path.rfind(u'/');
  if (slash == String::npos) return u".";
  return slash == 0 ? String(u"/") : path.substr(0, slash);
}

TPromptAnswer Ask(TScriptedDriver& driver, const String& question) {
  TDialogRequest request;
  request.caption = u"Confirm";
  request.text = question;
  request.type = TMsgDlgType::mtConfirmation;
  request.buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
  request.defaultButton = TMsgDlgBtn::mbYes;
  const TModalResult result = driver.MessageBox(request);
  if (result == mrYes) return TPromptAnswer::Yes;
  if (result == mrNo) return TPromptAnswer::No;
  // Whatever is neither Yes nor No counts as Cancel, so an unexpected result never confirms
  // anything.
  return TPromptAnswer::Cancel;
}

TShiftState ShiftOf(const String& word) {
  if (SameText(word, u"Ctrl")) return ssCtrl;
  if (SameText(word, u"Shift")) return ssShift;
  if (SameText(word, u"Alt")) return ssAlt;
  // Zero doubles as "no such key", which the constructor uses to refuse a word after dblclick.
  return 0;
}

void PrintControls(const TControl& control, int depth, std::string& output) {
  output += std::string(static_cast<std::size_t>(depth) * 2, ' ') + ToUtf8(control.Name()) + ": " +
            ToUtf8(control.ClassName()) + "\n";
  if (const auto* container = dynamic_cast<const TWinControl*>(&control)) {
    for (int i = 0; i < container->ControlCount(); ++i) PrintControls(*container->Controls(i), depth + 1, output);
  }
}

// The first screen form of that name, else of that class name (ignoring case).
TCustomForm* ScreenForm(const String& name) {
  TScreen* screen = Screen();
  if (!screen) return nullptr;
  // Two passes, so that a name match on a later form wins over a class match on an earlier one.
  for (int i = 0; i < screen->FormCount(); ++i) {
    if (SameText(screen->Forms(i)->Name(), name)) return screen->Forms(i);
  }
  for (int i = 0; i < screen->FormCount(); ++i) {
    if (SameText(screen->Forms(i)->ClassName(), name)) return screen->Forms(i);
  }
  return nullptr;
}

// The tree and list views of a control and its children, depth first: a
// "Name: Class" line, then the nodes (two blanks a level, the selected one
// marked " *") or the rows.
void PrintViews(TControl& control, std::string& output) {
  if (auto* tree = dynamic_cast<TTreeView*>(&control)) {
    output += ToUtf8(tree->Name()) + ": " + ToUtf8(tree->ClassName()) + "\n";
    for (TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNext()) {
      // The roots are at level 0 and still get two blanks, which sets them off from the line
      // naming the tree.
      output += std::string(static_cast<std::size_t>(node->Level() + 1) * 2, ' ') + ToUtf8(node->Text());
      output += node == tree->Selected() ? " *\n" : "\n";
    }
  } else if (auto* list = dynamic_cast<TListView*>(&control)) {
    output += ToUtf8(list->Name()) + ": " + ToUtf8(list->ClassName()) + "\n";
    for (int i = 0; i < list->ItemCount(); ++i) output += "  " + ToUtf8(list->Item(i).Caption) + "\n";
  }
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (int i = 0; i < container->ControlCount(); ++i) PrintViews(*container->Controls(i), output);
  }
}

// The form designer of the module in front; nullptr when it has none.
THostFormDesigner* DesignerOf(TIdeDriver& ide) {
  // Goes from the buffer to its module and takes the first form editor there; a module without
  // one, such as a plain unit, gives nullptr.
  const auto buffer = ide.Buffer();
  const auto module = buffer ? buffer->Module() : nullptr;
  if (!module) return nullptr;
  for (const auto& editor : module->Editors()) {
    if (const auto form = std::dynamic_pointer_cast<THostFormEditor>(editor)) return form->Designer();
  }
  return nullptr;
}

// Without an application object the bare main loop is pumped instead, and with neither the call
// does nothing.
void RunMessages() {
  if (TApplication* app = Application()) {
    app->ProcessMessages();
  } else if (TMainLoop* loop = MainLoop()) {
    loop->ProcessMessages();
  }
}

// Runs the messages until no background work is due and no posted message
// waits; false when that has not happened by the deadline (real time). Nothing
// is held while it waits, so the workers can finish.
bool SettleBackgroundWork(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // The probes first: a worker posts its result before it stops being busy.
    const bool busy = BackgroundWorkPending();
    const TMainLoop* loop = MainLoop();
    // Both must hold at once, since handling a posted result can start new work. That is why the
    // loop probes again after each round of messages.
    if (!busy && (loop == nullptr || !loop->HasPostedMessages())) return true;
    // Tested after the success check, so work that is done just at the deadline still counts as
    // settled.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Sleeps only while a worker is busy; messages that are merely waiting are run without delay.
    if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RunMessages();
  }
}

}  // namespace

const char* TScriptRunner::StepHelp() { return kHelp; }

TScriptRunner::TScriptRunner(StringView script, const String& defaultFolder) : folder_(defaultFolder) {
  // The dialog lines are read by a driver of their own once, so that a line
  // that cannot be read fails before anything runs.
  TScriptedDriver check;
  int number = 0;
  // Lets the padding below keep the check driver's line numbers equal to the script's.
  int checked = 0;  // the check driver's line count so far
  bool started = false;
  std::size_t start = 0;
  // The last line needs no line break. For "a\nb", of length 3, start goes from 0 to 2 and then to
  // 4, which ends the loop. An empty script is read as one blank line.
  while (start <= script.size()) {
    const std::size_t end = script.find(u'\n', start);
    StringView line = script.substr(start, end == StringView::npos ? StringView::npos : end - start);
    ++number;
    start = end == StringView::npos ? script.size() + 1 : end + 1;
    // Accepts scripts with CR LF line ends; a CR left in place would become part of the last word.
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    // The number has already been counted up, so blank lines and comments keep the line numbers in
    // messages true to the script.
    if (line.empty() || line.front() == u'#') continue;
    TStep step;
    step.line = number;
    step.source = String(line);
    StringView rest = line;
    // Takes the verb off the front of rest, which then holds the arguments; verbs are matched
    // without regard to case.
    const String verb = LowerCase(NextScriptWord(rest));
    auto fail = [&](const String& why) { throw EScriptError(Format(u"line %d: %s: %s", {number, step.source, why})); };
    if (IsDialogVerb(verb)) {
      try {
        check.Add(String(static_cast<std::size_t>(number - checked - 1), u'\n') + String(line));
        checked = number;
      } catch (const EScriptError& e) {
        throw EScriptError(DriverFailure(e.Message(), number, step.source));
      }
      // The verb stays empty, which is how Run tells a dialog step from an IDE step.
      steps_.push_back(std::move(step));
      continue;
    }
    step.verb = verb;
    // The same arguments are kept in two forms: text is the whole rest with its escapes resolved,
    // for names and texts that may hold blanks, and words is the rest cut into words.
    step.text = UnescapeScriptText(rest);
    StringView words = rest;
    while (!words.empty()) step.words.push_back(NextScriptWord(words));
    auto needWords = [&](std::size_t count, const char16_t* what) {
      if (step.words.size() != count) fail(what);
    };
    if (verb == u"folder") {
      // Dialog lines do not set started, so they may precede this step. Several folder steps are
      // accepted as well; the last one wins, and each relative one is taken from the default
      // folder and not from the one before.
      if (started) fail(u"the folder step must come before every other step");
      if (step.text.empty()) fail(u"the folder step needs a folder");
      folder_ = step.text.front() == u'/' ? step.text : defaultFolder + u"/" + step.text;
      // Takes effect while reading and is not stored, so Run never meets a folder step.
      continue;
    }
    started = true;
    if (verb == u"open" || verb == u"switch" || verb == u"saveas") {
      if (step.text.empty()) fail(u"a file name is needed");
    } else if (verb == u"caret") {
      int row = 0;
      int col = 0;
      needWords(2, u"the caret needs a row and a column");
      // RunStep converts these words with StrToInt, which has no way to report a bad one as
      // nicely, so anything but whole numbers from 1 on has to stop here.
      if (!TryStrToInt(step.words[0], row) || !TryStrToInt(step.words[1], col) || row < 1 || col < 1) {
        fail(u"the row and the column are numbers from 1 on");
      }
    } else if (verb == u"edit") {
      if (step.text.empty()) fail(u"there is no text to type");
    } else if (verb == u"press") {
      if (step.words.empty()) fail(u"no key is named");
      for (const String& key : step.words) {
        if (TextToShortCut(key) == scNone) fail(u"\"" + key + u"\" is no key");
      }
    } else if (verb == u"page") {
      needWords(1, u"the page is code or designer");
      if (!SameText(step.words[0], u"code") && !SameText(step.words[0], u"designer")) {
        fail(u"the page is code or designer");
      }
    } else if (verb == u"save" || verb == u"closefile" || verb == u"undo" || verb == u"reload") {
      needWords(0, u"the step takes nothing more");
    } else if (verb == u"action") {
      needWords(1, u"the action needs a name");
    } else if (verb == u"menu") {
      if (step.text.empty()) fail(u"the menu item needs a path");
    } else if (verb == u"dblclick") {
      if (step.words.empty()) fail(u"the control needs a name");
      // Word 0 is the control's name; only the words after it must be modifier keys.
      for (std::size_t w = 1; w < step.words.size(); ++w) {
        if (ShiftOf(step.words[w]) == 0) fail(u"\"" + step.words[w] + u"\" is not Ctrl, Shift or Alt");
      }
    } else if (verb == u"editorfocus") {
      needWords(0, u"the step takes nothing more");
    } else if (verb == u"toolbar") {
      constexpr const char16_t* kHow =
          u"toolbar dock BAR DOCK [ROW [POS]], toolbar float BAR or toolbar click BAR ITEM";
      const std::size_t n = step.words.size();
      const String what = n > 0 ? LowerCase(step.words[0]) : String();
      // The counts include the word dock, float or click itself: "dock BAR DOCK 0 2" makes 5
      // words, the row being word 3 and the position word 4.
      bool ok = (what == u"dock" && n >= 3 && n <= 5) || (what == u"float" && n == 2) || (what == u"click" && n == 3);
      for (std::size_t w = 3; ok && what == u"dock" && w < n; ++w) {
        int value = 0;
        // Negative numbers are refused here, which leaves -1 free for RunStep to mean that the row
        // or the position was not given.
        ok = TryStrToInt(step.words[w], value) && value >= 0;
      }
      if (!ok) fail(kHow);
    } else if (verb == u"program") {
      constexpr const char16_t* kHow = u"program exit CODE, program nostart or program running";
      int code = 0;
      // The code is parsed only to see that it is a number; RunStep reads it again.
      const bool ok =
          (step.words.size() == 2 && SameText(step.words[0], u"exit") && TryStrToInt(step.words[1], code)) ||
          (step.words.size() == 1 && (SameText(step.words[0], u"nostart") || SameText(step.words[0], u"running")));
      if (!ok) fail(kHow);
    } else if (verb == u"designer") {
      constexpr const char16_t* kWhat =
          u"designer add NAME CLASS [PARENT], select NAME, rename NAME NEWNAME or delete NAME";
      if (step.words.empty()) fail(kWhat);
      const String what = LowerCase(step.words[0]);
      const std::size_t n = step.words.size();
      const bool ok = (what == u"add" && (n == 3 || n == 4)) || (what == u"select" && n == 2) ||
                      (what == u"rename" && n == 3) || (what == u"delete" && n == 2);
      if (!ok) fail(kWhat);
    } else if (verb == u"desktop") {
      constexpr const char16_t* kHow = u"desktop load FILE or desktop save FILE";
      const bool ok = step.words.size() == 2 && (SameText(step.words[0], u"load") || SameText(step.words[0], u"save"));
      if (!ok) fail(kHow);
    } else if (verb == u"elapse") {
      int ms = 0;
      needWords(1, u"the step needs a number of milliseconds");
      if (!TryStrToInt(step.words[0], ms) || ms < 0) fail(u"the step needs a number of milliseconds");
    } else if (verb == u"print") {
      constexpr const char16_t* kPrintWhat =
          u"print what: buffer, caret, messages, modules, keys, shown, window, actions, menu, focus, mouse, "
          u"designer, programs, toolbars or form NAME";
      if (step.words.empty()) fail(kPrintWhat);
      if (SameText(step.words[0], u"form")) {
        needWords(2, u"print form needs the form's name");
      } else {
        needWords(1, kPrintWhat);
      }
      // RunStep treats a word it does not recognize as "shown", so this list is what keeps a
      // misspelled one from printing the dialog texts. A new word needs an entry here and a branch
      // there.
      static constexpr std::array<const char16_t*, 15> kWhat = {
          u"buffer", u"caret", u"messages", u"modules",  u"keys",     u"shown",    u"window", u"actions",
          u"menu",   u"focus", u"mouse",    u"designer", u"programs", u"toolbars", u"form"};
      bool known = false;
      for (const char16_t* what : kWhat) known = known || SameText(step.words[0], what);
      if (!known) fail(kPrintWhat);
    } else {
      fail(u"unknown step (qorhost --help lists the steps)");
    }
    steps_.push_back(std::move(step));
  }
}

// One driver serves the whole run, so the texts it has shown add up over the steps. The first
// failure ends the run, and output keeps what was printed up to then.
std::optional<String> TScriptRunner::Run(THost& host, ManualClock& clock, std::string& output, THostShell* shell) {
  TScriptedDriver driver;
  driver.SetClock(&clock);
  host.SetPromptHandler([&driver](const String& question) { return Ask(driver, question); });
  struct TResetPrompt {
    THost& host;
    // The handler refers to the driver in this function. Being declared after the driver, this
    // guard is destroyed before it, so the host is never left with a handler to a dead driver,
    // whichever return is taken.
    ~TResetPrompt() { host.SetPromptHandler(nullptr); }
  } reset{host};

  int fedLines = 0;               // the driver's line count so far
  std::vector<const TStep*> fed;  // the dialog steps handed to it
  std::size_t i = 0;
  // Dialog steps before the first IDE step have nothing to drive.
  if (!steps_.empty() && steps_.front().verb.empty()) {
    // Only the very first step needs this test: any later dialog step is collected behind the IDE
    // step before it.
    return Format(u"line %d: %s: no IDE step before it brings up a dialog", {steps_[0].line, steps_[0].source});
  }
  while (i < steps_.size()) {
    const TStep& step = steps_[i++];
    fed.clear();
    // Collected before the step runs, because a dialog it brings up may have to be answered before
    // the step can return.
    for (; i < steps_.size() && steps_[i].verb.empty(); ++i) {
      const TStep& dialog = steps_[i];
      // Pads with empty lines as the constructor does, so that the driver's messages carry the
      // script's own line numbers.
      String lines(static_cast<std::size_t>(dialog.line - fedLines - 1), u'\n');
      driver.Add(lines + dialog.source);
      fedLines = dialog.line;
      fed.push_back(&dialog);
    }
    std::optional<String> failure;
    try {
      failure = RunStep(host, clock, driver, shell, step, output);
    } catch (const std::exception& e) {
      // An exception from the IDE or from an add-in's code ends the script as an ordinary failure
      // with its line.
      failure = Format(u"line %d: %s: %s", {step.line, step.source, FromUtf8(e.what())});
    }
    // Comes before the step's own failure: when a dialog line goes wrong, the step often fails
    // only as a result, and the driver's message names the cause.
    if (driver.Failure()) return DriverFailure(*driver.Failure(), step.line, step.source);
    if (failure) return failure;
    if (const int pending = driver.PendingSteps(); pending > 0) {
      // The unused steps are the last ones handed over. With 3 fed and 2 pending this is fed[1],
      // the first that no dialog took. The count cannot include older steps, as leftovers end the
      // run right here.
      const TStep& unused = *fed[fed.size() - static_cast<std::size_t>(pending)];
      return Format(u"line %d: %s: no dialog of the step on line %d took it", {unused.line, unused.source, step.line});
    }
  }
  return std::nullopt;
}

// Runs one IDE step and returns nothing on success, else the message for the user. Exceptions are
// left to Run.
std::optional<String> TScriptRunner::RunStep(THost& host, ManualClock& clock, TScriptedDriver& driver,
                                             THostShell* shell, const TStep& step, std::string& output) {
  auto fail = [&](const String& why) { return Format(u"line %d: %s: %s", {step.line, step.source, why}); };
  TIdeDriver ide(host.shared_from_this());
  const String& verb = step.verb;
  // Lists the steps that do without a file, so a new verb needs an open file unless it is added
  // here. Of the print steps, only buffer, caret and designer need one.
  const bool needsFile = verb != u"open" && verb != u"elapse" && verb != u"page" && verb != u"press" &&
                         verb != u"action" && verb != u"dblclick" && verb != u"menu" && verb != u"editorfocus" &&
                         verb != u"program" && verb != u"toolbar" && verb != u"desktop" &&
                         !(verb == u"print" && !SameText(step.words[0], u"buffer") &&
                           !SameText(step.words[0], u"caret") && !SameText(step.words[0], u"designer"));
  // The branches below use shell without testing it, so each verb or print word that touches it
  // must be named here.
  const bool needsShell =
      verb == u"action" || verb == u"dblclick" || verb == u"menu" || verb == u"editorfocus" || verb == u"program" ||
      verb == u"toolbar" || verb == u"desktop" ||
      (verb == u"print" &&
       (SameText(step.words[0], u"window") || SameText(step.words[0], u"actions") || SameText(step.words[0], u"menu") ||
        SameText(step.words[0], u"programs") || SameText(step.words[0], u"toolbars")));
  if (needsShell && !shell) return fail(u"the IDE has no edit window here");
  if (needsFile && !ide.Buffer()) return fail(u"no file is open");

  if (verb == u"open") {
    const String& name = step.text;
    // Only an absolute name outside the folder comes in here. The constructor has refused an empty
    // text, so front() has a character to look at.
    if (name.front() == u'/' && host.Files().Resolve(name).empty()) {
      // A file elsewhere: its folder may be read, never written.
      // A link is followed: the folder of the file it leads to.
      std::error_code ec;
      // This form of the call accepts a path whose last parts do not exist and reports errors
      // through ec instead of throwing. On an error no folder is opened up for reading, and Open
      // below decides.
      const auto real = std::filesystem::weakly_canonical(std::filesystem::path(ToFileNameBytes(name)), ec);
      if (!ec) host.AllowReading(FolderOf(FromFileNameBytes(real.generic_string())));
    }
    if (!ide.Open(name)) return fail(u"the file cannot be opened (it is missing, or opening was cancelled)");
  } else if (verb == u"switch") {
    if (!ide.SwitchTo(step.text)) return fail(u"the file is not open");
  } else if (verb == u"caret") {
    const int row = StrToInt(step.words[0]);
    const int col = StrToInt(step.words[1]);
    // Only the row is checked against the file; the column may lie beyond the end of the line.
    if (row > ide.Buffer()->GetLinesInBuffer()) {
      return fail(Format(u"the file has %d lines", {ide.Buffer()->GetLinesInBuffer()}));
    }
    ide.MoveCaret(row, col);
  } else if (verb == u"edit") {
    if (host.PageKind() != THost::TPageKind::Code) return fail(u"the form designer is in front, not the code editor");
    if (!ide.Type(step.text)) return fail(u"the editor refused the text (read only?)");
  } else if (verb == u"press") {
    for (const String& key : step.words) {
      const TShortCut shortCut = TextToShortCut(key);
      TWord vk = 0;
      TShiftState shift = 0;
      ShortCutToKey(shortCut, vk, shift);
      // Lives for one turn of the loop, so each key is released again before the next one is
      // pressed.
      const TKeyDownScope down(vk, shift);  // GetKeyState sees the keys held
      host.PressKey(shortCut);
    }
  } else if (verb == u"page") {
    const auto kind = SameText(step.words[0], u"code") ? THost::TPageKind::Code : THost::TPageKind::Designer;
    // The window passes the page on to the host itself; without a window the host is told
    // directly.
    if (shell) {
      shell->EditWindow().ShowPage(kind);
    } else {
      host.SetPageKind(kind);
    }
  } else if (verb == u"action") {
    const TCustomAction* action = shell->FindAction(step.words[0]);
    if (!action) return fail(u"the IDE has no such action");
    // Tested apart from the run, so that a disabled action is not reported as one that nothing
    // handled.
    if (!action->Enabled()) return fail(u"the action is disabled");
    if (!shell->RunAction(step.words[0])) return fail(u"nothing ran the action");
  } else if (verb == u"menu") {
    String why;
    if (!shell->RunMenu(step.text, why)) return fail(why);
  } else if (verb == u"dblclick") {
    TEditWindow& window = shell->EditWindow();
    TControl* control = window.FindChildControl(step.words[0]);
    if (!control) return fail(u"the edit window has no such control on its page");
    TShiftState shift = 0;
    for (std::size_t w = 1; w < step.words.size(); ++w) shift |= ShiftOf(step.words[w]);
    DoubleClickControl(control, shift);
  } else if (verb == u"save") {
    if (!ide.Save()) return fail(u"the file could not be saved (outside the folder, or refused)");
  } else if (verb == u"saveas") {
    const auto buffer = ide.Buffer();
    if (!host.SaveModuleAs(buffer->Module(), step.text)) {
      return fail(u"the file could not be saved there (outside the folder, or another file's name)");
    }
  } else if (verb == u"closefile") {
    if (!ide.Close()) return fail(u"the file was not closed");
  } else if (verb == u"undo") {
    if (!ide.Undo()) return fail(u"there is nothing to undo");
  } else if (verb == u"reload") {
    if (!host.ReloadFile(ide.Buffer()->FileName())) return fail(u"the file could not be read again");
  } else if (verb == u"editorfocus") {
    TEditWindow& window = shell->EditWindow();
    // With the designer in front the step fails instead of switching the page, since a script that
    // expects the code editor there is mistaken about the state.
    if (window.PageKind() != THost::TPageKind::Code) return fail(u"the form designer is in front, not the code editor");
    if (!window.Editor()->CanFocus()) return fail(u"the code editor cannot take the focus");
    window.FocusControl(window.Editor());
  } else if (verb == u"toolbar") {
    TEditWindow& window = shell->EditWindow();
    TToolbar* toolbar = window.FindToolbar(step.words[1]);
    if (!toolbar) return fail(u"the edit window has no toolbar " + step.words[1]);
    const String what = LowerCase(step.words[0]);
    String why;
    if (what == u"click") {
      if (!window.ClickToolbarItem(*toolbar, step.words[2], why)) return fail(why);
    } else {
      // Stays null for float, and a null dock is what tells MoveToolbar to take the toolbar out of
      // its dock.
      TToolbarDock* dock = nullptr;
      if (what == u"dock") {
        dock = window.FindDock(step.words[2]);
        if (!dock) return fail(u"the edit window has no dock " + step.words[2]);
      }
      const int row = step.words.size() > 3 ? StrToInt(step.words[3]) : -1;
      const int pos = step.words.size() > 4 ? StrToInt(step.words[4]) : -1;
      if (!window.MoveToolbar(*toolbar, dock, row, pos, why)) return fail(why);
    }
  } else if (verb == u"program") {
    TShellExecuteResult outcome;  // nostart
    // Only exit and running change the outcome; nostart leaves it as constructed. The exit code
    // applies to exit alone.
    if (SameText(step.words[0], u"exit")) {
      outcome = {TShellExecuteOutcome::Finished, StrToInt(step.words[1])};
    } else if (SameText(step.words[0], u"running")) {
      outcome.Outcome = TShellExecuteOutcome::StillRunning;
    }
    shell->Programs().SetOutcome(outcome);
  } else if (verb == u"designer") {
    THostFormDesigner* designer = DesignerOf(ide);
    if (!designer) return fail(u"the file in front has no form");
    const String what = LowerCase(step.words[0]);
    String why;
    if (what == u"add") {
      if (!designer->AddComponent(step.words[1], step.words[2], step.words.size() == 4 ? step.words[3] : String(),
                                  why)) {
        return fail(why);
      }
    } else if (what == u"select" && step.words[1] == u"-") {
      // The "-" means "nothing" for select only; for rename and delete it is looked up as a
      // component's name.
      designer->SelectComponent(nullptr);
    } else {
      TComponent* component = designer->Find(step.words[1]);
      if (!component) return fail(u"the form has no component " + step.words[1]);
      if (what == u"select") {
        designer->SelectComponent(component);
      } else if (what == u"rename") {
        if (!designer->RenameComponent(component, step.words[2], why)) return fail(why);
      } else if (!designer->DeleteComponent(component)) {
        return fail(u"the form's root cannot be deleted");
      }
    }
  } else if (verb == u"desktop") {
    const String& name = step.words[1];
    TDesktopFile desktop;
    if (SameText(step.words[0], u"load")) {
      // A name outside the folder and a missing file give the same message, and both are caught
      // before the desktop is touched.
      if (host.Files().Resolve(name).empty() || !host.Files().Exists(name)) return fail(u"there is no such file");
      desktop.SetText(FromUtf8(host.Files().Read(name)));
      shell->Desktop().LoadDesktop(desktop);
    } else {
      // Asked before SaveDesktop, so that no dockable window has to write its section for a file
      // that is going to be refused.
      if (host.Files().ResolveWritable(name).empty()) return fail(u"the file lies outside the folder");
      shell->Desktop().SaveDesktop(desktop, false);
      host.Files().Write(name, ToUtf8(desktop.Text()));
    }
  } else if (verb == u"elapse") {
    const int ms = StrToInt(step.words[0]);
    // A millisecond at a time, so that timers fire at their times, in order;
    // the background work due at each one is waited for in real time, so
    // that what the step caused is done no matter how long it takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(backgroundWaitMs_);
    // The deadline is set once for the whole step, so a long elapse shares a single allowance of
    // real time instead of getting a new one for each millisecond.
    const auto settle = [&]() -> std::optional<String> {
      if (SettleBackgroundWork(deadline)) return std::nullopt;
      return fail(
          Format(u"background work was still due after %d ms of real time", {static_cast<int>(backgroundWaitMs_)}));
    };
    for (int t = 0; t < ms; ++t) {
      // The order matters: the clock moves, the timers that are now due fire, and then the work
      // they started is waited for, before the next millisecond begins.
      clock.Advance(1);
      RunMessages();
      if (auto failure = settle()) return failure;
    }
    // "elapse 0" leaves the clock alone but still runs the waiting messages and waits for
    // background work, which the loop above does not do for it.
    if (ms == 0) {
      RunMessages();
      if (auto failure = settle()) return failure;
    }
  } else if (verb == u"print") {
    const String what = LowerCase(step.words[0]);
    if (what == u"buffer") {
      if (!ide.Buffer()) return fail(u"no file is open");
      // No line break is added, so that the output matches the text byte for byte; what the next
      // print step writes follows directly.
      output += ide.Buffer()->Text();
    } else if (what == u"caret") {
      if (!ide.View()) return fail(u"no file is open");
      const TOTAEditPos pos = ide.View()->GetCursorPos();
      output += ToUtf8(Format(u"%d %d\n", {pos.Line, pos.Col}));
    } else if (what == u"messages") {
      for (const TMessageRecord& m : host.Messages().Records()) {
        String line = u"[" + m.Group + u"] ";
        if (m.Title) {
          line += m.Text;
        } else {
          if (!m.FileName.empty()) line += Format(u"%s(%d,%d): ", {m.FileName, m.Line, m.Column});
          if (!m.Prefix.empty()) line += m.Prefix + u" ";
          line += m.Text;
        }
        output += ToUtf8(line) + "\n";
      }
    } else if (what == u"modules") {
      for (const auto& module : host.Modules()) output += ToUtf8(module->FileName()) + "\n";
    } else if (what == u"keys") {
      for (TShortCut key : host.KeysPassedOn()) output += ToUtf8(ShortCutToText(key)) + "\n";
    } else if (what == u"window") {
      PrintControls(shell->EditWindow(), 0, output);
      output += shell->EditWindow().PageKind() == THost::TPageKind::Code ? "page code\n" : "page designer\n";
    } else if (what == u"actions") {
      for (const String& name : shell->ActionRuns()) output += ToUtf8(name) + "\n";
    } else if (what == u"menu") {
      for (const String& path : shell->MainMenu().ItemPaths()) output += ToUtf8(path) + "\n";
      // The popup's items get the prefix that the menu step expects in a path, so a printed line
      // can be used as its argument.
      for (const String& path : shell->EditWindow().EditorLocalMenu()->ItemPaths()) {
        output += "EditorLocalMenu/" + ToUtf8(path) + "\n";
      }
    } else if (what == u"focus") {
      TScreen* screen = Screen();
      for (TControl* control : ParentChain(screen ? screen->ActiveControl() : nullptr)) {
        output += ToUtf8(control->Name()) + ": " + ToUtf8(control->ClassName()) + "\n";
      }
    } else if (what == u"designer") {
      THostFormDesigner* designer = DesignerOf(ide);
      if (!designer) return fail(u"the file in front has no form");
      output += designer->Describe();
    } else if (what == u"form") {
      TCustomForm* form = ScreenForm(step.words[1]);
      if (!form) return fail(u"there is no form " + step.words[1] + u" on the screen");
      PrintViews(*form, output);
    } else if (what == u"toolbars") {
      output += shell->EditWindow().DescribeToolbars();
    } else if (what == u"programs") {
      output += shell->Programs().Describe();
    } else if (what == u"mouse") {
      TScreen* screen = Screen();
      // Without a screen object the position is printed as that of a default point.
      const TPoint at = screen ? screen->CursorPos() : TPoint{};
      output += ToUtf8(Format(u"%d %d\n", {at.X, at.Y}));
    } else {
      // Reached for "shown" alone, as the constructor lets no other word through. The texts are
      // those of all dialogs since the run began, not only of the last step.
      for (const String& text : driver.ShownTexts()) output += ToUtf8(text) + "\n";
    }
  }
  return std::nullopt;
}

}  // namespace qor::host

/*
 * Turns a script of one step a line into checked steps, then runs them in order against the IDE
 * host until one fails, which is reported as "line N: LINE: WHY". Two tables steer this, one row
 * an IDE verb and one row a print topic, each naming what must be there, the help text and the
 * function to run. The checks run when the script is read, so the run functions index words and
 * convert numbers without testing them again. Dialog steps are kept with an empty verb and handed
 * to the scripted driver before the IDE step above them runs, because its dialogs come up while it
 * runs. Steps print into a buffer that goes to the caller's sink after each step.
 */
#include "host/shell/ScriptRunner.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "host/core/FormDesigner.h"
#include "host/core/Modules.h"
#include "host/shell/IdeDriver.h"
#include "host/text/Utf8Text.h"
#include "platform/os/BackgroundWork.h"
#include "platform/os/Registry.h"
#include "platform/ota/OtaDockForm.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor::host {

namespace {

// ---- reading ------------------------------------------------------------------------------------

// The driver's "Script line N: WHY: LINE" as "line N: LINE: WHY"; other
// messages of the driver come after the IDE step's line and source.
String DriverFailure(const String& message, int line, const String& source) {
  const String prefix = Format(u"Script line %d: ", {line});
  const String suffix = u": " + source;
  if (message.starts_with(prefix) && message.ends_with(suffix) && message.size() > prefix.size() + suffix.size()) {
    return Format(u"line %d: %s: %s",
                  {line, source, message.substr(prefix.size(), message.size() - prefix.size() - suffix.size())});
  }
  if (message.starts_with(u"Script line ")) return message.substr(7);
  return Format(u"line %d: %s: %s", {line, source, message});
}

// Lines starting with these words go to the scripted driver, not to kVerbs. The size has to match
// the list: a larger one would leave null pointers at the end, which IsDialogVerb and MakeHelp
// would read as text. The order here is the order in the help.
constexpr std::array<const char16_t*, 11> kDialogVerbs = {
    u"type", u"key", u"click", u"choose", u"focus", u"close", u"answer", u"expect", u"wait", u"popup", u"dismiss"};

bool IsBlank(Char c) { return c == u' ' || c == u'\t'; }

// Compares exactly, so the caller passes the verb in lower case.
bool IsDialogVerb(const String& verb) {
  for (const char16_t* v : kDialogVerbs) {
    if (verb == v) return true;
  }
  return false;
}

// 0 doubles as "not a modifier": FormActionIndex stops at such a word, CheckModifiers rejects it.
TShiftState ShiftOf(const String& word) {
  if (SameText(word, u"Ctrl")) return ssCtrl;
  if (SameText(word, u"Shift")) return ssShift;
  if (SameText(word, u"Alt")) return ssAlt;
  return 0;
}

// The bound is inclusive: rows and columns pass 1, toolbar places and milliseconds pass 0.
bool IsNumberFrom(const String& word, int least, int& value) { return TryStrToInt(word, value) && value >= least; }

// The unescaped rest of the step's line after its verb and count words.
String RestAfterWords(const TScriptStep& step, std::size_t count) {
  // Starts again from the source line because splitting into words loses where the free text
  // begins. For "form Main type Edit1 some text" the count is 3: after the verb, "Main", "type"
  // and "Edit1" are skipped and "some text" is left.
  StringView rest = step.source;
  NextScriptWord(rest);  // the verb
  for (std::size_t i = 0; i < count; ++i) NextScriptWord(rest);
  return UnescapeScriptText(rest);
}

// ---- running ------------------------------------------------------------------------------------

// What a step needs before it can run.
enum TNeeds : unsigned { kNothing = 0, kFile = 1, kShell = 2 };

// Made once for a run and shared by its steps, unlike TStepRun, which is built anew for each step.
struct TRunState {
  // How much real time one elapse step may spend waiting for background work. Run overwrites this
  // default with the runner's own setting.
  std::uint32_t backgroundWaitMs = 10000;
  // The IDE's clock when the last caret or select step placed the caret.
  std::optional<std::uint64_t> caretPlacedAt;
};

// What a step's function gets to work with. It holds references to locals of Run and must not
// outlive the step.
struct TStepRun {
  THost& host;
  ManualClock& clock;
  TScriptedDriver& driver;
  // May be null, when the host runs without an edit window. A function reached through kShell can
  // use it untested; RunPage, which has no such need, tests it itself.
  THostShell* shell;
  TIdeDriver& ide;
  const TScriptStep& step;
  // This step's text alone; Run passes it to the sink once the step is over, whether or not it
  // failed.
  std::string& output;
  const TScriptLimits& limits;
  TRunState& state;

  // Gives the reason together with the IDE step's own line, in the shape DriverFailure brings the
  // driver's messages into.
  String Fail(const String& why) const { return Format(u"line %d: %s: %s", {step.line, step.source, why}); }
};

using TResult = std::optional<String>;

// "/src/a.pas" gives "/src", "/a.pas" gives "/" (not an empty string), and a bare "a.pas" gives
// ".".
String FolderOf(const String& path) {
  const auto slash = path.rfind(u'/');
  if (slash == String::npos) return u".";
  return slash == 0 ? String(u"/") : path.substr(0, slash);
}

// Questions the host asks itself are put to the driver as a message box, so a dialog step of the
// script answers them like any other dialog. A result other than yes or no counts as Cancel.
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
  return TPromptAnswer::Cancel;
}

// Writes a control before its children, two blanks deeper a level. Controls that are no
// TWinControl hold no children and end the descent.
void PrintControls(const TControl& control, int depth, std::string& output) {
  output += std::string(static_cast<std::size_t>(depth) * 2, ' ') + ToUtf8(control.Name()) + ": " +
            ToUtf8(control.ClassName()) + "\n";
  if (const auto* container = dynamic_cast<const TWinControl*>(&control)) {
    for (int i = 0; i < container->ControlCount(); ++i) PrintControls(*container->Controls(i), depth + 1, output);
  }
}

// The first screen form of that name, else of that class name (ignoring case).
TCustomForm* ScreenForm(const String& name) {
  // Two passes, so that a form of that name wins over an earlier form whose class merely has it.
  TScreen* screen = Screen();
  if (!screen) return nullptr;
  for (int i = 0; i < screen->FormCount(); ++i) {
    if (SameText(screen->Forms(i)->Name(), name)) return screen->Forms(i);
  }
  for (int i = 0; i < screen->FormCount(); ++i) {
    if (SameText(screen->Forms(i)->ClassName(), name)) return screen->Forms(i);
  }
  return nullptr;
}

// A "Name: Class" line, then each line of text indented by two blanks.
void PrintText(const TControl& control, const String& text, std::string& output) {
  output += ToUtf8(control.Name()) + ": " + ToUtf8(control.ClassName()) + "\n";
  const std::string utf8 = ToUtf8(text);
  std::size_t start = 0;
  // A line break at the very end starts no further line, and empty text leaves just the heading:
  // "a\r\nb\n" prints "a" and "b", without the carriage return.
  while (start < utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string::npos) end = utf8.size();
    std::string line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    output += "  " + line + "\n";
    start = end + 1;
  }
}

// The tree and list views of a control and its children, depth first: a
// "Name: Class" line, then the nodes (two blanks a level, the selected one
// marked " *") or the rows (the caption, then " | " before each sub-item);
// the edits and memos, and the labels a toolbar holds, with their text.
void PrintViews(TControl& control, std::string& output) {
  // The text and the views are handled by two separate chains, and the children are visited after
  // both whatever the control itself was, so views nested in panels or frames are found. A label
  // outside a toolbar prints nothing.
  if (auto* edit = dynamic_cast<TCustomEdit*>(&control)) {
    PrintText(*edit, edit->Text(), output);
  } else if (auto* label = dynamic_cast<TLabel*>(&control); label && dynamic_cast<TToolbar*>(label->Parent())) {
    PrintText(*label, label->Caption(), output);
  }
  if (auto* tree = dynamic_cast<TTreeView*>(&control)) {
    output += ToUtf8(tree->Name()) + ": " + ToUtf8(tree->ClassName()) + "\n";
    // GetNext walks the whole tree, collapsed branches included, so the output doesn't depend on
    // what is expanded. A top node has level 0 and is indented by two blanks, its children by
    // four.
    for (TTreeNode* node = tree->Items().GetFirstNode(); node; node = node->GetNext()) {
      output += std::string(static_cast<std::size_t>(node->Level() + 1) * 2, ' ') + ToUtf8(node->Text());
      output += node == tree->Selected() ? " *\n" : "\n";
    }
  } else if (auto* list = dynamic_cast<TListView*>(&control)) {
    output += ToUtf8(list->Name()) + ": " + ToUtf8(list->ClassName()) + "\n";
    for (int i = 0; i < list->ItemCount(); ++i) {
      const TListItem& item = list->Item(i);
      output += "  " + ToUtf8(item.Caption);
      for (const String& sub : item.SubItems) output += " | " + ToUtf8(sub);
      output += "\n";
    }
  }
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (int i = 0; i < container->ControlCount(); ++i) PrintViews(*container->Controls(i), output);
  }
}

// The form designer of the module in front; nullptr when it has none.
THostFormDesigner* DesignerOf(TIdeDriver& ide) {
  // Null comes back with no file in front, with a file without a module, and with a module without
  // a form editor. The callers turn all of these into one failure.
  const auto buffer = ide.Buffer();
  const auto module = buffer ? buffer->Module() : nullptr;
  if (!module) return nullptr;
  for (const auto& editor : module->Editors()) {
    if (const auto form = std::dynamic_pointer_cast<THostFormEditor>(editor)) return form->Designer();
  }
  return nullptr;
}

// Prefers the application's message handling and falls back to the bare main loop; with neither
// there it does nothing.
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
    // The one successful way out: no work was pending before the queue was looked at, and the
    // queue is empty. Asked the other way round, a result posted between the two questions would
    // be missed.
    if (!busy && (loop == nullptr || !loop->HasPostedMessages())) return true;
    // Tested after the idle check, so work that is already done counts as done even when the
    // deadline has passed.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Sleeps only while workers are busy. When just messages wait they are run at once, which
    // keeps long elapse steps quick.
    if (busy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    RunMessages();
  }
}

// The visual column just after the last character of a 1-based row.
int RowEndColumn(const THostEditBuffer& buffer, int row) {
  // Steps over row - 1 line feeds to find the start of the row. In "ab\r\ncd" row 2 starts at
  // offset 4 and ends at 6; row 1 covers offsets 0 to 2, without the carriage return. A row beyond
  // the text gives column 1.
  const std::string& text = buffer.Text();
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return 1;
    start = lf + 1;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string::npos) end = text.size();
  // The carriage return belongs to the line break, not to the row. The start test keeps an empty
  // row from looking at the character before it.
  if (end > start && text[end - 1] == '\r') --end;
  const std::string_view rowText(text.data() + start, end - start);
  return VisualColumn(rowText, static_cast<int>(rowText.size()), buffer.Tabs());
}

// Whether the caret may go to row and col of the file in front: the row
// within the file, the column at most the limit past the row's end.
TResult CheckCaretPlace(TStepRun& run, int row, int col) {
  // Needs a file in front, which the kFile need of the caret and select steps ensures. That both
  // numbers are at least 1 was settled when the script was read; what depends on the file can only
  // be tested here.
  const auto buffer = run.ide.Buffer();
  if (row > buffer->GetLinesInBuffer()) return run.Fail(Format(u"the file has %d lines", {buffer->GetLinesInBuffer()}));
  const int end = RowEndColumn(*buffer, row);
  // A column within the row gives zero or less and passes. With a limit of 100 and a row ending at
  // column 11, column 111 is accepted and 112 refused. Subtracting, rather than adding the limit
  // to the end, can't overflow for a huge column.
  if (col - end > run.limits.maxColumnsPastRowEnd) {
    return run.Fail(Format(u"column %d lies more than %d columns past the end of row %d (column %d)",
                           {col, run.limits.maxColumnsPastRowEnd, row, end}));
  }
  return std::nullopt;
}

bool RequireUsable(const TControl* control) { return control->Showing() && control->IsEnabled(); }

// ---- checks of the words, when the script is read: the reason, or "" ------------------------

using TCheck = String (*)(const TScriptStep& step, const TScriptLimits& limits);

// As with all the checks, an empty string means the step passes; anything else is the reason put
// into the error. This one looks at the free text, NeedWords at the exact number of words.
String NeedText(const TScriptStep& step, const char16_t* why) { return step.text.empty() ? String(why) : String(); }
String NeedWords(const TScriptStep& step, std::size_t count, const char16_t* why) {
  return step.words.size() != count ? String(why) : String();
}

String CheckFile(const TScriptStep& step, const TScriptLimits&) { return NeedText(step, u"a file name is needed"); }
String CheckNothingMore(const TScriptStep& step, const TScriptLimits&) {
  return NeedWords(step, 0, u"the step takes nothing more");
}

// Each place is a row and a column, so the caret takes two words and a selection four. There is no
// upper bound here because the file isn't open yet; CheckCaretPlace applies it at run time.
String CheckPlaces(const TScriptStep& step, std::size_t places, const char16_t* howMany) {
  if (step.words.size() != places * 2) return howMany;
  for (const String& word : step.words) {
    int value = 0;
    if (!IsNumberFrom(word, 1, value)) return u"the row and the column are numbers from 1 on";
  }
  return String();
}

String CheckCaret(const TScriptStep& step, const TScriptLimits&) {
  return CheckPlaces(step, 1, u"the caret needs a row and a column");
}

String CheckSelect(const TScriptStep& step, const TScriptLimits&) {
  return CheckPlaces(step, 2, u"the selection needs a row and a column where it starts and where it ends");
}

String CheckEdit(const TScriptStep& step, const TScriptLimits&) { return NeedText(step, u"there is no text to type"); }

// Shared by the press step and the key action of the form step. Both convert the same words again
// later and count on none of them being scNone.
String CheckKeys(const std::vector<String>& keys) {
  if (keys.empty()) return u"no key is named";
  for (const String& key : keys) {
    if (TextToShortCut(key) == scNone) return u"\"" + key + u"\" is no key";
  }
  return String();
}

String CheckPress(const TScriptStep& step, const TScriptLimits&) { return CheckKeys(step.words); }

String CheckPage(const TScriptStep& step, const TScriptLimits&) {
  const bool ok = step.words.size() == 1 && (SameText(step.words[0], u"code") || SameText(step.words[0], u"designer"));
  return ok ? String() : String(u"the page is code or designer");
}

String CheckAction(const TScriptStep& step, const TScriptLimits&) {
  return NeedWords(step, 1, u"the action needs a name");
}

String CheckMenu(const TScriptStep& step, const TScriptLimits&) {
  return NeedText(step, u"the menu item needs a path");
}

// Words before from are left alone; the dblclick step passes 1 because its first word is the
// control's name.
String CheckModifiers(const std::vector<String>& words, std::size_t from) {
  for (std::size_t w = from; w < words.size(); ++w) {
    if (ShiftOf(words[w]) == 0) return u"\"" + words[w] + u"\" is not Ctrl, Shift or Alt";
  }
  return String();
}

String CheckDblClick(const TScriptStep& step, const TScriptLimits&) {
  if (step.words.empty()) return u"the control needs a name";
  return CheckModifiers(step.words, 1);
}

String CheckToolbar(const TScriptStep& step, const TScriptLimits&) {
  const std::size_t n = step.words.size();
  const String what = n > 0 ? LowerCase(step.words[0]) : String();
  // The count includes the action word: "dock BAR DOCK" is 3, with ROW 4 and with POS 5. Fixing
  // the counts here lets RunToolbar take words[2] for dock and click without asking.
  bool ok = (what == u"dock" && n >= 3 && n <= 5) || (what == u"float" && n == 2) || (what == u"click" && n == 3);
  // Only dock has numbers, in the words from index 3 on. The first word that is no number of at
  // least 0 clears ok and ends the loop.
  for (std::size_t w = 3; ok && what == u"dock" && w < n; ++w) {
    int value = 0;
    ok = IsNumberFrom(step.words[w], 0, value);
  }
  return ok ? String() : String(u"toolbar dock BAR DOCK [ROW [POS]], toolbar float BAR or toolbar click BAR ITEM");
}

String CheckProgram(const TScriptStep& step, const TScriptLimits&) {
  // Only whether the number can be read matters here, so negative exit codes pass; RunProgram
  // converts the word again.
  int code = 0;
  const bool ok =
      (step.words.size() == 2 && SameText(step.words[0], u"exit") && TryStrToInt(step.words[1], code)) ||
      (step.words.size() == 1 && (SameText(step.words[0], u"nostart") || SameText(step.words[0], u"running")));
  return ok ? String() : String(u"program exit CODE, program nostart or program running");
}

String CheckDesigner(const TScriptStep& step, const TScriptLimits&) {
  const std::size_t n = step.words.size();
  const String what = n > 0 ? LowerCase(step.words[0]) : String();
  // The NAME of select may also be "-", which RunDesigner treats as selecting nothing. RunDesigner
  // relies on no action but these four coming through.
  const bool ok = (what == u"add" && (n == 3 || n == 4)) || (what == u"select" && n == 2) ||
                  (what == u"rename" && n == 3) || (what == u"delete" && n == 2);
  return ok ? String() : String(u"designer add NAME CLASS [PARENT], select NAME, rename NAME NEWNAME or delete NAME");
}

String CheckDesktop(const TScriptStep& step, const TScriptLimits&) {
  const bool ok = step.words.size() == 2 && (SameText(step.words[0], u"load") || SameText(step.words[0], u"save"));
  return ok ? String() : String(u"desktop load FILE or desktop save FILE");
}

String CheckElapse(const TScriptStep& step, const TScriptLimits& limits) {
  int ms = 0;
  if (step.words.size() != 1 || !IsNumberFrom(step.words[0], 0, ms)) return u"the step needs a number of milliseconds";
  // The cast keeps its value because ms is known to be at least 0 by now. The limit comes from the
  // runner's limits, so a script can't keep the host stepping its clock for an unbounded time.
  if (static_cast<std::uint32_t>(ms) > limits.maxElapseMs) {
    return Format(u"one elapse step lets at most %d ms pass", {static_cast<std::int64_t>(limits.maxElapseMs)});
  }
  return String();
}

// ---- the form step: form FORM [Ctrl|Shift|Alt]... ACTION ...

// Where the action word of a form step is: after the form's name and the
// modifiers held.
std::size_t FormActionIndex(const TScriptStep& step, TShiftState& shift) {
  // Counting starts at 1 because word 0 is the form's name, even if that name is "Ctrl". For "form
  // Main Ctrl Shift click Tree" the result is 3, with both modifiers set in shift. When no action
  // word follows, the index lies at or past the end of the words, which CheckForm tests before
  // using it.
  shift = 0;
  std::size_t i = 1;
  while (i < step.words.size() && ShiftOf(step.words[i]) != 0) shift |= ShiftOf(step.words[i++]);
  return i;
}

constexpr const char16_t* kFormHow =
    u"form FORM [Ctrl|Shift|Alt]... click|dblclick NAME [ITEM], form FORM key KEY... or form FORM type NAME TEXT";

String CheckForm(const TScriptStep& step, const TScriptLimits&) {
  TShiftState shift = 0;
  const std::size_t at = FormActionIndex(step, shift);
  if (at >= step.words.size()) return kFormHow;
  const String action = LowerCase(step.words[at]);
  // The number of words behind the action: for "form Main click Button1" there are 3 words, the
  // action is at 1, and 1 is left. RunForm reads the control's name there.
  const std::size_t after = step.words.size() - at - 1;
  if (action == u"click" || action == u"dblclick") return after >= 1 ? String() : String(kFormHow);
  // Tested after the click actions have returned, so that "key" and "type" refuse modifiers
  // instead of ignoring them. A key with modifiers is written as one word, such as Ctrl+A.
  if (shift != 0) return u"only a click or a double-click takes Ctrl, Shift or Alt";
  if (action == u"key")
    return CheckKeys(std::vector<String>(step.words.begin() + static_cast<std::ptrdiff_t>(at) + 1, step.words.end()));
  // Only the control's name is required; the text may be empty, and the step then just moves the
  // focus.
  if (action == u"type") return after >= 1 ? String() : String(kFormHow);
  return kFormHow;
}

// ---- the print topics ---------------------------------------------------------------------------

using TAct = TResult (*)(TStepRun& run);

// A null syntax marks an unused slot in a verb's usage list. Both strings are literals in the
// tables, so pointers are enough.
struct TUsage {
  const char* syntax;
  // Lines after the first indented as the first; a leading '\n' puts the
  // help below the syntax.
  const char* help;
};

// The print verb itself needs nothing, as its topics differ; each topic states its own needs and
// RunPrint tests them.
struct TPrintTopic {
  const char16_t* name;
  unsigned needs;
  TUsage usage;
  TAct act;
};

// Adds no line break, so what comes out is exactly the text in the editor's buffer.
TResult PrintBuffer(TStepRun& run) {
  run.output += run.ide.Buffer()->Text();
  return std::nullopt;
}

TResult PrintCaret(TStepRun& run) {
  // A file can be in front without an editor view, so the kFile need doesn't cover this.
  if (!run.ide.View()) return run.Fail(u"no file is open");
  const TOTAEditPos pos = run.ide.View()->GetCursorPos();
  run.output += ToUtf8(Format(u"%d %d\n", {pos.Line, pos.Col}));
  return std::nullopt;
}

TResult PrintSelection(TStepRun& run) {
  const auto view = run.ide.View();
  if (!view) return run.Fail(u"no file is open");
  const auto block = view->GetBlock();
  // An invalid block fails the step, so a script can tell "nothing selected" from a selection with
  // empty text.
  if (!block->GetIsValid()) return run.Fail(u"nothing is selected");
  run.output += ToUtf8(Format(u"%d %d %d %d\n", {block->GetStartingRow(), block->GetStartingColumn(),
                                                 block->GetEndingRow(), block->GetEndingColumn()}));
  run.output += ToUtf8(block->GetText()) + "\n";
  return std::nullopt;
}

TResult PrintMessages(TStepRun& run) {
  for (const TMessageRecord& m : run.host.Messages().Records()) {
    String line = u"[" + m.Group + u"] ";
    if (m.Title) {
      line += m.Text;
    } else {
      if (!m.FileName.empty()) line += Format(u"%s(%d,%d): ", {m.FileName, m.Line, m.Column});
      if (!m.Prefix.empty()) line += m.Prefix + u" ";
      line += m.Text;
    }
    run.output += ToUtf8(line) + "\n";
  }
  return std::nullopt;
}

TResult PrintModules(TStepRun& run) {
  for (const auto& module : run.host.Modules()) run.output += ToUtf8(module->FileName()) + "\n";
  return std::nullopt;
}

TResult PrintKeys(TStepRun& run) {
  for (TShortCut key : run.host.KeysPassedOn()) run.output += ToUtf8(ShortCutToText(key)) + "\n";
  return std::nullopt;
}

TResult PrintShown(TStepRun& run) {
  for (const String& text : run.driver.ShownTexts()) run.output += ToUtf8(text) + "\n";
  return std::nullopt;
}

TResult PrintWindow(TStepRun& run) {
  PrintControls(run.shell->EditWindow(), 0, run.output);
  run.output += run.shell->EditWindow().PageKind() == THost::TPageKind::Code ? "page code\n" : "page designer\n";
  return std::nullopt;
}

TResult PrintActions(TStepRun& run) {
  for (const String& name : run.shell->ActionRuns()) run.output += ToUtf8(name) + "\n";
  return std::nullopt;
}

// The items of the popup menu get the prefix "EditorLocalMenu/", the root under which the menu
// step finds them, so a printed line can be used as a PATH.
TResult PrintMenu(TStepRun& run) {
  for (const String& path : run.shell->MainMenu().ItemPaths()) run.output += ToUtf8(path) + "\n";
  for (const String& path : run.shell->EditWindow().EditorLocalMenu()->ItemPaths()) {
    run.output += "EditorLocalMenu/" + ToUtf8(path) + "\n";
  }
  return std::nullopt;
}

TResult PrintFocus(TStepRun& run) {
  TScreen* screen = Screen();
  for (TControl* control : ParentChain(screen ? screen->ActiveControl() : nullptr)) {
    run.output += ToUtf8(control->Name()) + ": " + ToUtf8(control->ClassName()) + "\n";
  }
  return std::nullopt;
}

TResult PrintMouse(TStepRun& run) {
  TScreen* screen = Screen();
  const TPoint at = screen ? screen->CursorPos() : TPoint{};
  run.output += ToUtf8(Format(u"%d %d\n", {at.X, at.Y}));
  return std::nullopt;
}

TResult PrintToolbars(TStepRun& run) {
  run.output += run.shell->EditWindow().DescribeToolbars();
  return std::nullopt;
}

TResult PrintPrograms(TStepRun& run) {
  run.output += run.shell->Programs().Describe();
  return std::nullopt;
}

TResult PrintDesigner(TStepRun& run) {
  THostFormDesigner* designer = DesignerOf(run.ide);
  if (!designer) return run.Fail(u"the file in front has no form");
  run.output += designer->Describe();
  return std::nullopt;
}

// CheckPrint made sure that the second word is there for this topic.
TResult PrintForm(TStepRun& run) {
  TCustomForm* form = ScreenForm(run.step.words[1]);
  if (!form) return run.Fail(u"there is no form " + run.step.words[1] + u" on the screen");
  PrintViews(*form, run.output);
  return std::nullopt;
}

// A new topic is a row here and nothing more, unless it takes a further word: that is tied to the
// name "form" in CheckPrint and PrintTopicList. The rows appear in this order in the help and in
// the error message.
constexpr TPrintTopic kPrintTopics[] = {
    {u"buffer", kFile, {"print buffer", "the text of the file in front, byte for byte"}, PrintBuffer},
    {u"caret", kFile, {"print caret", "the caret as \"ROW COL\""}, PrintCaret},
    {u"selection",
     kFile,
     {"print selection",
      "the selection as \"ROW COL ROW COL\" (columns are 1-based\nbytes), then its text and a line break"},
     PrintSelection},
    {u"messages", kNothing, {"print messages", "the message view, one line a message"}, PrintMessages},
    {u"modules", kNothing, {"print modules", "the open files, one a line"}, PrintModules},
    {u"keys", kNothing, {"print keys", "the keys no key binding handled"}, PrintKeys},
    {u"shown", kNothing, {"print shown", "every text a dialog showed"}, PrintShown},
    {u"window", kShell, {"print window", "the edit window's controls, one a line, and its page"}, PrintWindow},
    {u"actions", kShell, {"print actions", "the IDE actions run so far"}, PrintActions},
    {u"menu", kShell, {"print menu", "the main menu's and the editor popup menu's items, one path a line"}, PrintMenu},
    {u"focus", kNothing, {"print focus", "the focused control and its parents, \"Name: Class\" a line"}, PrintFocus},
    {u"mouse", kNothing, {"print mouse", "the mouse position on the screen as \"X Y\""}, PrintMouse},
    {u"toolbars", kShell, {"print toolbars", "the edit window's docks and their toolbars and items"}, PrintToolbars},
    {u"programs", kShell, {"print programs", "the programs started, one a line, with how they ended"}, PrintPrograms},
    {u"designer",
     kFile,
     {"print designer", "the form of the file in front: its components, events,\nselection and changes"},
     PrintDesigner},
    {u"form",
     kNothing,
     {"print form NAME",
      "a shown or hidden form on the screen (by name or class\nname): its tree views, their nodes indented by level "
      "(the\nselected one marked \" *\"), its list views, a row a line\n(its columns joined by \" | \"), and its "
      "edits, memos and\ntoolbar labels, their text indented below their name"},
     PrintForm},
};

// The result points into the constant table and stays valid. Null means no such topic, which
// CheckPrint rejects, so RunPrint doesn't test for it.
const TPrintTopic* FindPrintTopic(const String& name) {
  for (const TPrintTopic& topic : kPrintTopics) {
    if (SameText(name, topic.name)) return &topic;
  }
  return nullptr;
}

// Joins the names with commas and an "or" before the last, for use in the error message.
String PrintTopicList() {
  String list;
  const std::size_t n = std::size(kPrintTopics);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) list += i + 1 == n ? u" or " : u", ";
    list += kPrintTopics[i].name;
    if (String(kPrintTopics[i].name) == u"form") list += u" NAME";
  }
  return list;
}

String CheckPrint(const TScriptStep& step, const TScriptLimits&) {
  const String what = u"print what: " + PrintTopicList();
  if (step.words.empty()) return what;
  const TPrintTopic* topic = FindPrintTopic(step.words[0]);
  if (topic == nullptr) return what;
  if (String(topic->name) == u"form") return NeedWords(step, 2, u"print form needs the form's name");
  // The pointer is read before what goes out of scope, because NeedWords makes a String of its own
  // from it.
  return NeedWords(step, 1, what.c_str());
}

// ---- what the IDE steps do ----------------------------------------------------------------------

TResult RunOpen(TStepRun& run) {
  const String& name = run.step.text;
  // front() is valid because CheckFile refuses an empty name. Only an absolute name the host's
  // files can't resolve so far needs the extra permission.
  if (name.front() == u'/' && run.host.Files().Resolve(name).empty()) {
    // A file elsewhere: its folder may be read, never written.
    // A link is followed: the folder of the file it leads to.
    std::error_code ec;
    // Resolves links before the folder is taken: if "/a/x.pas" leads to "/b/x.pas", "/b" becomes
    // readable. The weak form also takes a path whose end doesn't exist, and the error code keeps
    // it from throwing.
    const auto real = std::filesystem::weakly_canonical(std::filesystem::path(ToFileNameBytes(name)), ec);
    // A folder that does not exist adds nothing to read; opening a file in it fails later with its own message.
    if (!ec) (void)run.host.AllowReading(FolderOf(FromFileNameBytes(real.generic_string())));
  }
  if (!run.ide.Open(name)) return run.Fail(u"the file cannot be opened (it is missing, or opening was cancelled)");
  return std::nullopt;
}

// The folder joins the IDE's library search path (the "Search Path" of its
// Win32 library key, as the IDE's options dialog writes it) and may be read.
TResult RunLibrary(TStepRun& run) {
  const String& folder = run.step.text;
  // Only an absolute folder is taken. A relative one would depend on the folder of whoever reads
  // the search path later.
  if (folder.front() != u'/' || !DirectoryExists(folder)) return run.Fail(u"the folder does not exist");
  // Comes before the registry is touched, so a folder the host refuses doesn't end up in the
  // search path.
  if (!run.host.AllowReading(folder)) return run.Fail(u"the folder cannot be read");
  TRegistry registry(TRootKey::CurrentUser);
  if (!registry.OpenKey(u"\\" + run.host.BaseRegistryKey() + u"\\Library\\Win32", true))
    return run.Fail(u"the IDE's library key cannot be written");
  String paths = registry.ValueExists(u"Search Path") ? registry.ReadString(u"Search Path") : String();
  // A semicolon is added only between entries: "/a" becomes "/a;/b", "/a;" also becomes "/a;/b",
  // and an empty path becomes "/b".
  if (!paths.empty() && paths.back() != u';') paths += u';';
  registry.WriteString(u"Search Path", paths + folder);
  return std::nullopt;
}

TResult RunSwitch(TStepRun& run) {
  if (!run.ide.SwitchTo(run.step.text)) return run.Fail(u"the file is not open");
  return std::nullopt;
}

TResult RunCaret(TStepRun& run) {
  // StrToInt can't fail on these words: CheckCaret has read both as numbers from 1 on.
  const int row = StrToInt(run.step.words[0]);
  const int col = StrToInt(run.step.words[1]);
  if (auto failure = CheckCaretPlace(run, row, col)) return failure;
  if (!run.ide.MoveCaret(row, col)) return run.Fail(u"the file has no editor view");
  // Kept for RunPress, which mentions a caret placed shortly before when a command doesn't run.
  // This is the IDE's clock, which stands still between steps unless something such as elapse
  // advances it.
  run.state.caretPlacedAt = run.clock.NowMs();
  return std::nullopt;
}

TResult RunSelect(TStepRun& run) {
  int place[4] = {};
  for (std::size_t i = 0; i < 4; ++i) place[i] = StrToInt(run.step.words[i]);
  // Both places are checked before the caret moves, so a selection with a bad end leaves caret and
  // selection as they were.
  if (auto failure = CheckCaretPlace(run, place[0], place[1])) return failure;
  if (auto failure = CheckCaretPlace(run, place[2], place[3])) return failure;
  const auto view = run.ide.View();
  const auto block = view->GetBlock();
  // As the user drags: the caret where the selection starts, then where it ends.
  view->SetCursorPos({place[1], place[0]});
  // BeginBlock and EndBlock go by where the caret is when they are called, so each has to follow
  // its own caret move. The positions are written column first, the reverse of the script's order.
  block->BeginBlock();
  view->SetCursorPos({place[3], place[2]});
  block->EndBlock();
  block->SetVisible(true);
  run.state.caretPlacedAt = run.clock.NowMs();
  return std::nullopt;
}

TResult RunEdit(TStepRun& run) {
  if (run.host.PageKind() != THost::TPageKind::Code) {
    return run.Fail(u"the form designer is in front, not the code editor");
  }
  if (!run.ide.Type(run.step.text)) return run.Fail(u"the editor refused the text (read only?)");
  return std::nullopt;
}

// Presses the keys one at a time and stops at the first whose binding took it without running its
// command. That is recognised from the host's list of passed-on keys: the list grew although a
// binding for those keys exists.
TResult RunPress(TStepRun& run) {
  for (const String& key : run.step.words) {
    const TShortCut shortCut = TextToShortCut(key);
    TWord vk = 0;
    TShiftState shift = 0;
    ShortCutToKey(shortCut, vk, shift);
    // The key bindings run only with the code editor in front and focused.
    const bool bindingsRun =
        run.host.EditorFocused() && run.host.TopBuffer() && run.host.PageKind() == THost::TPageKind::Code;
    // The list keeps growing over the run, so its length before the press tells which entries this
    // press adds.
    const std::size_t passedBefore = run.host.KeysPassedOn().size();
    {
      // The block ends with the press, so the keys are up again before the result is judged and
      // before the next key goes down.
      const TKeyDownScope down(vk, shift);  // GetKeyState sees the keys held
      run.host.PressKey(shortCut);
    }
    const std::vector<TShortCut>& passed = run.host.KeysPassedOn();
    // Nothing passed on means that the key was handled. With the bindings not running, being
    // passed on is the normal course for a key and no failure.
    if (!bindingsRun || passed.size() <= passedBefore) continue;
    // One press can add several keys, for instance when the second key of a chord is declined and
    // the first comes along with it. The whole group is looked up together.
    const std::vector<TShortCut> keys(passed.begin() + static_cast<std::ptrdiff_t>(passedBefore), passed.end());
    // Keys without a binding, such as plain letters, are passed on rightly.
    if (run.host.Keyboard().Find(keys).empty()) continue;
    // A binding took the keys and declined them: its command did not run.
    String why = Format(u"a key binding took %s, but its command did not run (it is disabled here)", {key});
    // Only adds a hint to the message. With the caret placed at 5000 and the key pressed at 5200
    // it says 200 ms; from 1000 ms on the caret is no longer suspected.
    if (run.state.caretPlacedAt && run.clock.NowMs() - *run.state.caretPlacedAt < 1000) {
      why += Format(
          u"; the caret was placed %d ms ago on the IDE's clock, and the add-in may not follow it yet "
          u"(elapse lets it)",
          {static_cast<std::int64_t>(run.clock.NowMs() - *run.state.caretPlacedAt)});
    }
    return run.Fail(why);
  }
  return std::nullopt;
}

TResult RunPage(TStepRun& run) {
  const auto kind = SameText(run.step.words[0], u"code") ? THost::TPageKind::Code : THost::TPageKind::Designer;
  // With an edit window the page is changed through it, so that its controls follow; without one
  // there is only the host's own record to set.
  if (run.shell) {
    run.shell->EditWindow().ShowPage(kind);
  } else {
    run.host.SetPageKind(kind);
  }
  return std::nullopt;
}

// Unknown, disabled and unhandled actions are told apart: the enabled state is asked before the
// run, which by itself would only report that nothing happened.
TResult RunAction(TStepRun& run) {
  const TCustomAction* action = run.shell->FindAction(run.step.words[0]);
  if (!action) return run.Fail(u"the IDE has no such action");
  if (!action->Enabled()) return run.Fail(u"the action is disabled");
  if (!run.shell->RunAction(run.step.words[0])) return run.Fail(u"nothing ran the action");
  return std::nullopt;
}

TResult RunMenu(TStepRun& run) {
  String why;
  if (!run.shell->RunMenu(run.step.text, why)) return run.Fail(why);
  return std::nullopt;
}

TResult RunDblClick(TStepRun& run) {
  TEditWindow& window = run.shell->EditWindow();
  // A control on the page that isn't in front isn't found, so a script may need a page step first.
  TControl* control = window.FindChildControl(run.step.words[0]);
  if (!control) return run.Fail(u"the edit window has no such control on its page");
  TShiftState shift = 0;
  // Word 0 is the control's name; CheckDblClick has accepted the rest as modifiers, so no 0 is
  // mixed in silently.
  for (std::size_t w = 1; w < run.step.words.size(); ++w) shift |= ShiftOf(run.step.words[w]);
  // The keys stay down until what the double click posted is handled, as a
  // user lets them go after the click.
  TKeyDownScope keys(0, shift);
  DoubleClickControl(control, shift);
  if (TMainLoop* loop = MainLoop()) loop->ProcessMessages();
  return std::nullopt;
}

TResult RunSave(TStepRun& run) {
  if (!run.ide.Save()) return run.Fail(u"the file could not be saved (outside the folder, or refused)");
  return std::nullopt;
}

TResult RunSaveAs(TStepRun& run) {
  if (!run.host.SaveModuleAs(run.ide.Buffer()->Module(), run.step.text)) {
    return run.Fail(u"the file could not be saved there (outside the folder, or another file's name)");
  }
  return std::nullopt;
}

TResult RunCloseFile(TStepRun& run) {
  if (!run.ide.Close()) return run.Fail(u"the file was not closed");
  return std::nullopt;
}

TResult RunUndo(TStepRun& run) {
  if (!run.ide.Undo()) return run.Fail(u"there is nothing to undo");
  return std::nullopt;
}

TResult RunReload(TStepRun& run) {
  if (!run.host.ReloadFile(run.ide.Buffer()->FileName())) return run.Fail(u"the file could not be read again");
  return std::nullopt;
}

TResult RunClearMessages(TStepRun& run) {
  run.host.Messages().ClearAll();
  return std::nullopt;
}

TResult RunEditorFocus(TStepRun& run) {
  TEditWindow& window = run.shell->EditWindow();
  if (window.PageKind() != THost::TPageKind::Code) {
    return run.Fail(u"the form designer is in front, not the code editor");
  }
  // Asked first so that the step fails with a reason of its own instead of trying to focus a
  // control that can't take it.
  if (!window.Editor()->CanFocus()) return run.Fail(u"the code editor cannot take the focus");
  window.FocusControl(window.Editor());
  return std::nullopt;
}

TResult RunToolbar(TStepRun& run) {
  const std::vector<String>& words = run.step.words;
  TEditWindow& window = run.shell->EditWindow();
  TToolbar* toolbar = window.FindToolbar(words[1]);
  if (!toolbar) return run.Fail(u"the edit window has no toolbar " + words[1]);
  const String what = LowerCase(words[0]);
  String why;
  // A click needs no dock and returns early; what follows is shared by dock and float.
  if (what == u"click") {
    if (!window.ClickToolbarItem(*toolbar, words[2], why)) return run.Fail(why);
    return std::nullopt;
  }
  // Stays null for float, which is how MoveToolbar is told to take the bar out of its dock.
  TToolbarDock* dock = nullptr;
  if (what == u"dock") {
    dock = window.FindDock(words[2]);
    if (!dock) return run.Fail(u"the edit window has no dock " + words[2]);
  }
  // -1 stands for a place the script left open. "toolbar dock Bar Top 2" passes row 2 and position
  // -1; float has just two words and passes -1 for both.
  const int row = words.size() > 3 ? StrToInt(words[3]) : -1;
  const int pos = words.size() > 4 ? StrToInt(words[4]) : -1;
  if (!window.MoveToolbar(*toolbar, dock, row, pos, why)) return run.Fail(why);
  return std::nullopt;
}

TResult RunProgram(TStepRun& run) {
  // Starts as "not started" and is changed for the other two forms. The outcome set at the end
  // holds for every later start until another program step replaces it.
  TShellExecuteResult outcome;  // nostart
  if (SameText(run.step.words[0], u"exit")) {
    outcome = {TShellExecuteOutcome::Finished, StrToInt(run.step.words[1])};
  } else if (SameText(run.step.words[0], u"running")) {
    outcome.Outcome = TShellExecuteOutcome::StillRunning;
  }
  run.shell->Programs().SetOutcome(outcome);
  return std::nullopt;
}

TResult RunDesigner(TStepRun& run) {
  const std::vector<String>& words = run.step.words;
  THostFormDesigner* designer = DesignerOf(run.ide);
  if (!designer) return run.Fail(u"the file in front has no form");
  const String what = LowerCase(words[0]);
  String why;
  if (what == u"add") {
    if (!designer->AddComponent(words[1], words[2], words.size() == 4 ? words[3] : String(), why)) {
      return run.Fail(why);
    }
    return std::nullopt;
  }
  // Handled before the lookup, which would otherwise search for a component called "-".
  if (what == u"select" && words[1] == u"-") {
    designer->SelectComponent(nullptr);
    return std::nullopt;
  }
  TComponent* component = designer->Find(words[1]);
  if (!component) return run.Fail(u"the form has no component " + words[1]);
  if (what == u"select") {
    designer->SelectComponent(component);
  } else if (what == u"rename") {
    if (!designer->RenameComponent(component, words[2], why)) return run.Fail(why);
  } else if (!designer->DeleteComponent(component)) {
    return run.Fail(u"the form's root cannot be deleted");
  }
  return std::nullopt;
}

TResult RunDesktop(TStepRun& run) {
  const String& name = run.step.words[1];
  TDesktopFile desktop;
  if (SameText(run.step.words[0], u"load")) {
    // Two tests with one message: the name may lie outside the folders the host can read, or
    // nothing may exist under it.
    if (run.host.Files().Resolve(name).empty() || !run.host.Files().Exists(name)) {
      return run.Fail(u"there is no such file");
    }
    desktop.SetText(FromUtf8(run.host.Files().Read(name)));
    run.shell->Desktop().LoadDesktop(desktop);
  } else {
    // Saving asks for a writable place, which is stricter than the Resolve used for loading. It is
    // tested before the windows write their sections, so a refused name costs nothing.
    if (run.host.Files().ResolveWritable(name).empty()) return run.Fail(u"the file lies outside the folder");
    run.shell->Desktop().SaveDesktop(desktop, false);
    run.host.Files().Write(name, ToUtf8(desktop.Text()));
  }
  return std::nullopt;
}

TResult RunElapse(TStepRun& run) {
  const int ms = StrToInt(run.step.words[0]);
  // A millisecond at a time, so that timers fire at their times, in order;
  // the background work due at each one is waited for in real time, so
  // that what the step caused is done no matter how long it takes.
  const std::uint32_t waitMs = run.state.backgroundWaitMs;
  // One deadline for the whole step, not one a millisecond: with a wait of 10000, "elapse 500" may
  // spend ten seconds of real time over all its 500 rounds together.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  const auto settle = [&]() -> TResult {
    if (SettleBackgroundWork(deadline)) return std::nullopt;
    return run.Fail(Format(u"background work was still due after %d ms of real time", {static_cast<int>(waitMs)}));
  };
  // The order inside matters: advancing makes timers due, running the messages lets them fire, and
  // settling waits for the work they started. Only then does the next millisecond begin, so the
  // results don't depend on how fast the machine is.
  for (int t = 0; t < ms; ++t) {
    run.clock.Advance(1);
    RunMessages();
    if (auto failure = settle()) return failure;
  }
  // "elapse 0" doesn't move the clock but still handles waiting messages and finishes the
  // background work due now.
  if (ms == 0) {
    RunMessages();
    if (auto failure = settle()) return failure;
  }
  return std::nullopt;
}

TResult RunPrint(TStepRun& run) {
  const TPrintTopic* topic = FindPrintTopic(run.step.words[0]);
  // The topic's needs are tested here because the print verb's row asks for nothing. After this
  // the topic's function may use shell and buffer without testing.
  if ((topic->needs & kShell) && !run.shell) return run.Fail(u"the IDE has no edit window here");
  if ((topic->needs & kFile) && !run.ide.Buffer()) return run.Fail(u"no file is open");
  return topic->act(run);
}

// ---- the form step

// Whether a caption is named by name: the same text, ignoring case after
// the first pass, or (the third pass) text that starts with the name and
// goes on with a character no identifier has ("Greet" names the members
// list's "Greet( ): string;").
bool Names(StringView caption, StringView name, int pass) {
  // The passes go from strict to loose, and the callers try a pass on all candidates before the
  // next one.
  if (pass == 0) return caption == name;
  if (pass == 1) return SameText(caption, name);
  // The caption has to be longer than the name, so the character after it exists. An empty name
  // would otherwise match any caption that doesn't start like an identifier.
  if (name.empty() || caption.size() <= name.size() || !SameText(caption.substr(0, name.size()), name)) return false;
  const Char next = caption[name.size()];
  // "Greet" matches "Greet( )" because '(' follows, but not "Greeting" or "Greet_2".
  return next != u'_' && !IsLetterOrDigit(next);
}

// The node a path names: a node's caption (the first, depth first), else
// captions joined by '/' from a top node down.
TTreeNode* FindNode(TTreeView& tree, StringView path) {
  // The passes are the outer loop, so an exact caption deep in the tree wins over an earlier one
  // that differs in case. A whole caption is tried before a path, so captions that contain '/' can
  // be named too.
  for (int pass = 0; pass < 3; ++pass) {
    for (TTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNext()) {
      if (Names(node->Text(), path, pass)) return node;
    }
  }
  TTreeNode* level = tree.Items().GetFirstNode();
  while (level) {
    TTreeNode* next = nullptr;
    for (TTreeNode* node = level; node; node = node->GetNextSibling()) {
      const String& caption = node->Text();
      if (SameText(caption, path)) return node;
      // Matches by the caption's length instead of splitting at the first '/', so a caption
      // holding one still works as a part of the path. For "Public/Greet" the caption "Public" has
      // 6 characters and path[6] is '/'; "Greet" is then looked for among the children.
      if (path.size() > caption.size() && path[caption.size()] == u'/' &&
          SameText(caption, path.substr(0, caption.size())) && node->Count() > 0) {
        path = path.substr(caption.size() + 1);
        next = node->Item(0);
        break;
      }
    }
    // Stays null when no node of this level fits, which ends the search. The walk doesn't go back
    // to try a later sibling with the same caption.
    level = next;
  }
  return nullptr;
}

// The row of a list view that the name names (see Names).
int FindRow(TListView& list, const String& name) {
  // The passes have the same precedence as in FindNode, so an exact caption beats one that only
  // starts with the name. -1 means no row.
  for (int pass = 0; pass < 3; ++pass) {
    for (int i = 0; i < list.ItemCount(); ++i) {
      if (Names(list.Item(i).Caption, name, pass)) return i;
    }
  }
  return -1;
}

// The filter sees the mouse button go down at a point of the control.
void MouseEvent(TControl& control, TInputEventKind kind, TPoint client, TShiftState shift) {
  TInputEvent event;
  event.kind = kind;
  event.target = &control;
  event.shift = shift;
  event.screenPos = control.ClientToScreen(client);
  // The cursor is moved before the filters see the event, so code that asks for the mouse position
  // finds the place of the click.
  if (TScreen* screen = Screen()) screen->SetCursorPos(event.screenPos);
  FilterEvent(event);
}

// A click (twice: a double-click) on a node's label, as the user makes it:
// the press over the node (OnMouseDown), the node under the mouse selected
// (with the modifiers), the focus, the click.
String ClickNode(TTreeView& tree, TTreeNode* node, TShiftState shift, bool twice) {
  // A node inside a collapsed one has no row to click, so this is a failure and the tree isn't
  // expanded for the script. An empty result means success.
  if (!node->IsVisible()) return u"the node \"" + node->Text() + u"\" is inside a collapsed node";
  std::vector<TTreeNode*> rows = tree.VisibleNodes();
  // A node that is scrolled out of view is brought to the top first. The rows have to be fetched
  // again because scrolling changes which nodes they hold.
  if (std::find(rows.begin(), rows.end(), node) == rows.end()) {
    tree.SetTopItem(node);
    rows = tree.VisibleNodes();
  }
  const auto row = std::find(rows.begin(), rows.end(), node);
  const int index = row == rows.end() ? 0 : static_cast<int>(row - rows.begin());
  // A point just inside the label and halfway down its row. With an item height of 16 the row with
  // index 3 gives 3 * 16 + 8 = 56; with an indent of 20 a node of level 1 gives 20 * 2 + 2 = 42.
  const TPoint at{TTreeView::kIndent * (node->Level() + 1) + 2, index * tree.ItemHeight() + tree.ItemHeight() / 2};
  // Event handlers called below may destroy the tree. The reference turns false then, and it is
  // asked after each call that runs such code.
  TControlRef<TTreeView> ref(&tree);
  MouseEvent(tree, TInputEventKind::MouseDown, at, shift);
  if (ref) tree.MouseDown(TMouseButton::mbLeft, shift, at.X, at.Y);
  // A tree that went away because of the press is no failure: the click has done its work.
  if (!ref) return String();
  // Asks for the node at the point again rather than using node, since the press may have rebuilt
  // the tree and left that pointer dangling.
  if (TTreeNode* under = tree.GetNodeAt(at.X, at.Y)) tree.Select(under, shift);
  if (ref && tree.CanFocus() && !tree.Focused()) tree.SetFocus();
  if (ref) tree.MouseClick();
  // The double-click comes after a full single click, as with a real mouse, so OnDblClick finds
  // the node selected.
  if (twice && ref) {
    MouseEvent(tree, TInputEventKind::MouseDblClick, at, shift);
    if (ref && tree.OnDblClick) tree.OnDblClick(&tree);
  }
  return String();
}

// A click (twice: a double-click) on a row: Ctrl toggles it, Shift selects
// the rows from the focused one, else the row alone is selected; the row
// takes the focus.
void ClickRow(TListView& list, int row, TShiftState shift, bool twice) {
  // Scrolling comes first, because the rectangle taken next has to be the one the row has once it
  // is in view.
  list.MakeVisible(row);
  const TRect rect = list.ItemRect(row);
  const TPoint at{rect.Left + 2, (rect.Top + rect.Bottom) / 2};
  TControlRef<TListView> ref(&list);
  MouseEvent(list, TInputEventKind::MouseDown, at, shift);
  // A handler of the press may have destroyed the list or removed rows; the index is tested again
  // before it is used.
  if (!ref || row >= list.ItemCount()) return;
  // Ctrl is tested before Shift, so with both held the row is toggled. A list without multiple
  // selection ignores both and selects the row alone.
  if (list.MultiSelect() && (shift & ssCtrl)) {
    list.SetSelected(row, !list.IsSelected(row));
    list.SetItemFocused(row);
  } else if (list.MultiSelect() && (shift & ssShift) && list.ItemFocused() >= 0) {
    // The range is taken while the old focused row is still known and works in both directions:
    // focus on 5 and a click on 2 selects 2 to 5. Without a focused row, Shift acts like a plain
    // click.
    const int from = std::min(list.ItemFocused(), row);
    const int to = std::max(list.ItemFocused(), row);
    list.ClearSelection();
    for (int i = from; i <= to; ++i) list.SetSelected(i, true);
    list.SetItemFocused(row);
  } else {
    list.SetItemIndex(row);
  }
  // The list's own click (it takes the focus), through the control's
  // public entry.
  if (ref) static_cast<TControl&>(list).MouseClick();
  if (twice && ref) {
    MouseEvent(list, TInputEventKind::MouseDblClick, at, shift);
    if (ref && list.OnDblClick) list.OnDblClick(&list);
  }
}

// Handles key first, as it names no control, then toolbar items, then typing, and last clicks on a
// whole control or on an item in it. CheckForm has made sure of the action and of the words read
// here.
TResult RunForm(TStepRun& run) {
  const TScriptStep& step = run.step;
  TCustomForm* form = ScreenForm(step.words[0]);
  if (!form) return run.Fail(u"there is no form " + step.words[0] + u" on the screen");
  TShiftState shift = 0;
  const std::size_t at = FormActionIndex(step, shift);
  const String action = LowerCase(step.words[at]);
  if (action == u"key") {
    for (std::size_t w = at + 1; w < step.words.size(); ++w) {
      TWord vk = 0;
      TShiftState keyShift = 0;
      ShortCutToKey(TextToShortCut(step.words[w]), vk, keyShift);
      // Lives for one round of the loop, so each key is released before the next goes down.
      const TKeyDownScope down(vk, keyShift);
      form->PressKey(vk, keyShift);
    }
    return std::nullopt;
  }
  const String& name = step.words[at + 1];
  // Skips the form's name with the modifiers, the action and the control's name: at + 2 words.
  // What is left may contain blanks, so an item's caption needs no quoting.
  const String item = RestAfterWords(step, at + 2);
  TControl* control = form->FindControl(name);
  // A toolbar's item: BAR.ITEM, or the toolbar with the item's name or caption.
  TToolbar* bar = dynamic_cast<TToolbar*>(control);
  String itemName = item;
  // The dotted form is tried only when no control has the full name and no item follows. It splits
  // at the last dot: "Frame.Bar.Run" looks for the item "Run" in the control "Frame.Bar".
  if (!control && name.rfind(u'.') != String::npos && item.empty()) {
    const std::size_t dot = name.rfind(u'.');
    bar = dynamic_cast<TToolbar*>(form->FindControl(StringView(name).substr(0, dot)));
    itemName = name.substr(dot + 1);
  }
  // A toolbar named without an item goes on below like any other control, and so does one named in
  // a type step.
  if (bar && !itemName.empty() && action != u"type") {
    TMenuItem* found = bar->FindItem(itemName);
    // Runs only when no item has that name. Captions are compared without their hot key mark, so
    // "Run" finds "&Run".
    for (int i = 0; !found && i < bar->Items().Count(); ++i) {
      if (SameText(StripHotKey(bar->Items().Items(i)->Caption()), itemName)) found = bar->Items().Items(i);
    }
    // Hidden items and hidden or disabled toolbars count as not there; a visible but disabled item
    // gets its own message.
    if (!found || !found->Shown() || !RequireUsable(bar)) return run.Fail(u"the toolbar shows no item " + itemName);
    if (!found->Enabled()) return run.Fail(u"the item " + itemName + u" is disabled");
    const TKeyDownScope held(0, shift);
    bar->ClickItem(found);
    return std::nullopt;
  }
  if (!control) return run.Fail(u"the form " + step.words[0] + u" has no control " + name);
  // Applies to typing and to both kinds of click, so a script can't use a control that a user
  // couldn't reach.
  if (!RequireUsable(control)) return run.Fail(name + u" is hidden or disabled");
  if (action == u"type") {
    auto* edit = dynamic_cast<TWinControl*>(control);
    // Typed text goes to the form's focused control, so one that can't take the focus has to fail
    // here, or the text would land elsewhere.
    if (!edit || !edit->CanFocus()) return run.Fail(name + u" cannot take the focus");
    if (!edit->Focused()) edit->SetFocus();
    form->TypeText(item);
    return std::nullopt;
  }
  const bool twice = action == u"dblclick";
  // Held until the function returns and so covers all the branches below. ClickControl takes no
  // modifiers; the code it runs can learn of them only through this.
  const TKeyDownScope held(0, shift);  // KeyboardShiftState sees the modifiers
  if (item.empty()) {
    if (twice) {
      DoubleClickControl(control, shift);
    } else {
      ClickControl(control);
    }
    return std::nullopt;
  }
  if (auto* tree = dynamic_cast<TTreeView*>(control)) {
    TTreeNode* node = FindNode(*tree, item);
    if (!node) return run.Fail(name + u" has no node \"" + item + u"\"");
    const String why = ClickNode(*tree, node, shift, twice);
    if (!why.empty()) return run.Fail(why);
  } else if (auto* list = dynamic_cast<TListView*>(control)) {
    const int row = FindRow(*list, item);
    if (row < 0) return run.Fail(name + u" has no row \"" + item + u"\"");
    ClickRow(*list, row, shift, twice);
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    // Focuses the combo box first when possible, as a user's click would. A double-click on its
    // item does the same as a click.
    if (!combo->Focused() && combo->CanFocus()) combo->SetFocus();
    if (!combo->ChooseItem(item)) return run.Fail(name + u" has no item \"" + item + u"\"");
  } else {
    return run.Fail(name + u" has no nodes, rows or items to click");
  }
  return std::nullopt;
}

// ---- the verb table -----------------------------------------------------------------------------

struct TVerb {
  // Written in lower case, because the script's verb is lowered and FindVerb compares exactly.
  const char16_t* name;
  unsigned needs;
  // The forms of the step as --help lists them (at most four; the print
  // verb's come from its topics).
  TUsage usage[4];
  // Gives the reason as text; the constructor adds the line and throws.
  TCheck check;  // nullptr: the step takes what it is given
  TAct act;      // nullptr: read only (folder)
};

String CheckFolder(const TScriptStep& step, const TScriptLimits&) {
  return NeedText(step, u"the folder step needs a folder");
}

// A new step is a row here with its check and its function. The rows are in the order of the help.
// Figures in the help texts, such as 32768 columns or 86400000 ms, are plain text, while the
// values enforced come from TScriptLimits, so a change to the limits needs a change here as well.
// The print row has no usage of its own, which makes MakeHelp list the topics in its place.
constexpr TVerb kVerbs[] = {
    {u"folder",
     kNothing,
     {{"folder DIR",
       "the folder the host works in and writes to (before any\nother step; default: the script's folder)"}},
     CheckFolder,
     nullptr},
    {u"open",
     kNothing,
     {{"open FILE", "open a file (relative to the folder; an absolute name\nelsewhere is opened for reading only)"}},
     CheckFile,
     RunOpen},
    {u"switch", kFile, {{"switch FILE", "bring an open file's page to the front"}}, CheckFile, RunSwitch},
    {u"caret",
     kFile,
     {{"caret ROW COL",
       "place the caret (1-based row and visual column, at most\n32768 columns past the end of the row)"}},
     CheckCaret,
     RunCaret},
    {u"select",
     kFile,
     {{"select ROW COL ROW COL",
       "\nselect the text from the first place to the second, as a\ndrag with the mouse does (the caret ends at "
       "the second)"}},
     CheckSelect,
     RunSelect},
    {u"edit", kFile, {{"edit TEXT", "type TEXT at the caret, key by key (\\n starts a line)"}}, CheckEdit, RunEdit},
    {u"press",
     kNothing,
     {{"press KEY...",
       "press shortcuts in the code editor: Ctrl+K, Shift+F7 ...;\na key whose binding's command does not run fails"}},
     CheckPress,
     RunPress},
    {u"page", kNothing, {{"page code|designer", "show the code editor or the form designer"}}, CheckPage, RunPage},
    {u"action",
     kShell,
     {{"action NAME", "run an IDE action: ViewToggleFormCommand, SearchFindCommand ..."}},
     CheckAction,
     RunAction},
    {u"menu",
     kShell,
     {{"menu PATH",
       "click a menu item: names or captions joined by '/' from a\nmain menu item (Tools/Options..., "
       "ViewsMenu/ViewDesktopsMenu/...)\nor from EditorLocalMenu, the editor's popup menu"}},
     CheckMenu,
     RunMenu},
    {u"dblclick",
     kShell,
     {{"dblclick NAME [Ctrl|Shift|Alt]...", "\ndouble-click a control of the edit window (Editor ...)"}},
     CheckDblClick,
     RunDblClick},
    {u"save", kFile, {{"save", "save the file in front"}}, CheckNothingMore, RunSave},
    {u"saveas",
     kFile,
     {{"saveas FILE", "save the file in front under a new name in the folder"}},
     CheckFile,
     RunSaveAs},
    {u"closefile",
     kFile,
     {{"closefile", "close the file in front (a modified file asks first)"}},
     CheckNothingMore,
     RunCloseFile},
    {u"library",
     kNothing,
     {{"library DIR", "add a folder (an absolute name) to the IDE's library search\npath; its files may be read"}},
     CheckFile,
     RunLibrary},
    {u"undo", kFile, {{"undo", "undo the last change of the file in front"}}, CheckNothingMore, RunUndo},
    {u"reload", kFile, {{"reload", "read the file in front again from disk"}}, CheckNothingMore, RunReload},
    {u"elapse",
     kNothing,
     {{"elapse MS",
       "let MS milliseconds pass on the IDE's clock, timers firing\n(each millisecond waits for the background work "
       "that is\ndue; at most a day, 86400000 ms, a step)"}},
     CheckElapse,
     RunElapse},
    {u"editorfocus",
     kShell,
     {{"editorfocus", "give the focus back to the code editor"}},
     CheckNothingMore,
     RunEditorFocus},
    {u"clearmessages",
     kNothing,
     {{"clearmessages", "empty the message view (of what the start-up wrote, say)"}},
     CheckNothingMore,
     RunClearMessages},
    {u"program",
     kShell,
     {{"program exit CODE|nostart|running",
       "\nhow the programs started from now on end (they are\nrecorded, never run; at first: exit 0)"}},
     CheckProgram,
     RunProgram},
    {u"toolbar",
     kShell,
     {{"toolbar dock BAR DOCK [ROW [POS]]", "drag a toolbar of the edit window into a dock"},
      {"toolbar float BAR", "drag a toolbar out of its dock"},
      {"toolbar click BAR ITEM", "click a toolbar's item (by name or caption)"}},
     CheckToolbar,
     RunToolbar},
    {u"designer",
     kFile,
     {{"designer add NAME CLASS [PARENT]",
       "\nput a component on the form of the file in front (a control\nunless CLASS is a non-visual one, in PARENT "
       "when named)"},
      {"designer select NAME|-", "select a component alone (- selects nothing)"},
      {"designer rename NAME NEWNAME", "rename a component"},
      {"designer delete NAME", "delete a component (and the controls it holds)"}},
     CheckDesigner,
     RunDesigner},
    {u"desktop",
     kShell,
     {{"desktop load FILE",
       "load a desktop file (an ini file of the folder): every\nregistered dockable window reads its section"},
      {"desktop save FILE",
       "save the desktop: every registered dockable window\nwrites its section into FILE in the folder"}},
     CheckDesktop,
     RunDesktop},
    {u"form",
     kNothing,
     {{"form FORM [Ctrl|Shift|Alt]... click NAME [ITEM]",
       "\nclick a control of a shown form (by name or class name;\na control in a frame or an embedded form by its "
       "name,\nBAR.ITEM a toolbar's item) with the keys held; ITEM clicks\na tree view's node or a list view's row "
       "(its caption, the\nname its caption starts with, or for a node the captions\njoined by '/' from a top "
       "node), a combo box's item or a\ntoolbar's item (by name or caption)"},
      {"form FORM [Ctrl|Shift|Alt]... dblclick NAME [ITEM]", "\nthe same with a double-click"},
      {"form FORM key KEY...", "press keys on the form's focused control"},
      {"form FORM type NAME TEXT", "focus the control and type TEXT key by key"}},
     CheckForm,
     RunForm},
    {u"print", kNothing, {}, CheckPrint, RunPrint},
};

// Null means an unknown verb. The constructor refuses those, so Run uses the result untested.
const TVerb* FindVerb(const String& name) {
  for (const TVerb& verb : kVerbs) {
    if (name == verb.name) return &verb;
  }
  return nullptr;
}

// One usage as --help lists it: the syntax, the help in a column of its own.
void AppendUsage(std::string& out, const TUsage& usage) {
  // The help starts after two blanks and 20 more columns. "caret ROW COL" has 13 characters and
  // gets 7 blanks.
  constexpr std::size_t kColumn = 20;
  const std::string indent(2 + kColumn, ' ');
  std::string_view help = usage.help;
  out += "  ";
  out += usage.syntax;
  if (!help.empty() && help.front() == '\n') {
    help.remove_prefix(1);
    out += "\n" + indent;
  } else {
    const std::size_t length = std::string_view(usage.syntax).size();
    // A syntax that fills the column gets two blanks and its help starts further right, while the
    // following help lines still start at the usual column.
    out += length < kColumn ? std::string(kColumn - length, ' ') : std::string("  ");
  }
  // The end is tested after a line was written, so the last line, which has no line feed, comes
  // out too and each usage ends with a line break.
  for (std::size_t start = 0;;) {
    const std::size_t lf = help.find('\n', start);
    out += help.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    out += "\n";
    if (lf == std::string_view::npos) break;
    out += indent;
    start = lf + 1;
  }
}

// The words of text in lines of at most 80 characters.
std::string Wrap(std::string_view text) {
  std::string out;
  std::size_t lineLength = 0;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    // The 1 is the blank before the word. A line of 70 characters still takes a word of 9 (80 in
    // all), but one of 10 starts a new line. A word longer than 80 gets a line to itself and isn't
    // cut.
    if (lineLength > 0 && lineLength + 1 + word.size() > 80) {
      out += "\n";
      lineLength = 0;
    }
    if (lineLength > 0) {
      out += " ";
      ++lineLength;
    }
    out += word;
    lineLength += word.size();
  }
  return out + "\n";
}

std::string MakeHelp() {
  std::string help = "IDE steps:\n";
  for (const TVerb& verb : kVerbs) {
    for (const TUsage& usage : verb.usage) {
      if (usage.syntax != nullptr) AppendUsage(help, usage);
    }
    // Recognises the print verb by its empty usage list rather than by its name.
    if (verb.usage[0].syntax == nullptr) {
      for (const TPrintTopic& topic : kPrintTopics) AppendUsage(help, topic.usage);
    }
  }
  std::string dialog;
  for (std::size_t i = 0; i < kDialogVerbs.size(); ++i) {
    if (i > 0) dialog += i + 1 == kDialogVerbs.size() ? " and " : ", ";
    dialog += ToUtf8(kDialogVerbs[i]);
  }
  help += Wrap("Dialog steps (" + dialog +
               ") after an IDE step drive the dialogs and questions it brings up; see \"Dialog scripts\" in the "
               "README. When a popup step finds no item, the failure lists the menu's items.");
  return help;
}

// ---- running the steps

// A dialog step handed to the driver for the current IDE step, with the
// number of the driver's steps it made (a key step makes one a key).
struct TFedStep {
  // Points into the runner's steps, which don't change while Run is at work.
  const TScriptStep* step;
  int driverSteps;
};

// The line that made the first of the pending driver steps (the last ones
// fed); nullptr when nothing was fed.
const TScriptStep* FirstUnused(const std::vector<TFedStep>& fed, int pending) {
  int total = 0;
  for (const TFedStep& f : fed) total += f.driverSteps;
  // The number of driver steps already taken, which is also the index of the first one left. With
  // lines that made 1, 3 and 1 steps and 2 pending it is 5 - 2 = 3: less the first line's 1 that
  // is 2, which falls into the second line, whose last key found no dialog.
  int first = total - pending;
  for (const TFedStep& f : fed) {
    if (first < f.driverSteps) return f.step;
    first -= f.driverSteps;
  }
  return fed.empty() ? nullptr : fed.back().step;
}

// A popup step's failure to find its item, with the items the menu had.
String WithPopupItems(String message, const TScriptedDriver& driver) {
  // Other messages pass through unchanged, and so does this one when the driver recorded no popup
  // menu. Otherwise the latest menu is the one the step failed on.
  if (message.find(u"the popup menu has no item") == String::npos || driver.Popups().empty()) return message;
  String items;
  for (const String& path : driver.Popups().back().items) {
    // Separators can't be chosen, neither at the top ("-") nor in a submenu ("Sub/-"), so they are
    // left out.
    if (path == u"-" || path.ends_with(u"/-")) continue;
    items += (items.empty() ? u"" : u", ") + path;
  }
  return message + (items.empty() ? String(u" (the menu has no items)") : u" (the menu has: " + items + u")");
}

}  // namespace

std::string TScriptRunner::StepHelp() { return MakeHelp(); }

// Reads the whole script and throws EScriptError at the first line that can't be used, so a script
// with a mistake in its last line runs nothing. Whatever depends on open files or windows is left
// to Run.
TScriptRunner::TScriptRunner(StringView script, const String& defaultFolder, const TScriptLimits& limits)
    : folder_(defaultFolder), limits_(limits) {
  // The dialog lines are read by a driver of their own once, so that a line
  // that cannot be read fails before anything runs.
  TScriptedDriver check;
  int number = 0;
  int checked = 0;  // the check driver's line count so far
  bool started = false;
  std::size_t start = 0;
  // The end position itself still counts as a line, so a last line without a line break is read.
  // At the end start is set one past the size, which stops the loop.
  while (start <= script.size()) {
    const std::size_t end = script.find(u'\n', start);
    StringView line = script.substr(start, end == StringView::npos ? StringView::npos : end - start);
    ++number;
    start = end == StringView::npos ? script.size() + 1 : end + 1;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    // Blank and comment lines are dropped after the number was raised, so messages keep the line
    // numbers of the script.
    if (line.empty() || line.front() == u'#') continue;
    TScriptStep step;
    step.line = number;
    step.source = String(line);
    StringView rest = line;
    const String verb = LowerCase(NextScriptWord(rest));
    // Throws, so the code after a call to it can rely on the condition it reported. It reads
    // number and step at the time of the call.
    auto fail = [&](const String& why) { throw EScriptError(Format(u"line %d: %s: %s", {number, step.source, why})); };
    if (IsDialogVerb(verb)) {
      try {
        check.Add(String(static_cast<std::size_t>(number - checked - 1), u'\n') + String(line));
        checked = number;
      } catch (const EScriptError& e) {
        throw EScriptError(DriverFailure(e.Message(), number, step.source));
      }
      // The verb stays empty, which is the mark by which Run knows a dialog step. The driver reads
      // the source line again then.
      steps_.push_back(std::move(step));
      continue;
    }
    step.verb = verb;
    step.text = UnescapeScriptText(rest);
    StringView words = rest;
    while (!words.empty()) step.words.push_back(NextScriptWord(words));
    const TVerb* entry = FindVerb(verb);
    if (!entry) fail(u"unknown step (qorhost --help lists the steps)");
    // A null function marks the folder step. It acts while the script is read, so coming later it
    // would change the folder behind steps already accepted.
    if (entry->act == nullptr) {  // the folder step
      if (started) fail(u"the folder step must come before every other step");
    }
    if (entry->check) {
      // Comes before the folder is used below, where front() needs text that isn't empty.
      if (const String why = entry->check(step, limits_); !why.empty()) fail(why);
    }
    if (entry->act == nullptr) {
      // A relative folder is joined to the default folder, not to the one of an earlier folder
      // step; the last folder step counts. The step isn't kept, so Run meets no null function.
      folder_ = step.text.front() == u'/' ? step.text : defaultFolder + u"/" + step.text;
      continue;
    }
    started = true;
    steps_.push_back(std::move(step));
  }
}

// Collects the output in a string and can't fail to write. What the steps printed before a failure
// stays in it.
std::optional<String> TScriptRunner::Run(THost& host, ManualClock& clock, std::string& output, THostShell* shell) {
  return Run(
      host, clock,
      [&output](std::string_view text) {
        output += text;
        return true;
      },
      shell);
}

// Runs the steps in order and returns the first failure, or nothing when all went through.
// Exceptions of the steps become failures too.
std::optional<String> TScriptRunner::Run(THost& host, ManualClock& clock, const TOutputSink& sink, THostShell* shell) {
  TScriptedDriver driver;
  driver.SetClock(&clock);
  host.SetPromptHandler([&driver](const String& question) { return Ask(driver, question); });
  // Takes the handler away on every way out, exceptions included. The handler refers to the
  // driver, a local declared earlier and so destroyed later; the host would otherwise keep a
  // handler to a driver that is gone. It is set to none, not to an earlier handler.
  struct TResetPrompt {
    THost& host;
    ~TResetPrompt() { host.SetPromptHandler(nullptr); }
  } reset{host};
  TRunState state;
  state.backgroundWaitMs = backgroundWaitMs_;

  int fedLines = 0;  // the driver's line count so far
  std::vector<TFedStep> fed;
  std::size_t i = 0;
  // Dialog steps before the first IDE step have nothing to drive.
  if (!steps_.empty() && steps_.front().verb.empty()) {
    return Format(u"line %d: %s: no IDE step before it brings up a dialog", {steps_[0].line, steps_[0].source});
  }
  std::string printed;
  while (i < steps_.size()) {
    const TScriptStep& step = steps_[i++];
    fed.clear();
    // Takes all dialog lines up to the next IDE step and feeds them before the step runs: a modal
    // dialog keeps the step from returning, so its answers must be there beforehand.
    for (; i < steps_.size() && steps_[i].verb.empty(); ++i) {
      const TScriptStep& dialog = steps_[i];
      // Fills up with empty lines as the constructor does, so that the driver's messages name the
      // script's line numbers.
      String lines(static_cast<std::size_t>(dialog.line - fedLines - 1), u'\n');
      const int before = driver.PendingSteps();
      driver.Add(lines + dialog.source);
      fedLines = dialog.line;
      // The difference tells how many driver steps the line made; FirstUnused needs it to get from
      // a pending step back to its line.
      fed.push_back({&dialog, driver.PendingSteps() - before});
    }
    std::optional<String> failure;
    printed.clear();
    try {
      const TVerb* verb = FindVerb(step.verb);
      // Made anew for each step. shared_from_this requires that a shared_ptr owns the host;
      // without one it throws, which ends up as this step's failure.
      TIdeDriver ide(host.shared_from_this());
      TStepRun run{host, clock, driver, shell, ide, step, printed, limits_, state};
      // Tested before the file need, so without an edit window a step that needs one reports that
      // first.
      if ((verb->needs & kShell) && !shell) {
        failure = run.Fail(u"the IDE has no edit window here");
      } else if ((verb->needs & kFile) && !ide.Buffer()) {
        failure = run.Fail(u"no file is open");
      } else {
        failure = verb->act(run);
      }
    } catch (const std::exception& e) {
      failure = Format(u"line %d: %s: %s", {step.line, step.source, FromUtf8(e.what())});
    }
    // What the step printed goes out before anything else happens.
    if (!printed.empty() && !sink(printed)) {
      return Format(u"line %d: %s: the output cannot be written", {step.line, step.source});
    }
    // The driver's failure goes ahead of the step's own: a dialog that couldn't be answered often
    // makes the step fail as well, and the dialog line is then the useful one to name.
    if (driver.Failure()) return WithPopupItems(DriverFailure(*driver.Failure(), step.line, step.source), driver);
    if (failure) return failure;
    // Dialog steps left over are an error and aren't carried on, as they would answer dialogs of a
    // later step. This is reached only when the step itself succeeded.
    if (const int pending = driver.PendingSteps(); pending > 0) {
      const TScriptStep* unused = FirstUnused(fed, pending);
      if (unused == nullptr) unused = &step;
      return Format(u"line %d: %s: no dialog of the step on line %d took it",
                    {unused->line, unused->source, step.line});
    }
  }
  return std::nullopt;
}

}  // namespace qor::host

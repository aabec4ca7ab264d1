/*
 * Counts command use in memory and carries the counts through a small text file. Registration
 * fills a list of entries, counting finds an entry by name and raises one counter, and saving
 * turns the list into text lines. Loading parses those lines back onto entries that are already
 * registered, so registration has to come first. Lines builds the text for both output methods,
 * and AddCount keeps each addition within the range of int. The start date lives in the timestamp
 * of a second file.
 */
#include "tools/usage/UsageLogger.h"

#include <climits>
#include <ctime>

#include "foundation/stores/ProductFolders.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

namespace {

long long NowSeconds() { return static_cast<long long>(std::time(nullptr)); }

// a + b, held at the counter's largest value instead of overflowing.
int AddCount(int a, long long b) {
  const long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// Registration and counting both take the name from here, so an action is found again under the
// name it was registered with.
String ActionNameOf(const TBasicAction& action) { return StripHotKey(action.Name()); }

}  // namespace

// ---- TUsageLogEntry ---------------------------------------------------------------------------

TUsageLogEntry::TUsageLogEntry(const String& category, const String& actionName, const String& caption)
    : caption_(caption.empty() ? actionName : caption), category_(category), actionName_(actionName) {}

int TUsageLogEntry::Total() const {
  long long total = 0;
  // Summed in 64 bits, as three counters near INT_MAX would overflow an int; the result is then
  // held at INT_MAX.
  for (int count : counters_) total += count;
  return AddCount(0, total);
}

// ---- TUsageLogger ------------------------------------------------------------------------------

TUsageLogger::TUsageLogger(String fileName) : fileName_(std::move(fileName)), startDate_(NowSeconds()) {}

// A linear search without regard to case. The logger owns the entry; the pointer survives later
// registrations, because the list holds pointers to entries and growing it moves only those.
TUsageLogEntry* TUsageLogger::Find(StringView actionName) const {
  for (const auto& entry : entries_) {
    if (SameText(entry->ActionName(), actionName)) return entry.get();
  }
  return nullptr;
}

void TUsageLogger::AddCommand(const String& category, const String& actionName, const String& caption) {
  if (Find(actionName)) return;
  entries_.push_back(std::make_unique<TUsageLogEntry>(category, actionName, caption));
}

void TUsageLogger::AddAction(const String& category, const TBasicAction& action) {
  const auto* custom = dynamic_cast<const TCustomAction*>(&action);
  // Only a TCustomAction offers a caption here; for other actions the empty string makes the entry
  // show its action name.
  AddCommand(category, ActionNameOf(action), custom ? custom->Caption() : String());
}

void TUsageLogger::AddActionList(const String& category, const TActionList& list) {
  for (int i = 0; i < list.ActionCount(); ++i) AddAction(category, *list.Actions(i));
}

bool TUsageLogger::CountCommand(const String& actionName, int context) {
  TUsageLogEntry* entry = Find(actionName);
  // The context is checked before it is used, since Counters and SetCounters index the array
  // without a check.
  if (!entry || context < 0 || context >= kUsageContextCount) return false;
  entry->SetCounters(context, AddCount(entry->Counters(context), 1));
  return true;
}

bool TUsageLogger::CountAction(const TBasicAction& action, int context) {
  return CountCommand(ActionNameOf(action), context);
}

std::vector<String> TUsageLogger::Lines() const {
  std::vector<String> lines;
  lines.reserve(entries_.size());
  for (const auto& entry : entries_) {
    String line = entry->ActionName() + u"=";
    for (int c = 0; c < kUsageContextCount; ++c) {
      if (c > 0) line += u";";
      line += IntToStr(entry->Counters(c));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void TUsageLogger::GetLines(TStrings& lines) const {
  lines.Clear();
  for (const String& line : Lines()) lines.Add(line);
}

String TUsageLogger::GetReportText() const {
  String text;
  for (const String& line : Lines()) text += line + u"\r\n";
  return text;
}

void TUsageLogger::MergeLines(const std::vector<String>& lines) {
  for (const String& line : lines) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos || eq == 0) continue;
    TUsageLogEntry* entry = Find(StringView(line).substr(0, eq));
    if (!entry) continue;
    StringView rest = StringView(line).substr(eq + 1);
    // With counters 1, 1, 1 the fields "3;x;4" give 4, 1, 5. A name that appears on two lines is
    // added twice.
    for (int c = 0; c < kUsageContextCount; ++c) {
      const size_t semi = rest.find(u';');
      // Without a further semicolon semi is npos, so the field is the whole rest and the loop ends
      // after it.
      const StringView field = rest.substr(0, semi);
      long long value = 0;
      if (TryStrToInt64(field, value)) entry->SetCounters(c, AddCount(entry->Counters(c), value));
      if (semi == StringView::npos) break;
      rest = rest.substr(semi + 1);
    }
  }
}

void TUsageLogger::Load() {
  try {
    if (!FileExists(fileName_)) return;
    TStringList lines;
    // The file is read before the counters are zeroed, so a failed read leaves the counts as they
    // were.
    lines.SetText(FromAnsi(ReadFileBytes(fileName_)));
    ResetCounters();
    MergeLines(lines.ToVector());
    const long long stamp = FileAge(StampFileName());
    startDate_ = stamp >= 0 ? stamp : NowSeconds();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void TUsageLogger::Save() const {
  try {
    WriteFileAtomic(fileName_, ToAnsi(GetReportText()));
    // The stamp is written only when absent; rewriting it at each save would move the start date
    // forward.
    if (!FileExists(StampFileName())) WriteFileAtomic(StampFileName(), std::string_view());
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void TUsageLogger::ResetCounters() {
  for (const auto& entry : entries_) {
    for (int c = 0; c < kUsageContextCount; ++c) entry->SetCounters(c, 0);
  }
}

void TUsageLogger::StampResetTime() {
  if (!FileExists(fileName_)) return;
  try {
    WriteFileAtomic(StampFileName(), std::string_view());
    // The time is read back from the stamp, so memory holds the same date that the next Load will
    // find.
    const long long stamp = FileAge(StampFileName());
    startDate_ = stamp >= 0 ? stamp : NowSeconds();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

String UsageFileName() {
  return IncludeTrailingPathDelimiter(LocalUserDataDir()) + ExtractFileName(GetModuleFileName()) + u".usage";
}

TUsageLogger& UsageLogger() {
  // Construction only notes the file name and the current time; the saved counts come in when Load
  // is called.
  static TUsageLogger logger(UsageFileName());
  return logger;
}

}  // namespace qor

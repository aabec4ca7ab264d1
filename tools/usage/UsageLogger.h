// How often each of the add-in's commands is used, per source context, kept
// from one IDE start to the next.
//
// The command modules register their commands at start-up (AddCommand,
// AddAction, AddActionList); every executed command is counted (CountCommand,
// CountAction) in one of three contexts: 0 "Generic" (no language module),
// 1 "Pascal", 2 "C#". Registering a name again (compared without case)
// keeps the first entry; counting a name that is not registered changes
// nothing and answers false.
//
// The usage file (UsageFileName: the per-user local data folder, the add-in
// library's file name and ".usage") holds one line per entry in list order,
// "<action name>=<generic>;<pascal>;<c#>", in the ANSI code page with CRLF
// line ends. Load sets every counter to 0 and adds what the file's lines
// hold (MergeLines): a line without "=" or starting with it is skipped, as
// is a name that is not registered (so registration comes first, and a
// command that is gone disappears at the next save); the first three ";"
// fields add to the counters in order, fewer leave the others as they are,
// and a field that is not a whole number adds nothing. Save writes the
// lines, replacing the file.
//
// The start date (the beginning of the counting period) is the file's
// creation time on the platform the add-in came from. Linux keeps no
// settable creation time, so it is kept by a companion stamp file beside the
// usage file ("<usage file>.start"): the first save creates it, and its
// modification time is the start date. ResetCounters sets every counter to
// 0; StampResetTime, when the usage file exists, rewrites the stamp, so the
// start date becomes now. Without a readable stamp the start date is the
// time of the load.
//
// No failure of Load or Save stops the add-in: the exception goes to the
// application's handler and the counts in memory stay as they are.
//
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

class TBasicAction;
class TActionList;
class TStrings;

inline constexpr int kUsageContextCount = 3;
inline constexpr const Char* kUsageContextNames[kUsageContextCount] = {u"Generic", u"Pascal", u"C#"};

class TUsageLogEntry {
 public:
  TUsageLogEntry(const String& category, const String& actionName, const String& caption);

  int Counters(int context) const { return counters_[static_cast<size_t>(context)]; }
  void SetCounters(int context, int value) { counters_[static_cast<size_t>(context)] = value; }
  int Total() const;
  const String& Caption() const { return caption_; }
  const String& Category() const { return category_; }
  const String& ActionName() const { return actionName_; }

 private:
  std::array<int, kUsageContextCount> counters_{};
  String caption_;
  String category_;
  String actionName_;
};

class TUsageLogger {
 public:
  // fileName: the usage file (UsageFileName() for the add-in's own).
  explicit TUsageLogger(String fileName);

  // An empty caption becomes the action name.
  void AddCommand(const String& category, const String& actionName, const String& caption);
  // The action's name (hot-key marks removed) and caption.
  void AddAction(const String& category, const TBasicAction& action);
  void AddActionList(const String& category, const TActionList& list);

  // Context 0 to 2; false for an unregistered name (or a context outside).
  bool CountCommand(const String& actionName, int context);
  bool CountAction(const TBasicAction& action, int context);

  int Count() const { return static_cast<int>(entries_.size()); }
  const TUsageLogEntry& Entries(int index) const { return *entries_[static_cast<size_t>(index)]; }
  TUsageLogEntry* Find(StringView actionName) const;

  // The lines of the usage file, and the same as one text (CRLF).
  void GetLines(TStrings& lines) const;
  String GetReportText() const;
  // Adds the counts of lines as Load does, without zeroing first.
  void MergeLines(const std::vector<String>& lines);

  void Load();
  void Save() const;
  void ResetCounters();
  void StampResetTime();

  const String& FileName() const { return fileName_; }
  String StampFileName() const { return fileName_ + u".start"; }
  // Seconds since 1970 (UTC).
  long long StartDate() const { return startDate_; }

 private:
  std::vector<String> Lines() const;
  String fileName_;
  std::vector<std::unique_ptr<TUsageLogEntry>> entries_;
  long long startDate_;
};

// The add-in's usage file: the local data folder, the library's file name
// and ".usage".
String UsageFileName();
// The add-in's logger (created on first use, freed at unload).
TUsageLogger& UsageLogger();

}  // namespace qor

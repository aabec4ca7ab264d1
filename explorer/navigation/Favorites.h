// Favorites: entities the user marked, kept per module from one run to the
// next, and the navigation log.
//
// The favorites of a module are bookmarks (NavigationHistory.h) with the
// module's file name and the date they were last stored. Modules are keyed
// by file name compared ignoring case. Applying them to a model marks the
// items that resolve; a favorite that does not resolve stays in the store
// (the model may come from a parse of half-typed text) and goes only
// through Purge (its module file is gone) or an explicit erase.
//
// The favorites file is "Qor-Favorites.xml" in the per-user local data
// folder, document type "qor.favorties" (spelled so), root "favorites", one
// "module" element ("name", "date" as "dd:mm:yyyy") per module holding one
// "favorite" element per favorite ("name", "container", "signature",
// "params" when not empty, "line", "type"). It is written through a
// temporary file, and only when its bytes change; a damaged file loads what
// reads, is reported once and stays as it is until the favorites change:
// the Save after that copies it aside first (foundation/text/StoreFiles.h).
//
// The navigation log, while the option LogNavigation is on, collects time-
// stamped lines (a repeated text is counted, not repeated) and appends them
// to "<local data folder><library file name>.log" every 60 lines and at
// Flush.
//
// Dates are whole days; the clock is replaceable for tests.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "explorer/navigation/NavigationHistory.h"
#include "foundation/core/Collections.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kFavoritesFileName = u"Qor-Favorites.xml";
inline constexpr const Char* kFavoritesDocType = u"qor.favorties";
inline constexpr const Char* kInvalidFavoritesDocument = u"%s is not a valid favorites document";
inline constexpr const Char* kRepeatedLog = u"repeated %d x";
inline constexpr const Char* kLoggerStarted = u"##########Qor::NavigationLogger started";
inline constexpr const Char* kLoggerStopped = u"##########Qor::NavigationLogger stopped";
// The number of pending log lines that makes the log flush.
inline constexpr int kLogFlushLines = 60;

// ---- the clock ---------------------------------------------------------------------------

// The local date and time of day.
struct TLocalTime {
  std::chrono::sys_days Day{};
  int SecondsOfDay = 0;
};
using TLocalClock = std::function<TLocalTime()>;
// The local time now (through the clock installed, else the system's).
TLocalTime LocalNow();
// Installs a clock (empty: the system's) and answers the one it replaces.
TLocalClock SetLocalClock(TLocalClock clock);

// "dd:mm:yyyy".
String FormatFavoritesDate(std::chrono::sys_days day);
// The date of a "dd:mm:yyyy" text; today's date when the text does not
// give three numbers that make a valid date.
std::chrono::sys_days ParseFavoritesDate(StringView text);

// ---- favorites -----------------------------------------------------------------------------

class TQorFavoriteItem : public TQorCodeItemBookMark {};

// The favorites of one module.
class TModuleFavorites : public TObject {
 public:
  explicit TModuleFavorites(const String& fileName) : FileName(fileName), Date(LocalNow().Day) {}

  int Count() const { return static_cast<int>(items_.size()); }
  TQorFavoriteItem& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  TQorFavoriteItem& Add();
  void Delete(int index) { items_.erase(items_.begin() + index); }
  void Clear() { items_.clear(); }

  String FileName;
  std::chrono::sys_days Date;

 private:
  std::vector<std::unique_ptr<TQorFavoriteItem>> items_;
};

// The modules' favorites, owned, sorted by file name ignoring case.
class TModuleFavoritesList : public TCollection {
 public:
  TModuleFavoritesList();
  ~TModuleFavoritesList() override;
  int Compare(TCollectionKey key1, TCollectionKey key2) const override;
  TCollectionKey KeyOf(const TObject* item) const override;

  int Count() const { return GetCount(); }
  TModuleFavorites& Items(int index) const { return *static_cast<TModuleFavorites*>(GetItem(index)); }
  // nullptr when the module has none.
  TModuleFavorites* Find(const String& fileName) const;
};

class TQorFavoritesStore : public TObject {
 public:
  TQorFavoritesStore() = default;
  ~TQorFavoritesStore() override = default;

  // The module's favorites, created when missing; their date becomes today.
  TModuleFavorites& GetModuleFavorites(const String& fileName);
  // Replaces the module's favorites by the marked entities of the model.
  void StoreModuleFavorites(const String& fileName, TCodeItem* module);
  // Marks the items of the model that the module's favorites resolve to.
  void ApplyToModule(const String& fileName, TCodeItem* module);
  void EraseAll();
  void EraseModule(const String& fileName);
  // Drops favorites without kind, and modules whose file is gone or that
  // have no favorites.
  void Purge();

  void Load();
  void Save();
  String GetFileName() const;
  // LoadFromFile answers false when the file was damaged (reported once).
  [[nodiscard]] bool LoadFromFile(const String& path);
  void SaveToFile(const String& path) const;

  const TModuleFavoritesList& Modules() const { return modules_; }

 private:
  void BuildDocument(TXMLDocument& document) const;
  // What Save writes: the file's bytes, "" for no file.
  std::string FileBytes() const;

  TModuleFavoritesList modules_;
  bool damaged_ = false;
  bool loaded_ = false;  // Load (or Save) ran: the file is this process's
  // FileBytes after the last Load or Save: a damaged file is kept while
  // the favorites still give these.
  std::string loadedBytes_;
};
TQorFavoritesStore& FavoritesStore();  // process-wide

// The kinds a favorite may have.
inline constexpr TCodeItems kFavoriteKinds{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum,   ckProcedure,
                                           ckClass,    ckInterface,       ckRecord,          ckObject, ckDispInterface,
                                           ckHelper,   ckRecordHelper,    ckField,           ckMethod, ckProperty,
                                           ckEvent,    ckResClause,       ckMethodImpl};

// ---- the navigation log ----------------------------------------------------------------------

class TNavigationLogger : public TObject {
 public:
  // Logs kLoggerStarted.
  TNavigationLogger();
  // Logs kLoggerStopped, then flushes.
  ~TNavigationLogger() override;
  TNavigationLogger(const TNavigationLogger&) = delete;
  TNavigationLogger& operator=(const TNavigationLogger&) = delete;

  void Log(const String& text);
  // Appends the pending lines to the log file (while LogNavigation is on)
  // and forgets them.
  void Flush();
  String GetFileName() const;
  int PendingCount() const { return static_cast<int>(pending_.size()); }

 private:
  std::vector<String> pending_;
  String lastText_;
  int repeatCount_ = 0;
};
TNavigationLogger& NavigationLogger();  // process-wide

}  // namespace qor

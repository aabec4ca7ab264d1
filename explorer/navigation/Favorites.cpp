/*
 * Keeps the user's marked code items per module file, in memory and in an XML file, and collects a
 * log of time-stamped lines. StoreModuleFavorites takes the marks from a model and ApplyToModule
 * puts them back, both relying on Resolve to link a stored favorite to an item. Load records
 * whether the file was damaged and what bytes the loaded favorites give, and Save decides by these
 * whether to write and whether to keep a copy. Module dates, expiry and log stamps take their time
 * from LocalNow, so an installed clock governs them all.
 */
#include "explorer/navigation/Favorites.h"

#include <ctime>
#include <mutex>

#include "codemodel/model/items/CodeItem.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/BufTextFile.h"
#include "foundation/text/StoreFiles.h"
#include "foundation/text/Xml.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- the clock ---------------------------------------------------------------------------

namespace {

TLocalClock& InstalledClock() {
  // A function static is constructed on first use, so the clock is ready even for a caller that
  // runs during static initialization.
  static TLocalClock clock;
  return clock;
}

TLocalTime SystemLocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  TLocalTime result;
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets. The local date is stored as
  // a plain day number, without any zone conversion.
  result.Day = std::chrono::sys_days(std::chrono::year(local.tm_year + 1900) /
                                     std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
                                     std::chrono::day(static_cast<unsigned>(local.tm_mday)));
  result.SecondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  return result;
}

}  // namespace

TLocalTime LocalNow() {
  const TLocalClock& clock = InstalledClock();
  return clock ? clock() : SystemLocalNow();
}

TLocalClock SetLocalClock(TLocalClock clock) {
  TLocalClock previous = std::move(InstalledClock());
  // A moved-from std::function has an unspecified state, so the new clock is assigned before
  // anything can read it.
  InstalledClock() = std::move(clock);
  return previous;
}

String FormatFavoritesDate(std::chrono::sys_days day) {
  const std::chrono::year_month_day ymd(day);
  return Format(u"%.2d:%.2d:%.4d",
                {static_cast<int>(static_cast<unsigned>(ymd.day())),
                 static_cast<int>(static_cast<unsigned>(ymd.month())), static_cast<int>(ymd.year())});
}

std::chrono::sys_days ParseFavoritesDate(StringView text) {
  std::vector<String> parts;
  size_t start = 0;
  // Splits at every colon and keeps empty parts, so a missing number is still counted as a part
  // and then fails to parse as an integer.
  while (true) {
    const size_t colon = text.find(u':', start);
    parts.emplace_back(text.substr(start, colon == StringView::npos ? StringView::npos : colon - start));
    if (colon == StringView::npos) break;
    start = colon + 1;
  }
  int day = 0;
  int month = 0;
  int year = 0;
  if (parts.size() == 3 && TryStrToInt(Trim(parts[0]), day) && TryStrToInt(Trim(parts[1]), month) &&
      TryStrToInt(Trim(parts[2]), year) && day > 0 && month > 0 && year > 0 && year <= 9999) {
    const std::chrono::year_month_day ymd(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day)));
    // Rejects days that the month does not have, such as 31:02 in any year.
    if (ymd.ok()) return std::chrono::sys_days(ymd);
  }
  // An unreadable date counts as today, so with a positive expiration period it does not make its
  // module expire.
  return LocalNow().Day;
}

// ---- favorites -----------------------------------------------------------------------------

TQorFavoriteItem& TModuleFavorites::Add() {
  // Each item has its own allocation, so a reference from Add or Items stays valid while the
  // vector grows, until that item is deleted.
  items_.push_back(std::make_unique<TQorFavoriteItem>());
  return *items_.back();
}

TModuleFavoritesList::TModuleFavoritesList() {
  SetOwnsItems(true);
  SetSortable(true);
  SetSorted(true);
}

// While this destructor runs, calls to Compare and KeyOf still reach this class; from the base
// destructor they no longer would.
TModuleFavoritesList::~TModuleFavoritesList() { Clear(); }

int TModuleFavoritesList::Compare(TCollectionKey key1, TCollectionKey key2) const {
  return AnsiCompareText(*static_cast<const String*>(key1), *static_cast<const String*>(key2));
}

TCollectionKey TModuleFavoritesList::KeyOf(const TObject* item) const {
  // The key points into the item itself, so a module's FileName must not change while it is in the
  // list, or the sort order breaks.
  return &static_cast<const TModuleFavorites*>(item)->FileName;
}

TModuleFavorites* TModuleFavoritesList::Find(const String& fileName) const {
  int index = 0;
  return Search(&fileName, index) ? &Items(index) : nullptr;
}

TModuleFavorites& TQorFavoritesStore::GetModuleFavorites(const String& fileName) {
  TModuleFavorites* favorites = modules_.Find(fileName);
  if (favorites == nullptr) {
    favorites = new TModuleFavorites(fileName);
    modules_.Add(favorites);
  }
  // Every access renews the date, including the one by ApplyToModule, so merely applying a
  // module's favorites restarts its expiration period.
  favorites->Date = LocalNow().Day;
  return *favorites;
}

namespace {

bool IsFavoriteContainer(const TCodeItem& item) {
  const TCodeItemKind kind = item.Kind();
  return kind == ckModule || kind == ckNameSpace || kind == ckEnum || IsClassLikeKind(kind);
}

void CollectFavorites(TCodeItem& container, TModuleFavorites& favorites) {
  // An explicit stack replaces recursion. For a module holding classes A and B, B is pushed before
  // A, so A is popped and searched first. A container's own mark is recorded while its parent is
  // visited, which means the starting container itself is never recorded.
  std::vector<TCodeItem*> stack{&container};
  while (!stack.empty()) {
    TCodeItem* current = stack.back();
    stack.pop_back();
    // Children in source order: pushed last to first.
    for (int i = current->GetChildCount() - 1; i >= 0; --i) {
      TCodeItem* child = current->GetChild(i);
      if (IsFavoriteContainer(*child)) stack.push_back(child);
    }
    for (int i = 0; i < current->GetChildCount(); ++i) {
      TCodeItem* child = current->GetChild(i);
      if (child->GetFavorite() && kFavoriteKinds.Contains(child->Kind())) favorites.Add().Assign(child);
    }
  }
}

}  // namespace

void TQorFavoritesStore::StoreModuleFavorites(const String& fileName, TCodeItem* module) {
  if (fileName.empty() || module == nullptr) return;
  TModuleFavorites& favorites = GetModuleFavorites(fileName);
  // Favorites this model does not show (a parse of half-typed text) could
  // not have been unmarked by the user: they are kept.
  std::vector<TQorFavoriteItem> unresolved;
  for (int i = 0; i < favorites.Count(); ++i) {
    TQorFavoriteItem probe = favorites.Items(i);
    // A favorite that does resolve is not kept here: if its item is still marked, CollectFavorites
    // adds it again, and if the user has unmarked it, it is meant to go.
    if (probe.Resolve(module) == nullptr) unresolved.push_back(favorites.Items(i));
  }
  // Destroys the stored items, which is why unresolved holds copies and not pointers.
  favorites.Clear();
  CollectFavorites(*module, favorites);
  for (const TQorFavoriteItem& kept : unresolved) favorites.Add() = kept;
  favorites.Date = LocalNow().Day;
}

void TQorFavoritesStore::ApplyToModule(const String& fileName, TCodeItem* module) {
  if (fileName.empty() || module == nullptr) return;
  TModuleFavorites& favorites = GetModuleFavorites(fileName);
  // A module without children has nothing to mark, so its favorites are left as they are.
  if (favorites.Count() == 0 || module->GetChildCount() == 0) return;
  for (int i = favorites.Count() - 1; i >= 0; --i) {
    // A copy resolves: a favorite that does not resolve now keeps what it
    // recorded for a later, complete parse.
    TQorFavoriteItem probe = favorites.Items(i);
    if (TCodeItem* found = probe.Resolve(module)) {
      found->SetFavorite(true);
      // The stored favorite takes over whatever Resolve changed in the copy.
      favorites.Items(i) = probe;
    }
  }
}

void TQorFavoritesStore::EraseAll() { modules_.Clear(); }

void TQorFavoritesStore::EraseModule(const String& fileName) {
  int index = 0;
  if (modules_.Search(&fileName, index)) modules_.Delete(index);
}

void TQorFavoritesStore::Purge() {
  // Both loops run from the end, so a deletion does not shift the entries still to be visited.
  for (int m = modules_.Count() - 1; m >= 0; --m) {
    TModuleFavorites& favorites = modules_.Items(m);
    for (int i = favorites.Count() - 1; i >= 0; --i) {
      if (favorites.Items(i).Kind == ckNone) favorites.Delete(i);
    }
    // The list owns its modules, so favorites may not be used after this deletion.
    if (!FileExists(favorites.FileName) || favorites.Count() == 0) modules_.Delete(m);
  }
}

String TQorFavoritesStore::GetFileName() const { return LocalUserDataDir() + kFavoritesFileName; }

void TQorFavoritesStore::Load() {
  modules_.Clear();
  const String path = GetFileName();
  loaded_ = true;
  // A file that does not exist is not damage; it simply leaves the store empty.
  damaged_ = FileExists(path) && !LoadFromFile(path);
  // Taken from the favorites in memory, not from the disk, so Save can tell whether they changed
  // since a damaged file was read.
  loadedBytes_ = FileBytes();
}

namespace {

// A favorite of the file; false (and the attribute at fault) for a missing
// or bad "line".
bool ReadFavorite(const TXMLElement& element, TQorFavoriteItem& item, String& fault) {
  const TDictionary& a = element.Attributes();
  item.Name = a.GetValue(u"name");
  item.Container = a.GetValue(u"container");
  item.Signature = a.GetValue(u"signature");
  item.Params = a.GetValue(u"params");
  item.Kind = CodeItemKindFromName(a.GetValue(u"type"));
  // Only the line is required. BuildDocument leaves out the other texts when they are empty, so
  // their absence is no fault.
  if (!a.Contains(u"line") || !TryStrToInt(Trim(a.GetValue(u"line")), item.LineNr)) {
    fault = u"line";
    return false;
  }
  return true;
}

// The favorite's kind tells its language only through the module: the
// module file's extension.
TSourceLanguageKind LanguageOfFile(const String& fileName) {
  return AnsiSameText(ExtractFileExt(fileName), u".cs") ? TSourceLanguageKind::lanCSharp
                                                        : TSourceLanguageKind::lanPascal;
}

bool Expired(std::chrono::sys_days date, int days) {
  const TLocalTime now = LocalNow();
  // With 30 days, a module dated day 100 is still valid on day 130 at exactly 00:00:00 and expired
  // one second later.
  const std::chrono::sys_days limit = now.Day - std::chrono::days(days);
  // now - days is after the date (midnight) unless it falls on it exactly.
  return limit > date || (limit == date && now.SecondsOfDay > 0);
}

}  // namespace

bool TQorFavoritesStore::LoadFromFile(const String& path) {
  modules_.Clear();
  TXMLDocument document;
  String problem = LoadXMLFilePartly(path, document);
  const TXMLElement* root = document.GetRootElement();
  const bool rootOk = root != nullptr && TXMLElement::IsElementNamed(root, u"favorites");
  // A parse problem already found takes precedence over a wrong root or document type.
  if (problem.empty() && (!rootOk || !AnsiSameText(document.Name(), kFavoritesDocType))) {
    problem = Format(kInvalidFavoritesDocument, {path});
  }
  // A partly read document is used only if its type is that of a favorites file; a document of
  // another type contributes no modules.
  if (rootOk && (problem.empty() || AnsiSameText(document.Name(), kFavoritesDocType))) {
    const int days = HistoryOptions().ExpirationDays();
    for (int m = 0; m < root->GetChildCount(); ++m) {
      const TXMLElement* element = root->GetChild(m);
      if (!TXMLElement::IsElementNamed(element, u"module")) continue;
      const String fileName = element->Attributes().GetValue(u"name");
      const std::chrono::sys_days date = ParseFavoritesDate(element->Attributes().GetValue(u"date"));
      // These modules are passed over silently: a file that is gone or an expired date does not
      // make the document damaged.
      if (fileName.empty() || !FileExists(fileName) || element->GetChildCount() == 0 || Expired(date, days)) continue;
      auto favorites = std::make_unique<TModuleFavorites>(fileName);
      favorites->Date = date;
      const TSourceLanguageKind language = LanguageOfFile(fileName);
      for (int i = 0; i < element->GetChildCount(); ++i) {
        const TXMLElement* child = element->GetChild(i);
        if (!TXMLElement::IsElementNamed(child, u"favorite")) continue;
        TQorFavoriteItem item;
        item.LanguageKind = language;
        String fault;
        if (!ReadFavorite(*child, item, fault)) {
          // Only the first fault is reported. The bad favorite is skipped and the module's other
          // favorites still load.
          if (problem.empty()) problem = Format(u"%s: missing or bad \"%s\"", {fileName, fault});
          continue;
        }
        favorites->Add() = item;
      }
      if (favorites->Count() == 0) continue;
      // Find ignores case, so names differing only in case are duplicates. The unique_ptr frees
      // the one rejected here.
      if (modules_.Find(fileName) != nullptr) continue;  // the first of a module counts
      modules_.Add(favorites.release());
    }
  }
  if (problem.empty()) return true;
  const String title = Format(kInvalidFavoritesDocument, {path});
  // When the problem is the title text itself, it is given once instead of twice.
  ReportDamagedStoreFile(path, problem == title ? title : title + u"\r\n" + problem);
  return false;
}

void TQorFavoritesStore::SaveToFile(const String& path) const {
  TXMLDocument document;
  BuildDocument(document);
  TXMLFiler::SaveXMLFile(path, document);
}

std::string TQorFavoritesStore::FileBytes() const {
  // Without this test an empty store would give a document with a bare root element instead of the
  // empty text that stands for no file.
  if (modules_.Count() == 0) return std::string();
  TXMLDocument document;
  BuildDocument(document);
  return TXMLFiler::XMLToFileBytes(document);
}

void TQorFavoritesStore::BuildDocument(TXMLDocument& document) const {
  document.SetName(kFavoritesDocType);
  TXMLElement* root = document.AddElement(u"favorites");
  for (int m = 0; m < modules_.Count(); ++m) {
    const TModuleFavorites& favorites = modules_.Items(m);
    if (favorites.Count() == 0) continue;
    TXMLElement* element = root->AddElement(u"module");
    element->Attributes().Add(u"name", favorites.FileName);
    element->Attributes().Add(u"date", FormatFavoritesDate(favorites.Date));
    for (int i = 0; i < favorites.Count(); ++i) {
      const TQorFavoriteItem& item = favorites.Items(i);
      TDictionary& a = element->AddElement(u"favorite")->Attributes();
      if (!item.Name.empty()) a.Add(u"name", item.Name);
      if (!item.Container.empty()) a.Add(u"container", item.Container);
      if (!item.Signature.empty()) a.Add(u"signature", item.Signature);
      if (!item.Params.empty()) a.Add(u"params", item.Params);
      a.AddInt(u"line", item.LineNr);
      // A kind outside the name table is written under the table's first name, which keeps the
      // index in range.
      a.Add(u"type", String(kCodeItemKindNames[item.Kind < kCodeItemKindCount ? item.Kind : 0]));
    }
  }
}

void TQorFavoritesStore::Save() {
  // Purging first removes modules left without favorites, such as those GetModuleFavorites created
  // on a lookup, so an empty store really gives empty bytes.
  Purge();
  std::string bytes = FileBytes();
  // Nothing of the user's to save over a damaged file.
  if (damaged_ && bytes == loadedBytes_) return;
  // A file this process has not read is kept aside too before it is replaced.
  SaveStoreFile(GetFileName(), damaged_ || !loaded_, bytes);
  // Reached only when the write did not throw. After a failure the three fields keep their old
  // values, and a later Save again knows whether a copy is needed.
  damaged_ = false;
  loaded_ = true;
  loadedBytes_ = std::move(bytes);
}

TQorFavoritesStore& FavoritesStore() {
  // Function statics are destroyed in reverse order of construction, so touching these two first
  // makes the logger outlive the store.
  HistoryOptions();
  NavigationLogger();
  static TQorFavoritesStore store;
  return store;
}

// ---- the navigation log ----------------------------------------------------------------------

TNavigationLogger::TNavigationLogger() {
  HistoryOptions();  // outlives the logger, which reads it when it ends
  Log(kLoggerStarted);
}

TNavigationLogger::~TNavigationLogger() {
  // A destructor is noexcept by default, so an exception leaving it would end the process.
  try {
    // Being a text that differs from the last one logged, this also brings out a pending repeat
    // count.
    Log(kLoggerStopped);
    Flush();
  } catch (...) {
    // A log that cannot be written at the end is given up.
  }
}

String TNavigationLogger::GetFileName() const {
  return LocalUserDataDir() + ExtractFileName(GetModuleFileName()) + u".log";
}

void TNavigationLogger::Log(const String& text) {
  if (!HistoryOptions().LogNavigation()) return;
  // Only the directly preceding text is compared: A, B, A gives three lines.
  if (text == lastText_) {
    ++repeatCount_;
    return;
  }
  if (repeatCount_ > 0) {
    // The count goes in before the new text, so A, A, A, B gives A, "repeated 2 x", B. A count
    // still running is not part of a Flush.
    pending_.push_back(Format(kRepeatedLog, {repeatCount_}));
    repeatCount_ = 0;
  }
  const int seconds = LocalNow().SecondsOfDay;
  // For 3723 seconds the three divisions give 1, 2 and 3, written as 01:02:03.
  pending_.push_back(Format(u"%.2d:%.2d:%.2d %s", {seconds / 3600, seconds / 60 % 60, seconds % 60, text}));
  lastText_ = text;
  if (static_cast<int>(pending_.size()) >= kLogFlushLines) Flush();
}

void TNavigationLogger::Flush() {
  // The lines leave pending_ before the option is tested and the file written, so they are dropped
  // if logging has been switched off or the append throws.
  std::vector<String> lines = std::move(pending_);
  pending_.clear();
  if (lines.empty() || !HistoryOptions().LogNavigation()) return;
  String text;
  for (const String& line : lines) text += line + u"\r\n";
  AppendToLogFile(GetFileName(), text);
}

TNavigationLogger& NavigationLogger() {
  static TNavigationLogger logger;
  return logger;
}

}  // namespace qor

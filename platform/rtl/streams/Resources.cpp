/*
 * Keeps a mutex-guarded map from upper-cased names to views of bytes owned elsewhere. Registering,
 * removing and finding by name fold the case before taking the lock, so spellings that differ only
 * in case meet at one entry. Loading turns a failed find into an exception, and the stream
 * constructor copies what loading returns.
 */
#include "platform/rtl/streams/Resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

struct Entry {
  String name;  // as registered
  std::string_view bytes;
};

struct ResourceTable {
  std::mutex lock;
  std::map<String, Entry> entries;  // by upper-cased name
};

// Built on the first call, so registration works however early it comes.
ResourceTable& Table() {
  static ResourceTable table;
  return table;
}

}  // namespace

void RegisterResource(StringView name, std::string_view bytes) {
  ResourceTable& t = Table();
  String key = UpperCase(name);
  std::lock_guard<std::mutex> guard(t.lock);
  // Replaces the stored spelling too: "Logo" then "LOGO" leaves one entry, listed as "LOGO".
  t.entries[std::move(key)] = Entry{String(name), bytes};
}

bool UnregisterResource(StringView name) {
  ResourceTable& t = Table();
  String key = UpperCase(name);
  std::lock_guard<std::mutex> guard(t.lock);
  return t.entries.erase(key) > 0;
}

bool FindResource(StringView name, std::string_view& bytes) {
  ResourceTable& t = Table();
  String key = UpperCase(name);
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.entries.find(key);
  if (it == t.entries.end()) return false;
  // The view outlives the lock, which guards the table and not the bytes.
  bytes = it->second.bytes;
  return true;
}

std::string_view LoadResource(StringView name) {
  std::string_view bytes;
  if (!FindResource(name, bytes)) throw EResNotFound(Format(u"Resource %s not found", {name}));
  return bytes;
}

std::vector<String> ResourceNames() {
  ResourceTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  std::vector<String> names;
  names.reserve(t.entries.size());
  for (const auto& [key, entry] : t.entries) names.push_back(entry.name);
  return names;
}

// inImage runs with the lock held, so it must not call back into this table: the mutex is not
// recursive.
std::vector<String> UnregisterResourcesIn(const std::function<bool(const void* address)>& inImage) {
  ResourceTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  std::vector<String> names;
  for (auto it = t.entries.begin(); it != t.entries.end();) {
    if (!it->second.bytes.empty() && inImage(it->second.bytes.data())) {
      names.push_back(it->second.name);
      // Erasing invalidates the iterator; the returned one is the next entry.
      it = t.entries.erase(it);
    } else {
      ++it;
    }
  }
  return names;
}

TResourceStream::TResourceStream(StringView name) : TBytesStream(std::string(LoadResource(name))) {}

}  // namespace qor

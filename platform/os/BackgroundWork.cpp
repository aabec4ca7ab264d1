/*
 * Keeps a process-wide table of probes, keyed by ids that count up from 1, under one mutex that
 * also covers the probe calls.
 */
#include "platform/os/BackgroundWork.h"

#include <map>
#include <mutex>
#include <utility>

namespace qor {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<TBackgroundWorkId, TBackgroundWorkProbe> probes;
  TBackgroundWorkId next = 1;
};

Registry& TheRegistry() {
  // Never destroyed: workers may unregister during the process's exit.
  static Registry* registry = new Registry();
  return *registry;
}

}  // namespace

TBackgroundWorkId RegisterBackgroundWork(TBackgroundWorkProbe busy) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const TBackgroundWorkId id = registry.next++;
  registry.probes.emplace(id, std::move(busy));
  return id;
}

void UnregisterBackgroundWork(TBackgroundWorkId id) {
  TBackgroundWorkProbe gone;  // freed after the lock
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.probes.find(id);
  if (it == registry.probes.end()) return;
  // Moved out so that the captures are destroyed after the mutex is released; it is not recursive,
  // so a destructor coming back here under it would lock it twice.
  gone = std::move(it->second);
  registry.probes.erase(it);
}

bool BackgroundWorkPending() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  for (const auto& [id, busy] : registry.probes) {
    // An empty probe counts as idle; the first busy one ends the search.
    if (busy && busy()) return true;
  }
  return false;
}

}  // namespace qor

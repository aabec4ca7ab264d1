// Background work the process's main thread may wait for.
//
// A worker thread that does jobs for the main thread (and posts their
// results to it) registers a probe here. The probe answers whether the
// worker has work that is due: a job that has been queued or signalled and
// whose result has not yet been delivered (run on the main thread). A worker
// that waits for its next round without anything to do is not busy.
//
// The simulated IDE runs its scripts on a manual clock; after each of its
// steps it asks BackgroundWorkPending and runs the main loop's messages
// until no due work is left, so that a script sees the results of the jobs
// it started no matter how long they take in real time.
//
// The registry is process-wide (this library is shared, so an add-in and the
// IDE that loaded it see the same one) and safe from any thread. A probe is
// called on the thread that asks, under the registry's lock: it must answer
// quickly and must not block on a lock that somebody holds while he
// registers or unregisters a probe (a probe may try such a lock and answer
// busy when it is taken). Unregistering waits until a call of the probe in
// progress has ended, so afterwards the probe's captures may be freed.
#pragma once

#include <cstdint>
#include <functional>

namespace qor {

using TBackgroundWorkProbe = std::function<bool()>;
using TBackgroundWorkId = std::uint64_t;

// Answers an id for UnregisterBackgroundWork (never 0).
TBackgroundWorkId RegisterBackgroundWork(TBackgroundWorkProbe busy);
// Unknown ids (also 0) are ignored.
void UnregisterBackgroundWork(TBackgroundWorkId id);
// Whether a registered probe answers busy.
bool BackgroundWorkPending();

}  // namespace qor

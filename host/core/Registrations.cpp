/*
 * Walks the joined lists to gather their entries into one report, or to drop the ones a filter
 * picks.
 */
#include "host/core/Registrations.h"

namespace qor::host {

std::vector<TRegistration> TRegistrationDirectory::List() const {
  std::vector<TRegistration> out;
  for (const TRegistrationList* list : lists_) list->ListRegistrations(out);
  return out;
}

std::vector<TRegistration> TRegistrationDirectory::Drop(const TRegistrationFilter& filter) {
  std::vector<TRegistration> dropped;
  // A copy, because a dropped entry's destructor may make a list leave and change lists_ during
  // the loop.
  const std::set<TRegistrationList*> round = lists_;
  for (TRegistrationList* list : round) {
    if (!lists_.contains(list)) continue;  // left while another list's entry was dropped
    auto some = list->Drop(filter);
    dropped.insert(dropped.end(), some.begin(), some.end());
  }
  return dropped;
}

}  // namespace qor::host

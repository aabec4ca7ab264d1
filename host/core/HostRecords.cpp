/*
 * Keeps messages and their groups, keyboard bindings with their keys, and named option values in
 * memory. A message gets its number when it is added and is tied to its group by name alone. A
 * keyboard binding is asked for its keys once, on registration; later lookups work on the keys
 * collected then. The keyboard registry stays joined to a shared directory for its whole life, and
 * can list its entries or drop those whose types a filter picks.
 */
#include "host/core/HostRecords.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"

namespace qor::host {

// ---- message view ------------------------------------------------------------------------------

THostMessages::THostMessages() { AddGroup(u"Build"); }

// Asking again for a name, in whatever case, gives the existing group with its first spelling.
std::shared_ptr<THostMessageGroup> THostMessages::AddGroup(const String& name) {
  if (auto group = FindGroup(name)) return group;
  auto group = std::make_shared<THostMessageGroup>(name);
  groups_.push_back(group);
  return group;
}

std::shared_ptr<THostMessageGroup> THostMessages::FindGroup(const String& name) const {
  for (const auto& group : groups_) {
    if (AnsiSameText(group->GetGroupName(), name)) return group;
  }
  return nullptr;
}

String THostMessages::GroupName(const std::shared_ptr<IOTAMessageGroup>& group) const {
  for (const auto& own : groups_) {
    if (std::static_pointer_cast<IOTAMessageGroup>(own) == group) return own->GetGroupName();
  }
  // The constructor adds "Build" and no method removes a group, so front() exists and is the
  // default group.
  return groups_.front()->GetGroupName();
}

TOTAMessageRef THostMessages::Add(TMessageRecord record) {
  // Numbers start at 1 and run on after Clear, so the number of an erased message is not given to
  // a later one.
  record.Ref = next_++;
  records_.push_back(std::move(record));
  return records_.back().Ref;
}

void THostMessages::Clear(const String& group) {
  std::erase_if(records_, [&](const TMessageRecord& record) { return AnsiSameText(record.Group, group); });
}

// ---- keyboard --------------------------------------------------------------------------------------

namespace {

class TBindingCollector final : public IOTAKeyBindingServices {
 public:
  bool AddKeyBinding(const std::vector<TShortCut>& keys, TKeyBindingProc proc, void* context, int flags,
                     const String& keyboard, const String& menuItemName) override {
    // Because empty procedures are refused here, target_type() in Drop names a real callable.
    if (keys.empty() || !proc) return false;
    bound.push_back({keys, std::move(proc), context, flags, keyboard, menuItemName});
    return true;
  }
  std::vector<TKeyBinding> bound;
};

}  // namespace

TKeyboardRegistry::TKeyboardRegistry(std::shared_ptr<TRegistrationDirectory> directory)
    : directory_(std::move(directory)) {
  // The directory is handed a bare pointer, so the destructor must call Leave before the registry
  // is gone.
  directory_->Join(this);
}

TKeyboardRegistry::~TKeyboardRegistry() { directory_->Leave(this); }

int TKeyboardRegistry::Add(std::shared_ptr<IOTAKeyboardBinding> binding) {
  if (!binding || closed_) return -1;
  // The keys go to a local collector, and entries_ stays untouched until BindKeyboard has
  // returned. A binding that binds no keys is still registered and gets an index.
  TBindingCollector collector;
  binding->BindKeyboard(collector);
  Entry entry;
  entry.index = next_++;
  const IOTAKeyboardBinding& object = *binding;
  entry.type = &typeid(object);
  entry.binding = std::move(binding);
  entry.keys = std::move(collector.bound);
  entries_.push_back(std::move(entry));
  return entries_.back().index;
}

bool TKeyboardRegistry::Remove(int index) {
  // Searched by index, not position: positions shift when an earlier entry is erased.
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.index == index; });
  if (it == entries_.end()) return false;
  Entry entry = std::move(*it);
  entries_.erase(it);
  return true;  // entry (and the binding's last host reference) goes here, after it left the list
}

std::vector<TKeyboardRegistry::Match> TKeyboardRegistry::Find(const std::vector<TShortCut>& keys) const {
  std::vector<Match> matches;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    for (const TKeyBinding& key : it->keys) {
      if (key.Keys == keys) matches.push_back({it->binding, key});
    }
  }
  return matches;
}

bool TKeyboardRegistry::IsPrefix(const std::vector<TShortCut>& keys) const {
  for (const Entry& entry : entries_) {
    for (const TKeyBinding& key : entry.keys) {
      // With K, B bound, the keys K give true, but K, B give false because nothing longer follows.
      // The size test comes first, as it keeps std::equal from reading past the bound sequence.
      if (key.Keys.size() > keys.size() && std::equal(keys.begin(), keys.end(), key.Keys.begin())) return true;
    }
  }
  return false;
}

void TKeyboardRegistry::Close() {
  closed_ = true;
  // The entries die with this local, after closed_ is set and the list is empty. A binding whose
  // destructor calls back finds no entries, and Add answers -1.
  auto last = std::move(entries_);
  entries_.clear();
}

void TKeyboardRegistry::ListRegistrations(std::vector<TRegistration>& out) const {
  for (const Entry& entry : entries_) out.push_back({entry.type, u"keyboard bindings", entry.index});
}

std::vector<TRegistration> TKeyboardRegistry::Drop(const TRegistrationFilter& filter) {
  std::vector<TRegistration> dropped;
  // Holds the picked entries until the loop is over, so that no binding is destroyed, and can call
  // back, while the iterator is in use.
  std::vector<Entry> picked;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // A binding of one library with a key procedure of another is picked by
    // either.
    bool pick = filter(*it->type);
    for (const TKeyBinding& key : it->keys) pick = pick || filter(key.Proc.target_type());
    if (pick) {
      dropped.push_back({it->type, u"keyboard bindings", it->index});
      picked.push_back(std::move(*it));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return dropped;
}

// ---- environment options ---------------------------------------------------------------------------

THostEnvironmentOptions::THostEnvironmentOptions() {
  values_.Set(u"GutterWidth", std::int64_t{30});
  values_.Set(u"VisibleGutter", true);
  values_.Set(u"EditorFont", String(u"Courier New"));
  values_.Set(u"FontSize", std::int64_t{10});
}

TOTAVariant THostEnvironmentOptions::GetOptionValue(const String& name) {
  const TOTAVariant* value = values_.Find(name);
  // An unknown name gives an empty variant, not an error.
  return value ? *value : TOTAVariant();
}

void THostEnvironmentOptions::SetOptionValue(const String& name, const TOTAVariant& value) { values_.Set(name, value); }

std::vector<String> THostEnvironmentOptions::GetOptionNames() { return values_.Names(); }

}  // namespace qor::host

// Values by name, names compared ignoring case and kept with the case they
// were first set with, in the order they were first set: the host's option
// tables, build configurations and root macros.
#pragma once

#include <utility>
#include <vector>

#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor::host {

template <class V>
class TNamedValues {
 public:
  // nullptr when the name is not set.
  const V* Find(StringView name) const {
    for (const auto& [key, value] : values_) {
      if (AnsiSameText(key, name)) return &value;
    }
    return nullptr;
  }
  void Set(const String& name, V value) {
    for (auto& [key, current] : values_) {
      if (AnsiSameText(key, name)) {
        current = std::move(value);
        return;
      }
    }
    values_.emplace_back(name, std::move(value));
  }
  std::vector<String> Names() const {
    std::vector<String> names;
    for (const auto& entry : values_) names.push_back(entry.first);
    return names;
  }

 private:
  std::vector<std::pair<String, V>> values_;
};

}  // namespace qor::host

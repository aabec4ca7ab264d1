// A module cache over texts held in memory, parsed at once, for the suites
// that look types up through the cache.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "codemodel/cache/ModuleCache.h"
#include "platform/rtl/text/String.h"

namespace qor::test {

class TTextInfo : public TModuleInfo {
 public:
  explicit TTextInfo(String name) : name_(std::move(name)) {}
  String GetFileName() const override { return name_; }
  void SetFileName(const String& name) override { name_ = name; }

 private:
  String name_;
};

// A module cache over texts held in memory.
class TTextCache : public TModuleCache {
 public:
  ~TTextCache() override { Shutdown(); }
  String GetModuleSource(TModuleInfo& info) override { return texts[info.GetFileName()]; }
  String GetModuleText(const String& fileName) override { return texts[fileName]; }
  void Add(const String& name, const String& text) {
    texts[name] = text;
    auto info = std::make_shared<TTextInfo>(name);
    AddModule(info);
    ParseNow(*info);
  }
  std::map<String, String> texts;
};

}  // namespace qor::test

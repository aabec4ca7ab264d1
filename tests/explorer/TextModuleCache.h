// A module cache over texts held in memory, parsed by the registered
// Pascal and C# parsers, for the explorer's navigation over several units;
// and a fixture that starts the languages, the parsers and the main loop
// the cache needs (no refresh thread).
#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "codemodel/cache/FileModuleCache.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/os/MainLoop.h"

namespace qor::test {

// A cache over texts held in memory, parsed by the registered parsers.
class TTextCache : public TModuleCache {
 public:
  ~TTextCache() override { Shutdown(); }
  bool AcceptsModule(const String& fileName) override { return ModuleExplorerRegistry()->IsSupportedFile(fileName); }
  std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo& info) override {
    return ModuleExplorerRegistry()->CreateExplorerForFile(info.GetFileName());
  }
  std::shared_ptr<TModuleInfo> FindOrAddModule(const String& fileName) override {
    TModuleCacheLock guard(this);
    if (auto info = FindByName(fileName)) return info;
    if (!texts.count(fileName)) return nullptr;
    auto info = std::make_shared<TQorModuleInfo>(fileName);
    info->Model()->SetLanguageKind(ModuleExplorerRegistry()->LanguageOfFile(fileName));
    AddModule(info);
    return info;
  }
  String GetModuleSource(TModuleInfo& info) override { return texts[info.GetFileName()]; }

  std::map<String, String> texts;
};

class TextCacheFixture : public ::testing::Test {
 protected:
  TextCacheFixture() {
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    InitializeTimers();
    InitSourceLanguages();
    InitDelphiExplorerSupport();
    InitModuleExplorerRegistry();
    RegisterDelphiExplorer();
    RegisterCSharpExplorer();
    cache_ = std::make_unique<TTextCache>();
  }
  ~TextCacheFixture() override {
    cache_.reset();
    DoneModuleExplorerRegistry();
    DoneDelphiExplorerSupport();
    DoneSourceLanguages();
    FinalizeTimers();
    DebugOptions().Assign(debugOptions_);
  }

  // Adds and parses the unit (in the order added: the cache answers the
  // first module declaring a name).
  void Add(const std::string& file, const std::string& text) {
    cache_->texts[FromUtf8(file)] = FromUtf8(text);
    cache_->ParseNow(*cache_->FindOrAddModule(FromUtf8(file)));
  }
  TDebugOptions debugOptions_;
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  std::unique_ptr<TTextCache> cache_;
};

}  // namespace qor::test

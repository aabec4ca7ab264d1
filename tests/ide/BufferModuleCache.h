// A module cache over the simulated IDE's buffers for the tests of the
// module link and the top-module tracker: it takes the files the parsers'
// registry supports, reads them from their open buffers, and a modified
// buffer invalidates its entry, as the IDE's cache does.
#pragma once

#include <memory>

#include "codemodel/cache/FileModuleCache.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/stores/DebugOptions.h"
#include "ide/bridge/OtaNotifications.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/rtl/text/String.h"

namespace qor::test {

// See the header comment.
class TBufferCache : public TModuleCache {
 public:
  ~TBufferCache() override { Shutdown(); }

  bool AcceptsModule(const String& fileName) override {
    return !fileName.empty() && ModuleExplorerRegistry()->IsSupportedFile(fileName);
  }
  std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo& info) override {
    return ModuleExplorerRegistry()->CreateExplorerForFile(info.GetFileName());
  }
  std::shared_ptr<TModuleInfo> FindOrAddModule(const String& fileName) override {
    TModuleCacheLock guard(this);
    if (auto info = FindByName(fileName)) return info;
    if (!AcceptsModule(fileName)) return nullptr;
    auto info = std::make_shared<TQorModuleInfo>(fileName);
    info->Model()->SetLanguageKind(ModuleExplorerRegistry()->LanguageOfFile(fileName));
    AddModule(info);
    return info;
  }
  String GetModuleSource(TModuleInfo& info) override {
    if (const auto buffer = ToolsAPIUtils().FindEditBuffer(info.GetFileName())) {
      return FromUtf8(ToolsAPIUtils().ReadBufferBytes(*buffer, 0, -1));
    }
    return String();
  }
  // Watches the buffers open now.
  void Watch() {
    notifications_ = std::make_unique<TOTANotifications>();
    notifications_->OnEditorModified = [this](IOTAEditBuffer* buffer) {
      if (const auto info = FindByName(buffer->GetFileName())) {
        info->Invalidate();
        ++Invalidations;
      }
    };
  }
  void StopWatching() { notifications_.reset(); }

  int Invalidations = 0;

 private:
  std::unique_ptr<TOTANotifications> notifications_;
};

// The languages and the parsers' registry with both parsers, and no refresh
// thread, for the lifetime of the scope.
class TCodeModelScope {
 public:
  TCodeModelScope() {
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    InitSourceLanguages();
    InitDelphiExplorerSupport();
    InitModuleExplorerRegistry();
    RegisterDelphiExplorer();
    RegisterCSharpExplorer();
  }
  ~TCodeModelScope() {
    DoneModuleExplorerRegistry();
    DoneDelphiExplorerSupport();
    DoneSourceLanguages();
    DebugOptions().Assign(debugOptions_);
  }
  TCodeModelScope(const TCodeModelScope&) = delete;
  TCodeModelScope& operator=(const TCodeModelScope&) = delete;

 private:
  TDebugOptions debugOptions_;
};

}  // namespace qor::test

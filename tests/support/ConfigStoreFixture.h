#pragma once

// A test over both configuration store back ends, each over a fresh
// current-user registry root and a fresh folder for the ini file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "foundation/stores/ConfigStore.h"
#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

enum class Backend { Ini, Registry };

class ConfigStoreFixture : public testing::TestWithParam<Backend> {
 protected:
  // registryKey: the key below the current-user root the registry back end uses.
  explicit ConfigStoreFixture(String registryKey)
      : registryKey_(std::move(registryKey)), userEnv_("XDG_CONFIG_HOME", user_.Path()) {}

  std::unique_ptr<TConfigStore> Open() {
    if (GetParam() == Backend::Ini) return TConfigStore::CreateIni(dir_.FileU("settings.ini"));
    return TConfigStore::CreateRegistry(TRootKey::CurrentUser, registryKey_);
  }
  // Saves (ini) and reopens, so that what is read comes from the file or the root.
  std::unique_ptr<TConfigStore> Reopen(std::unique_ptr<TConfigStore> store) {
    store->UpdateFile();
    store.reset();
    FlushRegistryCache();
    return Open();
  }

  String registryKey_;
  TempDir user_, dir_;
  EnvScope userEnv_;
};

inline std::string BackendName(const testing::TestParamInfo<Backend>& param) {
  return param.param == Backend::Ini ? "Ini" : "Registry";
}

}  // namespace qor::test

// The common ground of the Pascal parser suites: a fixture that brings up the
// languages, the Delphi explorer support and (unless a suite says otherwise)
// the explorer registry with the Delphi explorer, parses texts and looks up
// what they gave; afterwards it takes everything down again and puts back
// the language mode and the tokenizer switches it found. Also the golden
// files of tests/data/parser/: each fixture's model dump is compared with its
// .txt file (QOR_UPDATE_GOLDEN=1 rewrites them instead).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizerHelpers.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/MessageLines.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

class PascalParserTest : public ::testing::Test {
 protected:
  // withRegistry false: the suite sets up the explorer registry itself
  // (RegisterExplorer) or not at all.
  explicit PascalParserTest(bool withRegistry = true) : withRegistry_(withRegistry) {}

  void SetUp() override {
    mode_ = DelphiLanguageMode();
    ampersand_ = PascalAmpersandEscapes.load();
    generics_ = PascalGenerics.load();
    InitSourceLanguages();
    InitDelphiExplorerSupport();
    if (withRegistry_) RegisterExplorer();
  }
  void TearDown() override {
    explorer_.reset();
    if (ownRegistry_) {
      UnregisterDelphiExplorer();
      DoneModuleExplorerRegistry();
    }
    DoneDelphiExplorerSupport();
    DoneSourceLanguages();
    SetDelphiLanguageMode(mode_);
    PascalAmpersandEscapes.store(ampersand_);
    PascalGenerics.store(generics_);
  }

  // The explorer registry with the Delphi explorer, taken down by TearDown.
  TDelphiExplorerOptions& RegisterExplorer() {
    InitModuleExplorerRegistry();
    RegisterDelphiExplorer();
    ownRegistry_ = true;
    return dynamic_cast<TDelphiExplorerOptions&>(ModuleExplorerRegistry()->Options(TSourceLanguageKind::lanPascal));
  }

  // Parses text in the mode; the model is explorer_'s.
  TModuleItem& Parse(const String& text, TDelphiLanguageMode mode = dlmDelphi10_1Win32) {
    SetDelphiLanguageMode(mode);
    explorer_ = std::make_unique<TDelphiModuleExplorer>();
    explorer_->ExploreText(nullptr, text);
    return explorer_->Model();
  }
  TModuleItem& Model() const { return explorer_->Model(); }
  const TMessagesItem& Messages() const { return explorer_->Messages(); }

  // "<severity> <line>:<column> <text>" of every message.
  std::vector<std::string> MessageLines() const { return test::MessageLines(Messages()); }

  // The first item of the kinds named name anywhere below the model.
  template <class T = TCodeItem>
  T* Find(StringView name, TCodeItems kinds = kAllKinds) const {
    TCodeItem::TCodeItemList list;
    Model().GetItemsByName(name, list, kinds, true);
    return list.empty() ? nullptr : dynamic_cast<T*>(list.front());
  }

  std::unique_ptr<TDelphiModuleExplorer> explorer_;

 private:
  bool withRegistry_;
  bool ownRegistry_ = false;
  TDelphiLanguageMode mode_ = kDefaultDelphiLanguageMode;
  bool ampersand_ = false;
  bool generics_ = false;
};

// One fixture of tests/data/parser/: NAME.pas parsed in mode.
struct GoldenCase {
  const char* name;
  TDelphiLanguageMode mode;
};

// The test name of a golden case: its file name with "_" for "-".
inline std::string GoldenCaseName(const ::testing::TestParamInfo<GoldenCase>& param) {
  std::string name = param.param.name;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// The path of a fixture without its extension.
inline std::string ParserFixtureBase(const char* name) { return DataDir() + "/parser/" + name; }

// dump equals the fixture's .txt file; QOR_UPDATE_GOLDEN=1 writes it there.
inline void ExpectGoldenFile(const std::string& base, const std::string& dump) {
  if (const char* update = std::getenv("QOR_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    WriteBytes(base + ".txt", dump);
    return;
  }
  EXPECT_EQ(dump, ReadBytes(base + ".txt"));
}

// A metrics handler that computes nothing but is not the null one: while one
// is active, the Pascal explorer reads every token through NextToken and
// scans nothing in place on its line.
class ActiveMetrics : public TExplorerMetricsHandler {
 public:
  using TExplorerMetricsHandler::TExplorerMetricsHandler;
  bool IsNull() const override { return false; }
};

// While it lives, every Pascal explorer made gets an ActiveMetrics handler,
// so a text parsed then is read token by token; at its end the null handler
// is back.
class TokenByTokenReading {
 public:
  TokenByTokenReading() {
    SetPascalMetricsHandlerClass([](TModuleExplorer* explorer) -> std::unique_ptr<TExplorerMetricsHandler> {
      return std::make_unique<ActiveMetrics>(explorer);
    });
  }
  ~TokenByTokenReading() { SetPascalMetricsHandlerClass(nullptr); }
  TokenByTokenReading(const TokenByTokenReading&) = delete;
  TokenByTokenReading& operator=(const TokenByTokenReading&) = delete;
};

}  // namespace qor::test

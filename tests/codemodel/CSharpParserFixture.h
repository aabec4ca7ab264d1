// The common ground of the C# parser suites: a fixture that brings up the
// languages, the explorer registry and the C# parser start-up, parses texts
// in a language mode and looks up what they gave; afterwards it takes the
// registry down and puts back the language mode and CSharpLanguageVersion.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/LanguageStateGuard.h"
#include "tests/codemodel/MessageLines.h"

namespace qor::test {

class CSharpParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    version_ = CSharpLanguageVersion.load();
    InitModuleExplorerRegistry();
    StartCSharpParsing();
  }
  void TearDown() override {
    explorer_.reset();
    StopCSharpParsing();
    DoneModuleExplorerRegistry();
    SetCSharpLanguageMode(kDefaultCSharpLanguageMode);
    CSharpLanguageVersion.store(version_);
  }

  TCSharpExplorerOptions& Options() {
    return dynamic_cast<TCSharpExplorerOptions&>(ModuleExplorerRegistry()->Options(TSourceLanguageKind::lanCSharp));
  }

  // Parses text in the mode; the model is explorer_'s.
  TModuleItem& Parse(const String& text, TCSharpLanguageMode mode = clmCSharp5) {
    SetCSharpLanguageMode(mode);
    explorer_ = std::make_unique<TCSharpModuleExplorer>();
    explorer_->ExploreText(nullptr, text);
    return explorer_->Model();
  }
  TModuleItem& Model() const { return explorer_->Model(); }
  const TMessagesItem& Messages() const { return explorer_->Messages(); }

  // "<severity> <line>:<column> <text>" of every message.
  std::vector<std::string> MessageLines() const { return test::MessageLines(Messages()); }
  int ErrorCount() const {
    int n = 0;
    for (int i = 0; i < Messages().GetMsgCount(); ++i) {
      if (Messages().GetMessage(i)->Severity == TMessageSeverity::Error) ++n;
    }
    return n;
  }

  // The first item of the kinds named name anywhere below the model.
  template <class T = TCodeItem>
  T* Find(StringView name, TCodeItems kinds = kAllKinds) const {
    TCodeItem::TCodeItemList list;
    Model().GetItemsByName(name, list, kinds, true);
    return list.empty() ? nullptr : dynamic_cast<T*>(list.front());
  }

  std::unique_ptr<TCSharpModuleExplorer> explorer_;

 private:
  LanguageStateGuard languages_;
  int version_ = 0;
};

}  // namespace qor::test

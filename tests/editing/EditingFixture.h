// The common ground of the editing suites: the parser suites' fixture (the
// languages and the Delphi explorer brought up and taken down) with any
// number of parsed models alive at once, a standalone host edit buffer, and
// an editor interface with a caret.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/EditorInterfaces.h"
#include "host/EditBuffer.h"
#include "platform/rtl/String.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor::test {

class EditingTest : public PascalParserTest {
 protected:
  EditingTest() : PascalParserTest(false) {}
  void TearDown() override {
    explorers_.clear();
    PascalParserTest::TearDown();
  }

  // A parsed model of text, kept until the test ends.
  TModuleItem& Parse(const String& text) {
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    explorers_.push_back(std::make_unique<TDelphiModuleExplorer>());
    explorers_.back()->ExploreText(nullptr, text);
    return explorers_.back()->Model();
  }

  // A host buffer of its own (no module, no views).
  static std::shared_ptr<host::THostEditBuffer> NewBuffer(const std::string& fileName, const std::string& text) {
    return std::make_shared<host::THostEditBuffer>(FromUtf8(fileName), text, 0,
                                                   std::make_shared<host::TRegistrationDirectory>());
  }

 private:
  std::vector<std::unique_ptr<TDelphiModuleExplorer>> explorers_;
};

// An editor with a caret that the test places; GotoPos moves it and is
// counted, the file name is the test's.
class TCaretEditor : public TEditorInterface {
 public:
  bool GetCursorPos(int& line, int& charIndex) override {
    if (!hasCaret) return false;
    line = caretLine;
    charIndex = caretIndex;
    return true;
  }
  void GotoPos(int line, int charIndex) override {
    caretLine = line;
    caretIndex = charIndex;
    ++gotoCount;
  }
  void GetFileName(String& name) override { name = fileName; }
  bool GetEditorOptions(int language, TEditorInterfaceOptions& options) override {
    askedLanguage = language;
    if (!hostOptions) return false;
    options = *hostOptions;
    return true;
  }

  bool hasCaret = false;
  int caretLine = 0;
  int caretIndex = 0;
  int gotoCount = 0;
  int askedLanguage = 0;
  String fileName = u"/src/unit1.pas";
  std::unique_ptr<TEditorInterfaceOptions> hostOptions;
};

}  // namespace qor::test

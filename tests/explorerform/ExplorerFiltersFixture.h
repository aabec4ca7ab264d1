// The explorer form with the toolbar filter handler and a clean keyboard
// state, the shown class's members by name, the form's menu items by name,
// and the class each language's file lists first.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "explorer/filters/FilterHandler.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {

using Texts = std::vector<std::string>;

class ExplorerFiltersFixture : public ExplorerFormFixture {
 protected:
  ExplorerFiltersFixture() {
    ResetKeyboardState();
    InitFilterHandler();
  }
  ~ExplorerFiltersFixture() override {
    form_.reset();
    DoneFilterHandler();
    ResetKeyboardState();
  }
  Texts Members() {
    Texts names;
    TDisplayCache& cache = Form().Members().DisplayCache();
    for (int i = 0; i < cache.Count(); ++i) names.push_back(ToUtf8(cache.GetCodeItem(i)->Name()));
    return names;
  }
  TMenuItem& Item(const char* name) {
    TMenuItem* item = Form().FindMenuItem(FromUtf8(name));
    EXPECT_NE(item, nullptr) << name;
    static TMenuItem none(nullptr);
    return item != nullptr ? *item : none;
  }
  // Shows the file and selects its first class.
  void ShowClass(const String& file, const char* cls) {
    Show(file);
    ASSERT_NE(NodeNamed(cls), nullptr) << ::testing::PrintToString(TreeTexts());
    Form().Controls().ContentsTree->SetSelected(NodeNamed(cls));
  }
};

struct TLanguageCase {
  const char* label;
  bool csharp;
  const char* cls;
  Texts all;
};

inline const TLanguageCase kLanguages[] = {
    {"Pascal", false, "TBase", {"FWidth", "Paint", "Width"}},
    {"C#", true, "Box", {"Open", "size"}},
};

}  // namespace qor::test

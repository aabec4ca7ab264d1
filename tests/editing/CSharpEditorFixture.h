// The common ground of the C# module editor suites: a parsed C# text edited
// by a TCSharpModuleEditor through a string-list synchronizer, shown by an
// editor with a caret and a selection, with C# options that the test may
// change (blanks instead of tabs, block indention 4 unless a test says
// otherwise).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

namespace qor::test {

// Public, so that the tables of cases can drive it.
class CSharpEditorTest : public EditingTest {
 public:
  void SetUp() override {
    EditingTest::SetUp();
    ResetCSSortOrder();
    options_.SetUseTabs(false);
    options_.SetBlockIndention(4);
    options_.SetAddToDoItem(false);
  }

  // Parses text and binds a new editor to it.
  void Load(const String& text) {
    explorers_.push_back(std::make_unique<TCSharpModuleExplorer>());
    explorers_.back()->ExploreText(nullptr, text);
    model_ = &explorers_.back()->Model();
    strings_.SetText(text);
    sync_ = std::make_unique<TStringsSynchronizer>(strings_);
    editor_ = std::make_unique<TCSharpModuleEditor>(model_, sync_.get());
    editor_->SetEditorInterface(&view_);
    editor_->SetOptions(options_);
  }
  void Load(const std::string& text) { Load(FromUtf8(text)); }

  // The first class-like item of that name in the model.
  TClassItem* Class(const String& name) const {
    TCodeItem::TCodeItemList found;
    model_->GetItemsByName(name, found, kClassLikeKinds, true);
    return found.empty() ? nullptr : dynamic_cast<TClassItem*>(found.front());
  }
  TCodeItem* Member(const String& className, const String& name) const {
    TClassItem* c = Class(className);
    return c != nullptr ? c->FindChild(name) : nullptr;
  }
  void Caret(int line, int index) {
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = index;
  }

  std::string Text() const { return TextOf(strings_); }

  TModuleItem* model_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TStringsSynchronizer> sync_;
  std::unique_ptr<TCSharpModuleEditor> editor_;
  TSelectionEditor view_{strings_};
  TCSharpEditorOptions options_;

 private:
  std::vector<std::unique_ptr<TCSharpModuleExplorer>> explorers_;
};

}  // namespace qor::test

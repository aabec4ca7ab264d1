// The common ground of the suites over the concrete Pascal editor: a parsed
// unit edited by a TRavonEditor through a string-list synchronizer, a view
// that records bookmarks, and the entity dialogs as scripted doubles (the
// factory's editors for fields, methods, resolution clauses, properties,
// events, classes and delegates run the script the test sets, and count how often they were shown).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EditInfoItems.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

// The entity dialog double: runs Script on the edited item; false (Cancel)
// when the script says so.
class TScriptedEntityDialog : public TQoEditor {
 public:
  using TQoEditor::TQoEditor;
  bool Execute() override {
    ++shown;
    return !script || script(Editable());
  }
  static inline std::function<bool(TEditable&)> script;
  static inline int shown = 0;
};

inline constexpr TQoEditorClass kScriptedFieldDialog{u"TScriptedFieldDialog", eidField,
                                                     &ConstructEditor<TScriptedEntityDialog>};
inline constexpr TQoEditorClass kScriptedMethodDialog{u"TScriptedMethodDialog", eidMethod,
                                                      &ConstructEditor<TScriptedEntityDialog>};
inline constexpr TQoEditorClass kScriptedResClauseDialog{u"TScriptedResClauseDialog", eidResClause,
                                                         &ConstructEditor<TScriptedEntityDialog>};
inline constexpr TQoEditorClass kScriptedPropertyDialog{u"TScriptedPropertyDialog", eidProperty,
                                                        &ConstructEditor<TScriptedEntityDialog>};
inline constexpr TQoEditorClass kScriptedEventDialog{u"TScriptedEventDialog", eidEventInfo,
                                                     &ConstructEditor<TScriptedEntityDialog>};
inline constexpr TQoEditorClass kScriptedClassDialog{u"TScriptedClassDialog", eidClass,
                                                     &ConstructEditor<TScriptedEntityDialog>};
inline constexpr TQoEditorClass kScriptedDelegateDialog{u"TScriptedDelegateDialog", eidDelegate,
                                                        &ConstructEditor<TScriptedEntityDialog>};

// The dialog script that does to the item what the user would, then OK.
template <class Item>
std::function<bool(TEditable&)> Dialog(std::function<void(Item&)> edit) {
  return [edit](TEditable& editable) {
    auto* item = dynamic_cast<Item*>(&editable);
    EXPECT_NE(item, nullptr);
    if (item != nullptr) edit(*item);
    return true;
  };
}

// The name GoogleTest gives a case of a table: the case's name with "_" for
// "-".
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  std::string name = param.param.name;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
}

// Expects text to compile with fpc as fileName in a fresh folder, with the
// files of besides (name, content) next to it; skips (in CI: fails) when fpc
// or the Free Pascal sources are missing.
inline void ExpectFpcCompiles(const std::string& fileName, const std::string& text,
                              const std::vector<std::pair<std::string, std::string>>& besides = {}) {
  std::vector<std::string> candidates;
  if (const std::string missing = FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  TempDir dir;
  std::filesystem::create_directories(dir.File("c"));
  for (const auto& [name, content] : besides) WriteBytes(dir.File("c") + "/" + name, content);
  std::string output;
  EXPECT_FALSE(CompileUnitText(dir.File("c"), fileName, text, dir.Path(), &output).empty()) << output << text;
}

// A selection editor that records the bookmarks set on it.
class TBookmarkEditor : public TSelectionEditor {
 public:
  using TSelectionEditor::TSelectionEditor;
  void SetBookmark(int line, int charIndex, int bookmarkIndex) override {
    bookmarks.push_back({line, charIndex, bookmarkIndex});
  }
  std::vector<std::vector<int>> bookmarks;
};

// A designer whose root class is rootName.
class TRootDesigner : public TDesignerInterface {
 public:
  void GetRootClassName(String& name) override { name = rootName; }
  String rootName;
};

class RavonEditorTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    factory_ = std::make_unique<TEditorFactory>();
    factory_->RegisterEditors({&kScriptedFieldDialog, &kScriptedMethodDialog, &kScriptedResClauseDialog,
                               &kScriptedPropertyDialog, &kScriptedEventDialog, &kScriptedClassDialog,
                               &kScriptedDelegateDialog});
    TScriptedEntityDialog::script = nullptr;
    TScriptedEntityDialog::shown = 0;
    options_.SetAddToDoItem(false);
  }
  void TearDown() override {
    TScriptedEntityDialog::script = nullptr;
    editor_.reset();
    factory_.reset();
    EditingTest::TearDown();
  }

  // Parses text and binds a new editor to it.
  void Load(const String& text) {
    model_ = &Parse(text);
    strings_.SetText(text);
    sync_ = std::make_unique<TStringsSynchronizer>(strings_);
    editor_ = std::make_unique<TRavonEditor>(model_, sync_.get());
    editor_->SetEditorInterface(&view_);
    editor_->SetDesigner(&designer_);
    editor_->SetOptions(options_);
  }
  TClassItem& Class(const char* name) const {
    auto* item = dynamic_cast<TClassItem*>(model_->FindChild(FromUtf8(name), kClassLikeKinds));
    if (item == nullptr) throw std::runtime_error(std::string("no class ") + name);
    return *item;
  }
  // The lines, each ended by a line feed.
  std::string Text() const { return TextOf(strings_); }

  TModuleItem* model_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TStringsSynchronizer> sync_;
  std::unique_ptr<TRavonEditor> editor_;
  TBookmarkEditor view_{strings_};
  TRootDesigner designer_;
  TQorPascalEditorOptions options_;
  std::unique_ptr<TEditorFactory> factory_;
};

}  // namespace qor::test

// The common ground of the suites over the concrete Pascal editor: a parsed
// unit edited by a TRavonEditor through a string-list synchronizer, a view
// that records bookmarks, and the entity dialogs as scripted doubles (the
// factory's editors for fields, methods, resolution clauses, properties and
// events run the script the test sets, and count how often they were shown).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EditInfoItems.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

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
                               &kScriptedPropertyDialog, &kScriptedEventDialog});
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

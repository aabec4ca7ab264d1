// The fixture of the module editor's command suites: a parsed Pascal unit
// edited through a string-list synchronizer, shown by an editor with a
// caret and a selection, with options of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

namespace qor::test {

// A Pascal editor; a method body rectangle when the test gives one.
class TCommandTestEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }
  bool GetMethodBodyRect(TTextRange& range) override {
    if (!hasBody) return false;
    range = body;
    return true;
  }
  void SelectParenthesesExpression() override { ++parenthesesSelections; }
  // The entity text: the signature line, then one line per entity name.
  void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem*, TTextStream& stream, const TEntityList& list) override {
    stream.WriteLine(EntityClipboardHeader(copyKind, Language()));
    for (TCodeItem* item : list) stream.WriteLine(u"  " + String(item->Name()));
  }
  void DeleteCopiedEntities(TEntityCopyKind, TCodeItem*, TEntityList& list) override {
    DeleteEntities(*this, list, false);
  }
  void PasteText(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings, TStrings& lines) override {
    pasteTarget = target;
    pasteScope = scope;
    pasteSettings = settings;
    pasteText = lines.ToVector();
    pastedAsPrototype = PastingPrototype();
  }
  void ApplyParameterChanges(TParamWizardData* data, TCodeItem* routine) override {
    changedData = data;
    changedRoutines.push_back(routine);
  }
  // The entity operations the commands hand on, recorded as "Name kind".
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) override { Record(u"add", classItem, kind); }
  void EditItem(TCodeItem* item) override { Record(u"edit", item, ckNone); }
  void DeleteItem(TCodeItem* item) override { Record(u"delete", item, ckNone); }
  void CommentEntities(const TEntityList& list) override {
    for (TCodeItem* item : list) Record(u"comment", item, ckNone);
  }
  void GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds) override {
    fromKinds = convertFrom;
    toKinds = convertTo;
  }
  void Record(const String& what, TCodeItem* item, TCodeItemKind kind) {
    operations.push_back(what + u" " + (item != nullptr ? String(item->Name()) : String(u"-")) +
                         (kind != ckNone ? u" " + CodeItemKindName(kind) : String()));
  }
  void PasteMembers(TCodeItem* item, TStrings& lines, int) override {
    pastedInto = item;
    pasted = lines.ToVector();
    pastedWhileInserting = InsertingTemplate();
  }

  bool hasBody = false;
  TTextRange body;
  int parenthesesSelections = 0;
  TCodeItem* pastedInto = nullptr;
  std::vector<String> pasted;
  bool pastedWhileInserting = false;
  TCodeItem* pasteTarget = nullptr;
  TCodeItem* pasteScope = nullptr;
  TPastePrototypeSettings* pasteSettings = nullptr;
  std::vector<String> pasteText;
  bool pastedAsPrototype = false;
  TParamWizardData* changedData = nullptr;
  std::vector<TCodeItem*> changedRoutines;
  std::vector<String> operations;
  TCodeItems convertFrom;
  TCodeItems convertTo;
};

class CommandTest : public EditingTest {
 protected:
  // Parses text and binds a new editor to it.
  void Load(const String& text) {
    model_ = &Parse(text);
    strings_.SetText(text);
    sync_ = std::make_unique<TStringsSynchronizer>(strings_);
    editor_ = std::make_unique<TCommandTestEditor>(model_, sync_.get());
    editor_->SetEditorInterface(&view_);
    editor_->SetOptions(options_);
  }
  // The class body (the lines between its header and its end) replaced by
  // lines, in one transaction.
  void ReplaceClassBody(TCodeItem& cls, const TStringList& lines) {
    const int first = cls.GetHeaderLastLine() + 1;
    const int last = cls.GetLastLine() - 1;
    TEditTransaction edit(*editor_);
    editor_->Buffer().Assign(lines);
    if (last >= first)
      editor_->ReplaceLines(&cls, first, false, last - first + 1);
    else
      editor_->InsertBuffer(&cls, first, false);
  }
  // A refusal's message without the names in parentheses, to count alike
  // refusals together.
  static std::string RefusalKey(const Exception& e) {
    std::string message = ToUtf8(e.Message());
    return message.substr(0, message.find('('));
  }
  void Caret(int line, int charIndex) {
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = charIndex;
  }
  std::vector<std::string> Lines() const { return LinesOf(strings_); }
  // The first count lines.
  std::vector<std::string> LinesTo(int count) const {
    std::vector<std::string> lines = Lines();
    lines.resize(std::min<size_t>(static_cast<size_t>(count), lines.size()));
    return lines;
  }
  // The lines from first on.
  std::vector<std::string> LinesFrom(int first) const {
    std::vector<std::string> lines = Lines();
    lines.erase(lines.begin(), lines.begin() + std::min<size_t>(static_cast<size_t>(first), lines.size()));
    return lines;
  }
  std::string Line(int index) const { return ToUtf8(strings_.Get(index)); }
  // The whole text, each line ended by "\n".
  std::string Text() const { return TextOf(strings_); }

  TModuleItem* model_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TStringsSynchronizer> sync_;
  std::unique_ptr<TCommandTestEditor> editor_;
  TSelectionEditor view_{strings_};
  TModuleEditorOptions options_;
};

// A command suite with sorting options of its own (made and freed around
// each test), and the classes of the loaded text by name.
class SortingCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    InitSortingOptions();
  }
  void TearDown() override {
    DoneSortingOptions();
    CommandTest::TearDown();
  }
  TCodeItem* Class(const String& name) {
    TCodeItem::TCodeItemList found;
    model_->GetItems(found, kClassLikeKinds, true);
    for (TCodeItem* item : found)
      if (item->Name() == name) return item;
    ADD_FAILURE() << "no class " << ToUtf8(name);
    return nullptr;
  }
};

// The classes of a kind in kinds declared at the top level of the model
// (not nested, no stub and no forward declaration), in source order.
inline std::vector<TClassItem*> TopLevelClasses(const TModuleItem& model, TCodeItems kinds = kClassLikeKinds) {
  TCodeItem::TCodeItemList found;
  model.GetItems(found, kinds, true);
  std::vector<TClassItem*> classes;
  for (TCodeItem* item : found) {
    auto* cls = dynamic_cast<TClassItem*>(item);
    if (cls == nullptr || cls->Stub() || cls->ForwardDecl() || cls->LineNr() < 0) continue;
    if (cls->Parent() == nullptr || (cls->Parent()->Kind() != ckModule && cls->Parent()->Kind() != ckModuleSection))
      continue;
    classes.push_back(cls);
  }
  return classes;
}

}  // namespace qor::test

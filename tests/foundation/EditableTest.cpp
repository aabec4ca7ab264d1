/*
 * Tests how an entity's edit request finds its editor, and how lists of named items keep order and
 * ownership. An entity supplies a numeric id, the factory looks up the class registered under it,
 * and the editor built from that class runs; without a match a default editor shows a message and
 * confirms. The list tests use small item classes whose static descriptor supplies the comparison
 * and the sorted flag. Global counters of live objects, checked when a test ends, reveal leaked
 * editors and items.
 */
#include "foundation/forms/Editable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {
namespace {

// ---- editors with ids ---------------------------------------------------------

int g_executed = 0;
// Raised by the TestEditor constructor and lowered by its destructor, so a value above zero after
// a test means an editor was not freed.
int g_editorsAlive = 0;

// Each Id and Raises pair is a distinct class with its own kClass, so comparing descriptor
// addresses tells which registration the factory holds.
template <uint16_t Id, bool Raises = false>
class TestEditor : public TQoEditor {
 public:
  static constexpr TQoEditorClass kClass{u"TestEditor", Id, &ConstructEditor<TestEditor>};
  explicit TestEditor(TEditable& editable) : TQoEditor(editable) { ++g_editorsAlive; }
  ~TestEditor() override { --g_editorsAlive; }
  // The count goes up before the throw, so a raising editor still registers as executed. The false
  // result differs from the default editor's true, which lets a test see from Edit() alone which
  // of the two ran.
  bool Execute() override {
    ++g_executed;
    if (Raises) throw EAbort(u"cancelled inside the editor");
    return false;
  }
};

// A second class for an id that TestEditor<23> already handles.
class OtherEditor23 : public TQoEditor {
 public:
  // Shares id 23 with TestEditor<23> but has a different address, which is what the duplicate and
  // unregister tests rely on.
  static constexpr TQoEditorClass kClass{u"OtherEditor23", 23, &ConstructEditor<OtherEditor23>};
  using TQoEditor::TQoEditor;
  bool Execute() override { return true; }
};

class Entity : public TEditable {
 public:
  explicit Entity(uint16_t id) : id_(id) {}
  uint16_t EditorId() const override { return id_; }

 private:
  uint16_t id_;
};

class EditorFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_executed = 0;
    g_editorsAlive = 0;
    factory_ = std::make_unique<TEditorFactory>();
  }
  // The factory goes first, so an editor it still kept alive would not be counted as a leak. The
  // reset does no harm when a test has already emptied the pointer.
  void TearDown() override {
    factory_.reset();
    EXPECT_EQ(g_editorsAlive, 0);
  }
  // Reads the classes by index, so the result shows the factory's own order and not the order of
  // registration.
  std::vector<unsigned> Ids() const {
    std::vector<unsigned> ids;
    for (int i = 0; i < factory_->Count(); ++i) ids.push_back(factory_->EditorClassAt(i).editorId);
    return ids;
  }
  std::unique_ptr<TEditorFactory> factory_;
};

TEST_F(EditorFactoryTest, OrdersByIdAndTheFirstRegistrationWins) {
  EXPECT_EQ(TEditorFactory::Instance(), factory_.get());
  // Registered as 23, 20, 900 and expected back as 20, 23, 900.
  factory_->RegisterEditors({&TestEditor<23>::kClass, &TestEditor<20>::kClass, &TestEditor<900>::kClass});
  EXPECT_EQ(Ids(), (std::vector<unsigned>{20, 23, 900}));
  factory_->RegisterEditor(OtherEditor23::kClass);
  EXPECT_EQ(Ids(), (std::vector<unsigned>{20, 23, 900}));
  int index = -1;
  // Both classes for id 23 would give the same id list, so only the address shows that the first
  // one stayed. Its index is 1, after id 20.
  EXPECT_EQ(factory_->FindEditorClass(23, index), &TestEditor<23>::kClass);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(factory_->FindEditorClass(21, index), nullptr);
  // A miss overwrites the index 1 left by the previous lookup with -1.
  EXPECT_EQ(index, -1);
  EXPECT_EQ(&factory_->EditorClassFor(21), &TQoEditor::kClass);
  // Ids order as unsigned numbers.
  factory_->RegisterEditor(TestEditor<65535>::kClass);
  // Taken as signed 16-bit numbers, 65535 would be -1 and come before 0; the expected list has it
  // last.
  factory_->RegisterEditor(TestEditor<0>::kClass);
  EXPECT_EQ(Ids(), (std::vector<unsigned>{0, 20, 23, 900, 65535}));
}

TEST_F(EditorFactoryTest, UnregisterRemovesWhateverClassHoldsTheId) {
  factory_->RegisterEditors({&TestEditor<20>::kClass, &TestEditor<23>::kClass});
  factory_->UnregisterEditor(OtherEditor23::kClass);  // id 23, held by TestEditor<23>
  EXPECT_EQ(Ids(), std::vector<unsigned>{20});
  factory_->UnregisterEditor(OtherEditor23::kClass);  // nothing left under 23
  // Id 900 was never registered here; removing it is accepted without an error, like the repeated
  // removal of 23 above.
  factory_->UnregisterEditors({&TestEditor<20>::kClass, &TestEditor<900>::kClass});
  EXPECT_EQ(factory_->Count(), 0);
}

TEST_F(EditorFactoryTest, EditRunsTheRegisteredEditor) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  factory_->RegisterEditor(TestEditor<20>::kClass);
  ScriptedDialogs dialogs;
  Entity entity(20);
  EXPECT_FALSE(entity.Edit());
  EXPECT_EQ(g_executed, 1);
  EXPECT_EQ(dialogs.Count(), 0);
  // The caller owns the created editor. It refers to the entity, which is declared earlier and
  // therefore outlives it.
  std::unique_ptr<TQoEditor> editor = factory_->CreateEditor(entity);
  EXPECT_NE(dynamic_cast<TestEditor<20>*>(editor.get()), nullptr);
  EXPECT_EQ(&editor->Editable(), &entity);
}

TEST_F(EditorFactoryTest, WithoutEditorTheDefaultInformsAndConfirms) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  factory_->RegisterEditor(TestEditor<20>::kClass);
  ScriptedDialogs dialogs{mrCancel};  // whatever the answer, the edit counts as confirmed
  // Ids 0 and 77 have no registered class, so both edits end in the default editor and two dialogs
  // are shown.
  Entity plain(0);
  EXPECT_TRUE(plain.Edit());
  Entity unknown(77);
  EXPECT_TRUE(unknown.Edit());
  ASSERT_EQ(dialogs.Count(), 2);
  const TDialogRequest& box = dialogs.Shown()[0];
  EXPECT_EQ(box.text, u"No editor found for this entity. Default properties will be used.");
  EXPECT_EQ(box.type, TMsgDlgType::mtInformation);
  EXPECT_EQ(box.buttons, TMsgDlgButtons{TMsgDlgBtn::mbOK});
  EXPECT_EQ(g_executed, 0);
}

TEST_F(EditorFactoryTest, EditorIsFreedWhenExecuteRaises) {
  factory_->RegisterEditor(TestEditor<5, true>::kClass);
  Entity entity(5);
  // The exception passes through Edit() to the caller, and the editor must be destroyed on the way
  // out.
  EXPECT_THROW(entity.Edit(), EAbort);
  EXPECT_EQ(g_executed, 1);
  EXPECT_EQ(g_editorsAlive, 0);
}

TEST_F(EditorFactoryTest, OneFactoryAtATime) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  // The constructor throws while a factory exists, and the failed attempt must leave Instance()
  // pointing at the first one.
  EXPECT_THROW(TEditorFactory second, EInvalidOperation);
  EXPECT_EQ(TEditorFactory::Instance(), factory_.get());
  InitEditorFactory();  // one exists: nothing
  EXPECT_EQ(TEditorFactory::Instance(), factory_.get());
  factory_.reset();
  EXPECT_EQ(TEditorFactory::Instance(), nullptr);
  // With no factory at all an edit still reaches the default editor.
  ScriptedDialogs dialogs;
  Entity entity(20);
  EXPECT_TRUE(entity.Edit());
  EXPECT_EQ(dialogs.Count(), 1);
  // With the fixture's factory gone, this call does create one. DoneEditorFactory must remove it
  // again, or the next test's SetUp would throw on its own factory.
  InitEditorFactory();
  ASSERT_NE(TEditorFactory::Instance(), nullptr);
  DoneEditorFactory();
  EXPECT_EQ(TEditorFactory::Instance(), nullptr);
}

TEST_F(EditorFactoryTest, ClassWithoutConstructorIsRefused) {
  // The null constructor function is refused at registration, so the class never enters the list
  // and no later edit can reach it.
  static constexpr TQoEditorClass broken{u"Broken", 3, nullptr};
  EXPECT_THROW(factory_->RegisterEditor(broken), EInvalidOperation);
  EXPECT_EQ(factory_->Count(), 0);
}

// ---- listables and editable lists ------------------------------------------------

int g_listablesAlive = 0;

// Listed and keyed by name, sorted.
class Named : public TListable {
  QOR_PERSISTENT_CLASS(Named)

 public:
  // Keys are untyped pointers, so this must cast to the same type KeyOf returns: the address of a
  // String. The comparison ignores case, which makes "beta" and "BETA" equal.
  static int CompareNames(TCollectionKey a, TCollectionKey b) {
    return CompareText(*static_cast<const String*>(a), *static_cast<const String*>(b));
  }
  static constexpr TListableClass kClass{u"Named", &CompareNames, true};

  explicit Named(String name) : name_(std::move(name)) { ++g_listablesAlive; }
  ~Named() override { --g_listablesAlive; }
  // Points into the item itself, so the key is valid only as long as the item lives, and changing
  // the name inside a sorted list would break its order.
  TCollectionKey KeyOf() const override { return &name_; }
  String GetName() const override { return name_; }
  // Ten units per character give predictable widths: "Save" is 40 and "Much longer", with 11
  // characters, is 110.
  int GetTextWidth() const override { return static_cast<int>(name_.size()) * 10; }

 protected:
  String name_;
};

// A subclass that lists under a prefixed name but keys like its parent.
class Tagged : public Named {
 public:
  using Named::Named;
  String GetListText() const override { return u"&" + name_; }
};

// Same layout, but lists of it stay unsorted.
class Unsorted : public Named {
 public:
  // Hides the inherited descriptor; the comparison is the same and only the sorted flag differs.
  static constexpr TListableClass kClass{u"Unsorted", &Named::CompareNames, false};
  using Named::Named;
};

class EditableListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_listablesAlive = 0; }
  // Lists local to a test body are destroyed before this runs, so items they own must be gone by
  // now.
  void TearDown() override { EXPECT_EQ(g_listablesAlive, 0); }
  static std::vector<String> Names(const TEditableList& list) {
    std::vector<String> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetListable(i)->GetName());
    return names;
  }
};

TEST_F(EditableListTest, NewListSettings) {
  TEditableList list(&Named::kClass);
  EXPECT_TRUE(list.Sortable());
  EXPECT_TRUE(list.Sorted());
  EXPECT_TRUE(list.OwnsItems());
  // An item with a key already present is freed and an exception raised, so the caller must not
  // delete it again.
  EXPECT_EQ(list.Duplicates(), cdFreeAndRaise);
  TEditableList unsorted(&Unsorted::kClass);
  EXPECT_FALSE(unsorted.Sorted());
  // A list without an item class has no comparison to sort by and starts unsorted.
  TEditableList none(nullptr);
  EXPECT_FALSE(none.Sorted());
  EXPECT_EQ(none.ItemClass(), nullptr);
}

TEST_F(EditableListTest, SortsByTheItemsKeysAndRefusesAnEqualKey) {
  TEditableList list(&Named::kClass);
  list.Add(new Named(u"beta"));
  list.Add(new Tagged(u"alpha"));  // a subclass supplies its own key
  list.Add(new Named(u"Gamma"));
  EXPECT_EQ(Names(list), (std::vector<String>{u"alpha", u"beta", u"Gamma"}));
  EXPECT_THROW(list.Add(new Named(u"BETA")), EContainerError);
  // Four Named objects were created besides none left over: three are listed, and the refused
  // "BETA" has already been freed by the list.
  EXPECT_EQ(g_listablesAlive, 3);
  EXPECT_EQ(list.KeyOf(nullptr), nullptr);
}

TEST_F(EditableListTest, SetItemClassFreesItemsOnlyOnAChange) {
  TEditableList list(&Named::kClass);
  list.Add(new Named(u"b"));
  list.Add(new Named(u"a"));
  // Setting the descriptor the list already has keeps both items; the switch to Unsorted below
  // empties it and takes over that class's sorted flag.
  list.SetItemClass(&Named::kClass);
  EXPECT_EQ(g_listablesAlive, 2);
  list.SetItemClass(&Unsorted::kClass);
  EXPECT_EQ(g_listablesAlive, 0);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(list.Sorted());
  list.Add(new Unsorted(u"b"));
  list.Add(new Unsorted(u"a"));
  // Insertion order is kept, although the descriptor still has a comparison function.
  EXPECT_EQ(Names(list), (std::vector<String>{u"b", u"a"}));
  list.SetItemClass(nullptr);
  EXPECT_EQ(g_listablesAlive, 0);
}

TEST_F(EditableListTest, DrawItemAndWidths) {
  Tagged item(u"Save");
  TCanvas canvas;
  canvas.Brush.Color = clSilver;
  canvas.Font.Color = clNavy;
  // The canvas records its operations, so the test can check that the background is filled first
  // and the text drawn over it.
  item.DrawItem(canvas, TRect{10, 20, 110, 40});
  ASSERT_EQ(canvas.Ops().size(), 2u);
  const TCanvas::Op& fill = canvas.Ops()[0];
  EXPECT_EQ(fill.kind, TCanvas::OpKind::FillRect);
  EXPECT_EQ(fill.rect, (TRect{10, 20, 110, 40}));
  EXPECT_EQ(fill.color, clSilver);
  const TCanvas::Op& text = canvas.Ops()[1];
  EXPECT_EQ(text.kind, TCanvas::OpKind::TextOut);
  EXPECT_EQ(text.text, u"&Save");  // no accelerator prefix processing
  // The text starts 2 to the right of the left edge, 10 + 2 = 12, and is centred in the
  // rectangle's height of 40 - 20 = 20.
  EXPECT_EQ(text.at, (TPoint{12, 20 + (20 - TCanvas::kLineHeight) / 2}));
  EXPECT_EQ(text.color, clNavy);

  // The maximum only grows: 30 becomes 40 for "Save", then 110 for "Much longer", and "Save" again
  // leaves it at 110.
  int maxWidth = 30;
  item.UpdateMaxWidth(maxWidth);
  EXPECT_EQ(maxWidth, 40);
  Named longer(u"Much longer");
  longer.UpdateMaxWidth(maxWidth);
  EXPECT_EQ(maxWidth, 110);
  item.UpdateMaxWidth(maxWidth);
  EXPECT_EQ(maxWidth, 110);
  EXPECT_EQ(TListable().GetListText(), u"");
  EXPECT_EQ(TListable().GetTextWidth(), 0);
}

}  // namespace
}  // namespace qor

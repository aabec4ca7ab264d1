// The module editor's entity operations: target finding at the caret, the
// shared checks, the base stubs, the operation groups with their null
// objects, and the copy and cut paths of the entity clipboard text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/dialogs/DesignerChecks.h"
#include "editing/entities/EntityCommands.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/entities/EntityMoving.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/entities/PrototypePaste.h"
#include "editing/sorting/SortCommands.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/text/TextStreams.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

namespace qor {
namespace {

// Lines 0 .. 16.
constexpr const Char* kUnit =
    u"unit U;\r\n"            // 0
    u"interface\r\n"          // 1
    u"type\r\n"               // 2
    u"  TA = class\r\n"       // 3
    u"  public\r\n"           // 4
    u"    F: Integer;\r\n"    // 5
    u"    procedure M1;\r\n"  // 6
    u"    procedure M2;\r\n"  // 7
    u"  end;\r\n"             // 8
    u"implementation\r\n"     // 9
    u"procedure TA.M1;\r\n"   // 10
    u"begin\r\n"              // 11
    u"end;\r\n"               // 12
    u"procedure TA.M2;\r\n"   // 13
    u"begin\r\n"              // 14
    u"end;\r\n"               // 15
    u"end.\r\n";              // 16

// A Pascal editor whose writer puts the signature and one indented line per
// entity, and whose deletion deletes the entities' lines; failAfterHeader
// makes the writer raise after the signature line.
class TTestPascalEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }
  // The signature line is already in the stream when failAfterHeader raises, so the writer fails
  // with half its output done. A copy that wrote straight to its destination would leave that lone
  // signature behind.
  void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem*, TTextStream& stream, const TEntityList& list) override {
    stream.WriteLine(EntityClipboardHeader(copyKind, Language()));
    if (failAfterHeader) throw EQoToolsException(u"writer failed");
    for (TCodeItem* item : list) stream.WriteLine(u"    " + String(item->Name()));
  }
  // Removes the lines through the editor, so the cut tests can see the deletion in strings_, both
  // in its count and in what moves up.
  void DeleteCopiedEntities(TEntityCopyKind, TCodeItem*, TEntityList& list) override {
    DeleteEntities(*this, list, false);
  }
  bool failAfterHeader = false;
};

// A C#-shaped editor that supports the entity-insight group.
class TInsightEditor : public TModuleEditor, public IEntityInsightEditor {
 public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
  void AddMethodImplementations(const TEntityList&, const String&) override {}
  void SetCallConvention(const TEntityList&, TCallConvention) override {}
  void Reserved() override {}
  // The one override that records its call. The count shows that a call through the looked-up
  // interface reached this object and not the null object, which would ignore it just as silently.
  void SetFieldKind(const TEntityList&, TFieldKind) override { ++fieldKindCalls; }
  void SetHintDirectives(const TEntityList&, THintDirectives) override {}
  void SetMethodBinding(const TEntityList&, TMethodDirectives, TMethodDirectives) override {}
  void ApplyParamWizard(const TEntityList&, TParamWizardData*) override {}
  void ChangeType(const TEntityList&, const String&) override {}
  void ChangeVisibility(const TEntityList&, TVisibility) override {}
  void RenameEntity(TCodeItem*, const String&) override {}
  int fieldKindCalls = 0;
};

// A clipboard that takes nothing.
class TRefusingClipboard : public TMemoryClipboardBackend {
 public:
  // Dropping the block raises nothing and returns nothing, so a caller learns of the refusal only
  // by checking for itself whether the text arrived.
  void SetBlock(TClipboardFormat, TClipboardBlock) override {}
};

// Each test gets a fresh model, line list and editor over the same kUnit text. sync_ refers to
// strings_ and editor_ points to sync_, so they are declared in that order and destroyed in the
// reverse one.
class EntityOperationsTest : public test::EditingTest {
 protected:
  void SetUp() override {
    test::EditingTest::SetUp();
    // SetBackend hands back the backend it replaces. It is kept here because the clipboard is
    // shared beyond this test and TearDown has to put it back.
    previousClipboard_ = Clipboard().SetBackend(nullptr);
    // The model and strings_ are filled from the same text, so a LineNr of the model is also an
    // index into strings_; the cut tests depend on that match.
    model_ = &Parse(kUnit);
    strings_.SetText(kUnit);
    sync_ = std::make_unique<TStringsSynchronizer>(strings_);
    editor_ = std::make_unique<TTestPascalEditor>(model_, sync_.get());
    editor_->SetEditorInterface(&caret_);
    // Tests change options_ after this call and expect the editor to follow, as the tab mode test
    // does, so the editor has to keep seeing this object.
    editor_->SetOptions(options_);
    class_ = model_->FindItemAtLine(3);
    ASSERT_NE(class_, nullptr);
    ASSERT_EQ(class_->Kind(), ckClass);
  }
  void TearDown() override {
    // This also removes a backend that a test installed itself, such as the refusing one, so later
    // tests don't inherit it.
    Clipboard().SetBackend(previousClipboard_);
    test::EditingTest::TearDown();
  }
  // Lines count from 0, as in the numbering beside kUnit. Setting a position also turns the caret
  // on; a test for the missing caret clears hasCaret itself.
  void Caret(int line, int charIndex) {
    caret_.hasCaret = true;
    caret_.caretLine = line;
    caret_.caretIndex = charIndex;
  }
  // A missing member is reported but not fatal: the helper still returns null, and the calling
  // test goes on with it.
  TCodeItem* Member(const Char* name) {
    TCodeItem* item = class_->FindChild(name);
    EXPECT_NE(item, nullptr) << ToUtf8(name);
    return item;
  }
  TCodeItem* Visibility() {
    for (int i = 0; i < class_->GetChildCount(); ++i) {
      if (class_->GetChild(i)->Kind() == ckVisibility) return class_->GetChild(i);
    }
    return nullptr;
  }

  TModuleItem* model_ = nullptr;
  TCodeItem* class_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TStringsSynchronizer> sync_;
  std::unique_ptr<TTestPascalEditor> editor_;
  test::TCaretEditor caret_;
  TModuleEditorOptions options_;
  std::shared_ptr<IClipboardBackend> previousClipboard_;
};

// ---- target finding

TEST_F(EntityOperationsTest, EntityAtCursorPrefersTheDeclarationOnlyWhenAsked) {
  Caret(11, 1);  // "begin" of TA.M1
  TCodeItem* impl = EntityAtCursor(*editor_, false);
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->LineNr(), 10);
  EXPECT_EQ(impl->Kind(), ckMethodImpl);
  TCodeItem* decl = EntityAtCursor(*editor_, true);
  EXPECT_EQ(decl, Member(u"M1"));
  EXPECT_EQ(decl->LineNr(), 6);
  // On a declaration both answer the declaration.
  Caret(7, 6);
  EXPECT_EQ(EntityAtCursor(*editor_, true), Member(u"M2"));
  EXPECT_EQ(EntityAtCursor(*editor_, false), Member(u"M2"));
}

TEST_F(EntityOperationsTest, EntityAtCursorOnTheUnitLineIsNone) {
  Caret(0, 1);
  EXPECT_EQ(EntityAtCursor(*editor_, true), nullptr);
  EXPECT_EQ(EntityAtCursor(*editor_, false), nullptr);
}

TEST_F(EntityOperationsTest, WithoutACaretTheOperationsEndSilently) {
  caret_.hasCaret = false;
  EXPECT_EQ(Message([&] { EntityAtCursor(*editor_, false); }), "<abort>");
  EXPECT_EQ(Message([&] { ClassAtCursor(*editor_, kClassLikeKinds); }), "<abort>");
}

// An editor made without a view has no caret to ask: that is a fault of the
// code that made it, a typed error for each caret look-up, not the silent
// abort of a view that has no caret.
TEST_F(EntityOperationsTest, WithoutAViewTheCaretLookUpsRaiseAWiringError) {
  editor_->SetEditorInterface(nullptr);
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  const std::vector<std::function<void()>> lookUps = {
      [&] { EntityAtCursor(*editor_, false); },
      [&] { ItemAtCursor(*editor_, scope, item); },
      [&] { ClassAtCursor(*editor_, kClassLikeKinds); },
      [&] { CurrentClass(*editor_, ckField); },
  };
  for (size_t i = 0; i < lookUps.size(); ++i) {
    try {
      lookUps[i]();
      ADD_FAILURE() << "no exception from look-up " << i;
    } catch (const EAbort&) {
      ADD_FAILURE() << "the silent abort from look-up " << i;
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), u"The module editor has no editor view to read the caret from") << i;
    }
  }
}

TEST_F(EntityOperationsTest, ClassAtCursorAndCurrentClassCheckTheClassifier) {
  Caret(5, 5);
  EXPECT_EQ(ClassAtCursor(*editor_, kClassLikeKinds), class_);
  EXPECT_EQ(CurrentClass(*editor_, ckField), class_);
  EXPECT_EQ(Message([&] { ClassAtCursor(*editor_, TCodeItems{ckRecord}); }), ToUtf8(kNotAllowedOnClassifier));
  // A Pascal class has no enumeration values.
  EXPECT_EQ(Message([&] { CurrentClass(*editor_, ckEnumValue); }), ToUtf8(kNotAllowedOnClassifier));
  Caret(0, 1);  // the scope is the module
  EXPECT_EQ(Message([&] { CurrentClass(*editor_, ckField); }), ToUtf8(kNotAllowedOnClassifier));
}

TEST_F(EntityOperationsTest, FirstAndLastChildOfKindsAndVisibilities) {
  // The low eight bits are all set, so the visibility filter lets the public members of TA through
  // and only the kinds decide.
  const TVisibilities all = TVisibilities::FromBits(0xFF);
  EXPECT_EQ(FindFirstChildOf(*class_, TCodeItems{ckMethod}, all), Member(u"M1"));
  EXPECT_EQ(FindLastChildOf(*class_, TCodeItems{ckMethod}, all), Member(u"M2"));
  EXPECT_EQ(FindLastChildOf(*class_, TCodeItems{ckMethod, ckField}, all), Member(u"M2"));
  EXPECT_EQ(FindFirstChildOf(*class_, TCodeItems{ckMethod}, TVisibilities{scPrivate}), nullptr);
  // Only the model changes here, not the text. With M1 at -1 the search goes on to M2, though M1
  // is still a child of the class.
  Member(u"M1")->SetLineNr(-1);  // unplaced children are passed over
  EXPECT_EQ(FindFirstChildOf(*class_, TCodeItems{ckMethod}, all), Member(u"M2"));
}

// ---- checks

TEST_F(EntityOperationsTest, CheckMoveRefusesInItsOrder) {
  TCodeItem* field = Member(u"F");
  TCodeItem* m1 = Member(u"M1");
  TCodeItem* visibility = Visibility();
  ASSERT_NE(visibility, nullptr);
  // A fresh item that was never given a place in the unit. As a target it is refused with the same
  // message as a badly formatted one.
  TMethodItem unplaced;
  struct Case {
    TCodeItem* item;
    TCodeItem* target;
    const Char* message;
  };
  // Rows that break several rules at once fix the order of the checks. With both null the missing
  // item is reported; a visibility section without a target gets the missing target, and its
  // unmovable kind is named only once there is a target.
  const Case cases[] = {
      {nullptr, nullptr, kNothingToMove},          {nullptr, field, kNothingToMove},
      {visibility, nullptr, kNoEntityInDirection}, {field, nullptr, kNoEntityInDirection},
      {visibility, field, kCannotMoveKind},        {class_->Parent(), field, kCannotMoveKind},
      {field, &unplaced, kCannotMoveBadFormatted},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Message([&] { CheckMove(*editor_, c.item, c.target); }), ToUtf8(c.message));
  }
  // The same pair passes first, so the refusal after the next line can come only from the bad
  // format flag, here on the target and not on the moved item.
  EXPECT_EQ(Message([&] { CheckMove(*editor_, field, m1); }), "<none>");
  m1->SetBadFormat(true);
  EXPECT_EQ(Message([&] { CheckMove(*editor_, field, m1); }), ToUtf8(kCannotMoveBadFormatted));
}

TEST_F(EntityOperationsTest, CheckDeleteEntitiesOfAClassAndTwoOfItsMethodsLeavesTheClass) {
  // The lines of M1 and M2 lie inside those of the class, so deleting the class already covers
  // them. The check edits the list in place and takes them out.
  TEntityList list = {class_, Member(u"M1"), Member(u"M2")};
  editor_->CheckDeleteEntities(list);
  EXPECT_EQ(list, (TEntityList{class_}));
}

TEST_F(EntityOperationsTest, CheckDeleteEntitiesDropsUndeletableKindsAndDuplicates) {
  TCodeItem* f = Member(u"F");
  TCodeItem* m2 = Member(u"M2");
  // The list is M2, section, F, M2, module, F. The section and the module are dropped for their
  // kinds and the second M2 and F as duplicates. The first occurrences keep their order, so M2
  // stays ahead of F although it stands lower in the unit.
  TEntityList list = {m2, Visibility(), f, m2, model_, f};
  editor_->CheckTransferEntities(eckMembers, class_, list);
  EXPECT_EQ(list, (TEntityList{m2, f}));
}

TEST_F(EntityOperationsTest, CheckCanDeleteAndConfirmDelete) {
  EXPECT_EQ(Message([&] { CheckCanDelete(nullptr); }), "<abort>");
  EXPECT_EQ(Message([&] { CheckCanDelete(Visibility()); }), ToUtf8(kCannotDeleteEntity));
  TCodeItem* field = Member(u"F");
  field->SetBadFormat(true);
  EXPECT_EQ(Message([&] { CheckCanDelete(field); }), "Operation not allowed on bad formatted or combined entity F");
  // The flag has to be cleared before the same field is used for the question below.
  field->SetBadFormat(false);

  String asked;
  // The handler captures the answer by reference, so one handler serves both the confirmed and the
  // cancelled case.
  TModalResult answer = mrOk;
  QuestionHandlerScope scope([&](TDialogRequest& request) {
    asked = request.text;
    return answer;
  });
  EXPECT_TRUE(ConfirmDelete(field));
  EXPECT_EQ(ToUtf8(asked), "Delete Field F?");
  answer = mrCancel;
  EXPECT_FALSE(ConfirmDelete(Member(u"M1")));
  EXPECT_EQ(ToUtf8(asked), "Delete Method M1?");
  asked.clear();
  EXPECT_EQ(Message([&] { ConfirmDelete(Visibility()); }), ToUtf8(kCannotDeleteEntity));
  // asked was cleared just before, so its being empty shows that the kind is checked before the
  // user is asked anything.
  EXPECT_TRUE(asked.empty());
}

TEST_F(EntityOperationsTest, BadFormattedTextNamesTheItemOrNone) {
  EXPECT_EQ(Message([&] { RaiseBadFormatted(Member(u"F")); }), "Cannot perform operation on bad formatted item F");
  EXPECT_EQ(Message([] { RaiseBadFormatted(nullptr); }),
            "Cannot perform operation on bad formatted item \u00ABnone\u00BB");
}

// ---- stubs and defaults

TEST_F(EntityOperationsTest, BaseStubsNameWhatIsNotImplemented) {
  // A plain TModuleEditor, not the test editor, so that no override can stand in for a default.
  TModuleEditor base(model_, sync_.get());
  base.SetEditorInterface(&caret_);
  TCodeItem* f = Member(u"F");
  TStringList lines;
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { base.DeleteItem(f); }, "Deleting this type is not implemented"},
      {[&] { base.EditItem(f); }, "Editing this type is not implemented"},
      {[&] { base.RenameItem(f, u"F", u"G"); }, "Renaming this type is not implemented"},
      {[&] { PastePrototype(base); }, "Paste prototype is not implemented"},
      {[&] { base.GetRefTypeAsCode(u"T", kAllKinds, lines); }, "GetRefTypeAsCode is not implemented"},
      {[&] { UnwrapDeclarations(base, {}); }, "TModuleEditor.UnwrapDeclarations is not implemented"},
      {[&] { SortClass(base); }, "This function is not implemented"},
      {[&] { base.RaiseNotImplemented(u""); }, "This function is not implemented"},
  };
  for (const auto& [call, message] : cases) EXPECT_EQ(Message(call), message);

  // Both sets start full and the location below starts with a stale name, so the checks show that
  // the defaults clear their output arguments and don't merely leave them alone.
  TCodeItems from = kAllKinds;
  TCodeItems to = kAllKinds;
  base.GetConvertTargets(from, to);
  EXPECT_TRUE(from.Empty());
  EXPECT_TRUE(to.Empty());
  EXPECT_TRUE(base.CanRenameEntity(f));
  EXPECT_FALSE(base.IsNull());
  TTypeLocation location{u"stale"};
  EXPECT_FALSE(base.FindType(u"TA", kClassLikeKinds, location));
  EXPECT_EQ(location, TTypeLocation{});
  EXPECT_EQ(base.UnmovableKinds(), kBaseUnmovableKinds);
}

TEST_F(EntityOperationsTest, CanEditEntityOnlyTheDesignedClassOfACapableDesigner) {
  class TDesigner : public TDesignerInterface {
   public:
    int Capabilities() override { return capabilities; }
    int DesignedClassKind(const String& name) override { return name == u"TA" ? 1 : 0; }
    int capabilities = 32;
  } designer;
  EXPECT_FALSE(CanEditEntity(*editor_, class_));  // no designer
  editor_->SetDesigner(&designer);
  // The fake overrides only DesignedClassKind; IsDesignedClass comes from the base and takes the
  // answer 1 for TA as yes.
  EXPECT_EQ(designer.IsDesignedClass(u"TA"), true);
  EXPECT_TRUE(CanEditEntity(*editor_, class_));
  EXPECT_FALSE(CanEditEntity(*editor_, Member(u"F")));
  designer.capabilities = 16;
  EXPECT_FALSE(CanEditEntity(*editor_, class_));
  // The designer is local to this test while editor_ lives on until the fixture is destroyed, so
  // it is detached before it goes out of scope.
  editor_->SetDesigner(nullptr);
}

// ---- operation groups

TEST_F(EntityOperationsTest, NullObjectsRaiseOrDoNothing) {
  IEntityInsightEditor& insight = EntityInsightEditorOf(nullptr);
  EXPECT_TRUE(insight.IsNull());
  EXPECT_EQ(&insight, &NullEntityInsightEditor());
  // The null objects differ by group: this one ignores the call, while the refactoring and class
  // groups raise. A caller that must know beforehand asks IsNull.
  EXPECT_EQ(Message([&] { insight.SetFieldKind({Member(u"F")}, fkConst); }), "<none>");
  IRefactoringModuleEditor& refactoring = RefactoringModuleEditorOf(nullptr);
  EXPECT_TRUE(refactoring.IsNull());
  EXPECT_EQ(Message([&] { refactoring.AddFactoryMethod(class_); }), "This function is not implemented");
  // A real editor without the group gets a null object too, just as a null pointer does.
  IClassModuleEditor& classEditor = ClassModuleEditorOf(editor_.get());  // the base supports none
  EXPECT_TRUE(classEditor.IsNull());
  EXPECT_EQ(Message([&] { classEditor.AddDescendant(); }), "This function is not implemented");
}

TEST_F(EntityOperationsTest, AnEditorThatSupportsAGroupIsAnsweredItself) {
  TInsightEditor csharp(model_, sync_.get());
  IEntityInsightEditor& insight = EntityInsightEditorOf(&csharp);
  EXPECT_FALSE(insight.IsNull());
  // An empty list is enough, since only the arrival of the call is counted.
  insight.SetFieldKind({}, fkStatic);
  EXPECT_EQ(csharp.fieldKindCalls, 1);
  // Support is judged for each group separately: having entity insight does not bring refactoring
  // with it.
  EXPECT_TRUE(RefactoringModuleEditorOf(&csharp).IsNull());
}

// ---- copy and cut

TEST_F(EntityOperationsTest, CopyToClipboardWritesLeadingWhiteSpaceInTheTabMode) {
  options_.SetUseTabs(true);
  options_.SetBlockIndention(2);
  CopyEntitiesToClipboard(*editor_, eckMembers, class_, {Member(u"F"), Member(u"M1")});
  // The writer puts four spaces before each name. With a block indention of 2 they become two
  // tabs, and with tabs off, as in the copy below, they stay four spaces.
  EXPECT_EQ(ToUtf8(Clipboard().AsText()), "//ViDEZ:MEMBERSCOPY\r\n\t\tF\r\n\t\tM1\r\n");
  options_.SetUseTabs(false);
  TStringList copy;
  CopyEntitiesToStrings(*editor_, eckMembers, class_, copy, {Member(u"F")});
  EXPECT_EQ(copy.ToVector(), (std::vector<String>{u"//ViDEZ:MEMBERSCOPY", u"    F"}));
}

TEST_F(EntityOperationsTest, AWriterThatFailsPartWayPublishesNothing) {
  // The clipboard and the list both start with known content, so a partial write or an early
  // clearing would show in the checks at the end.
  Clipboard().SetAsText(u"the user's text");
  TStringList copy;
  copy.Add(u"kept");
  editor_->failAfterHeader = true;
  EXPECT_EQ(Message([&] { CopyEntitiesToClipboard(*editor_, eckMembers, class_, {Member(u"F")}); }), "writer failed");
  EXPECT_EQ(Message([&] { CopyEntitiesToStrings(*editor_, eckMembers, class_, copy, {Member(u"F")}); }),
            "writer failed");
  TEntityList list = {Member(u"F")};
  // The cut runs the same failing writer, and its deletion must not start before the text is
  // complete, so the unit has to be unchanged afterwards.
  EXPECT_EQ(Message([&] { TransferEntitiesToClipboard(*editor_, eckMembers, class_, list); }), "writer failed");
  EXPECT_EQ(ToUtf8(Clipboard().AsText()), "the user's text");
  EXPECT_EQ(copy.ToVector(), (std::vector<String>{u"kept"}));
  EXPECT_EQ(strings_.Text(), String(kUnit));
}

TEST_F(EntityOperationsTest, CutPutsTheTextOnTheClipboardThenDeletes) {
  TEntityList list = {Member(u"F")};
  TransferEntitiesToClipboard(*editor_, eckMembers, class_, list);
  EXPECT_EQ(ToUtf8(Clipboard().AsText()), "//ViDEZ:MEMBERSCOPY\r\n    F\r\n");
  // kUnit has 17 lines. The declaration of F at index 5 is gone, and M1 has moved up from index 6
  // into its place.
  EXPECT_EQ(strings_.Count(), 16);
  EXPECT_EQ(strings_.Get(5), u"    procedure M1;");
}

TEST_F(EntityOperationsTest, CutWithAClipboardThatRefusesTheTextDeletesNothing) {
  Clipboard().SetBackend(std::make_shared<TRefusingClipboard>());
  TEntityList list = {Member(u"F"), Member(u"M2")};
  EXPECT_EQ(Message([&] { TransferEntitiesToClipboard(*editor_, eckMembers, class_, list); }),
            ToUtf8(kClipboardRefusedText));
  // Both sides are checked: the lines are as they were, and the model still holds the field.
  EXPECT_EQ(strings_.Text(), String(kUnit));
  EXPECT_NE(class_->FindChild(u"F"), nullptr);
}

TEST_F(EntityOperationsTest, TransferToStringsAndToAStream) {
  TStringList target;
  TEntityList list = {Member(u"M2")};
  TransferEntitiesToStrings(*editor_, eckMembers, class_, target, list);
  EXPECT_EQ(target.ToVector(), (std::vector<String>{u"//ViDEZ:MEMBERSCOPY", u"    M2"}));
  // One line fewer than the 17 of kUnit: only the declaration of M2 is deleted, and its
  // implementation stays. The "end" of the class moves from index 8 to 7.
  EXPECT_EQ(strings_.Count(), 16);
  EXPECT_EQ(strings_.Get(7), u"  end;");

  TStringList streamed;
  TStringsText stream(&streamed, false);
  TEntityList fields = {Member(u"F")};
  TransferEntities(*editor_, eckMembers, class_, stream, fields);
  EXPECT_EQ(streamed.ToVector(), (std::vector<String>{u"//ViDEZ:MEMBERSCOPY", u"    F"}));
  // This second cut works on the unit the first one left, so the count goes from 16 to 15. F
  // stands above the removed M2 and kept its line.
  EXPECT_EQ(strings_.Count(), 15);
}

}  // namespace
}  // namespace qor

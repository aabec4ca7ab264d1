// The C# module editor's core: its options and rename options, the null
// editor, the conventions every operation follows (names, indentation,
// insertion lines, block preparation, tabs, edit results, refusals) and the
// small operations (method body range, a referenced type as member-copy
// text, parameter changes, the assigned type).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/entities/EntityCommands.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/records/EntityClipboard.h"
#include "editing/sorting/SortCommands.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

// The tests address this text by position, counting lines from 0: side is on 4, Draw runs from 6
// to 9, Empty from 11 to 13, and Shape's closing brace is on 14. A line added or removed here
// shifts the caret positions and the expected insertion lines in the tests that load it.
const char* const kTwoMembers =
    "namespace Demo\n"
    "{\n"
    "    public class Shape\n"
    "    {\n"
    "        private int side;\n"
    "\n"
    "        public void Draw()\n"
    "        {\n"
    "            side = side + 1;\n"
    "        }\n"
    "\n"
    "        public void Empty()\n"
    "        {\n"
    "        }\n"
    "    }\n"
    "}\n";

// ---- options ----------------------------------------------------------------------------

TEST(CSharpEditorOptionsTest, CSharpDefaultsAndPublishedSwitches) {
  TCSharpEditorOptions options;
  EXPECT_TRUE(options.UseTabs());
  EXPECT_FALSE(options.AutoCompleteUsedUnits());
  EXPECT_TRUE(options.DeleteAccessMembers());
  EXPECT_FALSE(options.SelectLanguageToken());
  EXPECT_TRUE(options.InsertMembersSorted());
  EXPECT_TRUE(options.ExplicitlyImplementInterfaces());
  EXPECT_EQ(options.ImplementInterfaceVisibility(), kCSPublic);
  EXPECT_TRUE(options.CompactBlocks());
  EXPECT_FALSE(options.CompactProperties());
  EXPECT_FALSE(options.EmptyLineBeforeSetter());
  EXPECT_EQ(options.Language(), TSourceLanguageKind::lanCSharp);
  // Compares addresses: the rename options reached through the editor options must be the one
  // shared object, not an equal copy, or a scope changed in one place would not show in the other.
  EXPECT_EQ(options.IntelliReplaceOptions(), &CSharpIntelliReplaceOptions());
  // The three new switches are published (so the settings store keeps
  // them), next to the inherited ones.
  for (const char* name : {"CompactBlocks", "CompactProperties", "EmptyLineBeforeSetter", "BlockIndention"})
    EXPECT_NE(GetPropInfo(options.PublishedClassInfo(), FromUtf8(name)), nullptr) << name;
}

TEST(CSharpEditorOptionsTest, RegisteredAsTheOptionsOfCSharp) {
  // The options are freed before the registration and again after it is taken back, so neither
  // lookup is answered with an object made earlier. The last call leaves nothing behind for the
  // tests that follow.
  FreeEditorOptions();
  RegisterCSharpEditorOptions();
  EXPECT_NE(dynamic_cast<TCSharpEditorOptions*>(&EditorOptionsFor(TSourceLanguageKind::lanCSharp)), nullptr);
  UnregisterCSharpEditorOptions();
  FreeEditorOptions();
  EXPECT_EQ(dynamic_cast<TCSharpEditorOptions*>(&EditorOptionsFor(TSourceLanguageKind::lanCSharp)), nullptr);
  FreeEditorOptions();
}

TEST(CSharpIntelliReplaceOptionsTest, ScopesByKindWithOneEntryForAllClassifiers) {
  TCSharpIntelliReplaceOptions options;
  EXPECT_EQ(options.RenameClassifier(), irsModule);
  EXPECT_EQ(options.RenameDelegate(), irsModule);
  EXPECT_EQ(options.RenameEnum(), irsModule);
  EXPECT_EQ(options.RenameEnumValue(), irsModule);
  EXPECT_EQ(options.RenameEvent(), irsClassifier);
  EXPECT_EQ(options.RenameField(), irsClassifier);
  EXPECT_EQ(options.RenameMethod(), irsDisabled);
  EXPECT_EQ(options.RenameProperty(), irsDisabled);
  // A variable has no rename option of its own among those above, and its scope reads as disabled
  // instead of raising an error.
  EXPECT_EQ(options.Scope(ckVar), irsDisabled);
  EXPECT_TRUE(options.RenameStateField());
  EXPECT_TRUE(options.WarnTypeParamRename());
  // One write through the interface kind must move the whole classifier group: the seven kinds
  // below and RenameClassifier go from irsModule to irsNameSpace together, because they share a
  // single entry.
  options.SetScope(ckInterface, irsNameSpace);
  for (TCodeItemKind kind : {ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper, ckRecordHelper})
    EXPECT_EQ(options.Scope(kind), irsNameSpace) << int(kind);
  EXPECT_EQ(options.RenameClassifier(), irsNameSpace);
  EXPECT_NE(GetPropInfo(options.PublishedClassInfo(), u"RenameStateField"), nullptr);
  EXPECT_NE(GetPropInfo(options.PublishedClassInfo(), u"IncludeProlog"), nullptr);
}

// ---- the null editor and the interfaces --------------------------------------------------

TEST_F(CSharpEditorTest, CSharpInterfaceOfAPascalEditorIsTheNullObject) {
  Load(kTwoMembers);
  TStringList pascalText;
  TStringsSynchronizer pascalSync(pascalText);
  TPascalModuleEditor pascal(model_, &pascalSync);
  // A Pascal editor has no C# operations to offer, so the lookup answers with the same null object
  // that a null pointer gets. Callers can therefore use the result without a null check and ask
  // IsNull when the difference matters.
  ICSharpModuleEditor& null = CSharpModuleEditorOf(&pascal);
  EXPECT_TRUE(null.IsNull());
  EXPECT_EQ(&null, &CSharpModuleEditorOf(nullptr));
  // Message runs the call and returns the text of the exception it ends in. An operation on the
  // null object fails loudly with this text; it does not pass as done.
  EXPECT_EQ(Message([&] { null.ChangeModifiers({}); }), "This function is not implemented");
  EXPECT_EQ(Message([&] { null.RearrangeMembers(nullptr, {}); }), "This function is not implemented");
  ICSharpModuleEditor& own = CSharpModuleEditorOf(editor_.get());
  EXPECT_FALSE(own.IsNull());
  // The lookup must lead to the editor itself, seen through its C# interface, and not to a wrapper
  // or the null object.
  EXPECT_EQ(&own, static_cast<ICSharpModuleEditor*>(editor_.get()));
  EXPECT_FALSE(ClassModuleEditorOf(editor_.get()).IsNull());
  EXPECT_FALSE(RefactoringModuleEditorOf(editor_.get()).IsNull());
  EXPECT_FALSE(EntityInsightEditorOf(editor_.get()).IsNull());
}

TEST_F(CSharpEditorTest, OperationsWithoutCSharpFormShowTheNoticeAndAbortSilently) {
  Load(kTwoMembers);
  std::vector<String> notices;
  TCSharpEditorHooks hooks;
  // Collects the notices in place of showing them, which lets the test count them.
  hooks.ShowNotImplemented = [&](const String& name) { notices.push_back(name); };
  TCSharpEditorHooksScope scope(hooks);
  // "<abort>" is what Message gives for a silent abort: the caller is stopped but no error text
  // follows, since the notice has already told the user.
  EXPECT_EQ(Message([&] { editor_->SetCallConvention({}, ccDefault); }), "<abort>");
  EXPECT_EQ(Message([&] { editor_->InsertComponentName(); }), "<abort>");
  EXPECT_EQ(Message([&] { SortAllClasses(*editor_, false); }), "<abort>");
  // An enum is a kind that AddMemberToClass has no C# form for. Fields, methods, properties and
  // events do have one and go on to their dialogs.
  EXPECT_EQ(Message([&] { editor_->AddMemberToClass(Class(u"Shape"), ckEnum); }), "<abort>");
  // Four refused operations make four notices, so none of them aborts without one and none reports
  // twice.
  EXPECT_EQ(notices.size(), 4u);
  EXPECT_EQ(Text(), kTwoMembers);
}

// ---- names, containers, indentation -----------------------------------------------------

TEST_F(CSharpEditorTest, ResolveMemberNameTakesTheWordAtTheCaretUnlessItIsTheClassOrInvalid) {
  Load(kTwoMembers);
  TClassItem& shape = *Class(u"Shape");
  struct Case {
    const char* what;
    int line, index;
    const char* given;
    const char* defaultName;
    const char* expected;
  };
  const Case cases[] = {
      {"a given name", 0, 0, "Resize", "NewMethod", "Resize"},
      {"the word at the caret", 8, 14, "", "NewMethod", "side1"},  // "side" exists
      {"the class's own name", 2, 20, "", "NewMethod", "NewMethod"},
      {"the class's name in another case", 0, 0, "SHAPE", "NewField", "NewField"},
      {"not an identifier", 0, 0, "1st", "NewProperty", "NewProperty"},
      {"a taken default without a caret", -1, 0, "", "Draw", "Draw1"},
  };
  for (const Case& c : cases) {
    Caret(c.line, c.index);
    // Has to come after Caret, so that the case with line -1 runs as a view without a caret
    // whatever position was just set.
    view_.hasCaret = c.line >= 0;
    EXPECT_EQ(ToUtf8(editor_->ResolveMemberName(FromUtf8(c.given), shape, FromUtf8(c.defaultName))), c.expected)
        << c.what;
  }
}

TEST_F(CSharpEditorTest, NewMethodNameIsNumberedWhenTaken) {
  Load(
      "class Pad\n"
      "{\n"
      "    void NewMethod() { }\n"
      "}\n");
  Caret(0, 7);  // on "Pad"
  // With an empty name the word at the caret would be used, but that is "Pad", the class itself.
  // The default NewMethod takes its place, and since the class already has one, the new method
  // becomes NewMethod1.
  AddMethod(*editor_, *Class(u"Pad"), String(), nullptr);
  EXPECT_NE(Text().find("public void NewMethod1() {"), std::string::npos) << Text();
}

TEST_F(CSharpEditorTest, TypeContainerIsTheNearestNamespace) {
  Load(kTwoMembers);
  TCodeItem* ns = model_->FindChild(u"Demo");
  ASSERT_NE(ns, nullptr);
  // The search climbs from the method through its class to the namespace. Without a starting item
  // the result is still Demo, and in a text without a namespace it is the module itself.
  EXPECT_EQ(editor_->TypeContainer(Member(u"Shape", u"Draw")), ns);
  EXPECT_EQ(editor_->TypeContainer(nullptr), ns);
  Load("class Bare\n{\n}\n");
  EXPECT_EQ(editor_->TypeContainer(Class(u"Bare")), model_);
}

TEST_F(CSharpEditorTest, MemberIndentFollowsTheFirstMemberElseTheClassPlusBlockIndention) {
  Load(kTwoMembers);
  {
    // The braces end this transaction before the next Load replaces the text and the model it
    // works on.
    TEditTransaction edit(*editor_);
    // The 8 columns are measured on the first member, "side". The module and a null item have no
    // class to indent within and give 0.
    EXPECT_EQ(editor_->MemberIndent(Class(u"Shape")), 8);
    EXPECT_EQ(editor_->MemberIndent(model_), 0);
    EXPECT_EQ(editor_->MemberIndent(nullptr), 0);
  }
  Load("namespace N\n{\n  class Empty\n  {\n  }\n}\n");
  TEditTransaction edit(*editor_);
  // There is no member to measure here, so the class's own 2 columns and the block indention of 4
  // are added up.
  EXPECT_EQ(editor_->MemberIndent(Class(u"Empty")), 2 + 4);
}

TEST_F(CSharpEditorTest, InsertionLineBySortingOrAppending) {
  Load(kTwoMembers);
  TClassItem& shape = *Class(u"Shape");
  TEditTransaction edit(*editor_);
  TFieldItem field;
  // The item is loose and never becomes a child of Shape. The override tells the editor which
  // class it is meant for, so its place can be worked out before anything is inserted.
  field.SetOwnerOverride(&shape);
  field.SetName(u"a");
  field.SetVisibility(kCSPrivate);
  EXPECT_EQ(editor_->MemberInsertLine(shape, field), 4);  // every member sorts after it: after "{"
  field.SetName(u"z");
  EXPECT_EQ(editor_->MemberInsertLine(shape, field), 5);  // after the other field
  TMethodItem method;
  method.SetOwnerOverride(&shape);
  method.SetName(u"Aaa");
  method.SetVisibility(kCSPublic);
  EXPECT_EQ(editor_->MemberInsertLine(shape, method), 5);  // before Draw, after the field
  method.SetName(u"Zed");
  EXPECT_EQ(editor_->MemberInsertLine(shape, method), 14);  // after Empty
  options_.SetInsertMembersSorted(false);
  // The same field "z" that sorted to 5 now goes to 14, behind the methods, because without
  // sorting new members are appended at the end of the class.
  EXPECT_EQ(editor_->MemberInsertLine(shape, field), 14);  // the closing brace's line
  // The method dialog's modes: before and after the reference member.
  TCSharpMethodInfoItem info(false, mimNew);
  info.SetOwnerOverride(&shape);
  info.Reference = Member(u"Shape", u"Draw");
  // Mode 3 gives 6, the header line of Draw, which puts the new method before it.
  info.InsertMode = 3;
  EXPECT_EQ(editor_->MemberInsertLine(shape, info), 6);
  // Mode 2 gives 10, the line after Draw's closing brace on 9. Both modes hold although sorting is
  // still switched off from above.
  info.InsertMode = 2;
  EXPECT_EQ(editor_->MemberInsertLine(shape, info), 10);
}

TEST_F(CSharpEditorTest, ReferenceMemberIsTheClassMemberAtTheCaret) {
  Load(kTwoMembers);
  EXPECT_EQ(editor_->ReferenceMember(), nullptr);  // no caret
  Caret(8, 14);
  EXPECT_EQ(editor_->ReferenceMember(), Member(u"Shape", u"Draw"));
}

// ---- blocks -----------------------------------------------------------------------------

TEST_F(CSharpEditorTest, OneLineBlockWithMembersIsRefusedAndAStubIsIrregular) {
  Load("class Full { int a; }\n");
  TClassItem& full = *Class(u"Full");
  // The refusal must come before the first edit, hence the comparison with the unchanged text
  // below. An empty one-line block is treated differently: it is opened up over two lines.
  EXPECT_EQ(Message([&] { AddField(*editor_, full, u"b"); }), "Cannot perform operation on bad formatted item Full");
  EXPECT_EQ(Text(), "class Full { int a; }\n");
  Load(kTwoMembers);
  TClassItem& shape = *Class(u"Shape");
  // The flag is set by hand on a class whose text is regular, so the refusal can come from the
  // flag alone.
  shape.SetStub(true);
  EXPECT_EQ(Message([&] { AddField(*editor_, shape, u"b"); }), "Cannot edit bad or irregular formatted entity Shape");
  EXPECT_EQ(Message([&] { TCSharpModuleEditor::CheckRegularFormat(*model_); }), "<none>");
  Member(u"Shape", u"Draw")->SetBadFormat(true);
  EXPECT_EQ(Message([&] { TCSharpModuleEditor::CheckRegularFormat(*Member(u"Shape", u"Draw")); }),
            "Cannot edit bad or irregular formatted entity Draw");
}

TEST_F(CSharpEditorTest, OneLineBlockOnTheLastLineMovesTheEndOfTheClass) {
  Load("class A { }");
  TClassItem& a = *Class(u"A");
  {
    TEditTransaction edit(*editor_);
    editor_->PrepareClassBlock(a);
    EXPECT_TRUE(a.Normalized());
    EXPECT_EQ(a.EndLine(), 1);
    EXPECT_EQ(a.BlockBounds()->EndLine, 1);
    EXPECT_EQ(a.BlockBounds()->EndCol, 2);
  }
  EXPECT_EQ(Text(), "class A {\n}\n");
}

// ---- text conventions ---------------------------------------------------------------------

TEST_F(CSharpEditorTest, TabsWhenUseTabsAndEditResultFocusesTheClass) {
  options_.SetUseTabs(true);
  Load("class T\n{\n\tint a;\n}\n");
  AddMethod(*editor_, *Class(u"T"), u"Go", nullptr);
  // The expected text fixes three conventions: one tab per level, an empty line on either side of
  // the new method, and an empty line as its body.
  EXPECT_EQ(Text(), "class T\n{\n\tint a;\n\n\tpublic void Go() {\n\n\t}\n\n}\n");
  EXPECT_EQ(editor_->EditResult().FocusLine(), 0);
  EXPECT_EQ(editor_->EditResult().FirstSelectedLine(), 4);
  EXPECT_EQ(editor_->SelectionFirst, 4);
  EXPECT_EQ(editor_->SelectionLast, 5);
}

TEST_F(CSharpEditorTest, ACancelledDialogChangesNothing) {
  Load(kTwoMembers);
  TCSharpEditorHooks hooks;
  hooks.EditField = [](TFieldEditInfo&, std::unique_ptr<TCSharpCreationalData>&) { return false; };
  hooks.EditMethod = [](TCSharpMethodInfoItem&) { return false; };
  hooks.EditProperty = [](TPropertyEditInfo&, std::unique_ptr<TCSharpCreationalData>&) { return false; };
  hooks.EditEvent = [](TCSharpEventInfoItem&) { return false; };
  hooks.EditIndexer = [](TIndexerTemplateInfo&, TIndexerImplementation&) { return false; };
  TCSharpEditorHooksScope scope(hooks);
  TClassItem& shape = *Class(u"Shape");
  for (TCodeItemKind kind : {ckField, ckMethod, ckProperty, ckEvent})
    EXPECT_EQ(Message([&] { editor_->AddMemberToClass(&shape, kind); }), "<none>");
  EXPECT_EQ(Message([&] { editor_->ImplementIndexer(&shape); }), "<none>");
  EXPECT_EQ(Text(), kTwoMembers);
}

TEST_F(CSharpEditorTest, NewStateFieldAndItsConflictsGoToTheMessageView) {
  std::vector<std::string> messages;
  TCSharpEditorHooks hooks;
  hooks.AddMessage = [&](const String& text) { messages.push_back(ToUtf8(text)); };
  TCSharpEditorHooksScope scope(hooks);
  Load(kTwoMembers);
  // The state field's name is the property's with a small first letter, so Depth looks for
  // "depth".
  AddProperty(*editor_, *Class(u"Shape"), u"Depth");  // no field "depth": made
  EXPECT_NE(Text().find("        private int depth;\n"), std::string::npos) << Text();
  EXPECT_TRUE(messages.empty());
  // Both state field names are taken here: "side" by a field that is a string where the property
  // is an int, and "draw" by a method. A conflict costs just the state field and leaves a message;
  // the two properties are still inserted, as the last checks show.
  Load("class Shape\n{\n    string side;\n    void draw() { }\n}\n");
  AddProperty(*editor_, *Class(u"Shape"), u"Side");
  AddProperty(*editor_, *Class(u"Shape"), u"Draw");
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Cannot create property state field: a field side with a different type already exists",
                          "Cannot create property state field: a Method draw already exists"}));
  EXPECT_NE(Text().find("public int Side {"), std::string::npos) << Text();
  EXPECT_NE(Text().find("public int Draw {"), std::string::npos) << Text();
}

TEST_F(CSharpEditorTest, RefusalsOfIndexersAndFactoryMethods) {
  Load(
      "interface IList\n{\n    int Count();\n}\n"
      "struct Point\n{\n    int x;\n}\n");
  EXPECT_EQ(Message([&] { editor_->ImplementIndexer(Class(u"IList")); }),
            "Classifier does not support indexer implementation.");
  // No classifier handed over is the caller's fault, not a silent stop.
  EXPECT_THROW(editor_->ImplementIndexer(nullptr), EInvalidOperation);
  // A field is a code item but no classifier, so it counts as the same misuse as a null pointer
  // and raises the exception type, not the message for an unsuitable classifier.
  EXPECT_THROW(editor_->ImplementIndexer(Class(u"Point")->FindChild(u"x")), EInvalidOperation);
  EXPECT_EQ(Message([&] { editor_->AddFactoryMethod(Class(u"Point")); }),
            "Unable to create factory method in this classifier");
  EXPECT_EQ(Message([&] { editor_->AddFactoryMethod(Class(u"IList")); }),
            "Unable to create factory method in this classifier");
}

TEST_F(CSharpEditorTest, FactoryNameDropsTheGenericPart) {
  Load("class Box<T>\n{\n}\n");
  // The method name is made from the class name up to "<", giving CreateBox, while the return type
  // and the "new" expression keep <T>, without which they would not name the type.
  editor_->AddFactoryMethod(Class(u"Box<T>"));
  EXPECT_NE(Text().find("public static Box<T> CreateBox() {\n        return new Box<T>();"), std::string::npos)
      << Text();
}

TEST_F(CSharpEditorTest, NewConstructorAndDestructorOfAGenericClassAreNamedWithoutTypeParameters) {
  Load("class Box<T>\n{\n    T item;\n}\n");
  TCSharpCreationalData data;
  data.ClassItem = Class(u"Box<T>");
  data.NewConstructor = true;
  data.NewDestructor = true;
  data.ConstructionCode.push_back(u"item = default(T);");
  // One call makes both members. The construction code goes into the constructor; data holds no
  // code for the destructor, so its body is a single empty line.
  editor_->ApplyCreationalCode(&data);
  // Constructors and destructors sort before fields.
  EXPECT_EQ(Text(),
            "class Box<T>\n{\n\n    Box() {\n        item = default(T);\n    }\n\n    ~Box() {\n\n    }\n\n"
            "    T item;\n}\n");
}

TEST_F(CSharpEditorTest, AFieldKindTheClassifierRefusesIsNotAllowedOnIt) {
  Load("interface IShape\n{\n    int Size();\n}\n");
  TFieldItem field;
  field.SetOwnerOverride(Class(u"IShape"));
  field.SetName(u"size");
  TEditTransaction edit(*editor_);
  // Taken inside the open transaction, so the comparison at the end covers the refused insertion
  // and nothing before it.
  const std::string before = Text();
  EXPECT_EQ(Message([&] { InsertField(*editor_, *Class(u"IShape"), field, false, nullptr); }),
            ToUtf8(kNotAllowedOnClassifier));
  EXPECT_EQ(Text(), before);
}

// ---- small operations ----------------------------------------------------------------------

TEST_F(CSharpEditorTest, MethodBodyRectIsTheLinesBetweenTheBraces) {
  Load(kTwoMembers);
  TTextRange range;
  // Without a caret the question cannot be answered, which is an error. False is kept for a caret
  // that is known but has no method body lines to offer.
  EXPECT_EQ(Message([&] { (void)editor_->GetMethodBodyRect(range); }), "Cannot read the caret position of the editor");
  Caret(8, 14);
  ASSERT_TRUE(editor_->GetMethodBodyRect(range));
  EXPECT_EQ(range, (TTextRange{8, 0, 9, 0}));
  Caret(12, 8);  // braces on adjacent lines
  EXPECT_FALSE(editor_->GetMethodBodyRect(range));
  Caret(4, 10);  // a field
  EXPECT_FALSE(editor_->GetMethodBodyRect(range));
}

TEST(CSharpAssignedTypeTest, TheTypeOfTheAssignedExpression) {
  struct Case {
    const char* text;
    bool found;
    const char* type;
  };
  // The type is read from the form of the right-hand side: a literal in either kind of quotes
  // gives string, true and false give bool, "new" gives the name before the parenthesis and "as"
  // the name after it, both with their qualifiers. A number is not recognised, and neither is text
  // without an assignment.
  const Case cases[] = {
      {"name = \"abc\";", true, "string"},
      {"c = 'x';", true, "string"},
      {"done = true;", true, "bool"},
      {"done = false;", true, "bool"},
      {"list = new System.Collections.ArrayList();", true, "System.Collections.ArrayList"},
      {"s = other as IO.Stream;", true, "IO.Stream"},
      {"n = 42;", false, ""},
      {"no assignment", false, ""},
  };
  for (const Case& c : cases) {
    // Declared anew for each case, so a type left from the case before cannot hide that a failed
    // search must leave it empty.
    String type;
    EXPECT_EQ(TCustomCSModuleEditor::FindAssignedType(FromUtf8(c.text), type), c.found) << c.text;
    EXPECT_EQ(ToUtf8(type), c.type) << c.text;
  }
}

TEST_F(CSharpEditorTest, ParameterChangesRenameInsideTheMethodAndRewriteItsHeader) {
  Load(
      "class Calc\n"
      "{\n"
      "    // uses a\n"
      "    public int Twice(int a)\n"
      "    {\n"
      "        return a + a;\n"
      "    }\n"
      "    int a;\n"
      "}\n");
  TParamWizardData data(u"int value, int times", TSourceLanguageKind::lanCSharp);
  // Renames holds old=new pairs, apart from the new parameter list above. "times" is new and has
  // no pair, so it turns up in the header alone.
  data.Renames.Add(u"a=value");
  auto* method = dynamic_cast<TMethodItem*>(Member(u"Calc", u"Twice"));
  ASSERT_NE(method, nullptr);
  // The rename covers the method with the comment above it: "uses a" and "a + a" both change. The
  // field "a" of the class has the same name but lies outside the method and must stay as it is.
  editor_->ApplyParameterChanges(&data, method);
  EXPECT_EQ(Text(),
            "class Calc\n"
            "{\n"
            "    // uses value\n"
            "    public int Twice(int value, int times)\n"
            "    {\n"
            "        return value + value;\n"
            "    }\n"
            "    int a;\n"
            "}\n");
}

// A module cache over texts in memory.
class TTextCache : public TModuleCache {
 public:
  // Shut down here, while the texts and the GetModuleText override still exist. By the time the
  // base destructor runs, both are gone.
  ~TTextCache() override { Shutdown(); }
  // The index operator adds an empty text for an unknown file name, so such a file reads as empty
  // and raises no error.
  String GetModuleText(const String& fileName) override { return texts[fileName]; }
  std::map<String, String> texts;
};

TEST_F(CSharpEditorTest, ReferencedTypeAsMemberCopyTextAlsoWhenItEndsOnTheLastLine) {
  Load(kTwoMembers);
  TTextCache cache;
  cache.texts[u"/src/nested.cs"] = u"namespace N\n{\n    /// doc\n    class Inner\n    {\n        int x;\n    }\n}\n";
  cache.texts[u"/src/last.cs"] = u"class Last\n{\n    int y;\n}";  // no line break after "}"
  TStringList nested;
  // The copy begins with the header line of a members copy, brings along the doc comment above the
  // type and loses the type's own 4 columns of indentation: "int x;" moves from column 8 to column
  // 4.
  editor_->GetRefTypeAsCodeFrom(u"/src/nested.cs", u"Inner", kClassLikeKinds, nested);
  EXPECT_EQ(test::TextOf(nested), ToUtf8(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanCSharp)) +
                                      "\n/// doc\nclass Inner\n{\n    int x;\n}\n");
  TStringList last;
  // The closing brace is the very last character of this text. It must still be part of the copy,
  // which ends with a line break all the same.
  editor_->GetRefTypeAsCodeFrom(u"/src/last.cs", u"Last", kClassLikeKinds, last);
  EXPECT_EQ(test::TextOf(last), "//ViDEZ:MEMBERSCOPY;Language=C#\nclass Last\n{\n    int y;\n}\n");
  TStringList none;
  // A type the code item model does not know is named, not passed over.
  EXPECT_EQ(Message([&] { editor_->GetRefTypeAsCode(u"Missing", kClassLikeKinds, none); }),
            "type Missing not found in parsed modules");
  EXPECT_EQ(Message([&] { editor_->GetRefTypeAsCodeFrom(u"/src/last.cs", u"Missing", kClassLikeKinds, none); }),
            "type Missing not found in parsed modules");
  // Last exists but is a class, and the call accepts interfaces only. A type of the wrong kind is
  // reported just like an unknown one.
  EXPECT_EQ(Message([&] { editor_->GetRefTypeAsCodeFrom(u"/src/last.cs", u"Last", TCodeItems{ckInterface}, none); }),
            "type Last not found in parsed modules");
  // The three refused calls shared this list, and none of them may leave even the header line in
  // it.
  EXPECT_EQ(none.Count(), 0);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST_F(CSharpEditorTest, ConstructionCodeKeepsTheConstructorInitializer) {
  Load(
      "class Base { public Base(int n) { } }\n"
      "class Derived : Base\n"
      "{\n"
      "    public Derived(int n) : base(n) { }\n"
      "}\n");
  TClassItem* derived = Class(u"Derived");
  TCSharpCreationalData data;
  data.ClassItem = derived;
  // The constructor is the sole member of Derived, hence child 0.
  data.Constructor = dynamic_cast<TMethodItem*>(derived->GetChild(0));
  data.ConstructionCode.push_back(u"count = n;");
  // The empty entry between the two statements is dropped: in the result "ready" follows "count"
  // directly.
  data.ConstructionCode.push_back(u"");
  data.ConstructionCode.push_back(u"ready = true;");
  // The one-line body is opened up behind "base(n)". Rebuilding the header from name and
  // parameters alone would lose the initializer, and Base has no constructor without parameters to
  // fall back on.
  editor_->ApplyCreationalCode(&data);
  EXPECT_EQ(Text(),
            "class Base { public Base(int n) { } }\n"
            "class Derived : Base\n"
            "{\n"
            "    public Derived(int n) : base(n) {\n"
            "        count = n;\n"
            "        ready = true;\n"
            "    }\n"
            "}\n");
}

// An editor that records its bookmarks.
class TBookmarkEditor : public test::TSelectionEditor {
 public:
  using TSelectionEditor::TSelectionEditor;
  void SetBookmark(int line, int charIndex, int index) override { marks.push_back({line, charIndex, index}); }
  std::vector<std::vector<int>> marks;
};

TEST_F(CSharpEditorTest, NewMethodGetsTheBookmarkOfTheMainOptions) {
  Load(kTwoMembers);
  TBookmarkEditor view(strings_);
  editor_->SetEditorInterface(&view);
  {
    // The hooks apply until the end of this block. Zoom is added inside it and gets bookmark 3;
    // Zoom2 is added outside it and must get none, which is why one mark is expected in total.
    TCSharpEditorHooks hooks;
    hooks.AddMethodBookmark = 3;
    TCSharpEditorHooksScope scope(hooks);
    AddMethod(*editor_, *Class(u"Shape"), u"Zoom", nullptr);
  }
  EXPECT_EQ(ToUtf8(strings_.Get(15)), "        public void Zoom() {");
  AddMethod(*editor_, *Class(u"Shape"), u"Zoom2", nullptr);  // no bookmark by default
  ASSERT_EQ(view.marks.size(), 1u);
  EXPECT_EQ(view.marks[0], (std::vector<int>{16, 0, 3}));  // the line after "public void Zoom() {"
  EXPECT_EQ(options_.AddMethodVisibility(), kCSPublic);
}

TEST_F(CSharpEditorTest, BlockContentAndOverlappingEntities) {
  Load(
      "class A\n"
      "{\n"
      "    void Empty() { }\n"
      "    void Full() { Run(); } int x;\n"
      "    void Comment() { /* none */ }\n"
      "}\n");
  TEditTransaction edit(*editor_);
  EXPECT_FALSE(editor_->HasBlockContent(*Member(u"A", u"Empty")));
  EXPECT_TRUE(editor_->HasBlockContent(*Member(u"A", u"Full")));
  // A comment does not count as content, so this block is treated like the empty one.
  EXPECT_FALSE(editor_->HasBlockContent(*Member(u"A", u"Comment")));
  EXPECT_FALSE(TCustomCSModuleEditor::HasMultiLineBlock(*Member(u"A", u"Full")));
  EXPECT_TRUE(TCustomCSModuleEditor::HasMultiLineBlock(*Class(u"A")));
  TEntityList overlapping;
  // Items overlap when they share a line. Full and x do, so each finds the other and neither lists
  // itself, while Empty, alone on its line, finds nothing.
  editor_->CollectOverlappingItems(*Member(u"A", u"Full"), overlapping);
  EXPECT_EQ(overlapping, (TEntityList{Member(u"A", u"x")}));
  overlapping.clear();
  editor_->CollectOverlappingItems(*Member(u"A", u"x"), overlapping);
  EXPECT_EQ(overlapping, (TEntityList{Member(u"A", u"Full")}));
  overlapping.clear();
  editor_->CollectOverlappingItems(*Member(u"A", u"Empty"), overlapping);
  EXPECT_TRUE(overlapping.empty());
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

TEST_F(CSharpEditorTest, AddMemberCommandTakesTheClassAtTheCaret) {
  Load(kTwoMembers);
  Caret(8, 14);  // on "side" inside Draw: the word is the name
  AddMember(*editor_, ckField);
  EXPECT_EQ(ToUtf8(strings_.Get(5)), "        private int side1;");
  Load(kTwoMembers);
  Caret(5, 0);  // the blank line between the members
  AddMember(*editor_, ckField);
  EXPECT_EQ(ToUtf8(strings_.Get(4)), "        private int newField;");  // the state-field naming of C#
  EXPECT_EQ(ToUtf8(strings_.Get(5)), "        private int side;");
}

TEST_F(CSharpEditorTest, AnInterfacePropertyIsOneLineWithoutStateField) {
  Load("interface IShape\n{\n    int Area();\n}\n");
  // An interface can hold neither a state field nor accessor bodies, so the property shrinks to
  // one line, with no empty line between it and Area.
  AddProperty(*editor_, *Class(u"IShape"), u"Size");
  EXPECT_EQ(Text(), "interface IShape\n{\n    int Area();\n    int Size { get; set; }\n}\n");
}

}  // namespace
}  // namespace qor

/*
 * Exercises the property dialog in two ways: scripts play a user's clicks against the modal
 * dialog, and other tests load the shared form and read or set its controls directly. A fixture
 * builds a Pascal class with a new property, whose edit links say how reading and writing are to
 * work; loading turns these into control states, and a confirmed OK writes them back. Tables of
 * cases cover the enable rules, the checks and questions of OK, and presets. The tests set the
 * language mode before loading and the edit mode after it.
 */
#include "entityeditors/properties/PropertyEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "foundation/controls/StdCtrlsEx.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "wizards/properties/PropertyLinks.h"
#include "wizards/snippets/CodeSnippets.h"
#include "wizards/snippets/QorCodeSnippets.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

// A .NET mode of the Pascal language: the classifiers have events there.
constexpr TDelphiLanguageMode kDotNetMode = dlmDelphiDotNet;

class PropertyEditorTest : public ::testing::Test {
 protected:
  // Starts from known global state: default language mode, no stored form states and empty combo
  // histories. The body runs once the members exist, so the home scope and the application are in
  // place before the editors are set up.
  PropertyEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    InitCodeSnippets();
    InitQorCodeSnippets();
    RegisterPropertyLinks();
    FormStateStore().States().Clear();
    InitEntityEditors();
    InitPropertyEditor();
    for (const Char* key : {kPropArrayHistoryKey, kPropDefaultSpecHistoryKey, kPropWriteParamHistoryKey})
      ClearComboHistory(key);
    // Set before any class is added, so the classes of Owner() belong to a Pascal unit from the
    // start.
    module_.SetLanguageKind(TSourceLanguageKind::lanPascal);
  }
  ~PropertyEditorTest() override {
    DoneEntityEditors();
    UnregisterPropertyLinks();
    DoneCodeSnippets();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // Adds a further TRoad to module_ at each call, so a loop case gets an owner free of the members
  // and properties of the case before.
  TClassItem& Owner(TClassKind kind = clClass) {
    auto* owner = module_.Add<TClassItem>();
    owner->SetName(u"TRoad");
    owner->SetClassKind(kind);
    return *owner;
  }

  // A new property of owner as Add Property prepares it: Integer, public,
  // the edit links' defaults of the classifier.
  TPropertyEditInfo& NewProperty(TClassItem& owner, StringView name = u"Length") {
    auto* item = owner.Add<TPropertyEditInfo>(nullptr);
    item->SetName(String(name));
    item->SetDataName(u"Integer");
    // Interfaces have no visibility sections, so their properties get scDefault; classes and
    // records start as public.
    item->SetVisibility(owner.ClassKind() == clInterface ? scDefault : scPublic);
    // Comes last, when name, type and visibility are set; tests that need other access kinds
    // overwrite the links afterwards, before loading.
    InitPropertyLinks(owner, PascalEditLinks(*item));
    return *item;
  }

  static TPascalPropertyEditLinks& Links(TPropertyItem& item) { return PascalEditLinks(item); }

  TQoPropertyEditorForm& Form() { return TPropertyEditor::SharedForm().Get(); }

  // Edits item with the steps of script; the driver must use them all.
  bool Run(TPropertyItem& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      // An exception is recorded as a failure and ok stays false, so the checks below still run
      // and show how far the driver got.
      ADD_FAILURE() << U8(e.Message());
    }
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    shown_ = driver.ShownTexts();
    return ok;
  }
  // The same on the form loaded already (the edit mode set by the test).
  bool RunLoaded(StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      // Goes to the form and not to item.Edit(), so what the test changed after LoadItem, such as
      // extract mode, is what the script meets.
      ok = Form().ExecuteItem();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    shown_ = driver.ShownTexts();
    return ok;
  }
  // Joins the texts of the last run, one per line, so that a test can search them and print them
  // on failure.
  std::string Shown() const {
    std::string all;
    for (const String& text : shown_) all += U8(text) + "\n";
    return all;
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem module_;
  std::vector<String> shown_;
};

// The controls the rules enable, as "name+" or "name-".
std::string EnabledStates(TQoPropertyEditorForm& f) {
  // The order here fixes the order in the expected strings, so a control added or moved means
  // changing each expected text of the table.
  const std::pair<const char*, TControl*> controls[] = {
      {"ReadField", f.ReadRadio(rwField)},
      {"WriteField", f.WriteRadio(rwField)},
      {"Indexed", f.IndexedBox()},
      {"IndexEdit", f.IndexEdit()},
      {"Default", f.DefaultSpecGroup()},
      {"DefaultStr", f.DefaultStrEdit()},
      {"Stored", f.StoredBox()},
      {"Storage", f.StorageEdit()},
      {"DispID", f.DispIDEdit()},
      {"StateField", f.StateFieldBox()},
      {"Getter", f.GetterCombo()},
      {"Setter", f.SetterCombo()},
      {"ReadBinding", f.ReadBindingCombo()},
      {"WriteBinding", f.WriteBindingCombo()},
      {"ReadVis", f.ReadVisibilityCombo()},
      {"WriteVis", f.WriteVisibilityCombo()},
      {"ConstPar", f.ConstParBox()},
      {"WritePar", f.WriteParEdit()},
  };
  std::string out;
  for (const auto& [name, control] : controls)
    out += std::string(out.empty() ? "" : " ") + name + (control->Enabled() ? "+" : "-");
  return out;
}

// ---- the enable rules ------------------------------------------------------------------------

TEST_F(PropertyEditorTest, TheEnableRulesFollowOwnerAccessAndOptions) {
  struct Case {
    const char* what;
    TClassKind owner;
    const char16_t* type;
    TRWAccessEx read;
    TRWAccessEx write;
    std::vector<TPropertyDirective> directives;
    bool multicast;
    TVisibility visibility;
    // 0 for editing, 1 for extracting; the form's caption starts with Edit or Extract accordingly.
    int editMode;
    const char* expected;
    TDelphiLanguageMode languageMode = kDefaultDelphiLanguageMode;
  };
  // Rows are best read against the second one, with methods on both sides. Extract mode differs
  // from it in three controls: ReadField, Indexed and Getter are off. The two multicast rows
  // differ in the language mode alone, and .NET turns off both snippet boxes and both visibility
  // boxes. A field on either side turns Indexed off, since a field cannot take an index.
  const Case cases[] = {
      {"read a field, write a method",
       clClass,
       u"Integer",
       rwField,
       rwMethod,
       {},
       false,
       scPublic,
       0,
       "ReadField+ WriteField+ Indexed- IndexEdit- Default+ DefaultStr- Stored+ Storage- DispID- StateField- "
       "Getter- Setter+ ReadBinding- WriteBinding+ ReadVis- WriteVis+ ConstPar+ WritePar+"},
      {"both through methods",
       clClass,
       u"Integer",
       rwMethod,
       rwMethod,
       {},
       false,
       scPublic,
       0,
       "ReadField+ WriteField+ Indexed+ IndexEdit- Default+ DefaultStr- Stored+ Storage- DispID- StateField+ "
       "Getter+ Setter+ ReadBinding+ WriteBinding+ ReadVis+ WriteVis+ ConstPar+ WritePar+"},
      {"a read-only string array",
       clClass,
       u"string",
       rwMethod,
       rwNone,
       {prArray},
       false,
       scPublic,
       0,
       "ReadField- WriteField- Indexed+ IndexEdit- Default- DefaultStr- Stored- Storage- DispID- StateField- "
       "Getter+ Setter- ReadBinding+ WriteBinding- ReadVis+ WriteVis- ConstPar- WritePar-"},
      {"an interface's property",
       clInterface,
       u"Integer",
       rwMethod,
       rwMethod,
       {},
       false,
       scDefault,
       0,
       "ReadField- WriteField- Indexed- IndexEdit- Default- DefaultStr- Stored- Storage- DispID+ StateField- "
       "Getter+ Setter+ ReadBinding- WriteBinding- ReadVis- WriteVis- ConstPar+ WritePar+"},
      {"a multicast event",
       clClass,
       u"TNotifyEvent",
       rwMethod,
       rwMethod,
       {},
       true,
       scPublished,
       0,
       "ReadField+ WriteField+ Indexed+ IndexEdit- Default+ DefaultStr- Stored+ Storage- DispID- StateField+ "
       "Getter- Setter- ReadBinding+ WriteBinding+ ReadVis- WriteVis- ConstPar+ WritePar+",
       kDotNetMode},
      {"a multicast event outside .NET (no events there)",
       clClass,
       u"TNotifyEvent",
       rwMethod,
       rwMethod,
       {},
       true,
       scPublished,
       0,
       "ReadField+ WriteField+ Indexed+ IndexEdit- Default+ DefaultStr- Stored+ Storage- DispID- StateField+ "
       "Getter+ Setter+ ReadBinding+ WriteBinding+ ReadVis+ WriteVis+ ConstPar+ WritePar+"},
      {"an automated indexed class property",
       clClass,
       u"Boolean",
       rwMethod,
       rwMethod,
       {prIndex, prStatic},
       false,
       scAutomated,
       0,
       "ReadField+ WriteField+ Indexed+ IndexEdit+ Default+ DefaultStr- Stored- Storage- DispID+ StateField- "
       "Getter+ Setter+ ReadBinding- WriteBinding- ReadVis+ WriteVis+ ConstPar+ WritePar+"},
      {"extract mode",
       clClass,
       u"Integer",
       rwMethod,
       rwMethod,
       {},
       false,
       scPublic,
       1,
       "ReadField- WriteField+ Indexed- IndexEdit- Default+ DefaultStr- Stored+ Storage- DispID- StateField+ "
       "Getter- Setter+ ReadBinding+ WriteBinding+ ReadVis+ WriteVis+ ConstPar+ WritePar+"},
      {"an override without accessors",
       clClass,
       u"Integer",
       rwNone,
       rwNone,
       {prOverride},
       false,
       scPublic,
       0,
       "ReadField+ WriteField+ Indexed+ IndexEdit- Default+ DefaultStr- Stored+ Storage- DispID- StateField- "
       "Getter- Setter- ReadBinding- WriteBinding- ReadVis- WriteVis- ConstPar- WritePar-"},
      {"a record's fields",
       clRecord,
       u"Char",
       rwField,
       rwField,
       {},
       false,
       scPublic,
       0,
       "ReadField+ WriteField+ Indexed- IndexEdit- Default+ DefaultStr- Stored+ Storage- DispID- StateField- "
       "Getter- Setter- ReadBinding- WriteBinding- ReadVis- WriteVis- ConstPar- WritePar-"},
      {"a stored Double",
       clClass,
       u"Double",
       rwField,
       rwField,
       {prStored},
       false,
       scPublished,
       0,
       "ReadField+ WriteField+ Indexed- IndexEdit- Default- DefaultStr- Stored+ Storage+ DispID- StateField- "
       "Getter- Setter- ReadBinding- WriteBinding- ReadVis- WriteVis- ConstPar- WritePar-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Precedes Owner() and LoadItem, as multicast depends on the mode in force when the form
    // loads.
    SetDelphiLanguageMode(c.languageMode);
    TClassItem& owner = Owner(c.owner);
    TPropertyEditInfo& item = NewProperty(owner);
    item.SetDataName(c.type);
    item.SetVisibility(c.visibility);
    for (TPropertyDirective d : c.directives) item.SetDirective(d, true);
    if (item.HasPropertyDirective(prArray)) item.SetArrayStr(u"I: Integer");
    item.SetIsMulticast(c.multicast);
    // Replaces the access kinds and the state field that InitPropertyLinks took from the defaults,
    // so the expected states depend on the row alone.
    Links(item).ReadAccess = c.read;
    Links(item).WriteAccess = c.write;
    Links(item).CreateStateField = false;
    Form().LoadItem(item);
    Form().SetEditMode(c.editMode);
    // Loading must keep the access kinds; the enable rules may disable a radio button without
    // changing the choice the row made.
    EXPECT_EQ(Form().ReadAccess(), c.read);
    EXPECT_EQ(Form().WriteAccess(), c.write);
    EXPECT_EQ(EnabledStates(Form()), c.expected);
    EXPECT_EQ(Form().MulticastBox()->Checked(), c.multicast && c.languageMode == kDotNetMode);
    EXPECT_EQ(Form().OverrideBox()->Checked(), item.HasPropertyDirective(prOverride));
  }
}

// Each rule unchecks or clears what it disables: an array property loses
// its Field access, its state field, its default and its stored specifier.
TEST_F(PropertyEditorTest, CheckingArrayPropertyTurnsFieldAccessIntoMethods) {
  TPropertyEditInfo& item = NewProperty(Owner());
  // Sets up what the array rule has to take away: a stored specifier, a default of 5 and field
  // access on both sides.
  item.SetDirective(prStored, true);
  item.SetStorageStr(u"IsStored");
  item.SetDefaultSpec(dsDefault);
  item.SetDefaultStr(u"5");
  Links(item).ReadAccess = rwField;
  Links(item).WriteAccess = rwField;
  Form().LoadItem(item);
  TQoPropertyEditorForm& f = Form();
  // Field access builds the specifier from F and the property name, method access from Get or Set
  // and the name.
  EXPECT_EQ(U8(f.ReadSpecEdit()->Text()), "FLength");
  EXPECT_EQ(U8(f.StorageEdit()->Text()), "IsStored");
  EXPECT_EQ(U8(f.DefaultStrEdit()->Text()), "5");
  f.ArrayBox()->SetChecked(true);
  EXPECT_EQ(f.ReadAccess(), rwMethod);
  EXPECT_EQ(f.WriteAccess(), rwMethod);
  EXPECT_FALSE(f.ReadRadio(rwField)->Enabled());
  // The empty index list is filled with one parameter, so that the array property is not left
  // without an index.
  EXPECT_EQ(U8(f.ArrayEdit()->Text()), "Index: Integer");
  EXPECT_EQ(U8(f.ReadSpecEdit()->Text()), "GetLength");
  EXPECT_EQ(U8(f.WriteSpecEdit()->Text()), "SetLength");
  EXPECT_FALSE(f.StoredBox()->Checked());
  EXPECT_EQ(U8(f.StorageEdit()->Text()), "");
  // Index 0 is the choice that needs no value, so the 5 goes with it.
  EXPECT_EQ(f.DefaultSpecGroup()->ItemIndex(), 0);
  EXPECT_EQ(U8(f.DefaultStrEdit()->Text()), "");
  // Override clears both accesses; the name follows into the specifiers.
  f.ArrayBox()->SetChecked(false);
  // Unchecking Array does not bring field access back: writing still goes through a method, hence
  // SetWidth and not FWidth.
  f.NameEdit()->SetText(u"Width");
  EXPECT_EQ(U8(f.WriteSpecEdit()->Text()), "SetWidth");
  f.MulticastBox()->SetChecked(true);
  // Multicast renames the reader to add_ plus the property name, relabels the groups for adding
  // and removing, and replaces the type Integer by EventHandler.
  EXPECT_EQ(U8(f.ReadSpecEdit()->Text()), "add_Width");
  EXPECT_EQ(U8(f.ReadAccessGroup()->Caption()), "Add");
  EXPECT_EQ(U8(f.WriteMethodGroup()->Caption()), "Remove Method");
  EXPECT_EQ(U8(f.TypeEdit()->Text()), "EventHandler");
}

// The drop-down lists offer the owner's members that fit: fields and
// functions of the type for reading, fields and procedures taking the value
// (without const) for writing, Boolean fields and functions for storing.
TEST_F(PropertyEditorTest, TheSpecifierListsOfferTheFittingMembers) {
  TClassItem& owner = Owner();
  struct Member {
    TCodeItemKind kind;
    TMethodKind methodKind;
    const char16_t* name;
    const char16_t* type;
    const char16_t* params;
  };
  // Near misses stand next to the fitting members: FName has another type, SizeAt takes a
  // parameter, PutSize takes its value as const and Show takes none. GetSize returns integer in
  // small letters, so types must compare without regard to case.
  const Member members[] = {
      {ckField, mkProcedure, u"FSize", u"Integer", u""},
      {ckField, mkProcedure, u"FName", u"string", u""},
      {ckField, mkProcedure, u"FShown", u"Boolean", u""},
      {ckMethod, mkFunction, u"GetSize", u"integer", u""},
      {ckMethod, mkFunction, u"SizeAt", u"Integer", u"Index: Integer"},
      {ckMethod, mkFunction, u"IsShown", u"Boolean", u""},
      {ckMethod, mkProcedure, u"SetSize", u"", u"Value: Integer"},
      {ckMethod, mkProcedure, u"PutSize", u"", u"const Value: Integer"},
      {ckMethod, mkProcedure, u"Show", u"", u""},
  };
  for (const Member& m : members) {
    TMemberItem* item = nullptr;
    if (m.kind == ckField) {
      item = owner.Add<TFieldItem>();
    } else {
      auto* method = owner.Add<TMethodItem>();
      method->SetMethodKind(m.methodKind);
      method->SetParameters(m.params);
      item = method;
    }
    item->SetName(m.name);
    item->SetDataName(m.type);
  }
  TPropertyEditInfo& item = NewProperty(owner, u"Size");
  Links(item).ReadAccess = rwCustom;
  Links(item).WriteAccess = rwCustom;
  Form().LoadItem(item);
  const auto items = [](TComboBox& combo) {
    std::string text;
    for (int i = 0; i < combo.Items().Count(); ++i) text += (i > 0 ? "," : "") + U8(combo.Items().Get(i));
    return text;
  };
  // Filled by loading alone, unlike the read and write lists, which the test fills by calling
  // their methods.
  EXPECT_EQ(items(*Form().StorageEdit()), "FShown,IsShown");
  Form().FillReadSpecList();
  Form().FillWriteSpecList();
  EXPECT_EQ(items(*Form().ReadSpecEdit()), "FSize,GetSize");
  EXPECT_EQ(items(*Form().WriteSpecEdit()), "FSize,SetSize");
  // An index property reads through functions taking the index only.
  Form().IndexedBox()->SetChecked(true);
  Form().FillReadSpecList();
  // FSize drops out because a field takes no index, GetSize because it has no parameter for it.
  EXPECT_EQ(items(*Form().ReadSpecEdit()), "SizeAt");
  EXPECT_EQ(U8(Form().Caption()), "Edit TRoad property");
  Form().SetEditMode(1);
  EXPECT_EQ(U8(Form().Caption()), "Extract TRoad property");
  // The creational page names the state field only where there is one.
  EXPECT_EQ(U8(Form().CreationalFieldName()), "Size");
  // Extract mode disables Indexed, so edit mode is restored before the index is taken away and the
  // state field checked.
  Form().SetEditMode(0);
  Form().IndexedBox()->SetChecked(false);
  Form().StateFieldBox()->SetChecked(true);
  // With a state field the name gets the F of the field: Size becomes FSize.
  EXPECT_EQ(U8(Form().CreationalFieldName()), "FSize");
}

// ---- the default snippets and the state field ---------------------------------------------------

TEST_F(PropertyEditorTest, ANewDefaultNameMarksTheNameLabel) {
  struct Case {
    const char* name;
    bool marked;
  };
  // A default name with its number, such as NewProperty1, counts as still to be chosen; the label
  // turns bold and gets a hint.
  for (const Case& c : {Case{"NewProperty1", true}, Case{"Width", false}}) {
    SCOPED_TRACE(c.name);
    Form().LoadItem(NewProperty(Owner(), FromUtf8(c.name)));
    auto* label = dynamic_cast<TLabel*>(Form().FindComponent(u"NameLabel"));
    ASSERT_NE(label, nullptr);
    // Comparing with marked checks both ways: Width must have neither the bold style nor the hint
    // left from NewProperty1 on the shared form.
    EXPECT_EQ(label->Font().Style == fsBold, c.marked);
    EXPECT_EQ(label->Hint() == kDuplicateDefaultName, c.marked);
  }
}

TEST_F(PropertyEditorTest, DefaultSnippetsFallBackToNoneWithoutAStateField) {
  struct Case {
    const char* what;
    TRWAccessEx read;
    TRWAccessEx write;
    bool stateField;
    const char* getter;
    const char* setter;
  };
  // The default snippets need a field to work on: either the state field or, for the setter, the
  // field the property reads. In the last row the reader is custom and no state field exists, so
  // the setter gets no snippet.
  const Case cases[] = {
      {"methods without a state field", rwMethod, rwMethod, false, "", ""},
      {"methods with a state field", rwMethod, rwMethod, true, "Read Code", "Write Code"},
      {"a field read, a method write", rwField, rwMethod, false, "", "Write Code"},
      {"a custom read, a method write", rwCustom, rwMethod, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPropertyEditInfo& item = NewProperty(Owner());
    Links(item).ReadAccess = c.read;
    Links(item).WriteAccess = c.write;
    Links(item).CreateStateField = c.stateField;
    // Empty names make loading choose the default snippet, which is what the row tests.
    Links(item).GetterSnippet.clear();
    Links(item).SetterSnippet.clear();
    Form().LoadItem(item);
    EXPECT_EQ(U8(Form().GetterCombo()->SnippetName()), c.getter);
    EXPECT_EQ(U8(Form().SetterCombo()->SnippetName()), c.setter);
  }
  // Unchecking the state field takes the snippets that use it away.
  TPropertyEditInfo& item = NewProperty(Owner(), u"Width");
  Links(item).ReadAccess = rwMethod;
  Links(item).WriteAccess = rwMethod;
  Links(item).CreateStateField = true;
  Form().LoadItem(item);
  ASSERT_EQ(U8(Form().GetterCombo()->SnippetName()), "Read Code");
  // Read Code would refer to a field that is no longer to be created, so both boxes fall back to
  // none.
  Form().StateFieldBox()->SetChecked(false);
  EXPECT_EQ(U8(Form().GetterCombo()->SnippetName()), "");
  EXPECT_EQ(U8(Form().SetterCombo()->SnippetName()), "");
  EXPECT_TRUE(TQoPropertyEditorForm::SnippetRefersToField(kPropertyGetterSnippets, u"Read Code"));
  // No snippet and an unknown one both count as not using the field, without an error.
  EXPECT_FALSE(TQoPropertyEditorForm::SnippetRefersToField(kPropertyGetterSnippets, u""));
  EXPECT_FALSE(TQoPropertyEditorForm::SnippetRefersToField(kPropertyGetterSnippets, u"No Such Snippet"));
}

// ---- OK: the checks and the confirmations --------------------------------------------------------

TEST_F(PropertyEditorTest, EachOkCheckKeepsTheDialogOpenWithItsMessage) {
  struct Case {
    const char* what;
    const char16_t* steps;  // before OK
    const char* message;
    TDelphiLanguageMode languageMode = kDefaultDelphiLanguageMode;
  };
  // Two rows look alike but differ: a plain property is refused when both accesses are none, a
  // multicast event as soon as one is. The default row chooses the default option and then empties
  // its value; 1st, a-b and Is. are malformed texts.
  const Case cases[] = {
      {"write parameter", u"type WriteParEdit 1st\n", "1st is not a valid write method parameter"},
      {"index", u"click IndexedBox\ntype IndexEdit a-b\n", "a-b is not a valid index specifier"},
      {"storage", u"click StoredBox\ntype StorageEdit Is.\n", "Is. is not a valid storage specifier"},
      {"default", u"choose DefaultSpecGroup default\nfocus DefaultStrEdit\nkey Ctrl+A BkSp\n",
       "undefined default specifier"},
      {"no access", u"click ReadNoneRadio\nclick WriteNoneRadio\n",
       "Property without read or write specifier is not allowed"},
      {"multicast", u"click MulticastBox\nclick WriteNoneRadio\n",
       "Multicast Event without add or remove specifier is not allowed", kDotNetMode},
      {"void", u"focus TypeEdit\nkey Ctrl+A BkSp\n", "Void properties are not allowed"},
      {"name", u"type NameEdit 1st\n", "\"1st\" is not a valid identifier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDelphiLanguageMode(c.languageMode);
    TPropertyEditInfo& item = NewProperty(Owner());
    // Methods on both sides enable the boxes the steps use, among them IndexedBox and
    // WriteParEdit.
    Links(item).ReadAccess = rwMethod;
    Links(item).WriteAccess = rwMethod;
    // CancelBtn can be clicked only while the dialog is open, so a complete run proves that OK did
    // not close it.
    const String script = String(c.steps) + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\nclick CancelBtn\n";
    EXPECT_FALSE(Run(item, script));
    EXPECT_NE(Shown().find(c.message), std::string::npos) << Shown();
    // Holds for the name row too: 1st was typed into the box but must not reach the item.
    EXPECT_EQ(U8(item.Name()), "Length");
  }
}

TEST_F(PropertyEditorTest, TheConfirmationsOfOkTakeOnlyOkAsYes) {
  struct Case {
    const char* what;
    bool existingGetter;
    int editMode;
    const char16_t* steps;
    const char* question;
  };
  // Rows are built to raise one question each. Read Code refers to the state field, so the first
  // row also checks StateFieldBox to keep the second row's question away; the second row leaves it
  // unchecked to provoke it. The last row makes the write method public on a private property.
  const Case cases[] = {
      {"existing read method", true, 0, u"choose GetterCombo Read Code\nclick StateFieldBox\n",
       "Existing Property Read Code\r\nwill be replaced by selected code snippets.\r\nContinue?"},
      {"state field missing", false, 0, u"choose GetterCombo Read Code\n",
       "Access code refers to state field although no state field is created.\rAccept anyway?"},
      {"abstract in extract mode", false, 1, u"choose ReadBindingCombo Abstract\n",
       "Abstract read access method cannot contain extracted code. Continue anyway?"},
      {"access more visible", false, 0, u"choose VisibilitySelector private\nchoose WriteVisibilityCombo public\n",
       "Access method visibility (public) less restricted\r\nthan property visibility (private). Accept anyway?"},
  };
  for (const Case& c : cases) {
    for (const char* answer : {"Cancel", "OK"}) {
      SCOPED_TRACE(std::string(c.what) + " " + answer);
      TClassItem& owner = Owner();
      if (c.existingGetter) {
        auto* getter = owner.Add<TMethodItem>();
        // GetLength is the name the dialog derives for the read method of Length, so this member
        // is the one to be replaced.
        getter->SetName(u"GetLength");
        getter->SetMethodKind(mkFunction);
        getter->SetDataName(u"Integer");
      }
      TPropertyEditInfo& item = NewProperty(owner);
      Links(item).ReadAccess = rwMethod;
      Links(item).WriteAccess = rwMethod;
      // Off at the start, so the click on StateFieldBox in the first row turns it on.
      Links(item).CreateStateField = false;
      Form().LoadItem(item);
      Form().SetEditMode(c.editMode);
      String script = String(c.steps) + u"click OKBtn\nanswer " + FromUtf8(answer) + u"\n";
      const bool cancelled = std::string(answer) == "Cancel";
      // Answering Cancel returns to the open dialog, which then has to be closed by its own
      // button.
      if (cancelled) script += u"click CancelBtn\n";
      EXPECT_EQ(RunLoaded(script), !cancelled);
      EXPECT_NE(Shown().find(c.question), std::string::npos) << Shown();
      // Cancel shows nothing more than the question.
      if (cancelled) {
        EXPECT_EQ(shown_.size(), 1u) << Shown();
      }
    }
  }
}

// ---- storing ------------------------------------------------------------------------------------------

TEST_F(PropertyEditorTest, OkStoresTheItemAndTheEditLinks) {
  TClassItem& owner = Owner();
  auto* flag = owner.Add<TFieldItem>();
  flag->SetName(u"FVisible");
  flag->SetDataName(u"Boolean");
  TPropertyEditInfo& item = NewProperty(owner);
  // The typed name loses its blanks, inside as well as around, which leaves MaxSpeed, and the
  // specifiers follow it as FMaxSpeed and SetMaxSpeed.
  ASSERT_TRUE(Run(item,
                  u"type NameEdit \\s Max Speed \\s\n"
                  u"type TypeEdit Word\n"
                  u"click ReadFieldRadio\n"
                  u"click WriteMethodRadio\n"
                  u"choose WriteBindingCombo Virtual\n"
                  u"click ConstParBox\n"
                  u"type WriteParEdit NewSpeed\n"
                  u"choose DefaultSpecGroup default\n"
                  u"type DefaultStrEdit 30\n"
                  u"click StoredBox\n"
                  u"choose StorageEdit FVisible\n"
                  u"click OKBtn\n"));
  EXPECT_EQ(U8(item.Name()), "MaxSpeed");
  EXPECT_EQ(U8(item.GetDataName()), "Word");
  EXPECT_EQ(U8(item.ReadSpec()), "FMaxSpeed");
  EXPECT_EQ(U8(item.WriteSpec()), "SetMaxSpeed");
  EXPECT_EQ(item.DefaultSpec(), dsDefault);
  EXPECT_EQ(U8(item.DefaultStr()), "30");
  EXPECT_TRUE(item.HasPropertyDirective(prStored));
  EXPECT_EQ(U8(item.StorageStr()), "FVisible");
  EXPECT_EQ(item.Visibility(), scPublic);
  const TPascalPropertyEditLinks& links = Links(item);
  EXPECT_EQ(links.ReadAccess, rwField);
  EXPECT_EQ(links.WriteAccess, rwMethod);
  EXPECT_FALSE(links.CreateStateField);
  // The script clicked the box once, so the result is the opposite of the preference it was loaded
  // from.
  EXPECT_EQ(links.ConstWriteParam, !LanguagePreferences(TSourceLanguageKind::lanPascal).PropConstWriteParam());
  EXPECT_EQ(U8(links.WriteParamName), "NewSpeed");
  EXPECT_EQ(links.WriteBinding, bkVirtual);
  EXPECT_EQ(links.ReadBinding, bkStatic);
  // A virtual write method leaves the private section for protected.
  EXPECT_EQ(links.WriteMethodVisibility, scProtected);
  // Reading a field gives the setter its default snippet; a field read has no getter to fill.
  EXPECT_EQ(U8(links.SetterSnippet), "Write Code");
  EXPECT_EQ(U8(links.GetterSnippet), "");
  // The history combos keep what OK took.
  ASSERT_FALSE(ComboHistory(kPropWriteParamHistoryKey).empty());
  EXPECT_EQ(U8(ComboHistory(kPropWriteParamHistoryKey).front()), "NewSpeed");
  ASSERT_FALSE(ComboHistory(kPropDefaultSpecHistoryKey).empty());
  EXPECT_EQ(U8(ComboHistory(kPropDefaultSpecHistoryKey).front()), "30");

  // Cancel leaves item and links as they were.
  TPropertyEditInfo& other = NewProperty(owner, u"Height");
  EXPECT_FALSE(Run(other, u"type NameEdit Depth\nclick ReadMethodRadio\nclick CancelBtn\n"));
  EXPECT_EQ(U8(other.Name()), "Height");
  // Compared with the preference because InitPropertyLinks set the access from it when the
  // property was made.
  EXPECT_EQ(Links(other).ReadAccess, LanguagePreferences(TSourceLanguageKind::lanPascal).DefaultReadAccess());
}

// An existing property's resolved links take the access kinds back.
TEST_F(PropertyEditorTest, AnExistingPropertysLinksTakeTheNewAccess) {
  TClassItem& owner = Owner();
  auto* field = owner.Add<TFieldItem>();
  field->SetName(u"FLength");
  field->SetDataName(u"Integer");
  auto* setter = owner.Add<TMethodItem>();
  setter->SetName(u"SetLength");
  setter->SetMethodKind(mkProcedure);
  setter->SetParameters(u"const Value: Integer");
  // A plain property, not a TPropertyEditInfo: nothing here states the access kinds, so the form
  // gets them from the members that FLength and SetLength name.
  auto* item = owner.Add<TPropertyItem>();
  item->SetName(u"Length");
  item->SetDataName(u"Integer");
  item->SetVisibility(scPublic);
  item->SetReadSpec(u"FLength");
  item->SetWriteSpec(u"SetLength");
  Form().LoadItem(*item);
  EXPECT_EQ(Form().ReadAccess(), rwField);
  EXPECT_EQ(Form().WriteAccess(), rwMethod);
  EXPECT_TRUE(Form().WriteMethodExists());
  // The setter exists already, so its code would be replaced and the label says so; the Const box
  // shows what the setter's parameter list has.
  EXPECT_EQ(U8(Form().WriteCodeLbl()->Caption()), "Replace Write Code");
  EXPECT_TRUE(Form().ConstParBox()->Checked());
  // RunLoaded keeps the form as checked above. Choosing field access derives the new specifier
  // from the property name, F plus Length, which here is the field already read.
  EXPECT_TRUE(RunLoaded(u"click WriteFieldRadio\nclick OKBtn\n"));
  EXPECT_EQ(U8(item->WriteSpec()), "FLength");
  auto* links = dynamic_cast<TPascalPropertyLinks*>(item->Links());
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->WriteKind, rwField);
  EXPECT_EQ(links->ReadKind, rwField);
}

// ---- presets ----------------------------------------------------------------------------------------------

TEST_F(PropertyEditorTest, PresetsApplyOnlyWhatTheControlsAllow) {
  struct Case {
    const char* what;
    TClassKind owner;
    bool array;
    std::vector<std::pair<const char16_t*, const char16_t*>> preset;
    TRWAccessEx read;
    TBindingKind readBinding;
    TVisibility visibility;
  };
  // A preset value is dropped when the control cannot take it: field reading on an array,
  // published on a record, message as a binding, or a word that is not known. The rest of the
  // preset still applies, so maybe is skipped while protected is set. Words match without regard
  // to case, as Method shows.
  const Case cases[] = {
      {"a field read on an array", clClass, true, {{u"read", u"field"}}, rwMethod, bkStatic, scPublic},
      {"a method read",
       clClass,
       false,
       {{u"read", u"Method"}, {u"read-binding", u"virtual"}},
       rwMethod,
       bkVirtual,
       scPublic},
      {"published on a record", clRecord, false, {{u"visibility", u"published"}}, rwField, bkStatic, scPublic},
      {"an unknown access word",
       clClass,
       false,
       {{u"read", u"maybe"}, {u"visibility", u"protected"}},
       rwField,
       bkStatic,
       scProtected},
      {"a message binding",
       clClass,
       false,
       {{u"read", u"method"}, {u"read-binding", u"message"}},
       rwMethod,
       bkStatic,
       scPublic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPropertyEditInfo& item = NewProperty(Owner(c.owner));
    item.SetDirective(prArray, c.array);
    // An array cannot read a field, so its row starts from a method; the others start from a field
    // to make a change visible.
    Links(item).ReadAccess = c.array ? rwMethod : rwField;
    Links(item).WriteAccess = rwField;
    Form().LoadItem(item);
    TDictionary preset;
    for (const auto& [key, value] : c.preset) preset.Add(key, value);
    Form().ApplyPresetValues(preset);
    EXPECT_EQ(Form().ReadAccess(), c.read);
    EXPECT_EQ(Form().ReadBinding(), c.readBinding);
    EXPECT_EQ(Form().VisibilitySelector()->GetVisibility(), c.visibility);
  }
}

TEST_F(PropertyEditorTest, AStoredPresetAppliesBackWithAbstractAsVirtual) {
  TPropertyEditInfo& item = NewProperty(Owner());
  Links(item).ReadAccess = rwMethod;
  Links(item).WriteAccess = rwNone;
  Links(item).CreateStateField = true;
  Form().LoadItem(item);
  // StorePresetValues writes this as virtual, as the expected text shows.
  Form().ReadBindingCombo()->SetItemIndex(IndexOfBinding(bkAbstract));
  Form().ReadVisibilityCombo()->SetVisibility(scProtected);
  Form().ArrayBox()->SetChecked(false);
  TDictionary stored;
  Form().StorePresetValues(stored);
  std::string text;
  // Keys come in the order they were stored, so the text below also fixes that order.
  for (int i = 0; i < stored.Count(); ++i)
    text += U8(stored.GetName(i)) + "=" + U8(stored.GetValue(stored.GetName(i))) + ";";
  // With write=none no write-code, write-binding or write-visibility follows, and the property's
  // name is not stored at all.
  EXPECT_EQ(text,
            "visibility=public;typename=Integer;read=method;write=none;field=True;isArray=False;read-code=Read Code;"
            "read-binding=virtual;read-visibility=protected;");

  // Applied to a fresh property, the preset gives Virtual, not Abstract.
  TPropertyEditInfo& next = NewProperty(Owner(), u"Width");
  // Fields on both sides, so that each access value checked below had to come from the preset.
  Links(next).ReadAccess = rwField;
  Links(next).WriteAccess = rwField;
  Form().LoadItem(next);
  Form().ApplyPresetValues(stored);
  EXPECT_EQ(Form().ReadAccess(), rwMethod);
  EXPECT_EQ(Form().WriteAccess(), rwNone);
  EXPECT_EQ(Form().ReadBinding(), bkVirtual);
  EXPECT_TRUE(Form().StateFieldBox()->Checked());
  EXPECT_EQ(U8(Form().GetterCombo()->SnippetName()), "Read Code");
  // The preset carries no name, so the fresh property keeps its own.
  EXPECT_EQ(U8(Form().NameEdit()->Text()), "Width");
}

// The Presets button: a preset created from one property is offered to the
// next and applied to it; the file gets a target of the property dialog.
TEST_F(PropertyEditorTest, ThePresetsButtonCreatesAndAppliesAPreset) {
  TPropertyEditInfo& first = NewProperty(Owner());
  // The popup step answers the menu that PresetsBtn opens; the description is then typed and
  // confirmed in a dialog of its own, whose button is OK, while OKBtn closes the property dialog.
  ASSERT_TRUE(Run(first,
                  u"click ReadMethodRadio\n"
                  u"click WriteNoneRadio\n"
                  u"type TypeEdit Cardinal\n"
                  u"click PresetsBtn\n"
                  u"popup Create preset...\n"
                  u"type Value Read-only count\n"
                  u"click OK\n"
                  u"click OKBtn\n"));
  const std::string file = test::ReadBytes(ToUtf8(DialogPresetsFileName()));
  EXPECT_NE(file.find("<preset-target type=\"property-dialog\" language=\"pascal\">"), std::string::npos) << file;
  EXPECT_NE(file.find("description=\"Read-only count\" visibility=\"public\" typename=\"Cardinal\" read=\"method\" "
                      "write=\"none\""),
            std::string::npos)
      << file;
  // A stored name would be forced on the next property; without one, Count keeps its own.
  EXPECT_EQ(file.find(" name="), std::string::npos) << file;

  TPropertyEditInfo& next = NewProperty(Owner(), u"Count");
  ASSERT_TRUE(Run(next, u"click PresetsBtn\npopup Read-only count\nclick OKBtn\n"));
  EXPECT_EQ(U8(next.Name()), "Count");
  EXPECT_EQ(U8(next.GetDataName()), "Cardinal");
  // The preset says method, not which one, so the specifier is derived anew from Count.
  EXPECT_EQ(U8(next.ReadSpec()), "GetCount");
  EXPECT_EQ(U8(next.WriteSpec()), "");
  EXPECT_EQ(Links(next).ReadAccess, rwMethod);
  EXPECT_EQ(Links(next).WriteAccess, rwNone);
}

}  // namespace
}  // namespace qor

// The code snippet stores: the registered defaults, the file (saved,
// reloaded and merged without duplicates, judged by xmllint), the merge
// rules, a damaged file, the change event, the combo binding and the
// background snippets.
#include "wizards/snippets/CodeSnippets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/wizards/StoreTestSupport.h"
#include "wizards/snippets/QorCodeSnippets.h"

namespace qor {
namespace {

std::string N(StringView s) { return ToUtf8(s); }

// The language kinds as StoreFor takes them. As the tests below show, 0 also leads to the Pascal
// store and 3 raises an error.
constexpr std::uint8_t kPascal = 1;
constexpr std::uint8_t kCSharp = 2;

// ---- editors and combos of the test -----------------------------------------------------

// What the scripted editors do with the object they edit; they answer its
// result (accepted or not).
std::function<bool(TEditable&)> g_editScript;
// Counts each run of an editor, even when no script is set.
int g_editCount = 0;

class ScriptedEditor : public TQoEditor {
 public:
  using TQoEditor::TQoEditor;
  // Without a script the editor answers false, as if the user had cancelled, so a test that
  // forgets to set one sees no change.
  bool Execute() override {
    ++g_editCount;
    return g_editScript ? g_editScript(Editable()) : false;
  }
};
// Both classes build the same ScriptedEditor and differ in the editor id. One script therefore
// serves the snippet editor and the type editor, and has to know from the test which kind of
// object it is given.
constexpr TQoEditorClass kSnippetEditor{u"TestSnippetEditor", kCodeSnippetEditorId, &ConstructEditor<ScriptedEditor>};
constexpr TQoEditorClass kTypeEditor{u"TestTypeEditor", kCodeSnippetTypeEditorId, &ConstructEditor<ScriptedEditor>};

// A combo box as the widgets have it: setting the index from code fires the
// change event as a user's pick does.
class FakeCombo : public TSnippetCombo {
 public:
  // Leaves index_ alone, so whoever refills the combo has to set the index as well. Selected()
  // reads with at() and throws if the index lies behind the end of a shorter list.
  void SetItems(const std::vector<String>& items) override { items_ = items; }
  int ItemCount() const override { return static_cast<int>(items_.size()); }
  String Item(int index) const override { return items_.at(static_cast<size_t>(index)); }
  int ItemIndex() const override { return index_; }
  // The index is stored before the event fires, so the handler sees the new choice. The handler
  // may set the index again from inside the event; the inner call then decides what stays
  // selected.
  void SetItemIndex(int index) override {
    index_ = index;
    if (OnChange) OnChange();
  }
  void SetDropDownList(int count) override { dropDownCount_ = count; }

  // The user picks the item of that text.
  void Pick(StringView text) {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] == text) {
        SetItemIndex(static_cast<int>(i));
        // Must leave the loop at once: the change event may have refilled items_, and going on
        // could pick a second item.
        return;
      }
    }
    ADD_FAILURE() << "no item " << N(text);
  }
  String Selected() const { return index_ >= 0 ? items_.at(static_cast<size_t>(index_)) : String(); }
  const std::vector<String>& Items() const { return items_; }
  int dropDownCount_ = 0;

 private:
  std::vector<String> items_;
  int index_ = -1;
};

using test::HaveXmllint;
using test::WellFormed;

// "name|state|code" per snippet of the type, the code with its line breaks
// and tabs visible.
std::vector<std::string> Snippets(const TCodeSnippetType& type) {
  std::vector<std::string> out;
  for (int i = 0; i < type.SnippetCount(); ++i) {
    const TCodeSnippet* s = type.Snippet(i);
    // The code goes through Visible, so a line break in a snippet reads as \r\n in the expected
    // text and a lone carriage return as \r.
    out.push_back(N(s->Name()) + "|" + N(CodeSnippetStateName(s->State())) + "|" + test::Visible(s->Code()));
  }
  return out;
}

// The frame of a Pascal snippet file; the tests differ in the types they put between the root
// tags.
std::string SnippetFile(const std::string& types) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE Qo-code-snippets>\n<code-snippets language=\"Pascal\">\n" + types +
         "</code-snippets>\n";
}

// A fresh home (so the per-user data folder is new), the global stores with
// the registered defaults, the scripted editors and a record of the boxes.
class CodeSnippetsTest : public testing::Test {
 protected:
  // The folder checks and the reported files are remembered beyond one test, so they are cleared
  // for the new home. The factory must exist before the two editors can be registered with it. The
  // handler records the text of each box and gives the silent answer, so no test waits for a user.
  CodeSnippetsTest()
      : questions_([this](TDialogRequest& request) {
          shown_.push_back(request.text);
          return SilentAnswer(request);
        }) {
    ClearCheckedFolders();
    ForgetReportedStoreFiles();
    InitEditorFactory();
    TEditorFactory::Instance()->RegisterEditors({&kSnippetEditor, &kTypeEditor});
    g_editScript = nullptr;
    g_editCount = 0;
    Restart();
  }
  // Taken down in reverse: the stores go first, then the editors while the factory still exists,
  // then the factory. The script is cleared because it may refer to locals of the finished test.
  ~CodeSnippetsTest() override {
    DoneCodeSnippets();
    TEditorFactory::Instance()->UnregisterEditors({&kSnippetEditor, &kTypeEditor});
    DoneEditorFactory();
    g_editScript = nullptr;
    ClearCheckedFolders();
  }

  // As a new session: fresh stores with the defaults, not loaded.
  void Restart() {
    // Runs also from the constructor, when there may be no stores yet. Pointers to types and
    // snippets from before this call are invalid afterwards, so tests must fetch them again.
    // Nothing is read from the file until a test loads it.
    DoneCodeSnippets();
    InitCodeSnippets();
    InitQorCodeSnippets();
  }
  TCodeSnippetStore& Pascal() { return CodeSnippetStores()->StoreFor(kPascal); }
  // Looks the type up on each call, so it stays right after a Restart. It needs the registered
  // defaults, as the result is used without a check for null.
  TCodeSnippetType& Getter() { return *Pascal().FindSnippetType(kPropertyGetterSnippets); }

  test::HomeScope home_;
  std::vector<String> shown_;
  QuestionHandlerScope questions_;
};

// ---- defaults ----------------------------------------------------------------------------

TEST_F(CodeSnippetsTest, RegisteredDefaults) {
  struct Case {
    std::uint8_t language;
    const Char* type;
    std::vector<String> macros;
    std::vector<std::string> snippets;
  };
  const std::vector<String> csProperty = {u"Classname", u"TrimmedClassName", u"PropertyName", u"FieldName",
                                          u"PropertyType"};
  // Pascal has the five macros of C# and three more, since a Pascal property can name its accessor
  // methods and the parameter of its setter.
  std::vector<String> pasProperty = csProperty;
  for (const Char* m : {u"GetterName", u"SetterName", u"WriteParam"}) pasProperty.push_back(m);
  const std::vector<String> method = {u"Classname",  u"TrimmedClassName",    u"MemberName",       u"CallParams",
                                      u"ReturnType", u"CallInheritedMethod", u"DefaultMethodBody"};
  const std::vector<std::string> methodSnippets = {"Default method body|predefined|<!DefaultMethodBody!>",
                                                   "Call inherited / base method|predefined|<!CallInheritedMethod!>"};
  const std::vector<Case> cases = {
      {kCSharp, kPropertyGetterSnippets, csProperty, {"Read Code|predefined|return <!FieldName!>;"}},
      {kCSharp,
       kPropertySetterSnippets,
       csProperty,
       {"Write Code|predefined|<!FieldName!> = value;",
        "Ext. Write Code|predefined|if (<!FieldName!> != value) {\\r\\t<!FieldName!> = value;\\r}"}},
      {kCSharp, kMethodImplementationSnippets, method, methodSnippets},
      {kPascal, kPropertyGetterSnippets, pasProperty, {"Read Code|predefined|Result := <!FieldName!>;"}},
      {kPascal,
       kPropertySetterSnippets,
       pasProperty,
       {"Write Code|predefined|<!FieldName!> := <!WriteParam!>;",
        "Ext. Write Code|predefined|if <!FieldName!> <> <!WriteParam!> then\\rbegin\\r\\t<!FieldName!> := "
        "<!WriteParam!>;\\rend;"}},
      {kPascal, kMethodImplementationSnippets, method, methodSnippets},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(N(c.type));
    const TCodeSnippetType* type = CodeSnippetStores()->StoreFor(c.language).FindSnippetType(c.type);
    // ASSERT and not EXPECT, because the lines below use the pointer.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Language(), c.language);
    EXPECT_EQ(type->MacroNames(), c.macros);
    EXPECT_EQ(Snippets(*type), c.snippets);
    EXPECT_EQ(type->Snippet(0)->MacroNames(), c.macros);
    EXPECT_EQ(N(type->Snippet(0)->TypeName()), N(c.type));
  }
  EXPECT_EQ(Pascal().SnippetTypeCount(), 3);
  EXPECT_EQ(&CodeSnippetStores()->StoreFor(0), &Pascal());  // an undefined kind counts as Pascal
  EXPECT_THROW(CodeSnippetStores()->StoreFor(3), EQoToolsException);
  // Registering again changes nothing.
  RegisterDefaultSnippetTypes(*CodeSnippetStores());
  EXPECT_EQ(Getter().SnippetCount(), 1);

  String code;
  // The names of types and snippets are found in any mix of upper and lower case.
  Pascal().GetSnippetCode(u"PROPERTY-GETTER", u"read code", code);
  EXPECT_EQ(N(code), "Result := <!FieldName!>;");
  try {
    // An unknown snippet is an error that names both the type and the snippet; an unknown type in
    // GetSnippetNames below just gives an empty list.
    Pascal().GetSnippetCode(kPropertyGetterSnippets, u"Missing", code);
    ADD_FAILURE() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(N(e.Message()), "Code snippet property-getter :: Missing not found");
  }
  TStringList names;
  // An entry from before the call must disappear: the list is replaced and not extended.
  names.Add(u"stale");
  Pascal().GetSnippetNames(kPropertySetterSnippets, names);
  EXPECT_EQ(names.ToVector(), (std::vector<String>{u"Write Code", u"Ext. Write Code"}));
  Pascal().GetSnippetNames(u"no such type", names);
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(N(Pascal().FileName()), N(UserDataDir()) + "PascalCodeSnippets.xml");
  EXPECT_EQ(N(CodeSnippetStores()->StoreFor(kCSharp).FileName()), N(UserDataDir()) + "CSharpCodeSnippets.xml");
}

// ---- the file --------------------------------------------------------------------------------

TEST_F(CodeSnippetsTest, AUsersSnippetIsSavedReloadedAndMergedWithoutDuplicates) {
  // The two cancelled operations come first, while the store is unmodified, so that Modified() can
  // prove that neither left a trace.
  g_editScript = [](TEditable&) { return false; };
  EXPECT_FALSE(Getter().EditSnippet(*Getter().Snippet(0)));  // cancelled: no change of the type
  EXPECT_EQ(Getter().AddNew(), nullptr);
  EXPECT_FALSE(Pascal().Modified());
  // The code holds what the file has to escape: a line break, quotes, a backslash, "<", "&" and a
  // tab. It is added to the code the new snippet starts with, which is empty, as the comparison
  // below shows. The cast to a reference throws if the editor is given something other than a
  // snippet.
  g_editScript = [](TEditable& e) {
    auto& s = dynamic_cast<TCodeSnippet&>(e);
    s.ValidateName(u"Mine");
    s.SetName(u"Mine");
    s.SetCode(s.Code() + u"x := 1;\r\ny := \"a\\b\" < 2 & 3;\tz");
    return true;
  };
  ASSERT_NE(Getter().AddNew(), nullptr);
  TCodeSnippet* read = Getter().FindSnippet(u"Read Code");
  read->SetCode(u"Result := F<!FieldName!>;");
  // Turns the predefined snippet into an override, so that its changed code counts as the user's
  // and survives the merge with the defaults at the next start.
  read->SetOverride(true);
  g_editScript = [](TEditable&) { return true; };
  EXPECT_TRUE(Getter().EditSnippet(*read));  // the editor accepts: a change of the type
  EXPECT_TRUE(Pascal().Modified());
  const std::vector<std::string> edited = Snippets(Getter());
  EXPECT_EQ(edited, (std::vector<std::string>{"Read Code|override|Result := F<!FieldName!>;",
                                              "Mine|custom|x := 1;\\r\\ny := \"a\\b\" < 2 & 3;\\tz"}));
  // Saving clears the modified mark, which the next line checks.
  CodeSnippetStores()->SaveAll();
  EXPECT_FALSE(Pascal().Modified());
  const String path = Pascal().FileName();
  const std::string saved = test::ReadBytes(N(path));
  // xmllint may be absent on the machine; the searches in the saved text below do not depend on
  // it.
  if (HaveXmllint()) {
    EXPECT_TRUE(WellFormed(path));
  }
  // A line break is written as \N and a backslash is doubled, so that a real backslash followed by
  // N cannot be read as a break. The XML escapes come on top: quotes become &quot; and the tab
  // &#x9;, which keeps a parser from turning it into a blank.
  EXPECT_NE(saved.find("<code-snippet name=\"Mine\" code=\"x := 1;\\Ny := &quot;a\\\\b&quot; &lt; 2 &amp; 3;&#x9;z\""
                       " state=\"custom\"/>"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<code-snippets language=\"Pascal\">"), std::string::npos);
  // Predefined snippets are written too, with their state. That keeps their place in the list,
  // although their code comes from the registration at the next start.
  EXPECT_NE(saved.find("<code-snippet name=\"Write Code\" code=\"&lt;!FieldName!&gt; := &lt;!WriteParam!&gt;;\""
                       " state=\"predefined\"/>"),
            std::string::npos);
  // The C# store has types too and writes its own file.
  EXPECT_TRUE(FileExists(CodeSnippetStores()->StoreFor(kCSharp).FileName()));

  // The next session: the registered defaults, merged with the file.
  Restart();
  CodeSnippetStores()->LoadAll();
  // The override has replaced the default text, and Mine follows it, just as before the restart.
  EXPECT_EQ(Snippets(Getter()), edited);
  EXPECT_FALSE(Pascal().Modified());
  // Loading again adds nothing twice.
  Pascal().LoadFromFile(path);
  EXPECT_EQ(Snippets(Getter()), edited);
  EXPECT_EQ(Getter().SnippetCount(), 2);
  Pascal().Save();
  // Saving what was loaded gives the same bytes, so a file does not change from session to session
  // without an edit.
  EXPECT_EQ(test::ReadBytes(N(path)), saved);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(CodeSnippetsTest, MergeRules) {
  const String path = Pascal().FileName();
  // The type is found although its name is in capitals. The second "mine" does not change the
  // custom snippet's code or state, only its place. An unknown state such as "whatever" leaves the
  // predefined code alone, and "OVERRIDE" counts in any case. "gone" and "gone2" match no
  // registered snippet and are dropped, and the unknown element after the type is passed over
  // without a message.
  test::WriteBytes(N(path),
                   SnippetFile("<snippet-type name=\"PROPERTY-SETTER\">\n"
                               "  <code-snippet name=\"mine\" code=\"a\\Nb\" state=\"custom\"/>\n"
                               "  <code-snippet name=\"write code\" code=\"custom?\" state=\"custom\"/>\n"
                               "  <code-snippet name=\"Ext. Write Code\" code=\"\" state=\"whatever\"/>\n"
                               "  <code-snippet name=\"mine\" code=\"override of custom\" state=\"override\"/>\n"
                               "  <code-snippet name=\"Write Code\" code=\"W\\\\\" state=\"OVERRIDE\"/>\n"
                               "  <code-snippet name=\"gone\" code=\"x\" state=\"override\"/>\n"
                               "  <code-snippet name=\"gone2\" code=\"x\" state=\"predefined\"/>\n"
                               "</snippet-type>\n"
                               "<other/>\n"));
  Pascal().LoadIfPresent();
  // Positions in the file: mine 3 (its last entry), Ext. Write Code 2,
  // Write Code 4; the custom "write code" entry is ignored.
  EXPECT_EQ(Snippets(*Pascal().FindSnippetType(kPropertySetterSnippets)),
            (std::vector<std::string>{
                "Ext. Write Code|predefined|if <!FieldName!> <> <!WriteParam!> then\\rbegin\\r\\t<!FieldName!> := "
                "<!WriteParam!>;\\rend;",
                "mine|custom|a\\r\\nb", "Write Code|override|W\\"}));
  // A type that the file does not mention keeps its defaults.
  EXPECT_EQ(Snippets(Getter()), std::vector<std::string>{"Read Code|predefined|Result := <!FieldName!>;"});
  EXPECT_TRUE(shown_.empty());
}

// A type that no part of the add-in registered (yet) is written back as it
// was read, and merged when it registers.
TEST_F(CodeSnippetsTest, EntriesOfAnUnregisteredTypeAreKept) {
  const String path = Pascal().FileName();
  test::WriteBytes(N(path), SnippetFile("<snippet-type name=\"try-finally-wizard\">\n"
                                        "  <code-snippet name=\"cleanup\" code=\"FreeAndNil(x);\" state=\"custom\"/>\n"
                                        "</snippet-type>\n"));
  Pascal().LoadIfPresent();
  // The kept entries do not make the type known: it has to be registered before it can be used.
  EXPECT_FALSE(Pascal().HasSnippetType(u"try-finally-wizard"));
  Pascal().Save();
  const std::string saved = test::ReadBytes(N(path));
  // The entry comes back with the tabs and line breaks of the store's own format, while name, code
  // and state are unchanged.
  EXPECT_NE(saved.find("<snippet-type name=\"try-finally-wizard\">\r\n\t\t<code-snippet name=\"cleanup\""
                       " code=\"FreeAndNil(x);\" state=\"custom\"/>\r\n\t</snippet-type>\r\n</code-snippets>"),
            std::string::npos)
      << saved;
  if (HaveXmllint()) {
    EXPECT_TRUE(WellFormed(path));
  }

  // There is no load between the save and this call, so the snippet can only come from the entries
  // the store has kept.
  TCodeSnippetType* wizard = Pascal().AddSnippetType(u"try-finally-wizard");
  EXPECT_EQ(Snippets(*wizard), std::vector<std::string>{"cleanup|custom|FreeAndNil(x);"});
  Pascal().Save();
  const std::string again = test::ReadBytes(N(path));
  EXPECT_EQ(again.find("try-finally-wizard"), again.rfind("try-finally-wizard"));  // written once
}

TEST_F(CodeSnippetsTest, AStoreWithoutTypesNeitherReadsNorWrites) {
  // Stores of the test's own, apart from the global ones and without the registered defaults. They
  // use the same file in the user's data folder.
  TCodeSnippetStores stores;
  TCodeSnippetStore& empty = stores.StoreFor(kPascal);
  // Content that would be reported if it were read and lost if it were written. Both calls below
  // must leave it alone.
  test::WriteBytes(N(empty.FileName()), "damaged");
  empty.LoadIfPresent();
  empty.Save();
  EXPECT_EQ(test::ReadBytes(N(empty.FileName())), "damaged");
  EXPECT_TRUE(shown_.empty());
  // With the file gone, SaveAll must not create a new one for a store that has no types.
  ASSERT_TRUE(DeleteFile(empty.FileName()));
  stores.SaveAll();
  EXPECT_FALSE(FileExists(empty.FileName()));
}

// A damaged file: reported once, nothing merged, left byte-identical by the
// settings save of a session without changes, kept aside before a save
// that has the user's changes.
TEST_F(CodeSnippetsTest, ADamagedFileIsLeftAsItIs) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const String path = Pascal().FileName();
  // The first case is cut after 200 characters: the override of Read Code is complete and the next
  // element is broken off. Its code "half" must not be merged, so the file has to be read to the
  // end before anything is used. The last case gives its length, 8, because a string made from the
  // literal alone would end at the first zero byte.
  const std::vector<Case> cases = {
      {"not XML to the end",
       SnippetFile("<snippet-type name=\"property-getter\">\n"
                   "  <code-snippet name=\"Read Code\" code=\"half\" state=\"override\"/>\n"
                   "  <code-snippet name=\"new\" code=\"x\" state=\"custom\"/>\n")
           .substr(0, 200),
       "Error Unterminated element in line"},
      {"another kind of file",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE embrace_snippets>\n<code-snippets><snippet-type name=\"property-getter\">"
       "<code-snippet name=\"new\" code=\"x\" state=\"custom\"/></snippet-type></code-snippets>",
       "Invalid Custom Code Snippet Definitions in file " + N(path)},
      {"UTF-32", std::string("\xFF\xFE\x00\x00<\x00\x00\x00", 8), "Unsupported text encoding"},
  };
  const std::vector<std::string> defaults = Snippets(Getter());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins as a new session. Without forgetting the reported files, the second case
    // would show no message, as all cases use the same path.
    Restart();
    ForgetReportedStoreFiles();
    shown_.clear();
    test::WriteBytes(N(path), c.bytes);
    CodeSnippetStores()->LoadAll();
    // LoadAll has already met the damage. This second attempt must stay silent, which the count of
    // one message below checks.
    Pascal().LoadIfPresent();  // reported once
    EXPECT_TRUE(Pascal().FileDamaged());
    EXPECT_EQ(Snippets(Getter()), defaults);
    ASSERT_EQ(shown_.size(), 1u);
    const std::string expected = "Error loading code snippets from " + N(path) + "\r\n" + c.error;
    // Compares the beginning of the message, since the parser's text may go on with the place of
    // the error.
    EXPECT_EQ(N(shown_[0]).substr(0, expected.size()), expected);
    CodeSnippetStores()->SaveAll();
    EXPECT_EQ(test::ReadBytes(N(path)), c.bytes);
    EXPECT_FALSE(FileExists(path + kDamagedFileSuffix));
  }

  // A change of the user's is saved, and the damaged file kept aside.
  Getter().RenameSnippet(*Getter().Snippet(0), u"Read It");
  CodeSnippetStores()->SaveAll();
  EXPECT_EQ(test::ReadBytes(N(path + kDamagedFileSuffix)), cases.back().bytes);
  EXPECT_FALSE(Pascal().FileDamaged());
  // A new session reads the file just written without a complaint; the one message is still that
  // of the last case.
  Restart();
  CodeSnippetStores()->LoadAll();
  EXPECT_FALSE(Pascal().FileDamaged());
  EXPECT_EQ(shown_.size(), 1u);
}

// ---- editing and the change event ------------------------------------------------------

TEST_F(CodeSnippetsTest, EditingOperationsValidateAndTellTheObservers) {
  std::vector<std::string> changes;
  // Records the type's name once per notice, so the list shows both how often and for which type
  // the observer was called. The id is needed to unsubscribe further down.
  const int id = Pascal().Subscribe([&](TCodeSnippetType& type) { changes.push_back(N(type.Name())); });
  TCodeSnippetType& setter = *Pascal().FindSnippetType(kPropertySetterSnippets);

  try {
    // A name made of blanks and tabs counts as no name.
    setter.RenameSnippet(*setter.Snippet(0), u" \t ");
    ADD_FAILURE() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(N(e.Message()), "Unnamed code snippet not allowed");
  }
  try {
    // The other snippet is "Ext. Write Code"; names that differ in case alone are duplicates.
    setter.RenameSnippet(*setter.Snippet(0), u"EXT. write code");
    ADD_FAILURE() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(N(e.Message()), "A code snippet named \"EXT. write code\" already exists");
  }
  // A refused name must leave no trace: no notice to the observers and nothing to save.
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(Pascal().Modified());
  setter.RenameSnippet(*setter.Snippet(0), u"WRITE CODE");  // its own name in another case
  setter.MoveSnippet(1, 0);
  // With two snippets the last position is 1, so 2 is out of range and raises an error without a
  // notice.
  EXPECT_THROW(setter.MoveSnippet(0, 2), EListError);

  g_editScript = [](TEditable&) { return false; };  // the user cancels
  EXPECT_EQ(setter.AddNew(), nullptr);
  EXPECT_EQ(setter.SnippetCount(), 2);
  g_editScript = [](TEditable& e) {
    auto& s = dynamic_cast<TCodeSnippet&>(e);
    // The copy already belongs to its type and is custom while the editor is open, although its
    // source is predefined.
    EXPECT_EQ(s.SnippetType()->Name(), kPropertySetterSnippets);
    EXPECT_EQ(s.State(), cssCustom);
    s.SetName(u"copy");
    return true;
  };
  TCodeSnippet* copy = setter.Duplicate(*setter.Snippet(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Code(), setter.Snippet(0)->Code());
  // Override applies to predefined snippets; a custom one stays custom.
  copy->SetOverride(true);
  EXPECT_EQ(copy->State(), cssCustom);
  setter.DeleteSnippet(copy);
  setter.DeleteSnippet(nullptr);  // not one of the type's: nothing
  // Four notices: the rename, the move, the duplicate and the deletion. The refused names, the
  // failed move, the cancelled AddNew and the deletion of null add none.
  EXPECT_EQ(changes, (std::vector<std::string>(4, "property-setter")));
  EXPECT_TRUE(Pascal().Modified());

  // An observer may unsubscribe while it is called; the others still hear.
  int second = 0;
  int selfId = 0;
  // The lambda holds selfId by reference, because the value is assigned after the lambda has been
  // made and before it is first called.
  selfId = Pascal().Subscribe([&](TCodeSnippetType&) { Pascal().Unsubscribe(selfId); });
  Pascal().Subscribe([&](TCodeSnippetType&) { ++second; });
  Pascal().Unsubscribe(id);
  Getter().Changed();
  Getter().Changed();
  // The first notice removes an observer in the middle of the round, and the one behind it must
  // still be called. So it counts both calls, while the unsubscribed list above stays at four.
  EXPECT_EQ(second, 2);
  EXPECT_EQ(changes.size(), 4u);
  // Other stores have their own observers.
  CodeSnippetStores()->StoreFor(kCSharp).FindSnippetType(kPropertyGetterSnippets)->Changed();
  EXPECT_EQ(second, 2);
}

// ---- combo boxes -------------------------------------------------------------------------

TEST_F(CodeSnippetsTest, CombosListTheSnippetsAndFollowEveryChange) {
  TCodeSnippetType& setter = *Pascal().FindSnippetType(kPropertySetterSnippets);
  FakeCombo a, b;
  Pascal().AttachCombo(kPropertySetterSnippets, a);
  Pascal().AttachCombo(u"PROPERTY-SETTER", b);
  Pascal().AttachCombo(kPropertySetterSnippets, a);  // bound already: nothing
  FakeCombo unbound;
  Pascal().AttachCombo(u"no such type", unbound);
  EXPECT_FALSE(Pascal().IsComboBound(unbound));
  EXPECT_EQ(unbound.ItemCount(), 0);

  // The list has two entries more than the type has snippets, "none" at the top and "edit
  // snippets..." at the end: two snippets make four items.
  EXPECT_EQ(a.Items(), (std::vector<String>{u"\u00ABnone\u00BB", u"Write Code", u"Ext. Write Code",
                                            u"\u00ABedit snippets...\u00BB"}));
  EXPECT_EQ(a.dropDownCount_, 20);
  EXPECT_EQ(a.ItemIndex(), 0);
  String name = u"x";
  // "none" is read as an empty name; the text put into the variable before must be overwritten.
  TCodeSnippetStore::GetSnippetComboText(a, name);
  EXPECT_EQ(name, u"");

  a.Pick(u"Ext. Write Code");
  TCodeSnippetStore::GetSnippetComboText(a, name);
  EXPECT_EQ(N(name), "Ext. Write Code");
  Pascal().SetSnippetComboText(b, u"write code");
  EXPECT_EQ(N(b.Selected()), "Write Code");

  // A new snippet: both refilled, each keeps its choice.
  setter.AddPredefined(u"Third", u"3");
  EXPECT_EQ(a.ItemCount(), 5);
  EXPECT_EQ(N(a.Selected()), "Ext. Write Code");
  EXPECT_EQ(N(b.Selected()), "Write Code");
  // A renamed snippet is no longer the one chosen.
  setter.RenameSnippet(*setter.FindSnippet(u"Ext. Write Code"), u"Extended");
  // The old text is not in the new list, so the combo falls back to "none". The other combo had
  // chosen a different snippet and keeps it.
  EXPECT_EQ(a.Selected(), kSnippetComboNone);
  EXPECT_EQ(N(a.Item(2)), "Extended");
  EXPECT_EQ(N(b.Selected()), "Write Code");
  Pascal().SetSnippetComboText(b, u"nothing of that name");
  EXPECT_EQ(b.Selected(), kSnippetComboNone);

  // «edit snippets...» goes back to «none» and opens the type's editor,
  // whose changes show at once.
  Pascal().SetSnippetComboText(b, u"Third");
  // Runs inside the change event of b. The combo must already be back at "none" here, so that a
  // refill from the editor's changes does not find the edit entry selected and open the editor
  // again.
  g_editScript = [&](TEditable& e) {
    EXPECT_EQ(&e, &setter);
    EXPECT_EQ(b.Selected(), kSnippetComboNone);
    setter.RenameSnippet(*setter.FindSnippet(u"Third"), u"Renamed");
    return true;
  };
  b.Pick(kSnippetComboEdit);
  EXPECT_EQ(g_editCount, 1);
  EXPECT_EQ(b.Selected(), kSnippetComboNone);
  // The items are now "none", Write Code, Extended and Renamed, so the changed name is at index 3.
  EXPECT_EQ(N(b.Item(3)), "Renamed");
  TCodeSnippetStore::GetSnippetComboText(b, name);
  EXPECT_EQ(name, u"");

  // A combo that goes away is let go; the other stays bound.
  {
    // Destroyed at the end of the block while still bound. If the store kept it, the next refill
    // would write to an object that no longer exists.
    FakeCombo c;
    Pascal().AttachCombo(kPropertySetterSnippets, c);
    EXPECT_TRUE(Pascal().IsComboBound(c));
  }
  setter.AddPredefined(u"Fourth", u"4");  // refills a and b only
  EXPECT_EQ(b.ItemCount(), 6);
  Pascal().DetachCombo(a);
  // Detaching also empties the event, so a later pick in this combo does not reach the store.
  EXPECT_FALSE(static_cast<bool>(a.OnChange));
  setter.AddPredefined(u"Fifth", u"5");
  // The detached combo stays at six items, while b grows to seven: five snippets and the two fixed
  // entries.
  EXPECT_EQ(a.ItemCount(), 6);
  EXPECT_EQ(b.ItemCount(), 7);
}

TEST_F(CodeSnippetsTest, AnEmptyComboIsFilledBeforeItsSnippetIsSelected) {
  FakeCombo combo;
  TCodeSnippetStore& cs = CodeSnippetStores()->StoreFor(kCSharp);
  cs.AttachCombo(kPropertyGetterSnippets, combo);
  // Empties the list behind the store's back, as a form may do. The selection below has to fill it
  // before it can look for the name.
  combo.SetItems({});
  Pascal().SetSnippetComboText(combo, u"Read Code");  // filled through the store that has it bound
  EXPECT_EQ(combo.ItemCount(), 3);
  EXPECT_EQ(N(combo.Selected()), "Read Code");

  // A store that goes first lets its combos go.
  auto store = std::make_unique<TCodeSnippetStore>(kPascal);
  store->AddSnippetType(u"t")->AddPredefined(u"s", u"code");
  FakeCombo survivor;
  store->AttachCombo(u"t", survivor);
  EXPECT_TRUE(static_cast<bool>(survivor.OnChange));
  store.reset();
  EXPECT_FALSE(static_cast<bool>(survivor.OnChange));
}

// ---- background snippets ---------------------------------------------------------------

TEST_F(CodeSnippetsTest, BackgroundSnippetsGetUniqueNamesAndGoAway) {
  FakeCombo combo;
  Pascal().AttachCombo(kPropertyGetterSnippets, combo);
  int changes = 0;
  Pascal().Subscribe([&](TCodeSnippetType&) { ++changes; });

  // Blanks and line breaks at the end of the code are cut off: the stored text is "Result := 1;".
  // The second call passes language 0, which lands in the same Pascal type, so its name clashes
  // and gets "(1)".
  auto first = CreateBackgroundSnippet(kPascal, kPropertyGetterSnippets, u"Extracted Code", u"Result := 1; \r\n\t");
  auto second = CreateBackgroundSnippet(0, kPropertyGetterSnippets, u"Extracted Code", u"Result := 2;");
  EXPECT_EQ(N(first->GetName()), "Extracted Code");
  EXPECT_EQ(N(second->GetName()), "Extracted Code (1)");
  EXPECT_EQ(Snippets(Getter()), (std::vector<std::string>{"Read Code|predefined|Result := <!FieldName!>;",
                                                          "Extracted Code|predefined|Result := 1;",
                                                          "Extracted Code (1)|predefined|Result := 2;"}));
  // Three snippets and the two fixed entries. Each creation caused one notice.
  EXPECT_EQ(combo.ItemCount(), 5);
  EXPECT_EQ(changes, 2);

  // New code is trimmed in the same way as the first one.
  second->SetCode(u"Result := 3;\r\n");
  EXPECT_EQ(N(Getter().FindSnippet(u"Extracted Code (1)")->Code()), "Result := 3;");
  EXPECT_EQ(changes, 2);  // no refill for a new code

  combo.Pick(u"Extracted Code (1)");
  // The snippet lives as long as the object returned for it. Its removal shifts the chosen one
  // from index 3 to 2, and the combo still shows the same name.
  first.reset();
  EXPECT_EQ(Snippets(Getter()), (std::vector<std::string>{"Read Code|predefined|Result := <!FieldName!>;",
                                                          "Extracted Code (1)|predefined|Result := 3;"}));
  EXPECT_EQ(N(combo.Selected()), "Extracted Code (1)");
  EXPECT_EQ(changes, 3);
  // Temporary snippets are no change to save.
  EXPECT_FALSE(Pascal().Modified());

  // A type that is missing is added; the snippet outlives no store.
  auto extra = CreateBackgroundSnippet(kCSharp, u"new-type", u"Base", u"x");
  EXPECT_TRUE(CodeSnippetStores()->StoreFor(kCSharp).HasSnippetType(u"new-type"));
  second.reset();
  DoneCodeSnippets();
  // The stores are already gone, so letting go of this object must not touch the type it was added
  // to.
  extra.reset();
  // There are no stores to put a new snippet into, and this is an error instead of a silent
  // restart. The fixture's destructor ends the snippets once more, so that call has to bear being
  // repeated.
  EXPECT_THROW(CreateBackgroundSnippet(kPascal, kPropertyGetterSnippets, u"x", u"y"), EInvalidOperation);
}

}  // namespace
}  // namespace qor

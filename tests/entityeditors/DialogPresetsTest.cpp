// The dialog presets: the presets file (created from the default, checked
// with xmllint and read back), the menu for a target's type and language,
// applying a preset, creating one through the input box, opening the file,
// and damaged files, which are reported once and kept as they are.
#include "entityeditors/dialogs/DialogPresets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entityeditors/dialogs/EntityDialog.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// These three cover the cases a lookup must tell apart: two named languages, and the undefined
// one, which also stands for a missing or unrecognised language attribute.
constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;
constexpr TSourceLanguageKind kNoLanguage = TSourceLanguageKind::lanUndefined;

// A dialog's side of the presets: fixed current values, and a record of
// what was applied.
class TargetDouble : public IDialogPresetTarget {
 public:
  TargetDouble(String type, TSourceLanguageKind language) : type_(std::move(type)), language_(language) {}
  // Flattening the dictionary to text, one name=value pair per line, lets a single string
  // comparison check the names, the values and their order.
  void ApplyPreset(const TDictionary& attributes) override { applied.push_back(attributes.GetText()); }
  // Adds the pairs in the order the test listed them. The saved attributes and the hint text are
  // compared in that order, so it must not change here.
  void StorePreset(TDictionary& attributes) override {
    for (const auto& [name, value] : current) attributes.Add(name, value);
  }
  TSourceLanguageKind GetLanguage() override { return language_; }
  TControl* GetAnchorControl() override { return anchor; }
  String GetTargetType() override { return type_; }

  // A vector of pairs rather than a map, because a map would sort the names and lose the order the
  // expectations rely on.
  std::vector<std::pair<String, String>> current;
  std::vector<String> applied;
  // Null means the target has no anchor, and the menu then opens at the mouse position. The
  // control is borrowed, so it must outlive the run.
  TControl* anchor = nullptr;

 private:
  String type_;
  TSourceLanguageKind language_;
};

// Returns an empty string for a well-formed file and otherwise the reason, so a test compares with
// "" and a failure prints the cause. A machine without xmllint therefore fails the test rather
// than skipping it.
std::string Lint(const String& path) {
  const std::string xmllint = test::FindProgram("xmllint");
  if (xmllint.empty()) return "xmllint (libxml2-utils) is needed";
  std::string output;
  if (test::RunProgram({xmllint, "--noout", ToUtf8(path)}, &output) != 0) return "xmllint refused: " + output;
  return "";
}

// Evaluates the expression with xmllint, independently of the program's own XML reader. A failed
// run yields a marker text that matches no expected value. One trailing newline is cut off, since
// xmllint may end its output with it.
std::string XPath(const String& path, const std::string& expression) {
  const std::string xmllint = test::FindProgram("xmllint");
  std::string output;
  if (xmllint.empty() || test::RunProgram({xmllint, "--xpath", expression, ToUtf8(path)}, &output) != 0)
    return "<xmllint failed>";
  if (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// Gives the tests an application, a main loop, a presets path and a recorder for reported
// messages. Tests write a file or leave it absent, call Run with a script, then look at the
// popups, the target's record, the reports and the file bytes.
class DialogPresetsTest : public ::testing::Test {
 protected:
  DialogPresetsTest() {
    InitDialogPresets();
    // Which files were already reported is remembered outside the fixture. Without clearing it, a
    // report from an earlier test could suppress the one that a later test expects.
    ForgetReportedStoreFiles();
    // An unusual position, so that a menu opened at the mouse can be told from one opened under a
    // control.
    Screen()->SetCursorPos(TPoint{321, 123});
  }
  ~DialogPresetsTest() override {
    // The opener is global and a test may have installed its own lambda, so it is cleared before
    // the next test can call it.
    DialogPresetsFileOpener().Exchange(nullptr);
    ForgetReportedStoreFiles();
  }

  // Runs the menu for target with the steps of script.
  bool Run(TargetDouble& target, StringView script) {
    driver_.reset();  // a driver gives back the one before it when it goes
    // Assigning without the reset would construct the new driver while the old one still lived,
    // and destroying the old one would then put its predecessor back in place of the new.
    driver_ = std::make_unique<TScriptedDriver>(script);
    // The target lives on the test's stack, so the shared pointer gets a deleter that does
    // nothing; the default one would delete a stack object.
    auto shared = std::shared_ptr<IDialogPresetTarget>(&target, [](IDialogPresetTarget*) {});
    TDialogPresetHandler handler(shared, path_);
    const bool shown = handler.Execute();
    // A leftover step means that an expected menu or box never appeared. With an empty script,
    // this check and the failure check below show that no interaction was needed.
    EXPECT_EQ(driver_->PendingSteps(), 0);
    EXPECT_FALSE(driver_->Failure().has_value()) << ToUtf8(driver_->Failure().value_or(String()));
    return shown;
  }
  // Gives the items of the latest popup, or a marker when none opened. It dereferences driver_, so
  // Run must have been called first.
  std::vector<String> ShownItems() const {
    return driver_->Popups().empty() ? std::vector<String>{u"<no menu>"} : driver_->Popups().back().items;
  }
  // Writes raw bytes past the store, which is how the tests plant damaged or oddly spelled
  // documents.
  void WriteFile(const std::string& bytes) { WriteFileAtomic(path_, bytes); }
  std::string FileBytes() const { return ReadFileBytes(path_); }

  // Members are initialised in the order written here and destroyed in reverse. home_ comes first
  // so that it is in place when path_ is computed, and driver_ comes last so that it goes while
  // the application still exists.
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  std::vector<std::string> reports_;
  // Answers each request with OK and keeps its text, so a report never waits for a user. The
  // lambda writes to reports_, which is declared earlier and so outlives this scope.
  QuestionHandlerScope questions_{[this](TDialogRequest& request) {
    reports_.push_back(ToUtf8(request.text));
    return mrOk;
  }};
  String path_ = DialogPresetsFileName();
  std::unique_ptr<TScriptedDriver> driver_;
};

TEST_F(DialogPresetsTest, TheFirstClickCreatesTheDefaultFileAndOffersItsPreset) {
  ASSERT_FALSE(FileExists(path_));
  TargetDouble method(u"method-dialog", kPascal);
  method.current = {{u"parameters", u"X: Integer"}, {u"methodkind", u"function"}};
  // Uses a local driver instead of Run, because this test goes through ShowDialogPresets, which is
  // given no path and must find the file itself.
  TScriptedDriver driver(u"dismiss");
  ShowDialogPresets(std::shared_ptr<IDialogPresetTarget>(&method, [](IDialogPresetTarget*) {}));
  ASSERT_EQ(driver.Popups().size(), 1u);
  EXPECT_EQ(driver.Popups()[0].items,
            (std::vector<String>{u"TNotifyEvent handler", u"-", u"Create preset...", u"Edit Presets File"}));
  // Without an anchor the menu opens at the mouse.
  EXPECT_EQ(driver.Popups()[0].x, 321);
  EXPECT_EQ(driver.Popups()[0].y, 123);
  EXPECT_TRUE(method.applied.empty());

  // The resource byte for byte, which xmllint accepts and reads alike.
  EXPECT_EQ(FileBytes(), std::string(kDefaultDialogPresets));
  EXPECT_EQ(Lint(path_), "");
  EXPECT_EQ(XPath(path_, "string(/presets/preset-target[@type='method-dialog']/preset/@parameters)"),
            "Sender: TObject");
  // Counts the attribute itself: returntype is present but empty, and string() could not tell that
  // from a missing one. The store must keep it too, as the "returntype=" line below shows.
  EXPECT_EQ(XPath(path_, "count(/presets/preset-target/preset/@returntype)"), "1");
  // And the store reads it back.
  TDialogPresetStore store(path_);
  const TXMLElement* target = store.TargetElement(u"method-dialog", kPascal);
  ASSERT_EQ(target->GetChildCount(), 1);
  EXPECT_EQ(
      target->GetChild(0)->Attributes().GetText(),
      u"description=TNotifyEvent handler\r\nparameters=Sender: TObject\r\nmethodkind=procedure\r\nreturntype=\r\n");
  EXPECT_TRUE(reports_.empty());
}

TEST_F(DialogPresetsTest, HintsShowThePresetsValuesAndTheCurrentOnes) {
  TargetDouble method(u"method-dialog", kPascal);
  method.current = {{u"parameters", u"X: Integer"}, {u"methodkind", u"function"}};
  driver_ = std::make_unique<TScriptedDriver>(u"dismiss");
  // Built here rather than through Run, since Run destroys its handler, and with it the menu whose
  // hints are read below.
  TDialogPresetHandler handler(std::shared_ptr<IDialogPresetTarget>(&method, [](IDialogPresetTarget*) {}), path_);
  ASSERT_TRUE(handler.Execute());
  TMenuItem& items = handler.Menu().Items();
  ASSERT_EQ(items.Count(), 4);
  // The preset's description is already the caption and is left out of the hint, as is the line
  // break after the last value.
  EXPECT_EQ(items.Items(0)->Hint(), u"@Attributes|parameters=Sender: TObject\r\nmethodkind=procedure\r\nreturntype=");
  // Index 1 is the separator, so the create item is at 2 and the edit item at 3.
  EXPECT_EQ(items.Items(2)->Hint(),
            u"@Create Preset|Create new preset using the current settings.\r\rparameters=X: Integer\r\n"
            u"methodkind=function");
  EXPECT_EQ(items.Items(3)->Hint(), u"@View presets file|Open presets file in notepad for editing");
}

TEST_F(DialogPresetsTest, ThePresetsOfTheTargetsTypeAndLanguageAreListed) {
  // Mixed-case element names, attribute names and values check that matching ignores case. The
  // note and other elements, and the second pascal element for the same type, must not contribute
  // items.
  WriteFile(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE QO-Dialog-Presets>\n<PRESETS>\n"
      "<preset-target type=\"method-dialog\" language=\"pascal\"><preset description=\"P1\"/>"
      "<note description=\"not a preset\"/><preset description=\"P2\"/><preset x=\"1\"/></preset-target>\n"
      "<preset-target type=\"method-dialog\" language=\"pascal\"><preset description=\"second element\"/>"
      "</preset-target>\n"
      "<Preset-Target TYPE=\"Method-Dialog\" Language=\"c#\"><preset description=\"C1\"/></Preset-Target>\n"
      "<preset-target type=\"method-dialog\"><preset description=\"N1\"/></preset-target>\n"
      "<preset-target type=\"method-dialog\" language=\"cobol\"><preset description=\"N2\"/></preset-target>\n"
      "<preset-target type=\"property-dialog\" language=\"PASCAL\"><preset description=\"Q1\"/></preset-target>\n"
      "<other type=\"method-dialog\" language=\"pascal\"><preset description=\"ignored\"/></other>\n"
      "</PRESETS>\n");
  const std::string before = FileBytes();
  struct Case {
    const Char* type;
    TSourceLanguageKind language;
    std::vector<String> presets;
  };
  // For example, method-dialog with pascal takes the first matching element: P1 and P2 are listed,
  // the note is skipped, and the preset holding just x="1" appears under the unnamed caption. A
  // type or language without an element gives an empty list.
  const Case cases[] = {
      {u"method-dialog", kPascal, {u"P1", u"P2", kUnnamedPreset}},
      {u"METHOD-DIALOG", kCSharp, {u"C1"}},
      // A missing or unknown language is the undefined one: both elements
      // match it, the first wins.
      {u"method-dialog", kNoLanguage, {u"N1"}},
      {u"property-dialog", kPascal, {u"Q1"}},
      {u"property-dialog", kCSharp, {}},
      {u"class-dialog", kPascal, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.type) + " " + std::to_string(static_cast<int>(c.language)));
    TargetDouble target(c.type, c.language);
    ASSERT_TRUE(Run(target, u"dismiss"));
    std::vector<String> expected = c.presets;
    // The three fixed items follow even when no preset matches, so the separator is then the first
    // item.
    for (const Char* tail : {u"-", u"Create preset...", u"Edit Presets File"}) expected.push_back(tail);
    EXPECT_EQ(ShownItems(), expected);
  }
  // Showing menus writes nothing, not even the targets that were missing.
  EXPECT_EQ(FileBytes(), before);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(DialogPresetsTest, AChosenPresetIsAppliedWithItsDescription) {
  WriteFile(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE qo-dialog-presets>\n<presets>\n"
      "<preset-target type=\"method-dialog\" language=\"pascal\">"
      "<preset description=\"First\" methodkind=\"procedure\"/>"
      "<preset description=\"Second\" methodkind=\"function\" returntype=\"Boolean\" classmethod=\"True\"/>"
      "</preset-target>\n</presets>\n");
  TargetDouble method(u"method-dialog", kPascal);
  ASSERT_TRUE(Run(method, u"popup Second"));
  // ASSERT rather than EXPECT, because the next line indexes the first entry and would read past
  // the end of an empty vector.
  ASSERT_EQ(method.applied.size(), 1u);
  // The description is handed over along with the other attributes, in the order of the file.
  EXPECT_EQ(method.applied[0],
            u"description=Second\r\nmethodkind=function\r\nreturntype=Boolean\r\nclassmethod=True\r\n");
  // Dismissing applies nothing.
  ASSERT_TRUE(Run(method, u"dismiss"));
  EXPECT_EQ(method.applied.size(), 1u);
}

TEST_F(DialogPresetsTest, TheMenuOpensUnderTheAnchorControl) {
  TForm form(nullptr);
  form.SetBounds(100, 200, 400, 300);
  // The form owns the button and frees it, so the test must not delete it.
  auto* button = new TButton(&form);
  button->SetName(u"PresetsBtn");
  button->SetParent(&form);
  // Left 10, top 20 and height 25 put the bottom-left corner at (10, 45) in client coordinates,
  // the point converted below.
  button->SetBounds(10, 20, 75, 25);
  TargetDouble method(u"method-dialog", kPascal);
  method.anchor = button;
  ASSERT_TRUE(Run(method, u"dismiss"));
  // The button's bottom-left corner, in the form's client area, on the screen.
  const TPoint corner = form.ClientToScreen(TPoint{10, 45});
  ASSERT_EQ(driver_->Popups().size(), 1u);
  EXPECT_EQ(driver_->Popups()[0].x, corner.X);
  EXPECT_EQ(driver_->Popups()[0].y, corner.Y);
  // Makes sure that the expected corner differs from the mouse position; otherwise a menu that
  // ignored the anchor could pass on its X value.
  EXPECT_NE(corner.X, 321);
}

TEST_F(DialogPresetsTest, CreatePresetAsksForANameAppendsThePresetAndSavesTheDocument) {
  TargetDouble property(u"property-dialog", kPascal);
  // The note holds characters that XML must escape, so both the writer and the reader are tested
  // on them.
  property.current = {{u"readonly", u"True"}, {u"type", u"Integer"}, {u"note", u"a < b & \"c\""}};
  ASSERT_TRUE(Run(property, u"popup Create preset...\ntype Value Read-only \u00DCberschrift\nclick OK"));
  EXPECT_TRUE(property.applied.empty());
  // One log entry for each script step: choosing the item, typing the name, clicking OK.
  ASSERT_EQ(driver_->Log().size(), 3u);

  // The first preset of the property dialog adds its target element; the
  // default preset stays.
  EXPECT_EQ(Lint(path_), "");
  // The expected bytes are the UTF-8 form of U+00DC. The literal is split after \x9C because the
  // following "be" are hex digits and would be read as part of the escape.
  EXPECT_EQ(XPath(path_,
                  "string(/presets/preset-target[@type='property-dialog' and @language='pascal']/preset/"
                  "@description)"),
            "Read-only \xC3\x9C"
            "berschrift");
  EXPECT_EQ(XPath(path_, "string(/presets/preset-target[@type='property-dialog']/preset/@note)"), "a < b & \"c\"");
  EXPECT_EQ(XPath(path_, "string(/presets/preset-target[@type='method-dialog']/preset/@description)"),
            "TNotifyEvent handler");
  // Rewritten as UTF-8, never under the default's ISO-8859-1 label.
  EXPECT_EQ(FileBytes().find("ISO-8859-1"), std::string::npos);

  // Read again, it lists the new preset and gives the same attributes back.
  ASSERT_TRUE(Run(property, u"popup Read-only \u00DCberschrift"));
  EXPECT_EQ(ShownItems(),
            (std::vector<String>{u"Read-only \u00DCberschrift", u"-", u"Create preset...", u"Edit Presets File"}));
  ASSERT_EQ(property.applied.size(), 1u);
  // The description typed into the box comes first, ahead of the values the target stored.
  EXPECT_EQ(property.applied[0],
            u"description=Read-only \u00DCberschrift\r\nreadonly=True\r\ntype=Integer\r\nnote=a < b & \"c\"\r\n");

  // A second preset is appended after the first, and a reload writes the
  // same document again.
  property.current = {{u"readonly", u"False"}};
  ASSERT_TRUE(Run(property, u"popup Create preset...\ntype Value Second\nclick OK"));
  TDialogPresetStore first(path_);
  EXPECT_EQ(first.TargetElement(u"property-dialog", kPascal)->GetChildCount(), 2);
  // Taken before saving, so the comparison covers a full round trip: document to file, then file
  // to a new document.
  const String text = TXMLFiler::XMLToText(first.Document());
  first.Save();
  TDialogPresetStore again(path_);
  EXPECT_EQ(TXMLFiler::XMLToText(again.Document()), text);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(DialogPresetsTest, CancelOrAnEmptyNameInTheInputBox) {
  TargetDouble method(u"method-dialog", kPascal);
  method.current = {{u"methodkind", u"function"}};
  // This first run creates the file from the default, so the bytes kept next are those of an
  // existing file.
  ASSERT_TRUE(Run(method, u"dismiss"));
  const std::string before = FileBytes();
  ASSERT_TRUE(Run(method, u"popup Create preset...\ntype Value ignored\nclick Cancel"));
  EXPECT_EQ(FileBytes(), before);
  // Closing the box without a button must count as cancelling.
  ASSERT_TRUE(Run(method, u"popup Create preset...\nclose"));
  EXPECT_EQ(FileBytes(), before);

  // The proposed name is selected: Del empties it, and the preset has no
  // description; the menu shows it unnamed.
  ASSERT_TRUE(Run(method, u"popup Create preset...\nkey Del\nclick OK"));
  EXPECT_EQ(XPath(path_, "count(/presets/preset-target/preset[not(@description)])"), "1");
  // XPath positions start at 1. The default preset is the first, so the new one is the second, and
  // it keeps its values although it has no name.
  EXPECT_EQ(XPath(path_, "string(/presets/preset-target/preset[2]/@methodkind)"), "function");
  ASSERT_TRUE(Run(method, u"dismiss"));
  EXPECT_EQ(ShownItems(), (std::vector<String>{u"TNotifyEvent handler", kUnnamedPreset, u"-", u"Create preset...",
                                               u"Edit Presets File"}));
  // Accepting the proposal names the preset "new".
  ASSERT_TRUE(Run(method, u"popup Create preset...\nclick OK"));
  EXPECT_EQ(XPath(path_, "string(/presets/preset-target/preset[3]/@description)"), "new");
}

TEST_F(DialogPresetsTest, EditPresetsFileHandsThePathToTheOpener) {
  std::vector<String> opened;
  // The lambda returns true to say that the file was opened, and it refers to a local vector, so
  // it must not be called after this test.
  DialogPresetsFileOpener().Exchange([&opened](const String& file) {
    opened.push_back(file);
    return true;
  });
  TargetDouble method(u"method-dialog", kPascal);
  ASSERT_TRUE(Run(method, u"popup Edit Presets File"));
  EXPECT_EQ(opened, std::vector<String>{ExpandFileName(path_)});
  EXPECT_TRUE(method.applied.empty());

  // An opener that cannot start is a failure, not a silent success.
  DialogPresetsFileOpener().Exchange([](const String&) { return false; });
  // The exception leaves through Run, so the driver checks after Execute do not happen here.
  // Catching it by hand allows the message to be compared.
  try {
    Run(method, u"popup Edit Presets File");
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Unable to open " + ExpandFileName(path_));
  }
}

TEST_F(DialogPresetsTest, ADamagedFileIsReportedOnceAndKept) {
  struct Case {
    const char* name;
    std::string bytes;
    bool invalidKind;  // the message is exactly the invalid-file one
  };
  const Case cases[] = {
      {"truncated", "<?xml version=\"1.0\"?>\n<!DOCTYPE qo-dialog-presets>\n<presets>\n<preset-target type=\"x\"",
       false},
      {"wrong root", "<?xml version=\"1.0\"?>\n<!DOCTYPE qo-dialog-presets>\n<templates/>\n", true},
      {"wrong doctype", "<?xml version=\"1.0\"?>\n<!DOCTYPE qo-embrace>\n<presets/>\n", true},
      {"no doctype", "<presets/>\n", true},
      {"empty", "", true},
  };
  // The path is expanded because the message names the full path, in quotes.
  const std::string invalid = "\"" + ToUtf8(ExpandFileName(path_)) + "\" is not a valid presets file";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.clear();
    // All cases use the same path, so without this the second case would count as already reported
    // and stay silent.
    ForgetReportedStoreFiles();
    WriteFile(c.bytes);
    TargetDouble method(u"method-dialog", kPascal);
    EXPECT_FALSE(Run(method, u""));
    EXPECT_TRUE(driver_->Popups().empty());
    ASSERT_EQ(reports_.size(), 1u);
    if (c.invalidKind) {
      EXPECT_EQ(reports_[0], invalid);
    } else {
      // rfind with position 0 tests for a prefix: the parser's own error follows the fixed part,
      // and its wording is not pinned down.
      EXPECT_EQ(reports_[0].rfind(invalid + "\r\nError ", 0), 0u) << reports_[0];
    }
    // The next click reads it again, says nothing new, and keeps it.
    EXPECT_FALSE(Run(method, u""));
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_EQ(FileBytes(), c.bytes);
    // FileGetAttr gives -1 when there is no such file, so no copy with the damaged suffix was
    // made; the original bytes stay in place.
    EXPECT_EQ(FileGetAttr(path_ + kDamagedFileSuffix), -1);
  }
  // A store refuses such a file outright.
  EXPECT_THROW(TDialogPresetStore{path_}, EQoToolsException);
}

TEST_F(DialogPresetsTest, NoRootElementIsRefusedWhenAPresetIsCreated) {
  TDialogPresetStore store(path_);
  TXMLElement* root = store.Root();
  ASSERT_NE(root, nullptr);
  // Deleting the element also takes it out of the document, which leaves the store without a root
  // for the lookup below.
  delete root;
  try {
    store.TargetElement(u"method-dialog", kPascal);
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"No preset root element found");
  }
}

TEST_F(DialogPresetsTest, AFailedCopyOfTheDefaultGoesToTheExceptionHandler) {
  // Fails at once if the resource was not registered, since the rest would then prove nothing
  // about its removal.
  ASSERT_TRUE(UnregisterResource(kDefaultDialogPresetsResource));
  TargetDouble method(u"method-dialog", kPascal);
  EXPECT_FALSE(Run(method, u""));
  // The error is caught on the way and handed to the application, so Run returns false instead of
  // throwing.
  ASSERT_EQ(app_.HandledExceptions().size(), 1u);
  EXPECT_EQ(app_.HandledExceptions()[0], u"Resource DEFAULT_DIALOG_PRESETS not found");
  // Loading went on and found no file: reported, nothing written.
  EXPECT_EQ(reports_.size(), 1u);
  EXPECT_FALSE(FileExists(path_));
}

TEST_F(DialogPresetsTest, TheLanguageNames) {
  EXPECT_EQ(PresetLanguageName(kPascal), u"pascal");
  // The name is written with a capital C, while reading accepts either case, as the "c#" line
  // below shows.
  EXPECT_EQ(PresetLanguageName(kCSharp), u"C#");
  EXPECT_EQ(PresetLanguageName(kNoLanguage), u"");
  EXPECT_EQ(PresetLanguageFromName(u"Pascal"), kPascal);
  EXPECT_EQ(PresetLanguageFromName(u"c#"), kCSharp);
  // Names must match as a whole: containing "Pascal" is not enough, and an unknown name gives the
  // undefined language rather than an error.
  EXPECT_EQ(PresetLanguageFromName(u"Object Pascal"), kNoLanguage);
  EXPECT_EQ(PresetLanguageFromName(u""), kNoLanguage);
}

TEST_F(DialogPresetsTest, InitEntityEditorsRegistersTheDefaultFile) {
  // Removing the resource first ensures that finding it afterwards is the work of
  // InitEntityEditors and not of earlier set-up.
  ASSERT_TRUE(UnregisterResource(kDefaultDialogPresetsResource));
  // The start-up registers the editor classes with the factory it made first.
  InitEditorFactory();
  InitEntityEditors();
  EXPECT_EQ(LoadResource(kDefaultDialogPresetsResource), std::string_view(kDefaultDialogPresets));
  // Shut down in the reverse order of the start-up, so the factory is still there while the
  // editors go.
  DoneEntityEditors();
  DoneEditorFactory();
}

}  // namespace
}  // namespace qor

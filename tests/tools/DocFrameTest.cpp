/*
 * Exercises the checksum of documentation comments, then a documentation frame from loading an
 * item to saving it, and finally the way from the frame back into source text. The fixture puts
 * the frame on a form; its tests parse a small unit or fill the memo directly, act on the frame
 * through keys, templates, actions or toolbar, and look at the memo or the item's documentation.
 * Template macros are answered from a map that a test fills before it inserts anything. The last
 * test runs the frame inside a dialog on a parsed Free Pascal method, lets the module editor
 * replace the comment above it, and compiles the unit.
 */
#include "editing/core/TextRangeEdits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/wizards/TemplateTestSupport.h"
#include "tools/doc/DocFrame.h"

namespace qor {
namespace {

// ---- the checksum ----------------------------------------------------------------------

// zlib's CRC-32 of the bytes, as Python computes it.
long long PythonCrc32(const std::string& bytes) {
  std::string out;
  std::string hex;
  // The bytes travel as hex digits, so control characters and bytes above 0x7F survive the command
  // line. The unsigned type matters: a signed 0xE9 would widen to ffffffe9, and the four-byte
  // buffer would keep "fff" instead of "e9".
  for (unsigned char c : bytes) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", c);
    hex += buf;
  }
  if (test::RunProgram(
          {test::FindProgram("python3"), "-c", "import sys, zlib; print(zlib.crc32(bytes.fromhex(sys.argv[1])))", hex},
          &out) != 0) {
    // A CRC-32 is never negative, so a failed run cannot match a checksum and the comparison
    // fails.
    return -1;
  }
  // Values reach 4294967295, beyond a 32-bit signed integer, hence the long long. The parse stops
  // at the line break that print adds.
  return std::stoll(out);
}

TEST(CommentChecksumTest, StandardCrc32ForAsciiAndBlindToHighBytes) {
  EXPECT_EQ(CommentChecksum(u""), 0u);
  EXPECT_EQ(CommentChecksum(u"123456789"), 0xCBF43926u);
  EXPECT_EQ(CommentChecksum(u"The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // The fixed values above come first, so they are checked even without Python.
  if (test::FindProgram("python3").empty()) QOR_SKIP_MISSING() << "python3 not found";
  for (const char* text : {"a", "{ Returns the mask. }", "/// <summary>x</summary>\r\n", "\t~\x7f"}) {
    EXPECT_EQ(static_cast<long long>(CommentChecksum(FromUtf8(text))), PythonCrc32(text)) << text;
  }
  struct Pair {
    const char16_t* a;
    const char16_t* b;
  };
  // The characters in each pair differ only above the low byte: U+0141 and U+4E41 both end in
  // 0x41, the code of A, and U+01E9 ends in 0xE9 like U+00E9. Equal checksums show that only the
  // low byte counts.
  for (const Pair& p : {Pair{u"A", u"\u0141"}, Pair{u"xAy", u"x\u4e41y"}, Pair{u"\u00e9t\u00e9", u"\u01e9t\u00e9"}}) {
    EXPECT_EQ(CommentChecksum(p.a), CommentChecksum(p.b));
  }
  // The low bytes of é (0xE9) and ł (0x42): Latin-1 bytes as Python sees them.
  EXPECT_EQ(static_cast<long long>(CommentChecksum(u"\u00e9\u0142")), PythonCrc32("\xe9\x42"));
}

// ---- the frame on parsed items ----------------------------------------------------------

const char* const kSmallUnit =
    "unit Small;\n"
    "interface\n"
    "type\n"
    "  TFoo = class\n"
    "  public\n"
    "    procedure Bar(A: Integer; B: string);\n"
    "  end;\n"
    "procedure Run;\n"
    "implementation\n"
    "procedure TFoo.Bar(A: Integer; B: string); begin end;\n"
    "procedure Run; begin end;\n"
    "end.\n";

// Holds the frame on a host form together with the application objects, a temporary store folder
// and the macro values. Tests change the macros and the shared appearance settings freely; the
// first belong to the fixture, the second are reset when it ends.
class DocFrameTest : public test::EditingTest {
 protected:
  DocFrameTest() {
    InitSurrounds();
    ForgetReportedStoreFiles();
    SetSurroundMRUSize(0);
    // The form has no owner, so the destructor deletes it. The frame is created with the form as
    // its owner and gets no delete of its own.
    form_ = new TForm(nullptr);
    form_->SetName(u"Host");
    frame_ = new TQorDocFrame(form_);
    frame_->SetParent(form_);
    frame_->SetStoreFolder(dir_.PathU());
    // The map is searched at each call, so a test may replace its contents after construction. An
    // unknown name returns false and leaves the value as it was.
    frame_->MacroResolver().OnResolveMacro = [this](const String& name, String& value) {
      const auto found = macros_.find(name);
      if (found == macros_.end()) return false;
      value = found->second;
      return true;
    };
  }
  ~DocFrameTest() override {
    delete form_;
    // The appearance settings are reached through a global function and outlive the fixture.
    // Without this reset, a test that turns one-liners on would change the tests after it.
    DocAppearance() = TDocAppearance();
  }

  // The item, with documentation items of the given texts (nullptr: none).
  TCodeItem& Documented(TModuleItem& model, TCodeItem& item, const char16_t* doc, const char16_t* oneLiner) {
    const char16_t* texts[2] = {doc, oneLiner};
    // The index is also the documentation slot of the item: 0 for the full text, 1 for the
    // one-liner. The model takes ownership of each block and the item is given the plain pointer,
    // so the model must outlive its use.
    for (int i = 0; i < 2; ++i) {
      if (texts[i] == nullptr) continue;
      TDocItem* block = model.AddDocItem(std::make_unique<TDocItem>());
      block->Lines().SetText(texts[i]);
      item.SetDocItem(i, block);
    }
    return item;
  }
  // Walks down from the module by names separated with slashes. For "TFoo/Bar" the slash is at 4,
  // so TFoo is looked up first, then the search goes on at 5 and finds Bar as the last part. A
  // missing part ends the walk with nullptr.
  TCodeItem* Find(TModuleItem& model, StringView path) {
    TCodeItem* item = &model;
    size_t start = 0;
    while (item != nullptr && start <= path.size()) {
      const size_t dot = path.find(u'/', start);
      item = item->FindChild(path.substr(start, dot == StringView::npos ? StringView::npos : dot - start));
      if (dot == StringView::npos) break;
      start = dot + 1;
    }
    return item;
  }

  // Members go in reverse order after the destructor body has deleted the form, so the macro map,
  // folder, application and loop are all still there while the form and frame are torn down.
  TMainLoop loop_;
  TApplication app_;
  test::TempDir dir_;
  TForm* form_;
  TQorDocFrame* frame_;
  std::map<String, String> macros_;
};

TEST_F(DocFrameTest, LoadAndSaveWithoutTypingLeaveTheItems) {
  TModuleItem& model = Parse(FromUtf8(kSmallUnit));
  TCodeItem* bar = Find(model, u"TFoo/Bar");
  ASSERT_NE(bar, nullptr);
  Documented(model, *bar, u"Bars the foo.\r\nTwice.", u"Bar it.  \t");
  frame_->LoadFromEntity(*bar);
  EXPECT_EQ(frame_->DocMemo()->Text(), u"Bars the foo.\r\nTwice.\r\n");
  EXPECT_EQ(frame_->OneLinerText(), u"Bar it.");
  EXPECT_EQ(frame_->EntityKind(), ckMethod);
  EXPECT_FALSE(frame_->OneLinerBar()->Visible()) << "one-liners are off by default";
  // The one-liner was shown without its trailing blanks, so writing the shown text back would
  // alter the item. A save with nothing typed must leave both the text and the Modified flags
  // alone.
  frame_->SaveToEntity(*bar);
  EXPECT_FALSE(bar->GetDocItem(0)->Modified);
  EXPECT_FALSE(bar->GetDocItem(1)->Modified);
  EXPECT_EQ(bar->GetDocItem(1)->Lines().Text(), u"Bar it.  \t\r\n");

  // An item without documentation clears the memo but keeps the one-liner.
  TCodeItem* run = Find(model, u"Run");
  ASSERT_NE(run, nullptr);
  // Set before the load because the expected bar visibility follows from loading: the bar was
  // hidden after the first load and shows after the next.
  DocAppearance().OneLiners[static_cast<int>(TSourceLanguageKind::lanPascal)] = true;
  frame_->LoadFromEntity(*run);
  EXPECT_EQ(frame_->DocMemo()->Text(), u"");
  EXPECT_EQ(frame_->OneLinerText(), u"Bar it.");
  EXPECT_TRUE(frame_->OneLinerBar()->Visible());
  frame_->SaveToEntity(*run);  // nothing to write into
}

TEST_F(DocFrameTest, TypedTextGoesIntoItsItemOnly) {
  TModuleItem& model = Parse(FromUtf8(kSmallUnit));
  TCodeItem& bar = Documented(model, *Find(model, u"TFoo/Bar"), u"Old.", u"One.");
  DocAppearance().OneLiners[static_cast<int>(TSourceLanguageKind::lanPascal)] = true;
  frame_->LoadFromEntity(bar);
  form_->Show();
  frame_->DocMemo()->SetFocus();
  // Loaded text ends with a line break, yet the typed words are expected to join the last line of
  // text: "Old." becomes "Old. New." and not two lines.
  form_->PressKey(VK_END, ssCtrl);
  form_->TypeText(u" New.");
  frame_->SaveToEntity(bar);
  EXPECT_TRUE(bar.GetDocItem(0)->Modified);
  EXPECT_EQ(bar.GetDocItem(0)->Lines().Text(), u"Old. New.\r\n");
  EXPECT_FALSE(bar.GetDocItem(1)->Modified);
  EXPECT_EQ(bar.GetDocItem(1)->Lines().Text(), u"One.\r\n");

  // Ctrl+Alt+1 moves to the one-liner while its bar shows, not otherwise.
  frame_->DocMemo()->SetFocus();
  form_->PressKey(u'1', ssCtrl | ssAlt);
  EXPECT_TRUE(frame_->OneLinerEdit()->Focused());
  form_->TypeText(u"!");  // over the text the edit selected on entry
  frame_->SaveToEntity(bar);
  EXPECT_TRUE(bar.GetDocItem(1)->Modified);
  EXPECT_EQ(bar.GetDocItem(1)->Lines().Text(), u"!\r\n");

  // Focus is put back on the memo after hiding the bar, so the same shortcut now has to leave it
  // there.
  frame_->OneLinerBar()->SetVisible(false);
  frame_->DocMemo()->SetFocus();
  form_->PressKey(u'1', ssCtrl | ssAlt);
  EXPECT_TRUE(frame_->DocMemo()->Focused());
}

TEST_F(DocFrameTest, DefaultTemplateTakesTheVoidVariant) {
  TModuleItem& model = Parse(FromUtf8(kSmallUnit));
  struct Case {
    const char* path;
    const char16_t* typeName;
    const char16_t* firstLine;
  };
  // Each routine runs with an empty and a filled type name. The first line is the same for both;
  // only the returns part depends on the type name.
  const std::vector<Case> cases = {
      {"Run", u"", u"<summary>procedure Run "},
      {"Run", u"Integer", u"<summary>procedure Run "},
      {"TFoo/Bar", u"", u"<summary>TFoo.Bar "},
      {"TFoo/Bar", u"Integer", u"<summary>TFoo.Bar "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + ToUtf8(c.typeName));
    TCodeItem* item = Find(model, FromUtf8(c.path));
    ASSERT_NE(item, nullptr);
    // The template takes its values from these macros and not from the parsed item. That is why
    // Run, which has no parameters, still gets a param line for A. Its class name is empty because
    // its parent is not a class.
    macros_ = {{u"typename", c.typeName},
               {u"membername", String(item->Name())},
               {u"parameters", u"A: Integer"},
               {u"classname", item->Parent()->Kind() == ckClass ? String(item->Parent()->Name()) : String()}};
    // Neither item has documentation, so loading empties the memo and the template of the previous
    // case does not stay in front of the new one.
    frame_->LoadFromEntity(*item);
    frame_->InsertDefaultTemplate();
    TStringList lines;
    lines.SetText(frame_->DocMemo()->Text());
    ASSERT_GE(lines.Count(), 2);
    EXPECT_EQ(lines.Strings(0), c.firstLine);
    const bool hasReturns = frame_->DocMemo()->Text().find(u"<returns>") != String::npos;
    EXPECT_EQ(hasReturns, String(c.typeName) == u"Integer") << "the void variant has no returns part";
    EXPECT_NE(frame_->DocMemo()->Text().find(u"<param name=\"A\"> (Integer) </param>"), String::npos);
  }
}

TEST_F(DocFrameTest, LinkThroughThePicker) {
  TModuleItem& model = Parse(FromUtf8(kSmallUnit));
  frame_->LoadFromEntity(*Find(model, u"TFoo/Bar"));
  macros_ = {{u"classname", u"TFoo"}, {u"membername", u"Bar"}, {u"modulename", u"/src/small.pas"}};
  String askedModule;
  String askedLocation;
  bool choose = false;
  // The arguments arrive filled from the macros and can be changed in place. The location is
  // overwritten even when the answer is false, which lets the cancelled call show that the new
  // value is then dropped.
  frame_->OnSelectReference = [&](TSourceLanguageKind, String& module, String& location) {
    askedModule = module;
    askedLocation = location;
    location = u"TFoo::Bar::Inner";
    return choose;
  };
  frame_->DocMemo()->SetText(u"See ");
  frame_->DocMemo()->SetSelStart(4);
  // Clears the flag so that the checks below see only what the insertion does.
  frame_->DocMemo()->SetModified(false);
  EXPECT_THROW(frame_->InsertTemplate(u"references.see"), EAbort);
  EXPECT_EQ(askedModule, u"/src/small.pas");
  EXPECT_EQ(askedLocation, u"TFoo::Bar");
  EXPECT_EQ(frame_->DocMemo()->Text(), u"See ") << "Cancel leaves the memo";
  EXPECT_FALSE(frame_->DocMemo()->Modified());

  // Once accepted, the link goes in at the caret, offset 4 behind "See ", and the :: separators of
  // the location become dots in the cref.
  choose = true;
  frame_->InsertTemplate(u"references.see");
  EXPECT_EQ(frame_->DocMemo()->Text(), u"See <see cref=\"TFoo.Bar.Inner\"></see>");
  EXPECT_TRUE(frame_->DocMemo()->Modified());
}

TEST_F(DocFrameTest, ActionsFollowTheMemosFocusAndSelection) {
  form_->Show();
  frame_->DocMemo()->SetText(u"abc");
  frame_->OneLinerBar()->SetVisible(true);
  frame_->OneLinerEdit()->SetFocus();
  frame_->ActionList()->UpdateActions();
  auto action = [this](StringView name) {
    for (int i = 0; i < frame_->ActionList()->ActionCount(); ++i) {
      if (frame_->ActionList()->Actions(i)->Name() == name) return frame_->ActionList()->Actions(i);
    }
    // The cast gives both returns one type, which the deduced result of the lambda needs. An
    // unknown name yields null, and the checks below dereference the result directly.
    return static_cast<TCustomAction*>(nullptr);
  };
  // With the focus in the one-liner, the clipboard actions for the memo are off while inserting
  // the default template stays possible.
  EXPECT_FALSE(action(u"CopyAction")->Enabled());
  EXPECT_FALSE(action(u"PasteAction")->Enabled());
  EXPECT_TRUE(action(u"DefaultTemplateAction")->Enabled());
  frame_->DocMemo()->SetFocus();
  frame_->ActionList()->UpdateActions();
  // The memo now has the focus but no selection, so there is nothing to cut, while pasting needs
  // only the focus.
  EXPECT_FALSE(action(u"CutAction")->Enabled());
  EXPECT_TRUE(action(u"PasteAction")->Enabled());
  frame_->DocMemo()->SelectAll();
  frame_->ActionList()->UpdateActions();
  EXPECT_TRUE(action(u"CopyAction")->Enabled());
  EXPECT_TRUE(action(u"CutAction")->Enabled());
}

TEST_F(DocFrameTest, ToolbarSurroundAndChainedFormHandlers) {
  int shown = 0;
  int hidden = 0;
  form_->OnShow = [&](TObject*) { ++shown; };
  form_->OnHide = [&](TObject*) { ++hidden; };
  // The form's own handlers are assigned before the hook, and the counters show that they still
  // run afterwards.
  frame_->HookParentForm(*form_);
  form_->Show();
  EXPECT_EQ(shown, 1);
  frame_->DocMemo()->SetText(u"word");
  frame_->DocMemo()->SelectAll();
  {
    // The script has to be in place before the click, since it answers the popup that the click
    // opens. The block ends the driver before the form is hidden.
    TScriptedDriver driver(u"popup formatting/c");
    frame_->Toolbar()->ClickItem(frame_->Toolbar()->FindItem(u"ToolsBtn"));
  }
  EXPECT_EQ(frame_->DocMemo()->Text(), u"<c>word</c>");
  form_->Hide();
  EXPECT_EQ(hidden, 1);
}

// ---- end to end: a dialog over a real Free Pascal method --------------------------------

// The entity dialog of the test: the frame on its page, the macros of the
// edited routine.
class TDocTestDialog : public TEntityDialog {
 public:
  explicit TDocTestDialog(const String& storeFolder) : TEntityDialog(nullptr) {
    SetName(u"DocTestDialog");
    SetClientWidth(420);
    SetClientHeight(300);
    frame = new TQorDocFrame(this);
    frame->SetParent(this);
    frame->SetStoreFolder(storeFolder);
    frame->HookParentForm(*this);
    frame->MacroResolver().OnResolveMacro = [this](const String& name, String& value) {
      // The item is asked for at each call, not captured, so the macros follow whatever the dialog
      // is editing. Anything that is not a routine leaves the macro unresolved.
      const auto* routine = dynamic_cast<const TProcItem*>(Item());
      if (routine == nullptr) return false;
      if (SameText(name, u"parameters")) {
        value = routine->Parameters();
        return true;
      }
      if (SameText(name, u"membername")) {
        value = routine->Name();
        return true;
      }
      return false;
    };
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    AddOkCancelButtons(this, 250, 268, ok, cancel);
  }

  // The reference casts throw std::bad_cast for an editable that is not a code item, so this
  // dialog must be given code items only.
  void LoadFromItem(TEditable& item) override { frame->LoadFromEntity(dynamic_cast<TCodeItem&>(item)); }
  void SaveToItem(TEditable& item) override { frame->SaveToEntity(dynamic_cast<TCodeItem&>(item)); }

  TQorDocFrame* frame;
};

class DocFrameFpcTest : public DocFrameTest {};

// What the documentation parser reads from a block of line comments, and how
// the prolog editor writes it: one "// " line per documentation line.
std::unique_ptr<TDocItem> ReadLineComments(const TStrings& text, int first, int last) {
  // Takes the lines from first to last, both included. Only one blank after the slashes is
  // removed, so deeper indentation stays part of the text: "//   x" gives "  x".
  auto doc = std::make_unique<TDocItem>();
  for (int i = first; i <= last; ++i) {
    String line = Trim(text.Strings(i));
    EXPECT_TRUE(line.starts_with(u"//")) << ToUtf8(line);
    line.erase(0, 2);
    if (line.starts_with(u" ")) line.erase(0, 1);
    doc->Lines().Add(line);
  }
  return doc;
}

TEST_F(DocFrameFpcTest, EditedDocumentationOfARealMethodGoesBackIntoTheSource) {
  if (test::FpcSourceDir().empty()) QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2)";
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  // The untouched bytes are kept for the comparison at the end, because the editor changes the
  // string list in place.
  const std::string original = test::ReadBytes(test::FpcSourceDir() + "/packages/fcl-base/src/maskutils.pp");
  TStringList text;
  text.SetText(FromUtf8(original));
  TModuleItem& model = Parse(text.Text());
  TCodeItem* method = nullptr;
  for (int i = 0; i < model.GetChildCount() && method == nullptr; ++i) {
    TCodeItem* child = model.GetChild(i);
    // Looks for the implementation, not the declaration in the class, and takes the first of that
    // name.
    if (child->Kind() == ckMethodImpl && child->Name() == u"ClearChar") {
      method = child;
    }
  }
  ASSERT_NE(method, nullptr);
  ASSERT_TRUE(method->HasProlog());
  const int prolog = method->PrologLine();
  const int header = method->LineNr();
  // Line indices count from zero and the header line itself is not a comment, so the block ends
  // one line before it.
  TDocItem* doc = model.AddDocItem(ReadLineComments(text, prolog, header - 1));
  method->SetDocItem(0, doc);
  // The line counts further down rely on the original comment being exactly one line.
  ASSERT_EQ(doc->Lines().Text(), u"Clear (virtually) a single char in position Position\r\n");

  // The user adds a sentence, then the parameter list from the toolbar (its
  // lines end with a line break; Del takes the memo's last one).
  TDocTestDialog dialog(dir_.PathU());
  dialog.LoadItem(*method);
  EXPECT_EQ(dialog.frame->DocMemo()->Text(), u"Clear (virtually) a single char in position Position\r\n");
  // The driver is created before the dialog runs, because ExecuteItem returns only once the script
  // has clicked OK.
  TScriptedDriver driver(
      u"focus DocFrame.DocMemo\n"
      u"key Ctrl+End\n"
      u"type DocFrame.DocMemo \\nAnswers the blank of the mask.\\n\n"
      u"click DocFrame.Toolbar.ParamListBtn\n"
      u"focus DocFrame.DocMemo\n"
      u"key Del\n"
      u"click OKBtn\n");
  ASSERT_TRUE(dialog.ExecuteItem());
  ASSERT_TRUE(doc->Modified);
  EXPECT_EQ(doc->Lines().Text(),
            u"Clear (virtually) a single char in position Position\r\n"
            u"Answers the blank of the mask.\r\n"
            u"<param name=\"Position\"> (Integer) </param>\r\n");

  // The module editor writes the modified documentation as the prolog.
  TStringsSynchronizer sync(text);
  TModuleEditor editor(&model, &sync);
  TModuleEditorOptions options;
  editor.SetOptions(options);
  {
    // The block closes the transaction before the text is compared with the original.
    TEditTransaction transaction(editor);
    TStringList comment;
    for (int i = 0; i < doc->Lines().Count(); ++i) comment.Add(u"// " + doc->Lines().Strings(i));
    ReplaceItemProlog(editor, *method, comment);
  }
  TStringList before;
  before.SetText(FromUtf8(original));
  // One comment line has become three, so the unit grows by two lines. Everything before the
  // comment keeps its index, and each line from the header on is found two further down.
  ASSERT_EQ(text.Count(), before.Count() + 2);
  for (int i = 0; i < prolog; ++i) ASSERT_EQ(text.Strings(i), before.Strings(i)) << "line " << i;
  EXPECT_EQ(text.Strings(prolog), u"// Clear (virtually) a single char in position Position");
  EXPECT_EQ(text.Strings(prolog + 1), u"// Answers the blank of the mask.");
  EXPECT_EQ(text.Strings(prolog + 2), u"// <param name=\"Position\"> (Integer) </param>");
  for (int i = header; i < before.Count(); ++i) ASSERT_EQ(text.Strings(i + 2), before.Strings(i)) << "line " << i;

  // The copy keeps the name of its unit, as Free Pascal expects of a unit's file. Compiling it
  // shows that the rewritten comment left valid source.
  const std::string source = dir_.File("maskutils.pp");
  text.SaveToFile(FromUtf8(source));
  std::string out;
  EXPECT_EQ(test::CompileWithFpc(dir_.File(""), source, {}, &out), 0) << out;
}

}  // namespace
}  // namespace qor

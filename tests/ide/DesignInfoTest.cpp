// The design information read from the source: the designed class of a
// unit with a form file, .NET form classes in Pascal and C# with what their
// InitializeComponent assigns, the text designer's answers, and the
// designed class and event handlers of every Lazarus form unit compared with
// its .lfm file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "ide/views/DesignInfoExtractors.h"
#include "ide/views/TextDesigner.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// Fixture for tests that parse a source and then read its design information, either straight from
// the model or through a TTextDesignerInterface built over that model. Pascal sources go through
// the inherited Parse, C# sources through ParseCSharp, which keeps its explorer in the fixture.
class DesignInfoTest : public PascalParserTest {
 protected:
  DesignInfoTest() : PascalParserTest(false) {}
  // The extractors are registered before a test body runs, because the tests read DesignInfo()
  // right after parsing with no step of their own in between. TearDown undoes this in reverse,
  // with the base class last.
  void SetUp() override {
    PascalParserTest::SetUp();
    RegisterDesignInfoExtractors();
  }
  void TearDown() override {
    UnregisterDesignInfoExtractors();
    csharp_.reset();
    PascalParserTest::TearDown();
  }
  // Each call replaces the explorer of the call before, so a model reference, an item pointer or a
  // designer from an earlier call must not be used afterwards.
  TModuleItem& ParseCSharp(const String& text) {
    csharp_ = std::make_unique<TCSharpModuleExplorer>();
    csharp_->ExploreText(nullptr, text);
    return csharp_->Model();
  }
  // The callback holds a reference to the model, not a copy, so the model has to outlive the
  // designer returned here.
  TTextDesignerInterface Designer(TModuleItem& model) {
    return TTextDesignerInterface([&model] { return &model; });
  }
  // Looks only in the first class found under that name. The result is nullptr when there is no
  // such class, and tests also pass on the result for a member that does not exist, to check the
  // designer's answer to it.
  static TCodeItem* Member(TModuleItem& model, const String& cls, const String& name) {
    TCodeItem::TCodeItemList list;
    model.GetItemsByName(cls, list, TCodeItems{ckClass}, true);
    return list.empty() ? nullptr : list.front()->FindChild(name);
  }
  // Copies the list in its own order, so a comparison with an expected vector checks the order as
  // well as the content.
  static std::vector<String> Names(const TStringList& list) {
    std::vector<String> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
  }
  // "component.event=handler" of every entry.
  static std::vector<String> Entries(const TEventInfoList& list) {
    std::vector<String> out;
    for (int i = 0; i < list.Count(); ++i)
      out.push_back(list.Items(i).ComponentPath + u"." + list.Items(i).EventName + u"=" + list.Items(i).HandlerName);
    return out;
  }
  // Null until a test calls ParseCSharp; Pascal tests never fill it.
  std::unique_ptr<TCSharpModuleExplorer> csharp_;
};

// THelper comes first and has as many default-section members as TMainForm, one field and one
// method each, so neither position nor count can explain why TMainForm is picked: its TForm
// ancestor has to. FValue sits in a private section to serve as a field that is not a component.
const char* const kTwoPublicClasses = R"(unit Two;
interface
type
  THelper = class(TObject)
    Count: Integer;
    procedure Run;
  end;
  TMainForm = class(TForm)
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
  private
    FValue: Integer;
  end;
implementation
{$R *.dfm}
procedure THelper.Run; begin end;
procedure TMainForm.Button1Click(Sender: TObject); begin end;
end.
)";

TEST_F(DesignInfoTest, AFormUnitDesignsItsFormClass) {
  TModuleItem& model = Parse(FromUtf8(kTwoPublicClasses));
  // The cast also checks the kind of design information: a form-file unit must not get the .NET
  // kind that the later tests expect.
  ASSERT_NE(dynamic_cast<TDFMModuleDesignInfo*>(model.DesignInfo()), nullptr);
  EXPECT_EQ(model.DesignInfo()->DesignClassName(), u"TMainForm");
  TTextDesignerInterface designer = Designer(model);
  EXPECT_TRUE(designer.IsActive());
  EXPECT_FALSE(designer.IsDotNetDesigner());
  EXPECT_EQ(designer.Capabilities(), 0);
  // Pascal names match in any case. The answer is 1 for the designed class of a form-file unit, 2
  // for that of a .NET form and 0 for any other class.
  EXPECT_EQ(designer.DesignedClassKind(u"tmainform"), 1);
  EXPECT_EQ(designer.DesignedClassKind(u"THelper"), 0);
  EXPECT_EQ(designer.ComponentFieldKind(Member(model, u"TMainForm", u"Button1")), 1);
  EXPECT_EQ(designer.ComponentFieldKind(Member(model, u"TMainForm", u"FValue")), 0);
  // Count is in a default section just like Button1, but its class is not the designed one, so it
  // is no component field. Run fails as an event handler below for the same reason.
  EXPECT_EQ(designer.ComponentFieldKind(Member(model, u"THelper", u"Count")), 0);
  EXPECT_TRUE(designer.IsEventHandler(Member(model, u"TMainForm", u"Button1Click")));
  EXPECT_FALSE(designer.IsEventHandler(Member(model, u"THelper", u"Run")));
  TStringList methods;
  TCodeItem::TCodeItemList classes;
  model.GetItemsByName(u"TMainForm", classes, TCodeItems{ckClass}, true);
  designer.GetMethodNames(classes.front(), methods);
  EXPECT_EQ(Names(methods), (std::vector<String>{u"Button1Click"}));
  TEventInfoList events;
  // Here the call reports false: this unit has no InitializeComponent from which assignments could
  // be read.
  EXPECT_FALSE(designer.GetEventAssignments(u"TMainForm", u"", events));
  String root;
  designer.GetRootClassName(root);
  EXPECT_EQ(root, u"TMainForm");
}

TEST_F(DesignInfoTest, WithoutAFormAncestorTheMostDefaultSectionMembersWin) {
  // One row holds the class declarations to put in a unit and the class expected to be designed.
  // In the first row TA has one default-section member (X) and TB three (Y, Z and P), so TB wins.
  // In the last row TB is empty and TA has two, yet TB wins because it descends from TFrame.
  struct Case {
    const char* classes;
    const char* designed;  // "" for none
  } cases[] = {
      {"TA = class(TObject)\n  X: Integer;\nend;\nTB = class(TObject)\n  Y, Z: Integer;\n  procedure P;\nend;\n", "TB"},
      // Every candidate holds a property in its default section: all score
      // 0, the first wins.
      {"TA = class(TObject)\n  X: Integer;\n  property PX: Integer read X;\nend;\n"
       "TB = class(TObject)\n  Y, Z: Integer;\n  property PY: Integer read Y;\nend;\n",
       "TA"},
      // Only one has default-section members.
      {"TA = class(TObject)\nprivate\n  X: Integer;\nend;\nTB = class(TObject)\n  Y: Integer;\nend;\n", "TB"},
      // None has: no design information.
      {"TA = class(TObject)\nprivate\n  X: Integer;\nend;\nTB = class(TObject)\npublic\n  Y: Integer;\nend;\n", ""},
      // A frame counts like a form.
      {"TA = class(TObject)\n  X, Y: Integer;\nend;\nTB = class(TFrame)\nend;\n", "TB"},
  };
  for (const Case& c : cases) {
    // Adds the row's class text to a failure message, which otherwise would not tell which row
    // failed.
    SCOPED_TRACE(c.classes);
    // Every row gets the same unit frame with the {$R *.dfm} directive, so the outcome depends on
    // the classes alone.
    TModuleItem& model =
        Parse(FromUtf8(std::string("unit U;\ninterface\ntype\n") + c.classes + "implementation\n{$R *.dfm}\nend.\n"));
    // The first character of an empty string is its terminator, so this is the test for a row that
    // expects no designed class.
    if (*c.designed == 0) {
      EXPECT_EQ(model.DesignInfo(), nullptr);
      EXPECT_FALSE(Designer(model).IsActive());
    } else {
      // An assertion rather than an expectation, since the next line dereferences the pointer. A
      // failure ends the whole test, and the rows after it are not tried.
      ASSERT_NE(model.DesignInfo(), nullptr);
      EXPECT_EQ(model.DesignInfo()->DesignClassName(), FromUtf8(c.designed));
    }
  }
}

TEST_F(DesignInfoTest, AUnitWithoutAFormFileHasNoDesignInfoAndTheDesignerIsInactive) {
  // The ancestor is TForm, but the unit has no {$R *.dfm}, and without that directive the ancestor
  // alone gives no design information.
  TModuleItem& model = Parse(u"unit U;\ninterface\ntype\n  TForm1 = class(TForm)\n  end;\nimplementation\nend.\n");
  EXPECT_EQ(model.DesignInfo(), nullptr);
  TTextDesignerInterface designer = Designer(model);
  EXPECT_FALSE(designer.IsActive());
  EXPECT_EQ(designer.DesignedClassKind(u"TForm1"), 0);
  EXPECT_FALSE(designer.IsEventHandler(Member(model, u"TForm1", u"X")));
  // Starts with a non-empty value to prove that the call clears the string when nothing is
  // designed, rather than leaving it as it was.
  String root = u"x";
  designer.GetRootClassName(root);
  EXPECT_EQ(root, u"");
  // A designer built without a callback has no model to ask. It must still answer, and accept a
  // null field.
  TTextDesignerInterface none;
  EXPECT_FALSE(none.IsActive());
  EXPECT_EQ(none.ComponentFieldKind(nullptr), 0);
}

// Builds the unit around a given type for the Components field, so two tests can differ in that
// type alone. The three fields are set up differently on purpose: Button1 is created and added to
// Controls, Panel1 is created but not added, and Components is only declared.
std::string PascalDotNetForm(const std::string& componentsType) {
  return R"(unit WinForm;
interface
type
  TWinForm = class(System.Windows.Forms.Form)
  {$REGION 'Designer Managed Code'}
  strict private
    Components: )" +
         componentsType + R"(;
    Button1: System.Windows.Forms.Button;
    Panel1: System.Windows.Forms.Panel;
    procedure InitializeComponent;
    procedure Button1_Click(sender: System.Object; e: System.EventArgs);
    procedure TWinForm_Load(sender: System.Object; e: System.EventArgs);
  {$ENDREGION}
  end;
implementation
{$REGION 'Windows Form Designer generated code'}
procedure TWinForm.InitializeComponent;
begin
  Self.Button1 := System.Windows.Forms.Button.Create;
  Self.Panel1 := System.Windows.Forms.Panel.Create;
  Self.Button1.Text := 'Go';
  Include(Self.Button1.Click, Self.Button1_Click);
  Self.Controls.Add(Self.Button1);
  Include(Self.Load, Self.TWinForm_Load);
end;
{$ENDREGION}
procedure TWinForm.Button1_Click(sender: System.Object; e: System.EventArgs); begin end;
procedure TWinForm.TWinForm_Load(sender: System.Object; e: System.EventArgs); begin end;
end.
)";
}

TEST_F(DesignInfoTest, APascalDotNetFormCollectsComponentsControlsAndEvents) {
  TModuleItem& model = Parse(FromUtf8(PascalDotNetForm("System.ComponentModel.Container")));
  auto* info = dynamic_cast<TDotNetDesignInfo*>(model.DesignInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->DesignClassName(), u"TWinForm");
  // The expected order is alphabetical, while the class declares Components first. Components is
  // listed although InitializeComponent never assigns it.
  EXPECT_EQ(Names(info->ComponentNames()), (std::vector<String>{u"Button1", u"Components", u"Panel1"}));
  // Panel1 is missing because only Button1 is passed to Controls.Add. This difference is what
  // ComponentFieldKind reports below: 2 for Button1, 1 for Panel1.
  EXPECT_EQ(Names(info->ControlNames()), (std::vector<String>{u"Button1"}));
  // Dispose is in the list although the unit declares no such method.
  EXPECT_EQ(Names(info->MethodNames()),
            (std::vector<String>{u"Button1_Click", u"Dispose", u"InitializeComponent", u"TWinForm_Load"}));
  TTextDesignerInterface designer = Designer(model);
  EXPECT_TRUE(designer.IsDotNetDesigner());
  EXPECT_EQ(designer.DesignedClassKind(u"TWinForm"), 2);
  EXPECT_EQ(designer.ComponentFieldKind(Member(model, u"TWinForm", u"Button1")), 2);
  EXPECT_EQ(designer.ComponentFieldKind(Member(model, u"TWinForm", u"Panel1")), 1);
  EXPECT_TRUE(designer.IsEventHandler(Member(model, u"TWinForm", u"TWinForm_Load")));
  TEventInfoList events;
  // The second argument matches nothing in the form, and both assignments must be returned all the
  // same.
  ASSERT_TRUE(designer.GetEventAssignments(u"TWinForm", u"ignored", events));
  // Include on Self: the class is the component.
  EXPECT_EQ(Entries(events), (std::vector<String>{u"Button1.Click=Button1_Click", u"TWinForm.Load=TWinForm_Load"}));
}

TEST_F(DesignInfoTest, AComponentsFieldOfAnotherTypeGivesNoDesignInfo) {
  // The designer regions and InitializeComponent are unchanged from the test above; the container
  // type alone decides that there is no design information.
  TModuleItem& model = Parse(FromUtf8(PascalDotNetForm("System.Collections.ArrayList")));
  EXPECT_EQ(model.DesignInfo(), nullptr);
}

// Helper is a private method like the two handlers but is never assigned to an event, so it shows
// that assignment is what makes a handler here. The test below edits this text by searching for
// the region lines and for System.ComponentModel.IContainer. Those must stay in it as written, or
// find returns npos and replace throws.
const char* const kCSharpForm = R"(using System;
namespace App
{
    public class MainForm : System.Windows.Forms.Form
    {
        private System.Windows.Forms.Button okButton;
        private System.Windows.Forms.Label label;
        private System.ComponentModel.IContainer components = null;

        #region Windows Form Designer generated code
        private void InitializeComponent()
        {
            this.okButton = new System.Windows.Forms.Button();
            this.label = new System.Windows.Forms.Label();
            this.okButton.Text = "OK";
            this.okButton.Click += new System.EventHandler(this.okButton_Click);
            this.Load += new System.EventHandler(this.MainForm_Load);
            this.Controls.Add(this.okButton);
        }
        #endregion

        private void okButton_Click(object sender, EventArgs e) { }
        private void MainForm_Load(object sender, EventArgs e) { }
        private void Helper() { }
    }
}
)";

TEST_F(DesignInfoTest, ACSharpFormCollectsItsComponentsAndHandlers) {
  TModuleItem& model = ParseCSharp(FromUtf8(kCSharpForm));
  auto* info = dynamic_cast<TDotNetDesignInfo*>(model.DesignInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->DesignClassName(), u"MainForm");
  // As in the Pascal form, the container field counts although InitializeComponent does not touch
  // it, and the names come sorted rather than in declaration order.
  EXPECT_EQ(Names(info->ComponentNames()), (std::vector<String>{u"components", u"label", u"okButton"}));
  EXPECT_EQ(Names(info->ControlNames()), (std::vector<String>{u"okButton"}));
  TTextDesignerInterface designer = Designer(model);
  EXPECT_EQ(designer.DesignedClassKind(u"MainForm"), 2);
  EXPECT_EQ(designer.DesignedClassKind(u"mainform"), 0);  // C# names keep their case
  TCodeItem::TCodeItemList classes;
  model.GetItemsByName(u"MainForm", classes, TCodeItems{ckClass}, true);
  ASSERT_EQ(classes.size(), 1u);
  TCodeItem* cls = classes.front();
  EXPECT_TRUE(designer.IsEventHandler(cls->FindChild(u"okButton_Click")));
  EXPECT_TRUE(designer.IsAssignedEventHandler(cls->FindChild(u"MainForm_Load")));
  EXPECT_FALSE(designer.IsEventHandler(cls->FindChild(u"Helper")));
  // The label is created but not added to Controls, so it is a component (1) and not a control
  // (2).
  EXPECT_EQ(designer.ComponentFieldKind(cls->FindChild(u"label")), 1);
  TEventInfoList events;
  ASSERT_TRUE(designer.GetEventAssignments(u"MainForm", u"", events));
  EXPECT_EQ(Entries(events), (std::vector<String>{u"okButton.Click=okButton_Click", u"MainForm.Load=MainForm_Load"}));

  // Outside a region, or with another container type: nothing.
  std::string text = kCSharpForm;
  // Only the two region directives are taken out; InitializeComponent itself stays in the class as
  // an ordinary method.
  text.replace(text.find("#region"), std::string("#region Windows Form Designer generated code").size(), "");
  text.replace(text.find("#endregion"), std::string("#endregion").size(), "");
  // This replaces the explorer behind model, cls and designer, so none of them may be used from
  // here on.
  EXPECT_EQ(ParseCSharp(FromUtf8(text)).DesignInfo(), nullptr);
  text = kCSharpForm;
  // Starts again from the full text with its regions and changes only letter case, which in C#
  // names another type.
  text.replace(text.find("System.ComponentModel.IContainer"), std::string("System.ComponentModel.IContainer").size(),
               "System.ComponentModel.icontainer");
  EXPECT_EQ(ParseCSharp(FromUtf8(text)).DesignInfo(), nullptr);
}

// ---- the Lazarus form units -----------------------------------------------------------

std::string LazarusSourceDir() {
  // When the variable is set it decides alone: if it does not name a directory, the result is
  // empty and the installed sources are not tried instead.
  if (const char* env = std::getenv("QOR_LAZARUS_SOURCE"))
    return std::filesystem::is_directory(env) ? std::string(env) : std::string();
  const std::filesystem::path base = "/usr/lib/lazarus";
  std::error_code ec;
  // The overload with an error code returns false for a missing directory instead of throwing, so
  // a machine without the sources gets an empty result and the test is skipped.
  if (!std::filesystem::is_directory(base, ec)) return std::string();
  std::vector<std::string> versions;
  for (const auto& entry : std::filesystem::directory_iterator(base, ec))
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "lcl")) versions.push_back(entry.path());
  // The paths are compared as text and the last one is taken. Directories without an lcl folder
  // were left out above.
  std::sort(versions.begin(), versions.end());
  return versions.empty() ? std::string() : versions.back();
}

// The expected side of the comparison, as the form file states it. Names keep the file's spelling,
// and the set counts a handler once even if several events use it.
struct FormFile {
  std::string rootClass;
  std::set<std::string> handlers;  // of the root object, outside inline frames
};

// The cast is needed because isalnum is undefined for negative values, which bytes above 127 can
// be where char is signed.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The identifier at pos (after blanks), pos moved past it; "" when none.
std::string IdentAt(const std::string& line, size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  // For "  OnClick = Go" with pos 0, the blanks are skipped, start is 2, and the result is
  // "OnClick" with pos at 9. A second call skips the blank, stops at '=' and returns "" with pos
  // at 10. So pos moves past blanks even when there is no identifier, and callers rely on that to
  // detect the end of a line.
  const size_t start = pos;
  while (pos < line.size() && IsIdentChar(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

// The root's class from the header and every "OnX = Handler" line, except
// those inside an "inline" child (a frame with handlers of its own class).
FormFile ReadFormFile(const std::string& bytes) {
  FormFile form;
  std::istringstream in(bytes);
  std::string line;
  std::vector<bool> inlined;  // per open object
  while (std::getline(in, line)) {
    // getline splits at the line feed only, so a file with Windows line ends leaves a carriage
    // return that would defeat the end-of-line checks below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t pos = 0;
    const std::string word = IdentAt(line, pos);
    const String lower = LowerCase(FromUtf8(word));
    if (lower == u"object" || lower == u"inherited" || lower == u"inline") {
      const size_t colon = line.find(':', pos);
      if (colon == std::string::npos) continue;
      size_t at = colon + 1;
      // Only the first header sets the root class; later headers are children. For "object Form1:
      // TForm1", at starts behind the colon and IdentAt yields "TForm1".
      if (form.rootClass.empty()) form.rootClass = IdentAt(line, at);
      // An object inside an inline frame inherits the mark, so a plain "object" nested in a frame
      // is left out just like the frame itself.
      inlined.push_back((!inlined.empty() && inlined.back()) || lower == u"inline");
    } else if (lower == u"end" && IdentAt(line, pos).empty() && pos >= line.size()) {
      // The check matters because pop_back on an empty vector is undefined.
      if (!inlined.empty()) inlined.pop_back();
    } else if (word.size() > 2 && word.compare(0, 2, "On") == 0) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      // Requires '=' directly after the name and its blanks; a line with anything else there is no
      // assignment.
      if (pos >= line.size() || line[pos] != '=') continue;
      ++pos;
      const std::string handler = IdentAt(line, pos);
      while (pos < line.size() && line[pos] == ' ') ++pos;
      // The value must be one identifier that fills the rest of the line. "OnX = 12" is dropped
      // for its leading digit, "OnX = 'a'" because no identifier starts at the quote, and "OnX =
      // A.B" because ".B" is left over.
      if (handler.empty() || pos < line.size() || std::isdigit(static_cast<unsigned char>(handler[0]))) continue;
      if (inlined.empty() || !inlined.back()) form.handlers.insert(handler);
    }
  }
  return form;
}

// The class descends directly from TForm, TDataModule or TFrame.
bool IsRootClass(const TCodeItem& cls) {
  // The cast is unchecked, so callers must pass a class item; they get theirs from lookups
  // restricted to ckClass. Only the ancestor named in the declaration counts: a class derived from
  // another form class gives false, even if that one descends from TForm.
  const String& ancestor = static_cast<const TClassItem&>(cls).Ancestor();
  return AnsiSameText(ancestor, u"TForm") || AnsiSameText(ancestor, u"TDataModule") ||
         AnsiSameText(ancestor, u"TFrame");
}

// Works byte by byte and is applied to method names, handler names and unit source alike, so that
// they can be compared without regard to case, as Pascal does.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

TEST_F(DesignInfoTest, LazarusFormUnitsDesignTheirFormFilesClassWithItsHandlers) {
  const std::string root = LazarusSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  std::vector<std::filesystem::path> forms;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".lfm") forms.push_back(entry.path());
  // Directory iteration has no defined order; sorting keeps the report the same from run to run.
  std::sort(forms.begin(), forms.end());

  int units = 0, classesMatched = 0, handlersMatched = 0;
  // Differences with a known cause are counted here and printed, but do not fail the test. Those
  // without one go to unexplained, which must stay empty.
  std::map<std::string, int> reasons;
  std::vector<std::string> unexplained;
  for (const auto& lfm : forms) {
    std::filesystem::path unit;
    // The loop does not stop at the first hit, so the .pp file is used if both exist.
    for (const char* ext : {".pas", ".pp"}) {
      auto candidate = lfm;
      candidate.replace_extension(ext);
      if (std::filesystem::exists(candidate)) unit = candidate;
    }
    if (unit.empty()) {
      ++reasons["no unit beside the form file"];
      continue;
    }
    const FormFile form = ReadFormFile(ReadBytes(lfm.string()));
    // Kept beyond parsing, because the handler checks below search this text for names the model
    // does not account for.
    const std::string source = ReadBytes(unit.string());
    TModuleItem& model = Parse(FromUtf8(source));
    // The parser marks form files of the Delphi kinds; a Lazarus unit's
    // "{$R *.lfm}" is marked here, and the extractor runs again.
    if (model.DesignInfo() == nullptr) model.SetDesignInfo(std::make_unique<TDFMModuleDesignInfo>(model, 0));
    TPascalDesignInfoExtractor().Initialize(model, nullptr, FromUtf8(source));
    ++units;
    // Cuts off the root directory and the separator, leaving a relative path for messages.
    const std::string name = lfm.string().substr(root.size() + 1);
    TTextDesignerInterface designer = Designer(model);
    String designed;
    designer.GetRootClassName(designed);
    if (!AnsiSameText(designed, FromUtf8(form.rootClass))) {
      TCodeItem::TCodeItemList found;
      model.GetItemsByName(FromUtf8(form.rootClass), found, TCodeItems{ckClass}, true);
      TCodeItem::TCodeItemList picked;
      model.GetItemsByName(designed, picked, TCodeItems{ckClass}, true);
      if (found.empty()) {
        ++reasons["the form's class is not declared in its unit"];
      } else if (!picked.empty() && IsRootClass(*picked.front()) && !IsRootClass(*found.front())) {
        // The unit holds a second designed class: a form's own ancestor
        // picks it before the form file's class, whose ancestor is another.
        ++reasons["another class of the unit descends from TForm, TDataModule or TFrame"];
      } else {
        unexplained.push_back(name + ": designed " + ToUtf8(designed) + " instead of " + form.rootClass);
      }
      // The handlers are not compared when the classes differ, as the methods would belong to
      // another class than the form file's.
      continue;
    }
    ++classesMatched;
    TCodeItem::TCodeItemList classes;
    model.GetItemsByName(designed, classes, TCodeItems{ckClass}, true);
    ASSERT_FALSE(classes.empty()) << name;
    TClassItem* cls = static_cast<TClassItem*>(classes.front());
    TStringList methods;
    designer.GetMethodNames(cls, methods);
    std::set<std::string> found;
    for (int i = 0; i < methods.Count(); ++i) found.insert(Lower(ToUtf8(methods.Get(i))));
    std::set<std::string> named;
    for (const std::string& h : form.handlers) named.insert(Lower(h));
    // Stays true only if both sets are equal; the two loops below check one direction each.
    bool same = true;
    for (const std::string& h : named) {
      if (found.count(h)) continue;
      same = false;
      TCodeItem* member = cls->FindChild(FromUtf8(h));
      // The order of these branches matters, as the first that fits names the cause. A method
      // found in the class itself was only missed for its section. Otherwise a class with another
      // ancestor may inherit the handler. Only for a direct descendant of TForm, TDataModule or
      // TFrame does absence from the whole source count as a reason.
      if (member != nullptr && member->Kind() == ckMethod)
        ++reasons["a handler declared outside the default section"];
      else if (!IsRootClass(*cls))
        ++reasons["a handler of an ancestor form"];
      else if (member == nullptr && Lower(source).find(h) == std::string::npos)
        ++reasons["the form file names a handler its unit does not declare"];
      else
        unexplained.push_back(name + ": handler " + h + " not found");
    }
    // The opposite direction: methods the designer reports but the form file does not name. These
    // are only counted, never treated as unexplained.
    for (const std::string& f : found) {
      if (named.count(f)) continue;
      same = false;
      // A default-section method no form file line names: assigned in code
      // (its name appears again in the unit) or not a handler at all.
      size_t uses = 0;
      const std::string lower = Lower(source);
      // Counts each occurrence of the name in the lower-cased source. A declaration and an
      // implementation make 2, so a method that is also assigned in code, as in "OnClick :=
      // @DoIt", reaches 3 and passes the "uses > 2" test.
      for (size_t at = lower.find(f); at != std::string::npos; at = lower.find(f, at + 1)) ++uses;
      ++reasons[uses > 2 ? "a default-section method used in code, not in the form file"
                         : "a default-section method no form file line names"];
    }
    if (same) ++handlersMatched;
  }
  std::cout << "Lazarus form units: " << units << ", designed class as in the form file: " << classesMatched
            << ", handlers as in the form file: " << handlersMatched << "\n";
  for (const auto& [why, n] : reasons) std::cout << "  " << n << " x " << why << "\n";
  for (const std::string& u : unexplained) std::cout << "  unexplained: " << u << "\n";
  // Guards against an empty success: if the directory held few or no form units, nothing would be
  // unexplained and the next check would pass without having compared much.
  EXPECT_GT(units, 500);
  EXPECT_TRUE(unexplained.empty());
}

}  // namespace
}  // namespace qor::test

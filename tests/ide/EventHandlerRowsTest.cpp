// The event handler analysis over a parsed form class and a designer that
// answers from a table: wired rows, unwired candidates, sorting with its
// toggle, the rows of a handler, the report and the view state; and the two
// designer filters of the members list by the hide switches and the split
// options.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "explorer/views/DisplayCache.h"
#include "ide/events/DesignerFilters.h"
#include "ide/events/EventHandlerRows.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor::test {
namespace {

// The form class the analysis and the filters read. Declaration order matters: the filter tests
// index their rows by it, from Button1 at 0 to Helper at 9. Panel0 has no component in the
// designer's root, and the private FCount and Helper show that the switches leave that section
// alone.
constexpr const Char* kUnit =
    u"unit Main;\r\n"
    u"interface\r\n"
    u"type\r\n"
    u"  TMainForm = class(TForm)\r\n"
    u"    Button1: TButton;\r\n"
    u"    Button2: TButton;\r\n"
    u"    Timer1: TTimer;\r\n"
    u"    Panel0: TPanel;\r\n"
    u"    procedure ClickAll(Sender: TObject);\r\n"
    u"    procedure FormCreate(Sender: TObject);\r\n"
    u"    procedure FormDestroy(Sender: TObject);\r\n"
    u"    procedure Spare(Sender: TObject);\r\n"
    u"  private\r\n"
    u"    FCount: Integer;\r\n"
    u"    procedure Helper;\r\n"
    u"  end;\r\n"
    u"implementation\r\n"
    u"procedure TMainForm.ClickAll(Sender: TObject);\r\n"
    u"begin\r\n"
    u"end;\r\n"
    u"procedure TMainForm.FormCreate(Sender: TObject);\r\n"
    u"begin\r\n"
    u"end;\r\n"
    u"procedure TMainForm.FormDestroy(Sender: TObject);\r\n"
    u"begin\r\n"
    u"end;\r\n"
    u"procedure TMainForm.Spare(Sender: TObject);\r\n"
    u"begin\r\n"
    u"end;\r\n"
    u"procedure TMainForm.Helper;\r\n"
    u"begin\r\n"
    u"end;\r\n"
    u"end.\r\n";

// A control the form inherits from its ancestor form.
class InheritedButton : public TButton {
 public:
  // The csAncestor state is the one difference from a plain TButton. It makes the component filter
  // give Button2 image 48 and group 6 where Button1 gets 49 and 5.
  explicit InheritedButton(TComponent* owner) : TButton(owner) { IncludeState(csAncestor); }
};

// The designed root.
class TMainForm : public TWinControl {
  QOR_PERSISTENT_CLASS(TMainForm)

 public:
  using TWinControl::TWinControl;
};

// A designer answering from its table; its root owns two controls (one
// inherited from an ancestor form) and a component.
class TableDesigner : public TDesignerInterface {
 public:
  // The components are created with the root as owner, which frees them, so no pointers to them
  // are kept here.
  TableDesigner() : root_(std::make_unique<TMainForm>(nullptr)) {
    root_->SetName(u"MainForm");
    auto* button1 = new TButton(root_.get());
    button1->SetName(u"Button1");
    auto* button2 = new InheritedButton(root_.get());
    button2->SetName(u"Button2");
    auto* timer = new TComponent(root_.get());
    timer->SetName(u"Timer1");
  }
  TComponent* Root() override { return root_.get(); }
  // Answers from the table rather than from the root object, so a test can give an empty name or a
  // class the unit does not declare.
  void GetRootClassName(String& name) override { name = rootClass; }
  void GetMethodNames(TCodeItem*, TStrings& strings) override {
    for (const String& name : methods) strings.Add(name);
  }
  // A refusal returns before the list is touched. Both name arguments are ignored, so the same
  // events come back whichever class is asked about.
  bool GetEventAssignments(const String&, const String&, TEventInfoList& list) override {
    if (!answers) return false;
    for (const TEventHandlerInfo& info : events) list.Add(info.ComponentPath, info.EventName, info.HandlerName);
    return true;
  }
  bool CanShowNonVisual() override { return true; }
  // Goes by field name alone, so Button2 is a 2 here although its component is inherited. Panel0,
  // like a method or a private field, falls through to 0.
  int ComponentFieldKind(TCodeItem* field) override {
    const String name(field->Name());
    return name == u"Button1" || name == u"Button2" ? 2 : name == u"Timer1" ? 1 : 0;
  }
  bool IsComponentField(TCodeItem* field) override { return ComponentFieldKind(field) != 0; }
  // Ignores case and looks in the candidate table, not in the events, so Spare counts as a handler
  // here although nothing is wired to it.
  bool IsEventHandler(TCodeItem* method) override {
    for (const String& name : methods)
      if (SameText(name, method->Name())) return true;
    return false;
  }

  String rootClass = u"TMainForm";
  // Unsorted and with ClickAll twice on purpose: the analysis has to sort for itself and must not
  // give a second row for a repeated name.
  std::vector<String> methods = {u"Spare", u"FormCreate", u"ClickAll", u"FormDestroy", u"ClickAll"};
  // The lower-case clickall checks that handler names match without regard to case; otherwise
  // ClickAll and clickall would be two handlers. An empty component path marks an event of the
  // form itself.
  std::vector<TEventHandlerInfo> events = {{u"Button1", u"OnClick", u"ClickAll"},
                                           {u"Panel0.Button2", u"OnClick", u"clickall"},
                                           {u"", u"OnCreate", u"FormCreate"},
                                           {u"", u"OnDestroy", u"FormDestroy"}};
  bool answers = true;

 private:
  std::unique_ptr<TMainForm> root_;
};

// Joins the parsed unit with the table designer. GoogleTest builds a new fixture for each test, so
// changes to the table or to the sort order do not reach the next one.
class EventHandlerRowsTest : public PascalParserTest {
 protected:
  void SetUp() override {
    PascalParserTest::SetUp();
    module_ = &Parse(kUnit);
  }
  // Holds plain pointers to the fixture's members, so a source must not outlive the test. The last
  // part of the path is what the status line shows as Main.pas.
  TEventAnalysisSource Source() { return TEventAnalysisSource{&designer_, module_, nullptr, u"/src/app/Main.pas"}; }
  // Flattens a row to component, event and handler with its image, as in "Button1|OnClick|ClickAll
  // 50", so one comparison checks order, content and image together.
  static std::vector<std::string> Lines(const TEventHandlerRows& rows) {
    std::vector<std::string> out;
    for (int i = 0; i < rows.Count(); ++i) {
      const TEventHandlerInfo& row = rows.Row(i);
      out.push_back(ToUtf8(row.ComponentPath + u"|" + row.EventName + u"|" + row.HandlerName) + " " +
                    std::to_string(TEventHandlerRows::ImageOf(row)));
    }
    return out;
  }

  TableDesigner designer_;
  TModuleItem* module_ = nullptr;
  TEventHandlerRows rows_;
};

TEST_F(EventHandlerRowsTest, WiredRowsThenOneRowForEachCandidateNoEventUses) {
  ASSERT_TRUE(rows_.Rebuild(Source()));
  EXPECT_EQ(rows_.Status(), u"Designer class: TMainForm in Main.pas");
  // By handler, ascending: a handler on two events gives two rows; Spare is
  // wired to nothing.
  EXPECT_EQ(Lines(rows_),
            (std::vector<std::string>{"Button1|OnClick|ClickAll 50", "Panel0.Button2|OnClick|clickall 50",
                                      "|OnCreate|FormCreate 0", "|OnDestroy|FormDestroy 0", "||Spare 0"}));
  // The numbers are positions in the current sort order, so they hold only until the rows are
  // sorted again.
  EXPECT_EQ(rows_.RowsOfHandler(u"CLICKALL"), (std::vector<int>{0, 1}));
  // Empty parts are not dropped: a form event starts with the dot, and the unwired Spare has
  // nothing on either side of it.
  EXPECT_EQ(rows_.Report(),
            u"Button1.OnClick -> ClickAll\r\nPanel0.Button2.OnClick -> clickall\r\n.OnCreate -> FormCreate\r\n"
            u".OnDestroy -> FormDestroy\r\n. -> Spare\r\n");
  EXPECT_EQ(rows_.HandlersOfComponent(u"button1"), (std::vector<String>{u"ClickAll"}));
}

TEST_F(EventHandlerRowsTest, NoDesignerNoRootClassOrNoAnswerGiveNoRows) {
  // The four cases are no designer, an empty root class, a class the unit lacks, and a designer
  // that refuses. Each pass makes its own designer, so one failure cannot cause the next.
  for (int failure = 0; failure < 4; ++failure) {
    SCOPED_TRACE(failure);
    TableDesigner designer;
    TEventAnalysisSource source = Source();
    source.Designer = &designer;
    if (failure == 0) source.Designer = nullptr;
    if (failure == 1) designer.rootClass.clear();
    if (failure == 2) designer.rootClass = u"TOtherForm";
    if (failure == 3) designer.answers = false;
    EXPECT_FALSE(rows_.Rebuild(source));
    EXPECT_EQ(rows_.Count(), 0);
    EXPECT_EQ(rows_.Status(), kNoDesignerInformation);
  }
}

TEST_F(EventHandlerRowsTest, TheSameColumnTogglesTheOrderAnotherSortsAscending) {
  ASSERT_TRUE(rows_.Rebuild(Source()));
  // Rows start sorted by handler, ascending, so naming that column again turns the order round and
  // brings Spare to the top.
  rows_.SetSortColumn(escHandler);
  EXPECT_TRUE(rows_.Descending());
  EXPECT_EQ(Lines(rows_).front(), "||Spare 0");
  rows_.SetSortColumn(escComponent);
  EXPECT_FALSE(rows_.Descending());
  // Three rows share the empty path. Spare comes first among them because its event is empty too;
  // by handler name it would follow FormCreate and FormDestroy.
  EXPECT_EQ(Lines(rows_),
            (std::vector<std::string>{"||Spare 0", "|OnCreate|FormCreate 0", "|OnDestroy|FormDestroy 0",
                                      "Button1|OnClick|ClickAll 50", "Panel0.Button2|OnClick|clickall 50"}));
  rows_.SetSortColumn(escEvent);
  EXPECT_EQ(Lines(rows_).front(), "||Spare 0");
  // Both OnClick rows tie on the event, and Button1 stands before Panel0.Button2.
  EXPECT_EQ(Lines(rows_)[1], "Button1|OnClick|ClickAll 50");
}

TEST_F(EventHandlerRowsTest, TheViewStateKeepsWhatItCannotRead) {
  // The sort column can be set before any rebuild, so the view state does not depend on there
  // being rows.
  rows_.SetSortColumn(escEvent);
  std::vector<int> widths = {150, 150, 151};
  EXPECT_EQ(rows_.CustomFormState(widths),
            u"SortColumn=1\r\nDescending=False\r\nColumn_0=150\r\nColumn_1=150\r\nColumn_2=151\r\n");
  // The widths are read and written in place: Column_0 is absent and stays 150, Column_1 becomes
  // 90, and Column_2 is no number and stays 151.
  rows_.SetCustomFormState(u"SortColumn=0\r\nDescending=True\r\nColumn_1=90\r\nColumn_2=x\r\n", widths);
  EXPECT_EQ(rows_.SortColumn(), escComponent);
  EXPECT_TRUE(rows_.Descending());
  EXPECT_EQ(widths, (std::vector<int>{150, 90, 151}));
  // Neither value can be read: 7 is no column and maybe is no boolean. Both settings stay as the
  // previous call left them.
  rows_.SetCustomFormState(u"Descending=maybe\r\nSortColumn=7\r\n", widths);
  EXPECT_EQ(rows_.SortColumn(), escComponent);
  EXPECT_TRUE(rows_.Descending());
}

// ---- the designer filters

class DesignerFiltersTest : public EventHandlerRowsTest {
 protected:
  TClassItem& FormClass() { return *dynamic_cast<TClassItem*>(module_->FindTypeByName(u"TMainForm")); }
  // "Name kind-image info-image group" of the rows the filter leaves.
  std::vector<std::string> Filter(TDesignerFilter& filter, TVisibilities& visibilities) {
    TCodeItems kinds{ckField, ckMethod, ckProperty};
    // The visibilities are passed by reference and the filter may take sections out, so this must
    // come before the loop that fills the cache by them.
    filter.BeginFilter(kinds, visibilities);
    TDisplayCache cache;
    TClassItem& cls = FormClass();
    for (int i = 0; i < cls.GetChildCount(); ++i) {
      TCodeItem* child = cls.GetChild(i);
      if ((child->Kind() == ckField || child->Kind() == ckMethod) && visibilities.Contains(child->Visibility()))
        cache.AddItem(child);
    }
    // Needs the filled cache, as it deletes rows and changes images and groups in place. The
    // result is read back from the same cache.
    filter.Prepare(cls, cache);
    std::vector<std::string> out;
    for (int i = 0; i < cache.Count(); ++i) {
      const TCacheItem& row = cache.Get(i);
      out.push_back(ToUtf8(String(row.Item->Name())) + " " + std::to_string(row.KindImage) + " " +
                    std::to_string(row.InfoImage) + " " + std::to_string(row.Group));
    }
    return out;
  }
  // Works on its own copy of the visibilities; a test that wants to see what the filter did to
  // them has to call Filter itself.
  std::vector<std::string> FilterVcl(const TDesignerFilterSwitches& switches) {
    TVCLComponentDesignerFilter filter(&designer_, switches);
    TVisibilities visibilities = kAllVisibilities;
    return Filter(filter, visibilities);
  }
  // Both splits are on; the argument decides whether the create and destroy handlers get groups 11
  // and 12 or share 15 with the other handlers.
  static TDesignerFilterSwitches Split(bool onCreate) {
    TDesignerFilterSwitches s;
    s.SplitControls = s.SplitEventHandlers = true;
    s.SplitOnCreateHandler = onCreate;
    s.DesignedClassKind = 2;
    return s;
  }
};

TEST_F(DesignerFiltersTest, HandlersGetTheirGroupsAndTheInheritedControlStaysAComponent) {
  for (const bool onCreate : {true, false}) {
    SCOPED_TRACE(onCreate);
    const std::vector<std::string> rows = FilterVcl(Split(onCreate));
    const std::string create = onCreate ? " 11" : " 15";
    const std::string destroy = onCreate ? " 12" : " 15";
    // Button1 is a control; Button2 (inherited) and Timer1 are components,
    // as is Panel0, a field no component of the root has; Spare, wired to
    // nothing, is not marked; private members are left alone.
    EXPECT_EQ(rows[0], "Button1 49 -1 5");
    EXPECT_EQ(rows[1], "Button2 48 -1 6");
    EXPECT_EQ(rows[2], "Timer1 48 -1 6");
    EXPECT_EQ(rows[3], "Panel0 48 -1 6");
    // The methods keep the members list's kind image (23).
    EXPECT_EQ(rows[4], "ClickAll 23 64 15");
    EXPECT_EQ(rows[5], "FormCreate 23 64" + create);
    EXPECT_EQ(rows[6], "FormDestroy 23 64" + destroy);
    EXPECT_EQ(rows[7], "Spare 23 31 16") << "as the members list made it";
    ASSERT_EQ(rows.size(), 10u);
    // Only the names are checked for the private members; their images and groups are left open.
    EXPECT_EQ(rows[8].substr(0, 7), "FCount ");
    EXPECT_EQ(rows[9].substr(0, 7), "Helper ");
  }
}

TEST_F(DesignerFiltersTest, TheHideSwitchesDeleteTheirRows) {
  const auto names = [](const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) out += row.substr(0, row.find(' ')) + " ";
    return out;
  };
  TDesignerFilterSwitches s = Split(true);
  s.HideControls = true;
  // Only Button1 goes: the inherited Button2 counts as a component, so it stays until
  // HideComponents is set.
  EXPECT_EQ(names(FilterVcl(s)), "Button2 Timer1 Panel0 ClickAll FormCreate FormDestroy Spare FCount Helper ");
  s.HideControls = false;
  s.HideComponents = true;
  EXPECT_EQ(names(FilterVcl(s)), "Button1 ClickAll FormCreate FormDestroy Spare FCount Helper ");
  s.HideComponents = false;
  s.HideEventHandlers = true;
  // Spare goes with the wired handlers, although the split does not put it in their group.
  EXPECT_EQ(names(FilterVcl(s)), "Button1 Button2 Timer1 Panel0 FCount Helper ");
  // All three: the default section goes as a whole.
  s.HideComponents = s.HideControls = true;
  // Built by hand because the visibilities are checked afterwards, and FilterVcl would keep them
  // to itself.
  TVCLComponentDesignerFilter filter(&designer_, s);
  TVisibilities visibilities = kAllVisibilities;
  EXPECT_EQ(names(Filter(filter, visibilities)), "FCount Helper ");
  EXPECT_FALSE(visibilities.Contains(scDefault));
  // Without SplitControls the controls follow the components' switch.
  TDesignerFilterSwitches plain;
  plain.HideComponents = true;
  plain.DesignedClassKind = 2;
  EXPECT_EQ(names(FilterVcl(plain)), "ClickAll FormCreate FormDestroy Spare FCount Helper ");
}

TEST_F(DesignerFiltersTest, TheTextFilterAsksTheDesignerOfEachMember) {
  const auto run = [this](const TDesignerFilterSwitches& s) {
    TTextDesignFilter filter(&designer_, s);
    TVisibilities visibilities = kAllVisibilities;
    return Filter(filter, visibilities);
  };
  std::vector<std::string> rows = run(Split(true));
  EXPECT_EQ(rows[0], "Button1 49 -1 5");
  EXPECT_EQ(rows[2], "Timer1 48 -1 6");
  // This filter gives the handler kind image 50, where the component filter leaves 23. The info
  // image between the two checked parts is left open.
  EXPECT_EQ(rows[4].substr(0, 12), "ClickAll 50 ") << rows[4];
  EXPECT_EQ(rows[4].substr(rows[4].size() - 3), " 15") << rows[4];
  TDesignerFilterSwitches s = Split(true);
  s.HideComponents = true;
  s.HideEventHandlers = true;
  rows = run(s);
  // Ten members less Timer1 and the four listed methods leave five. Button2 stays here, unlike in
  // the component filter, because the designer answers 2 for its field.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].substr(0, 8), "Button1 ");
  EXPECT_EQ(rows[1].substr(0, 8), "Button2 ");
  EXPECT_EQ(rows[2].substr(0, 7), "Panel0 ") << "no component: category 0 stays";
  // With the split off, HideComponents covers the controls as well, so both buttons go and Panel0
  // moves up to the first row.
  s.SplitControls = false;
  rows = run(s);
  EXPECT_EQ(rows[0].substr(0, 7), "Panel0 ");
}

}  // namespace
}  // namespace qor::test

// The IDE's form designer over a form file: the form made of the widget
// layer's components, ownership, events, selection, renames, deletion, the
// non-visual components' windows, the native form editor that hands the
// designer out, and the designer steps of scripts.
#include "host/core/FormDesigner.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/Modules.h"
#include "host/shell/ScriptRunner.h"
#include "host/shell/Shell.h"
#include "platform/ota/OtaDesigner.h"
#include "tests/host/ShellFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {
namespace {

// A form file as the IDE writes it (CR LF): a panel holding a button and a
// label, a timer, a frame with a label of its own, a collection whose items
// must not be taken for components, and events of the form and its parts.
constexpr const char* kForm =
    "object MainForm: TMainForm\r\n"
    "  Left = 0\r\n"
    "  Width = 400\r\n"
    "  OnCreate = FormCreate\r\n"
    "  OnDestroy = FormDestroy\r\n"
    "  object Panel1: TPanel\r\n"
    "    Width = 185\r\n"
    "    object Button1: TButton\r\n"
    "      Width = 75\r\n"
    "      OnClick = Button1Click\r\n"
    "      OnEnter = ControlEnter\r\n"
    "    end\r\n"
    "    object Label1: TLabel\r\n"
    "      OnClick = ControlEnter\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object Grid1: TListView\r\n"
    "    Width = 100\r\n"
    "    Columns = <\r\n"
    "      item\r\n"
    "        Caption = 'object Fake: TFake'\r\n"
    "      end\r\n"
    "      item\r\n"
    "        Width = 50\r\n"
    "      end>\r\n"
    "  end\r\n"
    "  object Timer1: TTimer\r\n"
    "    Left = 8\r\n"
    "    Top = 8\r\n"
    "    OnTimer = Timer1Timer\r\n"
    "  end\r\n"
    "  inline Frame1: TFrame1\r\n"
    "    object Label2: TLabel\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Gives paths rather than bare names: the root's path is empty, and a component inside a frame
// carries the frame's name in front. A null entry shows as "(null)" instead of being dereferenced.
std::vector<std::string> Names(const std::vector<TComponent*>& components, const THostFormDesigner& designer) {
  std::vector<std::string> names;
  for (const TComponent* c : components) {
    names.push_back(ToUtf8(c == nullptr ? String(u"(null)") : designer.PathOf(c)));
  }
  return names;
}

// Tests the designer by itself, built straight from the text of kForm, with no shell, module or
// file on disk.
class FormDesignerTest : public ::testing::Test {
 protected:
  // Declared before the designer, so the application is there before the form's components are
  // made and goes after they are destroyed.
  TApplication application_;
  THostFormDesigner designer_{kForm};
};

TEST_F(FormDesignerTest, TheFormFileGivesTheRootItsComponentsTheirKindsOwnersAndParents) {
  TComponent* root = designer_.GetRoot();
  ASSERT_NE(root, nullptr);
  // The class name comes from the form file, while the object behind it is a general form, as the
  // cast below shows.
  EXPECT_EQ(root->ClassName(), u"TMainForm");
  EXPECT_EQ(root->Name(), u"MainForm");
  EXPECT_NE(dynamic_cast<TCustomForm*>(root), nullptr);
  // The components come in file order, each container directly before what it holds, and the root
  // first with its empty path.
  EXPECT_EQ(
      Names(designer_.AllComponents(), designer_),
      (std::vector<std::string>{"", "Panel1", "Button1", "Label1", "Grid1", "Timer1", "Frame1", "Frame1.Label2"}));
  // kind: 2 windowed control, 1 control, 0 component
  const std::vector<std::tuple<const char16_t*, const char16_t*, int, const char16_t*>> cases = {
      {u"Panel1", u"TPanel", 2, u"MainForm"},     {u"Button1", u"TButton", 2, u"Panel1"},
      {u"Label1", u"TLabel", 1, u"Panel1"},       {u"Grid1", u"TListView", 2, u"MainForm"},
      {u"Timer1", u"TTimer", 0, nullptr},         {u"Frame1", u"TFrame1", 2, u"MainForm"},
      {u"Frame1.Label2", u"TLabel", 1, u"Frame1"}};
  for (const auto& [path, className, kind, parent] : cases) {
    SCOPED_TRACE(ToUtf8(path));
    TComponent* c = designer_.Find(path);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), className);
    // A windowed control is a control too, so kind 2 passes both casts, kind 1 passes just the
    // second and kind 0 neither.
    EXPECT_EQ(dynamic_cast<TWinControl*>(c) != nullptr, kind == 2);
    EXPECT_EQ(dynamic_cast<TControl*>(c) != nullptr, kind >= 1);
    // Timer1 is no control and has no parent to compare, so the null in its row is never read.
    if (auto* control = dynamic_cast<TControl*>(c)) {
      ASSERT_NE(control->Parent(), nullptr);
      EXPECT_EQ(control->Parent()->Name(), parent);
    }
  }
  // The root owns all but what lies inside the frame, which the frame owns.
  EXPECT_EQ(designer_.Find(u"Frame1.Label2")->Owner(), designer_.Find(u"Frame1"));
  // Owner and parent differ: Button1 sits in Panel1 but belongs to the root.
  EXPECT_EQ(designer_.Find(u"Button1")->Owner(), root);
  // Panel1, Button1, Label1, Grid1, Timer1 and Frame1; Label2 counts for its frame instead.
  EXPECT_EQ(root->ComponentCount(), 6);
  // The words "object Fake: TFake" stand in a quoted caption of a collection item, and the reader
  // must not take them for a block.
  EXPECT_EQ(designer_.Find(u"Fake"), nullptr) << "a collection item is no component";
  EXPECT_EQ(designer_.Find(u"label2"), designer_.Find(u"Frame1.Label2")) << "a name alone finds it too";
}

TEST_F(FormDesignerTest, EventsNameTheRootsMethodsInTheFilesOrder) {
  // Joins each event with its method as "event=method" and checks on the way that its object is
  // the root, even for an event of a nested control.
  auto events = [&](const char16_t* path) {
    std::vector<std::string> out;
    for (const TDesignerEvent& e : designer_.GetEvents(designer_.Find(path))) {
      EXPECT_EQ(e.Object, designer_.GetRoot());
      out.push_back(ToUtf8(e.Name + u"=" + e.MethodName));
    }
    return out;
  };
  EXPECT_EQ(events(u"MainForm"), (std::vector<std::string>{"OnCreate=FormCreate", "OnDestroy=FormDestroy"}));
  EXPECT_EQ(events(u"Button1"), (std::vector<std::string>{"OnClick=Button1Click", "OnEnter=ControlEnter"}));
  EXPECT_EQ(events(u"Label1"), std::vector<std::string>{"OnClick=ControlEnter"});
  // The events of the controls inside Panel1 are not counted as the panel's own.
  EXPECT_EQ(events(u"Panel1"), std::vector<std::string>{});
  EXPECT_TRUE(designer_.GetEvents(nullptr).empty());
  // Method names match whatever their case.
  EXPECT_TRUE(designer_.MethodExists(u"button1click"));
  EXPECT_FALSE(designer_.MethodExists(u"Button2Click"));
  // FormCreate, FormDestroy, Button1Click, ControlEnter and Timer1Timer; ControlEnter is named by
  // two events but is one method.
  EXPECT_EQ(designer_.Methods().size(), 5u) << "ControlEnter once";
}

TEST_F(FormDesignerTest, RenamingAMethodRenamesEveryEventThatNamesIt) {
  designer_.RenameMethod(u"ControlEnter", u"AnyEnter");
  EXPECT_FALSE(designer_.MethodExists(u"ControlEnter"));
  EXPECT_TRUE(designer_.MethodExists(u"AnyEnter"));
  // Index 1 because OnEnter follows OnClick in Button1's block.
  EXPECT_EQ(designer_.GetEvents(designer_.Find(u"Button1"))[1].MethodName, u"AnyEnter");
  EXPECT_EQ(designer_.GetEvents(designer_.Find(u"Label1"))[0].MethodName, u"AnyEnter");
  // Two events changed, but the rename counts as one modification.
  EXPECT_EQ(designer_.ModifiedCount(), 1);
  // Refused: a name another method has, no such method, no identifier.
  designer_.RenameMethod(u"AnyEnter", u"FormCreate");
  // A refused rename gives no error; it shows by the names staying as they were and the modified
  // count staying at 1.
  designer_.RenameMethod(u"Missing", u"Other");
  designer_.RenameMethod(u"AnyEnter", u"1x");
  EXPECT_TRUE(designer_.MethodExists(u"AnyEnter"));
  EXPECT_FALSE(designer_.MethodExists(u"Other"));
  EXPECT_EQ(designer_.ModifiedCount(), 1);
  // A change of case only is a rename.
  designer_.RenameMethod(u"AnyEnter", u"anyEnter");
  // The new name equals the method's own apart from case, so the check for a name in use must not
  // count the method itself.
  EXPECT_EQ(designer_.GetEvents(designer_.Find(u"Label1"))[0].MethodName, u"anyEnter");
}

TEST_F(FormDesignerTest, SelectionHoldsComponentsOfThisFormOnlyAndTheArrowsStepThroughThem) {
  std::vector<TComponent*> selection;
  designer_.GetSelections(selection);
  EXPECT_TRUE(selection.empty());
  designer_.SelectComponent(designer_.Find(u"Button1"));
  designer_.SelectComponent(designer_.Find(u"Label1"));
  // The vector is emptied before each later query, so the checks hold whether GetSelections adds
  // to it or replaces it.
  selection.clear();
  designer_.GetSelections(selection);
  EXPECT_EQ(Names(selection, designer_), std::vector<std::string>{"Label1"}) << "selected alone";
  // Has no owner and is not part of the form, so the designer must leave the selection alone.
  TComponent stranger(nullptr);
  designer_.SelectComponent(&stranger);
  selection.clear();
  designer_.GetSelections(selection);
  EXPECT_EQ(Names(selection, designer_), std::vector<std::string>{"Label1"}) << "another form's component is ignored";
  // The arrows follow the order of AllComponents, in which Grid1 comes right after Label1.
  designer_.KeyDown(VK_DOWN, 0);
  selection.clear();
  designer_.GetSelections(selection);
  EXPECT_EQ(Names(selection, designer_), std::vector<std::string>{"Grid1"});
  designer_.KeyDown(VK_UP, 0);
  designer_.KeyDown(VK_UP, 0);
  // The two Ups lead from Grid1 over Label1 to Button1. Left with Shift then leaves the selection
  // there, but it is still recorded as the fourth key.
  designer_.KeyDown(VK_LEFT, ssShift);
  selection.clear();
  designer_.GetSelections(selection);
  EXPECT_EQ(Names(selection, designer_), std::vector<std::string>{"Button1"});
  EXPECT_EQ(designer_.KeyDowns().size(), 4u);
  EXPECT_EQ(designer_.KeyDowns()[3].Shift, ssShift);
  // Null clears the selection, unlike the stranger, which was ignored.
  designer_.SelectComponent(nullptr);
  selection.clear();
  designer_.GetSelections(selection);
  EXPECT_TRUE(selection.empty());
}

TEST_F(FormDesignerTest, DeletingAContainerFreesWhatItHoldsAndDropsItFromTheSelection) {
  // Button1 lies inside the panel deleted below and Grid1 outside it, so one must leave the
  // selection and the other must stay.
  designer_.SetSelection({designer_.Find(u"Button1"), designer_.Find(u"Grid1")});
  // The root is refused, and the refusal does not count as a modification.
  EXPECT_FALSE(designer_.DeleteComponent(designer_.GetRoot()));
  EXPECT_TRUE(designer_.DeleteComponent(designer_.Find(u"Panel1")));
  EXPECT_EQ(Names(designer_.AllComponents(), designer_),
            (std::vector<std::string>{"", "Grid1", "Timer1", "Frame1", "Frame1.Label2"}));
  std::vector<TComponent*> selection;
  designer_.GetSelections(selection);
  // Button1 was freed along with Panel1; had it stayed in the selection, the pointer would dangle.
  EXPECT_EQ(Names(selection, designer_), std::vector<std::string>{"Grid1"});
  // Of the root's six components, Panel1, Button1 and Label1 are gone.
  EXPECT_EQ(designer_.GetRoot()->ComponentCount(), 3);
  // Three components went, but the deletion counts once.
  EXPECT_EQ(designer_.ModifiedCount(), 1);
  EXPECT_FALSE(designer_.DeleteComponent(nullptr));
}

TEST_F(FormDesignerTest, EachNonVisualComponentOfTheRootHasAContainerWindowOnTheForm) {
  auto* form = dynamic_cast<TWinControl*>(designer_.GetRoot());
  // Searches the form's own controls by class name, as an add-in would, rather than asking the
  // designer. The pointers hold until the next deletion, so each check calls it again.
  auto containers = [&] {
    std::vector<TControl*> found;
    for (int i = 0; i < form->ControlCount(); ++i) {
      if (form->Controls(i)->ClassName() == u"TContainer") found.push_back(form->Controls(i));
    }
    return found;
  };
  // Timer1 is the one non-visual component in kForm.
  ASSERT_EQ(containers().size(), 1u);
  EXPECT_EQ(containers(), designer_.Containers());
  EXPECT_TRUE(containers()[0]->Visible());
  // Hides the window through the control alone; Describe then reports the component as hidden, so
  // the state is read from the window.
  containers()[0]->SetVisible(false);
  EXPECT_NE(designer_.Describe().find("Timer1: TTimer component (hidden)"), std::string::npos);
  String why;
  // An empty parent name is accepted here, as a non-visual component sits in no control. Adding it
  // makes its window as well.
  ASSERT_NE(designer_.AddComponent(u"Actions", u"TActionList", u"", why), nullptr) << ToUtf8(why);
  EXPECT_EQ(containers().size(), 2u);
  EXPECT_TRUE(designer_.DeleteComponent(designer_.Find(u"Timer1")));
  EXPECT_EQ(containers().size(), 1u) << "the window goes with its component";
}

TEST_F(FormDesignerTest, AddingAndRenamingComponentsCheckNamesAndParents) {
  String why;
  // The last argument receives the reason when the result is null.
  TComponent* edit = designer_.AddComponent(u"Edit1", u"TEdit", u"Panel1", why);
  ASSERT_NE(edit, nullptr) << ToUtf8(why);
  // The named control becomes the parent, while the root still becomes the owner, as for
  // components read from the file.
  EXPECT_EQ(dynamic_cast<TControl*>(edit)->Parent(), designer_.Find(u"Panel1"));
  EXPECT_EQ(edit->Owner(), designer_.GetRoot());
  // In turn: a name in use apart from its case, a name starting with a digit, a class name with a
  // blank, a parent that is a control but not a windowed one, and a parent that does not exist.
  const std::vector<std::tuple<const char16_t*, const char16_t*, const char16_t*, const char*>> refused = {
      {u"button1", u"TButton", u"", "the form has a component button1"},
      {u"9lives", u"TButton", u"", "\"9lives\" is no component name"},
      {u"Ok", u"T Button", u"", "\"T Button\" is no class name"},
      {u"Ok", u"TButton", u"Label1", "the form has no windowed control Label1"},
      {u"Ok", u"TButton", u"Nowhere", "the form has no windowed control Nowhere"}};
  for (const auto& [name, className, parent, message] : refused) {
    // Emptied so that a message left from the case before cannot make this one pass.
    why.clear();
    EXPECT_EQ(designer_.AddComponent(name, className, parent, why), nullptr);
    EXPECT_EQ(ToUtf8(why), message);
  }
  EXPECT_TRUE(designer_.RenameComponent(edit, u"NameEdit", why));
  EXPECT_EQ(designer_.Find(u"NameEdit"), edit);
  EXPECT_FALSE(designer_.RenameComponent(edit, u"Timer1", why));
  EXPECT_EQ(ToUtf8(why), "the form has a component Timer1");
  EXPECT_TRUE(designer_.RenameComponent(edit, u"nameedit", why)) << "its own name in another case";
  // The add and the two accepted renames; the refused calls count nothing.
  EXPECT_EQ(designer_.ModifiedCount(), 3);
}

TEST_F(FormDesignerTest, AFormFileWithoutBlocksGivesAnEmptyDefaultForm) {
  // Text without an object block does not make the constructor fail: there is still a root, of
  // class TForm1, and it is the one component.
  THostFormDesigner empty("garbage\nend\n");
  ASSERT_NE(empty.GetRoot(), nullptr);
  EXPECT_EQ(empty.GetRoot()->ClassName(), u"TForm1");
  EXPECT_EQ(empty.AllComponents().size(), 1u);
}

// ---- through the IDE ------------------------------------------------------------------------

class FormEditorDesignerTest : public ShellScriptTest {
 protected:
  // The form file and the unit share the name Main in one directory, and the tests reach the form
  // by opening Main.pas.
  FormEditorDesignerTest() {
    qor::test::WriteBytes(dir_.File("Main.dfm"), kForm);
    qor::test::WriteBytes(dir_.File("Main.pas"), "unit Main;\r\ninterface\r\nimplementation\r\nend.\r\n");
  }
};

TEST_F(FormEditorDesignerTest, TheNativeFormEditorHandsOutTheDesignerItsComponentsShare) {
  const auto module = host_->OpenFile(u"Main.pas");
  ASSERT_TRUE(module);
  // File editor 0 of the module answers as the native form editor, although the unit was the file
  // opened.
  const auto form = Supports<INTAFormEditor>(module->GetModuleFileEditor(0));
  ASSERT_TRUE(form);
  const auto designer = form->GetFormDesigner();
  ASSERT_TRUE(designer);
  EXPECT_EQ(form->GetRootComponent()->GetComponentName(), u"MainForm");
  // A rename on the component shows in the form editor's view of it.
  const auto button = form->FindComponent(u"Button1");
  // The root finds Button1 directly even though it lies in Panel1, since the root owns it. From
  // here on, button is the editor's view of the component and real is the component itself.
  TComponent* real = designer->GetRoot()->FindComponent(u"Button1");
  ASSERT_NE(real, nullptr);
  real->SetName(u"OkButton");
  // The view obtained before the rename gives the new name, so it does not hold on to the old one,
  // and a lookup by the old name finds nothing.
  EXPECT_EQ(button->GetComponentName(), u"OkButton");
  EXPECT_EQ(form->FindComponent(u"Button1"), nullptr);
  // Selection and deletion through the form editor are the designer's.
  EXPECT_TRUE(form->FindComponent(u"Label1")->Select(false));
  // True adds to the selection where false replaced it, so Label1 stays first and the button comes
  // second.
  EXPECT_TRUE(button->Select(true));
  std::vector<TComponent*> selection;
  designer->GetSelections(selection);
  ASSERT_EQ(selection.size(), 2u);
  EXPECT_EQ(selection[1], real);
  // Frees the button along with the panel, so real must not be used after this line. The view in
  // button remains valid and answers with an empty name and false.
  EXPECT_TRUE(form->FindComponent(u"Panel1")->Delete());
  EXPECT_EQ(button->GetComponentName(), u"") << "gone with its panel";
  EXPECT_FALSE(button->Select(false));
  EXPECT_FALSE(button->Delete());
  selection.clear();
  designer->GetSelections(selection);
  // Both selected components lay in Panel1, so nothing is left selected.
  EXPECT_TRUE(selection.empty());
  // Closed: no designer, and the one held answers nothing.
  ASSERT_TRUE(module->CloseModule(true));
  EXPECT_EQ(form->GetFormDesigner(), nullptr);
  // The test's pointer keeps the designer alive past its form, so each call on it must still work
  // and find nothing.
  EXPECT_EQ(designer->GetRoot(), nullptr);
  EXPECT_FALSE(designer->MethodExists(u"FormCreate"));
  EXPECT_TRUE(designer->GetEvents(nullptr).empty());
}

TEST_F(FormEditorDesignerTest, ScriptsAddSelectRenameDeleteAndPrintTheDesigner) {
  const auto failure =
      Run("open Main.pas\n"
          "designer add Edit1 TEdit Panel1\n"
          "designer add Images TImageList\n"
          "designer rename Label1 Caption1\n"
          "designer delete Grid1\n"
          "designer select Edit1\n"
          "print designer\n");
  ASSERT_FALSE(failure) << ToUtf8(*failure);
  // Grid1 is missing, Label1 stands under its new name in its old place, and the added components
  // follow at the end in the order of their steps. "modified 4" counts two adds, one rename and
  // one delete; selecting changes nothing in the form.
  EXPECT_EQ(output_,
            "MainForm: TMainForm form\n"
            "  OnCreate = FormCreate\n"
            "  OnDestroy = FormDestroy\n"
            "Panel1: TPanel windowed control in MainForm\n"
            "Button1: TButton windowed control in Panel1\n"
            "  OnClick = Button1Click\n"
            "  OnEnter = ControlEnter\n"
            "Caption1: TLabel control in Panel1\n"
            "  OnClick = ControlEnter\n"
            "Timer1: TTimer component (shown)\n"
            "  OnTimer = Timer1Timer\n"
            "Frame1: TFrame1 windowed control in MainForm\n"
            "Frame1.Label2: TLabel control in Frame1\n"
            "Edit1: TEdit windowed control in Panel1\n"
            "Images: TImageList component (shown)\n"
            "selection: Edit1\n"
            "modified 4\n");
}

TEST_F(FormEditorDesignerTest, DesignerStepsFailWithTheirLineAndWhy) {
  // No form file goes with this unit, so the designer steps have nothing to work on once it is in
  // front.
  qor::test::WriteBytes(dir_.File("plain.pas"), "unit plain;\nend.\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"open plain.pas\ndesigner select Button1\n", "line 2: designer select Button1: the file in front has no form"},
      {"open Main.pas\ndesigner delete MainForm\n",
       "line 2: designer delete MainForm: the form's root cannot be deleted"},
      {"open Main.pas\ndesigner rename Nobody X\n",
       "line 2: designer rename Nobody X: the form has no component Nobody"},
      {"open Main.pas\ndesigner rename Label1 Button1\n",
       "line 2: designer rename Label1 Button1: the form has a component Button1"},
      {"open Main.pas\ndesigner add Button1 TButton\n",
       "line 2: designer add Button1 TButton: the form has a component Button1"},
      {"open Main.pas\nprint designer\nopen plain.pas\nprint designer\n",
       "line 4: print designer: the file in front has no form"},
  };
  // The cases share one shell, so they also rely on a refused step leaving the form as it was:
  // Label1 and Button1 must keep their names for the cases after.
  for (const auto& [script, message] : cases) {
    SCOPED_TRACE(script);
    const auto failure = Run(script);
    ASSERT_TRUE(failure);
    EXPECT_EQ(ToUtf8(*failure), message);
  }
  // Unreadable before anything runs.
  for (const char* bad : {"designer", "designer add X", "designer select", "designer rename A", "designer frob X"}) {
    SCOPED_TRACE(bad);
    // A verb that is unknown or lacks arguments throws from the constructor, before there is a
    // runner that could run anything.
    EXPECT_THROW(TScriptRunner(FromUtf8(bad), dir_.PathU()), EScriptError);
  }
}

}  // namespace
}  // namespace qor::host::test

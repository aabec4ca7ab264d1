// The designer interface over the host's form designer: the root and its
// kind, component fields and event handlers of the model, event
// assignments with component paths, renames, deletion, selection and the
// non-visual components' windows.
#include "ide/views/DesignerInterface.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/QoExceptions.h"
#include "host/core/FormDesigner.h"
#include "host/core/Modules.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

constexpr const char* kForm =
    "object MainForm: TMainForm\r\n"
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
    "  end\r\n"
    "  object Timer1: TTimer\r\n"
    "    OnTimer = Timer1Timer\r\n"
    "  end\r\n"
    "  inline Frame1: TFrame1\r\n"
    "    object Label2: TLabel\r\n"
    "      OnClick = ControlEnter\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// The designer of the current module's form, as the module link's
// interface finds it.
class TCurrentFormDesigner : public TIDEDesignerInterface {
 public:
  // Asks for the current form editor at each call and keeps none, so once the module is closed the
  // interface gets whatever the module link then finds.
  std::shared_ptr<IOTAFormEditor> GetFormEditor() override { return ToolsAPIUtils().GetCurrentFormEditor(); }
};

class DesignerInterfaceTest : public IdeHostFixture {
 protected:
  // The form text is written before the unit is opened, so Main.dfm is already there when the host
  // opens Main.pas. Among the module's editors the cast picks the form editor; without one,
  // designer_ stays null.
  DesignerInterfaceTest() {
    Write("Main.dfm", kForm);
    Open("Main.pas", "unit Main;\ninterface\nimplementation\nend.\n");
    const auto module = host_->FindModule(u"Main.pas");
    for (const auto& editor : module->Editors()) {
      if (auto form = std::dynamic_pointer_cast<host::THostFormEditor>(editor)) designer_ = form->Designer();
    }
  }
  std::vector<std::string> Selected() {
    std::vector<TComponent*> list;
    ifc_.GetSelectedComponents(list);
    std::vector<std::string> names;
    for (TComponent* c : list) names.push_back(ToUtf8(c->Name()));
    return names;
  }

  // Borrowed from the form editor, not owned. No test uses it again after closing the module.
  host::THostFormDesigner* designer_ = nullptr;
  TCurrentFormDesigner ifc_;
};

TEST_F(DesignerInterfaceTest, TheRootAndTheKindOfTheDesignedClass) {
  ASSERT_NE(designer_, nullptr);
  EXPECT_TRUE(ifc_.IsActive());
  EXPECT_EQ(ifc_.Root(), designer_->GetRoot());
  EXPECT_EQ(ifc_.Capabilities(), 63);
  EXPECT_EQ(ifc_.DesignedClassKind(u"TMainForm"), 2);
  EXPECT_EQ(ifc_.DesignedClassKind(u"tmainform"), 2);
  EXPECT_EQ(ifc_.DesignedClassKind(u"TOther"), 0);
  String name;
  ifc_.GetRootClassName(name);
  EXPECT_EQ(name, u"TMainForm");
  ifc_.GetOnCreateHandler(name);
  EXPECT_EQ(name, u"FormCreate");
  ifc_.GetOnDestroyHandler(name);
  EXPECT_EQ(name, u"FormDestroy");
  EXPECT_TRUE(ifc_.CanShowNonVisual());
  // Attached, the designer stays the interface's until released.
  ifc_.AttachDesigner();
  // AttachDesigner has to come before this. The interface then still holds the closed form's
  // designer, so IsActive stays true while Root is already null: a caller that checks IsActive
  // alone must still expect a null root.
  ASSERT_TRUE(host_->CloseModule(host_->FindModule(u"Main.pas"), true));
  EXPECT_TRUE(ifc_.IsActive()) << "kept until released";
  EXPECT_EQ(ifc_.Root(), nullptr) << "the closed form's designer answers nothing";
  ifc_.ReleaseDesigner();
  EXPECT_FALSE(ifc_.IsActive()) << "the closed form editor hands out no designer";
  EXPECT_EQ(ifc_.DesignedClassKind(u"TMainForm"), 0);
  ifc_.GetRootClassName(name);
  EXPECT_EQ(name, u"");
}

TEST_F(DesignerInterfaceTest, FieldsAndMethodsOfTheModelAgainstTheForm) {
  TClassItem form;
  form.SetName(u"TMainForm");
  auto addField = [&](const char16_t* name, TFieldKind kind) {
    auto* field = form.AddChild(std::make_unique<TFieldItem>());
    field->SetName(name);
    field->SetFieldKind(kind);
    return field;
  };
  auto addMethod = [&](const char16_t* name, bool classMethod) {
    auto* method = form.AddChild(std::make_unique<TMethodItem>());
    method->SetName(name);
    method->SetClassMethod(classMethod);
    return method;
  };
  TCodeItem* button = addField(u"Button1", fkInstance);
  TCodeItem* timer = addField(u"Timer1", fkInstance);
  TCodeItem* other = addField(u"FCount", fkInstance);
  // Panel1 is a component of the form, but this field is static, so the matching name alone must
  // not make it a component field.
  TCodeItem* classVar = addField(u"Panel1", fkStatic);
  TCodeItem* click = addMethod(u"Button1Click", false);
  TCodeItem* helper = addMethod(u"Helper", false);
  // FormCreate is the form's OnCreate handler in kForm. Declared as a class method here, it is
  // neither an event handler nor among the names of GetMethodNames.
  TCodeItem* classClick = addMethod(u"FormCreate", true);
  // The kinds are 2 for the visual Button1, 1 for the non-visual Timer1 and 0 for the rest: a name
  // the form lacks, a static field, a method item and null.
  EXPECT_EQ(ifc_.ComponentFieldKind(button), 2);
  EXPECT_EQ(ifc_.ComponentFieldKind(timer), 1);
  EXPECT_EQ(ifc_.ComponentFieldKind(other), 0);
  EXPECT_EQ(ifc_.ComponentFieldKind(classVar), 0);
  EXPECT_EQ(ifc_.ComponentFieldKind(click), 0);
  EXPECT_EQ(ifc_.ComponentFieldKind(nullptr), 0);
  EXPECT_TRUE(ifc_.IsEventHandler(click));
  EXPECT_FALSE(ifc_.IsEventHandler(helper));
  EXPECT_FALSE(ifc_.IsEventHandler(classClick));
  EXPECT_TRUE(ifc_.IsAssignedEventHandler(click));
  TStringList names;
  ifc_.GetMethodNames(&form, names);
  // Helper is listed though no event of the form uses it: these are candidates, not assigned
  // handlers.
  EXPECT_EQ(names.Text(), u"Button1Click\r\nHelper\r\n");
  // Another class is not the designed one.
  TClassItem otherClass;
  otherClass.SetName(u"TOther");
  auto* field = otherClass.AddChild(std::make_unique<TFieldItem>());
  field->SetName(u"Button1");
  EXPECT_EQ(ifc_.ComponentFieldKind(field), 0);
  names.Clear();
  ifc_.GetMethodNames(&otherClass, names);
  EXPECT_EQ(names.Count(), 0);
}

TEST_F(DesignerInterfaceTest, TheHandlerCandidatesAreTheMethodsOfThePublishedPart) {
  TClassItem form;
  form.SetName(u"TMainForm");
  // A method with no visibility of its own (scDefault) counts with the published ones; the private
  // and the public method drop out.
  for (const auto& [name, visibility] : std::vector<std::pair<const char16_t*, TVisibility>>{
           {u"Button1Click", scDefault}, {u"Shown", scPublished}, {u"Helper", scPrivate}, {u"Update", scPublic}}) {
    auto* method = form.AddChild(std::make_unique<TMethodItem>());
    method->SetName(name);
    method->SetVisibility(visibility);
  }
  TStringList names;
  ifc_.GetMethodNames(&form, names);
  EXPECT_EQ(names.Text(), u"Button1Click\r\nShown\r\n");
}

TEST_F(DesignerInterfaceTest, EventAssignmentsWithComponentPaths) {
  TEventInfoList list;
  ASSERT_TRUE(ifc_.GetEventAssignments(u"TMainForm", u"", list));
  std::vector<std::string> all;
  for (int i = 0; i < list.Count(); ++i)
    all.push_back(
        ToUtf8(list.Items(i).ComponentPath + u"." + list.Items(i).EventName + u"=" + list.Items(i).HandlerName));
  // The root's own events come first, with nothing before the dot. Button1 has no Panel1 in its
  // path, because a parent control does not count, whereas the inline Frame1 does prefix its
  // Label2.
  EXPECT_EQ(all, (std::vector<std::string>{".OnCreate=FormCreate", ".OnDestroy=FormDestroy",
                                           "Button1.OnClick=Button1Click", "Button1.OnEnter=ControlEnter",
                                           "Timer1.OnTimer=Timer1Timer", "Frame1.Label2.OnClick=ControlEnter"}));
  list.Clear();
  // The handler name is matched regardless of case. Item 0 is Button1.OnEnter, item 1 the label
  // inside the frame.
  ASSERT_TRUE(ifc_.GetEventAssignments(u"TMainForm", u"controlenter", list));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(1).ComponentPath, u"Frame1.Label2");
  list.Clear();
  EXPECT_FALSE(ifc_.GetEventAssignments(u"TMainForm", u"NoSuchMethod", list));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(DesignerInterfaceTest, RenamesActOnTheDesigner) {
  const int changes = designer_->ModifiedCount();
  EXPECT_TRUE(ifc_.RenameRoot(u"TMainForm", u"TStartForm"));
  EXPECT_EQ(designer_->GetRoot()->Name(), u"StartForm");
  // The leading T goes when an upper-case letter or an underscore follows: TMain gives Main,
  // T_Form gives _Form. Before a lower-case letter or a digit it stays, so Tree and T2Form are
  // kept whole.
  for (const auto& [newClass, name] : std::vector<std::pair<String, String>>{{u"Window", u"Window"},
                                                                             {u"Tree", u"Tree"},
                                                                             {u"T2Form", u"T2Form"},
                                                                             {u"T_Form", u"_Form"},
                                                                             {u"TMain", u"Main"}}) {
    // The old name passed is TMainForm each time and is still accepted: RenameRoot changes the
    // root component's name, while the interface goes on knowing the designed class as before.
    EXPECT_TRUE(ifc_.RenameRoot(u"TMainForm", newClass));
    EXPECT_EQ(designer_->GetRoot()->Name(), name) << ToUtf8(newClass);
  }
  EXPECT_FALSE(ifc_.RenameRoot(u"TOther", u"TX"));
  EXPECT_TRUE(ifc_.RenameComponent(u"TMainForm", u"Button1", u"OkButton"));
  EXPECT_NE(designer_->Find(u"OkButton"), nullptr);
  EXPECT_FALSE(ifc_.RenameComponent(u"TMainForm", u"Missing", u"X"));
  EXPECT_FALSE(ifc_.RenameComponent(u"TOther", u"OkButton", u"X"));
  EXPECT_TRUE(ifc_.RenameEventHandler(u"TMainForm", u"Button1Click", u"OkButtonClick"));
  EXPECT_TRUE(designer_->MethodExists(u"OkButtonClick"));
  EXPECT_FALSE(designer_->MethodExists(u"Button1Click"));
  EXPECT_FALSE(ifc_.RenameEventHandler(u"TMainForm", u"Button1Click", u"Y"));
  // Six root renames, a component, and the handler (the designer counts its
  // own rename of a method, and the interface marks the change as well).
  EXPECT_EQ(designer_->ModifiedCount(), changes + 9);
}

TEST_F(DesignerInterfaceTest, DeletingAndSelectingComponents) {
  EXPECT_FALSE(ifc_.DeleteComponent(u"TOther", u"Timer1"));
  EXPECT_TRUE(ifc_.DeleteComponent(u"tmainform", u"Timer1"));
  EXPECT_EQ(designer_->Find(u"Timer1"), nullptr);
  EXPECT_FALSE(ifc_.DeleteComponent(u"TMainForm", u"Timer1"));
  ifc_.SelectComponent(u"TMainForm", u"Button1");
  EXPECT_EQ(Selected(), std::vector<std::string>{"Button1"});
  ifc_.SelectComponent(u"TMainForm", u"NoSuchName");
  EXPECT_EQ(Selected(), std::vector<std::string>{"MainForm"}) << "an unknown name selects the root";
  ifc_.SelectComponent(u"TMainForm", u"Panel1");
  // Panel1 is selected just before so that a change shows: a call for a class that is not the
  // designed one does not leave the selection alone but falls back to the root.
  ifc_.SelectComponent(u"TOther", u"Panel1");
  EXPECT_EQ(Selected(), std::vector<std::string>{"MainForm"});
  ifc_.SelectComponent(u"TMainForm", u"Panel1");
  // Clearing leaves the root selected, not an empty list.
  ifc_.ClearSelection();
  EXPECT_EQ(Selected(), std::vector<std::string>{"MainForm"});
}

TEST_F(DesignerInterfaceTest, SelectingInTheDesignerNeedsItsPageInFront) {
  EXPECT_FALSE(ifc_.CanSelectInDesigner()) << "the code page is in front";
  shell_->EditWindow().ShowPage(host::THost::TPageKind::Designer);
  EXPECT_EQ(ToolsAPIUtils().GetEditWindowPageKind(ToolsAPIUtils().GetTopEditWindowForm()), epkFormDesigner);
  EXPECT_TRUE(ifc_.CanSelectInDesigner());
  // The plain base class, without the lookup of the current form editor, says no even while the
  // designer page is in front.
  TIDEDesignerInterface none;
  EXPECT_FALSE(none.CanSelectInDesigner());
}

TEST_F(DesignerInterfaceTest, NonVisualComponentsWindowsShowAndHide) {
  const auto containers = designer_->Containers();
  // Without this check the two loops below could run over an empty list and prove nothing.
  ASSERT_FALSE(containers.empty());
  ifc_.ShowNonVisualComponents(false);
  for (TControl* c : designer_->Containers()) EXPECT_FALSE(c->Visible());
  ifc_.ShowNonVisualComponents(true);
  for (TControl* c : designer_->Containers()) EXPECT_TRUE(c->Visible());
  TIDEDesignerInterface none;
  try {
    none.ShowNonVisualComponents(true);
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), kOnlyForForms);
  }
}

}  // namespace
}  // namespace qor::test

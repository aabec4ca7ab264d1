// The explorer's member filters over a Pascal unit and a C# file: the
// toggles on the filter bar and their published values, one rebuild per
// change, "Show All Members", the accessor grouping, the designer toggles,
// the visibility items, both view orders and rearrange mode.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/language/SourceLanguage.h"
#include "explorer/filters/FilterHandler.h"
#include "explorer/filters/VisibilityFilter.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {
namespace {

using Texts = std::vector<std::string>;

class ExplorerFiltersTest : public ExplorerFormFixture {
 protected:
  ExplorerFiltersTest() {
    ResetKeyboardState();
    InitFilterHandler();
  }
  ~ExplorerFiltersTest() override {
    form_.reset();
    DoneFilterHandler();
    ResetKeyboardState();
  }
  Texts Members() {
    Texts names;
    TDisplayCache& cache = Form().DisplayCache();
    for (int i = 0; i < cache.Count(); ++i) names.push_back(ToUtf8(cache.GetCodeItem(i)->Name()));
    return names;
  }
  TMenuItem& Item(const char* name) {
    TMenuItem* item = Form().FindMenuItem(FromUtf8(name));
    EXPECT_NE(item, nullptr) << name;
    static TMenuItem none(nullptr);
    return item != nullptr ? *item : none;
  }
  // Shows the file and selects its first class.
  void ShowClass(const String& file, const char* cls) {
    Show(file);
    ASSERT_NE(NodeNamed(cls), nullptr) << ::testing::PrintToString(TreeTexts());
    Form().ContentsTree()->SetSelected(NodeNamed(cls));
  }
};

struct TLanguageCase {
  const char* label;
  bool csharp;
  const char* cls;
  Texts all;
};

const TLanguageCase kLanguages[] = {
    {"Pascal", false, "TBase", {"FWidth", "Paint", "Width"}},
    {"C#", true, "Box", {"Open", "size"}},
};

TEST_F(ExplorerFiltersTest, EachKindToggleFiltersTheListOnceInBothLanguages) {
  struct Case {
    const char* item;
    TCodeItemKind kind;
    Texts pascal;
    Texts csharp;
  };
  const Case cases[] = {
      {"FieldFilter", ckField, {"Paint", "Width"}, {"Open"}},
      {"MethodFilter", ckMethod, {"FWidth", "Width"}, {"size"}},
      {"PropertyFilter", ckProperty, {"FWidth", "Paint"}, {"Open", "size"}},
  };
  for (const TLanguageCase& language : kLanguages) {
    ShowClass(language.csharp ? csharp_ : pascal_, language.cls);
    TQoExplorerForm& form = Form();
    ASSERT_EQ(Members(), language.all) << language.label;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language.label) + " " + c.item);
      const std::uint64_t built = form.MembersBuildCount();
      Item(c.item).Click();
      EXPECT_EQ(form.MembersBuildCount(), built + 1);
      EXPECT_FALSE(form.ClassMemFilter().Contains(c.kind));
      EXPECT_EQ(Members(), language.csharp ? c.csharp : c.pascal);
      // The popup menu's item shows the same action.
      EXPECT_FALSE(Item((std::string(c.item) + "Popup").c_str()).Checked());
      Item((std::string(c.item) + "Popup").c_str()).Click();
      EXPECT_TRUE(form.ClassMemFilter().Contains(c.kind));
      EXPECT_EQ(Members(), language.all);
    }
  }
}

TEST_F(ExplorerFiltersTest, ThePublishedValuesAreTheActionsCheckedStates) {
  struct Case {
    const char* action;
    std::function<bool(TQoExplorerForm&)> get;
    std::function<void(TQoExplorerForm&, bool)> set;
    bool inverted;
  };
  const Case cases[] = {
      {"ContainersFilterAction", &TQoExplorerForm::ShowContainers, &TQoExplorerForm::SetShowContainers, false},
      {"TypesFilterAction", &TQoExplorerForm::ShowTypes, &TQoExplorerForm::SetShowTypes, false},
      {"UnhandledTypesFilterAction", &TQoExplorerForm::ShowUnhandledTypes, &TQoExplorerForm::SetShowUnhandledTypes,
       false},
      {"LocalProcFilterAction", &TQoExplorerForm::ShowLocalProcs, &TQoExplorerForm::SetShowLocalProcs, false},
      {"AccessorsFilterAction", &TQoExplorerForm::HideAccessors, &TQoExplorerForm::SetHideAccessors, true},
      {"ComponentFilterAction", &TQoExplorerForm::HideComponents, &TQoExplorerForm::SetHideComponents, true},
      {"ControlFilterAction", &TQoExplorerForm::HideControls, &TQoExplorerForm::SetHideControls, true},
      {"EventHandlerFilterAction", &TQoExplorerForm::HideEventHandlers, &TQoExplorerForm::SetHideEventHandlers, true},
      {"RegionFilterAction", &TQoExplorerForm::HideRegions, &TQoExplorerForm::SetHideRegions, true},
  };
  for (const TLanguageCase& language : kLanguages) {
    ShowClass(language.csharp ? csharp_ : pascal_, language.cls);
    TQoExplorerForm& form = Form();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language.label) + " " + c.action);
      const bool initial = c.get(form);
      EXPECT_EQ(Action(c.action).Checked(), initial != c.inverted);
      const std::uint64_t built = form.MembersBuildCount();
      c.set(form, !initial);
      EXPECT_EQ(Action(c.action).Checked(), initial == c.inverted);
      EXPECT_EQ(form.MembersBuildCount(), built + 1);
      // Executing the action (a click) inverts it back.
      Action(c.action).Execute();
      EXPECT_EQ(c.get(form), initial);
      EXPECT_EQ(form.MembersBuildCount(), built + 2);
    }
  }
}

TEST_F(ExplorerFiltersTest, SettingClassMemFilterRebuildsTheListOnce) {
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  const TCodeItems current = form.ClassMemFilter();
  std::uint64_t built = form.MembersBuildCount();
  form.SetClassMemFilter(current);
  EXPECT_EQ(form.MembersBuildCount(), built + 1);
  EXPECT_EQ(form.ClassMemFilter(), current);
  // Five toggles change, one rebuild.
  built = form.MembersBuildCount();
  form.SetClassMemFilter(TCodeItems{ckProperty});
  EXPECT_EQ(form.MembersBuildCount(), built + 1);
  EXPECT_EQ(Members(), (Texts{"Width"}));
  for (const char* name : {"FieldFilterAction", "MethodFilterAction", "EventFilterAction", "ResClauseFilterAction"}) {
    EXPECT_FALSE(Action(name).Checked()) << name;
  }
  EXPECT_TRUE(Action("PropertyFilterAction").Checked());
  // Inside an outer update nothing is rebuilt until it ends.
  built = form.MembersBuildCount();
  form.BeginFilterUpdate();
  form.SetClassMemFilter(TCodeItems{ckField});
  form.SetShowTypes(false);
  EXPECT_EQ(form.MembersBuildCount(), built);
  EXPECT_TRUE(FilterHandler()->Locked());
  form.EndFilterUpdate();
  EXPECT_FALSE(FilterHandler()->Locked());
  EXPECT_EQ(form.MembersBuildCount(), built + 1);
  EXPECT_EQ(Members(), (Texts{"FWidth"}));
}

TEST_F(ExplorerFiltersTest, ShowAllMembersClickedTwiceUnchecksThenChecksTheKindGroup) {
  const TCodeItems kinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
  for (const TLanguageCase& language : kLanguages) {
    SCOPED_TRACE(language.label);
    ShowClass(language.csharp ? csharp_ : pascal_, language.cls);
    TQoExplorerForm& form = Form();
    ASSERT_EQ(form.ClassMemFilter(), kinds);
    std::uint64_t built = form.MembersBuildCount();
    Item("AllMembersBtn").Click();
    EXPECT_EQ(form.ClassMemFilter(), TCodeItems{});
    EXPECT_EQ(form.MembersBuildCount(), built + 1);
    EXPECT_TRUE(Members().empty());
    // The accessors toggle is not of the group without the option.
    EXPECT_FALSE(form.HideAccessors());
    built = form.MembersBuildCount();
    Item("AllMembersBtn").Click();
    EXPECT_EQ(form.ClassMemFilter(), kinds);
    EXPECT_EQ(form.MembersBuildCount(), built + 1);
    EXPECT_EQ(Members(), language.all);
    // Not all checked: a click checks all.
    form.SetClassMemFilter(TCodeItems{ckMethod});
    Item("AllMembersBtn").Click();
    EXPECT_EQ(form.ClassMemFilter(), kinds);
    // With Ctrl held the group is inverted.
    form.SetClassMemFilter(TCodeItems{ckMethod, ckEvent});
    {
      TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
      Item("AllMembersBtn").Click();
    }
    EXPECT_EQ(form.ClassMemFilter(), (TCodeItems{ckField, ckProperty, ckResClause}));
    form.SetClassMemFilter(kinds);
  }
}

TEST_F(ExplorerFiltersTest, UnderExclusiveAccessFilterTheAccessorsToggleJoinsTheKindGroup) {
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  TMenuItem& accessors = Item("AccessorsFilter");
  ASSERT_EQ(form.FieldFilterItem()->GroupIndex(), 1);
  EXPECT_EQ(accessors.GroupIndex(), 0);

  // Without the option a Ctrl click on the accessors leaves the kinds alone.
  form.SetHideAccessors(true);
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    accessors.Click();
  }
  EXPECT_FALSE(form.HideAccessors());
  EXPECT_EQ(form.ClassMemFilter(), (TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}));
  // (It is the only one of its own group: the type toggles share group 0.)
  EXPECT_FALSE(form.ShowContainers());
  form.SetShowContainers(true);
  form.SetShowTypes(true);
  form.SetShowUnhandledTypes(true);

  RavonOptions().SetExclusiveAccessFilter(true);
  EXPECT_EQ(accessors.GroupIndex(), form.FieldFilterItem()->GroupIndex());
  EXPECT_EQ(Item("AccessorsFilterPopup").GroupIndex(), 1);
  // Checking the accessors (Ctrl: the only one) unchecks the other kinds.
  form.SetHideAccessors(true);
  const std::uint64_t built = form.MembersBuildCount();
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    accessors.Click();
  }
  EXPECT_FALSE(form.HideAccessors());
  EXPECT_EQ(form.ClassMemFilter(), TCodeItems{});
  EXPECT_EQ(form.MembersBuildCount(), built + 1);
  // Other toggles (their own groups) keep their state.
  EXPECT_TRUE(form.ShowContainers());
  EXPECT_TRUE(form.ShowLocalProcs());
  // "Show All Members" now takes the accessors with the group.
  Item("AllMembersBtn").Click();
  EXPECT_EQ(form.ClassMemFilter(), (TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}));
  Item("AllMembersBtn").Click();
  EXPECT_TRUE(form.HideAccessors());

  RavonOptions().SetExclusiveAccessFilter(false);
  EXPECT_EQ(accessors.GroupIndex(), 0);
}

TEST_F(ExplorerFiltersTest, TheDesignerTogglesFollowTheListedClass) {
  struct Case {
    int kind;
    bool split;
    bool components;
    bool controls;
  };
  const Case cases[] = {
      {0, false, false, false}, {0, true, false, false}, {1, false, true, false},
      {1, true, true, false},   {2, false, true, false}, {2, true, true, true},
  };
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " split " << c.split);
    RavonOptions().SetSplitControls(c.split);
    form.SetDesignerClassKind(c.kind);
    EXPECT_EQ(form.DesignerClassShown(), c.kind != 0);
    EXPECT_EQ(Action("ComponentFilterAction").Visible(), c.components);
    EXPECT_EQ(Action("EventHandlerFilterAction").Visible(), c.components);
    EXPECT_EQ(Action("ControlFilterAction").Visible(), c.controls);
    // The bar's items follow their actions.
    EXPECT_EQ(Item("ComponentFilter").Visible(), c.components);
    EXPECT_EQ(Item("ControlFilter").Visible(), c.controls);
    EXPECT_EQ(Item("EventHandlerFilter").Visible(), c.components);
  }
  // The split option alone (option group 7) updates the toggles and filters;
  // the rebuilt list takes the designer class kind from the listed class
  // again, and TBase is not designed.
  form.SetDesignerClassKind(2);
  RavonOptions().SetSplitControls(false);
  const std::uint64_t built = form.MembersBuildCount();
  RavonOptions().SetSplitControls(true);
  EXPECT_GT(form.MembersBuildCount(), built);
  EXPECT_EQ(form.DesignerClassKind(), 0);
  EXPECT_FALSE(Action("ControlFilterAction").Visible());
  // The same kind again changes nothing.
  Action("ControlFilterAction").SetVisible(true);
  form.SetDesignerClassKind(0);
  EXPECT_TRUE(Action("ControlFilterAction").Visible());
}

TEST_F(ExplorerFiltersTest, TheVisibilityItemsSitInGroup20OnTheBarAndInBothMenus) {
  TQoExplorerForm& form = Form();
  for (int i = 0; i < kVisibilityFilterSlots; ++i) {
    const std::string index = std::to_string(i);
    for (const std::string& name :
         {"Visibility" + index + "Item", "PopupVisibility" + index + "Item", "CustomizeVisibility" + index + "Item"}) {
      TMenuItem& item = Item(name.c_str());
      EXPECT_EQ(item.GroupIndex(), 20) << name;
      EXPECT_TRUE(item.IsFilter()) << name;
      EXPECT_EQ(item.Action(), form.VisibilityFilter()->GetAction(i)) << name;
      EXPECT_TRUE(item.Checked()) << name;
    }
    EXPECT_EQ(Item(("Visibility" + index + "Item").c_str()).CustomHidden(), i == 0 || i == 3 || i == 4);
  }
  EXPECT_EQ(Item("Visibility0Item").Parent(), &form.MembersFilterbar()->Items());
  EXPECT_EQ(Item("PopupVisibility0Item").Parent(), &Item("PopupVisibilityFilter"));
  EXPECT_EQ(Item("PopupVisibilityFilter").Parent(), &form.DetailsPopup()->Items());
  EXPECT_EQ(Item("CustomizeVisibilityFilter").Parent(), &form.CustomizePopup()->Items());

  // A click on a visibility filters the list (private FWidth goes).
  ShowClass(pascal_, "TBase");
  const std::uint64_t built = form.MembersBuildCount();
  for (int i = 0; i < kVisibilityFilterSlots; ++i) {
    if (form.VisibilityFilter()->SlotVisibility(i) != scPrivate) continue;
    Item(("Visibility" + std::to_string(i) + "Item").c_str()).Click();
  }
  EXPECT_EQ(form.MembersBuildCount(), built + 1);
  EXPECT_EQ(Members(), (Texts{"Paint", "Width"}));
}

TEST_F(ExplorerFiltersTest, TheSortMenusSetTheMembersOrderAndCheckTheCurrentOne) {
  const char* sortBy[] = {
      "Code", "Name", "Visibility, Name", "Kind, Name", "Visibility, Kind, Name", "Kind, Visibility,Name"};
  TQoExplorerForm& form = Form();
  TMenuItem& byMenu = form.SortByPopupMenu()->Items();
  TMenuItem& detailsSorting = Item("DetailsSortingItem");
  EXPECT_EQ(detailsSorting.Caption(), u"Order Members View by");
  ASSERT_EQ(byMenu.Count(), 6);
  ASSERT_EQ(detailsSorting.Count(), 6);
  for (int tag = 0; tag < 6; ++tag) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(ToUtf8(byMenu.Items(tag)->Caption()), sortBy[tag]);
    EXPECT_EQ(byMenu.Items(tag)->Tag(), tag);
    EXPECT_EQ(detailsSorting.Items(tag)->Tag(), tag);
    EXPECT_EQ(ToUtf8(detailsSorting.Items(tag)->Caption()), tag == 5 ? "Kind, Visibility, Name" : sortBy[tag]);
    (tag % 2 == 0 ? byMenu : detailsSorting).Items(tag)->Click();
    EXPECT_EQ(static_cast<int>(RavonOptions().DetailsSortMode()), tag);
    form.SortByPopupMenu()->OnPopup(form.SortByPopupMenu());
    detailsSorting.DoPopup();
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(byMenu.Items(i)->Checked(), i == tag) << i;
      EXPECT_EQ(detailsSorting.Items(i)->Checked(), i == tag) << i;
    }
  }
}

TEST_F(ExplorerFiltersTest, ViewOrdersReorderBothViewsInBothLanguages) {
  struct Case {
    const char* label;
    bool csharp;
    const char* cls;
    int sortTag;
    Texts members;
  };
  const Case cases[] = {
      {"C# code order", true, "Box", 0, {"size", "Open"}},
      {"C# by name", true, "Box", 1, {"Open", "size"}},
      {"Pascal code order", false, "TBase", 0, {"FWidth", "Paint", "Width"}},
      {"Pascal by kind, name", false, "TBase", 3, {"FWidth", "Paint", "Width"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ShowClass(c.csharp ? csharp_ : pascal_, c.cls);
    Form().SortByPopupMenu()->Items().Items(c.sortTag)->Click();
    EXPECT_EQ(Members(), c.members);
  }
  // The contents order: Hierarchy puts TShape below TBase, Name and Code at
  // the top level.
  ShowClass(pascal_, "TBase");
  TMenuItem& contentsOrder = Item("ContentsOrderItem");
  ASSERT_EQ(contentsOrder.Count(), 3);
  const char* captions[] = {"Code", "Name", "Hierarchy"};
  for (int tag : {1, 0, 2}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(ToUtf8(contentsOrder.Items(tag)->Caption()), captions[tag]);
    contentsOrder.Items(tag)->Click();
    EXPECT_EQ(static_cast<int>(RavonOptions().ContentsDisplayMode()), tag);
    ASSERT_NE(NodeNamed("TShape"), nullptr) << ::testing::PrintToString(TreeTexts());
    EXPECT_EQ(NodeNamed("TShape")->Parent() == NodeNamed("TBase"), tag == 2) << ::testing::PrintToString(TreeTexts());
    contentsOrder.DoPopup();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(contentsOrder.Items(i)->Checked(), i == tag) << i;
  }
}

TEST_F(ExplorerFiltersTest, RearrangeModeSwitchesItsActionsAndClearsTheSearchText) {
  struct Step {
    const char* action;
    int pascalMode;
    int csharpMode;
  };
  // From mode 0, in this order.
  const Step steps[] = {
      {"RearrangeModeAction", 1, 1}, {"RearrangeModeAction", 0, 0},     {"RearrangeImplModeAction", 2, 0},
      {"RearrangeModeAction", 1, 1}, {"RearrangeImplModeAction", 2, 1}, {"RearrangeImplModeAction", 0, 1},
  };
  for (const TLanguageCase& language : kLanguages) {
    ShowClass(language.csharp ? csharp_ : pascal_, language.cls);
    TQoExplorerForm& form = Form();
    form.SetRearrangeMode(0);
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(language.label) + " " + step.action);
      const int expected = language.csharp ? step.csharpMode : step.pascalMode;
      const int before = form.RearrangeMode();
      form.SetMemberSearchText(u"Pa");
      const std::uint64_t built = form.MembersBuildCount();
      // The C# form hides the Pascal-only action; its handler refuses too.
      if (TCustomAction& action = Action(step.action); action.Enabled()) {
        action.Execute();
      } else {
        form.RearrangeImplModeActionExecute();
      }
      EXPECT_EQ(form.RearrangeMode(), expected);
      EXPECT_EQ(Action("RearrangeModeAction").Checked(), expected == 1);
      EXPECT_EQ(Action("RearrangeImplModeAction").Checked(), expected == 2);
      EXPECT_EQ(Action("MoveUpAction").Visible(), expected != 0);
      EXPECT_EQ(Action("MoveDownAction").Visible(), expected != 0);
      // A new non-zero mode clears the search text; leaving keeps it.
      EXPECT_EQ(form.MemberSearchText().empty(), expected != 0 && expected != before);
      EXPECT_EQ(form.MembersBuildCount(), built + (expected != before ? 1 : 0));
      if (expected == 0) {
        EXPECT_EQ(Members(), language.all);
      }
    }
    form.SetRearrangeMode(0);
  }
}

TEST_F(ExplorerFiltersTest, AFilterChangeKeepsTheSelectionAndSynchronisesTheEditor) {
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  int syncs = 0;
  form.OnAutoSync = [&syncs](TObject*) { ++syncs; };
  // Paint and Width selected, Width focused.
  form.DetailsList()->SetMultiSelect(true);
  form.DetailsList()->SetSelected(1, true);
  form.DetailsList()->SetSelected(2, true);
  form.DetailsList()->SetItemFocused(2);
  form.SetShowTypes(false);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(form.DetailsList()->SelectedIndexes(), (std::vector<int>{1, 2}));
  EXPECT_EQ(form.DetailsList()->ItemFocused(), 2);
  // Without fields the rows move up.
  Item("FieldFilter").Click();
  EXPECT_EQ(syncs, 2);
  EXPECT_EQ(Members(), (Texts{"Paint", "Width"}));
  EXPECT_EQ(form.DetailsList()->SelectedIndexes(), (std::vector<int>{0, 1}));
  EXPECT_EQ(form.DetailsList()->ItemFocused(), 1);
  // The "Module Search" node is listed without synchronising the editor.
  TExplorerReferenceItem search(nullptr, kCustomModuleSearch);
  search.SetName(kModuleSearchText);
  TTreeNode* searchNode = form.ContentsTree()->Items().AddObject(
      nullptr, kModuleSearchText, reinterpret_cast<std::intptr_t>(static_cast<TCodeItem*>(&search)));
  form.ContentsTree()->SetSelected(searchNode);
  std::uint64_t built = form.MembersBuildCount();
  form.SetShowTypes(true);
  EXPECT_EQ(form.MembersBuildCount(), built + 1);
  EXPECT_EQ(syncs, 2);
  // No tree item selected: nothing is rebuilt.
  form.ContentsTree()->SetSelected(nullptr);
  built = form.MembersBuildCount();
  form.FilterChange();
  EXPECT_EQ(form.MembersBuildCount(), built);
  EXPECT_EQ(syncs, 2);
  form.ContentsTree()->Items().Clear();
}

}  // namespace
}  // namespace qor::test

// The explorer's member filters over a Pascal unit and a C# file: the
// toggles on the filter bar and their published values, one rebuild per
// change, "Show All Members", the accessor grouping, the designer toggles,
// the visibility items, and a filter change's selection and synchronisation.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/language/SourceLanguage.h"
#include "explorer/filters/FilterHandler.h"
#include "explorer/filters/VisibilityFilter.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/explorerform/ExplorerFiltersFixture.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {
namespace {

// TEST_F uses the class name as the suite name, so this empty class gives the tests a suite of
// their own. The base's constructor resets the keyboard and sets up the filter handler before a
// test body runs; its destructor drops the form before the handler is taken down.
class ExplorerFiltersTest : public ExplorerFiltersFixture {};

// Each kind is switched off through the bar's item and on again through the popup's, so a pass
// shows both that the list follows the filter and that the two items share one state.
TEST_F(ExplorerFiltersTest, EachKindToggleFiltersTheListOnceInBothLanguages) {
  struct Case {
    const char* item;
    TCodeItemKind kind;
    // The members still listed once the kind is unchecked, not the members of that kind. Pascal's
    // TBase lists FWidth, Paint and Width; without fields, Paint and Width remain. C#'s Box has no
    // property to lose, so its PropertyFilter row equals the full list, yet the click must still
    // rebuild once.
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
      // Read anew for each case, because the popup click at the end of the previous case changes
      // the filter as well and its rebuild must not be counted here.
      const std::uint64_t built = form.Members().MembersBuildCount();
      Item(c.item).Click();
      EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
      EXPECT_FALSE(form.Filters().ClassMemFilter().Contains(c.kind));
      EXPECT_EQ(Members(), language.csharp ? c.csharp : c.pascal);
      // The popup menu's item shows the same action.
      EXPECT_FALSE(Item((std::string(c.item) + "Popup").c_str()).Checked());
      // Besides testing the second item, this puts the kind back, so the next case starts from the
      // full list again.
      Item((std::string(c.item) + "Popup").c_str()).Click();
      EXPECT_TRUE(form.Filters().ClassMemFilter().Contains(c.kind));
      EXPECT_EQ(Members(), language.all);
    }
  }
}

// One loop serves nine toggles: the table stores member function pointers in std::function, which
// are called with the form's filters as their first argument. Each value is changed once by its
// setter and once by its action, and each way must cost one rebuild.
TEST_F(ExplorerFiltersTest, ThePublishedValuesAreTheActionsCheckedStates) {
  struct Case {
    const char* action;
    std::function<bool(TExplorerFilters&)> get;
    std::function<void(TExplorerFilters&, bool)> set;
    // True for the Hide values, whose action is checked while the value is false. With HideRegions
    // false, the expected check is false != true, so checked; after the setter makes it true,
    // false == true gives unchecked.
    bool inverted;
  };
  const Case cases[] = {
      {"ContainersFilterAction", &TExplorerFilters::ShowContainers, &TExplorerFilters::SetShowContainers, false},
      {"TypesFilterAction", &TExplorerFilters::ShowTypes, &TExplorerFilters::SetShowTypes, false},
      {"UnhandledTypesFilterAction", &TExplorerFilters::ShowUnhandledTypes, &TExplorerFilters::SetShowUnhandledTypes,
       false},
      {"LocalProcFilterAction", &TExplorerFilters::ShowLocalProcs, &TExplorerFilters::SetShowLocalProcs, false},
      {"AccessorsFilterAction", &TExplorerFilters::HideAccessors, &TExplorerFilters::SetHideAccessors, true},
      {"ComponentFilterAction", &TExplorerFilters::HideComponents, &TExplorerFilters::SetHideComponents, true},
      {"ControlFilterAction", &TExplorerFilters::HideControls, &TExplorerFilters::SetHideControls, true},
      {"EventHandlerFilterAction", &TExplorerFilters::HideEventHandlers, &TExplorerFilters::SetHideEventHandlers, true},
      {"RegionFilterAction", &TExplorerFilters::HideRegions, &TExplorerFilters::SetHideRegions, true},
  };
  for (const TLanguageCase& language : kLanguages) {
    ShowClass(language.csharp ? csharp_ : pascal_, language.cls);
    TQoExplorerForm& form = Form();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language.label) + " " + c.action);
      const bool initial = c.get(form.Filters());
      EXPECT_EQ(Action(c.action).Checked(), initial != c.inverted);
      const std::uint64_t built = form.Members().MembersBuildCount();
      c.set(form.Filters(), !initial);
      EXPECT_EQ(Action(c.action).Checked(), initial == c.inverted);
      EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
      // Executing the action (a click) inverts it back.
      Action(c.action).Execute();
      // The value is back where it began, so the later cases and the second language run with this
      // toggle unchanged.
      EXPECT_EQ(c.get(form.Filters()), initial);
      EXPECT_EQ(form.Members().MembersBuildCount(), built + 2);
    }
  }
}

TEST_F(ExplorerFiltersTest, SettingClassMemFilterRebuildsTheListOnce) {
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  const TCodeItems current = form.Filters().ClassMemFilter();
  std::uint64_t built = form.Members().MembersBuildCount();
  // Setting the value the filter already has is not skipped: it costs one rebuild like a real
  // change.
  form.Filters().SetClassMemFilter(current);
  EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
  EXPECT_EQ(form.Filters().ClassMemFilter(), current);
  // Five toggles change, one rebuild.
  built = form.Members().MembersBuildCount();
  form.Filters().SetClassMemFilter(TCodeItems{ckProperty});
  EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
  EXPECT_EQ(Members(), (Texts{"Width"}));
  for (const char* name : {"FieldFilterAction", "MethodFilterAction", "EventFilterAction", "ResClauseFilterAction"}) {
    EXPECT_FALSE(Action(name).Checked()) << name;
  }
  EXPECT_TRUE(Action("PropertyFilterAction").Checked());
  // Inside an outer update nothing is rebuilt until it ends.
  built = form.Members().MembersBuildCount();
  form.Filters().BeginFilterUpdate();
  // Outside an update this setter and the next would rebuild the list once each. Here both are
  // held back, the handler reports itself locked, and EndFilterUpdate makes a single rebuild for
  // the two.
  form.Filters().SetClassMemFilter(TCodeItems{ckField});
  form.Filters().SetShowTypes(false);
  EXPECT_EQ(form.Members().MembersBuildCount(), built);
  EXPECT_TRUE(FilterHandler()->Locked());
  form.Filters().EndFilterUpdate();
  EXPECT_FALSE(FilterHandler()->Locked());
  EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
  EXPECT_EQ(Members(), (Texts{"FWidth"}));
}

// The button looks at the whole kind group: if all are checked it unchecks them, otherwise it
// checks them all. From five kinds a click gives none, and from none or from methods alone it
// gives all five. Ctrl flips each kind by itself instead.
TEST_F(ExplorerFiltersTest, ShowAllMembersClickedTwiceUnchecksThenChecksTheKindGroup) {
  const TCodeItems kinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
  for (const TLanguageCase& language : kLanguages) {
    SCOPED_TRACE(language.label);
    ShowClass(language.csharp ? csharp_ : pascal_, language.cls);
    TQoExplorerForm& form = Form();
    ASSERT_EQ(form.Filters().ClassMemFilter(), kinds);
    std::uint64_t built = form.Members().MembersBuildCount();
    Item("AllMembersBtn").Click();
    EXPECT_EQ(form.Filters().ClassMemFilter(), TCodeItems{});
    EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
    EXPECT_TRUE(Members().empty());
    // The accessors toggle is not of the group without the option.
    EXPECT_FALSE(form.Filters().HideAccessors());
    built = form.Members().MembersBuildCount();
    Item("AllMembersBtn").Click();
    EXPECT_EQ(form.Filters().ClassMemFilter(), kinds);
    EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
    EXPECT_EQ(Members(), language.all);
    // Not all checked: a click checks all.
    form.Filters().SetClassMemFilter(TCodeItems{ckMethod});
    Item("AllMembersBtn").Click();
    EXPECT_EQ(form.Filters().ClassMemFilter(), kinds);
    // With Ctrl held the group is inverted.
    form.Filters().SetClassMemFilter(TCodeItems{ckMethod, ckEvent});
    {
      // Ctrl counts as held just for this block; the plain clicks of the next pass depend on its
      // being released at the closing brace.
      TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
      Item("AllMembersBtn").Click();
    }
    EXPECT_EQ(form.Filters().ClassMemFilter(), (TCodeItems{ckField, ckProperty, ckResClause}));
    // Ends the pass with all kinds checked, the state that the assertion at the start of the next
    // language's pass requires.
    form.Filters().SetClassMemFilter(kinds);
  }
}

// A Ctrl click leaves the clicked toggle as the one checked in its group, so the group index
// decides which toggles it clears. The same click is made with the accessors in group 0 and then
// in group 1 to show that difference.
TEST_F(ExplorerFiltersTest, UnderExclusiveAccessFilterTheAccessorsToggleJoinsTheKindGroup) {
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  TMenuItem& accessors = Item("AccessorsFilter");
  ASSERT_EQ(form.Filters().FieldFilterItem()->GroupIndex(), 1);
  EXPECT_EQ(accessors.GroupIndex(), 0);

  // Without the option a Ctrl click on the accessors leaves the kinds alone.
  form.Filters().SetHideAccessors(true);
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    // Hiding the accessors left this toggle unchecked, so the click checks it and HideAccessors
    // becomes false.
    accessors.Click();
  }
  EXPECT_FALSE(form.Filters().HideAccessors());
  EXPECT_EQ(form.Filters().ClassMemFilter(), (TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}));
  // (It is the only one of its own group: the type toggles share group 0.)
  EXPECT_FALSE(form.Filters().ShowContainers());
  // The Ctrl click cleared these three along with the rest of group 0. They are put back so that
  // the ShowContainers check after the second Ctrl click can tell whether that click reached
  // outside group 1.
  form.Filters().SetShowContainers(true);
  form.Filters().SetShowTypes(true);
  form.Filters().SetShowUnhandledTypes(true);

  RavonOptions().SetExclusiveAccessFilter(true);
  EXPECT_EQ(accessors.GroupIndex(), form.Filters().FieldFilterItem()->GroupIndex());
  EXPECT_EQ(Item("AccessorsFilterPopup").GroupIndex(), 1);
  // Checking the accessors (Ctrl: the only one) unchecks the other kinds.
  form.Filters().SetHideAccessors(true);
  // Read after SetHideAccessors, which makes a rebuild of its own, so that the difference belongs
  // to the Ctrl click alone.
  const std::uint64_t built = form.Members().MembersBuildCount();
  {
    TKeyDownScope ctrl(VK_CONTROL, ssCtrl);
    accessors.Click();
  }
  EXPECT_FALSE(form.Filters().HideAccessors());
  EXPECT_EQ(form.Filters().ClassMemFilter(), TCodeItems{});
  EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
  // Other toggles (their own groups) keep their state.
  EXPECT_TRUE(form.Filters().ShowContainers());
  EXPECT_TRUE(form.Filters().ShowLocalProcs());
  // "Show All Members" now takes the accessors with the group.
  Item("AllMembersBtn").Click();
  // The accessors were checked but the kinds were not, so the group was incomplete and this first
  // click checked everything. The second finds all checked and unchecks all, and for the accessors
  // unchecked means HideAccessors is true.
  EXPECT_EQ(form.Filters().ClassMemFilter(), (TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}));
  Item("AllMembersBtn").Click();
  EXPECT_TRUE(form.Filters().HideAccessors());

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
  // Kind 0 hides the three toggles whatever the option says. Kinds 1 and 2 show the component and
  // event handler toggles, while the control toggle needs both kind 2 and the split option.
  const Case cases[] = {
      {0, false, false, false}, {0, true, false, false}, {1, false, true, false},
      {1, true, true, false},   {2, false, true, false}, {2, true, true, true},
  };
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " split " << c.split);
    // The option goes first: changing it rebuilds the list, which takes the kind from the listed
    // class again, and for TBase that is 0. A kind set before it would be lost.
    RavonOptions().SetSplitControls(c.split);
    form.Filters().SetDesignerClassKind(c.kind);
    EXPECT_EQ(form.Filters().DesignerClassShown(), c.kind != 0);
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
  form.Filters().SetDesignerClassKind(2);
  // The last case left the option on. Turning it off makes the next call a real change, and the
  // counter is read in between so that it covers that call alone.
  RavonOptions().SetSplitControls(false);
  const std::uint64_t built = form.Members().MembersBuildCount();
  RavonOptions().SetSplitControls(true);
  EXPECT_GT(form.Members().MembersBuildCount(), built);
  EXPECT_EQ(form.Filters().DesignerClassKind(), 0);
  EXPECT_FALSE(Action("ControlFilterAction").Visible());
  // The same kind again changes nothing.
  Action("ControlFilterAction").SetVisible(true);
  // The action was made visible by hand as a marker. Had this call worked the toggles out again,
  // kind 0 would have hidden it.
  form.Filters().SetDesignerClassKind(0);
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
      // The three items of a slot hold the same action, which is what keeps the bar and both menus
      // in step.
      EXPECT_EQ(item.Action(), form.Filters().VisibilityFilter()->GetAction(i)) << name;
      EXPECT_TRUE(item.Checked()) << name;
    }
    // By default the bar hides the items of slots 0, 3 and 4; the menu items are not checked for
    // this.
    EXPECT_EQ(Item(("Visibility" + index + "Item").c_str()).CustomHidden(), i == 0 || i == 3 || i == 4);
  }
  EXPECT_EQ(Item("Visibility0Item").Parent(), &form.Controls().MembersFilterbar->Items());
  EXPECT_EQ(Item("PopupVisibility0Item").Parent(), &Item("PopupVisibilityFilter"));
  EXPECT_EQ(Item("PopupVisibilityFilter").Parent(), &form.Controls().DetailsPopup->Items());
  EXPECT_EQ(Item("CustomizeVisibilityFilter").Parent(), &form.Controls().CustomizePopup->Items());

  // A click on a visibility filters the list (private FWidth goes).
  ShowClass(pascal_, "TBase");
  const std::uint64_t built = form.Members().MembersBuildCount();
  for (int i = 0; i < kVisibilityFilterSlots; ++i) {
    // The private slot is looked up instead of assuming its index. If no slot matched, nothing
    // would be clicked and the rebuild count below would fail the test.
    if (form.Filters().VisibilityFilter()->SlotVisibility(i) != scPrivate) continue;
    Item(("Visibility" + std::to_string(i) + "Item").c_str()).Click();
  }
  EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
  EXPECT_EQ(Members(), (Texts{"Paint", "Width"}));
}

TEST_F(ExplorerFiltersTest, AFilterChangeKeepsTheSelectionAndSynchronisesTheEditor) {
  ShowClass(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  int syncs = 0;
  form.Filters().OnAutoSync = [&syncs](TObject*) { ++syncs; };
  // Paint and Width selected, Width focused.
  form.Controls().DetailsList->SetMultiSelect(true);
  // Rows follow the list FWidth, Paint, Width, so 1 is Paint and 2 is Width.
  form.Controls().DetailsList->SetSelected(1, true);
  form.Controls().DetailsList->SetSelected(2, true);
  form.Controls().DetailsList->SetItemFocused(2);
  form.Filters().SetShowTypes(false);
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(form.Controls().DetailsList->SelectedIndexes(), (std::vector<int>{1, 2}));
  EXPECT_EQ(form.Controls().DetailsList->ItemFocused(), 2);
  // Without fields the rows move up.
  Item("FieldFilter").Click();
  EXPECT_EQ(syncs, 2);
  EXPECT_EQ(Members(), (Texts{"Paint", "Width"}));
  // The selection follows the members and not the row numbers: Paint goes from row 1 to 0 and
  // Width from 2 to 1. Keeping the old numbers would select Width and a row past the end.
  EXPECT_EQ(form.Controls().DetailsList->SelectedIndexes(), (std::vector<int>{0, 1}));
  EXPECT_EQ(form.Controls().DetailsList->ItemFocused(), 1);
  // The "Module Search" node is listed without synchronising the editor.
  TExplorerReferenceItem search(nullptr, kCustomModuleSearch);
  search.SetName(kModuleSearchText);
  // An integer keeps no type, so the pointer is turned into a TCodeItem* first; it has to be read
  // back as the same pointer type that was stored.
  TTreeNode* searchNode = form.Controls().ContentsTree->Items().AddObject(
      nullptr, kModuleSearchText, reinterpret_cast<std::intptr_t>(static_cast<TCodeItem*>(&search)));
  form.Controls().ContentsTree->SetSelected(searchNode);
  std::uint64_t built = form.Members().MembersBuildCount();
  form.Filters().SetShowTypes(true);
  EXPECT_EQ(form.Members().MembersBuildCount(), built + 1);
  EXPECT_EQ(syncs, 2);
  // No tree item selected: nothing is rebuilt.
  form.Controls().ContentsTree->SetSelected(nullptr);
  built = form.Members().MembersBuildCount();
  // Called directly, so no toggle changes, and the count was read after the selection was cleared.
  // What is tested is just that a filter change without a selected node neither rebuilds nor
  // synchronises.
  form.Filters().FilterChange();
  EXPECT_EQ(form.Members().MembersBuildCount(), built);
  EXPECT_EQ(syncs, 2);
  // The node stores the bare address of the local search item, so the tree is emptied while that
  // item still exists; the form itself lives on until the fixture's destructor.
  form.Controls().ContentsTree->Items().Clear();
}

}  // namespace
}  // namespace qor::test

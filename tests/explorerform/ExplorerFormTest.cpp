// The explorer form: a new form's defaults, the contents tree and members
// list of the bound module, the language switch, the option groups, label
// editing, the settled state, the posted items of a replaced model, and what
// destruction leaves behind.
#include "explorerform/ExplorerForm.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "explorerform/ExplorerState.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {
namespace {

using Texts = std::vector<std::string>;

// Adds nothing to the fixture and just gives the suite its name. googletest builds a new instance
// for each test, and the fixture's destructor frees the form, tracker, cache, options and timers,
// so a test may change options or shortcuts without putting them back. The form itself is made by
// the first call of Form().
class ExplorerFormTest : public ExplorerFormFixture {};

TEST_F(ExplorerFormTest, ANewFormHasTheDefaultFiltersTextsAndTimers) {
  TQoExplorerForm& form = Form();
  // Form() has to run first, because constructing the form is what sets the global this line
  // reads.
  EXPECT_EQ(QoExplorerForm(), &form);
  EXPECT_EQ(form.Filters().ClassMemFilter(), (TCodeItems{ckField, ckMethod, ckProperty, ckEvent, ckResClause}));
  for (bool on : {form.Filters().ShowContainers(), form.Filters().ShowTypes(), form.Filters().ShowUnhandledTypes(),
                  form.Filters().ShowLocalProcs(), form.Filters().ShowAncestors(),
                  form.Filters().ShowInterfaceSupport(), form.WarnExcludeModule()}) {
    EXPECT_TRUE(on);
  }
  for (bool off :
       {form.Filters().HideAccessors(), form.Filters().HideComponents(), form.Filters().HideControls(),
        form.Filters().HideEventHandlers(), form.Filters().HideRegions(), form.LabelEditing(),
        form.Contents().ContentsUpdating(), form.Members().DetailsUpdating(), form.Filters().FilterUpdating()}) {
    EXPECT_FALSE(off);
  }
  EXPECT_EQ(form.Controls().ContentsTree->EmptyText(), u"no source file");
  EXPECT_EQ(form.Controls().DetailsList->EmptyText(), u"members (none or all filtered)");
  EXPECT_EQ(form.Controls().ContentsTree->Name(), u"ContentsTree");
  EXPECT_EQ(form.Controls().DetailsList->Name(), u"DetailsList");
  EXPECT_EQ(form.Panes().Layout(), 0);
  // Form() alone binds no module. Only Show() does that, so the view kind is still ckNone here and
  // becomes ckClass once a class is selected.
  EXPECT_EQ(form.Members().ViewKind(), ckNone);
  EXPECT_EQ(form.CurrentLanguage(), PascalLanguage());
  EXPECT_TRUE(form.AcceptFiles());
  EXPECT_TRUE(form.Panes().ResizeSuspended());

  // This timer already runs in a new form, while the member search timer waits to be enabled. The
  // destruction test counts on the difference: it enables three timers by hand and expects four
  // live ones.
  EXPECT_TRUE(form.Controls().PopupTimer->Enabled());
  EXPECT_EQ(form.Controls().PopupTimer->Interval(), 10000u);
  EXPECT_FALSE(form.Controls().ClearMemberSearchTimer->Enabled());
  EXPECT_EQ(form.Controls().ClearMemberSearchTimer->Interval(), 100u);
  EXPECT_EQ(form.Controls().NavigateTimer->Interval(), 50u);
  EXPECT_EQ(form.Controls().EntityInsightTimer->Interval(), 50u);
  EXPECT_TRUE(form.Controls().NavigateTimer->Retriggerable());

  // The action lists are not the form's components any more.
  for (const char* name : {"MainActions", "ContentsActions", "DetailsActions", "MemberFilterActions"}) {
    // Only the lists are gone as components. Their actions are still found by name through
    // FindAction, which is how Action() gets them on the next lines.
    EXPECT_EQ(form.FindComponent(FromUtf8(name)), nullptr) << name;
  }
  // For an unknown name Action() records a failure and returns a static placeholder, so a chained
  // call like this one never goes through a null pointer.
  EXPECT_EQ(Action("LocateClassAction").ShortCut(), static_cast<TShortCut>(VK_RETURN));
  EXPECT_EQ(Action("AddRecordAction").Caption(), u"Add Record");
  EXPECT_EQ(Action("ExtractRecordAction").Caption(), u"Extract Record");
  EXPECT_FALSE(Action("ChangeModifiersAction").Visible());
}

TEST_F(ExplorerFormTest, TheBoundModuleFillsTheTreeAndTheDefaultClassFillsTheList) {
  // A failed ASSERT inside Show() leaves only Show(), not the test. The test then runs on with
  // whatever the form holds, which is why the nodes are asserted below before they are
  // dereferenced.
  Show(pascal_);
  TQoExplorerForm& form = Form();
  const Texts tree = TreeTexts();
  ASSERT_NE(NodeNamed("TBase"), nullptr) << ::testing::PrintToString(tree);
  ASSERT_NE(NodeNamed("TShape"), nullptr) << ::testing::PrintToString(tree);
  // In the hierarchy TShape sits below TBase.
  EXPECT_EQ(NodeNamed("TShape")->Parent(), NodeNamed("TBase"));
  ASSERT_NE(form.Controls().ContentsTree->Selected(), nullptr);
  // Nothing has been selected by hand, so this is the form's own choice of default class. In
  // kShapesUnit it is TBase, the first class declared.
  EXPECT_EQ(ToUtf8(form.Controls().ContentsTree->Selected()->Text()), "TBase");
  EXPECT_EQ(form.Members().ViewKind(), ckClass);

  // One row per member, the row's caption as the display cache gives it.
  TDisplayCache& cache = form.Members().DisplayCache();
  // The loop below uses one index for both the list and the cache, so unequal counts must stop the
  // test here.
  ASSERT_EQ(form.Controls().DetailsList->ItemCount(), cache.Count());
  Texts names;
  for (int i = 0; i < cache.Count(); ++i) {
    EXPECT_EQ(form.Controls().DetailsList->Item(i).Caption, cache.Get(i).Caption);
    names.push_back(ToUtf8(cache.GetCodeItem(i)->Name()));
  }
  // Declaration order and alphabetical order agree for these three members, so the check holds for
  // either. It does depend on the sort options set in the fixture, which keep FWidth from being
  // placed below the property that reads it.
  EXPECT_EQ(names, (Texts{"FWidth", "Paint", "Width"}));

  // Selecting another class refills the list.
  form.Controls().ContentsTree->SetSelected(NodeNamed("TShape"));
  // TShape declares only Draw. Paint and Width, which it inherits from TBase, get no rows.
  ASSERT_EQ(form.Controls().DetailsList->ItemCount(), 1);
  EXPECT_EQ(ToUtf8(form.Members().DisplayCache().GetCodeItem(0)->Name()), "Draw");

  // A filter change rebuilds the list at once.
  form.Filters().SetClassMemFilter(TCodeItems{ckField});
  // TShape is still selected and its one member is a method, so a filter that lets only fields
  // through leaves no row.
  EXPECT_EQ(form.Controls().DetailsList->ItemCount(), 0);
}

TEST_F(ExplorerFormTest, AnUnboundLinkShowsAnEmptyTreeAndAnEmptyList) {
  Show(pascal_);
  // Makes sure there was something to clear; otherwise the empty tree below would prove nothing
  // about Unbind().
  ASSERT_FALSE(TreeTexts().empty());
  Link().Unbind();
  Form().ModuleChanged();
  EXPECT_TRUE(TreeTexts().empty());
  EXPECT_EQ(Form().Controls().DetailsList->ItemCount(), 0);
  EXPECT_EQ(Form().Members().ViewKind(), ckNone);
}

TEST_F(ExplorerFormTest, SwitchingFromPascalToCSharpFlipsTheLanguagesCommands) {
  // Commands that exist for Pascal only. The test walks this list three times: visible for
  // Shapes.pas, hidden for Boxes.cs, and visible again after the return.
  const char* pascalOnly[] = {"PastePrototypeAction",    "LocalProcFilterAction",
                              "AddLocalProcAction",      "LocateImplAction",
                              "GotoReadMemberAction",    "GotoWriteMemberAction",
                              "UnitDependenciesAction",  "ModuleAnalyzerAction",
                              "RearrangeImplModeAction", "ImplementationLikeInterfaceAction",
                              "NormalizeLocalsAction",   "NormalizeUsesClauseAction"};
  Show(pascal_);
  TQoExplorerForm& form = Form();
  // Mode 2 gives the switch something to reset: C# turns it into 0 below. Mode 1, set later, is
  // kept.
  form.ViewOrder().SetRearrangeMode(2);
  ASSERT_EQ(form.ViewOrder().RearrangeMode(), 2);
  for (const char* name : pascalOnly) EXPECT_TRUE(Action(name).Visible()) << name;
  EXPECT_EQ(form.Controls().ChangeVisibilityItem->Hint(),
            u"@Change visibility|Changes the visibility for the selected members\r"
            u"Pascal: visibility for (nested) types cannot be changed.");

  Show(csharp_);
  EXPECT_EQ(form.CurrentLanguage(), CSharpLanguage());
  for (const char* name : pascalOnly) EXPECT_FALSE(Action(name).Visible()) << name;
  // Hiding is checked for the whole list, but these three must be disabled as well.
  // GotoReadMemberAction is checked again after the return to Pascal, to show that it is enabled
  // once more.
  for (const char* name : {"GotoReadMemberAction", "GotoWriteMemberAction", "RearrangeImplModeAction"}) {
    EXPECT_FALSE(Action(name).Enabled()) << name;
  }
  EXPECT_TRUE(Action("ChangeModifiersAction").Visible());
  EXPECT_EQ(Action("AddRecordAction").Caption(), u"Add Struct");
  EXPECT_EQ(Action("AddRecordAction").Hint(), u"Add Struct");
  EXPECT_EQ(Action("ExtractRecordAction").Caption(), u"Extract Struct");
  EXPECT_EQ(Action("ExtractRecordAction").Hint(), u"Extract Struct");
  EXPECT_EQ(form.ViewOrder().RearrangeMode(), 0);
  EXPECT_EQ(form.Controls().ChangeVisibilityItem->Hint(), u"");
  // The display cache holds a language kind of its own, which has to move along with the form's
  // current language.
  EXPECT_EQ(form.Members().DisplayCache().LanguageKind, TSourceLanguageKind::lanCSharp);
  // The C# module's tree and list follow.
  EXPECT_NE(NodeNamed("Box"), nullptr) << ::testing::PrintToString(TreeTexts());
  EXPECT_EQ(ToUtf8(form.Controls().ContentsTree->Selected()->Text()), "Box");
  // Box has two members, the field size and the method Open, and the default filter lets both
  // through.
  EXPECT_EQ(form.Controls().DetailsList->ItemCount(), 2);

  // Back to Pascal: everything returns; rearrange mode 1 survives C#.
  form.ViewOrder().SetRearrangeMode(1);
  Show(pascal_);
  for (const char* name : pascalOnly) EXPECT_TRUE(Action(name).Visible()) << name;
  EXPECT_TRUE(Action("GotoReadMemberAction").Enabled());
  EXPECT_FALSE(Action("ChangeModifiersAction").Visible());
  EXPECT_EQ(Action("AddRecordAction").Caption(), u"Add Record");
  Show(csharp_);
  // Mode 1 was set under C# and has since passed through Pascal and back. Unlike mode 2, it is not
  // reset to 0 on entering C#.
  EXPECT_EQ(form.ViewOrder().RearrangeMode(), 1);
}

TEST_F(ExplorerFormTest, TheModuleEditorAccessorsSyncTheLanguageFirst) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  // The link moves on without the form hearing of it.
  const auto buffer = std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(csharp_));
  // These are the steps of Show() without the final ModuleChanged(), so the link already points to
  // the C# file while the form still works with Pascal.
  ASSERT_TRUE(host_->Activate(buffer));
  TopModuleTracker()->CheckTopModule();
  Link().UpdateModule();
  // Reading CurrentLanguage() does not bring the form up to date, so the stale value can be seen
  // here. This check must stay ahead of ModuleEditor(), whose call does the update.
  ASSERT_EQ(form.CurrentLanguage(), PascalLanguage());
  EXPECT_EQ(form.ModuleEditor(), Link().GetModuleEditor());
  EXPECT_EQ(form.CurrentLanguage(), CSharpLanguage());
  EXPECT_FALSE(Action("PastePrototypeAction").Visible());
}

TEST_F(ExplorerFormTest, OptionGroupsReachTheirReactions) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  TRavonOptions& options = RavonOptions();
  ASSERT_EQ(form.Controls().ContentsTree->Images(), form.Controls().ModelImages);
  ASSERT_TRUE(Action("ShowAncestorRefsAction").Visible());

  // One option change and the state the form must show straight after it. The lambdas capture the
  // test's locals by reference and run only in the loop below, not while the table is built.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> outcome;
  };
  // The order matters, because each case starts from what the earlier ones left behind. For
  // example, "the hierarchy again" only shows a change because the case before it switched to code
  // order.
  const std::vector<Case> cases = {
      {"group 0: code order hides the ancestor references and has no root lines",
       [&] { options.SetContentsDisplayMode(dmCode); },
       [&] {
         // In code order TShape is a top-level node although it descends from TBase. The node is
         // looked up by name at each check, so no pointer from an earlier tree is used.
         return !Action("ShowAncestorRefsAction").Visible() && !form.Contents().ShowRootLines() &&
                (form.Contents().TreeState().Flags() & kRestoreExpansion) == 0 &&
                NodeNamed("TShape")->Parent() == nullptr;
       }},
      {"group 0: the hierarchy again", [&] { options.SetContentsDisplayMode(dmHierarchy); },
       [&] {
         return Action("ShowAncestorRefsAction").Visible() && form.Contents().ShowRootLines() &&
                (form.Contents().TreeState().Flags() & kRestoreExpansion) != 0 &&
                NodeNamed("TShape")->Parent() != nullptr;
       }},
      {"group 1: no module name and no location (the type images cannot be switched off)",
       [&] { options.SetClassesDisplayOptions(0); },
       [&] {
         // Passing 0 clears every display option at once, yet the tree keeps its type images.
         return form.Controls().ContentsTree->Images() == form.Controls().ModelImages &&
                !form.Controls().LocationPnl->Visible();
       }},
      {"group 1: the module name shown, bold without the default font",
       [&] {
         options.SetClassesDisplayOptions(SetOf({cdShowModuleName, cdShowType}));
       },
       [&] {
         return form.Controls().ContentsTree->Images() == form.Controls().ModelImages &&
                form.Controls().LocationPnl->Visible() && form.Controls().ModuleLbl->Visible() &&
                !form.Controls().LocationLbl->Visible() && (form.Controls().LocationPnl->Font().Style & fsBold) != 0;
       }},
      {"group 5: the exclusive access filter groups the accessor filter with the field filter",
       [&] { options.SetExclusiveAccessFilter(true); },
       [&] {
         // Only equality of the two group indexes is compared, so the numbers themselves may
         // change.
         return form.Filters().AccessorsFilterItem()->GroupIndex() == form.Filters().FieldFilterItem()->GroupIndex();
       }},
      {"group 5: without it the accessor filter has a group of its own",
       [&] { options.SetExclusiveAccessFilter(false); },
       [&] {
         return form.Filters().AccessorsFilterItem()->GroupIndex() != form.Filters().FieldFilterItem()->GroupIndex();
       }},
      {"group 3: a hidden toolbar", [&] { options.HideToolbar(mtMemberTools); },
       [&] { return !form.Controls().MembersToolbar->Visible() && form.Controls().MembersFilterbar->Visible(); }},
      {"group 4: the documentation pane switched off", [&] { DocumentationOptions().SetShowDocPane(false); },
       [&] { return !form.Controls().DocShutter->Visible() && !form.Controls().DocPane->Tracking(); }},
      {"group 11: the options' own font",
       [&] {
         options.BeginUpdate();
         options.SetDefaultFont(false);
         options.SetFontName(u"Courier New");
         options.SetFontSize(11);
         options.EndUpdate();
       },
       [&] { return !form.ParentFont() && form.Font().Name == u"Courier New" && form.Font().Size == 11; }},
      {"group 11: the IDE's font again", [&] { options.SetDefaultFont(true); }, [&] { return form.ParentFont(); }},
      {"any group enables Refresh",
       [&] {
         // Refresh is disabled first so that the outcome can only come from the option change. The
         // container colour has nothing to do with Refresh, which makes it a fair sample of "any
         // group".
         Action("RefreshAction").SetEnabled(false);
         options.SetContainerColor(clRed);
       },
       [&] { return Action("RefreshAction").Enabled(); }},
  };
  for (const Case& c : cases) {
    c.change();
    // EXPECT lets the remaining cases run after a failure. Since they build on each other, one
    // broken case can make later ones fail too, so read the first message first.
    EXPECT_TRUE(c.outcome()) << c.what;
  }
}

TEST_F(ExplorerFormTest, TheClassesDisplayGroupRebuildsTheTree) {
  const String nested = Write("Nested.pas",
                              "unit Nested;\ninterface\ntype\n  TOuter = class\n  public\n    type\n"
                              "      TInner = class\n      end;\n  end;\nimplementation\nend.\n");
  // Write() only puts the file on disk. Show() looks for an open edit buffer with that name and
  // fails without one, so the file has to be opened first.
  ASSERT_TRUE(host_->OpenFile(u"Nested.pas"));
  Show(nested);
  TRavonOptions& options = RavonOptions();
  ASSERT_TRUE(options.GetQualifyNestedClasses());
  EXPECT_NE(NodeNamed("TOuter.TInner"), nullptr) << ::testing::PrintToString(TreeTexts());
  const std::uint64_t generation = Form().ModelGeneration();
  // Masks out a single option and keeps the others, so the changed node text can be traced to this
  // one flag. NodeNamed() compares the whole text: "TOuter.TInner" must vanish and "TInner"
  // appear.
  options.SetClassesDisplayOptions(options.ClassesDisplayOptions() & ~SetOf({cdQualifyNestedClasses}));
  EXPECT_EQ(NodeNamed("TOuter.TInner"), nullptr);
  EXPECT_NE(NodeNamed("TInner"), nullptr) << ::testing::PrintToString(TreeTexts());
  // The generation only has to grow; how many rebuilds one option change causes is left open.
  EXPECT_GT(Form().ModelGeneration(), generation);
}

TEST_F(ExplorerFormTest, LabelEditingSuspendsEveryShortcutAndGivesThemBack) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  TCustomAction& refresh = Action("RefreshAction");
  TCustomAction& filter = Action("FieldFilterAction");
  // The three assignments cover a main shortcut, a secondary one and one in the member filter
  // list. The Enter key of LocateClassAction, checked in the loop, covers a shortcut the form set
  // itself.
  refresh.SetShortCut(ShortCut(VK_F3, 0));
  refresh.SecondaryShortCuts().push_back(ShortCut('R', ssCtrl));
  filter.SetShortCut(ShortCut('F', ssCtrl));
  int refreshed = 0;
  refresh.OnExecute = [&](TObject*) { ++refreshed; };

  TTreeView& tree = *form.Controls().ContentsTree;
  // Shortcuts must come back whether the edit is accepted or cancelled. The text handed to EndEdit
  // is the label the node already has, so the accepting pass asks for no new name.
  for (bool cancel : {false, true}) {
    ASSERT_TRUE(tree.StartEdit(tree.Selected()));
    EXPECT_TRUE(form.LabelEditing());
    EXPECT_EQ(refresh.ShortCut(), scNone);
    EXPECT_TRUE(refresh.SecondaryShortCuts().empty());
    EXPECT_EQ(filter.ShortCut(), scNone);
    EXPECT_EQ(Action("LocateClassAction").ShortCut(), scNone);
    // IsShortCut() also executes the action it matches, as the count of 1 further down shows.
    // While a label is edited, F3 must neither match nor run Refresh.
    EXPECT_FALSE(form.IsShortCut(VK_F3, 0));
    tree.EndEdit(u"TBase", cancel);
    EXPECT_FALSE(form.LabelEditing()) << cancel;
    EXPECT_EQ(refresh.ShortCut(), ShortCut(VK_F3, 0));
    EXPECT_EQ(refresh.SecondaryShortCuts(), std::vector<TShortCut>{ShortCut('R', ssCtrl)});
    EXPECT_EQ(filter.ShortCut(), ShortCut('F', ssCtrl));
    EXPECT_EQ(Action("LocateClassAction").ShortCut(), static_cast<TShortCut>(VK_RETURN));
  }
  EXPECT_EQ(refreshed, 0);
  EXPECT_TRUE(form.IsShortCut(VK_F3, 0));
  EXPECT_EQ(refreshed, 1);
  // The member filter list is not among the lists the form answers for.
  int filtered = 0;
  filter.OnExecute = [&](TObject*) { ++filtered; };
  EXPECT_FALSE(form.IsShortCut('F', ssCtrl));
  EXPECT_EQ(filtered, 0);
  // The same value twice changes nothing: a second suspension keeps the first record.
  form.SetLabelEditing(true);
  // If this second call recorded the shortcuts again, it would store scNone over F3, because the
  // first call has already cleared them, and the restore would then lose F3.
  form.SetLabelEditing(true);
  form.SetLabelEditing(false);
  EXPECT_EQ(refresh.ShortCut(), ShortCut(VK_F3, 0));
}

TEST_F(ExplorerFormTest, TheRefreshButtonFollowsTheSettledState) {
  TQoExplorerForm& form = Form();
  TMenuItem* refresh = form.FindAction(u"RefreshAction") != nullptr
                           ? static_cast<TMenuItem*>(form.FindComponent(u"RefreshBtn"))
                           : nullptr;
  ASSERT_NE(refresh, nullptr);
  EXPECT_FALSE(form.ModuleSettled());
  EXPECT_TRUE(refresh->Enabled());
  form.SetModuleSettled(true);
  EXPECT_FALSE(refresh->Enabled());
  // Enabled by hand to make a repeated call visible: had SetModuleSettled(true) acted again, it
  // would have disabled the button.
  refresh->SetEnabled(true);
  form.SetModuleSettled(true);  // unchanged: nothing happens
  EXPECT_TRUE(refresh->Enabled());
  form.SetModuleSettled(false);
  EXPECT_TRUE(refresh->Enabled());
  // After the step through false this is a real change again, so the button is disabled once more.
  form.SetModuleSettled(true);
  EXPECT_FALSE(refresh->Enabled());
}

TEST_F(ExplorerFormTest, APostedItemOfAReplacedModelDoesNothing) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  TTreeNode* shape = NodeNamed("TShape");
  ASSERT_NE(shape, nullptr);
  Form().EditorInterface()->GotoPos(1, 0);
  ASSERT_EQ(CursorLine(), 1);

  // A current one is carried out.
  ASSERT_TRUE(form.Contents().PostNodeRequest(TExplorerItemRequest::Locate, shape));
  loop_.ProcessMessages();
  EXPECT_EQ(CursorLine(), 10);  // lines count from 0

  // A re-parse comes between the post and its arrival.
  Form().EditorInterface()->GotoPos(1, 0);
  ASSERT_TRUE(form.Contents().PostNodeRequest(TExplorerItemRequest::Locate, shape));
  ASSERT_TRUE(form.Members().PostRowRequest(TExplorerItemRequest::Locate, 0));
  // Both requests are already in the queue when the model is replaced. From here on the pointer
  // shape belongs to the old tree, so later steps look their nodes up by name again.
  Link().Reparse();
  form.ModuleChanged();
  loop_.ProcessMessages();
  EXPECT_EQ(CursorLine(), 1);

  // A list row of the current model is carried out; one outside the rows is not posted.
  form.Controls().ContentsTree->SetSelected(NodeNamed("TBase"));
  ASSERT_TRUE(form.Members().PostRowRequest(TExplorerItemRequest::Locate, 1));
  EXPECT_FALSE(form.Members().PostRowRequest(TExplorerItemRequest::Locate, 99));
  EXPECT_FALSE(form.Contents().PostNodeRequest(TExplorerItemRequest::Locate, nullptr));
  loop_.ProcessMessages();
  EXPECT_EQ(CursorLine(), 7);

  // A posted item whose form is gone is dropped with the form's window.
  Form().EditorInterface()->GotoPos(1, 0);
  ASSERT_TRUE(form.Contents().PostNodeRequest(TExplorerItemRequest::Locate, NodeNamed("TShape")));
  // The reference form is dead after this. CursorLine() must not be used either, since it goes
  // through Form() and would create a new form; the cursor is read through the link instead.
  form_.reset();
  loop_.ProcessMessages();
  int line = 0;
  int column = 0;
  ASSERT_TRUE(Link().EditorInterface()->GetCursorPos(line, column));
  EXPECT_EQ(line, 1);
}

TEST_F(ExplorerFormTest, PerModuleStateIsStoredFromTheTreeAndAFirstVisitSelectsTheDefaultClass) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  NodeNamed("TBase")->SetExpanded(false);
  TExplorerModuleState state;
  form.StoreModuleState(state);
  EXPECT_EQ(state.Collapsed().Count(), 1);
  NodeNamed("TBase")->SetExpanded(true);
  form.Controls().ContentsTree->SetSelected(NodeNamed("TShape"));
  // The same state object is stored into twice. The count falls from 1 to 0, so storing replaces
  // the collapsed nodes and does not add to them. It also records TShape as the selection for the
  // later visit.
  form.StoreModuleState(state);
  EXPECT_EQ(state.Collapsed().Count(), 0);

  // A first visit selects the default class and shows its members.
  TExplorerModuleState fresh;
  ASSERT_TRUE(fresh.FirstVisit());
  // TShape is selected at this point, so finding TBase afterwards shows that the first visit chose
  // the default class. The call also clears the first-visit flag.
  form.RestoreModuleState(&fresh, pascal_);
  EXPECT_FALSE(fresh.FirstVisit());
  ASSERT_NE(form.Controls().ContentsTree->Selected(), nullptr);
  EXPECT_EQ(ToUtf8(form.Controls().ContentsTree->Selected()->Text()), "TBase");
  EXPECT_EQ(form.Controls().DetailsList->ItemCount(), 3);

  // A later visit keeps the selection the tree state gives.
  state.SetFirstVisit(false);
  form.RestoreModuleState(&state, pascal_);
  EXPECT_EQ(ToUtf8(form.Controls().ContentsTree->Selected()->Text()), "TShape");
  EXPECT_EQ(form.Controls().DetailsList->ItemCount(), 1);

  // A null state is accepted and leaves no collapsed keys behind.
  form.RestoreModuleState(nullptr, pascal_);
  EXPECT_EQ(form.Contents().TreeState().CollapsedKeys().Count(), 0);
}

TEST_F(ExplorerFormTest, DroppedFilesAreHandledAndOnlyExistingOnesOpened) {
  Show(pascal_);
  const String extra = Write("Extra.pas", "unit Extra;\ninterface\nimplementation\nend.\n");
  TStringList files;
  files.Add(extra);
  files.Add(dir_.PathU() + u"/Missing.pas");
  bool handled = false;
  // One of the two paths names a file that was never written. The drop still counts as handled,
  // and the missing file gets no edit buffer.
  Form().FilesDropped(files, 0, 0, handled);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(ToolsAPIUtils().FindEditBuffer(extra));
  EXPECT_FALSE(ToolsAPIUtils().FindEditBuffer(dir_.PathU() + u"/Missing.pas"));
}

TEST_F(ExplorerFormTest, AfterDestructionNoTimerFiresAndTheGlobalIsEmpty) {
  // Counts the unfinished timers in the shared pool. Other objects may own some of them, so the
  // test compares with a count taken before the form exists.
  const auto live = [] {
    int count = 0;
    for (int i = 0; i < TimerPool()->Timers().GetCount(); ++i)
      count += TimerPool()->Timers().Timer(i)->Finished() ? 0 : 1;
    return count;
  };
  const int before = live();
  TQoExplorerForm& form = Form();
  form.Controls().NavigateTimer->SetEnabled(true);
  form.Controls().ClearMemberSearchTimer->SetEnabled(true);
  form.Controls().EntityInsightTimer->SetEnabled(true);
  // The three timers just enabled plus PopupTimer, which runs from construction.
  EXPECT_EQ(live(), before + 4);
  form.Members().SetDetailsListPopup(nullptr);
  form_.reset();
  EXPECT_EQ(QoExplorerForm(), nullptr);
  EXPECT_EQ(live(), before);
  // Longer than the 10000 ms of PopupTimer, the longest interval among the form's timers checked
  // above, so each of them would have come due.
  Elapse(11000);  // nothing left to fire (a freed form's timer would crash here under ASan)

  // Only the form the global names clears it.
  auto first = std::make_unique<TQoExplorerForm>(nullptr);
  auto second = std::make_unique<TQoExplorerForm>(nullptr);
  // The newest form takes over the global. Destroying the first one must therefore leave it alone,
  // or the second would no longer be found.
  EXPECT_EQ(QoExplorerForm(), second.get());
  first.reset();
  EXPECT_EQ(QoExplorerForm(), second.get());
  second.reset();
  EXPECT_EQ(QoExplorerForm(), nullptr);
}

TEST_F(ExplorerFormTest, ActivationIsForwardedToTheHostForm) {
  TForm host(nullptr);
  int activated = 0;
  host.OnActivate = [&](TObject* sender) {
    EXPECT_EQ(sender, &host);
    ++activated;
  };
  // Without a parent the call has no effect on the count, which is why a single activation is
  // expected after two calls.
  Form().FormActivate();  // no host yet
  Form().SetParent(&host);
  Form().FormActivate();
  EXPECT_EQ(activated, 1);
  // The host is a local and the form lives until the fixture is destroyed, so the form has to be
  // detached before the host goes away.
  Form().SetParent(nullptr);
}

TEST_F(ExplorerFormTest, ThePopupTimerPutsTheDetailsPopupBack) {
  TQoExplorerForm& form = Form();
  TPopupMenu other(nullptr);
  form.Members().SetDetailsListPopup(&other);
  // Half of the timer's 10000 ms, so the foreign menu must still be in place. The next 6000 ms
  // bring the total to 11000, past the interval, and the form's own menu returns before the local
  // one is destroyed.
  Elapse(5000);
  EXPECT_EQ(form.Members().DetailsListPopup(), &other);
  Elapse(6000);
  EXPECT_EQ(form.Members().DetailsListPopup(), form.Controls().DetailsPopup);
}

}  // namespace
}  // namespace qor::test

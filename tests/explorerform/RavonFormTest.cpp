// The explorer's host window in the simulated IDE on the fake clock: its
// observer first in the tracker's list and tracking only while shown, the
// per-module view state kept on the cache entries across switches, the
// floating placement, the dock captions, the desktop values, the fonts and
// the destruction.
#include "explorerform/RavonForm.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "explorerform/ExplorerForm.h"
#include "explorerform/ExplorerState.h"
#include "foundation/core/Timers.h"
#include "ide/addin/Expert.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/ota/OtaDesktop.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// TA has a descendant, so in the hierarchy its node has a child and can be
// collapsed.
constexpr const char* kUnitA =
    "unit A;\ninterface\ntype\n  TA = class\n    procedure Run;\n  end;\n  TB = class(TA)\n  end;\n"
    "implementation\nprocedure TA.Run;\nbegin\nend;\nend.\n";
constexpr const char* kUnitB =
    "unit B;\ninterface\ntype\n  TC = class\n  end;\n  TD = class(TC)\n  end;\n"
    "implementation\nend.\n";

class RavonFormTest : public IdeHostFixture {
 protected:
  RavonFormTest() {
    InitializeTimers();
    cache_ = std::make_unique<TBufferCache>();
    names_.push_back(Open("A.pas", kUnitA) ? host_->Files().Resolve(u"A.pas") : String());
    names_.push_back(Open("B.pas", kUnitB) ? host_->Files().Resolve(u"B.pas") : String());
    cache_->Watch();
    // Parsed before the switches, so a rebuild never sees a stale model.
    for (const String& name : names_) cache_->FindOrAddModule(name)->EnsureParsed();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
    RavonOptions().SetContentsDisplayMode(dmHierarchy);
  }
  ~RavonFormTest() override {
    delete host_form_;
    FreeTopModuleTracker();
    cache_.reset();
    FreeRavonOptions();
    FinalizeTimers();
  }
  TRavonForm& MakeHost(bool registerAsDesktop = false) {
    host_form_ = CreateForm<TRavonForm>(nullptr, registerAsDesktop);
    return *host_form_;
  }
  void Elapse(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  TQorModuleLink& Link() { return TopModuleTracker()->GetModuleLink(); }
  void Bind(int index) { Link().BindFile(names_[static_cast<std::size_t>(index)]); }
  TTreeView& Tree() { return *host_form_->ExplorerForm()->Controls().ContentsTree; }
  TTreeNode* Node(const String& text) {
    for (TTreeNode* node = Tree().Items().GetFirstNode(); node; node = node->GetNext()) {
      if (node->Text() == text) return node;
    }
    return nullptr;
  }
  TExplorerModuleState* StateOf(int index) {
    const auto entry = cache_->FindByName(names_[static_cast<std::size_t>(index)]);
    return entry ? dynamic_cast<TExplorerModuleState*>(entry->ExplorerState()) : nullptr;
  }

  TCodeModelScope codeModel_;
  std::unique_ptr<TBufferCache> cache_;
  std::vector<String> names_;
  TRavonForm* host_form_ = nullptr;
};

TEST_F(RavonFormTest, TheHostsObserverGoesFirstAndTracksOnlyWhileTheHostIsShown) {
  TTopModuleObserver earlier;
  TRavonForm& host = MakeHost();
  ASSERT_FALSE(TopModuleTracker()->Observers().empty());
  EXPECT_EQ(TopModuleTracker()->Observers().front(), host.Observer());
  EXPECT_FALSE(host.Tracking());
  EXPECT_EQ(host.PopupMenu(), host.ExplorerForm()->Controls().MainPopup);
  EXPECT_EQ(host.Icon(), u"QORICON32");
  EXPECT_EQ(host.Name(), u"RavonForm");

  Bind(0);
  // Not shown: the explorer has not followed.
  EXPECT_EQ(Node(u"TA"), nullptr);
  host.Show();
  EXPECT_TRUE(host.Tracking());
  EXPECT_NE(Node(u"TA"), nullptr);
  Bind(1);
  EXPECT_NE(Node(u"TC"), nullptr);
  host.Hide();
  EXPECT_FALSE(host.Tracking());
  Bind(0);
  EXPECT_EQ(Node(u"TA"), nullptr);
  EXPECT_NE(Node(u"TC"), nullptr);
}

TEST_F(RavonFormTest, SwitchingAwayAndBackRestoresTheCollapsedNodesFromTheCacheEntry) {
  TRavonForm& host = MakeHost();
  host.Show();
  Bind(0);
  ASSERT_NE(Node(u"TA"), nullptr);
  ASSERT_GT(Node(u"TA")->Count(), 0);
  Node(u"TA")->Collapse();
  // Made at the first visit.
  ASSERT_NE(StateOf(0), nullptr);
  EXPECT_EQ(StateOf(0)->Collapsed().Count(), 0);

  Bind(1);
  // A's entry got its state as the link left it.
  ASSERT_NE(StateOf(0), nullptr);
  ASSERT_EQ(StateOf(0)->Collapsed().Count(), 1);
  EXPECT_NE(StateOf(0)->Collapsed()[0].find(u"TA"), String::npos);
  // B was visited for the first time: its state is made and applied.
  ASSERT_NE(StateOf(1), nullptr);
  EXPECT_FALSE(StateOf(1)->FirstVisit());
  ASSERT_NE(Node(u"TC"), nullptr);
  EXPECT_TRUE(Node(u"TC")->Expanded());

  Bind(0);
  ASSERT_NE(Node(u"TA"), nullptr);
  EXPECT_FALSE(Node(u"TA")->Expanded());
  // B's expanded node stays expanded on its own return.
  Bind(1);
  EXPECT_TRUE(Node(u"TC")->Expanded());
  EXPECT_TRUE(StateOf(1)->Collapsed().Count() == 0);
}

TEST_F(RavonFormTest, WithoutABoundModuleTheExplorerIsToldThereIsNoState) {
  TRavonForm& host = MakeHost();
  host.Show();
  Bind(0);
  Link().BindFile(String());
  // Nothing bound: nothing stored anywhere, and the state of A stays.
  host.StoreModuleState();
  host.RestoreModuleState();
  ASSERT_NE(StateOf(0), nullptr);
  EXPECT_EQ(Tree().Items().Count(), 0);
  EXPECT_EQ(Tree().EmptyText(), u"no source file");
}

TEST_F(RavonFormTest, TheStateOnTheEntryIsKeptAndOnlyAFreshOneCountsAsAFirstVisit) {
  TRavonForm& host = MakeHost();
  host.Show();
  Bind(0);
  ASSERT_NE(StateOf(0), nullptr);
  TExplorerModuleState* first = StateOf(0);
  EXPECT_FALSE(first->FirstVisit());
  Bind(1);
  Bind(0);
  // The same object, still visited.
  EXPECT_EQ(StateOf(0), first);
  EXPECT_FALSE(first->FirstVisit());
  auto& entry = *cache_->FindByName(names_[0]);
  EXPECT_EQ(&TRavonForm::ModuleStateOf(entry), first);
  // An entry whose state was dropped (a new cache entry) is visited anew.
  entry.SetExplorerState(std::make_unique<TExplorerModuleState>());
  Bind(1);
  Bind(0);
  ASSERT_NE(StateOf(0), nullptr);
  EXPECT_NE(StateOf(0), first);
  EXPECT_FALSE(StateOf(0)->FirstVisit());
}

TEST_F(RavonFormTest, TheFloatingHostOpensAtTheFallbackBoundsWithoutAnEditWindowForm) {
  TRavonForm& host = MakeHost();
  EXPECT_EQ(host.Left(), 0);
  EXPECT_EQ(host.Top(), 60);
  EXPECT_EQ(host.Width(), 281);
  EXPECT_EQ(host.Height(), Screen()->Height() * 4 / 5);
  EXPECT_EQ(Screen()->Height() * 4 / 5, 864);

  // A screen form named TEditWindow gives its left, top and height.
  auto* editWindow = CreateForm<TForm>(nullptr);
  editWindow->SetName(u"teditwindow");
  editWindow->SetBounds(120, 40, 900, 700);
  editWindow->Show();
  host.SetBounds(5, 5, 300, 100);
  host.PlaceFloating();
  EXPECT_EQ(host.Left(), 120);
  EXPECT_EQ(host.Top(), 40);
  EXPECT_EQ(host.Width(), 300);
  EXPECT_EQ(host.Height(), 700);
  delete editWindow;

  // Docked, the bounds are the site's business.
  TPanel site(nullptr);
  host.ManualDock(&site);
  host.SetBounds(1, 2, 3, 4);
  host.PlaceFloating();
  EXPECT_EQ(host.Left(), 1);
  EXPECT_EQ(host.Height(), 4);
  host.ManualFloat();
}

TEST_F(RavonFormTest, TheDockCaptionIsLongFloatingAndShortDocked) {
  TRavonForm& host = MakeHost();
  host.Show();
  Elapse(2 * kDockCaptionDelayMs);
  EXPECT_EQ(host.Caption(), u"Qor Lumen");
  TPanel site(nullptr);
  host.ManualDock(&site);
  EXPECT_EQ(host.Caption(), u"Qor");
  // Undocking is told before the form leaves its site; the caption follows
  // once docking has settled.
  host.ManualFloat();
  Elapse(2 * kDockCaptionDelayMs);
  EXPECT_EQ(host.Caption(), u"Qor Lumen");
}

TEST_F(RavonFormTest, TheDesktopSectionCarriesTheExplorersLayoutOnlyWhileTheHostIsVisible) {
  TRavonForm& host = MakeHost();
  TDesktopFile desktop;
  desktop.SetText(u"[RavonForm]\nLayout=1\nSplit=120\nContentsClosed=1\n");
  // Hidden: only the inherited values are read and written.
  host.LoadWindowState(desktop);
  EXPECT_EQ(host.ExplorerForm()->Panes().SaveDesktopState().Layout, 0);
  TDesktopFile hidden;
  host.SaveWindowState(hidden, false);
  EXPECT_FALSE(hidden.ValueExists(u"RavonForm", u"Layout"));
  EXPECT_TRUE(hidden.ValueExists(u"RavonForm", u"Visible"));

  host.Show();
  host.LoadWindowState(desktop);
  const TExplorerDesktopValues values = host.ExplorerForm()->Panes().SaveDesktopState();
  EXPECT_EQ(values.Layout, 1);
  EXPECT_TRUE(values.ContentsClosed);
  TDesktopFile saved;
  host.SaveWindowState(saved, false);
  EXPECT_EQ(saved.ReadInteger(u"RavonForm", u"Layout", -1), 1);
  EXPECT_EQ(saved.ReadInteger(u"RavonForm", u"Split", -1), values.Split);
  EXPECT_TRUE(saved.ReadBool(u"RavonForm", u"ContentsClosed", false));
  EXPECT_EQ(saved.ReadInteger(u"RavonForm", u"Width", -1), host.Width());
}

TEST_F(RavonFormTest, OnlyTheFontGroupChangesTheHostsFont) {
  RavonOptions().SetDefaultFont(false);
  TRavonForm& host = MakeHost();
  RavonOptions().BeginUpdate();
  RavonOptions().SetFontName(u"Courier New");
  RavonOptions().SetFontSize(11);
  RavonOptions().EndUpdate();
  EXPECT_EQ(host.Font().Name, u"Courier New");
  EXPECT_EQ(host.Font().Size, 11);
  EXPECT_EQ(host.ExplorerForm()->Font().Name, u"Courier New");
  // Another group leaves the font alone.
  host.SetFontName(u"Tahoma");
  host.OptionsChanged(ChangeBit(mcColors) | ChangeBit(mcLayout));
  EXPECT_EQ(host.Font().Name, u"Tahoma");
  // An empty name and a size of 0 keep what the host has.
  RavonOptions().SetFontName(String());
  RavonOptions().SetFontSize(0);
  host.OptionsChanged(ChangeBit(mcFonts));
  EXPECT_EQ(host.Font().Name, u"Tahoma");
  EXPECT_EQ(host.Font().Size, 11);
  RavonOptions().SetDefaultFont(true);
  EXPECT_TRUE(host.ParentFont());
}

TEST_F(RavonFormTest, TheMessages1024And1025GetTheDefaultHandlingOnly) {
  TRavonForm& host = MakeHost();
  for (UINT msg : {1024u, 1025u}) EXPECT_EQ(host.Perform(msg, 7, 9), 0) << msg;
}

TEST_F(RavonFormTest, DestroyingTheGlobalHostLeavesTheDesktopClearsTheGlobalsAndSwallowsAHandlersException) {
  TRavonForm& host = MakeHost(true);
  ExplorerHostForm() = &host;
  RegisterDesktopForm(true, u"TRavonForm", &ExplorerHostForm(), u"RavonForm");
  ASSERT_EQ(shell_->Desktop().Fields().size(), 1u);
  ASSERT_EQ(shell_->Desktop().FormClasses().size(), 1u);
  EXPECT_EQ(QoExplorerForm(), host.ExplorerForm());
  const std::size_t observers = TopModuleTracker()->Observers().size();
  int handled = 0;
  host.OnDestroy = [&handled](TObject*) {
    ++handled;
    throw Exception(u"a handler fails at shut-down");
  };
  EXPECT_NO_THROW(delete host_form_);
  host_form_ = nullptr;
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(ExplorerHostForm(), nullptr);
  EXPECT_TRUE(shell_->Desktop().Fields().empty());
  EXPECT_TRUE(shell_->Desktop().FormClasses().empty());
  EXPECT_EQ(QoExplorerForm(), nullptr);
  EXPECT_EQ(TopModuleTracker()->Observers().size(), observers - 1);
  EXPECT_TRUE(application_.HandledExceptions().empty());
}

}  // namespace
}  // namespace qor::test

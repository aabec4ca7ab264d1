// The explorer's contents tree over real parsed units: the rebuild keeps
// the tree's state, a module without a module kind shows only its parse
// errors, the "Live Metrics" node, the ancestor order hints against the
// source, the node factory and the node-to-item mapping, renames in place
// (own name, Esc, invalid names, the deferred rename and a stale one),
// Backspace on root and nested classes, and the default class order.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "explorer/navigation/NavigationHistory.h"
#include "explorer/views/LiveMetrics.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {
namespace {

using Texts = std::vector<std::string>;

// TCat and TDog below TAnimal, TTree below TPlant; TOuter holds TInner.
constexpr const char* kZooUnit =
    "unit Zoo;\n"
    "interface\n"
    "type\n"
    "  TAnimal = class\n"
    "  end;\n"
    "  TCat = class(TAnimal)\n"
    "  end;\n"
    "  TDog = class(TAnimal)\n"
    "  end;\n"
    "  TPlant = class\n"
    "  end;\n"
    "  TTree = class(TPlant)\n"
    "    procedure Grow;\n"
    "  end;\n"
    "  TOuter = class\n"
    "  type\n"
    "    TInner = class\n"
    "    end;\n"
    "  end;\n"
    "implementation\n"
    "procedure TTree.Grow;\nbegin\nend;\n"
    "end.\n";

// TShape is written before its ancestor (after a forward declaration).
constexpr const char* kOrderUnit =
    "unit Order;\n"
    "interface\n"
    "type\n"
    "  TBase = class;\n"
    "  TShape = class(TBase)\n"
    "  end;\n"
    "  TBase = class\n"
    "  end;\n"
    "implementation\n"
    "end.\n";

constexpr const char* kOrderFile =
    "namespace Order\n"
    "{\n"
    "  public class Shape : Base\n"
    "  {\n"
    "  }\n"
    "  public class Base\n"
    "  {\n"
    "  }\n"
    "}\n";

class ExplorerContentsTest : public ExplorerFormFixture {
 protected:
  String OpenAndShow(const std::string& name, const std::string& text) {
    Open(name, text);
    const String file = host_->Files().Resolve(FromUtf8(name));
    Show(file);
    return file;
  }
  TTreeView& Tree() { return *Form().Controls().ContentsTree; }
  std::string Selected() {
    TTreeNode* node = Tree().Selected();
    return node != nullptr ? ToUtf8(node->Text()) : std::string("<none>");
  }
  std::string BufferText(const String& file) {
    const auto buffer = std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(file));
    return buffer ? buffer->Text() : std::string();
  }
  // The messages the loop's exception handler received.
  std::vector<std::string> reported_;
  void CatchReports() {
    loop_.SetExceptionHandler([this](const std::exception& e) { reported_.push_back(e.what()); });
  }
};

TEST_F(ExplorerContentsTest, ARebuildOfAnUnchangedModuleKeepsItsState) {
  OpenAndShow("Zoo.pas", kZooUnit);
  TQoExplorerForm& form = Form();
  TContentsTree* contents = form.Contents().TreeState().Tree();
  ASSERT_NE(contents, nullptr);
  ASSERT_NE(NodeNamed("TAnimal"), nullptr) << ::testing::PrintToString(TreeTexts());
  ASSERT_EQ(NodeNamed("TCat")->Parent(), NodeNamed("TAnimal"));
  NodeNamed("TAnimal")->Collapse();
  Tree().SetSelected(NodeNamed("TTree"));
  Tree().SetTopItem(NodeNamed("TPlant"));
  contents->ScrollHorizontally(40);
  ASSERT_EQ(form.Members().DisplayCache().Count(), 1);

  // Both roads: a rebuild, and a re-parse that the host reports.
  for (int road = 0; road < 2; ++road) {
    if (road == 0) {
      form.Contents().RebuildContents();
    } else {
      Link().Reparse();
      form.ModuleChanged();
    }
    ASSERT_NE(NodeNamed("TAnimal"), nullptr) << road;
    EXPECT_FALSE(NodeNamed("TAnimal")->Expanded()) << road;
    EXPECT_TRUE(NodeNamed("TPlant")->Expanded()) << road;
    EXPECT_EQ(Selected(), "TTree") << road;
    ASSERT_NE(Tree().TopItem(), nullptr);
    EXPECT_EQ(ToUtf8(Tree().TopItem()->Text()), "TPlant") << road;
    EXPECT_EQ(contents->HorizontalPosition(), 40) << road;
    ASSERT_EQ(form.Members().DisplayCache().Count(), 1) << road;
    EXPECT_EQ(ToUtf8(form.Members().DisplayCache().GetCodeItem(0)->Name()), "Grow") << road;
    EXPECT_FALSE(form.Contents().ContentsCovered());
    EXPECT_FALSE(form.Contents().ContentsUpdating());
    EXPECT_FALSE(form.Members().DetailsUpdating());
  }
}

TEST_F(ExplorerContentsTest, AModuleWithoutAModuleKindShowsOnlyItsParseErrors) {
  OpenAndShow("Junk.pas", "this is no Pascal unit;\nbegin\n");
  ASSERT_LT(Link().GetModuleItem()->ModuleType(), mtProgram);
  TMessagesItem* errors = Link().GetErrors();
  ASSERT_NE(errors, nullptr);
  // No module node, no "Live Metrics", no "Module Search": only the errors,
  // of which the parser reported none here.
  const ScopeExit restore([] { LiveMetricsOptions().SetForceVisible(false); });
  LiveMetricsOptions().SetForceVisible(true);
  Form().Contents().RebuildContents();
  ASSERT_EQ(errors->GetMsgCount(), 0);
  EXPECT_TRUE(TreeTexts().empty()) << ::testing::PrintToString(TreeTexts());
  // With a parse error the tree is that one node.
  errors->AddMessage(u"Unexpected token", 1, 1, TMessageSeverity::Error);
  Form().Contents().RebuildContents();
  ASSERT_EQ(Tree().Items().RootCount(), 1) << ::testing::PrintToString(TreeTexts());
  TTreeNode* root = Tree().Items().Root(0);
  EXPECT_EQ(TContentsTree::NodeItem(root), errors);
  EXPECT_EQ(root->Count(), 0);
  EXPECT_EQ(Tree().Items().Count(), 1);
  // A unit of the same text but its header shows its types as well.
  Show(pascal_);
  EXPECT_NE(NodeNamed("TBase"), nullptr);
  EXPECT_NE(NodeNamed(ToUtf8(kModuleSearchText)), nullptr);
}

TEST_F(ExplorerContentsTest, LiveMetricsWithoutHintsShowTheSingleMessageOnlyWhenForced) {
  const ScopeExit restore([] { LiveMetricsOptions().SetForceVisible(false); });
  for (bool force : {false, true}) {
    LiveMetricsOptions().SetForceVisible(force);
    Show(pascal_);
    Form().Contents().RebuildContents();
    TTreeNode* node = NodeNamed(ToUtf8(kLiveMetricsCategory));
    if (!force) {
      EXPECT_EQ(node, nullptr) << ::testing::PrintToString(TreeTexts());
      continue;
    }
    ASSERT_NE(node, nullptr) << ::testing::PrintToString(TreeTexts());
    EXPECT_EQ(node->Level(), 0);
    EXPECT_EQ(node->Count(), 0);
    TMessagesItem& metrics = Form().Contents().LiveMetricsMessages();
    EXPECT_EQ(TContentsTree::NodeItem(node), &metrics);
    ASSERT_EQ(metrics.GetMsgCount(), 1);
    const TMessageDetails* message = metrics.GetMessage(0);
    EXPECT_EQ(ToUtf8(message->Text), "No Live Metrics hints for this module");
    EXPECT_EQ(message->Line, 1);
    EXPECT_EQ(message->Column, 1);
    EXPECT_EQ(message->Severity, TMessageSeverity::Hint);
    // Selecting it remembers its category, which the next rebuild selects again.
    Tree().SetSelected(node);
    EXPECT_EQ(ToUtf8(Form().Contents().SelectedMessageCategory()), "Live Metrics");
    Form().Contents().RebuildContents();
    EXPECT_EQ(Selected(), "Live Metrics");
  }
}

TEST_F(ExplorerContentsTest, AnAncestorOrderHintNamesTheLineOfTheEarlierType) {
  struct Case {
    const char* file;
    const char* text;
    int hints;
  };
  for (const Case& c : {Case{"Order.pas", kOrderUnit, 1}, Case{"Order.cs", kOrderFile, 0}}) {
    SCOPED_TRACE(c.file);
    OpenAndShow(c.file, c.text);
    // A rebuild without a re-parse adds nothing twice.
    Form().Contents().RebuildContents();
    Form().Contents().RebuildContents();
    std::vector<const TMessageDetails*> hints;
    if (TMessagesItem* errors = Link().GetErrors()) {
      for (int i = 0; i < errors->GetMsgCount(); ++i) {
        if (ToUtf8(errors->GetMessage(i)->Text).find("declared before ancestor") != std::string::npos) {
          hints.push_back(errors->GetMessage(i));
        }
      }
    }
    ASSERT_EQ(static_cast<int>(hints.size()), c.hints);
    if (c.hints == 0) continue;
    EXPECT_EQ(ToUtf8(hints[0]->Text), "class TShape declared before ancestor TBase");
    EXPECT_EQ(hints[0]->Column, 1);
    EXPECT_EQ(hints[0]->Severity, TMessageSeverity::Error);
    // The message line counts from 1: that line of the source declares TShape.
    std::vector<std::string> lines;
    std::string text = c.text;
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
      next = text.find('\n', at);
      lines.push_back(text.substr(at, next - at));
    }
    ASSERT_GE(hints[0]->Line, 1);
    ASSERT_LE(hints[0]->Line, static_cast<int>(lines.size()));
    EXPECT_EQ(lines[static_cast<size_t>(hints[0]->Line - 1)], "  TShape = class(TBase)");
  }
}

// Every type declared before an ancestor of its kind gets its hint, in the
// order of the ancestors' places and then of the earlier types': the name
// by the language's case rule, additional ancestors too; a later type, or
// an ancestor of another kind, none.
TEST_F(ExplorerContentsTest, AncestorOrderHintsFollowTheAncestorsPlaces) {
  OpenAndShow("Many.pas",
              "unit Many;\n"
              "interface\n"
              "type\n"
              "  IFoo = interface(IBar)\n"
              "  end;\n"
              "  TA = class(tbase)\n"
              "  end;\n"
              "  TB = class(TBase, IFoo)\n"
              "  end;\n"
              "  TR = record\n"
              "  end;\n"
              "  TBase = class\n"
              "  end;\n"
              "  IBar = interface\n"
              "  end;\n"
              "  TC = class(TBase)\n"
              "  end;\n"
              "  TD = class(IBar)\n"
              "  end;\n"
              "implementation\n"
              "end.\n");
  std::vector<std::string> hints;
  if (TMessagesItem* errors = Link().GetErrors()) {
    for (int i = 0; i < errors->GetMsgCount(); ++i) {
      const TMessageDetails& m = *errors->GetMessage(i);
      if (ToUtf8(m.Text).find("declared before ancestor") != std::string::npos)
        hints.push_back(std::to_string(m.Line) + " " + ToUtf8(m.Text));
    }
  }
  EXPECT_EQ(hints, (std::vector<std::string>{"6 class TA declared before ancestor TBase",
                                             "8 class TB declared before ancestor TBase",
                                             "4 interface IFoo declared before ancestor IBar"}));
}

TEST_F(ExplorerContentsTest, TheNodeFactoryMakesReferenceItemsOwnedUntilTheNextRebuild) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  const int before = form.Contents().ReferenceItemCount();
  struct Case {
    std::uint8_t kind;
    bool made;
    std::uint8_t custom;
  };
  int made = 0;
  for (const Case& c :
       {Case{0, false, 0}, Case{1, true, 1}, Case{2, true, 2}, Case{3, true, 3}, Case{4, true, 4}, Case{5, false, 0}}) {
    TExplorerReferenceItem* item = form.Contents().CreateTreeNodeItem(c.kind, clClass);
    EXPECT_EQ(item != nullptr, c.made) << int(c.kind);
    if (item == nullptr) continue;
    ++made;
    EXPECT_EQ(item->Kind(), ckCustom);
    EXPECT_EQ(TExplorerContents::CustomKindOf(item), c.custom);
    EXPECT_EQ(dynamic_cast<TAncestorRef*>(item) != nullptr, c.kind == 1);
    EXPECT_EQ(dynamic_cast<TInterfaceRef*>(item) != nullptr, c.kind == 2);
  }
  EXPECT_EQ(form.Contents().ReferenceItemCount(), before + made);
  form.Contents().RebuildContents();
  EXPECT_EQ(form.Contents().ReferenceItemCount(), before);
}

TEST_F(ExplorerContentsTest, NodesMapToTheirItems) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  TModuleItem* module = Link().GetModuleItem();
  TTreeNode* base = NodeNamed("TBase");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(form.Contents().NodeItem(nullptr), nullptr);
  ASSERT_NE(form.Contents().NodeClass(base), nullptr);
  EXPECT_EQ(ToUtf8(form.Contents().NodeClass(base)->Name()), "TBase");
  Tree().SetSelected(base);
  EXPECT_EQ(form.Contents().SelectedClass(), form.Contents().NodeClass(base));
  EXPECT_EQ(form.Contents().CurrentContainer(), form.Contents().NodeClass(base));
  EXPECT_EQ(form.Contents().SelectedMessages(), nullptr);
  // The "Module Search" node is no container: the module stands in.
  TTreeNode* search = NodeNamed(ToUtf8(kModuleSearchText));
  ASSERT_NE(search, nullptr) << ::testing::PrintToString(TreeTexts());
  Tree().SetSelected(search);
  EXPECT_EQ(form.Contents().SelectedClass(), nullptr);
  EXPECT_EQ(form.Contents().CurrentContainer(), module);
  EXPECT_EQ(TExplorerContents::CustomKindOf(form.Contents().SelectedTreeItem()), kCustomModuleSearch);
  // An ancestor reference gives the kind of the classes below it.
  for (TTreeNode* n = Tree().Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
    TClassKind kind = clUndefined;
    const bool reference = TExplorerContents::CustomKindOf(form.Contents().NodeItem(n)) == kCustomAncestorRef;
    EXPECT_EQ(form.Contents().AncestorRefClassKind(n, kind), reference && n->GetFirstChild() != nullptr)
        << ToUtf8(n->Text());
    if (reference && n->GetFirstChild() != nullptr) {
      EXPECT_EQ(kind, clClass);
    }
  }
}

TEST_F(ExplorerContentsTest, RenamingToTheOwnNameOrWithEscChangesNothing) {
  const String file = OpenAndShow("Zoo.pas", kZooUnit);
  RavonOptions().SetClassesDisplayOptions(RavonOptions().ClassesDisplayOptions() | SetOf({cdQualifyNestedClasses}));
  CatchReports();
  const std::string text = BufferText(file);
  TTreeNode* inner = NodeNamed("TOuter.TInner");
  ASSERT_NE(inner, nullptr) << ::testing::PrintToString(TreeTexts());

  // The editor starts with the name without its qualifier; that name again
  // leaves the qualified text.
  ASSERT_TRUE(Tree().StartEdit(inner));
  EXPECT_EQ(ToUtf8(Tree().EditText()), "TInner");
  Tree().EndEdit(u"TInner");
  EXPECT_EQ(ToUtf8(inner->Text()), "TOuter.TInner");
  EXPECT_FALSE(Form().LabelEditing());

  // Esc keeps the old name and gives the focus back to the tree.
  Form().Show();
  Form().Controls().DetailsList->SetFocus();
  ASSERT_FALSE(Tree().Focused());
  TTreeNode* cat = NodeNamed("TCat");
  ASSERT_TRUE(Tree().StartEdit(cat));
  {
    TKeyDownScope esc(VK_ESCAPE, 0);
    Tree().EndEdit(u"TKitten");
  }
  EXPECT_EQ(ToUtf8(cat->Text()), "TCat");
  EXPECT_FALSE(Form().LabelEditing());
  loop_.ProcessMessages();
  EXPECT_TRUE(Tree().Focused());
  EXPECT_TRUE(reported_.empty()) << ::testing::PrintToString(reported_);
  EXPECT_EQ(BufferText(file), text);
}

TEST_F(ExplorerContentsTest, AnInvalidNameRaisesTheValidatorsErrorAndKeepsTheOldText) {
  Show(pascal_);
  CatchReports();
  const std::string text = BufferText(pascal_);
  for (const char16_t* name : {u"1Shape", u"Two Words", u"TBase"}) {
    TTreeNode* shape = NodeNamed("TShape");
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(Tree().StartEdit(shape));
    EXPECT_THROW(Tree().EndEdit(name), Exception) << ToUtf8(name);
    EXPECT_EQ(ToUtf8(shape->Text()), "TShape");
    EXPECT_FALSE(Form().LabelEditing());
    loop_.ProcessMessages();
  }
  EXPECT_TRUE(reported_.empty()) << ::testing::PrintToString(reported_);
  EXPECT_EQ(BufferText(pascal_), text);
}

TEST_F(ExplorerContentsTest, AValidNameIsRenamedByTheModuleEditorOnlyWhileTheModelIsCurrent) {
  Show(pascal_);
  CatchReports();
  // A rebuild or a re-parse between the edit and the posted rename: nothing.
  for (int road = 0; road < 2; ++road) {
    TTreeNode* shape = NodeNamed("TShape");
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(Tree().StartEdit(shape));
    Tree().EndEdit(u"TFigure");
    EXPECT_EQ(ToUtf8(shape->Text()), "TFigure");
    if (road == 0) {
      Form().Contents().RebuildContents();
    } else {
      Link().Reparse();
      Form().ModuleChanged();
    }
    loop_.ProcessMessages();
    EXPECT_TRUE(reported_.empty()) << road << ::testing::PrintToString(reported_);
    EXPECT_NE(NodeNamed("TShape"), nullptr) << road;
  }
  // A current one reaches the module editor's rename of the class, which
  // renames its declaration and references.
  TTreeNode* shape = NodeNamed("TShape");
  ASSERT_TRUE(Tree().StartEdit(shape));
  Tree().EndEdit(u"TFigure");
  EXPECT_TRUE(reported_.empty());
  loop_.ProcessMessages();
  EXPECT_TRUE(reported_.empty()) << ::testing::PrintToString(reported_);
  EXPECT_NE(BufferText(pascal_).find("  TFigure = class"), std::string::npos) << BufferText(pascal_);
  EXPECT_EQ(BufferText(pascal_).find("TShape"), std::string::npos) << BufferText(pascal_);
}

TEST_F(ExplorerContentsTest, BackspaceGoesToTheAncestorOfARootClassOnly) {
  OpenAndShow("Zoo.pas", kZooUnit);
  struct Case {
    TContentsDisplayMode mode;
    const char* node;
    const char* target;  // "" nothing
  };
  for (const Case& c : {Case{dmHierarchy, "TCat", ""}, Case{dmHierarchy, "TAnimal", "TObject"},
                        Case{dmCode, "TCat", "TAnimal"}, Case{dmCode, "TInner", ""}}) {
    SCOPED_TRACE(c.node);
    RavonOptions().SetContentsDisplayMode(c.mode);
    TTreeNode* node = NodeNamed(c.node);
    ASSERT_NE(node, nullptr) << ::testing::PrintToString(TreeTexts());
    Tree().SetSelected(node);
    Form().Filters().SetMemberSearchText(u"abc");
    TWord key = VK_BACK;
    Form().Contents().ContentsTreeKeyDown(key, 0);
    loop_.ProcessMessages();
    const bool goes = *c.target != 0;
    EXPECT_EQ(key, goes ? 0 : VK_BACK);
    EXPECT_EQ(ToUtf8(Form().NavigationTarget()), c.target);
    EXPECT_EQ(Form().Filters().MemberSearchText().empty(), goes);
    // With a modifier nothing happens.
    key = VK_BACK;
    Form().Contents().ContentsTreeKeyDown(key, ssShift);
    EXPECT_EQ(key, VK_BACK);
    Elapse(100);  // the navigation timer takes the target
  }
}

TEST_F(ExplorerContentsTest, TheDefaultClassIsAClassThenAnInterfaceThenARecordThenAnyClassLikeType) {
  struct Case {
    const char* types;
    const char* selected;
  };
  int n = 0;
  for (const Case& c : {
           Case{"  TRec = record\n  end;\n  IFace = interface\n  end;\n  TObj = object\n  end;\n"
                "  TCls = class\n  end;\n",
                "TCls"},
           Case{"  TRec = record\n  end;\n  TObj = object\n  end;\n  IFace = interface\n  end;\n", "IFace"},
           Case{"  TObj = object\n  end;\n  TRec = record\n  end;\n", "TRec"},
           Case{"  TObj = object\n  end;\n", "TObj"},
       }) {
    SCOPED_TRACE(c.selected);
    const std::string unit = "Kinds" + std::to_string(++n);
    OpenAndShow(unit + ".pas", "unit " + unit + ";\ninterface\ntype\n" + c.types + "implementation\nend.\n");
    Tree().SetSelected(nullptr);
    EXPECT_TRUE(Form().Contents().SelectDefaultClassNode());
    EXPECT_EQ(Selected(), c.selected) << ::testing::PrintToString(TreeTexts());
  }
  // Not while the link has an edit open.
  Tree().SetSelected(nullptr);
  TEditSynchronizer* sync = Link().Synchronizer();
  ASSERT_NE(sync, nullptr);
  sync->BeginUpdate(true, false);
  EXPECT_FALSE(Form().Contents().SelectDefaultClassNode());
  sync->EndUpdate();
  EXPECT_EQ(Selected(), "<none>");
}

// The caret in the second class while the tree has the focus (as after the
// explorer was shown): the default class the explorer selects is listed, but
// the caret stays; the user's own selection in the focused tree still shows
// its class in the editor.
TEST_F(ExplorerContentsTest, TheDefaultClassSelectedInAFocusedTreeLeavesTheCaretWhereItIs) {
  Show(pascal_);
  Form().Show();
  Tree().SetFocus();
  ASSERT_TRUE(Tree().Focused());
  Form().EditorInterface()->GotoPos(12, 4);  // in TShape
  Tree().SetSelected(nullptr);
  ASSERT_TRUE(Form().Contents().SelectDefaultClassNode());
  EXPECT_EQ(Selected(), "TBase");
  EXPECT_FALSE(ListTexts().empty());
  EXPECT_EQ(CursorLine(), 12);
  // Another node the explorer selects itself.
  ASSERT_TRUE(Form().Contents().SelectNodeByName(u"TShape", TCodeItems{ckClass}));
  EXPECT_EQ(Selected(), "TShape");
  Form().EditorInterface()->GotoPos(5, 0);
  ASSERT_TRUE(Form().Contents().SelectNodeByName(u"TBase", TCodeItems{ckClass}));
  EXPECT_EQ(CursorLine(), 5);
  // The user's selection in the focused tree.
  Tree().SetSelected(NodeNamed("TShape"));
  EXPECT_EQ(CursorLine(), 10);
}

TEST_F(ExplorerContentsTest, LocatingAClassMovesTheEditorAndAddsItToTheHistory) {
  Show(pascal_);
  const TCodeItems filter = HistoryOptions().Filter();
  const ScopeExit restore([filter] { HistoryOptions().SetFilter(filter); });
  HistoryOptions().SetFilter(TCodeItems{ckClass, ckModule});
  Form().EditorInterface()->GotoPos(0, 0);
  const int entries = QorHistoryManager().Count();
  Tree().SetSelected(NodeNamed("TShape"));
  Form().Contents().LocateSelectedNode(false, false, false);
  EXPECT_EQ(CursorLine(), 10);  // lines count from 0
  EXPECT_EQ(QorHistoryManager().Count(), entries + 1);
  // The module node is located only when asked for.
  TTreeNode* module = nullptr;
  for (TTreeNode* n = Tree().Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
    if (TContentsTree::NodeItem(n) == Link().GetModuleItem()) module = n;
  }
  ASSERT_NE(module, nullptr) << ::testing::PrintToString(TreeTexts());
  Tree().SetSelected(module);
  Form().Contents().LocateSelectedNode(false, false, false);
  EXPECT_EQ(CursorLine(), 10);
  Form().Contents().LocateSelectedNode(false, true, false);
  EXPECT_EQ(CursorLine(), 0);
}

TEST_F(ExplorerContentsTest, AMouseDownOnANodesLabelSelectsIt) {
  Show(pascal_);
  TTreeView& tree = Tree();
  const std::vector<TTreeNode*> rows = tree.VisibleNodes();
  ASSERT_GE(rows.size(), 2u);
  tree.SetSelected(rows[0]);
  const int y = tree.ItemHeight() + 2;  // the second row
  const int x = TTreeView::kIndent * (rows[1]->Level() + 1) + (tree.Images() ? tree.Images()->Width() + 4 : 2);
  // Left of the item (the indent) selects nothing.
  tree.MouseDown(TMouseButton::mbLeft, 0, 2, y);
  EXPECT_EQ(tree.Selected(), rows[0]);
  tree.MouseDown(TMouseButton::mbRight, 0, x, y);
  EXPECT_EQ(tree.Selected(), rows[1]);
  // Below the last row nothing.
  tree.SetSelected(rows[0]);
  tree.MouseDown(TMouseButton::mbLeft, 0, x, tree.ItemHeight() * (tree.Items().Count() + 5));
  EXPECT_EQ(tree.Selected(), rows[0]);
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

constexpr const char* kMainForm =
    "object MainForm: TMainForm\r\n"
    "  Width = 400\r\n"
    "end\r\n";

constexpr const char* kMainUnit =
    "unit Main;\n"
    "interface\n"
    "uses Forms;\n"
    "type\n"
    "  TMainForm = class(TForm)\n"
    "  end;\n"
    "implementation\n"
    "end.\n";

TEST_F(ExplorerContentsTest, ADesignedClassNameGetsItsTOnlyWhenItHasNone) {
  Write("Main.dfm", kMainForm);
  OpenAndShow("Main.pas", kMainUnit);
  TDesignerInterface* designer = Link().DesignerInterface();
  ASSERT_NE(designer, nullptr);
  ASSERT_TRUE(designer->IsDesignedClass(u"TMainForm"));
  ASSERT_NE(designer->Capabilities() & TDesignerInterface::kCapabilityEditDesignedClass, 0);
  CatchReports();
  struct Case {
    const char16_t* typed;
    const char* text;  // the node's text afterwards
    bool posted;
  };
  for (const Case& c :
       {Case{u"Window", "TWindow", true}, Case{u"TopForm", "TopForm", true}, Case{u"MainForm", "TMainForm", false}}) {
    SCOPED_TRACE(ToUtf8(c.typed));
    reported_.clear();
    Form().Contents().RebuildContents();
    TTreeNode* node = NodeNamed("TMainForm");
    ASSERT_NE(node, nullptr) << ::testing::PrintToString(TreeTexts());
    const std::string before = BufferText(Link().GetFileName());
    ASSERT_TRUE(Tree().StartEdit(node));
    Tree().EndEdit(c.typed);
    EXPECT_EQ(ToUtf8(node->Text()), c.text);
    loop_.ProcessMessages();
    // A posted rename goes to the designer, which renames the root and
    // the class in the source; nothing is reported.
    EXPECT_TRUE(reported_.empty()) << ::testing::PrintToString(reported_);
    if (!c.posted) {
      EXPECT_EQ(BufferText(Link().GetFileName()), before);
    }
    if (ToUtf8(c.typed) == "Window") {
      EXPECT_NE(BufferText(Link().GetFileName()).find("  TWindow = class(TForm)"), std::string::npos)
          << BufferText(Link().GetFileName());
    }
  }
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

TEST_F(ExplorerContentsTest, AFailingRebuildStillEndsTheUpdateTheCoverAndTheCounters) {
  Show(pascal_);
  ASSERT_EQ(Selected(), "TBase");
  // Restoring the selection fails inside the rebuild.
  Tree().OnChanging = [](TObject*, TTreeNode*, bool&) { throw EQoToolsException(u"refused"); };
  EXPECT_THROW(Form().Contents().RebuildContents(), EQoToolsException);
  EXPECT_FALSE(Form().Contents().ContentsUpdating());
  EXPECT_FALSE(Form().Members().DetailsUpdating());
  EXPECT_FALSE(Form().Contents().ContentsCovered());
  EXPECT_FALSE(Tree().Items().Updating());
  EXPECT_EQ(Form().Controls().ContentsPnl->FindChildControl(u"ContentsCover"), nullptr);
  // The next rebuild runs in full.
  Tree().OnChanging = nullptr;
  Form().Contents().RebuildContents();
  ASSERT_NE(NodeNamed("TBase"), nullptr);
  EXPECT_NE(NodeNamed(ToUtf8(kModuleSearchText)), nullptr);
  Tree().SetSelected(NodeNamed("TBase"));
  EXPECT_EQ(Form().Controls().DetailsList->ItemCount(), 3);
}

TEST_F(ExplorerContentsTest, LocateIsEnabledForNodesThatShowSomethingInTheEditor) {
  const ScopeExit restore([] { LiveMetricsOptions().SetForceVisible(false); });
  LiveMetricsOptions().SetForceVisible(true);
  Show(pascal_);
  Form().Contents().RebuildContents();
  TCustomAction& locate = Action("LocateClassAction");
  struct Case {
    std::string node;
    bool enabled;
  };
  for (const Case& c : {Case{"TShape", true}, Case{ToUtf8(kLiveMetricsCategory), false},
                        Case{ToUtf8(kModuleSearchText), false}, Case{"TBase", true}}) {
    TTreeNode* node = NodeNamed(c.node);
    ASSERT_NE(node, nullptr) << c.node << ::testing::PrintToString(TreeTexts());
    Tree().SetSelected(node);
    EXPECT_EQ(locate.Enabled(), c.enabled) << c.node;
  }
}

}  // namespace
}  // namespace qor::test

// The contents tree of parsed modules in the three display modes: the
// inheritance tree with its reference nodes, cycles and interposers, the
// class images, interface, region, messages and module search nodes, and
// the edit of a reference node.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/ExplorerTreeState.h"
#include "tests/codemodel/CSharpParserFixture.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor {
namespace {

// Every node depth first: two blanks per level, the text, the image in
// brackets, a "*" when bold.
std::vector<std::string> TreeLines(const TTreeViewContents& tree) {
  // GetNext visits a node's children before its next sibling, so the order and the indentation of
  // the lines together fix the whole tree, and one comparison of vectors checks nesting, text,
  // image and boldness.
  std::vector<std::string> lines;
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = node->GetNext())
    lines.push_back(std::string(static_cast<size_t>(node->Level()) * 2, ' ') + ToUtf8(node->Text()) + " [" +
                    std::to_string(node->ImageIndex()) + "]" + (tree.IsBold(node) ? "*" : ""));
  return lines;
}

// Records a queued navigation instead of carrying it out, as the name, a slash and the number of
// the kind. CurrentLanguage gives null until a test sets the field.
class TRecordingNavigator : public TReferenceNavigator {
 public:
  TSourceLanguage* CurrentLanguage() override { return language; }
  void QueueTypeNavigation(const String& name, TClassKind kind) override {
    queued.push_back(ToUtf8(name) + "/" + std::to_string(static_cast<int>(kind)));
  }
  TSourceLanguage* language = nullptr;
  std::vector<std::string> queued;
};

// Answers 2 for one class name, compared exactly, and 0 for others; the 2 is what gives a class
// the designed image.
class TFakeDesigner : public TDesignerInterface {
 public:
  explicit TFakeDesigner(String name) : name_(std::move(name)) {}
  int DesignedClassKind(const String& className) override { return className == name_ ? 2 : 0; }

 private:
  String name_;
};

// Build passes these to the builder's setters. Only ancestors is on by default, so a test names
// just what it changes.
struct Options {
  bool ancestors = true;
  bool interfaces = false;
  bool regions = false;
  bool qualify = false;
};

// Build replaces the previous view, tree and builder and leaves the new ones in the members, so a
// test can go on to ask them. Node pointers taken from one build are dead after the next.
class ClassTreeBuilderTest : public test::PascalParserTest {
 protected:
  // The tree of the module in the mode; the builder stays for the checks.
  std::vector<std::string> Build(TModuleItem& module, TContentsDisplayModeKind mode, Options options = {},
                                 TDesignerInterface* designer = nullptr) {
    // Taken down from the dependent end: the builder works on the tree and the tree on the view.
    // Assigning view_ then destroys the old view with nothing left on it.
    builder_.reset();
    tree_.reset();  // the model before its view
    view_ = std::make_unique<TTreeView>(nullptr);
    tree_ = std::make_unique<TTreeViewContents>(*view_);
    // Cleared only after the old tree is gone, as its nodes may point to these items.
    references_.Clear();
    // The factory creates reference items in references_, which therefore has to outlive the tree
    // that shows them.
    builder_ = std::make_unique<TClassTreeBuilder>(
        *tree_, [this](uint8_t kind, TClassKind classKind) { return references_.Create(kind, classKind); }, module,
        designer);
    builder_->SetShowAncestors(options.ancestors);
    builder_->SetShowInterfaces(options.interfaces);
    builder_->SetShowRegions(options.regions);
    builder_->SetQualifyNestedClasses(options.qualify);
    // Regions have to be worked out on the module before Build can make nodes of them.
    if (options.regions) UpdateRegions(module);
    builder_->Build(mode);
    return TreeLines(*tree_);
  }
  // Wraps bare type declarations in a minimal unit, so a case needs to give only the lines that
  // matter to it.
  std::vector<std::string> Hierarchy(const std::string& types, Options options = {}) {
    return Build(Parse(FromUtf8("unit U;\ninterface\ntype\n" + types + "\nimplementation\nend.\n")), dmHierarchyOrder,
                 options);
  }

  // Each member may use those above it: references_ keeps the address of navigator_, the tree
  // works on the view and the builder on the tree. Destruction runs in reverse, so this order must
  // stay.
  TRecordingNavigator navigator_;
  TExplorerReferenceItems references_{&navigator_};
  std::unique_ptr<TTreeView> view_;
  std::unique_ptr<TTreeViewContents> tree_;
  std::unique_ptr<TClassTreeBuilder> builder_;
};

using Lines = std::vector<std::string>;

struct HierarchyCase {
  const char* name;
  const char* types;
  bool ancestors;
  Lines tree;
  bool failed;
};

TEST_F(ClassTreeBuilderTest, InheritanceTrees) {
  // In the expected lines image 7 is a class of the module, 2 an ancestor reference, 8 an
  // interface, 9 a record and 1 the module node, which comes last. In the cycle neither class can
  // hang below the other without an endless tree, so each stands under a reference node named
  // after its ancestor: TA [2] holds TB and TB [2] holds TA.
  const std::vector<HierarchyCase> cases = {
      {"external ancestor shared by two classes gives one reference node",
       "  TB = class(TComponent) end;\n  TA = class(TComponent) end;\n",
       true,
       {"TComponent [2]", "  TA [7]", "  TB [7]", "Module [1]"},
       false},
      {"without show ancestors the classes are top-level",
       "  TB = class(TComponent) end;\n  TA = class(TComponent) end;\n",
       false,
       {"TA [7]", "TB [7]", "Module [1]"},
       false},
      {"descendants below their ancestor, a class without ancestor at the top",
       "  TBase = class end;\n  TMid = class(TBase) end;\n  TLeaf = class(TMid) end;\n  TOther = class(TBase) end;\n",
       true,
       {"TBase [7]", "  TMid [7]", "    TLeaf [7]", "  TOther [7]", "Module [1]"},
       false},
      {"a unit-qualified ancestor is grouped under its unqualified name",
       "  TA = class(Classes.TStrings) end;\n  TB = class(TStrings) end;\n",
       true,
       {"TStrings [2]", "  TA [7]", "  TB [7]", "Module [1]"},
       false},
      {"an interposer descends from the qualified class, its descendants from it",
       "  TFoo = class(TStringList) end;\n  TStringList = class(Classes.TStringList) end;\n",
       true,
       {"Classes.TStringList [2]", "  TStringList [7]", "    TFoo [7]", "Module [1]"},
       false},
      {"two classes in a cycle go to the top level and fail the build",
       "  TB = class(TA) end;\n  TA = class(TB) end;\n",
       true,
       {"TA [2]", "  TB [7]", "TB [2]", "  TA [7]", "Module [1]"},
       true},
      {"a lone class naming itself reports nothing",
       "  TSelf = class(TSelf) end;\n",
       true,
       {"TSelf [2]", "  TSelf [7]", "Module [1]"},
       false},
      {"interfaces and records have their own images",
       "  IFoo = interface(IInterface) end;\n  TRec = record end;\n",
       true,
       {"TRec [9]", "IInterface [2]", "  IFoo [8]", "Module [1]"},
       false},
  };
  for (const HierarchyCase& c : cases) {
    Options options;
    options.ancestors = c.ancestors;
    // Compared before AddDisplayErrors is called, since that call appends a node of its own after
    // a failed build.
    EXPECT_EQ(Hierarchy(c.types, options), c.tree) << c.name;
    EXPECT_EQ(builder_->HierarchyFailed(), c.failed) << c.name;
    TMessagesItem errors;
    builder_->AddDisplayErrors(errors);
    EXPECT_EQ(errors.GetMsgCount(), c.failed ? 1 : 0) << c.name;
  }
}

TEST_F(ClassTreeBuilderTest, CycleShowsDisplayErrorsNode) {
  Hierarchy("  TB = class(TA) end;\n  TA = class(TB) end;\n");
  TMessagesItem errors;
  builder_->AddDisplayErrors(errors);
  ASSERT_EQ(errors.GetMsgCount(), 1);
  EXPECT_EQ(ToUtf8(errors.GetMessage(0)->Text), "Unable to display recursive inheritance relations");
  EXPECT_EQ(errors.GetMessage(0)->Severity, TMessageSeverity::Error);
  // The errors node goes behind the module node, and the 1 in its text is the number of messages.
  EXPECT_EQ(TreeLines(*tree_).back(), "Display Errors (1) [3]");
}

TEST_F(ClassTreeBuilderTest, NestedClassesQualifiedOnlyInHierarchyWithOption) {
  const std::string types = "  TOuter = class\n  type\n    TInner = class end;\n  end;\n";
  Options qualify;
  qualify.qualify = true;
  // The option changes the text but not the order: TInner comes ahead of TOuter with and without
  // its qualifier.
  EXPECT_EQ(Hierarchy(types, qualify), (Lines{"TOuter.TInner [7]", "TOuter [7]", "Module [1]"}));
  EXPECT_EQ(Hierarchy(types, {}), (Lines{"TInner [7]", "TOuter [7]", "Module [1]"}));
  // In code order the tree itself shows the nesting, so the qualifier is left out even with the
  // option on.
  EXPECT_EQ(Build(Model(), dmCodeOrder, qualify), (Lines{"TOuter [7]", "  TInner [7]", "Module [1]"}));
}

// A qualified text is made from the node's class when asked, not kept in the
// node; every other node keeps its text.
TEST_F(ClassTreeBuilderTest, QualifiedTextsAreMadeFromTheClassWhenAsked) {
  // TDeep is both nested in TInner and derived from it, so it lies below TInner in hierarchy order
  // and in code order alike.
  TModuleItem& module = Parse(
      u"unit U;\ninterface\ntype\n  TOuter = class\n  type\n    TInner = class\n    type\n"
      u"      TDeep = class(TInner) end;\n    end;\n  end;\nimplementation\nend.\n");
  struct Case {
    TContentsDisplayModeKind mode;
    bool qualify;
    Lines tree;
    bool made;
  };
  const Case cases[] = {
      {dmHierarchyOrder, true, {"TOuter.TInner [7]", "  TOuter.TInner.TDeep [7]", "TOuter [7]", "Module [1]"}, true},
      {dmHierarchyOrder, false, {"TInner [7]", "  TDeep [7]", "TOuter [7]", "Module [1]"}, false},
      {dmCodeOrder, true, {"TOuter [7]", "  TInner [7]", "    TDeep [7]", "Module [1]"}, false},
  };
  for (const Case& c : cases) {
    Options options;
    options.qualify = c.qualify;
    EXPECT_EQ(Build(module, c.mode, options), c.tree) << static_cast<int>(c.mode) << c.qualify;
    int classNodes = 0;
    for (TTreeNode* node = tree_->FirstNode(); node != nullptr; node = node->GetNext()) {
      const bool isClass = dynamic_cast<TClassItem*>(TContentsTree::NodeItem(node)) != nullptr;
      classNodes += isClass ? 1 : 0;
      // The module node has to keep its own text even when the class nodes make theirs.
      EXPECT_EQ(node->MadeText() != nullptr, isClass && c.made) << ToUtf8(node->Text());
    }
    // The check in the loop also holds for nodes that are no classes, so this count makes sure
    // that the three class nodes were really seen.
    EXPECT_EQ(classNodes, 3);
  }
  // The texts are the names as the build found them, and stay when the
  // model changes or goes (a tree is read before its rebuild).
  Options qualify;
  qualify.qualify = true;
  Build(module, dmHierarchyOrder, qualify);
  TTreeNode* inner = tree_->FirstNode();
  ASSERT_NE(inner, nullptr);
  // The first node is TOuter.TInner, so the parent of its item is TOuter, which supplies the first
  // part of the text.
  TCodeItem* outer = TContentsTree::NodeItem(inner)->Parent();
  ASSERT_NE(outer, nullptr);
  // A text put together afresh would now begin with TRenamed; the node has to go on showing the
  // names from the build.
  outer->SetGenericNameText(u"TRenamed");
  EXPECT_EQ(inner->Text(), u"TOuter.TInner");
  Parse(u"unit V;\ninterface\nimplementation\nend.\n");  // frees the module
  // The class items no longer exist, so reading a text must not go through them. TreeLines asks
  // only for text, level, image and boldness, and has to stay that way for this check.
  EXPECT_EQ(TreeLines(*tree_), cases[0].tree);
}

// Three thousand classes, each nested in the one before: every node's text
// is its whole path, built once per class.
TEST_F(ClassTreeBuilderTest, ThousandsOfNestedClassesQualified) {
  // The last class path alone has 19889 characters: names of 3 to 6 characters, 16890 in all, and
  // 2999 dots. Work repeated for each enclosing class would weigh heavily at this depth.
  constexpr int kDepth = 3000;
  std::string types;
  for (int i = 0; i < kDepth; ++i) types += "TC" + std::to_string(i) + " = class\npublic\ntype\n";
  types += "TLeaf = class\nend;\n";
  for (int i = 0; i < kDepth; ++i) types += "end;\n";
  Options qualify;
  qualify.qualify = true;
  // No class names an ancestor, so all are top-level in hierarchy order and their lines carry no
  // indentation, however deep the nesting in the source.
  const Lines lines = Hierarchy(types, qualify);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kDepth + 2));  // the classes, the leaf and the module node
  std::string path;
  std::vector<std::string> expected;
  for (int i = 0; i < kDepth; ++i) {
    path += (i > 0 ? ".TC" : "TC") + std::to_string(i);
    // Samples the first two paths, the middle one and the last, which keeps the searches through
    // the long lines few.
    if (i == 0 || i == 1 || i == kDepth / 2 || i == kDepth - 1) expected.push_back(path + " [7]");
  }
  expected.push_back(path + ".TLeaf [7]");
  for (const std::string& line : expected) EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  EXPECT_EQ(lines.back(), "Module [1]");
}

TEST_F(ClassTreeBuilderTest, CodeAndSortedModesOfAPascalUnit) {
  TModuleItem& module = Parse(
      u"unit U;\ninterface\ntype\n  TZeta = class\n  type\n    TInner = class end;\n  end;\n"
      u"  TAlpha = class(TZeta) end;\nimplementation\nend.\n");
  EXPECT_EQ(Build(module, dmCodeOrder), (Lines{"TZeta [7]", "  TInner [7]", "TAlpha [7]", "Module [1]"}));
  // Sorting works within a level: TAlpha moves ahead of TZeta, while TInner stays below its outer
  // class. That TAlpha descends from TZeta plays no part outside hierarchy order.
  EXPECT_EQ(Build(module, dmSortedOrder), (Lines{"TAlpha [7]", "TZeta [7]", "  TInner [7]", "Module [1]"}));
  EXPECT_EQ(tree_->View().Items().Root(tree_->View().Items().RootCount() - 1), builder_->ModuleNode());
}

TEST_F(ClassTreeBuilderTest, DesignedClassBadFormatAndInterfaces) {
  TModuleItem& module = Parse(
      u"unit U;\ninterface\ntype\n  TForm1 = class(TForm) end;\n  TImpl = class(TInterfacedObject, IUnknown, "
      u"Classes.IStreamPersist) end;\nimplementation\nend.\n");
  // Set by hand, because the parsed text gives no cause for it. The flag makes the node bold,
  // which is the star behind TImpl.
  dynamic_cast<TClassItem*>(module.FindType(u"TImpl"))->SetBadFormat(true);
  TFakeDesigner designer(u"TForm1");
  Options options;
  options.ancestors = false;
  options.interfaces = true;
  // The designer's answer turns the image of TForm1 from 7 to 6. TInterfacedObject has no node, as
  // only the interfaces are shown as references here, with their names as written.
  EXPECT_EQ(Build(module, dmCodeOrder, options, &designer),
            (Lines{"TForm1 [6]", "TImpl [7]*", "  IUnknown [73]", "  Classes.IStreamPersist [73]", "Module [1]"}));

  // Editing a reference navigates to the unqualified, alias-resolved type.
  navigator_.language = module.GetLanguage();
  // TForm1 is the first root, TImpl its sibling, and IUnknown the first child of TImpl.
  TTreeNode* unknown = tree_->FirstNode()->GetNextSibling()->GetFirstChild();
  auto* ref = dynamic_cast<TInterfaceRef*>(TContentsTree::NodeItem(unknown));
  ASSERT_NE(ref, nullptr);
  // False does not mean that nothing happened: the navigation is queued all the same, as the list
  // at the end shows.
  EXPECT_FALSE(ref->Edit());
  auto* persist = dynamic_cast<TInterfaceRef*>(TContentsTree::NodeItem(unknown->GetNextSibling()));
  ASSERT_NE(persist, nullptr);
  persist->Edit();
  EXPECT_EQ(navigator_.queued, (std::vector<std::string>{"IInterface/2", "IStreamPersist/2"}));
}

TEST_F(ClassTreeBuilderTest, NoFactoryNoReferenceNodes) {
  TModuleItem& module = Parse(u"unit U;\ninterface\ntype\n  TA = class(TComponent, IFoo) end;\nimplementation\nend.\n");
  TTreeView view(nullptr);
  TTreeViewContents tree(view);
  // The null factory outweighs the three options set below: TComponent and IFoo get no node, and
  // TA stands at the top. The module search node depends on the factory as well.
  TClassTreeBuilder builder(tree, nullptr, module, nullptr);
  builder.SetShowAncestors(true);
  builder.SetShowInterfaces(true);
  builder.SetShowRegions(true);
  builder.Build(dmHierarchyOrder);
  EXPECT_EQ(TreeLines(tree), (Lines{"TA [7]", "Module [1]"}));
  EXPECT_EQ(builder.AddModuleSearchNode(), nullptr);
}

TEST_F(ClassTreeBuilderTest, RegionNodesBelowTheirItems) {
  TModuleItem& module = Parse(
      u"unit U;\ninterface\ntype\n  TA = class\n  {$REGION 'Fields'}\n    F: Integer;\n  {$ENDREGION}\n  end;\n"
      u"{$REGION 'Types'}\n  TB = class end;\n{$ENDREGION}\nimplementation\nend.\n");
  Options options;
  options.ancestors = false;
  options.regions = true;
  const Lines lines = Build(module, dmCodeOrder, options);
  // The region Fields lies inside TA and goes below it. Types surrounds TB but belongs to the
  // unit, so it goes below the module node, and TB stays at the top level instead of moving into
  // the region.
  EXPECT_EQ(lines, (Lines{"TA [7]", "  Fields [51]", "TB [7]", "Module [1]", "  Types [51]"}));
}

TEST_F(ClassTreeBuilderTest, ModuleSubItemsMessagesAndModuleSearch) {
  TModuleItem& module = Parse(u"unit U;\ninterface\nuses Classes;\nimplementation\nuses SysUtils;\nend.\n");
  Build(module, dmCodeOrder);
  // Only sections are asked for, so the two uses clauses get no node.
  builder_->AddModuleSubItems(TCodeItems{ckModuleSection});
  TMessagesItem parse;
  parse.AddMessage(u"w", 1, 1, TMessageSeverity::Warning);
  parse.AddMessage(u"h", 2, 1, TMessageSeverity::Hint);
  // The item has no category yet; this call gives it the one that becomes the node's text.
  builder_->AddParseMessages(parse);
  EXPECT_EQ(ToUtf8(parse.Category()), "Parsing Warnings");
  TMessagesItem empty;
  // An empty item adds no node through either call, so the tree below shows no trace of it.
  builder_->AddParseMessages(empty);
  EXPECT_EQ(builder_->AddMessagesNode(empty, nullptr), nullptr);
  TMessagesItem metrics;
  metrics.SetCategory(u"Live Metrics");
  TMessagesItem* a = metrics.CategoryItem(u"Complexity");
  a->AddMessage(u"x", 0, 1, TMessageSeverity::Hint);
  a->AddMessage(u"y", 0, 1, TMessageSeverity::Hint);
  metrics.CategoryItem(u"Length")->AddMessage(u"z", 0, 1, TMessageSeverity::Error);
  builder_->AddMessagesNode(metrics, nullptr);
  builder_->AddModuleSearchNode();
  // Image 3 goes with an error, 4 with a warning and 5 with hints. Parsing Warnings holds a
  // warning and a hint and shows the more severe 4. Live Metrics has no messages of its own, so it
  // shows no count, and its image stays 5 although Length below it holds an error.
  EXPECT_EQ(TreeLines(*tree_),
            (Lines{"Module [1]", "  interface [19]", "  implementation [16]", "Parsing Warnings (2) [4]",
                   "Live Metrics [5]", "  Complexity (2) [5]", "  Length (1) [3]", "Module Search [74]"}));
}

class CSharpClassTreeTest : public test::CSharpParserTest {};

// For C# the module node is the first one and holds everything, while a Pascal unit has it behind
// its classes. Sorted order puts A ahead of B, and A is not placed below its ancestor B, as that
// belongs to hierarchy order.
TEST_F(CSharpClassTreeTest, ModuleNodeFirstHoldsNamespacesAndClasses) {
  TModuleItem& module = Parse(u"namespace N {\n  class B {}\n  class A : B {}\n}\nclass Top {}\n");
  TTreeView view(nullptr);
  TTreeViewContents tree(view);
  TClassTreeBuilder builder(tree, nullptr, module, nullptr);
  builder.Build(dmSortedOrder);
  EXPECT_EQ(TreeLines(tree), (Lines{"Module [1]", "  N [61]", "    A [7]", "    B [7]", "  Top [7]"}));
  EXPECT_EQ(builder.ModuleNode(), tree.FirstNode());
  // Builds a second time with the same builder and tree; in hierarchy order the C# module only has
  // to run through.
  builder.Build(dmHierarchyOrder);
}

}  // namespace
}  // namespace qor

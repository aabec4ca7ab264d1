// The ordered dependency structure matrix and what its grid shows.
#include "tools/depends/StructureGraph.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"
#include "tests/support/TestSupport.h"
#include "tools/depends/DependencyAnalyzer.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

// Gives name and level of the nodes in their present sequence, such as "A1 B2 ", so one comparison
// checks both the sorting and the levels.
std::string Order(const TStructureGraph& g) {
  std::string r;
  for (int i = 0; i < g.NodeCount(); ++i) r += U8(g.Nodes(i).Name()) + std::to_string(g.Nodes(i).Order()) + " ";
  return r;
}

TEST(StructureGraphTest, TwoUnitsUsingEachOther) {
  TStructureGraph g;
  // The references stay in use while more nodes are added, so the graph must keep its nodes at
  // fixed addresses.
  TNode& a = g.AddNode(u"A");
  TNode& b = g.AddNode(u"B");
  // The used unit is found by name without regard to case, "b" meaning B. A name with no node
  // yields a null pointer, as the Nobody call shows.
  TDependency* ab = g.AddDependency(a, u"b", true);
  TDependency* ba = g.AddDependency(b, u"A", false);
  EXPECT_EQ(g.AddDependency(a, u"Nobody", true), nullptr);
  g.Order();
  EXPECT_EQ(Order(g), "A1 B2 ");
  // The edge closing the cycle of the first walk (from A) was reversed, and
  // points from user to used again.
  EXPECT_FALSE(ab->WasReversed());
  EXPECT_TRUE(ba->WasReversed());
  // WasReversed keeps the history, Reversed tells the present state. Both are needed: the levels
  // were computed with the edge turned round, while the grid must show who really uses whom.
  EXPECT_FALSE(ba->Reversed());
  EXPECT_EQ(ba->Source(), &b);
  EXPECT_EQ(ba->Target(), &a);
  TDSMGridModel grid;
  grid.Refresh(g);
  // Arguments are column, then row, both counted from 1 because 0 is the header. The flag given to
  // AddDependency picks the mark: true gives Public and "+", false gives Private and "-".
  EXPECT_EQ(grid.Mark(1, 2), TDSMMark::Public);   // column A uses row B
  EXPECT_EQ(grid.Mark(2, 1), TDSMMark::Private);  // column B uses row A
  EXPECT_EQ(U8(grid.MarkText(1, 2)), "+");
  EXPECT_EQ(U8(grid.MarkText(2, 1)), "-");
  EXPECT_EQ(grid.Mark(1, 1), TDSMMark::None);
}

TEST(StructureGraphTest, SelfUseIsInactiveButMarked) {
  TStructureGraph g;
  TNode& a = g.AddNode(u"A");
  TDependency* self = g.AddDependency(a, u"A", true);
  g.Order();
  // No node can lie on a lower level than itself, so a self edge has to stay out of the levelling.
  // It remains in the graph, and the grid can still mark it on the diagonal.
  EXPECT_FALSE(self->Active());
  TDSMGridModel grid;
  grid.Refresh(g);
  EXPECT_TRUE(grid.Diagonal(1, 1));
  EXPECT_EQ(grid.Mark(1, 1), TDSMMark::Public);
}

TEST(StructureGraphTest, LevelsFollowEveryEdgeThatWasNeverReversed) {
  // Random graphs with cycles: after Order, every active edge that was never
  // reversed goes from a lower to a higher level, and the nodes are sorted by
  // level.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    TStructureGraph g;
    const int n = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) g.AddNode(FromUtf8("N" + std::to_string(i)));
    // From 0 to 3n edges among 1 to 12 nodes, which lets repeated edges and self edges occur as
    // well as cycles.
    const int edges = static_cast<int>(random() % static_cast<unsigned>(n * 3 + 1));
    for (int e = 0; e < edges; ++e) {
      TNode& source = g.Nodes(static_cast<int>(random() % static_cast<unsigned>(n)));
      static_cast<void>(g.AddDependency(source, FromUtf8("N" + std::to_string(random() % static_cast<unsigned>(n))),
                                        random() % 2 == 0));
    }
    g.Order();
    for (int i = 0; i < g.DependencyCount(); ++i) {
      const TDependency& d = g.Dependencies(i);
      EXPECT_FALSE(d.Reversed());
      // An edge turned round to break a cycle may lead from a higher level to a lower one, like B2
      // to A1 in the first test, so it is exempt.
      if (d.Active() && !d.WasReversed()) {
        EXPECT_LT(d.Source()->Order(), d.Target()->Order())
            << round << ": " << U8(d.Source()->Name()) << " -> " << U8(d.Target()->Name());
      }
      if (d.Source() == d.Target()) {
        EXPECT_FALSE(d.Active());
      }
    }
    // Less or equal, since nodes that do not depend on each other may share a level.
    for (int i = 1; i < g.NodeCount(); ++i) EXPECT_LE(g.Nodes(i - 1).Order(), g.Nodes(i).Order());
  }
}

TEST(StructureGraphTest, DestroyingANodeDetachesItsEdges) {
  // Held by pointer so that the node can die before the edge that refers to it.
  auto a = std::make_unique<TNode>(u"A");
  TNode b(u"B");
  TDependency d(a.get(), &b, true);
  EXPECT_EQ(b.Incoming().size(), 1u);
  a.reset();
  // The dying node must clear its end of the edge, or the edge would keep a dangling pointer. The
  // other end is untouched.
  EXPECT_EQ(d.Source(), nullptr);
  EXPECT_EQ(d.Target(), &b);
}

TEST(StructureGraphTest, GridHintsAndSizes) {
  TStructureGraph g;
  TNode& a = g.AddNode(u"Alpha");
  g.AddNode(u"VeryLongUnitName");
  static_cast<void>(g.AddDependency(a, u"VeryLongUnitName", false));
  g.Order();
  TDSMGridModel grid;
  grid.Refresh(g);
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(a.Id(), 1);
  struct Case {
    int col, row;
    const char* hint;
  };
  // Header cells name one unit, a marked cell describes the use with \r between its lines, and
  // unmarked cells give an empty hint. Column 3 lies outside this grid of two units and a header,
  // and must give an empty hint too.
  const Case cases[] = {
      {0, 0, ""},
      {1, 0, "Alpha"},
      {0, 2, "VeryLongUnitName dependencies"},
      {1, 2, "Alpha\r uses\rVeryLongUnitName\r in the implementation uses clause"},
      {2, 1, ""},
      {3, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(grid.Hint(c.col, c.row)), c.hint) << c.col << "," << c.row;
  const auto width = [](const String& s) { return static_cast<int>(s.size()) * 7; };
  const TDSMGridModel::TSizes plain = grid.Sizes(0, 0, width);
  EXPECT_EQ(plain.ColWidth, 16);
  EXPECT_EQ(plain.RowHeight, 16);
  // 16 characters of 7 pixels plus 6 make 118.
  EXPECT_EQ(plain.HeaderSize, 16 * 7 + 6);  // the widest name grows the header
  const TDSMGridModel::TSizes images = grid.Sizes(16, 14, [](const String&) { return 5; });
  EXPECT_EQ(images.ColWidth, 20);
  // The measured 5 is raised to 32, then the same 6 is added.
  EXPECT_EQ(images.HeaderSize, 38);  // at least 32
}

TEST(StructureGraphTest, CellsPaintTheirMarks) {
  TStructureGraph g;
  TNode& a = g.AddNode(u"A");
  // B has no node yet, so this call adds no edge; the mark tested below comes from the second
  // call. Nodes must be added before the edges that name them.
  static_cast<void>(g.AddDependency(a, u"B", true));
  g.AddNode(u"B");
  static_cast<void>(g.AddDependency(a, u"B", true));  // B exists now
  g.Order();
  TDSMGridModel grid;
  grid.Refresh(g);
  const TRect cell{32, 32, 48, 48};
  struct Case {
    int col, row;
    TColor fill;
    const char* text;  // "" for none
  };
  const Case cases[] = {
      {1, 2, static_cast<TColor>(TDSMGridModel::kMarkColor), "+"},
      {1, 1, static_cast<TColor>(TDSMGridModel::kDiagonalColor), ""},
      {2, 1, clWindow, ""},
      {1, 0, clWindow, "A"},
      {0, 2, clWindow, "B"},
      {0, 0, clWindow, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    TCanvas canvas;
    grid.DrawCell(canvas, c.col, c.row, cell, nullptr, 2, 3);
    ASSERT_FALSE(canvas.Ops().empty());
    EXPECT_EQ(canvas.Ops()[0].kind, TCanvas::OpKind::FillRect);
    EXPECT_EQ(canvas.Ops()[0].color, c.fill);
    const std::vector<String> texts = canvas.Texts();
    // A cell that draws no text counts as "", so the table needs no separate flag.
    EXPECT_EQ(texts.empty() ? std::string() : U8(texts[0]), c.text);
    if (std::string(c.text) == "+") {
      EXPECT_EQ(canvas.Ops()[1].style & fsBold, fsBold);
    }
  }
  // With images the mark is the public image, centred on the background.
  TCustomImageList images(nullptr);
  images.SetName(u"DsmImages");
  images.SetSize(10, 10);
  // Four images cover the indexes 2 and 3 passed to DrawCell.
  static_cast<void>(images.AddBlank(4));
  TCanvas canvas;
  grid.DrawCell(canvas, 1, 2, cell, &images, 2, 3);
  // Background and image only: the "+" is not drawn as well, and the background is the window
  // colour instead of the mark colour.
  ASSERT_EQ(canvas.Ops().size(), 2u);
  EXPECT_EQ(canvas.Ops()[0].color, clWindow);
  EXPECT_EQ(canvas.Ops()[1].kind, TCanvas::OpKind::DrawImage);
  EXPECT_EQ(canvas.Ops()[1].image, 2);
  // The cell starts at 32 and is 16 wide, the image 10: 32 + (16 - 10) / 2 = 35.
  EXPECT_EQ(canvas.Ops()[1].at.X, 35);
  EXPECT_EQ(canvas.Ops()[1].at.Y, 35);
}

TEST(StructureGraphTest, MatrixOfTheCyclesThroughAUnit) {
  test::TempDir dir;
  test::WriteBytes(dir.File("P.dpr"), "program P;\nuses A, D;\nbegin end.\n");
  test::WriteBytes(dir.File("A.pas"), "unit A;\ninterface\nuses B;\nimplementation\nuses C;\nend.\n");
  test::WriteBytes(dir.File("B.pas"), "unit B;\ninterface\nuses A;\nimplementation\nend.\n");
  test::WriteBytes(dir.File("C.pas"), "unit C;\ninterface\nimplementation\nuses A, D;\nend.\n");
  test::WriteBytes(dir.File("D.pas"), "unit D;\ninterface\nimplementation\nend.\n");
  TUnitDependencyAnalyzer analyzer;
  analyzer.Context().SetRootFile(dir.FileU("P.dpr"));
  analyzer.Analyze();
  TStructureGraph g;
  // Kept are A to B, A to C, B to A and C to A, the four edges counted below. P uses A but nothing
  // uses P, so it lies on no cycle. B and C share level 2, as neither uses the other.
  BuildStructureMatrix(analyzer, analyzer.ModuleList().FindModule(u"A"), g);
  // D is used by C but on no cycle through A: not in the matrix.
  EXPECT_EQ(Order(g), "A1 B2 C2 ");
  EXPECT_EQ(g.DependencyCount(), 4);
  // The same graph is filled again, so building must first discard the old nodes and edges. A unit
  // on no cycle still gets its own node, while a null module leaves the graph empty.
  BuildStructureMatrix(analyzer, analyzer.ModuleList().FindModule(u"D"), g);
  EXPECT_EQ(Order(g), "D1 ");
  BuildStructureMatrix(analyzer, nullptr, g);
  EXPECT_EQ(g.NodeCount(), 0);
}

}  // namespace
}  // namespace qor

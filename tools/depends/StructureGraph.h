// The dependency structure matrix of the units on cycles through one unit.
//
// BuildStructureMatrix turns the analyzer's graph into a TStructureGraph:
// the units TModuleCycleFinder marks for the selected unit become nodes (in
// module order), their uses among each other edges (public for interface
// uses, private for implementation uses). Order sorts the nodes by
// dependency level, so that apart from the edges that close cycles every
// unit comes before the units it uses:
//   1. depth-first from each node in list order, an edge into the current
//      path is reversed (marked WasReversed for good), an edge of a unit to
//      itself made inactive;
//   2. levels by longest path over the active, not reversed edges: a unit
//      that no other uses has level 1, any other 1 + the largest level of
//      its users;
//   3. the nodes sorted by level (stable: equal levels keep list order);
//   4. the reversed edges turned back, so every edge points from user to
//      used again.
// Afterwards every active edge that was never reversed goes from a lower to
// a higher level.
//
// TDSMGridModel is what the matrix grid shows, apart from painting: rows
// and columns numbered from 1 in display order (0 is the header), the mark
// of a cell (column's unit uses row's unit), its tint and its hint, and the
// cell and header sizes for a given text measure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TCustomImageList;
class TUnitDependencyAnalyzer;
class TDependencyModule;
class TNode;

class TDependency {
 public:
  TDependency(TNode* source, TNode* target, bool isPublic);
  ~TDependency();
  TDependency(const TDependency&) = delete;
  TDependency& operator=(const TDependency&) = delete;

  bool Active() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  bool Reversed() const { return reversed_; }
  bool WasReversed() const { return wasReversed_; }
  bool Public() const { return public_; }
  TNode* Source() const { return source_; }
  TNode* Target() const { return target_; }
  // Moves the edge out of the old node's list into the new one's.
  void SetSource(TNode* node);
  void SetTarget(TNode* node);
  // Toggles Reversed, sets WasReversed and swaps source and target.
  void Reverse();

 private:
  bool active_ = true;
  bool reversed_ = false;
  bool public_;
  TNode* source_ = nullptr;
  TNode* target_ = nullptr;
  bool wasReversed_ = false;
};

class TNode {
 public:
  explicit TNode(String name) : name_(std::move(name)) {}
  // Detaches the node from every edge still attached to it.
  ~TNode();
  TNode(const TNode&) = delete;
  TNode& operator=(const TNode&) = delete;

  const String& Name() const { return name_; }
  const std::vector<TDependency*>& Outgoing() const { return outgoing_; }
  const std::vector<TDependency*>& Incoming() const { return incoming_; }
  // The level after Order.
  int Order() const { return order_; }
  // The module index while building; the display index once shown.
  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }
  // The first edge of this node to target, or nullptr.
  TDependency* DependencyTo(const TNode* target) const;

 private:
  friend class TDependency;
  friend class TStructureGraph;
  std::vector<TDependency*> outgoing_;
  std::vector<TDependency*> incoming_;
  int order_ = 0;
  bool visited_ = false;
  bool onPath_ = false;
  String name_;
  int id_ = 0;
};

class TStructureGraph {
 public:
  TStructureGraph() = default;
  ~TStructureGraph();
  TStructureGraph(const TStructureGraph&) = delete;
  TStructureGraph& operator=(const TStructureGraph&) = delete;

  TNode& AddNode(const String& name);
  // A new active edge from source to the node of that name (ignoring case);
  // nothing when there is none.
  TDependency* AddDependency(TNode& source, StringView targetName, bool isPublic);
  [[nodiscard]] std::optional<int> FindNode(StringView name) const;
  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  TNode& Nodes(int i) const { return *nodes_[static_cast<std::size_t>(i)]; }
  int DependencyCount() const { return static_cast<int>(dependencies_.size()); }
  TDependency& Dependencies(int i) const { return *dependencies_[static_cast<std::size_t>(i)]; }
  void Clear();
  void Order();

 private:
  void BreakCycles(TNode& node);
  void PostOrder(TNode& node, std::vector<TNode*>& work);
  void ClearMarks();
  std::vector<std::unique_ptr<TDependency>> dependencies_;
  std::vector<std::unique_ptr<TNode>> nodes_;
  std::unordered_map<String, int> index_;  // upper-case name -> node index
};

// Fills graph with the ordered matrix of the units on cycles through
// module (see above); an empty graph for nullptr. Runs TModuleCycleFinder,
// so the analyzer's kModuleOnSelectedCycle flags change.
void BuildStructureMatrix(TUnitDependencyAnalyzer& analyzer, TDependencyModule* module, TStructureGraph& graph);

inline constexpr const Char* kNodeDependenciesHint = u"%s dependencies";
inline constexpr const Char* kCellUsesHint = u"%s\r uses\r%s\r in the %s uses clause";

enum class TDSMMark : std::uint8_t { None = 0, Public = 1, Private = 2 };

class TDSMGridModel {
 public:
  static constexpr std::uint32_t kDiagonalColor = 0xFAE6E6;  // RGB(230, 230, 250) as 0x00BBGGRR
  static constexpr std::uint32_t kMarkColor = 0x00D7FF;      // RGB(255, 215, 0)

  // Takes the graph's nodes in graph order; each node's id becomes its
  // display index (from 1).
  void Refresh(TStructureGraph& graph);
  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  // Node of display index i (1-based), nullptr outside.
  TNode* NodeAt(int i) const;
  // Column and row counts: the nodes + the header.
  int ColCount() const { return NodeCount() + 1; }
  int RowCount() const { return NodeCount() + 1; }

  TDSMMark Mark(int col, int row) const;
  bool Diagonal(int col, int row) const { return col > 0 && col == row; }
  // The text drawn in a cell without images: "+" public, "-" private.
  String MarkText(int col, int row) const;
  // The hint of a cell; "" for none.
  String Hint(int col, int row) const;

  // Cell size: the image width, or 12 without images; at least the text
  // height when one is given. The default column width is cell + 4, rows
  // as high; the header is the widest name (at least 32) + 6.
  struct TSizes {
    int ColWidth = 0;
    int RowHeight = 0;
    int HeaderSize = 0;
  };
  TSizes Sizes(int imageWidth, int textHeight, const std::function<int(const String&)>& textWidth) const;

  // Paints a cell into rect: headers on the window colour (the column's
  // name is recorded at the start of its turned text, the canvas having no
  // turned text: 2 pixels from the left, the text height less 3 down; the
  // row's right-aligned with a 2-pixel margin, centred), the diagonal
  // tinted; a mark as the image publicIndex or privateIndex centred, or
  // without images "+" or "-" in bold centred on gold.
  void DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, const TCustomImageList* images, int publicIndex,
                int privateIndex) const;

 private:
  std::vector<TNode*> nodes_;
};

}  // namespace qor

/*
 * Builds and orders the graph behind a dependency structure matrix and answers what its grid
 * shows. BuildStructureMatrix adds the marked units as nodes, then their uses as edges, and calls
 * Order. An edge is owned by the graph but listed by pointer in both its end nodes, and SetSource
 * and SetTarget keep these lists in step. TDSMGridModel::Refresh comes last: it borrows the node
 * pointers, so the graph has to outlive the model's use of them, and a graph that is built again
 * needs a new Refresh.
 */
#include "tools/depends/StructureGraph.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"
#include "tools/depends/DependencyAnalyzer.h"

namespace qor {

namespace {

void Detach(std::vector<TDependency*>& list, const TDependency* d) {
  auto it = std::find(list.begin(), list.end(), d);
  if (it != list.end()) list.erase(it);
}

// Keeps one edge object from being listed twice. Two edges with the same ends are different
// pointers, and both stay.
void Attach(std::vector<TDependency*>& list, TDependency* d) {
  if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
}

// The edges that take part in the ordering. Once BreakCycles has run, these form no cycle, which
// PostOrder and the levels rely on.
bool Counts(const TDependency* d) { return d->Active() && !d->Reversed(); }

}  // namespace

// ---- edges and nodes -------------------------------------------------------------------

TDependency::TDependency(TNode* source, TNode* target, bool isPublic) : public_(isPublic) {
  SetSource(source);
  SetTarget(target);
}

// Both setters reach into the lists of the end nodes, so a node still attached here must be alive.
TDependency::~TDependency() {
  SetSource(nullptr);
  SetTarget(nullptr);
}

void TDependency::SetSource(TNode* node) {
  if (node == source_) return;
  if (source_) Detach(source_->outgoing_, this);
  source_ = node;
  if (source_) Attach(source_->outgoing_, this);
}

void TDependency::SetTarget(TNode* node) {
  if (node == target_) return;
  if (target_) Detach(target_->incoming_, this);
  target_ = node;
  if (target_) Attach(target_->incoming_, this);
}

// The setters move the edge to the end of the other node's list, so a caller that reverses edges
// while walking such a list has to walk a copy.
void TDependency::Reverse() {
  reversed_ = !reversed_;
  wasReversed_ = true;
  TNode* oldSource = source_;
  TNode* oldTarget = target_;
  SetSource(nullptr);
  SetTarget(nullptr);
  SetSource(oldTarget);
  SetTarget(oldSource);
}

// The lists are copied because SetSource(nullptr) and SetTarget(nullptr) erase from the originals
// during the loops.
TNode::~TNode() {
  const std::vector<TDependency*> outgoing = outgoing_;
  for (TDependency* d : outgoing) d->SetSource(nullptr);
  const std::vector<TDependency*> incoming = incoming_;
  for (TDependency* d : incoming) d->SetTarget(nullptr);
}

// A unit named in both uses clauses has two edges to the same node, and the first one decides.
// BuildStructureMatrix adds the interface uses first, so the matrix shows such a use as public.
TDependency* TNode::DependencyTo(const TNode* target) const {
  for (TDependency* d : outgoing_) {
    if (d->Target() == target) return d;
  }
  return nullptr;
}

// ---- the graph ------------------------------------------------------------------------

TStructureGraph::~TStructureGraph() { Clear(); }

// The edges go first, since their destructors take them out of the lists of nodes that must still
// exist.
void TStructureGraph::Clear() {
  dependencies_.clear();
  nodes_.clear();
  index_.clear();
}

// emplace keeps an earlier entry, so of two names that differ only in case the first node stays
// the one found. The returned reference outlasts growth of nodes_, because each node has its own
// allocation.
TNode& TStructureGraph::AddNode(const String& name) {
  index_.emplace(UpperCase(name), static_cast<int>(nodes_.size()));
  nodes_.push_back(std::make_unique<TNode>(name));
  return *nodes_.back();
}

std::optional<int> TStructureGraph::FindNode(StringView name) const {
  auto it = index_.find(UpperCase(name));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

TDependency* TStructureGraph::AddDependency(TNode& source, StringView targetName, bool isPublic) {
  // A map rather than a scan of the nodes: a cycle set may hold thousands
  // of units.
  auto it = index_.find(UpperCase(targetName));
  if (it == index_.end()) return nullptr;
  TNode* target = nodes_[static_cast<std::size_t>(it->second)].get();
  dependencies_.push_back(std::make_unique<TDependency>(&source, target, isPublic));
  return dependencies_.back().get();
}

void TStructureGraph::ClearMarks() {
  for (const auto& node : nodes_) {
    node->visited_ = false;
    node->onPath_ = false;
  }
}

// onPath_ marks the units between the start of the walk and the current one, visited_ those
// already entered. With A using B and B using A, the walk from A enters B, finds A on the path and
// reverses B's edge; A's edge stays as it is.
void TStructureGraph::BreakCycles(TNode& node) {
  node.visited_ = true;
  node.onPath_ = true;
  // A copy, because Reverse takes edges out of node.outgoing_, and deeper calls can add edges they
  // reverse towards this node.
  const std::vector<TDependency*> outgoing = node.outgoing_;
  for (TDependency* d : outgoing) {
    if (!Counts(d)) continue;
    TNode* target = d->Target();
    if (target == &node) {
      // A self use would make the unit's level depend on itself. The edge stays inactive after
      // Order, but Mark does not ask for Active, so its cell still shows the use.
      d->SetActive(false);
    } else if (target->onPath_) {
      d->Reverse();
    } else if (!target->visited_) {
      BreakCycles(*target);
    }
  }
  // Off the path but still visited: an edge met later that leads here closes no cycle and is left
  // alone.
  node.onPath_ = false;
}

void TStructureGraph::PostOrder(TNode& node, std::vector<TNode*>& work) {
  node.visited_ = true;
  for (TDependency* d : node.outgoing_) {
    if (Counts(d) && !d->Target()->visited_) PostOrder(*d->Target(), work);
  }
  work.push_back(&node);
}

void TStructureGraph::Order() {
  ClearMarks();
  for (const auto& node : nodes_) {
    if (!node->visited_) BreakCycles(*node);
  }
  ClearMarks();
  std::vector<TNode*> work;
  work.reserve(nodes_.size());
  for (const auto& node : nodes_) {
    if (!node->visited_) PostOrder(*node, work);
  }
  // Reversed post-order: every unit before the units it uses.
  std::reverse(work.begin(), work.end());
  // Users stand before the units they use, so their levels are final when read. With A using B and
  // C, and B using C, A gets 1, B gets 2 and C gets 3.
  for (TNode* node : work) {
    int level = 0;
    for (TDependency* d : node->incoming_) {
      if (Counts(d)) level = std::max(level, d->Source()->order_);
    }
    node->order_ = level + 1;
  }
  std::stable_sort(nodes_.begin(), nodes_.end(), [](const std::unique_ptr<TNode>& a, const std::unique_ptr<TNode>& b) {
    return a->order_ < b->order_;
  });
  // Turned back only after the levels are set, because Counts has to leave these edges out until
  // then.
  for (const auto& d : dependencies_) {
    if (d->Reversed()) d->Reverse();
  }
  // The stored indexes were positions before the sort.
  index_.clear();
  for (std::size_t i = 0; i < nodes_.size(); ++i) index_.emplace(UpperCase(nodes_[i]->Name()), static_cast<int>(i));
}

// ---- building the matrix -----------------------------------------------------------------

void BuildStructureMatrix(TUnitDependencyAnalyzer& analyzer, TDependencyModule* module, TStructureGraph& graph) {
  TModuleCycleFinder(analyzer).Execute(module);
  graph.Clear();
  if (!module) return;
  for (int i = 0; i < analyzer.ModuleCount(); ++i) {
    // The id keeps the module index, so the loops below find a node's module again.
    if (analyzer.Modules(i).HasFlag(kModuleOnSelectedCycle)) graph.AddNode(analyzer.Modules(i).Name()).SetId(i);
  }
  // Edges are added only when all nodes exist, as AddDependency drops a name it does not find.
  for (int i = 0; i < graph.NodeCount(); ++i) {
    TNode& node = graph.Nodes(i);
    for (const String& name : analyzer.Modules(node.Id()).InterfaceUses().Names()) {
      static_cast<void>(graph.AddDependency(node, name, true));  // names outside the matrix are skipped
    }
  }
  for (int i = 0; i < graph.NodeCount(); ++i) {
    TNode& node = graph.Nodes(i);
    for (const String& name : analyzer.Modules(node.Id()).ImplementationUses().Names()) {
      static_cast<void>(graph.AddDependency(node, name, false));
    }
  }
  graph.Order();
}

// ---- the grid model ----------------------------------------------------------------------

void TDSMGridModel::Refresh(TStructureGraph& graph) {
  nodes_.clear();
  for (int i = 0; i < graph.NodeCount(); ++i) {
    nodes_.push_back(&graph.Nodes(i));
    graph.Nodes(i).SetId(i + 1);
  }
}

TNode* TDSMGridModel::NodeAt(int i) const {
  if (i < 1 || i > NodeCount()) return nullptr;
  return nodes_[static_cast<std::size_t>(i - 1)];
}

TDSMMark TDSMGridModel::Mark(int col, int row) const {
  const TNode* user = NodeAt(col);
  const TNode* used = NodeAt(row);
  if (!user || !used) return TDSMMark::None;
  const TDependency* d = user->DependencyTo(used);
  if (!d) return TDSMMark::None;
  return d->Public() ? TDSMMark::Public : TDSMMark::Private;
}

String TDSMGridModel::MarkText(int col, int row) const {
  switch (Mark(col, row)) {
    case TDSMMark::Public: return u"+";
    case TDSMMark::Private: return u"-";
    case TDSMMark::None: break;
  }
  return String();
}

String TDSMGridModel::Hint(int col, int row) const {
  if (col == 0 && row == 0) return String();
  if (row == 0) {
    const TNode* node = NodeAt(col);
    return node ? node->Name() : String();
  }
  if (col == 0) {
    const TNode* node = NodeAt(row);
    return node ? Format(kNodeDependenciesHint, {node->Name()}) : String();
  }
  const TDSMMark mark = Mark(col, row);
  if (mark == TDSMMark::None) return String();
  // A mark other than None means that both nodes were found, so NodeAt gives no nullptr here.
  return Format(kCellUsesHint, {NodeAt(col)->Name(), NodeAt(row)->Name(),
                                mark == TDSMMark::Public ? u"interface" : u"implementation"});
}

TDSMGridModel::TSizes TDSMGridModel::Sizes(int imageWidth, int textHeight,
                                           const std::function<int(const String&)>& textWidth) const {
  // Images 16 wide with text 13 high give a cell of 16 and columns of 20. Without images, text 15
  // high gives 15 and 19.
  int cell = imageWidth > 0 ? imageWidth : 12;
  cell = std::max(cell, textHeight);
  TSizes sizes;
  sizes.ColWidth = cell + 4;
  sizes.RowHeight = sizes.ColWidth;
  int header = 32;
  if (textWidth) {
    for (const TNode* node : nodes_) header = std::max(header, textWidth(node->Name()));
  }
  sizes.HeaderSize = header + 6;
  return sizes;
}

void TDSMGridModel::DrawCell(TCanvas& canvas, int col, int row, const TRect& rect, const TCustomImageList* images,
                             int publicIndex, int privateIndex) const {
  // Heights are measured on one fixed text, so the vertical position does not vary with the
  // letters of a name.
  const String text = u"WyG";
  if (col == 0 || row == 0) {
    canvas.Brush.Color = clWindow;
    canvas.FillRect(rect);
    if (col > 0) {
      if (const TNode* node = NodeAt(col)) {
        canvas.TextOut(rect.Left + 2, rect.Top + canvas.TextHeight(text) - 3, node->Name());
      }
    } else if (row > 0) {
      if (const TNode* node = NodeAt(row)) {
        canvas.TextOut(rect.Right - 2 - canvas.TextWidth(node->Name()),
                       rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2, node->Name());
      }
    }
    return;
  }
  const TColor background = Diagonal(col, row) ? static_cast<TColor>(kDiagonalColor) : clWindow;
  const TDSMMark mark = Mark(col, row);
  if (mark == TDSMMark::None) {
    canvas.Brush.Color = background;
    canvas.FillRect(rect);
    return;
  }
  if (images) {
    canvas.Brush.Color = background;
    canvas.FillRect(rect);
    images->Draw(canvas, rect.Left + (rect.Width() - images->Width()) / 2,
                 rect.Top + (rect.Height() - images->Height()) / 2,
                 mark == TDSMMark::Public ? publicIndex : privateIndex);
    return;
  }
  canvas.Brush.Color = static_cast<TColor>(kMarkColor);
  canvas.FillRect(rect);
  const String sign = MarkText(col, row);
  const TFontStyles saved = canvas.Font.Style;
  // Bold is set before the sign is measured, so it is centred by the width it is drawn with.
  canvas.Font.Style = saved | fsBold;
  canvas.TextOut(rect.Left + (rect.Width() - canvas.TextWidth(sign)) / 2,
                 rect.Top + (rect.Height() - canvas.TextHeight(sign)) / 2, sign);
  canvas.Font.Style = saved;
}

}  // namespace qor

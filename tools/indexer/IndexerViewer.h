// The match viewer of one indexer search: the files of the result and,
// below each, the lines where the search text matches.
//
//   TIndexerSearchMatches  one file of a result: its matches are scanned on
//                          first use from the host's text of the file
//                          (GetFileText, an open buffer's text in the IDE)
//   TSourceIndexerViewer   the entries over a tree view: a file node per
//                          entry ("name  in  full name"), its match nodes
//                          made when it first expands ("%-5d" the line
//                          number from 1, "%-5d [%d]" with two or more
//                          matches on the line, then a blank and the line
//                          trimmed, control characters as blanks)
//
// EndUpdate selects the first file when nothing is selected and expands
// every file when there are at most two. OpenSelected opens a file node's
// file or goes to a match node's place (the host's OpenFile and
// GotoFilePos); ShowSelectedMatch does the same and then shows the indexer
// again. GotoMatch steps from the selection (or the first node) to the next
// or previous match node in tree order, expanding files on the way; nothing
// when there is none. CollapseAll selects the selected match's file first.
// ReportLines: for each entry with matches its full name, then a line
// "\t%-5d  %s" per match.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "explorer/navigation/IdentifierSearch.h"
#include "ide/indexer/SourceIndexerServices.h"

namespace qor {

class TTreeNode;
class TTreeView;

class TIndexerSearchMatches : public TIdentifierSearchMatches {
 public:
  TIndexerSearchMatches(std::shared_ptr<ISourceIndexerServices> services, const String& fileName)
      : services_(std::move(services)), fileName_(fileName) {}
  const String& FileName() const { return fileName_; }

 protected:
  void GetText(String& text) override { services_->GetFileText(fileName_, text); }

 private:
  std::shared_ptr<ISourceIndexerServices> services_;
  String fileName_;
};

// The texts of the nodes and the report.
String IndexerFileNodeText(const String& fileName);
String IndexerMatchNodeText(const TIdentifierSearchMatch& match);
// The line trimmed on both sides, every character below 32 a blank.
String IndexerDisplayLine(const String& line);

class TSourceIndexerViewer {
 public:
  // The tree view is not owned.
  TSourceIndexerViewer(TTreeView& tree, std::shared_ptr<ISourceIndexerServices> services);

  TTreeView& Tree() const { return tree_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  TIndexerSearchMatches& Entry(int index) const { return *entries_[static_cast<std::size_t>(index)]; }

  void Add(std::unique_ptr<TIndexerSearchMatches> entry);
  void Clear();
  void BeginUpdate() { ++updates_; }
  void EndUpdate(bool focus);
  // Every entry rescanned with the text and rules.
  void ReSearch(const String& text, std::uint8_t language, bool caseSensitive, TIdentifierMatchMode mode);

  bool OpenSelected();
  void ShowSelectedMatch();
  void GotoMatch(bool forward);
  void CollapseAll();
  void ExpandAll();
  std::vector<String> ReportLines();

  // The match nodes below a file node, made on first call.
  void EnsureMatchNodes(TTreeNode* fileNode);

 private:
  void Rebuild();
  TIndexerSearchMatches* EntryOf(TTreeNode* node) const;

  TTreeView& tree_;
  std::shared_ptr<ISourceIndexerServices> services_;
  std::vector<std::unique_ptr<TIndexerSearchMatches>> entries_;
  int updates_ = 0;
};

}  // namespace qor

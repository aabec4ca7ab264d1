/*
 * Shows the entries of a search as a two-level tree and moves through it. A file node carries its
 * entry's index and a match node its match's index, so the tree has to be rebuilt when the entries
 * change; Add and ReSearch do this through the counter that BeginUpdate and EndUpdate share. Match
 * nodes are made late, by EnsureMatchNodes, when a file expands or GotoMatch needs one.
 * OpenSelected turns the selected node back into an entry and a match and hands the place to the
 * services.
 */
#include "tools/indexer/IndexerViewer.h"

#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

String IndexerFileNodeText(const String& fileName) { return ExtractFileName(fileName) + u"  in  " + fileName; }

String IndexerDisplayLine(const String& line) {
  String text = Trim(line);
  for (Char& c : text) {
    if (c < 32) c = u' ';
  }
  return text;
}

String IndexerMatchNodeText(const TIdentifierSearchMatch& match) {
  // Line() counts from 0, so a match at Line() 41 with two matches on the line begins "42    [2]".
  String number = match.GetMatchCount() > 1 ? Format(u"%-5d [%d]", {match.Line() + 1, match.GetMatchCount()})
                                            : Format(u"%-5d", {match.Line() + 1});
  return number + u" " + IndexerDisplayLine(match.LineText());
}

TSourceIndexerViewer::TSourceIndexerViewer(TTreeView& tree, std::shared_ptr<ISourceIndexerServices> services)
    : tree_(tree), services_(std::move(services)) {
  // The handler holds this, so the tree must not expand nodes once the viewer is gone.
  tree_.OnExpanding = [this](TObject*, TTreeNode* node, bool& allow) {
    allow = true;
    if (node->Level() == 0) EnsureMatchNodes(node);
  };
}

void TSourceIndexerViewer::Add(std::unique_ptr<TIndexerSearchMatches> entry) {
  BeginUpdate();
  entries_.push_back(std::move(entry));
  EndUpdate(false);
}

void TSourceIndexerViewer::Clear() {
  tree_.Items().Clear();
  entries_.clear();
}

void TSourceIndexerViewer::Rebuild() {
  tree_.Items().Clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    TTreeNode* node =
        tree_.Items().AddObject(nullptr, IndexerFileNodeText(entries_[i]->FileName()), static_cast<std::intptr_t>(i));
    // No match nodes exist yet. The claim lets the user expand the file, and EnsureMatchNodes
    // corrects it once the count is known.
    node->SetHasChildren(true);
  }
}

void TSourceIndexerViewer::EndUpdate(bool focus) {
  // Nested updates rebuild once, at the outermost call: with updates_ at 2 the first EndUpdate
  // only lowers it to 1. Many calls of Add inside one pair thus cost one rebuild.
  if (updates_ > 0) --updates_;
  if (updates_ > 0) return;
  Rebuild();
  TTreeNode* first = tree_.Items().GetFirstNode();
  if (first != nullptr && tree_.Selected() == nullptr) {
    tree_.SetSelected(first);
    if (entries_.size() <= 2) {
      for (TTreeNode* node = first; node != nullptr; node = node->GetNextSibling()) node->Expand();
    }
  }
  if (focus && tree_.CanFocus()) tree_.SetFocus();
}

void TSourceIndexerViewer::ReSearch(const String& text, std::uint8_t language, bool caseSensitive,
                                    TIdentifierMatchMode mode) {
  // The rebuild in EndUpdate drops the match nodes of the old text, whose indices would not fit
  // the new matches.
  BeginUpdate();
  for (auto& entry : entries_) {
    entry->Clear();
    entry->SetSearchText(text);
    entry->SetLanguage(language);
    entry->SetCaseSensitive(caseSensitive);
    entry->SetMode(mode);
  }
  EndUpdate(false);
}

TIndexerSearchMatches* TSourceIndexerViewer::EntryOf(TTreeNode* node) const {
  if (node == nullptr) return nullptr;
  TTreeNode* file = node->Level() == 0 ? node : node->Parent();
  // A match node's own Data is its number within the file, so the entry index is read from its
  // parent.
  const auto index = static_cast<std::size_t>(file->Data());
  return index < entries_.size() ? entries_[index].get() : nullptr;
}

void TSourceIndexerViewer::EnsureMatchNodes(TTreeNode* fileNode) {
  // Existing children mean the work is done; without this test a second call would list every
  // match again.
  if (fileNode == nullptr || fileNode->Count() > 0) return;
  TIndexerSearchMatches* entry = EntryOf(fileNode);
  if (entry == nullptr) return;
  const int count = entry->GetCount();
  for (int i = 0; i < count; ++i) {
    tree_.Items().AddChildObject(fileNode, IndexerMatchNodeText(entry->GetItem(i)), i);
  }
  fileNode->SetHasChildren(count > 0);
}

bool TSourceIndexerViewer::OpenSelected() {
  TTreeNode* node = tree_.Selected();
  TIndexerSearchMatches* entry = EntryOf(node);
  if (entry == nullptr) return false;
  if (node->Level() == 0) {
    services_->OpenFile(entry->FileName());
  } else {
    const TIdentifierSearchMatch& match = entry->GetItem(static_cast<int>(node->Data()));
    services_->GotoFilePos(entry->FileName(), match.Line(), match.Column());
  }
  return true;
}

void TSourceIndexerViewer::ShowSelectedMatch() {
  if (!OpenSelected()) return;
  services_->ShowIndexer();
  if (tree_.CanFocus()) tree_.SetFocus();
}

// Works out the target as plain indices first and touches the tree only at the end, so a step that
// finds nothing leaves the selection alone. From the last match of file 0, with file 1 empty, a
// forward step skips to match 0 of file 2, and a backward step from there returns to the last
// match of file 0.
void TSourceIndexerViewer::GotoMatch(bool forward) {
  const int files = static_cast<int>(entries_.size());
  if (files == 0) return;
  // Where the selection stands: a file, and a match in it (-1 on the file).
  int file = forward ? -1 : 0;
  int match = -1;
  if (TTreeNode* node = tree_.Selected()) {
    file = static_cast<int>((node->Level() == 0 ? node : node->Parent())->Data());
    match = node->Level() == 0 ? -1 : static_cast<int>(node->Data());
  } else if (!forward) {
    return;
  }
  int target = -1;
  if (forward) {
    if (file >= 0 && match + 1 < entries_[static_cast<std::size_t>(file)]->GetCount()) {
      target = match + 1;
    } else {
      for (++file; file < files && entries_[static_cast<std::size_t>(file)]->GetCount() == 0; ++file) {
      }
      if (file < files) target = 0;
    }
  } else if (match > 0) {
    target = match - 1;
  } else {
    for (--file; file >= 0 && entries_[static_cast<std::size_t>(file)]->GetCount() == 0; --file) {
    }
    if (file >= 0) target = entries_[static_cast<std::size_t>(file)]->GetCount() - 1;
  }
  if (target < 0) return;
  TTreeNode* fileNode = tree_.Items().GetFirstNode();
  for (int i = 0; i < file && fileNode != nullptr; ++i) fileNode = fileNode->GetNextSibling();
  if (fileNode == nullptr) return;
  // The match nodes must exist before Item(target) is read, even if the file was never expanded.
  EnsureMatchNodes(fileNode);
  fileNode->Expand();
  tree_.SetSelected(fileNode->Item(target));
  OpenSelected();
}

void TSourceIndexerViewer::CollapseAll() {
  TTreeNode* node = tree_.Selected();
  if (node != nullptr && node->Level() > 0) tree_.SetSelected(node->Parent());
  for (TTreeNode* n = tree_.Items().GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Collapse(true);
}

void TSourceIndexerViewer::ExpandAll() {
  for (TTreeNode* n = tree_.Items().GetFirstNode(); n != nullptr; n = n->GetNextSibling()) n->Expand();
}

std::vector<String> TSourceIndexerViewer::ReportLines() {
  std::vector<String> lines;
  for (auto& entry : entries_) {
    // Works from the entries and not from the tree, so files that were never expanded are reported
    // too.
    if (entry->GetCount() == 0) continue;
    lines.push_back(entry->FileName());
    for (int i = 0; i < entry->GetCount(); ++i) {
      const TIdentifierSearchMatch& m = entry->GetItem(i);
      lines.push_back(Format(u"\t%-5d  %s", {m.Line() + 1, IndexerDisplayLine(m.LineText())}));
    }
  }
  return lines;
}

}  // namespace qor

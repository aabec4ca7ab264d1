// The template stores' trees as text lines, for comparing trees in tests.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/String.h"
#include "tests/wizards/StoreTestSupport.h"
#include "wizards/Surrounds.h"

namespace qor::test {

// One line per node, depth first: folders as "F full.name", templates with
// every field; texts with their line breaks visible.
inline void DumpTemplateNode(const TEmbraceSnippetNode& node, std::vector<std::string>& out) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TEmbraceSnippetNode* child = node.Child(i);
    if (!child->IsTemplate()) {
      out.push_back("F " + ToUtf8(child->FullName()));
      DumpTemplateNode(*child, out);
      continue;
    }
    const auto& t = static_cast<const TEmbraceSnippet&>(*child);
    out.push_back("T " + ToUtf8(t.FullName()) + " lang=" + std::to_string(t.Language) +
                  " indent=" + std::to_string(t.Indent) + " style=" + ToUtf8(SurroundStyleName(t.Style)) +
                  " ws=" + std::to_string(t.WordSelect) + " se=" + std::to_string(t.SelectEntity) + " cq=" +
                  std::to_string(t.CorrectQuotes) + " prefix=" + Visible(t.Prefix) + " postfix=" + Visible(t.Postfix));
  }
}

inline std::vector<std::string> Dump(const TEmbraceSnippetsStore& store) {
  std::vector<std::string> out;
  DumpTemplateNode(store.Root(), out);
  return out;
}

}  // namespace qor::test

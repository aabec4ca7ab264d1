// The template stores' trees as text lines, for comparing trees in tests.
#pragma once

#include <string>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"
#include "tests/support/TestSupport.h"
#include "tests/wizards/StoreTestSupport.h"
#include "wizards/templates/SurroundHandler.h"
#include "wizards/templates/Surrounds.h"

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

// The ground of the tests over a store file: a main loop, the defaults
// registered, a temporary folder, the questions recorded and answered
// silently, and no recently used templates shown before or after.
class TemplateStoreTest : public testing::Test {
 protected:
  TemplateStoreTest()
      : questions_([this](TDialogRequest& request) {
          shown_.push_back(request.text);
          return SilentAnswer(request);
        }) {
    InitSurrounds();
    ForgetReportedStoreFiles();
    SetSurroundMRUSize(0);
  }
  ~TemplateStoreTest() override { SetSurroundMRUSize(0); }

  String Folder() const { return dir_.PathU(); }

  TMainLoop loop_;
  TempDir dir_;
  std::vector<String> shown_;
  QuestionHandlerScope questions_;
};

}  // namespace qor::test

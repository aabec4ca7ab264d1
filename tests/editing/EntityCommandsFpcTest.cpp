// The entity and line commands on real Free Pascal units: a method
// implementation moved below its next sibling or above its previous one,
// and a method body commented out and back in, leave units that still
// compile with fpc -Mdelphi; the comment toggle done twice gives back the
// very same text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityMoving.h"
#include "editing/text/lines/LineCommands.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Units of fcl-base that compile alone against the installed units.
const char* const kUnits[] = {"avl_tree.pp", "maskutils.pp", "contnrs.pp"};

void CollectImpls(TCodeItem& item, std::vector<TCodeItem*>& out) {
  for (int i = 0; i < item.GetChildCount(); ++i) {
    TCodeItem* child = item.GetChild(i);
    if (child->Kind() == ckMethodImpl) out.push_back(child);
    CollectImpls(*child, out);
  }
}

class EntityCommandsFpcTest : public test::CommandTest {
 protected:
  // The unit's text; empty (with a failure) when it is not plain UTF-8.
  String ReadUnit(const std::string& name) {
    const std::string bytes = test::ReadBytes(test::FpcSourceDir() + "/packages/fcl-base/src/" + name);
    const String text = FromUtf8(bytes);
    EXPECT_EQ(ToUtf8(text), bytes) << name << " is not UTF-8";
    return text;
  }
  void ExpectCompiles(const std::string& name, const std::string& what) {
    const std::string path = dir_.File(name);
    test::WriteBytes(path, Text());
    std::string output;
    EXPECT_EQ(test::CompileWithFpc(dir_.Path(), path, {}, &output), 0) << name << " after " << what << "\n" << output;
  }
  // The method implementations of the fresh model, in the order of the text.
  std::vector<std::string> ImplNames() {
    std::vector<TCodeItem*> impls;
    CollectImpls(*model_, impls);
    std::vector<std::string> names;
    for (TCodeItem* impl : impls) names.push_back(ToUtf8(impl->Name()) + "@" + std::to_string(impl->LineNr()));
    return names;
  }
  // An implementation whose sibling in the direction is one too.
  TCodeItem* ImplWithSibling(bool next) {
    std::vector<TCodeItem*> impls;
    CollectImpls(*model_, impls);
    for (TCodeItem* impl : impls) {
      TCodeItem* sibling = next ? impl->GetNextSibling() : impl->GetPreviousSibling();
      if (sibling != nullptr && sibling->Kind() == ckMethodImpl) return impl;
    }
    return nullptr;
  }

  test::TempDir dir_;
};

TEST_F(EntityCommandsFpcTest, MovedMethodImplementationsStillCompile) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  if (!std::filesystem::exists(test::FpcSourceDir())) QOR_SKIP_MISSING() << "fpc-source-3.2.2 is not installed";
  for (const char* name : kUnits) {
    SCOPED_TRACE(name);
    const String original = ReadUnit(name);
    for (bool down : {true, false}) {
      Load(original);
      TCodeItem* impl = ImplWithSibling(down);
      ASSERT_NE(impl, nullptr);
      TCodeItem* sibling = down ? impl->GetNextSibling() : impl->GetPreviousSibling();
      const std::string moved = ToUtf8(impl->Name());
      const std::string other = ToUtf8(sibling->Name());
      const int lines = strings_.Count();
      Caret(impl->LineNr(), 0);
      if (down)
        MoveEntityDown(*editor_, impl);
      else
        MoveEntityUp(*editor_, impl);
      EXPECT_EQ(strings_.Count(), lines);  // the blank line went with it
      // A fresh parse finds the two in the other order.
      const String edited = strings_.Text();
      Load(edited);
      std::vector<TCodeItem*> impls;
      CollectImpls(*model_, impls);
      int movedAt = -1;
      int otherAt = -1;
      for (TCodeItem* item : impls) {
        if (ToUtf8(item->Name()) == moved && movedAt < 0) movedAt = item->LineNr();
        if (ToUtf8(item->Name()) == other && otherAt < 0) otherAt = item->LineNr();
      }
      EXPECT_EQ(down, movedAt > otherAt) << moved << " " << other;
      ExpectCompiles(name, down ? "MoveEntityDown " + moved : "MoveEntityUp " + moved);
    }
  }
}

TEST_F(EntityCommandsFpcTest, CommentingABodyOutAndInIsByteIdenticalAndCompiles) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  if (!std::filesystem::exists(test::FpcSourceDir())) QOR_SKIP_MISSING() << "fpc-source-3.2.2 is not installed";
  for (const char* name : kUnits) {
    SCOPED_TRACE(name);
    Load(ReadUnit(name));
    const std::string before = Text();
    // The first method body of several lines, each indented by two columns
    // or more, without tabs or comment lines.
    std::vector<TCodeItem*> impls;
    CollectImpls(*model_, impls);
    int first = -1;
    int last = -1;
    for (TCodeItem* impl : impls) {
      int begin = -1;
      for (int i = impl->LineNr(); i <= impl->GetLastLine(); ++i) {
        if (Trim(strings_.Get(i)) == u"begin") {
          begin = i;
          break;
        }
      }
      const int end = impl->GetLastLine();
      if (begin < 0 || end - begin < 3) continue;
      bool usable = true;
      for (int i = begin + 1; i < end && usable; ++i) {
        const String line = strings_.Get(i);
        usable = line.size() > 2 && line[0] == u' ' && line[1] == u' ' && line.find(u'\t') == String::npos &&
                 !TrimLeft(line).starts_with(u"//") && !IsBlankText(line);
      }
      if (!usable) continue;
      first = begin + 1;
      last = end - 1;
      break;
    }
    ASSERT_GE(first, 0);
    view_.Select(first, 0, last + 1, 0);
    ToggleCommentSelection(*editor_);
    for (int i = first; i <= last; ++i) EXPECT_TRUE(strings_.Get(i).starts_with(u"//")) << i;
    ExpectCompiles(name, "commenting lines " + std::to_string(first) + ".." + std::to_string(last));
    ToggleCommentSelection(*editor_);
    EXPECT_EQ(Text(), before);
    ExpectCompiles(name, "uncommenting");
  }
}

}  // namespace
}  // namespace qor

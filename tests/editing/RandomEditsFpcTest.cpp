// One random sequence of line edits on real Free Pascal units, applied by
// two module editors at once: one over the reference synchronizer on a host
// buffer (UTF-8, write-through), one over the string-list synchronizer.
// After every step the two texts are byte for byte the same, and both
// shifted models still place every item where a fresh parse of the edited
// text places it. The edits stay outside the items (blank lines between
// them), so the fresh parse has the same items.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/views/BufferSynchronizer.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr int kFiles = 8;
constexpr int kSteps = 30;

// Every item of the tree in pre-order as "kind name line last-line".
void Walk(const TCodeItem& item, std::vector<std::string>& out) {
  out.push_back(std::to_string(item.Kind()) + " " + ToUtf8(item.Name()) + " " + std::to_string(item.LineNr()) + " " +
                std::to_string(item.GetLastLine()));
  for (int i = 0; i < item.GetChildCount(); ++i) Walk(*item.GetChild(i), out);
}

std::vector<std::string> Positions(const TModuleItem& model) {
  std::vector<std::string> out;
  Walk(model, out);
  return out;
}

class RandomEditsFpcTest : public test::EditingTest {
 protected:
  // The blank lines no item but the module or a section holds.
  static std::vector<int> FreeBlankLines(TModuleItem& model, const TStrings& lines) {
    std::vector<int> free;
    for (int i = 0; i < lines.Count(); ++i) {
      if (!IsBlankText(lines.Get(i))) continue;
      TCodeItem* item = model.FindItemAtLine(i);
      if (item == nullptr || item->Kind() == ckModule || item->Kind() == ckModuleSection) free.push_back(i);
    }
    return free;
  }
};

TEST_F(RandomEditsFpcTest, BothSynchronizersAgreeAndTheShiftedModelsMatchAFreshParse) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources (fpc-source-3.2.2) are not installed";
  const std::filesystem::path folder = std::filesystem::path(root) / "packages/fcl-base/src";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".pp") files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  int used = 0;
  int shifts = 0;
  std::mt19937 random(24);
  for (const auto& path : files) {
    if (used == kFiles) break;
    const std::string original = test::ReadBytes(path.string());
    if (!test::SplitsAlikeEverywhere(original, 150000)) continue;
    TModuleItem& modelA = Parse(FromUtf8(original));
    if (modelA.ModuleType() != mtUnit) continue;
    TModuleItem& modelB = Parse(FromUtf8(original));
    TStringList stringsB;
    stringsB.SetText(FromUtf8(original));
    if (FreeBlankLines(modelA, stringsB).size() < 8) continue;
    ++used;
    SCOPED_TRACE(path.filename().string());

    const auto buffer = NewBuffer(path.string(), original);
    TBufferSynchronizer syncA(buffer);
    TStringsSynchronizer syncB(stringsB);
    TModuleEditor editorA(&modelA, &syncA);
    TModuleEditor editorB(&modelB, &syncB);
    stringsB.SetLineBreak(original.find("\r\n") != std::string::npos ? u"\r\n" : u"\n");
    const bool finalBreak = original.back() == '\n';

    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const std::vector<int> free = FreeBlankLines(modelA, stringsB);
      ASSERT_FALSE(free.empty());
      const int line = free[random() % free.size()];
      const bool nextFree = std::find(free.begin(), free.end(), line + 1) != free.end();
      const String tag = u"// edit " + FromUtf8(std::to_string(step));
      const int op = static_cast<int>(random() % 6);
      const int choice = static_cast<int>(random() % 4);
      const bool join = random() % 2 == 0;
      const auto apply = [&](TModuleEditor& editor, TEditSynchronizer& sync) {
        TEditTransaction transaction(editor);
        switch (op) {
          case 0: {  // lines inserted before a free blank line
            editor.Buffer().Clear();
            for (int i = 0; i <= choice % 3; ++i) editor.Buffer().Add(i == 1 ? String() : tag);
            editor.InsertBuffer(nullptr, line, false);
            break;
          }
          case 1:  // one or two free blank lines deleted
            editor.DeleteLines(nullptr, line, nextFree && choice % 2 == 1 ? 2 : 1);
            break;
          case 2:  // text into a free blank line, or a new last line
            if (choice == 0)
              sync.InsertText(editor.Lines()->Count() + choice, 0, tag);
            else
              sync.InsertText(line, choice - 1, tag);
            break;
          case 3:  // a range replacement on one line or over two
            if (nextFree)
              ReplaceTextRange(editor, nullptr, TTextRange{line, 1, line + 1, 1}, join, tag);
            else
              ReplaceTextRange(editor, nullptr, TTextRange{line, 1, line, 1 + choice}, join, tag);
            break;
          case 4:  // a range deletion over two blank lines
            DeleteTextRange(editor, nullptr, TTextRange{line, 1, nextFree ? line + 1 : line, 1 + choice}, false);
            break;
          default:  // a line replaced by two
            editor.Buffer().Clear();
            editor.Buffer().Add(tag);
            editor.Buffer().Add(String());
            editor.ReplaceLines(nullptr, line, false, 1);
            break;
        }
      };
      const int before = stringsB.Count();
      apply(editorA, syncA);
      apply(editorB, syncB);
      if (stringsB.Count() != before) ++shifts;

      String rendered = stringsB.Text();
      if (!finalBreak && !rendered.empty()) rendered.resize(rendered.size() - stringsB.LineBreak().size());
      ASSERT_EQ(buffer->Text(), ToUtf8(rendered));
      TModuleItem& fresh = Parse(FromUtf8(buffer->Text()));
      const std::vector<std::string> expected = Positions(fresh);
      ASSERT_EQ(Positions(modelA), expected);
      ASSERT_EQ(Positions(modelB), expected);
    }
    // Undo Last takes the buffer back over the last step only; the host's
    // own undo takes it back to the file's bytes.
    ASSERT_TRUE(syncA.CanUndoLastEdit());
    while (buffer->Undo()) {
    }
    EXPECT_EQ(buffer->Text(), original);
  }
  EXPECT_EQ(used, kFiles) << "usable units in " << folder.string();
  EXPECT_GT(shifts, kFiles * kSteps / 3);
}

}  // namespace
}  // namespace qor

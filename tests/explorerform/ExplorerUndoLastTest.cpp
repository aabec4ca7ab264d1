// The explorer's "Undo Last": enabled exactly while the link's synchronizer
// can take back its last transaction; running it gives the buffer's bytes
// back and leaves nothing to undo.
#include <string>

#include <gtest/gtest.h>

#include "editing/views/EditorInterfaces.h"
#include "host/core/EditBuffer.h"
#include "platform/rtl/classes/Classes.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {
namespace {

class ExplorerUndoLastTest : public ExplorerFormFixture {};

TEST_F(ExplorerUndoLastTest, UndoLastTakesBackTheLastTransactionOnce) {
  Show(pascal_);
  TCustomAction& undo = Action("UndoLastAction");
  undo.Update();
  EXPECT_FALSE(undo.Enabled());

  const auto buffer = std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(pascal_));
  ASSERT_TRUE(buffer);
  TEditSynchronizer* synchronizer = Form().EditSynchronizer();
  ASSERT_NE(synchronizer, nullptr);
  synchronizer->BeginUpdate(false, false);
  TStringList added;
  added.Add(u"    procedure Added;");
  synchronizer->InsertLines(8, added);
  synchronizer->EndUpdate();
  ASSERT_NE(buffer->Text(), kShapesUnit);
  EXPECT_NE(buffer->Text().find("    procedure Paint;\n    procedure Added;\n"), std::string::npos) << buffer->Text();

  undo.Update();
  EXPECT_TRUE(undo.Enabled());
  EXPECT_TRUE(undo.Execute());
  EXPECT_EQ(buffer->Text(), kShapesUnit);
  undo.Update();
  EXPECT_FALSE(undo.Enabled());
}

}  // namespace
}  // namespace qor::test

// The source indexer's two registrations and their null objects, and the
// IDE's answers to the indexer: file texts from the open buffer or the disk,
// the settings key, the identifier at the caret, and positioning a file
// whose top line never goes before the first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/stores/SettingsKey.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/indexer/IdeIndexerServices.h"
#include "ide/indexer/SourceIndexerServices.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/ide/IdeHostFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// Checks the two global registrations, services and interface, and the hosted services that answer
// from the IDE. The registration tests swap shared pointers through the setters and read them back
// through the accessors, which supply a null object when nothing is registered. Because that state
// outlives a test, the first fixture clears it on destruction. The later tests call a services
// object directly, without registering it, against buffers and files the host fixture opens or
// writes.
class SourceIndexerRegistrationTest : public testing::Test {
 protected:
  ~SourceIndexerRegistrationTest() override { FinalizeSourceIndexer(); }
  TempDir dir_;
};

// Stands in for a real indexer: it answers IsNull with false and logs each request as text, so one
// vector shows which method ran, with what argument and in what order.
class RecordingIndexer final : public ISourceIndexerInterface {
 public:
  bool IsNull() override { return false; }
  void GotoMatch(bool next) override { calls.push_back(next ? u"next" : u"previous"); }
  void FindWordInFile() override { calls.push_back(u"word"); }
  void Search(const String& text) override { calls.push_back(u"search " + text); }
  void SearchInFile(const String& text) override { calls.push_back(u"in file " + text); }
  void ShowIndexer(bool word) override { calls.push_back(word ? u"show word" : u"show"); }
  std::vector<String> calls;
};

TEST_F(SourceIndexerRegistrationTest, TheNullServicesReadTheDiskUntilAHostRegistersAndAgainAfterIt) {
  // Holding this pointer to the end keeps the first null object alive, so the later inequality
  // cannot be upset by a new object reusing its address.
  const std::shared_ptr<ISourceIndexerServices> first = SourceIndexerServices();
  EXPECT_EQ(first, SourceIndexerServices()) << "made once and kept registered";
  EXPECT_FALSE(first->IsHosted());
  EXPECT_EQ(first->GetHostKind(), kIndexerHostNone);
  WriteBytes(dir_.File("Unit1.pas"), "unit Unit1;\r\ninterface\r\n");
  const String file = FromUtf8(dir_.File("Unit1.pas"));
  EXPECT_TRUE(first->FileAvailable(file));
  EXPECT_FALSE(first->FileAvailable(file + u".missing"));
  String text;
  first->GetFileText(file, text);
  EXPECT_EQ(text, u"unit Unit1;\r\ninterface\r\n");
  // A missing file raises instead of yielding an empty text.
  EXPECT_THROW(first->GetFileText(file + u".missing", text), Exception);
  // The non-empty start value proves that the call really overwrites the key with nothing.
  String key = u"x";
  first->GetSettingsKey(key);
  EXPECT_EQ(key, u"");

  SetSourceIndexerServices(std::make_shared<TIDEIndexerServices>());
  EXPECT_EQ(SourceIndexerServices()->GetHostKind(), kIndexerHostIDE);
  // The host window goes: a fresh null object comes with the next access.
  SetSourceIndexerServices(nullptr);
  const std::shared_ptr<ISourceIndexerServices> fresh = SourceIndexerServices();
  EXPECT_NE(fresh, first);
  EXPECT_EQ(fresh->GetHostKind(), kIndexerHostNone);
}

TEST_F(SourceIndexerRegistrationTest, TheNullInterfaceIsNullUntilTheIndexerRegisters) {
  EXPECT_TRUE(SourceIndexerInterface()->IsNull());
  auto indexer = std::make_shared<RecordingIndexer>();
  SetSourceIndexerInterface(indexer);
  EXPECT_FALSE(SourceIndexerInterface()->IsNull());
  SourceIndexerInterface()->SearchInFile(u"Button1");
  // Comparing the whole vector also proves that no other request reached the indexer.
  EXPECT_EQ(indexer->calls, (std::vector<String>{u"in file Button1"}));
  // The fixture's destructor calls this again, so finalizing twice has to work.
  FinalizeSourceIndexer();
  EXPECT_TRUE(SourceIndexerInterface()->IsNull());
}

TEST(IndexerTopLineTest, NeverBeforeTheFirstLine) {
  // The top line is the line less three, held at zero: 40 gives 37, 4 gives 1, and 2 would give -1
  // but gives 0.
  for (const auto& [line, top] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {40, 37}}) {
    EXPECT_EQ(IndexerTopLine(line), top) << line;
  }
}

TEST(IndexerIdentifierTest, LettersDigitsAndUnderscores) {
  // A digit may follow but not lead, an empty text is refused, and letters beyond ASCII count.
  for (const auto& [text, valid] : std::vector<std::pair<String, bool>>{
           {u"Button1", true}, {u"_x", true}, {u"1abc", false}, {u"", false}, {u"a b", false}, {u"Größe", true}}) {
    EXPECT_EQ(IsIndexerIdentifier(text), valid) << ToUtf8(text);
  }
}

class IdeIndexerServicesTest : public IdeHostFixture {
 protected:
  TIDEIndexerServices services_;
};

TEST_F(IdeIndexerServicesTest, TextsComeFromTheOpenBufferAndTheDisk) {
  const auto buffer = Open("Open.pas", "unit Open;\n");
  const String closed = Write("Closed.pas", "unit Closed;\n");
  ASSERT_TRUE(buffer);
  buffer->TopView()->SetCursorPos(TOTAEditPos{1, 1});
  {
    // The insertion is never saved, so buffer and disk differ from here on; the block releases the
    // writer before the text is read.
    const auto writer = buffer->CreateUndoableWriter();
    writer->CopyTo(0);
    writer->Insert("{ changed }");
  }
  String text;
  services_.GetFileText(buffer->GetFileName(), text);
  EXPECT_EQ(text, u"{ changed }unit Open;\n") << "the buffer, not the file";
  // The same variable is reused, so the call must replace the earlier text, not append to it.
  services_.GetFileText(closed, text);
  EXPECT_EQ(text, u"unit Closed;\n");
  EXPECT_TRUE(services_.FileAvailable(closed));
  EXPECT_FALSE(services_.FileAvailable(closed + u"x"));
  String top;
  services_.GetTopFileName(top);
  EXPECT_EQ(top, buffer->GetFileName());
}

TEST_F(IdeIndexerServicesTest, TheIdentifierAtTheCaretOrNothing) {
  // The number at column 16 is no identifier.
  const auto buffer = Open("Ident.pas", "x := Button1 + 1;\n");
  ASSERT_TRUE(buffer);
  // Column 8 is the third character of Button1, which spans columns 6 to 12, so the word is
  // gathered in both directions from the caret.
  for (const auto& [column, identifier] : std::vector<std::pair<int, String>>{{8, u"Button1"}, {1, u"x"}, {16, u""}}) {
    buffer->TopView()->SetCursorPos(TOTAEditPos{column, 1});
    // A marker no case expects, so column 16 passes only if the call clears the string.
    String found = u"?";
    services_.GetIdentifierAtCursor(found);
    EXPECT_EQ(found, identifier) << column;
  }
}

TEST_F(IdeIndexerServicesTest, TheSettingsKeyIsBelowTheProductsKey) {
  String key;
  services_.GetSettingsKey(key);
  EXPECT_EQ(key, SettingsBaseKey(kSettingsVersion) + u"\\SourceIndexer\\" + TToolsAPIUtils::GetIDEKey());
}

TEST_F(IdeIndexerServicesTest, GotoFilePosOpensTheFileAndPlacesTheCaret) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line" + std::to_string(i) + "\n";
  const String file = Write("Long.pas", text);
  for (const auto& [line, column] : std::vector<std::pair<int, int>>{{0, 2}, {1, 0}, {40, 3}}) {
    services_.GotoFilePos(file, line, column);
    const auto view = ToolsAPIUtils().GetTopEditView();
    ASSERT_TRUE(view);
    EXPECT_EQ(ToolsAPIUtils().GetTopBufferFileName(), file);
    EXPECT_EQ(view->GetCursorPos().Line, line + 1);
    EXPECT_EQ(view->GetCursorPos().Col, column + 1);
    EXPECT_LE(view->GetTopPos().Line, line + 1);
    EXPECT_GE(view->GetTopPos().Line, 1);
  }
}

}  // namespace
}  // namespace qor::test

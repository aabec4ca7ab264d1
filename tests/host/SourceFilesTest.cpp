// The files behind the edit buffers: the encodings a file is read and saved
// in (checked against iconv), files changed on disk by another program
// before a save, and files the user may not write.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/shell/IdeDriver.h"
#include "host/text/SourceEncoding.h"
#include "platform/rtl/system/Exceptions.h"
#include "tests/host/HostFixture.h"

namespace qor::host::test {
namespace {

using qor::test::ReadBytes;

// Text with characters beyond ASCII that Windows-1252 holds (é, ß, €, the
// curly quote) and a CR LF break.
const std::string kSample =
    "Gr\xC3\xB6\xC3\x9F"
    "e := 'caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C';\r\nend.\r\n";

// utf8 converted by iconv; "" when iconv is missing or refuses.
std::string Iconv(const std::string& to, const std::string& utf8) {
  const std::string iconv = qor::test::FindProgram("iconv");
  // The empty result is how the encoding test learns that iconv is missing; it then skips instead
  // of failing.
  if (iconv.empty()) return std::string();
  std::string out;
  // iconv can write part of its output before it stops at a character it can't convert, so on a
  // non-zero exit whatever is in out is dropped.
  if (qor::test::RunProgram({iconv, "-f", "UTF-8", "-t", to}, &out, utf8) != 0) return std::string();
  return out;
}

class SourceFilesTest : public THostFixture {};

// Each case takes one buffer through four steps: open, save untouched, type one character and
// save, save under another name. After each save the bytes on disk are compared with bytes encoded
// here, independently of the host.
TEST_F(SourceFilesTest, EachEncodingReadIsShownAsTextAndSavedBackByteForByte) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    std::string (*encode)(const std::string& utf8);
    TFileEncoding encoding;
  };
  const Case cases[] = {
      {"UTF-8", [](const std::string& t) { return t; }, TFileEncoding::Utf8},
      {"UTF-8 with a mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }, TFileEncoding::Utf8Bom},
      {"Windows-1252", [](const std::string& t) { return Iconv("WINDOWS-1252", t); }, TFileEncoding::Ansi},
      {"UTF-16LE with a mark", [](const std::string& t) { return "\xFF\xFE" + Iconv("UTF-16LE", t); },
       TFileEncoding::Utf16LE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = c.encode(kSample);
    // The x is put in before encoding, not in front of the finished bytes: a mark must stay first
    // in the file, and in UTF-16LE the x takes two bytes.
    const std::string typed = c.encode("x" + kSample);
    // When iconv gives nothing, the Windows-1252 case is left with 0 bytes and the UTF-16LE case
    // with the 2 bytes of its mark. The limit of 3 catches both, and the sample is far longer than
    // that in every encoding.
    if (file.size() <= 3 || typed.size() <= 3) QOR_SKIP_MISSING() << "iconv is not installed";
    const auto buffer = OpenBuffer("unit.pas", file);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->Text(), kSample) << "the add-in reads the text, never the file's bytes";
    EXPECT_EQ(buffer->Encoding(), c.encoding);
    // Two CR LF breaks make three lines, as the empty row after the last break counts.
    EXPECT_EQ(buffer->GetLinesInBuffer(), 3);
    TIdeDriver ide(host);
    ASSERT_TRUE(ide.Save());
    EXPECT_EQ(ReadBytes(Path("unit.pas")), file) << "saved unchanged";
    ASSERT_TRUE(ide.MoveCaret(1, 1));
    ASSERT_TRUE(ide.Type(u"x"));
    ASSERT_TRUE(ide.Save());
    EXPECT_EQ(ReadBytes(Path("unit.pas")), typed) << "one typed character shifts nothing else";
    ASSERT_TRUE(host->SaveModuleAs(buffer->Module(), u"copy.pas"));
    EXPECT_EQ(ReadBytes(Path("copy.pas")), typed) << "save as keeps the encoding";
    // The next case opens unit.pas again with other bytes, so this case's module has to be gone by
    // then.
    ASSERT_TRUE(host->CloseModule(buffer->Module(), true));
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(SourceFilesTest, EveryByteOfAWindows1252FileComesBack) {
  std::string file;
  // The counter is an int because an 8-bit one would wrap before reaching 256 and never end the
  // loop. The range holds a lone LF and a lone CR, which the save must not turn into CR LF, and
  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves unassigned but which must still
  // come back.
  for (int b = 1; b < 256; ++b) file += static_cast<char>(b);
  file += "\xE9";  // not valid UTF-8 however it ends
  const auto buffer = OpenBuffer("all.pas", file);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->Encoding(), TFileEncoding::Ansi);
  EXPECT_EQ(FromUtf8(buffer->Text()), FromAnsi(file));
  TIdeDriver ide(host);
  ASSERT_TRUE(ide.Save());
  EXPECT_EQ(ReadBytes(Path("all.pas")), file);
}

TEST_F(SourceFilesTest, EncodingsNoBufferCouldGiveBackAreRefusedAtOpenNamingFileAndEncoding) {
  struct Case {
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {std::string("\xFE\xFF\0u", 4), "its encoding, UTF-16BE, is not supported"},
      {std::string("\xFF\xFE\0\0u\0\0\0", 8), "its encoding, UTF-32LE, is not supported"},
      {std::string("\0\0\xFE\xFF\0\0\0u", 8), "its encoding, UTF-32BE, is not supported"},
      {std::string("\xFF\xFE"
                   "u\0n",
                   5),
       "its UTF-16LE text ends with half a character"},
      {std::string("\xFF\xFE"
                   "u\0\r\0\n\0\x00\xD8",
                   10),
       "its UTF-16LE text holds half a surrogate pair on line 2"},
  };
  TRecordingNotifier notifier;
  // The notifier lives on the stack, so the shared pointer gets a deleter that does nothing. It
  // must be removed from the host before this function returns, or the host would keep a pointer
  // to a dead object.
  const int index = host->IdeNotifiers().Add(std::shared_ptr<IOTAIDENotifier>(&notifier, [](IOTAIDENotifier*) {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const String path = Write("u.pas", c.bytes);
    try {
      host->OpenFile(u"u.pas");
      ADD_FAILURE() << "opened";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message(), u"Cannot open file \"" + path + u"\": " + FromUtf8(c.why));
    }
    // A refused open leaves no module behind, which also gives the next case a clean start.
    EXPECT_TRUE(host->Modules().empty());
  }
  EXPECT_TRUE(notifier.calls.empty()) << "refused before anyone is told of the opening";
  host->IdeNotifiers().Remove(index);
}

TEST_F(SourceFilesTest, ACharacterWindows1252LacksRefusesTheSaveAndKeepsTheFile) {
  // The E9 is followed by CR, which can't continue a UTF-8 sequence, so the file is not valid
  // UTF-8.
  const std::string file = "caf\xE9\r\n\r\n";
  const auto buffer = OpenBuffer("a.pas", file);
  ASSERT_TRUE(buffer);
  TIdeDriver ide(host);
  ASSERT_TRUE(ide.MoveCaret(2, 1));
  ASSERT_TRUE(ide.Type(u"\u0394"));  // Greek capital delta
  EXPECT_FALSE(ide.Save());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot save file \"" + ToUtf8(buffer->FileName()) +
                           "\": line 2 holds a character that Windows-1252 has no byte for");
  EXPECT_EQ(ReadBytes(Path("a.pas")), file);
  // The typed text exists only in the buffer now, so a failed save must not mark it as saved.
  EXPECT_TRUE(buffer->GetModified());
}

// ---- changed on disk ----------------------------------------------------------------

TEST_F(SourceFilesTest, SavingOverAFileAnotherProgramChangedAsksAndTheAnswerDecides) {
  struct Case {
    const char* name;
    bool sameSize;  // the other program wrote as many bytes: only the time tells
    std::optional<TPromptAnswer> answer;
    bool overwritten;
  };
  const Case cases[] = {
      {"Yes", false, TPromptAnswer::Yes, true},           {"No", false, TPromptAnswer::No, false},
      {"Cancel", false, TPromptAnswer::Cancel, false},    {"nobody answers", false, std::nullopt, false},
      {"Yes, same size", true, TPromptAnswer::Yes, true}, {"No, same size", true, TPromptAnswer::No, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto buffer = OpenBuffer("a.pas", "one\n");
    ASSERT_TRUE(buffer);
    TIdeDriver ide(host);
    ASSERT_TRUE(ide.Type(u"x"));
    // "two\n" has the 4 bytes of "one\n", while "changed\n" has 8.
    const std::string other = c.sameSize ? "two\n" : "changed\n";
    qor::test::WriteBytes(Path("a.pas"), other);
    if (c.sameSize) {
      // Another second on the clock, whatever the file system's resolution.
      struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
      // The access time is left alone and the modification time goes years into the past. The
      // question is still expected, so a time that merely differs has to count as a change, not
      // just a newer one.
      ASSERT_EQ(::utimensat(AT_FDCWD, Path("a.pas").c_str(), times, 0), 0);
    }
    std::vector<String> asked;
    if (c.answer) {
      host->SetPromptHandler([&](const String& question) {
        asked.push_back(question);
        return *c.answer;
      });
    }
    // The host's list of questions grows across the cases, so each case counts from where it
    // stood. A question is listed even when no handler is there to answer it.
    const std::size_t questions = host->Questions().size();
    // Called on the host directly, because the result tells a declined save from one that went
    // through.
    EXPECT_EQ(host->Save(buffer->Module()), c.overwritten ? THost::TSaveResult::Saved : THost::TSaveResult::Declined);
    ASSERT_EQ(host->Questions().size(), questions + 1);
    EXPECT_EQ(host->Questions().back(),
              u"a.pas has been changed on disk since it was read. Overwrite it with the text in the editor?");
    EXPECT_EQ(ReadBytes(Path("a.pas")), c.overwritten ? "xone\n" : other);
    EXPECT_EQ(buffer->GetModified(), !c.overwritten);
    if (c.overwritten) {
      // Written by the host itself: the next save asks nothing.
      ASSERT_TRUE(ide.Type(u"y"));
      EXPECT_TRUE(ide.Save());
      EXPECT_EQ(host->Questions().size(), questions + 1);
      // The caret stayed behind the x, so the y lands between it and "one".
      EXPECT_EQ(ReadBytes(Path("a.pas")), "xyone\n");
    }
    // The handler refers to locals of this pass and must not outlive it. Clearing it also makes
    // the "nobody answers" case real, as the Cancel handler would otherwise still be set.
    host->SetPromptHandler(nullptr);
    ASSERT_TRUE(host->CloseModule(buffer->Module(), true));
  }
}

TEST_F(SourceFilesTest, AFileNobodyChangedIsSavedWithoutAQuestion) {
  const auto buffer = OpenBuffer("a.pas", "one\n");
  ASSERT_TRUE(buffer);
  TIdeDriver ide(host);
  // From the second round on, the file on disk is the host's own last write, so the state the host
  // compares with has to move on with each save.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(ide.Type(u"x"));
    EXPECT_EQ(host->Save(buffer->Module()), THost::TSaveResult::Saved);
  }
  ASSERT_TRUE(host->ReloadFile(u"a.pas"));
  EXPECT_EQ(host->Save(buffer->Module()), THost::TSaveResult::Saved);
  EXPECT_TRUE(host->Questions().empty());
  EXPECT_EQ(ReadBytes(Path("a.pas")), "xxxone\n");
}

TEST_F(SourceFilesTest, ASaveRemovesTheTemporaryAKilledSaveLeftBehind) {
  // What a save killed before its rename leaves: a temporary named after the
  // file, which nobody holds any more.
  Write(".a.pas.tmp00000000deadbeef", std::string(1 << 16, 'x'));
  // This leftover has the same form but belongs to other.pas, so a cleanup that matched every
  // temporary in the folder would be caught.
  Write(".other.pas.tmp00000000deadbeef", "x");
  const auto buffer = OpenBuffer("a.pas", "one\n");
  ASSERT_TRUE(buffer);
  TIdeDriver ide(host);
  ASSERT_TRUE(ide.Type(u"x"));
  ASSERT_TRUE(ide.Save());
  EXPECT_FALSE(std::filesystem::exists(Path(".a.pas.tmp00000000deadbeef")));
  EXPECT_TRUE(std::filesystem::exists(Path(".other.pas.tmp00000000deadbeef"))) << "another file's";
  EXPECT_EQ(ReadBytes(Path("a.pas")), "xone\n");
}

// ---- read only -------------------------------------------------------------------------

TEST_F(SourceFilesTest, AFileWithoutAWriteBitOpensReadOnlyAndIsNeverWrittenEvenBySuperuser) {
  Write("ro.pas", "unit ro;\n");
  ASSERT_EQ(::chmod(Path("ro.pas").c_str(), 0444), 0);
  const auto module = host->OpenFile(u"ro.pas");
  ASSERT_TRUE(module);
  const auto buffer = module->SourceBuffer();
  const std::shared_ptr<IOTAEditBuffer> seen = buffer;  // as the add-in sees it
  EXPECT_TRUE(seen->IsReadOnly());
  TIdeDriver ide(host);
  EXPECT_FALSE(ide.Type(u"x"));
  EXPECT_THROW(seen->CreateUndoableWriter(), EInvalidOperation);
  EXPECT_FALSE(ide.Save());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot save file \"" + ToUtf8(buffer->FileName()) + "\": it is read only");
  // The add-in's confirmation makes the buffer writable; the file stays as it was.
  seen->SetIsReadOnly(false);
  ASSERT_TRUE(ide.Type(u"x"));
  // The buffer now accepts text, but the file's mode still has no write bit. Replacing a file by
  // rename needs only a writable folder, and a superuser passes mode checks anyway, so the refusal
  // can't be left to the system call alone.
  EXPECT_FALSE(ide.Save());
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("Permission denied"), std::string::npos) << errors[1];
  ::chmod(Path("ro.pas").c_str(), 0644);
  EXPECT_EQ(ReadBytes(Path("ro.pas")), "unit ro;\n");
}

TEST_F(SourceFilesTest, AFileOutsideTheFolderIsReadOnlyUntilSavedIntoIt) {
  qor::test::TempDir elsewhere;
  qor::test::WriteBytes(elsewhere.File("b.pas"), "unit b;\n");
  ASSERT_TRUE(host->AllowReading(elsewhere.PathU()));
  ASSERT_TRUE(host->OpenFile(elsewhere.FileU("b.pas")));
  TIdeDriver ide(host);
  EXPECT_TRUE(ide.Buffer()->IsReadOnly());
  // The refused x must leave no trace: the file saved further down holds exactly one.
  EXPECT_FALSE(ide.Type(u"x"));
  // The relative name lands in the host's own folder, and from here on the buffer belongs to that
  // copy, so later saves leave the outside file as it was.
  ASSERT_TRUE(host->SaveModuleAs(ide.Buffer()->Module(), u"b.pas"));
  EXPECT_FALSE(ide.Buffer()->IsReadOnly());
  ASSERT_TRUE(ide.Type(u"x"));
  ASSERT_TRUE(ide.Save());
  EXPECT_EQ(ReadBytes(Path("b.pas")), "xunit b;\n");
  EXPECT_EQ(ReadBytes(elsewhere.File("b.pas")), "unit b;\n");
  // A writable file of the folder opens writable.
  Write("c.pas", "unit c;\n");
  ASSERT_TRUE(host->OpenFile(u"c.pas"));
  EXPECT_FALSE(ide.Buffer()->IsReadOnly());
}

}  // namespace
}  // namespace qor::host::test

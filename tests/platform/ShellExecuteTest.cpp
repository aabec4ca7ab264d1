// Starting a program and waiting for it: the real start checked against the
// system's shell, the command-line words, and the replaceable handler.
#include "platform/os/ShellExecute.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Quotes group blanks into a word and are dropped, even in the middle of a word, so a"b c"d gives
// ab cd. A backslash escapes a quote but is otherwise kept, as paths need. Empty quotes give an
// empty word, and an open quote runs to the end of the line.
TEST(ShellExecuteTest, CommandLinesSplitIntoWordsAtBlanksOutsideQuotes) {
  const std::vector<std::pair<const char16_t*, std::vector<String>>> cases = {
      {u"", {}},
      {u"  a  b\tc ", {u"a", u"b", u"c"}},
      {u"\"C:\\My Files\\a.dll\" \"t.pas\" -pascal", {u"C:\\My Files\\a.dll", u"t.pas", u"-pascal"}},
      {u"\"\"", {u""}},
      {u"say\\\"hi\\\" x", {u"say\"hi\"", u"x"}},
      {u"a\"b c\"d", {u"ab cd"}},
      {u"\"open", {u"open"}},
  };
  for (const auto& [line, words] : cases) {
    SCOPED_TRACE(ToUtf8(line));
    EXPECT_EQ(SplitCommandLine(line), words);
  }
}

TEST(ShellExecuteTest, TheProgramRunsInItsFolderWithItsWordsAndItsExitCodeIsRead) {
  qor::test::TempDir dir;
  TShellExecuteRequest request;
  request.File = u"/bin/sh";
  // The shell takes _ as $0, so "$@" holds the three words after it, and printf writes each on its
  // own line. The relative out.txt lands in the temporary folder only if Directory was applied.
  // $HOME;x must arrive literally, as no shell may interpret the parameters on the way.
  request.Parameters = uR"(-c "printf '%s\n' \"$@\" > out.txt; exit 3" _ "a b" c\"d $HOME;x)";
  request.Directory = dir.PathU();
  const TShellExecuteResult result = RunProgramAndWait(request, 60000);
  EXPECT_EQ(result.Outcome, TShellExecuteOutcome::Finished);
  EXPECT_EQ(result.ExitCode, 3);
  EXPECT_EQ(qor::test::ReadBytes(dir.File("out.txt")), "a b\nc\"d\n$HOME;x\n") << "no word is interpreted";
}

TEST(ShellExecuteTest, MissingProgramsKilledProgramsAndTimeouts) {
  TShellExecuteRequest missing;
  missing.File = u"/nonexistent/program";
  EXPECT_EQ(RunProgramAndWait(missing, 1000).Outcome, TShellExecuteOutcome::NotStarted);
  missing.File = u"no-such-program-anywhere";
  EXPECT_EQ(RunProgramAndWait(missing, 1000).Outcome, TShellExecuteOutcome::NotStarted);
  EXPECT_EQ(RunProgramAndWait({}, 1000).Outcome, TShellExecuteOutcome::NotStarted);

  // The shell kills itself with signal 9, since $$ is its own process id. Death by a signal counts
  // as finished, with 128 plus the signal number, here 137.
  TShellExecuteRequest killed{u"/bin/sh", u"-c \"kill -9 $$\"", u"", true};
  const TShellExecuteResult result = RunProgramAndWait(killed, 60000);
  EXPECT_EQ(result.Outcome, TShellExecuteOutcome::Finished);
  EXPECT_EQ(result.ExitCode, 128 + 9);

  // With a timeout of 0 the call returns while sleep still has two seconds to go. A bare program
  // name is enough to start it.
  TShellExecuteRequest slow{u"sleep", u"2", u"", true};
  EXPECT_EQ(RunProgramAndWait(slow, 0).Outcome, TShellExecuteOutcome::StillRunning);
}

TEST(ShellExecuteTest, AnInstalledHandlerIsUsedInsteadOfRunningAnything) {
  std::vector<String> seen;
  // The exchange hands back the handler that was installed before; an empty one means there was
  // none.
  const TShellExecuteHandler previous =
      ExchangeShellExecuteHandler([&](const TShellExecuteRequest& request, int timeoutMs) {
        seen.push_back(request.File + u" " + request.Parameters + u" " + IntToStr(timeoutMs));
        return TShellExecuteResult{TShellExecuteOutcome::Finished, 7};
      });
  EXPECT_FALSE(previous);
  const TShellExecuteResult result = ShellExecuteWait({u"/nonexistent/importer", u"\"x y\"", u"", true}, 60000);
  EXPECT_EQ(result.Outcome, TShellExecuteOutcome::Finished);
  EXPECT_EQ(result.ExitCode, 7);
  EXPECT_EQ(seen, std::vector<String>{u"/nonexistent/importer \"x y\" 60000"});
  // Passing nullptr takes the handler out and returns it. That must happen before the test ends,
  // because the lambda refers to the local seen. The next call then attempts a real start, which
  // fails, and seen stays at one entry.
  EXPECT_TRUE(ExchangeShellExecuteHandler(nullptr));
  EXPECT_EQ(ShellExecuteWait({u"/nonexistent/importer", u"", u"", true}, 10).Outcome, TShellExecuteOutcome::NotStarted);
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace qor

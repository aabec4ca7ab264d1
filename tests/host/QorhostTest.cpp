// The qorhost program, run as a user runs it: scripts over real Free Pascal
// units, the files it writes, its exit status and messages, and the test
// add-in's key binding reached through the script's key presses.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace qor::host::test {
namespace {

using namespace qor::test;

// Writes step scripts into a temporary folder, starts qorhost on them as a separate process and
// compares its exit status, its two output streams and the files left behind. Each run begins with
// a fresh process, so what passes from one run to the next is in the files alone. Status 0 means
// the steps all succeeded, 1 that a step failed, and 2 that the script could not be run or its
// output could not be written. Expected texts are built from the same temporary paths the scripts
// use.
const std::string kQorhost = QOR_QORHOST_PATH;
const std::string kAddin = QOR_TEST_ADDIN_PATH;

class QorhostTest : public ::testing::Test {
 protected:
  // Options go before the script's path. Passing options replaces the default, so a test that
  // wants the add-in gives --addin and its path in place of --no-addin. The script file is
  // overwritten by each call, so a test may run several scripts in turn, and their messages all
  // name the same path.
  ProgramResult Run(const std::string& script, std::vector<std::string> options = {"--no-addin"}) {
    WriteBytes(scriptPath_, script);
    std::vector<std::string> argv{kQorhost};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(scriptPath_);
    return RunProgramCaptured(argv);
  }
  // The files below the folder, as relative names.
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    // Folders are listed as well as files, so a stray empty folder would fail a comparison too.
    // The iteration order is unspecified, hence the sort below.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  HomeScope home_;
  // Scripts live apart from the working folder, so steps.txt does not turn up when a test lists
  // what a run left in work_.
  TempDir scripts_;
  TempDir work_;
  // Members are initialised in the order they are declared, so scripts_ has to stay above this
  // line.
  std::string scriptPath_ = scripts_.File("steps.txt");
};

// The byte offset where a 1-based row starts.
std::size_t RowStart(const std::string& text, int row) {
  std::size_t pos = 0;
  // For "ab\ncd\nef" and row 3, pos goes from 0 to 3 to 6. The row must exist: past the last line
  // feed, find gives npos, and npos + 1 wraps to 0.
  for (int r = 1; r < row; ++r) pos = text.find('\n', pos) + 1;
  return pos;
}

TEST_F(QorhostTest, AScriptOverAFreePascalUnitSavesTheOriginalPlusTheTypedLineByteForByte) {
  const std::string fpc = FpcSourceDir();
  if (fpc.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources (fpc-source) are not installed";
  // LF and CR LF line breaks, tabs: the typed line must take the file's own break.
  struct Case {
    std::string unit;
    int row;
  };
  // fgl.pp: LF breaks; sysutils.pp: UTF-8 beyond ASCII; regtestframework.pp: CR LF breaks.
  for (const Case& c : {Case{"rtl/objpas/fgl.pp", 3}, Case{"rtl/unix/sysutils.pp", 20},
                        Case{"packages/fcl-registry/tests/regtestframework.pp", 1}}) {
    SCOPED_TRACE(c.unit);
    const std::string source = fpc + "/" + c.unit;
    const std::string original = ReadBytes(source);
    ASSERT_FALSE(original.empty());
    TempDir out;
    const ProgramResult result =
        Run("# a real unit, one typed line\n"
            "folder " +
            out.Path() +
            "\n"
            "open " +
            source +
            "\n"
            "saveas unit.pas\n"
            "caret " +
            std::to_string(c.row) +
            " 1\n"
            "edit { typed by qorhost: \\s\\\\ }\\n\n"
            "print caret\n"
            "save\n"
            "print buffer\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The first line break decides: the first CR LF must end at the file's first LF. A file that
    // starts with lone LFs and has a CR LF further down counts as LF.
    const bool crlf = original.find("\r\n") != std::string::npos && original.find("\r\n") + 1 == original.find('\n');
    std::string expected = original;
    expected.insert(RowStart(original, c.row), std::string("{ typed by qorhost:  \\ }") + (crlf ? "\r\n" : "\n"));
    EXPECT_EQ(ReadBytes(out.File("unit.pas")), expected);
    // The typed text ends in a line break, so the caret lands at the start of the next row: typed
    // at row 3, it prints "4 1".
    EXPECT_EQ(result.out, std::to_string(c.row + 1) + " 1\n" + expected);
    // Nothing else was written, and the original is untouched.
    EXPECT_EQ(FilesIn(out.Path()), std::vector<std::string>{"unit.pas"});
    EXPECT_EQ(ReadBytes(source), original);
  }
}

TEST_F(QorhostTest, AFailingStepExitsNonZeroNamingTheStepAndItsLine) {
  // Four lines with a break after the last one, which the IDE counts as five rows, the fifth
  // empty. That is the 5 in the message about row 9.
  WriteBytes(work_.File("a.pas"), "unit a;\ninterface\nimplementation\nend.\n");
  struct Case {
    std::string script;
    std::string message;  // after "qorhost: SCRIPT "
  };
  const std::string folder = "folder " + work_.Path() + "\n";
  // Messages quote a step without its indentation or line break. Dialog steps belong to the
  // nearest IDE step above them, and the first one left over is the one named. Row 1, "unit a;",
  // ends at column 8, so 8 + 32768 = 32776 is the last column allowed and 32777 is refused. A day
  // is 24 * 60 * 60 * 1000 = 86400000 ms; 2147483648 no longer fits a 32-bit int and gets the
  // message for something that is no number.
  const Case cases[] = {
      {folder + "open a.pas\n\nopen missing.pas\nsave\n",
       "line 4: open missing.pas: the file cannot be opened (it is missing, or opening was cancelled)"},
      {folder + "open a.pas\ncaret 9 1\n", "line 3: caret 9 1: the file has 5 lines"},
      {folder + "open a.pas\nsaveas ../escaped.pas\n",
       "line 3: saveas ../escaped.pas: the file could not be saved there (outside the folder, or another file's "
       "name)"},
      {folder + "save\n", "line 2: save: no file is open"},
      {folder + "open a.pas\n  frobnicate 3\n", "line 3: frobnicate 3: unknown step (qorhost --help lists the steps)"},
      {folder + "open a.pas\nclick OkButton\nsave\n",
       "line 3: click OkButton: no dialog of the step on line 2 took it"},
      {"open a.pas\n" + folder,
       "line 2: " + folder.substr(0, folder.size() - 1) + ": the folder step must come before every other step"},
      {"answer Yes\n" + folder, "line 1: answer Yes: no IDE step before it brings up a dialog"},
      {folder + "open a.pas\nedit x\nclosefile\nanswer Maybe\n", "line 5: answer Maybe: unknown answer \"Maybe\""},
      // A key step of several keys that no dialog takes, wholly or in part:
      // the failure names its line.
      {folder + "open a.pas\nkey Esc Esc\n", "line 3: key Esc Esc: no dialog of the step on line 2 took it"},
      {folder + "open a.pas\nclick OkButton\nkey Esc Esc Esc\n",
       "line 3: click OkButton: no dialog of the step on line 2 took it"},
      {folder + "open a.pas\nedit x\nclosefile\nanswer No\nkey Esc Esc\n",
       "line 6: key Esc Esc: no dialog of the step on line 4 took it"},
      // The caret at most 32768 columns past the end of its row (row 1 ends
      // at column 8), and no more than a day of the IDE's clock a step.
      {folder + "open a.pas\ncaret 1 2147483647\nedit x\n",
       "line 3: caret 1 2147483647: column 2147483647 lies more than 32768 columns past the end of row 1 (column 8)"},
      {folder + "open a.pas\ncaret 1 32777\n",
       "line 3: caret 1 32777: column 32777 lies more than 32768 columns past the end of row 1 (column 8)"},
      {folder + "open a.pas\nselect 1 1 2 40000\n",
       "line 3: select 1 1 2 40000: column 40000 lies more than 32768 columns past the end of row 2 (column 10)"},
      {folder + "elapse 86400001\n", "line 2: elapse 86400001: one elapse step lets at most 86400000 ms pass"},
      {folder + "elapse 2147483648\n", "line 2: elapse 2147483648: the step needs a number of milliseconds"},
      // The question of closing a modified file needs an answer.
      {folder + "open a.pas\nedit x\nclosefile\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The cases share work_ and a.pas, so none of them may change the file for those after it.
    const ProgramResult result = Run(c.script);
    EXPECT_EQ(result.status, 1);
    if (!c.message.empty()) {
      EXPECT_EQ(result.err, "qorhost: " + scriptPath_ + " " + c.message + "\n");
    } else {
      EXPECT_EQ(result.err, "qorhost: " + scriptPath_ +
                                " line 4: closefile: The message box \"Save changes to a.pas?\" was shown, but the "
                                "script has no step left to answer it\n");
    }
  }
  // Nothing was saved anywhere: a.pas is as it was, and nothing escaped the folder.
  EXPECT_EQ(ReadBytes(work_.File("a.pas")), "unit a;\ninterface\nimplementation\nend.\n");
  // Several scripts have a save after the failing step, so this also shows that the run ends at
  // the failure.
  EXPECT_EQ(FilesIn(work_.Path()), std::vector<std::string>{"a.pas"});
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(work_.Path()).parent_path() / "escaped.pas"));
}

TEST_F(QorhostTest, TheCaretGoesUpToTheLimitPastTheRowsEndAndTypingThereFillsTheGapWithBlanks) {
  WriteBytes(work_.File("a.pas"), "unit a;\nend.\n");
  // Column 32776 is the furthest allowed on a row that ends at column 8. The blanks fill columns 8
  // to 32775, which makes 32768 of them; x takes column 32776 and the caret ends at 32777.
  const ProgramResult result =
      Run("folder " + work_.Path() + "\nopen a.pas\ncaret 1 32776\nedit x\nprint caret\nprint buffer\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "1 32777\nunit a;" + std::string(32768, ' ') + "x\nend.\n");
}

TEST_F(QorhostTest, WhatAStepPrintsIsOutBeforeTheNextStepEnds) {
  const std::string timeout = FindProgram("timeout");
  if (timeout.empty()) QOR_SKIP_MISSING() << "the timeout program (coreutils) is not installed";
  WriteBytes(work_.File("a.pas"), "unit a;\nend.\n");
  WriteBytes(scriptPath_, "folder " + work_.Path() +
                              "\nopen a.pas\nprint caret\nprint buffer\n"
                              // Far more real time than the run is given: the program is killed
                              // in the middle of these steps.
                              "elapse 86400000\nelapse 86400000\nelapse 86400000\nelapse 86400000\nelapse 86400000\n"
                              "print modules\n");
  // SIGKILL cannot be caught, so the program gets no chance to flush at exit. What arrives here
  // had been written out before the elapse steps began.
  const ProgramResult result = RunProgramCaptured({timeout, "-s", "KILL", "2", kQorhost, "--no-addin", scriptPath_});
  // A zero status would mean that the run finished within its two seconds and was never
  // interrupted, which would prove nothing.
  EXPECT_NE(result.status, 0);
  EXPECT_EQ(result.out, "1 1\nunit a;\nend.\n");
}

TEST_F(QorhostTest, OutputThatCannotBeWrittenStopsTheRunWithStatusTwo) {
  WriteBytes(work_.File("a.pas"), "unit a;\nend.\n");
  WriteBytes(scriptPath_, "folder " + work_.Path() + "\nopen a.pas\nprint buffer\nedit x\nsave\n");
  // On Linux each write to /dev/full fails as if the disk were full, so the print step meets a
  // real write error.
  const ProgramResult result = RunProgramCaptured({kQorhost, "--no-addin", scriptPath_}, "", "/dev/full");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "qorhost: standard output cannot be written\n");
  // The run stopped at the print step: nothing after it was saved.
  EXPECT_EQ(ReadBytes(work_.File("a.pas")), "unit a;\nend.\n");
}

TEST_F(QorhostTest, AModifiedFileAsksBeforeClosingAndTheAnswerDecides) {
  const std::string text = "unit a;\ninterface\nimplementation\nend.\n";
  struct Case {
    std::string answer;
    int status;
    std::string saved;
  };
  // Cancel keeps the file open, so the closefile step itself fails and the status is 1. With Yes
  // and No the file closes, and saving or not shows in its bytes.
  for (const Case& c : {Case{"Yes", 0, "// x\n" + text}, Case{"No", 0, text}, Case{"Cancel", 1, text}}) {
    SCOPED_TRACE(c.answer);
    // Written anew for each answer, because Yes changes the file.
    WriteBytes(work_.File("a.pas"), text);
    const ProgramResult result = Run("folder " + work_.Path() + "\nopen a.pas\nedit // x\\n\nclosefile\nanswer " +
                                     c.answer + "\nprint modules\n");
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(ReadBytes(work_.File("a.pas")), c.saved);
    if (c.status == 0) {
      // No module is left for "print modules" to list once the file has closed.
      EXPECT_EQ(result.out, "");
    }
  }
}

TEST_F(QorhostTest, AFileOpenedElsewhereIsReadButNeverWrittenThere) {
  TempDir elsewhere;
  WriteBytes(elsewhere.File("b.pas"), "unit b;\nend.\n");
  // Its buffer is read only: neither typing nor saving reaches the file.
  const ProgramResult result = Run("folder " + work_.Path() + "\nopen " + elsewhere.File("b.pas") + "\nedit x\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "qorhost: " + scriptPath_ + " line 3: edit x: the editor refused the text (read only?)\n");
  // Saving is refused even when nothing was typed, so the read-only buffer is not the only thing
  // keeping the file as it is.
  const ProgramResult saved = Run("folder " + work_.Path() + "\nopen " + elsewhere.File("b.pas") + "\nsave\n");
  EXPECT_EQ(saved.status, 1);
  EXPECT_NE(saved.err.find("line 3: save: the file could not be saved"), std::string::npos) << saved.err;
  EXPECT_EQ(ReadBytes(elsewhere.File("b.pas")), "unit b;\nend.\n");
  EXPECT_EQ(FilesIn(elsewhere.Path()), std::vector<std::string>{"b.pas"});
  // Nor was a copy put into the script's own folder instead.
  EXPECT_EQ(FilesIn(work_.Path()), std::vector<std::string>{});
  // Through a link in a third folder: the file it leads to is read.
  TempDir links;
  std::filesystem::create_symlink(elsewhere.File("b.pas"), links.File("link.pas"));
  const ProgramResult linked = Run("folder " + work_.Path() + "\nopen " + links.File("link.pas") + "\nprint buffer\n");
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_EQ(linked.out, "unit b;\nend.\n");
}

TEST_F(QorhostTest, AFileInAnEncodingTheIdeDoesNotReadFailsItsOpenStepNamingTheEncoding) {
  struct Case {
    std::string bytes;
    std::string encoding;
  };
  // The lengths are spelled out because the bytes contain zeros, at which a plain literal would be
  // cut off. The UTF-32LE mark begins with the two bytes that alone mark UTF-16LE, so telling them
  // apart takes all four.
  const Case cases[] = {{std::string("\xFE\xFF\0u\0n", 6), "UTF-16BE"},
                        {std::string("\xFF\xFE\0\0u\0\0\0", 8), "UTF-32LE"},
                        {std::string("\0\0\xFE\xFF\0\0\0u", 8), "UTF-32BE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    WriteBytes(work_.File("u.pas"), c.bytes);
    const ProgramResult result = Run("folder " + work_.Path() + "\nopen u.pas\nprint modules\n");
    EXPECT_EQ(result.status, 1);
    // The message names the file with links resolved, and the temporary folder may itself be
    // reached through one.
    const std::string resolved = std::filesystem::canonical(work_.File("u.pas")).string();
    EXPECT_EQ(result.err, "qorhost: " + scriptPath_ + " line 2: open u.pas: Cannot open file \"" + resolved +
                              "\": its encoding, " + c.encoding + ", is not supported\n");
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(QorhostTest, AUtf16FileIsTypedIntoAsTextAndSavedInItsOwnEncoding) {
  // "ab" and a line break as UTF-16LE with its mark; the buffer shows UTF-8.
  const std::string file(
      "\xFF\xFE"
      "a\0b\0\r\0\n\0",
      10);
  WriteBytes(work_.File("w.pas"), file);
  // Column 2 lies between a and b. The two bytes typed are one character in UTF-8, so the step
  // goes through the buffer's encoding and not the file's. The mark is not part of the buffer's
  // text, but the CR LF is.
  const ProgramResult result =
      Run("folder " + work_.Path() + "\nopen w.pas\nprint buffer\ncaret 1 2\nedit \xC3\xA9\nsave\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "ab\r\n");
  // The typed character takes one UTF-16 unit, E9 00, so 10 bytes become 12. The literal is split
  // after the mark because the hex escape would otherwise take the letter a as another digit.
  EXPECT_EQ(ReadBytes(work_.File("w.pas")), std::string("\xFF\xFE"
                                                        "a\0\xE9\0b\0\r\0\n\0",
                                                        12));
}

TEST_F(QorhostTest, AFileWithoutWritePermissionIsReadOnlyInTheEditor) {
  WriteBytes(work_.File("ro.pas"), "unit ro;\n");
  ASSERT_EQ(::chmod(work_.File("ro.pas").c_str(), 0444), 0);
  const ProgramResult result = Run("folder " + work_.Path() + "\nopen ro.pas\nedit x\n");
  EXPECT_EQ(result.status, 1);
  // The message is the one given for a file outside the folder: either reason makes the buffer
  // read only.
  EXPECT_EQ(result.err, "qorhost: " + scriptPath_ + " line 3: edit x: the editor refused the text (read only?)\n");
  EXPECT_EQ(ReadBytes(work_.File("ro.pas")), "unit ro;\n");
  ::chmod(work_.File("ro.pas").c_str(), 0644);
}

TEST_F(QorhostTest, TheAddinsKeyBindingRunsInTheCodeEditorAndNotOnTheDesignerPage) {
  WriteBytes(work_.File("a.pas"), "unit a;\nend.\n");
  // Ctrl+T is pressed three times: twice on the code page and once on the designer page. "print
  // keys" lists the presses nobody took, which are Ctrl+Q and the Ctrl+T on the designer page.
  const ProgramResult result = Run("folder " + work_.Path() +
                                       "\nopen a.pas\npress Ctrl+T Ctrl+Q\npage designer\npress Ctrl+T\n"
                                       "page code\npress Ctrl+T\nprint keys\nprint messages\n",
                                   {"--addin", kAddin});
  ASSERT_EQ(result.status, 0) << result.err;
  // The keys are printed before the messages, so the first message prefix divides the two. With no
  // message at all, find gives npos and substr throws, which fails the test.
  const std::string messages = result.out.substr(result.out.find("[Test add-in]"));
  EXPECT_EQ(result.out.substr(0, result.out.find("[Test add-in]")), "Ctrl+Q\nCtrl+T\n");
  std::size_t keys = 0;
  // Searching from pos + 1 moves past the match just counted. The line feed in the pattern keeps
  // longer messages that begin with "key" out of the count.
  for (std::size_t pos = messages.find("[test add-in] key\n"); pos != std::string::npos;
       pos = messages.find("[test add-in] key\n", pos + 1)) {
    ++keys;
  }
  EXPECT_EQ(keys, 2u) << messages;
}

TEST_F(QorhostTest, MenuStepsRunTheIdesAndTheAddinsMenuItems) {
  WriteBytes(work_.File("a.pas"), "unit a;\nend.\n");
  // Two modes at once, separated by a comma. The variable is set in this process before the run,
  // for the child to inherit.
  EnvScope mode("QOR_TEST_ADDIN_MODE", "ui,services");
  // Menu paths may use captions, as in "Tools/Test add-in", or item names, as in
  // "ViewsMenu/ViewDesktopsMenu/DesktopSaveItem". The caption "Toggle Form/Unit" holds a slash of
  // its own, so a path cannot simply be cut at each slash.
  const ProgramResult result = Run("folder " + work_.Path() +
                                       "\nopen a.pas\nelapse 0\nmenu View/Toggle Form/Unit\nprint window\n"
                                       "menu EditorLocalMenu/Toggle Form/Unit\nmenu Tools/Test add-in\n"
                                       "menu ViewsMenu/ViewDesktopsMenu/DesktopSaveItem\npress Ctrl+T\n"
                                       "print menu\nprint focus\nprint actions\nprint messages\n",
                                   {"--addin", kAddin});
  ASSERT_EQ(result.status, 0) << result.err;
  // The parts stand in the order of the print steps: window, menus, focus, actions, messages. The
  // first toggle brings up the designer, which the window tree shows, and the second returns to
  // the code, so the focus is printed as the editor. Each toggle appears once among the actions
  // and once among the messages.
  const std::string expected =
      "EditWindow_0: TEditWindow\n"
      "  EditorPanel: TPanel\n"
      "    CodePanel: TPanel\n"
      "      SyncButton: TPanel\n"
      "      SearchTextBox: TComboBox\n"
      "      SearchDnButton: TButton\n"
      "      TestAddinPanel: TPanel\n"
      "    Editor: TEditControl\n"
      "    FormDesigner: TEditorFormDesigner\n"
      "page designer\n"
      "File\nFile/Save\nFile/Close\nSearch\nSearch/Find...\nSearch/Find in Files...\n"
      "View\nView/Toggle Form/Unit\nView/-\nView/Desktops\nView/Desktops/Save Desktop...\n"
      "View/Desktops/Delete...\nTools\nTools/Test add-in\nTools/Options...\n"
      "EditorLocalMenu/Find References\nEditorLocalMenu/Find Local References\nEditorLocalMenu/-\n"
      "EditorLocalMenu/Toggle Form/Unit\nEditorLocalMenu/Test add-in here\n"
      "Editor: TEditControl\nEditorPanel: TPanel\nEditWindow_0: TEditWindow\n"
      "ViewToggleFormCommand\nViewToggleFormCommand\n"
      "[Test add-in] [test add-in] file 0 " +
      work_.File("a.pas") + "\n" + "[Test add-in] [test add-in] file 1 " + work_.File("a.pas") + "\n" +
      "[Test add-in] [test add-in] message 7\n"
      "[Test add-in] [test add-in] idle\n"
      "[Test add-in] [test add-in] toggle taken over\n"
      "[Test add-in] [test add-in] toggle taken over\n"
      "[Test add-in] [test add-in] action\n"
      "[Test add-in] [test add-in] key\n"
      "[Test add-in] [test add-in] Ctrl held\n";
  EXPECT_EQ(result.out, expected);

  // This run has no add-in. Tools is found and the item below it is not, so the message names both
  // the missing part and the menu searched.
  const ProgramResult wrong = Run("folder " + work_.Path() + "\nopen a.pas\nmenu Tools/Nothing\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("line 3: menu Tools/Nothing: no menu item \"Nothing\" in Tools"), std::string::npos)
      << wrong.err;
}

TEST_F(QorhostTest, HelpListsTheSteps) {
  std::string out;
  ASSERT_EQ(RunProgram({kQorhost, "--help"}, &out), 0);
  for (const char* step : {"open FILE", "caret ROW COL", "edit TEXT", "press KEY", "saveas FILE", "print buffer",
                           "elapse MS", "menu PATH", "print menu", "print focus", "print mouse", "Dialog scripts"}) {
    EXPECT_NE(out.find(step), std::string::npos) << step;
  }
  for (const char* step :
       {"select ROW COL ROW COL", "print selection", "form FORM [Ctrl|Shift|Alt]... click NAME", "form FORM key KEY"}) {
    EXPECT_NE(out.find(step), std::string::npos) << step;
  }
  // A call without a script and one whose script cannot be read both give 2, apart from the 1 of a
  // failing step, since no step was reached.
  EXPECT_EQ(RunProgram({kQorhost}, &out), 2);
  EXPECT_EQ(RunProgram({kQorhost, "--no-addin", "/nonexistent/steps.txt"}, &out), 2);
}

TEST_F(QorhostTest, TheReadmeListsTheStepsAsHelpDoes) {
  std::string help;
  ASSERT_EQ(RunProgram({kQorhost, "--help"}, &help), 0);
  const std::size_t from = help.find("IDE steps:\n");
  const std::size_t to = help.find("Dialog steps");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // The README indents the same lines by two more blanks.
  std::string expected;
  // The 11 skips the heading "IDE steps:" and its line feed. Each turn copies one line with its
  // line feed, up to the dialog section.
  for (std::size_t pos = from + 11; pos < to;) {
    const std::size_t lf = help.find('\n', pos);
    expected += "  " + help.substr(pos, lf + 1 - pos);
    pos = lf + 1;
  }
  const std::string readme = ReadBytes(std::string(QOR_TEST_DATA_DIR) + "/../../README.md");
  const std::string marker = "`qorhost --help` lists the steps:\n\n";
  const std::size_t start = readme.find(marker);
  ASSERT_NE(start, std::string::npos);
  // The list ends at the first blank line. Taking end + 1 below keeps the line feed of the last
  // step and leaves out that of the blank line, so the text ends as expected does.
  const std::size_t end = readme.find("\n\n", start + marker.size());
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(readme.substr(start + marker.size(), end + 1 - start - marker.size()), expected);
}

}  // namespace
}  // namespace qor::host::test

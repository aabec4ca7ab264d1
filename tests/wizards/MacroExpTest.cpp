// The macro expander: tags, multi-line values, blank-line suppression,
// argument lists, undefined macros in both modes, and every error with its
// message and bound.
#include "wizards/templates/MacroExp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/Collections.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// Converts to UTF-8 so that both sides of a comparison are narrow strings, which gtest prints as
// readable text when they differ.
std::string N(StringView s) { return ToUtf8(s); }

// Adds the lines as given, so names, blanks and lines without an equals sign reach the expander
// untouched. The caller owns the list. In a call such as ExpandMacros(text, *MacroLines(lines))
// the temporary lives until the end of the full expression, and so outlasts the expansion.
std::unique_ptr<TStringList> MacroLines(const std::vector<String>& lines) {
  auto list = std::make_unique<TStringList>();
  for (const String& line : lines) list->Add(line);
  return list;
}

// A chain of count macros: m1 uses m2, ..., the last one is "end".
std::vector<String> Chain(int count) {
  // Chain(3) gives m1=<!m2!>, m2=<!m3!> and m3=end: count definitions, of which count - 1 refer to
  // the next. The count is thus also the number of nested levels that m1 needs.
  std::vector<String> lines;
  for (int i = 1; i < count; ++i) lines.push_back(Format(u"m%d=<!m%d!>", {i, i + 1}));
  lines.push_back(Format(u"m%d=end", {count}));
  return lines;
}

// ---- ExpandMacros: results -------------------------------------------------------------

struct ExpandCase {
  // Streamed after each expectation, since a failure inside the loop would otherwise not tell
  // which row it belongs to.
  const char* name;
  String text;
  // Definitions in the form name=value; a value may hold line breaks and tags.
  std::vector<String> macros;
  // The whole result, with the \r\n that ends each output line even where the text has no line
  // break.
  String expected;
};

TEST(ExpandMacrosTest, ResultsTable) {
  const std::vector<String> m = {u"m=abc"};
  const std::vector<String> empty = {u"m="};
  // A multi-line value continues at the column where its tag starts: in "  begin <!body!> end" the
  // tag follows 8 characters, so b is indented by 8 blanks and " end" follows the last line. A
  // line is dropped when expansion leaves just blanks in it, while a line that was blank from the
  // start is kept. What doesn't parse as a tag stays as text: in <!my-macro!> the name ends at the
  // hyphen, where no end tag follows, so the defined macro my is not used.
  const std::vector<ExpandCase> cases = {
      {"plain tag", u"<!m!>", m, u"abc\r\n"},
      {"blanks inside the tag", u"<! m !>", m, u"abc\r\n"},
      {"name ignores case", u"<!M!>", m, u"abc\r\n"},
      {"text around the tag", u"x<!m!>y", m, u"xabcy\r\n"},
      {"two tags", u"<!m!>-<!m!>", m, u"abc-abc\r\n"},
      {"empty value keeps the blanks", u"x <!m!> y", empty, u"x  y\r\n"},
      {"line that became blank is dropped", u"  <!m!>  ", empty, u""},
      {"blank line without a tag stays", u"a\r\n   \r\nb", empty, u"a\r\n   \r\nb\r\n"},
      {"empty line without a tag stays", u"a\r\n\r\nb", m, u"a\r\n\r\nb\r\n"},
      {"start tag without an end tag", u"x <!m", m, u"x <!m\r\n"},
      {"end tag only before the start tag", u"!> <!m", m, u"!> <!m\r\n"},
      {"hyphen ends the name: no tag", u"<!my-macro!>", {u"my=1"}, u"<!my-macro!>\r\n"},
      {"a blank name is no tag", u"<! !>", m, u"<! !>\r\n"},
      {"no tag, then a tag", u"<!x y!> <!m!>", m, u"<!x y!> abc\r\n"},
      {"undefined tag stays", u"<!z!>", m, u"<!z!>\r\n"},
      {"undefined tag keeps its arguments expanded", u"<!z(<!m!>)!>", m, u"<!z(abc)!>\r\n"},
      {"empty argument list", u"<!m()!>", m, u"abc\r\n"},
      {"empty arguments between commas are skipped", u"<!m( , )!>", m, u"abc\r\n"},
      {"value is not trimmed", u"[<!m!>]", {u"m= a "}, u"[ a ]\r\n"},
      {"value after the first equals sign", u"<!m!>", {u"m=a=b"}, u"a=b\r\n"},
      {"lines without equals sign are ignored", u"<!m!>", {u"junk", u"m=1"}, u"1\r\n"},
      {"macro uses another", u"<!outer!>", {u"outer=(<!inner!>)", u"inner=in"}, u"(in)\r\n"},
      {"a value may use a later definition", u"<!a!>", {u"a=<!b!>", u"b=B"}, u"B\r\n"},
      {"multi-line value spliced at the column",
       u"  begin <!body!> end",
       {u"body=a\r\nb"},
       u"  begin a\r\n        b end\r\n"},
      {"three lines: the middle one is indented too", u"x<!v!>y", {u"v=1\r\n2\r\n3"}, u"x1\r\n 2\r\n 3y\r\n"},
      {"a trailing line break adds no line", u"[<!v!>]", {u"v=a\r\n"}, u"[a]\r\n"},
      {"nested multi-line values", u"<!o!>", {u"o=> <!i!>", u"i=1\r\n2"}, u"> 1\r\n  2\r\n"},
      {"chain of 16 expands", u"<!m1!>", Chain(16), u"end\r\n"},
      {"empty text", u"", m, u""},
  };
  for (const ExpandCase& c : cases) {
    EXPECT_EQ(N(ExpandMacros(c.text, *MacroLines(c.macros))), N(c.expected)) << c.name;
  }
}

// ---- ExpandMacros: errors ------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  String text;
  std::vector<String> macros;
  // For an error inside a macro this is the line of that macro's body, not the line of the text
  // that started the expansion.
  String line;     // as the message shows it
  String message;  // the error itself
};

TEST(ExpandMacrosTest, ErrorsTable) {
  const std::vector<String> m = {u"m=abc"};
  // The tag starts after more than 60 characters, so the shortened line in the message no longer
  // contains the tag that failed.
  const String longLine = u"0123456789012345678901234567890123456789012345678901234567890123<!m(1)!>";
  const String line62 = u"012345678901234567890123456789012345678901234567890123<!m(1)!>";
  // The next two lines derive the boundary lengths 63 and 64 from this one. An assertion that ends
  // the test is used because a wrong length here would make the rows for the cut meaningless.
  ASSERT_EQ(line62.size(), 62u);
  const String line63 = line62 + u"x";
  const String line64 = line62 + u"xy";
  // The line shown is the one being expanded when the error arises. With a=x<!a!> the text <!a!>
  // is fine at first; the cycle appears in the body, so x<!a!> is shown. Chain(17) fails in the
  // body of m16, which is why <!m17!> is shown, while the 16 levels of Chain(16) pass in the
  // results table. A line of 64 characters is shown as 60 plus three dots, which makes 63, the
  // longest length shown uncut.
  const std::vector<ErrorCase> cases = {
      {"too many parameters", u"<!m(1)!>", m, u"<!m(1)!>", u"Too many parameters (1) for macro m"},
      {"two arguments", u"<!m(1, 2)!>", m, u"<!m(1, 2)!>", u"Too many parameters (2) for macro m"},
      {"no closing parenthesis", u"<!m(a!>", m, u"<!m(a!>", u"Syntax error in parameter list for macro m"},
      {"odd number of quotes", u"<!m('x)!>", m, u"<!m('x)!>", u"Syntax error in parameter list for macro m"},
      {"direct cycle", u"<!a!>", {u"a=x<!a!>"}, u"x<!a!>", u"Cyclic references in macro a"},
      {"longer cycle names the macro that closes it",
       u"<!a!>",
       {u"a=<!b!>", u"b=<!c!>", u"c=<!A!>"},
       u"<!A!>",
       u"Cyclic references in macro a"},
      {"cycle through an argument of an undefined tag",
       u"<!a!>",
       {u"a=<!z(<!a!>)!>"},
       u"<!z(<!a!>)!>",
       u"Cyclic references in macro a"},
      {"chain of 17", u"<!m1!>", Chain(17), u"<!m17!>", u"Too many levels (16) in macro m17"},
      {"a line of 64 characters is cut", line64, m, line64.substr(0, 60) + u"...",
       u"Too many parameters (1) for macro m"},
      {"a line of 63 characters is not", line63, m, line63, u"Too many parameters (1) for macro m"},
      {"long line", longLine, m, longLine.substr(0, 60) + u"...", u"Too many parameters (1) for macro m"},
  };
  for (const ErrorCase& c : cases) {
    try {
      ExpandMacros(c.text, *MacroLines(c.macros));
      // Reached just when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EMacroExpansionError& e) {
      // The message has three parts separated by a single \r: a fixed heading, the line, and the
      // error itself.
      EXPECT_EQ(N(e.Message()), N(u"Error expanding line\r" + c.line + u"\r" + c.message)) << c.name;
    }
  }
}

TEST(ExpandMacrosTest, TheSameNameTwiceIsRefusedByTheList) {
  // The three pairs collide in different ways: the same spelling, a different case, and blanks
  // around the name. The error is the container's own type, so a handler for EMacroExpansionError
  // alone would miss it.
  for (const std::vector<String>& lines : {std::vector<String>{u"m=1", u"m=2"}, std::vector<String>{u"m=1", u"M=2"},
                                           std::vector<String>{u" m =1", u"M=2"}}) {
    try {
      ExpandMacros(u"<!m!>", *MacroLines(lines));
      ADD_FAILURE() << "no error for " << N(lines[1]);
    } catch (const EContainerError& e) {
      EXPECT_EQ(N(e.Message()), "Container error: 0");
    }
  }
}

// A macro that uses another ten times, nine deep, would give 10^9
// characters; the size limit stops it, naming the macro being expanded.
TEST(ExpandMacrosTest, OutputSizeIsBounded) {
  // Each level multiplies the output by ten: m0 gives 10 characters, m1 100, m2 1000. The limit of
  // 4194304 is therefore passed well before m9 could be complete.
  std::vector<String> lines = {u"m0=xxxxxxxxxx"};
  for (int i = 1; i <= 9; ++i) {
    String value;
    for (int k = 0; k < 10; ++k) value += Format(u"<!m%d!>", {i - 1});
    lines.push_back(Format(u"m%d=", {i}) + value);
  }
  try {
    ExpandMacros(u"<!m9!>", *MacroLines(lines));
    ADD_FAILURE() << "no error";
  } catch (const EMacroExpansionError& e) {
    // Searches for a part of the message that stops before the macro's number, so the test doesn't
    // depend on which level crosses the limit.
    EXPECT_NE(e.Message().find(u"Expansion too large (4194304 characters) in macro m"), String::npos) << N(e.Message());
  }

  // The limit counts what the macros produce: one value of a million
  // characters fits four times, the fifth use goes over.
  const auto big = MacroLines({u"big=" + String(1000000, u'x')});
  // Four uses make 4000000 characters, below 4194304; the two extra characters are the closing
  // \r\n. A fifth use would make 5000000.
  EXPECT_EQ(ExpandMacros(u"<!big!><!big!><!big!><!big!>", *big).size(), 4000002u);
  try {
    ExpandMacros(u"<!big!><!big!><!big!><!big!><!big!>", *big);
    ADD_FAILURE() << "no error";
  } catch (const EMacroExpansionError& e) {
    // Takes what follows the last \r, which is the error itself without the heading and the line.
    EXPECT_EQ(N(e.Message().substr(e.Message().rfind(u'\r') + 1)),
              "Expansion too large (4194304 characters) in macro big");
  }

  // The text itself is not limited.
  const String text(5000000, u'y');
  // The text is longer than the limit but uses no macro, so nothing counts against it; the result
  // grows just by the closing \r\n.
  EXPECT_EQ(ExpandMacros(text, *big).size(), 5000002u);
}

// ---- the expander itself ----------------------------------------------------------------

struct Reported {
  // Nesting depth of the expander that met the error: 0 for the root, one more for each child
  // below it.
  int level;
  String message;
};

// Drives TMacroExpander directly instead of through ExpandMacros, so that the tests can see the
// callback, the levels and macros with parameters. Each test gets a new fixture, and with it a new
// root and an empty list of reports.
class MacroExpanderTest : public testing::Test {
 protected:
  MacroExpanderTest() {
    // The sender may be a child of root_, so its level is recorded here, while the expander is at
    // hand.
    root_.OnError = [this](TMacroExpander& sender, const String& message) {
      reported_.push_back({sender.Level(), message});
    };
    root_.DefineMacro(u"m", u"abc");
    // Shares its name with a parameter of the macro wrap in a later test, where the argument has
    // to win over this value.
    root_.DefineMacro(u"x", u"outer");
  }
  std::vector<String> Expand(StringView line) {
    // Output collects lines across calls. Clearing it first limits the result to this line and
    // also removes anything left by an earlier call that threw. The macros and reported_ are not
    // reset.
    root_.Output().Clear();
    root_.AddLine(line);
    return root_.Output().ToVector();
  }

  TMacroExpander root_;
  std::vector<Reported> reported_;
};

// Template expansion drops undefined tags with their argument lists and
// reports each; a missing end tag is reported and the text stays.
TEST_F(MacroExpanderTest, UndefinedTagsDisappearAndAreReported) {
  struct Case {
    const char* name;
    String line;
    std::vector<String> output;
    std::vector<String> messages;
  };
  // When the end tag is missing, the start tag, the name, the argument list and the blanks after
  // it are still consumed, and the text goes on from there: <!m() x!> gives abc followed by x!>.
  // For an undefined macro that means two reports, first the name and then the end tag. A line
  // that holds nothing but an undefined tag and blanks yields no output line at all.
  const std::vector<Case> cases = {
      {"undefined tag", u"a <!z!> b", {u"a  b"}, {u"Error expanding: Undefined macro z in line a <!z!> b"}},
      {"with arguments", u"[<!z(<!m!>)!>]", {u"[]"}, {u"Error expanding: Undefined macro z in line [<!z(<!m!>)!>]"}},
      {"alone on its line", u"  <!z(1)!>", {}, {u"Error expanding: Undefined macro z in line   <!z(1)!>"}},
      {"missing end tag after the arguments",
       u"a <!z(1) x!> b",
       {u"a x!> b"},
       {u"Error expanding: Undefined macro z in line a <!z(1) x!> b",
        u"Error expanding: No end tag or illegal end tag !> found in line a <!z(1) x!> b"}},
      {"defined macro, missing end tag",
       u"<!m() x!>",
       {u"abcx!>"},
       {u"Error expanding: No end tag or illegal end tag !> found in line <!m() x!>"}},
  };
  for (const Case& c : cases) {
    // Expand leaves the reports alone, so without this a row would also see those of the rows
    // before it.
    reported_.clear();
    EXPECT_EQ(Expand(c.line), c.output) << c.name;
    std::vector<String> messages;
    for (const Reported& r : reported_) messages.push_back(r.message);
    EXPECT_EQ(messages, c.messages) << c.name;
  }
}

// Without KeepUndefined the argument list of an undefined tag is still
// checked.
TEST_F(MacroExpanderTest, UndefinedTagsArgumentListIsChecked) {
  try {
    Expand(u"<!z(!>");
    ADD_FAILURE() << "no error";
  } catch (const EMacroExpansionError& e) {
    EXPECT_EQ(N(e.Message()), "Error expanding line\r<!z(!>\rSyntax error in parameter list for macro z");
  }
  // Must hold before index 1 is read below. There are two reports but one exception: the last
  // report and the exception carry the same error, the report in a single sentence and the
  // exception in parts separated by \r.
  ASSERT_EQ(reported_.size(), 2u);
  EXPECT_EQ(N(reported_[1].message), "Error expanding: Syntax error in parameter list for macro z in line <!z(!>");
}

// The nearest callback hears of errors of the children, with the child's
// line, before the error raises.
TEST_F(MacroExpanderTest, ChildErrorsReachTheRootsCallbackThenRaise) {
  // The root expands a in a child of level 1, whose second line expands b in a child of level 2.
  // There <!a!> closes the cycle, hence level 2 and that line in the report. The error is reported
  // once, although it passes through several levels on its way out.
  root_.DefineMacro(u"a", u"1\r\n<!b!>");
  root_.DefineMacro(u"b", u"<!a!>");
  EXPECT_THROW(Expand(u"<!a!>"), EMacroExpansionError);
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].level, 2);
  EXPECT_EQ(N(reported_[0].message), "Error expanding: Cyclic references in macro a in line <!a!>");
  // The expander can go on with the next line.
  EXPECT_EQ(Expand(u"<!m!>"), std::vector<String>{u"abc"});
}

TEST_F(MacroExpanderTest, ArgumentsBecomeTheParametersMacros) {
  // Built by hand because the macro needs parameters. Arguments are matched to them in the order
  // in which they are added, and AddMacro takes over ownership, so the pointer must not be used
  // after the move.
  auto wrap = std::make_unique<TMacro>(u"wrap");
  wrap->Params().Add(u"x");
  wrap->Params().Add(u"y");
  wrap->Body().Add(u"(<!x!>|<!y!>)");
  root_.AddMacro(std::move(wrap));
  auto block = std::make_unique<TMacro>(u"block");
  block->Params().Add(u"body");
  block->Body().Add(u"begin");
  // The tag stands at column 2, so both lines of a two-line argument come out indented by two
  // blanks.
  block->Body().Add(u"  <!body!>");
  block->Body().Add(u"end");
  root_.AddMacro(std::move(block));
  root_.DefineMacro(u"two", u"1\r\n2");

  struct Case {
    const char* name;
    String line;
    std::vector<String> output;
  };
  // A comma inside parentheses, brackets or quotes doesn't split the list, and the quotes stay
  // part of the argument. Empty arguments are dropped before the count is checked, so (a,,b) fits
  // two parameters. With (1, 2) the result is (1|2) although x is also defined in the root, and
  // the argument m stays the letter m because it isn't written as a tag.
  const std::vector<Case> cases = {
      {"two arguments, one a tag", u"<!wrap(a, <!m!>)!>", {u"(a|abc)"}},
      {"parentheses and brackets hold commas", u"<!wrap(f(a, b), [c, d])!>", {u"(f(a, b)|[c, d])"}},
      {"quotes hold commas", u"<!wrap('a, b', c)!>", {u"('a, b'|c)"}},
      {"empty argument between commas skipped", u"<!wrap(a,,b)!>", {u"(a|b)"}},
      {"arguments are trimmed", u"<!wrap(  a  ,  b  )!>", {u"(a|b)"}},
      {"blanks before the list and the end tag", u"<!wrap (a,b) !>", {u"(a|b)"}},
      {"parameters shadow outer macros of their names", u"<!wrap(1, 2)!>", {u"(1|2)"}},
      {"arguments are text, not names", u"<!wrap(m, x)!>", {u"(m|x)"}},
      {"multi-line argument", u"<!block(<!two!>)!>", {u"begin", u"  1", u"  2", u"end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.line), c.output) << c.name;
  // Stands before the failing call below, so that it speaks for the rows of the table alone.
  EXPECT_TRUE(reported_.empty());

  try {
    // Too few arguments are an error, not filled up with empty values; the number in the message
    // is how many were given.
    Expand(u"<!wrap(a)!>");
    ADD_FAILURE() << "no error";
  } catch (const EMacroExpansionError& e) {
    EXPECT_EQ(N(e.Message()), "Error expanding line\r<!wrap(a)!>\rNot enough parameters (1) for macro wrap");
  }
}

TEST(MacroExpanderSetupTest, TagsMacrosAndNames) {
  struct TagCase {
    String start, end, message;
  };
  // The tags are checked in the constructor. The second message ends in a blank because the
  // offending end tag, which is empty, is appended to it.
  for (const TagCase& c : std::vector<TagCase>{
           {u"", u"!>", u"Empty StartTag"}, {u"<!", u"", u"Illegal EndTag "}, {u"<!", u"(x", u"Illegal EndTag (x"}}) {
    try {
      TMacroExpander e(nullptr, c.start, c.end);
      ADD_FAILURE() << "no error for " << N(c.message);
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(N(e.Message()), N(c.message));
    }
  }

  // Other tags work the same way; the end tag compares ignoring case.
  TMacroExpander custom(nullptr, u"{{", u"END");
  custom.DefineMacro(u"m", u"abc");
  // The blank after the name is skipped and "end" matches END, so the tag covers "{{m end" and "
  // b" remains.
  custom.AddLine(u"a{{m end b");
  EXPECT_EQ(custom.Output().ToVector(), std::vector<String>{u"aabc b"});

  TMacro macro(u"  name  ");
  EXPECT_EQ(N(macro.Name()), "name");
  try {
    macro.SetName(u"   ");
    ADD_FAILURE() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(N(e.Message()), "Empty macro identifiers not allowed");
  }
  // A macro that has no name yet accepts a blank one, whereas the named macro above refuses it.
  TMacro unnamed;
  EXPECT_NO_THROW(unnamed.SetName(u" "));

  TMacroExpander root;
  // An empty value becomes one empty line, not an empty body. A final line break adds no further
  // line, and \r\n, \n and \r each count as one break.
  EXPECT_EQ(root.DefineMacro(u"e", u"")->Body().ToVector(), std::vector<String>{u""});
  EXPECT_EQ(root.DefineMacro(u"t", u"a\r\n")->Body().ToVector(), std::vector<String>{u"a"});
  EXPECT_EQ(root.DefineMacro(u"l", u"a\nb\rc")->Body().ToVector(), (std::vector<String>{u"a", u"b", u"c"}));
  // The child keeps to its parent for names it doesn't define itself, so the root has to outlive
  // it; declaring the root first ensures that. The lookup ignores case and returns the parent's
  // own macro object, not a copy.
  TMacroExpander child(&root, u"<!", u"!>");
  EXPECT_EQ(child.FindMacro(u"E"), root.FindMacro(u"e"));
  EXPECT_EQ(child.Level(), 1);
  EXPECT_EQ(child.FindMacro(u"missing"), nullptr);

  struct NameCase {
    String name;
    bool valid;
  };
  // Letters from A to Z in either case, digits and the underscore are accepted. A letter outside
  // ASCII is refused, as are blanks, hyphens and the empty name.
  for (const NameCase& c : std::vector<NameCase>{{u"abc", true},
                                                 {u"_a1", true},
                                                 {u"A_Z_09", true},
                                                 {u"", false},
                                                 {u"a b", false},
                                                 {u"a-b", false},
                                                 {u"\u00E4", false},
                                                 {u"x!", false}}) {
    EXPECT_EQ(IsValidMacroName(c.name), c.valid) << N(c.name);
  }
}

}  // namespace
}  // namespace qor

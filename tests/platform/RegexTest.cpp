#include "platform/regex/Regex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {
namespace {

// The default line filter of the resource-string wizard: two commented
// lines of an extended expression, joined by CR LF.
const String kLineFilter = u"assert| #skip strings in assertions\r\n//[\\s]*do\\snot\\slocalize # skip tagged lines";

TEST(RegexTest, ExtendedCaseInsensitiveFilterOverTwoCommentedLines) {
  const TRegExpr re(kLineFilter, rmIgnoreCase | rmExtended);
  ASSERT_TRUE(re.IsCompiled());
  struct Case {
    const Char* line;
    bool matches;
  } cases[] = {
      {u"  Assert(P <> nil, 'No pointer');", true},
      {u"  ASSERT(False);", true},
      // Only the second line of the expression matches these: the comment of
      // the first line must end at its CR LF.
      {u"  S := 'abc'; // do not localize", true},
      {u"  S := 'abc'; //DO\tNOT LOCALIZE", true},
      {u"  S := 'abc'; //   do not localize", true},
      {u"  S := 'abc'; // do  not localize", false},  // \s is one character
      {u"  S := 'abc'; { do not localize }", false},
      {u"  S := 'abc';", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(re.IsMatch(c.line), c.matches) << ToUtf8(c.line);
  }
  // Without "i" the case counts; without "x" the blanks and comments are
  // part of the expression.
  EXPECT_FALSE(TRegExpr(kLineFilter, rmExtended).IsMatch(u"ASSERT(False);"));
  EXPECT_TRUE(TRegExpr(kLineFilter, rmExtended).IsMatch(u"assert(False);"));
  EXPECT_TRUE(TRegExpr(kLineFilter, rmIgnoreCase).IsMatch(u"Assert(False);"));
  EXPECT_FALSE(TRegExpr(kLineFilter, rmIgnoreCase).IsMatch(u"S := 'abc'; // do not localize"));
}

TEST(RegexTest, CommentsOfExtendedExpressionsEndAtAnyLineBreak) {
  EXPECT_TRUE(TRegExpr(u"a # first\rb # second\nc", rmExtended).IsMatch(u"xabcx"));
  EXPECT_FALSE(TRegExpr(u"a # first\rb", rmExtended).IsMatch(u"a"));
  // An escaped blank and a class keep their blank in extended syntax.
  EXPECT_TRUE(TRegExpr(u"do\\ not", rmExtended).IsMatch(u"do not"));
  EXPECT_TRUE(TRegExpr(u"do[ ]not", rmExtended).IsMatch(u"do not"));
}

TEST(RegexTest, FailedCompileKeepsTextAndMatchesNothing) {
  try {
    TRegExpr re(u"(abc", rmExtended);
    FAIL() << "no error";
  } catch (const ERegExpr& e) {
    EXPECT_EQ(e.Message().rfind(u"TRegExpr(comp): ", 0), 0u) << ToUtf8(e.Message());
    EXPECT_NE(e.Message().find(u"(pos 5)"), String::npos) << ToUtf8(e.Message());
  }

  TRegExpr re(u"abc");
  ASSERT_TRUE(re.IsMatch(u"xabc"));
  EXPECT_THROW(re.SetExpression(u"a[b"), ERegExpr);
  // The new text is kept; the old expression no longer matches.
  EXPECT_EQ(re.Expression(), u"a[b");
  EXPECT_FALSE(re.IsCompiled());
  EXPECT_FALSE(re.IsMatch(u"xabc"));
  EXPECT_FALSE(re.IsMatch(u"a[b"));
  EXPECT_FALSE(re.CompileError().empty());
  EXPECT_EQ(re.Replace(u"abc", u"x"), u"abc");
  EXPECT_TRUE(re.ExecAll(u"abc").empty());

  // TryAssign answers the message instead of raising; a good expression
  // clears it again.
  String error;
  EXPECT_FALSE(re.TryAssign(u"*", rmExtended, &error));
  EXPECT_EQ(error, re.CompileError());
  EXPECT_TRUE(re.TryAssign(u"b+", rmExtended, &error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(re.IsMatch(u"abbc"));
}

TEST(RegexTest, EmptyExpressionMatchesNothing) {
  TRegExpr re;
  EXPECT_FALSE(re.IsCompiled());
  EXPECT_FALSE(re.IsMatch(u""));
  EXPECT_FALSE(re.IsMatch(u"abc"));
  re.SetExpression(u"b");
  EXPECT_TRUE(re.IsMatch(u"abc"));
  re.SetExpression(u"");
  EXPECT_FALSE(re.IsMatch(u"abc"));
  EXPECT_TRUE(re.CompileError().empty());
}

TEST(RegexTest, ModifierChangesRecompile) {
  TRegExpr re(u"abc");
  EXPECT_FALSE(re.IsMatch(u"ABC"));
  re.SetModifier(rmIgnoreCase, true);
  EXPECT_TRUE(re.IsMatch(u"ABC"));
  re.SetModifiers(kDefaultRegExprModifiers);
  EXPECT_FALSE(re.IsMatch(u"ABC"));

  // m and s: anchors at line breaks, dot over line breaks.
  EXPECT_FALSE(TRegExpr(u"^b$").IsMatch(u"a\r\nb\r\nc"));
  EXPECT_TRUE(TRegExpr(u"^b$", rmMultiLine).IsMatch(u"a\r\nb\r\nc"));
  EXPECT_TRUE(TRegExpr(u"^b$", rmMultiLine).IsMatch(u"a\rb\rc"));
  EXPECT_FALSE(TRegExpr(u"a.b").IsMatch(u"a\nb"));
  EXPECT_TRUE(TRegExpr(u"a.b", rmSingleLine).IsMatch(u"a\nb"));
  // Without g every quantifier is lazy.
  TRegExprMatch m;
  ASSERT_TRUE(TRegExpr(u"a+", 0).Exec(u"aaa", 0, &m));
  EXPECT_EQ(m.Len(), 1u);
  ASSERT_TRUE(TRegExpr(u"a+").Exec(u"aaa", 0, &m));
  EXPECT_EQ(m.Len(), 3u);
}

TEST(RegexTest, ModifierLetters) {
  EXPECT_EQ(ParseRegExprModifiers(u"ix", 0), rmIgnoreCase | rmExtended);
  EXPECT_EQ(ParseRegExprModifiers(u"IX"), rmIgnoreCase | rmExtended | rmGreedy);
  EXPECT_EQ(ParseRegExprModifiers(u"i-g"), rmIgnoreCase);
  EXPECT_EQ(RegExprModifiersText(rmIgnoreCase | rmExtended | rmGreedy), u"ixg");
  EXPECT_THROW(ParseRegExprModifiers(u"iq"), ERegExpr);
}

TEST(RegexTest, UnicodeLettersCaseAndClasses) {
  EXPECT_TRUE(TRegExpr(u"gr\u00F6\u00DFe", rmIgnoreCase).IsMatch(u"GR\u00D6\u00DFE"));
  EXPECT_TRUE(TRegExpr(u"^\\w+$").IsMatch(u"\u00E9l\u00E8ve\u4E2D"));
  EXPECT_TRUE(TRegExpr(u"\\s").IsMatch(u"a\u00A0b"));
  // A character outside the BMP is one character.
  TRegExprMatch m;
  ASSERT_TRUE(TRegExpr(u"^.$").Exec(u"\U0001F600", 0, &m));
  EXPECT_EQ(m.Len(), 2u);
  // Lone surrogates in a subject are no error: they match no class and the
  // rest of the text is searched.
  const String broken = String(u"x") + Char(0xD800) + u"abc" + Char(0xDC00);
  ASSERT_TRUE(TRegExpr(u"abc").Exec(broken, 0, &m));
  EXPECT_EQ(m.Pos(), 2u);
  // Such a code unit is matched by nothing, not even ".".
  EXPECT_FALSE(TRegExpr(u"x.a").IsMatch(broken));
  EXPECT_TRUE(TRegExpr(u"x[^b]").IsMatch(u"xa"));
}

TEST(RegexTest, MatchPositionsGroupsAndIteration) {
  const TRegExpr re(u"(\\d+)(?:-(\\d+))?");
  TRegExprMatch m;
  ASSERT_TRUE(re.Exec(u"ab 12-34 5", 0, &m));
  EXPECT_EQ(re.SubExprCount(), 2);
  EXPECT_EQ(m.Pos(), 3u);
  EXPECT_EQ(m.Text(u"ab 12-34 5"), u"12-34");
  EXPECT_EQ(m.Text(u"ab 12-34 5", 2), u"34");
  ASSERT_TRUE(re.ExecNext(u"ab 12-34 5", m));
  EXPECT_EQ(m.Text(u"ab 12-34 5"), u"5");
  EXPECT_EQ(m.Pos(2), TRegExprMatch::npos);  // the optional group did not take part
  EXPECT_FALSE(re.ExecNext(u"ab 12-34 5", m));
  // From an offset; an offset past the end finds nothing.
  ASSERT_TRUE(re.Exec(u"ab 12-34 5", 6, &m));
  EXPECT_EQ(m.Text(u"ab 12-34 5"), u"34");
  EXPECT_FALSE(re.Exec(u"ab", 3, &m));

  // Empty matches advance by one character, and a non-empty match at the
  // same place is still found.
  std::vector<std::pair<size_t, size_t>> found;
  for (const TRegExprMatch& each : TRegExpr(u"x*").ExecAll(u"axb")) found.emplace_back(each.Pos(), each.Len());
  const std::vector<std::pair<size_t, size_t>> expected = {{0, 0}, {1, 1}, {2, 0}, {3, 0}};
  EXPECT_EQ(found, expected);
  // A surrogate pair is stepped over whole.
  EXPECT_EQ(TRegExpr(u"").ExecAll(u"\U0001F600").size(), 0u);  // the empty expression matches nothing
  EXPECT_EQ(TRegExpr(u"(?:)").ExecAll(u"\U0001F600").size(), 2u);
}

TEST(RegexTest, ReplaceAndSplit) {
  const TRegExpr re(u"(\\w+)@(\\w+)");
  EXPECT_EQ(re.Replace(u"a@b, c@d", u"$2 at $1"), u"b at a, d at c");
  EXPECT_EQ(re.Replace(u"a@b, c@d", u"${2}!", false), u"b!, c@d");
  EXPECT_EQ(re.Replace(u"a@b", u"$1$$", true, true), u"a$");
  EXPECT_EQ(re.Replace(u"a@b", u"$1", true, false), u"$1");
  EXPECT_EQ(re.Replace(u"no match", u"x"), u"no match");
  EXPECT_THROW(re.Replace(u"a@b", u"$7"), ERegExpr);
  // The result may be much longer than the subject.
  EXPECT_EQ(TRegExpr(u"a").Replace(u"aaaa", String(100, u'z')).size(), 400u);

  const std::vector<String> parts = TRegExpr(u"\\s*,\\s*").Split(u"a , b,c");
  EXPECT_EQ(parts, (std::vector<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(TRegExpr(u"x").Split(u"abc"), (std::vector<String>{u"abc"}));
  EXPECT_EQ(ReplaceRegExpr(u"o", u"foo", u"0"), u"f00");
  EXPECT_TRUE(ExecRegExpr(u"^F", u"foo", rmIgnoreCase));
  EXPECT_THROW(ExecRegExpr(u")", u"foo"), ERegExpr);
}

TEST(RegexTest, LongLinesAndCatastrophicPatternsStayBounded) {
  // A pattern that keeps one backtracking frame per character: on a long
  // line the heap-based matcher needs no stack; on a huge one it stops at the
  // heap limit instead of exhausting the memory.
  EXPECT_TRUE(TRegExpr(u"^(a|b)*$").IsMatch(String(100'000, u'a')));
  EXPECT_FALSE(TRegExpr::LastMatchLimitHit());

  TRegExpr::SetMatchLimits(200'000, 10'000, 16 * 1024);
  const auto start = std::chrono::steady_clock::now();
  const String longLine(1'000'000, u'a');
  EXPECT_FALSE(TRegExpr(u"^(a|b)*$").IsMatch(longLine));
  EXPECT_TRUE(TRegExpr::LastMatchLimitHit());
  // Quadratic work on it ends (optimised away, or at the match limit).
  EXPECT_FALSE(TRegExpr(u"(?:a|b)*c").IsMatch(longLine));

  // Exponential backtracking runs into the match limit: no match, reported.
  const String subject = String(40, u'x') + u"!";
  EXPECT_FALSE(TRegExpr(u"(x+x+)+[yz]").IsMatch(subject));
  EXPECT_TRUE(TRegExpr::LastMatchLimitHit());
  EXPECT_EQ(TRegExpr(u"(x+x+)+[yz]").Replace(subject, u"z"), subject);
  EXPECT_TRUE(TRegExpr::LastMatchLimitHit());
  // A deep nesting on a long line hits the depth or heap limit instead of
  // the stack.
  EXPECT_FALSE(TRegExpr(u"^(a(?1)?)$").IsMatch(longLine));
  TRegExpr::ResetMatchLimits();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(TRegExpr(u"x").IsMatch(subject));
  EXPECT_FALSE(TRegExpr::LastMatchLimitHit());
}

TEST(RegexTest, ConstMatchingIsSafeFromSeveralThreads) {
  const TRegExpr re(kLineFilter, rmIgnoreCase | rmExtended);
  const TRegExpr copy = re;  // copies share the compiled code
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const TRegExpr& use = t % 2 ? re : copy;
      for (int i = 0; i < 2000; ++i) {
        if (!use.IsMatch(u"Assert(x);") || use.IsMatch(u"x := 'a';")) ++wrong;
        TRegExprMatch m;
        if (!use.Exec(u"s := ''; // do not localize", 0, &m) || m.Pos() != 9) ++wrong;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace qor

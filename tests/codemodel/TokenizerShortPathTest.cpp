// The Pascal tokenizer takes names, symbols and plain numbers in a short
// path and leaves everything else to its whole scanner, which also reads
// every token while a mark runs. These tests read the same texts both ways
// (and over both kinds of source) and compare every token, its place and
// its number kind; a few texts are also checked against tokens written out
// by hand, and the vectorised searches against the standard library's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/TokenizerChars.h"
#include "codemodel/lex/Tokenizers.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {
namespace {

char KindLetter(TTokenKind k) { return "EICDLSNRX"[static_cast<int>(k)]; }
char NumberLetter(TNumberKind k) { return "-IHR"[static_cast<int>(k)]; }

// Every token as [kind text line:column] (numbers with their kind letter),
// with each blank line passed as [empty line], up to the end.
std::string Render(TPascalTokenizer& t, bool marking, TTokenKinds skip = {}) {
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  t.SetTrackComments(true);
  t.SetAmpersandEscapes(true);
  t.SetSkipKinds(skip);
  std::string out;
  t.OnEmptyLine = [&](TObject*) { out += "[empty " + std::to_string(t.LineNo()) + "]"; };
  if (marking) t.StartMark();
  for (int i = 0; i < 10000; ++i) {
    const TTokenKind k = t.NextToken();
    out += '[';
    out += KindLetter(k);
    if (k == TTokenKind::Number) out += NumberLetter(t.NumberKind());
    out += ' ' + ToUtf8(t.TokenText()) + ' ' + std::to_string(t.LineNo()) + ':' +
           (t.Column() == kEndOfTextColumn ? std::string("end") : std::to_string(t.TokenColumn()));
    if (k == TTokenKind::Comment || k == TTokenKind::Directive) {
      out += " at " + std::to_string(t.CommentLine()) + ':' + std::to_string(t.CommentColumn());
    }
    out += ']';
    if (k == TTokenKind::End) return out;
  }
  return out + "[endless]";
}

// The text read four ways: short path and whole scanner, over a view and
// over a string of the tokenizer's own; all four must agree.
std::string ReadAllWays(StringView text, TTokenKinds skip = {}) {
  TPascalTokenizer viewShort(std::make_unique<TTextView>(text));
  const std::string expected = Render(viewShort, false, skip);
  TPascalTokenizer viewWhole(std::make_unique<TTextView>(text));
  EXPECT_EQ(Render(viewWhole, true, skip), expected) << "whole scanner over a view";
  TPascalTokenizer stringShort(text);
  EXPECT_EQ(Render(stringShort, false, skip), expected) << "short path over a string";
  TPascalTokenizer stringWhole(text);
  EXPECT_EQ(Render(stringWhole, true, skip), expected) << "whole scanner over a string";
  return expected;
}

TEST(TokenizerShortPath, TokensWrittenOutByHand) {
  struct Case {
    const char16_t* text;
    const char* expected;
  };
  const Case cases[] = {
      {u"x:=$1F+12*3.5e-2;",
       "[I x 1:1][S := 1:2][NH $1F 1:4][S + 1:7][NI 12 1:8][S * 1:10][NR 3.5e-2 1:11][S ; 1:17][E  1:18]"},
      {u"a[1..9]<>b", "[I a 1:1][S [ 1:2][NI 1 1:3][S .. 1:4][NI 9 1:6][S ] 1:7][S <> 1:8][I b 1:10][E  1:11]"},
      {u"f\u00e9e.\u03b1 ",
       "[I f\xc3\xa9"
       "e 1:1][S . 1:4][I \xce\xb1 1:5][E  1:7]"},
      {u"a\rb\nc\r\n\r\nd", "[I a 1:1][I b 2:1][I c 3:1][empty 4][I d 5:1][E  5:2]"},
      {u"x (* open\r\nstill", "[I x 1:1][X (* 2:end][E  2:6]"},
      {u"(a)/b// c", "[S ( 1:1][I a 1:2][S ) 1:3][S / 1:4][I b 1:5][C // 1:8 at 1:6][E  1:10]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TPascalTokenizer t(std::make_unique<TTextView>(c.text));
    t.SetCommentTextMode(TCommentTextMode::Opener);
    EXPECT_EQ(Render(t, false), c.expected);
  }
}

TEST(TokenizerShortPath, ShortPathAndWholeScannerReadTheSameTokens) {
  const char16_t* texts[] = {
      u"  a := b + c1_x; x[1] ^ @y <> z >= w <= v .. u . t : s = r ( q ) , p",
      u"n := 12 + 3.5 + 1e5 + 2E-3 + 7e + 1.x + $ + $fFz + 0..9 + 12abc",
      u"f\u00e9e = \u03b1\u03b2 \u00b1 abcdefg\u00e9h + abcdefgh\u00e9 + abcdefghijklmnop\u00e9q",
      u"&begin := &1 & x; \"asm\" 'it''s' #13#10'x' 'open",
      u"a { brace } b (* block *) c // line\r\nd {$DEFINE X} (*$I x*) e",
      u"{ a comment\r\nover\rthree\nlines } x (* and\r\n\r\nanother *) y",
      u"unterminated { comment at the end",
      u"unterminated (* comment\r\nat the end *",
      u"lines\r\n\r\n\n\r  \r\n\t\nend\r",
      u"abcdefgh",
      u"abcdefghijklmnopqrstuvwxyz0123456789_ABCDEFGHIJ",
      u"x\x7f\x01y\u00a0z",
      u"",
      u"\r\n",
  };
  for (const char16_t* text : texts) {
    SCOPED_TRACE(ToUtf8(text));
    ReadAllWays(text);
    for (Char eol : {u'\r', u'\n'}) ReadAllWays(String(text) + eol + u"tail" + eol);
  }
}

TEST(TokenizerShortPath, SkippedKindsGoThroughTheWholeScanner) {
  const char16_t* text = u"a := 1 + $2; { c } b.c // d\r\n  e";
  const TTokenKinds sets[] = {
      TTokenKinds{TTokenKind::Identifier},
      TTokenKinds{TTokenKind::Symbol},
      TTokenKinds{TTokenKind::Number},
      TTokenKinds{TTokenKind::Comment, TTokenKind::Directive},
  };
  for (const TTokenKinds& skip : sets) {
    const std::string tokens = ReadAllWays(text, skip);
    for (TTokenKind k : {TTokenKind::Identifier, TTokenKind::Symbol, TTokenKind::Number, TTokenKind::Comment}) {
      if (skip.Contains(k)) {
        EXPECT_EQ(tokens.find(std::string("[") + KindLetter(k)), std::string::npos) << tokens;
      }
    }
  }
}

// Closers, quotes and names on either side of the vector blocks' edges.
TEST(TokenizerShortPath, TokensAcrossBlockEdges) {
  for (int k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    const String body(static_cast<std::size_t>(k), u'x');
    const std::string brace = ReadAllWays(u"{" + body + u"} y");
    EXPECT_NE(brace.find("[I y 1:" + std::to_string(k + 4) + "]"), std::string::npos) << brace;
    const std::string block = ReadAllWays(u"(*" + body + u"*" + body + u"*) y");
    EXPECT_NE(block.find("[I y 1:" + std::to_string(2 * k + 7) + "]"), std::string::npos) << block;
    const std::string quoted = ReadAllWays(u"'" + body + u"''" + body + u"' y");
    EXPECT_NE(quoted.find("[L '" + std::string(k, 'x') + "''"), std::string::npos) << quoted;
    const std::string name = ReadAllWays(u"a" + body + u";" + body);
    EXPECT_NE(name.find("[I a" + std::string(k, 'x') + " 1:1][S ; 1:" + std::to_string(k + 2) + "]"), std::string::npos)
        << name;
    // Unterminated at the very end of the text.
    ReadAllWays(u"{" + body);
    ReadAllWays(u"(*" + body + u"*");
    ReadAllWays(u"'" + body);
  }
}

// A view finds its line ends a block of characters at a time; a string
// list holds its lines one by one. Over texts whose lines end with CR, LF
// and CR LF around the blocks' borders, blank lines, a comment over several
// lines, lines several blocks long, a lone CR at the end and no line end at
// the end, both sources give the same tokens, lines and columns, and the
// view's text positions are the tokens' places in the text.
TEST(TokenizerShortPath, AViewReadsTheLinesAStringListHolds) {
  std::vector<String> texts = {u"", u"\r", u"\n", u"\r\n", u"a", u"a\r", u"a\r\n\r\n", u"\n\n\nb"};
  const StringView ends[] = {u"\r\n", u"\n", u"\r", u"\n\r", u"\r\n\r\n"};
  for (std::size_t length = 0; length < 140; length += 3) {
    String text;
    for (int line = 0; line < 6; ++line) {
      text += String(length % 5, u' ') + u"x" + String(length + static_cast<std::size_t>(line), u'y') + u" {c";
      text += ends[(length + static_cast<std::size_t>(line)) % std::size(ends)];
      text += u"c} z;";
      text += ends[(length / 3 + static_cast<std::size_t>(line)) % std::size(ends)];
    }
    texts.push_back(text);
    texts.push_back(text + u"last");
    texts.push_back(text + u"last\r");
  }
  texts.push_back(u"begin " + String(5000, u'q') + u" end\r\nx");
  for (const String& text : texts) {
    SCOPED_TRACE(ToUtf8(text));
    std::vector<std::size_t> starts;  // where each line starts in the text
    TStringList list;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = at;
      while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
      starts.push_back(at);
      list.Add(text.substr(at, end - at));
      at = end + (text.compare(end, 2, u"\r\n") == 0 ? 2 : 1);
    }
    TPascalTokenizer fromList(list);
    TPascalTokenizer fromView(std::make_unique<TTextView>(text));
    EXPECT_EQ(Render(fromView, false), Render(fromList, false));
    TPascalTokenizer positions(std::make_unique<TTextView>(text));
    positions.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
    while (positions.NextToken() != TTokenKind::End) {
      ASSERT_GE(positions.LineNo(), 1);
      ASSERT_LE(static_cast<std::size_t>(positions.LineNo()), starts.size());
      EXPECT_EQ(positions.TextPosition(), starts[static_cast<std::size_t>(positions.LineNo() - 1)] +
                                              static_cast<std::size_t>(positions.Column()));
      EXPECT_EQ(text.substr(positions.TextPosition() - 1 - positions.TokenView().size(), positions.TokenView().size()),
                positions.TokenView());
    }
  }
}

TEST(TokenizerShortPath, FindCharAgreesWithTheStandardSearch) {
  String s;
  for (int i = 0; i < 70; ++i) s += static_cast<Char>(i % 7 == 3 ? u'}' : u'a' + i % 26);
  s[40] = 0x807D;  // the closer's low byte in a wider character
  const StringView v(s);
  for (std::size_t from = 0; from <= s.size(); ++from) {
    for (std::size_t n = from; n <= s.size(); ++n) {
      for (Char c : {u'}', u'a', u'z', Char(0x807D), u'#'}) {
        const std::size_t expected = v.substr(0, n).find(c, from);
        ASSERT_EQ(lex_detail::FindChar(s.data(), from, n, c), expected) << from << " " << n << " " << int(c);
      }
    }
  }
}

TEST(TokenizerShortPath, AsciiNameRunsStopAtOtherCharactersAndGiveUpAboveAscii) {
  for (std::size_t length = 0; length <= 20; ++length) {
    for (Char c : {u' ', u';', u'0', u'_', u'\x7f', Char(0xE9), Char(0x0100 + u'a')}) {
      String s(length, u'q');
      s += c;
      s += u"rs;";
      const std::size_t end = lex_detail::SkipAsciiIdChars(s.data(), 0, s.size());
      if (c >= 128) {
        EXPECT_EQ(end, lex_detail::npos) << length << " " << int(c);
        EXPECT_EQ(lex_detail::SkipIdChars(s.data(), 0, s.size()), IsLetter(c) ? length + 3 : length);
      } else if (c == u'0' || c == u'_') {
        EXPECT_EQ(end, length + 3);
      } else {
        EXPECT_EQ(end, length);
      }
      // Bounded by n, not by the text.
      EXPECT_EQ(lex_detail::SkipAsciiIdChars(s.data(), 0, length), length);
    }
  }
}

// The name scans read sixteen characters a step, and the last sixteen of
// a line when a name reaches them; each must agree with a character-by-
// character reading for every start and every line length: names of 0 to
// 40 characters of letters, digits and '_', ended by each kind of other
// character (ASCII, above 127 and letters there, with the ASCII letter
// 'a' or '_' in the low byte), by the line's end, or at a step's edge.
TEST(TokenizerShortPath, NameScansAgreeWithACharacterByCharacterReading) {
  // The reading the scans stand for: npos for SkipAsciiIdChars when the
  // run meets a character above 127, where SkipIdChars asks IsLetter.
  const auto asciiRun = [](const String& s, std::size_t p, std::size_t n) {
    for (; p < n; ++p) {
      const Char c = s[p];
      if (c >= 128) return lex_detail::npos;
      const bool id = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
      if (!id) return p;
    }
    return n;
  };
  const auto idRun = [](const String& s, std::size_t p, std::size_t n) {
    for (; p < n; ++p) {
      const Char c = s[p];
      const bool id = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                      (c >= 128 && IsLetter(c));
      if (!id) return p;
    }
    return n;
  };
  const String nameChars = u"aZ_09zAQ_x1";
  // Every ASCII character that ends a name, and characters above 127.
  std::vector<Char> stops;
  for (Char c = 0; c < 128; ++c) {
    if (asciiRun(String(1, c), 0, 1) == 0) stops.push_back(c);
  }
  // (0x7FFF and 0x8000: where the scans' signed and unsigned narrowing differ.)
  for (Char c : {0x80, 0xC0, 0xD7, 0xE9, 0xFF, 0x100 + u'a', 0x100 + u'_', 0x15F, 0x0416, 0x7FFF, 0x8000, 0x8061,
                 0xFF5F, 0xFFFF}) {
    stops.push_back(c);
  }
  std::vector<String> texts;
  for (std::size_t length = 0; length <= 40; ++length) {
    String name;
    for (std::size_t i = 0; i < length; ++i) name += nameChars[i % nameChars.size()];
    for (Char stop : stops) texts.push_back(u"x " + name + stop + u"b_2" + name + u" ;");
    // The name ends the text.
    texts.push_back(u"(" + name);
  }
  std::size_t checked = 0;
  for (const String& s : texts) {
    for (std::size_t n = 0; n <= s.size(); ++n) {
      for (std::size_t p = 0; p <= n; ++p) {
        ASSERT_EQ(lex_detail::SkipAsciiIdChars(s.data(), p, n), asciiRun(s, p, n))
            << ToUtf8(s) << " from " << p << " to " << n;
        ASSERT_EQ(lex_detail::SkipIdChars(s.data(), p, n), idRun(s, p, n)) << ToUtf8(s) << " from " << p << " to " << n;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100000u);
}

// The tokenizer's short path and whole scanner read names of every length
// up to 40 at every place of a line, at its end and across the scans'
// sixteen-character steps, as a character-by-character reading splits them.
TEST(TokenizerShortPath, NamesOfEveryLengthAtEveryPlaceReadAsWritten) {
  // What follows the name, and what of it the name's token takes.
  struct Tail {
    const char16_t* after;
    const char16_t* taken;
  };
  const Tail tails[] = {{u"", u""},         {u";", u""},          {u"9 x", u"9"}, {u"\u00e9x y", u"\u00e9x"},
                        {u"\u00d7 y", u""}, {u"_\r\nabc.b", u"_"}};
  for (std::size_t length = 1; length <= 40; ++length) {
    String name;
    for (std::size_t i = 0; i < length; ++i) name += static_cast<Char>(i % 3 == 2 ? u'0' + i % 10 : u'a' + i % 26);
    for (std::size_t indent = 0; indent <= 17; ++indent) {
      for (const Tail& tail : tails) {
        const String text = String(indent, u' ') + name + tail.after;
        TPascalTokenizer t(std::make_unique<TTextView>(text));
        ASSERT_EQ(t.NextToken(), TTokenKind::Identifier) << ToUtf8(text);
        EXPECT_EQ(t.TokenText(), name + tail.taken) << ToUtf8(text);
        EXPECT_EQ(t.TokenColumn(), static_cast<int>(indent) + 1) << ToUtf8(text);
        // The whole text as the four readings agree on it.
        ReadAllWays(text);
      }
    }
  }
}

// NextLine reads a view's next line in place while no mark runs, and leaves
// the rest (a mark, blank lines, other sources) to its loop. Called on its
// own, as a reader that passes over a line's tokens itself calls it, over
// lines indented by 0 to 20 blanks and tabs (across the eight-character
// steps of the blank scan), blank lines of every kind at the start, between
// lines and at the end, and each kind of line end, it must stop at the lines
// a character-by-character reading finds non-blank, at their first non-blank
// character, report the blank lines passed when asked, and with a mark add
// CR LF for every line read.
TEST(TokenizerShortPath, NextLineStopsWhereACharacterByCharacterReadingDoes) {
  const StringView blanks[] = {u"", u"  ", u"\t", u" \t \x01 "};
  const StringView ends[] = {u"\r\n", u"\n", u"\r"};
  std::vector<String> texts = {u"", u"\r\n", u"x", u"  \r\n\n \r"};
  for (std::size_t indent = 0; indent <= 20; ++indent) {
    String text;
    for (std::size_t line = 0; line < 7; ++line) {
      const StringView end = ends[(indent + line) % std::size(ends)];
      if (line % 3 == 0) {
        text += blanks[(indent + line) % std::size(blanks)];
        text += end;
      }
      // Tabs and blanks in turn, so that each step of the scan sees both.
      for (std::size_t i = 0; i < indent + line % 2; ++i) text += (i + line) % 3 == 0 ? u'\t' : u' ';
      text += line % 2 == 0 ? u"x := y;" : u"{";
      text += end;
    }
    texts.push_back(text);
    texts.push_back(text + u"   ");
    texts.push_back(text + String(indent, u' ') + u"end.");
  }
  for (const String& text : texts) {
    SCOPED_TRACE(ToUtf8(text));
    // The lines and where each one's first non-blank character lies.
    std::vector<std::size_t> firsts;  // npos for a blank line
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = at;
      while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
      std::size_t first = at;
      while (first < end && text[first] <= u' ') ++first;
      firsts.push_back(first < end ? first - at : String::npos);
      at = end + (text.compare(end, 2, u"\r\n") == 0 ? 2 : 1);
    }
    for (const bool marking : {false, true}) {
      for (const bool notify : {false, true}) {
        std::string expected;
        for (std::size_t i = 0; i < firsts.size(); ++i) {
          if (firsts[i] != String::npos) {
            expected += "[line " + std::to_string(i + 1) + ":" + std::to_string(firsts[i] + 1) + "]";
          } else if (notify) {
            expected += "[empty " + std::to_string(i + 1) + "]";
          }
        }
        TPascalTokenizer t(std::make_unique<TTextView>(text));
        std::string read;
        t.OnEmptyLine = [&](TObject*) { read += "[empty " + std::to_string(t.LineNo()) + "]"; };
        if (marking) t.StartMark();
        while (t.NextLine(notify))
          read += "[line " + std::to_string(t.LineNo()) + ":" + std::to_string(t.Column()) + "]";
        EXPECT_EQ(read, expected) << "marking " << marking << ", notify " << notify;
        EXPECT_EQ(t.LineNo(), static_cast<int>(firsts.size()));
        if (marking) {
          String crLfs;
          for (std::size_t i = 0; i < firsts.size(); ++i) crLfs += u"\r\n";
          EXPECT_EQ(t.GetMarkText(), crLfs);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor

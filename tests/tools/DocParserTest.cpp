// The documentation comments of a prolog read and written back: the forms
// the parser knows, the choice of the items, the style of what it writes,
// the refusals that keep other text, and the edit of the module editor.
#include "tools/doc/DocParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "ide/settings/RavonOptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/PrologEditor.h"

namespace qor {
namespace {

// The lines of a text ("\n" between them).
class TextLines : public TStringList {
 public:
  // An empty text skips SetText and leaves the list without a line, which Joined turns back into
  // an empty string.
  explicit TextLines(const std::string& text) {
    if (!text.empty()) SetText(FromUtf8(text));
  }
};

// The break goes in front of every line but the first, so the result never ends in a separator of
// its own. A list without lines and a list of one empty line both give an empty string; a
// comparison through this function cannot tell them apart.
std::string Joined(const TStrings& lines) {
  std::string out;
  for (int i = 0; i < lines.Count(); ++i) out += (i > 0 ? "\n" : "") + ToUtf8(lines.Get(i));
  return out;
}

// Switches off joining on reading and wrapping on writing, so that the line breaks of a case
// survive both ways. The default style joins lines, and byte comparisons would fail with it.
TDocStyle PlainStyle() {
  TDocStyle style;
  style.Unwrap = false;
  style.ApplyWrapped = false;
  return style;
}

// An entity of a language, standing alone.
struct Entity {
  // The language is set before any parse, because the entity is what tells the parser the
  // language. The slash-star case depends on it: that comment form is read as C#, not as the
  // default Pascal.
  explicit Entity(TSourceLanguageKind language = TSourceLanguageKind::lanPascal) { item.SetLanguageKind(language); }
  TCodeItem item;
};

// ---- reading and writing back byte for byte --------------------------------------------

struct RoundTripCase {
  const char* name;
  std::string prolog;
  TDocStyle style;
  // The number of blanks Render puts in front of the comment. It has to equal the blanks in front
  // of the case's own comment, or the second rendering could not give the same bytes.
  int indentation;
  std::string doc;       // the documentation's lines, "\n" between them
  std::string oneLiner;  // the one-liner's
};

// Each prolog goes through one parser twice: first Render runs with no item marked and must leave
// the text alone, then the items are marked and written from their parsed lines. The second pass
// shows that signature, closer and inner indent are recovered from what was read. In the compact
// brace case the second line has four blanks: two of indentation and two for the width of the
// brace and its blank.
TEST(DocParserTest, FormsItWritesReadBackAndWriteAgainByteForByte) {
  TDocStyle compact = PlainStyle();
  compact.CompactDocumentation = true;
  TDocStyle csharp = PlainStyle();
  csharp.OneLinerMode = TDocOneLinerMode::Disabled;
  const RoundTripCase cases[] = {
      {"line comments", "/// Returns the mask.\n///\n/// Raises on a blank.", PlainStyle(), 0,
       "Returns the mask.\n\nRaises on a blank.", ""},
      {"indented, inner indent kept", "    /// Items:\n    ///   one\n    ///   two", PlainStyle(), 4,
       "Items:\n  one\n  two", ""},
      {"one-liner first", "//1 Short.\n/// Long\n/// text.", PlainStyle(), 0, "Long\ntext.", "Short."},
      {"brace block", "{\nReturns the mask.\nRaises on a blank.\n}", PlainStyle(), 0,
       "Returns the mask.\nRaises on a blank.", ""},
      {"compact brace", "  { Returns the mask.\n    Raises on a blank. }", compact, 2,
       "Returns the mask.\nRaises on a blank.", ""},
      {"compact parenthesis star", "(* One line. *)", compact, 0, "One line.", ""},
      {"compact brace with colon", "{: Documented. }", compact, 0, "Documented.", ""},
      {"C# summary", "    /// <summary>\n    /// Adds.\n    /// </summary>", csharp, 4, "<summary>\nAdds.\n</summary>",
       ""},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    Entity entity;
    TextLines prolog(c.prolog);
    TQorDocParser parser(c.style);
    // With true the entity gets the parser's own two items, documentation at index 0 and one-liner
    // at index 1. The address checks below rest on that; the tests that pass false find no item at
    // the entity.
    parser.Parse(entity.item, prolog, true, 2);
    EXPECT_EQ(Joined(parser.DocItem().Lines()), c.doc);
    EXPECT_EQ(Joined(parser.OneLinerItem().Lines()), c.oneLiner);
    EXPECT_EQ(entity.item.GetDocItem(0), &parser.DocItem());
    EXPECT_EQ(entity.item.GetDocItem(1), &parser.OneLinerItem());
    // Nothing modified: nothing written.
    EXPECT_FALSE(parser.Render(prolog, 2));
    EXPECT_EQ(Joined(prolog), c.prolog);
    // Both written anew in the style: the same bytes.
    parser.DocItem().Modified = true;
    // A case without a one-liner leaves that item unmarked, so only the documentation is asked
    // for.
    parser.OneLinerItem().Modified = !c.oneLiner.empty();
    parser.Indentation = c.indentation;
    EXPECT_TRUE(parser.Render(prolog, 2));
    EXPECT_EQ(Joined(prolog), c.prolog);
  }
}

// The signature is the run of marker characters at the start of a comment, and the kind follows
// from it. A digit, colon, bracket, bar or exclamation mark belongs to the run, while a letter, a
// blank or an underscore ends it: "//abc" gives "//", and "{_x}" gives a bare brace. The flag is
// true for brace comments and false for the slash and parenthesis-star forms.
TEST(DocParserTest, SignaturesOfPlainComments) {
  const TDocStyle style;
  struct Case {
    const char16_t* text;
    bool brace;
    const char* signature;
    std::uint8_t kind;
  } cases[] = {
      {u"//1 short", false, "//1", kDocOneLiner},      {u"/// doc", false, "///", kDocComment},
      {u"{: doc }", true, "{:", kDocPlainComment},     {u"//! note", false, "//!", kDocPlainComment},
      {u"(** doc *)", false, "(**", kDocPlainComment}, {u"{ plain }", true, "{", kDocPlainComment},
      {u"{{|x}", true, "{{|", kDocPlainComment},       {u"//abc", false, "//", kDocPlainComment},
      {u"{[x]}", true, "{[", kDocPlainComment},        {u"{_x}", true, "{", kDocPlainComment},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that the kind of the previous case cannot satisfy the check when a
    // call leaves it unset.
    std::uint8_t kind = 99;
    EXPECT_EQ(ToUtf8(CommentSignature(c.text, style, c.brace, kind)), c.signature) << ToUtf8(c.text);
    EXPECT_EQ(kind, c.kind) << ToUtf8(c.text);
  }
  // Without one-liners "//1" is a plain comment of its own signature.
  TDocStyle off;
  off.OneLinerMode = TDocOneLinerMode::Disabled;
  std::uint8_t kind = 99;
  EXPECT_EQ(ToUtf8(CommentSignature(u"//1 short", off, false, kind)), "//1");
  EXPECT_EQ(kind, kDocPlainComment);
}

// ---- choosing the items ---------------------------------------------------------------

struct ChoiceCase {
  const char* name;
  std::string prolog;
  bool pickupAny;
  std::string doc;
  // True when no comment was chosen. The item is then empty and carries the style's signature
  // instead of one read from the prolog.
  bool docIsNew;
  std::string signature;
};

TEST(DocParserTest, WhichCommentBecomesTheDocumentation) {
  // Documentation runs are preferred, and the last run wins; plain comments compete by their
  // number of lines when pick-up is on. With "{ a }", two "//" lines and a two-line
  // parenthesis-star comment the sizes are 1, 2 and 2, so the earlier of the two larger ones is
  // taken. In the stray bracket case the depth must stay at 0: if it fell to -1, the next opening
  // bracket would bring it back to 0 and the inner comment would count as standing outside.
  const ChoiceCase cases[] = {
      {"an attribute splits two runs, the later wins", "/// first\n[Attr(/// inner\n)]\n/// second", true, "second",
       false, "///"},
      {"a comment in brackets is passed over", "[Attr({ big\n two\n three })]", true, "", true, "///"},
      {"blank lines between runs merge them", "/// one\n\n/// two", true, "one\ntwo", false, "///"},
      {"a plain comment between runs splits them", "/// one\n// note\n/// two", true, "two", false, "///"},
      {"the largest plain comment, the first of equals", "{ a }\n// b\n// c\n(* d\n e *)", true, "b\nc", false, "//"},
      {"a brace comment of five lines", "{ Returns\n  the\n  mask\n  of\n  it. }", true, "Returns\nthe\nmask\nof\nit.",
       false, "{"},
      {"no pick-up without the option", "{ Returns the mask. }", false, "", true, "///"},
      {"a stray ] keeps brackets counted from 0", "]\n[A({ inner })]", true, "", true, "///"},
      {"leading and trailing blank lines go", "{\n\n  text\n\n}", true, "text", false, "{"},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Entity entity;
    TDocStyle style = PlainStyle();
    style.PickupAnyComment = c.pickupAny;
    const TextLines prolog(c.prolog);
    TQorDocParser parser(style);
    parser.Parse(entity.item, prolog, false, 2);
    EXPECT_EQ(Joined(parser.DocItem().Lines()), c.doc);
    EXPECT_EQ(parser.DocItem().IsNew, c.docIsNew);
    EXPECT_EQ(ToUtf8(parser.DocItem().Signature), c.signature);
    EXPECT_EQ(entity.item.GetDocItem(0), nullptr);  // not assigned
  }
}

// A line joins the one before it with a single blank and loses its indent, unless it starts with a
// tag. Empty lines are kept and part the paragraphs. In the second case "two" joins "one", the
// param line starts afresh, "three" is appended to the param line, and "four" stays apart behind
// the empty line.
TEST(DocParserTest, UnwrapJoinsParagraphsAndKeepsTagLines) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"one\ntwo\nthree", "one two three"},
      {"one\n  two\n<param name=\"x\">\nthree\n\nfour", "one two\n<param name=\"x\"> three\n\nfour"},
      {"\n\na", "\n\na"},
      {"<a>\n<b>", "<a>\n<b>"},
  };
  for (const Case& c : cases) {
    TextLines lines(c.in);
    UnwrapLines(lines);
    EXPECT_EQ(Joined(lines), c.out) << c.in;
  }
  // The parser unwraps what it reads with the option.
  Entity entity;
  TextLines prolog("/// one\n/// two\n/// three\n/// <returns>x</returns>");
  // The default style is used on purpose here, since it has unwrapping switched on; PlainStyle
  // would keep the three lines.
  TDocStyle style;
  TQorDocParser parser(style);
  parser.Parse(entity.item, prolog, false, 2);
  EXPECT_EQ(Joined(parser.DocItem().Lines()), "one two three\n<returns>x</returns>");
}

// ---- writing ----------------------------------------------------------------------------

struct WriteCase {
  const char* name;
  std::string prolog;
  TDocStyle style;
  // An empty string is a change too: it clears the documentation, and Render then takes the
  // comment out of the prolog.
  const char* doc;       // nullptr: not modified
  const char* oneLiner;  // nullptr: not modified
  int indentation;
  std::string result;
  // Stays the last member, so that the cases can leave it out of their initializer lists and get
  // Pascal.
  TSourceLanguageKind language = TSourceLanguageKind::lanPascal;
};

// The one-liner mode decides where the text goes. With one-liners on, a change to either item
// takes both out and writes them together at the top, in the order the mode gives, and other
// comments move below them. With one-liners disabled, an existing documentation is replaced where
// it stands, and only a new one goes on top.
TEST(DocParserTest, WhatRenderWrites) {
  TDocStyle csharp = PlainStyle();
  csharp.OneLinerMode = TDocOneLinerMode::Disabled;
  TDocStyle after = PlainStyle();
  after.OneLinerMode = TDocOneLinerMode::AfterDoc;
  TDocStyle compact = PlainStyle();
  compact.CompactDocumentation = true;
  TDocStyle wrapped = PlainStyle();
  wrapped.ApplyWrapped = true;
  // The width counts the text without signature and indentation. "The quick brown fox" has 19
  // characters and fits into 20; " jumps" would make it 25 and so starts the next line, although
  // the first line with its "/// " is 23 characters long.
  wrapped.WrapWidth = 20;
  // Details worth keeping in mind when changing a case: in the compact form the following lines
  // are indented by the width of the opener, three blanks for a parenthesis-star, while an empty
  // line gets no blanks at all. Leading blanks of a text line are content and stay behind the
  // signature, so "  a  " becomes "///   a". When both items sit on one line, that line must be
  // removed once only, or the "// keep" below it would go as well.
  const WriteCase cases[] = {
      {"only the one-liner changes: both rewritten, one-liner first, at the top",
       "// keep\n/// a\n/// b\n/// c\n//1 old", PlainStyle(), nullptr, "new", 0,
       "//1 new\n/// a\n/// b\n/// c\n// keep"},
      {"one-liner after the documentation", "//1 old\n/// a", after, nullptr, "new", 0, "/// a\n//1 new"},
      {"C#: the documentation stays in place", "// note\n/// <summary>\n/// Old\n/// </summary>\n[Obsolete]", csharp,
       "<summary>\nNew\n</summary>", nullptr, 0, "// note\n/// <summary>\n/// New\n/// </summary>\n[Obsolete]"},
      {"a brace comment keeps its signature and closer", "[A]\n{ one\n  two\n  three\n  four\n  five }", csharp,
       "one\ntwo", nullptr, 2, "[A]\n  {\n  one\n  two\n  }"},
      {"compact parenthesis star", "(* x *)", compact, "one\n\ntwo", nullptr, 0, "(* one\n\n   two *)"},
      {"a parenthesis-star comment closes with *)", "(* x *)", csharp, "one", nullptr, 0, "(*\none\n*)"},
      {"a slash-star comment closes with */", "/* x */", csharp, "one", nullptr, 0, "/*\none\n*/",
       TSourceLanguageKind::lanCSharp},
      {"cleared documentation goes, the rest stays", "// keep\n/// doc\n[A]", csharp, "", nullptr, 0, "// keep\n[A]"},
      {"a new documentation goes on top in the profile's signature", "[A]", csharp, "Adds.", nullptr, 4,
       "    /// Adds.\n[A]"},
      {"a new one-liner takes its signature", "/// doc", PlainStyle(), nullptr, "One.", 0, "//1 One.\n/// doc"},
      {"wrapped to the width", "/// x", wrapped, "The quick brown fox jumps over it.", nullptr, 0,
       "/// The quick brown fox\n/// jumps over it."},
      {"blank lines at the ends and blanks at the right go", "/// x", csharp, "\n  a  \n\n", nullptr, 0, "///   a"},
      {"both sharing a line lose it once", "{ doc } //1 sum\n// keep", PlainStyle(), "Doc.", "Sum.", 0,
       "//1 Sum.\n{\nDoc.\n}\n// keep"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Entity entity(c.language);
    TextLines prolog(c.prolog);
    TQorDocParser parser(c.style);
    parser.Parse(entity.item, prolog, true, 2);
    if (c.doc != nullptr) {
      parser.DocItem().SetLines(TextLines(c.doc));
      // Whatever SetLines makes of an empty list, the item must reach Render without a line, for
      // that is what removes the comment.
      if (std::string(c.doc).empty()) parser.DocItem().Lines().Clear();
      // Render goes by this flag and not by a comparison of the texts; the round trip above sets
      // it on unchanged lines and still gets them written.
      parser.DocItem().Modified = true;
    }
    if (c.oneLiner != nullptr) {
      parser.OneLinerItem().SetLines(TextLines(c.oneLiner));
      parser.OneLinerItem().Modified = true;
    }
    parser.Indentation = c.indentation;
    EXPECT_TRUE(parser.Render(prolog, 2));
    EXPECT_EQ(Joined(prolog), c.result);
  }
}

TEST(DocParserTest, RefusesWhereOtherTextSharesTheCommentsLines) {
  struct Case {
    const char* name;
    std::string prolog;
    bool doc;  // modify the documentation, else the one-liner
    // Counted from 1 within the prolog, as the message shows it.
    int line;
  } cases[] = {
      {"an attribute before the comment", "[A] /// doc", true, 1},
      {"a directive inside a merged run", "/// a\n{$IFDEF X}\n/// b\n{$ENDIF}", true, 2},
      {"a code comment behind it", "/// doc\n{ a } { b } //1 x", false, 2},
      {"an unchanged item carrying the changed one along", "{ doc } //1 sum\n// keep", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entity entity;
    TextLines prolog(c.prolog);
    TQorDocParser parser(PlainStyle());
    parser.Parse(entity.item, prolog, true, 2);
    TQorDocItem& item = c.doc ? parser.DocItem() : parser.OneLinerItem();
    item.SetLines(TextLines("new"));
    item.Modified = true;
    // Stays in place when nothing is thrown, so a missing refusal shows up as a wrong message.
    std::string message = "<none>";
    try {
      (void)parser.Render(prolog, 2);
    } catch (const EQoToolsException& e) {
      message = ToUtf8(e.Message());
    }
    EXPECT_EQ(message, ToUtf8(Format(kDocSharesLine, {c.line})));
    // The prolog must be as before, so the check has to be finished before the first line is taken
    // out.
    EXPECT_EQ(Joined(prolog), c.prolog);
  }
}

// The same input goes to both setters. Blanks around a signature are cut, and when nothing is left
// the default of that setter comes back, "///" for the documentation and "//1" for the one-liner.
TEST(DocParserTest, ProfileSignaturesAreTrimmedAndNeverEmpty) {
  TQorDocumentationOptions options;
  // A reference into the options: what is set through it is read again below by way of the Pascal
  // style.
  TQorDocProfile& profile = options.GetProfile(1);
  struct Case {
    const char16_t* in;
    const char* doc;
    const char* oneLiner;
  } cases[] = {{u"", "///", "//1"}, {u"   ", "///", "//1"}, {u" //! ", "//!", "//!"}, {u"{:", "{:", "{:"}};
  for (const Case& c : cases) {
    profile.SetDocSignature(c.in);
    profile.SetOneLinerSignature(c.in);
    EXPECT_EQ(ToUtf8(profile.DocSignature()), c.doc);
    EXPECT_EQ(ToUtf8(profile.OneLinerSignature()), c.oneLiner);
  }
  // The style a language's profile gives.
  profile.SetDocSignature(u"{:");
  profile.CompactDocumentation = true;
  options.SetUnwrap(false);
  const TDocStyle style = DocStyleFromOptions(options, TSourceLanguageKind::lanPascal);
  EXPECT_EQ(ToUtf8(style.DocSignature), "{:");
  EXPECT_TRUE(style.CompactDocumentation);
  EXPECT_FALSE(style.Unwrap);
  EXPECT_EQ(style.OneLinerMode, TDocOneLinerMode::BeforeDoc);
  EXPECT_EQ(DocStyleFromOptions(options, TSourceLanguageKind::lanCSharp).OneLinerMode, TDocOneLinerMode::Disabled);
}

// ---- the prolog editor in the module editor ------------------------------------------

class PrologEditorTest : public test::EditingTest {};

constexpr const char* kUnit =
    "unit u;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TFoo = class\n"
    "  public\n"
    "    { keep me }\n"
    "    /// Old text.\n"
    "    procedure Bar;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TFoo.Bar;\n"
    "begin\n"
    "end;\n"
    "\n"
    "end.\n";

// Walks the tree with a stack instead of recursion. Children are pushed in order and taken from
// the back, so of several matches the one in the last branch is found first. The kind is part of
// the search because a declaration and its implementation can share a name. Gives nullptr when
// nothing matches; the item remains the model's.
TCodeItem* FindMethod(TCodeItem& root, StringView name, TCodeItemKind kind) {
  std::vector<TCodeItem*> pending{&root};
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    if (item->Name() == name && item->Kind() == kind) return item;
    for (int i = 0; i < item->GetChildCount(); ++i) pending.push_back(item->GetChild(i));
  }
  return nullptr;
}

TEST_F(PrologEditorTest, RewritesTheDocumentationInOneTransaction) {
  TextLines text(kUnit);
  TModuleItem& model = Parse(text.Text());
  TCodeItem* method = FindMethod(model, u"Bar", ckMethod);
  ASSERT_NE(method, nullptr);
  ASSERT_TRUE(method->HasProlog());
  TStringsSynchronizer sync(text);
  int changes = 0;
  sync.OnChange = [&](TObject*) { ++changes; };
  TModuleEditor editor(&model, &sync);
  TModuleEditorOptions options;
  editor.SetOptions(options);
  TDocStyle style = PlainStyle();
  // Without one-liners the documentation is replaced in place, below the kept comment. With them
  // it would move to the top of the prolog, as the indentation test at the end shows.
  style.OneLinerMode = TDocOneLinerMode::Disabled;

  const TextLines doc("New text,\nin two lines.");
  ASSERT_TRUE(RewriteEntityDocumentation(editor, *method, &doc, nullptr, style));
  EXPECT_EQ(changes, 2);  // one transaction: opened and closed once
  TextLines expected(kUnit);
  expected.Put(8, u"    /// New text,");
  expected.Insert(9, u"    /// in two lines.");
  EXPECT_EQ(Joined(text), Joined(expected));
  EXPECT_EQ(method->LineNr(), 10);
  EXPECT_EQ(method->PrologLine(), 7);

  // The same text again: no change, nothing written.
  changes = 0;
  EXPECT_FALSE(RewriteEntityDocumentation(editor, *method, &doc, nullptr, style));
  EXPECT_EQ(Joined(text), Joined(expected));

  // The implementation has no prolog: a new documentation goes above it.
  TCodeItem* impl = FindMethod(model, u"TFoo.Bar", ckMethodImpl);
  // The model may name the implementation with or without its class; either is accepted.
  if (impl == nullptr) impl = FindMethod(model, u"Bar", ckMethodImpl);
  ASSERT_NE(impl, nullptr);
  ASSERT_FALSE(impl->HasProlog());
  // Taken before the rewrite, which moves the item's line. The new comment then stands on the
  // header's old line and the header one below.
  const int header = impl->LineNr();
  const TextLines implDoc("Does it.");
  ASSERT_TRUE(RewriteEntityDocumentation(editor, *impl, &implDoc, nullptr, style));
  EXPECT_EQ(ToUtf8(text.Get(header)), "/// Does it.");
  EXPECT_EQ(ToUtf8(text.Get(header + 1)), "procedure TFoo.Bar;");
  EXPECT_EQ(impl->LineNr(), header + 1);
  EXPECT_EQ(impl->PrologLine(), header);
}

TEST_F(PrologEditorTest, ARefusalChangesNothing) {
  std::string unit = kUnit;
  // The 16 characters are the whole line of the kept comment with its line break. Its replacement
  // puts a documentation comment behind the kept one, so the run to be rewritten starts on a
  // shared line. The message says 1 because it counts from the start of the prolog, not of the
  // unit.
  unit.replace(unit.find("    { keep me }\n"), 16, "    { keep me } /// Old\n");
  TextLines text(unit);
  TModuleItem& model = Parse(text.Text());
  TCodeItem* method = FindMethod(model, u"Bar", ckMethod);
  ASSERT_NE(method, nullptr);
  TStringsSynchronizer sync(text);
  TModuleEditor editor(&model, &sync);
  TModuleEditorOptions options;
  editor.SetOptions(options);
  const TextLines doc("New.");
  EXPECT_EQ(Message([&] { (void)RewriteEntityDocumentation(editor, *method, &doc, nullptr, PlainStyle()); }),
            ToUtf8(Format(kDocSharesLine, {1})));
  EXPECT_EQ(Joined(text), Joined(TextLines(unit)));
}

TEST_F(PrologEditorTest, IndentationOfTheWrittenLines) {
  TextLines text(kUnit);
  TModuleItem& model = Parse(text.Text());
  TCodeItem* method = FindMethod(model, u"Bar", ckMethod);
  ASSERT_NE(method, nullptr);
  TStringsSynchronizer sync(text);
  TModuleEditor editor(&model, &sync);
  TModuleEditorOptions options;
  editor.SetOptions(options);
  // A value of 0 or more is the number of blanks itself, -1 stands for the method's own
  // indentation, and for -2 the four blanks of the old comment are expected.
  for (const auto& [indent, line] : std::vector<std::pair<int, std::string>>{
           {-2, "    /// Now."},
           {-1, std::string(static_cast<size_t>(method->Indention()), ' ') + "/// Now."},
           {1, " /// Now."}}) {
    // Each pass has its own transaction and must find the original two lines again, so nothing
    // UpdateLines does may reach the next pass. Declared before the prolog editor, the transaction
    // is still open when that editor is destroyed.
    TEditTransaction transaction(editor);
    TQorPrologEditor prolog(editor, *method, PlainStyle());
    EXPECT_EQ(Joined(prolog.Lines()), "    { keep me }\n    /// Old text.");
    EXPECT_FALSE(prolog.IsModified());
    prolog.Parser().DocItem().SetLines(TextLines("Now."));
    prolog.Parser().DocItem().Modified = true;
    EXPECT_TRUE(prolog.IsModified());
    prolog.UpdateLines(indent);
    EXPECT_EQ(Joined(prolog.Lines()), line + "\n    { keep me }") << indent;
  }
}

}  // namespace
}  // namespace qor

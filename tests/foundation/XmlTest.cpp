// The XML tree, reader and writer: the dialect, its quirks, the errors with
// their positions, and the safety rules (deep nesting, no entity expansion,
// atomic saves).

#include "foundation/text/Xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/XmlReader.h"
#include "platform/rtl/system/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TempDir;

// Tables below keep their cases as UTF-8 char literals. This turns them into the UTF-16 String
// that the library takes, so a character above U+FFFF, four bytes in a literal, arrives as two
// Chars.
String U(std::string_view s) { return FromUtf8(s); }
std::string N(StringView s) { return ToUtf8(s); }

// The returned pointer owns the whole tree. Element pointers taken from it are valid only while
// the document lives, so a test that assigns a second Parse result to the same variable must fetch
// its elements again. An exception from the reader passes through to the caller, and the half-read
// document is freed on the way.
std::unique_ptr<TXMLDocument> Parse(std::string_view utf8) {
  auto doc = std::make_unique<TXMLDocument>();
  TXMLFiler::LoadXMLText(U(utf8), *doc);
  return doc;
}

String FixtureText() { return FromUtf8(test::ReadBytes(test::DataDir() + "/xml/favorites.xml")); }

// Children of a kind, in order.
std::vector<TXMLElement*> ChildrenOf(const TXMLElement& e, TXMLNodeKind kind) {
  std::vector<TXMLElement*> result;
  for (int i = 0; i < e.GetChildCount(); ++i) {
    if (e.GetChild(i)->Kind() == kind) result.push_back(e.GetChild(i));
  }
  return result;
}

// ============================================================================
// The tree
// ============================================================================

TEST(XmlTree, CreatedNodesJoinTheirParentAndDeletingANodeLeavesIt) {
  TXMLDocument doc;
  TXMLElement* root = doc.AddElement(u"Root");
  TXMLElement* a = TXMLElement::Create(root, u"A");
  // The second argument is the value and the third the name, the same order as AddNode uses. A
  // text node has its content in the value, so the name is left empty here.
  TXMLElement* b = TXMLElement::CreateNode(root, u"text", u"", xnText);
  TXMLElement* c = root->AddElement(u"C");
  ASSERT_EQ(root->GetChildCount(), 3);
  EXPECT_EQ(a->Parent(), root);
  EXPECT_EQ(root->GetChild(1), b);
  EXPECT_EQ(b->Value(), u"text");
  // The destructor takes the node out of its parent's list. Without that the root would keep a
  // dangling pointer and free the node again when doc goes. The later sibling moves up, so C goes
  // from index 2 to index 1.
  delete b;
  ASSERT_EQ(root->GetChildCount(), 2);
  EXPECT_EQ(root->GetChild(0), a);
  EXPECT_EQ(root->GetChild(1), c);
  // Two children are left, so 0 and 1 are the valid indexes. 2 is the first one past the end and
  // -1 the first one below; both must throw rather than return null.
  EXPECT_THROW(root->GetChild(2), EListError);
  EXPECT_THROW(root->GetChild(-1), EListError);
}

TEST(XmlTree, FindChildPathAndNamesIgnoreCase) {
  // The root gets three children: Editor at index 0, editor at index 1 and the text node at index
  // 2. The two elements differ in letter case only, so a lookup has to choose between them.
  auto doc = Parse("<Config><Editor><Font Name=\"Mono\"/></Editor><editor/>text</Config>");
  TXMLElement* root = doc->GetRootElement();
  ASSERT_NE(root, nullptr);
  // Starts at a value that FindChild would not give back here, so the checks below prove that it
  // sets the index both on success (0) and on failure (-1).
  int index = 99;
  TXMLElement* editor = root->FindChild(u"EDITOR", index);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(index, 0);  // the first of the two
  EXPECT_EQ(root->FindChild(u"missing", index), nullptr);
  EXPECT_EQ(index, -1);
  // The path starts below the document, so its first name is the root element itself. Each step
  // looks among the children of the node found before it, and a step without a match gives null
  // for the whole path, as the next line shows.
  EXPECT_EQ(doc->FindPath({u"config", u"editor", u"FONT"})->Attributes().GetValue(u"name"), u"Mono");
  EXPECT_EQ(doc->FindPath({u"config", u"nothing", u"font"}), nullptr);
  // With no names there is no step to take, and the search ends where it began, at the document.
  EXPECT_EQ(doc->FindPath(std::vector<String>{}), doc.get());
  EXPECT_TRUE(TXMLElement::IsElementNamed(editor, u"eDiToR"));
  EXPECT_FALSE(TXMLElement::IsElementNamed(root->GetChild(2), u""));  // the text node
  EXPECT_FALSE(TXMLElement::IsElementNamed(nullptr, u"x"));
}

TEST(XmlTree, GetRootElementSkipsInstructionsAndDocType) {
  auto doc = Parse("<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<!-- c -->\n<r/>");
  ASSERT_EQ(doc->GetChildCount(), 3);  // the comment is dropped
  EXPECT_EQ(doc->GetChild(0)->Kind(), xnInstruction);
  EXPECT_EQ(doc->GetChild(1)->Kind(), xnDocType);
  // The instruction and the DOCTYPE take indexes 0 and 1, so the root element is not simply child
  // 0. Code that needs it has to go through GetRootElement, which gives null when there is no
  // element.
  EXPECT_EQ(doc->GetRootElement(), doc->GetChild(2));
  TXMLDocument empty;
  EXPECT_EQ(empty.GetRootElement(), nullptr);
}

TEST(XmlTree, AddChildFromAnotherParentMovesTheNode) {
  TXMLDocument doc;
  TXMLElement* oldParent = doc.AddElement(u"old");
  TXMLElement* newParent = doc.AddElement(u"new");
  TXMLElement* node = oldParent->AddElement(u"node");
  node->AddElement(u"grandchild");
  // AddChild takes the node out of its old parent before the new one owns it, and its subtree goes
  // along. If both lists held the node, each parent would free it.
  newParent->AddChild(node);
  EXPECT_EQ(oldParent->GetChildCount(), 0);
  ASSERT_EQ(newParent->GetChildCount(), 1);
  EXPECT_EQ(node->Parent(), newParent);
  // Freeing the old parent must not free the moved node (ASan would report
  // the use below, or a double free when the document goes).
  delete oldParent;
  EXPECT_EQ(node->GetChild(0)->Name(), u"grandchild");
  // Adding an existing child again changes nothing.
  newParent->AddChild(node);
  EXPECT_EQ(newParent->GetChildCount(), 1);
  // A null child is ignored: nothing is thrown and no empty entry is added to the list.
  newParent->AddChild(nullptr);
  EXPECT_EQ(newParent->GetChildCount(), 1);
}

TEST(XmlTree, RecursionIsRefused) {
  TXMLDocument doc;
  TXMLElement* a = doc.AddElement(u"a");
  TXMLElement* b = a->AddElement(u"b");
  TXMLElement* c = b->AddElement(u"c");
  // Tries the node itself, its parent and its grandparent. A check of the direct parent alone
  // would let the last one through and close a ring a, b, c, a, in which every node owns the next
  // and none can be reached from the document.
  for (TXMLElement* ancestor : {c, b, a}) {
    try {
      c->AddChild(ancestor);
      FAIL() << "no exception for " << N(ancestor->Name());
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Recursion detected");
    }
  }
  // The static route has to refuse the same rings as AddChild: a node below its own grandchild,
  // and a node below itself.
  EXPECT_THROW(TXMLElement::SetXMLParent(a, c), Exception);
  EXPECT_THROW(TXMLElement::SetXMLParent(b, b), Exception);
  // The tree is unchanged.
  EXPECT_EQ(c->Parent(), b);
  // The refusal must come before any unlinking. Had the node been detached first, the exception
  // would leave it without a parent and nothing would free it.
  EXPECT_EQ(b->Parent(), a);
  EXPECT_EQ(a->Parent(), &doc);
  EXPECT_EQ(doc.GetChildCount(), 1);
}

TEST(XmlTree, SetXMLParentAndRemoveXMLChildHandOverOwnership) {
  TXMLDocument doc;
  TXMLElement* a = doc.AddElement(u"a");
  TXMLElement* b = doc.AddElement(u"b");
  TXMLElement* node = a->AddElement(u"node");
  // Moves the node in one call: it leaves the list of a and joins that of b, so it has one owner
  // throughout. Setting the parent it already has must not add it a second time.
  TXMLElement::SetXMLParent(node, b);
  EXPECT_EQ(a->GetChildCount(), 0);
  EXPECT_EQ(b->GetChild(0), node);
  TXMLElement::SetXMLParent(node, b);  // already there
  EXPECT_EQ(b->GetChildCount(), 1);

  // A null parent detaches the node without freeing it. From here the caller owns it, which is why
  // a unique_ptr takes it on the next line; otherwise it would leak.
  TXMLElement::SetXMLParent(node, nullptr);
  std::unique_ptr<TXMLElement> detached(node);
  EXPECT_EQ(detached->Parent(), nullptr);
  EXPECT_EQ(b->GetChildCount(), 0);

  TXMLElement* other = b->AddElement(u"other");
  // RemoveXMLChild also only unlinks and leaves the freeing to the caller, unlike delete, which
  // unlinks and frees.
  TXMLElement::RemoveXMLChild(b, other);
  std::unique_ptr<TXMLElement> removed(other);
  EXPECT_EQ(b->GetChildCount(), 0);
  EXPECT_EQ(removed->Parent(), nullptr);
  // The unique_ptr keeps ownership here, as get() only lends the pointer. The call must neither
  // free the node nor fail when it is not in the list.
  TXMLElement::RemoveXMLChild(b, removed.get());  // not a child: nothing
}

TEST(XmlTree, ClearEmptiesTheNodeAndTheDocumentResetsItsDeclaration) {
  auto doc = Parse("<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\"?><!DOCTYPE snippets><s a=\"1\"/>");
  // The document's name comes from the DOCTYPE, not from the root element, which is called s here.
  // Version, encoding and standalone are copied from the declaration.
  EXPECT_EQ(doc->Name(), u"snippets");
  EXPECT_EQ(doc->Version(), u"1.1");
  EXPECT_EQ(doc->Encoding(), u"UTF-8");
  EXPECT_EQ(doc->Standalone(), u"yes");
  TXMLElement* s = doc->GetRootElement();
  s->SetValue(u"v");
  s->AddElement(u"child");
  // Clear on an element also empties its name, value and attributes, so the element stays in the
  // tree as a nameless node until it is filled again.
  s->Clear();
  EXPECT_EQ(s->GetChildCount(), 0);
  EXPECT_EQ(s->Name(), u"");
  EXPECT_EQ(s->Value(), u"");
  EXPECT_EQ(s->Attributes().Count(), 0);

  // The setting is off by default, so it is switched on first; otherwise a Clear that reset it
  // could not be told from one that leaves it alone.
  doc->SetPreserveCase(true);
  doc->Clear();
  EXPECT_EQ(doc->GetChildCount(), 0);
  // The name and the version go back to defaults that are not empty, so a cleared document still
  // writes a DOCTYPE line and a version. Encoding and standalone go back to empty, which leaves
  // them out of the declaration.
  EXPECT_EQ(doc->Name(), u"Document");
  EXPECT_EQ(doc->Version(), u"1.0");
  EXPECT_EQ(doc->Encoding(), u"");
  EXPECT_EQ(doc->Standalone(), u"");
  EXPECT_TRUE(doc->PreserveCase());  // a setting, not read from the file
}

TEST(XmlTree, DeepTreesAreFreedAndWrittenWithoutRecursion) {
  // Far deeper than any call stack would allow for a recursive walk.
  constexpr int kDepth = 300000;
  auto doc = std::make_unique<TXMLDocument>();
  doc->SetIndent(false);  // one tab per level would make the text quadratic
  TXMLElement* node = doc.get();
  for (int i = 0; i < kDepth; ++i) node = node->AddElement(u"n");
  node->AddNode(u"leaf", u"", xnText);
  const String text = TXMLFiler::XMLToText(*doc);
  // Each level adds a start tag line of 5 characters, <n> with CR LF, and an end tag line of 6.
  // With 300000 levels that is 3300000, and the declaration, DOCTYPE and leaf lines add 23 + 21 +
  // 6 = 50.
  EXPECT_EQ(text.size(), String(u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE Document>\r\nleaf\r\n").size() +
                             static_cast<size_t>(kDepth) * (5 + 6));
  // Freeing a middle node frees everything below it.
  TXMLElement* middle = doc->GetRootElement();
  // Goes down 150000 levels from the root, so the delete below frees that element, the 149999
  // elements under it and the leaf. The other 150000 are left for doc.reset(), which makes both
  // calls free a chain far too deep for recursion.
  for (int i = 0; i < kDepth / 2; ++i) middle = middle->GetChild(0);
  delete middle;
  doc.reset();
}

// ============================================================================
// Text routines
// ============================================================================

TEST(XmlText, EscapeXMLText) {
  // The five markup characters are escaped in either mode; controls decides whether characters
  // below U+0020 become references too. The space, U+0020, is the first one left alone. References
  // use upper-case hex without leading zeros, so 0x1F gives &#x1F;. An & that already begins an
  // entity is escaped again, so that decoding once gives back the exact input.
  struct Case {
    const char* in;
    bool controls;
    const char* out;
  } cases[] = {
      {"plain text", false, "plain text"},
      {"a & b < c > d ' e \" f", false, "a &amp; b &lt; c &gt; d &apos; e &quot; f"},
      {"&amp;", false, "&amp;amp;"},
      {"line1\nline2\ttab\r", false, "line1\nline2\ttab\r"},
      {"line1\nline2\ttab\r", true, "line1&#xA;line2&#x9;tab&#xD;"},
      {"\x01\x1f ", true, "&#x1;&#x1F; "},
      {"\xc3\xa4\xf0\x9f\x98\x80", true, "\xc3\xa4\xf0\x9f\x98\x80"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(N(EscapeXMLText(U(c.in), c.controls)), c.out) << c.in;
  }
}

TEST(XmlText, DecodeXMLEntities) {
  // Decoding is one pass from left to right whose output is not looked at again: &amp;lt; gives
  // &lt; and not <. This is what makes it the reverse of EscapeXMLText. The number with twenty
  // digits does not fit in 64 bits, so a parser that let it wrap around could land on a valid
  // character; it has to be refused by range instead.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"no entities", "no entities"},
      {"&amp;&gt;&lt;&apos;&quot;", "&><'\""},
      {"&AMP;&Lt;&QUOT;", "&<\""},  // any letter case
      {"&amp;lt;", "&lt;"},         // decoded once
      {"&#65;&#x42;&#x6a;&#x6A;", "ABjj"},
      {"&#xA;&#10;&#13;", "\n\n\r"},
      {"&#xE4;&#8364;", "\xc3\xa4\xe2\x82\xac"},
      // Above U+FFFF: a surrogate pair.
      {"&#x1F600;&#128512;&#x10FFFF;", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      // Invalid references stay as written.
      {"&#X41;", "&#X41;"},  // only a lower-case x
      {"&#x;&#;&#12", "&#x;&#;&#12"},
      {"&#x110000;&#0;&#xD800;", "&#x110000;&#0;&#xD800;"},
      {"&#99999999999999999999;", "&#99999999999999999999;"},
      {"&#65 ;", "&#65 ;"},
      // Other entities and lone ampersands stay.
      {"&nbsp;&copy; & &am &", "&nbsp;&copy; & &am &"},
      {"a&&amp;b", "a&&b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(N(DecodeXMLEntities(U(c.in))), c.out) << c.in;
  }
}

TEST(XmlText, TrimXMLTextCutsOnlyToTheOuterLineBreaks) {
  // At each end, blanks are cut up to and including the outermost line break, and only if there is
  // one. The writer puts a text on lines of its own, so this removes the breaks it added and keeps
  // the text's own indentation. For a break, two spaces, text, a break and two spaces, the result
  // is two spaces and text. CR LF and LF CR count as one break, CR CR as two.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  text  ", "  text  "},  // no line break: nothing removed
      {"\n  text\n  ", "  text"},
      {"  \r\n\ttext\t\r\n", "\ttext\t"},
      {"\n\n  text\n\n", "\n  text\n"},  // one line break at each end
      {"\r\r text", "\r text"},
      {"\n\rtext\r\n", "text"},  // LF CR is one line break
      {"text\n\r", "text"},
      {"a\n\nb", "a\n\nb"},
      {"\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(N(TrimXMLText(U(c.in))), c.out) << c.in;
  }
}

// ============================================================================
// The scanner
// ============================================================================

TEST(XmlParser, TokenKindsAndTheirText) {
  const String text =
      u"<?xml version=\"1.0\"?>\n<!DOCTYPE d [ <!ENTITY e \"x\"> ]>\n<!-- c -->\n"
      u"<d a=\"x>y\">  text &amp; more<e/></d ><![CDATA[ <raw> ]]>&nbsp;";
  // The line breaks between the first tokens yield no token of their own, while a text keeps its
  // leading blanks. Text comes out already decoded; the other tokens come out as written, with
  // their delimiters. A > inside double quotes does not end a tag, nor does one inside the
  // brackets end the DOCTYPE.
  TXMLParser parser(text);
  struct Expected {
    TXMLTokenKind kind;
    const char* text;
  } expected[] = {
      {xtInstruction, "<?xml version=\"1.0\"?>"},
      {xtDocType, "<!DOCTYPE d [ <!ENTITY e \"x\"> ]>"},
      {xtComment, "<!-- c -->"},
      {xtStartTag, "<d a=\"x>y\">"},
      {xtText, "  text & more"},
      {xtEmptyTag, "<e/>"},
      {xtEndTag, "</d >"},
      {xtCData, "<![CDATA[ <raw> ]]>"},
      {xtEntity, "&nbsp;"},
  };
  for (const Expected& e : expected) {
    ASSERT_EQ(parser.NextToken(), e.kind) << e.text;
    EXPECT_EQ(N(parser.TokenText()), e.text);
  }
  // The end can be asked for again: once the text is used up, NextToken keeps giving xtNone, so a
  // loop may look at it more than once.
  EXPECT_EQ(parser.NextToken(), xtNone);
  EXPECT_EQ(parser.NextToken(), xtNone);
}

TEST(XmlParser, AttributeQuirks) {
  // The scanner accepts much that XML forbids. In a=unquoted, the value after = is not quoted, so
  // a ends with an empty value and unquoted is then read as the next attribute's name. A repeated
  // name overwrites the value but keeps its first position, so a=1, b=2, A=3 gives a=3, b=2.
  struct Case {
    const char* tag;
    const char* name;
    const char* attributes;  // name=value;...
  } cases[] = {
      {"<item a=\"1\" b='2'>", "item", "a=1;b=2;"},
      {"<item a = \"1\"\tb\n=\n'2'/>", "item", "a=1;b=2;"},
      {"<item flag>", "item", "flag=;"},                                // no value
      {"<item a=unquoted>", "item", "a=;unquoted=;"},                   // the value becomes a name
      {"<item a=\"1\" b=\"2\" A=\"3\">", "item", "a=3;b=2;"},           // first place, last value
      {"<item a=\"1\" b=\"2\" A>", "item", "a=;b=2;"},                  // a bare repeat empties it
      {"<item \xc3\x84=\"1\" \xc3\xa4=\"2\">", "item", "\xc3\x84=2;"},  // names fold beyond ASCII
      {"<item a=\"1\"b=\"2\"/>", "item", "a=1;b=2;"},
      {"<item a \"1\">", "item", "a=1;"},  // '=' is optional
      {"<item a=\"x &amp; &lt;y&gt; &#xA;\">", "item", "a=x & <y> \n;"},
      {"<item a=\"it's\" b='say \"hi\"'>", "item", "a=it's;b=say \"hi\";"},
      {"<item a=\"\">", "item", "a=;"},
      {"<ns:item xml:lang=\"en\">", "ns:item", "xml:lang=en;"},
      {"<>", "", ""},
  };
  for (const Case& c : cases) {
    const String tag = U(c.tag);
    TXMLParser parser(tag);
    // ParseAttributes works on the current token, so NextToken has to come first and must have
    // found a start tag or an empty tag.
    const TXMLTokenKind kind = parser.NextToken();
    ASSERT_TRUE(kind == xtStartTag || kind == xtEmptyTag) << c.tag;
    // An element without a parent can live on the stack, as no other node will free it.
    // ParseAttributes fills in its name as well as its attributes.
    TXMLElement element(nullptr, u"");
    parser.ParseAttributes(element);
    EXPECT_EQ(N(element.Name()), c.name) << c.tag;
    std::string attributes;
    for (int i = 0; i < element.Attributes().Count(); ++i) {
      // Joins the attributes in stored order, so one string comparison covers names, values, their
      // count and their order.
      attributes += N(element.Attributes().GetName(i)) + "=" + N(element.Attributes().GetValueAt(i)) + ";";
    }
    EXPECT_EQ(attributes, c.attributes) << c.tag;
  }
}

// A tag with very many attributes, every name given twice in other letter
// case: the same rules hold (first place, last value), and such a tag is read
// in linear time (bench/xml_bench.cpp).
TEST(XmlParser, ManyAttributesFollowTheSameRules) {
  constexpr int kNames = 20000;
  String tag = u"<item";
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kNames; ++i) {
      // The first round's format has a single placeholder and leaves the second argument unused.
      // The second round writes the number as the value, so name7="first" is followed by NAME7="7"
      // and must end as name7 with the value 7.
      tag += Format(round == 0 ? u" name%d=\"first\"" : u" NAME%d=\"%d\"", {i, i});
    }
  }
  // A name without a value directly before the slash: the slash must end the name and not become
  // part of it. It also makes the expected count kNames + 1.
  tag += u" extra/>";
  TXMLDocument doc;
  TXMLFiler::LoadXMLText(tag, doc);
  const TDictionary& attributes = doc.GetRootElement()->Attributes();
  ASSERT_EQ(attributes.Count(), kNames + 1);
  for (int i = 0; i < kNames; ++i) {
    ASSERT_EQ(attributes.GetName(i), Format(u"name%d", {i}));
    ASSERT_EQ(attributes.GetValueAt(i), IntToStr(i));
  }
  EXPECT_EQ(attributes.GetName(kNames), u"extra");
}

// ============================================================================
// Reading
// ============================================================================

TEST(XmlReader, ReadsTheFixture) {
  TXMLDocument doc;
  TXMLFiler::LoadXMLText(FixtureText(), doc);
  EXPECT_EQ(doc.Name(), u"favorites");
  EXPECT_EQ(doc.Version(), u"1.0");
  EXPECT_EQ(doc.Encoding(), u"UTF-8");
  ASSERT_EQ(doc.GetChildCount(), 3);
  TXMLElement* decl = doc.GetChild(0);
  // The declaration is stored twice: as a node with its raw text, and taken apart into the
  // document's Version and Encoding. The writer builds its declaration from those fields, not from
  // this node.
  EXPECT_EQ(decl->Kind(), xnInstruction);
  EXPECT_EQ(decl->Name(), u"xml");
  EXPECT_EQ(decl->Value(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  TXMLElement* dtd = doc.GetChild(1);
  EXPECT_EQ(dtd->Kind(), xnDocType);
  EXPECT_EQ(dtd->Name(), u"DTD");
  EXPECT_EQ(dtd->Value(), u"<!DOCTYPE favorites>");
  // The words after the DOCTYPE keyword are read as attributes without values, so the declared
  // name turns up as an attribute name.
  EXPECT_TRUE(dtd->Attributes().Contains(u"favorites"));

  TXMLElement* root = doc.GetRootElement();
  EXPECT_EQ(root->Attributes().GetValue(u"version"), u"2");
  std::vector<TXMLElement*> folders = ChildrenOf(*root, xnElement);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(root->GetChildCount(), 2);  // white space between tags is dropped
  std::vector<TXMLElement*> items = ChildrenOf(*folders[0], xnElement);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1]->Name(), u"item");
  EXPECT_EQ(items[1]->Attributes().GetValue(u"name"), u"Tools & helpers");
  EXPECT_EQ(items[1]->Attributes().GetValue(u"LINE"), u"1");
  EXPECT_EQ(doc.FindPath({u"favorites", u"folder"}), folders[0]);
  TXMLElement* text = folders[1]->FindChild(u"note")->GetChild(0);
  EXPECT_EQ(text->Kind(), xnText);
  // The entities are decoded on reading, so the value holds real < and > characters and has to be
  // escaped again when it is written.
  EXPECT_EQ(text->Value(), u"Remember the <interface> section");
}

TEST(XmlReader, TextNodes) {
  // A run of blanks alone makes no node, which is why one list is empty. Comments and instructions
  // make no node under the root but still split the text around them, giving a, b and c as three
  // nodes. A CDATA section comes back as a plain text node with its content not decoded, so &amp;
  // inside it stays five characters long.
  struct Case {
    const char* xml;
    std::vector<const char*> texts;  // the text nodes under the root, in order
  } cases[] = {
      {"<r>\n\t\tindented\n\t\tsecond line\n\t</r>", {"\t\tindented\n\t\tsecond line"}},
      {"<r>  no line break  </r>", {"  no line break  "}},
      {"<r>\n   \n</r>", {}},
      {"<r>a<!-- c -->b<?pi x?>c</r>", {"a", "b", "c"}},
      {"<r>a<e/>b</r>", {"a", "b"}},
      {"<r>&lt;tag&gt; &amp; &#x263A;</r>", {"<tag> & \xe2\x98\xba"}},
      {"<r>&amp; first</r>", {"& first"}},
      {"<r>&#169; 2024</r>", {"\xc2\xa9 2024"}},
      // A named entity that starts a text is lost; inside a text it stays.
      {"<r>&nbsp;Hello &nbsp; world</r>", {"Hello &nbsp; world"}},
      {"<r><![CDATA[\n  x < y && <z/>\n]]></r>", {"  x < y && <z/>"}},
      {"<r><![CDATA[&amp;]]></r>", {"&amp;"}},
      {"<r>a > b ]]> c</r>", {"a > b ]]> c"}},
  };
  for (const Case& c : cases) {
    auto doc = Parse(c.xml);
    TXMLElement* root = doc->GetRootElement();
    ASSERT_NE(root, nullptr) << c.xml;
    std::vector<std::string> texts;
    for (TXMLElement* t : ChildrenOf(*root, xnText)) texts.push_back(N(t->Value()));
    EXPECT_EQ(texts, std::vector<std::string>(c.texts.begin(), c.texts.end())) << c.xml;
  }
}

TEST(XmlReader, TagsAndAttributes) {
  // '>' inside a double-quoted value is part of the value.
  auto doc = Parse("<r expr=\"a > b\" other='x'/>");
  // Only double quotes protect the character. The same thing in single quotes ends the tag early
  // and is reported as an unterminated value string; see the broken copies below.
  EXPECT_EQ(doc->GetRootElement()->Attributes().GetValue(u"expr"), u"a > b");
  EXPECT_EQ(doc->GetRootElement()->Attributes().GetValue(u"other"), u"x");
  // End tags in any case, with white space.
  doc = Parse("<MyItem><Sub></SUB ></myitem>");
  // The start tag decides how the name is spelled; the end tag only has to match it without regard
  // to case.
  EXPECT_EQ(doc->GetRootElement()->Name(), u"MyItem");
  EXPECT_EQ(doc->GetRootElement()->GetChild(0)->Name(), u"Sub");
  // An attribute value written with a character reference for LF.
  doc = Parse("<r v=\"one&#xA;two&#xa;three&#10;\"/>");
  EXPECT_EQ(doc->GetRootElement()->Attributes().GetValue(u"v"), u"one\ntwo\nthree\n");
  // Instructions go to the document, whatever element they appear in.
  doc = Parse("<r><e><?target some data?></e></r>");
  // The instruction stands inside e but becomes the document's second child, after the root
  // element, so its place in the text is not kept.
  ASSERT_EQ(doc->GetChildCount(), 2);
  EXPECT_EQ(doc->GetChild(1)->Kind(), xnInstruction);
  EXPECT_EQ(doc->GetChild(1)->Name(), u"Instruction");
  EXPECT_EQ(doc->GetChild(1)->Value(), u"<?target some data?>");
  EXPECT_EQ(doc->GetRootElement()->GetChild(0)->GetChildCount(), 0);
  // "<?xml-stylesheet" is not the declaration.
  doc = Parse("<?xml-stylesheet href=\"a.css\"?><r/>");
  EXPECT_EQ(doc->GetChild(0)->Name(), u"Instruction");
  // Only the real declaration is taken apart. Any other instruction keeps its whole text as the
  // value and gets no attributes, even when it looks as if it had some.
  EXPECT_EQ(doc->GetChild(0)->Attributes().Count(), 0);
  EXPECT_EQ(doc->Version(), u"1.0");
  // A U+0000 ends the text.
  TXMLDocument zero;
  // The length is given because the literal contains a U+0000: 4 characters, the zero and 7 more
  // make 12. Without it the String would stop at the zero and the broken tag behind it would not
  // be part of the test.
  TXMLFiler::LoadXMLText(String(u"<r/>\0<broken", 12), zero);
  EXPECT_EQ(zero.GetChildCount(), 1);
}

TEST(XmlReader, DocTypeName) {
  // The name is the first word after the keyword, with any white space before it, and ends at
  // white space or the closing >. An external identifier or a bracketed subset after it is
  // skipped. Without a DOCTYPE the default name stays.
  struct Case {
    const char* xml;
    const char* name;
  } cases[] = {
      {"<!DOCTYPE modulecache><r/>", "modulecache"},
      {"<!doctype  fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\"><r/>", "fontconfig"},
      {"<!DOCTYPE iso_entries [\n<!ELEMENT iso_entries (e*)>\n<!ATTLIST e a CDATA #REQUIRED>\n]><r/>", "iso_entries"},
      {"<!DOCTYPE\nsnippets\n[]><r/>", "snippets"},
      {"<r/>", "Document"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(N(Parse(c.xml)->Name()), c.name) << c.xml;
  }
}

TEST(XmlReader, NoEntityIsEverExpanded) {
  // An internal subset declaring entities (a billion-laughs bomb and an
  // external entity) is skipped: nothing is expanded or fetched.
  std::string bomb = "<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  // Each entity refers ten times to the one before, and lol1 to the plain lol. Expanding lol9
  // would give 10 to the power of 9 copies of lol, three billion characters, from an input of a
  // few hundred bytes.
  for (int i = 1; i < 10; ++i) {
    bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) bomb += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
    bomb += "\">\n";
  }
  bomb += "<!ENTITY ext SYSTEM \"file:///etc/passwd\">\n]>\n<lolz>&lol9;<a>&ext;</a><b>x &ext; y</b></lolz>";
  auto doc = Parse(bomb);
  TXMLElement* root = doc->GetRootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(doc->Name(), u"lolz");
  EXPECT_EQ(root->GetChildCount(), 2);  // the references that start a text are dropped
  // Here &ext; is the first thing in the element, so it is dropped and a stays empty. In b the
  // same reference follows other text and is kept as written, not replaced by file content.
  EXPECT_EQ(root->GetChild(0)->GetChildCount(), 0);
  EXPECT_EQ(root->GetChild(1)->GetChild(0)->Value(), u"x &ext; y");
}

TEST(XmlReader, NestingIsLimited) {
  // Builds depth open elements with one leaf inside, so the leaf sits at level depth + 1.
  // kMaxXMLDepth - 1 therefore puts it exactly on the limit, which is allowed, and kMaxXMLDepth
  // puts it one past.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<e>";
    s += "<leaf/>";  // one level deeper
    for (int i = 0; i < depth; ++i) s += "</e>";
    return s;
  };
  EXPECT_NO_THROW(Parse(nested(kMaxXMLDepth - 1)));
  try {
    Parse(nested(kMaxXMLDepth));
    FAIL() << "no exception";
  } catch (const EQoXMLException& e) {
    EXPECT_EQ(e.Detail(), u"Elements nested too deeply");
    EXPECT_EQ(e.Line(), 1);
    // Every <e> before the leaf takes 3 columns and columns count from 1, so the leaf's < stands
    // at 3 * kMaxXMLDepth + 1.
    EXPECT_EQ(e.Col(), kMaxXMLDepth * 3 + 1);  // the '<' of <leaf/>
  }
  // A hostile file of unclosed start tags is refused quickly too.
  std::string hostile;
  for (int i = 0; i < 1000000; ++i) hostile += "<a>";
  // The depth check stops the read at the first element past the limit, so the rest of the 3000000
  // characters is not turned into nodes.
  EXPECT_THROW(Parse(hostile), EQoXMLException);
}

// ============================================================================
// Reading errors
// ============================================================================

// Copies of the fixture, each broken in one place, give the right message at
// the right position; the same holds with CR LF and CR line ends.
TEST(XmlReader, BrokenCopiesReportMessageLineAndColumn) {
  struct Case {
    const char* from;  // replaced (first occurrence) ...
    const char* to;    // ... by this; from "" cuts the text at the end of to
    const char* message;
    // Lines and columns count from 1, and a tab is one column, so a tag after two tabs stands at
    // column 3. An unterminated construct is reported where it starts, not where the text ends.
    int line;
    // Columns count characters of the source, not of the decoded text. In the </nite> case the
    // text starts at column 9 and takes 38 characters as written, entities included, which puts
    // the end tag at 47; counted after decoding it would be 41.
    int col;
  } cases[] = {
      {"</favorites>\n", "", "Unexpected end of document", 11, 1},
      {"<note>", "<!note>", "Unexpected entity", 9, 3},
      {"<note>", "<!-- <note>", "Unterminated element", 9, 3},
      {"<note>", "<note><![CDATA[", "Unterminated element", 9, 9},
      {"Remember the &lt;interface&gt; section", "&nbsp section", "Unterminated element", 9, 9},
      {"</favorites>\n", "</favorites>\n<?pi data\n", "Unterminated element", 12, 1},
      {"",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE favorites>\n<favorites version=\"2\">\n"
       "\t<folder name=\"Projects\">\n\t\t<item name=\"Main unit\" file=\"/home/dev/src/Main.pas\" line=\"12\"/>\n"
       "\t\t<item name=\"Tools",
       "Unterminated element", 6, 3},
      {"", "<?xml version=\"1.0\"?>\n<!DOCTYPE favorites", "Unterminated DTD", 2, 1},
      {"<!DOCTYPE favorites>", "<!DOCTYPE favorites [\n<!ELEMENT favorites ANY>\n", "Unterminated internal DTD", 2, 1},
      {"line=\"12\"", "line=\"12\" =\"13\"", "Illegal attribute value definition", 5, 66},
      {"<note>", "<note \"x\">", "Illegal attribute value definition", 9, 9},
      {"name=\"Notes\"", "name='No>tes'", "Unterminated value string", 8, 15},
      {"</favorites>\n", "</favorites>\n</favorites>\n", "Illegal element end", 12, 1},
      {"</note>", "</nite>", "Element start note does not match element end nite", 9, 47},
      {"</folder>\n</favorites>", "</favorites>", "Element start folder does not match element end favorites", 10, 2},
  };
  const String fixture = FixtureText();
  ASSERT_FALSE(fixture.empty());
  for (const Case& c : cases) {
    String broken;
    // With an empty from, the to string is the whole input and the fixture is not used.
    if (*c.from == '\0') {
      broken = U(c.to);
    } else {
      broken = fixture;
      const size_t at = broken.find(U(c.from));
      // Stops the test when the fixture no longer contains the text to replace; otherwise the
      // replace below would get npos as its position.
      ASSERT_NE(at, String::npos) << c.from;
      broken.replace(at, U(c.from).size(), U(c.to));
    }
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
      String text;
      // The line ends are exchanged after the replacement, so breaks that came in with the to
      // string are converted as well. The expected line and column stay the same for all three
      // forms, because CR LF counts as one line end.
      for (Char ch : broken) {
        if (ch == u'\n') {
          text += U(lineEnd);
        } else {
          text.push_back(ch);
        }
      }
      TXMLDocument doc;
      try {
        TXMLFiler::LoadXMLText(text, doc);
        ADD_FAILURE() << "no exception: " << c.to;
      } catch (const EQoXMLException& e) {
        // The second character of lineEnd is the terminating zero for LF and CR, so it is non-zero
        // for CR LF alone; the first character then tells the other two apart.
        const std::string where = std::string(c.to) + " with line end " +
                                  (lineEnd[1]           ? "CR LF"
                                   : lineEnd[0] == '\r' ? "CR"
                                                        : "LF");
        EXPECT_EQ(N(e.Detail()), c.message) << where;
        EXPECT_EQ(e.Line(), c.line) << where;
        EXPECT_EQ(e.Col(), c.col) << where;
        EXPECT_EQ(N(e.Message()), std::string("Error ") + c.message + " in line " + std::to_string(c.line) + " col " +
                                      std::to_string(c.col));
      }
    }
  }
}

TEST(XmlReader, AfterAnErrorTheDocumentHoldsWhatWasRead) {
  TXMLDocument doc;
  EXPECT_THROW(TXMLFiler::LoadXMLText(u"<r><a x=\"1\"/><b>", doc), EQoXMLException);
  TXMLElement* root = doc.GetRootElement();
  ASSERT_NE(root, nullptr);
  // Elements join the tree as soon as their start tag is read, so b is there although its end is
  // missing. Callers that catch the exception must not take the document for a complete one.
  ASSERT_EQ(root->GetChildCount(), 2);
  EXPECT_EQ(root->GetChild(0)->Attributes().GetValue(u"x"), u"1");
  // A new read starts from a cleared document.
  TXMLFiler::LoadXMLText(u"<other/>", doc);
  EXPECT_EQ(doc.GetChildCount(), 1);
  EXPECT_EQ(doc.GetRootElement()->Name(), u"other");
}

TEST(XmlReader, ErrorPositionsCountUtf16UnitsAndEveryLineEnd) {
  // Line ends CR, LF and CR LF each count once; a character above U+FFFF is
  // two columns.
  try {
    Parse("<r>\r\n<a>\r<b>\n\xf0\x9f\x98\x80x</a>");
    FAIL();
  } catch (const EQoXMLException& e) {
    EXPECT_EQ(e.Line(), 4);
    EXPECT_EQ(e.Col(), 4);
    EXPECT_EQ(e.Detail(), u"Element start b does not match element end a");
  }
}

// ============================================================================
// Writing
// ============================================================================

TEST(XmlWriter, MinimalDocumentIsThreeLines) {
  TXMLDocument doc;
  doc.SetName(u"modulecache");
  doc.AddElement(u"modules");
  // The declaration and the DOCTYPE are on by default, lines end in CR LF, and an element with no
  // children is written as one empty tag. No encoding was set, so the declaration does not mention
  // one.
  EXPECT_EQ(TXMLFiler::XMLToText(doc), u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE modulecache>\r\n<modules/>\r\n");
}

TEST(XmlWriter, WritesEveryNodeKind) {
  TXMLDocument doc;
  doc.SetName(u"Snippets");
  doc.SetEncoding(u"UTF-8");
  doc.SetStandalone(u"yes");
  // Instruction nodes are not written. The declaration comes from the document's own fields, so a
  // document that was read and is saved again does not get it twice.
  doc.AddNode(u"<?ignored?>", u"Instruction", xnInstruction);
  TXMLElement* root = doc.AddElement(u"Snippets");
  root->Attributes().Add(u"Version", u"3");
  TXMLElement* s = root->AddElement(u"MySnippet");
  s->Attributes().Add(u"name", u"a<b>&'\"");
  s->Attributes().Add(u"desc", u"line1\nline2\ttab");
  s->AddNode(u"begin\r\n  x := 1 < 2;\r\nend;", u"", xnText);
  s->AddNode(u"<!-- as written -->", u"", xnComment);
  // A comment without its delimiters gets them from the writer. XML forbids two hyphens inside a
  // comment and a hyphen just before its end, so the writer puts spaces between them: -- becomes -
  // - and the last hyphen is followed by a space.
  s->AddNode(u"bare -- comment-", u"", xnComment);
  s->AddElement(u"Empty");
  // The value of an element is not written, but it does count as content: the element gets a
  // separate start and end tag, where Empty becomes a single empty tag.
  s->AddElement(u"Valued")->SetValue(u"never written");
  TXMLElement* code = root->AddElement(u"Code");
  // The sequence ]]> would end the section early. The writer closes the section after ]] and opens
  // a new one before >, so the two sections together hold the original characters.
  code->AddNode(u"x < y && z ]]> w", u"", xnCData);
  // By default element names are written in lower case, while attribute names and the DOCTYPE name
  // keep their spelling. Texts, comments and CDATA are written without indentation, as tabs added
  // there would become part of the content when it is read back.
  const String expected =
      u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      u"<!DOCTYPE Snippets>\r\n"
      u"<snippets Version=\"3\">\r\n"
      u"\t<mysnippet name=\"a&lt;b&gt;&amp;&apos;&quot;\" desc=\"line1&#xA;line2&#x9;tab\">\r\n"
      u"begin\r\n  x := 1 &lt; 2;\r\nend;\r\n"
      u"<!-- as written -->\r\n"
      u"<!--bare - - comment- -->\r\n"
      u"\t\t<empty/>\r\n"
      u"\t\t<valued>\r\n"
      u"\t\t</valued>\r\n"
      u"\t</mysnippet>\r\n"
      u"\t<code>\r\n"
      u"<![CDATA[\r\n"
      u"x < y && z ]]]]><![CDATA[> w\r\n"
      u"]]>\r\n"
      u"\t</code>\r\n"
      u"</snippets>\r\n";
  EXPECT_EQ(N(TXMLFiler::XMLToText(doc)), N(expected));

  doc.SetPreserveCase(true);
  doc.SetIndent(false);
  doc.SetWriteDeclaration(false);
  const String plain = TXMLFiler::XMLToText(doc);
  // The first 42 characters are the root's start tag line, 24 with its CR LF, and 18 of the next
  // line, up to just before the first escape. They show that the declaration and the tab are gone
  // and the capitals kept.
  EXPECT_EQ(plain.substr(0, 42), u"<Snippets Version=\"3\">\r\n<MySnippet name=\"a");
  EXPECT_NE(plain.find(u"\r\n<Empty/>\r\n"), String::npos);

  // No Name: no DOCTYPE line.
  doc.SetWriteDeclaration(true);
  doc.SetName(u"");
  // The declaration line takes 57 characters with its line end, so a DOCTYPE line after it would
  // show its keyword well within the first 80.
  EXPECT_EQ(TXMLFiler::XMLToText(doc).substr(0, 80).find(u"DOCTYPE"), String::npos);
}

// Tree shape, names (as the writer spells them), attributes and values of
// the nodes a round trip keeps.
std::string Shape(const TXMLElement& e, bool lowerNames) {
  std::string out;
  for (int i = 0; i < e.GetChildCount(); ++i) {
    const TXMLElement& c = *e.GetChild(i);
    switch (c.Kind()) {
      case xnElement: {
        // The writer lowers element names unless told to preserve case. For the tree before
        // writing, lowerNames applies the same change, so it can be compared with what is read
        // back. Attribute names are left alone, as the writer does not change them.
        out += "<" + N(lowerNames ? LowerCase(c.Name()) : c.Name());
        for (int k = 0; k < c.Attributes().Count(); ++k) {
          out += " " + N(c.Attributes().GetName(k)) + "=[" + N(c.Attributes().GetValueAt(k)) + "]";
        }
        out += ">" + Shape(c, lowerNames) + "</>";
        break;
      }
      // Both kinds give the same form, because the reader returns a CDATA section as a text node
      // and the original kind cannot be recovered.
      case xnText:
      case xnCData: out += "{" + N(c.Value()) + "}"; break;
      default: break;
    }
  }
  return out;
}

TEST(XmlWriter, RoundTripThroughTextAndFile) {
  TXMLDocument doc;
  doc.SetName(u"history");
  TXMLElement* root = doc.AddElement(u"History");
  for (int i = 0; i < 20; ++i) {
    TXMLElement* item = root->AddElement(i % 2 ? u"Entry" : u"OtherEntry");
    item->Attributes().AddInt(u"Index", i);
    item->Attributes().Add(u"Text",
                           U("tab\there & \"quoted\" <x> 'apos'\r\nline2 \xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"));
    item->Attributes().Add(u"Empty", u"");
    // The leading blanks test the pair of writer and reader: the writer adds a line break on each
    // side, and trimming removes just those, so the indentation survives.
    if (i % 3 == 0) item->AddNode(U("  indented text with <, > and & \xe2\x82\xac\n  and a second line"), u"", xnText);
    if (i % 4 == 0) item->AddElement(u"Child")->AddNode(u"x", u"", xnCData);
  }
  // Names are lowered for the original only. The trees read back are dumped with their names as
  // they are, so a writer that kept the capitals would show up as a difference.
  const std::string expected = Shape(doc, true);

  TXMLDocument fromText;
  TXMLFiler::LoadXMLText(TXMLFiler::XMLToText(doc), fromText);
  EXPECT_EQ(Shape(fromText, false), expected);
  EXPECT_EQ(fromText.Name(), u"history");

  TempDir dir;
  TXMLFiler::SaveXMLFile(dir.FileU("history.xml"), doc);
  const std::string bytes = test::ReadBytes(dir.File("history.xml"));
  // A saved file starts with the UTF-8 mark, so a later load decodes it as UTF-8 without having to
  // guess from the bytes.
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  TXMLDocument fromFile;
  TXMLFiler::LoadXMLFile(dir.FileU("history.xml"), fromFile);
  EXPECT_EQ(Shape(fromFile, false), expected);
}

// ============================================================================
// Files
// ============================================================================

TEST(XmlFiles, DecodingFollowsTheByteOrderMarkNotTheDeclaration) {
  TempDir dir;
  // The UTF-16 case contains zero bytes and needs its explicit length: 2 bytes of mark and 11
  // characters of 2 bytes each make 24. In the last case E4 followed by 80 is no valid UTF-8
  // sequence, so both bytes are read as Windows-1252, where they are U+00E4 and the euro sign.
  struct Case {
    std::string bytes;
    const char* value;  // the attribute v, as UTF-8
  } cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"\xc3\xa4\"/>", "\xc3\xa4"},
      {std::string("\xFF\xFE<\0r\0 \0v\0=\0\"\0\xe4\0\xac\x20\"\0/\0>\0", 24), "\xc3\xa4\xe2\x82\xac"},
      // Without a mark: UTF-8 when the bytes are valid UTF-8 ...
      {"<?xml version=\"1.0\"?><r v=\"\xc3\xa4\xe2\x82\xac\"/>", "\xc3\xa4\xe2\x82\xac"},
      // ... else ANSI (Windows-1252), whatever the declaration says.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r v=\"\xe4\x80\"/>", "\xc3\xa4\xe2\x82\xac"},
  };
  for (const Case& c : cases) {
    test::WriteBytes(dir.File("enc.xml"), c.bytes);
    TXMLDocument doc;
    TXMLFiler::LoadXMLFile(dir.FileU("enc.xml"), doc);
    ASSERT_NE(doc.GetRootElement(), nullptr) << c.value;
    EXPECT_EQ(N(doc.GetRootElement()->Attributes().GetValue(u"v")), c.value);
  }
  TXMLDocument doc;
  TXMLFiler::LoadXMLText(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", doc);
  // The declared encoding is only kept as information for the caller and for writing. The text
  // given here was already decoded, and the name does not change how it is read.
  EXPECT_EQ(doc.Encoding(), u"ISO-8859-1");

  test::WriteBytes(dir.File("be.xml"), std::string("\xFE\xFF\0<\0r\0/\0>", 10));
  // The mark FE FF means UTF-16 with the high byte first. It is recognised and refused with an
  // exception of its own, rather than read as ANSI text full of zero characters.
  EXPECT_THROW(TXMLFiler::LoadXMLFile(dir.FileU("be.xml"), doc), EUnsupportedTextEncoding);
  EXPECT_THROW(TXMLFiler::LoadXMLFile(dir.FileU("missing.xml"), doc), EFOpenError);
}

TEST(XmlFiles, AFileWithTheUtf8MarkThatIsNotUtf8IsARefusedDocument) {
  TempDir dir;
  // Unlike a file without a mark, one that has it gets no fallback to ANSI: the mark promises
  // UTF-8, so a bad sequence is an error. The last two rows lie just inside the limits, at
  // U+10FFFF and U+D7FF; F4 90 80 80 and ED A0 80, the values just after them, must fail.
  struct Case {
    const char* name;
    std::string bad;  // inside the value of v on the second line
    bool valid;
  } cases[] = {
      {"a lone continuation byte", "a\x80", false},
      {"an overlong form", "a\xC0\x80", false},
      {"an overlong three-byte form", "a\xE0\x80\x80", false},
      {"a surrogate", "a\xED\xA0\x80", false},
      {"beyond U+10FFFF", "a\xF4\x90\x80\x80", false},
      {"a lead byte that never is one", "a\xF5\x80\x80\x80", false},
      {"a sequence cut short", "a\xE2\x82", false},
      {"the largest code point", "a\xF4\x8F\xBF\xBF", true},
      {"the last before the surrogates", "a\xED\x9F\xBF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteBytes(dir.File("bad.xml"), "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<r v=\"" + c.bad + "\"/>\r\n");
    TXMLDocument doc;
    if (c.valid) {
      EXPECT_NO_THROW(TXMLFiler::LoadXMLFile(dir.FileU("bad.xml"), doc));
      continue;
    }
    try {
      TXMLFiler::LoadXMLFile(dir.FileU("bad.xml"), doc);
      ADD_FAILURE() << "read";
    } catch (const EQoXMLException& e) {
      EXPECT_EQ(e.Detail(), u"Invalid UTF-8");
      EXPECT_EQ(e.Line(), 2);
      // The seven characters before the bad sequence are valid, so the position is that of its
      // first byte. This also holds for the sequence cut short, where the problem only shows at
      // the quote that follows.
      EXPECT_EQ(e.Col(), 8);  // after <r v="a
    }
  }
}

TEST(XmlFiles, SaveReplacesTheFileThroughATemporaryFile) {
  TempDir dir;
  const std::string target = dir.File("favorites.xml");
  test::WriteBytes(target, "old content");
  TXMLDocument doc;
  doc.SetName(u"favorites");
  doc.AddElement(u"favorites")->AddElement(u"item")->Attributes().Add(u"name", u"x");
  TXMLFiler::SaveXMLFile(FromUtf8(target), doc);
  // Comparing all the bytes shows that the old content was replaced as a whole, with nothing of it
  // left before or after the new text.
  EXPECT_EQ(test::ReadBytes(target),
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE favorites>\r\n<favorites>\r\n"
            "\t<item name=\"x\"/>\r\n</favorites>\r\n");
  // Nothing else is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
  // A save that cannot be done leaves the old file alone.
  std::filesystem::create_directory(dir.File("folder.xml"));
  // A folder of that name cannot be replaced by a file, so the save has to fail and leave the
  // folder there.
  EXPECT_THROW(TXMLFiler::SaveXMLFile(dir.FileU("folder.xml"), doc), Exception);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.xml")));
  // Saving does not create missing folders; the caller has to make sure that the target folder
  // exists.
  EXPECT_THROW(TXMLFiler::SaveXMLFile(dir.FileU("no/such/folder.xml"), doc), Exception);
}

TEST(XmlFiles, WriteXMLToStreamUsesTheStreamsLines) {
  TXMLDocument doc;
  doc.SetWriteDeclaration(false);
  doc.AddElement(u"a")->AddElement(u"b");
  // Declared before the stream that writes into it, so the list is destroyed after the stream and
  // the stream's pointer stays valid.
  TStringList lines;
  TStringsText stream(&lines, false);
  TXMLFiler::WriteXMLToStream(stream, doc);
  // The stream is taken off the list before the list is looked at, so the checks below see it
  // after all writing is over.
  stream.SetStrings(nullptr);
  // Each written line becomes one entry without its CR LF, while the indenting tab stays part of
  // the entry.
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Get(0), u"<a>");
  EXPECT_EQ(lines.Get(1), u"\t<b/>");
  EXPECT_EQ(lines.Get(2), u"</a>");
}

}  // namespace
}  // namespace qor

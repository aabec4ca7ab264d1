// The XML scanner and the tree builder.
#pragma once

#include <cstddef>

#include "foundation/text/Xml.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- the scanner ---------------------------------------------------------------

enum TXMLTokenKind : int {
  xtNone = 0,         // the end of the text
  xtStartTag = 1,     // <name ...>
  xtEmptyTag = 2,     // <name .../>
  xtEndTag = 3,       // </name>
  xtComment = 4,      // <!-- ... -->
  xtInstruction = 5,  // <? ... ?>
  xtText = 6,         // character data (decoded)
  xtCData = 7,        // <![CDATA[ ... ]]>
  xtEntity = 8,       // &name; at the start of a text, other than the predefined ones
  xtDocType = 9,      // <!DOCTYPE ...> or <!DOCTYPE ... [ ... ]>
};

// Cuts a text into tokens. The parser refers to the text it was given, which
// must outlive it.
class TXMLParser {
 public:
  explicit TXMLParser(StringView text);
  // A temporary string would be gone before the first token.
  explicit TXMLParser(String&& text) = delete;
  explicit TXMLParser(const Char* text) : TXMLParser(StringView(text)) {}

  // The next token's kind (also kept as TokenKind); xtNone at the end.
  TXMLTokenKind NextToken();
  TXMLTokenKind TokenKind() const { return kind_; }
  // The token as written, marks included; for text tokens the decoded text
  // (leading white space included).
  StringView TokenText() const;
  // 0-based index in the text of the token's first character (of the '<' or
  // '&'; for text, of the first character after the preceding token).
  size_t TokenStart() const { return tokenStart_; }
  // 0-based index of the next character to scan.
  size_t Position() const { return pos_; }
  StringView Text() const { return text_; }

  // For start tags, empty-element tags and instructions: sets the element's
  // Name from the first word and adds the attributes.
  void ParseAttributes(TXMLElement& element) const;
  // The name of the current end tag.
  String EndTagName() const;

  // 1-based line and column of a 0-based index of the text.
  void LineColOf(size_t index, int& line, int& col) const;
  // Raises EQoXMLException with the position of index.
  [[noreturn]] void Error(StringView message, size_t index) const;

 private:
  bool StartsWithText(size_t index, StringView prefix) const;
  bool AtPredefinedEntity(size_t index) const;
  size_t FindFrom(size_t index, StringView what) const;

  StringView text_;
  size_t pos_ = 0;
  size_t tokenStart_ = 0;
  size_t tokenEnd_ = 0;
  TXMLTokenKind kind_ = xtNone;
  String decoded_;
};

// ---- reading -------------------------------------------------------------------

// Builds a document from a text.
class TXMLReader {
 public:
  explicit TXMLReader(TXMLDocument& document) : document_(document) {}
  // Clears the document and fills it from the text.
  void Read(StringView text);

 private:
  TXMLDocument& document_;
};

}  // namespace qor

// The XML writer.
#pragma once

#include "foundation/text/TextStreams.h"
#include "foundation/text/Xml.h"
#include "platform/rtl/text/String.h"

namespace qor {

// Writes a document, each item on its own line of the stream:
//   <?xml version="1.0" encoding="..." standalone="..."?>   (WriteDeclaration)
//   <!DOCTYPE name>                                         (and a Name)
//   <element attr="value"/>                 an element without children and Value
//   <element attr="value">  ...children one level deeper...  </element>
// Tag lines are indented with one tab per level (the root at level 0) when
// Indent is set; text, comment and CDATA lines are not. Attribute values are
// escaped with control escapes, text without. Instruction and document type
// nodes are not written (the declaration and DOCTYPE lines stand for them),
// nor is an element's own Value. A comment node is written as its Value when
// that is a whole comment ("<!-- ... -->"), else wrapped in comment marks. A
// CDATA node is written as three lines, "<![CDATA[", its text as it stands
// (a "]]>" inside is split over two sections) and "]]>".
class TXMLWriter {
 public:
  TXMLWriter(TTextStream& stream, const TXMLDocument& document);
  virtual ~TXMLWriter() = default;
  TXMLWriter(const TXMLWriter&) = delete;
  TXMLWriter& operator=(const TXMLWriter&) = delete;

  // The declaration, the DOCTYPE line and every child of the document.
  void Write();
  // An element and everything below it, starting at the level (iteratively).
  virtual void WriteElement(const TXMLElement& element, int level);

 protected:
  TTextStream& Stream() const { return stream_; }
  const TXMLDocument& Document() const { return document_; }

 private:
  // Writes the start tag line; false when that was the whole element (the
  // one-line empty form).
  bool WriteStartTag(const TXMLElement& element, int level);
  void WriteEndTag(const TXMLElement& element, int level);
  void WriteComment(const TXMLElement& node);
  void WriteText(const TXMLElement& node);
  void WriteCData(const TXMLElement& node);
  void Indent(int level);
  void AppendName(const TXMLElement& element);

  TTextStream& stream_;
  const TXMLDocument& document_;
  String line_;
};

}  // namespace qor

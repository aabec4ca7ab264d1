// The XML writer.

#include <vector>

#include "foundation/text/XmlWriter.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// Turns a document tree into lines of text on a stream. Write puts out the head lines and then
// dispatches the top-level nodes by kind, while WriteElement walks one element's subtree with a
// stack of its own. The line builders share the line_ buffer, so each clears or assigns it before
// appending and then hands it to WriteLine. The stream and the document are kept by reference and
// must outlive the writer.
TXMLWriter::TXMLWriter(TTextStream& stream, const TXMLDocument& document) : stream_(stream), document_(document) {}

void TXMLWriter::Indent(int level) {
  // The level test also keeps a negative level from turning into a huge size_t count.
  if (document_.Indent() && level > 0) line_.append(static_cast<size_t>(level), u'\t');
}

// Start and end tags both take their name from here, so the two always agree in case. Attribute
// names don't pass through it and keep their case.
void TXMLWriter::AppendName(const TXMLElement& element) {
  if (document_.PreserveCase()) {
    line_.append(element.Name());
  } else {
    line_.append(LowerCase(element.Name()));
  }
}

void TXMLWriter::Write() {
  if (document_.WriteDeclaration()) {
    line_.assign(u"<?xml version=\"");
    AppendEscapedXMLText(line_, document_.Version(), true);
    line_.push_back(u'"');
    if (!document_.Encoding().empty()) {
      line_.append(u" encoding=\"");
      AppendEscapedXMLText(line_, document_.Encoding(), true);
      line_.push_back(u'"');
    }
    if (!document_.Standalone().empty()) {
      line_.append(u" standalone=\"");
      AppendEscapedXMLText(line_, document_.Standalone(), true);
      line_.push_back(u'"');
    }
    line_.append(u"?>");
    stream_.WriteLine(line_);
    // This sits inside the declaration branch: with WriteDeclaration off, a Name alone gives no
    // DOCTYPE line.
    if (!document_.Name().empty()) {
      line_.assign(u"<!DOCTYPE ");
      line_.append(document_.Name());
      line_.push_back(u'>');
      stream_.WriteLine(line_);
    }
  }
  for (int i = 0; i < document_.GetChildCount(); ++i) {
    const TXMLElement& child = *document_.GetChild(i);
    switch (child.Kind()) {
      case xnElement: WriteElement(child, 0); break;
      case xnComment: WriteComment(child); break;
      case xnText: WriteText(child); break;
      default:
        // The declaration and DOCTYPE lines stand for instruction and
        // document type nodes.
        break;
    }
  }
}

bool TXMLWriter::WriteStartTag(const TXMLElement& element, int level) {
  line_.clear();
  Indent(level);
  line_.push_back(u'<');
  AppendName(element);
  const TDictionary& attributes = element.Attributes();
  for (int i = 0; i < attributes.Count(); ++i) {
    line_.push_back(u' ');
    line_.append(attributes.GetName(i));
    line_.append(u"=\"");
    AppendEscapedXMLText(line_, attributes.GetValueAt(i), true);
    line_.push_back(u'"');
  }
  // A Value without children still gives the two-tag form, "<a>" and then "</a>". The result tells
  // WriteElement whether an end tag is owed.
  const bool empty = element.GetChildCount() == 0 && element.Value().empty();
  line_.append(empty ? u"/>" : u">");
  stream_.WriteLine(line_);
  return !empty;
}

void TXMLWriter::WriteEndTag(const TXMLElement& element, int level) {
  line_.clear();
  Indent(level);
  line_.append(u"</");
  AppendName(element);
  line_.push_back(u'>');
  stream_.WriteLine(line_);
}

void TXMLWriter::WriteComment(const TXMLElement& node) {
  const String& value = node.Value();
  // Seven is the length of both marks together, so they can't overlap: "<!-->" passes both the
  // start and the end test but has only five characters.
  if (value.size() >= 7 && StartsStr(u"<!--", value) && EndsStr(u"-->", value)) {
    stream_.WriteLine(value);
    return;
  }
  // A bare comment text gets its marks; "--" may not occur inside a comment,
  // nor '-' at its end.
  line_.assign(u"<!--");
  for (size_t i = 0; i < value.size(); ++i) {
    line_.push_back(value[i]);
    // A space goes after a '-' that is last or has another '-' behind it: "a--b-" becomes "a- -b-
    // ".
    if (value[i] == u'-' && (i + 1 == value.size() || value[i + 1] == u'-')) line_.push_back(u' ');
  }
  line_.append(u"-->");
  stream_.WriteLine(line_);
}

void TXMLWriter::WriteText(const TXMLElement& node) {
  line_.clear();
  AppendEscapedXMLText(line_, node.Value(), false);
  stream_.WriteLine(line_);
}

void TXMLWriter::WriteCData(const TXMLElement& node) {
  stream_.WriteLine(u"<![CDATA[");
  // A section cannot hold "]]>": it is split between two sections.
  const String& value = node.Value();
  line_.clear();
  size_t start = 0;
  // Each cut falls between "]]" and ">", so "a]]>b" becomes "a]]]]><![CDATA[>b". The next search
  // starts at that '>' and can't find the same mark again.
  for (size_t found = value.find(u"]]>"); found != String::npos; found = value.find(u"]]>", start)) {
    line_.append(value, start, found + 2 - start);
    line_.append(u"]]><![CDATA[");
    start = found + 2;
  }
  line_.append(value, start, String::npos);
  stream_.WriteLine(line_);
  stream_.WriteLine(u"]]>");
}

void TXMLWriter::WriteElement(const TXMLElement& element, int level) {
  // An explicit stack in place of recursion: any depth can be written.
  struct Frame {
    const TXMLElement* element;
    // Index of the next child to visit; level is that of the element's own tags, so the end tag
    // lines up with its start tag.
    int next;
    int level;
  };
  std::vector<Frame> stack;
  if (WriteStartTag(element, level)) stack.push_back({&element, 0, level});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.element->GetChildCount()) {
      WriteEndTag(*top.element, top.level);
      stack.pop_back();
      continue;
    }
    // The index moves on before any push, so the parent resumes at the following sibling. A push
    // may also reallocate the stack and leave top dangling, so top must not be used after it.
    const TXMLElement& child = *top.element->GetChild(top.next++);
    const int childLevel = top.level + 1;
    switch (child.Kind()) {
      case xnElement:
        if (WriteStartTag(child, childLevel)) stack.push_back({&child, 0, childLevel});
        break;
      case xnComment: WriteComment(child); break;
      case xnText: WriteText(child); break;
      case xnCData: WriteCData(child); break;
      default: break;
    }
  }
}

}  // namespace qor

// The add-in's XML documents: a small node tree, its reader and its writer.
//
// Every XML file of the add-in (history, favorites, code snippets, known
// modules, dialog presets, dependency exports) is a tree of TXMLElement nodes
// under a TXMLDocument. TXMLParser cuts a whole text into tokens, TXMLReader
// builds the tree from them (both in XmlReader.h) and TXMLWriter writes a
// tree to a text stream (XmlWriter.h); TXMLFiler holds the entry points over
// files, strings and streams.
//
// The dialect is small: data lives in elements and attributes, element names
// are written in lower case (unless the document preserves case), and the
// document's Name doubles as its DOCTYPE name. Reading:
//   - element and attribute names compare ignoring case; an end tag may be
//     written in any case;
//   - a tag ends at the first '>' outside double quotes, so '>' inside a
//     double-quoted value is fine, while inside single quotes it ends the tag
//     early (and the value is then reported unterminated);
//   - an attribute without a value, and an unquoted value, become attributes
//     with the empty value; a repeated attribute keeps its first place and its
//     last value (names are looked up by hash, so a tag with any number of
//     attributes reads in linear time);
//   - text keeps its white space except that, at the start, blanks and
//     control characters are removed up to and including the first line break
//     (CR, LF, CR LF or LF CR) and, at the end, back to and including the last
//     one; text made of white space alone between tags is dropped;
//   - comments are dropped, and so is a named entity reference other than the
//     five predefined ones that starts a text (inside a text it stays as
//     written). No DTD and no external entity is ever read or expanded: an
//     internal DTD subset is skipped whole;
//   - CDATA sections become text nodes holding the section's content as it
//     stands (no entity decoding), trimmed like text;
//   - processing instructions become nodes of the document (not of the
//     element they appear in); the XML declaration's version, encoding and
//     standalone values are copied into the document, and the DOCTYPE name
//     becomes the document's Name;
//   - elements nested deeper than kMaxXMLDepth are refused.
// A U+0000 character ends the text.
//
// Writing (TXMLWriter, XmlWriter.h) gives well-formed XML 1.0 in UTF-8 whenever
// names are XML names and texts and attribute values hold only characters
// XML 1.0 allows. The dialect writes the others as they come, in a form this
// reader reads back but other XML processors (xmllint, ...) refuse:
//   - U+0001..U+0008, U+000B, U+000C and U+000E..U+001F raw in a text and
//     as "&#xN;" in an attribute value (tab, line feed and carriage return
//     too, which XML allows in both forms);
//   - U+FFFE and U+FFFF raw (in UTF-8) in both;
//   - U+0000 raw in a text, where it ends the document for this reader too
//     (the file then reads as cut short), and as "&#x0;" in an attribute
//     value, which reads back as those five characters;
//   - a lone surrogate becomes U+FFFD, as every conversion to UTF-8 does.
// Other processors also read a carriage return in a text as a line feed
// (XML's line-end rule); this reader keeps it.
//
// Reading errors raise EQoXMLException "Error %s in line %d col %d" with one
// of the messages below and a 1-based line (counted at each CR, LF or CR LF)
// and column (UTF-16 code units). The position is that of the first
// character of the construct at fault: the '<' or '&' of an unterminated
// token, the '<' of a refused end tag or of a start tag nested too deeply,
// the quote or '=' at fault inside a tag; "Unexpected end of document" is
// reported at the end of the text. After an error the document holds what
// was read so far.
//
// Ownership: a node owns its children. A node created under a parent, or
// added to one, belongs to that parent and is freed with it; deleting a node
// removes it from its parent first. A node removed from its parent
// (RemoveXMLChild, SetXMLParent to nullptr) belongs to the caller again.
// Freeing a tree and writing it never recurse, so any depth is safe.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/core/Collections.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- messages ------------------------------------------------------------------

inline constexpr const Char* kXMLErrorFormat = u"Error %s in line %d col %d";
inline constexpr const Char* kXMLUnexpectedEntity = u"Unexpected entity";
inline constexpr const Char* kXMLUnterminatedElement = u"Unterminated element";
inline constexpr const Char* kXMLUnterminatedDTD = u"Unterminated DTD";
inline constexpr const Char* kXMLUnterminatedInternalDTD = u"Unterminated internal DTD";
inline constexpr const Char* kXMLIllegalAttributeValue = u"Illegal attribute value definition";
inline constexpr const Char* kXMLUnterminatedValue = u"Unterminated value string";
inline constexpr const Char* kXMLIllegalElementEnd = u"Illegal element end";
inline constexpr const Char* kXMLElementMismatch = u"Element start %s does not match element end %s";
inline constexpr const Char* kXMLUnexpectedEnd = u"Unexpected end of document";
inline constexpr const Char* kXMLNestedTooDeeply = u"Elements nested too deeply";
// Raised as the base Exception by AddChild and SetXMLParent.
inline constexpr const Char* kXMLRecursionDetected = u"Recursion detected";

// The deepest element nesting the reader accepts (the root element is level 1).
inline constexpr int kMaxXMLDepth = 1000;

// A reading error: "Error %s in line %d col %d".
class EQoXMLException : public Exception {
 public:
  EQoXMLException(const String& detail, int line, int col);
  const char* ClassName() const noexcept override { return "EQoXMLException"; }
  // The specific message ("Unterminated element", ...), line and column.
  const String& Detail() const noexcept { return detail_; }
  int Line() const noexcept { return line_; }
  int Col() const noexcept { return col_; }

 private:
  String detail_;
  int line_;
  int col_;
};

// ---- the node tree -------------------------------------------------------------

enum TXMLNodeKind : int {
  xnDocument = 0,     // the document; Name is the DOCTYPE name
  xnElement = 1,      // Name is the element name; Value is never written
  xnComment = 2,      // Value is the comment as written
  xnInstruction = 3,  // Name "Instruction" or the declaration's target ("xml"); Value the whole text
  xnText = 4,         // Value is the decoded text
  xnDocType = 5,      // Name "DTD"; Value the whole declaration
  xnCData = 8,        // Value is the section's text
};

class TXMLElement : public TObject {
 public:
  // An element named name, appended to parent's children (parent then owns
  // it); a detached node when parent is nullptr.
  TXMLElement(TXMLElement* parent, const String& name);
  // A node of any kind.
  TXMLElement(TXMLElement* parent, const String& value, const String& name, TXMLNodeKind kind);
  // Frees the children (iteratively), then leaves the parent.
  ~TXMLElement() override;
  TXMLElement(const TXMLElement&) = delete;
  TXMLElement& operator=(const TXMLElement&) = delete;

  // new TXMLElement(...) with the ownership spelled out: the result belongs
  // to parent, or to the caller when parent is nullptr.
  static TXMLElement* Create(TXMLElement* parent, const String& name);
  static TXMLElement* CreateNode(TXMLElement* parent, const String& value, const String& name, TXMLNodeKind kind);
  // A new child element / node of this node.
  TXMLElement* AddElement(const String& name) { return Create(this, name); }
  TXMLElement* AddNode(const String& value, const String& name, TXMLNodeKind kind) {
    return CreateNode(this, value, name, kind);
  }

  // Frees all children (last to first), empties Name and Value and removes
  // all attributes.
  virtual void Clear();

  // Appends child and takes ownership of it. Nothing when child is nullptr or
  // already a child of this node; Exception "Recursion detected" when child
  // is this node or one of its ancestors. A child of another parent leaves
  // that parent first.
  void AddChild(TXMLElement* child);
  // Moves node under newParent (appended last); nothing when newParent is
  // already its parent; "Recursion detected" when node is newParent or one of
  // its ancestors. With nullptr the node is detached and belongs to the
  // caller.
  static void SetXMLParent(TXMLElement* node, TXMLElement* newParent);
  // Takes child out of parent's children without freeing it (the caller owns
  // it then). Nothing when child is not a child of parent.
  static void RemoveXMLChild(TXMLElement* parent, TXMLElement* child);

  int GetChildCount() const { return static_cast<int>(children_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. count-1.
  TXMLElement* GetChild(int index) const;
  // The index of a child, -1 when it is not one.
  int IndexOfChild(const TXMLElement* child) const;
  // The first child of any kind whose Name equals name ignoring case, and
  // its index; nullptr and -1 when none.
  TXMLElement* FindChild(StringView name, int& index) const;
  TXMLElement* FindChild(StringView name) const;
  // Follows a sequence of child names from this node; nullptr as soon as one
  // step is missing (this node for an empty sequence).
  TXMLElement* FindPath(std::initializer_list<StringView> names) const;
  TXMLElement* FindPath(const std::vector<String>& names) const;
  // True when node is an element whose Name equals name ignoring case.
  static bool IsElementNamed(const TXMLElement* node, StringView name);

  TXMLNodeKind Kind() const { return kind_; }
  void SetKind(TXMLNodeKind kind) { kind_ = kind; }
  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  void SetName(StringView name) { name_.assign(name); }
  void SetName(const Char* name) { name_ = name; }
  const String& Value() const { return value_; }
  void SetValue(const String& value) { value_ = value; }
  void SetValue(String&& value) { value_ = std::move(value); }
  void SetValue(StringView value) { value_.assign(value); }
  void SetValue(const Char* value) { value_ = value; }
  TXMLElement* Parent() const { return parent_; }
  TDictionary& Attributes() { return attributes_; }
  const TDictionary& Attributes() const { return attributes_; }

 protected:
  // Frees every descendant without recursion.
  void FreeChildren() noexcept;

 private:
  void AppendChild(TXMLElement* child);
  // Takes child out of the list and clears its parent link; false when it is
  // not a child.
  bool ReleaseChild(TXMLElement* child) noexcept;
  bool IsSelfOrAncestorOf(const TXMLElement* node) const;

  TDictionary attributes_;
  std::vector<std::unique_ptr<TXMLElement>> children_;
  TXMLNodeKind kind_;
  String name_;
  TXMLElement* parent_ = nullptr;
  String value_;
};

class TXMLDocument : public TXMLElement {
 public:
  // An empty document named "Document", version "1.0".
  TXMLDocument();

  // Also sets Name back to "Document" and Version to "1.0" and empties
  // Encoding and Standalone.
  void Clear() override;
  // The first child of kind element, nullptr when none.
  TXMLElement* GetRootElement() const;

  // When false, element names are written in lower case. Default false.
  bool PreserveCase() const { return preserveCase_; }
  void SetPreserveCase(bool value) { preserveCase_ = value; }
  // Write the XML declaration and the DOCTYPE line. Default true.
  bool WriteDeclaration() const { return writeDeclaration_; }
  void SetWriteDeclaration(bool value) { writeDeclaration_ = value; }
  // The declaration's encoding attribute (empty: not written). It is written
  // and read as a label only: files are written in UTF-8 with a byte-order
  // mark and decoded by their own mark.
  const String& Encoding() const { return encoding_; }
  void SetEncoding(const String& value) { encoding_ = value; }
  // One tab per nesting level before tag lines. Default true.
  bool Indent() const { return indent_; }
  void SetIndent(bool value) { indent_ = value; }
  // The declaration's standalone attribute (empty: not written).
  const String& Standalone() const { return standalone_; }
  void SetStandalone(const String& value) { standalone_ = value; }
  // The declaration's version attribute. Default "1.0".
  const String& Version() const { return version_; }
  void SetVersion(const String& value) { version_ = value; }

 private:
  bool preserveCase_ = false;
  bool writeDeclaration_ = true;
  String encoding_;
  bool indent_ = true;
  String standalone_;
  String version_ = u"1.0";
};

// ---- text routines -------------------------------------------------------------

// Replaces '&', '>', '<', '\'' and '"' by "&amp;", "&gt;", "&lt;", "&apos;"
// and "&quot;"; with escapeControls, each character below 32 becomes
// "&#x%x;" (upper-case hexadecimal digits, "&#xA;" for a line feed).
// Attribute values are written with escapeControls, text without.
String EscapeXMLText(StringView s, bool escapeControls);
// The same, appended to out.
void AppendEscapedXMLText(String& out, StringView s, bool escapeControls);

// Decodes the five predefined entities (in any letter case) and character
// references ("&#" decimal digits ";" or "&#x" hexadecimal digits ";", with
// a lower-case x). A reference above U+FFFF becomes a surrogate pair. An
// invalid reference (no digits, no ';', zero, a surrogate code or a value
// above U+10FFFF) and every other '&' stay as written.
String DecodeXMLEntities(StringView s);

// The reader's trimming of a text: at the start, characters up to code 32 up
// to and including the first line break; at the end, back to and including
// the last one (see the top of this header).
String TrimXMLText(StringView s);

// ---- reading and writing -------------------------------------------------------

// The entry points over files, strings and streams.
class TXMLFiler {
 public:
  // Clears the document and reads it from the file. The text is decoded by
  // its byte-order mark (UTF-8, UTF-16 little-endian); a file without a mark
  // is read as UTF-8 when its bytes are valid UTF-8, else as ANSI. A file
  // with the UTF-8 mark whose bytes are not valid UTF-8 raises
  // EQoXMLException "Invalid UTF-8" at the first byte at fault. The
  // encoding named in the XML declaration is stored, not used for decoding.
  // Other marks raise EUnsupportedTextEncoding; file errors (EFOpenError,
  // EReadError) pass on.
  static void LoadXMLFile(const String& fileName, TXMLDocument& document);
  // Clears the document and reads it from the bytes of a file (decoded as
  // LoadXMLFile decodes them).
  static void LoadXMLBytes(std::string_view bytes, TXMLDocument& document);
  // Clears the document and reads it from a text.
  static void LoadXMLText(StringView text, TXMLDocument& document);
  // Writes the document as UTF-8 with a byte-order mark and CR LF line ends,
  // through a temporary file that is renamed over the target
  // (WriteFileAtomic): a failed save leaves an existing file as it was.
  static void SaveXMLFile(const String& fileName, const TXMLDocument& document);
  // The bytes SaveXMLFile writes for the document.
  static std::string XMLToFileBytes(const TXMLDocument& document);
  // The document as text, each line followed by CR LF.
  static String XMLToText(const TXMLDocument& document);
  static void WriteXMLToStream(TTextStream& stream, const TXMLDocument& document);
};

}  // namespace qor

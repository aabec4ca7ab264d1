// The XML node tree, the text routines and the file entry points.

#include "foundation/text/Xml.h"

#include <algorithm>
#include <string>

#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "foundation/text/XmlReader.h"
#include "foundation/text/XmlWriter.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ============================================================================
// EQoXMLException
// ============================================================================

EQoXMLException::EQoXMLException(const String& detail, int line, int col)
    : Exception(Format(kXMLErrorFormat, {detail, line, col})), detail_(detail), line_(line), col_(col) {}

// ============================================================================
// TXMLElement
// ============================================================================

TXMLElement::TXMLElement(TXMLElement* parent, const String& name) : TXMLElement(parent, String(), name, xnElement) {}

// The parent becomes the owner through a unique_ptr, so a node given a parent must be allocated
// with new. No recursion check is needed, as a new node has no children yet.
TXMLElement::TXMLElement(TXMLElement* parent, const String& value, const String& name, TXMLNodeKind kind)
    : kind_(kind), name_(name), value_(value) {
  if (parent) parent->AppendChild(this);
}

// A node deleted directly must leave its parent's list first, or the parent's unique_ptr would
// free it a second time. Nodes freed by FreeChildren have no parent_ any more and skip that step.
TXMLElement::~TXMLElement() {
  FreeChildren();
  if (parent_) parent_->ReleaseChild(this);
}

TXMLElement* TXMLElement::Create(TXMLElement* parent, const String& name) { return new TXMLElement(parent, name); }

TXMLElement* TXMLElement::CreateNode(TXMLElement* parent, const String& value, const String& name, TXMLNodeKind kind) {
  return new TXMLElement(parent, value, name, kind);
}

void TXMLElement::FreeChildren() noexcept {
  if (children_.empty()) {
    children_.shrink_to_fit();
    return;
  }
  // Every descendant is moved onto one work list before it is freed, so that
  // no destructor ever finds children of its own: the depth of the tree never
  // reaches the call stack. The last child goes first.
  std::vector<std::unique_ptr<TXMLElement>> pending;
  pending.swap(children_);
  // With parent_ cleared, the destructors do not call back into ReleaseChild of this node.
  for (auto& child : pending) child->parent_ = nullptr;
  while (!pending.empty()) {
    std::unique_ptr<TXMLElement> node = std::move(pending.back());
    pending.pop_back();
    // For children A (holding a1 and a2) and B, the list starts as A, B. B is freed, then A is
    // taken off, a1 and a2 are added and A is freed, then a2 and a1 follow.
    for (auto& child : node->children_) {
      child->parent_ = nullptr;
      pending.push_back(std::move(child));
    }
    // The moved-from pointers are null but still count as entries; clearing them lets the
    // destructor of node take the empty path.
    node->children_.clear();
    // node is freed here, childless and detached.
  }
}

// The kind and the place in the parent stay; name, value, attributes and descendants go.
void TXMLElement::Clear() {
  FreeChildren();
  name_.clear();
  value_.clear();
  attributes_.Clear();
}

// Takes ownership without looking at an earlier parent or at recursion; callers settle both
// beforehand, since two owners would free the child twice.
void TXMLElement::AppendChild(TXMLElement* child) {
  children_.emplace_back(child);
  child->parent_ = this;
}

// Gives up ownership without freeing: after true the caller owns child. False means it was not a
// child of this node and nothing changed.
bool TXMLElement::ReleaseChild(TXMLElement* child) noexcept {
  // From the end: a node is most often removed soon after it was added.
  for (size_t i = children_.size(); i-- > 0;) {
    if (children_[i].get() == child) {
      (void)children_[i].release();
      // The slot is null after release, so erasing it frees nothing, and the remaining children
      // keep their order.
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      if (children_.empty()) children_.shrink_to_fit();
      child->parent_ = nullptr;
      return true;
    }
  }
  return false;
}

// Climbs from node to the top of its tree. The node itself counts as a match, which also stops it
// from becoming its own child.
bool TXMLElement::IsSelfOrAncestorOf(const TXMLElement* node) const {
  for (const TXMLElement* p = node; p; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

// A child that is here already keeps its position; it is not moved to the end.
void TXMLElement::AddChild(TXMLElement* child) {
  if (!child || child->parent_ == this) return;
  // Tested before the child is detached, so a throw leaves both trees as they were. A cycle would
  // cut the nodes off from any outside owner and make the climb over parent_ endless.
  if (child->IsSelfOrAncestorOf(this)) throw Exception(kXMLRecursionDetected);
  if (child->parent_) child->parent_->ReleaseChild(child);
  AppendChild(child);
}

// A null newParent only detaches the node, which then belongs to the caller.
void TXMLElement::SetXMLParent(TXMLElement* node, TXMLElement* newParent) {
  if (!node || node->parent_ == newParent) return;
  if (newParent && node->IsSelfOrAncestorOf(newParent)) throw Exception(kXMLRecursionDetected);
  if (node->parent_) RemoveXMLChild(node->parent_, node);
  if (newParent) newParent->AppendChild(node);
}

void TXMLElement::RemoveXMLChild(TXMLElement* parent, TXMLElement* child) {
  if (parent && child) parent->ReleaseChild(child);
}

TXMLElement* TXMLElement::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) {
    throw EListError(Format(u"List index out of bounds (%d)", {index}));
  }
  return children_[static_cast<size_t>(index)].get();
}

int TXMLElement::IndexOfChild(const TXMLElement* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

// The first match in order wins, whatever its node kind; index is its position, or -1 along with a
// null result.
TXMLElement* TXMLElement::FindChild(StringView name, int& index) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (AnsiSameText(children_[i]->name_, name)) {
      index = static_cast<int>(i);
      return children_[i].get();
    }
  }
  index = -1;
  return nullptr;
}

TXMLElement* TXMLElement::FindChild(StringView name) const {
  int index;
  return FindChild(name, index);
}

// Follows the first match at each level and does not go back: if the first "a" has no "b" but a
// second "a" does, the path "a", "b" gives null. An empty list gives this node itself.
TXMLElement* TXMLElement::FindPath(std::initializer_list<StringView> names) const {
  const TXMLElement* node = this;
  for (StringView name : names) {
    node = node->FindChild(name);
    if (!node) return nullptr;
  }
  return const_cast<TXMLElement*>(node);
}

TXMLElement* TXMLElement::FindPath(const std::vector<String>& names) const {
  const TXMLElement* node = this;
  for (const String& name : names) {
    node = node->FindChild(name);
    if (!node) return nullptr;
  }
  return const_cast<TXMLElement*>(node);
}

// Accepts null, so the result of a failed search can be passed straight in. Unlike FindChild it
// also checks the kind.
bool TXMLElement::IsElementNamed(const TXMLElement* node, StringView name) {
  return node && node->kind_ == xnElement && AnsiSameText(node->name_, name);
}

// ============================================================================
// TXMLDocument
// ============================================================================

TXMLDocument::TXMLDocument() : TXMLElement(nullptr, String(), u"Document", xnDocument) {}

void TXMLDocument::Clear() {
  TXMLElement::Clear();
  // The base Clear has emptied the name too, so the one set by the constructor is put back.
  SetName(u"Document");
  version_ = u"1.0";
  encoding_.clear();
  standalone_.clear();
}

// Children of other kinds before the root are skipped; null when there is no element at all.
TXMLElement* TXMLDocument::GetRootElement() const {
  for (int i = 0; i < GetChildCount(); ++i) {
    TXMLElement* child = GetChild(i);
    if (child->Kind() == xnElement) return child;
  }
  return nullptr;
}

// ============================================================================
// Text routines
// ============================================================================

namespace {

bool NeedsEscape(Char c, bool escapeControls) {
  switch (c) {
    case u'&':
    case u'<':
    case u'>':
    case u'\'':
    case u'"': return true;
    // Tab, CR and LF lie below 32 as well, so they are escaped along with the other control
    // characters when that is asked for.
    default: return escapeControls && c < 32;
  }
}

bool IsLineBreak(Char c) { return c == u'\r' || c == u'\n'; }
bool IsWhite(Char c) { return c <= 32; }

}  // namespace

void AppendEscapedXMLText(String& out, StringView s, bool escapeControls) {
  // start marks the first character not yet copied. Runs without special characters are appended
  // in one piece when the next escape, or the end, is reached.
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (!NeedsEscape(c, escapeControls)) continue;
    out.append(s.substr(start, i - start));
    start = i + 1;
    switch (c) {
      case u'&': out.append(u"&amp;"); break;
      case u'>': out.append(u"&gt;"); break;
      case u'<': out.append(u"&lt;"); break;
      case u'\'': out.append(u"&apos;"); break;
      case u'"': out.append(u"&quot;"); break;
      default: {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out.append(u"&#x");
        // Only values below 32 get here, so two hex digits are enough: LF (10) becomes "&#xA;" and
        // 31 becomes "&#x1F;".
        if (c >= 16) out.push_back(static_cast<Char>(kHex[c >> 4]));
        out.push_back(static_cast<Char>(kHex[c & 15]));
        out.push_back(u';');
        break;
      }
    }
  }
  // When s ends with an escaped character, start equals s.size() and this appends nothing.
  out.append(s.substr(start));
}

String EscapeXMLText(StringView s, bool escapeControls) {
  String out;
  out.reserve(s.size());
  AppendEscapedXMLText(out, s, escapeControls);
  return out;
}

namespace {

// Case-insensitive (ASCII) test that s continues with word at index.
bool ContinuesWith(StringView s, size_t index, StringView word) {
  // The subtraction is unsigned, so index must not lie beyond the end of s. The word has to be in
  // lower case, because only characters of s are lowered.
  if (s.size() - index < word.size()) return false;
  for (size_t k = 0; k < word.size(); ++k) {
    Char c = s[index + k];
    if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c + 32);
    if (c != word[k]) return false;
  }
  return true;
}

// A character reference at s[index] == '&' (followed by '#'): the code point
// and the length of the reference, or false.
bool ParseCharRef(StringView s, size_t index, char32_t& code, size_t& length) {
  size_t k = index + 2;
  // Only a small 'x' marks hex; in "&#X41;" the 'X' is no digit, so the reference is refused.
  const bool hex = k < s.size() && s[k] == u'x';
  if (hex) ++k;
  const size_t digitsStart = k;
  char32_t value = 0;
  constexpr char32_t kTooLarge = 0x110000;
  for (; k < s.size(); ++k) {
    const Char c = s[k];
    unsigned digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (hex && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (hex && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      break;
    }
    // Once the value reaches the limit it stops growing while the digits are still consumed. Below
    // the limit the next value is at most 0x10FFFF * 16 + 15, which fits 32 bits, so a long row of
    // digits cannot wrap round to a valid code.
    if (value < kTooLarge) value = value * (hex ? 16 : 10) + digit;
  }
  if (k == digitsStart || k >= s.size() || s[k] != u';') return false;
  // Zero, surrogates and values beyond U+10FFFF stand for no character that could be put into the
  // text.
  if (value == 0 || value >= kTooLarge || (value >= 0xD800 && value <= 0xDFFF)) return false;
  code = value;
  // For "&#x41;" at index 0 the digits start at 3 and the ';' is at 5, so the code is 0x41 and the
  // length 6.
  length = k + 1 - index;
  return true;
}

}  // namespace

// Decodes in a single pass and does not look at its own output again: "&amp;lt;" becomes "&lt;"
// and not "<".
String DecodeXMLEntities(StringView s) {
  size_t amp = s.find(u'&');
  if (amp == StringView::npos) return String(s);
  String out;
  out.reserve(s.size());
  size_t start = 0;
  while (amp != StringView::npos) {
    out.append(s.substr(start, amp - start));
    const Char next = amp + 1 < s.size() ? s[amp + 1] : Char(0);
    size_t consumed = 0;
    if (next == u'#') {
      char32_t code;
      size_t length;
      if (ParseCharRef(s, amp, code, length)) {
        AppendCodePoint(out, code);
        consumed = length;
      }
    } else {
      struct Entity {
        StringView text;
        Char c;
      };
      // "&amp;" before "&apos;", as both start with 'a'.
      static constexpr Entity kEntities[] = {
          {u"&amp;", u'&'}, {u"&apos;", u'\''}, {u"&gt;", u'>'}, {u"&lt;", u'<'}, {u"&quot;", u'"'}};
      for (const Entity& e : kEntities) {
        if (ContinuesWith(s, amp, e.text)) {
          out.push_back(e.c);
          consumed = e.text.size();
          break;
        }
      }
    }
    // An '&' that starts nothing known is kept as plain text, and the search goes on right behind
    // it, so "a&b" comes back unchanged.
    if (consumed == 0) {
      out.push_back(u'&');
      consumed = 1;
    }
    start = amp + consumed;
    amp = s.find(u'&', start);
  }
  out.append(s.substr(start));
  return out;
}

// Removes at most one line break from each end, with the white space outside it; indentation next
// to the content stays. "\r\n  x\r\n" gives "  x", while "  x  " has no line break and stays
// whole.
String TrimXMLText(StringView s) {
  // At the start: up to and including the first line break of the leading
  // white space, when it has one.
  for (size_t i = 0; i < s.size() && IsWhite(s[i]); ++i) {
    if (IsLineBreak(s[i])) {
      size_t end = i + 1;
      // CR LF, or LF CR, counts as one break. Two equal characters are two breaks, so "\n\nx"
      // keeps its second one.
      if (end < s.size() && IsLineBreak(s[end]) && s[end] != s[i]) ++end;
      s.remove_prefix(end);
      break;
    }
  }
  // At the end: back to and including the last line break of the trailing
  // white space.
  for (size_t i = s.size(); i > 0 && IsWhite(s[i - 1]); --i) {
    if (IsLineBreak(s[i - 1])) {
      size_t begin = i - 1;
      if (begin > 0 && IsLineBreak(s[begin - 1]) && s[begin - 1] != s[begin]) --begin;
      s = s.substr(0, begin);
      break;
    }
  }
  return String(s);
}

// ============================================================================
// TXMLFiler
// ============================================================================

namespace {

// The offset of the first byte that does not begin a well-formed UTF-8
// sequence (an overlong form, a surrogate, beyond U+10FFFF, cut short);
// npos when every byte does.
std::size_t FirstInvalidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, 0x80 to 0xBF are continuation
    // bytes, and those above 0xF4 lie beyond Unicode; all of them end in the last branch.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      // The narrowed range applies to the second byte only: after 0xE0 a lower one would be
      // overlong, and after 0xED a higher one would encode a surrogate. 0xF0 and 0xF4 below bound
      // overlong forms and U+10FFFF in the same way.
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (i + length > bytes.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      // Reports the start of the sequence, not the byte that broke it.
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

String DecodeXMLFileBytes(std::string_view bytes) {
  // A file that says it is UTF-8 (its mark) and is not is damaged: decoded
  // with replacement characters, it would be written back without the
  // bytes it holds.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    if (const std::size_t bad = FirstInvalidUtf8(bytes.substr(3)); bad != std::string_view::npos) {
      const std::string_view before = bytes.substr(3, bad);
      const int line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
      const std::size_t lineStart = before.rfind('\n');
      const std::string_view inLine = lineStart == std::string_view::npos ? before : before.substr(lineStart + 1);
      // The column counts decoded characters of type Char rather than bytes, so accented letters
      // before the fault do not shift it.
      throw EQoXMLException(u"Invalid UTF-8", line, static_cast<int>(FromUtf8(inLine).size()) + 1);
    }
  }
  // Without a mark, UTF-8 is what XML files are in unless their bytes say
  // otherwise; a file that is not valid UTF-8 keeps every byte as ANSI.
  String text;
  int id = teAnsi;
  // The detected id is not passed on; XMLToFileBytes writes UTF-8 with a mark whatever the source
  // was.
  if (!TryDecodeText(bytes, TUnmarkedText::Utf8IfValid, text, id)) RaiseUnsupportedEncoding();
  return text;
}

// Collects the written lines as UTF-8, each ended by CR LF, after a
// byte-order mark.
class Utf8LineSink : public TTextStream {
 public:
  Utf8LineSink() { bytes_ = "\xEF\xBB\xBF"; }
  bool Eof() const override { return true; }
  void ReadLine(String& /*line*/) override { throw EInvalidOperation(u"read not supported"); }
  void Reset() override {
    // The mark is part of the buffer, so emptying it has to put the mark back.
    bytes_ = "\xEF\xBB\xBF";
    lines_ = 0;
  }
  int GetLineNr() const override { return lines_; }
  // Each piece is converted on its own, so both halves of a surrogate pair must arrive in one
  // call.
  void Write(StringView text) override { bytes_ += ToUtf8(text); }
  void WriteLine(StringView text) override {
    bytes_ += ToUtf8(text);
    bytes_ += "\r\n";
    // Counts calls of WriteLine; line breaks inside a written text are not counted.
    ++lines_;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int lines_ = 0;
};

}  // namespace

void TXMLFiler::LoadXMLFile(const String& fileName, TXMLDocument& document) {
  // Emptied before reading, so a file that cannot be read leaves an empty document and not the
  // previous content.
  document.Clear();
  LoadXMLBytes(ReadFileBytes(fileName), document);
}

void TXMLFiler::LoadXMLBytes(std::string_view bytes, TXMLDocument& document) {
  // Callers may come here directly, and a decoding error must not leave old nodes in place for
  // them either.
  document.Clear();
  const String text = DecodeXMLFileBytes(bytes);
  TXMLReader(document).Read(text);
}

// Does not clear the document itself, unlike the two loaders above.
void TXMLFiler::LoadXMLText(StringView text, TXMLDocument& document) { TXMLReader(document).Read(text); }

void TXMLFiler::SaveXMLFile(const String& fileName, const TXMLDocument& document) {
  // The bytes are complete before the file is touched, so an error while writing the tree leaves
  // the old file alone.
  WriteFileAtomic(fileName, XMLToFileBytes(document));
}

std::string TXMLFiler::XMLToFileBytes(const TXMLDocument& document) {
  Utf8LineSink sink;
  WriteXMLToStream(sink, document);
  return sink.Bytes();
}

String TXMLFiler::XMLToText(const TXMLDocument& document) {
  TBufListText lines;
  WriteXMLToStream(lines, document);
  return lines.GetText();
}

// File bytes, plain text and caller streams all pass through here, so their markup comes from one
// writer.
void TXMLFiler::WriteXMLToStream(TTextStream& stream, const TXMLDocument& document) {
  TXMLWriter(stream, document).Write();
}

}  // namespace qor

// The XML scanner and the tree builder.

#include <string>
#include <unordered_map>

#include "foundation/text/XmlReader.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// Zero counts as neither blank nor printable here; the constructor cuts the text at the first
// zero, so the scanning loops do not meet one.
bool IsBlank(Char c) { return c >= 1 && c <= 32; }

// The opening and closing marks of each token kind, which ParseAttributes
// strips: indexed by TXMLTokenKind.
struct TokenMarks {
  size_t open;
  size_t close;
};
// The order of the rows must follow the enumerators of TXMLTokenKind, since ParseAttributes uses
// the kind as an index without a range check.
constexpr TokenMarks kMarks[] = {
    {0, 0},  // xtNone
    {1, 1},  // xtStartTag     <  >
    {1, 2},  // xtEmptyTag     <  />
    {2, 1},  // xtEndTag       </ >
    {4, 3},  // xtComment      <!-- -->
    {2, 2},  // xtInstruction  <? ?>
    {0, 0},  // xtText
    {9, 3},  // xtCData        <![CDATA[ ]]>
    {1, 1},  // xtEntity       & ;
    {9, 2},  // xtDocType      <!DOCTYPE ]>
};

}  // namespace

// ============================================================================
// TXMLParser
// ============================================================================

TXMLParser::TXMLParser(StringView text) : text_(text) {
  // A zero character ends the text.
  const size_t zero = text_.find(Char(0));
  // Besides ending the document, this cut keeps ParseAttributes from hanging: a zero is neither
  // blank nor above 32, so it would give an empty word and leave the index where it is.
  if (zero != StringView::npos) text_ = text_.substr(0, zero);
}

// A text token comes back decoded, the other kinds as their raw source with the marks still on.
// The view of a text token points into decoded_, which the next NextToken call clears, so copy it
// before moving on.
StringView TXMLParser::TokenText() const {
  if (kind_ == xtText) return decoded_;
  return text_.substr(tokenStart_, tokenEnd_ - tokenStart_);
}

// Ignores the case of ASCII letters only, so "<!doctype" and "&AMP;" match. index must not exceed
// the text's length, or the unsigned subtraction wraps and the length check passes wrongly.
bool TXMLParser::StartsWithText(size_t index, StringView prefix) const {
  if (text_.size() - index < prefix.size()) return false;
  for (size_t k = 0; k < prefix.size(); ++k) {
    Char c = text_[index + k];
    if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
    Char p = prefix[k];
    if (p >= u'a' && p <= u'z') p = static_cast<Char>(p - 32);
    if (c != p) return false;
  }
  return true;
}

// The semicolon is part of the match: "&amp" without it does not count as predefined, and
// NextToken then treats it as a reference to some other entity.
bool TXMLParser::AtPredefinedEntity(size_t index) const {
  return StartsWithText(index, u"&amp;") || StartsWithText(index, u"&gt;") || StartsWithText(index, u"&lt;") ||
         StartsWithText(index, u"&apos;") || StartsWithText(index, u"&quot;");
}

size_t TXMLParser::FindFrom(size_t index, StringView what) const {
  return index > text_.size() ? StringView::npos : text_.find(what, index);
}

// Sets kind_, tokenStart_ and tokenEnd_ for the token found and moves pos_ just past it. Every
// token takes at least one character, so repeated calls reach xtNone, which further calls then
// repeat.
TXMLTokenKind TXMLParser::NextToken() {
  decoded_.clear();
  const size_t n = text_.size();
  // Remembers where the previous token ended, because the blanks skipped next still belong to the
  // token if it proves to be text. In "<a>  hi</a>" p is 3 and start is 5, and the text token is "
  // hi"; before a tag the same blanks are dropped.
  const size_t p = pos_;
  while (pos_ < n && IsBlank(text_[pos_])) ++pos_;
  if (pos_ >= n) {
    tokenStart_ = tokenEnd_ = pos_;
    return kind_ = xtNone;
  }
  const size_t start = pos_;
  const Char c = text_[start];
  const Char next = start + 1 < n ? text_[start + 1] : Char(0);
  TXMLTokenKind kind;
  size_t end;  // one past the token
  if (c == u'<' && next == u'!') {
    if (StartsWithText(start, u"<!--")) {
      // Searching behind the opening mark keeps the two marks from sharing characters, so "<!-->"
      // is not a complete comment. The CDATA branch does the same, which guarantees Read at least
      // 12 characters in such a token.
      const size_t close = FindFrom(start + 4, u"-->");
      if (close == StringView::npos) Error(kXMLUnterminatedElement, start);
      kind = xtComment;
      end = close + 3;
    } else if (StartsWithText(start, u"<![CDATA[")) {
      const size_t close = FindFrom(start + 9, u"]]>");
      if (close == StringView::npos) Error(kXMLUnterminatedElement, start);
      kind = xtCData;
      end = close + 3;
    } else if (StartsWithText(start, u"<!DOCTYPE")) {
      // Whichever comes first decides the form: '>' closes a plain declaration, while '[' opens an
      // internal subset whose own '>' characters must not end the token.
      const size_t stop = text_.find_first_of(u">[", start + 9);
      if (stop == StringView::npos) Error(kXMLUnterminatedDTD, start);
      if (text_[stop] == u'[') {
        // An internal subset is skipped whole; nothing in it is read.
        const size_t close = FindFrom(stop + 1, u"]>");
        if (close == StringView::npos) Error(kXMLUnterminatedInternalDTD, start);
        end = close + 2;
      } else {
        end = stop + 1;
      }
      kind = xtDocType;
    } else {
      // Error throws on every call, so kind and end are set on each path that reaches the end of
      // this method.
      Error(kXMLUnexpectedEntity, start);
    }
  } else if (c == u'<' && next == u'?') {
    const size_t close = FindFrom(start + 2, u"?>");
    if (close == StringView::npos) Error(kXMLUnterminatedElement, start);
    kind = xtInstruction;
    end = close + 2;
  } else if (c == u'<') {
    // Up to the first '>' outside double quotes.
    bool quoted = false;
    size_t k = start + 1;
    for (; k < n; ++k) {
      const Char ch = text_[k];
      if (ch == u'"') {
        quoted = !quoted;
      } else if (ch == u'>' && !quoted) {
        break;
      }
    }
    if (k >= n) Error(kXMLUnterminatedElement, start);
    end = k + 1;
    if (text_[k - 1] == u'/') {
      kind = xtEmptyTag;
    } else if (next == u'/') {
      kind = xtEndTag;
    } else {
      kind = xtStartTag;
    }
  } else if (c == u'&' && next != u'#' && !AtPredefinedEntity(start)) {
    // A reference to an entity that is not predefined: it is never
    // expanded.
    const size_t semicolon = text_.find(u';', start + 1);
    if (semicolon == StringView::npos) Error(kXMLUnterminatedElement, start);
    kind = xtEntity;
    end = semicolon + 1;
  } else {
    // Text, from the end of the previous token (leading white space
    // included) up to the next '<'.
    const size_t lt = text_.find(u'<', start);
    end = lt == StringView::npos ? n : lt;
    // Decoding waits until the token's end is known, so an "&lt;" in the text cannot be taken for
    // the start of a tag.
    decoded_ = DecodeXMLEntities(text_.substr(p, end - p));
    tokenStart_ = p;
    tokenEnd_ = end;
    pos_ = end;
    return kind_ = xtText;
  }
  tokenStart_ = start;
  tokenEnd_ = end;
  pos_ = end;
  return kind_ = kind;
}

// The first word becomes the node's name and each later word an attribute with the empty value,
// which a quoted string may then fill. Thus <a b="1" c> gives b the value "1" and leaves c empty,
// while <a b=1> gives two empty attributes, "b" and "1".
void TXMLParser::ParseAttributes(TXMLElement& element) const {
  const TokenMarks marks = kMarks[kind_];
  const size_t length = tokenEnd_ - tokenStart_;
  // Without this check the unsigned subtraction below would wrap for a token shorter than its
  // marks.
  if (length < marks.open + marks.close) return;
  // The offset of s within the whole text; adding it to i gives Error a position that LineColOf
  // can use.
  const size_t base = tokenStart_ + marks.open;
  const StringView s = text_.substr(base, length - marks.open - marks.close);
  TDictionary& attributes = element.Attributes();
  // The index of each attribute by its case-folded name, so that a tag with
  // many attributes is read in linear time; the first of equal names counts,
  // as in the dictionary's own look-ups.
  std::unordered_map<String, int> indexOf;
  auto folded = [](StringView name) {
    String key(name);
    for (Char& c : key) c = FoldCase(c);
    return key;
  };
  for (int k = 0; k < attributes.Count(); ++k) indexOf.try_emplace(folded(attributes.GetName(k)), k);
  bool haveName = false;
  // It is -1 before the first attribute and after each value, so a quote or '=' directly behind
  // the element name, or a second value as in b="1" "2", is refused.
  int pending = -1;  // the attribute that may still receive a value
  size_t i = 0;
  while (i < s.size()) {
    const Char c = s[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == u'"' || c == u'\'') {
      if (pending < 0) Error(kXMLIllegalAttributeValue, base + i);
      const size_t close = s.find(c, i + 1);
      if (close == StringView::npos) Error(kXMLUnterminatedValue, base + i);
      attributes.SetValueAt(pending, DecodeXMLEntities(s.substr(i + 1, close - i - 1)));
      pending = -1;
      i = close + 1;
    } else if (c == u'=') {
      if (pending < 0) Error(kXMLIllegalAttributeValue, base + i);
      ++i;
    } else {
      size_t j = i;
      while (j < s.size() && s[j] > 32 && s[j] != u'=') ++j;
      const StringView word = s.substr(i, j - i);
      if (!haveName) {
        element.SetName(word);
        haveName = true;
      } else {
        // Count() is read before Add, so it is the index the new attribute will take. For b="1"
        // B="2" the second name finds index 0: the attribute stays "b", is emptied, and then
        // receives "2".
        auto [it, added] = indexOf.try_emplace(folded(word), attributes.Count());
        if (added) {
          attributes.Add(String(word), String());
        } else {
          attributes.SetValueAt(it->second, String());
        }
        pending = it->second;
      }
      i = j;
    }
  }
}

// Takes the first word between "</" and '>', so "</ b >" gives "b" and anything behind the name is
// ignored. The length check keeps length - 3 from wrapping.
String TXMLParser::EndTagName() const {
  const size_t length = tokenEnd_ - tokenStart_;
  if (length < 3) return String();
  const StringView s = text_.substr(tokenStart_ + 2, length - 3);
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  size_t j = i;
  while (j < s.size() && s[j] > 32) ++j;
  return String(s.substr(i, j - i));
}

void TXMLParser::LineColOf(size_t index, int& line, int& col) const {
  line = 1;
  col = 1;
  const size_t stop = index < text_.size() ? index : text_.size();
  for (size_t i = 0; i < stop; ++i) {
    const Char c = text_[i];
    if (c == u'\r') {
      ++line;
      col = 1;
      if (i + 1 < stop && text_[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
}

void TXMLParser::Error(StringView message, size_t index) const {
  int line, col;
  LineColOf(index, line, col);
  throw EQoXMLException(String(message), line, col);
}

// ============================================================================
// TXMLReader
// ============================================================================

namespace {

// "<?xml" followed by white space or '?': the XML declaration.
bool IsXMLDeclaration(StringView token) {
  if (token.size() < 6) return false;
  if (!SameText(token.substr(0, 5), u"<?xml")) return false;
  // This character tells the declaration from targets that merely begin with "xml":
  // "<?xml-stylesheet" has '-' here and stays an ordinary instruction.
  const Char c = token[5];
  return IsBlank(c) || c == u'?';
}

String DocTypeName(StringView token) {
  // Drops "<!DOCTYPE", which NextToken has already matched. Cutting at '[' also removes the
  // closing "]>", so the final '>' needs removing only in the plain form; <!DOCTYPE note SYSTEM
  // "n.dtd"> gives "note".
  StringView rest = token.substr(9);
  const size_t bracket = rest.find(u'[');
  if (bracket != StringView::npos) {
    rest = rest.substr(0, bracket);
  } else if (!rest.empty() && rest.back() == u'>') {
    rest.remove_suffix(1);
  }
  String name = Trim(rest);
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsBlank(name[i])) {
      name.resize(i);
      break;
    }
  }
  return name;
}

}  // namespace

void TXMLReader::Read(StringView text) {
  document_.Clear();
  TXMLParser parser(text);
  // The innermost open element, or the document when none is open. depth counts the open elements,
  // so the two must change together.
  TXMLElement* current = &document_;
  int depth = 0;
  for (;;) {
    const TXMLTokenKind kind = parser.NextToken();
    switch (kind) {
      case xtNone:
        if (current != &document_) parser.Error(kXMLUnexpectedEnd, parser.Text().size());
        return;
      case xtStartTag:
      case xtEmptyTag: {
        // With 999 elements open the 1000th is still accepted; the next one is refused, even as an
        // empty tag that would not raise depth.
        if (depth >= kMaxXMLDepth) parser.Error(kXMLNestedTooDeeply, parser.TokenStart());
        // The element joins the tree before its name and attributes are read, so if
        // ParseAttributes throws, the tree already owns it and nothing leaks.
        TXMLElement* element = current->AddElement(String());
        parser.ParseAttributes(*element);
        if (kind == xtStartTag) {
          current = element;
          ++depth;
        }
        break;
      }
      case xtEndTag: {
        // This must come before the step to Parent(), since the document has no element above it
        // to return to.
        if (current == &document_) parser.Error(kXMLIllegalElementEnd, parser.TokenStart());
        const String name = parser.EndTagName();
        if (!AnsiSameText(current->Name(), name)) {
          parser.Error(Format(kXMLElementMismatch, {current->Name(), name}), parser.TokenStart());
        }
        current = current->Parent();
        --depth;
        break;
      }
      case xtComment:
      case xtEntity: break;
      case xtInstruction: {
        const StringView token = parser.TokenText();
        TXMLElement* node = document_.AddNode(String(token), u"Instruction", xnInstruction);
        // Other instructions may hold free text that ParseAttributes would reject, so they keep
        // the name "Instruction" and get no attributes. For the declaration, the call replaces
        // that name with the target as written.
        if (IsXMLDeclaration(token)) {
          parser.ParseAttributes(*node);
          const TDictionary& attributes = node->Attributes();
          const String version = attributes.GetValue(u"version");
          // A missing or empty value leaves the default set by Clear, so the version stays "1.0".
          if (!version.empty()) document_.SetVersion(version);
          const String standalone = attributes.GetValue(u"standalone");
          if (!standalone.empty()) document_.SetStandalone(standalone);
          const String encoding = attributes.GetValue(u"encoding");
          if (!encoding.empty()) document_.SetEncoding(encoding);
        }
        break;
      }
      case xtDocType: {
        const StringView token = parser.TokenText();
        TXMLElement* node = document_.AddNode(String(token), u"DTD", xnDocType);
        const String name = DocTypeName(token);
        node->Attributes().Add(name, String());
        document_.SetName(name);
        break;
      }
      case xtText: current->AddNode(TrimXMLText(parser.TokenText()), String(), xnText); break;
      case xtCData: {
        // The section's content as it stands.
        const StringView token = parser.TokenText();
        // The 12 is the opening mark's 9 characters plus the closing mark's 3: "<![CDATA[a<b]]>"
        // has 15, which leaves the 3 of "a<b". The node's kind is xnText, so the tree does not
        // show that it came from a CDATA section.
        current->AddNode(TrimXMLText(token.substr(9, token.size() - 12)), String(), xnText);
        break;
      }
    }
  }
}

}  // namespace qor

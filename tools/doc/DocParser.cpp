/*
 * Turns the comment tokens of a prolog into two editable items and later swaps the edited text
 * back into the lines. Parse records the line range of the tokens in tokens_ and the comment runs
 * in found_; items_ then points into found_, or at an own_ item where the prolog had nothing for
 * that slot. Render works by those recorded line numbers, so it needs the same prolog lines that
 * Parse read, with Indentation set by the caller in between. It checks first, then builds the new
 * text, and only then deletes and inserts lines.
 */
#include "tools/doc/DocParser.h"

#include <algorithm>
#include <set>

#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "ide/settings/RavonOptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The ranges take in digits as well as punctuation, so "//1" and "//2" count as different
// signatures. "}" is left out, so the closer of "{}" never becomes part of the signature.
bool IsSignatureChar(Char c) { return (c >= 0x21 && c <= 0x40) || (c >= 0x5B && c <= 0x5D) || c == u'{' || c == u'|'; }

// The comment's closing delimiter as the signature's first character asks.
const Char* CloserFor(StringView signature) {
  // A "//" signature would also match the "/" case below; RenderItem deals with line comments
  // before it asks for a closer.
  if (!signature.empty() && signature[0] == u'(') return u"*)";
  if (!signature.empty() && signature[0] == u'/') return u"*/";
  return u"}";
}

// The blank lines at the start and at the end go; counted.
void StripBlankEnds(TStrings& lines, int& leading, int& trailing) {
  // The end is stripped first, so a text of three blank lines counts as 3 trailing and 0 leading.
  // The lines can end up empty.
  leading = 0;
  trailing = 0;
  while (lines.Count() > 0 && IsBlankText(lines.Get(lines.Count() - 1))) {
    lines.Delete(lines.Count() - 1);
    ++trailing;
  }
  while (lines.Count() > 0 && IsBlankText(lines.Get(0))) {
    lines.Delete(0);
    ++leading;
  }
}

TDocOneLinerMode ModeOf(TOneLinerMode mode) {
  switch (mode) {
    case olmDisabled: return TDocOneLinerMode::Disabled;
    case olmBeforeDoc: return TDocOneLinerMode::BeforeDoc;
    case olmAfterDoc: return TDocOneLinerMode::AfterDoc;
  }
  // Reached only by a value outside the three cases, which then counts as one-liners off.
  return TDocOneLinerMode::Disabled;
}

}  // namespace

TDocStyle DocStyleFromOptions(const TQorDocumentationOptions& options, TSourceLanguageKind language) {
  const TQorDocProfile& profile = options.GetProfile(static_cast<int>(language));
  TDocStyle style;
  style.DocSignature = profile.DocSignature();
  style.OneLinerSignature = profile.OneLinerSignature();
  style.OneLinerMode = ModeOf(profile.OneLinerMode());
  style.CompactDocumentation = profile.CompactDocumentation;
  style.CompactOneLiner = profile.CompactOneLiner;
  style.PickupAnyComment = profile.PickupAnyComment;
  style.ApplyWrapped = options.ApplyWrapped();
  style.WrapWidth = options.WrapWidth();
  style.Unwrap = options.Unwrap();
  return style;
}

TDocStyle DocStyleFor(TSourceLanguageKind language) { return DocStyleFromOptions(DocumentationOptions(), language); }

String CommentSignature(StringView text, const TDocStyle& style, bool isBrace, std::uint8_t& kind) {
  // The one-liner signature is tried first because the documentation signature may be a prefix of
  // it: with "//" for documentation and "//1" for one-liners, "//1 Text" must still be a
  // one-liner. An empty signature is passed over, as it would match every comment.
  if (style.OneLinersEnabled() && !style.OneLinerSignature.empty() && StartsStr(style.OneLinerSignature, text)) {
    kind = kDocOneLiner;
    return style.OneLinerSignature;
  }
  if (!style.DocSignature.empty() && StartsStr(style.DocSignature, text)) {
    kind = kDocComment;
    return style.DocSignature;
  }
  kind = kDocPlainComment;
  size_t n = std::min<size_t>(isBrace ? 1 : 2, text.size());
  while (n < text.size() && IsSignatureChar(text[n])) ++n;
  return String(text.substr(0, n));
}

void UnwrapLines(TStrings& lines) {
  // Collected in a second list because the source lines are still being read. The lines "a", "b",
  // "", "<x>", "c" become "a b", "", "<x> c": text after a tag line joins that line too.
  TStringList result;
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = Trim(lines.Get(i));
    if (line.empty()) {
      result.Add(String());
    } else if (line[0] == u'<') {
      result.Add(line);
    } else if (result.Count() > 0 && !result.Get(result.Count() - 1).empty()) {
      result.Put(result.Count() - 1, result.Get(result.Count() - 1) + u" " + line);
    } else {
      result.Add(line);
    }
  }
  lines.Assign(result);
}

// ---- TQorDocParser -------------------------------------------------------------------

TQorDocParser::TQorDocParser(TDocStyle style) : style_(std::move(style)) {}

// The entity's references to the items clear themselves as the items go.
TQorDocParser::~TQorDocParser() = default;

void TQorDocParser::Parse(TCodeItem& entity, const TStrings& prologLines, bool assignToEntity, int tabWidth) {
  entity_ = &entity;
  TabWidth = tabWidth;
  Indentation = 0;
  found_.clear();
  tokens_.clear();
  items_[0] = items_[1] = nullptr;

  const TSourceLanguageKind language = entity.GetLanguageKind() == TSourceLanguageKind::lanCSharp
                                           ? TSourceLanguageKind::lanCSharp
                                           : TSourceLanguageKind::lanPascal;
  if (prologLines.Count() > 0) {
    auto tokenizer = CreateLanguageTokenizer(&prologLines, StringView(), language);
    // The text must arrive with its delimiters, since the signature is read from its start and the
    // closer is cut off below.
    tokenizer->SetCommentTextMode(TCommentTextMode::Whole);
    tokenizer->SetTrackComments(true);
    tokenizer->SetSkipKinds(TTokenKinds());
    int depth = 0;
    TQorDocItem* current = nullptr;
    for (;;) {
      const TTokenKind kind = tokenizer->NextToken();
      if (kind == TTokenKind::End) break;
      const int endLine = std::max(tokenizer->LineNo() - 1, 0);
      if (kind != TTokenKind::Comment) {
        // Tokens that are no comments are recorded too, with item -1, so that CheckLines can find
        // other text on a comment's lines.
        tokens_.push_back({endLine, endLine, -1});
        if (tokenizer->TokenIs(u"[")) {
          ++depth;
          // Documentation comments above and below an attribute thus become two items, of which
          // the later one is used. Other tokens do not end the item; they fall within its line
          // range, where CheckLines finds them.
          current = nullptr;
        } else if (tokenizer->TokenIs(u"]")) {
          if (depth > 0) --depth;
        }
        continue;
      }
      const int startLine = std::max(tokenizer->CommentLine() - 1, 0);
      const int startCol = tokenizer->CommentColumn();
      if (depth > 0) {
        // A comment inside the brackets belongs to the attribute, so it counts as other text and
        // not as an item.
        tokens_.push_back({startLine, endLine, -1});
        continue;
      }
      const TCommentStyle commentStyle = tokenizer->CommentStyle();
      String text = tokenizer->TokenText();
      std::uint8_t commentKind = kDocPlainComment;
      const String signature = CommentSignature(text, style_, commentStyle == TCommentStyle::Brace, commentKind);
      // The text without its closer, the signature blanked, the start of
      // its first line in front.
      if (commentStyle == TCommentStyle::Brace) {
        if (text.size() > 1 && text.back() == u'}') text.pop_back();
      } else if (commentStyle == TCommentStyle::Block) {
        // The minimum of four keeps "(*)" whole, where the closing "*)" would share its star with
        // the opener.
        if (text.size() >= 4 && (EndsStr(u"*)", text) || EndsStr(u"*/", text))) text.resize(text.size() - 2);
      }
      // Blanks take the place of the signature so that the columns stay as they were. The bound on
      // text matters for "(**)": all four characters are signature, but only two are left once the
      // closer is cut.
      for (size_t i = 0; i < signature.size() && i < text.size(); ++i) text[i] = u' ';
      const String first = startLine < prologLines.Count() ? prologLines.Get(startLine) : String();
      String before = first.substr(0, std::min<size_t>(static_cast<size_t>(std::max(startCol - 1, 0)), first.size()));
      // Only the columns of what stands before the comment count.
      for (Char& c : before) {
        // Tabs stay because their width depends on tabWidth when the indentation is measured. For
        // "  /// Text" the first line becomes six blanks and "Text", which makes it comparable
        // with the following lines of the comment.
        if (c != u'\t') c = u' ';
      }
      text = before + text;
      TStringList lines;
      lines.SetText(text);
      if (text.empty() || text.back() == u'\n' || text.back() == u'\r') lines.Add(String());

      // With "/// a", "// x", "/// b" the signature changes twice and three items result; "/// b"
      // becomes the documentation and the lines of "/// a" stay untouched in the prolog.
      if (current == nullptr || current->Signature != signature) {
        auto item = std::make_unique<TQorDocItem>();
        item->Signature = signature;
        item->CommentStyle = static_cast<std::uint8_t>(commentStyle);
        item->Kind = commentKind;
        item->StartCol = startCol;
        item->StartLine = startLine;
        current = item.get();
        found_.push_back(std::move(item));
      }
      current->EndCol = tokenizer->Column();
      current->EndLine = endLine;
      current->Lines().AddStrings(lines);
      // The current item is always the last one in found_, so its index is the size less one.
      tokens_.push_back({startLine, endLine, static_cast<int>(found_.size()) - 1});
    }
  }

  // The items: the last documentation and one-liner, else the largest
  // plain comment.
  TQorDocItem* largest = nullptr;
  for (auto& item : found_) {
    if (item->Kind == kDocComment) {
      items_[0] = item.get();
    } else if (item->Kind == kDocOneLiner) {
      items_[1] = item.get();
    } else if (largest == nullptr || item->Lines().Count() > largest->Lines().Count()) {
      largest = item.get();
    }
  }
  // An item picked up this way keeps its own signature, so after an edit a "{:" comment is written
  // back as "{:" and not in the documentation style.
  if (items_[0] == nullptr && style_.PickupAnyComment) items_[0] = largest;
  for (int slot = 0; slot < 2; ++slot) {
    if (items_[slot] == nullptr) {
      own_[slot] = std::make_unique<TQorDocItem>();
      own_[slot]->IsNew = true;
      own_[slot]->Kind = slot == 0 ? kDocComment : kDocOneLiner;
      own_[slot]->Signature = style_.Signature(slot == 1);
      items_[slot] = own_[slot].get();
    }
    TQorDocItem& item = *items_[slot];
    item.Slot = static_cast<std::uint8_t>(slot);
    TStringList& lines = item.Lines();
    // The indentation has to be taken off before unwrapping, because UnwrapLines trims each line
    // and would leave nothing to measure.
    item.Indent = MinIndentOfLines(lines, tabWidth);
    UnindentLines(lines, item.Indent, tabWidth);
    TrimRightLines(lines);
    if (style_.Unwrap) UnwrapLines(lines);
    StripBlankEnds(lines, item.LeadingBlankLines, item.TrailingBlankLines);
    // Cleared after the clean-up above, so only later edits make Render rewrite the item.
    item.Modified = false;
  }
  assigned_ = assignToEntity;
  if (assignToEntity) {
    entity.SetDocItem(0, items_[0]);
    entity.SetDocItem(1, items_[1]);
  }
}

bool TQorDocParser::IsModified() const {
  // Before the first Parse there are no items. Parse fills both slots, so the one-liner needs no
  // test of its own.
  if (items_[0] == nullptr) return false;
  return items_[0]->Modified || (style_.OneLinersEnabled() && items_[1]->Modified);
}

int TQorDocParser::FoundIndex(const TQorDocItem* item) const {
  for (size_t i = 0; i < found_.size(); ++i) {
    if (found_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

void TQorDocParser::CheckLines(const TQorDocItem& item, bool rewritten, const TQorDocItem* other) const {
  const int own = FoundIndex(&item);
  // A new item is not in found_ and occupies no lines, so nothing can share them.
  if (own < 0) return;
  const int otherIndex = other != nullptr ? FoundIndex(other) : -1;
  for (const TToken& token : tokens_) {
    if (token.item == own || token.endLine < item.StartLine || token.startLine > item.EndLine) continue;
    // A rewritten item's lines hold its comment only (or the other item's,
    // rewritten too); an item written as it stands must not carry the
    // other item's old comment along.
    const bool foreign = rewritten ? !(token.item >= 0 && token.item == otherIndex && other->Modified)
                                   : (token.item >= 0 && token.item == otherIndex);
    if (foreign) {
      // A token may begin above the item, so the line reported is the first one they share,
      // counted from 1.
      const int line = std::max(token.startLine, item.StartLine);
      throw EQoToolsException(Format(kDocSharesLine, {line + 1}));
    }
  }
}

void TQorDocParser::RenderItem(const TQorDocItem& item, const TStrings& prologLines, TStrings& target) const {
  if (!item.Modified) {
    if (item.IsNew) return;
    // Copies the original lines and not the item's Lines, which were unindented and perhaps
    // unwrapped when read.
    for (int i = item.StartLine; i <= item.EndLine && i < prologLines.Count(); ++i) target.Add(prologLines.Get(i));
    return;
  }
  const bool oneLiner = item.Slot == 1;
  TStringList body;
  if (!oneLiner && style_.ApplyWrapped) {
    TStringsText sink(&body, false);
    TWrapFilter wrap(&sink, 0, style_.WrapWidth, false);
    wrap.SetPlainText(true);
    wrap.AddBreakChars(u").:");
    for (int i = 0; i < item.Lines().Count(); ++i) wrap.WriteLine(item.Lines().Get(i));
  } else {
    body.Assign(item.Lines());
  }
  TrimRightLines(body);
  TrimBlankLinesAtEnds(body);
  // An edited item with no text left writes nothing, and as Render still removes its old lines,
  // emptying the text deletes the comment.
  if (body.Count() == 0) return;

  const String signature = item.IsNew ? style_.Signature(oneLiner) : item.Signature;
  const String indent(static_cast<size_t>(std::max(Indentation, 0)), u' ');
  auto add = [&](const String& line) { target.Add(line.empty() ? line : indent + line); };
  if (StartsStr(u"//", signature)) {
    // Trimming turns an empty text line into a bare "///" without a blank at its end.
    for (int i = 0; i < body.Count(); ++i) add(TrimRight(signature + u" " + body.Get(i)));
    return;
  }
  const String closer = CloserFor(signature);
  if (style_.Compact(oneLiner)) {
    // One blank more than the signature is long, so further lines stand under the first text: "{
    // one", then "  two }". A single line gives "{ one }".
    const String hang(signature.size() + 1, u' ');
    for (int i = 0; i < body.Count(); ++i) {
      String line = i == 0 ? signature + u" " + body.Get(i) : (body.Get(i).empty() ? String() : hang + body.Get(i));
      if (i == body.Count() - 1) line += (line.empty() ? String() : String(u" ")) + closer;
      add(line);
    }
    return;
  }
  add(signature);
  for (int i = 0; i < body.Count(); ++i) add(body.Get(i));
  add(closer);
}

bool TQorDocParser::Render(TStrings& prologLines, int tabWidth) {
  TabWidth = tabWidth;
  if (!IsModified()) return false;
  TQorDocItem& doc = *items_[0];
  TQorDocItem& oneLiner = *items_[1];
  const bool oneLiners = style_.OneLinersEnabled();

  // Refuse before anything changes.
  CheckLines(doc, doc.Modified, oneLiners ? &oneLiner : nullptr);
  if (oneLiners) CheckLines(oneLiner, oneLiner.Modified, &doc);

  // Must be complete before any line is deleted, as unmodified items are copied from prologLines
  // by their old line numbers.
  TStringList rendered;
  if (style_.OneLinerMode == TDocOneLinerMode::BeforeDoc) RenderItem(oneLiner, prologLines, rendered);
  RenderItem(doc, prologLines, rendered);
  if (style_.OneLinerMode == TDocOneLinerMode::AfterDoc) RenderItem(oneLiner, prologLines, rendered);

  // The union of the items' lines, highest first.
  std::set<int> gone;
  auto occupied = [&](const TQorDocItem& item) {
    if (item.IsNew) return;
    for (int i = item.StartLine; i <= item.EndLine && i < prologLines.Count(); ++i) gone.insert(i);
  };
  occupied(doc);
  if (oneLiners) occupied(oneLiner);
  prologLines.BeginUpdate();
  // Deleting from the highest line down keeps the remaining line numbers valid.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) prologLines.Delete(*it);
  int at = 0;
  if (!oneLiners && !doc.IsNew) {
    at = std::min(doc.StartLine, prologLines.Count());
    for (int line : gone) {
      if (line < doc.StartLine) --at;
    }
  }
  prologLines.InsertStrings(std::max(at, 0), rendered);
  prologLines.EndUpdate();
  // The items and tokens_ still describe the lines as they were before, so the new lines need
  // another Parse before the next Render.
  return true;
}

}  // namespace qor

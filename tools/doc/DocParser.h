// The documentation comments of an entity's prolog: reading them into the
// entity's two documentation items and writing the edited items back.
//
// The prolog of an entity is the block of comment and attribute lines
// directly above its declaration (TCodeItem::PrologLine). Its documentation
// is a documentation comment (signature "///" by default) and, optionally, a
// one-liner comment ("//1"). TQorDocParser finds them in the prolog lines
// and, when asked, makes them the entity's documentation items (index 0 the
// documentation, 1 the one-liner); after a dialog edited their Lines and set
// Modified, Render writes them back into the prolog lines in the style of
// TDocStyle.
//
// Reading. The prolog lines are tokenized with the entity's language; a
// comment inside attribute brackets is passed over ("[" opens, "]" closes;
// a stray "]" never takes the depth below 0), and "[" ends the current
// item. A comment is classified by the start of its text: the one-liner
// signature (when one-liners are on), the documentation signature, or else
// a plain comment whose signature is its opener and the run of punctuation
// that follows it ("{:", "//!", "(**"). Consecutive comments with the same
// signature (blank lines between them allowed) form one item. The last
// documentation item becomes item 0 and the last one-liner item 1; without
// a documentation item and with PickupAnyComment, the plain comment with the
// most lines (the first of equals) becomes item 0. A missing item is made
// empty and IsNew. The items' lines are the comments' texts with their
// signature and closing delimiter blanked out, less their common
// indentation, trimmed at the right, unwrapped with Unwrap (UnwrapLines),
// and without the blank lines at both ends (counted in Leading- and
// TrailingBlankLines).
//
// Writing (Render). An item read from the prolog and not modified is written
// as its lines stand; a modified one in the style: line signatures ("///"
// and "//1") give one comment line per text line, other signatures a block
// comment, compact ("{ text" ... "  more }") or with the opener and the
// closer on lines of their own; the closer follows the signature's first
// character ("(": "*)", "/": "*/", else "}"). The documentation text is
// wrapped to WrapWidth with ApplyWrapped. The lines of both items are
// removed (their union, so that two items sharing a line lose it once), and
// the written lines go to the top of the prolog when one-liners are on or the
// documentation is new, else where the documentation was.
//
// Render refuses (EQoToolsException, nothing written) where removing an
// item's lines would take other text with them: a line of a modified item
// that holds anything else than its own comment, or a line of an item that
// is written as it stands which holds a comment of the other, modified
// item. So an attribute, a directive or a code comment sharing a line with a
// documentation comment is never lost and never doubled.
//
// Main thread only (the code model's items).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TQorDocumentationOptions;

inline constexpr const Char* kDocSharesLine =
    u"Line %d of the documentation comment holds other text; the documentation was not rewritten.";

// Where the one-liner goes: off, above or below the documentation.
enum class TDocOneLinerMode : std::uint8_t { Disabled, BeforeDoc, AfterDoc };

// The settings of one language's documentation (the profile) and the
// documentation options the parser reads.
struct TDocStyle {
  String DocSignature = u"///";
  String OneLinerSignature = u"//1";
  TDocOneLinerMode OneLinerMode = TDocOneLinerMode::BeforeDoc;
  bool CompactDocumentation = false;
  bool CompactOneLiner = false;
  bool PickupAnyComment = true;
  bool ApplyWrapped = true;
  int WrapWidth = 80;
  bool Unwrap = true;

  bool OneLinersEnabled() const { return OneLinerMode != TDocOneLinerMode::Disabled; }
  const String& Signature(bool oneLiner) const { return oneLiner ? OneLinerSignature : DocSignature; }
  bool Compact(bool oneLiner) const { return oneLiner ? CompactOneLiner : CompactDocumentation; }
};

// The style of a language (Pascal, C#; others as Pascal) from the
// documentation options.
TDocStyle DocStyleFromOptions(const TQorDocumentationOptions& options, TSourceLanguageKind language);
// The same from the process-wide documentation options.
TDocStyle DocStyleFor(TSourceLanguageKind language);

// The comment style of a documentation item: the tokenizer's.
enum : std::uint8_t { kDocBraceComment = 0, kDocBlockComment = 1, kDocLineComment = 2 };
// The kind of a comment: plain, documentation, one-liner.
enum : std::uint8_t { kDocPlainComment = 0, kDocComment = 1, kDocOneLiner = 2 };

class TQorDocItem : public TDocItem {
 public:
  std::uint8_t Slot = 0;  // 0 documentation, 1 one-liner
  std::uint8_t CommentStyle = kDocLineComment;
  bool IsNew = false;
  int LeadingBlankLines = 0;
  int Indent = 0;
  std::uint8_t Kind = kDocPlainComment;
  String Signature;
  int TrailingBlankLines = 0;
};

// The signature of a comment (its text from the opener on) under the
// style's rules; kind receives the comment's kind.
String CommentSignature(StringView text, const TDocStyle& style, bool isBrace, std::uint8_t& kind);

// Joins wrapped lines into paragraphs: a blank line stays an empty line, a
// line whose first non-blank character is "<" (a tag) starts a line of its
// own, trimmed; any other line, trimmed, is appended with one blank to the
// last line when that is not empty, else starts one.
void UnwrapLines(TStrings& lines);

class TQorDocParser {
 public:
  explicit TQorDocParser(TDocStyle style = {});
  TQorDocParser(const TQorDocParser&) = delete;
  TQorDocParser& operator=(const TQorDocParser&) = delete;
  ~TQorDocParser();

  // Reads the prolog lines of the entity (in its language). With
  // assignToEntity the entity's documentation items become the parser's
  // two items (for as long as the parser lives).
  void Parse(TCodeItem& entity, const TStrings& prologLines, bool assignToEntity, int tabWidth);
  // Writes the modified items back into prologLines; true when it changed
  // them. EQoToolsException kDocSharesLine before any change (see the
  // header).
  [[nodiscard]] bool Render(TStrings& prologLines, int tabWidth);

  // The documentation item is modified, or one-liners are on and the
  // one-liner item is.
  bool IsModified() const;
  TQorDocItem& DocItem() const { return *items_[0]; }
  TQorDocItem& OneLinerItem() const { return *items_[1]; }

  const TDocStyle& Style() const { return style_; }
  // The indentation the written lines get (the entity's, set by the
  // caller; 0 after Parse).
  int Indentation = 0;
  int TabWidth = 2;

 private:
  struct TToken {
    int startLine;
    int endLine;
    int item;  // index into found_, -1 for no comment item
  };
  void RenderItem(const TQorDocItem& item, const TStrings& prologLines, TStrings& target) const;
  void CheckLines(const TQorDocItem& item, bool rewritten, const TQorDocItem* other) const;
  int FoundIndex(const TQorDocItem* item) const;

  TDocStyle style_;
  TCodeItem* entity_ = nullptr;
  std::vector<std::unique_ptr<TQorDocItem>> found_;
  std::unique_ptr<TQorDocItem> own_[2];  // made when the prolog had none
  TQorDocItem* items_[2] = {nullptr, nullptr};
  std::vector<TToken> tokens_;
  bool assigned_ = false;
};

}  // namespace qor

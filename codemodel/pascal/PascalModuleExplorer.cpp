#include "codemodel/pascal/PascalModuleExplorer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/pascal/ModelLinking.h"
#include "codemodel/pascal/ScannedRuns.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextFiles.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- keyword tables ------------------------------------------------------------------------

namespace {

// For each ASCII character, in either case, the lengths of the block
// keywords it starts (bit n: a block keyword of n characters, 3 .. 14), the
// passive loops' quick refusal of most names before a look-up. It is
// kBlockKeywordLetters indexed by the character itself, which spares the
// loops the case fold.
struct TBlockFirstChars {
  uint16_t LengthMask[128] = {};
};

constexpr TBlockFirstChars BuildBlockFirstChars() {
  TBlockFirstChars index;
  for (int l = 0; l < 26; ++l) {
    index.LengthMask['A' + l] = kBlockKeywordLetters.Lengths[l];
    index.LengthMask['a' + l] = kBlockKeywordLetters.Lengths[l];
  }
  return index;
}

constexpr TBlockFirstChars kBlockFirstChars = BuildBlockFirstChars();

// A name of n characters (n > 0) that starts with first may be a block
// keyword (false: it is none in any mode).
[[gnu::always_inline]] inline bool MayBeBlockKeywordStart(Char first, size_t n) {
  return n < 16 && first < 128 && ((kBlockFirstChars.LengthMask[first] >> n) & 1u) != 0;
}

// MayBeBlockKeyword, inlined into the loops of this file.
[[gnu::always_inline]] inline bool MayBeBlockKeywordHere(StringView word) {
  return !word.empty() && MayBeBlockKeywordStart(word[0], word.size());
}

std::atomic<TMetricsHandlerFactory> gMetricsHandlerClass{nullptr};
std::atomic<TDesignInfoExtractorClass> gDesignInfoExtractorClass{nullptr};

// The container stack's casts, run for every block. The model gives the
// routine kinds only to TProcItem objects and the class-like kinds only to
// TClassItem objects (their constructors and SetClassKind set the kinds,
// SetKind is protected), so the kind test stands in for a dynamic_cast.
TProcItem* AsRoutine(TCodeItem* item) {
  TProcItem* routine = IsRoutineKind(item->Kind()) ? static_cast<TProcItem*>(item) : nullptr;
  assert(routine == nullptr || routine == dynamic_cast<TProcItem*>(item));
  return routine;
}
TClassItem* AsClass(TCodeItem* item) {
  TClassItem* cls = IsClassLikeKind(item->Kind()) ? static_cast<TClassItem*>(item) : nullptr;
  assert(cls == nullptr || cls == dynamic_cast<TClassItem*>(item));
  return cls;
}

// The last line of the placed children, -1 when there are none.
int LastChildLine(const TCodeItem& item) {
  int last = -1;
  for (int i = 0; i < item.GetChildCount(); ++i) {
    const TCodeItem* child = item.GetChild(i);
    if (child->LineNr() >= 0) last = std::max(last, child->GetLastLine());
  }
  return last;
}

}  // namespace

size_t CommentOpenerLength(StringView comment) { return (!comment.empty() && comment[0] == u'{') ? 1 : 2; }

bool IsIOMetaDataComment(StringView comment) {
  const size_t opener = CommentOpenerLength(comment);
  return comment.size() > opener && comment.substr(opener).starts_with(u"IOMETADATA ");
}

namespace {

// Every routine below root that never began a body (its heading was followed
// by another heading, say after a directive the dialect does not know)
// hands its nested routines to its own parent: a routine without a body has
// none. The parents that received items have their children sorted back
// into text order. Run before the linking passes. visit(item) is called for
// every item below root on the way (each before its children, under the
// parent it ends with).
template <class Visit>
void LiftWalk(TCodeItem& root, Visit&& visit) {
  std::vector<TCodeItem*> pending;
  std::vector<TCodeItem*> reordered;
  pending.reserve(64);
  for (int i = root.GetChildCount() - 1; i >= 0; --i) pending.push_back(root.GetChild(i));
  // The items were built over the whole parse and have mostly left the
  // cache since: the one a few turns ahead on the stack is fetched at each
  // visit, by the bytes the walk reads (the tree links, the kind and the
  // positions lie from about 48 to 104 bytes into an item: two cache lines
  // at most).
  constexpr size_t kAhead = 4;
  const auto fetch = [](const TCodeItem* item) {
    const char* bytes = reinterpret_cast<const char*>(item);
    __builtin_prefetch(bytes + 48);
    __builtin_prefetch(bytes + 104);
  };
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    if (pending.size() >= kAhead) fetch(pending[pending.size() - kAhead]);
    // An item moves only while its parent is met, so its parent is final.
    visit(*item);
    const int count = item->GetChildCount();
    if (count == 0) continue;
    TCodeItem* parent = item->Parent();
    auto* routine = parent != nullptr && IsRoutineKind(item->Kind()) ? dynamic_cast<TProcItem*>(item) : nullptr;
    if (routine != nullptr && routine->BeginPos() == 0) {
      // No body began: what followed the heading were declarations of its
      // parent.
      while (item->GetChildCount() > 0) {
        TCodeItem* child = item->GetLastChild();
        parent->AddChildItem(item->RemoveChild(child));
        pending.push_back(child);
      }
      if (std::find(reordered.begin(), reordered.end(), parent) == reordered.end()) reordered.push_back(parent);
      continue;
    }
    for (int i = count - 1; i >= 0; --i) pending.push_back(item->GetChild(i));
  }
  // Back in text order.
  for (TCodeItem* parent : reordered) {
    parent->SortChildren([](TCodeItem* a, TCodeItem* b) {
      if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr() ? -1 : 1;
      if (a->ItemStartPos() != b->ItemStartPos()) return a->ItemStartPos() < b->ItemStartPos() ? -1 : 1;
      return 0;
    });
  }
}

// The alternative of each broken copy below root: the next sibling of its
// kind and name is marked. One walk over the children of each parent that
// holds copies.
void MarkCopyAlternatives(TCodeItem& root, const std::vector<TCodeItem*>& brokenCopies) {
  if (brokenCopies.empty()) return;
  std::unordered_set<const TCodeItem*> copies;
  std::vector<TCodeItem*> parents;
  for (TCodeItem* copy : brokenCopies) {
    TCodeItem* parent = copy->Parent();
    if (parent == nullptr || !root.ContainsItem(copy)) continue;
    copies.insert(copy);
    if (std::find(parents.begin(), parents.end(), parent) == parents.end()) parents.push_back(parent);
  }
  for (TCodeItem* parent : parents) {
    std::vector<const TCodeItem*> waiting;  // copies whose alternative has not come yet
    for (int i = 0; i < parent->GetChildCount(); ++i) {
      TCodeItem* sibling = parent->GetChild(i);
      const auto match = std::find_if(waiting.begin(), waiting.end(), [sibling](const TCodeItem* copy) {
        return copy->Kind() == sibling->Kind() && AnsiSameText(copy->Name(), sibling->Name());
      });
      if (match != waiting.end()) {
        sibling->SetHeaderHasDirective(true);
        waiting.erase(match);
      }
      if (copies.count(sibling) != 0) waiting.push_back(sibling);
    }
  }
}

// Marks the item when its header, from its first token to its header end,
// holds one of the positions (sorted; modules, module sections and uses
// clauses keep their own marks). Items come mostly in text order, so the
// search starts from where the last one ended (hint).
template <class Position>
void MarkHeaderDirective(TCodeItem& item, const std::vector<Position>& positions, size_t& hint) {
  const TCodeItemKind kind = item.Kind();
  if (kind == ckModule || kind == ckModuleSection || kind == ckUses) return;
  if (item.LineNr() < 0 || !item.HasHeaderEnd()) return;
  const Position start{item.LineNr(), item.ItemStartPos()};
  const Position end{item.HeaderEndLine(), item.HeaderEndPos()};
  // The first position not before start.
  size_t first = hint;
  if (first > positions.size() || (first > 0 && !(positions[first - 1] < start))) {
    first = static_cast<size_t>(std::lower_bound(positions.begin(), positions.end(), start) - positions.begin());
  } else {
    // Forward from the hint, a few steps before a search.
    size_t steps = 0;
    while (first < positions.size() && positions[first] < start && steps++ < 4) ++first;
    if (first < positions.size() && positions[first] < start) {
      first = static_cast<size_t>(
          std::lower_bound(positions.begin() + static_cast<std::ptrdiff_t>(first), positions.end(), start) -
          positions.begin());
    }
  }
  hint = first;
  if (first != positions.size() && !(end < positions[first])) item.SetHeaderHasDirective(true);
}

}  // namespace

bool MayBeBlockKeyword(StringView word) { return MayBeBlockKeywordHere(word); }

String PascalKeywordText(int id) {
  if (id < 0 || id >= kPascalKeywordCount) return String();
  return S(keyword_detail::kKeywordWords[id]);
}

// ---- class variables ---------------------------------------------------------------------------

void SetPascalMetricsHandlerClass(TMetricsHandlerFactory factory) { gMetricsHandlerClass.store(factory); }
TMetricsHandlerFactory PascalMetricsHandlerClass() { return gMetricsHandlerClass.load(); }
void SetPascalDesignInfoExtractorClass(TDesignInfoExtractorClass extractorClass) {
  gDesignInfoExtractorClass.store(extractorClass);
}
TDesignInfoExtractorClass PascalDesignInfoExtractorClass() { return gDesignInfoExtractorClass.load(); }

// ---- the explorer -------------------------------------------------------------------------------

TCustomPascalModuleExplorer::TCustomPascalModuleExplorer() : TModuleExplorer(TSourceLanguageKind::lanPascal) {
  comments_ = TCommentSettings::Read(TSourceLanguageKind::lanPascal);
}

TCustomPascalModuleExplorer::~TCustomPascalModuleExplorer() = default;

std::unique_ptr<TExplorerMetricsHandler> TCustomPascalModuleExplorer::CreateMetricsHandler() {
  if (TMetricsHandlerFactory factory = PascalMetricsHandlerClass()) {
    if (std::unique_ptr<TExplorerMetricsHandler> handler = factory(this)) return handler;
  }
  return std::make_unique<TExplorerMetricsHandler>(this);
}

void TCustomPascalModuleExplorer::SetExploreLevel(int level) {
  exploreLevel_ = level < 0 ? 0 : level;
  ComputeDefaultVisibility();
}

bool TCustomPascalModuleExplorer::LookupModuleKind(StringView word, TModuleType& kind) const {
  static constexpr struct {
    const Char* Word;
    TModuleType Kind;
  } kModules[] = {{u"program", mtProgram}, {u"unit", mtUnit}, {u"library", mtLibrary}, {u"package", mtPackage}};
  for (const auto& m : kModules) {
    if (SameText(word, m.Word)) {
      kind = m.Kind;
      return true;
    }
  }
  return false;
}

void TCustomPascalModuleExplorer::ParseRoutineDeclarations(TProcItem*, bool, bool& cancelled) { cancelled = false; }

void TCustomPascalModuleExplorer::PrepareExplore() { MetricsHandler().ExploreStart(*tokenizer_); }

void TCustomPascalModuleExplorer::ReadHintDirectives(TCodeItem*, bool currentIsRead, bool, bool) {
  if (currentIsRead) return;
  NextToken();
  PushBack();
}

void TCustomPascalModuleExplorer::ParseRoutineHeading(TProcItem*, TMethodKind, const TItemPos&, StringView) {}

void TCustomPascalModuleExplorer::ParseVariantPart() { Error(kVariantRecordsNotSupported); }

void TCustomPascalModuleExplorer::ParseRoutineKeyword(int) {}

void TCustomPascalModuleExplorer::EditGlobalDelegates() {}

void TCustomPascalModuleExplorer::LoadGlobalDelegates() {}

// ---- Explore -------------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::Explore(const TStrings* strings, bool memberList, StringView text) {
  if (Inhibited() != 0) return;
  UpdateGuard update(*this);
  ClearModel();
  bool cancelled = false;
  TModuleItem& model = Model();
  model.SetIntfLineNr(-1);
  model.SetImplLineNr(exploreLevel_ - 1);
  model.SetLanguageKind(TSourceLanguageKind::lanPascal);

  // Frees the tokenizer and clears the parse state on every way out; none
  // of it can fail.
  ScopeExit finish([this]() noexcept { FinishParse(); });
  StartTokenizer(strings, text, !memberList);
  if (tokenizer_->Source().GetEncoding() >= teUtf16BE) {
    AddPlainMessage(kUnsupportedEncoding, 1, 1, TMessageSeverity::Error);
    return;
  }

  if (strings != nullptr || !text.empty()) {
    ResetParseState(nullptr);
    PrepareExplore();
    if (memberList) {
      SetInClassBody(true);
    } else {
      ReadModuleHeader();
    }
    ParseDeclarations(cancelled);

    const int lastLine = std::max(0, tokenizer_->LineNo() - 1);
    if (exploreLevel_ > 0) {
      model.SetLineNr(0);
      model.SetEndLine(lastLine);
    }
    if (stack_.size() > 1) {
      PopAll();
      model.SetEndLine(lastLine);
    } else if (model.EndLine() == 0 && tokenizer_->LineNo() > 0) {
      model.SetEndLine(lastLine);
    }
    CloseRegions();
    // MarkDirectiveHeaders and the lift out of bodiless routines in one
    // walk (the alternatives of the broken copies are found among the
    // siblings before anything moves), which also finds the last line of
    // the model's children: a stray END may have ended the model early; it
    // holds all it holds.
    MarkCopyAlternatives(model, brokenCopies_);
    int lastChildLine = -1;
    size_t hint = 0;
    const bool directives = !directives_.empty();
    LiftWalk(model, [&](TCodeItem& item) {
      if (directives) MarkHeaderDirective(item, directives_, hint);
      if (item.Parent() == &model && item.LineNr() >= 0) lastChildLine = std::max(lastChildLine, item.GetLastLine());
    });
    model.SetEndLine(std::max(model.EndLine(), lastChildLine));
  }
  // Step 10 of a parse: nothing stays pointing into the model.
  container_ = nullptr;
  region_ = nullptr;
  inClassBody_ = false;
  directivesHarmless_ = true;
  stack_.clear();

  if (cancelled) return;
  RunPascalLinkingPasses(model, Messages(), MessageFlags(), comments_.detailedHints, mode_);
  if (memberList) return;
  if (TDesignInfoExtractorClass extractorClass = PascalDesignInfoExtractorClass()) {
    if (std::unique_ptr<TDesignInfoExtractorBase> extractor = extractorClass()) {
      extractor->Initialize(model, strings, text);
    }
  }
  MetricsHandler().ExploreDone(tokenizer_->Source());
}

void TCustomPascalModuleExplorer::StartTokenizer(const TStrings* strings, StringView text, bool tolerateInvalid) {
  helper_.reset();
  if (tokenizer_) tokenizer_->GiveRoom(tokenizerRoom_);
  tokenizer_.reset();
  mode_ = DelphiLanguageMode();
  // The text is read in place (Explore's text outlives the tokenizer, which
  // FinishParse frees).
  tokenizer_ = strings != nullptr ? std::make_unique<TPascalTokenizer>(*strings)
                                  : std::make_unique<TPascalTokenizer>(std::make_unique<TTextView>(text));
  // The buffers of the last text's tokenizer serve this one.
  tokenizer_->TakeRoom(tokenizerRoom_);
  keywordSerial_ = kNoTokenSerial;
  // The explorer is never freed through the interface: a non-owning pointer.
  std::shared_ptr<ITokenizerContext> context(std::shared_ptr<void>(), static_cast<ITokenizerContext*>(this));
  if (GenericsAllowed()) {
    helper_ = std::make_unique<TPascalGenericsTokenizerHelper>(*tokenizer_, std::move(context));
  } else {
    helper_ = std::make_unique<TPascalTokenizerHelper>(*tokenizer_, std::move(context));
  }
  effectiveCommentMode_ = comments_.EffectiveMode();
  tokenizer_->SetSkipKinds(TTokenKinds{});
  tokenizer_->SetNumberMode(true);
  tokenizer_->SetTrackComments(true);
  comments_.SetUpTokenizer(*tokenizer_, effectiveCommentMode_, pendingCommentLine_);
  tokenizer_->SetTolerateInvalid(tolerateInvalid);
  metrics_ = &MetricsHandler();
  metricsActive_ = !metrics_->IsNull();
}

void TCustomPascalModuleExplorer::ResetParseState(TSourceRegion* rootRegion) {
  prevTokenText_.clear();
  prevTokenView_ = StringView();
  prevTokenKind_ = TTokenKind::End;
  lastTokenLine_ = 0;
  lastTokenCol_ = 0;
  ClearPendingLines();
  attributeDepth_ = 0;
  directiveSeen_ = false;
  directives_.clear();
  conditionals_.clear();
  endedBranches_.clear();
  brokenCopies_.clear();
  ResetIdentHistory();
  inClassBody_ = false;
  declState_ = cskUndefined;
  pushedBack_ = false;
  directivesHarmless_ = true;
  inRoutineBody_ = false;
  inAsm_ = false;
  stack_.clear();
  stack_.push_back(TStackEntry{&Model(), kNoKeyword});
  container_ = &Model();
  ComputeDefaultVisibility();
  if (rootRegion != nullptr) {
    region_ = rootRegion;
  } else {
    region_ = &Model().RootRegion();
    region_->StartLine = 0;
  }
  // Compiler directives are handled (regions, resources, warnings) as they
  // are read and then passed over like comments: a conditional directive
  // inside a declaration must not break the declaration's grammar.
  skipKinds_ = kDefaultSkipKinds;
}

void TCustomPascalModuleExplorer::FinishParse() {
  container_ = nullptr;
  region_ = nullptr;
  inClassBody_ = false;
  directivesHarmless_ = true;
  inRoutineBody_ = false;
  stack_.clear();
  // The identifier history and the previous token's text outlive the
  // tokenizer and its source.
  IdentSlot(0);
  IdentSlot(1);
  if (prevTokenView_.data() != prevTokenText_.data()) {
    prevTokenText_.assign(prevTokenView_);
    prevTokenView_ = prevTokenText_;
  }
  helper_.reset();
  if (tokenizer_) tokenizer_->GiveRoom(tokenizerRoom_);
  tokenizer_.reset();
  metrics_ = nullptr;
  metricsActive_ = false;
}

void TCustomPascalModuleExplorer::ReadModuleHeader() {
  TModuleItem& model = Model();
  model.SetModuleType(mtUnknown);
  model.SetHintDirectives(THintDirectives{});
  model.SetDeprecatedText(String());
  const TTokenKind kind = NextToken();
  TModuleType moduleType = mtNone;
  if (exploreLevel_ == 0 && kind == TTokenKind::Identifier && LookupModuleKind(Token(), moduleType)) {
    model.SetModuleType(moduleType);
    ComputeDefaultVisibility();
    model.SetLineNr(TokenLine());
    model.SetItemStartPos(TokenStartColumn());
    model.SetPrologLine(PrologLine());
    if (moduleType != mtUnit) model.SetImplLineNr(0);
    try {
      Helper().ReadQualifiedNameInto(moduleName_);
      model.SetName(moduleName_);
      ReadHintDirectives(&model, true, false, true);
    } catch (const ETokenError&) {
      model.SetBadFormat(true);
    }
    model.SetHeaderEndLine(TokenLine());
    model.SetHeaderEndPos(std::max(1, tokenizer_->Column() - 1));
    model.SetEndLine(TokenLine());
    model.SetEndPos(std::max(1, tokenizer_->Column() - 1));
    // A header that ended on something else than ";" hands that token on.
    if (!TokenIs(u";") && !AtEnd()) PushBack();
  } else if (kind != TTokenKind::End) {
    PushBack();
  }
}

// ---- tokens -----------------------------------------------------------------------------------------

bool TCustomPascalModuleExplorer::IdentIs(StringView word) const { return IsIdent() && SameText(TokenView(), word); }

int TCustomPascalModuleExplorer::DirectiveKeyword() const {
  const TPascalTokenizer& t = *tokenizer_;
  if (t.TokenKind() != TTokenKind::Identifier) return kNoKeyword;
  if (dotRule_ && prevTokenKind_ == TTokenKind::Symbol && prevTokenView_.size() == 1 && prevTokenView_[0] == u'.') {
    return kNoKeyword;
  }
  // Looked up once per token and mode (the look-up is inlined, so that this
  // stays a leaf function).
  const std::uint64_t serial = t.TokenSerial();
  if (keywordSerial_ != serial || keywordMode_ != mode_) {
    keywordId_ = LookupDirectiveKeyword(t.TokenView(), mode_);
    keywordSerial_ = serial;
    keywordMode_ = mode_;
  }
  const int id = keywordId_;
  return id == kwOperator ? OperatorKeyword() : id;
}

int TCustomPascalModuleExplorer::OperatorKeyword() const {
  return SameText(Ident(0).Text, u"CLASS") ? kwOperator : kNoKeyword;
}

int TCustomPascalModuleExplorer::BlockKeyword() const {
  const int id = DirectiveKeyword();
  return id <= kLastBlockKeyword ? id : kNoKeyword;
}

void TCustomPascalModuleExplorer::PlaceItem(TCodeItem& item, const TItemPos& pos) const {
  item.SetLineNr(pos.Line);
  item.SetItemStartPos(pos.Column);
  item.SetPrologLine(pos.PrologLine);
  item.SetVisibility(visibility_);
}

int TCustomPascalModuleExplorer::IdentColumn(int i) const {
  const TIdentPos& p = Ident(i);
  return p.Column - static_cast<int>(p.Text.size());
}

void TCustomPascalModuleExplorer::ResetIdentHistory() {
  for (TIdentPos& p : idents_) p = TIdentPos{};
  identPending_[0] = identPending_[1] = false;
}

template <bool kStays>
[[gnu::always_inline]] inline void TCustomPascalModuleExplorer::LeaveTokenAs() {
  TPascalTokenizer& t = *tokenizer_;
  const TTokenKind kind = t.TokenKind();
  lastTokenLine_ = t.LineNo();
  lastTokenCol_ = t.Column();
  if (kind == TTokenKind::Identifier) {
    identTop_ ^= 1;
    TIdentPos& entry = idents_[identTop_];
    if constexpr (kStays) {
      identViews_[identTop_] = t.StayingTokenView();
      identPending_[identTop_] = true;
    } else {
      entry.Text.assign(t.TokenView());
      identPending_[identTop_] = false;
    }
    entry.Line = lastTokenLine_;
    entry.Column = lastTokenCol_;
    entry.PrologLine = PrologLine();
    if (attributeDepth_ == 0) ClearPendingLines();
  }
  prevTokenKind_ = kind;
  if constexpr (kStays) {
    prevTokenView_ = t.StayingTokenView();
  } else {
    // The text moves to prevTokenText_; NextToken sets the tokenizer's anew.
    t.SwapTokenText(prevTokenText_);
    prevTokenView_ = prevTokenText_;
  }
}

void TCustomPascalModuleExplorer::LeaveCopiedToken() { LeaveTokenAs<false>(); }

[[gnu::always_inline]] inline void TCustomPascalModuleExplorer::LeaveToken() {
  if (tokenizer_->TokenTextStays()) [[likely]] {
    LeaveTokenAs<true>();
  } else {
    LeaveCopiedToken();
  }
}

[[gnu::always_inline]] inline bool TCustomPascalModuleExplorer::NoteSymbol(StringView s) {
  if (!attributesAllowed_) {
    ClearPendingLines();
    return false;
  }
  // Symbols are never empty; "[" and "]" are one character long.
  const Char c = s.size() == 1 ? s[0] : Char(0);
  if (c == u'[') {
    if (attributeDepth_ == 0 && pendingAttributeLine_ < 0) pendingAttributeLine_ = tokenizer_->LineNo() - 1;
    ++attributeDepth_;
    return true;
  }
  if (c == u']') {
    if (attributeDepth_ > 0) --attributeDepth_;
  } else if (attributeDepth_ == 0) {
    ClearPendingLines();
  }
  return false;
}

TTokenKind TCustomPascalModuleExplorer::NextToken() {
  LeaveToken();
  TPascalTokenizer& t = *tokenizer_;
  const TTokenKind kind = t.NextToken();
  // Most tokens are names and symbols that are not skipped: a name needs
  // nothing more unless a metrics handler takes it, a symbol only its effect
  // on attributes and the prolog lines. The rest goes to NoteTokens.
  if (kind == TTokenKind::Identifier) {
    if (!metricsActive_ && !skipKinds_.Contains(kind)) return kind;
  } else if (kind == TTokenKind::Symbol && !skipKinds_.Contains(kind)) {
    NoteSymbol(t.TokenView());
    return kind;
  }
  return NoteTokens(kind);
}

TTokenKind TCustomPascalModuleExplorer::NoteTokens(TTokenKind kind) {
  TPascalTokenizer& t = *tokenizer_;
  for (;;) {
    switch (kind) {
      case TTokenKind::Identifier:
        if (inRoutineBody_ && metricsActive_) metrics_->IdentifierFound(container_, t);
        break;
      case TTokenKind::Comment:
        HandleComment();
        if (metricsActive_) metrics_->CommentFound(t);
        break;
      case TTokenKind::Directive:
        pendingCommentLine_ = -1;
        directiveSeen_ = true;
        NoteDirective();
        HandleDirective();
        break;
      case TTokenKind::Literal:
        if (inRoutineBody_ && !inAsm_ && metricsActive_) metrics_->StringFound(container_, t);
        break;
      case TTokenKind::Symbol: NoteSymbol(t.TokenView()); break;
      case TTokenKind::Number:
        if (inRoutineBody_ && metricsActive_) metrics_->NumberFound(container_, t);
        break;
      case TTokenKind::Invalid:
        ClearPendingLines();
        AddMessageAtToken(kInvalidToken, TMessageSeverity::Error);
        break;
      default: ClearPendingLines(); break;
    }
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid || !skipKinds_.Contains(kind)) return kind;
    kind = t.NextToken();
  }
}

namespace {

// A name the declaration step acts on between declarations: a block keyword
// in the mode. The step passes over every other name (DirectiveKeyword also
// refuses some block keywords by their context: those the step passes over
// itself), so the passive loops stop only at these. The block keyword's id,
// kNoKeyword for a passive name.
[[gnu::always_inline]] inline int BlockKeywordName(StringView word, TDelphiLanguageMode mode) {
  return MayBeBlockKeywordHere(word) ? LookupBlockKeyword(word, mode) : kNoKeyword;
}

}  // namespace

TTokenKind TCustomPascalModuleExplorer::SkipPassiveTokens(bool& namePassed, bool& cancelled) {
  TPascalTokenizer& t = *tokenizer_;
  namePassed = false;
  cancelled = false;
  const bool polled = static_cast<bool>(OnProgress);
  if (metricsActive_) {
    // The metrics handler takes every token NextToken reads.
    for (;;) {
      const TTokenKind kind = NextToken();
      if (BrokenCopiesPending()) return kind;
      switch (kind) {
        case TTokenKind::Identifier:
          if (const int id = BlockKeywordName(t.TokenView(), mode_); id != kNoKeyword) {
            SeedDirectiveKeyword(id);
            return kind;
          }
          namePassed = true;
          break;
        case TTokenKind::Symbol:
          if (attributesAllowed_ && t.TokenIs(u"[")) return kind;
          break;
        case TTokenKind::Number:
        case TTokenKind::Literal: break;
        default: return kind;
      }
      if (polled && PollCancel(t.LineNo())) {
        cancelled = true;
        return kind;
      }
    }
  }
  // NextToken's loop with the test for a passive token in it: a token passed
  // over is left at once and the next one read. Runs of names and symbols
  // are read straight off the lines first.
  LeaveToken();
  constexpr TTokenKinds kPlainKinds{TTokenKind::Identifier, TTokenKind::Symbol};
  const bool plainRuns = t.LineStays() && (skipKinds_ * kPlainKinds).Empty();
  // Numbers and literals too, when neither skip set holds them (the
  // tokenizer's own is empty) and numbers come as numbers.
  constexpr TTokenKinds kValueKinds{TTokenKind::Number, TTokenKind::Literal};
  const bool numbers = t.NumberMode() && (skipKinds_ * kValueKinds).Empty() && t.SkipKinds().Empty();
  const auto passPlainRun = [&] {
    return plainRuns && attributeDepth_ == 0 && !t.Marking() && !BrokenCopiesPending() &&
           (polled ? PassPlainTokens<true>(namePassed, cancelled, numbers)
                   : PassPlainTokens<false>(namePassed, cancelled, numbers));
  };
  if (passPlainRun()) return t.TokenKind();
  for (;;) {
    const TTokenKind kind = t.NextToken();
    bool passive = false;
    switch (kind) {
      case TTokenKind::Identifier:
        if (const int id = BlockKeywordName(t.TokenView(), mode_); id != kNoKeyword) {
          SeedDirectiveKeyword(id);
        } else {
          passive = true;
        }
        break;
      case TTokenKind::Number:
      case TTokenKind::Literal: passive = true; break;
      case TTokenKind::Symbol: passive = !NoteSymbol(t.TokenView()); break;
      case TTokenKind::Comment: HandleComment(); break;
      case TTokenKind::Directive:
        pendingCommentLine_ = -1;
        directiveSeen_ = true;
        NoteDirective();
        HandleDirective();
        break;
      case TTokenKind::Invalid:
        ClearPendingLines();
        AddMessageAtToken(kInvalidToken, TMessageSeverity::Error);
        break;
      default: ClearPendingLines(); break;
    }
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid || !skipKinds_.Contains(kind)) {
      // A token NextToken would return.
      if (!passive || BrokenCopiesPending()) return kind;
      if (kind == TTokenKind::Identifier) namePassed = true;
      if (polled && PollCancel(t.LineNo())) {
        cancelled = true;
        return kind;
      }
      LeaveToken();
      if (passPlainRun()) return t.TokenKind();
    }
  }
}

template <bool kPolled>
bool TCustomPascalModuleExplorer::PassPlainTokens(bool& namePassed, bool& cancelled, bool numbers) {
  TPascalTokenizer& t = *tokenizer_;
  const TDelphiLanguageMode mode = mode_;
  const bool attributes = attributesAllowed_;
  StringView line = t.LineView();
  int lineNo = t.LineNo();
  std::size_t from = t.Position();
  std::size_t start = 0;
  // With a progress handler, each token is left (LeaveToken's records) as
  // NextToken leaves it, for the handler to see. Without one, the records
  // are kept here and written when the run ends: by then only the last token
  // counts, and the last two names. The last token passed on this line is
  // line[lineLeftStart, from); left is the last one of an earlier line.
  struct TLeftToken {
    TTokenKind Kind = TTokenKind::End;
    StringView View;
    int Line = 0;
    int Column = 0;
  };
  TLeftToken left;
  TTokenKind lineLeftKind = TTokenKind::End;
  std::size_t lineLeftStart = 0;
  // The names passed, the newest at names[(nameCount - 1) & 1].
  struct TPassedName {
    StringView View;
    int Line;
    int Column;
    int PrologLine;
  };
  TPassedName names[2]{};
  std::size_t nameCount = 0;
  // The prolog line a name passed now takes: the pending lines' until a
  // token clears them. Below 0 the pending lines are cleared when the
  // records are written (they are both -1 already when it starts so).
  int prolog = PrologLine();
  const auto writeRecords = [&]() __attribute__((always_inline)) {
    if constexpr (!kPolled) {
      if (lineLeftKind != TTokenKind::End) {
        prevTokenKind_ = lineLeftKind;
        prevTokenView_ = StringView(line.data() + lineLeftStart, from - lineLeftStart);
        lastTokenLine_ = lineNo;
        lastTokenCol_ = static_cast<int>(from) + 1;
      } else if (left.Kind != TTokenKind::End) {
        prevTokenKind_ = left.Kind;
        prevTokenView_ = left.View;
        lastTokenLine_ = left.Line;
        lastTokenCol_ = left.Column;
      }
      if (nameCount > 0) {
        namePassed = true;
        for (std::size_t i = nameCount < 2 ? nameCount - 1 : nameCount - 2; i < nameCount; ++i) {
          const TPassedName& name = names[i & 1];
          identTop_ ^= 1;
          TIdentPos& entry = idents_[identTop_];
          identViews_[identTop_] = name.View;
          identPending_[identTop_] = true;
          entry.Line = name.Line;
          entry.Column = name.Column;
          entry.PrologLine = name.PrologLine;
        }
      }
      if (prolog < 0) ClearPendingLines();
    }
  };
  // LeaveToken of line[tokenStart, tokenEnd), a token of the kind.
  const auto leave = [&](TTokenKind kind, std::size_t tokenStart, std::size_t tokenEnd) __attribute__((always_inline)) {
    if constexpr (kPolled) {
      prevTokenKind_ = kind;
      prevTokenView_ = StringView(line.data() + tokenStart, tokenEnd - tokenStart);
      lastTokenLine_ = lineNo;
      lastTokenCol_ = static_cast<int>(tokenEnd) + 1;
      if (kind == TTokenKind::Identifier) {
        identTop_ ^= 1;
        TIdentPos& entry = idents_[identTop_];
        identViews_[identTop_] = prevTokenView_;
        identPending_[identTop_] = true;
        entry.Line = lineNo;
        entry.Column = lastTokenCol_;
        entry.PrologLine = PrologLine();
        ClearPendingLines();
      }
    } else {
      lineLeftKind = kind;
      lineLeftStart = tokenStart;
      if (kind == TTokenKind::Identifier) {
        names[nameCount & 1] = TPassedName{StringView(line.data() + tokenStart, tokenEnd - tokenStart), lineNo,
                                           static_cast<int>(tokenEnd) + 1, prolog};
        ++nameCount;
        prolog = -1;
      }
    }
  };
  // What NextToken's NoteSymbol does for a symbol that clears the pending
  // lines.
  const auto clearPendingLines = [&]() __attribute__((always_inline)) {
    if constexpr (kPolled) {
      ClearPendingLines();
    } else {
      prolog = -1;
    }
  };
  for (;;) {
    std::size_t end = 0;
    const TTokenKind kind = TPascalTokenizer::PeekPlainToken(line, from, start, end);
    if (kind == TTokenKind::End) {
      // The line ends (the next is read as NextToken reads it), or a token
      // for NextToken follows.
      if (start >= line.size()) {
        if (!kPolled && lineLeftKind != TTokenKind::End) {
          left = {lineLeftKind, StringView(line.data() + lineLeftStart, from - lineLeftStart), lineNo,
                  static_cast<int>(from) + 1};
          lineLeftKind = TTokenKind::End;
        }
        if (!t.NextLine(true)) break;
        line = t.LineView();
        lineNo = t.LineNo();
        from = t.Position();
        // An empty line may have dropped the pending comment line.
        if (!kPolled && prolog >= 0) prolog = PrologLine();
        continue;
      }
      // Numbers and literals are passed over here too; NextToken leaves
      // the pending prolog lines and the identifier history alone for them.
      if (!numbers || !TPascalTokenizer::StartsNumberOrLiteral(line[start])) break;
      const TTokenKind taken = t.TakeNumberOrLiteralAt(start);
      // An unclosed literal: NextToken reads it again and reports it.
      if (taken != TTokenKind::Number && taken != TTokenKind::Literal) break;
      // The handler sees the parse as NextToken leaves it (the number or
      // literal current).
      if (kPolled && PollCancel(lineNo)) {
        cancelled = true;
        return true;
      }
      from = t.Position();
      leave(taken, start, from);
      continue;
    }
    // start < end <= the line's length (PeekPlainToken). What NextToken does
    // when it reads the token, and whether it ends the run.
    const Char first = line[start];
    if (kind == TTokenKind::Identifier) {
      if (MayBeBlockKeywordStart(first, end - start)) {
        if (const int id = LookupBlockKeyword(StringView(line.data() + start, end - start), mode); id != kNoKeyword) {
          writeRecords();
          t.TakeTokenAt(start, end, kind);
          SeedDirectiveKeyword(id);
          return true;
        }
      }
      if constexpr (kPolled) namePassed = true;
    } else if (!attributes) {
      clearPendingLines();
    } else if (first == u'[') {
      // An attribute starts (NoteSymbol).
      writeRecords();
      t.TakeTokenAt(start, end, kind);
      NoteSymbol(t.TokenView());
      return true;
    } else if (first != u']') {
      clearPendingLines();
    }
    if constexpr (kPolled) {
      // The handler sees the parse as NextToken leaves it.
      t.TakeTokenAt(start, end, kind);
      if (PollCancel(lineNo)) {
        cancelled = true;
        return true;
      }
    }
    leave(kind, start, end);
    from = end;
  }
  writeRecords();
  t.SkipTo(start);
  return false;
}

TTokenKind TCustomPascalModuleExplorer::NextTokenRaw() {
  const bool saved = directivesHarmless_;
  directivesHarmless_ = false;
  // Back as it was also when NextToken raises.
  ScopeExit restore([this, saved]() noexcept { directivesHarmless_ = saved; });
  return NextToken();
}

bool TCustomPascalModuleExplorer::UngetToken() {
  const TTokenKind kind = Kind();
  const bool bracket = TokenIs(u"[");
  if (kind == TTokenKind::Identifier || kind == TTokenKind::Reserved || bracket) pushedBack_ = true;
  return bracket;
}

// ---- comments and directives ---------------------------------------------------------------------

void TCustomPascalModuleExplorer::Irregular(int line) {
  if (line < 0) return;
  TClassItem* cls = ContainerClass();
  if (cls == nullptr) return;
  cls->SetIrregularMetaDataWarning(true);
  if (comments_.detailedHints) {
    AddPlainMessage(Format(kIrregularMetaDataInLine, {cls->Name(), line + 1}), line + 1, 1, TMessageSeverity::Hint);
  }
}

void TCustomPascalModuleExplorer::HandleComment() {
  const TPascalTokenizer& t = *tokenizer_;
  const int line = t.CommentLine() - 1;
  if (ioMetaDataExpected_ && IsIOMetaDataComment(t.TokenText())) return;
  const String& text = t.TokenText();
  const bool signed_ = text.size() >= CommentOpenerLength(text) &&
                       StringView(text).substr(CommentOpenerLength(text)).starts_with(comments_.signature);
  if (AssociateComment(effectiveCommentMode_, signed_, t.CommentOnOwnLine(), line, pendingCommentLine_)) {
    Irregular(line);
  }
}

void TCustomPascalModuleExplorer::HandleDirective() {
  const TPascalTokenizer& t = *tokenizer_;
  const String& token = t.TokenText();
  StringView rest(token);
  StripDirectiveDelimiters(token, rest);
  if (rest.empty()) return;
  const int line = t.LineNo() - 1;  // 0-based line of the directive
  bool regionDirective = false;
  // The first letter, folded to lower case, tells the region and resource
  // directives from the rest.
  const Char first = rest[0] | 0x20;
  if (first == u'e' && StartsText(u"ENDREGION", rest)) {
    regionDirective = true;
    if (region_ != nullptr) {
      region_->EndLine = line;
      if (region_->Parent() != nullptr) {
        region_ = region_->Parent();
      } else {
        AddMessageAt(kUnmatchedEndRegion, line + 1, 1, TMessageSeverity::Error);
      }
    }
  } else if (first == u'r' && StartsText(u"REGION", rest)) {
    regionDirective = true;
    const String captionText = Trim(rest.substr(6));
    String caption;
    if (!TryPascalStrToStr(captionText, caption)) {
      AddPlainMessage(kRegionNameUnterminated, t.LineNo() - 1, t.Column(), TMessageSeverity::Error);
    }
    if (region_ != nullptr) {
      auto region = std::make_unique<TSourceRegion>();
      region->Caption = caption;
      region->StartLine = line;
      region_ = region_->AddRegion(std::move(region));
    }
  } else if (first == u'r' && rest.size() > 6) {
    const String tail = Trim(rest.substr(rest.size() - 6));
    if (SameText(tail, u"*.dfm") || SameText(tail, u"*.nfm") || SameText(tail, u"*.fmx")) {
      TModuleItem& model = Model();
      if (model.DesignInfo() == nullptr) model.SetDesignInfo(std::make_unique<TDFMModuleDesignInfo>(model, line));
    }
  }
  if (TClassItem* cls = ContainerClass()) {
    if (regionDirective) {
      cls->SetRegionWarning(true);
    } else if (!directivesHarmless_) {
      cls->SetDirectiveWarning(true);
    }
  }
  if (!directivesHarmless_ && !regionDirective) {
    // Format(kIgnoredCompilerDirective, {token}) placed at the token, made in one step.
    static_assert(StringView(kIgnoredCompilerDirective).ends_with(u"%s"));
    constexpr StringView kLead =
        StringView(kIgnoredCompilerDirective).substr(0, StringView(kIgnoredCompilerDirective).size() - 2);
    const int tokenLine = t.LineNo();
    const int tokenColumn = t.TokenColumn();
    AddPlainMessage(TMessagesItem::PositionedText({kLead, token}, tokenLine, tokenColumn), tokenLine, tokenColumn,
                    TMessageSeverity::Warning);
  }
}

void TCustomPascalModuleExplorer::NoteDirective() {
  const TTextPos pos{tokenizer_->LineNo() - 1, tokenizer_->TokenColumn()};
  // A reader that looks at a directive twice records it once.
  if (!directives_.empty() && !(directives_.back() < pos)) return;
  directives_.push_back(pos);
  StringView body;
  if (StripDirectiveDelimiters(tokenizer_->TokenText(), body)) TrackConditional(body, pos);
}

namespace {

enum class TConditionalWord { None, Opener, Branch, Closer };

// What a directive's leading word (ASCII letters only, as TrackConditional
// takes it) does to the conditionals, case ignored. Most directives name
// none of these words: the length and first letter turn them away before
// any compare.
TConditionalWord ConditionalWordOf(StringView word) {
  static constexpr std::size_t kLongest = 6;
  if (word.size() < 2 || word.size() > kLongest) return TConditionalWord::None;
  const Char first = word[0] | 0x20;
  if (first != u'i' && first != u'e') return TConditionalWord::None;
  // Letters fold to lower case by their 0x20 bit.
  Char folded[kLongest];
  for (std::size_t i = 0; i < word.size(); ++i) folded[i] = word[i] | 0x20;
  const StringView lower(folded, word.size());
  struct TWord {
    StringView Text;
    TConditionalWord Kind;
  };
  static constexpr TWord kWords[] = {
      {u"if", TConditionalWord::Opener},     {u"ifdef", TConditionalWord::Opener},
      {u"ifndef", TConditionalWord::Opener}, {u"ifopt", TConditionalWord::Opener},
      {u"ifc", TConditionalWord::Opener},    {u"else", TConditionalWord::Branch},
      {u"elseif", TConditionalWord::Branch}, {u"elsec", TConditionalWord::Branch},
      {u"elifc", TConditionalWord::Branch},  {u"endif", TConditionalWord::Closer},
      {u"ifend", TConditionalWord::Closer},  {u"endc", TConditionalWord::Closer},
  };
  for (const TWord& w : kWords) {
    if (w.Text == lower) return w.Kind;
  }
  return TConditionalWord::None;
}

}  // namespace

void TCustomPascalModuleExplorer::TrackConditional(StringView directive, const TTextPos& pos) {
  size_t n = 0;
  while (n < directive.size() &&
         ((directive[n] >= u'A' && directive[n] <= u'Z') || (directive[n] >= u'a' && directive[n] <= u'z'))) {
    ++n;
  }
  const TConditionalWord kind = ConditionalWordOf(directive.substr(0, n));
  if (kind == TConditionalWord::None) return;
  if (kind == TConditionalWord::Opener) {
    conditionals_.push_back(TConditional{pos, ++conditionalSerial_});
  } else if (kind == TConditionalWord::Branch) {
    if (conditionals_.empty()) return;
    TConditional& current = conditionals_.back();
    endedBranches_.push_back(TBranch{current.BranchStart, pos, current.Serial});
    current.BranchStart = pos;
  } else {
    if (conditionals_.empty()) return;
    // Its branches have no alternatives left.
    const int serial = conditionals_.back().Serial;
    conditionals_.pop_back();
    std::erase_if(endedBranches_, [serial](const TBranch& b) { return b.Serial == serial; });
  }
}

void TCustomPascalModuleExplorer::CloseBrokenCopies(StringView headingName) {
  if (endedBranches_.empty()) return;
  // An open item of that name whose heading lies in an ended branch.
  // Names compare without their generic parameters.
  auto plain = [](StringView name) { return name.substr(0, name.find(u'<')); };
  auto brokenCopy = [&](const TCodeItem* item) {
    if (item == nullptr || item == &Model() || item->LineNr() < 0 ||
        !SameText(plain(item->Name()), plain(headingName))) {
      return false;
    }
    const TTextPos start{item->LineNr(), item->ItemStartPos()};
    return std::any_of(endedBranches_.begin(), endedBranches_.end(),
                       [&start](const TBranch& b) { return !(start < b.Start) && start < b.End; });
  };
  auto broken = [this](TCodeItem* item) {
    item->SetBadFormat(true);
    item->SetHeaderHasDirective(true);
    brokenCopies_.push_back(item);
  };
  // The copy on the stack, with everything above it.
  size_t first = stack_.size();
  for (size_t i = 1; i < stack_.size(); ++i) {
    if (brokenCopy(stack_[i].Item)) {
      first = i;
      break;
    }
  }
  while (stack_.size() > first) {
    TCodeItem* item = stack_.back().Item;
    PopEntry(false);
    if (item != nullptr) broken(item);
  }
  if (stack_.size() <= 1 && inClassBody_) {
    inClassBody_ = false;
    directivesHarmless_ = true;
  }
  // A routine whose heading is read and whose body has not begun.
  if (container_ != nullptr && !IsClassLikeKind(container_->Kind()) && brokenCopy(container_)) {
    TCodeItem* item = container_;
    SetContainer(item->Parent());
    broken(item);
  }
}

void TCustomPascalModuleExplorer::MarkDirectiveHeaders(TCodeItem& root) const {
  MarkCopyAlternatives(root, brokenCopies_);
  if (directives_.empty()) return;
  // An explicit stack: nesting depth is the input's to choose.
  std::vector<TCodeItem*> pending;
  pending.reserve(64);
  size_t hint = 0;
  for (int i = root.GetChildCount() - 1; i >= 0; --i) pending.push_back(root.GetChild(i));
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    for (int i = item->GetChildCount() - 1; i >= 0; --i) pending.push_back(item->GetChild(i));
    MarkHeaderDirective(*item, directives_, hint);
  }
}

void TCustomPascalModuleExplorer::CloseRegions() {
  if (region_ == nullptr) return;
  const int lastLine = Model().GetLastLine();
  region_->EndLine = lastLine;
  while (region_->Parent() != nullptr) {
    AddMessageAt(kUnmatchedRegion, region_->StartLine + 1, 0, TMessageSeverity::Error);
    region_ = region_->Parent();
    region_->EndLine = lastLine;
  }
}

// ---- ITokenizerContext ------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::Error(const String& msg) {
  const String text = msg.empty() ? Format(kUnexpectedToken, {Token()}) : msg;
  AddMessageAtToken(text, TMessageSeverity::Error);
  throw EBadFormat(text);
}

namespace {

// The reserved words that never stand inside "(" or "[" brackets. STRICT,
// DELAYED and FINAL are only directives: as parameter or field names they are
// valid identifiers.
constexpr TKeywordSet kNeverBeforeBracket =
    TKeywordSet::Range(kwBegin, kwFinalization) + TKeywordSet::Range(kwResourceString, kwRecord) +
    TKeywordSet::Range(kwDispInterface, kwDestructor) + TKeywordSet{kwProperty, kwUses, kwInline};
constexpr TKeywordLetters kNeverBeforeBracketLetters = KeywordLettersOf(kNeverBeforeBracket);

// A parameter list that starts at open (just after its "(") in line and is
// simple: it closes on the same line and holds only blanks, ASCII
// identifiers that are no word of kNeverBeforeBracket, plain decimal numbers
// and the symbols : ; , . = < > ^ - + (so no comment, directive, literal,
// nested bracket, attribute or invalid token). Close (the ")") is npos for
// any other list. The tokens are those the Pascal tokenizer reads there.
using TSimpleList = TScannedRun;
using TListToken = TScannedToken;

// spaced is set when two blanks follow each other somewhere in the list;
// openAtEnd when nothing was refused but the line ended before the ")".
// Inlined into its two readers: the call and the copy of its result cost
// much of a short list's scan.
[[gnu::always_inline]] inline TSimpleList ScanSimpleParameterList(StringView line, size_t open,
                                                                  TDelphiLanguageMode mode, bool& spaced,
                                                                  bool& openAtEnd) {
  using lex_detail::IsDigit09;
  using lex_detail::IsIdChar;
  using lex_detail::IsIdStart;
  const Char* s = line.data();
  const size_t n = line.size();
  // The run's last two identifiers (1 the last) and last token are kept in
  // scalar locals while the scan goes on and written to the run once, at its
  // close.
  int idents = 0;
  size_t start0 = 0;
  size_t end0 = 0;
  size_t start1 = 0;
  size_t end1 = 0;
  size_t lastStart = 0;
  size_t lastEnd = 0;
  TTokenKind lastKind = TTokenKind::End;
  const auto closed = [&](size_t close) {
    TSimpleList list;
    list.Close = close;
    list.Idents = idents;
    list.Ident[0] = TListToken{start0, end0, idents >= 2 ? TTokenKind::Identifier : TTokenKind::End};
    list.Ident[1] = TListToken{start1, end1, idents >= 1 ? TTokenKind::Identifier : TTokenKind::End};
    list.Last = TListToken{lastStart, lastEnd, lastKind};
    return list;
  };
  size_t p = open;
  openAtEnd = false;
  while (p < n) {
    const Char c = s[p];
    if (c <= u' ') {
      if (p > open && s[p - 1] <= u' ') spaced = true;
      ++p;
      continue;
    }
    size_t e = p + 1;
    switch (c) {
      case u')': return closed(p);
      case u':':
      case u'>':
        if (e < n && s[e] == u'=') ++e;
        break;
      case u'.':
        if (e < n && s[e] == u'.') ++e;
        break;
      case u'<':
        if (e < n && (s[e] == u'=' || s[e] == u'>')) ++e;
        break;
      case u';':
      case u',':
      case u'=':
      case u'^':
      case u'-':
      case u'+': break;
      default:
        // No symbol of the list: a word (as ScanRunWord reads it), or what
        // ends the scan.
        if (c >= 128) return {};
        if (IsIdStart(c)) {
          int id = kNoKeyword;
          e = ScanAsciiIdent(line, p, mode, id, &kNeverBeforeBracketLetters);
          if (e == lex_detail::npos || kNeverBeforeBracket.Contains(id)) return {};
          start0 = start1;
          end0 = end1;
          start1 = p;
          end1 = e;
          ++idents;
          lastKind = TTokenKind::Identifier;
        } else if (IsDigit09(c)) {
          while (e < n && IsDigit09(s[e])) ++e;
          if (e < n && s[e] < 128 && IsIdChar(s[e])) return {};
          if (e + 1 < n && s[e] == u'.' && IsDigit09(s[e + 1])) return {};
          lastKind = TTokenKind::Number;
        } else {
          return {};
        }
        lastStart = p;
        lastEnd = e;
        p = e;
        continue;
    }
    lastStart = p;
    lastEnd = e;
    lastKind = TTokenKind::Symbol;
    p = e;
  }
  openAtEnd = true;
  return closed(TSimpleList{}.Close);
}

// A simple list that goes on over later lines: the lines that hold a
// character above the blank, from the one with the "(" to the one with the
// ")", each with the run of its tokens (the first from just after the "(",
// the last with its Close).
struct TListLine {
  StringView Line;
  TSimpleList Run;
};
constexpr int kMaxListLines = 12;

// The lines of a simple list whose first line (first, a view into text, the
// whole text the tokenizer reads line by line) ends before its ")": the
// lines after it are looked at in text, split as the text's reader splits
// them (CR LF, CR or LF). The count of lines in lines, 0 when the list is no
// simple one, does not close or needs more than kMaxListLines lines. spaced
// is set as ScanSimpleParameterList sets it, for the lines after the first.
int ScanSimpleListLines(StringView text, StringView first, const TSimpleList& firstRun, TDelphiLanguageMode mode,
                        TListLine (&lines)[kMaxListLines], bool& spaced) {
  const size_t n = text.size();
  size_t at = static_cast<size_t>(first.data() - text.data()) + first.size();
  lines[0] = TListLine{first, firstRun};
  int count = 1;
  while (at < n) {
    at += text[at] == u'\r' && at + 1 < n && text[at + 1] == u'\n' ? 2 : 1;
    const size_t end = TTextView::LineEndAt(text.data(), at, n);
    const StringView line = text.substr(at, end - at);
    at = end;
    size_t p = 0;
    while (p < line.size() && line[p] <= u' ') ++p;
    // A blank line is read over by the tokenizer's line reader.
    if (p == line.size()) continue;
    if (count == kMaxListLines) return 0;
    bool openAtEnd = false;
    const TSimpleList run = ScanSimpleParameterList(line, p, mode, spaced, openAtEnd);
    if (run.Close == StringView::npos && !openAtEnd) return 0;
    lines[count++] = TListLine{line, run};
    if (run.Close != StringView::npos) return count;
  }
  return 0;
}

}  // namespace

// Defined before its callers: a call before the definition is not inlined.
template <bool kStays>
[[gnu::always_inline]] inline void TCustomPascalModuleExplorer::NoteScannedTokensAs(const TScannedRun& run,
                                                                                    StringView line, int lineNo) {
  // The scanner took the runs' tokens from line: [Start, End) lies in it.
  const Char* text = line.data();
  // Nothing in the run changes the pending prolog lines before its names.
  const int prolog = PrologLine();
  const auto noteIdent = [&](const TScannedToken& ident) {
    const StringView view(text + ident.Start, ident.End - ident.Start);
    identTop_ ^= 1;
    TIdentPos& entry = idents_[identTop_];
    if constexpr (kStays) {
      identViews_[identTop_] = view;
      identPending_[identTop_] = true;
    } else {
      entry.Text.assign(view);
      identPending_[identTop_] = false;
    }
    entry.Line = lineNo;
    entry.Column = static_cast<int>(ident.End) + 1;
    entry.PrologLine = prolog;
  };
  if (run.Idents >= 2) noteIdent(run.Ident[0]);
  if (run.Idents >= 1) noteIdent(run.Ident[1]);
  if (run.Last.Kind != TTokenKind::End) {
    lastTokenLine_ = lineNo;
    lastTokenCol_ = static_cast<int>(run.Last.End) + 1;
    prevTokenKind_ = run.Last.Kind;
    const StringView lastView(text + run.Last.Start, run.Last.End - run.Last.Start);
    if constexpr (kStays) {
      prevTokenView_ = lastView;
    } else {
      prevTokenText_.assign(lastView);
      prevTokenView_ = prevTokenText_;
    }
  }
}

void TCustomPascalModuleExplorer::PassScannedRun(const TScannedRun& run) {
  TPascalTokenizer& t = *tokenizer_;
  // The current token is left as NextToken leaves it; that clears the
  // pending prolog lines (outside attribute runs).
  if (t.TokenTextStays() && t.LineStays()) [[likely]] {
    // Only views are kept: all of it inline.
    LeaveTokenAs<true>();
    NoteScannedTokensAs<true>(run, t.LineView(), t.LineNo());
  } else {
    LeaveToken();
    NoteScannedTokens(run, t.LineView(), t.LineNo());
  }
  t.TakeSymbolAt(run.Close);
}

void TCustomPascalModuleExplorer::NoteScannedTokens(const TScannedRun& run, StringView line, int lineNo) {
  if (tokenizer_->LineStays()) {
    NoteScannedTokensAs<true>(run, line, lineNo);
  } else {
    NoteScannedTokensAs<false>(run, line, lineNo);
  }
}

String TCustomPascalModuleExplorer::ReadParameterText(TScannedRun* pending) {
  String buffer;
  const StringView text = ReadParameterView(buffer, pending);
  if (text.data() != buffer.data()) buffer.assign(text);
  return buffer;
}

StringView TCustomPascalModuleExplorer::ReadParameterView(String& buffer, TScannedRun* pending) {
  TPascalTokenizer& t = *tokenizer_;
  // A simple list on one line is scanned in place, and the state its tokens
  // would leave set directly: the identifier history, the previous token, the
  // end of the last token and the ")" as the current token. Nothing else
  // changes while such tokens are read (the pending prolog lines were cleared
  // by the "(", and no attribute run, comment, directive or invalid token
  // can be met).
  if (!metricsActive_ && attributeDepth_ == 0 && !t.Marking() && TokenIs(u"(")) {
    const StringView line = t.LineView();
    const size_t open = static_cast<size_t>(t.Column() - 1);
    bool spaced = false;
    bool openAtEnd = false;
    const TSimpleList list =
        open <= line.size() ? ScanSimpleParameterList(line, open, mode_, spaced, openAtEnd) : TSimpleList{};
    if (list.Close != StringView::npos) {
      const StringView text = ScannedRunView(line, open, list.Close);
      if (pending != nullptr) {
        *pending = list;
      } else {
        PassScannedRun(list);
      }
      // A text on one line without two blanks in a row is normal already.
      if (!spaced) return text;
      buffer = NormalizeMarkedText(String(text));
      return buffer;
    }
    if (openAtEnd && t.LineStays()) {
      // Joined in the explorer's own buffer, whose room serves every list.
      listLines_.clear();
      if (ReadSimpleListLines(list, spaced, listLines_)) return listLines_;
    }
  }
  // Any other list as ReadBracketed reads it, its marked text taken into the
  // explorer's own buffer (normal text stays there).
  t.StartMark();
  Helper().ReadBracketed(u'(', u')', true);
  listLines_.assign(t.MarkedTextView(false));
  listLines_ = NormalizeMarkedText(std::move(listLines_));
  return listLines_;
}

bool TCustomPascalModuleExplorer::ReadSimpleListLines(const TScannedRun& firstRun, bool spaced, String& text) {
  // Simple lists over several lines are looked at ahead in the text itself
  // (the lines the tokenizer reads in place), so that the tokenizer moves
  // on only over a list taken whole.
  TPascalTokenizer& t = *tokenizer_;
  const TTextView* view = t.SourceView();
  if (view == nullptr) return false;
  const StringView whole = view->Text();
  const StringView first = t.LineView();
  if (first.data() < whole.data() || first.data() + first.size() > whole.data() + whole.size()) return false;
  TListLine lines[kMaxListLines];
  const int count = ScanSimpleListLines(whole, first, firstRun, mode_, lines, spaced);
  if (count == 0) return false;
  // The text as the mark gives it: the part of each line trimmed, empty
  // parts dropped, the rest joined with one blank; then normalised, unless
  // no part holds two blanks in a row (the joins are single blanks).
  const size_t open = static_cast<size_t>(t.Column() - 1);
  StringView parts[kMaxListLines];
  size_t size = 0;
  for (int i = 0; i < count; ++i) {
    const StringView line = lines[i].Line;
    parts[i] = ScannedRunView(line, i == 0 ? open : 0, i == count - 1 ? lines[i].Run.Close : line.size());
    size += parts[i].size() + 1;
  }
  text.reserve(size);
  for (int i = 0; i < count; ++i) {
    if (parts[i].empty()) continue;
    if (!text.empty()) text += u' ';
    text.append(parts[i]);
  }
  // The tokens, line by line, as NextToken reads them; NextLine reads over
  // blank lines as it does then.
  LeaveToken();
  for (int i = 0; i < count; ++i) {
    if (i > 0) t.NextLine(true);
    assert(t.LineView().data() == lines[i].Line.data());
    NoteScannedTokens(lines[i].Run, lines[i].Line, t.LineNo());
  }
  t.TakeSymbolAt(lines[count - 1].Run.Close);
  if (spaced) text = NormalizeMarkedText(std::move(text));
  return true;
}

void TCustomPascalModuleExplorer::CheckBracketAfterKeyword(Char openChar) {
  const int id = DirectiveKeyword();
  if (id == kNoKeyword) return;
  if (openChar == u'(' || openChar == u'[') {
    if (kNeverBeforeBracket.Contains(id)) UnexpectedToken();
  } else if (openChar == u'<') {
    if (id <= kLastBlockKeyword && id != kwClass && id != kwRecord && id != kwConstructor) UnexpectedToken();
  }
}

void TCustomPascalModuleExplorer::ValidateName() {
  if (IsBlockKeyword()) UnexpectedToken();
}

void TCustomPascalModuleExplorer::Warning(const String& msg) {
  AddMessageAt(msg, lastTokenLine_ - 1, lastTokenCol_, TMessageSeverity::Warning);
}

// ---- positions and messages ----------------------------------------------------------------------------

void TCustomPascalModuleExplorer::SetEndAtCurrent(TCodeItem& item) const {
  item.SetEndPosition(TokenLine(), std::max(1, tokenizer_->Column() - 1));
}

void TCustomPascalModuleExplorer::SetEndAtLast(TCodeItem& item) const {
  item.SetEndPosition(std::max(0, lastTokenLine_ - 1), std::max(1, lastTokenCol_ - 1));
}

void TCustomPascalModuleExplorer::SetStandardEnd(TCodeItem& item) const {
  if (TokenIs(u";")) {
    SetEndAtCurrent(item);
  } else {
    SetEndAtLast(item);
  }
}

void TCustomPascalModuleExplorer::AddMessageAt(const String& msg, int line, int column, TMessageSeverity severity) {
  Messages().AddMessageFmt(msg, line, column, severity);
}

void TCustomPascalModuleExplorer::AddPlainMessage(String msg, int line, int column, TMessageSeverity severity) {
  Messages().AddMessage(std::move(msg), line, column, severity);
}

void TCustomPascalModuleExplorer::AddMessageAtToken(const String& msg, TMessageSeverity severity) {
  AddMessageAt(msg, tokenizer_->LineNo(), tokenizer_->TokenColumn(), severity);
}

// ---- the container stack -----------------------------------------------------------------------------

void TCustomPascalModuleExplorer::SetContainer(TCodeItem* item) {
  container_ = item != nullptr ? item : &Model();
  declState_ = cskUndefined;
  ComputeDefaultVisibility();
}

TClassItem* TCustomPascalModuleExplorer::ContainerClass() const {
  if (container_ == nullptr || !IsClassLikeKind(container_->Kind())) return nullptr;
  return dynamic_cast<TClassItem*>(container_);
}

void TCustomPascalModuleExplorer::PushContainer(TCodeItem* item) { stack_.push_back(TStackEntry{item, kNoKeyword}); }

void TCustomPascalModuleExplorer::PushMarker(int keywordId) { stack_.push_back(TStackEntry{nullptr, keywordId}); }

bool TCustomPascalModuleExplorer::TopIsMarker(int keywordId) const {
  return !stack_.empty() && stack_.back().Item == nullptr && stack_.back().Marker == keywordId;
}

TCodeItem* TCustomPascalModuleExplorer::TopItem() const { return stack_.empty() ? nullptr : stack_.back().Item; }

void TCustomPascalModuleExplorer::BeginBlock(int keywordId) {
  switch (keywordId) {
    case kwBegin:
    case kwAsm: {
      if (stack_.size() == 1 && container_ != nullptr &&
          (container_->Kind() == ckModule || IsRoutineKind(container_->Kind()))) {
        PushContainer(container_);
        if (TProcItem* routine = AsRoutine(container_)) {
          routine->SetBeginLine(TokenLine());
          routine->SetBeginPos(TokenStartColumn());
          routine->SetIsPureAsmProc(keywordId == kwAsm);
        }
        inRoutineBody_ = true;
      } else {
        PushMarker(keywordId);
      }
      break;
    }
    case kwCase: {
      if (stack_.empty() || TopIsMarker(kwRecord)) break;
      TCodeItem* top = TopItem();
      if (const TClassItem* cls = top != nullptr ? AsClass(top) : nullptr;
          cls != nullptr && cls->ClassKind() == clRecord) {
        ParseVariantPart();
        break;
      }
      PushMarker(keywordId);
      break;
    }
    default: PushMarker(keywordId); break;
  }
}

void TCustomPascalModuleExplorer::PopEntry(bool setEnd) {
  const TStackEntry entry = stack_.back();
  stack_.pop_back();
  if (entry.Item == nullptr) return;
  TCodeItem* item = entry.Item;
  TProcItem* routine = AsRoutine(item);
  TClassItem* cls = AsClass(item);
  if (setEnd) {
    const int endLine = TokenLine();
    item->SetEndLine(endLine);
    item->SetEndPos(std::max(1, tokenizer_->Column() - 1));
    if (routine != nullptr) {
      routine->SetBodyEndLine(endLine);
      routine->SetBodyEndPos(TokenStartColumn());
      inRoutineBody_ = false;
    }
    bool failed = false;
    if (cls != nullptr) {
      Irregular(PrologLine());
      try {
        ReadHintDirectives(cls, false, false, true);
      } catch (const ETokenError&) {
        cls->SetBadFormat(true);
        failed = true;
      }
    } else {
      NextToken();
    }
    // Only the end moves: the header end stays where the header ended.
    if (!failed && TokenIs(u";")) {
      item->SetEndLine(TokenLine());
      item->SetEndPos(std::max(1, tokenizer_->Column() - 1));
    } else if (!AtEnd()) {
      PushBack();
    }
  } else {
    // The line before the current one, or further when a member began on
    // the current line: an item never ends before its children.
    const int endLine = std::max({item->LineNr(), TokenLine() - 1, LastChildLine(*item)});
    item->SetEndLine(endLine);
    item->SetEndPos(kMaxPosition);
    if (routine != nullptr) {
      routine->SetBodyEndLine(endLine);
      routine->SetBodyEndPos(kMaxPosition);
      inRoutineBody_ = false;
    }
  }
  if (item == container_) {
    TCodeItem* parent = item->Parent() != nullptr ? item->Parent() : &Model();
    container_ = parent;
    if (cls != nullptr) {
      const bool parentIsClass = IsClassLikeKind(parent->Kind());
      if (!NestedTypesSupported() || !parentIsClass) {
        inClassBody_ = false;
        directivesHarmless_ = true;
      }
      declState_ = cskType;
      visibility_ = cls->Visibility();
    } else {
      declState_ = cskUndefined;
      ComputeDefaultVisibility();
    }
  } else {
    declState_ = cskUndefined;
  }
}

void TCustomPascalModuleExplorer::PopContainer(bool setEnd) {
  if (stack_.size() <= 1) {
    SetContainer(&Model());
    Model().SetEndLine(TokenLine());
    inClassBody_ = false;
    directivesHarmless_ = true;
    return;
  }
  PopEntry(setEnd);
  if (stack_.size() <= 1 && inClassBody_) {
    // The last class closed: nothing is open any more.
    inClassBody_ = false;
    directivesHarmless_ = true;
  }
}

void TCustomPascalModuleExplorer::PopAll() {
  while (stack_.size() > 1) PopEntry(false);
  inClassBody_ = false;
  directivesHarmless_ = true;
  inRoutineBody_ = false;
  SetContainer(&Model());
}

void TCustomPascalModuleExplorer::SetInClassBody(bool value) {
  if (value == inClassBody_) return;
  if (value) {
    inClassBody_ = true;
    directivesHarmless_ = false;
    PushContainer(container_);
  } else {
    PopAll();
  }
}

void TCustomPascalModuleExplorer::ComputeDefaultVisibility() {
  TModuleItem& model = Model();
  if (container_ != &model) return;
  const bool unitInterface = model.ImplLineNr() < 0 && exploreLevel_ == 0 && model.ModuleType() == mtUnit;
  visibility_ = unitInterface ? scPublic : scPrivate;
}

bool TCustomPascalModuleExplorer::GenericsAllowed() const {
  return (mode_ >= dlmD2009Win32 && mode_ <= dlmDelphi10_2Win32) || mode_ == dlmDelphiDotNet2;
}

bool TCustomPascalModuleExplorer::LanguageSupportsGenerics() const {
  return mode_ >= dlmD2009Win32 && mode_ <= dlmDelphi10_2Win32;
}

// ---- skipping ---------------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::SkipAsmBlock() {
  inAsm_ = true;
  tokenizer_->SetAsmMode(true);
  // Asm mode ends however the skip ends (setting a flag cannot fail).
  ScopeExit restore([this]() noexcept {
    inAsm_ = false;
    if (tokenizer_) tokenizer_->SetAsmMode(false);
  });
  for (;;) {
    const TTokenKind kind = NextToken();
    if (kind == TTokenKind::End) return;
    if (kind != TTokenKind::Identifier || prevTokenView_ == u"@") continue;
    const int id = BlockKeyword();
    if (id != kNoKeyword && id != kwType && id != kwPacked) {
      PushBack();
      return;
    }
  }
}

void TCustomPascalModuleExplorer::SkipAttribute() {
  if (TClassItem* cls = ContainerClass()) cls->SetAttributeWarning(true);
  if (PassPlainBrackets()) return;
  Helper().SkipSquareBrackets(1);
}

bool TCustomPascalModuleExplorer::PassPlainBrackets() {
  TPascalTokenizer& t = *tokenizer_;
  // Inside the brackets NextToken changes nothing but the attribute depth,
  // the identifier history and the last token for names, symbols and numbers
  // (no pending line is cleared at a depth above 0), so such a run is
  // passed over when nothing else would see its tokens.
  constexpr TTokenKinds kRunKinds{TTokenKind::Identifier, TTokenKind::Symbol, TTokenKind::Number};
  if (metricsActive_ || !attributesAllowed_ || attributeDepth_ <= 0 || t.Marking() || !t.NumberMode() ||
      !(skipKinds_ * kRunKinds).Empty() || !t.SkipKinds().Empty()) {
    return false;
  }
  const StringView line = t.LineView();
  const size_t n = line.size();
  TScannedRun run;
  size_t p = t.Position();
  int depth = 1;
  for (;;) {
    size_t start = 0;
    size_t end = 0;
    const TTokenKind kind = t.PeekPlainToken(p, start, end);
    if (kind == TTokenKind::Identifier) {
      AddRunIdent(run, start, end);
    } else if (kind == TTokenKind::Symbol) {
      // "[" and "]" are one character long.
      const Char c = line[start];
      if (c == u'[') {
        ++depth;
      } else if (c == u']' && --depth == 0) {
        run.Close = start;
        break;
      }
      run.Last = TScannedToken{start, end, TTokenKind::Symbol};
    } else if (start < n && lex_detail::IsDigit09(line[start])) {
      // A plain decimal number; the other numbers, literals, comments,
      // directives and the end of the line are left to the token read.
      int id = kNoKeyword;
      end = start;
      if (ScanRunWord(line, end, run, mode_, id) != TRunWord::Word) return false;
    } else {
      return false;
    }
    p = end;
  }
  PassScannedRun(run);
  // The "]" that closes the run, as NoteSymbol takes it.
  --attributeDepth_;
  return true;
}

// ---- reading a routine's local declarations -------------------------------------------------------------

void TCustomPascalModuleExplorer::ExploreRoutineBody(TProcItem* routine, const TStrings* lines) {
  if (routine == nullptr || routine->ImplRef() != nullptr || routine->LineNr() < 0 || !routine->HasHeaderEnd() ||
      Inhibited() != 0) {
    return;
  }
  TModuleItem* module = routine->GetModule();
  if (module == nullptr) return;
  UpdateGuard update(*this);
  // Work on the routine's module without owning it; the explorer's own
  // model is dropped (and, afterwards, replaced by an empty one, so the
  // explorer never keeps a pointer to a module someone else frees).
  const bool ownModel = module == &Model();
  if (!ownModel) SetModel(std::shared_ptr<TModuleItem>(std::shared_ptr<void>(), module));
  Messages().ClearMessages();
  routine->Clear();

  TSourceRegion regionRoot;
  // On every way out the parse state goes and the borrowed module is given
  // back. The fresh model that replaces it is the one allocation here; a
  // failure to make it while an exception unwinds ends the program, as any
  // failing destructor would.
  bodyStore_ = routine->HoldingTextStore();
  ScopeExit finish([this, ownModel] {
    FinishParse();
    bodyStore_.reset();
    if (!ownModel) SetModel(nullptr);
  });
  if (lines == nullptr) return;
  ResetParseState(&regionRoot);
  SetContainer(routine);
  StartTokenizer(lines, StringView(), true);
  PrepareExplore();
  if (lines->Count() == 0) return;
  bool cancelled = false;
  try {
    ParseRoutineDeclarations(routine, false, cancelled);
  } catch (const ENoMoreTokens&) {
    // The end of the text ends the declarations.
  }
  MarkDirectiveHeaders(*routine);
}

}  // namespace qor

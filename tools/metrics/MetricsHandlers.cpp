/*
 * Collects code-quality hints while a parser reads a module, then adds the ones that need the
 * finished item tree or the whole text. ExploreStart takes a private copy of the options, which
 * every later step tests. During the parse the tokenizer's callbacks report comments, numbers,
 * strings and identifiers at their place, all through AddHint. ExploreDone then runs the
 * language's own checks, measures the items, scans the raw lines and finally appends item names to
 * some of the messages already gathered. The Pascal and C# classes differ in what counts as a
 * magic number, which metrics are off and which extra checks run.
 */
#include "tools/metrics/MetricsHandlers.h"

#include <algorithm>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/CodeModelServices.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/SysUtils.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {

namespace {

constexpr TMessageSeverity kMetricSeverity = TMessageSeverity::Hint;
constexpr int kMaxQualifiedLevels = 32;

// These kinds end the climb through the parents, so a qualified name never contains the module or
// namespace.
bool IsNameStop(TCodeItemKind kind) { return kind == ckModule || kind == ckNameSpace; }
// Parents that hold items without naming them.
bool IsUnnamedHolder(TCodeItemKind kind) {
  return kind == ckModuleSection || kind == ckCodeSection || kind == ckVisibility;
}

// The text from the token on, cut before its first "do" word and trimmed.
String WithText(StringView line, size_t from) {
  // A start beyond the line gives an empty view, because substr would throw there.
  StringView rest = from < line.size() ? line.substr(from) : StringView();
  for (size_t i = 0; i + 2 <= rest.size(); ++i) {
    // Only a whole word counts as "do". In "with Undo.DoIt do" the first match follows an
    // identifier character and the second is followed by one, so the cut comes at the last and
    // leaves "with Undo.DoIt".
    if ((i > 0 && IsIdentChar(rest[i - 1])) || !SameText(rest.substr(i, 2), u"do")) continue;
    if (i + 2 < rest.size() && IsIdentChar(rest[i + 2])) continue;
    rest = rest.substr(0, i);
    break;
  }
  return Trim(String(rest));
}

// The kinds that may follow a type section's header for CheckVoidSections to regard the section as
// filled.
bool IsProceduralOrTypeKind(TCodeItemKind kind) {
  return kind == ckDelegate || kind == ckFunctionPointer || kind == ckMethodReference || kind == ckEnum ||
         kind == ckUnhandledType || IsClassLikeKind(kind);
}

}  // namespace

String MetricsQualifiedName(const TCodeItem& item) {
  String name(item.Name());
  const TCodeItem* at = &item;
  // A routine is named from its declaration where it has one, because the declaration's parents
  // include the class it belongs to.
  if (const auto* routine = dynamic_cast<const TProcItem*>(at)) at = routine->GetDeclarationOrSelf();
  // While the parse runs, an implementation is not linked to its
  // declaration yet: its class is the one written before its name.
  if (const auto* impl = dynamic_cast<const TMethodImplItem*>(at); impl != nullptr && !impl->BaseClass().empty())
    name = String(impl->BaseClass()) + u"." + name;
  int levels = 0;
  for (const TCodeItem* parent = at->Parent(); parent != nullptr && !IsNameStop(parent->Kind());
       parent = parent->Parent()) {
    // Skipped holders do not use up a level, so the limit counts only parents that would add a
    // name.
    if (IsUnnamedHolder(parent->Kind())) continue;
    // A name of thousands of levels would cost the parse more than the
    // module: the outer levels become "...".
    if (++levels > kMaxQualifiedLevels) {
      // Reached at the 33rd named parent: the 32 inner names stay and the dots go directly in
      // front of them.
      name = u"..." + name;
      break;
    }
    name = String(parent->Name()) + u"." + name;
  }
  return name;
}

String TodoCommentText(StringView comment) {
  StringView text = comment;
  if (text.size() >= 2 && text.substr(0, 2) == u"//") {
    text.remove_prefix(2);
  } else if (text.size() >= 4 && (text.substr(0, 2) == u"(*" || text.substr(0, 2) == u"/*")) {
    text = text.substr(2, text.size() - 4);
  } else if (text.size() >= 2 && text.front() == u'{') {
    text = text.substr(1, text.size() - 2);
  }
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  if (text.size() < 4 || !SameText(text.substr(0, 4), u"TODO")) return String();
  if (text.size() > 4 && !(text[4] <= u' ' || text[4] == u'-' || text[4] == u':')) return String();
  String result(text);
  // A comment over several lines becomes a one-line message: line breaks and tabs turn into
  // blanks, one for one, so CR LF leaves two.
  for (Char& c : result) {
    if (c < u' ') c = u' ';
  }
  return result;
}

// Text with only LF breaks, or with lone CR and lone LF but no CR LF, is regular here. "a CR LF b
// LF c" is not: the first break sets pairs, the second sets lone.
bool HasIrregularLineBreaks(StringView text) {
  bool pairs = false;
  bool lone = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      pairs = true;
      // Steps over the LF of the pair, which would otherwise count as a lone break and make every
      // CR LF text irregular.
      ++i;
    } else if (text[i] == u'\r' || text[i] == u'\n') {
      lone = true;
    }
    if (pairs && lone) return true;
  }
  return false;
}

// ---- the common handler ----------------------------------------------------------------

TQorMetricsHandler::TQorMetricsHandler(TModuleExplorer* explorer) : TExplorerMetricsHandler(explorer) {}
TQorMetricsHandler::~TQorMetricsHandler() = default;

void TQorMetricsHandler::AddHint(TQorMetric metric, String text, int line, int column) {
  // AddMessage may return null, in which case there is no message to give a category.
  TMessageDetails* message = Hints().AddMessage(std::move(text), line, column, kMetricSeverity);
  if (message != nullptr) message->Category = kMetricCategories[metric];
}

// The copy must come before DisableForeignMetrics, since Assign overwrites whatever was switched
// off earlier. The inner braces release the lock once the copy is made, so the rest of the start
// does not hold it.
void TQorMetricsHandler::ExploreStart(TQoBaseTokenizer& tokenizer) {
  {
    SharedLockGuard lock;
    options_.Assign(LiveMetricsOptions());
  }
  TExplorerMetricsHandler::ExploreStart(tokenizer);
  DisableForeignMetrics();
  // The TODO rule reads the whole comment, not just its opener.
  if (options_.MetricEnabled(mtTODOItems)) tokenizer.SetCommentTextMode(TCommentTextMode::Whole);
}

void TQorMetricsHandler::CommentFound(TQoBaseTokenizer& tokenizer) {
  if (!options_.MetricEnabled(mtTODOItems)) return;
  String todo = TodoCommentText(tokenizer.TokenView());
  if (todo.empty()) return;
  // A tokenizer that tracks comments knows where the comment itself stands; without tracking, the
  // current token's position is used.
  const bool tracked = tokenizer.TrackComments();
  AddHint(mtTODOItems, std::move(todo), tracked ? tokenizer.CommentLine() : tokenizer.LineNo(),
          tracked ? tokenizer.CommentColumn() : tokenizer.TokenColumn());
}

void TQorMetricsHandler::NumberFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer) {
  // Numbers met outside a routine arrive with a null routine and give no hint.
  if (routine == nullptr || !options_.MetricEnabled(mtMagicNumbers) || !IsMagicNumber(tokenizer.TokenView())) return;
  AddHint(mtMagicNumbers, Format(u"%s in %s", {String(tokenizer.TokenView()), MetricsQualifiedName(*routine)}),
          tokenizer.LineNo(), tokenizer.TokenColumn());
}

void TQorMetricsHandler::MeasureRoutine(TProcItem& routine) {
  // Accepts either half of a routine and measures its implementation. LineNr and Indention count
  // from 0 while messages count from 1, hence the + 1 on both.
  TProcItem& measured = *routine.GetImplementationOrSelf();
  const int line = measured.LineNr() + 1;
  const int column = measured.Indention() + 1;
  if (options_.MetricEnabled(mtLongMethods)) {
    const TBlockBounds* bounds = measured.BlockBounds();
    const int lines = bounds != nullptr ? bounds->EndLine - bounds->StartLine + 1
                                        : measured.GetBodyLastLine() - measured.LineNr() + 1;
    if (lines >= options_.LongMethod())
      AddHint(mtLongMethods, Format(u"%d lines: %s", {lines, MetricsQualifiedName(measured)}), line, column);
  }
  // The limit itself is still allowed here, unlike the long-method and parameter limits, which
  // already report at the limit. With a limit of 2, the third direct child causes the hint.
  if (options_.MetricEnabled(mtNestedProcs) && measured.GetChildCount() > options_.NestedProcs()) {
    AddHint(mtNestedProcs,
            Format(u"%d nested procedures in %s", {measured.GetChildCount(), MetricsQualifiedName(measured)}), line,
            column);
  }
  if (options_.MetricEnabled(mtLongParams)) {
    // The parameter text comes from the declaration, as a Pascal implementation may leave its list
    // out. For a forward declaration the implementation's list is used instead.
    const TProcItem& declaration = *routine.GetDeclarationOrSelf();
    const StringView params = declaration.HasDirective(pdForward) ? measured.Parameters() : declaration.Parameters();
    if (!params.empty()) {
      // "A, B: Integer; C: string" has one comma and one semicolon, so it counts as 3 parameters.
      const int count = 1 + static_cast<int>(std::count_if(params.begin(), params.end(),
                                                           [](Char c) { return c == u',' || c == u';'; }));
      if (count >= options_.LongParams())
        AddHint(mtLongParams, Format(u"%d params in %s", {count, MetricsQualifiedName(measured)}), line, column);
    }
  }
}

void TQorMetricsHandler::WalkItems(TCodeItem& root) {
  // Depth first, each item before its children, without recursing: a
  // module may nest thousands of levels deep.
  std::vector<TCodeItem*> pending{&root};
  while (!pending.empty()) {
    TCodeItem& item = *pending.back();
    pending.pop_back();
    auto* routine = dynamic_cast<TProcItem*>(&item);
    // A declared method is measured at its implementation, once.
    if (routine != nullptr && routine->GetDeclarationLink() == nullptr) MeasureRoutine(*routine);
    const TCodeItemKind kind = item.Kind();
    // The cheap exclusions come before the header comparison. A declaration is wrapped when its
    // header's last line lies below its first; items with a negative line are left out.
    if (options_.MetricEnabled(mtWrappedDeclaration) && item.LineNr() >= 0 && kind != ckModule && kind != ckUses &&
        kind != ckUnhandledType && kind != ckVariantSection && !IsClassLikeKind(kind) &&
        item.GetHeaderLastLine() > item.LineNr()) {
      AddHint(mtWrappedDeclaration, Format(u"Wrapped: %s %s", {CodeItemKindDisplayName(kind), String(item.Name())}),
              item.LineNr() + 1, item.Indention() + 1);
    }
    // Children go onto the stack last to first, so the first child is popped next and the hints
    // follow the order of the children.
    for (int i = item.GetChildCount() - 1; i >= 0; --i) pending.push_back(item.GetChild(i));
  }
}

// Counts lines from 1 and measures each without its line break.
void TQorMetricsHandler::ScanLines(StringView text) {
  int line = 1;
  size_t start = 0;
  const auto lineEnd = [&](size_t end) {
    const int length = static_cast<int>(end - start);
    // A line exactly at the limit passes. The hint's column is the line's length, that is its last
    // character, and ExploreDone later looks up the item at that place.
    if (length > options_.LongLine()) AddHint(mtLongLines, Format(u"%d columns", {length}), line, length);
    ++line;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lineEnd(i);
    // CR LF is one break; without the skip, each pair would add an empty line and shift all
    // following line numbers.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Handles a last line without a break. Text that ends in a break leaves start at the end, so no
  // extra line is measured.
  if (start < text.size()) lineEnd(text.size());
}

void TQorMetricsHandler::ExploreDone(TTextStream& textStream) {
  TModuleItem& module = Explorer()->Model();
  AddLanguageHints();
  // These four metrics share one walk over the items, which is skipped when all of them are off.
  if (options_.MetricEnabled(mtLongMethods) || options_.MetricEnabled(mtLongParams) ||
      options_.MetricEnabled(mtNestedProcs) || options_.MetricEnabled(mtWrappedDeclaration)) {
    WalkItems(module);
  }
  const String text = textStream.GetText();
  if (options_.MetricEnabled(mtLongLines)) ScanLines(text);
  // This check depends on no metric option, and its messages are warnings, not hints.
  if (HasIrregularLineBreaks(text)) {
    for (const Char* note : {kIrregularLineBreaks, kIrregularLineBreaksRepair}) {
      TMessageDetails* message = Hints().AddMessage(note, 0, 0, TMessageSeverity::Warning);
      if (message != nullptr) message->Category = kIrregularLineBreaksCategory;
    }
  }
  for (int i = 0; i < Hints().GetMsgCount(); ++i) {
    TMessageDetails& message = *Hints().GetMessage(i);
    if (message.Category != kMetricCategories[mtTODOItems] && message.Category != kMetricCategories[mtLongLines])
      continue;
    // Message lines count from 1 and item lines from 0, hence the - 1. Where no item is found the
    // text stays as it is.
    const TCodeItem* inner = FindChildAt(&module, message.Line - 1, message.Column);
    if (inner != nullptr) message.Text += Format(u" (%s)", {String(inner->Name())});
  }
}

// ---- Pascal ----------------------------------------------------------------------------

TQorPascalMetricsHandler::TQorPascalMetricsHandler(TModuleExplorer* explorer) : TQorMetricsHandler(explorer) {}
TQorPascalMetricsHandler::~TQorPascalMetricsHandler() = default;

void TQorPascalMetricsHandler::ExploreStart(TQoBaseTokenizer& tokenizer) {
  // Must run first, as the test below reads the options copy that it refreshes.
  TQorMetricsHandler::ExploreStart(tokenizer);
  if (!Options().MetricEnabled(mtHardCodedStrings)) return;
  // Without the resource-string settings there is no filter to scan with.
  const TResStrOptions* options = ResStrOptions();
  if (options == nullptr) {
    // Without a filter StringFound reports nothing, even with the metric on.
    filter_.reset();
    return;
  }
  if (!filter_) filter_ = std::make_unique<TStringScanFilter>(options);
  SharedLockGuard lock;
  // The settings are shared with other threads, so they are copied under the lock and StringFound
  // can then work without it.
  filter_->CopyQuietly(options->Filter());
}

bool TQorPascalMetricsHandler::IsMagicNumber(StringView text) const {
  if (text.empty()) return false;
  if (text[0] == u'$') {
    const StringView digits = text.substr(1);
    // Leading zeros are ignored: "$00" and "$01" are not magic, while "$10" is, because its 1 is
    // not the last digit.
    const size_t first = digits.find_first_not_of(u'0');
    return !(first == StringView::npos || (first == digits.size() - 1 && digits[first] == u'1'));
  }
  // Hexadecimal had to be settled before this, or the E in "$1E" would pass for an exponent. "0.0"
  // is not magic but "1.0" is; text that cannot be converted counts as 0.
  if (text.find_first_of(u".eE") != StringView::npos) {
    double value = 0;
    if (!TryStrToFloat(String(text), value)) value = 0;
    return value != 0;
  }
  return text != u"0" && text != u"1";
}

void TQorPascalMetricsHandler::IdentifierFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer) {
  if (routine == nullptr || !Options().MetricEnabled(mtWithStatements)) return;
  const StringView token = tokenizer.TokenView();
  if (token.size() != 4 || !SameText(token, u"with")) return;
  const int column = tokenizer.TokenColumn();
  // The column counts from 1 and WithText's offset from 0. The max keeps a column of 0 from
  // becoming a huge unsigned offset. Only the current line is available, so a statement whose "do"
  // comes later is shown up to the line's end.
  const String text = WithText(tokenizer.LineView(), static_cast<size_t>(std::max(column - 1, 0)));
  AddHint(mtWithStatements, Format(u"%s (%s)", {text, MetricsQualifiedName(*routine)}), tokenizer.LineNo(), column);
}

void TQorPascalMetricsHandler::StringFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer) {
  if (routine == nullptr || !filter_ || !Options().MetricEnabled(mtHardCodedStrings)) return;
  const StringView literal = tokenizer.TokenView();
  // A literal is dropped either for its own text or for the line it stands on.
  if (filter_->IsStringFiltered(literal) || filter_->IsLineFiltered(tokenizer.LineView())) return;
  AddHint(mtHardCodedStrings, Format(u"%s in %s", {String(literal), MetricsQualifiedName(*routine)}),
          tokenizer.LineNo(), tokenizer.TokenColumn());
}

// Walks the children backwards, with next holding the kind of what follows the current one. For
// "private, public, a field", public sees the field and is filled; private then sees nothing and
// is reported.
void TQorPascalMetricsHandler::CheckVoidSections(TCodeItem& type) {
  TCodeItemKind next = ckNone;
  for (int i = type.GetChildCount() - 1; i >= 0; --i) {
    TCodeItem& child = *type.GetChild(i);
    const TCodeItemKind kind = child.Kind();
    if (kind == ckVisibility) {
      if (next == ckNone || next == ckVisibility)
        AddHint(mtClassInterface, Format(u"void %s visibility", {child.GetDeclaration()}), child.LineNr() + 1,
                child.Indention() + 1);
      // Members after a visibility header belong to it, so the header before it starts again with
      // nothing following.
      next = ckNone;
    } else if (kind == ckCodeSection) {
      const auto* section = dynamic_cast<const TCodeSectionItem*>(&child);
      const bool typeSection = section != nullptr && section->SectionKind() == cskType;
      // A type section needs a type after it; every other section needs a field.
      const bool voidSection = typeSection ? !IsProceduralOrTypeKind(next) : next != ckField;
      if (voidSection) {
        AddHint(mtClassInterface, Format(u"void %s section", {child.GetDeclaration()}), child.LineNr() + 1,
                child.Indention() + 1);
      } else {
        // Set only for a filled section. A void one leaves next alone, so "private" followed by
        // just an empty "var" is reported as well.
        next = kind;
      }
    } else {
      next = kind;
    }
  }
}

void TQorPascalMetricsHandler::AddLanguageHints() {
  TModuleItem& module = Explorer()->Model();
  if (Options().MetricEnabled(mtClassInterface)) {
    TCodeItem::TCodeItemList types;
    module.GetItems(types, kClassLikeKinds, true);
    for (TCodeItem* type : types) CheckVoidSections(*type);
  }
  if (Options().MetricEnabled(mtAnonymousMethods)) ReportAnonymousMethods(module, Hints());
}

// ---- C# ----------------------------------------------------------------------------------

TQorCSharpMetricsHandler::TQorCSharpMetricsHandler(TModuleExplorer* explorer) : TQorMetricsHandler(explorer) {
  // A virtual call in a constructor reaches this class's own version. It makes the options right
  // before any parse; ExploreStart repeats it after each fresh copy.
  DisableForeignMetrics();
}

// Changes only the handler's copy, so the live options keep the user's choice for Pascal.
void TQorCSharpMetricsHandler::DisableForeignMetrics() {
  MutableOptions().SetMetricEnabled(mtNestedProcs, false);
  MutableOptions().SetMetricEnabled(mtHardCodedStrings, false);
}

bool TQorCSharpMetricsHandler::IsMagicNumber(StringView text) const {
  // Hexadecimal numbers and reals are magic whatever their value, so "0x0" and "0.0" count. Others
  // are compared as text, so "1L" counts too.
  const bool hex = text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
  const bool real = !hex && text.find_first_of(u".eE") != StringView::npos;
  return hex || real || (text != u"0" && text != u"1");
}

// ---- installation ------------------------------------------------------------------------

void InstallMetricsHandlers() {
  // The hook is a factory: each call builds a new handler, owned by the caller, so parses share no
  // handler state.
  SetPascalMetricsHandlerClass([](TModuleExplorer* explorer) -> std::unique_ptr<TExplorerMetricsHandler> {
    return std::make_unique<TQorPascalMetricsHandler>(explorer);
  });
  SetCSharpMetricsHandlerClass([](TModuleExplorer* explorer) -> std::unique_ptr<TExplorerMetricsHandler> {
    return std::make_unique<TQorCSharpMetricsHandler>(explorer);
  });
}

void UninstallMetricsHandlers() {
  SetPascalMetricsHandlerClass(nullptr);
  SetCSharpMetricsHandlerClass(nullptr);
}

}  // namespace qor

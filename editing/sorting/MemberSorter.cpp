/*
 * Writes the body of a type anew, with its members in the order of a given list, and gathers the
 * resulting lines in output_. SortClassText and SortCSharpRange create the sorter for a language,
 * run Execute or ExecuteRange and copy the output into the caller's text. A run first notes the
 * loose lines between the members (CollectKeptLines), then SortRange writes regions and members,
 * calling itself for regions that are sorted inside. The language classes decide in EmitMembers
 * what goes between members: blank lines for C#, visibility and section keywords for Pascal.
 * Source lines are copied at most once, tracked in emittedLines_, and a layout that cannot be
 * rearranged ends in an EQoToolsException.
 */
#include "editing/sorting/MemberSorter.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/tools/LineWrapping.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// Relies on the order of TCodeItemKind: the member kinds must stay contiguous from ckField to
// ckResClause, or other kinds slip into the sort.
bool IsMemberKind(TCodeItemKind kind) { return kind >= ckField && kind <= ckResClause; }

int FirstLineOf(const TCodeItem& item) { return item.GetStartLine(); }

bool Inside(const TCodeItem& member, const TSourceRegion& region) {
  return FirstLineOf(member) >= region.StartLine && member.GetLastLine() <= region.GetRegionLastLine();
}

[[noreturn]] void RaiseBadFormatted(const TCodeItem& member) {
  throw EQoToolsException(Format(kBadFormattedItem, {member.Name()}));
}

const TSortingOptionsBase* LanguageOptions(const TCodeItem& item) { return SortingOptionsOf(item.GetLanguageKind()); }

}  // namespace

// The result is in source order, whatever order the children have in the model. Children with a
// negative line number have no place in the text and are left out.
std::vector<TCodeItem*> SortableMembers(const TCodeItem& item) {
  std::vector<TCodeItem*> members;
  for (int i = 0; i < item.GetChildCount(); ++i) {
    TCodeItem* child = item.GetChild(i);
    if (IsMemberKind(child->Kind()) && child->LineNr() >= 0) members.push_back(child);
  }
  SafeSort(members, [](const TCodeItem* a, const TCodeItem* b) { return CompareByPosition(a, b); });
  return members;
}

// ---- TQorCodeSorter ---------------------------------------------------------------

TQorCodeSorter::TQorCodeSorter(TModuleEditor& editor, const TStrings& lines, TCodeItem& item,
                               std::vector<TCodeItem*> members)
    : editor_(editor), lines_(lines), item_(item), members_(std::move(members)), module_(item.GetModule()) {}

TQorCodeSorter::~TQorCodeSorter() = default;

void TQorCodeSorter::RaiseIrregularRegions() { throw EQoToolsException(kIrregularRegions); }

// Gives the lines that enclose the body, not its first and last content lines: the callers work on
// first + 1 to last - 1. An item without block bounds falls back to the end of its header and its
// last line.
void TQorCodeSorter::BodyLines(int& first, int& last) const {
  const TBlockBounds* block = item_.BlockBounds();
  first = block != nullptr ? block->StartLine : item_.GetHeaderLastLine();
  last = block != nullptr ? block->EndLine : item_.GetLastLine();
}

void TQorCodeSorter::Execute() {
  int start = 0;
  int end = 0;
  BodyLines(start, end);
  // A body that opens and closes on one line (start equal to end) has no lines of its own to
  // rearrange and is refused. With start 10 and end 11 the run goes on with the empty range 11 to
  // 10.
  if (module_ == nullptr || start < 0 || end <= start) RaiseBadFormatted(item_);
  TSourceRegion* r1 = FindRegionAtLine(*module_, start);
  TSourceRegion* r2 = FindRegionAtLine(*module_, end);
  // Both ends of the body must lie in the same region. Otherwise a region starts outside the body
  // and ends within it, or the reverse, and moving lines would tear it apart.
  if (r1 == nullptr || r1 != r2) RaiseIrregularRegions();
  // The members the list does not name follow the named ones.
  std::set<const TCodeItem*> listed(members_.begin(), members_.end());
  for (TCodeItem* member : SortableMembers(item_)) {
    // The insert succeeds only for members not seen yet, so a member already named keeps its place
    // and nothing is added twice.
    if (listed.insert(member).second) members_.push_back(member);
  }
  for (const TCodeItem* member : members_) {
    // A member must lie strictly between the enclosing lines: for a body enclosed by 10 and 20,
    // that is 11 to 19. One that shares a line with either end cannot move without taking that
    // line along.
    if (member->LineNr() < 0 || FirstLineOf(*member) <= start || member->GetLastLine() >= end)
      RaiseBadFormatted(*member);
  }
  // This must come before SortRange: EmitLinesOf and EmitKeptLines write from kept_, and a line
  // that cannot move is refused here while nothing has been written yet.
  CollectKeptLines(*r1, start + 1, end - 1);
  SortRange(*r1, start + 1, end - 1);
  // What is left belongs to no member below it, such as a comment after the last member, and goes
  // to the end of the body.
  EmitKeptLines(nullptr);
}

// Both first and last belong to the range. Unlike Execute, this does not add members missing from
// the list, so the list must name every member in the range: the lines of an unnamed one would be
// taken for loose lines, moved along with the next member and stripped of blank lines.
void TQorCodeSorter::ExecuteRange(int first, int last) {
  if (module_ == nullptr) RaiseBadFormatted(item_);
  TSourceRegion* r1 = FindRegionAtLine(*module_, first);
  TSourceRegion* r2 = FindRegionAtLine(*module_, last);
  if (r1 == nullptr || r1 != r2) RaiseIrregularRegions();
  CollectKeptLines(*r1, first, last);
  SortRange(*r1, first, last);
  EmitKeptLines(nullptr);
}

namespace {

// The child regions of region that belong to item and overlap first..last.
std::vector<TSourceRegion*> ItemRegions(TSourceRegion& region, const TCodeItem& item, int first, int last) {
  std::vector<TSourceRegion*> regions;
  for (int i = 0; i < region.GetRegionCount(); ++i) {
    TSourceRegion* child = region.GetRegion(i);
    if (child->FirstItem() != &item && child->LastItem() != &item) continue;
    // A region that starts in this item but ends in another, or the reverse, cannot move with the
    // members of one item.
    if (child->FirstItem() != child->LastItem()) throw EQoToolsException(kIrregularRegions);
    if (child->StartLine < last && first < child->GetRegionLastLine()) regions.push_back(child);
  }
  return regions;
}

}  // namespace

// Handles one nesting level. The regions found here are written by EmitRegions, which calls back
// for those sorted inside, while EmitMembers gets the same list to skip the members that lie in
// them.
void TQorCodeSorter::SortRange(TSourceRegion& region, int first, int last) {
  const std::vector<TSourceRegion*> regions = ItemRegions(region, item_, first, last);
  const TSortingOptionsBase* options = LanguageOptions(item_);
  // Without sorting options for the language the regions go before the members.
  const bool top = options == nullptr || options->RegionPosition() == rspRegionsTop;
  if (top) EmitRegions(regions);
  EmitMembers(first, last, regions);
  if (!top) EmitRegions(regions);
}

namespace {

bool HoldsAny(const TSourceRegion& region, const std::vector<TCodeItem*>& members) {
  return std::any_of(members.begin(), members.end(),
                     [&region](const TCodeItem* member) { return Inside(*member, region); });
}

bool SortsInRegions(const TCodeItem& item) {
  const TSortingOptionsBase* options = LanguageOptions(item);
  return options != nullptr && options->SortInRegions();
}

}  // namespace

void TQorCodeSorter::EmitRegions(const std::vector<TSourceRegion*>& regions) {
  const bool sortInside = SortsInRegions(item_);
  for (TSourceRegion* region : regions) {
    // A region without any of the members is copied whole even when regions are sorted inside,
    // since there is nothing in it to reorder.
    if (sortInside && HoldsAny(*region, members_)) {
      output_.Add(String());
      EmitSourceLine(region->StartLine);
      // Only the lines between the region's first and last line are sorted; these two are written
      // around them, so the region keeps its markers.
      SortRange(*region, region->StartLine + 1, region->GetRegionLastLine() - 1);
      EmitSourceLine(region->GetRegionLastLine());
    } else {
      EmitRegion(*region);
    }
  }
  if (!regions.empty()) output_.Add(String());
}

void TQorCodeSorter::EmitRegion(TSourceRegion& region) {
  output_.Add(String());
  for (int line = region.StartLine; line <= region.GetRegionLastLine() && line < lines_.Count(); ++line)
    EmitSourceLine(line);
}

void TQorCodeSorter::EmitSourceLine(int line) {
  // A line that two parts of the body claim (a member reaching into a
  // region) would be written twice.
  if (!emittedLines_.insert(line).second) RaiseIrregularRegions();
  output_.Add(lines_.Get(line));
}

// Picks from members_, in the wanted order, those that this level has to write: entirely within
// first to last and not in one of its regions. Members that share lines are returned once, by the
// first of them in the list.
std::vector<TCodeItem*> TQorCodeSorter::MembersToEmit(int first, int last, const std::vector<TSourceRegion*>& regions) {
  std::vector<TCodeItem*> emit;
  std::vector<std::pair<int, int>> spans;
  for (TCodeItem* member : members_) {
    const int from = FirstLineOf(*member);
    const int to = member->GetLastLine();
    if (member->LineNr() < 0 || from < first || to > last) continue;
    if (std::any_of(regions.begin(), regions.end(),
                    [member](const TSourceRegion* region) { return Inside(*member, *region); }))
      continue;
    bool written = false;
    for (const auto& [a, b] : spans) {
      // Spans without a common line do not affect each other.
      if (from > b || to < a) continue;
      // Declared together with one written before: its lines went with it.
      if (from >= a && to <= b) {
        written = true;
        break;
      }
      RaiseBadFormatted(*member);
    }
    if (written) continue;
    spans.emplace_back(from, to);
    emit.push_back(member);
  }
  return emit;
}

// Tells whether a line holds nothing but a keyword that the sorter writes itself. On false, text
// must hold what is to be kept of the line, as CollectKeptLines stores text and not the source
// line.
bool TQorCodeSorter::IsKeywordLine(int line, String& text) const {
  text = lines_.Get(line);
  return false;
}

// Finds the non-blank lines that neither a member nor a region accounts for, mostly comments and
// directives, and ties each to the member that follows it. It marks what SortRange is going to
// write and keeps the rest, so both must choose regions by the same rules; otherwise lines get
// lost or are claimed twice.
void TQorCodeSorter::CollectKeptLines(TSourceRegion& root, int first, int last) {
  kept_.clear();
  if (first > last) return;
  std::vector<bool> covered(static_cast<size_t>(last - first + 1), false);
  // Clamps to first to last, because members_ may hold members outside the range and a region may
  // reach beyond it.
  auto cover = [&](int from, int to) {
    for (int line = std::max(from, first); line <= std::min(to, last); ++line)
      covered[static_cast<size_t>(line - first)] = true;
  };
  for (const TCodeItem* member : members_) cover(FirstLineOf(*member), member->GetLastLine());
  // The regions that are written: whole, or (sorted inside) their first and
  // last lines, as SortRange picks them.
  const bool sortInside = SortsInRegions(item_);
  std::vector<TCodeItem*> emitted;  // members written by EmitLinesOf
  std::vector<TSourceRegion*> whole;
  std::vector<std::tuple<TSourceRegion*, int, int>> pending;
  // The region that holds the body, as SortRange starts from it: the one at
  // the body's first line would be a region that opens the body.
  pending.emplace_back(&root, first, last);
  while (!pending.empty()) {
    auto [region, from, to] = pending.back();
    pending.pop_back();
    for (TSourceRegion* child : ItemRegions(*region, item_, from, to)) {
      // The same condition as in EmitRegions. Only the first and last line are marked here, so a
      // loose comment inside the region is still found and kept.
      if (sortInside && HoldsAny(*child, members_)) {
        cover(child->StartLine, child->StartLine);
        cover(child->GetRegionLastLine(), child->GetRegionLastLine());
        pending.emplace_back(child, child->StartLine + 1, child->GetRegionLastLine() - 1);
      } else {
        cover(child->StartLine, child->GetRegionLastLine());
        whole.push_back(child);
      }
    }
  }
  for (int line = first; line <= last; ++line) {
    if (covered[static_cast<size_t>(line - first)] || line >= lines_.Count()) continue;
    String text;
    // Blank lines and bare keyword lines are dropped, since the language classes write their own.
    if (IsBlankText(lines_.Get(line)) || IsKeywordLine(line, text)) continue;
    if (!IsMovableLine(text)) RaiseIrregularRegions();
    // The member below it that EmitLinesOf writes.
    const TCodeItem* below = nullptr;
    for (const TCodeItem* member : members_) {
      const int start = FirstLineOf(*member);
      if (start <= line || start > last) continue;
      // Members in a region copied whole never pass through EmitLinesOf, so a line tied to one of
      // them would not be written with it.
      if (std::any_of(whole.begin(), whole.end(),
                      [member](const TSourceRegion* region) { return Inside(*member, *region); }))
        continue;
      // The strict comparison keeps the first listed of several members starting on the same line,
      // which is also the one MembersToEmit returns. Tied to another, the line would not be
      // written along with the declaration.
      if (below == nullptr || start < FirstLineOf(*below)) below = member;
    }
    kept_.push_back(TKeptLine{below, text, line, false});
  }
}

// Writes the lines tied to member, in source order because kept_ was filled from top to bottom.
// They share emittedLines_ with the copied source lines, so a line claimed by both raises.
void TQorCodeSorter::EmitKeptLines(const TCodeItem* member) {
  for (TKeptLine& kept : kept_) {
    if (kept.member != member || kept.written) continue;
    if (!emittedLines_.insert(kept.line).second) RaiseIrregularRegions();
    output_.Add(kept.text);
    kept.written = true;
  }
}

void TQorCodeSorter::EmitLinesOf(const TCodeItem& member) {
  EmitKeptLines(&member);
  for (int line = FirstLineOf(member); line <= member.GetLastLine() && line < lines_.Count(); ++line)
    EmitSourceLine(line);
}

// ---- C# -----------------------------------------------------------------------

void TQorCSharpSorter::EmitMembers(int first, int last, const std::vector<TSourceRegion*>& regions) {
  // Fields and using lines follow each other without a gap. Any other pair gets a blank line
  // between them, as does a field with a prolog, so that its prolog stands apart from the line
  // above.
  TCodeItemKind previous = ckNone;
  bool any = false;
  auto plain = [](TCodeItemKind kind) { return kind == ckNone || kind == ckUses || kind == ckField; };
  for (TCodeItem* member : MembersToEmit(first, last, regions)) {
    if (any && !(plain(member->Kind()) && plain(previous) && !member->HasProlog())) output_.Add(String());
    EmitLinesOf(*member);
    previous = member->Kind();
    any = true;
  }
}

// Conditional directives depend on their position: moved with a member, they would enclose other
// code. This concerns loose lines only; an #if within a method belongs to the lines of that method
// and moves with it.
bool TQorCSharpSorter::IsMovableLine(const String& text) const {
  const String line = TrimLeft(text);
  if (!line.starts_with(u"#")) return true;
  const String directive = TrimLeft(line.substr(1));
  for (const StringView word : {StringView(u"if"), StringView(u"elif"), StringView(u"else"), StringView(u"endif")}) {
    // The word must end here, so "#if(X)" and "#  endif" match while "#iffy" does not.
    if (directive.starts_with(word) && (directive.size() == word.size() || !IsIdentChar(directive[word.size()])))
      return false;
  }
  return true;
}

// ---- Pascal -------------------------------------------------------------------

TQorPascalSorter::TQorPascalSorter(TModuleEditor& editor, const TStrings& lines, TCodeItem& item,
                                   std::vector<TCodeItem*> members)
    : TQorCodeSorter(editor, lines, item, std::move(members)) {
  // Refuses in the constructor what cannot be sorted, before any line is written. Children other
  // than members, visibility keywords and section keywords count as nested types.
  for (int i = 0; i < item.GetChildCount(); ++i) {
    const TCodeItemKind kind = item.GetChild(i)->Kind();
    if (kind == ckVariantSection) throw EQoToolsException(kVariantRecordsNotSortable);
    if (!IsMemberKind(kind) && kind != ckVisibility && kind != ckCodeSection)
      throw EQoToolsException(kNestedTypesNotSortable);
  }
}

// The header and the closing line enclose the body here; the block bounds that the base class
// prefers are not used.
void TQorPascalSorter::BodyLines(int& first, int& last) const {
  first = item_.GetHeaderLastLine();
  last = item_.GetLastLine();
}

// Visibility and section keywords are left out because EmitMembers writes new ones. Text behind
// the keyword survives: "  private // note" gives false with text "  // note", while "  private"
// alone gives true.
bool TQorPascalSorter::IsKeywordLine(int line, String& text) const {
  text = lines_.Get(line);
  for (int i = 0; i < item_.GetChildCount(); ++i) {
    const TCodeItem* child = item_.GetChild(i);
    if ((child->Kind() != ckVisibility && child->Kind() != ckCodeSection) || child->LineNr() != line) continue;
    // The keyword's words, blanks between them passed over.
    const String keyword =
        child->Kind() == ckVisibility ? VisibilityKeyword(child->Visibility()) : child->GetDeclaration();
    size_t pos = text.find_first_not_of(u" \t");
    size_t k = 0;
    while (pos != String::npos && pos < text.size() && k < keyword.size()) {
      // One blank in the keyword stands for any run of blanks and tabs, so "strict   private"
      // matches "strict private".
      if (keyword[k] == u' ') {
        if (text[pos] != u' ' && text[pos] != u'\t') break;
        pos = text.find_first_not_of(u" \t", pos);
        ++k;
        continue;
      }
      if (LowerCase(String(1, text[pos])) != LowerCase(String(1, keyword[k]))) break;
      ++pos;
      ++k;
    }
    if (k < keyword.size() || pos == String::npos) {
      // The line does not spell the keyword as expected, for example with a comment between its
      // two words. Keeping the line would leave a stray keyword, dropping it would lose text, so
      // the sort is refused.
      if (k < keyword.size()) throw EQoToolsException(Format(kBadFormattedItem, {child->GetDeclaration()}));
      return true;
    }
    const String rest = Trim(StringView(text).substr(pos));
    if (rest.empty()) return true;
    const size_t indent = text.find_first_not_of(u" \t");
    text = text.substr(0, indent) + rest;
    return false;
  }
  return false;
}

// Follows the state that the Pascal text is in (visibility, kind of the last member, field
// section) and writes a keyword when the next member needs another. The state lives in the object
// and so carries over between nested regions and the members around them.
void TQorPascalSorter::EmitMembers(int first, int last, const std::vector<TSourceRegion*>& regions) {
  const String indent(static_cast<size_t>(std::max(0, item_.Indention())), u' ');
  for (TCodeItem* member : MembersToEmit(first, last, regions)) {
    const bool field = member->Kind() == ckField;
    // Pascal does not allow a field after a method or property in the same section, so the
    // visibility keyword is repeated there even when the visibility stays the same.
    if ((currentKind_ != ckField && field) || member->Visibility() != currentVisibility_) {
      // Default visibility has no keyword to return to, so such a member can only stand where no
      // new keyword is needed before it.
      if (member->Visibility() == scDefault)
        throw EQoToolsException(Format(kDefaultVisibilityRefused, {item_.Name(), member->Name()}));
      currentVisibility_ = member->Visibility();
      output_.Add(indent + VisibilityKeyword(currentVisibility_));
      // A visibility keyword ends any section such as class var, and fields after it are plain
      // ones again.
      currentFieldSection_ = cskVar;
    }
    currentKind_ = member->Kind();
    if (field) {
      const auto* fieldItem = dynamic_cast<const TFieldItem*>(member);
      const TCodeSectionKind section = fieldItem != nullptr ? SectionKindOfFieldKind(fieldItem->FieldKind()) : cskVar;
      // A field of another section needs its keyword first. After a class var field, a plain field
      // of the same visibility gets the keyword of cskVar, or it would become a class var too.
      if (section != currentFieldSection_) {
        currentFieldSection_ = section;
        output_.Add(indent + CodeSectionKeyword(section));
      }
    }
    EmitMember(*member);
  }
}

void TQorPascalSorter::EmitMember(TCodeItem& member) { EmitLinesOf(member); }

void TQorPascalSorter::EmitRegion(TSourceRegion& region) {
  // The region's first member keeps its visibility: the keyword goes in
  // front when the region does not open with one of its own.
  for (int line = region.StartLine + 1; line < region.GetRegionLastLine(); ++line) {
    TCodeItem* found = item_.FindItemAtLine(line);
    if (found == nullptr || found == &item_) continue;
    if (IsMemberKind(found->Kind()) && found->Visibility() != currentVisibility_) {
      if (found->Visibility() == scDefault)
        throw EQoToolsException(Format(kDefaultVisibilityRefused, {item_.Name(), found->Name()}));
      currentVisibility_ = found->Visibility();
      output_.Add(String(static_cast<size_t>(std::max(0, item_.Indention())), u' ') +
                  VisibilityKeyword(currentVisibility_));
    }
    break;
  }
  TQorCodeSorter::EmitRegion(region);
  bool sectionSeen = false;
  // The region was copied without EmitMembers seeing its members, so the state for what follows is
  // read back from its last items, going up from the bottom.
  for (int line = region.GetRegionLastLine() - 1; line > region.StartLine; --line) {
    TCodeItem* found = item_.FindItemAtLine(line);
    if (found == nullptr || found == &item_) continue;
    if (found->Kind() == ckCodeSection) {
      if (!sectionSeen) {
        if (const auto* section = dynamic_cast<const TCodeSectionItem*>(found))
          currentFieldSection_ = section->SectionKind();
        sectionSeen = true;
      }
      continue;
    }
    if (found->Kind() == ckVariantSection) continue;
    if (found->Kind() == ckVisibility) {
      currentVisibility_ = found->Visibility();
      currentFieldSection_ = cskVar;
      // Directly after a visibility keyword a field is allowed, so the state is set as if a field
      // came last; the next field of that visibility then needs no second keyword.
      currentKind_ = ckField;
    } else if (IsMemberKind(found->Kind())) {
      currentVisibility_ = found->Visibility();
      currentKind_ = found->Kind();
      if (const auto* field = dynamic_cast<const TFieldItem*>(found))
        currentFieldSection_ = SectionKindOfFieldKind(field->FieldKind());
    }
    break;
  }
}

// Lays out the declaration anew instead of copying it. Loose lines and the prolog are still copied
// from the source, and the indentation is set on the item itself before WrapLines lays it out.
void TQorReformattingPascalSorter::EmitMember(TCodeItem& member) {
  EmitKeptLines(&member);
  member.SetIndention(item_.Indention() + editor_.Options().BlockIndention());
  if (member.HasProlog()) {
    for (int line = member.PrologLine(); line < member.LineNr(); ++line) EmitSourceLine(line);
  }
  WrapLines(editor_, member, output_);
}

// ---- entry points ---------------------------------------------------------------

std::unique_ptr<TQorCodeSorter> CreateSorter(TSorterKind kind, TModuleEditor& editor, const TStrings& lines,
                                             TCodeItem& item, std::vector<TCodeItem*> members) {
  switch (kind) {
    case TSorterKind::CSharp: return std::make_unique<TQorCSharpSorter>(editor, lines, item, std::move(members));
    case TSorterKind::Pascal: return std::make_unique<TQorPascalSorter>(editor, lines, item, std::move(members));
    case TSorterKind::ReformattingPascal:
      return std::make_unique<TQorReformattingPascalSorter>(editor, lines, item, std::move(members));
  }
  return nullptr;
}

// The sorter reads the lines handed out by the edit transaction, so the transaction is declared
// first and outlives it. Text is assigned last: when sorting raises, it keeps its former content.
void SortClassText(TSorterKind kind, TCodeItem& item, const std::vector<TCodeItem*>& members, TStringList& text,
                   TModuleEditor& editor) {
  TEditTransaction edit(editor, true);
  std::unique_ptr<TQorCodeSorter> sorter = CreateSorter(kind, editor, *edit.Lines(), item, members);
  sorter->Execute();
  text.Assign(sorter->Output());
}

// Sorts just firstLine to lastLine, both included, and returns the new lines for that range alone.
// Members must name all members in it, as ExecuteRange adds none.
void SortCSharpRange(TSorterKind kind, TCodeItem& item, int firstLine, TStringList& text, TModuleEditor& editor,
                     const std::vector<TCodeItem*>& members, int lastLine) {
  TEditTransaction edit(editor, true);
  std::unique_ptr<TQorCodeSorter> sorter = CreateSorter(kind, editor, *edit.Lines(), item, members);
  sorter->ExecuteRange(firstLine, lastLine);
  text.Assign(sorter->Output());
}

}  // namespace qor

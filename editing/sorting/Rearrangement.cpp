#include "editing/sorting/Rearrangement.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/sorting/MemberSorter.h"
#include "editing/tools/LineWrapping.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

TClassItem* AsClass(TCodeItem& item) {
  return IsClassLikeKind(item.Kind()) ? dynamic_cast<TClassItem*>(&item) : nullptr;
}

void CheckSortableClass(const TClassItem& cls) {
  if (cls.HasVariantSection()) throw EQoToolsException(kVariantRecordsNotSortable);
  if (cls.HasNestedTypes()) throw EQoToolsException(kNestedTypesNotSortable);
}

int ComparePositions(const TCodeItem* a, const TCodeItem* b) { return CompareByPosition(a, b); }

// The stand-alone routines of the module (in its sections, local routines
// left out).
std::vector<TProcData*> ModuleRoutines(const TModuleItem& module) {
  std::vector<TProcData*> routines;
  auto take = [&routines](const TCodeItem& parent) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
      if (auto* routine = dynamic_cast<TProcData*>(parent.GetChild(i)); routine != nullptr && !routine->IsNested())
        routines.push_back(routine);
    }
  };
  take(module);
  for (int i = 0; i < module.GetChildCount(); ++i) {
    if (module.GetChild(i)->Kind() == ckModuleSection) take(*module.GetChild(i));
  }
  return routines;
}

void CollectCandidates(TCodeItem& item, std::vector<TCodeItem*>& members, std::vector<TCodeItem*>& implementations) {
  if (TClassItem* cls = AsClass(item)) {
    members = SortableMembers(*cls);
    std::unordered_set<const TCodeItem*> taken;
    for (TCodeItem* member : members) {
      auto* method = dynamic_cast<TProcItem*>(member);
      if (method == nullptr || method->ImplRef() == nullptr || method->ImplRef()->LineNr() < 0) continue;
      if (taken.insert(method->ImplRef()).second) implementations.push_back(method->ImplRef());
    }
  } else if (TModuleItem* module = item.AsModule()) {
    for (TProcData* routine : ModuleRoutines(*module)) {
      if (routine->HasDirective(pdForward)) continue;
      if (routine->GetIsPublic())
        members.push_back(routine);
      else
        implementations.push_back(routine);
    }
  }
  SafeSort(implementations, ComparePositions);
}

// The item's lines overlap a top-level source region.
bool TouchesRegion(const TModuleItem& module, const TCodeItem& item) {
  const int first = item.GetStartLine();
  const int last = std::max(item.GetLastLine(), first);
  const TSourceRegion& root = module.RootRegion();
  for (int i = 0; i < root.GetRegionCount(); ++i) {
    const TSourceRegion* region = root.GetRegion(i);
    if (first <= region->GetRegionLastLine() && region->StartLine <= last) return true;
  }
  return false;
}

// The placed children of a parent whose lines (from the prolog to the last
// line) overlap those of another placed child of it. Sorted by their first
// line, a child overlaps an earlier one when the furthest last line before
// it reaches its first line, and a later one when the next child starts
// within its lines.
std::unordered_set<const TCodeItem*> OverlappingChildren(const TCodeItem& parent) {
  struct TSpan {
    const TCodeItem* item;
    int first;
    int last;
  };
  std::vector<TSpan> spans;
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    const TCodeItem* child = parent.GetChild(i);
    if (child->LineNr() < 0) continue;
    const int first = child->GetStartLine();
    spans.push_back({child, first, std::max(child->GetLastLine(), first)});
  }
  std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.first < b.first; });
  std::unordered_set<const TCodeItem*> overlapping;
  bool any = false;
  int reach = 0;  // the furthest last line of the spans before
  for (size_t i = 0; i < spans.size(); ++i) {
    const bool earlier = any && reach >= spans[i].first;
    const bool later = i + 1 < spans.size() && spans[i + 1].first <= spans[i].last;
    if (earlier || later) overlapping.insert(spans[i].item);
    reach = any ? std::max(reach, spans[i].last) : spans[i].last;
    any = true;
  }
  return overlapping;
}

// Every placed entry's lines (from its prolog to its last line) hold no part
// of another item: deleting and writing them whole moves nothing else. The
// first entry (in list order) that fails names itself.
void CheckOwnLines(std::initializer_list<const std::vector<TCodeItem*>*> lists) {
  std::unordered_map<const TCodeItem*, std::unordered_set<const TCodeItem*>> overlappingByParent;
  for (const std::vector<TCodeItem*>* list : lists) {
    for (const TCodeItem* entry : *list) {
      const TCodeItem* parent = entry->Parent();
      if (entry->LineNr() < 0 || parent == nullptr) continue;
      auto found = overlappingByParent.find(parent);
      if (found == overlappingByParent.end())
        found = overlappingByParent.emplace(parent, OverlappingChildren(*parent)).first;
      if (found->second.count(entry) != 0) throw EQoToolsException(Format(kBadFormattedItem, {entry->Name()}));
    }
  }
}

// Deletes the items (placed, all of one run) and writes text (one entry per
// item, joined by an empty line) at the line where the first of them
// started, with an empty line before and after it unless one is there. An
// item's lines run from its prolog to its last line, and take the blank
// line after them along; the lines of the run that belong to no item (the
// comments between them) follow the text. The run's lines go in one
// deletion and come back in one insertion, however many items it holds.
void MoveAsBlock(TModuleEditor& editor, const std::vector<TCodeItem*>& items,
                 const std::vector<const std::vector<String>*>& texts) {
  int target = -1;
  for (const TCodeItem* item : items) {
    if (target < 0 || item->GetStartLine() < target) target = item->GetStartLine();
  }
  if (target < 0) return;
  TStringList block;
  for (const std::vector<String>* text : texts) {
    if (block.Count() > 0) block.Add(String());
    for (const String& line : *text) block.Add(line);
  }
  // The lines each item takes away.
  const int count = editor.Lines() != nullptr ? editor.Lines()->Count() : 0;
  int first = -1;
  int last = -1;
  std::vector<std::pair<int, int>> taken;
  for (const TCodeItem* item : items) {
    if (count == 0 || item->LineNr() < 0) continue;
    const int from = std::clamp(item->GetStartLine(), 0, count - 1);
    int to = std::clamp(std::max(item->GetLastLine(), from), 0, count - 1);
    if (to + 1 < count && editor.IsBlankLine(to + 1)) ++to;
    taken.emplace_back(from, to);
    first = first < 0 ? from : std::min(first, from);
    last = std::max(last, to);
  }
  if (first != target) {
    // Nothing of the run is in the text where the first item says it starts.
    DeleteEntities(editor, items, true);
  } else {
    std::vector<bool> isTaken(static_cast<size_t>(last - first + 1), false);
    for (const auto& [from, to] : taken) {
      for (int line = from; line <= to; ++line) isTaken[static_cast<size_t>(line - first)] = true;
    }
    TStringList rest;
    for (int line = first; line <= last; ++line) {
      if (!isTaken[static_cast<size_t>(line - first)]) rest.Add(editor.GetLine(line));
    }
    const bool blankBelow = rest.Count() > 0 ? IsBlankText(rest.Get(0)) : editor.IsBlankLine(last + 1);
    if (target > 0 && !editor.IsBlankLine(target - 1)) block.Insert(0, String());
    if (!blankBelow) block.Add(String());
    block.AddStrings(rest);
    editor.DeleteLines(nullptr, first, last - first + 1);
    editor.Buffer().Assign(block);
    editor.InsertBuffer(nullptr, target, false);
    return;
  }
  if (target > 0 && !editor.IsBlankLine(target - 1)) block.Insert(0, String());
  if (!editor.IsBlankLine(target)) block.Add(String());
  editor.Buffer().Assign(block);
  editor.InsertBuffer(nullptr, target, false);
}

// The lines first..last hold nothing but comments and blanks (a compiler
// directive is more).
bool OnlyComments(TModuleEditor& editor, int first, int last) {
  if (first > last) return true;
  TStringList lines;
  for (int line = first; line <= last; ++line) lines.Add(editor.GetLine(line));
  TPascalTokenizer tokenizer(lines);
  tokenizer.SetTolerateInvalid(true);
  for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
    if (kind != TTokenKind::Comment) return false;
  }
  return true;
}

// Writes the items in the list's order, each from its text. Items move only
// within a run of items that nothing but comments and blank lines separate:
// across a declaration or a compiler directive an item would leave the
// declarations it uses, or enter or leave conditional code. Unplaced items
// (with a text of their own) go with the first run.
void WriteInRuns(TModuleEditor& editor, const std::vector<TCodeItem*>& items,
                 const std::vector<std::vector<String>>& texts) {
  // Placed or not is decided before the first write: a deleted item's
  // lines move by the whole count.
  std::vector<TCodeItem*> placed;
  std::vector<bool> unplaced;
  for (TCodeItem* item : items) {
    unplaced.push_back(item->LineNr() < 0);
    if (item->LineNr() >= 0) placed.push_back(item);
  }
  if (placed.empty()) return;  // nothing in the text to put them in place of
  SafeSort(placed, ComparePositions);
  // The run of each placed item.
  std::unordered_map<const TCodeItem*, size_t> runOf{{placed.front(), 0}};
  size_t runs = 1;
  for (size_t i = 1; i < placed.size(); ++i) {
    if (!OnlyComments(editor, placed[i - 1]->GetLastLine() + 1, placed[i]->GetStartLine() - 1)) ++runs;
    runOf[placed[i]] = runs - 1;
  }
  // Each run's items and texts in the list's order; the unplaced items'
  // texts go with the first run.
  std::vector<std::vector<TCodeItem*>> runItems(runs);
  std::vector<std::vector<const std::vector<String>*>> runTexts(runs);
  for (size_t i = 0; i < items.size(); ++i) {
    if (unplaced[i]) {
      runTexts[0].push_back(&texts[i]);
      continue;
    }
    const size_t r = runOf.at(items[i]);
    runItems[r].push_back(items[i]);
    runTexts[r].push_back(&texts[i]);
  }
  // The last run first, so that the lines of the runs above stay put.
  for (size_t r = runs; r-- > 0;) MoveAsBlock(editor, runItems[r], runTexts[r]);
}

std::vector<String> SourceLines(TModuleEditor& editor, const TCodeItem& item) {
  std::vector<String> lines;
  for (int line = item.GetStartLine(); line <= item.GetLastLine(); ++line) lines.push_back(editor.GetLine(line));
  return lines;
}

// The implementations to write, in order: those in a region left out, and
// for the module the forward declarations below the block's line put in
// front.
std::vector<TCodeItem*> ImplementationsToWrite(const TCodeItem& item, const TModuleItem& module,
                                               std::vector<TCodeItem*> implementations) {
  std::erase_if(implementations, [&module](const TCodeItem* impl) {
    return impl == nullptr || impl->LineNr() < 0 || TouchesRegion(module, *impl);
  });
  if (implementations.empty() || item.AsModule() == nullptr) return implementations;
  int target = implementations.front()->GetStartLine();
  for (const TCodeItem* impl : implementations) target = std::min(target, impl->GetStartLine());
  std::vector<TCodeItem*> forwards;
  const std::unordered_set<const TCodeItem*> listed(implementations.begin(), implementations.end());
  std::unordered_set<const TCodeItem*> taken;
  for (TCodeItem* impl : implementations) {
    auto* routine = dynamic_cast<TProcItem*>(impl);
    TProcItem* forward = routine != nullptr ? routine->DeclRef() : nullptr;
    if (forward == nullptr || !forward->HasDirective(pdForward) || forward->LineNr() < 0) continue;
    if (forward->GetStartLine() <= target || TouchesRegion(module, *forward)) continue;
    if (listed.count(forward) != 0 || !taken.insert(forward).second) continue;
    forwards.push_back(forward);
  }
  implementations.insert(implementations.begin(), forwards.begin(), forwards.end());
  return implementations;
}

// The module members to write: those in a region left out.
std::vector<TCodeItem*> ModuleMembersToWrite(const TModuleItem& module, std::vector<TCodeItem*> members) {
  std::erase_if(members, [&module](const TCodeItem* member) {
    return member == nullptr || (member->LineNr() >= 0 && TouchesRegion(module, *member));
  });
  return members;
}

void RewriteImplementations(TModuleEditor& editor, const std::vector<TCodeItem*>& implementations) {
  if (implementations.empty()) return;
  std::vector<std::vector<String>> texts;
  for (const TCodeItem* impl : implementations) texts.push_back(SourceLines(editor, *impl));
  WriteInRuns(editor, implementations, texts);
}

void RewriteModuleMembers(TModuleEditor& editor, const std::vector<TCodeItem*>& members, bool regenerate) {
  if (members.empty()) return;
  std::vector<std::vector<String>> texts;
  for (TCodeItem* member : members) {
    std::vector<String> text;
    if (regenerate || member->LineNr() < 0) {
      if (member->HasProlog()) {
        for (int line = member->PrologLine(); line < member->LineNr(); ++line) text.push_back(editor.GetLine(line));
      }
      MarkItemStart(editor, *member);
      TStringList wrapped;
      WrapLines(editor, *member, wrapped);
      for (int i = 0; i < wrapped.Count(); ++i) text.push_back(wrapped.Get(i));
    } else {
      text = SourceLines(editor, *member);
    }
    texts.push_back(std::move(text));
  }
  WriteInRuns(editor, members, texts);
}

// The lines between the class header and its last line become body.
void ReplaceClassBody(TModuleEditor& editor, const TClassItem& cls, const TStringList& body) {
  const int first = cls.GetHeaderLastLine() + 1;
  const int last = cls.GetLastLine() - 1;
  editor.Buffer().Assign(body);
  editor.ReplaceLines(nullptr, first, true, std::max(0, last - first + 1));
}

}  // namespace

void RearrangeClass(TModuleEditor& editor, TCodeItem* item, const TArrangeFunc& arrange) {
  if (item == nullptr) return;
  if (TClassItem* cls = AsClass(*item)) {
    if (cls->Stub()) return;
    CheckSortableClass(*cls);
    if (cls->HasDirectiveWarning() && AskUser(Format(kClassHasDirectives, {cls->Name()}), TMsgDlgType::mtConfirmation,
                                              TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
      return;
  } else if (item->AsModule() == nullptr) {
    return;
  }
  TEditTransaction edit(editor);
  std::vector<TCodeItem*> members;
  std::vector<TCodeItem*> implementations;
  CollectCandidates(*item, members, implementations);
  if (members.empty() && implementations.empty()) throw ENothingToArrange(kNothingToArrange);
  TArrangeFlags flags = 0;
  if (arrange && arrange(*item, members, implementations, flags))
    ApplyRearrangement(editor, *item, std::move(members), flags, std::move(implementations));
}

void ApplyRearrangement(TModuleEditor& editor, TCodeItem& item, std::vector<TCodeItem*> members, TArrangeFlags flags,
                        std::vector<TCodeItem*> implementations) {
  const bool rewriteMembers = (flags & kArrangeMembers) != 0 && !members.empty();
  const bool rewriteImplementations = (flags & kArrangeImplementations) != 0 && !implementations.empty();
  if (!rewriteMembers && !rewriteImplementations) return;
  TClassItem* cls = AsClass(item);
  if (cls != nullptr) CheckSortableClass(*cls);
  TModuleItem* module = item.GetModule();
  if (module == nullptr) return;
  const bool regenerate = (flags & kArrangeRegenerate) != 0;
  if (rewriteMembers && item.AsModule() == nullptr && cls == nullptr) editor.RaiseNotImplemented(String());
  TEditTransaction edit(editor);
  RecordHistoryItem(editor);
  UpdateRegions(*module);
  // Every check before the first write.
  std::vector<TCodeItem*> implementationsToWrite;
  if (rewriteImplementations) implementationsToWrite = ImplementationsToWrite(item, *module, implementations);
  std::vector<TCodeItem*> membersToWrite;
  if (rewriteMembers && item.AsModule() != nullptr) membersToWrite = ModuleMembersToWrite(*module, members);
  CheckOwnLines({&implementationsToWrite, &membersToWrite});
  TStringList body;
  if (rewriteMembers && cls != nullptr)
    SortClassText(regenerate ? TSorterKind::ReformattingPascal : TSorterKind::Pascal, *cls, members, body, editor);
  RewriteImplementations(editor, implementationsToWrite);
  if (item.AsModule() != nullptr)
    RewriteModuleMembers(editor, membersToWrite, regenerate);
  else if (rewriteMembers)
    ReplaceClassBody(editor, *cls, body);
  editor.EditResult().MarkSelectionChanged();
}

bool ArrangeImplementationsLikeDeclarations(TCodeItem& item, std::vector<TCodeItem*>& members,
                                            std::vector<TCodeItem*>& implementations, TArrangeFlags& flags) {
  static_cast<void>(item);
  static_cast<void>(members);
  flags = kArrangeImplementations;
  std::erase_if(implementations, [](const TCodeItem* impl) {
    const auto* routine = dynamic_cast<const TProcItem*>(impl);
    return routine == nullptr || !impl->IsRoutine() || routine->DeclRef() == nullptr;
  });
  SafeSort(implementations, [](const TCodeItem* a, const TCodeItem* b) {
    const int lineA = static_cast<const TProcItem*>(a)->DeclRef()->LineNr();
    const int lineB = static_cast<const TProcItem*>(b)->DeclRef()->LineNr();
    if (lineA != lineB) return lineA < lineB ? -1 : 1;
    return a->CompareName(*b);
  });
  return true;
}

}  // namespace qor

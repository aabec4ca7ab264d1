/*
 * Renames an identifier in Pascal source by editing its tokens in the text, with the code model
 * supplying the line ranges of routines and classes. A command turns the chosen scope into one or
 * more TRenamePlan values; PlanOccurrences tokenizes the lines and picks the matches, RunPlans
 * merges them, and WriteOccurrences puts the new name in. RunPlans reads all its plans before it
 * writes, so a refusal raised while planning leaves the code as it was. The writes replace text
 * within a line and never change the number of lines, so line numbers from the model stay usable
 * for the prolog pass that follows. Entity renames use RunReported, which lists doubtful
 * references in the message view where the local commands refuse.
 */
#include "editing/pascal/operations/code/PascalRenaming.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/pascal/editor/PascalIdentifiers.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/code/PascalLocalVars.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// One planned rename in code.
struct TRenamePlan {
  // The range read may be larger than the range renamed, because a with statement opened above the
  // target still decides what a name inside means. The default last line of -1 is an empty range,
  // so a plan without bounds finds nothing.
  int scanFirst = 0;  // the lines read (with statements are found from here)
  int scanLast = -1;
  TTextRange target;  // the occurrences renamed lie in here (1-based columns, EndPos inclusive)
  // Identifiers behind a "." are members of something else.
  bool skipQualified = false;
  // Line ranges (both ends included) where the name is another scope's:
  // only qualified occurrences there are renamed (when skipQualified is off).
  std::vector<std::pair<int, int>> shadowed;
  // When given: a qualified occurrence is renamed only behind one of these
  // names; behind any other it may be another object's member and is left.
  const std::vector<String>* qualifiers = nullptr;
  // Unqualified occurrences are another scope's, except in a with
  // statement (where they are listed).
  bool skipUnqualified = false;
};

// Lines are 0-based as in the editor and columns 1-based as in the tokenizer; messages add 1 to
// the line only.
struct TOccurrence {
  int line = 0;
  int column = 0;  // 1-based
  int length = 0;
  // Of a left occurrence: what stood before its "." (a with statement's
  // occurrence has none).
  String qualifier;
  // Set only on occurrences that were left. Those to be renamed carry false even when they stood
  // behind a dot.
  bool qualified = false;
};

// Keywords arrive as identifier tokens, so they are told apart by their text, ignoring case. The
// same word inside a string or comment has another kind and does not count.
bool IsKeyword(const TQoBaseTokenizer& t, StringView word) {
  return t.TokenKind() == TTokenKind::Identifier && SameText(t.TokenView(), word);
}

bool InShadow(const TRenamePlan& plan, int line) {
  return std::any_of(plan.shadowed.begin(), plan.shadowed.end(),
                     [line](const std::pair<int, int>& r) { return line >= r.first && line <= r.second; });
}

// The whole word must lie in the range. With EndPos 10, a name of length 6 at column 5 ends at 5 +
// 6 - 1 = 10 and is in; one of length 7 ends at 11 and is out.
bool InTarget(const TTextRange& target, int line, int column, int length) {
  if (line < target.StartLine || line > target.EndLine) return false;
  if (line == target.StartLine && column < target.StartPos) return false;
  if (line == target.EndLine && column + length - 1 > target.EndPos) return false;
  return true;
}

// The occurrences of oldName that the plan renames. One that lies in the
// statement of a with statement (below its "do") goes to leftInWith when
// given; without it kRenameHiddenByWith is raised.
std::vector<TOccurrence> PlanOccurrences(const TModuleEditor& editor, const TRenamePlan& plan, const String& oldName,
                                         std::vector<TOccurrence>* leftInWith = nullptr) {
  std::vector<TOccurrence> found;
  const TStrings* text = editor.Lines();
  if (text == nullptr) return found;
  const int first = std::max(plan.scanFirst, 0);
  // A range that reaches past the text is cut to it, and one that is empty after the cut gives no
  // occurrences instead of an error.
  const int last = std::min(plan.scanLast, text->Count() - 1);
  if (first > last) return found;
  TStringList copy;
  // The tokenizer sees only this excerpt and counts its lines from 1, which is why first is added
  // back when an occurrence is recorded.
  for (int i = first; i <= last; ++i) copy.Add(text->Strings(i));
  TPascalTokenizer t(copy);
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);

  // The open blocks ("begin", "try", "case", "record", "asm", "repeat") and,
  // for each open with statement, the number of blocks open at its start.
  std::vector<bool> blocks;  // true for a record (its variant "case" opens none)
  // Each entry is the block depth at the "do" of an open with statement. Comparing it with the
  // current depth tells whether a ";" or an "end" closes that statement.
  std::vector<size_t> withs;
  // A with statement whose "do" has not come yet: its expression is read
  // in the scope around it.
  int pendingWiths = 0;
  bool afterDot = false;
  String previousIdentifier;  // the identifier just before, else empty
  String qualifier;           // of the current token, when qualified
  for (TTokenKind kind = t.NextToken(); kind != TTokenKind::End; kind = t.NextToken()) {
    // Skipped before the dot state is touched, so a comment between "." and a name does not hide
    // that the name is qualified. Both branches of a conditional directive are read as code.
    if (kind == TTokenKind::Comment || kind == TTokenKind::Directive) continue;
    const bool qualified = afterDot;
    afterDot = kind == TTokenKind::Symbol && t.TokenView() == u".";
    // Only the nearest identifier counts: in "A.B.Name" the qualifier of Name is "B". After
    // "Items[0]." or "Find(x)." it is empty, because the token before the dot was a bracket.
    if (afterDot) qualifier = previousIdentifier;
    previousIdentifier = kind == TTokenKind::Identifier ? t.TokenText() : String();
    if (kind == TTokenKind::Symbol) {
      // In "with A do begin X; end;" at depth 0 the with is stored as 0. The ";" behind X is at
      // depth 1 and closes nothing; the one behind "end" is at depth 0 and ends the statement.
      if (t.TokenView() == u";")
        while (!withs.empty() && withs.back() == blocks.size()) withs.pop_back();
      continue;
    }
    if (kind != TTokenKind::Identifier) continue;
    // Behind a dot a keyword is a member's name, so it must not open or close a block.
    if (!qualified) {
      // A variant "case" inside a record shares the record's "end". Counting it as a block would
      // leave the depth one too high for the rest of the text.
      if (IsKeyword(t, u"begin") || IsKeyword(t, u"try") || IsKeyword(t, u"asm") || IsKeyword(t, u"repeat") ||
          (IsKeyword(t, u"case") && (blocks.empty() || !blocks.back()))) {
        blocks.push_back(false);
        continue;
      }
      if (IsKeyword(t, u"record")) {
        blocks.push_back(true);
        continue;
      }
      // A with statement may end without a ";", as in "begin with A do X end": it was stored at
      // depth 1, the "end" brings the depth to 0, and 1 > 0 removes it. An "end" without an open
      // block is ignored.
      if (IsKeyword(t, u"end") || IsKeyword(t, u"until")) {
        if (!blocks.empty()) blocks.pop_back();
        while (!withs.empty() && withs.back() > blocks.size()) withs.pop_back();
        continue;
      }
      if (IsKeyword(t, u"with")) {
        ++pendingWiths;
        continue;
      }
      // A "do" of a for or while loop arrives with no with pending and is passed over. From here
      // on unqualified names may belong to the with expression's object.
      if (IsKeyword(t, u"do") && pendingWiths > 0) {
        --pendingWiths;
        withs.push_back(blocks.size());
        continue;
      }
    }
    // Matching ignores case, as Pascal does, and happens only after the keyword handling, so block
    // tracking also covers lines outside the target.
    if (!SameText(t.TokenView(), oldName)) continue;
    const int line = first + t.LineNo() - 1;
    const int column = t.TokenColumn();
    const int length = static_cast<int>(t.TokenView().size());
    if (!InTarget(plan.target, line, column, length)) continue;
    if (qualified) {
      if (plan.skipQualified) continue;
      // A qualifier outside the list is skipped without notice when the caller gave no list for
      // left occurrences, and recorded with its qualifier when it did.
      if (plan.qualifiers != nullptr &&
          std::none_of(plan.qualifiers->begin(), plan.qualifiers->end(),
                       [&qualifier](const String& name) { return SameText(name, qualifier); })) {
        if (leftInWith == nullptr) continue;
        leftInWith->push_back(TOccurrence{line, column, length, qualifier, true});
        continue;
      }
    } else {
      // Tested before the with check: in a shadowed range the bare name belongs to another
      // declaration, so a with statement there is no reason to refuse.
      if (InShadow(plan, line)) continue;
      if (!withs.empty()) {
        if (leftInWith == nullptr) throw EQoToolsException(Format(kRenameHiddenByWith, {oldName, line + 1}));
        leftInWith->push_back(TOccurrence{line, column, length, String(), false});
        continue;
      }
      // Comes after the with check, so that occurrences in a with statement are still listed when
      // all other bare names are left out.
      if (plan.skipUnqualified) continue;
    }
    found.push_back(TOccurrence{line, column, length, String(), false});
  }
  return found;
}

// Writes newName over the occurrences (one line at a time, from its right end).
void WriteOccurrences(TModuleEditor& editor, std::vector<TOccurrence> found, const String& newName) {
  // Lines from the bottom up and, within a line, columns from the right. In "A := A + 1" the A at
  // column 6 is replaced first, so the one at column 1 keeps its position when the new name is
  // longer.
  std::sort(found.begin(), found.end(), [](const TOccurrence& a, const TOccurrence& b) {
    return a.line != b.line ? a.line > b.line : a.column > b.column;
  });
  size_t i = 0;
  while (i < found.size()) {
    const int line = found[i].line;
    String text = editor.GetLine(line);
    for (; i < found.size() && found[i].line == line; ++i) {
      // Columns are 1-based and string positions 0-based. The bound below matters because replace
      // throws when it starts beyond the end of the text.
      const size_t at = static_cast<size_t>(found[i].column - 1);
      if (at <= text.size()) text.replace(at, static_cast<size_t>(found[i].length), newName);
    }
    editor.Buffer().Clear();
    editor.Buffer().Add(text);
    // One line replaces one line, so the occurrences still to be written and the line numbers of
    // the model's items stay right.
    editor.ReplaceLines(nullptr, line, false, 1);
  }
}

// Plans first (every refusal before a change), then writes. Answers the
// number of occurrences written.
int RunPlans(TModuleEditor& editor, const std::vector<TRenamePlan>& plans, const String& oldName, const String& newName,
             std::vector<TOccurrence>* leftInWith = nullptr) {
  // The comparison is exact, so a change of case only, such as "count" to "Count", is still
  // carried out.
  if (oldName == newName) return 0;
  std::vector<TOccurrence> all;
  for (const TRenamePlan& plan : plans) {
    // A refusal is raised from here, while nothing has been written for any of the plans.
    std::vector<TOccurrence> found = PlanOccurrences(editor, plan, oldName, leftInWith);
    all.insert(all.end(), found.begin(), found.end());
  }
  std::sort(all.begin(), all.end(), [](const TOccurrence& a, const TOccurrence& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  // Plans may overlap, for example a class plan and one over the whole module. A position written
  // twice would put the new name over text that was already changed. std::unique removes only
  // neighbours, so the sort has to come first.
  all.erase(
      std::unique(all.begin(), all.end(),
                  [](const TOccurrence& a, const TOccurrence& b) { return a.line == b.line && a.column == b.column; }),
      all.end());
  const int count = static_cast<int>(all.size());
  WriteOccurrences(editor, std::move(all), newName);
  return count;
}

// The parameter names of the heading's parameter list that read name: the
// identifiers before each ":" at the list's own level (after "(", ";" or a
// parameter keyword), in every branch of the directives between them.
std::vector<TOccurrence> HeadingParameterOccurrences(const TModuleEditor& editor, const TProcItem& heading,
                                                     const String& name) {
  std::vector<TOccurrence> found;
  const TStrings* text = editor.Lines();
  // A heading without a place in the text, or beyond its end, yields no occurrences; the caller
  // decides whether that is an error.
  if (text == nullptr || heading.LineNr() < 0 || heading.LineNr() >= text->Count()) return found;
  const int first = heading.LineNr();
  // At least the heading's own line is read, even when the model reports a last header line above
  // it.
  const int last = std::min(std::max(heading.GetHeaderLastLine(), first), text->Count() - 1);
  TStringList copy;
  for (int i = first; i <= last; ++i) copy.Add(text->Strings(i));
  TPascalTokenizer t(copy);
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  // In "(A, B: TFoo; const C: Integer)" names is on from "(", so A and B count; ":" turns it off
  // for TFoo, ";" turns it on for C. A type or default value that reads like the parameter is thus
  // not renamed.
  int depth = 0;
  bool names = false;
  for (TTokenKind kind = t.NextToken(); kind != TTokenKind::End; kind = t.NextToken()) {
    if (kind == TTokenKind::Comment || kind == TTokenKind::Directive) continue;
    const StringView token = t.TokenView();
    if (kind == TTokenKind::Symbol) {
      if (token == u"(" || token == u"[") {
        if (++depth == 1 && token == u"(") names = true;
      } else if (token == u")" || token == u"]") {
        // Closing the outer bracket ends the scan, so a result type and the directives behind the
        // list are never looked at.
        if (--depth <= 0) break;
      } else if (depth == 1 && token == u";") {
        names = true;
      } else if (depth == 1 && token == u":") {
        names = false;
      }
      continue;
    }
    // Deeper brackets hold no parameter names, for example the bounds of an array type or a set
    // used as a default value.
    if (depth != 1 || kind != TTokenKind::Identifier) continue;
    // The keyword itself is consumed here and never compared with the name; what follows it is a
    // parameter name even in a branch where the separating ";" was not seen.
    if (SameText(token, u"var") || SameText(token, u"const") || SameText(token, u"out") ||
        SameText(token, u"constref")) {
      names = true;
      continue;
    }
    if (names && SameText(token, name))
      found.push_back(
          TOccurrence{first + t.LineNo() - 1, t.TokenColumn(), static_cast<int>(token.size()), String(), false});
  }
  return found;
}

// Runs from column 1 to the largest position, so InTarget accepts any column on the first and last
// line.
TTextRange WholeLines(int first, int last) { return TTextRange{first, 1, last, kMaxPosition}; }

// For a declaration this is its implementation when there is one, else the item itself; the result
// is not null.
const TProcItem& Body(const TProcItem& proc) { return *proc.GetImplementationOrSelf(); }

// A negative line means the item has no place in the text and must not be used for line ranges.
bool Placed(const TCodeItem& item) { return item.LineNr() >= 0; }

// The class a member or method implementation belongs to; nullptr when none.
TClassItem* ClassOf(TCodeItem* item) {
  // A method implementation is not looked up through its own parents: the step to its declaration
  // leads into the class. The walk then starts at the item itself, so a class answers with itself.
  if (auto* impl = dynamic_cast<TProcItem*>(item); impl != nullptr && impl->DeclRef() != nullptr)
    item = impl->DeclRef();
  for (TCodeItem* walk = item; walk != nullptr; walk = walk->Parent()) {
    if (auto* classItem = dynamic_cast<TClassItem*>(walk); classItem != nullptr && IsClassLikeKind(walk->Kind()))
      return classItem;
  }
  return nullptr;
}

bool IsRoutineItem(const TCodeItem* item) { return dynamic_cast<const TProcItem*>(item) != nullptr; }

}  // namespace

// ---- planning --------------------------------------------------------------------------

namespace {

// The nested routines of proc (explored from the text) that declare name
// again: their lines belong to another scope.
void CollectShadowing(const TPascalModuleEditor& editor, const TProcItem& proc, const String& name,
                      std::vector<std::pair<int, int>>& ranges) {
  // The ranges are plain line numbers, so they stay usable after this clone and its nested items
  // are gone.
  const std::unique_ptr<TProcItem> copy = ExploredRoutine(editor, proc);
  for (int i = 0; i < copy->GetChildCount(); ++i) {
    const auto* nested = dynamic_cast<const TProcItem*>(copy->GetChild(i));
    if (nested == nullptr || !Placed(*nested)) continue;
    // A nested routine of the same name hides it as well. A range already covers everything nested
    // deeper, so the search goes further down only where the name is not declared again.
    if (SameText(nested->Name(), name) || LocalOrParameterExists(editor, *nested, name))
      ranges.emplace_back(nested->GetStartLine(), nested->GetLastLine());
    else
      CollectShadowing(editor, *nested, name, ranges);
  }
}

// The body of proc (below its header) in the routine's own scope.
TRenamePlan BodyPlan(const TPascalModuleEditor& editor, const TProcItem& body, const String& oldName) {
  TRenamePlan plan;
  // Starts below the header, because parameter names in the heading are handled by
  // RenameParameter.
  plan.scanFirst = body.GetHeaderLastLine() + 1;
  plan.scanLast = body.GetLastLine();
  plan.target = WholeLines(plan.scanFirst, plan.scanLast);
  // A local or parameter cannot stand behind a dot, so "X.Name" is some other object's member and
  // stays.
  plan.skipQualified = true;
  CollectShadowing(editor, body, oldName, plan.shadowed);
  return plan;
}

// A method implementation in the scope of its class: from its header (or
// codeFirst) to its end; where a parameter or a local declares the name
// again, only qualified occurrences (Self.Name) are the member's.
TRenamePlan MethodPlan(const TPascalModuleEditor& editor, const TProcItem& impl, int codeFirst, const String& oldName) {
  TRenamePlan plan;
  plan.scanFirst = codeFirst;
  plan.scanLast = impl.GetLastLine();
  plan.target = WholeLines(plan.scanFirst, plan.scanLast);
  // When the method itself declares the name, its whole range is shadowed and bare uses mean that
  // local, while "Self.Name" is still renamed. Otherwise only the nested routines that declare it
  // are left out.
  if (LocalOrParameterExists(editor, impl, oldName))
    plan.shadowed.emplace_back(plan.scanFirst, plan.scanLast);
  else
    CollectShadowing(editor, impl, oldName, plan.shadowed);
  return plan;
}

// The class's declaration and its method implementations.
std::vector<TRenamePlan> ClassPlans(const TPascalModuleEditor& editor, TClassItem& classItem, const String& oldName,
                                    TCodeItem::TCodeItemList& implementations) {
  std::vector<TRenamePlan> plans;
  TRenamePlan classPlan;
  classPlan.scanFirst = classItem.LineNr();
  // The class's declaration is one plan, and each method implementation adds its own below, since
  // each has different shadowed lines.
  classPlan.scanLast = classItem.GetLastLine();
  classPlan.target = WholeLines(classPlan.scanFirst, classPlan.scanLast);
  // A method whose parameter declares the name again keeps it.
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    const auto* method = dynamic_cast<const TProcItem*>(classItem.GetChild(i));
    if (method == nullptr || !Placed(*method)) continue;
    bool declares = true;  // a list that does not parse is left as it is
    try {
      // GetParamList raises EParamListError for a list it cannot read; declares then keeps its
      // initial true, and the method's declaration counts as shadowed.
      declares = method->GetParamList()->Contains(oldName);
    } catch (const EParamListError&) {
    }
    if (declares) classPlan.shadowed.emplace_back(method->LineNr(), method->GetLastLine());
  }
  plans.push_back(classPlan);
  classItem.CollectMethodImplementations(implementations);
  // Also trims the caller's list, which is later used for the prologs: what is left there is not
  // null and has a place in the text.
  std::erase_if(implementations, [](const TCodeItem* impl) { return impl == nullptr || !Placed(*impl); });
  for (TCodeItem* implItem : implementations) {
    if (const auto* impl = dynamic_cast<const TProcItem*>(implItem))
      plans.push_back(MethodPlan(editor, *impl, impl->LineNr(), oldName));
  }
  return plans;
}

}  // namespace

// ---- the textual primitives ------------------------------------------------------------

void RenameInBody(TPascalModuleEditor& editor, TProcItem& proc, const String& oldName, bool, const String& newName) {
  // Either item of a pair may be passed in. A badly formatted or unplaced body is passed over
  // without an error, so callers that need a refusal check for it first.
  const TProcItem& body = Body(proc);
  if (body.GetBadFormat() || !Placed(body)) return;
  TEditTransaction transaction(editor);
  RunPlans(editor, {BodyPlan(editor, body, oldName)}, oldName, newName);
}

void RenameInProlog(TPascalModuleEditor& editor, TProcItem& proc, const String& oldName, bool plainText,
                    const String& newName) {
  TEditTransaction transaction(editor);
  // The prolog runs from its first line to the line just above the heading.
  if (proc.HasProlog() && Placed(proc))
    ReplaceIdentifierInLines(editor, proc.PrologLine(), proc.LineNr() - 1, plainText, newName, oldName);
  TProcItem* impl = proc.ImplRef();
  // A routine without a separate declaration can be its own implementation; the comparison keeps
  // its prolog from being processed twice.
  if (impl != nullptr && impl != &proc && impl->HasProlog() && Placed(*impl))
    ReplaceIdentifierInLines(editor, impl->PrologLine(), impl->LineNr() - 1, plainText, newName, oldName);
}

void RenameInPrologIfEnabled(TPascalModuleEditor& editor, TProcItem& proc, const String& oldName,
                             const String& newName) {
  // Without replace options the prolog is left alone, the same as when the option is off.
  const TIntelliReplaceOptions* options = editor.Options().IntelliReplaceOptions();
  if (options != nullptr && options->IncludeProlog())
    RenameInProlog(editor, proc, oldName, options->PlainText(), newName);
}

void RenameInMethodImplementations(TPascalModuleEditor& editor, TClassItem& classItem, const String& oldName,
                                   bool plainText, bool includeProlog, const String& newName) {
  // Groups the code and the prolog edits, so that they count as one change to the editor.
  TEditTransaction transaction(editor);
  TCodeItem::TCodeItemList list;
  classItem.CollectMethodImplementations(list);
  std::erase_if(list, [](const TCodeItem* item) { return item == nullptr || !Placed(*item); });
  // Sorted from the bottom up for the prolog pass; the order of the plans does not matter, since
  // RunPlans sorts the occurrences itself.
  std::sort(list.begin(), list.end(), [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() > b->LineNr(); });
  std::vector<TRenamePlan> plans;
  for (TCodeItem* item : list) {
    if (const auto* impl = dynamic_cast<const TProcItem*>(item))
      plans.push_back(MethodPlan(editor, *impl, impl->LineNr(), oldName));
  }
  RunPlans(editor, plans, oldName, newName);
  if (!includeProlog) return;
  for (TCodeItem* item : list) {
    if (item->HasProlog())
      ReplaceIdentifierInLines(editor, item->PrologLine(), item->LineNr() - 1, plainText, newName, oldName);
  }
}

void RenameParameter(TPascalModuleEditor& editor, TProcItem& proc, int index, bool plainText, bool includeProlog,
                     const String& newName, const String& oldName) {
  // Encloses the transactions that RenameInProlog and RenameInBody open themselves, so the whole
  // rename is one edit.
  TEditTransaction transaction(editor);
  const std::unique_ptr<TParamList> params = proc.GetParamList();
  // An index outside the list ends the call without a change and without an error.
  if (index < 0 || index >= params->Count()) return;
  // Called on either item of a pair, both headers take the new name.
  TProcItem& decl = *proc.GetDeclarationOrSelf();
  // Null when there is no implementation or when the item is its own, so the same heading is not
  // searched and written twice.
  TProcItem* impl = decl.ImplRef() != &decl ? decl.ImplRef() : nullptr;
  // Everything is planned before the first change: the body, and the name
  // in each heading's parameter list, renamed where it stands so that the
  // directives and comments of the heading stay (every branch of a
  // conditional list declares the parameter).
  const TProcItem& body = Body(proc);
  // The result is dropped; the call is made for its exception. A use hidden by a with statement is
  // refused here, before the items or the text have changed, and RenameInBody finds the
  // occurrences again later.
  if (Placed(body) && !body.GetBadFormat()) PlanOccurrences(editor, BodyPlan(editor, body, oldName), oldName);
  std::vector<TOccurrence> headings;
  for (const TProcItem* heading : {static_cast<const TProcItem*>(&decl), static_cast<const TProcItem*>(impl)}) {
    if (heading == nullptr || !Placed(*heading)) continue;
    std::vector<TOccurrence> found = HeadingParameterOccurrences(editor, *heading, oldName);
    // A heading that does not show the name would end up disagreeing with the body, so the rename
    // is refused while nothing has changed yet.
    if (found.empty()) throw EQoToolsException(Format(kParameterNotInHeading, {oldName, heading->LineNr() + 1}));
    headings.insert(headings.end(), found.begin(), found.end());
  }
  // The items get the new list as well, so that the model agrees with the headings written below.
  params->GetParam(index)->SetName(newName);
  const String text = params->GetText();
  decl.SetParameters(text);
  if (impl != nullptr) impl->SetParameters(text);
  if (includeProlog) RenameInProlog(editor, decl, oldName, plainText, newName);
  RenameInBody(editor, decl, oldName, plainText, newName);
  // The positions were taken before the prolog and body were edited and still hold: those edits
  // lie above and below the heading lines and add or remove no line.
  WriteOccurrences(editor, std::move(headings), newName);
}

// ---- the commands ----------------------------------------------------------------------

void RenameInScope(TPascalModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  TEditorInterface* view = editor.EditorInterface();
  if (view == nullptr) throw EInvalidOperation(kEditorWithoutCaret);
  TCodeItem* item = EntityAtCursor(editor, true);
  TModuleItem* module = editor.GetModuleItem();
  TSourceLanguage* language = module != nullptr ? module->GetLanguage() : nullptr;
  const std::shared_ptr<TIdentifierValidator> validator =
      module != nullptr ? module->GetIdentifierValidator() : std::shared_ptr<TIdentifierValidator>();
  // Reserved words are let through the identifier checks below, so a rename can also start from
  // one.
  auto reserved = [language](const String& word) { return language != nullptr && language->IsReservedWord(word); };
  String name;
  TRect selection;
  // From a selection only the first word is taken, and a word that is no valid identifier leaves
  // the name empty for the user to fill in, where the branch without a selection passes the word
  // to the validator check.
  if (view->GetSelection(selection)) {
    String text;
    view->GetSelectedTextOrWord(text);
    int pos = 1;
    String word;
    if (WordAtPos(Trim(text), pos, word)) name = word;
    if (!reserved(name) && (validator == nullptr || !validator->IsValidIdentifier(name))) name.clear();
  } else {
    view->GetSelectedTextOrWord(name);
    name = Trim(name);
    if (!reserved(name) && validator != nullptr) CheckIdentifierForKind(*validator, ckVar, name);
  }
  if (item != nullptr) {
    const TCodeItemKind kind = item->Kind();
    // These items have no body to rename in, so the item that contains them takes their place.
    if (kind == ckQoTag || kind == ckField || kind == ckProperty || kind == ckEvent || kind == ckResClause)
      item = item->Parent();
  }
  RenameLocalIdentifier(editor, item, name);
}

void RenameLocalIdentifier(TPascalModuleEditor& editor, TCodeItem* item, const String& name) {
  TEditTransaction transaction(editor);
  TModuleItem* module = editor.GetModuleItem();
  // Item and name are both given twice where the dialog may change one: FormerName is what is
  // searched for, NewName what is written.
  TQorRenameLocalData data;
  data.Item = item != nullptr ? item : module;
  data.FormerName = name;
  data.NewName = name;
  // The scopes: the routine and the routines around it, the class, the module.
  for (TCodeItem* walk = item; walk != nullptr && walk != module; walk = walk->Parent()) {
    if (IsRoutineItem(walk) || IsClassLikeKind(walk->Kind())) data.Scopes.push_back(walk);
  }
  // The parents of a method implementation need not include its class, which ClassOf finds through
  // the declaration. The search in the list keeps a class met on the way up from being offered
  // twice.
  if (TClassItem* owner = ClassOf(item);
      owner != nullptr && std::find(data.Scopes.begin(), data.Scopes.end(), owner) == data.Scopes.end())
    data.Scopes.push_back(owner);
  // Added last, so the scopes run from the innermost to the widest.
  if (module != nullptr) data.Scopes.push_back(module);
  data.ScopeItem = item != nullptr ? DefaultRenameScopeItem(editor, item) : module;
  if (const TIntelliReplaceOptions* options = editor.Options().IntelliReplaceOptions()) {
    data.PlainText = options->PlainText();
    data.IncludeProlog = options->IncludeProlog();
  }

  // A selection of more than one identifier alone offers its own scope.
  TRect selection;
  if (editor.EditorInterface() != nullptr && editor.EditorInterface()->GetSelection(selection)) {
    String text;
    editor.EditorInterface()->GetSelectedTextOrWord(text);
    TPascalTokenizer t(text);
    t.SetNumberMode(true);
    t.SetTolerateInvalid(true);
    const TTokenKind firstKind = t.NextToken();
    // A first token of one of these kinds is no plain name, so such a selection always counts as a
    // range.
    bool scope = firstKind == TTokenKind::Comment || firstKind == TTokenKind::Directive ||
                 firstKind == TTokenKind::Literal || firstKind == TTokenKind::Invalid;
    // A second token is what makes the difference: "Count" alone offers no selection scope, "Count
    // + 1" does.
    if ((firstKind == TTokenKind::Identifier || firstKind == TTokenKind::Number) && t.NextToken() != TTokenKind::End)
      scope = true;
    if (scope) {
      data.HasSelectionScope = true;
      data.SelectionRange = selection;
      CollectIdentifiers(editor, selection, data.SelectionIdentifiers);
    }
  }

  if (!ExecuteRenameLocalDialog(data)) return;
  const String newName = Trim(data.NewName);
  const String& former = data.FormerName;
  // Compared exactly after trimming, so correcting only the case of a name goes ahead.
  if (newName.empty() || newName == former) return;
  TCodeItem* scope = data.ScopeItem;

  if (data.SelectionScopeChosen && data.HasSelectionScope) {
    const TRect& r = data.SelectionRange;
    TRenamePlan plan;
    // The selection counts columns from 0 with an exclusive right end. Characters 5 to 10 have
    // Left 4 and Right 10, which gives StartPos 5 and an inclusive EndPos 10.
    plan.target = TTextRange{r.Top, r.Left + 1, r.Bottom, r.Right};
    plan.scanFirst = r.Top;
    plan.scanLast = r.Bottom;
    // With statements that start above the selection are found from the
    // start of the routine's body.
    int line = 0;
    int column = 0;
    TProcItem* proc = nullptr;
    if (editor.GetProcAtCursor(line, column, proc) && proc != nullptr)
      plan.scanFirst = std::min(plan.scanFirst, proc->GetHeaderLastLine() + 1);
    // No list for left occurrences is passed, here and in the other branches of this command, so a
    // use inside a with statement refuses the rename.
    RunPlans(editor, {plan}, former, newName);
    return;
  }
  if (auto* routine = dynamic_cast<TProcItem*>(scope)) {
    const std::unique_ptr<TParamList> params = routine->GetParamList();
    // Checked before the general routine branch, because a parameter also has to change in both
    // headings, which the body plan never reaches.
    const int index = params->Find(former);
    if (index >= 0) {
      if (routine->GetBadFormat() || Body(*routine).GetBadFormat()) throw EQoToolsException(kBadFormattedMethod);
      RenameParameter(editor, *routine, index, data.PlainText, data.IncludeProlog, newName, former);
      return;
    }
  }
  // The module plan has no shadowed ranges and keeps qualified names, so every matching identifier
  // in the text is renamed, whatever it refers to.
  if (scope != nullptr && scope == module) {
    TRenamePlan plan;
    plan.scanLast = editor.Lines()->Count() - 1;
    plan.target = WholeLines(0, plan.scanLast);
    RunPlans(editor, {plan}, former, newName);
    return;
  }
  if (auto* classItem = dynamic_cast<TClassItem*>(scope); classItem != nullptr && IsClassLikeKind(scope->Kind())) {
    if (!Placed(*classItem)) throw EQoToolsException(Format(kBadFormattedItem, {classItem->Name()}));
    TCodeItem::TCodeItemList list;
    const std::vector<TRenamePlan> plans = ClassPlans(editor, *classItem, former, list);
    // The plans cover the declaration and all placed implementations together, so a refusal in the
    // last method still leaves the class untouched.
    RunPlans(editor, plans, former, newName);
    if (data.IncludeProlog) {
      if (classItem->HasProlog())
        ReplaceIdentifierInLines(editor, classItem->PrologLine(), classItem->LineNr() - 1, data.PlainText, newName,
                                 former);
      for (TCodeItem* implItem : list) {
        if (implItem->HasProlog())
          ReplaceIdentifierInLines(editor, implItem->PrologLine(), implItem->LineNr() - 1, data.PlainText, newName,
                                   former);
      }
    }
    return;
  }
  auto* routineItem = dynamic_cast<TProcItem*>(item);
  auto* scopeRoutine = dynamic_cast<TProcItem*>(scope);
  if (routineItem != nullptr && scopeRoutine != nullptr) {
    if (routineItem->GetBadFormat() || Body(*routineItem).GetBadFormat()) throw EQoToolsException(kBadFormattedMethod);
    // The scope may be given as declaration or as implementation; both mean the routine at the
    // caret.
    if (scopeRoutine == routineItem || scopeRoutine == routineItem->GetDeclarationOrSelf()) {
      if (data.IncludeProlog) RenameInProlog(editor, *routineItem, former, data.PlainText, newName);
      RenameInBody(editor, *routineItem, former, data.PlainText, newName);
      return;
    }
    const TProcItem& outer = Body(*scopeRoutine);
    const TProcItem& inner = Body(*routineItem);
    // The chosen routine must enclose the one at the caret by line range. Its whole body is then
    // renamed, except in nested routines that declare the name again.
    if (Placed(outer) && Placed(inner) && inner.GetStartLine() >= outer.GetStartLine() &&
        inner.GetLastLine() <= outer.GetLastLine()) {
      if (data.IncludeProlog) RenameInProlog(editor, *routineItem, former, data.PlainText, newName);
      RenameInBody(editor, *scopeRoutine, former, data.PlainText, newName);
      return;
    }
  }
  // A scope the rename cannot be carried out in is reported, never dropped.
  throw EQoToolsException(Format(kRenameScopeUndecided, {former}));
}

void OfferRenameReferences(TPascalModuleEditor& editor, TCodeItem& item, const String& oldName, const String& newName) {
  // The scope setting also serves as the switch for this offer: mrsNone means that the user is
  // never asked.
  if (oldName == newName || editor.MemberRenameScope() == mrsNone) return;
  // A designer's default name (Button12) is not offered.
  size_t digits = oldName.size();
  while (digits > 0 && oldName[digits - 1] >= u'0' && oldName[digits - 1] <= u'9') --digits;
  // "Button12" has length 8 and the loop stops at 6, so it is passed over; "Caption" keeps its
  // full length and goes on.
  if (digits < oldName.size()) return;
  // Without this test the dialog would ask about a name that the module does not contain.
  if (!ContainsIdentifier(editor, oldName)) return;
  TRenameScopeData data(item.Kind(), editor.MemberRenameScope(), item.GetBaseClass(), newName, oldName);
  if (const TIntelliReplaceOptions* options = editor.Options().IntelliReplaceOptions())
    data.PlainText = options->PlainText();
  data.IncludeProlog = false;
  // Without its dialog the offer is not taken as accepted: the default
  // editor would answer OK for a rename the user never saw.
  if (RunRenameScopeDialog(data) != TScopeDialogOutcome::Ok) return;
  // From here on the name comes from data.NewName, which the dialog may have changed; the
  // parameter newName is only its starting value.
  TEditTransaction transaction(editor);
  switch (data.RenameScope) {
    case mrsNone: return;
    case mrsModule: {
      // Every line of the module, the last one too.
      TRenamePlan plan;
      plan.scanLast = editor.Lines()->Count() - 1;
      plan.target = WholeLines(0, plan.scanLast);
      RunPlans(editor, {plan}, oldName, data.NewName);
      return;
    }
    case mrsClass: {
      TClassItem* classItem = ClassOf(&item);
      // The class scope was asked for explicitly, so a missing or unplaced class is reported
      // instead of falling back to another scope.
      if (classItem == nullptr || !Placed(*classItem))
        throw EQoToolsException(Format(kNoClassRenameScope, {item.Name(), oldName}));
      TCodeItem::TCodeItemList list;
      const std::vector<TRenamePlan> plans = ClassPlans(editor, *classItem, oldName, list);
      RunPlans(editor, plans, oldName, data.NewName);
      return;
    }
  }
}

// ---- the references of an entity rename -----------------------------------------------

namespace {

// The left references into the message view; answers how many.
int ReportLeftInWith(TPascalModuleEditor& editor, const std::vector<TOccurrence>& left, const String& oldName,
                     const String& newName) {
  // With nothing left the message view is not brought up.
  if (left.empty()) return 0;
  const TModuleItem* module = editor.GetModuleItem();
  const String fileName = module != nullptr ? module->FileName() : String();
  for (const TOccurrence& at : left) {
    // Qualified references name the qualifier in the message, since that is what the user has to
    // check; the others point to the with statement.
    const String text = at.qualified ? Format(kRenameLeftQualified, {at.line + 1, at.qualifier, oldName, newName})
                                     : Format(kRenameLeftInWith, {at.line + 1, oldName, newName});
    MessageServer().AddMessage(fileName, text, at.line + 1, at.column);
  }
  MessageServer().ShowMessages();
  return static_cast<int>(left.size());
}

int RunReported(TPascalModuleEditor& editor, const std::vector<TRenamePlan>& plans, const String& oldName,
                const String& newName, int* leftInWith) {
  if (oldName.empty() || oldName == newName) return 0;
  std::vector<TOccurrence> left;
  TEditTransaction transaction(editor);
  // Passing the list is what turns the refusal inside PlanOccurrences into a report: the sure
  // occurrences are written and the doubtful ones collected.
  const int renamed = RunPlans(editor, plans, oldName, newName, &left);
  // Plans over the same lines list an occurrence once.
  std::sort(left.begin(), left.end(), [](const TOccurrence& a, const TOccurrence& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  left.erase(
      std::unique(left.begin(), left.end(),
                  [](const TOccurrence& a, const TOccurrence& b) { return a.line == b.line && a.column == b.column; }),
      left.end());
  const int count = ReportLeftInWith(editor, left, oldName, newName);
  // Added to, not assigned, so one counter can run over several calls; the caller has to set it to
  // zero before the first.
  if (leftInWith != nullptr) *leftInWith += count;
  return renamed;
}

}  // namespace

int RenameInModuleCode(TPascalModuleEditor& editor, const String& oldName, const String& newName,
                       const std::vector<String>* qualifiers, int* leftInWith) {
  // A module without lines gives a last line of -1, which the range version answers with 0.
  return RenameInLinesCode(editor, 0, editor.TextLineCount() - 1, oldName, newName, qualifiers, leftInWith);
}

int RenameInLinesCode(TPascalModuleEditor& editor, int first, int last, const String& oldName, const String& newName,
                      const std::vector<String>* qualifiers, int* leftInWith) {
  if (last < first) return 0;
  TRenamePlan plan;
  plan.scanFirst = first;
  plan.scanLast = last;
  plan.target = WholeLines(first, last);
  // A null list means that every qualified occurrence is renamed, whatever stands before its dot.
  plan.qualifiers = qualifiers;
  return RunReported(editor, {plan}, oldName, newName, leftInWith);
}

int RenameInClassCode(TPascalModuleEditor& editor, TClassItem& classItem, const String& oldName, bool plainText,
                      bool includeProlog, const String& newName, const std::vector<String>* qualifiers,
                      int* leftInWith) {
  // An unplaced class is answered with 0 and not with an exception, unlike in the interactive
  // commands.
  if (!Placed(classItem) || oldName.empty() || oldName == newName) return 0;
  TEditTransaction transaction(editor);
  TCodeItem::TCodeItemList list;
  std::vector<TRenamePlan> plans = ClassPlans(editor, classItem, oldName, list);
  // The plans keep only a pointer, so the caller's list has to live until the plans have run.
  for (TRenamePlan& plan : plans) plan.qualifiers = qualifiers;
  const int renamed = RunReported(editor, plans, oldName, newName, leftInWith);
  if (includeProlog) {
    // The lines above the class and above each implementation are read
    // after the code was written: the rename changed no line count.
    if (classItem.HasProlog())
      ReplaceIdentifierInLines(editor, classItem.PrologLine(), classItem.LineNr() - 1, plainText, newName, oldName);
    for (TCodeItem* implItem : list) {
      if (implItem->HasProlog())
        ReplaceIdentifierInLines(editor, implItem->PrologLine(), implItem->LineNr() - 1, plainText, newName, oldName);
    }
  }
  return renamed;
}

int RenameInClassFamilyCode(TPascalModuleEditor& editor, const std::vector<TClassItem*>& classes, const String& oldName,
                            bool plainText, bool includeProlog, const String& newName,
                            const std::vector<String>* qualifiers, int* leftInWith) {
  if (oldName.empty() || oldName == newName) return 0;
  TEditTransaction transaction(editor);
  std::vector<TRenamePlan> plans;
  std::vector<TCodeItem*> prologItems;
  // All classes are planned before anything is written, so their line ranges come from one and the
  // same state of the text.
  for (TClassItem* classItem : classes) {
    if (classItem == nullptr || !Placed(*classItem)) continue;
    TCodeItem::TCodeItemList list;
    for (TRenamePlan& plan : ClassPlans(editor, *classItem, oldName, list)) {
      plan.qualifiers = qualifiers;
      plans.push_back(std::move(plan));
    }
    // The class and its implementations are remembered together, because the prolog pass treats
    // them alike.
    prologItems.push_back(classItem);
    prologItems.insert(prologItems.end(), list.begin(), list.end());
  }
  // Elsewhere only what a qualifier or a with statement ties to the name.
  TRenamePlan outside;
  outside.scanLast = editor.TextLineCount() - 1;
  outside.target = WholeLines(0, outside.scanLast);
  outside.qualifiers = qualifiers;
  // This plan covers the class lines again, and RunPlans removes the doubles. In a free routine a
  // bare "Name" stays, "Foo.Name" is renamed when Foo is in the list, and a bare "Name" inside a
  // with statement is reported.
  outside.skipUnqualified = true;
  plans.push_back(outside);
  const int renamed = RunReported(editor, plans, oldName, newName, leftInWith);
  if (includeProlog) {
    for (TCodeItem* item : prologItems) {
      if (item->HasProlog())
        ReplaceIdentifierInLines(editor, item->PrologLine(), item->LineNr() - 1, plainText, newName, oldName);
    }
  }
  return renamed;
}

TScopeDialogOutcome RunRenameScopeDialog(TRenameScopeData& data) {
  // An installed hook replaces the dialog altogether, and its answer is taken before any editor is
  // looked up.
  if (const auto& hook = ModuleEditorHooks().EditRenameScope) {
    return hook(data) ? TScopeDialogOutcome::Ok : TScopeDialogOutcome::Cancelled;
  }
  int index = -1;
  const TEditorFactory* factory = TEditorFactory::Instance();
  // The editor is looked up before Edit is called, so that a dialog which is not registered can be
  // told apart from one that the user cancelled.
  if (factory == nullptr || factory->FindEditorClass(data.EditorId(), index) == nullptr) {
    AskUser(Format(kRenameOfferUnavailable, {data.FormerName}), TMsgDlgType::mtInformation,
            TMsgDlgButtons{TMsgDlgBtn::mbOK});
    // Callers that go on only with Ok treat this like a cancel; the user has already been told why
    // no dialog appeared.
    return TScopeDialogOutcome::NotAvailable;
  }
  return data.Edit() ? TScopeDialogOutcome::Ok : TScopeDialogOutcome::Cancelled;
}

}  // namespace qor

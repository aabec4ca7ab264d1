/*
 * Implements two Pascal editor tools: a navigator that jumps between related code, and a
 * refactoring that puts a selected expression into a new local variable. The navigator finds the
 * item at the caret, tries a cycle of related members and otherwise toggles between declaration
 * and implementation; it moves the view and edits nothing. The refactoring reads the routine as
 * tokens, asks the user to confirm, and only then edits, in an order that keeps the measured
 * positions valid. Model and view lines count from 0, tokenizer lines from 1, hence the many
 * adjustments by one.
 */
#include "editing/pascal/editor/PascalEditorTools.h"

#include <algorithm>
#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/pascal/editor/PascalParamDetection.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;

String Spaces(int count) { return String(static_cast<size_t>(std::max(count, 0)), u' '); }

// Keywords are compared here as identifiers, without regard to case, as Pascal requires.
bool IsWord(const TQoBaseTokenizer& t, StringView word) {
  return t.TokenKind() == TTokenKind::Identifier && SameText(t.TokenView(), word);
}

// A tokenizer over lines that reads statements: comments and directives
// skipped, numbers read as numbers, invalid tokens passed over.
std::unique_ptr<TPascalTokenizer> StatementTokenizer(const TStrings& lines) {
  auto t = std::make_unique<TPascalTokenizer>(lines);
  t->SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  t->SetNumberMode(true);
  t->SetTolerateInvalid(true);
  return t;
}

// The lines of the open transaction, else the synchronizer's.
const TStrings* EditorLines(const TModuleEditor& editor) {
  if (editor.Lines() != nullptr) return editor.Lines();
  return editor.Synchronizer() != nullptr ? editor.Synchronizer()->Lines() : nullptr;
}

// Gives text order; the start position separates items that share a line.
bool ByPosition(const TCodeItem* a, const TCodeItem* b) {
  if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr();
  return a->ItemStartPos() < b->ItemStartPos();
}

// Sorted by position, unplaced and repeated entries dropped.
void Normalize(std::vector<TCodeItem*>& items) {
  std::erase_if(items, [](const TCodeItem* item) { return item == nullptr || item->LineNr() < 0; });
  std::stable_sort(items.begin(), items.end(), ByPosition);
  // std::unique drops only neighbouring repeats, so the sort has to come first. Repeats do occur,
  // as when one method both reads and writes a property.
  items.erase(std::unique(items.begin(), items.end()), items.end());
}

// The entry after current (wrapping); nullptr when there are fewer than two
// or current is not among them.
TCodeItem* NextInCycle(const std::vector<TCodeItem*>& items, const TCodeItem* current) {
  if (items.size() < 2) return nullptr;
  const auto it = std::find(items.begin(), items.end(), current);
  if (it == items.end()) return nullptr;
  return std::next(it) == items.end() ? items.front() : *std::next(it);
}

// A routine without an implementation becomes null, which Normalize later drops; an item that is
// no routine, or null, is returned as it is.
TCodeItem* ImplementationOf(TCodeItem* item) {
  auto* proc = dynamic_cast<TProcItem*>(item);
  return proc != nullptr ? proc->ImplRef() : item;
}

// The class member a property accessor text names, of the kinds given.
TCodeItem* AccessorMember(const TCodeItem& owner, const String& spec, TCodeItems kinds) {
  // The trimmed specifier is looked up whole; an empty one means the property has no such
  // accessor.
  const String name = Trim(spec);
  return name.empty() ? nullptr : owner.FindChild(name, kinds);
}

// The property whose accessor is member: its link, else a property of the
// class that reads or writes it by name.
TPropertyItem* LinkedProperty(const TMemberItem& member) {
  if (member.PropRef() != nullptr) return member.PropRef();
  const TCodeItem* owner = member.Parent();
  if (owner == nullptr) return nullptr;
  for (int i = 0; i < owner->GetChildCount(); ++i) {
    auto* property = dynamic_cast<TPropertyItem*>(owner->GetChild(i));
    if (property != nullptr &&
        (SameText(Trim(property->ReadSpec()), member.Name()) || SameText(Trim(property->WriteSpec()), member.Name())))
      return property;
  }
  return nullptr;
}

}  // namespace

// ---- the tool bases -----------------------------------------------------------------

TPascalModuleEditor& TPascalEditorWizard::PascalEditor() const {
  auto* editor = dynamic_cast<TPascalModuleEditor*>(&Editor());
  // The pointer cast lets a wrong editor type raise the library's EInvalidCast instead of
  // std::bad_cast.
  if (editor == nullptr) throw EInvalidCast(u"Invalid class typecast");
  return *editor;
}

void TPascalEditorWizard::DeclareLocalVariable(TProcItem& proc, const String& name, const String& typeName) {
  // The qualifier is needed: unqualified, the name would find this method itself and hide the free
  // function.
  qor::DeclareLocalVariable(PascalEditor(), proc, name, typeName);
}

// ---- the navigator ---------------------------------------------------------------------

void TPascalNavigator::GotoLine(int topLine, int line, int column) {
  // An unplaced target (a stub) is no target.
  if (EditorInterface() != nullptr && line >= 0) EditorInterface()->GotoPosAndTop(topLine, line, column);
}

void TPascalNavigator::GotoItemLine(const TCodeItem& item) { GotoLine(item.GetStartLine(), item.LineNr(), 0); }

// Puts the caret on the routine's name by reading tokens from the item's start. Anything that does
// not read as a routine heading falls back to the start of the item's line.
void TPascalNavigator::GotoDeclaration(const TCodeItem& item) {
  const TStrings* lines = EditorLines(Editor());
  if (lines != nullptr && item.LineNr() >= 0) {
    std::unique_ptr<TPascalTokenizer> t = StatementTokenizer(*lines);
    try {
      t->GotoLine(item.LineNr() + 1, std::max(item.ItemStartPos(), 1), false);
      t->NextToken();
      // Steps over the prefix of a class method, so "class function Make" still ends on Make.
      if (IsWord(*t, u"class")) t->NextToken();
      const bool routineWord = IsWord(*t, u"procedure") || IsWord(*t, u"function") || IsWord(*t, u"constructor") ||
                               IsWord(*t, u"destructor") || IsWord(*t, u"operator");
      // The condition itself advances the tokenizer onto the name, whose position the next line
      // uses.
      if (routineWord && t->NextToken() == TTokenKind::Identifier) {
        GotoLine(item.GetStartLine(), t->LineNo() - 1, t->TokenColumn() - 1);
        return;
      }
    } catch (const ENoMoreTokens&) {
      // the line is gone: the item's line below
    }
  }
  GotoItemLine(item);
}

void TPascalNavigator::GotoImplementation(const TCodeItem& item) {
  int bodyStart = item.LineNr();
  if (const auto* proc = dynamic_cast<const TProcItem*>(&item)) bodyStart = proc->GetBodyStartLine();
  const int line = std::max(item.LineNr(), std::min(bodyStart + 1, item.GetLastLine() - 1));
  GotoLine(item.GetStartLine(), line, 0);
}

void TPascalNavigator::Visit(const TCodeItem& item) {
  if (item.Kind() == ckMethod)
    GotoDeclaration(item);
  else if (item.Kind() == ckMethodImpl || item.Kind() == ckProcedure)
    GotoImplementation(item);
  else
    GotoItemLine(item);
}

// Moves from the item at the caret. For methods, the direction that leads to the other half is
// left to Toggle, while the opposite one cycles among related members: up among declarations, down
// among implementations.
void TPascalNavigator::Navigate(bool down) {
  TEditorInterface* view = EditorInterface();
  int line = 0;
  int column = 0;
  if (view == nullptr || !view->GetCursorPos(line, column)) return;
  // Pending text changes go into the model first, since the item is looked up by the caret's line
  // and column.
  if (Synchronizer() != nullptr) Synchronizer()->Flush();
  TEditTransaction transaction(Editor(), true);
  Editor().EditResult().Clear();
  // Declared after the transaction and so run before it closes: the edit result is empty by then,
  // and the position set through the view stands.
  ScopeExit clear([this] { Editor().EditResult().Clear(); });
  caretLine_ = line;
  item_ = FindChildAt(ModuleItem(), line, column);
  if (item_ == nullptr) return;

  switch (item_->Kind()) {
    case ckModuleSection: {
      std::vector<TCodeItem*> sections;
      for (int i = 0; i < ModuleItem()->GetChildCount(); ++i) {
        if (ModuleItem()->GetChild(i)->Kind() == ckModuleSection) sections.push_back(ModuleItem()->GetChild(i));
      }
      Normalize(sections);
      const auto it = std::find(sections.begin(), sections.end(), item_);
      if (it == sections.end() || sections.size() < 2) return;
      const size_t at = static_cast<size_t>(it - sections.begin());
      // Wraps in both directions. The size is added before subtracting because the index is
      // unsigned: with 3 sections, going up from 0 gives (0 + 3 - 1) % 3 = 2.
      const size_t target = down ? (at + 1) % sections.size() : (at + sections.size() - 1) % sections.size();
      GotoItemLine(*sections[target]);
      return;
    }
    case ckUses: {
      const bool inInterface = kInterfaceSectionVisibilities.Contains(item_->Visibility());
      // Jumps to the clause of the other section, whichever direction was asked for.
      if (TUsesClause* other = PascalEditor().FindUsesClause(!inInterface); other != nullptr && other != item_)
        GotoItemLine(*other);
      return;
    }
    case ckMethod:
      // When no related member is found, the break leads to Toggle, so going up from a lone method
      // still reaches its implementation.
      if (!down && RelatedMembersCycle(static_cast<TProcItem&>(*item_), false)) return;
      break;
    case ckMethodImpl: {
      if (!down) break;
      TProcItem* decl = static_cast<TProcItem*>(item_)->DeclRef();
      // An implementation without declaration (or with the stub of a
      // missing one) does nothing.
      if (decl == nullptr || decl->LineNr() < 0) return;
      if (RelatedMembersCycle(*decl, true)) return;
      break;
    }
    case ckProperty:
    case ckEvent:
      if (item_->Parent() != nullptr && IsClassLikeKind(item_->Parent()->Kind())) {
        // Down visits the accessors' implementations, up their declarations. The result is ignored
        // because Toggle has nothing to offer a property.
        PropertyLinksCycle(static_cast<TPropertyItem&>(*item_), item_, down);
        return;
      }
      break;
    default: break;
  }
  Toggle(item_);
}

// Cycles through the first group the method belongs to: constructors, destructors and form
// handlers, then the accessors of its property, then its overloads. Returns false when that group
// offers no other place to go, so that the caller can toggle instead.
bool TPascalNavigator::RelatedMembersCycle(TProcItem& method, bool implementations) {
  TCodeItem* owner = method.Parent();
  if (owner == nullptr) return false;
  TCodeItem* current = implementations ? method.ImplRef() : &method;
  if (current == nullptr) return false;
  auto cycle = [&](std::vector<TCodeItem*> candidates) {
    // Groups are collected as declarations and mapped just before sorting, so the cycle follows
    // the order of the implementations in the text.
    if (implementations) std::transform(candidates.begin(), candidates.end(), candidates.begin(), ImplementationOf);
    Normalize(candidates);
    TCodeItem* target = NextInCycle(candidates, current);
    if (target == nullptr || target == current) return false;
    if (implementations)
      GotoImplementation(*target);
    else
      GotoDeclaration(*target);
    return true;
  };

  // Constructors, destructors and the form's OnCreate / OnDestroy handlers.
  std::vector<TCodeItem*> special;
  // Both names stay empty without a designer; the test below skips empty names so that they match
  // no method.
  String onCreate;
  String onDestroy;
  if (TDesignerInterface* designer = Editor().Designer()) {
    designer->GetOnCreateHandler(onCreate);
    designer->GetOnDestroyHandler(onDestroy);
  }
  for (int i = 0; i < owner->GetChildCount(); ++i) {
    auto* m = dynamic_cast<TProcItem*>(owner->GetChild(i));
    if (m == nullptr || m->Kind() != ckMethod) continue;
    const bool handler =
        (!onCreate.empty() && SameText(m->Name(), onCreate)) || (!onDestroy.empty() && SameText(m->Name(), onDestroy));
    if (m->MethodKind() == mkConstructor || m->MethodKind() == mkDestructor || handler) special.push_back(m);
  }
  // Returns even when the cycle finds nothing: a lone constructor is not tried as an overload.
  if (std::find(special.begin(), special.end(), &method) != special.end()) return cycle(special);

  if (TPropertyItem* property = LinkedProperty(method)) return PropertyLinksCycle(*property, current, implementations);

  std::vector<TCodeItem*> overloads;
  for (int i = 0; i < owner->GetChildCount(); ++i) {
    TCodeItem* child = owner->GetChild(i);
    // The method itself is among the matches, so without a real overload the list has one entry
    // and the cycle returns false.
    if (child->Kind() == ckMethod && SameText(child->Name(), method.Name())) overloads.push_back(child);
  }
  return cycle(overloads);
}

bool TPascalNavigator::PropertyLinksCycle(TPropertyItem& property, const TCodeItem* current, bool implementations) {
  const TCodeItem* owner = property.Parent();
  if (owner == nullptr) return false;
  TCodeItem* reader = AccessorMember(*owner, property.ReadSpec(), TCodeItems{ckMethod});
  TCodeItem* writer = AccessorMember(*owner, property.WriteSpec(), TCodeItems{ckMethod});
  // The first field found wins: the one read, then the one written, then the one StateFieldNameFor
  // names.
  TCodeItem* field = AccessorMember(*owner, property.ReadSpec(), TCodeItems{ckField});
  if (field == nullptr) field = AccessorMember(*owner, property.WriteSpec(), TCodeItems{ckField});
  if (field == nullptr) field = AccessorMember(*owner, property.StateFieldNameFor(), TCodeItems{ckField});
  // Property and field have no implementation and stay in the cycle with their declarations.
  if (implementations) {
    reader = ImplementationOf(reader);
    writer = ImplementationOf(writer);
  }
  std::vector<TCodeItem*> candidates{&property, reader, writer, field};
  Normalize(candidates);
  TCodeItem* target = NextInCycle(candidates, current);
  if (target == nullptr || target == current) return false;
  Visit(*target);
  return true;
}

// Follows the link to the other half. A routine with neither link holds heading and body together,
// so the caret's line decides: above the body's start it goes into the body, otherwise to the
// heading. A body starting on the heading's line gives no move.
void TPascalNavigator::Toggle(TCodeItem* item) {
  auto* proc = dynamic_cast<TProcItem*>(item);
  if (proc == nullptr) return;
  if (proc->DeclRef() != nullptr) {
    GotoDeclaration(*proc->DeclRef());
  } else if (proc->ImplRef() != nullptr) {
    GotoImplementation(*proc->ImplRef());
  } else if (proc->GetBodyStartLine() > proc->LineNr()) {
    if (caretLine_ < proc->GetBodyStartLine())
      GotoImplementation(*proc);
    else
      GotoDeclaration(*proc);
  }
}

// ---- the explaining variable -----------------------------------------------------------

TPascalExplainingVarRefactoring::TPascalExplainingVarRefactoring(TPascalModuleEditor& editor)
    : TPascalEditorTool(editor) {}

int TPascalExplainingVarRefactoring::FindInitLine(const TProcItem& proc, const TRect& selection) const {
  const TStrings* lines = EditorLines(Editor());
  if (lines == nullptr) return selection.Top;
  std::unique_ptr<TPascalTokenizer> t = StatementTokenizer(*lines);
  int beginLine = proc.BeginLine();
  int candidate = -1;
  try {
    t->GotoLine(proc.BeginLine() + 1, std::max(proc.BeginPos(), 1), true);
    TTokenKind kind = t->NextToken();
    while (kind != TTokenKind::End && !IsWord(*t, u"begin")) kind = t->NextToken();
    beginLine = t->LineNo() - 1;
    for (kind = t->NextToken(); kind != TTokenKind::End && t->LineNo() - 1 < selection.Top; kind = t->NextToken()) {
      // LineNo counts from 1, so storing it unchanged already names the following line when
      // counted from 0.
      if (IsWord(*t, u"begin") || IsWord(*t, u"try") || t->TokenIs(u";")) candidate = t->LineNo();
    }
  } catch (const ENoMoreTokens&) {
    return selection.Top;
  }
  // The routine's opening begin was consumed before the scan, so a selection in the first
  // statement has no candidate yet and gets the line after begin.
  if (candidate < 0) candidate = beginLine + 1;
  // Blank lines and directive lines ({$ifdef}, {$else}, {$endif}) between
  // the previous statement and the selected one are passed: the
  // initialization goes into the conditional branch of its statement.
  const auto directiveLine = [lines](int line) {
    if (line < 0 || line >= lines->Count()) return false;
    const String text = Trim(lines->Get(line));
    // Accepts only a line that is a single directive: the first closing brace must be its last
    // character, so code behind a directive stops the skipping.
    return text.size() > 2 && text.starts_with(u"{$") && text.find(u'}') == text.size() - 1;
  };
  while (candidate < selection.Top && (Editor().IsBlankLine(candidate) || directiveLine(candidate))) ++candidate;
  return std::min(candidate, selection.Top);
}

// Reads the body and the expression as token lists, so that occurrences match regardless of
// spacing, line breaks and comments. The two end vectors run parallel to bodyTokens_ and must grow
// with it.
void TPascalExplainingVarRefactoring::CollectTokens(const TProcItem& proc, const String& expression) {
  const TStrings* lines = EditorLines(Editor());
  if (lines == nullptr) return;
  std::unique_ptr<TPascalTokenizer> t = StatementTokenizer(*lines);
  try {
    t->GotoLine(proc.BeginLine() + 1, std::max(proc.BeginPos(), 1), true);
    const int last = proc.GetBodyLastLine();
    for (TTokenKind kind = t->NextToken(); kind != TTokenKind::End && t->LineNo() - 1 <= last; kind = t->NextToken()) {
      TTokenListEntry& entry = bodyTokens_.Add(kind, t->TokenText());
      entry.Line = t->LineNo() - 1;
      entry.Column = t->TokenColumn() - 1;
      tokenEndLines_.push_back(entry.Line);
      tokenEnds_.push_back(t->Column() - 1);
    }
  } catch (const ENoMoreTokens&) {
    // the body ends with the text
  }
  // Needs the same settings as the body's tokenizer, or equal code could give different tokens and
  // not be found.
  std::unique_ptr<TPascalTokenizer> e = std::make_unique<TPascalTokenizer>(StringView(expression));
  e->SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  e->SetNumberMode(true);
  e->SetTolerateInvalid(true);
  for (TTokenKind kind = e->NextToken(); kind != TTokenKind::End; kind = e->NextToken())
    expressionTokens_.Add(kind, e->TokenText());
}

TTextRange TPascalExplainingVarRefactoring::OccurrenceRange(int index) const {
  // The end comes from the last matched token: index 7 with 3 expression tokens ends at entry 9.
  // Columns are stored from 0 and returned from 1.
  const int lastIndex = index + expressionTokens_.Count() - 1;
  const TTokenListEntry& first = bodyTokens_.Items(index);
  return TTextRange{first.Line, first.Column + 1, tokenEndLines_[static_cast<size_t>(lastIndex)],
                    tokenEnds_[static_cast<size_t>(lastIndex)] + 1};
}

// Gathers the selection, routine and occurrences first, then asks the user, and edits last.
// Leaving at a question therefore changes no text.
void TPascalExplainingVarRefactoring::Execute() {
  TPascalModuleEditor& editor = PascalEditor();
  TEditorInterface* view = EditorInterface();
  if (view == nullptr) return;
  if (Synchronizer() != nullptr) Synchronizer()->Flush();
  TRect selection;
  if (!view->GetSelection(selection)) throw EQoToolsException(kNoTextSelectedToExtract);
  int caretLine = 0;
  int caretColumn = 0;
  TProcItem* proc = nullptr;
  if (!GetProcAtCursor(caretLine, caretColumn, proc) || proc == nullptr)
    throw EQoToolsException(kOnlyOnImplementations);
  String expression;
  view->GetSelectedTextOrWord(expression);
  expression = Trim(expression);
  if (expression.empty()) throw EQoToolsException(kNoTextSelectedToExtract);

  int skipped = 0;
  {
    TEditTransaction transaction(editor);
    // Both passes must see the text before any edit, as the later replacements rely on these
    // positions.
    const int initLine = FindInitLine(*proc, selection);
    CollectTokens(*proc, expression);
    int firstBefore = -1;
    // The search resumes behind each match, so matches cannot overlap: "a + a" is found once in "a
    // + a + a".
    for (int index = 0, from = 0; bodyTokens_.Find(expressionTokens_, from, index);
         from = index + expressionTokens_.Count()) {
      // An occurrence above the initialization would read the variable before it has a value, so
      // it is not replaced. The first one is remembered to show the user if they cancel.
      if (bodyTokens_.Items(index).Line < initLine) {
        if (firstBefore < 0) firstBefore = index;
        continue;
      }
      const int after = index + expressionTokens_.Count();
      // An expression followed by := is being assigned to; putting the variable there would
      // redirect the assignment.
      const bool assigned = after < bodyTokens_.Count() && bodyTokens_.Items(after).Kind == TTokenKind::Symbol &&
                            bodyTokens_.Items(after).Text == u":=";
      occurrences_.push_back(TOccurrence{index, assigned});
    }
    if (firstBefore >= 0 && AskUser(kExpressionBeforeInitLine, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) {
      const TTokenListEntry& at = bodyTokens_.Items(firstBefore);
      view->GotoPos(at.Line, at.Column);
      return;
    }

    const int count = static_cast<int>(occurrences_.size());
    TLocalVarData data;
    InitLocalVarData(kDefaultName, data, kPascal, 2);
    data.Options = TLocalVarData::kExplainingVariable;
    data.OccurrenceCount = count;
    // The stored preference applies only when there is a choice to make, and is likewise saved
    // only then.
    if (count > 1) data.ReplaceAll = Options().ReplaceAllExpressions();
    TCodeItem* scope = nullptr;
    TCodeItem* item = nullptr;
    ItemAtCursor(editor, scope, item);
    TPascalParamDetector detector(editor, proc, scope);
    data.TypeName = detector.ParamDeclaration(expression);
    if (TCustomPascalParamDetector::IsUndeterminedType(data.TypeName)) {
      const String remembered = RememberedVarType(data.Name);
      // The remembered type for this name is a fallback for an undetermined one; the user can
      // still see it in the confirmation that follows.
      if (!remembered.empty()) data.TypeName = remembered;
    }
    if (!ConfirmLocalVariable(editor, *proc, data)) return;
    if (count > 1) Options().SetReplaceAllExpressions(data.ReplaceAll);

    bool needVar = false;
    int varLine = 0;
    // Taken before the edits below, while the routine's recorded lines still agree with the text.
    editor.FindLocalVarInsertion(*proc, data.Name, needVar, varLine, data.TypeName);
    const int indent = GetLineIndent(selection.Top);

    if (data.ReplaceAll) {
      String fileName;
      view->GetFileName(fileName);
      // Works from the last occurrence to the first, so a replacement does not shift the ranges
      // still to be handled, even on the same line.
      for (auto it = occurrences_.rbegin(); it != occurrences_.rend(); ++it) {
        const TTokenListEntry& at = bodyTokens_.Items(it->Index);
        if (it->Assigned) {
          ++skipped;
          MessageServer().AddMessage(fileName, kSkippedAssignment, at.Line + 1, at.Column + 1);
          continue;
        }
        ReplaceTextRange(editor, nullptr, OccurrenceRange(it->Index), true, data.Name);
      }
    } else {
      ReplaceTextRange(editor, nullptr,
                       TTextRange{selection.Top, selection.Left + 1, selection.Bottom, selection.Right + 1}, true,
                       data.Name);
    }

    Buffer().Clear();
    Buffer().Add(Spaces(indent) + data.Name + u" := " + expression + u";");
    // Comes after the replacements: inserting earlier would push the recorded lines down by one.
    // It also keeps the expression in this new line from being replaced by the variable.
    InsertBuffer(nullptr, initLine);
    // The declaration is written next and may add lines above; the marker keeps track of where the
    // assignment ends up.
    int* marker = AddLineMarker(initLine);
    ScopeExit removeMarker([this, marker] { RemoveLineMarker(marker); });
    WriteLocalVarDeclaration(editor, *proc, needVar, varLine, data.Name, data.TypeName);

    int column = indent;
    if (Options().UseTabs()) {
      const int width = std::max(Options().BlockIndention(), 1);
      // With tabs the column counts characters, not blanks: indent 10 at width 4 is 2 tabs and 2
      // blanks, column 4.
      column = indent / width + indent % width;
    }
    editor.EditResult().SetCaretPosition(*marker, *marker, column);
    CompleteUnitOfType(editor, data.TypeName, false);
  }
  // Shown after the transaction's block has ended, so the dialog does not hold the edit open.
  if (skipped > 0) {
    MessageServer().ShowMessages();
    AskUser(Format(kSkippedAssignmentsInfo, {skipped}), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
  }
}

}  // namespace qor

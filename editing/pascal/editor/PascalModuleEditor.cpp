/*
 * Edits a Pascal module through the code model and the source lines together: it works out where a
 * declaration or implementation belongs, writes the text through the shared line buffer, then
 * moves the line numbers held by the item to match. Methods that need the user's position read the
 * caret, in several cases after flushing the synchronizer so that model and text agree. Larger
 * operations are handed to free functions of the same name or to short-lived tool objects. A
 * caller whose editor is not a Pascal one gets a shared null object that raises instead of
 * editing. Line numbers are 0-based and -1 marks an item without a place in the text, so most
 * steps test for it before they count on a line.
 */
#include "editing/pascal/editor/PascalModuleEditor.h"

#include <algorithm>
#include <memory>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/CachedTypes.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/pascal/editor/PascalCopyBuffer.h"
#include "editing/pascal/editor/PascalEditorTools.h"
#include "editing/pascal/editor/PascalHeadings.h"
#include "editing/pascal/operations/code/PascalLocalVars.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "editing/pascal/operations/code/PascalRoutines.h"
#include "editing/pascal/operations/paste/PascalPaste.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/pascal/operations/uses/UsesPresets.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/text/templates/ParenthesesWizard.h"
#include "editing/tools/LineWrapping.h"
#include "editing/tools/ReferencedTypes.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// Delegates, function pointers, method references and unhandled types: the
// type declarations a new one goes after.
constexpr TCodeItems kDelegateKinds{ckDelegate, ckFunctionPointer, ckMethodReference, ckUnhandledType};
// The same kinds without ckUnhandledType. InsertDeclaration uses this set to decide on a "type"
// line and blank lines, so an unhandled type is written without either.
constexpr TCodeItems kProcedureKinds{ckDelegate, ckFunctionPointer, ckMethodReference};
// The items below which a forward declaration or an implementation goes.
constexpr TCodeItems kAfterItemKinds{ckUses,          ckDelegate, ckFunctionPointer, ckMethodReference,
                                     ckUnhandledType, ckRecord};
// FindUsesClause's implementation set.
constexpr TVisibilities kImplementationUsesVisibilities{scStrictPrivate, scPrivate, scStrictProtected, scProtected};

// Widens one visibility to all those of its half of the unit, so that a search finds a neighbour
// in the same section even when its visibility differs from the item's own.
TVisibilities SectionOf(const TCodeItem& item) {
  return kImplementationSectionVisibilities.Contains(item.Visibility()) ? kImplementationSectionVisibilities
                                                                        : kInterfaceSectionVisibilities;
}

// The noreturn mark lets the null object's methods that return a value consist of this call alone,
// without a return statement that could never run.
[[noreturn]] void RaiseNullNotImplemented() { throw EQoToolsException(Format(kNotImplemented, {kThisFunction})); }

// Created on first use and shared from then on. It can be handed out by reference to any number of
// callers because its operations only raise.
TNullPascalModuleEditor& NullPascalModuleEditor() {
  static TNullPascalModuleEditor instance;
  return instance;
}

// The first token after the block (comments skipped) is the identifier
// "else".
bool ElseFollows(const TStrings* lines, int line, int column) {
  // A position outside the text counts as "no else follows", so the block then gets its ordinary
  // "end;".
  if (lines == nullptr || line < 0 || line >= lines->Count()) return false;
  TStringList rest;
  // The copy starts exactly at the end of the block, so the first token read is the one behind it.
  // The clamp matters because substr raises for a start beyond the end of the line, which a caret
  // in virtual space could give.
  rest.Add(lines->Get(line).substr(static_cast<size_t>(std::clamp<int>(column, 0, lines->Get(line).size()))));
  for (int i = line + 1; i < lines->Count(); ++i) rest.Add(lines->Get(i));
  TPascalTokenizer tokenizer(rest);
  // Only comments are passed over. A compiler directive in front of the "else" is itself the first
  // token and makes the answer false.
  tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
  tokenizer.SetTolerateInvalid(true);
  return tokenizer.NextToken() == TTokenKind::Identifier && AnsiSameText(tokenizer.TokenText(), u"else");
}

// The conditional directives of the text in order: their (last) line and
// +1 for an opener, -1 for a closer.
std::vector<std::pair<int, int>> ConditionalDirectives(const TStrings& lines) {
  static constexpr const Char* kOpeners[] = {u"IF", u"IFDEF", u"IFNDEF", u"IFOPT", u"IFC"};
  static constexpr const Char* kClosers[] = {u"ENDIF", u"IFEND", u"ENDC"};
  std::vector<std::pair<int, int>> directives;
  TPascalTokenizer tokenizer(lines);
  tokenizer.SetTolerateInvalid(true);
  for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
    if (kind != TTokenKind::Directive) continue;
    const String& text = tokenizer.TokenText();
    // Skips the opening characters: "(*$IFDEF X*)" has its word at index 3, "{$IFDEF X}" at index
    // 2. The word then ends at the first character that is no letter, digit or underscore, so both
    // give IFDEF.
    size_t start = text.starts_with(u"(*$") ? 3 : 2;
    size_t end = start;
    while (end < text.size() && (IsLetterOrDigit(text[end]) || text[end] == u'_')) ++end;
    const String word = UpperCase(text.substr(start, end - start));
    // Zero stands for directives that leave the nesting as it is, such as ELSE or a compiler
    // switch; they are not recorded.
    int delta = 0;
    for (const Char* opener : kOpeners)
      if (word == opener) delta = 1;
    for (const Char* closer : kClosers)
      if (word == closer) delta = -1;
    // The tokenizer counts lines from 1, the callers from 0. Recording only the openers and
    // closers lets them keep the depth as a running sum.
    if (delta != 0) directives.emplace_back(tokenizer.LineNo() - 1, delta);
  }
  return directives;
}

// The line after item and the declarations that follow it: the first line
// of the routine that comes next, else the line after the last of them
// (before a section or the end).
int AfterDeclarations(const TCodeItem& item) {
  // The declarations after item up to the next routine or section belong to
  // the same "type", "var" or "const" section, or start one of their own:
  // nothing may go between them. A routine that follows them is the safer
  // place: lines between the declarations and the routine may close a
  // conditional block the declarations lie in.
  int line = item.GetLastLine() + 1;
  // An item without a parent has no siblings to step over, so the line below it is the answer.
  const TCodeItem* parent = item.Parent();
  if (parent == nullptr) return line;
  for (int i = item.GetIndex() + 1; i < parent->GetChildCount(); ++i) {
    const TCodeItem* next = parent->GetChild(i);
    if (next->LineNr() < 0) continue;
    if (IsRoutineKind(next->Kind())) return std::max(line, next->GetStartLine());
    if (next->Kind() == ckModuleSection) break;
    line = std::max(line, next->GetLastLine() + 1);
  }
  return line;
}

// The locations of the type (full file names), in cache order.
std::vector<String> TypeLocations(const String& name, TCodeItems kinds) {
  // The result keeps the order of the cache but names each file once. Names are compared without
  // regard to case, so two spellings of one path do not look like two candidates. Without a cache
  // the list is empty, which the callers take as "type not found".
  std::vector<String> files;
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return files;
  TTypeLocationList locations;
  TFindTypesOptions options;
  options.Locations = &locations;
  options.Mode = ftmByName;
  options.KindMask = kinds;
  cache->FindTypes(TSourceLanguageKind::lanPascal, name, options);
  for (int i = 0; i < locations.GetCount(); ++i) {
    const String& file = locations.GetItem(i)->Location;
    if (std::none_of(files.begin(), files.end(), [&](const String& f) { return AnsiSameText(f, file); }))
      files.push_back(file);
  }
  return files;
}

// The index among locations FindType chooses; -1 for none.
int ChooseLocation(const TPascalModuleEditor& editor, const std::vector<String>& locations) {
  // Several files may declare the type. The interface uses clause is asked first, and within a
  // clause the unit listed last wins, as in Pascal, where a later unit hides the names of an
  // earlier one. With candidates in Shapes and Graph and "uses Graph, Shapes", Shapes is chosen.
  // The implementation clause counts only when the interface clause lists none of them; if neither
  // does, the first location is taken.
  if (locations.empty()) return -1;
  if (locations.size() == 1) return 0;
  for (bool interfaceSection : {true, false}) {
    const TUsesClause* clause = editor.FindUsesClause(interfaceSection);
    if (clause == nullptr) continue;
    int best = -1;
    int bestPosition = -1;
    for (size_t i = 0; i < locations.size(); ++i) {
      const String unit = ChangeFileExt(ExtractFileName(locations[i]), String());
      int position = -1;
      if (clause->IndexOfUnit(unit, position) && position > bestPosition) {
        best = static_cast<int>(i);
        bestPosition = position;
      }
    }
    if (best >= 0) return best;
  }
  return 0;
}

bool BlockWizardText(const TPascalModuleEditor& editor, TSurroundTemplateData& data, const TRect& range) {
  InitSurroundTemplateData(data);
  data.Prefix = u"begin";
  // The selection's last line: the one before its end when it ends at the
  // start of a line.
  int last = range.Bottom;
  int endColumn = range.Right;
  if (range.Bottom > range.Top && range.Right <= 0) {
    last = range.Bottom - 1;
    endColumn = static_cast<int>(editor.GetLine(last).size());
  }
  // Pascal allows no semicolon in front of "else", so the block ends in a plain "end" when one
  // follows and in "end;" otherwise.
  data.Suffix = ElseFollows(editor.Lines(), last, endColumn) ? u"end" : u"end;";
  int inside = -1;
  int above = -1;
  NonBlankLinesAround(editor, range.Top, last, inside, above);
  // A single blank line has no indentation of its own to compare, so it is treated like a block
  // level with the line above. For other selections, a statement at column 4 below an "if" at
  // column 2 gives -1, and one at column 2 below a line at column 2 gives 1.
  const bool oneBlankLine = range.Top == last && IsBlankText(editor.GetLine(range.Top));
  const bool sameIndent = inside >= 0 && above >= 0 && GetLineIndent(editor, inside) == GetLineIndent(editor, above);
  data.Indent = (oneBlankLine || sameIndent) ? 1 : -1;
  return true;
}

}  // namespace

// ---- options --------------------------------------------------------------------------

void RegisterPascalEditorOptions() {
  RegisterEditorOptionsClass([] { return std::make_unique<TPascalEditorOptions>(); });
}

void UnregisterPascalEditorOptions() { UnregisterEditorOptionsClass(TSourceLanguageKind::lanPascal); }

// Returns the slot itself, so the surround function is installed by assigning to the result. Until
// then it is empty, which GetSurroundWizardText reports as an EInvalidOperation.
TTryFinallySurround& PascalTryFinallySurround() {
  static TTryFinallySurround surround;
  return surround;
}

// ---- the interface and the null object -----------------------------------------------

bool TNullPascalModuleEditor::AddProcedure(TCodeItem*, TDelegateItem*) { RaiseNullNotImplemented(); }
bool TNullPascalModuleEditor::AddProcedureAtCursor() { RaiseNullNotImplemented(); }
TUsesAddition TNullPascalModuleEditor::AddUnitsToUses(bool, const String&, bool) { RaiseNullNotImplemented(); }
void TNullPascalModuleEditor::NormalizeLocalVars(const TEntityList&) { RaiseNullNotImplemented(); }
void TNullPascalModuleEditor::NormalizeLocalVarsAtCursor() { RaiseNullNotImplemented(); }
void TNullPascalModuleEditor::NormalizeLocalVarsInModule() { RaiseNullNotImplemented(); }
void TNullPascalModuleEditor::FormatUsesClauseAtCursor(bool) { RaiseNullNotImplemented(); }
void TNullPascalModuleEditor::FormatUsesClauses(const TEntityList&, bool) { RaiseNullNotImplemented(); }
void TNullPascalModuleEditor::SyncDeclarationAndImplementation() { RaiseNullNotImplemented(); }
void TNullPascalModuleEditor::RearrangeClass(TCodeItem*, const TArrangeFunc&) { RaiseNullNotImplemented(); }

// dynamic_cast gives null both for a null editor and for one of another language, so both end at
// the null object. The caller needs no null check; the first operation it calls raises.
IPascalModuleEditor& PascalModuleEditorOf(TModuleEditor* editor) {
  if (auto* pascal = dynamic_cast<TPascalModuleEditor*>(editor)) return *pascal;
  return NullPascalModuleEditor();
}

// ---- the operations of the concrete editor --------------------------------------------

void TPascalModuleEditor::PasteProcedures(TClassItem*, TStrings&, bool) { RaiseNotImplemented({}); }
TUsesAddition TPascalModuleEditor::AddUnitsToUses(bool interfaceSection, const String& commaText, bool select) {
  // The qor:: is needed: inside the method the plain name finds the member first and hides the
  // free function of the same name. The same holds for the other calls written this way below.
  return qor::AddUnitsToUses(*this, interfaceSection, commaText, select);
}
void TPascalModuleEditor::NormalizeLocalVars(const TEntityList&) { RaiseNotImplemented(kNormalizingLocalVarsName); }
void TPascalModuleEditor::NormalizeLocalVarsInModule() { RaiseNotImplemented(kNormalizeLocalVarsInModuleName); }
void TPascalModuleEditor::FormatUsesClauseAtCursor(bool mode) {
  // The cast fails alike for no entity at the caret and for an entity of another kind, so one
  // message covers both.
  auto* clause = dynamic_cast<TUsesClause*>(EntityAtCursor(*this, false));
  if (clause == nullptr) throw EQoToolsException(kNoUsesClauseAtCursor);
  FormatUsesClauses(TEntityList{clause}, mode);
}
void TPascalModuleEditor::FormatUsesClauses(const TEntityList& clauses, bool mode) {
  std::vector<TUsesClause*> list;
  // Entries of other kinds are dropped without an error, so a mixed selection still has its uses
  // clauses formatted.
  for (TCodeItem* item : clauses)
    if (auto* clause = dynamic_cast<TUsesClause*>(item)) list.push_back(clause);
  TUsesClauseFormatter(*this, mode).FormatClauses(list);
}
void TPascalModuleEditor::RearrangeClass(TCodeItem* item, const TArrangeFunc& arrange) {
  qor::RearrangeClass(*this, item, arrange);
}

void TPascalModuleEditor::UseUnit(int) { qor::UseUnit(*this); }

void TPascalModuleEditor::NormalizeLocalVarsAtCursor() {
  TCodeItem* item = EntityAtCursor(*this, false);
  if (item == nullptr || !IsRoutineKind(item->Kind())) throw EQoToolsException(kNoProcAtCursor);
  NormalizeLocalVars(TEntityList{item});
}

// ---- base operations ----------------------------------------------------------------------

bool TPascalModuleEditor::CanRenameEntity(TCodeItem* item) {
  // Without an item the answer is yes; only enumerations and their values are refused.
  return item == nullptr || (item->Kind() != ckEnum && item->Kind() != ckEnumValue);
}

// Puts the new parameter text into the declaration and its implementation, replaces renamed
// parameters in the body and optionally in the prolog, and writes the declaration last. Data or an
// item that is missing, or an item that is no TProcItem, ends the call without a change.
void TPascalModuleEditor::ApplyParameterChanges(TParamWizardData* data, TCodeItem* item) {
  auto* proc = dynamic_cast<TProcItem*>(item);
  if (data == nullptr || proc == nullptr) return;
  TProcItem* impl = proc->ImplRef();
  // Both headings are written again: checked before the first change.
  if (proc->LineNr() >= 0) CheckHeadingRewritable(*this, *proc);
  if (impl != nullptr && impl->LineNr() >= 0) CheckHeadingRewritable(*this, *impl);
  TEditTransaction transaction(*this);
  proc->SetParameters(data->ParamsText);
  if (impl != nullptr) {
    impl->SetParameters(data->ParamsText);
    if (impl->LineNr() >= 0) UpdateDeclaration(*impl);
  }
  // A routine without a separate implementation is its own body. Its heading is then rewritten
  // only after the renames, so the body and prolog lines read below still fit the text when the
  // renames run.
  TProcItem* body = impl != nullptr ? impl : proc;
  const TIntelliReplaceOptions* replace = Options().IntelliReplaceOptions();
  const bool plainText = replace != nullptr && replace->PlainText();
  const bool includeProlog = replace != nullptr && replace->IncludeProlog();
  if (body->LineNr() >= 0) {
    // Each entry is a pair such as "Count=Total", old name first. A pair with an empty side is not
    // a rename and is passed over. The range starts at the body because the heading gets its new
    // names from the parameter text.
    for (int i = 0; i < data->Renames.Count(); ++i) {
      const String oldName = data->Renames.Names(i);
      const String newName = data->Renames.ValueFromIndex(i);
      if (oldName.empty() || newName.empty()) continue;
      ReplaceIdentifierInLines(*this, body->GetBodyStartLine(), body->GetLastLine(), plainText, newName, oldName);
      // The prolog runs from its first line to the line above the heading, and is only touched
      // when the options ask for it.
      if (includeProlog && body->HasProlog())
        ReplaceIdentifierInLines(*this, body->PrologLine(), body->LineNr() - 1, plainText, newName, oldName);
    }
  }
  if (proc->LineNr() >= 0) UpdateDeclaration(*proc);
}

void TPascalModuleEditor::AddParameter() {
  RunParamWizard(*this, TParamWizardData::kModeDetect, TSourceLanguageKind::lanPascal,
                 TCodeItems{ckProcedure, ckMethod, ckMethodImpl}, nullptr);
}

void TPascalModuleEditor::DeleteItem(TCodeItem* item) {
  // Uses clauses and variant sections are removed as plain lines, routines by DeleteRoutine, and
  // everything else by the base class, which also receives a null item since both tests here fail
  // for it.
  if (item != nullptr && (item->Kind() == ckUses || item->Kind() == ckVariantSection)) {
    DeleteEntityLines(*this, *item);
    return;
  }
  if (auto* proc = dynamic_cast<TProcData*>(item)) {
    qor::DeleteRoutine(*this, *proc);
    return;
  }
  TModuleEditor::DeleteItem(item);
}

void TPascalModuleEditor::DeleteCopiedEntities(TEntityCopyKind, TCodeItem* container, TEntityList& list) {
  // Works on a copy, so the caller's list keeps its entries. An empty list with a container stands
  // for the routines directly in it; those without a line are left out because they have no text
  // to delete.
  TEntityList entities = list;
  if (entities.empty() && container != nullptr) {
    for (int i = 0; i < container->GetChildCount(); ++i) {
      TCodeItem* child = container->GetChild(i);
      if (dynamic_cast<TProcData*>(child) != nullptr && child->LineNr() >= 0) entities.push_back(child);
    }
  }
  if (!entities.empty()) DeleteEntities(*this, entities, false);
}

std::unique_ptr<IPrologEditor> TPascalModuleEditor::CreatePrologEditor(const TCodeItem& item) {
  TStringList none;
  const TStrings* lines = TextLines();
  return std::make_unique<TBasePrologEditor>(item, lines != nullptr ? *lines : none);
}

void TPascalModuleEditor::SortSelectedMembers() {
  AskUser(kSortSelectedOnlyCSharp, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TPascalModuleEditor::CheckDeleteEntities(TEntityList& list) {
  // A deletion keeps to what was listed: local routines that go with a
  // listed enclosing routine leave the list, and no local routine is ever
  // replaced by the routine around it, whose deletion would take the whole
  // routine.
  TEntityCopyKind copyKind = eckModule;
  // The call is made for what it does to the list; the kind it may change is not used afterwards.
  // It has to come before the base check, which should see the list already adjusted.
  AdjustCopyKind(list, copyKind, true);
  TModuleEditor::CheckDeleteEntities(list);
}

// ---- conditional blocks ------------------------------------------------------------------

int TPascalModuleEditor::ConditionalDepthAt(int line) const {
  const TStrings* lines = TextLines();
  if (lines == nullptr) return 0;
  int depth = 0;
  for (const auto& [at, delta] : ConditionalDirectives(*lines)) {
    if (at >= line) break;
    // A closer without an opener must not push the depth below zero, or a later real block would
    // appear to be at level 0.
    depth = std::max(depth + delta, 0);
  }
  return depth;
}

int TPascalModuleEditor::OutOfConditionalBlocks(int line, int depth) const {
  const TStrings* lines = TextLines();
  if (lines == nullptr) return line;
  int current = 0;
  for (const auto& [at, delta] : ConditionalDirectives(*lines)) {
    current = std::max(current + delta, 0);
    if (at >= line && current <= depth) return at + 1;
  }
  return line;
}

// ---- insertion lines --------------------------------------------------------------------

const TStrings* TPascalModuleEditor::TextLines() const {
  // The editor's own lines come first, then those of the synchronizer, so that positions can also
  // be worked out while Lines() is null. The result is null when neither is there, and
  // TextLineCount turns that into 0.
  if (Lines() != nullptr) return Lines();
  return Synchronizer() != nullptr ? Synchronizer()->Lines() : nullptr;
}

int TPascalModuleEditor::TextLineCount() const {
  const TStrings* lines = TextLines();
  return lines != nullptr ? lines->Count() : 0;
}

// The line count itself is allowed, since inserting there appends to the text. With 12 lines, 15
// becomes 12 and -3 becomes 0.
int TPascalModuleEditor::ClampLine(int line) const { return std::clamp(line, 0, std::max(TextLineCount(), 0)); }

// The -1 for "no form" is chosen to fit the callers: they take the max with this value plus one,
// which is then 0 and changes nothing.
int TPascalModuleEditor::FormResourceLine() const {
  TModuleItem* module = GetModuleItem();
  if (module == nullptr) return -1;
  if (const auto* info = dynamic_cast<const TDFMModuleDesignInfo*>(module->DesignInfo())) return info->FormLine();
  return -1;
}

int TPascalModuleEditor::DeclarationInsertLine(TCodeItem* context, bool interfaceSection) const {
  TModuleItem* module = GetModuleItem();
  if (module == nullptr || module->ModuleType() == mtUnknown) return 0;
  // With a routine as context the declaration goes directly below its heading, in front of
  // whatever the routine declares itself.
  if (context != nullptr && IsRoutineKind(context->Kind())) return ClampLine(context->GetHeaderLastLine() + 1);
  const int impl = module->ImplLineNr();
  int line = 0;
  if (interfaceSection) {
    line = impl;
    TCodeItem* previous = nullptr;
    for (int i = 0; i < module->GetChildCount(); ++i) {
      TCodeItem* child = module->GetChild(i);
      if (child->LineNr() < 0) continue;
      if (child->LineNr() >= impl) {
        if (previous != nullptr) line = previous->GetLastLine() + 1;
        break;
      }
      previous = child;
    }
  } else {
    // The first hit decides: a stand-alone routine, then a method implementation, then a uses
    // clause or type. The new declaration goes in front of a routine, at its start line, but
    // behind a uses clause or type and the declarations that follow it. With no hit it goes right
    // below "implementation".
    TCodeItem* found = FindFirstChildOf(*module, TCodeItems{ckProcedure}, kImplementationSectionVisibilities);
    if (found == nullptr) found = FindFirstChildOf(*module, TCodeItems{ckMethodImpl}, kAllVisibilities);
    if (found == nullptr) found = FindFirstChildOf(*module, kAfterItemKinds, kImplementationSectionVisibilities);
    if (found == nullptr)
      line = impl + 1;
    else if (kAfterItemKinds.Contains(found->Kind()))
      line = AfterDeclarations(*found);
    else
      line = found->GetStartLine();
    // Keeps the new text below the form's resource line, even when the item found would put it
    // higher.
    line = std::max(line, FormResourceLine() + 1);
  }
  return ClampLine(line);
}

int TPascalModuleEditor::ImplementationInsertLine(TCodeItem* context) const {
  // With a routine as context the place is its "begin", so the new text lands among that routine's
  // local declarations. The body's start line serves when no begin line is known.
  if (auto* proc = dynamic_cast<TProcItem*>(context); proc != nullptr && IsRoutineKind(context->Kind()))
    return ClampLine(proc->BeginLine() > 0 ? proc->BeginLine() : proc->GetBodyStartLine());
  TModuleItem* module = GetModuleItem();
  if (module == nullptr) return 0;
  const int impl = module->ImplLineNr();
  const int formLine = FormResourceLine();
  // Searching backwards finds the last routine of the implementation section, and the new one goes
  // behind it. The separate test for a line of at least 0 is needed because impl is negative in a
  // module without an implementation section, where an unplaced child would otherwise pass.
  for (int i = module->GetChildCount() - 1; i >= 0; --i) {
    TCodeItem* child = module->GetChild(i);
    if (dynamic_cast<TProcData*>(child) != nullptr && child->LineNr() >= impl && child->LineNr() >= 0)
      return ClampLine(std::max(child->GetLastLine() + 1, formLine + 1));
  }
  if (TCodeItem* record = FindLastChildOf(*module, TCodeItems{ckRecord}, kImplementationSectionVisibilities))
    return ClampLine(std::max(AfterDeclarations(*record), formLine + 1));
  // In front of the first routine of the section, after the uses clauses
  // and declarations (types, variables, constants) in front of it: a
  // declaration's first line may lie inside its "type" or "var" section.
  int after = -1;
  for (int i = 0; i < module->GetChildCount(); ++i) {
    TCodeItem* child = module->GetChild(i);
    if (child->LineNr() < impl || child->LineNr() < 0 || child->Kind() == ckModuleSection) continue;
    if (IsRoutineKind(child->Kind())) return ClampLine(std::max({child->GetStartLine(), after, formLine + 1}));
    after = std::max(after, child->GetLastLine() + 1);
  }
  if (after >= 0) return ClampLine(std::max(after, formLine + 1));
  // Reached when the section has neither routines nor declarations: the line below
  // "implementation", or the end of the text for a module without any children.
  const int line = module->GetChildCount() > 0 ? impl + 1 : TextLineCount();
  return ClampLine(std::max(line, formLine + 1));
}

int TPascalModuleEditor::TypeInsertLine(const TCodeItem& item) const {
  TModuleItem* module = GetModuleItem();
  if (module == nullptr) return 0;
  // The searches below go from near to far, each one only when the last found nothing: the same
  // kind, then delegates, then any type, then a routine or class, then the uses clause. All of
  // them keep to the item's exact visibility, not to its whole section.
  const TVisibilities section{item.Visibility()};
  TCodeItem* found = FindLastChildOf(*module, TCodeItems{item.Kind()}, section);
  if (found == nullptr) found = FindLastChildOf(*module, kDelegateKinds, section);
  if (found == nullptr)
    found = FindLastChildOf(*module, kDelegateKinds | TCodeItems{ckEnum} | kClassLikeKinds, section);
  if (found == nullptr)
    found = FindFirstChildOf(*module, TCodeItems{ckProcedure, ckMethodImpl} | kClassLikeKinds, section);
  if (found == nullptr) found = FindFirstChildOf(*module, TCodeItems{ckUses}, section);
  const bool isPrivate = kImplementationSectionVisibilities.Contains(item.Visibility());
  int line = 0;
  if (found != nullptr) {
    // A new type goes after the declarations of its own group, else in
    // front of the item found, above that item's prolog so that a comment
    // stays with what it describes.
    if ((kDelegateKinds | TCodeItems{ckUses}).Contains(found->Kind()))
      line = found->GetLastLine() + 1;
    else
      line = found->GetStartLine();
  } else if (module->ImplLineNr() < 0) {
    // Without an "implementation" line there is no section border to go by, so the type goes to
    // the end of the text.
    line = TextLineCount();
  } else {
    // A private type goes below "implementation"; a public one takes that line's place and so
    // pushes the keyword down, which keeps it in the interface.
    line = isPrivate ? module->ImplLineNr() + 1 : module->ImplLineNr();
  }
  if (isPrivate) line = std::max(line, FormResourceLine() + 1);
  return line > 0 ? ClampLine(line) : 0;
}

int TPascalModuleEditor::UsesInsertLine(bool interfaceSection) const {
  TModuleItem* module = GetModuleItem();
  if (module == nullptr) return 0;
  const TModuleType type = module->ModuleType();
  // In a unit the clause goes directly below the keyword of its section. A program or library has
  // no such sections, so both values of interfaceSection end at the last return, the line after
  // the module header.
  if (!interfaceSection && (type == mtUnit || type == mtUnknown))
    return module->ImplLineNr() < 0 ? 0 : ClampLine(module->ImplLineNr() + 1);
  if (type == mtUnit && module->IntfLineNr() >= 0) return ClampLine(module->IntfLineNr() + 1);
  if (type == mtUnknown) return 0;
  return ClampLine(module->GetHeaderLastLine() + 1);
}

TUsesClause* TPascalModuleEditor::FindUsesClause(bool interfaceSection) const {
  TModuleItem* module = GetModuleItem();
  if (module == nullptr) return nullptr;
  const TVisibilities section = interfaceSection ? kInterfaceSectionVisibilities : kImplementationUsesVisibilities;
  return dynamic_cast<TUsesClause*>(FindFirstChildOf(*module, TCodeItems{ckUses}, section));
}

// ---- writing declarations -------------------------------------------------------------

int TPascalModuleEditor::InsertDeclaration(TCodeItem& item, int line, const TStrings* prologLines) {
  TEditTransaction transaction(*this);
  // The flags settle the lines around the declaration. Routines and uses clauses get a blank line
  // on each side where none stands yet. Procedural types get a "type" line when their section
  // holds no type so far. Class-like types get a blank line above, except right under an existing
  // "type".
  const TCodeItemKind kind = item.Kind();
  bool blankBefore = false;
  bool typeLine = false;
  bool blankAfter = false;
  if (kind == ckUses || kind == ckProcedure || kind == ckMethodImpl) {
    blankBefore = !IsBlankLine(line - 1);
    blankAfter = !IsBlankLine(line);
  } else if (kProcedureKinds.Contains(kind)) {
    TModuleItem* module = GetModuleItem();
    typeLine =
        module == nullptr || FindFirstChildOf(*module, kDelegateKinds | kClassLikeKinds, SectionOf(item)) == nullptr;
    blankBefore = typeLine && !IsBlankLine(line - 1);
    blankAfter = !IsBlankLine(line);
  } else if (kClassLikeKinds.Contains(kind)) {
    blankBefore = !IsBlankLine(line - 1) && !AnsiSameText(Trim(GetLine(line - 1)), u"TYPE");
  }
  TStringList& buffer = Buffer();
  buffer.Clear();
  if (blankBefore) buffer.Add(String());
  if (typeLine) buffer.Add(u"type");
  const int prologFirst = line + buffer.Count();
  const int prologCount = prologLines != nullptr ? prologLines->Count() : 0;
  if (prologLines != nullptr) buffer.AddStrings(*prologLines);
  const int above = buffer.Count();
  TStringList declaration;
  WrapLines(*this, item, declaration);
  buffer.AddStrings(declaration);
  if (blankAfter) buffer.Add(String());
  InsertBuffer(&item, line, true);

  const int newLine = line + above;
  // Has to be taken before SetLineNr overwrites the old line. The begin and body end lines further
  // down move by the same distance, so they keep their offset from the heading.
  const int distance = newLine - item.LineNr();
  item.SetLineNr(newLine);
  item.SetPrologLine(prologCount > 0 ? prologFirst : -1);
  const int last = newLine + std::max(declaration.Count(), 1) - 1;
  item.SetHeaderEndLine(last);
  item.SetEndLine(last);
  if (auto* proc = dynamic_cast<TProcItem*>(&item)) {
    if (proc->BeginLine() > 0) proc->SetBeginLine(proc->BeginLine() + distance);
    if (proc->BodyEndLine() > 0) proc->SetBodyEndLine(proc->BodyEndLine() + distance);
  }
  return newLine;
}

int TPascalModuleEditor::InsertImplementation(TProcItem& proc, int line, const TStrings* prologLines,
                                              const String& bodyText, bool completeBody) {
  TEditTransaction transaction(*this);
  // A forward or external routine consists of its heading alone. A complete body overrides this,
  // since the caller has supplied the text to write.
  const bool hasBody = completeBody || (!proc.HasDirective(pdForward) && !proc.HasDirective(pdExternal));
  TStringList& buffer = Buffer();
  buffer.Clear();
  if (!IsBlankLine(line - 1)) buffer.Add(String());
  const int prologFirst = line + buffer.Count();
  const int prologCount = prologLines != nullptr ? prologLines->Count() : 0;
  if (prologLines != nullptr) buffer.AddStrings(*prologLines);
  const int header = line + buffer.Count();
  TStringList headerLines;
  WrapLines(*this, proc, headerLines);
  buffer.AddStrings(headerLines);
  const int headerLast = header + std::max(headerLines.Count(), 1) - 1;
  int endLine = headerLast;
  // A complete body is written as it stands, with its own begin and end. Otherwise bodyText holds
  // only the statements, which are indented by one step and framed here.
  if (completeBody) {
    TStringList body;
    body.SetText(bodyText);
    buffer.AddStrings(body);
    endLine = headerLast + body.Count();
    if (!IsBlankLine(line)) buffer.Add(String());
  } else if (hasBody) {
    TStringList body;
    if (bodyText.empty())
      body.Add(String());
    else
      body.SetText(bodyText);
    const String indent = StringOfChar(u' ', std::max(proc.Indention(), 0));
    const String step = StringOfChar(u' ', std::max(Options().BlockIndention(), 0));
    buffer.Add(indent + u"begin");
    for (int i = 0; i < body.Count(); ++i) buffer.Add(indent + step + body.Get(i));
    buffer.Add(indent + u"end;");
    endLine = headerLast + body.Count() + 2;
    if (!IsBlankLine(line)) buffer.Add(String());
  }
  InsertBuffer(&proc, line, true);

  proc.SetLineNr(header);
  proc.SetPrologLine(prologCount > 0 ? prologFirst : -1);
  proc.SetHeaderEndLine(headerLast);
  // Without a body the begin line falls on the heading's last line, as do the end lines, so the
  // item covers no line beyond its heading.
  proc.SetBeginLine(hasBody ? headerLast + 1 : headerLast);
  proc.SetEndLine(endLine);
  proc.SetBodyEndLine(endLine);
  const int caret = completeBody ? headerLast + 1 : (hasBody ? headerLast + 2 : headerLast);
  EditResult().SetCaretPosition(header, caret, -1);
  return header;
}

void TPascalModuleEditor::UpdateDeclaration(TCodeItem& item) {
  // Only an item with a place in the text can be rewritten. This and the refusal below come before
  // the transaction, so a refused heading leaves the text as it was.
  if (item.LineNr() < 0) RaiseBadFormatted(&item);
  const THeadingRewrite heading = HeadingRewrite(*this, item);
  if (!heading.Refusal.empty()) throw EQoToolsException(heading.Refusal);
  const String& tail = heading.Tail;
  TEditTransaction transaction(*this);
  MarkItemStart(*this, item);
  const int count = Lines() != nullptr && item.LineNr() < Lines()->Count()
                        ? std::max(item.GetHeaderLastLine(), item.LineNr()) - item.LineNr() + 1
                        : 0;
  TStringList& buffer = Buffer();
  buffer.Clear();
  WrapLines(*this, item, buffer);
  // The trailing comment of the old heading is not part of the model and would be lost; it goes
  // back behind the last line of the new text.
  if (!tail.empty() && buffer.Count() > 0) buffer.Put(buffer.Count() - 1, buffer.Get(buffer.Count() - 1) + tail);
  // Saved before ReplaceLines, so that the sum below starts from the old end whatever that call
  // does to the item. A three-line heading that now fits on one line moves an end of 40 to 38.
  const int oldEnd = item.EndLine();
  const int inserted = buffer.Count();
  ReplaceLines(&item, item.LineNr(), true, count);
  item.SetEndLine(oldEnd + inserted - count);
  item.SetHeaderEndLine(item.LineNr() + inserted - 1);
  if (auto* proc = dynamic_cast<TProcItem*>(&item)) {
    const int delta = inserted - count;
    if (proc->BeginLine() > 0) proc->SetBeginLine(proc->BeginLine() + delta);
    if (proc->BodyEndLine() > 0) proc->SetBodyEndLine(proc->BodyEndLine() + delta);
  }
}

bool TPascalModuleEditor::GetProcAtCursor(int& line, int& column, TProcItem*& proc) {
  proc = nullptr;
  // Pending edits have to reach the model first, or the caret would be looked up against outdated
  // lines.
  if (Synchronizer() != nullptr) Synchronizer()->Flush();
  if (EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, column))
    throw EInvalidOperation(kEditorWithoutCaret);
  auto* found = dynamic_cast<TProcItem*>(FindChildAt(GetModuleItem(), line, column));
  // An item with an ImplRef is the declaration, whose body stands elsewhere, so the caret is not
  // in a body. A caret on a heading fails the next test in the same way. Both give false with proc
  // null, while line and column already hold the caret; a missing caret is an exception.
  if (found == nullptr || found->ImplRef() != nullptr) return false;
  if (line < found->GetBodyStartLine() || line > found->GetBodyLastLine()) return false;
  proc = found;
  return true;
}

// The list is taken by value, so sorting does not disturb the caller's order. The text is added
// once per entry: a line number listed twice gets it twice. Numbers outside the text are passed
// over.
void TPascalModuleEditor::AppendToLines(std::vector<int> lineNumbers, const String& text) {
  TEditTransaction transaction(*this);
  std::sort(lineNumbers.begin(), lineNumbers.end());
  for (auto it = lineNumbers.rbegin(); it != lineNumbers.rend(); ++it) {
    if (*it >= 0 && Lines() != nullptr && *it < Lines()->Count())
      ReplaceLineText(*this, *it, GetLine(*it) + text, false);
  }
}

// ---- lookups ------------------------------------------------------------------------------

bool TPascalModuleEditor::FindType(const String& name, TCodeItems kinds, TTypeLocation& location) {
  // Cleared first, so a caller never sees an earlier result after false. On success only the
  // module name is filled in: a file Shapes.pas gives "Shapes".
  location = TTypeLocation{};
  const std::vector<String> files = TypeLocations(name, kinds);
  const int chosen = ChooseLocation(*this, files);
  if (chosen < 0) return false;
  location.ModuleName = ChangeFileExt(ExtractFileName(files[static_cast<size_t>(chosen)]), String());
  return true;
}

void TPascalModuleEditor::GetRefTypeAsCode(const String& typeName, TCodeItems kinds, TStrings& lines) {
  const std::vector<String> files = TypeLocations(typeName, kinds);
  const int chosen = ChooseLocation(*this, files);
  // Unlike FindType, which answers false, this method has no other way to say that there is
  // nothing to copy.
  if (chosen < 0) throw EQoToolsException(Format(kTypeNotFound, {typeName}));
  GetRefTypeAsCodeFrom(files[static_cast<size_t>(chosen)], typeName, kinds, lines);
}

void TPascalModuleEditor::GetRefTypeAsCodeFrom(const String& fileName, const String& typeName, TCodeItems kinds,
                                               TStrings& lines) {
  TDelphiModuleExplorer explorer;
  // The two callbacks split the work: find picks the type from the parsed module, write puts its
  // source out in the clipboard's class form. A type without a line is rejected because the writer
  // copies source lines.
  const auto find = [&](TModuleItem& model, const TStrings&) -> TCodeItem* {
    TCodeItem* type = model.FindType(typeName, kinds);
    return type != nullptr && type->LineNr() >= 0 ? type : nullptr;
  };
  const auto write = [](TCodeItem& type, const TStrings& source, TStrings& text) {
    TStringsText stream(&text, false);
    WritePascalCopyBuffer(eckClass, TEntityList{&type}, source, stream);
  };
  qor::GetRefTypeAsCodeFrom(explorer, fileName, typeName, {find, write}, lines);
}

bool TPascalModuleEditor::GetMethodBodyRect(TTextRange& range) {
  // A flush that fails ends the call here, since the range would be computed from lines that no
  // longer fit the text.
  if (Synchronizer() != nullptr && !Synchronizer()->Flush()) return false;
  int line = 0;
  int column = 0;
  if (EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, column))
    throw EInvalidOperation(kEditorWithoutCaret);
  auto* proc = dynamic_cast<TProcItem*>(FindChildAt(GetModuleItem(), line, column));
  if (proc == nullptr || !IsRoutineKind(proc->Kind())) return false;
  // From a declaration the command continues with the implementation, so it also works with the
  // caret on a method inside its class.
  if (proc->ImplRef() != nullptr) proc = proc->ImplRef();
  const int top = proc->GetBodyStartLine() + 1;
  const int bottom = proc->GetLastLine();
  // A body start of 20 and a last line of 25 give the range from 21 to 25, both at column 1. With
  // a last line of 21 top and bottom coincide, nothing lies between them and the answer is false.
  if (bottom <= top - 1 || bottom - top < 1) return false;
  range = TTextRange{top, 1, bottom, 1};
  return true;
}

// ---- surround texts ------------------------------------------------------------------------

bool TPascalModuleEditor::GetSurroundWizardText(const String& wizardName, const TStrings& macros,
                                                TSurroundTemplateData& data, TRect& range) {
  if (wizardName == kTryFinallyWizard) {
    const TTryFinallySurround& surround = PascalTryFinallySurround();
    InitSurroundTemplateData(data);
    if (!surround) throw EInvalidOperation(kNoTryFinallySurround);
    if (Lines() == nullptr) throw EInvalidOperation(kEditorWithoutTransaction);
    // False from the surround function means cancelled. Abort raises the silent exception, so the
    // command stops here instead of returning with half-filled data.
    if (!surround(*Lines(), range, data)) Abort();  // the user cancelled
    return true;
  }
  if (wizardName == kBlockWizard) return BlockWizardText(*this, data, range);
  return TModuleEditor::GetSurroundWizardText(wizardName, macros, data, range);
}

void TPascalModuleEditor::SelectParenthesesExpression() { SelectPascalExpression(*this); }

// ---- the operations this editor hands over ---------------------------------------------

void TPascalModuleEditor::FindLocalVarInsertion(TProcItem& proc, const String&, bool& needVar, int& line,
                                                const String&) {
  // The name and type of the variable are not needed: the place depends only on the routine and on
  // whether it already has a "var" section.
  FindSectionInsertion(*this, proc, cskVar, needVar, line);
}

void TPascalModuleEditor::AddLocalVariable() { qor::AddLocalVariable(*this); }

void TPascalModuleEditor::DetectParameters(TParamWizardData* data) { qor::DetectParameters(*this, data); }

void TPascalModuleEditor::RenameInScope() { qor::RenameInScope(*this); }

void TPascalModuleEditor::NavigateDeclImpl(bool down) {
  // A new navigator for each command, so the item and caret line it remembers never outlast the
  // move they were read for.
  TPascalNavigator navigator(*this);
  navigator.Navigate(down);
}

void TPascalModuleEditor::AddExplainingVariable() {
  TPascalExplainingVarRefactoring refactoring(*this);
  refactoring.Execute();
}

// ---- stand-alone routines ---------------------------------------------------------------

int TPascalModuleEditor::ModuleLevelLine(int line) const {
  // A line inside a conditional block that the section itself is not in
  // may not be compiled: what goes there could vanish from the unit.
  TModuleItem* module = GetModuleItem();
  if (module == nullptr) return line;
  // The depth at "implementation" is the yardstick, not 0. In a unit wrapped as a whole in one
  // {$IFDEF} that depth is 1, and a line at depth 1 stays where it is; only one at depth 2 or more
  // moves out of the inner block.
  const int depth = ConditionalDepthAt(std::max(module->ImplLineNr(), 0));
  return ConditionalDepthAt(line) > depth ? OutOfConditionalBlocks(line, depth) : line;
}

void TPascalModuleEditor::MarkNewImplementation(int) {}

void TPascalModuleEditor::EditItem(TCodeItem* item) {
  // Routines take their own path because a declaration and its implementation have to be handled
  // together; other items, and null, go to the base class. RenameItem divides its work in the same
  // way.
  if (auto* proc = dynamic_cast<TProcData*>(item)) {
    qor::EditRoutine(*this, *proc);
    return;
  }
  TModuleEditor::EditItem(item);
}

void TPascalModuleEditor::RenameItem(TCodeItem* item, const String& oldName, const String& newName) {
  if (auto* proc = dynamic_cast<TProcData*>(item)) {
    qor::RenameRoutine(*this, *proc, oldName, newName);
    return;
  }
  TModuleEditor::RenameItem(item, oldName, newName);
}

void TPascalModuleEditor::ChangeMembersVisibility(TCodeItem* item, const TEntityList& list, TVisibility visibility) {
  qor::ChangeRoutinesVisibility(*this, item, list, visibility);
}

bool TPascalModuleEditor::AddProcedureAtCursor() { return qor::AddProcedureAtCursor(*this); }

bool TPascalModuleEditor::AddProcedure(TCodeItem* context, TDelegateItem* delegate) {
  return qor::AddProcedure(*this, context, delegate);
}

void TPascalModuleEditor::SyncDeclarationAndImplementation() { qor::SyncDeclarationAndImplementation(*this); }

// ---- entity copy, paste and import ------------------------------------------------------

void TPascalModuleEditor::WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                            const TEntityList& list) {
  qor::WriteEntitiesText(*this, copyKind, container, stream, list);
}

void TPascalModuleEditor::CheckTransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) {
  qor::CheckTransferEntities(*this, copyKind, container, list);
}

// Opens no transaction and checks nothing itself, unlike the insert and update methods above; the
// arguments pass through as they come, including a null item or container.
void TPascalModuleEditor::PasteText(TCodeItem* item, TCodeItem* container, TPastePrototypeSettings* settings,
                                    TStrings& lines) {
  qor::PasteText(*this, item, container, settings, lines);
}

void TPascalModuleEditor::ImportDeclarations(TStrings& lines, bool asFragment) {
  qor::ImportDeclarations(*this, lines, asFragment);
}

}  // namespace qor

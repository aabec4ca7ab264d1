/*
 * Places, writes and looks up the local declarations of a Pascal routine, and proposes a name and
 * type for a new one from the code around the caret. The add command flushes the synchronizer,
 * finds the routine, fills a TLocalVarData by guessing, has the dialog confirm it, and writes
 * declaration, initializer and unit inside one transaction. Lookups of existing locals run on a
 * clone of the routine explored from the current text, not on the module's own item. What is
 * written passes through the editor's single shared buffer, so each writer clears it, fills it and
 * inserts it before the next one starts.
 */
#include "editing/pascal/operations/code/PascalLocalVars.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/pascal/editor/PascalEditorTools.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/PascalParamDetection.h"
#include "editing/pascal/editor/PascalRoutineItems.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;

// A negative count gives an empty string; cast to size_t without the clamp it would become a huge
// length.
String Spaces(int count) { return String(static_cast<size_t>(std::max(count, 0)), u' '); }

// Runs f; a failed analysis keeps what was found so far. Programming errors
// pass.
template <class F>
void Tolerant(F f) {
  // std::logic_error derives from std::exception, so its handler has to come first; behind the
  // general one it would be swallowed too.
  try {
    f();
  } catch (const std::logic_error&) {
    throw;
  } catch (const std::exception&) {
    // the fields found so far stay
  }
}

// The type a remembered or Hungarian name gives when typeName says nothing.
void CompleteType(const String& name, String& typeName) {
  // A type that is already determined wins over the history. When nothing is remembered either,
  // typeName keeps its undetermined text and the caller has to supply a default.
  if (!TCustomPascalParamDetector::IsUndeterminedType(typeName)) return;
  const String remembered = RememberedVarType(name);
  if (!remembered.empty()) typeName = remembered;
}

// The type of an assignment's variable: on or before ":=" the right side's,
// behind it the assigned text's. Unchanged without an assignment.
void AssignmentType(TCustomPascalParamDetector& detector, const TPascalAssignmentAnalyzer& analyzer, int line,
                    int column, String& typeName) {
  if (!analyzer.HasAssignment()) return;
  // With the caret behind ":=" the value wanted is one that fits the target, so the target's type
  // is looked up. On or before ":=" the target itself is the new variable, and it takes the type
  // of the expression, provided that expression is complete.
  if (!analyzer.IsBeforeOrAtAssignment(line, column)) {
    const String assigned = Trim(analyzer.AssignedText());
    if (!assigned.empty()) typeName = detector.ParamDeclaration(assigned);
  } else if (analyzer.HasCompleteExpression()) {
    typeName = detector.ParamDeclaration(Trim(analyzer.ExpressionText()));
  }
}

}  // namespace

// ---- where declarations go ------------------------------------------------------------------

std::unique_ptr<TProcItem> ExploredRoutine(const TPascalModuleEditor& editor, const TProcItem& proc) {
  // The explorer adds what it finds to the clone, which the caller owns. Pointers to its children
  // are valid only as long as the returned item lives.
  std::unique_ptr<TProcItem> copy = CloneRoutine(proc);
  if (const TStrings* lines = editor.TextLines()) {
    TDelphiModuleExplorer explorer;
    explorer.ExploreRoutineBody(copy.get(), lines);
  }
  return copy;
}

void FindSectionInsertion(const TPascalModuleEditor& editor, const TProcItem& proc, TCodeSectionKind kind,
                          bool& needKeyword, int& line) {
  // Field kind and section kind are matched side by side below, because a section may appear as
  // single fields or as a section item. Any kind not named here counts as fkStatic.
  const TFieldKind fieldKind = kind == cskVar              ? fkInstance
                               : kind == cskConst          ? fkConst
                               : kind == cskResourceString ? fkResourceString
                                                           : fkStatic;
  const std::unique_ptr<TProcItem> copy = ExploredRoutine(editor, proc);
  // Walking from the last child makes the first match the lowest declaration of its kind, so the
  // new one lands behind all its siblings.
  for (int i = copy->GetChildCount() - 1; i >= 0; --i) {
    const TCodeItem* child = copy->GetChild(i);
    const auto* field = dynamic_cast<const TFieldItem*>(child);
    const auto* section = dynamic_cast<const TCodeSectionItem*>(child);
    if ((field != nullptr && field->FieldKind() == fieldKind) ||
        (section != nullptr && section->SectionKind() == kind)) {
      needKeyword = false;
      line = child->GetLastLine() + 1;
      // A declaration in a conditional block that the routine's heading is
      // not in would be one branch's only: the new one goes below the
      // blocks, in a section of its own.
      const int depth = editor.ConditionalDepthAt(proc.LineNr());
      // For a heading at depth 0 and an insertion line at depth 1, the line moves down until it is
      // out of the block. The keyword is then needed, since the section above may be absent in the
      // other branch.
      if (editor.ConditionalDepthAt(line) > depth) {
        line = editor.OutOfConditionalBlocks(line, depth);
        needKeyword = true;
      }
      return;
    }
  }
  needKeyword = true;
  line = proc.GetBodyStartLine();
  if (kind == cskConst) line = std::min(line, proc.GetHeaderLastLine() + 1);
}

// ---- writing declarations ------------------------------------------------------------------

void DeclareLocalVariable(TPascalModuleEditor& editor, TProcItem& proc, const String& name, const String& typeName) {
  bool needVar = false;
  int line = 0;
  // This search belongs to the editor and is also given the name and type, while
  // InsertLocalVarDeclarations uses FindSectionInsertion, which knows only the section kind.
  editor.FindLocalVarInsertion(proc, name, needVar, line, typeName);
  WriteLocalVarDeclaration(editor, proc, needVar, line, name, typeName);
}

void WriteLocalVarDeclaration(TPascalModuleEditor& editor, const TProcItem& proc, bool needVar, int line,
                              const String& name, const String& typeName) {
  const int indent = GetItemIndent(editor, proc);
  TStringList& buffer = editor.Buffer();
  // The buffer may still hold the lines of an earlier edit, and these would be inserted along with
  // the declaration.
  buffer.Clear();
  if (needVar) buffer.Add(Spaces(indent) + u"var");
  // The declaration stands one block deeper than the routine: with an indent of 2 and a block
  // indention of 2, "Count" of type Integer becomes four spaces and "Count: Integer;".
  buffer.Add(Format(u"%s%s: %s;", {Spaces(indent + editor.Options().BlockIndention()), name, typeName}));
  editor.InsertBuffer(nullptr, line, true);
}

String RememberedVarType(const String& name) {
  // History entries read "name=type" and are split at the first "=", so a type text may itself
  // contain one. The first entry that matches wins, and the Hungarian rules are asked only when
  // none does.
  for (const String& entry : VarLookupHistory(kPascal)) {
    const size_t eq = entry.find(u'=');
    if (eq != String::npos && SameText(StringView(entry).substr(0, eq), name)) return entry.substr(eq + 1);
  }
  String typeName;
  if (HungarianTypeOf(kPascal, name, typeName)) return typeName;
  return String();
}

void InsertLocalVarDeclarations(TPascalModuleEditor& editor, TProcItem& proc, TCodeSectionKind kind,
                                const String& text) {
  TEditTransaction transaction(editor);
  bool needKeyword = false;
  int line = 0;
  FindSectionInsertion(editor, proc, kind, needKeyword, line);
  const int indent = GetItemIndent(editor, proc);
  TStringList lines;
  lines.SetText(text);
  editor.Buffer().Clear();
  if (needKeyword) editor.Buffer().Add(Spaces(indent) + CodeSectionKeyword(kind));
  // The text's own leading blanks are dropped, so every line ends up at the same depth; relative
  // indentation within a multi-line declaration is not kept.
  for (int i = 0; i < lines.Count(); ++i)
    editor.Buffer().Add(Spaces(indent + editor.Options().BlockIndention()) + TrimLeft(lines.Strings(i)));
  editor.InsertBuffer(nullptr, line, false);
}

void CollectLocalVariables(const TPascalModuleEditor& editor, const TProcItem& proc, TStringList& dictionary) {
  // Set before the first lookup, because IndexOfName below has to treat "count" and "Count" as the
  // same name.
  dictionary.SetCaseSensitive(false);
  const std::unique_ptr<TProcItem> copy = ExploredRoutine(editor, proc);
  for (int i = 0; i < copy->GetChildCount(); ++i) {
    const auto* field = dynamic_cast<const TFieldItem*>(copy->GetChild(i));
    if (field == nullptr || field->FieldKind() != fkInstance) continue;
    // A combined declaration "A, B: Integer" names several variables.
    const StringView names = field->Name();
    // For "A, B" (size 4) the first comma is at 1, giving "A"; the next search starts at 2, finds
    // no comma and takes "B" up to 4; then at is 5 and the loop ends. An empty piece is skipped.
    for (size_t at = 0; at <= names.size();) {
      size_t end = names.find(u',', at);
      if (end == String::npos) end = names.size();
      const String name = Trim(names.substr(at, end - at));
      if (!name.empty() && dictionary.IndexOfName(name) < 0) dictionary.Add(name + u"=" + field->GetDataName());
      at = end + 1;
    }
  }
}

bool LocalOrParameterExists(const TPascalModuleEditor& editor, const TProcItem& proc, const String& name) {
  TStringList dictionary;
  CollectLocalVariables(editor, proc, dictionary);
  // Parameters join the same dictionary after the locals, so one case-insensitive lookup at the
  // end covers both.
  const std::unique_ptr<TParamList> params = proc.GetParamList();
  for (int i = 0; i < params->Count(); ++i) {
    const TParam* param = params->GetParam(i);
    if (dictionary.IndexOfName(param->Name()) < 0) dictionary.Add(param->Name() + u"=" + param->TypeName());
  }
  return dictionary.IndexOfName(name) >= 0;
}

bool ConfirmLocalVariable(const TPascalModuleEditor& editor, const TProcItem& proc, TLocalVarData& data) {
  // The existence check runs again after each round, since the user may have typed another name
  // that is taken as well.
  for (;;) {
    if (!EditLocalVarData(data)) return false;
    if (!LocalOrParameterExists(editor, proc, data.Name)) return true;
    switch (AskUser(Format(kLocalVarExists, {data.Name}), TMsgDlgType::mtWarning, mbYesNoCancel)) {
      // Yes accepts the duplicate knowingly; no further check of the name follows in the caller.
      case mrYes: return true;
      case mrNo: continue;  // the dialog again, with the values entered
      default: return false;
    }
  }
}

void GuessLocalVariable(TPascalModuleEditor& editor, TLocalVarData& data) {
  // Everything runs inside Tolerant, so an analysis that fails halfway still leaves a name found
  // earlier in data. Returning from the lambda ends only the guessing, not the command.
  Tolerant([&] {
    int line = 0;
    int column = 0;
    TProcItem* proc = nullptr;
    if (!editor.GetProcAtCursor(line, column, proc) || proc == nullptr) return;
    const TStrings* lines = editor.TextLines();
    if (lines == nullptr) return;
    TCodeItem* scope = nullptr;
    TCodeItem* item = nullptr;
    ItemAtCursor(editor, scope, item);
    TPascalParamDetector detector(editor, proc, scope);
    TPascalAssignmentAnalyzer analyzer(*lines);
    analyzer.Analyze(line);
    const String assigned = Trim(analyzer.AssignedText());
    TRect selection;
    const bool selected = editor.EditorInterface()->GetSelection(selection);
    // The assignment's target is proposed only when the caller gave no name and nothing is
    // selected; a selection is taken as the user's own choice of name.
    if (data.Name.empty() && !selected && analyzer.HasAssignment()) {
      // The target must be a new plain name: not a child of the routine, not known to the
      // detector, not a function's Result, and valid as a variable name. Without a validator it is
      // not proposed.
      const std::shared_ptr<TIdentifierValidator> validator = proc->GetIdentifierValidator();
      const bool usable = !assigned.empty() && proc->FindChild(assigned, kAllKinds) == nullptr &&
                          !detector.IsKnown(assigned) && !(proc->IsFunctionLike() && SameText(assigned, u"Result")) &&
                          validator != nullptr && validator->IsValidName(ckVar, assigned);
      // The type below is still chosen by where the caret stands.
      if (usable) data.Name = assigned;
    }
    // The fallback is the selection or the word at the caret, taken without the tests above; the
    // dialog is where it can still be corrected.
    if (data.Name.empty()) {
      String word;
      editor.EditorInterface()->GetSelectedTextOrWord(word);
      data.Name = Trim(word);
    }
    // The assignment's type comes first and the remembered or Hungarian type only fills a gap, so
    // the name must be settled before this point.
    AssignmentType(detector, analyzer, line, column, data.TypeName);
    CompleteType(data.Name, data.TypeName);
  });
}

void AddLocalVariable(TPascalModuleEditor& editor) {
  // A synchronizer that fails to flush ends the command with no message and no change; without a
  // synchronizer the command goes on.
  if (editor.Synchronizer() != nullptr && !editor.Synchronizer()->Flush()) return;
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  // The refusal comes before the transaction is opened, so nothing has to be rolled back.
  if (!editor.GetProcAtCursor(line, column, proc) || proc == nullptr) throw EQoToolsException(kOnlyOnImplementations);
  TEditTransaction transaction(editor);
  TLocalVarData data;
  InitLocalVarData(String(), data, kPascal, 0);
  data.Options = TLocalVarData::kFocusType | TLocalVarData::kWithInitializer;
  GuessLocalVariable(editor, data);
  // With no name to propose, the dialog opens on "I" of the integer type, and a type that was
  // guessed for the missing name is replaced.
  if (data.Name.empty()) {
    data.Name = u"I";
    data.TypeName = PascalDataTypeName(TDataType::dtInteger);
  }
  if (data.TypeName.empty()) data.TypeName = PascalDataTypeName(TDataType::dtInteger);
  if (!ConfirmLocalVariable(editor, *proc, data)) return;
  // The body start before the declaration moves it.
  int* bodyStart = editor.LineMarkers().Add(proc->GetBodyStartLine());
  // The declaration adds lines above the body, so a plain line number taken earlier would be out
  // of date; the marker registered above is read again for the initializer.
  DeclareLocalVariable(editor, *proc, data.Name, data.TypeName);
  const String initializer = Trim(data.Initializer);
  if (!initializer.empty()) {
    editor.Buffer().Clear();
    editor.Buffer().Add(Spaces(GetItemIndent(editor, *proc) + editor.Options().BlockIndention()) + initializer);
    // One past the marker is the line below "begin", which makes the initializer the first
    // statement of the body.
    editor.InsertBuffer(nullptr, *bodyStart + 1, false);
  }
  // The marker is handed back once its last use is over; bodyStart must not be read after this.
  editor.LineMarkers().Remove(bodyStart);
  CompleteUnitOfType(editor, data.TypeName, false);
}

void DetectParameters(TPascalModuleEditor& editor, TParamWizardData* data) {
  if (data == nullptr) return;
  Tolerant([&] {
    int line = 0;
    int column = 0;
    TProcItem* proc = nullptr;
    const TStrings* lines = editor.TextLines();
    if (lines != nullptr && editor.GetProcAtCursor(line, column, proc) && proc != nullptr) {
      TCodeItem* scope = nullptr;
      TCodeItem* item = nullptr;
      ItemAtCursor(editor, scope, item);
      TPascalParamDetector detector(editor, proc, scope);
      TPascalAssignmentAnalyzer analyzer(*lines);
      analyzer.Analyze(line);
      // In a for loop the proposed type is left as the caller set it, apart from the completion by
      // name below.
      if (!analyzer.IsForLoop()) AssignmentType(detector, analyzer, line, column, data->ProposedType);
    }
  });
  // Stands outside Tolerant, so the name can still supply a type when the analysis failed or no
  // routine was at the caret.
  CompleteType(data->ProposedName, data->ProposedType);
}

void EditParametersAtCursor(TPascalModuleEditor& editor) {
  RunParamWizard(editor, TParamWizardData::kModePropose, TSourceLanguageKind::lanPascal,
                 TCodeItems{ckProcedure, ckMethod, ckMethodImpl}, nullptr);
}

}  // namespace qor

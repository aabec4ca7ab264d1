// The local-variable services of the Pascal module editor: where local
// declarations go, the Add Local Variable command with its name and type
// proposal, the duplicate-name loop of the dialog, and the type proposal of
// the parameter wizard.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/MemberItems.h"
#include "codemodel/model/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/pascal/PascalEditorTools.h"
#include "editing/pascal/PascalModuleEditor.h"
#include "editing/pascal/PascalParamDetection.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/QoExceptions.h"
#include "foundation/UserQuestions.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;

// A negative count becomes 0; cast to size_t directly it would be an enormous length.
String Spaces(int count) { return String(static_cast<size_t>(std::max(count, 0)), u' '); }

// Runs f; a failed analysis keeps what was found so far. Programming errors
// pass.
template <class F>
void Tolerant(F f) {
  // std::logic_error derives from std::exception, so its handler has to come first or programming
  // errors would be swallowed with the rest. Since f works on captured variables, whatever it
  // assigned before the exception remains.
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
  // A type already determined is never overwritten, and a name that yields nothing leaves typeName
  // as it was.
  if (!TCustomPascalParamDetector::IsUndeterminedType(typeName)) return;
  const String remembered = RememberedVarType(name);
  if (!remembered.empty()) typeName = remembered;
}

// The type of an assignment's variable: on or before ":=" the right side's,
// behind it the assigned text's. Unchanged without an assignment.
void AssignmentType(TCustomPascalParamDetector& detector, const TPascalAssignmentAnalyzer& analyzer, int line,
                    int column, String& typeName) {
  if (!analyzer.HasAssignment()) return;
  // In "Total := Count" a caret on Total asks what Total should be, so the type comes from Count.
  // A caret on Count asks what would fit there, so it comes from Total. An incomplete right side
  // gives no type and leaves typeName alone.
  if (!analyzer.IsBeforeOrAtAssignment(line, column)) {
    const String assigned = Trim(analyzer.AssignedText());
    if (!assigned.empty()) typeName = detector.ParamDeclaration(assigned);
  } else if (analyzer.HasCompleteExpression()) {
    typeName = detector.ParamDeclaration(Trim(analyzer.ExpressionText()));
  }
}

}  // namespace

std::unique_ptr<TProcItem> TPascalModuleEditor::ExploredRoutine(const TProcItem& proc) const {
  // The body is explored on a clone, so the local declarations found there do not end up as
  // children of the model's own routine. Without text lines the clone is returned unexplored.
  std::unique_ptr<TProcItem> copy = CloneRoutine(proc);
  if (const TStrings* lines = TextLines()) {
    TDelphiModuleExplorer explorer;
    explorer.ExploreRoutineBody(copy.get(), lines);
  }
  return copy;
}

void TPascalModuleEditor::FindSectionInsertion(const TProcItem& proc, TCodeSectionKind kind, bool& needKeyword,
                                               int& line) const {
  const TFieldKind fieldKind = kind == cskVar              ? fkInstance
                               : kind == cskConst          ? fkConst
                               : kind == cskResourceString ? fkResourceString
                                                           : fkStatic;
  const std::unique_ptr<TProcItem> copy = ExploredRoutine(proc);
  for (int i = copy->GetChildCount() - 1; i >= 0; --i) {
    const TCodeItem* child = copy->GetChild(i);
    const auto* field = dynamic_cast<const TFieldItem*>(child);
    const auto* section = dynamic_cast<const TCodeSectionItem*>(child);
    if ((field != nullptr && field->FieldKind() == fieldKind) ||
        (section != nullptr && section->SectionKind() == kind)) {
      needKeyword = false;
      line = child->GetLastLine() + 1;
      return;
    }
  }
  needKeyword = true;
  line = proc.GetBodyStartLine();
  if (kind == cskConst) line = std::min(line, proc.GetHeaderLastLine() + 1);
}

void TPascalModuleEditor::FindLocalVarInsertion(TProcItem& proc, const String&, bool& needVar, int& line,
                                                const String&) {
  FindSectionInsertion(proc, cskVar, needVar, line);
}

void TPascalModuleEditor::DeclareLocalVariable(TProcItem& proc, const String& name, const String& typeName) {
  // The qualifier is needed: an unqualified name would find this member first and hide the free
  // function that takes the editor.
  qor::DeclareLocalVariable(*this, proc, name, typeName);
}

void TPascalModuleEditor::InsertLocalVarDeclarations(TProcItem& proc, TCodeSectionKind kind, const String& text) {
  TEditTransaction transaction(*this);
  bool needKeyword = false;
  int line = 0;
  // Position and indent are both settled before the buffer is inserted, while the routine's line
  // numbers still match the text.
  FindSectionInsertion(proc, kind, needKeyword, line);
  const int indent = GetItemIndent(proc);
  TStringList lines;
  lines.SetText(text);
  Buffer().Clear();
  if (needKeyword) Buffer().Add(Spaces(indent) + CodeSectionKeyword(kind));
  // Each line loses its own leading blanks and gets one common indent, so differences in
  // indentation inside text are not kept. For a routine at indent 2 with a block indention of 2,
  // the keyword gets two blanks and each declaration four.
  for (int i = 0; i < lines.Count(); ++i)
    Buffer().Add(Spaces(indent + Options().BlockIndention()) + TrimLeft(lines.Strings(i)));
  InsertBuffer(nullptr, line, false);
}

void TPascalModuleEditor::CollectLocalVariables(const TProcItem& proc, TStringList& dictionary) const {
  // Pascal identifiers ignore case, so "count" and "Count" must meet in the dictionary.
  dictionary.SetCaseSensitive(false);
  const std::unique_ptr<TProcItem> copy = ExploredRoutine(proc);
  for (int i = 0; i < copy->GetChildCount(); ++i) {
    const auto* field = dynamic_cast<const TFieldItem*>(copy->GetChild(i));
    if (field == nullptr || field->FieldKind() != fkInstance) continue;
    // A combined declaration "A, B: Integer" names several variables.
    const StringView names = field->Name();
    // For "A, B" the comma at 1 yields "A" and at becomes 2; no further comma sets end to 4,
    // yielding "B", and at becomes 5, which ends the loop. An empty piece is dropped, and a name
    // already present keeps its first type.
    for (size_t at = 0; at <= names.size();) {
      size_t end = names.find(u',', at);
      if (end == String::npos) end = names.size();
      const String name = Trim(names.substr(at, end - at));
      if (!name.empty() && dictionary.IndexOfName(name) < 0) dictionary.Add(name + u"=" + field->GetDataName());
      at = end + 1;
    }
  }
}

bool TPascalModuleEditor::LocalOrParameterExists(const TProcItem& proc, const String& name) const {
  TStringList dictionary;
  CollectLocalVariables(proc, dictionary);
  // Parameters join the dictionary CollectLocalVariables has filled, so its case-insensitive
  // lookup covers them as well.
  const std::unique_ptr<TParamList> params = proc.GetParamList();
  for (int i = 0; i < params->Count(); ++i) {
    const TParam* param = params->GetParam(i);
    if (dictionary.IndexOfName(param->Name()) < 0) dictionary.Add(param->Name() + u"=" + param->TypeName());
  }
  return dictionary.IndexOfName(name) >= 0;
}

bool TPascalModuleEditor::ConfirmLocalVariable(const TProcItem& proc, TLocalVarData& data) const {
  for (;;) {
    if (!EditLocalVarData(data)) return false;
    if (!LocalOrParameterExists(proc, data.Name)) return true;
    // Yes accepts the duplicate name as entered, and any answer other than Yes or No gives up.
    // Since data is kept between rounds, No lets the user correct the name without retyping the
    // rest.
    switch (AskUser(Format(kLocalVarExists, {data.Name}), TMsgDlgType::mtWarning, mbYesNoCancel)) {
      case mrYes: return true;
      case mrNo: continue;  // the dialog again, with the values entered
      default: return false;
    }
  }
}

void TPascalModuleEditor::GuessLocalVariable(TLocalVarData& data) {
  // The fields of data are filled step by step, so an analysis that fails late still leaves, for
  // instance, the name it had found. The early returns leave only this lambda and mean that no
  // proposal can be made.
  Tolerant([&] {
    int line = 0;
    int column = 0;
    TProcItem* proc = nullptr;
    if (!GetProcAtCursor(line, column, proc) || proc == nullptr) return;
    const TStrings* lines = TextLines();
    if (lines == nullptr) return;
    TCodeItem* scope = nullptr;
    TCodeItem* item = nullptr;
    ItemAtCursor(scope, item);
    TPascalParamDetector detector(*this, proc, scope);
    TPascalAssignmentAnalyzer analyzer(*lines);
    analyzer.Analyze(line);
    const String assigned = Trim(analyzer.AssignedText());
    TRect selection;
    const bool selected = EditorInterface()->GetSelection(selection);
    // A selection is an explicit choice of name, so the assignment's left side is considered only
    // without one and only when no name was given.
    if (data.Name.empty() && !selected && analyzer.HasAssignment()) {
      const std::shared_ptr<TIdentifierValidator> validator = proc->GetIdentifierValidator();
      // The left side is proposed only if it is still undeclared: not a child of the routine, not
      // known to the detector, not a function's Result, and a valid variable name. "Total := 5"
      // with Total unknown proposes Total, while "Result := 5" in a function falls through to the
      // word at the caret.
      const bool usable = !assigned.empty() && proc->FindChild(assigned, kAllKinds) == nullptr &&
                          !detector.IsKnown(assigned) && !(proc->IsFunctionLike() && SameText(assigned, u"Result")) &&
                          validator != nullptr && validator->IsValidName(ckVar, assigned);
      // The type below is still chosen by where the caret stands.
      if (usable) data.Name = assigned;
    }
    if (data.Name.empty()) {
      String word;
      EditorInterface()->GetSelectedTextOrWord(word);
      data.Name = Trim(word);
    }
    // The assignment is asked first. CompleteType runs after it and only fills in a type that is
    // still undetermined, so it needs the final name.
    AssignmentType(detector, analyzer, line, column, data.TypeName);
    CompleteType(data.Name, data.TypeName);
  });
}

void TPascalModuleEditor::AddLocalVariable() {
  if (Synchronizer() != nullptr && !Synchronizer()->Flush()) return;
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  // Unlike GuessLocalVariable, which quietly makes no proposal here, the command itself tells the
  // user that it needs a routine.
  if (!GetProcAtCursor(line, column, proc) || proc == nullptr) throw EQoToolsException(kOnlyOnImplementations);
  TEditTransaction transaction(*this);
  TLocalVarData data;
  InitLocalVarData(String(), data, kPascal, 0);
  data.Options = TLocalVarData::kFocusType | TLocalVarData::kWithInitializer;
  GuessLocalVariable(data);
  if (data.Name.empty()) {
    data.Name = u"I";
    data.TypeName = PascalDataTypeName(TDataType::dtInteger);
  }
  if (data.TypeName.empty()) data.TypeName = PascalDataTypeName(TDataType::dtInteger);
  // Nothing has been edited yet, so cancelling leaves the text unchanged.
  if (!ConfirmLocalVariable(*proc, data)) return;
  // The body start before the declaration moves it.
  int* bodyStart = AddLineMarker(proc->GetBodyStartLine());
  DeclareLocalVariable(*proc, data.Name, data.TypeName);
  const String initializer = Trim(data.Initializer);
  if (!initializer.empty()) {
    Buffer().Clear();
    Buffer().Add(Spaces(GetItemIndent(*proc) + Options().BlockIndention()) + initializer);
    InsertBuffer(nullptr, *bodyStart + 1, false);
  }
  RemoveLineMarker(bodyStart);
  CompleteUnitOfType(*this, data.TypeName, false);
}

void TPascalModuleEditor::DetectParameters(TParamWizardData* data) {
  if (data == nullptr) return;
  Tolerant([&] {
    int line = 0;
    int column = 0;
    TProcItem* proc = nullptr;
    const TStrings* lines = TextLines();
    // GetProcAtCursor fills line, column and proc, so it must succeed before the analyzer can be
    // given a line.
    if (lines != nullptr && GetProcAtCursor(line, column, proc) && proc != nullptr) {
      TCodeItem* scope = nullptr;
      TCodeItem* item = nullptr;
      ItemAtCursor(scope, item);
      TPascalParamDetector detector(*this, proc, scope);
      TPascalAssignmentAnalyzer analyzer(*lines);
      analyzer.Analyze(line);
      // The assignment in a for loop header gives no type here, and the proposal passes unchanged
      // to CompleteType.
      if (!analyzer.IsForLoop()) AssignmentType(detector, analyzer, line, column, data->ProposedType);
    }
  });
  // Outside Tolerant, so a type derived from the name is still proposed when the analysis failed
  // or the caret is in no routine.
  CompleteType(data->ProposedName, data->ProposedType);
}

}  // namespace qor

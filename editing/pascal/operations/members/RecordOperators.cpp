/*
 * Turns chosen rows of a fixed operator table into class operator declarations and pastes them
 * into the record at the caret. Row numbers are what travels between the steps: the dialog fills a
 * list of them, OperatorsStillFree thins it against the record, and WriteOperatorTemplate turns
 * the rest into source text. The checks on editor, dialog and free operators come before the
 * transaction opens, so a refusal there leaves the text alone. Name tests and row access share the
 * one table, which is never written.
 */
#include "editing/pascal/operations/members/RecordOperators.h"

#include <algorithm>
#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// A row's position is its identity for the dialog and the functions below, so reordering rows
// changes what a chosen index means. Names are unique, symbols are not: "not" stands for both
// LogicalNot and BitwiseNot, so a row can't be looked up by its symbol.
const TOperatorEntry kOperatorTable[kOperatorCount] = {
    {u"Implicit", okConversion, u"implicit typecast"},
    {u"Explicit", okConversion, u"explicit typecast"},
    {u"Negative", okUnary, u"-"},
    {u"Positive", okUnary, u"+"},
    {u"Inc", okUnary, u"Inc"},
    {u"Dec", okUnary, u"Dec"},
    {u"LogicalNot", okUnary, u"not"},
    {u"BitwiseNot", okUnary, u"not"},
    {u"Trunc", okUnary, u"Trunc"},
    {u"Round", okUnary, u"Round"},
    {u"Equal", okComparison, u"="},
    {u"NotEqual", okComparison, u"<>"},
    {u"GreaterThan", okComparison, u">"},
    {u"GreaterThanOrEqual", okComparison, u">="},
    {u"LessThan", okComparison, u"<"},
    {u"LessThanOrEqual", okComparison, u"<="},
    {u"Add", okBinary, u"+"},
    {u"Subtract", okBinary, u"-"},
    {u"Multiply", okBinary, u"*"},
    {u"Divide", okBinary, u"/"},
    {u"IntDivide", okBinary, u"div"},
    {u"Modulus", okBinary, u"mod"},
    {u"LeftShift", okBinary, u"shl"},
    {u"RightShift", okBinary, u"shr"},
    {u"ShiftLeft", okBinary, u"shl"},
    {u"ShiftRight", okBinary, u"shr"},
    {u"LogicalAnd", okBinary, u"and"},
    {u"LogicalOr", okBinary, u"or"},
    {u"LogicalXor", okBinary, u"xor"},
    {u"BitwiseAnd", okBinary, u"and"},
    {u"BitwiseOr", okBinary, u"or"},
    {u"BitwiseXor", okBinary, u"xor"},
};

namespace {

const TOperatorEntry& Row(int index) {
  // Indices come from outside, through the dialog hook, so the range is checked before the raw
  // array is read: 31 is the last good index, 32 and -1 throw.
  if (index < 0 || index >= kOperatorCount) throw EListError(Format(u"Operator index out of bounds (%d)", {index}));
  return kOperatorTable[index];
}

bool IsClassOperator(const TCodeItem& item) {
  const auto* method = dynamic_cast<const TMethodItem*>(&item);
  return method != nullptr && method->Kind() == ckMethod && method->MethodKind() == mkOperator;
}

bool DeclaresOperator(const TClassItem& classItem, StringView name) {
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    const TCodeItem& child = *classItem.GetChild(i);
    // Both tests are needed: an ordinary method that happens to be called Add does not use up the
    // Add operator.
    if (IsClassOperator(child) && SameText(child.Name(), name)) return true;
  }
  return false;
}

}  // namespace

bool IsOperatorName(StringView name) {
  // Only the conversion rows count here, despite the general name: "implicit" is accepted, "Add"
  // is not. IsRecordOperatorName covers the whole table.
  return std::any_of(std::begin(kOperatorTable), std::end(kOperatorTable),
                     [&](const TOperatorEntry& e) { return e.kind == okConversion && SameText(name, e.name); });
}

bool IsRecordOperatorName(StringView name) {
  return std::any_of(std::begin(kOperatorTable), std::end(kOperatorTable),
                     [&](const TOperatorEntry& e) { return SameText(name, e.name); });
}

bool OperatorOnlyOnce(const TOperatorEntry& entry) { return entry.kind != okConversion; }

void WriteOperatorTemplate(TStrings& lines, const std::vector<int>& indices, const String& typeName) {
  // The template is built in a local list and appended at the end, so an index that Row refuses
  // leaves the caller's lines untouched.
  TStringList text;
  text.Add(u"unit CodeTemplate");
  text.Add(u"interface");
  text.Add(u"type");
  text.Add(u"  TCodeTemplate = record");
  text.Add(u"  public");
  for (int index : indices) {
    const TOperatorEntry& entry = Row(index);
    const bool twoOperands = entry.kind == okComparison || entry.kind == okBinary;
    const String params = Format(twoOperands ? u"A, B: %s" : u"A: %s", {typeName});
    // A comparison gives a Boolean whatever the record is; the other kinds give the record type.
    // For TVec, the Add row becomes "class operator Add(A, B: TVec): TVec;".
    const String result = entry.kind == okComparison ? PascalDataTypeName(TDataType::dtBoolean) : typeName;
    text.Add(Format(u"class operator %s(%s): %s%s;",
                    {String(entry.name), params, result, String(entry.kind == okConversion ? u" overload" : u"")}));
  }
  text.Add(u"  end;");
  text.Add(u"implementation");
  text.Add(u"end.");
  lines.AddStrings(text);
}

std::vector<int> OperatorsStillFree(const TClassItem& classItem, const std::vector<int>& indices) {
  std::vector<int> free(indices);
  // Going backwards keeps the positions still to visit valid after an erase. The index is signed
  // so that the loop can end at -1, also for an empty list. With Add declared already, rows {0,
  // 16, 10} become {0, 10}.
  for (auto i = static_cast<std::ptrdiff_t>(free.size()) - 1; i >= 0; --i) {
    const TOperatorEntry& entry = Row(free[static_cast<std::size_t>(i)]);
    if (OperatorOnlyOnce(entry) && DeclaresOperator(classItem, entry.name)) free.erase(free.begin() + i);
  }
  if (free.empty()) throw EQoToolsException(kNoOperatorsLeft);
  return free;
}

TClassItem& CheckAddOperators(TModuleEditor& editor) {
  TClassItem* classItem = CurrentClass(editor, ckMethod);
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  // The editor type tested here is what AddRecordOperators relies on for its unchecked cast.
  if (dynamic_cast<TRavonEditor*>(&editor) == nullptr || classifier == nullptr ||
      !classifier->GetMethodKinds().Contains(mkOperator))
    RaiseNotAllowedOnClassifier();
  return *classItem;
}

void AddOperatorsToClass(TRavonEditor& editor, TClassItem& classItem) {
  const auto& dialog = ModuleEditorHooks().ExecuteOperatorsDialog;
  if (!dialog) throw EQoToolsException(kOperatorsDialogNotAvailable);
  if (TEditSynchronizer* synchronizer = editor.Synchronizer()) synchronizer->Flush();
  std::vector<int> chosen;
  if (!dialog(String(classItem.Name()), chosen)) return;
  // The filter runs after the dialog and before the transaction, so its exception for an empty
  // result comes before any edit.
  const std::vector<int> operators = OperatorsStillFree(classItem, chosen);
  TStringList text;
  WriteOperatorTemplate(text, operators, String(classItem.Name()));

  TEditTransaction transaction(editor);
  // The paste refuses before its first write; the overloads are marked
  // after it, on the class's older declarations of each conversion chosen.
  editor.PasteMembers(&classItem, text, 0);
  for (int index : operators) {
    const TOperatorEntry& entry = Row(index);
    if (!OperatorOnlyOnce(entry)) MarkSameNameOverloads(editor, classItem, entry.name);
  }
}

void AddRecordOperators(TModuleEditor& editor) {
  TClassItem& classItem = CheckAddOperators(editor);
  AddOperatorsToClass(static_cast<TRavonEditor&>(editor), classItem);
}

}  // namespace qor

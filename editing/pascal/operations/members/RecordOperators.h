// Add Operators: class operators for a Pascal record, picked from the fixed
// table of the language's 32 record operators.
//
// The operators dialog (a hook the add-in installs, ModuleEditorHooks.h)
// answers the chosen rows; the operation writes them as a template unit
// whose one record holds their declarations (WriteOperatorTemplate) and
// pastes its members into the record at the caret with their
// implementations (PasteMembers, RavonPaste.h).
//
// Only the conversion operators (Implicit, Explicit) can be declared more
// than once in a record, as overloads that differ by their types; every
// other operator the record declares already is left out of the paste.
//
// CheckAddOperators finds the record and refuses before anything is asked
// or written; AddOperatorsToClass asks and edits, as one transaction (one
// undo step).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TModuleEditor;
class TRavonEditor;

inline constexpr const Char* kNoOperatorsLeft = u"No operators left to insert after removing duplicates";
inline constexpr const Char* kOperatorsDialogNotAvailable = u"Create Operators is not available yet";

// What an operator takes and gives: a conversion (one operand, the record
// as result, overloaded by its types), one operand, a comparison (two
// operands, a Boolean result) or two operands (the record as result).
enum TOperatorKind : std::uint8_t { okConversion, okUnary, okComparison, okBinary };

struct TOperatorEntry {
  const Char* name;
  TOperatorKind kind;
  const Char* symbol;
};

inline constexpr int kOperatorCount = 32;
extern const TOperatorEntry kOperatorTable[kOperatorCount];

// The name of a conversion operator ("Implicit", "Explicit"), ignoring case.
bool IsOperatorName(StringView name);
// One of the 32 operator names, ignoring case.
bool IsRecordOperatorName(StringView name);
// A record may declare an operator of this row once only (every row but
// the conversions).
bool OperatorOnlyOnce(const TOperatorEntry& entry);

// Appends the template unit "CodeTemplate" whose record "TCodeTemplate"
// declares the operators of the rows in indices, in that order, for the
// record type typeName. EListError for an index outside the table.
void WriteOperatorTemplate(TStrings& lines, const std::vector<int>& indices, const String& typeName);

// The rows of indices a record may still declare: from the last one
// chosen, a row that may be declared once is dropped when classItem
// declares a class operator of its name already. kNoOperatorsLeft when
// none is left.
[[nodiscard]] std::vector<int> OperatorsStillFree(const TClassItem& classItem, const std::vector<int>& indices);

// The record at the caret, when the editor is the Pascal one and the
// record's classifier has operators; kNotAllowedOnClassifier otherwise.
[[nodiscard]] TClassItem& CheckAddOperators(TModuleEditor& editor);

// The operators dialog over classItem, then the chosen operators still
// free pasted into it with their implementations, and the class's other
// conversion operators of a chosen name marked overload. The dialog's
// Cancel changes nothing. kOperatorsDialogNotAvailable without the dialog.
void AddOperatorsToClass(TRavonEditor& editor, TClassItem& classItem);

// The command: CheckAddOperators, then AddOperatorsToClass.
void AddRecordOperators(TModuleEditor& editor);

}  // namespace qor

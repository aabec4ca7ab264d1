// Local variables of a Pascal routine: where local declarations go, writing
// them, the routine's local variables, the Add Local Variable command with
// its name and type proposal, the duplicate-name loop of its dialog, and the
// type proposal of the parameter wizard.
//
// Local declarations go into the routine's implementation. The dialog is
// the hook EditLocalVarData (ModuleEditorHooks.h); a refusal is an
// EQoToolsException before any line changes, the dialog's Cancel ends the
// command without a change.
#pragma once

#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TPascalModuleEditor;
class TParamWizardData;
class TProcItem;
struct TLocalVarData;

inline constexpr const Char* kOnlyOnImplementations = u"Operation only allowed on procedure and method implementations";
inline constexpr const Char* kLocalVarExists =
    u"A variable or parameter named %s already exists.\r\nAdd new var %0:s anyway?";

// ---- where declarations go
// A copy of proc (CloneRoutine) with its local declarations explored from
// the text.
std::unique_ptr<TProcItem> ExploredRoutine(const TPascalModuleEditor& editor, const TProcItem& proc);
// Where a declaration of that section kind goes in proc: after the last
// local declaration of its kind (its var section for cskVar), needKeyword
// false; below the conditional blocks it lies in (that the heading is not
// in), needKeyword true; else before the "begin" line (for cskConst the
// line after the header when that comes first), needKeyword true.
void FindSectionInsertion(const TPascalModuleEditor& editor, const TProcItem& proc, TCodeSectionKind kind,
                          bool& needKeyword, int& line);

// ---- writing declarations
// Inside the caller's transaction: "var" (when needed) and
// "<indent>Name: TypeName;" at the editor's FindLocalVarInsertion line.
void DeclareLocalVariable(TPascalModuleEditor& editor, TProcItem& proc, const String& name, const String& typeName);
// "var" (when needed, at the routine's indentation) and the declaration,
// written before line.
void WriteLocalVarDeclaration(TPascalModuleEditor& editor, const TProcItem& proc, bool needVar, int line,
                              const String& name, const String& typeName);
// One transaction: the lines of text (declarations), each indented one
// block deeper than the routine, after the section keyword when needed.
void InsertLocalVarDeclarations(TPascalModuleEditor& editor, TProcItem& proc, TCodeSectionKind kind,
                                const String& text);

// ---- the routine's variables
// The routine's local variables (combined declarations split), name=type,
// each name once (ignoring case) into dictionary.
void CollectLocalVariables(const TPascalModuleEditor& editor, const TProcItem& proc, TStringList& dictionary);
// Whether name is a parameter or a local variable of proc (ignoring case).
bool LocalOrParameterExists(const TPascalModuleEditor& editor, const TProcItem& proc, const String& name);
// The local-variable dialog on data, again while the user declines a name
// that exists already (kLocalVarExists: Yes takes it, No shows the dialog
// again, Cancel gives up). False on Cancel.
bool ConfirmLocalVariable(const TPascalModuleEditor& editor, const TProcItem& proc, TLocalVarData& data);
// The type last used for name (the variable history of Pascal), else the
// Hungarian type of name; empty when neither knows it.
String RememberedVarType(const String& name);

// ---- the commands
// Name and type proposed from the caret (see the implementation).
void GuessLocalVariable(TPascalModuleEditor& editor, TLocalVarData& data);
// The local-variable dialog on the guessed name and type, then the
// declaration, the initializer below "begin" and the type's unit.
// kOnlyOnImplementations without a routine at the caret.
void AddLocalVariable(TPascalModuleEditor& editor);
// The parameter wizard's proposed type for its proposed name.
void DetectParameters(TPascalModuleEditor& editor, TParamWizardData* data);
// The parameter wizard (edit the parameters) on the routine at the caret.
void EditParametersAtCursor(TPascalModuleEditor& editor);

}  // namespace qor

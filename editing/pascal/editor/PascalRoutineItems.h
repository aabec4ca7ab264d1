// The items of Pascal routines: a routine is a declaration (in the
// interface section, or a forward declaration) and an implementation with
// its body, or one item that is both.
#pragma once

#include <memory>
#include <optional>

namespace qor {

class TPascalModuleEditor;
class TProcItem;

// The declaration and implementation of a routine pair (either may be
// nullptr).
struct TRoutinePair {
  TProcItem* Declaration = nullptr;
  TProcItem* Implementation = nullptr;
};

// The pair proc belongs to; none for a routine that is neither.
[[nodiscard]] std::optional<TRoutinePair> DeclarationAndImplementation(TProcItem& proc);
// The implementation takes the declaration's name, visibility, parameters
// and result, keeping its own "external" clause.
void CopyDeclarationToImplementation(const TProcItem& decl, TProcItem& impl);
// A copy of the routine owned by the caller, with proc's parent as its
// owner override.
std::unique_ptr<TProcItem> CloneRoutine(const TProcItem& proc);
// Whether the routine's body holds more than "begin end;".
bool HasBodyCode(const TPascalModuleEditor& editor, const TProcItem& proc);

}  // namespace qor

/*
 * Splits names and judges them through defaults that rest on IsValidIdentifier, the one question a
 * language must answer itself. The defaults call each other virtually, so a language that
 * overrides one question also changes the ones built on it. TBasicIdentValidator picks a Pascal or
 * C# rules object when it is built and passes every question on to it. The check routines at the
 * end ask a validator one question each and throw EQoToolsException when the answer is no.
 */
#include "codemodel/language/LanguageInterfaces.h"

#include <memory>
#include <vector>

#include "codemodel/language/IdentValidators.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ============================================================================
// TIdentifierValidator
// ============================================================================

std::vector<String> TIdentifierValidator::SplitAtDots(const String& name) {
  // A name with n dots gives n + 1 parts, so "A..B" gives "A", "", "B" and an empty name gives one
  // empty part. IsValidDottedName therefore tests at least one part and leaves the verdict on an
  // empty name to IsValidIdentifier.
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = name.find(u'.', start);
    if (at == String::npos) {
      parts.emplace_back(name, start);
      return parts;
    }
    parts.emplace_back(name, start, at - start);
    start = at + 1;
  }
}

String TIdentifierValidator::GetUnqualifiedName(const String& name) const {
  if (name.empty()) return String();
  String namePart, qualifier;
  // The result is ignored on purpose: it is false for a name without a dot too, and there namePart
  // already holds the whole trimmed name.
  SplitQualifiedName(name, 0, namePart, qualifier);
  return namePart;
}

bool TIdentifierValidator::IsValidName(TCodeItemKind, const String& name) const { return IsValidIdentifier(name); }

// Goes through the virtual IsValidName with ckMethod, so a language that overrides only
// IsValidName also changes which method names pass.
bool TIdentifierValidator::IsValidMethodName(const String& name) const { return IsValidName(ckMethod, name); }

bool TIdentifierValidator::IsValidDottedName(const String& name) const {
  for (const String& part : SplitAtDots(name)) {
    if (!IsValidIdentifier(part)) return false;
  }
  return true;
}

bool TIdentifierValidator::IsValidTypeName(TCodeItemKind, const String& name) const { return IsValidIdentifier(name); }

bool TIdentifierValidator::IsValidNamespaceName(const String& name) const { return IsValidDottedName(name); }

void TIdentifierValidator::SplitGenericName(const String& name, String& baseName, int& isGeneric,
                                            String& typeParams) const {
  // The outputs get their non-generic values first, so both early returns below leave a complete
  // answer. "A>" ends with isGeneric 1, the base name "A>" and no type parameters.
  baseName = name;
  typeParams.clear();
  isGeneric = 0;
  if (name.empty() || name.back() != u'>') return;
  isGeneric = 1;
  // The "<" that opens the final ">", so that nested brackets stay inside the
  // type parameters ("TFoo<T: IComparer<T>>" gives "TFoo"). Where the
  // brackets do not balance, the nearest "<" before the ">" is taken.
  size_t open = String::npos;
  size_t nearest = String::npos;
  // Starts at 1 for the final ">", which the scan skips. In "TFoo<T: IComparer<T>>" the inner ">"
  // raises it to 2, the "<" before the inner T lowers it to 1, and the "<" after TFoo reaches 0
  // and is taken.
  int depth = 1;
  // The decrement inside the condition visits size - 2 down to 0 and stops before the unsigned
  // index could wrap.
  for (size_t i = name.size() - 1; i-- > 0;) {
    if (name[i] == u'>') {
      ++depth;
    } else if (name[i] == u'<') {
      if (nearest == String::npos) nearest = i;
      if (--depth == 0) {
        open = i;
        break;
      }
    }
  }
  // Reached without a match for "A<B>>", where depth only falls back to 1; the nearest "<" then
  // gives "A" and "<B>>".
  if (open == String::npos) open = nearest;
  if (open == String::npos) return;
  typeParams = name.substr(open);
  baseName = name.substr(0, open);
}

bool TIdentifierValidator::SplitQualifiedName(const String& name, int, String& namePart, String& qualifier) const {
  const size_t dot = name.rfind(u'.');
  if (dot == String::npos) {
    namePart = Trim(name);
    qualifier.clear();
    return false;
  }
  // namePart is written before the qualifier is cut from name, so the caller must not pass the
  // same string for both.
  namePart = Trim(StringView(name).substr(dot + 1));
  qualifier = Trim(StringView(name).substr(0, dot));
  return !namePart.empty() && !qualifier.empty();
}

void TIdentifierValidator::SplitNameList(const String& text, TStrings& strings) const {
  SplitNameListInto(text, strings);
}

bool TIdentifierValidator::SplitNameListInto(const String& text, TStrings& strings) const {
  size_t start = 0;
  for (;;) {
    // Entries are appended and strings is not cleared first. "a, ,b" adds "a", "" and "b", and an
    // empty text still adds one empty entry.
    const size_t comma = text.find(u',', start);
    const size_t end = comma == String::npos ? text.size() : comma;
    strings.Add(Trim(StringView(text).substr(start, end - start)));
    if (comma == String::npos) return true;
    start = comma + 1;
  }
}

// ============================================================================
// TBasicIdentValidator
// ============================================================================

namespace {

std::unique_ptr<const TIdentifierValidator> RulesOf(TSourceLanguageKind language) {
  if (language == TSourceLanguageKind::lanCSharp) return std::make_unique<TCSharp1IdentValidator>();
  return std::make_unique<TPascalIdentValidator>();
}

}  // namespace

// rules_ is built from language_, which relies on language_ being declared first in the class. The
// kind is normalised before that, so Language() returns lanCSharp or lanPascal and agrees with the
// rules in use.
TBasicIdentValidator::TBasicIdentValidator(TSourceLanguageKind language)
    : language_(language == TSourceLanguageKind::lanCSharp ? language : TSourceLanguageKind::lanPascal),
      rules_(RulesOf(language_)) {}

TBasicIdentValidator::~TBasicIdentValidator() = default;

// Each virtual of the base is forwarded, even those with a default there. An inherited default
// would run on this object and bypass the overrides of the rules, such as the operator names C#
// accepts as method names. A new virtual in the base needs a forwarder here as well.
String TBasicIdentValidator::GetUnqualifiedName(const String& name) const { return rules_->GetUnqualifiedName(name); }

bool TBasicIdentValidator::IsValidName(TCodeItemKind kind, const String& name) const {
  return rules_->IsValidName(kind, name);
}

bool TBasicIdentValidator::IsValidMethodName(const String& name) const { return rules_->IsValidMethodName(name); }

bool TBasicIdentValidator::IsValidIdentifier(const String& name) const { return rules_->IsValidIdentifier(name); }

bool TBasicIdentValidator::IsValidDottedName(const String& name) const { return rules_->IsValidDottedName(name); }

bool TBasicIdentValidator::IsValidTypeName(TCodeItemKind kind, const String& name) const {
  return rules_->IsValidTypeName(kind, name);
}

bool TBasicIdentValidator::IsValidNamespaceName(const String& name) const { return rules_->IsValidNamespaceName(name); }

void TBasicIdentValidator::SplitGenericName(const String& name, String& baseName, int& isGeneric,
                                            String& typeParams) const {
  rules_->SplitGenericName(name, baseName, isGeneric, typeParams);
}

bool TBasicIdentValidator::SplitQualifiedName(const String& name, int mode, String& namePart, String& qualifier) const {
  return rules_->SplitQualifiedName(name, mode, namePart, qualifier);
}

void TBasicIdentValidator::SplitNameList(const String& text, TStrings& strings) const {
  rules_->SplitNameList(text, strings);
}

bool TBasicIdentValidator::SplitNameListInto(const String& text, TStrings& strings) const {
  return rules_->SplitNameListInto(text, strings);
}

// ---- check routines --------------------------------------------------------------

void RaiseInvalidIdentifier(const String& name) {
  throw EQoToolsException(Format(u"\"%s\" is not a valid identifier", {name}));
}

void RaiseInvalidOperator(const String& name) {
  throw EQoToolsException(Format(u"\"%s\" is not a valid operator", {name}));
}

void CheckIdentifierForKind(const TIdentifierValidator& validator, TCodeItemKind kind, const String& name) {
  if (!validator.IsValidName(kind, name)) RaiseInvalidIdentifier(name);
}

// Asks the method name question, so an ordinary method name passes as well as an operator; only
// the error text speaks of operators.
void CheckOperatorName(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidMethodName(name)) RaiseInvalidOperator(name);
}

void CheckIdentifier(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidIdentifier(name)) RaiseInvalidIdentifier(name);
}

void CheckDottedName(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidDottedName(name)) RaiseInvalidIdentifier(name);
}

void CheckTypeName(const TIdentifierValidator& validator, TCodeItemKind kind, const String& name) {
  if (!validator.IsValidTypeName(kind, name)) RaiseInvalidIdentifier(name);
}

void CheckNamespaceName(const TIdentifierValidator& validator, const String& name) {
  if (!validator.IsValidNamespaceName(name)) RaiseInvalidIdentifier(name);
}

}  // namespace qor

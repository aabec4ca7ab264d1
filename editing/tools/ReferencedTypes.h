// The declaration of a type of another module, read from the module cache,
// as the entity clipboard text a language's GetRefTypeAsCode answers.
//
// The road is the same for every language: the module's text from the
// current module cache, split into lines and explored by the language's
// module explorer; the language supplies only how it finds the type in that
// model and how it writes the type's text.
#pragma once

#include <functional>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleExplorer;
class TModuleItem;

// A type no parsed module declares (or not of the kinds asked for).
inline constexpr const Char* kTypeNotFound = u"type %s not found in parsed modules";

struct TReferencedTypeRules {
  // The type in the explored model of the module whose lines are source;
  // nullptr when it is not there.
  std::function<TCodeItem*(TModuleItem& model, const TStrings& source)> Find;
  // The type's text into lines.
  std::function<void(TCodeItem& type, const TStrings& source, TStrings& lines)> Write;
};

// The type typeName that rules.Find picks out of the module fileName
// (explored by explorer), written by rules.Write into lines.
// EQoToolsException kTypeNotFound when Find answers nullptr; EInvalidOperation
// without a module cache (the add-in starts one before any command runs).
void GetRefTypeAsCodeFrom(TModuleExplorer& explorer, const String& fileName, const String& typeName,
                          const TReferencedTypeRules& rules, TStrings& lines);

}  // namespace qor

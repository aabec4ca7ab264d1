// The snippet types the add-in registers at start-up, with their macro names
// and predefined snippets: property-getter, property-setter and
// method-implementation, first for C#, then for Pascal. Predefined code
// separates its lines by a carriage return alone.
#pragma once

#include "wizards/snippets/CodeSnippets.h"

namespace qor {

// Registers the types in the stores (a type that exists is left as it is).
void RegisterDefaultSnippetTypes(TCodeSnippetStores& stores);
// The same on the process's stores (start-up, after InitCodeSnippets).
void InitQorCodeSnippets();

}  // namespace qor

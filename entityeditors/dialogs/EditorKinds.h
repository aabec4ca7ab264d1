// The editor kinds of the whole system: the 16-bit numbers by which an
// editable names its dialog (TEditable::EditorId) and the editor factory
// finds the editor class registered for it.
//
// Kinds 20 to 34 belong to the code items (the code model answers them,
// TCodeItemEditorId); the others to the settings objects and requests of
// the wizards and tools. Kind 26 (a module) has no editor: editing a module
// item shows the default editor's message. Kind 28 is not used.
#pragma once

#include <cstdint>

#include "codemodel/base/CodeModelTypes.h"

namespace qor {

enum TEditorKind : std::uint16_t {
  ekProcedure = 20,
  ekPascalClass = 21,
  ekField = 22,
  ekMethod = 23,
  ekProperty = 24,
  ekResClause = 25,
  ekModule = 26,
  ekDelegate = 27,
  ekCSMethod = 29,
  ekCSProperty = 30,
  ekCSharpClass = 31,
  ekCSDelegate = 32,
  ekEventInfo = 33,
  ekCSEvent = 34,
  ekIndexerTemplate = 35,
  ekStringIdentTypes = 127,
  ekCodeSnippet = 327,
  ekCodeSnippetType = 328,
  ekResWordOptions = 412,
  ekParameterWizard = 900,
  ekRenameScope = 901,
  ekCreationalWizard = 902,
  ekPastePrototype = 903,
  ekInterfaceWizardOptions = 904,
};

// The code items answer the same numbers.
static_assert(static_cast<int>(ekProcedure) == static_cast<int>(eidRoutine));
static_assert(static_cast<int>(ekPascalClass) == static_cast<int>(eidClass));
static_assert(static_cast<int>(ekField) == static_cast<int>(eidField));
static_assert(static_cast<int>(ekMethod) == static_cast<int>(eidMethod));
static_assert(static_cast<int>(ekProperty) == static_cast<int>(eidProperty));
static_assert(static_cast<int>(ekResClause) == static_cast<int>(eidResClause));
static_assert(static_cast<int>(ekModule) == static_cast<int>(eidModule));
static_assert(static_cast<int>(ekDelegate) == static_cast<int>(eidDelegate));
static_assert(static_cast<int>(ekCSMethod) == static_cast<int>(eidCSharpMethod));
static_assert(static_cast<int>(ekCSProperty) == static_cast<int>(eidCSharpProperty));
static_assert(static_cast<int>(ekCSharpClass) == static_cast<int>(eidCSharpClass));
static_assert(static_cast<int>(ekCSDelegate) == static_cast<int>(eidCSharpDelegate));

}  // namespace qor

// The creational code of C#: the construction code a field, property or
// indexer dialog asks for goes into a new or an existing constructor, the
// destruction code into a new or an existing destructor.
#pragma once

namespace qor {

class TCSharpModuleEditor;
class TCreationalWizardData;

// Nothing unless data is a TCSharpCreationalData with a class.
void ApplyCreationalCode(TCSharpModuleEditor& editor, TCreationalWizardData* data);

}  // namespace qor

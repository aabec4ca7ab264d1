// The constructor and destructor code a Pascal class gets from the
// creational wizard (and from the property and indexer dialogs): a new
// constructor that calls the inherited one first, or the code at the end of
// an existing constructor; a new destructor "Destroy" that calls the
// inherited one last, or the code at the start of an existing destructor.
// An implementation written on one line is split first, so that the code
// lands inside its body.
#pragma once

#include <memory>

#include "editing/core/ModuleEditorData.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TMethodItem;
class TRavonEditor;

class TPascalCreationalData : public TCreationalWizardData {
  QOR_PERSISTENT_CLASS(TPascalCreationalData)

 public:
  TPascalCreationalData();
  ~TPascalCreationalData() override;

  TClassItem* ClassItem = nullptr;
  // A new constructor from ConstructorTemplate (name, parameters,
  // visibility, binding), or the existing Constructor.
  bool NewConstructor = false;
  std::unique_ptr<TMethodItem> ConstructorTemplate;
  TMethodItem* Constructor = nullptr;
  // A new destructor Destroy, or the existing Destructor.
  bool NewDestructor = false;
  TMethodItem* Destructor = nullptr;
  // The code, lines separated by line breaks.
  String ConstructionCode;
  String DestructionCode;
};

// Nothing for data of another language or without a class; one transaction.
void ApplyCreationalCode(TRavonEditor& editor, TCreationalWizardData* data);

}  // namespace qor

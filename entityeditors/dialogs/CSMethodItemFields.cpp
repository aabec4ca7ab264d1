/*
 * Each getter picks one of two fields by testing the cast result kept from construction, while
 * each setter writes the shared field unconditionally and the C# one when present.
 */
#include "entityeditors/dialogs/CSMethodItemFields.h"

#include "editing/csharp/editor/CSharpModuleEditor.h"

namespace qor {

// A failed pointer cast gives null, not an exception, and null selects the shared fields. The item
// is held by reference, so it must outlive this object.
TMethodItemFields::TMethodItemFields(TMethodInfoItem& item)
    : item_(item), cs_(dynamic_cast<TCSharpMethodInfoItem*>(&item)) {}

TCodeItem* TMethodItemFields::Reference() const { return cs_ != nullptr ? cs_->Reference : item_.ImplAtCaret; }

int TMethodItemFields::Placement() const { return cs_ != nullptr ? cs_->InsertMode : item_.ImplPlacement; }

void TMethodItemFields::SetPlacement(int value) const {
  if (cs_ != nullptr) cs_->InsertMode = static_cast<uint8_t>(value);
  item_.ImplPlacement = static_cast<uint8_t>(value);
}

bool TMethodItemFields::AddToDo() const { return cs_ != nullptr ? cs_->AddToDo : item_.AddToDo; }

void TMethodItemFields::SetAddToDo(bool on) const {
  if (cs_ != nullptr) cs_->AddToDo = on;
  item_.AddToDo = on;
}

String TMethodItemFields::Snippet() const { return cs_ != nullptr ? cs_->BodySnippetName : item_.BodySnippet; }

void TMethodItemFields::SetSnippet(const String& name) const {
  if (cs_ != nullptr) cs_->BodySnippetName = name;
  item_.BodySnippet = name;
}

}  // namespace qor

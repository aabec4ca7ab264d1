/*
 * Copies the accessor choices of a C# property between its links and a plain struct, so a caller
 * can load, change and store one set of values. The HasLinks and EditLinks flags set while loading
 * steer the store, so pass back the loaded struct and leave both flags alone.
 */
#include "entityeditors/properties/CSPropertyLinkFields.h"

#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "wizards/properties/PropertyLinks.h"

namespace qor {

TCSAccessorFields LoadCSAccessorFields(TPropertyItem& property) {
  TCSAccessorFields fields;
  if (auto* edit = dynamic_cast<TCSharpPropertyEditLinks*>(property.Links())) {
    fields.HasLinks = true;
    fields.EditLinks = true;
    fields.Get = edit->ReadAccess != rwNone;
    fields.Set = edit->WriteAccess != rwNone;
    fields.StateField = edit->CreateStateField;
    fields.GetterSnippet = edit->GetterSnippet;
    fields.SetterSnippet = edit->SetterSnippet;
  } else if (auto* links = dynamic_cast<TCSharpPropertyLinks*>(property.GetPropertyLinks())) {
    fields.HasLinks = true;
    // EditLinks stays false here and the snippets stay empty; the store relies on that flag to
    // pick its second branch.
    fields.Get = links->ReadKind != rwNone;
    fields.Set = links->WriteKind != rwNone;
    fields.StateField = links->HasBackingField;
    fields.ReadMethod = links->ReadMethod != nullptr;
    fields.WriteMethod = links->WriteMethod != nullptr;
  }
  return fields;
}

void StoreCSAccessorFields(TPropertyItem& property, const TCSAccessorFields& fields) {
  if (!fields.HasLinks) return;
  if (fields.EditLinks) {
    if (auto* edit = dynamic_cast<TCSharpPropertyEditLinks*>(property.Links())) {
      // The struct keeps just whether an access exists, so a set flag is written as rwMethod
      // whatever kind was loaded.
      edit->ReadAccess = fields.Get ? rwMethod : rwNone;
      edit->WriteAccess = fields.Set ? rwMethod : rwNone;
      edit->CreateStateField = fields.StateField;
      edit->GetterSnippet = fields.GetterSnippet;
      edit->SetterSnippet = fields.SetterSnippet;
    }
    // Returns even when the cast fails, so values loaded from edit links do not reach resolved
    // links.
    return;
  }
  if (auto* links = dynamic_cast<TCSharpPropertyLinks*>(property.GetPropertyLinks())) {
    links->ReadKind = fields.Get ? rwMethod : rwNone;
    links->WriteKind = fields.Set ? rwMethod : rwNone;
    links->HasBackingField = fields.StateField;
  }
}

}  // namespace qor

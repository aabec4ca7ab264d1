// The C# module editor's indexer dialog hook, apart from the dialog because
// the editor's header and the snippet store's declare the same snippet type
// names.
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "entityeditors/properties/IndexerEditor.h"

namespace qor {

bool EditCSharpIndexer(TIndexerTemplateInfo& indexer, TIndexerImplementation& implementation) {
  std::unique_ptr<TQorIndexerForm> form(CreateForm<TQorIndexerForm>(nullptr));
  form->LoadItem(indexer);
  if (!form->ExecuteItem()) return false;
  const TIndexerTemplate& chosen = form->Chosen();
  implementation.NoTemplate = chosen.Unassigned();
  implementation.FileName = chosen.FileName;
  implementation.GetterCode = chosen.GetterCode;
  implementation.SetterCode = chosen.SetterCode;
  implementation.ConstructionCode = chosen.CtorCode;
  implementation.DestructionCode = chosen.DtorCode;
  // The accessors the template has.
  TCSharpPropertyEditLinks& links = CSharpEditLinks(indexer);
  links.ReadAccess = chosen.HasGetterCode() ? rwMethod : rwNone;
  links.WriteAccess = chosen.HasSetterCode() ? rwMethod : rwNone;
  links.CreateStateField = false;
  return true;
}

}  // namespace qor

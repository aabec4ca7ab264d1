/*
 * Runs three commands on the class at the cursor, taking the module editor and the edit
 * synchronizer from the command context's module link. Applying a template flushes the
 * synchronizer, lets the user pick a file through a temporarily replaced repository listener, and
 * pastes the file afterwards. The other two commands do their work inside one synchronizer update,
 * which ends even when an exception leaves them.
 */
#include "ide/commands/ClassOperations.h"

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/model/items/ClassItems.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/sorting/Rearrangement.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "ide/commands/CommandContext.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/ScopeExit.h"
#include "wizards/templates/TemplatePalette.h"

namespace qor {

namespace {

// work inside one update of the link's synchronizer, closed on every path.
template <typename F>
void InSynchronizerUpdate(TCommandContext& context, F&& work) {
  // A link without a synchronizer is no error: the work then runs with no update around it.
  TEditSynchronizer* synchronizer = context.Link().Synchronizer();
  if (!synchronizer) {
    work();
    return;
  }
  synchronizer->BeginUpdate(false, false);
  // Created after BeginUpdate, so EndUpdate answers an update that was really begun, also when
  // work throws.
  ScopeExit end([synchronizer] { synchronizer->EndUpdate(); });
  work();
}

}  // namespace

void ApplyClassTemplate(TCommandContext& context, const TCommandStep&) {
  if (TEditSynchronizer* synchronizer = context.Link().Synchronizer()) (void)synchronizer->Flush();
  TModuleEditor& editor = context.Editor();
  (void)ClassAtCursor(editor, kClassLikeKinds);
  // The popup's choice is applied here, whoever else listens to the
  // repository (the explorer) meanwhile.
  TClassTemplateRepository& repository = ClassTemplateRepository();
  String chosen;
  // The standing listener is moved aside here and put back by the scope exit below, also when the
  // exception for a language without templates leaves the block.
  TTemplateFileEvent listener = std::move(repository.OnApplyTemplate);
  repository.OnApplyTemplate = [&chosen](const String& fileName) { chosen = fileName; };
  {
    ScopeExit restore([&] { repository.OnApplyTemplate = std::move(listener); });
    if (!repository.ShowPopup(editor.Language())) throw EQoToolsException(kNoClassTemplates);
  }
  // Pasted once the standing listener is back in place; an empty name means that nothing was
  // picked.
  if (!chosen.empty()) ApplyTemplate(editor, chosen);
}

void RearrangeMembers(TCommandContext& context, const TCommandStep& step) {
  InSynchronizerUpdate(context, [&] {
    ClassAtCursor(context.Editor(), kClassLikeKinds);
    context.NotImplemented(step.operation);
  });
}

void OrderImplementations(TCommandContext& context, const TCommandStep&) {
  InSynchronizerUpdate(context, [&] {
    TModuleEditor& editor = context.Editor();
    TClassItem* classItem = ClassAtCursor(editor, kClassLikeKinds);
    if (editor.Language() == TSourceLanguageKind::lanCSharp) editor.RaiseNotImplemented(String());
    context.Link().GetPascalEditor().RearrangeClass(classItem, &ArrangeImplementationsLikeDeclarations);
  });
}

}  // namespace qor

/*
 * Finds out whether an editor supports a group of entity operations by casting it at run time, and
 * hands out a null object when the cast fails. The null objects are built on first use and shared
 * by all later callers, which works because they hold no state of their own. Operations of the
 * null class and refactoring objects all end in one raising helper, so an unsupported command
 * stops with an exception instead of silently changing nothing.
 */
#include "editing/core/ModuleEditorIntf.h"

#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Being noreturn lets AddClassifier, which has to answer an int, end in this call without a return
// statement.
[[noreturn]] void RaiseNullNotImplemented() { throw EQoToolsException(Format(kNotImplemented, {kThisFunction})); }

TNullClassEditor& NullClassEditor() {
  static TNullClassEditor instance;
  return instance;
}
TNullRefactoringEditor& NullRefactoringEditor() {
  static TNullRefactoringEditor instance;
  return instance;
}
TNullEntityInsightEditor& NullEntityInsight() {
  static TNullEntityInsightEditor instance;
  return instance;
}

}  // namespace

int TNullClassEditor::AddClassifier(TModuleItem*, TClassKind, const TStrings&, const String&) {
  RaiseNullNotImplemented();
}
void TNullClassEditor::AddClass(int) { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDelegate() { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDelegateDefault() { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDelegateFromProc(int, TCodeItem*) { RaiseNullNotImplemented(); }
void TNullClassEditor::DelegateFromMethod() { RaiseNullNotImplemented(); }
void TNullClassEditor::AddDescendant() { RaiseNullNotImplemented(); }
void TNullClassEditor::ImplementIndexer(TCodeItem*) { RaiseNullNotImplemented(); }
void TNullClassEditor::AddIndexer() { RaiseNullNotImplemented(); }
void TNullClassEditor::CopyMembersInto(TCodeItem*, TCodeItem*) { RaiseNullNotImplemented(); }
void TNullClassEditor::ChangeClassHeader(TCodeItem*, const String&) { RaiseNullNotImplemented(); }

void TNullRefactoringEditor::AddFactoryMethod(TCodeItem*) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::AddLocalVariable() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertEntity(TCodeItem*, TCodeItem*, TCodeItemKind) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertMember(TCodeItemKind) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertMembers(TCodeItem*, const TEntityList&, TCodeItemKind) {
  RaiseNullNotImplemented();
}
void TNullRefactoringEditor::ExtractMethod() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ExtractProperty() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::InsertComponentName() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::IntroduceParameterObject(TCodeItem*) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::EditParameters(TParamWizardData*&) { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::RenameParameter() { RaiseNullNotImplemented(); }
void TNullRefactoringEditor::ConvertMethodToClass(TCodeItem*) { RaiseNullNotImplemented(); }

// A dynamic_cast of nullptr gives nullptr, so a missing editor takes the same path as one without
// the interface. The cast needs the complete TModuleEditor, hence the include of ModuleEditor.h.
IClassModuleEditor& ClassModuleEditorOf(TModuleEditor* editor) {
  if (auto* intf = dynamic_cast<IClassModuleEditor*>(editor)) return *intf;
  return NullClassEditor();
}

IRefactoringModuleEditor& RefactoringModuleEditorOf(TModuleEditor* editor) {
  if (auto* intf = dynamic_cast<IRefactoringModuleEditor*>(editor)) return *intf;
  return NullRefactoringEditor();
}

// The fallback differs in effect from the two accessors above: its operations return quietly, so a
// caller that must know whether anything happened has to ask IsNull.
IEntityInsightEditor& EntityInsightEditorOf(TModuleEditor* editor) {
  if (auto* intf = dynamic_cast<IEntityInsightEditor*>(editor)) return *intf;
  return NullEntityInsight();
}

IEntityInsightEditor& NullEntityInsightEditor() { return NullEntityInsight(); }

}  // namespace qor

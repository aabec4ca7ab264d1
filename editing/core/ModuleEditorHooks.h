// The answers the module editor's commands take from the subsystems above
// the editing engine: the template and attribute choosers, the multi-line
// surround dialog, macro and class-template expansion, the snippet stores,
// the identifier searcher, the assignment reverser, the navigation history,
// the creational wizard and the mouse position.
//
// The engine does not know those subsystems: the add-in's start-up installs
// one function per answer, and tests install doubles (TModuleEditorHooksScope).
// A hook that is not installed answers as the user's Cancel would, or leaves
// its input as it is:
//
//   hook                      without it
//   ChooseSurroundTemplate    false: the surround ends without a change
//   EditMultiLineSurround     false: the surround ends without a change
//   ChooseAttributes          false: nothing is inserted
//   ExpandMacros              the text as it is
//   ExpandClassTemplate       the template's lines as they are
//   SnippetCode               false: no snippet of that name
//   SearchIdentifier          nothing
//   ReverseAssignment         the built-in reverser (editing/text/lines/ReverseAssignment.h)
//   MousePosition             false: the point (0, 0)
//   MakeHistoryItem           no history item
//   EditCreationalWizard      false: the wizard was cancelled
//   EditLocalVarData          false: the dialog was cancelled
//   EditFieldToPropertyOptions none: Convert to Property says it is not available
//   ExecuteRenameLocalDialog  false: the dialog was cancelled
//   ExecuteOperatorsDialog    none: Add Operators says it is not available
//   ImplementInterfaceWizard  none: a pasted interface says the wizard is
//                             not available
//   ChooseDropOption          none: a paste that needs the choice says the
//                             menu is not available
//   MakeEntityPrologEditor    the module editor's prolog editor over the
//                             entity (nothing written back)
//   EditRenameScope           the editor registered for TRenameScopeData;
//                             without one the rename says the scope dialog
//                             is not available and renames no reference
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/SurroundTemplateData.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TModuleEditor;
class TCreationalWizardData;
class IPrologEditor;
struct TFieldToPropertyOptions;
struct TLocalVarData;
struct TQorRenameLocalData;
class TRenameScopeData;

struct TModuleEditorHooks {
  // The surround template chooser: the module's language, the screen point
  // to show it at and the macros (name=value); fills data, false on Cancel.
  std::function<bool(TSourceLanguageKind language, const TPoint& point, const TStrings& macros,
                     TSurroundTemplateData& data)>
      ChooseSurroundTemplate;
  // The multi-line surround dialog on data; false on Cancel.
  std::function<bool(TSurroundTemplateData& data)> EditMultiLineSurround;
  // The attribute chooser: the text to insert above the entity; false on
  // Cancel.
  std::function<bool(TSourceLanguageKind language, const TPoint& point, const TStrings& macros, String& text)>
      ChooseAttributes;
  // The text with the macros (name=value) expanded.
  std::function<String(const String& text, const TStrings& macros)> ExpandMacros;
  // A class template's text expanded into lines: with the macros when given,
  // else as a class template for className (its parameters asked).
  std::function<void(const String& templateText, const String& className, const TStrings* macros, TStrings& lines)>
      ExpandClassTemplate;
  // The code of a snippet of a type in the store of a language.
  std::function<bool(TSourceLanguageKind language, const String& typeName, const String& snippetName, String& code)>
      SnippetCode;
  // The identifier search over the editor: direction 1 the next occurrence
  // of the identifier at the caret, 0 the previous one, -1 the search dialog.
  std::function<void(TModuleEditor& editor, int direction)> SearchIdentifier;
  std::function<void(TModuleEditor& editor)> ReverseAssignment;
  // The mouse position on the screen.
  std::function<bool(TPoint& point)> MousePosition;
  // A navigation history entry for a file and the entity at the caret
  // (nullptr when none).
  std::function<std::unique_ptr<TObject>(const String& fileName, TCodeItem* item)> MakeHistoryItem;
  // The creational wizard over a class and its members; on OK data holds
  // what ApplyCreationalCode writes.
  std::function<bool(TModuleEditor& editor, TClassItem& classItem, const TEntityList& members,
                     std::unique_ptr<TCreationalWizardData>& data)>
      EditCreationalWizard;
  // The local variable dialog and the field-to-property options dialog
  // (ModuleEditorData.h); false on Cancel.
  std::function<bool(TLocalVarData& data)> EditLocalVarData;
  std::function<bool(TFieldToPropertyOptions& options)> EditFieldToPropertyOptions;
  // The "Rename in Scope" dialog (ModuleEditorData.h); false on Cancel.
  std::function<bool(TQorRenameLocalData& data)> ExecuteRenameLocalDialog;
  // The "Create Operators" dialog for a record type: on OK the rows of the
  // operator table checked (RecordOperators.h), appended in table order.
  std::function<bool(const String& typeName, std::vector<int>& indices)> ExecuteOperatorsDialog;
  // The scope dialog of a renamed member's references (ModuleEditorData.h):
  // the scope, plain text and include prolog chosen; false on Cancel.
  std::function<bool(TRenameScopeData& data)> EditRenameScope;
  // The interface wizard: implements interfaceItem (a type of pasted text)
  // in target, a class of the editor's module; false when cancelled.
  std::function<bool(TModuleEditor& editor, TClassItem& target, TClassItem& interfaceItem)> ImplementInterfaceWizard;
  // The drop-option popup at the mouse: the index of the caption chosen;
  // false when the menu was dismissed.
  std::function<bool(const std::vector<String>& captions, int& index)> ChooseDropOption;
  // The prolog editor of an entity edited in its dialog through copy (the
  // edit info the dialog edits): its documentation page fills it, and after
  // OK a modified prolog replaces the entity's prolog lines.
  std::function<std::unique_ptr<IPrologEditor>(TModuleEditor& editor, TCodeItem& entity, TCodeItem& copy)>
      MakeEntityPrologEditor;
};

// The installed hooks.
TModuleEditorHooks& ModuleEditorHooks();

// The navigation history item of the entity at the caret into the editor's
// edit result, once per edit result (through the hook MakeHistoryItem).
void RecordHistoryItem(TModuleEditor& editor);

// Installs hooks for its lifetime and puts the ones before back.
class TModuleEditorHooksScope {
 public:
  explicit TModuleEditorHooksScope(TModuleEditorHooks hooks);
  ~TModuleEditorHooksScope();
  TModuleEditorHooksScope(const TModuleEditorHooksScope&) = delete;
  TModuleEditorHooksScope& operator=(const TModuleEditorHooksScope&) = delete;

 private:
  TModuleEditorHooks previous_;
};

}  // namespace qor

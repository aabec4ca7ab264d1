/*
 * Fills the empty slots of a module editor hook table with the add-in's dialogs, template tools,
 * snippet lookup, history items and identifier search. Slots whose signature fits an existing
 * function take its address; the others get a lambda that adapts arguments or handles missing
 * objects first. The lambdas capture nothing, so the finished table does not depend on the call
 * that built it, and they look up the snippet stores and the screen each time they run.
 */
#include "ide/commands/AddinEditorHooks.h"

#include <cstdint>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "entityeditors/dialogs/OperatorsDialog.h"
#include "entityeditors/small/FieldToPropertyDialog.h"
#include "entityeditors/small/LocalVarDialog.h"
#include "entityeditors/small/RenameLocalDialog.h"
#include "explorer/navigation/IdentifierSearch.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/core/QoExceptions.h"
#include "ide/commands/CommandTable.h"
#include "platform/ui/controls/Forms.h"
#include "wizards/snippets/CodeSnippets.h"
#include "wizards/templates/MacroExp.h"
#include "wizards/templates/SurroundHandler.h"
#include "wizards/templates/Surrounds.h"

namespace qor {

namespace {

// Shared by the surround and attribute hooks, which differ only in the store kind they pass. The
// macros and the popup point go into the context before the selection starts, because the context
// is all that the selection receives besides the output data.
bool ChooseTemplate(TEmbraceStoreKind kind, TSourceLanguageKind language, const TPoint& point, const TStrings& macros,
                    TSurroundTemplateData& data) {
  TSurroundTemplateContext context(kind, language);
  context.AssignMacros(macros);
  context.PopupPoint = point;
  return SelectSurroundTemplate(context, data);
}

// The command whose tool is missing stops with its message.
[[noreturn]] void NotAvailable(const Char* commandName) {
  throw EQoToolsException(CommandNotAvailableMessage(commandName));
}

}  // namespace

// The table is taken by value and h refers to that parameter, so the caller's own table stays as
// it was and the completed copy is returned.
TModuleEditorHooks AddinModuleEditorHooks(TModuleEditorHooks base) {
  TModuleEditorHooks& h = base;
  if (!h.ExpandMacros) {
    h.ExpandMacros = [](const String& text, const TStrings& macros) { return ExpandMacros(StringView(text), macros); };
  }
  if (!h.SnippetCode) {
    h.SnippetCode = [](TSourceLanguageKind language, const String& typeName, const String& snippetName, String& code) {
      TCodeSnippetStores* stores = CodeSnippetStores();
      TCodeSnippetStore* store =
          stores != nullptr ? stores->ExistingStore(static_cast<std::uint8_t>(language)) : nullptr;
      // A missing store collection, a missing store for the language and an unknown snippet all
      // end as a null snippet; the hook then answers false and leaves code untouched.
      const TCodeSnippet* snippet = store != nullptr ? store->FindSnippet(typeName, snippetName) : nullptr;
      if (snippet == nullptr) return false;
      code = snippet->Code();
      return true;
    };
  }
  if (!h.MousePosition) {
    h.MousePosition = [](TPoint& point) {
      TScreen* screen = Screen();
      // Without a screen object the answer is false and point keeps the caller's value.
      if (screen == nullptr) return false;
      point = screen->CursorPos();
      return true;
    };
  }
  if (!h.MakeHistoryItem) {
    h.MakeHistoryItem = [](const String& fileName, TCodeItem* item) -> std::unique_ptr<TObject> {
      return CreateHistoryItem(fileName, item);
    };
  }
  if (!h.ChooseSurroundTemplate) {
    h.ChooseSurroundTemplate = [](TSourceLanguageKind language, const TPoint& point, const TStrings& macros,
                                  TSurroundTemplateData& data) {
      return ChooseTemplate(eskSurroundTemplates, language, point, macros, data);
    };
  }
  if (!h.ChooseAttributes) {
    // An attribute preset is a prefix alone: the text put above the entity.
    h.ChooseAttributes = [](TSourceLanguageKind language, const TPoint& point, const TStrings& macros, String& text) {
      TSurroundTemplateData data;
      // When nothing is chosen, text is left unchanged; otherwise only the prefix of the chosen
      // template reaches the caller.
      if (!ChooseTemplate(eskAttributePresets, language, point, macros, data)) return false;
      text = data.Prefix;
      return true;
    };
  }
  if (!h.EditMultiLineSurround) h.EditMultiLineSurround = &ExecuteMultiLineSurroundDialog;
  if (!h.ExpandClassTemplate) {
    // The template is a class template file.
    h.ExpandClassTemplate = [](const String& templateText, const String& className, const TStrings* macros,
                               TStrings& lines) {
      // With a macro list, className is not used here, so a template that needs the class name
      // must get it from that list.
      if (macros != nullptr)
        ExpandTemplate(templateText, lines, *macros);
      else
        ExpandTemplateForClass(templateText, className, lines);
    };
  }
  if (!h.SearchIdentifier) {
    h.SearchIdentifier = [](TModuleEditor& editor, int direction) {
      TEditorInterface* editorInterface = editor.EditorInterface();
      if (editorInterface == nullptr) return;
      const TModuleItem* module = editor.GetModuleItem();
      // The module's language takes precedence, with the editor's as the fallback when there is no
      // module item; DefaultLanguageKind maps the result before it is narrowed to a byte.
      const TSourceLanguageKind language = module != nullptr ? module->GetLanguageKind() : editor.Language();
      TIdentifierSearcher searcher(*editorInterface, static_cast<std::uint8_t>(DefaultLanguageKind(language)));
      // Direction -1 gives Search(true, true), 1 gives Search(true, false), and 0 or a value above
      // 1 gives Search(false, false).
      if (direction < 0)
        searcher.Search(true, true);
      else
        searcher.Search(direction == 1, false);
    };
  }
  if (!h.EditLocalVarData) h.EditLocalVarData = &ShowLocalVarDialog;
  if (!h.ExecuteRenameLocalDialog) h.ExecuteRenameLocalDialog = &ShowRenameLocalDialog;
  if (!h.EditFieldToPropertyOptions) h.EditFieldToPropertyOptions = &ShowFieldToPropertyOptions;
  if (!h.ExecuteOperatorsDialog) h.ExecuteOperatorsDialog = &ExecuteOperatorsDialog;
  if (!h.EditCreationalWizard) {
    // The return type must be spelled out: the body only throws, so void would be deduced and
    // would not serve as a bool result. Filling the slot makes the operation stop with the
    // command's message.
    h.EditCreationalWizard = [](TModuleEditor&, TClassItem&, const TEntityList&,
                                std::unique_ptr<TCreationalWizardData>&) -> bool {
      NotAvailable(u"QorCreationalWizardAction");
    };
  }
  return base;
}

}  // namespace qor

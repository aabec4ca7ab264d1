/*
 * Fills method bodies from a named code snippet and puts the expanded code just above each closing
 * brace. A list of methods is handled from the bottom of the source upwards inside one
 * transaction, one method at a time.
 */
#include "editing/csharp/members/CSharpMethodBodies.h"

#include <algorithm>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void AddImplementationBody(TCSharpModuleEditor& editor, TMethodItem& method, const String& snippetName) {
  if (!method.NeedsImplementation() || !method.HasBlockBounds()) return;
  editor.EnsureOpenBlock(method);
  TStringList macros;
  MethodMacros(method, macros);
  TStringList code;
  ExpandCodeSnippet(editor, kMethodImplementationSnippets, snippetName, code, &macros);
  if (IsBlankText(code.Text())) return;
  // Read only after EnsureOpenBlock, which may edit the block, so the line is that of the current
  // closing brace. Inserting at it pushes the brace down.
  const int closing = method.BlockBounds()->EndLine;
  InsertCodeAt(editor, nullptr, code, GetItemIndent(editor, method), closing, &method);
}

void AddMethodImplementations(TCSharpModuleEditor& editor, const TEntityList& list, const String& bodyCode) {
  TEditTransaction transaction(editor);
  std::vector<TMethodItem*> methods;
  for (TCodeItem* item : list) {
    if (auto* method = dynamic_cast<TMethodItem*>(item)) methods.push_back(method);
  }
  std::stable_sort(methods.begin(), methods.end(),
                   [](const TMethodItem* a, const TMethodItem* b) { return a->LineNr() < b->LineNr(); });
  for (auto it = methods.rbegin(); it != methods.rend(); ++it) AddImplementationBody(editor, **it, bodyCode);
}

}  // namespace qor

/*
 * Declares a local variable at the top of the method at the caret. The command first works out a
 * name and a type from the caret line or the selection, lets the user change them in the dialog,
 * and only then touches the text. CheckLocalVariableBody runs before the dialog, so a body that
 * cannot take a declaration is refused before any question.
 */
#include "editing/csharp/editor/CSharpLocalVariable.h"

#include <algorithm>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpModuleEditorBase.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

String Spaces(int count) { return String(static_cast<size_t>(std::max(count, 0)), u' '); }

}  // namespace

void CheckLocalVariableBody(TCustomCSModuleEditor& editor, TMethodItem& method) {
  // A one-line body with statements would get the declaration after them.
  if (!TCustomCSModuleEditor::HasMultiLineBlock(method) && editor.HasBlockContent(method)) RaiseBadFormatted(&method);
}

void AddCSharpLocalVariable(TCustomCSModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  const auto [line, index] = editor.CaretPlace();
  TEditorInterface* view = editor.EditorInterface();
  TMethodItem& method = editor.MethodAt(line, index);

  TEditTransaction transaction(editor);
  CheckLocalVariableBody(editor, method);
  String name;
  int column = index;
  if (!view->HasSelection()) {
    TCSharpTokenizer tokenizer(editor.GetLine(line));
    tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
    tokenizer.SetTolerateInvalid(true);
    // Only a line that starts with the assigned name counts: "x = Foo();" proposes x, while in
    // "var x = 1;" the second token is not "=".
    if (tokenizer.NextToken() == TTokenKind::Identifier) {
      const String ident = tokenizer.TokenText();
      const int start = tokenizer.TokenColumn() - 1;
      if (tokenizer.NextTokenIs(u"=")) {
        name = ident;
        column = start;
      }
    }
  }
  if (name.empty()) view->GetSelectedTextOrWord(name);
  name = Trim(name);

  TLocalVarData data;
  InitLocalVarData(name, data, kCSharp, 0);
  const String text = editor.GetLine(line);
  String typeName;
  // The text is read from the assigned name on, or from the caret when no name was found. The
  // column is clamped because substr throws for a start behind the end.
  if (!TCustomCSModuleEditor::FindAssignedType(
          text.substr(std::min(text.size(), static_cast<size_t>(std::max(column, 0)))), typeName))
    typeName = CSharpRememberedType(name);
  if (!typeName.empty()) data.TypeName = typeName;
  if (!EditLocalVarData(data)) return;

  // This may move the braces, so the insert line is taken from the block bounds only afterwards.
  editor.EnsureOpenBlock(method);
  const String indent = Spaces(GetItemIndent(editor, method) + editor.Options().BlockIndention());
  editor.Buffer().Clear();
  editor.Buffer().Add(Format(u"%s%s %s;", {indent, data.TypeName, data.Name}));
  if (!IsBlankText(data.Initializer)) editor.Buffer().Add(indent + Trim(data.Initializer));
  editor.InsertBuffer(nullptr, method.BlockBounds()->StartLine + 1, true);
}

}  // namespace qor

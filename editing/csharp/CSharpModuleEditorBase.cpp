// TCustomCSModuleEditor: the edit information and the updates of single
// ranges, the block preparation, the parameter and local-variable
// proposals, and the C# surround wizards.
#include <algorithm>
#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/csharp/CSharpEditInfo.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/csharp/CSharpExplainingVariable.h"
#include "editing/csharp/CSharpModuleEditor.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/text/ParenthesesWizard.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// A negative count gives an empty string. Without the clamp, the cast to size_t would turn -1 into
// an enormous length.
String Spaces(int count) { return String(static_cast<size_t>(std::max(count, 0)), u' '); }

TTextRange ToTextRange(const TCSharpRange& r) { return TTextRange{r.StartLine, r.StartCol, r.EndLine, r.EndCol}; }

// The text of a range that lies on one line; empty over several lines.
String OneLineText(const TModuleEditor& editor, const TCSharpRange& r) {
  // Columns count from 1 and EndCol is the first column after the text, so StartCol 5 and EndCol 8
  // read three characters from index 4. A reversed range or a column below 1 gives an empty
  // string.
  if (r.StartLine != r.EndLine || r.StartCol < 1 || r.EndCol < r.StartCol) return String();
  const String line = editor.GetLine(r.StartLine);
  // A start column beyond the line's end is pulled back to its length, because substr throws on a
  // larger offset. The result is then empty.
  const size_t from = std::min(line.size(), static_cast<size_t>(r.StartCol - 1));
  return line.substr(from, static_cast<size_t>(r.EndCol - r.StartCol));
}

}  // namespace

TTryFinallySurround& CSharpTryFinallySurround() {
  // Built at the first call and handed out by reference, so a surround assigned through this
  // function is the one GetSurroundWizardText later finds. It has to be tested before it is
  // called, since it may be empty.
  static TTryFinallySurround surround;
  return surround;
}

TCSharpExpressionSelector& CSharpExpressionSelector() {
  static TCSharpExpressionSelector selector;
  return selector;
}

// Looks name up in the history first and falls back to the Hungarian prefix rules. The first
// matching entry wins, and an empty result means that no type is known.
String CSharpRememberedType(const String& name) {
  if (name.empty()) return String();
  for (const String& entry : VarLookupHistory(kCSharp)) {
    // Entries have the form name=type: for "count=int" the sign is at 5, the five characters
    // before it are compared with name, and "int" is returned. Entries without the sign are
    // skipped.
    const size_t eq = entry.find(u'=');
    if (eq != String::npos && StringView(entry).substr(0, eq) == name) return entry.substr(eq + 1);
  }
  String typeName;
  if (HungarianTypeOf(kCSharp, name, typeName)) return typeName;
  return String();
}

// ---- blocks and edit information ---------------------------------------------------------

void TCustomCSModuleEditor::PrepareBlock(TCodeItem& item) {
  auto* classItem = dynamic_cast<TClassItem*>(&item);
  // A class that is already normalized returns here, so several edits of one class prepare its
  // block once. Other items have no such flag and go through the steps below at each call.
  if (classItem != nullptr && classItem->Normalized()) return;
  if (item.GetBadFormat()) RaiseBadFormatted(&item);
  EnsureOpenBlock(item);
  // Set last: if one of the calls above throws, the class stays unmarked and the next call tries
  // again.
  if (classItem != nullptr) classItem->SetNormalized(true);
}

// Never returns null: missing lines or a failed extraction throw, so callers use the result
// without a test. The information describes the text at the time of the call and has to be fetched
// again after an edit.
std::unique_ptr<TCSharpEditInfo> TCustomCSModuleEditor::GetEditInfo(TCodeItem& item) const {
  auto info = std::make_unique<TCSharpEditInfo>();
  if (Lines() == nullptr || !GetCSharpEditInfo(*info, &item, *Lines())) throw EQoToolsException(kCannotExtractEditInfo);
  return info;
}

void TCustomCSModuleEditor::UpdateDeclaration(TCodeItem& item) {
  if (Lines() == nullptr) RaiseBadFormatted(&item);
  const std::unique_ptr<TCSharpEditInfo> info = GetEditInfo(item);
  if (!info->HasDeclRange()) RaiseBadFormatted(&item);
  // The new text comes from the item itself, so the caller changes the name, visibility or
  // modifiers in the model first and calls this afterwards.
  ReplaceTextRange(&item, ToTextRange(info->DeclRange()), false, item.GetDeclaration());
}

void TCustomCSModuleEditor::UpdateName(TCodeItem& item) {
  if (Lines() == nullptr) RaiseBadFormatted(&item);
  const std::unique_ptr<TCSharpEditInfo> info = GetEditInfo(item);
  if (!info->HasNameRange()) {
    UpdateDeclaration(item);
    return;
  }
  TCSharpRange range = info->NameRange();
  // The name's range holds the generic parameters too: a name without them
  // replaces the identifier only, so that "<T>" stays.
  const String old = OneLineText(*this, range);
  // With "List<T>" in columns 7 to 14, the bracket is at index 4 and EndCol becomes 11, so only
  // "List" is replaced. A range over several lines gives an empty old text, no bracket is found,
  // and the whole range is replaced.
  const size_t angle = old.find(u'<');
  if (angle != String::npos && item.Name().find(u'<') == String::npos)
    range.EndCol = range.StartCol + static_cast<int>(angle);
  ReplaceTextRange(&item, ToTextRange(range), false, String(item.Name()));
}

void TCustomCSModuleEditor::UpdateType(TCodeItem& item, const String&) {
  // The C# edit information names no range of the type: the declaration is
  // rewritten as a whole.
  UpdateDeclaration(item);
}

// ---- dialogs and proposals -----------------------------------------------------------------

void TCustomCSModuleEditor::EditItem(TCodeItem* item) {
  if (item != nullptr) item->Edit();
}

TMethodItem& TCustomCSModuleEditor::MethodAt(int line, int index) {
  // The cursor index counts from 0 and the column passed on from 1. The walk up the parents stops
  // at a class-like item, so a cursor between the members of a class is not attributed to anything
  // further out and ends in the exception below.
  TCodeItem* item = FindItemAt(GetModuleItem(), line, index + 1);
  while (item != nullptr && dynamic_cast<TMethodItem*>(item) == nullptr && !IsClassLikeKind(item->Kind()) &&
         item->Kind() > ckModule)
    item = item->Parent();
  auto* method = dynamic_cast<TMethodItem*>(item);
  if (method == nullptr || !method->HasBlockBounds() || method->LineNr() < 0)
    throw EQoToolsException(kOnlyOnMethodImplementations);
  return *method;
}

void TCustomCSModuleEditor::DetectParameters(TParamWizardData* data) {
  if (data == nullptr || EditorInterface() == nullptr) return;
  int line = 0;
  int index = 0;
  if (!EditorInterface()->GetCursorPos(line, index)) return;
  const String text = GetLine(line);
  String typeName;
  // The type is looked for in the text from the cursor to the line's end, with the index clamped
  // because it may be negative or beyond that end. When neither source knows a type, the proposal
  // already in data stays.
  if (!FindAssignedType(text.substr(std::min(text.size(), static_cast<size_t>(std::max(index, 0)))), typeName))
    typeName = CSharpRememberedType(data->ProposedName);
  if (!typeName.empty()) data->ProposedType = typeName;
}

void TCustomCSModuleEditor::AddLocalVariable() {
  if (Synchronizer() != nullptr) Synchronizer()->Flush();
  TEditorInterface* view = EditorInterface();
  int line = 0;
  int index = 0;
  if (view == nullptr || !view->GetCursorPos(line, index)) return;
  TMethodItem& method = MethodAt(line, index);

  TEditTransaction transaction(*this);
  // A one-line body with statements would get the declaration after them.
  if (!HasMultiLineBlock(method) && HasBlockContent(method)) RaiseBadFormatted(&method);
  String name;
  int column = index;
  if (!view->HasSelection()) {
    // Without a selection, a line that starts with an assignment names the variable wherever the
    // cursor is. In "  total = Sum();" the name is "total" and column becomes 2, so that the type
    // search below sees the whole assignment. Other lines fall back to the word at the cursor.
    TCSharpTokenizer tokenizer(GetLine(line));
    tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
    tokenizer.SetTolerateInvalid(true);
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
  const String text = GetLine(line);
  String typeName;
  if (!FindAssignedType(text.substr(std::min(text.size(), static_cast<size_t>(std::max(column, 0)))), typeName))
    typeName = CSharpRememberedType(name);
  if (!typeName.empty()) data.TypeName = typeName;
  if (!EditLocalVarData(data)) return;

  // Runs after the dialog, so cancelling returns before the block is touched. The block bounds are
  // read after this call because it may change where the block starts.
  EnsureOpenBlock(method);
  const String indent = Spaces(GetItemIndent(method) + Options().BlockIndention());
  Buffer().Clear();
  Buffer().Add(Format(u"%s%s %s;", {indent, data.TypeName, data.Name}));
  // The initializer becomes a statement of its own below the declaration, with the same
  // indentation.
  if (!IsBlankText(data.Initializer)) Buffer().Add(indent + Trim(data.Initializer));
  InsertBuffer(nullptr, method.BlockBounds()->StartLine + 1, true);
}

// ---- surround wizards ---------------------------------------------------------------------

bool TCustomCSModuleEditor::GetSurroundWizardText(const String& wizardName, const TStrings& macros,
                                                  TSurroundTemplateData& data, TRect& range) {
  if (wizardName == kTryFinallyWizard) {
    const TTryFinallySurround& surround = CSharpTryFinallySurround();
    InitSurroundTemplateData(data);
    // Abort raises the silent exception, so the return below is reached only when the surround has
    // filled data. The surround also gets range by reference and can change it.
    if (!surround || Lines() == nullptr || !surround(*Lines(), range, data)) Abort();
    return true;
  }
  if (wizardName == kBlockWizard) return BlockWizardText(data, range);
  return TModuleEditor::GetSurroundWizardText(wizardName, macros, data, range);
}

bool TCustomCSModuleEditor::BlockWizardText(TSurroundTemplateData& data, const TRect& range) {
  InitSurroundTemplateData(data);
  data.Prefix = u"{";
  data.Suffix = String(u"}");
  data.CaretOnFirstLine = true;
  // The range's last line: the one before its end when it ends at the
  // start of a line.
  int last = range.Bottom;
  if (range.Bottom > range.Top && range.Right <= 0) last = range.Bottom - 1;
  int inside = -1;
  int above = -1;
  NonBlankLinesAround(range.Top, last, inside, above);
  // An index still at -1 means that no such line was found, and then nothing counts as equal. With
  // both lines at 4 blanks, the enclosed code needs one more level and Indent is 1; with 8 inside
  // and 4 above, it is indented already and Indent is -1.
  const bool sameIndent = inside >= 0 && above >= 0 && GetLineIndent(inside) == GetLineIndent(above);
  data.Indent = sameIndent ? 1 : -1;
  return true;
}

void TCustomCSModuleEditor::SelectParenthesesExpression() {
  // An installed selector replaces the built-in selection entirely; the test keeps an empty
  // function from being called, which would throw.
  if (const TCSharpExpressionSelector& selector = CSharpExpressionSelector())
    selector(*this);
  else
    SelectCSharpExpression(*this);
}

void TCustomCSModuleEditor::AddExplainingVariable() {
  TCSAddExplainingVarRefactoring refactoring(*this);
  refactoring.Execute();
}

}  // namespace qor

/*
 * Adds the C# handling of blocks, declarations and names to the module editor and hands the
 * caret-driven operations to free functions. The text edits keep two sides in step: the editor's
 * lines and the code item whose bounds describe them. Declarations are written from the model, so
 * a caller changes the item first and then has UpdateDeclaration or UpdateName replace the range
 * found in the lines as they stand. PrepareBlock and PrepareClassBlock open a one-line block
 * before members go in and share the Normalized flag of a class, so that work is done once.
 */
#include "editing/csharp/editor/CSharpModuleEditorBase.h"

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
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpExplainingVariable.h"
#include "editing/csharp/editor/CSharpLocalVariable.h"
#include "editing/csharp/editor/CSharpParameters.h"
#include "editing/csharp/editor/CSharpSurroundWizards.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

TTextRange ToTextRange(const TCSharpRange& r) { return TTextRange{r.StartLine, r.StartCol, r.EndLine, r.EndCol}; }

// The text of a range that lies on one line; empty over several lines.
String OneLineText(const TModuleEditor& editor, const TCSharpRange& r) {
  // Columns count from 1 and EndCol is the column after the last character: StartCol 7 and EndCol
  // 11 give the four characters from index 6. A start beyond the end of the line gives an empty
  // text instead of an exception from substr.
  if (r.StartLine != r.EndLine || r.StartCol < 1 || r.EndCol < r.StartCol) return String();
  const String line = editor.GetLine(r.StartLine);
  const size_t from = std::min(line.size(), static_cast<size_t>(r.StartCol - 1));
  return line.substr(from, static_cast<size_t>(r.EndCol - r.StartCol));
}

}  // namespace

// The first history entry for the name wins and is cut at its first "=": for "count", the entry
// "count=int" gives "int". Entries without "=" are passed over, and the Hungarian rule is asked
// only when no entry matches.
String CSharpRememberedType(const String& name) {
  if (name.empty()) return String();
  for (const String& entry : VarLookupHistory(kCSharp)) {
    const size_t eq = entry.find(u'=');
    if (eq != String::npos && StringView(entry).substr(0, eq) == name) return entry.substr(eq + 1);
  }
  String typeName;
  if (HungarianTypeOf(kCSharp, name, typeName)) return typeName;
  return String();
}

// ---- blocks ------------------------------------------------------------------------------

void TCustomCSModuleEditor::SyncFromEditor() {
  TModuleEditor::SyncFromEditor();
  if (TModuleItem* module = GetModuleItem()) UpdateRegions(*module);
}

bool TCustomCSModuleEditor::HasMultiLineBlock(const TCodeItem& item) {
  const TBlockBounds* bounds = item.BlockBounds();
  return bounds != nullptr && bounds->StartLine < bounds->EndLine;
}

bool TCustomCSModuleEditor::HasBlockContent(const TCodeItem& item) const {
  const TBlockBounds* bounds = item.BlockBounds();
  if (bounds == nullptr || Lines() == nullptr) return false;
  TStringList rest;
  const String first = GetLine(bounds->StartLine);
  // StartCol is the 1-based column of "{", so as a 0-based index it points just behind the brace:
  // for "  {" it is 3 and the rest is empty. Comments are skipped below, so a block holding
  // nothing else counts as having no content.
  rest.Add(first.substr(std::min(first.size(), static_cast<size_t>(std::max(0, bounds->StartCol)))));
  for (int i = bounds->StartLine + 1; i <= bounds->EndLine && i < Lines()->Count(); ++i) rest.Add(GetLine(i));
  TCSharpTokenizer tokenizer(rest);
  tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
  try {
    const TTokenKind kind = tokenizer.NextToken();
    return !(kind == TTokenKind::Symbol && tokenizer.TokenView() == u"}") && kind != TTokenKind::End;
  } catch (const Exception&) {
    // Text the tokenizer cannot read counts as content, so SyncMethodBody, unless forced, comments
    // such a block out rather than deleting it.
    return true;
  }
}

// Splits the line in the buffer, writes both halves back and then corrects the bounds. For "
// class A { }" EndCol is 14 and the brace has index 12; the line becomes "  class A {" and "  }",
// EndLine grows by one and EndCol becomes 2 + 2 = 4.
void TCustomCSModuleEditor::EnsureOpenBlock(TCodeItem& item) {
  if (item.Kind() == ckModule) return;
  if (item.LineNr() < 0 || !item.HasBlockBounds()) RaiseBadFormatted(&item);
  if (HasMultiLineBlock(item)) return;
  if (item.GetChildCount() > 0) RaiseBadFormatted(&item);
  TBlockBounds& bounds = item.GetBlockBounds();
  const int line = bounds.EndLine;
  const String text = GetLine(line);
  // The closing brace: EndCol is the column after it.
  const size_t brace = static_cast<size_t>(std::clamp(bounds.EndCol - 2, 0, static_cast<int>(text.size())));
  if (brace >= text.size() || text[brace] != u'}') RaiseBadFormatted(&item);
  const int indent = GetLineIndent(*this, line);
  Buffer().Clear();
  Buffer().Add(TrimRight(text.substr(0, brace)));
  Buffer().Add(StringOfChar(u' ', indent) + Trim(text.substr(brace)));
  const bool lastLine = item.EndLine() == line;
  const int oldEndCol = bounds.EndCol;
  ReplaceLines(&item, line, false, 1);
  if (lastLine) {
    // The item's end keeps its distance from the brace: with indent 2 and an old EndCol of 14, an
    // EndPos of 13 becomes 13 + (2 - 14 + 2) = 3, the column of "}" on its new line.
    item.SetEndPos(item.EndPos() + (indent - oldEndCol + 2));
    item.SetEndLine(line + 1);
  }
  bounds.EndLine = line + 1;
  bounds.EndCol = indent + 2;
}

void TCustomCSModuleEditor::SplitOneLineBlock(TCodeItem* container) {
  if (container != nullptr) EnsureOpenBlock(*container);
}

void TCustomCSModuleEditor::PrepareClassBlock(TClassItem& classItem) {
  if (classItem.Normalized()) return;
  if (classItem.Stub()) throw EQoToolsException(Format(kBadOrIrregularEntity, {classItem.Name()}));
  SplitOneLineBlock(&classItem);
  // Set only after the split has succeeded, so a class whose block was refused is tried again at
  // the next call.
  classItem.SetNormalized(true);
}

bool TCustomCSModuleEditor::RenameInItem(TCodeItem& item, const String& oldName, const String& newName) {
  TTextRange range;
  if (item.Kind() == ckModule) {
    range = TTextRange{0, 1, Lines() != nullptr ? Lines()->Count() - 1 : 0, kMaxPosition};
  } else if (const TBlockBounds* bounds = item.BlockBounds()) {
    range = TTextRange{bounds->StartLine, bounds->StartCol, bounds->EndLine, bounds->EndCol};
    // With nothing but blanks behind the closing brace the range runs to the end of the line;
    // other code there stays outside it. For "  }" EndCol is 4 and the text from index 3 on is
    // empty.
    if (IsBlankText(GetLine(bounds->EndLine)
                        .substr(std::min(GetLine(bounds->EndLine).size(),
                                         static_cast<size_t>(std::max(0, bounds->EndCol - 1))))))
      range.EndPos = kMaxPosition;
  } else {
    range = TTextRange{item.LineNr(), std::max(1, item.ItemStartPos()), item.EndLine(), item.EndPos() + 1};
  }
  const TIntelliReplaceOptions* options = Options().IntelliReplaceOptions();
  const bool plainText = options != nullptr && options->PlainText();
  bool changed = false;
  if (options != nullptr && options->IncludeProlog() && item.HasProlog())
    changed = ReplaceIdentifierInLines(*this, item.PrologLine(), item.LineNr() - 1, plainText, newName, oldName);
  // The replacement stands left of "||" so that it runs even when the prolog has already changed.
  return ReplaceIdentifier(*this, range, oldName, plainText, newName) || changed;
}

bool TCustomCSModuleEditor::FindAssignedType(const String& text, String& typeName) {
  typeName.clear();
  TCSharpTokenizer tokenizer(text);
  tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
  try {
    TTokenKind kind = tokenizer.NextToken();
    while (kind != TTokenKind::End && !(kind == TTokenKind::Symbol && tokenizer.TokenView() == u"=")) {
      kind = tokenizer.NextToken();
    }
    if (kind == TTokenKind::End) return false;
    kind = tokenizer.NextToken();
    if (kind == TTokenKind::Literal) {
      typeName = CSharpDataTypeName(TDataType::dtString);
      return true;
    }
    if (kind == TTokenKind::Identifier && (tokenizer.TokenView() == u"true" || tokenizer.TokenView() == u"false")) {
      typeName = CSharpDataTypeName(TDataType::dtBoolean);
      return true;
    }
    // Steps over a dotted chain of names until "new" or "as" turns up: "x = a.b as Foo.Bar" passes
    // a and b and gives "Foo.Bar". Any other token ends the search, so "x = F(1) as Bar" stops at
    // "(" and returns false with typeName empty.
    while (kind == TTokenKind::Identifier) {
      const StringView word = tokenizer.TokenView();
      if (word == u"new" || word == u"as") {
        String name;
        if (!tokenizer.ReadQualifiedIdent(name) || name.empty()) return false;
        typeName = name;
        return true;
      }
      kind = tokenizer.NextToken();
      if (kind == TTokenKind::Symbol && tokenizer.TokenView() == u".") kind = tokenizer.NextToken();
    }
  } catch (const Exception&) {
  }
  return false;
}

// ---- edit information ------------------------------------------------------------------

void TCustomCSModuleEditor::PrepareBlock(TCodeItem& item) {
  auto* classItem = dynamic_cast<TClassItem*>(&item);
  if (classItem != nullptr && classItem->Normalized()) return;
  if (item.GetBadFormat()) RaiseBadFormatted(&item);
  EnsureOpenBlock(item);
  if (classItem != nullptr) classItem->SetNormalized(true);
}

std::unique_ptr<TCSharpEditInfo> TCustomCSModuleEditor::GetEditInfo(TCodeItem& item) const {
  auto info = std::make_unique<TCSharpEditInfo>();
  if (Lines() == nullptr || !GetCSharpEditInfo(*info, &item, *Lines())) throw EQoToolsException(kCannotExtractEditInfo);
  return info;
}

// The range is read from the text and the new wording from the item, so the item must already hold
// its new declaration when this is called.
void TCustomCSModuleEditor::UpdateDeclaration(TCodeItem& item) {
  if (Lines() == nullptr) RaiseBadFormatted(&item);
  const std::unique_ptr<TCSharpEditInfo> info = GetEditInfo(item);
  if (!info->HasDeclRange()) RaiseBadFormatted(&item);
  ReplaceTextRange(*this, &item, ToTextRange(info->DeclRange()), false, item.GetDeclaration());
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
  // For "List<T>" from column 7 on, angle is 4 and EndCol becomes 11, so only "List" is replaced.
  // A name range over several lines gives an empty old text and is replaced whole.
  const size_t angle = old.find(u'<');
  if (angle != String::npos && item.Name().find(u'<') == String::npos)
    range.EndCol = range.StartCol + static_cast<int>(angle);
  ReplaceTextRange(*this, &item, ToTextRange(range), false, String(item.Name()));
}

void TCustomCSModuleEditor::UpdateType(TCodeItem& item, const String&) {
  // The C# edit information names no range of the type: the declaration is
  // rewritten as a whole.
  UpdateDeclaration(item);
}

// ---- dialogs and the operations' hand-overs ----------------------------------------------

void TCustomCSModuleEditor::EditItem(TCodeItem* item) {
  if (item != nullptr) item->Edit();
}

TCaretPlace TCustomCSModuleEditor::CaretPlace() const {
  TEditorInterface* view = EditorInterface();
  if (view == nullptr) throw EInvalidOperation(kNoEditorView);
  TCaretPlace place;
  if (!view->GetCursorPos(place.Line, place.Index)) throw EQoToolsException(kCaretNotReadable);
  return place;
}

// The caret index counts from 0 and the model's columns from 1, hence index + 1. The walk climbs
// from the item found there to the nearest method; reaching a class or the module first means that
// no method encloses the caret.
TMethodItem& TCustomCSModuleEditor::MethodAt(int line, int index) {
  TCodeItem* item = FindItemAt(GetModuleItem(), line, index + 1);
  while (item != nullptr && dynamic_cast<TMethodItem*>(item) == nullptr && !IsClassLikeKind(item->Kind()) &&
         item->Kind() > ckModule)
    item = item->Parent();
  auto* method = dynamic_cast<TMethodItem*>(item);
  if (method == nullptr || !method->HasBlockBounds() || method->LineNr() < 0)
    throw EQoToolsException(kOnlyOnMethodImplementations);
  return *method;
}

void TCustomCSModuleEditor::DetectParameters(TParamWizardData* data) { DetectCSharpParameters(*this, data); }

void TCustomCSModuleEditor::AddLocalVariable() { AddCSharpLocalVariable(*this); }

bool TCustomCSModuleEditor::GetSurroundWizardText(const String& wizardName, const TStrings& macros,
                                                  TSurroundTemplateData& data, TRect& range) {
  if (wizardName == kTryFinallyWizard) return CSharpTryFinallyText(*this, data, range);
  if (wizardName == kBlockWizard) return CSharpBlockText(*this, data, range);
  return TModuleEditor::GetSurroundWizardText(wizardName, macros, data, range);
}

void TCustomCSModuleEditor::SelectParenthesesExpression() { SelectCSharpParenthesesExpression(*this); }

void TCustomCSModuleEditor::AddExplainingVariable() {
  TCSAddExplainingVarRefactoring refactoring(*this);
  refactoring.Execute();
}

}  // namespace qor

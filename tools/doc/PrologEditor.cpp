/*
 * Replaces the documentation comments of one entity in a module's text. The prolog editor's
 * constructor gives the parser the module's lines, the caller changes the parser's items, and
 * UpdateLines renders them into Lines(). RewriteEntityDocumentation runs these steps in that order
 * and swaps the rendered block for the old prolog, touching the text only when the result differs.
 */
#include "tools/doc/PrologEditor.h"

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/TextRangeEdits.h"
#include "foundation/core/QoStrUtils.h"

namespace qor {

namespace {

const TStrings& EditorLines(const TModuleEditor& editor) {
  // Static because a reference to it is returned; an editor without lines thus reads as an empty
  // text.
  static const TStringList none;
  if (editor.Lines() == nullptr) return none;
  return *editor.Lines();
}

}  // namespace

TQorPrologEditor::TQorPrologEditor(TModuleEditor& editor, TCodeItem& entity, TDocStyle style)
    : TIPrologStore(entity, EditorLines(editor)), editor_(editor), entity_(entity), parser_(std::move(style)) {
  parser_.Parse(entity, TIPrologStore::Lines(), true, editor.Options().BlockIndention());
}

TQorPrologEditor::TQorPrologEditor(TModuleEditor& editor, TCodeItem& entity)
    : TQorPrologEditor(editor, entity, DocStyleFor(entity.GetLanguageKind())) {}

void TQorPrologEditor::UpdateLines(int indent) {
  const int tabWidth = editor_.Options().BlockIndention();
  if (indent == -2) {
    parser_.Indentation = IndentWidth(editor_.GetLine(entity_.LineNr()), tabWidth);
  } else if (indent == -1) {
    parser_.Indentation = entity_.Indention();
  } else {
    parser_.Indentation = indent;
  }
  (void)parser_.Render(Lines(), tabWidth);
}

bool RewriteEntityDocumentation(TModuleEditor& editor, TCodeItem& entity, const TStrings* docLines,
                                const TStrings* oneLinerLines, const TDocStyle& style, bool keepExisting) {
  if (entity.LineNr() < 0) throw EQoToolsException(kVirtualItemNoLine);
  // Opened before the prolog editor is built, because that constructor already reads the editor's
  // current lines.
  TEditTransaction transaction(editor);
  TQorPrologEditor prolog(editor, entity, style);
  TQorDocParser& parser = prolog.Parser();
  if (keepExisting) {
    parser.DocItem().IsNew = true;
    parser.OneLinerItem().IsNew = true;
  }
  if (docLines != nullptr) {
    parser.DocItem().SetLines(*docLines);
    parser.DocItem().Modified = true;
  }
  if (oneLinerLines != nullptr) {
    parser.OneLinerItem().SetLines(*oneLinerLines);
    parser.OneLinerItem().Modified = true;
  }
  if (!prolog.IsModified()) return false;
  const int oldCount = entity.HasProlog() ? entity.LineNr() - entity.PrologLine() : 0;
  const int first = entity.LineNr() - oldCount;
  prolog.UpdateLines(-2);
  TStringList& lines = prolog.Lines();
  // An item marked modified may still render to the text already there; then nothing is edited and
  // the answer is false. The loop runs only when the counts agree, which keeps both indexes in
  // range.
  bool same = lines.Count() == oldCount;
  for (int i = 0; same && i < oldCount; ++i) same = lines.Get(i) == editor.GetLine(first + i);
  if (same) return false;
  editor.Buffer().Assign(lines);
  if (oldCount > 0) {
    editor.ReplaceLines(nullptr, first, false, oldCount);
  } else {
    editor.InsertBuffer(nullptr, first, false);
  }
  // LineNr is read after the edit and must already have moved with it: if 3 lines became 5, the
  // entity went from 13 to 15 and the prolog starts at 10 again.
  entity.SetPrologLine(lines.Count() > 0 ? entity.LineNr() - lines.Count() : kNoLine);
  return true;
}

}  // namespace qor

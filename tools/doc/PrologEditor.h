// The prolog editor of the module editors: an entity's documentation written
// back into its prolog lines, and the edit that puts them into the text.
//
// TQorPrologEditor reads the entity's prolog from the module editor's
// current lines (inside a transaction; an entity without a prolog has none)
// and makes its documentation comments the entity's documentation items
// (TQorDocParser, DocParser.h), tabs counted with the editor's block
// indentation. UpdateLines(Indent) writes the modified items back into
// Lines(): the written lines are indented by the width of the entity's
// declaration line (Indent -2, tabs expanded), by the entity's Indention
// (-1), or by Indent blanks.
//
// RewriteEntityDocumentation is the whole edit inside one transaction of the
// module editor: the new texts go into the items, the prolog is rendered, and
// the prolog lines of the text are replaced by the result (no line of the
// prolog but the documentation comments changes; the rest keeps its bytes).
// A refusal of the parser (kDocSharesLine) comes before the first write.
#pragma once

#include <memory>

#include "editing/core/ModuleEditor.h"
#include "editing/tools/TokenList.h"
#include "tools/doc/DocParser.h"

namespace qor {

class TCodeItem;

class TQorPrologEditor final : public TIPrologStore, public IPrologEditor {
 public:
  TQorPrologEditor(TModuleEditor& editor, TCodeItem& entity, TDocStyle style);
  TQorPrologEditor(TModuleEditor& editor, TCodeItem& entity);  // the entity's language's style

  TStringList& Lines() override { return TIPrologStore::Lines(); }
  // EQoToolsException kDocSharesLine, Lines unchanged, when the items cannot
  // be written without touching other text.
  void UpdateLines(int indent) override;
  bool IsModified() override { return parser_.IsModified(); }

  TQorDocParser& Parser() { return parser_; }

 private:
  TModuleEditor& editor_;
  TCodeItem& entity_;
  TQorDocParser parser_;
};

// The entity's documentation becomes docLines and its one-liner
// oneLinerLines (nullptr: the item stays as it is; an empty list removes the
// comment). True when the text changed. With keepExisting the comments
// found in the prolog stay as they are and the written ones go in front of
// them (for a prolog that changed while its documentation was edited).
[[nodiscard]] bool RewriteEntityDocumentation(TModuleEditor& editor, TCodeItem& entity, const TStrings* docLines,
                                              const TStrings* oneLinerLines, const TDocStyle& style,
                                              bool keepExisting = false);

}  // namespace qor

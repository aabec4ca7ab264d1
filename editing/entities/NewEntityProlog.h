// The prolog lines a new entity gets from the documentation page of its
// dialog.
//
// An entity that is not in the text yet has no documentation items for the
// dialog's documentation page to fill. TNewEntityPrologEditor lends it two
// for as long as it lives (item 0 the documentation, item 1 the one-liner;
// TCodeItem::GetDocItem) and takes them back when it goes. UpdateLines
// renders what the dialog wrote into them as the entity's prolog lines, line
// comments that nothing in the text can end early: the one-liner first, each
// of its lines as "//1 " and the line, then the documentation, each line as
// "/// " and the line (an empty line as "///"). Lines are trimmed at the
// right, empty lines at both ends of a text are dropped, and every prolog
// line is indented by Indent blanks (a negative Indent: the entity's
// Indention). An item the dialog did not change, or left empty, gives no
// line.
//
// An entity that is in the text already (it has a line) gets no items: its
// prolog lines stay as they are (TBasePrologEditor).
#pragma once

#include <memory>

#include "editing/tools/TokenList.h"

namespace qor {

class TCodeItem;
class TDocItem;

inline constexpr const Char* kDocLineSignature = u"///";
inline constexpr const Char* kOneLinerLineSignature = u"//1";

class TNewEntityPrologEditor final : public TBasePrologEditor {
 public:
  TNewEntityPrologEditor(TCodeItem& item, const TStrings& lines);
  ~TNewEntityPrologEditor() override;
  TNewEntityPrologEditor(const TNewEntityPrologEditor&) = delete;
  TNewEntityPrologEditor& operator=(const TNewEntityPrologEditor&) = delete;

  void UpdateLines(int indent) override;
  // Whether the last UpdateLines wrote documentation lines.
  bool IsModified() override { return modified_; }

 private:
  TCodeItem& item_;
  std::unique_ptr<TDocItem> doc_;
  std::unique_ptr<TDocItem> oneLiner_;
  bool modified_ = false;
};

}  // namespace qor

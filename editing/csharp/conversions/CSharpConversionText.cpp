/*
 * Reads the body and prolog of a member from the editor's lines, and adjusts the model items that
 * a conversion replaces or creates. The two readers clear the caller's list first, work on a copy,
 * remove its common indentation and append the result, so an early return leaves an empty list.
 * The remaining functions change only the model or the editor's selection, and rewriting the
 * source text is up to the caller.
 */
#include "editing/csharp/conversions/CSharpConversionText.h"

#include <algorithm>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/tools/TokenList.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void BlockBodyLines(const TCSharpModuleEditor& editor, const TCodeItem& item, TStrings& lines) {
  lines.Clear();
  const TBlockBounds* bounds = item.BlockBounds();
  if (bounds == nullptr || !item.HasBlockBounds() || editor.Lines() == nullptr) return;
  const int first = bounds->StartLine;
  const int last = bounds->EndLine;
  if (first < 0 || last < first || last >= editor.LineCount()) return;
  // The opening brace at or after the block's start, the closing one the
  // last of the end line up to the block's end.
  const String startText = editor.GetLine(first);
  // StartCol counts from 1, the search index from 0.
  const size_t open = startText.find(u'{', static_cast<size_t>(std::max(0, bounds->StartCol - 1)));
  if (open == String::npos) return;
  const String endText = editor.GetLine(last);
  size_t close = String::npos;
  // An empty line has no last index: size() - 1 would wrap around.
  if (!endText.empty()) {
    const size_t from = std::min(endText.size() - 1, static_cast<size_t>(std::max(0, bounds->EndCol - 1)));
    close = endText.rfind(u'}', from);
  }
  // On a single line the closing brace has to follow the opening one. For "{ return x; }" open is
  // 0 and close is 12, so the 11 characters between them are taken.
  if (close == String::npos || (first == last && close <= open)) return;
  TStringList body;
  if (first == last) {
    body.Add(startText.substr(open + 1, close - open - 1));
  } else {
    body.Add(startText.substr(open + 1));
    for (int line = first + 1; line < last; ++line) body.Add(editor.GetLine(line));
    body.Add(endText.substr(0, close));
  }
  const int tabWidth = editor.Options().BlockIndention();
  // Tabs are expanded before the indentation is compared, so that lines indented with tabs and
  // with blanks are measured alike.
  for (int i = 0; i < body.Count(); ++i) body.Put(i, TrimRight(ExpandLeadingTabs(body.Get(i), tabWidth)));
  TrimBlankLinesAtEnds(body);
  // The first line's text follows the brace: its own indentation does not
  // count for the others.
  String head;
  if (first != last && body.Count() > 0 && !IsBlankText(startText.substr(open + 1))) {
    head = Trim(body.Get(0));
    body.Delete(0);
  }
  RemoveCommonIndent(body, tabWidth);
  if (!head.empty()) body.Insert(0, head);
  for (int i = 0; i < body.Count(); ++i) lines.Add(body.Get(i));
}

void ConvertedProlog(const TCSharpModuleEditor& editor, const TCodeItem& item, TStrings& lines) {
  lines.Clear();
  if (editor.Lines() == nullptr || item.LineNr() < 0) return;
  const TIPrologStore store(item, *editor.Lines());
  TStringList prolog;
  prolog.Assign(const_cast<TIPrologStore&>(store).Lines());
  RemoveCommonIndent(prolog, editor.Options().BlockIndention());
  for (int i = 0; i < prolog.Count(); ++i) lines.Add(prolog.Get(i));
}

void CarryModifiers(const TCodeItem& from, TCodeItem& to) {
  const TCSModifiers source = from.GetCSModifiers();
  TCSModifiers carried = to.GetCSModifiers();
  // Both modifiers are set or cleared to match the source, so a "static" that only the target had
  // is lost. Its other modifiers stay.
  for (const TCSModifier m : {csStatic, csUnsafe}) carried.Set(m, source.Contains(m));
  to.SetCSModifiers(carried);
  to.SetVisibility(from.Visibility());
}

void RetireProperty(TPropertyItem& property) {
  property.SetName(kRetiredPropertyName);
  CSharpEditLinks(property).CreateStateField = false;
  property.SetReadSpec(StringView());
  property.SetWriteSpec(StringView());
}

void KeepRemoved(TRemovedItems& removed, TCodeItem& item) {
  // Detach hands the ownership to the list. An item without a parent is not owned by the model and
  // is left alone.
  if (item.Parent() != nullptr) removed.push_back(item.Detach());
}

void SelectConverted(TCSharpModuleEditor& editor, const TCodeItem& item) {
  editor.SelectionFirst = item.HasProlog() ? item.PrologLine() : item.LineNr();
  editor.SelectionLast = item.LineNr();
}

}  // namespace qor

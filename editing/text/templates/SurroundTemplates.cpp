/*
 * Wraps the selection, or the text at the caret, in a template's prefix and suffix and then places
 * the caret. The entry function fixes the range, gathers the macro values and gets the template by
 * its wizard name or, failing that, from a chooser hook. A builder then fills the editor's buffer
 * with complete new lines and gives the caret's line as an offset from the first of them. The
 * builder may change the range, so the old lines must be replaced after it and with that same
 * range.
 */
#include "editing/text/templates/SurroundTemplates.h"

#include <algorithm>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/text/lines/SelectedLines.h"
#include "editing/text/lines/TokenSelection.h"
#include "editing/text/templates/ParenthesesWizard.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The lines of a template text with the caret marker taken out; the line
// and column of the marker (-1 when there is none).
struct TMarkedLines {
  std::vector<String> lines;
  int markerLine = -1;
  int markerColumn = -1;
};

TMarkedLines SplitMarked(const String& text) {
  TMarkedLines result;
  TStringList split;
  // An empty text gives no lines at all, so an empty prefix or suffix adds no blank line to a
  // block.
  if (!text.empty()) split.SetText(text);
  for (int i = 0; i < split.Count(); ++i) {
    const String line = split.Get(i);
    const size_t at = line.find(kCaretMarker);
    // The first marker sets the position; later ones are merely removed.
    if (at != String::npos && result.markerLine < 0) {
      result.markerLine = i;
      result.markerColumn = static_cast<int>(at);
    }
    result.lines.push_back(at == String::npos ? line : StringReplace(line, kCaretMarker, u"", rfReplaceAll));
  }
  return result;
}

// The lines joined with blanks, the marker's column counted in the join.
String JoinMarked(const TMarkedLines& marked, int& markerColumn) {
  String text;
  markerColumn = -1;
  for (size_t i = 0; i < marked.lines.size(); ++i) {
    if (i > 0) text += u' ';
    // For the lines ab and cd with the marker before d, the join so far is ab and a blank, so the
    // column is 3 + 1 = 4.
    if (static_cast<int>(i) == marked.markerLine) markerColumn = static_cast<int>(text.size()) + marked.markerColumn;
    text += marked.lines[i];
  }
  return text;
}

// text with insert at column (0-based), padded with blanks to reach it.
String InsertAt(String text, int column, const String& insert) {
  // An insertion needs a column within the text, and the caret may stand past the line's end.
  if (static_cast<int>(text.size()) < column) text.append(static_cast<size_t>(column) - text.size(), u' ');
  text.insert(static_cast<size_t>(column), insert);
  return text;
}

String QuoteLine(TSourceLanguageKind language, const String& text) {
  // C# text is escaped and put in double quotes; any other language gets single quotes with inner
  // ones doubled, so it's becomes 'it''s'.
  if (language == TSourceLanguageKind::lanCSharp) return u"\"" + CEscapeString(text) + u"\"";
  return u"'" + StringReplace(text, u"'", u"''", rfReplaceAll) + u"'";
}

// The kinds that enclose members.
bool IsClassifier(const TCodeItem* item) { return item != nullptr && kClassLikeKinds.Contains(item->Kind()); }

// The surround's buffer and caret offset for a mode.
void BuildSurroundBuffer(TModuleEditor& editor, const TSurroundTemplateData& data, TRect& range, bool hasSelection,
                         int& caretLine, int& caretColumn) {
  const int tabWidth = editor.Options().BlockIndention();
  const TMarkedLines prefix = SplitMarked(data.Prefix);
  const TMarkedLines suffix = SplitMarked(data.Suffix);
  TModuleItem* module = editor.GetModuleItem();
  const TSourceLanguageKind language =
      module != nullptr ? DefaultLanguageKind(module->GetLanguageKind()) : TSourceLanguageKind::lanPascal;
  auto expanded = [&](int line) { return ExpandLeadingTabs(editor.GetLine(line), tabWidth); };
  editor.Buffer().Clear();

  switch (data.Style) {
    case TSurroundTemplateStyle::stsSingleLine: {
      if (!hasSelection) {
        int pos = range.Left + 1;
        String word;
        // The word lookup counts from 1, the range from 0. A found word becomes the range;
        // otherwise the range shrinks to the caret and the pair goes in there.
        if (data.WordSelect && WordAtPosition(language, expanded(range.Top), pos, word)) {
          range.Left = pos - 1;
          range.Right = range.Left + static_cast<int>(word.size());
        } else {
          range.Left = range.Right;
        }
      }
      int prefixMarker = -1;
      int suffixMarker = -1;
      const String prefixText = JoinMarked(prefix, prefixMarker);
      const String suffixText = JoinMarked(suffix, suffixMarker);
      const int prefixLength = static_cast<int>(prefixText.size());
      // Without a marker the caret goes to the start of the range.
      caretLine = 0;
      caretColumn = range.Left;
      if (range.Top == range.Bottom) {
        // The suffix goes in first, while both columns still fit the line; the prefix would shift
        // the right one.
        String line = InsertAt(expanded(range.Top), range.Right, suffixText);
        line = InsertAt(line, range.Left, prefixText);
        editor.Buffer().Add(line);
        // A marker in the prefix wins. One in the suffix must also count the prefix on the same
        // line: with single brackets around columns 4 to 7 and the marker after the closing one,
        // the caret goes to 7 + 1 + 1 = 9.
        if (prefixMarker >= 0)
          caretColumn = range.Left + prefixMarker;
        else if (suffixMarker >= 0)
          caretColumn = range.Right + prefixLength + suffixMarker;
      } else {
        editor.Buffer().Add(InsertAt(expanded(range.Top), range.Left, prefixText));
        for (int i = range.Top + 1; i < range.Bottom; ++i) editor.Buffer().Add(expanded(i));
        editor.Buffer().Add(InsertAt(expanded(range.Bottom), range.Right, suffixText));
        if (prefixMarker >= 0) {
          caretColumn = range.Left + prefixMarker;
        } else if (suffixMarker >= 0) {
          // The prefix is on another line here and does not shift the suffix's column.
          caretLine = range.Bottom - range.Top;
          caretColumn = range.Right + suffixMarker;
        }
      }
      return;
    }
    case TSurroundTemplateStyle::stsMultiLine: {
      // A selection ending at column 0 holds nothing of its last line, so that line is left alone.
      if (hasSelection && range.Right == 0 && range.Top < range.Bottom) --range.Bottom;
      int unused = -1;
      const String prefixText = JoinMarked(prefix, unused);
      const String suffixText = JoinMarked(suffix, unused);
      for (int i = range.Top; i <= range.Bottom; ++i) {
        const String line = expanded(i);
        // Whole lines are wrapped whatever the selection's columns are, with the leading blanks
        // kept outside the prefix and the quotes.
        const int lead = LeadingBlanks(line);
        String code = line.substr(static_cast<size_t>(lead));
        if (data.CorrectQuotes) code = QuoteLine(language, code);
        editor.Buffer().Add(line.substr(0, static_cast<size_t>(lead)) + prefixText + code + suffixText);
      }
      // This style takes no notice of markers: the caret goes to the end of the last line.
      caretLine = editor.Buffer().Count() - 1;
      caretColumn = static_cast<int>(editor.Buffer().Get(caretLine).size());
      return;
    }
    case TSurroundTemplateStyle::stsDefault: break;
  }

  // Block.
  if (!hasSelection && data.SelectEntity) {
    TTextRange body;
    if (!editor.GetMethodBodyRect(body)) throw EQoToolsException(kNoMethodBodyToExpand);
    // The body's columns count from 1, the range's from 0.
    range = TRect{body.StartPos - 1, body.StartLine, body.EndPos - 1, body.EndLine};
  }
  int indent = GetLineIndent(editor, range.Top);
  if (indent == 0 && IsBlankText(editor.GetLine(range.Top))) {
    // A blank first line has no indent to copy. A bare caret past column 0 gives its own column;
    // otherwise the nearest line above that is not blank decides.
    if (range.Top == range.Bottom && range.Left == range.Right && range.Left > 0) {
      indent = range.Left;
    } else {
      for (int i = range.Top - 1; i >= 0; --i) {
        if (!IsBlankText(editor.GetLine(i))) {
          indent = GetLineIndent(editor, i);
          break;
        }
      }
    }
  }
  if (range.Right == 0 && range.Top < range.Bottom) {
    --range.Bottom;
    range.Right = static_cast<int>(editor.GetLine(range.Bottom).size());
  }
  int steps = data.Indent;
  // Negative steps move the prefix and suffix outwards instead of the code inwards: with an indent
  // of 4, a tab width of 2 and -1 step, they stand at column 2 and the code stays put.
  if (steps < 0) {
    indent = std::max(0, indent + steps * tabWidth);
    steps = 0;
  }
  const String outer(static_cast<size_t>(indent), u' ');
  const String inner(static_cast<size_t>(steps * tabWidth), u' ');
  for (const String& line : prefix.lines) editor.Buffer().Add(outer + line);
  const int blockStart = editor.Buffer().Count();
  // The inner blanks are added to each line's own indent, so the block keeps its shape.
  for (int i = range.Top; i <= range.Bottom; ++i) editor.Buffer().Add(inner + expanded(i));
  const int suffixStart = editor.Buffer().Count();
  for (const String& line : suffix.lines) editor.Buffer().Add(outer + line);

  caretLine = blockStart;
  caretColumn = indent;
  // The first line of code takes precedence, then a marker in the prefix, then one in the suffix.
  // Marker columns get the indent added, since the template's lines were moved by it.
  if (data.CaretOnFirstLine) {
    if (blockStart < suffixStart) caretColumn = LeadingBlanks(editor.Buffer().Get(blockStart));
  } else if (prefix.markerLine >= 0) {
    caretLine = prefix.markerLine;
    caretColumn = prefix.markerColumn + indent;
  } else if (suffix.markerLine >= 0) {
    caretLine = suffixStart + suffix.markerLine;
    caretColumn = suffix.markerColumn + indent;
  }
}
}  // namespace

void SurroundWithTemplate(TModuleEditor& editor, const TStrings* macros, const String& wizardName) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  // Everything below relies on the view, so without one it stops before a transaction is opened.
  if (editor.EditorInterface() == nullptr) return;
  TEditTransaction transaction(editor);
  if (wizardName == kParenthesesWizard && !editor.EditorInterface()->HasSelection()) {
    editor.SelectParenthesesExpression();
    // Without an expression the pair goes in at the caret, never inside a
    // token.
    String token;
    if (!editor.EditorInterface()->HasSelection() && CaretInsideToken(editor, token))
      throw EQoToolsException(Format(kCaretInsideToken, {token}));
  }
  TRect range;
  // Asked only now, so that an expression the wizard has just selected counts as a selection.
  const bool hasSelection = editor.EditorInterface()->GetSelectionEditRect(range);
  if (!hasSelection) {
    int line = 0;
    int column = 0;
    if (!editor.EditorInterface()->GetCursorEditPos(line, column)) return;
    range = TRect{column, line, column, line};
  }

  TStringList values;
  if (macros != nullptr) {
    // Copied, because the token is added below and the caller's list must not change.
    values.Assign(*macros);
  } else {
    TCodeItem* scope = nullptr;
    TCodeItem* item = nullptr;
    ItemAtCursor(editor, scope, item);
    TCodeItem* classifier = scope;
    while (classifier != nullptr && !IsClassifier(classifier)) classifier = classifier->Parent();
    values.Add(u"classname=" + (classifier != nullptr ? String(classifier->Name()) : String()));
    values.Add(u"membername=" + (item != nullptr ? String(item->Name()) : String()));
  }
  String token;
  editor.EditorInterface()->GetSelectedTextOrWord(token);
  values.SetValues(u"token", token);

  TSurroundTemplateData data;
  // Without a text for the wizard name the chooser decides; if it is missing or declines, no line
  // has been changed yet.
  if (!editor.GetSurroundWizardText(wizardName, values, data, range)) {
    const auto& chooser = ModuleEditorHooks().ChooseSurroundTemplate;
    TPoint point;
    if (!editor.EditorInterface()->GetCaretScreenPoint(point)) {
      point = TPoint{};
      if (ModuleEditorHooks().MousePosition) ModuleEditorHooks().MousePosition(point);
    }
    TModuleItem* module = editor.GetModuleItem();
    const TSourceLanguageKind language =
        module != nullptr ? module->GetLanguageKind() : TSourceLanguageKind::lanUndefined;
    if (!chooser || !chooser(language, point, values, data)) return;
  }

  int caretLine = 0;
  int caretColumn = 0;
  BuildSurroundBuffer(editor, data, range, hasSelection, caretLine, caretColumn);
  editor.ReplaceLines(nullptr, range.Top, true, range.Bottom - range.Top + 1);
  editor.EditorInterface()->GotoEditPos(range.Top + caretLine, caretColumn);
}
}  // namespace qor

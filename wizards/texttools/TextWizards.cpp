/*
 * Rewrites the text of a whole module by rules that work on a plain list of lines. A wizard's
 * Execute settles its parameters first (style, tab width or selected rows), then hands
 * RewriteModuleLines a callback that applies the rules to a copy of the lines. Only a copy that
 * differs from the original reaches the editor. Recasing takes two passes, one that collects the
 * places of the words and one that changes them, and relies on every style keeping a word's
 * length.
 */
#include "wizards/texttools/TextWizards.h"

#include <functional>
#include <memory>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/ScreenCursor.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

constexpr const Char* kNothingToChange = u"%s: nothing to change in this module";

// Both helpers map one character to one character and leave everything outside the ASCII letters
// alone, so the length cannot change.
Char AsciiLower(Char c) { return c >= u'A' && c <= u'Z' ? static_cast<Char>(c - u'A' + u'a') : c; }
Char AsciiUpper(Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - u'a' + u'A') : c; }

bool SameLines(const TStrings& a, const TStrings& b) {
  // Equal counts also keep the index valid for b in the loop.
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    if (a.Get(i) != b.Get(i)) return false;
  }
  return true;
}

// The frame every wizard shares: one transaction, the lines changed on a
// copy, then put back as one replacement of every line. A change that
// leaves the text as it was writes nothing and says so.
void RewriteModuleLines(TModuleEditorWizard& wizard, const Char* caption, bool force,
                        const std::function<void(TStrings&)>& change) {
  TModuleEditor& editor = wizard.Editor();
  THourGlassScope hourglass;
  // Stays open until the function returns, on the early return too, and is closed before the
  // hourglass scope ends.
  TEditTransaction transaction(editor, false, force);
  TStringList before;
  for (int i = 0; i < editor.LineCount(); ++i) before.Add(editor.GetLine(i));
  TStringList lines;
  lines.Assign(before);
  change(lines);
  if (SameLines(before, lines)) {
    AskUser(Format(kNothingToChange, {String(caption)}), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return;
  }
  // ReplaceLines is given a line range but no text, so the buffer must hold the new lines before
  // the call.
  editor.Buffer().Assign(lines);
  editor.ReplaceLines(nullptr, 0, false, editor.LineCount());
}

}  // namespace

// ---- the rules of the lines

String ReservedWordInStyle(StringView word, TReservedWordStyle style) {
  String result(word);
  switch (style) {
    case TReservedWordStyle::rwsLower:
      for (Char& c : result) c = AsciiLower(c);
      break;
    case TReservedWordStyle::rwsUpper:
      for (Char& c : result) c = AsciiUpper(c);
      break;
    case TReservedWordStyle::rwsFirstCapital: {
      const String lower = AnsiLowerCase(String(word));
      // Only a lower case of the same length keeps the token's place.
      if (lower.size() == result.size()) result = lower;
      // The mask test matches D800 to DFFF, the halves of surrogate pairs, which stay as they are.
      // With this style BEGIN becomes Begin.
      if (!result.empty() && (result[0] & 0xF800) != 0xD800) result[0] = AsciiUpper(result[0]);
      break;
    }
  }
  return result;
}

void FormatReservedWordLines(TStrings& lines, TReservedWordStyle style) {
  const TSourceLanguage* language = PascalLanguage();
  // Without a Pascal language object there is no word list, and the lines stay untouched.
  if (language == nullptr) return;
  // The words are rewritten in place after the scan: the tokenizer reads
  // the lines it is given.
  struct TWordPlace {
    int line;
    size_t start;
    String word;
  };
  std::vector<TWordPlace> places;
  {
    TPascalTokenizer tokenizer(lines);
    tokenizer.SetTolerateInvalid(true);
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
      // Reserved words arrive here as Identifier tokens; the language's word list then separates
      // them from ordinary names.
      if (kind != TTokenKind::Identifier) continue;
      const String& word = tokenizer.TokenText();
      if (!language->IsReservedWord(word)) continue;
      const int column = tokenizer.TokenColumn();
      if (column < 1) continue;
      places.push_back({tokenizer.LineNo() - 1, static_cast<size_t>(column - 1), word});
    }
  }
  for (const TWordPlace& place : places) {
    if (place.line < 0 || place.line >= lines.Count()) continue;
    // Read afresh for each word, so that a second word on the same line keeps the change made for
    // the first.
    String line = lines.Get(place.line);
    if (place.start + place.word.size() > line.size()) continue;
    const StringView source = StringView(line).substr(place.start, place.word.size());
    // The token's text is the line's own (an escaped or split token is left).
    if (!SameText(source, place.word)) continue;
    const String styled = ReservedWordInStyle(source, style);
    if (styled == source) continue;
    // The styled word is as long as the source, so places collected later on this line still hold:
    // in "IF x THEN" the word at 5 does not move when the one at 0 is recased.
    line.replace(place.start, styled.size(), styled);
    lines.Put(place.line, line);
  }
}

String FormatReservedWords(StringView text, TReservedWordStyle style) {
  // Split at the line feeds only: a CR stays at the end of its line (the
  // tokenizer reads it as a blank), so every line break comes back as it was.
  TStringList lines;
  size_t start = 0;
  for (size_t end = text.find(u'\n'); end != StringView::npos; end = text.find(u'\n', start)) {
    lines.Add(String(text.substr(start, end - start)));
    start = end + 1;
  }
  // The rest is added even when empty: "END" with a final line feed gives two lines, "END" and "",
  // and joining them restores that feed.
  lines.Add(String(text.substr(start)));
  FormatReservedWordLines(lines, style);
  String result;
  result.reserve(text.size());
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) result += u'\n';
    result += lines.Get(i);
  }
  return result;
}

void ExpandLeadingTabs(TStrings& lines, int tabWidth) {
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = lines.Get(i);
    // The argument is a single String, so this picks the overload for one line and does not
    // recurse.
    const String expanded = ExpandLeadingTabs(line, tabWidth);
    if (expanded != line) lines.Put(i, expanded);
  }
}

void CompressLeadingTabs(TStrings& lines, int tabWidth) {
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = lines.Get(i);
    // A blank line is emptied instead of compressed, so it leaves no tabs behind.
    const String compressed = !IsBlankText(line) ? CompressLeadingSpaces(line, tabWidth) : String();
    if (compressed != line) lines.Put(i, compressed);
  }
}

void TrimTrailingSpace(TStrings& lines) { TrimRightLines(lines); }

// Works upwards from the end and stops at the first line with text, so blank lines further up
// survive. A list of blank lines only ends up empty.
void DeleteTrailingBlankLines(TStrings& lines) {
  while (lines.Count() > 0 && IsBlankText(lines.Get(lines.Count() - 1))) lines.Delete(lines.Count() - 1);
}

void CodeToStringLines(TStrings& lines, int first, int last) {
  if (first < 0) first = 0;
  if (last >= lines.Count()) last = lines.Count() - 1;
  // last is included. If first lies beyond last after clipping, nothing changes.
  for (int i = first; i <= last; ++i) {
    const String quoted = StringReplace(lines.Get(i), u"'", u"''", rfReplaceAll);
    lines.Put(i, u"'" + quoted + u"'#13#10 + //" + IntToStr(i - first));
  }
}

// ---- the wizards

void TFormatReservedWordsWizard::LoadSettings(TRegistry& registry) {
  // Loads into the same process-wide object that Execute reads and the dialog edits.
  LoadPublishedPropsFromRegistry(&ResWordFmtOptions(), registry);
}

void TFormatReservedWordsWizard::SaveSettings(TRegistry& registry) {
  SavePublishedPropsToRegistry(&ResWordFmtOptions(), registry);
}

void TFormatReservedWordsWizard::Execute() {
  TResWordFmtOptions& options = ResWordFmtOptions();
  if (!options.DontAskMeAgain() || KeyIsDown(VK_SHIFT)) {
    // Leaving here comes before any edit transaction is opened.
    if (!TEditorFactory::EditObject(options)) return;
  }
  // Read after the dialog, which may have just changed it.
  const TReservedWordStyle style = options.ReservedWordStyle();
  RewriteModuleLines(*this, kReservedWordStyleCaption, false,
                     [&](TStrings& lines) { FormatReservedWordLines(lines, style); });
}

void TExpandTabsWizard::Execute() {
  // Capturing by reference is sound because RewriteModuleLines runs the callback before it
  // returns.
  RewriteModuleLines(*this, u"Untabify", true, [&](TStrings& lines) {
    ExpandLeadingTabs(lines, Options().BlockIndention());
    DeleteTrailingBlankLines(lines);
  });
}

void TOptimalFillTabsWizard::Execute() {
  RewriteModuleLines(*this, u"Tabify", true, [&](TStrings& lines) {
    CompressLeadingTabs(lines, Options().BlockIndention());
    DeleteTrailingBlankLines(lines);
  });
}

void TTrimWhiteSpaceWizard::Execute() {
  RewriteModuleLines(*this, u"Trim white space", true, [](TStrings& lines) {
    TrimTrailingSpace(lines);
    DeleteTrailingBlankLines(lines);
  });
}

void TCodeToStringWizard::Execute() {
  TRect rect;
  // The null test must come first, as GetSelection is called through the same pointer.
  if (EditorInterface() == nullptr || !EditorInterface()->GetSelection(rect)) throw EQoToolsException(kNothingSelected);
  const int first = rect.Top;
  // A selection from row 3 to column 0 of row 5 converts rows 3 and 4. The test Top < Bottom keeps
  // last from falling below first when the selection starts and ends on one row.
  const int last = rect.Right == 0 && rect.Top < rect.Bottom ? rect.Bottom - 1 : rect.Bottom;
  RewriteModuleLines(*this, u"Convert Code To String", true,
                     [&](TStrings& lines) { CodeToStringLines(lines, first, last); });
}

// ---- registration

void RegisterTextWizards() {
  RegisterModuleEditorWizard(WizardClassOf<TFormatReservedWordsWizard>());
  RegisterModuleEditorWizard(WizardClassOf<TExpandTabsWizard>());
  RegisterModuleEditorWizard(WizardClassOf<TTrimWhiteSpaceWizard>());
  RegisterModuleEditorWizard(WizardClassOf<TCodeToStringWizard>());
  RegisterModuleEditorWizard(WizardClassOf<TOptimalFillTabsWizard>());
  // kClass carries the same id that TResWordFmtOptions returns from EditorId, which ties the
  // dialog to the options passed to EditObject.
  if (TEditorFactory* factory = TEditorFactory::Instance()) factory->RegisterEditor(TResWordOptionsEditor::kClass);
}

// Mirrors RegisterTextWizards; a wizard added to one list belongs in the other too. The factory is
// looked up again, as it may be gone by now.
void UnregisterTextWizards() {
  UnregisterModuleEditorWizard(WizardClassOf<TFormatReservedWordsWizard>());
  UnregisterModuleEditorWizard(WizardClassOf<TExpandTabsWizard>());
  UnregisterModuleEditorWizard(WizardClassOf<TTrimWhiteSpaceWizard>());
  UnregisterModuleEditorWizard(WizardClassOf<TCodeToStringWizard>());
  UnregisterModuleEditorWizard(WizardClassOf<TOptimalFillTabsWizard>());
  if (TEditorFactory* factory = TEditorFactory::Instance()) factory->UnregisterEditor(TResWordOptionsEditor::kClass);
}

}  // namespace qor

/*
 * Fills and reads modifier combo boxes, keeps recent parameter lists, moves a list through the
 * clipboard and suggests past lists while a name is typed. The history lives in one process-wide
 * store that AddParamHistory and SetParamHistory change and the drop-down form reads. FillList
 * records the positions of matching entries, and ItemCaption looks the text up again by position,
 * so after a history change the list needs a refill before its rows are used. Copying writes plain
 * text plus a private block naming the language; pasting prefers that block and asks the user
 * before taking plain text.
 */
#include "entityeditors/edits/ParamEditing.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsCSharpKind(TSourceLanguageKind language) { return language == TSourceLanguageKind::lanCSharp; }

// The modifier's number is stored in the item's object slot, so the resulting pointer must never
// be dereferenced or freed; ObjectModifier turns it back.
TObject* ModifierObject(TParamModifier modifier) {
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(modifier));
}

TParamModifier ObjectModifier(TObject* object) {
  return static_cast<TParamModifier>(reinterpret_cast<std::intptr_t>(object));
}

}  // namespace

// ---- modifier combos ----------------------------------------------------------------

std::vector<TParamModifier> AllowedParamModifiers(TSourceLanguageKind language) {
  // This is also the row order of the combo. pmNone comes first because ParamModifierComboSelect
  // falls back to row 0.
  switch (language) {
    case TSourceLanguageKind::lanPascal: return {pmNone, pmConst, pmVar, pmOut};
    case TSourceLanguageKind::lanCSharp: return {pmNone, pmOut, pmRef, pmParams, pmThis};
    default: return {pmNone};
  }
}

void ParamModifierComboFill(TCustomComboBox& combo, TSourceLanguageKind language) {
  TStringList& items = combo.Items();
  items.BeginUpdate();
  items.Clear();
  for (TParamModifier modifier : AllowedParamModifiers(language)) {
    items.AddObject(modifier == pmNone ? String(kNoModifier) : ParamModifierToStr(modifier), ModifierObject(modifier));
  }
  items.EndUpdate();
}

void ParamModifierComboSelect(TCustomComboBox& combo, TParamModifier modifier) {
  const TStringList& items = combo.Items();
  for (int i = 0; i < items.Count(); ++i) {
    if (ObjectModifier(items.Objects(i)) == modifier) {
      combo.SetItemIndex(i);
      return;
    }
  }
  // The language may not offer the modifier: pmConst in a combo filled for C# selects row 0, which
  // then reads back as pmNone. An empty combo gets no selection.
  combo.SetItemIndex(items.Count() > 0 ? 0 : -1);
}

TParamModifier ParamModifierComboValue(const TCustomComboBox& combo) {
  const int index = combo.ItemIndex();
  if (index < 0 || index >= combo.Items().Count()) return pmNone;
  return ObjectModifier(combo.Items().Objects(index));
}

// ---- the parameter history -------------------------------------------------------------

namespace {

std::array<std::vector<String>, 2>& ParamHistories() {
  static std::array<std::vector<String>, 2> histories;
  return histories;
}

std::vector<String>& HistoryOf(TSourceLanguageKind language) {
  // Slot 1 belongs to C#; every other language shares slot 0.
  return ParamHistories()[IsCSharpKind(language) ? 1 : 0];
}

}  // namespace

String ParamHistoryName(TSourceLanguageKind language) {
  return LanguageKindName(DefaultLanguageKind(language)) + u"Parameters";
}

std::vector<String> ParamHistory(TSourceLanguageKind language) { return HistoryOf(language); }

void SetParamHistory(TSourceLanguageKind language, std::vector<String> entries) {
  // The front holds the newest entry, so cutting the tail drops the oldest ones.
  if (entries.size() > static_cast<size_t>(kMaxParamHistory)) entries.resize(kMaxParamHistory);
  HistoryOf(language) = std::move(entries);
}

void AddParamHistory(TSourceLanguageKind language, const String& entry) {
  if (entry.empty()) return;
  std::vector<String>& list = HistoryOf(language);
  const bool caseSensitive = IsCSharpKind(language);
  // Removing equal entries first makes a repeated entry move to the front instead of appearing
  // twice. With "A: Integer", "B: Byte" in the Pascal history, adding "b: byte" leaves "b: byte",
  // "A: Integer"; the C# comparison would keep both spellings.
  std::erase_if(list, [&](const String& e) { return caseSensitive ? e == entry : AnsiSameText(e, entry); });
  list.insert(list.begin(), entry);
  if (list.size() > static_cast<size_t>(kMaxParamHistory)) list.resize(kMaxParamHistory);
}

// ---- the clipboard -----------------------------------------------------------------------

TClipboardFormat ParamClipboardFormat(TSourceLanguageKind language) {
  // 0 means the language has no private format; copying then writes only plain text, and pasting
  // is refused.
  switch (language) {
    case TSourceLanguageKind::lanPascal: return RegisterClipboardFormat(kPascalParamsFormat);
    case TSourceLanguageKind::lanCSharp: return RegisterClipboardFormat(kCSharpParamsFormat);
    default: return 0;
  }
}

String ParamClipboardText(const TParamList& list) {
  // PasteParamList expects exactly two lines. The closing line break matters for an empty list: it
  // makes the second, empty line count, where the splitter would otherwise return only the
  // language line.
  return String(kParamLanguageLine) + LanguageKindName(list.Language()) + u"\r\n" + list.GetText() + u"\r\n";
}

void CopyParamListToClipboard(const TParamList& list) {
  const TClipboardSession session;
  Clipboard().SetAsText(list.GetText());
  if (const TClipboardFormat format = ParamClipboardFormat(list.Language()); format != 0) {
    Clipboard().SetBlock(format, TextToClipboardBlock(ParamClipboardText(list)));
  }
}

bool ClipboardHasParamList(TSourceLanguageKind language) {
  const TClipboardFormat format = ParamClipboardFormat(language);
  if (format == 0) return false;
  const TClipboardSession session;
  // Plain text counts without being parsed, so true does not promise that a paste will succeed.
  return Clipboard().HasFormat(format) || Clipboard().HasText();
}

namespace {

[[noreturn]] void RaiseInvalidFormat() { throw EQoToolsException(kInvalidParamFormat); }

// The text of a private block: UTF-16LE units up to the first zero, which
// must lie within the block.
String PrivateBlockText(const TClipboardBlock& block) {
  if (block.size() % 2 != 0) RaiseInvalidFormat();
  String text;
  for (size_t i = 0; i + 1 < block.size(); i += 2) {
    // The low byte comes first: the bytes 41 00 (hex) give the unit 0041, "A".
    const auto unit = static_cast<Char>(block[i] | (block[i + 1] << 8));
    if (unit == 0) return text;
    text.push_back(unit);
  }
  // Reached when no zero unit was found, which includes an empty block.
  RaiseInvalidFormat();
}

// Lines split at CR LF, CR or LF; a final line break ends the last line.
std::vector<String> SplitTextLines(const String& text) {
  std::vector<String> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const Char c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is skipped as one break; taken singly, "a", CR, LF, "b" would yield an empty line
      // between the two.
      i += c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace

// False means nothing was pasted: no format for the language, nothing usable on the clipboard, or
// the user declined. A malformed block or one in another language raises instead. In all these
// cases the list is still untouched, since it is cleared only once the text is settled.
bool PasteParamList(TParamList& list) {
  const TSourceLanguageKind language = list.Language();
  const TClipboardFormat format = ParamClipboardFormat(language);
  if (format == 0) return false;
  String text;
  bool plain = false;
  {
    const TClipboardSession session;
    if (Clipboard().HasFormat(format)) {
      const std::vector<String> lines = SplitTextLines(PrivateBlockText(Clipboard().GetBlock(format)));
      if (lines.size() != 2 || !StartsStr(kParamLanguageLine, lines[0])) RaiseInvalidFormat();
      const String name = lines[0].substr(String(kParamLanguageLine).size());
      if (LanguageKindFromName(name) != language) {
        throw EQoToolsException(Format(kCannotConvertParams, {name, LanguageKindName(language)}));
      }
      text = lines[1];
    } else if (Clipboard().HasText()) {
      text = Clipboard().AsText();
      plain = true;
    } else {
      return false;
    }
  }
  // The question is asked after the clipboard is closed again.
  if (plain) {
    if (AskUser(Format(kPastePlainTextAsParams, {LanguageKindName(language)}), TMsgDlgType::mtConfirmation,
                mbOKCancel) != mrOk) {
      return false;
    }
    // Splitting and joining turns lone CR or LF into CR LF and drops one final break: "a", LF,
    // "b", LF becomes "a", CR LF, "b".
    const std::vector<String> lines = SplitTextLines(text);
    String joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) joined += u"\r\n";
      joined += lines[i];
    }
    text = joined;
  }
  list.Clear();
  list.SetText(text);
  return true;
}

// ---- the name edit -----------------------------------------------------------------------

TParamDropDownEdit::TParamDropDownEdit(TComponent* owner) : TDropDownEdit(owner) {}

TSearchDropDownForm* TParamDropDownEdit::CreateDropDownForm() { return new TParamDropDownForm(this); }

TParamDropDownForm::TParamDropDownForm(TComponent* owner) : TSearchDropDownForm(owner) {}

TSourceLanguageKind TParamDropDownForm::Language() const {
  // Without an edit of this type the form works as for Pascal, so matching ignores case.
  auto* edit = dynamic_cast<TParamDropDownEdit*>(Edit());
  return edit ? edit->Language() : TSourceLanguageKind::lanPascal;
}

void TParamDropDownForm::ResetList() {
  // Row numbers index matches_, so both are emptied together.
  matches_.clear();
  TSearchDropDownForm::ResetList();
}

void TParamDropDownForm::FillList() {
  matches_.clear();
  const TSourceLanguageKind language = Language();
  const bool caseSensitive = IsCSharpKind(language);
  const String& typed = SearchText();
  const std::vector<String> history = ParamHistory(language);
  for (size_t i = 0; i < history.size(); ++i) {
    std::unique_ptr<TParamList> list;
    try {
      list = ParseParamList(history[i], language);
    } catch (const Exception&) {
      // An entry that does not parse is left out rather than ending the fill.
      continue;
    }
    if (list->Empty()) continue;
    const String& name = list->First()->Name();
    // Only the first parameter's name is compared, while the row stands for the whole list.
    // Nothing typed shows every usable entry.
    if (typed.empty() || (caseSensitive ? StartsStr(typed, name) : StartsText(typed, name))) {
      // Skipped entries make row and history position differ: if entry 1 of three is unusable,
      // rows 0 and 1 refer to entries 0 and 2.
      matches_.push_back({name, static_cast<int>(i)});
    }
  }
  ListView()->SetItemCount(static_cast<int>(matches_.size()));
}

void TParamDropDownForm::SelectMatch(const String& text) {
  const bool caseSensitive = IsCSharpKind(Language());
  int found = -1;
  // An exact name wins over an earlier prefix match: with rows "Counter" and "Count", the text
  // "Count" selects row 1. The second loop runs only if this one found nothing, and with no match
  // at all the selection stays as it was.
  for (size_t i = 0; i < matches_.size() && found < 0; ++i) {
    if (caseSensitive ? matches_[i].name == text : AnsiSameText(matches_[i].name, text)) found = static_cast<int>(i);
  }
  for (size_t i = 0; i < matches_.size() && found < 0; ++i) {
    if (caseSensitive ? StartsStr(text, matches_[i].name) : StartsText(text, matches_[i].name)) {
      found = static_cast<int>(i);
    }
  }
  if (found >= 0) SelectItem(found);
}

void TParamDropDownForm::AcceptItem(int index) {
  auto* edit = dynamic_cast<TParamDropDownEdit*>(Edit());
  // Replaces the base behaviour of putting the caption into the edit: the handler receives the
  // full parameter list text, and without a handler nothing happens.
  if (edit && edit->OnAcceptParam) edit->OnAcceptParam(ItemCaption(index));
}

String TParamDropDownForm::ItemCaption(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= matches_.size()) return kParamMatchesOutOfSync;
  const std::vector<String> history = ParamHistory(Language());
  const auto at = static_cast<size_t>(matches_[static_cast<size_t>(index)].historyIndex);
  // The history is read afresh here and may have become shorter since the fill, so the stored
  // position is checked again.
  return at < history.size() ? history[at] : String(kParamMatchesOutOfSync);
}

}  // namespace qor

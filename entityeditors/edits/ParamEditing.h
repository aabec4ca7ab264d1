// The small services of the parameter wizard frame (ParamWizardFrame.h):
// the modifier combos, the parameter history, the parameter-list clipboard
// and the name edit whose drop-down offers parameters used before.
//
// Modifier combos. The allowed modifiers, in combo order: Pascal none,
// const, var, out; C# none, out, ref, params, this; any other language
// none. An item shows the modifier's keyword ("none" for pmNone) and holds
// the modifier number as its object.
//
// Parameter history. One most-recently-used list of whole parameter
// declarations per language, named by the language's display name followed
// by "Parameters" ("Object PascalParameters", "C#Parameters"), newest
// first, at most kMaxParamHistory entries (an entry equal to a newer one by
// the language's case rule goes).
//
// Clipboard. A list is copied as plain text and, for Pascal and C#, in the
// language's registered format ("QOR_PASCAL_PARAMETERS",
// "QOR_CSHARP_PARAMETERS"), both in one clipboard session. The private
// block is the two lines "//Language=" + display name and the list's text,
// each ending in CR LF, as UTF-16LE with a terminating zero. Pasting takes
// the private block of the target language when there is one, else the
// plain text (after asking "Paste plain text as %s parameter list?"; only
// OK goes on). Clipboard data is outside input: the block is read within
// its size, and a private block without its terminating zero, of an odd
// size, with other than two lines or without the language line is refused
// with EQoToolsException "Invalid parameter format"; a block naming another
// language gives "Cannot convert %s parameters to %s". The lines of a plain
// text are joined by line breaks and parsed as one list; parse errors pass
// on.
//
// Main thread only (the history is the main thread's).
#pragma once

#include <functional>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/lex/ParamLists.h"
#include "entityeditors/edits/DropDownEdit.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kPascalParamsFormat = u"QOR_PASCAL_PARAMETERS";
inline constexpr const Char* kCSharpParamsFormat = u"QOR_CSHARP_PARAMETERS";
inline constexpr const Char* kParamLanguageLine = u"//Language=";
inline constexpr const Char* kPastePlainTextAsParams = u"Paste plain text as %s parameter list?";
inline constexpr const Char* kInvalidParamFormat = u"Invalid parameter format";
inline constexpr const Char* kCannotConvertParams = u"Cannot convert %s parameters to %s";
inline constexpr const Char* kNoModifier = u"none";
inline constexpr const Char* kParamMatchesOutOfSync = u"matches out of sync";
inline constexpr int kMaxParamHistory = 200;

// ---- modifier combos ----------------------------------------------------------------

// The modifiers a language allows, in combo order.
std::vector<TParamModifier> AllowedParamModifiers(TSourceLanguageKind language);
// Clears and refills the combo (items held back while filling).
void ParamModifierComboFill(TCustomComboBox& combo, TSourceLanguageKind language);
// Selects the item of the modifier, or the first item when it is not offered.
void ParamModifierComboSelect(TCustomComboBox& combo, TParamModifier modifier);
// The modifier of the selected item; pmNone when nothing is selected.
TParamModifier ParamModifierComboValue(const TCustomComboBox& combo);

// ---- the parameter history -------------------------------------------------------------

// Display name + "Parameters".
String ParamHistoryName(TSourceLanguageKind language);
// Newest first.
std::vector<String> ParamHistory(TSourceLanguageKind language);
void SetParamHistory(TSourceLanguageKind language, std::vector<String> entries);
// Moves the entry to the top (an empty entry is ignored).
void AddParamHistory(TSourceLanguageKind language, const String& entry);

// ---- the clipboard -----------------------------------------------------------------------

// The registered format of the language; 0 for a language without one.
TClipboardFormat ParamClipboardFormat(TSourceLanguageKind language);
// The two-line private text of a list.
String ParamClipboardText(const TParamList& list);
void CopyParamListToClipboard(const TParamList& list);
// The language has a format and the clipboard holds it or plain text.
bool ClipboardHasParamList(TSourceLanguageKind language);
// Fills list (of the target language; cleared first) from the clipboard;
// false when nothing was pasted (no data, or the question was not answered
// with OK).
bool PasteParamList(TParamList& list);

// ---- the name edit -----------------------------------------------------------------------

// The name edit of the parameter wizard: its drop-down lists the history
// entries whose first parameter's name starts with the typed text (by the
// language's case rule). Typing does not complete. Picking an entry hands
// its whole text to OnAcceptParam.
class TParamDropDownEdit : public TDropDownEdit {
  QOR_PERSISTENT_CLASS(TParamDropDownEdit)

 public:
  explicit TParamDropDownEdit(TComponent* owner);

  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind value) { language_ = value; }

  std::function<void(const String& entry)> OnAcceptParam;

 protected:
  TSearchDropDownForm* CreateDropDownForm() override;

 private:
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
};

class TParamDropDownForm : public TSearchDropDownForm {
  QOR_PERSISTENT_CLASS(TParamDropDownForm)

 public:
  explicit TParamDropDownForm(TComponent* owner);

  struct TMatch {
    String name;
    int historyIndex = 0;
  };
  const std::vector<TMatch>& Matches() const { return matches_; }

  void ResetList() override;
  void FillList() override;
  void SelectMatch(const String& text) override;
  void AcceptItem(int index) override;
  // The whole history entry; "matches out of sync" when the history changed.
  String ItemCaption(int index) const override;

 private:
  TSourceLanguageKind Language() const;

  std::vector<TMatch> matches_;
};

}  // namespace qor

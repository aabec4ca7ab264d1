// The live spelling component: spell checking of edits and memos while the
// user types, the context menu of a misspelled word, the explicit spelling
// pass through the spelling dialog, and the user's configuration.
//
// Preparing. The first use (Speller(), a check, a menu) reads the user's
// configuration (SpellConfiguration.h) from ConfigRegistryKey under
// ConfigID (macros expanded; the defaults when the key is empty or holds
// none), opens the Hunspell dictionary of the first main dictionary in the
// dictionary folders (DictionaryDirs, macros expanded, then
// StandardDictionaryFolders()), and loads the custom dictionaries (the
// configuration's, else DefaultCustom; a bare file name is looked for in the
// dictionary folders and left out when none holds it) and the learning
// dictionary. With no dictionary spelling is off: the message of
// NoDictionaryMessage is shown once (ShowMessage) when live spelling or a
// check first needs the engine, live ranges are empty and explicit checks
// show the message again instead of "complete". A custom or learning file
// that cannot be read is left out and its error shown once the same way.
//
// Live spelling. AddControl puts an edit or memo under live spelling
// (forgotten when it is freed). LiveRanges answers the issues of its text as
// it is now (start and length in UTF-16 code units, for the underline);
// nothing while LiveSpelling or the option soLiveSpelling is off, for a
// control that is not added, and for a read-only control unless
// LiveSpellingReadOnly. LiveCorrect replaces an auto-correct word that the
// user just finished (the caret right after a separator that follows it).
//
// The context menu. PopupAt(control, index, x, y) is the right click at a
// character: when a live issue covers it, the menu is built through
// OnPopupCreateMenu and OnPopupAddMenuItem from LiveMenuEntries, run by
// OnPopupDoMenu, freed, and the choice carried out (true); else nothing
// happens (false). Without the three handlers there is no menu (false).
// "Ignore" hides that occurrence (its start and word) from LiveRanges
// until the control is removed; once the text before it changes, its
// underline may come back.
//
// Changes. Every change of a control's text that the component makes goes
// through the selection (SetSelStart, SetSelLength, SetSelText, so the
// control's OnChange runs) after OnBeforeChange(control). OnBeginEditing
// runs when an explicit check starts on a control.
//
// The explicit pass. StartSequenceCheck, then CheckWinControl / CheckRichEdit
// for each control in order, then StopSequenceCheck. Each misspelled word,
// from the start of the checked range on, is put to the spelling dialog
// (SpellingDialog), whose answer is carried out; words of the pass's
// change-all list are replaced without asking. A replaced word is checked
// again (RecheckReplacedWords). Undo takes back the last change of the
// control being checked (MaxUndo -1: all of them). At the end of each
// control the selection is put back where it was (clamped to the new text).
// StopSequenceCheck shows "The spelling check is complete." (EndMessage
// emExceptCancel: unless the user cancelled; emAlways, emNever). StopCheck
// ends any pass in progress as a cancel does.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tools/spell/SpellConfiguration.h"
#include "tools/spell/Speller.h"

namespace qor {

// ---- the context menu -------------------------------------------------------------

// The tags of the menu items: what the user chose. 1 .. 8 are the commands
// of the live menu options in this order; spDelete removes a repeated word.
enum TSpellMenuTag : int {
  spNone = 0,
  spDialog = 1,       // "Spelling..." opens the spelling dialog on the control
  spAutoCorrect = 2,  // a suggestion under "AutoCorrect": remember and replace
  spChangeAll = 3,    // a suggestion under "Change All": replace every occurrence
  spAdd = 4,          // "Add to Dictionary"
  spIgnoreAll = 5,    // "Ignore All"
  spIgnore = 6,       // "Ignore"
  spReplace = 7,      // a suggestion: replace this occurrence
  spCancel = 8,       // "Cancel": nothing
  spDelete = 9,       // "Delete Repeated Word"
};

// The commands a live menu offers (tags spDialog .. spCancel).
class TLiveMenuOptions {
 public:
  constexpr TLiveMenuOptions() = default;
  constexpr TLiveMenuOptions(std::initializer_list<TSpellMenuTag> tags) {
    for (TSpellMenuTag t : tags) bits_ |= 1u << t;
  }
  constexpr bool Contains(TSpellMenuTag t) const { return (bits_ >> t) & 1u; }
  constexpr bool operator==(const TLiveMenuOptions&) const = default;

 private:
  unsigned bits_ = 0;
};
inline constexpr TLiveMenuOptions kAllLiveMenuOptionsButCancel{spDialog,    spAutoCorrect, spChangeAll, spAdd,
                                                               spIgnoreAll, spIgnore,      spReplace};

// One item of a live menu. parent is the index of the submenu entry it
// belongs to, -1 for the menu's own items; a caption "-" is a separator.
struct TSpellMenuEntry {
  String caption;
  bool hasSubItems = false;
  bool enabled = true;
  int tag = spNone;
  int parent = -1;
  bool operator==(const TSpellMenuEntry&) const = default;
};

// The items of the live menu of an issue with its suggestions, in order:
//   each suggestion (spReplace), or "(no suggestions)" disabled (spNone);
//   "-"; "Ignore" (spIgnore); "Ignore All" (spIgnoreAll);
//   "Add to Dictionary" (spAdd);
//   "-"; "Change All" with the suggestions under it (spChangeAll);
//   "AutoCorrect" with the suggestions under it (spAutoCorrect);
//   "-"; "Spelling..." (spDialog); "-"; "Cancel" (spCancel).
// A command the options leave out is missing, as is a submenu without
// suggestions (and a separator that would stand first, last or twice). A
// repeated word has "Delete Repeated Word" (spDelete) and Ignore only; an
// auto-correct word its replacement first.
std::vector<TSpellMenuEntry> LiveMenuEntries(TSpellIssueKind kind, const std::vector<String>& suggestions,
                                             TLiveMenuOptions options);

// ---- the spelling dialog -------------------------------------------------------------

enum class TSpellAction { Ignore, IgnoreAll, Add, Change, ChangeAll, AutoCorrect, Delete, Undo, Cancel };

struct TSpellPrompt {
  TCustomEdit* control = nullptr;
  TSpellIssue issue;
  String word;
  String text;  // the control's text
  std::vector<String> suggestions;
  bool canUndo = false;
};

struct TSpellAnswer {
  TSpellAction action = TSpellAction::Cancel;
  String replacement;  // for Change, ChangeAll and AutoCorrect
};

// What the pass asks about each misspelled word.
class TSpellingDialog {
 public:
  virtual ~TSpellingDialog() = default;
  virtual TSpellAnswer Ask(const TSpellPrompt& prompt) = 0;
};

// ---- the component -------------------------------------------------------------------

enum class TEndMessage { emAlways, emNever, emExceptCancel };
enum class TCheckType { ctAll, ctFromCursor, ctSelected };

inline constexpr const Char* kSpellCheckComplete = u"The spelling check is complete.";

class TAutoLiveSpeller : public TComponent {
 public:
  explicit TAutoLiveSpeller(TComponent* owner);
  ~TAutoLiveSpeller() override;

  // ---- settings (read when the component prepares; see the header)
  String ConfigID = u"%UserName%";
  std::vector<String> DictionaryDirs{u"%AppDir%"};
  String ConfigRegistryKey;
  TSpellOptions AvailableOptions = kAvailableSpellOptions;
  String UserOption1Caption = kConcatenatedWordsCaption;
  TSpellConfiguration DefaultConfiguration;  // options, main dictionaries, active custom
  std::vector<String> DefaultCustom;
  bool SuggestionsLearning = true;
  String SuggestionsLearningDict;
  bool LiveSpelling = true;
  bool LiveCorrect = true;
  bool LiveSpellingReadOnly = false;
  TLiveMenuOptions LiveMenuOptions = kAllLiveMenuOptionsButCancel;
  String QuoteChars = u">";
  int MaxSuggestions = kUnlimitedSuggestions;
  int MaxUndo = -1;
  bool UseExcludeWords = true;
  bool UseAutoCorrectFirst = false;
  bool RecheckReplacedWords = true;
  TEndMessage EndMessage = TEndMessage::emExceptCancel;

  // ---- events
  std::function<void(TControl* control)> OnBeforeChange;
  std::function<void(TControl* control)> OnBeginEditing;
  std::function<void(const String& word, TWordCheck& result)> OnWordCheck;
  std::function<TComponent*(TComponent* owner)> OnPopupCreateMenu;
  std::function<TComponent*(TComponent* menu, const String& caption, bool hasSubItems, bool enabled, int tag,
                            TComponent* parent)>
      OnPopupAddMenuItem;
  std::function<void(TComponent* menu, int x, int y, int& tag, String& caption)> OnPopupDoMenu;

  // The dialog of the explicit pass (not owned); nullptr: the pass asks
  // nothing and reports nothing.
  TSpellingDialog* SpellingDialog = nullptr;
  // The configuration dialog: edits the configuration, true for OK.
  std::function<bool(TSpellConfiguration& configuration, const TAutoLiveSpeller& speller)> ConfigurationDialog;

  // ---- the checker
  TSpeller& Speller();
  bool Available();
  // The current configuration; setting one stores it (when there is a
  // registry key) and prepares the component again.
  const TSpellConfiguration& Configuration();
  void SetConfiguration(const TSpellConfiguration& configuration);
  // The configuration as it is before the user changed anything.
  TSpellConfiguration Defaults() const;
  // Shows the configuration dialog; true when the user changed it.
  bool Setup();
  // Forgets the engine and the lists; the next use prepares again.
  void Unprepare();

  // ---- live spelling
  void AddControl(TCustomEdit* control);
  void RemoveControl(TCustomEdit* control);
  bool HasControl(const TCustomEdit* control) const;
  std::vector<TSpellIssue> LiveRanges(TCustomEdit* control);
  // True when it replaced a word.
  bool LiveCorrectAtCaret(TCustomEdit* control);
  bool PopupAt(TCustomEdit* control, int index, int x, int y);

  // ---- the explicit pass
  void StartSequenceCheck();
  void CheckWinControl(TCustomEdit* control, TCheckType type);
  void CheckRichEdit(TCustomMemo* memo, TCheckType type) { CheckWinControl(memo, type); }
  void StopSequenceCheck();
  // StopSequenceCheck without the end message, for a pass that a failure
  // ends (never throws).
  void AbortSequenceCheck() noexcept;
  // Ends the pass in progress (cancel: as the user's Cancel).
  void StopCheck(bool cancel);
  bool Checking() const { return checking_ > 0; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Prepare();
  void ShowOnce(const String& message);
  std::vector<String> ExpandedDirs() const;
  String ResolveListFile(const String& file, const std::vector<String>& dirs) const;
  void Replace(TCustomEdit* control, int start, int length, const String& text);
  // Carries out a menu choice on the issue.
  void ApplyMenuChoice(TCustomEdit* control, const TSpellIssue& issue, const String& word, int tag,
                       const String& caption);
  void CheckRange(TCustomEdit* control, int from, int to);

  std::unique_ptr<TSpeller> speller_;
  TSpellConfiguration configuration_;
  // A configuration set while there is no registry key to store it under.
  std::optional<TSpellConfiguration> unsaved_;
  bool prepared_ = false;
  std::vector<String> shownMessages_;
  std::vector<TCustomEdit*> controls_;
  // Occurrences the user ignored once from the menu: start and word.
  std::map<TCustomEdit*, std::vector<std::pair<int, String>>> ignoredOnce_;
  // The pass: nesting depth, cancel flag, change-all list.
  int checking_ = 0;
  bool cancelled_ = false;
  bool stopRequested_ = false;
  std::vector<std::pair<String, String>> changeAll_;
};

}  // namespace qor

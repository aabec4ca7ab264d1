/*
 * Checks and corrects the text of edit controls through one TSpeller, which Prepare builds on
 * first use from the configuration, the dictionary folders and the custom lists. LiveRanges
 * recomputes the issues from the control's current text on each call, and PopupAt turns one of
 * them into a menu whose choice goes to ApplyMenuChoice. The explicit pass runs from
 * StartSequenceCheck through CheckWinControl and CheckRange to StopSequenceCheck, sharing
 * checking_, cancelled_, stopRequested_ and changeAll_. Issue positions are offsets into the text
 * they were computed from, so any change of the text makes them stale.
 */
#include "tools/spell/LiveSpeller.h"

#include <algorithm>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/spell/HunspellEngine.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {

namespace {

// Both apostrophe forms count as word characters, so that walking back over "don't" yields one
// word and not just "t".
bool IsWordChar(Char c) { return IsLetterOrDigit(c) || c == u'\'' || c == 0x2019; }

// The parent's index is taken before it is pushed and is therefore its own position in entries.
// The items under it store that index, so nothing may later be inserted or removed in front of
// them.
void AddSubmenu(std::vector<TSpellMenuEntry>& entries, const Char* caption, int tag,
                const std::vector<String>& suggestions) {
  if (suggestions.empty()) return;
  int parent = static_cast<int>(entries.size());
  entries.push_back({caption, true, true, spNone, -1});
  for (const String& s : suggestions) entries.push_back({s, false, true, tag, parent});
}

// The last top-level entry, skipping the items of a submenu.
const TSpellMenuEntry* LastTopLevel(const std::vector<TSpellMenuEntry>& entries) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->parent < 0) return &*it;
  return nullptr;
}

}  // namespace

// Example: for a misspelled word with suggestions "the" and "ten" and the options spReplace,
// spIgnore and spChangeAll, the entries are 0 "the", 1 "ten", 2 "-", 3 "Ignore", 4 "-", 5 "Change
// All", then 6 "the" and 7 "ten" with parent 5. The separator added after the submenu ends up last
// and is popped again.
std::vector<TSpellMenuEntry> LiveMenuEntries(TSpellIssueKind kind, const std::vector<String>& suggestions,
                                             TLiveMenuOptions options) {
  std::vector<TSpellMenuEntry> e;
  auto separator = [&] {
    // Looks at the last top-level entry and not at e.back(), which after a submenu is one of its
    // suggestions. On an empty menu, or right after another separator, nothing is added, so groups
    // that the options leave out do not pile up separators.
    const TSpellMenuEntry* last = LastTopLevel(e);
    if (last && last->caption != u"-") e.push_back({u"-", false, true, spNone, -1});
  };
  if (kind == TSpellIssueKind::Repeated) {
    e.push_back({u"Delete Repeated Word", false, true, spDelete, -1});
    if (options.Contains(spIgnore)) e.push_back({u"Ignore", false, true, spIgnore, -1});
  } else {
    if (options.Contains(spReplace)) {
      for (const String& s : suggestions) e.push_back({s, false, true, spReplace, -1});
      if (suggestions.empty()) e.push_back({u"(no suggestions)", false, false, spNone, -1});
    }
    separator();
    if (options.Contains(spIgnore)) e.push_back({u"Ignore", false, true, spIgnore, -1});
    if (options.Contains(spIgnoreAll)) e.push_back({u"Ignore All", false, true, spIgnoreAll, -1});
    if (options.Contains(spAdd)) e.push_back({u"Add to Dictionary", false, true, spAdd, -1});
    separator();
    if (options.Contains(spChangeAll)) AddSubmenu(e, u"Change All", spChangeAll, suggestions);
    if (options.Contains(spAutoCorrect)) AddSubmenu(e, u"AutoCorrect", spAutoCorrect, suggestions);
    separator();
    if (options.Contains(spDialog)) e.push_back({u"Spelling...", false, true, spDialog, -1});
  }
  separator();
  if (options.Contains(spCancel)) e.push_back({u"Cancel", false, true, spCancel, -1});
  while (!e.empty() && e.back().caption == u"-" && e.back().parent < 0) e.pop_back();
  while (!e.empty() && e.front().caption == u"-") e.erase(e.begin());
  return e;
}

// ---- the component ----------------------------------------------------------------------

TAutoLiveSpeller::TAutoLiveSpeller(TComponent* owner) : TComponent(owner) {}

// Controls may outlive the component. Taking back the notifications keeps them from calling into a
// destroyed object when they are freed later.
TAutoLiveSpeller::~TAutoLiveSpeller() {
  for (TCustomEdit* c : controls_) c->RemoveFreeNotification(this);
}

// DefaultCustom steps in only when DefaultConfiguration names no custom dictionaries; the two
// lists are not merged.
TSpellConfiguration TAutoLiveSpeller::Defaults() const {
  TSpellConfiguration c = DefaultConfiguration;
  if (c.customDictionaries.empty()) c.customDictionaries = DefaultCustom;
  return c;
}

// The order is the search order: DictionaryDirs first, then the standard folders, with the first
// of any duplicates kept. Trailing slashes are cut before comparing, so "/opt/dict/" and
// "/opt/dict" count as one folder, while a lone "/" stays as it is.
std::vector<String> TAutoLiveSpeller::ExpandedDirs() const {
  std::vector<String> dirs;
  for (const String& d : DictionaryDirs) {
    String e = ExpandSpellMacros(d);
    while (e.size() > 1 && e.back() == u'/') e.pop_back();
    if (!e.empty() && std::find(dirs.begin(), dirs.end(), e) == dirs.end()) dirs.push_back(e);
  }
  for (String& d : StandardDictionaryFolders())
    if (std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(std::move(d));
  return dirs;
}

// A name with a slash is returned as it stands, without testing that the file exists; a failure
// then shows when Prepare loads it. For a bare name the first folder that holds it wins, and an
// empty result means that none does.
String TAutoLiveSpeller::ResolveListFile(const String& file, const std::vector<String>& dirs) const {
  String name = ExpandSpellMacros(file);
  if (name.empty() || name.find(u'/') != String::npos) return name;
  for (const String& d : dirs)
    if (FileExists(d + u"/" + name)) return d + u"/" + name;
  return String();
}

void TAutoLiveSpeller::ShowOnce(const String& message) {
  if (message.empty() || std::find(shownMessages_.begin(), shownMessages_.end(), message) != shownMessages_.end())
    return;
  // Recorded before it is shown, so that a call arriving while the message is up does not show it
  // a second time. The list outlives Unprepare, which keeps a new preparation from repeating old
  // messages.
  shownMessages_.push_back(message);
  ShowMessage(message);
}

void TAutoLiveSpeller::Prepare() {
  if (prepared_) return;
  // Set before any work, because ShowOnce below may let other calls in. Such a call returns at
  // once and finds the speller_ made on the next line instead of starting a second preparation.
  prepared_ = true;
  speller_ = std::make_unique<TSpeller>();
  // This value stands when there is no registry key or when reading the key fails; a successful
  // read below replaces it.
  configuration_ = unsaved_ ? *unsaved_ : Defaults();
  if (!ConfigRegistryKey.empty()) {
    try {
      configuration_ =
          ReadSpellConfiguration(ExpandSpellMacros(ConfigRegistryKey), ExpandSpellMacros(ConfigID), Defaults());
    } catch (const Exception& e) {
      ShowOnce(e.Message());
    }
  }
  TSpeller& s = *speller_;
  // The settings are copied into the speller here, so changing one of these properties later has
  // no effect until the component is prepared again.
  s.SetOptions(configuration_.options);
  s.SetQuoteChars(QuoteChars);
  s.SetUseExcludeWords(UseExcludeWords);
  s.SetUseAutoCorrectFirst(UseAutoCorrectFirst);
  s.SetMaxSuggestions(MaxSuggestions);
  // Forwards through the component and tests OnWordCheck at each call, so unlike the settings
  // above the handler can be set or replaced after preparing.
  s.OnWordCheck = [this](const String& word, TWordCheck& result) {
    if (OnWordCheck) OnWordCheck(word, result);
  };

  const std::vector<String> dirs = ExpandedDirs();
  // Only the first main dictionary is opened; en_US stands in when the configuration lists none.
  const String language =
      configuration_.mainDictionaries.empty() ? String(u"en_US") : configuration_.mainDictionaries.front();
  String why;
  std::unique_ptr<HunspellEngine> engine;
  try {
    engine = HunspellEngine::Open(language, dirs);
  } catch (const ESpellError& e) {
    why = e.Message();
  }
  // Open can fail in two ways: by an exception, whose message is kept, or by a null engine, which
  // gets the general message. Either way the speller receives the null engine together with the
  // reason, which LiveRanges and StartSequenceCheck show later.
  if (!engine && why.empty()) why = NoDictionaryMessage(language, dirs);
  s.SetEngine(std::move(engine), why);

  // Each list on its own, so that one unreadable file leaves only itself out.
  auto loads = [this](const String& file) {
    try {
      // The probe only finds out whether the file loads and is then thrown away; the speller is
      // given the path, not this object.
      TCustomDictionary probe(file);
      probe.Load();
      return true;
    } catch (const Exception& e) {
      ShowOnce(e.Message());
      return false;
    }
  };
  std::vector<String> files;
  for (const String& f : configuration_.customDictionaries) {
    String path = ResolveListFile(f, dirs);
    if (!path.empty() && loads(path)) files.push_back(path);
  }
  // Unlike the other custom dictionaries, the active one is not looked for in the dictionary
  // folders; only its macros are expanded.
  String active = ExpandSpellMacros(configuration_.activeCustom);
  if (!active.empty() && !loads(active)) active.clear();
  s.SetCustomDictionaries(files, active);
  if (SuggestionsLearning && !SuggestionsLearningDict.empty()) {
    try {
      s.SetLearningFile(ExpandSpellMacros(SuggestionsLearningDict));
    } catch (const Exception& e) {
      ShowOnce(e.Message());
    }
  }
}

// Destroys the speller, so a reference obtained from Speller() must not be used after this.
// unsaved_, shownMessages_ and the occurrences in ignoredOnce_ are kept.
void TAutoLiveSpeller::Unprepare() {
  prepared_ = false;
  speller_.reset();
}

TSpeller& TAutoLiveSpeller::Speller() {
  Prepare();
  return *speller_;
}

bool TAutoLiveSpeller::Available() { return Speller().Available(); }

const TSpellConfiguration& TAutoLiveSpeller::Configuration() {
  Prepare();
  return configuration_;
}

// With a registry key the configuration is written first and Prepare then reads it back; without
// one, unsaved_ carries it over. Storing must therefore come before Unprepare and Prepare.
void TAutoLiveSpeller::SetConfiguration(const TSpellConfiguration& configuration) {
  if (!ConfigRegistryKey.empty())
    WriteSpellConfiguration(ExpandSpellMacros(ConfigRegistryKey), ExpandSpellMacros(ConfigID), configuration);
  else
    unsaved_ = configuration;
  Unprepare();
  Prepare();
}

bool TAutoLiveSpeller::Setup() {
  if (!ConfigurationDialog) return false;
  // The dialog edits a copy, so a refused dialog leaves configuration_ untouched, and an OK
  // without changes neither stores anything nor rebuilds the speller.
  TSpellConfiguration c = Configuration();
  if (!ConfigurationDialog(c, *this) || c == configuration_) return false;
  SetConfiguration(c);
  return true;
}

// ---- live spelling --------------------------------------------------------------------------

void TAutoLiveSpeller::AddControl(TCustomEdit* control) {
  // Refusing a control that is already in the list keeps one registration per control, matched by
  // the single RemoveFreeNotification in RemoveControl or the destructor.
  if (!control || HasControl(control)) return;
  controls_.push_back(control);
  control->FreeNotification(this);
}

void TAutoLiveSpeller::RemoveControl(TCustomEdit* control) {
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  ignoredOnce_.erase(control);
  control->RemoveFreeNotification(this);
}

bool TAutoLiveSpeller::HasControl(const TCustomEdit* control) const {
  return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

void TAutoLiveSpeller::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  auto it = std::find(controls_.begin(), controls_.end(), component);
  if (it != controls_.end()) {
    // The map entry goes first, because erasing from controls_ invalidates the iterator. The
    // control is being destroyed here, so its pointer is only compared and used as a key.
    ignoredOnce_.erase(*it);
    controls_.erase(it);
  }
}

std::vector<TSpellIssue> TAutoLiveSpeller::LiveRanges(TCustomEdit* control) {
  // These tests need no speller, so a control that is not under live spelling does not cause the
  // dictionaries to be loaded.
  if (!LiveSpelling || !HasControl(control) || (control->ReadOnly() && !LiveSpellingReadOnly)) return {};
  TSpeller& s = Speller();
  if (!s.Available()) {
    ShowOnce(s.UnavailableMessage());
    return {};
  }
  if (!configuration_.options.Contains(TSpellOption::soLiveSpelling)) return {};
  const String text = control->Text();
  std::vector<TSpellIssue> issues = s.CheckText(text);
  auto ignored = ignoredOnce_.find(control);
  if (ignored != ignoredOnce_.end()) {
    // Start and word must both match. An entry of 10 and "teh" hides "teh" at 10, but not another
    // word at 10, nor the same "teh" once an inserted character has moved it to 11.
    std::erase_if(issues, [&](const TSpellIssue& i) {
      StringView word = StringView(text).substr(static_cast<std::size_t>(i.start), static_cast<std::size_t>(i.length));
      return std::any_of(ignored->second.begin(), ignored->second.end(),
                         [&](const auto& entry) { return entry.first == i.start && entry.second == word; });
    });
  }
  return issues;
}

// Example: with "teh " and the caret at 4, end is 3 and start is 0, so the word is "teh". After a
// second space end is 4 and the character before it is no word character, so start equals end and
// nothing happens: only the first separator after a word triggers a correction.
bool TAutoLiveSpeller::LiveCorrectAtCaret(TCustomEdit* control) {
  if (!LiveCorrect || !HasControl(control) || control->ReadOnly() || control->SelLength() != 0) return false;
  TSpeller& s = Speller();
  if (!s.Available()) return false;
  const String text = control->Text();
  const int caret = control->SelStart();
  // Two characters are the least that can hold a word and the separator after it.
  if (caret < 2 || IsWordChar(text[static_cast<std::size_t>(caret - 1)])) return false;
  int end = caret - 1, start = end;
  while (start > 0 && IsWordChar(text[static_cast<std::size_t>(start - 1)])) --start;
  if (start == end) return false;
  String word = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  String replacement;
  if (s.CheckWord(word) != TWordCheck::wcAutoCorrect || !s.AutoCorrection(word, replacement)) return false;
  Replace(control, start, end - start, replacement);
  // Moves the caret by the change in length, back behind the separator. Replacing the three
  // letters of "teh" by "there" takes it from 4 to 4 + 5 - 3 = 6.
  control->SetSelStart(caret + static_cast<int>(replacement.size()) - (end - start));
  return true;
}

// Used for all text changes here except Undo in CheckRange, which raises OnBeforeChange itself. An
// empty text deletes the range. The caller has to put the caret or selection back where it
// matters.
void TAutoLiveSpeller::Replace(TCustomEdit* control, int start, int length, const String& text) {
  if (OnBeforeChange) OnBeforeChange(control);
  control->SetSelStart(start);
  control->SetSelLength(length);
  control->SetSelText(text);
}

bool TAutoLiveSpeller::PopupAt(TCustomEdit* control, int index, int x, int y) {
  if (!OnPopupCreateMenu || !OnPopupAddMenuItem || !OnPopupDoMenu) return false;
  const std::vector<TSpellIssue> issues = LiveRanges(control);
  // The end is exclusive: an issue with start 4 and length 3 covers the characters 4, 5 and 6, but
  // not 7.
  auto it = std::find_if(issues.begin(), issues.end(),
                         [&](const TSpellIssue& i) { return index >= i.start && index < i.start + i.length; });
  if (it == issues.end()) return false;
  const TSpellIssue issue = *it;
  const String word =
      control->Text().substr(static_cast<std::size_t>(issue.start), static_cast<std::size_t>(issue.length));
  const std::vector<TSpellMenuEntry> entries =
      LiveMenuEntries(issue.kind, Speller().Suggestions(word, issue.kind), LiveMenuOptions);
  std::unique_ptr<TComponent> menu(OnPopupCreateMenu(this));
  if (!menu) return false;
  std::vector<TComponent*> items;
  for (const TSpellMenuEntry& e : entries) {
    // items gets one element per entry, even when the handler returns null, so its indexes match
    // those of entries. A submenu entry precedes its items, so the parent has already been
    // created.
    TComponent* parent = e.parent >= 0 ? items[static_cast<std::size_t>(e.parent)] : nullptr;
    items.push_back(OnPopupAddMenuItem(menu.get(), e.caption, e.hasSubItems, e.enabled, e.tag, parent));
  }
  // A handler that reports no choice leaves spNone, which ApplyMenuChoice ignores; PopupAt still
  // returns true, since the menu was shown.
  int tag = spNone;
  String caption;
  OnPopupDoMenu(menu.get(), x, y, tag, caption);
  // The menu is freed before the choice runs, because spDialog can start a whole spelling pass.
  // tag and caption are locals and do not depend on the menu.
  menu.reset();
  ApplyMenuChoice(control, issue, word, tag, caption);
  return true;
}

// For the suggestion tags, caption is the replacement text itself, so the menu handler has to hand
// back the item's caption unchanged. An empty one changes nothing.
void TAutoLiveSpeller::ApplyMenuChoice(TCustomEdit* control, const TSpellIssue& issue, const String& word, int tag,
                                       const String& caption) {
  TSpeller& s = Speller();
  switch (tag) {
    case spReplace:
    case spAutoCorrect:
      if (caption.empty()) return;
      if (tag == spAutoCorrect) s.AddAutoCorrection(word, caption);
      s.Learn(word, caption);
      Replace(control, issue.start, issue.length, caption);
      return;
    case spChangeAll: {
      if (caption.empty()) return;
      s.Learn(word, caption);
      const String text = control->Text();
      std::vector<TSpellIssue> all = s.CheckText(text);
      // Goes from the last issue to the first, so that a replacement does not shift the offsets
      // still to be used: with "teh" at 0 and 8, the one at 8 is replaced first and 0 stays valid.
      // The comparison is exact, so "Teh" is left alone.
      for (auto i = all.rbegin(); i != all.rend(); ++i)
        if (StringView(text).substr(static_cast<std::size_t>(i->start), static_cast<std::size_t>(i->length)) == word)
          Replace(control, i->start, i->length, caption);
      return;
    }
    case spAdd: s.AddWord(word); return;
    case spIgnoreAll: s.IgnoreAll(word); return;
    case spIgnore: ignoredOnce_[control].emplace_back(issue.start, word); return;
    case spDelete: {
      const String text = control->Text();
      // Takes the white space before the word along. In "the the cat" the issue starts at 4, from
      // becomes 3, and 4 characters go, leaving "the cat" with a single space.
      int from = issue.start;
      while (from > 0 && IsWhiteSpace(text[static_cast<std::size_t>(from - 1)])) --from;
      Replace(control, from, issue.start + issue.length - from, String());
      return;
    }
    case spDialog: {
      StartSequenceCheck();
      // If the check throws, this closes the level opened above without an end message. Release
      // disarms it on the normal path, where StopSequenceCheck closes the level instead; doing
      // both would lower checking_ twice.
      ScopeExit abort([this] { AbortSequenceCheck(); });
      CheckWinControl(control, TCheckType::ctAll);
      abort.Release();
      StopSequenceCheck();
      return;
    }
    default: return;
  }
}

// ---- the explicit pass ----------------------------------------------------------------------

void TAutoLiveSpeller::StartSequenceCheck() {
  // Nested starts only raise the depth. The flags and the change-all list are reset by the
  // outermost one, so an inner start does not disturb a pass in progress.
  if (checking_++ == 0) {
    cancelled_ = false;
    stopRequested_ = false;
    changeAll_.clear();
  }
  TSpeller& s = Speller();
  if (!s.Available()) ShowMessage(s.UnavailableMessage());
}

void TAutoLiveSpeller::StopSequenceCheck() {
  if (checking_ == 0) return;
  // Inner levels end silently; the message and the clearing belong to the outermost stop.
  if (--checking_ > 0) return;
  bool show = EndMessage == TEndMessage::emAlways || (EndMessage == TEndMessage::emExceptCancel && !cancelled_);
  if (show && SpellingDialog && speller_ && speller_->Available()) ShowMessage(kSpellCheckComplete);
  changeAll_.clear();
  stopRequested_ = false;
}

void TAutoLiveSpeller::AbortSequenceCheck() noexcept {
  if (checking_ == 0 || --checking_ > 0) return;
  changeAll_.clear();
  stopRequested_ = false;
}

// Only sets flags, which CheckRange tests before each word and again after the dialog answers.
// With cancel false, cancelled_ is left as it is, so emExceptCancel still shows the end message
// unless the user cancelled.
void TAutoLiveSpeller::StopCheck(bool cancel) {
  if (checking_ == 0) return;
  stopRequested_ = true;
  if (cancel) cancelled_ = true;
}

void TAutoLiveSpeller::CheckWinControl(TCustomEdit* control, TCheckType type) {
  if (!control || stopRequested_ || cancelled_) return;
  if (checking_ == 0) {
    // A check on its own is a pass of one control.
    StartSequenceCheck();
    ScopeExit abort([this] { AbortSequenceCheck(); });
    // checking_ is now 1, so the nested call skips this branch and does the actual check.
    CheckWinControl(control, type);
    abort.Release();
    StopSequenceCheck();
    return;
  }
  if (!Speller().Available()) return;
  if (OnBeginEditing) OnBeginEditing(control);
  // Read after OnBeginEditing, so that a selection changed by the handler is the one that is used
  // and restored.
  const int savedStart = control->SelStart(), savedLength = control->SelLength();
  const int length = static_cast<int>(control->Text().size());
  int from = 0, to = length;
  if (type == TCheckType::ctFromCursor) from = savedStart;
  if (type == TCheckType::ctSelected) {
    from = savedStart;
    to = savedStart + savedLength;
  }
  CheckRange(control, from, to);
  const int newLength = static_cast<int>(control->Text().size());
  control->SetSelStart(std::min(savedStart, newLength));
  // Clamped against the start just set. With a saved start of 8 and length of 5 in a text shrunk
  // to 10, the start stays 8 and the length becomes 2.
  control->SetSelLength(std::min(savedLength, newLength - control->SelStart()));
}

// Needs a prepared speller, which CheckWinControl ensures. Each round reads and checks the whole
// text anew, since the last answer may have changed it. pos is the lowest start still considered,
// and to follows every change of length: replacing "teh" by "their" in a range of 0 to 7 makes to
// 9, with pos at 0 when replaced words are rechecked and at 5 otherwise.
void TAutoLiveSpeller::CheckRange(TCustomEdit* control, int from, int to) {
  TSpeller& s = *speller_;
  struct TUndo {
    String text;
    int pos, to;
  };
  std::vector<TUndo> undo;
  int pos = from;
  while (!cancelled_ && !stopRequested_) {
    const String text = control->Text();
    const std::vector<TSpellIssue> issues = s.CheckText(text);
    // Relies on CheckText returning the issues in text order: the first match is the next one to
    // handle, and when it reaches past to the range is done.
    auto it = std::find_if(issues.begin(), issues.end(), [&](const TSpellIssue& i) { return i.start >= pos; });
    if (it == issues.end() || it->start + it->length > to) break;
    const TSpellIssue issue = *it;
    const String word = text.substr(static_cast<std::size_t>(issue.start), static_cast<std::size_t>(issue.length));
    const int wordEnd = issue.start + issue.length;
    auto change = [&](const String& replacement) {
      undo.push_back({text, pos, to});
      // Drops the oldest snapshot once there are more than MaxUndo: with 2, the third change
      // removes the first. A negative value sets no limit.
      if (MaxUndo >= 0 && static_cast<int>(undo.size()) > MaxUndo) undo.erase(undo.begin());
      Replace(control, issue.start, issue.length, replacement);
      to += static_cast<int>(replacement.size()) - issue.length;
      pos = RecheckReplacedWords ? issue.start : issue.start + static_cast<int>(replacement.size());
    };

    auto all = std::find_if(changeAll_.begin(), changeAll_.end(), [&](const auto& e) { return e.first == word; });
    if (all != changeAll_.end() && issue.kind != TSpellIssueKind::Repeated) {
      Replace(control, issue.start, issue.length, all->second);
      to += static_cast<int>(all->second.size()) - issue.length;
      // Continues behind the replacement whatever RecheckReplacedWords says. Otherwise a
      // replacement that is itself on the change-all list could be replaced again without end.
      pos = issue.start + static_cast<int>(all->second.size());
      continue;
    }
    if (!SpellingDialog) break;
    TSpellPrompt prompt{control, issue, word, text, s.Suggestions(word, issue.kind), !undo.empty()};
    const TSpellAnswer answer = SpellingDialog->Ask(prompt);
    // StopCheck may have been called while the dialog was open; its answer is then dropped.
    if (stopRequested_ || cancelled_) break;
    switch (answer.action) {
      case TSpellAction::Ignore: pos = wordEnd; break;
      case TSpellAction::IgnoreAll:
        s.IgnoreAll(word);
        pos = wordEnd;
        break;
      case TSpellAction::Add:
        s.AddWord(word);
        pos = wordEnd;
        break;
      case TSpellAction::Change:
      case TSpellAction::ChangeAll:
      case TSpellAction::AutoCorrect:
        // An unchanged word counts as ignored. Treated as a change with RecheckReplacedWords on,
        // it would leave pos at the same word and bring up the same question again.
        if (answer.replacement == word) {
          pos = wordEnd;
          break;
        }
        // Applies from here on, including later controls of the same pass, and does not go back to
        // occurrences already passed. An empty replacement is allowed and removes the word.
        if (answer.action == TSpellAction::ChangeAll) changeAll_.emplace_back(word, answer.replacement);
        if (answer.action == TSpellAction::AutoCorrect && !answer.replacement.empty())
          s.AddAutoCorrection(word, answer.replacement);
        // Neither a repeated word nor a removal says how a word should be spelled, so nothing is
        // learned from them.
        if (issue.kind != TSpellIssueKind::Repeated && !answer.replacement.empty()) s.Learn(word, answer.replacement);
        change(answer.replacement);
        break;
      case TSpellAction::Delete: {
        // As in the menu's delete, the white space before the word goes too. In "a the the b" the
        // issue starts at 6 and start becomes 5, so 4 characters go, to drops from 11 to 7, and
        // checking resumes at 5.
        int start = issue.start;
        while (start > 0 && IsWhiteSpace(text[static_cast<std::size_t>(start - 1)])) --start;
        undo.push_back({text, pos, to});
        Replace(control, start, wordEnd - start, String());
        to -= wordEnd - start;
        pos = start;
        break;
      }
      case TSpellAction::Undo:
        if (undo.empty()) {
          pos = wordEnd;
          break;
        }
        // Puts back the whole text as it was before the change. pos and to belong to that text and
        // must be restored with it; checking then resumes at the position it had before that
        // change.
        if (OnBeforeChange) OnBeforeChange(control);
        control->SelectAll();
        control->SetSelText(undo.back().text);
        pos = undo.back().pos;
        to = undo.back().to;
        undo.pop_back();
        break;
      case TSpellAction::Cancel: cancelled_ = true; break;
    }
  }
}

}  // namespace qor

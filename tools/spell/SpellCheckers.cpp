/*
 * Ties a live spelling component to the editors' controls, menu and change events. A checker
 * publishes itself through a file-level pointer as it is built and sets up the component, whose
 * handlers lead back into the checker; the static operations reach the component through that
 * pointer. Checker and observer point at each other, so each destructor breaks the link from its
 * side. An observer looks for a checker only while it is constructed, so the checker has to exist
 * first or AddObserver has to be called later.
 */
#include "tools/spell/SpellCheckers.h"

#include <algorithm>

#include "foundation/stores/ProductFolders.h"
#include "foundation/stores/SettingsKey.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

namespace {

// Neither pointer owns its object. The checker constructed last wins, and destroying it leaves
// null here even if an earlier one is still alive.
TQoCustomSpellChecker* currentChecker = nullptr;
TQorSpellChecker* qorChecker = nullptr;

}  // namespace

// ---- the checker ------------------------------------------------------------------------

TQoCustomSpellChecker::TQoCustomSpellChecker(TComponent* owner) : TComponent(owner) {
  currentChecker = this;
  // During this constructor the virtual call reaches this class's version even for a derived
  // object, so a derived class has to call ConfigureSpeller again from its own constructor.
  ConfigureSpeller();
}

TQoCustomSpellChecker::~TQoCustomSpellChecker() {
  if (currentChecker == this) currentChecker = nullptr;
  // Observers can outlive the checker. With checker_ null their destructors skip RemoveObserver
  // and do not touch a destroyed object.
  for (TSpellCheckerObserver* o : observers_) o->checker_ = nullptr;
  observers_.clear();
  if (speller_) speller_->StopCheck(true);
}

TQoCustomSpellChecker* TQoCustomSpellChecker::Current() { return currentChecker; }

void TQoCustomSpellChecker::ConfigureSpeller() {
  if (!speller_) speller_ = new TAutoLiveSpeller(this);
  TAutoLiveSpeller& s = *speller_;
  s.ConfigID = u"%UserName%";
  // Assigning the whole list drops what an earlier call left, so an override can append its folder
  // after this step without doubling it.
  s.DictionaryDirs = {u"%AppDir%"};
  s.AvailableOptions = kAvailableSpellOptions;
  s.UserOption1Caption = kConcatenatedWordsCaption;
  const String userDir = UserDataDir();
  s.DefaultConfiguration = TSpellConfiguration{};
  s.DefaultConfiguration.options = kDefaultSpellOptions;
  s.DefaultConfiguration.mainDictionaries = {u"en_US"};
  // The file name is joined on directly, so the folder must end with its separator. Without a
  // folder the path stays empty instead of becoming the bare relative name custom_sp.adu.
  s.DefaultConfiguration.activeCustom = userDir.empty() ? String() : userDir + u"custom_sp.adu";
  s.DefaultCustom = {u"Autocorrect.adu"};
  s.SuggestionsLearning = true;
  s.SuggestionsLearningDict = userDir.empty() ? String() : userDir + u"learning_sp.adl";
  s.LiveSpelling = true;
  s.LiveCorrect = true;
  s.QuoteChars = u">";
  s.EndMessage = TEndMessage::emExceptCancel;
  s.MaxUndo = -1;
  s.MaxSuggestions = kUnlimitedSuggestions;
  s.UseExcludeWords = true;
  s.UseAutoCorrectFirst = false;
  s.RecheckReplacedWords = true;
  s.LiveSpellingReadOnly = false;
  s.LiveMenuOptions = kAllLiveMenuOptionsButCancel;

  s.OnBeforeChange = [this](TControl* c) { ForwardBeforeChange(c); };
  s.OnBeginEditing = [this](TControl* c) { ForwardBeginEditing(c); };
  s.OnWordCheck = [this](const String& word, TWordCheck& result) {
    // Results other than wcDenied are left alone, so the rule can turn a denial into an acceptance
    // but not the reverse. The options are read on each call, so a change of soUser1 counts from
    // the next word checked.
    if (result != TWordCheck::wcDenied || !speller_->Configuration().options.Contains(TSpellOption::soUser1)) return;
    TSpeller& speller = speller_->Speller();
    if (ConcatenatedWordAcceptable(word, [&](StringView part) { return speller.WordAcceptable(part); }))
      result = TWordCheck::wcAccepted;
  };
  s.OnPopupCreateMenu = [this](TComponent* owner) -> TComponent* {
    return menuFactory_ ? menuFactory_->CreateMenu(owner) : nullptr;
  };
  s.OnPopupAddMenuItem = [this](TComponent* menu, const String& caption, bool hasSubItems, bool enabled, int tag,
                                TComponent* parent) -> TComponent* {
    return menuFactory_->AddItem(menu, caption, hasSubItems, enabled, tag, parent);
  };
  s.OnPopupDoMenu = [this](TComponent* menu, int x, int y, int& tag, String& caption) {
    tag = spNone;
    caption.clear();
    menuFactory_->DoMenu(menu, x, y, tag, caption);
    // A refusal leaves by exception, so the handler does not return normally with the spDialog
    // tag.
    if (tag == spDialog && !AllowSpellDialog()) RefuseSpellDialog();
  };
}

// ---- TSpellPopupMenus ------------------------------------------------------------------

TComponent* TSpellPopupMenus::CreateMenu(TComponent* owner) { return new TPopupMenu(owner); }

TComponent* TSpellPopupMenus::AddItem(TComponent* menu, const String& caption, bool hasSubItems, bool enabled, int tag,
                                      TComponent* parent) {
  auto* popup = dynamic_cast<TPopupMenu*>(menu);
  if (!popup) return nullptr;
  auto* under = dynamic_cast<TMenuItem*>(parent);
  auto* item = new TMenuItem(nullptr);  // freed with the menu's tree
  item->SetCaption(caption);
  item->SetSubmenu(hasSubItems);
  item->SetEnabled(enabled);
  item->SetTag(tag);
  (under ? *under : popup->Items()).Add(item);
  return item;
}

void TSpellPopupMenus::DoMenu(TComponent* menu, int x, int y, int& tag, String& caption) {
  auto* popup = dynamic_cast<TPopupMenu*>(menu);
  TMenuItem* chosen = popup ? popup->Track(x, y) : nullptr;
  tag = chosen ? static_cast<int>(chosen->Tag()) : 0;
  caption = chosen ? chosen->Caption() : String();
}

// An override must also leave by exception: the declaration is [[noreturn]], and returning would
// be undefined behaviour.
void TQoCustomSpellChecker::RefuseSpellDialog() { throw EAbort(u"Operation aborted"); }

void TQoCustomSpellChecker::AddObserver(TSpellCheckerObserver* observer) {
  if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
  observers_.push_back(observer);
  observer->checker_ = this;
}

void TQoCustomSpellChecker::RemoveObserver(TSpellCheckerObserver* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it == observers_.end()) return;
  observers_.erase(it);
  if (observer->checker_ == this) observer->checker_ = nullptr;
}

void TQoCustomSpellChecker::ForwardBeforeChange(TControl* control) {
  // A copy: a handler may remove its observer.
  const std::vector<TSpellCheckerObserver*> list = observers_;
  // Membership is tested against the live list before o is dereferenced. With A, B and C
  // registered, if A's handler destroys B, B's destructor takes it out of observers_ and the loop
  // goes on to C. An observer added by a handler is not in the copy and first hears the next
  // event.
  for (TSpellCheckerObserver* o : list)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end() && o->OnBeforeChange)
      o->OnBeforeChange(control);
}

void TQoCustomSpellChecker::ForwardBeginEditing(TControl* control) {
  const std::vector<TSpellCheckerObserver*> list = observers_;
  for (TSpellCheckerObserver* o : list)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end() && o->OnBeginEditing)
      o->OnBeginEditing(control);
}

void TQoCustomSpellChecker::AddControl(TCustomEdit* edit) {
  if (currentChecker) currentChecker->speller_->AddControl(edit);
}

void TQoCustomSpellChecker::RemoveControl(TCustomEdit* edit) {
  if (currentChecker) currentChecker->speller_->RemoveControl(edit);
}

void TQoCustomSpellChecker::ShowConfiguration() {
  if (currentChecker) currentChecker->speller_->Setup();
}

void TQoCustomSpellChecker::StopCheck() {
  if (currentChecker) currentChecker->speller_->StopCheck(true);
}

void TQoCustomSpellChecker::CheckSpelling(TCustomEdit* oneLiner, TCustomMemo* memo) {
  if (!currentChecker) return;
  TAutoLiveSpeller& s = *currentChecker->speller_;
  s.StopCheck(true);
  s.StartSequenceCheck();
  // Covers an exception from either check by aborting the sequence while the stack unwinds.
  // Release disarms the guard once both checks have returned, so the normal path ends with
  // StopSequenceCheck instead.
  ScopeExit end([&s] { s.AbortSequenceCheck(); });
  if (oneLiner) s.CheckWinControl(oneLiner, TCheckType::ctAll);
  if (memo) s.CheckRichEdit(memo, TCheckType::ctAll);
  end.Release();
  s.StopSequenceCheck();
}

// ---- the add-in's checker ------------------------------------------------------------------

TQorSpellChecker::TQorSpellChecker(TComponent* owner) : TQoCustomSpellChecker(owner) {
  qorChecker = this;
  // The base constructor ran the base step only: now the whole of it.
  ConfigureSpeller();
}

TQorSpellChecker::~TQorSpellChecker() {
  if (qorChecker == this) qorChecker = nullptr;
}

TQorSpellChecker* TQorSpellChecker::Instance() { return qorChecker; }

void TQorSpellChecker::ConfigureSpeller() {
  // The base step must come first because it resets DictionaryDirs. The list then ends as
  // "%AppDir%", "%ModuleDir%"; in the other order the module folder would be lost.
  TQoCustomSpellChecker::ConfigureSpeller();
  Speller().DictionaryDirs.push_back(u"%ModuleDir%");
  Speller().ConfigRegistryKey = SettingsBaseKey(kSettingsVersion) + u"\\Spelling";
}

// ---- observers ------------------------------------------------------------------------------

TSpellCheckerObserver::TSpellCheckerObserver(TComponent* owner) : TComponent(owner) {
  if (TQoCustomSpellChecker* c = TQoCustomSpellChecker::Current()) c->AddObserver(this);
}

TSpellCheckerObserver::~TSpellCheckerObserver() {
  if (checker_) checker_->RemoveObserver(this);
}

}  // namespace qor

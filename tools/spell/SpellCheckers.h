// The add-in's spell checker: one process-wide object that owns the live
// spelling component (LiveSpeller.h), configures it, forwards its events to
// observers and applies the concatenated-words rule; and the observers that
// documentation editors register.
//
// TQoCustomSpellChecker. The constructor creates the observer list, makes
// the new object the current checker and configures the component
// (ConfigureSpeller): the settings below, the live menu built through
// PopupMenuFactory, and OnWordCheck with the concatenated-words rule. The
// destructor clears the current checker when it is still this one. The
// class operations act on the current checker and do nothing when there is
// none.
//
// Settings given to the component (what is not listed keeps the component's
// default):
//   ConfigID "%UserName%", DictionaryDirs "%AppDir%" (TQorSpellChecker adds
//   "%ModuleDir%"), AvailableOptions every option, UserOption1Caption
//   "Allow concatenated WordsLikeThis", default options soLiveSpelling,
//   soHTML, soAbbreviations, soRepeated, soDualCaps, soUser1, DefaultCustom
//   "Autocorrect.adu", default active custom <per-user data
//   folder>/custom_sp.adu, default main dictionary en_US, learning on with
//   <per-user data folder>/learning_sp.adl, LiveSpelling and LiveCorrect on,
//   QuoteChars ">", EndMessage emExceptCancel, MaxUndo and MaxSuggestions
//   unlimited, UseExcludeWords on, UseAutoCorrectFirst off,
//   RecheckReplacedWords on, LiveSpellingReadOnly off, LiveMenuOptions every
//   command but Cancel.
// The per-user data folder is foundation's UserDataDir(); ConfigureSpeller
// asks for it only when the checker is constructed.
//
// The concatenated-words rule (OnWordCheck): while the configuration holds
// soUser1, a word the component denied is accepted when
// ConcatenatedWordAcceptable answers true with the component's
// WordAcceptable.
//
// The live menu (OnPopupCreateMenu, OnPopupAddMenuItem, OnPopupDoMenu) is
// built through a TSpellPopupMenuFactory, by default the widget layer's
// popup menu (TSpellPopupMenus); choosing "Spelling..." (tag spDialog)
// while AllowSpellDialog answers false calls RefuseSpellDialog, which
// raises EAbort (the silent abort). SetPopupMenuFactory(nullptr) leaves the
// checker without a live menu.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/classes/Component.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tools/spell/LiveSpeller.h"

namespace qor {

class TSpellCheckerObserver;

// What a popup-menu implementation gives the live menu: a menu owned by
// owner, items added to it (a submenu item when hasSubItems, a separator
// for the caption "-", else a plain item; under parent when parent is a
// submenu item, else at the top), and the popup at a screen point that
// answers the chosen item's tag and caption (0 and "" when nothing was
// chosen).
class TSpellPopupMenuFactory {
 public:
  virtual ~TSpellPopupMenuFactory() = default;
  virtual TComponent* CreateMenu(TComponent* owner) = 0;
  virtual TComponent* AddItem(TComponent* menu, const String& caption, bool hasSubItems, bool enabled, int tag,
                              TComponent* parent) = 0;
  virtual void DoMenu(TComponent* menu, int x, int y, int& tag, String& caption) = 0;
};

// The live menu as a popup menu of the widget layer (Menus.h): items carry
// the entries' tags, and the user's choice comes from the modal driver.
class TSpellPopupMenus final : public TSpellPopupMenuFactory {
 public:
  TComponent* CreateMenu(TComponent* owner) override;
  TComponent* AddItem(TComponent* menu, const String& caption, bool hasSubItems, bool enabled, int tag,
                      TComponent* parent) override;
  void DoMenu(TComponent* menu, int x, int y, int& tag, String& caption) override;
};

class TQoCustomSpellChecker : public TComponent {
 public:
  explicit TQoCustomSpellChecker(TComponent* owner);
  ~TQoCustomSpellChecker() override;

  // The checker the class operations act on (nullptr when none exists).
  static TQoCustomSpellChecker* Current();

  // Class operations (no effect when there is no current checker).
  static void AddControl(TCustomEdit* edit);
  static void RemoveControl(TCustomEdit* edit);
  static void ShowConfiguration();
  static void StopCheck();
  // The spelling pass of a documentation editor: StopCheck, then a pass over
  // the one-liner edit (when given: the editor passes it while its bar is
  // visible) and the memo; the pass ends also when a check raises (the
  // exception passes on).
  static void CheckSpelling(TCustomEdit* oneLiner, TCustomMemo* memo);

  void AddObserver(TSpellCheckerObserver* observer);
  void RemoveObserver(TSpellCheckerObserver* observer);
  const std::vector<TSpellCheckerObserver*>& Observers() const { return observers_; }

  TAutoLiveSpeller& Speller() const { return *speller_; }
  // The live menu's implementation (not owned; nullptr: no live menu;
  // TSpellPopupMenus until set).
  void SetPopupMenuFactory(TSpellPopupMenuFactory* factory) { menuFactory_ = factory; }

  virtual bool AllowSpellDialog() { return true; }
  // Raises EAbort.
  [[noreturn]] virtual void RefuseSpellDialog();

 protected:
  // Creates (once) and configures the component; see the header.
  virtual void ConfigureSpeller();

 private:
  void ForwardBeforeChange(TControl* control);
  void ForwardBeginEditing(TControl* control);
  std::vector<TSpellCheckerObserver*> observers_;
  TAutoLiveSpeller* speller_ = nullptr;  // owned as a component
  TSpellPopupMenus popupMenus_;
  TSpellPopupMenuFactory* menuFactory_ = &popupMenus_;
};

// The add-in's checker: the dictionary folders get "%ModuleDir%" and the
// configuration is stored under the settings base key + "\Spelling".
class TQorSpellChecker : public TQoCustomSpellChecker {
 public:
  explicit TQorSpellChecker(TComponent* owner);
  ~TQorSpellChecker() override;
  // The add-in's checker (nullptr when none exists).
  static TQorSpellChecker* Instance();

 protected:
  void ConfigureSpeller() override;
};

// Registered with the current checker by its constructor (when one exists),
// removed by its destructor.
class TSpellCheckerObserver : public TComponent {
 public:
  explicit TSpellCheckerObserver(TComponent* owner);
  ~TSpellCheckerObserver() override;

  std::function<void(TControl* control)> OnBeforeChange;
  std::function<void(TControl* control)> OnBeginEditing;

 private:
  friend class TQoCustomSpellChecker;
  TQoCustomSpellChecker* checker_ = nullptr;
};

}  // namespace qor

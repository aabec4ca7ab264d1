// Type names for the type name edits: the user's type presets per
// language, the per-language lists of known type names, and the type name
// edit with its drop-down list.
//
// TTypePresets holds one preset list per language kind (index 0 exists but
// is never filled; 0 is looked up as Pascal). The Pascal list ignores case,
// the C# list does not. Both start with the 14 defaults of their language.
// Every change of a list (one per update bracket) reaches the store, which
// recomputes the Pascal spelling when the Pascal list changed and then
// calls its observers in registration order. The Pascal spelling is the
// user's letter case of the built-in Pascal type names: for every data type
// but dtUser and dtVoid whose built-in name is in the Pascal list (ignoring
// case) with another spelling, the list's spelling; it is installed as the
// type-preset hook of the code model (PascalDataTypeName answers it).
//
// Registry: HKCU "Software\Orvel Software\Shared\PredefinedTypes", shared
// with the maker's other tools, holds two string values named by the
// languages' display names ("Object Pascal", "C#"), each the list's comma
// text (an entry with a blank, comma or double quote is quoted, inner
// quotes doubled). Load reads what is there (a missing key or value keeps
// the current list) and normalises it; a value that cannot be read shows
// "Error loading %s Type Presets: " CR LF message CR LF "Restored default
// presets." with the product name as caption and restores that language's
// defaults; the other language is still read. Save writes both values,
// creating the key; when the key cannot be created nothing is written, and
// a value that fails goes to the application's exception handler while
// the other is still written.
//
// TTypeNamesStore keeps, per language, the names a type name edit completes
// from: the presets, then the type-name history (codemodel/base/DataTypes.h),
// then the class-like types and then the delegates of the code item model.
// The lists are rebuilt lazily: a preset change or InvalidateTypeNames
// marks a language stale (from any thread), and the next RefreshTypeNames
// (a key press or drop-down of an edit, main thread) rebuilds it.
//
// InitTypeNameStores creates the two process-wide stores (the preset store
// first); DoneTypeNameStores frees them.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "entityeditors/edits/DropDownEdit.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kPredefinedTypesKey = u"Software\\Orvel Software\\Shared\\PredefinedTypes";
inline constexpr const Char* kErrorLoadingPresets = u"Error loading %s Type Presets: ";
inline constexpr const Char* kRestoredDefaultPresets = u"Restored default presets.";
inline constexpr const Char* kOtherPresetEntry = u"other...";
inline constexpr const Char* kTypeNameHint = u"void";
inline constexpr const Char* kTypeNameWizardHint =
    u"@type name wizard|Suggests type based on entity name,\\N\\Ltype history and Hungarian prefix.";
inline constexpr const Char* kMatchesOutOfSync = u"Matches out of sync";
inline constexpr int kDefaultPresetCount = 14;

class TTypePresets;

// Registers with the process-wide preset store while it exists.
class TTypePresetObserver {
 public:
  TTypePresetObserver();
  ~TTypePresetObserver();
  TTypePresetObserver(const TTypePresetObserver&) = delete;
  TTypePresetObserver& operator=(const TTypePresetObserver&) = delete;

  std::function<void(TSourceLanguageKind language)> OnChange;
};

class TTypePresets {
 public:
  TTypePresets();
  ~TTypePresets();
  TTypePresets(const TTypePresets&) = delete;
  TTypePresets& operator=(const TTypePresets&) = delete;

  // The language's list (0: Pascal); callers may change it in place.
  TStringList& GetPresets(TSourceLanguageKind language);
  // The user's spelling of a built-in Pascal type name; empty when none.
  String PascalSpelling(TDataType dataType) const;

  // list := the 14 defaults of the language (Pascal for 0), in one update.
  static void LoadDefaultPresets(TSourceLanguageKind language, TStrings& list);
  // The store's own list back to its defaults (nothing for 0).
  void RestoreDefaults(TSourceLanguageKind language);
  // Trims the lines and drops empty ones, later duplicates (ignoring case),
  // "other..." and the language's void name (or else "void").
  static void NormalizePresets(TStrings& list, TSourceLanguageKind language);

  void Load();
  void Save();

  // Adding twice has no effect.
  void AddObserver(TTypePresetObserver* observer);
  void RemoveObserver(TTypePresetObserver* observer);

 private:
  void Changed(TSourceLanguageKind language);
  void UpdatePascalSpelling();
  void LoadLanguage(class TRegistry& registry, TSourceLanguageKind language);

  std::vector<TTypePresetObserver*> observers_;
  std::array<TStringList, 3> presets_;
  // The code model's hook; holds the Pascal spelling.
  TTypePresetStore spelling_;
};

// The process-wide preset store, nullptr outside Init/DoneTypeNameStores.
TTypePresets* TypePresets();

class TTypeNames {
 public:
  explicit TTypeNames(TSourceLanguageKind language);
  TSourceLanguageKind Language() const { return language_; }
  TStringList& Names() { return names_; }
  bool Stale() const { return stale_.load(); }
  void SetStale(bool value) { stale_.store(value); }
  // Counts the rebuilds (main thread).
  int Version() const { return version_; }
  void BumpVersion() { ++version_; }

 private:
  TSourceLanguageKind language_;
  int version_ = 0;
  TStringList names_;
  std::atomic<bool> stale_{true};
};

class TTypeNamesStore {
 public:
  TTypeNamesStore();
  TTypeNamesStore(const TTypeNamesStore&) = delete;
  TTypeNamesStore& operator=(const TTypeNamesStore&) = delete;

  TTypeNames& GetTypeNames(TSourceLanguageKind language);
  // Any thread.
  void InvalidateTypeNames(TSourceLanguageKind language);
  // Rebuilds the names when stale (main thread).
  void RefreshTypeNames(TSourceLanguageKind language);

 private:
  TTypePresetObserver observer_;
  std::array<std::unique_ptr<TTypeNames>, 3> names_;
};

// The process-wide names store, nullptr outside Init/DoneTypeNameStores.
TTypeNamesStore* TypeNamesStore();

void InitTypeNameStores();
void DoneTypeNameStores();

// ---- the edit -------------------------------------------------------------------------

class TTypeNameEdit : public TDropDownEdit {
  QOR_PERSISTENT_CLASS(TTypeNameEdit)

 public:
  explicit TTypeNameEdit(TComponent* owner);

  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind value) { language_ = value; }
  bool AllowVoid() const { return allowVoid_; }
  void SetAllowVoid(bool value) { allowVoid_ = value; }

  String GetTypeName() const { return Text(); }
  void SetTypeName(const String& text) { SetText(text); }
  TDataType GetDataType() const { return DataTypeOf(language_, Text()); }
  void SetDataType(TDataType dataType) { SetText(DataTypeName(language_, dataType)); }
  void AddToHistory() const { AddTypeNameHistory(Text(), language_); }
  void InvalidateTypeNames() const;
  // The language's names, refreshed first (an empty list without a store).
  const TStrings& GetTypeNameList();
  // OnSuggestType, else the default ancestor of the language's "class".
  String SuggestTypeName();

  // The first name in source order that starts with text (C# by case), or
  // with AllowVoid in C# "void".
  bool GetCompletion(const String& text, String& completion) override;

  std::function<void(String& name)> OnSuggestType;

 protected:
  TSearchDropDownForm* CreateDropDownForm() override;
  void BeforeKeyPress() override;
  // Text := SuggestTypeName, then OnButtonClick.
  void DoButtonClick() override;

 private:
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
  bool allowVoid_ = false;
  TStringList empty_;
};

// The drop-down list of a type name edit: the names that start with the
// search text (the language's case rule), alphabetical (by the language's
// comparison) and each once. SelectMatch selects text, or when it is not
// there the match before it.
class TTypeSearchForm : public TSearchDropDownForm {
  QOR_PERSISTENT_CLASS(TTypeSearchForm)

 public:
  explicit TTypeSearchForm(TComponent* owner);
  // The matches, in order and without duplicates.
  int MatchCount() const { return static_cast<int>(matches_.size()); }
  const String& Match(int index) const { return sortedNames_[matches_[static_cast<size_t>(index)]]; }
  // The matches as lines.
  String MatchesText() const;

  void ResetList() override;
  void FillList() override;
  void SelectMatch(const String& text) override;
  String ItemCaption(int index) const override;

 private:
  int Compare(const String& a, const String& b) const;
  void UpdateSortedNames(TTypeNameEdit& edit);

  // Indexes into sortedNames_.
  std::vector<size_t> matches_;
  // The edit's names sorted and unique, for the source and version below.
  std::vector<String> sortedNames_;
  const TTypeNames* sortedSource_ = nullptr;
  int sortedVersion_ = -1;
  TSourceLanguageKind sortedLanguage_ = TSourceLanguageKind::lanPascal;
};

// True when name starts with prefix (C# by case, else ignoring case).
bool TypeNameStartsWith(TSourceLanguageKind language, StringView name, StringView prefix);

}  // namespace qor

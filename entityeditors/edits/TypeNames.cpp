/*
 * Supplies the type names that a type name edit completes from and lists in its drop-down, and
 * keeps the user's presets per language in the registry. A change to a preset list runs through
 * Changed to the observers, and the names store's observer only marks that language stale. The
 * next key press or lookup in an edit rebuilds the list from presets, history and code model and
 * raises its version, which tells the search form to sort again. InitTypeNameStores must run
 * before an observer is built, since observers register only in their constructor.
 */
#include "entityeditors/edits/TypeNames.h"

#include <algorithm>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "foundation/stores/VersionRes.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

// The order matters: it becomes the list order, and completion takes the first match. With the
// untouched defaults "l" completes to LongInt, not LongWord. A shorter initialiser would still
// compile and leave null entries for LoadDefaultPresets to add.
const Char* const kPascalDefaults[kDefaultPresetCount] = {
    u"Integer", u"LongInt", u"LongWord",   u"Boolean", u"Extended", u"Double",   u"Char",
    u"Variant", u"string",  u"WideString", u"TRect",   u"TList",    u"TStrings", u"TStringList"};
const Char* const kCSharpDefaults[kDefaultPresetCount] = {u"int",    u"bool",    u"string", u"char",  u"uint",
                                                          u"long",   u"ulong",   u"sbyte",  u"byte",  u"short",
                                                          u"ushort", u"decimal", u"float",  u"double"};

// Maps a language to its slot in the three-element arrays; a value outside 0 to 2 lands in slot 0
// instead of reading past the end.
int Index(TSourceLanguageKind language) {
  int i = static_cast<int>(language);
  return i >= 0 && i <= 2 ? i : 0;
}

bool IsCSharp(TSourceLanguageKind language) { return language == TSourceLanguageKind::lanCSharp; }

// Returns the pointer by reference so that InitTypeNameStores and DoneTypeNameStores can assign
// it; it is null outside that span, hence the null tests at the callers.
TTypePresets*& PresetsInstance() {
  static TTypePresets* instance = nullptr;
  return instance;
}

TTypeNamesStore*& NamesInstance() {
  static TTypeNamesStore* instance = nullptr;
  return instance;
}

String MessageOf(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return FromUtf8(e.what());
}

// The exception is swallowed because the caption is wanted while another error is being reported;
// a missing or empty product name falls back to the application's title.
String ProductCaption() {
  try {
    TVersionRes version;
    version.ReadThisModule();
    String name = version.GetStringValue(u"ProductName");
    if (!name.empty()) return name;
  } catch (const Exception&) {
  }
  return Application() ? Application()->Title() : String();
}

}  // namespace

// An empty prefix matches any name. "str" matches "String" in Pascal but not in C#.
bool TypeNameStartsWith(TSourceLanguageKind language, StringView name, StringView prefix) {
  if (name.size() < prefix.size()) return false;
  StringView head = name.substr(0, prefix.size());
  return IsCSharp(language) ? head == prefix : AnsiSameText(head, prefix);
}

// ---- observers ---------------------------------------------------------------------

TTypePresetObserver::TTypePresetObserver() {
  if (TTypePresets* presets = TypePresets()) presets->AddObserver(this);
}

// The store may already be freed here, in which case there is nothing to leave.
TTypePresetObserver::~TTypePresetObserver() {
  if (TTypePresets* presets = TypePresets()) presets->RemoveObserver(this);
}

// ---- TTypePresets ---------------------------------------------------------------------

TTypePresets::TTypePresets() {
  presets_[Index(TSourceLanguageKind::lanCSharp)].SetCaseSensitive(true);
  for (TSourceLanguageKind language : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    TStringList& list = presets_[Index(language)];
    LoadDefaultPresets(language, list);
    // Hooked up after the defaults are loaded, so construction does not run Changed; the spelling
    // is therefore computed by hand after the loop.
    list.OnChange = [this, language](TObject*) { Changed(language); };
  }
  UpdatePascalSpelling();
}

TTypePresets::~TTypePresets() {
  // Members are destroyed in reverse order, so spelling_ goes before the lists; without its
  // handler a list can no longer reach Changed by then.
  for (TStringList& list : presets_) list.OnChange = nullptr;
}

TStringList& TTypePresets::GetPresets(TSourceLanguageKind language) {
  return presets_[Index(DefaultLanguageKind(language))];
}

String TTypePresets::PascalSpelling(TDataType dataType) const { return spelling_.Preset(dataType); }

void TTypePresets::LoadDefaultPresets(TSourceLanguageKind language, TStrings& list) {
  const Char* const* names = IsCSharp(language) ? kCSharpDefaults : kPascalDefaults;
  // The bracket turns the clear and the 14 additions into one change; ScopeExit closes it even
  // when an addition throws.
  list.BeginUpdate();
  ScopeExit end([&] { list.EndUpdate(); });
  list.Clear();
  for (int i = 0; i < kDefaultPresetCount; ++i) list.Add(names[i]);
}

void TTypePresets::RestoreDefaults(TSourceLanguageKind language) {
  // GetPresets would map the undefined language to Pascal, and the user's Pascal list would be
  // reset.
  if (language == TSourceLanguageKind::lanUndefined) return;
  LoadDefaultPresets(language, GetPresets(language));
}

void TTypePresets::NormalizePresets(TStrings& list, TSourceLanguageKind language) {
  list.BeginUpdate();
  ScopeExit end([&] { list.EndUpdate(); });
  // Runs backwards so that a deletion does not shift the lines still to be visited.
  for (int i = list.Count() - 1; i >= 0; --i) {
    String trimmed = Trim(list.Get(i));
    if (trimmed.empty()) {
      list.Delete(i);
    } else if (trimmed != list.Get(i)) {
      list.Put(i, trimmed);
    }
  }
  // Keeps the first of several equal lines, and ignores case for C# too: from "int", "Int", "INT"
  // the last two go and "int" stays. The inner loop must stop after a deletion, because line i is
  // then another line or none.
  for (int i = list.Count() - 1; i > 0; --i) {
    for (int j = 0; j < i; ++j) {
      if (AnsiSameText(list.Get(i), list.Get(j))) {
        list.Delete(i);
        break;
      }
    }
  }
  // Compared by exact case. One deletion is enough, since the pass above has left no duplicates.
  int other = -1;
  for (int i = 0; i < list.Count() && other < 0; ++i) {
    if (list.Get(i) == kOtherPresetEntry) other = i;
  }
  if (other >= 0) list.Delete(other);
  String voidName = DataTypeName(language, TDataType::dtVoid);
  int voidIndex = -1;
  if (!voidName.empty()) voidIndex = list.IndexOf(voidName);
  // Reached when the language has no void name or the list does not hold it. IndexOf follows the
  // list's own case rule.
  if (voidIndex < 0) voidIndex = list.IndexOf(u"void");
  if (voidIndex >= 0) list.Delete(voidIndex);
}

void TTypePresets::LoadLanguage(TRegistry& registry, TSourceLanguageKind language) {
  String name = LanguageKindName(language);
  try {
    if (!registry.ValueExists(name)) return;
    TStringList& list = GetPresets(language);
    list.BeginUpdate();
    // NormalizePresets opens its own bracket inside this one, so observers see a single change,
    // with the list already normalised. If reading throws, this bracket closes before the handler
    // runs, and RestoreDefaults then works in a bracket of its own.
    ScopeExit end([&] { list.EndUpdate(); });
    list.SetCommaText(registry.ReadString(name));
    NormalizePresets(list, language);
  } catch (const std::exception& e) {
    String text = Format(kErrorLoadingPresets, {name}) + u"\r\n" + MessageOf(e) + u"\r\n" + kRestoredDefaultPresets;
    MessageDlgCaption(ProductCaption(), text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    RestoreDefaults(language);
  }
}

void TTypePresets::Load() {
  TRegistry registry(TRootKey::CurrentUser, true);
  try {
    // A key that does not open, whether by result or by exception, leaves both lists as they are.
    if (!registry.OpenKeyReadOnly(kPredefinedTypesKey)) return;
  } catch (const Exception&) {
    return;
  }
  LoadLanguage(registry, TSourceLanguageKind::lanPascal);
  LoadLanguage(registry, TSourceLanguageKind::lanCSharp);
}

void TTypePresets::Save() {
  TRegistry registry(TRootKey::CurrentUser);
  try {
    if (!registry.OpenKey(kPredefinedTypesKey, true)) return;
  } catch (const Exception&) {
    return;
  }
  for (TSourceLanguageKind language : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    // The try stands inside the loop so that a failure for Pascal does not keep the C# list from
    // being written.
    try {
      registry.WriteString(LanguageKindName(language), GetPresets(language).CommaText());
    } catch (const std::exception& e) {
      if (TApplication* app = Application()) app->HandleException(e);
    }
  }
}

void TTypePresets::AddObserver(TTypePresetObserver* observer) {
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void TTypePresets::RemoveObserver(TTypePresetObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TTypePresets::Changed(TSourceLanguageKind language) {
  // The spelling is updated first, so that an observer asking for PascalSpelling gets the new one.
  if (language == TSourceLanguageKind::lanPascal) UpdatePascalSpelling();
  // Iterates over a copy, because a handler may add or remove observers and so invalidate
  // iterators into observers_.
  std::vector<TTypePresetObserver*> observers = observers_;
  for (TTypePresetObserver* observer : observers) {
    if (observer->OnChange) observer->OnChange(language);
  }
}

void TTypePresets::UpdatePascalSpelling() {
  // Must come first: PascalDataTypeName answers with the spellings held here, so the loop would
  // otherwise compare against the user's earlier spelling instead of the built-in name, and an
  // entry since removed from the list would keep its override.
  spelling_.ClearPresets();
  const TStringList& list = presets_[Index(TSourceLanguageKind::lanPascal)];
  for (int i = 0; i < kDataTypeCount; ++i) {
    auto dataType = static_cast<TDataType>(i);
    if (dataType == TDataType::dtUser || dataType == TDataType::dtVoid) continue;
    String builtIn = PascalDataTypeName(dataType);
    if (builtIn.empty()) continue;
    int index = list.IndexOf(builtIn);
    // With "integer" in the list and "Integer" built in, "integer" is stored; an identical or
    // absent entry needs no override.
    if (index >= 0 && list.Get(index) != builtIn) spelling_.SetPreset(dataType, list.Get(index));
  }
}

TTypePresets* TypePresets() { return PresetsInstance(); }

// ---- type names ---------------------------------------------------------------------

TTypeNames::TTypeNames(TSourceLanguageKind language) : language_(language) {
  names_.SetCaseSensitive(IsCSharp(language));
}

// The slot number doubles as the language value. The handler is set last, when the lists it marks
// exist.
TTypeNamesStore::TTypeNamesStore() {
  for (int i = 0; i < 3; ++i) names_[i] = std::make_unique<TTypeNames>(static_cast<TSourceLanguageKind>(i));
  observer_.OnChange = [this](TSourceLanguageKind language) { InvalidateTypeNames(language); };
}

// Unlike GetPresets this does not map the undefined language to Pascal: slot 0 has a list of its
// own, which RefreshTypeNames fills from the Pascal presets.
TTypeNames& TTypeNamesStore::GetTypeNames(TSourceLanguageKind language) { return *names_[Index(language)]; }

void TTypeNamesStore::InvalidateTypeNames(TSourceLanguageKind language) { GetTypeNames(language).SetStale(true); }

void TTypeNamesStore::RefreshTypeNames(TSourceLanguageKind language) {
  TTypeNames& names = GetTypeNames(language);
  if (!names.Stale()) return;
  // Cleared before the rebuild, not after: an invalidation arriving from another thread meanwhile
  // sets the flag again, and the next call rebuilds once more.
  names.SetStale(false);
  names.BumpVersion();
  TStringList& list = names.Names();
  list.BeginUpdate();
  ScopeExit end([&] { list.EndUpdate(); });
  list.Clear();
  if (TTypePresets* presets = TypePresets()) {
    TStringList copy;
    copy.Assign(presets->GetPresets(language));
    list.AddStrings(copy);
  }
  // The order of the sources is the order of completion, so a preset wins over a history entry and
  // that over a type of the code model. Names that two sources share are not removed here; the
  // search form does that for its own list.
  list.AddStrings(TypeNamesHistory(language));
  const TSourceLanguage* source = GetSourceLanguage(DefaultLanguageKind(language));
  CodeItemModelGetTypeNames(list, kClassLikeKinds, source);
  CodeItemModelGetDelegateNames(list, source);
}

TTypeNamesStore* TypeNamesStore() { return NamesInstance(); }

void InitTypeNameStores() {
  // The presets come first because the names store's observer registers during its construction. A
  // second call changes nothing.
  if (!PresetsInstance()) PresetsInstance() = new TTypePresets();
  if (!NamesInstance()) NamesInstance() = new TTypeNamesStore();
}

void DoneTypeNameStores() {
  // The names store goes first, so that its observer can still unregister from a living preset
  // store.
  delete NamesInstance();
  NamesInstance() = nullptr;
  delete PresetsInstance();
  PresetsInstance() = nullptr;
}

// ---- TTypeNameEdit ---------------------------------------------------------------------

TTypeNameEdit::TTypeNameEdit(TComponent* owner) : TDropDownEdit(owner) {
  SetTextHint(kTypeNameHint);
  SecondButton()->SetHint(kTypeNameWizardHint);
}

void TTypeNameEdit::InvalidateTypeNames() const {
  if (TTypeNamesStore* store = TypeNamesStore()) store->InvalidateTypeNames(language_);
}

// The reference points into the shared store, so its contents change with the next rebuild.
const TStrings& TTypeNameEdit::GetTypeNameList() {
  TTypeNamesStore* store = TypeNamesStore();
  if (!store) return empty_;
  store->RefreshTypeNames(language_);
  return store->GetTypeNames(language_).Names();
}

String TTypeNameEdit::SuggestTypeName() {
  String name;
  // A handler's answer stands even when it is empty; the default ancestor is then not tried.
  if (OnSuggestType) {
    OnSuggestType(name);
    return name;
  }
  if (TSourceLanguage* language = GetSourceLanguage(DefaultLanguageKind(language_))) {
    if (auto classifier = language->ClassifierOfKeyword(u"class")) name = classifier->GetDefaultAncestor();
  }
  return name;
}

bool TTypeNameEdit::GetCompletion(const String& text, String& completion) {
  completion.clear();
  const TStrings& names = GetTypeNameList();
  for (int i = 0; i < names.Count(); ++i) {
    String name = names.Get(i);
    if (TypeNameStartsWith(language_, name, text)) {
      completion = name;
      return true;
    }
  }
  // Tried only after the known names, so "vo" gives "void" only when none of them starts with it.
  if (allowVoid_ && IsCSharp(language_)) {
    String voidName = CSharpDataTypeName(TDataType::dtVoid);
    if (TypeNameStartsWith(language_, voidName, text)) {
      completion = voidName;
      return true;
    }
  }
  return false;
}

TSearchDropDownForm* TTypeNameEdit::CreateDropDownForm() {
  auto* form = new TTypeSearchForm(this);
  // C++ does not call this on its own; it runs after the constructor, when virtual calls reach
  // TTypeSearchForm's overrides.
  form->AfterConstruction();
  return form;
}

void TTypeNameEdit::BeforeKeyPress() {
  if (TTypeNamesStore* store = TypeNamesStore()) store->RefreshTypeNames(language_);
}

void TTypeNameEdit::DoButtonClick() {
  // Replaces whatever was typed, even when the suggestion is empty.
  SetText(SuggestTypeName());
  TDropDownEdit::DoButtonClick();
}

// ---- TTypeSearchForm ------------------------------------------------------------------

TTypeSearchForm::TTypeSearchForm(TComponent* owner) : TSearchDropDownForm(owner) {}

// Uses the language the names were sorted for, not the edit's current one, so that searching
// agrees with the order of sortedNames_.
int TTypeSearchForm::Compare(const String& a, const String& b) const {
  return IsCSharp(sortedLanguage_) ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Drops only the matches; the sorted names stay for the next FillList.
void TTypeSearchForm::ResetList() {
  matches_.clear();
  TSearchDropDownForm::ResetList();
}

void TTypeSearchForm::UpdateSortedNames(TTypeNameEdit& edit) {
  // Must precede reading the version, since this call may rebuild the list and raise it.
  const TStrings& names = edit.GetTypeNameList();
  TTypeNamesStore* store = TypeNamesStore();
  const TTypeNames* source = store ? &store->GetTypeNames(edit.Language()) : nullptr;
  const int version = source ? source->Version() : -1;
  if (source == sortedSource_ && version == sortedVersion_ && edit.Language() == sortedLanguage_) return;
  sortedSource_ = source;
  sortedVersion_ = version;
  // Set before sorting, because Compare depends on it.
  sortedLanguage_ = edit.Language();
  std::vector<String> all;
  all.reserve(static_cast<size_t>(names.Count()));
  for (int i = 0; i < names.Count(); ++i) all.push_back(names.Get(i));
  SafeSort(all, [this](const String& a, const String& b) { return Compare(a, b); });
  sortedNames_.clear();
  for (String& name : all) {
    // Equal names are neighbours after the sort. In Pascal "Integer" and "integer" count as one
    // name, in C# as two.
    if (!sortedNames_.empty() && Compare(sortedNames_.back(), name) == 0) continue;
    sortedNames_.push_back(std::move(name));
  }
}

void TTypeSearchForm::FillList() {
  matches_.clear();
  auto* edit = dynamic_cast<TTypeNameEdit*>(Edit());
  if (!edit) {
    ListView()->SetItemCount(0);
    return;
  }
  // The names are sorted and made unique once per rebuild of the source;
  // a search only filters them, keeping their order.
  UpdateSortedNames(*edit);
  const String& search = SearchText();
  matches_.reserve(sortedNames_.size());
  for (size_t i = 0; i < sortedNames_.size(); ++i) {
    // Indexes are added in ascending order, so the matches stay sorted, as the binary search in
    // SelectMatch requires.
    if (search.empty() || TypeNameStartsWith(sortedLanguage_, sortedNames_[i], search)) matches_.push_back(i);
  }
  ListView()->SetItemCount(MatchCount());
}

void TTypeSearchForm::SelectMatch(const String& text) {
  // The first match not before text; when text itself is not there, the
  // one before that.
  int lo = 0;
  int hi = MatchCount();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (Compare(Match(mid), text) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // With Boolean, Char and Double, "Color" ends at lo = 2 (Double), which differs, so Char at 1 is
  // selected. A text before the first match gives -1 and selects nothing.
  int index = lo < MatchCount() && Compare(Match(lo), text) == 0 ? lo : lo - 1;
  if (index >= 0) SelectItem(index);
}

String TTypeSearchForm::ItemCaption(int index) const {
  // The view's row count is set separately from matches_, so a row may be asked for after the
  // matches were cleared.
  if (index < 0 || index >= MatchCount()) return kMatchesOutOfSync;
  return Match(index);
}

String TTypeSearchForm::MatchesText() const {
  String text;
  for (int i = 0; i < MatchCount(); ++i) text += Match(i) + u"\r\n";
  return text;
}

}  // namespace qor

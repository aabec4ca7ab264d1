/*
 * Holds the add-in's main options and its documentation options with their profiles, loads and
 * saves them through published property tables, and tells observers which groups of options
 * changed. Changes made between BeginUpdate and EndUpdate collect as bits and go out once, when
 * the outermost bracket closes. The documentation options keep a bracket of their own and pass
 * their changes on to the main options as one group. A few options belong to the current module
 * cache, with the field here as the value used when no cache answers. Both option objects are made
 * on first request and live until FreeRavonOptions.
 */
#include "ide/settings/RavonOptions.h"

#include <algorithm>

#include "codemodel/cache/FileModuleCache.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A function-local static, so the list exists whenever it is first asked for, whatever the order
// of static initialization.
std::vector<String>& InstalledFonts() {
  static std::vector<String> names;
  return names;
}

// Null until first requested and again after FreeRavonOptions; the observer's destructor relies on
// that.
TRavonOptions* g_options = nullptr;
TQorDocumentationOptions* g_documentation = nullptr;

}  // namespace

// The option objects pick their font in their constructors, so names set after that do not change
// the font they already chose.
void SetInstalledFontNames(std::vector<String> names) { InstalledFonts() = std::move(names); }

// The order of preference decides, not the order of the installed list: with Arial and Tahoma
// installed the answer is Tahoma. The comparison ignores case and the candidate's own spelling is
// returned; the result is empty when none is installed.
String DefaultOptionsFontName() {
  for (const Char* candidate : {u"Verdana", u"Tahoma", u"Arial", u"MS Sans Serif"}) {
    for (const String& name : InstalledFonts()) {
      if (SameText(name, candidate)) return candidate;
    }
  }
  return String();
}

// ---- observer -------------------------------------------------------------------------

TRavonOptionsObserver::TRavonOptionsObserver(TComponent* owner) : TComponent(owner) {
  // Creating an observer also creates the main options when they do not exist yet.
  RavonOptions().AddObserver(this);
}

TRavonOptionsObserver::~TRavonOptionsObserver() {
  // Goes through the pointer, not RavonOptions(), so an observer that outlives the options does
  // not bring a new object into being.
  if (g_options) g_options->RemoveObserver(this);
}

// ---- main options -----------------------------------------------------------------------

TRavonOptions::TRavonOptions() : fontName_(DefaultOptionsFontName()) {
  // A file cache that already exists decides the starting value, so that the field agrees with it
  // from the beginning.
  if (auto* cache = dynamic_cast<TFileModuleCache*>(CurrentModuleCache())) {
    persistentModuleInfo_ = cache->PersistentModuleInfo();
  }
}

TRavonOptions::~TRavonOptions() = default;

const TClassInfo& TRavonOptions::PublishedClassInfo() const {
  using T = TRavonOptions;
  // Built on the first call and shared by all instances, so it may hold accessors but no state of
  // one object. Entries that name a Set method send a written value through the same masking and
  // change reporting as a call from code.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRavonOptions", u"RavonOptions")
          .Integer(u"AddMethodBookmark", &T::AddMethodBookmark, &T::AddMethodBookmark)
          .Default()
          .Set(u"AutoClearSearchBar", TypeInfoTSearchBarSources, &T::AutoClearSearchBar, &T::AutoClearSearchBar)
          .Boolean(u"AutoModuleSearch", &T::AutoModuleSearch, &T::AutoModuleSearch)
          .Boolean(u"AutoSyncExplorer", &T::AutoSyncExplorer, &T::SetAutoSyncExplorer)
          .Set(u"ClassesDisplayOptions", TypeInfoTContentsDisplayOptions, &T::ClassesDisplayOptions,
               &T::SetClassesDisplayOptions)
          .Integer(u"ContainerColor", TypeInfoTColor, &T::ContainerColor, &T::SetContainerColor)
          .Enum(u"ContentsDisplayMode", TypeInfoTContentsDisplayMode, &T::ContentsDisplayMode,
                &T::SetContentsDisplayMode)
          .Boolean(u"DefaultFont", &T::DefaultFont, &T::SetDefaultFont)
          .Set(u"DesignerRestrictions", TypeInfoTDesignerRestrictions, &T::DesignerRestrictions,
               &T::SetDesignerRestrictions)
          .Default()
          .Set(u"DetailsDisplayOptions", TypeInfoTDetailsDisplayOptions, &T::DetailsDisplayOptions,
               &T::SetDetailsDisplayOptions)
          .Enum(u"DetailsSortMode", TypeInfoTMemberOrder, &T::DetailsSortMode, &T::SetDetailsSortMode)
          .Integer(u"EntityTrackInterval", &T::EntityTrackInterval, &T::SetEntityTrackInterval)
          .Boolean(u"EscapeFocussesEditor", &T::EscapeFocussesEditor, &T::EscapeFocussesEditor)
          .Boolean(u"ExclusiveAccessFilter", &T::ExclusiveAccessFilter, &T::SetExclusiveAccessFilter)
          .Integer(u"ExtractMethodBookmark", &T::ExtractMethodBookmark, &T::ExtractMethodBookmark)
          .Integer(u"FavoriteColor", TypeInfoTColor, &T::FavoriteColor, &T::SetFavoriteColor)
          .Boolean(u"FavoritesToTop", &T::FavoritesToTop, &T::SetFavoritesToTop)
          .Str(u"FontName", &T::FontName, &T::SetFontName)
          .Integer(u"FontSize", &T::FontSize, &T::SetFontSize)
          .Integer(u"GeneralSyncDelay", &T::GeneralSyncDelay, &T::SetGeneralSyncDelay)
          .Set(u"HiddenToolbars", TypeInfoTQorToolbars, &T::HiddenToolbars, &T::SetHiddenToolbars)
          .Integer(u"Layout", &T::Layout, &T::SetLayout)
          .Boolean(u"LoadEditorFiles", &T::LoadEditorFiles, &T::SetLoadEditorFiles)
          .Boolean(u"LoadProjectFiles", &T::LoadProjectFiles, &T::SetLoadProjectFiles)
          .Set(u"MemberSortOptions", TypeInfoTDetailsSortOptions, &T::MemberSortOptions, &T::SetMemberSortOptions)
          .Integer(u"ModifiedSyncDelay", &T::ModifiedSyncDelay, &T::SetModifiedSyncDelay)
          .Set(u"ModuleSubItems", TypeInfoTCodeItems, &T::ModuleSubItems, &T::SetModuleSubItems)
          .Integer(u"OriginalPositionBookmark", &T::OriginalPositionBookmark, &T::OriginalPositionBookmark)
          .Boolean(u"PersistentModuleInfo", &T::PersistentModuleInfo, &T::SetPersistentModuleInfo)
          .Integer(u"ProjectOpenDelay", &T::ProjectOpenDelay, &T::SetProjectOpenDelay)
          .Integer(u"RearrangeColor", TypeInfoTColor, &T::RearrangeColor, &T::SetRearrangeColor)
          .Integer(u"RearrangeImplColor", TypeInfoTColor, &T::RearrangeImplColor, &T::SetRearrangeImplColor)
          .Integer(u"ResultPositionBookmark", &T::ResultPositionBookmark, &T::ResultPositionBookmark)
          .Boolean(u"ScrollToDoc", &T::ScrollToDoc, &T::ScrollToDoc)
          .Default()
          .Boolean(u"SelectDefaultClass", &T::SelectDefaultClass, &T::SelectDefaultClass)
          .Integer(u"SelectedFavoriteColor", TypeInfoTColor, &T::SelectedFavoriteColor, &T::SetSelectedFavoriteColor)
          .Boolean(u"ShowNestingLevel", &T::ShowNestingLevel, &T::SetShowNestingLevel)
          .Boolean(u"SplitControls", &T::SplitControls, &T::SetSplitControls)
          .Boolean(u"SplitEventHandlers", &T::SplitEventHandlers, &T::SetSplitEventHandlers)
          .Boolean(u"SplitOnCreateHandler", &T::SplitOnCreateHandler, &T::SetSplitOnCreateHandler)
          .Integer(u"SurroundMRUSize", &T::SurroundMRUSize, &T::SetSurroundMRUSize)
          .Str(u"TBXThemeName", &T::TBXThemeName, &T::SetTBXThemeName)
          .Integer(u"UnfocusedSelectionColor", TypeInfoTColor, &T::UnfocusedSelectionColor,
                   &T::SetUnfocusedSelectionColor)
          .Boolean(u"UsePackageInfo", &T::UsePackageInfo, &T::SetUsePackageInfo)
          .Boolean(u"UseVSImages", &T::UseVSImages, &T::SetUseVSImages)
          .Set(u"WrappedToolbars", TypeInfoTQorToolbars, &T::WrappedToolbars, &T::SetWrappedToolbars)
          .Build();
  return info;
}

// Only the outermost call clears the collected groups; a nested one must leave those gathered so
// far. Each call needs its EndUpdate, or observers are no longer told.
void TRavonOptions::BeginUpdate() {
  if (updateCount_++ == 0) pending_ = 0;
}

// A call without a matching BeginUpdate is ignored, and a nested one only lowers the count.
void TRavonOptions::EndUpdate() {
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  // Taken and cleared before anyone is told, because an observer may change an option in its
  // handler; that change then starts a round of its own.
  const TRavonChanges changes = pending_;
  pending_ = 0;
  if (changes == 0) return;
  // A copy: an observer may go while being told.
  const std::vector<TRavonOptionsObserver*> observers = observers_;
  for (TRavonOptionsObserver* observer : observers) {
    // The copied list may still hold an observer destroyed by an earlier handler, so the pointer
    // is looked up in the live list before it is followed. An observer added during the round is
    // not told in it.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    if (observer->Enabled && observer->OnChange) observer->OnChange(observer, changes);
  }
}

// The group is a bit number from 0 to 15, not a mask: group 3 sets the value 8. Other numbers are
// ignored.
void TRavonOptions::Changed(int group) {
  if (group < 0 || group > 15) return;
  // The bracket makes a lone change go out at once, while inside an outer bracket it only adds its
  // bit.
  BeginUpdate();
  pending_ |= static_cast<TRavonChanges>(1u << group);
  EndUpdate();
}

// Null and repeated registrations are dropped, so an observer is told once per round.
void TRavonOptions::AddObserver(TRavonOptionsObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void TRavonOptions::RemoveObserver(TRavonOptionsObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// The bracket around the whole load gives observers one notice with all changed groups instead of
// one per property.
void TRavonOptions::LoadFromRegistry(TRegistry& key, const TUnreadableValueEvent& onUnreadable) {
  BeginUpdate();
  try {
    LoadPublishedPropsFromRegistry(this, key, onUnreadable);
  } catch (...) {
    // The bracket must close on failure too: otherwise the count would stay raised and hold back
    // later notices. Values read before the failure are kept and reported.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TRavonOptions::SaveToRegistry(TRegistry& key) { SavePublishedPropsToRegistry(this, key); }

// The toolbar is a bit index from 0 to 4, others being ignored. With toolbar 0 hidden (1), hiding
// toolbar 2 adds 4 and hands 5 to the setter.
void TRavonOptions::HideToolbar(int toolbar) {
  if (toolbar >= 0 && toolbar < 5) SetHiddenToolbars(hiddenToolbars_ | (TOptionSet{1} << toolbar));
}

void TRavonOptions::ShowToolbar(int toolbar) {
  if (toolbar >= 0 && toolbar < 5) SetHiddenToolbars(hiddenToolbars_ & ~(TOptionSet{1} << toolbar));
}

// Answers 1 for a wrapped toolbar and 2 for one that is not, or whose index is out of range.
int TRavonOptions::GetToolbarWrapMode(int toolbar) const {
  return toolbar >= 0 && toolbar < 5 && ((wrappedToolbars_ >> toolbar) & 1) ? 1 : 2;
}

// Mode 1 sets the toolbar's bit and every other mode clears it, so the values of
// GetToolbarWrapMode can be passed back unchanged.
void TRavonOptions::SetToolbarWrapped(int toolbar, int mode) {
  if (toolbar < 0 || toolbar >= 5) return;
  const TOptionSet bit = TOptionSet{1} << toolbar;
  SetWrappedToolbars(mode == 1 ? wrappedToolbars_ | bit : wrappedToolbars_ & ~bit);
}

// Unknown bits are dropped and cdShowType is always added, so a caller or a stored value cannot
// switch it off.
void TRavonOptions::SetClassesDisplayOptions(TOptionSet v) {
  Update(classesDisplayOptions_, (v & kAllContentsDisplayOptions) | (TOptionSet{1} << cdShowType), mcClassesDisplay);
}

void TRavonOptions::SetDetailsDisplayOptions(TOptionSet v) {
  v &= kAllDetailsDisplayOptions;
  // The parameter switch is handed on before Update, so it is already in force when the change is
  // recorded.
  SetShowParamsInDisplayTexts((v >> ddShowParams) & 1);
  Update(detailsDisplayOptions_, v, mcColors);
}

void TRavonOptions::SetMemberSortOptions(TOptionSet v) {
  v &= kAllDetailsSortOptions;
  // Grouping by access and putting access last exclude each other; when both are given, grouping
  // wins.
  if ((v >> dsoGroupAccess) & 1) v &= ~(TOptionSet{1} << dsoAccessLast);
  Update(memberSortOptions_, v, mcMemberList);
}

// The cache's value comes first and is copied into the field, which then serves as the last known
// value. Without a cache, or when the property is missing or empty, the field is returned as it
// is.
bool TRavonOptions::ForwardedBool(StringView name, bool& field) const {
  String text;
  if (TModuleCache* cache = CurrentModuleCache(); cache && GetPublishedProp(cache, name, text) && !text.empty()) {
    try {
      field = StrToBoolean(text);
    } catch (const Exception&) {
      // The field keeps its value.
    }
  }
  return field;
}

// The value crosses to the cache as text, which ForwardedBool turns back. The field is set even
// without a cache, so the choice is kept.
void TRavonOptions::ForwardBool(StringView name, bool& field, bool value) {
  if (TModuleCache* cache = CurrentModuleCache()) SetPublishedProp(cache, name, value ? u"True" : u"False");
  field = value;
}

// Only a file cache has this setting; with another kind of cache, or none, the field answers.
bool TRavonOptions::PersistentModuleInfo() const {
  if (auto* cache = dynamic_cast<TFileModuleCache*>(CurrentModuleCache())) return cache->PersistentModuleInfo();
  return persistentModuleInfo_;
}

// Both places are written, so the value still holds when the file cache is gone.
void TRavonOptions::SetPersistentModuleInfo(bool v) {
  if (auto* cache = dynamic_cast<TFileModuleCache*>(CurrentModuleCache())) cache->SetPersistentModuleInfo(v);
  persistentModuleInfo_ = v;
}

int TRavonOptions::ProjectOpenDelay() const {
  String text;
  if (TModuleCache* cache = CurrentModuleCache();
      cache && GetPublishedProp(cache, u"ProjectOpenDelay", text) && !text.empty()) {
    // Text that is not a number leaves the last known delay: after 250, an unreadable value still
    // gives 250.
    projectOpenDelay_ = StrToIntDef(text, projectOpenDelay_);
  }
  return projectOpenDelay_;
}

// Written to the cache and to the field, which ProjectOpenDelay falls back on.
void TRavonOptions::SetProjectOpenDelay(int v) {
  if (TModuleCache* cache = CurrentModuleCache()) SetPublishedProp(cache, u"ProjectOpenDelay", IntToStr(v));
  projectOpenDelay_ = v;
}

// ---- documentation ----------------------------------------------------------------------

TQorDocProfile::TQorDocProfile(TQorDocumentationOptions* owner, int language)
    : owner_(owner), oneLinerMode_(language == 2 ? olmDisabled : olmBeforeDoc) {}

const TClassInfo& TQorDocProfile::PublishedClassInfo() const {
  using T = TQorDocProfile;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TQorDocProfile", u"RavonOptions")
          .Boolean(u"CompactDocumentation", &T::CompactDocumentation, &T::CompactDocumentation)
          .Boolean(u"CompactOneLiner", &T::CompactOneLiner, &T::CompactOneLiner)
          .Str(u"DocSignature", &T::DocSignature, &T::SetDocSignature)
          .Enum(u"OneLinerMode", TypeInfoTOneLinerMode, &T::OneLinerMode, &T::SetOneLinerMode)
          .Str(u"OneLinerSignature", &T::OneLinerSignature, &T::SetOneLinerSignature)
          .Boolean(u"PickupAnyComment", &T::PickupAnyComment, &T::PickupAnyComment)
          .Build();
  return info;
}

// Surrounding blanks are cut, and a blank signature becomes the default, so the stored one is
// never empty after a call.
void TQorDocProfile::SetDocSignature(const String& v) {
  docSignature_ = Trim(v);
  if (docSignature_.empty()) docSignature_ = u"///";
}

// The same rule as for DocSignature, with a default of its own.
void TQorDocProfile::SetOneLinerSignature(const String& v) {
  oneLinerSignature_ = Trim(v);
  if (oneLinerSignature_.empty()) oneLinerSignature_ = u"//1";
}

void TQorDocProfile::SetOneLinerMode(TOneLinerMode v) {
  // Setting the same mode again must not cause a notice. A real change goes to the owner, if there
  // is one, which decides whether to pass it on now or hold it.
  if (oneLinerMode_ == v) return;
  oneLinerMode_ = v;
  if (owner_) owner_->Changed();
}

TQorDocumentationOptions::TQorDocumentationOptions() : fontName_(DefaultOptionsFontName()) {
  // The index doubles as the language number, so profile 2 starts with one-liners disabled and
  // profiles 0 and 1 with olmBeforeDoc.
  for (int i = 0; i < 3; ++i) profiles_[i] = std::make_unique<TQorDocProfile>(this, i);
}

TQorDocumentationOptions::~TQorDocumentationOptions() = default;

const TClassInfo& TQorDocumentationOptions::PublishedClassInfo() const {
  using T = TQorDocumentationOptions;
  static const TClassInfo info = TClassInfoBuilder<T>(u"TQorDocumentationOptions", u"RavonOptions")
                                     .Boolean(u"ApplyWrapped", &T::ApplyWrapped, &T::SetApplyWrapped)
                                     .Boolean(u"DefaultFont", &T::DefaultFont, &T::SetDefaultFont)
                                     .Integer(u"DocPaneColor", TypeInfoTColor, &T::DocPaneColor, &T::SetDocPaneColor)
                                     .Enum(u"DocPaneOneLinerMode", TypeInfoTDocPaneOneLinerMode,
                                           &T::DocPaneOneLinerMode, &T::SetDocPaneOneLinerMode)
                                     .Integer(u"FontCharSet", &T::FontCharSet, &T::SetFontCharSet)
                                     .Str(u"FontName", &T::FontName, &T::SetFontName)
                                     .Integer(u"FontSize", &T::FontSize, &T::SetFontSize)
                                     .Boolean(u"ShowDocPane", &T::ShowDocPane, &T::SetShowDocPane)
                                     .Boolean(u"Unwrap", &T::Unwrap, &T::SetUnwrap)
                                     .Boolean(u"WordWrap", &T::WordWrap, &T::SetWordWrap)
                                     .Integer(u"WrapWidth", &T::WrapWidth, &T::SetWrapWidth)
                                     .Build();
  return info;
}

// A language outside 0 to 2 gets profile 0, so a profile is returned for any number. It stays
// owned by these options.
TQorDocProfile& TQorDocumentationOptions::GetProfile(int language) const {
  return *profiles_[language >= 0 && language < 3 ? language : 0];
}

// Does not touch the pending flag; EndUpdate clears it when it passes the change on.
void TQorDocumentationOptions::BeginUpdate() { ++updateCount_; }

void TQorDocumentationOptions::EndUpdate() {
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  if (!pending_) return;
  // Cleared before the call, so a change made by an observer while being told is counted anew.
  pending_ = false;
  RavonOptions().Changed(mcDocumentation);
}

// Inside a bracket many changes shrink to one flag; outside, the change goes straight to the main
// options, which may be holding changes back in a bracket of their own.
void TQorDocumentationOptions::Changed() {
  if (updateCount_ > 0) {
    pending_ = true;
  } else {
    RavonOptions().Changed(mcDocumentation);
  }
}

namespace {

// Indexed by language number. Entry 0 has no name because the loops below run from 1 to 2: profile
// 0 is neither loaded nor saved.
constexpr const Char* kProfileNames[] = {nullptr, u"Pascal", u"C#"};

}  // namespace

void TQorDocumentationOptions::LoadFromRegistry(TRegistry& key, const TUnreadableValueEvent& onUnreadable) {
  BeginUpdate();
  try {
    LoadPublishedPropsFromRegistry(this, key, onUnreadable);
    // The path must be taken while the key is open. The leading backslash makes it count from the
    // root key, so the profile keys are found whatever was open before.
    const String path = u"\\" + key.CurrentPath();
    key.CloseKey();
    for (int language = 1; language <= 2; ++language) {
      // A profile without a stored key keeps the values it has. The key is closed again after each
      // profile, so the caller gets it back closed.
      if (key.OpenKeyReadOnly(path + u"\\Profiles\\" + kProfileNames[language])) {
        LoadPublishedPropsFromRegistry(profiles_[language].get(), key, onUnreadable);
        key.CloseKey();
      }
    }
  } catch (...) {
    // As in the main options, a failed load must still close the bracket, or later changes would
    // only be held as pending.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TQorDocumentationOptions::SaveToRegistry(TRegistry& key) {
  SavePublishedPropsToRegistry(this, key);
  // Remembered before closing, as in the load; the caller's key is closed afterwards.
  const String path = u"\\" + key.CurrentPath();
  key.CloseKey();
  for (int language = 1; language <= 2; ++language) {
    // The second argument lets a profile key that does not exist yet be created.
    if (key.OpenKey(path + u"\\Profiles\\" + kProfileNames[language], true)) {
      SavePublishedPropsToRegistry(profiles_[language].get(), key);
      key.CloseKey();
    }
  }
}

// ---- singletons -------------------------------------------------------------------------

TRavonOptions& RavonOptions() {
  if (!g_options) g_options = new TRavonOptions;
  return *g_options;
}

// Null when the options do not exist, for callers that must not create them by asking.
TRavonOptions* CurrentRavonOptions() { return g_options; }

TQorDocumentationOptions& DocumentationOptions() {
  if (!g_documentation) g_documentation = new TQorDocumentationOptions;
  return *g_documentation;
}

// Hands out the owning pointer itself, so callers can fill or reset it; it is empty until then.
// The library's entry calls this before its finalization object is complete, so the pointer
// outlives that object.
std::unique_ptr<TIDEIntegrationOptions>& IDEIntegrationOptions() {
  static std::unique_ptr<TIDEIntegrationOptions> options;
  return options;
}

std::unique_ptr<TWin32MethodPropertyOptions>& Win32MethodPropertyOptions() {
  static std::unique_ptr<TWin32MethodPropertyOptions> options;
  return options;
}

// The documentation options go before the main ones because they report changes through
// RavonOptions(), which would create a new object if the main options were already gone. The
// pointers are set to null, so a second call has nothing to delete and a later request starts from
// defaults.
void FreeRavonOptions() {
  IDEIntegrationOptions().reset();
  Win32MethodPropertyOptions().reset();
  delete g_documentation;
  g_documentation = nullptr;
  delete g_options;
  g_options = nullptr;
}

}  // namespace qor

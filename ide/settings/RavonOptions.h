// The add-in's main options: the explorer's display, synchronisation delays,
// colours, fonts, toolbars and bookmarks (TRavonOptions), the documentation
// options with one comment profile per language (TQorDocumentationOptions),
// and the abstract holders of the IDE integration and event-handler naming
// options.
//
// Options are objects with published properties; the settings store writes
// and reads them by those properties. A setter that changes its value
// announces a numbered change group (TRavonChangeGroup); between BeginUpdate
// and EndUpdate the groups are collected and every enabled observer hears
// their union once, at the outermost EndUpdate. Clamped and masked values are
// compared after clamping, so setting a property to what it holds announces
// nothing.
//
// RavonOptions() and DocumentationOptions() create their singletons on first
// use; FreeRavonOptions frees both (the library's unload). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/MemberSorting.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/ui/base/Graphics.h"

namespace qor {

// The change groups: bit numbers of a 16-bit set.
enum TRavonChangeGroup : std::uint8_t {
  mcContentsDisplay = 0,
  mcClassesDisplay = 1,
  mcReserved2 = 2,
  mcToolbars = 3,
  mcDocumentation = 4,
  mcMemberList = 5,
  mcColors = 6,
  mcSplitSettings = 7,
  mcDesignerRestrictions = 8,
  mcRefreshGUI = 9,
  mcLayout = 10,
  mcFonts = 11,
  mcImages = 12,
  mcSynchronization = 13,
};
inline constexpr int kRavonChangeGroupCount = 14;
using TRavonChanges = std::uint16_t;
constexpr TRavonChanges ChangeBit(TRavonChangeGroup group) { return static_cast<TRavonChanges>(1u << group); }

enum TContentsDisplayMode : std::uint8_t { dmCode, dmSorted, dmHierarchy };
enum TContentsDisplayOption : std::uint8_t {
  cdShowModuleName,
  cdShowLocation,
  cdDefaultFont,
  cdShowType,
  cdQualifyNestedClasses
};
enum TDesignerRestriction : std::uint8_t {
  drDeleteMethod,
  drEditMethod,
  drSelectComponent,
  drDeleteComponent,
  drSelectClass
};
enum TDetailsDisplayOption : std::uint8_t {
  ddShowType,
  ddShowVisibility,
  ddShowInfo,
  ddShowProcVisibility,
  ddShowParams
};
// TDetailsSortOption and TMemberOrder are the code model's
// (codemodel/language/MemberSorting.h).
enum TQorToolbar : std::uint8_t { mtContentsTools, mtMemberTools, mtMemberFilters, mtEntityInsight, mtDocTools };
enum TSearchBarSource : std::uint8_t { sbsContents, sbsDetails, sbsEditor };

// Sets are masks: bit n stands for the member of ordinal n.
using TOptionSet = std::uint32_t;
template <class E>
constexpr TOptionSet SetOf(std::initializer_list<E> members) {
  TOptionSet bits = 0;
  for (E m : members) bits |= TOptionSet{1} << m;
  return bits;
}
// The members first .. last, both included, as a mask.
template <class E>
constexpr TOptionSet SetRange(E first, E last) {
  return TSmallSet<E, TOptionSet>::Range(first, last).ToBits();
}
// Every member of each set: what a setter keeps of the bits it is given.
inline constexpr TOptionSet kAllToolbars = SetRange(mtContentsTools, mtDocTools);
inline constexpr TOptionSet kAllContentsDisplayOptions = SetRange(cdShowModuleName, cdQualifyNestedClasses);
inline constexpr TOptionSet kAllDesignerRestrictions = SetRange(drDeleteMethod, drSelectClass);
inline constexpr TOptionSet kAllDetailsDisplayOptions = SetRange(ddShowType, ddShowParams);
inline constexpr TOptionSet kAllDetailsSortOptions = SetRange(dsoGroupAccess, dsoGroupDispatchMethods);
// Settings store the sets as their bits.
static_assert(kAllToolbars == 0x1F);
static_assert(kAllContentsDisplayOptions == 0x1F);
static_assert(kAllDesignerRestrictions == 0x1F);
static_assert(kAllDetailsDisplayOptions == 0x1F);
static_assert(kAllDetailsSortOptions == 0x1F);

inline constexpr StringView kContentsDisplayModeNames[] = {u"dmCode", u"dmSorted", u"dmHierarchy"};
inline constexpr TTypeInfo TypeInfoTContentsDisplayMode =
    EnumTypeInfo(u"TContentsDisplayMode", kContentsDisplayModeNames);
inline constexpr StringView kContentsDisplayOptionNames[] = {u"cdShowModuleName", u"cdShowLocation", u"cdDefaultFont",
                                                             u"cdShowType", u"cdQualifyNestedClasses"};
inline constexpr TTypeInfo TypeInfoTContentsDisplayOption =
    EnumTypeInfo(u"TContentsDisplayOption", kContentsDisplayOptionNames);
inline constexpr TTypeInfo TypeInfoTContentsDisplayOptions =
    SetTypeInfo(u"TContentsDisplayOptions", TypeInfoTContentsDisplayOption);
inline constexpr StringView kDesignerRestrictionNames[] = {u"drDeleteMethod", u"drEditMethod", u"drSelectComponent",
                                                           u"drDeleteComponent", u"drSelectClass"};
inline constexpr TTypeInfo TypeInfoTDesignerRestriction =
    EnumTypeInfo(u"TDesignerRestriction", kDesignerRestrictionNames);
inline constexpr TTypeInfo TypeInfoTDesignerRestrictions =
    SetTypeInfo(u"TDesignerRestrictions", TypeInfoTDesignerRestriction);
inline constexpr StringView kDetailsDisplayOptionNames[] = {u"ddShowType", u"ddShowVisibility", u"ddShowInfo",
                                                            u"ddShowProcVisibility", u"ddShowParams"};
inline constexpr TTypeInfo TypeInfoTDetailsDisplayOption =
    EnumTypeInfo(u"TDetailsDisplayOption", kDetailsDisplayOptionNames);
inline constexpr TTypeInfo TypeInfoTDetailsDisplayOptions =
    SetTypeInfo(u"TDetailsDisplayOptions", TypeInfoTDetailsDisplayOption);
inline constexpr StringView kQorToolbarNames[] = {u"mtContentsTools", u"mtMemberTools", u"mtMemberFilters",
                                                  u"mtEntityInsight", u"mtDocTools"};
inline constexpr TTypeInfo TypeInfoTQorToolbar = EnumTypeInfo(u"TQorToolbar", kQorToolbarNames);
inline constexpr TTypeInfo TypeInfoTQorToolbars = SetTypeInfo(u"TQorToolbars", TypeInfoTQorToolbar);
inline constexpr StringView kSearchBarSourceNames[] = {u"sbsContents", u"sbsDetails", u"sbsEditor"};
inline constexpr TTypeInfo TypeInfoTSearchBarSource = EnumTypeInfo(u"TSearchBarSource", kSearchBarSourceNames);
inline constexpr TTypeInfo TypeInfoTSearchBarSources = SetTypeInfo(u"TSearchBarSources", TypeInfoTSearchBarSource);

// RGB(r, g, b) = r + 256 g + 65536 b.
constexpr TColor RGB(int r, int g, int b) { return static_cast<TColor>(r + 256 * g + 65536 * b); }

// The first of "Verdana", "Tahoma", "Arial", "MS Sans Serif" among the
// installed fonts, '' when none is. The host has no font list of its own:
// the installed names are the process's list below (empty at start).
String DefaultOptionsFontName();
void SetInstalledFontNames(std::vector<String> names);

class TRavonOptions;

class TRavonOptionsObserver : public TComponent {
  QOR_PERSISTENT_CLASS(TRavonOptionsObserver)

 public:
  // Registers with the options singleton (creating it).
  explicit TRavonOptionsObserver(TComponent* owner = nullptr);
  // Unregisters when the singleton still exists.
  ~TRavonOptionsObserver() override;

  bool Enabled = true;
  std::function<void(TRavonOptionsObserver* sender, TRavonChanges changes)> OnChange;
};

class TRavonOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TRavonOptions)

 public:
  TRavonOptions();
  ~TRavonOptions() override;
  TRavonOptions(const TRavonOptions&) = delete;
  TRavonOptions& operator=(const TRavonOptions&) = delete;

  const TClassInfo& PublishedClassInfo() const override;

  // ---- updates and observers
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return updateCount_ > 0; }
  // Groups above 15 are ignored.
  void Changed(int group);
  void AddObserver(TRavonOptionsObserver* observer);
  void RemoveObserver(TRavonOptionsObserver* observer);

  // Every published property from the same-named string value of the open
  // key, batched (missing values keep the property). onUnreadable hears the
  // values the properties cannot take.
  void LoadFromRegistry(TRegistry& key, const TUnreadableValueEvent& onUnreadable = {});
  void SaveToRegistry(TRegistry& key);

  // ---- toolbars
  TOptionSet GetVisibleToolbars() const { return ~hiddenToolbars_ & kAllToolbars; }
  void HideToolbar(int toolbar);
  void ShowToolbar(int toolbar);
  bool GetEntityInsightHidden() const { return (hiddenToolbars_ >> mtEntityInsight) & 1; }
  // 1 when wrapped, else 2 (also for a value beyond the five toolbars).
  int GetToolbarWrapMode(int toolbar) const;
  void SetToolbarWrapped(int toolbar, int mode);
  bool GetQualifyNestedClasses() const { return (classesDisplayOptions_ >> cdQualifyNestedClasses) & 1; }

  // ---- properties (getters and setters of the published table)
  int AddMethodBookmark = 9;
  TOptionSet AutoClearSearchBar = SetOf({sbsContents, sbsEditor});
  bool AutoModuleSearch = true;
  bool EscapeFocussesEditor = true;
  int ExtractMethodBookmark = 8;
  int OriginalPositionBookmark = 7;
  int ResultPositionBookmark = 9;
  bool ScrollToDoc = true;
  bool SelectDefaultClass = false;

  bool AutoSyncExplorer() const { return autoSyncExplorer_; }
  void SetAutoSyncExplorer(bool v) { Update(autoSyncExplorer_, v, mcSynchronization); }
  TOptionSet ClassesDisplayOptions() const { return classesDisplayOptions_; }
  void SetClassesDisplayOptions(TOptionSet v);
  TColor ContainerColor() const { return containerColor_; }
  void SetContainerColor(TColor v) { Update(containerColor_, v, mcColors); }
  TContentsDisplayMode ContentsDisplayMode() const { return contentsDisplayMode_; }
  void SetContentsDisplayMode(TContentsDisplayMode v) { Update(contentsDisplayMode_, v, mcContentsDisplay); }
  bool DefaultFont() const { return defaultFont_; }
  void SetDefaultFont(bool v) { Update(defaultFont_, v, mcFonts); }
  TOptionSet DesignerRestrictions() const { return designerRestrictions_; }
  void SetDesignerRestrictions(TOptionSet v) {
    Update(designerRestrictions_, v & kAllDesignerRestrictions, mcDesignerRestrictions);
  }
  TOptionSet DetailsDisplayOptions() const { return detailsDisplayOptions_; }
  void SetDetailsDisplayOptions(TOptionSet v);
  TMemberOrder DetailsSortMode() const { return detailsSortMode_; }
  void SetDetailsSortMode(TMemberOrder v) { Update(detailsSortMode_, v, mcMemberList); }
  int EntityTrackInterval() const { return entityTrackInterval_; }
  void SetEntityTrackInterval(int v) { Update(entityTrackInterval_, Clamp(v, 10, 2000), mcSynchronization); }
  bool ExclusiveAccessFilter() const { return exclusiveAccessFilter_; }
  void SetExclusiveAccessFilter(bool v) { Update(exclusiveAccessFilter_, v, mcMemberList); }
  TColor FavoriteColor() const { return favoriteColor_; }
  void SetFavoriteColor(TColor v) { Update(favoriteColor_, v, mcColors); }
  bool FavoritesToTop() const { return favoritesToTop_; }
  void SetFavoritesToTop(bool v) { Update(favoritesToTop_, v, mcMemberList); }
  const String& FontName() const { return fontName_; }
  void SetFontName(const String& v) { Update(fontName_, v, mcFonts); }
  int FontSize() const { return fontSize_; }
  void SetFontSize(int v) { Update(fontSize_, v, mcFonts); }
  int GeneralSyncDelay() const { return generalSyncDelay_; }
  void SetGeneralSyncDelay(int v) { Update(generalSyncDelay_, Clamp(v, 10, 10000), mcSynchronization); }
  TOptionSet HiddenToolbars() const { return hiddenToolbars_; }
  void SetHiddenToolbars(TOptionSet v) { Update(hiddenToolbars_, v, mcToolbars); }
  int Layout() const { return layout_; }
  void SetLayout(int v) { Update(layout_, v, mcLayout); }
  bool LoadEditorFiles() const { return ForwardedBool(u"LoadEditorFiles", loadEditorFiles_); }
  void SetLoadEditorFiles(bool v) { ForwardBool(u"LoadEditorFiles", loadEditorFiles_, v); }
  bool LoadProjectFiles() const { return ForwardedBool(u"LoadProjectFiles", loadProjectFiles_); }
  void SetLoadProjectFiles(bool v) { ForwardBool(u"LoadProjectFiles", loadProjectFiles_, v); }
  TOptionSet MemberSortOptions() const { return memberSortOptions_; }
  void SetMemberSortOptions(TOptionSet v);
  int ModifiedSyncDelay() const { return modifiedSyncDelay_; }
  void SetModifiedSyncDelay(int v) { Update(modifiedSyncDelay_, Clamp(v, 10, 10000), mcSynchronization); }
  TOptionSet ModuleSubItems() const { return moduleSubItems_; }
  void SetModuleSubItems(TOptionSet v) {
    Update(moduleSubItems_, v & SetOf({ckModuleSection, ckUses}), mcContentsDisplay);
  }
  // The module cache's flag (this object's own while there is no file cache).
  bool PersistentModuleInfo() const;
  void SetPersistentModuleInfo(bool v);
  int ProjectOpenDelay() const;
  void SetProjectOpenDelay(int v);
  TColor RearrangeColor() const { return rearrangeColor_; }
  void SetRearrangeColor(TColor v) { Update(rearrangeColor_, v, mcColors); }
  TColor RearrangeImplColor() const { return rearrangeImplColor_; }
  void SetRearrangeImplColor(TColor v) { Update(rearrangeImplColor_, v, mcColors); }
  TColor SelectedFavoriteColor() const { return selectedFavoriteColor_; }
  void SetSelectedFavoriteColor(TColor v) { Update(selectedFavoriteColor_, v, mcColors); }
  bool ShowNestingLevel() const { return showNestingLevel_; }
  void SetShowNestingLevel(bool v) { Update(showNestingLevel_, v, mcMemberList); }
  bool SplitControls() const { return splitControls_; }
  void SetSplitControls(bool v) { Update(splitControls_, v, mcSplitSettings); }
  bool SplitEventHandlers() const { return splitEventHandlers_; }
  void SetSplitEventHandlers(bool v) { Update(splitEventHandlers_, v, mcSplitSettings); }
  bool SplitOnCreateHandler() const { return splitOnCreateHandler_; }
  void SetSplitOnCreateHandler(bool v) { Update(splitOnCreateHandler_, v, mcSplitSettings); }
  // Clamped to 0..9.
  int SurroundMRUSize() const { return surroundMRUSize_; }
  void SetSurroundMRUSize(int v) { surroundMRUSize_ = Clamp(v, 0, 9); }
  const String& TBXThemeName() const { return themeName_; }
  void SetTBXThemeName(const String& v) { themeName_ = v; }
  TColor UnfocusedSelectionColor() const { return unfocusedSelectionColor_; }
  void SetUnfocusedSelectionColor(TColor v) { Update(unfocusedSelectionColor_, v, mcColors); }
  bool UsePackageInfo() const { return ForwardedBool(u"UsePackageInfo", usePackageInfo_); }
  void SetUsePackageInfo(bool v) { ForwardBool(u"UsePackageInfo", usePackageInfo_, v); }
  bool UseVSImages() const { return useVSImages_; }
  void SetUseVSImages(bool v) { Update(useVSImages_, v, mcImages); }
  TOptionSet WrappedToolbars() const { return wrappedToolbars_; }
  void SetWrappedToolbars(TOptionSet v) { Update(wrappedToolbars_, v, mcToolbars); }

 private:
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
  template <class V>
  void Update(V& field, const V& value, TRavonChangeGroup group) {
    if (field == value) return;
    field = value;
    Changed(group);
  }
  bool ForwardedBool(StringView name, bool& field) const;
  void ForwardBool(StringView name, bool& field, bool value);

  bool autoSyncExplorer_ = true;
  TOptionSet classesDisplayOptions_ = SetOf({cdDefaultFont, cdShowType, cdQualifyNestedClasses});
  TColor containerColor_ = RGB(235, 235, 250);
  TContentsDisplayMode contentsDisplayMode_ = dmHierarchy;
  bool defaultFont_ = true;
  TOptionSet designerRestrictions_ = SetOf({drSelectComponent, drDeleteComponent, drSelectClass});
  TOptionSet detailsDisplayOptions_ = kAllDetailsDisplayOptions;
  TMemberOrder detailsSortMode_ = moVisibilityKind;
  int entityTrackInterval_ = 200;
  bool exclusiveAccessFilter_ = false;
  TColor favoriteColor_ = RGB(255, 255, 170);
  bool favoritesToTop_ = true;
  String fontName_;
  int fontSize_ = 10;
  int generalSyncDelay_ = 200;
  TOptionSet hiddenToolbars_ = SetOf({mtEntityInsight});
  int layout_ = 0;
  mutable bool loadEditorFiles_ = true;
  mutable bool loadProjectFiles_ = false;
  TOptionSet memberSortOptions_ = SetOf({dsoGroupAccess, dsoGroupCSFields, dsoGroupDispatchMethods});
  int modifiedSyncDelay_ = 2500;
  TOptionSet moduleSubItems_ = SetOf({ckModuleSection, ckUses});
  bool persistentModuleInfo_ = true;
  mutable int projectOpenDelay_ = 0;
  TColor rearrangeColor_ = clSkyBlue;
  TColor rearrangeImplColor_ = RGB(247, 247, 174);
  TColor selectedFavoriteColor_ = RGB(224, 224, 96);
  bool showNestingLevel_ = true;
  bool splitControls_ = true;
  bool splitEventHandlers_ = true;
  bool splitOnCreateHandler_ = true;
  int surroundMRUSize_ = 3;
  String themeName_ = u"Default";
  TColor unfocusedSelectionColor_ = clBtnFace;
  mutable bool usePackageInfo_ = true;
  bool useVSImages_ = true;
  TOptionSet wrappedToolbars_ = SetOf({mtContentsTools, mtMemberFilters, mtEntityInsight});

  int updateCount_ = 0;
  TRavonChanges pending_ = 0;
  std::vector<TRavonOptionsObserver*> observers_;
};

// ---- documentation options ----------------------------------------------------------

enum TDocPaneOneLinerMode : std::uint8_t { dolAuto, dolDisabled, dolEnabled };
enum TOneLinerMode : std::uint8_t { olmDisabled, olmBeforeDoc, olmAfterDoc };
inline constexpr StringView kDocPaneOneLinerModeNames[] = {u"dolAuto", u"dolDisabled", u"dolEnabled"};
inline constexpr TTypeInfo TypeInfoTDocPaneOneLinerMode =
    EnumTypeInfo(u"TDocPaneOneLinerMode", kDocPaneOneLinerModeNames);
inline constexpr StringView kOneLinerModeNames[] = {u"olmDisabled", u"olmBeforeDoc", u"olmAfterDoc"};
inline constexpr TTypeInfo TypeInfoTOneLinerMode = EnumTypeInfo(u"TOneLinerMode", kOneLinerModeNames);

class TQorDocumentationOptions;

class TQorDocProfile : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TQorDocProfile)

 public:
  TQorDocProfile(TQorDocumentationOptions* owner, int language);
  const TClassInfo& PublishedClassInfo() const override;

  bool CompactDocumentation = false;
  bool CompactOneLiner = false;
  bool PickupAnyComment = true;
  const String& DocSignature() const { return docSignature_; }
  void SetDocSignature(const String& v);  // trimmed; empty becomes "///"
  const String& OneLinerSignature() const { return oneLinerSignature_; }
  void SetOneLinerSignature(const String& v);  // trimmed; empty becomes "//1"
  TOneLinerMode OneLinerMode() const { return oneLinerMode_; }
  void SetOneLinerMode(TOneLinerMode v);  // announced through the owner

  bool GetCompact(bool oneLiner) const { return oneLiner ? CompactOneLiner : CompactDocumentation; }
  const String& GetSignature(bool oneLiner) const { return oneLiner ? oneLinerSignature_ : docSignature_; }
  bool GetOneLinerEnabled() const { return oneLinerMode_ != olmDisabled; }

 private:
  TQorDocumentationOptions* owner_;
  String docSignature_ = u"///";
  String oneLinerSignature_ = u"//1";
  TOneLinerMode oneLinerMode_;
};

class TQorDocumentationOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TQorDocumentationOptions)

 public:
  TQorDocumentationOptions();
  ~TQorDocumentationOptions() override;
  const TClassInfo& PublishedClassInfo() const override;

  // Language kinds 0 (undefined), 1 Pascal, 2 C#; others answer the first.
  TQorDocProfile& GetProfile(int language) const;
  void BeginUpdate();
  void EndUpdate();
  // Inside an update only marks the change; else announces mcDocumentation.
  void Changed();
  // The own properties from the open key, then the Pascal and C# profiles
  // from its subkeys "Profiles\Pascal" and "Profiles\C#" (when they exist).
  void LoadFromRegistry(TRegistry& key, const TUnreadableValueEvent& onUnreadable = {});
  // The same, creating the profile keys.
  void SaveToRegistry(TRegistry& key);

  bool ApplyWrapped() const { return applyWrapped_; }
  void SetApplyWrapped(bool v) { Update(applyWrapped_, v); }
  bool DefaultFont() const { return defaultFont_; }
  void SetDefaultFont(bool v) { Update(defaultFont_, v); }
  TColor DocPaneColor() const { return docPaneColor_; }
  void SetDocPaneColor(TColor v) { Update(docPaneColor_, v); }
  TDocPaneOneLinerMode DocPaneOneLinerMode() const { return docPaneOneLinerMode_; }
  void SetDocPaneOneLinerMode(TDocPaneOneLinerMode v) { Update(docPaneOneLinerMode_, v); }
  int FontCharSet() const { return fontCharSet_; }
  void SetFontCharSet(int v) { Update(fontCharSet_, v); }
  const String& FontName() const { return fontName_; }
  void SetFontName(const String& v) { Update(fontName_, v); }
  int FontSize() const { return fontSize_; }
  void SetFontSize(int v) { Update(fontSize_, v); }
  bool ShowDocPane() const { return showDocPane_; }
  void SetShowDocPane(bool v) { Update(showDocPane_, v); }
  bool Unwrap() const { return unwrap_; }
  void SetUnwrap(bool v) { Update(unwrap_, v); }
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v) { Update(wordWrap_, v); }
  // Clamped to 20..1024, not announced.
  int WrapWidth() const { return wrapWidth_; }
  void SetWrapWidth(int v) { wrapWidth_ = v < 20 ? 20 : v > 1024 ? 1024 : v; }

 private:
  template <class V>
  void Update(V& field, const V& value) {
    if (field == value) return;
    field = value;
    Changed();
  }

  std::unique_ptr<TQorDocProfile> profiles_[3];
  int updateCount_ = 0;
  bool pending_ = false;
  bool applyWrapped_ = true;
  bool defaultFont_ = true;
  TColor docPaneColor_ = clWindow;
  TDocPaneOneLinerMode docPaneOneLinerMode_ = dolAuto;
  int fontCharSet_ = 1;
  String fontName_;
  int fontSize_ = 10;
  bool showDocPane_ = true;
  bool unwrap_ = true;
  bool wordWrap_ = false;
  int wrapWidth_ = 80;
};

// ---- abstract holders -----------------------------------------------------------------

class TIDEIntegrationOptions : public TPersistent {
  QOR_PERSISTENT_CLASS(TIDEIntegrationOptions)

 public:
  virtual int GetUnElideMode() const { return 0; }
  virtual void SetUnElideMode(int /*mode*/) {}
};

class TWin32MethodPropertyOptions : public TPersistent {
  QOR_PERSISTENT_CLASS(TWin32MethodPropertyOptions)
};

TRavonOptions& RavonOptions();
// The singleton when it exists, else nullptr.
TRavonOptions* CurrentRavonOptions();
TQorDocumentationOptions& DocumentationOptions();
// Set by the main data module and by the event property editor; owned here.
std::unique_ptr<TIDEIntegrationOptions>& IDEIntegrationOptions();
std::unique_ptr<TWin32MethodPropertyOptions>& Win32MethodPropertyOptions();
// Frees the singletons and the two holders (at unload).
void FreeRavonOptions();

}  // namespace qor

// The IDE integration options of the main data module (saved and loaded
// with the main options under "\Options", ide/settings/SettingsStore.h):
//
//   MainMenuCaption      "Qo&r"; trimmed, blank gives the default back; the
//                        caption of the command submenu while it is a main
//                        menu item of its own (OnMainMenuCaptionChanged)
//   RegisterAsDeskTop    True; read by the expert at start
//   ScrollViewsToCenter  False; the process-wide centre flag of the editor
//                        views (TEditorInterface::CenterFlag), no storage
//                        of its own
//   UnElideMode          aueCursor (aueDisabled, aueModule, aueCursor);
//                        read by the top-module tracker's module link
//   UseMainMenu          True; the submenu is a main menu item of its own
//                        (OnUseMainMenuChanged moves it when it changes)
//
// The events are the back reference to the data module, which clears them
// before it goes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "ide/settings/RavonOptions.h"
#include "platform/rtl/classes/TypInfo.h"

namespace qor {

inline constexpr const Char* kDefaultMainMenuCaption = u"Qo&r";

enum TAutoUnElideMode : std::uint8_t { aueDisabled, aueModule, aueCursor };
inline constexpr StringView kAutoUnElideModeNames[] = {u"aueDisabled", u"aueModule", u"aueCursor"};
inline constexpr TTypeInfo TypeInfoTAutoUnElideMode = EnumTypeInfo(u"TAutoUnElideMode", kAutoUnElideModeNames);

class TDelphiIDEIntegrationOptions : public TIDEIntegrationOptions, public IPublished {
  QOR_PERSISTENT_CLASS(TDelphiIDEIntegrationOptions)

 public:
  TDelphiIDEIntegrationOptions() = default;
  const TClassInfo& PublishedClassInfo() const override;

  int GetUnElideMode() const override { return unElideMode_; }
  void SetUnElideMode(int mode) override;
  TAutoUnElideMode UnElideMode() const { return unElideMode_; }
  void SetUnElideModeValue(TAutoUnElideMode mode) { unElideMode_ = mode; }

  const String& MainMenuCaption() const { return mainMenuCaption_; }
  void SetMainMenuCaption(const String& value);
  bool RegisterAsDeskTop() const { return registerAsDeskTop_; }
  void SetRegisterAsDeskTop(bool value) { registerAsDeskTop_ = value; }
  bool ScrollViewsToCenter() const;
  void SetScrollViewsToCenter(bool value);
  bool UseMainMenu() const { return useMainMenu_; }
  void SetUseMainMenu(bool value);

  std::function<void()> OnMainMenuCaptionChanged;
  std::function<void(bool useMainMenu)> OnUseMainMenuChanged;

 private:
  String mainMenuCaption_ = kDefaultMainMenuCaption;
  bool registerAsDeskTop_ = true;
  TAutoUnElideMode unElideMode_ = aueCursor;
  bool useMainMenu_ = true;
};

}  // namespace qor

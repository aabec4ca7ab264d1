/*
 * Publishes the options by name and holds the setters that do more than store a value. The caption
 * and main menu setters store first and raise their event afterwards, so a handler reading the
 * option sees the new value.
 */
#include "ide/settings/IdeIntegrationOptions.h"

#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

const TClassInfo& TDelphiIDEIntegrationOptions::PublishedClassInfo() const {
  using T = TDelphiIDEIntegrationOptions;
  // Built at the first call and shared by all instances. Entries go through the setters, so a
  // value set by name passes the same trimming and change tests as a direct call.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TDelphiIDEIntegrationOptions", u"RavonDataModule")
          .Str(u"MainMenuCaption", &T::MainMenuCaption, &T::SetMainMenuCaption)
          .Boolean(u"RegisterAsDeskTop", &T::RegisterAsDeskTop, &T::SetRegisterAsDeskTop)
          .Boolean(u"ScrollViewsToCenter", &T::ScrollViewsToCenter, &T::SetScrollViewsToCenter)
          .Enum(u"UnElideMode", TypeInfoTAutoUnElideMode, &T::UnElideMode, &T::SetUnElideModeValue)
          .Boolean(u"UseMainMenu", &T::UseMainMenu, &T::SetUseMainMenu)
          .Build();
  return info;
}

void TDelphiIDEIntegrationOptions::SetUnElideMode(int mode) {
  // The range is tested before the cast: 0 to 2 are taken, while -1 or 3 leaves the present mode.
  if (mode >= aueDisabled && mode <= aueCursor) unElideMode_ = static_cast<TAutoUnElideMode>(mode);
}

void TDelphiIDEIntegrationOptions::SetMainMenuCaption(const String& value) {
  // Trimming and the default come before the comparison, so blanks set while the default caption
  // is in use raise no event.
  String caption = Trim(value);
  if (caption.empty()) caption = kDefaultMainMenuCaption;
  if (caption == mainMenuCaption_) return;
  mainMenuCaption_ = std::move(caption);
  if (OnMainMenuCaptionChanged) OnMainMenuCaptionChanged();
}

bool TDelphiIDEIntegrationOptions::ScrollViewsToCenter() const { return TEditorInterface::CenterFlag(); }

void TDelphiIDEIntegrationOptions::SetScrollViewsToCenter(bool value) { TEditorInterface::SetCenterFlag(value); }

void TDelphiIDEIntegrationOptions::SetUseMainMenu(bool value) {
  // Setting the present value again returns here, so the handler runs only for a real switch.
  if (value == useMainMenu_) return;
  useMainMenu_ = value;
  if (OnUseMainMenuChanged) OnUseMainMenuChanged(value);
}

}  // namespace qor

// The explorer's visibility filter: five actions, one per visibility the
// filter bar shows, and the set algebra between them and the visibility
// set the members list shows.
//
// Slots. Pascal shows default, private, protected, public and published;
// strict private and strict protected have no action and follow their
// partners (private, protected). C# shows default, private, internal,
// protected and public; protected internal follows protected or internal.
//
// GetFilter: the visibilities of the checked actions, plus every visibility
// the context does not allow (so it is never filtered out), without the
// hidden ones, completed by their partners, plus automated always.
// SetFilter checks each action by the completed set; SetAllowed shows the
// actions of the allowed visibilities; SetLanguage keeps the filter across
// the switch (by ordinal: the visibilities unchecked in both stay so).
//
// OnChange fires when a user's click executes an action, and once at the
// end of the outermost update when an action's check changed inside it;
// never while an update runs. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/ui/controls/ActnList.h"

namespace qor {

inline constexpr int kVisibilityFilterSlots = 5;
inline constexpr const Char* kShowVisibilityCaption = u"Show %s visibility";
inline constexpr const Char* kShowVisibilityHint =
    u"@Show %s visibility|Show %s visibility or Ctrl+Shift+Click to show all visibilities.\\N\\NPopup menu "
    u"contains all visibility filters\\NFilter bar can be customized to show all filters.";

// The visibilities that have no action in the language (Pascal strict
// private and strict protected, C# protected internal).
TVisibilities HiddenVisibilities(TSourceLanguageKind language);
// Pascal: CompleteVisibilityFilter; C#: protected or internal adds
// protected internal.
TVisibilities CompleteVisibilities(TVisibilities set, TSourceLanguageKind language);

class TVisibilityFilterController : public TComponent {
 public:
  explicit TVisibilityFilterController(TComponent* owner);

  // The action of slot 0..4 (owned); EListError outside.
  TAction* GetAction(int index) const;
  TVisibility SlotVisibility(int index) const;

  TVisibilities GetFilter() const;
  void SetFilter(TVisibilities set);
  TVisibilities GetAllowed() const { return allowed_; }
  void SetAllowed(TVisibilities set);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind language);

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  TNotifyEvent OnChange;

 private:
  void LoadSlots();
  void ActionExecuted();

  std::array<TAction*, kVisibilityFilterSlots> actions_{};
  bool enabled_ = true;
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
  int updateCount_ = 0;
  bool changed_ = false;
  std::array<TVisibility, kVisibilityFilterSlots> slots_{};
  TVisibilities allowed_;
};

}  // namespace qor

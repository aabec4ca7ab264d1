// The hint directives of Pascal declarations (deprecated with an optional
// message, platform, library, experimental) as the entity dialogs edit
// them: a button that keeps the chosen set and message and shows them in
// its hint, and the small modal picker it opens right below itself.
//
// The picker (TQoHintDirsForm) has one bold check box per directive and the
// message edit, enabled only while deprecated is checked (its text is kept
// and returned also when deprecated is unchecked). Given a button, its
// top-left corner is the button's bottom-left corner on the screen, clamped
// into the work area of the monitor nearest to that point; else it is
// centred on the screen. OK gives the new set and message; Cancel leaves
// both as they were.
//
// The button's hint is "Current: [...]" CR "Available: [...]": the set's
// keywords (deprecated followed by a blank and the message when there is
// one) and all four, separated by ", ".
//
// Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kHintDirsButtonCaption = u"Hint Directives...";
inline constexpr const Char* kHintDirsCaption = u"Hint Directives";
inline constexpr const Char* kHintDirsLabel = u"Compiler Hint directives";
inline constexpr const Char* kDeprecatedMessageHint = u"deprecated message";
inline constexpr const Char* kHintDirsHintFormat = u"Current: %s\rAvailable: %s";
inline constexpr const Char* kHintDirsButtonName = u"HintDirsBtn";
inline constexpr THintDirectives kAllHintDirectives{hdDeprecated, hdPlatform, hdLibrary, hdExperimental};

class TQoHintDirsForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQoHintDirsForm)

 public:
  explicit TQoHintDirsForm(TComponent* owner);

  TCheckBox* DeprecatedBox() const { return boxes_[0]; }
  TCheckBox* PlatformBox() const { return boxes_[1]; }
  TCheckBox* LibraryBox() const { return boxes_[2]; }
  TCheckBox* ExperimentalBox() const { return boxes_[3]; }
  TEdit* DeprecatedInfoEdit() const { return infoEdit_; }

  void SetDirectives(THintDirectives set, const String& message);
  THintDirectives Directives() const;

 private:
  TCheckBox* boxes_[4] = {};
  TEdit* infoEdit_ = nullptr;
};

// The picker's top-left for a button whose bottom-left is at point on the
// screen: clamped into the work area of the monitor nearest to point.
TPoint HintDirsFormPlace(TPoint point, int formWidth, int formHeight);

// True after OK, and then set and message hold the new values; button may
// be nullptr.
[[nodiscard]] bool ExecuteHintDirsDialog(THintDirectives& set, String& message, TControl* button);

// "Current: [...]" CR "Available: [...]".
String HintDirsHintText(THintDirectives set, const String& message);

class THintDirsButton : public TButton {
  QOR_PERSISTENT_CLASS(THintDirsButton)

 public:
  explicit THintDirsButton(TComponent* owner);

  THintDirectives Directives() const { return directives_; }
  void SetDirectives(THintDirectives set);
  const String& Message() const { return message_; }
  void SetMessage(const String& message);
  // Always false; writes are ignored.
  bool Flat() const { return false; }
  void SetFlat(bool /*value*/) {}
  bool Transparent() const { return false; }
  void SetTransparent(bool /*value*/) {}

  // The click event, then the picker; OK takes the new values.
  void Click() override;

 private:
  void UpdateHint();

  THintDirectives directives_;
  String message_;
};

}  // namespace qor

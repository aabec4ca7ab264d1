// The accelerator keys of a designed form: which controls carry one, which
// clash, which keys are free, and the caption a free key proposes.
//
// A control takes part when its caption holds an "&". Its key is the
// character after the marker by the menu hot-key rule ("&&" is a literal
// ampersand, GetHotKey of the widget layer), upper-cased; a caption whose
// "&"s make no accelerator ("a&", "R&&D") has the key kUndefinedAccelerator.
// Rows are sorted by key (stable: the walk's order within a key); a row is
// marked when its key is the key of the row before it (a clash: the first
// of a group stays unmarked) or is longer than one character.
//
// The free keys are A to Z, then 0 to 9, that are no row's key
// (kNoFreeAccelerators when none is left).
//
// A proposal for a caption: its marker taken out (only the single "&" of
// the accelerator: an "&&" stays as it is, a literal ampersand; a marker
// at the very end goes too); then the first letter or digit (A to Z, a to
// z, 0 to 9: the keys the free list offers), from the left, that starts a
// word (the first character, or one after a character of code 32 or below)
// and is free (no row's key, ignoring case), else the first free letter or
// digit anywhere, gets the marker. When no character is free the caption stays as it was.
// The Far East variant of the platform ("(&X)" appended after a lead
// character of a multi-unit character) is off: this platform has no such
// locale flag.
//
// The parent-control filter: class names (ignoring case) of the controls
// that the wizard's roots list beside the form itself, default "TTabSheet"
// and "TNoteBook", one process-wide TFormShortcutOptions, kept as the
// value "ParentControls" (the names joined by ";") under the key
// kAccelKeyWizardKey below the settings base key.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

inline constexpr const Char* kUndefinedAccelerator = u"undefined";
inline constexpr const Char* kNoFreeAccelerators = u"none";
inline constexpr const Char* kAccelKeyWizardKey = u"\\AccelKeyWizard";
inline constexpr const Char* kDefaultParentControls = u"TTabSheet;TNoteBook";

struct TAcceleratorRow {
  String Key;
  String Caption;
  String Name;
  String ClassName;
  TControl* Control = nullptr;
  bool Marked = false;
};

// "" for a caption without "&".
String AcceleratorKeyOf(StringView caption);
// The rows of root and every control below it, depth first, sorted and
// marked.
std::vector<TAcceleratorRow> CollectAcceleratorRows(TWinControl& root);
String FreeAcceleratorKeys(const std::vector<TAcceleratorRow>& rows);
// The caption without its accelerator marker; "&&" stays.
String RemoveAcceleratorMarker(StringView caption);
String ProposeAcceleratorCaption(StringView caption, const std::vector<TAcceleratorRow>& rows);

// ---- the parent-control filter

// The names of text split at "," and ";", trimmed, empty ones dropped; the
// default names when none is left.
std::vector<String> ParseParentControls(StringView text);

class TFormShortcutOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TFormShortcutOptions)

 public:
  TFormShortcutOptions();
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  // The names joined by ";".
  String ParentControls() const;
  void SetParentControls(const String& text) { names_ = ParseParentControls(text); }
  const std::vector<String>& ParentControlNames() const { return names_; }
  bool IsParentControl(StringView className) const;

 private:
  std::vector<String> names_;
};

TFormShortcutOptions& FormShortcutOptions();
void ResetFormShortcutOptions();

// The form itself, then every windowed control the form owns whose class is
// in the filter and that holds controls, in component order.
std::vector<TWinControl*> AcceleratorRoots(TWinControl& form);
// "Name: ClassName - Caption".
String AcceleratorRootText(const TControl& control);

}  // namespace qor

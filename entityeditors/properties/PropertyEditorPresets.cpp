// The presets of the Pascal property dialog (TPropertyEditorPresetTarget in
// PropertyEditor.h).
#include <optional>

#include "codemodel/language/Preferences.h"
#include "entityeditors/properties/PropertyEditor.h"
#include "foundation/controls/StdCtrlsEx.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The order must follow the TRWAccessEx values, because AccessOfWord casts the position to an
// access kind and StorePresetValues indexes the array with one.
constexpr const Char* kAccessWords[] = {u"none", u"field", u"method", u"custom"};

// Blanks around the word and its case are ignored, so " Method " matches at i = 2 and gives
// rwMethod. A blank or unknown text gives nullopt, which the caller treats as "leave the group
// alone", unlike the word "none", which selects rwNone.
std::optional<TRWAccessEx> AccessOfWord(const String& text) {
  for (int i = 0; i < 4; ++i)
    if (SameText(Trim(text), kAccessWords[i])) return static_cast<TRWAccessEx>(i);
  return std::nullopt;
}

// The visibility of a preset's text; a blank text is the default
// visibility.
std::optional<TVisibility> VisibilityOfWord(const String& text) {
  if (Trim(text).empty()) return scDefault;
  for (int v = 0; v < 8; ++v) {
    const auto visibility = static_cast<TVisibility>(v);
    // Compares with the text VisibilityKeyword produces, the same function StorePresetValues
    // writes with, so both directions share one spelling.
    if (SameText(VisibilityKeyword(visibility), Trim(text))) return visibility;
  }
  return std::nullopt;
}

// The binding combo's index of a preset's binding word; the first binding
// whose word matches, so "virtual" is Virtual (never Abstract).
std::optional<int> BindingIndexOfWord(const String& text) {
  const String word = Trim(text);
  // The numbers returned here are positions in kBindingNames; reordering that list means changing
  // them too.
  if (SameText(word, u"static") || SameText(word, u"dynamic") || SameText(word, u"message")) return 0;
  if (SameText(word, u"virtual")) return 1;
  if (SameText(word, u"override")) return 3;
  return std::nullopt;
}

// Not a full inverse of BindingIndexOfWord: an Abstract binding (index 2) is written as "virtual"
// and comes back as index 1.
String BindingWord(TBindingKind binding) {
  switch (binding) {
    case bkVirtual:
    case bkAbstract: return u"virtual";
    case bkOverride: return u"override";
    default: return u"static";
  }
}

std::optional<bool> BoolOf(const String& text) {
  try {
    return StrToBoolean(Trim(text));
  } catch (const EConvertError&) {
    // A conversion failure becomes nullopt so that one malformed flag skips its own setting and
    // the rest of the preset is still applied.
    return std::nullopt;
  }
}

}  // namespace

// The target keeps a reference to this form, so the form must outlive it.
void TQoPropertyEditorForm::ShowPresets() { ShowDialogPresets(std::make_shared<TPropertyEditorPresetTarget>(*this)); }

// The order of the steps matters, because each one decides which later controls are enabled: the
// type and array state come first, then the access kinds, the state field, and last the method
// controls.
void TQoPropertyEditorForm::ApplyPresetValues(const TDictionary& attributes) {
  const auto has = [&attributes](const Char* key) { return attributes.Contains(key); };
  const auto value = [&attributes](const Char* key) { return attributes.GetValue(key); };
  const TClassifierKind& k = Capabilities();
  const auto applyVisibility = [&k](const String& text, auto& control) {
    const std::optional<TVisibility> visibility = VisibilityOfWord(text);
    if (!visibility) return;
    // The default visibility bypasses the classifier's set.
    if (*visibility == scDefault || k.GetVisibilities().Contains(*visibility)) control.SetVisibility(*visibility);
  };
  if (has(u"name")) NameEdit()->SetText(value(u"name"));
  if (has(u"visibility") && k.HasVisibilitySections() && VisibilitySelector()->Enabled())
    applyVisibility(value(u"visibility"), *VisibilitySelector());
  if (has(u"typename")) TypeEdit()->SetText(value(u"typename"));
  if (has(u"isArray")) {
    if (const std::optional<bool> on = BoolOf(value(u"isArray"))) {
      // When the box already has the wanted value there is no change to trigger the click handler,
      // so the array rules are run directly; otherwise SetChecked triggers them.
      if (ArrayBox()->Checked() == *on) {
        ArrayChange();
      } else {
        ArrayBox()->SetChecked(*on);
      }
    }
  }
  // Tests the box after the step above, so a preset that turns the array off has its parameters
  // ignored, while one without "isArray" still applies them to a property that is already an
  // array.
  if (ArrayBox()->Checked()) {
    if (has(u"array-params")) ArrayEdit()->SetText(value(u"array-params"));
    if (has(u"default-array")) {
      if (const std::optional<bool> on = BoolOf(value(u"default-array"))) DefaultArrayBox()->SetChecked(*on);
    }
  }
  const auto applyAccess = [&](const Char* key, bool readGroup) {
    if (!has(key)) return;
    const std::optional<TRWAccessEx> access = AccessOfWord(value(key));
    if (!access || (readGroup ? ReadAccessGroup() : WriteAccessGroup())->Enabled() == false) return;
    // With "isArray" true and "read" set to "field", the array state is already in place here, so
    // the Field access is refused and the current access stays.
    if (*access == rwField && !FieldAccessAllowed(readGroup)) return;
    if (readGroup) {
      if (ReadAccess() == *access)
        ReadAccessChange();
      else
        SetReadAccess(*access);
    } else {
      if (WriteAccess() == *access)
        WriteAccessChange();
      else
        SetWriteAccess(*access);
    }
  };
  applyAccess(u"read", true);
  applyAccess(u"write", false);
  // Comes after both accesses because they decide whether the box is enabled: with read "method"
  // and write "field" it is disabled and the preset's "field" value is skipped.
  if (has(u"field") && StateFieldBox()->Enabled()) {
    if (const std::optional<bool> on = BoolOf(value(u"field"))) {
      if (StateFieldBox()->Checked() == *on)
        StateFieldChange();
      else
        StateFieldBox()->SetChecked(*on);
    }
  }
  // The visibility goes last because the binding click can change the visibility combo, which
  // would overwrite the preset's value.
  const auto applySide = [&](const Char* codeKey, const Char* bindingKey, const Char* visibilityKey,
                             TSnippetComboBox& snippets, TComboBox& binding, TVisibilityCombo& visibility) {
    if (has(codeKey) && snippets.Enabled()) {
      if (TCodeSnippetStores* stores = CodeSnippetStores())
        stores->StoreFor(static_cast<std::uint8_t>(TSourceLanguageKind::lanPascal))
            .SetSnippetComboText(snippets, Trim(value(codeKey)));
    }
    if (has(bindingKey) && binding.Enabled()) {
      if (const std::optional<int> index = BindingIndexOfWord(value(bindingKey))) {
        binding.SetItemIndex(*index);
        // The handler is told its side by comparing the combo's address with the read combo's.
        BindingClick(&binding == ReadBindingCombo());
      }
    }
    if (has(visibilityKey) && visibility.Enabled()) applyVisibility(value(visibilityKey), visibility);
  };
  applySide(u"read-code", u"read-binding", u"read-visibility", *GetterCombo(), *ReadBindingCombo(),
            *ReadVisibilityCombo());
  applySide(u"write-code", u"write-binding", u"write-visibility", *SetterCombo(), *WriteBindingCombo(),
            *WriteVisibilityCombo());
}

void TQoPropertyEditorForm::StorePresetValues(TDictionary& attributes) const {
  attributes.SetValue(u"visibility", VisibilityKeyword(VisibilitySelector()->GetVisibility()));
  attributes.SetValue(u"typename", TypeEdit()->Text());
  attributes.SetValue(u"read", kAccessWords[ReadAccess()]);
  attributes.SetValue(u"write", kAccessWords[WriteAccess()]);
  // Leaving the key out while the box is disabled means that applying the preset later does not
  // touch the box.
  if (StateFieldBox()->Enabled()) attributes.SetValue(u"field", StateFlag(StateFieldBox()->Checked()));
  attributes.SetValue(u"isArray", StateFlag(ArrayBox()->Checked()));
  if (ArrayBox()->Checked()) {
    attributes.SetValue(u"array-params", ArrayEdit()->Text());
    attributes.SetValue(u"default-array", StateFlag(DefaultArrayBox()->Checked()));
  }
  const TVisibility access = LanguagePreferences(TSourceLanguageKind::lanPascal).AccessVisibility();
  const auto storeSide = [&](const Char* codeKey, const Char* bindingKey, const Char* visibilityKey,
                             const TSnippetComboBox& snippets, const TComboBox& binding,
                             const TVisibilityCombo& visibility) {
    if (snippets.Enabled()) attributes.SetValue(codeKey, snippets.SnippetName());
    // An index above 0 excludes both Non Virtual (0) and an empty selection (-1).
    if (binding.Enabled() && binding.ItemIndex() > 0)
      attributes.SetValue(bindingKey, BindingWord(BindingOfIndex(binding.ItemIndex())));
    // A visibility equal to the preference is left out, so applying the preset keeps whatever the
    // combo shows then, even if the preference has changed since.
    if (visibility.Enabled() && visibility.GetVisibility() != access)
      attributes.SetValue(visibilityKey, VisibilityKeyword(visibility.GetVisibility()));
  };
  if (ReadAccess() == rwMethod)
    storeSide(u"read-code", u"read-binding", u"read-visibility", *GetterCombo(), *ReadBindingCombo(),
              *ReadVisibilityCombo());
  if (WriteAccess() == rwMethod)
    storeSide(u"write-code", u"write-binding", u"write-visibility", *SetterCombo(), *WriteBindingCombo(),
              *WriteVisibilityCombo());
}

}  // namespace qor

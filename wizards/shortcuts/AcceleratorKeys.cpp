/*
 * Walks a control tree, turns each caption holding an "&" into a row with its key, and sorts the
 * rows so that equal keys become neighbours and a clash shows by comparing with the row before.
 * The free keys and the proposed caption are both worked out from those rows, which are a snapshot
 * with raw control pointers: collect them again after a caption changes. The filter of class names
 * sits in one shared options object, which AcceleratorRoots reads to choose the trees worth
 * walking.
 */
#include "wizards/shortcuts/AcceleratorKeys.h"

#include <functional>

#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsAsciiLetterOrDigit(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

Char UpperAscii(Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - u'a' + u'A') : c; }

// The index of the accelerator marker, npos when the caption has none.
size_t MarkerIndex(StringView caption) {
  // Stopping one short of the end keeps caption[i + 1] readable and means a trailing "&" is never
  // a marker; an empty caption ends at once.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      // Steps over the second half of a pair, so in "&&&x" the pair at 0 is skipped and the marker
      // is found at 2.
      ++i;
      continue;
    }
    return i;
  }
  return StringView::npos;
}

bool KeyTaken(Char c, const std::vector<TAcceleratorRow>& rows) {
  const String key(1, UpperAscii(c));
  for (const TAcceleratorRow& row : rows) {
    // The probe is a single character, so rows with the key kUndefinedAccelerator never block a
    // letter.
    if (SameText(row.Key, key)) return true;
  }
  return false;
}

std::unique_ptr<TFormShortcutOptions>& OptionsSlot() {
  static std::unique_ptr<TFormShortcutOptions> options;
  return options;
}

}  // namespace

String AcceleratorKeyOf(StringView caption) {
  if (caption.find(u'&') == StringView::npos) return String();
  const size_t marker = MarkerIndex(caption);
  if (marker == StringView::npos) return kUndefinedAccelerator;
  // 0xD800 under this mask is the first half of a surrogate pair. Its key has two code units,
  // which is why such a row ends up marked.
  const Char c = caption[marker + 1];
  // A character of two code units keeps both.
  if ((c & 0xFC00) == 0xD800 && marker + 2 < caption.size()) return String(caption.substr(marker + 1, 2));
  return AnsiUpperCase(String(1, c));
}

std::vector<TAcceleratorRow> CollectAcceleratorRows(TWinControl& root) {
  std::vector<TAcceleratorRow> rows;
  // A std::function, because the lambda has to call itself by name.
  std::function<void(TControl&)> walk = [&](TControl& control) {
    const String key = AcceleratorKeyOf(control.Caption());
    if (!key.empty()) rows.push_back({key, control.Caption(), control.Name(), control.ClassName(), &control, false});
    if (auto* windowed = dynamic_cast<TWinControl*>(&control)) {
      for (int i = 0; i < windowed->ControlCount(); ++i) walk(*windowed->Controls(i));
    }
  };
  walk(root);
  SafeSort(rows, [](const TAcceleratorRow& a, const TAcceleratorRow& b) { return CompareStr(a.Key, b.Key); });
  for (size_t i = 0; i < rows.size(); ++i) {
    // Depends on the sort above: the keys A, A, B give false, true, false.
    rows[i].Marked = rows[i].Key.size() > 1 || (i > 0 && rows[i].Key == rows[i - 1].Key);
  }
  return rows;
}

String FreeAcceleratorKeys(const std::vector<TAcceleratorRow>& rows) {
  String free;
  for (Char c = u'A'; c <= u'Z'; ++c) {
    if (!KeyTaken(c, rows)) free += c;
  }
  for (Char c = u'0'; c <= u'9'; ++c) {
    if (!KeyTaken(c, rows)) free += c;
  }
  return free.empty() ? String(kNoFreeAccelerators) : free;
}

String RemoveAcceleratorMarker(StringView caption) {
  String text(caption);
  const size_t marker = MarkerIndex(text);
  if (marker != StringView::npos) {
    text.erase(marker, 1);
    return text;
  }
  // A marker at the very end makes no accelerator, and goes too (an "&&"
  // there is a literal ampersand and stays).
  size_t ampersands = 0;
  while (ampersands < text.size() && text[text.size() - 1 - ampersands] == u'&') ++ampersands;
  // Pairs count as literals, so only an odd run has a lone marker: "a&&&" becomes "a&&", while
  // "a&&" stays.
  if (ampersands % 2 == 1) text.pop_back();
  return text;
}

// With S taken, "&Save as" is stripped to "Save as" and gives "Save &as"; with A taken too, the
// second pass gives "Sa&ve as". The caption's own key counts as taken when its row is among the
// rows.
String ProposeAcceleratorCaption(StringView caption, const std::vector<TAcceleratorRow>& rows) {
  const String text = RemoveAcceleratorMarker(caption);
  size_t chosen = String::npos;
  for (size_t i = 0; i < text.size() && chosen == String::npos; ++i) {
    const bool wordStart = i == 0 || text[i - 1] <= u' ';
    if (wordStart && IsAsciiLetterOrDigit(text[i]) && !KeyTaken(text[i], rows)) chosen = i;
  }
  for (size_t i = 0; i < text.size() && chosen == String::npos; ++i) {
    if (IsAsciiLetterOrDigit(text[i]) && !KeyTaken(text[i], rows)) chosen = i;
  }
  // Returns the caption as passed in, marker included, not the stripped text.
  if (chosen == String::npos) return String(caption);
  String proposal = text;
  proposal.insert(chosen, 1, u'&');
  return proposal;
}

// ---- the parent-control filter

std::vector<String> ParseParentControls(StringView text) {
  std::vector<String> names;
  size_t start = 0;
  // The "<=" admits an empty last piece; start then becomes size + 1 and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of(u",;", start);
    if (end == StringView::npos) end = text.size();
    const String name = Trim(String(text.substr(start, end - start)));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  // Recurses once at most, since the default text does hold names.
  if (names.empty()) return ParseParentControls(kDefaultParentControls);
  return names;
}

TFormShortcutOptions::TFormShortcutOptions() : names_(ParseParentControls(kDefaultParentControls)) {}

const TClassInfo& TFormShortcutOptions::StaticClassInfo() {
  using T = TFormShortcutOptions;
  static const TClassInfo info = TClassInfoBuilder<T>(u"TFormShortcutOptions", u"ShCutWizFrm")
                                     .Str(u"ParentControls", &T::ParentControls, &T::SetParentControls)
                                     .Build();
  return info;
}

String TFormShortcutOptions::ParentControls() const {
  String text;
  for (const String& name : names_) {
    if (!text.empty()) text += u';';
    text += name;
  }
  return text;
}

bool TFormShortcutOptions::IsParentControl(StringView className) const {
  for (const String& name : names_) {
    if (SameText(name, className)) return true;
  }
  return false;
}

// Created with the default names on first use. The reference is good until
// ResetFormShortcutOptions, after which the next call builds a new object.
TFormShortcutOptions& FormShortcutOptions() {
  std::unique_ptr<TFormShortcutOptions>& slot = OptionsSlot();
  if (!slot) slot = std::make_unique<TFormShortcutOptions>();
  return *slot;
}

void ResetFormShortcutOptions() { OptionsSlot().reset(); }

std::vector<TWinControl*> AcceleratorRoots(TWinControl& form) {
  // The form comes first whatever the filter says, so the result is never empty; FillRoots of the
  // wizard window relies on that.
  std::vector<TWinControl*> roots = {&form};
  const TFormShortcutOptions& options = FormShortcutOptions();
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* control = dynamic_cast<TWinControl*>(form.Components(i));
    if (control != nullptr && control->ControlCount() > 0 && options.IsParentControl(control->ClassName())) {
      roots.push_back(control);
    }
  }
  return roots;
}

String AcceleratorRootText(const TControl& control) {
  return Format(u"%s: %s - %s", {control.Name(), control.ClassName(), control.Caption()});
}

}  // namespace qor

/*
 * Keeps a desktop file as ordered sections of name and text pairs, and moves a dockable form's
 * bounds and visibility into and out of it. Reads go through Find and writes through WriteString,
 * with numbers and flags stored as text. Docking sets the parent directly and tells the form
 * through its DoEndDock and DoUnDock hooks.
 */
#include "platform/ota/OtaDockForm.h"

#include "platform/rtl/system/SysUtils.h"

namespace qor {

// The pointer leads into the vectors of sections_, so a later write or SetText can leave it
// dangling. A same-named section without the value does not end the search.
const TDesktopFile::TValue* TDesktopFile::Find(const String& section, const String& name) const {
  for (const TSection& s : sections_) {
    if (!SameText(s.Name, section)) continue;
    for (const TValue& v : s.Values) {
      if (SameText(v.Name, name)) return &v;
    }
  }
  return nullptr;
}

bool TDesktopFile::ValueExists(const String& section, const String& name) const {
  return Find(section, name) != nullptr;
}

String TDesktopFile::ReadString(const String& section, const String& name, const String& defaultValue) const {
  const TValue* value = Find(section, name);
  return value ? value->Value : defaultValue;
}

int TDesktopFile::ReadInteger(const String& section, const String& name, int defaultValue) const {
  int result = 0;
  const TValue* value = Find(section, name);
  return value && TryStrToInt(value->Value, result) ? result : defaultValue;
}

bool TDesktopFile::ReadBool(const String& section, const String& name, bool defaultValue) const {
  return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TDesktopFile::WriteString(const String& section, const String& name, const String& value) {
  TSection* target = nullptr;
  // There is no break, so the last section of that name is taken; SetText relies on this to file a
  // value under the heading it has just read.
  for (TSection& s : sections_) {
    if (SameText(s.Name, section)) target = &s;
  }
  if (!target) target = &sections_.emplace_back(TSection{section, {}});
  // A known name keeps its place and its spelling; only the value changes.
  for (TValue& v : target->Values) {
    if (SameText(v.Name, name)) {
      v.Value = value;
      return;
    }
  }
  target->Values.push_back({name, value});
}

void TDesktopFile::WriteInteger(const String& section, const String& name, int value) {
  WriteString(section, name, IntToStr(value));
}

void TDesktopFile::WriteBool(const String& section, const String& name, bool value) {
  WriteString(section, name, value ? u"1" : u"0");
}

String TDesktopFile::Text() const {
  String text;
  for (const TSection& s : sections_) {
    text += u"[" + s.Name + u"]\n";
    for (const TValue& v : s.Values) text += v.Name + u"=" + v.Value + u"\n";
  }
  return text;
}

void TDesktopFile::SetText(const String& text) {
  sections_.clear();
  String section;
  bool inSection = false;
  std::size_t start = 0;
  // The last line needs no line break: end then becomes size(), start size() + 1, and the loop
  // stops.
  while (start <= text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == String::npos) end = text.size();
    String line = Trim(StringView(text).substr(start, end - start));
    start = end + 1;
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      section = line.substr(1, line.size() - 2);
      inSection = true;
      sections_.push_back(TSection{section, {}});
      continue;
    }
    const std::size_t eq = line.find(u'=');
    // Values before the first heading have no section and are dropped. The split is at the first
    // '=', so "a=b=c" stores "b=c" under "a".
    if (!inSection || eq == String::npos || eq == 0) continue;
    WriteString(section, line.substr(0, eq), line.substr(eq + 1));
  }
}

TTabSet::TTabSet(TComponent* owner) : TCustomControl(owner) {}

TDockableForm::TDockableForm(TComponent* owner) : TForm(owner) {}

void TDockableForm::ManualDock(TWinControl* site) {
  if (!site || site == dockSite_) return;
  // Set before DoEndDock, so the hook already sees the new HostDockSite. Moving straight from one
  // site to another does not call DoUnDock.
  dockSite_ = site;
  // The qualified call bypasses virtual dispatch, so an override of SetParent does not run.
  TControl::SetParent(site);
  DoEndDock();
}

void TDockableForm::ManualFloat() {
  if (!dockSite_) return;
  // Runs first, while HostDockSite still answers the site being left.
  DoUnDock();
  dockSite_ = nullptr;
  TControl::SetParent(nullptr);
}

void TDockableForm::LoadWindowState(const TDesktopFile& desktop) {
  const String& section = deskSection_;
  // The present bounds serve as defaults: a section with only Width=300 changes the width and
  // leaves the rest.
  SetBounds(desktop.ReadInteger(section, u"Left", Left()), desktop.ReadInteger(section, u"Top", Top()),
            desktop.ReadInteger(section, u"Width", Width()), desktop.ReadInteger(section, u"Height", Height()));
  if (desktop.ValueExists(section, u"Visible")) SetVisible(desktop.ReadBool(section, u"Visible", Visible()));
}

void TDockableForm::SaveWindowState(TDesktopFile& desktop, bool /*isProject*/) {
  const String& section = deskSection_;
  desktop.WriteInteger(section, u"Left", Left());
  desktop.WriteInteger(section, u"Top", Top());
  desktop.WriteInteger(section, u"Width", Width());
  desktop.WriteInteger(section, u"Height", Height());
  desktop.WriteBool(section, u"Visible", Visible());
}

void TDockableForm::ForceShow() {
  ++forceShown_;
  Show();
}

}  // namespace qor

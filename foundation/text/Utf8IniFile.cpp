/*
 * Parses ini text into an ordered list of sections and lines, answers lookups through hash indexes
 * built on demand, and turns the content back into text. SetStrings fills the preamble and the
 * sections, FindSection and FindValue resolve names to positions, and GetStrings produces the
 * lines that FileText joins for saving. The indexes hold positions in vectors, so code that
 * removes entries or changes how names compare has to mark the affected index stale. Const lookups
 * may rebuild them, so concurrent reads of one object need a lock outside. Changes stay in memory
 * until UpdateFile or UpdateFileIfChanged is called.
 */
#include "foundation/text/Utf8IniFile.h"

#include "foundation/text/StoreFiles.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

bool HasLineBreak(StringView s) { return s.find_first_of(u"\r\n") != StringView::npos; }

// Expects a key that is trimmed already, so key[0] is its first visible character. A value may
// hold '=', because reading splits at the first one; a key may not: "a=b" with value "c" would
// come back as key "a" with value "b=c".
void CheckEntry(StringView section, StringView key, StringView value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
    throw EIniFileException(u"Ini file entries cannot hold line breaks");
  }
  if (key.empty() || key.find(u'=') != StringView::npos || key[0] == u';' || key[0] == u'[') {
    throw EIniFileException(Format(u"'%s' is not a valid ini file key", {key}));
  }
}

}  // namespace

// ---- TMemIniFile -------------------------------------------------------------------

String TMemIniFile::Key(StringView name) const {
  String key = Trim(name);
  if (!caseSensitive_) {
    for (Char& c : key) c = FoldCase(c);
  }
  return key;
}

void TMemIniFile::Invalidate() {
  indexValid_ = false;
  for (Section& s : sections_) s.indexValid = false;
}

// Sections merged while names compared without case stay merged after a switch. The other way
// round, "A" and "a" remain two sections and lookups reach the first.
void TMemIniFile::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  // Both index levels hold names folded under the old setting, so the key index of each section
  // goes stale together with the section index.
  Invalidate();
}

int TMemIniFile::FindSection(StringView name) const {
  if (!indexValid_) {
    sectionIndex_.clear();
    // emplace does not overwrite, so the earliest of several sections with equal names is the one
    // found.
    for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(Key(sections_[i].name), i);
    indexValid_ = true;
  }
  auto it = sectionIndex_.find(Key(name));
  return it == sectionIndex_.end() ? -1 : static_cast<int>(it->second);
}

// The returned reference points into sections_ and holds until a section is added or erased.
TMemIniFile::Section& TMemIniFile::AddSection(StringView name) {
  int index = FindSection(name);
  if (index >= 0) return sections_[static_cast<size_t>(index)];
  Section section;
  section.name = Trim(name);
  sections_.push_back(std::move(section));
  // FindSection has just brought the index up to date, so one entry is added instead of rebuilding
  // it.
  sectionIndex_.emplace(Key(name), sections_.size() - 1);
  return sections_.back();
}

// Returns a position in section.lines, where comments count too, or -1. For the lines "; c",
// "a=1", "A=2" the key "a" gives 1 when case is ignored.
int TMemIniFile::FindValue(const Section& section, StringView ident) const {
  if (!section.indexValid) {
    section.keyIndex.clear();
    for (size_t i = 0; i < section.lines.size(); ++i) {
      if (section.lines[i].isValue) section.keyIndex.emplace(Key(section.lines[i].key), i);  // first one wins
    }
    section.indexValid = true;
  }
  auto it = section.keyIndex.find(Key(ident));
  return it == section.keyIndex.end() ? -1 : static_cast<int>(it->second);
}

void TMemIniFile::Clear() {
  preamble_.clear();
  sections_.clear();
  Invalidate();
}

void TMemIniFile::SetStrings(const TStrings& lines) {
  Clear();
  Section* current = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    String s = Trim(lines.Get(i));
    if (s.empty()) continue;
    if (s[0] != u';' && s.size() >= 2 && s.front() == u'[' && s.back() == u']') {
      // Adding a section may move the vector's elements, which would leave an older pointer
      // dangling; current is replaced by the same call. A header "[]" opens a section with an
      // empty name.
      current = &AddSection(StringView(s).substr(1, s.size() - 2));
      continue;
    }
    if (!current) {
      // Before the first section only comments are kept; other lines there
      // belong to no section and are dropped, as the platform drops them.
      if (s[0] == u';') preamble_.push_back(std::move(s));
      continue;
    }
    Line line;
    // "a = b = c" becomes key "a" and value "b = c".
    size_t eq = s.find(u'=');
    if (s[0] != u';' && eq != String::npos) {
      line.key = Trim(StringView(s).substr(0, eq));
      line.value = Trim(StringView(s).substr(eq + 1));
      // A line such as "=x" has an empty key, so it is stored whole below and written back
      // unchanged.
      line.isValue = !line.key.empty();
    }
    if (!line.isValue) {
      line.key.clear();
      line.value = std::move(s);
    }
    current->lines.push_back(std::move(line));
    current->indexValid = false;
  }
}

// Each BeginUpdate needs its EndUpdate, also when adding a line throws, hence the catch that
// rethrows.
void TMemIniFile::GetStrings(TStrings& lines) const {
  lines.BeginUpdate();
  try {
    lines.Clear();
    for (const String& s : preamble_) lines.Add(s);
    for (const Section& section : sections_) {
      lines.Add(u"[" + section.name + u"]");
      for (size_t i = 0; i < section.lines.size(); ++i) {
        const Line& line = section.lines[i];
        if (!line.isValue) {
          lines.Add(line.value);
        } else if (FindValue(section, line.key) == static_cast<int>(i)) {
          // A later duplicate of a key is never read here; it is left out, so
          // that readers taking the last duplicate read the same value.
          lines.Add(line.key + u"=" + line.value);
        }
      }
      // SetStrings drops blank lines, so these separators do not pile up over repeated loading and
      // saving.
      lines.Add(String());
    }
  } catch (...) {
    lines.EndUpdate();
    throw;
  }
  lines.EndUpdate();
}

// The default stands for a missing key only; a line "key=" yields its empty value.
String TMemIniFile::ReadString(StringView section, StringView ident, const String& defaultValue) const {
  int s = FindSection(section);
  if (s < 0) return defaultValue;
  const Section& sec = sections_[static_cast<size_t>(s)];
  int v = FindValue(sec, ident);
  return v < 0 ? defaultValue : sec.lines[static_cast<size_t>(v)].value;
}

void TMemIniFile::WriteString(StringView section, StringView ident, const String& value) {
  String key = Trim(ident);
  // Checked before AddSection, so a refused entry does not leave a new empty section behind.
  CheckEntry(section, key, value);
  Section& sec = AddSection(section);
  int v = FindValue(sec, key);
  if (v >= 0) {
    // The stored spelling of the key and the place of the line stay as they are.
    sec.lines[static_cast<size_t>(v)].value = value;
    return;
  }
  sec.lines.push_back(Line{key, value, true});
  sec.keyIndex.emplace(Key(key), sec.lines.size() - 1);
}

int TMemIniFile::ReadInteger(StringView section, StringView ident, int defaultValue) const {
  return StrToIntDef(ReadString(section, ident, String()), defaultValue);
}

void TMemIniFile::WriteInteger(StringView section, StringView ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

// A section with nothing but comments gives false here, although ReadSections lists it.
bool TMemIniFile::SectionExists(StringView section) const {
  int s = FindSection(section);
  if (s < 0) return false;
  for (const Line& line : sections_[static_cast<size_t>(s)].lines) {
    if (line.isValue) return true;
  }
  return false;
}

bool TMemIniFile::ValueExists(StringView section, StringView ident) const {
  int s = FindSection(section);
  return s >= 0 && FindValue(sections_[static_cast<size_t>(s)], ident) >= 0;
}

void TMemIniFile::ReadSection(StringView section, TStrings& keys) const {
  keys.BeginUpdate();
  try {
    keys.Clear();
    int s = FindSection(section);
    if (s >= 0) {
      const Section& sec = sections_[static_cast<size_t>(s)];
      for (size_t i = 0; i < sec.lines.size(); ++i) {
        const Line& line = sec.lines[i];
        if (line.isValue && FindValue(sec, line.key) == static_cast<int>(i)) keys.Add(line.key);
      }
    }
  } catch (...) {
    keys.EndUpdate();
    throw;
  }
  keys.EndUpdate();
}

void TMemIniFile::ReadSections(TStrings& sections) const {
  sections.BeginUpdate();
  try {
    sections.Clear();
    for (const Section& sec : sections_) sections.Add(sec.name);
  } catch (...) {
    sections.EndUpdate();
    throw;
  }
  sections.EndUpdate();
}

void TMemIniFile::ReadSectionValues(StringView section, TStrings& values) const {
  values.BeginUpdate();
  try {
    values.Clear();
    int s = FindSection(section);
    if (s >= 0) {
      const Section& sec = sections_[static_cast<size_t>(s)];
      for (size_t i = 0; i < sec.lines.size(); ++i) {
        const Line& line = sec.lines[i];
        if (line.isValue && FindValue(sec, line.key) == static_cast<int>(i)) values.Add(line.key + u"=" + line.value);
      }
    }
  } catch (...) {
    values.EndUpdate();
    throw;
  }
  values.EndUpdate();
}

void TMemIniFile::EraseSection(StringView section) {
  int s = FindSection(section);
  if (s < 0) return;
  sections_.erase(sections_.begin() + s);
  // Later sections move down by one position. Their own key indexes move with them and stay right,
  // as those count within the section's lines.
  indexValid_ = false;
}

void TMemIniFile::DeleteKey(StringView section, StringView ident) {
  int s = FindSection(section);
  if (s < 0) return;
  Section& sec = sections_[static_cast<size_t>(s)];
  String key = Key(ident);
  // Removing just the first match would bring a later duplicate to light as the new value.
  std::erase_if(sec.lines, [&](const Line& line) { return line.isValue && Key(line.key) == key; });
  sec.indexValid = false;
}

// ---- TUtf8IniFile ------------------------------------------------------------------

TUtf8IniFile::TUtf8IniFile(String fileName) : fileName_(std::move(fileName)) { Load(); }

void TUtf8IniFile::Load() {
  if (fileName_.empty() || !FileExists(fileName_)) {
    Clear();
    return;
  }
  int id = 0;
  String text;
  // When this throws, SetStrings has not run yet and the previous content is still in place.
  LoadTextFileEnc(fileName_, id, text);
  TStringList lines;
  lines.SetText(text);
  SetStrings(lines);
}

// Without reload the content in memory is kept and the next update writes it to the new name; with
// reload, unsaved changes are lost.
void TUtf8IniFile::Rename(String fileName, bool reload) {
  fileName_ = std::move(fileName);
  if (reload) Load();
}

String TUtf8IniFile::FileText() const {
  TStringList lines;
  GetStrings(lines);
  // An empty first line keeps the byte-order mark off the first section
  // header for readers that do not expect a mark.
  String text = u"\r\n";
  for (int i = 0; i < lines.Count(); ++i) {
    text += lines.Get(i);
    text += u"\r\n";
  }
  return text;
}

void TUtf8IniFile::UpdateFile() {
  if (fileName_.empty()) return;
  SaveTextFileUtf8(fileName_, FileText());
}

bool TUtf8IniFile::UpdateFileIfChanged() {
  if (fileName_.empty()) return false;
  // The mark is put in front here because FileText returns text without one.
  return WriteStoreFileIfChanged(fileName_, "\xEF\xBB\xBF" + ToUtf8(FileText()));
}

}  // namespace qor

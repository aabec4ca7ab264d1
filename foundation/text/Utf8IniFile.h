// Ini files held in memory, and the UTF-8 ini file of the settings stores.
//
// TMemIniFile keeps the content of an ini file as sections of lines. The
// rules, pinned down here and shared with Python's configparser as far as
// the files the system writes go:
//   - every line is trimmed (characters up to the blank) and blank lines are
//     dropped; a line "[name]" (after trimming) starts the section "name"
//     (its name trimmed again);
//   - a line starting with ';' is a comment: it is no value and is kept, in
//     its place, when the content is written again; so are the lines of a
//     section that have no '=' (or nothing before it). Before the first
//     section only comments are kept: other lines there belong to no
//     section and are dropped;
//   - "key = value" is split at the first '=', and key and value are
//     trimmed;
//   - section and key names compare ignoring case (Unicode case folding)
//     unless CaseSensitive is set; a section header that repeats an earlier
//     section continues that section, and of duplicate keys the first one
//     wins (ReadSection lists each key once); the later duplicates are left
//     out when the content is written;
//   - written content is the comments before the first section, then each
//     section's "[name]" line, its lines, and an empty line.
// In memory, a value keeps the blanks it was written with; they are trimmed
// when the content is read back from text. Names are trimmed when they are
// used. An entry that could not be read back as written is refused with
// EIniFileException: a line break in a section name, key or value, and a key
// that is empty or holds '=' or starts with ';' or '['.
//
// Python's configparser reads the same files when set up as
// RawConfigParser(delimiters=('=',), comment_prefixes=(';',),
// inline_comment_prefixes=None, strict=False, empty_lines_in_values=False,
// allow_no_value=True, interpolation=None, default_section=<a name no file
// uses>) with optionxform=str and the encoding "utf-8-sig", and when its
// options without value (our lines without '=') are not taken as values.
// Where it still differs: it compares names case-sensitively (so keys or
// sections that differ only in case are one here and two there), lets the
// last of duplicate keys win, reads indented lines as continuations of the
// value above, refuses lines before the first section that are no comment
// and lines with nothing before '=', keeps blanks inside the brackets of a
// section header, and reads a line starting with "[x]" as the section x.
// Everything written here avoids these: lines are written trimmed, later
// duplicates and stray lines before the first section are not written, and
// WriteString refuses keys that start with '[' (see below). A file loaded
// with such lines (a key "=x", a "[x]y" line, names that differ only in
// case) keeps them and so stays different for configparser.
//
// TUtf8IniFile loads its content from a file when created (byte-order mark
// detection; a file without a mark is ANSI) and writes it back with
// UpdateFile as UTF-8 with a mark and one empty first line, through a
// temporary file renamed over the target. With an empty file name it neither
// reads nor writes. A file in an encoding that cannot be read raises
// EUnsupportedTextEncoding; file errors pass on as the platform raises them.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(EIniFileException, Exception);

class TMemIniFile : public TObject {
 public:
  TMemIniFile() = default;
  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);

  // Replaces the content by the parsed lines / gives the content as lines.
  void SetStrings(const TStrings& lines);
  void GetStrings(TStrings& lines) const;
  void Clear();

  String ReadString(StringView section, StringView ident, const String& defaultValue) const;
  void WriteString(StringView section, StringView ident, const String& value);
  // A number as StrToInt reads it; defaultValue when missing or not a number.
  int ReadInteger(StringView section, StringView ident, int defaultValue) const;
  void WriteInteger(StringView section, StringView ident, int value);

  // The section holds at least one value.
  bool SectionExists(StringView section) const;
  bool ValueExists(StringView section, StringView ident) const;
  // Clear the list, then add each key of the section once, in order.
  void ReadSection(StringView section, TStrings& keys) const;
  // Clear the list, then add every section's name (also of empty ones).
  void ReadSections(TStrings& sections) const;
  // Clear the list, then add "key=value" for each key of the section.
  void ReadSectionValues(StringView section, TStrings& values) const;
  void EraseSection(StringView section);
  // Removes every value of the key in the section.
  void DeleteKey(StringView section, StringView ident);

  virtual void UpdateFile() {}

 private:
  struct Line {
    String key;    // empty for lines that are no value
    String value;  // the value, or the whole line when it is no value
    bool isValue = false;
  };
  struct Section {
    String name;
    std::vector<Line> lines;
    // Folded key -> index of its first value line; rebuilt when stale.
    mutable std::unordered_map<String, size_t> keyIndex;
    mutable bool indexValid = false;
  };

  String Key(StringView name) const;
  int FindSection(StringView name) const;
  Section& AddSection(StringView name);
  int FindValue(const Section& section, StringView ident) const;
  void Invalidate();

  bool caseSensitive_ = false;
  std::vector<String> preamble_;
  std::vector<Section> sections_;
  // Folded section name -> index in sections_.
  mutable std::unordered_map<String, size_t> sectionIndex_;
  mutable bool indexValid_ = false;
};

class TUtf8IniFile final : public TMemIniFile {
 public:
  explicit TUtf8IniFile(String fileName);
  ~TUtf8IniFile() override = default;

  const String& FileName() const { return fileName_; }
  // Takes another file name; with reload the content is read from it (or
  // emptied when it does not exist).
  void Rename(String fileName, bool reload);
  // Writes the content to FileName (nothing for an empty name).
  void UpdateFile() override;
  // The same, except that a file that holds these bytes already is not
  // written; true when it wrote.
  bool UpdateFileIfChanged();

 private:
  // The text UpdateFile writes.
  String FileText() const;
  void Load();
  String fileName_;
};

}  // namespace qor

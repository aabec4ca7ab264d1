// Free text, number, line-list and file routines shared by the whole library.
//
// What is here:
//   - the process-wide debug-log hook;
//   - small integer helpers;
//   - character and text tests;
//   - the boolean words of settings files ("True"/"False", "Yes", "Ja", ...);
//   - decoding of Pascal string literals ('It''s'#13#10, #$41);
//   - the escapes that store multi-line text on one line ("\N", "\\"),
//     and C-style escaping for C# string literals;
//   - identifier extraction around a position;
//   - leading white space of source lines: tab expansion and compression;
//   - routines over whole line lists (TStrings) and pointer lists (TList);
//   - path, folder and file helpers, the shell-execute error texts;
//   - stepping through zero-terminated UTF-8 text and converting byte columns
//     of UTF-8 lines to String columns.
//
// Positions are 1-based where a name or comment says "position" or "column"
// and 0-based where it says "index". None of these routines keeps state
// except the debug-log hook. Paths use '/'.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- debug-log hook ---------------------------------------------------------

using TDebugLogHook = std::function<void()>;

// Stores Hook in the one process-wide slot; an empty function stores the
// built-in do-nothing hook (the slot's value from start-up). Safe to call from
// any thread.
void SetDebugLogHook(TDebugLogHook hook);
// Calls the installed hook (outside the slot's lock, so a hook may replace
// itself).
void CallDebugLogHook();

// ---- numbers ------------------------------------------------------------------

// The largest of the values; INT_MIN for an empty list.
int MaxIntOf(std::span<const int> values);
inline int MaxIntOf(std::initializer_list<int> values) {
  return MaxIntOf(std::span<const int>(values.begin(), values.size()));
}
int MinInt(int a, int b);
// -1 when a < b, 1 when a > b, 0 when equal.
int CompareInt(int a, int b);

// ---- character and text tests ------------------------------------------------

// True when no character is above the blank (code 32); true for "".
bool IsBlankText(StringView s);
// s without every character up to the blank (code 32), wherever it stands.
String WithoutBlanks(StringView s);
// '0'..'9', '_' and every Unicode letter.
bool IsIdentChar(Char c);
// Prefix is not empty, Name is longer and begins with it (case-sensitive), and
// the character after the prefix is an upper-case letter: F + FName is true,
// F + Fname and F + F are false.
bool HasCasePrefix(StringView prefix, StringView name);
// 1-based position of the first c in s, 0 when absent.
int CharPosIn(Char c, StringView s);
// True when s holds a LF not preceded by CR or a CR not followed by LF.
bool HasNonCrLfLineBreak(StringView s);

// ---- booleans as text ---------------------------------------------------------

String BoolToText(bool b);  // "False" / "True"
// Ignoring case: "1", "True", "Yes", "Ja", "T", "-1" give true (tried first);
// "0", "False", "No", "Nee", "F" give false; anything else raises
// EConvertError "%s is not a valid Boolean value".
bool StrToBoolean(StringView s);

// ---- Pascal string literals -------------------------------------------------------

// Decodes a literal made of quoted parts ('It''s') and character codes (#13,
// #$0D; the code is kept in 16 bits, '#' without digits is character 0).
// Decoding stops at the first character that is neither (a blank, '+', the
// end). False when a quoted part is not closed before a line break or the
// end; Text then holds what was decoded so far. A text that begins with
// neither an apostrophe nor '#' is returned unchanged with true.
[[nodiscard]] bool TryPascalStrToStr(StringView literal, String& text);
// The same; raises Exception "Invalid string constant" when decoding fails.
String PascalStrToStr(StringView literal);

// ---- one-line escapes --------------------------------------------------------------

// CR LF, lone CR and lone LF each become "\N"; a backslash becomes "\\".
String EscapeLineBreaks(StringView s);
// The reverse: "\N" gives CR LF, "\L" is dropped, a backslash followed by any
// other character gives that character, a backslash at the very end stays,
// and every vertical tab (code 11) is dropped.
String UnescapeLineBreaks(StringView s);
// C-style escaping for C# literals: #0 "\0", tab "\t", LF and CR (and a CR LF
// pair) "\n"; '"', '\'' and '\\' get a backslash before them.
String CEscapeString(StringView s);

// ---- identifiers in text -------------------------------------------------------------

// Finds the identifier (a run of IsIdentChar characters) at or before the
// 1-based position pos (clamped to the text), else the first one after it.
// On success Word is the identifier, pos its first position and the result
// true; otherwise pos and word are untouched.
bool WordAtPos(StringView s, int& pos, String& word);
// Removes the leading run of 'a'..'z' (btnOK gives OK).
String StripLowerCasePrefix(StringView s);

// ---- leading white space of one line ---------------------------------------------
// The leading white space is the run of characters up to code 32 at the start
// of the line. A TabWidth below 1 counts as 1.

// firstIndex: 0-based index of the first character above the blank (the
// length when none); tabCount: the tabs before it.
void ScanLeadingWhiteSpace(StringView s, int& tabCount, int& firstIndex);
// When the leading white space holds a tab, rewrites it as blanks: a tab up to
// the next multiple of TabWidth (output columns from 0), any other white
// character as one blank. The rest of the line is copied unchanged.
String ExpandLeadingTabs(StringView s, int tabWidth);
// ExpandLeadingTabs, then the W leading blanks become W div TabWidth tabs and
// W mod TabWidth blanks.
String CompressLeadingSpaces(StringView s, int tabWidth);
// Leading blanks after ExpandLeadingTabs (the whole length for a blank line).
int IndentWidth(StringView s, int tabWidth);
// CompressLeadingSpaces when useTabs, else ExpandLeadingTabs.
String ConvertLeadingWhiteSpace(StringView s, int tabWidth, bool useTabs);

// ---- line lists -----------------------------------------------------------------------
// Lines are 0-based indexes; ranges are limited to the list. Every routine that
// changes a list does so inside one BeginUpdate/EndUpdate bracket.

// Prefixes count blanks to every non-empty line of first..last. A negative
// count is the caller's error: EInvalidOperation, and nothing changes.
void IndentLineRange(TStrings& lines, int first, int last, int count);
void IndentLines(TStrings& lines, int count);
// Removes up to count leading columns (after tab expansion) from every line of
// the range; a line from which nothing is removed keeps its tabs. A negative
// count raises EInvalidOperation and changes nothing.
void UnindentLineRange(TStrings& lines, int first, int last, int tabWidth, int count);
void UnindentLines(TStrings& lines, int count, int tabWidth);
// The smallest leading white-space width among the non-blank lines of the
// range (tabs expanded when TabWidth > 1, one column each otherwise); 0 when
// every line is blank.
int MinIndentOfLineRange(const TStrings& lines, int first, int last, int tabWidth);
int MinIndentOfLines(const TStrings& lines, int tabWidth);
int MinIndentOfText(StringView text, int tabWidth);
// UnindentLines by MinIndentOfLines.
void RemoveCommonIndent(TStrings& lines, int tabWidth);
// The same on a multi-line text: the lines joined with CR LF, ending with a
// line break only when the text did.
String RemoveCommonIndentText(StringView text, int tabWidth);
void ConvertLinesLeadingWhiteSpace(TStrings& lines, int tabWidth, bool useTabs);
// Deletes blank lines (IsBlankText) at the start and at the end.
void TrimBlankLinesAtEnds(TStrings& lines);
// Removes trailing white space (characters up to the blank) from every line.
void TrimRightLines(TStrings& lines);
// Trims every line and deletes the lines that become empty.
void TrimLinesDropEmpty(TStrings& lines);
// Deletes every line equal, ignoring case, to an earlier one.
void RemoveDuplicateLines(TStrings& lines);
// The lines joined with the separator between them, each trimmed first when
// trim is set.
String JoinLines(const TStrings& lines, StringView separator, bool trim);
// Appends to Target the text from (startLine, startCol) to (endLine, endCol);
// columns are 1-based and endCol is exclusive. The first line has the
// characters before startCol blanked and its trailing white space removed,
// and is added unless blank; lines in between are added unchanged; the last
// line (endLine > startLine, endCol > 0) is cut before endCol, right-trimmed
// and added unless blank. Lines outside the list are skipped.
void ExtractLineRange(const TStrings& lines, int startLine, int startCol, TStrings& target, int endCol, int endLine);
// Sets the list's delimiter, then its DelimitedText (the list's quoting rules).
void SetDelimitedTextWith(TStrings& list, Char delimiter, StringView text);

// Deletes every later repetition of an item. An owning TObjectList does not
// free the objects of the removed repetitions (the first entry still holds them).
void RemoveDuplicatePointers(TList& list);
// Clears Target, gives it Source's capacity and appends Source's items.
void CopyPointerList(const TList& source, TList& target);

// ---- paths, folders and files -------------------------------------------------------

// The file name without folder and without the extension (from its last '.').
String ExtractFileNameNoExt(StringView path);
// Appends '/' unless the path is empty or already ends with one (the name is
// kept for the library's callers).
String AddBackslashIfNotEmpty(StringView path);
// True when the path begins with '/'.
bool IsAbsolutePath(StringView path);
// When base is absolute and path is not: base + '/' + path without leading
// '/'; otherwise path unchanged.
String MakeAbsolutePath(StringView base, StringView path);
// The path's attributes can be read and carry the directory flag.
bool DirExists(const String& path);
// The platform's file-exists test (links followed); there are no error boxes
// to suppress on this system.
bool FileExistsSilent(const String& fileName);
// Copies Source to Target through a temporary file that is renamed over the
// target, so a failed copy leaves an existing target as it was. Raises the
// file errors of the platform (EFOpenError for a missing source, ...).
void CopyFileByStreams(const String& source, const String& target);
// The path with each component's case as stored on disk: every component is
// matched in its parent's listing (exact name first, then ignoring case).
// A path that does not exist (a component that cannot be found, such as a
// file in a missing folder) gives the input in upper case, and so does a
// result that would differ from the input in more than case. "" stays "".
String GetTrueCasePath(const String& path);
// The file name of the library (or program) that holds this code; its folder
// with a trailing '/'.
String GetModuleFileNameStr();
String GetModuleDir();
// Roaming application data ("" when unknown), local application data (the
// roaming folder when unknown), the program-files folder ("" when unknown).
String GetAppDataDir();
String GetLocalAppDataDir();
String GetProgramFilesDir();
// "<folder>/<Company>/<Product>/<Major>.<Minor>", no trailing '/'.
String AppDataVersionDir(StringView company, StringView product, int major, int minor);
String LocalAppDataVersionDir(StringView company, StringView product, int major, int minor);
// The text for an error code of the shell-execution call ("Unknown error"
// for codes outside the table).
String ShellExecuteErrorText(int code);

// ---- UTF-8 ---------------------------------------------------------------------------

// The next character of a zero-terminated UTF-8 string: the lead byte gives
// the trailing byte count (0 below 0xC0, 1 for C0-DF, 2 for E0-EF, 3 for
// F0-F7, 4 for F8-FB, 5 for FC-FF), and the step never passes the
// terminating zero. A null pointer, or one at the zero, is returned unchanged.
const char* NextUtf8Char(const char* p);
// The String code units the character at p stands for: 2 for a well-formed
// 4-byte sequence (a surrogate pair), 0 at the terminating zero or for null,
// 1 otherwise.
int Utf8CharUnits(const char* p);
// Converts a 1-based byte column of a zero-terminated UTF-8 line into the
// 1-based column of the same character in the line as a String (a byte inside
// a multi-byte character maps to that character). Columns past the end of the
// line map one to one. Columns below 1 give 1.
int Utf8ColumnToStringColumn(const char* line, int byteColumn);
// The reverse: the 1-based byte column where the character at the 1-based
// String column begins (a column inside a surrogate pair maps to its lead).
int StringColumnToUtf8Column(const char* line, int stringColumn);

}  // namespace qor

// qorreg: the command-line editor of the registry store.
//
//   qorreg query  KEY [/v NAME | /ve] [/s]
//   qorreg add    KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_BINARY] [/d DATA] [/f]
//   qorreg delete KEY [/v NAME | /ve | /va] [/f]
//   qorreg export KEY FILE [/y]
//   qorreg import FILE
//
// KEY is HKCU\path or HKLM\path (also HKEY_CURRENT_USER\ and
// HKEY_LOCAL_MACHINE\). Operations and switches ignore case and may start
// with '-' instead of '/'. Without /f (or /y for export) a change that
// replaces or deletes something asks on standard input first; anything but
// an answer starting with 'y' cancels. Arguments are taken as data: nothing
// is expanded, and file names are used as given (they must be UTF-8).
//
// Export files are in the registry editor's text format ("Windows Registry
// Editor Version 5.00", UTF-16LE with byte-order mark, CR LF lines); import
// also reads them as UTF-8 (with or without byte-order mark), the older
// "REGEDIT4" files, and files in the Windows-1252 code page, and applies
// "[-KEY]" and "name"=- as deletions. An import is checked whole before
// anything is changed and is written to each root at once.
//
// Exit status 0 on success, 1 with a message on standard error otherwise.

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "platform/rtl/text/TextEncoding.h"

namespace qor {
namespace {

// Counts the operation and what follows it, without the program name: Run accepts argc up to 17.
constexpr size_t kMaxArguments = 16;
// 4 MiB, checked in Run for each argument after the operation before it is copied.
constexpr size_t kMaxArgumentBytes = 4u << 20;
constexpr size_t kMaxImportBytes = 64u << 20;
// Counted in UTF-16 units for one name between backslashes, not for the whole path.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxDepth = 512;

const char kUsage[] =
    "Usage:\n"
    "  qorreg query  KEY [/v NAME | /ve] [/s]\n"
    "  qorreg add    KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_BINARY] [/d DATA] [/f]\n"
    "  qorreg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "  qorreg export KEY FILE [/y]\n"
    "  qorreg import FILE\n"
    "KEY begins with HKCU\\ or HKLM\\ (or HKEY_CURRENT_USER\\, HKEY_LOCAL_MACHINE\\).\n";

const char kNotFound[] = "ERROR: The system was unable to find the specified registry key or value.";
const char kInvalidKey[] = "ERROR: Invalid key name.";
const char kCanceled[] = "ERROR: The operation was canceled by the user.";

// Ends the program with status 1 and the message on standard error.
struct Failure {
  // Printed by main as it stands, so the text carries its own "ERROR: " prefix.
  std::string message;
};

// Throwing instead of exiting unwinds the stack, so registry and transaction objects are destroyed
// before main prints the message and returns 1.
[[noreturn]] void Fail(std::string message) { throw Failure{std::move(message)}; }
[[noreturn]] void InvalidSyntax() { Fail("ERROR: Invalid syntax.\nType \"qorreg /?\" for usage."); }

// UTF-8 for the console, with each CR LF reduced to LF: "a\r\nb" becomes "a\nb". A CR without a
// following LF is kept. Other control characters pass through, so callers put names and data
// through Printable first.
std::string ConsoleText(StringView text) {
  std::string out = ToUtf8(text);
  std::string clean;
  clean.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    clean += out[i];
  }
  return clean;
}

// ---- keys ---------------------------------------------------------------------

struct KeyName {
  TRootKey root = TRootKey::CurrentUser;
  // Empty for the root itself. Code that joins a child name has to test for that, or the result
  // would begin with '\'.
  String path;  // names joined by '\', without leading '\'
  // The key as shown: the root's long name, then the path.
  String Shown() const {
    String shown = root == TRootKey::CurrentUser ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE";
    if (!path.empty()) shown += u"\\" + path;
    return shown;
  }
  // The form used to open, test and delete keys. The root gives a single '\'.
  String Absolute() const { return u"\\" + path; }
};

// HKCU\a\b, HKEY_LOCAL_MACHINE\x, or a root alone; one trailing '\' is
// allowed, empty names in between are not.
bool ParseKeyName(StringView text, KeyName& key) {
  // Without a backslash, find returns npos and substr then takes the whole text, so "HKCU" alone
  // is matched as a root name.
  size_t slash = text.find(u'\\');
  StringView rootName = text.substr(0, slash);
  if (SameText(rootName, u"HKCU") || SameText(rootName, u"HKEY_CURRENT_USER")) {
    key.root = TRootKey::CurrentUser;
  } else if (SameText(rootName, u"HKLM") || SameText(rootName, u"HKEY_LOCAL_MACHINE")) {
    key.root = TRootKey::LocalMachine;
  } else {
    return false;
  }
  // Cleared before the early returns below, so a root alone yields an empty path even when the
  // caller's key held one. After a false result the key may already have a new root and must not
  // be used.
  key.path.clear();
  if (slash == StringView::npos) return true;
  StringView rest = text.substr(slash + 1);
  if (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);
  if (rest.empty()) return true;
  size_t depth = 0;
  size_t start = 0;
  // The bound includes rest.size() so that an empty last name is seen. "HKCU\a\\" leaves "a\"
  // here: after "a", start is 2, equal to the size, end is 2 as well, and the name is refused as
  // empty. For "a\b" start ends at 4, past the size of 3.
  while (start <= rest.size()) {
    size_t end = rest.find(u'\\', start);
    if (end == StringView::npos) end = rest.size();
    // The depth is counted last in the condition, so the 513th name is the first one refused for
    // depth.
    if (end == start || end - start > kMaxKeyNameLength || ++depth > kMaxDepth) return false;
    start = end + 1;
  }
  key.path = String(rest);
  return true;
}

KeyName KeyArgument(const std::string& arg) {
  KeyName key;
  if (!ParseKeyName(FromUtf8(arg), key)) Fail(kInvalidKey);
  return key;
}

// A file name exactly as given, refused when it is not UTF-8 (it could not
// name the same file after conversion).
String FileArgument(const std::string& arg) {
  String name = FromUtf8(arg);
  // Converting back and comparing shows whether the first conversion lost or replaced something;
  // the result is used only when the bytes match exactly.
  if (arg.empty() || ToUtf8(name) != arg || name.find(u'\0') != String::npos) {
    Fail("ERROR: The file name is empty or not valid UTF-8.");
  }
  return name;
}

// ---- switches -----------------------------------------------------------------

struct Options {
  std::vector<std::string> positional;
  bool hasValue = false;  // /v or /ve
  // Empty means the default value. That is why /ve only sets hasValue, and why Add can use this
  // field as it is when neither /v nor /ve was given.
  String valueName;
  bool allValues = false;  // /va
  bool recursive = false;  // /s
  bool force = false;      // /f or /y
  bool hasType = false;
  // Kept as typed; Add converts it to upper case before comparing.
  std::string type;
  // Kept apart from the text because an empty /d argument is valid data and differs from no /d at
  // all.
  bool hasData = false;
  std::string data;
};

// The name is given in lower case without its prefix, since only the argument is folded. The
// length is compared first, which guarantees that arg[0] exists and that "/v" does not match "ve".
bool IsSwitch(const std::string& arg, const char* name) {
  if (arg.size() != std::strlen(name) + 1 || (arg[0] != '/' && arg[0] != '-')) return false;
  for (size_t i = 0; name[i]; ++i) {
    char c = arg[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != name[i]) return false;
  }
  return true;
}

// Parses the arguments after the operation; allowed lists the switches the
// operation takes. An argument that is no known switch is positional.
Options ParseOptions(const std::vector<std::string>& args, const std::vector<const char*>& allowed,
                     size_t positionalCount) {
  Options o;
  std::vector<std::string> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const char* which = nullptr;
    for (const char* name : {"v", "ve", "va", "s", "f", "y", "t", "d"}) {
      if (IsSwitch(arg, name)) which = name;
    }
    // Unknown switches land here too, which lets a file name such as "/tmp/a.reg" through as a
    // positional argument. A mistyped switch is normally caught by the count check at the end.
    if (!which) {
      o.positional.push_back(arg);
      continue;
    }
    bool known = false;
    for (const char* name : allowed) known = known || std::strcmp(name, which) == 0;
    // A known switch that this operation does not take is an error, not a positional argument:
    // "/s" after "delete" ends with the syntax message.
    if (!known) InvalidSyntax();
    // A repeated switch is refused. /v and /ve are different entries in this list, so their
    // conflict is caught through hasValue below.
    for (const std::string& s : seen) {
      if (s == which) InvalidSyntax();
    }
    seen.emplace_back(which);
    // Takes the following argument verbatim and moves the loop index past it. In "/d /f" the data
    // is therefore "/f" and force stays off. Calling it twice would consume two arguments.
    auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) InvalidSyntax();
      return args[++i];
    };
    const std::string w = which;
    if (w == "v") {
      if (o.hasValue) InvalidSyntax();
      o.hasValue = true;
      o.valueName = FromUtf8(next());
    } else if (w == "ve") {
      if (o.hasValue) InvalidSyntax();
      o.hasValue = true;
    } else if (w == "va") {
      o.allValues = true;
    } else if (w == "s") {
      o.recursive = true;
    } else if (w == "f" || w == "y") {
      o.force = true;
    } else if (w == "t") {
      o.hasType = true;
      o.type = next();
    } else if (w == "d") {
      o.hasData = true;
      o.data = next();
    }
  }
  // Checked after the loop because positional arguments and switches may be mixed in any order.
  if (o.positional.size() != positionalCount) InvalidSyntax();
  if (o.allValues && o.hasValue) InvalidSyntax();
  return o;
}

// Asks on standard input; true for an answer starting with 'y'.
bool Confirm(const std::string& question) {
  std::fputs(question.c_str(), stdout);
  // The question does not end in a newline, so without the flush it could stay in the buffer while
  // the program waits for input.
  std::fflush(stdout);
  std::string answer;
  // The size is tested before reading, so at most 256 characters are consumed. End of input stops
  // the loop as well, and with nothing typed the empty answer counts as no.
  for (int c; answer.size() < 256 && (c = std::fgetc(stdin)) != EOF && c != '\n';) answer += static_cast<char>(c);
  std::fputs("\n", stdout);
  size_t i = answer.find_first_not_of(" \t");
  return i != std::string::npos && (answer[i] == 'y' || answer[i] == 'Y');
}

String ShownValueName(const String& name) { return name.empty() ? String(u"(Default)") : name; }

// ---- query ----------------------------------------------------------------------

// Text for the console: control characters (which could steer a terminal)
// are shown as '?'.
String Printable(StringView text) {
  String out(text);
  // Line feeds and tabs are replaced too, so this is applied to single names and data before the
  // caller adds its own line breaks.
  for (Char& c : out) {
    if (c < 0x20 || c == 0x7F) c = u'?';
  }
  return out;
}

String HexUpper(std::string_view bytes) {
  String out;
  // The cast keeps a byte such as 0xFF from being widened as a negative number. The bytes 0A FF
  // give "0AFF".
  for (char b : bytes) out += IntToHex(static_cast<unsigned char>(b), 2);
  return out;
}

String TypeName(TRegDataType type) {
  switch (type) {
    case TRegDataType::rdString: return u"REG_SZ";
    case TRegDataType::rdExpandString: return u"REG_EXPAND_SZ";
    case TRegDataType::rdInteger: return u"REG_DWORD";
    case TRegDataType::rdBinary: return u"REG_BINARY";
    case TRegDataType::rdUnknown: break;
  }
  // Reached for rdUnknown, which leaves the switch by break.
  return u"REG_NONE";
}

// Builds one output line from the key currently open in reg, so it has to run before reg is moved
// to another key.
String ValueLine(const TRegistry& reg, const String& name) {
  const TRegDataType type = reg.GetDataType(name);
  String data;
  switch (type) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString: data = Printable(reg.ReadString(name)); break;
    case TRegDataType::rdInteger:
      // Shown without leading zeros, and as unsigned: 255 gives 0xff and a stored -1 gives
      // 0xffffffff.
      data = u"0x" + LowerCase(IntToHex(static_cast<unsigned>(reg.ReadInteger(name)), 1));
      break;
    case TRegDataType::rdBinary: data = HexUpper(reg.ReadBinaryData(name)); break;
    case TRegDataType::rdUnknown: break;
  }
  return u"    " + Printable(ShownValueName(name)) + u"    " + TypeName(type) + u"    " + data + u"\n";
}

// Walks the tree depth first, a key before its subkeys, and appends to out. The path is what gets
// opened and shown is the same key with its root name for display; both grow by the same name at
// each level. A key that cannot be opened is skipped together with its subtree.
void QueryKey(TRegistry& reg, const String& path, const String& shown, const Options& o, String& out, int& matches) {
  if (!reg.OpenKeyReadOnly(u"\\" + path)) return;
  TStringList values, keys;
  // Both lists are filled before anything else because the recursion below reuses reg and leaves
  // it on another key.
  reg.GetValueNames(values);
  reg.GetKeyNames(keys);
  if (o.hasValue) {
    int found = -1;  // shown by its stored name
    for (int i = 0; i < values.Count() && found < 0; ++i) {
      // Compared without regard to case; the first match ends the loop.
      if (AnsiSameText(values[i], o.valueName)) found = i;
    }
    if (found >= 0) {
      out += Printable(shown) + u"\n" + ValueLine(reg, values[found]) + u"\n";
      // Counted for Query, which turns a count of zero into an error for a search that is not
      // recursive.
      ++matches;
    } else if (!o.recursive && o.valueName.empty()) {
      out += Printable(shown) + u"\n    (Default)    REG_SZ    (value not set)\n\n";
      ++matches;
    }
  } else {
    out += Printable(shown) + u"\n";
    for (int i = 0; i < values.Count(); ++i) out += ValueLine(reg, values[i]);
    out += u"\n";
    // With /s each subkey prints its own heading when it is visited, so listing the names here
    // would show them twice.
    if (!o.recursive) {
      for (int i = 0; i < keys.Count(); ++i) out += Printable(shown + u"\\" + keys[i]) + u"\n";
    }
  }
  if (o.recursive) {
    for (int i = 0; i < keys.Count(); ++i) {
      // Directly under the root the name stands alone, giving "a" and then "a\b", since the
      // opening call adds the leading '\' itself.
      const String sub = path.empty() ? keys[i] : path + u"\\" + keys[i];
      QueryKey(reg, sub, shown + u"\\" + keys[i], o, out, matches);
    }
  }
}

std::string Query(const std::vector<std::string>& args) {
  Options o = ParseOptions(args, {"v", "ve", "s"}, 1);
  KeyName key = KeyArgument(o.positional[0]);
  TRegistryTransaction view(key.root, false);  // one consistent view of the tree
  TRegistry reg(key.root, true);
  if (!reg.KeyExists(key.Absolute())) Fail(kNotFound);
  String out = u"\n";
  int matches = 0;
  QueryKey(reg, key.path, key.Shown(), o, out, matches);
  // A recursive search with no match reports 0 and still succeeds, while a lookup in one key fails
  // with the not-found message.
  if (o.recursive) {
    if (o.hasValue) out += Format(u"End of search: %d match(es) found.\n", {matches});
  } else if (o.hasValue && matches == 0) {
    Fail(kNotFound);
  }
  return ToUtf8(out);
}

// ---- add and delete ---------------------------------------------------------------

int HexDigit(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// REG_DWORD data: decimal 0..4294967295 (or down to -2147483648) or 0x and
// up to eight hexadecimal digits.
bool ParseDword(const std::string& text, int& value) {
  if (text.empty()) return false;
  // "0x" without digits does not pass the size test; it falls through to the decimal branch, which
  // refuses the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (text.size() > 10) return false;
    unsigned v = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      int h = HexDigit(static_cast<Char>(static_cast<unsigned char>(text[i])));
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    // The bit pattern is kept, so 0xffffffff is stored as -1 and shown again as 0xffffffff.
    value = static_cast<int>(v);
    return true;
  }
  size_t i = text[0] == '-' ? 1 : 0;
  // A lone '-' is refused here. With at most ten digits, leading zeros included, the value stays
  // below 10000000000 and cannot overflow the long long.
  if (i == text.size() || text.size() - i > 10) return false;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  if (v < -2147483648LL || v > 4294967295LL) return false;
  // Reduces both ranges to the same 32 bits: -1 and 4294967295 each become 0xFFFFFFFF.
  value = static_cast<int>(static_cast<unsigned>(v & 0xFFFFFFFF));
  return true;
}

// Works in three stages: parse and check the data, ask if a value would be replaced, then create
// the key and write. Bad data therefore fails before a key is created or a question is asked.
std::string Add(const std::vector<std::string>& args) {
  Options o = ParseOptions(args, {"v", "ve", "t", "d", "f"}, 1);
  KeyName key = KeyArgument(o.positional[0]);
  TRegistry reg(key.root);
  // Without /v or /ve, data (or a type) is for the default value.
  const bool setValue = o.hasValue || o.hasData || o.hasType;
  if (!setValue) {
    reg.CreateKey(key.path);
    return "The operation completed successfully.\n";
  }
  std::string type = o.hasType ? o.type : "REG_SZ";
  for (char& c : type) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  int integer = 0;
  std::string bytes;
  const String text = FromUtf8(o.data);
  if (type == "REG_DWORD") {
    // A missing /d stands for 0, whereas an empty /d is refused by ParseDword.
    if (!ParseDword(o.hasData ? o.data : "0", integer)) {
      Fail("ERROR: Invalid syntax. Specify valid numeric value for REG_DWORD.");
    }
  } else if (type == "REG_BINARY") {
    if (text.size() % 2 != 0)
      Fail("ERROR: Invalid syntax. Specify an even number of hexadecimal digits for REG_BINARY.");
    // Two digits form one byte, the high half first: "0aFF" gives 0A FF. Empty data passes and
    // writes a value of no bytes. The even length checked above keeps text[i + 1] within the text.
    for (size_t i = 0; i < text.size(); i += 2) {
      int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) Fail("ERROR: Invalid syntax. Specify valid hexadecimal data for REG_BINARY.");
      bytes += static_cast<char>(hi * 16 + lo);
    }
  } else if (type != "REG_SZ" && type != "REG_EXPAND_SZ") {
    Fail("ERROR: Invalid syntax. The type must be REG_SZ, REG_EXPAND_SZ, REG_DWORD or REG_BINARY.");
  }
  // The question is asked only if the key opens and already holds the value; a new key or a new
  // value is written without asking.
  if (!o.force && reg.OpenKeyReadOnly(key.Absolute()) && reg.ValueExists(o.valueName)) {
    if (!Confirm(
            ConsoleText(Format(u"Value %s exists, overwrite(Yes/No)? ", {Printable(ShownValueName(o.valueName))})))) {
      Fail(kCanceled);
    }
  }
  // The check above may have left the key open for reading only. It is closed so that creating the
  // key, by a path without a leading '\', does not start from an open key.
  reg.CloseKey();
  reg.CreateKey(key.path);
  if (!reg.OpenKey(key.Absolute(), false)) Fail(kNotFound);
  if (type == "REG_DWORD") {
    reg.WriteInteger(o.valueName, integer);
  } else if (type == "REG_BINARY") {
    reg.WriteBinaryData(o.valueName, bytes);
  } else if (type == "REG_EXPAND_SZ") {
    reg.WriteExpandString(o.valueName, text);
  } else {
    reg.WriteString(o.valueName, text);
  }
  return "The operation completed successfully.\n";
}

// Has three forms: the whole key when no value switch is given, all values with /va, or one value
// with /v or /ve. Existence is checked before the question, so the user is not asked about a key
// that is not there.
std::string Delete(const std::vector<std::string>& args) {
  Options o = ParseOptions(args, {"v", "ve", "va", "f"}, 1);
  KeyName key = KeyArgument(o.positional[0]);
  TRegistry reg(key.root);
  if (!reg.KeyExists(key.Absolute())) Fail(kNotFound);
  const std::string shown = ConsoleText(Printable(key.Shown()));
  if (!o.hasValue && !o.allValues) {
    if (key.path.empty()) Fail(kInvalidKey);
    if (!o.force && !Confirm("Permanently delete the registry key " + shown + " (Yes/No)? ")) Fail(kCanceled);
    if (!reg.DeleteKey(key.Absolute())) {
      // The key existed before the question. If it is gone now it was removed in the meantime,
      // which is reported as not found; otherwise the deletion itself was refused.
      if (!reg.KeyExists(key.Absolute())) Fail(kNotFound);
      Fail("ERROR: Access is denied.");
    }
    return "The operation completed successfully.\n";
  }
  if (o.allValues) {
    if (!o.force && !Confirm("Delete all values under the registry key " + shown + " (Yes/No)? ")) Fail(kCanceled);
    // Opened after the answer, so it is not held while the program waits for the user. Commit is
    // reached only if all deletions succeed.
    TRegistryTransaction transaction(key.root);
    if (!transaction.Writable() || !reg.OpenKey(key.Absolute(), false)) Fail("ERROR: Access is denied.");
    TStringList names;
    // The names are copied first, so the list being walked does not change as values are deleted.
    reg.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) {
      if (!reg.DeleteValue(names[i])) Fail("ERROR: Access is denied.");
    }
    transaction.Commit();
    return "The operation completed successfully.\n";
  }
  if (!reg.OpenKey(key.Absolute(), false) || !reg.ValueExists(o.valueName)) Fail(kNotFound);
  if (!o.force && !Confirm(ConsoleText(
                      Format(u"Delete the registry value %s (Yes/No)? ", {Printable(ShownValueName(o.valueName))})))) {
    Fail(kCanceled);
  }
  if (!reg.DeleteValue(o.valueName)) {
    // As for a key, a second look tells a value that vanished during the question from one that
    // could not be deleted.
    if (!reg.ValueExists(o.valueName)) Fail(kNotFound);
    Fail("ERROR: Access is denied.");
  }
  return "The operation completed successfully.\n";
}

// ---- export ---------------------------------------------------------------------------

bool HasLineBreakOrNul(StringView s) { return s.find_first_of(StringView(u"\r\n\0", 3)) != StringView::npos; }

// Puts a backslash before each backslash and quote: C:\x becomes "C:\\x". ImportParser::Quoted
// undoes this. Line breaks are not escaped, so callers must rule them out with HasLineBreakOrNul.
String Escaped(StringView s) {
  String out = u"\"";
  for (Char c : s) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out + u"\"";
}

String HexByte(unsigned char b) { return LowerCase(IntToHex(b, 2)); }

// "prefix" and the bytes as regedit writes them: "xx,xx,..." broken before
// 80 columns with ",\" and two blanks on the next line.
void AppendHexData(String& out, const String& prefix, std::string_view bytes) {
  out += prefix;
  size_t column = prefix.size();
  for (size_t i = 0; i < bytes.size(); ++i) {
    String item = HexByte(static_cast<unsigned char>(bytes[i]));
    if (i + 1 < bytes.size()) item += u',';
    // The limit of 78 leaves room for the continuation backslash. A continuation line starts at
    // column 2 and takes 25 bytes with commas, reaching 77; another item would pass 78. The first
    // byte stays beside the prefix however long the name is, because a break is only made between
    // items.
    if (i > 0 && column + item.size() > 78) {
      out += u"\\\r\n  ";
      column = 2;
    }
    out += item;
    column += item.size();
  }
  out += u"\r\n";
}

std::string Utf16Bytes(StringView text) {
  std::string bytes = ToUtf16LE(text);
  // Adds the two zero bytes that end a UTF-16 text: "A" becomes 41 00 00 00. The import removes
  // one such terminator again.
  bytes.append(2, '\0');
  return bytes;
}

// Appends the key and then its subkeys, so a parent's line comes before its children's. A failure
// at any depth ends the whole export, and since Export writes the file last, an existing file is
// left as it was.
void ExportKey(TRegistry& reg, const String& path, const String& shown, String& out) {
  // Key lines have no escape form, so a line break in the name would split the line and the import
  // could not read it back.
  if (HasLineBreakOrNul(shown))
    Fail("ERROR: The key " + ConsoleText(Printable(shown)) + " has a line break in its name and cannot be exported.");
  if (!reg.OpenKeyReadOnly(u"\\" + path)) Fail(kNotFound);
  out += u"[" + shown + u"]\r\n";
  TStringList values, keys;
  // Read in full before the recursion, which moves reg to other keys.
  reg.GetValueNames(values);
  reg.GetKeyNames(keys);
  for (int i = 0; i < values.Count(); ++i) {
    const String name = values[i];
    if (HasLineBreakOrNul(name)) {
      Fail("ERROR: The value " + ConsoleText(Printable(name)) +
           " has a line break in its name and cannot be exported.");
    }
    // Only the default value is written as a bare @. A value actually named "@" comes out in
    // quotes, so the two stay distinct.
    const String prefix = (name.empty() ? String(u"@") : Escaped(name)) + u"=";
    switch (reg.GetDataType(name)) {
      case TRegDataType::rdString: {
        const String text = reg.ReadString(name);
        // Quoted text must fit on one line, so text with a line break or NUL is written as UTF-16
        // bytes; hex(1) keeps its type REG_SZ.
        if (HasLineBreakOrNul(text)) {
          AppendHexData(out, prefix + u"hex(1):", Utf16Bytes(text));
        } else {
          out += prefix + Escaped(text) + u"\r\n";
        }
        break;
      }
      case TRegDataType::rdExpandString:
        // Written as bytes even when plain, because quoted text is read back as REG_SZ and the
        // type would be lost.
        AppendHexData(out, prefix + u"hex(2):", Utf16Bytes(reg.ReadString(name)));
        break;
      case TRegDataType::rdInteger:
        // Padded to eight digits: 10 gives dword:0000000a.
        out += prefix + u"dword:" + LowerCase(IntToHex(static_cast<unsigned>(reg.ReadInteger(name)), 8)) + u"\r\n";
        break;
      case TRegDataType::rdBinary: AppendHexData(out, prefix + u"hex:", reg.ReadBinaryData(name)); break;
      case TRegDataType::rdUnknown: break;
    }
  }
  out += u"\r\n";
  for (int i = 0; i < keys.Count(); ++i) {
    ExportKey(reg, path.empty() ? keys[i] : path + u"\\" + keys[i], shown + u"\\" + keys[i], out);
  }
}

std::string Export(const std::vector<std::string>& args) {
  Options o = ParseOptions(args, {"y"}, 2);
  KeyName key = KeyArgument(o.positional[0]);
  const String file = FileArgument(o.positional[1]);
  {
    TRegistry reg(key.root, true);
    // Checked in a scope of its own, so that a missing key is reported before the overwrite
    // question and reg is gone while the user answers.
    if (!reg.KeyExists(key.Absolute())) Fail(kNotFound);
  }
  if (!o.force && FileExists(file) &&
      !Confirm("File " + ConsoleText(Printable(file)) + " already exists. Overwrite (Yes/No)? ")) {
    Fail(kCanceled);
  }
  String text = u"Windows Registry Editor Version 5.00\r\n\r\n";
  {
    TRegistryTransaction view(key.root, false);  // one consistent view of the tree
    TRegistry reg(key.root, true);
    ExportKey(reg, key.path, key.Shown(), text);
  }
  // The text is complete and the view on the registry has ended before the file is touched. The
  // two bytes in front are the UTF-16LE byte-order mark.
  WriteFileAtomic(file, "\xFF\xFE" + ToUtf16LE(text));
  return "The operation completed successfully.\n";
}

// ---- import ------------------------------------------------------------------------------

struct ImportStep {
  enum class Kind { OpenKey, DeleteKey, SetValue, DeleteValue };
  // The path is stored in every step, so a step can be applied without looking back at the key
  // line it came from.
  ImportStep(Kind k, TRootKey r, String p) : kind(k), root(r), path(std::move(p)) {}
  Kind kind;
  TRootKey root;
  String path;
  // Used by SetValue and DeleteValue; empty for the default value.
  String name;
  // Selects which of the fields below holds the data: text for both string types, integer for
  // rdInteger, bytes for rdBinary. Quoted data relies on the initial rdString.
  TRegDataType type = TRegDataType::rdString;
  String text;
  int integer = 0;
  std::string bytes;
};

String DecodeImportFile(const std::string& bytes) {
  // Big-endian text is turned into little-endian by dropping the two mark bytes and swapping each
  // pair: 00 57 becomes 57 00, the letter W.
  if (DetectBom(bytes) == teUtf16BE) {
    std::string swapped = bytes.substr(2);
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return DecodeText(swapped, teUtf16LE);
  }
  String text;
  int id = teAnsi;
  // A UTF-32 file is no export: its empty text fails the header check.
  if (!TryDecodeText(bytes, TUnmarkedText::Utf8IfValid, text, id)) return String();
  // UTF-16LE without byte-order mark ("W\0i\0..."), else the ANSI code page.
  if (id == teAnsi && bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') return DecodeText(bytes, teUtf16LE);
  return text;
}

// Turns the decoded text into a list of steps in file order without touching the registry. The
// constructor splits the lines; Run reads them and fails at the first one it cannot accept, so a
// caller gets either the complete list or none. An object is meant for one Run, which sets the
// line number and the text mode as it goes.
class ImportParser {
 public:
  ImportParser(const String& text, const String& file) : file_(file) {
    size_t start = 0;
    // Text after the last line break, even if empty, becomes a line of its own.
    while (start <= text.size()) {
      size_t end = text.find_first_of(u"\r\n", start);
      if (end == String::npos) end = text.size();
      lines_.push_back(text.substr(start, end - start));
      // CR LF is passed as one break. Without this each such break would add an empty line, which
      // would double the reported line numbers and break off continued hex data.
      if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
      start = end + 1;
    }
  }

  std::vector<ImportStep> Run() {
    std::vector<ImportStep> steps;
    size_t i = 0;
    while (i < lines_.size() && IsBlank(lines_[i])) ++i;
    // Blank lines before the header are skipped. A file with nothing else gives an empty header
    // and is refused below.
    const String header = i < lines_.size() ? Trim(lines_[i]) : String();
    if (header == u"REGEDIT4") {
      // Changes only how the bytes of hex(1) and hex(2) are read: as code page text instead of
      // UTF-16.
      ansi_ = true;
    } else if (header != u"Windows Registry Editor Version 5.00") {
      Fail("ERROR: " + ConsoleText(Printable(file_)) + " is not a registry export file.");
    }
    bool haveKey = false;
    KeyName current;
    for (++i; i < lines_.size(); ++i) {
      // Counted from 1 for messages. HexValue advances i but not this number, so an error in
      // continued data names the line where the value begins.
      line_ = i + 1;
      String line = Trim(lines_[i]);
      if (line.empty() || line[0] == u';') continue;
      if (line[0] == u'[') {
        // This also refuses a lone "[", so the line has at least two characters when the brackets
        // are cut off.
        if (line.back() != u']') Error("the key line does not end with ']'");
        String inner = line.substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner[0] == u'-';
        if (remove) inner.erase(0, 1);
        KeyName key;
        if (!ParseKeyName(inner, key)) Error("invalid key name");
        ImportStep step{remove ? ImportStep::Kind::DeleteKey : ImportStep::Kind::OpenKey, key.root, key.path};
        if (remove && key.path.empty()) Error("a root key cannot be deleted");
        steps.push_back(std::move(step));
        // After a deletion there is no current key, so a value that follows before the next key
        // line is an error.
        haveKey = !remove;
        current = key;
        continue;
      }
      if (line[0] != u'"' && line[0] != u'@') Error("neither a key nor a value");
      if (!haveKey) Error("a value outside of a key");
      ImportStep step{ImportStep::Kind::SetValue, current.root, current.path};
      size_t pos = 0;
      if (line[0] == u'@') {
        pos = 1;
      } else {
        // Leaves pos just behind the closing quote, where the search for '=' goes on. An '='
        // inside the name is therefore no separator.
        step.name = Quoted(line, pos);
      }
      SkipBlanks(line, pos);
      if (pos >= line.size() || line[pos] != u'=') Error("'=' expected");
      ++pos;
      SkipBlanks(line, pos);
      String data = line.substr(pos);
      // The line was trimmed, so the data must be exactly "-". A quoted "-" is ordinary text and
      // is handled by the next branch.
      if (data == u"-") {
        step.kind = ImportStep::Kind::DeleteValue;
      } else if (!data.empty() && data[0] == u'"') {
        size_t p = 0;
        step.text = Quoted(data, p);
        SkipBlanks(data, p);
        if (p != data.size()) Error("text after the closing quote");
      } else if (StartsText(u"dword:", data)) {
        step.type = TRegDataType::rdInteger;
        String digits = Trim(data.substr(6));
        // Eight digits fill 32 bits, so the loop below cannot overflow: "1f" gives 31.
        if (digits.empty() || digits.size() > 8) Error("invalid dword");
        unsigned v = 0;
        for (Char c : digits) {
          int h = HexDigit(c);
          if (h < 0) Error("invalid dword");
          v = v * 16 + static_cast<unsigned>(h);
        }
        step.integer = static_cast<int>(v);
      } else if (StartsText(u"hex", data)) {
        // Passes the loop index by reference, so that continuation lines used up by the value are
        // not parsed again as lines of their own.
        HexValue(data, i, step);
      } else {
        Error("invalid value data");
      }
      steps.push_back(std::move(step));
    }
    return steps;
  }

 private:
  [[noreturn]] void Error(const char* reason) {
    Fail("ERROR: " + ConsoleText(Printable(file_)) + ", line " + std::to_string(line_) + ": " + reason + ".");
  }

  static bool IsBlank(const String& s) { return Trim(s).empty(); }
  static void SkipBlanks(const String& s, size_t& pos) {
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\t')) ++pos;
  }

  // A quoted text at pos with the escapes \\ and \" (another backslash is kept).
  String Quoted(const String& s, size_t& pos) {
    String out;
    // Starts behind the opening quote at pos. Only a backslash before a backslash or quote is
    // dropped, so \n stays as two characters. pos is changed only when the closing quote is found.
    for (size_t i = pos + 1; i < s.size(); ++i) {
      if (s[i] == u'\\' && i + 1 < s.size() && (s[i + 1] == u'\\' || s[i + 1] == u'"')) {
        out += s[++i];
      } else if (s[i] == u'"') {
        pos = i + 1;
        return out;
      } else {
        out += s[i];
      }
    }
    Error("unterminated quoted text");
  }

  // hex:..., hex(N):..., continued on the next lines after a final '\'.
  void HexValue(String data, size_t& lineIndex, ImportStep& step) {
    size_t colon = data.find(u':');
    if (colon == String::npos) Error("invalid value data");
    // Lower case here lets the comparisons below accept "HEX(2)" as well.
    const String kind = LowerCase(data.substr(0, colon));
    String list = data.substr(colon + 1);
    // Joins lines while the list ends in a backslash. "01,\" followed by "  02" becomes "01,02".
    // Trimming the added line removes its indent and also blanks that would hide another backslash
    // at its end.
    while (!list.empty() && list.back() == u'\\') {
      list.pop_back();
      if (lineIndex + 1 >= lines_.size() || IsBlank(lines_[lineIndex + 1])) Error("the hexadecimal data breaks off");
      list += Trim(lines_[++lineIndex]);
    }
    // Items of one or two digits between commas; only the last may be empty
    // (an empty list, or a comma at the end).
    std::string bytes;
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(u',', start);
      if (end == String::npos) end = list.size();
      const String item = Trim(list.substr(start, end - start));
      // "01,02," ends here with two bytes and an empty list gives none, while the gap in "01,,02"
      // lies before the end and is refused.
      if (item.empty()) {
        if (end != list.size()) Error("invalid hexadecimal data");
        break;
      }
      if (item.size() > 2) Error("invalid hexadecimal data");
      int v = 0;
      for (Char c : item) {
        int h = HexDigit(c);
        if (h < 0) Error("invalid hexadecimal data");
        v = v * 16 + h;
      }
      bytes += static_cast<char>(v);
      if (bytes.size() > (1u << 20)) Error("the value is larger than 1 MiB");
      start = end + 1;
    }
    auto textOf = [&](std::string raw) {
      if (ansi_) {
        // Removes a single terminator, so a text that itself ends in NUL keeps that character
        // after an export and import. The UTF-16 branch below does the same: 41 00 00 00 gives
        // "A".
        if (!raw.empty() && raw.back() == '\0') raw.pop_back();
        return FromAnsi(raw);
      }
      if (raw.size() % 2 != 0) Error("odd number of bytes in UTF-16 text");
      String text = FromUtf16LE(raw);
      if (!text.empty() && text.back() == u'\0') text.pop_back();
      return text;
    };
    if (kind == u"hex" || kind == u"hex(3)") {
      step.type = TRegDataType::rdBinary;
      step.bytes = std::move(bytes);
    } else if (kind == u"hex(1)") {
      step.type = TRegDataType::rdString;
      step.text = textOf(std::move(bytes));
    } else if (kind == u"hex(2)") {
      step.type = TRegDataType::rdExpandString;
      step.text = textOf(std::move(bytes));
    } else if (kind == u"hex(4)" || kind == u"hex(5)") {
      if (bytes.size() != 4) Error("a dword needs 4 bytes");
      unsigned v = 0;
      for (int k = 0; k < 4; ++k) {
        // hex(4) lists the lowest byte first and hex(5) the highest. The bytes 78 56 34 12 as
        // hex(4) and 12 34 56 78 as hex(5) both give 0x12345678, and both are stored as the same
        // integer type.
        const unsigned char b = static_cast<unsigned char>(bytes[kind == u"hex(4)" ? 3 - k : k]);
        v = (v << 8) | b;
      }
      step.type = TRegDataType::rdInteger;
      step.integer = static_cast<int>(v);
    } else {
      Error("unsupported value type");
    }
  }

  // A reference, so the file name passed to the constructor must outlive the parser.
  const String& file_;
  std::vector<String> lines_;
  size_t line_ = 0;
  bool ansi_ = false;
};

// Applies the steps of one root in file order, which matters when a file deletes a key and then
// creates it again. Import calls it once per root while holding its own transaction on that root.
void ApplyImport(const std::vector<ImportStep>& steps, TRootKey root) {
  bool used = false;
  for (const ImportStep& step : steps) used = used || step.root == root;
  // Leaving early means a root the file does not mention is not opened, so it cannot fail the
  // import by being read-only.
  if (!used) return;
  TRegistryTransaction transaction(root);
  if (!transaction.Writable()) {
    Fail(std::string("ERROR: Access is denied: ") +
         (root == TRootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE") + " is read-only.");
  }
  TRegistry reg(root);
  for (const ImportStep& step : steps) {
    if (step.root != root) continue;
    switch (step.kind) {
      case ImportStep::Kind::OpenKey:
        reg.CloseKey();
        reg.CreateKey(step.path);
        if (!reg.OpenKey(u"\\" + step.path, false)) Fail("ERROR: Access is denied.");
        break;
      case ImportStep::Kind::DeleteKey:
        reg.CloseKey();
        // The result is not tested: deleting a key that does not exist is no error in an import.
        reg.DeleteKey(u"\\" + step.path);
        break;
      case ImportStep::Kind::DeleteValue:
        // Opened without creating it; if the key is missing there is no value to delete and the
        // step does nothing.
        if (reg.OpenKey(u"\\" + step.path, false)) reg.DeleteValue(step.name);
        break;
      case ImportStep::Kind::SetValue:
        // Opens by the full path and creates the key if needed, so the step does not depend on
        // what the previous one left open.
        if (!reg.OpenKey(u"\\" + step.path, true)) Fail("ERROR: Access is denied.");
        switch (step.type) {
          case TRegDataType::rdString: reg.WriteString(step.name, step.text); break;
          case TRegDataType::rdExpandString: reg.WriteExpandString(step.name, step.text); break;
          case TRegDataType::rdInteger: reg.WriteInteger(step.name, step.integer); break;
          case TRegDataType::rdBinary:
          case TRegDataType::rdUnknown: reg.WriteBinaryData(step.name, step.bytes); break;
        }
        break;
    }
  }
  transaction.Commit();
}

std::string Import(const std::vector<std::string>& args) {
  Options o = ParseOptions(args, {}, 1);
  const String file = FileArgument(o.positional[0]);
  const std::string bytes = ReadFileBytes(file, kMaxImportBytes);
  // The complete file is parsed before a transaction is opened, so a syntax error in the last line
  // still leaves the registry unchanged.
  const std::vector<ImportStep> steps = ImportParser(DecodeImportFile(bytes), file).Run();
  // The transactions of both roots are held until both are applied, so that
  // a failure on one leaves both files as they were; they are always taken
  // in the same order, so that two imports never wait for each other.
  bool user = false, machine = false;
  for (const ImportStep& step : steps) {
    (step.root == TRootKey::CurrentUser ? user : machine) = true;
  }
  // Optional so that only a root used by some step is opened at all.
  std::optional<TRegistryTransaction> userTransaction, machineTransaction;
  if (user) userTransaction.emplace(TRootKey::CurrentUser);
  if (machine) machineTransaction.emplace(TRootKey::LocalMachine);
  ApplyImport(steps, TRootKey::CurrentUser);
  ApplyImport(steps, TRootKey::LocalMachine);
  // Reached only when both roots were applied without a failure; an exception before this point
  // skips both commits.
  if (machineTransaction) machineTransaction->Commit();
  if (userTransaction) userTransaction->Commit();
  return "The operation completed successfully.\n";
}

// Each operation returns its output as one text that is written at the end, so one that fails
// midway prints its message without partial results. Questions are the exception, as Confirm
// writes them directly.
int Run(int argc, char** argv) {
  if (argc < 2) InvalidSyntax();
  if (static_cast<size_t>(argc) > kMaxArguments + 1) InvalidSyntax();
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) {
    if (std::strlen(argv[i]) > kMaxArgumentBytes) Fail("ERROR: An argument is too long.");
    args.emplace_back(argv[i]);
  }
  const std::string op = argv[1];
  std::string out;
  if (IsSwitch(op, "?") || op == "--help") {
    out = kUsage;
  } else if (SameText(FromUtf8(op), u"query")) {
    out = Query(args);
  } else if (SameText(FromUtf8(op), u"add")) {
    out = Add(args);
  } else if (SameText(FromUtf8(op), u"delete")) {
    out = Delete(args);
  } else if (SameText(FromUtf8(op), u"export")) {
    out = Export(args);
  } else if (SameText(FromUtf8(op), u"import")) {
    out = Import(args);
  } else {
    InvalidSyntax();
  }
  // Flushing here brings out write errors, such as a full disk, while the exit status can still be
  // changed. A change to the registry or a file has already been made by then.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    Fail("ERROR: The output could not be written.");
  }
  return 0;
}

}  // namespace
}  // namespace qor

int main(int argc, char** argv) {
  try {
    return qor::Run(argc, argv);
  } catch (const qor::Failure& failure) {
    std::fprintf(stderr, "%s\n", failure.message.c_str());
  } catch (const qor::Exception& e) {
    std::fprintf(stderr, "ERROR: %s\n", qor::ConsoleText(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ERROR: %s\n", e.what());
  }
  return 1;
}

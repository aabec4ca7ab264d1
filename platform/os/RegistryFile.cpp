/*
 * Converts between the bytes of a root file and a tree of keys in memory, and supplies the lookups
 * and edits made on that tree; it opens no file and takes no lock. Parse reads line by line,
 * attaching values to the key line last seen, and returns a whole tree or throws
 * ERegistryException. Serialize walks a tree depth first and writes text that Parse accepts.
 * AppendEncoded and DecodeField are the two halves of one escaping scheme, so a change to either
 * needs its counterpart in the other.
 */
#include "platform/os/RegistryFile.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor::regfile {

// Key uses this for each lookup and insertion by name, so two names are the same exactly when
// their folded forms are equal. The spelling to show is kept in the key or value itself.
String Fold(StringView name) {
  String folded(name);
  for (Char& c : folded) c = FoldCase(c);
  return folded;
}

// ---- values and keys ---------------------------------------------------------

int Value::DataSize() const {
  // Strings count two bytes per code unit plus a terminator: "abc" gives (3 + 1) * 2 = 8 and an
  // empty string gives 2. The parser holds this figure against kMaxValueBytes.
  switch (type) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString: return static_cast<int>((text.size() + 1) * 2);
    case TRegDataType::rdInteger: return 4;
    case TRegDataType::rdBinary: return static_cast<int>(bytes.size());
    case TRegDataType::rdUnknown: break;
  }
  return 0;
}

// Compares the type and the one field that type uses, not the name. An sz and an expand_sz value
// with equal text are different.
bool Value::SameData(const Value& other) const {
  if (type != other.type) return false;
  switch (type) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString: return text == other.text;
    case TRegDataType::rdInteger: return integer == other.integer;
    case TRegDataType::rdBinary: return bytes == other.bytes;
    case TRegDataType::rdUnknown: break;
  }
  return true;
}

// The returned key stays owned by this one. The pointer survives the adding of other keys, because
// the map holds unique_ptrs, but not the key's removal or its replacement by PutKey.
Key* Key::FindKey(StringView name) const {
  auto it = keys_.find(Fold(name));
  return it == keys_.end() ? nullptr : it->second.get();
}

// An existing key keeps its spelling: once "Qor" exists, asking for "QOR" returns the key named
// "Qor".
Key& Key::EnsureKey(const String& name) {
  auto [it, inserted] = keys_.try_emplace(Fold(name));
  if (inserted) it->second = std::make_unique<Key>(name);
  return *it->second;
}

bool Key::RemoveKey(StringView name) { return keys_.erase(Fold(name)) > 0; }

// Takes ownership of the tree and destroys any subtree already held under the same folded name, so
// pointers into the old one dangle.
void Key::PutKey(std::unique_ptr<Key> tree) {
  auto [it, inserted] = keys_.try_emplace(Fold(tree->Name()));
  // The earlier spelling wins. It has to be read before the assignment below, which destroys the
  // key it comes from.
  if (!inserted) tree->SetName(it->second->Name());
  it->second = std::move(tree);
}

// Counts the levels below this key: 0 without subkeys, 2 when a child has a child of its own.
size_t Key::Height() const {
  size_t height = 0;
  for (const auto& entry : keys_) height = std::max(height, entry.second->Height() + 1);
  return height;
}

// The index stores positions in values_, not pointers, because the vector may move its elements as
// it grows. For the same reason the returned pointer must not be kept across PutValue or
// RemoveValue.
const Value* Key::FindValue(StringView name) const {
  auto it = valueIndex_.find(Fold(name));
  return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

void Key::PutValue(Value value) {
  // values_.size() is the position a new value is about to take, so it is recorded before the
  // push_back. For a name already present the argument is ignored.
  auto [it, inserted] = valueIndex_.try_emplace(Fold(value.name), values_.size());
  if (inserted) {
    values_.push_back(std::move(value));
  } else {
    // Replacing in place keeps the value's position, and so the creation order, as well as the
    // name's first spelling.
    Value& old = values_[it->second];
    value.name = std::move(old.name);
    old = std::move(value);
  }
}

bool Key::RemoveValue(StringView name) {
  auto it = valueIndex_.find(Fold(name));
  if (it == valueIndex_.end()) return false;
  // Copied out first, since erasing the entry invalidates the iterator.
  const size_t index = it->second;
  valueIndex_.erase(it);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
  // Later values moved down by one, so their positions must follow: removing position 1 of 0, 1, 2
  // leaves 0 and turns 2 into 1. Without this, lookups would reach the wrong value.
  for (auto& entry : valueIndex_) {
    if (entry.second > index) --entry.second;
  }
  return true;
}

void Key::ClearValues() {
  values_.clear();
  valueIndex_.clear();
}

// Makes a deep copy that shares nothing with this key. The value index can be copied as it stands
// because it holds positions; subkeys need the recursion because each is owned by a unique_ptr.
std::unique_ptr<Key> Key::Clone() const {
  auto copy = std::make_unique<Key>(name_);
  copy->values_ = values_;
  copy->valueIndex_ = valueIndex_;
  for (const auto& [folded, key] : keys_) copy->keys_.emplace(folded, key->Clone());
  return copy;
}

std::vector<String> SplitPath(StringView path) {
  std::vector<String> names;
  size_t start = 0;
  // Empty pieces are dropped, so "\A\\B\" gives A and B, and an empty path gives no names, which
  // FindPath takes as the root itself. KeyLine splits for itself because in a file an empty name
  // is damage.
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == StringView::npos) end = path.size();
    if (end > start) names.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

String JoinPath(const std::vector<String>& names) {
  String path;
  for (const String& name : names) {
    if (!path.empty()) path += u'\\';
    path += name;
  }
  return path;
}

// Creates nothing: the first missing name ends the walk with nullptr.
Key* FindPath(Key& root, const std::vector<String>& names) {
  Key* key = &root;
  for (const String& name : names) {
    key = key->FindKey(name);
    if (!key) return nullptr;
  }
  return key;
}

// ---- the file format -----------------------------------------------------------

namespace {

constexpr std::string_view kHeader = "QorRegistry 2";
constexpr std::string_view kEarlierHeader = "QorRegistry 1";  // no end line
constexpr std::string_view kEndLine = "QorRegistry end";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
const char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the highest digit first and pads with zeros: 0x0D in two digits gives "0d". The width
// must be fixed, because DecodeField reads exactly two or four digits.
void AppendHex(std::string& out, unsigned value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 0xF];
}

bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends text as UTF-8 with '%' escapes for '%', control characters, lone
// surrogates and, where the field needs it, '=' and a final blank (which text
// editors like to strip).
void AppendEncoded(std::string& out, StringView s, bool escapeEquals, bool escapeFinalBlank) {
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c < 0x80) {
      // Escaping '%' itself is what keeps decoding unambiguous. Only a blank in the last position
      // is escaped: "a b " becomes "a b%20".
      if (c < 0x20 || c == 0x7F || c == u'%' || (escapeEquals && c == u'=') ||
          (escapeFinalBlank && c == u' ' && i + 1 == s.size())) {
        out += '%';
        AppendHex(out, c, 2);
      } else {
        out += static_cast<char>(c);
      }
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
      // Joins the pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600, written as four bytes.
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
      // Skips the low half, which would otherwise be written again as a lone surrogate.
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      // UTF-8 has no valid form for a lone surrogate and DecodeField refuses one, so it travels as
      // an escape, such as "%ud800".
      out += "%u";
      AppendHex(out, c, 4);
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

// Decodes one field: strict UTF-8 (no overlong forms, no surrogates) with the
// '%XX' and '%uXXXX' escapes. Returns the reason on failure, else nullptr.
const char* DecodeField(std::string_view in, String& out) {
  // Clearing first lets a caller reuse one string for several fields. After a failure it holds
  // whatever was decoded before the bad byte.
  out.clear();
  out.reserve(in.size());
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    // The writer escapes every control character: a raw one is damage.
    if (b < 0x20 || b == 0x7F) return "raw control character";
    if (b == '%') {
      // 'u' is not a hexadecimal digit, so it tells the long escape from the short one.
      if (i + 1 < n && in[i + 1] == 'u') {
        if (i + 6 > n) return "broken escape";
        unsigned unit = 0;
        for (size_t k = i + 2; k < i + 6; ++k) {
          int h = HexValue(in[k]);
          if (h < 0) return "broken escape";
          unit = unit * 16 + static_cast<unsigned>(h);
        }
        // The unit is taken without a surrogate check, which is how lone surrogates come back
        // unchanged.
        out += static_cast<Char>(unit);
        i += 6;
      } else {
        if (i + 3 > n) return "broken escape";
        int hi = HexValue(in[i + 1]), lo = HexValue(in[i + 2]);
        if (hi < 0 || lo < 0) return "broken escape";
        out += static_cast<Char>(hi * 16 + lo);
        i += 3;
      }
      continue;
    }
    if (b < 0x80) {
      out += static_cast<Char>(b);
      ++i;
      continue;
    }
    size_t len;
    char32_t cp;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only code
    // points past U+10FFFF. A stray continuation byte also ends in the last branch.
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else {
      return "invalid UTF-8";
    }
    if (i + len > n) return "invalid UTF-8";
    for (size_t k = 1; k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(in[i + k]);
      if ((t & 0xC0) != 0x80) return "invalid UTF-8";
      cp = (cp << 6) | (t & 0x3F);
    }
    // Catches what the lead byte alone can't show: E0 80 AF decodes to 0x2F, which is overlong in
    // three bytes.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return "invalid UTF-8";
    }
    AppendCodePoint(out, cp);
    i += len;
  }
  return nullptr;
}

bool ParseInt32(std::string_view s, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    i = 1;
  }
  // Ten digits at most keep v far inside long long, so the range test below is exact. An empty
  // field and a lone '-' fail here.
  if (i == s.size() || s.size() - i > 10) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  // Tested after the sign is applied, so -2147483648 passes and 2147483648 does not.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

const char* TypeToken(TRegDataType type) {
  switch (type) {
    case TRegDataType::rdString: return "sz";
    case TRegDataType::rdExpandString: return "expand_sz";
    case TRegDataType::rdInteger: return "dword";
    case TRegDataType::rdBinary: return "binary";
    case TRegDataType::rdUnknown: break;
  }
  return "sz";
}

// Serves one Run: the view and the file name are borrowed and must outlive it, and line_ supplies
// the number in every Fail message.
class Parser {
 public:
  Parser(std::string_view bytes, const String& fileName) : bytes_(bytes), fileName_(fileName) {}

  std::unique_ptr<Key> Run() {
    auto root = std::make_unique<Key>();
    if (bytes_.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes_.remove_prefix(kUtf8Bom.size());
    size_t pos = 0;
    Key* current = nullptr;
    bool earlier = false;  // the format of earlier versions, without the end line
    bool ended = false;
    // The test of line_ sends an empty file through the loop once, so it fails on its missing
    // first line instead of passing as an empty root.
    while (pos < bytes_.size() || line_ == 0) {
      size_t end = bytes_.find('\n', pos);
      if (end == std::string_view::npos) end = bytes_.size();
      std::string_view line = bytes_.substr(pos, end - pos);
      pos = end + 1;
      ++line_;
      if (line.size() > kMaxLineBytes) Fail("the line is too long");
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line_ == 1) {
        if (line == kEarlierHeader) {
          earlier = true;
        } else if (line != kHeader) {
          Fail("the first line is not \"QorRegistry 2\"");
        } else if (!EndsWithEndLine()) {
          Fail("the file ends before its line \"QorRegistry end\" (it was cut short)");
        }
        continue;
      }
      if (ended) {
        if (!line.empty()) Fail("text after the line \"QorRegistry end\"");
        continue;
      }
      // In the earlier format this text has no special meaning; it goes on to ValueLine, which
      // refuses it for lacking '='.
      if (line == kEndLine && !earlier) {
        ended = true;
        continue;
      }
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '[') {
        current = KeyLine(*root, line);
      } else {
        ValueLine(current, line);
      }
    }
    return root;
  }

 private:
  // Whether the last line that is not empty is the end line; else line_
  // becomes that line's number, for the message.
  bool EndsWithEndLine() {
    std::string_view rest = bytes_;
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
    const size_t lastBreak = rest.rfind('\n');
    const size_t start = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    if (rest.substr(start) == kEndLine) return true;
    line_ = 1 + static_cast<int>(std::count(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    return false;
  }

  [[noreturn]] void Fail(const char* reason) { Fail(FromUtf8(reason)); }
  [[noreturn]] void Fail(const String& reason) {
    throw ERegistryException(Format(u"Registry file %s is damaged at line %d: %s", {fileName_, line_, reason}));
  }

  Key* KeyLine(Key& root, std::string_view line) {
    if (line.size() < 2 || line.back() != ']') Fail("the key line does not end with ']'");
    std::string_view path = line.substr(1, line.size() - 2);
    Key* key = &root;
    if (path.empty()) return key;
    size_t depth = 0;
    size_t start = 0;
    String name;
    // With "<=" a trailing separator gets one more pass: in "[A\]" the second name is empty and is
    // refused.
    while (start <= path.size()) {
      size_t end = path.find('\\', start);
      if (end == std::string_view::npos) end = path.size();
      if (end == start) Fail("empty key name");
      if (const char* why = DecodeField(path.substr(start, end - start), name)) Fail(why);
      if (name.size() > kMaxKeyNameLength) Fail("key name longer than 255 characters");
      // The split was made on the raw bytes, so a separator can appear here only through an escape
      // such as "%5C". Accepted, it would make the key unreachable by path.
      if (name.find(u'\\') != String::npos) Fail("key name with '\\'");
      if (++depth > kMaxDepth) Fail("keys nested deeper than 512 levels");
      // Creates missing parents on the way, and a key line that repeats an earlier path continues
      // the same key.
      key = &key->EnsureKey(name);
      start = end + 1;
    }
    return key;
  }

  void ValueLine(Key* key, std::string_view line) {
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) Fail("neither a key nor a value");
    const std::string_view type = line.substr(0, blank);
    const std::string_view rest = line.substr(blank + 1);
    // The first '=' ends the name, since the writer escapes that sign in names but not in data:
    // "sz a b=c=d" is the name "a b" with the data "c=d".
    const size_t eq = rest.find('=');
    if (eq == std::string_view::npos) Fail("value without '='");
    if (!key) Fail("value before the first key");
    Value value;
    if (const char* why = DecodeField(rest.substr(0, eq), value.name)) Fail(why);
    if (value.name.size() > kMaxValueNameLength) Fail("value name longer than 16383 characters");
    // Compares folded names, so "Size" and "SIZE" clash. PutValue alone would silently replace the
    // first.
    if (key->FindValue(value.name)) Fail(Format(u"duplicate value \"%s\"", {value.name}));
    const std::string_view data = rest.substr(eq + 1);
    if (type == "sz" || type == "expand_sz") {
      value.type = type == "sz" ? TRegDataType::rdString : TRegDataType::rdExpandString;
      if (const char* why = DecodeField(data, value.text)) Fail(why);
    } else if (type == "dword") {
      value.type = TRegDataType::rdInteger;
      if (!ParseInt32(data, value.integer)) Fail("invalid integer");
    } else if (type == "binary") {
      value.type = TRegDataType::rdBinary;
      if (data.size() % 2 != 0) Fail("invalid hexadecimal data");
      value.bytes.reserve(data.size() / 2);
      for (size_t i = 0; i < data.size(); i += 2) {
        int hi = HexValue(data[i]), lo = HexValue(data[i + 1]);
        if (hi < 0 || lo < 0) Fail("invalid hexadecimal data");
        value.bytes += static_cast<char>(hi * 16 + lo);
      }
    } else {
      String token;
      // The result can be ignored: whatever was decoded before a failure is enough for the
      // message, and the cut at 40 bytes keeps that short.
      DecodeField(type.substr(0, 40), token);
      Fail(Format(u"unknown value type \"%s\"", {token}));
    }
    if (static_cast<size_t>(value.DataSize()) > kMaxValueBytes) Fail("value larger than 1 MiB");
    key->PutValue(std::move(value));
  }

  std::string_view bytes_;
  const String& fileName_;
  int line_ = 0;
};

// The path is one buffer shared by the whole recursion and already holds encoded names.
void SerializeKey(const Key& key, bool isRoot, std::string& path, std::string& out) {
  // The root needs its "[]" line only when it has values, which the parser refuses before a first
  // key. Other keys are written even when empty, or they would be lost on reading.
  if (!isRoot || !key.Values().empty()) {
    out += '[';
    out += path;
    out += "]\n";
  }
  for (const Value& value : key.Values()) {
    out += TypeToken(value.type);
    out += ' ';
    // A final blank in a name needs no escape because '=' follows it; string data ends the line,
    // so there the two flags are reversed.
    AppendEncoded(out, value.name, true, false);
    out += '=';
    switch (value.type) {
      case TRegDataType::rdString:
      case TRegDataType::rdExpandString: AppendEncoded(out, value.text, false, true); break;
      case TRegDataType::rdInteger: out += std::to_string(value.integer); break;
      case TRegDataType::rdBinary:
        for (char b : value.bytes) AppendHex(out, static_cast<unsigned char>(b), 2);
        break;
      case TRegDataType::rdUnknown: break;
    }
    out += '\n';
  }
  for (const auto& entry : key.Keys()) {
    const size_t old = path.size();
    if (!isRoot) path += '\\';
    AppendEncoded(path, entry.second->Name(), false, false);
    SerializeKey(*entry.second, false, path, out);
    // Cuts the path back to this key's own, so the next subkey does not inherit its sibling's
    // name.
    path.resize(old);
  }
}

}  // namespace

std::unique_ptr<Key> Parse(std::string_view bytes, const String& fileName) { return Parser(bytes, fileName).Run(); }

// An empty tree gives just the first and the end line, which Parse reads back as an empty root.
std::string Serialize(const Key& root) {
  std::string out;
  out += kHeader;
  out += '\n';
  std::string path;
  SerializeKey(root, true, path, out);
  out += kEndLine;
  out += '\n';
  return out;
}

}  // namespace qor::regfile

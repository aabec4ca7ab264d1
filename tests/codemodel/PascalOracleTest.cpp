// The compiler as an oracle for the Pascal parser: units of the Free Pascal
// sources are compiled with fpc, ppudump lists what the compiled units
// declare in their interface sections, and the classes, their ancestors,
// their interfaces and their public and published members must be what the
// Delphi explorer's model holds for the same source. Names compare ignoring
// case, as Pascal does.
//
// Members are compared by name, visibility (public or published), kind
// (field, method, property), the number of overloads, and for each overload
// its routine kind and parameter count or its property form (plain, array,
// default array).
//
// What the compiler sees and the parser does not (members from {$I}
// includes, the branch of a conditional the compiler drops, FPC syntax the
// Delphi dialect lacks, a type alias behind an ancestor) is listed in
// tests/data/parser/oracle-explained.txt, one line "unit, item, reason"
// each; every other difference fails, and so does a listed line that no
// longer matches a difference. What holds for every unit is part of the
// comparison itself: a class without an ancestor descends from TObject and
// an interface from IUnknown (IInterface is its alias); the compiler's own
// names (operators as "$plus", "$vmtdef$" records, specializations, class
// variables' storage) and the classes it makes of constrained generic
// parameters are left out; "&Name" is Name; the compiler makes a typed class
// constant public whatever its section; the parameters of a list with
// compiler directives (every branch read) are not counted. A class the model
// declares more than once (both branches of a conditional) is a difference;
// its copy that is not bad-format (not the broken copy of a conditional
// heading) is the one compared.
//
// Skips where fpc 3.2.2, ppudump or the Free Pascal sources are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Sort.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

std::string Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// ---- a small JSON reader for ppudump's output -------------------------------------------

struct JsonField;

struct JsonValue {
  enum class Kind : uint8_t { Null, Boolean, Number, Text, Array, Object };
  Kind kind = Kind::Null;
  // Text: the decoded string; Number and Boolean: as written.
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonField> fields;

  const JsonValue* Find(std::string_view key) const;
  // The text or number at key; "" when there is none.
  std::string TextOf(std::string_view key) const {
    const JsonValue* v = Find(key);
    return v && (v->kind == Kind::Text || v->kind == Kind::Number) ? v->text : std::string();
  }
  long long NumberOf(std::string_view key, long long missing) const {
    const JsonValue* v = Find(key);
    if (!v || v->kind != Kind::Number || v->text.empty()) return missing;
    return std::strtoll(v->text.c_str(), nullptr, 10);
  }
  const std::vector<JsonValue>& ArrayOf(std::string_view key) const;
};

struct JsonField {
  std::string name;
  JsonValue value;
};

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  for (const JsonField& field : fields) {
    if (field.name == key) return &field.value;
  }
  return nullptr;
}

const std::vector<JsonValue>& JsonValue::ArrayOf(std::string_view key) const {
  static const std::vector<JsonValue> kNone;
  const JsonValue* v = Find(key);
  return v && v->kind == Kind::Array ? v->items : kNone;
}

// Reads a whole JSON text; on malformed input Ok() is false and Error()
// says where. Nesting is limited, so no input exhausts the stack.
class JsonReader {
 public:
  // text must outlive the reader.
  explicit JsonReader(std::string_view text) : s_(text) {}

  JsonValue Read() {
    JsonValue v = Value(0);
    SkipBlanks();
    if (ok_ && pos_ != s_.size()) Fail("text after the value");
    return v;
  }
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }

 private:
  static constexpr int kMaxDepth = 200;

  void Fail(const char* what) {
    if (ok_) error_ = std::string(what) + " at offset " + std::to_string(pos_);
    ok_ = false;
    pos_ = s_.size();
  }
  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool TakeWord(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string Text() {
    std::string out;
    // The opening quote is taken.
    while (pos_ < s_.size()) {
      const char c = s_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) break;
      const char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (pos_ + 4 > s_.size()) {
            Fail("short \\u escape");
            return out;
          }
          uint32_t cp = 0;
          for (int i = 0; i < 4; ++i) {
            const char h = s_[pos_++];
            cp <<= 4;
            if (h >= '0' && h <= '9') {
              cp |= static_cast<uint32_t>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
              cp |= static_cast<uint32_t>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
              cp |= static_cast<uint32_t>(h - 'A' + 10);
            } else {
              Fail("bad \\u escape");
              return out;
            }
          }
          AppendUtf8(out, cp);
          break;
        }
        default: Fail("bad escape"); return out;
      }
    }
    Fail("unterminated string");
    return out;
  }

  JsonValue Value(int depth) {
    JsonValue v;
    if (depth > kMaxDepth) {
      Fail("nested too deeply");
      return v;
    }
    SkipBlanks();
    if (pos_ >= s_.size()) {
      Fail("missing value");
      return v;
    }
    const char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      v.kind = JsonValue::Kind::Object;
      if (Take('}')) return v;
      do {
        if (!Take('"')) {
          Fail("missing member name");
          return v;
        }
        std::string name = Text();
        if (!Take(':')) {
          Fail("missing ':'");
          return v;
        }
        JsonValue member = Value(depth + 1);
        if (!ok_) return v;
        v.fields.push_back(JsonField{std::move(name), std::move(member)});
      } while (Take(','));
      if (!Take('}')) Fail("missing '}'");
    } else if (c == '[') {
      ++pos_;
      v.kind = JsonValue::Kind::Array;
      if (Take(']')) return v;
      do {
        v.items.push_back(Value(depth + 1));
        if (!ok_) return v;
      } while (Take(','));
      if (!Take(']')) Fail("missing ']'");
    } else if (c == '"') {
      ++pos_;
      v.kind = JsonValue::Kind::Text;
      v.text = Text();
    } else if (TakeWord("true") || TakeWord("false")) {
      v.kind = JsonValue::Kind::Boolean;
      v.text = c == 't' ? "true" : "false";
    } else if (TakeWord("null")) {
      v.kind = JsonValue::Kind::Null;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t start = pos_++;
      while (pos_ < s_.size() && ((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.' || s_[pos_] == 'e' ||
                                  s_[pos_] == 'E' || s_[pos_] == '+' || s_[pos_] == '-')) {
        ++pos_;
      }
      v.kind = JsonValue::Kind::Number;
      v.text = std::string(s_.substr(start, pos_ - start));
    } else {
      Fail("unexpected character");
    }
    return v;
  }

  std::string_view s_;
  size_t pos_ = 0;
  bool ok_ = true;
  std::string error_;
};

// ---- what both sides declare ----------------------------------------------------------

// One member name of a class: fields (constants and class variables
// included), methods (all overloads) or properties (events included).
struct MemberFacts {
  std::string kind;  // "field", "method", "property"
  std::string name;  // as written
  // The visibility of the first public or published declaration: "public",
  // "published", or, for the model, "default" (a member before any
  // visibility section, public or published by the class's RTTI setting).
  std::string visibility;
  // Declarations of the name that are public or published, and the
  // visibility of the others (for the messages).
  int visible = 0;
  std::string hiddenVisibility;
  // The shape of each public or published declaration: for methods the
  // kind and the number of parameters ("class function(2)"), for
  // properties "plain", "array" or "default array"; "?" stands for what
  // the side cannot tell (the parameters of a list that does not parse, a
  // redeclared property).
  std::vector<std::string> shapes;
  // The model: a constant with a type ("const C: Integer = 1").
  bool typedConst = false;
};

struct ClassFacts {
  std::string name;  // "TOuter.TInner", a generic as "TBox<1>"
  std::string kind;  // "class", "interface", "object", "record", "helper"
  std::string ancestor;
  std::vector<std::string> interfaces;
  std::map<std::string, MemberFacts> members;  // by lower-case name
  // The model: how many classes of the name it declares, and whether the
  // one kept here is bad-format.
  int copies = 1;
  bool bad = false;
};

// By lower-case class name.
using UnitFacts = std::map<std::string, ClassFacts>;

MemberFacts& AddMember(ClassFacts& facts, const std::string& kind, const std::string& name,
                       const std::string& visibility, const std::string& shape = std::string()) {
  const bool visible = visibility == "public" || visibility == "published" || visibility == "default";
  MemberFacts& m = facts.members[Lower(name)];
  if (m.name.empty()) {
    m.kind = kind;
    m.name = name;
  }
  if (visible) {
    if (m.visible++ == 0) m.visibility = visibility;
    m.shapes.push_back(shape);
  } else if (m.hiddenVisibility.empty()) {
    m.hiddenVisibility = visibility;
  }
  return m;
}

// "TFoo<T>" / "TFoo<K, V>" as "TFoo<1>" / "TFoo<2>"; other names unchanged.
std::string GenericKey(const std::string& name) {
  const size_t lt = name.find('<');
  if (lt == std::string::npos) return name;
  int count = 1;
  for (size_t i = lt; i < name.size(); ++i) count += name[i] == ',' ? 1 : 0;
  return name.substr(0, lt) + "<" + std::to_string(count) + ">";
}

// A type name as the other side can know it: without unit qualification,
// without generic arguments (a specialization is named after its generic),
// and IInterface by the name the compiler gives it (an alias of IUnknown).
std::string TypeKey(std::string name) {
  name = Trim(name);
  const size_t lt = name.find('<');
  if (lt != std::string::npos) name.erase(lt);
  const size_t dollar = name.find('$');
  if (dollar != std::string::npos) name.erase(dollar);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(0, dot + 1);
  name = Lower(Trim(name));
  if (name == "iinterface") name = "iunknown";
  return name;
}

// ---- the compiled side ----------------------------------------------------------------

struct DefRef {
  long long unit = -1;  // an index into the unit's list of units; -1: the unit itself
  long long id = -1;
};

DefRef RefOf(const JsonValue* v) {
  DefRef r;
  if (v && v->kind == JsonValue::Kind::Object) {
    r.unit = v->NumberOf("Unit", -1);
    r.id = v->NumberOf("Id", -1);
  }
  return r;
}

// The implemented interfaces of each class definition of a unit, from
// ppudump's text output (its JSON output leaves them out): after
// "** Definition Id N **" of a class, "Impl Intf Count : k" and k lines
// "- Definition : (..) [Unit u, ]DefId d".
std::map<long long, std::vector<DefRef>> ImplementedInterfaces(const std::string& text) {
  std::map<long long, std::vector<DefRef>> result;
  long long current = -1;
  int pending = 0;
  size_t pos = 0;
  auto numberAfter = [](const std::string& line, const std::string& word, long long missing) {
    const size_t p = line.find(word);
    if (p == std::string::npos) return missing;
    return std::strtoll(line.c_str() + p + word.size(), nullptr, 10);
  };
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(pos, end - pos));
    pos = end + 1;
    if (line.rfind("** Definition Id ", 0) == 0) {
      current = numberAfter(line, "** Definition Id ", -1);
      pending = 0;
    } else if (line.rfind("Impl Intf Count :", 0) == 0) {
      pending = static_cast<int>(numberAfter(line, "Impl Intf Count :", 0));
      if (pending > 0) result[current];
    } else if (pending > 0 && line.rfind("- Definition :", 0) == 0) {
      DefRef r;
      r.unit = numberAfter(line, "Unit ", -1);
      r.id = numberAfter(line, "DefId ", -1);
      result[current].push_back(r);
      --pending;
    }
  }
  return result;
}

// Runs ppudump; "" when it fails.
std::string RunPpuDump(const std::string& ppu, bool json) {
  std::vector<std::string> argv = {test::FindProgram("ppudump")};
  if (json) argv.push_back("-Fj");
  argv.push_back(ppu);
  std::string out;
  const int rc = test::RunProgram(argv, &out);
  return rc == 0 ? out : std::string();
}

// Definition ids and names of every named definition of a compiled unit
// (those inside objects and records too).
void IndexDefinitions(const std::vector<JsonValue>& items, std::map<long long, std::string>& names) {
  for (const JsonValue& item : items) {
    const std::string type = item.TextOf("Type");
    const long long id = item.NumberOf("Id", -1);
    const std::string name = item.TextOf("Name");
    if (id >= 0 && !name.empty()) names.emplace(id, name);
    if (type == "obj" || type == "rec") IndexDefinitions(item.ArrayOf("Fields"), names);
  }
}

// The names of the definitions of other compiled units, read once per file
// and run (the installed system, classes and sysutils serve most samples;
// a unit fpc compiled from its source on the way has ids of its own).
class ForeignUnits {
 public:
  // ppu: the unit's compiled file.
  const std::string* Name(const std::string& ppu, long long id) {
    if (ppu.empty()) return nullptr;
    auto it = units_.find(ppu);
    if (it == units_.end()) {
      std::map<long long, std::string> names;
      const std::string dump = RunPpuDump(ppu, true);
      JsonReader reader(dump);
      const JsonValue root = reader.Read();
      if (reader.Ok() && !root.items.empty()) IndexDefinitions(root.items[0].ArrayOf("Interface"), names);
      it = units_.emplace(ppu, std::move(names)).first;
    }
    auto found = it->second.find(id);
    return found == it->second.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::string, std::map<long long, std::string>> units_;
};

ForeignUnits& Foreign() {
  static ForeignUnits units;
  return units;
}

// One compiled unit: its JSON and text dumps and where the units it refers
// to were found.
struct CompiledUnit {
  JsonValue unit;                                       // the unit's object of the JSON dump
  std::map<long long, std::vector<DefRef>> interfaces;  // by class definition id
  std::map<std::string, std::string> ppuFiles;          // lower-case unit name -> .ppu path
  std::map<long long, std::string> ownNames;            // definition id -> name
};

class CompiledFactsBuilder {
 public:
  explicit CompiledFactsBuilder(const CompiledUnit& compiled) : c_(compiled) {}

  UnitFacts Build() {
    UnitFacts facts;
    AddClasses(c_.unit.ArrayOf("Interface"), "", facts);
    return facts;
  }

 private:
  static bool IsCompilerName(const std::string& name) { return name.empty() || name.find('$') != std::string::npos; }

  static bool HasOption(const JsonValue& item, std::string_view option) {
    const std::vector<JsonValue>& options = item.ArrayOf("Options");
    return std::any_of(options.begin(), options.end(), [&](const JsonValue& o) { return o.text == option; });
  }
  static std::string MethodShape(const JsonValue& proc) {
    std::string kind = "?";
    for (const char* k : {"constructor", "destructor", "procedure", "function"}) {
      if (HasOption(proc, k)) kind = k;
    }
    if (HasOption(proc, "classmethod")) kind = "class " + kind;
    const std::vector<JsonValue>& params = proc.ArrayOf("Params");
    // Params also holds definitions the defaults need (a string constant's
    // array type).
    const auto count =
        std::count_if(params.begin(), params.end(), [](const JsonValue& p) { return p.TextOf("Type") == "param"; });
    return kind + "(" + std::to_string(count) + ")";
  }
  static std::string PropertyShape(const JsonValue& prop) {
    if (prop.ArrayOf("Params").empty()) return "plain";
    return HasOption(prop, "default") ? "default array" : "array";
  }

  // The name of a referenced definition; "" when unknown.
  std::string NameOf(const DefRef& ref) const {
    if (ref.id < 0) return std::string();
    if (ref.unit < 0) {
      auto it = c_.ownNames.find(ref.id);
      return it == c_.ownNames.end() ? std::string() : it->second;
    }
    const std::vector<JsonValue>& units = c_.unit.ArrayOf("Units");
    if (ref.unit >= static_cast<long long>(units.size())) return "?unit" + std::to_string(ref.unit);
    const std::string unitName = Lower(units[static_cast<size_t>(ref.unit)].text);
    auto ppu = c_.ppuFiles.find(unitName);
    const std::string* name = Foreign().Name(ppu == c_.ppuFiles.end() ? std::string() : ppu->second, ref.id);
    return name ? *name : "?" + unitName + "#" + std::to_string(ref.id);
  }

  // Generic definitions are named "TBox$1": as "TBox<1>".
  static std::string ClassName(const std::string& name) {
    const size_t dollar = name.find('$');
    if (dollar == std::string::npos) return name;
    return name.substr(0, dollar) + "<" + name.substr(dollar + 1) + ">";
  }

  struct SourcePos {
    long long file = 0, line = 0, col = 0;
  };
  static SourcePos PosOf(const JsonValue& item) {
    SourcePos p;
    if (const JsonValue* pos = item.Find("Pos")) {
      p.file = pos->NumberOf("File", 0);
      p.line = pos->NumberOf("Line", 0);
      p.col = pos->NumberOf("Col", 0);
    }
    return p;
  }
  static bool IsGenericName(const std::string& name) {
    const size_t dollar = name.find('$');
    return dollar != std::string::npos && dollar > 0 && name.find("$crc") == std::string::npos;
  }

  void AddClasses(const std::vector<JsonValue>& items, const std::string& outer, UnitFacts& facts) {
    // A generic parameter constrained by a class type ("T: TBase") is a
    // class definition of its own, named like the parameter and placed on
    // the line of its generic, before it.
    std::vector<SourcePos> generics;
    for (const JsonValue& item : items) {
      if (IsGenericName(item.TextOf("Name"))) generics.push_back(PosOf(item));
    }
    auto isGenericParam = [&](const JsonValue& item) {
      const SourcePos p = PosOf(item);
      return std::any_of(generics.begin(), generics.end(),
                         [&](const SourcePos& g) { return g.file == p.file && g.line == p.line && p.col < g.col; });
    };
    for (const JsonValue& item : items) {
      const std::string type = item.TextOf("Type");
      if (type != "obj" && type != "rec") continue;
      const std::string raw = item.TextOf("Name");
      // Compiler-made records ("$vmtdef$..."), specializations
      // ("TList$1$crc..."), anonymous records.
      if (raw.empty() || raw[0] == '$' || raw.find("$crc") != std::string::npos) continue;
      if (!IsGenericName(raw) && isGenericParam(item)) continue;
      ClassFacts cls;
      cls.name = (outer.empty() ? "" : outer + ".") + ClassName(raw);
      cls.kind = type == "rec" ? "record" : item.TextOf("ObjType");
      cls.ancestor = NameOf(RefOf(item.Find("Ancestor")));
      auto intf = c_.interfaces.find(item.NumberOf("Id", -1));
      if (intf != c_.interfaces.end()) {
        for (const DefRef& r : intf->second) cls.interfaces.push_back(NameOf(r));
      }
      for (const JsonValue& field : item.ArrayOf("Fields")) {
        const std::string ftype = field.TextOf("Type");
        const std::string name = field.TextOf("Name");
        if (IsCompilerName(name)) continue;
        std::string visibility = field.TextOf("Visibility");
        if (visibility.empty()) visibility = "public";
        if (ftype == "proc") {
          AddMember(cls, "method", name, visibility, MethodShape(field));
        } else if (ftype == "field" || ftype == "const") {
          AddMember(cls, "field", name, visibility);
        } else if (ftype == "prop") {
          AddMember(cls, "property", name, visibility, PropertyShape(field));
        }
      }
      const std::string key = Lower(cls.name);
      const std::string nested = cls.name;
      facts[key] = std::move(cls);
      AddClasses(item.ArrayOf("Fields"), nested, facts);
    }
  }

  const CompiledUnit& c_;
};

// ---- the parsed side ----------------------------------------------------------------------

std::string VisibilityWord(TVisibility v) {
  switch (v) {
    case scDefault: return "default";
    case scStrictPrivate: return "strict private";
    case scPrivate: return "private";
    case scStrictProtected: return "strict protected";
    case scProtected: return "protected";
    case scPublic: return "public";
    case scPublished: return "published";
    case scAutomated: return "automated";
  }
  return "?";
}

std::string ClassKindWord(TClassKind k) {
  switch (k) {
    case clClass: return "class";
    case clInterface:
    case clDispInterface: return "interface";
    case clRecord: return "record";
    case clObject: return "object";
    case clHelper:
    case clRecordHelper: return "helper";
    default: return "?";
  }
}

std::vector<std::string> SplitList(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    const std::string part = Trim(std::string_view(text).substr(start, end - start));
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> SplitNames(const std::string& text) { return SplitList(text, ','); }

std::string ParsedMethodShape(const TMethodItem& method) {
  std::string kind;
  switch (method.MethodKind()) {
    case mkConstructor: kind = "constructor"; break;
    case mkDestructor: kind = "destructor"; break;
    case mkProcedure: kind = "procedure"; break;
    case mkFunction: kind = "function"; break;
    default: kind = "?"; break;
  }
  if (method.IsClassMethod()) kind = "class " + kind;
  std::string count = "?";
  try {
    // A list with compiler directives holds the parameters of every branch.
    const std::unique_ptr<TParamList> list = method.GetParamList();
    if (!list->HasDirectives()) count = std::to_string(list->Count());
  } catch (const Exception&) {
    // Text the parameter reader refuses.
  }
  return kind + "(" + count + ")";
}

std::string ParsedPropertyShape(const TPropertyItem& property) {
  // A redeclaration ("property Value;") takes what it has from the
  // ancestor's declaration.
  if (property.HasPropertyDirective(prOverride)) return "?";
  if (!property.HasPropertyDirective(prArray)) return "plain";
  return property.HasPropertyDirective(prDefaultArray) ? "default array" : "array";
}

// "&String" (a reserved word used as a name) is the identifier String.
std::string Unescaped(const std::string& name) { return !name.empty() && name[0] == '&' ? name.substr(1) : name; }

void AddParsedClass(const TClassItem& cls, const std::string& outer, UnitFacts& facts);

void AddParsedChildren(const TCodeItem& parent, const std::string& outer, int implLine, UnitFacts& facts) {
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    const TCodeItem* child = parent.GetChild(i);
    if (implLine >= 0 && child->LineNr() >= implLine) continue;
    if (const auto* cls = dynamic_cast<const TClassItem*>(child)) {
      if (!cls->ForwardDecl() && !cls->Stub()) AddParsedClass(*cls, outer, facts);
    }
  }
}

void AddParsedClass(const TClassItem& cls, const std::string& outer, UnitFacts& facts) {
  ClassFacts f;
  f.name = (outer.empty() ? "" : outer + ".") + GenericKey(Unescaped(ToUtf8(cls.Name())));
  f.bad = cls.GetBadFormat();
  f.kind = ClassKindWord(cls.ClassKind());
  f.ancestor = ToUtf8(cls.Ancestor());
  f.interfaces = SplitNames(ToUtf8(cls.Interfaces()));
  for (int i = 0; i < cls.GetChildCount(); ++i) {
    const TCodeItem* child = cls.GetChild(i);
    const std::string visibility = VisibilityWord(child->Visibility());
    switch (child->Kind()) {
      case ckField: {
        const auto* field = dynamic_cast<const TFieldItem*>(child);
        const bool typedConst = field && field->FieldKind() == fkConst && !Trim(ToUtf8(field->DataNameField())).empty();
        for (const std::string& name : SplitNames(ToUtf8(child->Name()))) {
          AddMember(f, "field", Unescaped(name), visibility).typedConst = typedConst;
        }
        break;
      }
      case ckMethod:
        // Operators carry the compiler's internal names ("$plus"); both
        // sides leave them out.
        if (const auto* m = dynamic_cast<const TMethodItem*>(child); m && m->MethodKind() != mkOperator) {
          AddMember(f, "method", Unescaped(ToUtf8(child->Name())), visibility, ParsedMethodShape(*m));
        }
        break;
      case ckProperty:
      case ckEvent:
        if (const auto* prop = dynamic_cast<const TPropertyItem*>(child)) {
          AddMember(f, "property", Unescaped(ToUtf8(child->Name())), visibility, ParsedPropertyShape(*prop));
        }
        break;
      default: break;
    }
  }
  const std::string key = Lower(f.name);
  const std::string nested = f.name;
  if (auto it = facts.find(key); it != facts.end()) {
    // A second class of the name: counted, and the first sound copy kept.
    f.copies = it->second.copies + 1;
    if (!it->second.bad || f.bad) {
      it->second.copies = f.copies;
    } else {
      it->second = std::move(f);
    }
  } else {
    facts.emplace(key, std::move(f));
  }
  AddParsedChildren(cls, nested, -1, facts);
}

UnitFacts ParsedFacts(const TModuleItem& model) {
  UnitFacts facts;
  AddParsedChildren(model, "", model.ImplLineNr(), facts);
  return facts;
}

// ---- the comparison ---------------------------------------------------------------------

struct Difference {
  std::string item;    // "TFoo", "TFoo.Bar", "TFoo:ancestor", "TFoo:interfaces", "TFoo:kind"
  std::string detail;  // what differs
};

std::string JoinNames(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "(none)" : s;
}

// The ancestor the model implies: none written means TObject for a class
// and IUnknown for an interface; records, objects and helpers have none.
std::string ImpliedAncestor(const ClassFacts& parsed) {
  if (!parsed.ancestor.empty()) return TypeKey(parsed.ancestor);
  if (parsed.kind == "class") return "tobject";
  if (parsed.kind == "interface") return "iunknown";
  return "";
}

// The shapes of two sides' declarations of one name, in any order; a "?"
// for the parameters or for the whole shape matches anything there.
bool SameShapes(std::vector<std::string> a, std::vector<std::string> b) {
  if (a.size() != b.size()) return false;
  auto unknown = [](const std::string& s) { return s == "?" || s.find("(?)") != std::string::npos; };
  const bool loose = std::any_of(a.begin(), a.end(), unknown) || std::any_of(b.begin(), b.end(), unknown);
  if (loose) {
    // Compare what both sides know: the kinds, when neither side left the
    // whole shape open.
    if (std::find(a.begin(), a.end(), "?") != a.end() || std::find(b.begin(), b.end(), "?") != b.end()) return true;
    for (std::vector<std::string>* v : {&a, &b}) {
      for (std::string& s : *v) {
        if (const size_t paren = s.find('('); paren != std::string::npos) s.erase(paren);
      }
    }
  }
  auto order = [](const std::string& x, const std::string& y) { return x.compare(y); };
  SafeSort(a, order);
  SafeSort(b, order);
  return a == b;
}

void CompareMembers(const ClassFacts& compiled, const ClassFacts& parsed, std::vector<Difference>& diffs) {
  std::set<std::string> keys;
  for (const auto& [key, m] : compiled.members) keys.insert(key);
  for (const auto& [key, m] : parsed.members) keys.insert(key);
  for (const std::string& key : keys) {
    auto c = compiled.members.find(key);
    auto p = parsed.members.find(key);
    const MemberFacts* cm = c == compiled.members.end() ? nullptr : &c->second;
    const MemberFacts* pm = p == parsed.members.end() ? nullptr : &p->second;
    const int cv = cm ? cm->visible : 0;
    const int pv = pm ? pm->visible : 0;
    if (cv == 0 && pv == 0) continue;
    const std::string item = compiled.name + "." + (cm ? cm->name : pm->name);
    // fpc 3.2.2 stores a typed constant of a class as a public static
    // field, whatever the section it is declared in.
    if (pv == 0 && pm && pm->typedConst && cm->kind == "field") continue;
    if (pv == 0) {
      diffs.push_back({item, cm->visibility + " " + cm->kind + " missing from the model" +
                                 (pm ? " (the model has it " + pm->hiddenVisibility + ")" : "")});
    } else if (cv == 0) {
      diffs.push_back({item, pm->visibility + " " + pm->kind + " of the model is not in the compiled unit" +
                                 (cm ? " (the compiler has it " + cm->hiddenVisibility + ")" : "")});
    } else if (cm->kind != pm->kind) {
      diffs.push_back({item, "a " + cm->kind + " in the compiled unit, a " + pm->kind + " in the model"});
    } else if (cm->kind == "method" && cv != pv) {
      diffs.push_back({item, std::to_string(cv) + " public declarations in the compiled unit, " + std::to_string(pv) +
                                 " in the model"});
    } else if (!SameShapes(cm->shapes, pm->shapes)) {
      diffs.push_back({item, "declared as " + JoinNames(cm->shapes) + " in the compiled unit, as " +
                                 JoinNames(pm->shapes) + " in the model"});
    } else if (pm->visibility != "default" && cm->visibility != pm->visibility) {
      diffs.push_back({item, cm->visibility + " in the compiled unit, " + pm->visibility + " in the model"});
    }
  }
}

std::vector<Difference> Compare(const UnitFacts& compiled, const UnitFacts& parsed) {
  std::vector<Difference> diffs;
  for (const auto& [key, c] : compiled) {
    auto it = parsed.find(key);
    if (it == parsed.end()) {
      diffs.push_back({c.name, c.kind + " missing from the model"});
      continue;
    }
    const ClassFacts& p = it->second;
    if (p.copies > 1) {
      diffs.push_back({c.name + ":copies", "declared " + std::to_string(p.copies) + " times in the model"});
    }
    if (c.kind != p.kind) {
      diffs.push_back({c.name + ":kind", "a " + c.kind + " in the compiled unit, a " + p.kind + " in the model"});
    }
    if (TypeKey(c.ancestor) != ImpliedAncestor(p)) {
      diffs.push_back({c.name + ":ancestor", "ancestor " + (c.ancestor.empty() ? "(none)" : c.ancestor) +
                                                 " in the compiled unit, " +
                                                 (p.ancestor.empty() ? "(none)" : p.ancestor) + " in the model"});
    }
    std::vector<std::string> ci, pi;
    for (const std::string& n : c.interfaces) ci.push_back(TypeKey(n));
    for (const std::string& n : p.interfaces) pi.push_back(TypeKey(n));
    if (ci != pi) {
      diffs.push_back({c.name + ":interfaces", "interfaces " + JoinNames(c.interfaces) + " in the compiled unit, " +
                                                   JoinNames(p.interfaces) + " in the model"});
    }
    CompareMembers(c, p, diffs);
  }
  for (const auto& [key, p] : parsed) {
    if (compiled.contains(key)) continue;
    diffs.push_back({p.name, p.kind + " of the model is not in the compiled unit"});
    if (p.copies > 1) {
      diffs.push_back({p.name + ":copies", "declared " + std::to_string(p.copies) + " times in the model"});
    }
  }
  return diffs;
}

// ---- compiling and parsing ----------------------------------------------------------------

// "PPU Loading <path>" lines of fpc's -vt output, by lower-case unit name.
std::map<std::string, std::string> LoadedPpuFiles(const std::string& output) {
  std::map<std::string, std::string> files;
  const std::string marker = "PPU Loading ";
  for (size_t p = output.find(marker); p != std::string::npos; p = output.find(marker, p + 1)) {
    size_t end = output.find('\n', p);
    if (end == std::string::npos) end = output.size();
    const std::string path = Trim(std::string_view(output).substr(p + marker.size(), end - p - marker.size()));
    files[Lower(fs::path(path).stem().string())] = path;
  }
  return files;
}

// Compiles source into outDir and reads the compiled unit; false (with
// *error) when fpc or ppudump fails.
bool CompileUnit(const std::string& source, const std::string& outDir, CompiledUnit& result, std::string* error) {
  std::error_code made;
  fs::create_directories(outDir, made);
  std::string output;
  const int rc = test::CompileWithFpc(outDir, source, {"-vt", "-FE" + outDir}, &output);
  if (rc != 0) {
    std::string messages;
    // The search trace of -vt is long; keep fpc's own messages.
    size_t pos = 0;
    while (pos < output.size()) {
      size_t end = output.find('\n', pos);
      if (end == std::string::npos) end = output.size();
      const std::string_view line = std::string_view(output).substr(pos, end - pos);
      if (line.find("Error") != std::string_view::npos || line.find("Fatal") != std::string_view::npos) {
        messages += std::string(line) + "\n";
      }
      pos = end + 1;
    }
    *error = "fpc failed on " + source + ":\n" + messages;
    return false;
  }
  result.ppuFiles = LoadedPpuFiles(output);
  // Units fpc compiled from their sources on the way land in outDir.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(outDir, ec)) {
    if (e.path().extension() == ".ppu") result.ppuFiles[Lower(e.path().stem().string())] = e.path().string();
  }
  const std::string ppu = outDir + "/" + Lower(fs::path(source).stem().string()) + ".ppu";
  const std::string dump = RunPpuDump(ppu, true);
  JsonReader reader(dump);
  JsonValue root = reader.Read();
  if (!reader.Ok() || root.kind != JsonValue::Kind::Array || root.items.empty()) {
    *error = "ppudump -Fj failed on " + ppu + ": " + reader.Error();
    return false;
  }
  result.unit = std::move(root.items[0]);
  result.interfaces = ImplementedInterfaces(RunPpuDump(ppu, false));
  IndexDefinitions(result.unit.ArrayOf("Interface"), result.ownNames);
  return true;
}

std::string DescribeDifferences(const std::vector<Difference>& diffs) {
  std::string s;
  for (const Difference& d : diffs) s += "  " + d.item + ": " + d.detail + "\n";
  return s;
}

// One line of the list of explained differences.
struct Explained {
  std::string unit;
  std::string item;
  std::string reason;
  int line = 0;
  bool used = false;
};

std::vector<Explained> ReadExplained(const std::string& path, std::string* error) {
  std::vector<Explained> list;
  const std::string bytes = test::ReadBytes(path);
  if (bytes.empty()) {
    *error = "cannot read " + path;
    return list;
  }
  size_t pos = 0;
  int lineNr = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trim(std::string_view(bytes).substr(pos, end - pos));
    pos = end + 1;
    ++lineNr;
    if (line.empty() || line[0] == '#') continue;
    const size_t c1 = line.find(',');
    const size_t c2 = c1 == std::string::npos ? std::string::npos : line.find(',', c1 + 1);
    if (c2 == std::string::npos || Trim(line.substr(c2 + 1)).empty()) {
      *error += path + ":" + std::to_string(lineNr) + ": not \"unit, item, reason\"\n";
      continue;
    }
    list.push_back({Lower(Trim(line.substr(0, c1))), Lower(Trim(line.substr(c1 + 1, c2 - c1 - 1))),
                    Trim(line.substr(c2 + 1)), lineNr, false});
  }
  return list;
}

// ---- the fixture ------------------------------------------------------------------------

class PascalOracleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fpc_ = test::FindProgram("fpc");
    ppudump_ = test::FindProgram("ppudump");
    if (!fpc_.empty()) {
      std::string version;
      test::RunProgram({fpc_, "-iV"}, &version);
      fpcVersion_ = Trim(version);
    }
  }

  void SetUp() override {
    if (fpc_.empty()) QOR_SKIP_MISSING() << "fpc is not installed";
    if (ppudump_.empty()) QOR_SKIP_MISSING() << "ppudump is not installed (package fp-utils-3.2.2)";
    if (fpcVersion_ != "3.2.2") QOR_SKIP_MISSING() << "the sample is chosen for fpc 3.2.2, found " << fpcVersion_;
    mode_ = DelphiLanguageMode();
    ampersand_ = PascalAmpersandEscapes.load();
    generics_ = PascalGenerics.load();
    InitSourceLanguages();
    InitDelphiExplorerSupport();
    SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(std::vector<String>{u"TNotifyEvent"}));
    InitModuleExplorerRegistry();
    RegisterDelphiExplorer();
    // FPC 3.2.2's Delphi mode has generics and "&" escapes.
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    ready_ = true;
  }
  void TearDown() override {
    if (!ready_) return;
    UnregisterDelphiExplorer();
    DoneModuleExplorerRegistry();
    DoneDelphiExplorerSupport();
    DoneSourceLanguages();
    SetDelphiLanguageMode(mode_);
    PascalAmpersandEscapes.store(ampersand_);
    PascalGenerics.store(generics_);
  }

  // The model of a source text, through the registry's Pascal explorer.
  static UnitFacts ParseFacts(const String& text, int* errors = nullptr) {
    std::unique_ptr<TModuleExplorer> explorer =
        ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanPascal);
    explorer->ExploreText(nullptr, text);
    if (errors) {
      *errors = 0;
      const TMessagesItem& messages = explorer->Messages();
      for (int i = 0; i < messages.GetMsgCount(); ++i)
        *errors += messages.GetMessage(i)->Severity == TMessageSeverity::Error ? 1 : 0;
    }
    return ParsedFacts(explorer->Model());
  }

  // Compiles the file and answers its facts; fails the test when the
  // compiler or ppudump does.
  static bool CompiledFacts(const std::string& source, const std::string& outDir, UnitFacts& facts) {
    CompiledUnit compiled;
    std::string error;
    if (!CompileUnit(source, outDir, compiled, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    facts = CompiledFactsBuilder(compiled).Build();
    return true;
  }

  static inline std::string fpc_;
  static inline std::string ppudump_;
  static inline std::string fpcVersion_;

 private:
  bool ready_ = false;
  TDelphiLanguageMode mode_ = kDefaultDelphiLanguageMode;
  bool ampersand_ = false;
  bool generics_ = false;
};

// ---- a unit written for the check -----------------------------------------------------------

// Every kind of declaration the comparison reads: interfaces with GUIDs and
// ancestors, a class with an ancestor and an interface, fields in a name
// list, class variables, constants with and without a type (fpc makes the
// typed one public), overloads, a static class method, array and promoted
// properties, a nested class, a published section, an escaped name, a
// record with an operator, an object, generic classes (one with a parameter
// the compiler keeps as a class of its own) and a specialization alias, a
// class helper, members of every visibility, a class of the implementation
// section.
constexpr const char* kProbeUnit = R"(unit OracleProbe;

{$mode delphi}

interface

uses Classes;

type
  IProbe = interface
    ['{6F1D2C1E-0B5A-4E43-9F59-3C1B8C2B7A10}']
    procedure Ping;
    function Count: Integer;
  end;

  IProbe2 = interface(IProbe)
    procedure Pong;
  end;

  TProbeBase = class(TInterfacedObject, IProbe)
  private
    FCount: Integer;
    function GetItem(Index: Integer): string;
  const
    HiddenLimit = 5;
    HiddenTyped: Integer = 6;
  strict protected
    procedure Hidden; virtual;
  public
    Tag, Kind: Integer;
    class var Shared: Integer;
    const Limit = 10;
    constructor Create; overload;
    constructor Create(ACount: Integer); overload;
    procedure Ping;
    function Count: Integer;
    class function Make: TProbeBase; static;
    property Value: Integer read FCount write FCount;
    property Items[Index: Integer]: string read GetItem; default;
  end;

  TProbe = class(TProbeBase, IProbe2)
  public
    type
      TInner = class
        Data: string;
      end;
    procedure Pong;
  published
    property Value;
  end;

  TPlain = class
    FAny: Integer;
    procedure &Type;
  end;

  TPoint3 = record
  private
    FTag: Integer;
  public
    X, Y, Z: Double;
    class operator Add(const A, B: TPoint3): TPoint3;
    function Length: Double;
  end;

  TBox<T> = class
    Item: T;
    procedure Put(const AItem: T);
  end;

  TIntBox = TBox<Integer>;

  TOwnerBox<T: TPersistent> = class
    Owner: T;
  end;

  TPersisted = class(TPersistent)
  private
    FName: string;
  published
    property Name: string read FName write FName;
  end;

  TObj = object
    A: Integer;
    procedure Run;
  end;

  TStringsHelper = class helper for TStrings
    function Joined: string;
  end;

implementation

type
  THidden = class
    procedure Secret;
  end;

procedure THidden.Secret; begin end;
function TProbeBase.GetItem(Index: Integer): string; begin Result := ''; end;
procedure TProbeBase.Hidden; begin end;
constructor TProbeBase.Create; begin end;
constructor TProbeBase.Create(ACount: Integer); begin FCount := ACount; end;
procedure TProbeBase.Ping; begin end;
function TProbeBase.Count: Integer; begin Result := FCount; end;
class function TProbeBase.Make: TProbeBase; begin Result := TProbeBase.Create; end;
procedure TProbe.Pong; begin end;
procedure TPlain.&Type; begin end;
class operator TPoint3.Add(const A, B: TPoint3): TPoint3; begin Result.X := A.X + B.X; end;
function TPoint3.Length: Double; begin Result := X; end;
procedure TBox<T>.Put(const AItem: T); begin Item := AItem; end;
procedure TObj.Run; begin end;
function TStringsHelper.Joined: string; begin Result := Text; end;

end.
)";

std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
  const size_t p = text.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) text.replace(p, from.size(), to);
  return text;
}

// The written unit: what the compiler and the model hold is the same, and
// the compiled side sees every declaration (so the comparison is not empty).
TEST_F(PascalOracleTest, WrittenUnitAgrees) {
  test::TempDir dir;
  const std::string source = dir.File("oracleprobe.pas");
  test::WriteBytes(source, kProbeUnit);
  UnitFacts compiled;
  ASSERT_TRUE(CompiledFacts(source, dir.File("out"), compiled));

  // The compiled side as the comparison reads it.
  std::vector<std::string> names;
  for (const auto& [key, c] : compiled) names.push_back(c.name + " " + c.kind + " " + c.ancestor);
  EXPECT_EQ(names, (std::vector<std::string>{"IProbe interface IUnknown", "IProbe2 interface IProbe",
                                             "TBox<1> class TObject", "TObj object ", "TOwnerBox<1> class TObject",
                                             "TPersisted class TPersistent", "TPlain class TObject", "TPoint3 record ",
                                             "TProbe class TProbeBase", "TProbe.TInner class TObject",
                                             "TProbeBase class TInterfacedObject", "TStringsHelper helper "}));
  const ClassFacts& base = compiled.at("tprobebase");
  EXPECT_EQ(base.interfaces, std::vector<std::string>{"IProbe"});
  EXPECT_EQ(compiled.at("tprobe").interfaces, std::vector<std::string>{"IProbe2"});
  std::vector<std::string> visible;
  for (const auto& [key, m] : base.members) {
    if (m.visible > 0) visible.push_back(m.kind + " " + m.name + " " + std::to_string(m.visible));
  }
  // The private typed constant is public to the compiler.
  EXPECT_EQ(visible, (std::vector<std::string>{"method Count 1", "method Create 2", "field HiddenTyped 1",
                                               "property Items 1", "field Kind 1", "field Limit 1", "method Make 1",
                                               "method Ping 1", "field Shared 1", "field Tag 1", "property Value 1"}));
  EXPECT_EQ(compiled.at("tprobe").members.at("value").visibility, "published");

  int errors = 0;
  const UnitFacts parsed = ParseFacts(FromUtf8(kProbeUnit), &errors);
  EXPECT_EQ(errors, 0);
  const std::vector<Difference> diffs = Compare(compiled, parsed);
  EXPECT_TRUE(diffs.empty()) << DescribeDifferences(diffs);
}

// The comparison sees what a parser could get wrong: a member lost or
// renamed, a visibility, an ancestor, an interface, a class kind, a lost
// overload, a parameter, a routine kind, a default array property, a class
// that is not there, a class declared twice (in a branch the compiler
// drops).
TEST_F(PascalOracleTest, ComparisonReportsEveryKindOfDifference) {
  test::TempDir dir;
  const std::string source = dir.File("oracleprobe.pas");
  test::WriteBytes(source, kProbeUnit);
  UnitFacts compiled;
  ASSERT_TRUE(CompiledFacts(source, dir.File("out"), compiled));

  std::string text = kProbeUnit;
  text = ReplaceOnce(text, "    procedure Pong;\n  published", "    procedure Pang;\n  published");
  text = ReplaceOnce(text, "  TPlain = class\n", "  TPlain = class(TList)\n");
  text = ReplaceOnce(text, "TProbe = class(TProbeBase, IProbe2)", "TProbe = class(TProbeBase)");
  text = ReplaceOnce(text, "  TObj = object", "  TObj = record");
  text = ReplaceOnce(text, "    constructor Create(ACount: Integer); overload;\n", "");
  text = ReplaceOnce(text, "  public\n    X, Y, Z: Double;",
                     "  public\n    X, Y: Double;\n  private\n    Z: Double;\n  public");
  text = ReplaceOnce(text, "  published\n    property Name:", "  public\n    property Name:");
  text = ReplaceOnce(text, "  TStringsHelper = class helper for TStrings\n    function Joined: string;\n  end;\n", "");
  text = ReplaceOnce(text, "    function Count: Integer;\n    class function Make",
                     "    function Count(A: Integer): Integer;\n    class function Make");
  text = ReplaceOnce(text, "read GetItem; default;", "read GetItem;");
  text = ReplaceOnce(text, "    procedure &Type;", "    class procedure &Type;");
  text = ReplaceOnce(text, "implementation\n\ntype\n", "type\n  TExtra = class\n  end;\n\nimplementation\n\ntype\n");
  text = ReplaceOnce(text, "    property Name: string read FName write FName;\n  end;\n",
                     "    property Name: string read FName write FName;\n  end;\n"
                     "{$IFDEF NEVER}\n  TPersisted = class(TPersistent)\n  end;\n{$ENDIF}\n");
  const UnitFacts parsed = ParseFacts(FromUtf8(text));

  std::vector<std::string> items;
  for (const Difference& d : Compare(compiled, parsed)) items.push_back(d.item);
  SafeSort(items, [](const std::string& a, const std::string& b) { return a.compare(b); });
  EXPECT_EQ(items,
            (std::vector<std::string>{"TExtra", "TObj:kind", "TPersisted.Name", "TPersisted:copies", "TPlain.Type",
                                      "TPlain:ancestor", "TPoint3.Z", "TProbe.Pang", "TProbe.Pong", "TProbe:interfaces",
                                      "TProbeBase.Count", "TProbeBase.Create", "TProbeBase.Items", "TStringsHelper"}))
      << DescribeDifferences(Compare(compiled, parsed));
}

// ---- the sample of the Free Pascal sources ---------------------------------------------------

// Units with classes that compile alone in about a second or less each: the
// Delphi-mode units of the packages, and objfpc units whose class
// declarations read the same in both dialects.
const char* const kSample[] = {
    // {$mode delphi}
    "packages/fcl-base/src/csvdocument.pp",
    "packages/libtar/src/libtar.pp",
    "packages/regexpr/src/regexpr.pas",
    "packages/chm/src/fasthtmlparser.pas",
    "packages/fcl-web/src/base/ezcgi.pp",
    "packages/fcl-report/src/fpreporthtmlparser.pp",
    "packages/fcl-stl/src/glinkedlist.pp",
    "packages/rtl-generics/src/generics.defaults.pas",
    "packages/users/src/users.pp",
    // {$mode objfpc}
    "packages/fcl-base/src/contnrs.pp",
    "packages/fcl-base/src/inifiles.pp",
    "packages/fcl-base/src/custapp.pp",
    "packages/fcl-base/src/avl_tree.pp",
    "packages/fcl-base/src/fptimer.pp",
    "packages/fcl-base/src/fpexprpars.pp",
    "packages/fcl-base/src/fptemplate.pp",
    "packages/fcl-base/src/streamex.pp",
    "packages/fcl-base/src/bufstream.pp",
    "packages/fcl-base/src/fpobserver.pp",
    "packages/fcl-base/src/csvreadwrite.pp",
    "packages/fcl-json/src/fpjson.pp",
    "packages/fcl-json/src/jsonscanner.pp",
    "packages/fcl-json/src/jsonconf.pp",
    "packages/fcl-json/src/fpjsonrtti.pp",
    "packages/fcl-xml/src/dom.pp",
    "packages/fcl-xml/src/sax.pp",
    "packages/fcl-xml/src/xmlconf.pp",
    "packages/fcl-xml/src/xmltextreader.pp",
    "packages/fcl-passrc/src/pastree.pp",
    "packages/fcl-passrc/src/pscanner.pp",
    "packages/fcl-passrc/src/pparser.pp",
    "packages/fcl-registry/src/registry.pp",
    "packages/fcl-image/src/fpcanvas.pp",
    "packages/fcl-pdf/src/fppdf.pp",
    "packages/fcl-db/src/base/db.pas",
};

TEST_F(PascalOracleTest, SampleOfFreePascalUnitsAgreesWithTheCompiler) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources (fpc-source-3.2.2) are not installed";
  std::string error;
  std::vector<Explained> explained = ReadExplained(test::DataDir() + "/parser/oracle-explained.txt", &error);
  ASSERT_TRUE(error.empty()) << error;

  // QOR_ORACLE_SAMPLE="dir/a.pp:dir/b.pas" (paths below the sources) runs
  // other units instead, to try units before adding them to the sample.
  std::vector<std::string> sample(std::begin(kSample), std::end(kSample));
  const char* other = std::getenv("QOR_ORACLE_SAMPLE");
  if (other && *other) {
    sample.clear();
    for (const std::string& part : SplitList(other, ':')) sample.push_back(part);
  }

  const auto started = std::chrono::steady_clock::now();
  test::TempDir dir;
  std::string unexplained;
  int classes = 0;
  int members = 0;
  for (const std::string& relative : sample) {
    const std::string source = root + "/" + relative;
    if (!fs::exists(source)) {
      ADD_FAILURE() << "missing from the sources: " << source;
      continue;
    }
    const std::string unit = Lower(fs::path(source).stem().string());
    UnitFacts compiled;
    if (!CompiledFacts(source, dir.File(unit), compiled)) continue;
    int errors = 0;
    const UnitFacts parsed = ParseFacts(LoadTextFile(FromUtf8(source)), &errors);
    classes += static_cast<int>(compiled.size());
    for (const auto& [key, c] : compiled) members += static_cast<int>(c.members.size());
    for (const Difference& d : Compare(compiled, parsed)) {
      auto it = std::find_if(explained.begin(), explained.end(),
                             [&](const Explained& e) { return e.unit == unit && e.item == Lower(d.item); });
      if (it != explained.end()) {
        it->used = true;
      } else {
        unexplained += "  " + unit + ", " + d.item + ": " + d.detail + "\n";
      }
    }
  }
  std::string stale;
  for (const Explained& e : explained) {
    if (!e.used && !(other && *other))
      stale += "  line " + std::to_string(e.line) + ": " + e.unit + ", " + e.item + "\n";
  }
  EXPECT_TRUE(unexplained.empty()) << "differences between the compiled units and the models:\n" << unexplained;
  EXPECT_TRUE(stale.empty()) << "listed differences that no longer occur:\n" << stale;
  if (!(other && *other)) {
    // Not an empty comparison.
    EXPECT_GT(classes, 100);
    EXPECT_GT(members, 1000);
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  std::cout << "[ oracle   ] " << sample.size() << " units, " << classes << " classes, " << members << " member names, "
            << ms << " ms\n";
}

}  // namespace
}  // namespace qor

// The in-memory tree of one registry root and its text file format (private
// to the registry store; Registry.h describes the format).
//
// A key holds its values in creation order and its subkeys ordered by their
// folded names; both are found by the folded name (FoldCase of every code
// unit), so look-ups ignore case exactly as AnsiSameText does while the
// stored name keeps the case it was created with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"

namespace qor::regfile {

// Bounds of everything a root may hold; the parser refuses files beyond them
// and the store refuses changes that would exceed them.
constexpr size_t kMaxKeyNameLength = 255;      // code units
constexpr size_t kMaxValueNameLength = 16383;  // code units
constexpr size_t kMaxDepth = 512;              // key names in a path
constexpr size_t kMaxValueBytes = 1u << 20;    // data size as TRegDataInfo counts it
constexpr size_t kMaxFileBytes = 16u << 20;
constexpr size_t kMaxLineBytes = 8u << 20;

// The case-insensitive key of a name.
String Fold(StringView name);

struct Value {
  String name;
  TRegDataType type = TRegDataType::rdString;
  String text;          // rdString, rdExpandString
  int32_t integer = 0;  // rdInteger
  std::string bytes;    // rdBinary
  int DataSize() const;
  bool SameData(const Value& other) const;
};

class Key {
 public:
  explicit Key(String name = String()) : name_(std::move(name)) {}
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  const String& Name() const { return name_; }
  void SetName(String name) { name_ = std::move(name); }

  // ---- subkeys, by folded name
  Key* FindKey(StringView name) const;
  Key& EnsureKey(const String& name);  // the existing one or a new one
  bool RemoveKey(StringView name);
  // Replaces (or adds) the subkey named like tree's name; tree keeps the
  // name of an existing subkey it replaces.
  void PutKey(std::unique_ptr<Key> tree);
  const std::map<String, std::unique_ptr<Key>>& Keys() const { return keys_; }
  // The height of the tree below this key (0 without subkeys).
  size_t Height() const;

  // ---- values, in creation order
  const Value* FindValue(StringView name) const;
  // Adds or replaces by name; an existing value keeps its name's case.
  void PutValue(Value value);
  bool RemoveValue(StringView name);
  void ClearValues();
  const std::vector<Value>& Values() const { return values_; }

  std::unique_ptr<Key> Clone() const;

 private:
  String name_;
  std::map<String, std::unique_ptr<Key>> keys_;
  std::vector<Value> values_;
  std::unordered_map<String, size_t> valueIndex_;  // folded name -> index in values_
};

// Splits a '\'-separated key path into names, dropping empty ones.
std::vector<String> SplitPath(StringView path);
String JoinPath(const std::vector<String>& names);
// The key at the path, or nullptr.
Key* FindPath(Key& root, const std::vector<String>& names);

// Parses a root file. Raises ERegistryException
// "Registry file %s is damaged at line %d: <reason>" naming fileName.
std::unique_ptr<Key> Parse(std::string_view bytes, const String& fileName);
// The file text of a tree.
std::string Serialize(const Key& root);

}  // namespace qor::regfile

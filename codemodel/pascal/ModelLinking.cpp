#include "codemodel/pascal/ModelLinking.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codemodel/lex/TokenizerChars.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// Names compare in their NameKey form: upper case, every letter
// (AnsiUpperCase, one character for one). The helpers below compare and
// hash names in that form without making it.

String OverloadKeyOf(const TProcItem& item) {
  try {
    return AnsiUpperCase(item.GetOverloadKey());
  } catch (const Exception&) {
    // A parameter text that cannot be read still pairs with an identical one.
    return u"+" + AnsiUpperCase(item.Parameters());
  }
}

void AddItemWarning(TMessagesItem& messages, const String& text, const TCodeItem& item) {
  messages.AddMessageFmt(text, item.LineNr() + 1, item.ItemStartPos(), TMessageSeverity::Warning);
}

bool HasMethodBodies(TCodeItemKind kind, TDelphiLanguageMode mode) {
  switch (kind) {
    case ckClass:
    case ckObject:
    case ckHelper:
    case ckRecordHelper: return true;
    case ckRecord: return mode != dlmDelphi7Win32 && mode != dlmDelphi9Win32;
    default: return false;
  }
}

// A character of a text in NameKey form.
Char UpperOf(Char c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c;
  return ToUpper(c);
}

// a == b, compared as bytes (the character traits compare one code unit
// at a time).
bool SameUnits(StringView a, StringView b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Char)) == 0);
}

// NameKey(a) == NameKey(b), without making the keys.
bool SameNameKey(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  // Names of one routine or class are mostly spelt alike.
  if (SameUnits(a, b)) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && UpperOf(a[i]) != UpperOf(b[i])) return false;
  }
  return true;
}

// NameKey(a) < NameKey(b) (by code unit, a prefix first), without making
// the keys.
bool NameKeyLess(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const Char x = UpperOf(a[i]);
    const Char y = UpperOf(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The item as T. The kind names the class nearly always: when the item's
// exact class is Exact (a T), it is taken as it stands; any other goes
// through dynamic_cast.
template <class T, class Exact = T>
T* ItemAs(TCodeItem* item) {
  if (typeid(*item) == typeid(Exact)) return static_cast<Exact*>(item);
  return dynamic_cast<T*>(item);
}

// A character of a hash of a text's NameKey: its NameKey character, with
// ASCII letters (and some other ASCII characters with them) folded to one
// case, so that texts of one NameKey hash alike.
Char HashUnitOf(Char c) {
  const Char upper = c < 0x80 ? c : ToUpper(c);
  return upper < 0x80 ? static_cast<Char>(upper | 0x20) : upper;
}

constexpr uint64_t kHashStart = 14695981039346656037ull;
constexpr uint64_t kHashPrime = 1099511628211ull;

// One character more of a hash of a NameKey; the hash of a joined text is
// the hash of its parts with the steps of the dots between them. ASCII
// characters (nearly all of a name) fold without the case table.
uint64_t HashStep(uint64_t hash, Char c) {
  return (hash ^ (c < 0x80 ? static_cast<Char>(c | 0x20) : HashUnitOf(c))) * kHashPrime;
}

uint64_t HashSteps(uint64_t hash, StringView text) {
  for (Char c : text) hash = HashStep(hash, c);
  return hash;
}

// HashWordAt for characters that are not all ASCII.
uint64_t WideHashWordAt(StringView name, size_t at) {
  uint64_t word = 0;
  for (size_t k = 0; k < 4; ++k) word |= static_cast<uint64_t>(HashUnitOf(name[at + k])) << (16 * k);
  return word;
}

// The four characters of name from at as one word of a hash of its
// NameKey.
[[gnu::always_inline]] inline uint64_t HashWordAt(StringView name, size_t at) {
  constexpr uint64_t kHigh = 0xFF80FF80FF80FF80ull;
  constexpr uint64_t kFold = 0x0020002000200020ull;
  uint64_t word;
  std::memcpy(&word, name.data() + at, sizeof word);
  return (word & kHigh) == 0 ? word | kFold : WideHashWordAt(name, at);
}

// A hash of a name's NameKey: names of one NameKey hash alike. It reads
// the length and at most the first eight and the last eight characters
// (each character of a name up to 16), a few steps whatever the length;
// longer names that share those share a hash, and the look-up tells them
// apart by their texts. (Not a continuation of HashSteps.)
uint64_t NameHash(StringView name) {
  const size_t size = name.size();
  uint64_t hash = kHashStart ^ size;
  const auto mix = [&hash](uint64_t word) {
    hash = (hash ^ word) * kHashPrime;
    hash ^= hash >> 32;
  };
  if (size >= 8) {
    mix(HashWordAt(name, 0));
    mix(HashWordAt(name, 4));
    mix(HashWordAt(name, size - 8));
    mix(HashWordAt(name, size - 4));
  } else if (size >= 4) {
    mix(HashWordAt(name, 0));
    mix(HashWordAt(name, size - 4));
  } else {
    for (Char c : name) hash = HashStep(hash, c);
  }
  return hash;
}

// The routines of both lists by NameKey of their generic names, found
// through an open-addressing table of the groups; the names are compared in
// that form as they stand, without making the keys. Each group lists its
// declarations and its implementations in the order of their lists. One
// object serves one owner after the other; its storage is kept between them.
class TRoutineGroups {
 public:
  struct Group {
    StringView key;  // the name of its first routine
    uint64_t hash = 0;
    uint32_t declStart = 0;
    uint32_t declCount = 0;
    uint32_t implStart = 0;
    uint32_t implCount = 0;
  };

  // The groups of the lists (nullptr entries left out). With
  // implOnlyGroups, every name has a group; without, only the names that
  // have both declarations and implementations take part (the groups are
  // made from the implementations then, and declarations join them: a unit
  // may declare thousands of routines and implement a few).
  void Build(TProcItem* const* declarations, size_t declCount, TProcItem* const* implementations, size_t implCount,
             bool implOnlyGroups) {
    groups_.clear();
    decls_.clear();
    impls_.clear();
    declGroup_.clear();
    implGroup_.clear();
    const size_t count = implOnlyGroups ? declCount + implCount : implCount;
    if (count == 0) return;
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    slots_.assign(slots, kEmpty);
    // At most one group per routine: the lists never grow while they fill.
    groups_.reserve(count);
    declGroup_.reserve(declCount);
    implGroup_.reserve(implCount);
    if (implOnlyGroups) {
      for (size_t i = 0; i < declCount; ++i) {
        TProcItem* item = declarations[i];
        if (item == nullptr) continue;
        const uint32_t id = Find(NameOf(*item), true);
        ++groups_[id].declCount;
        declGroup_.push_back(id);
      }
    }
    // The lengths of the implemented names, modulo 64: names of one NameKey
    // have one length, so a declaration of another length needs no look-up.
    uint64_t lengths = 0;
    uint32_t last = kEmpty;
    for (size_t i = 0; i < implCount; ++i) {
      TProcItem* item = implementations[i];
      if (item == nullptr) continue;
      const StringView name = NameOf(*item);
      lengths |= uint64_t{1} << (name.size() % 64);
      // The implementations mostly follow the order of the declarations.
      const uint32_t id = implOnlyGroups ? FindAfter(last, name, true) : Find(name, true);
      ++groups_[id].implCount;
      implGroup_.push_back(id);
      last = id;
    }
    if (!implOnlyGroups) {
      last = kEmpty;
      for (size_t i = 0; i < declCount; ++i) {
        TProcItem* item = declarations[i];
        if (item == nullptr) continue;
        const StringView name = NameOf(*item);
        // The declarations mostly follow the order of the implementations.
        const uint32_t id = (lengths >> (name.size() % 64) & 1) != 0 ? FindAfter(last, name, false) : kEmpty;
        if (id != kEmpty) {
          ++groups_[id].declCount;
          last = id;
        }
        declGroup_.push_back(id);
      }
    }
    // Each group's items one after the other, in list order.
    uint32_t declAt = 0;
    uint32_t implAt = 0;
    for (Group& group : groups_) {
      group.declStart = declAt;
      group.implStart = implAt;
      declAt += group.declCount;
      implAt += group.implCount;
      group.declCount = 0;
      group.implCount = 0;
    }
    decls_.resize(declAt);
    impls_.resize(implAt);
    size_t next = 0;
    for (size_t i = 0; i < declCount; ++i) {
      TProcItem* item = declarations[i];
      if (item == nullptr) continue;
      const uint32_t id = declGroup_[next++];
      if (id == kEmpty) continue;
      Group& group = groups_[id];
      decls_[group.declStart + group.declCount++] = item;
    }
    next = 0;
    for (size_t i = 0; i < implCount; ++i) {
      TProcItem* item = implementations[i];
      if (item == nullptr) continue;
      Group& group = groups_[implGroup_[next++]];
      impls_[group.implStart + group.implCount++] = item;
    }
  }

  // A group of key's name has implementations.
  bool Implemented(StringView key) {
    if (slots_.empty()) return false;
    const uint32_t id = Find(key, false);
    return id != kEmpty && groups_[id].implCount != 0;
  }

  // GetGenericName without its copy.
  static StringView NameOf(const TProcItem& item) {
    const String& generic = item.GenericNameText();
    return generic.empty() ? item.Name() : StringView(generic);
  }

  const std::vector<Group>& Groups() const { return groups_; }
  size_t ImplementationCount() const { return impls_.size(); }
  TProcItem* Declaration(const Group& group, size_t i) const { return decls_[group.declStart + i]; }
  TProcItem* Implementation(const Group& group, size_t i) const { return impls_[group.implStart + i]; }
  TProcItem* const* Implementations(const Group& group) const { return impls_.data() + group.implStart; }

 private:
  static constexpr uint32_t kEmpty = static_cast<uint32_t>(-1);

  // Find, trying first the group after last (kEmpty: the first group),
  // where a list that follows the order of the groups finds its group
  // without a hash.
  uint32_t FindAfter(uint32_t last, StringView key, bool add) {
    const uint32_t next = last + 1;
    if (next < groups_.size() && SameNameKey(groups_[next].key, key)) return next;
    return Find(key, add);
  }

  // The group of key; a new one when add, else kEmpty when there is none.
  uint32_t Find(StringView key, bool add) {
    const uint64_t hash = NameHash(key);
    const size_t mask = slots_.size() - 1;
    for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
      const uint32_t id = slots_[at];
      if (id == kEmpty) {
        if (!add) return kEmpty;
        slots_[at] = static_cast<uint32_t>(groups_.size());
        groups_.push_back(Group{key, hash});
        return slots_[at];
      }
      if (groups_[id].hash == hash && SameNameKey(groups_[id].key, key)) return id;
    }
  }

  std::vector<uint32_t> slots_;
  std::vector<Group> groups_;
  std::vector<TProcItem*> decls_;
  std::vector<TProcItem*> impls_;
  std::vector<uint32_t> declGroup_;
  std::vector<uint32_t> implGroup_;
};

// True when a and b have the same overload key by their parameter texts
// alone: the key is a function of the parameter text and the language, plus
// the result type for operators.
bool SameKeyByText(const TProcItem& a, const TProcItem& b) {
  return a.MethodKind() != mkOperator && b.MethodKind() != mkOperator && SameUnits(a.Parameters(), b.Parameters()) &&
         a.GetLanguageKind() == b.GetLanguageKind();
}

// A blank of a parameter text, and a character of a plain ASCII word.
bool IsTextBlank(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsPlainWordChar(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Where a plain default value that begins at from ends: at the ";" that
// follows it or at the end of text (blanks before them passed over); npos
// when the value is not plain. Plain: a run of ASCII letters, digits and
// "_", or a quoted string on one line, either with a sign before it. The
// parameter parser takes such a value as one valid default, and the
// overload key leaves defaults out.
size_t PlainDefaultEnd(StringView text, size_t from) {
  size_t at = from;
  while (at < text.size() && IsTextBlank(text[at])) ++at;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) ++at;
  if (at == text.size()) return StringView::npos;
  if (text[at] == u'\'') {
    for (++at;; ++at) {
      if (at == text.size() || text[at] == u'\r' || text[at] == u'\n') return StringView::npos;
      if (text[at] != u'\'') continue;
      if (at + 1 < text.size() && text[at + 1] == u'\'') {
        ++at;  // a doubled quote stands for one
        continue;
      }
      ++at;
      break;
    }
  } else {
    const size_t start = at;
    while (at < text.size() && IsPlainWordChar(text[at])) ++at;
    if (at == start) return StringView::npos;
  }
  while (at < text.size() && IsTextBlank(text[at])) ++at;
  return at == text.size() || text[at] == u';' ? at : StringView::npos;
}

// True when two Pascal parameter texts hold the same tokens but for the case
// of their letters and the blanks between them, and brace comments among
// the names of a parameter section, and plain default values (which count
// as absent): blanks next to punctuation are dropped and other runs of
// blanks count as one (such a comment counts as blanks). Texts with
// anything past plain ASCII letters, digits, blanks, such comments, such
// defaults and punctuation (quotes, other comments, directives, other
// characters) and blank texts are left to the keys.
bool SameTokensIgnoringCase(StringView a, StringView b) {
  const auto punctuation = [](Char c) {
    switch (c) {
      case u':':
      case u';':
      case u',':
      case u'(':
      case u')':
      case u'[':
      case u']':
      case u'=':
      case u'.': return true;
      default: return false;
    }
  };
  // The next character of a text in that form: 0 at its end, a blank for a
  // run of blanks between two words.
  struct Reader {
    StringView text;
    size_t at = 0;
    bool fault = false;
    bool inType = false;  // past the colon of a parameter section
    int depth = 0;        // of brackets
  };
  const auto next = [&](Reader& r) -> Char {
    const size_t start = r.at;
    for (;;) {
      while (r.at < r.text.size() && IsTextBlank(r.text[r.at])) ++r.at;
      if (r.at == r.text.size() || r.text[r.at] != u'{') break;
      // A brace comment among the names counts as blanks (the key keeps the
      // text of a type as written); a directive is left to the keys.
      const size_t close = r.text.find(u'}', r.at + 1);
      if (r.inType || close == StringView::npos || (r.at + 1 < r.text.size() && r.text[r.at + 1] == u'$')) {
        r.fault = true;
        return 0;
      }
      r.at = close + 1;
    }
    if (r.at == r.text.size()) return 0;
    Char c = r.text[r.at];
    if (!IsPlainWordChar(c) && !punctuation(c)) {
      r.fault = true;
      return 0;
    }
    if (r.at > start && start > 0 && IsPlainWordChar(c) && IsPlainWordChar(r.text[start - 1])) return u' ';
    if (c == u'=' && r.inType && r.depth == 0) {
      // A default value is no part of the key: a plain one (see
      // PlainDefaultEnd) is passed over as if absent, so that a declaration
      // with defaults meets its implementation without them.
      const size_t end = PlainDefaultEnd(r.text, r.at + 1);
      if (end != StringView::npos) {
        r.at = end;
        if (r.at == r.text.size()) return 0;
        c = r.text[r.at];  // the ";" that ends the section
      }
    }
    ++r.at;
    if (c == u'(' || c == u'[') ++r.depth;
    if (c == u')' || c == u']') --r.depth;
    if (c == u':') r.inType = true;
    if (c == u';' && r.depth == 0) r.inType = false;
    return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c;
  };
  Reader ra{a};
  Reader rb{b};
  for (bool first = true;; first = false) {
    const Char ca = next(ra);
    const Char cb = next(rb);
    if (ra.fault || rb.fault || ca != cb) return false;
    if (ca == 0) return !first;  // blank texts are left to the keys
    // Word characters that follow at once in both texts (most of a
    // parameter text) read as they stand but for case, and leave the
    // readers' state as it is: they are passed here, without the reader's
    // other tests.
    while (ra.at < a.size() && rb.at < b.size() && IsPlainWordChar(a[ra.at]) && IsPlainWordChar(b[rb.at])) {
      if (lex_detail::AsciiLower(a[ra.at]) != lex_detail::AsciiLower(b[rb.at])) return false;
      ++ra.at;
      ++rb.at;
    }
  }
}

// True when a and b have the same overload key by their parameter texts,
// without making the keys: the texts are the same, or hold the same Pascal
// tokens but for case, blanks and plain defaults (the key reads the tokens,
// ignoring case, and leaves the defaults out). False leaves it to the keys.
bool SameKeyByTokens(const TProcItem& a, const TProcItem& b) {
  if (SameKeyByText(a, b)) return true;
  return a.MethodKind() != mkOperator && b.MethodKind() != mkOperator && a.GetLanguageKind() == b.GetLanguageKind() &&
         a.GetLanguageKind() != TSourceLanguageKind::lanCSharp &&
         SameTokensIgnoringCase(a.Parameters(), b.Parameters());
}

// OverloadKeyOf(a) == OverloadKeyOf(b), without making the keys where the
// texts tell.
bool SameOverloadKey(const TProcItem& a, const TProcItem& b) {
  return SameKeyByTokens(a, b) || OverloadKeyOf(a) == OverloadKeyOf(b);
}

void Link(TProcItem& declaration, TProcItem& implementation) {
  declaration.SetImplRef(&implementation);
  implementation.SetDeclRef(&declaration);
}

// Groups up to this size are paired by a scan, larger ones through a table
// of their keys.
constexpr size_t kScannedGroup = 32;

// The overloads of one name paired: each candidate in turn links to the
// last member of the group not linked yet that has its overload key. The
// keys are made only where the parameter texts cannot tell: a member whose
// text tells it has the candidate's key (SameKeyByTokens) is taken unless a
// later free member (of another text) might share that key. Returns the
// number of pairs.
size_t PairByScan(const std::vector<TProcItem*>& candidates, TProcItem* const* members, size_t count,
                  std::vector<bool>& candidateLinked, std::vector<bool>& memberLinked, std::vector<String>& keys,
                  std::vector<bool>& keyKnown) {
  keys.resize(std::max(keys.size(), count));
  keyKnown.assign(count, false);
  const auto keyOf = [&](size_t g) -> const String& {
    if (!keyKnown[g]) {
      keys[g] = OverloadKeyOf(*members[g]);
      keyKnown[g] = true;
    }
    return keys[g];
  };
  size_t linked = 0;
  for (size_t c = 0; c < candidates.size(); ++c) {
    const TProcItem& candidate = *candidates[c];
    size_t chosen = count;
    for (size_t g = count; g-- > 0;) {
      if (!memberLinked[g] && SameKeyByTokens(candidate, *members[g])) {
        chosen = g;
        break;
      }
    }
    if (chosen != count) {
      const size_t same = chosen;
      for (size_t g = count; g-- > same + 1;) {
        if (!memberLinked[g] && keyOf(g) == keyOf(same)) {
          chosen = g;
          break;
        }
      }
    } else {
      const String key = OverloadKeyOf(candidate);
      for (size_t g = count; g-- > 0;) {
        if (!memberLinked[g] && keyOf(g) == key) {
          chosen = g;
          break;
        }
      }
    }
    if (chosen == count) continue;
    Link(*candidates[c], *members[chosen]);
    candidateLinked[c] = true;
    memberLinked[chosen] = true;
    ++linked;
  }
  return linked;
}

// An implementation without declaration: a stub method in a class owner.
void Unmatched(TClassItem& cls, TProcItem& implementation, TMessagesItem& messages) {
  auto* stub = cls.Add<TMethodItem>();
  stub->Assign(implementation);
  stub->SetStub(true);
  stub->SetDeclRef(nullptr);
  Link(*stub, implementation);
  if (!cls.Stub())
    AddItemWarning(messages, Format(kDeclarationNotFound, {cls.Name(), implementation.Name()}), implementation);
}

// MatchRoutines for one owner after the other, with its working storage
// kept between them.
class TRoutineMatcher {
 public:
  // MatchRoutines; cls is the owner when it is a class item, else nullptr
  // (the owner itself takes no part then).
  void Match(TClassItem* cls, TProcItem* const* declarations, size_t declCount, TProcItem* const* implementations,
             size_t implCount, TMessagesItem& messages);

 private:
  // What a group leaves to report: an implementation linked with a
  // different parameter list, or its implementations without declaration.
  struct Report {
    uint32_t group;
    uint32_t different;  // the implementation warned about, or kNoWarning
  };
  static constexpr uint32_t kNoWarning = static_cast<uint32_t>(-1);

  TRoutineGroups routines_;
  std::vector<Report> reports_;
  std::vector<TProcItem*> candidates_;
  std::vector<bool> candidateLinked_;
  std::vector<bool> groupLinked_;
  std::unordered_map<String, std::vector<size_t>> groupByKey_;
  // The overload keys of the group, and its members (but operators) by
  // parameter text.
  std::vector<String> groupKeys_;
  std::unordered_map<StringView, size_t> groupByText_;
  std::vector<String> scanKeys_;
  std::vector<bool> scanKeyKnown_;
  // Which implementations are linked, by their place in their groups.
  std::vector<bool> implLinked_;
};

void TRoutineMatcher::Match(TClassItem* cls, TProcItem* const* declarations, size_t declCount,
                            TProcItem* const* implementations, size_t implCount, TMessagesItem& messages) {
  // Nothing to link or report: no implementations, or no declarations in
  // an owner that takes no stub methods.
  const bool stubs = cls != nullptr;
  if (implCount == 0 || (declCount == 0 && !stubs)) return;
  // Without stub methods, only the names that have declarations report.
  routines_.Build(declarations, declCount, implementations, implCount, stubs);
  const std::vector<TRoutineGroups::Group>& groups = routines_.Groups();
  const TRoutineGroups& routines = routines_;
  reports_.clear();
  implLinked_.assign(routines.ImplementationCount(), false);

  for (uint32_t id = 0; id < groups.size(); ++id) {
    const TRoutineGroups::Group& entry = groups[id];
    // Without stub methods, implementations without declarations neither
    // link nor report.
    if (entry.implCount == 0 || (entry.declCount == 0 && !stubs)) continue;
    if (entry.declCount == 1 && entry.implCount == 1) {
      // The common case: one declaration, one implementation. They belong
      // together; a different parameter list is reported.
      TProcItem& declaration = *routines.Declaration(entry, 0);
      TProcItem& implementation = *routines.Implementation(entry, 0);
      const bool same = SameOverloadKey(declaration, implementation);
      Link(declaration, implementation);
      implLinked_[entry.implStart] = true;
      if (!same) reports_.push_back({id, 0});
      continue;
    }
    // The candidates from the last, the group from the first.
    candidates_.clear();
    for (size_t i = entry.declCount; i-- > 0;) candidates_.push_back(routines.Declaration(entry, i));
    const auto member = [&](size_t g) { return routines.Implementation(entry, g); };
    const size_t groupSize = entry.implCount;

    candidateLinked_.assign(candidates_.size(), false);
    groupLinked_.assign(groupSize, false);
    uint32_t different = kNoWarning;
    size_t linkedCount = 0;
    if (!candidates_.empty() && groupSize <= kScannedGroup && candidates_.size() <= kScannedGroup) {
      linkedCount = PairByScan(candidates_, routines.Implementations(entry), groupSize, candidateLinked_, groupLinked_,
                               scanKeys_, scanKeyKnown_);
    } else if (!candidates_.empty()) {
      groupByKey_.clear();
      groupKeys_.clear();
      groupByText_.clear();
      for (size_t g = 0; g < groupSize; ++g) {
        groupKeys_.push_back(OverloadKeyOf(*member(g)));
        groupByKey_[groupKeys_.back()].push_back(g);
        if (member(g)->MethodKind() != mkOperator) groupByText_.emplace(StringView(member(g)->Parameters()), g);
      }
      for (size_t c = 0; c < candidates_.size(); ++c) {
        // A declaration usually repeats its implementation's parameter text:
        // that implementation's key is its key too, without reading the text
        // again.
        const TProcItem& candidate = *candidates_[c];
        const auto same = candidate.MethodKind() != mkOperator ? groupByText_.find(StringView(candidate.Parameters()))
                                                               : groupByText_.end();
        const bool sameKey =
            same != groupByText_.end() && member(same->second)->GetLanguageKind() == candidate.GetLanguageKind();
        auto it = groupByKey_.find(sameKey ? groupKeys_[same->second] : OverloadKeyOf(candidate));
        if (it == groupByKey_.end() || it->second.empty()) continue;
        // The member of the group nearest its end.
        const size_t g = it->second.back();
        it->second.pop_back();
        Link(*candidates_[c], *member(g));
        candidateLinked_[c] = true;
        groupLinked_[g] = true;
        ++linkedCount;
      }
    }
    if (candidates_.size() - linkedCount == 1 && groupSize - linkedCount == 1) {
      // One declaration and one implementation left over: they belong
      // together, with different parameter lists.
      size_t c = 0;
      while (candidateLinked_[c]) ++c;
      size_t g = 0;
      while (groupLinked_[g]) ++g;
      different = static_cast<uint32_t>(g);
      Link(*candidates_[c], *member(g));
      candidateLinked_[c] = true;
      groupLinked_[g] = true;
    }
    bool unmatched = false;
    for (size_t g = 0; g < groupSize; ++g) {
      implLinked_[entry.implStart + g] = groupLinked_[g];
      unmatched = unmatched || !groupLinked_[g];
    }
    if (different != kNoWarning || (unmatched && stubs)) reports_.push_back({id, different});
  }
  if (reports_.empty()) return;

  // The reports in the order of the names: from the highest down while
  // declarations are left, that is down to the highest name not above the
  // lowest declared one; the names below it from the lowest up.
  std::sort(reports_.begin(), reports_.end(), [&groups](const Report& a, const Report& b) {
    return NameKeyLess(groups[b.group].key, groups[a.group].key);
  });
  size_t descending = 0;  // the reports met from the highest down
  bool anyDeclaration = false;
  StringView lowest;
  bool lowestImplemented = false;
  if (stubs) {
    for (const TRoutineGroups::Group& group : groups) {
      if (group.declCount == 0) continue;
      // Names of one NameKey share one group.
      if (!anyDeclaration || NameKeyLess(group.key, lowest)) {
        lowest = group.key;
        lowestImplemented = group.implCount != 0;
      }
      anyDeclaration = true;
    }
  } else {
    // The groups hold only the implemented names: the lowest declared name
    // comes from the declarations themselves.
    for (size_t i = 0; i < declCount; ++i) {
      if (declarations[i] == nullptr) continue;
      const StringView name = TRoutineGroups::NameOf(*declarations[i]);
      if (!anyDeclaration || NameKeyLess(name, lowest)) lowest = name;
      anyDeclaration = true;
    }
    lowestImplemented = anyDeclaration && routines_.Implemented(lowest);
  }
  if (anyDeclaration) {
    while (descending < reports_.size() && !NameKeyLess(groups[reports_[descending].group].key, lowest)) {
      ++descending;
    }
    // The highest name below the lowest declared one still meets the
    // declarations, when none of the lowest name is implemented.
    if (!lowestImplemented && descending < reports_.size()) ++descending;
  }
  std::reverse(reports_.begin() + static_cast<std::ptrdiff_t>(descending), reports_.end());
  for (const Report& report : reports_) {
    const TRoutineGroups::Group& entry = groups[report.group];
    if (report.different != kNoWarning) {
      AddItemWarning(messages, kDifferentParameterList, *routines.Implementation(entry, report.different));
    }
    if (!stubs) continue;
    for (size_t g = 0; g < entry.implCount; ++g) {
      if (!implLinked_[entry.implStart + g]) Unmatched(*cls, *routines.Implementation(entry, g), messages);
    }
  }
}

// The reference names of the classes (TCodeItem::GetScopedGenericName, in
// NameKey form), by hash: a class's hash continues the hash of its scope
// owner's name, which is computed once and remembered, so that each class
// costs its own part however deeply it is nested (building every scoped
// name as text costs the square of the depth). A hash is confirmed by
// comparing the names part by part.
class TClassNames {
 public:
  // The hash of the item's reference name.
  uint64_t OfItem(const TCodeItem& item) {
    const TCodeItem* owner = item.GetOwnerItem();
    if (!IsScope(owner)) return HashSteps(kHashStart, PartOf(item));
    auto known = owners_.find(&item);
    if (known != owners_.end()) return known->second;
    // The scope path, innermost first, up to the first owner known already.
    path_.clear();
    uint64_t hash = kHashStart;
    bool dot = false;
    for (const TCodeItem* at = &item;;) {
      if (at != &item) {
        known = owners_.find(at);
        if (known != owners_.end()) {
          hash = known->second;
          dot = true;
          break;
        }
      }
      path_.push_back(at);
      at = at->GetOwnerItem();
      if (!IsScope(at)) break;
    }
    for (size_t i = path_.size(); i-- > 0;) {
      if (dot) hash = HashStep(hash, u'.');
      hash = HashSteps(hash, PartOf(*path_[i]));
      dot = true;
      owners_.emplace(path_[i], hash);
    }
    return hash;
  }

  // The hash of a dotted name's text.
  static uint64_t OfText(StringView text) { return HashSteps(kHashStart, text); }

  // The item's reference name has the NameKey of text.
  static bool Same(const TCodeItem& item, StringView text) {
    size_t end = text.size();
    for (const TCodeItem* at = &item;;) {
      const StringView part = PartOf(*at);
      if (part.size() > end || !SameNameKey(part, text.substr(end - part.size(), part.size()))) return false;
      end -= part.size();
      at = at->GetOwnerItem();
      if (!IsScope(at)) return end == 0;
      if (end == 0 || text[end - 1] != u'.') return false;
      --end;
    }
  }

  // The two items' reference names have one NameKey.
  bool Same(const TCodeItem& a, const TCodeItem& b) {
    text_.clear();
    for (const TCodeItem* at = &b; at != nullptr; at = at->GetOwnerItem()) {
      if (at != &b && !IsScope(at)) break;
      const StringView part = PartOf(*at);
      text_.insert(0, part);
      if (IsScope(at->GetOwnerItem())) text_.insert(0, 1, u'.');
    }
    return Same(a, text_);
  }

 private:
  static constexpr TCodeItems kScopeKinds = kClassLikeKinds | TCodeItems{ckNameSpace, ckEnum};

  static bool IsScope(const TCodeItem* item) { return item != nullptr && kScopeKinds.Contains(item->Kind()); }

  // GetGenericName without its copy.
  static StringView PartOf(const TCodeItem& item) {
    const String& generic = item.GenericNameText();
    return generic.empty() ? item.Name() : StringView(generic);
  }

  std::unordered_map<const TCodeItem*, uint64_t> owners_;
  std::vector<const TCodeItem*> path_;
  String text_;
};

// An open-addressing table of 64-bit hashes to ids, the ids confirmed by
// the caller's test.
class THashedIds {
 public:
  static constexpr uint32_t kNone = static_cast<uint32_t>(-1);

  void Reset(size_t count) {
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    slots_.assign(slots, Slot{0, kNone});
    used_ = 0;
  }

  // The id under hash that same accepts; kNone when there is none, after
  // which Add may add one for hash.
  template <class Same>
  uint32_t Find(uint64_t hash, Same same) {
    const size_t mask = slots_.size() - 1;
    for (at_ = static_cast<size_t>(hash) & mask; slots_[at_].id != kNone; at_ = (at_ + 1) & mask) {
      if (slots_[at_].hash == hash && same(slots_[at_].id)) return slots_[at_].id;
    }
    return kNone;
  }

  // After a Find of hash that found nothing.
  void Add(uint64_t hash, uint32_t id) {
    slots_[at_] = Slot{hash, id};
    if (++used_ * 2 > slots_.size()) Grow();
  }

 private:
  struct Slot {
    uint64_t hash;
    uint32_t id;
  };

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{0, kNone});
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.id == kNone) continue;
      size_t at = static_cast<size_t>(slot.hash) & mask;
      while (slots_[at].id != kNone) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t at_ = 0;
};

// A class-like reference name of the model, with the classes of that name
// that have method bodies (the branches of a conditional, or a broken copy
// and the declaration it begins) and its implementations: where they lie in
// TLinkStorage's lists once those are laid out.
struct TClassName {
  const TClassItem* first;  // the first class of the name
  uint32_t copyCount = 0;   // its classes with method bodies
  uint32_t copyStart = 0;
  uint32_t implCount = 0;
  uint32_t implStart = 0;
};

// The working storage of the linking passes. Each list is emptied where a
// pass begins to use it; what the lists hold between passes means nothing.
struct TLinkStorage {
  TRoutineMatcher matcher;
  // The top-level routines: the method implementations, and the procedures
  // split into declarations (procs) and implementations.
  std::vector<TMethodImplItem*> impls;
  std::vector<TProcItem*> procs;
  std::vector<TProcItem*> implementations;
  // LinkMethods.
  THashedIds ids;
  std::vector<TClassName> names;
  std::vector<std::pair<TClassItem*, uint32_t>> bodied;  // the classes with method bodies, by name
  std::vector<uint32_t> order;                           // the names in the order of their first bodied class
  std::vector<uint32_t> implName;
  std::vector<uint32_t> undeclared;  // the names without class, in the order of their first implementation
  std::vector<TClassItem*> copies;
  std::vector<TProcItem*> byName;
  // The declarations met with one name (LinkMethods).
  std::vector<TProcItem*> declarations;
};

// The linking storage kept between parses: a parse that took its storage
// from here fills lists that have their room already, instead of growing
// them again through ever larger heap blocks (which, after the frees of the
// model the parse replaced, makes the heap merge all its small free
// blocks). A parse takes one storage and gives it back, so each thread of
// the background parse works on its own. At most kKept are kept, and none
// that served a model of more than kMaxEntries top-level routines and class
// names together, so that what is kept stays small.
//
// The slots are plain atomic pointers, which need no construction and stay
// usable while static objects are destroyed (a parse that ends then still
// gives its storage back). What they hold is freed when the program ends or
// the library that holds the linking is unloaded, so that an unloaded
// add-in leaves no memory behind.
class TLinkStorageShelf {
 public:
  static constexpr size_t kKept = 4;
  static constexpr size_t kMaxEntries = 16384;

  static std::unique_ptr<TLinkStorage> Take() {
    for (std::atomic<TLinkStorage*>& slot : slots_) {
      if (slot.load(std::memory_order_relaxed) == nullptr) continue;
      if (TLinkStorage* storage = slot.exchange(nullptr, std::memory_order_acquire)) {
        return std::unique_ptr<TLinkStorage>(storage);
      }
    }
    return std::make_unique<TLinkStorage>();
  }

  // Keeps storage for a later parse, or frees it.
  static void Give(std::unique_ptr<TLinkStorage> storage) noexcept {
    if (!storage ||
        storage->impls.size() + storage->procs.size() + storage->implementations.size() + storage->names.size() >
            kMaxEntries)
      return;
    for (std::atomic<TLinkStorage*>& slot : slots_) {
      TLinkStorage* empty = nullptr;
      if (slot.compare_exchange_strong(empty, storage.get(), std::memory_order_release, std::memory_order_relaxed)) {
        storage.release();
        return;
      }
    }
  }

 private:
  // Frees the kept storage at the end of the program or on unloading.
  struct TDrain {
    ~TDrain() {
      for (std::atomic<TLinkStorage*>& slot : slots_) delete slot.exchange(nullptr, std::memory_order_acquire);
    }
  };

  static std::atomic<TLinkStorage*> slots_[kKept];
  static TDrain drain_;
};

std::atomic<TLinkStorage*> TLinkStorageShelf::slots_[TLinkStorageShelf::kKept] = {};
TLinkStorageShelf::TDrain TLinkStorageShelf::drain_;

// The top-level method implementations (when withImpls) and procedures
// (when withProcs) of the model into storage, in model order. A procedure
// before the implementation section, or a forward one that is not external,
// is a declaration (and public); the others are implementations. The split
// is made in this walk, so that each procedure is reached once before the
// matching reads its name.
void CollectTopLevel(const TModuleItem& model, TLinkStorage& storage, bool withImpls, bool withProcs) {
  const int implLine = model.ImplLineNr();
  for (int i = 0; i < model.GetChildCount(); ++i) {
    TCodeItem* child = model.GetChild(i);
    const TCodeItemKind kind = child->Kind();
    if (kind == ckMethodImpl && withImpls) {
      if (auto* impl = ItemAs<TMethodImplItem>(child)) storage.impls.push_back(impl);
    } else if (kind == ckProcedure && withProcs) {
      if (auto* proc = ItemAs<TProcItem, TProcData>(child)) {
        const bool beforeImplementation = proc->LineNr() < implLine;
        const bool forward = proc->HasDirective(pdForward) && !proc->HasDirective(pdExternal);
        (beforeImplementation || forward ? storage.procs : storage.implementations).push_back(proc);
        proc->SetIsPublic(beforeImplementation);
      }
    }
  }
}

// LinkMethodImplementations over storage's implementations (impls).
void LinkMethods(TModuleItem& model, TDelphiLanguageMode mode, TLinkStorage& storage, TMessagesItem& messages) {
  const std::vector<TMethodImplItem*>& impls = storage.impls;
  if (impls.empty()) return;
  // The reference names of every class-like item, at every nesting level:
  // one entry per name.
  TClassNames classNames;
  THashedIds& ids = storage.ids;
  std::vector<TClassName>& names = storage.names;
  std::vector<std::pair<TClassItem*, uint32_t>>& bodied = storage.bodied;
  std::vector<uint32_t>& order = storage.order;
  names.clear();
  bodied.clear();
  order.clear();
  const std::vector<TTypeItem*>& types = model.Types();
  ids.Reset(types.size() + impls.size());
  for (TTypeItem* type : types) {
    if (!IsClassLikeKind(type->Kind())) continue;
    auto* cls = ItemAs<TClassItem>(type);
    if (cls == nullptr) continue;
    const uint64_t hash = classNames.OfItem(*cls);
    uint32_t id = ids.Find(hash, [&](uint32_t at) { return classNames.Same(*names[at].first, *cls); });
    if (id == THashedIds::kNone) {
      id = static_cast<uint32_t>(names.size());
      names.push_back(TClassName{cls});
      ids.Add(hash, id);
    }
    if (!HasMethodBodies(cls->Kind(), mode)) continue;
    if (names[id].copyCount++ == 0) order.push_back(id);
    bodied.emplace_back(cls, id);
  }

  // The implementations, in model order, by class name: a class the model
  // declares, else a name of its own (after the class names).
  const uint32_t classNameCount = static_cast<uint32_t>(names.size());
  std::vector<uint32_t>& implName = storage.implName;
  std::vector<uint32_t>& undeclared = storage.undeclared;
  implName.clear();
  implName.reserve(impls.size());
  undeclared.clear();
  // The implementations of one class mostly follow one another: one that
  // names the class as the one before it takes that one's name.
  StringView lastText;
  uint32_t lastId = THashedIds::kNone;
  for (TMethodImplItem* impl : impls) {
    const StringView text = impl->RefBaseClass();
    if (lastId != THashedIds::kNone && SameUnits(text, lastText)) {
      ++names[lastId].implCount;
      implName.push_back(lastId);
      continue;
    }
    const uint64_t hash = TClassNames::OfText(text);
    uint32_t id = ids.Find(hash, [&](uint32_t at) {
      return at < classNameCount ? TClassNames::Same(*names[at].first, text)
                                 : SameNameKey(impls[names[at].implStart]->RefBaseClass(), text);
    });
    if (id == THashedIds::kNone) {
      id = static_cast<uint32_t>(names.size());
      // Until the lists are laid out, implStart of such a name is its first
      // implementation.
      names.push_back(TClassName{nullptr, 0, 0, 0, static_cast<uint32_t>(implName.size())});
      ids.Add(hash, id);
      undeclared.push_back(id);
    }
    ++names[id].implCount;
    implName.push_back(id);
    lastText = text;
    lastId = id;
  }

  // Each name's classes and implementations one after the other, in order.
  std::vector<TClassItem*>& copies = storage.copies;
  std::vector<TProcItem*>& byName = storage.byName;
  copies.assign(bodied.size(), nullptr);
  byName.assign(impls.size(), nullptr);
  uint32_t copyAt = 0;
  uint32_t implAt = 0;
  for (TClassName& name : names) {
    name.copyStart = copyAt;
    name.implStart = implAt;
    copyAt += name.copyCount;
    implAt += name.implCount;
    name.copyCount = 0;
    name.implCount = 0;
  }
  for (const auto& [cls, id] : bodied) copies[names[id].copyStart + names[id].copyCount++] = cls;
  for (size_t i = 0; i < impls.size(); ++i) {
    TClassName& name = names[implName[i]];
    byName[name.implStart + name.implCount++] = impls[i];
  }

  // The classes of one name meet its implementations together, so that
  // each implementation links to the copy that declares it; stub methods go
  // to the first copy that is not bad-format.
  TRoutineMatcher& matcher = storage.matcher;
  std::vector<TProcItem*>& declarations = storage.declarations;
  for (uint32_t id : order) {
    const TClassName& name = names[id];
    if (name.implCount == 0) continue;
    declarations.clear();
    TClassItem* owner = nullptr;
    for (uint32_t c = 0; c < name.copyCount; ++c) {
      TClassItem* cls = copies[name.copyStart + c];
      if (owner == nullptr && !cls->GetBadFormat()) owner = cls;
      for (int i = 0; i < cls->GetChildCount(); ++i) {
        TCodeItem* child = cls->GetChild(i);
        if (child->Kind() != ckMethod) continue;
        if (auto* method = ItemAs<TProcItem, TMethodItem>(child)) declarations.push_back(method);
      }
    }
    if (owner == nullptr) owner = copies[name.copyStart];
    matcher.Match(owner, declarations.data(), declarations.size(), byName.data() + name.implStart, name.implCount,
                  messages);
  }

  // Implementations of classes the model does not declare: one stub class
  // per name, at the first of its implementations.
  for (uint32_t id : undeclared) {
    const TClassName& name = names[id];
    const TMethodImplItem& first = *static_cast<TMethodImplItem*>(byName[name.implStart]);
    auto* stub = model.Add<TClassItem>();
    stub->SetParsedName(first.BaseClass());
    stub->SetGenericNameText(String(first.RefBaseClass()));
    stub->SetBadFormat(true);
    stub->SetStub(true);
    AddItemWarning(messages, Format(kClassInterfaceNotFound, {String(first.RefBaseClass())}), first);
    matcher.Match(stub, nullptr, 0, byName.data() + name.implStart, name.implCount, messages);
  }
}

// LinkProcedures over storage's procedures (procs and implementations; the
// model takes no stub methods).
void LinkProcs(TLinkStorage& storage, TMessagesItem& messages) {
  storage.matcher.Match(nullptr, storage.procs.data(), storage.procs.size(), storage.implementations.data(),
                        storage.implementations.size(), messages);
}

}  // namespace

void MatchRoutines(TCodeItem& owner, std::vector<TProcItem*> declarations, std::vector<TProcItem*> implementations,
                   TMessagesItem& messages) {
  TRoutineMatcher matcher;
  matcher.Match(ItemAs<TClassItem>(&owner), declarations.data(), declarations.size(), implementations.data(),
                implementations.size(), messages);
}

void LinkMethodImplementations(TModuleItem& model, TDelphiLanguageMode mode, TMessagesItem& messages) {
  TLinkStorage storage;
  CollectTopLevel(model, storage, true, false);
  LinkMethods(model, mode, storage, messages);
}

void LinkProcedures(TModuleItem& model, TMessagesItem& messages) {
  TLinkStorage storage;
  CollectTopLevel(model, storage, false, true);
  LinkProcs(storage, messages);
}

void RunPascalLinkingPasses(TModuleItem& model, TMessagesItem& messages, TClassItemWarnings messageFlags,
                            bool detailedMetaDataHints, TDelphiLanguageMode mode) {
  ReportClassWarnings(model, messageFlags, detailedMetaDataHints, messages);
  // One walk of the top level for both passes: the method pass adds only
  // stub classes to it.
  std::unique_ptr<TLinkStorage> storage = TLinkStorageShelf::Take();
  storage->impls.clear();
  storage->procs.clear();
  storage->implementations.clear();
  CollectTopLevel(model, *storage, true, true);
  LinkMethods(model, mode, *storage, messages);
  LinkProcs(*storage, messages);
  TLinkStorageShelf::Give(std::move(storage));
}

}  // namespace qor

#include "codemodel/pascal/ModelLinking.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "codemodel/model/ClassItems.h"
#include "codemodel/model/MemberItems.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

namespace qor {

namespace {

// The form names are compared in: upper case (every letter).
String NameKey(StringView name) { return AnsiUpperCase(name); }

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

// The reference names of the classes, interned part by part: a name is the
// id of its last part under the id of the name before it, so that each
// class costs its own part however deeply it is nested (building every
// scoped name as text costs the square of the depth). Parts are the texts
// between the dots of the joined name, upper-cased, so two names have the
// same id exactly when their joined texts have the same NameKey.
class TScopedNameIds {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The id of a class's reference name (its GetScopedGenericName); the ids
  // of the owners on its scope path are computed once and remembered.
  size_t OfItem(const TCodeItem& item) {
    // The scope path, innermost first, up to the first owner known already.
    std::vector<const TCodeItem*> path;
    size_t id = kRoot;
    for (const TCodeItem* at = &item; at != nullptr; at = at->GetOwnerItem()) {
      if (at != &item && !kScopeKinds.Contains(at->Kind())) break;
      auto known = items_.find(at);
      if (known != items_.end()) {
        id = known->second;
        break;
      }
      path.push_back(at);
    }
    for (size_t i = path.size(); i-- > 0;) {
      id = Chain(id, path[i]->GetGenericName(), true);
      items_.emplace(path[i], id);
    }
    return id;
  }

  // The id of a dotted name's text; kNone when no class has that name.
  size_t OfText(const String& text) { return Chain(kRoot, text, false); }

 private:
  static constexpr size_t kRoot = 0;
  static constexpr TCodeItems kScopeKinds = kClassLikeKinds | TCodeItems{ckNameSpace, ckEnum};

  struct Key {
    size_t parent;
    String part;
    bool operator==(const Key& other) const { return parent == other.parent && part == other.part; }
  };
  struct KeyHash {
    size_t operator()(const Key& key) const { return std::hash<String>()(key.part) * 31 + key.parent; }
  };

  // id followed by the parts of text; new parts are added only with add.
  size_t Chain(size_t id, const String& text, bool add) {
    size_t start = 0;
    for (;;) {
      const size_t dot = text.find(u'.', start);
      const size_t end = dot == String::npos ? text.size() : dot;
      // The part in NameKey form, in a key kept for the look-ups.
      probe_.parent = id;
      probe_.part.assign(text, start, end - start);
      for (Char& c : probe_.part) {
        if (c < 0x80) {
          if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
        } else {
          c = ToUpper(c);
        }
      }
      auto found = parts_.find(probe_);
      if (found != parts_.end()) {
        id = found->second;
      } else {
        if (!add) return kNone;
        const size_t next = parts_.size() + 1;
        parts_.emplace(probe_, next);
        id = next;
      }
      if (dot == String::npos) return id;
      start = dot + 1;
    }
  }

  std::unordered_map<Key, size_t, KeyHash> parts_;
  std::unordered_map<const TCodeItem*, size_t> items_;
  Key probe_{0, String()};
};

// A character of a text in NameKey form.
Char UpperOf(Char c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c;
  return ToUpper(c);
}

// NameKey(a) == NameKey(b), without making the keys.
bool SameNameKey(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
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

// The routines of both lists by NameKey of their generic names, found
// through an open-addressing table of the groups; the names are compared in
// that form as they stand, without making the keys.
// Each group lists its declarations and its implementations in the order of
// their lists.
class TRoutineGroups {
 public:
  struct Group {
    StringView key;  // the name of its first routine
    uint32_t declStart = 0;
    uint32_t declCount = 0;
    uint32_t implStart = 0;
    uint32_t implCount = 0;
  };

  TRoutineGroups(const std::vector<TProcItem*>& declarations, const std::vector<TProcItem*>& implementations) {
    size_t count = 0;
    for (const auto* list : {&declarations, &implementations}) {
      for (TProcItem* item : *list) count += item != nullptr ? 1 : 0;
    }
    if (count == 0) return;
    size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    slots_.assign(slots, kEmpty);
    groups_.reserve(count);
    std::vector<uint32_t> declGroup;
    std::vector<uint32_t> implGroup;
    declGroup.reserve(declarations.size());
    implGroup.reserve(implementations.size());
    for (const auto* list : {&declarations, &implementations}) {
      std::vector<uint32_t>& ids = list == &declarations ? declGroup : implGroup;
      for (TProcItem* item : *list) {
        if (item == nullptr) continue;
        const String& name = NameOf(*item);
        // A hash of the NameKey: ASCII letters fold to one case (and some
        // other characters with them), the rest as in the key.
        size_t hash = 14695981039346656037ull;
        for (Char c : name) hash = (hash ^ (c < 0x80 ? c | 0x20 : UpperOf(c))) * 1099511628211ull;
        const uint32_t id = Find(name, hash);
        Group& group = groups_[id];
        if (list == &declarations) {
          ++group.declCount;
        } else {
          ++group.implCount;
        }
        ids.push_back(id);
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
    for (TProcItem* item : declarations) {
      if (item == nullptr) continue;
      Group& group = groups_[declGroup[next++]];
      decls_[group.declStart + group.declCount++] = item;
    }
    next = 0;
    for (TProcItem* item : implementations) {
      if (item == nullptr) continue;
      Group& group = groups_[implGroup[next++]];
      impls_[group.implStart + group.implCount++] = item;
    }
  }

  const std::vector<Group>& Groups() const { return groups_; }
  TProcItem* Declaration(const Group& group, size_t i) const { return decls_[group.declStart + i]; }
  TProcItem* Implementation(const Group& group, size_t i) const { return impls_[group.implStart + i]; }
  TProcItem* const* Implementations(const Group& group) const { return impls_.data() + group.implStart; }

 private:
  static constexpr uint32_t kEmpty = static_cast<uint32_t>(-1);

  // GetGenericName without its copy.
  static const String& NameOf(const TProcItem& item) {
    const String& generic = item.GenericNameText();
    return generic.empty() ? item.Name() : generic;
  }

  // The group of key, added when new.
  uint32_t Find(StringView key, size_t hash) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint32_t id = slots_[at];
      if (id == kEmpty) {
        slots_[at] = static_cast<uint32_t>(groups_.size());
        groups_.push_back(Group{key});
        return slots_[at];
      }
      if (SameNameKey(groups_[id].key, key)) return id;
    }
  }

  std::vector<uint32_t> slots_;
  std::vector<Group> groups_;
  std::vector<TProcItem*> decls_;
  std::vector<TProcItem*> impls_;
};

// True when a and b have the same overload key by their parameter texts
// alone: the key is a function of the parameter text and the language, plus
// the result type for operators.
bool SameKeyByText(const TProcItem& a, const TProcItem& b) {
  return a.MethodKind() != mkOperator && b.MethodKind() != mkOperator && a.Parameters() == b.Parameters() &&
         a.GetLanguageKind() == b.GetLanguageKind();
}

// True when two Pascal parameter texts hold the same tokens but for the case
// of their letters and the blanks between them: blanks next to punctuation
// are dropped and other runs of blanks count as one. Texts with anything
// past plain ASCII letters, digits, blanks and punctuation (quotes,
// comments, other characters) and blank texts are left to the keys.
bool SameTokensIgnoringCase(StringView a, StringView b) {
  const auto blank = [](Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  const auto word = [](Char c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
  };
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
  };
  const auto next = [&](Reader& r) -> Char {
    const size_t start = r.at;
    while (r.at < r.text.size() && blank(r.text[r.at])) ++r.at;
    if (r.at == r.text.size()) return 0;
    const Char c = r.text[r.at];
    if (!word(c) && !punctuation(c)) {
      r.fault = true;
      return 0;
    }
    if (r.at > start && start > 0 && word(c) && word(r.text[start - 1])) return u' ';
    ++r.at;
    return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c;
  };
  Reader ra{a};
  Reader rb{b};
  for (bool first = true;; first = false) {
    const Char ca = next(ra);
    const Char cb = next(rb);
    if (ra.fault || rb.fault || ca != cb) return false;
    if (ca == 0) return !first;  // blank texts are left to the keys
  }
}

// OverloadKeyOf(a) == OverloadKeyOf(b), without making the keys when the
// parameter texts are the same, or hold the same Pascal tokens but for case
// and blanks (the key reads the tokens, ignoring case).
bool SameOverloadKey(const TProcItem& a, const TProcItem& b) {
  if (SameKeyByText(a, b)) return true;
  if (a.MethodKind() != mkOperator && b.MethodKind() != mkOperator && a.GetLanguageKind() == b.GetLanguageKind() &&
      a.GetLanguageKind() != TSourceLanguageKind::lanCSharp && SameTokensIgnoringCase(a.Parameters(), b.Parameters())) {
    return true;
  }
  return OverloadKeyOf(a) == OverloadKeyOf(b);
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
// keys are made only where the parameter texts cannot tell: a member of the
// candidate's own text is taken unless a later free member (of another
// text) might share its key. Returns the number of pairs.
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
      if (!memberLinked[g] && SameKeyByText(candidate, *members[g])) {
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
void Unmatched(TCodeItem& owner, TProcItem& implementation, TMessagesItem& messages) {
  auto* cls = dynamic_cast<TClassItem*>(&owner);
  if (cls == nullptr) return;
  auto* stub = new TMethodItem(cls);
  stub->Assign(implementation);
  stub->SetStub(true);
  stub->SetDeclRef(nullptr);
  Link(*stub, implementation);
  if (!cls->Stub())
    AddItemWarning(messages, Format(kDeclarationNotFound, {cls->Name(), implementation.Name()}), implementation);
}

}  // namespace

void MatchRoutines(TCodeItem& owner, std::vector<TProcItem*> declarations, std::vector<TProcItem*> implementations,
                   TMessagesItem& messages) {
  const TRoutineGroups routines(declarations, implementations);
  const std::vector<TRoutineGroups::Group>& groups = routines.Groups();
  const bool stubs = dynamic_cast<TClassItem*>(&owner) != nullptr;

  // What a group leaves to report: an implementation linked with a
  // different parameter list, or its implementations without declaration.
  struct Report {
    uint32_t group;
    uint32_t different;  // the implementation warned about, or kNoWarning
  };
  constexpr uint32_t kNoWarning = static_cast<uint32_t>(-1);
  std::vector<Report> reports;

  std::vector<TProcItem*> candidates;
  std::vector<bool> candidateLinked;
  std::vector<bool> groupLinked;
  std::unordered_map<String, std::vector<size_t>> groupByKey;
  // The overload keys of the group, and its members (but operators) by
  // parameter text.
  std::vector<String> groupKeys;
  std::unordered_map<StringView, size_t> groupByText;
  std::vector<String> scanKeys;
  std::vector<bool> scanKeyKnown;
  // Which implementations are linked, by their place in their groups.
  std::vector<bool> implLinked;
  size_t implTotal = 0;
  for (const TRoutineGroups::Group& group : groups) implTotal += group.implCount;
  implLinked.assign(implTotal, false);

  for (uint32_t id = 0; id < groups.size(); ++id) {
    const TRoutineGroups::Group& entry = groups[id];
    if (entry.implCount == 0) continue;
    // The candidates from the last, the group from the first.
    candidates.clear();
    for (size_t i = entry.declCount; i-- > 0;) candidates.push_back(routines.Declaration(entry, i));
    const auto member = [&](size_t g) { return routines.Implementation(entry, g); };
    const size_t groupSize = entry.implCount;

    candidateLinked.assign(candidates.size(), false);
    groupLinked.assign(groupSize, false);
    uint32_t different = kNoWarning;
    size_t linkedCount = 0;
    const bool single = candidates.size() == 1 && groupSize == 1;
    if (single) {
      // The common case: one declaration, one implementation. They belong
      // together; a different parameter list is reported.
      if (!SameOverloadKey(*candidates[0], *member(0))) different = 0;
      Link(*candidates[0], *member(0));
      groupLinked[0] = true;
    } else if (!candidates.empty() && groupSize <= kScannedGroup && candidates.size() <= kScannedGroup) {
      linkedCount = PairByScan(candidates, routines.Implementations(entry), groupSize, candidateLinked, groupLinked,
                               scanKeys, scanKeyKnown);
    } else if (!candidates.empty()) {
      groupByKey.clear();
      groupKeys.clear();
      groupByText.clear();
      for (size_t g = 0; g < groupSize; ++g) {
        groupKeys.push_back(OverloadKeyOf(*member(g)));
        groupByKey[groupKeys.back()].push_back(g);
        if (member(g)->MethodKind() != mkOperator) groupByText.emplace(StringView(member(g)->Parameters()), g);
      }
      for (size_t c = 0; c < candidates.size(); ++c) {
        // A declaration usually repeats its implementation's parameter text:
        // that implementation's key is its key too, without reading the text
        // again.
        const TProcItem& candidate = *candidates[c];
        const auto same = candidate.MethodKind() != mkOperator ? groupByText.find(StringView(candidate.Parameters()))
                                                               : groupByText.end();
        const bool sameKey =
            same != groupByText.end() && member(same->second)->GetLanguageKind() == candidate.GetLanguageKind();
        auto it = groupByKey.find(sameKey ? groupKeys[same->second] : OverloadKeyOf(candidate));
        if (it == groupByKey.end() || it->second.empty()) continue;
        // The member of the group nearest its end.
        const size_t g = it->second.back();
        it->second.pop_back();
        Link(*candidates[c], *member(g));
        candidateLinked[c] = true;
        groupLinked[g] = true;
        ++linkedCount;
      }
    }
    if (!single && candidates.size() - linkedCount == 1 && groupSize - linkedCount == 1) {
      // One declaration and one implementation left over: they belong
      // together, with different parameter lists.
      size_t c = 0;
      while (candidateLinked[c]) ++c;
      size_t g = 0;
      while (groupLinked[g]) ++g;
      different = static_cast<uint32_t>(g);
      Link(*candidates[c], *member(g));
      candidateLinked[c] = true;
      groupLinked[g] = true;
    }
    bool unmatched = false;
    for (size_t g = 0; g < groupSize; ++g) {
      implLinked[entry.implStart + g] = groupLinked[g];
      unmatched = unmatched || !groupLinked[g];
    }
    if (different != kNoWarning || (unmatched && stubs)) reports.push_back({id, different});
  }
  if (reports.empty()) return;

  // The reports in the order of the names: from the highest down while
  // declarations are left, that is down to the highest name not above the
  // lowest declared one; the names below it from the lowest up.
  std::sort(reports.begin(), reports.end(), [&groups](const Report& a, const Report& b) {
    return NameKeyLess(groups[b.group].key, groups[a.group].key);
  });
  size_t descending = 0;  // the reports met from the highest down
  bool anyDeclaration = false;
  StringView lowest;
  for (const TRoutineGroups::Group& group : groups) {
    if (group.declCount == 0) continue;
    if (!anyDeclaration || NameKeyLess(group.key, lowest)) lowest = group.key;
    anyDeclaration = true;
  }
  if (anyDeclaration) {
    bool lowestImplemented = false;
    for (const TRoutineGroups::Group& group : groups) {
      if (SameNameKey(group.key, lowest)) lowestImplemented = group.implCount != 0;
    }
    while (descending < reports.size() && !NameKeyLess(groups[reports[descending].group].key, lowest)) {
      ++descending;
    }
    // The highest name below the lowest declared one still meets the
    // declarations, when none of the lowest name is implemented.
    if (!lowestImplemented && descending < reports.size()) ++descending;
  }
  std::reverse(reports.begin() + static_cast<std::ptrdiff_t>(descending), reports.end());
  for (const Report& report : reports) {
    const TRoutineGroups::Group& entry = groups[report.group];
    if (report.different != kNoWarning) {
      AddItemWarning(messages, kDifferentParameterList, *routines.Implementation(entry, report.different));
    }
    for (size_t g = 0; g < entry.implCount; ++g) {
      if (!implLinked[entry.implStart + g]) Unmatched(owner, *routines.Implementation(entry, g), messages);
    }
  }
}

void LinkMethodImplementations(TModuleItem& model, TDelphiLanguageMode mode, TMessagesItem& messages) {
  // The reference names of every class-like item, at every nesting level.
  TScopedNameIds ids;
  std::vector<std::pair<TClassItem*, size_t>> classes;
  std::unordered_set<size_t> names;
  for (TTypeItem* type : model.Types()) {
    if (!IsClassLikeKind(type->Kind())) continue;
    auto* cls = dynamic_cast<TClassItem*>(type);
    if (cls == nullptr) continue;
    const size_t id = ids.OfItem(*cls);
    classes.emplace_back(cls, id);
    names.insert(id);
  }

  // The top-level implementations, in model order, by class: by the id of
  // a class the model declares, else by the name's text.
  // Names of one NameKey have one id, so a name is either declared or not.
  std::unordered_map<size_t, std::vector<TProcItem*>> implsByClass;
  std::unordered_map<String, std::vector<TProcItem*>> implsWithoutClass;
  std::vector<std::pair<TMethodImplItem*, String>> withoutClass;  // in model order, with their NameKeys
  for (int i = 0; i < model.GetChildCount(); ++i) {
    TCodeItem* child = model.GetChild(i);
    if (child->Kind() != ckMethodImpl) continue;
    auto* impl = dynamic_cast<TMethodImplItem*>(child);
    if (impl == nullptr) continue;
    const size_t id = ids.OfText(impl->RefBaseClass());
    if (names.count(id) != 0) {
      implsByClass[id].push_back(impl);
    } else {
      withoutClass.emplace_back(impl, NameKey(impl->RefBaseClass()));
      implsWithoutClass[withoutClass.back().second].push_back(impl);
    }
  }

  // The classes of one reference name (the branches of a conditional, or a
  // broken copy and the declaration it begins) meet its implementations
  // together, so that each implementation links to the copy that declares
  // it; stub methods go to the first copy that is not bad-format.
  std::vector<std::pair<size_t, std::vector<TClassItem*>>> copies;
  std::unordered_map<size_t, size_t> copiesById;
  for (const auto& [cls, id] : classes) {
    if (!HasMethodBodies(cls->Kind(), mode)) continue;
    const auto [at, added] = copiesById.emplace(id, copies.size());
    if (added) copies.emplace_back(id, std::vector<TClassItem*>{});
    copies[at->second].second.push_back(cls);
  }
  std::vector<TProcItem*> declarations;
  for (const auto& [id, sameName] : copies) {
    auto it = implsByClass.find(id);
    if (it == implsByClass.end()) continue;
    declarations.clear();
    TClassItem* owner = nullptr;
    for (TClassItem* cls : sameName) {
      if (owner == nullptr && !cls->GetBadFormat()) owner = cls;
      for (int i = 0; i < cls->GetChildCount(); ++i) {
        TCodeItem* child = cls->GetChild(i);
        if (child->Kind() != ckMethod) continue;
        if (auto* method = dynamic_cast<TProcItem*>(child)) declarations.push_back(method);
      }
    }
    MatchRoutines(owner != nullptr ? *owner : *sameName.front(), declarations, it->second, messages);
    implsByClass.erase(it);
  }

  // Implementations of classes the model does not declare: one stub class
  // per name, at the first of its implementations.
  for (const auto& [impl, key] : withoutClass) {
    auto it = implsWithoutClass.find(key);
    if (it == implsWithoutClass.end()) continue;
    auto* stub = new TClassItem(&model);
    stub->SetName(impl->BaseClass());
    stub->SetGenericNameText(impl->RefBaseClass());
    stub->SetBadFormat(true);
    stub->SetStub(true);
    AddItemWarning(messages, Format(kClassInterfaceNotFound, {impl->RefBaseClass()}), *impl);
    MatchRoutines(*stub, {}, it->second, messages);
    implsWithoutClass.erase(it);
  }
}

void LinkProcedures(TModuleItem& model, TMessagesItem& messages) {
  const int implLine = model.ImplLineNr();
  std::vector<TProcItem*> declarations;
  std::vector<TProcItem*> implementations;
  for (int i = 0; i < model.GetChildCount(); ++i) {
    TCodeItem* child = model.GetChild(i);
    if (child->Kind() != ckProcedure) continue;
    auto* proc = dynamic_cast<TProcItem*>(child);
    if (proc == nullptr) continue;
    const bool beforeImplementation = proc->LineNr() < implLine;
    const bool forward = proc->HasDirective(pdForward) && !proc->HasDirective(pdExternal);
    (beforeImplementation || forward ? declarations : implementations).push_back(proc);
    proc->SetIsPublic(beforeImplementation);
  }
  MatchRoutines(model, std::move(declarations), std::move(implementations), messages);
}

void RunPascalLinkingPasses(TModuleItem& model, TMessagesItem& messages, TClassItemWarnings messageFlags,
                            bool detailedMetaDataHints, TDelphiLanguageMode mode) {
  ReportClassWarnings(model, messageFlags, detailedMetaDataHints, messages);
  LinkMethodImplementations(model, mode, messages);
  LinkProcedures(model, messages);
}

}  // namespace qor

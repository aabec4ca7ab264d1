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
      Key key{id, NameKey(StringView(text).substr(start, end - start))};
      auto found = parts_.find(key);
      if (found != parts_.end()) {
        id = found->second;
      } else {
        if (!add) return kNone;
        const size_t next = parts_.size() + 1;
        parts_.emplace(std::move(key), next);
        id = next;
      }
      if (dot == String::npos) return id;
      start = dot + 1;
    }
  }

  std::unordered_map<Key, size_t, KeyHash> parts_;
  std::unordered_map<const TCodeItem*, size_t> items_;
};

struct TKeyedRoutine {
  TProcItem* item;
  StringView key;
};

// The routines by NameKey of their generic names, in a stable order (equal
// names keep the order of items). The keys are written once, one after the
// other, into one text that the entries view.
class TRoutinesByName {
 public:
  explicit TRoutinesByName(const std::vector<TProcItem*>& items) {
    size_t length = 0;
    size_t count = 0;
    for (TProcItem* item : items) {
      if (item == nullptr) continue;
      length += NameOf(*item).size();
      ++count;
    }
    if (count == 0) return;
    keys_.resize(length);
    // What is sorted: the first eight characters of each key, four to a
    // word, the first highest, and the entry's index; the texts are compared
    // only when those are equal.
    struct Order {
      uint64_t prefix[2];
      uint32_t index;
    };
    std::vector<Order> order;
    order.reserve(count);
    std::vector<TKeyedRoutine> keyed;
    keyed.reserve(count);
    Char* out = keys_.data();
    for (TProcItem* item : items) {
      if (item == nullptr) continue;
      const String& name = NameOf(*item);
      Char* const start = out;
      for (Char c : name) {
        if (c < 0x80) {
          *out++ = c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c;
        } else {
          *out++ = ToUpper(c);
        }
      }
      // Characters compare as unsigned code units, and a shorter key sorts
      // before its extensions: a missing character counts as 0, below every
      // code unit but 0 itself, which the full comparison settles.
      Char head[8] = {};
      std::copy_n(start, std::min<size_t>(name.size(), 8), head);
      const auto word = [&head](size_t at) {
        return (uint64_t{head[at]} << 48) | (uint64_t{head[at + 1]} << 32) | (uint64_t{head[at + 2]} << 16) |
               uint64_t{head[at + 3]};
      };
      order.push_back({{word(0), word(4)}, static_cast<uint32_t>(keyed.size())});
      keyed.push_back({item, StringView(start, name.size())});
    }
    std::sort(order.begin(), order.end(), [&keyed](const Order& a, const Order& b) {
      if (a.prefix[0] != b.prefix[0]) return a.prefix[0] < b.prefix[0];
      if (a.prefix[1] != b.prefix[1]) return a.prefix[1] < b.prefix[1];
      const int cmp = keyed[a.index].key.compare(keyed[b.index].key);
      return cmp != 0 ? cmp < 0 : a.index < b.index;
    });
    list_.reserve(count);
    for (const Order& entry : order) list_.push_back(keyed[entry.index]);
  }

  const std::vector<TKeyedRoutine>& List() const { return list_; }

 private:
  // GetGenericName without its copy.
  static const String& NameOf(const TProcItem& item) {
    const String& generic = item.GenericNameText();
    return generic.empty() ? item.Name() : generic;
  }

  String keys_;
  std::vector<TKeyedRoutine> list_;
};

// OverloadKeyOf(a) == OverloadKeyOf(b), without making the keys when the
// parameter texts are the same: the key is a function of the parameter text
// and the language, plus the result type for operators.
bool SameOverloadKey(const TProcItem& a, const TProcItem& b) {
  if (a.MethodKind() != mkOperator && b.MethodKind() != mkOperator && a.Parameters() == b.Parameters() &&
      a.GetLanguageKind() == b.GetLanguageKind()) {
    return true;
  }
  return OverloadKeyOf(a) == OverloadKeyOf(b);
}

void Link(TProcItem& declaration, TProcItem& implementation) {
  declaration.SetImplRef(&implementation);
  implementation.SetDeclRef(&declaration);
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
  const TRoutinesByName declsByName(declarations);
  const TRoutinesByName implsByName(implementations);
  const std::vector<TKeyedRoutine>& decls = declsByName.List();
  const std::vector<TKeyedRoutine>& impls = implsByName.List();
  size_t declEnd = decls.size();
  size_t implEnd = impls.size();

  std::vector<TProcItem*> candidates;
  std::vector<TProcItem*> group;
  std::vector<bool> candidateLinked;
  std::vector<bool> groupLinked;
  std::unordered_map<String, std::vector<size_t>> groupByKey;
  // The overload keys of the group, and its members (but operators) by
  // parameter text.
  std::vector<String> groupKeys;
  std::unordered_map<StringView, size_t> groupByText;

  while (implEnd > 0) {
    if (declEnd == 0) {
      for (size_t i = 0; i < implEnd; ++i) Unmatched(owner, *impls[i].item, messages);
      break;
    }
    // The group: the last implementation and every one before it of the same
    // name.
    const StringView name = impls[implEnd - 1].key;
    size_t groupStart = implEnd - 1;
    while (groupStart > 0 && impls[groupStart - 1].key == name) --groupStart;
    group.clear();
    for (size_t i = groupStart; i < implEnd; ++i) group.push_back(impls[i].item);
    implEnd = groupStart;

    // The candidates: the declarations of that name; those that sort after
    // it have no implementation left and are passed over.
    candidates.clear();
    while (declEnd > 0) {
      const int cmp = decls[declEnd - 1].key.compare(name);
      if (cmp < 0) break;
      if (cmp == 0) candidates.push_back(decls[declEnd - 1].item);
      --declEnd;
    }
    // candidates holds them from the last; the group from the first.

    candidateLinked.assign(candidates.size(), false);
    groupLinked.assign(group.size(), false);
    size_t linkedCount = 0;
    if (candidates.size() == 1 && group.size() == 1) {
      // The common case: one declaration, one implementation. They belong
      // together; a different parameter list is reported.
      if (!SameOverloadKey(*candidates[0], *group[0])) AddItemWarning(messages, kDifferentParameterList, *group[0]);
      Link(*candidates[0], *group[0]);
      groupLinked[0] = true;
    } else if (!candidates.empty()) {
      groupByKey.clear();
      groupKeys.clear();
      groupByText.clear();
      for (size_t g = 0; g < group.size(); ++g) {
        groupKeys.push_back(OverloadKeyOf(*group[g]));
        groupByKey[groupKeys.back()].push_back(g);
        if (group[g]->MethodKind() != mkOperator) groupByText.emplace(StringView(group[g]->Parameters()), g);
      }
      for (size_t c = 0; c < candidates.size(); ++c) {
        // A declaration usually repeats its implementation's parameter text:
        // that implementation's key is its key too, without reading the text
        // again.
        const TProcItem& candidate = *candidates[c];
        const auto same = candidate.MethodKind() != mkOperator ? groupByText.find(StringView(candidate.Parameters()))
                                                               : groupByText.end();
        const bool sameKey =
            same != groupByText.end() && group[same->second]->GetLanguageKind() == candidate.GetLanguageKind();
        auto it = groupByKey.find(sameKey ? groupKeys[same->second] : OverloadKeyOf(candidate));
        if (it == groupByKey.end() || it->second.empty()) continue;
        // The member of the group nearest its end.
        const size_t g = it->second.back();
        it->second.pop_back();
        Link(*candidates[c], *group[g]);
        candidateLinked[c] = true;
        groupLinked[g] = true;
        ++linkedCount;
      }
      // One declaration and one implementation left over: they belong
      // together, with different parameter lists.
      if (candidates.size() - linkedCount == 1 && group.size() - linkedCount == 1) {
        size_t c = 0;
        while (candidateLinked[c]) ++c;
        size_t g = 0;
        while (groupLinked[g]) ++g;
        AddItemWarning(messages, kDifferentParameterList, *group[g]);
        Link(*candidates[c], *group[g]);
        candidateLinked[c] = true;
        groupLinked[g] = true;
      }
    }
    for (size_t g = 0; g < group.size(); ++g) {
      if (!groupLinked[g]) Unmatched(owner, *group[g], messages);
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
  std::vector<TMethodImplItem*> allImpls;
  std::unordered_map<size_t, std::vector<TProcItem*>> implsByClass;
  std::unordered_map<String, std::vector<TProcItem*>> implsWithoutClass;
  for (int i = 0; i < model.GetChildCount(); ++i) {
    TCodeItem* child = model.GetChild(i);
    if (child->Kind() != ckMethodImpl) continue;
    auto* impl = dynamic_cast<TMethodImplItem*>(child);
    if (impl == nullptr) continue;
    allImpls.push_back(impl);
    const size_t id = ids.OfText(impl->RefBaseClass());
    if (names.count(id) != 0) {
      implsByClass[id].push_back(impl);
    } else {
      implsWithoutClass[NameKey(impl->RefBaseClass())].push_back(impl);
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
  for (TMethodImplItem* impl : allImpls) {
    auto it = implsWithoutClass.find(NameKey(impl->RefBaseClass()));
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

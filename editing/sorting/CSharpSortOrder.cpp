/*
 * Ranks C# members for sorting and keeps those ranks in a shared ini file. One process-wide order
 * holds the kind ranks, the alphabetical flags and the visibility ranks; InitCSSortOrder fills it
 * from the file, SetCSSortOrder replaces and saves it, and before either call the defaults apply.
 * A rank comparison maps both items to a kind or visibility, looks up the ranks in that order and,
 * on a tie, lets the alphabetical flags and names decide. The ranks are looked up anew for every
 * pair, so they must not change while a sort is running.
 */
#include "editing/sorting/CSharpSortOrder.h"

#include <memory>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/Utf8IniFile.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// Indexed by TCSItemKind, so the values must follow the order of the enum. Kinds may share a rank
// and then mix: delegates, enums, interfaces, structs and classes have 2, properties and indexers
// 11. Constructors and the destructor (3 to 5) come before constants and fields (6 to 8).
constexpr int kDefaultKindRanks[kCSItemKindCount] = {0, 1, 2, 2, 2, 2, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11, 11, 12, 13};
// Also in the order of the enum. These are the keys in the file, so after renaming one, the entry
// in an existing file counts as missing.
constexpr const Char* kKindKeys[kCSItemKindCount] = {
    u"Using",      u"NameSpace", u"Delegate",      u"Enum",        u"Interface",         u"Struct",
    u"Class",      u"Constant",  u"InstanceField", u"StaticField", u"StaticConstructor", u"Constructor",
    u"Destructor", u"Method",    u"Operator",      u"Property",    u"Indexer",           u"Event",
    u"Undefined"};
// Indexed by the ordinal of TVisibility: public (5) has rank 0 and sorts first, default (0) has
// rank 5 and sorts last.
constexpr int kDefaultVisibilityRanks[kCSVisibilityCount] = {5, 4, 3, 2, 1, 0};

// The member initialisers are the defaults, so a new object is a complete order; ResetCSSortOrder
// relies on that.
struct TCSSortOrder {
  TCSKindRanks kindRanks = DefaultCSKindRanks();
  TCSAlphaKinds alphaKinds = kDefaultCSAlphaKinds;
  TCSVisibilityRanks visibilityRanks = DefaultCSVisibilityRanks();
};

// Built on the first call instead of at program start. Callers get a reference and change the one
// shared object through it.
TCSSortOrder& Order() {
  static TCSSortOrder order;
  return order;
}

String JoinLines(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

// Only OK counts as consent. After any other answer the loaders return false and leave the order
// as it was.
bool AskApplyMissing(const Char* format, const String& fileName, const std::vector<String>& missing) {
  return AskUser(Format(format, {fileName, JoinLines(missing)}), TMsgDlgType::mtError, mbOKCancel) == mrOk;
}

bool IsUsing(const TCodeItem* item) { return item != nullptr && item->Kind() == ckUses; }

// A null item ranks as undefined, 13 by default, so the comparisons need no null check of their
// own for kinds.
TCSItemKind KindOf(const TCodeItem* item) { return item != nullptr ? CSItemKindOf(*item) : csikUndefined; }

// Equal ranks: members of non-alphabetical kinds (all equal among
// themselves) before those of alphabetical kinds, which go by name. The key
// (non-alphabetical first, then the name for the alphabetical ones) makes
// this a strict weak order whatever the ranks and flags are.
int CompareAlpha(const TCodeItem* a, const TCodeItem* b) {
  if (a == nullptr || b == nullptr) return 0;
  const bool alphaA = IsAlphaSortedKind(KindOf(a));
  const bool alphaB = IsAlphaSortedKind(KindOf(b));
  // Example with the defaults: an indexer and a property tie at rank 11, only the property kind is
  // alphabetical, so the indexer comes first whatever the names are.
  if (alphaA != alphaB) return alphaA ? 1 : -1;
  return alphaA ? CompareByName(a, b) : 0;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int CompareKindRank(const TCodeItem* a, const TCodeItem* b) {
  return Sign(CSKindOrderOf(KindOf(a)) - CSKindOrderOf(KindOf(b)));
}

int CompareVisibilityRank(const TCodeItem* a, const TCodeItem* b) {
  const int ra = a != nullptr ? CSVisibilityOrderOf(a->Visibility()) : 0;
  const int rb = b != nullptr ? CSVisibilityOrderOf(b->Visibility()) : 0;
  return Sign(ra - rb);
}

// Usings before everything else.
int CompareUsingsFirst(const TCodeItem* a, const TCodeItem* b) {
  const bool ua = IsUsing(a);
  const bool ub = IsUsing(b);
  // Two usings, or two other items, tie here so that the caller's next criterion can decide.
  if (ua == ub) return 0;
  return ua ? -1 : 1;
}

}  // namespace

TCSKindRanks DefaultCSKindRanks() {
  TCSKindRanks ranks{};
  for (int i = 0; i < kCSItemKindCount; ++i) ranks[static_cast<size_t>(i)] = kDefaultKindRanks[i];
  return ranks;
}

TCSVisibilityRanks DefaultCSVisibilityRanks() {
  TCSVisibilityRanks ranks{};
  for (int i = 0; i < kCSVisibilityCount; ++i) ranks[static_cast<size_t>(i)] = kDefaultVisibilityRanks[i];
  return ranks;
}

String CSSortOrderFileName() {
  String dir;
  // A failing folder lookup is treated like having no folder. The empty name that results makes
  // InitCSSortOrder and SaveCSSortOrder return early.
  try {
    dir = SharedDataDir();
  } catch (const Exception&) {
    dir.clear();
  }
  if (dir.empty()) return String();
  if (dir.back() != u'/') dir += u'/';
  return dir + kCSSortOrderFile;
}

void ResetCSSortOrder() { Order() = TCSSortOrder{}; }

void InitCSSortOrder(const String& fileName) {
  // Must come before loading: a refused load keeps the current values, and these are then the
  // defaults and not those of an earlier call.
  ResetCSSortOrder();
  const String name = fileName.empty() ? CSSortOrderFileName() : fileName;
  if (name.empty()) return;
  // Without this check a first start would ask the user about every entry, since a file that does
  // not exist has none of them.
  if (FileExists(name)) {
    // Cancel restores the setting, which is written back.
    static_cast<void>(LoadCSKindOrder(name));
    // Independent of the kind order: refusing one section does not keep the other from being
    // loaded.
    static_cast<void>(LoadCSVisibilityOrder(name));
  }
  SaveCSSortOrder(name);
}

// Reads into locals and stores them only at the end, so the kind ranks and flags are replaced
// together or not at all.
bool LoadCSKindOrder(const String& fileName) {
  TCSKindRanks ranks{};
  TCSAlphaKinds alpha = 0;
  std::vector<String> missing;
  std::unique_ptr<TUtf8IniFile> ini;
  try {
    ini = std::make_unique<TUtf8IniFile>(fileName);
  } catch (const Exception&) {
    ini.reset();  // an unreadable file is a file without entries
  }
  for (int i = 0; i < kCSItemKindCount; ++i) {
    const String value = ini != nullptr ? ini->ReadString(kCSKindOrderSection, kKindKeys[i], String()) : String();
    ranks[static_cast<size_t>(i)] = kMissingCSRank;
    // If the user accepts, a missing kind goes behind the default ranks (0 to 13) and is sorted by
    // name.
    if (value.empty()) {
      missing.push_back(kKindKeys[i]);
      alpha |= 1u << i;
      continue;
    }
    const size_t comma = value.find(u',');
    // "8,Alpha" gives rank 8 and sets the flag. Without a comma the whole value is the rank and
    // the flag stays clear; text that is not a number gives kMissingCSRank.
    ranks[static_cast<size_t>(i)] = StrToIntDef(Trim(StringView(value).substr(0, comma)), kMissingCSRank);
    if (comma != String::npos && SameText(Trim(StringView(value).substr(comma + 1)), u"Alpha")) alpha |= 1u << i;
  }
  if (!missing.empty() && !AskApplyMissing(kCSKindOrderMissing, fileName, missing)) return false;
  Order().kindRanks = ranks;
  Order().alphaKinds = alpha;
  return true;
}

bool LoadCSVisibilityOrder(const String& fileName) {
  // Starts from the defaults, unlike the kind order: a missing visibility that the user accepts
  // keeps its default rank and does not get kMissingCSRank.
  TCSVisibilityRanks ranks = DefaultCSVisibilityRanks();
  std::vector<String> missing;
  std::unique_ptr<TUtf8IniFile> ini;
  try {
    ini = std::make_unique<TUtf8IniFile>(fileName);
  } catch (const Exception&) {
    ini.reset();
  }
  for (int i = 0; i < kCSVisibilityCount; ++i) {
    const String key = CSVisibilityKeyword(static_cast<TVisibility>(i));
    const String value = ini != nullptr ? Trim(ini->ReadString(kCSVisibilityOrderSection, key, String())) : String();
    int rank = 0;
    if (value.empty() || !TryStrToInt(value, rank)) {
      missing.push_back(key);
      continue;
    }
    ranks[static_cast<size_t>(i)] = rank;
  }
  if (!missing.empty() && !AskApplyMissing(kCSVisibilityOrderMissing, fileName, missing)) return false;
  Order().visibilityRanks = ranks;
  return true;
}

void SaveCSSortOrder(const String& fileName) {
  if (fileName.empty()) return;
  TUtf8IniFile ini(fileName);
  const TCSSortOrder& order = Order();
  for (int i = 0; i < kCSItemKindCount; ++i) {
    // Writes what LoadCSKindOrder parses, for instance "6,NonAlpha" for constants by default. Any
    // word other than "Alpha" loads as a clear flag.
    ini.WriteString(kCSKindOrderSection, kKindKeys[i],
                    Format(u"%d,%s", {order.kindRanks[static_cast<size_t>(i)],
                                      String((order.alphaKinds & (1u << i)) != 0 ? u"Alpha" : u"NonAlpha")}));
  }
  for (int i = 0; i < kCSVisibilityCount; ++i) {
    ini.WriteString(kCSVisibilityOrderSection, CSVisibilityKeyword(static_cast<TVisibility>(i)),
                    IntToStr(order.visibilityRanks[static_cast<size_t>(i)]));
  }
  ini.UpdateFileIfChanged();
}

TCSKindRanks GetCSKindOrder() { return Order().kindRanks; }
TCSAlphaKinds GetCSAlphaKinds() { return Order().alphaKinds; }
TCSVisibilityRanks GetCSVisibilityOrder() { return Order().visibilityRanks; }

void SetCSSortOrder(const TCSKindRanks& kindRanks, TCSAlphaKinds alphaKinds,
                    const TCSVisibilityRanks& visibilityRanks) {
  Order().kindRanks = kindRanks;
  // Drops bits that belong to no kind: with 19 kinds the mask keeps bits 0 to 18.
  Order().alphaKinds = alphaKinds & ((1u << kCSItemKindCount) - 1);
  Order().visibilityRanks = visibilityRanks;
  // Saves to the default file even when InitCSSortOrder was given another name.
  SaveCSSortOrder(CSSortOrderFileName());
}

String CSItemKindName(TCSItemKind kind) {
  return static_cast<int>(kind) < kCSItemKindCount ? String(kKindKeys[kind]) : String(kKindKeys[csikUndefined]);
}

TCSItemKind CSItemKindOf(const TCodeItem& item) {
  switch (item.Kind()) {
    case ckUses: return csikUsing;
    case ckDelegate:
    case ckFunctionPointer:
    case ckMethodReference: return csikDelegate;
    case ckNameSpace: return csikNameSpace;
    case ckEnum: return csikEnum;
    case ckClass: return csikClass;
    case ckInterface: return csikInterface;
    case ckRecord: return csikStruct;
    // Whatever is not known to be static or constant counts as an instance field, also when the
    // cast fails.
    case ckField: {
      const auto* field = dynamic_cast<const TFieldItem*>(&item);
      if (field != nullptr && field->FieldKind() == fkStatic) return csikStaticField;
      if (field != nullptr && field->FieldKind() == fkConst) return csikConstant;
      return csikInstanceField;
    }
    case ckMethod: {
      const auto* proc = dynamic_cast<const TProcItem*>(&item);
      if (proc == nullptr) return csikMethod;
      switch (proc->MethodKind()) {
        // Both sorts of constructor have the same method kind; only the static directive tells
        // them apart.
        case mkConstructor: return proc->HasDirective(pdStatic) ? csikStaticConstructor : csikConstructor;
        case mkDestructor: return csikDestructor;
        case mkOperator: return csikOperator;
        default: return csikMethod;
      }
    }
    case ckProperty: {
      const auto* property = dynamic_cast<const TPropertyItem*>(&item);
      return property != nullptr && property->IsIndexerProperty() ? csikIndexer : csikProperty;
    }
    case ckEvent: return csikEvent;
    default: return csikUndefined;
  }
}

int CSKindOrderOf(TCSItemKind kind) {
  return Order().kindRanks[static_cast<size_t>(static_cast<int>(kind) < kCSItemKindCount ? kind : csikUndefined)];
}

int CSVisibilityOrderOf(TVisibility visibility) {
  const int index = static_cast<int>(visibility) < kCSVisibilityCount ? static_cast<int>(visibility) : 5;
  return Order().visibilityRanks[static_cast<size_t>(index)];
}

bool IsAlphaSortedKind(TCSItemKind kind) {
  // The range check must come first, because shifting a 32-bit value by 32 or more is undefined.
  return static_cast<int>(kind) < kCSItemKindCount && (Order().alphaKinds & (1u << kind)) != 0;
}

// Example with the defaults, a private static field against a public method: mode 5 compares kinds
// first (8 against 9) and puts the field first, mode 4 compares visibilities first (4 against 0)
// and puts the method first. Modes 3 and 5 have no separate test for usings; these lead only
// through their rank, 0 by default.
int CompareCSItems(const TCodeItem* a, const TCodeItem* b, int mode) {
  int result = 0;
  switch (mode) {
    case 0: return CompareByPosition(a, b);
    case 1: return CompareByName(a, b);
    case 2:
      result = CompareUsingsFirst(a, b);
      if (result == 0) result = CompareVisibilityRank(a, b);
      break;
    case 3: result = CompareKindRank(a, b); break;
    case 4:
      result = CompareUsingsFirst(a, b);
      if (result == 0) result = CompareVisibilityRank(a, b);
      if (result == 0) result = CompareKindRank(a, b);
      break;
    case 5:
      result = CompareKindRank(a, b);
      if (result == 0) result = CompareVisibilityRank(a, b);
      break;
    default: return 0;
  }
  return result != 0 ? result : CompareAlpha(a, b);
}

TCSCompare CSCompareFunc(int mode) {
  // Captures only the mode, not the ranks, so a function obtained earlier follows a later
  // SetCSSortOrder.
  return [mode](const TCodeItem* a, const TCodeItem* b) { return CompareCSItems(a, b, mode); };
}

void SortCSItems(std::vector<TCodeItem*>& list, int mode) {
  SafeSort(list, [mode](const TCodeItem* a, const TCodeItem* b) { return CompareCSItems(a, b, mode); });
}

namespace {
// Settles the ties CompareCSItems leaves, such as two constructors of equal visibility, by their
// place in the source.
int WithPosition(int result, const TCodeItem* a, const TCodeItem* b) {
  return result != 0 ? result : CompareByPosition(a, b);
}
}  // namespace

int CompareCSByKind(const TCodeItem* a, const TCodeItem* b) { return WithPosition(CompareCSItems(a, b, 3), a, b); }
int CompareCSByKindVisibility(const TCodeItem* a, const TCodeItem* b) {
  return WithPosition(CompareCSItems(a, b, 5), a, b);
}
int CompareCSByVisibilityKind(const TCodeItem* a, const TCodeItem* b) {
  return WithPosition(CompareCSItems(a, b, 4), a, b);
}
int CompareCSByVisibility(const TCodeItem* a, const TCodeItem* b) {
  return WithPosition(CompareCSItems(a, b, 2), a, b);
}

}  // namespace qor

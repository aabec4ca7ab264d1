/*
 * Keeps named code snippets grouped by type, one store per source language, and merges the user's
 * changes from an XML file into the built-in snippets registered in code. Types have to be
 * registered before loading, because elements of unregistered types are only set aside, to be
 * merged when their type appears or written back on saving. Edits run through a type, which
 * notifies its store; the store then refills the bound combo boxes and calls its observers. Only
 * changes by the user mark the store as modified. A process-wide object owns the stores between
 * InitCodeSnippets and DoneCodeSnippets, and background snippets find their entry through it by
 * name.
 */
#include "wizards/snippets/CodeSnippets.h"

#include <algorithm>
#include <utility>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The order has to match TCodeSnippetState: ReadState casts the index to the enumeration and
// CodeSnippetStateName indexes with the state. The texts are also what the XML file holds, so
// changing one makes existing files read as predefined.
constexpr const Char* kStateNames[] = {u"custom", u"override", u"predefined"};
constexpr const Char* kRootElement = u"code-snippets";
constexpr const Char* kTypeElement = u"snippet-type";
constexpr const Char* kSnippetElement = u"code-snippet";

constexpr std::uint8_t kPascal = 1;
constexpr std::uint8_t kCSharp = 2;

// A missing or unknown state text reads as predefined, the state for which Merge takes nothing but
// the position from the entry.
TCodeSnippetState ReadState(const String& text) {
  for (int i = 0; i < 3; ++i) {
    if (AnsiSameText(text, kStateNames[i])) return static_cast<TCodeSnippetState>(i);
  }
  return cssPredefined;
}

// The result is both the start of the store's file name, as in PascalCodeSnippets.xml, and the
// language attribute of the root element. Every kind other than C# counts as Pascal.
String LanguageFileName(std::uint8_t language) { return language == kCSharp ? u"CSharp" : u"Pascal"; }

[[noreturn]] void IndexError(int index) { throw EListError(Format(u"List index out of bounds (%d)", {index})); }

// A copy of an element and everything below it (the reader bounds the
// depth).
std::unique_ptr<TXMLElement> CloneElement(const TXMLElement& source) {
  // The copy starts without a parent; release() then hands each cloned child over to the element
  // that receives it.
  auto copy = std::make_unique<TXMLElement>(nullptr, source.Value(), source.Name(), source.Kind());
  copy->Attributes().Assign(source.Attributes());
  for (int i = 0; i < source.GetChildCount(); ++i) copy->AddChild(CloneElement(*source.GetChild(i)).release());
  return copy;
}

// Snippets and types by name, ignoring case.
template <class T>
bool IndexOfName(const std::vector<std::unique_ptr<T>>& items, StringView name, int& index) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (AnsiSameText(items[i]->Name(), name)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// The pointer is borrowed from the list and dies with its entry. When names repeat, the first one
// wins.
template <class T>
T* FindByName(const std::vector<std::unique_ptr<T>>& items, StringView name) {
  int index = 0;
  return IndexOfName(items, name, index) ? items[static_cast<size_t>(index)].get() : nullptr;
}

// Set only by InitCodeSnippets and DoneCodeSnippets. It is null outside that span, so users of the
// pointer check it first.
TCodeSnippetStores* g_stores = nullptr;

}  // namespace

String CodeSnippetStateName(TCodeSnippetState state) {
  const auto index = static_cast<size_t>(state);
  return index < 3 ? String(kStateNames[index]) : String();
}

// ---- TCodeSnippet -----------------------------------------------------------------------

TCodeSnippet::TCodeSnippet(StringView name, StringView code, TCodeSnippetState state)
    : code_(code), name_(name), state_(state) {}

// A snippet that belongs to no type accepts every name. Comparing with the current name before
// searching lets a rename change only the letter case, such as "loop" to "Loop", without being
// taken for a duplicate.
void TCodeSnippet::ValidateName(StringView newName) const {
  if (type_ == nullptr) return;
  if (IsBlankText(newName)) throw EQoToolsException(kUnnamedCodeSnippet);
  if (AnsiSameText(newName, name_)) return;
  const TCodeSnippet* other = type_->FindSnippet(newName);
  if (other != nullptr && other != this) throw EQoToolsException(Format(kCodeSnippetExists, {newName}));
}

// A custom snippet has no built-in version to override, so its state stays custom whatever the
// flag says.
void TCodeSnippet::SetOverride(bool flag) {
  if (state_ != cssCustom) state_ = flag ? cssOverride : cssPredefined;
}

String TCodeSnippet::TypeName() const { return type_ != nullptr ? type_->Name() : String(); }

std::vector<String> TCodeSnippet::MacroNames() const {
  return type_ != nullptr ? type_->MacroNames() : std::vector<String>();
}

// ---- TCodeSnippetType -------------------------------------------------------------------

TCodeSnippetType::TCodeSnippetType(TCodeSnippetStore* store, StringView name, std::uint8_t language)
    : store_(store), language_(language), name_(name) {}

TCodeSnippetType::~TCodeSnippetType() = default;

void TCodeSnippetType::SetMacroNames(std::vector<String> names) {
  macroNames_ = std::move(names);
  Notify(false);  // built in: nothing of the user's to save
}

TCodeSnippet* TCodeSnippetType::Snippet(int index) const {
  if (index < 0 || index >= SnippetCount()) IndexError(index);
  return snippets_[static_cast<size_t>(index)].get();
}

bool TCodeSnippetType::IndexOfSnippet(StringView name, int& index) const { return IndexOfName(snippets_, name, index); }

TCodeSnippet* TCodeSnippetType::FindSnippet(StringView name) const { return FindByName(snippets_, name); }

// Takes ownership and sets the back pointer, but notifies nobody. Callers decide whether the
// addition counts as a change by the user; Merge relies on this to add many snippets without a
// notification for each.
TCodeSnippet* TCodeSnippetType::Append(std::unique_ptr<TCodeSnippet> snippet) {
  snippet->SetSnippetType(this);
  snippets_.push_back(std::move(snippet));
  return snippets_.back().get();
}

TCodeSnippet* TCodeSnippetType::AddPredefined(StringView name, StringView code) {
  TCodeSnippet* snippet = Append(std::make_unique<TCodeSnippet>(name, code, cssPredefined));
  Notify(false);  // built in: nothing of the user's to save
  return snippet;
}

TCodeSnippet* TCodeSnippetType::AddEdited(std::unique_ptr<TCodeSnippet> snippet) {
  snippet->SetSnippetType(this);  // the editor validates names against the type
  // The snippet joins the list only after the editor was confirmed. On cancel the unique_ptr
  // destroys it, and neither the list nor the modified flag changes.
  if (!snippet->Edit()) return nullptr;
  TCodeSnippet* added = Append(std::move(snippet));
  Changed();
  return added;
}

TCodeSnippet* TCodeSnippetType::AddNew() { return AddEdited(std::make_unique<TCodeSnippet>()); }

// The copy starts with an empty name, as two snippets of a type may not share one, and it is
// custom even when the source is built in.
TCodeSnippet* TCodeSnippetType::Duplicate(const TCodeSnippet& source) {
  return AddEdited(std::make_unique<TCodeSnippet>(String(), source.Code(), cssCustom));
}

bool TCodeSnippetType::EditSnippet(TCodeSnippet& snippet) {
  if (!snippet.Edit()) return false;
  Changed();
  return true;
}

void TCodeSnippetType::RenameSnippet(TCodeSnippet& snippet, StringView newName) {
  // Validation throws before anything is assigned, so a refused name leaves the snippet and the
  // store untouched.
  snippet.ValidateName(newName);
  snippet.SetName(newName);
  Changed();
}

// Compares addresses only, so null or a snippet of another type is ignored. A match is destroyed
// here, and the caller's pointer must not be used afterwards.
void TCodeSnippetType::DeleteSnippet(TCodeSnippet* snippet) {
  auto it = std::find_if(snippets_.begin(), snippets_.end(), [&](const auto& s) { return s.get() == snippet; });
  if (it == snippets_.end()) return;
  snippets_.erase(it);
  Changed();
}

void TCodeSnippetType::MoveSnippet(int fromIndex, int toIndex) {
  if (fromIndex < 0 || fromIndex >= SnippetCount()) IndexError(fromIndex);
  if (toIndex < 0 || toIndex >= SnippetCount()) IndexError(toIndex);
  std::unique_ptr<TCodeSnippet> moved = std::move(snippets_[static_cast<size_t>(fromIndex)]);
  snippets_.erase(snippets_.begin() + fromIndex);
  // toIndex is the final position, counted after the removal. With A, B, C, moving 0 to 2 first
  // leaves B, C and then inserts at 2, giving B, C, A.
  snippets_.insert(snippets_.begin() + toIndex, std::move(moved));
  Changed();
}

void TCodeSnippetType::Changed() { Notify(true); }

// userChange decides whether the store becomes modified; combos and observers are updated either
// way. A type without a store notifies nobody.
void TCodeSnippetType::Notify(bool userChange) {
  if (store_ != nullptr) store_->TypeChanged(*this, userChange);
}

// Applies one saved type element to the snippets already present. Overrides change only snippets
// that exist, so the built-in ones must have been added before. No notification is sent from here;
// MergeDocument sends it once everything is merged.
void TCodeSnippetType::Merge(const TXMLElement& element) {
  for (int i = 0; i < element.GetChildCount(); ++i) {
    const TXMLElement* entry = element.GetChild(i);
    if (!TXMLElement::IsElementNamed(entry, kSnippetElement)) continue;
    const TDictionary& a = entry->Attributes();
    const String name = a.GetValue(u"name");
    TCodeSnippet* existing = FindSnippet(name);
    // The position is taken over for every known snippet, whatever its saved state, so the user's
    // ordering also covers unchanged built-in snippets.
    if (existing != nullptr) existing->SetOrder(i);
    switch (ReadState(a.GetValue(u"state"))) {
      // The saved code of a predefined entry is ignored, so the text registered by the program
      // stays in force.
      case cssPredefined: break;
      case cssOverride:
        // A custom snippet of the same name is left alone, since an override only makes sense on
        // top of a built-in one.
        if (existing != nullptr && existing->State() != cssCustom) {
          existing->SetCode(UnescapeLineBreaks(a.GetValue(u"code")));
          existing->SetState(cssOverride);
        }
        break;
      case cssCustom:
        // A custom entry whose name is already taken is dropped, which keeps names unique within
        // the type.
        if (existing == nullptr) {
          Append(std::make_unique<TCodeSnippet>(name, UnescapeLineBreaks(a.GetValue(u"code")), cssCustom))->SetOrder(i);
        }
        break;
    }
  }
  // Sorts by the entry positions noted above. If A and B are built in and the file lists B, a
  // custom C and then an override of A, they get 0, 1 and 2, and the list becomes B, C, A.
  SafeSort(snippets_, [](const std::unique_ptr<TCodeSnippet>& x, const std::unique_ptr<TCodeSnippet>& y) {
    return x->Order() < y->Order() ? -1 : (x->Order() > y->Order() ? 1 : 0);
  });
}

// ---- TSnippetCombo ------------------------------------------------------------------------

TSnippetCombo::~TSnippetCombo() {
  // A watcher may unwatch others; take them out one at a time.
  while (!watchers_.empty()) {
    // The callback is moved out and its entry erased before the call, so the callback may change
    // the list freely. A watcher removed by an earlier one is not called.
    TDestroyWatcher watcher = std::move(watchers_.front().second);
    watchers_.erase(watchers_.begin());
    if (watcher) watcher(*this);
  }
}

int TSnippetCombo::WatchDestruction(TDestroyWatcher watcher) {
  const int id = nextWatcher_++;
  watchers_.emplace_back(id, std::move(watcher));
  return id;
}

void TSnippetCombo::UnwatchDestruction(int id) {
  std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
}

// ---- TCodeSnippetStore --------------------------------------------------------------------

TCodeSnippetStore::TCodeSnippetStore(std::uint8_t language) : language_(language) {}

// The destroy watchers and OnChange handlers of bound combos capture this store, so both are
// removed before it goes; a combo that outlives the store would otherwise call into freed memory.
TCodeSnippetStore::~TCodeSnippetStore() {
  for (const Binding& b : bindings_) {
    b.combo->UnwatchDestruction(b.watchId);
    b.combo->OnChange = nullptr;
  }
}

TCodeSnippetType* TCodeSnippetStore::AddSnippetType(StringView name) {
  // Registering a name again, in whatever letter case, answers the existing type and leaves its
  // snippets as they are.
  if (TCodeSnippetType* existing = FindSnippetType(name)) return existing;
  types_.push_back(std::make_unique<TCodeSnippetType>(this, name, language_));
  TCodeSnippetType* type = types_.back().get();
  // An element kept from an earlier load is merged now that its type exists. It is then erased,
  // because WriteDocument would otherwise write the type twice, once from types_ and once from the
  // kept copy.
  auto kept = std::find_if(unknownTypes_.begin(), unknownTypes_.end(),
                           [&](const auto& e) { return AnsiSameText(e->Attributes().GetValue(u"name"), name); });
  if (kept != unknownTypes_.end()) {
    type->Merge(**kept);
    unknownTypes_.erase(kept);
  }
  return type;
}

bool TCodeSnippetStore::IndexOfSnippetType(StringView name, int& index) const {
  return IndexOfName(types_, name, index);
}

TCodeSnippetType* TCodeSnippetStore::FindSnippetType(StringView name) const { return FindByName(types_, name); }

TCodeSnippetType* TCodeSnippetStore::SnippetTypes(int index) const {
  if (index < 0 || index >= SnippetTypeCount()) IndexError(index);
  return types_[static_cast<size_t>(index)].get();
}

TCodeSnippet* TCodeSnippetStore::FindSnippet(StringView typeName, StringView name) const {
  const TCodeSnippetType* type = FindSnippetType(typeName);
  return type != nullptr ? type->FindSnippet(name) : nullptr;
}

void TCodeSnippetStore::GetSnippetCode(StringView typeName, StringView name, String& code) const {
  const TCodeSnippet* snippet = FindSnippet(typeName, name);
  if (snippet == nullptr) throw EQoToolsException(Format(kCodeSnippetNotFound, {typeName, name}));
  code = snippet->Code();
}

// An unknown type leaves the list empty, whereas GetSnippetCode raises for a snippet it cannot
// find.
void TCodeSnippetStore::GetSnippetNames(StringView typeName, TStrings& names) const {
  names.BeginUpdate();
  names.Clear();
  if (const TCodeSnippetType* type = FindSnippetType(typeName)) {
    for (int i = 0; i < type->SnippetCount(); ++i) names.Add(type->Snippet(i)->Name());
  }
  names.EndUpdate();
}

String TCodeSnippetStore::FileName() const { return UserDataDir() + LanguageFileName(language_) + u"CodeSnippets.xml"; }

void TCodeSnippetStore::LoadIfPresent() {
  // Without registered types there is nothing to merge into, so the file is not even read.
  // Register the types before calling LoadAll.
  if (types_.empty()) return;
  const String path = FileName();
  if (FileGetAttr(path) >= 0) LoadFromFile(path);
}

void TCodeSnippetStore::MergeDocument(const TXMLDocument& document, const String& path) {
  const TXMLElement* root = document.GetRootElement();
  if (root == nullptr || !TXMLElement::IsElementNamed(root, kRootElement) ||
      !AnsiSameText(document.Name(), kCodeSnippetDocType)) {
    throw EQoToolsException(Format(kInvalidCodeSnippetFile, {path}));
  }
  // Notifications wait until all elements are merged, so observers and combos never see a
  // half-loaded document.
  std::vector<TCodeSnippetType*> merged;
  for (int i = 0; i < root->GetChildCount(); ++i) {
    const TXMLElement* element = root->GetChild(i);
    if (!TXMLElement::IsElementNamed(element, kTypeElement)) continue;
    const String name = element->Attributes().GetValue(u"name");
    if (TCodeSnippetType* type = FindSnippetType(name)) {
      type->Merge(*element);
      merged.push_back(type);
      continue;
    }
    // An element for an unregistered type replaces an earlier one of the same name. Repeated loads
    // thus don't pile up copies, and saving keeps the data of types that this run never registers.
    std::erase_if(unknownTypes_, [&](const auto& e) { return AnsiSameText(e->Attributes().GetValue(u"name"), name); });
    unknownTypes_.push_back(CloneElement(*element));
  }
  for (TCodeSnippetType* type : merged) TypeChanged(*type, false);
}

void TCodeSnippetStore::LoadFromFile(const String& path) {
  // Only the store's own file affects the damaged and modified flags. Loading some other file is
  // an import and must not change how Save treats the own file.
  const bool ownFile = ExpandFileName(path) == ExpandFileName(FileName());
  TXMLDocument document;
  try {
    TXMLFiler::LoadXMLFile(path, document);
    MergeDocument(document, path);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // Nothing is merged before the whole document has been read and its
    // root checked, so the registered snippets stay as they were.
    if (ownFile) damaged_ = true;
    ReportDamagedStoreFile(path, kCodeSnippetLoadError + path + u"\r\n" + e.Message());
    return;
  }
  if (ownFile) {
    damaged_ = false;
    modified_ = false;
  }
}

void TCodeSnippetStore::WriteDocument(TXMLDocument& document) const {
  document.Clear();
  document.SetName(kCodeSnippetDocType);
  TXMLElement* root = document.AddElement(kRootElement);
  root->Attributes().Add(u"language", LanguageFileName(language_));
  for (const auto& type : types_) {
    TXMLElement* typeElement = root->AddElement(kTypeElement);
    typeElement->Attributes().Add(u"name", type->Name());
    // Built-in snippets are written as well, because their place among the entries is what Merge
    // later uses to restore the order.
    for (int i = 0; i < type->SnippetCount(); ++i) {
      const TCodeSnippet* s = type->Snippet(i);
      TDictionary& a = typeElement->AddElement(kSnippetElement)->Attributes();
      a.Add(u"name", s->Name());
      a.Add(u"code", EscapeLineBreaks(s->Code()));
      a.Add(u"state", CodeSnippetStateName(s->State()));
    }
  }
  for (const auto& kept : unknownTypes_) root->AddChild(CloneElement(*kept).release());
}

// Writes a copy to the given path and leaves the damaged and modified flags as they are, so a
// later Save still does its work.
void TCodeSnippetStore::SaveToFile(const String& path) const {
  TXMLDocument document;
  WriteDocument(document);
  TXMLFiler::SaveXMLFile(path, document);
}

void TCodeSnippetStore::Save() {
  // A store without types holds no loaded snippets; writing it would replace the user's file with
  // an almost empty one.
  if (types_.empty()) return;
  const String path = FileName();
  if (damaged_) {
    if (!modified_) return;  // nothing of the user's to save over the damaged file
    // The unreadable file is set aside before the new one is written, so its content is not lost
    // to the overwrite.
    KeepStoreFileAside(path);
  }
  TXMLDocument document;
  WriteDocument(document);
  SaveXMLStoreFile(path, document);
  // Cleared only after the write succeeded. If it throws, both flags survive and the next Save
  // tries again.
  damaged_ = false;
  modified_ = false;
}

int TCodeSnippetStore::Subscribe(TSnippetTypeObserver observer) {
  const int id = nextObserver_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void TCodeSnippetStore::Unsubscribe(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void TCodeSnippetStore::TypeChanged(TCodeSnippetType& type, bool userChange) {
  if (userChange) modified_ = true;
  // Refilling and observers may bind, unbind or unsubscribe: work on
  // copies and look each entry up again before using it.
  std::vector<TSnippetCombo*> combos;
  for (const Binding& b : bindings_) {
    if (AnsiSameText(b.typeName, type.Name())) combos.push_back(b.combo);
  }
  for (TSnippetCombo* combo : combos) {
    // An earlier refill may have removed this binding, so it is looked up again at its turn.
    if (FindBinding(*combo) != nullptr) RefillCombo(*combo);
  }
  std::vector<int> ids;
  for (const auto& o : observers_) ids.push_back(o.first);
  for (int id : ids) {
    auto it = std::find_if(observers_.begin(), observers_.end(), [id](const auto& o) { return o.first == id; });
    if (it == observers_.end()) continue;
    TSnippetTypeObserver observer = it->second;  // the call may unsubscribe it
    observer(type);
  }
}

// The result points into bindings_ and is valid only until a binding is added or removed.
// RefillCombo and ComboChanged therefore copy the type name before they touch the combo.
const TCodeSnippetStore::Binding* TCodeSnippetStore::FindBinding(const TSnippetCombo& combo) const {
  for (const Binding& b : bindings_) {
    if (b.combo == &combo) return &b;
  }
  return nullptr;
}

bool TCodeSnippetStore::IsComboBound(const TSnippetCombo& combo) const { return FindBinding(combo) != nullptr; }

void TCodeSnippetStore::AttachCombo(StringView typeName, TSnippetCombo& combo) {
  if (!HasSnippetType(typeName) || IsComboBound(combo)) return;
  const int watchId = combo.WatchDestruction(
      [this](TSnippetCombo& gone) { std::erase_if(bindings_, [&](const Binding& b) { return b.combo == &gone; }); });
  // The binding must exist before the combo is filled, because FillSnippetCombo installs the
  // change handler only on a bound combo.
  bindings_.push_back(Binding{String(typeName), &combo, watchId});
  combo.SetDropDownList(kSnippetComboDropDownCount);
  FillSnippetCombo(typeName, combo);
}

void TCodeSnippetStore::DetachCombo(TSnippetCombo& combo) {
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
    if (it->combo == &combo) {
      combo.UnwatchDestruction(it->watchId);
      combo.OnChange = nullptr;
      bindings_.erase(it);
      return;
    }
  }
}

// Puts the "none" entry first and the edit command last, with the snippet names between them. Two
// snippets give four items, names at 1 and 2 and the command at 3; the other combo methods rely on
// this layout.
void TCodeSnippetStore::FillSnippetCombo(StringView typeName, TSnippetCombo& combo) {
  std::vector<String> items{kSnippetComboNone};
  if (const TCodeSnippetType* type = FindSnippetType(typeName)) {
    for (int i = 0; i < type->SnippetCount(); ++i) items.push_back(type->Snippet(i)->Name());
  }
  items.emplace_back(kSnippetComboEdit);
  combo.OnChange = nullptr;  // filling is no choice of the user
  combo.SetItems(items);
  combo.SetItemIndex(0);
  if (IsComboBound(combo)) combo.OnChange = [this, &combo] { ComboChanged(combo); };
}

void TCodeSnippetStore::RefillCombo(TSnippetCombo& combo) {
  const Binding* binding = FindBinding(combo);
  if (binding == nullptr) return;
  String selected;
  // The selection is remembered by name, as positions shift when snippets are added, moved or
  // deleted. If the name is gone, the combo ends on the "none" entry.
  GetSnippetComboText(combo, selected);
  const String typeName = binding->typeName;
  FillSnippetCombo(typeName, combo);
  if (!selected.empty()) SetSnippetComboText(combo, selected);
}

void TCodeSnippetStore::GetSnippetComboText(const TSnippetCombo& combo, String& name) {
  name.clear();
  const int index = combo.ItemIndex();
  // The first and last items are no snippets, so they give an empty name, as does a combo with no
  // selection.
  if (index > 0 && index < combo.ItemCount() - 1) name = combo.Item(index);
}

void TCodeSnippetStore::SetSnippetComboText(TSnippetCombo& combo, StringView name) {
  // A combo that is still empty is filled first, since there would be nothing to select. If it is
  // bound to another store, the process-wide object finds that store.
  if (combo.ItemCount() == 0) {
    if (IsComboBound(combo)) {
      RefillCombo(combo);
    } else if (g_stores != nullptr) {
      g_stores->RefreshCombo(combo);
    }
  }
  // Index 0 is the "none" entry and doubles as the result for a name that is not in the list.
  int found = 0;
  for (int i = 1; i < combo.ItemCount() - 1; ++i) {
    if (AnsiSameText(combo.Item(i), name)) {
      found = i;
      break;
    }
  }
  if (combo.ItemCount() > 0) combo.SetItemIndex(found);
}

void TCodeSnippetStore::ComboChanged(TSnippetCombo& combo) {
  const Binding* binding = FindBinding(combo);
  const int count = combo.ItemCount();
  // Only the last item, the edit command, needs action here; picking a snippet or "none" is just a
  // selection.
  if (binding == nullptr || count < 2 || combo.ItemIndex() != count - 1) return;
  const String typeName = binding->typeName;
  // Resetting before the editor opens keeps the command from remaining as the combo's value, and
  // refills caused by the edits then see no selected snippet.
  combo.SetItemIndex(0);
  if (TCodeSnippetType* type = FindSnippetType(typeName)) type->Edit();
}

// ---- TCodeSnippetStores ---------------------------------------------------------------------

TCodeSnippetStore& TCodeSnippetStores::StoreFor(std::uint8_t language) {
  if (language > kCSharp) throw EQoToolsException(Format(u"Invalid source language kind %d", {int{language}}));
  const std::uint8_t kind = language == 0 ? kPascal : language;
  std::unique_ptr<TCodeSnippetStore>& slot = stores_[kind];
  if (!slot) slot = std::make_unique<TCodeSnippetStore>(kind);
  return *slot;
}

// Never creates a store: a kind that is invalid or not used yet gives null, which suits lookups
// such as TBackgroundSnippet::Find.
TCodeSnippetStore* TCodeSnippetStores::ExistingStore(std::uint8_t language) const {
  if (language > kCSharp) return nullptr;
  return stores_[language == 0 ? kPascal : language].get();
}

void TCodeSnippetStores::RefreshCombo(TSnippetCombo& combo) {
  for (const auto& store : stores_) {
    if (store && store->IsComboBound(combo)) {
      store->RefillCombo(combo);
      return;
    }
  }
}

void TCodeSnippetStores::LoadAll() {
  StoreFor(kPascal).LoadIfPresent();
  StoreFor(kCSharp).LoadIfPresent();
}

// Stores are saved one after the other, so an exception from the first keeps the later one from
// being written in this call.
void TCodeSnippetStores::SaveAll() {
  for (const auto& store : stores_) {
    if (store) store->Save();
  }
}

TCodeSnippetStores* CodeSnippetStores() { return g_stores; }

void InitCodeSnippets() {
  if (g_stores == nullptr) g_stores = new TCodeSnippetStores();
}

void DoneCodeSnippets() {
  delete g_stores;
  g_stores = nullptr;
}

// ---- background snippets ---------------------------------------------------------------------

TBackgroundSnippet::TBackgroundSnippet(std::uint8_t language, StringView typeName, StringView baseName, StringView code)
    : baseName_(baseName), language_(language), typeName_(typeName) {
  if (g_stores == nullptr) throw EInvalidOperation(u"No code snippet stores");
  TCodeSnippetType* type = g_stores->StoreFor(language).AddSnippetType(typeName);
  name_ = baseName_;
  // A taken name gets a number: with "Loop" and "Loop (1)" present, the next one becomes "Loop
  // (2)". The final name is kept in name_, since that is how Find locates the snippet later.
  for (int n = 1; type->FindSnippet(name_) != nullptr; ++n) name_ = Format(u"%s (%d)", {baseName_, n});
  type->AddPredefined(name_, TrimRight(code));
}

// Does nothing when the snippet or the stores are already gone, so this object may outlive
// DoneCodeSnippets.
TBackgroundSnippet::~TBackgroundSnippet() {
  TCodeSnippet* snippet = Find();
  if (snippet == nullptr) return;
  TCodeSnippetType* type = snippet->SnippetType();
  // Erased directly instead of through DeleteSnippet, which would mark the store as changed by the
  // user. Notify(false) still refreshes the combos and observers.
  std::erase_if(type->snippets_, [&](const auto& s) { return s.get() == snippet; });
  type->Notify(false);
}

// Looks the snippet up by type and name on each call instead of holding a pointer, which would
// dangle once the snippet is deleted or the stores are freed.
TCodeSnippet* TBackgroundSnippet::Find() const {
  TCodeSnippetStore* store = g_stores != nullptr ? g_stores->ExistingStore(language_) : nullptr;
  return store != nullptr ? store->FindSnippet(typeName_, name_) : nullptr;
}

void TBackgroundSnippet::SetCode(StringView code) {
  if (TCodeSnippet* snippet = Find()) snippet->SetCode(TrimRight(code));
}

std::shared_ptr<IBackgroundSnippet> CreateBackgroundSnippet(std::uint8_t language, StringView typeName,
                                                            StringView baseName, StringView code) {
  return std::make_shared<TBackgroundSnippet>(language, typeName, baseName, code);
}

}  // namespace qor

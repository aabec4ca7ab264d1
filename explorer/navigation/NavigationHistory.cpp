// Resolving a bookmark in a module:
//   1. the container: from the module, each part of Container names a direct
//      child that is a module, namespace, enumeration or class-like item
//      (generic names, the language's case rule); a missing part leaves no
//      container, an empty path gives the module;
//   2. the kinds: Kind, and ckMethod too for ckMethodImpl;
//   3. with a container: its direct children of those kinds named Name (a
//      leading "~" searches the destructor); stand-alone routines prefer
//      the declaration or the implementation as IsProcDecl says; no
//      candidate: the item at LineNr (the name changed); several: the one
//      with the same signature, else the first;
//   4. without a container: the item at LineNr when it has the kind and the
//      name, else the only item of the kind and name in the whole module;
//   5. an implementation bookmark answers the implementation of the found
//      declaration.
#include "explorer/navigation/NavigationHistory.h"

#include <algorithm>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "explorer/filters/CodeItemKinds.h"
#include "explorer/navigation/Favorites.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "foundation/text/Xml.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/ScreenCursor.h"

namespace qor {

// The registered language decides. Without one, only C# compares case-sensitively: "Foo" and "foo"
// are one name in Pascal and two in C#.
bool SameNameIn(TSourceLanguageKind language, StringView a, StringView b) {
  if (TSourceLanguage* lang = GetSourceLanguage(language)) return lang->SameName(a, b);
  return language == TSourceLanguageKind::lanCSharp ? a == b : AnsiSameText(a, b);
}

namespace {

// The text without a unit or namespace qualifier; a generic suffix ("<>",
// "<,>") stays.
String UnqualifiedText(const TCodeItem& item, const String& text) {
  // The generic part is cut off before the qualifier is looked for, because it may contain dots
  // itself. In "TList<Sys.Int>" the last dot would leave "Int>"; the head "TList" has no dot, and
  // the suffix is put back unchanged.
  const size_t angle = text.find(u'<');
  const String head = angle == String::npos ? text : text.substr(0, angle);
  const String suffix = angle == String::npos ? String() : text.substr(angle);
  if (auto validator = item.GetIdentifierValidator()) return validator->GetUnqualifiedName(head) + suffix;
  const size_t dot = head.rfind(u'.');
  return (dot == String::npos ? head : head.substr(dot + 1)) + suffix;
}

// The unqualified name of an item, generic form.
String UnqualifiedName(const TCodeItem& item) { return UnqualifiedText(item, item.GetGenericName()); }

// The kinds a Container path may pass through. Resolve skips children of other kinds, such as a
// method that happens to have the name of a path part.
bool IsContainerStep(const TCodeItem& item) {
  const TCodeItemKind kind = item.Kind();
  return kind == ckModule || kind == ckNameSpace || kind == ckEnum || IsClassLikeKind(kind);
}

bool IsDestructor(const TCodeItem& item) {
  const auto* proc = dynamic_cast<const TProcItem*>(&item);
  return proc != nullptr && proc->MethodKind() == mkDestructor;
}

// Splits at the colon that BookmarkContainerPath writes: "TOuter:TInner" gives two parts. An empty
// path would give one empty part, so Resolve tests for it before calling.
std::vector<String> SplitPath(const String& path) {
  std::vector<String> parts;
  size_t start = 0;
  while (true) {
    const size_t colon = path.find(u':', start);
    parts.push_back(path.substr(start, colon == String::npos ? String::npos : colon - start));
    if (colon == String::npos) break;
    start = colon + 1;
  }
  return parts;
}

}  // namespace

// ---- bookmarks -------------------------------------------------------------------------

String BookmarkContainerPath(TCodeItem* item) {
  if (item == nullptr) return String();
  // A method implementation lies outside its class, so its own parents do not lead there. The
  // linked declaration does; without one, the BaseClass text is the only trace of the class.
  if (item->Kind() == ckMethodImpl) {
    auto* impl = dynamic_cast<TProcItem*>(item);
    if (impl != nullptr && impl->DeclRef() != nullptr) {
      item = impl->DeclRef();
    } else if (auto* methodImpl = dynamic_cast<TMethodImplItem*>(item)) {
      return UnqualifiedText(*item, String(methodImpl->BaseClass()));
    }
  }
  String path;
  TCodeItem* parent = item->Parent();
  while (parent != nullptr && parent->AsModule() == nullptr) {
    // Something nested in an implementation is filed under the declaration, so that the path goes
    // on through the class.
    if (parent->IsRoutine() && parent->GetDeclarationLink() != nullptr) parent = parent->GetDeclarationLink();
    const String name = UnqualifiedName(*parent);
    // Parents arrive innermost first, so each name goes in front: "TInner" becomes
    // "TOuter:TInner".
    path = path.empty() ? name : name + u":" + path;
    parent = parent->Parent();
  }
  return path;
}

// Without an entity the result is null and the bookmark keeps its old contents. Resolve calls this
// again after a hit to bring the bookmark up to date.
TCodeItem* TQorCodeItemBookMark::Assign(TCodeItem* item) {
  TCodeItem* entity = FindEntityItem(item);
  if (entity == nullptr) return nullptr;
  LineNr = entity->LineNr();
  LanguageKind = entity->GetLanguageKind();
  Name = UnqualifiedName(*entity);
  // A C# destructor shares the class's name with the constructors. The "~" keeps them apart, and
  // Resolve takes it off again before comparing.
  if (LanguageKind == TSourceLanguageKind::lanCSharp && IsDestructor(*entity)) Name = u"~" + Name;
  Container = BookmarkContainerPath(entity);
  Kind = entity->Kind();
  // Cleared because a bookmark can be reassigned to an item that sets none of these. A leftover
  // signature would spoil SameAs, and leftover parameters would show in GetQualifiedName.
  Params.clear();
  Signature.clear();
  IsProcDecl = false;
  if (auto* proc = dynamic_cast<TProcItem*>(entity)) {
    IsProcDecl = proc->Kind() == ckProcedure && proc->ImplRef() != nullptr;
    // The declaration is preferred because a Pascal implementation may omit its parameter list.
    // Both halves of a routine thus yield one signature, the one Resolve compares with the
    // children of the class.
    const TProcItem* source = proc->DeclRef() != nullptr ? proc->DeclRef() : proc;
    const bool hasParams = !Trim(source->Parameters()).empty();
    // Parameters are spelled out only where several routines may share a name. Elsewhere "(...)"
    // tells that there are some and "( )" that there are none.
    if (LanguageKind == TSourceLanguageKind::lanCSharp || source->IsOverload()) {
      Params = u"(" + source->GetParamsText() + u")";
    } else {
      Params = hasParams ? u"(...)" : u"( )";
    }
    Signature = source->GetSignatureText();
  } else if (auto* prop = dynamic_cast<TPropertyItem*>(entity);
             prop != nullptr && prop->HasPropertyDirective(prArray)) {
    Params = u"[" + ParamNames(prop->ArrayStr(), LanguageKind) + u"]";
    Signature = prop->GetIndexSignature();
  }
  return entity;
}

String TQorCodeItemBookMark::GetQualifiedName() const {
  return Container.empty() ? Name + Params : Container + u"::" + Name + Params;
}

// Looks the item up in the given model and, on a hit, reassigns the bookmark, so a moved or
// renamed item updates the line and the name. On failure the fields stay as they were.
TCodeItem* TQorCodeItemBookMark::Resolve(TCodeItem* module) {
  if (module == nullptr) return nullptr;
  const TSourceLanguageKind language = LanguageKind;
  auto same = [language](StringView a, StringView b) { return SameNameIn(language, a, b); };

  TCodeItem* container = module;
  if (!Container.empty()) {
    for (const String& part : SplitPath(Container)) {
      TCodeItem* next = nullptr;
      for (int i = 0; i < container->GetChildCount() && next == nullptr; ++i) {
        TCodeItem* child = container->GetChild(i);
        if (IsContainerStep(*child) && same(child->GetGenericName(), part)) next = child;
      }
      // A missing part does not fail the search. It leaves container null, which leads to the
      // module-wide search below, so an item can be found again after its class was renamed.
      container = next;
      if (container == nullptr) break;
    }
  }

  TCodeItems kinds{Kind};
  if (Kind == ckMethodImpl) kinds.Include(ckMethod);

  TCodeItem* result = nullptr;
  if (container != nullptr) {
    String searchName = Name;
    bool destructor = false;
    if (!searchName.empty() && searchName[0] == u'~' && kinds.Contains(ckMethod)) {
      searchName.erase(0, 1);
      // From here the name alone would also accept a constructor, so the loop asks IsDestructor as
      // well.
      destructor = true;
    }
    std::vector<TCodeItem*> candidates;
    for (int i = 0; i < container->GetChildCount(); ++i) {
      TCodeItem* child = container->GetChild(i);
      if (child->LineNr() < 0 || !kinds.Contains(child->Kind()) || !same(child->GetGenericName(), searchName)) continue;
      if (destructor && !IsDestructor(*child)) continue;
      candidates.push_back(child);
    }
    if (Kind == ckProcedure && candidates.size() > 1) {
      std::vector<TCodeItem*> kept;
      for (TCodeItem* c : candidates) {
        auto* proc = dynamic_cast<TProcItem*>(c);
        // A declaration has ImplRef set and an implementation DeclRef. With two overloads of a
        // routine, each declared and implemented, four candidates shrink to two and the signature
        // decides between those.
        const bool drop = proc != nullptr && (IsProcDecl ? proc->DeclRef() != nullptr : proc->ImplRef() != nullptr);
        if (!drop) kept.push_back(c);
      }
      // If the filter dropped everything, the unfiltered candidates stay: the other half of the
      // routine is better than no result.
      if (!kept.empty()) candidates = std::move(kept);
    }
    if (candidates.empty()) {
      // No child has the name any more, so the item at the remembered line is taken for the
      // renamed one. Only its kind is checked.
      TCodeItem* atLine = FindChildAtLine(container, LineNr);
      if (atLine != nullptr && kinds.Contains(atLine->Kind())) result = atLine;
      // An implementation lies outside its class: the one at the line whose
      // declaration is in the container.
      if (result == nullptr && Kind == ckMethodImpl) {
        atLine = FindChildAtLine(module, LineNr);
        TCodeItem* decl = atLine != nullptr && atLine->Kind() == ckMethodImpl ? atLine->GetDeclarationLink() : nullptr;
        if (decl != nullptr && decl->Parent() == container) result = atLine;
      }
    } else if (candidates.size() == 1) {
      result = candidates.front();
    } else {
      for (TCodeItem* c : candidates) {
        if (auto* proc = dynamic_cast<TProcItem*>(c)) {
          if (proc->GetSignatureText() == Signature) result = c;
        } else if (auto* prop = dynamic_cast<TPropertyItem*>(c)) {
          if (same(prop->GetIndexSignature(), Signature)) result = c;
        }
        if (result != nullptr) break;
      }
      // Reached when the signature of the bookmarked overload has changed. The first one is at
      // least a routine or property of the right name in the right container.
      if (result == nullptr) result = candidates.front();
    }
  } else {
    TCodeItem* atLine = FindChildAtLine(module, LineNr);
    // The name must match here as well, since without a container the old line may now belong to
    // something unrelated.
    if (atLine != nullptr && kinds.Contains(atLine->Kind()) && same(atLine->GetGenericName(), Name)) {
      result = atLine;
    } else {
      TCodeItem::TCodeItemList all;
      module->GetItems(all, kinds, true);
      TCodeItem* only = nullptr;
      int count = 0;
      for (TCodeItem* c : all) {
        // Unplaced items (stubs of the parser) are never bookmarked.
        if (c->LineNr() >= 0 && same(c->GetGenericName(), Name)) {
          only = c;
          ++count;
        }
      }
      // Several hits cannot be told apart without a container. With a Create in each of two
      // classes count is 2, and the bookmark stays unresolved.
      if (count == 1) result = only;
    }
  }

  // The children of a class are declarations, so an implementation bookmark usually arrives here
  // with a ckMethod. Without an implementation link the declaration remains the result.
  if (result != nullptr && Kind == ckMethodImpl && result->Kind() == ckMethod &&
      result->GetImplementationLink() != nullptr) {
    result = result->GetImplementationLink();
  }
  if (result != nullptr) Assign(result);
  return result;
}

// ---- capture data ----------------------------------------------------------------------

void InitCaptureData(const String& fileName, TCodeItem* item, TCurrentItemCaptureData& data) {
  data.Item = item;
  data.FileName = fileName;
  // No caret line. CreateFromCapture sees a line before the item's start and leaves LineOffset at
  // 0.
  data.Line = -1;
  data.Column = 0;
}

// ---- history items ---------------------------------------------------------------------

TQorHistoryItem::TQorHistoryItem(const String& fileName, TCodeItem* item) : FileName(fileName) {
  // The virtual Assign is not reached from a constructor: call it here.
  TQorHistoryItem::Assign(item);
}

TQorHistoryItem::~TQorHistoryItem() = default;

TCodeItem* TQorHistoryItem::Assign(TCodeItem* item) {
  TCodeItem* entity = TQorCodeItemBookMark::Assign(item);
  if (entity != nullptr) {
    Valid = true;
    const int lastLine = entity->GetLastLine();
    // Keeps the remembered caret inside an item that became shorter: with LineNr 40, LineOffset 10
    // and a last line of 45 the offset drops to 5. The old column means nothing on another line,
    // so it returns to 0.
    if (LineNr + LineOffset > lastLine) {
      LineOffset = lastLine - LineNr;
      Column = 0;
    }
  }
  return entity;
}

// Lines, offset and column are left out on purpose of identity: two visits to different lines of
// one method are the same entry. Signature keeps overloads apart.
bool TQorHistoryItem::SameAs(const TQorHistoryItem& other) const {
  if (Kind != other.Kind || !AnsiSameText(FileName, other.FileName)) return false;
  // C# names differ by case alone; the stricter of the two rules holds.
  const TSourceLanguageKind language =
      LanguageKind == TSourceLanguageKind::lanCSharp || other.LanguageKind == TSourceLanguageKind::lanCSharp
          ? TSourceLanguageKind::lanCSharp
          : TSourceLanguageKind::lanPascal;
  return SameNameIn(language, Container, other.Container) && SameNameIn(language, Name, other.Name) &&
         SameNameIn(language, Signature, other.Signature);
}

void TQorHistoryItem::Validate() {
  Valid = false;
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr || FileName.empty()) return;
  // Held to the end of the method, because Resolve walks the items of a model that belongs to the
  // cache.
  TModuleCacheLock lock(cache);
  std::shared_ptr<TModuleInfo> info = cache->FindOrAddModule(FileName);
  if (info == nullptr) return;
  std::shared_ptr<TModuleItem> model = cache->GetModel(info.get());
  if (model == nullptr) return;
  // Resolve overwrites LineNr through Assign, so the old value is needed to measure how far the
  // item moved.
  const int oldLine = LineNr;
  Valid = Resolve(model.get()) != nullptr;
  // The scroll position moves along with the item: if LineNr goes from 100 to 112, a TopLine of 90
  // becomes 102. A TopLine that is negative or below the item afterwards is dropped as -1.
  if (TopLine >= 0 && LineNr != oldLine) TopLine += LineNr - oldLine;
  if (TopLine < 0 || TopLine > LineNr) TopLine = -1;
}

bool TQorHistoryItem::IsValid() {
  Validate();
  return Valid;
}

void TQorHistoryItem::Navigate() {
  Validate();
  QorHistoryManager().NavigateTo(*this);
}

void TQorLastEditingPosition::SetPosition(const String& fileName, int topLine, int line) {
  FileName = fileName;
  TopLine = topLine;
  LineNr = line;
}

bool TQorLastEditingPosition::IsSet() const { return !FileName.empty() && LineNr >= 0; }

std::unique_ptr<TQorHistoryItem> CreateHistoryItem(const String& fileName, TCodeItem* item) {
  // The constructor cannot report a missing entity, so it is tested beforehand and the caller gets
  // null.
  if (FindEntityItem(item) == nullptr) return nullptr;
  return std::make_unique<TQorHistoryItem>(fileName, item);
}

void AddToHistory(TQorHistoryItem& item) { QorHistoryManager().MoveToEnd(item); }

// ---- options ---------------------------------------------------------------------------

const TClassInfo& TQorHistoryOptions::StaticClassInfo() {
  using T = TQorHistoryOptions;
  // Built once, on the first call. It refers to the setters and not to the fields, so a value
  // written through it is clamped like one set in code.
  static const TClassInfo info = TClassInfoBuilder<T>(u"TQorHistoryOptions", u"NavigationHistory")
                                     .Boolean(u"AddSampledMethods", &T::AddSampledMethods, &T::SetAddSampledMethods)
                                     .Default()
                                     .Boolean(u"AutoValidate", &T::AutoValidate, &T::SetAutoValidate)
                                     .Default()
                                     .Integer(u"DropDownCount", &T::DropDownCount, &T::SetDropDownCount)
                                     .Default()
                                     .Integer(u"ExpirationDays", &T::ExpirationDays, &T::SetExpirationDays)
                                     .Default()
                                     .Set(u"Filter", TypeInfoTCodeItems, &T::FilterBits, &T::SetFilterBits)
                                     .Default()
                                     .Integer(u"HistoryLimit", &T::HistoryLimit, &T::SetHistoryLimit)
                                     .Default()
                                     .Boolean(u"LogNavigation", &T::LogNavigation, &T::SetLogNavigation)
                                     .Default()
                                     .Integer(u"SamplingThreshold", &T::SamplingThreshold, &T::SetSamplingThreshold)
                                     .Default()
                                     .Build();
  return info;
}

void TQorHistoryOptions::SetDropDownCount(int value) { dropDownCount_ = std::clamp(value, 1, 40); }
void TQorHistoryOptions::SetExpirationDays(int value) { expirationDays_ = std::clamp(value, 0, 180); }
void TQorHistoryOptions::SetHistoryLimit(int value) { historyLimit_ = std::clamp(value, 10, 1000); }
void TQorHistoryOptions::SetSamplingThreshold(int value) { samplingThreshold_ = std::clamp(value, 0, 180); }

void TQorHistoryOptions::SetFilter(TCodeItems value) {
  // A method's declaration and implementation are filtered as one. AddItem tests the kind of the
  // entity it is given, which may be either half, so choosing ckMethod alone must let ckMethodImpl
  // through too.
  if (value.Contains(ckMethod) || value.Contains(ckMethodImpl)) {
    value.Include(ckMethod);
    value.Include(ckMethodImpl);
  }
  filter_ = value;
}

void TQorHistoryOptions::Reset() { *this = TQorHistoryOptions(); }

TQorHistoryOptions& HistoryOptions() {
  static TQorHistoryOptions options;
  return options;
}

// ---- the manager -----------------------------------------------------------------------

TQorHistoryManager::TQorHistoryManager() : lastEditingPosition_(std::make_unique<TQorLastEditingPosition>()) {}

TQorHistoryManager::~TQorHistoryManager() = default;

TQorHistoryItem* TQorHistoryManager::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return entries_[static_cast<size_t>(index)].get();
}

int TQorHistoryManager::IndexOf(const TQorHistoryItem* item) const {
  for (int i = 0; i < Count(); ++i) {
    if (entries_[static_cast<size_t>(i)].get() == item) return i;
  }
  return -1;
}

void TQorHistoryManager::DeleteAt(int index) { entries_.erase(entries_.begin() + index); }

std::unique_ptr<TQorHistoryItem> TQorHistoryManager::CreateFromCapture(const TCurrentItemCaptureData& data) const {
  // An item without an entity gives no entry, and AddFromCapture passes that on as false.
  TCodeItem* entity = FindEntityItem(data.Item);
  if (entity == nullptr) return nullptr;
  auto item = std::make_unique<TQorHistoryItem>(data.FileName, entity);
  item->TopLine = entity->GetStartLine();
  item->LineOffset = data.Line >= item->TopLine ? data.Line - item->LineNr : 0;
  item->Column = data.Column;
  return item;
}

bool TQorHistoryManager::AddItem(TCodeItem* item, const String& fileName) {
  TCodeItem* entity = FindEntityItem(item);
  // The filter applies to items offered here. AddCurrent and AddCaptured go straight to
  // AddFromCapture and are not filtered.
  if (entity == nullptr || !HistoryOptions().Filter().Contains(entity->Kind())) return false;
  TCurrentItemCaptureData data;
  InitCaptureData(fileName, entity, data);
  return AddFromCapture(data);
}

bool TQorHistoryManager::AddCurrent() {
  if (!OnCapture) return false;
  TCurrentItemCaptureData data;
  OnCapture(data);
  return AddFromCapture(data);
}

bool TQorHistoryManager::AddFromCapture(const TCurrentItemCaptureData& data) {
  std::unique_ptr<TQorHistoryItem> item = CreateFromCapture(data);
  if (item == nullptr) return false;
  Add(std::move(item));
  return true;
}

bool TQorHistoryManager::AddCaptured(const TCurrentItemCaptureData& data) { return AddFromCapture(data); }

void TQorHistoryManager::Add(std::unique_ptr<TQorHistoryItem> item) {
  if (item == nullptr) return;
  // Refers to the object and not to the pointer, so it stays valid when the pointer is moved and
  // the vector grows.
  TQorHistoryItem& added = *item;
  entries_.push_back(std::move(item));
  // Duplicates go before the list is trimmed. With a limit of 10 and a full list, adding a known
  // place again makes 11 entries and then 10; trimming first would cost the oldest one.
  RemoveDuplicatesOf(added);
  Trim();
}

void TQorHistoryManager::MoveToEnd(TQorHistoryItem& item) {
  const int index = IndexOf(&item);
  // An item the list does not own, such as the last editing position, is left alone.
  if (index < 0) return;
  // Ownership is taken out first, so that DeleteAt erases an empty pointer and not the item
  // itself.
  std::unique_ptr<TQorHistoryItem> owned = std::move(entries_[static_cast<size_t>(index)]);
  DeleteAt(index);
  entries_.push_back(std::move(owned));
  RemoveDuplicatesOf(item);
}

void TQorHistoryManager::RemoveDuplicatesOf(const TQorHistoryItem& item) {
  std::erase_if(entries_,
                [&](const std::unique_ptr<TQorHistoryItem>& e) { return e.get() != &item && e->SameAs(item); });
}

void TQorHistoryManager::Trim() {
  const int limit = HistoryOptions().HistoryLimit();
  // The oldest entries are at the front and go first: with a limit of 100 and 103 entries, the
  // first three are erased.
  if (Count() > limit) entries_.erase(entries_.begin(), entries_.begin() + (Count() - limit));
}

void TQorHistoryManager::Clear() { entries_.clear(); }

void TQorHistoryManager::NavigateTo(TQorHistoryItem& item) {
  // The place being left is sampled before OnNavigate runs, since the handler may move the caret.
  // Only routines are recorded, and only with the option on and a capture handler set.
  if (HistoryOptions().AddSampledMethods() && OnCapture) {
    TCurrentItemCaptureData data;
    OnCapture(data);
    TCodeItem* entity = FindEntityItem(data.Item);
    if (entity != nullptr && entity->IsRoutine()) {
      if (TCodeItem* impl = entity->GetImplementationLink()) data.Item = impl;
      std::unique_ptr<TQorHistoryItem> sampled = CreateFromCapture(data);
      // A jump within the same item adds nothing.
      if (sampled != nullptr && !sampled->SameAs(item)) entries_.push_back(std::move(sampled));
    }
  }
  if (OnNavigate) OnNavigate(item);
  // Trimming waits until the handler has returned, because item may itself be the oldest entry and
  // would be destroyed.
  Trim();
}

void TQorHistoryManager::GoTo(int index) {
  // A bad index is ignored here, where Items throws. GoBack relies on this when there is nothing
  // to go back to.
  if (index < 0 || index >= Count() || !OnNavigate) return;
  TQorHistoryItem& item = *entries_[static_cast<size_t>(index)];
  // Brings the line up to date before the handler reads it. The handler is called even when the
  // item was not found, and Valid then tells it so.
  item.Validate();
  NavigateTo(item);
}

void TQorHistoryManager::GoBack() {
  const bool added = AddCurrent();
  // Once the current place is added it is the newest entry, so the target is the one before it:
  // with A, B, C in the list and the caret in D, Count is 4 and index 2 is C. With D as the only
  // entry the index is -1 and GoTo does nothing.
  GoTo(added ? Count() - 2 : Count() - 1);
}

void TQorHistoryManager::GoBackToEditPosition() {
  // Not validated: SetPosition stores a file and lines but no name that could be resolved.
  if (lastEditingPosition_->IsSet()) NavigateTo(*lastEditingPosition_);
}

namespace {

// The accelerator of the n-th menu entry: "0".."9", then "A".."Z"; none
// after that.
String AcceleratorOf(int n) {
  if (n < 10) return String(1, static_cast<Char>(u'0' + n));
  // 55 + 10 is 65, the code of "A", and 55 + 35 is 90, the code of "Z".
  if (n < 36) return String(1, static_cast<Char>(55 + n));
  return String();
}

}  // namespace

void TQorHistoryManager::BuildMenu(TMenuItem& menu, TCodeItem* item, const String& fileName, bool classMode) {
  menu.Clear();
  const TQorHistoryOptions& options = HistoryOptions();
  if (options.AutoValidate()) ValidateAll();

  // An empty path stands for the module level, as set below for a module item. Having no item at
  // all is a different case, so the path starts out as three characters of code 1.
  String classPath(3, static_cast<Char>(1));
  TSourceLanguageKind language = TSourceLanguageKind::lanPascal;
  if (item != nullptr) {
    language = DefaultLanguageKind(item->GetLanguageKind());
    if (item->AsModule() != nullptr) {
      classPath.clear();
    } else {
      const String path = BookmarkContainerPath(item);
      const String name = UnqualifiedName(*item);
      // The item's own path, which is what its members have as Container: TInner in TOuter gives
      // "TOuter:TInner".
      classPath = path.empty() ? name : path + u":" + name;
    }
  }

  int shown = 0;
  // Runs from the newest entry to the oldest. Entries skipped in class mode do not raise shown, so
  // they use up neither places nor accelerators.
  for (int i = Count() - 1; i >= 0 && shown < options.DropDownCount(); --i) {
    const TQorHistoryItem& entry = *entries_[static_cast<size_t>(i)];
    if (classMode && (!SameNameIn(language, entry.Container, classPath) || !AnsiSameText(entry.FileName, fileName))) {
      continue;
    }
    // Built up in steps: "TFoo::Bar( )", then "TFoo::Bar( )  (Unit1.pas)" for an entry of another
    // file, then " [+3]" for a caret three lines down, and "&0 " in front of the first entry.
    String caption = entry.GetQualifiedName();
    if (!AnsiSameText(entry.FileName, fileName)) {
      caption = Format(u"%s  (%s)", {caption, ExtractFileName(entry.FileName)});
    }
    if (entry.LineOffset > 0) caption = Format(u"%s [+%d]", {caption, entry.LineOffset});
    const String accelerator = AcceleratorOf(shown);
    if (!accelerator.empty()) caption = Format(u"&%s %s", {accelerator, caption});
    auto* menuItem = new TMenuItem(nullptr);
    menuItem->SetCaption(caption);
    // The index in entries_, not the position in the menu; the two run in opposite directions, and
    // class mode leaves gaps.
    menuItem->SetTag(i);
    menuItem->SetImageIndex(CodeItemKindImageIndex(entry.Kind));
    menuItem->OnClick = [this, menuItem](TObject*) { GoTo(static_cast<int>(menuItem->Tag())); };
    menu.Add(menuItem);
    ++shown;
  }

  if (Count() > 0) {
    menu.Add(new TSeparatorItem(nullptr));
    if (classMode) {
      auto* clear = new TClassHistoryItem(nullptr);
      clear->SetCaption(kClearClassHistory);
      // The class is stored in the menu item because the click comes after this method has
      // returned and its locals are gone.
      clear->ClassPath = classPath;
      clear->FileName = fileName;
      clear->Language = language;
      clear->OnClick = [this, clear](TObject*) { RemoveClassHistory(*clear); };
      menu.Add(clear);
    } else {
      auto* clear = new TMenuItem(nullptr);
      clear->SetCaption(kClearHistory);
      clear->OnClick = [this](TObject*) { Clear(); };
      menu.Add(clear);
    }
    if (!options.AutoValidate()) {
      auto* validate = new TMenuItem(nullptr);
      validate->SetCaption(kValidateHistory);
      validate->OnClick = [this](TObject*) { ValidateAll(); };
      menu.Add(validate);
    }
  } else {
    auto* none = new TMenuItem(nullptr);
    none->SetCaption(kNoHistoryYet);
    menu.Add(none);
  }
}

void TQorHistoryManager::ValidateAll() {
  THourGlassScope hourGlass;
  // Backwards, so that deleting an entry does not shift those still to be checked.
  for (int i = Count() - 1; i >= 0; --i) {
    if (!entries_[static_cast<size_t>(i)]->IsValid()) DeleteAt(i);
  }
  // Validation can make two entries equal, for instance when both resolve to the same item after a
  // rename. The newer one is kept.
  for (int i = Count() - 1; i >= 1; --i) {
    if (i >= Count()) continue;
    const TQorHistoryItem& newer = *entries_[static_cast<size_t>(i)];
    for (int j = i - 1; j >= 0; --j) {
      if (entries_[static_cast<size_t>(j)]->SameAs(newer)) {
        DeleteAt(j);
        // Removing an older entry moves newer down by one, and i follows it. In A, B, C, A the
        // match at 0 leaves B, C, A with i at 2, and the outer loop goes on with C.
        --i;
      }
    }
  }
}

void TQorHistoryManager::RemoveClassHistory(const TClassHistoryItem& item) {
  std::erase_if(entries_, [&](const std::unique_ptr<TQorHistoryItem>& e) {
    // The container must match as a whole, so clearing "TOuter" keeps the entries of
    // "TOuter:TInner".
    return SameNameIn(item.Language, e->Container, item.ClassPath) && AnsiSameText(e->FileName, item.FileName);
  });
}

// ---- the file --------------------------------------------------------------------------

String HistoryLanguageName(TSourceLanguageKind kind) { return LanguageKindName(kind); }

TCodeItemKind CodeItemKindFromName(StringView name) {
  for (int i = 0; i < kCodeItemKindCount; ++i) {
    if (AnsiSameText(kCodeItemKindNames[i], name)) return static_cast<TCodeItemKind>(i);
  }
  return ckNone;
}

String TQorHistoryManager::GetFileName() const { return LocalUserDataDir() + kHistoryFileName; }

void TQorHistoryManager::Load() {
  const String path = GetFileName();
  loaded_ = true;
  // A missing file is a normal empty start and not damage.
  damaged_ = FileExists(path) && !LoadFromFile(path);
  // The list as loaded, written out again, and not the raw file. After a damaged load Save
  // compares against it to see whether the history has changed since.
  loadedBytes_ = FileBytes();
}

namespace {

bool ReadInt(const TXMLElement& element, const Char* name, int& value) {
  const TDictionary& a = element.Attributes();
  if (a.IndexOfName(name) < 0) return false;
  return TryStrToInt(Trim(a.GetValue(name)), value);
}

// An entry of the history file; false (and the attribute at fault) when a
// number is missing or bad.
bool ReadHistoryEntry(const TXMLElement& element, TQorHistoryItem& item, String& fault) {
  const TDictionary& a = element.Attributes();
  item.FileName = a.GetValue(u"filename");
  item.LanguageKind = LanguageKindFromName(a.GetValue(u"language"));
  item.Name = a.GetValue(u"name");
  item.Container = a.GetValue(u"container");
  item.Signature = a.GetValue(u"signature");
  item.Params = a.GetValue(u"params");
  // These four are required, and BuildDocument writes them for every entry. Empty texts are not
  // written, so a missing text attribute is no fault.
  for (auto [name, field] : {std::pair<const Char*, int*>{u"line", &item.LineNr},
                             {u"column", &item.Column},
                             {u"topline", &item.TopLine},
                             {u"lineoffset", &item.LineOffset}}) {
    if (!ReadInt(element, name, *field)) {
      fault = name;
      return false;
    }
  }
  item.Kind = CodeItemKindFromName(a.GetValue(u"type"));
  item.IsProcDecl = AnsiSameText(a.GetValue(u"isprocdecl"), u"True");
  return true;
}

}  // namespace

bool TQorHistoryManager::LoadFromFile(const String& path) {
  entries_.clear();
  TXMLDocument document;
  // A problem does not end the loading. Whatever entries the document holds are still read, and
  // the false result makes Load mark the file as damaged.
  String problem = LoadXMLFilePartly(path, document);
  const TXMLElement* root = document.GetRootElement();
  if (problem.empty() && (root == nullptr || !TXMLElement::IsElementNamed(root, u"history") ||
                          !AnsiSameText(document.Name(), kHistoryDocType))) {
    problem = Format(kInvalidHistoryDocument, {path});
    root = nullptr;
  }
  if (root != nullptr && TXMLElement::IsElementNamed(root, u"history") &&
      AnsiSameText(document.Name(), kHistoryDocType)) {
    int number = 0;
    for (int i = 0; i < root->GetChildCount(); ++i) {
      const TXMLElement* element = root->GetChild(i);
      if (!TXMLElement::IsElementNamed(element, u"item")) continue;
      ++number;
      auto item = std::make_unique<TQorHistoryItem>();
      String fault;
      if (!ReadHistoryEntry(*element, *item, fault)) {
        // Only the first fault is reported, but each bad entry is skipped by itself: if the second
        // of three items lacks its line, the first and third are kept and the message names item
        // 2.
        if (problem.empty()) problem = Format(kHistoryBadAttribute, {number, fault});
        continue;
      }
      entries_.push_back(std::move(item));
    }
  }
  if (problem.empty()) return true;
  const String title = Format(kInvalidHistoryDocument, {path});
  ReportDamagedStoreFile(path, problem == title ? title : title + u"\r\n" + problem);
  return false;
}

void TQorHistoryManager::SaveToFile(const String& path) const {
  TXMLDocument document;
  BuildDocument(document);
  TXMLFiler::SaveXMLFile(path, document);
}

std::string TQorHistoryManager::FileBytes() const {
  // An empty list has no bytes at all, not a document without items. SaveStoreFile takes that as
  // the order to delete the file.
  if (entries_.empty()) return std::string();
  TXMLDocument document;
  BuildDocument(document);
  return TXMLFiler::XMLToFileBytes(document);
}

void TQorHistoryManager::BuildDocument(TXMLDocument& document) const {
  document.SetName(kHistoryDocType);
  TXMLElement* root = document.AddElement(u"history");
  // Written oldest first and read back with push_back, so the order of the history survives a
  // restart.
  for (const auto& entry : entries_) {
    TDictionary& a = root->AddElement(u"item")->Attributes();
    if (!entry->FileName.empty()) a.Add(u"filename", entry->FileName);
    a.Add(u"language", HistoryLanguageName(entry->LanguageKind));
    if (!entry->Name.empty()) a.Add(u"name", entry->Name);
    if (!entry->Container.empty()) a.Add(u"container", entry->Container);
    if (!entry->Signature.empty()) a.Add(u"signature", entry->Signature);
    if (!entry->Params.empty()) a.Add(u"params", entry->Params);
    a.AddInt(u"line", entry->LineNr);
    a.AddInt(u"column", entry->Column);
    a.AddInt(u"topline", entry->TopLine);
    a.AddInt(u"lineoffset", entry->LineOffset);
    a.Add(u"type", String(kCodeItemKindNames[entry->Kind < kCodeItemKindCount ? entry->Kind : 0]));
    if (entry->IsProcDecl) a.Add(u"isprocdecl", u"True");
  }
}

void TQorHistoryManager::Save() {
  std::string bytes = FileBytes();
  // Nothing of the user's to save over a damaged file.
  if (damaged_ && bytes == loadedBytes_) return;
  // A file this process has not read is kept aside too before it is replaced.
  SaveStoreFile(GetFileName(), damaged_ || !loaded_, bytes);
  // Reached only after a successful write. If SaveStoreFile throws, the three members keep their
  // values and the next Save treats the file the same way again.
  damaged_ = false;
  loaded_ = true;
  loadedBytes_ = std::move(bytes);
}

String LoadXMLFilePartly(const String& path, TXMLDocument& document) {
  try {
    TXMLFiler::LoadXMLFile(path, document);
  } catch (const EAbort&) {
    // An abort is a cancelled operation and says nothing about the file, so it must not be turned
    // into a problem text. Its handler has to come before the general one, which would catch it
    // too.
    throw;
  } catch (const Exception& e) {
    return e.Message();
  }
  return String();
}

void SaveStoreFile(const String& path, bool damaged, const std::string& bytes) {
  // Done before anything is deleted or overwritten, so the copy still has the old contents.
  if (damaged) KeepStoreFileAside(path);
  if (bytes.empty()) {
    // Failing to delete is an error, since the old entries would otherwise return at the next
    // Load.
    if (FileExists(path) && !DeleteFile(path)) {
      throw EFCreateError(Format(u"Cannot delete file \"%s\"", {path}));
    }
  } else {
    WriteStoreFileIfChanged(path, bytes);
  }
}

TQorHistoryManager& QorHistoryManager() {
  // The options and the logger are made first, so they outlive the manager.
  HistoryOptions();
  NavigationLogger();
  static TQorHistoryManager manager;
  return manager;
}

}  // namespace qor

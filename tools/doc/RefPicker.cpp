/*
 * Drives a modal tree in which the user picks a module or an entity inside it, and hands the
 * choice back as a file name plus a "::" path. Providers register themselves in one shared list,
 * and RebuildTree makes a root node of each. FillNode adds modules and then entities when a node
 * is first expanded, so filters act only at that moment and a filter change has to rebuild the
 * tree. RebuildTree and Execute both find an entity again through SelectModule followed by
 * SelectPath. Counters silence the events that code-made filter changes would raise.
 */
#include "tools/doc/RefPicker.h"

#include <algorithm>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "explorer/filters/CodeItemKinds.h"
#include "explorer/filters/VisibilityFilter.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- paths ---------------------------------------------------------------------------

TEntityPathSplitter::TEntityPathSplitter(StringView path) {
  // For "TFoo::Bar" the separator is found at 4, "TFoo" is stored and start becomes 6, which
  // leaves "Bar" for the line after the loop. A leading or doubled separator yields an empty part.
  size_t start = 0;
  for (;;) {
    const size_t found = path.find(u"::", start);
    if (found == StringView::npos) break;
    parts_.emplace_back(path.substr(start, found - start));
    start = found + 2;
  }
  // The test drops an empty tail, so "A::" gives one part and an empty path gives none.
  if (start < path.size()) parts_.emplace_back(path.substr(start));
}

// ---- providers -----------------------------------------------------------------------

namespace {

// A function-local static is built on first call, so a provider constructed during static
// initialisation already finds the list ready.
std::vector<TSourceFileProvider*>& Providers() {
  static std::vector<TSourceFileProvider*> providers;
  return providers;
}

}  // namespace

TSourceFileProvider::TSourceFileProvider() { Providers().push_back(this); }

// Erases by pointer value, and the order of the remaining providers is kept.
TSourceFileProvider::~TSourceFileProvider() {
  auto& providers = Providers();
  providers.erase(std::remove(providers.begin(), providers.end(), this), providers.end());
}

// Touching ModuleCacheProvider first makes sure that the cache's provider has registered itself,
// otherwise the list could lack it until someone else asked for it.
const std::vector<TSourceFileProvider*>& SourceFileProviders() {
  ModuleCacheProvider();
  return Providers();
}

void TModuleCacheProvider::GetModules(std::vector<TProvidedModule>& list) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return;
  TModuleInfoList& modules = cache->LockList();
  // Unlocks on every way out, also when push_back throws.
  ScopeExit unlock([cache] { cache->UnlockList(); });
  for (int i = 0; i < modules.Count(); ++i) {
    list.push_back({ExtractFileName(modules[i]->GetFileName()), modules[i]->Id()});
  }
}

// Id 0 counts as no module and is answered without taking the lock. The returned string is built
// before the lock is released, so info is not used outside it.
String TModuleCacheProvider::GetModuleFileName(int id) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr || id == 0) return String();
  TModuleCacheLock lock(cache);
  const TModuleInfo* info = cache->GetList().FindById(id);
  return info != nullptr ? info->GetFileName() : String();
}

TModuleCacheProvider& ModuleCacheProvider() {
  Providers();  // the list outlives the provider
  static TModuleCacheProvider provider;
  return provider;
}

// ---- filters -------------------------------------------------------------------------

TVisibilities NormalizeVisibilities(TSourceLanguageKind language, TVisibilities set) {
  if (language == TSourceLanguageKind::lanPascal) {
    // Either of the pair brings in both: {scPrivate} becomes {scPrivate, scStrictPrivate}.
    if (set.Contains(scPrivate) || set.Contains(scStrictPrivate)) set |= TVisibilities{scPrivate, scStrictPrivate};
    if (set.Contains(scProtected) || set.Contains(scStrictProtected)) {
      set |= TVisibilities{scProtected, scStrictProtected};
    }
  } else if (language == TSourceLanguageKind::lanCSharp) {
    // This works in one direction only: the combined slot on its own adds neither kCSProtected nor
    // kCSInternal.
    if (set.Contains(kCSProtected) || set.Contains(kCSInternal)) set.Include(kCSProtectedInternal);
  }
  return set;
}

TVisibilities AllowedVisibilities(TSourceLanguageKind language) {
  if (const TSourceLanguage* object = GetSourceLanguage(language)) return object->GetVisibilities();
  TVisibilities all;
  // The loop relies on scAutomated being the highest value, as do the loops that run up to and
  // including it.
  for (int v = scDefault; v < scAutomated; ++v) all.Include(static_cast<TVisibility>(v));
  return all;
}

namespace {

constexpr int kBoxWidth = 90;
constexpr int kBoxHeight = 20;

TVisibilities AllButAutomated() {
  TVisibilities all;
  for (int v = scDefault; v < scAutomated; ++v) all.Include(static_cast<TVisibility>(v));
  return all;
}

}  // namespace

// Creates a box for every visibility, even those that will not be shown, so boxes_ can be indexed
// by the visibility's value without null checks. Setup comes last because it touches all the boxes
// and the button.
TScopeFilter::TScopeFilter(TComponent* owner, TSourceLanguageKind language) : TCustomPanel(owner), language_(language) {
  SetName(u"VisFilter");
  SetBevelOuter(TBevelCut::bvNone);
  for (int v = scDefault; v <= scAutomated; ++v) {
    auto* box = new TCheckBox(this);
    box->SetName(u"Vis" + VisibilityName(static_cast<TVisibility>(v)));
    box->SetParent(this);
    box->SetCaption(GetSourceLanguage(language) != nullptr
                        ? GetSourceLanguage(language)->GetVisibilityKeyword(static_cast<TVisibility>(v))
                        : VisibilityName(static_cast<TVisibility>(v)));
    box->SetHint(Format(u"@Show %s visibility|Show %s visibility or Ctrl+Shift+Click to show all visibilities",
                        {box->Caption(), box->Caption()}));
    box->OnClick = [this](TObject*) { BoxClicked(); };
    boxes_[v] = box;
  }
  showAll_ = new TButton(this);
  showAll_->SetName(u"ShowAll");
  showAll_->SetParent(this);
  showAll_->SetCaption(u"All");
  showAll_->SetHint(u"@Show all visibilities|Show all visibilities or Ctrl+Click to invert filter");
  showAll_->OnClick = [this](TObject*) { ShowAllClicked(); };
  Setup();
}

void TScopeFilter::Setup() {
  // While updating_ is above zero BoxClicked returns at once, so checking boxes from code does not
  // reach OnFilterChange. ScopeExit restores the count even after an exception.
  ++updating_;
  ScopeExit done([this] { --updating_; });
  const TVisibilities all =
      language_ == TSourceLanguageKind::lanCSharp ? AllowedVisibilities(language_) : AllButAutomated();
  available_ = all;
  enabled_ = all;
  for (int v = scDefault; v <= scAutomated; ++v) boxes_[v]->SetChecked(all.Contains(static_cast<TVisibility>(v)));
  Arrange();
}

// Stacks the shown boxes without gaps and puts the button below them. Three shown boxes place the
// button at 60 and make the panel 81 high. Checks are left alone, so a box that disappears keeps
// its state.
void TScopeFilter::Arrange() {
  // The explorer's visibility filter hides the same boxes; a picker with no
  // language yet hides none.
  const TVisibilities hidden =
      language_ == TSourceLanguageKind::lanUndefined ? TVisibilities{} : HiddenVisibilities(language_);
  int top = 0;
  for (int v = scDefault; v <= scAutomated; ++v) {
    const auto vis = static_cast<TVisibility>(v);
    const bool shown = available_.Contains(vis) && !hidden.Contains(vis);
    boxes_[v]->SetVisible(shown);
    boxes_[v]->SetEnabled(enabled_.Contains(vis));
    // A box that is not shown must not advance top, or it would leave a hole in the column.
    if (!shown) continue;
    boxes_[v]->SetBounds(0, top, kBoxWidth, kBoxHeight);
    top += kBoxHeight;
  }
  showAll_->SetBounds(0, top, kBoxWidth, kBoxHeight);
  SetBounds(Left(), Top(), kBoxWidth, top + kBoxHeight + 1);
}

TVisibilities TScopeFilter::Filter() const {
  TVisibilities set;
  for (int v = scDefault; v <= scAutomated; ++v) {
    const auto vis = static_cast<TVisibility>(v);
    // An unavailable visibility counts as wanted, since the user has no box to ask for it. After
    // Setup for Pascal the scAutomated box is unchecked, yet the set gets scAutomated here and
    // loses it only if it is hidden.
    if (boxes_[v]->Checked() || !available_.Contains(vis)) set.Include(vis);
  }
  set -= HiddenVisibilities(language_);
  return NormalizeVisibilities(language_, set);
}

void TScopeFilter::SetFilter(TVisibilities value) {
  // Normalised first because Filter answers a normalised set; comparing a raw value with it would
  // report a change where there is none.
  value = NormalizeVisibilities(language_, value);
  if (value == Filter()) return;
  {
    // The inner block ends before the event fires, so updating_ is back to its old value and the
    // handler may use the filter as usual.
    ++updating_;
    ScopeExit done([this] { --updating_; });
    for (int v = scDefault; v <= scAutomated; ++v) boxes_[v]->SetChecked(value.Contains(static_cast<TVisibility>(v)));
  }
  if (OnFilterChange) OnFilterChange(this);
}

// Also changes what Filter answers, because unavailable visibilities count as included, but
// OnFilterChange is not fired.
void TScopeFilter::SetAvailableScopes(TVisibilities value) {
  available_ = value;
  Arrange();
}

// Enabling only greys boxes in or out; Filter does not look at enabled_.
void TScopeFilter::SetEnabledScopes(TVisibilities value) {
  enabled_ = value;
  Arrange();
}

void TScopeFilter::BoxClicked() {
  if (updating_ > 0) return;
  if (OnFilterChange) OnFilterChange(this);
}

// Only visible boxes are judged and changed. With three of five checked the first click checks all
// five, and the next click clears them. However many boxes change, the event fires once, after the
// loop.
void TScopeFilter::ShowAllClicked() {
  bool allChecked = true;
  for (TCheckBox* box : boxes_) {
    if (box->Visible() && !box->Checked()) allChecked = false;
  }
  {
    ++updating_;
    ScopeExit done([this] { --updating_; });
    for (TCheckBox* box : boxes_) {
      if (box->Visible()) box->SetChecked(!allChecked);
    }
  }
  if (OnFilterChange) OnFilterChange(this);
}

// Boxes follow the numeric order of the kinds, not the order in which the caller listed them.
// Eight offered kinds give a panel 161 high.
TRefKindFilter::TRefKindFilter(TComponent* owner, TCodeItems offered) : TCustomPanel(owner), offered_(offered) {
  SetBevelOuter(TBevelCut::bvNone);
  int top = 0;
  for (int k = 0; k < kCodeItemKindCount; ++k) {
    const auto kind = static_cast<TCodeItemKind>(k);
    if (!offered.Contains(kind)) continue;
    auto* box = new TCheckBox(this);
    box->SetName(CodeItemKindName(kind));
    box->SetParent(this);
    box->SetCaption(CodeItemKindDisplayName(kind));
    box->SetBounds(0, top, kBoxWidth, kBoxHeight);
    // The handler is looked up at click time, so OnFilterChange may be assigned after the panel
    // has been built.
    box->OnClick = [this](TObject*) {
      if (updating_ == 0 && OnFilterChange) OnFilterChange(this);
    };
    boxes_.emplace_back(kind, box);
    top += kBoxHeight;
  }
  SetBounds(Left(), Top(), kBoxWidth, top + 1);
}

// Built from the boxes alone, so the answer can never hold a kind that was not offered.
TCodeItems TRefKindFilter::Items() const {
  TCodeItems items;
  for (const auto& [kind, box] : boxes_) {
    if (box->Checked()) items.Include(kind);
  }
  return items;
}

// Compares the checked kinds before and after instead of the argument, so a kind without a box is
// ignored and does not count as a change.
void TRefKindFilter::SetItems(TCodeItems items) {
  const TCodeItems before = Items();
  {
    ++updating_;
    ScopeExit done([this] { --updating_; });
    for (const auto& [kind, box] : boxes_) box->SetChecked(items.Contains(kind));
  }
  if (Items() != before && OnFilterChange) OnFilterChange(this);
}

// ---- the dialog ----------------------------------------------------------------------

namespace {

constexpr const Char* kReferenceFormStateKey = u"QoReferenceForm";
constexpr int kProviderImage = 1;
constexpr int kModuleImage = 61;

TCodeItems KindsOf(std::initializer_list<TCodeItemKind> kinds) {
  TCodeItems set;
  for (TCodeItemKind k : kinds) set.Include(k);
  return set;
}

TCodeItems Offered(const TCodeItemKind* first, const TCodeItemKind* last) {
  TCodeItems set;
  for (const TCodeItemKind* k = first; k != last; ++k) set.Include(*k);
  return set;
}

// Holds an empty function until SetImportFileChooser is called; ImportClicked does nothing while
// it is empty.
TImportFileChooser& ImportChooser() {
  static TImportFileChooser chooser;
  return chooser;
}

int& ImportFilterIndex() {
  static int index = 1;
  return index;
}

}  // namespace

void SetImportFileChooser(TImportFileChooser chooser) { ImportChooser() = std::move(chooser); }

TQoReferenceForm::TQoReferenceForm(TComponent* owner, TSourceLanguageKind language)
    : TFormEx(owner), language_(language) {
  SetName(u"QoReferenceForm");
  SetCaption(kSelectLinkCaption);
  SetClientWidth(520);
  SetClientHeight(420);
  // Keeps filter events from rebuilding the tree while the controls are still being put together;
  // the constructor builds it once at the end.
  ++SuppressFilterEvents;
  ScopeExit resume([this] { --SuppressFilterEvents; });

  auto* aliasPanel = new TPanel(this);
  aliasPanel->SetName(u"AliasPanel");
  aliasPanel->SetParent(this);
  aliasPanel->SetBounds(0, 0, 300, 420);
  tree_ = new TTreeView(this);
  tree_->SetName(u"TreeView");
  tree_->SetParent(aliasPanel);
  tree_->SetAlign(TAlign::alClient);
  tree_->SetReadOnly(true);
  // Children are made only now, which is why new nodes are flagged with SetHasChildren before they
  // have any.
  tree_->OnExpanding = [this](TObject*, TTreeNode* node, bool&) { FillNode(node); };
  tree_->OnKeyDown = [this](TObject*, TWord& key, TShiftState) {
    if (key == VK_RETURN || key == VK_SPACE) {
      // Clearing the key marks it as handled. Enter and Space then act like OK and pass through
      // the same check in CloseQuery.
      key = 0;
      SetModalResult(mrOk);
    }
  };

  auto* filterPanel = new TPanel(this);
  filterPanel->SetName(u"FilterPanel");
  filterPanel->SetParent(this);
  filterPanel->SetBounds(300, 0, 220, 420);
  auto* label = new TLabel(this);
  label->SetName(u"FiltersLabel");
  label->SetParent(filterPanel);
  label->SetCaption(u"Filters");
  label->SetBounds(8, 8, 60, 16);
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  AddOkCancelButtons(filterPanel, 8, 388, ok, cancel);
  auto* importBtn = new TButton(this);
  importBtn->SetName(u"NewBtn");
  importBtn->SetParent(filterPanel);
  importBtn->SetCaption(u"Import...");
  importBtn->SetBounds(8, 358, 75, 25);
  importBtn->OnClick = [this](TObject*) { ImportClicked(); };

  typeFilter_ = new TRefKindFilter(this, Offered(std::begin(kTypeFilterKinds), std::end(kTypeFilterKinds)));
  typeFilter_->SetName(u"TypeFilter");
  typeFilter_->SetParent(filterPanel);
  typeFilter_->SetBounds(8, 28, typeFilter_->Width(), typeFilter_->Height());
  // Everything offered starts checked except ckObject and ckDispInterface.
  typeFilter_->SetItems(Offered(std::begin(kTypeFilterKinds), std::end(kTypeFilterKinds)) -
                        KindsOf({ckObject, ckDispInterface}));
  memberFilter_ = new TRefKindFilter(this, Offered(std::begin(kMemberFilterKinds), std::end(kMemberFilterKinds)));
  memberFilter_->SetName(u"MemberFilter");
  memberFilter_->SetParent(filterPanel);
  memberFilter_->SetBounds(8, 200, memberFilter_->Width(), memberFilter_->Height());
  memberFilter_->SetItems(Offered(std::begin(kMemberFilterKinds), std::end(kMemberFilterKinds)) - KindsOf({ckField}));
  visFilter_ = new TScopeFilter(this, language);
  visFilter_->SetParent(filterPanel);
  visFilter_->SetBounds(110, 28, visFilter_->Width(), visFilter_->Height());

  // Connected after the starting checks are set, so those SetItems calls have no handler to reach.
  typeFilter_->OnFilterChange = [this](TObject*) { FiltersChange(); };
  memberFilter_->OnFilterChange = [this](TObject*) { FiltersChange(); };
  visFilter_->OnFilterChange = [this](TObject*) { FiltersChange(); };
  SetActiveControl(tree_);
  // Without poDesigned the form's own placement could override the position that was just
  // restored.
  if (FormStateStore().RestoreBounds(*this, kReferenceFormStateKey)) SetPosition(TPosition::poDesigned);
  RebuildTree();
}

TQoReferenceForm::~TQoReferenceForm() = default;

// Filters are applied while a node is being filled, so nodes already filled can only be brought up
// to date by building the tree anew.
void TQoReferenceForm::FiltersChange() {
  if (SuppressFilterEvents > 0) return;
  RebuildTree();
}

// Climbs from an entity to its level 1 ancestor; a provider node or a null node gives nullptr.
TTreeNode* TQoReferenceForm::ModuleNodeOf(TTreeNode* node) const {
  while (node != nullptr && node->Level() > 1) node = node->Parent();
  return node != nullptr && node->Level() == 1 ? node : nullptr;
}

// Maps the root's index to rootProviders_, so root nodes and that vector must be added together
// and in the same order, as RebuildTree does.
TSourceFileProvider* TQoReferenceForm::ProviderOf(TTreeNode* node) const {
  while (node != nullptr && node->Parent() != nullptr) node = node->Parent();
  if (node == nullptr) return nullptr;
  const int index = node->Index();
  return index < static_cast<int>(rootProviders_.size()) ? rootProviders_[static_cast<size_t>(index)] : nullptr;
}

TTreeNode* TQoReferenceForm::ProviderNode(const TSourceFileProvider* provider) const {
  for (size_t i = 0; i < rootProviders_.size(); ++i) {
    if (rootProviders_[i] == provider) return tree_->Items().Root(static_cast<int>(i));
  }
  return nullptr;
}

void TQoReferenceForm::RebuildTree() {
  // Both are read before Clear, which destroys the nodes they are taken from.
  const String moduleFileName = SelectedModuleFileName();
  const String path = SelectedPath();
  {
    tree_->Items().BeginUpdate();
    ScopeExit done([this] { tree_->Items().EndUpdate(); });
    tree_->Items().Clear();
    rootProviders_.clear();
    for (TSourceFileProvider* provider : SourceFileProviders()) {
      TTreeNode* node = tree_->Items().AddChild(nullptr, provider->GetCaption());
      node->SetImageIndex(kProviderImage);
      node->SetSelectedIndex(kProviderImage);
      node->SetHasChildren(true);
      rootProviders_.push_back(provider);
    }
  }
  // A single provider is opened at once to save the user a click; with several, all stay closed.
  if (tree_->Items().RootCount() == 1) tree_->Items().Root(0)->Expand();
  if (moduleFileName.empty()) return;
  // If the new filters drop the old entity, SelectPath settles on the nearest ancestor that is
  // still there.
  if (TTreeNode* module = SelectModule(moduleFileName)) SelectPath(module, path);
}

void TQoReferenceForm::FillNode(TTreeNode* node) {
  if (node == nullptr || node->Count() > 0 || !node->HasChildren()) return;
  // Cleared before any of the returns below, so a node that turns out empty, or whose module
  // cannot be had, is not asked again until the tree is rebuilt.
  node->SetHasChildren(false);
  TSourceFileProvider* provider = ProviderOf(node);
  if (provider == nullptr) return;
  if (node->Level() == 0) {
    std::vector<TProvidedModule> modules;
    provider->GetModules(modules);
    SafeSort(modules, [](const TProvidedModule& a, const TProvidedModule& b) {
      return CompareText(a.DisplayName, b.DisplayName);
    });
    for (const TProvidedModule& module : modules) {
      // The module id goes into the node's data; GetModuleFileName and SelectModule rely on it
      // later, as display names carry no folder and may repeat.
      TTreeNode* child = tree_->Items().AddChildObject(node, module.DisplayName, module.Id);
      child->SetImageIndex(kModuleImage);
      child->SetSelectedIndex(kModuleImage);
      child->SetHasChildren(true);
    }
    return;
  }
  if (node->Level() != 1) return;
  TVisibilities visibilities = visFilter_->Filter();
  visibilities.Include(scAutomated);
  TCodeItems kinds = typeFilter_->Items() | memberFilter_->Items();
  // No check box stands for namespaces, and AddEntities skips a rejected item with its children,
  // so without this everything inside a namespace would vanish.
  kinds.Include(ckNameSpace);
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) return;
  const String fileName = provider->GetModuleFileName(static_cast<int>(node->Data()));
  if (fileName.empty()) return;
  const std::shared_ptr<TModuleInfo> info = cache->FindOrAddModule(fileName);
  if (info == nullptr) return;
  // Parsing is done before this method takes the lock, which then covers only the walk over the
  // model.
  info->EnsureParsed();
  TModuleCacheLock lock(cache);
  const std::shared_ptr<TModuleItem> model = info->Model();
  AddEntities(node, *model, kinds, visibilities);
}

// Adds the whole subtree in one go and in the model's own order, unlike the modules, which are
// sorted. Nodes below a module therefore never need FillNode.
void TQoReferenceForm::AddEntities(TTreeNode* parent, const TCodeItem& item, TCodeItems kinds,
                                   TVisibilities visibilities) {
  for (int i = 0; i < item.GetChildCount(); ++i) {
    const TCodeItem* child = item.GetChild(i);
    const TCodeItemKind kind = child->Kind();
    // Unchecking ckClass thus also removes the methods of every class, whatever the member filter
    // says.
    if (!kinds.Contains(kind)) continue;
    const bool container = kind == ckModule || kind == ckNameSpace || IsClassLikeKind(kind);
    if (!container && kind != ckEnum) {
      if (!visibilities.Contains(child->Visibility())) continue;
      // The declaration gets its own node, so listing the implementation too would show the same
      // routine twice.
      if (IsRoutineKind(kind) && child->GetDeclarationLink() != nullptr) continue;
    }
    // From here down the data is the kind, while at level 1 it is a module id; readers must look
    // at the level first, as SelectedKind does.
    TTreeNode* node = tree_->Items().AddChildObject(parent, String(child->Name()), kind);
    node->SetImageIndex(CodeItemKindImageIndex(kind));
    node->SetSelectedIndex(CodeItemKindImageIndex(kind));
    if (container) AddEntities(node, *child, kinds, visibilities);
  }
}

void TQoReferenceForm::SelectNode(TTreeNode* node) {
  if (node == nullptr) return;
  node->MakeVisible();
  tree_->SetSelected(node);
}

TTreeNode* TQoReferenceForm::SelectModule(const String& fileName) {
  TTreeNode* providerNode = ProviderNode(&ModuleCacheProvider());
  TModuleCache* cache = CurrentModuleCache();
  if (providerNode == nullptr || cache == nullptr) return nullptr;
  // Expanding fills the provider node, so the search below sees the modules it lists.
  providerNode->Expand();
  const std::shared_ptr<TModuleInfo> info = cache->FindOrAddModule(fileName);
  if (info == nullptr) return nullptr;
  info->EnsureParsed();
  TTreeNode* found = nullptr;
  for (int i = 0; i < providerNode->Count() && found == nullptr; ++i) {
    if (providerNode->Item(i)->Data() == info->Id()) found = providerNode->Item(i);
  }
  // Happens when the module entered the cache after the provider node was filled, as with a
  // freshly imported file. The node is not sorted in; the next RebuildTree does that.
  if (found == nullptr) {
    found = tree_->Items().AddChildObject(providerNode, ExtractFileName(info->GetFileName()), info->Id());
    found->SetImageIndex(kModuleImage);
    found->SetSelectedIndex(kModuleImage);
    found->SetHasChildren(true);
  }
  SelectNode(found);
  return found;
}

// "TFoo::Bar" with Bar filtered out selects TFoo, and an empty path selects the module itself. Of
// several children with the same caption, such as overloads, the first one wins.
void TQoReferenceForm::SelectPath(TTreeNode* moduleNode, const String& path) {
  if (moduleNode == nullptr) return;
  const TEntityPathSplitter parts(path);
  moduleNode->Expand();
  TTreeNode* deepest = moduleNode;
  for (int p = 0; p < parts.Count(); ++p) {
    FillNode(deepest);
    TTreeNode* next = nullptr;
    for (int i = 0; i < deepest->Count() && next == nullptr; ++i) {
      if (SameText(deepest->Item(i)->Text(), parts.Items(p))) next = deepest->Item(i);
    }
    if (next == nullptr) break;
    // Opens only the parents on the way. The module node is open already, and the entity finally
    // selected stays closed.
    if (deepest != moduleNode) deepest->Expand();
    deepest = next;
  }
  SelectNode(deepest);
}

String TQoReferenceForm::SelectedModuleFileName() const {
  TTreeNode* module = ModuleNodeOf(tree_->Selected());
  TSourceFileProvider* provider = ProviderOf(module);
  if (module == nullptr || provider == nullptr) return String();
  return provider->GetModuleFileName(static_cast<int>(module->Data()));
}

String TQoReferenceForm::SelectedPath() const {
  String path;
  // Climbs from the selection and puts each caption in front: "Bar" first, then "TFoo::Bar". It
  // stops below the module, so module and provider nodes give an empty path.
  for (TTreeNode* node = tree_->Selected(); node != nullptr && node->Level() >= 2; node = node->Parent()) {
    path = path.empty() ? node->Text() : node->Text() + u"::" + path;
  }
  return path;
}

// Leaves kind untouched when it answers false.
bool TQoReferenceForm::SelectedKind(TCodeItemKind& kind) const {
  const TTreeNode* node = tree_->Selected();
  if (node == nullptr || node->Level() == 0) return false;
  kind = node->Level() == 1 ? ckModule : static_cast<TCodeItemKind>(node->Data());
  return true;
}

String TQoReferenceForm::ImportFilter() {
  String filter;
  for (TSourceLanguageKind language : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    String masks;
    if (TModuleExplorerRegistry* registry = ModuleExplorerRegistry()) {
      for (const String& ext : registry->Options(language).FileExtensionList()) masks += u"*." + ext + u";";
    }
    // The loop leaves a trailing semicolon: extensions a and b give "*.a;*.b;", cut here to
    // "*.a;*.b". The test guards pop_back against an empty string.
    if (!masks.empty()) masks.pop_back();
    // A language is listed even when it has no masks, so filter index 3 stays "All Files".
    filter += Format(u"%s source files|%s|", {LanguageKindName(language), masks});
  }
  return filter + u"All Files|*.*";
}

void TQoReferenceForm::ImportClicked() {
  if (!ImportChooser()) return;
  // Works on a copy, so an index changed in a cancelled dialog is not remembered.
  int index = ImportFilterIndex();
  String fileName;
  if (!ImportChooser()(ImportFilter(), index, fileName)) return;
  ImportFilterIndex() = index;
  SelectModule(fileName);
}

bool TQoReferenceForm::CloseQuery() {
  if (ModalResult() == mrOk) {
    TCodeItemKind kind;
    if (!SelectedKind(kind)) {
      // Reset before the throw, since nothing after the throw runs and a result left at mrOk would
      // still ask the form to close.
      SetModalResult(mrNone);
      throw EQoToolsException(kNoEntitySelected);
    }
  }
  return TFormEx::CloseQuery();
}

// Stores the bounds whatever the modal result is, so cancelling remembers them too.
void TQoReferenceForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this, kReferenceFormStateKey);
  TFormEx::DoClose(action);
}

bool TQoReferenceForm::Execute(String& moduleFileName, String& path, TVisibility visibility, TCodeItemKind kind) {
  RebuildTree();
  {
    // With nothing selected, RebuildTree leaves the module nodes unfilled. The filters changed
    // here take effect when SelectPath expands the module, so no second rebuild is needed.
    ++SuppressFilterEvents;
    ScopeExit resume([this] { --SuppressFilterEvents; });
    // Only adds to the filters, so that the entity to be shown is not filtered away; what is
    // already checked stays checked.
    visFilter_->SetFilter(TVisibilities(visFilter_->Filter()).Include(visibility));
    if (IsClassLikeKind(kind) || kind == ckEnum) {
      typeFilter_->SetItems(TCodeItems(typeFilter_->Items()).Include(kind));
    } else {
      memberFilter_->SetItems(TCodeItems(memberFilter_->Items()).Include(kind));
    }
  }
  // When the cache does not take the file, the dialog still opens, just without that preselection.
  if (TTreeNode* module = SelectModule(moduleFileName)) SelectPath(module, path);
  if (ShowModal() != mrOk) return false;
  moduleFileName = SelectedModuleFileName();
  path = SelectedPath();
  return true;
}

bool SelectReference(TSourceLanguageKind language, String& moduleFileName, String& location) {
  TQoReferenceForm form(nullptr, language);
  // Both filter changes would otherwise rebuild the tree, which Execute does anyway as its first
  // step.
  ++form.SuppressFilterEvents;
  form.VisFilter()->SetFilter(AllowedVisibilities(language));
  form.MemberFilter()->SetItems(form.MemberFilter()->Items() | KindsOf({ckField, ckMethod, ckProperty, ckEvent}));
  --form.SuppressFilterEvents;
  // No particular entity is meant here: ckMethod was checked just above, so at most scDefault
  // widens the filters.
  return form.Execute(moduleFileName, location, scDefault, ckMethod);
}

}  // namespace qor

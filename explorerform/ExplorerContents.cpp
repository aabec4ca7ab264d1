/*
 * Runs the contents tree of the explorer form: it rebuilds the nodes from the module bound to the
 * form's link, keeps the selection, scroll state and shown metrics category across rebuilds, and
 * turns tree events into navigation, dragging and renaming. A rebuild works inside a pair of
 * update locks, and the event handlers return early while those are held, so the members list is
 * filled explicitly afterwards. Work that could replace the nodes under a running tree event, such
 * as a rename, is posted to the form and comes back through RunItemRequest. CreateTree must run
 * before a rebuild can do anything, and FreeTree gives up the saved state before the node wrapper
 * it points to.
 */
#include "explorerform/ExplorerContents.h"

#include <algorithm>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/navigation/NavigationHistory.h"
#include "explorer/views/LiveMetrics.h"
#include "explorer/views/SortingHints.h"
#include "explorerform/ExplorerControls.h"
#include "explorerform/ExplorerFilters.h"
#include "explorerform/ExplorerForm.h"
#include "explorerform/ExplorerMembers.h"
#include "foundation/forms/ControlsEx.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

constexpr const Char* kNoLiveMetricsHints = u"No Live Metrics hints for this module";
// The arguments are the kind's keyword, the name of the class declared too early and the name of
// its ancestor, in that order.
constexpr const Char* kDeclaredBeforeAncestor = u"%s %s declared before ancestor %s";

// A mode other than code or sorted order falls back to the hierarchy.
TContentsDisplayModeKind TreeModeOf(TContentsDisplayMode mode) {
  switch (mode) {
    case dmCode: return dmCodeOrder;
    case dmSorted: return dmSortedOrder;
    default: return dmHierarchyOrder;
  }
}

// Module, namespace, enumeration and the class-like kinds.
bool IsTreeContainer(const TCodeItem* item) { return item != nullptr && IsContainerKind(item->Kind()); }

// The kinds a tree node may be renamed for: none of these.
constexpr TCodeItems kNotRenamedKinds{ckNone, ckError, ckCustom, ckModule,     ckModuleSection,
                                      ckUses, ckQoTag, ckVar,    ckVisibility, ckVariantSection};

// The caption part of a tree state key ("<image>::<text>").
String KeyCaption(const String& key) {
  // Only the first "::" separates, so a caption may contain the mark itself: "3::A::B" gives
  // "A::B". A key without the mark is taken as the caption whole.
  const size_t at = key.find(u"::");
  return at == String::npos ? key : key.substr(at + 2);
}

// Either case counts, and an empty name answers false before its first character is read.
bool StartsWithT(const String& name) { return !name.empty() && (name[0] == u'T' || name[0] == u't'); }

}  // namespace

// ---- creation and destruction ---------------------------------------------------------------

TExplorerContents::TExplorerContents(TQoExplorerForm& form) : form_(form) {}

TExplorerContents::~TExplorerContents() = default;

void TExplorerContents::CreateTree(TReferenceNavigator* navigator) {
  // The tree state is given a plain pointer to contents_, so contents_ has to exist first and
  // outlive it.
  contents_ = std::make_unique<TTreeViewContents>(Tree());
  treeState_ = std::make_unique<TExplorerTreeState>();
  treeState_->SetTree(contents_.get());
  referenceItems_ = std::make_unique<TExplorerReferenceItems>(navigator);
  displayErrors_ = std::make_unique<TMessagesItem>();
  displayErrors_->SetCategory(kDisplayErrorsCategory);
  liveMetrics_ = std::make_unique<TMessagesItem>();
  liveMetrics_->SetCategory(kLiveMetricsCategory);
}

void TExplorerContents::FreeItems() {
  displayErrors_.reset();
  liveMetrics_.reset();
  referenceItems_.reset();
}

void TExplorerContents::FreeTree() {
  // treeState_ holds a pointer to contents_ and therefore goes first.
  treeState_.reset();
  contents_.reset();
}

TTreeView& TExplorerContents::Tree() const { return *form_.Controls().ContentsTree; }

TSourceLanguage* TExplorerContents::NamingLanguage() const {
  // Without a current language the Pascal one stands in, so callers can compare and split names
  // without a null check.
  TSourceLanguage* language = form_.CurrentLanguage();
  return language != nullptr ? language : PascalLanguage();
}

// ---- node items -----------------------------------------------------------------------------

TExplorerReferenceItem* TExplorerContents::CreateTreeNodeItem(std::uint8_t kind, TClassKind value) {
  // The tree builder's callback ends up here. A kind outside the range from kCustomAncestorRef to
  // kCustomModuleSearch creates nothing; the items created are held by referenceItems_, which a
  // rebuild clears.
  if (kind < kCustomAncestorRef || kind > kCustomModuleSearch) return nullptr;
  return referenceItems_->Create(kind, value);
}

std::uint8_t TExplorerContents::CustomKindOf(const TCodeItem* item) {
  // 0 means "not a custom item", which lets callers switch on the result without testing for null
  // first.
  if (item == nullptr || item->Kind() != ckCustom) return 0;
  const auto* custom = dynamic_cast<const TQorCustomItem*>(item);
  return custom != nullptr ? custom->CustomKind() : 0;
}

TCodeItem* TExplorerContents::NodeItem(const TTreeNode* node) const {
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (item == nullptr) return nullptr;
  // A section or uses node stands for its whole module, so that selecting it lists the module's
  // members. Code that needs the node's own line, name or kind asks TContentsTree::NodeItem
  // instead. Without a module the section item itself is returned.
  if (item->Kind() == ckModuleSection || item->Kind() == ckUses) {
    if (TModuleItem* module = form_.ModuleItem()) return module;
  }
  return item;
}

TClassItem* TExplorerContents::NodeClass(const TTreeNode* node) const {
  TCodeItem* item = NodeItem(node);
  // Custom items are turned away before the cast: a reference to a class must not pass for the
  // class.
  if (item == nullptr || item->Kind() == ckCustom) return nullptr;
  return dynamic_cast<TClassItem*>(item);
}

TCodeItem* TExplorerContents::SelectedTreeItem() const { return NodeItem(Tree().Selected()); }

TClassItem* TExplorerContents::SelectedClass() const { return NodeClass(Tree().Selected()); }

TMessagesItem* TExplorerContents::SelectedMessages() const { return dynamic_cast<TMessagesItem*>(SelectedTreeItem()); }

TCodeItem* TExplorerContents::CurrentContainer() const {
  TCodeItem* item = SelectedTreeItem();
  // Messages, references and other nodes that hold no members fall back to the module, so the
  // result can be null when the form has none.
  if (IsTreeContainer(item)) return item;
  return form_.ModuleItem();
}

bool TExplorerContents::AncestorRefClassKind(const TTreeNode* node, TClassKind& kind) const {
  // An ancestor reference is judged by the class on its first child node. Without such a child the
  // answer is false and kind keeps the caller's value.
  if (node == nullptr || CustomKindOf(NodeItem(node)) != kCustomAncestorRef) return false;
  TClassItem* first = NodeClass(node->GetFirstChild());
  if (first == nullptr) return false;
  kind = first->ClassKind();
  return true;
}

// ---- rebuild ----------------------------------------------------------------------------------

void TExplorerContents::AddAncestorOrderHints(TModuleItem& module, TMessagesItem& messages) const {
  TCodeItem::TCodeItemList found;
  module.GetItems(found, kClassLikeKinds, true);
  std::vector<TClassItem*> types;
  for (TCodeItem* item : found) {
    auto* cls = dynamic_cast<TClassItem*>(item);
    // Types without a line in the source (a negative line number) have no declaration order to
    // check.
    if (cls != nullptr && cls->LineNr() >= 0) types.push_back(cls);
  }
  // From here an index into types is a position in the source: a greater index means declared
  // later. Types on the same line are ordered by their start position.
  std::stable_sort(types.begin(), types.end(), [](const TClassItem* a, const TClassItem* b) {
    return a->LineNr() != b->LineNr() ? a->LineNr() < b->LineNr() : a->ItemStartPos() < b->ItemStartPos();
  });
  // The pairs (ancestor, early): a class declared before a class of its
  // kind that it names as its ancestor. Found through the classes sorted by
  // name (the language's order), so a unit of many classes costs n log n;
  // a class with additional ancestors, which few have, is compared with
  // every later class.
  const TSourceLanguage* language = types.empty() ? nullptr : types.front()->GetLanguage();
  // The same comparison serves the sort and the search below; lower_bound finds a name only if
  // both use one order. Names are compared by the first type's language, for the types come from
  // one module.
  const auto compare = [language](StringView a, StringView b) {
    return language != nullptr ? language->CompareNames(a, b) : AnsiCompareText(a, b);
  };
  // byName holds indices into types rather than the classes, so a match found by name still tells
  // its position in the source.
  std::vector<size_t> byName(types.size());
  for (size_t i = 0; i < byName.size(); ++i) byName[i] = i;
  std::stable_sort(byName.begin(), byName.end(),
                   [&](size_t a, size_t b) { return compare(types[a]->Name(), types[b]->Name()) < 0; });
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t e = 0; e < types.size(); ++e) {
    const TClassItem& early = *types[e];
    const auto consider = [&](size_t t) {
      const TClassItem& ancestor = *types[t];
      if (t > e && early.Kind() == ancestor.Kind() && early.HasAncestor(String(ancestor.Name())))
        pairs.emplace_back(t, e);
    };
    if (!early.AdditionalAncestors().empty()) {
      for (size_t t = e + 1; t < types.size(); ++t) consider(t);
      continue;
    }
    // A class that names no ancestor cannot precede it; searching for the empty name would be
    // wasted.
    if (early.Ancestor().empty()) continue;
    const StringView name = early.Ancestor();
    auto first = std::lower_bound(byName.begin(), byName.end(), name,
                                  [&](size_t a, StringView n) { return compare(types[a]->Name(), n) < 0; });
    // Several types can share a name, such as nested types of different classes, so the whole run
    // of equal names is considered and not just the first hit.
    for (auto it = first; it != byName.end() && compare(types[*it]->Name(), name) == 0; ++it) consider(*it);
  }
  // Orders the messages by the ancestor's position and then by the early class's, independent of
  // the order in which the pairs were found.
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [t, e] : pairs) {
    const TClassItem& ancestor = *types[t];
    const TClassItem& early = *types[e];
    const auto classifier = early.GetClassifier();
    const String kind = classifier != nullptr ? classifier->GetKeyword() : CodeItemKindName(early.Kind());
    const String text = Format(kDeclaredBeforeAncestor, {kind, early.Name(), ancestor.Name()});
    // Message lines count from 1, item lines from 0.
    const int line = early.LineNr() + 1;
    // The link's errors outlive a rebuild: a hint it holds already is not
    // added again.
    bool present = false;
    // Line, column and text must all agree for a message to count as present.
    for (int i = 0; i < messages.GetMsgCount() && !present; ++i) {
      const TMessageDetails* m = messages.GetMessage(i);
      present = m->Line == line && m->Column == 1 && m->Text == text;
    }
    if (!present) messages.AddMessage(text, line, 1, TMessageSeverity::Error);
  }
}

void TExplorerContents::RebuildContents() {
  TQorModuleLink* const link = form_.ModuleLink();
  // A nested call during an update, a form without a link and a tree not yet created all leave
  // everything as it is.
  if (ContentsUpdating() || link == nullptr || !treeState_) return;
  form_.AdvanceGeneration();
  const TRavonOptions& options = RavonOptions();
  // 1
  displayErrors_->ClearMessages();
  displayErrors_->Clear();
  form_.Members().BeginDetailsUpdate();
  BeginContentsUpdate();
  // An open label editor belongs to a node about to be deleted, so the edit is ended before the
  // nodes are cleared.
  if (Tree().IsEditing()) Tree().EndEdit(String(), true);
  std::unique_ptr<TUpdateCoverControl> cover;
  TDesignerInterface* designer = link->DesignerInterface();
  bool designerAttached = false;
  bool wasEmpty = false;
  {
    // Runs on a normal exit and on an exception alike, and undoes the steps in the order that
    // suits the screen: the nodes finish updating while the cover still hides them, then the cover
    // goes. The locks are released last, so that change events raised until then are ignored.
    ScopeExit finish([&] {
      if (designerAttached) designer->ReleaseDesigner();
      contents_->EndUpdate();
      cover.reset();
      contentsCover_ = nullptr;
      EndContentsUpdate();
      form_.Members().EndDetailsUpdate();
    });
    // The cover: a blank window over the tree while its nodes change.
    cover = CoverControl(Tree());
    cover->SetName(u"ContentsCover");
    // The plain pointer is valid only while cover lives; the exit handler clears it right after
    // the window is destroyed.
    contentsCover_ = cover.get();
    contents_->BeginUpdate();
    // 2
    wasEmpty = contents_->FirstNode() == nullptr;
    if (!wasEmpty) {
      // The stored state of a module not yet shown stays as it is.
      treeState_->Save();
      // The category is handed to the state before selectedCategory_ is cleared below, otherwise
      // the selected metrics group could not be found again.
      treeState_->SetMetricsNode(selectedCategory_);
    }
    // 3
    Tree().Items().Clear();
    // The nodes were cleared first because they refer to these items; the other way round they
    // would briefly point to deleted ones.
    referenceItems_->Clear();
    liveMetrics_->ClearMessages();
    liveMetrics_->Clear();
    selectedCategory_.clear();
    TModuleInfo* bound = link->BoundModule();
    // A weak pointer lets the tree remember which model it shows without keeping that model alive.
    shownModel_ = bound != nullptr ? std::weak_ptr<TModuleItem>(bound->Model()) : std::weak_ptr<TModuleItem>();
    // With no bound module the tree simply stays empty.
    if (bound != nullptr) {
      TModuleItem& module = *link->GetModuleItem();
      TMessagesItem* errors = link->GetErrors();
      const bool pascal = !module.GetLanguage()->IsCSharp();
      TClassTreeBuilder builder(
          *contents_, [this](std::uint8_t kind, TClassKind value) { return CreateTreeNodeItem(kind, value); }, module,
          designer);
      // A module of unknown type gets no class tree, only its parse messages, if there are any.
      if (module.ModuleType() > mtUnknown) {
        // 4
        if (designer != nullptr) {
          // The flag is set before the call, so the exit handler releases the designer even when
          // attaching throws.
          designerAttached = true;
          designer->AttachDesigner();
        }
        builder.SetShowAncestors(form_.Filters().ShowAncestors());
        builder.SetShowInterfaces(form_.Filters().ShowInterfaceSupport());
        builder.SetShowRegions(form_.Filters().ShowContainedRegions());
        builder.SetQualifyNestedClasses(options.GetQualifyNestedClasses());
        // The regions are brought up to date before Build reads them for its nodes.
        if (form_.Filters().ShowContainedRegions()) UpdateRegions(module);
        builder.Build(TreeModeOf(options.ContentsDisplayMode()));
        if (pascal) builder.AddModuleSubItems(TCodeItems::FromBits(options.ModuleSubItems()));
        builder.AddDisplayErrors(*displayErrors_);
        // The order hints go into the link's error list, so they have to be added before the parse
        // messages node is built from it in the next step.
        if (pascal && errors != nullptr) AddAncestorOrderHints(module, *errors);
        if (errors != nullptr) builder.AddParseMessages(*errors);
        // The link's hints are assigned first, and the sorting and event handler checks then
        // append to them. In the reverse order Assign would replace what the checks found.
        if (TMessagesItem* hints = link->GetHints()) liveMetrics_->Assign(*hints);
        // Set again after Assign, since the node's text below is taken from the category.
        liveMetrics_->SetCategory(kLiveMetricsCategory);
        RunSortingHints(module, designer, *liveMetrics_);
        CheckUnwiredEventHandlers(module, designer, *liveMetrics_);
        // The count is tested once all sources have reported. Grouping gives each category its own
        // child node; an empty list gets a placeholder message only when the options want the node
        // to stay visible.
        if (liveMetrics_->GetMsgCount() > 0) {
          liveMetrics_->GroupByCategory();
        } else if (LiveMetricsOptions().ForceVisible()) {
          liveMetrics_->AddMessage(kNoLiveMetricsHints, 1, 1, TMessageSeverity::Hint);
        }
        // The builder may answer no node, as for an empty list, and then there is no text to set.
        if (TTreeNode* node = builder.AddMessagesNode(*liveMetrics_, nullptr)) node->SetText(liveMetrics_->Category());
        builder.AddModuleSearchNode();
      } else if (errors != nullptr) {
        // 5
        builder.AddParseMessages(*errors);
      }
    }
    // 6
    for (TTreeNode* node = contents_->FirstNode(); node != nullptr; node = node->GetNextSibling()) node->Expand(true);
    // The state is restored after the expansion above, so that what the user had collapsed has the
    // last word. It still runs under the locks, and the selection it makes starts no navigation.
    treeState_->Restore();
  }
  // The selection changes during the rebuild were ignored by ContentsTreeChange, so the members
  // list is filled here, once the locks are off.
  form_.Members().ShowMembers();
  // The old top row is found by its caption because its node no longer exists. The horizontal
  // position follows, as bringing nodes into view can scroll sideways.
  SelectNodeByCaption(KeyCaption(treeState_->TopKey()));
  contents_->ScrollHorizontally(treeState_->HorizontalPosition());
  // 7
  if (wasEmpty && Tree().Selected() == nullptr) static_cast<void>(SelectDefaultClassNode());
  // The category of the node the state selected.
  if (TTreeNode* selected = Tree().Selected()) {
    // The category is worked out again here, as ContentsTreeChange would have done had it not been
    // locked out.
    auto* messages = dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(selected));
    auto* parent = selected->Parent() != nullptr
                       ? dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(selected->Parent()))
                       : nullptr;
    // Either the metrics node itself or a category directly below it can be selected; both are
    // remembered by category name, which survives the next rebuild while the nodes do not.
    if (messages == liveMetrics_.get()) {
      selectedCategory_ = messages->Category();
    } else if (messages != nullptr && parent == liveMetrics_.get()) {
      selectedCategory_ = messages->Category();
    }
  }
  // 8
  UpdateContentsActions();
  TModuleItem* module = link->BoundModule() != nullptr ? link->GetModuleItem() : nullptr;
  // The region commands are shown only for a module that has regions.
  const bool regions = module != nullptr && module->RootRegion().GetRegionCount() > 0;
  for (const Char* name : {u"RegionFilterAction", u"ShowContainedRegionsAction"}) {
    if (TCustomAction* action = form_.FindAction(name)) action->SetVisible(regions);
  }
}

// ---- finding nodes ------------------------------------------------------------------------------

TTreeNode* TExplorerContents::FindItemNode(const TCodeItem* item) const {
  // Walks the tree in display order and compares plain addresses of the nodes' own items, without
  // reading from item. Looking for a module therefore finds its own node and not one of its
  // section nodes.
  if (item == nullptr) return nullptr;
  for (TTreeNode* node = contents_->FirstNode(); node != nullptr; node = node->GetNext()) {
    if (TContentsTree::NodeItem(node) == item) return node;
  }
  return nullptr;
}

void TExplorerContents::MakeNodeVisible(TTreeNode* node) {
  if (node == nullptr) return;
  node->MakeVisible();
  // MakeVisible may still leave the node outside the rows on view; then it is made the top row.
  const std::vector<TTreeNode*> rows = Tree().VisibleNodes();
  if (std::find(rows.begin(), rows.end(), node) == rows.end()) Tree().SetTopItem(node);
}

void TExplorerContents::SelectNodeQuietly(TTreeNode* node) {
  // The former value is restored rather than false, so a quiet selection inside another one does
  // not end the outer one early. While the flag is set, ContentsTreeChange fills the members list
  // but leaves the editor's caret alone.
  const bool was = selectingNode_;
  selectingNode_ = true;
  ScopeExit restore([this, was] { selectingNode_ = was; });
  Tree().SetSelected(node);
}

bool TExplorerContents::SelectItemNode(TCodeItem* item) {
  TTreeNode* node = FindItemNode(item);
  if (node == nullptr) return false;
  SelectNodeQuietly(node);
  MakeNodeVisible(node);
  return true;
}

bool TExplorerContents::SelectNodeByName(const String& name, TCodeItems kinds) {
  TSourceLanguage* language = NamingLanguage();
  // The first node in tree order with a fitting kind and name wins. The names are compared by the
  // language's own rule, so a Pascal name matches whatever its case.
  for (TTreeNode* node = contents_->FirstNode(); node != nullptr; node = node->GetNext()) {
    TCodeItem* item = TContentsTree::NodeItem(node);
    if (item == nullptr || !kinds.Contains(item->Kind())) continue;
    if (!language->SameName(item->GetGenericName(), name)) continue;
    SelectNodeQuietly(node);
    MakeNodeVisible(node);
    return true;
  }
  return false;
}

void TExplorerContents::SelectNodeByCaption(const String& caption) {
  if (caption.empty()) return;
  for (TTreeNode* node = contents_->FirstNode(); node != nullptr; node = node->GetNext()) {
    // Only the first node with the caption becomes the top row. The selected node is brought into
    // view afterwards and wins if both do not fit.
    if (!SameText(node->Text(), caption)) continue;
    node->MakeVisible();
    Tree().SetTopItem(node);
    break;
  }
  MakeNodeVisible(Tree().Selected());
}

bool TExplorerContents::SelectDefaultClassNode() {
  TQorModuleLink* const link = form_.ModuleLink();
  if (link == nullptr || contents_->FirstNode() == nullptr) return false;
  // While the synchronizer is updating, the selection is left to it.
  if (TEditSynchronizer* sync = link->Synchronizer(); sync != nullptr && sync->IsUpdating()) return false;
  TModuleItem* module = link->BoundModule() != nullptr ? link->GetModuleItem() : nullptr;
  if (TDesignerInterface* designer = link->DesignerInterface(); designer != nullptr && designer->IsActive()) {
    // The root class of an active form designer comes before any other choice, as it is the class
    // the user is working on.
    String root;
    designer->GetRootClassName(root);
    if (!root.empty()) static_cast<void>(SelectNodeByName(root, TCodeItems{ckClass}));
  }
  // This also ends the search when a class was selected before the call, so an existing choice is
  // kept.
  if (SelectedClass() != nullptr || module == nullptr) return true;
  const auto selectFirst = [&](TCodeItems kinds) {
    TCodeItem::TCodeItemList types;
    module->GetItems(types, kinds, true);
    for (TCodeItem* type : types) {
      // A type may have no node in the current display mode; the search goes on to the next one
      // that has.
      if (SelectItemNode(type)) return true;
    }
    return false;
  };
  // Kinds are tried in order of preference over the whole module: a record declared before a class
  // loses to the class. The last set takes the class-like kinds not yet tried.
  for (TCodeItems kinds : {TCodeItems{ckClass}, TCodeItems{ckInterface}, TCodeItems{ckRecord}, kClassLikeKinds}) {
    if (selectFirst(kinds)) return true;
  }
  // A module without a class-like type on view falls back to its first direct child that has a
  // node, for instance an enumeration.
  for (int i = 0; i < module->GetChildCount(); ++i) {
    TCodeItem* child = module->GetChild(i);
    if (child->Kind() == ckModule || child->Kind() == ckNameSpace || child->Kind() == ckEnum ||
        IsClassLikeKind(child->Kind())) {
      if (SelectItemNode(child)) break;
    }
  }
  return true;
}

// ---- locating ---------------------------------------------------------------------------------------

void TExplorerContents::LocateSelectedNode(bool focusEditor, bool includeModule, bool navigateReferences) {
  TQorModuleLink* const link = form_.ModuleLink();
  if (ContentsUpdating() || link == nullptr) return;
  TTreeNode* node = Tree().Selected();
  // The node's own item is used, not NodeItem's, so a section or uses node leads to its own line
  // and not to the start of the module. Messages are left out.
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (item == nullptr || dynamic_cast<TMessagesItem*>(item) != nullptr) return;
  TEditorInterface* editor = form_.EditorInterface();
  switch (CustomKindOf(item)) {
    case kCustomAncestorRef:
    case kCustomInterfaceRef:
      // A reference has no place in this module; following it can open another one, so it happens
      // only when the caller asks for it.
      if (navigateReferences) item->Edit();
      return;
    case kCustomRegion:
      if (editor != nullptr && item->LineNr() >= 0) editor->GotoPosAndTop(item->LineNr(), item->LineNr(), 0);
      return;
    case kCustomModuleSearch: return;
    default: break;
  }
  const TCodeItemKind kind = item->Kind();
  // Going to the module would move the caret to its start, hence only on request.
  if (kind == ckModule && !includeModule) return;
  if (kind != ckModuleSection && kind != ckUses && !IsTreeContainer(item)) return;
  // The history records the visit even when no editor is there to show it.
  QorHistoryManager().AddItem(item, link->GetFileName());
  if (editor == nullptr || item->LineNr() < 0) return;
  // With ScrollToDoc the item's start line becomes the top row, so that text above the declaration
  // is on view, while the caret still goes to the declaration.
  const int top = RavonOptions().ScrollToDoc ? item->GetStartLine() : item->LineNr();
  editor->GotoPosAndTop(top, item->LineNr(), std::max(0, item->Indention()));
  if (focusEditor) {
    // The designer follows the selection only when the focus stays out of the editor, the
    // designer's own class is shown and the drSelectClass bit is set in the options.
    editor->SetFocus();
  } else if (form_.Filters().DesignerClassShown() &&
             ((RavonOptions().DesignerRestrictions() >> drSelectClass) & 1) != 0) {
    if (TDesignerInterface* designer = form_.Designer()) designer->SelectComponent(String(item->Name()), String());
  }
}

void TExplorerContents::LocateSelectedClass(bool focus) {
  TCodeItem* item = TContentsTree::NodeItem(Tree().Selected());
  TEditorInterface* editor = form_.EditorInterface();
  if (item == nullptr || editor == nullptr || item->LineNr() < 0) return;
  // Unlike LocateSelectedNode this makes no choice by kind and adds nothing to the history; an
  // item with a line is enough.
  editor->GotoPos(item->LineNr(), 0);
  if (focus) editor->SetFocus();
}

// ---- the tree's events -----------------------------------------------------------------------------

void TExplorerContents::ContentsTreeChange(TTreeNode* node) {
  // Events from a rebuild, from an update of the members list or from a form that is no longer the
  // current explorer are ignored.
  if (ContentsUpdating() || form_.Members().DetailsUpdating() || QoExplorerForm() != &form_) return;
  if (node != nullptr && node == Tree().Selected()) {
    auto* messages = dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(node));
    auto* parent =
        node->Parent() != nullptr ? dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(node->Parent())) : nullptr;
    if (messages != nullptr && (messages == liveMetrics_.get() || parent == liveMetrics_.get())) {
      selectedCategory_ = messages->Category();
    } else {
      selectedCategory_.clear();
    }
    form_.Members().ShowMembers();
    // Only the user's own selection shows its class in the editor: one the
    // explorer makes (the default class, a synchronisation) leaves the
    // caret where it is, even while the tree has the focus.
    if (!selectingNode_ && IsTreeContainer(NodeItem(node)) && Tree().Focused() && !KeyIsDown(VK_MENU)) {
      LocateSelectedNode(false, false, false);
    }
  }
  // Also reached when the node is null or not the selected one, so the commands follow a lost
  // selection too.
  UpdateContentsActions();
}

void TExplorerContents::ContentsTreeClick() {
  if (ContentsUpdating()) return;
  const TShiftState shift = KeyboardShiftState();
  // Ctrl+Alt is tested first, since it would otherwise be taken for a click that navigates.
  if ((shift & ssAlt) != 0 && (shift & ssCtrl) != 0) {
    if (TCustomAction* action = form_.FindAction(u"SelectClassCodeAction")) action->Execute();
    return;
  }
  LocateSelectedNode(false, false, false);
  // Comparing the masked state with ssAlt demands Alt alone: Alt+Shift leaves two bits and opens
  // nothing. Mouse button bits in the state are masked out.
  if ((shift & (ssAlt | ssCtrl | ssShift)) == ssAlt && OnRelatedClassesPopup) {
    OnRelatedClassesPopup(Tree().Selected());
  }
}

void TExplorerContents::ContentsTreeDblClicked() {
  if (ContentsUpdating()) return;
  if (TCustomAction* action = form_.FindAction(u"EditClassAction")) {
    action->Execute();
    return;
  }
  // Until the class commands are on the form, a double click shows the
  // node in the editor.
  static_cast<void>(PostNodeRequest(TExplorerItemRequest::Locate, Tree().Selected()));
}

void TExplorerContents::ContentsTreeMouseDown(TMouseButton button, TShiftState /*shift*/, int x, int y) {
  if (ContentsUpdating()) return;
  const std::uint8_t hit = Tree().GetHitTestInfoAt(x, y);
  TTreeNode* node = (hit & htOnItem) != 0 ? Tree().GetNodeAt(x, y) : nullptr;
  // Selecting before the button is tested lets a right click choose the node its menu is for.
  if (node != nullptr) Tree().SetSelected(node);
  if (button != TMouseButton::mbLeft || node == nullptr) return;
  TCodeItem* item = NodeItem(node);
  if (item == nullptr) return;
  const std::uint8_t custom = CustomKindOf(item);
  // On a reference the icon acts as a shortcut for the double click, and such a press never begins
  // a drag.
  if ((hit & htOnIcon) != 0 && (custom == kCustomAncestorRef || custom == kCustomInterfaceRef)) {
    ContentsTreeDblClicked();
    return;
  }
  // Dragging relies on the positions in the model, so it waits until the model matches the text.
  if (!form_.ModuleLink()->IsUpToDate()) return;
  TClassKind kind = clUndefined;
  // An ancestor reference can be dragged only if the class below it is an interface. kind is read
  // only after AncestorRefClassKind has set it.
  const bool drags = IsTreeContainer(item) || custom == kCustomInterfaceRef ||
                     (AncestorRefClassKind(node, kind) && kind == clInterface);
  if (drags && OnBeginContentsDrag) OnBeginContentsDrag(node);
}

void TExplorerContents::ContentsTreeKeyDown(TWord& key, TShiftState shift) {
  if (key == VK_BACK && shift == 0 && !form_.LabelEditing()) {
    TTreeNode* node = Tree().Selected();
    // Backspace goes to the ancestor only from a class at the top level; elsewhere the key keeps
    // its usual effect.
    if (node != nullptr && node->Level() == 0 && NodeClass(node) != nullptr) {
      key = 0;
      // Posted, because following the ancestor may rebuild the tree whose key event is still
      // running.
      static_cast<void>(PostNodeRequest(TExplorerItemRequest::GotoAncestor, node));
      if ((RavonOptions().AutoClearSearchBar >> sbsContents) & 1) form_.Filters().SetMemberSearchText(String());
    }
    return;
  }
  if (key == VK_ESCAPE && RavonOptions().EscapeFocussesEditor) {
    if (TEditorInterface* editor = form_.EditorInterface()) editor->SetFocus();
    key = 0;
  }
}

void TExplorerContents::SuppressEscapeKeyPress(char32_t& key) {
  // Key down has already used the Escape to leave the tree; its character and key up are swallowed
  // so that nothing else acts on the same key stroke.
  if (key == U'\x1b' && RavonOptions().EscapeFocussesEditor) key = 0;
}

void TExplorerContents::SuppressEscapeKeyUp(TWord& key, TShiftState /*shift*/) {
  if (key == VK_ESCAPE && RavonOptions().EscapeFocussesEditor) key = 0;
}

// ---- renaming -----------------------------------------------------------------------------------------

void TExplorerContents::ContentsTreeEditing(TTreeNode* node, bool& allowEdit) {
  TQorModuleLink* const link = form_.ModuleLink();
  // Editing is refused unless each test below is passed, so an early return needs no cleanup.
  allowEdit = false;
  if (ContentsUpdating() || link == nullptr) return;
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (item == nullptr || !link->IsUpToDate() || item->GetBadFormat() || kNotRenamedKinds.Contains(item->Kind())) return;
  // A class designed on the form can be renamed only if bit 32 of the designer's capabilities is
  // set.
  if (TDesignerInterface* designer = form_.Designer(); designer != nullptr && item->Kind() == ckClass &&
                                                       designer->IsDesignedClass(String(item->Name())) &&
                                                       (designer->Capabilities() & 32) == 0) {
    return;
  }
  TModuleEditor* editor = form_.ModuleEditor();
  if (editor == nullptr || !editor->CanRenameEntity(item)) return;
  allowEdit = true;
  // Turns off the tree's Backspace command while the user types. ContentsTreeEdited and
  // ContentsTreeCancelEdit reset it.
  form_.SetLabelEditing(true);
}

void TExplorerContents::ContentsTreeChangeEditText(TTreeNode* node, String& text) {
  TCodeItem* item = TContentsTree::NodeItem(node);
  TSourceLanguage* language = NamingLanguage();
  // The editor offers only the last part of the name, so a caption such as "TOuter.TInner" is
  // edited as "TInner".
  if (item != nullptr) text = language->GetIdentifierValidator()->GetUnqualifiedName(text);
}

void TExplorerContents::ContentsTreeEdited(TTreeNode* node, String& text) {
  form_.SetLabelEditing(false);
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (node == nullptr || item == nullptr) return;
  const String oldText = node->Text();
  // An edit ended with Escape also arrives here: the caption is put back, and the focus request is
  // posted because the label editor is still closing.
  if (KeyIsDown(VK_ESCAPE)) {
    text = oldText;
    static_cast<void>(PostNodeRequest(TExplorerItemRequest::FocusTree, node));
    return;
  }
  TSourceLanguage* language = NamingLanguage();
  const String oldName = language->GetIdentifierValidator()->GetUnqualifiedName(oldText);
  // text is the unqualified name while the caption may be qualified, so the unqualified old name
  // is compared and the full caption put back. The comparison is exact: a change of case alone
  // counts as a rename.
  if (text == oldName || ContentsUpdating()) {
    text = oldText;
    return;
  }
  String newName = text;
  if (TEditorToolsDataModule* tools = EditorToolsDataModule()) {
    tools->Usage().CountAction(u"RenameClassAction", language->LanguageKind());
  }
  TDesignerInterface* designer = form_.Designer();
  if (designer != nullptr && item->Kind() == ckClass && designer->IsDesignedClass(String(item->Name())) &&
      (designer->Capabilities() & 32) != 0 && !StartsWithT(newName)) {
    // The designer names the root after the class without its T: a name
    // typed without it gets one.
    newName = u"T" + newName;
    // The added T can lead back to the old name: "MainForm" typed for "TMainForm" changes nothing.
    if (newName == oldName) {
      text = oldText;
      return;
    }
  }
  try {
    item->ValidateName(String(item->Name()), newName);
  } catch (...) {
    // The tree takes its caption from text, so the old one is restored before the exception goes
    // on to report the refused name.
    text = oldText;
    throw;
  }
  text = newName;
  // The posted rename carries the name (the node's text may change before
  // it arrives).
  static_cast<void>(form_.PostItem(TExplorerItemRequest::Rename, item, newName));
}

void TExplorerContents::ContentsTreeCancelEdit() { form_.SetLabelEditing(false); }

// ---- posted requests ------------------------------------------------------------------------------------

bool TExplorerContents::PostNodeRequest(TExplorerItemRequest request, const TTreeNode* node) {
  // The request carries the item and not the node, since nodes do not outlive a rebuild.
  return form_.PostItem(request, TContentsTree::NodeItem(node));
}

void TExplorerContents::RunItemRequest(TExplorerItemRequest request, TCodeItem* item, const String& text) {
  switch (request) {
    case TExplorerItemRequest::Rename: {
      // The item must still have a node when the request arrives; if a rebuild in between dropped
      // it, the rename is abandoned.
      TTreeNode* node = FindItemNode(item);
      if (node == nullptr || text.empty()) return;
      // Every kind the tree lets the user edit is renamed (a delegate, a
      // type, a routine as well as a class): the editor refuses with its
      // reason what it cannot rename.
      if (TModuleEditor* editor = form_.ModuleEditor()) editor->RenameItem(item, String(item->Name()), text);
      return;
    }
    case TExplorerItemRequest::GotoAncestor: GotoAncestor(dynamic_cast<TClassItem*>(item)); return;
    case TExplorerItemRequest::FocusTree:
      try {
        if (Tree().CanFocus()) Tree().SetFocus();
      } catch (const Exception&) {
        // The tree cannot take the focus now: it stays where it is.
      }
      return;
    // These requests need nothing from the tree here.
    case TExplorerItemRequest::Locate:
    case TExplorerItemRequest::ColumnWidth:
    case TExplorerItemRequest::FocusList: return;
  }
}

void TExplorerContents::GotoAncestor(TClassItem* cls) {
  if (TCustomAction* action = form_.FindAction(u"GotoAncestorAction")) {
    action->Execute();
    return;
  }
  // Until the navigation commands are on the form: the declared ancestor,
  // else the classifier's default one, through the reference navigation.
  if (cls == nullptr) return;
  // The declared ancestor comes first. A class that names none uses its classifier's default, and
  // if that is empty too there is nowhere to go.
  String ancestor = cls->Ancestor();
  const auto classifier = cls->GetClassifier();
  if (ancestor.empty() && classifier != nullptr) ancestor = classifier->GetDefaultAncestor();
  if (ancestor.empty()) return;
  // The class is added to the history before leaving it, so that going back returns here.
  if (form_.ModuleLink() != nullptr) QorHistoryManager().AddItem(cls, form_.ModuleLink()->GetFileName());
  TSourceLanguage* language = NamingLanguage();
  // Any qualifier is cut off, and the class kind goes along with the name to tell the navigation
  // what sort of type to look for.
  form_.QueueTypeNavigation(language->GetIdentifierValidator()->GetUnqualifiedName(ancestor), cls->ClassKind());
}

// ---- commands -----------------------------------------------------------------------------------------

void TExplorerContents::UpdateContentsActions() {
  if (QoExplorerForm() != &form_ || form_.ContentsActions() == nullptr) return;
  TCodeItem* item = TContentsTree::NodeItem(Tree().Selected());
  // Messages and the module search node have no declaration to go to, so the command is disabled
  // for them as it is without a selection.
  const bool locatable =
      item != nullptr && dynamic_cast<TMessagesItem*>(item) == nullptr && CustomKindOf(item) != kCustomModuleSearch;
  if (TCustomAction* locate = form_.FindAction(u"LocateClassAction")) locate->SetEnabled(locatable);
}

}  // namespace qor

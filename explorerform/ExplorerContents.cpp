// The explorer form's contents tree: its rebuild around the class tree
// builder, the node-to-item mapping, selection and locating, the tree's
// mouse and key handling, and the in-place rename of classes.
//
// Renames are deferred: ContentsTreeEdited validates the new name and posts
// the rename as a posted item request (see ExplorerForm.h), so it runs after
// the tree's edit has ended, and only while the model it was typed against
// is still the one shown.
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
#include "explorerform/ExplorerForm.h"
#include "ide/commands/EditorToolsDataModule.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

constexpr const Char* kNoLiveMetricsHints = u"No Live Metrics hints for this module";
constexpr const Char* kDeclaredBeforeAncestor = u"%s %s declared before ancestor %s";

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
  const size_t at = key.find(u"::");
  return at == String::npos ? key : key.substr(at + 2);
}

bool StartsWithT(const String& name) { return !name.empty() && (name[0] == u'T' || name[0] == u't'); }

}  // namespace

// ---- node items -----------------------------------------------------------------------------

TExplorerReferenceItem* TQoExplorerForm::CreateTreeNodeItem(std::uint8_t kind, TClassKind value) {
  if (kind < kCustomAncestorRef || kind > kCustomModuleSearch) return nullptr;
  return referenceItems_->Create(kind, value);
}

std::uint8_t TQoExplorerForm::CustomKindOf(const TCodeItem* item) {
  if (item == nullptr || item->Kind() != ckCustom) return 0;
  const auto* custom = dynamic_cast<const TQorCustomItem*>(item);
  return custom != nullptr ? custom->CustomKind() : 0;
}

TCodeItem* TQoExplorerForm::NodeItem(const TTreeNode* node) const {
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (item == nullptr) return nullptr;
  if (item->Kind() == ckModuleSection || item->Kind() == ckUses) {
    if (TModuleItem* module = ModuleItem()) return module;
  }
  return item;
}

TClassItem* TQoExplorerForm::NodeClass(const TTreeNode* node) const {
  TCodeItem* item = NodeItem(node);
  if (item == nullptr || item->Kind() == ckCustom) return nullptr;
  return dynamic_cast<TClassItem*>(item);
}

TMessagesItem* TQoExplorerForm::SelectedMessages() const { return dynamic_cast<TMessagesItem*>(SelectedTreeItem()); }

TCodeItem* TQoExplorerForm::CurrentContainer() const {
  TCodeItem* item = SelectedTreeItem();
  if (IsTreeContainer(item)) return item;
  return ModuleItem();
}

bool TQoExplorerForm::AncestorRefClassKind(const TTreeNode* node, TClassKind& kind) const {
  if (node == nullptr || CustomKindOf(NodeItem(node)) != kCustomAncestorRef) return false;
  TClassItem* first = NodeClass(node->GetFirstChild());
  if (first == nullptr) return false;
  kind = first->ClassKind();
  return true;
}

// ---- rebuild ----------------------------------------------------------------------------------

void TQoExplorerForm::AddAncestorOrderHints(TModuleItem& module, TMessagesItem& messages) const {
  TCodeItem::TCodeItemList found;
  module.GetItems(found, kClassLikeKinds, true);
  std::vector<TClassItem*> types;
  for (TCodeItem* item : found) {
    auto* cls = dynamic_cast<TClassItem*>(item);
    if (cls != nullptr && cls->LineNr() >= 0) types.push_back(cls);
  }
  std::stable_sort(types.begin(), types.end(), [](const TClassItem* a, const TClassItem* b) {
    return a->LineNr() != b->LineNr() ? a->LineNr() < b->LineNr() : a->ItemStartPos() < b->ItemStartPos();
  });
  for (size_t t = 0; t < types.size(); ++t) {
    const TClassItem& ancestor = *types[t];
    for (size_t e = 0; e < t; ++e) {
      const TClassItem& early = *types[e];
      if (early.Kind() != ancestor.Kind() || !early.HasAncestor(String(ancestor.Name()))) continue;
      const auto classifier = early.GetClassifier();
      const String kind = classifier != nullptr ? classifier->GetKeyword() : CodeItemKindName(early.Kind());
      const String text = Format(kDeclaredBeforeAncestor, {kind, early.Name(), ancestor.Name()});
      // Message lines count from 1, item lines from 0.
      const int line = early.LineNr() + 1;
      // The link's errors outlive a rebuild: a hint it holds already is not
      // added again.
      bool present = false;
      for (int i = 0; i < messages.GetMsgCount() && !present; ++i) {
        const TMessageDetails* m = messages.GetMessage(i);
        present = m->Line == line && m->Column == 1 && m->Text == text;
      }
      if (!present) messages.AddMessage(text, line, 1, TMessageSeverity::Error);
    }
  }
}

void TQoExplorerForm::RebuildContents() {
  if (ContentsUpdating() || link_ == nullptr || !treeState_) return;
  ++generation_;
  const TRavonOptions& options = RavonOptions();
  // 1
  displayErrors_->ClearMessages();
  displayErrors_->Clear();
  BeginDetailsUpdate();
  BeginContentsUpdate();
  if (contentsTree_->IsEditing()) contentsTree_->EndEdit(String(), true);
  TPanel* cover = nullptr;
  TDesignerInterface* designer = link_->DesignerInterface();
  bool designerAttached = false;
  bool wasEmpty = false;
  {
    ScopeExit finish([&] {
      if (designerAttached) designer->ReleaseDesigner();
      contents_->EndUpdate();
      delete cover;
      contentsCover_ = nullptr;
      EndContentsUpdate();
      EndDetailsUpdate();
    });
    // The cover: a blank control over the tree while its nodes change.
    cover = new TPanel(nullptr);
    cover->SetName(u"ContentsCover");
    cover->SetParent(contentsPnl_);
    cover->SetBounds(contentsTree_->Left(), contentsTree_->Top(), contentsTree_->Width(), contentsTree_->Height());
    contentsCover_ = cover;
    contents_->BeginUpdate();
    // 2
    wasEmpty = contents_->FirstNode() == nullptr;
    if (!wasEmpty) {
      // The stored state of a module not yet shown stays as it is.
      treeState_->Save();
      treeState_->SetMetricsNode(selectedCategory_);
    }
    // 3
    contentsTree_->Items().Clear();
    referenceItems_->Clear();
    liveMetrics_->ClearMessages();
    liveMetrics_->Clear();
    selectedCategory_.clear();
    TModuleInfo* bound = link_->BoundModule();
    shownModel_ = bound != nullptr ? std::weak_ptr<TModuleItem>(bound->Model()) : std::weak_ptr<TModuleItem>();
    if (bound != nullptr) {
      TModuleItem& module = *link_->GetModuleItem();
      TMessagesItem* errors = link_->GetErrors();
      const bool pascal = !module.GetLanguage()->IsCSharp();
      TClassTreeBuilder builder(
          *contents_, [this](std::uint8_t kind, TClassKind value) { return CreateTreeNodeItem(kind, value); }, module,
          designer);
      if (module.ModuleType() > mtUnknown) {
        // 4
        if (designer != nullptr) {
          designerAttached = true;
          designer->AttachDesigner();
        }
        builder.SetShowAncestors(ShowAncestors());
        builder.SetShowInterfaces(ShowInterfaceSupport());
        builder.SetShowRegions(ShowContainedRegions());
        builder.SetQualifyNestedClasses(options.GetQualifyNestedClasses());
        if (ShowContainedRegions()) UpdateRegions(module);
        builder.Build(TreeModeOf(options.ContentsDisplayMode()));
        if (pascal) builder.AddModuleSubItems(TCodeItems::FromBits(options.ModuleSubItems()));
        builder.AddDisplayErrors(*displayErrors_);
        if (pascal && errors != nullptr) AddAncestorOrderHints(module, *errors);
        if (errors != nullptr) builder.AddParseMessages(*errors);
        if (TMessagesItem* hints = link_->GetHints()) liveMetrics_->Assign(*hints);
        liveMetrics_->SetCategory(kLiveMetricsCategory);
        RunSortingHints(module, designer, *liveMetrics_);
        CheckUnwiredEventHandlers(module, designer, *liveMetrics_);
        if (liveMetrics_->GetMsgCount() > 0) {
          liveMetrics_->GroupByCategory();
        } else if (LiveMetricsOptions().ForceVisible()) {
          liveMetrics_->AddMessage(kNoLiveMetricsHints, 1, 1, TMessageSeverity::Hint);
        }
        if (TTreeNode* node = builder.AddMessagesNode(*liveMetrics_, nullptr)) node->SetText(liveMetrics_->Category());
        builder.AddModuleSearchNode();
      } else if (errors != nullptr) {
        // 5
        builder.AddParseMessages(*errors);
      }
    }
    // 6
    for (TTreeNode* node = contents_->FirstNode(); node != nullptr; node = node->GetNextSibling()) node->Expand(true);
    treeState_->Restore();
  }
  ShowMembers();
  SelectNodeByCaption(KeyCaption(treeState_->TopKey()));
  contents_->ScrollHorizontally(treeState_->HorizontalPosition());
  // 7
  if (wasEmpty && contentsTree_->Selected() == nullptr) SelectDefaultClassNode();
  // The category of the node the state selected.
  if (TTreeNode* selected = contentsTree_->Selected()) {
    auto* messages = dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(selected));
    auto* parent = selected->Parent() != nullptr
                       ? dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(selected->Parent()))
                       : nullptr;
    if (messages == liveMetrics_.get()) {
      selectedCategory_ = messages->Category();
    } else if (messages != nullptr && parent == liveMetrics_.get()) {
      selectedCategory_ = messages->Category();
    }
  }
  // 8
  UpdateContentsActions();
  TModuleItem* module = link_->BoundModule() != nullptr ? link_->GetModuleItem() : nullptr;
  const bool regions = module != nullptr && module->RootRegion().GetRegionCount() > 0;
  for (const Char* name : {u"RegionFilterAction", u"ShowContainedRegionsAction"}) {
    if (TCustomAction* action = FindAction(name)) action->SetVisible(regions);
  }
}

// ---- finding nodes ------------------------------------------------------------------------------

TTreeNode* TQoExplorerForm::FindItemNode(const TCodeItem* item) const {
  if (item == nullptr) return nullptr;
  for (TTreeNode* node = contents_->FirstNode(); node != nullptr; node = node->GetNext()) {
    if (TContentsTree::NodeItem(node) == item) return node;
  }
  return nullptr;
}

void TQoExplorerForm::MakeNodeVisible(TTreeNode* node) {
  if (node == nullptr) return;
  node->MakeVisible();
  const std::vector<TTreeNode*> rows = contentsTree_->VisibleNodes();
  if (std::find(rows.begin(), rows.end(), node) == rows.end()) contentsTree_->SetTopItem(node);
}

void TQoExplorerForm::SelectNodeQuietly(TTreeNode* node) {
  const bool was = selectingNode_;
  selectingNode_ = true;
  ScopeExit restore([this, was] { selectingNode_ = was; });
  contentsTree_->SetSelected(node);
}

bool TQoExplorerForm::SelectItemNode(TCodeItem* item) {
  TTreeNode* node = FindItemNode(item);
  if (node == nullptr) return false;
  SelectNodeQuietly(node);
  MakeNodeVisible(node);
  return true;
}

bool TQoExplorerForm::SelectNodeByName(const String& name, TCodeItems kinds) {
  TSourceLanguage* language = language_ != nullptr ? language_ : PascalLanguage();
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

void TQoExplorerForm::SelectNodeByCaption(const String& caption) {
  if (caption.empty()) return;
  for (TTreeNode* node = contents_->FirstNode(); node != nullptr; node = node->GetNext()) {
    if (!SameText(node->Text(), caption)) continue;
    node->MakeVisible();
    contentsTree_->SetTopItem(node);
    break;
  }
  MakeNodeVisible(contentsTree_->Selected());
}

bool TQoExplorerForm::SelectDefaultClassNode() {
  if (link_ == nullptr || contents_->FirstNode() == nullptr) return false;
  if (TEditSynchronizer* sync = link_->Synchronizer(); sync != nullptr && sync->IsUpdating()) return false;
  TModuleItem* module = link_->BoundModule() != nullptr ? link_->GetModuleItem() : nullptr;
  if (TDesignerInterface* designer = link_->DesignerInterface(); designer != nullptr && designer->IsActive()) {
    String root;
    designer->GetRootClassName(root);
    if (!root.empty()) SelectNodeByName(root, TCodeItems{ckClass});
  }
  if (SelectedClass() != nullptr || module == nullptr) return true;
  const auto selectFirst = [&](TCodeItems kinds) {
    TCodeItem::TCodeItemList types;
    module->GetItems(types, kinds, true);
    for (TCodeItem* type : types) {
      if (SelectItemNode(type)) return true;
    }
    return false;
  };
  for (TCodeItems kinds : {TCodeItems{ckClass}, TCodeItems{ckInterface}, TCodeItems{ckRecord}, kClassLikeKinds}) {
    if (selectFirst(kinds)) return true;
  }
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

void TQoExplorerForm::LocateSelectedNode(bool focusEditor, bool includeModule, bool navigateReferences) {
  if (ContentsUpdating() || link_ == nullptr) return;
  TTreeNode* node = contentsTree_->Selected();
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (item == nullptr || dynamic_cast<TMessagesItem*>(item) != nullptr) return;
  TEditorInterface* editor = EditorInterface();
  switch (CustomKindOf(item)) {
    case kCustomAncestorRef:
    case kCustomInterfaceRef:
      if (navigateReferences) item->Edit();
      return;
    case kCustomRegion:
      if (editor != nullptr && item->LineNr() >= 0) editor->GotoPosAndTop(item->LineNr(), item->LineNr(), 0);
      return;
    case kCustomModuleSearch: return;
    default: break;
  }
  const TCodeItemKind kind = item->Kind();
  if (kind == ckModule && !includeModule) return;
  if (kind != ckModuleSection && kind != ckUses && !IsTreeContainer(item)) return;
  HistoryManager().AddItem(item, link_->GetFileName());
  if (editor == nullptr || item->LineNr() < 0) return;
  const int top = RavonOptions().ScrollToDoc ? item->GetStartLine() : item->LineNr();
  editor->GotoPosAndTop(top, item->LineNr(), std::max(0, item->Indention()));
  if (focusEditor) {
    editor->SetFocus();
  } else if (DesignerClassShown() && ((RavonOptions().DesignerRestrictions() >> drSelectClass) & 1) != 0) {
    if (TDesignerInterface* designer = Designer()) designer->SelectComponent(String(item->Name()), String());
  }
}

// ---- the tree's events -----------------------------------------------------------------------------

void TQoExplorerForm::WireContentsTree() {
  TTreeView& tree = *contentsTree_;
  tree.OnChange = [this](TObject*, TTreeNode* node) { ContentsTreeChange(node); };
  tree.OnClick = [this](TObject*) { ContentsTreeClick(); };
  tree.OnDblClick = [this](TObject*) { ContentsTreeDblClicked(); };
  tree.OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    ContentsTreeMouseDown(button, shift, x, y);
  };
  tree.OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { ContentsTreeKeyDown(key, shift); };
  tree.OnKeyPress = [this](TObject*, char32_t& key) { SuppressEscapeKeyPress(key); };
  tree.OnKeyUp = [this](TObject*, TWord& key, TShiftState shift) { SuppressEscapeKeyUp(key, shift); };
  tree.OnEditing = [this](TObject*, TTreeNode* node, bool& allow) { ContentsTreeEditing(node, allow); };
  tree.OnGetEditText = [this](TObject*, TTreeNode* node, String& text) { ContentsTreeChangeEditText(node, text); };
  tree.OnEdited = [this](TObject*, TTreeNode* node, String& text) { ContentsTreeEdited(node, text); };
  tree.OnCancelEdit = [this](TObject*, TTreeNode*) { ContentsTreeCancelEdit(); };
}

void TQoExplorerForm::ContentsTreeChange(TTreeNode* node) {
  if (ContentsUpdating() || DetailsUpdating() || QoExplorerForm() != this) return;
  if (node != nullptr && node == contentsTree_->Selected()) {
    auto* messages = dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(node));
    auto* parent =
        node->Parent() != nullptr ? dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(node->Parent())) : nullptr;
    if (messages != nullptr && (messages == liveMetrics_.get() || parent == liveMetrics_.get())) {
      selectedCategory_ = messages->Category();
    } else {
      selectedCategory_.clear();
    }
    ShowMembers();
    // Only the user's own selection shows its class in the editor: one the
    // explorer makes (the default class, a synchronisation) leaves the
    // caret where it is, even while the tree has the focus.
    if (!selectingNode_ && IsTreeContainer(NodeItem(node)) && contentsTree_->Focused() && !KeyIsDown(VK_MENU)) {
      LocateSelectedNode(false, false, false);
    }
  }
  UpdateContentsActions();
}

void TQoExplorerForm::ContentsTreeClick() {
  if (ContentsUpdating()) return;
  const TShiftState shift = KeyboardShiftState();
  if ((shift & ssAlt) != 0 && (shift & ssCtrl) != 0) {
    if (TCustomAction* action = FindAction(u"SelectClassCodeAction")) action->Execute();
    return;
  }
  LocateSelectedNode(false, false, false);
  if ((shift & (ssAlt | ssCtrl | ssShift)) == ssAlt && OnRelatedClassesPopup) {
    OnRelatedClassesPopup(contentsTree_->Selected());
  }
}

void TQoExplorerForm::ContentsTreeDblClicked() {
  if (ContentsUpdating()) return;
  if (TCustomAction* action = FindAction(u"EditClassAction")) {
    action->Execute();
    return;
  }
  // Until the class commands are on the form, a double click shows the
  // node in the editor.
  PostNodeRequest(TExplorerItemRequest::Locate, contentsTree_->Selected());
}

void TQoExplorerForm::ContentsTreeMouseDown(TMouseButton button, TShiftState /*shift*/, int x, int y) {
  if (ContentsUpdating()) return;
  const std::uint8_t hit = contentsTree_->GetHitTestInfoAt(x, y);
  TTreeNode* node = (hit & htOnItem) != 0 ? contentsTree_->GetNodeAt(x, y) : nullptr;
  if (node != nullptr) contentsTree_->SetSelected(node);
  if (button != TMouseButton::mbLeft || node == nullptr) return;
  TCodeItem* item = NodeItem(node);
  if (item == nullptr) return;
  const std::uint8_t custom = CustomKindOf(item);
  if ((hit & htOnIcon) != 0 && (custom == kCustomAncestorRef || custom == kCustomInterfaceRef)) {
    ContentsTreeDblClicked();
    return;
  }
  if (!link_->IsUpToDate()) return;
  TClassKind kind = clUndefined;
  const bool drags = IsTreeContainer(item) || custom == kCustomInterfaceRef ||
                     (AncestorRefClassKind(node, kind) && kind == clInterface);
  if (drags && OnBeginContentsDrag) OnBeginContentsDrag(node);
}

void TQoExplorerForm::ContentsTreeKeyDown(TWord& key, TShiftState shift) {
  if (key == VK_BACK && shift == 0 && !labelEditing_) {
    TTreeNode* node = contentsTree_->Selected();
    if (node != nullptr && node->Level() == 0 && NodeClass(node) != nullptr) {
      key = 0;
      PostNodeRequest(TExplorerItemRequest::GotoAncestor, node);
      if ((RavonOptions().AutoClearSearchBar >> sbsContents) & 1) memberSearchText_.clear();
    }
    return;
  }
  if (key == VK_ESCAPE && RavonOptions().EscapeFocussesEditor) {
    if (TEditorInterface* editor = EditorInterface()) editor->SetFocus();
    key = 0;
  }
}

void TQoExplorerForm::SuppressEscapeKeyPress(char32_t& key) {
  if (key == U'\x1b' && RavonOptions().EscapeFocussesEditor) key = 0;
}

void TQoExplorerForm::SuppressEscapeKeyUp(TWord& key, TShiftState /*shift*/) {
  if (key == VK_ESCAPE && RavonOptions().EscapeFocussesEditor) key = 0;
}

// ---- renaming -----------------------------------------------------------------------------------------

void TQoExplorerForm::ContentsTreeEditing(TTreeNode* node, bool& allowEdit) {
  allowEdit = false;
  if (ContentsUpdating() || link_ == nullptr) return;
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (item == nullptr || !link_->IsUpToDate() || item->GetBadFormat() || kNotRenamedKinds.Contains(item->Kind()))
    return;
  if (TDesignerInterface* designer = Designer(); designer != nullptr && item->Kind() == ckClass &&
                                                 designer->IsDesignedClass(String(item->Name())) &&
                                                 (designer->Capabilities() & 32) == 0) {
    return;
  }
  TModuleEditor* editor = ModuleEditor();
  if (editor == nullptr || !editor->CanRenameEntity(item)) return;
  allowEdit = true;
  SetLabelEditing(true);
}

void TQoExplorerForm::ContentsTreeChangeEditText(TTreeNode* node, String& text) {
  TCodeItem* item = TContentsTree::NodeItem(node);
  TSourceLanguage* language = language_ != nullptr ? language_ : PascalLanguage();
  if (item != nullptr) text = language->GetIdentifierValidator()->GetUnqualifiedName(text);
}

void TQoExplorerForm::ContentsTreeEdited(TTreeNode* node, String& text) {
  SetLabelEditing(false);
  TCodeItem* item = TContentsTree::NodeItem(node);
  if (node == nullptr || item == nullptr) return;
  const String oldText = node->Text();
  if (KeyIsDown(VK_ESCAPE)) {
    text = oldText;
    PostNodeRequest(TExplorerItemRequest::FocusTree, node);
    return;
  }
  TSourceLanguage* language = language_ != nullptr ? language_ : PascalLanguage();
  const String oldName = language->GetIdentifierValidator()->GetUnqualifiedName(oldText);
  if (text == oldName || ContentsUpdating()) {
    text = oldText;
    return;
  }
  String newName = text;
  if (TEditorToolsDataModule* tools = EditorToolsDataModule()) {
    tools->Usage().CountAction(u"RenameClassAction", language->LanguageKind());
  }
  TDesignerInterface* designer = Designer();
  if (designer != nullptr && item->Kind() == ckClass && designer->IsDesignedClass(String(item->Name())) &&
      (designer->Capabilities() & 32) != 0 && !StartsWithT(newName)) {
    // The designer names the root after the class without its T: a name
    // typed without it gets one.
    newName = u"T" + newName;
    if (newName == oldName) {
      text = oldText;
      return;
    }
  }
  try {
    item->ValidateName(String(item->Name()), newName);
  } catch (...) {
    text = oldText;
    throw;
  }
  text = newName;
  // The posted rename carries the name (the node's text may change before
  // it arrives).
  PostItem(TExplorerItemRequest::Rename, item, newName);
}

void TQoExplorerForm::ContentsTreeCancelEdit() { SetLabelEditing(false); }

// ---- posted requests ------------------------------------------------------------------------------------

void TQoExplorerForm::RunItemRequest(TExplorerItemRequest request, TCodeItem* item, const String& text) {
  switch (request) {
    case TExplorerItemRequest::Rename: {
      TTreeNode* node = FindItemNode(item);
      if (node == nullptr || text.empty()) return;
      const TCodeItemKind kind = item->Kind();
      if (kind != ckNameSpace && kind != ckEnum && !IsClassLikeKind(kind)) return;
      if (TModuleEditor* editor = ModuleEditor()) editor->RenameItem(item, String(item->Name()), text);
      return;
    }
    case TExplorerItemRequest::GotoAncestor: GotoAncestor(dynamic_cast<TClassItem*>(item)); return;
    case TExplorerItemRequest::FocusTree:
      try {
        if (contentsTree_->CanFocus()) contentsTree_->SetFocus();
      } catch (const Exception&) {
        // The tree cannot take the focus now: it stays where it is.
      }
      return;
    case TExplorerItemRequest::Locate:
    case TExplorerItemRequest::ColumnWidth:
    case TExplorerItemRequest::FocusList: return;
  }
}

void TQoExplorerForm::GotoAncestor(TClassItem* cls) {
  if (TCustomAction* action = FindAction(u"GotoAncestorAction")) {
    action->Execute();
    return;
  }
  // Until the navigation commands are on the form: the declared ancestor,
  // else the classifier's default one, through the reference navigation.
  if (cls == nullptr) return;
  String ancestor = cls->Ancestor();
  const auto classifier = cls->GetClassifier();
  if (ancestor.empty() && classifier != nullptr) ancestor = classifier->GetDefaultAncestor();
  if (ancestor.empty()) return;
  if (link_ != nullptr) HistoryManager().AddItem(cls, link_->GetFileName());
  TSourceLanguage* language = language_ != nullptr ? language_ : PascalLanguage();
  QueueTypeNavigation(language->GetIdentifierValidator()->GetUnqualifiedName(ancestor), cls->ClassKind());
}

// ---- commands -----------------------------------------------------------------------------------------

void TQoExplorerForm::UpdateContentsActions() {
  if (QoExplorerForm() != this || !contentsActions_) return;
  TCodeItem* item = TContentsTree::NodeItem(contentsTree_->Selected());
  const bool locatable =
      item != nullptr && dynamic_cast<TMessagesItem*>(item) == nullptr && CustomKindOf(item) != kCustomModuleSearch;
  if (TCustomAction* locate = FindAction(u"LocateClassAction")) locate->SetEnabled(locatable);
}

}  // namespace qor

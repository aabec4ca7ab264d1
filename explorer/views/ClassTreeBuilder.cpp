/*
 * Turns one module's code model into tree nodes, either by walking the items with AddItemNode or,
 * for the inheritance view, by first indexing the classes by name and ancestor and then descending
 * from the root ancestors. Both paths end in AddClassNode, which adds a class with its interface
 * and region nodes. Build comes first: it sets the mode, the module node and the failure flag that
 * AddModuleSubItems and AddDisplayErrors read afterwards. Nodes carry pointers to code items or to
 * reference items made through the factory, so those items must outlive their use through the
 * tree.
 */
#include "explorer/views/ClassTreeBuilder.h"

#include <memory>
#include <utility>
#include <vector>

#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/MemberSorting.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// ckModule, ckNameSpace and the seven class kinds.
constexpr TCodeItems kTreeKinds = TCodeItems{ckModule, ckNameSpace} | kClassLikeKinds;

// The name comes back unchanged when there is no language or the language has no validator.
String UnqualifiedIn(const TSourceLanguage* language, const String& name) {
  if (language == nullptr) return name;
  const std::shared_ptr<TIdentifierValidator> validator = language->GetIdentifierValidator();
  return validator != nullptr ? validator->GetUnqualifiedName(name) : name;
}

}  // namespace

String ParseMessagesCategory(TMessageSeverity severity) {
  switch (severity) {
    case TMessageSeverity::Error: return u"Parsing Errors";
    case TMessageSeverity::Warning: return u"Parsing Warnings";
    case TMessageSeverity::Hint: break;
  }
  return u"Parsing Hints";
}

// ---- the explorer's items ---------------------------------------------------------

bool TExplorerReferenceItem::Edit() {
  // Region and module search items stop here; only the two reference kinds name a type that can be
  // navigated to.
  if (CustomKind() != kCustomAncestorRef && CustomKind() != kCustomInterfaceRef) return false;
  if (navigator_ == nullptr) return false;
  TSourceLanguage* language = navigator_->CurrentLanguage();
  if (language != nullptr) SetLanguage(language);
  String name = UnqualifiedIn(language, String(Name()));
  // The qualifier goes before the alias lookup, so aliases are looked up by bare name. Name itself
  // is left as written, and only the generic name takes the result, so a repeated Edit starts from
  // the same text.
  if (language != nullptr) name = language->ResolveAlias(name);
  SetGenericNameText(name);
  navigator_->QueueTypeNavigation(name, classKind_);
  return false;
}

// The returned pointer is borrowed and stays good until Clear. Later calls may grow the vector,
// but that moves only the owning pointers and not the items.
TExplorerReferenceItem* TExplorerReferenceItems::Create(uint8_t customKind, TClassKind classKind) {
  std::unique_ptr<TExplorerReferenceItem> item;
  switch (customKind) {
    case kCustomAncestorRef: item = std::make_unique<TAncestorRef>(navigator_, classKind); break;
    case kCustomInterfaceRef: item = std::make_unique<TInterfaceRef>(navigator_); break;
    case kCustomRegion:
    case kCustomModuleSearch: item = std::make_unique<TExplorerReferenceItem>(navigator_, customKind); break;
    default: return nullptr;
  }
  items_.push_back(std::move(item));
  return items_.back().get();
}

// ---- the builder ------------------------------------------------------------------------

TClassTreeBuilder::TClassTreeBuilder(TContentsTree& tree, TReferenceNodeFactory factory, TModuleItem& module,
                                     TDesignerInterface* designer)
    : kinds_(kTreeKinds),
      designer_(designer),
      language_(module.GetLanguage()),
      module_(module),
      factory_(std::move(factory)),
      tree_(tree) {}

String TClassTreeBuilder::Unqualified(const String& name) const { return UnqualifiedIn(language_, name); }

// Hash maps compare keys exactly, so the language's case rule has to be built into the key. For a
// language that ignores case, "TStrings" and "TSTRINGS" fold to one key. Every insertion into and
// lookup in classNames, rootNames and descendants_ must go through here.
String TClassTreeBuilder::FoldedName(const String& name) const {
  String folded = name;
  if (language_ == nullptr || !language_->IsCaseSensitive())
    for (Char& c : folded) c = FoldCase(c);
  return folded;
}

void TClassTreeBuilder::Build(TContentsDisplayModeKind mode) {
  hierarchyFailed_ = false;
  // Set before any node is added, because AddItemNode reads it for sorting and AddClassNode for
  // the choice of text.
  mode_ = mode;
  moduleNode_ = nullptr;
  if (mode == dmHierarchyOrder) {
    BuildHierarchy();
  } else if (module_.GetLanguageKind() == TSourceLanguageKind::lanCSharp) {
    moduleNode_ = AddItemNode(nullptr, module_, kinds_);
  } else {
    // Without ckModule in the set the module gets no node, so its children are added to the null
    // parent, which is the top level. The module node follows by hand to come last, and its
    // regions too, since AddItemNode adds regions only to a node it made.
    AddItemNode(nullptr, module_, TCodeItems(kinds_).Exclude(ckModule));
    moduleNode_ = tree_.AddNode(nullptr, kModuleNodeText, tree_image::kModule, &module_);
    if (showRegions_) AddRegionNodes(moduleNode_, module_.RootRegion(), module_);
  }
}

// Adds the item, then its children of the given kinds, recursively. A kind outside modules,
// namespaces and class-likes ends the descent and answers nullptr.
TTreeNode* TClassTreeBuilder::AddItemNode(TTreeNode* parent, TCodeItem& item, TCodeItems kinds) {
  TTreeNode* node = nullptr;
  const TCodeItemKind kind = item.Kind();
  if (kind == ckModule) {
    if (kinds.Contains(ckModule)) node = tree_.AddNode(parent, kModuleNodeText, tree_image::kModule, &item);
  } else if (kind == ckNameSpace) {
    node = tree_.AddNode(parent, String(item.Name()), tree_image::kNameSpace, &item);
  } else if (IsClassLikeKind(kind)) {
    auto* cls = dynamic_cast<TClassItem*>(&item);
    if (cls == nullptr) return nullptr;
    node = AddClassNode(parent, *cls);
  } else {
    return nullptr;
  }
  // Class-like items are left out because AddClassNode has already added their regions; a second
  // pass would show them twice.
  if (showRegions_ && !IsClassLikeKind(kind) && node != nullptr) {
    const TSourceRegion* region = kind == ckModule ? &module_.RootRegion() : item.Region();
    if (region != nullptr) AddRegionNodes(node, *region, item);
  }
  TCodeItem::TCodeItemList children;
  item.GetItems(children, kinds, false);
  if (mode_ == dmSortedOrder) SafeSort(children, [](TCodeItem* a, TCodeItem* b) { return CompareByName(a, b); });
  // An item that got no node hands its children to its own parent, so they move up a level and are
  // not lost.
  TTreeNode* below = node != nullptr ? node : parent;
  for (TCodeItem* child : children) AddItemNode(below, *child, kinds);
  return node;
}

namespace {

StringView GenericNameOf(const TCodeItem& item) {
  const String& generic = item.GenericNameText();
  return generic.empty() ? item.Name() : StringView(generic);
}

}  // namespace

// One link of a chain from a class to the classes around it. Each link shares ownership of the
// next outer one, so a node that holds the innermost link keeps the whole chain alive after the
// builder has dropped its map.
class TClassTreeBuilder::TQualifiedText : public TTreeNodeText {
 public:
  TQualifiedText(StringView name, std::shared_ptr<const TQualifiedText> outer)
      : name_(name), outer_(std::move(outer)) {}

  String Make() const override {
    // The class and the classes it is nested in, from the inside out; the
    // text is written once, at its final size.
    std::vector<const String*> names;
    size_t size = 0;
    for (const TQualifiedText* part = this; part != nullptr; part = part->outer_.get()) {
      names.push_back(&part->name_);
      // The extra one is for the dot. The outermost name needs none, so the reserve is one
      // character over: "TOuter" and "TInner" reserve 14 for a text of 13.
      size += part->name_.size() + 1;
    }
    String text;
    text.reserve(size);
    // The names were collected innermost first, so the countdown writes the outermost first, and
    // index 0, the class itself, gets no dot after it.
    for (size_t i = names.size(); i-- > 0;) {
      text.append(*names[i]);
      if (i > 0) text.push_back(u'.');
    }
    return text;
  }

 private:
  String name_;
  std::shared_ptr<const TQualifiedText> outer_;
};

// Walks outward until it meets a class whose link is already made, then builds the missing links
// inward from there. If TOuter is known and TInner is asked for, only the link of TInner is made,
// with that of TOuter as its outer part.
std::shared_ptr<const TClassTreeBuilder::TQualifiedText> TClassTreeBuilder::QualifiedText(const TCodeItem& item) {
  // The classes around item that have no text yet, from the inside out.
  std::vector<const TCodeItem*> missing;
  std::shared_ptr<const TQualifiedText> outer;
  // The walk ends at the first parent that is not class-like, so namespaces and the module do not
  // appear in the text.
  for (const TCodeItem* cls = &item; cls != nullptr && IsClassLikeKind(cls->Kind()); cls = cls->Parent()) {
    const auto found = qualified_.find(cls);
    if (found != qualified_.end()) {
      outer = found->second;
      break;
    }
    missing.push_back(cls);
  }
  // The outermost missing class comes first, because each link needs its outer link at
  // construction. When the loop ends, outer is the link of item itself.
  for (size_t i = missing.size(); i-- > 0;) {
    outer = std::make_shared<const TQualifiedText>(GenericNameOf(*missing[i]), std::move(outer));
    qualified_.emplace(missing[i], outer);
  }
  return outer;
}

TTreeNode* TClassTreeBuilder::AddClassNode(TTreeNode* parent, TClassItem& item) {
  // Marks the class as shown. BuildHierarchy takes what is still pending after the descent as
  // unreachable from any root. In the other modes the set is empty and this does nothing.
  pending_.erase(&item);
  int image = tree_image::kClassBase + static_cast<int>(item.ClassKind());
  if (item.Kind() == ckClass && designer_ != nullptr && designer_->IsDesignedClass(String(item.Name())))
    image = tree_image::kDesignedClass;
  // A qualified text holds the names of every class around the class: kept
  // whole in each node, the texts of deeply nested classes would grow with
  // the square of the depth, so the node makes it when asked.
  TTreeNode* node = mode_ == dmHierarchyOrder && qualifyNestedClasses_
                        ? tree_.AddNode(parent, QualifiedText(item), image, &item)
                        : tree_.AddNode(parent, item.GetGenericName(), image, &item);
  if (item.GetBadFormat()) tree_.SetBold(node, true);
  if (showInterfaces_) {
    TStringList interfaces;
    item.GetInterfaceList(interfaces);
    for (int i = 0; i < interfaces.Count(); ++i) {
      // The factory needs no test here, because showInterfaces_ can be on only when one was given.
      TExplorerReferenceItem* ref = factory_(kCustomInterfaceRef, clInterface);
      if (ref == nullptr) continue;
      ref->SetName(interfaces.Get(i));
      tree_.AddNode(node, String(ref->Name()), tree_image::kInterface, ref);
    }
  }
  if (showRegions_ && item.Region() != nullptr) AddRegionNodes(node, *item.Region(), item);
  return node;
}

// Adds the regions that begin or end at item, nested ones below their outer region. The same item
// is passed down, so each level is tested against it.
void TClassTreeBuilder::AddRegionNodes(TTreeNode* node, const TSourceRegion& region, const TCodeItem& item) {
  for (int i = 0; i < region.GetRegionCount(); ++i) {
    TSourceRegion* child = region.GetRegion(i);
    // A skipped region takes its nested regions with it. A region whose first and last items
    // differ can appear under both of them.
    if (child->FirstItem() != &item && child->LastItem() != &item) continue;
    TExplorerReferenceItem* ref = factory_ ? factory_(kCustomRegion, clUndefined) : nullptr;
    if (ref == nullptr) continue;
    ref->SetName(child->Caption);
    ref->SetLineNr(child->StartLine);
    ref->SetEndLine(child->GetRegionLastLine());
    ref->SetRegion(child);
    TTreeNode* regionNode = tree_.AddNode(node, child->Caption, tree_image::kRegion, ref);
    AddRegionNodes(regionNode, *child, item);
  }
}

// Answers the name under which descendants_ files the class. For TStringList =
// class(Classes.TStringList) the bare name equals the class's own, so the key stays
// "Classes.TStringList". No class key matches that, which makes it a root and keeps the class from
// being filed under itself.
String TClassTreeBuilder::AncestorKey(const TClassItem& item) const {
  const String& written = item.Ancestor();
  if (written.empty()) return String();
  const String name = Unqualified(written);
  // An interposer: a qualified ancestor of the class's own name is a class
  // of another unit, not the class itself.
  if (name != written && language_ != nullptr && language_->SameName(name, item.GetGenericName())) return written;
  return name;
}

void TClassTreeBuilder::BuildHierarchy() {
  classes_.clear();
  pending_.clear();
  descendants_.clear();
  qualified_.clear();
  std::vector<TTypeItem*> types;
  module_.CollectTypes(types, kClassLikeKinds);
  for (TTypeItem* type : types) {
    auto* cls = dynamic_cast<TClassItem*>(type);
    if (cls == nullptr) continue;
    classes_.push_back({cls->GetGenericName(), cls, false, AncestorKey(*cls)});
    pending_.insert(cls);
  }
  const TSourceLanguage* language = language_;
  auto compare = [language](StringView a, StringView b) {
    return language != nullptr ? language->CompareNames(a, b) : CompareStr(a, b);
  };
  // Must precede the index below, since descendants_ stores positions in classes_. Filling it in
  // sorted order also leaves the descendants of each ancestor sorted.
  SafeSort(classes_, [&compare](const TClassEntry& a, const TClassEntry& b) { return compare(a.key, b.key); });
  std::unordered_map<String, bool> classNames;
  for (size_t i = 0; i < classes_.size(); ++i) {
    classNames.emplace(FoldedName(classes_[i].key), true);
    // Classes without an ancestor are filed too, under the empty name.
    descendants_[FoldedName(classes_[i].ancestor)].push_back(i);
  }

  // The root ancestors: names no class of the module has, sorted, each once,
  // with the class kind of the first class that names it.
  struct TRoot {
    String name;
    TClassKind kind;
  };
  std::vector<TRoot> roots;
  std::unordered_map<String, bool> rootNames;
  for (const TClassEntry& entry : classes_) {
    const String folded = FoldedName(entry.ancestor);
    // An empty ancestor passes this test, giving one nameless root that collects the classes
    // without an ancestor.
    if (!entry.ancestor.empty() && classNames.count(folded) != 0) continue;
    // Spellings that fold to the same key make one root, which shows the spelling of the first
    // class in sorted order.
    if (rootNames.emplace(folded, true).second) roots.push_back({entry.ancestor, entry.item->ClassKind()});
  }
  SafeSort(roots, [&compare](const TRoot& a, const TRoot& b) { return compare(a.name, b.name); });

  for (const TRoot& root : roots) {
    TTreeNode* node = nullptr;
    // The nameless root gets no node, and neither does any root when ancestors are hidden. The
    // node stays null, so the descendants land at the top level.
    if (showAncestors_ && !root.name.empty()) node = AddAncestorNode(root.name, root.kind);
    AddDescendants(node, root.name);
  }
  // Has to be read before the loop below, where AddClassNode empties the set. Two classes that
  // name each other as ancestor are both absent from the roots, so both are still pending and the
  // build fails.
  hierarchyFailed_ = !pending_.empty() && classes_.size() > 1;
  // The classes left over, in the module's type order.
  for (TTypeItem* type : types) {
    auto* cls = dynamic_cast<TClassItem*>(type);
    if (cls == nullptr || pending_.count(cls) == 0) continue;
    // Each leftover class gets its own reference node, unlike the roots, which share one per name.
    TTreeNode* parent = showAncestors_ ? AddAncestorNode(cls->Ancestor(), cls->ClassKind()) : nullptr;
    AddClassNode(parent, *cls);
  }
  pending_.clear();
  // The classes are already placed, so their kinds are taken out and this adds just the module
  // node and the namespaces, after the class tree.
  moduleNode_ = AddItemNode(nullptr, module_, kinds_ - kClassLikeKinds);
  // The working lists hold plain pointers into the model and serve a single build. Nodes with
  // qualified texts keep their links through shared ownership.
  classes_.clear();
  descendants_.clear();
  qualified_.clear();
}

TTreeNode* TClassTreeBuilder::AddAncestorNode(const String& name, TClassKind kind) {
  TExplorerReferenceItem* ref = factory_(kCustomAncestorRef, kind);
  if (ref == nullptr) return nullptr;
  ref->SetName(name);
  return tree_.AddNode(nullptr, name, tree_image::kAncestor, ref);
}

// Goes depth first and stops where no class names the given one as its ancestor. The references to
// the map's vector and to the entry stay valid through the recursion because neither container
// changes during the descent.
void TClassTreeBuilder::AddDescendants(TTreeNode* node, const String& name) {
  const auto found = descendants_.find(FoldedName(name));
  if (found == descendants_.end()) return;
  const std::vector<size_t>& entries = found->second;
  for (size_t index : entries) {
    TClassEntry& entry = classes_[index];
    // Lookup is by name, so two classes with the same key lead to the same descendants. The first
    // one reached takes them all, and the flag also ends the recursion if such names form a loop.
    if (entry.placed) continue;
    entry.placed = true;
    TTreeNode* classNode = AddClassNode(node, *entry.item);
    AddDescendants(classNode, entry.key);
  }
}

// ---- module sub-items and messages ------------------------------------------------

void TClassTreeBuilder::AddModuleSubItems(TCodeItems kinds) {
  // Needs a Build that produced a module node; otherwise nothing is added.
  if (kinds.Empty() || moduleNode_ == nullptr) return;
  for (int i = 0; i < module_.GetChildCount(); ++i) {
    TCodeItem* child = module_.GetChild(i);
    if (!kinds.Contains(child->Kind())) continue;
    tree_.AddNode(moduleNode_, child->GetDisplayText(),
                  child->GetIsPublic() ? tree_image::kPublicModuleSubItem : tree_image::kModuleSubItem, child);
  }
}

void TClassTreeBuilder::AddDisplayErrors(TMessagesItem& messages) {
  if (!hierarchyFailed_) return;
  // The message goes in before the node is made, because AddMessagesNode answers nullptr for an
  // empty item and takes the count and the worst severity from it.
  messages.AddMessage(kRecursiveInheritance, 0, 1, TMessageSeverity::Error);
  messages.SetCategory(kDisplayErrorsCategory);
  AddMessagesNode(messages, nullptr);
}

void TClassTreeBuilder::AddParseMessages(TMessagesItem& messages) {
  if (messages.GetMsgCount() == 0) return;
  // The category must be set first, as AddMessagesNode builds the node's text from it.
  messages.SetCategory(ParseMessagesCategory(messages.GetWorstSeverity()));
  AddMessagesNode(messages, nullptr);
}

TTreeNode* TClassTreeBuilder::AddMessagesNode(TMessagesItem& messages, TTreeNode* parent) {
  if (messages.GetMsgCount() == 0 && messages.GetChildCount() == 0) return nullptr;
  String text = messages.Category();
  // The count is shown only for an item without children, as in "Parsing Errors (3)".
  if (messages.GetChildCount() == 0) text = Format(u"%s (%d)", {messages.Category(), messages.GetMsgCount()});
  const int image = tree_image::kMessagesError + static_cast<int>(messages.GetWorstSeverity());
  TTreeNode* node = tree_.AddNode(parent, text, image, &messages);
  for (int i = 0; i < messages.GetChildCount(); ++i) {
    auto* child = dynamic_cast<TMessagesItem*>(messages.GetChild(i));
    // Other kinds of children get no node, though any child at all already keeps the count out of
    // the text above.
    if (child != nullptr && child->Kind() == ckError) AddMessagesNode(*child, node);
  }
  return node;
}

TTreeNode* TClassTreeBuilder::AddModuleSearchNode() {
  // The factory is tested here because no show option stands guard over this node.
  TExplorerReferenceItem* ref = factory_ ? factory_(kCustomModuleSearch, clUndefined) : nullptr;
  if (ref == nullptr) return nullptr;
  ref->SetName(kModuleSearchText);
  return tree_.AddNode(nullptr, kModuleSearchText, tree_image::kModuleSearch, ref);
}

}  // namespace qor

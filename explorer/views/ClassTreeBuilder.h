// The explorer's contents tree of a module: its classes and other
// containers in source order, sorted by name or as an inheritance tree, with
// reference nodes for ancestors and implemented interfaces, region nodes,
// the messages nodes and the "Module Search" node; and the explorer's own
// tree-node items.
//
// Modes. dmCode and dmSorted: a C# module is one "Module" node holding its
// namespaces and classes; a Pascal module shows its types at the top level
// and a "Module" node last (holding its root regions when regions are
// shown). dmHierarchy: every class-like type of the module (all nesting
// levels) under its ancestor. An ancestor is matched by its unqualified name
// ("Classes.TStrings" is grouped under TStrings) by the language's case
// rule; an ancestor that is not in the module gets one top-level reference
// node (with show ancestors) however many classes share it. A class whose
// ancestor is written qualified and unqualified names the class itself (the
// interposer TStringList = class(Classes.TStringList)) descends from the
// qualified class outside the module: its reference node keeps the
// qualified text, and the module's classes that descend from TStringList go
// below the interposer. Classes left over (an ancestor cycle) go to the top
// level, under a reference node of their ancestor as written; the build
// counts as failed only when more than one class is in the module, so a
// lone class naming itself as its ancestor reports nothing.
//
// Node images are the indices of the model image list (constants below); a
// node's data is its code item. The qualified texts of nested classes are
// not stored whole: those nodes make them when asked from the names of the
// class and the classes around it, kept once each (and apart from the
// model, so a tree whose module went away still has its texts). Reference items are made by the node
// factory the explorer hands over (nullptr: no reference, region or module
// search nodes) and live in the explorer's list of reference items, which
// it clears before each rebuild.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/model/items/ModuleItem.h"
#include "explorer/views/ExplorerTreeState.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TDesignerInterface;
class TSourceLanguage;

enum TContentsDisplayModeKind : uint8_t { dmCodeOrder, dmSortedOrder, dmHierarchyOrder };

// Images of the contents tree.
namespace tree_image {
inline constexpr int kModule = 1;
inline constexpr int kAncestor = 2;
inline constexpr int kMessagesError = 3;  // + severity
inline constexpr int kDesignedClass = 6;
inline constexpr int kClassBase = 6;  // + class kind
inline constexpr int kModuleSubItem = 16;
inline constexpr int kPublicModuleSubItem = 19;
inline constexpr int kRegion = 51;
inline constexpr int kNameSpace = 61;
inline constexpr int kInterface = 73;
inline constexpr int kModuleSearch = 74;
}  // namespace tree_image

inline constexpr const Char* kModuleNodeText = u"Module";
inline constexpr const Char* kModuleSearchText = u"Module Search";
inline constexpr const Char* kDisplayErrorsCategory = u"Display Errors";
inline constexpr const Char* kRecursiveInheritance = u"Unable to display recursive inheritance relations";
// The messages categories by worst severity (error, warning, hint).
String ParseMessagesCategory(TMessageSeverity severity);

// Custom kinds of the explorer's items.
inline constexpr uint8_t kCustomAncestorRef = 1;
inline constexpr uint8_t kCustomInterfaceRef = 2;
inline constexpr uint8_t kCustomRegion = 3;
inline constexpr uint8_t kCustomModuleSearch = 4;

// What a reference item asks of the explorer when it is edited.
class TReferenceNavigator {
 public:
  virtual ~TReferenceNavigator() = default;
  // The language of the explorer's module (nullptr: none).
  virtual TSourceLanguage* CurrentLanguage() = 0;
  // Stores the type to go to and starts the navigate timer.
  virtual void QueueTypeNavigation(const String& name, TClassKind kind) = 0;
};

class TQorCustomItem : public TCustomCodeItem {
  QOR_PERSISTENT_CLASS(TQorCustomItem)

 public:
  explicit TQorCustomItem(uint8_t customKind) : customKind_(customKind) {}
  uint8_t CustomKind() const { return customKind_; }

 private:
  uint8_t customKind_;
};

class TExplorerReferenceItem : public TQorCustomItem {
  QOR_PERSISTENT_CLASS(TExplorerReferenceItem)

 public:
  TExplorerReferenceItem(TReferenceNavigator* navigator, uint8_t customKind, TClassKind classKind = clUndefined)
      : TQorCustomItem(customKind), classKind_(classKind), navigator_(navigator) {}
  TClassKind ReferencedClassKind() const { return classKind_; }

  // Ancestor and interface references: queues navigation to the type of the
  // unqualified, alias-resolved name (kept as the generic name). False:
  // nothing was edited.
  bool Edit() override;

 private:
  TClassKind classKind_;
  TReferenceNavigator* navigator_;
};

class TAncestorRef : public TExplorerReferenceItem {
  QOR_PERSISTENT_CLASS(TAncestorRef)

 public:
  TAncestorRef(TReferenceNavigator* navigator, TClassKind classKind)
      : TExplorerReferenceItem(navigator, kCustomAncestorRef, classKind) {}
};

class TInterfaceRef : public TExplorerReferenceItem {
  QOR_PERSISTENT_CLASS(TInterfaceRef)

 public:
  explicit TInterfaceRef(TReferenceNavigator* navigator)
      : TExplorerReferenceItem(navigator, kCustomInterfaceRef, clInterface) {}
};

// The explorer's owned reference items and the node factory over them:
// kind 1 a TAncestorRef, 2 a TInterfaceRef, 3 and 4 a plain reference item
// of that kind, any other nullptr.
class TExplorerReferenceItems {
 public:
  explicit TExplorerReferenceItems(TReferenceNavigator* navigator) : navigator_(navigator) {}
  TExplorerReferenceItem* Create(uint8_t customKind, TClassKind classKind);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  TReferenceNavigator* navigator_;
  std::vector<std::unique_ptr<TExplorerReferenceItem>> items_;
};

using TReferenceNodeFactory = std::function<TExplorerReferenceItem*(uint8_t customKind, TClassKind classKind)>;

class TClassTreeBuilder {
 public:
  // designer: the module's form designer, or nullptr.
  TClassTreeBuilder(TContentsTree& tree, TReferenceNodeFactory factory, TModuleItem& module,
                    TDesignerInterface* designer);
  TClassTreeBuilder(const TClassTreeBuilder&) = delete;
  TClassTreeBuilder& operator=(const TClassTreeBuilder&) = delete;

  // Each is on only when value is true and a node factory was given.
  void SetShowAncestors(bool value) { showAncestors_ = value && factory_ != nullptr; }
  void SetShowInterfaces(bool value) { showInterfaces_ = value && factory_ != nullptr; }
  void SetShowRegions(bool value) { showRegions_ = value && factory_ != nullptr; }
  void SetQualifyNestedClasses(bool value) { qualifyNestedClasses_ = value; }

  void Build(TContentsDisplayModeKind mode);
  // The module's direct children of the kinds, in source order, below the
  // module node.
  void AddModuleSubItems(TCodeItems kinds);
  // After a failed hierarchy: the display error into messages, and its node.
  void AddDisplayErrors(TMessagesItem& messages);
  // When messages holds any: its category by the worst severity, its node.
  void AddParseMessages(TMessagesItem& messages);
  // nullptr when the item has no messages and no children.
  TTreeNode* AddMessagesNode(TMessagesItem& messages, TTreeNode* parent);
  TTreeNode* AddModuleSearchNode();

  bool HierarchyFailed() const { return hierarchyFailed_; }
  TTreeNode* ModuleNode() const { return moduleNode_; }

 private:
  struct TClassEntry {
    String key;  // generic name
    TClassItem* item;
    bool placed;
    String ancestor;  // AncestorKey
  };

  TTreeNode* AddItemNode(TTreeNode* parent, TCodeItem& item, TCodeItems kinds);
  TTreeNode* AddClassNode(TTreeNode* parent, TClassItem& item);
  void AddRegionNodes(TTreeNode* node, const TSourceRegion& region, const TCodeItem& item);
  void BuildHierarchy();
  void AddDescendants(TTreeNode* node, const String& name);
  TTreeNode* AddAncestorNode(const String& name, TClassKind kind);
  // The name a class's ancestor is matched by (see the header).
  String AncestorKey(const TClassItem& item) const;
  String Unqualified(const String& name) const;
  String FoldedName(const String& name) const;
  // The class's generic name after those of the classes it is nested in
  // ("TOuter.TInner"), made when asked: each class's name is kept once, and
  // the text of a nested class shares those of the classes around it.
  class TQualifiedText;
  std::shared_ptr<const TQualifiedText> QualifiedText(const TCodeItem& item);

  TCodeItems kinds_;
  TDesignerInterface* designer_;
  TSourceLanguage* language_;
  TContentsDisplayModeKind mode_ = dmCodeOrder;
  bool hierarchyFailed_ = false;
  TModuleItem& module_;
  TTreeNode* moduleNode_ = nullptr;
  TReferenceNodeFactory factory_;
  bool qualifyNestedClasses_ = false;
  bool showAncestors_ = false;
  bool showRegions_ = false;
  bool showInterfaces_ = false;
  TContentsTree& tree_;
  std::vector<TClassEntry> classes_;
  // The entries (by index, in list order) of each ancestor, by the ancestor
  // name folded as the language's case rule compares it.
  std::unordered_map<String, std::vector<size_t>> descendants_;
  std::unordered_set<const TClassItem*> pending_;
  // The qualified texts made so far in this build, by class.
  std::unordered_map<const TCodeItem*, std::shared_ptr<const TQualifiedText>> qualified_;
};

}  // namespace qor

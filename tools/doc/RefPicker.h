// The "Select link" dialog: the user picks an entity of a parsed module (a
// class, a member, a routine, a type) that a documentation template links
// to, and the filters it uses.
//
// Sources of modules (TSourceFileProvider) are the top-level nodes of the
// dialog's tree; every provider is listed in SourceFileProviders() while it
// exists. The module cache's provider ("parsed source modules") lists the
// cache's modules by file name without folder.
//
// The tree: level 0 the providers, level 1 their modules (data: the module
// id), below them the entities (data: the TCodeItemKind), each level filled
// when first expanded. A module's entities: the cache parses the module
// when needed; every child of the model whose kind is among the filters'
// kinds (plus ckNameSpace) is a candidate, skipped with its children when
// not. Modules, namespaces, enumerations and the class-like kinds are always
// added; other items only when their visibility is in the visibility filter
// (plus scAutomated), and a routine that implements a declaration is never
// added. Children are visited below modules, namespaces and class-like
// items.
//
// Paths are "::"-separated names (TEntityPathSplitter). SelectPath walks
// from a module node through the children whose captions equal the parts
// (ignoring case), stops at the first part not found, and selects the
// deepest node found. The result: the module file name of the selected
// node's module (empty for a provider node), the path of captions below the
// module node joined by "::" (empty for the module node itself), and the
// kind (ckModule for a module node, none for a provider node). OK without a
// kind raises EQoToolsException kNoEntitySelected and the dialog stays.
//
// The visibility filter (TScopeFilter) and the two kind filters
// (TRefKindFilter) are panels of check boxes here: the platform's toggle
// speed buttons with images are not part of our widget layer.
//
// Main thread only; the module cache is read under its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

class TCodeItem;

inline constexpr const Char* kNoEntitySelected = u"No entity selected";
inline constexpr const Char* kSelectLinkCaption = u"Select link";
inline constexpr const Char* kParsedSourceModules = u"parsed source modules";

// ---- paths ---------------------------------------------------------------------------

// The texts between the "::" separators in order; the text after the last
// separator counts when it is not empty.
class TEntityPathSplitter {
 public:
  explicit TEntityPathSplitter(StringView path);
  int Count() const { return static_cast<int>(parts_.size()); }
  const String& Items(int index) const { return parts_.at(static_cast<size_t>(index)); }

 private:
  std::vector<String> parts_;
};

// ---- providers -----------------------------------------------------------------------

struct TProvidedModule {
  String DisplayName;
  int Id = 0;
};

class TSourceFileProvider {
 public:
  // Joins SourceFileProviders().
  TSourceFileProvider();
  // Leaves it.
  virtual ~TSourceFileProvider();
  TSourceFileProvider(const TSourceFileProvider&) = delete;
  TSourceFileProvider& operator=(const TSourceFileProvider&) = delete;

  virtual String GetCaption() const = 0;
  virtual void GetModules(std::vector<TProvidedModule>& list) = 0;
  // The full file name of a module id; empty when the id is not known.
  virtual String GetModuleFileName(int id) = 0;
};

// The providers in the order they were created.
const std::vector<TSourceFileProvider*>& SourceFileProviders();

class TModuleCacheProvider final : public TSourceFileProvider {
 public:
  String GetCaption() const override { return kParsedSourceModules; }
  // Every module of the process's cache (none without one), under its lock.
  void GetModules(std::vector<TProvidedModule>& list) override;
  String GetModuleFileName(int id) override;
};

// The one module cache provider (created on first use).
TModuleCacheProvider& ModuleCacheProvider();

// ---- filters -------------------------------------------------------------------------

// Pascal: private and strict private imply each other, protected adds strict
// protected and strict protected adds protected. C#: protected or internal
// add the "protected internal" slot. Others unchanged.
TVisibilities NormalizeVisibilities(TSourceLanguageKind language, TVisibilities set);
// The visibilities of the language object (all but scAutomated when none).
TVisibilities AllowedVisibilities(TSourceLanguageKind language);

// One check box per visibility ("Vis" and the visibility's name, such as
// "VisscPublic") whose visibility is available and not hidden, and "ShowAll",
// which checks all (or, when all are checked, none).
class TScopeFilter : public TCustomPanel {
 public:
  TScopeFilter(TComponent* owner, TSourceLanguageKind language);

  // Available, filter and enabled sets all visibilities but scAutomated (C#:
  // the language's allowed ones), then the boxes are arranged.
  void Setup();
  // The checked visibilities, plus those whose box is not available,
  // without the hidden ones, normalised.
  TVisibilities Filter() const;
  // Normalises; when different checks the boxes and fires OnFilterChange
  // once.
  void SetFilter(TVisibilities value);
  TVisibilities AvailableScopes() const { return available_; }
  void SetAvailableScopes(TVisibilities value);
  TVisibilities EnabledScopes() const { return enabled_; }
  void SetEnabledScopes(TVisibilities value);
  TCheckBox* Box(TVisibility v) const { return boxes_[v]; }

  TNotifyEvent OnFilterChange;

 private:
  void Arrange();
  void BoxClicked();
  void ShowAllClicked();

  TSourceLanguageKind language_;
  TCheckBox* boxes_[8] = {};
  TButton* showAll_ = nullptr;
  TVisibilities available_;
  TVisibilities enabled_;
  int updating_ = 0;
};

// The reference picker's kind filter panel: one check box per offered kind
// (named by the kind's published name, such as "ckMethod").
class TRefKindFilter : public TCustomPanel {
 public:
  TRefKindFilter(TComponent* owner, TCodeItems offered);

  TCodeItems Items() const;
  // Checks exactly those of the offered kinds; OnFilterChange once when
  // anything changed.
  void SetItems(TCodeItems items);
  TCodeItems VisibleItems() const { return offered_; }

  TNotifyEvent OnFilterChange;

 private:
  TCodeItems offered_;
  std::vector<std::pair<TCodeItemKind, TCheckBox*>> boxes_;
  int updating_ = 0;
};

// ---- the dialog ----------------------------------------------------------------------

// The type filter's and the member filter's kinds, and those checked at
// first.
inline constexpr TCodeItemKind kTypeFilterKinds[] = {ckEnum,   ckClass,         ckInterface, ckRecord,
                                                     ckObject, ckDispInterface, ckHelper,    ckRecordHelper};
inline constexpr TCodeItemKind kMemberFilterKinds[] = {ckDelegate, ckFunctionPointer, ckMethodReference, ckProcedure,
                                                       ckField,    ckMethod,          ckProperty,        ckEvent};

class TQoReferenceForm : public TFormEx {
 public:
  TQoReferenceForm(TComponent* owner, TSourceLanguageKind language);
  ~TQoReferenceForm() override;

  // See SelectReference; true after OK, with the arguments set.
  bool Execute(String& moduleFileName, String& path, TVisibility visibility, TCodeItemKind kind);

  void RebuildTree();
  // Finds the module in the cache (adding and parsing it when needed) and
  // selects its node, adding one when the tree lacks it; nullptr when the
  // cache does not take the file.
  TTreeNode* SelectModule(const String& fileName);
  void SelectPath(TTreeNode* moduleNode, const String& path);
  // Fills a node that has not been filled yet.
  void FillNode(TTreeNode* node);

  // The result of the selection (see the header).
  String SelectedModuleFileName() const;
  String SelectedPath() const;
  bool SelectedKind(TCodeItemKind& kind) const;

  // The "Import..." file filter: per language "%s source files|%s|" with
  // the explorers' extensions, then "All Files|*.*".
  static String ImportFilter();

  bool CloseQuery() override;
  // Stores the bounds in the form state store.
  void DoClose(TCloseAction& action) override;

  TTreeView* TreeView() const { return tree_; }
  TScopeFilter* VisFilter() const { return visFilter_; }
  TRefKindFilter* TypeFilter() const { return typeFilter_; }
  TRefKindFilter* MemberFilter() const { return memberFilter_; }
  int SuppressFilterEvents = 0;

 private:
  void FiltersChange();
  void AddEntities(TTreeNode* parent, const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities);
  TTreeNode* ModuleNodeOf(TTreeNode* node) const;
  TSourceFileProvider* ProviderOf(TTreeNode* node) const;
  TTreeNode* ProviderNode(const TSourceFileProvider* provider) const;
  void SelectNode(TTreeNode* node);
  void ImportClicked();

  TSourceLanguageKind language_;
  TTreeView* tree_ = nullptr;
  TScopeFilter* visFilter_ = nullptr;
  TRefKindFilter* typeFilter_ = nullptr;
  TRefKindFilter* memberFilter_ = nullptr;
  std::vector<TSourceFileProvider*> rootProviders_;  // per root node
};

// Where "Import..." gets its file: given the filter and the filter index
// (kept while the add-in is loaded), answers true with a file name. None
// is installed by default (the platform's open dialog is not part of our
// widget layer); an empty handler removes it.
using TImportFileChooser = std::function<bool(const String& filter, int& filterIndex, String& fileName)>;
void SetImportFileChooser(TImportFileChooser chooser);

// The entry of the documentation templates: the dialog with the language's
// visibilities and the fields, methods, properties, events and resolution
// clauses checked, opened on the module and the "::" path; true after OK
// with both set, else false and both unchanged.
bool SelectReference(TSourceLanguageKind language, String& moduleFileName, String& location);

}  // namespace qor

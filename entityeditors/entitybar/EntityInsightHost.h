// The entity bar: a toolbar that shows the attributes of the selected
// entities (kind, name, visibility, type, parameters, binding, directives)
// and changes them in place through the module editor of its provider
// (EntityInsightAPI.h), so every change is an ordinary undoable source edit.
//
// A host (TEntityInsightHost) owns its toolbar and its fifteen attributes,
// in toolbar order: selection source ("ProviderType"), entity declaration
// ("EntityType", followed by a separator), the name box ("NameBtn"),
// visibility, the type box ("TypeNameBtn"), parameters, binding, method
// type, overload, calling convention, field kind, the C# new and unsafe
// toggles, add code snippet and hint directives. Each attribute has one
// action of the host; its item on the toolbar shows the action.
//
// Its owner binds a provider (SetProvider) and feeds it with SetEntities,
// UpdateAttributeStates or ClearAttributes. SetEntities replaces a routine
// implementation by its declaration, computes the kind set (one bit per
// kind present) and the classifier of the entities' common container (the
// nearest module, namespace, enumeration or class-like ancestor; ckCustom
// when the entities differ or have none), takes the language of the first
// entity and lets every attribute compute its visible, enabled, value and
// Uniform state (Uniform: every entity agrees with the first; a frame over
// the item's image tells the user they do not).
//
// Attribute states are computed only then: between updates the stored
// values drive the menus, the toggles and the commits, and no attribute
// reads an entity except through FetchEntities, which hands the entity
// list to the provider's ValidateEntities first. So a stale selection
// stops an edit silently or with the provider's message, and exceptions of
// the module editor reach the caller unchanged.
//
// The hint directive menu toggles the one directive chosen on every entity
// and keeps each entity's other directives (entities that end with the same
// set are edited together). The C# binding menu and the C# new and unsafe
// toggles need a modifier edit that the module editors do not offer yet:
// choosing them says so and changes nothing. The parameters item and the
// code snippet types' editor run through the editor factory; without the
// dialog registered they say so and stop.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/entitybar/EntityInsightAPI.h"
#include "platform/rtl/classes/Component.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

class TEntityInsightHost;
class TQoComboBoxEx;
class TSizingPanel;
class TTypeNameEdit;

inline constexpr const Char* kEditorEntityBarName = u"QorEditorEntityInsightBar";
inline constexpr const Char* kExplorerEntityBarName = u"EntityInsightBar";
inline constexpr const Char* kCannotRenameMultiple = u"Cannot change name for multiple items at once";
inline constexpr const Char* kEntityBarNotAvailable = u"%s is not available yet";
inline constexpr const Char* kNamePlaceholder = u"name...";
inline constexpr const Char* kEntityModuleNotOpen = u"The entity's module is not open in an editor";
inline constexpr const Char* kTypePlaceholder = u"(return) type...";
inline constexpr const Char* kDefaultMethodBody = u"Default method body";
inline constexpr const Char* kEditImplementationSnippets = u"Edit implementation snippets...";
// The most lines the declaration hint shows (the last one the truncation
// line).
inline constexpr int kDeclarationHintLines = 8;

// ---- attributes ---------------------------------------------------------------------

class TEntityBarAttribute {
 public:
  // Appends the attribute to the host's list; its action belongs to the
  // host and starts disabled.
  TEntityBarAttribute(TEntityInsightHost& host, StringView itemName);
  virtual ~TEntityBarAttribute();
  TEntityBarAttribute(const TEntityBarAttribute&) = delete;
  TEntityBarAttribute& operator=(const TEntityBarAttribute&) = delete;

  virtual void Execute() {}
  virtual void LanguageChanged() {}
  virtual void Clear() {}
  virtual void Layout() {}
  virtual void Reset() {}
  virtual void UpdateAttribute(const TEntityList& /*entities*/, TCodeItems /*kindSet*/,
                               const TClassifierKind& /*classifier*/) {}
  virtual void UpdateStates() {}

  // The name of the attribute's toolbar item.
  const String& ItemName() const { return itemName_; }
  TAction& Action() const { return *action_; }
  // True when every entity agrees with the first on the shown value.
  bool Uniform() const { return uniform_; }
  // The host lets its attributes go before it frees them.
  void Detach() { host_ = nullptr; }
  TEntityInsightHost* Host() const { return host_; }

 protected:
  IEntityInsightEditor& EntityEditor() const;
  // The host's language; Pascal when detached.
  TSourceLanguage* Language() const;
  TSourceLanguageKind LanguageKind() const;
  // Stores it and repaints the toolbar when it changed.
  void SetUniform(bool value);
  // The host's FetchEntities; the silent abort when detached.
  TEntityList EntitiesToModify() const;
  // Raises "<caption> is not available yet".
  [[noreturn]] void NotAvailable() const;

 private:
  TEntityInsightHost* host_;
  String itemName_;
  TAction* action_;
  bool uniform_ = true;
};

// An attribute shown as one item whose image gets the disagreement frame.
class TEntityBarItemAttribute : public TEntityBarAttribute {
 public:
  using TEntityBarAttribute::TEntityBarAttribute;
  void Clear() override { Action().SetEnabled(false); }
  // The frame over the image when not Uniform.
  virtual void DrawItemImage(TCanvas& canvas, const TRect& imageRect);
  TMenuItem* Item() const { return item_; }

 protected:
  // The item bound to the action, appended to the toolbar.
  void PlaceItem(TMenuItem* item);

 private:
  TMenuItem* item_ = nullptr;
};

// A submenu item whose menu is rebuilt from the stored state each time it
// opens.
class TEntityBarMenuAttribute : public TEntityBarItemAttribute {
 public:
  TEntityBarMenuAttribute(TEntityInsightHost& host, StringView itemName);
  void Execute() override { FillMenu(); }

 protected:
  virtual void FillMenu() = 0;
  // A radio or check item of the menu that runs choose when clicked.
  TMenuItem* AddChoice(StringView caption, int imageIndex, bool checked, bool radio, std::function<void()> choose);
};

// A plain item with a group index of its own that shows a checked state.
class TEntityBarToggleAttribute : public TEntityBarItemAttribute {
 public:
  TEntityBarToggleAttribute(TEntityInsightHost& host, StringView itemName);

 protected:
  // Uniform: every entity the opposite of value; mixed: the value shown.
  bool NewValue(bool value) const { return Uniform() ? !value : value; }
};

// ---- the host -------------------------------------------------------------------------

class TEntityInsightHost : public TComponent {
  QOR_PERSISTENT_CLASS(TEntityInsightHost)

 public:
  explicit TEntityInsightHost(TComponent* owner);
  ~TEntityInsightHost() override;

  TToolbar* Toolbar() const { return toolbar_; }
  int AttributeCount() const { return static_cast<int>(attributes_.size()); }
  TEntityBarAttribute* Attribute(int index) const { return attributes_.at(static_cast<size_t>(index)).get(); }
  // By item name, ignoring case; nullptr when none.
  TEntityBarAttribute* FindAttribute(StringView itemName) const;

  // The bound provider; the shared null provider (then bound) when none.
  TEntityInsightProviderPtr GetProvider();
  // Nothing when unchanged; else binds it, empties the entity list and
  // resets every attribute.
  void SetProvider(TEntityInsightProviderPtr provider);
  void ActivateProvider();

  // nullptr: no entities (see the header).
  void SetEntities(const TEntityList* list);
  const TEntityList& Entities() const { return entities_; }
  TCodeItems KindSet() const { return kindSet_; }
  const TClassifierKind& Classifier() const { return *classifier_; }
  TSourceLanguage* Language() const { return language_; }
  void SetLanguage(TSourceLanguage* language);

  void LayoutAttributes();
  void ClearAttributes();
  void UpdateAttributeStates();
  // The entity list through the provider's ValidateEntities.
  TEntityList FetchEntities();

  // Whether the selection source shows (the explorer lends its selection
  // to the editor bars only while its own bar is hidden); shown when empty.
  std::function<bool()> OnSelectionSourceShown;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TEntityBarAttribute;
  void CreateAttributes();
  void ClearAttributeList();
  void UpdateFromEntities();
  void LanguageChanged();
  void ToolbarMouseDown();

  std::vector<std::unique_ptr<TEntityBarAttribute>> attributes_;
  std::shared_ptr<TClassifierKind> classifier_;
  TCodeItems kindSet_;
  TSourceLanguage* language_;
  TLanguageObserver languageObserver_;
  TEntityInsightProviderPtr provider_;
  TEntityList entities_;
  TToolbar* toolbar_ = nullptr;
};

// ---- what the attributes compute, for the owners and the tests -------------------

// The declaration hint's description of one entity: the declaration (and
// "in <class>" for a member), wrapped at width with indent, at most
// kDeclarationHintLines lines (the last "... [truncated %d lines]"),
// trailing blanks trimmed, line breaks as "\N".
String DeclarationHintText(const String& declaration, int width, int indent);

}  // namespace qor

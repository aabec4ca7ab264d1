// The two interfaces between the entity bar and the places that select
// entities, their null objects and the registration of the controller.
//
// A provider (IEntityInsightProvider) is a source of entities: the entity at
// the editor caret, or the members selected in the explorer. A bar is bound
// to one provider at a time; it asks it for the module editor through which
// its edits are made and, before every edit, whether the entities it holds
// are still the live selection (ValidateEntities, the single gate before an
// edit: a silent abort ends the edit without a word, an EQoToolsException
// is shown).
//
// The controller (IEntityInsightController) coordinates the bars of the
// editor windows: which provider they follow, and the forwarding of that
// provider's entity changes to the bar of the active editor window.
//
// Entity lists are plain lists of code items that the caller owns; the
// operations fill or prune a list passed in and never free its items.
//
// Null objects. The null provider has kind 0, no module link, no editor
// interface, the null entity-insight editor, no navigation items, and its
// ValidateEntities raises the silent abort, so a bar that lost its provider
// never edits. The null controller's active provider is the null provider,
// no bar of it has the focus, and every other operation does nothing.
//
// Registration. EntityInsightController() is the registered controller, or
// the shared null controller when none is registered: callers never test
// for a missing one. The registration holds the controller through a
// shared pointer, so a caller that kept it past the shut-down's
// unregistration still holds a live object.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "editing/core/ModuleEditorIntf.h"

namespace qor {

class TEditorInterface;
class TQorModuleLink;

enum TEntityInsightProviderKind : std::uint8_t { eipNone = 0, eipEditor = 1, eipExplorer = 2 };

class IEntityInsightProvider {
 public:
  virtual ~IEntityInsightProvider() = default;

  // The user is about to work with the bar: bring the module model up to
  // date.
  virtual void Activate() = 0;
  // The module editor interface through which the bar's edits are made.
  virtual IEntityInsightEditor& GetEditor() = 0;
  virtual TEntityInsightProviderKind GetProviderKind() const = 0;
  // The module link whose module the entities belong to; nullptr for none.
  virtual TQorModuleLink* GetModuleLink() const = 0;
  // The editor interface of that link, through which the bar moves the
  // caret; nullptr for none.
  virtual TEditorInterface* GetEditorInterface() const = 0;
  // Appends the entities among which the name box lets the user jump.
  virtual void GetNavigationItems(TEntityList& list) = 0;
  // Checks, just before an edit, that the entities in list are still the
  // selected, live ones; may remove entries; raises when the edit must not
  // run (EAbort: silently).
  virtual void ValidateEntities(TEntityList& list) = 0;
};

using TEntityInsightProviderPtr = std::shared_ptr<IEntityInsightProvider>;

class IEntityInsightController {
 public:
  virtual ~IEntityInsightController() = default;

  // The provider the editor bars follow.
  virtual TEntityInsightProviderPtr GetActiveProvider() = 0;
  // True when the focused control lies in the bar of the active editor
  // window.
  virtual bool IsEditorBarFocused() const = 0;
  // When provider is the active one, every editor bar lets it go and the
  // active provider is cleared; otherwise nothing.
  virtual void ReleaseProvider(const IEntityInsightProvider* provider) = 0;
  // When it differs from the active one: stores it and binds every editor
  // bar to GetActiveProvider.
  virtual void SetActiveProvider(TEntityInsightProviderPtr provider) = 0;
  // Ignored unless provider is the active one: the active editor window's
  // bar refreshes its states only (statesOnly) or takes entities (nullptr:
  // none); the other editor bars are cleared.
  virtual void EntitiesChanged(const IEntityInsightProvider* provider, const TEntityList* entities,
                               bool statesOnly) = 0;
};

using TEntityInsightControllerPtr = std::shared_ptr<IEntityInsightController>;

class TNullEntityInsightProvider final : public IEntityInsightProvider {
 public:
  void Activate() override {}
  IEntityInsightEditor& GetEditor() override { return NullEntityInsightEditor(); }
  TEntityInsightProviderKind GetProviderKind() const override { return eipNone; }
  TQorModuleLink* GetModuleLink() const override { return nullptr; }
  TEditorInterface* GetEditorInterface() const override { return nullptr; }
  void GetNavigationItems(TEntityList&) override {}
  // Raises EAbort.
  void ValidateEntities(TEntityList&) override;
};

class TNullEntityInsightController final : public IEntityInsightController {
 public:
  TEntityInsightProviderPtr GetActiveProvider() override;
  bool IsEditorBarFocused() const override { return false; }
  void ReleaseProvider(const IEntityInsightProvider*) override {}
  void SetActiveProvider(TEntityInsightProviderPtr) override {}
  void EntitiesChanged(const IEntityInsightProvider*, const TEntityList*, bool) override {}
};

// The shared null objects (created on first use and kept).
TEntityInsightProviderPtr NullEntityInsightProvider();
TEntityInsightControllerPtr NullEntityInsightController();
// The registered controller, else the shared null controller.
TEntityInsightControllerPtr EntityInsightController();
// Registers controller; nullptr unregisters.
void SetEntityInsightController(TEntityInsightControllerPtr controller);
// The unit's end: the registration and the shared null objects let go.
void DoneEntityInsightAPI();

}  // namespace qor

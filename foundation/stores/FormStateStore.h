// The form state store: where every dialog and tool window reopens.
//
// One TFormState per form key (the name a caller gives, else the form's
// class name) holds the form's bounds, whether its border was resizable,
// and CustomState, lines name=value of form-specific values (splitter
// positions, column widths ...). The store keeps them in memory, sorted by
// key ignoring case (ASCII, ordinal); the settings load them from and save
// them to a registry key (the settings key's subkey "FormStore").
//
// Restoring bounds intersects the stored rectangle (the stored size only for
// a resizable border with both sizes positive, else the form's own size)
// with the desktop's work area (the primary monitor's); only when the
// overlap is more than 32 pixels wide and more than 32 pixels high is the
// form moved there (its default monitor becomes the desktop and it is made
// fully visible on its monitor). Storing takes the bounds only from a form
// in the normal window state, so a maximised or minimised form keeps its
// old bounds. Callers switch the form to the designed position after
// restoring, so that placement does not move it again.
//
// Custom state reaches a form three ways: a published string property
// "CustomFormState"; published methods "SetCustomFormStateAsDictionary" and
// "GetCustomFormStateAsDictionary", called with a TDictionary as their
// argument; or named published properties (RestoreProps / StoreProps, the
// default kinds of the published-property access).
//
// Registry layout: a subkey named by the key below the store's key, with
// integer values "Left" and "Top" (and "Width" and "Height" for a resizable
// border), and a string value per custom line (name before the first '=',
// value after it). Loading reads missing or unreadable integers as 0, drops
// values that are not strings, and stops reading a state's custom lines
// silently at a registry error. Saving never deletes: subkeys of forms that
// are no longer in the store stay behind, and so do values a state no
// longer has.
#pragma once

#include <functional>
#include <vector>

#include "foundation/core/Collections.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

inline constexpr const Char* kFormStoreKey = u"FormStore";

class TFormState : public TObject {
 public:
  String CustomState;
  int Height = 0;
  int Left = 0;
  String Key;
  bool Sizeable = false;
  int Top = 0;
  int Width = 0;

  // The bounds rule of the header; true when the form was moved.
  [[nodiscard]] bool ApplyBounds(TCustomForm& form);
  // Reads and writes the state in a registry opened on its subkey.
  void LoadFromRegistry(TRegistry& registry);
  void SaveToRegistry(TRegistry& registry) const;
};

// Owns its states, sorted by Key ignoring case.
class TFormStateList : public TCollection {
  QOR_PERSISTENT_CLASS(TFormStateList)

 public:
  TFormStateList();
  ~TFormStateList() override;
  int Compare(TCollectionKey key1, TCollectionKey key2) const override;
  TCollectionKey KeyOf(const TObject* item) const override;

  TFormState* State(int index) const { return static_cast<TFormState*>(GetItem(index)); }
  // The state of the key, or nullptr.
  TFormState* Find(const String& key) const;
};

// True for the resizable border styles.
bool IsSizeableBorder(TFormBorderStyle style);

class TFormStateStore {
 public:
  TFormStateStore() = default;
  TFormStateStore(const TFormStateStore&) = delete;
  TFormStateStore& operator=(const TFormStateStore&) = delete;

  TFormStateList& States() { return states_; }

  // In every operation the key is name, or the form's class name when name
  // is empty.
  TFormState* FindOrAdd(const TCustomForm& form, const String& name = String());
  // OnBeforeRestore, then the stored bounds when there is a state; true
  // when they were applied.
  bool RestoreBounds(TCustomForm& form, const String& name = String());
  void StoreBounds(const TCustomForm& form, const String& name = String());
  // A non-empty CustomState to the form's "CustomFormState"; true when set.
  bool RestoreCustomStateProp(TCustomForm& form, const String& name = String());
  // CustomState := "CustomFormState", or empty without the property.
  void StoreCustomStateProp(TCustomForm& form, const String& name = String());
  // The custom lines as a dictionary to "SetCustomFormStateAsDictionary";
  // true when a state exists.
  bool RestoreCustomStateDict(TCustomForm& form, const String& name = String());
  // CustomState := the lines of "GetCustomFormStateAsDictionary"'s
  // dictionary joined by CR LF; unchanged without the method.
  void StoreCustomStateDict(TCustomForm& form, const String& name = String());
  // Each of propNames with a custom line that names a published property
  // sets it from the line; true when a state exists.
  bool RestoreProps(TCustomForm& form, const std::vector<String>& propNames, const String& name = String());
  // Each of propNames that names a published property: its line := the
  // property's text (an empty text removes the line).
  void StoreProps(TCustomForm& form, const std::vector<String>& propNames, const String& name = String());

  // The registry opened on the store's key: the list is cleared and every
  // subkey with a name becomes a state.
  void LoadFromRegistry(TRegistry& registry);
  // The current user's key, opened read-only; nothing when it is missing.
  void LoadFromKey(const String& key);
  // Every state into its subkey (created when missing).
  void SaveToRegistry(TRegistry& registry);
  // The current user's key, created when missing, in one registry write.
  void SaveToKey(const String& key);

  std::function<void(TCustomForm& form)> OnBeforeRestore;

 private:
  TFormState* Find(const TCustomForm& form, const String& name) const;
  TFormStateList states_;
};

// The add-in's store, created on first use.
TFormStateStore& FormStateStore();

}  // namespace qor

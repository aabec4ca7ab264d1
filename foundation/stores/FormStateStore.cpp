/*
 * Keeps a placement and a block of name=value text per form key in memory, and moves both between
 * live forms and the registry. The storing methods create a missing state through FindOrAdd, while
 * the restoring ones only look it up and return false without one. Custom values share the single
 * CustomState text: the property and dictionary ways replace it whole, StoreProps merges into it.
 * Storing changes memory alone, so SaveToKey or SaveToRegistry must follow for it to last. Loading
 * the store frees the old states first, which ends the pointers FindOrAdd gave out.
 */
#include "foundation/stores/FormStateStore.h"

#include <algorithm>
#include <memory>

#include "foundation/stores/ObjectAccess.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Forms of one class that pass no name share one state, so the last one stored wins.
String KeyOfForm(const TCustomForm& form, const String& name) { return name.empty() ? form.ClassName() : name; }

bool IsBoundsValue(const String& name) {
  return SameText(name, u"Left") || SameText(name, u"Top") || SameText(name, u"Width") || SameText(name, u"Height");
}

int ReadIntegerOrZero(TRegistry& registry, const String& name) {
  try {
    // The type is tested first, so a value of another type gives 0 without a read. Exceptions
    // other than ERegistryException pass to the caller.
    if (registry.GetDataType(name) == TRegDataType::rdInteger) return registry.ReadInteger(name);
  } catch (const ERegistryException&) {
  }
  return 0;
}

String JoinLines(const TStrings& lines) {
  String text;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines.Get(i);
  }
  return text;
}

// The published string property "CustomFormState", or nullptr.
const TPropInfo* CustomStateProp(TCustomForm& form) {
  IPublished* published = AsPublished(&form);
  if (!published) return nullptr;
  const TPropInfo* prop = GetPropInfo(published->PublishedClassInfo(), u"CustomFormState");
  if (!prop) return nullptr;
  // A property of that name but of another kind counts as absent, because the callers hand the
  // result straight to GetStrProp and SetStrProp.
  switch (prop->Kind()) {
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return prop;
    default: return nullptr;
  }
}

}  // namespace

bool IsSizeableBorder(TFormBorderStyle style) {
  return style == TFormBorderStyle::bsSizeable || style == TFormBorderStyle::bsSizeToolWin;
}

// ---- TFormState --------------------------------------------------------------------------

bool TFormState::ApplyBounds(TCustomForm& form) {
  // The form's present border overrides the stored flag. LoadFromRegistry leaves Sizeable as it
  // was, so after loading it is this line or StoreBounds that lets SaveToRegistry write the size
  // again.
  Sizeable = IsSizeableBorder(form.BorderStyle());
  bool useStoredSize = Sizeable && Width > 0 && Height > 0;
  int width = useStoredSize ? Width : form.Width();
  int height = useStoredSize ? Height : form.Height();
  TScreen* screen = Screen();
  if (!screen) return false;
  TRect work = screen->WorkAreaRect();
  // Widened to long long so that a large stored Left plus width cannot overflow int. With a work
  // area from 0 to 1920, Left 1900 and width 400 give min(2300, 1920) - max(1900, 0) = 20, too
  // little to move the form; Left 1880 gives 40, which is enough.
  long long overlapWidth =
      std::min<long long>(static_cast<long long>(Left) + width, work.Right) - std::max<long long>(Left, work.Left);
  long long overlapHeight =
      std::min<long long>(static_cast<long long>(Top) + height, work.Bottom) - std::max<long long>(Top, work.Top);
  if (overlapWidth <= 32 || overlapHeight <= 32) return false;
  form.SetBounds(Left, Top, width, height);
  form.SetDefaultMonitor(TDefaultMonitor::dmDesktop);
  form.MakeFullyVisible();
  return true;
}

void TFormState::LoadFromRegistry(TRegistry& registry) {
  Left = ReadIntegerOrZero(registry, u"Left");
  Top = ReadIntegerOrZero(registry, u"Top");
  Width = ReadIntegerOrZero(registry, u"Width");
  Height = ReadIntegerOrZero(registry, u"Height");
  CustomState.clear();
  // Declared outside the try so that lines read before a registry error are still joined below.
  TStringList lines;
  try {
    TStringList names;
    registry.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) {
      String name = names.Get(i);
      if (IsBoundsValue(name)) continue;
      TRegDataType type = registry.GetDataType(name);
      if (type != TRegDataType::rdString && type != TRegDataType::rdExpandString) continue;
      lines.Add(name + u"=" + registry.ReadString(name));
    }
  } catch (const ERegistryException&) {
    // The custom part ends here.
  }
  if (lines.Count() > 0) CustomState = JoinLines(lines);
}

void TFormState::SaveToRegistry(TRegistry& registry) const {
  registry.WriteInteger(u"Left", Left);
  registry.WriteInteger(u"Top", Top);
  if (Sizeable) {
    registry.WriteInteger(u"Width", Width);
    registry.WriteInteger(u"Height", Height);
  }
  TStringList lines;
  lines.SetText(CustomState);
  for (int i = 0; i < lines.Count(); ++i) {
    String line = lines.Get(i);
    size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    registry.WriteString(line.substr(0, eq), line.substr(eq + 1));
  }
}

// ---- TFormStateList -----------------------------------------------------------------------

TFormStateList::TFormStateList() {
  SetOwnsItems(true);
  SetSortable(true);
  SetSorted(true);
}

TFormStateList::~TFormStateList() { Clear(); }

int TFormStateList::Compare(TCollectionKey key1, TCollectionKey key2) const {
  return CompareText(*static_cast<const String*>(key1), *static_cast<const String*>(key2));
}

// Points into the state itself, so Key must not change while the state is in the list, or the sort
// order no longer holds.
TCollectionKey TFormStateList::KeyOf(const TObject* item) const { return &static_cast<const TFormState*>(item)->Key; }

TFormState* TFormStateList::Find(const String& key) const {
  int index = 0;
  return Search(&key, index) ? State(index) : nullptr;
}

// ---- TFormStateStore ----------------------------------------------------------------------

TFormState* TFormStateStore::Find(const TCustomForm& form, const String& name) const {
  return states_.Find(KeyOfForm(form, name));
}

TFormState* TFormStateStore::FindOrAdd(const TCustomForm& form, const String& name) {
  String key = KeyOfForm(form, name);
  if (TFormState* state = states_.Find(key)) return state;
  auto state = std::make_unique<TFormState>();
  // The key has to be set before Add, which sorts the state in by it.
  state->Key = key;
  TFormState* raw = state.get();
  states_.Add(state.release());
  return raw;
}

bool TFormStateStore::RestoreBounds(TCustomForm& form, const String& name) {
  // Called before the lookup and even without a state, so a handler can still add or change the
  // state used below.
  if (OnBeforeRestore) OnBeforeRestore(form);
  TFormState* state = Find(form, name);
  return state && state->ApplyBounds(form);
}

void TFormStateStore::StoreBounds(const TCustomForm& form, const String& name) {
  // Tested before FindOrAdd, so a maximised form without a state does not get one with zero
  // bounds.
  if (form.WindowState() != TWindowState::wsNormal) return;
  TFormState* state = FindOrAdd(form, name);
  state->Left = form.Left();
  state->Top = form.Top();
  state->Width = form.Width();
  state->Height = form.Height();
  state->Sizeable = IsSizeableBorder(form.BorderStyle());
}

bool TFormStateStore::RestoreCustomStateProp(TCustomForm& form, const String& name) {
  TFormState* state = Find(form, name);
  if (!state || state->CustomState.empty()) return false;
  const TPropInfo* prop = CustomStateProp(form);
  if (!prop || !prop->CanWrite()) return false;
  SetStrProp(*AsPublished(&form), *prop, state->CustomState);
  return true;
}

void TFormStateStore::StoreCustomStateProp(TCustomForm& form, const String& name) {
  TFormState* state = FindOrAdd(form, name);
  const TPropInfo* prop = CustomStateProp(form);
  state->CustomState = prop && prop->CanRead() ? GetStrProp(*AsPublished(&form), *prop) : String();
}

bool TFormStateStore::RestoreCustomStateDict(TCustomForm& form, const String& name) {
  TFormState* state = Find(form, name);
  if (!state) return false;
  // The setter is called with an empty dictionary when there are no custom lines. It must copy
  // what it wants to keep, because the dictionary dies with this block.
  if (TNotifyEvent method = MethodAddress(&form, u"SetCustomFormStateAsDictionary")) {
    TStringList lines;
    lines.SetText(state->CustomState);
    TDictionary dictionary;
    dictionary.AssignStrings(lines);
    method(&dictionary);
  }
  return true;
}

void TFormStateStore::StoreCustomStateDict(TCustomForm& form, const String& name) {
  TNotifyEvent method = MethodAddress(&form, u"GetCustomFormStateAsDictionary");
  if (!method) return;
  TDictionary dictionary;
  method(&dictionary);
  TStringList lines;
  dictionary.AssignTo(lines);
  FindOrAdd(form, name)->CustomState = JoinLines(lines);
}

bool TFormStateStore::RestoreProps(TCustomForm& form, const std::vector<String>& propNames, const String& name) {
  TFormState* state = Find(form, name);
  if (!state) return false;
  if (state->CustomState.empty()) return true;
  TStringList lines;
  lines.SetText(state->CustomState);
  for (const String& prop : propNames) {
    // Without this test a property with no line would be set to an empty text.
    if (lines.IndexOfName(prop) < 0) continue;
    SetPublishedProp(&form, prop, lines.Values(prop));
  }
  return true;
}

void TFormStateStore::StoreProps(TCustomForm& form, const std::vector<String>& propNames, const String& name) {
  TFormState* state = FindOrAdd(form, name);
  TStringList lines;
  // Starts from the lines already there, so values of properties not named in this call survive.
  lines.SetText(state->CustomState);
  for (const String& prop : propNames) {
    String value;
    if (!GetPublishedProp(&form, prop, value)) continue;
    lines.SetValues(prop, value);
  }
  state->CustomState = JoinLines(lines);
}

void TFormStateStore::LoadFromRegistry(TRegistry& registry) {
  states_.Clear();
  TStringList names;
  registry.GetKeyNames(names);
  String base = u"\\" + registry.CurrentPath();
  for (int i = 0; i < names.Count(); ++i) {
    String name = names.Get(i);
    if (name.empty()) continue;
    // A registry object of its own per subkey leaves the caller's one on its key; base is
    // absolute, counted from the root key.
    TRegistry sub(registry.RootKey(), true);
    if (!sub.OpenKeyReadOnly(base + u"\\" + name)) continue;
    auto state = std::make_unique<TFormState>();
    state->Key = name;
    state->LoadFromRegistry(sub);
    states_.Add(state.release());
  }
}

// A key that cannot be opened leaves the states in memory as they were, since only
// LoadFromRegistry clears them.
void TFormStateStore::LoadFromKey(const String& key) {
  TRegistry registry(TRootKey::CurrentUser, true);
  if (registry.OpenKeyReadOnly(key)) LoadFromRegistry(registry);
}

void TFormStateStore::SaveToRegistry(TRegistry& registry) {
  String base = u"\\" + registry.CurrentPath();
  for (int i = 0; i < states_.GetCount(); ++i) {
    TFormState* state = states_.State(i);
    TRegistry sub(registry.RootKey(), registry.ReadOnly());
    if (sub.OpenKey(base + u"\\" + state->Key, true)) state->SaveToRegistry(sub);
  }
}

void TFormStateStore::SaveToKey(const String& key) {
  TRegistryTransaction transaction(TRootKey::CurrentUser);
  TRegistry registry(TRootKey::CurrentUser);
  if (!registry.OpenKey(key, true)) return;
  SaveToRegistry(registry);
  // Reached only when all states were gone through; the early return and any exception leave
  // without a commit.
  transaction.Commit();
}

TFormStateStore& FormStateStore() {
  static TFormStateStore store;
  return store;
}

}  // namespace qor

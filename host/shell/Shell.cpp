/*
 * Builds the simulated IDE around a host: an edit window, an action list, an image list and menus,
 * which add-ins reach through the native services object registered with the host. What a session
 * triggers is recorded, action runs by name in runs_ and clicks on the shell's plain menu items by
 * path in menuRuns_. The set own_ holds what the shell made itself, and the unload sweep depends
 * on it: the shell's own objects stay and lose a leaving library's handlers, while the library's
 * objects are deleted. The constructor therefore registers its objects before it publishes the
 * services, and the destructor unhooks from the host before it frees anything.
 */
#include "host/shell/Shell.h"

#include <typeinfo>

#include "platform/ota/OtaNative.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor::host {

namespace {

// An IDE action: its runs are recorded by name.
class TIdeAction final : public TAction {
 public:
  TIdeAction(TComponent* owner, std::vector<String>& runs) : TAction(owner), runs_(runs) {}
  // The name is recorded before the base class runs the handler, so an action started from within
  // that handler appears after this one in runs_. A disabled action leaves no record, though the
  // base Execute is still called and decides the result.
  bool Execute() override {
    if (Enabled()) runs_.push_back(Name());
    return TAction::Execute();
  }

 private:
  std::vector<String>& runs_;
};

// The class name comes first because a library's component may have no name: an unnamed menu item
// reads as its class followed by "(unnamed) (menu)".
String Describe(const TComponent& component, const char16_t* where) {
  String name = component.Name().empty() ? String(u"(unnamed)") : component.Name();
  return component.ClassName() + u" " + name + u" (" + where + u")";
}

// An ampersand is skipped and the character after it is taken as it stands, so "Find in &Files..."
// gives "Find in Files..." and "A&&B" gives "A&B". An ampersand at the very end has nothing to
// mark and is kept.
String WithoutAmpersands(StringView caption) {
  String result;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    result += caption[i];
  }
  return result;
}

// A handler is judged by the type of the callable stored in it: a lambda written in the library
// has a type of its own there. The empty test comes first, as an empty function has no such
// callable to ask about.
template <class F>
bool IsLibraryCode(const F& handler, const THost::TFromLibrary& fromLibrary) {
  return handler && fromLibrary(handler.target_type());
}

// Clears the handlers of control that are the library's code; true when
// there was one.
bool ClearControlEvents(TControl& control, const THost::TFromLibrary& fromLibrary) {
  bool cleared = false;
  // Generic because the events have different function types. Clearing is a side effect the caller
  // may rely on even when it uses the result just to pick a control for deletion.
  auto clear = [&](auto& handler) {
    if (IsLibraryCode(handler, fromLibrary)) {
      handler = nullptr;
      cleared = true;
    }
  };
  clear(control.OnClick);
  clear(control.OnDblClick);
  clear(control.OnResize);
  if (auto* win = dynamic_cast<TWinControl*>(&control)) {
    clear(win->OnEnter);
    clear(win->OnExit);
    clear(win->OnKillFocus);
    clear(win->OnKeyDown);
    clear(win->OnKeyPress);
    clear(win->OnKeyUp);
    clear(win->OnGetDialogCode);
  }
  if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
    clear(combo->OnChange);
    clear(combo->OnSelect);
    clear(combo->OnDropDown);
    clear(combo->OnCloseUp);
  }
  if (auto* form = dynamic_cast<TCustomForm*>(&control)) {
    clear(form->OnActivate);
    clear(form->OnDeactivate);
    clear(form->OnShow);
    clear(form->OnHide);
    clear(form->OnClose);
    clear(form->OnCloseQuery);
    clear(form->OnShortCut);
  }
  return cleared;
}

// Puts a parent before its children. The pointers are good until a control is freed, so
// DropLibrary collects them anew in each round.
void CollectControls(TControl& control, std::vector<TControl*>& out) {
  out.push_back(&control);
  if (auto* container = dynamic_cast<TWinControl*>(&control)) {
    for (int i = 0; i < container->ControlCount(); ++i) CollectControls(*container->Controls(i), out);
  }
}

}  // namespace

// ---- the native services ------------------------------------------------------------------------------

class THostShell::TNative final : public INTAServices {
 public:
  explicit TNative(THostShell* shell) : shell_(shell) {}
  // The object is shared and an add-in may hold it longer than the shell lives. After this call
  // the getters answer null, the window count is 0 and AddMasked gives -1.
  void Forget() { shell_ = nullptr; }

  TActionList* GetActionList() override { return shell_ ? shell_->actions_.get() : nullptr; }
  TCustomImageList* GetImageList() override { return shell_ ? shell_->images_.get() : nullptr; }
  // Images must be exactly 16 by 16, the size of the shell's image list; others give -1. A name
  // already used, compared without case, returns its first index and the new image is ignored. An
  // empty name adds an image on each call, and a failed add is not remembered, so the name can be
  // tried again.
  int AddMasked(const TBitmap& image, TColor maskColor, const String& name) override {
    if (!shell_ || image.Width() != 16 || image.Height() != 16) return -1;
    if (!name.empty()) {
      for (const auto& [taken, index] : names_) {
        if (SameText(taken, name)) return index;
      }
    }
    const int index = shell_->images_->AddMasked(image, maskColor);
    if (index >= 0 && !name.empty()) names_.emplace_back(name, index);
    return index;
  }
  TMainMenu* GetMainMenu() override { return shell_ ? shell_->menu_.get() : nullptr; }
  int GetEditWindowCount() override { return shell_ ? 1 : 0; }
  TCustomForm* GetEditWindow(int index) override { return shell_ && index == 0 ? shell_->window_.get() : nullptr; }

 private:
  THostShell* shell_;
  std::vector<std::pair<String, int>> names_;
};

// ---- the shell ---------------------------------------------------------------------------------------

THostShell::THostShell(std::shared_ptr<THost> host) : host_(std::move(host)) {
  window_.reset(CreateForm<TEditWindow>(nullptr, host_));
  own_.insert(window_.get());
  // The window's components are registered now, while nothing but the shell's own work is in it.
  // Whatever is missing from own_ later counts as foreign in the sweep.
  for (int i = 0; i < window_->ComponentCount(); ++i) own_.insert(window_->Components(i));
  window_->Show();

  actions_ = std::make_unique<TActionList>(nullptr);
  actions_->SetName(u"IDEActionList");
  AddAction(u"SearchFindCommand", u"&Find...");
  AddAction(u"SearchFileFindCommand", u"Find in &Files...");
  AddAction(u"actnQoFindLocalRefs", u"Find &Local References");
  AddAction(u"actnQoFindRefs", u"Find &References");
  TCustomAction* toggle = AddAction(u"ViewToggleFormCommand", u"Toggle Form/&Unit");
  toggle->OnExecute = [this](TObject*) { window_->TogglePage(); };
  // Taken after the toggle action got its real handler, so that DropLibrary puts back TogglePage
  // for it and not the empty handler from AddAction.
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    ownHandlers_.emplace_back(actions_->Actions(i), actions_->Actions(i)->OnExecute);
  }

  images_ = std::make_unique<TImageList>(nullptr);
  images_->SetName(u"ImageList1");
  images_->SetSize(16, 16);

  menu_ = std::make_unique<TMainMenu>(nullptr);
  menu_->SetName(u"MainMenu1");
  menu_->SetImages(images_.get());
  own_.insert(&menu_->Items());
  TMenuItem& root = menu_->Items();
  TMenuItem* file = AddItem(root, u"FileMenu", u"&File");
  AddItem(*file, u"FileSaveItem", u"&Save");
  AddItem(*file, u"FileCloseItem", u"&Close");
  TMenuItem* search = AddItem(root, u"SearchMenu", u"&Search");
  AddItem(*search, u"SearchFindItem", nullptr, FindAction(u"SearchFindCommand"));
  AddItem(*search, u"SearchFileFindItem", nullptr, FindAction(u"SearchFileFindCommand"));
  TMenuItem* views = AddItem(root, u"ViewsMenu", u"&View");
  AddItem(*views, u"ViewToggleFormItem", nullptr, toggle);
  AddItem(*views, u"ViewSeparator1", u"-");
  TMenuItem* desktops = AddItem(*views, u"ViewDesktopsMenu", u"Desktops");
  desktops->SetSubmenu(true);
  AddItem(*desktops, u"DesktopSaveItem", u"Save Desktop...");
  AddItem(*desktops, u"DesktopDeleteItem", u"Delete...");
  TMenuItem* tools = AddItem(root, u"ToolsMenu", u"&Tools");
  AddItem(*tools, u"ToolsOptionsItem", u"&Options...");

  TPopupMenu& local = *window_->EditorLocalMenu();
  own_.insert(&local.Items());
  AddItem(local.Items(), u"ecFindReferences", nullptr, FindAction(u"actnQoFindRefs"));
  AddItem(local.Items(), u"ecFindLocalReferences", nullptr, FindAction(u"actnQoFindLocalRefs"));
  AddItem(local.Items(), u"ecSeparator1", u"-");
  AddItem(local.Items(), u"ecToggleForm", nullptr, toggle);

  native_ = std::make_shared<TNative>(this);
  host_->SetNativeServices(native_);
  // The query holds the bare window pointer, so the destructor must take it from the host before
  // the window is freed.
  TEditWindow* window = window_.get();
  host_->SetEditorFocusQuery([window] {
    TScreen* screen = Screen();
    return screen && screen->ActiveControl() == window->Editor();
  });
  sweepId_ = host_->AddLibrarySweep([this](const THost::TFromLibrary& fromLibrary, const THost::TInLibrary& inLibrary) {
    return DropLibrary(fromLibrary, inLibrary);
  });
}

THostShell::~THostShell() {
  // The host's hooks go first, as the sweep and the focus query use members freed below.
  host_->RemoveLibrarySweep(sweepId_);
  host_->SetEditorFocusQuery(nullptr);
  // Another object may have been registered since; it is left in place.
  if (host_->NativeServices() == native_) host_->SetNativeServices(nullptr);
  native_->Forget();
  // The menu goes before the actions and images it refers to.
  menu_.reset();
  actions_.reset();
  images_.reset();
  window_.reset();
}

TCustomAction* THostShell::AddAction(const char16_t* name, const char16_t* caption) {
  auto* action = new TIdeAction(actions_.get(), runs_);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetActionList(actions_.get());
  // Does nothing by itself: the run is recorded in TIdeAction::Execute. It gives DropLibrary a
  // valid handler to restore when a library has replaced it.
  action->OnExecute = [](TObject*) {};
  own_.insert(action);
  return action;
}

// A null caption is for items that show their action's caption. An item with an action gets no
// click handler here, so its run lands in runs_ through the action and not in menuRuns_; a
// separator gets neither.
TMenuItem* THostShell::AddItem(TMenuItem& parent, const char16_t* name, const char16_t* caption, TBasicAction* action) {
  auto* item = new TMenuItem(nullptr);
  item->SetName(name);
  if (caption) item->SetCaption(caption);
  parent.Add(item);
  if (action) {
    item->SetAction(action);
  } else if (!item->IsLine()) {
    item->OnClick = [this, item](TObject*) {
      String path;
      // Climbs from the item and stops at the root, which has no parent and so adds no name. For
      // FileSaveItem the path is first "Save", then "File/Save". It is built at the click, so a
      // caption changed meanwhile shows up in the record.
      for (const TMenuItem* at = item; at && at->Parent(); at = at->Parent()) {
        path = WithoutAmpersands(at->Caption()) + (path.empty() ? String() : u"/" + path);
      }
      menuRuns_.push_back(path);
    };
  }
  own_.insert(item);
  return item;
}

TCustomAction* THostShell::FindAction(StringView name) const {
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    TCustomAction* action = actions_->Actions(i);
    if (SameText(action->Name(), name)) return action;
  }
  return nullptr;
}

bool THostShell::RunAction(StringView name) {
  TCustomAction* action = FindAction(name);
  if (!action || !action->Enabled()) return false;
  // The shell's actions record themselves in Execute; one added by a library is of another class
  // and is recorded here. Either way a run from here enters runs_ once.
  if (!dynamic_cast<TIdeAction*>(action)) runs_.push_back(action->Name());
  return action->Execute();
}

TMenuItem* THostShell::FindMenuItem(StringView path, String& error) {
  std::vector<String> names;
  std::size_t start = 0;
  // The bound includes the end of the path, so a trailing slash yields a last empty name instead
  // of being dropped, and an empty path yields one empty name, which is refused below.
  while (start <= path.size()) {
    const std::size_t slash = path.find(u'/', start);
    const std::size_t end = slash == StringView::npos ? path.size() : slash;
    names.emplace_back(path.substr(start, end - start));
    if (slash == StringView::npos) break;
    start = slash + 1;
  }
  if (names.empty() || names.front().empty()) {
    error = u"no menu path";
    return nullptr;
  }
  TMenuItem* at = &menu_->Items();
  std::size_t first = 0;
  if (SameText(names.front(), u"EditorLocalMenu")) {
    TPopupMenu& local = *window_->EditorLocalMenu();
    // The popup event runs before the search because an add-in may add or change items in it.
    if (local.OnPopup) local.OnPopup(&local);
    at = &local.Items();
    first = 1;
  }
  String walked = first ? names.front() : String();
  for (std::size_t i = first; i < names.size();) {
    // A caption may hold a '/' itself ("Toggle Form/Unit"): the longest run
    // of names that matches an item wins.
    TMenuItem* next = nullptr;
    // For "View/Toggle Form/Unit" the first round tries all three names joined, then "View/Toggle
    // Form", then "View", which matches. The next round starts at "Toggle Form" and at once finds
    // "Toggle Form/Unit", so last is 2 and the walk ends with i at 3.
    std::size_t last = names.size();
    while (!next && last > i) {
      --last;
      String name = names[i];
      for (std::size_t k = i + 1; k <= last; ++k) name += u"/" + names[k];
      for (int k = 0; k < at->Count() && !next; ++k) {
        TMenuItem* item = at->Items(k);
        if (item->IsLine()) continue;
        // Component names work as well as captions, so "FileMenu/FileSaveItem" finds the same item
        // as "File/Save".
        if (SameText(item->Name(), name) || SameText(WithoutAmpersands(item->Caption()), name)) next = item;
      }
    }
    if (!next) {
      error = u"no menu item \"" + names[i] + u"\"" + (walked.empty() ? String() : u" in " + walked);
      return nullptr;
    }
    String name = names[i];
    for (std::size_t k = i + 1; k <= last; ++k) name += u"/" + names[k];
    if (!next->Shown()) {
      error = u"the menu item \"" + name + u"\" is hidden";
      return nullptr;
    }
    walked += (walked.empty() ? String() : String(u"/")) + name;
    i = last + 1;
    // A submenu is opened just when the path goes on below it, giving its popup handler the chance
    // to fill it before the next round looks inside.
    if (i < names.size()) next->DoPopup();
    at = next;
  }
  // The path "EditorLocalMenu" alone walks no step and ends here: a menu's root is not an item
  // that can be clicked.
  if (at == &menu_->Items() || at == &window_->EditorLocalMenu()->Items()) {
    error = u"no menu item in the path";
    return nullptr;
  }
  return at;
}

bool THostShell::RunMenu(StringView path, String& error) {
  TMenuItem* item = FindMenuItem(path, error);
  if (!item) return false;
  if (item->IsSubmenu()) {
    error = u"the menu item \"" + WithoutAmpersands(item->Caption()) + u"\" opens a submenu";
    return false;
  }
  // The action's update handler may change its enabled state, so it runs before the test. A result
  // of true means the item was clicked, not that its handler achieved anything.
  if (item->Action()) item->Action()->Update();
  if (!item->Enabled()) {
    error = u"the menu item \"" + WithoutAmpersands(item->Caption()) + u"\" is disabled";
    return false;
  }
  item->Click();
  return true;
}

// ---- unloading a library --------------------------------------------------------------------------

void THostShell::SweepItems(TMenuItem& parent, const THost::TFromLibrary& fromLibrary,
                            const std::set<TBasicAction*>& dropped, std::vector<String>& found) {
  // Runs backwards because deleting an item shifts those after it, while the indices still to be
  // visited stay right.
  for (int i = parent.Count() - 1; i >= 0; --i) {
    TMenuItem* item = parent.Items(i);
    const bool own = own_.contains(item);
    // An item of an ordinary class without handlers still counts as the library's when it shows an
    // action about to be deleted. That is why dropped must be complete, and its actions still
    // alive, when this runs.
    const bool foreign = fromLibrary(typeid(*item)) || (item->Action() && dropped.contains(item->Action())) ||
                         IsLibraryCode(item->OnClick, fromLibrary) || IsLibraryCode(item->OnPopup, fromLibrary);
    if (foreign && !own) {
      found.push_back(Describe(*item, u"menu"));
      delete item;
      continue;
    }
    if (own) {
      if (IsLibraryCode(item->OnClick, fromLibrary)) {
        item->OnClick = nullptr;
        found.push_back(item->Name() + u".OnClick (menu)");
      }
      if (IsLibraryCode(item->OnPopup, fromLibrary)) {
        item->OnPopup = nullptr;
        found.push_back(item->Name() + u".OnPopup (menu)");
      }
    }
    // Items that stay are searched too, whoever made them, since a library may have hung its own
    // items below them.
    SweepItems(*item, fromLibrary, dropped, found);
  }
}

// Answers one description for each thing the library left behind, or an empty list when it cleaned
// up after itself. It has to run while the library is still loaded, as deleting its objects runs
// its destructors.
std::vector<String> THostShell::DropLibrary(const THost::TFromLibrary& fromLibrary,
                                            const THost::TInLibrary& inLibrary) {
  std::vector<String> found = desktop_.Drop(inLibrary);

  // The actions: foreign ones go, the shell's own get their handlers back.
  std::set<TBasicAction*> dropped;
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    TCustomAction* action = actions_->Actions(i);
    if (!own_.contains(action)) {
      if (fromLibrary(typeid(*action)) || IsLibraryCode(action->OnExecute, fromLibrary) ||
          IsLibraryCode(action->OnUpdate, fromLibrary)) {
        // Noted, not deleted yet: deletion would upset this loop's indices, and the menu sweep
        // must still compare items against these pointers.
        dropped.insert(action);
      }
      continue;
    }
    if (IsLibraryCode(action->OnExecute, fromLibrary)) {
      for (const auto& [ownAction, handler] : ownHandlers_) {
        if (ownAction == action) action->OnExecute = handler;
      }
      found.push_back(action->Name() + u".OnExecute (IDE action list)");
    }
    if (IsLibraryCode(action->OnUpdate, fromLibrary)) {
      action->OnUpdate = nullptr;
      found.push_back(action->Name() + u".OnUpdate (IDE action list)");
    }
  }

  // The menus, before the actions their items may show go.
  SweepItems(menu_->Items(), fromLibrary, dropped, found);
  TPopupMenu& local = *window_->EditorLocalMenu();
  SweepItems(local.Items(), fromLibrary, dropped, found);
  if (IsLibraryCode(local.OnPopup, fromLibrary)) {
    local.OnPopup = nullptr;
    found.push_back(u"EditorLocalMenu.OnPopup (edit window)");
  }
  if (IsLibraryCode(local.OnClose, fromLibrary)) {
    local.OnClose = nullptr;
    found.push_back(u"EditorLocalMenu.OnClose (edit window)");
  }
  for (TBasicAction* action : dropped) {
    found.push_back(Describe(*action, u"IDE action list"));
    delete action;
  }

  // The edit window: foreign components and controls go (one at a time, as
  // freeing one may free others), the shell's own lose the library's
  // handlers.
  for (;;) {
    TComponent* victim = nullptr;
    // Components are searched apart from the controls because non-visual ones, such as a timer, do
    // not appear in the control tree.
    for (int i = 0; i < window_->ComponentCount() && !victim; ++i) {
      TComponent* component = window_->Components(i);
      if (!own_.contains(component) && fromLibrary(typeid(*component))) victim = component;
    }
    std::vector<TControl*> controls;
    CollectControls(*window_, controls);
    for (TControl* control : controls) {
      // Once a victim is known the other controls wait for the next round, which starts from fresh
      // lists.
      if (victim) break;
      if (own_.contains(control)) {
        // A shell control is reported once, since its handlers are gone by the next round.
        if (ClearControlEvents(*control, fromLibrary)) found.push_back(control->Name() + u" events (edit window)");
      } else if (fromLibrary(typeid(*control))) {
        victim = control;
      } else {
        // A control of the layer's classes that the library made: it goes
        // when any of its handlers is the library's.
        if (ClearControlEvents(*control, fromLibrary)) victim = control;
      }
    }
    // A full pass without a victim ends the loop; every other round deletes one object.
    if (!victim) break;
    // Described before the delete, as the class and component names come from the object itself.
    found.push_back(Describe(*victim, u"edit window"));
    delete victim;
  }
  return found;
}

}  // namespace qor::host

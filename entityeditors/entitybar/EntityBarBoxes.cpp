// The two control items of the entity bar: the name box and the type box.
#include <algorithm>

#include "codemodel/base/DataTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/views/EditorInterfaces.h"
#include "entityeditors/edits/TypeNames.h"
#include "entityeditors/entitybar/EntityBarAttributes.h"
#include "foundation/controls/StdCtrlsEx.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/forms/Panels.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TCodeItems kDelegateKinds{ckDelegate, ckFunctionPointer, ckMethodReference};

// The emptiness test matters because an empty kind set minus anything is also empty, so without it
// no selection would count as a match. The type box relies on this before it reads the first
// entity.
bool Within(TCodeItems kindSet, TCodeItems set) { return !kindSet.Empty() && (kindSet - set).Empty(); }

// The panel, and the item that carries it, are created with the host as owner. With no toolbar the
// panel gets no parent and the item is not added, but the panel is still returned so that the
// caller can put its control in it.
TSizingPanel* PlacePanel(TEntityInsightHost& host, StringView itemName, TAction& action, int width) {
  auto* panel = new TSizingPanel(&host);
  panel->SetWidth(width);
  panel->SetHint(u"@Resize|Drag handle to resize");
  auto* item = new TControlItem(&host);
  item->SetName(String(itemName));
  item->SetAction(&action);
  item->SetControl(panel);
  if (TToolbar* toolbar = host.Toolbar()) {
    panel->SetParent(toolbar);
    toolbar->Items().Add(item);
  }
  return panel;
}

// Keeps 5 units free at the right edge of the panel: a client width of 301 gives a control width
// of 296. The left and right anchors then stretch the control with the panel, whose height follows
// the control.
void LayOutInPanel(TSizingPanel& panel, TControl& control) {
  control.SetBounds(0, 0, panel.ClientWidth() - 5, control.Height());
  control.SetAnchors(akLeft | akTop | akRight);
  panel.SetHeight(control.Height());
}

// Yields an empty string for an entity that is neither a member nor a delegate; the type box turns
// an empty result into void for display.
String TypeNameOf(const TCodeItem& entity) {
  if (const auto* member = dynamic_cast<const TMemberItem*>(&entity)) return member->GetDataName();
  if (const auto* delegate = dynamic_cast<const TDelegateItem*>(&entity)) return delegate->GetDataName();
  return String();
}

}  // namespace

// ---- the name box ---------------------------------------------------------------------

TNameAttribute::TNameAttribute(TEntityInsightHost& host) : TEntityBarAttribute(host, u"NameBtn") {
  Action().SetCaption(u"Name");
  Action().SetEnabled(true);
  panel_ = PlacePanel(host, ItemName(), Action(), 301);
  combo_ = new TQoComboBoxEx(&host);
  combo_->SetName(u"NameCombo");
  combo_->SetParent(panel_);
  combo_->SetStyle(TComboBoxStyle::csDropDown);
  combo_->SetDropDownCount(32);
  // The list holds places to jump to, not proposals for a new name, so typing must neither
  // complete to an entry nor open the list.
  combo_->SetAutoComplete(false);
  combo_->SetAutoDropDown(false);
  combo_->SetHint(u"@Rename|Rename selected entities.\\NPress Enter to commit changes.");
  combo_->OnEnter = [this](TObject*) { Enter(); };
  combo_->OnExit = [this](TObject*) { Exit(); };
  combo_->OnDropDown = [this](TObject*) { DropDown(); };
  combo_->OnCloseUp = [this](TObject*) { CloseUp(); };
  combo_->OnSelect = [this](TObject*) { Select(); };
  combo_->OnKeyDown = [this](TObject*, TWord& key, TShiftState) { KeyDown(key); };
  combo_->OnKeyPress = [this](TObject*, char32_t& key) { KeyPress(key); };
  ShowPlaceholder();
}

void TNameAttribute::ShowPlaceholder() {
  combo_->SetTextSilently(kNamePlaceholder);
  combo_->SetFontColor(clGrayText);
}

void TNameAttribute::Layout() { LayOutInPanel(*panel_, *combo_); }

void TNameAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind&) {
  // Requiring exactly one entity also makes the front() calls below valid.
  editable_ = entities.size() == 1 && Within(kindSet, kDelegateKinds | TCodeItems{ckUnhandledType, ckProcedure} |
                                                          TCodeItems::Range(ckClass, ckEvent));
  // In C# a child of a property, a constructor or a destructor has no name of its own to change,
  // so the box turns read-only for them.
  if (editable_ && LanguageKind() == TSourceLanguageKind::lanCSharp) {
    const TCodeItem& entity = *entities.front();
    const auto* method = dynamic_cast<const TProcItem*>(&entity);
    if ((entity.Parent() && entity.Parent()->Kind() == ckProperty) ||
        (method && (method->MethodKind() == mkConstructor || method->MethodKind() == mkDestructor)))
      editable_ = false;
  }
  if (!editable_) {
    shownName_.clear();
    displayText_.clear();
    ShowPlaceholder();
    return;
  }
  shownName_ = String(entities.front()->Name());
  displayText_ = entities.front()->GetQualifiedName();
  // A focused box holds the plain name because Commit passes its text on as the new name; the
  // qualified name is for display only.
  combo_->SetTextSilently(combo_->Focused() ? shownName_ : displayText_);
  combo_->SetFontColor(clWindowText);
}

void TNameAttribute::UpdateStates() { combo_->SetFontColor(clGrayText); }

void TNameAttribute::Clear() {
  combo_->Items().Clear();
  combo_->SetDroppedDown(false);
  editable_ = false;
  shownName_.clear();
  displayText_.clear();
  ShowPlaceholder();
}

void TNameAttribute::Enter() {
  if (editable_) {
    combo_->SetTextSilently(shownName_);
    if (Host()) Host()->ActivateProvider();
  } else {
    ShowPlaceholder();
  }
}

// Leaving the box drops text that was typed but not committed and brings back the qualified name.
void TNameAttribute::Exit() {
  if (editable_)
    combo_->SetTextSilently(displayText_);
  else
    ShowPlaceholder();
}

void TNameAttribute::DropDown() {
  TEntityList items;
  if (Host()) Host()->GetProvider()->GetNavigationItems(items);
  // Routines are swapped for their implementations first, so that the filter and the sort below
  // work on the implementation's position. A declaration and its implementation can then become
  // the same pointer twice.
  for (TCodeItem*& item : items)
    if (item->IsRoutine() && item->GetImplementationLink()) item = item->GetImplementationLink();
  items.erase(std::remove_if(items.begin(), items.end(), [](TCodeItem* item) { return item->LineNr() < 0; }),
              items.end());
  std::stable_sort(items.begin(), items.end(), [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr();
    return a->ItemStartPos() < b->ItemStartPos();
  });
  // std::unique drops only adjacent repeats, so it has to follow the sort.
  items.erase(std::unique(items.begin(), items.end()), items.end());
  TStringList& list = combo_->Items();
  list.BeginUpdate();
  list.Clear();
  // The object slot carries the start line as a plain integer, not a pointer. Select casts it
  // back; nothing may dereference or free it.
  for (TCodeItem* item : items)
    list.AddObject(String(item->Name()), reinterpret_cast<TObject*>(static_cast<intptr_t>(item->GetStartLine())));
  list.EndUpdate();
  FitComboDropDownWidth(*combo_, 0);
  // Blanks the placeholder while the list of a read-only box is open; CloseUp puts it back.
  if (!editable_) {
    combo_->SetTextSilently(String());
    combo_->SetFontColor(clWindowText);
  }
}

void TNameAttribute::CloseUp() {
  if (!editable_ && shownName_.empty()) ShowPlaceholder();
}

void TNameAttribute::Select() {
  const int index = combo_->ItemIndex();
  if (index < 0 || !Host()) return;
  const int line = static_cast<int>(reinterpret_cast<intptr_t>(combo_->Items().Objects(index)));
  TEditorInterface* editor = Host()->GetProvider()->GetEditorInterface();
  if (!editor) throw EQoToolsException(kEntityModuleNotOpen);
  editor->GotoPosAndTop(std::max(line - 2, 0), line, 0);
}

// An editable box with a closed list gets every key. Otherwise only Enter, Escape and the
// navigation keys pass, and setting the key to 0 swallows the rest, so the list can be browsed but
// the text not altered.
void TNameAttribute::KeyDown(TWord& key) {
  if (!combo_->DroppedDown() && editable_) return;
  switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: return;
    default: key = 0;
  }
}

// With the list open, Enter and Escape only close it, so picking an entry never renames. With it
// closed, Enter commits and Escape restores the plain name or the placeholder.
void TNameAttribute::KeyPress(char32_t& key) {
  if (key == U'\r') {
    key = 0;
    if (combo_->DroppedDown())
      combo_->SetDroppedDown(false);
    else
      Commit();
    return;
  }
  if (key == U'\x1b') {
    key = 0;
    if (combo_->DroppedDown())
      combo_->SetDroppedDown(false);
    else if (editable_)
      combo_->SetTextSilently(shownName_);
    else
      ShowPlaceholder();
    return;
  }
  if (combo_->DroppedDown() || !editable_) key = 0;
}

void TNameAttribute::Commit() {
  if (!editable_) return;
  const TEntityList entities = EntitiesToModify();
  if (entities.empty()) return;
  // The entities to modify are fetched anew and can differ from the one shown, hence the second
  // count check: one name cannot go to several entities.
  if (entities.size() > 1) throw EQoToolsException(kCannotRenameMultiple);
  EntityEditor().RenameEntity(entities.front(), combo_->Text());
}

// ---- the type box ---------------------------------------------------------------------

TTypeNameAttribute::TTypeNameAttribute(TEntityInsightHost& host) : TEntityBarAttribute(host, u"TypeNameBtn") {
  Action().SetCaption(u"Type name");
  Action().SetImageIndex(0);
  panel_ = PlacePanel(host, ItemName(), Action(), 121);
  edit_ = new TTypeNameEdit(&host);
  edit_->SetName(u"TypeNameEdit");
  edit_->SetParent(panel_);
  edit_->SetHint(u"@(Return) Type|Change (return) type for selected entities.\\NPress Enter to commit changes.");
  edit_->SetShowSecondButton(true);
  edit_->SecondButton()->SetHint(u"@void|Set type name void");
  // The second button writes the language's void type and commits.
  edit_->OnSuggestType = [this](String& name) { name = DataTypeName(LanguageKind(), TDataType::dtVoid); };
  edit_->OnButtonClick = [this](TObject*) { Commit(); };
  edit_->OnSelect = [this](TObject*) { Commit(); };
  edit_->OnEnter = [this](TObject*) {
    if (Host()) Host()->ActivateProvider();
  };
  edit_->OnKeyPress = [this](TObject*, char32_t& key) {
    if (key == U'\r') {
      key = 0;
      Commit();
    } else if (key == U'\x1b') {
      key = 0;
      // Escape returns to the type last shown by UpdateAttribute, discarding the typed text.
      edit_->SetText(shownType_);
    }
  };
  SetControlEnabled(*edit_, false);
}

void TTypeNameAttribute::Layout() { LayOutInPanel(*panel_, *edit_); }

void TTypeNameAttribute::LanguageChanged() { edit_->SetLanguage(LanguageKind()); }

// Unlike the name box, this one accepts several entities; it shows the type of the first and
// records whether the others agree.
void TTypeNameAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind&) {
  const bool enabled =
      Within(kindSet, kDelegateKinds | TCodeItems{ckProcedure, ckField, ckMethod, ckProperty, ckEvent});
  SetControlEnabled(*edit_, enabled);
  Action().SetEnabled(enabled);
  if (enabled) {
    shownType_ = TypeNameOf(*entities.front());
    SetUniform(std::all_of(entities.begin(), entities.end(),
                           [&](const TCodeItem* e) { return TypeNameOf(*e) == shownType_; }));
    edit_->SetFontColor(clWindowText);
    if (!Uniform()) edit_->SetColor(clSkyBlue);
    // Void is filled in only after the comparison, which works on the raw names. Two entities with
    // empty types are uniform and show void; replacing the name earlier would make them differ
    // from it.
    if (shownType_.empty()) shownType_ = u"void";
  } else {
    shownType_ = kTypePlaceholder;
    // Resets the flag so that a mixed state from an earlier selection does not linger on a
    // disabled box.
    SetUniform(true);
  }
  edit_->SetText(shownType_);
  edit_->InvalidateTypeNames();
}

void TTypeNameAttribute::UpdateStates() { edit_->SetFontColor(clGrayText); }

void TTypeNameAttribute::Clear() {
  edit_->SetText(String());
  edit_->CloseUp();
  SetControlEnabled(*edit_, false);
  Action().SetEnabled(false);
}

// The text enters the history before the change is attempted, and the change covers all entities
// to modify at once.
void TTypeNameAttribute::Commit() {
  edit_->AddToHistory();
  EntityEditor().ChangeType(EntitiesToModify(), edit_->Text());
}

}  // namespace qor

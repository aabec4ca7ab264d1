/*
 * Edits a parameter list as rows of declaration text next to a set of fields for the focused row.
 * The row captions are the only store of the list: names, full text, clipboard copy and validation
 * all come from parsing them again. A selection change flows from the row into the fields; a field
 * change flows through the working parameter back into the caption and on to Announce, which
 * informs the attached combo and the listener. Both directions touch the same controls, so lock_
 * is a nesting counter, raised during changes made by code, that silences the change handlers.
 * Each row also carries the index of the parameter it was loaded from, or -1, and renames are
 * derived from that index.
 */
#include "entityeditors/edits/ParamWizardFrame.h"

#include <algorithm>
#include <initializer_list>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- the rules -----------------------------------------------------------------------------

namespace {

TSourceLanguage& LanguageOf(TSourceLanguageKind language) { return *GetSourceLanguage(language); }

bool SameParamName(TSourceLanguageKind language, StringView a, StringView b) {
  return LanguageOf(language).SameName(a, b);
}

// The first parameter of a row's text; nullptr when it holds none or does
// not parse.
std::unique_ptr<TParamList> ParseRow(const String& text, TSourceLanguageKind language) {
  try {
    // Callers test the result both for nullptr and for an empty list before they take the first
    // parameter.
    return ParseParamList(text, language);
  } catch (const Exception&) {
    return nullptr;
  }
}

}  // namespace

bool IsValidParamName(const String& name, TSourceLanguageKind language) {
  // The name is judged as a variable identifier of the language; an empty one is refused before
  // the validator is asked.
  return !name.empty() && LanguageOf(language).GetIdentifierValidator()->IsValidName(ckVar, name);
}

// Throws at the first broken rule, so the order of the checks decides which message the user sees.
// An empty list passes: no loop runs and First() is not reached.
void ValidateParamList(const TParamList& list) {
  const int count = list.Count();
  for (int i = count - 1; i >= 1; --i) {
    const String& name = list.GetParam(i)->Name();
    // Find gives the first position of a name, so a smaller index than i means an earlier
    // parameter has it. For (a, b, a) the walk starts at i = 2, Find gives 0, and the duplicate is
    // reported.
    if (list.Find(name) < i) throw EQoToolsException(Format(kDuplicateParamName, {name}));
  }
  const bool csharp = list.Language() == TSourceLanguageKind::lanCSharp;
  // Walking from the end, this stays true while every parameter seen so far has a default. For (a,
  // b = 1, c), c clears it and b then throws, since a parameter without a default follows it.
  bool allDefaults = true;
  for (int i = count - 1; i >= 0; --i) {
    const TParam& p = *list.GetParam(i);
    // Tested before the position rule below, so a C# out or ref parameter with a default gets the
    // message about its modifier.
    if (csharp && p.HasDefault() && (p.Modifier() == pmOut || p.Modifier() == pmRef)) {
      throw EQoToolsException(Format(kOptionalParamModifier, {ParamModifierToStr(p.Modifier())}));
    }
    if (!p.HasDefault()) {
      allDefaults = false;
    } else if (!allDefaults) {
      throw EQoToolsException(kOptionalParamsLast);
    }
  }
  // The last position is left out because params is allowed there; with an empty list the bound is
  // -1 and nothing runs.
  for (int i = 0; i < count - 1; ++i) {
    if (list.GetParam(i)->Modifier() == pmParams) throw EQoToolsException(kParamsMustBeLast);
  }
  for (int i = 1; i < count; ++i) {
    if (list.GetParam(i)->Modifier() == pmThis) throw EQoToolsException(kThisOnlyFirst);
  }
  // A leading this marks an extension method, and only then is out refused on the parameters.
  if (count > 0 && list.First()->Modifier() == pmThis) {
    for (int i = 0; i < count; ++i) {
      if (list.GetParam(i)->Modifier() == pmOut) throw EQoToolsException(kNoOutInExtensionMethods);
    }
  }
}

void CollectParamRenames(const String& initialText, const std::vector<TParamRow>& rows, TSourceLanguageKind language,
                         TParamRenamePairs* renames) {
  // Without an initial text there are no old names to compare with; renames is then left as the
  // caller passed it.
  if (initialText.empty()) return;
  const auto initial = ParseParamList(initialText, language);
  try {
    for (const TParamRow& row : rows) {
      // Rows added since loading carry -1 and have no old name, so they yield no rename.
      if (row.data < 0 || row.data >= initial->Count()) continue;
      const auto current = ParseRow(row.text, language);
      if (!current || current->Empty()) continue;
      const String& oldName = initial->GetParam(row.data)->Name();
      const String& newName = current->First()->Name();
      if (oldName == newName) continue;
      // The new name is tested against the initial list, not the current rows. With initial a and
      // b, swapping the two is refused, and so is a to b together with b to c, because b was
      // already in use. A change of case alone in a case-insensitive language is the same name and
      // passes.
      if (!SameParamName(language, oldName, newName) && initial->Contains(newName)) throw Exception(kCyclicRenames);
      // With a null renames the loop serves purely as a check for cyclic renames.
      if (renames && !newName.empty()) renames->emplace_back(oldName, newName);
    }
  } catch (...) {
    // Pairs gathered before the failing row are dropped, so the caller does not get half a set of
    // renames.
    if (renames) renames->clear();
    throw;
  }
}

// Returns the name itself when it is free, else the name with the lowest free number from 1 up.
String UniqueParamName(const String& name, const std::vector<String>& names, TSourceLanguageKind language) {
  auto taken = [&](const String& candidate) {
    return std::any_of(names.begin(), names.end(),
                       [&](const String& n) { return SameParamName(language, n, candidate); });
  };
  String candidate = name;
  // The number is added to the original name, not to the last candidate: with Value and Value1
  // taken, the result is Value2.
  for (int n = 1; taken(candidate); ++n) candidate = name + IntToStr(n);
  return candidate;
}

// Tries three sources in turn: the type last used with this name, the type implied by a Hungarian
// prefix, and finally a class name built from the parameter's name.
String SuggestParamType(const String& name, TSourceLanguageKind language) {
  for (const String& entry : VarLookupHistory(language)) {
    // History entries have the form name=type and are split at the first equals sign; entries
    // without one are skipped.
    const size_t eq = entry.find(u'=');
    if (eq != String::npos && SameParamName(language, StringView(entry).substr(0, eq), name)) {
      return entry.substr(eq + 1);
    }
  }
  String typeName;
  if (HungarianTypeOf(language, name, typeName) && !typeName.empty()) return typeName;
  const TPreferences& prefs = LanguagePreferences(DefaultLanguageKind(language));
  String base = name;
  // Only under the camel case preference is the first letter raised: with the class prefix T,
  // orderList becomes TOrderList.
  if (prefs.StateFieldCase() == sfcCamelCase && !base.empty()) base = AnsiUpperCase(base.substr(0, 1)) + base.substr(1);
  return prefs.ClassPrefix() + base;
}

// ---- the frame ----------------------------------------------------------------------------

TQoParamWizardFrame::TQoParamWizardFrame(TComponent* owner) : TFrame(owner) {
  SetName(u"ParamWizardFrame");
  SetBounds(0, 0, 420, 150);
  // The working parameter must exist before ClearFields runs, because EnableFields asks it whether
  // the language supports defaults.
  work_ = CreateParam(language_);
  BuildControls();
  // BuildControls leaves the modifier combo empty, which makes this call go through even if
  // language_ already holds Pascal.
  SetLanguage(TSourceLanguageKind::lanPascal);
  ClearFields();
  UpdateToggle();
}

TQoParamWizardFrame::~TQoParamWizardFrame() = default;

// The new action is owned by the action list, and its callback is kept in OnExecute for as long as
// the action lives.
TAction* TQoParamWizardFrame::MakeAction(StringView name, StringView caption, TShortCut shortCut,
                                         std::function<void()> execute) {
  auto* action = new TAction(actions_);
  action->SetName(String(name));
  action->SetCaption(String(caption));
  action->SetShortCut(shortCut);
  action->SetActionList(actions_);
  action->OnExecute = [execute = std::move(execute)](TObject*) { execute(); };
  // Every action refreshes the states of the whole set, so no action needs update code of its own.
  action->OnUpdate = [this](TObject*) { UpdateActionStates(); };
  return action;
}

// The actions are created before the toolbar, popup menu and toggle button that refer to them.
// Handlers of earlier controls may name later members, since they run only on user input or on
// changes made after construction.
void TQoParamWizardFrame::BuildControls() {
  listView_ = PlaceControl<TListView>(this, u"ParamList", 0, 0, 200, 120);
  listView_->SetViewStyle(TViewStyle::vsReport);
  listView_->SetShowColumnHeaders(false);
  listView_->SetMultiSelect(true);
  listView_->SetReadOnly(true);
  listView_->SetRowSelect(true);
  listView_->SetTabStop(true);
  TListColumn column;
  column.AutoSize = true;
  listView_->Columns().push_back(column);
  listView_->OnChange = [this](TObject*) {
    if (lock_ == 0) FocusedRowChanged();
  };
  // Plain Insert and Delete work only inside the list; the actions themselves are bound to the
  // Ctrl variants. Setting key to 0 marks the key as handled.
  listView_->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) {
    if (shift != 0) return;
    if (key == VK_INSERT) {
      addAction_->Execute();
      key = 0;
    } else if (key == VK_DELETE) {
      deleteAction_->Execute();
      key = 0;
    }
  };
  listView_->OnDragOver = [this](TObject* sender, TObject* source, int x, int y, bool& accept) {
    const int target = listView_->GetItemAt(x, y);
    // Only a drag that started in this list is taken, and only over a row other than the one being
    // moved.
    accept = source == sender && target >= 0 && target != listView_->ItemFocused();
  };
  listView_->OnDragDrop = [this](TObject*, TObject*, int x, int y) {
    const int from = listView_->ItemFocused();
    const int to = listView_->GetItemAt(x, y);
    if (from < 0 || to < 0 || from == to) return;
    {
      // The inner block ends the lock before SelectRow, which reloads the fields only when lock_
      // is 0.
      ++lock_;
      const auto unlock = ScopeExit([this] { --lock_; });
      listView_->MoveItem(from, to);
    }
    SelectRow(to);
    Announce();
  };

  modifierCombo_ = PlaceControl<TComboBox>(this, u"ModifierCombo", 208, 0, 80, 21);
  modifierCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  modifierCombo_->SetTabStop(true);
  // Modifier, type and default changes go to all selected rows, while a name change goes to the
  // focused row only, as names must differ.
  modifierCombo_->OnChange = [this](TObject*) {
    if (lock_ == 0) ApplyFields(true);
  };
  nameEdit_ = PlaceControl<TParamDropDownEdit>(this, u"NameEdit", 292, 0, 128, 21);
  nameEdit_->SetTabStop(true);
  // There is no lock test here because NameChanged makes it itself.
  nameEdit_->OnChange = [this](TObject*) { NameChanged(); };
  nameEdit_->OnAcceptParam = [this](const String& entry) { AcceptHistoryEntry(entry); };
  typeEdit_ = PlaceControl<TTypeNameEdit>(this, u"TypeEdit", 208, 28, 212, 21);
  typeEdit_->SetTabStop(true);
  typeEdit_->OnChange = [this](TObject*) {
    if (lock_ == 0) ApplyFields(true);
  };
  typeEdit_->OnSuggestType = [this](String& name) { name = SuggestParamType(Trim(nameEdit_->Text()), language_); };
  defaultEdit_ = PlaceControl<TEdit>(this, u"DefaultEdit", 208, 56, 212, 21);
  defaultEdit_->SetTabStop(true);
  defaultEdit_->OnChange = [this](TObject*) {
    if (lock_ == 0) ApplyFields(true);
  };
  renameBox_ = PlaceControl<TCheckBox>(this, u"RenameBox", 208, 84, 212, 17);
  renameBox_->SetCaption(kRenameBoxCaption);
  renameBox_->SetChecked(true);

  actions_ = new TActionList(this);
  actions_->SetName(u"ParamActions");
  addAction_ = MakeAction(u"AddAction", u"Add", ShortCut(VK_INSERT, ssCtrl), [this] { AddNew(); });
  insertAction_ = MakeAction(u"InsertAction", u"Insert", scNone, [this] { InsertNew(); });
  renameAction_ = MakeAction(u"RenameAction", u"Rename", ShortCut(VK_F2, 0), [this] {
    if (nameEdit_->CanFocus()) nameEdit_->SetFocus();
  });
  duplicateAction_ =
      MakeAction(u"DuplicateAction", u"Duplicate", ShortCut(u'D', ssCtrl), [this] { DuplicateFocused(); });
  deleteAction_ = MakeAction(u"DeleteAction", u"Delete", ShortCut(VK_DELETE, ssCtrl), [this] { DeleteSelected(); });
  upAction_ = MakeAction(u"MoveUpAction", u"Up", ShortCut(VK_UP, ssCtrl), [this] { MoveFocused(-1); });
  upAction_->SetHint(u"Move Up");
  downAction_ = MakeAction(u"MoveDownAction", u"Down", ShortCut(VK_DOWN, ssCtrl), [this] { MoveFocused(1); });
  downAction_->SetHint(u"Move Down");
  focusListAction_ = MakeAction(u"FocusListAction", u"Focus List", ShortCut(u'L', ssCtrl), [this] {
    if (listView_->CanFocus()) listView_->SetFocus();
  });
  toggleAction_ =
      MakeAction(u"ToggleWizardAction", u"", ShortCut(u'P', ssCtrl), [this] { SetWizardVisible(!wizardVisible_); });
  suggestAction_ = MakeAction(u"SuggestAction", u"", ShortCut(u'H', ssCtrl | ssAlt), [this] { SuggestType(); });
  suggestAction_->SetHint(kSuggestParamTypeHint);
  cutAction_ = MakeAction(u"CutAction", u"Cut", ShortCut(u'X', ssCtrl), [this] { CutSelected(); });
  copyAction_ = MakeAction(u"CopyAction", u"Copy", ShortCut(u'C', ssCtrl), [this] { CopySelected(); });
  pasteAction_ = MakeAction(u"PasteAction", u"Paste", ShortCut(u'V', ssCtrl), [this] { PasteParams(); });

  toolbarDock_ = PlaceControl<TToolbarDock>(this, u"ParamToolbarDock", 0, 0, 0, 0);
  toolbarDock_->SetPosition(TDockPosition::dpBottom);
  toolbar_ = new TToolbar(this);
  toolbar_->SetName(u"ParamToolbar");
  toolbar_->SetDockMode(TToolbarDockMode::dmCannotFloatOrChangeDocks);
  toolbar_->SetCurrentDock(toolbarDock_);
  for (TAction* action : {addAction_, duplicateAction_, deleteAction_, upAction_, downAction_}) {
    auto* item = new TMenuItem(toolbar_);
    item->SetName(action->Name() + u"Button");
    item->SetAction(action);
    toolbar_->Items().Add(item);
  }

  popup_ = new TPopupMenu(this);
  popup_->SetName(u"ParamPopup");
  // A nullptr entry stands for a separator. The element type is spelled out because it cannot be
  // deduced from a mix of TAction pointers and nullptr.
  for (TAction* action : std::initializer_list<TAction*>{addAction_, insertAction_, renameAction_, duplicateAction_,
                                                         deleteAction_, nullptr, cutAction_, copyAction_, pasteAction_,
                                                         nullptr, upAction_, downAction_, nullptr, focusListAction_}) {
    TMenuItem* item = action ? new TMenuItem(popup_) : new TSeparatorItem(popup_);
    if (action) item->SetAction(action);
    popup_->Items().Add(item);
  }

  toggleButton_ = PlaceControl<TBitBtn>(this, u"ToggleWizardBtn", 0, 124, 23, 21);
  toggleButton_->SetShowHint(true);
  toggleButton_->SetAction(toggleAction_);
}

TAction* TQoParamWizardFrame::FindActionNamed(StringView name) const {
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    // Names are compared without regard to case, and list members that are not a TAction are
    // passed over.
    if (auto* action = dynamic_cast<TAction*>(actions_->Actions(i)); action && SameText(action->Name(), name)) {
      return action;
    }
  }
  return nullptr;
}

void TQoParamWizardFrame::SetLanguage(TSourceLanguageKind language) {
  // The item count is tested too, so that the first call fills the combo even when the language
  // does not change.
  if (language == language_ && modifierCombo_->Items().Count() > 0) return;
  language_ = language;
  ++lock_;
  const auto unlock = ScopeExit([this] { --lock_; });
  ParamModifierComboFill(*modifierCombo_, language_);
  ParamModifierComboSelect(*modifierCombo_, pmNone);
  nameEdit_->SetLanguage(language_);
  typeEdit_->SetLanguage(language_);
  // The working parameter belongs to one language and has to be replaced with it. Rows are not
  // converted, so set the language before loading a text.
  work_ = CreateParam(language_);
}

// Places the toggle button at the combo's left edge and shrinks the combo to make room: a combo at
// 10 with width 200 and a button 23 wide end as button at 10, combo at 33 with width 177. Each
// call shrinks again, so attach a combo once. A null combo just detaches.
void TQoParamWizardFrame::AttachParamsCombo(TCustomComboBox* combo) {
  paramsCombo_ = TControlRef<TCustomComboBox>(combo);
  if (!combo) return;
  toggleButton_->SetParent(combo->Parent());
  toggleButton_->SetBounds(combo->Left(), combo->Top(), toggleButton_->Width(), combo->Height());
  combo->SetBounds(combo->Left() + toggleButton_->Width(), combo->Top(), combo->Width() - toggleButton_->Width(),
                   combo->Height());
  // The combo is locked while the wizard is open, so the list is edited in one place at a time.
  combo->SetEnabled(Enabled() && !wizardVisible_);
}

// ---- rows ------------------------------------------------------------------------------------

int TQoParamWizardFrame::RowCount() const { return listView_->ItemCount(); }

std::vector<TParamRow> TQoParamWizardFrame::Rows() const {
  std::vector<TParamRow> rows;
  for (int i = 0; i < RowCount(); ++i) {
    const TListItem& item = listView_->Item(i);
    rows.push_back({item.Caption, static_cast<int>(item.Data)});
  }
  return rows;
}

String TQoParamWizardFrame::RowName(int index) const {
  const auto list = ParseRow(listView_->Item(index).Caption, language_);
  // An unreadable row gives an empty name, so RowNames keeps one entry per row.
  return list && !list->Empty() ? list->First()->Name() : String();
}

std::vector<String> TQoParamWizardFrame::RowNames() const {
  std::vector<String> names;
  for (int i = 0; i < RowCount(); ++i) names.push_back(RowName(i));
  return names;
}

// Replaces all rows and makes the text the base for later renames. A text that cannot be read
// leaves an empty list and no initial text.
void TQoParamWizardFrame::LoadParamsText(const String& text) {
  bool failed = false;
  String message;
  {
    ++lock_;
    listView_->BeginUpdate();
    // Runs on the rethrow below as well, so neither the list's update state nor the lock can stay
    // raised.
    const auto unlock = ScopeExit([this] {
      listView_->EndUpdate();
      --lock_;
    });
    listView_->Clear();
    initialText_ = text;
    try {
      const auto list = ParseParamList(text, language_);
      // A list refused here is treated like a parse error, since the rows would later be written
      // back as newly built declarations.
      list->CheckCanReformat();
      // The position is stored as row data and stays with the row through edits and moves, which
      // is how a rename is recognised.
      for (int i = 0; i < list->Count(); ++i) listView_->AddItem(list->GetParam(i)->GetDeclaration(), i);
    } catch (const Exception& e) {
      initialText_.clear();
      listView_->Clear();
      // The rethrow skips all steps below: no message, no collapsing of the wizard and no reset of
      // the fields.
      if (raiseLoadErrors_) throw;
      failed = true;
      message = e.Message();
    }
  }
  // The message waits until the block above has ended the list update and released the lock. With
  // the wizard hidden, the failure is not reported.
  if (failed && wizardVisible_) {
    AskUser(String(kErrorLoadingParams) + u"\r\n" + message + u"\r\n" + kParamWizardCollapsed, TMsgDlgType::mtError,
            TMsgDlgButtons{TMsgDlgBtn::mbOK});
    SetWizardVisible(false);
  }
  if (RowCount() > 0) {
    SelectRow(0);
  } else {
    ClearFields();
  }
}

String TQoParamWizardFrame::GetParamsText() const { return BuildParamList(false)->GetText(); }

// Parses every caption again and joins the results. Unlike ParseRow, a caption that does not parse
// throws here, so GetParamsText, copying and validation pass the error on instead of losing a
// parameter.
std::unique_ptr<TParamList> TQoParamWizardFrame::BuildParamList(bool selectedOnly) const {
  auto list = std::make_unique<TParamList>(language_);
  for (int i = 0; i < RowCount(); ++i) {
    if (selectedOnly && !listView_->IsSelected(i)) continue;
    list->AddList(*ParseParamList(listView_->Item(i).Caption, language_));
  }
  return list;
}

// Makes one row the sole selected and focused one; an index out of range is ignored. Under a lock
// the fields are not reloaded, so callers release theirs first.
void TQoParamWizardFrame::SelectRow(int index) {
  if (index < 0 || index >= RowCount()) return;
  listView_->ClearSelection();
  listView_->SetSelected(index, true);
  listView_->SetItemFocused(index);
  listView_->MakeVisible(index);
  if (lock_ == 0) FocusedRowChanged();
}

void TQoParamWizardFrame::FocusedRowChanged() {
  const int row = listView_->ItemFocused();
  const auto list = row >= 0 && row < RowCount() ? ParseRow(listView_->Item(row).Caption, language_) : nullptr;
  // With no focused row or an unreadable one, the fields are emptied and disabled, so stale values
  // cannot be written to a row.
  if (!list || list->Empty()) {
    ClearFields();
    return;
  }
  ShowParamInFields(*list->First());
  EnableFields(true);
}

void TQoParamWizardFrame::ShowParamInFields(const TParam& p) {
  // Without the lock, setting the name would already apply the fields, writing the previous row's
  // type and default into this row.
  ++lock_;
  const auto unlock = ScopeExit([this] { --lock_; });
  ParamModifierComboSelect(*modifierCombo_, p.Modifier());
  nameEdit_->SetText(p.Name());
  typeEdit_->SetText(p.TypeName());
  defaultEdit_->SetText(p.DefaultValue());
}

void TQoParamWizardFrame::ClearFields() {
  ++lock_;
  const auto unlock = ScopeExit([this] { --lock_; });
  ParamModifierComboSelect(*modifierCombo_, pmNone);
  nameEdit_->SetText(String());
  typeEdit_->SetText(String());
  defaultEdit_->SetText(String());
  EnableFields(false);
}

void TQoParamWizardFrame::EnableFields(bool enabled) {
  // A disabled frame overrides the request, which is why EnabledChanged runs FocusedRowChanged
  // again to restore the right states.
  const bool on = enabled && Enabled();
  nameEdit_->SetEnabled(on);
  modifierCombo_->SetEnabled(on);
  typeEdit_->SetEnabled(on);
  // The default field also depends on the language, as reported by the working parameter.
  defaultEdit_->SetEnabled(on && work_->SupportsDefaults());
  suggestAction_->SetEnabled(typeEdit_->Enabled());
}

void TQoParamWizardFrame::EnabledChanged() {
  TFrame::EnabledChanged();
  listView_->SetEnabled(Enabled());
  FocusedRowChanged();
  if (TCustomComboBox* combo = paramsCombo_.Get()) combo->SetEnabled(Enabled() && !wizardVisible_);
}

// The field values of the focused row (algorithm of the header): the
// working parameter takes them; an invalid default becomes none.
void TQoParamWizardFrame::ApplyFields(bool toSelected) {
  const int focused = listView_->ItemFocused();
  if (focused < 0 || focused >= RowCount()) return;
  // Selection changes below would otherwise reload the fields from the caption and overwrite what
  // the user is typing.
  ++lock_;
  {
    const auto unlock = ScopeExit([this] { --lock_; });
    const TParamModifier modifier = ParamModifierComboValue(*modifierCombo_);
    const String typeName = Trim(typeEdit_->Text());
    // Only the declaration loses an invalid default; the edit keeps its text, so a half-typed
    // value can be finished.
    const String defaultText = work_->IsValidDefaultValue(defaultEdit_->Text()) ? defaultEdit_->Text() : String();
    String name = Trim(nameEdit_->Text());
    // An invalid name falls back to the row's current one, so a type or modifier change still
    // works while the name is incomplete.
    if (!IsValidParamName(name, language_)) name = RowName(focused);
    work_->SetModifier(modifier);
    work_->SetName(name);
    work_->SetTypeName(typeName);
    work_->SetDefaultValue(defaultText);
    listView_->Item(focused).Caption = work_->GetDeclaration();
    // The other selected rows take modifier, type and default but keep their names: with a and b
    // selected, typing string as the type changes both. Rows that do not hold exactly one
    // parameter are skipped.
    if (toSelected && listView_->SelCount() > 1) {
      for (int i : listView_->SelectedIndexes()) {
        if (i == focused) continue;
        const auto list = ParseRow(listView_->Item(i).Caption, language_);
        if (!list || list->Count() != 1) continue;
        TParam& p = *list->First();
        p.SetModifier(modifier);
        p.SetTypeName(typeName);
        p.SetDefaultValue(defaultText);
        listView_->Item(i).Caption = p.GetDeclaration();
      }
    } else {
      // A change meant for one row also reduces the selection to that row.
      listView_->ClearSelection();
      listView_->SetSelected(focused, true);
      listView_->SetItemFocused(focused);
    }
  }
  Announce();
}

void TQoParamWizardFrame::NameChanged() {
  if (lock_ > 0) return;
  String name = Trim(nameEdit_->Text());
  // A typed colon ends the name as in a Pascal declaration: "Count:" becomes "Count", is applied
  // to the row, and then gets a suggested type with the focus moved to the type edit.
  const bool colon = !name.empty() && name.back() == u':';
  if (colon) {
    name = Trim(StringView(name).substr(0, name.size() - 1));
    // Keeps SetText from entering this handler again.
    ++lock_;
    const auto unlock = ScopeExit([this] { --lock_; });
    nameEdit_->SetText(name);
  }
  // While the text is no valid name, the row keeps its last valid one; ValidateParams reports the
  // difference later.
  if (!IsValidParamName(name, language_)) return;
  ApplyFields(false);
  if (colon) SuggestType();
}

void TQoParamWizardFrame::Announce() {
  // A hidden wizard must not overwrite the combo, which is then the place where the list is
  // edited.
  if (!wizardVisible_) return;
  // Set silently, so that the combo does not report the text as an edit by the user.
  if (TCustomComboBox* combo = paramsCombo_.Get()) combo->SetTextSilently(GetParamsText());
  if (OnParamsChanged) OnParamsChanged(this);
}

// ---- commands --------------------------------------------------------------------------------

void TQoParamWizardFrame::InsertRow(int index, const String& name, const String& typeName, const TParam* model) {
  // An empty or invalid name is replaced by the standard new name, which is how AddNew and
  // InsertNew get theirs.
  const String base = IsValidParamName(name, language_) ? name : String(kNewParamName);
  const auto p = CreateParam(language_);
  // A model supplies modifier, type and default, and typeName is then ignored. Without one, an
  // empty typeName means the language's integer type.
  if (model) {
    p->SetModifier(model->Modifier());
    p->SetTypeName(model->TypeName());
    p->SetDefaultValue(model->DefaultValue());
  } else {
    p->SetTypeName(typeName.empty() ? DataTypeName(language_, TDataType::dtInteger) : typeName);
  }
  // Made unique against all rows, so duplicating Value gives Value1.
  p->SetName(UniqueParamName(base, RowNames(), language_));
  {
    ++lock_;
    const auto unlock = ScopeExit([this] { --lock_; });
    // The index is clamped, so RowCount() appends. The data -1 marks a row without an initial
    // parameter, which CollectParamRenames skips.
    listView_->InsertItem(std::clamp(index, 0, RowCount()), p->GetDeclaration(), -1);
  }
}

void TQoParamWizardFrame::AddParam(const String& name, const String& typeName) {
  InsertRow(RowCount(), name, typeName, nullptr);
  SelectRow(RowCount() - 1);
  // Focus comes after SelectRow, because that call fills and enables the name edit, and a disabled
  // edit cannot take the focus.
  if (nameEdit_->CanFocus()) nameEdit_->SetFocus();
  Announce();
}

void TQoParamWizardFrame::AddNew() { AddParam(String(), String()); }

void TQoParamWizardFrame::InsertNew() {
  // Inserts before the focused row, or at the top when none is focused.
  const int at = std::max(listView_->ItemFocused(), 0);
  InsertRow(at, String(), String(), nullptr);
  SelectRow(at);
  if (nameEdit_->CanFocus()) nameEdit_->SetFocus();
  Announce();
}

void TQoParamWizardFrame::DuplicateFocused() {
  const int focused = listView_->ItemFocused();
  if (focused < 0 || focused >= RowCount()) return;
  const auto list = ParseRow(listView_->Item(focused).Caption, language_);
  if (!list || list->Empty()) return;
  // The model points into the parsed list, which stays alive until the method ends.
  InsertRow(focused + 1, list->First()->Name(), String(), list->First());
  SelectRow(focused + 1);
  if (nameEdit_->CanFocus()) nameEdit_->SetFocus();
  Announce();
}

void TQoParamWizardFrame::DeleteSelected() {
  const std::vector<int> selected = listView_->SelectedIndexes();
  if (selected.empty()) return;
  {
    ++lock_;
    const auto unlock = ScopeExit([this] { --lock_; });
    // Deletes from the highest index down so that the remaining indexes stay valid; this relies on
    // SelectedIndexes being in ascending order.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) listView_->DeleteItem(*it);
  }
  if (RowCount() > 0) {
    // Selects the row that moved into the first gap, or the last row: deleting rows 1 and 3 of
    // four leaves two and selects row 1.
    SelectRow(std::min(selected.front(), RowCount() - 1));
  } else {
    listView_->ClearSelection();
    ClearFields();
  }
  Announce();
}

void TQoParamWizardFrame::MoveFocused(int delta) {
  const int from = listView_->ItemFocused();
  const int to = from + delta;
  // Moves past either end are ignored, as is a call with no focused row.
  if (from < 0 || from >= RowCount() || to < 0 || to >= RowCount()) return;
  {
    ++lock_;
    const auto unlock = ScopeExit([this] { --lock_; });
    listView_->MoveItem(from, to);
  }
  SelectRow(to);
  Announce();
}

void TQoParamWizardFrame::SuggestType() {
  const int focused = listView_->ItemFocused();
  // The focused row is preferred when it is selected, then the list's item index, then the focused
  // row even if unselected.
  int keep = focused >= 0 && listView_->IsSelected(focused) ? focused : listView_->ItemIndex();
  if (keep < 0) keep = focused;
  if (keep < 0 || keep >= RowCount()) return;
  if (listView_->SelCount() > 1 || keep != focused) {
    ++lock_;
    const auto unlock = ScopeExit([this] { --lock_; });
    listView_->ClearSelection();
    listView_->SetSelected(keep, true);
    listView_->SetItemFocused(keep);
  }
  const String typeName = SuggestParamType(Trim(nameEdit_->Text()), language_);
  {
    ++lock_;
    const auto unlock = ScopeExit([this] { --lock_; });
    // Type and modifier are set under one lock, so ApplyFields writes them in a single step with
    // one announcement. For Pascal, a suggested string type also selects const.
    typeEdit_->SetText(typeName);
    if (language_ == TSourceLanguageKind::lanPascal && SameParamName(language_, typeName, u"string")) {
      ParamModifierComboSelect(*modifierCombo_, pmConst);
    }
  }
  ApplyFields(false);
  if (typeEdit_->CanFocus()) typeEdit_->SetFocus();
}

void TQoParamWizardFrame::CopySelected() {
  if (listView_->SelCount() == 0) return;
  CopyParamListToClipboard(*BuildParamList(true));
}

void TQoParamWizardFrame::CutSelected() {
  if (listView_->SelCount() == 0) return;
  // Copying comes first, so if it throws the rows are still there.
  CopySelected();
  DeleteSelected();
}

void TQoParamWizardFrame::PasteParams() {
  // The list is created in the frame's language because PasteParamList takes the target language
  // from it.
  TParamList list(language_);
  if (!PasteParamList(list) || list.Empty()) return;
  // Pasted parameters are appended at the end whatever row is focused, and names already in use
  // get a number. The rows are announced once, after the last one.
  for (int i = 0; i < list.Count(); ++i) InsertRow(RowCount(), list.GetParam(i)->Name(), String(), list.GetParam(i));
  SelectRow(RowCount() - 1);
  if (nameEdit_->CanFocus()) nameEdit_->SetFocus();
  Announce();
}

// Overwrites the focused row with the first parameter of the entry. The name is taken as it is,
// not made unique; a duplicate is reported by ValidateParamList.
void TQoParamWizardFrame::AcceptHistoryEntry(const String& entry) {
  const auto list = ParseRow(entry, language_);
  if (!list || list->Empty()) return;
  ShowParamInFields(*list->First());
  ApplyFields(false);
}

void TQoParamWizardFrame::SelectParamForRename(const String& name) {
  for (int i = 0; i < RowCount(); ++i) {
    // The first row with the name wins, and nothing happens when there is none.
    if (SameParamName(language_, RowName(i), name)) {
      SelectRow(i);
      renameAction_->Execute();
      return;
    }
  }
}

// ---- validation, renames, history -------------------------------------------------------------

void TQoParamWizardFrame::ValidateParams() {
  // A name the user typed that is no identifier is not silently dropped.
  const int focused = listView_->ItemFocused();
  if (focused >= 0 && focused < RowCount()) {
    String name = Trim(nameEdit_->Text());
    if (!name.empty() && name.back() == u':') name = Trim(StringView(name).substr(0, name.size() - 1));
    // The row still holds the last valid name, so the edit's text has to be checked separately. A
    // text equal to the row's name is not checked, which also lets empty fields pass.
    if (name != RowName(focused) && !IsValidParamName(name, language_)) RaiseInvalidIdentifier(name);
  }
  ValidateParamList(*BuildParamList(false));
  // Null asks only whether the renames are possible; the pairs are not collected.
  CollectRenames(nullptr);
}

void TQoParamWizardFrame::CollectRenames(TParamRenamePairs* renames) {
  // Cleared before the early return, so a caller gets an empty result when renaming is off.
  if (renames) renames->clear();
  if (!renameAllowed_ || !renameBox_->Checked() || initialText_.empty()) return;
  try {
    CollectParamRenames(initialText_, Rows(), language_, renames);
  } catch (...) {
    // Clearing the box turns renaming off, so the next attempt passes this step unless the user
    // ticks it again.
    renameBox_->SetChecked(false);
    throw;
  }
}

void TQoParamWizardFrame::SetRenameAllowed(bool allowed) {
  renameAllowed_ = allowed;
  UpdateActionStates();
}

void TQoParamWizardFrame::RecordParamHistory() {
  if (!wizardVisible_ || !Enabled() || !Visible()) return;
  try {
    // The whole list is built before anything is recorded, so an unreadable row leaves all three
    // histories unchanged.
    const auto list = BuildParamList(false);
    for (int i = 0; i < list->Count(); ++i) {
      const TParam& p = *list->GetParam(i);
      AddVarLookupHistory(p.Name(), p.TypeName(), language_);
      AddTypeNameHistory(p.TypeName(), language_);
      // Each entry goes to the top, so the last parameter of the list ends up newest.
      AddParamHistory(language_, p.GetDeclaration());
    }
  } catch (const Exception&) {
    // History is a convenience; a list that does not read is not recorded.
  }
}

// ---- the wizard's visibility -------------------------------------------------------------------

void TQoParamWizardFrame::UpdateToggle() {
  toggleAction_->SetChecked(wizardVisible_);
  toggleAction_->SetHint(wizardVisible_ ? kHideParamWizardHint : kShowParamWizardHint);
  toggleAction_->SetImageIndex(wizardVisible_ ? 0 : 1);
  toggleButton_->SetHint(toggleAction_->Hint());
}

void TQoParamWizardFrame::SetWizardVisible(bool visible) {
  // Returning on an unchanged state also keeps the form from growing or shrinking twice.
  if (visible == wizardVisible_) return;
  wizardVisible_ = visible;
  UpdateToggle();
  SetVisible(visible);
  if (TCustomForm* form = ParentForm()) {
    // The form gains exactly what it loses on hiding, so toggling twice restores its height as
    // long as the frame's height stays the same.
    const int change = Height() + kParamWizardSpacing;
    form->SetClientHeight(form->ClientHeight() + (visible ? change : -change));
  }
  if (TCustomComboBox* combo = paramsCombo_.Get()) combo->SetEnabled(Enabled() && !wizardVisible_);
  if (OnWizardToggled) OnWizardToggled(this);
}

void TQoParamWizardFrame::ReloadFromEditedCombo() {
  TCustomComboBox* combo = paramsCombo_.Get();
  // An unchanged text is not reloaded, because loading would replace the initial text that renames
  // are compared with.
  if (!wizardVisible_ || !combo || combo->Text() == GetParamsText()) return;
  // After the reload the initial text is the edited one, so the old names are gone and renames can
  // no longer be derived.
  SetRenameAllowed(false);
  LoadParamsText(combo->Text());
}

// ---- action states ---------------------------------------------------------------------------

bool TQoParamWizardFrame::ListFocused() const { return listView_->Focused(); }

// Runs from the OnUpdate of each action. The toggle action is not touched here, as it must still
// work while the wizard is hidden.
void TQoParamWizardFrame::UpdateActionStates() {
  const bool on = Enabled() && wizardVisible_;
  const int focused = listView_->ItemFocused();
  const bool hasFocused = on && focused >= 0 && focused < RowCount();
  const bool hasSelected = on && listView_->SelCount() > 0;
  addAction_->SetEnabled(on);
  insertAction_->SetEnabled(on);
  renameAction_->SetEnabled(hasFocused);
  duplicateAction_->SetEnabled(hasFocused);
  upAction_->SetEnabled(hasFocused && focused > 0);
  downAction_->SetEnabled(hasFocused && focused < RowCount() - 1);
  deleteAction_->SetEnabled(hasSelected);
  focusListAction_->SetEnabled(listView_->CanFocus());
  // Cut, copy and paste need the list to have the focus, because in an edit Ctrl+X, Ctrl+C and
  // Ctrl+V are for its text.
  copyAction_->SetEnabled(hasSelected && ListFocused());
  cutAction_->SetEnabled(hasSelected && ListFocused());
  pasteAction_->SetEnabled(on && ListFocused() && ClipboardHasParamList(language_));
  suggestAction_->SetEnabled(typeEdit_->Enabled());
  // Renaming is offered only when a list was loaded to compare with and the owner has not ruled it
  // out.
  renameBox_->SetEnabled(Enabled() && !initialText_.empty() && renameAllowed_);
}

}  // namespace qor

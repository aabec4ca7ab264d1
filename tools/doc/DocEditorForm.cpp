/*
 * Shows the documentation comment of the current entity and lets the user edit it and write it
 * back into the source. EntityChanged takes reports about that entity and hands them through
 * ShowEntity to LoadEntity, which fills the memo and the one-liner field from the parsed comment
 * block. BeginEdit loads the entity again and keeps its bookmark; during an edit, reports no
 * longer change the text. Save uses the bookmark to find the entity in the current module,
 * rewrites its comment and clears the form, while Cancel drops the text. Templates and macros draw
 * on the same bookmark.
 */
#include "tools/doc/DocEditorForm.h"

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tools/doc/DocFrame.h"
#include "tools/doc/DocParser.h"
#include "tools/doc/PrologEditor.h"
#include "tools/doc/RefPicker.h"
#include "tools/spell/SpellCheckers.h"
#include "wizards/templates/SnippetEditor.h"
#include "wizards/templates/Surrounds.h"

namespace qor {

namespace {

constexpr const Char* kDocPropertiesNotAvailable = u"The documentation options page is not available yet";

// A null item counts as no routine, so DocumentedEntity can pass Parent() unchecked.
bool IsRoutine(const TCodeItem* item) {
  if (item == nullptr) return false;
  const TCodeItemKind kind = item->Kind();
  return kind == ckProcedure || kind == ckMethod || kind == ckMethodImpl;
}

// Gives an empty name without an editor or its interface. LoadEntity stores the name in the
// bookmark and Save compares with it, so both have to get it the same way.
String FileNameOf(TModuleEditor* editor) {
  String fileName;
  if (editor != nullptr && editor->EditorInterface() != nullptr) editor->EditorInterface()->GetFileName(fileName);
  return fileName;
}

}  // namespace

// ---- the bookmark -------------------------------------------------------------------

TDocEditorBookmark::TDocEditorBookmark(const String& fileName, TCodeItem* item) {
  FileName = fileName;
  Assign(item);
}

// Copies what macros and templates need, so that ResolveMacro can answer from the bookmark without
// going back to the model. The base class decides which item is really meant, and the fields are
// read from that one. When it finds none, ParametersText, TypeName and Visibility keep their
// former values.
TCodeItem* TDocEditorBookmark::Assign(TCodeItem* item) {
  TCodeItem* entity = TQorHistoryItem::Assign(item);
  if (entity == nullptr) return nullptr;
  ParametersText.clear();
  TypeName.clear();
  Visibility = entity->Visibility();
  if (auto* proc = dynamic_cast<TProcItem*>(entity)) {
    // The parameter text is read from the declaration when one is linked, otherwise from the
    // routine itself.
    const TProcItem* declaration = proc->DeclRef() != nullptr ? proc->DeclRef() : proc;
    ParametersText = declaration->GetParamsText();
  } else if (auto* property = dynamic_cast<TPropertyItem*>(entity)) {
    ParametersText = property->PropertyIndexParams();
  }
  if (auto* member = dynamic_cast<TMemberItem*>(entity)) {
    const auto* method = dynamic_cast<TMethodItem*>(entity);
    const bool messageHandler = method != nullptr && method->GetBindingKind() == bkMessage;
    // TypeName stays empty for a message method, as it does for an entity that is no member.
    if (!messageHandler) TypeName = member->GetDataName();
  }
  return entity;
}

// Leads from an item to the one whose comment is edited. A routine is first swapped for its
// declaration, provided that has a line (0 or more). A routine that sits directly inside another
// routine gives nullptr, so a local procedure of a method has no documentation here. LoadEntity
// and Save both go through this function and thus agree on the entity.
TCodeItem* DocumentedEntity(TCodeItem* item) {
  if (item == nullptr) return nullptr;
  if (auto* proc = dynamic_cast<TProcItem*>(item)) {
    if (TProcItem* declaration = proc->DeclRef(); declaration != nullptr && declaration->LineNr() >= 0)
      item = declaration;
  }
  if (IsRoutine(item) && IsRoutine(item->Parent())) return nullptr;
  return FindEntityItem(item);
}

// ---- the form -----------------------------------------------------------------------

TQorDocEditorForm::TQorDocEditorForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QorDocEditorForm");
  SetCaption(u"Documentation");
  // The entity's macros come back to the form's ResolveMacro, which reads bookmark_.
  resolver_.OnResolveMacro = [this](const String& name, String& value) { return ResolveMacro(name, value); };
  resolver_.OnSelectEntity = [this](String& value) { return SelectEntityForLink(resolver_, SelectReference, value); };
  // Has to run before the calls below, which use the memo, the one-liner field and the entity
  // label.
  CreateControls();
  SetWritable(false);
  UpdateStateDisplay();
  TQoCustomSpellChecker::AddControl(memo_);
}

TQorDocEditorForm::~TQorDocEditorForm() {
  // Undoes the AddControl of the constructor, so the spell checker does not keep a memo that is
  // about to go.
  TQoCustomSpellChecker::RemoveControl(memo_);
  // The form does not own the source. One that is still set here must be alive, so whoever
  // destroys a source earlier has to call SetSource with another or nullptr first.
  if (source_ != nullptr && tracking_) source_->SetTracking(false);
}

// With entersEdit the command first makes sure that an edit is under way. EnsureEditing throws
// when no entity can be loaded, and run is then not reached. The OnUpdate of any single action
// refreshes the whole list through UpdateActions.
TAction* TQorDocEditorForm::AddAction(const Char* name, const Char* caption, int image, bool entersEdit,
                                      std::function<void()> run) {
  auto* action = new TAction(actions_);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetImageIndex(image);
  action->SetActionList(actions_);
  action->OnExecute = [this, entersEdit, run = std::move(run)](TObject*) {
    if (entersEdit) EnsureEditing();
    run();
  };
  action->OnUpdate = [this](TObject*) { UpdateActions(); };
  return action;
}

// The action handlers use memo_, oneLinerEdit_ and oneLinerBar_, which are created further down.
// This works because they capture this and read the members only when they run. Toolbar and popup
// menu items are tied to the same action objects, so one state serves both.
void TQorDocEditorForm::CreateControls() {
  SetBounds(0, 0, 400, 240);
  actions_ = new TActionList(this);
  actions_->SetName(u"ActionList");
  editAction_ = AddAction(u"EditAction", u"Edit", 96, false, [this] {
    if (!BeginEdit()) throw EQoToolsException(kDocEditNoEntity);
  });
  editAction_->SetHint(kDocEditHint);
  commitAction_ = AddAction(u"CommitAction", u"Save Changes", 92, false, [this] { Save(); });
  commitAction_->SetHint(kDocSaveHint);
  cancelAction_ = AddAction(u"CancelAction", u"Cancel", 93, false, [this] { Cancel(); });
  TAction* defaultTemplate =
      AddAction(u"DefaultTemplateAction", u"Default template", 36, true, [this] { InsertDefaultTemplate(); });
  TAction* paramList =
      AddAction(u"ParamListAction", u"Parameter List", 101, true, [this] { RunTemplate(kParameterListTemplate); });
  TAction* tools = AddAction(u"MenuToolsAction", u"Tools", 68, true, [this] { RunTemplate(String()); });
  // The one-liner field is passed only while its bar is visible, that is, for a language whose
  // style has one-liners.
  TAction* spell = AddAction(u"SpellCheckAction", u"Check Spelling", 94, true, [this] {
    TQoCustomSpellChecker::CheckSpelling(oneLinerBar_->Visible() ? oneLinerEdit_ : nullptr, memo_);
  });
  TAction* unwrap = AddAction(u"UnwrapAction", u"Fully unwrap", 85, true, [this] {
    TStringList lines;
    lines.SetText(memo_->Text());
    UnwrapLines(lines);
    memo_->SetText(TrimRight(lines.Text()));
    // Save takes over only fields whose Modified flag is set, so a change made by code has to set
    // it.
    memo_->SetModified(true);
  });
  // Copying leaves the text alone and needs no edit, whereas Cut and Paste start one first.
  TAction* copy = AddAction(u"CopyAction", u"Copy", 30, false, [this] { TargetEdit().CopyToClipboard(); });
  TAction* cut = AddAction(u"CutAction", u"Cut", 29, true, [this] { TargetEdit().CutToClipboard(); });
  TAction* paste = AddAction(u"PasteAction", u"Paste", 31, true, [this] { TargetEdit().PasteFromClipboard(); });
  TAction* selectAll = AddAction(u"SelectAllAction", u"Select All", -1, true, [this] { TargetEdit().SelectAll(); });
  TAction* spellOptions = AddAction(u"SpellingOptionsAction", u"Spelling Options...", -1, false,
                                    [] { TQoCustomSpellChecker::ShowConfiguration(); });
  TAction* templates = AddAction(u"DocTemplatesAction", u"Edit Documentation Templates", -1, false, [this] {
    (void)EditSurroundTemplates(eskDocumentationTemplates, resolver_.StoreFolder);
  });
  TAction* properties = AddAction(u"PropertiesAction", u"Properties", 23, false,
                                  [] { throw EQoToolsException(kDocPropertiesNotAvailable); });

  // A null action makes a separator. The item is returned for further setup, as with the hint of
  // ToolsBtn.
  const auto addItem = [this](TMenuItem& parent, const Char* name, TAction* action) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    if (action != nullptr) {
      item->SetAction(action);
    } else {
      item->SetCaption(u"-");
    }
    parent.Add(item);
    return item;
  };

  toolbar_ = new TToolbar(this);
  toolbar_->SetName(u"Toolbar");
  toolbar_->SetParent(this);
  toolbar_->SetBounds(0, 0, 400, 24);
  TMenuItem& bar = toolbar_->Items();
  addItem(bar, u"EditBtn", editAction_);
  addItem(bar, u"CommitBtn", commitAction_);
  addItem(bar, u"CancelBtn", cancelAction_);
  addItem(bar, u"Sep1", nullptr);
  addItem(bar, u"DefaultTemplateBtn", defaultTemplate);
  addItem(bar, u"ParamListBtn", paramList);
  addItem(bar, u"ToolsBtn", tools)->SetHint(u"Surround with Template");
  addItem(bar, u"Sep2", nullptr);
  addItem(bar, u"SpellCheckBtn", spell);
  addItem(bar, u"Sep3", nullptr);
  entityLbl_ = new TLabel(this);
  entityLbl_->SetName(u"EntityLbl");
  entityLbl_->SetParent(toolbar_);
  auto* entityItem = new TControlItem(this);
  entityItem->SetName(u"EntityItem");
  entityItem->SetCaption(u"Entity");
  entityItem->SetControl(entityLbl_);
  bar.Add(entityItem);
  entityItem_ = entityItem;

  oneLinerBar_ = new TToolbar(this);
  oneLinerBar_->SetName(u"OneLinerBar");
  oneLinerBar_->SetParent(this);
  oneLinerBar_->SetBounds(0, 24, 400, 24);
  oneLinerEdit_ = new TEdit(this);
  oneLinerEdit_->SetName(u"OneLinerEdit");
  oneLinerEdit_->SetParent(oneLinerBar_);
  oneLinerEdit_->SetBounds(64, 2, 332, 20);
  auto* oneLinerItem = new TControlItem(this);
  oneLinerItem->SetName(u"OneLinerItem");
  oneLinerItem->SetCaption(u"One Liner");
  oneLinerItem->SetControl(oneLinerEdit_);
  oneLinerBar_->Items().Add(oneLinerItem);

  memo_ = new TMemo(this);
  memo_->SetName(u"DocMemo");
  memo_->SetParent(this);
  memo_->SetBounds(0, 48, 400, 192);
  SetupDocMemo(*memo_);
  SetupOneLinerEdit(*oneLinerEdit_);
  for (TCustomEdit* edit : {static_cast<TCustomEdit*>(memo_), static_cast<TCustomEdit*>(oneLinerEdit_)}) {
    edit->OnKeyDown = [this](TObject*, TWord&, TShiftState) { KeyInEdit(); };
    // Brings the source up to date when the focus arrives, before the user starts typing. During
    // an edit this is left to Save.
    edit->OnEnter = [this](TObject*) {
      if (!Editing() && source_ != nullptr) source_->Synchronise();
    };
  }

  popup_ = new TPopupMenu(this);
  popup_->SetName(u"PopupMenu");
  TMenuItem& root = popup_->Items();
  addItem(root, u"EditItem", editAction_);
  addItem(root, u"CommitItem", commitAction_);
  addItem(root, u"CancelItem", cancelAction_);
  addItem(root, u"Sep4", nullptr);
  addItem(root, u"DefaultTemplateItem", defaultTemplate);
  addItem(root, u"ParamListItem", paramList);
  addItem(root, u"ToolsItem", tools);
  addItem(root, u"Sep5", nullptr);
  addItem(root, u"SpellCheckItem", spell);
  addItem(root, u"Sep6", nullptr);
  addItem(root, u"CutItem", cut);
  addItem(root, u"CopyItem", copy);
  addItem(root, u"PasteItem", paste);
  addItem(root, u"SelectAllItem", selectAll);
  addItem(root, u"UnwrapItem", unwrap);
  addItem(root, u"Sep7", nullptr);
  addItem(root, u"SpellingOptionsItem", spellOptions);
  addItem(root, u"DocTemplatesItem", templates);
  addItem(root, u"PropertiesItem", properties);
  // Sets the bar for the resolver's initial language. LoadEntity applies the rule again only when
  // the language changes.
  ApplyOneLinerBarRule();
}

bool TQorDocEditorForm::IsShortCut(TWord key, TShiftState shift) { return actions_->IsShortCut(key, shift); }

// With tracking on, the old source is told to stop before the new one starts. source_ is set
// before ForceUpdate, because ShowEntity gets at the module through it. An edit under way is not
// ended here; Save later compares the file names.
void TQorDocEditorForm::SetSource(TDocEditorSource* source) {
  if (source_ != nullptr && tracking_) source_->SetTracking(false);
  source_ = source;
  if (source_ != nullptr && tracking_) {
    source_->SetTracking(true);
    source_->ForceUpdate();
  }
}

TModuleEditor* TQorDocEditorForm::Editor() const { return source_ != nullptr ? source_->ModuleEditor() : nullptr; }

TQorDocEditorForm::TState TQorDocEditorForm::State() const {
  // An edit takes precedence: while it lasts, the result does not tell whether tracking is on.
  if (Editing()) return TState::Editing;
  return tracking_ ? TState::Tracking : TState::NotTracking;
}

// tracking_ is set before the source is asked for an update, because EntityChanged ignores reports
// while it is false. Turning tracking off empties the form and so also ends an edit under way,
// together with its unsaved text.
void TQorDocEditorForm::SetTrackEntity(bool value) {
  if (value == tracking_) return;
  tracking_ = value;
  if (source_ != nullptr) source_->SetTracking(value);
  if (value) {
    if (source_ != nullptr) source_->ForceUpdate();
  } else {
    ClearEditor();
    TQoCustomSpellChecker::StopCheck();
  }
}

// Status 2 with an item shows that item. Status 1 goes on as cleared, which leaves the text of an
// open module in place but read-only. Any other status, and 2 without an item, loads nullptr and
// so empties the fields.
void TQorDocEditorForm::EntityChanged(std::uint8_t status, TCodeItem* item) {
  if (!tracking_) return;
  if (status == 2 && item != nullptr) {
    ShowEntity(item, false);
  } else {
    ShowEntity(nullptr, status == 1);
  }
}

void TQorDocEditorForm::SetWritable(bool value) {
  memo_->SetReadOnly(!value);
  oneLinerEdit_->SetReadOnly(!value);
}

// Returns at once during an edit, so that a report cannot replace the text being worked on. The
// bookmark LoadEntity returns is dropped here; only BeginEdit keeps it.
void TQorDocEditorForm::ShowEntity(TCodeItem* item, bool cleared) {
  if (Editing()) return;
  TModuleEditor* editor = Editor();
  // Without a module nothing of the module before stays shown; a module
  // that is being parsed keeps its text, read-only, until it is ready.
  if (editor == nullptr || editor->EditorInterface() == nullptr) {
    (void)LoadEntity(nullptr);
  }
  if (cleared || editor == nullptr || editor->EditorInterface() == nullptr) {
    entityLbl_->SetCaption(String());
    entityLbl_->SetHint(String());
    entityShown_ = false;
    SetWritable(false);
    return;
  }
  (void)LoadEntity(item);
  // A shown entity makes the fields writable before an edit has begun, so that typing can start
  // one through KeyInEdit.
  SetWritable(entityShown_);
}

String TQorDocEditorForm::CommentBlock(TCodeItem& item) const {
  String text;
  TModuleEditor* editor = Editor();
  if (editor == nullptr || editor->EditorInterface() == nullptr) return text;
  if (item.HasProlog() && item.PrologLine() < item.LineNr())
    editor->EditorInterface()->GetLinesText(item.PrologLine(), item.LineNr() - 1, text);
  return text;
}

// Fills the form and returns a bookmark of the entity. Without a documented entity, a line for it
// or an editor, it empties the fields and returns nullptr. entityShown_ tells the callers which of
// the two happened. An entity without a comment still counts as shown, with an empty block parsed
// for it.
std::unique_ptr<TDocEditorBookmark> TQorDocEditorForm::LoadEntity(TCodeItem* item) {
  parser_.reset();
  entityLbl_->SetCaption(String());
  std::unique_ptr<TDocEditorBookmark> bookmark;
  TCodeItem* entity = DocumentedEntity(item);
  TModuleEditor* editor = Editor();
  entityShown_ = false;
  if (entity != nullptr && entity->LineNr() >= 0 && editor != nullptr) {
    const TSourceLanguageKind language = entity->GetLanguageKind();
    if (language != resolver_.Language) {
      resolver_.Language = language;
      ApplyOneLinerBarRule();
    }
    bookmark = std::make_unique<TDocEditorBookmark>(FileNameOf(editor), entity);
    entityLbl_->SetCaption(bookmark->GetQualifiedName());
    // The block is kept as it stands in the source, because Save reads it again and compares the
    // two to notice a change made in between.
    loadedBlock_ = CommentBlock(*entity);
    checksum_ = CommentChecksum(loadedBlock_);
    TStringList block;
    if (!loadedBlock_.empty()) block.SetText(loadedBlock_);
    parser_ = std::make_unique<TQorDocParser>(DocStyleFor(language));
    parser_->Parse(*entity, block, false, editor->Options().BlockIndention());

    // BeginEdit loads the text again while the user may be about to type into it, so caret and
    // selection are carried over. With the selection "abc" starting at 5, the first 8 characters
    // of the new text have to end in "abc" for it to be selected again. Otherwise only the caret
    // is set, at most at the end of the text.
    const int selStart = memo_->SelStart();
    const String selText = memo_->SelText();
    memo_->SetText(TrimRight(parser_->DocItem().Lines().Text()));
    if (!selText.empty() && memo_->Text().substr(0, selStart + selText.size()).ends_with(selText)) {
      memo_->SetSelStart(selStart);
      memo_->SetSelLength(static_cast<int>(selText.size()));
    } else {
      memo_->SetSelStart(std::min<int>(selStart, static_cast<int>(memo_->Text().size())));
    }
    memo_->ScrollCaret();
    oneLinerEdit_->SetText(Trim(parser_->OneLinerItem().Lines().Text()));
    entityShown_ = true;
  } else {
    memo_->Clear();
    oneLinerEdit_->Clear();
    loadedBlock_.clear();
    checksum_ = 0;
  }
  entityLbl_->SetHint(entityLbl_->Caption());
  // Filling the fields is not a change by the user. The flags are reset after the last SetText,
  // since Save and UpdateActions take them as the sign of one.
  memo_->SetModified(false);
  oneLinerEdit_->SetModified(false);
  return bookmark;
}

// Loads the entity at the cursor afresh instead of relying on what is shown, and keeps its
// bookmark for Save. An edit already under way is dropped first, unsaved text included. Returns
// false when there is no editor or no edit could begin.
bool TQorDocEditorForm::BeginEdit() {
  if (Editing()) ClearEditor();
  TModuleEditor* editor = Editor();
  if (editor == nullptr || editor->EditorInterface() == nullptr) return false;
  source_->Synchronise();
  // The editor is fetched again, as the one from before Synchronise may no longer be current.
  editor = Editor();
  if (editor == nullptr) return false;
  bookmark_ = LoadEntity(EntityAtCursor(*editor, false));
  SetWritable(entityShown_);
  UpdateStateDisplay();
  TQoCustomSpellChecker::StopCheck();
  return Editing();
}

void TQorDocEditorForm::EnsureEditing() {
  if (!Editing() && !BeginEdit()) throw EQoToolsException(kDocEditNoEntity);
}

// Called for any key in either field. Unlike EnsureEditing it stays quiet when no entity is shown,
// so a key pressed in an empty form raises no error.
void TQorDocEditorForm::KeyInEdit() {
  if (!Editing() && entityShown_) (void)BeginEdit();
}

// Ends an edit by dropping its bookmark. The fields stay empty and read-only until another entity
// is loaded.
void TQorDocEditorForm::ClearEditor() {
  memo_->Clear();
  oneLinerEdit_->Clear();
  memo_->SetModified(false);
  oneLinerEdit_->SetModified(false);
  parser_.reset();
  bookmark_.reset();
  entityShown_ = false;
  entityLbl_->SetCaption(String());
  entityLbl_->SetHint(String());
  SetWritable(false);
  UpdateStateDisplay();
}

// ClearEditor has to come first: ShowEntity ignores reports during an edit, so an update asked for
// earlier would not bring the stored text back.
void TQorDocEditorForm::Cancel() {
  ClearEditor();
  if (source_ != nullptr && tracking_) source_->ForceUpdate();
}

// The form is cleared only after the comment has been rewritten. An exception thrown on the way
// leaves text and bookmark in place, so the user can try again. Without a modified field the call
// does nothing, and an edit under way goes on.
void TQorDocEditorForm::Save() {
  if (!memo_->Modified() && !oneLinerEdit_->Modified()) return;
  if (source_ != nullptr) source_->Synchronise();
  TModuleEditor* editor = Editor();
  if (editor == nullptr || editor->EditorInterface() == nullptr) throw EQoToolsException(kDocSaveNoEditor);
  if (!bookmark_) throw EQoToolsException(kDocSaveUndefinedEntity);
  const String fileName = FileNameOf(editor);
  // Keeps text written for one file from going into another that has become current since the edit
  // began.
  if (fileName != bookmark_->FileName) throw EQoToolsException(Format(kDocSaveModuleChanged, {bookmark_->FileName}));
  TModuleItem* module = editor->GetModuleItem();
  const String name = bookmark_->GetQualifiedName();
  // The entity may have moved since the edit began: its line is looked up
  // again.
  TQorCodeItemBookMark probe = *bookmark_;
  // Resolve works on a copy, so bookmark_ stays as it was loaded for the comparison below.
  if (module == nullptr || probe.Resolve(module) == nullptr)
    throw EQoToolsException(Format(kDocSaveEntityNotFound, {name}));
  // The line found is taken through DocumentedEntity again, as in LoadEntity, so that both
  // bookmarks describe the same kind of item.
  TCodeItem* entity = DocumentedEntity(FindChildAtLine(module, probe.LineNr));
  if (entity == nullptr) throw EQoToolsException(Format(kDocSaveCannotLocate, {name}));
  const TDocEditorBookmark fresh(fileName, entity);
  // Another entity may stand at that line by now, so identity is checked before anything is
  // written.
  if (!fresh.SameAs(*bookmark_)) throw EQoToolsException(Format(kDocSaveCannotLocate, {name}));

  // The whole text, not only the checksum: see the header.
  const String block = CommentBlock(*entity);
  const bool changedMeanwhile = block != loadedBlock_ || CommentChecksum(block) != checksum_;
  if (changedMeanwhile) {
    MessageServer().AddMessage(fileName, kDocCommentChangedWarning, entity->LineNr() + 1, 1);
    MessageServer().ShowMessages();
  }
  TStringList docLines;
  TStringList oneLinerLines;
  // An untouched field is passed below as nullptr and not as an empty list, which keeps it apart
  // from a field the user has emptied.
  if (memo_->Modified()) docLines.SetText(memo_->Text());
  if (oneLinerEdit_->Modified()) oneLinerLines.SetText(oneLinerEdit_->Text());
  (void)RewriteEntityDocumentation(*editor, *entity, memo_->Modified() ? &docLines : nullptr,
                                   oneLinerEdit_->Modified() ? &oneLinerLines : nullptr,
                                   DocStyleFor(entity->GetLanguageKind()), changedMeanwhile);
  ClearEditor();
  if (source_ != nullptr && tracking_) source_->ForceUpdate();
}

// Taking the item out and adding it again puts it behind buttons that were added after
// CreateControls.
void TQorDocEditorForm::MoveEntityItemLast() {
  TMenuItem& items = toolbar_->Items();
  items.Remove(entityItem_);
  items.Add(entityItem_);
}

void TQorDocEditorForm::ApplyOneLinerBarRule() {
  oneLinerBar_->SetVisible(DocStyleFor(resolver_.Language).OneLinersEnabled());
}

// The memo is also the answer when neither field has the focus, which is why UpdateActions asks
// the result for Focused again.
TCustomEdit& TQorDocEditorForm::TargetEdit() const {
  return oneLinerEdit_->Focused() ? static_cast<TCustomEdit&>(*oneLinerEdit_) : static_cast<TCustomEdit&>(*memo_);
}

void TQorDocEditorForm::UpdateStateDisplay() { entityLbl_->SetEnabled(Editing()); }

// Edit, Save and Cancel are set directly; the others are told apart by the names given in
// CreateControls. A new or renamed action therefore falls to the last rule and is enabled while an
// entity is shown or edited. The two options actions and Properties are left as they are.
void TQorDocEditorForm::UpdateActions() {
  const bool shown = Editing() || entityShown_;
  const bool modified = memo_->Modified() || oneLinerEdit_->Modified();
  TCustomEdit* target = &TargetEdit();
  const bool focused = target->Focused();
  commitAction_->SetEnabled(Editing() && modified);
  cancelAction_->SetEnabled(Editing());
  editAction_->SetEnabled(!Editing() && entityShown_);
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    auto* action = dynamic_cast<TAction*>(actions_->Actions(i));
    if (action == nullptr || action == commitAction_ || action == cancelAction_ || action == editAction_) continue;
    const String& name = action->Name();
    if (name == u"CopyAction") {
      // Copy needs only a selection in the focused field, while Cut also needs an entity that is
      // shown or edited.
      action->SetEnabled(focused && target->SelLength() > 0);
    } else if (name == u"CutAction") {
      action->SetEnabled(focused && target->SelLength() > 0 && shown);
    } else if (name == u"PasteAction" || name == u"MenuToolsAction") {
      action->SetEnabled(focused && shown);
    } else if (name != u"SpellingOptionsAction" && name != u"DocTemplatesAction" && name != u"PropertiesAction") {
      action->SetEnabled(shown);
    }
  }
}

// The store folder has to be set before Surround runs. Templates work on the memo alone, so its
// Modified flag is the one set for Save.
void TQorDocEditorForm::RunTemplate(const String& name) {
  TDocToolsEditor editor(*memo_, resolver_.Language,
                         [this](const String& macro, String& value) { return resolver_.ResolveMacro(macro, value); });
  editor.StoreFolder = resolver_.StoreFolder;
  editor.Surround(name);
  memo_->SetModified(true);
}

// Needs the bookmark of an edit, which the action provides by entering edit mode first. Whether
// the result type is void is worked out only for procedures and methods; for other kinds isVoid
// stays false.
void TQorDocEditorForm::InsertDefaultTemplate() {
  if (!bookmark_) return;
  const TCodeItemKind kind = bookmark_->Kind;
  bool isVoid = false;
  if (kind == ckProcedure || kind == ckMethod)
    isVoid = DataTypeOf(resolver_.Language, Trim(bookmark_->TypeName)) == TDataType::dtVoid;
  RunTemplate(DefaultTemplateName(kind, resolver_.Language, isVoid, resolver_.StoreFolder));
}

// Answers from the bookmark, comparing macro names without regard to case. The result is false,
// with value untouched, when there is no bookmark, the name is unknown or the language has no
// entry.
bool TQorDocEditorForm::ResolveMacro(const String& name, String& value) const {
  if (!bookmark_) return false;
  const TDocEditorBookmark& b = *bookmark_;
  if (SameText(name, u"modulename")) {
    value = b.FileName;
  } else if (SameText(name, u"visibility")) {
    const TSourceLanguage* language = GetSourceLanguage(b.LanguageKind);
    if (language == nullptr) return false;
    value = language->GetVisibilityKeyword(b.Visibility);
  } else if (SameText(name, u"classname")) {
    // The range test relies on the enumerators from ckClass to ckRecordHelper standing together.
    // An entity in that range is itself the class asked for.
    if (b.Kind >= ckClass && b.Kind <= ckRecordHelper) {
      value = b.Name;
    } else {
      // Any other entity takes the last part of its container: "A:B" gives "B", and a container
      // without a colon is used whole.
      const auto at = b.Container.rfind(u':');
      value = at == String::npos ? b.Container : b.Container.substr(at + 1);
    }
  } else if (SameText(name, u"membername")) {
    value = b.Name;
  } else if (SameText(name, u"parameters")) {
    value = b.ParametersText;
  } else if (SameText(name, u"typename")) {
    value = b.TypeName;
  } else {
    return false;
  }
  return true;
}

}  // namespace qor

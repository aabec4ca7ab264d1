/*
 * Edits a code item's documentation text and one-liner in a memo and an edit, with toolbar and
 * popup commands for templates, clipboard and spelling. LoadFromEntity fills the controls and
 * records the item's kind and language, which the template commands read; SaveToEntity copies back
 * what was modified. Templates run through a TDocToolsEditor on the memo, which gets macro values
 * from the resolver. HookParentForm ties spell checks to the showing and hiding of the host form.
 */
#include "tools/doc/DocFrame.h"

#include <array>

#include "codemodel/base/DataTypes.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/RefPicker.h"
#include "tools/spell/SpellCheckers.h"

namespace qor {

// ---- appearance and checksum --------------------------------------------------------

TDocAppearance& DocAppearance() {
  // One instance for the whole process, handed out by reference. Controls already set up keep
  // their look until a setup function runs on them again.
  static TDocAppearance appearance;
  return appearance;
}

void SetupDocMemo(TCustomMemo& memo) {
  const TDocAppearance& options = DocAppearance();
  memo.SetSelLength(0);
  if (options.DefaultFont) {
    memo.SetParentFont(true);
  } else {
    // Starts from the memo's current font, so an unset name or a size of 0 leaves that part as it
    // was.
    TFont font = memo.Font();
    if (!options.FontName.empty()) font.Name = options.FontName;
    if (options.FontSize > 0) font.Size = options.FontSize;
    memo.SetFont(font);
  }
  memo.SetWordWrap(options.WordWrap);
  memo.SetScrollBars(options.WordWrap ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
}

void SetupOneLinerEdit(TCustomEdit& edit) {
  const TDocAppearance& options = DocAppearance();
  if (options.DefaultFont) {
    edit.SetParentFont(true);
    return;
  }
  TFont font = edit.Font();
  font.Name = options.FontName;
  font.Size = options.FontSize;
  edit.SetFont(font);
}

namespace {

const std::array<std::uint32_t, 256>& CrcTable() {
  // Table for the reflected CRC-32, built on the first call. Each entry is one byte value after
  // eight shift steps: 0 stays 0, while 128 reaches 1 in seven steps and the eighth turns it into
  // 0xEDB88320.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

}  // namespace

// Takes the low byte of each character, so U+0141 counts the same as the letter A (0x41). Empty
// text gives 0, as the loop would too (~0xFFFFFFFF is 0); the early return just saves building the
// table.
std::uint32_t CommentChecksum(StringView text) {
  if (text.empty()) return 0;
  const auto& table = CrcTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (Char c : text) crc = table[(crc ^ static_cast<std::uint8_t>(c & 0xFF)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// ---- the frame -----------------------------------------------------------------------

namespace {

// Index into the per-language OneLiners options; a language value outside 0 to 2, such as 3, falls
// back to slot 0.
int LanguageSlot(TSourceLanguageKind language) {
  const int slot = static_cast<int>(language);
  return slot >= 0 && slot < 3 ? slot : 0;
}

}  // namespace

TQorDocFrame::TQorDocFrame(TComponent* owner) : TFrame(owner) {
  SetName(u"DocFrame");
  SetBounds(0, 0, 400, 240);
  // The handler reads OnSelectReference when it runs, so replacing that event later takes effect
  // without touching the resolver.
  resolver_.OnSelectEntity = [this](String& value) { return SelectEntityForLink(resolver_, OnSelectReference, value); };
  OnSelectReference = SelectReference;

  actions_ = new TActionList(this);
  actions_->SetName(u"ActionList");
  // Creation order matters: the menu items below fetch actions by index, 0 for spelling, 6 for the
  // spelling options and 7 for Select all. An action inserted in between would shift them.
  AddAction(u"SpellCheckAction", u"Check Spelling", 94, [this] { CheckSpelling(); });
  TAction* defaultTemplate =
      AddAction(u"DefaultTemplateAction", u"Default template", 36, [this] { InsertDefaultTemplate(); });
  TAction* paramList = AddAction(u"ParamListAction", u"Parameter List", 101, [this] { InsertParameterList(); });
  copyAction_ = AddAction(u"CopyAction", u"Copy", 30, [this] { memo_->CopyToClipboard(); });
  cutAction_ = AddAction(u"CutAction", u"Cut", 29, [this] { memo_->CutToClipboard(); });
  pasteAction_ = AddAction(u"PasteAction", u"Paste", 31, [this] { memo_->PasteFromClipboard(); });
  AddAction(u"SpellingOptionsAction", u"Spelling Options...", -1, [] { TQoCustomSpellChecker::ShowConfiguration(); });
  AddAction(u"SelectAllAction", u"Select all", -1, [this] { memo_->SelectAll(); });

  toolbar_ = new TToolbar(this);
  toolbar_->SetName(u"Toolbar");
  toolbar_->SetParent(this);
  toolbar_->SetBounds(0, 0, 400, 24);
  auto addItem = [this](TMenuItem& parent, StringView name, TBasicAction* action) {
    auto* item = new TMenuItem(this);
    item->SetName(String(name));
    if (action != nullptr) {
      item->SetAction(action);
    } else {
      item->SetCaption(u"-");
    }
    parent.Add(item);
    return item;
  };
  addItem(toolbar_->Items(), u"DefaultTemplateBtn", defaultTemplate);
  addItem(toolbar_->Items(), u"ParamListBtn", paramList);
  toolsBtn_ = new TMenuItem(this);
  toolsBtn_->SetName(u"ToolsBtn");
  toolsBtn_->SetCaption(u"Tools");
  toolsBtn_->SetHint(u"Surround with Template");
  toolsBtn_->SetImageIndex(68);
  toolsBtn_->OnClick = [this](TObject*) { SurroundFromToolbar(); };
  toolbar_->Items().Add(toolsBtn_);
  addItem(toolbar_->Items(), u"Sep1", nullptr);
  addItem(toolbar_->Items(), u"SpellCheckBtn", actions_->Actions(0));

  oneLinerBar_ = new TPanel(this);
  oneLinerBar_->SetName(u"OneLinerBar");
  oneLinerBar_->SetParent(this);
  oneLinerBar_->SetBounds(0, 24, 400, 24);
  oneLinerBar_->SetVisible(false);
  oneLinerLabel_ = new TLabel(this);
  oneLinerLabel_->SetName(u"OneLinerLabel");
  oneLinerLabel_->SetParent(oneLinerBar_);
  oneLinerLabel_->SetCaption(u"&One liner");
  oneLinerLabel_->SetHint(kOneLinerHint);
  oneLinerLabel_->SetBounds(4, 4, 56, 16);
  oneLinerEdit_ = new TEdit(this);
  oneLinerEdit_->SetName(u"OneLinerEdit");
  oneLinerEdit_->SetParent(oneLinerBar_);
  oneLinerEdit_->SetBounds(64, 2, 332, 20);
  oneLinerLabel_->SetFocusControl(oneLinerEdit_);

  memo_ = new TMemo(this);
  memo_->SetName(u"DocMemo");
  memo_->SetParent(this);
  memo_->SetBounds(0, 48, 400, 192);
  memo_->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) {
    // Ctrl+Alt+1 jumps to the one-liner while its bar is shown. Zeroing key marks the stroke as
    // handled, even if the edit cannot take the focus.
    if (key == u'1' && shift == (ssCtrl | ssAlt) && oneLinerBar_->Visible()) {
      key = 0;
      if (oneLinerEdit_->CanFocus()) oneLinerEdit_->SetFocus();
    }
  };
  memo_->OnEnter = [this](TObject*) { UpdateActions(); };
  memo_->OnExit = [this](TObject*) { UpdateActions(); };

  popup_ = new TPopupMenu(this);
  popup_->SetName(u"PopupMenu");
  TMenuItem& root = popup_->Items();
  addItem(root, u"DefaultTemplateItem", defaultTemplate);
  addItem(root, u"ParamListItem", paramList);
  auto* toolsItem = new TMenuItem(this);
  toolsItem->SetName(u"ToolsItem");
  toolsItem->SetCaption(u"Tools");
  toolsItem->SetImageIndex(68);
  toolsItem->OnClick = [this](TObject*) { InsertTemplate(String()); };
  root.Add(toolsItem);
  addItem(root, u"Sep2", nullptr);
  addItem(root, u"SpellCheckItem", actions_->Actions(0));
  addItem(root, u"Sep3", nullptr);
  addItem(root, u"CutItem", cutAction_);
  addItem(root, u"CopyItem", copyAction_);
  addItem(root, u"PasteItem", pasteAction_);
  addItem(root, u"SelectAllItem", actions_->Actions(7));
  addItem(root, u"Sep4", nullptr);
  addItem(root, u"SpellingOptionsItem", actions_->Actions(6));

  UpdateAppearance();
  TQoCustomSpellChecker::AddControl(memo_);
}

TQorDocFrame::~TQorDocFrame() {
  // The idle handler is held by the main loop and the memo is registered with the spell checker,
  // so both ties are cut before the base destructors run.
  StopIdleWatch();
  TQoCustomSpellChecker::RemoveControl(memo_);
}

TAction* TQorDocFrame::AddAction(StringView name, StringView caption, int image, std::function<void()> execute) {
  auto* action = new TAction(this);
  action->SetName(String(name));
  action->SetCaption(String(caption));
  action->SetImageIndex(image);
  action->SetActionList(actions_);
  action->OnExecute = [execute = std::move(execute)](TObject*) { execute(); };
  action->OnUpdate = [this](TObject*) { UpdateActions(); };
  return action;
}

// Copy and Cut need a selection in a focused memo: five selected characters without the focus
// leave both disabled. Paste follows the focus alone.
void TQorDocFrame::UpdateActions() {
  const bool focused = memo_->Focused();
  const bool selection = focused && memo_->SelLength() > 0;
  copyAction_->SetEnabled(selection);
  cutAction_->SetEnabled(selection);
  pasteAction_->SetEnabled(focused);
}

void TQorDocFrame::UpdateAppearance() {
  SetupOneLinerEdit(*oneLinerEdit_);
  SetupDocMemo(*memo_);
  Resize();
}

void TQorDocFrame::Resize() {
  TFrame::Resize();
  // The bar is still null for a resize that arrives early in the constructor. A hidden bar keeps
  // its old size until LoadFromEntity shows it and resizes again.
  if (oneLinerBar_ == nullptr || !oneLinerBar_->Visible()) return;
  oneLinerBar_->SetBounds(oneLinerBar_->Left(), oneLinerBar_->Top(), Width(), oneLinerBar_->Height());
  // The edit takes the room right of its left edge: 400 - 64 = 336 at the initial width, and 0
  // rather than a negative width when the bar is narrower than 64.
  const int width = oneLinerBar_->Width() - oneLinerEdit_->Left();
  oneLinerEdit_->SetBounds(oneLinerEdit_->Left(), oneLinerEdit_->Top(), width > 0 ? width : 0, oneLinerEdit_->Height());
}

void TQorDocFrame::LoadFromEntity(const TCodeItem& item) {
  TQoCustomSpellChecker::StopCheck();
  UpdateAppearance();
  kind_ = item.Kind();
  resolver_.Language = item.GetLanguageKind();
  if (const TDocItem* doc = item.GetDocItem(0)) {
    memo_->SetText(doc->Lines().Text());
  } else {
    memo_->Clear();
  }
  if (const TDocItem* oneLiner = item.GetDocItem(1)) oneLinerEdit_->SetText(TrimRight(oneLiner->Lines().Text()));
  // Cleared after the texts are set, so that loading does not count as an edit; SaveToEntity goes
  // by these flags.
  oneLinerEdit_->SetModified(false);
  memo_->SetModified(false);
  oneLinerBar_->SetVisible(DocAppearance().OneLiners[LanguageSlot(resolver_.Language)]);
  Resize();
}

// Writes back just the edited controls, so saving without a change leaves the item and its
// Modified marks alone. Where the item lacks the matching doc item, the text is passed over
// silently.
void TQorDocFrame::SaveToEntity(TCodeItem& item) const {
  if (memo_->Modified()) {
    if (TDocItem* doc = item.GetDocItem(0)) {
      doc->Lines().SetText(memo_->Text());
      doc->Modified = true;
    }
  }
  if (oneLinerEdit_->Modified()) {
    if (TDocItem* oneLiner = item.GetDocItem(1)) {
      oneLiner->Lines().SetText(oneLinerEdit_->Text());
      oneLiner->Modified = true;
    }
  }
}

void TQorDocFrame::InsertTemplate(const String& name) { ApplyTemplate(name, nullptr); }

void TQorDocFrame::SurroundFromToolbar() {
  // Bottom left corner of the Tools button in screen coordinates, so the popup opens beneath it. A
  // local point is enough, as ApplyTemplate reads it before returning.
  const TRect rect = toolbar_->ItemRect(toolsBtn_);
  const TPoint point = toolbar_->ClientToScreen(TPoint{rect.Left, rect.Bottom});
  ApplyTemplate(String(), &point);
}

// Common path of the template commands. The editor object lives for one call, and its store folder
// and popup point have to be set before Surround does the work. A null popupPoint leaves the
// placement to the editor.
void TQorDocFrame::ApplyTemplate(const String& name, const TPoint* popupPoint) {
  TDocToolsEditor editor(*memo_, resolver_.Language,
                         [this](const String& macro, String& value) { return resolver_.ResolveMacro(macro, value); });
  editor.StoreFolder = resolver_.StoreFolder;
  if (popupPoint != nullptr) editor.SetPopupPoint(*popupPoint);
  editor.Surround(name);
}

void TQorDocFrame::InsertDefaultTemplate() {
  bool isVoid = false;
  // A void result matters for routines alone, so other kinds skip the lookup. If the macro cannot
  // be resolved, isVoid stays false and the routine is treated as having a result.
  if (kind_ == ckProcedure || kind_ == ckMethod) {
    String typeName;
    if (resolver_.ResolveMacro(u"typename", typeName)) {
      isVoid = DataTypeOf(resolver_.Language, Trim(typeName)) == TDataType::dtVoid;
    }
  }
  InsertTemplate(DefaultTemplateName(kind_, resolver_.Language, isVoid, resolver_.StoreFolder));
}

void TQorDocFrame::CheckSpelling() {
  TQoCustomSpellChecker::CheckSpelling(oneLinerBar_->Visible() ? oneLinerEdit_ : nullptr, memo_);
}

// The picker works with :: between names and links with a dot, so the location is converted both
// ways: TList.Add goes in as TList::Add, and if the picker leaves TList::Clear there, value
// becomes TList.Clear. On false, value is untouched.
bool SelectEntityForLink(TDocMacroResolver& resolver, const TQorDocFrame::TSelectReferenceEvent& select,
                         String& value) {
  String moduleName;
  String location;
  if (!resolver.ResolveMacro(u"modulename", moduleName)) moduleName.clear();
  if (!resolver.ResolveMacro(u"location", location)) location.clear();
  location = StringReplace(location, u".", u"::", rfReplaceAll);
  if (!select || !select(resolver.Language, moduleName, location)) return false;
  value = StringReplace(location, u"::", u".", rfReplaceAll);
  return true;
}

void TQorDocFrame::HookParentForm(TCustomForm& form) {
  // The earlier handlers are copied before the events are overwritten and are called first, so the
  // form keeps its own behaviour.
  TNotifyEvent previousShow = form.OnShow;
  TNotifyEvent previousHide = form.OnHide;
  form.OnShow = [this, previousShow, &form](TObject* sender) {
    if (previousShow) previousShow(sender);
    TQoCustomSpellChecker::StopCheck();
    // A nonzero id means a handler is already registered; without this test a second show with no
    // hide between would add another and lose the first one's id.
    if (idleId_ != 0 || MainLoop() == nullptr) return;
    idleId_ = MainLoop()->AddIdleHandler([&form](bool&) {
      const TApplication* app = Application();
      // Ends a running check as soon as the application terminates or a modal result is set,
      // without waiting for the hide.
      if ((app != nullptr && app->Terminated()) || form.ModalResult() != mrNone) TQoCustomSpellChecker::StopCheck();
    });
  };
  form.OnHide = [this, previousHide](TObject* sender) {
    if (previousHide) previousHide(sender);
    TQoCustomSpellChecker::StopCheck();
    StopIdleWatch();
  };
}

void TQorDocFrame::StopIdleWatch() {
  if (idleId_ != 0 && MainLoop() != nullptr) MainLoop()->RemoveIdleHandler(idleId_);
  // Zero stands for no handler, so a repeat call does nothing; both the hide handler and the
  // destructor come here.
  idleId_ = 0;
}

}  // namespace qor

/*
 * Turns a list of code items into the state of the toolbar's attributes and hands edits a
 * validated copy of that list. SetEntities normalises the list, then UpdateFromEntities derives
 * the kind set, language and classifier and passes the result to the attributes in list order.
 * Edits run the other way: an attribute calls EntitiesToModify, which reaches the bound provider
 * through FetchEntities. Attributes enter the host's list while being constructed and are detached
 * before they are freed, after which their helpers fall back to defaults or abort.
 */
#include "entityeditors/entitybar/EntityInsightHost.h"

#include <algorithm>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "entityeditors/entitybar/EntityBarAttributes.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

// ---- attributes ---------------------------------------------------------------------

TEntityBarAttribute::TEntityBarAttribute(TEntityInsightHost& host, StringView itemName)
    : host_(&host), itemName_(itemName), action_(new TAction(&host)) {
  action_->SetEnabled(false);
  action_->OnExecute = [this](TObject*) { Execute(); };
  // The host's list takes ownership from inside the base constructor, so an attribute must be
  // created with new and have no second owner. Construction order is also update order.
  host.attributes_.emplace_back(this);
}

TEntityBarAttribute::~TEntityBarAttribute() = default;

IEntityInsightEditor& TEntityBarAttribute::EntityEditor() const {
  if (!host_) return NullEntityInsightEditor();
  return host_->GetProvider()->GetEditor();
}

TSourceLanguage* TEntityBarAttribute::Language() const {
  if (host_ && host_->Language()) return host_->Language();
  return PascalLanguage();
}

TSourceLanguageKind TEntityBarAttribute::LanguageKind() const {
  TSourceLanguage* language = Language();
  return language ? language->LanguageKind() : TSourceLanguageKind::lanPascal;
}

void TEntityBarAttribute::SetUniform(bool value) {
  // Updates often store the same value again; returning here spares the toolbar a repaint.
  if (uniform_ == value) return;
  uniform_ = value;
  if (host_ && host_->Toolbar()) host_->Toolbar()->Paint();
}

TEntityList TEntityBarAttribute::EntitiesToModify() const {
  // Abort raises, so the null host is not dereferenced below and the calling edit ends.
  if (!host_) Abort();
  return host_->FetchEntities();
}

void TEntityBarAttribute::NotAvailable() const {
  String caption = action_->Caption();
  throw EQoToolsException(Format(kEntityBarNotAvailable, {caption}));
}

void TEntityBarItemAttribute::PlaceItem(TMenuItem* item) {
  item_ = item;
  item->SetName(ItemName());
  item->SetAction(&Action());
  if (Host() && Host()->Toolbar()) Host()->Toolbar()->Items().Add(item);
}

void TEntityBarItemAttribute::DrawItemImage(TCanvas& canvas, const TRect& imageRect) {
  if (Uniform()) return;
  canvas.Pen.Color = clBtnShadow;
  canvas.Pen.Width = 2;
  // The frame lies one pixel outside the image on each side: an image at 10, 10, 26, 26 is framed
  // at 9, 9, 27, 27.
  canvas.FrameRect(TRect{imageRect.Left - 1, imageRect.Top - 1, imageRect.Right + 1, imageRect.Bottom + 1});
}

TEntityBarMenuAttribute::TEntityBarMenuAttribute(TEntityInsightHost& host, StringView itemName)
    : TEntityBarItemAttribute(host, itemName) {
  auto* item = new TSubmenuItem(&host);
  item->OnPopup = [this](TObject*) { FillMenu(); };
  PlaceItem(item);
}

TMenuItem* TEntityBarMenuAttribute::AddChoice(StringView caption, int imageIndex, bool checked, bool radio,
                                              std::function<void()> choose) {
  auto* entry = new TMenuItem(Item());
  entry->SetCaption(String(caption));
  entry->SetImageIndex(imageIndex);
  entry->SetRadioItem(radio);
  entry->SetChecked(checked);
  // The callback moves into the entry's handler and runs at some later click, so whatever it
  // captures must still be valid then.
  entry->OnClick = [choose = std::move(choose)](TObject*) { choose(); };
  Item()->Add(entry);
  return entry;
}

TEntityBarToggleAttribute::TEntityBarToggleAttribute(TEntityInsightHost& host, StringView itemName)
    : TEntityBarItemAttribute(host, itemName) {
  auto* item = new TMenuItem(&host);
  // Takes one more than the highest group index on the toolbar, so the toggle shares a group with
  // no item placed before it. Indexes 0, 0 and 2 give 3; an empty toolbar gives 1.
  int group = 0;
  if (TToolbar* toolbar = host.Toolbar()) {
    for (int i = 0; i < toolbar->Items().Count(); ++i) group = std::max(group, toolbar->Items().Items(i)->GroupIndex());
  }
  item->SetGroupIndex(group + 1);
  PlaceItem(item);
}

// ---- the host -------------------------------------------------------------------------

TEntityInsightHost::TEntityInsightHost(TComponent* owner)
    : TComponent(owner),
      classifier_(PascalLanguage()->ClassifierOfItemKind(ckNone)),
      language_(PascalLanguage()),
      languageObserver_(PascalLanguage()) {
  languageObserver_.OnLanguageChanged = [this](TObject*) { LanguageChanged(); };
  toolbar_ = new TToolbar(this);
  toolbar_->SetName(kEditorEntityBarName);
  toolbar_->SetDockMode(TToolbarDockMode::dmCannotFloat);
  toolbar_->SetShowHint(true);
  toolbar_->SetParentShowHint(false);
  toolbar_->SetUpdateActions(false);
  // The toolbar can be destroyed before the host; this registration lets Notification hear of it
  // and drop the pointer.
  toolbar_->FreeNotification(this);
  toolbar_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ToolbarMouseDown(); };
  toolbar_->OnDrawImage = [this](TToolbar*, TMenuItem* item, TCanvas& canvas, const TRect& rect) {
    for (const auto& attribute : attributes_) {
      auto* shown = dynamic_cast<TEntityBarItemAttribute*>(attribute.get());
      if (shown && shown->Item() == item) shown->DrawItemImage(canvas, rect);
    }
  };
  // Must come last: attribute constructors read the toolbar's items and add their own to it.
  CreateAttributes();
}

TEntityInsightHost::~TEntityInsightHost() {
  // Attributes go while the toolbar still exists. The pointer is then cleared before the delete,
  // so code that runs during the toolbar's destruction finds no toolbar.
  ClearAttributeList();
  if (toolbar_) {
    toolbar_->RemoveFreeNotification(this);
    TToolbar* toolbar = toolbar_;
    toolbar_ = nullptr;
    delete toolbar;
  }
  provider_.reset();
}

void TEntityInsightHost::CreateAttributes() { CreateEntityBarAttributes(*this); }

void TEntityInsightHost::ClearAttributeList() {
  // A separate pass, so that no attribute still refers to the host when the first one is
  // destroyed.
  for (const auto& attribute : attributes_) attribute->Detach();
  attributes_.clear();
}

TEntityBarAttribute* TEntityInsightHost::FindAttribute(StringView itemName) const {
  for (const auto& attribute : attributes_)
    if (SameText(attribute->ItemName(), itemName)) return attribute.get();
  return nullptr;
}

TEntityInsightProviderPtr TEntityInsightHost::GetProvider() {
  // The null provider is stored as well as returned, so a following SetProvider(nullptr) counts as
  // a change and resets the attributes.
  if (!provider_) provider_ = NullEntityInsightProvider();
  return provider_;
}

void TEntityInsightHost::SetProvider(TEntityInsightProviderPtr provider) {
  if (provider == provider_) return;
  provider_ = std::move(provider);
  // The kind set and classifier keep their last values until the next SetEntities.
  entities_.clear();
  for (const auto& attribute : attributes_) attribute->Reset();
}

void TEntityInsightHost::ActivateProvider() { GetProvider()->Activate(); }

void TEntityInsightHost::SetEntities(const TEntityList* list) {
  // The list may be this host's own.
  const TEntityList given = list ? *list : TEntityList();
  entities_.clear();
  {
    for (TCodeItem* entity : given) {
      // Dropping null entries here lets later code dereference the elements of entities_ without a
      // test.
      if (!entity) continue;
      if (entity->Kind() == ckMethodImpl || entity->IsRoutine()) {
        // An implementation without a declaration link stays in the list as itself.
        if (TCodeItem* declaration = entity->GetDeclarationLink()) entity = declaration;
      }
      entities_.push_back(entity);
    }
  }
  UpdateFromEntities();
}

namespace {

TCodeItemKind ContainerKindOf(const TCodeItem& entity) {
  // The walk starts at the parent, so an entity that is itself a container reports what encloses
  // it, not its own kind.
  for (TCodeItem* parent = entity.Parent(); parent; parent = parent->Parent())
    if (IsContainerKind(parent->Kind())) return parent->Kind();
  return ckCustom;
}

}  // namespace

void TEntityInsightHost::UpdateFromEntities() {
  const TCodeItems oldKindSet = kindSet_;
  kindSet_ = TCodeItems();
  TCodeItemKind common = ckNone;
  for (size_t i = 0; i < entities_.size(); ++i) {
    TCodeItem* entity = entities_[i];
    // The set has no bit for a kind at or above the count; such an entity still takes part in the
    // container comparison.
    if (entity->Kind() < kCodeItemKindCount) kindSet_.Include(entity->Kind());
    const TCodeItemKind container = ContainerKindOf(*entity);
    // The first entity sets the kind and any disagreement makes it ckCustom for good: class,
    // module, class ends as ckCustom, because the third entry no longer matches. An empty list
    // leaves ckNone.
    if (i == 0)
      common = container;
    else if (container != common)
      common = ckCustom;
  }
  const bool kindsChanged = !(kindSet_ == oldKindSet);
  if (kindsChanged && toolbar_) {
    // WM_CANCELMODE makes the toolbar leave modes such as mouse capture before its items change
    // under the user.
    TMessage cancel;
    cancel.Msg = WM_CANCELMODE;
    toolbar_->WndProc(cancel);
  }
  // Must precede the classifier lookup, which asks the current language. With no entities the
  // previous language stays.
  if (!entities_.empty()) SetLanguage(entities_.front()->GetLanguage());
  classifier_ = language_->ClassifierOfItemKind(common);
  if (kindsChanged && toolbar_) toolbar_->BeginUpdate();
  // Pairs EndUpdate with the BeginUpdate above even when an attribute raises. The pointer is null
  // when no update was begun.
  struct TEndUpdate {
    TToolbar* toolbar;
    ~TEndUpdate() {
      if (toolbar) toolbar->EndUpdate();
    }
  } endUpdate{kindsChanged ? toolbar_ : nullptr};
  for (const auto& attribute : attributes_) attribute->UpdateAttribute(entities_, kindSet_, *classifier_);
}

void TEntityInsightHost::SetLanguage(TSourceLanguage* language) {
  if (!language || language == language_) return;
  language_ = language;
  // The observer moves along with language_, so its change event concerns the language now shown.
  languageObserver_.SetLanguage(language);
  LanguageChanged();
}

void TEntityInsightHost::LanguageChanged() {
  for (const auto& attribute : attributes_) attribute->LanguageChanged();
}

void TEntityInsightHost::LayoutAttributes() {
  for (const auto& attribute : attributes_) attribute->Layout();
}

void TEntityInsightHost::ClearAttributes() {
  for (const auto& attribute : attributes_) attribute->Clear();
}

void TEntityInsightHost::UpdateAttributeStates() {
  for (const auto& attribute : attributes_) attribute->UpdateStates();
}

TEntityList TEntityInsightHost::FetchEntities() {
  // The provider prunes a copy: if it removes one of three entities, the edit gets two while
  // Entities() still has three. If it raises, no list reaches the edit.
  TEntityList list = entities_;
  GetProvider()->ValidateEntities(list);
  return list;
}

void TEntityInsightHost::ToolbarMouseDown() {
  TCustomForm* form = toolbar_ ? toolbar_->ParentForm() : nullptr;
  TWinControl* focused = form ? form->ActiveControl() : nullptr;
  bool inside = false;
  // Walks up from the focused control, so a click on the toolbar does not take the focus from a
  // box inside it.
  for (TControl* c = focused; c; c = c->Parent())
    if (c == toolbar_) inside = true;
  if (!inside && toolbar_ && toolbar_->CanFocus()) {
    try {
      toolbar_->SetFocus();
    } catch (const Exception&) {
      // The toolbar cannot take the focus here: the provider still wakes up.
    }
  }
  ActivateProvider();
}

void TEntityInsightHost::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == toolbar_) {
    // Cleared first, so attributes being freed cannot reach the dying toolbar through the host.
    toolbar_ = nullptr;
    ClearAttributeList();
  }
}

// ---- the declaration hint -----------------------------------------------------------

String DeclarationHintText(const String& declaration, int width, int indent) {
  TStringList lines;
  {
    // The block destroys the filters before the lines are counted, so any text they write on
    // destruction is included.
    TStringsText target(&lines, false);
    // Widths below 20 are raised to 20, which also covers zero and negative values.
    TWrapFilter wrap(&target, indent, std::max(width, 20), false);
    TStringList source;
    source.SetText(declaration);
    for (int i = 0; i < source.Count(); ++i) wrap.WriteLine(source[i]);
  }
  const int count = lines.Count();
  String text;
  for (int i = 0; i < count && i < kDeclarationHintLines; ++i) {
    // The truncation line takes the last slot, so it counts the line it displaces: of 12 lines,
    // seven are shown and the eighth reports 5. Exactly 8 lines are shown in full.
    String line = (count > kDeclarationHintLines && i == kDeclarationHintLines - 1)
                      ? Format(u"... [truncated %d lines]", {count - (kDeclarationHintLines - 1)})
                      : lines[i];
    while (!line.empty() && line.back() <= u' ') line.pop_back();
    if (i > 0) text += u"\\N";
    text += line;
  }
  return text;
}

}  // namespace qor

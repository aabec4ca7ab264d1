/*
 * Connects editable objects with their editors and gives lists of such objects their drawing,
 * order and keys. TEditable::Edit leads to EditObject, which has the live factory look up the
 * object's EditorId, constructs that editor and runs it. The class of TQoEditor itself is the
 * fallback for an unknown id or when no factory exists, and it only shows a notice. TEditableList
 * takes its sorting and comparison from the item class it is given.
 */
#include "foundation/forms/Editable.h"

#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The one live factory, not owned through this pointer: the constructor sets it and the destructor
// clears it, whoever created the object.
TEditorFactory* g_factory = nullptr;
// The factory InitEditorFactory created (freed by DoneEditorFactory).
std::unique_ptr<TEditorFactory> g_ownedFactory;

}  // namespace

// ---- TEditable -------------------------------------------------------------------

bool TEditable::Edit() { return TEditorFactory::EditObject(*this); }

// ---- TQoEditor -------------------------------------------------------------------

bool TQoEditor::Execute() {
  AskUser(kNoEditorFound, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
  return true;
}

// ---- TEditorFactory -----------------------------------------------------------------

TEditorFactory::TEditorFactory() {
  // A constructor that throws runs no destructor, so the first factory stays registered.
  if (g_factory) throw EInvalidOperation(u"An editor factory already exists");
  g_factory = this;
}

TEditorFactory::~TEditorFactory() {
  if (g_factory == this) g_factory = nullptr;
}

TEditorFactory* TEditorFactory::Instance() { return g_factory; }

void TEditorFactory::RegisterEditor(const TQoEditorClass& editorClass) {
  // Refused here because CreateEditor calls construct without a check.
  if (!editorClass.construct) {
    throw EInvalidOperation(
        Format(u"Editor class %s has no constructor", {editorClass.name ? editorClass.name : u"(unnamed)"}));
  }
  // The address is stored, not a copy, so editorClass must stay alive while it is registered.
  classes_.Register(editorClass.editorId, &editorClass);
}

void TEditorFactory::RegisterEditors(std::initializer_list<const TQoEditorClass*> editorClasses) {
  for (const TQoEditorClass* editorClass : editorClasses) {
    if (editorClass) RegisterEditor(*editorClass);
  }
}

// Only the id counts, not which class object is passed.
void TEditorFactory::UnregisterEditor(const TQoEditorClass& editorClass) { classes_.Unregister(editorClass.editorId); }

void TEditorFactory::UnregisterEditors(std::initializer_list<const TQoEditorClass*> editorClasses) {
  for (const TQoEditorClass* editorClass : editorClasses) {
    if (editorClass) UnregisterEditor(*editorClass);
  }
}

const TQoEditorClass* TEditorFactory::FindEditorClass(uint16_t id, int& index) const {
  index = classes_.IndexOf(id);
  return index < 0 ? nullptr : classes_.At(index).value;
}

const TQoEditorClass& TEditorFactory::EditorClassFor(uint16_t id) const {
  int index = -1;
  const TQoEditorClass* found = FindEditorClass(id, index);
  return found ? *found : TQoEditor::kClass;
}

std::unique_ptr<TQoEditor> TEditorFactory::CreateEditor(TEditable& editable) const {
  return EditorClassFor(editable.EditorId()).construct(editable);
}

bool TEditorFactory::EditObject(TEditable& editable) {
  std::unique_ptr<TQoEditor> editor =
      g_factory ? g_factory->CreateEditor(editable) : TQoEditor::kClass.construct(editable);
  // An unknown id still gets the fallback editor, so this is reached only when construct itself
  // returns null.
  if (!editor) return false;
  return editor->Execute();
}

void InitEditorFactory() {
  // With a factory made elsewhere g_ownedFactory stays empty, and DoneEditorFactory then leaves
  // that factory alone.
  if (g_factory) return;
  g_ownedFactory = std::make_unique<TEditorFactory>();
}

void DoneEditorFactory() { g_ownedFactory.reset(); }

// ---- TListable ---------------------------------------------------------------------

void TListable::DrawItem(TCanvas& canvas, const TRect& rect) const {
  canvas.FillRect(rect);
  const String text = GetListText();
  // Centres the text: Top 10, a height of 20 and a text height of 14 give 13. A text taller than
  // the rectangle starts above it.
  const int y = rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2;
  canvas.TextOut(rect.Left + 2, y, text);
}

void TListable::UpdateMaxWidth(int& maxWidth) const {
  const int width = GetTextWidth();
  // A running maximum: the caller sets the start value and passes the same variable for item after
  // item.
  if (width > maxWidth) maxWidth = width;
}

// ---- TEditableList -------------------------------------------------------------------

TEditableList::TEditableList(const TListableClass* itemClass) {
  SetSortable(true);
  SetOwnsItems(true);
  SetDuplicates(cdFreeAndRaise);
  SetItemClass(itemClass);
}

void TEditableList::SetItemClass(const TListableClass* itemClass) {
  if (itemClass == itemClass_) return;
  // The present items were ordered and keyed by the old class, so they go while itemClass_ still
  // names it. Setting the same class again returns above and keeps them.
  Clear();
  itemClass_ = itemClass;
  SetSorted(itemClass != nullptr && itemClass->canSort);
}

int TEditableList::Compare(TCollectionKey key1, TCollectionKey key2) const {
  if (itemClass_ && itemClass_->compare) return itemClass_->compare(key1, key2);
  return TCollection::Compare(key1, key2);
}

TCollectionKey TEditableList::KeyOf(const TObject* item) const {
  if (!item) return nullptr;
  // The key made here is what Compare hands to the item class, so KeyOf of the items and compare
  // of their class must agree on what a key points to. An object that is no TListable gets the
  // base key.
  if (const auto* listable = dynamic_cast<const TListable*>(item)) return listable->KeyOf();
  return TCollection::KeyOf(item);
}

}  // namespace qor

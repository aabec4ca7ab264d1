// Objects the user edits in a dialog, and the factory that finds the dialog.
//
// A TEditable does not know its dialog: it names an editor id, and the one
// process-wide TEditorFactory maps editor ids to editor classes (TQoEditor
// descendants) that the dialog units register at start-up by explicit calls.
// TEditable::Edit opens whatever editor is registered for the object's id;
// without one the default editor only informs the user (through the dialog
// service) and the edit counts as confirmed.
//
// An editor class is described by a constant TQoEditorClass (name, id and
// constructor), which stands for the class reference of the platform:
//
//   class TSnippetEditor : public TQoEditor {
//    public:
//     static constexpr TQoEditorClass kClass{u"TSnippetEditor", 23, &ConstructEditor<TSnippetEditor>};
//     using TQoEditor::TQoEditor;
//     bool Execute() override;
//   };
//   ...
//   TEditorFactory::Instance()->RegisterEditor(TSnippetEditor::kClass);   // at start-up
//
// TListable adds what sorted, owner-drawn lists need, and TEditableList is a
// collection of listables of one class (described by a TListableClass).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "foundation/core/Collections.h"
#include "platform/rtl/classes/ClassRegistry.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Canvas.h"

namespace qor {

class TEditable;
class TQoEditor;

// The message of the default editor.
inline constexpr const Char* kNoEditorFound = u"No editor found for this entity. Default properties will be used.";

// ---- editable objects ----------------------------------------------------------

class TEditable : public TPersistent {
  QOR_PERSISTENT_CLASS(TEditable)

 public:
  // Opens the editor registered for this object (TEditorFactory::EditObject);
  // true when the user confirmed.
  virtual bool Edit();
  // The editor id; 0 (no specific editor) by default.
  virtual uint16_t EditorId() const { return 0; }
};

// ---- editors -------------------------------------------------------------------

using TEditorConstructor = std::unique_ptr<TQoEditor> (*)(TEditable& editable);

// An editor class: its name, the id it handles and its constructor.
// Descriptors are constants with static storage; the factory keeps pointers
// to them.
struct TQoEditorClass {
  const Char* name;
  uint16_t editorId;
  TEditorConstructor construct;
};

template <class E>
std::unique_ptr<TQoEditor> ConstructEditor(TEditable& editable) {
  return std::make_unique<E>(editable);
}

// The base of every editor. The base editor shows kNoEditorFound in an
// information box through AskUser (foundation/core/UserQuestions.h) and answers
// true.
class TQoEditor : public TObject {
 public:
  static const TQoEditorClass kClass;

  explicit TQoEditor(TEditable& editable) : editable_(&editable) {}
  ~TQoEditor() override = default;
  TQoEditor(const TQoEditor&) = delete;
  TQoEditor& operator=(const TQoEditor&) = delete;

  // Runs the editor; true when the user confirmed.
  virtual bool Execute();

  TEditable& Editable() const { return *editable_; }

 private:
  TEditable* editable_;
};

inline constexpr TQoEditorClass TQoEditor::kClass{u"TQoEditor", 0, &ConstructEditor<TQoEditor>};

// Editor classes by ascending id, at most one per id. Exactly one factory
// exists at a time: the constructor stores it as Instance() (and raises
// EInvalidOperation when one already exists), the destructor clears it. The
// library's start-up creates it with InitEditorFactory before the dialog
// units register their editors, and frees it with DoneEditorFactory.
class TEditorFactory {
 public:
  TEditorFactory();
  ~TEditorFactory();
  TEditorFactory(const TEditorFactory&) = delete;
  TEditorFactory& operator=(const TEditorFactory&) = delete;

  // The process-wide factory, nullptr before start-up and after shut-down.
  static TEditorFactory* Instance();

  // Inserts the class before the first one with a greater id; a class whose
  // id is already registered is ignored (the first registration wins).
  // EInvalidOperation for a class without constructor.
  void RegisterEditor(const TQoEditorClass& editorClass);
  void RegisterEditors(std::initializer_list<const TQoEditorClass*> editorClasses);
  // Removes the class registered under editorClass's id, whichever class
  // that is; nothing when the id is not registered.
  void UnregisterEditor(const TQoEditorClass& editorClass);
  void UnregisterEditors(std::initializer_list<const TQoEditorClass*> editorClasses);

  // The class registered for id and its index; nullptr (index -1) when none.
  const TQoEditorClass* FindEditorClass(uint16_t id, int& index) const;
  // FindEditorClass, or TQoEditor::kClass when none.
  const TQoEditorClass& EditorClassFor(uint16_t id) const;
  // An editor of EditorClassFor(editable.EditorId()) on the editable.
  std::unique_ptr<TQoEditor> CreateEditor(TEditable& editable) const;

  int Count() const { return classes_.Count(); }
  // The registered classes in id order.
  const TQoEditorClass& EditorClassAt(int index) const { return *classes_.At(index).value; }

  // Creates the editor for the editable through the process-wide factory
  // (the default editor when there is none), runs it and frees it, also
  // when Execute raises. Answers Execute's result.
  static bool EditObject(TEditable& editable);

 private:
  TClassRegistry<uint16_t, const TQoEditorClass*> classes_;
};

// Start-up and shut-down of the process-wide factory. Init creates it when
// none exists; Done frees the one Init created.
void InitEditorFactory();
void DoneEditorFactory();

// ---- listables -------------------------------------------------------------------

using TListableCompare = int (*)(TCollectionKey key1, TCollectionKey key2);

// A listable class as lists of it see it: the class-level Compare of its
// keys and whether lists of it keep their items sorted.
struct TListableClass {
  const Char* name;
  TListableCompare compare;
  bool canSort;
};

class TListable : public TEditable {
  QOR_PERSISTENT_CLASS(TListable)

 public:
  static const TListableClass kClass;

  // The class-level comparison of two keys: 0 for the same pointer, else -1.
  static int Compare(TCollectionKey key1, TCollectionKey key2) { return key1 == key2 ? 0 : -1; }

  // The sort and search key of this object, as its own class defines it:
  // the object itself by default.
  virtual TCollectionKey KeyOf() const { return static_cast<const TObject*>(this); }
  // Fills rect with the canvas brush and draws GetListText 2 pixels from the
  // left, on one line, vertically centred ('&' is drawn as it is).
  virtual void DrawItem(TCanvas& canvas, const TRect& rect) const;
  virtual String GetName() const { return String(); }
  // The width the list text needs; 0 by default.
  virtual int GetTextWidth() const { return 0; }
  // The text shown in lists; GetName by default.
  virtual String GetListText() const { return GetName(); }
  // Raises maxWidth to GetTextWidth when that is larger.
  void UpdateMaxWidth(int& maxWidth) const;
};

inline constexpr TListableClass TListable::kClass{u"TListable", &TListable::Compare, false};

// A collection of listables of one class: Sortable, owning its items, and
// refusing an item with a present key by freeing it and raising
// EContainerError (cdFreeAndRaise). It is sorted exactly when its item class
// can sort.
class TEditableList : public TCollection {
  QOR_PERSISTENT_CLASS(TEditableList)

 public:
  explicit TEditableList(const TListableClass* itemClass);

  const TListableClass* ItemClass() const { return itemClass_; }
  // Nothing when unchanged; otherwise frees the items, stores the class and
  // sets Sorted exactly when the class is set and can sort.
  virtual void SetItemClass(const TListableClass* itemClass);

  // The item class's Compare, else the collection's.
  int Compare(TCollectionKey key1, TCollectionKey key2) const override;
  // nullptr for nullptr; the KeyOf of a listable item's own class; the
  // collection's key for anything else.
  TCollectionKey KeyOf(const TObject* item) const override;

  TListable* GetListable(int index) const { return dynamic_cast<TListable*>(GetItem(index)); }

 private:
  const TListableClass* itemClass_ = nullptr;
};

}  // namespace qor

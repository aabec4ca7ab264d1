// TCSharpImportEditor: a C# module editor over a private text (pasted
// entity text, or text an interface wizard prepares) instead of an IDE
// buffer.
//
// The editor parses its text with its own C# explorer, so every operation
// of TCSharpModuleEditor (renaming, modifiers, bodies, accessor blocks) can
// rewrite the text before a paste copies its entities into the real module
// of the owner editor. Operations on the text do not re-parse by
// themselves: Reparse does, and every item pointer into the text's model
// is stale after it. The editor has no view and no designer; its rename
// options are its own (the defaults, without the type-parameter warning),
// so a rename inside the text never asks the user and never changes the
// user's settings.
//
// PrepareTypeFor adapts the text's first type to a target classifier of
// the real module:
//   - an interface pasted into a class kind that supports interfaces is
//     implemented through the interface wizard (the hook
//     ImplementInterface of TCSharpEditorHooks; without it
//     kInterfaceWizardNotAvailable before anything is written) and its
//     name joins the class header's interface list (AddInterfaceToClass);
//   - any other type is renamed to the target's name inside the text, so
//     every use of the old name in the text follows;
//   - when the kinds differ, each member's access modifiers are rewritten
//     for the target kind (none in an interface; in a struct protected
//     becomes private and protected internal internal), method bodies are
//     added or removed (even non-empty ones: they are the paste's copies),
//     property accessor blocks get bodies or become auto accessors, and
//     event accessors are added or removed as the target needs them.
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TEventItem;
class TMethodItem;
class TPropertyItem;

inline constexpr const Char* kNoTypeToCopy = u"Operation cancelled: No type found to copy";
inline constexpr const Char* kInterfaceWizardNotAvailable = u"The Implement Interface wizard is not available yet";

class TCSharpImportEditor : public TCSharpModuleEditor {
 public:
  // lines: the text (copied; nullptr for none); owner: the editor of the
  // real module (not owned), whose options the text is written with.
  TCSharpImportEditor(const TStrings* lines, TCSharpModuleEditor& owner);
  ~TCSharpImportEditor() override;

  TCSharpModuleEditor& Owner() const { return owner_; }
  TStringList& Text() { return text_; }
  const TStringList& Text() const { return text_; }
  TModuleItem& Module() const { return explorer_.Model(); }

  // Unless lines is the own text, the text becomes a copy of lines (empty
  // for nullptr); then Reparse.
  void LoadText(const TStrings* lines);
  void Reparse();
  TCSharpIntelliReplaceOptions& IntelliReplaceOptions() override { return *renameOptions_; }

  // The first item of those kinds in the text (depth first);
  // kNoTypeToCopy when there is none.
  TCodeItem& FirstItemOfKinds(TCodeItems kinds) const;
  // The first classifier.
  TClassItem& FirstType() const;
  // The module's only child when it is a delegate, else nullptr.
  TCodeItem* SingleDelegate() const;
  // item has direct children that are classifiers, delegates or enums.
  static bool HasTypes(const TCodeItem& item);
  // The first of the module, its namespaces, enums and classifiers (the
  // module first) that HasTypes; nullptr when none.
  TCodeItem* FirstTypeContainer() const;
  bool HasTypesAnywhere(const TCodeItem& item) const { return HasTypes(item) || FirstTypeContainer() != nullptr; }

  // See the header comment; answers the adapted first type of the text.
  TClassItem& PrepareTypeFor(TClassItem& target);
  // Set when the last PrepareTypeFor implemented an interface instead of
  // preparing a type to copy.
  bool InterfaceImplemented() const { return interfaceImplemented_; }

  // For the interface wizard: the listed entities of the text deleted
  // bottom-up in one transaction; a method's declaration re-rendered and a
  // property rebuilt in the real module through the owner editor.
  void DeleteEntitiesDirect(const TEntityList& list);
  void UpdateMethodDeclaration(TMethodItem& method);
  void UpdateProperty(TPropertyItem& property, TPropertyItem& newProperty);

 private:
  void ImplementInterfaceIn(TClassItem& target, TClassItem& interfaceItem);
  void AdaptModifiers(TClassItem& type, const TClassItem& target);
  void AdaptBodies(TClassItem& type, TClassItem& target);

  TCSharpModuleEditor& owner_;
  std::unique_ptr<TCSharpIntelliReplaceOptions> renameOptions_;
  mutable TCSharpModuleExplorer explorer_;
  TStringList text_;
  std::unique_ptr<TStringsSynchronizer> synchronizer_;
  std::unique_ptr<TStringsEditorInterface> editorView_;
  bool interfaceImplemented_ = false;
};

// The owner editor adds interfaceName to the interface list of classItem
// (not for a bad-formatted class or one whose ancestor is that interface;
// nothing when the list has it already) and re-renders its header.
void AddInterfaceToClass(TCSharpModuleEditor& editor, TClassItem& classItem, const String& interfaceName);

}  // namespace qor

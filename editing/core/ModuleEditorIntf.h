// The groups of entity operations that only some module editors support.
//
// Every module editor is an IModuleEditor. The concrete Pascal editor adds
// IClassModuleEditor, IRefactoringModuleEditor and IEntityInsightEditor, the
// concrete C# editor all four. A caller asks for a group through its
// accessor (ClassModuleEditorOf, ...), which answers the editor itself when
// it supports the group, else a shared null object, so a caller never tests
// for nullptr: IsNull tells them apart. The null class and refactoring
// editors raise "This function is not implemented" from every operation;
// the null entity-insight editor does nothing.
//
// The interfaces do not own the editor: callers hold them only for the
// duration of one command. The null objects live for the process.
#pragma once

#include <functional>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleItem;
class TModuleEditor;
// The data of the entity dialogs and wizards, defined with the commands that
// fill them.
class TParamWizardData;

using TEntityList = std::vector<TCodeItem*>;
using TMemberCompare = std::function<int(TCodeItem* a, TCodeItem* b)>;

class IModuleEditor {
 public:
  virtual ~IModuleEditor() = default;
  // False for every module editor, true for every null object.
  virtual bool IsNull() const = 0;
};

class IClassModuleEditor : public virtual IModuleEditor {
 public:
  // Inserts a classifier declaration given as text; answers its line.
  virtual int AddClassifier(TModuleItem* module, TClassKind kind, const TStrings& lines, const String& name) = 0;
  // kind 1 class, 2 interface, 3 record.
  virtual void AddClass(int kind) = 0;
  virtual void AddDelegate() = 0;
  virtual void AddDelegateDefault() = 0;
  virtual void AddDelegateFromProc(int kind, TCodeItem* proc) = 0;
  virtual void DelegateFromMethod() = 0;
  virtual void AddDescendant() = 0;
  virtual void ImplementIndexer(TCodeItem* item) = 0;
  virtual void AddIndexer() = 0;
  virtual void CopyMembersInto(TCodeItem* targetClass, TCodeItem* sourceClassifier) = 0;
  virtual void ChangeClassHeader(TCodeItem* item, const String& text) = 0;
};

class IRefactoringModuleEditor : public virtual IModuleEditor {
 public:
  virtual void AddFactoryMethod(TCodeItem* classItem) = 0;
  virtual void AddLocalVariable() = 0;
  virtual void ConvertEntity(TCodeItem* classItem, TCodeItem* item, TCodeItemKind kind) = 0;
  // toKind ckField, ckMethod or ckProperty.
  virtual void ConvertMember(TCodeItemKind toKind) = 0;
  virtual void ConvertMembers(TCodeItem* item, const TEntityList& list, TCodeItemKind kind) = 0;
  virtual void ExtractMethod() = 0;
  virtual void ExtractProperty() = 0;
  virtual void InsertComponentName() = 0;
  virtual void IntroduceParameterObject(TCodeItem* proc) = 0;
  virtual void EditParameters(TParamWizardData*& data) = 0;
  virtual void RenameParameter() = 0;
  virtual void ConvertMethodToClass(TCodeItem* proc) = 0;
};

// Operations on the entities selected in the entity bar.
class IEntityInsightEditor : public virtual IModuleEditor {
 public:
  virtual void AddMethodImplementations(const TEntityList& list, const String& bodyCode) = 0;
  virtual void SetCallConvention(const TEntityList& list, TCallConvention callConvention) = 0;
  virtual void Reserved() = 0;
  virtual void SetFieldKind(const TEntityList& list, TFieldKind kind) = 0;
  virtual void SetHintDirectives(const TEntityList& list, THintDirectives directives) = 0;
  // The directives selected by mask become their values in directives.
  virtual void SetMethodBinding(const TEntityList& list, TMethodDirectives directives, TMethodDirectives mask) = 0;
  virtual void ApplyParamWizard(const TEntityList& list, TParamWizardData* data) = 0;
  virtual void ChangeType(const TEntityList& list, const String& typeName) = 0;
  virtual void ChangeVisibility(const TEntityList& list, TVisibility visibility) = 0;
  virtual void RenameEntity(TCodeItem* item, const String& newName) = 0;
};

class ICSharpModuleEditor : public virtual IModuleEditor {
 public:
  virtual void ChangeModifiers(const TEntityList& list) = 0;
  virtual void RearrangeMembers(TCodeItem* item, const TMemberCompare& compare) = 0;
};

// ---- null objects ------------------------------------------------------------------

class TNullModuleEditor : public virtual IModuleEditor {
 public:
  bool IsNull() const override { return true; }
};

// Every operation raises EQoToolsException "This function is not implemented".
class TNullClassEditor final : public TNullModuleEditor, public IClassModuleEditor {
 public:
  int AddClassifier(TModuleItem*, TClassKind, const TStrings&, const String&) override;
  void AddClass(int) override;
  void AddDelegate() override;
  void AddDelegateDefault() override;
  void AddDelegateFromProc(int, TCodeItem*) override;
  void DelegateFromMethod() override;
  void AddDescendant() override;
  void ImplementIndexer(TCodeItem*) override;
  void AddIndexer() override;
  void CopyMembersInto(TCodeItem*, TCodeItem*) override;
  void ChangeClassHeader(TCodeItem*, const String&) override;
};

// Every operation raises EQoToolsException "This function is not implemented".
class TNullRefactoringEditor final : public TNullModuleEditor, public IRefactoringModuleEditor {
 public:
  void AddFactoryMethod(TCodeItem*) override;
  void AddLocalVariable() override;
  void ConvertEntity(TCodeItem*, TCodeItem*, TCodeItemKind) override;
  void ConvertMember(TCodeItemKind) override;
  void ConvertMembers(TCodeItem*, const TEntityList&, TCodeItemKind) override;
  void ExtractMethod() override;
  void ExtractProperty() override;
  void InsertComponentName() override;
  void IntroduceParameterObject(TCodeItem*) override;
  void EditParameters(TParamWizardData*&) override;
  void RenameParameter() override;
  void ConvertMethodToClass(TCodeItem*) override;
};

// Every operation does nothing.
class TNullEntityInsightEditor final : public TNullModuleEditor, public IEntityInsightEditor {
 public:
  void AddMethodImplementations(const TEntityList&, const String&) override {}
  void SetCallConvention(const TEntityList&, TCallConvention) override {}
  void Reserved() override {}
  void SetFieldKind(const TEntityList&, TFieldKind) override {}
  void SetHintDirectives(const TEntityList&, THintDirectives) override {}
  void SetMethodBinding(const TEntityList&, TMethodDirectives, TMethodDirectives) override {}
  void ApplyParamWizard(const TEntityList&, TParamWizardData*) override {}
  void ChangeType(const TEntityList&, const String&) override {}
  void ChangeVisibility(const TEntityList&, TVisibility) override {}
  void RenameEntity(TCodeItem*, const String&) override {}
};

// ---- accessors ----------------------------------------------------------------------

// The editor's interface when editor is not nullptr and supports it, else
// the shared null object.
IClassModuleEditor& ClassModuleEditorOf(TModuleEditor* editor);
IRefactoringModuleEditor& RefactoringModuleEditorOf(TModuleEditor* editor);
IEntityInsightEditor& EntityInsightEditorOf(TModuleEditor* editor);
IEntityInsightEditor& NullEntityInsightEditor();

}  // namespace qor

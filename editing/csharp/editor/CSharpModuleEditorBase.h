// TCustomCSModuleEditor: the C# layer over TModuleEditor.
//
// Language 2, the block primitives members are inserted with (a one-line
// block is opened so that "}" stands on a line of its own), declarations
// rewritten in the ranges the C# edit information names, identifiers
// renamed inside one item, and the type of an assigned expression. The
// operations it answers for the module editor hand over to their own files:
// the local variable (CSharpLocalVariable.h), the parameter proposals
// (CSharpParameters.h), the surround wizards (CSharpSurroundWizards.h) and
// the explaining variable (CSharpExplainingVariable.h). Main thread only.
#pragma once

#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditor.h"
#include "editing/csharp/editor/CSharpSurroundWizards.h"
#include "editing/records/SurroundTemplateData.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TCSharpEditInfo;
class TMethodItem;
class TParamWizardData;

inline constexpr const Char* kBadOrIrregularEntity = u"Cannot edit bad or irregular formatted entity %s";
inline constexpr const Char* kCannotExtractEditInfo = u"Cannot extract editing information";
inline constexpr const Char* kNoEditorView = u"The module editor has no editor view";
inline constexpr const Char* kCaretNotReadable = u"Cannot read the caret position of the editor";

// A caret place of the editor view: a 0-based line and character index.
struct TCaretPlace {
  int Line = 0;
  int Index = 0;
};

// The type the variable history of C# remembers for name (names compare
// exactly), else the Hungarian type of name; empty when neither knows it.
String CSharpRememberedType(const String& name);

class TCustomCSModuleEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;

  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
  // Inherited, then the model's regions brought up to date.
  void SyncFromEditor() override;

  // Block bounds whose start line is before their end line.
  static bool HasMultiLineBlock(const TCodeItem& item);
  // The first token after the opening brace is not "}".
  bool HasBlockContent(const TCodeItem& item) const;
  // A block on one line is split before its "}" so that members can go in
  // between. Refused as bad formatted: an unplaced item, one without block
  // bounds, and a one-line block with children.
  void EnsureOpenBlock(TCodeItem& item);
  // EnsureOpenBlock (the module: nothing).
  void SplitOneLineBlock(TCodeItem* container);
  // Once per class (Normalized): kBadOrIrregularEntity for a stub, then
  // SplitOneLineBlock.
  void PrepareClassBlock(TClassItem& classItem);

  // Refuses a bad-formatted item, then EnsureOpenBlock; a class is
  // prepared once (Normalized).
  void PrepareBlock(TCodeItem& item);

  // The item's edit information read from the loaded lines;
  // kCannotExtractEditInfo when the extractor fails.
  std::unique_ptr<TCSharpEditInfo> GetEditInfo(TCodeItem& item) const;
  // The declaration range of the item's edit information becomes the
  // item's declaration text. kBadFormattedItem when the range is unknown.
  void UpdateDeclaration(TCodeItem& item);
  // Only the name's range becomes the item's name (the type's range
  // typeText) when the edit information knows it, else UpdateDeclaration.
  void UpdateName(TCodeItem& item);
  void UpdateType(TCodeItem& item, const String& typeText);
  // Every identifier oldName inside the item (for an item with a block from
  // its opening to its closing brace; the whole text for the module)
  // becomes newName; the prolog first when IncludeProlog.
  [[nodiscard]] bool RenameInItem(TCodeItem& item, const String& oldName, const String& newName);
  // After the first "=" of text: "true"/"false" the Boolean type, a string
  // or character literal the string type, "new X" / "as X" the (dotted) X.
  [[nodiscard]] static bool FindAssignedType(const String& text, String& typeName);

  // The item's entity dialog (its Edit).
  void EditItem(TCodeItem* item) override;
  // The method's body lines: the concrete editor's.
  virtual void InsertMethodCode(TClassItem&, TMethodItem&, const TStrings&) {}

  // DetectCSharpParameters (editing/csharp/editor/CSharpParameters.h).
  void DetectParameters(TParamWizardData* data) override;
  // AddCSharpLocalVariable (editing/csharp/editor/CSharpLocalVariable.h).
  void AddLocalVariable() override;
  // "TryFinallyWizard" and "BlockWizard" (editing/csharp/editor/CSharpSurroundWizards.h),
  // else inherited.
  [[nodiscard]] bool GetSurroundWizardText(const String& wizardName, const TStrings& macros,
                                           TSurroundTemplateData& data, TRect& range) override;
  // CSharpExpressionSelector, when installed, else the parentheses wizard
  // (editing/text/templates/ParenthesesWizard.h).
  void SelectParenthesesExpression() override;
  // TCSAddExplainingVarRefactoring (editing/csharp/editor/CSharpExplainingVariable.h).
  void AddExplainingVariable() override;
  // The caret of the editor view (no flush first). EInvalidOperation
  // kNoEditorView without a view (a wiring error); kCaretNotReadable when
  // the view cannot tell where its caret is.
  [[nodiscard]] TCaretPlace CaretPlace() const;
  // The method with block bounds at a line and character index;
  // kOnlyOnMethodImplementations when there is none.
  TMethodItem& MethodAt(int line, int index);
};

}  // namespace qor

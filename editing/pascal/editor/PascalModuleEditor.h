// TPascalModuleEditor: the module editor base of Object Pascal modules
// (units, programs, libraries, packages).
//
// It adds to TModuleEditor what only the Pascal layout has: an interface and
// an implementation section, stand-alone routines whose declaration and
// implementation are two items, uses clauses and the form resource line.
// The concrete Pascal editor derives from it; this base supplies the
// primitives the Pascal operations build on:
//
//   - insertion lines (all 0-based, clamped to the text): where a new
//     routine declaration, implementation, type or uses clause goes; no
//     line of the implementation section is ever above the form resource
//     directive ({$R *.dfm});
//   - InsertDeclaration / InsertImplementation, which write an item with the
//     blank-line rules of its kind and set its positions, so that the rest
//     of the same transaction works on the model without a re-parse;
//   - UpdateDeclaration, the method body range, the routine at the caret,
//     type look-up through the module cache and the Pascal surround texts.
//
// The primitives that need no more than the editor's text are functions of
// their own beside it: the heading check (PascalHeadings.h), the routine
// pairs (PascalRoutineItems.h) and the identifier look-ups
// (PascalIdentifiers.h).
//
// Module-level items carry the visibility of their section: the interface
// section's items are public, the implementation section's private.
//
// Deletion is never widened: a local routine listed for deletion is
// deleted alone, never replaced by the routine that encloses it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/sorting/Rearrangement.h"
#include "editing/tools/TokenList.h"

namespace qor {

class TClassItem;
class TDelegateItem;
class TProcData;
class TProcItem;
class TUsesClause;

inline constexpr const Char* kNoProcAtCursor = u"No method or procedure at cursor position";
inline constexpr const Char* kHeadingKeepsDirective =
    u"Cannot rewrite the heading of %s: line %d holds a compiler directive or comment that would be lost. Nothing was "
    u"changed";
inline constexpr const Char* kSortSelectedOnlyCSharp = u"Sorting selected members is only available for C#";
inline constexpr const Char* kNothingFoundToInsert = u"Nothing found to insert";
inline constexpr const Char* kPastingIntoThisContent = u"Pasting into this content";
inline constexpr const Char* kNoMethodsToConvert = u"No methods found to convert to procedures";
inline constexpr const Char* kCannotPasteLocalRoutines = u"Cannot paste local procedures in %s";
inline constexpr const Char* kNormalizeLocalVarsInModuleName = u"Normalize Local Vars In Module";
inline constexpr const Char* kNormalizingLocalVarsName = u"Normalizing local vars";
// The wiring errors of the Pascal operations (EInvalidOperation): an editor
// used without the module it edits, without an editor view that has a
// caret, outside a transaction, or a surround that nobody installed.
inline constexpr const Char* kEditorWithoutModule = u"The module editor has no module";
inline constexpr const Char* kEditorWithoutCaret = u"The module editor has no editor view with a caret";
inline constexpr const Char* kEditorWithoutTransaction = u"The module editor has no open edit transaction";
inline constexpr const Char* kNoTryFinallySurround = u"No try/finally surround is installed for Pascal";

// How a feature that changes code on its own asks first.
enum TFeatureConfirmationMode : uint8_t { afmConfirm, afmEnabled, afmDisabled };

// The declarations a "type" line stands before.
inline constexpr TCodeItems kPascalTypeKinds =
    kClassLikeKinds | TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType};

// The sections of module-level items, by visibility.
inline constexpr TVisibilities kInterfaceSectionVisibilities{scDefault, scStrictProtected, scProtected,
                                                             scPublic,  scPublished,       scAutomated};
inline constexpr TVisibilities kImplementationSectionVisibilities{scStrictPrivate, scPrivate};

// ---- options ------------------------------------------------------------------------

class TPascalEditorOptions : public TModuleEditorOptions {
 public:
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }

  // Whether a unit is taken out of the implementation uses clause when it
  // moves to the interface one.
  TFeatureConfirmationMode RemoveModuleFromImplUses() const { return removeModuleFromImplUses_; }
  void SetRemoveModuleFromImplUses(TFeatureConfirmationMode mode) { removeModuleFromImplUses_ = mode; }

 private:
  TFeatureConfirmationMode removeModuleFromImplUses_ = afmConfirm;
};

// The options class of the Pascal language (a start-up and a shutdown step).
void RegisterPascalEditorOptions();
void UnregisterPascalEditorOptions();

// What adding units to a uses clause came to. Added: the clause holds the
// units now, and LastLine is its last line. NothingToAdd: no unit was named,
// or the clause held every one already. ClauseUnreadable: the clause the
// units belong in cannot be read and was left alone. NoModel: the editor has
// no model. Only Added and NothingToAdd leave every unit named in the clause.
struct TUsesAddition {
  enum class TOutcome { Added, NothingToAdd, ClauseUnreadable, NoModel };
  TOutcome Outcome = TOutcome::NothingToAdd;
  int LastLine = -1;
  bool operator==(const TUsesAddition&) const = default;
};

// ---- the interface -----------------------------------------------------------------

class IPascalModuleEditor : public virtual IModuleEditor {
 public:
  virtual bool AddProcedure(TCodeItem* context, TDelegateItem* delegate) = 0;
  virtual bool AddProcedureAtCursor() = 0;
  [[nodiscard]] virtual TUsesAddition AddUnitsToUses(bool interfaceSection, const String& commaText, bool select) = 0;
  virtual void NormalizeLocalVars(const TEntityList& routines) = 0;
  virtual void NormalizeLocalVarsAtCursor() = 0;
  virtual void NormalizeLocalVarsInModule() = 0;
  virtual void FormatUsesClauseAtCursor(bool mode) = 0;
  virtual void FormatUsesClauses(const TEntityList& clauses, bool mode) = 0;
  virtual void SyncDeclarationAndImplementation() = 0;
  // Rewrites a class's members or a module's routines in the order arrange
  // chooses (editing/sorting/Rearrangement.h).
  virtual void RearrangeClass(TCodeItem* item, const TArrangeFunc& arrange) = 0;
};

// Every operation raises "This function is not implemented".
class TNullPascalModuleEditor final : public TNullModuleEditor, public IPascalModuleEditor {
 public:
  bool AddProcedure(TCodeItem*, TDelegateItem*) override;
  bool AddProcedureAtCursor() override;
  [[nodiscard]] TUsesAddition AddUnitsToUses(bool, const String&, bool) override;
  void NormalizeLocalVars(const TEntityList&) override;
  void NormalizeLocalVarsAtCursor() override;
  void NormalizeLocalVarsInModule() override;
  void FormatUsesClauseAtCursor(bool) override;
  void FormatUsesClauses(const TEntityList&, bool) override;
  void SyncDeclarationAndImplementation() override;
  void RearrangeClass(TCodeItem*, const TArrangeFunc&) override;
};

// The editor's Pascal interface when editor is a TPascalModuleEditor, else
// the shared null object.
IPascalModuleEditor& PascalModuleEditorOf(TModuleEditor* editor);

// ---- the editor ----------------------------------------------------------------------

// The built-in try/finally surround of Pascal (ModuleEditor.h).
TTryFinallySurround& PascalTryFinallySurround();

class TPascalModuleEditor : public TModuleEditor, public IPascalModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;

  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }
  virtual TPascalMemberRenameScope MemberRenameScope() const { return mrsModule; }
  // The concrete editor turns pasted routines into methods of the class.
  virtual void PasteProcedures(TClassItem* classItem, TStrings& lines, bool asLocal);

  // ---- insertion lines
  // The lines of the open transaction, else the synchronizer's.
  const TStrings* TextLines() const;
  int TextLineCount() const;
  // line clamped to 0 .. TextLineCount.
  int ClampLine(int line) const;
  // line, or the line after the conditional blocks it lies in that the
  // implementation section does not (module-level insertions).
  int ModuleLevelLine(int line) const;
  // The line of the form resource directive; -1 without a form file.
  int FormResourceLine() const;
  // The line before which a new stand-alone routine declaration goes:
  // below the header of context (a routine) for a local routine, at the end
  // of the interface section, or (forward declarations) in front of the
  // first routine of the implementation section.
  int DeclarationInsertLine(TCodeItem* context, bool interfaceSection) const;
  // The line before which a new implementation goes: in front of the body
  // of context (a routine), else after the last stand-alone routine of the
  // implementation section.
  int ImplementationInsertLine(TCodeItem* context) const;
  // The line for a new type declaration of the item's kind, in the section
  // of its visibility.
  int TypeInsertLine(const TCodeItem& item) const;
  // The number of conditional blocks ({$IF...} to {$ENDIF}) open at the
  // start of line.
  int ConditionalDepthAt(int line) const;
  // The line after the directive at or below line that closes the blocks
  // open there down to depth; line when there is none.
  int OutOfConditionalBlocks(int line, int depth) const;
  // The line for a new uses clause of that section.
  int UsesInsertLine(bool interfaceSection) const;
  // The first placed uses clause of that section; nullptr when none.
  TUsesClause* FindUsesClause(bool interfaceSection) const;

  // ---- writing declarations
  // Writes prologLines (may be nullptr) and the item's declaration before
  // line, with the blank lines of its kind; answers the item's new LineNr
  // and sets its positions.
  int InsertDeclaration(TCodeItem& item, int line, const TStrings* prologLines);
  // Writes the implementation of proc before line: prologLines, the header
  // and, unless proc is forward or external, begin, bodyText (indented) and
  // "end;"; with completeBody bodyText as it is instead (everything below
  // the header). Answers the header line; the edit result gets the caret.
  int InsertImplementation(TProcItem& proc, int line, const TStrings* prologLines, const String& bodyText,
                           bool completeBody = false);
  // The item's header lines become its regenerated declaration; the
  // comments after the heading's last token stay at the end of its new last
  // line. kBadFormattedItem for an unplaced item, kHeadingKeepsDirective
  // (before any change) where HeadingRewrite (PascalHeadings.h) refuses.
  void UpdateDeclaration(TCodeItem& item);
  // The routine (one without ImplRef) whose body holds the caret.
  [[nodiscard]] bool GetProcAtCursor(int& line, int& column, TProcItem*& proc);
  // text appended to each of the lines.
  void AppendToLines(std::vector<int> lineNumbers, const String& text);

  // ---- lookups (overrides)
  // The type's unit (location.ModuleName): among several candidates the one
  // listed last in the interface uses clause, else in the implementation
  // uses clause, else the first.
  [[nodiscard]] bool FindType(const String& name, TCodeItems kinds, TTypeLocation& location) override;
  // The declaration text (a class copy) of the type of that name, from the
  // unit FindType chooses; EQoToolsException kTypeNotFound when no unit
  // declares it or the unit does not hold it.
  void GetRefTypeAsCode(const String& typeName, TCodeItems kinds, TStrings& lines) override;
  // The same, from the module file fileName.
  void GetRefTypeAsCodeFrom(const String& fileName, const String& typeName, TCodeItems kinds, TStrings& lines);
  // The lines between "begin" and the last line of the routine at the caret
  // (its implementation); false when none.
  [[nodiscard]] bool GetMethodBodyRect(TTextRange& range) override;

  // ---- base operations (overrides)
  [[nodiscard]] bool GetSurroundWizardText(const String& wizardName, const TStrings& macros,
                                           TSurroundTemplateData& data, TRect& range) override;
  // The parentheses wizard (editing/text/templates/ParenthesesWizard.h).
  void SelectParenthesesExpression() override;
  bool CanRenameEntity(TCodeItem* item) override;
  // The routine (and its implementation, whose header is regenerated)
  // takes the wizard's parameter text; the renamed parameters are renamed
  // in the body (and, with IncludeProlog, in the prolog); then the
  // routine's own declaration is regenerated.
  void ApplyParameterChanges(TParamWizardData* data, TCodeItem* proc) override;
  // The parameter wizard (add a parameter) on the routine at the caret.
  void AddParameter() override;
  // Uses clauses and variant record sections: their lines; stand-alone
  // routines: DeleteRoutine; other kinds: the base.
  void DeleteItem(TCodeItem* item) override;
  // After a cut: the listed entities; with an empty list, the placed
  // stand-alone routines among the container's children (the local
  // routines of a routine).
  void DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) override;
  // A prolog editor over the item's prolog lines (the base one: nothing to
  // regenerate).
  virtual std::unique_ptr<IPrologEditor> CreatePrologEditor(const TCodeItem& item);
  void SortSelectedMembers() override;
  // The Use Unit command (editing/pascal/operations/uses/UsesPresets.h).
  void UseUnit(int) override;
  // AdjustCopyKind for a deletion (never wider than the list), then the
  // base check.
  void CheckDeleteEntities(TEntityList& list) override;

  // ==== entity copy, paste and import (editing/pascal/operations/paste/PascalPaste.h)
  // WriteEntitiesText, CheckTransferEntities, PasteText and
  // ImportDeclarations of PascalPaste.h.
  void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                         const TEntityList& list) override;
  void CheckTransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) override;
  void PasteText(TCodeItem* item, TCodeItem* container, TPastePrototypeSettings* settings, TStrings& lines) override;
  virtual void ImportDeclarations(TStrings& lines, bool asFragment);

  // ---- stand-alone routines (editing/pascal/operations/code/PascalRoutines.h)
  // Called with the header line of a routine implementation that
  // AddProcedure has just written; the base does nothing.
  virtual void MarkNewImplementation(int line);
  // Stand-alone routines: EditRoutine / RenameRoutine /
  // ChangeRoutinesVisibility of PascalRoutines.h; other items: the base.
  void EditItem(TCodeItem* item) override;
  void RenameItem(TCodeItem* item, const String& oldName, const String& newName) override;
  void ChangeMembersVisibility(TCodeItem* item, const TEntityList& list, TVisibility visibility) override;

  // ---- the editor tools (editing/pascal/editor/PascalEditorTools.h)
  // The declaration/implementation navigator (TPascalNavigator).
  void NavigateDeclImpl(bool down) override;
  // The explaining variable of the selection (TPascalExplainingVarRefactoring).
  void AddExplainingVariable() override;

  // ==== local variables and renaming in scope (editing/pascal/operations:
  // PascalLocalVars.h, PascalRenaming.h) =========================================

  // Where a new local variable of proc goes: line, and whether "var" has to
  // come first. This base takes the line after the routine's last var
  // declaration, else the "begin" line; the concrete editor refines it.
  virtual void FindLocalVarInsertion(TProcItem& proc, const String& name, bool& needVar, int& line,
                                     const String& typeName);
  // AddLocalVariable and DetectParameters of PascalLocalVars.h.
  void AddLocalVariable() override;
  void DetectParameters(TParamWizardData* data) override;
  // RenameInScope of PascalRenaming.h.
  void RenameInScope() override;

  // ---- IPascalModuleEditor (the local-variable normalizer of the concrete
  // editor raises "not implemented" here; the uses-clause operations are
  // those of editing/pascal/operations/uses/UsesClauses.h, the routine ones
  // editing/pascal/operations/code/PascalRoutines.h)
  // AddProcedure and AddProcedureAtCursor of PascalRoutines.h.
  bool AddProcedure(TCodeItem* context, TDelegateItem* delegate) override;
  bool AddProcedureAtCursor() override;
  [[nodiscard]] TUsesAddition AddUnitsToUses(bool interfaceSection, const String& commaText, bool select) override;
  void NormalizeLocalVars(const TEntityList& routines) override;
  // kNoProcAtCursor unless the entity at the caret is a routine.
  void NormalizeLocalVarsAtCursor() override;
  void NormalizeLocalVarsInModule() override;
  void FormatUsesClauseAtCursor(bool mode) override;
  void FormatUsesClauses(const TEntityList& clauses, bool mode) override;
  void RearrangeClass(TCodeItem* item, const TArrangeFunc& arrange) override;
  // SyncDeclarationAndImplementation of PascalRoutines.h.
  void SyncDeclarationAndImplementation() override;
};

}  // namespace qor

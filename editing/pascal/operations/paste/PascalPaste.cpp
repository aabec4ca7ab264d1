/*
 * Writes Pascal entities out as text and pastes text back into a module, class or routine.
 * PasteText is the entry for pasting: it normalises the indentation, classifies the text, checks
 * that it parses, settles the target and hands over to one routine per kind, restoring the old
 * text if that routine throws. The import and conversion routines parse the pasted lines into a
 * TPastedModule and then copy ranges of those same lines by the line numbers of the parsed items,
 * so lines and model must stay in step. Insert positions are asked from the editor right before
 * each insertion, because an earlier one may have moved them. The copying side first settles which
 * entries to write, so that a nested routine does not come out twice.
 */
#include "editing/pascal/operations/paste/PascalPaste.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "codemodel/language/Classifiers.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/pascal/editor/PascalEntityCopier.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/PastedModule.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/records/EditResult.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/tools/LineWrapping.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The directives a stand-alone routine keeps.
constexpr TMethodDirectives kStandAloneDirectives{pdForward, pdExternal, pdOverload, pdUnsafe,
                                                  pdInline,  pdDelayed,  pdAsync,    pdLocked};

// What an import inserts.
constexpr TCodeItems kInsertableKinds{ckModule, ckUses, ckProcedure};

// Entries are compared by identity, not by name. Null is never in a list, which lets callers pass
// a DeclRef() without testing it first.
bool IsInList(const TEntityList& list, const TCodeItem* item) {
  return item != nullptr && std::find(list.begin(), list.end(), item) != list.end();
}

// A stand-alone routine whose parent is a routine.
bool IsLocalRoutine(const TCodeItem* item) {
  return dynamic_cast<const TProcData*>(item) != nullptr && item->Parent() != nullptr &&
         IsRoutineKind(item->Parent()->Kind());
}

// The first ancestor of a local routine that is not a local routine itself.
TCodeItem* OutermostRoutine(TCodeItem* item) {
  // Expects a local routine, whose parent is known to exist. If C lies in B and B in the unit's
  // routine A, C leads to A: B is still local, while the parent of A is not a routine.
  TCodeItem* ancestor = item->Parent();
  while (ancestor != nullptr && IsLocalRoutine(ancestor)) ancestor = ancestor->Parent();
  return ancestor;
}

// Whether a listed entry (or the declaration of a listed routine) encloses
// item.
bool EnclosedByListed(const TEntityList& list, const TCodeItem* item) {
  // The walk goes up to the root, so a listed routine is found at any nesting depth.
  for (const TCodeItem* parent = item->Parent(); parent != nullptr; parent = parent->Parent()) {
    if (IsInList(list, parent)) return true;
    // A nested routine hangs below the implementation, while the list may hold the declaration.
    // Without this second test, a listed declaration would not be seen as enclosing the routines
    // in its body.
    if (const auto* routine = dynamic_cast<const TProcItem*>(parent);
        routine != nullptr && IsInList(list, routine->DeclRef()))
      return true;
  }
  return false;
}

// The placed stand-alone routines among the children of item.
TEntityList PlacedRoutinesOf(const TCodeItem& item) {
  TEntityList routines;
  for (int i = 0; i < item.GetChildCount(); ++i) {
    TCodeItem* child = item.GetChild(i);
    // A negative line number marks an item with no place in the text, so there are no lines to
    // copy for it.
    if (dynamic_cast<TProcData*>(child) != nullptr && child->LineNr() >= 0) routines.push_back(child);
  }
  return routines;
}

}  // namespace

// ---- copying ------------------------------------------------------------------------------

void WriteEntitiesText(TPascalModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                       const TEntityList& list) {
  // Members are not written by this function; the stream stays as it is for that kind.
  if (copyKind == eckMembers) return;
  TEntityList entries = list;
  // An empty list stands for the container: the class itself when a class is copied, otherwise its
  // placed routines. An empty list without a container writes nothing.
  if (entries.empty() && container != nullptr) {
    if (copyKind == eckClass)
      entries.push_back(container);
    else
      entries = PlacedRoutinesOf(*container);
  }
  if (entries.empty()) return;
  TEditTransaction transaction(editor, true);
  // entries and copyKind are local copies here, so the adjustment decides what is written without
  // changing the caller's list.
  AdjustCopyKind(entries, copyKind);
  TPascalEntityCopier(stream, *transaction.Lines()).WriteEntities(entries, copyKind);
}

// Makes a list consistent about local routines, in three ways. If every entry is local, they stay
// as they are and a copy is treated as plain routines. For a deletion from a mixed list, only
// local routines inside a listed one are dropped. For a copy of a mixed list, each local routine
// gives way to the outermost routine around it. Class copies and empty lists are left alone.
void AdjustCopyKind(TEntityList& list, TEntityCopyKind& copyKind, bool forDeletion) {
  if (copyKind == eckClass || list.empty()) return;
  if (std::all_of(list.begin(), list.end(), IsLocalRoutine)) {
    if (!forDeletion) copyKind = eckProcedure;
    // The predicate reads this snapshot because erase_if shifts the elements of the list while it
    // runs. An entry inside another listed one is dropped, since the text of the outer routine
    // already contains it.
    const TEntityList listed = list;
    std::erase_if(list, [&listed](const TCodeItem* item) { return EnclosedByListed(listed, item); });
    return;
  }
  if (forDeletion) {
    // A local routine is deleted alone, unless a listed routine around it
    // takes it along anyway.
    const TEntityList listed = list;
    std::erase_if(list,
                  [&listed](const TCodeItem* item) { return IsLocalRoutine(item) && EnclosedByListed(listed, item); });
    return;
  }
  const TEntityList listed = list;
  list.clear();
  for (TCodeItem* item : listed) {
    if (!IsLocalRoutine(item)) {
      // The result is checked for duplicates as it is built, so an entity listed twice is copied
      // once.
      if (!IsInList(list, item)) list.push_back(item);
      continue;
    }
    // The enclosing routine comes in its place, as its declaration when it
    // has one, else as itself: a copy never loses the text that was chosen.
    TCodeItem* ancestor = OutermostRoutine(item);
    auto* routine = dynamic_cast<TProcItem*>(ancestor);
    // The outermost ancestor can be something other than a routine item; the local routine is then
    // left out.
    if (routine == nullptr || !IsRoutineKind(routine->Kind())) continue;
    TCodeItem* replacement = routine->DeclRef() != nullptr ? routine->DeclRef() : routine;
    // The replacement is skipped if the list names it in either form or an earlier local routine
    // already brought it in. With L local to P, and D the declaration of P, {L, Q} becomes {D, Q},
    // while {L, D} becomes {D}, kept at its own place.
    if (IsInList(listed, routine) || IsInList(listed, replacement) || IsInList(list, replacement)) continue;
    list.push_back(replacement);
  }
}

void CheckTransferEntities(TPascalModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                           TEntityList& list) {
  // The qualified call runs the base class version even where the editor overrides the method.
  // copyKind is passed by value, so the caller gets the adjusted list but not an adjusted kind.
  editor.TModuleEditor::CheckTransferEntities(copyKind, container, list);
  AdjustCopyKind(list, copyKind);
}

// ---- pasting ------------------------------------------------------------------------------

void PasteText(TPascalModuleEditor& editor, TCodeItem* item, TCodeItem* container, TPastePrototypeSettings* settings,
               TStrings& lines) {
  ConvertLinesLeadingWhiteSpace(lines, editor.Options().BlockIndention(), editor.Options().UseTabs());
  settings = DefaultPasteSettings(settings);
  const TEntityCopyKind copyKind = CheckPasteBuffer(editor, lines);
  // These kinds are refused before the transaction opens, so the matching cases in the switch
  // below are there only to complete it.
  if (copyKind == eckNamespace || copyKind == eckEnum) qor::RaiseNotImplemented({});
  // Text that does not read as Pascal of its kind goes nowhere.
  CheckPastedTextReadable(TPastedModule(lines, copyKind == eckProcedure), lines);

  TEditTransaction transaction(editor);
  TModuleItem* targetModule = nullptr;
  TClassItem* targetClass = nullptr;
  if (container != nullptr && container->Kind() == ckModule)
    targetModule = dynamic_cast<TModuleItem*>(container);
  else if (container != nullptr && IsClassLikeKind(container->Kind()))
    targetClass = dynamic_cast<TClassItem*>(container);
  // The container alone decides whether a paste is possible here. The item is looked at only
  // afterwards, so it can refine the target but can't make up for an unsuitable container.
  if (targetModule == nullptr && targetClass == nullptr) editor.RaiseNotImplemented(kPastingIntoThisContent);
  // A class-like item under the caret takes precedence over the container. With a module as
  // container and a class as item, both targets are set, and the switch below prefers the class
  // for members and routines.
  if (item != nullptr && IsClassLikeKind(item->Kind())) {
    if (auto* classItem = dynamic_cast<TClassItem*>(item)) targetClass = classItem;
  }
  if (item != nullptr && item->Kind() == ckModule) {
    if (auto* module = dynamic_cast<TModuleItem*>(item)) targetModule = module;
  }
  // PasteMethodsAsRoutines takes the module by reference, so a paste whose container is a class
  // still needs one.
  if (targetModule == nullptr) targetModule = editor.GetModuleItem();
  const bool itemIsRoutine = item != nullptr && IsRoutineKind(item->Kind());

  // The whole paste is one step: a failure after the first write puts the
  // text back as it was.
  TStrings* text = transaction.Lines();
  TStringList before;
  // The snapshot is taken before any paste routine runs. Without a line list there is nothing to
  // compare or restore, and the handler only rethrows.
  if (text != nullptr) before.Assign(*text);
  try {
    switch (copyKind) {
      case eckClass:
        // A pasted class gives its members to the target class only when the item is neither a
        // module nor class-like, such as a method. In the other cases, including no item at all,
        // it goes through the module-level import.
        if (targetClass != nullptr && item != nullptr && item->Kind() != ckModule && !IsClassLikeKind(item->Kind()))
          editor.PasteMembers(targetClass, lines, PasteSettingsFlags(*settings));
        else
          editor.ImportDeclarations(lines, false);
        break;
      case eckMembers:
        if (targetClass != nullptr)
          editor.PasteMembers(targetClass, lines, PasteSettingsFlags(*settings));
        else
          PasteMethodsAsRoutines(editor, *targetModule, lines);
        break;
      case eckModule:
        if (targetClass != nullptr)
          editor.PasteProcedures(targetClass, lines, false);
        else
          editor.ImportDeclarations(lines, false);
        break;
      case eckProcedure:
        // Being on a routine wins over being in a class: the pasted routines become local to that
        // routine rather than members.
        if (itemIsRoutine)
          PasteLocalRoutines(editor, container, item, lines);
        else if (targetClass != nullptr)
          editor.PasteProcedures(targetClass, lines, true);
        else
          editor.ImportDeclarations(lines, true);
        break;
      case eckNamespace:
      case eckEnum: qor::RaiseNotImplemented({});
    }
  } catch (...) {
    // Comparing the texts leaves the editor alone when the failure came before the first write.
    // The transaction is declared outside the try block, so it is still open while the old lines
    // go back.
    if (text != nullptr && text->Text() != before.Text()) {
      editor.Buffer().Assign(before);
      // Replacing needs at least one existing line; if the failed paste left the text empty, the
      // old lines are inserted instead.
      if (text->Count() > 0)
        editor.ReplaceLines(nullptr, 0, false, text->Count());
      else
        editor.InsertBuffer(nullptr, 0, false);
    }
    throw;
  }
}

void ImportDeclarations(TPascalModuleEditor& editor, TStrings& lines, bool asFragment) {
  const TPastedModule pasted(lines, asFragment);
  // Throws before anything is written when the text holds nothing an import can place. The parsed
  // module stays alive until the end, since both calls below read items that belong to it.
  CheckHasInsertableItems(pasted.Model(), kInsertableKinds);
  editor.EditResult().MarkFocusModule();
  InsertPastedRoutines(editor, pasted.Model(), lines);
  PasteUsesClauses(editor, pasted.Model());
}

bool InsertPastedRoutines(TPascalModuleEditor& editor, TModuleItem& sourceModule, const TStrings& sourceLines) {
  TEditTransaction transaction(editor);
  bool inserted = false;
  int firstInserted = -1;
  // The interface part goes first and the implementation second. Each position is computed inside
  // the loop, so the second one already allows for the lines the first pass added.
  for (const bool publicPass : {true, false}) {
    const int line = publicPass ? editor.ModuleLevelLine(editor.DeclarationInsertLine(nullptr, true))
                                : editor.ModuleLevelLine(editor.ImplementationInsertLine(nullptr));
    TStringList collected;
    std::vector<int> selected;
    for (TCodeItem* child : PlacedRoutinesOf(sourceModule)) {
      auto* routine = dynamic_cast<TProcData*>(child);
      if (routine->GetIsPublic() != publicPass) continue;
      // The start is noted before the lines are appended, as an index into collected. Only
      // routines without a separate declaration are selected, so a declared routine is marked at
      // its declaration and not again at its body.
      if (routine->DeclRef() == nullptr) selected.push_back(collected.Count());
      AppendLines(sourceLines, routine->GetStartLine(), routine->GetLastLine(), collected);
      collected.Add(String());
    }
    // A section without routines gets no text at all, not even a separating blank line.
    if (collected.Count() == 0) continue;
    int offset = 0;
    // Both neighbours are tested before the insertion, while these line numbers still mean the
    // surrounding text. The leading blank line pushes every noted start down by one, which offset
    // carries: inserting at 20 below a non-blank line puts a routine with start 0 at 21.
    if (!editor.IsBlankLine(line - 1)) {
      collected.Insert(0, String());
      offset = 1;
    }
    if (editor.IsBlankLine(line)) collected.Delete(collected.Count() - 1);
    editor.Buffer().Assign(collected);
    editor.InsertBuffer(nullptr, line, true);
    // The lines of an earlier pass below this one moved down.
    if (firstInserted >= line) firstInserted += collected.Count();
    for (int start : selected) editor.EditResult().AddSelectedLine(line + offset + start);
    // The caret ends up at the topmost inserted routine, whichever pass placed it.
    if (firstInserted < 0 || line + offset < firstInserted) firstInserted = line + offset;
    inserted = true;
  }
  if (inserted) editor.EditResult().SetCaretPosition(firstInserted, firstInserted, -1);
  return inserted;
}

bool PasteUsesClauses(TPascalModuleEditor& editor, TModuleItem& sourceModule) {
  bool pasted = false;
  for (int i = 0; i < sourceModule.GetChildCount(); ++i) {
    const auto* clause = dynamic_cast<const TUsesClause*>(sourceModule.GetChild(i));
    // Other children and clauses without units are passed over, so AddUnitsToUses never gets an
    // empty list of names.
    if (clause == nullptr || clause->GetUnitCount() == 0) continue;
    String units;
    // The names are joined as they would stand in a clause: SysUtils and Classes become "SysUtils,
    // Classes".
    for (int u = 0; u < clause->GetUnitCount(); ++u) units += (u > 0 ? u", " : u"") + clause->GetUnit(u);
    // The units belong with the pasted code: where they cannot go, the
    // message view says which.
    if (editor.AddUnitsToUses(clause->GetIsPublic(), units, true).Outcome ==
        TUsesAddition::TOutcome::ClauseUnreadable) {
      // An unreadable clause is reported and not thrown. An exception here would reach the handler
      // in PasteText and take back the routines inserted before.
      MessageServer().AddText(Format(kUsesClauseUnreadable, {units}));
      MessageServer().ShowMessages();
    }
    pasted = true;
  }
  return pasted;
}

void PasteMethodsAsRoutines(TPascalModuleEditor& editor, TModuleItem& targetModule, const TStrings& lines) {
  const TPastedModule pasted(lines, false);
  TClassItem* source = nullptr;
  // Only the first class-like item of the pasted text is converted; the loop stops as soon as one
  // is found.
  for (int i = 0; i < pasted.Model().GetChildCount() && source == nullptr; ++i) {
    TCodeItem* child = pasted.Model().GetChild(i);
    if (IsClassLikeKind(child->Kind())) source = dynamic_cast<TClassItem*>(child);
  }
  if (source == nullptr || source->GetChildCount() == 0) throw EQoToolsException(kNoMethodsToConvert);

  // One method on its way to becoming a routine. The method pointer refers into the parsed model,
  // so pasted has to outlive the list. The two routine objects are kept apart because one is
  // written to the interface and the other to the implementation.
  struct TConverted {
    const TMethodItem* method;
    std::unique_ptr<TProcData> declaration;
    std::unique_ptr<TProcData> implementation;
  };
  std::vector<TConverted> routines;
  const std::shared_ptr<TIdentifierValidator> validator = source->GetIdentifierValidator();
  for (int i = 0; i < source->GetChildCount(); ++i) {
    const auto* method = dynamic_cast<const TMethodItem*>(source->GetChild(i));
    if (method == nullptr || method->Kind() != ckMethod) continue;
    String name =
        validator != nullptr ? StripGenericSuffix(*validator, String(method->Name())) : String(method->Name());
    // Names are checked against the target module, not against each other, so two overloads in the
    // pasted class can keep their common name.
    if (targetModule.FindChild(name) != nullptr) name = targetModule.MakeUniqueName(name);
    TConverted converted{method, std::make_unique<TProcData>(), std::make_unique<TProcData>()};
    for (TProcData* routine : {converted.declaration.get(), converted.implementation.get()}) {
      // The declaration is copied first, so that the name, indentation, owner and directives set
      // afterwards are the ones that stay.
      routine->AssignDeclaration(*method);
      routine->SetName(name);
      routine->SetIndention(0);
      routine->SetOwnerOverride(&targetModule);
      ToStandAloneRoutine(*routine);
    }
    converted.declaration->SetIsPublic(true);
    converted.implementation->SetVisibility(scPrivate);
    routines.push_back(std::move(converted));
  }
  // A class that holds only fields ends here, before the transaction opens.
  if (routines.empty()) throw EQoToolsException(kNoMethodsToConvert);
  // Sorting comes after renaming, so the order follows the final names and ignores case. It is
  // stable, so overloads with equal names keep their order from the source.
  std::stable_sort(routines.begin(), routines.end(), [](const TConverted& a, const TConverted& b) {
    return CompareText(a.declaration->Name(), b.declaration->Name()) < 0;
  });

  TEditTransaction transaction(editor);
  // The blank-line rule of an insertion: one blank line before the text
  // unless the line above is blank, none after it when the line below is.
  auto insert = [&editor](TStringList& text, int line) {
    int offset = 0;
    if (!editor.IsBlankLine(line - 1)) {
      text.Insert(0, String());
      offset = 1;
    }
    // The last line is the separator added after the last routine; it is dropped when the text
    // below already starts with a blank line.
    if (editor.IsBlankLine(line) && text.Count() > 0) text.Delete(text.Count() - 1);
    editor.Buffer().Assign(text);
    editor.InsertBuffer(nullptr, line, true);
    return line + offset;
  };

  TStringList implementations;
  // At least one space is used, so the to-do lines stay indented even with a block indention of 0.
  const String indent(static_cast<size_t>(std::max(1, editor.Options().BlockIndention())), u' ');
  for (const TConverted& routine : routines) {
    const TProcItem* body = routine.method->ImplRef();
    // An implementation without a place in the pasted lines has no text to copy and is treated as
    // missing, which leads to the generated body below.
    if (body != nullptr && body->LineNr() < 0) body = nullptr;
    if (body != nullptr) AppendProlog(lines, *body, implementations);
    WrapLines(editor, *routine.implementation, implementations);
    if (body != nullptr) {
      AppendLines(lines, body->GetHeaderLastLine() + 1, body->GetLastLine(), implementations);
    } else {
      implementations.Add(u"begin");
      String todo;
      ExpandToDoText(editor, String(routine.declaration->Name()), todo);
      TStringList todoLines;
      todoLines.SetText(todo);
      for (int i = 0; i < todoLines.Count(); ++i) implementations.Add(indent + todoLines.Get(i));
      implementations.Add(u"end;");
    }
    implementations.Add(String());
  }
  const int implLine = insert(implementations, editor.ModuleLevelLine(editor.ImplementationInsertLine(nullptr)));
  editor.EditResult().SetCaretPosition(implLine, implLine, -1);

  // Other module types get the implementations only.
  if (targetModule.ModuleType() == mtUnit) {
    TStringList declarations;
    std::vector<int> starts;
    for (const TConverted& routine : routines) {
      AppendProlog(lines, *routine.method, declarations);
      // The start is noted after the prolog, so the selected line is the declaration itself. With
      // a prolog of two lines and declLine 12, the first selected line is 14.
      starts.push_back(declarations.Count());
      WrapLines(editor, *routine.declaration, declarations);
      declarations.Add(String());
    }
    const int declLine = insert(declarations, editor.ModuleLevelLine(editor.DeclarationInsertLine(nullptr, true)));
    for (int start : starts) editor.EditResult().AddSelectedLine(declLine + start);
  }
  editor.EditResult().MarkFocusModule();
}

void PasteLocalRoutines(TPascalModuleEditor& editor, TCodeItem* container, TCodeItem* target, const TStrings& lines) {
  auto* proc = dynamic_cast<TProcItem*>(target);
  // The caret may be on the declaration, but local routines belong in the body, so the work moves
  // to the implementation if there is one.
  if (proc != nullptr && proc->ImplRef() != nullptr) proc = proc->ImplRef();
  bool hasBodies = true;
  if (const auto* classItem = dynamic_cast<const TClassItem*>(container)) {
    const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
    // A class whose classifier has no member bodies can't hold local routines. A container that is
    // not a class, or has no classifier, does not stand in the way.
    hasBodies = classifier == nullptr || classifier->HasMemberBodies();
  }
  const bool possible = proc != nullptr && proc->Kind() != ckMethod && !proc->HasDirective(pdForward) &&
                        !proc->HasDirective(pdExternal) && !proc->HasDirective(pdAbstract) && hasBodies;
  // A null target, or one that is not a routine item, also ends here; the message copes with a
  // missing name.
  if (!possible)
    throw EQoToolsException(Format(kCannotPasteLocalRoutines, {target != nullptr ? target->Name() : String()}));
  TEditTransaction transaction(editor);
  const int line = editor.ImplementationInsertLine(proc);
  editor.Buffer().Assign(lines);
  editor.InsertBuffer(nullptr, line, false);
  editor.EditResult().SetCaretPosition(line, line, -1);
  editor.EditResult().MarkSelectionChanged();
}

void ToStandAloneRoutine(TProcItem& proc) {
  // The intersection keeps only directives that make sense outside a class: pdAbstract goes,
  // pdOverload stays, so converted overloads remain overloads.
  proc.SetDirectives(proc.Directives() & kStandAloneDirectives);
  switch (proc.MethodKind()) {
    case mkConstructor:
    case mkDestructor:
    case mkMethod: proc.SetMethodKind(mkProcedure); break;
    // An operator returns a value, so it becomes a function, while constructors and destructors
    // become procedures.
    case mkOperator: proc.SetMethodKind(mkFunction); break;
    case mkProcedure:
    case mkFunction: break;
  }
}

void CheckPastedTextReadable(const TPastedModule& pasted, const TStrings& lines) {
  const TMessagesItem& messages = pasted.explorer.Messages();
  for (int i = 0; i < messages.GetMsgCount(); ++i) {
    const TMessageDetails* message = messages.GetMessage(i);
    // Warnings and hints do not stop a paste; the first error does.
    if (message->Severity != TMessageSeverity::Error) continue;
    // The parser counts lines from 1.
    const int line = message->Line;
    const String text = line >= 1 && line <= lines.Count() ? Trim(lines.Get(line - 1)) : message->Text;
    throw EQoToolsException(Format(kPastedTextUnreadable, {line, text}));
  }
}

int PasteSettingsFlags(const TPastePrototypeSettings& settings) {
  // Packs the settings into one number: the options at the bottom, the visibility from bit 8 up,
  // and a flag for the interface case. Options 3 and visibility 2 give 3 + 512 = 515. This relies
  // on the options staying below 256, as higher bits would run into the visibility.
  return settings.Options | (settings.Visibility << 8) | (settings.FourthFlag() ? kPasteImplementsInterface : 0);
}

void CheckHasInsertableItems(const TCodeItem& item, TCodeItems kinds) {
  // Only direct children count; one of a wanted kind is enough, and an item without children
  // throws.
  for (int i = 0; i < item.GetChildCount(); ++i) {
    if (kinds.Contains(item.GetChild(i)->Kind())) return;
  }
  throw EQoToolsException(kNothingFoundToInsert);
}

}  // namespace qor

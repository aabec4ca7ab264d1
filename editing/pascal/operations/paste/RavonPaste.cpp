#include "editing/pascal/operations/paste/RavonPaste.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/pascal/editor/PastedModule.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/pascal/operations/members/PascalMethodBodies.h"
#include "editing/pascal/operations/paste/PascalPaste.h"
#include "editing/pascal/operations/types/PascalTypeSections.h"
#include "editing/records/EditResult.h"
#include "editing/records/EntityClipboard.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TCodeItems kPastedMemberKinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
// The directives a routine keeps as a method.
constexpr TMethodDirectives kRoutineToMethodDirectives{pdOverload, pdInline};

bool Contains(const TEntityList& list, const TCodeItem* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The prolog lines of a placed item, in place of what out held.
void AppendPrologOf(const TStrings& lines, const TCodeItem& item, TStringList& out) {
  out.Clear();
  AppendProlog(lines, item, out);
}

// Everything below the header of a placed routine, as one text.
String BodyBelowHeader(const TStrings& lines, const TProcItem& proc) {
  TStringList body;
  AppendLines(lines, proc.GetHeaderLastLine() + 1, proc.GetLastLine(), body);
  String text;
  for (int i = 0; i < body.Count(); ++i) text += (i > 0 ? u"\n" : u"") + body.Get(i);
  return text;
}

// The first class-kind type of a parsed module.
TClassItem* FirstClassOf(const TModuleItem& module) {
  for (int i = 0; i < module.GetChildCount(); ++i) {
    TCodeItem* child = module.GetChild(i);
    if (IsClassLikeKind(child->Kind()))
      if (auto* classItem = dynamic_cast<TClassItem*>(child)) return classItem;
  }
  return nullptr;
}

// The placed children of item whose kind is in kinds, by position.
TEntityList PlacedOfKinds(const TCodeItem& item, TCodeItems kinds) {
  TEntityList found;
  for (int i = 0; i < item.GetChildCount(); ++i) {
    TCodeItem* child = item.GetChild(i);
    if (child->LineNr() >= 0 && kinds.Contains(child->Kind())) found.push_back(child);
  }
  std::stable_sort(found.begin(), found.end(), ItemsByPosition);
  return found;
}

// Refuses a pasted member the class cannot take beside its own: one of a
// name it has already, other than an overload of another signature (fpc
// would reject the class).
void CheckNameFree(const TCodeItem& member, const TClassItem& classItem) {
  if (!member.CanAddTo(&classItem))
    throw EQoToolsException(Format(kPastedMemberNameTaken, {member.Name(), classItem.Name()}));
}

// A new member, detached, of the kind of source, not yet filled.
std::unique_ptr<TCodeItem> NewMemberLike(const TCodeItem& source) {
  switch (source.Kind()) {
    case ckField: return std::make_unique<TFieldItem>();
    case ckMethod: return std::make_unique<TMethodItem>();
    case ckProperty: return std::make_unique<TPropertyItem>();
    case ckEvent: return std::make_unique<TEventItem>();
    case ckResClause: return std::make_unique<TResClauseItem>();
    default: return nullptr;
  }
}

void WriteMembersCopy(TRavonEditor& editor, TCodeItem* container, const TEntityList& list, TStringList& text) {
  auto* classItem = dynamic_cast<TClassItem*>(container);
  for (size_t i = 0; classItem == nullptr && i < list.size(); ++i) {
    if (list[i] != nullptr) classItem = dynamic_cast<TClassItem*>(list[i]->Parent());
  }
  if (classItem == nullptr) return;
  TEntityList members;
  const TEntityList source = list.empty() ? PlacedOfKinds(*classItem, kPastedMemberKinds) : list;
  for (TCodeItem* member : source) {
    if (member == nullptr || member->Parent() != classItem || !kPastedMemberKinds.Contains(member->Kind()) ||
        Contains(members, member))
      continue;
    if (member->LineNr() < 0) RaiseBadFormatted(member);
    members.push_back(member);
  }
  if (members.empty()) return;
  std::stable_sort(members.begin(), members.end(), ItemsByPosition);

  TEditTransaction transaction(editor, true);
  const TStrings& lines = *transaction.Lines();
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  const bool sections = classifier != nullptr && classifier->HasVisibilitySections();
  const String indent = StringOfChar(u' ', classItem->LineNr() >= 0 ? GetLineIndent(editor, classItem->LineNr()) : 2);
  const String classKeyword =
      classifier != nullptr ? classifier->GetKeyword() : ClassKindKeyword(classItem->ClassKind());

  text.Add(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanPascal));
  text.Add(String(u"unit ") + kCopyBufferUnitName + u";");
  text.Add(String());
  text.Add(u"interface");
  text.Add(String());
  text.Add(u"type");
  text.Add(indent + String(classItem->Name()) + u" = " + classKeyword);
  bool first = true;
  TVisibility visibility = scDefault;
  // The field section the next field continues; cskUndefined after a
  // method or property, where a field needs a section line of its own.
  TCodeSectionKind section = cskVar;
  int written = -1;  // members declared together share their lines
  for (TCodeItem* member : members) {
    if (sections && (first || member->Visibility() != visibility) && member->Visibility() != scDefault) {
      text.Add(indent + VisibilityKeyword(member->Visibility()));
      section = cskVar;
    }
    first = false;
    visibility = member->Visibility();
    if (const auto* field = dynamic_cast<const TFieldItem*>(member); field != nullptr && member->Kind() == ckField) {
      const TCodeSectionKind needed = SectionKindOfFieldKind(field->FieldKind());
      // "class var FX: Integer;" opens its section itself.
      const String keyword = CodeSectionKeyword(needed);
      const String declaration = TrimLeft(lines.Get(member->LineNr()));
      const bool opensItself = StartsText(keyword + u" ", declaration);
      if (needed != section && member->LineNr() > written && !opensItself) text.Add(indent + keyword);
      section = needed;
    } else {
      section = cskUndefined;
    }
    AppendLines(lines, std::max(member->GetStartLine(), written + 1), member->GetLastLine(), text);
    written = std::max(written, member->GetLastLine());
  }
  text.Add(indent + u"end;");
  text.Add(String());
  text.Add(u"implementation");
  text.Add(String());
  for (TCodeItem* member : members) {
    const auto* method = dynamic_cast<const TMethodItem*>(member);
    const TProcItem* impl = method != nullptr ? method->ImplRef() : nullptr;
    if (impl == nullptr || impl->LineNr() < 0) continue;
    AppendLines(lines, impl->GetStartLine(), impl->GetLastLine(), text);
    text.Add(String());
  }
  text.Add(u"end.");
}

int MemberInsertLine(TPascalMemberPlacement& placement, TClassItem& classItem, const TCodeItem& member) {
  switch (member.Kind()) {
    case ckField: {
      const auto* field = dynamic_cast<const TFieldItem*>(&member);
      return placement.FieldInsertLine(classItem, field != nullptr ? field->FieldKind() : fkInstance,
                                       String(member.Name()), member.Visibility());
    }
    case ckMethod: {
      const auto* method = dynamic_cast<const TProcItem*>(&member);
      return placement.MethodInsertLine(classItem, member.Visibility(),
                                        method != nullptr ? method->MethodKind() : mkProcedure, String(member.Name()));
    }
    case ckProperty:
    case ckEvent:
      return placement.PropertyInsertLine(classItem, member.Visibility(), member.Kind(), String(member.Name()));
    default: return placement.ResClauseInsertLine(classItem, member.Visibility());
  }
}

int InsertPastedTypes(TRavonEditor& editor, const TEntityList& types, const TStrings& lines, int line) {
  TEditTransaction transaction(editor);
  const bool needType = !InTypeSection(editor, line);
  TStringList block;
  if (line > 0 && !editor.IsBlankLine(line - 1) && (needType || !AnsiSameText(Trim(editor.GetLine(line - 1)), u"type")))
    block.Add(String());
  if (needType) block.Add(u"type");
  std::vector<int> starts;
  for (const TCodeItem* type : types) {
    starts.push_back(block.Count() + std::max(type->LineNr() - type->GetStartLine(), 0));
    AppendLines(lines, type->GetStartLine(), type->GetLastLine(), block);
    block.Add(String());
  }
  if (editor.IsBlankLine(line) && block.Count() > 0) block.Delete(block.Count() - 1);
  editor.Buffer().Assign(block);
  editor.InsertBuffer(nullptr, line, true);
  for (int start : starts) editor.EditResult().AddSelectedLine(line + start);
  return line + (starts.empty() ? 0 : starts.front());
}

}  // namespace

void WriteEntitiesText(TRavonEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                       const TEntityList& list) {
  if (copyKind != eckMembers) {
    editor.TPascalModuleEditor::WriteEntitiesText(copyKind, container, stream, list);
    return;
  }
  TStringList text;
  WriteMembersCopy(editor, container, list, text);
  stream.WriteStrings(text);
}

void DeleteCopiedEntities(TRavonEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) {
  if (copyKind != eckMembers) {
    editor.TPascalModuleEditor::DeleteCopiedEntities(copyKind, container, list);
    return;
  }
  TEntityList entities;
  for (TCodeItem* member : list) {
    if (member == nullptr || Contains(entities, member)) continue;
    entities.push_back(member);
    const auto* method = dynamic_cast<const TMethodItem*>(member);
    TProcItem* impl = method != nullptr ? method->ImplRef() : nullptr;
    if (impl != nullptr && impl->LineNr() >= 0 && !Contains(entities, impl)) entities.push_back(impl);
  }
  if (!entities.empty()) DeleteEntities(editor, entities, false);
}

void PasteMembers(TRavonEditor& editor, TCodeItem* item, TStrings& lines, int /*flags*/) {
  auto* target = dynamic_cast<TClassItem*>(item);
  if (target == nullptr && item != nullptr) target = dynamic_cast<TClassItem*>(item->Parent());
  if (target == nullptr || !IsClassLikeKind(target->Kind())) editor.RaiseNotImplemented({});
  TStringList text;
  text.Assign(lines);
  const TPastedModule pasted(text, false);
  TClassItem* source = FirstClassOf(pasted.Model());
  const TEntityList members = source != nullptr ? PlacedOfKinds(*source, kPastedMemberKinds) : TEntityList{};
  if (members.empty()) throw EQoToolsException(kNothingFoundToInsert);
  const std::shared_ptr<TClassifierKind> classifier = target->GetClassifier();
  for (const TCodeItem* member : members) {
    if (classifier != nullptr && !classifier->GetMemberKinds().Contains(member->Kind()))
      throw EQoToolsException(kNotAllowedOnClassifier);
    CheckNameFree(*member, *target);
  }
  const bool bodies = classifier == nullptr || classifier->HasMemberBodies();

  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(*target);
  placement.EnsureClassBody(*target);
  TStringList prolog;
  for (const TCodeItem* member : members) {
    TPendingChild<TCodeItem> pending(*target, NewMemberLike(*member));
    TCodeItem& copy = *pending;
    copy.AssignDeclaration(*member);
    copy.SetVisibility(placement.AdjustedVisibility(*target, member->Visibility()));
    // Nothing of the pasted text's model stays linked to the copy.
    if (auto* proc = dynamic_cast<TProcItem*>(&copy)) {
      proc->SetImplRef(nullptr);
      proc->SetDeclRef(nullptr);
    }
    AppendPrologOf(text, *member, prolog);
    const int line = MemberInsertLine(placement, *target, copy);
    const int declLine = placement.InsertMember(*target, *pending, line, prolog.Count() > 0 ? &prolog : nullptr);
    pending.Keep();  // the class keeps it: it is in the text now
    editor.EditResult().AddSelectedLine(declLine);
    auto* method = dynamic_cast<TMethodItem*>(&copy);
    if (method == nullptr || !bodies || method->IsAbstractMethod() || method->HasDirective(pdExternal)) continue;
    const auto* pastedMethod = dynamic_cast<const TMethodItem*>(member);
    const TProcItem* impl = pastedMethod != nullptr ? pastedMethod->ImplRef() : nullptr;
    if (impl != nullptr && impl->LineNr() >= 0) {
      AppendPrologOf(text, *impl, prolog);
      placement.WriteImplementation(*target, *method, true, -1, prolog.Count() > 0 ? &prolog : nullptr, true,
                                    BodyBelowHeader(text, *impl));
    } else {
      placement.AddImplementation(*target, *method, true, -1, NewMethodBody(editor, *method));
    }
  }
  editor.EditResult().SetFocusLine(target->LineNr());
}

void PasteProcedures(TRavonEditor& editor, TClassItem* classItem, TStrings& lines, bool asLocal) {
  const std::shared_ptr<TClassifierKind> classifier = classItem != nullptr ? classItem->GetClassifier() : nullptr;
  if (classItem == nullptr || (classifier != nullptr && !classifier->GetMemberKinds().Contains(ckMethod)))
    throw EQoToolsException(kCannotPasteProcedures);
  TStringList text;
  text.Assign(lines);
  const TPastedModule pasted(text, asLocal);
  struct TPastedRoutine {
    const TProcData* declaration;
    const TProcItem* implementation;
  };
  std::vector<TPastedRoutine> routines;
  for (TCodeItem* child : PlacedOfKinds(pasted.Model(), TCodeItems{ckProcedure})) {
    const auto* routine = dynamic_cast<const TProcData*>(child);
    // An implementation comes with its declaration.
    if (routine == nullptr || (routine->DeclRef() != nullptr && routine->DeclRef()->LineNr() >= 0)) continue;
    const TProcItem* impl = routine->ImplRef();
    if (impl == nullptr && !routine->HasDirective(pdForward) && !routine->HasDirective(pdExternal)) impl = routine;
    routines.push_back({routine, impl != nullptr && impl->LineNr() >= 0 ? impl : nullptr});
  }
  if (routines.empty()) throw EQoToolsException(kNothingFoundToInsert);
  for (const TPastedRoutine& routine : routines) CheckNameFree(*routine.declaration, *classItem);
  const bool bodies = classifier == nullptr || classifier->HasMemberBodies();

  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(*classItem);
  placement.EnsureClassBody(*classItem);
  TStringList prolog;
  for (const TPastedRoutine& routine : routines) {
    TPendingChild<TMethodItem> pending(*classItem, std::make_unique<TMethodItem>());
    TMethodItem& method = *pending;
    method.AssignDeclaration(*routine.declaration);
    method.SetDirectives(routine.declaration->Directives() & kRoutineToMethodDirectives);
    method.SetImplRef(nullptr);
    method.SetDeclRef(nullptr);
    const bool isPublic = !asLocal && routine.declaration->GetIsPublic();
    method.SetVisibility(placement.AdjustedVisibility(*classItem, isPublic ? scPublic : scPrivate));
    AppendPrologOf(text, *routine.declaration, prolog);
    const int line =
        placement.MethodInsertLine(*classItem, method.Visibility(), method.MethodKind(), String(method.Name()));
    const int declLine = placement.InsertMember(*classItem, *pending, line, prolog.Count() > 0 ? &prolog : nullptr);
    pending.Keep();  // the class keeps it: it is in the text now
    editor.EditResult().AddSelectedLine(declLine);
    if (!bodies) continue;
    if (routine.implementation != nullptr) {
      prolog.Clear();
      if (routine.implementation != routine.declaration) AppendPrologOf(text, *routine.implementation, prolog);
      placement.WriteImplementation(*classItem, method, true, -1, prolog.Count() > 0 ? &prolog : nullptr, true,
                                    BodyBelowHeader(text, *routine.implementation));
    } else {
      placement.AddImplementation(*classItem, method, true, -1, NewMethodBody(editor, method));
    }
  }
  editor.EditResult().SetFocusLine(classItem->LineNr());
}

void ImportDeclarations(TRavonEditor& editor, TStrings& lines, bool asFragment) {
  const auto* options = dynamic_cast<const TQorPascalEditorOptions*>(&editor.Options());
  TModuleItem* module = editor.GetModuleItem();
  if (asFragment || module == nullptr || (options != nullptr && !options->PasteClassInsertsType())) {
    editor.TPascalModuleEditor::ImportDeclarations(lines, asFragment);
    return;
  }
  // The import editor: the pasted text, its types renamed where the module
  // has their names already.
  TStringList text;
  text.Assign(lines);
  {
    const TPastedModule first(text, false);
    std::vector<std::pair<String, String>> renames;
    for (const TCodeItem* type : PlacedOfKinds(first.Model(), kPascalTypeKinds)) {
      if (module->FindChild(type->Name()) == nullptr) continue;
      String name;
      for (int n = 1;; ++n) {
        name = String(type->Name()) + IntToStr(n);
        const bool taken =
            module->FindChild(name) != nullptr || first.Model().FindChild(name) != nullptr ||
            std::any_of(renames.begin(), renames.end(), [&](const auto& r) { return SameText(r.second, name); });
        if (!taken) break;
      }
      renames.emplace_back(type->Name(), name);
    }
    if (!renames.empty()) {
      TStringsSynchronizer synchronizer(text);
      TPascalModuleEditor importEditor(&first.Model(), &synchronizer);
      importEditor.SetOptions(editor.Options());
      TEditTransaction importTransaction(importEditor);
      for (const auto& [oldName, newName] : renames)
        ReplaceIdentifierInLines(importEditor, 0, text.Count() - 1, false, newName, oldName);
    }
  }
  const TPastedModule pasted(text, false);
  TModuleItem& source = pasted.Model();
  CheckHasInsertableItems(source, TCodeItems{ckModule, ckUses, ckProcedure} | kPascalTypeKinds);

  TEntityList publicTypes;
  TEntityList privateTypes;
  TEntityList implementations;
  for (TCodeItem* type : PlacedOfKinds(source, kPascalTypeKinds)) {
    (kInterfaceSectionVisibilities.Contains(type->Visibility()) ? publicTypes : privateTypes).push_back(type);
    if (const auto* classItem = dynamic_cast<const TClassItem*>(type)) {
      TCodeItem::TCodeItemList methods;
      classItem->CollectMethodImplementations(methods);
      for (TCodeItem* impl : methods) {
        if (impl != nullptr && impl->LineNr() >= 0 && !Contains(implementations, impl)) implementations.push_back(impl);
      }
    }
  }
  std::stable_sort(implementations.begin(), implementations.end(), ItemsByPosition);
  bool publicRoutines = false;
  for (int i = 0; i < source.GetChildCount(); ++i) {
    const auto* routine = dynamic_cast<const TProcData*>(source.GetChild(i));
    if (routine != nullptr && routine->LineNr() >= 0 && routine->GetIsPublic()) publicRoutines = true;
  }

  TEditTransaction transaction(editor);
  editor.EditResult().MarkFocusModule();
  // The lines are taken before anything is written. What goes in later
  // comes in front of what went in before at the same line: the public
  // types before the routine declarations that may name them, the private
  // types before the routines and method implementations that use them.
  int publicLine = -1;
  if (!publicTypes.empty()) {
    publicLine = editor.ModuleLevelLine(editor.TypeInsertLine(*publicTypes.front()));
    if (publicRoutines)
      publicLine = std::min(publicLine, editor.ModuleLevelLine(editor.DeclarationInsertLine(nullptr, true)));
  }
  int firstType = -1;
  if (!implementations.empty()) {
    const int line = editor.ModuleLevelLine(editor.ImplementationInsertLine(nullptr));
    TStringList block;
    if (!editor.IsBlankLine(line - 1)) block.Add(String());
    for (const TCodeItem* impl : implementations) {
      AppendLines(text, impl->GetStartLine(), impl->GetLastLine(), block);
      block.Add(String());
    }
    if (editor.IsBlankLine(line)) block.Delete(block.Count() - 1);
    editor.Buffer().Assign(block);
    editor.InsertBuffer(nullptr, line, true);
  }
  const bool routinesInserted = InsertPastedRoutines(editor, source, text);
  if (publicLine >= 0) firstType = InsertPastedTypes(editor, publicTypes, text, publicLine);
  if (!privateTypes.empty()) {
    const int line = InsertPastedTypes(editor, privateTypes, text,
                                       editor.ModuleLevelLine(editor.TypeInsertLine(*privateTypes.front())));
    if (firstType < 0) firstType = line;
  }
  if (!routinesInserted && firstType >= 0) editor.EditResult().SetCaretPosition(firstType, firstType, -1);
  PasteUsesClauses(editor, source);
}

}  // namespace qor

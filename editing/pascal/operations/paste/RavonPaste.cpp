/*
 * Copies, deletes and pastes the members of Pascal class-like types, and imports whole units
 * together with their types. A members copy is written as a small unit holding the class and its
 * method bodies, which the paste parses back as a model. The pastes work on their own copy of the
 * text, settle new names for whatever clashes, and check the content before they open the
 * transaction that writes. Line numbers in a parsed model point into that copy, so a rename in the
 * text calls for a new parse, and both must live until the last body is taken over.
 */
#include "editing/pascal/operations/paste/RavonPaste.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/pascal/editor/PastedModule.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/pascal/operations/members/PascalMethodBodies.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/pascal/operations/paste/PascalPaste.h"
#include "editing/pascal/operations/paste/PastedMethodBinding.h"
#include "editing/pascal/operations/types/PascalClassifiers.h"
#include "editing/pascal/operations/types/PascalTypeSections.h"
#include "editing/records/EditResult.h"
#include "editing/records/EntityClipboard.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The kinds a members copy writes and a members paste takes up. NewMemberLike has to know each of
// them, since PasteMembers hands it only members of these kinds and uses the result at once.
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
  // The header stays out because the body goes below a new header for the target class. Line
  // breaks stand between the lines only, so three lines give two breaks and no trailing one.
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

// The type of kind that is the only entity of the parsed text a paste
// takes (uses clauses, delegates, enumerations, other types, routines and
// class-like types); nullptr when there is none or more.
TDelegateItem* SinglePastedType(const TModuleItem& module, TCodeItemKind kind) {
  constexpr TCodeItems kCounted{ckUses, ckDelegate,      ckFunctionPointer, ckMethodReference,
                                ckEnum, ckUnhandledType, ckProcedure};
  TDelegateItem* found = nullptr;
  int count = 0;
  for (int i = 0; i < module.GetChildCount(); ++i) {
    TCodeItem* child = module.GetChild(i);
    if (!kCounted.Contains(child->Kind()) && !IsClassLikeKind(child->Kind())) continue;
    // A routine without a place in the text is not counted, so it cannot hide a lone delegate. A
    // placed one does: a delegate beside one routine gives a count of 2 and nullptr, and
    // PasteProcedures goes on to the routines.
    if (child->Kind() == ckProcedure && child->LineNr() < 0) continue;
    ++count;
    if (child->Kind() == kind) found = dynamic_cast<TDelegateItem*>(child);
  }
  return count == 1 ? found : nullptr;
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

// Whether lines first .. last hold each conditional block they open or
// close whole ({$IF...} to {$ENDIF}/{$IFEND}).
bool ConditionalsBalanced(const TStrings& lines, int first, int last) {
  TStringList part;
  AppendLines(lines, first, last, part);
  TPascalTokenizer tokenizer(part);
  tokenizer.SetTolerateInvalid(true);
  // depth counts the blocks still open. A closing directive that takes it below zero ends the
  // check at once: a range with an ENDIF followed by an IFDEF sums to zero, yet holds the end of
  // one block and the start of another, and the final test alone would accept it.
  int depth = 0;
  for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
    if (kind != TTokenKind::Directive) continue;
    String word = UpperCase(String(tokenizer.TokenText()));
    const size_t start = word.find(u'$');
    if (start == String::npos) continue;
    size_t end = start + 1;
    while (end < word.size() && ((word[end] >= u'A' && word[end] <= u'Z') || word[end] == u'_')) ++end;
    word = word.substr(start + 1, end - start - 1);
    if (word == u"IF" || word == u"IFDEF" || word == u"IFNDEF" || word == u"IFOPT") {
      ++depth;
    } else if (word == u"ENDIF" || word == u"IFEND") {
      if (--depth < 0) return false;
    }
  }
  return depth == 0;
}

void CheckConditionalsWhole(const TStrings& lines, const TCodeItem& item, int first, int last) {
  if (!ConditionalsBalanced(lines, first, last)) throw EQoToolsException(Format(kCopyCutsConditional, {item.Name()}));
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
    // Null, foreign, unsupported and repeated entries are passed over, but a member of this class
    // without a place in the text stops the copy, as there are no lines to take for it.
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

  // The result is a complete unit, so that PasteMembers can parse it like any other and find the
  // class as the first class-like type. The line in front carries the copy kind and the language,
  // by which a paste is dispatched.
  text.Add(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanPascal));
  text.Add(String(u"unit ") + kCopyBufferUnitName + u";");
  text.Add(String());
  text.Add(u"interface");
  text.Add(String());
  text.Add(u"type");
  // The class's own header: its kind, ancestors and interfaces.
  TStringList header;
  header.SetText(classItem->GetDeclaration());
  if (header.Count() == 0) header.Add(String(classItem->Name()) + u" = " + classKeyword);
  for (int i = 0; i < header.Count(); ++i) text.Add((i == 0 ? indent : indent + indent) + header.Get(i));
  bool first = true;
  TVisibility visibility = scDefault;
  // The field section the next field continues; cskUndefined after a
  // method or property, where a field needs a section line of its own.
  TCodeSectionKind section = cskVar;
  int written = -1;  // members declared together share their lines
  for (TCodeItem* member : members) {
    // A visibility line is due for the first member and at each change, except for scDefault
    // members, which get none. The section goes back to cskVar with it, because fields right after
    // a visibility keyword need no section line.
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
      // A section line is written only where the section changes: a field after a method finds
      // cskUndefined and gets one, the next field of the same kind finds its own section and gets
      // none. A field on a line already copied, or whose line begins with the keyword, gets none
      // either.
      if (needed != section && member->LineNr() > written && !opensItself) text.Add(indent + keyword);
      section = needed;
    } else {
      section = cskUndefined;
    }
    CheckConditionalsWhole(lines, *member, std::max(member->GetStartLine(), written + 1), member->GetLastLine());
    AppendLines(lines, std::max(member->GetStartLine(), written + 1), member->GetLastLine(), text);
    written = std::max(written, member->GetLastLine());
  }
  text.Add(indent + u"end;");
  text.Add(String());
  text.Add(String());
  text.Add(u"implementation");
  text.Add(String());
  // The implementations, each once, by kind and name.
  std::vector<const TProcItem*> implementations;
  for (TCodeItem* member : members) {
    const auto* method = dynamic_cast<const TMethodItem*>(member);
    const TProcItem* impl = method != nullptr ? method->ImplRef() : nullptr;
    if (impl == nullptr || impl->LineNr() < 0 ||
        std::find(implementations.begin(), implementations.end(), impl) != implementations.end())
      continue;
    implementations.push_back(impl);
  }
  // The sort is stable, so overloads, which compare equal by kind and name, stay in the order of
  // their declarations.
  std::stable_sort(implementations.begin(), implementations.end(), [](const TProcItem* a, const TProcItem* b) {
    return TPascalMemberPlacement::CompareMethodOrder(a->MethodKind(), String(a->Name()), b->MethodKind(),
                                                      String(b->Name())) < 0;
  });
  for (const TProcItem* impl : implementations) {
    CheckConditionalsWhole(lines, *impl, impl->GetStartLine(), impl->GetLastLine());
    AppendLines(lines, impl->GetStartLine(), impl->GetLastLine(), text);
    text.Add(String());
  }
  text.Add(String());
  text.Add(u"end.");
}

// A name without its generic part.
String StripGeneric(String name) {
  const size_t generic = name.find(u'<');
  if (generic != String::npos) name.resize(generic);
  return name;
}

// Whether an ancestor of classItem in its module is named name.
bool DescendsFrom(const TClassItem& classItem, const String& name) {
  const TModuleItem* module = classItem.GetModule();
  std::vector<const TCodeItem*> visited{&classItem};
  for (const TClassItem* cls = &classItem;
       module != nullptr && static_cast<int>(visited.size()) <= kAncestorSearchDepth;) {
    const String ancestor = StripGeneric(Trim(cls->Ancestor()));
    if (ancestor.empty()) return false;
    // The name is compared before the type is looked up, so an ancestor that is not declared in
    // this module still counts; only the step beyond it needs the type. The visited list ends a
    // circular chain.
    if (SameText(ancestor, name)) return true;
    cls = dynamic_cast<const TClassItem*>(module->FindType(ancestor, TCodeItems{classItem.Kind()}));
    if (cls == nullptr || std::find(visited.begin(), visited.end(), cls) != visited.end()) return false;
    visited.push_back(cls);
  }
  return false;
}

// The names a member declares: those of a field's name list, else its
// name.
std::vector<String> NamesOf(const TCodeItem& member) {
  std::vector<String> names;
  const String all(member.Name());
  if (member.Kind() != ckField) return {all};
  size_t from = 0;
  while (from <= all.size()) {
    size_t to = all.find(u',', from);
    if (to == String::npos) to = all.size();
    if (String name = Trim(all.substr(from, to - from)); !name.empty()) names.push_back(name);
    from = to + 1;
  }
  return names;
}

// Whether an ancestor of classItem in its module has a member of that
// name. A field of that name would hide it, which fpc refuses.
bool Inherits(const TClassItem& classItem, StringView name) {
  TAncestorSearchEnd end = TAncestorSearchEnd::None;
  const TCodeItem* found =
      FindInheritedMember(classItem, name, TCodeItems{ckField, ckMethod, ckProperty, ckEvent}, &end);
  // FindInheritedMember also answers with a class when the chain is circular or too deep. That
  // class is not the member asked for, so only an end of None counts as found.
  return found != nullptr && end == TAncestorSearchEnd::None;
}

// A new name for a pasted member that clashes with one of the target: the
// name without its trailing digits and the first number that no member of
// the target, its ancestors or the pasted class, nor another new name,
// has.
String UniqueMemberName(const TClassItem& target, const TCodeItem& source,
                        const std::vector<std::pair<String, String>>& renames, const String& name) {
  // At least one character of the name is kept. Counting starts at 1, not at the number removed:
  // for Item5 the base is Item, and the new name is Item1 if that is free, else Item2, and so on.
  size_t end = name.size();
  while (end > 1 && name[end - 1] >= u'0' && name[end - 1] <= u'9') --end;
  const String base = name.substr(0, end);
  for (int n = 1;; ++n) {
    const String candidate = base + IntToStr(n);
    const bool taken =
        FindMemberNamed(target, candidate, kAllKinds) != nullptr ||
        FindMemberNamed(source, candidate, kAllKinds) != nullptr || Inherits(target, candidate) ||
        std::any_of(renames.begin(), renames.end(), [&](const auto& r) { return SameText(r.second, candidate); });
    if (!taken) return candidate;
  }
}

// The pasted class's renames through text (the class and its method
// implementations): the class's name everywhere, a member's name where it
// names the member (alone, or behind Self or the class's name), not behind
// another qualifier, which names another object's member, nor behind
// "inherited", which names the ancestor's. Comments, strings and
// directives stay.
void RenameInText(TStringList& text, const String& className, const std::vector<std::pair<String, String>>& renames,
                  bool classRenamed) {
  struct TEdit {
    int line;
    int column;
    size_t length;
    String name;
  };
  std::vector<TEdit> edits;
  {
    TStringList copy;
    copy.Assign(text);
    TPascalTokenizer tokenizer(copy);
    tokenizer.SetTolerateInvalid(true);
    String before;     // the token before the current one
    String qualifier;  // the identifier before a "." that comes before it
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
      if (kind == TTokenKind::Comment || kind == TTokenKind::Directive) continue;
      const String token(tokenizer.TokenText());
      if (kind == TTokenKind::Identifier) {
        for (size_t i = 0; i < renames.size(); ++i) {
          if (!SameText(token, renames[i].first)) continue;
          // With classRenamed the first pair is the class's own, which PasteMembers puts in before
          // any member's pair. Without it, index 0 is an ordinary member.
          const bool isClass = classRenamed && i == 0;
          bool names = isClass;
          if (!isClass) {
            // In Self.Value the dot sets qualifier to Self and before to the dot, so Value is
            // renamed; in Other.Value the qualifier is Other and the name stays. Without a dot in
            // front, only a preceding inherited keeps the old name. Comments are skipped before
            // these two variables are updated, so one between the parts makes no difference.
            if (before == u".")
              names = SameText(qualifier, u"Self") || SameText(qualifier, className) ||
                      (classRenamed && SameText(qualifier, renames[0].first));
            else
              names = !SameText(before, u"inherited");
          }
          if (names)
            edits.push_back({tokenizer.LineNo() - 1, tokenizer.TokenColumn(), token.size(), renames[i].second});
          break;
        }
      }
      qualifier = token == u"." ? before : String();
      before = token;
    }
  }
  // From the last edit back, so that the columns of those before hold.
  for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
    if (edit->line < 0 || edit->line >= text.Count()) continue;
    String line = text.Get(edit->line);
    const size_t at = static_cast<size_t>(edit->column - 1);
    if (at + edit->length > line.size()) continue;
    line.replace(at, edit->length, edit->name);
    text.Put(edit->line, line);
  }
}

// A property re-declared in a descendant: no type, accessors or index
// parameters, and the override directive alone.
void RedeclareProperty(TPropertyItem& property) {
  property.SetDataName(StringView());
  property.SetReadSpec(StringView());
  property.SetWriteSpec(StringView());
  property.SetArrayStr(String());
  property.SetIndexStr(String());
  property.SetDirectives(TPropertyDirectives{prOverride});
}

// What an interface's property cannot have: storage, static and override
// directives, default and implements specifiers; an empty type becomes
// Integer.
void ToInterfaceProperty(TPropertyItem& property) {
  property.SetDirectives(property.Directives() - TPropertyDirectives{prStored, prStatic, prOverride});
  property.SetDefaultSpec(dsUnspecified);
  property.SetDefaultStr(String());
  property.SetImplementsStr(String());
  property.SetStorageStr(String());
  if (property.GetDataName().empty()) property.SetDataName(u"Integer");
}

// The interface wizard implements the pasted interface in target; on OK
// the interface joins the class's interface list.
void PasteInterface(TRavonEditor& editor, TClassItem& target, TClassItem& interfaceItem) {
  const auto& wizard = ModuleEditorHooks().ImplementInterfaceWizard;
  if (!wizard) throw EQoToolsException(kInterfaceWizardNotAvailable);
  TEditTransaction transaction(editor);
  // A cancelled wizard ends here without the interface joining the list. The wizard runs inside
  // the transaction, so what it writes and the change to the list belong to one edit.
  if (!wizard(editor, target, interfaceItem)) return;
  AddInterfaceToClass(editor, target, String(interfaceItem.Name()));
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
  // A blank line parts the block from what stands above it, unless that line is blank already, the
  // block goes to the top of the text, or the first type directly follows an existing type
  // keyword.
  if (line > 0 && !editor.IsBlankLine(line - 1) && (needType || !AnsiSameText(Trim(editor.GetLine(line - 1)), u"type")))
    block.Add(String());
  if (needType) block.Add(u"type");
  std::vector<int> starts;
  for (const TCodeItem* type : types) {
    starts.push_back(block.Count() + std::max(type->LineNr() - type->GetStartLine(), 0));
    AppendLines(lines, type->GetStartLine(), type->GetLastLine(), block);
    block.Add(String());
  }
  // The blank line after the last type is dropped when the text already has one at this place.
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
    // The qualified call runs the base class's version directly, so an override in TRavonEditor
    // that leads here would not be entered again.
    editor.TPascalModuleEditor::WriteEntitiesText(copyKind, container, stream, list);
    return;
  }
  TStringList text;
  // The text is gathered in full first: a refused copy, such as one that cuts a conditional block,
  // throws before anything reaches the stream.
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
    // A deleted method takes its placed implementation along even when only the declaration is
    // listed. The Contains checks keep an implementation that is also listed itself from being
    // handed over twice.
    TProcItem* impl = method != nullptr ? method->ImplRef() : nullptr;
    if (impl != nullptr && impl->LineNr() >= 0 && !Contains(entities, impl)) entities.push_back(impl);
  }
  if (!entities.empty()) DeleteEntities(editor, entities, false);
}

void PasteMembers(TRavonEditor& editor, TCodeItem* item, TStrings& lines, int flags) {
  // For flags of 0x10203 the options are 0x03, the visibility is 0x02, and the fourth flag is set
  // because bit 0x10000 is on.
  TPastePrototypeSettings settings(false);
  settings.Options = static_cast<uint8_t>(flags & 0xFF);
  settings.Visibility = static_cast<uint8_t>((flags >> 8) & 0xFF);
  settings.SetFourthFlag((flags & kPasteImplementsInterface) != 0);
  PasteMembers(editor, item, lines, settings);
}

void PasteMembers(TRavonEditor& editor, TCodeItem* item, TStrings& lines, const TPastePrototypeSettings& settings) {
  auto* target = dynamic_cast<TClassItem*>(item);
  // A member as item stands for its class. RaiseNotImplemented must not return, as target may be
  // null there and is used right after.
  if (target == nullptr && item != nullptr) target = dynamic_cast<TClassItem*>(item->Parent());
  if (target == nullptr || !IsClassLikeKind(target->Kind())) editor.RaiseNotImplemented({});
  const std::shared_ptr<TClassifierKind> classifier = target->GetClassifier();
  TStringList text;
  text.Assign(lines);
  std::vector<std::pair<String, String>> renames;
  {
    // The first parse serves to find the renames. Its model ends with this block, since
    // RenameInText changes the text the model describes.
    const TPastedModule pasted(text, false);
    TClassItem* source = FirstClassOf(pasted.Model());
    if (source == nullptr || PlacedOfKinds(*source, kPastedMemberKinds).empty())
      throw EQoToolsException(kNoMembersToInsert);
    // An interface pasted into a class that can implement it leaves here, before any rename, so
    // the wizard sees it under its own name. Only clInterface qualifies; a dispinterface goes on
    // as ordinary members.
    if (settings.FourthFlag() && source->ClassKind() == clInterface && classifier != nullptr &&
        classifier->SupportsInterfaces()) {
      PasteInterface(editor, *target, *source);
      return;
    }
    // The copied class takes the target's name, so that what its members
    // say of it says it of the target; the members whose names the target
    // has (other than overloads) get new names, with every use of them in
    // the pasted text.
    // In a descendant of the copied class its name stays: it names a type
    // the target inherits from, and overrides keep their parameters.
    const String sourceName = StripGeneric(String(source->Name()));
    const String targetName = StripGeneric(String(target->Name()));
    // Pasting members of TFoo into TBar turns TFoo into TBar throughout the text. Pasting them
    // into TFoo itself or a descendant leaves the class name alone, and renames then holds members
    // only.
    const bool classRenamed = !SameText(sourceName, targetName) && !DescendsFrom(*target, sourceName);
    if (classRenamed) renames.emplace_back(sourceName, targetName);
    TEntityList members = PlacedOfKinds(*source, kPastedMemberKinds);
    // Properties and events get their numbers first. When the target has Item1 and Item2, and the
    // text a field Item1 and a property Item2 that both clash, the property becomes Item3 and the
    // field Item4, whatever their order in the text.
    std::stable_partition(members.begin(), members.end(),
                          [](const TCodeItem* m) { return m->Kind() == ckProperty || m->Kind() == ckEvent; });
    for (const TCodeItem* member : members) {
      // A field item may declare several names.
      for (const String& name : NamesOf(*member)) {
        // A field cannot share its name, so a member of whatever kind in the target, or an
        // inherited one, is a clash. For other members CanAddTo decides, which lets in overloads
        // of another signature.
        const bool clash = member->Kind() == ckField
                               ? FindMemberNamed(*target, name, kAllKinds) != nullptr || Inherits(*target, name)
                               : !member->CanAddTo(target);
        if (!clash ||
            std::any_of(renames.begin(), renames.end(), [&](const auto& r) { return SameText(r.first, name); }))
          continue;
        renames.emplace_back(name, UniqueMemberName(*target, *source, renames, name));
      }
    }
    if (!renames.empty()) RenameInText(text, sourceName, renames, classRenamed);
  }
  // The text may have changed, so the model is built anew. It has to live, with text unchanged,
  // until the last body is written: the line numbers of members and implementations below index
  // into text.
  const TPastedModule pasted(text, false);
  TClassItem* source = FirstClassOf(pasted.Model());
  if (source == nullptr) throw EQoToolsException(kNoMembersToInsert);
  TEntityList candidates;
  for (TCodeItem* member : PlacedOfKinds(*source, kPastedMemberKinds)) {
    // Members the target's kind has no room for are dropped, not refused; the paste fails only
    // when none is left. A constant is dropped where constants are not allowed, while other
    // unsupported field kinds become fkInstance when they are copied.
    if (classifier != nullptr && !classifier->GetMemberKinds().Contains(member->Kind())) continue;
    const auto* field = dynamic_cast<const TFieldItem*>(member);
    if (field != nullptr && member->Kind() == ckField && field->FieldKind() == fkConst && classifier != nullptr &&
        !classifier->GetFieldKinds().Contains(fkConst))
      continue;
    candidates.push_back(member);
  }
  if (candidates.empty()) throw EQoToolsException(kNoMembersToInsert);
  // This is the last check of names after the renames, made for all candidates before the
  // transaction opens, so a clash leaves the module untouched.
  for (const TCodeItem* member : candidates) CheckNameFree(*member, *target);
  const bool bodies = classifier == nullptr || classifier->HasMemberBodies();
  const bool interfaceTarget = classifier != nullptr && IsInterfaceClassKind(*classifier);
  const uint8_t options = settings.Options;

  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(*target);
  placement.EnsureClassBody(*target);
  struct TQueued {
    TMethodItem* method;
    const TProcItem* source;  // nullptr: a new body
  };
  // Bodies wait until all declarations are in. method points at the copy that the target class
  // keeps, while source points into the parsed model and is valid only as long as pasted lives.
  std::vector<TQueued> queue;
  TStringList prolog;
  for (const TCodeItem* member : candidates) {
    TPendingChild<TCodeItem> pending(*target, NewMemberLike(*member));
    TCodeItem& copy = *pending;
    copy.AssignDeclaration(*member);
    if (member->Kind() != ckResClause) {
      TVisibility visibility = member->Visibility();
      if ((options & TPastePrototypeSettings::kChangeVisibility) != 0)
        visibility = static_cast<TVisibility>(settings.Visibility);
      copy.SetVisibility(placement.AdjustedVisibility(*target, visibility));
    }
    if (auto* proc = dynamic_cast<TProcItem*>(&copy)) {
      // Nothing of the pasted text's model stays linked to the copy.
      proc->SetImplRef(nullptr);
      proc->SetDeclRef(nullptr);
    }
    if (auto* field = dynamic_cast<TFieldItem*>(&copy); field != nullptr && classifier != nullptr) {
      if (!classifier->GetFieldKinds().Contains(field->FieldKind())) field->SetFieldKind(fkInstance);
    }
    auto* method = dynamic_cast<TMethodItem*>(&copy);
    if (method != nullptr && classifier != nullptr) {
      // The adjustment comes first because it may change the binding that the override check
      // reads. An ordinary class has no case there, so a pasted virtual method is still virtual
      // when kVirtualToOverride is applied.
      AdjustPastedMethodBinding(*classifier, *method);
      if (CanOverride(*classifier))
        CheckPastedOverride(*target, *method, (options & TPastePrototypeSettings::kVirtualToOverride) != 0);
    }
    if (auto* property = dynamic_cast<TPropertyItem*>(&copy)) {
      // The order matters when both apply: the redeclaration empties the type and leaves
      // prOverride as the only directive, then the interface rules take prOverride away and fill
      // in Integer as the type.
      if ((options & TPastePrototypeSettings::kPropertiesOverride) != 0) RedeclareProperty(*property);
      if (interfaceTarget) ToInterfaceProperty(*property);
    }
    AppendPrologOf(text, *member, prolog);
    const int line = MemberInsertLine(placement, *target, copy);
    const int declLine = placement.InsertMember(*target, *pending, line, prolog.Count() > 0 ? &prolog : nullptr);
    pending.Keep();  // the class keeps it: it is in the text now
    editor.EditResult().AddSelectedLine(declLine);
    if (method == nullptr || !bodies || !method->NeedsImplementation()) continue;
    const auto* pastedMethod = dynamic_cast<const TMethodItem*>(member);
    const TProcItem* impl = pastedMethod != nullptr ? pastedMethod->ImplRef() : nullptr;
    queue.push_back({method, impl != nullptr && impl->LineNr() >= 0 ? impl : nullptr});
  }
  editor.EditResult().SetFocusLine(target->LineNr());
  // Bodies go in by kind and name; those that compare equal, the overloads, keep the order in
  // which they were declared.
  std::stable_sort(queue.begin(), queue.end(), [](const TQueued& a, const TQueued& b) {
    return TPascalMemberPlacement::CompareMethodOrder(a.method->MethodKind(), String(a.method->Name()),
                                                      b.method->MethodKind(), String(b.method->Name())) < 0;
  });
  for (const TQueued& queued : queue) {
    TMethodItem& method = *queued.method;
    if ((options & TPastePrototypeSettings::kClearImplementation) != 0) {
      if ((options & TPastePrototypeSettings::kAddInheritedCall) != 0)
        placement.AddImplementation(*target, method, true, -1,
                                    Format(u"%sinherited %s%s;", {String(method.IsFunctionLike() ? u"Result := " : u""),
                                                                  method.Name(), method.GetParamsInParens()}));
      else  // an empty body, without a blank line inside
        placement.WriteImplementation(*target, method, true, -1, nullptr, true, u"begin\nend;");
    } else if (queued.source == nullptr) {
      String todo;
      ExpandToDoText(editor, String(target->Name()) + u"." + String(method.Name()), todo);
      placement.AddImplementation(*target, method, true, -1, todo);
    } else {
      AppendPrologOf(text, *queued.source, prolog);
      placement.WriteImplementation(*target, method, true, -1, prolog.Count() > 0 ? &prolog : nullptr, true,
                                    BodyBelowHeader(text, *queued.source));
    }
  }
}

void PasteProcedures(TRavonEditor& editor, TClassItem* classItem, TStrings& lines, bool asLocal) {
  const std::shared_ptr<TClassifierKind> classifier = classItem != nullptr ? classItem->GetClassifier() : nullptr;
  if (classItem == nullptr || (classifier != nullptr && !classifier->GetMemberKinds().Contains(ckMethod)))
    throw EQoToolsException(kCannotPasteProcedures);
  TStringList text;
  text.Assign(lines);
  const TPastedModule pasted(text, asLocal);
  // Text whose only entity is a delegate asks what to make of it. index stays -1 unless the hook
  // sets it, and a value other than 0 or 1 inserts nothing.
  if (TDelegateItem* delegate = SinglePastedType(pasted.Model(), ckDelegate)) {
    const auto& choose = ModuleEditorHooks().ChooseDropOption;
    if (!choose) throw EQoToolsException(kPasteOptionsNotAvailable);
    int index = -1;
    if (!choose({kCreateEventProperty, kCreateEventHandlerMethod}, index)) return;
    if (index == 0)
      AddEvent(editor, *classItem, String(), delegate);
    else if (index == 1)
      TPascalMemberAdder(editor).AddMethod(*classItem, String(), delegate);
    return;
  }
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
  if (routines.empty()) throw EQoToolsException(kNoProceduresToConvert);
  const bool bodies = classifier == nullptr || classifier->HasMemberBodies();
  // A routine whose name the class has (other than as an overload) gets
  // the first free number appended.
  std::vector<std::pair<String, String>> names;
  // The new names are settled before the first write, against the class as it was and the whole
  // pasted module. Clashing overloads share one pair, and so one new name.
  for (const TPastedRoutine& routine : routines) {
    const String name(routine.declaration->Name());
    if (routine.declaration->CanAddTo(classItem) ||
        std::any_of(names.begin(), names.end(), [&](const auto& n) { return SameText(n.first, name); }))
      continue;
    names.emplace_back(name, UniqueMemberName(*classItem, pasted.Model(), names, name));
  }

  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(*classItem);
  placement.EnsureClassBody(*classItem);
  TStringList prolog;
  for (const TPastedRoutine& routine : routines) {
    TPendingChild<TMethodItem> pending(*classItem, std::make_unique<TMethodItem>());
    TMethodItem& method = *pending;
    method.AssignDeclaration(*routine.declaration);
    // The intersection keeps at most overload and inline. The classifier's rules then apply to
    // what is left: an object loses both, an interface loses inline.
    method.SetDirectives(routine.declaration->Directives() & kRoutineToMethodDirectives);
    method.SetImplRef(nullptr);
    method.SetDeclRef(nullptr);
    if (!routine.declaration->CanAddTo(classItem)) {
      const String name(routine.declaration->Name());
      for (const auto& [oldName, newName] : names) {
        if (SameText(oldName, name)) method.SetName(newName);
      }
    }
    if (classifier != nullptr) AdjustPastedMethodBinding(*classifier, method);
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
      // prolog still holds the declaration's lines. When one item is both declaration and
      // implementation, those lines already stand above the new member and must not be repeated
      // above the body.
      prolog.Clear();
      if (routine.implementation != routine.declaration) AppendPrologOf(text, *routine.implementation, prolog);
      placement.WriteImplementation(*classItem, method, true, -1, prolog.Count() > 0 ? &prolog : nullptr, true,
                                    BodyBelowHeader(text, *routine.implementation));
    } else {
      String todo;
      ExpandToDoText(editor, String(classItem->Name()) + u"." + String(method.Name()), todo);
      placement.AddImplementation(*classItem, method, true, -1, todo);
    }
  }
  editor.EditResult().SetFocusLine(classItem->LineNr());
}

void ImportDeclarations(TRavonEditor& editor, TStrings& lines, bool asFragment) {
  const auto* options = dynamic_cast<const TQorPascalEditorOptions*>(&editor.Options());
  TModuleItem* module = editor.GetModuleItem();
  // Fragments, and editors whose options turn the insertion of types off, take the base class's
  // import, which handles routines and uses clauses.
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
      // Unlike in UniqueMemberName, the number goes behind the full name: if the module has
      // TNode2, the pasted one becomes TNode21, provided that is free in the module, in the pasted
      // text and among the new names so far.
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
      // A second editor works on the pasted text alone, with the module's options, so that uses of
      // a renamed type within the text follow it. All of this ends before the text is parsed anew.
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
    // Types have to precede the routine declarations that may name them: with a type line of 40
    // and declarations going in at 30, 30 is used. The minimum also keeps the routines, which are
    // inserted first, at or below this line, so the number still holds when the types go in.
    publicLine = editor.ModuleLevelLine(editor.TypeInsertLine(*publicTypes.front()));
    if (publicRoutines)
      publicLine = std::min(publicLine, editor.ModuleLevelLine(editor.DeclarationInsertLine(nullptr, true)));
  }
  int firstType = -1;
  if (!implementations.empty()) {
    const int line = editor.ModuleLevelLine(editor.ImplementationInsertLine(nullptr));
    // The bodies go in as one block in text order, each followed by a blank line; a blank is left
    // out at either end where the module has its own.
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
  // This line is asked for only now, since the bodies, routines and public types written before
  // may have moved the text.
  if (!privateTypes.empty()) {
    const int line = InsertPastedTypes(editor, privateTypes, text,
                                       editor.ModuleLevelLine(editor.TypeInsertLine(*privateTypes.front())));
    if (firstType < 0) firstType = line;
  }
  // InsertPastedRoutines places the caret itself. Only an import without routines puts it on the
  // first type, a public one before a private one.
  if (!routinesInserted && firstType >= 0) editor.EditResult().SetCaretPosition(firstType, firstType, -1);
  // The uses clauses go last: they stand above the other insertions, and units added earlier could
  // have shifted publicLine.
  PasteUsesClauses(editor, source);
}

}  // namespace qor

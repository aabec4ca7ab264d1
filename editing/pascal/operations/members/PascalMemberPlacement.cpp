/*
 * Works out at which line a new class member or method implementation belongs, and writes it
 * together with the section lines or the "end;" it needs. Each line search takes the children
 * sorted by position and tries places from the closest relative outwards: the same kind first,
 * then its neighbours in member order, then the visibility line or the header. A search may itself
 * insert a missing visibility or code section line, so its result fits the text as it stands after
 * the call and should be used before another edit shifts the lines. Text goes through the editor's
 * buffer, and the model items get matching positions so that the next search finds them.
 */
#include "editing/pascal/operations/members/PascalMemberPlacement.h"

#include <algorithm>
#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/records/EditInfoItems.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// The kinds whose indentation MemberIndent copies. Visibility lines, section lines and nested
// types are left out, as they may be indented differently from the members.
constexpr TCodeItems kMemberKinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
// Nested types matter to fields: a name written straight below one would be read as part of the
// type section, so FieldInsertLine looks for these kinds before it leaves out a "var" line.
constexpr TCodeItems kTypeKinds =
    TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType} | kClassLikeKinds;

bool IsVarSection(const TCodeItem& item) {
  const auto* section = dynamic_cast<const TCodeSectionItem*>(&item);
  if (section == nullptr) return false;
  const TCodeSectionKind kind = section->SectionKind();
  return kind == cskVar || kind == cskClassVar || kind == cskConst;
}

// The fallback lets the search predicates run over children of all kinds: an item that is no
// section gives cskUndefined instead of needing a type check first.
TCodeSectionKind SectionKindOf(const TCodeItem& item) {
  const auto* section = dynamic_cast<const TCodeSectionItem*>(&item);
  return section != nullptr ? section->SectionKind() : cskUndefined;
}

TFieldKind FieldKindOf(const TCodeItem& item) {
  const auto* field = dynamic_cast<const TFieldItem*>(&item);
  return field != nullptr ? field->FieldKind() : fkInstance;
}

// The cast goes to TProcItem, so the same helper ranks method declarations in MethodInsertLine and
// implementations in ImplementationInsertLine.
TMethodKind MethodKindOf(const TCodeItem& item) {
  const auto* proc = dynamic_cast<const TProcItem*>(&item);
  return proc != nullptr ? proc->MethodKind() : mkProcedure;
}

int After(const TCodeItem& item) { return item.GetLastLine() + 1; }
int Before(const TCodeItem& item) { return item.GetStartLine(); }

// Placed items sorted by position (stable).
std::vector<TCodeItem*> PlacedSorted(const TCodeItem& parent) {
  // The result is a snapshot of pointers that the parent still owns. Children added later are not
  // in it, and those with a negative line are left out because they have no text to be placed
  // against.
  std::vector<TCodeItem*> items;
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    TCodeItem* child = parent.GetChild(i);
    if (child->LineNr() >= 0) items.push_back(child);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() < b->LineNr(); });
  return items;
}

// Answers -1 when nothing matches, and the callers test for >= 0. As the items are sorted by line,
// the highest index is the match lowest in the text.
template <class Pred>
int LastIndexOf(const std::vector<TCodeItem*>& items, Pred pred) {
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    if (pred(*items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

template <class Pred>
int FirstIndexOf(const std::vector<TCodeItem*>& items, Pred pred) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (pred(*items[i])) return static_cast<int>(i);
  }
  return -1;
}

// The sorted insertion of a run: the new entry goes after the first item of
// the run (walking back from index) it does not sort below, else before the
// earliest of the run. inRun tells the items of the run; below compares the
// new entry with an item.
template <class InRun, class Below>
int SortedIntoRun(const std::vector<TCodeItem*>& items, int index, InRun inRun, Below below) {
  // The item at index must belong to the run, so that the first pass either returns or sets
  // earliest. The callers ensure this by passing the result of LastIndexOf for the same predicate.
  // With A, C, E in the run and D as the new name, the walk passes E, stops at C and answers the
  // line after C; a new name that sorts below A goes in front of A.
  TCodeItem* earliest = nullptr;
  for (int i = index; i >= 0; --i) {
    TCodeItem& item = *items[static_cast<size_t>(i)];
    // The run ends at the first foreign item, so only the last unbroken group of the kind is
    // considered; an earlier group of the same kind is not reached.
    if (!inRun(item)) break;
    // An equal entry is not below, so a new overload or duplicate name goes after the one that is
    // there.
    if (!below(item)) return After(item);
    earliest = &item;
  }
  return Before(*earliest);
}

// The name without the type parameter lists of its parts ("TA<T>.TB<U>"
// gives "TA.TB").
String WithoutTypeParameters(StringView name) {
  String result;
  // The depth handles nested lists: "TA<TB<T>>.TC" gives "TA.TC", since the second ">" brings the
  // count back to 0 before the dot. A ">" without its "<" is dropped and leaves the depth at 0.
  int depth = 0;
  for (Char c : name) {
    if (c == u'<') {
      ++depth;
    } else if (c == u'>') {
      if (depth > 0) --depth;
    } else if (depth == 0) {
      result += c;
    }
  }
  return result;
}

bool SameClassName(const TClassItem& classItem, StringView a, StringView b) {
  // The language decides whether case counts; without one the names are compared ignoring case.
  const TSourceLanguage* language = classItem.GetLanguage();
  return language != nullptr ? language->CompareNames(a, b) == 0 : AnsiSameText(a, b);
}

// The class of a method implementation: its declaration's parent, else the
// class whose qualified name it is written with (for a generic class also
// without its type parameters, the form of the objfpc mode).
bool ImplementsClass(const TMethodImplItem& impl, const TClassItem& classItem) {
  // A link to a declaration settles the question alone. The written name is looked at only for an
  // unlinked implementation, so one linked to another class is not claimed because of an equal
  // name.
  if (impl.DeclRef() != nullptr) return impl.DeclRef()->Parent() == &classItem;
  const String qualified = classItem.GetQualifiedName();
  if (SameClassName(classItem, impl.BaseClass(), qualified)) return true;
  const String plain = WithoutTypeParameters(qualified);
  // For a class without type parameters both names are equal, and the second comparison could only
  // repeat the first.
  return plain != qualified && SameClassName(classItem, impl.BaseClass(), plain);
}

// Whether the class is declared with the "generic" keyword in front of its
// name (the objfpc form, "generic TNode<T> = class").
bool DeclaredWithGenericKeyword(const TModuleEditor& editor, const TClassItem& classItem) {
  // LineNr counts from 0 but ItemStartPos from 1, so 0 or less means that no column is known.
  if (classItem.LineNr() < 0 || classItem.ItemStartPos() < 1) return false;
  const String line = editor.GetLine(classItem.LineNr());
  // Takes the text left of the item. For "  generic TNode<T> = class" with ItemStartPos 11 this is
  // the first 10 characters, trimmed to "  generic"; the keyword then starts at index 2.
  const String before =
      TrimRight(StringView(line).substr(0, std::min<size_t>(line.size(), classItem.ItemStartPos() - 1)));
  constexpr StringView kGeneric = u"generic";
  if (before.size() < kGeneric.size()) return false;
  const size_t at = before.size() - kGeneric.size();
  // The character in front must not belong to an identifier, else a word that merely ends in
  // "generic" would count as the keyword.
  return AnsiSameText(StringView(before).substr(at), kGeneric) && (at == 0 || !IsIdentChar(before[at - 1]));
}

// The class name that starts the header of a new implementation of one of
// classItem's methods, as the unit writes it: the form of an implementation
// of the class that is there already; else, for a generic class declared
// with "generic", the name without its type parameters (that mode refuses
// them in a header); else the qualified name.
String ImplementationClassName(const TModuleEditor& editor, TClassItem& classItem) {
  const String qualified = classItem.GetQualifiedName();
  const String plain = WithoutTypeParameters(qualified);
  // Without type parameters there is just one form, so the module need not be searched.
  if (plain == qualified) return qualified;
  if (TModuleItem* module = classItem.GetModule()) {
    // The topmost matching implementation decides, so a unit that mixes "TBox<T>.Add" and
    // "TBox.Clear" is continued in the form that comes first.
    for (TCodeItem* item : PlacedSorted(*module)) {
      const auto* impl = dynamic_cast<const TMethodImplItem*>(item);
      if (impl == nullptr || item->Kind() != ckMethodImpl) continue;
      if (SameClassName(classItem, impl->BaseClass(), qualified)) return qualified;
      if (SameClassName(classItem, impl->BaseClass(), plain)) return plain;
    }
  }
  return DeclaredWithGenericKeyword(editor, classItem) ? plain : qualified;
}

}  // namespace

// ---- checks and small helpers ----------------------------------------------------------

void TPascalMemberPlacement::CheckPlaced(const TClassItem& classItem) const {
  // These tests come first because the rest reads editor lines at the header's positions, which
  // mean something only for a placed class with a known header end.
  if (classItem.Stub() || classItem.LineNr() < 0 || classItem.GetBadFormat() || !classItem.HasHeaderEnd())
    RaiseBadFormatted(&classItem);
  if (!classItem.Normalized()) {
    // The short form gets "end;" and a new header, which takes the header's
    // lines: nothing else may stand on them ("type", another declaration).
    classItem.CheckCanRewriteHeader();
    const String first = TrimLeft(editor_.GetLine(classItem.LineNr()));
    const String last = editor_.GetLine(classItem.GetHeaderLastLine());
    const size_t end = static_cast<size_t>(std::max(classItem.HeaderEndPos(), 0));
    // The first header line must begin with the class name and the rest of the last one, from
    // HeaderEndPos on, must be blank. "type TA = class(TB);" is refused for its leading "type". A
    // negative HeaderEndPos is taken as 0, so the whole line would have to be blank.
    if (!StartsText(classItem.Name(), first) || (end < last.size() && !IsBlankText(last.substr(end))))
      RaiseBadFormatted(&classItem);
    return;
  }
  // Members and sections go on lines of their own between the header and
  // the "end" line; a class whose end shares a line with its header or a
  // member has no such line.
  const int endLine = classItem.EndLine();
  bool fits = endLine > classItem.GetHeaderLastLine() && StartsText(u"end", Trim(editor_.GetLine(endLine)));
  for (int i = 0; fits && i < classItem.GetChildCount(); ++i) {
    const TCodeItem* child = classItem.GetChild(i);
    // Children without a line are skipped, as they have no text that could reach the "end" line.
    if (child->LineNr() >= 0 && child->GetLastLine() >= endLine) fits = false;
  }
  if (!fits) RaiseBadFormatted(&classItem);
}

std::vector<TCodeItem*> TPascalMemberPlacement::PlacedChildren(const TClassItem& classItem) const {
  return PlacedSorted(classItem);
}

TVisibility TPascalMemberPlacement::AdjustedVisibility(const TClassItem& classItem, TVisibility visibility) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier != nullptr ? classifier->AdjustVisibility(visibility) : visibility;
}

int TPascalMemberPlacement::MemberIndent(const TClassItem& classItem) const {
  // The topmost placed member sets the indent, so a class laid out by hand keeps its own style.
  // Without one it is the class's indent plus the block indention, for example 2 + 2 = 4.
  for (TCodeItem* child : PlacedSorted(classItem)) {
    if (kMemberKinds.Contains(child->Kind()) && child->LineNr() > 0) return GetLineIndent(editor_, child->LineNr());
  }
  return GetItemIndent(editor_, classItem) + editor_.Options().BlockIndention();
}

int TPascalMemberPlacement::InsertMember(TClassItem& classItem, TCodeItem& item, int line,
                                         const TStrings* prologLines) {
  // The last field of a class may go without its ";" in front of "end"; a
  // member written below it needs one there.
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    const TCodeItem* field = classItem.GetChild(i);
    // Only a field that ends directly above the insertion line matters. The item itself is skipped
    // because it may already be a child of the class.
    if (field == &item || field->Kind() != ckField || field->LineNr() < 0 || field->GetLastLine() != line - 1) continue;
    const String text = editor_.GetLine(line - 1);
    const String code = TrimRight(text);
    // A line holding a comment or bracket character is left as it is: a ";" added at its end could
    // land inside a comment. "X: Integer" becomes "X: Integer;", while "X: Integer // count"
    // stays.
    if (code.empty() || code.back() == u';' || code.find_first_of(u"{}/(*") != String::npos) break;
    TEditTransaction transaction(editor_);
    editor_.Buffer().Clear();
    editor_.Buffer().Add(code + u";");
    // One line replaces one line, so the insertion line still holds afterwards.
    editor_.ReplaceLines(nullptr, line - 1, false, 1);
    break;
  }
  item.SetIndention(MemberIndent(classItem));
  item.SetLineNr(kNoLine);
  return editor_.InsertDeclaration(item, line, prologLines);
}

// ---- sections ------------------------------------------------------------------------

TVisibilityItem* TPascalMemberPlacement::CreateVisibilitySection(TClassItem& classItem, TVisibility visibility) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  // A null result tells AfterVisibilityLine to go below the header instead. It covers the default
  // visibility, a class kind without such sections or without this visibility, and a class that
  // has no place in the text.
  if (visibility == scDefault || classifier == nullptr || !classifier->HasVisibilitySections() ||
      !classifier->GetVisibilities().Contains(visibility) || classItem.Stub() || classItem.LineNr() < 0)
    return nullptr;
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  // If the visibility has several sections, the topmost is used.
  const int existing = FirstIndexOf(
      children, [&](const TCodeItem& c) { return c.Kind() == ckVisibility && c.Visibility() == visibility; });
  if (existing >= 0) return static_cast<TVisibilityItem*>(children[static_cast<size_t>(existing)]);
  // Sections stay in the order of the visibilities.
  const int above = FirstIndexOf(children, [&](const TCodeItem& c) { return c.Visibility() > visibility; });
  int line = 0;
  int indent = 0;
  // The first child of a higher visibility marks the place. When protected ranks between private
  // and public, a new protected line goes above the "public" line and takes its indent; with
  // nothing higher it goes above the class's "end" line.
  if (above >= 0) {
    const TCodeItem& next = *children[static_cast<size_t>(above)];
    line = Before(next);
    indent = GetLineIndent(editor_, next.LineNr());
  } else {
    line = classItem.EndLine();
    indent = GetItemIndent(editor_, classItem);
  }
  TEditTransaction transaction(editor_);
  // The class owns the new item; the pointer is kept to fill it in and return it. Its visibility
  // has to be set before GetDeclaration supplies the text.
  auto* section = classItem.AddChild(std::make_unique<TVisibilityItem>());
  section->SetVisibility(visibility);
  editor_.Buffer().Clear();
  editor_.Buffer().Add(StringOfChar(u' ', indent) + section->GetDeclaration());
  editor_.InsertBuffer(section, line, true);
  // The position is entered by hand so that PlacedChildren finds the section at once. The line
  // counts from 0, the columns from 1, and the end column is one past the text: indent 2 and
  // "private" give 3 and 10.
  section->SetLineNr(line);
  section->SetItemStartPos(indent + 1);
  section->SetEndPosition(line, indent + 1 + static_cast<int>(section->GetDeclaration().size()));
  return section;
}

void TPascalMemberPlacement::CreateCodeSection(TClassItem& classItem, int line, TVisibility visibility,
                                               TCodeSectionKind kind) {
  TEditTransaction transaction(editor_);
  // Does not look for an existing section; callers do that before. The keyword takes exactly one
  // line, which is why they go on with line + 1.
  auto* section = classItem.AddChild(std::make_unique<TCodeSectionItem>());
  section->SetSectionKind(kind);
  // The searches compare each child's visibility, so without this the new section would not be
  // found under the visibility it was made for.
  section->SetVisibility(visibility);
  const int indent = GetItemIndent(editor_, classItem);
  editor_.Buffer().Clear();
  editor_.Buffer().Add(StringOfChar(u' ', indent) + CodeSectionKeyword(kind));
  editor_.InsertBuffer(section, line, true);
  section->SetLineNr(line);
  section->SetItemStartPos(indent + 1);
  section->SetEndPosition(line, indent + 1 + static_cast<int>(CodeSectionKeyword(kind).size()));
}

int TPascalMemberPlacement::AfterVarSection(TClassItem& classItem, const std::vector<TCodeItem*>& children,
                                            TVisibility visibility) {
  // Both callers come here only when the visibility has no field, so the line below the keyword
  // separates no field from its section.
  if (const int section =
          LastIndexOf(children, [&](const TCodeItem& c) { return c.Visibility() == visibility && IsVarSection(c); });
      section >= 0)
    return editor_.ClampLine(After(*children[static_cast<size_t>(section)]));
  return editor_.ClampLine(AfterVisibilityLine(classItem, visibility));
}

int TPascalMemberPlacement::AfterVisibilityLine(TClassItem& classItem, TVisibility visibility) {
  // This may write a line. After then reads the position just set, so callers must not keep a line
  // worked out before this call.
  if (TVisibilityItem* section = CreateVisibilitySection(classItem, visibility)) return After(*section);
  return classItem.GetHeaderLastLine() + 1;
}

void TPascalMemberPlacement::EnsureClassBody(TClassItem& classItem) {
  // A class that has its own "end" needs nothing, so the call can be repeated without effect.
  if (classItem.Normalized()) return;
  if (classItem.Stub() || classItem.LineNr() < 0) RaiseBadFormatted(&classItem);
  // Runs before the transaction and the first write, so a refusal here leaves the text untouched.
  classItem.CheckCanRewriteHeader();
  TEditTransaction transaction(editor_);
  String text = StringOfChar(u' ', GetItemIndent(editor_, classItem)) + u"end";
  // Hint directives stand behind the "end" of a class with a body, so they are repeated there in a
  // fixed order: indent 2 and a deprecated class give "  end deprecated;".
  const THintDirectives hints = classItem.GetHintDirectives();
  for (THintDirective hint : {hdDeprecated, hdPlatform, hdLibrary, hdExperimental, hdUnimplemented}) {
    if (hints.Contains(hint)) text += u" " + HintDirectiveKeyword(hint);
  }
  text += u";";
  const int line = classItem.GetLastLine() + 1;
  editor_.Buffer().Clear();
  editor_.Buffer().Add(text);
  // Keeps a blank line between the new "end;" and the declaration that follows; if one is there
  // already, none is added.
  if (!editor_.IsBlankLine(line)) editor_.Buffer().Add(String());
  editor_.InsertBuffer(&classItem, line, true);
  // The model takes the long form before UpdateDeclaration, so the header is rewritten for a class
  // that has an "end" line.
  classItem.SetEndLine(line);
  classItem.SetNormalized(true);
  editor_.UpdateDeclaration(classItem);
}

// ---- placement -------------------------------------------------------------------------

int TPascalMemberPlacement::FieldInsertLine(TClassItem& classItem, TFieldKind fieldKind, const String& name,
                                            TVisibility visibility) {
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const TCodeSectionKind needed = SectionKindOfFieldKind(fieldKind);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  // The run for sorting needs both the visibility and the field kind: a class variable is not
  // sorted in among instance fields, since each kind stands under its own section line.
  const auto sameField = [&](const TCodeItem& c) {
    return c.Kind() == ckField && inVisibility(c) && FieldKindOf(c) == fieldKind;
  };
  // 1. Among the fields of that kind.
  if (const int last = LastIndexOf(children, sameField); last >= 0) {
    if (!editor_.Options().InsertMembersSorted()) return editor_.ClampLine(After(*children[static_cast<size_t>(last)]));
    return editor_.ClampLine(
        SortedIntoRun(children, last, sameField, [&](const TCodeItem& c) { return CompareText(name, c.Name()) < 0; }));
  }
  // 2. Below a section line of the needed kind.
  if (const int section = LastIndexOf(children,
                                      [&](const TCodeItem& c) {
                                        // Step 1 found no field of this kind, so there is none
                                        // below this section line to sort against, and the new
                                        // field goes directly under the keyword.
                                        return c.Kind() == ckCodeSection && inVisibility(c) &&
                                               SectionKindOf(c) == needed;
                                      });
      section >= 0)
    return editor_.ClampLine(After(*children[static_cast<size_t>(section)]));
  // 3. and 4. A new section line after the last field or variable section.
  int last = LastIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckField && inVisibility(c); });
  // A field found above is of another kind, as step 1 took those of the same kind, so a new
  // section line has to separate the two. Only without any field does an existing variable section
  // serve as the anchor.
  if (last < 0) last = LastIndexOf(children, [&](const TCodeItem& c) { return inVisibility(c) && IsVarSection(c); });
  if (last >= 0) {
    const int line = After(*children[static_cast<size_t>(last)]);
    CreateCodeSection(classItem, line, visibility, needed);
    return editor_.ClampLine(line + 1);
  }
  // 5. In front of the first method, property, event or resolution clause.
  const int firstMember = FirstIndexOf(children, [&](const TCodeItem& c) {
    return inVisibility(c) && TCodeItems{ckMethod, ckProperty, ckEvent, ckResClause}.Contains(c.Kind());
  });
  if (firstMember >= 0) {
    const int line = Before(*children[static_cast<size_t>(firstMember)]);
    // A field after a nested type of its section needs a section line of
    // its own too.
    bool afterType = false;
    // Looks back as far as the visibility line. Without a "var" line after a nested type, the
    // field's name would be read as the next type declaration.
    for (int i = firstMember - 1; i >= 0; --i) {
      const TCodeItem& c = *children[static_cast<size_t>(i)];
      if (c.Kind() == ckVisibility) break;
      if (inVisibility(c) && (kTypeKinds.Contains(c.Kind()) || c.Kind() == ckCodeSection)) afterType = true;
    }
    // Directly below a visibility line or the header an instance field needs no keyword. The other
    // field kinds do, and so does an instance field after a type or section.
    if (fieldKind == fkInstance && !afterType) return editor_.ClampLine(line);
    CreateCodeSection(classItem, line, visibility, needed);
    return editor_.ClampLine(line + 1);
  }
  // 6. After the nested types and sections of the visibility.
  if (const int type = LastIndexOf(children,
                                   [&](const TCodeItem& c) {
                                     return inVisibility(c) &&
                                            (kTypeKinds.Contains(c.Kind()) || c.Kind() == ckCodeSection);
                                   });
      type >= 0) {
    const int line = After(*children[static_cast<size_t>(type)]);
    CreateCodeSection(classItem, line, visibility, needed);
    return editor_.ClampLine(line + 1);
  }
  // 7. Below the visibility line, or the header.
  const int line = AfterVisibilityLine(classItem, visibility);
  // AfterVisibilityLine may have inserted the visibility line, so its result is used and not a
  // line from the children read at the start.
  if (fieldKind == fkInstance) return editor_.ClampLine(line);
  CreateCodeSection(classItem, line, visibility, needed);
  return editor_.ClampLine(line + 1);
}

int TPascalMemberPlacement::CompareMethodOrder(TMethodKind kindA, const String& nameA, TMethodKind kindB,
                                               const String& nameB) {
  // The kind outweighs the name: a constructor Zap comes before a procedure Add. Names are
  // compared ignoring case, and 0 means that neither has to move.
  const int orderA = MethodKindSortOrder(kindA);
  const int orderB = MethodKindSortOrder(kindB);
  if (orderA != orderB) return orderA < orderB ? -1 : 1;
  return CompareText(nameA, nameB);
}

int TPascalMemberPlacement::MethodInsertLine(TClassItem& classItem, TVisibility visibility, TMethodKind methodKind,
                                             const String& name) {
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  const auto isMethod = [&](const TCodeItem& c) { return c.Kind() == ckMethod && inVisibility(c); };
  // 1. Among the methods.
  if (const int last = LastIndexOf(children, isMethod); last >= 0) {
    if (!editor_.Options().InsertMembersSorted()) return editor_.ClampLine(After(*children[static_cast<size_t>(last)]));
    // Only methods of the same visibility form the run. With Create, Add and Save there, a new
    // procedure Load goes after Add; an overload of Save goes after Save.
    return editor_.ClampLine(SortedIntoRun(children, last, isMethod, [&](const TCodeItem& c) {
      return CompareMethodOrder(methodKind, name, MethodKindOf(c), String(c.Name())) < 0;
    }));
  }
  // 2. In front of the first property or event.
  if (const int first = FirstIndexOf(
          children,
          [&](const TCodeItem& c) { return inVisibility(c) && (c.Kind() == ckProperty || c.Kind() == ckEvent); });
      first >= 0)
    return editor_.ClampLine(Before(*children[static_cast<size_t>(first)]));
  // 3. After the types, fields and resolution clauses.
  if (const int last = LastIndexOf(children,
                                   [&](const TCodeItem& c) {
                                     // At this point the visibility has no method, property or
                                     // event, so the lowest of these items ends what has to stand
                                     // above a method.
                                     return inVisibility(c) && (kTypeKinds.Contains(c.Kind()) || c.Kind() == ckField ||
                                                                c.Kind() == ckResClause);
                                   });
      last >= 0)
    return editor_.ClampLine(After(*children[static_cast<size_t>(last)]));
  // 4. and 5. After a variable section line, else below the visibility line
  // or the header.
  return AfterVarSection(classItem, children, visibility);
}

int TPascalMemberPlacement::PropertyInsertLine(TClassItem& classItem, TVisibility visibility, TCodeItemKind kind,
                                               const String& name) {
  // Callers may pass another kind; whatever is not an event is handled as a property.
  if (kind != ckEvent) kind = ckProperty;
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  const auto sameKind = [&](const TCodeItem& c) { return c.Kind() == kind && inVisibility(c); };
  if (const int last = LastIndexOf(children, sameKind); last >= 0) {
    if (!editor_.Options().InsertMembersSorted()) return editor_.ClampLine(After(*children[static_cast<size_t>(last)]));
    return editor_.ClampLine(
        SortedIntoRun(children, last, sameKind, [&](const TCodeItem& c) { return CompareText(name, c.Name()) < 0; }));
  }
  // Properties stand above events, so the first property goes in front of the first event. An
  // event finds its place below the properties through the set that follows.
  if (kind == ckProperty) {
    if (const int event =
            FirstIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckEvent && inVisibility(c); });
        event >= 0)
      return editor_.ClampLine(Before(*children[static_cast<size_t>(event)]));
  }
  // ckProperty matters here only for a new event, since a new property would have found its run
  // above. ckVisibility makes an empty section's own line count, so the member goes right below
  // it.
  const TCodeItems after = kTypeKinds | TCodeItems{ckVisibility, ckField, ckMethod, ckProperty, ckResClause};
  if (const int last =
          LastIndexOf(children, [&](const TCodeItem& c) { return inVisibility(c) && after.Contains(c.Kind()); });
      last >= 0)
    return editor_.ClampLine(After(*children[static_cast<size_t>(last)]));
  return AfterVarSection(classItem, children, visibility);
}

int TPascalMemberPlacement::ResClauseInsertLine(TClassItem& classItem, TVisibility visibility) {
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  // Clauses are appended whatever InsertMembersSorted says, which is why no name is passed in.
  if (const int last =
          LastIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckResClause && inVisibility(c); });
      last >= 0)
    return editor_.ClampLine(After(*children[static_cast<size_t>(last)]));
  if (const int last =
          LastIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckField && inVisibility(c); });
      last >= 0)
    return editor_.ClampLine(After(*children[static_cast<size_t>(last)]));
  if (const int first = FirstIndexOf(
          children,
          [&](const TCodeItem& c) {
            // Without clauses or fields the new one goes above the first of these, so that it does
            // not end up below a section keyword or among the methods.
            return inVisibility(c) && TCodeItems{ckCodeSection, ckMethod, ckProperty, ckEvent}.Contains(c.Kind());
          });
      first >= 0)
    return editor_.ClampLine(Before(*children[static_cast<size_t>(first)]));
  return editor_.ClampLine(AfterVisibilityLine(classItem, visibility));
}

int TPascalMemberPlacement::ImplementationInsertLine(TClassItem& classItem, TMethodItem& method) {
  TModuleItem* module = editor_.GetModuleItem();
  if (module == nullptr) return 0;
  auto* info = dynamic_cast<TMethodInfoItem*>(&method);
  // The modes are 0 for sorted, 1 for appended, 2 for after and 3 for before the implementation at
  // the caret. A method that is no TMethodInfoItem has no choice of its own and takes 0 or 1 from
  // the options.
  const int mode = info != nullptr ? info->ImplPlacement : (editor_.Options().InsertMembersSorted() ? 0 : 1);
  const std::vector<TCodeItem*> items = PlacedSorted(*module);
  // Serves as both the search predicate and the run for sorting, so an implementation of another
  // class in between ends the run.
  const auto ofClass = [&](const TCodeItem& c) {
    const auto* impl = dynamic_cast<const TMethodImplItem*>(&c);
    return impl != nullptr && c.Kind() == ckMethodImpl && ImplementsClass(*impl, classItem);
  };
  int line = -1;
  // 2. Next to the implementation at the caret.
  if ((mode == 2 || mode == 3) && info != nullptr && info->ImplAtCaret != nullptr && info->ImplAtCaret->LineNr() >= 0 &&
      ofClass(*info->ImplAtCaret))
    line = mode == 2 ? After(*info->ImplAtCaret) : Before(*info->ImplAtCaret);
  // 3. Among the implementations of the class.
  if (line < 0) {
    if (const int last = LastIndexOf(items, ofClass); last >= 0) {
      if (mode == 0) {
        line = SortedIntoRun(items, last, ofClass, [&](const TCodeItem& c) {
          return CompareMethodOrder(method.MethodKind(), String(method.Name()), MethodKindOf(c), String(c.Name())) < 0;
        });
      } else {
        line = After(*items[static_cast<size_t>(last)]);
      }
    }
  }
  // 4. After the last item of the module.
  if (line < 0) {
    if (const int last =
            LastIndexOf(items, [](const TCodeItem& c) { return c.Kind() != ckModuleSection && !c.GetBadFormat(); });
        last >= 0)
      line = After(*items[static_cast<size_t>(last)]);
  }
  // 5. At the end of the text, or below "implementation".
  const int impl = module->ImplLineNr();
  if (line < 0) line = impl < 0 ? editor_.TextLineCount() - 1 : impl + 1;
  // Not inside a conditional block the declaration is not in: below it,
  // where the implementation is compiled whenever the declaration is.
  if (const int depth = classItem.LineNr() >= 0 ? editor_.ConditionalDepthAt(classItem.LineNr()) : 0;
      editor_.ConditionalDepthAt(line) > depth)
    line = editor_.OutOfConditionalBlocks(line, depth);
  // 6. Never above "implementation" or the form resource directive.
  if (impl >= 0) line = std::max(line, impl + 1);
  line = std::max(line, editor_.FormResourceLine() + 1);
  return editor_.ClampLine(line);
}

TVisibility TPascalMemberPlacement::VisibilityAtCaret(TClassItem& classItem, TVisibility defaultVisibility) {
  int line = 0;
  int column = 0;
  if (classItem.LineNr() < 0 || editor_.EditorInterface() == nullptr ||
      !editor_.EditorInterface()->GetCursorPos(line, column))
    return defaultVisibility;
  // A caret on the header lines or outside the class says nothing about a section.
  if (line <= classItem.GetHeaderLastLine() || line > classItem.GetLastLine()) return defaultVisibility;
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  // Visibility lines are children too, so a caret on a blank line below an empty "protected" gives
  // protected.
  const int nearest = LastIndexOf(children, [&](const TCodeItem& c) { return c.LineNr() <= line; });
  return nearest >= 0 ? children[static_cast<size_t>(nearest)]->Visibility() : defaultVisibility;
}

TMethodImplItem* TPascalMemberPlacement::ImplementationAtCaret(TClassItem& classItem) {
  int line = 0;
  int column = 0;
  TModuleItem* module = editor_.GetModuleItem();
  if (module == nullptr || editor_.EditorInterface() == nullptr ||
      !editor_.EditorInterface()->GetCursorPos(line, column))
    return nullptr;
  for (TCodeItem* item : PlacedSorted(*module)) {
    auto* impl = dynamic_cast<TMethodImplItem*>(item);
    // The first implementation around the caret decides. If it belongs to another class the answer
    // is nullptr, and the search does not go on.
    if (impl != nullptr && item->Kind() == ckMethodImpl && item->GetStartLine() <= line && line <= item->GetLastLine())
      return ImplementsClass(*impl, classItem) ? impl : nullptr;
  }
  return nullptr;
}

// ---- implementations and bodies -----------------------------------------------------------

int TPascalMemberPlacement::WriteImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line,
                                                const TStrings* prologLines, bool completeBody, const String& body) {
  TEditTransaction transaction(editor_);
  if (line == -1) line = ImplementationInsertLine(classItem, method);
  TModuleItem* module = editor_.GetModuleItem();
  // ImplementationInsertLine answers 0 without a module, so this is where that case is stopped,
  // before anything is added.
  if (module == nullptr) throw EInvalidOperation(kEditorWithoutModule);
  auto* impl = module->AddChild(std::make_unique<TMethodImplItem>());
  impl->AssignDeclaration(method);
  impl->SetName(method.Name());
  impl->SetIndention(0);
  // AssignDeclaration takes over the declaration, and what belongs only there is then cleared:
  // directives, calling convention and hints. The class method mark stays because Pascal repeats
  // "class" in the implementation header.
  TMethodDirectives directives;
  if (method.IsClassMethod()) directives.Include(pdClassMethod);
  impl->SetDirectives(directives);
  impl->SetCallConvention(ccDefault);
  impl->SetHintDirectives(THintDirectives());
  impl->SetDeprecatedText(String());
  impl->SetBaseClass(ImplementationClassName(editor_, classItem));
  impl->SetVisibility(scPrivate);
  // Marks the item as not yet in the text until InsertImplementation writes it.
  impl->SetLineNr(kNoLine);
  const int header = editor_.InsertImplementation(*impl, line, prologLines, body, completeBody);
  // Linked both ways, the pair is later matched by ImplementsClass through the declaration.
  // Without the link only the written class name ties the implementation to the class.
  if (link) {
    method.SetImplRef(impl);
    impl->SetDeclRef(&method);
  }
  // Set after the insertion, so a write that throws leaves the previous value. The module owns the
  // item, and the pointer is good only as long as the module keeps it.
  lastImplementation_ = impl;
  return header;
}

int TPascalMemberPlacement::AddImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line,
                                              const String& body) {
  return WriteImplementation(classItem, method, link, line, nullptr, false, body);
}

}  // namespace qor

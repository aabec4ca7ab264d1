// TRavonEditor: adding fields, methods and resolution clauses to a class,
// the placement rules of new members and implementations, and the default
// bodies of new methods.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/entities/NewEntityProlog.h"
#include "editing/pascal/editor/PascalParamDetection.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EditInfoItems.h"
#include "editing/text/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

constexpr TCodeItems kMemberKinds{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
constexpr TCodeItems kTypeKinds =
    TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType} | kClassLikeKinds;

bool IsVarSection(const TCodeItem& item) {
  const auto* section = dynamic_cast<const TCodeSectionItem*>(&item);
  if (section == nullptr) return false;
  const TCodeSectionKind kind = section->SectionKind();
  return kind == cskVar || kind == cskClassVar || kind == cskConst;
}

TCodeSectionKind SectionKindOf(const TCodeItem& item) {
  const auto* section = dynamic_cast<const TCodeSectionItem*>(&item);
  return section != nullptr ? section->SectionKind() : cskUndefined;
}

TFieldKind FieldKindOf(const TCodeItem& item) {
  const auto* field = dynamic_cast<const TFieldItem*>(&item);
  return field != nullptr ? field->FieldKind() : fkInstance;
}

TMethodKind MethodKindOf(const TCodeItem& item) {
  const auto* proc = dynamic_cast<const TProcItem*>(&item);
  return proc != nullptr ? proc->MethodKind() : mkProcedure;
}

int After(const TCodeItem& item) { return item.GetLastLine() + 1; }
int Before(const TCodeItem& item) { return item.GetStartLine(); }

// Placed items sorted by position (stable).
std::vector<TCodeItem*> PlacedSorted(const TCodeItem& parent) {
  std::vector<TCodeItem*> items;
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    TCodeItem* child = parent.GetChild(i);
    if (child->LineNr() >= 0) items.push_back(child);
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() < b->LineNr(); });
  return items;
}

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
  TCodeItem* earliest = nullptr;
  for (int i = index; i >= 0; --i) {
    TCodeItem& item = *items[static_cast<size_t>(i)];
    if (!inRun(item)) break;
    if (!below(item)) return After(item);
    earliest = &item;
  }
  return Before(*earliest);
}

// The name without the type parameter lists of its parts ("TA<T>.TB<U>"
// gives "TA.TB").
String WithoutTypeParameters(StringView name) {
  String result;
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
  const TSourceLanguage* language = classItem.GetLanguage();
  return language != nullptr ? language->CompareNames(a, b) == 0 : AnsiSameText(a, b);
}

// The class of a method implementation: its declaration's parent, else the
// class whose qualified name it is written with (for a generic class also
// without its type parameters, the form of the objfpc mode).
bool ImplementsClass(const TMethodImplItem& impl, const TClassItem& classItem) {
  if (impl.DeclRef() != nullptr) return impl.DeclRef()->Parent() == &classItem;
  const String qualified = classItem.GetQualifiedName();
  if (SameClassName(classItem, impl.BaseClass(), qualified)) return true;
  const String plain = WithoutTypeParameters(qualified);
  return plain != qualified && SameClassName(classItem, impl.BaseClass(), plain);
}

// Whether the class is declared with the "generic" keyword in front of its
// name (the objfpc form, "generic TNode<T> = class").
bool DeclaredWithGenericKeyword(const TModuleEditor& editor, const TClassItem& classItem) {
  if (classItem.LineNr() < 0 || classItem.ItemStartPos() < 1) return false;
  const String line = editor.GetLine(classItem.LineNr());
  const String before =
      TrimRight(StringView(line).substr(0, std::min<size_t>(line.size(), classItem.ItemStartPos() - 1)));
  constexpr StringView kGeneric = u"generic";
  if (before.size() < kGeneric.size()) return false;
  const size_t at = before.size() - kGeneric.size();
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
  if (plain == qualified) return qualified;
  if (TModuleItem* module = classItem.GetModule()) {
    for (TCodeItem* item : PlacedSorted(*module)) {
      const auto* impl = dynamic_cast<const TMethodImplItem*>(item);
      if (impl == nullptr || item->Kind() != ckMethodImpl) continue;
      if (SameClassName(classItem, impl->BaseClass(), qualified)) return qualified;
      if (SameClassName(classItem, impl->BaseClass(), plain)) return plain;
    }
  }
  return DeclaredWithGenericKeyword(editor, classItem) ? plain : qualified;
}

// The text with the line breaks at its ends taken away.
String TrimLineBreaks(const String& text) {
  // Works on the half-open range from first to last. Text made only of line breaks shrinks to an
  // empty range, and spaces stay, so "\r\n  x\r\n" gives "  x".
  size_t first = 0;
  size_t last = text.size();
  while (first < last && (text[first] == u'\r' || text[first] == u'\n')) ++first;
  while (last > first && (text[last - 1] == u'\r' || text[last - 1] == u'\n')) --last;
  return text.substr(first, last - first);
}

// The analysis hooks never stop an operation: a failure keeps the defaults.
template <class F>
bool SafeAnalysis(F f) {
  // The logic_error handler has to come first, because logic_error derives from std::exception and
  // the second handler would swallow it. Whatever f wrote through its references before throwing
  // is not rolled back.
  try {
    return f();
  } catch (const std::logic_error&) {
    throw;  // a programming error is never taken for "found nothing"
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// ---- dispatch -------------------------------------------------------------------------

void TRavonEditor::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) { AddMemberToClass(classItem, kind, {}); }

void TRavonEditor::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind, const String& name) {
  auto* target = dynamic_cast<TClassItem*>(classItem);
  switch (kind) {
    case ckField:
    case ckMethod:
    case ckProperty:
    case ckEvent:
    case ckResClause:
      if (target == nullptr) RaiseNotAllowedOnClassifier();
      break;
    default: RaiseNotImplemented({});
  }
  switch (kind) {
    case ckField: AddField(*target, name); break;
    case ckMethod: AddMethod(*target, name, nullptr); break;
    case ckProperty: AddProperty(*target, name); break;
    case ckEvent: AddEvent(*target, name); break;
    default: AddResClause(*target); break;
  }
}

// ---- checks and small helpers ----------------------------------------------------------

void TRavonEditor::CheckPlaced(const TClassItem& classItem) const {
  if (classItem.Stub() || classItem.LineNr() < 0 || classItem.GetBadFormat() || !classItem.HasHeaderEnd())
    RaiseBadFormatted(&classItem);
  if (!classItem.Normalized()) {
    // The short form gets "end;" and a new header, which takes the header's
    // lines: nothing else may stand on them ("type", another declaration).
    classItem.CheckCanRewriteHeader();
    const String first = TrimLeft(GetLine(classItem.LineNr()));
    const String last = GetLine(classItem.GetHeaderLastLine());
    const size_t end = static_cast<size_t>(std::max(classItem.HeaderEndPos(), 0));
    if (!StartsText(classItem.Name(), first) || (end < last.size() && !IsBlankText(last.substr(end))))
      RaiseBadFormatted(&classItem);
    return;
  }
  // Members and sections go on lines of their own between the header and
  // the "end" line; a class whose end shares a line with its header or a
  // member has no such line.
  const int endLine = classItem.EndLine();
  bool fits = endLine > classItem.GetHeaderLastLine() && StartsText(u"end", Trim(GetLine(endLine)));
  for (int i = 0; fits && i < classItem.GetChildCount(); ++i) {
    const TCodeItem* child = classItem.GetChild(i);
    if (child->LineNr() >= 0 && child->GetLastLine() >= endLine) fits = false;
  }
  if (!fits) RaiseBadFormatted(&classItem);
}

std::vector<TCodeItem*> TRavonEditor::PlacedChildren(const TClassItem& classItem) const {
  return PlacedSorted(classItem);
}

TVisibility TRavonEditor::AdjustedVisibility(const TClassItem& classItem, TVisibility visibility) const {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier != nullptr ? classifier->AdjustVisibility(visibility) : visibility;
}

int TRavonEditor::MemberIndent(const TClassItem& classItem) const {
  for (TCodeItem* child : PlacedSorted(classItem)) {
    if (kMemberKinds.Contains(child->Kind()) && child->LineNr() > 0) return GetLineIndent(child->LineNr());
  }
  return GetItemIndent(classItem) + Options().BlockIndention();
}

int TRavonEditor::InsertMember(TClassItem& classItem, TCodeItem& item, int line, const TStrings* prologLines) {
  item.SetIndention(MemberIndent(classItem));
  item.SetLineNr(kNoLine);
  return InsertDeclaration(item, line, prologLines);
}

// ---- sections ------------------------------------------------------------------------

TVisibilityItem* TRavonEditor::CreateVisibilitySection(TClassItem& classItem, TVisibility visibility) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  if (visibility == scDefault || classifier == nullptr || !classifier->HasVisibilitySections() ||
      !classifier->GetVisibilities().Contains(visibility) || classItem.Stub() || classItem.LineNr() < 0)
    return nullptr;
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const int existing = FirstIndexOf(
      children, [&](const TCodeItem& c) { return c.Kind() == ckVisibility && c.Visibility() == visibility; });
  if (existing >= 0) return static_cast<TVisibilityItem*>(children[static_cast<size_t>(existing)]);
  // Sections stay in the order of the visibilities.
  const int above = FirstIndexOf(children, [&](const TCodeItem& c) { return c.Visibility() > visibility; });
  int line = 0;
  int indent = 0;
  if (above >= 0) {
    const TCodeItem& next = *children[static_cast<size_t>(above)];
    line = Before(next);
    indent = GetLineIndent(next.LineNr());
  } else {
    line = classItem.EndLine();
    indent = GetItemIndent(classItem);
  }
  TEditTransaction transaction(*this);
  auto* section = new TVisibilityItem(&classItem);
  section->SetVisibility(visibility);
  Buffer().Clear();
  Buffer().Add(StringOfChar(u' ', indent) + section->GetDeclaration());
  InsertBuffer(section, line, true);
  section->SetLineNr(line);
  section->SetItemStartPos(indent + 1);
  section->SetEndPosition(line, indent + 1 + static_cast<int>(section->GetDeclaration().size()));
  return section;
}

void TRavonEditor::CreateCodeSection(TClassItem& classItem, int line, TVisibility visibility, TCodeSectionKind kind) {
  TEditTransaction transaction(*this);
  auto* section = new TCodeSectionItem(&classItem);
  section->SetSectionKind(kind);
  section->SetVisibility(visibility);
  const int indent = GetItemIndent(classItem);
  Buffer().Clear();
  Buffer().Add(StringOfChar(u' ', indent) + CodeSectionKeyword(kind));
  InsertBuffer(section, line, true);
  section->SetLineNr(line);
  section->SetItemStartPos(indent + 1);
  section->SetEndPosition(line, indent + 1 + static_cast<int>(CodeSectionKeyword(kind).size()));
}

int TRavonEditor::AfterVarSection(TClassItem& classItem, const std::vector<TCodeItem*>& children,
                                  TVisibility visibility) {
  if (const int section =
          LastIndexOf(children, [&](const TCodeItem& c) { return c.Visibility() == visibility && IsVarSection(c); });
      section >= 0)
    return ClampLine(After(*children[static_cast<size_t>(section)]));
  return ClampLine(AfterVisibilityLine(classItem, visibility));
}

int TRavonEditor::AfterVisibilityLine(TClassItem& classItem, TVisibility visibility) {
  if (TVisibilityItem* section = CreateVisibilitySection(classItem, visibility)) return After(*section);
  return classItem.GetHeaderLastLine() + 1;
}

void TRavonEditor::EnsureClassBody(TClassItem& classItem) {
  if (classItem.Normalized()) return;
  if (classItem.Stub() || classItem.LineNr() < 0) RaiseBadFormatted(&classItem);
  classItem.CheckCanRewriteHeader();
  TEditTransaction transaction(*this);
  String text = StringOfChar(u' ', GetItemIndent(classItem)) + u"end";
  const THintDirectives hints = classItem.GetHintDirectives();
  for (THintDirective hint : {hdDeprecated, hdPlatform, hdLibrary, hdExperimental, hdUnimplemented}) {
    if (hints.Contains(hint)) text += u" " + HintDirectiveKeyword(hint);
  }
  text += u";";
  const int line = classItem.GetLastLine() + 1;
  Buffer().Clear();
  Buffer().Add(text);
  if (!IsBlankLine(line)) Buffer().Add(String());
  InsertBuffer(&classItem, line, true);
  classItem.SetEndLine(line);
  classItem.SetNormalized(true);
  UpdateDeclaration(classItem);
}

// ---- placement -------------------------------------------------------------------------

int TRavonEditor::FieldInsertLine(TClassItem& classItem, TFieldKind fieldKind, const String& name,
                                  TVisibility visibility) {
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const TCodeSectionKind needed = SectionKindOfFieldKind(fieldKind);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  const auto sameField = [&](const TCodeItem& c) {
    return c.Kind() == ckField && inVisibility(c) && FieldKindOf(c) == fieldKind;
  };
  // 1. Among the fields of that kind.
  if (const int last = LastIndexOf(children, sameField); last >= 0) {
    if (!Options().InsertMembersSorted()) return ClampLine(After(*children[static_cast<size_t>(last)]));
    return ClampLine(
        SortedIntoRun(children, last, sameField, [&](const TCodeItem& c) { return CompareText(name, c.Name()) < 0; }));
  }
  // 2. Below a section line of the needed kind.
  if (const int section = LastIndexOf(children,
                                      [&](const TCodeItem& c) {
                                        return c.Kind() == ckCodeSection && inVisibility(c) &&
                                               SectionKindOf(c) == needed;
                                      });
      section >= 0)
    return ClampLine(After(*children[static_cast<size_t>(section)]));
  // 3. and 4. A new section line after the last field or variable section.
  int last = LastIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckField && inVisibility(c); });
  if (last < 0) last = LastIndexOf(children, [&](const TCodeItem& c) { return inVisibility(c) && IsVarSection(c); });
  if (last >= 0) {
    const int line = After(*children[static_cast<size_t>(last)]);
    CreateCodeSection(classItem, line, visibility, needed);
    return ClampLine(line + 1);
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
    for (int i = firstMember - 1; i >= 0; --i) {
      const TCodeItem& c = *children[static_cast<size_t>(i)];
      if (c.Kind() == ckVisibility) break;
      if (inVisibility(c) && (kTypeKinds.Contains(c.Kind()) || c.Kind() == ckCodeSection)) afterType = true;
    }
    if (fieldKind == fkInstance && !afterType) return ClampLine(line);
    CreateCodeSection(classItem, line, visibility, needed);
    return ClampLine(line + 1);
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
    return ClampLine(line + 1);
  }
  // 7. Below the visibility line, or the header.
  const int line = AfterVisibilityLine(classItem, visibility);
  if (fieldKind == fkInstance) return ClampLine(line);
  CreateCodeSection(classItem, line, visibility, needed);
  return ClampLine(line + 1);
}

int TRavonEditor::CompareMethodOrder(TMethodKind kindA, const String& nameA, TMethodKind kindB, const String& nameB) {
  const int orderA = MethodKindSortOrder(kindA);
  const int orderB = MethodKindSortOrder(kindB);
  if (orderA != orderB) return orderA < orderB ? -1 : 1;
  return CompareText(nameA, nameB);
}

int TRavonEditor::MethodInsertLine(TClassItem& classItem, TVisibility visibility, TMethodKind methodKind,
                                   const String& name) {
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  const auto isMethod = [&](const TCodeItem& c) { return c.Kind() == ckMethod && inVisibility(c); };
  // 1. Among the methods.
  if (const int last = LastIndexOf(children, isMethod); last >= 0) {
    if (!Options().InsertMembersSorted()) return ClampLine(After(*children[static_cast<size_t>(last)]));
    return ClampLine(SortedIntoRun(children, last, isMethod, [&](const TCodeItem& c) {
      return CompareMethodOrder(methodKind, name, MethodKindOf(c), String(c.Name())) < 0;
    }));
  }
  // 2. In front of the first property or event.
  if (const int first = FirstIndexOf(
          children,
          [&](const TCodeItem& c) { return inVisibility(c) && (c.Kind() == ckProperty || c.Kind() == ckEvent); });
      first >= 0)
    return ClampLine(Before(*children[static_cast<size_t>(first)]));
  // 3. After the types, fields and resolution clauses.
  if (const int last = LastIndexOf(children,
                                   [&](const TCodeItem& c) {
                                     return inVisibility(c) && (kTypeKinds.Contains(c.Kind()) || c.Kind() == ckField ||
                                                                c.Kind() == ckResClause);
                                   });
      last >= 0)
    return ClampLine(After(*children[static_cast<size_t>(last)]));
  // 4. and 5. After a variable section line, else below the visibility line
  // or the header.
  return AfterVarSection(classItem, children, visibility);
}

int TRavonEditor::PropertyInsertLine(TClassItem& classItem, TVisibility visibility, TCodeItemKind kind,
                                     const String& name) {
  if (kind != ckEvent) kind = ckProperty;
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  const auto sameKind = [&](const TCodeItem& c) { return c.Kind() == kind && inVisibility(c); };
  if (const int last = LastIndexOf(children, sameKind); last >= 0) {
    if (!Options().InsertMembersSorted()) return ClampLine(After(*children[static_cast<size_t>(last)]));
    return ClampLine(
        SortedIntoRun(children, last, sameKind, [&](const TCodeItem& c) { return CompareText(name, c.Name()) < 0; }));
  }
  if (kind == ckProperty) {
    if (const int event =
            FirstIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckEvent && inVisibility(c); });
        event >= 0)
      return ClampLine(Before(*children[static_cast<size_t>(event)]));
  }
  const TCodeItems after = kTypeKinds | TCodeItems{ckVisibility, ckField, ckMethod, ckProperty, ckResClause};
  if (const int last =
          LastIndexOf(children, [&](const TCodeItem& c) { return inVisibility(c) && after.Contains(c.Kind()); });
      last >= 0)
    return ClampLine(After(*children[static_cast<size_t>(last)]));
  return AfterVarSection(classItem, children, visibility);
}

int TRavonEditor::ResClauseInsertLine(TClassItem& classItem, TVisibility visibility) {
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const auto inVisibility = [&](const TCodeItem& c) { return c.Visibility() == visibility; };
  if (const int last =
          LastIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckResClause && inVisibility(c); });
      last >= 0)
    return ClampLine(After(*children[static_cast<size_t>(last)]));
  if (const int last =
          LastIndexOf(children, [&](const TCodeItem& c) { return c.Kind() == ckField && inVisibility(c); });
      last >= 0)
    return ClampLine(After(*children[static_cast<size_t>(last)]));
  if (const int first = FirstIndexOf(
          children,
          [&](const TCodeItem& c) {
            return inVisibility(c) && TCodeItems{ckCodeSection, ckMethod, ckProperty, ckEvent}.Contains(c.Kind());
          });
      first >= 0)
    return ClampLine(Before(*children[static_cast<size_t>(first)]));
  return ClampLine(AfterVisibilityLine(classItem, visibility));
}

int TRavonEditor::ImplementationInsertLine(TClassItem& classItem, TMethodItem& method) {
  TModuleItem* module = GetModuleItem();
  if (module == nullptr) return 0;
  auto* info = dynamic_cast<TMethodInfoItem*>(&method);
  const int mode = info != nullptr ? info->ImplPlacement : (Options().InsertMembersSorted() ? 0 : 1);
  const std::vector<TCodeItem*> items = PlacedSorted(*module);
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
  if (line < 0) line = impl < 0 ? TextLineCount() - 1 : impl + 1;
  // Not inside a conditional block the declaration is not in: below it,
  // where the implementation is compiled whenever the declaration is.
  if (const int depth = classItem.LineNr() >= 0 ? ConditionalDepthAt(classItem.LineNr()) : 0;
      ConditionalDepthAt(line) > depth)
    line = OutOfConditionalBlocks(line, depth);
  // 6. Never above "implementation" or the form resource directive.
  if (impl >= 0) line = std::max(line, impl + 1);
  line = std::max(line, FormResourceLine() + 1);
  return ClampLine(line);
}

TVisibility TRavonEditor::VisibilityAtCaret(TClassItem& classItem, TVisibility defaultVisibility) {
  int line = 0;
  int column = 0;
  if (classItem.LineNr() < 0 || EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, column))
    return defaultVisibility;
  if (line <= classItem.GetHeaderLastLine() || line > classItem.GetLastLine()) return defaultVisibility;
  const std::vector<TCodeItem*> children = PlacedChildren(classItem);
  const int nearest = LastIndexOf(children, [&](const TCodeItem& c) { return c.LineNr() <= line; });
  return nearest >= 0 ? children[static_cast<size_t>(nearest)]->Visibility() : defaultVisibility;
}

String TRavonEditor::MakeMemberName(const String& name, TClassItem& classItem, const String& defaultName) {
  String result = Trim(name);
  if (result.empty() && EditorInterface() != nullptr) {
    EditorInterface()->GetSelectedTextOrWord(result);
    result = Trim(result);
  }
  const std::shared_ptr<TIdentifierValidator> validator = classItem.GetIdentifierValidator();
  const bool valid = !result.empty() && (validator == nullptr || validator->IsValidName(ckField, result));
  if (!valid || classItem.SameName(result)) result = defaultName;
  return classItem.MakeUniqueName(result);
}

TMethodImplItem* TRavonEditor::ImplementationAtCaret(TClassItem& classItem) {
  int line = 0;
  int column = 0;
  TModuleItem* module = GetModuleItem();
  if (module == nullptr || EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, column))
    return nullptr;
  for (TCodeItem* item : PlacedSorted(*module)) {
    auto* impl = dynamic_cast<TMethodImplItem*>(item);
    if (impl != nullptr && item->Kind() == ckMethodImpl && item->GetStartLine() <= line && line <= item->GetLastLine())
      return ImplementsClass(*impl, classItem) ? impl : nullptr;
  }
  return nullptr;
}

// ---- implementations and bodies -----------------------------------------------------------

int TRavonEditor::WriteImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line,
                                      const TStrings* prologLines, bool completeBody, const String& body) {
  TEditTransaction transaction(*this);
  if (line == -1) line = ImplementationInsertLine(classItem, method);
  auto* impl = new TMethodImplItem(GetModuleItem());
  impl->AssignDeclaration(method);
  impl->SetName(method.Name());
  impl->SetIndention(0);
  TMethodDirectives directives;
  if (method.IsClassMethod()) directives.Include(pdClassMethod);
  impl->SetDirectives(directives);
  impl->SetCallConvention(ccDefault);
  impl->SetHintDirectives(THintDirectives());
  impl->SetDeprecatedText(String());
  impl->SetBaseClass(ImplementationClassName(*this, classItem));
  impl->SetVisibility(scPrivate);
  impl->SetLineNr(kNoLine);
  const int header = InsertImplementation(*impl, line, prologLines, body, completeBody);
  if (link) {
    method.SetImplRef(impl);
    impl->SetDeclRef(&method);
  }
  lastImplementation_ = impl;
  return header;
}

int TRavonEditor::AddImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line,
                                    const String& body) {
  return WriteImplementation(classItem, method, link, line, nullptr, false, body);
}

String TRavonEditor::InheritedBody(const TMethodItem& method) const {
  const TMethodKind kind = method.MethodKind();
  const TBindingKind binding = method.GetBindingKind();
  if (kind == mkConstructor || kind == mkDestructor || binding == bkOverride || binding == bkMessage) {
    if (method.IsFunctionLike())
      return Format(u"Result := inherited %s%s;", {method.Name(), method.GetParamsInParens()});
    return u"inherited;";
  }
  if (kind == mkFunction || kind == mkOperator) return u"Result := ;";
  return String();
}

String TRavonEditor::DefaultMethodBody(TMethodItem& method) {
  const TCodeItem* owner = method.Parent();
  const String location =
      owner != nullptr ? String(owner->Name()) + u"." + String(method.Name()) : String(method.Name());
  return PrependToDoText(InheritedBody(method), location);
}

String TRavonEditor::SnippetMethodBody(TMethodItem& method, const String& snippetName, bool addToDo,
                                       bool defaultWithoutSnippet) {
  const TCodeItem* owner = method.Parent();
  const String location =
      owner != nullptr ? String(owner->Name()) + u"." + String(method.Name()) : String(method.Name());
  String todo;
  if (addToDo) ExpandToDoText(*this, location, todo);
  TStringList lines;
  if (!snippetName.empty()) {
    TStringList macros;
    MemberMacros(&method, macros);
    const String callParams = method.GetParamsInParens();
    macros.Add(u"MemberName=" + String(method.Name()));
    macros.Add(u"ReturnType=" + method.GetDataName());
    macros.Add(u"CallParams=" + callParams);
    macros.Add(u"CallInheritedMethod=" + Format(u"%sinherited %s%s;", {method.IsFunctionLike() ? u"Result := " : u"",
                                                                       method.Name(), callParams}));
    macros.Add(u"DefaultMethodBody=" + InheritedBody(method));
    ExpandCodeSnippet(*this, kMethodImplementationSnippetType, snippetName, lines, &macros);
  }
  while (lines.Count() > 0 && IsBlankText(lines.Get(0))) lines.Delete(0);
  while (lines.Count() > 0 && IsBlankText(lines.Get(lines.Count() - 1))) lines.Delete(lines.Count() - 1);
  if (lines.Count() == 0) {
    // No snippet of that name: the default body.
    if (!defaultWithoutSnippet) return String();
    String body = InheritedBody(method);
    if (addToDo) body = body.empty() ? todo : todo + u"\r" + body;
    return body;
  }
  if (addToDo) lines.Add(todo);
  String text;
  for (int i = 0; i < lines.Count(); ++i) text += (i > 0 ? u"\r" : u"") + lines.Get(i);
  return text;
}

String TRavonEditor::NewMethodBody(TMethodItem& method) {
  if (auto* info = dynamic_cast<TMethodInfoItem*>(&method); info != nullptr && !info->BodySnippet.empty())
    return SnippetMethodBody(method, info->BodySnippet, info->AddToDo, true);
  return DefaultMethodBody(method);
}

void TRavonEditor::MarkSameNameOverloads(TClassItem& classItem, TMethodItem& method) {
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    auto* other = dynamic_cast<TMethodItem*>(classItem.GetChild(i));
    if (other == nullptr || other == &method || other->Kind() != ckMethod || !other->SameName(method.Name()) ||
        other->IsOverload())
      continue;
    other->SetOverload(true);
    if (other->LineNr() >= 0) UpdateDeclaration(*other);
  }
}

void TRavonEditor::BookmarkNewBody() {
  if (lastImplementation_ == nullptr || lastImplementation_->LineNr() < 0) return;
  BookmarkMethodBody(lastImplementation_->GetHeaderLastLine());
}

// ---- reading the caret statement ------------------------------------------------------

bool TRavonEditor::DetectMethodFromCall(TMethodItem& method) {
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  if (!GetProcAtCursor(line, column, proc) || proc == nullptr) return false;
  const TStrings* lines = TextLines();
  if (lines == nullptr || line < 0 || line >= lines->Count()) return false;
  // The call's name is the identifier at the caret, or just before it.
  const String text = lines->Strings(line);
  size_t start = std::min(static_cast<size_t>(std::max(column, 0)), text.size());
  while (start > 0 && IsIdentChar(text[start - 1])) --start;
  size_t end = start;
  while (end < text.size() && IsIdentChar(text[end])) ++end;
  if (end == start || (text[start] >= u'0' && text[start] <= u'9')) return false;

  TPascalValueParamParser parser;
  parser.Parse(*lines, line, static_cast<int>(start));
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  TPascalParamDetector detector(*this, proc, scope);
  detector.SetArguments(parser.Arguments());
  method.SetName(text.substr(start, end - start));
  method.SetParameters(detector.Params().GetText());

  TPascalAssignmentAnalyzer analyzer(*lines);
  analyzer.Analyze(line);
  if (analyzer.HasAssignment() && analyzer.IsInExpression(line, static_cast<int>(start))) {
    method.SetMethodKind(mkFunction);
    method.SetDataName(detector.ParamDeclaration(Trim(analyzer.AssignedText())));
  }
  return true;
}

bool TRavonEditor::AnalyzeFieldAssignment(TProcItem& proc, TFieldAnalysis& analysis) {
  const TStrings* lines = TextLines();
  int line = 0;
  int column = 0;
  if (lines == nullptr || EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, column)) return false;
  TPascalAssignmentAnalyzer analyzer(*lines);
  analyzer.Analyze(line);
  if (!analyzer.HasAssignment()) return false;
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  TPascalParamDetector detector(*this, &proc, scope);
  const String target = Trim(analyzer.AssignedText());
  if (analysis.wantName && !detector.IsKnown(target)) analysis.name = target;
  if (analyzer.HasCompleteExpression()) analysis.typeName = detector.ParamDeclaration(Trim(analyzer.ExpressionText()));
  return true;
}

// ---- adding ---------------------------------------------------------------------------

void TRavonEditor::AddField(TClassItem& classItem, const String& name) {
  TEditTransaction transaction(*this);
  CheckPlaced(classItem);
  auto* info = new TFieldEditInfo(&classItem, Designer());
  std::unique_ptr<TFieldEditInfo> owned(info);  // until it is in the text
  info->SetDataName(PascalDataTypeName(TDataType::dtInteger));
  String fieldName = name;
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  if (EditorInterface() != nullptr && EditorInterface()->GetCursorPos(line, column)) {
    TRect selection;
    TFieldAnalysis analysis;
    analysis.wantName = name.empty() && !EditorInterface()->GetSelection(selection);
    const bool found = SafeAnalysis([&] {
      if (!GetProcAtCursor(line, column, proc) || proc == nullptr) return false;
      const auto& analyze = RavonEditorHooks().AnalyzeFieldAssignment;
      return analyze ? analyze(*this, *proc, analysis) : AnalyzeFieldAssignment(*proc, analysis);
    });
    if (found) {
      if (analysis.wantName && !analysis.name.empty() && classItem.FindChild(analysis.name) == nullptr &&
          MakeMemberName(analysis.name, classItem, String()) == analysis.name)
        fieldName = analysis.name;
      if (!analysis.typeName.empty()) info->SetDataName(analysis.typeName);
    }
  }
  TPreferences& preferences = LanguagePreferences(TSourceLanguageKind::lanPascal);
  info->SetName(MakeMemberName(fieldName, classItem, preferences.StateFieldPrefix() + kDefaultFieldName));
  info->SetVisibility(AdjustedVisibility(classItem, preferences.StateFieldVisibility()));
  if (classItem.Kind() == ckHelper || classItem.Kind() == ckRecordHelper) info->SetFieldKind(fkStatic);
  if (!info->Edit()) return;
  info->SetVisibility(AdjustedVisibility(classItem, info->Visibility()));
  EnsureClassBody(classItem);
  const int at = FieldInsertLine(classItem, info->FieldKind(), String(info->Name()), info->Visibility());
  const int declLine = InsertMember(classItem, *info, at, nullptr);
  owned.release();  // the class keeps it: it is in the text now
  EditResult().AddSelectedLine(declLine);
}

void TRavonEditor::AddMethod(TClassItem& classItem, const String& name, TDelegateItem* delegate) {
  TEditTransaction transaction(*this);
  CheckPlaced(classItem);
  const bool sorted = Options().InsertMembersSorted();
  auto* info = new TMethodInfoItem(&classItem, !sorted, mimNew);
  std::unique_ptr<TMethodInfoItem> owned(info);
  info->ImplPlacement = sorted ? 0 : 1;
  info->ImplAtCaret = ImplementationAtCaret(classItem);
  TPreferences& preferences = LanguagePreferences(TSourceLanguageKind::lanPascal);
  String methodName = name;
  if (!name.empty() || delegate == nullptr) {
    info->SetVisibility(AdjustedVisibility(classItem, VisibilityAtCaret(classItem, Options().AddMethodVisibility())));
    const auto& detect = RavonEditorHooks().DetectMethodFromCall;
    const bool detected = SafeAnalysis([&] { return detect ? detect(*this, *info) : DetectMethodFromCall(*info); });
    if (detected && methodName.empty()) methodName = info->Name();
  } else {
    methodName = delegate->Name();
    if (EndsText(u"Event", methodName)) methodName.resize(methodName.size() - 5);
    if (!methodName.empty() && (methodName[0] == u'T' || methodName[0] == u't')) methodName.erase(0, 1);
    info->SetParameters(delegate->Parameters());
    info->SetMethodKind(delegate->MethodKind());
    info->SetDataName(delegate->DataNameField());
    info->SetCallConvention(delegate->CallConvention());
    info->SetVisibility(AdjustedVisibility(classItem, preferences.EventhandlerVisibility()));
  }
  info->SetName(String());  // not a name the new one must differ from
  info->SetName(MakeMemberName(methodName, classItem, kDefaultMethodName));
  if (classItem.IsInterface()) info->SetCallConvention(preferences.IntfCallConvention());
  info->BodySnippet = kDefaultMethodBodySnippet;
  info->AddToDo = Options().AddToDoItem();
  // What the dialog's documentation page receives, above the declaration.
  TNewEntityPrologEditor prolog(*info, TStringList());
  if (!info->Edit()) return;
  info->SetVisibility(AdjustedVisibility(classItem, info->Visibility()));
  if (classItem.ClassKind() == clClass) Options().SetAddMethodVisibility(info->Visibility());
  EnsureClassBody(classItem);
  const int at = MethodInsertLine(classItem, info->Visibility(), info->MethodKind(), String(info->Name()));
  prolog.UpdateLines(MemberIndent(classItem));
  const int declLine = InsertMember(classItem, *info, at, &prolog.Lines());
  owned.release();
  EditResult().SetFocusLine(classItem.LineNr());
  EditResult().AddSelectedLine(declLine);
  if (info->NeedsImplementation()) {
    AddImplementation(classItem, *info, false, -1, NewMethodBody(*info));
    BookmarkNewBody();
  }
  if (info->MarkOverloads) MarkSameNameOverloads(classItem, *info);
}

void TRavonEditor::AddResClause(TClassItem& classItem) {
  TEditTransaction transaction(*this);
  CheckPlaced(classItem);
  auto* info = new TResClauseItem(&classItem);
  std::unique_ptr<TResClauseItem> owned(info);
  info->SetVisibility(scDefault);
  TStringList interfaces;
  classItem.GetInterfaceList(interfaces);
  String clauseName;
  TMethodKind kind = mkProcedure;
  if (interfaces.Count() == 0) {
    clauseName = kDefaultResClauseName;
    kind = mkFunction;
  } else {
    const String interfaceName = Trim(interfaces.Get(0));
    if (TCodeItem* intf = info->FindInterface(interfaceName)) {
      for (int i = 0; i < intf->GetChildCount() && clauseName.empty(); ++i) {
        auto* method = dynamic_cast<TMethodItem*>(intf->GetChild(i));
        if (method == nullptr || method->Kind() != ckMethod) continue;
        const String combined = interfaceName + u"." + String(method->Name());
        if (classItem.FindChild(combined) != nullptr) continue;
        clauseName = combined;
        kind = method->MethodKind();
      }
    }
    if (clauseName.empty()) clauseName = classItem.MakeUniqueName(interfaceName + kResClauseNotFoundSuffix);
  }
  info->SetName(clauseName);
  info->SetMethodKind(kind);
  info->SetImplMethod(info->GetMethodName());
  if (!info->Edit()) return;
  EnsureClassBody(classItem);
  const int at = ResClauseInsertLine(classItem, info->Visibility());
  const int declLine = InsertMember(classItem, *info, at, nullptr);
  owned.release();
  EditResult().AddSelectedLine(declLine);

  const String implementing = info->ImplMethod();
  if (implementing.empty() || classItem.FindChild(implementing, TCodeItems{ckMethod}) != nullptr) return;
  if (AskUser(Format(kImplementingMethodNotFound, {implementing}), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
    return;
  // Unique before the new method is among the children.
  const String methodName = classItem.MakeUniqueName(implementing);
  auto* method = new TMethodInfoItem(&classItem, true, mimNew);
  std::unique_ptr<TMethodInfoItem> ownedMethod(method);
  method->ImplPlacement = 1;
  if (info->MethodKind() == mkFunction) method->SetDataName(PascalDataTypeName(TDataType::dtInteger));
  if (TCodeItem* declared = info->FindInterfaceMethod(info->GetInterfaceName(), info->GetMethodName()))
    method->AssignDeclaration(*declared);
  method->SetVisibility(AdjustedVisibility(classItem, scPublic));
  method->SetName(methodName);
  method->SetMethodKind(info->MethodKind());
  method->AddToDo = Options().AddToDoItem();
  method->BodySnippet = kDefaultMethodBodySnippet;
  if (!method->Edit()) return;
  EnsureClassBody(classItem);
  const int methodAt = MethodInsertLine(classItem, method->Visibility(), method->MethodKind(), String(method->Name()));
  const int methodLine = InsertMember(classItem, *method, methodAt, nullptr);
  ownedMethod.release();
  if (method->MarkOverloads) MarkSameNameOverloads(classItem, *method);
  EditResult().AddSelectedLine(methodLine);
  if (!method->IsAbstractMethod() && method->NeedsImplementation())
    AddImplementation(classItem, *method, false, -1, NewMethodBody(*method));
}

// ---- the designer's event handler --------------------------------------------------------

void TRavonEditor::AddMethodFromData(const TAddMethodData& data) {
  if (Synchronizer() != nullptr) Synchronizer()->Flush();
  TModuleItem* module = GetModuleItem();
  if (module == nullptr || Designer() == nullptr) return;
  String rootName;
  Designer()->GetRootClassName(rootName);
  auto* classItem = dynamic_cast<TClassItem*>(module->FindChild(rootName, TCodeItems{ckClass}));
  if (classItem == nullptr || classItem->FindChild(data.MethodName) != nullptr) return;
  if (data.MethodKind != mkProcedure && data.MethodKind != mkFunction) return;
  TEditTransaction transaction(*this);
  CheckPlaced(*classItem);
  auto* method = new TMethodItem(classItem);
  std::unique_ptr<TMethodItem> owned(method);
  method->SetVisibility(scDefault);
  method->SetName(data.MethodName);
  method->SetMethodKind(data.MethodKind);
  const auto spelled = [](const String& typeName) {
    const TDataType type = PascalDataTypeOf(typeName);
    return type == TDataType::dtUser || type == TDataType::dtVoid ? typeName : PascalDataTypeName(type);
  };
  if (data.MethodKind == mkFunction) method->SetDataName(spelled(data.ResultType));
  String params;
  for (const TAddMethodParam& param : data.Params) {
    if (!params.empty()) params += u"; ";
    if ((param.Flags & TAddMethodParam::kVar) != 0)
      params += u"var ";
    else if ((param.Flags & TAddMethodParam::kConst) != 0)
      params += u"const ";
    else if ((param.Flags & TAddMethodParam::kOut) != 0)
      params += u"out ";
    params += param.Name + u": ";
    if ((param.Flags & TAddMethodParam::kArrayOf) != 0) params += u"array of ";
    params += spelled(param.TypeName);
  }
  method->SetParameters(params);
  EnsureClassBody(*classItem);
  TModuleEditorOptions& options = Options();
  const bool sorted = options.InsertMembersSorted();
  const TMethodKind kind = method->MethodKind();
  struct TRestore {
    TModuleEditorOptions& options;
    bool sorted;
    TMethodItem& method;
    TMethodKind kind;
    ~TRestore() {
      options.SetInsertMembersSorted(sorted);
      method.SetMethodKind(kind);
    }
  } restore{options, sorted, *method, kind};
  options.SetInsertMembersSorted(data.SortDeclaration);
  const int at = MethodInsertLine(*classItem, scDefault, data.SortKind, data.MethodName);
  InsertMember(*classItem, *method, at, nullptr);
  owned.release();
  options.SetInsertMembersSorted(data.SortImplementation);
  method->SetMethodKind(data.SortKind);
  const int implLine = ImplementationInsertLine(*classItem, *method);
  method->SetMethodKind(kind);
  options.SetInsertMembersSorted(sorted);
  String body;
  if (data.AddToDo) ExpandToDoText(*this, Format(u"%s.%s", {classItem->Name(), data.MethodName}), body);
  if (data.CallInherited) body = u"inherited;\r\n" + body;
  body = TrimLineBreaks(Trim(body));
  AddImplementation(*classItem, *method, true, implLine, body);
}

// ---- bodies into existing methods --------------------------------------------------------

bool TRavonEditor::SplitOneLineBody(TProcItem& impl) {
  const int last = impl.GetLastLine();
  if (impl.BodyEndLine() != last || impl.BodyEndPos() <= 0) return false;
  const String text = GetLine(last);
  const size_t endAt = static_cast<size_t>(impl.BodyEndPos() - 1);
  if (endAt >= text.size() || !StartsText(u"end", text.substr(endAt)) || Trim(text.substr(0, endAt)).empty())
    return false;
  const String indent = StringOfChar(u' ', GetLineIndent(impl.LineNr()));
  const String step = StringOfChar(u' ', Options().BlockIndention());
  TStringList& buffer = Buffer();
  buffer.Clear();
  const bool beginHere = impl.BeginLine() == last && impl.BeginPos() > 0 &&
                         static_cast<size_t>(impl.BeginPos() - 1) < endAt &&
                         StartsText(u"begin", text.substr(static_cast<size_t>(impl.BeginPos() - 1)));
  int beginLine = impl.BeginLine();
  if (beginHere) {
    const size_t beginAt = static_cast<size_t>(impl.BeginPos() - 1);
    const String head = TrimRight(text.substr(0, beginAt));
    const String code = Trim(text.substr(beginAt + 5, endAt - beginAt - 5));
    if (!head.empty()) buffer.Add(head);
    beginLine = last + buffer.Count();
    buffer.Add(indent + u"begin");
    if (!code.empty()) buffer.Add(indent + step + code);
  } else {
    buffer.Add(TrimRight(text.substr(0, endAt)));
  }
  buffer.Add(indent + text.substr(endAt));
  const int added = buffer.Count();
  ReplaceLines(&impl, last, false, 1);
  if (beginHere) {
    impl.SetBeginLine(beginLine);
    impl.SetBeginPos(static_cast<int>(indent.size()) + 1);
  }
  if (impl.HeaderEndLine() == last && beginHere && beginLine > last) impl.SetHeaderEndLine(last);
  impl.SetEndLine(last + added - 1);
  impl.SetBodyEndLine(last + added - 1);
  impl.SetBodyEndPos(static_cast<int>(indent.size()) + 1);
  return true;
}

void TRavonEditor::AddMethodImplementations(const TEntityList& list, const String& bodyCode) {
  TEditTransaction transaction(*this);
  TEntityList sorted = list;
  std::stable_sort(sorted.begin(), sorted.end(), [](const TCodeItem* a, const TCodeItem* b) {
    return (a != nullptr ? a->LineNr() : -1) < (b != nullptr ? b->LineNr() : -1);
  });
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    auto* method = dynamic_cast<TMethodItem*>(*it);
    if (method == nullptr || method->Kind() != ckMethod || !method->NeedsImplementation()) continue;
    auto* classItem = dynamic_cast<TClassItem*>(method->Parent());
    if (classItem == nullptr) continue;
    const String body = SnippetMethodBody(*method, bodyCode, false, false);
    TProcItem* impl = method->ImplRef();
    if (impl != nullptr && impl->LineNr() >= 0) {
      if (IsBlankText(body)) continue;
      SplitOneLineBody(*impl);
      const String indent = StringOfChar(u' ', GetLineIndent(impl->LineNr()) + Options().BlockIndention());
      TStringList bodyLines;
      bodyLines.SetText(body);
      Buffer().Clear();
      for (int i = 0; i < bodyLines.Count(); ++i) Buffer().Add(indent + bodyLines.Get(i));
      const int at = impl->GetLastLine();
      InsertBuffer(nullptr, at, true);
      EditResult().AddSelectedLine(at);
    } else {
      AddImplementation(*classItem, *method, false, -1, body);
    }
  }
}

}  // namespace qor

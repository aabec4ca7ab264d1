/*
 * Carries a rename through the source text, the model and the code that uses the name. The entry
 * points pass entities the form designer owns to the designer; for other fields, methods,
 * properties, classes and delegates they tokenize the declaration's header and replace only the
 * name token. Tokens are located before the write that uses them, so a missing name raises with
 * that text still untouched. The model item is renamed next, and the reference functions run last,
 * taking the old name as a parameter because the model no longer holds it. Shared options steer
 * them, and for methods and properties a scope dialog does too.
 */
#include "editing/pascal/operations/entities/PascalEntityRenaming.h"

#include <algorithm>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/pascal/editor/PascalIdentifiers.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A token of a declaration's header lines (comments and directives left
// out); column 1-based.
struct THeaderToken {
  int line = 0;
  int column = 0;
  String text;
  bool identifier = false;
};

bool IsSymbol(const THeaderToken& token, const Char* symbol) { return !token.identifier && token.text == symbol; }

// The header of item: from its start to its header's last line.
std::vector<THeaderToken> HeaderTokens(const TRavonEditor& editor, const TCodeItem& item) {
  std::vector<THeaderToken> tokens;
  const TStrings* lines = editor.TextLines();
  // An item without a usable line gives an empty list. Callers then find no name token and either
  // raise or pass the item over.
  if (lines == nullptr || item.LineNr() < 0 || item.LineNr() >= lines->Count()) return tokens;
  const int first = item.LineNr();
  // Clamped from both sides: a header end that lies before the start line counts as the start
  // line, and one beyond the text as the last line.
  const int last = std::min(std::max(item.GetHeaderLastLine(), first), lines->Count() - 1);
  TStringList copy;
  for (int i = first; i <= last; ++i) copy.Add(lines->Get(i));
  TPascalTokenizer t(copy);
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  for (TTokenKind kind = t.NextToken(); kind != TTokenKind::End; kind = t.NextToken()) {
    if (kind == TTokenKind::Comment || kind == TTokenKind::Directive) continue;
    const int line = first + t.LineNo() - 1;
    const int column = t.TokenColumn();
    // Another declaration may stand in front of the item on the same line. With a start position
    // of 20, tokens in columns 1 to 19 of the first line are dropped while later lines are taken
    // whole; a position of zero or less switches the filter off.
    if (line == first && item.ItemStartPos() > 0 && column < item.ItemStartPos()) continue;
    tokens.push_back(THeaderToken{line, column, t.TokenText(), kind == TTokenKind::Identifier});
  }
  return tokens;
}

// The tokens before the header's first "(", ":", "=" or ";" outside a
// generic parameter list: the name part ("TFoo<T>", "TFoo.Bar", "A, B").
// Tokens inside "<...>" are left out.
std::vector<THeaderToken> NamePart(const std::vector<THeaderToken>& tokens) {
  std::vector<THeaderToken> part;
  int generic = 0;
  for (const THeaderToken& token : tokens) {
    if (!token.identifier) {
      if (token.text == u"<") {
        ++generic;
        continue;
      }
      if (token.text == u">") {
        if (generic > 0) --generic;
        continue;
      }
      // Inside "<...>" these symbols do not end the name: in "TFoo<T: class> = class" the ":" is
      // passed over and the "=" stops the loop, leaving TFoo. The "[" stops an indexed property
      // before its parameters, so "property Items[Index: Integer]" gives "property" and "Items".
      if (generic == 0 &&
          (token.text == u"(" || token.text == u":" || token.text == u"=" || token.text == u";" || token.text == u"["))
        break;
    }
    if (generic == 0) part.push_back(token);
  }
  return part;
}

// The name token of a declaration: the first identifier of the name part
// named name that stands behind no ".".
const THeaderToken* DeclarationNameToken(const std::vector<THeaderToken>& part, const String& name) {
  // The result points into part, so the caller has to keep that vector alive while it uses the
  // token. The "." test keeps the Bar of "TFoo.Bar" from being taken for a declared name.
  for (size_t i = 0; i < part.size(); ++i) {
    if (!part[i].identifier || !SameText(part[i].text, name)) continue;
    if (i > 0 && IsSymbol(part[i - 1], u".")) continue;
    return &part[i];
  }
  return nullptr;
}

// The method name of an implementation header: the last identifier of the
// name part ("procedure TFoo.Bar" gives Bar), when it is named name.
const THeaderToken* ImplementationNameToken(const std::vector<THeaderToken>& part, const String& name) {
  for (auto it = part.rbegin(); it != part.rend(); ++it) {
    if (!it->identifier) continue;
    // Only the last identifier decides. Searching "procedure TFoo.Bar" for TFoo ends here with
    // nullptr, so a class part is never mistaken for the method, even when class and method share
    // a name.
    return SameText(it->text, name) ? &*it : nullptr;
  }
  return nullptr;
}

// One replacement in the text: a zero-based line, a one-based column and the length of the old
// text that text takes the place of.
struct TTokenEdit {
  int line;
  int column;
  int length;
  String text;
};

// Writes the edits, each line from its right end (one line each: no line
// count changes).
void WriteTokenEdits(TRavonEditor& editor, std::vector<TTokenEdit> edits) {
  // Columns were measured before any change, so the rightmost edit of a line must go first. In
  // "FA, FB: Integer" with edits at columns 1 and 5, FB is replaced first; turning FA into FCount
  // before that would move FB by four characters.
  std::sort(edits.begin(), edits.end(), [](const TTokenEdit& a, const TTokenEdit& b) {
    return a.line != b.line ? a.line > b.line : a.column > b.column;
  });
  size_t i = 0;
  while (i < edits.size()) {
    const int line = edits[i].line;
    String text = editor.GetLine(line);
    // All edits of one line are applied to one string, and the line is written back once.
    for (; i < edits.size() && edits[i].line == line; ++i) {
      const size_t at = static_cast<size_t>(edits[i].column - 1);
      // An edit whose column lies past the end of the line is dropped, because replace throws for
      // such a position.
      if (at <= text.size()) text.replace(at, static_cast<size_t>(edits[i].length), edits[i].text);
    }
    ReplaceLineText(editor, line, text, false);
  }
}

// The length comes from the old token, so the new text may be longer or shorter than what it
// replaces.
TTokenEdit EditOf(const THeaderToken& token, const String& text) {
  return TTokenEdit{token.line, token.column, static_cast<int>(token.text.size()), text};
}

[[noreturn]] void RaiseNameNotFound(const TCodeItem& item, const String& name) {
  throw EQoToolsException(Format(kNameNotInDeclaration, {name, item.LineNr() + 1}));
}

// A negative line marks an item that has no place in the text and so nothing to edit there.
bool Placed(const TCodeItem& item) { return item.LineNr() >= 0; }

// The class a member or method implementation belongs to; nullptr when none.
TClassItem* ClassOf(TCodeItem* item) {
  // An implementation is exchanged for its declaration first, because the class is found through
  // the parents of the declaration. The walk starts at the parent, so a nested class gives the
  // class around it and not itself. A null item gives nullptr.
  if (auto* impl = dynamic_cast<TProcItem*>(item); impl != nullptr && impl->DeclRef() != nullptr)
    item = impl->DeclRef();
  for (TCodeItem* walk = item != nullptr ? item->Parent() : nullptr; walk != nullptr; walk = walk->Parent()) {
    if (auto* classItem = dynamic_cast<TClassItem*>(walk); classItem != nullptr && IsClassLikeKind(walk->Kind()))
      return classItem;
  }
  return nullptr;
}

// The designer calls get an empty class name when the item belongs to no class.
String OwnerClassName(TCodeItem& item) {
  TClassItem* owner = ClassOf(&item);
  return owner != nullptr ? String(owner->Name()) : String();
}

// Returns the shared options by reference, not a copy: a setter called on the result changes what
// later renames read. RenameUnhandledType makes use of that and has to put the value back.
TQorIntelliReplaceOptions& Options() { return PascalIntelliReplaceOptions(); }

// One field declaration can name several fields: "FA, FB" gives FA and FB. Blank parts are
// dropped, so an empty name gives an empty list, which RenameField treats as a name it cannot
// find.
std::vector<String> NameParts(const String& names) {
  std::vector<String> parts;
  TStringList list;
  list.SetCommaText(names);
  for (int i = 0; i < list.Count(); ++i) {
    const String part = Trim(list.Get(i));
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

bool EndsInDigit(const String& name) { return !name.empty() && name.back() >= u'0' && name.back() <= u'9'; }

// Another property of the class names accessor as its read or write
// specifier.
bool SharedAccessor(const TClassItem& classItem, const TPropertyItem& property, const String& accessor) {
  // Looks at the direct children of this class only. The property itself is skipped by address, so
  // its own read and write may name the same accessor without counting as shared.
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    const auto* other = dynamic_cast<const TPropertyItem*>(classItem.GetChild(i));
    if (other == nullptr || other == &property) continue;
    if (SameText(other->ReadSpecView(), accessor) || SameText(other->WriteSpecView(), accessor)) return true;
  }
  return false;
}

// What becomes of one accessor specifier of a renamed property.
struct TAccessorRename {
  String oldName;
  String newName;  // empty: the specifier stays
  // At most one of method and field is set, and PlanAccessor sets it only together with newName. A
  // set pointer therefore means that this member is to be renamed.
  TMethodItem* method = nullptr;
  TFieldItem* field = nullptr;
};

// Decides without writing anything. An accessor follows the property only when it carries exactly
// the name the rule derives from the old property name and the new name is still free in the
// class. With a prefix of "F", renaming Count to Size turns FCount into FSize, while a property
// reading FItems keeps its specifier. A derived name that would differ in letter case only is left
// as it is.
TAccessorRename PlanAccessor(const TClassItem& classItem, const TPropertyItem& property, const String& spec,
                             const String& ruleOld, const String& ruleNew, const String& fieldOld,
                             const String& fieldNew) {
  TAccessorRename rename;
  rename.oldName = spec;
  if (spec.empty() || SharedAccessor(classItem, property, spec)) return rename;
  TCodeItem* member = classItem.FindChild(spec);
  if (auto* method = dynamic_cast<TMethodItem*>(member)) {
    // An overloaded accessor name is another member's as well.
    if (!SameText(spec, ruleOld) || SameText(ruleOld, ruleNew) || classItem.FindChild(ruleNew) != nullptr)
      return rename;
    TCodeItem::TCodeItemList same;
    classItem.GetItemsByName(spec, same, TCodeItems{ckMethod}, false);
    if (same.size() != 1) return rename;
    rename.method = method;
    rename.newName = ruleNew;
  } else if (auto* field = dynamic_cast<TFieldItem*>(member)) {
    // A field that shares its declaration with others, such as "FCount, FTotal: Integer", stays:
    // RenameProperty later hands RenameField the item's whole name as the old name, which must be
    // a single one.
    if (!SameText(spec, fieldOld) || SameText(fieldOld, fieldNew) || classItem.FindChild(fieldNew) != nullptr ||
        NameParts(String(field->Name())).size() != 1)
      return rename;
    rename.field = field;
    rename.newName = fieldNew;
  }
  return rename;
}

// The specifier token of the property header that follows keyword.
const THeaderToken* SpecifierToken(const std::vector<THeaderToken>& tokens, const Char* keyword, const String& spec) {
  // Keyword and specifier must be neighbours, so a property or type that happens to be named like
  // the accessor is not picked. The bound i + 1 also covers an empty token list.
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].identifier && SameText(tokens[i].text, keyword) && tokens[i + 1].identifier &&
        SameText(tokens[i + 1].text, spec))
      return &tokens[i + 1];
  }
  return nullptr;
}

// The identifier chain of an implementation header's name part: "TA.TB.Foo"
// gives TA, TB, Foo (the class parts, then the method).
std::vector<const THeaderToken*> DottedChain(const std::vector<THeaderToken>& part) {
  // The chain holds pointers into part, which must outlive it.
  std::vector<const THeaderToken*> chain;
  for (const THeaderToken& token : part) {
    if (token.identifier) chain.push_back(&token);
  }
  // The keywords before the chain ("class procedure").
  while (chain.size() > 1) {
    // A head is dropped until the token behind it is a ".". For "class procedure TA.TB.Foo" the
    // heads "class" and "procedure" go and TA stays. The last identifier is never removed, so
    // "procedure Foo" gives Foo alone. NamePart has already left out "<T>", so the "." directly
    // follows a generic class name as well.
    const THeaderToken* head = chain.front();
    const auto next = std::find_if(part.begin(), part.end(), [head](const THeaderToken& t) {
      return t.line > head->line || (t.line == head->line && t.column > head->column);
    });
    if (next != part.end() && IsSymbol(*next, u".")) break;
    chain.erase(chain.begin());
  }
  return chain;
}

// Outermost class first, without generic parameters: TInner<T> inside TOuter gives TOuter, TInner.
// An item that is not class-like gives an empty list.
std::vector<String> QualifiedParts(const TCodeItem& classItem) {
  std::vector<String> parts;
  for (const TCodeItem* walk = &classItem; walk != nullptr && IsClassLikeKind(walk->Kind()); walk = walk->Parent())
    parts.insert(parts.begin(), BaseTypeName(String(walk->Name())));
  return parts;
}

// The class names of the module's method implementations: the part of
// classItem's qualified name (its own name, oldName) becomes newName.
void RenameImplementationClassNames(TRavonEditor& editor, TClassItem& classItem, const String& oldName,
                                    const String& newName) {
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) return;
  std::vector<String> qualified = QualifiedParts(classItem);
  if (qualified.empty()) return;
  // RenameClass has already renamed the model item at this point, while the implementation headers
  // still carry the old name. Without this line no header would match.
  qualified.back() = oldName;
  TCodeItem::TCodeItemList impls;
  module->GetItems(impls, TCodeItems{ckMethodImpl}, true);
  std::vector<TTokenEdit> edits;
  for (TCodeItem* item : impls) {
    auto* impl = dynamic_cast<TMethodImplItem*>(item);
    if (impl == nullptr || !Placed(*impl)) continue;
    const std::vector<THeaderToken> tokens = HeaderTokens(editor, *impl);
    const std::vector<THeaderToken> part = NamePart(tokens);
    const std::vector<const THeaderToken*> chain = DottedChain(part);
    // At least one identifier must follow the class parts, namely the method's name.
    if (chain.size() < qualified.size() + 1) continue;
    // The chain's class parts end with the qualified name of the class, or
    // start with it for a nested class's methods.
    bool match = true;
    // The comparison runs from the front of the chain. When TOuter is renamed, "TOuter.TInner.Run"
    // matches at index 0 and TOuter is replaced; when TInner inside TOuter is renamed, both parts
    // must match and index 1 is replaced. A top-level TInner with its own Run is left alone.
    for (size_t k = 0; k < qualified.size() && match; ++k) match = SameText(chain[k]->text, qualified[k]);
    if (!match) continue;
    edits.push_back(EditOf(*chain[qualified.size() - 1], newName));
  }
  WriteTokenEdits(editor, std::move(edits));
}

// The ancestor and interface lists of the module's other classifiers.
void RenameAncestorReferences(TRavonEditor& editor, TClassItem& classItem, const String& oldName,
                              const String& newName) {
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) return;
  TCodeItem::TCodeItemList classes;
  module->GetItems(classes, kClassLikeKinds, true);
  std::vector<TTokenEdit> edits;
  for (TCodeItem* item : classes) {
    auto* other = dynamic_cast<TClassItem*>(item);
    if (other == nullptr || other == &classItem || other->Stub() || !Placed(*other)) continue;
    const std::vector<THeaderToken> tokens = HeaderTokens(editor, *other);
    // The list between the header's first "(" and its ")".
    int depth = 0;
    // Parentheses and angle brackets share one depth counter. For "TFoo<T: TBase> = class(TBase,
    // IList<TBase>)" the constraint is passed over because no "(" has come yet, the first TBase in
    // the list stands at depth 1 and is renamed, and the one inside IList stands at depth 2 and is
    // kept. The closing ")" ends the scan.
    bool inList = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const THeaderToken& token = tokens[i];
      if (!token.identifier) {
        if (token.text == u"(") {
          if (++depth == 1) inList = true;
        } else if (token.text == u")") {
          if (--depth == 0 && inList) break;
        } else if (token.text == u"<") {
          ++depth;
        } else if (token.text == u">") {
          --depth;
        }
        continue;
      }
      if (!inList || depth != 1 || !SameText(token.text, oldName)) continue;
      if (i > 0 && IsSymbol(tokens[i - 1], u".")) continue;  // another unit's type
      edits.push_back(EditOf(token, newName));
    }
  }
  WriteTokenEdits(editor, std::move(edits));
}

// The forward declarations "Old = class;" of the class (the parser keeps
// them as other types, or as classes marked forward).
void RenameForwardDeclarations(TRavonEditor& editor, TClassItem& classItem, const String& oldName,
                               const String& newName) {
  TModuleItem* module = editor.GetModuleItem();
  // Looks only among the module's direct children, so a nested class has nothing to do here.
  if (module == nullptr || classItem.Parent() != module) return;
  std::vector<TTokenEdit> edits;
  for (int i = 0; i < module->GetChildCount(); ++i) {
    TCodeItem* other = module->GetChild(i);
    if (other == &classItem || !Placed(*other) || !SameText(BaseTypeName(String(other->Name())), oldName)) continue;
    const auto* forward = dynamic_cast<const TClassItem*>(other);
    const auto* type = dynamic_cast<const TUnhandledTypeItem*>(other);
    // A class item is judged by its forward flag, any other type by its text. A complete class
    // with the same base name, such as TFoo<T> beside TFoo, is therefore not renamed along.
    if (forward != nullptr ? !forward->ForwardDecl() : type == nullptr || !IsForwardDeclarationText(type->TypeText()))
      continue;
    const std::vector<THeaderToken> part = NamePart(HeaderTokens(editor, *other));
    if (const THeaderToken* token = DeclarationNameToken(part, oldName)) edits.push_back(EditOf(*token, newName));
  }
  WriteTokenEdits(editor, std::move(edits));
}

// What a member's qualified references may stand behind: Self and the
// names of its class and the classes around it.
std::vector<String> MemberQualifiers(const TClassItem* classItem) {
  // With no class the list is just Self, which IntelliReplaceRename uses for a member outside any
  // class.
  std::vector<String> names{u"Self"};
  for (const TCodeItem* walk = classItem; walk != nullptr && IsClassLikeKind(walk->Kind()); walk = walk->Parent())
    names.push_back(BaseTypeName(String(walk->Name())));
  return names;
}

// The classes of the module that descend from classItem (they inherit its
// members), nearest first.
std::vector<TClassItem*> UnitDescendants(TRavonEditor& editor, const TClassItem* classItem) {
  std::vector<TClassItem*> found;
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr || classItem == nullptr) return found;
  TCodeItem::TCodeItemList classes;
  module->GetItems(classes, kClassLikeKinds, true);
  std::vector<String> family{BaseTypeName(String(classItem->Name()))};
  const auto inFamily = [&family](const String& name) {
    return std::any_of(family.begin(), family.end(), [&name](const String& f) { return SameText(f, name); });
  };
  // Repeats until a pass adds nothing, because a descendant may be listed before its ancestor.
  // With TC(TB) ahead of TB(TA), the first pass takes TB, the second TC and the third ends the
  // loop. A base name enters the family once, so even circular ancestor names cannot keep it
  // running.
  for (bool grown = true; grown;) {
    grown = false;
    for (TCodeItem* item : classes) {
      auto* other = dynamic_cast<TClassItem*>(item);
      if (other == nullptr || other == classItem || other->Stub()) continue;
      const String name = BaseTypeName(String(other->Name()));
      if (inFamily(name) || !inFamily(BaseTypeName(other->Ancestor()))) continue;
      family.push_back(name);
      // A class is added only after its ancestor is in the family. MemberFamily depends on that
      // order.
      found.push_back(other);
      grown = true;
    }
  }
  return found;
}

// The class and its descendants in the unit that inherit its member name
// (one that declares the name again keeps it, and so do its descendants;
// an override is the same member).
std::vector<TClassItem*> MemberFamily(TRavonEditor& editor, TClassItem* classItem, const String& name) {
  std::vector<TClassItem*> family{classItem};
  std::vector<String> shadowing;
  for (TClassItem* descendant : UnitDescendants(editor, classItem)) {
    const String ancestor = BaseTypeName(descendant->Ancestor());
    const auto* again = descendant->FindChild(name);
    const auto* override = dynamic_cast<const TMethodItem*>(again);
    // Since ancestors come first, a shadowing class is already recorded when its descendants are
    // reached. If TB(TA) declares its own FCount and TC descends from TB, a rename of TA's FCount
    // leaves out both. Even an override in TC is left out then, because it overrides TB's member.
    if ((again != nullptr && (override == nullptr || override->GetBindingKind() != bkOverride)) ||
        std::any_of(shadowing.begin(), shadowing.end(),
                    [&ancestor](const String& s) { return SameText(s, ancestor); })) {
      shadowing.push_back(BaseTypeName(String(descendant->Name())));
      continue;
    }
    family.push_back(descendant);
  }
  return family;
}

// MemberQualifiers and the names of the class's descendants in the unit:
// the qualifiers of a rename in the whole module.
std::vector<String> ModuleMemberQualifiers(TRavonEditor& editor, const TClassItem* classItem) {
  std::vector<String> names = MemberQualifiers(classItem);
  for (const TClassItem* descendant : UnitDescendants(editor, classItem))
    names.push_back(BaseTypeName(String(descendant->Name())));
  return names;
}

// What a type's qualified references may stand behind: the unit's name and
// the classes around the type.
std::vector<String> TypeQualifiers(TRavonEditor& editor, const TCodeItem* type) {
  std::vector<String> names;
  if (const TModuleItem* module = editor.GetModuleItem()) names.push_back(String(module->Name()));
  for (const TCodeItem* walk = type != nullptr ? type->Parent() : nullptr;
       walk != nullptr && IsClassLikeKind(walk->Kind()); walk = walk->Parent())
    names.push_back(BaseTypeName(String(walk->Name())));
  return names;
}

void Record(TRavonEditor& editor, const TCodeItem& item) {
  if (Placed(item)) editor.EditResult().AddSelectedLine(item.LineNr());
}

}  // namespace

bool IsForwardDeclarationText(StringView text) {
  // Expects the whole declaration, "=" included; text without one is no forward declaration. "TFoo
  // = class;" is cut down to "class" and accepted, while "TFoo = class(TBase);" and "TFoo = class
  // of TBar;" leave more than the bare word and are refused.
  String words = String(text);
  const size_t equals = words.find(u'=');
  if (equals == String::npos) return false;
  words = Trim(words.substr(equals + 1));
  if (!words.empty() && words.back() == u';') words.pop_back();
  words = Trim(words);
  return SameText(words, u"class") || SameText(words, u"interface") || SameText(words, u"dispinterface") ||
         SameText(words, u"objcclass") || SameText(words, u"objcprotocol");
}

String BaseTypeName(const String& name) {
  // "TList<T>" gives "TList". Names compared through this function ignore generic parameters, so
  // TFoo and TFoo<T> count as the same name.
  const size_t at = name.find(u'<');
  return Trim(at == String::npos ? name : name.substr(0, at));
}

// ---- renaming an entity ------------------------------------------------------------------

void RenamePascalItem(TRavonEditor& editor, TCodeItem& item, const String& oldName, const String& newName) {
  if (auto* field = dynamic_cast<TFieldItem*>(&item)) return RenameField(editor, *field, oldName, newName);
  if (auto* method = dynamic_cast<TMethodItem*>(&item)) return RenameMethod(editor, *method, oldName, newName);
  if (auto* property = dynamic_cast<TPropertyItem*>(&item)) return RenameProperty(editor, *property, oldName, newName);
  if (auto* clause = dynamic_cast<TResClauseItem*>(&item)) return RenameResClause(editor, *clause, oldName, newName);
  // A class item whose kind is not class-like is not taken here and goes on to the checks below.
  if (auto* classItem = dynamic_cast<TClassItem*>(&item); classItem != nullptr && IsClassLikeKind(item.Kind()))
    return RenameClass(editor, *classItem, oldName, newName);
  if (auto* delegate = dynamic_cast<TDelegateItem*>(&item)) return RenameDelegate(editor, *delegate, oldName, newName);
  if (auto* type = dynamic_cast<TUnhandledTypeItem*>(&item))
    return RenameUnhandledType(editor, *type, oldName, newName);
  // The call names the base class explicitly, so it runs that version and cannot come back here
  // through an override in TRavonEditor.
  editor.TPascalModuleEditor::RenameItem(&item, oldName, newName);
}

void RenameField(TRavonEditor& editor, TFieldItem& field, const String& oldName, const String& newName) {
  if (oldName == newName) return;
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && designer->IsComponentField(&field)) {
    if ((designer->Capabilities() & kDesignerRenamesComponents) == 0)
      throw EQoToolsException(kCannotRenameComponentsPascal);
    TEditTransaction transaction(editor);
    // The designer renames the component itself; this code adds only the references, and only when
    // the designer reports success.
    if (designer->RenameComponent(OwnerClassName(field), oldName, newName))
      RenameFieldReferences(editor, field, oldName, newName);
    return;
  }
  if (!Placed(field)) RaiseBadFormatted(&field);
  field.ValidateName(oldName, newName);
  // The text is read inside the transaction (an IDE buffer's lines are
  // there only then); nothing is written before every check passed.
  TEditTransaction transaction(editor);
  // Old and new names are paired by position, so both lists need the same length. From "FA, FB" to
  // "FA, FCount" only the second pair yields an edit.
  const std::vector<String> olds = NameParts(oldName);
  const std::vector<String> news = NameParts(newName);
  if (olds.size() != news.size() || olds.empty()) RaiseNameNotFound(field, oldName);
  const std::vector<THeaderToken> part = NamePart(HeaderTokens(editor, field));
  std::vector<TTokenEdit> edits;
  for (size_t i = 0; i < olds.size(); ++i) {
    if (olds[i] == news[i]) continue;
    const THeaderToken* token = DeclarationNameToken(part, olds[i]);
    if (token == nullptr) RaiseNameNotFound(field, olds[i]);
    edits.push_back(EditOf(*token, news[i]));
  }
  WriteTokenEdits(editor, std::move(edits));
  field.SetName(newName);
  // Runs for each pair, after the declaration and the model have the new names. Pairs that did not
  // change return at once inside RenameFieldReferences.
  for (size_t i = 0; i < olds.size(); ++i) RenameFieldReferences(editor, field, olds[i], news[i]);
  Record(editor, field);
}

void RenameMethod(TRavonEditor& editor, TMethodItem& method, const String& oldName, const String& newName) {
  if (oldName == newName) return;
  // The caller may pass the implementation. Everything below works from the declaration, which is
  // what the designer is asked about and what leads to the implementation.
  TMethodItem* decl = &method;
  if (auto* declared = dynamic_cast<TMethodItem*>(method.DeclRef()); declared != nullptr && declared != &method)
    decl = declared;
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && designer->IsEventHandler(decl)) {
    if ((designer->Capabilities() & kDesignerRenamesEventHandlers) == 0)
      throw EQoToolsException(kCannotRenameEventHandlersPascal);
    TEditTransaction transaction(editor);
    if (designer->RenameEventHandler(OwnerClassName(*decl), oldName, newName)) {
      Record(editor, *decl);
      RenameMethodReferences(editor, *decl, oldName, newName);
    }
    return;
  }
  if (!Placed(*decl)) RaiseBadFormatted(decl);
  decl->ValidateName(oldName, newName);
  TEditTransaction transaction(editor);
  const String oldBase = BaseTypeName(oldName);
  const String newBase = BaseTypeName(newName);
  std::vector<TTokenEdit> edits;
  // ImplRef can be the declaration itself; then there is no second header, and the same token must
  // not be edited twice.
  TProcItem* impl = decl->ImplRef() != decl ? decl->ImplRef() : nullptr;
  const bool declIsImpl = dynamic_cast<TMethodImplItem*>(decl) != nullptr;
  const std::vector<THeaderToken> declPart = NamePart(HeaderTokens(editor, *decl));
  // A method without a separate declaration has its qualified implementation header as its only
  // text, so there the last identifier is the name.
  const THeaderToken* declToken =
      declIsImpl ? ImplementationNameToken(declPart, oldBase) : DeclarationNameToken(declPart, oldBase);
  if (declToken == nullptr) RaiseNameNotFound(*decl, oldBase);
  edits.push_back(EditOf(*declToken, newBase));
  if (impl != nullptr && Placed(*impl)) {
    const std::vector<THeaderToken> implPart = NamePart(HeaderTokens(editor, *impl));
    const THeaderToken* implToken = ImplementationNameToken(implPart, oldBase);
    // Raised before anything is written, so declaration and implementation change together or not
    // at all.
    if (implToken == nullptr) RaiseNameNotFound(*impl, oldBase);
    edits.push_back(EditOf(*implToken, newBase));
  }
  WriteTokenEdits(editor, std::move(edits));
  decl->SetName(newName);
  // The implementation item gets the bare name, whereas the declaration keeps any generic
  // parameters contained in newName.
  if (impl != nullptr) impl->SetName(newBase);
  Record(editor, *decl);
  RenameMethodReferences(editor, *decl, oldName, newName);
}

void RenameProperty(TRavonEditor& editor, TPropertyItem& property, const String& oldName, const String& newName) {
  if (oldName == newName) return;
  if (!Placed(property)) RaiseBadFormatted(&property);
  property.ValidateName(oldName, newName);
  TEditTransaction transaction(editor);
  TClassItem* classItem = ClassOf(&property);
  const String prefix = LanguagePreferences(TSourceLanguageKind::lanPascal).StateFieldPrefix();
  TAccessorRename read;
  TAccessorRename write;
  read.oldName = property.ReadSpec();
  write.oldName = property.WriteSpec();
  if (classItem != nullptr) {
    // Both plans are made before the first write and before SetName, because they look up members
    // and compare accessor names under the old property name.
    read = PlanAccessor(*classItem, property, property.ReadSpec(), property.PropertyReadMethodName(oldName),
                        property.PropertyReadMethodName(newName), prefix + oldName, prefix + newName);
    write = PlanAccessor(*classItem, property, property.WriteSpec(), property.PropertyWriteMethodName(oldName),
                         property.PropertyWriteMethodName(newName), prefix + oldName, prefix + newName);
    // Both sides name the same field: one rename.
    if (read.field != nullptr && write.field == read.field) write.newName = read.newName;
  }
  // The state field behind access methods: the field named by the rule.
  TFieldItem* stateField = read.field != nullptr ? read.field : write.field;
  String stateFieldNew = read.field != nullptr ? read.newName : write.newName;
  // A property that goes through access methods may still have a state field. It is found by
  // prefix plus the old property name and must pass the same tests as a direct accessor, so a
  // field that another property reads or writes directly stays.
  if (stateField == nullptr && classItem != nullptr) {
    const TAccessorRename state =
        PlanAccessor(*classItem, property, prefix + oldName, String(), String(), prefix + oldName, prefix + newName);
    stateField = state.field;
    stateFieldNew = state.newName;
  }
  const std::vector<THeaderToken> tokens = HeaderTokens(editor, property);
  std::vector<TTokenEdit> edits;
  const std::vector<THeaderToken> namePart = NamePart(tokens);
  const THeaderToken* nameToken = DeclarationNameToken(namePart, oldName);
  if (nameToken == nullptr) RaiseNameNotFound(property, oldName);
  edits.push_back(EditOf(*nameToken, newName));
  const bool multicast = property.IsMulticast();
  if (!read.newName.empty()) {
    // A multicast property names its accessors behind "add" and "remove" instead of "read" and
    // "write".
    const THeaderToken* token = SpecifierToken(tokens, multicast ? u"add" : u"read", read.oldName);
    if (token == nullptr) RaiseNameNotFound(property, read.oldName);
    edits.push_back(EditOf(*token, read.newName));
  }
  if (!write.newName.empty()) {
    const THeaderToken* token = SpecifierToken(tokens, multicast ? u"remove" : u"write", write.oldName);
    if (token == nullptr) RaiseNameNotFound(property, write.oldName);
    edits.push_back(EditOf(*token, write.newName));
  }
  WriteTokenEdits(editor, std::move(edits));
  property.SetName(newName);
  // The specifiers in the model must match the header just written, since later accessor checks
  // read them from the item.
  if (!read.newName.empty()) property.SetReadSpec(read.newName);
  if (!write.newName.empty()) property.SetWriteSpec(write.newName);
  Record(editor, property);
  // Runs after the property's header is written. RenameMethod reads its own tokens from the
  // current text, so columns shifted by the edits above do no harm. It opens a transaction inside
  // this one and may show the scope dialog for the accessor.
  if (read.method != nullptr) RenameMethod(editor, *read.method, read.oldName, read.newName);
  // When both specifiers name one method, the first call has already renamed it.
  if (write.method != nullptr && write.method != read.method)
    RenameMethod(editor, *write.method, write.oldName, write.newName);
  if (TFieldItem* field = stateField) {
    const String oldField = String(field->Name());
    const String newField = stateFieldNew;
    RenameField(editor, *field, oldField, newField);
    TQorIntelliReplaceOptions& options = Options();
    // With RenameFieldInMethods on, RenameField has already handled the uses in methods. This
    // branch serves the narrower option and changes the field's name only in the accessors renamed
    // with the property.
    if (!options.RenameFieldInMethods() && options.RenameFieldInPropAccess()) {
      for (TMethodItem* accessor : {read.method, write.method}) {
        if (accessor == nullptr) continue;
        RenameInBody(editor, *accessor, oldField, options.PlainText(), newField);
        if (options.IncludeProlog()) RenameInProlog(editor, *accessor, oldField, options.PlainText(), newField);
      }
    }
  }
  RenamePropertyReferences(editor, property, oldName, newName);
}

void RenameResClause(TRavonEditor& editor, TResClauseItem& clause, const String& oldName, const String& newName) {
  if (oldName == newName) return;
  if (!Placed(clause)) RaiseBadFormatted(&clause);
  clause.ValidateName(oldName, newName);
  TEditTransaction transaction(editor);
  // The model changes first because UpdateDeclaration is given nothing but the clause. No
  // references are searched for a resolution clause.
  clause.SetName(newName);
  editor.UpdateDeclaration(clause);
  Record(editor, clause);
}

void RenameClass(TRavonEditor& editor, TClassItem& classItem, const String& oldName, const String& newName) {
  if (oldName == newName) return;
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && classItem.Kind() == ckClass && designer->IsDesignedClass(oldName)) {
    if ((designer->Capabilities() & kDesignerRenamesClass) == 0)
      throw EQoToolsException(Format(kCannotRenameDesignerClassPascal, {classItem.Name()}));
    TEditTransaction transaction(editor);
    if (designer->RenameRoot(oldName, newName)) {
      // The flag tells RenameClassReferences to leave out forward declarations and implementation
      // headers after a rename by the designer.
      RenameClassReferences(editor, classItem, oldName, true, newName);
      editor.EditResult().SetFocusLine(classItem.LineNr());
    }
    return;
  }
  if (!Placed(classItem) || classItem.Stub()) RaiseBadFormatted(&classItem);
  classItem.ValidateName(oldName, newName);
  TEditTransaction transaction(editor);
  const String oldBase = BaseTypeName(oldName);
  const THeaderToken* token = nullptr;
  const std::vector<THeaderToken> part = NamePart(HeaderTokens(editor, classItem));
  token = DeclarationNameToken(part, oldBase);
  if (token == nullptr) RaiseNameNotFound(classItem, oldBase);
  WriteTokenEdits(editor, {EditOf(*token, BaseTypeName(newName))});
  // From here on the model holds the new name, so the reference update must be handed oldName.
  classItem.SetName(newName);
  editor.EditResult().SetFocusLine(classItem.LineNr());
  RenameClassReferences(editor, classItem, oldName, false, newName);
}

void RenameDelegate(TRavonEditor& editor, TDelegateItem& delegate, const String& oldName, const String& newName) {
  if (oldName == newName) return;
  if (!Placed(delegate)) RaiseBadFormatted(&delegate);
  delegate.ValidateName(oldName, newName);
  TEditTransaction transaction(editor);
  const String oldBase = BaseTypeName(oldName);
  const std::vector<THeaderToken> part = NamePart(HeaderTokens(editor, delegate));
  const THeaderToken* token = DeclarationNameToken(part, oldBase);
  if (token == nullptr) RaiseNameNotFound(delegate, oldBase);
  WriteTokenEdits(editor, {EditOf(*token, BaseTypeName(newName))});
  delegate.SetName(newName);
  Record(editor, delegate);
  RenameTypeReferences(editor, &delegate, oldName, newName);
}

void RenameUnhandledType(TRavonEditor& editor, TUnhandledTypeItem& type, const String& oldName, const String& newName) {
  if (oldName == newName) return;
  if (!Placed(type)) RaiseBadFormatted(&type);
  type.ValidateName(oldName, newName);
  TQorIntelliReplaceOptions& options = Options();
  const bool saved = options.RenameClassInUnit();
  // This function does not edit the declaration itself: its name changes only as part of the
  // module-wide replacement in RenameTypeReferences, which does nothing while this option is off.
  // The option is therefore forced on, and the guard restores the saved value on exceptions too.
  // The guard is declared before the transaction and so runs after the transaction has ended.
  options.SetRenameClassInUnit(true);
  ScopeExit restore([&options, saved] { options.SetRenameClassInUnit(saved); });
  TEditTransaction transaction(editor);
  RenameTypeReferences(editor, &type, oldName, newName);
  Record(editor, type);
}

// ---- the references ----------------------------------------------------------------------

void RenameClassReferences(TRavonEditor& editor, TClassItem& classItem, const String& oldName, bool designerRename,
                           const String& newName) {
  const String oldBase = BaseTypeName(oldName);
  const String newBase = BaseTypeName(newName);
  // A change in the generic parameters alone leaves the base name as it is and touches no
  // reference. The comparison is case-sensitive, so a change of letter case goes on.
  if (oldBase == newBase) return;
  TEditTransaction transaction(editor);
  // With the option on, one pass over the module's code replaces the name. With it off, only the
  // places that tie the declarations together are changed: forward declarations, implementation
  // headers and ancestor lists.
  if (Options().RenameClassInUnit()) {
    const std::vector<String> qualifiers = TypeQualifiers(editor, &classItem);
    (void)RenameInModuleCode(editor, oldBase, newBase, &qualifiers);
    return;
  }
  if (!designerRename) {
    RenameForwardDeclarations(editor, classItem, oldBase, newBase);
    RenameImplementationClassNames(editor, classItem, oldBase, newBase);
  }
  RenameAncestorReferences(editor, classItem, oldBase, newBase);
}

void RenameFieldReferences(TRavonEditor& editor, TFieldItem& field, const String& oldName, const String& newName) {
  TQorIntelliReplaceOptions& options = Options();
  // Fields have no scope dialog: this option alone decides, and the replacement covers the class
  // and the descendants that inherit the field.
  if (!options.RenameFieldInMethods() || oldName == newName) return;
  TClassItem* classItem = ClassOf(&field);
  if (classItem == nullptr) return;
  // The class's descendants in the unit inherit the field; elsewhere only
  // qualified uses can name it.
  const std::vector<String> qualifiers = ModuleMemberQualifiers(editor, classItem);
  (void)RenameInClassFamilyCode(editor, MemberFamily(editor, classItem, oldName), oldName, options.PlainText(),
                                options.IncludeProlog(), newName, &qualifiers);
}

void RenameMethodReferences(TRavonEditor& editor, TCodeItem& method, const String& oldName, const String& newName) {
  IntelliReplaceMember(editor, method, BaseTypeName(oldName), Options().MethodRenameScope(), BaseTypeName(newName));
}

void RenamePropertyReferences(TRavonEditor& editor, TPropertyItem& property, const String& oldName,
                              const String& newName) {
  IntelliReplaceMember(editor, property, BaseTypeName(oldName), Options().PropertyRenameScope(), BaseTypeName(newName));
}

void RenameTypeReferences(TRavonEditor& editor, const TCodeItem* type, const String& oldName, const String& newName) {
  const String oldBase = BaseTypeName(oldName);
  const String newBase = BaseTypeName(newName);
  // Unlike a class, other types have no fallback for forward declarations or ancestor lists: with
  // the option off, nothing is changed here. The type serves only to collect qualifiers and may be
  // null.
  if (oldBase == newBase || !Options().RenameClassInUnit()) return;
  const std::vector<String> qualifiers = TypeQualifiers(editor, type);
  (void)RenameInModuleCode(editor, oldBase, newBase, &qualifiers);
}

void IntelliReplaceMember(TRavonEditor& editor, TCodeItem& item, const String& oldName, TPascalMemberRenameScope scope,
                          const String& newName) {
  if (scope == mrsNone || oldName == newName) return;
  // Unless the option allows it, an old name ending in a digit, such as Method1, is treated as a
  // default name and its references are left alone.
  if (!Options().RenameDefaultNames() && EndsInDigit(oldName)) return;
  // The order of the names flips here: this function takes the old name first,
  // IntelliReplaceRename the new one. Both are strings, so a mix-up would still compile.
  IntelliReplaceRename(editor, ClassOf(&item), item.Kind(), scope, newName, oldName);
}

void IntelliReplaceRename(TRavonEditor& editor, TClassItem* classItem, TCodeItemKind kind,
                          TPascalMemberRenameScope scope, const String& newName, const String& oldName) {
  TEditTransaction transaction(editor);
  // If the old name no longer occurs in the text, the user is not asked at all.
  if (!ContainsIdentifier(editor, oldName)) return;
  TQorIntelliReplaceOptions& options = Options();
  TRenameScopeData data(kind, scope, classItem != nullptr ? String(classItem->Name()) : String(), newName, oldName);
  data.PlainText = options.PlainText();
  data.IncludeProlog = options.IncludeProlog();
  // Cancelling skips only the references. A declaration the caller has already renamed keeps its
  // new name.
  if (RunRenameScopeDialog(data) != TScopeDialogOutcome::Ok) return;
  const String chosen = Trim(data.NewName);
  // From here on the dialog's answers count, not the parameters: the user may have changed the
  // name, the scope and both flags. An empty name or the old one ends the rename.
  if (chosen.empty() || chosen == oldName) return;
  const std::vector<String> qualifiers = MemberQualifiers(classItem);
  switch (data.RenameScope) {
    case mrsNone: return;
    case mrsClass:
      // Class scope needs a class with a place in the text. A class without one falls through to
      // the module branch, where its family is used.
      if (classItem != nullptr && Placed(*classItem)) {
        (void)RenameInClassCode(editor, *classItem, oldName, data.PlainText, data.IncludeProlog, chosen, &qualifiers);
        return;
      }
      [[fallthrough]];  // a member of no class: its class is the module
    case mrsModule: {
      if (classItem == nullptr) {
        (void)RenameInModuleCode(editor, oldName, chosen, &qualifiers);
        return;
      }
      // Module scope adds the descendants' names to the qualifiers, since an inherited member can
      // also be reached through them.
      const std::vector<String> moduleQualifiers = ModuleMemberQualifiers(editor, classItem);
      (void)RenameInClassFamilyCode(editor, MemberFamily(editor, classItem, oldName), oldName, data.PlainText,
                                    data.IncludeProlog, chosen, &moduleQualifiers);
      return;
    }
  }
}

void RenameHandler(TRavonEditor& editor, const String& oldName, const String& newName) {
  // The flush must come before the lookups, so that the module and the root class are fetched
  // after it and not before.
  if (editor.Synchronizer() != nullptr) (void)editor.Synchronizer()->Flush();
  TModuleItem* module = editor.GetModuleItem();
  TDesignerInterface* designer = editor.Designer();
  if (module == nullptr || designer == nullptr) return;
  String rootName;
  designer->GetRootClassName(rootName);
  auto* classItem = dynamic_cast<TClassItem*>(module->FindChild(rootName, TCodeItems{ckClass}));
  if (classItem == nullptr) return;
  // Only references are handled: the handler's declaration is not looked up and no model item is
  // renamed here. The class scope is merely the dialog's starting value, and the default-name
  // check of IntelliReplaceMember does not apply on this path.
  IntelliReplaceRename(editor, classItem, ckMethod, mrsClass, newName, oldName);
}

}  // namespace qor

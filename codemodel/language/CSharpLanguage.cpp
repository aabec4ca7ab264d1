/*
 * Turns code model items into C# declaration text and holds the C# rules for modifiers,
 * visibilities and language mode. Class, delegate, event, field, method and property declarations
 * start from GetModifiersText, which walks the modifier order kept in the language object. The
 * language mode is no member: it is stored outside the object and read afresh when needed, so
 * "partial", "async" and generics follow a mode change at once. The classifiers installed by the
 * constructor decide which parts of a base list are written.
 */
#include "codemodel/language/CSharpLanguage.h"

#include <algorithm>

#include "codemodel/language/Classifiers.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// TCSharpLanguage
// ============================================================================

TCSharpLanguage::TCSharpLanguage() : TSourceLanguage(TSourceLanguageKind::lanCSharp, true) {
  std::copy(std::begin(kDefaultCSModifiersOrder), std::end(kDefaultCSModifiersOrder), modifiersOrder_.begin());
  // A virtual call in a constructor runs this class's own version, so a derived class that
  // overrides CreateIdentifierValidator has to set its validator itself.
  SetIdentifierValidator(CreateIdentifierValidator());
  InstallCSharpClassifiers(*this);
}

std::shared_ptr<TIdentifierValidator> TCSharpLanguage::CreateIdentifierValidator() const {
  return std::make_shared<TCSharp1IdentValidator>();
}

void TCSharpLanguage::SetLanguageMode(TCSharpLanguageMode mode) {
  if (mode == GetLanguageMode()) return;
  // Stored before Changed runs, so observers that ask for the mode already get the new one.
  detail::StoreCSharpLanguageMode(mode);
  Changed();
}

String TCSharpLanguage::GetModifiersText(TCSModifiers modifiers) const {
  const bool withAsync = GetLanguageMode() == clmCSharp5;
  String text;
  // The order comes from modifiersOrder_, not from the set: with static ahead of public there,
  // {public, static} gives "static public ". The trailing blank lets callers append the next word
  // directly, and an empty set gives an empty text.
  for (TCSModifier m : modifiersOrder_) {
    if (!modifiers.Contains(m)) continue;
    if (m == csAsync && !withAsync) continue;
    text += CSModifierKeyword(m);
    text += u' ';
  }
  return text;
}

String TCSharpLanguage::GetModifiersOrder() const {
  // Written as GetModifiersText writes, so without "async" outside C# 5;
  // SetModifiersOrder then moves it to the front.
  String text = GetModifiersText(kCSAllModifiers);
  if (!text.empty()) text.pop_back();
  return text;
}

// Compares word with the keyword of each ordinal in turn. Without a match modifier is left as it
// was, so callers may read it only after a true result.
bool TCSharpLanguage::CSModifierFromKeyword(StringView word, TCSModifier& modifier) {
  for (int i = 0; i < kCSModifierCount; ++i) {
    const auto m = static_cast<TCSModifier>(i);
    if (word == CSModifierKeyword(m)) {
      modifier = m;
      return true;
    }
  }
  return false;
}

// Builds the full order in a local list and copies it over at the end. With "static,
// public;static" the words give static and public, the second static is dropped, the missing
// modifiers follow in default order, and async, not being named, moves to the front.
void TCSharpLanguage::SetModifiersOrder(const String& text) {
  std::vector<TCSModifier> order;
  order.reserve(kCSModifierCount);
  auto taken = [&](TCSModifier m) { return std::find(order.begin(), order.end(), m) != order.end(); };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u',' || text[i] == u';')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u' ' && text[i] != u',' && text[i] != u';') ++i;
    if (i == start) continue;
    TCSModifier m;
    if (CSModifierFromKeyword(StringView(text).substr(start, i - start), m) && !taken(m)) order.push_back(m);
  }
  // Has to be noted before the default order is filled in, since that loop adds async and would
  // make it look named.
  const bool asyncNamed = taken(csAsync);
  // Brings the list up to one entry per modifier; taken keeps duplicates out, so the final copy
  // can't run past the fixed-size array.
  for (TCSModifier m : kDefaultCSModifiersOrder) {
    if (!taken(m)) order.push_back(m);
  }
  if (!asyncNamed) {
    order.erase(std::find(order.begin(), order.end(), csAsync));
    order.insert(order.begin(), csAsync);
  }
  std::copy(order.begin(), order.end(), modifiersOrder_.begin());
}

// The C# visibilities: kCSDefault .. kCSPublic.
TVisibilities TCSharpLanguage::GetVisibilities() const {
  return TVisibilities{kCSDefault, kCSPrivate, kCSInternal, kCSProtected, kCSProtectedInternal, kCSPublic};
}

// A C# visibility below public goes to the nearest allowed one below it down
// to private, else above it up to public ("protected internal" tries
// "internal", then "protected" first); published and automated go to
// published or public.
TVisibility TCSharpLanguage::AdjustVisibility(TVisibility visibility, TVisibilities allowed) const {
  // A struct allows default, private, internal and public, so protected (3) steps down to internal
  // (2). With just default and public allowed, internal finds nothing below it and climbs to
  // public (5). Both searches pass over default, which is the answer when they fail.
  if (allowed.Contains(visibility)) return visibility;
  int v = visibility;
  if (v < kCSPublic) {
    if (v == kCSProtectedInternal) {
      if (allowed.Contains(kCSInternal)) return kCSInternal;
      if (allowed.Contains(kCSProtected)) return kCSProtected;
      // Going on from protected makes the downward search try internal again and then private; the
      // upward one can end only at public.
      v = kCSProtected;
    }
    for (int w = v - 1; w >= kCSPrivate; --w) {
      if (InVisibilitySet(allowed, w)) return static_cast<TVisibility>(w);
    }
    for (int w = v + 1; w <= kCSPublic; ++w) {
      if (InVisibilitySet(allowed, w)) return static_cast<TVisibility>(w);
    }
  } else if (v > kCSPublic) {
    for (int w = scPublished; w >= kCSPublic; --w) {
      if (InVisibilitySet(allowed, w)) return static_cast<TVisibility>(w);
    }
  }
  // Also reached when public itself is requested but not allowed, as neither branch takes that
  // case.
  return kCSDefault;
}

bool TCSharpLanguage::SupportsGenerics() const { return GetLanguageMode() >= clmCSharp3; }

String TCSharpLanguage::GetUsesDeclaration(const TUsesClause& clause) const {
  if (clause.ExternAlias()) return Format(u"extern alias %s;", {clause.Name()});
  // Name "IO" with the list view "System.IO" gives "using IO = System.IO;".
  const String alias = clause.Name().empty() ? String() : String(clause.Name()) + u" = ";
  return Format(u"using %s%s;", {alias, clause.UsesListView()});
}

// ---- C# renderings ---------------------------------------------------------------

namespace {

String CSharpTypeOrVoid(StringView type) { return type.empty() ? String(u"void") : String(type); }

}  // namespace

String TCSharpLanguage::GetClassDeclaration(const TClassItem& item) const {
  const TClassKind kind = item.ClassKind();
  // May be null; the tests below then let further ancestors and interfaces through.
  const std::shared_ptr<TClassifierKind> classifier = GetClassifier(kind);

  String text = GetModifiersText(item.GetCSModifiers());
  if (item.Directives().Contains(cldPartial) && GetLanguageMode() >= clmCSharp2) text += u"partial ";
  text += ClassKindKeyword(kind, TSourceLanguageKind::lanCSharp) + u" " + String(item.Name());

  String list = item.Ancestor();
  // Further ancestors are added only behind a first one, so the list can't start with a comma. The
  // C# class row has multipleAncestors false and drops them; the interface row keeps them.
  if (!list.empty() && !item.AdditionalAncestors().empty() &&
      (classifier == nullptr || classifier->SupportsMultipleAncestors())) {
    list += u", " + item.AdditionalAncestors();
  }
  if (!item.Interfaces().empty() && (classifier == nullptr || classifier->SupportsInterfaces())) {
    if (!list.empty()) list += u", ";
    list += item.Interfaces();
  }
  if (!list.empty()) text += u": " + list;
  return text;
}

String TCSharpLanguage::GetDelegateDeclaration(const TDelegateItem& item) const {
  return GetModifiersText(item.GetCSModifiers()) + u"delegate " + CSharpTypeOrVoid(item.DataNameField()) + u" " +
         String(item.Name()) + u"(" + item.Parameters() + u");";
}

String TCSharpLanguage::GetEnumDeclaration(const TEnumItem& item) const {
  String text = u"enum " + String(item.Name());
  if (!item.BaseType().empty()) text += u": " + item.BaseType();
  return text;
}

String TCSharpLanguage::GetEnumValueDeclaration(const TEnumValueItem& item) const {
  String text = String(item.Name());
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  return text;
}

String TCSharpLanguage::GetEventDeclaration(const TEventItem& item) const {
  String text = GetModifiersText(item.GetCSModifiers()) + u"event " + item.GetDataName() + u" " + String(item.Name());
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  // A field-like event ends here; one with add and remove accessors goes on
  // with its body.
  if (!item.NeedsImplementation()) text += u";";
  return text;
}

String TCSharpLanguage::GetFieldDeclaration(const TFieldItem& item) const {
  String text = GetModifiersText(item.GetCSModifiers());
  if (item.FieldKind() == fkConst) text += u"const ";
  text += item.GetDataName() + u" " + String(item.Name());
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  text += u";";
  return text;
}

String TCSharpLanguage::GetMethodDeclaration(const TMethodItem& item) const {
  const TMethodKind kind = item.MethodKind();
  // Destructors and static constructors take no parameters.
  const bool noParams = kind == mkDestructor || (kind == mkConstructor && item.HasDirective(pdStatic));
  return GetMethodHeader(item) + u"(" + (noParams ? String() : String(item.Parameters())) + u")";
}

String TCSharpLanguage::GetMethodHeader(const TMethodItem& item) const {
  const String modifiers = GetModifiersText(item.GetCSModifiers());
  switch (item.MethodKind()) {
    case mkConstructor: return modifiers + String(item.Name());
    case mkDestructor: return modifiers + u"~" + String(item.Name());
    case mkOperator:
      // The conversion operators are named before their (target) type.
      if (item.Name() == u"implicit" || item.Name() == u"explicit") {
        // Name "implicit" with type "int" gives "implicit operator int", while "+" with type
        // "Money" gives "Money operator +" below.
        return modifiers + String(item.Name()) + u" operator " + CSharpTypeOrVoid(item.DataNameField());
      }
      return modifiers + CSharpTypeOrVoid(item.DataNameField()) + u" operator " + String(item.Name());
    default: break;
  }
  // "partial" stands right before the result type.
  String text = modifiers;
  if (item.HasDirective(pdPartial) && GetLanguageMode() >= clmCSharp3) text += u"partial ";
  text += CSharpTypeOrVoid(item.DataNameField()) + u" " + String(item.Name());
  return text;
}

String TCSharpLanguage::GetPropertyDeclaration(const TPropertyItem& item) const {
  String text = GetModifiersText(item.GetCSModifiers()) + item.GetDataName() + u" " + String(item.Name());
  // An indexer (named "this") lists its parameters in brackets.
  if (item.HasPropertyDirective(prArray)) text += u"[" + item.ArrayStr() + u"]";
  return text;
}
}  // namespace qor

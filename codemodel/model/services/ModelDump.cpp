/*
 * Renders a code model as indented text, one line per item, for reading or comparing. The entry
 * points walk the item tree with an explicit stack and then append optional extras and messages.
 * Each item line is put together in a line builder from three parts in a fixed order: a title, the
 * attributes particular to the item's class, and the attributes common to all items, with
 * positions last. Free text is escaped or quoted on the way in, so line breaks inside names,
 * headers or comments do not split a line.
 */
#include "codemodel/model/services/ModelDump.h"

#include <iterator>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The words are found by bit number: word 0 names bit 0 of the directive set, and so on. The order
// here must therefore follow the numbering of the directives, and a new directive needs its word
// at the matching place. The tables below work the same way, by bit or by plain value.
constexpr const Char* kMethodDirectiveWords[] = {u"forward",  u"external", u"overload",    u"unsafe",   u"inline",
                                                 u"delayed",  u"virtual",  u"dynamic",     u"abstract", u"message",
                                                 u"override", u"static",   u"reintroduce", u"sealed",   u"partial",
                                                 u"class",    u"async",    u"locked",      u"empty"};
constexpr const Char* kPropertyDirectiveWords[] = {
    u"array",    u"defaultarray", u"index",    u"stored",      u"readonly", u"writeonly", u"static", u"virtual",
    u"override", u"abstract",     u"external", u"reintroduce", u"sealed",   u"unsafe",    u"auto",   u"notify"};
constexpr const Char* kFieldDirectiveWords[] = {u"reintroduce", u"readonly", u"volatile", u"unsafe"};
constexpr const Char* kFieldKindWords[] = {u"instance", u"static", u"const", u"resourcestring"};
constexpr const Char* kClassWarningWords[] = {u"region", u"directive", u"attribute", u"irregular"};
constexpr const Char* kDelegateKindWords[] = {u"delegate", u"functionpointer", u"reference"};
constexpr const Char* kSeverityWords[] = {u"error", u"warning", u"hint"};

// The table size is deduced from the array, so adding a word needs no other change. An index past
// the end still gives readable output: the method table has 19 words, so index 19 gives "#19".
template <std::size_t N>
String WordOf(const Char* const (&table)[N], unsigned index) {
  return index < N ? String(table[index]) : u"#" + IntToStr(index);
}

// "[a,b]" of the set bits.
template <std::size_t N>
String SetText(uint32_t bits, const Char* const (&table)[N]) {
  String text = u"[";
  bool first = true;
  // All 32 bits are tested, not just those with a word, so an unnamed bit shows up as "#n" instead
  // of vanishing. With the method words, bits 0x50 (4 and 6) give "[inline,virtual]".
  for (unsigned i = 0; i < 32; ++i) {
    if ((bits & (uint32_t{1} << i)) == 0) continue;
    if (!first) text += u',';
    first = false;
    text += WordOf(table, i);
  }
  return text + u"]";
}

// Appends s with quotes, backslashes and control characters escaped, and leaves characters beyond
// ASCII as they are. Two hex digits are enough because only values below 0x20 and 0x7F itself
// reach that branch; 0x1B becomes \x1B.
void AppendEscaped(String& out, StringView s) {
  static constexpr Char kHex[] = u"0123456789ABCDEF";
  for (Char c : s) {
    switch (c) {
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case u'\t': out += u"\\t"; break;
      default:
        if (c < u' ' || c == 0x7F) {
          out += u"\\x";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
}

String Quoted(StringView s) {
  String out = u"\"";
  AppendEscaped(out, s);
  out += u'"';
  return out;
}

// A value as it is when it is one plain word, else quoted.
String Value(StringView s) {
  // An empty text counts as not plain and comes out as a pair of quotes, so that the attribute
  // does not end right after its equals sign.
  bool plain = !s.empty();
  for (Char c : s) {
    // Blanks separate attributes and "=" separates a name from its value, so a value holding
    // either must be quoted to stay in one piece.
    if (c <= u' ' || c == u'"' || c == u'\\' || c == u'=' || c == 0x7F) {
      plain = false;
      break;
    }
  }
  return plain ? String(s) : Quoted(s);
}

// Free text of a title: control characters and backslashes escaped.
String Plain(StringView s) {
  String out;
  for (Char c : s) {
    // Quotes stay as they are because titles are not enclosed in quotes. Only the characters
    // tested here go to AppendEscaped, one at a time.
    if (c < u' ' || c == u'\\' || c == 0x7F) {
      AppendEscaped(out, StringView(&c, 1));
    } else {
      out += c;
    }
  }
  return out;
}

// The largest position is written as a word, so an open end reads "max" instead of a long number.
String Pos(int value) { return value == kMaxPosition ? String(u"max") : IntToStr(value); }

String LinePos(int line, int col) { return Pos(line) + u":" + Pos(col); }

// Collects one output line. Each addition puts a blank before itself, so the order of calls is the
// order of the attributes on the line.
class TLineBuilder {
 public:
  explicit TLineBuilder(String title) : text_(std::move(title)) {}
  void Raw(const String& text) {
    text_ += u' ';
    text_ += text;
  }
  void Flag(bool on, const Char* name) {
    if (!on) return;
    text_ += u' ';
    text_ += name;
  }
  // Writes value unchanged. Free text must already have gone through Value or Quoted, or blanks in
  // it would look like the start of another attribute.
  void Attr(const Char* name, const String& value) {
    text_ += u' ';
    text_ += name;
    text_ += u'=';
    text_ += value;
  }
  // Only when the text is not empty.
  void Text(const Char* name, const String& value) {
    if (!value.empty()) Attr(name, Value(value));
  }
  // The bits only decide whether the attribute appears; text is the finished list. An empty set
  // thus leaves nothing on the line instead of "[]".
  void Set(const Char* name, uint32_t bits, const String& text) {
    if (bits != 0) Attr(name, text);
  }
  // Moves the text out, so the builder must not be used afterwards.
  String Take() { return std::move(text_); }

 private:
  String text_;
};

// Names a linked routine by name and line instead of dumping it, which keeps the output finite
// when a declaration and its implementation refer to each other. A stub method is written as the
// bare word "stub", without name or line.
String LinkText(const TProcItem* target) {
  if (target == nullptr) return String();
  if (const auto* method = dynamic_cast<const TMethodItem*>(target); method != nullptr && method->Stub()) {
    return u"stub";
  }
  String name;
  if (const auto* impl = dynamic_cast<const TMethodImplItem*>(target)) {
    name = impl->GetLookupName();
  } else {
    name = target->GetQualifiedName();
  }
  // Name and line are quoted together when the name needs it, so the result is still a single
  // value, such as Foo@12.
  return Value(name + u"@" + IntToStr(target->LineNr()));
}

// Builds "keyword name(parameters): type", leaving out the parentheses or the type when they are
// empty. Escaping the whole at the end turns line breaks inside the parameter text into visible
// escapes.
String RoutineSignature(const TProcItem& item, const String& name) {
  String text = MethodKindKeyword(item.MethodKind()) + u" " + name;
  if (!item.Parameters().empty()) text += u"(" + String(item.Parameters()) + u")";
  if (!item.DataNameField().empty()) {
    text += u": ";
    text += item.DataNameField();
  }
  return Plain(text);
}

// Adds what is common to declarations, implementations and plain routines. Defaults are left out,
// so a calling convention appears only when it differs from ccDefault. Only TMethodItem is asked
// for the stub mark, hence the cast.
void RoutineAttributes(const TProcItem& item, TLineBuilder& b) {
  b.Set(u"directives", item.Directives().ToBits(), SetText(item.Directives().ToBits(), kMethodDirectiveWords));
  if (item.CallConvention() != ccDefault) b.Attr(u"cc", CallConventionKeyword(item.CallConvention()));
  b.Text(u"external", String(item.ExternalSpec()));
  b.Text(u"dispid", item.DispID());
  b.Flag(item.IsPureAsmProc(), u"asm");
  if (const auto* method = dynamic_cast<const TMethodItem*>(&item)) b.Flag(method->Stub(), u"stub");
  if (item.DeclRef() != nullptr) b.Attr(u"decl", LinkText(item.DeclRef()));
  if (item.ImplRef() != nullptr) b.Attr(u"impl", LinkText(item.ImplRef()));
}

String PropertyTitle(const TPropertyItem& item, const Char* tag) {
  String text = String(tag) + u" " + String(item.Name());
  if (!item.ArrayStr().empty()) text += u"[" + item.ArrayStr() + u"]";
  if (!item.DataNameField().empty()) {
    text += u": ";
    text += item.DataNameField();
  }
  return Plain(text);
}

// Adds the attributes that depend on what the item is. Kinds that settle the matter are handled in
// the switch; after it the item's class is tried, and each matching branch returns, so the first
// match decides. An item that matches nothing adds nothing.
void KindAttributes(const TCodeItem& item, TLineBuilder& b) {
  switch (item.Kind()) {
    case ckModule: {
      // The unchecked cast relies on items of kind ckModule being TModuleItem objects.
      const auto& module = static_cast<const TModuleItem&>(item);
      b.Attr(u"impl", IntToStr(module.ImplLineNr()));
      b.Attr(u"intf", IntToStr(module.IntfLineNr()));
      return;
    }
    case ckUses:
      if (const auto* uses = dynamic_cast<const TUsesClause*>(&item)) b.Flag(uses->HasDirective(), u"directive");
      return;
    default: break;
  }
  if (const auto* cls = dynamic_cast<const TClassItem*>(&item)) {
    b.Attr(u"kind", Value(ClassKindKeyword(cls->ClassKind(), cls->GetLanguageKind())));
    b.Text(u"ancestor", cls->Ancestor());
    b.Text(u"more", cls->AdditionalAncestors());
    b.Text(u"interfaces", cls->Interfaces());
    if (!cls->Directives().Empty()) {
      String text = u"[";
      bool first = true;
      // Only the values 0 to 15 are tested, so a class directive numbered 16 or higher needs a
      // larger bound here to be shown.
      for (unsigned i = 0; i < 16; ++i) {
        if (!cls->Directives().Contains(static_cast<TClassDirective>(i))) continue;
        if (!first) text += u',';
        first = false;
        text += ClassDirectiveKeyword(static_cast<TClassDirective>(i));
      }
      b.Attr(u"directives", text + u"]");
    }
    // The header is quoted even when it is a single word, unlike values written through Value.
    if (!cls->HeaderText().empty()) b.Attr(u"header", Quoted(cls->HeaderText()));
    b.Flag(cls->ForwardDecl(), u"forward");
    b.Flag(cls->Normalized(), u"normalized");
    b.Flag(cls->Stub(), u"stub");
    b.Set(u"warnings", cls->Warnings().ToBits(), SetText(cls->Warnings().ToBits(), kClassWarningWords));
    return;
  }
  if (const auto* field = dynamic_cast<const TFieldItem*>(&item)) {
    // An instance field is the ordinary case and gets no attribute; the other kinds are named.
    if (field->FieldKind() != fkInstance) b.Attr(u"fieldkind", WordOf(kFieldKindWords, field->FieldKind()));
    b.Set(u"directives", field->Directives().ToBits(), SetText(field->Directives().ToBits(), kFieldDirectiveWords));
    b.Text(u"dispid", field->DispID());
    return;
  }
  if (const auto* prop = dynamic_cast<const TPropertyItem*>(&item)) {
    b.Text(u"read", prop->ReadSpec());
    b.Text(u"write", prop->WriteSpec());
    b.Text(u"index", prop->IndexStr());
    b.Text(u"stored", prop->StorageStr());
    // The three states stay distinguishable. An explicit default is written even when its text is
    // empty, as default="", nodefault is a bare word, and an unspecified default appears only if
    // there is text for it.
    if (prop->DefaultSpec() == dsDefault) b.Attr(u"default", Value(prop->DefaultStr()));
    b.Flag(prop->DefaultSpec() == dsNoDefault, u"nodefault");
    if (prop->DefaultSpec() == dsUnspecified) b.Text(u"default", prop->DefaultStr());
    b.Text(u"implements", prop->ImplementsStr());
    b.Text(u"notify", prop->NotifyStr());
    b.Text(u"dispid", prop->DispID());
    b.Set(u"directives", prop->Directives().ToBits(), SetText(prop->Directives().ToBits(), kPropertyDirectiveWords));
    b.Flag(prop->IsMulticast(), u"multicast");
    // An event is also a TPropertyItem and is caught by this branch, so its initializer has to be
    // added here; a separate test further down would not be reached.
    if (const auto* event = dynamic_cast<const TEventItem*>(&item)) b.Text(u"init", event->Initializer());
    return;
  }
  if (const auto* proc = dynamic_cast<const TProcItem*>(&item)) {
    // The base class reference exists only on method implementations and goes before the
    // attributes shared by all routines.
    if (const auto* impl = dynamic_cast<const TMethodImplItem*>(&item)) b.Text(u"ref", String(impl->RefBaseClass()));
    RoutineAttributes(*proc, b);
    return;
  }
  if (const auto* delegate = dynamic_cast<const TDelegateItem*>(&item)) {
    // Turns the item kind into an index into the delegate words: a function pointer gives 1, a
    // method reference 2, and the rest 0, "delegate".
    const unsigned kind = delegate->Kind() == ckFunctionPointer ? 1u : delegate->Kind() == ckMethodReference ? 2u : 0u;
    b.Attr(u"itemkind", WordOf(kDelegateKindWords, kind));
    if (delegate->CallConvention() != ccDefault) b.Attr(u"cc", CallConventionKeyword(delegate->CallConvention()));
    return;
  }
  if (const auto* unhandled = dynamic_cast<const TUnhandledTypeItem*>(&item)) {
    b.Attr(u"category", IntToStr(unhandled->TypeCategory()));
    b.Attr(u"text", Quoted(unhandled->TypeText()));
    return;
  }
  if (const auto* value = dynamic_cast<const TEnumValueItem*>(&item)) {
    b.Text(u"init", value->Initializer());
    return;
  }
  if (const auto* enumItem = dynamic_cast<const TEnumItem*>(&item)) {
    b.Text(u"base", enumItem->BaseType());
    return;
  }
}

// Gives the leading words of the line, first by kind and then by class. When a kind matches but
// the object is not of the expected class, the case breaks out and the later tests get their turn.
// Derived classes must be tested before their bases: an event before a property, and method
// implementations and methods before TProcItem, or they would get the general title.
String Title(const TCodeItem& item) {
  switch (item.Kind()) {
    case ckModule: {
      const auto& module = static_cast<const TModuleItem&>(item);
      String title = u"module " + ModuleTypeName(module.ModuleType());
      if (!item.Name().empty()) title += u" " + Plain(item.Name());
      return title;
    }
    case ckModuleSection:
      if (const auto* section = dynamic_cast<const TModuleSectionItem*>(&item)) {
        return u"section " + String(ModuleSectionKeyword(section->Section()));
      }
      break;
    case ckCodeSection:
      if (const auto* section = dynamic_cast<const TCodeSectionItem*>(&item)) {
        return u"codesection " + CodeSectionKeyword(section->SectionKind());
      }
      break;
    case ckUses:
      if (const auto* uses = dynamic_cast<const TUsesClause*>(&item)) {
        String title = u"uses";
        // Units are joined by commas, each with its path if it has one: A and B, the latter with
        // path b.pas, give "uses A, B in b.pas". When no units were split out but the clause text
        // is there, that text is shown instead.
        for (int i = 0; i < uses->GetUnitCount(); ++i) {
          title += i == 0 ? u" " : u", ";
          title += uses->GetUnit(i);
          const String path = uses->GetUnitPath(i);
          if (!path.empty()) title += u" in " + path;
        }
        if (uses->GetUnitCount() == 0 && !uses->UsesList().empty()) title += u" " + uses->UsesList();
        return Plain(title);
      }
      break;
    case ckVisibility: return u"visibility " + VisibilityKeyword(item.Visibility());
    case ckVariantSection: return u"variant";
    default: break;
  }
  if (dynamic_cast<const TClassItem*>(&item) != nullptr) return u"class " + Plain(item.Name());
  if (const auto* field = dynamic_cast<const TFieldItem*>(&item)) {
    String text = u"field " + String(field->Name());
    if (!field->DataNameField().empty()) {
      text += u": ";
      text += field->DataNameField();
    }
    if (!field->Initializer().empty()) text += u" = " + field->Initializer();
    return Plain(text);
  }
  if (const auto* event = dynamic_cast<const TEventItem*>(&item)) return PropertyTitle(*event, u"event");
  if (const auto* prop = dynamic_cast<const TPropertyItem*>(&item)) return PropertyTitle(*prop, u"property");
  if (const auto* impl = dynamic_cast<const TMethodImplItem*>(&item)) {
    // Without a base class the plain name is used; otherwise the lookup name is taken.
    return u"impl " + RoutineSignature(*impl, impl->BaseClass().empty() ? String(impl->Name()) : impl->GetLookupName());
  }
  if (const auto* method = dynamic_cast<const TMethodItem*>(&item))
    return u"method " + RoutineSignature(*method, String(method->Name()));
  if (const auto* proc = dynamic_cast<const TProcItem*>(&item))
    return u"routine " + RoutineSignature(*proc, String(proc->Name()));
  if (const auto* clause = dynamic_cast<const TResClauseItem*>(&item)) {
    return Plain(u"resolution " + MethodKindKeyword(clause->MethodKind()) + u" " + String(clause->Name()) + u" = " +
                 clause->ImplMethod());
  }
  if (const auto* delegate = dynamic_cast<const TDelegateItem*>(&item)) {
    String text = u"delegate " + String(delegate->Name()) + u" = ";
    if (delegate->Kind() == ckMethodReference) text += u"reference to ";
    text += MethodKindKeyword(delegate->MethodKind());
    if (!delegate->Parameters().empty()) text += u"(" + delegate->Parameters() + u")";
    if (!delegate->DataNameField().empty()) text += u": " + delegate->DataNameField();
    return Plain(text);
  }
  if (dynamic_cast<const TUnhandledTypeItem*>(&item) != nullptr) return u"typetext " + Plain(item.Name());
  if (dynamic_cast<const TEnumValueItem*>(&item) != nullptr) return u"enumvalue " + Plain(item.Name());
  if (dynamic_cast<const TEnumItem*>(&item) != nullptr) return u"enum " + Plain(item.Name());
  if (item.Kind() == ckNameSpace) return u"namespace " + Plain(item.Name());
  // Last resort for items without a title of their own: the name of the kind keeps the line
  // identifiable even when the item has no name.
  String title = u"item " + CodeItemKindName(item.Kind());
  if (!item.Name().empty()) title += u" " + Plain(item.Name());
  return title;
}

void CommonAttributes(const TCodeItem& item, TLineBuilder& b, const TModelDumpOptions& options) {
  // The generic name is shown only when it adds something to the name already in the title.
  if (!item.GenericNameText().empty() && item.GenericNameText() != item.Name()) {
    b.Attr(u"generic", Value(item.GenericNameText()));
  }
  b.Text(u"constraints", item.TypeConstraints());
  // A visibility item already states its visibility in the title, and a module line carries none.
  if (item.Kind() != ckVisibility && item.Kind() != ckModule) {
    b.Attr(u"vis", Value(VisibilityKeyword(item.Visibility())));
  }
  if (!item.HintDirectivesField().Empty()) {
    String text = u"[";
    bool first = true;
    // Walks the enumeration from hdDeprecated to hdUnimplemented inclusive, so a hint directive
    // placed outside these two ends would not be listed.
    for (unsigned i = hdDeprecated; i <= hdUnimplemented; ++i) {
      if (!item.HintDirectivesField().Contains(static_cast<THintDirective>(i))) continue;
      if (!first) text += u',';
      first = false;
      text += HintDirectiveKeyword(static_cast<THintDirective>(i));
    }
    b.Attr(u"hints", text + u"]");
  }
  if (!item.DeprecatedText().empty()) b.Attr(u"deprecated", Quoted(item.DeprecatedText()));
  if (!item.CommentTextField().empty()) b.Attr(u"comment", Quoted(item.CommentTextField()));
  // A negative prolog line means there is none to show.
  if (options.Positions && item.PrologLine() >= 0) b.Attr(u"prolog", IntToStr(item.PrologLine()));
  b.Flag(item.GetBadFormat(), u"bad");
  b.Flag(item.HeaderHasDirective(), u"hdrdirective");
  // The option governs the prolog line and what follows here. The line numbers in a module's impl
  // and intf attributes and in routine links are written either way.
  if (!options.Positions) return;
  b.Raw(u"@" + LinePos(item.LineNr(), item.ItemStartPos()));
  if (item.HasHeaderEnd()) b.Attr(u"hdr", LinePos(item.HeaderEndLine(), item.HeaderEndPos()));
  b.Attr(u"end", LinePos(item.EndLine(), item.EndPos()));
  if (const auto* proc = dynamic_cast<const TProcItem*>(&item)) {
    // The body range is left out only if all four numbers are zero. One that is not is enough to
    // print it: an end of 10:4 alone gives body=0:0-10:4.
    if (proc->BeginLine() != 0 || proc->BeginPos() != 0 || proc->BodyEndLine() != 0 || proc->BodyEndPos() != 0) {
      b.Attr(u"body",
             LinePos(proc->BeginLine(), proc->BeginPos()) + u"-" + LinePos(proc->BodyEndLine(), proc->BodyEndPos()));
    }
  }
}

// Each item, then its children one level deeper; with an explicit stack, so
// that trees of any depth are dumped in bounded stack space.
void DumpTree(const TCodeItem& root, TStrings& lines, const TModelDumpOptions& options) {
  struct Entry {
    const TCodeItem* item;
    size_t depth;
  };
  std::vector<Entry> stack{{&root, 0}};
  while (!stack.empty()) {
    // The entry is copied before the pop, because the pushes below may reuse or move its storage.
    const Entry entry = stack.back();
    stack.pop_back();
    lines.Add(String(entry.depth * 2, u' ') + DumpItemLine(*entry.item, options));
    // Children are pushed last to first so that they are popped in their own order, each with its
    // whole subtree before the next sibling. For a root with A and B, where A holds C, the lines
    // are root, A, C, B.
    for (int i = entry.item->GetChildCount(); i-- > 0;) stack.push_back({entry.item->GetChild(i), entry.depth + 1});
  }
}

// The regions below root, each followed by its own, one level deeper.
void DumpRegions(const TSourceRegion& root, TStrings& lines) {
  struct Entry {
    const TSourceRegion* region;
    size_t depth;
  };
  std::vector<Entry> stack;
  // The root region itself gets no line. Its direct children start at depth 1, which indents them
  // by two blanks below the "regions" heading.
  for (int i = root.GetRegionCount(); i-- > 0;) stack.push_back({root.GetRegion(i), 1});
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    const TSourceRegion& region = *entry.region;
    lines.Add(String(entry.depth * 2, u' ') + u"region " + Quoted(region.Caption) + u" lines " + Pos(region.StartLine) +
              u"-" + Pos(region.EndLine));
    for (int i = region.GetRegionCount(); i-- > 0;) stack.push_back({region.GetRegion(i), entry.depth + 1});
  }
}

}  // namespace

// The title has to come first because it starts the builder; the two calls after it fix the order
// of the attributes.
String DumpItemLine(const TCodeItem& item, const TModelDumpOptions& options) {
  TLineBuilder b(Title(item));
  KindAttributes(item, b);
  CommonAttributes(item, b, options);
  return b.Take();
}

void DumpModelLines(const TModuleItem& model, const TMessagesItem* messages, TStrings& lines,
                    const TModelDumpOptions& options) {
  DumpTree(model, lines, options);
  if (options.Extras) {
    // Each of the extra parts, heading included, appears only when it has content, so a model
    // without regions, design information or anonymous methods adds no lines here.
    if (model.RootRegion().GetRegionCount() > 0) {
      lines.Add(u"regions");
      DumpRegions(model.RootRegion(), lines);
    }
    if (const TModuleDesignInfo* info = model.DesignInfo()) {
      String line = u"designinfo";
      // Only the DFM form of the design information knows a form line; for other forms the class
      // name alone may follow.
      if (const auto* dfm = dynamic_cast<const TDFMModuleDesignInfo*>(info))
        line += u" line " + IntToStr(dfm->FormLine());
      if (!info->DesignClassName().empty()) line += u" class " + Value(info->DesignClassName());
      lines.Add(line);
    }
    const TIntList& anonymous = model.AnonymousMethodLines();
    if (anonymous.Count() > 0) {
      String line = u"anonymous";
      for (int i = 0; i < anonymous.Count(); ++i) line += u" " + IntToStr(anonymous[i]);
      lines.Add(line);
    }
  }
  // A null list leaves out the whole part, while an empty list still gets the heading. The output
  // thus tells "not asked for" from "no messages".
  if (messages == nullptr) return;
  lines.Add(u"messages");
  for (int i = 0; i < messages->GetMsgCount(); ++i) {
    const TMessageDetails& m = *messages->GetMessage(i);
    String line = u"  " + WordOf(kSeverityWords, static_cast<unsigned>(m.Severity)) + u" " + IntToStr(m.Line) + u":" +
                  IntToStr(m.Column) + u" " + Quoted(m.Text);
    if (!m.Category.empty()) line += u" category=" + Value(m.Category);
    lines.Add(line);
  }
}

String DumpModel(const TModuleItem& model, const TMessagesItem* messages, const TModelDumpOptions& options) {
  TStringList lines;
  DumpModelLines(model, messages, lines, options);
  String text;
  // Every line, the last one included, ends with a single line feed, so an output that is not
  // empty always ends in one.
  for (int i = 0; i < lines.Count(); ++i) {
    text += lines[i];
    text += u'\n';
  }
  return text;
}

}  // namespace qor

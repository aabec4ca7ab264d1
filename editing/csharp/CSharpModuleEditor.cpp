/*
 * Edits C# source text through a code model whose items carry line and column positions, so text
 * and positions have to change together. Options and replaceable hooks steer the work. The base
 * editor opens one-line blocks, renames identifiers and reads types from assignments, while the
 * concrete editor decides on which line, how deeply indented and under what name a new member
 * goes. Lines to be written are gathered in a shared buffer, and member creation itself is passed
 * to free functions that receive the editor as an argument. Callers reach the C# operations
 * through a lookup that falls back to a shared null editor.
 */
#include "editing/csharp/CSharpModuleEditor.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "codemodel/base/DataTypes.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/csharp/CSharpEditInfo.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/csharp/CSharpMemberAdding.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/records/EntityClipboard.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- options --------------------------------------------------------------------------

namespace {

inline constexpr StringView kCSIntelliReplaceScopeNames[] = {u"irsDisabled", u"irsClassifier", u"irsNameSpace",
                                                             u"irsModule"};
inline constexpr TTypeInfo TypeInfoTCSIntelliReplaceScope =
    EnumTypeInfo(u"TCSIntelliReplaceScope", kCSIntelliReplaceScopeNames);

// The slot starts empty and is filled on first use. Keeping the pointer inside a function means it
// is constructed when first needed, whichever translation unit asks first.
std::unique_ptr<TCSharpIntelliReplaceOptions>& IntelliReplaceSlot() {
  static std::unique_ptr<TCSharpIntelliReplaceOptions> options;
  return options;
}

}  // namespace

TCSharpIntelliReplaceOptions::TCSharpIntelliReplaceOptions() {
  SetScope(ckClass, irsModule);
  SetScope(ckDelegate, irsModule);
  SetScope(ckEnum, irsModule);
  SetScope(ckEnumValue, irsModule);
  SetScope(ckEvent, irsClassifier);
  SetScope(ckField, irsClassifier);
}

const TClassInfo& TCSharpIntelliReplaceOptions::StaticClassInfo() {
  using T = TCSharpIntelliReplaceOptions;
  // Where the constructor sets a scope, Default repeats the same value. Change both together, or
  // the recorded default will differ from what a new object starts with.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCSharpIntelliReplaceOptions", u"CSharpModuleEditor",
                           &TIntelliReplaceOptions::StaticClassInfo())
          .Enum(u"RenameClassifier", TypeInfoTCSIntelliReplaceScope, &T::RenameClassifier, &T::SetRenameClassifier)
          .Default(irsModule)
          .Enum(u"RenameDelegate", TypeInfoTCSIntelliReplaceScope, &T::RenameDelegate, &T::SetRenameDelegate)
          .Default(irsModule)
          .Enum(u"RenameEnum", TypeInfoTCSIntelliReplaceScope, &T::RenameEnum, &T::SetRenameEnum)
          .Default(irsModule)
          .Enum(u"RenameEnumValue", TypeInfoTCSIntelliReplaceScope, &T::RenameEnumValue, &T::SetRenameEnumValue)
          .Default(irsModule)
          .Enum(u"RenameEvent", TypeInfoTCSIntelliReplaceScope, &T::RenameEvent, &T::SetRenameEvent)
          .Default(irsClassifier)
          .Enum(u"RenameField", TypeInfoTCSIntelliReplaceScope, &T::RenameField, &T::SetRenameField)
          .Default(irsClassifier)
          .Enum(u"RenameMethod", TypeInfoTCSIntelliReplaceScope, &T::RenameMethod, &T::SetRenameMethod)
          .Default(irsDisabled)
          .Enum(u"RenameProperty", TypeInfoTCSIntelliReplaceScope, &T::RenameProperty, &T::SetRenameProperty)
          .Default(irsDisabled)
          .Boolean(u"RenameStateField", &T::RenameStateField, &T::SetRenameStateField)
          .Default(1)
          .Boolean(u"WarnTypeParamRename", &T::WarnTypeParamRename, &T::SetWarnTypeParamRename)
          .Default(1)
          .Build();
  return info;
}

// Creates the options on demand, so a call after FreeCSharpIntelliReplaceOptions gives a new
// object with constructor values. Don't keep the returned reference across that call, because the
// object behind it is destroyed.
TCSharpIntelliReplaceOptions& CSharpIntelliReplaceOptions() {
  std::unique_ptr<TCSharpIntelliReplaceOptions>& slot = IntelliReplaceSlot();
  if (!slot) slot = std::make_unique<TCSharpIntelliReplaceOptions>();
  return *slot;
}

void FreeCSharpIntelliReplaceOptions() { IntelliReplaceSlot().reset(); }

// InsertMembersSorted is what MemberInsertLine falls back on when the item to insert brings no
// placement mode of its own: true selects the sorted position, false the end of the block.
TCSharpEditorOptions::TCSharpEditorOptions() {
  SetUseTabs(true);
  SetAutoCompleteUsedUnits(false);
  SetDeleteAccessMembers(true);
  SetSelectLanguageToken(false);
  SetInsertMembersSorted(true);
  SetExplicitlyImplementInterfaces(true);
  SetImplementInterfaceVisibility(kCSPublic);
}

const TClassInfo& TCSharpEditorOptions::StaticClassInfo() {
  using T = TCSharpEditorOptions;
  using B = TModuleEditorOptions;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCSharpEditorOptions", u"CSharpModuleEditor", &B::StaticClassInfo())
          .Boolean(u"AutoCompleteUsedUnits", &B::AutoCompleteUsedUnits, &B::SetAutoCompleteUsedUnits)
          .Default(0)
          .Boolean(u"CompactBlocks", &T::CompactBlocks, &T::SetCompactBlocks)
          .Default(1)
          .Boolean(u"CompactProperties", &T::CompactProperties, &T::SetCompactProperties)
          .Default(0)
          .Boolean(u"EmptyLineBeforeSetter", &T::EmptyLineBeforeSetter, &T::SetEmptyLineBeforeSetter)
          .Default(0)
          .Boolean(u"ExplicitlyImplementInterfaces", &B::ExplicitlyImplementInterfaces,
                   &B::SetExplicitlyImplementInterfaces)
          .Default(1)
          .Boolean(u"SelectLanguageToken", &B::SelectLanguageToken, &B::SetSelectLanguageToken)
          .Default(0)
          .Boolean(u"UseTabs", &B::UseTabs, &B::SetUseTabs)
          .Default(1)
          .Build();
  return info;
}

void RegisterCSharpEditorOptions() {
  RegisterEditorOptionsClass([] { return std::make_unique<TCSharpEditorOptions>(); });
}

// Besides the registration, this drops the rename options object, so references obtained from
// CSharpIntelliReplaceOptions end here.
void UnregisterCSharpEditorOptions() {
  UnregisterEditorOptionsClass(TSourceLanguageKind::lanCSharp);
  FreeCSharpIntelliReplaceOptions();
}

// ---- hooks, creational data, links ---------------------------------------------------

TCSharpEditorHooks& CSharpEditorHooks() {
  static TCSharpEditorHooks hooks;
  return hooks;
}

// Moves the current hooks aside and installs the given ones for the lifetime of the scope. Scopes
// have to end in reverse order of creation: with A outside and B inside, ending B brings back A's
// hooks, and ending A then brings back the ones from before.
TCSharpEditorHooksScope::TCSharpEditorHooksScope(TCSharpEditorHooks hooks) : previous_(std::move(CSharpEditorHooks())) {
  CSharpEditorHooks() = std::move(hooks);
}

TCSharpEditorHooksScope::~TCSharpEditorHooksScope() { CSharpEditorHooks() = std::move(previous_); }

namespace {

// Splits one code snippet into lines. A blank snippet adds nothing, not even an empty line,
// whereas blank lines inside a snippet that has code are passed on.
void AppendCodeLines(const String& code, TStrings& lines) {
  if (IsBlankText(code)) return;
  TStringList split;
  split.SetText(code);
  for (int i = 0; i < split.Count(); ++i) lines.Add(split.Get(i));
}

}  // namespace

void TCSharpCreationalData::ConstructionCodeText(TStrings& lines) const {
  for (const String& code : ConstructionCode) AppendCodeLines(code, lines);
}

// Walks the snippets backwards, so what was set up last is torn down first. For the entries a, b
// the output is b, then a, while the lines within each entry keep their order.
void TCSharpCreationalData::DestructionCodeText(TStrings& lines) const {
  for (auto it = DestructionCode.rbegin(); it != DestructionCode.rend(); ++it) AppendCodeLines(*it, lines);
}

const TPropLinksClass TCSharpPropertyEditLinks::kClass{u"TCSharpPropertyEditLinks",
                                                       &ConstructPropLinks<TCSharpPropertyEditLinks>,
                                                       &IsPropLinksInstance<TCSharpPropertyEditLinks>};

// The cast is unchecked. It relies on GetLinks being asked with this type's own kClass, which
// carries the matching constructor and instance test.
TCSharpPropertyEditLinks& CSharpEditLinks(TPropertyItem& property) {
  return static_cast<TCSharpPropertyEditLinks&>(*property.GetLinks(TCSharpPropertyEditLinks::kClass));
}

// ---- the base -----------------------------------------------------------------------------

void TCustomCSModuleEditor::SyncFromEditor() {
  TModuleEditor::SyncFromEditor();
  // Regions are updated after the base class has synchronized, so they are worked out for the
  // model as it stands then. Without a module there is nothing to update.
  if (TModuleItem* module = GetModuleItem()) UpdateRegions(*module);
}

// An item without bounds gives false, just like a block on one line. Callers that must tell the
// two apart check the bounds themselves, as EnsureOpenBlock does first.
bool TCustomCSModuleEditor::HasMultiLineBlock(const TCodeItem& item) {
  const TBlockBounds* bounds = item.BlockBounds();
  return bounds != nullptr && bounds->StartLine < bounds->EndLine;
}

// Reads the text from just behind the opening brace and looks at the first token alone. If that is
// the closing brace or the end of the text, the block is empty. Missing bounds or missing lines
// also count as no content.
bool TCustomCSModuleEditor::HasBlockContent(const TCodeItem& item) const {
  const TBlockBounds* bounds = item.BlockBounds();
  if (bounds == nullptr || Lines() == nullptr) return false;
  TStringList rest;
  const String first = GetLine(bounds->StartLine);
  rest.Add(first.substr(std::min(first.size(), static_cast<size_t>(std::max(0, bounds->StartCol)))));
  for (int i = bounds->StartLine + 1; i <= bounds->EndLine && i < Lines()->Count(); ++i) rest.Add(GetLine(i));
  TCSharpTokenizer tokenizer(rest);
  // Comments are skipped, so a block that holds nothing but comments is reported as empty.
  tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
  try {
    const TTokenKind kind = tokenizer.NextToken();
    return !(kind == TTokenKind::Symbol && tokenizer.TokenView() == u"}") && kind != TTokenKind::End;
  } catch (const Exception&) {
    // Text that can't be tokenized counts as content, so a caller does not take an unreadable
    // block for an empty one.
    return true;
  }
}

// Makes sure the closing brace stands on a line of its own, so that whole lines can be inserted
// between the braces. Modules and blocks already spanning several lines are left alone. A one-line
// block is split just before its closing brace, and the item's recorded positions are then
// adjusted to the new text. An item without position or bounds is rejected as badly formatted.
void TCustomCSModuleEditor::EnsureOpenBlock(TCodeItem& item) {
  if (item.Kind() == ckModule) return;
  if (item.LineNr() < 0 || !item.HasBlockBounds()) RaiseBadFormatted(&item);
  if (HasMultiLineBlock(item)) return;
  // Just the item's own end and bounds are corrected below. Children on the same line would keep
  // their old positions, so a one-line block that has any is refused.
  if (item.GetChildCount() > 0) RaiseBadFormatted(&item);
  TBlockBounds& bounds = item.GetBlockBounds();
  const int line = bounds.EndLine;
  const String text = GetLine(line);
  // The closing brace: EndCol is the column after it.
  const size_t brace = static_cast<size_t>(std::clamp(bounds.EndCol - 2, 0, static_cast<int>(text.size())));
  // Confirms that the recorded position really points at a brace before any text is changed. A
  // mismatch means that model and text have drifted apart.
  if (brace >= text.size() || text[brace] != u'}') RaiseBadFormatted(&item);
  const int indent = GetLineIndent(line);
  Buffer().Clear();
  Buffer().Add(TrimRight(text.substr(0, brace)));
  Buffer().Add(StringOfChar(u' ', indent) + Trim(text.substr(brace)));
  // Both values are taken before ReplaceLines and the updates below, since the position arithmetic
  // needs the state from before the split.
  const bool lastLine = item.EndLine() == line;
  const int oldEndCol = bounds.EndCol;
  ReplaceLines(&item, line, false, 1);
  if (lastLine) {
    // For "  class A { }" the indent is 2 and the brace has index 12, so EndCol is 14. After the
    // split the brace has index 2 and EndCol becomes 4. EndPos moves by the same distance, 2 - 14
    // + 2 = -10, which also keeps any offset between EndPos and EndCol.
    item.SetEndPos(item.EndPos() + (indent - oldEndCol + 2));
    item.SetEndLine(line + 1);
  }
  bounds.EndLine = line + 1;
  bounds.EndCol = indent + 2;
}

void TCustomCSModuleEditor::SplitOneLineBlock(TCodeItem* container) {
  if (container != nullptr) EnsureOpenBlock(*container);
}

// Opens the class block once and remembers that in the Normalized flag. The flag is set last, so
// if the split throws, the class stays unmarked and the next call tries again. A stub is refused
// with an exception.
void TCustomCSModuleEditor::PrepareClassBlock(TClassItem& classItem) {
  if (classItem.Normalized()) return;
  if (classItem.Stub()) throw EQoToolsException(Format(kBadOrIrregularEntity, {classItem.Name()}));
  SplitOneLineBlock(&classItem);
  classItem.SetNormalized(true);
}

// Replaces the identifier within the item's own range: the whole text for a module, the block for
// an item that has one, otherwise the item's start to its end. For an item with a block the
// declaration in front of the block is therefore not covered by the range.
bool TCustomCSModuleEditor::RenameInItem(TCodeItem& item, const String& oldName, const String& newName) {
  TTextRange range;
  if (item.Kind() == ckModule) {
    range = TTextRange{0, 1, Lines() != nullptr ? Lines()->Count() - 1 : 0, kMaxPosition};
  } else if (const TBlockBounds* bounds = item.BlockBounds()) {
    range = TTextRange{bounds->StartLine, bounds->StartCol, bounds->EndLine, bounds->EndCol};
    // Index EndCol - 1 is the first character behind the closing brace. If only blanks follow, the
    // range is widened to the end of the line; other code behind the brace stays outside it.
    if (IsBlankText(GetLine(bounds->EndLine)
                        .substr(std::min(GetLine(bounds->EndLine).size(),
                                         static_cast<size_t>(std::max(0, bounds->EndCol - 1))))))
      range.EndPos = kMaxPosition;
  } else {
    range = TTextRange{item.LineNr(), std::max(1, item.ItemStartPos()), item.EndLine(), item.EndPos() + 1};
  }
  const TIntelliReplaceOptions* options = Options().IntelliReplaceOptions();
  const bool plainText = options != nullptr && options->PlainText();
  bool changed = false;
  if (options != nullptr && options->IncludeProlog() && item.HasProlog())
    changed = ReplaceIdentifierInLines(item.PrologLine(), item.LineNr() - 1, plainText, newName, oldName);
  // The replacement stands on the left of the || so that it runs even if the prolog has already
  // changed. The other way round, a hit in the prolog would leave the block untouched.
  return ReplaceIdentifier(range, oldName, plainText, newName) || changed;
}

// Derives a type name from the text behind the first "=". "x = new Foo.Bar()" gives Foo.Bar, "x =
// a.b as IFoo" gives IFoo, and true or false gives the Boolean type. The result is false, with an
// empty name, if there is no "=" or the expression doesn't reveal its type this way.
bool TCustomCSModuleEditor::FindAssignedType(const String& text, String& typeName) {
  typeName.clear();
  TCSharpTokenizer tokenizer(text);
  tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
  try {
    TTokenKind kind = tokenizer.NextToken();
    while (kind != TTokenKind::End && !(kind == TTokenKind::Symbol && tokenizer.TokenView() == u"=")) {
      kind = tokenizer.NextToken();
    }
    if (kind == TTokenKind::End) return false;
    kind = tokenizer.NextToken();
    if (kind == TTokenKind::Literal) {
      typeName = CSharpDataTypeName(TDataType::dtString);
      return true;
    }
    if (kind == TTokenKind::Identifier && (tokenizer.TokenView() == u"true" || tokenizer.TokenView() == u"false")) {
      typeName = CSharpDataTypeName(TDataType::dtBoolean);
      return true;
    }
    // Follows a dotted chain of identifiers until "new" or "as" turns up. Any other token ends the
    // search, so "a.b() as T" stops at the parenthesis and yields no type.
    while (kind == TTokenKind::Identifier) {
      const StringView word = tokenizer.TokenView();
      if (word == u"new" || word == u"as") {
        String name;
        if (!tokenizer.ReadQualifiedIdent(name) || name.empty()) return false;
        typeName = name;
        return true;
      }
      kind = tokenizer.NextToken();
      if (kind == TTokenKind::Symbol && tokenizer.TokenView() == u".") kind = tokenizer.NextToken();
    }
  } catch (const Exception&) {
  }
  return false;
}

// ---- the concrete editor: conventions --------------------------------------------------

void TCSharpModuleEditor::CheckRegularFormat(const TCodeItem& item) {
  if (item.GetBadFormat()) throw EQoToolsException(Format(kBadOrIrregularEntity, {item.Name()}));
}

namespace {

// ckNone, ckError, ckCustom, ckModule, ckModuleSection, ckQoTag, ckVar,
// ckCodeSection, ckVisibility and ckVariantSection.
bool IndentSampleKind(TCodeItemKind kind) { return !kBaseUnmovableKinds.Contains(kind); }

// Gives null if the options are not the C# ones, so callers need an answer for that case.
const TCSharpEditorOptions* CSOptions(const TModuleEditorOptions& options) {
  return dynamic_cast<const TCSharpEditorOptions*>(&options);
}

}  // namespace

// Copies the indent of the first suitable child that has a line, so new members line up with what
// is already there. A container without such a child gets its own indent plus one block step. At
// module level, and without a container, the indent is 0.
int TCSharpModuleEditor::MemberIndent(const TCodeItem* container) const {
  if (container == nullptr || container->Kind() == ckModule) return 0;
  for (int i = 0; i < container->GetChildCount(); ++i) {
    const TCodeItem* child = container->GetChild(i);
    if (child->LineNr() > 0 && IndentSampleKind(child->Kind())) return GetItemIndent(*child);
  }
  return GetItemIndent(*container) + Options().BlockIndention();
}

// Returns the line before which the new text goes. Mode 0 means the sorted position, 1 the end of
// the block, 2 behind the reference member and 3 in front of it. The method info's own mode takes
// precedence over the option.
int TCSharpModuleEditor::MemberInsertLine(TCodeItem& container, const TCodeItem& item) {
  int mode = Options().InsertMembersSorted() ? 0 : 1;
  const TCodeItem* reference = nullptr;
  if (const auto* info = dynamic_cast<const TCSharpMethodInfoItem*>(&item)) {
    mode = info->InsertMode;
    reference = info->Reference;
  } else if (const auto* method = dynamic_cast<const TMethodInfoItem*>(&item)) {
    mode = method->AppendMembers ? 1 : 0;
  }
  // The reference counts only if it belongs to this container. Otherwise modes 2 and 3 fall
  // through to the end of the block, like mode 1.
  if ((mode == 2 || mode == 3) && reference != nullptr && reference->GetOwnerItem() == &container) {
    return mode == 3 ? reference->GetStartLine() : reference->GetLastLine() + 1;
  }
  const TBlockBounds* bounds = container.BlockBounds();
  if (mode != 0) {
    // EndLine is the line of the closing brace, so inserting before it makes the item the last one
    // in the block.
    if (bounds != nullptr) return bounds->EndLine;
    return Lines() != nullptr ? Lines()->Count() : 0;
  }
  const TCSCompare compare = CSCompareFunc(CSharpEditorHooks().SortMode);
  for (int i = container.GetChildCount() - 1; i >= 0; --i) {
    const TCodeItem* child = container.GetChild(i);
    if (child->LineNr() < 0 || child == &item) continue;
    if (compare(child, &item) <= 0) return OutsideConditionalBlock(container, child->GetLastLine() + 1);
  }
  // No child sorts before the item, so it goes directly below the line with the opening brace.
  // This needs a block that has been opened, as EnsureOpenBlock does.
  return bounds != nullptr ? bounds->StartLine + 1 : 0;
}

namespace {

// The directive that opens (1) or closes (-1) a conditional block, else 0.
int ConditionalDirective(const String& line) {
  const String text = TrimLeft(line);
  if (text.starts_with(u"#if")) return 1;
  if (text.starts_with(u"#endif")) return -1;
  return 0;
}

}  // namespace

int TCSharpModuleEditor::OutsideConditionalBlock(const TCodeItem& container, int line) const {
  // A member that sorts after one inside "#if ... #endif" goes after the
  // "#endif": inside the block it would exist in one branch only.
  const TBlockBounds* bounds = container.BlockBounds();
  if (bounds == nullptr || Lines() == nullptr) return line;
  int depth = 0;
  for (int i = bounds->StartLine + 1; i < line; ++i) depth += ConditionalDirective(GetLine(i));
  for (int i = line; depth > 0 && i < bounds->EndLine; ++i) {
    depth += ConditionalDirective(GetLine(i));
    if (depth <= 0) return i + 1;
  }
  return line;
}

String TCSharpModuleEditor::ResolveMemberName(const String& name, const TCodeItem& container,
                                              const String& defaultName) {
  // An empty name is replaced by the editor's selection or the word there. That text may be
  // anything, which is why the validity test comes after it.
  String result = name;
  if (result.empty() && EditorInterface() != nullptr) EditorInterface()->GetSelectedTextOrWord(result);
  result = Trim(result);
  const std::shared_ptr<TIdentifierValidator> validator = container.GetIdentifierValidator();
  // The container's own name is turned down as well, because a C# class can't have an ordinary
  // member named like itself.
  if (result.empty() || SameText(result, container.Name()) ||
      (validator != nullptr && !validator->IsValidIdentifier(result)))
    result = defaultName;
  // The default name goes through MakeUniqueName too, so repeated use of the same default doesn't
  // produce duplicates.
  return container.MakeUniqueName(result);
}

// Finds where a new type belongs: the nearest namespace around the item, else the first namespace
// in the module, else the module itself. The result is null if no enclosing namespace is found and
// there is no module.
TCodeItem* TCSharpModuleEditor::TypeContainer(TCodeItem* item) {
  TModuleItem* module = GetModuleItem();
  for (TCodeItem* walk = item; walk != nullptr; walk = walk->GetOwnerItem()) {
    if (walk->Kind() == ckNameSpace) return walk;
    if (walk->Kind() == ckModule) break;
  }
  if (module == nullptr) return nullptr;
  // This reorders the module's children in place, so indexes into them taken earlier may no longer
  // fit. Children with a negative line come first in this order, hence the LineNr test in the
  // loop.
  module->SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  for (int i = 0; i < module->GetChildCount(); ++i) {
    TCodeItem* child = module->GetChild(i);
    if (child->Kind() == ckNameSpace && child->LineNr() >= 0) return child;
  }
  return module;
}

// Puts the brace behind the last buffered line in compact style, or on a line of its own. The
// declaration must already be in the buffer, as an empty buffer stays empty. Options that are not
// the C# ones are treated as compact.
void TCSharpModuleEditor::AppendOpenBrace(int level) {
  TStringList& buffer = Buffer();
  if (buffer.Count() == 0) return;
  const TCSharpEditorOptions* options = CSOptions(Options());
  if (options == nullptr || options->CompactBlocks()) {
    buffer.Put(buffer.Count() - 1, buffer.Get(buffer.Count() - 1) + u" {");
  } else {
    buffer.Add(StringOfChar(u' ', level * Options().BlockIndention()) + u"{");
  }
}

// The level counts block steps, not columns: level 2 with a block indention of 4 gives 8 spaces.
void TCSharpModuleEditor::AppendCloseBrace(int level) {
  Buffer().Add(StringOfChar(u' ', level * Options().BlockIndention()) + u"}");
}

TCodeItem* TCSharpModuleEditor::ReferenceMember() {
  int line = 0;
  int index = 0;
  if (EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, index)) return nullptr;
  TCodeItem* item = FindChildAtLine(GetModuleItem(), line);
  // Climbs from the item at the cursor until its parent is a class-like item. Inside a nested
  // class this ends at the nested class's member, not at the nested class. An item outside any
  // class climbs until it has no parent, and the result is null.
  while (item != nullptr && item->Parent() != nullptr && !IsClassLikeKind(item->Parent()->Kind()))
    item = item->Parent();
  return item != nullptr && item->Parent() != nullptr ? item : nullptr;
}

// Collects the neighbours that share a line with the item, since an edit of whole lines would
// touch them too. These can be the next sibling, the previous one and the parent, whose header or
// brace may be on the same line. A module is not reported as parent.
void TCSharpModuleEditor::CollectOverlappingItems(TCodeItem& item, TEntityList& list) const {
  if (TCodeItem* next = item.GetNextSibling(); next != nullptr && next->GetStartLine() == item.GetLastLine())
    list.push_back(next);
  if (TCodeItem* previous = item.GetPreviousSibling();
      previous != nullptr && previous->GetLastLine() == item.GetStartLine())
    list.push_back(previous);
  TCodeItem* parent = item.Parent();
  if (parent == nullptr || parent->Kind() == ckModule) return;
  const TBlockBounds* bounds = parent->BlockBounds();
  if (parent->GetHeaderLastLine() == item.GetStartLine() || parent->GetLastLine() == item.GetLastLine() ||
      (bounds != nullptr && (bounds->StartLine == item.GetStartLine() || bounds->EndLine == item.GetLastLine())))
    list.push_back(parent);
}

TVisibility TCSharpModuleEditor::AdjustVisibility(const TCodeItem& container, TVisibility visibility) const {
  const auto* classItem = dynamic_cast<const TClassItem*>(&container);
  if (classItem == nullptr) return visibility;
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  return classifier != nullptr ? classifier->AdjustVisibility(visibility) : visibility;
}

std::unique_ptr<IPrologEditor> TCSharpModuleEditor::CreatePrologEditor(const TCodeItem& item) {
  // Without text or a position the prolog editor gets an empty list, so it has no lines to read a
  // prolog from.
  if (Lines() == nullptr || item.LineNr() < 0) return std::make_unique<TBasePrologEditor>(item, TStringList());
  return std::make_unique<TBasePrologEditor>(item, *Lines());
}

// ---- small operations ---------------------------------------------------------------------

bool TCSharpModuleEditor::GetMethodBodyRect(TTextRange& range) {
  // Pending editor changes are flushed first, because the lookup below compares the cursor with
  // positions in the model. If flushing fails, no range is given.
  if (Synchronizer() != nullptr && !Synchronizer()->Flush()) return false;
  int line = 0;
  int index = 0;
  if (EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, index)) Abort();
  // The cursor index counts from 0 and columns in the model from 1, hence the + 1.
  auto* method = dynamic_cast<TMethodItem*>(FindItemAt(GetModuleItem(), line, index + 1));
  if (method == nullptr || !method->NeedsImplementation() || !method->HasBlockBounds()) return false;
  const TBlockBounds* bounds = method->BlockBounds();
  if (bounds->StartLine + 1 >= bounds->EndLine) return false;
  range = TTextRange{bounds->StartLine + 1, 0, bounds->EndLine, 0};
  return true;
}

void TCSharpModuleEditor::GetRefTypeAsCode(const String& typeName, TCodeItems kinds, TStrings& lines) {
  TTypeLocation location;
  if (!FindType(typeName, kinds, location)) Abort();
  GetRefTypeAsCodeFrom(location.ModuleName, typeName, kinds, lines);
}

// Parses the module's text into a temporary model, copies the lines of the first type with a
// matching name and puts a clipboard header in front. A missing cache or type aborts, whereas a
// type without position or with bad format leaves the output untouched. Explorer and source list
// have to be filled from the same text, because the model's line numbers are used as indexes into
// the list.
void TCSharpModuleEditor::GetRefTypeAsCodeFrom(const String& fileName, const String& typeName, TCodeItems kinds,
                                               TStrings& lines) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) Abort();
  const String text = cache->GetModuleText(fileName);
  TStringList source;
  source.SetText(text);
  TCSharpModuleExplorer explorer;
  explorer.ExploreText(nullptr, text);
  TCodeItem::TCodeItemList types;
  explorer.Model().GetItems(types, kinds, true);
  TCodeItem* type = nullptr;
  for (TCodeItem* candidate : types) {
    if (candidate->SameName(typeName)) {
      type = candidate;
      break;
    }
  }
  // A type whose last line is the text's last line is within the text too.
  if (type == nullptr || type->GetLastLine() >= source.Count()) Abort();
  if (type->LineNr() < 0 || type->GetBadFormat()) return;
  TStringList copied;
  for (int i = std::max(0, type->GetStartLine()); i <= type->GetLastLine(); ++i) copied.Add(source.Get(i));
  RemoveCommonIndent(copied, Options().BlockIndention());
  lines.Add(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanCSharp));
  for (int i = 0; i < copied.Count(); ++i) lines.Add(copied.Get(i));
}

// Renames the parameters inside the method first, then rewrites the declaration from the wizard's
// text. Both steps are needed, since RenameInItem leaves out the declaration of an item that has a
// block. Pairs with an empty side or without a change are skipped.
void TCSharpModuleEditor::ApplyParameterChanges(TParamWizardData* data, TCodeItem* item) {
  auto* proc = dynamic_cast<TProcItem*>(item);
  if (data == nullptr || proc == nullptr) return;
  TEditTransaction transaction(*this);
  for (int i = 0; i < data->Renames.Count(); ++i) {
    const String oldName = data->Renames.Names(i);
    const String newName = data->Renames.ValueFromIndex(i);
    if (!oldName.empty() && !newName.empty() && oldName != newName) RenameInItem(*proc, oldName, newName);
  }
  proc->SetParameters(data->ParamsText);
  UpdateDeclaration(*proc);
}

// Abort leaves by exception, so control doesn't return to the caller. AddMemberToClass depends on
// this: it dereferences the class pointer right after the null check that ends here.
void TCSharpModuleEditor::RaiseNotImplemented(const String& name) {
  if (CSharpEditorHooks().ShowNotImplemented) CSharpEditorHooks().ShowNotImplemented(name);
  Abort();
}

int TCSharpModuleEditor::AddClassifier(TModuleItem*, TClassKind, const TStrings&, const String&) {
  RaiseNotImplemented({});
  return -1;
}

void TCSharpModuleEditor::AddParameter() {
  RunParamWizard(*this, TParamWizardData::kModeDetect, TSourceLanguageKind::lanCSharp, TCodeItems{ckMethod}, nullptr);
}

// The caller's pointer is null afterwards, so the outcome has to be read from the edited code and
// not from the data. RenameParameter passes a pointer merely to satisfy the signature.
void TCSharpModuleEditor::EditParameters(TParamWizardData*& data) {
  // The wizard's data lives for the wizard's run only: nothing to hand out.
  data = nullptr;
  RunParamWizard(*this, TParamWizardData::kModePropose, TSourceLanguageKind::lanCSharp, TCodeItems{ckMethod}, nullptr);
}

void TCSharpModuleEditor::RenameParameter() {
  TParamWizardData* data = nullptr;
  EditParameters(data);
}

// ---- the null editor --------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseNullNotImplemented() {
  throw EQoToolsException(Format(kNotImplemented, {String(kThisFunction)}));
}

TNullCSharpModuleEditor& NullCSharpModuleEditor() {
  static TNullCSharpModuleEditor instance;
  return instance;
}

}  // namespace

// The null editor refuses these operations with an exception instead of silently doing nothing, so
// a call on the wrong kind of editor is noticed.
void TNullCSharpModuleEditor::ChangeModifiers(const TEntityList&) { RaiseNullNotImplemented(); }
void TNullCSharpModuleEditor::RearrangeMembers(TCodeItem*, const TMemberCompare&) { RaiseNullNotImplemented(); }

// Lets callers use the result without a null check. A null pointer fails the dynamic_cast just
// like an editor of another type, and both get the one shared null editor.
ICSharpModuleEditor& CSharpModuleEditorOf(TModuleEditor* editor) {
  if (auto* cs = dynamic_cast<TCSharpModuleEditor*>(editor)) return *cs;
  return NullCSharpModuleEditor();
}

// ---- adding members ------------------------------------------------------------------------

void TCSharpModuleEditor::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) {
  // The empty name leaves the choice of a name to the code that adds the member.
  AddMemberToClass(classItem, kind, String());
}

void TCSharpModuleEditor::AddMemberToClass(TCodeItem* item, TCodeItemKind kind, const String& name) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  if (classItem == nullptr) RaiseNotImplemented({});
  switch (kind) {
    case ckField: qor::AddField(*this, *classItem, name); break;
    case ckMethod: qor::AddMethod(*this, *classItem, name, nullptr); break;
    case ckProperty: qor::AddProperty(*this, *classItem, name); break;
    case ckEvent: qor::AddEvent(*this, *classItem, name, nullptr); break;
    default: RaiseNotImplemented({});
  }
}

// The qor:: prefix is required here and in the forwarders below. Within the class the plain name
// would find the member function itself and not the free function that does the work.
void TCSharpModuleEditor::ApplyCreationalCode(TCreationalWizardData* data) { qor::ApplyCreationalCode(*this, data); }

void TCSharpModuleEditor::AddMethodImplementations(const TEntityList& list, const String& bodyCode) {
  qor::AddMethodImplementations(*this, list, bodyCode);
}

void TCSharpModuleEditor::ImplementIndexer(TCodeItem* classItem) { qor::ImplementIndexer(*this, classItem); }

void TCSharpModuleEditor::AddFactoryMethod(TCodeItem* classItem) { qor::AddFactoryMethod(*this, classItem); }

}  // namespace qor

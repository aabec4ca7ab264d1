/*
 * Binds the general module editor to C#: it supplies the options with their defaults, the
 * replaceable hooks, and the rules for where and how far indented new code goes. Most commands are
 * thin members that hand the editor itself to a free function which does the work. The "qor::" in
 * those calls is needed wherever the member has the same name, because an unqualified call would
 * find the member first. The editor's members use shared state, the hooks and the rename options,
 * which are reached through accessor functions. A caller that may hold another kind of editor goes
 * through CSharpModuleEditorOf.
 */
#include "editing/csharp/editor/CSharpModuleEditor.h"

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
#include "editing/core/CaretTargets.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/conversions/CSharpMemberConversions.h"
#include "editing/csharp/conversions/CSharpMethodObject.h"
#include "editing/csharp/conversions/CSharpPropertyBreakUp.h"
#include "editing/csharp/editor/CSharpParameters.h"
#include "editing/csharp/entities/CSharpEntityEditing.h"
#include "editing/csharp/entities/CSharpModifiers.h"
#include "editing/csharp/entities/CSharpRenaming.h"
#include "editing/csharp/entities/CSharpTypeAdding.h"
#include "editing/csharp/members/CSharpCreationalCode.h"
#include "editing/csharp/members/CSharpFactoryMethod.h"
#include "editing/csharp/members/CSharpIndexers.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/csharp/members/CSharpMethodBodies.h"
#include "editing/csharp/transfer/CSharpEntityCopy.h"
#include "editing/csharp/transfer/CSharpEntityDeletion.h"
#include "editing/csharp/transfer/CSharpMemberSorting.h"
#include "editing/csharp/transfer/CSharpPaste.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/records/EntityClipboard.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/tools/ReferencedTypes.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- options --------------------------------------------------------------------------

namespace {

// The names are tied to the enum values by position alone, so the order here must follow the order
// of the enum.
inline constexpr StringView kCSIntelliReplaceScopeNames[] = {u"irsDisabled", u"irsClassifier", u"irsNameSpace",
                                                             u"irsModule"};
inline constexpr TTypeInfo TypeInfoTCSIntelliReplaceScope =
    EnumTypeInfo(u"TCSIntelliReplaceScope", kCSIntelliReplaceScopeNames);

// A plain pointer, which needs no construction or destruction of its own:
// the library's shutdown frees the options through it at any time, also at
// the process's exit after the other statics are gone, and nothing is left
// behind when the library is unloaded.
TCSharpIntelliReplaceOptions* g_intelliReplaceOptions = nullptr;

}  // namespace

// The names of types and enum values are replaced in the whole module, those of fields and events
// only within their class. Methods and properties are not set here and keep what the base class
// gives them.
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
  // Built on the first call and shared by all later ones. The names are those of the published
  // properties, so renaming one changes what the options are known by outside the code.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCSharpIntelliReplaceOptions", u"CSharpModuleEditor",
                           &TIntelliReplaceOptions::StaticClassInfo())
          .Enum(u"RenameClassifier", TypeInfoTCSIntelliReplaceScope, &T::RenameClassifier, &T::SetRenameClassifier)
          .Default()
          .Enum(u"RenameDelegate", TypeInfoTCSIntelliReplaceScope, &T::RenameDelegate, &T::SetRenameDelegate)
          .Default()
          .Enum(u"RenameEnum", TypeInfoTCSIntelliReplaceScope, &T::RenameEnum, &T::SetRenameEnum)
          .Default()
          .Enum(u"RenameEnumValue", TypeInfoTCSIntelliReplaceScope, &T::RenameEnumValue, &T::SetRenameEnumValue)
          .Default()
          .Enum(u"RenameEvent", TypeInfoTCSIntelliReplaceScope, &T::RenameEvent, &T::SetRenameEvent)
          .Default()
          .Enum(u"RenameField", TypeInfoTCSIntelliReplaceScope, &T::RenameField, &T::SetRenameField)
          .Default()
          .Enum(u"RenameMethod", TypeInfoTCSIntelliReplaceScope, &T::RenameMethod, &T::SetRenameMethod)
          .Default()
          .Enum(u"RenameProperty", TypeInfoTCSIntelliReplaceScope, &T::RenameProperty, &T::SetRenameProperty)
          .Default()
          .Boolean(u"RenameStateField", &T::RenameStateField, &T::SetRenameStateField)
          .Default()
          .Boolean(u"WarnTypeParamRename", &T::WarnTypeParamRename, &T::SetWarnTypeParamRename)
          .Default()
          .Build();
  return info;
}

TCSharpIntelliReplaceOptions& CSharpIntelliReplaceOptions() {
  // Made on first use. A call after FreeCSharpIntelliReplaceOptions makes a new object with the
  // default scopes, so a reference must not be kept across that call.
  if (g_intelliReplaceOptions == nullptr) g_intelliReplaceOptions = new TCSharpIntelliReplaceOptions();
  return *g_intelliReplaceOptions;
}

// The pointer is cleared before the object goes, so a second call deletes null and does nothing.
void FreeCSharpIntelliReplaceOptions() { delete std::exchange(g_intelliReplaceOptions, nullptr); }

// These values are set after the base constructor has run and so replace the base defaults for C#.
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
  // Some of the properties belong to the base class but are listed again for this one, with the
  // base accessors; the three about block and property layout exist for C# only.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCSharpEditorOptions", u"CSharpModuleEditor", &B::StaticClassInfo())
          .Boolean(u"AutoCompleteUsedUnits", &B::AutoCompleteUsedUnits, &B::SetAutoCompleteUsedUnits)
          .Default()
          .Boolean(u"CompactBlocks", &T::CompactBlocks, &T::SetCompactBlocks)
          .Default()
          .Boolean(u"CompactProperties", &T::CompactProperties, &T::SetCompactProperties)
          .Default()
          .Boolean(u"EmptyLineBeforeSetter", &T::EmptyLineBeforeSetter, &T::SetEmptyLineBeforeSetter)
          .Default()
          .Boolean(u"ExplicitlyImplementInterfaces", &B::ExplicitlyImplementInterfaces,
                   &B::SetExplicitlyImplementInterfaces)
          .Default()
          .Boolean(u"SelectLanguageToken", &B::SelectLanguageToken, &B::SetSelectLanguageToken)
          .Default()
          .Boolean(u"UseTabs", &B::UseTabs, &B::SetUseTabs)
          .Default()
          .Build();
  return info;
}

void RegisterCSharpEditorOptions() {
  // A factory is registered and not an object, so options are created only when they are asked
  // for.
  RegisterEditorOptionsClass([] { return std::make_unique<TCSharpEditorOptions>(); });
}

void UnregisterCSharpEditorOptions() {
  UnregisterEditorOptionsClass(TSourceLanguageKind::lanCSharp);
  // The rename options have no registration of their own, so they are freed together with the
  // editor options.
  FreeCSharpIntelliReplaceOptions();
}

// ---- hooks, creational data, links ---------------------------------------------------

TCSharpEditorHooks& CSharpEditorHooks() {
  static TCSharpEditorHooks hooks;
  return hooks;
}

// Takes over the hooks in force and installs the given ones until the scope ends. Each scope puts
// back what it found, so nested scopes must end in the reverse order of their start; otherwise an
// outer set would come back too late or be lost.
TCSharpEditorHooksScope::TCSharpEditorHooksScope(TCSharpEditorHooks hooks) : previous_(std::move(CSharpEditorHooks())) {
  CSharpEditorHooks() = std::move(hooks);
}

TCSharpEditorHooksScope::~TCSharpEditorHooksScope() { CSharpEditorHooks() = std::move(previous_); }

namespace {

// Adds a piece of code line by line, so that the caller can indent each line. A blank piece adds
// nothing, not even an empty line.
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

void TCSharpCreationalData::DestructionCodeText(TStrings& lines) const {
  // Destruction runs against the order of construction: pieces A and B are built as A, B and
  // released as B, A, so a later object that uses an earlier one goes first. The lines within one
  // piece keep their order.
  for (auto it = DestructionCode.rbegin(); it != DestructionCode.rend(); ++it) AppendCodeLines(*it, lines);
}

const TPropLinksClass TCSharpPropertyEditLinks::kClass{u"TCSharpPropertyEditLinks",
                                                       &ConstructPropLinks<TCSharpPropertyEditLinks>,
                                                       &IsPropLinksInstance<TCSharpPropertyEditLinks>};

TCSharpPropertyEditLinks& CSharpEditLinks(TPropertyItem& property) {
  // The cast is unchecked. It relies on GetLinks returning links of the class described by kClass,
  // whose two functions create and recognize just that type.
  return static_cast<TCSharpPropertyEditLinks&>(*property.GetLinks(TCSharpPropertyEditLinks::kClass));
}

// ---- the concrete editor: conventions --------------------------------------------------

void TCSharpModuleEditor::CheckRegularFormat(const TCodeItem& item) {
  if (item.GetBadFormat()) throw EQoToolsException(Format(kBadOrIrregularEntity, {item.Name()}));
}

namespace {

// ckNone, ckError, ckCustom, ckModule, ckModuleSection, ckQoTag, ckVar,
// ckCodeSection, ckVisibility and ckVariantSection.
bool IndentSampleKind(TCodeItemKind kind) { return !kBaseUnmovableKinds.Contains(kind); }

// Null when the options belong to another language; callers must then choose a layout themselves.
const TCSharpEditorOptions* CSOptions(const TModuleEditorOptions& options) {
  return dynamic_cast<const TCSharpEditorOptions*>(&options);
}

}  // namespace

// Existing code wins over the options: the indent of the first suitable member is taken, and only
// a container without one gets its own indent plus one step. With a container at 4 and a step of 4
// the result is 8, but if its first member stands at 6 it is 6.
int TCSharpModuleEditor::MemberIndent(const TCodeItem* container) const {
  if (container == nullptr || container->Kind() == ckModule) return 0;
  for (int i = 0; i < container->GetChildCount(); ++i) {
    const TCodeItem* child = container->GetChild(i);
    // Items without a place in the text have a negative line and no indent to read.
    if (child->LineNr() > 0 && IndentSampleKind(child->Kind())) return GetItemIndent(*this, *child);
  }
  return GetItemIndent(*this, *container) + Options().BlockIndention();
}

// Returns the line before which a new member is inserted. The mode is 0 for sorted, 1 for the end
// of the container, 2 for after and 3 for before the reference member. The option only gives the
// starting value; an item that carries method information brings its own mode.
int TCSharpModuleEditor::MemberInsertLine(TCodeItem& container, const TCodeItem& item) {
  int mode = Options().InsertMembersSorted() ? 0 : 1;
  const TCodeItem* reference = nullptr;
  if (const auto* info = dynamic_cast<const TCSharpMethodInfoItem*>(&item)) {
    mode = info->InsertMode;
    reference = info->Reference;
  } else if (const auto* method = dynamic_cast<const TMethodInfoItem*>(&item)) {
    mode = method->AppendMembers ? 1 : 0;
  }
  // A reference member from another container would give a line outside this one. In that case, or
  // without a reference, modes 2 and 3 fall through to the end of the container.
  if ((mode == 2 || mode == 3) && reference != nullptr && reference->GetOwnerItem() == &container) {
    return mode == 3 ? reference->GetStartLine() : reference->GetLastLine() + 1;
  }
  const TBlockBounds* bounds = container.BlockBounds();
  if (mode != 0) {
    // This is the line of the closing brace, so the inserted text pushes the brace down. A
    // container without a block, such as the module, gets the end of the text.
    if (bounds != nullptr) return bounds->EndLine;
    return Lines() != nullptr ? Lines()->Count() : 0;
  }
  const TCSCompare compare = CSCompareFunc(CSharpEditorHooks().SortMode);
  for (int i = container.GetChildCount() - 1; i >= 0; --i) {
    const TCodeItem* child = container.GetChild(i);
    // Members that are not in the text have no line to insert after, and the new item may already
    // be among the children.
    if (child->LineNr() < 0 || child == &item) continue;
    if (compare(child, &item) <= 0) return OutsideConditionalBlock(container, child->GetLastLine() + 1);
  }
  // Everything sorts after the new member, so it goes first: right below the opening brace, or at
  // the top of the text.
  return bounds != nullptr ? bounds->StartLine + 1 : 0;
}

namespace {

// The directive that opens (1) or closes (-1) a conditional block, else 0.
int ConditionalDirective(const String& line) {
  const String text = TrimLeft(line);
  if (text.starts_with(u"#if")) return 1;
  if (text.starts_with(u"#endif")) return -1;
  // "#else" and "#elif" count as nothing, because they stay within the block that is already open.
  return 0;
}

}  // namespace

int TCSharpModuleEditor::OutsideConditionalBlock(const TCodeItem& container, int line) const {
  // A member that sorts after one inside "#if ... #endif" goes after the
  // "#endif": inside the block it would exist in one branch only.
  const TBlockBounds* bounds = container.BlockBounds();
  if (bounds == nullptr || Lines() == nullptr) return line;
  int depth = 0;
  // Counts the conditional blocks still open just above the insert line.
  for (int i = bounds->StartLine + 1; i < line; ++i) depth += ConditionalDirective(GetLine(i));
  for (int i = line; depth > 0 && i < bounds->EndLine; ++i) {
    depth += ConditionalDirective(GetLine(i));
    if (depth <= 0) return i + 1;
  }
  return line;
}

// An empty name is first filled from the selection or the word at the caret, which can be
// anything. A text that is no valid identifier gives way to the default name, and so does the
// container's own name, since a C# member cannot be called like its enclosing type. The result is
// made unique in the container in every case, the default name too.
String TCSharpModuleEditor::ResolveMemberName(const String& name, const TCodeItem& container,
                                              const String& defaultName) {
  String result = name;
  if (result.empty() && EditorInterface() != nullptr) EditorInterface()->GetSelectedTextOrWord(result);
  result = Trim(result);
  const std::shared_ptr<TIdentifierValidator> validator = container.GetIdentifierValidator();
  if (result.empty() || SameText(result, container.Name()) ||
      (validator != nullptr && !validator->IsValidIdentifier(result)))
    result = defaultName;
  return container.MakeUniqueName(result);
}

// Finds where a new type belongs: the nearest namespace around the item, which can be the item
// itself, else the first namespace of the module, else the module. Item may be null; the result is
// null only without a module.
TCodeItem* TCSharpModuleEditor::TypeContainer(TCodeItem* item) {
  TModuleItem* module = GetModuleItem();
  for (TCodeItem* walk = item; walk != nullptr; walk = walk->GetOwnerItem()) {
    if (walk->Kind() == ckNameSpace) return walk;
    if (walk->Kind() == ckModule) break;
  }
  if (module == nullptr) return nullptr;
  // "First" means first in the text, so the children are put in line order. The sort changes the
  // module's own child list, not a copy.
  module->SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  for (int i = 0; i < module->GetChildCount(); ++i) {
    TCodeItem* child = module->GetChild(i);
    // A negative line marks a namespace that is not in the text.
    if (child->Kind() == ckNameSpace && child->LineNr() >= 0) return child;
  }
  return module;
}

// The brace follows the header line already in the buffer, so with an empty buffer there is
// nothing to open. In the compact layout, also used when the options are not C# ones, it ends that
// header line; otherwise it gets a line of its own, at level 1 with a step of 4 behind four
// spaces.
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

void TCSharpModuleEditor::AppendCloseBrace(int level) {
  // The same level must be given as for the opening brace, or the two will not line up.
  Buffer().Add(StringOfChar(u' ', level * Options().BlockIndention()) + u"}");
}

// Climbs from the item on the cursor line to the one that sits directly in a class-like type.
// Outside such a type the climb reaches the root, which has no parent, and the result is null.
TCodeItem* TCSharpModuleEditor::ReferenceMember() {
  int line = 0;
  int index = 0;
  if (EditorInterface() == nullptr || !EditorInterface()->GetCursorPos(line, index)) return nullptr;
  TCodeItem* item = FindChildAtLine(GetModuleItem(), line);
  while (item != nullptr && item->Parent() != nullptr && !IsClassLikeKind(item->Parent()->Kind()))
    item = item->Parent();
  return item != nullptr && item->Parent() != nullptr ? item : nullptr;
}

// Collects the neighbours that share a line with the item, since an edit that works on whole lines
// would hit them too. In "int a; int b;" on one line, b is reported for a. The parent is added at
// most once, when the item stands on its header, brace or last line; the module never is.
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

// Only a class item with a known classifier can restrict the visibility; for other containers the
// value passes through unchanged.
TVisibility TCSharpModuleEditor::AdjustVisibility(const TCodeItem& container, TVisibility visibility) const {
  const auto* classItem = dynamic_cast<const TClassItem*>(&container);
  if (classItem == nullptr) return visibility;
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  return classifier != nullptr ? classifier->AdjustVisibility(visibility) : visibility;
}

std::unique_ptr<IPrologEditor> TCSharpModuleEditor::CreatePrologEditor(const TCodeItem& item) {
  // An item that is not in the text yet has no lines above it to read, so its prolog editor starts
  // from an empty text.
  if (Lines() == nullptr || item.LineNr() < 0) return std::make_unique<TBasePrologEditor>(item, TStringList());
  return std::make_unique<TBasePrologEditor>(item, *Lines());
}

// ---- small operations ---------------------------------------------------------------------

bool TCSharpModuleEditor::GetMethodBodyRect(TTextRange& range) {
  if (Synchronizer() != nullptr && !Synchronizer()->Flush()) return false;
  const auto [line, index] = CaretPlace();
  // CaretPlace counts the column from 0 and the lookup from 1.
  auto* method = dynamic_cast<TMethodItem*>(FindItemAt(GetModuleItem(), line, index + 1));
  if (method == nullptr || !method->NeedsImplementation() || !method->HasBlockBounds()) return false;
  const TBlockBounds* bounds = method->BlockBounds();
  if (bounds->StartLine + 1 >= bounds->EndLine) return false;
  range = TTextRange{bounds->StartLine + 1, 0, bounds->EndLine, 0};
  return true;
}

void TCSharpModuleEditor::GetRefTypeAsCode(const String& typeName, TCodeItems kinds, TStrings& lines) {
  TTypeLocation location;
  // The search supplies the module that holds the type; the text is then taken from there and not
  // from the editor's own buffer.
  if (!FindType(typeName, kinds, location)) throw EQoToolsException(Format(kTypeNotFound, {typeName}));
  GetRefTypeAsCodeFrom(location.ModuleName, typeName, kinds, lines);
}

void TCSharpModuleEditor::GetRefTypeAsCodeFrom(const String& fileName, const String& typeName, TCodeItems kinds,
                                               TStrings& lines) {
  TCSharpModuleExplorer explorer;
  // Takes the first type with the name, nested ones included. The model and the text are separate
  // inputs, so the last line is checked before the write step reads the lines by index.
  const auto find = [&](TModuleItem& model, const TStrings& source) -> TCodeItem* {
    TCodeItem::TCodeItemList types;
    model.GetItems(types, kinds, true);
    for (TCodeItem* candidate : types) {
      // A type whose last line is the text's last line is within the text too.
      if (candidate->SameName(typeName)) return candidate->GetLastLine() < source.Count() ? candidate : nullptr;
    }
    return nullptr;
  };
  const auto write = [this](TCodeItem& type, const TStrings& source, TStrings& text) {
    // A type without a line, or one whose format is bad, has no reliable line range, so nothing is
    // written for it.
    if (type.LineNr() < 0 || type.GetBadFormat()) return;
    TStringList copied;
    for (int i = std::max(0, type.GetStartLine()); i <= type.GetLastLine(); ++i) copied.Add(source.Get(i));
    // The lines come from any nesting depth; taking off the shared indent lets the receiver indent
    // them for the new place.
    RemoveCommonIndent(copied, Options().BlockIndention());
    text.Add(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanCSharp));
    for (int i = 0; i < copied.Count(); ++i) text.Add(copied.Get(i));
  };
  qor::GetRefTypeAsCodeFrom(explorer, fileName, typeName, {find, write}, lines);
}

void TCSharpModuleEditor::ApplyParameterChanges(TParamWizardData* data, TCodeItem* item) {
  ApplyCSharpParameterChanges(*this, data, item);
}

// ---- deleting, copying, pasting, sorting ------------------------------------------------

void TCSharpModuleEditor::CheckTransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) {
  CheckTransferCSharpEntities(*this, copyKind, container, list);
}

void TCSharpModuleEditor::CheckDeleteEntities(TEntityList& list) { CheckDeleteCSharpEntities(*this, list); }

void TCSharpModuleEditor::DeleteCopiedEntities(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) {
  DeleteCopiedCSharpEntities(*this, copyKind, container, list);
}

void TCSharpModuleEditor::WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                            const TEntityList& list) {
  WriteCSharpEntitiesText(*this, copyKind, container, stream, list);
}

void TCSharpModuleEditor::PasteText(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings,
                                    TStrings& lines) {
  PasteCSharpText(*this, target, scope, settings, lines);
}

void TCSharpModuleEditor::PasteMembers(TCodeItem* item, TStrings& lines, int) {
  // The item is both the target and the scope here, and there are no prototype settings.
  PasteCSharpText(*this, item, item, nullptr, lines);
}

void TCSharpModuleEditor::CommentEntities(const TEntityList& list) { CommentCSharpEntities(*this, list); }

void TCSharpModuleEditor::DeleteItem(TCodeItem* item) { DeleteCSharpItem(*this, item); }

void TCSharpModuleEditor::SortSelectedMembers() { SortSelectedCSharpMembers(*this); }

// ---- conversions -------------------------------------------------------------------------

void TCSharpModuleEditor::GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds) {
  TCustomCSModuleEditor::GetConvertTargets(fromKinds, toKinds);
  // The base result is replaced, not extended. One set serves as source and as target.
  fromKinds = CSharpConvertKinds();
  toKinds = CSharpConvertKinds();
}
void TCSharpModuleEditor::ConvertEntity(TCodeItem* classItem, TCodeItem* item, TCodeItemKind kind) {
  ConvertCSharpEntity(*this, classItem, item, kind);
}
void TCSharpModuleEditor::ConvertMembers(TCodeItem* classItem, const TEntityList& list, TCodeItemKind kind) {
  ConvertCSharpMembers(*this, classItem, list, kind);
}
void TCSharpModuleEditor::ConvertMethodToClass(TCodeItem* proc) { ReplaceCSharpMethodWithObject(*this, proc); }
void TCSharpModuleEditor::BreakUpProperty(TCodeItem* property) { BreakUpCSharpProperty(*this, property); }

void TCSharpModuleEditor::RearrangeMembers(TCodeItem* item, const TMemberCompare& compare) {
  // An empty function object cannot be called, so it stands for the default order.
  if (!compare) {
    RearrangeCSharpMembers(*this, item, &RearrangeByDefaultOrder);
    return;
  }
  // Compare is captured by reference, so the callback may be used only until this call returns.
  RearrangeCSharpMembers(*this, item, [&compare](TCodeItem&, std::vector<TCodeItem*>& list) {
    SafeSort(list, [&compare](TCodeItem* a, TCodeItem* b) { return compare(a, b); });
    return true;
  });
}

// Does not return: Abort raises the silent exception after the optional message. Callers depend on
// that, as AddMemberToClass dereferences its class item right after the check.
void TCSharpModuleEditor::RaiseNotImplemented(const String& name) {
  if (CSharpEditorHooks().ShowNotImplemented) CSharpEditorHooks().ShowNotImplemented(name);
  Abort();
}

int TCSharpModuleEditor::AddClassifier(TModuleItem* container, TClassKind kind, const TStrings& lines,
                                       const String& name) {
  return qor::AddClassifier(*this, container, kind, &lines, name);
}

void TCSharpModuleEditor::AddClass(int kind) { qor::AddClass(*this, kind); }

void TCSharpModuleEditor::AddDelegate() { qor::AddDelegate(*this, nullptr); }

void TCSharpModuleEditor::AddDelegateDefault() {
  // The entity is looked up in the model by cursor position, so the pending text changes go in
  // first. The command continues whatever the flush returns.
  if (Synchronizer() != nullptr) (void)Synchronizer()->Flush();
  qor::AddDelegate(*this, EntityAtCursor(*this, false));
}

void TCSharpModuleEditor::AddDelegateFromProc(int, TCodeItem* proc) {
  // Checked here because the call below takes a reference.
  if (proc == nullptr) throw EQoToolsException(kOnlyMethodsToDelegates);
  qor::AddDelegateFromProc(*this, nullptr, *proc);
}

void TCSharpModuleEditor::DelegateFromMethod() { qor::DelegateFromMethod(*this); }

void TCSharpModuleEditor::AddDescendant() { qor::AddDescendant(*this); }

void TCSharpModuleEditor::ChangeClassHeader(TCodeItem* item, const String& text) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  // As with RaiseNotImplemented, the next line is valid only because this call does not return.
  if (classItem == nullptr) RaiseNotAllowedOnClassifier();
  qor::ChangeClassHeader(*this, *classItem, text);
}

void TCSharpModuleEditor::UseUnit(int) { UseNamespace(*this); }

// ---- modifiers and types ------------------------------------------------------------------

void TCSharpModuleEditor::SetFieldKind(const TEntityList& list, TFieldKind kind) {
  qor::SetFieldKind(*this, list, kind);
}

void TCSharpModuleEditor::ChangeType(const TEntityList& list, const String& typeName) {
  qor::ChangeType(*this, list, typeName);
}

void TCSharpModuleEditor::ChangeVisibility(const TEntityList& list, TVisibility visibility) {
  qor::ChangeVisibility(*this, list, visibility);
}

void TCSharpModuleEditor::ChangeMembersVisibility(TCodeItem*, const TEntityList& list, TVisibility visibility) {
  // The container is not needed, since the entities in the list are enough to find the places to
  // change.
  qor::ChangeVisibility(*this, list, visibility);
}

void TCSharpModuleEditor::ChangeModifiers(const TEntityList& list) { qor::ChangeModifiers(*this, list); }

// ---- renaming and editing entities ------------------------------------------------------

void TCSharpModuleEditor::RenameEntity(TCodeItem* item, const String& newName) {
  // A null item is ignored without an error here and in RenameItem and EditItem, so a caller may
  // pass on a failed lookup as it is.
  if (item != nullptr) qor::RenameEntity(*this, *item, newName);
}

void TCSharpModuleEditor::RenameItem(TCodeItem* item, const String& oldName, const String& newName) {
  if (item != nullptr) qor::RenameItem(*this, *item, oldName, newName);
}

void TCSharpModuleEditor::RenameInScope() { qor::RenameInScope(*this); }

bool TCSharpModuleEditor::CanRenameEntity(TCodeItem* item) {
  return item != nullptr && qor::CanRenameEntity(*this, *item);
}

void TCSharpModuleEditor::EditItem(TCodeItem* item) {
  if (item != nullptr) EditEntityItem(*this, *item);
}

void TCSharpModuleEditor::AddParameter() {
  // Differs from EditParameters only in the mode: here the wizard detects, there it proposes.
  RunParamWizard(*this, TParamWizardData::kModeDetect, TSourceLanguageKind::lanCSharp, TCodeItems{ckMethod}, nullptr);
}

void TCSharpModuleEditor::EditParameters(TParamWizardData*& data) {
  // The wizard's data lives for the wizard's run only: nothing to hand out.
  data = nullptr;
  RunParamWizard(*this, TParamWizardData::kModePropose, TSourceLanguageKind::lanCSharp, TCodeItems{ckMethod}, nullptr);
}

// There is no separate rename command: the parameter wizard does it. The pointer only satisfies
// the signature and comes back null.
void TCSharpModuleEditor::RenameParameter() {
  TParamWizardData* data = nullptr;
  EditParameters(data);
}

// ---- the null editor --------------------------------------------------------------------

namespace {

// Unlike RaiseNotImplemented of the real editor, this is an error with a message and not a silent
// abort.
[[noreturn]] void RaiseNullNotImplemented() {
  throw EQoToolsException(Format(kNotImplemented, {String(kThisFunction)}));
}

// One shared object for all callers, made on first use.
TNullCSharpModuleEditor& NullCSharpModuleEditor() {
  static TNullCSharpModuleEditor instance;
  return instance;
}

}  // namespace

void TNullCSharpModuleEditor::ChangeModifiers(const TEntityList&) { RaiseNullNotImplemented(); }
void TNullCSharpModuleEditor::RearrangeMembers(TCodeItem*, const TMemberCompare&) { RaiseNullNotImplemented(); }

// The result can be used without a null check: a null pointer or an editor of another language
// gives the null editor, whose operations raise an error when called.
ICSharpModuleEditor& CSharpModuleEditorOf(TModuleEditor* editor) {
  if (auto* cs = dynamic_cast<TCSharpModuleEditor*>(editor)) return *cs;
  return NullCSharpModuleEditor();
}

// ---- adding members ------------------------------------------------------------------------

void TCSharpModuleEditor::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) {
  // The empty name means that the caller proposes none.
  AddMemberToClass(classItem, kind, String());
}

void TCSharpModuleEditor::AddMemberToClass(TCodeItem* item, TCodeItemKind kind, const String& name) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  // Members can be added to class items only. A null item fails the cast as well and ends here.
  if (classItem == nullptr) RaiseNotImplemented({});
  switch (kind) {
    case ckField: qor::AddField(*this, *classItem, name); break;
    case ckMethod: qor::AddMethod(*this, *classItem, name, nullptr); break;
    case ckProperty: qor::AddProperty(*this, *classItem, name); break;
    case ckEvent: qor::AddEvent(*this, *classItem, name, nullptr); break;
    // The four kinds above are the ones that can be added this way; any other kind ends in the
    // same abort.
    default: RaiseNotImplemented({});
  }
}

void TCSharpModuleEditor::ApplyCreationalCode(TCreationalWizardData* data) { qor::ApplyCreationalCode(*this, data); }

void TCSharpModuleEditor::AddMethodImplementations(const TEntityList& list, const String& bodyCode) {
  qor::AddMethodImplementations(*this, list, bodyCode);
}

void TCSharpModuleEditor::ImplementIndexer(TCodeItem* classItem) { qor::ImplementIndexer(*this, classItem); }

void TCSharpModuleEditor::AddFactoryMethod(TCodeItem* classItem) { qor::AddFactoryMethod(*this, classItem); }

}  // namespace qor

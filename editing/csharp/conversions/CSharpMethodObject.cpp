#include "editing/csharp/conversions/CSharpMethodObject.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/conversions/CSharpMemberConversions.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpTypeAdding.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsGenericName(const TCodeItem& item) {
  return !item.GenericNameText().empty() || String(item.Name()).find(u'<') != String::npos;
}

bool IsAccessWord(const String& word) {
  return word == u"public" || word == u"private" || word == u"protected" || word == u"internal";
}

bool IsWordChar(Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The declaration line with its access modifiers replaced by "internal".
String InternalDeclarationLine(const String& line, int start) {
  size_t pos = static_cast<size_t>(std::max(0, start));
  if (pos > line.size()) pos = line.size();
  String head = line.substr(0, pos);
  String rest = line.substr(pos);
  String kept;
  for (;;) {
    size_t blanks = 0;
    while (blanks < rest.size() && (rest[blanks] == u' ' || rest[blanks] == u'\t')) ++blanks;
    size_t end = blanks;
    while (end < rest.size() && IsWordChar(rest[end])) ++end;
    const String word = rest.substr(blanks, end - blanks);
    if (word.empty() || end >= rest.size() || (rest[end] != u' ' && rest[end] != u'\t')) break;
    if (!IsAccessWord(word) && word != u"static" && word != u"virtual" && word != u"new" && word != u"sealed" &&
        word != u"unsafe" && word != u"extern" && word != u"async")
      break;
    if (!IsAccessWord(word)) kept += word + u" ";
    rest.erase(0, end);
  }
  while (!rest.empty() && (rest[0] == u' ' || rest[0] == u'\t')) rest.erase(0, 1);
  return head + u"internal " + kept + rest;
}

// Splits a block whose opening brace has statements after it on its line:
// the statements go to a line of their own.
void OpenBlockLine(TCSharpModuleEditor& editor, TMethodItem& method) {
  const TBlockBounds& bounds = *method.BlockBounds();
  const int line = bounds.StartLine;
  const String text = editor.GetLine(line);
  const size_t open = text.find(u'{', static_cast<size_t>(std::max(0, bounds.StartCol - 1)));
  if (open == String::npos || IsBlankText(text.substr(open + 1))) return;
  const String rest = Trim(text.substr(open + 1));
  ReplaceLineText(editor, line, text.substr(0, open + 1), false);
  editor.Buffer().Clear();
  editor.Buffer().Add(StringOfChar(u' ', GetLineIndent(editor, line) + editor.Options().BlockIndention()) + rest);
  editor.InsertBuffer(nullptr, line + 1, false);
}

}  // namespace

void CheckCSharpMethodObject(TCSharpModuleEditor& editor, TCodeItem* item) {
  auto* method = dynamic_cast<TMethodItem*>(item);
  if (method == nullptr || method->Kind() != ckMethod || method->MethodKind() != mkMethod ||
      !method->NeedsImplementation() || !method->HasBlockBounds() ||
      dynamic_cast<TClassItem*>(method->Parent()) == nullptr || method->Parent()->Parent() == nullptr)
    throw EQoToolsException(kNoMethodImplementation);
  TCSharpModuleEditor::CheckRegularFormat(*method);
  const TCSModifiers modifiers = method->GetCSModifiers();
  if (modifiers.Contains(csStatic)) throw EQoToolsException(Format(kMethodObjectStatic, {method->Name()}));
  if (modifiers.Contains(csOverride)) throw EQoToolsException(Format(kMethodObjectOverride, {method->Name()}));
  if (IsGenericName(*method) || IsGenericName(*method->Parent()))
    throw EQoToolsException(Format(kMethodObjectGeneric, {method->Name()}));
  TEntityList overlapping;
  editor.CollectOverlappingItems(*method, overlapping);
  if (!overlapping.empty())
    throw EQoToolsException(Format(kConvertSharedDeclaration, {method->Name(), overlapping.front()->Name()}));
}

void ReplaceCSharpMethodWithObject(TCSharpModuleEditor& editor, TCodeItem* item) {
  CheckCSharpMethodObject(editor, item);
  auto& method = static_cast<TMethodItem&>(*item);
  auto& owner = static_cast<TClassItem&>(*method.Parent());
  TCodeItem& container = *owner.Parent();
  TEditTransaction transaction(editor);
  auto created = std::make_unique<TClassItem>();
  created->SetOwnerOverride(&container);
  created->SetClassKind(clClass);
  created->SetName(container.MakeUniqueName(String(owner.Name()) + String(method.Name())));
  if (const std::shared_ptr<TClassifierKind> classifier = created->GetClassifier()) {
    const String ancestor = classifier->GetDefaultAncestor();
    if (!classifier->IsDefaultAncestor(ancestor)) created->SetAncestorText(ancestor);
  }
  // Internal, or as the owner when that is nested and less accessible: the
  // constructor takes the owner, which may not be more accessible than it.
  const bool nested = IsClassLikeKind(container.Kind());
  const TVisibility ownerVisibility = owner.Visibility();
  created->SetVisibility(nested && (ownerVisibility == kCSPrivate || ownerVisibility == kCSProtected) ? ownerVisibility
                                                                                                      : kCSInternal);
  if (!RunClassDialog(*created)) return;
  const String ownerName(owner.Name());
  const String className(created->Name());

  // The members, under the new class's own name.
  const auto* options = dynamic_cast<const TCSharpEditorOptions*>(&editor.Options());
  const bool compact = options == nullptr || options->CompactBlocks();
  TStringList members;
  members.Add(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanCSharp));
  members.Add(Format(u"class %s {", {className}));
  const String constructor = Format(u"public %s(%s Owner)", {className, ownerName});
  if (compact) {
    members.Add(constructor + u" {");
  } else {
    members.Add(constructor);
    members.Add(u"{");
  }
  members.Add(u"\towner = Owner;");
  members.Add(u"}");
  members.Add(Format(u"private readonly %s owner;", {ownerName}));
  const int first = method.HasProlog() ? method.PrologLine() : method.LineNr();
  for (int line = first; line <= method.GetLastLine(); ++line) {
    const String text = editor.GetLine(line);
    members.Add(line == method.LineNr() ? InternalDeclarationLine(text, method.ItemStartPos() - 1) : text);
  }
  members.Add(u"}");

  // The call, before the old statements.
  TStringList call;
  call.Add(Format(u"%s instance = new %s(this);", {className, className}));
  String arguments;
  if (const std::unique_ptr<TParamList> params = method.GetParamList()) arguments = params->GetNamesText();
  // An async method awaits the copy's task.
  const bool async = method.GetCSModifiers().Contains(csAsync);
  const String invocation = Format(async ? u"await instance.%s(%s)" : u"instance.%s(%s)", {method.Name(), arguments});
  const String type = Trim(method.GetDataName());
  if (type.empty() || type == u"void" || (async && (type == u"Task" || type == u"System.Threading.Tasks.Task"))) {
    call.Add(invocation + u";");
    call.Add(u"return;");
  } else {
    call.Add(u"return " + invocation + u";");
  }
  call.Add(kMethodObjectTodo);

  MarkItemStart(editor, method);
  OpenBlockLine(editor, method);
  InsertCodeAt(editor, &method, call, GetItemIndent(editor, method), method.BlockBounds()->StartLine + 1, &owner);

  TClassItem* added = container.AddChild(std::move(created));
  (void)InsertClassifier(editor, *added, &container, nullptr);
  container.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  editor.PasteText(added, added, nullptr, members);
}

}  // namespace qor

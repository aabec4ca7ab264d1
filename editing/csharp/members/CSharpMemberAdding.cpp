/*
 * Writes fields, methods, properties and events into C# classes by building the text in the
 * editor's shared buffer and inserting it at the line the editor picks. AddField, AddMethod,
 * AddProperty and AddEvent open the transaction, fill an item with defaults and run its hook or
 * dialog; a cancelled one returns before any text is written. InsertField, InsertMethod and
 * InsertProperty render an item and record its positions. Because the buffer is shared, whatever a
 * member depends on (state field, dispatch method, creational code) is written before its own text
 * is begun, and its insert line is asked for afterwards.
 */
#include "editing/csharp/members/CSharpMemberAdding.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpCreationalCode.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/tools/LineWrapping.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

bool ClassHasBodies(const TClassItem& classItem) {
  // A class without a classifier counts as having bodies, whereas AllowsMemberKind below answers
  // false for it.
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier == nullptr || classifier->HasMemberBodies();
}

namespace {

TPreferences& CSPreferences() { return LanguagePreferences(TSourceLanguageKind::lanCSharp); }

bool AllowsMemberKind(const TClassItem& classItem, TCodeItemKind kind) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier != nullptr && classifier->GetMemberKinds().Contains(kind);
}

bool IsInterfaceClass(const TClassItem& classItem) {
  return classItem.ClassKind() == clInterface || classItem.ClassKind() == clDispInterface;
}

// A null list counts as empty, which lets callers pass optional prolog lines without a test of
// their own.
int CountOf(const TStrings* lines) { return lines != nullptr ? lines->Count() : 0; }

void AddLines(TStrings& to, const TStrings* from) {
  for (int i = 0; i < CountOf(from); ++i) to.Add(from->Get(i));
}

// The delegate's name without a trailing "Event" and a leading "T" before
// an upper-case letter.
String HandlerBaseName(const String& delegateName) {
  String name = delegateName;
  // The size test keeps a delegate named just "Event" from ending up with no name. "TClickEvent"
  // becomes "TClick" here and "Click" on the next line, while "Test" keeps its T because a
  // lower-case letter follows.
  if (name.size() > 5 && EndsText(u"Event", name)) name.resize(name.size() - 5);
  if (name.size() > 1 && name[0] == u'T' && name[1] >= u'A' && name[1] <= u'Z') name.erase(0, 1);
  return name;
}

// An empty type counts as void, which also covers an event whose delegate could not be found.
bool IsVoidType(const String& type) { return type.empty() || type == u"void"; }

// The last non-blank line of the buffer, counted from first.
int LastNonBlank(const TStrings& buffer, int first) {
  // Skips the blank separator line that may end a block. With first = 10 and four lines of which
  // the last is blank, the answer is 12; a buffer of blank lines alone answers first.
  for (int i = buffer.Count() - 1; i >= 0; --i) {
    if (!IsBlankText(buffer.Get(i))) return first + i;
  }
  return first;
}

// The body of a method whose caller gave none. An item that came from the method dialog brings its
// own snippet and to-do choice; any other gets a base call when it overrides, and the editor's
// to-do option.
void GeneratedBody(TCSharpModuleEditor& editor, const TClassItem& classItem, TMethodItem& method, TStringList& body) {
  bool addToDo = false;
  if (auto* info = dynamic_cast<TCSharpMethodInfoItem*>(&method)) {
    TStringList macros;
    MethodMacros(method, macros);
    ExpandCodeSnippet(editor, kMethodImplementationSnippets, info->BodySnippetName, body, &macros);
    addToDo = info->AddToDo;
  } else {
    if (method.GetBindingKind() == bkOverride)
      body.Add(Format(u"base.%s(%s);", {method.Name(), method.GetParamsText()}));
    addToDo = editor.Options().AddToDoItem();
  }
  // Trimming comes before the to-do line is added, so that line follows the last line of code
  // directly.
  TrimBlankLinesAtEnds(body);
  if (addToDo) {
    String text;
    ExpandToDoText(editor, Format(u"%s.%s", {classItem.Name(), method.Name()}), text);
    if (!text.empty()) body.Add(text);
  }
}

// Whether the line is indented with a tab (true) or a blank (false);
// nothing for a line that starts with neither.
std::optional<bool> LineIndentsWithTabs(const TCSharpModuleEditor& editor, int line) {
  // Answering nothing, rather than false, lets the caller go on to its next sample line.
  if (line < 0 || editor.Lines() == nullptr || line >= editor.Lines()->Count()) return std::nullopt;
  const String text = editor.GetLine(line);
  if (text.empty() || (text[0] != u'\t' && text[0] != u' ')) return std::nullopt;
  return text[0] == u'\t';
}

// The file's own indentation where new lines go into container: that of
// its first placed member, else of the container's line, else the option
// (a file that indents with tabs gets tabs whatever the IDE's setting).
bool IndentsWithTabs(const TCSharpModuleEditor& editor, const TCodeItem* sample) {
  if (sample != nullptr) {
    for (int i = 0; i < sample->GetChildCount(); ++i) {
      const TCodeItem* child = sample->GetChild(i);
      if (child->LineNr() <= 0 || child->Kind() < ckField || child->Kind() > ckResClause) continue;
      if (const std::optional<bool> tabs = LineIndentsWithTabs(editor, child->LineNr())) return *tabs;
    }
    if (const std::optional<bool> tabs = LineIndentsWithTabs(editor, sample->LineNr())) return *tabs;
  }
  return editor.Options().UseTabs();
}

// Inserts the buffer (indented with blanks) at line, its leading white
// space written the way the file indents sample's lines.
void InsertIndented(TCSharpModuleEditor& editor, TCodeItem* item, int line, const TCodeItem* sample) {
  // The conversion comes last because IndentLines and the brace helpers work on blanks; callers
  // build the buffer completely before they come here.
  ConvertLinesLeadingWhiteSpace(editor.Buffer(), editor.Options().BlockIndention(), IndentsWithTabs(editor, sample));
  editor.InsertBuffer(item, line, false);
}

}  // namespace

// Adds one get or set accessor to out at indentation 0; the caller indents it. Code given in the
// links wins over the snippet.
void AppendPropertyAccessor(TCSharpModuleEditor& editor, TPropertyItem& property, bool getter,
                            const String& snippetName, TStrings& out) {
  TStringList macros;
  PropertyMacros(property, macros);
  TStringList code;
  const TCSharpPropertyEditLinks& links = CSharpEditLinks(property);
  // An empty list that was given still counts as given and yields an accessor without code; the
  // snippet is used just when the optional holds no value.
  if (const std::optional<std::vector<String>>& given = getter ? links.GetterCode : links.SetterCode) {
    for (const String& line : *given) code.Add(line);
  } else {
    ExpandCodeSnippet(editor, getter ? kPropertyGetterSnippets : kPropertySetterSnippets, snippetName, code, &macros);
  }
  TrimBlankLinesAtEnds(code);
  const auto* options = dynamic_cast<const TCSharpEditorOptions*>(&editor.Options());
  const String keyword = getter ? u"get" : u"set";
  // With the compact option, code of at most one line stays on the accessor's line, as in "get {
  // return x; }". Longer code falls through to the block form.
  if (options != nullptr && options->CompactProperties() && code.Count() <= 1) {
    const String text = code.Count() == 1 ? Trim(code.Get(0)) : String();
    out.Add(keyword + u" { " + text + u" }");
    return;
  }
  // The blank line separates the setter from a getter, so it is left out when there is no read
  // access.
  if (!getter && options != nullptr && options->EmptyLineBeforeSetter() && CSharpEditLinks(property).ReadAccess != 0)
    out.Add(String());
  // The braces go through the buffer's rules; build them apart.
  TStringList saved;
  // InsertProperty calls this with the property's header already in the buffer. The content is
  // saved here and put back at the end; otherwise the header and its brace would be lost.
  saved.Assign(editor.Buffer());
  editor.Buffer().Clear();
  editor.Buffer().Add(keyword);
  editor.AppendOpenBrace(0);
  // Empty code becomes one blank line, so that the block has a line between its braces.
  if (code.Count() == 0) code.Add(String());
  IndentLines(code, editor.Options().BlockIndention());
  AddLines(editor.Buffer(), &code);
  editor.AppendCloseBrace(0);
  AddLines(out, &editor.Buffer());
  editor.Buffer().Assign(saved);
}

// Adds empty add and remove blocks to out at indentation 0.
void AppendEventAccessors(TCSharpModuleEditor& editor, TStrings& out) {
  // The braces go through the buffer's rules; build them apart.
  TStringList saved;
  // AddEvent has its declaration and open brace in the buffer at this moment, so they are kept
  // aside and restored below.
  saved.Assign(editor.Buffer());
  editor.Buffer().Clear();
  for (const Char* accessor : {u"add", u"remove"}) {
    editor.Buffer().Add(accessor);
    editor.AppendOpenBrace(0);
    editor.AppendCloseBrace(0);
  }
  AddLines(out, &editor.Buffer());
  editor.Buffer().Assign(saved);
}

void InsertCodeAt(TCSharpModuleEditor& editor, TCodeItem* item, const TStrings& code, int indent, int line,
                  const TCodeItem* sample) {
  // Empty code returns early, before the buffer is touched. Otherwise the buffer's content is
  // replaced, so a caller must not have unfinished text in it.
  if (code.Count() == 0) return;
  editor.Buffer().Assign(code);
  // indent is that of the member's header; the code goes one level deeper. A header at 4 with a
  // block indention of 4 puts the code at 8.
  IndentLines(editor.Buffer(), indent + editor.Options().BlockIndention());
  InsertIndented(editor, item, line, sample);
}

// Proposes an int field, or one of the type found in the text at the caret, and lets the dialog
// change it before it is written.
void AddField(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name) {
  TEditTransaction transaction(editor);
  auto field = std::make_unique<TFieldEditInfo>(editor.Designer());
  field->SetOwnerOverride(&classItem);
  field->SetName(editor.ResolveMemberName(name, classItem, CSPreferences().StateFieldName(kNewFieldName)));
  field->SetVisibility(editor.AdjustVisibility(classItem, kCSPrivate));
  field->SetDataName(CSharpDataTypeName(TDataType::dtInteger));
  int line = 0;
  int index = 0;
  if (editor.EditorInterface() != nullptr && editor.EditorInterface()->GetCursorPos(line, index)) {
    const String text = editor.GetLine(line);
    String typeName;
    // The caret may stand beyond the end of the line, and substr throws for a start past the size.
    // The index is therefore held between 0 and the text's length: column 25 on a line of 10
    // characters gives an empty text.
    if (editor.FindAssignedType(text.substr(std::min(text.size(), static_cast<size_t>(std::max(0, index)))), typeName))
      field->SetDataName(typeName);
  }
  std::unique_ptr<TCSharpCreationalData> creational;
  const auto& edit = CSharpEditorHooks().EditField;
  if (!(edit ? edit(*field, creational) : field->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(*field);
  prolog->UpdateLines(0);
  // The creational code goes in first. InsertField asks for its line afterwards, so lines added to
  // a constructor above cannot make that line stale.
  if (creational != nullptr) ApplyCreationalCode(editor, creational.get());
  InsertField(editor, classItem, *field, false, &prolog->Lines());
}

// With attach the field must already be a child of classItem: the flag sorts the children and adds
// nothing.
void InsertField(TCSharpModuleEditor& editor, TClassItem& classItem, TFieldItem& field, bool attach,
                 const TStrings* prologLines) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  // A field kind the classifier does not take is refused before the class block or the text is
  // changed.
  if (classifier != nullptr && !classifier->GetFieldKinds().Contains(field.FieldKind())) RaiseNotAllowedOnClassifier();
  editor.PrepareClassBlock(classItem);
  field.SetVisibility(editor.AdjustVisibility(classItem, field.Visibility()));
  // The line is asked for after PrepareClassBlock, so that it counts any lines written there.
  const int line = editor.MemberInsertLine(classItem, field);
  const int indent = editor.MemberIndent(&classItem);
  editor.Buffer().Clear();
  AddLines(editor.Buffer(), prologLines);
  editor.Buffer().Add(field.GetDeclaration());
  IndentLines(editor.Buffer(), indent);
  InsertIndented(editor, &field, line, &classItem);
  const int fieldLine = line + CountOf(prologLines);
  field.SetLineNr(fieldLine);
  field.SetItemStartPos(indent + 1);
  // The length is read back from the editor because the leading white space may have been turned
  // into tabs on the way in.
  field.SetEndPosition(fieldLine, static_cast<int>(editor.GetLine(fieldLine).size()));
  if (CountOf(prologLines) > 0) field.SetPrologLine(line);
  if (attach) classItem.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  editor.EditResult().AddSelectedLine(fieldLine);
}

void AddMethod(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name, TDelegateItem* delegate) {
  TEditTransaction transaction(editor);
  auto method = std::make_unique<TCSharpMethodInfoItem>(!editor.Options().InsertMembersSorted(), mimNew);
  method->SetOwnerOverride(&classItem);
  method->SetMethodKind(mkMethod);
  method->Reference = editor.ReferenceMember();
  String methodName = name;
  // The delegate's signature is taken over when no name was given: the method then becomes a
  // private handler named after the delegate. A given name yields an ordinary new method even if a
  // delegate is passed.
  if (delegate == nullptr || !name.empty()) {
    method->SetVisibility(editor.AdjustVisibility(classItem, editor.Options().AddMethodVisibility()));
  } else {
    methodName = HandlerBaseName(String(delegate->Name()));
    method->SetParameters(delegate->Parameters());
    method->SetDataName(delegate->DataNameField());
    method->SetVisibility(editor.AdjustVisibility(classItem, kCSPrivate));
  }
  method->SetName(editor.ResolveMemberName(methodName, classItem, kNewMethodName));
  method->AddToDo = editor.Options().AddToDoItem();
  method->BodySnippetName = kDefaultMethodBodySnippet;
  const auto& edit = CSharpEditorHooks().EditMethod;
  if (!(edit ? edit(*method) : method->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(*method);
  prolog->UpdateLines(0);
  InsertMethod(editor, classItem, *method, false, &prolog->Lines(), nullptr);
  // The visibility chosen in the dialog becomes the default for the next method. Classes alone set
  // it, so the choice made for an interface or struct does not carry over.
  if (classItem.ClassKind() == clClass) editor.Options().SetAddMethodVisibility(method->Visibility());
  const int first = method->LineNr();
  int last = std::max(first, method->EndLine() - 1);
  if (last == first && method->EndLine() > first) last = method->EndLine();
  editor.SelectionFirst = first;
  editor.SelectionLast = last;
  // A negative bookmark number turns the bookmark off.
  if (editor.EditorInterface() != nullptr && CSharpEditorHooks().AddMethodBookmark >= 0)
    editor.EditorInterface()->SetBookmark(first + 1, 0, CSharpEditorHooks().AddMethodBookmark);
}

// Renders the method at indentation 0, indents the whole block, inserts it and then records where
// its parts ended up. The attach flag sorts the children, so the method must have been added to
// the class before. Given bodyLines are used as they are, while null asks GeneratedBody for them.
void InsertMethod(TCSharpModuleEditor& editor, TClassItem& classItem, TMethodItem& method, bool attach,
                  const TStrings* prologLines, const TStrings* bodyLines) {
  method.SetVisibility(editor.AdjustVisibility(classItem, method.Visibility()));
  editor.PrepareClassBlock(classItem);
  const int line = editor.MemberInsertLine(classItem, method);
  // The header is wrapped at column 0 because IndentLines shifts the whole block to the member's
  // indentation later.
  method.SetIndention(0);
  editor.Buffer().Clear();
  AddLines(editor.Buffer(), prologLines);
  int methodLine = line + CountOf(prologLines);
  TStringList header;
  WrapLines(editor, method, header);
  AddLines(editor.Buffer(), &header);
  int headerEnd = methodLine + header.Count() - 1;
  const bool hasBody = method.NeedsImplementation();
  int blockStart = headerEnd;
  if (hasBody) {
    TStringList body;
    if (bodyLines != nullptr) {
      body.Assign(*bodyLines);
    } else {
      GeneratedBody(editor, classItem, method, body);
    }
    // An empty body still gets one blank line between the braces.
    if (body.Count() == 0) body.Add(String());
    const TCSharpEditorOptions* options = dynamic_cast<const TCSharpEditorOptions*>(&editor.Options());
    if (options != nullptr && !options->CompactBlocks()) ++blockStart;
    editor.AppendOpenBrace(0);
    IndentLines(body, editor.Options().BlockIndention());
    AddLines(editor.Buffer(), &body);
    editor.AppendCloseBrace(0);
  } else if (editor.Buffer().Count() > 0) {
    // A method without a body ends in a semicolon, put on the last line of the header, which may
    // have been wrapped.
    editor.Buffer().Put(editor.Buffer().Count() - 1, editor.Buffer().Get(editor.Buffer().Count() - 1) + u";");
  }
  const int indent = editor.MemberIndent(&classItem);
  IndentLines(editor.Buffer(), indent);
  int shift = 0;
  // Methods are set apart by blank lines unless one is there already; those of an interface stay
  // close together.
  if (!IsInterfaceClass(classItem)) {
    if (!editor.IsBlankLine(line - 1)) {
      editor.Buffer().Insert(0, String());
      // The blank line on top pushes everything down by one, and shift carries this to the line
      // numbers worked out above.
      shift = 1;
    }
    if (!editor.IsBlankLine(line)) editor.Buffer().Add(String());
  }
  // The leading blank line is in the buffer by now, so this number already includes it and must
  // not get shift added, unlike the three below.
  const int endLine = LastNonBlank(editor.Buffer(), line);
  InsertIndented(editor, &method, line, &classItem);
  methodLine += shift;
  headerEnd += shift;
  blockStart += shift;
  method.SetLineNr(methodLine);
  method.SetItemStartPos(indent + 1);
  method.SetHeaderEndLine(headerEnd);
  method.SetHeaderEndPos(static_cast<int>(editor.GetLine(headerEnd).size()));
  method.SetEndLine(endLine);
  method.SetEndPos(static_cast<int>(editor.GetLine(endLine).size()));
  if (CountOf(prologLines) > 0) method.SetPrologLine(line + shift);
  if (hasBody) {
    TBlockBounds& bounds = method.GetBlockBounds();
    bounds.StartLine = blockStart;
    const String startText = editor.GetLine(blockStart);
    // rfind counts from 0 and the bounds from 1: in "void A() {" the brace has index 9 and column
    // 10. Searching from the right finds the block's brace at the end of the line.
    bounds.StartCol = static_cast<int>(startText.rfind(u'{')) + 1;
    bounds.EndLine = endLine;
    // The end column lies just behind the closing brace: a line "    }" of 5 characters gives 6.
    bounds.EndCol = static_cast<int>(editor.GetLine(endLine).size()) + 1;
  }
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(methodLine);
  if (attach) classItem.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
}

// Supplies the "Name=value" lines for a method's body snippet, on top of those MemberMacros adds.
void MethodMacros(TMethodItem& method, TStrings& macros) {
  MemberMacros(&method, macros);
  const String params = method.GetParamsText();
  macros.Add(u"MemberName=" + String(method.Name()));
  macros.Add(u"ReturnType=" + method.GetDataName());
  macros.Add(u"CallParams=(" + params + u")");
  const String baseCall = Format(u"base.%s(%s);", {method.Name(), params});
  macros.Add(u"CallInheritedMethod=" + baseCall);
  // The macro is defined in both cases but empty unless the method overrides, so a snippet can
  // name it without a condition.
  macros.Add(u"DefaultMethodBody=" + (method.GetBindingKind() == bkOverride ? baseCall : String()));
}

void InitPropertyLinks(const TClassItem& classItem, TCSharpPropertyEditLinks& links) {
  TPreferences& prefs = CSPreferences();
  // InsertProperty writes an accessor where the access is 2; 0 means that there is none.
  links.ReadAccess = prefs.DefaultReadAccess() == rwMethod ? 2 : 0;
  links.WriteAccess = prefs.DefaultWriteAccess() == rwMethod ? 2 : 0;
  // The preference for a state field gives way when the classifier takes no fields, as a field
  // would be refused there.
  links.CreateStateField = prefs.PropStateField() && AllowsMemberKind(classItem, ckField);
  // Without member bodies no accessor code is written, so the snippet names are left as they are.
  if (ClassHasBodies(classItem)) {
    links.GetterSnippet = prefs.PropReadSnippet();
    links.SetterSnippet = prefs.PropWriteSnippet();
  }
}

void AddProperty(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name) {
  TEditTransaction transaction(editor);
  auto property = std::make_unique<TPropertyEditInfo>(editor.Designer());
  property->SetOwnerOverride(&classItem);
  property->SetName(editor.ResolveMemberName(name, classItem, kNewPropertyName));
  property->SetDataName(CSharpDataTypeName(TDataType::dtInteger));
  property->SetVisibility(editor.AdjustVisibility(classItem, kCSPublic));
  InitPropertyLinks(classItem, CSharpEditLinks(*property));
  std::unique_ptr<TCSharpCreationalData> creational;
  const auto& edit = CSharpEditorHooks().EditProperty;
  if (!(edit ? edit(*property, creational) : property->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(*property);
  prolog->UpdateLines(0);
  // As with fields, the creational code is written before the property's line is determined.
  if (creational != nullptr) ApplyCreationalCode(editor, creational.get());
  const int line = InsertProperty(editor, classItem, *property, false, &prolog->Lines());
  editor.SelectionFirst = line;
  editor.SelectionLast = line;
}

void PropertyMacros(TPropertyItem& property, TStrings& macros) {
  MemberMacros(&property, macros);
  macros.Add(u"PropertyName=" + String(property.Name()));
  macros.Add(u"PropertyType=" + property.GetDataName());
  macros.Add(u"FieldName=" + property.StateFieldNameFor());
  if (!property.ArrayStr().empty()) {
    // Text that cannot be parsed as parameters does not stop the property: both macros are then
    // defined as empty. For "int index" they hold the name and the type of the parameter.
    try {
      const std::unique_ptr<TParamList> params = ParseParamList(property.ArrayStr(), TSourceLanguageKind::lanCSharp);
      macros.Add(u"PropIndexCallParams=" + params->GetNamesText());
      macros.Add(u"PropIndexType=" + params->GetTypesText());
    } catch (const Exception&) {
      macros.Add(u"PropIndexCallParams=");
      macros.Add(u"PropIndexType=");
    }
  }
}

// Makes sure that the field behind the property exists. A missing one is added, one of the same
// type is reused, and any other member of that name is left alone with a message. The property is
// written in each case.
void EnsureStateField(TCSharpModuleEditor& editor, TClassItem& classItem, TPropertyItem& property) {
  const String name = property.StateFieldNameFor();
  int index = -1;
  if (!classItem.IndexOfLookupName(name, index)) {
    auto* field = classItem.AddChild(std::make_unique<TFieldItem>());
    field->SetVisibility(editor.AdjustVisibility(classItem, CSPreferences().StateFieldVisibility()));
    field->SetDataName(property.GetDataName());
    field->SetName(name);
    // A static accessor cannot reach an instance field, so the field follows the property.
    if (property.IsStaticProperty()) field->SetFieldKind(fkStatic);
    // The field was added as a child above, hence attach = true.
    InsertField(editor, classItem, *field, true, nullptr);
    return;
  }
  const TCodeItem* existing = classItem.GetChild(index);
  String message;
  if (const auto* field = dynamic_cast<const TFieldItem*>(existing)) {
    if (field->GetDataName() == property.GetDataName()) return;
    message = Format(kStateFieldTypeConflict, {name});
  } else {
    message = Format(kStateFieldKindConflict, {CodeItemKindDisplayName(existing->Kind()), name});
  }
  // Without the hook the conflict passes silently.
  if (CSharpEditorHooks().AddMessage) CSharpEditorHooks().AddMessage(message);
}

// Writes the property and answers the line of its declaration. One with bodies becomes a block
// with accessors and blank lines around it; one without is written on a single line. As in
// InsertMethod, attach sorts the children and adds nothing.
int InsertProperty(TCSharpModuleEditor& editor, TClassItem& classItem, TPropertyItem& property, bool attach,
                   const TStrings* prologLines) {
  property.SetVisibility(editor.AdjustVisibility(classItem, property.Visibility()));
  editor.PrepareClassBlock(classItem);
  TCSharpPropertyEditLinks& links = CSharpEditLinks(property);
  const bool bodies = property.NeedsImplementation();
  // The state field has to come first: InsertField clears the shared buffer, and the lines it adds
  // can move the place where the property belongs.
  if (bodies && links.CreateStateField) EnsureStateField(editor, classItem, property);
  const int line = editor.MemberInsertLine(classItem, property);
  editor.Buffer().Clear();
  int propertyLine = line;
  if (bodies) {
    if (!editor.IsBlankLine(line - 1)) {
      editor.Buffer().Add(String());
      ++propertyLine;
    }
    AddLines(editor.Buffer(), prologLines);
    propertyLine += CountOf(prologLines);
    editor.Buffer().Add(property.GetDeclaration());
    editor.AppendOpenBrace(0);
    TStringList accessors;
    // The accessors gather in a list of their own, because they need one more level of indentation
    // than the header already in the buffer.
    if (links.ReadAccess == 2) AppendPropertyAccessor(editor, property, true, links.GetterSnippet, accessors);
    if (links.WriteAccess == 2) AppendPropertyAccessor(editor, property, false, links.SetterSnippet, accessors);
    IndentLines(accessors, editor.Options().BlockIndention());
    AddLines(editor.Buffer(), &accessors);
    editor.AppendCloseBrace(0);
    if (!editor.IsBlankLine(line)) editor.Buffer().Add(String());
  } else {
    AddLines(editor.Buffer(), prologLines);
    propertyLine += CountOf(prologLines);
    // With both accesses at 2 the line ends in "{ get; set; }". An access other than 2 leaves its
    // keyword out.
    String text = property.GetDeclaration() + u" { ";
    if (links.ReadAccess == 2) text += u"get; ";
    if (links.WriteAccess == 2) text += u"set; ";
    editor.Buffer().Add(text + u"}");
  }
  const int indent = editor.MemberIndent(&classItem);
  IndentLines(editor.Buffer(), indent);
  // Counted from the finished buffer, this includes a blank line on top and skips one at the
  // bottom.
  const int endLine = LastNonBlank(editor.Buffer(), line);
  InsertIndented(editor, &property, line, &classItem);
  property.SetLineNr(propertyLine);
  property.SetItemStartPos(indent + 1);
  property.SetHeaderEndLine(propertyLine);
  property.SetHeaderEndPos(static_cast<int>(editor.GetLine(propertyLine).size()));
  property.SetEndLine(endLine);
  property.SetEndPos(static_cast<int>(editor.GetLine(endLine).size()));
  // Counting back from the declaration gives the first prolog line whether or not a blank line was
  // put above it.
  if (CountOf(prologLines) > 0) property.SetPrologLine(propertyLine - CountOf(prologLines));
  if (bodies) {
    TBlockBounds& bounds = property.GetBlockBounds();
    const auto* options = dynamic_cast<const TCSharpEditorOptions*>(&editor.Options());
    // Without CompactBlocks the brace has the line below the declaration to itself; otherwise it
    // ends the declaration's line.
    bounds.StartLine = options != nullptr && !options->CompactBlocks() ? propertyLine + 1 : propertyLine;
    bounds.StartCol = static_cast<int>(editor.GetLine(bounds.StartLine).rfind(u'{')) + 1;
    bounds.EndLine = endLine;
    bounds.EndCol = static_cast<int>(editor.GetLine(endLine).size()) + 1;
  }
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(propertyLine);
  if (attach) classItem.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  return propertyLine;
}

// Proposes an event, runs its dialog and writes the dispatch method and then the event. The item
// is destroyed on return and does not become a child of the class.
void AddEvent(TCSharpModuleEditor& editor, TClassItem& classItem, const String& name, TDelegateItem* delegate) {
  TEditTransaction transaction(editor);
  auto event = std::make_unique<TCSharpEventInfoItem>();
  event->SetOwnerOverride(&classItem);
  String eventName = name;
  event->SetDataName(u"EventHandler");
  // A delegate passed without a name gives both name and type: "TClickEvent" proposes "OnClick" of
  // type TClickEvent.
  if (delegate != nullptr && name.empty()) {
    eventName = u"On" + HandlerBaseName(String(delegate->Name()));
    event->SetDataName(String(delegate->Name()));
  }
  event->SetName(editor.ResolveMemberName(eventName, classItem, kNewEventName));
  event->SetVisibility(editor.AdjustVisibility(classItem, kCSPublic));
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  // A classifier that knows no virtual members gets a static binding, whatever the preference
  // says.
  const bool canBeVirtual = classifier != nullptr && classifier->GetBindingKinds().Contains(bkVirtual);
  event->DispatchBinding = canBeVirtual ? CSPreferences().EventDispatchBinding() : bkStatic;
  event->DispatchVisibility = editor.AdjustVisibility(classItem, CSPreferences().EventDispatchVisibility());
  event->DispatchMethodName = CSPreferences().EventDispatchPrefix() + String(event->Name());
  const auto& edit = CSharpEditorHooks().EditEvent;
  if (!(edit ? edit(*event) : event->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(*event);
  prolog->UpdateLines(0);
  event->SetVisibility(editor.AdjustVisibility(classItem, event->Visibility()));
  editor.PrepareClassBlock(classItem);
  // The same condition is tested at the start of AddEventDispatchMethod; it is kept here because
  // the selection at the end depends on it.
  const bool dispatch = event->CreateDispatchMethod && AllowsMemberKind(classItem, ckMethod);
  // The dispatch method uses the shared buffer and adds lines, so it must be finished before the
  // event's line is asked for and its text begun.
  AddEventDispatchMethod(editor, classItem, *event);
  const int line = editor.MemberInsertLine(classItem, *event);
  editor.Buffer().Clear();
  AddLines(editor.Buffer(), &prolog->Lines());
  editor.Buffer().Add(event->GetDeclaration());
  if (event->NeedsImplementation()) {
    editor.AppendOpenBrace(0);
    TStringList accessors;
    AppendEventAccessors(editor, accessors);
    IndentLines(accessors, editor.Options().BlockIndention());
    AddLines(editor.Buffer(), &accessors);
    editor.AppendCloseBrace(0);
    if (!editor.IsBlankLine(line)) editor.Buffer().Add(String());
  }
  IndentLines(editor.Buffer(), editor.MemberIndent(&classItem));
  InsertIndented(editor, event.get(), line, &classItem);
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(line);
  // With a dispatch method written, the editor's selection fields are left alone here.
  if (!dispatch) {
    editor.SelectionFirst = line;
    editor.SelectionLast = line;
  }
}

// Adds the method that raises the event. Its parameters and result come from the delegate, found
// through the hook by the event's type name.
void AddEventDispatchMethod(TCSharpModuleEditor& editor, TClassItem& classItem, TCSharpEventInfoItem& event) {
  if (!event.CreateDispatchMethod || !AllowsMemberKind(classItem, ckMethod)) return;
  TDelegateItem* delegate = nullptr;
  if (CSharpEditorHooks().FindDelegate) delegate = CSharpEditorHooks().FindDelegate(event.GetDataName());
  std::unique_ptr<TDelegateItem> standIn;
  // EventHandler gets a substitute with its well-known signature if the hook finds nothing.
  // standIn owns it and has to live as long as delegate is used.
  if (delegate == nullptr && event.GetDataName() == u"EventHandler") {
    standIn = std::make_unique<TDelegateItem>();
    standIn->SetLanguageKind(TSourceLanguageKind::lanCSharp);
    standIn->SetName(u"EventHandler");
    standIn->SetParameters(u"object sender, EventArgs e");
    delegate = standIn.get();
  }
  auto* method = classItem.AddChild(std::make_unique<TMethodItem>());
  method->SetName(event.DispatchMethodName);
  method->SetMethodKind(mkMethod);
  method->SetVisibility(editor.AdjustVisibility(classItem, event.DispatchVisibility));
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  // The binding may have been changed in the dialog, so it is checked against the classifier once
  // more.
  const bool allowed = classifier != nullptr && classifier->GetBindingKinds().Contains(event.DispatchBinding);
  method->SetBindingKind(allowed ? event.DispatchBinding : bkStatic);
  // This argument stays as it is when no delegate is known; the method then has no parameters and
  // counts as void.
  String arguments = u"this";
  String resultType;
  if (delegate != nullptr) {
    resultType = delegate->DataNameField();
    method->SetDataName(resultType);
    const std::unique_ptr<TParamList> list = ParseParamList(delegate->Parameters(), TSourceLanguageKind::lanCSharp);
    TParamList& params = *list;
    // A leading "object sender" is not asked of the caller, since the method passes its own
    // instance. "object sender, EventArgs e" gives the parameters "EventArgs e" and the arguments
    // "this, e".
    const bool senderFirst =
        params.Count() > 0 && SameText(params.First()->Name(), u"sender") && params.First()->TypeName() == u"object";
    if (senderFirst) params.Delete(0);
    String declaration;
    for (int i = 0; i < params.Count(); ++i) {
      if (i > 0) declaration += u", ";
      declaration += params.GetParam(i)->GetDeclaration();
    }
    method->SetParameters(declaration);
    arguments = params.GetNamesText();
    if (senderFirst) arguments = arguments.empty() ? String(u"this") : u"this, " + arguments;
  }
  TStringList body;
  const String indent = StringOfChar(u' ', editor.Options().BlockIndention());
  // In C# an event without subscribers is null, and calling it would throw.
  body.Add(Format(u"if (%s != null)", {event.Name()}));
  if (IsVoidType(resultType)) {
    body.Add(indent + Format(u"%s(%s);", {event.Name(), arguments}));
  } else {
    // A method with a result must return on both paths, hence the else branch with its to-do note.
    body.Add(indent + Format(u"return %s(%s);", {event.Name(), arguments}));
    body.Add(u"else");
    body.Add(indent + u"return null; // TODO: " + kProvideDefaultValue);
  }
  // The finished body keeps GeneratedBody out, and attach is true because the method was added to
  // the class above.
  InsertMethod(editor, classItem, *method, true, nullptr, &body);
}

}  // namespace qor

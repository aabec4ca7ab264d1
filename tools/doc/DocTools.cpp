/*
 * Resolves documentation macros, picks the default template for an entity kind and applies
 * templates to a memo. Surround asks SurroundText for the template data, with macro values coming
 * through the callback, and then replaces the memo's selection in one step. A missing choice or a
 * cancelled pick raises the silent abort exception, so nothing is inserted. The resolver calls
 * itself for composite macros, which lets an outside callback supply the parts.
 */
#include "tools/doc/DocTools.h"

#include <ctime>

#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "wizards/templates/MacroExp.h"

namespace qor {

namespace {

// Pads on the left: 7 gives 07, 12 stays 12.
String TwoDigits(int value) { return (value < 10 ? u"0" : u"") + IntToStr(value); }

std::tm LocalTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
}

}  // namespace

// ---- the macro resolver ----------------------------------------------------------------

TDocMacroResolver::TDocMacroResolver(TSelectEntityEvent onSelectEntity) : OnSelectEntity(std::move(onSelectEntity)) {}

// The outside callback is asked first and can override each built-in name. False means the macro
// is unknown to both.
bool TDocMacroResolver::ResolveMacro(const String& name, String& value) {
  if (OnResolveMacro && OnResolveMacro(name, value)) return true;
  if (SameText(name, u"_parameter_list_")) {
    value = ParameterList();
    return true;
  }
  if (SameText(name, u"_select_entity_")) {
    if (!OnSelectEntity || !OnSelectEntity(value)) Abort();
    return true;
  }
  if (SameText(name, u"location")) {
    String className;
    String memberName;
    // Goes through the full lookup again, so the callback supplies both parts. TFoo and Bar give
    // TFoo.Bar; one part alone is used without a dot, and with neither the value is empty but
    // still counts as resolved.
    const bool hasClass = ResolveMacro(u"classname", className) && !className.empty();
    const bool hasMember = ResolveMacro(u"membername", memberName) && !memberName.empty();
    if (hasClass && hasMember) {
      value = className + u"." + memberName;
    } else {
      value = hasClass ? className : memberName;
    }
    return true;
  }
  const bool isDate = SameText(name, u"date");
  if (isDate || SameText(name, u"time")) {
    const std::tm now = LocalTime(Clock ? Clock() : std::chrono::system_clock::now());
    if (isDate) {
      // The C library counts years from 1900 and months from 0, so a tm_mon of 2 prints as 03.
      value = IntToStr(now.tm_year + 1900) + u"-" + TwoDigits(now.tm_mon + 1) + u"-" + TwoDigits(now.tm_mday);
    } else {
      value = TwoDigits(now.tm_hour) + u":" + TwoDigits(now.tm_min) + u":" + TwoDigits(now.tm_sec);
    }
    return true;
  }
  return false;
}

// Expands the format template's prefix once per parameter and joins the results in declaration
// order with nothing between them; line breaks must come from the template. The format is looked
// up before the loop, so its absence raises an exception even for an empty list.
String TDocMacroResolver::ParameterList() {
  String parameters;
  if (!ResolveMacro(u"parameters", parameters)) parameters.clear();
  TParamList list(Language);
  list.SetText(parameters);
  TEmbraceSnippetsStore store(eskDocumentationTemplates, StoreFolder);
  const TEmbraceSnippet* format = store.FindTemplate(kParameterFormatTemplate, TemplateLanguageOf(Language));
  if (format == nullptr) throw EQoToolsException(Format(kMissingTemplate, {String(kParameterFormatTemplate)}));
  String result;
  for (int i = 0; i < list.Count(); ++i) {
    const TParam* param = list.GetParam(i);
    TStringList macros;
    macros.Add(u"param_name=" + param->Name());
    macros.Add(u"param_type=" + param->TypeName());
    result += ExpandMacros(format->Prefix, macros);
  }
  return result;
}

// ---- the default template ------------------------------------------------------------

String DefaultTemplateName(const TEmbraceSnippetsStore& store, TCodeItemKind kind, TSourceLanguageKind language,
                           bool isVoid) {
  if (kind == ckNone) return kDefaultTemplate;
  // Kinds that share a template are merged before the name is built: class-like kinds use the
  // class template, method implementations the method one.
  if (IsClassLikeKind(kind)) kind = ckClass;
  if (kind == ckMethodImpl) kind = ckMethod;
  String kindName;
  for (Char c : CodeItemKindDisplayName(kind)) {
    // Drops spaces and control characters, so a display name of two words becomes one name part.
    if (c > u' ') kindName += c;
  }
  const std::uint8_t templateLanguage = TemplateLanguageOf(language);
  const String name = String(kDefaultTemplate) + u"." + kindName;
  // Tries the most specific name first: the void variant, then the plain kind, then the general
  // default. The general default is returned without checking that the store has it.
  if (isVoid && (kind == ckProcedure || kind == ckMethod)) {
    const String voidName = name + kVoidTemplateSuffix;
    if (store.FindTemplate(voidName, templateLanguage) != nullptr) return voidName;
  }
  if (store.FindTemplate(name, templateLanguage) == nullptr) return kDefaultTemplate;
  return name;
}

String DefaultTemplateName(TCodeItemKind kind, TSourceLanguageKind language, bool isVoid, const String& storeFolder) {
  const TEmbraceSnippetsStore store(eskDocumentationTemplates, storeFolder);
  return DefaultTemplateName(store, kind, language, isVoid);
}

// ---- the documentation tools editor --------------------------------------------------

namespace {

std::unique_ptr<TModuleItem> EmptyModule(TSourceLanguageKind language) {
  auto module = std::make_unique<TModuleItem>();
  module->SetLanguageKind(language);
  return module;
}

}  // namespace

TDocToolsEditor::TDocToolsEditor(TCustomMemo& memo, TSourceLanguageKind language, TGetMacroValueEvent macroCallback)
    : TModuleEditor(nullptr, nullptr),
      memo_(memo),
      module_(EmptyModule(language)),
      synchronizer_(memo.Lines()),
      editor_(memo),
      macroCallback_(std::move(macroCallback)),
      language_(language) {
  // The synchronizer and editor interface are members, built only after the base constructor has
  // run, so they are attached here instead of being passed to it.
  OnGetModuleItem = [this] { return module_.get(); };
  SetSynchronizer(&synchronizer_);
  SetEditorInterface(&editor_);
}

// Detaches both before they are destroyed, since the base class destructor runs after the members
// are gone.
TDocToolsEditor::~TDocToolsEditor() {
  SetEditorInterface(nullptr);
  SetSynchronizer(nullptr);
}

// Returns true or aborts, so Surround does not test the result. A given name is applied directly;
// an empty one opens the popup at the set point, else at the caret, else at the mouse cursor.
bool TDocToolsEditor::SurroundText(const String& name, const TStrings& macros, TSurroundTemplateData& data) {
  TSurroundTemplateContext context(eskDocumentationTemplates, language_);
  context.OnGetMacroValue = macroCallback_;
  context.AssignMacros(macros);
  context.StoreFolder = StoreFolder;
  InitSurroundTemplateData(data);
  if (!name.empty()) {
    if (!ApplySurroundTemplate(name, context, data)) Abort();
    return true;
  }
  TPoint point;
  if (hasPopupPoint_) {
    point = popupPoint_;
  } else if (!editor_.GetCaretScreenPoint(point)) {
    point = Application() ? Application()->Screen().CursorPos() : TPoint();
  }
  context.PopupPoint = point;
  if (!SelectSurroundTemplate(context, data)) Abort();
  return true;
}

void TDocToolsEditor::Surround(const String& name) {
  TSurroundTemplateData data;
  const TStringList noMacros;
  SurroundText(name, noMacros, data);
  String prefix = data.Prefix;
  String suffix = data.Suffix;
  if (data.Style == TSurroundTemplateStyle::stsSingleLine) {
    // Removes one trailing line break of two characters from each part, so single-line text stays
    // on the selection's line.
    if (prefix.ends_with(u"\r\n")) prefix.resize(prefix.size() - 2);
    if (suffix.ends_with(u"\r\n")) suffix.resize(suffix.size() - 2);
  }
  const String text = prefix + memo_.SelText() + suffix;
  const size_t marker = text.find(kCaretMarker);
  const String plain = StringReplace(text, kCaretMarker, u"", rfReplaceAll);
  const int start = memo_.SelStart();
  memo_.SetSelText(plain);
  // Nothing is removed before the first marker, so its index also holds in the plain text: a
  // selection starting at 10 and a marker at 3 put the caret at 13.
  if (marker != String::npos) memo_.SetSelStart(start + static_cast<int>(marker));
  // The frame saves the memo only when this flag is set, so an inserted template must count as an
  // edit.
  memo_.SetModified(true);
}

}  // namespace qor

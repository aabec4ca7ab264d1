// Documentation templates: the macros they use, the editor that applies
// them to a documentation memo, and the choice of an entity's default
// template.
//
// Documentation templates live in the documentation template store (kind 1
// of wizards/templates/Surrounds.h, "DocToolsTemplates.xml") and are applied with the
// same surround machinery as the surround templates (wizards/
// SurroundHandler.h); the memo is not source text, so TDocToolsEditor puts
// the expanded texts into the memo's selection itself.
//
// TDocMacroResolver answers, names compared ignoring case:
//   1. whatever OnResolveMacro answers (the dialog that shows the
//      documentation knows the entity: "classname", "membername",
//      "parameters", "typename", ...);
//   2. "_parameter_list_": "parameters" (asked through ResolveMacro, empty
//      when not answered) parsed as a parameter list of Language; the
//      prefix of "system.Parameter_Format" expanded once per parameter with
//      "param_name" and "param_type", the results one after the other, each
//      line followed by CR LF. EQoToolsException kMissingTemplate with that
//      name when the store has no such template for the language; a text
//      that is no parameter list raises the parser's error;
//   3. "_select_entity_": OnSelectEntity; when it is missing or answers
//      false, the silent abort (EAbort);
//   4. "location": "classname" and "membername" (each through ResolveMacro)
//      joined by "." when both are there, else the one that is;
//   5. "date" and "time": the clock's local date as yyyy-mm-dd and time as
//      hh:nn:ss. The platform used the user's short formats; this system
//      reads no locale, so the formats are fixed;
//   anything else is not answered.
//
// DefaultTemplateName: kind ckNone gives "system.Default_Template"; the
// class-like kinds count as ckClass and ckMethodImpl as ckMethod; the name is
// "system.Default_Template." and the kind's display name without characters
// up to the blank. For a void procedure or method the store's ".void"
// variant wins when it exists for the language; a name the store lacks for
// the language falls back to "system.Default_Template".
//
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/MemoEditorInterface.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"
#include "wizards/templates/SurroundHandler.h"
#include "wizards/templates/Surrounds.h"

namespace qor {

class TModuleItem;

inline constexpr const Char* kMissingTemplate = u"Missing template: %s";
inline constexpr const Char* kDefaultTemplate = u"system.Default_Template";
inline constexpr const Char* kParameterFormatTemplate = u"system.Parameter_Format";
inline constexpr const Char* kParameterListTemplate = u"system.Parameter_List";
inline constexpr const Char* kVoidTemplateSuffix = u".void";

class TDocMacroResolver {
 public:
  // Answers true and sets value when the user picked an entity.
  using TSelectEntityEvent = std::function<bool(String& value)>;
  using TClock = std::function<std::chrono::system_clock::time_point()>;

  explicit TDocMacroResolver(TSelectEntityEvent onSelectEntity = {});

  // See the header.
  [[nodiscard]] bool ResolveMacro(const String& name, String& value);

  TSourceLanguageKind Language = TSourceLanguageKind::lanPascal;
  TGetMacroValueEvent OnResolveMacro;
  TSelectEntityEvent OnSelectEntity;
  // The folder of the documentation store (the shared data folder when
  // empty).
  String StoreFolder;
  // The time "date" and "time" show (the system clock unless set).
  TClock Clock;

 private:
  String ParameterList();
};

// The default template of an entity kind (see the header), looked up in
// store, or in the documentation store of folder.
String DefaultTemplateName(const TEmbraceSnippetsStore& store, TCodeItemKind kind, TSourceLanguageKind language,
                           bool isVoid);
String DefaultTemplateName(TCodeItemKind kind, TSourceLanguageKind language, bool isVoid,
                           const String& storeFolder = String());

// A module editor over a documentation memo: a fresh empty module of the
// language, the memo's lines as the text and the memo as the editor view.
// SurroundText chooses and expands a documentation template; Surround puts
// it around the memo's selection.
class TDocToolsEditor : public TModuleEditor {
 public:
  TDocToolsEditor(TCustomMemo& memo, TSourceLanguageKind language, TGetMacroValueEvent macroCallback);
  ~TDocToolsEditor() override;

  // The editing options of Pascal.
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }

  // A surround context of the documentation store for the module's
  // language, asking the macro callback, with macros as the given values.
  // With a name: that template; without one: the template popup at the
  // fixed popup point when set, else the caret's screen point, else the
  // mouse position. A missing template, a cancelled choice or a cancelled
  // parameters dialog raises the silent abort. True when data was filled.
  bool SurroundText(const String& name, const TStrings& macros, TSurroundTemplateData& data);
  // SurroundText, then the memo's selection becomes prefix, selection and
  // suffix; the caret goes where the first ">|<" was (the markers leave the
  // text), else behind the inserted text. The memo counts as modified.
  void Surround(const String& name);

  void SetPopupPoint(TPoint point) {
    popupPoint_ = point;
    hasPopupPoint_ = true;
  }
  // The store folder of the surround contexts (the shared data folder when
  // empty).
  String StoreFolder;

 private:
  TCustomMemo& memo_;
  std::unique_ptr<TModuleItem> module_;
  TStringsSynchronizer synchronizer_;
  TMemoEditorInterface editor_;
  TGetMacroValueEvent macroCallback_;
  TSourceLanguageKind language_;
  TPoint popupPoint_;
  bool hasPopupPoint_ = false;
};

}  // namespace qor

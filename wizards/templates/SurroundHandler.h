// Choosing and applying a template of the template stores (Surrounds.h),
// and expanding class template files.
//
// The surround-with handler shows the templates of one store as a popup
// menu: the recently used templates first (when SurroundMRUSize is above 0),
// then the folders as submenus and the templates as items, in display order,
// filtered by the module's language (an undefined language counts as
// Pascal), then "Edit %s" (the template editor) and "View Templates File"
// (the store's file in the user's editor, started with an argument vector).
// The chosen template's macros are collected from its prefix and postfix:
// every "<!" ... "!>" whose trimmed text is a valid macro name, once each
// ignoring case, in the order they appear; tags with arguments are not
// collected. Their values are then settled from the last collected to the
// first: a predefined name of the store takes the caller's value (or asks
// OnGetMacroValue when that is empty), any other name asks OnGetMacroValue
// and, when that does not answer, the "Code Template Parameters" dialog,
// where each row's name is its initial value. "clipboard" is the
// clipboard's text. In a Pascal module "classname" and "membername" lose
// their generic parameters (everything from the first "<"). The prefix and
// postfix are then expanded with ExpandMacros (MacroExp.h): tags of macros
// without a value stay as written.
//
// Class templates. ExpandTemplate reads a file (byte-order mark detected);
// every line holding "DEFINEMACRO:" declares the parameter name=description
// after it (a later line for the same name replaces the description; no
// "=" or an empty description declares nothing). The parameters are asked
// in the dialog, the caller's non-empty macros are added for the names that
// are no parameter, and every line, the parameter lines included, is
// expanded with tags of undefined macros removed. Cancel raises EAbort.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Menus.h"
#include "wizards/templates/Surrounds.h"

namespace qor {

inline constexpr const Char* kEditTemplatesCaption = u"Edit %s";
inline constexpr const Char* kViewTemplatesFileCaption = u"View Templates File";
inline constexpr const Char* kTemplateParamsCaption = u"Code Template Parameters";
inline constexpr const Char* kDefineMacroTag = u"DEFINEMACRO:";

// ---- options and history ------------------------------------------------------------

// The number of recently used templates the popup shows, 0 to 9 (values
// outside are held within); 0 by default.
int SurroundMRUSize();
void SetSurroundMRUSize(int value);
// The list of recently used template full names under a history key,
// newest first.
std::vector<String> SurroundHistory(StringView key);
void SetSurroundHistory(StringView key, std::vector<String> names);
// Moves fullName (ignoring case) to the top of the list, keeping at most
// maxCount entries.
void AddSurroundHistory(StringView key, const String& fullName, int maxCount);

// What "View Templates File" starts on the store's file (ShellOpen unless
// replaced), and what "Edit %s" runs for a kind and the store's folder (the
// template editor, EditSurroundTemplates, unless replaced; an empty handler
// restores it).
TOpenFileHandlerSlot& SurroundFileViewer();
using TEditTemplatesHandler = std::function<bool(int kind, const String& folder)>;
void SetEditTemplatesHandler(TEditTemplatesHandler handler);

// ---- the data ------------------------------------------------------------------------

// The data a template fills is the editing engine's TSurroundTemplateData
// (editing/SurroundTemplateData.h).

// Answers true and sets value when the caller can compute the macro.
using TGetMacroValueEvent = std::function<bool(const String& name, String& value)>;

class TSurroundTemplateContext {
 public:
  TSurroundTemplateContext(int kind, TSourceLanguageKind language) : Language(language), Kind(kind) {}
  void AssignMacros(const TStrings& strings) { Macros.Assign(strings); }

  TSourceLanguageKind Language;
  TStringList Macros;  // name=value
  TGetMacroValueEvent OnGetMacroValue;
  TPoint PopupPoint;
  int Kind;
  // The folder of the store's file (the shared data folder when empty).
  String StoreFolder;
};

// The macro names of a template's prefix and postfix (see the header).
std::vector<String> CollectMacroNames(StringView prefix, StringView postfix);

// Shows the popup; true when a template was chosen, its values given and
// data filled.
bool SelectSurroundTemplate(TSurroundTemplateContext& context, TSurroundTemplateData& data);
// The template of that full name for the context's language as it is (an
// undefined language finds only templates of all languages); no popup and
// no history.
[[nodiscard]] bool ApplySurroundTemplate(StringView name, TSurroundTemplateContext& context,
                                         TSurroundTemplateData& data);

// One handler per call: its own copy of the store.
class TSurroundWithHandler {
 public:
  explicit TSurroundWithHandler(TSurroundTemplateContext& context);
  ~TSurroundWithHandler();
  TSurroundWithHandler(const TSurroundWithHandler&) = delete;
  TSurroundWithHandler& operator=(const TSurroundWithHandler&) = delete;

  TEmbraceSnippetsStore& Store() { return store_; }
  // Builds the popup (the recently used part, the tree, the editor items).
  void BuildPopup();
  TPopupMenu& Popup() { return *popup_; }
  // Builds and shows the popup; the chosen template or nullptr.
  TEmbraceSnippet* Execute();
  // Settles the macro values of the template; false when the dialog was
  // cancelled.
  bool AskMacroValues(const TEmbraceSnippet& snippet);
  const TStringList& Values() const { return values_; }
  void FillData(const TEmbraceSnippet& snippet, TSurroundTemplateData& data) const;

 private:
  void AddNode(TMenuItem& parent, TEmbraceSnippetNode& node);
  TMenuItem* AddTemplateItem(TMenuItem& parent, TEmbraceSnippet& snippet);

  TSurroundTemplateContext& context_;
  TStringList values_;
  std::unique_ptr<TPopupMenu> popup_;
  TEmbraceSnippet* chosen_ = nullptr;
  TEmbraceSnippetsStore store_;
};

// ---- the parameters dialog -----------------------------------------------------------

// Shows the "Code Template Parameters" dialog with one row per line
// name=description; on OK every line becomes name=value. False on Cancel.
[[nodiscard]] bool ExecuteTemplateParamsDialog(TStrings& lines);

// ---- the multi-line surround dialog ---------------------------------------------------

inline constexpr const Char* kMultiLinePrefixHistory = u"MultiLinePrefix";
inline constexpr const Char* kMultiLineSuffixHistory = u"MultiLineSuffix";
// The entries each of its two histories keeps.
inline constexpr int kMultiLineHistorySize = 20;

// "Multi line surround wizard": the texts put before and after every line
// ("PrefixCombo", "SuffixCombo", each starting with the newest entry of its
// history) and "&Convert existing lines to string" ("ConvertCheck", checked
// at first). On OK data gets both texts, the style every line and the box
// as CorrectQuotes, and the texts go to the top of their histories. True
// only on OK.
[[nodiscard]] bool ExecuteMultiLineSurroundDialog(TSurroundTemplateData& data);

// ---- class templates -----------------------------------------------------------------

void ExpandTemplate(const String& fileName, TStrings& lines, const TStrings& macros);
void ExpandTemplateForClass(const String& fileName, const String& className, TStrings& lines);

}  // namespace qor

/*
 * Runs the surround-with feature: offers templates in a popup menu, resolves the macros of the
 * chosen one and hands the expanded texts and settings back to the caller. A handler holds its own
 * template store, and its steps depend on each other: Execute picks a snippet, AskMacroValues
 * fills values_ for it, and FillData expands the texts with those values. The settings shared by
 * all handlers (recent count, histories, editor hook) sit behind one mutex. The parameters dialog
 * serves both this path and the class templates at the end, which expand a whole file through a
 * macro expander. The multi-line dialog fills the same data record directly from two texts,
 * without a template.
 */
#include "wizards/templates/SurroundHandler.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "foundation/forms/FormEx.h"
#include "foundation/text/TextFiles.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "wizards/templates/MacroExp.h"
#include "wizards/templates/SnippetEditor.h"

namespace qor {

// ---- options and history ------------------------------------------------------------

namespace {

// Process-wide state, with the mutex guarding the other members. Each history is ordered newest
// first by AddSurroundHistory, and BuildPopup and HistoryCombo rely on that order.
struct SurroundSettings {
  std::mutex mutex;
  int mruSize = 0;
  std::map<String, std::vector<String>> histories;  // by upper-cased key
  TEditTemplatesHandler editHandler;
};

SurroundSettings& Settings() {
  static SurroundSettings settings;
  return settings;
}

}  // namespace

int SurroundMRUSize() {
  std::lock_guard lock(Settings().mutex);
  return Settings().mruSize;
}

void SetSurroundMRUSize(int value) {
  std::lock_guard lock(Settings().mutex);
  // A count of 0 turns the recent section off: BuildPopup shows none and SelectSurroundTemplate
  // records none.
  Settings().mruSize = std::clamp(value, 0, 9);
}

std::vector<String> SurroundHistory(StringView key) {
  std::lock_guard lock(Settings().mutex);
  auto it = Settings().histories.find(UpperCase(key));
  // Returns a copy made under the lock, so callers can iterate it while the histories change. An
  // unknown key gives an empty list and creates no entry.
  return it == Settings().histories.end() ? std::vector<String>() : it->second;
}

// Replaces the whole list as given, without removing duplicates or limiting its length; the next
// AddSurroundHistory trims it.
void SetSurroundHistory(StringView key, std::vector<String> names) {
  std::lock_guard lock(Settings().mutex);
  Settings().histories[UpperCase(key)] = std::move(names);
}

// Moves a name to the front: an entry equal but for case is removed first, so the newest spelling
// survives. With a, b, c and a limit of 3, adding B gives B, a, c. A negative limit counts as 0
// and leaves the list empty.
void AddSurroundHistory(StringView key, const String& fullName, int maxCount) {
  std::lock_guard lock(Settings().mutex);
  std::vector<String>& list = Settings().histories[UpperCase(key)];
  std::erase_if(list, [&](const String& entry) { return AnsiSameText(entry, fullName); });
  list.insert(list.begin(), fullName);
  if (list.size() > static_cast<size_t>(std::max(maxCount, 0))) list.resize(static_cast<size_t>(std::max(maxCount, 0)));
}

TOpenFileHandlerSlot& SurroundFileViewer() {
  static TOpenFileHandlerSlot slot;
  return slot;
}

void SetEditTemplatesHandler(TEditTemplatesHandler handler) {
  std::lock_guard lock(Settings().mutex);
  Settings().editHandler = std::move(handler);
}

// ---- macro names -----------------------------------------------------------------------

std::vector<String> CollectMacroNames(StringView prefix, StringView postfix) {
  // Names come in order of first appearance, prefix before postfix, and a repeat that differs in
  // case alone keeps the first spelling.
  std::vector<String> names;
  for (StringView text : {prefix, postfix}) {
    size_t pos = 0;
    while (true) {
      size_t start = text.find(kDefaultMacroStartTag, pos);
      if (start == StringView::npos) break;
      size_t end = text.find(kDefaultMacroEndTag, start + 2);
      // A start tag without an end tag stops the scan of this text; the other text is still
      // scanned.
      if (end == StringView::npos) break;
      // The offsets of 2 rely on both tags being two characters long. With a start tag at 4 and an
      // end tag at 10, the name is the 4 characters from 6, and the scan resumes at 12.
      String name = Trim(text.substr(start + 2, end - start - 2));
      if (IsValidMacroName(name) &&
          std::none_of(names.begin(), names.end(), [&](const String& n) { return AnsiSameText(n, name); })) {
        names.push_back(name);
      }
      pos = end + 2;
    }
  }
  return names;
}

namespace {

bool IsPredefined(const TEmbraceSnippetsStore& store, const String& name) {
  const TStringList& predefined = store.PredefinedMacros();
  for (int i = 0; i < predefined.Count(); ++i) {
    if (AnsiSameText(predefined.Strings(i), name)) return true;
  }
  return false;
}

// The context's value of a name, ignoring case.
String ContextValue(const TStrings& macros, const String& name) {
  for (int i = 0; i < macros.Count(); ++i) {
    if (AnsiSameText(macros.Names(i), name)) return macros.ValueFromIndex(i);
  }
  return String();
}

// Cuts the value from its first angle bracket on, so TList<Integer> becomes TList. Values without
// a bracket stay as they are.
void CutGenerics(TStrings& values, StringView name) {
  for (int i = 0; i < values.Count(); ++i) {
    if (!AnsiSameText(values.Names(i), name)) continue;
    String value = values.ValueFromIndex(i);
    size_t lt = value.find(u'<');
    if (lt != String::npos) values.SetStrings(i, values.Names(i) + u"=" + value.substr(0, lt));
  }
}

}  // namespace

// ---- the handler ------------------------------------------------------------------------

TSurroundWithHandler::TSurroundWithHandler(TSurroundTemplateContext& context)
    : context_(context), popup_(std::make_unique<TPopupMenu>(nullptr)), store_(context.Kind, context.StoreFolder) {
  popup_->SetName(u"SurroundPopup");
}

TSurroundWithHandler::~TSurroundWithHandler() = default;

// The item belongs to popup_, and its click keeps the address of a node in store_, so that node
// must stay alive while the popup can be clicked.
TMenuItem* TSurroundWithHandler::AddTemplateItem(TMenuItem& parent, TEmbraceSnippet& snippet) {
  auto* item = new TMenuItem(popup_.get());
  item->SetCaption(snippet.Name());
  TEmbraceSnippet* target = &snippet;
  item->OnClick = [this, target](TObject*) { chosen_ = target; };
  parent.Add(item);
  return item;
}

void TSurroundWithHandler::AddNode(TMenuItem& parent, TEmbraceSnippetNode& node) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    TEmbraceSnippetNode* child = node.Child(i);
    // Skipping a hidden folder also drops everything below it, because the recursion never enters
    // it.
    if (child->Hidden()) continue;
    if (child->IsTemplate()) {
      AddTemplateItem(parent, static_cast<TEmbraceSnippet&>(*child));
      continue;
    }
    auto* sub = new TMenuItem(popup_.get());
    sub->SetCaption(child->Name());
    sub->SetSubmenu(true);
    parent.Add(sub);
    AddNode(*sub, *child);
  }
}

namespace {

TMenuItem* AddLine(TPopupMenu& popup) {
  auto* line = new TMenuItem(&popup);
  line->SetCaption(u"-");
  popup.Items().Add(line);
  return line;
}

}  // namespace

void TSurroundWithHandler::BuildPopup() {
  // The popup is rebuilt for each Execute, so changes of the histories or of the recent count show
  // up the next time.
  popup_->Items().Clear();
  const std::uint8_t language = TemplateLanguageOf(context_.Language);
  // The filter has to run before items are added, since both the recent section and AddNode go by
  // Hidden.
  store_.Root().FilterLanguage(language);
  const int mru = SurroundMRUSize();
  if (mru > 0) {
    int added = 0;
    for (const String& name : SurroundHistory(store_.Info().historyKey)) {
      if (added >= mru) break;
      TEmbraceSnippet* snippet = store_.FindTemplate(name, language);
      // History entries may name templates that have since been deleted or do not fit the
      // language. They are skipped without counting, so older entries can fill the free places.
      if (!snippet || snippet->Hidden()) continue;
      AddTemplateItem(popup_->Items(), *snippet);
      ++added;
    }
    if (added > 0) AddLine(*popup_);
  }
  AddNode(popup_->Items(), store_.Root());
  AddLine(*popup_);
  auto* edit = new TMenuItem(popup_.get());
  edit->SetCaption(Format(kEditTemplatesCaption, {String(store_.Info().displayName)}));
  const int kind = store_.Kind();
  const String folder = context_.StoreFolder;
  // Captures copies of the kind and folder, so the click does not depend on the handler object.
  edit->OnClick = [kind, folder](TObject*) {
    TEditTemplatesHandler handler;
    {
      // The hook is copied under the lock and called after its release. The mutex is not
      // recursive, and the editor sets the recent count on OK, which would deadlock if the lock
      // were still held.
      std::lock_guard lock(Settings().mutex);
      handler = Settings().editHandler;
    }
    if (handler) {
      handler(kind, folder);
    } else {
      EditSurroundTemplates(kind, folder);
    }
  };
  popup_->Items().Add(edit);
  auto* view = new TMenuItem(popup_.get());
  view->SetCaption(kViewTemplatesFileCaption);
  const String file = store_.FileName();
  view->OnClick = [file](TObject*) {
    if (TOpenFileHandler open = SurroundFileViewer().Get()) open(file);
  };
  popup_->Items().Add(view);
}

TEmbraceSnippet* TSurroundWithHandler::Execute() {
  // Reset first, because the edit and view items and a dismissed menu leave chosen_ alone; the
  // result is then nullptr. The template clicks must have run by the time Popup returns.
  chosen_ = nullptr;
  BuildPopup();
  popup_->Popup(context_.PopupPoint.X, context_.PopupPoint.Y);
  return chosen_;
}

// Fills values_ with one name=value line per macro of the snippet. Returns false when the user
// cancels the parameters dialog, and the caller must then not go on to FillData.
bool TSurroundWithHandler::AskMacroValues(const TEmbraceSnippet& snippet) {
  values_.Clear();
  // Set before the loop so that a clipboard macro finds the current text among the context's
  // values.
  context_.Macros.SetValues(u"clipboard", Clipboard().AsText());
  const std::vector<String> names = CollectMacroNames(snippet.Prefix, snippet.Postfix);
  TStringList ask;
  // Walks backwards, so the dialog lists the macro found last in the top row.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const String& name = *it;
    String value;
    // A predefined macro is never asked for. The context's value comes first, then the callback if
    // that is empty, and an empty result is stored as it is.
    if (IsPredefined(store_, name)) {
      value = ContextValue(context_.Macros, name);
      if (value.empty() && context_.OnGetMacroValue) context_.OnGetMacroValue(name, value);
      values_.Add(name + u"=" + value);
    } else if (context_.OnGetMacroValue && context_.OnGetMacroValue(name, value)) {
      values_.Add(name + u"=" + value);
    } else {
      // The line starts as name=name, so a parameter the user leaves unedited expands to its own
      // name.
      ask.Add(name + u"=" + name);
    }
  }
  if (ask.Count() > 0) {
    if (!ExecuteTemplateParamsDialog(ask)) return false;
    values_.AddStrings(ask);
  }
  // Runs after the dialog, so typed values are cut as well as those from the context.
  if (context_.Language == TSourceLanguageKind::lanPascal) {
    CutGenerics(values_, u"classname");
    CutGenerics(values_, u"membername");
  }
  return true;
}

// Needs the values_ of a successful AskMacroValues for the same snippet; the settings are copied
// unchanged.
void TSurroundWithHandler::FillData(const TEmbraceSnippet& snippet, TSurroundTemplateData& data) const {
  data.Prefix = ExpandMacros(snippet.Prefix, values_);
  data.Suffix = ExpandMacros(snippet.Postfix, values_);
  data.Indent = snippet.Indent;
  data.Style = snippet.Style;
  data.WordSelect = snippet.WordSelect;
  data.SelectEntity = snippet.SelectEntity;
  data.CorrectQuotes = snippet.CorrectQuotes;
}

// The caller's data is written only once a template is chosen and its macros are answered;
// cancelling either step returns false and leaves the data and the history untouched. The snippet
// belongs to the handler's store, so it is used only while the handler lives.
bool SelectSurroundTemplate(TSurroundTemplateContext& context, TSurroundTemplateData& data) {
  TSurroundWithHandler handler(context);
  TEmbraceSnippet* snippet = handler.Execute();
  if (!snippet) return false;
  if (!handler.AskMacroValues(*snippet)) return false;
  handler.FillData(*snippet, data);
  const int mru = SurroundMRUSize();
  // Keeps more names than the menu shows, 11 for a count of 3, so that BuildPopup has spares when
  // some are hidden or gone.
  if (mru > 0) AddSurroundHistory(handler.Store().Info().historyKey, snippet->FullName(), 2 * mru + 5);
  return true;
}

// Works like SelectSurroundTemplate with the template given by name: no popup is shown and the
// history is not changed.
bool ApplySurroundTemplate(StringView name, TSurroundTemplateContext& context, TSurroundTemplateData& data) {
  TSurroundWithHandler handler(context);
  TEmbraceSnippet* snippet = handler.Store().FindTemplate(name, static_cast<std::uint8_t>(context.Language));
  if (!snippet) return false;
  if (!handler.AskMacroValues(*snippet)) return false;
  handler.FillData(*snippet, data);
  return true;
}

// ---- the parameters dialog -----------------------------------------------------------

namespace {

// Lists one row per name=value line: the name in the first column, the value as its description.
// Editing overwrites the first column, and that text becomes the value on OK. The line T=Type
// name, answered with Foo, ends as T=Foo.
class TQoTemplateMacroForm : public TFormEx {
 public:
  explicit TQoTemplateMacroForm(TStrings& lines) : TFormEx(nullptr), lines_(lines) {
    SetName(u"QoTemplateMacroForm");
    SetCaption(kTemplateParamsCaption);
    SetClientWidth(360);
    SetClientHeight(220);
    list_ = new TListView(this);
    list_->SetName(u"ParamList");
    list_->SetParent(this);
    list_->SetBounds(8, 8, 344, 170);
    list_->SetRowSelect(true);
    list_->Columns().push_back(TListColumn{u"Parameter", 120, false});
    list_->Columns().push_back(TListColumn{u"Description", 50, true});
    for (int i = 0; i < lines.Count(); ++i) {
      TListItem& item = list_->AddItem(lines.Names(i));
      item.SubItems.push_back(lines.ValueFromIndex(i));
    }
    list_->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) {
      // Setting key to 0 marks the key as handled, so the list does not process it further.
      if ((key == VK_F2 && shift == 0) || (key == u'E' && shift == ssCtrl)) {
        key = 0;
        StartEdit();
      }
    };
    list_->OnDblClick = [this](TObject*) { StartEdit(); };
    edit_ = new TEdit(this);
    edit_->SetName(u"InplaceEdit");
    edit_->SetParent(this);
    edit_->SetVisible(false);
    edit_->OnKeyDown = [this](TObject*, TWord& key, TShiftState) {
      if (key == VK_RETURN) {
        key = 0;
        EndEdit(false);
      } else if (key == VK_ESCAPE) {
        key = 0;
        EndEdit(true);
      }
    };
    AddOkCancelButtons(this, 196, 188, ok_, cancel_);
    OnShow = [this](TObject*) {
      if (list_->ItemCount() == 0) return;
      // StartEdit works on the focused row, so a row is selected first; the user can then type at
      // once.
      list_->SetItemIndex(0);
      StartEdit();
    };
  }

  // Every line becomes name=value.
  void StoreValues() {
    // Row i belongs to line i, as the constructor added them in that order. The names are read
    // from the lines, because the captions may have been edited.
    for (int i = 0; i < lines_.Count() && i < list_->ItemCount(); ++i) {
      lines_.SetStrings(i, lines_.Names(i) + u"=" + list_->Item(i).Caption);
    }
  }

 private:
  void StartEdit() {
    const int row = list_->ItemFocused();
    // Without a focused row, or while a row is being edited, nothing happens; editing_ is -1 when
    // idle.
    if (row < 0 || editing_ >= 0) return;
    editing_ = row;
    const TRect rect = list_->ItemRect(row);
    // The row rectangle is relative to the list, but the edit box is a child of the form, so the
    // list's position is added: a row at top 20 in the list at 8 puts the box at 28.
    edit_->SetBounds(list_->Left() + rect.Left, list_->Top() + rect.Top, list_->ColumnWidth(0), rect.Height());
    edit_->SetText(list_->Item(row).Caption);
    edit_->SetVisible(true);
    // While the box is open, Return and Escape must end the edit and not the dialog, so the
    // buttons give up both keys until EndEdit restores them.
    ok_->SetDefault(false);
    cancel_->SetCancel(false);
    edit_->SetFocus();
    edit_->SelectAll();
  }

  void EndEdit(bool cancel) {
    if (editing_ < 0) return;
    const int row = editing_;
    // Cleared before the focus moves, so a nested call of EndEdit returns at once.
    editing_ = -1;
    if (!cancel) list_->Item(row).Caption = edit_->Text();
    ok_->SetDefault(true);
    cancel_->SetCancel(true);
    list_->SetFocus();
    edit_->SetVisible(false);
    // With a single parameter, confirming the edit also confirms the dialog; with more rows the
    // user goes on to OK.
    if (!cancel && list_->ItemCount() == 1) SetModalResult(mrOk);
  }

  TStrings& lines_;
  TListView* list_ = nullptr;
  TEdit* edit_ = nullptr;
  TButton* ok_ = nullptr;
  TButton* cancel_ = nullptr;
  int editing_ = -1;
};

}  // namespace

// The lines are changed only on OK; after a cancel they still hold the descriptions or defaults
// passed in.
bool ExecuteTemplateParamsDialog(TStrings& lines) {
  std::unique_ptr<TQoTemplateMacroForm> form(new TQoTemplateMacroForm(lines));
  form->AfterConstruction();
  if (form->ShowModal() != mrOk) return false;
  form->StoreValues();
  return true;
}

// ---- the multi-line surround dialog ---------------------------------------------------

namespace {

// Label and combo are owned by parent, so the returned pointer is valid as long as the form. The
// newest history entry is preset as the text.
TComboBox* HistoryCombo(TWinControl* parent, StringView name, StringView caption, StringView key, int top) {
  auto* label = new TLabel(parent);
  label->SetParent(parent);
  label->SetCaption(String(caption));
  label->SetBounds(8, top, 300, 15);
  auto* combo = new TComboBox(parent);
  combo->SetName(String(name));
  combo->SetParent(parent);
  combo->SetBounds(8, top + 18, 344, 21);
  const std::vector<String> history = SurroundHistory(key);
  for (const String& entry : history) combo->Items().Add(entry);
  if (!history.empty()) combo->SetText(history.front());
  label->SetFocusControl(combo);
  return combo;
}

}  // namespace

// Sets the two texts, the style and CorrectQuotes; the remaining fields keep what the caller put
// there. A cancel changes nothing.
bool ExecuteMultiLineSurroundDialog(TSurroundTemplateData& data) {
  std::unique_ptr<TFormEx> form(new TFormEx(nullptr));
  form->SetName(u"MultiLineSurroundForm");
  form->SetCaption(u"Multi line surround wizard");
  form->SetClientWidth(360);
  form->SetClientHeight(160);
  TComboBox* prefix =
      HistoryCombo(form.get(), u"PrefixCombo", u"Text to insert &before each line", kMultiLinePrefixHistory, 8);
  TComboBox* suffix =
      HistoryCombo(form.get(), u"SuffixCombo", u"Text to insert &after each line", kMultiLineSuffixHistory, 56);
  auto* convert = new TCheckBox(form.get());
  convert->SetName(u"ConvertCheck");
  convert->SetParent(form.get());
  convert->SetCaption(u"&Convert existing lines to string");
  convert->SetBounds(8, 104, 250, 17);
  convert->SetChecked(true);
  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  AddOkCancelButtons(form.get(), 196, 130, ok, cancel);
  form->AfterConstruction();
  if (form->ShowModal() != mrOk) return false;
  data.Prefix = prefix->Text();
  data.Suffix = suffix->Text();
  data.Style = TSurroundTemplateStyle::stsMultiLine;
  data.CorrectQuotes = convert->Checked();
  // Empty texts are not recorded, so they never become the preset of the next call.
  if (!data.Prefix.empty()) AddSurroundHistory(kMultiLinePrefixHistory, data.Prefix, kMultiLineHistorySize);
  if (!data.Suffix.empty()) AddSurroundHistory(kMultiLineSuffixHistory, data.Suffix, kMultiLineHistorySize);
  return true;
}

// ---- class templates -----------------------------------------------------------------

void ExpandTemplate(const String& fileName, TStrings& lines, const TStrings& macros) {
  // Works in three passes: collect the parameters the file declares, ask for their values, then
  // feed every line through the expander. On entry lines may hold anything; it is replaced by the
  // file's text.
  String text;
  LoadTextFile(fileName, text);
  lines.SetText(text);
  TStringList params;
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = lines.Strings(i);
    size_t at = line.find(kDefineMacroTag);
    if (at == String::npos) continue;
    StringView rest = StringView(line).substr(at + std::char_traits<Char>::length(kDefineMacroTag));
    size_t eq = rest.find(u'=');
    // A declaration needs an equals sign with something after it; otherwise the line declares no
    // parameter.
    if (eq == StringView::npos || eq + 1 == rest.size()) continue;
    const String name(rest.substr(0, eq));
    const String description(rest.substr(eq + 1));
    int existing = -1;
    for (int j = 0; j < params.Count(); ++j) {
      if (AnsiSameText(params.Names(j), name)) existing = j;
    }
    // A repeated declaration replaces the description but keeps the first one's row and spelling.
    if (existing >= 0) {
      params.SetStrings(existing, params.Names(existing) + u"=" + description);
    } else {
      params.Add(name + u"=" + description);
    }
  }
  // Cancelling raises the silent EAbort, so callers do not get a result to test. By then lines
  // already holds the unexpanded file text.
  if (params.Count() > 0 && !ExecuteTemplateParamsDialog(params)) Abort();
  TMacroExpander expander;
  for (int i = 0; i < params.Count(); ++i) expander.DefineMacro(params.Names(i), params.ValueFromIndex(i));
  for (int i = 0; i < macros.Count(); ++i) {
    const String name = macros.Names(i);
    const String value = macros.ValueFromIndex(i);
    // The user's answers were defined first and win over the caller's macro of the same name.
    // Empty values are left undefined.
    if (value.empty() || name.empty() || expander.FindMacro(name)) continue;
    expander.DefineMacro(name, value);
  }
  for (int i = 0; i < lines.Count(); ++i) expander.AddLine(lines.Strings(i));
  lines.Assign(expander.Output());
}

// Supplies ClassName as the caller's macro, so a file that declares a ClassName parameter itself
// uses the user's answer instead.
void ExpandTemplateForClass(const String& fileName, const String& className, TStrings& lines) {
  TStringList macros;
  macros.Add(u"ClassName=" + className);
  ExpandTemplate(fileName, lines, macros);
}

}  // namespace qor

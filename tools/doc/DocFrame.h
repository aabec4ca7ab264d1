// TQorDocFrame: the documentation page of the entity dialogs.
//
// A dialog places one frame ("DocFrame") on its documentation page, calls
// LoadFromEntity when it loads its item and SaveToEntity when it stores its
// values on OK. The frame only fills and reads the item's documentation
// items (item 0 the documentation, item 1 the one-liner, TCodeItem::
// GetDocItem); whoever runs the dialog writes modified documentation back to
// the source.
//
// Load: live checks stop; the appearance is applied; the kind and language
// are remembered (the macro resolver takes the language); the memo gets the
// lines of item 0 (empty without one); the one-liner edit the lines of item
// 1 with trailing white space removed (without item 1 the edit keeps what it
// holds); both modified flags are cleared; the one-liner bar is shown
// exactly when one-liners are enabled for the language.
// Save: a modified memo writes item 0's lines and marks it modified, a
// modified one-liner edit writes item 1; an item that is missing or whose
// text was not edited stays as it was, so an untouched comment stays in the
// source character for character.
//
// Template commands go through a TDocToolsEditor over the memo whose macro
// callback is the frame's resolver: InsertTemplate (a named template at the
// caret or around the selection; an empty name shows the template popup),
// "Parameter List" (system.Parameter_List), "Default template" (the kind's
// DefaultTemplateName; a procedure or method whose "typename" is void takes
// the void variant). The "_select_entity_" macro runs the reference picker
// on the resolver's "modulename" and "location" ("." written as "::"); the
// picked path comes back with "::" written as "."; Cancel aborts silently
// and the memo stays as it was.
//
// Keys: Ctrl+Alt+1 in the memo moves the focus to the one-liner edit while
// its bar is shown. Actions: Copy and Cut while the memo has the focus and a
// selection, Paste while it has the focus; the others always. The parent
// form's OnShow and OnHide (chained to the previous handlers) stop live
// checks, so no check outlives the dialog.
//
// CommentChecksum: CRC-32 (reflected polynomial 0xEDB88320, start all ones,
// result inverted) over the low byte of each UTF-16 code unit; 0 for an
// empty text.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "platform/ui/widgets/ToolBars.h"
#include "tools/doc/DocTools.h"

namespace qor {

class TCodeItem;

inline constexpr const Char* kOneLinerHint =
    u"@One liner|Qor optionally distinguishes two separate comments per entity: \\N\\LDocumentation and One Liner. "
    u"Comment type recognition is based \\N\\Lon comment signature. If One Liners are enabled, the One Liner "
    u"\\N\\Lsignature should be different from the documentation signature.";

// What the documentation options say about the memo and the one-liner edit
// (a stand-in for the documentation profiles of the settings, which keep
// these per user).
struct TDocAppearance {
  bool DefaultFont = true;
  String FontName;
  int FontSize = 0;
  int FontCharSet = 1;
  bool WordWrap = true;
  // Per language kind (undefined, Pascal, C#).
  bool OneLiners[3] = {false, false, false};
};
TDocAppearance& DocAppearance();

// The appearance routines the documentation editor window shares.
void SetupDocMemo(TCustomMemo& memo);
void SetupOneLinerEdit(TCustomEdit& edit);

std::uint32_t CommentChecksum(StringView text);

class TQorDocFrame : public TFrame {
 public:
  // How the frame asks for a link (the reference picker unless replaced).
  using TSelectReferenceEvent =
      std::function<bool(TSourceLanguageKind language, String& moduleFileName, String& location)>;

  explicit TQorDocFrame(TComponent* owner);
  ~TQorDocFrame() override;

  void LoadFromEntity(const TCodeItem& item);
  void SaveToEntity(TCodeItem& item) const;

  String OneLinerText() const { return oneLinerEdit_->Text(); }
  void SetOneLinerText(const String& text) { oneLinerEdit_->SetText(text); }

  void UpdateAppearance();
  void InsertTemplate(const String& name);
  // "Surround with Template" of the toolbar: the template popup at the
  // lower-left corner of its button.
  void SurroundFromToolbar();
  void InsertDefaultTemplate();
  void InsertParameterList() { InsertTemplate(kParameterListTemplate); }
  void CheckSpelling();

  // Chains the form's OnShow and OnHide (see the header). While the form
  // is shown an idle handler stops live checks once the application is
  // terminating or the form has a modal result.
  void HookParentForm(TCustomForm& form);

  TDocMacroResolver& MacroResolver() { return resolver_; }
  TMemo* DocMemo() const { return memo_; }
  TEdit* OneLinerEdit() const { return oneLinerEdit_; }
  TPanel* OneLinerBar() const { return oneLinerBar_; }
  TToolbar* Toolbar() const { return toolbar_; }
  TPopupMenu* PopupMenu() const { return popup_; }
  TActionList* ActionList() const { return actions_; }
  TCodeItemKind EntityKind() const { return kind_; }
  // The folder of the documentation store (the shared data folder when
  // empty).
  void SetStoreFolder(const String& folder) { resolver_.StoreFolder = folder; }

  TSelectReferenceEvent OnSelectReference;

 protected:
  void Resize() override;

 private:
  void ApplyTemplate(const String& name, const TPoint* popupPoint);
  void StopIdleWatch();
  void UpdateActions();
  TAction* AddAction(StringView name, StringView caption, int image, std::function<void()> execute);

  TMemo* memo_ = nullptr;
  TEdit* oneLinerEdit_ = nullptr;
  TPanel* oneLinerBar_ = nullptr;
  TLabel* oneLinerLabel_ = nullptr;
  TToolbar* toolbar_ = nullptr;
  TPopupMenu* popup_ = nullptr;
  TActionList* actions_ = nullptr;
  TAction* copyAction_ = nullptr;
  TAction* cutAction_ = nullptr;
  TAction* pasteAction_ = nullptr;
  TDocMacroResolver resolver_;
  TCodeItemKind kind_ = ckNone;
  TMenuItem* toolsBtn_ = nullptr;
  TIdleHandlerId idleId_ = 0;
};

// The link a "see" template asks for: the reference picker (select) opened
// at the resolver's module and location; false when it was cancelled.
bool SelectEntityForLink(TDocMacroResolver& resolver, const TQorDocFrame::TSelectReferenceEvent& select, String& value);

}  // namespace qor

// The module link: ties one entry of the module cache to the views through
// which its module is read and changed, and owns the two module editors that
// change it.
//
//   TQorModuleLink              one counted handle of the bound entry, the
//                               edit synchronizer, editor and designer
//                               interfaces (from its factories), a Pascal
//                               editor (TRavonEditor) and a C# editor
//                               (TCSharpModuleEditor), both working on the
//                               bound module's current model, and a cache
//                               observer
//   TDelphiModuleLink           the IDE's link: its views find the IDE's
//                               edit buffer of the bound file
//   TDelphiBackGroundModuleLink an IDE link bound to one file for one
//                               operation, without undo state
//   TModLinkSynchronizer        the IDE synchronizer that tells its link of
//                               the outermost transaction's begin, reset and
//                               end, and asks it for the buffer
//   TModLinkEditorInterface     the IDE editor interface over the link's
//                               buffer; a file it opens is reported
//   TModLinkDesignerInterface   the IDE designer of the link's form
//   TDualDesignerInterface      the IDE designer while it is active, else
//                               the text designer
//
// Binding (BindModule, Id 0 unbinds; nothing for the bound Id):
//   OnModuleSwitching; under the cache lock the old entry's edit lock is
//   released and its handle dropped, the designer released and the
//   synchronizer reset; the new entry is found and moved to the front of the
//   cache; Changed (OnChange) and OnStateChanged (the entry's state, or
//   msNoSource when none was found); then OnModuleSwitched. IsEditing is
//   true from before OnModuleSwitching to before OnModuleSwitched.
//
// Edits: the outermost BeginUpdate of the link's synchronizer locks the
// bound entry for the link (EditStarted), so the cache does not swap a
// background result in while the link edits; an entry that another owner
// has locked ends the transaction with kModuleLockedByAnother, and the
// synchronizer is idle again, without the undo state that transaction had
// started. The outermost EndUpdate unlocks and re-parses at once
// (EditEnded), a reset inside a transaction releases the lock and re-parses
// (EditReset). Before the first change of a transaction the caret is
// bookmarked in the OriginalPositionBookmark slot (0..9; other values: no
// bookmark).
//
// The cache observer: a state change of the bound entry fires Changed when
// the entry is up to date, then OnStateChanged; a cleared cache list unbinds
// a link whose entry the list no longer holds (the notice is posted, so one
// bound since the clear to a newly added entry stays bound).
//
// Construction: the factories are virtual, so each concrete class calls
// Construct() at the end of its constructor, and Teardown() at the start of
// its destructor (so that the unbinding there still sees its overrides).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/cache/ModuleCache.h"
#include "editing/views/EditorInterfaces.h"
#include "ide/views/DesignerInterface.h"
#include "ide/views/EditorInterface.h"
#include "ide/views/IdeEditSynchronizer.h"
#include "platform/ota/OtaEditor.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kModuleLockedByAnother =
    u"The module %s is being changed by another tool: try again when it is done";

class IClassModuleEditor;
class ICSharpModuleEditor;
class IEntityInsightEditor;
class IPascalModuleEditor;
class IRefactoringModuleEditor;
class TCSharpModuleEditor;
class TMessagesItem;
class TModuleEditor;
class TModuleItem;
class TRavonEditor;
class TSourceLanguage;
class TTextDesignerInterface;

class TQorModuleLink : public TObject {
 public:
  using TLinkEvent = std::function<void(TQorModuleLink& sender)>;
  using TFileShownEvent = std::function<void(TQorModuleLink& sender, const String& fileName)>;
  using TStateEvent = std::function<void(TQorModuleLink& sender, TModuleState state)>;

  ~TQorModuleLink() override;
  TQorModuleLink(const TQorModuleLink&) = delete;
  TQorModuleLink& operator=(const TQorModuleLink&) = delete;

  // ---- the bound module
  // The bound entry's current model; unbound: a shared empty module item
  // that takes the language of the last bound module.
  TModuleItem* GetModuleItem() const;
  // The bound entry's errors / hints; unbound: a shared empty item.
  TMessagesItem* GetErrors() const;
  TMessagesItem* GetHints() const;
  TSourceLanguage* GetLanguage() const;
  // The C# editor for a C# module item, else the Pascal editor.
  TModuleEditor* GetModuleEditor() const;
  // The interfaces of GetModuleEditor, or the null implementations.
  IClassModuleEditor& GetClassEditor() const;
  IRefactoringModuleEditor& GetRefactoringEditor() const;
  IEntityInsightEditor& GetEntityInsightEditor() const;
  IPascalModuleEditor& GetPascalEditor() const;
  ICSharpModuleEditor& GetCSharpEditor() const;
  // '' / 0 when unbound.
  String GetFileName() const;
  int GetModuleId() const;
  // The bound entry (nullptr when unbound).
  TModuleInfo* BoundModule() const { return bound_.get(); }
  // Under the cache lock: bound and not up to date.
  bool IsStale() const;
  // Bound and the entry is up to date.
  bool IsUpToDate() const;
  // Switching to another module.
  bool IsEditing() const { return switchCount_ > 0; }
  // Bound and EnsureParsed of the entry (a parse at once on this thread when
  // it is not up to date and not locked).
  virtual bool UpdateModule();
  // Bound: Invalidate, then EnsureParsed.
  void Reparse();

  // ---- binding (see the header comment)
  void BindModule(int id);
  // Nothing without a synchronizer or inside a transaction; else the
  // cache's FindOrAddModule and BindModule with its Id (0 when none).
  void BindFile(const String& fileName);
  // BindModule(0), the designer released, the synchronizer reset and its
  // undo state discarded.
  void Unbind();
  // OnChange cleared, then Unbind.
  void Detach();
  // OnChange.
  virtual void Changed();

  // ---- the synchronizer's hooks
  // Bound: the entry locked for the link (another owner's lock:
  // kModuleLockedByAnother, nothing changed); the editor's edit result cleared; OnBeginEdit.
  // When anything after the lock fails, the lock taken is released again.
  void EditStarted();
  // The link's lock released (bound), UpdateModule, OnEditReset.
  void EditReset();
  // The link's lock level dropped (bound), UpdateModule, OnEndEdit.
  void EditEnded();

  // ---- the parts
  TEditSynchronizer* Synchronizer() const { return synchronizer_.get(); }
  TEditorInterface* EditorInterface() const { return editorInterface_.get(); }
  TDesignerInterface* DesignerInterface() const { return designerInterface_.get(); }
  TRavonEditor& PascalModuleEditor() const { return *pascalEditor_; }
  TCSharpModuleEditor& CSharpModuleEditor() const { return *csharpEditor_; }

  TLinkEvent OnBeginEdit;
  TLinkEvent OnEditReset;
  TLinkEvent OnChange;
  TLinkEvent OnEndEdit;
  TLinkEvent OnModuleSwitched;
  TLinkEvent OnModuleSwitching;
  TFileShownEvent OnFileShown;
  TStateEvent OnStateChanged;

 protected:
  TQorModuleLink();
  // The factories (designer, editor, synchronizer), the two editors wired,
  // the cache observer. Once, from the concrete class's constructor.
  void Construct();
  // The observer dropped, Unbind, the editors unwired. Idempotent; from the
  // concrete class's destructor.
  void Teardown();

  // A text designer over GetModuleItem.
  virtual std::unique_ptr<TDesignerInterface> CreateDesignerInterface();
  virtual std::unique_ptr<TEditorInterface> CreateEditorInterface() = 0;
  virtual std::unique_ptr<TEditSynchronizer> CreateSynchronizer() = 0;

  void FireFileShown(const String& fileName);

 private:
  void ModuleChanged(TModuleInfo& info);
  void ListChanged(bool cleared, int id);
  void Fire(const TLinkEvent& event);
  void FireState(TModuleState state);
  void Wire(TModuleEditor& editor);

  int switchCount_ = 0;
  std::unique_ptr<TCSharpModuleEditor> csharpEditor_;
  std::unique_ptr<TDesignerInterface> designerInterface_;
  std::unique_ptr<TEditorInterface> editorInterface_;
  TSourceLanguageKind lastLanguage_ = TSourceLanguageKind::lanPascal;
  std::shared_ptr<TModuleInfo> bound_;
  std::unique_ptr<TModuleObserver> observer_;
  std::unique_ptr<TRavonEditor> pascalEditor_;
  std::unique_ptr<TEditSynchronizer> synchronizer_;
  bool tornDown_ = false;
};

class TDelphiModuleLink;

class TModLinkSynchronizer : public TIDEEditSynchronizer {
 public:
  // Undo recording on.
  explicit TModLinkSynchronizer(TDelphiModuleLink& link);

  // The outermost level opened: the link's EditStarted; when that fails the
  // synchronizer is reset to idle and the new undo state dropped before the
  // exception passes on.
  TStrings* BeginUpdate(bool readOnly, bool force) override;
  // Inside a transaction only: the reset, then the link's EditReset.
  void Reset() override;
  // The outermost level closed by this call: the link's EditEnded.
  void EndUpdate() override;
  bool Flush() override;
  bool IsOutOfSync() override;
  std::shared_ptr<IOTAEditBuffer> FindEditBuffer() override;
  void AfterEdit() override;

 private:
  TDelphiModuleLink& link_;
};

class TModLinkEditorInterface : public TIDEEditorInterface {
 public:
  explicit TModLinkEditorInterface(TDelphiModuleLink& link) : link_(link) {}

  // The IDE integration options' UnElideMode is 2 / 1.
  [[nodiscard]] bool UnElideAtCursor() override;
  [[nodiscard]] bool UnElideModule() override;
  // The top view of the link's buffer.
  std::shared_ptr<IOTAEditView> GetEditView() override;
  // The inherited operation; when it answers true, the link's OnFileShown.
  [[nodiscard]] bool OpenFile(const String& fileName) override;

 private:
  TDelphiModuleLink& link_;
};

class TModLinkDesignerInterface : public TIDEDesignerInterface {
 public:
  explicit TModLinkDesignerInterface(TDelphiModuleLink& link) : link_(link) {}
  // The form editor of the link's buffer's module; nullptr at any missing
  // step.
  std::shared_ptr<IOTAFormEditor> GetFormEditor() override;

 private:
  TDelphiModuleLink& link_;
};

// Every designer operation goes to the current designer: the IDE designer
// when it was active at the last SelectDesigner, else the text designer.
class TDualDesignerInterface : public TDesignerInterface {
 public:
  using TModuleItemGetter = std::function<TModuleItem*()>;

  // Both designers created, the text one current, then SelectDesigner.
  TDualDesignerInterface(TDelphiModuleLink& link, TModuleItemGetter getter);
  ~TDualDesignerInterface() override;

  // The current designer released; the IDE designer when it is active, else
  // the text designer.
  void SelectDesigner();
  TDesignerInterface& Current() const { return *current_; }
  TTextDesignerInterface& TextDesigner() const { return *textDesigner_; }
  TModLinkDesignerInterface& IDEDesigner() const { return *ideDesigner_; }

  TComponent* Root() override;
  void Modified() override;
  bool IsDotNetDesigner() override;
  void AttachDesigner() override;
  int Capabilities() override;
  int DesignedClassKind(const String& className) override;
  void GetMethodNames(TCodeItem* classItem, TStrings& strings) override;
  int ComponentFieldKind(TCodeItem* fieldItem) override;
  void GetOnCreateHandler(String& name) override;
  void GetOnDestroyHandler(String& name) override;
  [[nodiscard]] bool GetEventAssignments(const String& className, const String& handlerName,
                                         TEventInfoList& list) override;
  void GetSelectedComponents(std::vector<TComponent*>& list) override;
  bool IsComponentField(TCodeItem* fieldItem) override;
  bool IsEventHandler(TCodeItem* methodItem) override;
  bool IsActive() override;
  bool IsAssignedEventHandler(TCodeItem* methodItem) override;
  void ReleaseDesigner() override;
  [[nodiscard]] bool RenameRoot(const String& className, const String& newClassName) override;
  [[nodiscard]] bool RenameComponent(const String& className, const String& oldName, const String& newName) override;
  [[nodiscard]] bool RenameEventHandler(const String& className, const String& oldName, const String& newName) override;
  void GetRootClassName(String& name) override;
  [[nodiscard]] bool DeleteComponent(const String& className, const String& componentName) override;
  bool CanSelectInDesigner() override;
  bool CanShowNonVisual() override;
  void SelectComponent(const String& className, const String& componentName) override;
  void ClearSelection() override;
  void ShowNonVisualComponents(bool show) override;

 private:
  std::unique_ptr<TTextDesignerInterface> textDesigner_;
  std::unique_ptr<TModLinkDesignerInterface> ideDesigner_;
  TDesignerInterface* current_ = nullptr;
};

class TDelphiModuleLink : public TQorModuleLink {
 public:
  TDelphiModuleLink();
  ~TDelphiModuleLink() override;

  // The dual designer chooses again, then OnChange.
  void Changed() override;
  // With a bound file: the IDE's open buffer of that file (nullptr when it
  // is not open); unbound: the IDE's top edit buffer.
  std::shared_ptr<IOTAEditBuffer> GetEditBuffer();
  // The caret bookmarked in the OriginalPositionBookmark slot when that is
  // 0..9 and the caret can be read.
  void BookmarkEditPosition();

  TModLinkSynchronizer& LinkSynchronizer() const;
  TModLinkEditorInterface& LinkEditorInterface() const;
  TDualDesignerInterface& DualDesigner() const;

  void NotifyFileShown(const String& fileName) { FireFileShown(fileName); }

 protected:
  std::unique_ptr<TDesignerInterface> CreateDesignerInterface() override;
  std::unique_ptr<TEditorInterface> CreateEditorInterface() override;
  std::unique_ptr<TEditSynchronizer> CreateSynchronizer() override;
};

// What a background link says when its file cannot be read or parsed.
inline constexpr const Char* kBackgroundModuleUnreadable = u"Cannot read or parse the module %s";

// Bound to fileName, without undo recording. When the module cannot be
// brought up to date the constructor raises EQoToolsException
// kBackgroundModuleUnreadable with the file name.
class TDelphiBackGroundModuleLink : public TDelphiModuleLink {
 public:
  explicit TDelphiBackGroundModuleLink(const String& fileName);
};

}  // namespace qor

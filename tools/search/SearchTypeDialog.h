// "Open Module containing Type": the class-like types of the known modules
// of one language, filtered as the user types, and the module of the chosen
// one opened with the caret on the type.
//
// The candidates are the known-modules store's types of the language whose
// kinds are the class kinds (ckClass .. ckRecordHelper). The filter: no
// character above a blank lists every type, else the types whose name
// contains the text ignoring case. The rows are sorted by type name (two
// modules declaring a name give two rows), each with its module's file name
// beside it. Up, Down, F4 and Ctrl+End in the filter edit move into the list
// (selecting the first row, Ctrl+End the last, when none is selected); a
// double click on a row closes with OK; OK without a selected row refuses
// with kNoModuleSelected and the dialog stays open.
//
// OpenTypeModule: a module whose file is gone refuses with
// kTypeModuleMissing; another file than the editor's (ignoring case) is
// opened through the editor; when the module is brought up to date and
// declares the type among the class kinds, the caret goes to the type's line
// and start column with the type's first line (its prolog included) on top;
// a module that no longer declares it refuses with kTypeNotInModule.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/model/services/CachedTypes.h"
#include "foundation/forms/FormEx.h"

namespace qor {

class TButton;
class TEdit;
class TEditorInterface;
class TListView;
class TModuleItem;

inline constexpr const Char* kSearchTypeCaption = u"Open Module containing Type";
inline constexpr const Char* kNoModuleSelected = u"No module selected to open";
inline constexpr const Char* kTypeModuleMissing = u"The module %s no longer exists";
inline constexpr const Char* kTypeNotInModule = u"%s is no longer declared in %s";
inline constexpr const Char* kTypeModuleNotOpened = u"The module %s could not be opened";

class TSearchTypeForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TSearchTypeForm)

 public:
  explicit TSearchTypeForm(TComponent* owner);

  // The store's types of the language, then the filter.
  void SetLanguage(TSourceLanguageKind language);
  void Filter();
  // The reference of the selected row; nullptr when none.
  const TModuleTypeRef* Selected() const;
  int MatchCount() const { return static_cast<int>(matches_.size()); }
  const TModuleTypeRef& Match(int index) const { return *matches_.at(static_cast<std::size_t>(index)); }

  bool CloseQuery() override;

  TEdit* TypeEdit = nullptr;
  TListView* ListBox = nullptr;

 private:
  void TypeEditKeyDown(TWord& key, TShiftState shift);

  TModuleTypeRefs refs_;
  std::vector<const TModuleTypeRef*> matches_;
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
};

// Shows the dialog for the language; on OK, chosen gets the selected type.
[[nodiscard]] bool ShowSearchTypeDialog(TSourceLanguageKind language, TModuleTypeRef& chosen);

// updatedModule: the editor's module brought up to date (nullptr when it
// cannot be).
void OpenTypeModule(const TModuleTypeRef& ref, TEditorInterface& editor,
                    const std::function<TModuleItem*()>& updatedModule);

}  // namespace qor

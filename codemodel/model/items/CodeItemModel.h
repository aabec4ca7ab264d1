// Two small seams of the code model.
//
// The code item model hook lets code items and parsers ask questions that
// need more than one module (which delegate types exist, which type names are
// known, where an identifier is declared, which members a class inherits)
// without the code model depending on the module cache. TCodeItemModel
// answers nothing; the module cache installs its own implementation at
// start-up (SetCodeItemModel) and DoneSourceLanguages frees it at shut-down.
// The hook is held as a shared_ptr: a caller (also a background parse) that
// asks through it keeps the instance it asked alive.
//
// Design information is what a module knows about its form: the designed
// class and, for a Pascal unit with a form file, the line of the form
// resource directive, kept correct while lines are inserted and deleted. The
// module owns its design information (TModuleItem::SetDesignInfo).
#pragma once

#include <memory>
#include <utility>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/model/items/CodeItem.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TModuleItem;
class TSourceLanguage;

// ---- the code item model hook ---------------------------------------------------

class TCodeItemModel {
 public:
  TCodeItemModel() = default;
  TCodeItemModel(const TCodeItemModel&) = delete;
  TCodeItemModel& operator=(const TCodeItemModel&) = delete;
  virtual ~TCodeItemModel() = default;

  // A delegate type item (a copy the caller owns) named name; nullptr.
  virtual std::unique_ptr<TCodeItem> FindDelegate(const String& name, const TSourceLanguage* language);
  // Adds to target the members classItem inherits from ancestors in other
  // modules; nothing.
  virtual void CollectInheritedMembers(const TCodeItem& classItem, const TCodeItem* methodItem,
                                       TCodeItem::TCodeItemList& target);
  // Always false (no implementation answers it).
  virtual bool IsKnownTypeName(const String& name);
  // Adds the names of known types of the kinds in kinds; nothing.
  virtual void GetTypeNames(TStrings& strings, TCodeItems kinds, const TSourceLanguage* language);
  // Adds the names of known delegate types; nothing.
  virtual void GetDelegateNames(TStrings& strings, const TSourceLanguage* language);
  // Where ident is declared; false.
  [[nodiscard]] virtual bool FindDeclaringModule(const TSourceLanguage* language, const String& ident, bool nameOnly,
                                                 String& moduleName, TCodeItems kinds);
};

// The installed hook; nullptr when none.
std::shared_ptr<TCodeItemModel> GetCodeItemModel();
// Installs a hook (nullptr removes it); the previous one is released.
void SetCodeItemModel(std::shared_ptr<TCodeItemModel> model);
// Releases the installed hook (shut-down).
void DoneCodeItemModel();

// The hook's answers; nothing (nullptr) without a hook.
std::unique_ptr<TCodeItem> CodeItemModelFindDelegate(const String& name, const TSourceLanguage* language);
void CodeItemModelGetTypeNames(TStrings& strings, TCodeItems kinds, const TSourceLanguage* language);
void CodeItemModelGetDelegateNames(TStrings& strings, const TSourceLanguage* language);

// ---- design information ----------------------------------------------------------

class TModuleDesignInfo : public TObject {
 public:
  // Remembers the module; CreateDesignInfo attaches the new object to it.
  explicit TModuleDesignInfo(TModuleItem& module) : module_(&module) {}
  TModuleDesignInfo(const TModuleDesignInfo&) = delete;
  TModuleDesignInfo& operator=(const TModuleDesignInfo&) = delete;
  ~TModuleDesignInfo() override = default;

  // Creates a T(module, args...), attaches it as the module's design
  // information (freeing the previous one) and answers it; the module owns it.
  template <class T, class... Args>
  static T* CreateDesignInfo(TModuleItem& module, Args&&... args);

  TModuleItem* Module() const { return module_; }
  const String& DesignClassName() const { return designClassName_; }
  void SetDesignClassName(String name) { designClassName_ = std::move(name); }
  // The module's language.
  TSourceLanguage* GetLanguage() const;
  // DesignClassName equals name by the language's case rule.
  bool SameClassName(StringView name) const;

  // Line shifting; nothing in the base.
  virtual void LinesDeleted(int line, int count);
  virtual void LinesInserted(int line, int count);

 private:
  String designClassName_;
  TModuleItem* module_;
};

// A Pascal unit's form file: FormLine is the 0-based line of the form
// resource directive.
class TDFMModuleDesignInfo : public TModuleDesignInfo {
 public:
  TDFMModuleDesignInfo(TModuleItem& module, int line) : TModuleDesignInfo(module), formLine_(line) {}

  int FormLine() const { return formLine_; }
  void SetFormLine(int line) { formLine_ = line; }

  // FormLine moves by count when it is not below line.
  void LinesDeleted(int line, int count) override;
  void LinesInserted(int line, int count) override;

 private:
  int32_t formLine_;
};

// Attaches info to module (defined with the module item).
TModuleDesignInfo* AttachDesignInfo(TModuleItem& module, std::unique_ptr<TModuleDesignInfo> info);

template <class T, class... Args>
T* TModuleDesignInfo::CreateDesignInfo(TModuleItem& module, Args&&... args) {
  auto info = std::make_unique<T>(module, std::forward<Args>(args)...);
  T* result = info.get();
  AttachDesignInfo(module, std::move(info));
  return result;
}

}  // namespace qor

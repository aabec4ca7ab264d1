/*
 * Holds the process-wide code item model hook behind a mutex and keeps a module's design
 * information in step with its text. The free functions take a shared copy of the hook under the
 * lock and call it after the lock is released, so a model may itself get or replace the hook
 * without a deadlock. TCodeItemModel's own methods leave their output arguments untouched. The
 * design information half compares class names by the language's rule and moves the form line as
 * source lines come and go.
 */
#include "codemodel/model/items/CodeItemModel.h"

#include <mutex>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A function-local static is built on first use, so the hook can be reached from the start-up code
// of other files whatever their initialisation order.
std::mutex& HookLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<TCodeItemModel>& HookSlot() {
  static std::shared_ptr<TCodeItemModel> slot;
  return slot;
}

}  // namespace

// ---- TCodeItemModel ---------------------------------------------------------------

std::unique_ptr<TCodeItem> TCodeItemModel::FindDelegate(const String&, const TSourceLanguage*) { return nullptr; }

void TCodeItemModel::CollectInheritedMembers(const TCodeItem&, const TCodeItem*, TCodeItem::TCodeItemList&) {}

bool TCodeItemModel::IsKnownTypeName(const String&) { return false; }

void TCodeItemModel::GetTypeNames(TStrings&, TCodeItems, const TSourceLanguage*) {}

void TCodeItemModel::GetDelegateNames(TStrings&, const TSourceLanguage*) {}

bool TCodeItemModel::FindDeclaringModule(const TSourceLanguage*, const String&, bool, String&, TCodeItems) {
  return false;
}

std::shared_ptr<TCodeItemModel> GetCodeItemModel() {
  std::lock_guard lock(HookLock());
  return HookSlot();
}

void SetCodeItemModel(std::shared_ptr<TCodeItemModel> model) {
  {
    std::lock_guard lock(HookLock());
    HookSlot().swap(model);
  }
  // The previous hook is released here, outside the lock.
}

void DoneCodeItemModel() { SetCodeItemModel(nullptr); }

std::unique_ptr<TCodeItem> CodeItemModelFindDelegate(const String& name, const TSourceLanguage* language) {
  const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel();
  return model ? model->FindDelegate(name, language) : nullptr;
}

void CodeItemModelGetTypeNames(TStrings& strings, TCodeItems kinds, const TSourceLanguage* language) {
  if (const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel()) model->GetTypeNames(strings, kinds, language);
}

void CodeItemModelGetDelegateNames(TStrings& strings, const TSourceLanguage* language) {
  if (const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel()) model->GetDelegateNames(strings, language);
}

// ---- design information ------------------------------------------------------------

TSourceLanguage* TModuleDesignInfo::GetLanguage() const { return module_->GetLanguage(); }

bool TModuleDesignInfo::SameClassName(StringView name) const {
  const TSourceLanguage* language = GetLanguage();
  if (language != nullptr) return language->SameName(designClassName_, name);
  // Without a language object the language kind decides: TForm1 and tform1 differ in C# and match
  // otherwise.
  return module_->GetLanguageKind() == TSourceLanguageKind::lanCSharp ? StringView(designClassName_) == name
                                                                      : AnsiSameText(designClassName_, name);
}

void TModuleDesignInfo::LinesDeleted(int, int) {}
void TModuleDesignInfo::LinesInserted(int, int) {}

void TDFMModuleDesignInfo::LinesDeleted(int line, int count) {
  // The count is widened before it is negated, so even the smallest int has a valid negative.
  // Deleting 3 lines gives a delta of -3.
  formLine_ = ShiftLine(formLine_, line, -static_cast<int64_t>(count));
}

void TDFMModuleDesignInfo::LinesInserted(int line, int count) { formLine_ = ShiftLine(formLine_, line, count); }

TModuleDesignInfo* AttachDesignInfo(TModuleItem& module, std::unique_ptr<TModuleDesignInfo> info) {
  // info is empty after the move, so the answer is read back from the module.
  module.SetDesignInfo(std::move(info));
  return module.DesignInfo();
}

}  // namespace qor

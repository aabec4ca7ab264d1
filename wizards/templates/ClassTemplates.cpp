#include "wizards/templates/ClassTemplates.h"

#include <memory>

#include "foundation/core/QoExceptions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

std::unique_ptr<TCodeTemplateRegistry>& RegistrySlot() {
  static std::unique_ptr<TCodeTemplateRegistry> registry;
  return registry;
}

}  // namespace

TSourceLanguageKind TemplateLanguage(const String& fileName) {
  return SameText(ExtractFileExt(fileName), u".cs") ? TSourceLanguageKind::lanCSharp : TSourceLanguageKind::lanPascal;
}

String TemplateBaseName(const String& fileName) { return ChangeFileExt(ExtractFileName(fileName), u""); }

String TemplateBitmapFile(const String& fileName) { return ChangeFileExt(fileName, u".bmp"); }

bool TCodeTemplateRegistry::Message(const String& text, int kind) const {
  bool cancel = false;
  if (callback_) callback_(text, kind, cancel);
  return cancel;
}

void TCodeTemplateRegistry::RegisterTemplate(const String& fileName, const String& name, const String& palettePage) {
  TStringList items;
  items.Add(fileName);
  items.Add(palettePage);
  TRegistry reg(TRootKey::CurrentUser);
  if (!reg.OpenKey(kClassTemplatesKey, true)) {
    throw ERegistryException(Format(u"Failed to create key %s", {String(kClassTemplatesKey)}));
  }
  reg.WriteString(name, items.CommaText());
}

bool TCodeTemplateRegistry::IsRegistered(const String& name) const { return GetTemplate(name).has_value(); }

std::optional<TClassTemplate> TCodeTemplateRegistry::GetTemplate(const String& name) const {
  try {
    TRegistry reg(TRootKey::CurrentUser, true);
    if (!reg.OpenKeyReadOnly(kClassTemplatesKey) || !reg.ValueExists(name)) return std::nullopt;
    TStringList items;
    items.SetCommaText(reg.ReadString(name));
    if (items.Count() == 0) return std::nullopt;
    TClassTemplate result;
    result.Name = name;
    result.FileName = Trim(items.Get(0));
    if (items.Count() > 1) result.PalettePage = Trim(items.Get(1));
    return result;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

std::vector<String> TCodeTemplateRegistry::TemplateNames() const {
  TRegistry reg(TRootKey::CurrentUser, true);
  if (!reg.OpenKeyReadOnly(kClassTemplatesKey)) return {};
  TStringList names;
  reg.GetValueNames(names);
  return names.ToVector();
}

std::vector<TClassTemplate> TCodeTemplateRegistry::Templates() const {
  std::vector<TClassTemplate> templates;
  for (const String& name : TemplateNames()) {
    if (std::optional<TClassTemplate> found = GetTemplate(name)) templates.push_back(*found);
  }
  return templates;
}

std::vector<String> TCodeTemplateRegistry::PalettePages() const {
  std::vector<String> pages;
  for (const TClassTemplate& t : Templates()) {
    bool known = false;
    for (const String& page : pages) known = known || SameText(page, t.PalettePage);
    if (!known) pages.push_back(t.PalettePage);
  }
  return pages;
}

void TCodeTemplateRegistry::AddTemplate(const String& fileName, const String& name, const String& palettePage) {
  String templateName = Trim(name);
  if (templateName.empty()) templateName = TemplateBaseName(fileName);
  if (templateName.empty()) throw EQoToolsException(kUndefinedTemplate);
  if (IsRegistered(templateName)) {
    if (Message(Format(kReplaceTemplate, {templateName}), kTemplateQuestion)) Abort();
    UnregisterTemplate(templateName);
  }
  RegisterTemplate(fileName, templateName, palettePage);
  String text = Format(kTemplateAdded, {templateName});
  const String bitmap = TemplateBitmapFile(fileName);
  if (!FileExists(bitmap)) text += String(u"\r") + kCreateBitmapHint + u"\r" + bitmap;
  Message(text, kTemplateNotice);
}

void TCodeTemplateRegistry::UnregisterTemplate(const String& name) {
  try {
    TRegistry reg(TRootKey::CurrentUser);
    if (reg.OpenKey(kClassTemplatesKey, false)) (void)reg.DeleteValue(name);
  } catch (const Exception&) {
  }
}

TCodeTemplateRegistry& CodeTemplateRegistry() {
  std::unique_ptr<TCodeTemplateRegistry>& slot = RegistrySlot();
  if (!slot) slot = std::make_unique<TCodeTemplateRegistry>();
  return *slot;
}

void FreeCodeTemplateRegistry() { RegistrySlot().reset(); }

}  // namespace qor

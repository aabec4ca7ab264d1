// The class template palette: the menus that apply, open and unregister
// the registered templates (ClassTemplates.h), their images, and the
// repository the explorer and the commands reach them through.
//
// Apply menu (TTemplatePopupBuilder), for a language: one submenu per
// palette page (the page trimmed, kDefaultPalettePage when empty; pages
// compared ignoring case, in the order the templates come), holding a
// TApplyTemplateItem per template of the language, captioned with its name
// (trimmed, else the file's base name), hinted kApplyTemplateHint, with the
// template's image. When the top level holds exactly one submenu, its items
// move up and the submenu goes. A language of lanUndefined counts as
// Pascal.
//
// Images (TemplateImages, one shared list made on first use): index 0 the
// default image; a template's ".bmp" beside its file is read once (an
// uncompressed Windows bitmap of 1, 4, 8, 24 or 32 bits, of the list's 16
// by 16), added with the colour of its bottom-left pixel as transparent,
// and its index remembered by path. A missing or unreadable bitmap gives 0.
//
// The repository (ClassTemplateRepository, made on first use): the
// registry's message callback shows kind 0 as an information box with OK,
// kind 1 with OK and Cancel (cancel unless OK), any other kind as an error
// box; the events OnApplyTemplate and OnOpenTemplate, called by the items'
// clicks; the open and unregister menus (every template of the language,
// by name, in the store's order); ShowPopup, the apply menu as a popup at
// the mouse position, pending messages run afterwards; AddTemplateFromFile,
// which registers a file chosen in the "Class Template" dialog
// (CreateTemplateDialog.h).
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Menus.h"
#include "wizards/templates/ClassTemplates.h"

namespace qor {

inline constexpr const Char* kApplyTemplateHint = u"Apply %s template";

// Reads an uncompressed Windows bitmap file; false when it is none.
[[nodiscard]] bool ReadBitmapFile(const String& fileName, TBitmap& bitmap);

class TTemplateImages {
 public:
  TTemplateImages();
  TImageList& Images() { return images_; }
  int ImageIndexOf(const String& templateFileName);

 private:
  TImageList images_;
  std::map<String, int> loaded_;
};

TTemplateImages& TemplateImages();

// ---- the menu items

class TClassTemplateItem : public TMenuItem {
 public:
  TClassTemplateItem(TComponent* owner, String fileName, String templateName);
  const String& FileName() const { return fileName_; }
  const String& TemplateName() const { return templateName_; }

 private:
  String fileName_;
  String templateName_;
};

class TApplyTemplateItem : public TClassTemplateItem {
 public:
  TApplyTemplateItem(TComponent* owner, String fileName, String templateName);
};

class TOpenTemplateItem : public TClassTemplateItem {
 public:
  TOpenTemplateItem(TComponent* owner, String fileName, String templateName);
};

class TUnregisterTemplateItem : public TClassTemplateItem {
 public:
  TUnregisterTemplateItem(TComponent* owner, String fileName, String templateName);
};

// ---- the apply menu

class TTemplatePopupBuilder {
 public:
  explicit TTemplatePopupBuilder(TSourceLanguageKind language) : language_(language) {}
  // Clears the item and fills it.
  void Fill(TMenuItem& target);

 private:
  TSourceLanguageKind language_;
};

// ---- the repository

using TTemplateFileEvent = std::function<void(const String& fileName)>;

class TClassTemplateRepository {
 public:
  // Installs the registry's message callback; the destructor removes it.
  TClassTemplateRepository();
  ~TClassTemplateRepository();
  TClassTemplateRepository(const TClassTemplateRepository&) = delete;
  TClassTemplateRepository& operator=(const TClassTemplateRepository&) = delete;

  void ApplyTemplate(const String& fileName);
  void OpenTemplate(const String& fileName);
  void FillApplyMenu(TMenuItem& item, TSourceLanguageKind language);
  void FillOpenMenu(TMenuItem& item, TSourceLanguageKind language);
  void FillUnregisterMenu(TMenuItem& item, TSourceLanguageKind language);
  // The apply menu as a popup at the mouse position; false when the
  // language has no template (nothing is shown then).
  [[nodiscard]] bool ShowPopup(TSourceLanguageKind language);
  // Registers a file through the "Class Template" dialog; false when it
  // was cancelled or Install was off.
  [[nodiscard]] bool AddTemplateFromFile(TSourceLanguageKind language);

  TTemplateFileEvent OnApplyTemplate;
  TTemplateFileEvent OnOpenTemplate;
};

TClassTemplateRepository& ClassTemplateRepository();
void FreeClassTemplateRepository();

}  // namespace qor

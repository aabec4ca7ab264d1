// The registry of class templates: source files of class members that can
// be pasted into any class (ExpandTemplateForClass of SurroundHandler.h
// expands them), registered by name and grouped into palette pages.
//
// Store: the key kClassTemplatesKey of the current user, one string value
// per template, named after the template, holding the comma text of the
// standard string list (items separated by commas, an item with blanks,
// commas or quotes in double quotes) of two items: the template file's full
// path and its palette page. Reading trims the items; one item gives an
// empty page; no item, or a value that cannot be read, is no template.
//
// A file whose extension is ".cs" (ignoring case) is a C# template; any
// other file a Pascal one (TemplateLanguage).
//
// AddTemplate: the name trimmed, else the file name without folder and
// extension, else kUndefinedTemplate is raised; a name that is taken asks
// kReplaceTemplate (kind 1) and Cancel ends silently (EAbort) with the old
// registration kept, OK unregisters it; then the file is registered and
// kTemplateAdded (kind 0) names it, followed, when no ".bmp" beside the
// file exists, by a CR, kCreateBitmapHint, a CR and that bitmap's path.
//
// The messages go to the message callback (text, kind, cancel): kind 0 a
// notice, kind 1 a question whose cancel is set when the answer is not OK.
// Without a callback nothing is shown and a question is answered OK.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kClassTemplatesKey = u"\\Software\\Orvel Software\\Shared\\Templates";
inline constexpr const Char* kDefaultPalettePage = u"Templates";
inline constexpr const Char* kUndefinedTemplate = u"Undefined Template is not registered";
inline constexpr const Char* kReplaceTemplate = u"A template named %s already exists. Replace?";
inline constexpr const Char* kTemplateAdded = u"Template %s has been added to the palette";
inline constexpr const Char* kCreateBitmapHint = u"To replace the default image, create bitmap";

inline constexpr int kTemplateNotice = 0;
inline constexpr int kTemplateQuestion = 1;

struct TClassTemplate {
  String Name;
  String FileName;
  String PalettePage;
};

using TTemplateMessageCallback = std::function<void(const String& text, int kind, bool& cancel)>;

// lanCSharp for ".cs", else lanPascal.
TSourceLanguageKind TemplateLanguage(const String& fileName);
// The file name without folder and extension.
String TemplateBaseName(const String& fileName);
// The template file's path with the extension ".bmp".
String TemplateBitmapFile(const String& fileName);

class TCodeTemplateRegistry {
 public:
  void RegisterTemplate(const String& fileName, const String& name, const String& palettePage);
  bool IsRegistered(const String& name) const;
  // nullopt when there is no such template (or it cannot be read).
  std::optional<TClassTemplate> GetTemplate(const String& name) const;
  // The value names, in the store's order; empty without the key.
  std::vector<String> TemplateNames() const;
  // Every readable template, in that order.
  std::vector<TClassTemplate> Templates() const;
  // The distinct palette pages (ignoring case), in that order.
  std::vector<String> PalettePages() const;
  void AddTemplate(const String& fileName, const String& name, const String& palettePage);
  // Errors while deleting are ignored.
  void UnregisterTemplate(const String& name);

  void SetMessageCallback(TTemplateMessageCallback callback) { callback_ = std::move(callback); }
  const TTemplateMessageCallback& MessageCallback() const { return callback_; }

 private:
  // True when cancelled.
  bool Message(const String& text, int kind) const;

  TTemplateMessageCallback callback_;
};

TCodeTemplateRegistry& CodeTemplateRegistry();
void FreeCodeTemplateRegistry();

}  // namespace qor

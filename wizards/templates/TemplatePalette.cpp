/*
 * Turns the registered templates into menus whose items act on click, and keeps the state those
 * menus share. Each Fill method clears its target and builds new items from the registry's current
 * templates; an item stores only a file name and a template name and looks up the repository or
 * the registry when clicked. The image list and the repository sit in function-local slots, are
 * created by their first accessor call and live until FreeClassTemplateRepository. Bitmap files
 * are checked against their own size before a pixel is read, and one that is turned down leads to
 * the built-in image.
 */
#include "wizards/templates/TemplatePalette.h"

#include <cstdint>
#include <string>

#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "wizards/templates/CreateTemplateDialog.h"

namespace qor {

namespace {

// A template bitmap is small; a larger file is no template image.
constexpr std::size_t kMaxBitmapBytes = 1 << 20;

// Reads a little-endian number by starting at its highest byte: 36 04 00 00 (hex) gives 0x436, or
// 1078. There is no bounds check here, so the caller must know that at + bytes lies within b.
uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Red goes into the lowest byte and blue into the third, so pure red is 0x0000FF.
TColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16));
}

// The slot is handed out by reference so that one function can fill it and another can reset it.
std::unique_ptr<TTemplateImages>& ImagesSlot() {
  static std::unique_ptr<TTemplateImages> images;
  return images;
}

std::unique_ptr<TClassTemplateRepository>& RepositorySlot() {
  static std::unique_ptr<TClassTemplateRepository> repository;
  return repository;
}

bool OfLanguage(const TClassTemplate& t, TSourceLanguageKind language) {
  // Any language but C# is folded into Pascal before the comparison, which is why an undefined
  // language still finds templates.
  const TSourceLanguageKind wanted =
      language == TSourceLanguageKind::lanCSharp ? TSourceLanguageKind::lanCSharp : TSourceLanguageKind::lanPascal;
  return TemplateLanguage(t.FileName) == wanted;
}

// The language's templates, in the store's order.
std::vector<TClassTemplate> TemplatesOf(TSourceLanguageKind language) {
  std::vector<TClassTemplate> templates;
  for (const TClassTemplate& t : CodeTemplateRegistry().Templates()) {
    if (OfLanguage(t, language)) templates.push_back(t);
  }
  return templates;
}

void ShowTemplateMessage(const String& text, int kind, bool& cancel) {
  TModalResult result = mrOk;
  if (kind == kTemplateNotice) {
    result = AskUser(text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
  } else if (kind == kTemplateQuestion) {
    result = AskUser(text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
  } else {
    result = AskUser(text, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
  }
  // Closing the box in any way other than OK cancels, whichever kind was shown; the value passed
  // in is always overwritten.
  cancel = result != mrOk;
}

// The built-in image: a page with a folded corner, magenta around it.
TBitmap DefaultTemplateImage() {
  TBitmap bitmap(16, 16);
  bitmap.Fill(TRect{0, 0, 16, 16}, clFuchsia);
  bitmap.Fill(TRect{3, 1, 13, 15}, clWhite);
  for (int y = 1; y < 15; ++y) {
    bitmap.SetPixel(3, y, clBlack);
    bitmap.SetPixel(12, y, clBlack);
  }
  for (int x = 3; x < 13; ++x) {
    bitmap.SetPixel(x, 1, clBlack);
    bitmap.SetPixel(x, 14, clBlack);
  }
  return bitmap;
}

}  // namespace

bool ReadBitmapFile(const String& fileName, TBitmap& bitmap) {
  std::string b;
  try {
    if (!FileExists(fileName)) return false;
    // Asking for one byte more than the limit lets the size check below tell an oversized file
    // from one of exactly the limit.
    b = ReadFileBytes(fileName, kMaxBitmapBytes + 1);
  } catch (const std::exception&) {
    return false;
  }
  // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
  // below, up to byte 49, all exist.
  if (b.size() > kMaxBitmapBytes || b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t offBits = Le(b, 10, 4);
  const uint32_t headerSize = Le(b, 14, 4);
  const auto width = static_cast<int32_t>(Le(b, 18, 4));
  const auto rawHeight = static_cast<int32_t>(Le(b, 22, 4));
  const uint32_t bitCount = Le(b, 28, 2);
  const uint32_t compression = Le(b, 30, 4);
  uint32_t colours = Le(b, 46, 4);
  // Bounding the height on both sides makes its negation below safe and, with the width limit,
  // keeps the size arithmetic small.
  if (headerSize < 40 || width <= 0 || width > 4096 || rawHeight == 0 || rawHeight < -4096 || rawHeight > 4096) {
    return false;
  }
  if (compression != 0 && !(compression == 3 && bitCount == 32)) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  // A colour count of zero stands for the full palette of that depth, for example 16 entries at 4
  // bits.
  if (bitCount <= 8 && colours == 0) colours = 1u << bitCount;
  const std::size_t palette = 14 + static_cast<std::size_t>(headerSize);
  // The count is limited first, so colours * 4 cannot overflow, and the whole palette must lie
  // inside the file.
  if (bitCount <= 8 && (colours > 256 || palette + colours * 4 > b.size())) return false;
  // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
  // 3 words, so 12 bytes.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
  // The offset is tested first because b.size() - offBits would wrap around if it were larger than
  // the file.
  if (offBits > b.size() || stride * static_cast<std::size_t>(height) > b.size() - offBits) return false;
  // The caller's bitmap is untouched up to here; a failure after this point leaves it resized and
  // partly drawn, so its content counts only when the result is true.
  bitmap.SetSize(width, height);
  for (int row = 0; row < height; ++row) {
    const std::size_t line = offBits + stride * static_cast<std::size_t>(row);
    // A positive height means the rows are stored bottom first: with 16 rows, row 0 of the file
    // lands at y = 15.
    const int y = topDown ? row : height - 1 - row;
    for (int x = 0; x < width; ++x) {
      TColor colour = clBlack;
      if (bitCount >= 24) {
        const std::size_t at = line + static_cast<std::size_t>(x) * (bitCount / 8);
        // Pixels are stored blue, green, red, hence the reversed indexes; a fourth byte at 32 bits
        // is skipped.
        colour = Rgb(static_cast<uint8_t>(b[at + 2]), static_cast<uint8_t>(b[at + 1]), static_cast<uint8_t>(b[at]));
      } else {
        const std::size_t bit = static_cast<std::size_t>(x) * bitCount;
        const auto byte = static_cast<uint8_t>(b[line + bit / 8]);
        // The leftmost pixel occupies the highest bits of a byte. At 4 bits, x = 5 starts at bit
        // 20, which is byte 2 with shift 8 - 4 - 4 = 0, the low half.
        const unsigned shift = 8 - bitCount - static_cast<unsigned>(bit % 8);
        const uint32_t index = (byte >> shift) & ((1u << bitCount) - 1);
        // A short palette can be smaller than the depth allows, so an index beyond it would read
        // bytes that are not palette entries.
        if (index >= colours) return false;
        const std::size_t entry = palette + index * 4;
        colour =
            Rgb(static_cast<uint8_t>(b[entry + 2]), static_cast<uint8_t>(b[entry + 1]), static_cast<uint8_t>(b[entry]));
      }
      bitmap.SetPixel(x, y, colour);
    }
  }
  return true;
}

// ---- images

TTemplateImages::TTemplateImages() : images_(nullptr) {
  images_.SetName(u"TemplateImages");
  // This must be the first image added, since ImageIndexOf uses index 0 as its fallback.
  images_.AddMasked(DefaultTemplateImage(), clFuchsia);
}

int TTemplateImages::ImageIndexOf(const String& templateFileName) {
  const String path = TemplateBitmapFile(templateFileName);
  if (const auto it = loaded_.find(path); it != loaded_.end()) return it->second;
  int index = 0;
  TBitmap bitmap;
  // The read comes first, so the size is compared, and the corner pixel taken, only on a bitmap
  // that was filled completely.
  if (ReadBitmapFile(path, bitmap) && bitmap.Width() == images_.Width() && bitmap.Height() == images_.Height()) {
    index = images_.AddMasked(bitmap, bitmap.Pixel(0, bitmap.Height() - 1));
  }
  // Failures are remembered as 0 too, so a bitmap that appears or changes later is not picked up
  // while this list exists.
  loaded_[path] = index;
  return index;
}

TTemplateImages& TemplateImages() {
  std::unique_ptr<TTemplateImages>& slot = ImagesSlot();
  if (!slot) slot = std::make_unique<TTemplateImages>();
  return *slot;
}

// ---- the menu items

TClassTemplateItem::TClassTemplateItem(TComponent* owner, String fileName, String templateName)
    : TMenuItem(owner), fileName_(std::move(fileName)), templateName_(std::move(templateName)) {
  // Uses the member, because the parameter of nearly the same name has already been moved from.
  SetCaption(templateName_);
}

TApplyTemplateItem::TApplyTemplateItem(TComponent* owner, String fileName, String templateName)
    : TClassTemplateItem(owner, std::move(fileName), std::move(templateName)) {
  SetHint(Format(kApplyTemplateHint, {TemplateName()}));
  // The repository is looked up at the click, not captured, so the handler assigned at that time
  // is the one that runs.
  OnClick = [this](TObject*) { ClassTemplateRepository().ApplyTemplate(FileName()); };
}

TOpenTemplateItem::TOpenTemplateItem(TComponent* owner, String fileName, String templateName)
    : TClassTemplateItem(owner, std::move(fileName), std::move(templateName)) {
  OnClick = [this](TObject*) { ClassTemplateRepository().OpenTemplate(FileName()); };
}

TUnregisterTemplateItem::TUnregisterTemplateItem(TComponent* owner, String fileName, String templateName)
    : TClassTemplateItem(owner, std::move(fileName), std::move(templateName)) {
  // Unregistering goes by template name, unlike applying and opening, which pass the file name.
  OnClick = [this](TObject*) { CodeTemplateRegistry().UnregisterTemplate(TemplateName()); };
}

// ---- the apply menu

void TTemplatePopupBuilder::Fill(TMenuItem& target) {
  target.Clear();
  TTemplateImages& images = TemplateImages();
  for (const TClassTemplate& t : TemplatesOf(language_)) {
    String page = Trim(t.PalettePage);
    if (page.empty()) page = kDefaultPalettePage;
    String name = Trim(t.Name);
    if (name.empty()) name = TemplateBaseName(t.FileName);
    TMenuItem* submenu = nullptr;
    for (int i = 0; i < target.Count() && submenu == nullptr; ++i) {
      // The first spelling of a page wins: after "Forms", a template on page "forms" joins the
      // same submenu.
      if (SameText(target.Items(i)->Caption(), page)) submenu = target.Items(i);
    }
    if (submenu == nullptr) {
      submenu = new TMenuItem(target.Owner());
      submenu->SetCaption(page);
      target.Add(submenu);
    }
    auto* item = new TApplyTemplateItem(target.Owner(), t.FileName, name);
    item->SetImageIndex(images.ImageIndexOf(t.FileName));
    submenu->Add(item);
  }
  // Every template was put into a submenu, so a count of one means a single page, whose extra
  // level would be of no use.
  if (target.Count() == 1) {
    TMenuItem* only = target.Items(0);
    while (only->Count() > 0) {
      // Taking item 0 until none is left keeps the order, and the submenu is empty before it is
      // deleted.
      TMenuItem* item = only->Items(0);
      only->Remove(item);
      target.Add(item);
    }
    target.Remove(only);
    delete only;
  }
}

// ---- the repository

TClassTemplateRepository::TClassTemplateRepository() {
  CodeTemplateRegistry().SetMessageCallback(&ShowTemplateMessage);
}

TClassTemplateRepository::~TClassTemplateRepository() { CodeTemplateRegistry().SetMessageCallback(nullptr); }

void TClassTemplateRepository::ApplyTemplate(const String& fileName) {
  // Without a handler the click does nothing.
  if (OnApplyTemplate) OnApplyTemplate(fileName);
}

void TClassTemplateRepository::OpenTemplate(const String& fileName) {
  if (OnOpenTemplate) OnOpenTemplate(fileName);
}

void TClassTemplateRepository::FillApplyMenu(TMenuItem& item, TSourceLanguageKind language) {
  TTemplatePopupBuilder(language).Fill(item);
}

void TClassTemplateRepository::FillOpenMenu(TMenuItem& item, TSourceLanguageKind language) {
  item.Clear();
  for (const TClassTemplate& t : TemplatesOf(language))
    item.Add(new TOpenTemplateItem(item.Owner(), t.FileName, t.Name));
}

void TClassTemplateRepository::FillUnregisterMenu(TMenuItem& item, TSourceLanguageKind language) {
  item.Clear();
  for (const TClassTemplate& t : TemplatesOf(language)) {
    item.Add(new TUnregisterTemplateItem(item.Owner(), t.FileName, t.Name));
  }
}

bool TClassTemplateRepository::ShowPopup(TSourceLanguageKind language) {
  TPopupMenu popup(nullptr);
  popup.SetName(u"ClassTemplatePopup");
  popup.SetImages(&TemplateImages().Images());
  TTemplatePopupBuilder(language).Fill(popup.Items());
  // An empty menu is reported to the caller before anything is shown.
  if (popup.Items().Count() == 0) return false;
  TApplication* application = Application();
  const TPoint at = application != nullptr ? application->Screen().CursorPos() : TPoint{};
  popup.Popup(at.X, at.Y);
  // The popup is a local, so messages are run while its items still exist; a click delivered here
  // can still reach its handler.
  if (application != nullptr) application->ProcessMessages();
  return true;
}

bool TClassTemplateRepository::AddTemplateFromFile(TSourceLanguageKind language) {
  TCreateTemplateDialog dialog;
  dialog.SetLanguage(language);
  dialog.SetPages(CodeTemplateRegistry().PalettePages());
  // A folder the dialog already has is kept; the shared one only fills a gap.
  if (dialog.InitialDir().empty()) dialog.SetInitialDir(SharedTemplatesDir());
  if (!dialog.Execute() || !dialog.Install()) return false;
  CodeTemplateRegistry().AddTemplate(dialog.FileName(), dialog.TemplateName(), dialog.PalettePage());
  return true;
}

TClassTemplateRepository& ClassTemplateRepository() {
  std::unique_ptr<TClassTemplateRepository>& slot = RepositorySlot();
  if (!slot) slot = std::make_unique<TClassTemplateRepository>();
  return *slot;
}

// References obtained earlier are invalid afterwards, and a later accessor call builds a new
// repository without the assigned events. The repository's destructor calls the registry, which
// must still be usable at this point.
void FreeClassTemplateRepository() {
  RepositorySlot().reset();
  ImagesSlot().reset();
}

}  // namespace qor

// The class templates: their registry values (the standard list's comma
// text), adding and replacing a template with its messages, the apply
// menu per language and palette page, the template images, the popup and
// the "Class Template" dialog.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "wizards/templates/ClassTemplates.h"
#include "wizards/templates/CreateTemplateDialog.h"
#include "wizards/templates/TemplatePalette.h"

namespace qor {
namespace {

// A Windows bitmap file of width x height pixels, 24 bits, bottom-up rows;
// pixel(x, y) with y from the top.
std::string Bitmap24(int width, int height, TColor (*pixel)(int x, int y)) {
  // Rows in a bitmap file are padded to a multiple of four bytes. A width of 5 needs 15 bytes and
  // gets 16, while a width of 16 needs 48 and gets exactly 48.
  const int stride = (width * 3 + 3) / 4 * 4;
  const int size = 54 + stride * height;
  std::string b(static_cast<size_t>(size), '\0');
  // Writes the low byte first, as the format wants its numbers: put(10, 54, 4) stores 54, 0, 0, 0.
  // The buffer was filled with zeros, so header fields that are not put here stay zero.
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int row = 0; row < height; ++row) {
    // The first row in the file is the bottom row of the picture: with a height of 16, row 0 asks
    // the callback for y = 15.
    const int y = height - 1 - row;
    for (int x = 0; x < width; ++x) {
      const TColor c = pixel(x, y);
      const size_t at = 54 + static_cast<size_t>(row * stride + x * 3);
      // TColor has red in its low byte while the file stores blue first, so the colour 0x0000FF is
      // written as 0, 0, 255.
      b[at] = static_cast<char>((c >> 16) & 0xFF);  // blue
      b[at + 1] = static_cast<char>((c >> 8) & 0xFF);
      b[at + 2] = static_cast<char>(c & 0xFF);  // red
    }
  }
  return b;
}

class ClassTemplatesTest : public testing::Test {
 protected:
  // The members are built before this body runs, so home_ is in place when the repository is made
  // afresh. The handler reads answer_ at the moment of each question, which lets a test change the
  // answer between two calls.
  ClassTemplatesTest()
      : questions_([this](TDialogRequest& request) {
          shown_.push_back(ToUtf8(request.text));
          return answer_;
        }) {
    FreeClassTemplateRepository();
    FreeCodeTemplateRegistry();
    (void)ClassTemplateRepository();
  }
  // The body of a destructor runs before the members go, so both global objects are freed while
  // app_ and home_ still exist.
  ~ClassTemplatesTest() override {
    FreeClassTemplateRepository();
    FreeCodeTemplateRegistry();
  }
  // Goes to the registry directly instead of through CodeTemplateRegistry(), so a test compares
  // the stored text and not what the reader makes of it. A key that cannot be opened gives "<no
  // key>", which cannot be mistaken for an empty value.
  std::string RawValue(const String& name) {
    TRegistry reg(TRootKey::CurrentUser, true);
    if (!reg.OpenKeyReadOnly(kClassTemplatesKey)) return "<no key>";
    return ToUtf8(reg.ReadString(name));
  }
  // ASSERT_TRUE returns from this helper alone on failure; the calling test is marked as failed
  // but runs on.
  void WriteRaw(const String& name, const String& value) {
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(kClassTemplatesKey, true));
    reg.WriteString(name, value);
  }
  // Captions of a menu, depth first, submenus as "Page/Item".
  static std::vector<std::string> Paths(const TMenuItem& menu, const std::string& prefix = "") {
    std::vector<std::string> paths;
    for (int i = 0; i < menu.Count(); ++i) {
      const TMenuItem* item = menu.Items(i);
      const std::string caption = prefix + ToUtf8(StripHotKey(item->Caption()));
      // An item with children adds the paths of its children and not its own: a submenu Tools with
      // B and D gives "Tools/B" and "Tools/D". An item without children counts as a leaf.
      if (item->Count() > 0) {
        for (const std::string& p : Paths(*item, caption + "/")) paths.push_back(p);
      } else {
        paths.push_back(caption);
      }
    }
    return paths;
  }

  TApplication app_;
  test::HomeScope home_;
  test::TempDir dir_;
  std::vector<std::string> shown_;
  TModalResult answer_ = mrOk;
  // Declared last, so it is destroyed first: the handler uses shown_ and answer_ and must be gone
  // before they are.
  QuestionHandlerScope questions_;
};

TEST_F(ClassTemplatesTest, APathWithBlanksCommasAndQuotesComesBack) {
  const String file = FromUtf8(dir_.File("my dir/a,b \"x\".pas"));
  CodeTemplateRegistry().RegisterTemplate(file, u"T1", u"My Page");
  // Both items need quotes, the path for its blank, comma and quotes, the page for its blank.
  // Quotes inside the path are doubled, so "x" is stored as ""x"".
  EXPECT_EQ(RawValue(u"T1"), "\"" + dir_.File("my dir/a,b \"\"x\"\".pas") + "\",\"My Page\"");
  const std::optional<TClassTemplate> found = CodeTemplateRegistry().GetTemplate(u"T1");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->FileName, file);
  EXPECT_EQ(ToUtf8(found->PalettePage), "My Page");
}

TEST_F(ClassTemplatesTest, ValuesAreReadByTheStandardListsRules) {
  struct Case {
    const char* value;
    bool found;
    const char* file;
    const char* page;
  };
  // In the third case the blanks around the quoted items are dropped by the list, and the blanks
  // inside " Tools " are expected to be gone from the page as well. The empty value has no file
  // name and counts as no template.
  const Case cases[] = {
      {"/t/a.pas", true, "/t/a.pas", ""},
      {"/t/a.pas,Tools", true, "/t/a.pas", "Tools"},
      {" \"/t/a.pas\" , \" Tools \"", true, "/t/a.pas", "Tools"},
      {"", false, "", ""},
      // An unquoted blank ends an item, as the standard list reads it.
      {"/t/my dir/a.pas,Tools", true, "/t/my", "dir/a.pas"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A value name of its own for each case, R1 to R5, so that no case can read what an earlier
    // one wrote.
    const String name = u"R" + IntToStr(++n);
    WriteRaw(name, FromUtf8(c.value));
    const std::optional<TClassTemplate> found = CodeTemplateRegistry().GetTemplate(name);
    EXPECT_EQ(found.has_value(), c.found) << c.value;
    // Without a template there is nothing to compare. If one was expected, the check above has
    // already failed.
    if (!found) continue;
    EXPECT_EQ(ToUtf8(found->FileName), c.file) << c.value;
    EXPECT_EQ(ToUtf8(found->PalettePage), c.page) << c.value;
  }
  EXPECT_FALSE(CodeTemplateRegistry().IsRegistered(u"Nobody"));
}

TEST_F(ClassTemplatesTest, AddingNamesTheTemplateAndTheBitmapToCreate) {
  const String file = FromUtf8(dir_.File("Stack.pas"));
  // A name of blanks is replaced by the file name without its extension, so Stack.pas becomes
  // Stack. There is no Stack.bmp yet, which is why the message goes on to name the bitmap to
  // create.
  CodeTemplateRegistry().AddTemplate(file, u"  ", u"Data");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "Template Stack has been added to the palette\rTo replace the default image, create bitmap\r" +
                           dir_.File("Stack.bmp"));
  EXPECT_TRUE(CodeTemplateRegistry().IsRegistered(u"Stack"));
  // With a bitmap beside the file the hint is left out and the message ends after its first
  // sentence.
  test::WriteBytes(dir_.File("Queue.bmp"), Bitmap24(16, 16, [](int, int) -> TColor { return clWhite; }));
  CodeTemplateRegistry().AddTemplate(FromUtf8(dir_.File("Queue.pas")), u"Queue", u"Data");
  EXPECT_EQ(shown_.back(), "Template Queue has been added to the palette");
  std::string message;
  // If nothing is thrown, message stays empty and the comparison below fails, so the missing
  // exception is noticed too.
  try {
    CodeTemplateRegistry().AddTemplate(u"", u"", u"");
  } catch (const Exception& e) {
    message = ToUtf8(e.Message());
  }
  EXPECT_EQ(message, "Undefined Template is not registered");
}

TEST_F(ClassTemplatesTest, ReplacingAsksAndCancelKeepsTheOldOne) {
  CodeTemplateRegistry().AddTemplate(u"/t/old.pas", u"Stack", u"Data");
  answer_ = mrCancel;
  // Cancel leaves AddTemplate by EAbort, before anything is written: the file name read back below
  // is still the old one.
  EXPECT_THROW(CodeTemplateRegistry().AddTemplate(u"/t/new.pas", u"Stack", u"Data"), EAbort);
  EXPECT_EQ(shown_.back(), "A template named Stack already exists. Replace?");
  EXPECT_EQ(ToUtf8(CodeTemplateRegistry().GetTemplate(u"Stack")->FileName), "/t/old.pas");
  answer_ = mrOk;
  CodeTemplateRegistry().AddTemplate(u"/t/new.pas", u"Stack", u"Other");
  EXPECT_EQ(ToUtf8(CodeTemplateRegistry().GetTemplate(u"Stack")->FileName), "/t/new.pas");
  EXPECT_EQ(ToUtf8(CodeTemplateRegistry().GetTemplate(u"Stack")->PalettePage), "Other");
  EXPECT_EQ(CodeTemplateRegistry().TemplateNames().size(), 1u);
}

TEST_F(ClassTemplatesTest, TheApplyMenuGroupsByPageAndLanguage) {
  // The set covers the special cases: a template without a page, the extension .CS in capitals, an
  // .inc file that counts as Pascal, and the page "tools", which differs from "Tools" in case
  // alone.
  CodeTemplateRegistry().RegisterTemplate(u"/t/a.pas", u"A", u"");
  CodeTemplateRegistry().RegisterTemplate(u"/t/b.pas", u"B", u"Tools");
  CodeTemplateRegistry().RegisterTemplate(u"/t/c.CS", u"C", u"Tools");
  CodeTemplateRegistry().RegisterTemplate(u"/t/d.inc", u"D", u"tools");
  CodeTemplateRegistry().RegisterTemplate(u"/t/e.cs", u"E", u"Tools");
  TPopupMenu popup(nullptr);
  ClassTemplateRepository().FillApplyMenu(popup.Items(), TSourceLanguageKind::lanPascal);
  // The template without a page is shown under "Templates", and D joins B under the first spelling
  // of the page.
  EXPECT_EQ(Paths(popup.Items()), (std::vector<std::string>{"Templates/A", "Tools/B", "Tools/D"}));
  // The same menu is filled again and again in this test. Each filling replaces the previous
  // items; otherwise the counts and lists below would grow.
  ClassTemplateRepository().FillApplyMenu(popup.Items(), TSourceLanguageKind::lanUndefined);
  EXPECT_EQ(Paths(popup.Items()).size(), 3u);
  // One page only: its items at the top.
  ClassTemplateRepository().FillApplyMenu(popup.Items(), TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(Paths(popup.Items()), (std::vector<std::string>{"C", "E"}));
  EXPECT_EQ(ToUtf8(popup.Items().Items(0)->Hint()), "Apply C template");
  ClassTemplateRepository().FillOpenMenu(popup.Items(), TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(Paths(popup.Items()), (std::vector<std::string>{"C", "E"}));
  // This menu is flat even when the templates lie on different pages: A and B come without a
  // submenu here, unlike in the apply menu.
  ClassTemplateRepository().FillUnregisterMenu(popup.Items(), TSourceLanguageKind::lanPascal);
  EXPECT_EQ(Paths(popup.Items()), (std::vector<std::string>{"A", "B", "D"}));
  // Item 1 is B, by the order just checked. The click runs the menu item's own action, which
  // removes the template.
  popup.Items().Items(1)->Click();
  EXPECT_FALSE(CodeTemplateRegistry().IsRegistered(u"B"));
  // Tools is still listed although B is gone, because C, D and E use it, and "tools" does not
  // appear as a second page.
  EXPECT_EQ(CodeTemplateRegistry().PalettePages(), (std::vector<String>{u"", u"Tools"}));
}

TEST_F(ClassTemplatesTest, ImagesComeFromTheBitmapBesideTheFile) {
  // Bottom-left pixel red: red is transparent.
  test::WriteBytes(dir_.File("Red.bmp"), Bitmap24(16, 16, [](int x, int y) -> TColor {
                     return x == 0 && y == 15 ? TColor{0x0000FF} : (x == 5 ? TColor{0x0000FF} : TColor{0x00FF00});
                   }));
  test::WriteBytes(dir_.File("Big.bmp"), Bitmap24(32, 32, [](int, int) -> TColor { return clWhite; }));
  // Begins with the two letters of a bitmap but has no header behind them, so a look at the start
  // of the file is not enough to accept it.
  test::WriteBytes(dir_.File("Bad.bmp"), "BM not a bitmap");
  TTemplateImages& images = TemplateImages();
  const int red = images.ImageIndexOf(FromUtf8(dir_.File("Red.pas")));
  // Index 0 is the default image, so the first bitmap loaded gets 1. Asking again for the same
  // file must answer the same index.
  EXPECT_EQ(red, 1);
  EXPECT_EQ(images.ImageIndexOf(FromUtf8(dir_.File("Red.pas"))), red);
  EXPECT_TRUE(images.Images().IsTransparent(red, 5, 3));
  EXPECT_FALSE(images.Images().IsTransparent(red, 6, 3));
  EXPECT_EQ(images.Images().GetBitmap(red).Pixel(6, 3), TColor{0x00FF00});
  // A bitmap of the wrong size, a damaged one and a missing one fall back to the default image
  // without an error.
  for (const char* name : {"Big.pas", "Bad.pas", "Missing.pas"}) {
    EXPECT_EQ(images.ImageIndexOf(FromUtf8(dir_.File(name))), 0) << name;
  }
  // The default and Red: neither the repeated request nor the three failed files added an image.
  EXPECT_EQ(images.Images().Count(), 2);
}

TEST_F(ClassTemplatesTest, ThePopupAppliesTheChosenTemplate) {
  CodeTemplateRegistry().RegisterTemplate(u"/t/a.pas", u"A", u"");
  CodeTemplateRegistry().RegisterTemplate(u"/t/b.pas", u"B", u"Tools");
  String applied;
  // The handler writes to a local of this test. The repository that holds it is freed by the
  // fixture's destructor, after the local is gone, so it must not be called at that point.
  ClassTemplateRepository().OnApplyTemplate = [&](const String& file) { applied = file; };
  TScriptedDriver driver(u"popup Tools/B\n");
  EXPECT_TRUE(ClassTemplateRepository().ShowPopup(TSourceLanguageKind::lanPascal));
  EXPECT_EQ(ToUtf8(applied), "/t/b.pas");
  // No C# template is registered, so the answer is false and no menu opens; the driver still
  // counts one popup.
  EXPECT_FALSE(ClassTemplateRepository().ShowPopup(TSourceLanguageKind::lanCSharp));
  EXPECT_EQ(driver.Popups().size(), 1u);
}

TEST_F(ClassTemplatesTest, TheDialogRegistersAnExistingFile) {
  // Brings the page Data into use before the dialog opens, as the script chooses it there.
  CodeTemplateRegistry().RegisterTemplate(u"/t/a.pas", u"A", u"Data");
  // The first OK is refused because of the missing folder and the dialog stays open. Ctrl+A then
  // selects the old text so that the next typing replaces it. The second name has no extension,
  // and the dialog adds .pas to it.
  TScriptedDriver driver(u"type FileNameEdit " + FromUtf8(dir_.File("missing/x")) +
                         u"\n"
                         u"click OKBtn\n"
                         u"expect The folder " +
                         FromUtf8(dir_.File("missing/")) +
                         u" does not exist\n"
                         u"focus FileNameEdit\nkey Ctrl+A\n"
                         u"type FileNameEdit " +
                         FromUtf8(dir_.File("List")) +
                         u"\n"
                         u"type TemplateNameEdit MyList\n"
                         u"choose PalettePageCombo Data\n"
                         u"click OKBtn\n");
  EXPECT_TRUE(ClassTemplateRepository().AddTemplateFromFile(TSourceLanguageKind::lanPascal));
  // No pending steps means that the script ran to its end; a failed step prints its reason here.
  EXPECT_EQ(driver.PendingSteps(), 0) << (driver.Failure() ? ToUtf8(*driver.Failure()) : "");
  const std::optional<TClassTemplate> found = CodeTemplateRegistry().GetTemplate(u"MyList");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(ToUtf8(found->FileName), dir_.File("List.pas"));
  EXPECT_EQ(ToUtf8(found->PalettePage), "Data");
}

TEST_F(ClassTemplatesTest, TheLanguageSetsExtensionAndFilter) {
  TCreateTemplateDialog dialog;
  dialog.SetFileName(u"/t/a.pas");
  // The .pas name survives the choice of Pascal. The change to C# below empties it, along with
  // setting the new extension and filter.
  dialog.SetLanguage(TSourceLanguageKind::lanPascal);
  EXPECT_EQ(ToUtf8(dialog.FileName()), "/t/a.pas");
  dialog.SetLanguage(TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(ToUtf8(dialog.DefaultExt()), "cs");
  EXPECT_EQ(ToUtf8(dialog.Filter()), "C# Source files (*.cs)|*.cs|All files (*.*)|*.*");
  EXPECT_EQ(ToUtf8(dialog.FileName()), "");
  // The state of a dialog nobody has touched: Install is on and the page is "Templates".
  EXPECT_TRUE(dialog.Install());
  EXPECT_EQ(ToUtf8(dialog.PalettePage()), "Templates");
}

}  // namespace
}  // namespace qor

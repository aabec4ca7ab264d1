// Shortcut texts and their stored form: a table of known values, the '/'
// and '=' keys, the modifier order and the stored numbers that are no
// shortcut.
#include <gtest/gtest.h>

#include "foundation/forms/ShortCutText.h"

namespace qor::test {
namespace {

struct Known {
  TShortCut value;
  const Char* text;
  const Char* stored;
};

// Values worked out by hand from the encoding (key in the low byte, Shift
// 0x2000, Ctrl 0x4000, Alt 0x8000).
constexpr Known kKnown[] = {
    {49229, u"Ctrl+Alt+M", u"#49229;Ctrl+Alt+M"},  // 0x4000 + 0x8000 + 'M'
    {0x4000 + '/', u"Ctrl+/", u"#16431;Ctrl+/"},
    {0x2000 + 0x4000 + '/', u"Shift+Ctrl+/", u"#24623;Shift+Ctrl+/"},
    {0x4000 + '=', u"Ctrl+=", u"#16445;Ctrl+="},
    {0x8000 + '=', u"Alt+=", u"#32829;Alt+="},
    {0x2000 + 0x4000 + 0x8000 + 'E', u"Shift+Ctrl+Alt+E", u"#57413;Shift+Ctrl+Alt+E"},
    {0x2000 + 0x71, u"Shift+F2", u"#8305;Shift+F2"},
    {0x4000 + '1', u"Ctrl+1", u"#16433;Ctrl+1"},
    {'A', u"A", u"#65;A"},
};

TEST(ShortCutTextTest, KnownValuesGiveTheirTextAndStoredFormAndReadBack) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(ToUtf8(k.text));
    EXPECT_EQ(ShortCutToTextEx(k.value), k.text);
    EXPECT_EQ(ShortCutToStoreText(k.value), k.stored);
    EXPECT_EQ(StoreTextToShortCut(k.stored), k.value);
  }
}

TEST(ShortCutTextTest, NoShortcutIsTheEmptyText) {
  EXPECT_EQ(ShortCutToStoreText(0), u"");
  EXPECT_EQ(StoreTextToShortCut(u""), 0);
}

TEST(ShortCutTextTest, ReadingStoredTexts) {
  const struct {
    const Char* text;
    TShortCut value;
    bool readable;  // TryStoreTextToShortCut answers the value
  } cases[] = {
      {u"#49229", 49229, true},                        // no ';'
      {u"#49229;anything", 49229, true},               // the text after ';' is for people
      {u"#65535;", 65535, true},                       // the largest
      {u"#0;", 0, true},                               // none, stored as a number
      {u"", 0, true},                                  // none
      {u"#65601;A", 0, false},                         // 65536 + 65: none, never cut down to "A"
      {u"#115341;Ctrl+Alt+M", 0, false},               // 49229 + 65536: never cut down to Ctrl+Alt+M
      {u"#-1;x", 0, false},                            // negative
      {u"#;Ctrl+A", 0, false},                         // no number
      {u"#12x;Ctrl+A", 0, false},                      // not a number
      {u"#abc;Ctrl+Wat", 0, false},                    //
      {u"#", 0, false},                                //
      {u"Ctrl+Shift+E", 0x2000 + 0x4000 + 'E', true},  // an older value, by name
      {u"Shift+F2", 0x2000 + 0x71, true},              //
      {u"no key", 0, false},                           // an older value that names no key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(StoreTextToShortCut(c.text), c.value);
    const std::optional<TShortCut> read = TryStoreTextToShortCut(c.text);
    EXPECT_EQ(read.has_value(), c.readable);
    if (read) {
      EXPECT_EQ(*read, c.value);
    }
  }
}

TEST(ShortCutTextTest, TheModifiersComeInTheOrderShiftCtrlAlt) {
  // The same modifiers named in another order read as the same shortcut
  // and are written back in the one order.
  const TShortCut value = StoreTextToShortCut(u"Alt+Ctrl+Shift+K");
  EXPECT_EQ(value, 0x2000 + 0x4000 + 0x8000 + 'K');
  EXPECT_EQ(ShortCutToStoreText(value), u"#57419;Shift+Ctrl+Alt+K");
}

}  // namespace
}  // namespace qor::test

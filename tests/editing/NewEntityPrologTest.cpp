// The prolog lines a new entity gets from what its dialog wrote into the
// documentation items the prolog editor lent it.
#include "editing/entities/NewEntityProlog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {
namespace {

std::vector<String> ListOf(const TStrings& lines) {
  std::vector<String> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Get(i));
  return out;
}

class NewEntityPrologTest : public ::testing::Test {
 protected:
  // What a dialog's documentation page does on OK: a changed text into
  // item 0 (documentation) or 1 (one-liner).
  static void Write(TCodeItem& item, int index, const String& text) {
    TDocItem* doc = item.GetDocItem(index);
    ASSERT_NE(doc, nullptr);
    doc->Lines().SetText(text);
    doc->Modified = true;
  }

  TStringList noText_;
};

TEST_F(NewEntityPrologTest, WhatTheDialogWroteBecomesLineCommentsAtTheIndent) {
  struct Case {
    String documentation;  // empty: the page was not changed
    String oneLiner;
    int indent;
    std::vector<String> lines;
  };
  const Case cases[] = {
      {u"Opens the road.", u"", 4, {u"    /// Opens the road."}},
      // Empty lines at the ends go, those between stay; lines are trimmed
      // at the right, never at the left.
      {u"\r\n\r\nFirst.  \r\n\r\n  Indented *) } end.\r\n\r\n",
       u"",
       2,
       {u"  /// First.", u"  ///", u"  ///   Indented *) } end."}},
      {u"Body.", u"Short.", 0, {u"//1 Short.", u"/// Body."}},
      {u"", u"Short.", 4, {u"    //1 Short."}},
      {u"  \r\n\t\r\n", u"", 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.documentation + u"|" + c.oneLiner));
    TMethodItem method;
    method.SetName(u"Open");
    TNewEntityPrologEditor prolog(method, noText_);
    if (!c.documentation.empty()) Write(method, 0, c.documentation);
    if (!c.oneLiner.empty()) Write(method, 1, c.oneLiner);
    prolog.UpdateLines(c.indent);
    EXPECT_EQ(ListOf(prolog.Lines()), c.lines);
    EXPECT_EQ(prolog.IsModified(), !c.lines.empty());
  }
}

TEST_F(NewEntityPrologTest, AnUntouchedPageGivesNoLineAndANegativeIndentIsTheEntitysOwn) {
  TMethodItem method;
  {
    TNewEntityPrologEditor prolog(method, noText_);
    method.GetDocItem(0)->Lines().SetText(u"Loaded, not edited.");
    prolog.UpdateLines(4);
    EXPECT_EQ(prolog.Lines().Count(), 0);
    EXPECT_FALSE(prolog.IsModified());
    method.SetIndention(6);
    Write(method, 0, u"Edited.");
    prolog.UpdateLines(-1);
    EXPECT_EQ(ListOf(prolog.Lines()), (std::vector<String>{u"      /// Edited."}));
  }
  // The items go with the editor.
  EXPECT_EQ(method.GetDocItem(0), nullptr);
  EXPECT_EQ(method.GetDocItem(1), nullptr);
}

TEST_F(NewEntityPrologTest, AnEntityInTheTextKeepsItsPrologLines) {
  TStringList text;
  text.SetText(u"type\r\n  TRoad = class\r\n    // kept\r\n    procedure Open;\r\n  end;\r\n");
  TMethodItem method;
  method.SetLineNr(3);
  method.SetPrologLine(2);
  TNewEntityPrologEditor prolog(method, text);
  EXPECT_EQ(method.GetDocItem(0), nullptr);
  prolog.UpdateLines(4);
  EXPECT_EQ(ListOf(prolog.Lines()), (std::vector<String>{u"    // kept"}));
  EXPECT_FALSE(prolog.IsModified());
}

}  // namespace
}  // namespace qor

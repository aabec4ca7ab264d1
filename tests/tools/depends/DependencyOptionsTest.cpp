// Loading a project context into the options dialog's controls and storing
// them back.
#include "tools/depends/DependencyOptions.h"

#include <string>

#include <gtest/gtest.h>

namespace qor {
namespace {

// Moves project settings through a TDependencyOptionsState without any form or application. Load
// turns a context into list indexes, check boxes and enabled flags, the setters apply the rules
// between them, and Store writes the result to a context, which need not be the one loaded. The
// tests look mainly at what must survive the trip: switches without a control, values outside a
// list and texts of disabled edits.
std::string U8(StringView s) { return ToUtf8(s); }

TEST(DependencyOptionsTest, SwitchesMapBothWays) {
  TProjectContext ctx;
  ctx.Compiler().SetCompilerSwitches(u"{$A4,B+,R+,Q-,E+,Z2,YD}");
  TDependencyOptionsState s;
  s.Load(ctx);
  // Indexes count from 0: A4 is the third alignment entry and Z2 the second enum size.
  EXPECT_EQ(s.AlignmentIndex, 2);
  EXPECT_EQ(s.EnumSizeIndex, 1);
  EXPECT_TRUE(s.Boxes[u'B']);
  EXPECT_TRUE(s.Boxes[u'R']);
  EXPECT_FALSE(s.Boxes[u'Q']);
  EXPECT_EQ(s.Boxes.count(u'E'), 0u);  // no control
  EXPECT_TRUE(s.ReferenceInfo);
  EXPECT_TRUE(s.DefinitionsOnly);
  EXPECT_TRUE(s.DefinitionsOnlyEnabled);
  TProjectContext back;
  back.Compiler().SetSwitch(u'E', 1);
  // A starts at 1 here so that the A4 in the text below can only come from Store.
  back.Compiler().SetSwitch(u'A', 1);
  s.Store(back);
  // Every letter with a control as loaded; E keeps the target's own value.
  EXPECT_EQ(U8(back.Compiler().CompilerSwitches()),
            "{$A4,B+,C+,D+,E+,F-,G+,H+,I+,J-,K-,L+,M-,N+,O+,P+,Q-,R+,S-,T-,U-,V+,W-,X+,YD,Z2}");
  EXPECT_EQ(U8(TDependencyOptionsState::BoxName(u"YD")), "Switch_YD_Box");
}

TEST(DependencyOptionsTest, AlignmentOutsideTheListKeepsItsValue) {
  TProjectContext ctx;
  ctx.Compiler().SetSwitch(u'A', 16);
  TDependencyOptionsState s;
  s.Load(ctx);
  EXPECT_EQ(s.AlignmentIndex, -1);
  // An index of -1 means no choice was made, so Store has to leave the 16 alone.
  s.Store(ctx);
  EXPECT_EQ(ctx.Compiler().GetSwitch(u'A'), 16);
}

TEST(DependencyOptionsTest, UncheckingReferenceInfoStoresYOff) {
  TProjectContext ctx;
  TDependencyOptionsState s;
  s.Load(ctx);  // YD by default
  ASSERT_TRUE(s.DefinitionsOnly);
  s.SetReferenceInfo(false);
  EXPECT_FALSE(s.DefinitionsOnly);
  EXPECT_FALSE(s.DefinitionsOnlyEnabled);
  s.Store(ctx);
  EXPECT_EQ(ctx.Compiler().GetSwitch(u'Y'), 0);
  // Unchecking also cleared DefinitionsOnly, and checking again does not bring it back: Y ends as
  // 1, not as the YD loaded at first.
  s.SetReferenceInfo(true);
  s.Store(ctx);
  EXPECT_EQ(ctx.Compiler().GetSwitch(u'Y'), 1);
}

TEST(DependencyOptionsTest, VersionEnablesEditsAndDisabledTextsStayStored) {
  struct Case {
    int version;
    bool namespaces, ifs;
  };
  // Versions 2, 3 and 4 sit on the two limits: IF expressions are enabled from 3, namespaces from
  // 4.
  const Case cases[] = {{0, false, false}, {2, false, false}, {3, false, true}, {4, true, true}, {22, true, true}};
  for (const Case& c : cases) {
    TDependencyOptionsState s;
    s.SetCompilerVersion(c.version);
    EXPECT_EQ(s.NamespacesEnabled, c.namespaces) << c.version;
    EXPECT_EQ(s.IfExpressionsEnabled, c.ifs) << c.version;
  }
  TProjectContext ctx;
  ctx.Compiler().SetCompilerVersion(13);
  ctx.SetNamespacePrefixes(u"System;Vcl");
  TDependencyOptionsState s;
  s.Load(ctx);
  EXPECT_TRUE(s.NamespacesEnabled);
  // Only the enabled flag changes. The text stays in the state, so Store still writes
  // "System;Vcl".
  s.SetCompilerVersion(3);  // Delphi 7
  EXPECT_FALSE(s.NamespacesEnabled);
  s.Store(ctx);
  EXPECT_EQ(ctx.Compiler().CompilerVersion(), 3);
  EXPECT_EQ(U8(ctx.NamespacePrefixes()), "System;Vcl");
}

}  // namespace
}  // namespace qor

/*
 * Exercises the debug switches both as an ordinary object and as a shared instance that is built
 * on demand, together with the debug log hook. Instance and hook outlive a single test, so the
 * tests that touch them finalize the instance and clear the hook before they end.
 */
#include "foundation/stores/DebugOptions.h"

#include <gtest/gtest.h>

#include "foundation/core/QoStrUtils.h"

namespace qor {
namespace {

TEST(DebugOptionsTest, EverySwitchIsOnByDefaultAndTheLogSettingsAreEmpty) {
  TDebugOptions o;
  EXPECT_TRUE(o.BkGndParsing());
  EXPECT_TRUE(o.CreateThread());
  EXPECT_TRUE(o.AppEvents());
  EXPECT_TRUE(o.FileSyncCheck());
  EXPECT_TRUE(o.CheckTimeStamps());
  EXPECT_FALSE(o.WriteToLog());
  EXPECT_EQ(o.LogFileName(), u"");
  EXPECT_EQ(o.ClassName(), u"TDebugOptions");
}

TEST(DebugOptionsTest, AssignCopiesEveryPropertyAndRefusesOtherClasses) {
  TDebugOptions a;
  // Each property gets the opposite of its default, so one that Assign left out would still show
  // its default in b and fail below.
  a.SetBkGndParsing(false);
  a.SetCreateThread(false);
  a.SetAppEvents(false);
  a.SetFileSyncCheck(false);
  a.SetCheckTimeStamps(false);
  a.SetWriteToLog(true);
  a.SetLogFileName(u"/tmp/qor.log");
  TDebugOptions b;
  b.Assign(a);
  EXPECT_FALSE(b.BkGndParsing());
  EXPECT_FALSE(b.CreateThread());
  EXPECT_FALSE(b.AppEvents());
  EXPECT_FALSE(b.FileSyncCheck());
  EXPECT_FALSE(b.CheckTimeStamps());
  EXPECT_TRUE(b.WriteToLog());
  EXPECT_EQ(b.LogFileName(), u"/tmp/qor.log");

  TPersistent other;
  EXPECT_THROW(b.Assign(other), EConvertError);
}

TEST(DebugOptionsTest, TheGlobalIsCreatedOnFirstUseAndFreshAfterFinalization) {
  // Drops an instance an earlier test may have left, so the defaults are known here.
  FinalizeDebugOptions();
  TDebugOptions& first = DebugOptions();
  EXPECT_EQ(&DebugOptions(), &first);
  first.SetCreateThread(false);
  EXPECT_FALSE(DebugOptions().CreateThread());
  FinalizeDebugOptions();
  EXPECT_TRUE(DebugOptions().CreateThread()) << "the defaults come back with a new instance";
  FinalizeDebugOptions();
}

TEST(DebugOptionsTest, InitializationReplacesTheDebugLogHookAndFinalizationResetsIt) {
  int calls = 0;
  SetDebugLogHook([&calls] { ++calls; });
  // Proves the counting hook is connected; otherwise the unchanged count further down would mean
  // nothing.
  CallDebugLogHook();
  ASSERT_EQ(calls, 1);
  InitializeDebugOptions();
  CallDebugLogHook();  // the unit's own hook does nothing
  EXPECT_EQ(calls, 1);
  SetDebugLogHook([&calls] { ++calls; });
  FinalizeDebugOptions();
  CallDebugLogHook();  // back to the built-in one
  EXPECT_EQ(calls, 1);
  SetDebugLogHook(nullptr);
}

}  // namespace
}  // namespace qor

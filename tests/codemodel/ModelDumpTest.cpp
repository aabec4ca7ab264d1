/*
 * Pins the exact text DumpModel and DumpItemLine give for code items. The models are put together
 * by hand through setters, without a parser, so each figure in an expected string can be traced to
 * a call in the test. Two tests share the unit that BuildUnit makes, dumped once with everything
 * on and once with options switched off. The third fills the empty model_ itself with stubs, links
 * and control characters.
 */
#include "codemodel/model/services/ModelDump.h"

#include <gtest/gtest.h>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"

namespace qor {
namespace {

class ModelDumpTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSourceLanguages(); }

  // The start is printed after "@" and the end after "end=": 7, 5, 7, 20 gives "@7:5 hdr=0:0
  // end=7:20". The header end is not set here, so it stays 0:0 unless a caller sets it, as TShape
  // does.
  static void Place(TCodeItem& item, int line, int col, int endLine, int endCol) {
    item.SetLineNr(line);
    item.SetItemStartPos(col);
    item.SetEndLine(endLine);
    item.SetEndPos(endCol);
  }

  // unit Shapes; a class with every kind of member, its method body, a
  // procedure, a region and two messages.
  void BuildUnit() {
    // The module never goes through Place and gets no interface line, hence "intf=-1 @0:0" in its
    // dump line, even though an interface section is added below.
    model_.SetName(u"Shapes");
    model_.SetModuleType(mtUnit);
    model_.SetImplLineNr(14);
    model_.SetEndLine(22);
    model_.SetEndPos(4);

    // A section does not hold the items that follow it: they are added to model_ too, so the dump
    // indents them like the section itself.
    auto* intf = TModuleItem::AddModuleSection(&model_, msInterface);
    Place(*intf, 2, 1, 2, 9);
    auto* uses = model_.Add<TUsesClause>();
    uses->AddUnit(u"SysUtils");
    // The path has one backslash, which the dump doubles; the expected literal therefore needs
    // four.
    uses->AddUnit(u"Unit2", u"sub\\unit2.pas");
    uses->SetVisibility(scPublic);
    Place(*uses, 3, 1, 3, 30);

    auto* cls = model_.Add<TClassItem>();
    cls->SetName(u"TShape");
    cls->SetAncestorText(u"TPersistent");
    cls->SetInterfaces(u"IShape, IDrawable");
    cls->SetDirectives({cldAbstract, cldPacked});
    // Attribute values that contain a blank are dumped in double quotes, and quotes inside them
    // get a backslash. The ancestor, a single word, stays bare.
    cls->SetHeaderText(u"IOMETADATA \"x\"");
    Place(*cls, 5, 3, 12, 7);
    cls->SetHeaderEndLine(5);
    cls->SetHeaderEndPos(50);
    cls->SetPrologLine(4);

    auto* vis = cls->Add<TVisibilityItem>();
    vis->SetVisibility(scStrictPrivate);
    Place(*vis, 6, 3, 6, 16);
    auto* field = cls->Add<TFieldItem>();
    field->SetName(u"FX, FY");
    field->SetDataName(u"Integer");
    field->SetVisibility(scStrictPrivate);
    Place(*field, 7, 5, 7, 20);
    auto* prop = cls->Add<TPropertyItem>();
    prop->SetName(u"Items");
    prop->SetArrayStr(u"I: Integer");
    prop->SetDataName(u"string");
    prop->SetReadSpec(u"GetItem");
    prop->SetDirectives({prArray, prDefaultArray});
    prop->SetVisibility(scPublic);
    prop->SetHintDirectives({hdDeprecated});
    prop->SetDeprecatedText(u"'use Get'");
    Place(*prop, 8, 5, 8, 60);
    auto* event = cls->Add<TEventItem>();
    event->SetName(u"OnChange");
    event->SetDataName(u"TNotifyEvent");
    event->SetReadSpec(u"FOnChange");
    event->SetWriteSpec(u"FOnChange");
    event->SetVisibility(scPublished);
    Place(*event, 9, 5, 9, 50);
    method_ = cls->Add<TMethodItem>();
    method_->SetName(u"Area");
    method_->SetMethodKind(mkFunction);
    method_->SetDataName(u"Double");
    method_->SetDirectives({pdVirtual, pdAbstract});
    method_->SetVisibility(scPublic);
    Place(*method_, 10, 5, 10, 40);

    auto* impl = TModuleItem::AddModuleSection(&model_, msImplementation);
    // The end 13:14 lies before the start 14:1; the dump prints both as given and does not reorder
    // them.
    Place(*impl, 14, 1, 13, 14);
    impl_ = model_.Add<TMethodImplItem>();
    impl_->SetName(u"Area");
    impl_->SetBaseClass(u"TShape");
    impl_->SetRefBaseClass(u"TShape");
    impl_->SetMethodKind(mkFunction);
    impl_->SetDataName(u"Double");
    impl_->SetVisibility(scPrivate);
    Place(*impl_, 16, 1, 19, 5);
    impl_->SetBeginLine(17);
    impl_->SetBeginPos(1);
    impl_->SetBodyEndLine(19);
    impl_->SetBodyEndPos(1);
    // Both directions are set, and each side prints the other's start line: the method shows
    // impl=TShape.Area@16, the implementation decl=TShape.Area@10.
    method_->SetImplRef(impl_);
    impl_->SetDeclRef(method_);

    auto* proc = model_.Add<TProcData>();
    proc->SetName(u"Helper");
    // The two blanks after the semicolon must survive, since the dump keeps the parameter text as
    // written.
    proc->SetParameters(u"const S: string;  N: Integer");
    proc->SetCallConvention(ccStdCall);
    proc->SetDirectives({pdExternal});
    proc->SetExternalSpec(u"'lib.so'");
    proc->SetVisibility(scPrivate);
    // An end column of kMaxPosition is dumped as the word "max", not as a number.
    Place(*proc, 21, 1, 21, kMaxPosition);
    proc->SetBadFormat(true);

    auto* region = new TSourceRegion(&model_.RootRegion());
    region->Caption = u"Members \"all\"";
    region->StartLine = 6;
    region->EndLine = 11;
    TModuleDesignInfo::CreateDesignInfo<TDFMModuleDesignInfo>(model_, 15);
    model_.AnonymousMethodLines().Add(18);

    messages_.AddMessageFmt(u"Unexpected token \"x\"", 21, 7, TMessageSeverity::Error);
    messages_.AddMessage(u"Irregular Comment or Attribute in TShape", 6, 3, TMessageSeverity::Hint);
  }

  TModuleItem model_;
  TMessagesItem messages_;
  // Both point at items added to model_ and stay null until BuildUnit has run.
  TMethodItem* method_ = nullptr;
  TMethodImplItem* impl_ = nullptr;
};

TEST_F(ModelDumpTest, HandBuiltUnitDumpsEveryItemWithPositionsAndMessages) {
  BuildUnit();
  // Items come first, two blanks deeper per level, then regions, design info, anonymous method
  // lines and messages.
  const String expected =
      u"module mtUnit Shapes impl=14 intf=-1 @0:0 hdr=0:0 end=22:4\n"
      u"  section interface vis=public @2:1 hdr=0:0 end=2:9\n"
      u"  uses SysUtils, Unit2 in sub\\\\unit2.pas vis=public @3:1 hdr=0:0 end=3:30\n"
      u"  class TShape kind=class ancestor=TPersistent interfaces=\"IShape, IDrawable\" "
      u"directives=[abstract,packed] header=\"IOMETADATA \\\"x\\\"\" vis=public prolog=4 @5:3 hdr=5:50 end=12:7\n"
      u"    visibility strict private @6:3 hdr=0:0 end=6:16\n"
      u"    field FX, FY: Integer vis=\"strict private\" @7:5 hdr=0:0 end=7:20\n"
      u"    property Items[I: Integer]: string read=GetItem directives=[array,defaultarray] vis=public "
      u"hints=[deprecated] deprecated=\"'use Get'\" @8:5 hdr=0:0 end=8:60\n"
      u"    event OnChange: TNotifyEvent read=FOnChange write=FOnChange vis=published @9:5 hdr=0:0 end=9:50\n"
      u"    method function Area: Double directives=[virtual,abstract] impl=TShape.Area@16 vis=public "
      u"@10:5 hdr=0:0 end=10:40\n"
      u"  section implementation vis=private @14:1 hdr=0:0 end=13:14\n"
      u"  impl function TShape.Area: Double ref=TShape decl=TShape.Area@10 vis=private @16:1 hdr=0:0 end=19:5 "
      u"body=17:1-19:1\n"
      u"  routine procedure Helper(const S: string;  N: Integer) directives=[external] cc=stdcall "
      u"external='lib.so' vis=private bad @21:1 hdr=0:0 end=21:max\n"
      u"regions\n"
      u"  region \"Members \\\"all\\\"\" lines 6-11\n"
      u"designinfo line 15\n"
      u"anonymous 18\n"
      u"messages\n"
      u"  error 21:7 \"Unexpected token \\\"x\\\" in line 21 col 7\"\n"
      u"  hint 6:3 \"Irregular Comment or Attribute in TShape\"\n";
  EXPECT_EQ(ToUtf8(DumpModel(model_, &messages_)), ToUtf8(expected));
}

TEST_F(ModelDumpTest, OptionsLeaveOutPositionsExtrasAndMessages) {
  BuildUnit();
  TModelDumpOptions options;
  options.Positions = false;
  options.Extras = false;
  // A null message list leaves out the whole messages block.
  const String dump = DumpModel(model_, nullptr, options);
  // With positions on, the first "@" would be the module's "@0:0", so the two offsets would
  // differ.
  EXPECT_EQ(dump.find(u"@"), dump.find(u"@16"));  // only the link's line remains
  EXPECT_EQ(dump.find(u"regions"), String::npos);
  EXPECT_EQ(dump.find(u"messages"), String::npos);
  EXPECT_NE(dump.find(u"  class TShape kind=class ancestor=TPersistent"), String::npos);
  // A single item's line has neither indentation nor a line end, and the link keeps its @16 with
  // Positions off.
  EXPECT_EQ(DumpItemLine(*method_, options),
            u"method function Area: Double directives=[virtual,abstract] "
            u"impl=TShape.Area@16 vis=public");
}

TEST_F(ModelDumpTest, StubsLinksAndControlCharactersAreReadable) {
  auto* stubClass = model_.Add<TClassItem>();
  stubClass->SetName(u"TGone");
  stubClass->SetGenericNameText(u"TGone<>");
  stubClass->SetStub(true);
  auto* stub = stubClass->Add<TMethodItem>();
  stub->SetName(u"X");
  stub->SetStub(true);
  auto* impl = model_.Add<TMethodImplItem>();
  impl->SetName(u"X");
  impl->SetBaseClass(u"TGone<T>");
  impl->SetRefBaseClass(u"TGone<>");
  // The tab must come out as \t and the character 1 as \x01, so that the item still fits on one
  // readable line.
  impl->SetParameters(u"A: Integer;\tB\x01");
  impl->SetDeclRef(stub);
  stub->SetImplRef(impl);
  auto* text = model_.Add<TUnhandledTypeItem>();
  text->SetName(u"TSet");
  text->SetTypeText(u"TSet = set of (a, b);");
  text->SetTypeCategory(2);

  TModelDumpOptions options;
  options.Positions = false;
  // Only the class's own line is returned; its child X does not appear.
  EXPECT_EQ(DumpItemLine(*stubClass, options), u"class TGone kind=class stub generic=TGone<> vis=public");
  // A declaration that is a stub is shown as "decl=stub" instead of by name and line. The name
  // uses the base class as written, TGone<T>, and ref= the form without parameter names.
  EXPECT_EQ(DumpItemLine(*impl, options),
            u"impl procedure TGone<T>.X(A: Integer;\\tB\\x01) ref=TGone<> decl=stub vis=default");
  // The implementation was never placed, so its line is still -1 and the link ends in "@-1".
  EXPECT_EQ(DumpItemLine(*stub, options), u"method procedure X stub impl=TGone<T>.X@-1 vis=default");
  EXPECT_EQ(DumpItemLine(*text, options), u"typetext TSet category=2 text=\"TSet = set of (a, b);\" vis=default");
}

}  // namespace
}  // namespace qor

/*
 * Finds the text ranges of one declaration by reading it again with the C# parser's own grammar.
 * Extract opens the text, moves the tokenizer to the item and lets ReadItem choose a reader by the
 * item's kind. The readers step through the tokens and mark range ends on the way, so each mark
 * depends on being made at the right point between two token reads. A mismatch raises through
 * Error, and Extract turns that into false with an emptied result.
 */
#include "codemodel/csharp/CSharpEditInfo.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {

void TCSharpEditInfo::Clear() {
  Item = nullptr;
  decl_.reset();
  initializer_.reset();
  modifiers_.reset();
  name_.reset();
  head_.reset();
}

std::unique_ptr<TExplorerMetricsHandler> TCSharpEditInfoExtractor::CreateMetricsHandler() {
  return std::make_unique<TExplorerMetricsHandler>(this);
}

void TCSharpEditInfoExtractor::StartAtToken(TCSharpRange& range) const {
  range.StartLine = TokenLine();
  range.StartCol = TokenStartColumn();
}

void TCSharpEditInfoExtractor::EndBeforeToken(TCSharpRange& range) const {
  range.EndLine = std::max(0, lastTokenLine_ - 1);
  range.EndCol = lastTokenCol_;
}

void TCSharpEditInfoExtractor::EndAfterToken(TCSharpRange& range) const {
  range.EndLine = TokenLine();
  range.EndCol = TokenEndColumn();
}

void TCSharpEditInfoExtractor::ExpectKeyword(int id) {
  // The message is empty because Extract catches the exception and answers only false.
  if (Keyword() != id) Error(String());
}

void TCSharpEditInfoExtractor::ReadModifiers(TCSharpEditInfo& info, bool allowAsync) {
  bool any = false;
  for (;;) {
    const int id = Keyword();
    // Relies on the modifier keywords having consecutive ids from kcsAbstract to kcsPublic. The
    // word async is matched by its text, and only where the caller allows it.
    const bool modifier = (id >= kcsAbstract && id <= kcsPublic) || (allowAsync && IdentIs(u"async"));
    if (!modifier) return;
    // Fetched only once a modifier has been found, because the accessor creates the range; without
    // modifiers HasModifiersRange stays false.
    TCSharpRange& range = info.ModifiersRange();
    if (!any) StartAtToken(range);
    // The end moves with every modifier: for "public abstract void F()" the range runs from
    // "public" to the end of "abstract", and "void" is left as the current token.
    EndAfterToken(range);
    any = true;
    NextToken();
  }
}

bool TCSharpEditInfoExtractor::Extract(TCSharpEditInfo& info, TCodeItem* item, const TStrings& lines) {
  info.Clear();
  try {
    ExploreText(&lines, StringView(), true);
    if (item == nullptr || item->LineNr() < 0 || item->GetBadFormat() || !HasTokenizer()) return false;
    info.Item = item;
    SetSkipKinds(TTokenKinds{TTokenKind::Comment});
    Tokenizer().GotoLine(item->LineNr() + 1, item->ItemStartPos(), false);
    NextToken();
    ReadItem(info, *item);
    return true;
  } catch (...) {
    // Any failure (a grammar error, a line outside the text) refuses.
    info.Clear();
    return false;
  }
}

void TCSharpEditInfoExtractor::ReadItem(TCSharpEditInfo& info, TCodeItem& item) {
  TCSharpRange& decl = info.DeclRange();
  decl.StartLine = item.LineNr();
  decl.StartCol = item.ItemStartPos();
  // Receives what the generic parameter and constraint readers are given an item for, so the
  // model's own item is not handed to them.
  TCodeItem scratch;
  switch (item.Kind()) {
    case ckUses:
      while (!TokenIs(u";")) {
        // Without this check a directive that lacks its semicolon would keep the loop running at
        // the end of the text.
        if (AtEnd()) Error(String());
        NextToken();
      }
      EndAfterToken(decl);
      return;
    case ckNameSpace: {
      ExpectKeyword(kcsNamespace);
      Helper().NextIdent();
      StartAtToken(info.NameRange());
      Helper().ReadQualifiedName();
      // ReadQualifiedName has moved past the name, so the end comes from the token before the
      // current one: "namespace A.B {" gives "A.B", and the declaration ends there too.
      EndBeforeToken(info.NameRange());
      EndBeforeToken(decl);
      if (!TokenIs(u"{")) Error(String());
      return;
    }
    case ckClass:
    case ckInterface:
    case ckRecord: ReadClass(info, item); return;
    case ckEnum: {
      ReadModifiers(info, false);
      ExpectKeyword(kcsEnum);
      Helper().NextIdent();
      StartAtToken(info.NameRange());
      EndAfterToken(info.NameRange());
      NextToken();
      if (TokenIs(u":")) Helper().NextQualifiedName();
      // A base type belongs to the declaration: "enum E : byte {" ends after "byte".
      EndBeforeToken(decl);
      if (!TokenIs(u"{")) Error(String());
      return;
    }
    case ckEnumValue: {
      if (!IsIdent()) Error(String());
      StartAtToken(info.NameRange());
      EndAfterToken(info.NameRange());
      NextToken();
      if (TokenIs(u"=")) ReadExpression(true);
      // The separator stays outside: "Red = 1," ends after "1". Fields differ, as their range
      // includes the comma or semicolon.
      EndBeforeToken(decl);
      if (!TokenIs(u",") && !TokenIs(u"}")) Error(String());
      return;
    }
    case ckDelegate: {
      TCSharpRange& head = info.HeadRange();
      head.StartLine = item.LineNr();
      head.StartCol = item.ItemStartPos();
      ReadModifiers(info, false);
      ExpectKeyword(kcsDelegate);
      Helper().NextTypeName();
      Helper().ReadTypeSuffix(true);
      if (!IsIdent()) Error(String());
      StartAtToken(info.NameRange());
      Helper().ReadQualifiedName();
      if (TokenIs(u"<")) ReadGenericParameters(scratch);
      EndBeforeToken(info.NameRange());
      if (!TokenIs(u"(")) Error(String());
      ReadParameters();
      // The current token is the closing parenthesis here. For "delegate void F<T>(T a);" the name
      // is "F<T>", the head ends after ")" and the declaration after ";".
      EndAfterToken(head);
      NextToken();
      ReadConstraintClauses(scratch);
      if (!TokenIs(u";")) Error(String());
      EndAfterToken(decl);
      return;
    }
    case ckField: {
      ReadModifiers(info, false);
      const auto* field = dynamic_cast<const TFieldItem*>(&item);
      if (field != nullptr && field->FieldKind() == fkConst && Keyword() == kcsConst) NextToken();
      if (!IsIdent()) Error(String());
      Helper().ReadTypeName();
      Helper().ReadTypeSuffix(true);
      if (!IsIdent()) Error(String());
      StartAtToken(info.NameRange());
      EndAfterToken(info.NameRange());
      NextToken();
      if (TokenIs(u"=")) ReadExpression(false);
      if (!TokenIs(u",") && !TokenIs(u";")) Error(String());
      EndAfterToken(decl);
      return;
    }
    case ckEvent: {
      ReadModifiers(info, false);
      ExpectKeyword(kcsEvent);
      Helper().NextTypeName();
      Helper().ReadTypeSuffix(true);
      if (!IsIdent()) Error(String());
      StartAtToken(info.NameRange());
      // Read as a type name rather than a single identifier, so that a name qualified by its
      // interface, such as "IFoo.Changed", is covered whole.
      Helper().ReadTypeName();
      EndBeforeToken(info.NameRange());
      if (TokenIs(u"=")) ReadExpression(false);
      // An event without accessors includes its terminator, while one with an accessor block ends
      // before the brace.
      if (TokenIs(u",") || TokenIs(u";")) {
        EndAfterToken(decl);
      } else if (TokenIs(u"{")) {
        EndBeforeToken(decl);
      } else {
        Error(String());
      }
      return;
    }
    case ckProperty: {
      // Replaces the item's start position, set above for all kinds, by the column of the token
      // actually read.
      decl.StartCol = TokenStartColumn();
      ReadModifiers(info, false);
      if (!IsIdent()) Error(String());
      Helper().ReadTypeName();
      Helper().ReadTypeSuffix(true);
      if (!IsIdent()) Error(String());
      StartAtToken(info.NameRange());
      Helper().ReadTypeName();
      EndBeforeToken(info.NameRange());
      // An indexer's parameters come after the name: "this[int i]" gives the name "this", and the
      // declaration runs on to the closing bracket.
      if (TokenIs(u"[")) {
        Helper().ReadBracketed(u'[', u']', false, false);
        NextToken();
      }
      EndBeforeToken(decl);
      if (!TokenIs(u"{")) Error(String());
      return;
    }
    case ckMethod: ReadMethod(info, item); return;
    default: return;
  }
}

void TCSharpEditInfoExtractor::ReadClass(TCSharpEditInfo& info, TCodeItem& item) {
  const auto* cls = dynamic_cast<const TClassItem*>(&item);
  if (cls == nullptr) Error(String());
  ReadModifiers(info, false);
  // The word partial comes after the modifiers and stays outside ModifiersRange: "public partial
  // class C" ends that range after "public".
  if (Mode() >= clmCSharp2 && IdentIs(u"partial")) NextToken();
  // Classes, interfaces and structs share this reader; a clRecord item is declared with the struct
  // keyword.
  const int expected = cls->ClassKind() == clInterface ? kcsInterface
                       : cls->ClassKind() == clRecord  ? kcsStruct
                                                       : kcsClass;
  ExpectKeyword(expected);
  Helper().NextIdent();
  TCSharpRange& name = info.NameRange();
  StartAtToken(name);
  NextToken();
  TCodeItem scratch;
  if (TokenIs(u"<")) ReadGenericParameters(scratch);
  EndBeforeToken(name);
  if (TokenIs(u":")) {
    Helper().NextTypeName();
    while (TokenIs(u",")) Helper().NextTypeName();
  }
  // Marked before the constraints are read: "class A<T> : B where T : C {" ends after "B", and the
  // where clause is only checked for its grammar.
  EndBeforeToken(info.DeclRange());
  ReadConstraintClauses(scratch);
  if (!TokenIs(u"{")) Error(String());
}

void TCSharpEditInfoExtractor::ReadMethod(TCSharpEditInfo& info, TCodeItem& item) {
  const auto* method = dynamic_cast<const TMethodItem*>(&item);
  if (method == nullptr) Error(String());
  const TMethodKind kind = method->MethodKind();
  ReadModifiers(info, AsyncAllowed());
  TCSharpRange& name = info.NameRange();
  TCodeItem scratch;
  if (TokenIs(u"~")) {
    if (kind != mkDestructor) Error(String());
    // The tilde is passed first, so a destructor's name range holds the identifier alone.
    Helper().NextIdent();
    StartAtToken(name);
    EndAfterToken(name);
    NextToken();
  } else if (kind == mkConstructor) {
    if (!IsIdent()) Error(String());
    StartAtToken(name);
    EndAfterToken(name);
    NextToken();
  } else if (kind == mkOperator) {
    if (!IsIdent()) Error(String());
    Helper().ReadTypeName();
    ExpectKeyword(kcsOperator);
    NextToken();
    StartAtToken(name);
    // A conversion such as "operator int" names a type that may span several tokens, so its end is
    // taken after reading it; a symbol such as "+" is a single token.
    if (IsIdent()) {
      Helper().ReadTypeName();
      Helper().ReadTypeSuffix(true);
      EndBeforeToken(name);
    } else {
      EndAfterToken(name);
      NextToken();
    }
  } else {
    if (!IsIdent()) Error(String());
    String type = Helper().ReadTypeName();
    type += Helper().ReadTypeSuffix(true);
    if (!IsIdent()) Error(String());
    // In "partial void F()" the word partial has just been read as the return type. The real one,
    // void, is stepped over so that the name starts at "F".
    if (Mode() >= clmCSharp3 && type == u"partial" && Token() == u"void") NextToken();
    if (!IsIdent()) Error(String());
    StartAtToken(name);
    Helper().ReadTypeName();
    if (TokenIs(u"<")) ReadGenericParameters(scratch);
    EndBeforeToken(name);
  }
  TCSharpRange& head = info.HeadRange();
  head.StartLine = item.LineNr();
  head.StartCol = item.ItemStartPos();
  // Copied from the name, so this has to follow the branches above that complete the name range.
  head.EndLine = name.EndLine;
  head.EndCol = name.EndCol;
  if (!TokenIs(u"(")) Error(String());
  ReadParameters();
  // The declaration ends at the closing parenthesis; constraints and a constructor's initializer
  // lie outside it.
  EndAfterToken(info.DeclRange());
  NextToken();
  ReadConstraintClauses(scratch);
  if (TokenIs(u":")) {
    if (kind != mkConstructor) Error(String());
    TCSharpRange& init = info.InitializerRange();
    // The range starts at the colon: for "C(int a) : base(a) {" it covers ": base(a)".
    StartAtToken(init);
    Helper().NextIdent();
    if (NextToken() != TTokenKind::Symbol || !TokenIs(u"(")) Error(String());
    Helper().ReadBracketed(u'(', u')', false, false);
    EndAfterToken(init);
    NextToken();
  }
  if (!TokenIs(u";") && !TokenIs(u"{")) Error(String());
}

bool GetCSharpEditInfo(TCSharpEditInfo& info, TCodeItem* item, const TStrings& lines) {
  TCSharpEditInfoExtractor extractor;
  return extractor.Extract(info, item, lines);
}

}  // namespace qor

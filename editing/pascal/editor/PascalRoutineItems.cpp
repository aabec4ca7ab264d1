/*
 * Helpers for routine items of the code model: they bring an implementation in line with its
 * declaration, pair the two, copy a routine and test whether its body holds code. They keep no
 * state and work on the items passed in.
 */
#include "editing/pascal/editor/PascalRoutineItems.h"

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void CopyDeclarationToImplementation(const TProcItem& decl, TProcItem& impl) {
  // Read first, because AssignDeclaration below overwrites the implementation, and these parts
  // belong to it and not to the declaration.
  const bool external = impl.HasDirective(pdExternal);
  const bool delayed = impl.HasDirective(pdDelayed);
  const String externalSpec(impl.ExternalSpec());
  impl.AssignDeclaration(decl);
  impl.SetCallConvention(ccDefault);
  TMethodDirectives directives = impl.Directives();
  for (TMethodDirective d : {pdForward, pdOverload, pdUnsafe, pdInline, pdExternal, pdDelayed}) directives.Exclude(d);
  if (external) {
    directives.Include(pdExternal);
    if (delayed) directives.Include(pdDelayed);
  }
  impl.SetDirectives(directives);
  impl.SetExternalSpec(external ? externalSpec : String());
  impl.SetHintDirectives(THintDirectives());
  impl.SetDeprecatedText(String());
}

std::optional<TRoutinePair> DeclarationAndImplementation(TProcItem& proc) {
  if (proc.DeclRef() != nullptr) return TRoutinePair{proc.DeclRef(), &proc};
  // The second half may be null here, for a method or public procedure without an implementation
  // yet.
  if (proc.ImplRef() != nullptr || (proc.GetIsPublic() && proc.Kind() == ckProcedure) || proc.Kind() == ckMethod)
    return TRoutinePair{&proc, proc.ImplRef()};
  // An implementation whose declaration is not linked gives a pair with an empty first half.
  if (proc.Kind() == ckMethodImpl) return TRoutinePair{nullptr, &proc};
  return std::nullopt;
}

std::unique_ptr<TProcItem> CloneRoutine(const TProcItem& proc) {
  std::unique_ptr<TProcItem> copy;
  // The copy gets the matching item class, so later casts on it succeed as they do on the
  // original.
  if (dynamic_cast<const TProcData*>(&proc) != nullptr)
    copy = std::make_unique<TProcData>();
  else if (dynamic_cast<const TMethodImplItem*>(&proc) != nullptr)
    copy = std::make_unique<TMethodImplItem>();
  else if (dynamic_cast<const TMethodItem*>(&proc) != nullptr)
    copy = std::make_unique<TMethodItem>();
  else
    copy = std::make_unique<TProcItem>();
  copy->Assign(proc);
  copy->SetOwnerOverride(proc.Parent());
  return copy;
}

bool HasBodyCode(const TPascalModuleEditor& editor, const TProcItem& proc) {
  const TStrings* lines = editor.TextLines();
  // Whatever cannot be read counts as code, so false is a definite answer: nothing but "begin
  // end;" and comments.
  if (proc.LineNr() < 0 || lines == nullptr) return true;
  const int first = proc.GetBodyStartLine();
  const int last = proc.GetLastLine();
  if (first < 0 || last >= lines->Count() || last < first) return true;
  TStringList body;
  for (int i = first; i <= last; ++i) body.Add(lines->Get(i));
  try {
    TPascalTokenizer tokenizer(body);
    // Directives are not skipped, so one between "begin" and "end" counts as code.
    tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment});
    if (tokenizer.NextToken() != TTokenKind::Identifier || !AnsiSameText(tokenizer.TokenText(), u"begin")) return true;
    if (tokenizer.NextToken() != TTokenKind::Identifier || !AnsiSameText(tokenizer.TokenText(), u"end")) return true;
    if (!tokenizer.NextTokenIs(u";")) return true;
    return tokenizer.NextToken() != TTokenKind::End;
  } catch (const Exception&) {
    return true;
  }
}

}  // namespace qor

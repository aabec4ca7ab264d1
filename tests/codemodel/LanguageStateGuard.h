// Test helpers for the process-wide language state.
//
// LanguageStateGuard turns the source languages on and remembers the Delphi
// and C# language modes and the C# modifier order; when it goes it turns the
// languages on again (a test may have shut them down) and puts those back.
// A fixture holds one as a member, so the state is put back after its
// TearDown: whatever else a fixture saves (preferences, say) it restores in
// TearDown, while the languages still stand as the test left them.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "platform/rtl/text/String.h"

namespace qor::test {

// Modifier keywords in an order, blank-separated, "async" included: the text
// SetModifiersOrder takes back to that exact order in every C# mode.
template <typename Order>
String ModifiersOrderText(const Order& order) {
  String text;
  for (TCSModifier m : order) {
    if (!text.empty()) text += u' ';
    text += CSModifierKeyword(m);
  }
  return text;
}

// The default modifier order as such a text.
inline String DefaultModifiersOrderText() { return ModifiersOrderText(kDefaultCSModifiersOrder); }

class LanguageStateGuard {
 public:
  LanguageStateGuard() {
    InitSourceLanguages();
    delphi_ = DelphiLanguageMode();
    csharp_ = CSharpLanguageMode();
    order_ = CSharpLanguage()->ModifiersOrder();
  }
  ~LanguageStateGuard() {
    InitSourceLanguages();
    SetDelphiLanguageMode(delphi_);
    SetCSharpLanguageMode(csharp_);
    CSharpLanguage()->SetModifiersOrder(ModifiersOrderText(order_));
  }
  LanguageStateGuard(const LanguageStateGuard&) = delete;
  LanguageStateGuard& operator=(const LanguageStateGuard&) = delete;

 private:
  TDelphiLanguageMode delphi_ = kDefaultDelphiLanguageMode;
  TCSharpLanguageMode csharp_ = kDefaultCSharpLanguageMode;
  TCSharpLanguage::TModifiersOrder order_{};
};

}  // namespace qor::test

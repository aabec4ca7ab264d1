/*
 * Turns the check states of five actions into a set of visibilities and back. LoadSlots ties each
 * action to a visibility of the current language, and GetFilter and SetFilter translate through
 * those slots. Visibilities without an action are taken out and derived again from their partners.
 * Changes made by SetFilter are bracketed by BeginUpdate and EndUpdate, which turn them into a
 * single notification.
 */
#include "explorer/filters/VisibilityFilter.h"

#include "codemodel/language/SourceLanguage.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsCSharp(TSourceLanguageKind language) { return language == TSourceLanguageKind::lanCSharp; }

}  // namespace

TVisibilities HiddenVisibilities(TSourceLanguageKind language) {
  return IsCSharp(language) ? TVisibilities{kCSProtectedInternal} : TVisibilities{scStrictPrivate, scStrictProtected};
}

TVisibilities CompleteVisibilities(TVisibilities set, TSourceLanguageKind language) {
  if (!IsCSharp(language)) return CompleteVisibilityFilter(set);
  // {kCSProtected} becomes {kCSProtected, kCSProtectedInternal}. A kCSProtectedInternal already in
  // the set stays even without a partner, so GetFilter removes it beforehand.
  if (set.Contains(kCSProtected) || set.Contains(kCSInternal)) set.Include(kCSProtectedInternal);
  return set;
}

TVisibilityFilterController::TVisibilityFilterController(TComponent* owner) : TComponent(owner) {
  for (TAction*& action : actions_) {
    action = new TAction(this);
    action->SetChecked(true);
    action->OnExecute = [this](TObject*) { ActionExecuted(); };
  }
  // The captions and hints are written into the actions, so all five must exist by now.
  LoadSlots();
  const TSourceLanguage* language = GetSourceLanguage(language_);
  allowed_ = language != nullptr ? language->GetVisibilities() : kAllVisibilities;
}

TAction* TVisibilityFilterController::GetAction(int index) const {
  if (index < 0 || index >= kVisibilityFilterSlots) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return actions_[static_cast<size_t>(index)];
}

TVisibility TVisibilityFilterController::SlotVisibility(int index) const {
  // Called only for its range check, which throws before slots_ is indexed.
  GetAction(index);
  return slots_[static_cast<size_t>(index)];
}

void TVisibilityFilterController::LoadSlots() {
  const bool cs = IsCSharp(language_);
  slots_ =
      cs ? std::array<TVisibility, kVisibilityFilterSlots>{kCSDefault, kCSPrivate, kCSInternal, kCSProtected, kCSPublic}
         : std::array<TVisibility, kVisibilityFilterSlots>{scDefault, scPrivate, scProtected, scPublic, scPublished};
  const TSourceLanguage* language = GetSourceLanguage(language_);
  for (size_t i = 0; i < actions_.size(); ++i) {
    const TVisibility v = slots_[i];
    const String keyword =
        language != nullptr ? language->GetVisibilityKeyword(v) : (cs ? CSVisibilityKeyword(v) : VisibilityKeyword(v));
    actions_[i]->SetCaption(Format(kShowVisibilityCaption, {keyword}));
    actions_[i]->SetHint(Format(kShowVisibilityHint, {keyword, keyword}));
    // The index is the visibility's ordinal plus a base per language, so reordering the
    // visibilities would shift the images.
    actions_[i]->SetImageIndex(v + (cs ? 65 : 14));
  }
}

TVisibilities TVisibilityFilterController::GetFilter() const {
  TVisibilities set = kAllVisibilities - allowed_;
  for (size_t i = 0; i < actions_.size(); ++i)
    if (actions_[i]->Checked()) set.Include(slots_[i]);
  // This must come before the completion. If allowed_ lacks kCSProtectedInternal, the first step
  // has put it in the set, and it would stay there with protected and internal both unchecked.
  set -= HiddenVisibilities(language_);
  set = CompleteVisibilities(set, language_);
  set.Include(scAutomated);
  return set;
}

void TVisibilityFilterController::SetFilter(TVisibilities set) {
  TVisibilities c = CompleteVisibilities(set, language_) - HiddenVisibilities(language_);
  c.Include(scAutomated);
  BeginUpdate();
  for (size_t i = 0; i < actions_.size(); ++i) {
    const bool checked = c.Contains(slots_[i]);
    // Only a real difference sets changed_, so applying the filter already shown does not fire
    // OnChange.
    if (actions_[i]->Checked() != checked) {
      actions_[i]->SetChecked(checked);
      changed_ = true;
    }
  }
  EndUpdate();
}

void TVisibilityFilterController::SetAllowed(TVisibilities set) {
  // Pascal sets are completed before the comparison, so a set that differs only by what completion
  // adds counts as unchanged.
  if (!IsCSharp(language_)) set = CompleteVisibilities(set, language_);
  if (set == allowed_) return;
  allowed_ = set;
  const TVisibilities shown = allowed_ - HiddenVisibilities(language_);
  for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->SetVisible(shown.Contains(slots_[i]));
}

void TVisibilityFilterController::SetEnabled(bool value) {
  enabled_ = value;
  for (TAction* action : actions_) action->SetEnabled(value);
}

void TVisibilityFilterController::SetLanguage(TSourceLanguageKind language) {
  // Every language but C# counts as Pascal here, so a switch between two such languages changes
  // nothing.
  language = IsCSharp(language) ? TSourceLanguageKind::lanCSharp : TSourceLanguageKind::lanPascal;
  if (language == language_) return;
  // Must be read while slots_ still describes the old language; after LoadSlots the same checks
  // would stand for other visibilities.
  const TVisibilities filter = GetFilter();
  language_ = language;
  LoadSlots();
  SetFilter(filter);
}

void TVisibilityFilterController::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ > 0 || !changed_) return;
  // Cleared before the handler runs, so an update started inside the handler records its own
  // changes.
  changed_ = false;
  if (OnChange) OnChange(this);
}

void TVisibilityFilterController::ActionExecuted() {
  if (updateCount_ > 0) return;
  if (OnChange) OnChange(this);
}

}  // namespace qor

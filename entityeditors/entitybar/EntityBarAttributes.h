// The fifteen attributes of the entity bar (EntityInsightHost.h), in
// toolbar order. Each computes its state in UpdateAttribute from the
// entities, their kind set and their container's classifier, and edits on
// the result of EntitiesToModify.
//
// The kind sets: the routine kinds are procedures and methods; the delegate
// kinds delegates, function pointers and method references. "Within" a set
// means the kind set is not empty and has no kind outside it; "exactly" that
// it equals it.
#pragma once

#include <vector>

#include "entityeditors/entitybar/EntityInsightHost.h"

namespace qor {

class TCustomComboBox;

// Creates the attributes of a host in toolbar order.
void CreateEntityBarAttributes(TEntityInsightHost& host);

// Selection source: the provider kind as image 102 (none), 99 (editor) or 0
// (explorer) with its hint; shown only while OnSelectionSourceShown says so.
class TProviderTypeAttribute final : public TEntityBarItemAttribute {
 public:
  explicit TProviderTypeAttribute(TEntityInsightHost& host);
  void Layout() override { Reset(); }
  void Reset() override;
  void UpdateAttribute(const TEntityList&, TCodeItems, const TClassifierKind&) override { Reset(); }
};

// Entity declaration: the kind image, the declaration hint, and Locate.
class TEntityTypeAttribute final : public TEntityBarItemAttribute {
 public:
  explicit TEntityTypeAttribute(TEntityInsightHost& host);
  void Execute() override;
  void Layout() override;
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  int TopLine() const { return topLine_; }
  int Line() const { return line_; }
  int CharIndex() const { return charIndex_; }

 private:
  int topLine_ = -1;
  int line_ = -1;
  int charIndex_ = 0;
};

// The name box: a combo that shows the name, lists the navigation items and
// renames on Enter.
class TNameAttribute final : public TEntityBarAttribute {
 public:
  explicit TNameAttribute(TEntityInsightHost& host);
  void Clear() override;
  void Layout() override;
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  void UpdateStates() override;
  TQoComboBoxEx* Combo() const { return combo_; }
  TSizingPanel* Panel() const { return panel_; }
  bool Editable() const { return editable_; }
  const String& ShownName() const { return shownName_; }
  const String& DisplayText() const { return displayText_; }
  // Renames the entity to the combo's text (see the header).
  void Commit();

 private:
  void ShowPlaceholder();
  void Enter();
  void Exit();
  void DropDown();
  void CloseUp();
  void Select();
  void KeyDown(TWord& key);
  void KeyPress(char32_t& key);

  TSizingPanel* panel_;
  TQoComboBoxEx* combo_;
  bool editable_ = false;
  String shownName_;
  String displayText_;
};

class TVisibilityAttribute final : public TEntityBarMenuAttribute {
 public:
  explicit TVisibilityAttribute(TEntityInsightHost& host);
  void LanguageChanged() override;
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  TVisibilities Allowed() const { return allowed_; }
  TVisibility Current() const { return current_; }

 protected:
  void FillMenu() override;

 private:
  int ImageOf(TVisibility visibility) const;
  TVisibilities allowed_;
  TVisibility current_ = scDefault;
};

// The type box: a type name edit that commits on Enter, on a choice from its
// list and with its void button.
class TTypeNameAttribute final : public TEntityBarAttribute {
 public:
  explicit TTypeNameAttribute(TEntityInsightHost& host);
  void Clear() override;
  void Layout() override;
  void LanguageChanged() override;
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  void UpdateStates() override;
  TTypeNameEdit* Edit() const { return edit_; }
  const String& ShownType() const { return shownType_; }
  void Commit();

 private:
  TSizingPanel* panel_;
  TTypeNameEdit* edit_;
  String shownType_;
};

class TParamsAttribute final : public TEntityBarItemAttribute {
 public:
  explicit TParamsAttribute(TEntityInsightHost& host);
  void Execute() override;
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  const String& ParamsText() const { return params_; }

 private:
  String params_;
};

// The menu entries of the Pascal binding.
enum TPascalBindingEntry : std::uint8_t {
  pbeNonVirtual,
  pbeVirtual,
  pbeDynamic,
  pbeOverride,
  pbeVirtualAbstract,
  pbeDynamicAbstract,
  pbeOverrideAbstract,
  pbeMessage
};

class TBindingAttribute final : public TEntityBarMenuAttribute {
 public:
  explicit TBindingAttribute(TEntityInsightHost& host);
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  bool CSharp() const { return csharp_; }
  TPascalBindingEntry PascalBinding() const { return pascal_; }
  std::vector<TPascalBindingEntry> AllowedPascal() const { return allowedPascal_; }
  TCSMethodBinding CSharpBinding() const { return csBinding_; }

 protected:
  void FillMenu() override;

 private:
  bool csharp_ = false;
  TPascalBindingEntry pascal_ = pbeNonVirtual;
  std::vector<TPascalBindingEntry> allowedPascal_;
  TCSMethodBinding csBinding_ = csmbNonVirtual;
};

enum TEntityMethodType : std::uint8_t { emtInstance, emtClass, emtStaticClass };

class TMethodTypeAttribute final : public TEntityBarMenuAttribute {
 public:
  explicit TMethodTypeAttribute(TEntityInsightHost& host);
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  void DrawItemImage(TCanvas& canvas, const TRect& imageRect) override;
  TEntityMethodType Current() const { return current_; }
  const std::vector<TEntityMethodType>& Allowed() const { return allowed_; }

 protected:
  void FillMenu() override;

 private:
  TEntityMethodType current_ = emtInstance;
  std::vector<TEntityMethodType> allowed_;
};

class TOverloadAttribute final : public TEntityBarToggleAttribute {
 public:
  explicit TOverloadAttribute(TEntityInsightHost& host);
  void Execute() override;
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;

 private:
  bool value_ = false;
};

class TCallConventionAttribute final : public TEntityBarMenuAttribute {
 public:
  explicit TCallConventionAttribute(TEntityInsightHost& host);
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  TCallConvention Current() const { return current_; }

 protected:
  void FillMenu() override;

 private:
  TCallConvention current_ = ccDefault;
};

class TFieldKindAttribute final : public TEntityBarMenuAttribute {
 public:
  explicit TFieldKindAttribute(TEntityInsightHost& host);
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  TFieldKind Current() const { return current_; }
  TFieldKinds Allowed() const { return allowed_; }

 protected:
  void FillMenu() override;

 private:
  TFieldKind current_ = fkInstance;
  TFieldKinds allowed_{fkInstance};
};

// The C# new (modifier index 2) and unsafe (7) toggles.
class TCSModifierAttribute final : public TEntityBarToggleAttribute {
 public:
  TCSModifierAttribute(TEntityInsightHost& host, TCSModifier modifier, StringView itemName, int imageIndex);
  void Execute() override;
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  TCSModifier Modifier() const { return modifier_; }

 private:
  TCSModifier modifier_;
  bool value_ = false;
};

class TAddCodeSnippetAttribute final : public TEntityBarMenuAttribute {
 public:
  explicit TAddCodeSnippetAttribute(TEntityInsightHost& host);
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;

 protected:
  void FillMenu() override;
};

class THintDirectivesAttribute final : public TEntityBarMenuAttribute {
 public:
  explicit THintDirectivesAttribute(TEntityInsightHost& host);
  void UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind& classifier) override;
  THintDirectives Current() const { return current_; }

 protected:
  void FillMenu() override;

 private:
  // The directive becomes what the first entity's set does not say, on
  // every entity; each keeps its other directives.
  void Toggle(THintDirective directive);
  THintDirectives current_;
};

}  // namespace qor

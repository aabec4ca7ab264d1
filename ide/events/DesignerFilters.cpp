/*
 * Deletes or marks rows of a members list by the designer role of the field or method behind them.
 * BeginFilter has to run first: it stores what Prepare later applies to the filled cache. The VCL
 * filter collects control and handler names from the live designer at the start of Prepare and
 * matches rows by name, while the text filter asks the designer about each item. Both turn a field
 * into a category number, look it up in a table of allowed categories and let SetFieldRow mark the
 * rows that stay.
 */
#include "ide/events/DesignerFilters.h"

#include "codemodel/model/items/CodeItem.h"
#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

namespace {

constexpr TCodeItems kFieldKinds{ckField};
constexpr TCodeItems kMethodKinds{ckMethod};

// Category 0, a field that is no component, falls through and keeps the image and group the row
// already has.
void SetFieldRow(TCacheItem& row, int category) {
  if (category == 1) {
    row.KindImage = kComponentFieldImage;
    row.Group = kComponentGroup;
  } else if (category == 2) {
    row.KindImage = kControlFieldImage;
    row.Group = kControlGroup;
  }
}

// Rows without an item fail here, so the loops below can dereference Item once this test has
// passed.
bool InDefaultSection(const TCacheItem& row) { return row.Item != nullptr && row.Item->Visibility() == scDefault; }

// A category outside 0 to 2 counts as not allowed instead of indexing past the table, so its row
// is deleted.
bool Allowed(const bool (&allowed)[3], int category) { return category >= 0 && category <= 2 && allowed[category]; }

}  // namespace

// ---- VCL filter ------------------------------------------------------------------------

void TVCLComponentDesignerFilter::BeginFilter(TCodeItems& kinds, TVisibilities& visibilities) {
  hideComponents_ = switches_.HideComponents;
  // Without SplitControls, controls follow the component switch and HideControls has no effect.
  hideControls_ = switches_.SplitControls ? switches_.HideControls : hideComponents_;
  hideHandlers_ = switches_.HideEventHandlers;
  // Must come before the Contains test below: once the section is excluded, both flags come out
  // false and Prepare gathers no names.
  if (hideComponents_ && hideControls_ && hideHandlers_) visibilities.Exclude(scDefault);
  const bool defaultShown = visibilities.Contains(scDefault);
  splitControls_ = switches_.SplitControls && switches_.DesignedClassKind == 2 && kinds.Contains(ckField) &&
                   defaultShown && !(hideComponents_ && hideControls_);
  markHandlers_ = !hideHandlers_ && switches_.SplitEventHandlers && kinds.Contains(ckMethod) && defaultShown;
}

const TVCLComponentDesignerFilter::THandler* TVCLComponentDesignerFilter::FindHandler(StringView name) const {
  for (const THandler& handler : handlers_) {
    if (SameText(handler.Name, name)) return &handler;
  }
  return nullptr;
}

bool TVCLComponentDesignerFilter::IsControlName(StringView name) const {
  for (const String& control : controls_) {
    if (SameText(control, name)) return true;
  }
  return false;
}

void TVCLComponentDesignerFilter::Prepare(TCodeItem& container, TDisplayCache& cache) {
  bool allowed[3] = {true, !hideComponents_, !hideControls_};
  TDesignerInterface* designer = GetDesigner();
  controls_.clear();
  handlers_.clear();
  if (splitControls_ && designer != nullptr) {
    TComponent* root = designer->Root();
    // The control names belong to the root's class. For another container controls_ stays empty
    // and its default-section fields fall into category 1.
    if (root != nullptr && SameText(root->ClassName(), container.Name())) {
      for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* component = root->Components(i);
        if (component->HasState(csAncestor) || dynamic_cast<TControl*>(component) == nullptr) continue;
        if (!IsControlName(component->Name())) controls_.push_back(component->Name());
      }
    }
  }
  if (markHandlers_ && designer != nullptr) {
    TEventInfoList assignments;
    if (designer->GetEventAssignments(String(container.Name()), String(), assignments)) {
      for (int i = 0; i < assignments.Count(); ++i) {
        const TEventHandlerInfo& info = assignments.Items(i);
        // The first assignment of a handler decides its group.
        if (FindHandler(info.HandlerName) != nullptr) continue;
        uint8_t group = kHandlerGroup;
        if (switches_.SplitOnCreateHandler) {
          if (SameText(info.EventName, u"OnCreate"))
            group = kOnCreateGroup;
          else if (SameText(info.EventName, u"OnDestroy"))
            group = kOnDestroyGroup;
        }
        handlers_.push_back(THandler{info.HandlerName, group});
      }
    }
  }
  // Runs from the last row down, so that Delete(i) shifts only rows already handled. The row
  // reference must not be used after a delete.
  for (int i = cache.Count() - 1; i >= 0; --i) {
    TCacheItem& row = cache.Get(i);
    if (!InDefaultSection(row)) continue;
    const TCodeItemKind kind = row.Item->Kind();
    if (kFieldKinds.Contains(kind)) {
      // With Button1 in controls_, the field Button1 gets category 2, thus image 49 and group 5; a
      // field Timer1 that is not listed gets 1, thus image 48 and group 6.
      const int category = splitControls_ && IsControlName(row.Item->Name()) ? 2 : 1;
      if (!Allowed(allowed, category)) {
        cache.Delete(i);
        continue;
      }
      SetFieldRow(row, category);
    } else if (kMethodKinds.Contains(kind)) {
      if (hideHandlers_) {
        cache.Delete(i);
      } else if (markHandlers_) {
        if (const THandler* handler = FindHandler(row.Item->Name())) {
          row.InfoImage = kEventHandlerInfoImage;
          row.Group = handler->Group;
        }
      }
    }
  }
  controls_.clear();
  handlers_.clear();
}

// ---- text filter -----------------------------------------------------------------------

void TTextDesignFilter::BeginFilter(TCodeItems& kinds, TVisibilities&) { kinds_ = kinds; }

void TTextDesignFilter::Prepare(TCodeItem&, TDisplayCache& cache) {
  TDesignerInterface* designer = GetDesigner();
  if (designer == nullptr) return;
  const bool split = switches_.SplitControls && switches_.DesignedClassKind == 2;
  bool allowed[3] = {true, true, true};
  // HideComponents alone gives {true, false, false}, so controls go too. With split active it
  // gives {true, false, true}, and controls then depend on HideControls below.
  if (kinds_.Contains(ckField) && switches_.HideComponents) {
    allowed[1] = false;
    allowed[2] = split;
  }
  if (split && switches_.HideControls) allowed[2] = false;
  for (int i = cache.Count() - 1; i >= 0; --i) {
    TCacheItem& row = cache.Get(i);
    if (!InDefaultSection(row)) continue;
    const TCodeItemKind kind = row.Item->Kind();
    if (kFieldKinds.Contains(kind)) {
      // Without split a control is just a component field, category 1. Category 0 stays allowed,
      // so ordinary fields survive each combination of switches.
      const int category = split                                  ? designer->ComponentFieldKind(row.Item)
                           : designer->IsComponentField(row.Item) ? 1
                                                                  : 0;
      if (!Allowed(allowed, category)) {
        cache.Delete(i);
        continue;
      }
      SetFieldRow(row, category);
    } else if (kMethodKinds.Contains(kind) && designer->IsEventHandler(row.Item)) {
      // Reached only for methods the designer recognises as handlers; other methods of the section
      // stay even while handlers are hidden.
      if (switches_.HideEventHandlers) {
        cache.Delete(i);
      } else if (switches_.SplitEventHandlers) {
        row.KindImage = kEventHandlerKindImage;
        row.Group = kHandlerGroup;
      }
    }
  }
}

std::unique_ptr<TDesignerFilter> CreateDesignerFilter(bool vcl, TDesignerInterface* designer,
                                                      const TDesignerFilterSwitches& switches) {
  if (designer == nullptr) return std::make_unique<TDesignerFilter>(designer);
  if (vcl) return std::make_unique<TVCLComponentDesignerFilter>(designer, switches);
  return std::make_unique<TTextDesignFilter>(designer, switches);
}

}  // namespace qor

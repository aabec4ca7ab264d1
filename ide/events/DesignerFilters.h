// The designer filters of the explorer's members list: they hide or mark the
// members the form designer manages (component fields, control fields, event
// handlers) by the explorer's hide switches and the split options
// (SplitControls, SplitEventHandlers, SplitOnCreateHandler).
//
//   TVCLComponentDesignerFilter  for a designer that shows its non-visual
//                                components: controls are the components
//                                the root owns that descend from TControl
//                                and are not inherited from an ancestor form;
//                                handlers those of the class's event
//                                assignments
//   TTextDesignFilter            for design information read from the form
//                                text: the designer's ComponentFieldKind and
//                                IsEventHandler
//
// Only rows of the default section are touched. A field is of category 1 (a
// component: KindImage 48, Group 6) or 2 (a control: KindImage 49, Group 5);
// a category the switches hide is deleted. A handler is deleted while
// handlers are hidden, else marked: the VCL filter gives it InfoImage 64 and
// its group (11 OnCreate, 12 OnDestroy, 15 the others; 15 for all without
// SplitOnCreateHandler), the text filter KindImage 50 and Group 15 with
// SplitEventHandlers. With all three switches on, the VCL filter leaves the
// default section out as a whole, and it hides every default-section method
// while handlers are hidden (the designer's section holds only its own).
//
// CreateDesignerFilter is the members builder's factory for the explorer's
// switches (nullptr designer: the base filter).
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "explorer/views/MembersViewBuilder.h"
#include "platform/rtl/text/String.h"

namespace qor {

// The explorer's hide switches and the options the filters read.
struct TDesignerFilterSwitches {
  bool HideComponents = false;
  bool HideControls = false;
  bool HideEventHandlers = false;
  bool SplitControls = false;
  bool SplitEventHandlers = false;
  bool SplitOnCreateHandler = false;
  // Of the class shown: 0 none, 1 non-visual, 2 visual root.
  int DesignedClassKind = 0;
};

inline constexpr int kComponentFieldImage = 48;
inline constexpr int kControlFieldImage = 49;
inline constexpr int kEventHandlerKindImage = 50;
inline constexpr int kEventHandlerInfoImage = 64;
inline constexpr uint8_t kControlGroup = 5;
inline constexpr uint8_t kComponentGroup = 6;
inline constexpr uint8_t kOnCreateGroup = 11;
inline constexpr uint8_t kOnDestroyGroup = 12;
inline constexpr uint8_t kHandlerGroup = 15;

class TVCLComponentDesignerFilter : public TDesignerFilter {
 public:
  TVCLComponentDesignerFilter(TDesignerInterface* designer, const TDesignerFilterSwitches& switches)
      : TDesignerFilter(designer), switches_(switches) {}

  void BeginFilter(TCodeItems& kinds, TVisibilities& visibilities) override;
  void Prepare(TCodeItem& container, TDisplayCache& cache) override;
  // Set by BeginFilter.
  bool MarkHandlers() const { return markHandlers_; }
  bool SplitControlsActive() const { return splitControls_; }

 private:
  struct THandler {
    String Name;
    uint8_t Group;
  };
  const THandler* FindHandler(StringView name) const;
  bool IsControlName(StringView name) const;

  TDesignerFilterSwitches switches_;
  std::vector<String> controls_;
  std::vector<THandler> handlers_;
  bool hideComponents_ = false;
  bool hideControls_ = false;
  bool hideHandlers_ = false;
  bool splitControls_ = false;
  bool markHandlers_ = false;
};

class TTextDesignFilter : public TDesignerFilter {
 public:
  TTextDesignFilter(TDesignerInterface* designer, const TDesignerFilterSwitches& switches)
      : TDesignerFilter(designer), switches_(switches) {}

  void BeginFilter(TCodeItems& kinds, TVisibilities& visibilities) override;
  void Prepare(TCodeItem& container, TDisplayCache& cache) override;

 private:
  TDesignerFilterSwitches switches_;
  TCodeItems kinds_;
};

// The VCL filter when vcl, else the text filter.
std::unique_ptr<TDesignerFilter> CreateDesignerFilter(bool vcl, TDesignerInterface* designer,
                                                      const TDesignerFilterSwitches& switches);

}  // namespace qor

// The rows of the event handler analysis: which component events of the
// designed class are wired to which handler methods, and which handler
// candidates are wired to nothing.
//
// The designed class is the designer's root class name looked up among the
// module's classes by plain name; without a designer, a root class name or
// such a class there is none.
//
// Rebuild: the rows cleared; with a designed class, the designer's event
// assignments of the class become the rows, then one row (empty component
// and event) for each handler candidate (the designer's method names, sorted,
// each once) that no assignment uses, names compared by the language's case
// rule. The status reads "Designer class: %s in %s" (the class and the
// module's file name without its folder) when the designer answered, else
// kNoDesignerInformation. Then the rows are sorted.
//
// Sorting: the sort column's field first, then the other two (component:
// component, event, handler; event: event, component, handler; handler:
// handler, component, event), each compared ignoring case; the first that
// differs decides, descending turns it round. SetSortColumn of the column
// already sorted on toggles the direction, another column sorts on it
// ascending.
//
// The view state (CustomFormState) is name=value lines: "SortColumn=",
// "Descending=" False or True, one "Column_%d=%d" per list column (index,
// width). Reading takes what it finds and keeps the current value of what is
// missing or unreadable.
//
// Main thread only.
#pragma once

#include <vector>

#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TModuleItem;
class TSourceLanguage;

inline constexpr const Char* kDesignerClassStatus = u"Designer class: %s in %s";
inline constexpr const Char* kNoDesignerInformation = u"No designer module or no designer information available";
inline constexpr const Char* kNoEventHandlers = u"no event handlers available";
inline constexpr const Char* kEventReportLine = u"%s.%s -> %s";

enum TEventSortColumn : int { escComponent = 0, escEvent = 1, escHandler = 2 };

// The row images: a wired row and an unwired candidate.
inline constexpr int kWiredHandlerImage = 50;
inline constexpr int kUnwiredHandlerImage = 0;

// What the rows are read from.
struct TEventAnalysisSource {
  TDesignerInterface* Designer = nullptr;
  TModuleItem* Module = nullptr;
  // The case rule of the names (nullptr: ignoring case).
  const TSourceLanguage* Language = nullptr;
  String FileName;
};

// The module's class of the designer's root class name; nullptr when none.
TClassItem* FindDesignedClass(TDesignerInterface* designer, TModuleItem* module);

class TEventHandlerRows {
 public:
  // True when the designer answered with the assignments.
  bool Rebuild(const TEventAnalysisSource& source);
  void Clear() { rows_.clear(); }

  int Count() const { return static_cast<int>(rows_.size()); }
  const TEventHandlerInfo& Row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  static int ImageOf(const TEventHandlerInfo& row) {
    return row.ComponentPath.empty() ? kUnwiredHandlerImage : kWiredHandlerImage;
  }
  const String& Status() const { return status_; }

  int SortColumn() const { return sortColumn_; }
  bool Descending() const { return descending_; }
  void SetSortColumn(int column);
  void Sort();

  // The rows whose handler is name (the source's case rule), in order.
  std::vector<int> RowsOfHandler(StringView name) const;
  // The handlers of the rows whose component path is path (ignoring case).
  std::vector<String> HandlersOfComponent(StringView path) const;
  // One kEventReportLine a row, in row order, each ended by CR LF.
  String Report() const;

  // widths: the list's column widths (read back into it).
  String CustomFormState(const std::vector<int>& widths) const;
  void SetCustomFormState(const String& state, std::vector<int>& widths);

 private:
  bool SameName(StringView a, StringView b) const;

  std::vector<TEventHandlerInfo> rows_;
  String status_ = kNoDesignerInformation;
  bool descending_ = false;
  int sortColumn_ = escHandler;
  const TSourceLanguage* language_ = nullptr;
};

}  // namespace qor

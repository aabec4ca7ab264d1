// The live metrics: code-quality hints that the parsers collect while they
// read a module, shown in the explorer's "Live Metrics" group.
//
// InstallMetricsHandlers puts TQorPascalMetricsHandler and
// TQorCSharpMetricsHandler in the parsers' handler hooks (one handler per
// parse); UninstallMetricsHandlers takes them out again. A handler copies
// the live options (LiveMetricsOptions) under the shared lock when a parse
// starts and works on its copy, so that it runs safely on the background
// parser while the main thread changes the options.
//
// Each hint is an information message (severity Hint) with its metric's
// category (kMetricCategories); lines and columns are 1-based:
//   Long methods      "%d lines: %s" when a routine spans at least LongMethod
//                     lines (its block bounds, else header to last body line)
//   Long param lists  "%d params in %s": 1 + the ',' and ';' of the
//                     parameter text, at least LongParams
//   Many nested procedures (Pascal)  "%d nested procedures in %s": more
//                     child items than NestedProcs
//   Long lines        "%d columns": lines longer than LongLine characters
//   Magic numbers     "%s in %s": in Pascal every number but 0, 1, $0, $1
//                     and reals of value 0; in C# every number but the
//                     decimal 0 and 1
//   Hard coded strings (Pascal)  "%s in %s": the literals of routine bodies
//                     that the resource-string wizard's filter keeps
//   TODO              the text of a comment from "TODO" on (followed by
//                     nothing, a blank, '-' or ':')
//   Wrapped declarations  "Wrapped: %s %s": a declaration whose header ends
//                     on a later line (not uses clauses, classes, unhandled
//                     types or variant sections)
//   Void class sections (Pascal)  "void %s visibility", "void %s section"
//   with statements (Pascal)  "%s (%s)": the "with" text up to its "do"
//   Anonymous methods (Pascal)  "Anonymous method" per recorded line
// TODO and long-line hints get " (name)" with the innermost item at their
// place other than the module. "%s" names are qualified by the item's
// parents below the module or namespace (TForm1.Button1Click, Outer.Inner),
// at most 32 of them ("..." stands for the rest).
// A text that mixes CR LF with lone line breaks adds "Irregular line breaks
// detected" and its repair note at line 0, column 0.
#pragma once

#include <memory>

#include "codemodel/parse/ModuleExplorer.h"
#include "explorer/views/LiveMetrics.h"

namespace qor {

class TProcItem;
class TStringScanFilter;

inline constexpr const Char* kIrregularLineBreaksCategory = u"Irregular line breaks";
inline constexpr const Char* kIrregularLineBreaks = u"Irregular line breaks detected";
inline constexpr const Char* kIrregularLineBreaksRepair = u"Use pop up menu | \"Repair\" to normalize line breaks";

class TQorMetricsHandler : public TExplorerMetricsHandler {
 public:
  explicit TQorMetricsHandler(TModuleExplorer* explorer);
  ~TQorMetricsHandler() override;

  bool IsNull() const override { return false; }
  void CommentFound(TQoBaseTokenizer& tokenizer) override;
  void NumberFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer) override;
  void ExploreDone(TTextStream& textStream) override;
  void ExploreStart(TQoBaseTokenizer& tokenizer) override;

  // The handler's copy of the options, taken when the parse started.
  const TQorMetricsOptions& Options() const { return options_; }

 protected:
  void AddHint(TQorMetric metric, String text, int line, int column);
  virtual bool IsMagicNumber(StringView text) const = 0;
  // The language's own hints, before the common part of ExploreDone.
  virtual void AddLanguageHints() {}
  // Metrics the language does not have, switched off in the copy.
  virtual void DisableForeignMetrics() {}
  TQorMetricsOptions& MutableOptions() { return options_; }

 private:
  void WalkItems(TCodeItem& root);
  void MeasureRoutine(TProcItem& routine);
  void ScanLines(StringView text);

  TQorMetricsOptions options_;
};

class TQorPascalMetricsHandler : public TQorMetricsHandler {
 public:
  explicit TQorPascalMetricsHandler(TModuleExplorer* explorer);
  ~TQorPascalMetricsHandler() override;

  void IdentifierFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer) override;
  void StringFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer) override;
  void ExploreStart(TQoBaseTokenizer& tokenizer) override;

 protected:
  bool IsMagicNumber(StringView text) const override;
  void AddLanguageHints() override;

 private:
  void CheckVoidSections(TCodeItem& type);
  std::unique_ptr<TStringScanFilter> filter_;
};

class TQorCSharpMetricsHandler : public TQorMetricsHandler {
 public:
  explicit TQorCSharpMetricsHandler(TModuleExplorer* explorer);

 protected:
  bool IsMagicNumber(StringView text) const override;
  void DisableForeignMetrics() override;
};

// The qualified name of an item for the hints (see the header).
String MetricsQualifiedName(const TCodeItem& item);
// The TODO text of a comment token as written ("" when it is none).
String TodoCommentText(StringView comment);
// Whether the text mixes CR LF with lone CR or LF line breaks.
bool HasIrregularLineBreaks(StringView text);

void InstallMetricsHandlers();
void UninstallMetricsHandlers();

}  // namespace qor

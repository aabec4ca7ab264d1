// Reports on the analyzer's graph: the uses report, the cycles report and
// the LDP export (an XML file for outside dependency-matrix tools).
//
// Execute builds the report's lines and writes them to a text stream, one
// line each; a stream that fails raises through it and ends the report.
//
//   uses    the files found, then the names of the units not found, each
//           part sorted ignoring case (duplicates kept), no heading;
//   cycles  for every found unit in module order with at least one cycle
//           through it (TModuleCycleFinder2's walk): "Cycles for %s (%d)",
//           one line per cycle ("A,B,A"), an empty line. A walk that fails
//           is handed to OnError with its message; the report goes on
//           with the cycles found so far;
//   LDP     the files of the found units in the case the file system holds
//           them (the graph keeps the changed names), as
//             <?xml version="1.0"?>
//             <ldi delimiter="/" system="qor-delphi">
//             <TAB><element name="FILE" type="form|source">   (form: a .dfm beside it)
//             <TAB><TAB><uses provider="FILE" kind="public-uses|private-uses"/>
//             <TAB></element>
//             </ldi>
//           interface uses before implementation uses, each alphabetical;
//           units not found are left out everywhere, so a unit that uses
//           only such units is a self-closed element. In attribute values
//           & < > " ' are written as entities, tab, LF and CR as character
//           references, and what XML 1.0 cannot hold at all (the other
//           control characters, and bytes of a file name that are not
//           UTF-8) as "?", so the file is always well-formed. The delimiter
//           is this system's path separator.
#pragma once

#include <functional>
#include <vector>

#include "foundation/text/TextStreams.h"
#include "platform/rtl/text/String.h"
#include "tools/depends/DependencyAnalyzer.h"

namespace qor {

inline constexpr const Char* kCyclesHeading = u"Cycles for %s (%d)";

class TDependencyReport {
 public:
  TDependencyReport() = default;
  virtual ~TDependencyReport() = default;
  TDependencyReport(const TDependencyReport&) = delete;
  TDependencyReport& operator=(const TDependencyReport&) = delete;

  // Build, then every line to the stream.
  void Execute(TUnitDependencyAnalyzer& analyzer, TTextStream& stream);
  // The lines of the last Execute.
  const std::vector<String>& Lines() const { return lines_; }

 protected:
  virtual void Build(TUnitDependencyAnalyzer& analyzer) = 0;
  std::vector<String> lines_;
};

class TUsesReport : public TDependencyReport {
 protected:
  void Build(TUnitDependencyAnalyzer& analyzer) override;
};

class TCyclesReport : public TDependencyReport {
 public:
  std::function<void(const String& message)> OnError;

 protected:
  void Build(TUnitDependencyAnalyzer& analyzer) override;
};

class TLDPReport : public TDependencyReport {
 protected:
  void Build(TUnitDependencyAnalyzer& analyzer) override;
};

// An attribute value as the LDP export writes it (see above).
String LDPAttributeValue(StringView value);

}  // namespace qor

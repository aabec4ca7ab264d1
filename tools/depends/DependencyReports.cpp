#include "tools/depends/DependencyReports.h"

#include <algorithm>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void TDependencyReport::Execute(TUnitDependencyAnalyzer& analyzer, TTextStream& stream) {
  lines_.clear();
  Build(analyzer);
  for (const String& line : lines_) stream.WriteLine(line);
}

// ---- uses ---------------------------------------------------------------------------------

void TUsesReport::Build(TUnitDependencyAnalyzer& analyzer) {
  std::vector<String> found;
  std::vector<String> missing;
  for (int i = 0; i < analyzer.ModuleCount(); ++i) {
    const TDependencyModule& m = analyzer.Modules(i);
    (m.Found() ? found : missing).push_back(m.Found() ? m.FileName() : m.Name());
  }
  const auto byText = [](const String& a, const String& b) { return CompareText(a, b) < 0; };
  std::stable_sort(found.begin(), found.end(), byText);
  std::stable_sort(missing.begin(), missing.end(), byText);
  lines_ = std::move(found);
  lines_.insert(lines_.end(), missing.begin(), missing.end());
}

// ---- cycles ---------------------------------------------------------------------------------

namespace {

class TReportCycleFinder : public TModuleCycleFinder2 {
 public:
  explicit TReportCycleFinder(TUnitDependencyAnalyzer& analyzer) : TModuleCycleFinder2(analyzer) {}
  std::vector<String> cycles;

 protected:
  void CycleFound(const std::vector<TModuleUsesItem>& path) override {
    String line;
    for (const TModuleUsesItem& item : path) {
      if (!line.empty()) line.push_back(u',');
      line += item.Module->Name();
    }
    cycles.push_back(std::move(line));
  }
};

}  // namespace

void TCyclesReport::Build(TUnitDependencyAnalyzer& analyzer) {
  // The report's finder marks only visits, so one clearing serves every
  // start module.
  analyzer.SetFlags(kModuleOnSelectedCycle, false);
  for (int i = 0; i < analyzer.ModuleCount(); ++i) {
    TDependencyModule& m = analyzer.Modules(i);
    if (!m.Found()) continue;
    TReportCycleFinder finder(analyzer);
    try {
      finder.Execute(&m);
    } catch (const std::exception& e) {
      // Reported with its cause; the cycles found so far still count.
      if (OnError) OnError(e.what() ? FromUtf8(e.what()) : String());
    }
    if (finder.cycles.empty()) continue;
    lines_.push_back(Format(kCyclesHeading, {m.Name(), static_cast<int>(finder.cycles.size())}));
    lines_.insert(lines_.end(), finder.cycles.begin(), finder.cycles.end());
    lines_.emplace_back();
  }
}

// ---- LDP -----------------------------------------------------------------------------------

String LDPAttributeValue(StringView value) {
  String out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Char c = value[i];
    switch (c) {
      case u'&': out += u"&amp;"; continue;
      case u'<': out += u"&lt;"; continue;
      case u'>': out += u"&gt;"; continue;
      case u'"': out += u"&quot;"; continue;
      case u'\'': out += u"&apos;"; continue;
      case u'\t': out += u"&#x9;"; continue;
      case u'\n': out += u"&#xa;"; continue;
      case u'\r': out += u"&#xd;"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
      out.push_back(u'?');
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      out.push_back(c);
      out.push_back(value[++i]);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out.push_back(u'?');  // a byte of a file name that is not UTF-8
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void TLDPReport::Build(TUnitDependencyAnalyzer& analyzer) {
  analyzer.TrueCaseFileNames();
  lines_.push_back(u"<?xml version=\"1.0\"?>");
  lines_.push_back(u"<ldi delimiter=\"/\" system=\"qor-delphi\">");
  const TUnitDependencyList& list = analyzer.ModuleList();
  for (int i = 0; i < analyzer.ModuleCount(); ++i) {
    const TDependencyModule& m = analyzer.Modules(i);
    if (!m.Found()) continue;
    std::vector<String> uses;
    const auto add = [&](const TUsesList& names, const Char* kind) {
      for (const String& name : names.Names()) {
        const TDependencyModule* used = list.FindModule(name);
        if (!used || !used->Found()) continue;
        uses.push_back(u"\t\t<uses provider=\"" + LDPAttributeValue(used->FileName()) + u"\" kind=\"" + kind + u"\"/>");
      }
    };
    add(m.InterfaceUses(), u"public-uses");
    add(m.ImplementationUses(), u"private-uses");
    // A form file of any case, as the unit's own file was found.
    const bool form = analyzer.WorkingContext().ExistingFile(ChangeFileExt(m.FileName(), u".dfm")).has_value();
    String start =
        u"\t<element name=\"" + LDPAttributeValue(m.FileName()) + u"\" type=\"" + (form ? u"form" : u"source") + u"\"";
    if (uses.empty()) {
      lines_.push_back(start + u"/>");
      continue;
    }
    lines_.push_back(start + u">");
    lines_.insert(lines_.end(), uses.begin(), uses.end());
    lines_.push_back(u"\t</element>");
  }
  lines_.push_back(u"</ldi>");
}

}  // namespace qor

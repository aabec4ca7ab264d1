// The C# libraries of the corpus as mcs builds them: their sources, the mcs
// command line of each (log4net's of Log4netBuild.h), and the member set of
// a compiled library as monodis lists it.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/editing/Log4netBuild.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

inline bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Calls f(word) for each identifier of the text (a letter or '_' and the
// letters, digits and '_' after it), comments and strings included.
template <class F>
void ForEachIdentifier(const std::string& text, F&& f) {
  for (size_t i = 0; i < text.size();) {
    if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_') {
      const size_t start = i;
      while (i < text.size() && IsWordChar(text[i])) ++i;
      f(text.substr(start, i - start));
    } else {
      ++i;
    }
  }
}

struct CSharpCorpusLibrary {
  std::string name;
  std::filesystem::path src;
  // The .cs files to compile, in path order.
  std::vector<std::filesystem::path> files;
};

// The conditional symbols of the library's .NET 4.5 build: without them it
// builds its own replacements of LINQ and the delegate types, which clash
// with those of the run time.
inline const char* const kNewtonsoftDefines =
    "HAVE_ADO_NET;HAVE_APP_DOMAIN;HAVE_ASYNC;HAVE_BIG_INTEGER;HAVE_BINARY_FORMATTER;HAVE_BINARY_SERIALIZATION;"
    "HAVE_BINARY_EXCEPTION_SERIALIZATION;HAVE_CAS;HAVE_CHAR_TO_LOWER_WITH_CULTURE;HAVE_CHAR_TO_STRING_WITH_CULTURE;"
    "HAVE_COM_ATTRIBUTES;HAVE_COMPONENT_MODEL;HAVE_CONCURRENT_COLLECTIONS;HAVE_COVARIANT_GENERICS;"
    "HAVE_DATA_CONTRACTS;HAVE_DATE_TIME_OFFSET;HAVE_DB_NULL_TYPE_CODE;HAVE_DYNAMIC;HAVE_EMPTY_TYPES;"
    "HAVE_ENTITY_FRAMEWORK;HAVE_EXPRESSIONS;HAVE_FAST_REVERSE;HAVE_FSHARP_TYPES;HAVE_FULL_REFLECTION;"
    "HAVE_GUID_TRY_PARSE;HAVE_HASH_SET;HAVE_ICLONEABLE;HAVE_ICONVERTIBLE;HAVE_IGNORE_DATA_MEMBER_ATTRIBUTE;"
    "HAVE_INOTIFY_COLLECTION_CHANGED;HAVE_INOTIFY_PROPERTY_CHANGING;HAVE_ISET;HAVE_LINQ;HAVE_MEMORY_BARRIER;"
    "HAVE_METHOD_IMPL_ATTRIBUTE;HAVE_NON_SERIALIZED_ATTRIBUTE;HAVE_READ_ONLY_COLLECTIONS;HAVE_REFLECTION_EMIT;"
    "HAVE_SECURITY_SAFE_CRITICAL_ATTRIBUTE;HAVE_SERIALIZATION_BINDER_BIND_TO_NAME;HAVE_STREAM_READER_WRITER_CLOSE;"
    "HAVE_STRING_JOIN_WITH_ENUMERABLE;HAVE_TIME_SPAN_PARSE_WITH_CULTURE;HAVE_TIME_SPAN_TO_STRING_WITH_CULTURE;"
    "HAVE_TIME_ZONE_INFO;HAVE_TRACE_WRITER;HAVE_TYPE_DESCRIPTOR;HAVE_UNICODE_SURROGATE_DETECTION;"
    "HAVE_VARIANT_TYPE_PARAMETERS;HAVE_VERSION_TRY_PARSE;HAVE_XLINQ;HAVE_XML_DOCUMENT;HAVE_XML_DOCUMENT_TYPE;"
    "HAVE_CONCURRENT_DICTIONARY";

inline std::vector<std::filesystem::path> CSharpSourcesOf(const std::filesystem::path& src) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cs") continue;
    if (entry.path().filename() == "AssemblyVersionInfo.cs") continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// log4net and Newtonsoft.Json; empty with why when mcs or the corpus is
// missing.
inline std::vector<CSharpCorpusLibrary> CSharpCorpusLibraries(std::string& mcs, std::string& missing) {
  const std::filesystem::path log4net = Log4netSources(mcs, missing);
  if (log4net.empty()) return {};
  const std::filesystem::path json =
      std::filesystem::path(CSharpCorpusDir()) / "newtonsoft-json-10.0.3/Src/Newtonsoft.Json";
  if (!std::filesystem::exists(json)) {
    missing = "newtonsoft-json-10.0.3 is not in the C# corpus";
    return {};
  }
  return {{"log4net", log4net, CSharpSourcesOf(log4net)}, {"Newtonsoft.Json", json, CSharpSourcesOf(json)}};
}

inline ProgramResult CompileCSharpLibrary(const std::string& mcs, const CSharpCorpusLibrary& library,
                                          const std::vector<std::string>& files, const std::string& out) {
  if (library.name == "log4net") return CompileLog4net(mcs, files, out);
  std::vector<std::string> argv{mcs,
                                "-target:library",
                                "-nowarn:618,612,219,414,169,649,67,108,114,162,168,1635",
                                std::string("-define:") + kNewtonsoftDefines,
                                "-r:System.Numerics.dll",
                                "-r:System.Runtime.Serialization.dll",
                                "-r:System.Xml.dll",
                                "-r:System.Xml.Linq.dll",
                                "-r:System.Data.dll",
                                "-r:System.Core.dll",
                                "-r:Microsoft.CSharp.dll",
                                "-out:" + out};
  argv.insert(argv.end(), files.begin(), files.end());
  return RunProgramCaptured(argv);
}

// The types, methods, fields, properties and events of a compiled library
// as monodis lists its tables, one entry per member ("Type :: signature"
// for methods and fields): the table positions, the parameter rows and
// the serial numbers of compiler-generated names (which follow the order
// of the source) are left out. Empty when monodis fails.
inline std::multiset<std::string> AssemblyMembers(const std::string& monodis, const std::string& dll) {
  std::multiset<std::string> members;
  static const std::regex row(R"(^\s*[0-9]+: (.*)$)");
  // "<Bind>c__AnonStoreyB", "<Read>c__async3", "<Get>m__0", "<>f__am$cache1".
  static const std::regex generated(R"((<[^<>']*>[a-z]__[A-Za-z$]*?)[0-9A-F]+(?=['\s/:(<]|$))");
  static const std::regex typeRest(R"( \(flist=.*$)");
  static const std::regex methodRest(R"(\s+\(param: .*$)");
  for (const char* table : {"--typedef", "--method", "--fields", "--property", "--event"}) {
    const ProgramResult result = RunProgramCaptured({monodis, table, dll});
    if (result.status != 0) return {};
    std::istringstream lines(result.out);
    std::string line;
    std::string type;
    while (std::getline(lines, line)) {
      if (line.starts_with("########## ")) {
        type = std::regex_replace(line.substr(11), generated, "$1");
        continue;
      }
      std::smatch m;
      if (!std::regex_match(line, m, row)) continue;
      std::string entry = m[1].str();
      entry = std::regex_replace(entry, typeRest, "");
      entry = std::regex_replace(entry, methodRest, "");
      entry = std::regex_replace(entry, generated, "$1");
      members.insert(std::string(table) + " " + (type.empty() ? "" : type + " :: ") + entry);
    }
  }
  return members;
}

// The entries of a that b lacks and those of b that a lacks, at most limit
// of each, for a failure message.
inline std::string MemberDifference(const std::multiset<std::string>& a, const std::multiset<std::string>& b,
                                    size_t limit = 20) {
  std::vector<std::string> onlyA;
  std::vector<std::string> onlyB;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
  std::string text;
  for (size_t i = 0; i < onlyA.size() && i < limit; ++i) text += "- " + onlyA[i] + "\n";
  for (size_t i = 0; i < onlyB.size() && i < limit; ++i) text += "+ " + onlyB[i] + "\n";
  return text;
}

}  // namespace qor::test

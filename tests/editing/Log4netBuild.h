// The suites that rewrite log4net and compile the result with mcs: where
// its sources are, and the mcs command line of the corpus README.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qor::test {

// The log4net source folder; empty with why (mcs or the corpus missing).
inline std::filesystem::path Log4netSources(std::string& mcs, std::string& missing) {
  mcs = FindProgram("mcs");
  if (mcs.empty()) {
    missing = "mcs not found (package mono-mcs)";
    return {};
  }
  const std::string corpus = CSharpCorpusDir();
  if (corpus.empty()) {
    missing = "the C# corpus is not there";
    return {};
  }
  const std::filesystem::path src = std::filesystem::path(corpus) / "log4net-2.0.8/src";
  if (!std::filesystem::exists(src)) {
    missing = "log4net-2.0.8 is not in the C# corpus";
    return {};
  }
  return src;
}

// mcs compiling files into the library out; extraNoWarn: further warning
// numbers to leave unreported (",628").
inline ProgramResult CompileLog4net(const std::string& mcs, const std::vector<std::string>& files,
                                    const std::string& out, const std::string& extraNoWarn = std::string()) {
  std::vector<std::string> argv{mcs,
                                "-target:library",
                                "-nowarn:618,612,219,414,169,649,67,108,114,162,168" + extraNoWarn,
                                "-define:NET_2_0",
                                "-define:NET_4_0",
                                "-r:System.Configuration.dll",
                                "-r:System.Data.dll",
                                "-r:System.Web.dll",
                                "-out:" + out};
  argv.insert(argv.end(), files.begin(), files.end());
  return RunProgramCaptured(argv);
}

}  // namespace qor::test

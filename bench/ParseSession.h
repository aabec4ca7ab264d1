// The languages and the Delphi explorer's support, started for the life of
// a benchmark and shut down after it.
#pragma once

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"

namespace qor::bench {

struct ParseSession {
  ParseSession() {
    InitSourceLanguages();
    InitDelphiExplorerSupport();
  }
  ~ParseSession() {
    DoneDelphiExplorerSupport();
    DoneSourceLanguages();
  }
  ParseSession(const ParseSession&) = delete;
  ParseSession& operator=(const ParseSession&) = delete;
};

}  // namespace qor::bench

// The common ground of the Pascal module editor suites: a parsed unit
// edited by a TPascalModuleEditor through a string-list synchronizer, shown
// by an editor with a caret and a selection; and the steps the suites over
// the Free Pascal sample share (reading a sample unit, its top-level
// classes, the counts of what was left out).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

// Lines joined with "\n" into one text.
inline String Unit(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return FromUtf8(text);
}

class PascalEditorTest : public EditingTest {
 protected:
  // Parses text and binds a new editor to it.
  void Load(const String& text) {
    model_ = &Parse(text);
    strings_.SetText(text);
    sync_ = std::make_unique<TStringsSynchronizer>(strings_);
    editor_ = std::make_unique<TPascalModuleEditor>(model_, sync_.get());
    editor_->SetEditorInterface(&view_);
    editor_->SetOptions(options_);
  }
  // The first item of that name and kind, depth first (local routines
  // included).
  TCodeItem* Find(const char* name, TCodeItemKind kind) const {
    std::function<TCodeItem*(TCodeItem&)> search = [&](TCodeItem& parent) -> TCodeItem* {
      for (int i = 0; i < parent.GetChildCount(); ++i) {
        TCodeItem* child = parent.GetChild(i);
        if (child->Kind() == kind && ToUtf8(child->Name()) == name) return child;
        if (TCodeItem* found = search(*child)) return found;
      }
      return nullptr;
    };
    TCodeItem* found = search(*model_);
    if (found == nullptr) throw std::runtime_error(std::string("no item ") + name);
    return found;
  }
  std::vector<std::string> Lines() const { return LinesOf(strings_); }
  // The lines, each ended by a line feed.
  std::string Text() const { return TextOf(strings_); }

  TModuleItem* model_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TStringsSynchronizer> sync_;
  std::unique_ptr<TPascalModuleEditor> editor_;
  TSelectionEditor view_{strings_};
  TModuleEditorOptions options_;
};

// The text of a sample unit: false unless its bytes are UTF-8 (they read
// back unchanged), hold no carriage return and make a unit.
inline bool ReadSampleUnit(const std::string& path, String& text) {
  const std::string bytes = ReadBytes(path);
  text = FromUtf8(bytes);
  return ToUtf8(text) == bytes && bytes.find('\r') == std::string::npos && ModuleKindOfText(text) == mtUnit;
}

// A unit of the Free Pascal sample that compiles as it stands.
struct SampleUnit {
  std::string name;        // file name
  std::string includeDir;  // the unit's source folder
  std::string folder;      // its own work folder
  String text;
  std::string ppu;  // compiled as it stands (folder + "/a")
  std::string output;
};

// Moves next past candidates until one reads (ReadSampleUnit) and compiles
// alone into a work folder below work; false when none is left.
inline bool NextCompilingSampleUnit(const std::vector<std::string>& candidates, size_t& next, TempDir& work,
                                    SampleUnit& unit) {
  while (next < candidates.size()) {
    const size_t index = next++;
    const std::string& path = candidates[index];
    if (!ReadSampleUnit(path, unit.text)) continue;
    unit.name = std::filesystem::path(path).filename().string();
    unit.includeDir = std::filesystem::path(path).parent_path().string();
    unit.folder = work.File(std::to_string(index));
    std::string text = ToUtf8(unit.text);
    if (!text.empty() && text.back() != '\n') text += '\n';
    unit.ppu = CompileUnitText(unit.folder + "/a", unit.name, text, unit.includeDir, &unit.output);
    if (!unit.ppu.empty()) return true;  // else not a unit that compiles alone
  }
  return false;
}

// The top-level classes of a kind in kinds, the last first, so that
// editing one keeps the lines of those above it.
inline std::vector<TClassItem*> TopLevelClassesLastFirst(const TModuleItem& model, TCodeItems kinds) {
  std::vector<TClassItem*> classes = TopLevelClasses(model, kinds);
  std::sort(classes.begin(), classes.end(),
            [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() > b->LineNr(); });
  return classes;
}

// "\n  <reason>: <count>" for each entry.
inline std::string CountsText(const std::map<std::string, int>& counts) {
  std::string text;
  for (const auto& [reason, count] : counts) text += "\n  " + reason + ": " + std::to_string(count);
  return text;
}

}  // namespace qor::test

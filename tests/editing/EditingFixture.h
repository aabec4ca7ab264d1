// The common ground of the editing suites: the parser suites' fixture (the
// languages and the Delphi explorer brought up and taken down) with any
// number of parsed models alive at once, a standalone host edit buffer, and
// an editor interface with a caret.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/views/EditorInterfaces.h"
#include "host/core/EditBuffer.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor::test {

// The lines of strings as UTF-8.
inline std::vector<std::string> LinesOf(const TStringList& strings) {
  std::vector<std::string> lines;
  for (int i = 0; i < strings.Count(); ++i) lines.push_back(ToUtf8(strings.Get(i)));
  return lines;
}

// The lines of strings, each ended by a line feed.
inline std::string TextOf(const TStringList& strings) {
  std::string text;
  for (int i = 0; i < strings.Count(); ++i) text += ToUtf8(strings.Get(i)) + "\n";
  return text;
}

class EditingTest : public PascalParserTest {
 protected:
  EditingTest() : PascalParserTest(false) {}
  void TearDown() override {
    explorers_.clear();
    PascalParserTest::TearDown();
  }

  // A parsed model of text, kept until the test ends.
  TModuleItem& Parse(const String& text) {
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    explorers_.push_back(std::make_unique<TDelphiModuleExplorer>());
    explorers_.back()->ExploreText(nullptr, text);
    return explorers_.back()->Model();
  }

  // What f raised: "<abort>" for the silent abort, "<none>" for nothing.
  static std::string Message(const std::function<void()>& f) {
    try {
      f();
    } catch (const EAbort&) {
      return "<abort>";
    } catch (const Exception& e) {
      return ToUtf8(e.Message());
    }
    return "<none>";
  }

  // A host buffer of its own (no module, no views).
  static std::shared_ptr<host::THostEditBuffer> NewBuffer(const std::string& fileName, const std::string& text) {
    return std::make_shared<host::THostEditBuffer>(FromUtf8(fileName), text, 0,
                                                   std::make_shared<host::TRegistrationDirectory>());
  }

 private:
  std::vector<std::unique_ptr<TDelphiModuleExplorer>> explorers_;
};

// An editor with a caret that the test places; GotoPos moves it and is
// counted, the file name is the test's.
class TCaretEditor : public TEditorInterface {
 public:
  bool GetCursorPos(int& line, int& charIndex) override {
    if (!hasCaret) return false;
    line = caretLine;
    charIndex = caretIndex;
    return true;
  }
  void GotoPos(int line, int charIndex) override {
    caretLine = line;
    caretIndex = charIndex;
    ++gotoCount;
  }
  void GetFileName(String& name) override { name = fileName; }
  bool GetEditorOptions(int language, TEditorInterfaceOptions& options) override {
    askedLanguage = language;
    if (!hostOptions) return false;
    options = *hostOptions;
    return true;
  }

  bool hasCaret = false;
  int caretLine = 0;
  int caretIndex = 0;
  int gotoCount = 0;
  int askedLanguage = 0;
  String fileName = u"/src/unit1.pas";
  std::unique_ptr<TEditorInterfaceOptions> hostOptions;
};

// A caret editor with a selection over the lines it shows (not owned):
// SelectRange and SelectLines set the selection (and record it), the
// clipboard calls are counted, and the screen point of the caret is fixed.
class TSelectionEditor : public TCaretEditor {
 public:
  explicit TSelectionEditor(TStrings& lines) : lines_(lines) {}

  void Select(int top, int left, int bottom, int right) {
    hasSelection = true;
    selection = TRect{left, top, right, bottom};
  }
  bool GetSelection(TRect& rect) override {
    if (!hasSelection) return false;
    rect = selection;
    return true;
  }
  bool SelectRange(const TRect& rect) override {
    selection = rect;
    hasSelection = rect.Left != rect.Right || rect.Top != rect.Bottom;
    ++selectCount;
    return true;
  }
  void SelectLines(int firstLine, int lastLine) override {
    selectedFirst = firstLine;
    selectedLast = lastLine;
    Select(firstLine, 0, lastLine + 1, 0);
  }
  void GotoPosAndTop(int topLine, int line, int charIndex) override {
    this->topLine = topLine;
    centred = CenterFlag();
    GotoPos(line, charIndex);
  }
  // The selection on one line, else the identifier at the caret.
  void GetSelectedTextOrWord(String& text) override {
    text.clear();
    if (hasSelection && selection.Top == selection.Bottom && selection.Top < lines_.Count()) {
      text = lines_.Get(selection.Top)
                 .substr(static_cast<size_t>(selection.Left), static_cast<size_t>(selection.Right - selection.Left));
      return;
    }
    if (!hasCaret || caretLine >= lines_.Count()) return;
    const String line = lines_.Get(caretLine);
    size_t from = std::min(static_cast<size_t>(caretIndex), line.size());
    size_t to = from;
    auto ident = [](Char c) {
      return c == u'_' || (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
    };
    while (from > 0 && ident(line[from - 1])) --from;
    while (to < line.size() && ident(line[to])) ++to;
    text = line.substr(from, to - from);
  }
  bool GetCaretScreenPoint(TPoint& point) override {
    point = TPoint{120, 340};
    return true;
  }
  void CopyToClipboard() override { ++copies; }
  void CutToClipboard() override { ++cuts; }
  void PasteFromClipboard() override { ++pastes; }

  bool hasSelection = false;
  TRect selection;
  int selectCount = 0;
  int selectedFirst = -1;
  int selectedLast = -1;
  int topLine = -1;
  bool centred = false;
  int copies = 0;
  int cuts = 0;
  int pastes = 0;

 private:
  TStrings& lines_;
};

}  // namespace qor::test
